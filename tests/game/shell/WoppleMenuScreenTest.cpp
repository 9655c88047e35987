// The menu: paging the score board, the Ctrl+Alt developer key, the ways into
// a game that are not built yet, the quest's way to the map, the first player's name and the layout,
// and a step taken as the notice of a failed save drops in.

#include "GameTestSupport.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/TopRecords.h"
#include "engine/ui/AmbientLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/CardView.h"
#include "game/shell/WoppleCardView.h"
#include "game/shell/WoppleGameStart.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/Label.h"
#include "engine/ui/NoteBubble.h"
#include "engine/ui/NoteManager.h"
#include "engine/ui/TopRecordsView.h"
#include "game/shell/SetupNewPlayerWizard.h"
#include "game/shell/WoppleMenuScreen.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScoreRecords.h"
#include "support/InputEvents.h"
#include "support/ScopedWriteFault.h"

#include <algorithm>
#include <cerrno>

using namespace gametest;

namespace {

// Drives the game's menu screen through gtest: each test starts the game, usually takes the first
// player through the new-player wizard, then feeds clicks, keys and frame passes and checks the
// menu's state name, the board's list level, the current screen, the note bubble, the log and the
// layout. The fixture keeps the player and menu as shared members, set by ShowMenu or
// MeetMenuAsNewPlayer before helpers such as Click, NameDialog and ViewLabel read them. The
// parameterised save-notice suite reuses this fixture, makes player-data writes fail, and varies
// the step taken while the resulting notice slides in.
class WoppleMenuScreenTest : public GameFixture
{
protected:
    // The game as it starts: with nothing to load the splash goes straight on
    // to the menu, which asks the first (nameless) player for a name. With a
    // name given it is typed in; without, the dialog stays.
    WoppleMenuScreen* ShowMenu(const std::string& name = "Ana")
    {
        // A fixed seed gives any rand() call during start-up the same sequence on every run.
        std::srand(20261210);
        Start({"--noprecache"}, true);
        player = dynamic_cast<WopplePlayer*>(PlayerManager::GetInstance()->GetCurrentPlayer(1));
        // EXPECT rather than ASSERT here because gtest's ASSERT macros only compile in functions
        // returning void, and this one returns the menu.
        EXPECT_NE(player, nullptr);
        menu = dynamic_cast<WoppleMenuScreen*>(manager->GetScreen("MenuScreen"));
        EXPECT_NE(menu, nullptr);
        manager->SwitchToScreen("MenuScreen");
        // A few passes let the menu's arrival open the name dialog before its state is checked.
        Passes(3);
        if (!name.empty()) {
            EXPECT_EQ(menu->GetStateName(), "EnteringPlayerName");
            auto* wizard = dynamic_cast<SetupNewPlayerWizard*>(NameDialog());
            EXPECT_NE(wizard, nullptr);
            if (wizard) {
                wizard->SetText("TextBox", name);
                // Through every page to Play.
                for (int page = 1; page < wizard->GetPageCount(); ++page)
                    PressDialogButton(wizard, "NextButton", 2);
                // The default forty passes give the wizard time to close before the state is
                // checked.
                PressDialogButton(wizard, "OkayButton");
            }
            EXPECT_EQ(menu->GetStateName(), "Normal");
        }
        return menu;
    }

    // The menu as a new player meets it: the wizard first, then nothing in front.
    void MeetMenuAsNewPlayer()
    {
        Start({"--noprecache"}, true);
        player = dynamic_cast<WopplePlayer*>(PlayerManager::GetInstance()->GetCurrentPlayer(1));
        ASSERT_NE(player, nullptr);
        menu = dynamic_cast<WoppleMenuScreen*>(manager->GetScreen("MenuScreen"));
        // No SwitchToScreen here: this relies on start-up itself landing on the menu.
        ASSERT_EQ(manager->GetCurrentScreen(), menu);
        auto* wizard = dynamic_cast<SetupNewPlayerWizard*>(NameDialog());
        ASSERT_NE(wizard, nullptr);
        wizard->SetText("TextBox", "Ana");
        for (int page = 1; page < wizard->GetPageCount(); ++page)
            PressDialogButton(wizard, "NextButton", 2);
        PressDialogButton(wizard, "OkayButton");
        ASSERT_EQ(menu->GetStateName(), "Normal");
        // After Okay no dialog may remain as a menu child, so nothing stands in front of the menu.
        ASSERT_EQ(NameDialog(), nullptr);
    }

