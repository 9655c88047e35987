// The jokers of a spin on a real (headless) game screen: the joker bonus, the
// super joker placed board by board, the cell joker a matched cell reveals,
// and the reels they spend. The reels are landed on forced results; the
// participant is a stand-in that sits in the state it is asked for and the
// tests answer for it, except where the automated player plays the jokers by
// clicks.

#include "RulesTestSupport.h"
#include "engine/core/CoreHost.h"
#include "engine/core/Exception.h"
#include "engine/core/Script.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/ImageRenderer.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/Actor.h"
#include "game/rules/OldSchoolJokerStates.h"
#include "game/rules/WoppleAutoPlayer.h"
#include "game/rules/WoppleClassicGameLogic.h"
#include "game/rules/WoppleGameMessages.h"
#include "game/rules/WoppleLevelSetup.h"
#include "game/rules/WoppleParticipantLogic.h"
#include "game/shell/WopplePlayer.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"
#include "game/views/WoppleVisionLabel.h"
#include "game/views/WoppleWheelProgressOverlay.h"
#include "game/views/WoppleWheelSetView.h"
#include "game/views/WoppleWheelView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace rulestest;

namespace {

// The Classic logic on one board ("theBoard") or on several ("theBoard1", ...).
class JokerLogic : public WoppleClassicGameLogic
{
public:
    // Boards and human are fixed per round: StartRound builds a new JokerLogic each time, so a
    // test that wants two boards or a clicking participant must ask for them there.
    JokerLogic(int boards, bool human) : m_Boards(boards), m_Human(human) {}

    WoppleParticipantLogic* CreateParticipantLogic(int index) override
    {
        // With human set, each participant gets the Classic participant logic, which the automated
        // player drives by clicks. Otherwise each gets a new StandInParticipant, and the tests
        // send its answers themselves through Signal.
        return m_Human ? WoppleClassicGameLogic::CreateParticipantLogic(index) : new StandInParticipant;
    }
    // The board count also drives Layout, FreshBoards, MissOf and the board loops of the tests.
    // The layout's board names must agree with it, or CreateBoardViews finds no board.
    int GetNumBoards() const override { return m_Boards; }
    // And a state that waits for nothing, for the logic to rest in between spins.
    void CreateStates() override
    {
        WoppleClassicGameLogic::CreateStates();
        // FreshBoards parks the logic in "Resting" so nothing reacts while cells are reset.
        // LandReels then leaves it by setting ProcessJokerBonus itself.
        AddState(new RequestState("Resting"), true);
    }
    void CreateBoardViews() override
    {
        // A single board is named "theBoard", which the base class finds on its own. Only the
        // numbered names of a multi-board layout need the loop below.
        if (m_Boards == 1) {
            WoppleClassicGameLogic::CreateBoardViews();
            return;
        }
        // Boards are numbered from 1, as in their names "theBoard1", "theBoard2". Each is given
        // its index and has its click, enter and leave events observed by the logic. A missing
        // board fails the ASSERT, which returns at once and leaves the later boards unregistered.
        for (int b = 1; b <= m_Boards; ++b) {
            auto* board = dynamic_cast<WoppleBoardView*>(GetRootActor()->FindChild("theBoard" + std::to_string(b), true));
            ASSERT_NE(board, nullptr);
            board->boardIndex = b;
            for (int event : {WOPPLE_CELLCLICK, WOPPLE_CELLENTER, WOPPLE_CELLLEAVE})
                board->AttachObserver(event, this);
            m_BoardViews.push_back(board);
        }
    }
    // Tests set scoringIdle to false so the logic sees scoring as busy. A time-out then stops in
    // WaitForOutputCompletion instead of going on. With it true, the base class decides.
    bool IsScoringIdle() const override { return scoringIdle && WoppleClassicGameLogic::IsScoringIdle(); }
    Actor* SayGameMessage(int id, Object* listener, const std::string& text1, const std::string& text2,
                          const std::string& text3) override
    {
        // Each message is recorded with its three texts before being said, so a test can check
        // both which message came and its numbers. LandReels empties the record so only the spin's
        // own messages remain.
        said.push_back({id, text1, text2, text3});
        return WoppleClassicGameLogic::SayGameMessage(id, listener, text1, text2, text3);
    }

