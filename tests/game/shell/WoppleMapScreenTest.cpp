// The quest map: the first visit, the unlocking and star rules at several
// points of progress, the details panel, the arrow keys, the developer keys,
// the states after a level, the way back from a level and the saving of the
// selection.

#include "GameTestSupport.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "game/rules/WoppleGameLogic.h"
#include "game/rules/WoppleGameLogicManager.h"
#include "game/shell/WoppleGameScreen.h"
#include "game/shell/WoppleGameStart.h"
#include "game/shell/WoppleMapScreen.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScoreRecords.h"
#include "support/ScopedWriteFault.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>
#include <functional>

using namespace gametest;

namespace {

// Each test starts the game without precaching, with player 1 named Ana and set to the Vevev mode,
// and keeps the map screen at hand; the helpers write level records straight into the player's Lua
// tables and look up the map's actors by name.
class WoppleMapScreenTest : public GameFixture
{
protected:
    // A fatal assertion in SetUp ends the test before its body runs, so no test body ever sees a
    // null player or map.
    void SetUp() override
    {
        // A fixed seed for the C library generator makes anything in the run that draws from rand
        // repeat from run to run.
        std::srand(20261210);
        Start({"--noprecache"}, true);
        player = dynamic_cast<WopplePlayer*>(PlayerManager::GetInstance()->GetCurrentPlayer(1));
        ASSERT_NE(player, nullptr);
        player->GetTable().SetString("Name", "Ana");
        // The mode is set directly, not through the menu's quest button, so Mode() and the map
        // read the Vevev tables from the start.
        player->GetOptionsTable().SetString("game.mode", "Vevev");
        map = dynamic_cast<WoppleMapScreen*>(manager->GetScreen("MapScreen"));
        ASSERT_NE(map, nullptr);
    }

    // Arrives on the map; with seen, as a player who had the introduction and the help blink.
    void Arrive(bool seen = true)
    {
        // Without these two flags the map opens in the MapIntroDialog state with the help dialog
        // in front, as the first test checks; with them it opens in Normal.
        if (seen) {
            Mode().CreateTable("MapStats").SetBoolean("seenIntro", true);
            player->GetOptionsTable().CreateTable("MapScreenStats").SetBoolean("seenHelpBlink", true);
        }
        // The three passes let the switch finish and the map's state settle before the caller
        // reads it.
        manager->SwitchToScreen("MapScreen");
        Passes(3);
    }

    // The Vevev table is where these tests find the map's MapStats, LevelRecords, currentLevel and
    // BonusKnownUnlocked.
    LuaObject Mode() { return player->GetGameModeTable("Vevev"); }

    // SecretFound is a level's key: five keys on one island open that island's bonus level, as the
    // unlock cases below show.
    void Record(int level, bool completed, bool secret = false)
    {
        LuaObject record = player->GetLevelRecordForWriting(level);
        record.SetBoolean("Completed", completed);
        record.SetBoolean("SecretFound", secret);
    }
    // Both ends are included, and from greater than to writes nothing; Complete(1, 5), for
    // example, finishes island 1 and so unlocks level 6.
    void Complete(int from, int to, bool secret = false)
    {
        for (int level = from; level <= to; ++level)
            Record(level, true, secret);
    }

    // The dynamic_cast yields null when no Button has that name, so callers assert first wherever
    // a missing button would crash.
    Button* Island(int n) const
    {
        return dynamic_cast<Button*>(map->FindChild((boost::format("Island_%1%") % n).str(), true));
    }
    Button* LevelButton(int level) const
    {
        return dynamic_cast<Button*>(map->FindChild((boost::format("LevelSelectionButton%1%") % level).str(), true));
    }
    // A missing label gives a marker naming it instead of a null dereference, so a failed
    // comparison shows which label was absent.
    std::string Text(const char* name, Actor* root = nullptr) const
    {
        auto* label = dynamic_cast<Label*>((root ? root : map)->FindChild(name, true));
        return label ? label->GetText() : "(no label " + std::string(name) + ")";
    }
    // A missing actor counts as hidden, so EXPECT_FALSE(Shown(...)) also passes when the actor is
    // not there at all.
    bool Shown(const char* name, Actor* root = nullptr) const
    {
        Actor* actor = (root ? root : map)->FindChild(name, true);
        return actor && actor->IsVisible();
    }
    // The last dialog in the map's list is the one in front; the result is null when there are
    // none or when that entry is not a Dialog.
    Dialog* FrontDialog() const
    {
        return map->GetDialogs().empty() ? nullptr : dynamic_cast<Dialog*>(map->GetDialogs().back());
    }
    // The forty passes let the dialog close and let whatever the map does next finish before the
    // caller looks.
    void Close(Dialog* dialog)
    {
        ASSERT_NE(dialog, nullptr);
        auto* okay = dynamic_cast<Button*>(dialog->FindChild("OkayButton", true));
        ASSERT_NE(okay, nullptr);
        okay->ManuallyPressButton();
        okay->ManuallyReleaseButton();
        Passes(40);
    }
    // The map marks the selected level's star with a script tagged StarBlink; a missing star
    // counts as not pulsing.
    bool Pulsing(int level) const
    {
        Actor* star = map->FindChild((boost::format("Star_%1%") % level).str(), true);
        return star && star->FindScriptsWithTag("StarBlink", nullptr) > 0;
    }