    // Returns the first Dialog child of any kind, not only the wizard; the save-notice test uses
    // that to show the notice is the only dialog left. Null when there is none.
    Dialog* NameDialog() const
    {
        for (Actor* child : menu->GetChildren())
            if (auto* dialog = dynamic_cast<Dialog*>(child))
                return dialog;
        return nullptr;
    }

    // A failed ASSERT here returns only from this helper, so callers that must stop check
    // HasFatalFailure.
    void PressDialogButton(Dialog* dialog, const std::string& name, int passes = 40)
    {
        auto* button = dynamic_cast<Button*>(dialog->FindChild(name, true));
        ASSERT_NE(button, nullptr) << name;
        button->ManuallyPressButton();
        button->ManuallyReleaseButton();
        // Forty passes by default, enough for a dialog to finish closing; callers pass fewer to
        // watch what happens in between.
        Passes(passes);
    }

    void Click(const std::string& name)
    {
        auto* button = dynamic_cast<Button*>(menu->FindChild(name, true));
        ASSERT_NE(button, nullptr) << name;
        button->ManuallyPressButton();
        button->ManuallyReleaseButton();
        // Two passes after the release let the menu act on the click before the caller checks it.
        Passes(2);
    }

    // Stands in for playing a level: a record with score 5000 plus the level (level 3 gives 5003)
    // in the Vevev mode, announced to observers so the menu learns that level has a list.
    void Played(int level) { MakeWoppleScoreRecord(player, 5000 + level, "Vevev", level).NotifyObservers(); }

    std::string ViewLabel() const
    {
        auto* label = dynamic_cast<Label*>(menu->FindChild("viewLabel", true));
        // The "(no label)" text makes a missing label fail the comparison instead of dereferencing
        // null.
        return label ? label->GetText() : "(no label)";
    }

    // Looks up the list by the name "Ana", so it only works after ShowMenu with its default name;
    // the list pointer is used unchecked.
    int CheaterRecords()
    {
        // The player's own list: a score under a thousand never reaches the overall top ten.
        TopRecordsList* list = TopRecordsManager::GetInstance()->GetList("Ana's Top Scores");
        int count = 0;
        for (int i = 0; i < list->GetNumRecords(); ++i)
            count += list->GetRecord(i).GetTable()["gameType"].GetString() == "Cheater" ? 1 : 0;
        return count;
    }

    std::string NoteText() const
    {
        NoteManager* notes = menu->GetNoteManager();
        NoteBubble* bubble = notes ? notes->GetNoteBubble() : nullptr;
        // Gives an empty string when there is no note manager, no bubble, or the bubble is hidden,
        // so "" means no note is showing.
        return bubble && notes->IsNoteBubbleVisible() ? bubble->GetText() : std::string();
    }

    static int WarningsAbout(const std::string& what)
    {
        std::ifstream log(GetLogFilePath());
        int count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.rfind("WARNING: ", 0) == 0 && line.find(what) != std::string::npos ? 1 : 0;
        return count;
    }

    // Both stay null until ShowMenu, MeetMenuAsNewPlayer or the notice test sets them.
    WopplePlayer* player = nullptr;
    WoppleMenuScreen* menu = nullptr;
};

} // namespace

TEST_F(WoppleMenuScreenTest, WithNoLevelPlayedEveryStepComesBackToTheClassicList)
{
    ShowMenu();
    ASSERT_EQ(menu->GetStateName(), "Normal");
    // With no level played the only list is Classic (level 0), so each of the three buttons leaves
    // the board where it was.
    for (const char* button : {"rightArrow", "leftArrow", "changeList"}) {
        Click(button);
        EXPECT_EQ(menu->GetListLevel(), 0) << button;
        EXPECT_EQ(ViewLabel(), "Classic Mode") << button;
        EXPECT_EQ(menu->GetTopRecordsView()->GetList()->GetKey(), "Top Classic Scores") << button;
    }
}

