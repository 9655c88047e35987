/*
 * Tests a Wopple player card built from the "DefaultWoppleCardView" resource, together with the
 * PlayerPicture it shows. Each test makes players through the progress fixture (NamedPlayer,
 * AddScore, level records) and passes one to SetPlayer, then reads the card's labels, medal,
 * ribbon and picture. When a record changes, SetPlayer is called again before the card is checked.
 * The mode ribbon follows the current player's "game.mode" option, whichever player the card
 * shows. PlayerPicture is also tested on its own: a target size is set first, then a player, and
 * the test checks which image and size result.
 */
#include "ProgressFixture.h"
#include "engine/core/Class.h"
#include "engine/runtime/Image.h"
#include "engine/ui/Label.h"
#include "game/shell/WoppleCardView.h"

#include <SDL.h>

#include <filesystem>
#include <memory>

namespace {

using progresstest::ProgressFixture;

class WoppleCardViewTest : public ProgressFixture
{
protected:
    std::unique_ptr<WoppleCardView> Card()
    {
        // The card is owned by the unique_ptr and freed when the test ends. dynamic_cast gives
        // null if the resource builds some other class. EXPECT is used here because gtest's ASSERT
        // macros only work in functions that return void.
        std::unique_ptr<WoppleCardView> card(dynamic_cast<WoppleCardView*>(
            ClassManager::GetInstance()->InstantiateObjectFromResource("DefaultWoppleCardView")));
        EXPECT_NE(card, nullptr);
        return card;
    }