    WopplePlayer* player = nullptr;
    WoppleMapScreen* map = nullptr;
};

} // namespace

TEST_F(WoppleMapScreenTest, ANewPlayerGetsTheIntroductionOnceAndStartsOnTheFirstIslandAtLevelOne)
{
    // Neither seen flag is set, so this is the player's first visit.
    Arrive(false);
    EXPECT_EQ(map->GetStateName(), "MapIntroDialog");
    Dialog* intro = FrontDialog();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetName(), "WoppleHelpDialog");
    EXPECT_EQ(Text("Header", intro), "Welcome To Wopple Vevev!");
    // seenIntro is already stored while the introduction is still open, not only once it is
    // closed.
    EXPECT_TRUE(Mode()["MapStats"]["seenIntro"].GetBoolean());

    // Behind the introduction the map is already the player's.
    EXPECT_EQ(map->GetSelectedIsland(), 1);
    EXPECT_EQ(map->GetSelectedLevel(), 1);
    // Only the selected level's star blinks.
    EXPECT_TRUE(Pulsing(1));
    EXPECT_FALSE(Pulsing(2));
    EXPECT_EQ(Text("IslandSignLabel"), "St. Wopple");
    EXPECT_TRUE(Shown("selectHilight", Island(1)));
    EXPECT_TRUE(Island(1)->IsEnabled());
    // With no records at all, islands 2 to 10 are disabled and none of their paths show.
    for (int n = 2; n <= 10; ++n) {
        EXPECT_FALSE(Island(n)->IsEnabled()) << n;
        EXPECT_FALSE(Shown(("Path_" + std::to_string(n)).c_str())) << n;
    }
    ASSERT_NE(LevelButton(1), nullptr);
    EXPECT_TRUE(LevelButton(1)->IsVisible());
    // Row names come from the Lua quest table, so the expected name is read from it rather than
    // written here.
    EXPECT_EQ(Text("levelLabel", LevelButton(1)), Eval("WoppleQuestLevels[1].mapName").GetString());
    for (int level = 2; level <= 5; ++level) {
        ASSERT_NE(LevelButton(level), nullptr) << level;
        EXPECT_FALSE(LevelButton(level)->IsVisible()) << level;
    }
    // Bonus levels are numbered from 51 onward: 51 belongs to island 1, 52 to island 2 and 53 to
    // island 3, as the later tests use them.
    Button* bonus = LevelButton(51);
    ASSERT_NE(bonus, nullptr);
    EXPECT_FALSE(bonus->IsEnabled());
    EXPECT_EQ(Text("levelLabel", bonus), "Bonus");
    EXPECT_EQ(Text("disabledLabel", bonus), "Need 5 Keys");
    EXPECT_TRUE(Shown("disabledMask", bonus));

    Close(intro);
    EXPECT_EQ(map->GetStateName(), "Normal");
    EXPECT_TRUE(player->GetOptionsTable()["MapScreenStats"]["seenHelpBlink"].GetBoolean());

    // The next arrival goes straight to the map.
    manager->SwitchToScreen("MenuScreen");
    Passes(3);
    manager->SwitchToScreen("MapScreen");
    Passes(3);
    EXPECT_EQ(map->GetStateName(), "Normal");
    EXPECT_EQ(FrontDialog(), nullptr);
}