TEST_F(WoppleMenuScreenTest, TheArrowsPageThroughThePlayedLevelsAndWrapAtBothEnds)
{
    ShowMenu();
    Played(3);
    Played(7);
    // Played levels plus Classic's 0 form the cycle 0, 3, 7; four right steps from 0 visit 3, 7,
    // wrap to 0, then 3, so the label then shows level 3's map name.
    const std::vector<int> forward = {3, 7, 0, 3};
    for (int expected : forward) {
        Click("rightArrow");
        EXPECT_EQ(menu->GetListLevel(), expected);
    }
    EXPECT_EQ(ViewLabel(), Eval("WoppleQuestLevels[3].mapName").GetString());
    // From level 3 leftward: 0, then wrap to 7, then 3, then back to 0.
    const std::vector<int> back = {0, 7, 3, 0};
    for (int expected : back) {
        Click("leftArrow");
        EXPECT_EQ(menu->GetListLevel(), expected);
    }
}

TEST_F(WoppleMenuScreenTest, AltAndAnArrowPageTheBoardThroughItsButtonsAndABareArrowIsNoKeyOfTheMenu)
{
    MeetMenuAsNewPlayer();
    // The helper's ASSERTs returned only from the helper; this stops the test body too.
    ASSERT_FALSE(HasFatalFailure());
    Played(3);
    Played(7);
    for (int key : {SDLK_RIGHT, SDLK_LEFT}) {
        // Built by hand with no modifiers and passed straight to OnEvent, so a false result shows
        // the menu does not claim a bare arrow.
        SDL_Event bare{};
        bare.key.type = SDL_KEYDOWN;
        bare.key.state = SDL_PRESSED;
        bare.key.keysym.sym = static_cast<SDLKey>(key);
        EXPECT_FALSE(menu->OnEvent(bare)) << "bare arrow " << key;
        // The same arrow through the normal input path must not move the board either.
        Key(key);
        Passes(2);
        EXPECT_EQ(menu->GetListLevel(), 0) << "bare arrow " << key;
    }
    // Alt+Right walks 0 to 3, 7, then wraps to 0; Alt+Left from 0 then wraps back to 7.
    for (int expected : {3, 7, 0}) {
        Key(SDLK_RIGHT, KMOD_LALT);
        Passes(2);
        EXPECT_EQ(menu->GetListLevel(), expected) << "Alt+Right";
    }
    Key(SDLK_LEFT, KMOD_LALT);
    Passes(2);
    EXPECT_EQ(menu->GetListLevel(), 7) << "Alt+Left";
}

TEST_F(WoppleMenuScreenTest, TheBoardOpensOnTheLevelLastPlayed)
{
    Start({"--noprecache"}, true);
    Player* first = PlayerManager::GetInstance()->GetCurrentPlayer(1);
    // Naming the player directly keeps the wizard from opening, and the Vevev mode table says
    // level 4 was played last.
    first->GetTable().SetString("Name", "Ana");
    first->GetGameModeTable("Vevev").SetInteger("lastPlayedLevel", 4);
    manager->SwitchToScreen("MenuScreen");
    Passes(3);
    auto* shown = dynamic_cast<WoppleMenuScreen*>(manager->GetScreen("MenuScreen"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetListLevel(), 4);
}

TEST_F(WoppleMenuScreenTest, TheCheaterKeyWantsExactlyCtrlAlt)
{
    ShowMenu();
    struct Case
    {
        int modifiers;
        int records;
    };
    // Only the exact pair adds a record; the same pair with Shift added, or either key alone, adds
    // none.
    const Case cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LCTRL, 0},
        {KMOD_LALT, 0},
        {KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT, 0},
        {KMOD_LCTRL | KMOD_LALT, 1},
    };
    for (const Case& c : cases) {
        // Counting before and after each key means records from earlier cases do not affect later
        // ones.
        const int before = CheaterRecords();
        Key(SDLK_s, c.modifiers);
        Passes(2);
        EXPECT_EQ(CheaterRecords() - before, c.records) << "modifiers " << c.modifiers;
        EXPECT_EQ(menu->GetStateName(), "Normal");
    }
}

