// The game screen base: one-time tips remembered per player, the help tour,
// the help button's place and the once-per-player game-complete dialog.

#include "GameTestSupport.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/ui/Button.h"
#include "engine/ui/NoteBubble.h"
#include "engine/ui/NoteManager.h"
#include "game/shell/WoppleDialogs.h"
#include "game/shell/WoppleScreen.h"
#include "game/rules/WoppleClassicGameLogic.h"
#include "game/rules/WoppleMultiBoardBaseLogic.h"
#include "game/rules/WopplePiratesFortuneGameLogic.h"
#include "game/rules/WoppleSevenBySevenLogic.h"

#include <memory>

using namespace gametest;

namespace {

// Starts the game, loads every player's data, and adds a WoppleScreen under the name "GameScreen"
// before switching to it. Each test drives that screen's tips and help through its note manager.
class WoppleScreenTest : public GameFixture
{
protected:
    void SetUp() override
    {
        Start();
        GameDataIO::GetInstance()->LoadAllPlayerData(false);
        screen = AddScreen<WoppleScreen>("", "GameScreen");
        manager->SwitchToScreen("GameScreen");
        notes = screen->GetNoteManager();
        ASSERT_NE(notes, nullptr);
    }

    // The current player 1's options table, where a tip marked as shown keeps a flag under
    // "section.name.shown".
    LuaObject Options() { return PlayerManager::GetInstance()->GetCurrentPlayer(1)->GetOptionsTable(); }

    std::string NoteText()
    {
        NoteBubble* bubble = notes->GetNoteBubble();
        // Returns "" both when there is no bubble and when it is hidden, so tests can compare
        // against "" to mean "no note".
        return bubble && bubble->IsVisible() ? bubble->GetText() : "";
    }

    // Finds the named button anywhere under the note manager and presses and releases it. The loop
    // gets one pass before the press and two after, and the checks that follow each Press expect
    // that many passes to have run.
    void Press(const std::string& name)
    {
        auto* button = dynamic_cast<Button*>(notes->FindChild(name, true));
        ASSERT_NE(button, nullptr) << name;
        Pass();
        button->ManuallyPressButton();
        button->ManuallyReleaseButton();
        Passes(2);
    }

    WoppleScreen* screen = nullptr;
    NoteManager* notes = nullptr;
};

} // namespace

TEST_F(WoppleScreenTest, AOneTimeTipShowsOnceAndRemembersItInThePlayersOptions)
{
    EXPECT_TRUE(screen->IsTipNotShown("gameIntroduceFeature", "superjoker"));
    // Passing -1, -1 places the note without a given spot. The final true marks the tip as shown
    // in the player's options.
    screen->PointOutOneThing("gameIntroduceFeature", "superjoker", -1, -1, true);
    Passes(2);
    EXPECT_EQ(NoteText(), Eval("HelpScripts.gameIntroduceFeature.superjoker.text").GetString());
    EXPECT_TRUE(screen->IsTipShown("gameIntroduceFeature", "superjoker"));
    EXPECT_TRUE(Options()["gameIntroduceFeature.superjoker.shown"].GetBoolean());
    Press("okayButton");
    EXPECT_EQ(NoteText(), "");

    // The tip is already marked, so it shows nothing, even at a different spot.
    screen->PointOutOneThing("gameIntroduceFeature", "superjoker", 100, 100, true);
    Passes(2);
    EXPECT_EQ(NoteText(), "") << "shown once only";

    // Kept with the player's card: read back, it still holds.
    GameDataIO::GetInstance()->SaveAllPlayerData();
    Options().SetNil("gameIntroduceFeature.superjoker.shown");
    // The flag was cleared in memory after saving. Loading the saved data again brings it back, so
    // the mark lives with the player's saved data.
    GameDataIO::GetInstance()->LoadAllPlayerData(true);
    EXPECT_TRUE(screen->IsTipShown("gameIntroduceFeature", "superjoker"));

    // Not marked: shown again on the next call.
    screen->PointOutOneThing("gameIntroduceFeature", "joker", 100, 100, false);
    Passes(2);
    EXPECT_NE(NoteText(), "");
    EXPECT_TRUE(screen->IsTipNotShown("gameIntroduceFeature", "joker"));
}