TEST_F(WoppleMapScreenTest, LevelsOpenOneAfterAnotherAndABonusLevelWithItsIslandsFiveKeys)
{
    // progress labels the failure messages, fill writes that case's records, unlocked pairs each
    // level with its expected state, and keys is the bonus button's expected text, or null when
    // the bonus must be open.
    struct Case
    {
        const char* progress;
        std::function<void()> fill;
        std::vector<std::pair<int, bool>> unlocked;
        const char* keys;  // the first island's bonus button
    };
    const Case cases[] = {
        {"new player", [] {}, {{1, true}, {2, false}, {6, false}, {51, false}, {61, false}}, "Need 5 Keys"},
        {"levels 1 to 4", [this] { Complete(1, 4); }, {{5, true}, {6, false}}, "Need 5 Keys"},
        {"island 1 done, no keys", [this] { Complete(1, 5); }, {{6, true}, {7, false}, {51, false}}, "Need 5 Keys"},
        {"four keys",
         [this] {
             // Four keys on levels 1 to 4 and none on level 5 give the singular "Need 1 Key".
             Complete(1, 4, true);
             Record(5, true, false);
         },
         {{51, false}},
         "Need 1 Key"},
        {"five keys, nothing completed",
         [this] {
             // Keys alone open the bonus: all five secrets with nothing completed open 51 while
             // level 2 stays locked.
             for (int level = 1; level <= 5; ++level)
                 Record(level, false, true);
         },
         {{2, false}, {51, true}, {52, false}},
         nullptr},
        {"bonus levels need their own island's keys", [this] { Complete(6, 10, true); }, {{52, true}, {51, false}},
         "Need 5 Keys"},
    };
    Arrive();
    for (const Case& c : cases) {
        // The cases rely on this giving an empty LevelRecords table; otherwise the records of the
        // case before would carry over, and the last case would find 51 open.
        Mode().CreateTable("LevelRecords");
        c.fill();
        for (const auto& [level, open] : c.unlocked)
            EXPECT_EQ(WoppleMapScreen::IsLevelUnlocked(level), open) << c.progress << ", level " << level;
        // The static checks read the records directly, but the buttons change only when redrawn;
        // switching to island 2 and back to island 1 shows island 1's list as the new records make
        // it.
        map->UpdateLevelButtons();
        map->UpdateIslandSign(2);
        map->UpdateIslandSign(1);
        Button* bonus = LevelButton(51);
        ASSERT_NE(bonus, nullptr) << c.progress;
        if (c.keys) {
            EXPECT_FALSE(bonus->IsEnabled()) << c.progress;
            EXPECT_EQ(Text("disabledLabel", bonus), c.keys) << c.progress;
        } else {
            EXPECT_TRUE(bonus->IsEnabled()) << c.progress;
            // An open bonus row shows its quest-table name, no mask and a blank first star.
            EXPECT_EQ(Text("levelLabel", bonus), Eval("WoppleQuestLevels[51].mapName").GetString()) << c.progress;
            EXPECT_FALSE(Shown("disabledMask", bonus)) << c.progress;
            EXPECT_TRUE(Shown("starBlank1", bonus)) << c.progress;
        }
    }
}

TEST_F(WoppleMapScreenTest, AllLevelsCompletedCountsTheBonusLevelsAndFiveStarsAskForEveryStar)
{
    Arrive();
    // Levels 1 to 50 are not enough: the bonus levels 51 to 60 count toward all levels completed.
    Complete(1, 50);
    EXPECT_FALSE(WoppleMapScreen::IsAllLevelsCompleted());
    Complete(51, 60);
    EXPECT_TRUE(WoppleMapScreen::IsAllLevelsCompleted());
    EXPECT_FALSE(WoppleMapScreen::IsAllLevelsFiveStars());

    // Every standard level at five stars; the bonus levels not yet.
    Key(SDLK_l, KMOD_LCTRL | KMOD_LALT);
    Passes(2);
    EXPECT_TRUE(WoppleMapScreen::IsAllLevelsFiveStars());
    EXPECT_FALSE(WoppleMapScreen::IsAllBonusLevelsFiveStars());
    Key(SDLK_b, KMOD_RCTRL | KMOD_RALT);
    Passes(2);
    EXPECT_TRUE(WoppleMapScreen::IsAllBonusLevelsFiveStars());
}