TEST_F(WoppleMenuScreenTest, ARefusedStartSaysWhyOnTheButton)
{
    ShowMenu();
    // A build without the Classic game's logic.
    const WoppleGameLogicFactory classic = SetWoppleGameLogicFactory("Classic", [](int) { return nullptr; });
    Click("playClassicButton");
    EXPECT_EQ(NoteText(), "The Classic game cannot start: its rules are missing from this copy of the game.");
    // One warning naming the missing logic and none of the not-yet-built kind tells the two
    // refusals apart.
    EXPECT_EQ(WarningsAbout("No game logic for the mode \"Classic\""), 1);
    EXPECT_EQ(WarningsAbout("not in this build yet"), 0);
    EXPECT_EQ(manager->GetCurrentScreen(), menu);
    // A refused start still leaves the chosen mode set to Classic, and the menu stays current.
    EXPECT_EQ(player->GetOptionsTable()["game.mode"].GetString(), "Classic");
    SetWoppleGameLogicFactory("Classic", classic);
}

TEST_F(WoppleMenuScreenTest, PlayQuestLeadsToTheMapInTheQuestMode)
{
    ShowMenu();
    // Starting from Classic makes the switch to Vevev visible.
    player->GetOptionsTable().SetString("game.mode", "Classic");
    Click("playQuestButton");
    ASSERT_NE(manager->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager->GetCurrentScreen()->GetName(), "MapScreen");
    EXPECT_EQ(player->GetOptionsTable()["game.mode"].GetString(), "Vevev");
    EXPECT_EQ(NoteText(), "");
}

TEST_F(WoppleMenuScreenTest, ReturnPlaysTheQuest)
{
    MeetMenuAsNewPlayer();
    ASSERT_FALSE(HasFatalFailure());
    // Classic first, so the change to Vevev shows that Return took the quest path.
    player->GetOptionsTable().SetString("game.mode", "Classic");
    Key(SDLK_RETURN);
    Passes(2);
    ASSERT_NE(manager->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager->GetCurrentScreen()->GetName(), "MapScreen");
    EXPECT_EQ(player->GetOptionsTable()["game.mode"].GetString(), "Vevev");
}

TEST_F(WoppleMenuScreenTest, AFirstPlayerWithoutANameIsAskedForOneAndCancelGivesTheSlotName)
{
    // An empty name skips typing and leaves the wizard open for the test.
    ShowMenu("");
    EXPECT_EQ(menu->GetStateName(), "EnteringPlayerName");
    EXPECT_TRUE(menu->GetAmbientLoop()->IsPlaying()) << "the rest of the arrival still runs";
    Dialog* dialog = NameDialog();
    ASSERT_NE(dialog, nullptr);
    PressDialogButton(dialog, "CancelButton");
    // Cancel leaves the slot's own name, here slot 1's.
    EXPECT_EQ(player->GetTable()["Name"].GetString(), "Player 1");
    EXPECT_EQ(menu->GetStateName(), "Normal");
}