    // A missing label becomes "<no label>", so a comparison fails with a readable value instead of
    // dereferencing null.
    static std::string Text(Label* label) { return label ? label->GetText() : "<no label>"; }
};

TEST_F(WoppleCardViewTest, ShowsThePlayersFigures)
{
    WopplePlayer* ann = NamedPlayer(1, "A|nn|");
    AddScore(ann, 40000, "Vevev", 5);
    // The LL literal keeps 3,000,000,000 in 64 bits. The total is the sum of both scores,
    // 3,000,000,000 + 40,000 = 3,000,040,000, which is larger than a signed 32-bit int can hold.
    AddScore(ann, 3000000000LL, "Vevev", 60);
    // One level record marked SecretFound is expected to show as "Keys: 1".
    ann->GetLevelRecordForWriting(4).SetBoolean("SecretFound", true);
    auto card = Card();
    card->SetPlayer(ann);

    // A name from a card is shown, never run; a total past 32 bits keeps its digits.
    EXPECT_EQ(Text(card->GetNameLabel()), "A||nn||");
    EXPECT_EQ(Text(card->GetScoreLabel()), "Total Score: 3,000,040,000");
    EXPECT_EQ(Text(card->GetKeysLabel()), "Keys: 1");
    EXPECT_EQ(Text(card->GetRankLabel()), "Rank: Legend");
    EXPECT_EQ(Text(card->GetRankText()), "");
    EXPECT_EQ(Text(card->GetStarLabel()), "Stars: " + std::to_string(ann->GetTotalStars()));
    // SetPlayer also writes the computed rank back into the player's own table.
    EXPECT_EQ(ann->GetTable()["Rank"].GetString(), "Legend");
    // The player's own picture (the defaults give "female_hs.jpg").
    ASSERT_NE(card->GetPicture(), nullptr);
    EXPECT_EQ(card->GetPicture()->GetPictureName(), "female_hs.jpg");
}

TEST_F(WoppleCardViewTest, TheRankMedalAndTheModeRibbonShowTheCardsPlayer)
{
    WopplePlayer* ann = NamedPlayer(1, "Ann");
    WopplePlayer* bo = NamedPlayer(2, "Bo");
    AddScore(ann, 2500000, "Vevev", 5);
    auto card = Card();
    Actor* medal = card->GetRankPicture();
    Actor* ribbon = card->GetModePicture();
    ASSERT_TRUE(medal && medal->GetImage() && ribbon && ribbon->GetImage());
    struct Case
    {
        Player* player;
        const char* mode;
        int medalFrame;
        int ribbonFrame; // -1: no ribbon
    };
    // The mode is the current player's, whoever's card it is.
    for (const Case& c : {Case{ann, "Vevev", 4, 0}, Case{bo, "Classic", 0, 1}, Case{ann, "Patterns", 4, -1}}) {
        players->GetCurrentPlayer(1)->GetOptionsTable().SetString("game.mode", c.mode);
        card->SetPlayer(c.player);
        EXPECT_TRUE(medal->IsVisible()) << c.mode;
        EXPECT_EQ(medal->GetFrame(), c.medalFrame) << c.mode;
        EXPECT_EQ(ribbon->IsVisible(), c.ribbonFrame >= 0) << c.mode;
        EXPECT_EQ(card->GetField(CardView::FIELD_MODE)->IsVisible(), c.ribbonFrame >= 0) << c.mode;
        if (c.ribbonFrame >= 0) {
            EXPECT_EQ(ribbon->GetFrame(), c.ribbonFrame) << c.mode;
            EXPECT_EQ(card->GetField(CardView::FIELD_MODE)->GetText(), c.mode);
        }
    }

    // Behind the card's left edge, sticking out as far above as below, its
    // name written on it, the medal at its top.
    players->GetCurrentPlayer(1)->GetOptionsTable().SetString("game.mode", "Vevev");
    card->SetPlayer(ann);
    auto placed = [](Actor* a) { return Rect(a->GetX(), a->GetY(), a->GetWidth(), a->GetHeight()); };
    const Rect face = placed(card->GetBackground());
    const Rect tab = placed(ribbon);
    EXPECT_LT(tab.x, 0);
    EXPECT_GT(tab.x + tab.w, 0);
    // The ribbon sticks out above the card face by exactly as much as it sticks out below it.
    EXPECT_EQ(face.y - tab.y, tab.y + tab.h - (face.y + face.h));
    // The ribbon's lower z order puts it behind the card background.
    EXPECT_LT(ribbon->GetZOrder(), card->GetBackground()->GetZOrder());
    // Where the turned name is drawn.
    Label* field = card->GetField(CardView::FIELD_MODE);
    ASSERT_NE(field->GetImage(), nullptr);
    // The turned mode name is the label's rendered image, placed at the label's global position
    // plus its override offset. That whole box must lie inside the ribbon.
    const Rect name(field->GetGlobalRect().x + field->GetOverrideOffset().x,
                    field->GetGlobalRect().y + field->GetOverrideOffset().y,
                    static_cast<int>(field->GetImage()->GetSize().w), static_cast<int>(field->GetImage()->GetSize().h));
    const Rect onTab = ribbon->GetGlobalRect();
    EXPECT_TRUE(name.x >= onTab.x && name.x + name.w <= onTab.x + onTab.w && name.y >= onTab.y &&
                name.y + name.h <= onTab.y + onTab.h);
    const Rect badge = placed(medal);
    // The medal may overhang the ribbon's right edge by up to 4 pixels, but it may not start above
    // the ribbon.
    EXPECT_TRUE(badge.x >= tab.x && badge.x + badge.w <= tab.x + tab.w + 4 && badge.y >= tab.y);

    // A card beside another shows neither, whoever its player.
    card->SetShowRibbon(false);
    // With the ribbon switched off, SetPlayer keeps the medal, ribbon and mode field hidden for
    // every player. Switching it back on shows them again with no new SetPlayer call.
    for (Player* player : {static_cast<Player*>(ann), static_cast<Player*>(bo)}) {
        card->SetPlayer(player);
        EXPECT_FALSE(medal->IsVisible());
        EXPECT_FALSE(ribbon->IsVisible());
        EXPECT_FALSE(card->GetField(CardView::FIELD_MODE)->IsVisible());
    }
    card->SetShowRibbon(true);
    EXPECT_TRUE(medal->IsVisible());
    EXPECT_TRUE(ribbon->IsVisible());

    // An empty slot has neither.
    card->SetPlayer(players->GetPlayer(4));
    EXPECT_FALSE(medal->IsVisible());
    EXPECT_FALSE(ribbon->IsVisible());
    EXPECT_FALSE(card->GetField(CardView::FIELD_MODE)->IsVisible());
}

TEST_F(WoppleCardViewTest, ANewPlayerHasNoStarsAndACompletedLevelItsOwn)
{
    WopplePlayer* cy = NamedPlayer(3, "Cy");
    auto card = Card();
    card->SetPlayer(cy);
    EXPECT_EQ(Text(card->GetStarLabel()), "Stars: 0");
    EXPECT_EQ(Text(card->GetKeysLabel()), "Keys: 0");

    // Level 1 has no butterflies: completed, it gives that star and no other.
    cy->GetLevelRecordForWriting(1).SetBoolean("Completed", true);
    card->SetPlayer(cy);
    EXPECT_EQ(Text(card->GetStarLabel()), "Stars: 1");
}

TEST_F(WoppleCardViewTest, BelowTheFirstThresholdTheRankIsTheFirst)
{
    WopplePlayer* bo = NamedPlayer(2, "Bo");
    // The score label puts thousands separators into the total, e.g. 99999 becomes "99,999".
    AddScore(bo, 99999, "Vevev", 1);
    auto card = Card();
    card->SetPlayer(bo);
    EXPECT_EQ(Text(card->GetScoreLabel()), "Total Score: 99,999");
    EXPECT_EQ(Text(card->GetRankLabel()), "Rank: Novice");
}

TEST_F(WoppleCardViewTest, AnEmptySlotInvitesAPlayerAndShowsNoPhoto)
{
    auto card = Card();
    WopplePlayer* ann = NamedPlayer(1, "Ann");
    // An empty slot's player still has the defaults' picture, and no player at
    // all the stand-in; neither is shown, or the slot looks taken.
    struct Case
    {
        Player* player;
        std::string picture;
    };
    // Ann is shown first in each case so the labels are full; the case then checks that they are
    // cleared. An empty slot keeps "female_hs.jpg" and a null player gets
    // "photoPlayer.custom.png", but the picture is hidden in both.
    for (const Case& c : {Case{players->GetPlayer(4), "female_hs.jpg"}, Case{nullptr, "photoPlayer.custom.png"}}) {
        // After a full card, so every label must be emptied.
        card->SetPlayer(ann);
        EXPECT_TRUE(card->GetPicture()->IsVisible());
        card->SetPlayer(c.player);
        EXPECT_FALSE(card->GetPicture()->IsVisible());
        EXPECT_EQ(Text(card->GetNameLabel()), "Click To Add Player");
        for (Label* label : {card->GetScoreLabel(), card->GetKeysLabel(), card->GetRankLabel(), card->GetRankText(),
                             card->GetStarLabel()})
            EXPECT_EQ(Text(label), "");
        EXPECT_EQ(card->GetPicture()->GetPictureName(), c.picture);
    }
}

TEST_F(WoppleCardViewTest, ThePhotoTakesThePlaceHoldersPlaceAndSize)
{
    auto card = Card();
    Actor* placeholder = card->FindChild("PhotoPlaceHolder", true);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->IsVisible());
    PlayerPicture* picture = card->GetPicture();
    // The picture takes the hidden placeholder's position and z order.
    EXPECT_EQ(picture->GetPosition().x, placeholder->GetPosition().x);
    EXPECT_EQ(picture->GetPosition().y, placeholder->GetPosition().y);
    EXPECT_EQ(picture->GetZOrder(), placeholder->GetZOrder());
    // Photo and frame are the game's card, not the engine's smaller one.
    EXPECT_EQ(card->GetWidth(), 214);
    EXPECT_EQ(card->GetHeight(), 114);
}