TEST_F(WoppleMapScreenTest, TheDetailsPanelShowsTheSelectedLevelsRecordAndItsStars)
{
    // Level 1 with the default targets.
    Eval("true; WoppleQuestLevels[1].starScore = nil; WoppleQuestLevels[1].starTime = nil");
    Arrive();
    // Never played.
    EXPECT_EQ(Text("scoreReachedLabel"), "0");
    EXPECT_EQ(Text("scoreRequiredLabel"), "Best Score(30,000)");
    EXPECT_FALSE(Shown("scoreStar"));
    EXPECT_EQ(Text("timeTakenLabel"), "N/A");
    EXPECT_EQ(Text("timeNeededLabel"), "Fastest Time(2:00)");
    EXPECT_FALSE(Shown("timeTakenStar"));
    EXPECT_EQ(Text("butterfliesLabel"), "0");
    EXPECT_EQ(Text("secretFoundLabel"), "No");
    EXPECT_EQ(Text("fullCardLabel"), "No");
    EXPECT_FALSE(Shown("secretFoundStar"));
    // Level 1 needs no butterflies here, yet that star still waits for completion.
    EXPECT_EQ(Text("butterfliesRequiredLabel"), "Butterfly Wopples(0)");
    EXPECT_FALSE(Shown("butterfliesStar")) << "a level without butterflies gives no star before it is completed";
    EXPECT_FALSE(Shown("fullCardStar"));
    for (int star = 1; star <= WopplePlayer::kNumStars; ++star)
        EXPECT_FALSE(Shown(("star" + std::to_string(star)).c_str(), LevelButton(1))) << "level row, star " << star;
    // The record exists now only because the panel was filled: reading the details creates it.
    EXPECT_TRUE(player->FindLevelRecord(1).IsTable()) << "asking makes the level's record";

    // A try that found the secret but never completed the level: the key is found, no star.
    player->GetLevelRecordForWriting(1).SetBoolean("SecretFound", true);
    map->UpdateLevelStars(1);
    EXPECT_EQ(Text("secretFoundLabel"), "Yes");
    EXPECT_FALSE(Shown("secretFoundStar"));
    EXPECT_FALSE(Shown("butterfliesStar"));

    struct Case
    {
        int seconds;
        const char* shown;
        bool star;
    };
    // 125 seconds shows 2:05, over the 2:00 target, so no star; 120 matches the target and earns
    // it, so the limit is inclusive; 59 shows 0:59, with a zero for the minutes and two digits for
    // the seconds.
    for (const Case& c : {Case{125, "2:05", false}, Case{120, "2:00", true}, Case{59, "0:59", true}}) {
        LuaObject record = player->GetLevelRecordForWriting(1);
        record.SetBoolean("Completed", true);
        record.SetInteger("SecondsTaken", c.seconds);
        record.SetBoolean("SecretFound", true);
        record.SetBoolean("FullCard", true);
        // The score reaches the panel through a score record sent to its observers, not through
        // the level record; 30000 equals the star score and is shown with a thousands comma.
        MakeWoppleScoreRecord(player, 30000, "Vevev", 1).NotifyObservers();
        // Records written directly do not refresh the panel, so it is redrawn by hand on each pass
        // of the loop.
        map->UpdateLevelStars(1);
        EXPECT_EQ(Text("timeTakenLabel"), c.shown) << c.seconds;
        EXPECT_EQ(Shown("timeTakenStar"), c.star) << c.seconds;
        EXPECT_EQ(Text("scoreReachedLabel"), "30,000");
        EXPECT_TRUE(Shown("scoreStar")) << "the star score itself earns the star";
        EXPECT_EQ(Text("secretFoundLabel"), "Yes");
        EXPECT_TRUE(Shown("secretFoundStar"));
        EXPECT_EQ(Text("fullCardLabel"), "Yes");
        EXPECT_TRUE(Shown("butterfliesStar")) << "completed, the level without butterflies gives its star";
    }
}

TEST_F(WoppleMapScreenTest, ArrowKeysWalkTheOpenIslandsAndTheListWrappingAtBothEnds)
{
    // With island 1 done and level 6 completed, islands 1 and 2 are open and island 2 lists levels
    // 6 and 7.
    Complete(1, 5);
    Record(6, true);
    Arrive();
    ASSERT_EQ(map->GetSelectedIsland(), 1);
    struct Step
    {
        int key;
        int modifiers;
        int island;
        int level;
    };
    // Trace: Right takes island 1 to 2 at level 6; Right wraps back to 1, since island 3 is shut;
    // Left wraps to 2; Down 6 to 7, Down wraps to 6, Up wraps to 7; Left returns to level 1; Up
    // wraps to 5; Down wraps to 1; Ctrl or Ctrl+Alt with Down does nothing; Shift with Down moves
    // to 2.
    const Step steps[] = {
        {SDLK_RIGHT, KMOD_NONE, 2, 6},  {SDLK_RIGHT, KMOD_NONE, 1, 1}, {SDLK_LEFT, KMOD_NONE, 2, 6},
        {SDLK_DOWN, KMOD_NONE, 2, 7},   {SDLK_DOWN, KMOD_NONE, 2, 6},  {SDLK_UP, KMOD_NONE, 2, 7},
        {SDLK_LEFT, KMOD_NONE, 1, 1},   {SDLK_UP, KMOD_NONE, 1, 5},    {SDLK_DOWN, KMOD_NONE, 1, 1},
        {SDLK_DOWN, KMOD_LCTRL, 1, 1},  {SDLK_DOWN, KMOD_LCTRL | KMOD_LALT, 1, 1},
        {SDLK_DOWN, KMOD_SHIFT, 1, 2},
    };
    for (const Step& s : steps) {
        Key(s.key, s.modifiers);
        Passes(2);
        EXPECT_EQ(map->GetSelectedIsland(), s.island) << s.key << "/" << s.modifiers;
        EXPECT_EQ(map->GetSelectedLevel(), s.level) << s.key << "/" << s.modifiers;
        // Every move also saves the selection as currentLevel in the mode table.
        EXPECT_EQ(Mode()["currentLevel"].GetInteger(), s.level);
    }

    // With the island's five keys the bonus level joins the list at both ends.
    Complete(1, 5, true);
    map->UpdateLevelButtons();
    // The trace below starts from level 5: Down goes 5 to 51, Down wraps 51 to 1, Up wraps 1 to
    // 51, Up goes 51 to 5.
    map->UpdateLevelStars(5);
    for (const auto& [key, level] : {std::pair{SDLK_DOWN, 51}, {SDLK_DOWN, 1}, {SDLK_UP, 51}, {SDLK_UP, 5}}) {
        Key(key);
        Passes(2);
        EXPECT_EQ(map->GetSelectedLevel(), level);
        // Every standard row's star must pulse when selected; the bonus row is exempt.
        EXPECT_TRUE(Pulsing(level) || level == 51) << level;
    }
}

