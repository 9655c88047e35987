// Every mode's game screen as a new player meets it: the spin being played
// on its sign, every help note and tip inside the window, at what it names and
// off it, the characters' speeches and the tips of a turn clear of the
// numbers, the tips' words for the round's boards, and the ways to pull the
// lever.

#include "GameTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/NoteBubble.h"
#include "engine/ui/NoteManager.h"
#include "engine/ui/SpeechBubble.h"
#include "game/rules/WoppleAutoPlayer.h"
#include "game/rules/WoppleGameLogicManager.h"
#include "game/rules/WoppleGameMessages.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include "game/rules/WoppleParticipantLogic.h"
#include "game/shell/WoppleGameScreen.h"
#include "game/shell/WoppleMapScreen.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"
#include "game/views/WoppleCharacter.h"
#include "game/views/WoppleWheelSetView.h"
#include "game/views/WoppleWheelView.h"
#include "support/InputEvents.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace gametest;

namespace {

// One round to check: name only labels failures through SCOPED_TRACE, and level is Lua table text
// that StartMode splices in as quest level 10.
struct Mode
{
    const char* name;
    // The quest level's table it is played as; none for Classic, which is started as such.
    const char* level;
};

// Each mode's round on the tour's own level number.
const Mode kModes[] = {
    {"Classic", nullptr},
    {"Two Board", "{ class = 'WoppleTwoBoardGameLogic', mapName = 'Lily Pond', numberOfWopplesRequired = 15, "
                  "numberOfSuperWopplesRequired = 1 }"},
    {"Three Board", "{ class = 'WoppleThreeBoardGameLogic', mapName = 'Lily Pond', numberOfWopplesRequired = 25, "
                    "numberOfSuperWopplesRequired = 3 }"},
    {"Four Board", "{ class = 'WoppleFourBoardGameLogic', mapName = 'Lily Pond', numberOfWopplesRequired = 30, "
                   "numberOfSuperWopplesRequired = 6 }"},
    {"Patterns", "{ class = 'WopplePatternsGameLogic', patternIndex = 27, mapName = 'Coral Steps' }"},
    {"SevenBySeven", "{ class = 'WoppleSevenBySevenLogic', patternIndex = 55, mapName = 'Whale Song' }"},
    {"Pirate's Fortune", "{ class = 'WopplePiratesFortuneGameLogic', mapName = 'Pirate Port' }"},
};

// Formats a rectangle for failure messages as "x,y wxh"; a 20 by 10 rectangle at 5,7 gives "5,7
// 20x10".
std::string Show(const Rect& r)
{
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.w << "x" << r.h;
    return out.str();
}

// True only for a rectangle with positive size lying wholly in the 800 by 600 window; edges may
// touch the window's edge, so x 700 with w 100 passes and x 701 with w 100 fails.
bool Inside(const Rect& r)
{
    return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= 800 && r.y + r.h <= 600;
}

// Strict comparisons, so rectangles that only share an edge do not overlap: a at x 0 with w 10 and
// b at x 10 count as apart.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// How far apart two rectangles lie; 0 when they touch or overlap.
int Gap(const Rect& a, const Rect& b)
{
    // At most one of the two differences can be positive, and the 0 absorbs overlap on this axis;
    // a at x 0 with w 10 and b at x 15 give dx 5.
    const int dx = std::max({0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const int dy = std::max({0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    // The larger axis gap, not the diagonal distance: dx 5 and dy 3 give 5.
    return std::max(dx, dy);
}

// Each test starts the application afresh and names the first player, so every mode's round begins
// from the same player and options.
class WoppleGameLayoutsTest : public GameFixture
{
protected:
    void SetUp() override
    {
        // A fixed seed so the rounds' reels and boards repeat from run to run.
        std::srand(20261212);
        Start({"--noprecache"}, true);
        // Later Lua snippets write to Players[1], so the first player must exist and be current
        // before any round starts.
        Eval("true; Players[1].Name = 'Ana'; SetCurrentPlayerFromIndex(1, 1)");
    }

    // The mode's round on the game screen, in place of a quest level (one
    // with its score lists), whose own table comes back as the round is left.
    WoppleOldSchoolBaseLogic* StartMode(const Mode& mode)
    {
        // Classic is started directly, with its intro marked as shown so no dialog stands in front
        // of the layout; every other mode swaps its table into quest level 10. Both branches keep
        // level 10's table in ShippedLevel, which Leave puts back.
        if (!mode.level)
            Eval("true; ShippedLevel = WoppleQuestLevels[10]; "
                 "Players[1].Options['ClassicGame.levelIntroDialog.shown'] = true; Debug_StartClassicGame()");
        else
            Eval(std::string("true; Players[1].Options['game.mode'] = 'Vevev'; ShippedLevel = WoppleQuestLevels[10]; "
                             "WoppleQuestLevels[10] = ") +
                 mode.level + "; Debug_StartQuestGame(10)");
        // Three passes let the screen switch and the layout settle before the logic is read; the
        // result may be null, which every caller asserts.
        Passes(3);
        return CurrentRound();
    }

    // Must follow each StartMode: restoring level 10's table keeps one mode's table from leaking
    // into the next mode's start.
    void Leave()
    {
        Eval("true; SwitchToScreen('MenuScreen'); WoppleQuestLevels[10] = ShippedLevel");
        Passes(3);
    }

    // Plays with the automated player until the round's first spin has stopped.
    void PlayFirstSpin(WoppleOldSchoolBaseLogic* logic)
    {
        // Each robot gets its own fixed seed so its moves repeat; CurrentRound is handed over as a
        // function, not called here.
        WoppleAutoPlayer::Options options;
        options.seed = 3;
        WoppleAutoPlayer robot(CurrentRound, options);
        // Capped at 4000 passes so a round that never spins still ends the loop; callers assert
        // the spin count afterwards.
        for (int pass = 0; pass < 4000 && logic->GetSpinCount() < 1; ++pass) {
            robot.Step();
            Pass();
        }
    }

    // Every number cell of the round's boards, on the screen.
    static std::vector<Rect> Cells(WoppleOldSchoolBaseLogic* logic)
    {
        std::vector<Rect> cells;
        // Boards are numbered from 1 to GetNumBoards; a board with no view, or a cell with none,
        // is skipped rather than failing here.
        for (int b = 1; b <= logic->GetNumBoards(); ++b) {
            WoppleBoardView* board = logic->GetBoardView(b);
            for (int c = 1; board && c <= board->GetNumColumns(); ++c)
                for (int r = 1; r <= board->GetNumRows(); ++r)
                    if (WoppleCellView* cell = board->GetCellView(c, r))
                        cells.push_back(cell->GetGlobalRect());
        }
        // Global rectangles, so they compare directly with bubbles and notes, which are read the
        // same way.
        return cells;
    }

    static NoteBubble* ShownNote(Screen* screen)
    {
        NoteBubble* note = screen->GetNoteManager()->GetNoteBubble();
        // A bubble that exists but is hidden counts as no note, so callers can assert on null
        // alone.
        return note && note->IsVisible() ? note : nullptr;
    }

    // The note's rectangle inside the window; when the step names a target,
    // its arrow at that target's edge and the note itself off the target.
    static void ExpectPlaced(NoteBubble* note, Actor* target)
    {
        // An ASSERT in this helper returns only from the helper; the calling test goes on to its
        // next check.
        ASSERT_NE(note, nullptr);
        const Rect r = note->GetGlobalRect();
        EXPECT_TRUE(Inside(r)) << "\"" << note->GetText() << "\" at " << Show(r);
        // A step that names nothing, or names something hidden or absent, is only held to the
        // window.
        if (!target)
            return;
        EXPECT_FALSE(Overlap(r, target->GetGlobalRect()))
            << "\"" << note->GetText() << "\" at " << Show(r) << " lies over " << target->GetName() << " "
            << Show(target->GetGlobalRect());
        // Searched through all descendants, since the arrow may sit below the note's first level.
        Actor* arrow = note->FindChild("bubbleArrow", true);
        ASSERT_NE(arrow, nullptr);
        // The arrow's picture keeps a few pixels between its box and its tip.
        EXPECT_LE(Gap(arrow->GetGlobalRect(), target->GetGlobalRect()), 8)
            << "\"" << note->GetText() << "\" points from " << Show(arrow->GetGlobalRect()) << " at "
            << target->GetName() << " " << Show(target->GetGlobalRect());
    }

    // Walks the screen's tour with Next, checking each note; `target` finds
    // what step i points at, or null.
    template <class Target>
    void WalkTour(WoppleScreen* screen, const std::string& section, Target target)
    {
        // The step count comes from the Lua table's length and must be positive, so a section with
        // no steps fails rather than passing empty.
        const int steps = Eval("table.getn(HelpScripts[\"" + section + "\"])").GetInteger();
        ASSERT_GT(steps, 0) << section;
        // Clears any earlier bubble so the first note read belongs to this tour.
        screen->GetNoteManager()->DestroyNoteBubble();
        Passes(1);
        screen->PointOutScreen(section);
        Passes(2);
        // Steps run from 1, matching the Lua indices that target(i) and NamedTarget read.
        for (int i = 1; i <= steps; ++i) {
            SCOPED_TRACE(section + " step " + std::to_string(i));
            ExpectPlaced(ShownNote(screen), target(i));
            // The last step carries closeButton instead of nextButton; a press followed by a
            // release acts as one click.
            Button* next = dynamic_cast<Button*>(
                screen->GetNoteManager()->FindChild(i == steps ? "closeButton" : "nextButton", true));
            ASSERT_NE(next, nullptr);
            next->ManuallyPressButton();
            next->ManuallyReleaseButton();
            Passes(2);
        }
        // Closing the last step must hide the note.
        EXPECT_EQ(ShownNote(screen), nullptr) << section;
    }

    // What step i of the section names by "at", found on the screen.
    Actor* NamedTarget(Actor* screen, const std::string& section, int i)
    {
        // The step's "at" field; anything but a string, such as nil, means the step names nothing.
        LuaObject at = Eval("HelpScripts[\"" + section + "\"][" + std::to_string(i) + "].at");
        if (!at.IsString())
            return nullptr;
        Actor* actor = screen->FindChild(at.GetString(), true);
        // Hidden or missing targets become null, so ExpectPlaced then only checks the window
        // bounds.
        return actor && actor->IsVisible() ? actor : nullptr;
    }
};

} // namespace

// For every mode: after the first spin the label reads "1", it and every ancestor are visible, and
// both it and its parent lie inside the window.
TEST_F(WoppleGameLayoutsTest, EveryModeShowsTheSpinBeingPlayedOnASignInsideTheWindow)
{
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        WoppleOldSchoolBaseLogic* logic = StartMode(mode);
        ASSERT_NE(logic, nullptr);
        // Found before play begins and kept, so the same label is read after the spin.
        auto* label = dynamic_cast<Label*>(logic->GetRootActor()->FindChild("spinCountLabel", true));
        ASSERT_NE(label, nullptr) << "no spin count on the layout";
        PlayFirstSpin(logic);
        // An ASSERT, so a round that never spun within the robot's cap stops the test here.
        ASSERT_EQ(logic->GetSpinCount(), 1);
        // Two passes let the label show the new count before it is read.
        Passes(2);
        EXPECT_EQ(label->GetText(), "1");
        // Walks up to the top of the parent chain, since a hidden ancestor hides the label even
        // when its own flag is set.
        for (Actor* shown = label; shown; shown = shown->GetParent())
            EXPECT_TRUE(shown->IsVisible()) << shown->GetName();
        EXPECT_TRUE(Inside(label->GetGlobalRect())) << Show(label->GetGlobalRect());
        EXPECT_TRUE(Inside(label->GetParent()->GetGlobalRect())) << Show(label->GetParent()->GetGlobalRect());
        Leave();
    }
}

TEST_F(WoppleGameLayoutsTest, EveryNoteOfTheMenuMapAndStampBookToursLiesInsideTheWindowAtWhatItNamesAndOffIt)
{
    // Each of these screens' tour sections bears the screen's own name.
    for (const char* name : {"MenuScreen", "AwardScreen"}) {
        auto* screen = dynamic_cast<WoppleScreen*>(manager->GetScreen(name));
        ASSERT_NE(screen, nullptr) << name;
        manager->SwitchToScreen(name);
        Passes(3);
        // Each step's target is looked up by its "at" name on that screen.
        WalkTour(screen, name, [&](int i) { return NamedTarget(screen, name, i); });
    }

    // On the map the first page points at the island selected, wherever it lies.
    auto* map = dynamic_cast<WoppleMapScreen*>(manager->GetScreen("MapScreen"));
    ASSERT_NE(map, nullptr);
    // Level 1 and level 23 put the selected island in two different places.
    for (int level : {1, 23}) {
        SCOPED_TRACE(level);
        // Sets the quest mode, marks the map's intro and help blink as seen so nothing opens in
        // front, completes every level before `level` and makes `level` current; for level 1 the
        // loop runs from 1 to 0 and writes no records.
        Eval("true; Players[1].Options['game.mode'] = 'Vevev'; local modes = Players[1].Game_Modes; "
             "modes.Vevev = modes.Vevev or CreateGameModeTable(); modes.Vevev.MapStats = { seenIntro = true }; "
             "modes.Vevev.LevelRecords = {}; for n = 1, " + std::to_string(level - 1) +
             " do modes.Vevev.LevelRecords[n] = { Completed = true, SecretFound = true } end; "
             "modes.Vevev.currentLevel = " + std::to_string(level) +
             "; Players[1].Options.MapScreenStats = { seenHelpBlink = true }");
        manager->SwitchToScreen("MapScreen");
        Passes(5);
        // The island's child name is built from the selected island's number.
        Actor* island = map->FindChild("Island_" + std::to_string(map->GetSelectedIsland()), true);
        ASSERT_NE(island, nullptr);
        // Step 1 is held to the island instead of its own "at".
        WalkTour(map, "MapScreen", [&](int i) { return i == 1 ? island : NamedTarget(map, "MapScreen", i); });
        // Back to the menu, so the next level's switch enters the map afresh.
        manager->SwitchToScreen("MenuScreen");
        Passes(3);
    }
}

TEST_F(WoppleGameLayoutsTest, EveryNoteOfTheGameToursAndTipsLiesInsideTheWindowAtWhatItNamesAndOffItOnEveryModesLayout)
{
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        WoppleOldSchoolBaseLogic* logic = StartMode(mode);
        ASSERT_NE(logic, nullptr);
        auto* screen = WoppleGameScreen::GetInstance();
        Actor* root = logic->GetRootActor();
        // Each mode's tour section is "gameHelp." followed by the mode name the logic reports.
        const std::string section = "gameHelp." + logic->GetNameOfGameMode();
        // Targets are searched in the round's root actor, where the layout's children sit.
        WalkTour(screen, section, [&](int i) { return NamedTarget(root, section, i); });

        // Every tip at its own spot, as the help button's questions show them.
        for (const char* tips : {"gameIntroduceFeature", "powerupHelp", "wheelHelp", "gameWalkthrough"}) {
            // Each tips table's entries are walked by index, so the tip's name and its "at" come
            // from the same entry.
            const int count = Eval(std::string("table.getn(HelpScripts.") + tips + ")").GetInteger();
            for (int i = 1; i <= count; ++i) {
                const std::string tip =
                    Eval(std::string("HelpScripts.") + tips + "[" + std::to_string(i) + "].name").GetString();
                SCOPED_TRACE(std::string(tips) + "." + tip);
                // Each tip is shown on its own, with no earlier bubble left on the screen.
                screen->GetNoteManager()->DestroyNoteBubble();
                screen->PointOutFormatted(tips, tip, -1, -1, "3", false);
                Passes(2);
                // A note missing here fails inside ExpectPlaced and ends only that tip's check.
                ExpectPlaced(ShownNote(screen), NamedTarget(root, tips, i));
            }
        }
        // The last tip is cleared before the round is left.
        screen->GetNoteManager()->DestroyNoteBubble();
        Leave();
    }
}

TEST_F(WoppleGameLayoutsTest, SpeechesAndTheTipsOfATurnCoverNoNumberOfAnyBoard)
{
    // Zero means no message by that name, and the buy question below could not be shown.
    const int buy = WoppleGameMessages::GetMessageId("BUY_OR_USE_FREE_SPIN_OR_CASH_OUT");
    ASSERT_NE(buy, 0);
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        WoppleOldSchoolBaseLogic* logic = StartMode(mode);
        ASSERT_NE(logic, nullptr);
        auto* screen = WoppleGameScreen::GetInstance();
        // Read once, right after the start; every speech and tip below is measured against these
        // cells.
        const std::vector<Rect> cells = Cells(logic);
        ASSERT_FALSE(cells.empty());
        // Checks the window first, then stops at the first covered cell, so one bubble reports at
        // most one overlap.
        auto clear = [&cells](const Rect& r, const std::string& what) {
            EXPECT_TRUE(Inside(r)) << what << " at " << Show(r);
            for (const Rect& cell : cells)
                if (Overlap(r, cell)) {
                    ADD_FAILURE() << what << " at " << Show(r) << " covers the cell at " << Show(cell);
                    return;
                }
        };

        // The longest of each character's words, and the cherub's questions.
        const std::string lines[] = {
            "A super joker! Pick any number on a board.",
            "Ahoy! So ye think ye can out-score a pirate? We take turns, twenty spins in all. Most points takes "
            "the fortune!",
        };
        // A character the layout lacks is skipped; only the layouts that have one are checked for
        // it.
        for (const char* name : {"cherubGirl", "cherubBucketGuy", "pirateCharacter"}) {
            auto* character = dynamic_cast<WoppleCharacter*>(logic->GetRootActor()->FindChild(name, true));
            if (!character)
                continue;
            // Made visible so its bubble is laid out even where the character starts hidden.
            character->SetVisible(true);
            for (const std::string& line : lines) {
                character->Say(line, 0, "White", nullptr, false);
                Pass();
                clear(character->GetBubble()->GetGlobalRect(), std::string(name) + " saying \"" + line + "\"");
            }
            // The tallest bubble: several lines plus a close button.
            character->SayWithCloseButton(
                "This game has: \n* Free spins \n* Bonus squares \n* Time limit \n* Devils\n\nHave fun!", nullptr, 0,
                "White");
            Pass();
            clear(character->GetBubble()->GetGlobalRect(), std::string(name) + "'s explanation");
            // Closed before the next character speaks.
            character->CloseBubble();
        }
        // Only rounds with the bucket guy ask the buy question; it is shown with a long score to
        // widen the bubble.
        if (Actor* cherub = logic->GetCherubBucketGuy()) {
            logic->SayGameMessage(buy, nullptr, "1,234,760", "10", "");
            Passes(2);
            // Cast without a check, so the bucket guy must be a WoppleCharacter.
            SpeechBubble* question = static_cast<WoppleCharacter*>(cherub)->GetBubble();
            ASSERT_NE(question, nullptr);
            clear(question->GetGlobalRect(), "the buy question");
            // Each of the question's three buttons must also stay inside the window and off the
            // numbers.
            for (const char* button : {"buyButton", "cashOutButton", "useFreeSpinButton"}) {
                Actor* pin = question->FindChild(button, true);
                ASSERT_NE(pin, nullptr) << button;
                clear(pin->GetGlobalRect(), button);
            }
            static_cast<WoppleCharacter*>(cherub)->CloseBubble();
        }

        // The tips of a turn, pointed where the rules point them.
        auto tip = [&](const char* section, const char* name, int x, int y) {
            SCOPED_TRACE(name);
            screen->GetNoteManager()->DestroyNoteBubble();
            screen->PointOutOneThing(section, name, x, y, false);
            Passes(2);
            NoteBubble* note = ShownNote(screen);
            ASSERT_NE(note, nullptr);
            clear(note->GetGlobalRect(), std::string("the tip \"") + note->GetText() + "\"");
        };
        WoppleWheelSetView* reels = logic->GetWheelsView();
        ASSERT_NE(reels, nullptr);
        // The joker tip aimed 20 pixels above each reel's top centre: a reel at 100,400 that is 80
        // wide gives 140,380.
        for (int i = 1; i <= reels->GetNumWheels(); ++i) {
            const Rect r = reels->GetWheelView(i)->GetGlobalRect();
            tip("gameIntroduceFeature", "joker", r.x + r.w / 2, r.y - 20);
        }
        WoppleBoardView* board = logic->GetBoardView(1);
        // The four corner cells: for a 5 by 5 board, 1,1 then 1,5, then 5,1 and 5,5.
        for (int column : {1, board->GetNumColumns()})
            for (int row : {1, board->GetNumRows()}) {
                const Rect r = board->GetCellView(column, row)->GetGlobalRect();
                // The secret tip aimed 5 pixels below each corner cell's centre.
                tip("gameIntroduceFeature", "secret", r.x + r.w / 2, r.y + r.h / 2 + 5);
            }
        screen->GetNoteManager()->DestroyNoteBubble();
        // The walkthrough's first tip, shown without a button.
        screen->PointOutNoButtonOneThing("gameWalkthrough", "match");
        Passes(2);
        ASSERT_NE(ShownNote(screen), nullptr);
        clear(ShownNote(screen)->GetGlobalRect(), "the first spin's tip");
        screen->GetNoteManager()->DestroyNoteBubble();
        Leave();
    }
}

// The words of the tips that speak of the boards follow the boards the round has.
TEST_F(WoppleGameLayoutsTest, TheTipsThatSpeakOfTheBoardsSayAsManyAsTheRoundHas)
{
    // Each tip's expected words for a round with one board and for a round with more.
    const struct
    {
        const char* section;
        const char* tip;
        const char* oneBoard;
        const char* twoBoards;
    } tips[] = {
        {"GameScreen", "reels", "Each reel shows a number. Find it on your board and click it to mark it.",
         "Each reel shows a number. Find it on your boards and click it to mark it."},
        {"gameIntroduceFeature", "joker", "A Joker! Click any square in that reel's column on the board.",
         "A Joker! Click any square in that reel's column on any board."},
        {"gameIntroduceFeature", "superjoker", "A Super Joker! Click any square you like on the board.",
         "A Super Joker! Click any square you like, on any board."},
        {"gameIntroduceFeature", "celljoker",
         "A joker was hiding in that square! Click any number on the board to mark it.",
         "A joker was hiding in that square! Click any number on any board to mark it."},
    };
    // Classic, Two Board and Pirate's Fortune, taken by their places in kModes.
    for (const Mode& mode : {kModes[0], kModes[1], kModes[6]}) {
        SCOPED_TRACE(mode.name);
        WoppleOldSchoolBaseLogic* logic = StartMode(mode);
        ASSERT_NE(logic, nullptr);
        auto* screen = WoppleGameScreen::GetInstance();
        for (const auto& t : tips) {
            SCOPED_TRACE(t.tip);
            screen->GetNoteManager()->DestroyNoteBubble();
            // Shown with -1,-1 for both coordinates, for every one of these tips.
            screen->PointOutOneThing(t.section, t.tip, -1, -1, false);
            Passes(2);
            NoteBubble* note = ShownNote(screen);
            ASSERT_NE(note, nullptr);
            // A board count of 1 expects oneBoard; any other count expects twoBoards.
            EXPECT_EQ(note->GetText(), logic->GetNumBoards() == 1 ? t.oneBoard : t.twoBoards);
        }
        screen->GetNoteManager()->DestroyNoteBubble();
        Leave();
    }
}

// Space and the Spin button do what a click on the lever does, and only where
// the lever may be pulled: not while a dialog is in front, the reels spin or
// the pirate takes his turn.
TEST_F(WoppleGameLayoutsTest, SpaceAndTheSpinButtonPullTheLeverInEveryModeWhereItMayBePulled)
{
    // A real window and the pointer inside it, so the warps and mouse events below reach the
    // screen.
    app->CreateWindow();
    app->pointerInWindow = true;
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        WoppleOldSchoolBaseLogic* logic = StartMode(mode);
        ASSERT_NE(logic, nullptr);
        auto* screen = WoppleGameScreen::GetInstance();
        WoppleAutoPlayer::Options options;
        options.seed = 5;
        options.restPasses = 1;
        // A fixed seed keeps the robot's play repeatable from run to run.
        WoppleAutoPlayer robot(CurrentRound, options);
        // The person's own wait for the lever, or the pirate's.
        auto waitsForLever = [&] {
            WoppleParticipantLogic* participant = logic->GetParticipantLogic();
            return logic->GetStateName() == "WaitingForGameStart" ||
                   (participant && participant->GetState() && participant->GetStateName() == "WaitForSpin");
        };
        // The robot plays everything but the lever.
        auto playToLever = [&] {
            // Capped at 6000 passes; the ASSERT that follows returns only from the lambda, so
            // every call site checks HasFatalFailure.
            for (int pass = 0; pass < 6000 && !waitsForLever(); ++pass) {
                robot.Step();
                Pass();
            }
            ASSERT_TRUE(waitsForLever());
            // The lever slides in for the person; the pirate's hand is quick.
            if (logic->GetCurrentParticipant() == 0)
                Passes(30);
        };
        // Three passes let the key's effect show in the logic's state.
        auto space = [&](int modifiers = KMOD_NONE) {
            Key(SDLK_SPACE, modifiers);
            Passes(3);
        };

        playToLever();
        // Stops the test if playToLever's own ASSERT failed.
        ASSERT_FALSE(HasFatalFailure());
        // The first wait must be the round's start, not a participant's spin.
        ASSERT_EQ(logic->GetStateName(), "WaitingForGameStart");
        // Behind a dialog Space and the right button leave the lever alone, and
        // so does Space with Ctrl: the base logic's, once is enough.
        if (&mode == &kModes[0]) {
            // Only during the Classic round; twenty passes let the options dialog come to the
            // front.
            screen->ShowOptionsDialog();
            Passes(20);
            space();
            EXPECT_EQ(logic->GetStateName(), "WaitingForGameStart") << "Space with the options in front";
            // A right button press near the window's bottom left while the dialog is up.
            ASSERT_TRUE(PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 580));
            Passes(3);
            EXPECT_EQ(logic->GetStateName(), "WaitingForGameStart") << "the right button with the options in front";
            // GetTopDialog("") gives the dialog in front, here the options.
            auto* okay = dynamic_cast<Button*>(screen->GetTopDialog("")->FindChild("OkayButton", true));
            ASSERT_NE(okay, nullptr);
            okay->ManuallyPressButton();
            okay->ManuallyReleaseButton();
            Passes(20);
            ASSERT_FALSE(screen->HasDialogs());
            // With no dialog left, Ctrl held with Space must still leave the lever alone.
            space(KMOD_LCTRL);
            EXPECT_EQ(logic->GetStateName(), "WaitingForGameStart") << "Ctrl+Space";
        }
        // The first pull starts the round, making its spin count 1.
        space();
        EXPECT_EQ(logic->GetSpinCount(), 1) << "Space starts the round";
        EXPECT_NE(logic->GetStateName(), "WaitingForGameStart");
        // A second Space while the reels turn must not add a spin.
        space();
        EXPECT_EQ(logic->GetSpinCount(), 1) << "while the reels spin";

        // Then the person's next pull: the Spin button, where the layout shows
        // one, clicked where it stands; else Space.
        Button* spin = dynamic_cast<Button*>(logic->GetRootActor()->FindChild("spinButton", true));
        // The loop ends after the person's first pull, or after eight turns.
        int pulls = 0;
        bool sawPirate = false;
        for (int turn = 0; turn < 8 && pulls < 1; ++turn) {
            playToLever();
            ASSERT_FALSE(HasFatalFailure());
            // Any participant other than 0 is the pirate.
            if (logic->GetCurrentParticipant() != 0) {
                // The pirate's turn: Space is not his hand, which pulls after a moment.
                sawPirate = true;
                space();
                EXPECT_EQ(logic->GetParticipantLogic()->GetStateName(), "WaitForSpin") << "the pirate's turn";
                // Waits up to 300 passes for the pirate to pull, then plays on to the next turn.
                for (int pass = 0; pass < 300 && waitsForLever(); ++pass)
                    Pass();
                continue;
            }
            // The Spin button is used only where the layout has one and shows it.
            const bool byButton = spin && spin->IsVisible();
            if (byButton) {
                const Rect r = spin->GetGlobalRect();
                const int x = r.x + r.w / 2;
                const int y = r.y + r.h / 2;
                // The pointer is moved to the button's centre first, so it hovers before being
                // pressed.
                SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
                Passes(2);
                // A press and a release at the same point, with two passes after each.
                for (std::uint8_t type : {std::uint8_t(SDL_MOUSEBUTTONDOWN), std::uint8_t(SDL_MOUSEBUTTONUP)}) {
                    ASSERT_TRUE(PushMouseButton(type, SDL_BUTTON_LEFT, x, y));
                    Passes(2);
                }
                // Moved off, so the pointer does not rest on the button.
                SDL_WarpMouse(0, 0);
            } else {
                space();
            }
            // A pull puts the round straight into SpinWheel.
            EXPECT_EQ(logic->GetStateName(), "SpinWheel") << (byButton ? "the Spin button" : "Space");
            ++pulls;
        }
        EXPECT_EQ(pulls, 1);
        // The pirate's turn is seen exactly when the round has more than one participant.
        EXPECT_EQ(sawPirate, logic->GetNumParticipants() > 1);
        Leave();
    }
}