TEST_F(WoppleMenuScreenTest, ButtonsLieInsideTheScreenAndClearOfEachOtherAndTheCard)
{
    ShowMenu();
    // The game's own card, with the children its template gives it.
    auto* card = dynamic_cast<WoppleCardView*>(menu->FindChild("cardView", true));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->GetNameLabel(), nullptr);
    EXPECT_EQ(card->GetNameLabel()->GetText(), "Ana");
    ASSERT_NE(card->GetPicture(), nullptr);
    EXPECT_GT(card->GetPicture()->GetPosition().x, 0) << "the photo stands where the template puts it";
    // Every listed actor must be visible, have width, and lie fully inside this rectangle.
    const Rect screen = menu->GetGlobalRect();
    std::vector<std::pair<std::string, Rect>> boxes;
    for (const char* name : {"playQuestButton", "playClassicButton", "myStampsButton", "changePlayerButton",
                             "optionsButton", "quitButton", "helpButton", "leftArrow", "rightArrow", "changeList",
                             "cardView", "logo"}) {
        Actor* actor = menu->FindChild(name, true);
        ASSERT_NE(actor, nullptr) << name;
        EXPECT_TRUE(actor->IsVisible()) << name;
        const Rect r = actor->GetGlobalRect();
        EXPECT_GT(r.w, 0) << name;
        EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.x + r.w <= screen.x + screen.w &&
                    r.y + r.h <= screen.y + screen.h)
            << name << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        boxes.emplace_back(name, r);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Rect& a = boxes[i].second;
            const Rect& b = boxes[j].second;
            // Two rectangles are apart when one ends at or before the other begins on either axis;
            // touching edges count as apart, for example a.x 0 with width 10 against b.x 10.
            const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            EXPECT_TRUE(apart) << boxes[i].first << " overlaps " << boxes[j].first;
        }
    // The ten rows sit on the board, the last one too.
    const Rect board = menu->GetTopRecordsView()->GetGlobalRect();
    const auto rows = menu->GetTopRecordsView()->GetRecordContainers();
    // The board always lays out ten rows, even when fewer records exist.
    ASSERT_EQ(rows.size(), 10u);
    const Rect last = rows.back()->GetGlobalRect();
    EXPECT_LE(last.y + last.h, board.y + board.h);
    EXPECT_LE(last.x + last.w, board.x + board.w);
    // Every score, the last row's too, is on the board, not past its right edge.
    for (RecordContainer* row : rows) {
        ASSERT_FALSE(row->GetChildren().empty());
        // Each row's first child must be the game's own score row, whose score label is measured.
        auto* entry = dynamic_cast<WoppleScoreRow*>(row->GetChildren().front());
        ASSERT_NE(entry, nullptr);
        const Rect score = entry->GetGameScoreLabel()->GetGlobalRect();
        EXPECT_GT(score.w, 0);
        EXPECT_LE(score.x + score.w, board.x + board.w);
    }
}

// The board names the list it shows: the longest title, a quest level's with
// its number, shrinks to stay on the board, and the level's name stays between
// the arrows. In the picture no letter of the title lies past its box.
TEST_F(WoppleMenuScreenTest, EveryLevelsTitleAndNameStayOnTheBoard)
{
    MeetMenuAsNewPlayer();
    ASSERT_FALSE(HasFatalFailure());
    // table.getn is Lua's length of the levels table, evaluated in the game's script state.
    const int levels = Eval("table.getn(WoppleQuestLevels)").GetInteger();
    ASSERT_GE(levels, 60);
    // Playing every level gives each one a list, so the right arrow visits them in order from
    // Classic.
    for (int level = 1; level <= levels; ++level)
        Played(level);
    TopRecordsView* view = menu->GetTopRecordsView();
    const Rect box = view->GetTitleContainer()->GetGlobalRect();
    const Rect left = menu->FindChild("leftArrow", true)->GetGlobalRect();
    const Rect right = menu->FindChild("rightArrow", true)->GetGlobalRect();
    auto* name = dynamic_cast<Label*>(menu->FindChild("viewLabel", true));
    ASSERT_NE(name, nullptr);
    int widest = 0;
    for (int level = 1; level <= levels; ++level) {
        Click("rightArrow");
        ASSERT_EQ(menu->GetListLevel(), level);
        // The title container must hold exactly one label, the title being measured.
        ASSERT_EQ(view->GetTitleContainer()->GetChildren().size(), 1u);
        auto* title = dynamic_cast<Label*>(view->GetTitleContainer()->GetChildren().front());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetText(), "Top Vevev Scores for Level " + std::to_string(level));
        const Rect t = title->GetGlobalRect();
        EXPECT_GE(t.x, box.x) << title->GetText();
        EXPECT_LE(t.x + t.w, box.x + box.w) << title->GetText();
        if (t.w > widest)
            widest = t.w;
        const Rect n = name->GetGlobalRect();
        EXPECT_GE(n.x, left.x + left.w) << name->GetText();
        EXPECT_LE(n.x + n.w, right.x) << name->GetText();
    }
    // The widest title must fill more than three quarters of its box, so a 400-wide box needs over
    // 300; a title shrunk too far would fail.
    EXPECT_GT(widest, box.w * 3 / 4) << "shrunk no more than it must";

    // The last level's title in the picture: white letters inside its box, up
    // to the box's last column, and none from the first column past it on.
    Screenshot picture = Shot();
    ASSERT_NE(picture, nullptr);
    // Counts pixels across the title box's rows, from column x0 up to x1, whose brightness exceeds
    // 3 × 220.
    auto letters = [&](int x0, int x1) {
        int count = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = x0; x < x1; ++x)
                count += Brightness(RgbAt(picture.get(), x, y)) > 3 * 220 ? 1 : 0;
        return count;
    };
    const Rect board = view->GetGlobalRect();
    EXPECT_GT(letters(box.x, box.x + box.w), 0);
    // From the box's right edge to the board's right edge no such pixel may appear, so no letter
    // spills past the box.
    EXPECT_EQ(letters(box.x + box.w, board.x + board.w), 0);
}