TEST_F(WoppleCardViewTest, PicturesFromFilesAreScaledAndMissingOnesFallBack)
{
    WopplePlayer* ann = NamedPlayer(1, "Ann");
    // A 20 x 10 picture of the player's own.
    const std::string path = (root / "me.bmp").string();
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 20, 10, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_SaveBMP(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);

    struct Case
    {
        std::string picture;
        float width, height;
        std::string shown;
        unsigned w, h;
    };
    // A 20 x 10 bitmap is stretched to exactly 74 x 78, so its proportions are not kept. A 0 x 0
    // target leaves the natural 20 x 10. A missing file falls back to "photoPlayer.custom.png" at
    // the target size. A bundled name such as "male_hs.jpg" is scaled like a file.
    const Case cases[] = {
        {path, 74, 78, path, 74, 78},
        // The size it already has: left as it is.
        {path, 20, 10, path, 20, 10},
        {path, 0, 0, path, 20, 10},
        {(root / "gone.png").string(), 74, 78, "photoPlayer.custom.png", 74, 78},
        {"male_hs.jpg", 37, 39, "male_hs.jpg", 37, 39},
    };
    for (const Case& c : cases) {
        ann->GetTable()["Options"].SetString("player.picture", c.picture);
        // A new PlayerPicture is made for each case, and its target size is set before SetPlayer.
        PlayerPicture picture;
        picture.SetTargetSize(c.width, c.height);
        picture.SetPlayer(ann);
        EXPECT_EQ(picture.GetPictureName(), c.shown) << c.picture;
        ASSERT_NE(picture.GetImage(), nullptr) << c.picture;
        EXPECT_EQ(picture.GetImage()->GetSize().w, c.w) << c.picture;
        EXPECT_EQ(picture.GetImage()->GetSize().h, c.h) << c.picture;
    }
}

} // namespace