TEST_F(WoppleMapScreenTest, TheMapReopensWhereThePlayerLeftIt)
{
    struct Case
    {
        const char* current;
        int island;
        int level;
    };
    // A saved 53 opens island 3 at its bonus level; a string, nil or 99 all fall back to island 1
    // at level 1.
    for (const Case& c : {Case{"53", 3, 53}, Case{"'twelve'", 1, 1}, Case{"nil", 1, 1}, Case{"99", 1, 1}}) {
        // This writes the same table that Mode() returns; going out through the menu makes each
        // Arrive a fresh arrival.
        Eval(std::string("true; Players[1].Game_Modes.Vevev.currentLevel = ") + c.current);
        manager->SwitchToScreen("MenuScreen");
        Arrive();
        EXPECT_EQ(map->GetSelectedIsland(), c.island) << c.current;
        EXPECT_EQ(map->GetSelectedLevel(), c.level) << c.current;
    }
    // Choosing an island always starts at its first level.
    Complete(1, 10);
    Mode().SetInteger("currentLevel", 8);
    manager->SwitchToScreen("MenuScreen");
    Arrive();
    EXPECT_EQ(map->GetSelectedLevel(), 8);
    map->UpdateIslandSign(1);
    map->UpdateIslandSign(2);
    EXPECT_EQ(map->GetSelectedLevel(), 6);
}

TEST_F(WoppleMapScreenTest, DeveloperKeysFillProgressOnlyWithExactlyCtrlAlt)
{
    Arrive();
    // Not with one of the two, nor with a mixed pair.
    for (int modifiers : {int(KMOD_LCTRL), int(KMOD_LALT), KMOD_RCTRL | KMOD_LALT}) {
        Key(SDLK_l, modifiers);
        Passes(2);
        EXPECT_FALSE(WoppleMapScreen::IsLevelCompleted(1)) << modifiers;
    }

    Key(SDLK_i, KMOD_LCTRL | KMOD_LALT);
    Passes(2);
    EXPECT_TRUE(WoppleMapScreen::IsLevelCompleted(4));
    EXPECT_TRUE(WoppleMapScreen::IsLevelUnlocked(5));
    EXPECT_TRUE(LevelButton(5)->IsVisible());
    EXPECT_FALSE(Island(2)->IsEnabled());
    EXPECT_EQ(map->GetSelectedLevel(), 1) << "the selection stays";
    EXPECT_EQ(Text("secretFoundLabel"), "Yes") << "the details are refreshed";

    // No secrets: every island open and completed, every bonus button still asks for five keys.
    Key(SDLK_v, KMOD_LCTRL | KMOD_LALT);
    Passes(2);
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(Island(n)->IsEnabled()) << n;
    EXPECT_TRUE(Shown("Path_10"));
    map->UpdateIslandSign(3);
    EXPECT_EQ(Text("disabledLabel", LevelButton(53)), "Need 5 Keys");
    // The bonus levels are marked known by island, as the bonus check reads them.
    LuaObject known = Mode()["BonusKnownUnlocked"];
    ASSERT_TRUE(known.IsTable());
    int keys = 0;
    // Counting every entry as well as checking 1 to 10 proves the table holds exactly one true
    // flag per island and nothing else.
    for (LuaTableIterator it(known); it; ++it)
        ++keys;
    EXPECT_EQ(keys, 10);
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(known[n].IsBoolean() && known[n].GetBoolean()) << n;

    // Right Ctrl+Alt+L opens the bonus levels, 60 and 53 among them, and leaves island 3 selected.
    Key(SDLK_l, KMOD_RCTRL | KMOD_RALT);
    Passes(2);
    EXPECT_TRUE(WoppleMapScreen::IsLevelUnlocked(60));
    EXPECT_TRUE(LevelButton(53)->IsEnabled());
    EXPECT_EQ(map->GetSelectedIsland(), 3);
}