namespace {

// What the player does as the notice of a failed save drops in over the menu.
enum class NoticeStep
{
    // Each step is taken while the notice is still moving in, except the held Alt+P whose release
    // comes after it rests, and Nothing, which takes no step.
    Return,
    AltP,
    ClickOnPlayQuest,
    AltPReleasedAfterItCameToRest,
    Nothing,
};

struct NoticeCase
{
    const char* name;
    NoticeStep step;
    // The screen expected once the notice's Okay has been given.
    const char* screenAfterOkay;
};

// gtest calls this to print a parameter, so failures show the case's name.
void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

class WoppleMenuSaveNoticeTest : public WoppleMenuScreenTest, public ::testing::WithParamInterface<NoticeCase>
{
protected:
    // Searches the menu's dialogs by name; null when the notice is absent or gone.
    Dialog* Notice() const
    {
        for (Actor* dialog : menu->GetDialogs())
            if (dialog->GetName() == "WoppleSaveFailedDialog")
                return dynamic_cast<Dialog*>(dialog);
        return nullptr;
    }
    // A script tagged "placement" still attached means the dialog has not finished moving in.
    static bool DroppingIn(Dialog* dialog) { return dialog->FindScriptsWithTag("placement", nullptr) > 0; }
    // Pushes only one key edge, so Alt+P can be held down across the notice's arrival and released
    // later.
    static void KeyEdge(std::uint8_t type, int sym, int modifiers) { ASSERT_TRUE(PushKey(type, sym, modifiers)); }
};

} // namespace