    struct Said
    {
        int id;
        std::string text1, text2, text3;
    };
    std::vector<Said> said;
    bool scoringIdle = true;

private:
    int m_Boards;
    bool m_Human;
};

int Id(const char* message)
{
    // Turns a message name such as "TIME_RAN_OUT" into the id that SayGameMessage receives, so ids
    // in said can be compared by name.
    return WoppleGameMessages::GetMessageId(message);
}

std::string Layout(int boards)
{
    // One board uses the single-board resource set under the name "theBoard"; several use the
    // multi-board set, each board 220 pixels to the right of the last. For two boards that gives x
    // = 20 and x = 240, both at y = 120.
    std::string b = boards == 1
                        ? "  theBoard = { class = 'WoppleBoardView', resource = 'WoppleSingleBoardResourceSet', position = { 230, 120 } },\n"
                        : "";
    // The loop runs only for more than one board, so a single board keeps the one line set above.
    for (int i = 1; boards > 1 && i <= boards; ++i)
        b += "  theBoard" + std::to_string(i) +
             " = { class = 'WoppleBoardView', resource = 'WoppleMultiBoardResourceSet', position = { " +
             std::to_string(20 + 220 * (i - 1)) + ", 120 } },\n";
    // Lua source defining the Classic screen layout that CreateRootActor builds its actors from.
    // It has the boards, the reel set, the powerup view and the characters that the game logic
    // looks up.
    return "Resources.WoppleClassicScreenLayout = Resources.Object:new{ children = {\n"
           "  BubbleLayer = { class = 'Actor', layer = 999 },\n" +
           b +
           "  woppleWheels = { class = 'WoppleWheelSetView', resource = 'WoppleWheels', position = { 230, 10 } },\n"
           "  cocoDropButton = { class = 'CocoDropButton', resource = 'CocoDropButtonDefaults', position = { 640, 300 } },\n"
           "  cherubGirl = { class = 'WoppleCharacter', resource = 'CherubGirlCharacter', position = { 20, 300 } },\n"
           "  cherubBucketGuy = { class = 'WoppleCharacter', resource = 'GuyCherubCharacter', visible = false },\n"
           "  wopplePowerupView_0 = { class = 'WopplePowerupView', resource = 'WopplePowerupView', position = { 20, 60 } },\n"
           "  timerBox = { class = 'Actor', children = { timerLabel = { class = 'Label' } } },\n"
           "} }";
}

// A reel result: a number, or a symbol.
struct Reel
{
    // One of the WheelType values; number matters only when it is WheelTypeNumber.
    int type;
    int number;
};
// Symbol reels below carry number 0, since only a number result uses it.
Reel N(int number) { return {WheelTypeNumber, number}; }
const Reel kJoker{WheelTypeJoker, 0};
const Reel kSuper{WheelTypeSuperJoker, 0};
const Reel kCoin{WheelTypeCoin, 0};

class JokerStatesTest : public RoundFixture<JokerLogic>
{
protected:
    void SetUp() override
    {
        // The game starts once per test; each test then builds its rounds on top with StartRound.
        StartGame();
        // Character pop-outs become plain visibility changes. DisplayLevelActors makes every cell
        // of any board found UnclickableNumber. The expression "b and b:GetNumColumns() or 0"
        // makes the loop run zero times for a name not in the layout, such as theBoard1 on a
        // single-board screen.
        Lua(std::string(kStillCharacters) +
            "Scripts.GuyCherubPopOut = function(cherub) cherub:SetVisible(true) end\n"
            "Scripts.GuyCherubPopIn = function(cherub) cherub:SetVisible(false) end\n"
            "Scripts.DisplayLevelActors = function(root)\n"
            "  for _, name in ipairs({ 'theBoard', 'theBoard1', 'theBoard2' }) do\n"
            "    local b = root:FindChild(name, true)\n"
            "    for c = 1, b and b:GetNumColumns() or 0 do\n"
            "      for r = 1, b:GetNumRows() do b:GetCellView(c, r):SetCellType('UnclickableNumber') end\n"
            "    end\n"
            "  end\n"
            "end");
        ShowGameScreen();
    }

    // A round let through its opening to the lever, which is not pulled.
    void StartRound(int boards = 1, bool human = false, const std::string& level = "{}")
    {
        // The layout has to be defined in Lua before CreateRootActor reads it, and again for each
        // round since the board count may change.
        Lua(Layout(boards));
        screen->MarkTipShown("ClassicGame", "levelIntroDialog");
        // The fixture's unique_ptr owns the logic; the screen only holds a raw pointer to it.
        // Replacing it for a new round destroys the previous logic.
        logic = std::make_unique<JokerLogic>(boards, human);
        logic->SetTargetScreen(screen);
        screen->logic = logic.get();
        // The level is a Lua table such as "{ cellJokers = 4 }"; the default "{}" keeps every
        // level property as the logic sets it.
        logic->ApplyProperties(Eval(level));
        logic->CreateRootActor();
        logic->Start();
        // At most 300 passes for the opening. If the logic has not reached WaitingForGameStart by
        // then, the ASSERT stops the test before any reel lands.
        for (int i = 0; i < 300 && logic->GetStateName() != "WaitingForGameStart"; ++i)
            Pass();
        ASSERT_EQ(logic->GetStateName(), "WaitingForGameStart");
    }

    // Every cell open again, the participant idle, the logic resting: a fresh spin may land.
    void FreshBoards()
    {
        // The participant goes idle and the logic rests before the cells change, so no wait reacts
        // to the reset. Each cell then loses its type, multiplier, hidden rule and contents. A
        // case run after another so starts without the previous one's matched cells, x3 cell or
        // revealed joker.
        logic->ReturnParticipantToIdle();
        logic->SetState("Resting");
        for (int b = 1; b <= logic->GetNumBoards(); ++b) {
            WoppleBoardView* board = logic->GetBoardView(b);
            for (int c = 1; c <= board->GetNumColumns(); ++c)
                for (int r = 1; r <= board->GetNumRows(); ++r) {
                    WoppleCellView* cell = board->GetCellView(c, r);
                    cell->SetCellType("UnclickableNumber");
                    cell->multiplier = 0;
                    cell->ruleCode = 0;
                    cell->SetContents(nullptr);
                }
        }
    }

    // The reels land as given on spin 2; then the spin's jokers begin.
    void LandReels(const std::vector<Reel>& results)
    {
        // The spin count is forced to 2. A spin that ends moves it to 3, which the time-out and
        // automated player tests wait for.
        logic->SetSpinCount(2);
        logic->matchesThisSpin = 0;
        logic->ResetWheelsForSpin();
        WoppleWheelSetView* reels = logic->GetWheelsView();
        // Each of the five reels gets a strip with 3 joker, 1 super joker and 1 coin square. Every
        // kind of Reel result therefore has a square to land on before SetResult forces it and
        // Spin runs it.
        for (int i = 1; i <= 5; ++i) {
            WoppleWheelView* wheel = reels->GetWheelView(i);
            wheel->SetNumberOfTypedSquares(WheelTypeJoker, 3);
            wheel->SetNumberOfTypedSquares(WheelTypeSuperJoker, 1);
            wheel->SetNumberOfTypedSquares(WheelTypeCoin, 1);
            wheel->BuildStrip();
            wheel->SetResult(results[i - 1].type, results[i - 1].number);
            wheel->Spin();
        }
        // 200 passes let every reel stop. The check then makes sure each showed the type asked for
        // before the joker states run.
        Passes(200);
        for (int i = 1; i <= 5; ++i)
            ASSERT_EQ(reels->GetWheelView(i)->GetWheelType(false), results[i - 1].type) << "reel " << i;
        logic->said.clear();
        // From here on, Entered and the log counts see only what the joker states and their
        // followers do.
        from = LogText().size();
        logic->SetState("ProcessJokerBonus");
    }

    // How often the game logic (not its scoring logic) entered the state since the reels landed.
    int Entered(const std::string& state) const
    {
        // The newlines on both sides make the match exact: "WaitForMatch" does not also count
        // lines for a longer state name beginning with it.
        return gametest::CountLines("\nSetState: " + state + "\n", from);
    }

    std::string PartState() const { return logic->GetParticipantLogic()->GetStateName(); }
    WoppleCellView* Cell(int board, int column, int row) const
    {
        return logic->GetBoardView(board)->GetCellView(column, row);
    }
    WoppleWheelView* Wheel(int reel) const { return logic->GetWheelsView()->GetWheelView(reel); }
    int PieceState(int reel, int board) const
    {
        // The piece states are kept per board from index 0, so board 1 reads index 0.
        return Wheel(reel)->GetProgressOverlay()->GetPieceStates()[board - 1];
    }
    // A number of the reel's column that lies on no board.
    int MissOf(int reel)
    {
        // Reel r's column holds the numbers 15r-14 to 15r; for reel 2 that is 16 to 30. The first
        // number found in no row of that column on any board is returned, so a reel landed on it
        // matches nothing. If none is free, the test fails and 0 is returned.
        for (int n = 15 * reel - 14; n <= 15 * reel; ++n) {
            bool onBoard = false;
            for (int b = 1; b <= logic->GetNumBoards(); ++b)
                for (int r = 1; r <= 5; ++r)
                    onBoard = onBoard || Cell(b, reel, r)->number == n;
            if (!onBoard)
                return n;
        }
        ADD_FAILURE() << "every number of column " << reel << " is on a board";
        return 0;
    }

    void Signal(const std::string& motive, const std::string& action, const LuaObject& cellData = LuaObject())
    {
        // The participant's answer is a Lua table carrying the motive, the action and, for cell
        // actions, the cell data. The logic checks the motive against the wait it is in and
        // asserts on a mismatch, as the answers test shows.
        auto payload = std::make_shared<LuaObject>();
        payload->AssignNewTable(app->GetLuaState());
        payload->SetString("motive", motive);
        payload->SetString("action", action);
        // A default LuaObject is not a table, so Signal without cell data sends none. The answers
        // test uses this to meet the "cellSelectionData.IsTable()" assertion.
        if (cellData.IsTable())
            payload->SetObject("cellSelectionData", cellData);
        SendNewEvent(WOPPLE_PARTICIPANTACTION, logic.get(), logic->GetParticipantLogic(), payload);
    }
    LuaObject CellData(int board, int column, int row, bool selectable = true)
    {
        // With selectable false, the click data says the cell cannot take the match; such clicks
        // only bonk.
        return WoppleCellView::BuildCellClickEventData(app->GetLuaState(), board, column, row, selectable);
    }
    // A click answered for the wait the logic is in; a pass lets the match go its way.
    void Place(int board, int column, int row)
    {
        // The motive is read from the logic's current state, so the answer always names the wait
        // the logic is in.
        Signal(logic->GetStateName(), "cell clicked", CellData(board, column, row));
        Pass();
    }

    // Which numbered cells of the board may be matched now, as rows of 0 and 1.
    std::string Selectable(int board)
    {
        // Rows run from top to bottom and columns from left to right, with '/' between rows. A 5x5
        // board where only column 1 of row 3 is open gives "00000/00000/10000/00000/00000".
        std::string rows;
        WoppleBoardView* view = logic->GetBoardView(board);
        for (int r = 1; r <= view->GetNumRows(); ++r) {
            for (int c = 1; c <= view->GetNumColumns(); ++c)
                rows += view->GetCellView(c, r)->GetCellType() == "SelectableAndClickableNumber" ? '1' : '0';
            rows += r < view->GetNumRows() ? "/" : "";
        }
        return rows;
    }

    static void ExpectAssertion(const std::function<void()>& call, const std::string& text)
    {
        // Passes only if the call throws an Exception whose message contains the text. Returning
        // normally adds a failure, and any other exception type goes on to the test.
        try {
            call();
            ADD_FAILURE() << "no assertion for " << text;
        } catch (const Exception& e) {
            EXPECT_NE(e.GetMessage().find(text), std::string::npos) << e.GetMessage();
        }
    }

    // Offset into the log text where the counts of Entered and CountLines begin; LandReels moves
    // it to the landing.
    std::size_t from = 0;
};

// Every cell of a 5x5 board open to the match, or none of them.
const char* const kAllOpen = "11111/11111/11111/11111/11111";
const char* const kNoneOpen = "00000/00000/00000/00000/00000";

// ---------------------------------------------------------------- the joker bonus

TEST_F(JokerStatesTest, ThreeOrMoreJokersPayTheirBonusTimesTheMultiplier)
{
    StartRound();
    auto* player = dynamic_cast<WopplePlayer*>(PlayerManager::GetInstance()->GetCurrentPlayer(1));
    ASSERT_NE(player, nullptr);
    // jokers counts super jokers with the others. cellMultiplier 0 means no multiplied cell. texts
    // are the message's count, amount and multiplier.
    const struct
    {
        const char* name;
        std::vector<Reel> reels;
        int jokers;
        int cellMultiplier;
        const char* message;
        std::vector<std::string> texts;
        std::int64_t gain;
    } cases[] = {
        {"two jokers", {kJoker, kJoker, kCoin, kCoin, kCoin}, 2, 0, nullptr, {}, 0},
        {"a super joker counts", {kJoker, kCoin, kSuper, kCoin, kJoker}, 3, 0, "JOKER_BONUS_ACQUIRED",
         {"3", "3000", ""}, 3000},
        {"four under x3", {kJoker, kJoker, kCoin, kJoker, kJoker}, 4, 3, "MULTIPLIED_JOKER_BONUS_ACQUIRED",
         {"4", "24000", "3"}, 24000},
        {"five", {kJoker, kJoker, kJoker, kJoker, kJoker}, 5, 0, "JOKER_BONUS_ACQUIRED", {"5", "15000", ""}, 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshBoards();
        if (c.cellMultiplier) {
            // A matched x3 cell away from the jokers' business.
            Cell(1, 3, 3)->SetCellType("Selected");
            Cell(1, 3, 3)->multiplier = c.cellMultiplier;
        }
        const std::int64_t before = logic->GetScore(0);
        LandReels(c.reels);
        EXPECT_EQ(logic->GetScore(0) - before, c.gain);
        const auto bonusSaid = [&](const JokerLogic::Said& s) {
            return s.id == Id("JOKER_BONUS_ACQUIRED") || s.id == Id("MULTIPLIED_JOKER_BONUS_ACQUIRED");
        };
        const auto said = std::find_if(logic->said.begin(), logic->said.end(), bonusSaid);
        if (!c.message) {
            EXPECT_EQ(said, logic->said.end());
            // Without a bonus, reel 1 runs no DisplayJokerBonus script either.
            EXPECT_EQ(Wheel(1)->FindScriptsWithTag("DisplayJokerBonus", nullptr), 0);
        } else {
            ASSERT_NE(said, logic->said.end());
            EXPECT_EQ(said->id, Id(c.message));
            EXPECT_EQ((std::vector<std::string>{said->text1, said->text2, said->text3}), c.texts);
        }
        // Straight on to the super joker's turn, whether one is on the reels or not.
        EXPECT_EQ(Entered("ProcessSuperJoker"), 1);
        // Of these cases, only the one with a super joker on the reels waits for it to be placed;
        // the others go straight to WaitForMatch.
        EXPECT_EQ(logic->GetStateName(),
                  logic->GetWheelsView()->CountSuperJokers() ? "WaitForSuperJokerMatch" : "WaitForMatch");
        // Raised on a five-reel level, bonus or not.
        EXPECT_EQ(player->GetAchievementLevel("jokers"), c.jokers);
    }
    // Five jokers earn the award, shown in front.
    EXPECT_EQ(screen->GetDialogs().size(), 1u);
}

TEST_F(JokerStatesTest, TheReelsFlashTheBonusAndItsEndLeadsToTheSuperJokersTurn)
{
    StartRound();
    LandReels({kJoker, kJoker, kJoker, kCoin, kCoin});
    WoppleWheelSetView* reels = logic->GetWheelsView();
    // Three jokers start the bonus display on the reel set, tagged so that its end can be
    // recognised.
    ASSERT_EQ(reels->FindScriptsWithTag("DisplayJokerBonus", nullptr), 1);
    Passes(2);
    // The flash is a vision label added to the screen, holding the bonus amount of three jokers,
    // 3000.
    const auto flash = [&]() -> WoppleVisionLabel* {
        for (Actor* child : screen->GetChildren())
            if (auto* label = dynamic_cast<WoppleVisionLabel*>(child); label && label->GetText() == "3000")
                return label;
        return nullptr;
    };
    ASSERT_NE(flash(), nullptr);
    const Rect over = reels->GetGlobalRect();
    const Rect at = flash()->GetGlobalRect();
    // The flash is centred on the reel set to within one pixel.
    EXPECT_NEAR(at.x + at.w / 2, over.x + over.w / 2, 1);
    // It ends by itself, without a failure.
    Passes(60);
    EXPECT_EQ(reels->FindScriptsWithTag("DisplayJokerBonus", nullptr), 0);
    EXPECT_EQ(gametest::CountLines("WoppleCellAnimations.lua", from), 0);

    // Its end, heard by the bonus state, goes on to the super joker; the end
    // of a script on the root actor, or of another one, does not.
    OldSchoolStates::ProcessJokerBonus state(*logic);
    // The event's payload names the actor and the script that finished; the handler's return tells
    // whether it took the event.
    const auto finished = [&](Object* actor, const LuaObject& which) {
        auto payload = std::make_shared<LuaObject>();
        payload->AssignNewTable(app->GetLuaState());
        payload->SetObject("actor", actor->GetLuaObject());
        payload->SetObject("script", which);
        Event event(VELK_ACTORSCRIPTFINISHED, actor, payload);
        return state.OnActorScriptFinished(&event);
    };
    Script* tagged = reels->RunScript("PlayJokerBonusFX", "DisplayJokerBonus");
    Script* other = reels->RunScript("FlashMultiplier", "multiplierFlash");
    EXPECT_FALSE(finished(logic->GetRootActor(), tagged->GetLuaObject()));
    EXPECT_FALSE(finished(reels, other->GetLuaObject()));
    // The logic is moved off first, so the count of 2 below can only come from the handler taken
    // just after; the first entry came with the landing.
    logic->SetState("Resting");
    EXPECT_TRUE(finished(reels, tagged->GetLuaObject()));
    EXPECT_EQ(Entered("ProcessSuperJoker"), 2);
    // The scripts started here are stopped so none runs on after the test.
    reels->StopAllScripts();
}

// ---------------------------------------------------------------- the super joker

TEST_F(JokerStatesTest, ASuperJokerIsPlacedOnceOnEveryBoardBeforeTheOrdinaryMatching)
{
    StartRound(2);
    // The number in column 1, row 3 of board 1, so reel 1 can match only on board 1; every other
    // number reel misses.
    const int n1 = Cell(1, 1, 3)->number;
    LandReels({N(n1), N(MissOf(2)), kSuper, N(MissOf(4)), N(MissOf(5))});
    ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
    EXPECT_EQ(PartState(), "WaitForSuperJokerMatch");
    EXPECT_EQ(logic->FindSuperJokerReel(), 3);
    EXPECT_EQ(gametest::CountLines("Game sound: cellJoker.ogg", from), 1);
    // Only the super joker's reel stands out; every numbered cell of both boards may take it.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Wheel(i)->GetGrayTint()->IsVisible(), i != 3) << "reel " << i;
    EXPECT_EQ(Selectable(1), kAllOpen);
    EXPECT_EQ(Selectable(2), kAllOpen);
    // During the super joker wait, board 2's cell keeps its button enabled but has its selection
    // suppressed; the ordinary matching clears the flag.
    EXPECT_TRUE(Cell(2, 5, 5)->isSelectionSuppressed);
    EXPECT_TRUE(Cell(2, 5, 5)->isCellButtonEnabled);

    Place(1, 2, 2);
    EXPECT_EQ(Cell(1, 2, 2)->GetCellType(), "Selected");
    // Each super joker placing scores 200 here, so the two boards end at 400.
    EXPECT_EQ(logic->GetScore(0), 200);
    // Board 1 has had its turn; board 2 takes it next.
    ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
    EXPECT_EQ(PartState(), "WaitForSuperJokerMatch");
    EXPECT_FALSE(logic->BoardOffersSuperJoker(1));
    EXPECT_TRUE(logic->BoardOffersSuperJoker(2));
    // Board records are read by board number, and usedColumns by reel number, from 1.
    EXPECT_EQ(logic->GetBoardRecords()[1].jokerServed, 1);
    EXPECT_EQ(PieceState(3, 1), WoppleWheelProgressOverlay::PIECE_FILLED);
    EXPECT_EQ(PieceState(3, 2), WoppleWheelProgressOverlay::PIECE_UNFILLED);
    EXPECT_EQ(Selectable(1), kNoneOpen);
    EXPECT_EQ(Selectable(2), kAllOpen);

    Place(2, 4, 5);
    EXPECT_EQ(Cell(2, 4, 5)->GetCellType(), "Selected");
    // Then the ordinary matching, every board open again to its reels.
    ASSERT_EQ(logic->GetStateName(), "WaitForMatch");
    EXPECT_EQ(PartState(), "WaitForMatch");
    EXPECT_EQ(Entered("WaitForSuperJokerMatch"), 2);
    EXPECT_EQ(logic->GetBoardRecords()[1].jokerServed, 0);
    EXPECT_EQ(logic->GetBoardRecords()[2].jokerServed, 0);
    EXPECT_FALSE(Cell(1, 1, 1)->isSelectionSuppressed);
    // Only reel 1's number cell, in row 3 of column 1, is open to the ordinary match on board 1.
    EXPECT_EQ(Selectable(1), "00000/00000/10000/00000/00000");
    EXPECT_EQ(logic->GetScore(0), 400);
}

TEST_F(JokerStatesTest, AFullBoardIsNeverOfferedTheSuperJoker)
{
    StartRound(2);
    // Every cell of board 1 matched leaves nothing there for the super joker.
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            Cell(1, c, r)->SetCellType("Selected");
    LandReels({N(MissOf(1)), N(MissOf(2)), kSuper, N(MissOf(4)), N(MissOf(5))});
    EXPECT_FALSE(logic->BoardOffersSuperJoker(1));
    ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
    EXPECT_EQ(Selectable(2), kAllOpen);
    Place(2, 1, 1);
    // Only board 2 is waited on, once, before the ordinary matching.
    EXPECT_EQ(Entered("WaitForSuperJokerMatch"), 1);
    EXPECT_EQ(Entered("WaitForMatch"), 1);
}

TEST_F(JokerStatesTest, ASuperJokerOnTheCellItsColumnsReelWouldTakeSpendsThatReel)
{
    StartRound();
    const struct
    {
        const char* name;
        int column, row;  // where the super joker goes
        // Column 2 has rows 1 to 4 matched, so row 5 is its only open cell. Reel 1's number lies
        // in column 1, row 2.
        int spentReel;    // the reel spent on the board besides the super joker's, 0: none
    } cases[] = {
        {"the number reel's cell", 1, 2, 1},
        {"another cell of the number reel's column", 1, 4, 0},
        {"the joker reel's last open cell", 2, 5, 2},
        {"a joker reel's column with more open cells", 5, 1, 0},
        {"a coin reel's column", 4, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshBoards();
        for (int r = 1; r <= 4; ++r)
            Cell(1, 2, r)->SetCellType("Selected");
        // Reels are: reel 1 the number in column 1, row 2; reel 2 a joker; reel 3 the super joker;
        // reel 4 a coin; reel 5 a joker.
        LandReels({N(Cell(1, 1, 2)->number), kJoker, kSuper, kCoin, kJoker});
        ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
        Place(1, c.column, c.row);
        ASSERT_EQ(logic->GetStateName(), "WaitForMatch");
        const std::vector<bool>& used = logic->GetBoardRecords()[1].usedColumns;
        // A reel counts as spent only where the super joker took the one cell that reel could have
        // taken. It is then marked used and shown ignored on its piece.
        for (int reel : {1, 2, 5}) {
            EXPECT_EQ(used[reel], reel == c.spentReel) << "reel " << reel;
            EXPECT_EQ(PieceState(reel, 1), reel == c.spentReel ? WoppleWheelProgressOverlay::PIECE_IGNORED
                                                                 : WoppleWheelProgressOverlay::PIECE_UNFILLED)
                << "reel " << reel;
        }
        EXPECT_TRUE(used[3]);
        EXPECT_EQ(PieceState(3, 1), WoppleWheelProgressOverlay::PIECE_FILLED);
        // A reel not spent still serves its column.
        EXPECT_EQ(logic->IsCellAvailableForMatching(1, 1, 2), c.spentReel != 1);
        // The cell in column 2, row 5 stays open unless reel 2 was spent or the super joker itself
        // went there.
        EXPECT_EQ(logic->IsCellAvailableForMatching(1, 2, 5), c.spentReel != 2 && !(c.column == 2 && c.row == 5));
    }
}

TEST_F(JokerStatesTest, ASuperJokerWaitWithNoCellToTakeItGoesOnToTheMatching)
{
    StartRound();
    LandReels({N(MissOf(1)), N(MissOf(2)), kSuper, N(MissOf(4)), N(MissOf(5))});
    ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
    // The wait is left to rest, and board 1 is made to have no cell that could take a super joker.
    // jokerServed is set so that the test can see it cleared again.
    FreshBoards();
    // Nothing left that could take it: blank cells, the rest matched.
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            Cell(1, c, r)->SetCellType(r == 3 ? "Blank" : "Selected");
    logic->GetBoardRecords()[1].jokerServed = 1;
    from = LogText().size();
    // Entering the wait again with nothing to take the joker passes at once to WaitForMatch.
    logic->SetState("WaitForSuperJokerMatch");
    EXPECT_EQ(Entered("WaitForMatch"), 1);
    EXPECT_NE(logic->GetStateName(), "WaitForSuperJokerMatch");
    EXPECT_NE(PartState(), "WaitForSuperJokerMatch");
    EXPECT_EQ(logic->GetBoardRecords()[1].jokerServed, 0);
    // No match was made: the spin ends without one and the next waits for the lever.
    for (int i = 0; i < 200 && logic->GetStateName() != "WaitForSpin"; ++i)
        Pass();
    EXPECT_EQ(logic->GetStateName(), "WaitForSpin");
    EXPECT_EQ(Entered("NoMatches"), 1);
}

TEST_F(JokerStatesTest, TimeRunningOutOverTheSuperJokerEndsTheTurn)
{
    StartRound(2);
    // Scoring is kept busy, so the time-out cannot go past WaitForOutputCompletion.
    logic->scoringIdle = false;
    LandReels({N(MissOf(1)), N(MissOf(2)), kSuper, N(MissOf(4)), N(MissOf(5))});
    // Board 1 takes its super joker; board 2's turn is then running when the timer expires.
    Place(1, 1, 1);
    ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
    Signal("WaitForSuperJokerMatch", "timer expired");
    EXPECT_EQ(logic->GetStateName(), "WaitForOutputCompletion");
    EXPECT_EQ(PartState(), "Idle");
    ASSERT_FALSE(logic->said.empty());
    EXPECT_EQ(logic->said.back().id, Id("TIME_RAN_OUT"));
    EXPECT_EQ(logic->GetBoardRecords()[1].jokerServed, 0);
    // The time-out leaves board 2's cells neither enabled nor suppressed.
    EXPECT_FALSE(Cell(2, 1, 1)->isCellButtonEnabled);
    EXPECT_FALSE(Cell(2, 1, 1)->isSelectionSuppressed);
}

// ---------------------------------------------------------------- the cell joker

TEST_F(JokerStatesTest, ARevealedCellJokerGoesOnAnyNumberedCellOfAnyBoard)
{
    StartRound(2);
    // The cell in column 5, row 1 hides a joker, and reel 5's joker lets the ordinary match take
    // that cell.
    Cell(1, 5, 1)->ruleCode = HIDDEN_JOKER;
    const int n1 = Cell(1, 1, 2)->number;
    LandReels({N(n1), N(MissOf(2)), N(MissOf(3)), N(MissOf(4)), kJoker});
    ASSERT_EQ(logic->GetStateName(), "WaitForMatch");
    Place(1, 5, 1);
    ASSERT_EQ(logic->GetStateName(), "WaitForCellJokerMatch");
    EXPECT_EQ(PartState(), "WaitForCellJokerMatch");
    EXPECT_EQ(logic->GetActiveCellJoker(), Cell(1, 5, 1));
    ASSERT_NE(Cell(1, 5, 1)->contents, nullptr);
    // Every cell of both boards may take the revealed joker, except the cell that revealed it
    // (column 5 of row 1 on board 1).
    EXPECT_EQ(Selectable(1), "11110/11111/11111/11111/11111");
    EXPECT_EQ(Selectable(2), kAllOpen);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(Wheel(i)->GetGrayTint()->IsVisible());
        EXPECT_FALSE(Wheel(i)->GetProgressOverlay()->IsVisible());
    }
    // Entering a cell lights no reel: none serves it.
    Signal("WaitForCellJokerMatch", "cell entered", CellData(2, 3, 3));
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(Wheel(i)->GetWheelHilite()->IsVisible()) << "reel " << i;

    // On the cell reel 1 would have taken: reel 1 has matched there.
    Place(1, 1, 2);
    EXPECT_EQ(Cell(1, 1, 2)->GetCellType(), "Selected");
    EXPECT_EQ(logic->GetActiveCellJoker(), nullptr);
    // A spent joker's contents stay in the cell, faded to alpha 96 with the combined-alpha blend.
    EXPECT_EQ(Cell(1, 5, 1)->contents->GetAlpha(), 96);
    EXPECT_EQ(Cell(1, 5, 1)->contents->GetShaderType(), SHADERTYPE_BLENDCOMBINEDALPHA);
    EXPECT_TRUE(logic->GetBoardRecords()[1].usedColumns[1]);
    EXPECT_EQ(PieceState(1, 1), WoppleWheelProgressOverlay::PIECE_FILLED);
    EXPECT_EQ(PieceState(1, 2), WoppleWheelProgressOverlay::PIECE_UNFILLED);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(Wheel(i)->GetGrayTint()->IsVisible());
    // The ordinary matching goes on: reel 5's joker on board 2.
    ASSERT_EQ(logic->GetStateName(), "WaitForMatch");
    // Board 1 has none left: reel 1 was used by the cell joker and reel 5 by the match that
    // revealed it. Board 2 keeps reel 5's joker column, but reel 3 missed, so column 3 stays
    // closed.
    EXPECT_EQ(Selectable(1), kNoneOpen);
    for (int r = 1; r <= 5; ++r) {
        EXPECT_TRUE(logic->IsCellAvailableForMatching(2, 5, r)) << r;
        EXPECT_FALSE(logic->IsCellAvailableForMatching(2, 3, r)) << r;
    }
}

TEST_F(JokerStatesTest, TimeRunningOutOverACellJokerWaitsForTheScoringAndEndsTheTurn)
{
    StartRound();
    // Busy scoring stands for the match that revealed the joker still being scored when time runs
    // out.
    logic->scoringIdle = false;
    Cell(1, 5, 1)->ruleCode = HIDDEN_JOKER;
    LandReels({N(MissOf(1)), N(MissOf(2)), N(MissOf(3)), N(MissOf(4)), kJoker});
    Place(1, 5, 1);
    ASSERT_EQ(logic->GetStateName(), "WaitForCellJokerMatch");
    Signal("WaitForCellJokerMatch", "timer expired");
    // The queued match is still being scored: the spin waits for it.
    EXPECT_EQ(logic->GetStateName(), "WaitForOutputCompletion");
    EXPECT_EQ(Entered("NextSpin"), 0);
    EXPECT_EQ(PartState(), "Idle");
    EXPECT_EQ(logic->said.back().id, Id("TIME_RAN_OUT"));
    EXPECT_EQ(logic->GetActiveCellJoker(), nullptr);
    EXPECT_EQ(Cell(1, 5, 1)->contents->GetAlpha(), 96);
    EXPECT_FALSE(Cell(1, 1, 1)->isCellButtonEnabled);
    EXPECT_FALSE(Cell(1, 1, 1)->isSelectionSuppressed);
    logic->scoringIdle = true;
    // Once scoring is idle, the empty-queue event lets the spin end: the count goes from 2 to 3
    // and the lever is waited for.
    SendNewEvent(WOPPLE_MATCHQUEUEEMPTY, logic.get(), logic.get(), nullptr);
    EXPECT_EQ(Entered("RouteSpinCompletion"), 1);
    EXPECT_EQ(logic->GetSpinCount(), 3);
    EXPECT_EQ(logic->GetStateName(), "WaitForSpin");
}

TEST_F(JokerStatesTest, ACellJokerWithNowhereToGoIsUsedUp)
{
    StartRound();
    // Every other cell is matched, so the one that reveals the joker is board 1's last open cell.
    Cell(1, 5, 5)->ruleCode = HIDDEN_JOKER;
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            if (c != 5 || r != 5)
                Cell(1, c, r)->SetCellType("Selected");
    LandReels({N(MissOf(1)), N(MissOf(2)), N(MissOf(3)), N(MissOf(4)), kJoker});
    // The last open cell hid the joker: it has nowhere to go.
    Place(1, 5, 5);
    EXPECT_EQ(Entered("WaitForCellJokerMatch"), 1);
    EXPECT_EQ(Entered("WaitForMatch"), 2);  // before the match, and after the joker
    EXPECT_EQ(logic->GetActiveCellJoker(), nullptr);
    EXPECT_EQ(Cell(1, 5, 5)->contents->GetAlpha(), 96);
    EXPECT_EQ(Cell(1, 5, 5)->contents->GetShaderType(), SHADERTYPE_BLENDCOMBINEDALPHA);
    EXPECT_EQ(PartState(), "Idle");
    // The turn is over: the countdown has stopped and the logic waits for the scoring to finish.
    EXPECT_FALSE(logic->IsCountdownRunning());
    EXPECT_EQ(logic->GetStateName(), "WaitForOutputCompletion");
}

// ---------------------------------------------------------------- the participant's answers

TEST_F(JokerStatesTest, TheJokerWaitsTakeTheParticipantsAnswersAsTheMatchWaitDoes)
{
    StartRound();
    // Both joker waits are tried in turn from fresh boards. The super joker case marks column 5,
    // row 1 matched first, and the cell joker case reaches its wait through a revealed joker.
    for (const char* wait : {"WaitForSuperJokerMatch", "WaitForCellJokerMatch"}) {
        SCOPED_TRACE(wait);
        const std::string name = wait;
        FreshBoards();
        if (name == "WaitForSuperJokerMatch") {
            Cell(1, 5, 1)->SetCellType("Selected");
            LandReels({N(MissOf(1)), N(MissOf(2)), kSuper, N(MissOf(4)), N(MissOf(5))});
        } else {
            Cell(1, 5, 1)->ruleCode = HIDDEN_JOKER;
            LandReels({N(MissOf(1)), N(MissOf(2)), N(MissOf(3)), N(MissOf(4)), kJoker});
            Place(1, 5, 1);
        }
        ASSERT_EQ(logic->GetStateName(), name);
        // Each of these answers is rejected with an assertion that names the broken rule: wrong
        // motive, no cell data, or an unknown action.
        ExpectAssertion([&] { Signal("WaitForMatch", "cell clicked", CellData(1, 1, 1)); },
                        "motive == \"" + name + "\"");
        ExpectAssertion([&] { Signal(name, "cell clicked"); }, "cellSelectionData.IsTable()");
        ExpectAssertion([&] { Signal(name, "wave"); }, "Unknown action=\"wave\", motive=\"" + name + "\"");
        // Cell events are the participant's to answer, in the same wait.
        const auto payload = std::make_shared<LuaObject>(CellData(1, 1, 1));
        // A cell click while the participant is idle breaks the rule that it must be in the same
        // wait as the logic. The wait is set back before the clicks below.
        logic->GetParticipantLogic()->SetState("Idle");
        ExpectAssertion([&] { SendNewEvent(WOPPLE_CELLCLICK, logic.get(), logic->GetBoardView(1), payload); },
                        "partLogic->GetStateName() == \"" + name + "\"");
        logic->GetParticipantLogic()->SetState(name);
        // Clicks on cells that cannot take the joker, as their views say: a bonk, nothing else.
        const std::size_t before = LogText().size();
        // Clicks the views mark as unselectable each bonk once, and the wait goes on.
        Signal(name, "cell clicked", CellData(1, 1, 1, false));
        Signal(name, "cell clicked", CellData(1, 5, 1, false));
        EXPECT_EQ(gametest::CountLines("Game sound: C_bonk.ogg", before), 2);
        EXPECT_EQ(logic->GetStateName(), name);
    }
}

// ---------------------------------------------------------------- the automated player

TEST_F(JokerStatesTest, TheAutomatedPlayerPlacesSuperAndCellJokersByClicks)
{
    // Two boards and the Classic participant logic, so the automated player plays by clicks alone.
    StartRound(2, true);
    // Every cell of board 1 hides a joker: each placing reveals the next one.
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            Cell(1, c, r)->ruleCode = HIDDEN_JOKER;
    WoppleAutoPlayer::Options options;
    // One rest pass between steps keeps the loop's 3000 iterations enough for the whole spin.
    options.restPasses = 1;
    WoppleAutoPlayer player([this] { return logic.get(); }, options);
    LandReels({N(MissOf(1)), N(MissOf(2)), kSuper, N(MissOf(4)), N(MissOf(5))});
    ASSERT_EQ(logic->GetStateName(), "WaitForSuperJokerMatch");
    // The loop ends when the spin count leaves 2, that is, when the spin is over.
    for (int i = 0; i < 3000 && logic->GetSpinCount() == 2; ++i) {
        player.Step();
        Pass();
    }
    // The spin came to its end through every kind of joker wait, by clicks alone.
    EXPECT_EQ(logic->GetSpinCount(), 3) << logic->GetStateName() << "/" << PartState();
    // The super joker is placed once per board, two boards in all. Each placing on board 1 reveals
    // at least one cell joker.
    EXPECT_EQ(Entered("ProcessSuperJokerMatch"), 2);
    EXPECT_GE(Entered("ProcessCellJokerMatch"), 1);
    EXPECT_GE(gametest::CountLines("AutoPlay: cell 1", from), 1);
    EXPECT_GE(gametest::CountLines("(WaitForCellJokerMatch)", from), 1);
    EXPECT_EQ(gametest::CountLines("(WaitForSuperJokerMatch)", from), 2);
}

TEST_F(JokerStatesTest, AClassicRoundWithASuperJokerEverySpinIsPlayedToItsEndByClicks)
{
    // With the app property set, every spin brings a super joker. It is reset before the checks so
    // later tests do not inherit it.
    app->ApplyBoolProperty("alwaysGetSuperJoker", true);
    StartRound(1, true, "{ cellJokers = 4 }");
    from = LogText().size();
    WoppleAutoPlayer::Options options;
    // A fixed seed makes the automated player's choices repeat from run to run.
    options.seed = 3;
    options.restPasses = 1;
    WoppleAutoPlayer player([this] { return logic.get(); }, options);
    // Up to 20000 steps and passes for the whole round to end.
    for (int i = 0; i < 20000 && !player.IsRoundOver(); ++i) {
        player.Step();
        Pass();
    }
    app->ApplyBoolProperty("alwaysGetSuperJoker", false);
    EXPECT_TRUE(player.IsRoundOver()) << logic->GetStateName() << "/" << PartState();
    EXPECT_GE(Entered("ProcessSuperJokerMatch"), 1);
    // Each super joker that appeared was placed.
    EXPECT_EQ(Entered("ProcessSuperJokerMatch"), Entered("SuperJokerAppearance"));
    // Every revealed joker was placed, or had nowhere left to go.
    const int nowhere = gametest::CountLines("\nSetState: WaitForCellJokerMatch\nSetState: WaitForMatch\n", from);
    EXPECT_EQ(Entered("ProcessCellJokerMatch") + nowhere, Entered("WaitForCellJokerMatch"));
}

TEST(JokerBonusTable, PaysFromThreeJokersToSeven)
{
    // Three to seven jokers pay 3000, 8000, 15000, 28000 and 35000. Fewer than three pay nothing,
    // and so does eight.
    const std::int64_t expected[] = {0, 0, 0, 3000, 8000, 15000, 28000, 35000, 0};
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(OldSchoolStates::JokerBonusFor(n), expected[n]) << n;
}

} // namespace