TEST_F(WoppleMapScreenTest, ReturningToANewIslandAnnouncesItOnceThenThePreviousIslandsBonus)
{
    // Islands 1 and 2 are done with all their secrets, and currentLevel 11 puts the map on island
    // 3, whose name the news gives.
    Complete(1, 10, true);
    Mode().SetInteger("currentLevel", 11);
    Arrive();
    // The state is entered directly; it is the one the map takes after an island's last level.
    map->SetState("AdvanceToNewIsland");
    Dialog* news = FrontDialog();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(Text("Header", news), "New Island!");
    EXPECT_EQ(Text("Text", news), "You've unlocked\nDevil's Isle!");
    Close(news);
    // The bonus of island 2 opened with its five keys: announced while the state goes on to Normal.
    Dialog* bonus = FrontDialog();
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(Text("Header", bonus), "Bonus Unlocked!");
    std::string said = Text("Text", bonus);
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_EQ(said, "You've unlocked the bonus level " + Eval("WoppleQuestLevels[52].mapName").GetString() +
                        " on island Treasure Island!");
    Close(bonus);
    // Both announcements are made only once: the second entry below shows no dialog.
    EXPECT_EQ(map->GetStateName(), "Normal");

    // Known now: straight through.
    map->SetState("AdvanceToNewIsland");
    Passes(3);
    EXPECT_EQ(FrontDialog(), nullptr);
    EXPECT_EQ(map->GetStateName(), "Normal");
}

TEST_F(WoppleMapScreenTest, TheBonusCheckWaitsForItsOwnTimerOnly)
{
    Arrive();
    map->SetState("CheckBonusLevel");
    // Another timer's signal reaches the screen first.
    EventRecord foreign = MakeEventRecord(VELK_TIMER, 0, reinterpret_cast<void*>(uintptr_t(987654)));
    EXPECT_FALSE(map->GetState()->OnEvent(foreign));
    EXPECT_EQ(map->GetStateName(), "CheckBonusLevel");
    Passes(2);
    EXPECT_EQ(map->GetStateName(), "Normal");
}

namespace {

// Text without its line breaks and blanks, wherever the label broke it.
std::string Unwrapped(std::string text)
{
    // Removing line breaks and blanks makes the comparison independent of where the label wrapped,
    // so "Read-only\nfile system" becomes "Read-onlyfilesystem".
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == ' '; }), text.end());
    return text;
}

} // namespace

TEST_F(WoppleMapScreenTest, SavesThatFailOnTheMapAreWarningsThePlayerIsToldOnceAndPlayStartsTheLevel)
{
    Complete(1, 5);
    Arrive();
    // The warning joins this path directly to "Player1.card", so the path ends in a separator,
    // which the check at 599 drops.
    const std::string cards = Eval("Paths.PlayerData").GetString();
    // From Set on, saves under cards fail with EROFS, whose standard message is "Read-only file
    // system".
    ScopedWriteFault fault(app->GetLuaState());
    fault.Set(cards, EROFS);
    // Counts that take from see only the log lines written after this point.
    const std::size_t from = LogText().size();

    // Each change of selection saves the player, so one move makes exactly one failed save and one
    // warning.
    Key(SDLK_DOWN);
    Passes(2);
    EXPECT_EQ(map->GetSelectedLevel(), 2);
    EXPECT_EQ(CountLines("WARNING: ", from), 1);
    EXPECT_EQ(CountLines("WARNING: Could not save player #1 to path \"" + cards + "Player1.card\": ", from), 1);
    // With nothing else in front, the player is told at once, and where.
    Dialog* notice = FrontDialog();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetName(), "WoppleSaveFailedDialog");
    EXPECT_EQ(Text("Header", notice), "Cannot Save!");
    const std::string told = Text("Text", notice);
    // The notice names the directory without its trailing separator, followed by the error message
    // in parentheses.
    EXPECT_NE(Unwrapped(told).find(Unwrapped(cards.substr(0, cards.size() - 1)) + "(Read-onlyfilesystem)."),
              std::string::npos)
        << told;
    EXPECT_EQ(map->GetDialogs().size(), 1u);
    Close(notice);
    EXPECT_EQ(FrontDialog(), nullptr);
    EXPECT_EQ(map->GetStateName(), "Normal");

    // Once a run: the next failure is a warning only.
    Key(SDLK_DOWN);
    Passes(3);
    EXPECT_EQ(map->GetSelectedLevel(), 3);
    EXPECT_EQ(CountLines("WARNING: ", from), 2);
    EXPECT_EQ(FrontDialog(), nullptr);

    // Play still starts the level while saves fail; its save is the third warning, and the notice
    // was started only once, on the map, never on the game screen.
    auto* play = dynamic_cast<Button*>(map->FindChild("playButton", true));
    ASSERT_NE(play, nullptr);
    play->ManuallyPressButton();
    play->ManuallyReleaseButton();
    Passes(3);
    EXPECT_EQ(manager->GetCurrentScreen()->GetName(), "GameScreen");
    ASSERT_NE(CurrentRound(), nullptr);
    EXPECT_EQ(CountLines("WARNING: ", from), 3);
    EXPECT_EQ(CountLines("DIALOG START: screen=MapScreen ; dialog=WoppleSaveFailedDialog"), 1);
    EXPECT_EQ(CountLines("DIALOG START: screen=GameScreen ; dialog=WoppleSaveFailedDialog"), 0);
}

TEST_F(WoppleMapScreenTest, TheNoticeOfAFailedSaveWaitsForTheDialogInFrontAndLeavesItsFlowAlone)
{
    const std::string cards = Eval("Paths.PlayerData").GetString();
    ScopedWriteFault fault(app->GetLuaState());
    // The fault is set before arriving, so the save that stores seenIntro fails.
    fault.Set(cards, ENOSPC);
    // The introduction is saved as seen as it opens: that save fails behind it.
    Arrive(false);
    EXPECT_EQ(map->GetStateName(), "MapIntroDialog");
    ASSERT_EQ(map->GetDialogs().size(), 1u);
    Dialog* intro = FrontDialog();
    EXPECT_EQ(intro->GetName(), "WoppleHelpDialog");
    // At least one save has failed, and every warning so far is one of those failures.
    const int failed = CountLines("WARNING: Could not save player #1 to path \"" + cards + "Player1.card\": Could not write");
    EXPECT_GE(failed, 1);
    EXPECT_EQ(CountLines("WARNING: "), failed);
    // The notice does not come up over the introduction, even after further passes.
    Passes(5);
    EXPECT_EQ(FrontDialog(), intro);

    // Closing the introduction is the introduction's: the map goes on to Normal, then the notice.
    Close(intro);
    EXPECT_EQ(map->GetStateName(), "Normal");
    Dialog* notice = FrontDialog();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetName(), "WoppleSaveFailedDialog");
    EXPECT_NE(Text("Text", notice).find("(No space left on device)."), std::string::npos) << Text("Text", notice);
    Close(notice);
    EXPECT_EQ(map->GetStateName(), "Normal");
    EXPECT_EQ(FrontDialog(), nullptr);
    // Once both dialogs are closed, the game is not left paused.
    EXPECT_FALSE(app->IsGamePaused());
}

// From the menu a new player's map opens with its introduction, behind which
// the saves fail, and runs its own steps to Normal once the game goes on. The
// notice drops in as the introduction goes, just as the player presses Play
// (Return): it stays until answered, and then the level starts.
TEST_F(WoppleMapScreenTest, PlayPressedAsTheNoticeOfAFailedSaveDropsInStartsTheLevelOnceItIsAnswered)
{
    ScopedWriteFault fault(app->GetLuaState());
    fault.Set(Eval("Paths.PlayerData").GetString(), EROFS);
    // With no seen flags set, arriving this way opens the introduction.
    WoppleGameLogic::GoToScreen("MapScreen");
    Passes(3);
    Dialog* intro = FrontDialog();
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->GetName(), "WoppleHelpDialog");
    auto* okay = dynamic_cast<Button*>(intro->FindChild("OkayButton", true));
    ASSERT_NE(okay, nullptr);
    // The introduction is answered without passes between, and the loop then runs single passes,
    // at most 60, until the notice shows up.
    okay->ManuallyPressButton();
    okay->ManuallyReleaseButton();
    Dialog* notice = nullptr;
    for (int pass = 0; pass < 60 && !notice; ++pass) {
        Pass();
        for (Actor* dialog : map->GetDialogs())
            if (dialog->GetName() == "WoppleSaveFailedDialog")
                notice = dynamic_cast<Dialog*>(dialog);
    }
    ASSERT_NE(notice, nullptr);
    // The placement script shows the notice is still dropping in.
    ASSERT_GT(notice->FindScriptsWithTag("placement", nullptr), 0) << "dropping in";
    // A Return while it drops in neither closes the notice nor starts the level; the message
    // describes the failure.
    Key(SDLK_RETURN);
    Passes(30);
    ASSERT_EQ(FrontDialog(), notice) << "a press made as it dropped in answered it";
    EXPECT_EQ(manager->GetCurrentScreen(), map);

    // This Return closes the notice, and the level then starts.
    Key(SDLK_RETURN);
    Passes(40);
    ASSERT_NE(manager->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager->GetCurrentScreen()->GetName(), "GameScreen");
    EXPECT_NE(CurrentRound(), nullptr);
    // Two log lines name the dialog, its start and its deletion.
    EXPECT_EQ(CountLines("dialog=WoppleSaveFailedDialog"), 2) << "started once and deleted, and no other";
}

TEST_F(WoppleMapScreenTest, FinishingAnIslandsLastLevelShowsTheMapWithTheNextIslandSelectedAndAnnounced)
{
    Complete(1, 5);
    Arrive();
    // Level 5 is made a patterns round using the first pattern before it starts.
    Eval("true; WoppleQuestLevels[5].class = 'WopplePatternsGameLogic'; WoppleQuestLevels[5].patternIndex = 1");
    ASSERT_TRUE(StartQuestGameAtLevel(5));
    Passes(3);
    auto* game = dynamic_cast<WoppleGameScreen*>(manager->GetScreen("GameScreen"));
    ASSERT_NE(game, nullptr);
    auto* quest = dynamic_cast<WoppleGameLogicManager*>(game->GetGameLogic());
    ASSERT_NE(quest, nullptr);
    // Advancing past an island's last level returns to the map on the next island, saves 6 as
    // currentLevel and opens the news.
    quest->AdvanceToNextLevel();
    Passes(3);
    EXPECT_EQ(manager->GetCurrentScreen(), map);
    EXPECT_EQ(map->GetSelectedIsland(), 2);
    EXPECT_EQ(map->GetSelectedLevel(), 6);
    EXPECT_EQ(Mode()["currentLevel"].GetInteger(), 6);
    EXPECT_EQ(map->GetStateName(), "AdvanceToNewIsland");
    Dialog* news = FrontDialog();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(Text("Text", news), "You've unlocked\nTreasure Island!");
}

// The level list as the player sees it: every row's name as clean as the
// selected one (no dark copies beside the letters) and clear of the row's
// number tab (to x 23) and of its stars (from x 146).
TEST_F(WoppleMapScreenTest, TheLevelNamesStandCleanBetweenTheirTabAndTheirStars)
{
    // Levels 1 to 4 completed make all five rows of island 1 visible.
    Complete(1, 4);
    Arrive();
    ASSERT_EQ(map->GetStateName(), "Normal");
    Screenshot shot = Shot();
    ASSERT_NE(shot, nullptr);
    int rows = 0;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Button* row = LevelButton(level);
        ASSERT_NE(row, nullptr);
        auto* label = dynamic_cast<Label*>(row->FindChild("levelLabel", true));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(row->IsVisible());
        const Rect r = row->GetGlobalRect();
        const Rect l = label->GetGlobalRect();
        // The tab reaches x 23, so the label must start at x 24 or later and end by x 146, where
        // the stars begin.
        EXPECT_GE(l.x, r.x + 24) << "over the number tab";
        EXPECT_LE(l.x + l.w, r.x + 146) << "into the stars";
        // The label's own image supplies its glyph alpha, which tells its letters from any other
        // dark pixels.
        SDL_Surface* glyphs = label->GetOwnImage() ? label->GetOwnImage()->GetSurface() : nullptr;
        ASSERT_NE(glyphs, nullptr);
        // Dark pixels around the name that its own letters do not account for.
        int stray = 0;
        // The scan covers the label's rectangle plus a one-pixel border on every side, from l.x-1
        // to l.x+l.w inclusive.
        for (int y = l.y - 1; y <= l.y + l.h; ++y)
            for (int x = l.x - 1; x <= l.x + l.w; ++x) {
                Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
                // Outside the rectangle ca stays 0, so any dark pixel in the border counts as
                // stray.
                const bool inside = x >= l.x && y >= l.y && x < l.x + l.w && y < l.y + l.h;
                if (inside) {
                    // The glyph pixel sits (y-l.y) rows of pitch bytes down and (x-l.x) pixels of
                    // BytesPerPixel bytes across; memcpy reads just those bytes into raw.
                    const auto* p = static_cast<const std::uint8_t*>(glyphs->pixels) + (y - l.y) * glyphs->pitch +
                                    (x - l.x) * glyphs->format->BytesPerPixel;
                    std::uint32_t raw = 0;
                    std::memcpy(&raw, p, glyphs->format->BytesPerPixel);
                    SDL_GetRGBA(raw, glyphs->format, &cr, &cg, &cb, &ca);
                }
                // A pixel counts as stray when its glyph is fully transparent and the screen there
                // has a brightness under 150.
                if (ca == 0 && Brightness(RgbAt(shot.get(), x, y)) < 150)
                    ++stray;
            }
        EXPECT_EQ(stray, 0);
        ++rows;
    }
    // Every one of the five rows must have been checked.
    EXPECT_EQ(rows, 5);
}