// A new player whose card cannot be written: the name's save fails behind the
// sign-in, and the notice drops in as the sign-in goes, just as the player
// takes the next step. The notice stays until answered; then that step goes
// on. Once it has come to rest, a press is its own.
TEST_P(WoppleMenuSaveNoticeTest, AStepTakenAsTheNoticeDropsInGoesOnOnceItIsAnswered)
{
    const NoticeCase& c = GetParam();
    Start({"--noprecache"}, true);
    menu = dynamic_cast<WoppleMenuScreen*>(manager->GetScreen("MenuScreen"));
    ASSERT_EQ(manager->GetCurrentScreen(), menu);
    ScopedWriteFault fault(app->GetLuaState());
    // Writes under the player-data path fail with EROFS, the read-only file-system error, so
    // saving the new name fails.
    fault.Set(Eval("Paths.PlayerData").GetString(), EROFS);
    auto* wizard = dynamic_cast<SetupNewPlayerWizard*>(NameDialog());
    ASSERT_NE(wizard, nullptr);
    wizard->SetText("TextBox", "Ana");
    for (int page = 1; page < wizard->GetPageCount(); ++page)
        PressDialogButton(wizard, "NextButton", 2);
    // A single pass after Okay lets the notice's arrival be caught as it begins.
    PressDialogButton(wizard, "OkayButton", 1);
    Dialog* notice = nullptr;
    // Up to sixty single passes, stopping at the first pass the notice exists.
    for (int pass = 0; pass < 60 && !notice; ++pass) {
        Pass();
        notice = Notice();
    }
    ASSERT_NE(notice, nullptr);
    // The first dialog child being the notice means the wizard is already gone.
    ASSERT_EQ(NameDialog(), notice) << "the sign-in is gone";
    ASSERT_TRUE(DroppingIn(notice));

    auto* playQuest = dynamic_cast<Button*>(menu->FindChild("playQuestButton", true));
    ASSERT_NE(playQuest, nullptr);
    const Rect quest = playQuest->GetGlobalRect();
    switch (c.step) {
    case NoticeStep::Return:
        Key(SDLK_RETURN);
        break;
    case NoticeStep::AltP:
        Key(SDLK_p, KMOD_LALT);
        break;
    case NoticeStep::ClickOnPlayQuest:
        // Press and release at the button's centre: x 100 with width 200 puts the click at 200.
        ASSERT_TRUE(PushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, quest.x + quest.w / 2, quest.y + quest.h / 2));
        ASSERT_TRUE(PushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, quest.x + quest.w / 2, quest.y + quest.h / 2));
        break;
    case NoticeStep::AltPReleasedAfterItCameToRest:
        KeyEdge(SDL_KEYDOWN, SDLK_p, KMOD_LALT);
        break;
    case NoticeStep::Nothing:
        break;
    }
    Passes(2);
    // Still moving after the step, so the step surely came during the drop.
    EXPECT_TRUE(DroppingIn(notice)) << "the step came while it dropped in";

    // At rest in front of the menu, which has not moved.
    Passes(30);
    ASSERT_EQ(Notice(), notice) << "a press made as it dropped in answered it";
    EXPECT_FALSE(DroppingIn(notice));
    EXPECT_EQ(manager->GetCurrentScreen(), menu);
    // Releasing the key held since the drop, now at rest, must not answer the notice.
    if (c.step == NoticeStep::AltPReleasedAfterItCameToRest) {
        KeyEdge(SDL_KEYUP, SDLK_p, KMOD_LALT);
        Passes(2);
        EXPECT_EQ(Notice(), notice);
    }

    // Its Okay, by Return.
    Key(SDLK_RETURN);
    Passes(40);
    EXPECT_EQ(Notice(), nullptr);
    ASSERT_NE(manager->GetCurrentScreen(), nullptr);
    EXPECT_EQ(manager->GetCurrentScreen()->GetName(), c.screenAfterOkay);
    EXPECT_EQ(CountLines("DIALOG START: screen=MenuScreen ; dialog=WoppleSaveFailedDialog"), 1);
    // Two matching log lines: the one start and its deletion, with no second notice.
    EXPECT_EQ(CountLines("dialog=WoppleSaveFailedDialog"), 2) << "started once and deleted, and no other";
}

// The test names come from each case's name, which holds only letters, as gtest's name rules need.
INSTANTIATE_TEST_SUITE_P(
    Steps, WoppleMenuSaveNoticeTest,
    ::testing::Values(NoticeCase{"Return", NoticeStep::Return, "MapScreen"},
                      NoticeCase{"AltP", NoticeStep::AltP, "MapScreen"},
                      NoticeCase{"ClickOnPlayQuest", NoticeStep::ClickOnPlayQuest, "MapScreen"},
                      NoticeCase{"AltPReleasedAfterItCameToRest", NoticeStep::AltPReleasedAfterItCameToRest,
                                 "MapScreen"},
                      NoticeCase{"NothingAndReturnAtRestIsItsOkay", NoticeStep::Nothing, "MenuScreen"}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });
