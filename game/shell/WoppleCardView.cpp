/*
 * Supplies the game's photo actor and its player card, both registered as engine classes so
 * templates can spawn them. PlayerPicture reads a picture name from the player's Lua options and
 * loads it as a resource or from a file, falling back to the default picture, then zooms it to a
 * target size. Each of its setters ends in Reload, so the last call decides the image whatever the
 * order of SetPlayer and SetTargetSize. WoppleCardView, once spawned, swaps in the game's frame,
 * moves the ribbon and medal, finds its labels by name and puts a PlayerPicture where
 * "PhotoPlaceHolder" was. ReadPlayer then fills the labels and calls ShowRankAndMode, which
 * SetShowRibbon also reruns with the last rank shown.
 */
#include "game/shell/WoppleCardView.h"

#include "engine/core/Config.h"
#include "engine/core/Exception.h"
#include "engine/core/Point.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/ImageEffects.h"
#include "engine/runtime/Utility.h"
#include "engine/ui/Label.h"
#include "game/shell/WopplePlayer.h"

#include <boost/format.hpp>

#include <memory>

namespace {

// Used when the option is absent, empty or not a string, or when the named picture loads neither
// as a resource nor from a file; Reload builds it only if it is a registered resource.
const char* const kDefaultPicture = "photoPlayer.custom.png";
// The game card's own frame; the engine card's is too small for a photo.
const char* const kCardFrame = "bkgWoppleCard.png";
// The game's card has its photo where the engine card lays its mode ribbon:
// the ribbon hangs behind its left edge instead, like a bookmark, taller than
// the card by as much above as below, and the rank medal sits at its top.
constexpr int kRibbonX = -22;
constexpr int kRibbonZOrder = -1;
constexpr int kMedalX = -20;
constexpr int kMedalY = -6;
// The mode's name, written up the ribbon, ends this far above its bottom.
constexpr int kRibbonTextMargin = 8;

// True only when a host exists and the lookup succeeds; the entry it fills is thrown away, so this
// only answers whether the name is known.
bool HasResource(const std::string& name)
{
    CoreHost::ResourceEntry entry;
    CoreHost* host = GetCoreHost();
    return host && host->FindResourceEntry(name, true, entry);
}

// Registered for PlayerPicture below; a value set on the property reaches ApplyClassicProperty.
void PlayerPictureClassHook(Class* c)
{
    // Write only: a pair of numbers taken as the target size.
    c->RegisterPropertySetter(MakeNamedProperty("scaleFactor"));
}

// WoppleCardView registers no properties beyond those of CardView.
void NoHook(Class*) {}

// A deep search followed by a dynamic_cast, so a child with that name but another type gives
// nullptr just as a missing one does; every caller has to allow for null.
template <typename T>
T* FindLabel(const Actor& root, const char* name)
{
    return dynamic_cast<T*>(root.FindChild(name, true));
}

} // namespace

// Each class names its parent class ("Actor", "CardView"), so templates can spawn them by name.
VELK_REGISTER_CLASS(PlayerPicture, "Actor", PlayerPictureClassHook, InstantiateObjectOfClass<PlayerPicture>);
VELK_REGISTER_CLASS(WoppleCardView, "CardView", NoHook, InstantiateObjectOfClass<WoppleCardView>);

// ---------------------------------------------------------------- PlayerPicture

PlayerPicture::PlayerPicture()
{
    // With no player and no target size, this loads the default picture at its own size, so a new
    // picture shows something before it is given a player.
    Reload();
}

void PlayerPicture::SetPlayer(Player* player)
{
    m_Player = player;
    Reload();
}

void PlayerPicture::SetTargetSize(float width, float height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
    Reload();
}

void PlayerPicture::ApplyClassicProperty(const std::string& name, const LuaObject& value)
{
    // Only a point value counts: {120, 90} becomes a 120 by 90 target and a reload. Anything else,
    // a malformed scaleFactor included, goes to Actor.
    if (name == "scaleFactor" && Point<int>::IsPoint(value)) {
        Point<int> size(value);
        SetTargetSize(static_cast<float>(size.x), static_cast<float>(size.y));
        return;
    }
    Actor::ApplyClassicProperty(name, value);
}

void PlayerPicture::Reload()
{
    std::string name;
    if (m_Player) {
        // Options may be missing or not a table, and a non-string "player.picture" leaves the name
        // empty, which falls to the default.
        LuaObject options = m_Player->GetTable()["Options"];
        if (options.IsTable() && options["player.picture"].IsString())
            name = options["player.picture"].GetString();
    }
    if (name.empty())
        name = kDefaultPicture;

    std::unique_ptr<Image> image;
    // A name already registered (a built-in picture, or a path loaded earlier) is built from the
    // resource. Otherwise the name is read as a file path, and a success is registered under that
    // path, so the next Reload takes the first branch.
    if (HasResource(name)) {
        image = std::make_unique<Image>(name);
    } else if ((image = Image::MakeFromFile(name))) {
        image->RegisterAsResource(name);
    }
    // m_PictureName then records the default, not the path that failed. Reload never writes the
    // options, so the player's setting is kept.
    if (!image) {
        name = kDefaultPicture;
        if (HasResource(name))
            image = std::make_unique<Image>(name);
    }
    m_PictureName = name;
    // Neither picture could be had: the image is cleared with an empty name, and there is nothing
    // to zoom.
    if (!image) {
        SetImage(nullptr, std::string());
        return;
    }

    const Image::Size size = image->GetSize();
    // Zooms only when both target sides are nonzero and the image has a size. Each axis is scaled
    // on its own, so the aspect ratio is not kept: a 200 by 150 photo into 100 by 100 gives zoomX
    // 0.5 and zoomY 0.667. A failed zoom keeps the unscaled image.
    if (m_TargetWidth != 0.0f && m_TargetHeight != 0.0f && size.w > 0 && size.h > 0) {
        const double zoomX = m_TargetWidth / static_cast<double>(size.w);
        const double zoomY = m_TargetHeight / static_cast<double>(size.h);
        if (zoomX != 1.0 || zoomY != 1.0) {
            auto zoomed = ZoomImageXY(*image, zoomX, zoomY, true);
            if (zoomed)
                image = std::move(zoomed);
        }
    }
    SetImage(std::move(image), name);
}

// ---------------------------------------------------------------- WoppleCardView

void WoppleCardView::OnPostSpawn()
{
    // The base spawns first, so the background, overlays, pictures and fields queried below exist.
    CardView::OnPostSpawn();
    // The frame changes only when its resource exists. The card takes the frame's size, and the
    // highlight and shade are then sized to the card so they cover all of it.
    if (HasResource(kCardFrame)) {
        if (Actor* frame = GetBackground()) {
            frame->SetImageFromName(kCardFrame);
            SetSize(frame->GetWidth(), frame->GetHeight());
            for (Actor* overlay : {GetHighlight(), GetShade()})
                if (overlay)
                    overlay->SetSize(GetWidth(), GetHeight());
        }
    }

    if (Actor* ribbon = GetModePicture()) {
        ribbon->SetZOrder(kRibbonZOrder);
        // Centred on the card's height: a 200 high card and a 240 high ribbon give y = -20, so 20
        // pixels stand out above and below.
        ribbon->SetPosition(kRibbonX, (GetHeight() - ribbon->GetHeight()) / 2);
    }
    if (Actor* medal = GetRankPicture())
        medal->SetPosition(kMedalX, kMedalY);

    // Looked up once here; any that is missing stays null, and ReadPlayer's show lambda skips it.
    m_NameLabel = FindLabel<Label>(*this, "playerNameLabel");
    m_ScoreLabel = FindLabel<Label>(*this, "topScoreLabel");
    m_KeysLabel = FindLabel<Label>(*this, "secretsFoundLabel");
    m_RankLabel = FindLabel<Label>(*this, "rankLabel");
    m_RankText = FindLabel<Label>(*this, "rank");
    m_StarLabel = FindLabel<Label>(*this, "starLabel");

    // The picture takes the placeholder's z-order, position and size, and the placeholder is
    // hidden. Without a placeholder, the picture stays at its default position at the image's own
    // size.
    Actor* placeholder = FindChild("PhotoPlaceHolder", true);
    auto picture = std::make_unique<PlayerPicture>();
    if (placeholder) {
        picture->SetZOrder(placeholder->GetZOrder());
        const Point<int> at = placeholder->GetPosition();
        picture->SetPosition(at.x, at.y);
        picture->SetTargetSize(static_cast<float>(placeholder->GetWidth()),
                               static_cast<float>(placeholder->GetHeight()));
        placeholder->SetVisible(false);
    }
    // The pointer is kept before release hands the actor to AddChild, so ReadPlayer can reach it
    // later.
    m_Picture = picture.get();
    AddChild(picture.release());
    // Fills the card straight after spawning.
    ReadPlayer();
}

void WoppleCardView::ReadPlayer()
{
    auto show = [](Label* label, const std::string& text) {
        if (label)
            label->SetText(text, true);
    };
    Player* player = GetPlayer();
    auto* woppler = dynamic_cast<WopplePlayer*>(player);
    // A player that is not a WopplePlayer is blanked like an empty slot, but only an empty slot
    // gets "Click To Add Player".
    if (IsEmptySlot() || !woppler) {
        show(m_NameLabel, IsEmptySlot() ? "Click To Add Player" : "");
        for (Label* label : {m_ScoreLabel, m_KeysLabel, m_RankLabel, m_RankText, m_StarLabel})
            show(label, "");
    } else {
        // A negative total is shown as 0, because the formatter takes an unsigned value.
        const std::int64_t total = woppler->GetTotalScore();
        // Rank is updated before the "Rank" entry is read below.
        woppler->UpdateRank();
        LuaObject table = woppler->GetTable();
        LuaObject name = table["Name"];
        show(m_NameLabel, PlainLabelText(name.IsString() ? name.GetString() : std::string()));
        show(m_ScoreLabel, (boost::format("Total Score: %1%") % FormatUnsigned64WithCommas(static_cast<std::uint64_t>(total < 0 ? 0 : total))).str());
        show(m_KeysLabel, (boost::format("Keys: %1%") % woppler->GetTotalSecretsFound()).str());
        std::string rank;
        // A missing or non-string Rank takes the config's "rank.1" and writes it into the player's
        // table, so later reads find it. With no config the rank stays empty, and ShowRankAndMode
        // then hides both ribbon and medal.
        if (table["Rank"].IsString()) {
            rank = table["Rank"].GetString();
        } else if (Config* config = GetConfig()) {
            rank = config->Retrieve("rank.1").ToString();
            table.SetString("Rank", rank);
        }
        show(m_RankLabel, PlainLabelText((boost::format("Rank: %1%") % rank).str()));
        show(m_RankText, "");
        show(m_StarLabel, (boost::format("Stars: %1%") % woppler->GetTotalStars()).str());
        ShowRankAndMode(rank);
    }
    // An empty rank hides the ribbon and the medal for an empty slot or a non-game player.
    if (IsEmptySlot() || !woppler)
        ShowRankAndMode(std::string());
    // The picture gets the player even for an empty slot, but is hidden there.
    if (m_Picture) {
        m_Picture->SetPlayer(player);
        // The defaults give every slot a photo: on an empty one it reads as a player.
        m_Picture->SetVisible(player != nullptr && !IsEmptySlot());
    }
}

void WoppleCardView::SetShowRibbon(bool show)
{
    // Reruns with the last rank, so the change shows at once.
    m_ShowRibbon = show;
    ShowRankAndMode(m_ShownRank);
}

void WoppleCardView::ShowRankAndMode(const std::string& rank)
{
    m_ShownRank = rank;
    Actor* ribbon = GetModePicture();
    Actor* medal = GetRankPicture();
    // An empty slot has neither, and a mode of none of the three no ribbon;
    // the engine's refresh names the mode on the ribbon and picks its colour.
    const bool shown = m_ShowRibbon && !rank.empty();
    bool knownMode = false;
    // The mode counts only when it equals one of the config strings GameMode1 to GameMode3; an
    // empty mode or no config leaves it unknown, and then there is no ribbon.
    const std::string mode = CurrentGameMode();
    if (Config* config = GetConfig())
        for (int i = 1; i <= 3 && !mode.empty(); ++i) {
            const Variant named = config->Retrieve((boost::format("GameMode%1%") % i).str());
            knownMode = knownMode || (named.IsString() && named.ToString() == mode);
        }
    // The engine refresh runs before the visibility calls below, so the choices made here stand
    // over whatever it sets.
    RefreshPictures();
    const bool ribbonShown = shown && knownMode && ribbon && ribbon->GetImage();
    if (ribbon)
        ribbon->SetVisible(ribbonShown);
    if (Label* text = GetField(FIELD_MODE)) {
        text->SetVisible(ribbonShown);
        if (ribbon) {
            // The mode text is centred across the ribbon, and its bottom sits kRibbonTextMargin
            // above the ribbon's bottom. The label's override offset is subtracted so the drawn
            // image, not the actor, lands there. Example: ribbon at x -22 and 30 wide, text 20
            // wide, offset 0, gives x = -22 + 5 = -17.
            const Point<int> drawn = text->GetOverrideOffset();
            const Image* image = text->GetImage();
            const int w = image ? static_cast<int>(image->GetSize().w) : 0;
            const int h = image ? static_cast<int>(image->GetSize().h) : 0;
            text->SetPosition(ribbon->GetX() + (ribbon->GetWidth() - w) / 2 - drawn.x,
                              ribbon->GetY() + ribbon->GetHeight() - kRibbonTextMargin - h - drawn.y);
        }
    }
    if (medal) {
        // The rank the card shows, which the game keeps in the player's own table.
        const int frame = RankFrame(rank);
        const Image* image = medal->GetImage();
        if (image && frame >= 0 && frame < image->GetNumFrames())
            medal->SetFrame(frame);
        medal->SetVisible(shown && image);
    }
}