TEST_F(WoppleScreenTest, ATipWithoutButtonsStaysUntilClosedAndAFormattedTipFillsItsText)
{
    screen->PointOutNoButtonOneThing("gameIntroduceFeature", "waitForReels");
    Passes(2);
    EXPECT_EQ(NoteText(), "The reels are spinning...");
    // Closing the tip must also end every script tagged "PointOut".
    screen->ClosePointOut("gameIntroduceFeature", "waitForReels");
    Passes(2);
    EXPECT_EQ(NoteText(), "");
    EXPECT_EQ(notes->FindScriptsWithTag("PointOut", nullptr), 0);
    // A tip without buttons is marked shown when it is closed, so asking again shows nothing.
    screen->PointOutNoButtonOneThing("gameIntroduceFeature", "waitForReels");
    Passes(2);
    EXPECT_EQ(NoteText(), "") << "closed, so marked shown";

    // The "3" is put into the tip's text.
    screen->PointOutFormatted("gameIntroduceFeature", "lastSpins", -1, -1, "3", true);
    Passes(2);
    EXPECT_EQ(NoteText(), "Only 3 spins left. Make them count!");
}

TEST_F(WoppleScreenTest, TheHelpTourWalksItsStepsForwardAndBack)
{
    const int steps = Eval("table.getn(HelpScripts.GameScreen)").GetInteger();
    // At least three steps are needed so that next, back and the final close each reach a
    // different step.
    ASSERT_GE(steps, 3);
    auto step = [this](int i) {
        return Eval("HelpScripts.GameScreen[" + std::to_string(i) + "].text").GetString();
    };
    screen->ToggleScreenHelp("GameScreen");
    Passes(2);
    EXPECT_EQ(NoteText(), step(1));
    Press("nextButton");
    EXPECT_EQ(NoteText(), step(2));
    Press("backButton");
    EXPECT_EQ(NoteText(), step(1));
    // Starting on step 1, steps - 1 presses of next reach the last step.
    for (int i = 2; i <= steps; ++i)
        Press("nextButton");
    EXPECT_EQ(NoteText(), step(steps));
    EXPECT_NE(notes->FindChild("closeButton", true), nullptr) << "the last step closes";
    Press("closeButton");
    EXPECT_EQ(NoteText(), "");
    EXPECT_EQ(notes->FindScriptsWithTag("PointOut", nullptr), 0);

    // The help button again while a note shows closes it.
    screen->ToggleScreenHelp("GameScreen");
    Passes(2);
    screen->ToggleScreenHelp("GameScreen");
    Passes(2);
    EXPECT_EQ(NoteText(), "");
}

TEST_F(WoppleScreenTest, TipsAndTheHelpTourWearTheFrogOnTheNotesTopEdgeInsideTheWindow)
{
    // Where the frog sits on its note, and that all of it shows.
    auto expectFrog = [this](const std::string& what) {
        NoteBubble* bubble = notes->GetNoteBubble();
        ASSERT_TRUE(bubble && bubble->IsVisible()) << what;
        Actor* frog = notes->GetNoteIconActor();
        ASSERT_NE(frog, nullptr) << what;
        EXPECT_EQ(frog->GetImageName(), "objFrogNote.png") << what;
        EXPECT_TRUE(frog->IsVisible()) << what;
        const Rect note = bubble->GetGlobalRect();
        const Rect worn = frog->GetGlobalRect();
        // The frog's top-left sits 10 pixels right of the note's left edge and 30 pixels above its
        // top. All of it must fit inside the 800 by 600 window.
        EXPECT_EQ(Point<int>(worn.x, worn.y), Point<int>(note.x + 10, note.y - 30)) << what;
        EXPECT_TRUE(worn.x >= 0 && worn.y >= 0 && worn.x + worn.w <= 800 && worn.y + worn.h <= 600)
            << what << ": the frog at " << worn.x << ", " << worn.y;
    };
    EXPECT_FALSE(notes->IsNoteIconOn());
    screen->PointOutOneThing("gameIntroduceFeature", "superjoker", -1, -1, false);
    Passes(2);
    expectFrog("a tip");
    // A note beside a spot near the top would fit by itself; it slides down for its frog.
    screen->PointOutOneThing("gameIntroduceFeature", "bonusTimer", 700, 30, false);
    Passes(2);
    expectFrog("a tip at the top");
    screen->PointOutFormatted("gameIntroduceFeature", "lastSpins", -1, -1, "3", false);
    Passes(2);
    expectFrog("a formatted tip");
    screen->PointOutNoButtonOneThing("gameIntroduceFeature", "waitForReels");
    Passes(2);
    expectFrog("a tip without buttons");
    screen->ClosePointOut("gameIntroduceFeature", "waitForReels");
    Passes(2);

    // Every page of the tour, whichever screen's.
    for (const char* section : {"GameScreen", "MenuScreen"}) {
        // Each section is walked page by page to its step count, pressing next between pages and
        // close after the last one.
        const int steps = Eval(std::string("table.getn(HelpScripts.") + section + ")").GetInteger();
        screen->PointOutScreen(section);
        for (int i = 1; i <= steps; ++i) {
            Passes(2);
            expectFrog(std::string(section) + " page " + std::to_string(i));
            if (i < steps)
                Press("nextButton");
        }
        Press("closeButton");
    }
}

TEST_F(WoppleScreenTest, EveryTipOfEverySectionHasItsTextAndSpot)
{
    // Runs a Lua check over every section of HelpScripts. Each step in a section's array part must
    // have non-empty string text and a spot table. It must also be reachable under its own name as
    // a key in the same section.
    EXPECT_TRUE(Eval(R"((function()
        for section, steps in pairs(HelpScripts) do
            for i, step in ipairs(steps) do
                if type(step.text) ~= "string" or step.text == "" or type(step.spot) ~= "table" or
                   steps[step.name] ~= step then
                    return false
                end
            end
        end
        return true
    end)())").GetBoolean());
}

TEST_F(WoppleScreenTest, TheHelpButtonMovesDownInFullScreen)
{
    // A bar 100 wide with a 10 by 10 "helpButton" aligned to its top-right corner. The screen is
    // switched to again so that the button is placed.
    auto* bar = new Actor;
    bar->SetSize(100, 50);
    screen->AddChild(bar);
    auto* help = new Actor;
    help->SetName("helpButton");
    help->SetSize(10, 10);
    bar->AddChild(help);
    help->SetAlignment(RectAlignment::TopRight);
    help->SetAlignTo(RectAlignment::TopRight);
    manager->SwitchToScreen("GameScreen");
    // 100 - 10 - 5 = 85, so the button stands 5 pixels in from the bar's right edge and 5 down
    // from its top.
    EXPECT_EQ(help->GetPosition(), Point<int>(85, 5));
    app->m_FullScreen = true;
    screen->OnDisplayChange(EventRecord{});
    // In full screen the button drops 20 pixels further, to y 25.
    EXPECT_EQ(help->GetPosition(), Point<int>(85, 25)) << "below the window's own buttons";
    // The flag is set back so that the app is windowed again.
    app->m_FullScreen = false;
}

TEST_F(WoppleScreenTest, TheGameCompleteDialogShowsOncePerPlayerUnlessForced)
{
    // Returns true when it opens the dialog, and it does so without pausing the game. The shown
    // flag goes into the current player's "Vevev" game-mode table.
    EXPECT_TRUE(screen->ShowGameCompleteDialog("finishedQuest", false));
    EXPECT_NE(screen->GetTopDialog("WoppleGameCompleteDialog"), nullptr);
    EXPECT_FALSE(app->IsGamePaused());
    LuaObject mode = PlayerManager::GetInstance()->GetCurrentPlayer(1)->GetGameModeTable("Vevev");
    EXPECT_TRUE(mode["finishedQuest.shown"].GetBoolean());
    Passes(5);

    // Once the flag is set, an unforced call opens nothing and returns false.
    EXPECT_FALSE(screen->ShowGameCompleteDialog("finishedQuest", false));
    EXPECT_EQ(screen->GetDialogs().size(), 1u);
    // Forcing opens a second dialog over the first, and a different key is not blocked by the
    // first key's flag.
    EXPECT_TRUE(screen->ShowGameCompleteDialog("finishedQuest", true));
    EXPECT_EQ(screen->GetDialogs().size(), 2u);
    EXPECT_TRUE(screen->ShowGameCompleteDialog("gotAllStamps", false));
}

TEST_F(WoppleScreenTest, EveryRoundsHelpButtonOpensItsModesTourFirst)
{
    // The seven game modes whose help sections are checked. Each mode's help name gives the
    // section "gameHelp.<name>".
    std::unique_ptr<WoppleOldSchoolBaseLogic> modes[] = {
        std::make_unique<WoppleClassicGameLogic>(),     std::make_unique<WoppleTwoBoardGameLogic>(),
        std::make_unique<WoppleThreeBoardGameLogic>(),      std::make_unique<WoppleFourBoardGameLogic>(),
        std::make_unique<WopplePatternsGameLogic>(),    std::make_unique<WoppleSevenBySevenLogic>(),
        std::make_unique<WopplePiratesFortuneGameLogic>()};
    for (const auto& mode : modes) {
        const std::string section = "gameHelp." + mode->GetNameOfGameMode();
        SCOPED_TRACE(section);
        ASSERT_TRUE(Eval("HelpScripts[\"" + section + "\"]").IsTable());
        screen->ToggleScreenHelp(section);
        Passes(2);
        // The tour opens on the mode's own first page, then goes on to the game screen's first
        // page. Toggling again with the same section closes it.
        EXPECT_EQ(NoteText(), Eval("HelpScripts[\"" + section + "\"][1].text").GetString());
        // The rest is the game screen's tour.
        Press("nextButton");
        EXPECT_EQ(NoteText(), Eval("HelpScripts.GameScreen[1].text").GetString());
        screen->ToggleScreenHelp(section);
        Passes(2);
        EXPECT_EQ(NoteText(), "");
    }
}
