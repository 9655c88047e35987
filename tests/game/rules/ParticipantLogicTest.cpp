// The participants of a round on a real Classic game screen made headless:
// the requests and their answers, and the person's clicks turned into them.
// The game logic's own spin and match states are stand-ins here that make the
// request and write down the answers.

#include "RulesTestSupport.h"

#include "engine/core/CoreHost.h"
#include "engine/core/Exception.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/ui/Actor.h"
#include "engine/ui/SpeechBubble.h"
#include "game/rules/WoppleAutoPlayer.h"
#include "game/rules/WoppleClassicGameLogic.h"
#include "game/rules/WoppleGameMessages.h"
#include "game/rules/WoppleHumanParticipantLogic.h"
#include "game/shell/WoppleScreen.h"
#include "game/views/CocoDropButton.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"
#include "game/views/WoppleCharacter.h"
#include "game/views/WoppleWheelSetView.h"
#include "game/views/WoppleWheelView.h"
#include "support/InputEvents.h"

#include <functional>
#include <memory>

using namespace rulestest;

namespace {

// One answer as the game logic received it.
struct Answer
{
    // Read from the answer table's "motive" key rather than passed on separately, so an extra
    // table that carries its own motive shows that one (the "Overridden" case below).
    std::string motive;
    std::string action;
    // The whole payload is kept so tests can read nested data such as
    // cellSelectionData.cellPosition after the event is gone.
    LuaObject table;
    // Compared with the fixture's participant to prove the answer came from it.
    Object* sender = nullptr;
};

// A game-logic state that makes a request on entry and takes every answer,
// putting the participant back in "Idle" as the real states do.
class RequestingState : public WoppleState
{
public:
    using Request = void (WoppleParticipantLogic::*)();
    // The answers vector is held by reference, so the fixture's vector must outlive every state
    // made through Ask.
    RequestingState(std::string name, WoppleParticipantLogic* participant, Request request,
                    std::vector<Answer>& answers)
        : m_Name(std::move(name)), m_Participant(participant), m_Request(request), m_Answers(answers)
    {
    }
    std::string GetName() const override { return m_Name; }
    // Calling the request through the member pointer on entry means one SetState(name) both
    // switches the game logic and puts the participant into its waiting state; for example,
    // Ask("WaitForSpin", &WaitForSpin) leaves the participant in "WaitForSpin".
    void OnEnterState() override { (m_Participant->*m_Request)(); }
    // Every answer is recorded before anything else, so hover answers show up in answers even
    // though they leave the participant waiting.
    bool OnParticipantAction(Event* event) override
    {
        const LuaObject& table = *event->payload;
        const std::string action = table["action"].GetString();
        m_Answers.push_back({table["motive"].GetString(), action, table, event->sender});
        // Hovering over a cell does not end the wait.
        if (action == "cell entered" || action == "cell left")
            return true;
        // Start() puts the answering participant back in "Idle", which the tests check after each
        // click; a sender that is not a participant logic is only recorded.
        if (auto* participant = dynamic_cast<WoppleParticipantLogic*>(event->sender))
            participant->Start();
        return true;
    }
    // Counting lets a test show that the countdown event still reaches the state after the
    // participant has answered it with "timer expired".
    bool OnCountdownFinished(Event*) override
    {
        ++countdownsSeen;
        return true;
    }
    int countdownsSeen = 0;

private:
    std::string m_Name;
    WoppleParticipantLogic* m_Participant;
    Request m_Request;
    std::vector<Answer>& m_Answers;
};

// Each test gets a Classic screen, a game logic bound to it in the state "WaitingForGameStart",
// and that logic's own participant; requests come only from the states that Ask adds.
class ParticipantTest : public RoundFixture<WoppleClassicGameLogic>
{
protected:
    void SetUp() override
    {
        StartGame();
        // The scripts make the characters pop in and out at once, and the layout gives the screen
        // the named children the tests look up: the board, the reels, the lever, both cherubs, the
        // spin box and the Spin button.
        Lua(std::string(kStillCharacters) +
            "Scripts.GuyCherubPopOut = function(cherub) cherub:SetVisible(true) end\n"
            "Scripts.GuyCherubPopIn = function(cherub) cherub:SetVisible(false) end\n"
            "Scripts.DisplayLevelActors = function() end\n"
            // The girl's joker prompts belong to the game messages' scripts.
            "Scripts.SaySuperJoker = wait\n"
            "Scripts.SayCellJoker = wait\n"
            "Resources.WoppleClassicScreenLayout = Resources.Object:new{ children = {\n"
            "  BubbleLayer = { class = 'Actor', layer = 999 },\n"
            "  theBoard = { class = 'WoppleBoardView', resource = 'WoppleSingleBoardResourceSet', position = { 230, 120 } },\n"
            "  woppleWheels = { class = 'WoppleWheelSetView', resource = 'WoppleWheels', position = { 230, 10 } },\n"
            "  cocoDropButton = { class = 'CocoDropButton', resource = 'CocoDropButtonDefaults', position = { 640, 300 } },\n"
            "  cherubGirl = { class = 'WoppleCharacter', resource = 'CherubGirlCharacter', position = { 20, 300 } },\n"
            "  cherubBucketGuy = { class = 'WoppleCharacter', resource = 'GuyCherubCharacter', position = { 620, 40 }, visible = false },\n"
            "  wopplePowerupView_0 = { class = 'WopplePowerupView', resource = 'WopplePowerupView', position = { 20, 60 } },\n"
            "  spinBox = { class = 'Actor', children = { spinCountLabel = { class = 'Label' } } },\n"
            "  spinButton = { class = 'Button', position = { 640, 200 } },\n"
            "} }");
        ShowGameScreen();
        // The intro tip is marked as shown for this game before the logic starts.
        screen->MarkTipShown("ClassicGame", "levelIntroDialog");
        // The logic is tied to the screen in both directions before CreateRootActor and Start,
        // which run against that screen.
        logic = std::make_unique<WoppleClassicGameLogic>();
        logic->SetTargetScreen(screen);
        screen->logic = logic.get();
        logic->CreateRootActor();
        logic->Start();
        // The opening's end: from here the stand-in states take over.
        logic->SetState("WaitingForGameStart");
        // The participant belongs to the logic; the fixture only keeps the pointer.
        participant = logic->GetParticipantLogic();
        ASSERT_NE(participant, nullptr);
    }

    // The game logic enters a stand-in of the state that makes the request.
    RequestingState* Ask(const std::string& state, void (WoppleParticipantLogic::*request)())
    {
        // A fresh state is made on every call, so re-asking under the same name after a detour
        // through "WaitingForGameStart" runs the request again on entry.
        auto* s = new RequestingState(state, participant, request, answers);
        logic->AddState(s, true);
        logic->SetState(state);
        // The state is returned so a test can read its countdownsSeen.
        return s;
    }

    // A click the way a person's reaches its receivers.
    void Press(Button* button)
    {
        ASSERT_NE(button, nullptr);
        // The pass before the press keeps each click in a pass of its own, apart from any earlier
        // one.
        Pass();  // one click per pass
        button->ManuallyPressButton();
        button->ManuallyReleaseButton();
        // Two passes let press and release reach their receivers and the answer reach the game
        // logic's state.
        Passes(2);
    }

    Button* Find(const std::string& name)
    {
        // Searches the whole actor tree from the root; anything that is not a Button yields null,
        // which Press rejects.
        return dynamic_cast<Button*>(logic->GetRootActor()->FindChild(name, true));
    }

    std::string Last() const
    {
        // Gives "motive/action" of the newest answer, or an empty string when there is none, so
        // cases can expect "" for no answer at all.
        return answers.empty() ? std::string() : answers.back().motive + "/" + answers.back().action;
    }

    WoppleParticipantLogic* participant = nullptr;
    std::vector<Answer> answers;
};

} // namespace

TEST_F(ParticipantTest, TheClassicLogicMakesAHumanParticipantWaitingIdle)
{
    // The Classic logic makes a human participant bound to itself that starts out idle.
    EXPECT_NE(dynamic_cast<WoppleHumanParticipantLogic*>(participant), nullptr);
    EXPECT_EQ(participant->GetGameLogic(), logic.get());
    EXPECT_EQ(participant->GetStateName(), "Idle");
}

TEST_F(ParticipantTest, ARequestNeedsABoundLogicAndIdle)
{
    // The first request takes the participant out of "Idle", so the second must fail on the idle
    // check.
    participant->WaitForMatch();
    try {
        participant->WaitForSpin();
        ADD_FAILURE() << "a second request was taken";
    } catch (const Exception& e) {
        // The exception carries the text of the failed condition and the name of the function that
        // checked it.
        EXPECT_NE(e.GetMessage().find("GetStateName() == \"Idle\""), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetFunction().find("WoppleParticipantLogic::WaitForSpin"), std::string::npos)
            << e.GetFunction();
    }
    // The refused request leaves the first request's state in place.
    EXPECT_EQ(participant->GetStateName(), "WaitForMatch");

    // A participant built on its own has no game logic, so asking it fails on the logic check.
    WoppleHumanParticipantLogic unbound;
    try {
        unbound.PromptForFreeSpin();
        ADD_FAILURE() << "an unbound participant was asked";
    } catch (const Exception& e) {
        EXPECT_NE(e.GetMessage().find("m_GameLogic != 0"), std::string::npos) << e.GetMessage();
    }
    // Nor may it answer anybody.
    EXPECT_THROW(unbound.SignalGameLogic("WaitForSpin", "start spin"), Exception);
}

TEST_F(ParticipantTest, AnAnswerCarriesTheStringKeysOfItsExtraData)
{
    // The extra table holds a nested table, a motive that overrides the given one, and an integer
    // key.
    Ask("WaitForMatch", &WoppleParticipantLogic::WaitForMatch);
    Lua("extra = { cellSelectionData = { isCellSelectable = true }, motive = 'Overridden', [1] = 'dropped' }");
    LuaObject extra = app->GetLuaState().GetGlobal("extra");
    participant->SignalGameLogic("WaitForMatch", "cell clicked", extra);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].sender, participant);
    EXPECT_EQ(answers[0].motive, "Overridden");
    EXPECT_EQ(answers[0].action, "cell clicked");
    EXPECT_TRUE(answers[0].table["cellSelectionData"] == extra["cellSelectionData"]);
    // Only string keys are copied into the answer, so the entry at [1] is dropped, while
    // cellSelectionData arrives as the same Lua table.
    EXPECT_TRUE(answers[0].table[1].IsNil());

    // A non-table extra is ignored; the answer is there before the call returns.
    LuaObject number;
    number.AssignInteger(app->GetLuaState(), 7);
    // "cell left" is a hover answer, so the participant stays waiting and the second signal is
    // still taken.
    participant->SignalGameLogic("WaitForMatch", "cell left", number);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(Last(), "WaitForMatch/cell left");
}

TEST_F(ParticipantTest, TheScriptMethodChecksItsArgumentsInOrder)
{
    LuaState lua = app->GetLuaState();
    // The participant's Lua object becomes the global "part" so scripts can call its method.
    participant->GetLuaObject().Push();
    lua.SetGlobal("part");
    // Each call breaks one argument check, in the order they run: self must be userdata (the dot
    // call passes 5 as self), at least three values, a string motive, then a string action; the
    // error names the check that failed.
    const struct
    {
        const char* call;
        const char* failure;
    } cases[] = {
        {"part.SignalGameLogic(5, 'a', 'b')", "env->Stack(1).IsUserData()"},
        {"part:SignalGameLogic('WaitForSpin')", "env->GetTop() >= 3"},
        {"part:SignalGameLogic(1, 'start spin')", "env->Stack(2).IsString()"},
        {"part:SignalGameLogic('WaitForSpin', {})", "env->Stack(3).IsString()"},
    };
    for (const auto& c : cases) {
        // DoString returns nonzero when the script raised an error.
        ASSERT_NE(lua.DoString(c.call), 0) << c.call;
        EXPECT_NE(lua.PopErrorMessage().find(c.failure), std::string::npos) << c.call;
    }
    // None of the failing calls got as far as the game logic.
    EXPECT_TRUE(answers.empty());

    // The state is named "WaitForSpin" but the answer carries the motive given in the call,
    // "WaitForMatch".
    Ask("WaitForSpin", &WoppleParticipantLogic::WaitForMatch);
    Lua("part:SignalGameLogic('WaitForMatch', 'cell clicked', { cellSelectionData = "
        "WoppleCellView_BuildCellClickEventData(1, 2, 3, true) })");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Last(), "WaitForMatch/cell clicked");
    // The row is read back as 3 from the third argument given to the script helper.
    EXPECT_EQ(answers[0].table["cellSelectionData"]["cellPosition"]["row"].GetInteger(), 3);
}

TEST_F(ParticipantTest, TheLeverAndTheRightButtonStartTheSpin)
{
    CocoDropButton* lever = logic->GetCocoDropButton();
    // The lever is disabled first, so its being enabled afterwards shows the spin request turned
    // it on.
    lever->Disable();
    Ask("WaitForSpin", &WoppleParticipantLogic::WaitForSpin);
    EXPECT_EQ(participant->GetStateName(), "WaitForSpin");
    EXPECT_TRUE(lever->IsEnabled());
    EXPECT_TRUE(lever->IsFlashingEnabled());
    Passes(30);  // the lever slides in

    // Another button's press is left to others.
    EventRecord press = MakeEventRecord(VELK_BUTTONPRESS, 0, logic->GetCherubGirl());
    // OnEvent returns false for a press from some other button and records nothing.
    EXPECT_FALSE(participant->OnEvent(press));
    EXPECT_TRUE(answers.empty());

    Press(lever);
    EXPECT_EQ(Last(), "WaitForSpin/start spin");
    EXPECT_EQ(participant->GetStateName(), "Idle");
    // Once it has answered, the participant stops the lever's flashing.
    EXPECT_FALSE(lever->IsFlashingEnabled());

    // The right button anywhere, a bare Space and the Spin button pull the
    // lever as well; the left button does not, nor Space with Ctrl, Alt (either
    // one, AltGr as SDL or as X reports it, with Shift too) or Meta.
    auto mouse = [](int button) {
        // The click lands at (20, 580), away from the lever, to show that the position does not
        // matter.
        return [button] { ASSERT_TRUE(PushMouseButton(SDL_MOUSEBUTTONDOWN, button, 20, 580)); };
    };
    auto space = [](int modifiers) { return [modifiers] { Key(SDLK_SPACE, modifiers); }; };
    Button* spin = dynamic_cast<Button*>(logic->GetRootActor()->FindChild("spinButton", true));
    ASSERT_NE(spin, nullptr);
    // Each case gives the input, then whether it should count as pulling the lever.
    const struct
    {
        const char* what;
        std::function<void()> act;
        bool pulls;
    } cases[] = {
        {"left button", mouse(SDL_BUTTON_LEFT), false},
        {"Ctrl+Space", space(KMOD_LCTRL), false},
        {"Alt+Space, the window's", space(KMOD_LALT), false},
        // With Shift the window's Alt+Space lets it by, and the logic must refuse it.
        {"Alt+Shift+Space", space(KMOD_LALT | KMOD_LSHIFT), false},
        {"right Alt+Space", space(KMOD_RALT), false},
        {"AltGr+Space", space(KMOD_MODE), false},
        {"Meta+Space", space(KMOD_LMETA), false},
        {"right button", mouse(SDL_BUTTON_RIGHT), true},
        {"Space", space(KMOD_NONE), true},
        {"Space with Shift and NumLock", space(KMOD_LSHIFT | KMOD_NUM), true},
        {"the Spin button", [spin] { spin->ManuallyPressButton(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        // Each case resets the participant and leaves to "WaitingForGameStart", so the next Ask
        // makes a new spin request.
        participant->Start();
        logic->SetState("WaitingForGameStart");
        Ask("WaitForSpin", &WoppleParticipantLogic::WaitForSpin);
        // Thirty passes let the lever slide in again before the input.
        Passes(30);
        c.act();
        Passes(3);
        // An input that does not pull must leave no answer at all, so Last() is empty.
        EXPECT_EQ(Last(), c.pulls ? "WaitForSpin/start spin" : "");
        // The release after every case leaves the Spin button up before the next case.
        spin->ManuallyReleaseButton();
    }
}

TEST_F(ParticipantTest, CellsAnswerWithTheirTableInEachMatchRequest)
{
    WoppleBoardView* board = logic->GetBoardView(1);
    ASSERT_NE(board, nullptr);
    WoppleCellView* cell = board->GetCellView(4, 2);
    // The cell is given a clickable type so that its button answers.
    cell->SetCellType("ClickableNumber");
    const struct
    {
        const char* state;
        void (WoppleParticipantLogic::*request)();
    } requests[] = {
        {"WaitForMatch", &WoppleParticipantLogic::WaitForMatch},
        {"WaitForSuperJokerMatch", &WoppleParticipantLogic::WaitForSuperJokerMatch},
        {"WaitForCellJokerMatch", &WoppleParticipantLogic::WaitForCellJokerMatch},
    };
    for (const auto& r : requests) {
        answers.clear();
        Ask(r.state, r.request);
        // The same cell button must answer all three kinds of match request.
        Press(cell->GetCellButton());
        ASSERT_FALSE(answers.empty()) << r.state;
        const Answer& click = answers.back();
        EXPECT_EQ(click.motive, r.state);
        EXPECT_EQ(click.action, "cell clicked");
        const LuaObject position = click.table["cellSelectionData"]["cellPosition"];
        // Column 4 and row 2 come back as given to GetCellView, on board 1.
        EXPECT_EQ(position["boardIndex"].GetInteger(), 1);
        EXPECT_EQ(position["column"].GetInteger(), 4);
        EXPECT_EQ(position["row"].GetInteger(), 2);
        EXPECT_EQ(participant->GetStateName(), "Idle");
        // Leaving the state lets the next Ask enter a fresh one.
        logic->SetState("WaitingForGameStart");
    }

    // The end of the turn's countdown answers and still reaches the game logic's state.
    answers.clear();
    RequestingState* waiting = Ask("WaitForMatch", &WoppleParticipantLogic::WaitForMatch);
    // The logic is both sender and target of the countdown's end.
    PostNewEvent(WOPPLE_COUNTDOWNFINISHED, logic.get(), logic.get(), nullptr);
    Pass();
    EXPECT_EQ(Last(), "WaitForMatch/timer expired");
    // A timeout answer carries no cell data.
    EXPECT_TRUE(answers.back().table["cellSelectionData"].IsNil());
    // The participant answers but does not consume the event: the game logic's state still sees
    // it, once.
    EXPECT_EQ(waiting->countdownsSeen, 1);
}

TEST_F(ParticipantTest, EachQuestionAnswersByItsButtons)
{
    // Gives the prompts a spin count and score to work with.
    logic->SetSpinCount(18);
    logic->SetScore(12345);
    const struct
    {
        const char* state;
        void (WoppleParticipantLogic::*request)();
        const char* button;
        const char* answer;
    } cases[] = {
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpin, "buyButton", "PromptForFreeSpin/buy spin"},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpin, "useFreeSpinButton",
         "PromptForFreeSpin/use free spin"},
        // The cash-out variant answers under the plain free-spin motive.
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpinWithCashOut, "buyButton",
         "PromptForFreeSpin/buy spin"},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpinWithCashOut, "useFreeSpinButton",
         "PromptForFreeSpin/use free spin"},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpinWithCashOut, "cashOutButton",
         "PromptForFreeSpin/cash out"},
        {"PromptForBuy", &WoppleParticipantLogic::PromptForBuyWithCashOut, "buyButton", "PromptForBuy/buy spin"},
        {"PromptForBuy", &WoppleParticipantLogic::PromptForBuyWithCashOut, "cashOutButton", "PromptForBuy/cash out"},
        {"PromptForImmediateFreeSpinUsage", &WoppleParticipantLogic::PromptForImmediateFreeSpinUsage, "YesButton",
         "PromptForImmediateFreeSpinUsage/use free spin"},
        {"PromptForImmediateFreeSpinUsage", &WoppleParticipantLogic::PromptForImmediateFreeSpinUsage, "NoButton",
         "PromptForImmediateFreeSpinUsage/don't use free spin"},
        {"ProcessPirateOrTreasure", &WoppleParticipantLogic::PassOrKeepPirateOrTreasure, "passButton",
         "PassOrKeepPirateOrTreasure/pass"},
        {"ProcessPirateOrTreasure", &WoppleParticipantLogic::PassOrKeepPirateOrTreasure, "openButton",
         "PassOrKeepPirateOrTreasure/keep"},
    };
    // The questions appear as a bubble on the bucket cherub, checked after two passes.
    auto* cherub = dynamic_cast<WoppleCharacter*>(logic->GetCherubBucketGuy());
    ASSERT_NE(cherub, nullptr);
    for (const auto& c : cases) {
        answers.clear();
        Ask(c.state, c.request);
        Passes(2);
        ASSERT_TRUE(cherub->IsBubbleVisible()) << c.button;
        // A button of another question is not an answer.
        EventRecord other = MakeEventRecord(VELK_BUTTONCLICK, 0, logic->GetCherubGirl());
        // A click from the girl is not one of the question's buttons, so OnEvent returns false.
        EXPECT_FALSE(participant->OnEvent(other));
        // Find returns null for a missing button, and Press then fails the case.
        Press(Find(c.button));
        EXPECT_EQ(Last(), c.answer) << c.button;
        EXPECT_EQ(participant->GetStateName(), "Idle");
        logic->SetState("WaitingForGameStart");
        // The pirate's question stays for the treasure's scripts; send the cherub off.
        logic->KillMessage(WoppleGameMessages::GetMessageId("KEEP_OR_PASS_PIRATE_OR_TREASURE"), nullptr);
        Passes(2);
    }
}

TEST_F(ParticipantTest, ThePriceQuestionShowsTheSpinsPriceAndShare)
{
    // With a score of 1,234,567, thirty percent is 370,370.1, shown as 370,370.
    logic->SetSpinCount(19);
    logic->SetScore(1234567);
    Ask("PromptForBuy", &WoppleParticipantLogic::PromptForBuyWithCashOut);
    Passes(2);
    auto* cherub = dynamic_cast<WoppleCharacter*>(logic->GetCherubBucketGuy());
    ASSERT_NE(cherub->GetBubble(), nullptr);
    // 30 % of 1,234,567, the division truncating.
    EXPECT_NE(cherub->GetBubble()->GetText().find("370,370 points (30%)"), std::string::npos)
        << cherub->GetBubble()->GetText();

    // Answered, the question is withdrawn.
    Press(Find("cashOutButton"));
    // Thirty passes give the withdrawn bubble time to close.
    Passes(30);
    EXPECT_FALSE(cherub->IsBubbleVisible());
}

// ---------------------------------------------------------------- the automated player

namespace {

// Adds automated players that act on the fixture's logic, seeded so their choices repeat.
class AutoPlayerTest : public ParticipantTest
{
protected:
    // The player reaches the logic through a function that returns it; the seed and a rest of two
    // passes are set here for every player.
    WoppleAutoPlayer& MakePlayer(std::uint32_t seed, WoppleAutoPlayer::Options options = {})
    {
        options.seed = seed;
        options.restPasses = 2;
        WoppleClassicGameLogic* l = logic.get();
        // Each player lives in its own heap object, so the reference returned stays valid as the
        // vector grows.
        players.push_back(std::make_unique<WoppleAutoPlayer>([l] { return l; }, options));
        return *players.back();
    }

    // Every reel lands on a joker: any cell whose number shows may be matched.
    void LandJokers()
    {
        WoppleWheelSetView* reels = logic->GetWheelsView();
        // The reels are numbered from 1; each one is rebuilt and spun to its set result, and sixty
        // passes let them stop.
        for (int i = 1; i <= reels->GetNumWheels(); ++i) {
            reels->GetWheelView(i)->SetNumberOfTypedSquares(2, 1);
            reels->GetWheelView(i)->BuildStrip();
            reels->GetWheelView(i)->SetResult(2, 0);
            reels->GetWheelView(i)->Spin();
        }
        Passes(60);
    }

    // Steps the player until it clicks; what it clicked.
    std::string StepUntilClick(WoppleAutoPlayer& player, int limit = 20)
    {
        // Step returns an empty string until the player clicks; one pass runs between steps, and
        // after limit steps the result is empty.
        for (int i = 0; i < limit; ++i) {
            const std::string click = player.Step();
            if (!click.empty())
                return click;
            Pass();
        }
        return std::string();
    }

    std::vector<std::unique_ptr<WoppleAutoPlayer>> players;
};

} // namespace

TEST_F(AutoPlayerTest, ItPullsTheLeverAndClicksOnlyCellsThatMayBeMatched)
{
    WoppleAutoPlayer& player = MakePlayer(5);
    Ask("WaitForSpin", &WoppleParticipantLogic::WaitForSpin);
    Passes(30);
    // The player reports a lever pull as "lever".
    EXPECT_EQ(StepUntilClick(player), "lever");
    Passes(3);
    EXPECT_EQ(Last(), "WaitForSpin/start spin");

    // Row 3 is already matched and the middle column is used: the player
    // keeps to the cells that are left.
    LandJokers();
    WoppleBoardView* board = logic->GetBoardView(1);
    // Row 3 is marked Selected and every other cell may be matched.
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            board->GetCellView(c, r)->SetCellType(r == 3 ? "Selected" : "SelectableAndClickableNumber");
    // Column 3 of board 1 is marked as used.
    logic->GetBoardRecords()[1].usedColumns[3] = true;
    for (int i = 0; i < 12; ++i) {
        answers.clear();
        Ask("WaitForMatch", &WoppleParticipantLogic::WaitForMatch);
        const std::string click = StepUntilClick(player);
        Passes(3);
        ASSERT_EQ(Last(), "WaitForMatch/cell clicked") << click;
        const LuaObject position = answers.back().table["cellSelectionData"]["cellPosition"];
        const int column = position["column"].GetInteger(), row = position["row"].GetInteger();
        // A cell click is reported as "cell board column row" and must match the position in the
        // answer.
        EXPECT_EQ(click, "cell 1 " + std::to_string(column) + " " + std::to_string(row));
        EXPECT_NE(row, 3);
        EXPECT_NE(column, 3);
        logic->SetState("WaitingForGameStart");
    }

    // No cell left: it waits for the rules to move on.
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            board->GetCellView(c, r)->SetCellType("Selected");
    answers.clear();
    Ask("WaitForMatch", &WoppleParticipantLogic::WaitForMatch);
    // With every cell Selected, twenty steps pass without a click, and no answer is sent.
    EXPECT_EQ(StepUntilClick(player), "");
    EXPECT_TRUE(answers.empty());
}

TEST_F(AutoPlayerTest, ItsCellChoicesFollowItsSeed)
{
    LandJokers();
    WoppleBoardView* board = logic->GetBoardView(1);
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            board->GetCellView(c, r)->SetCellType("SelectableAndClickableNumber");
    // Each run makes a new player with the given seed and records the six cells it clicks on six
    // match requests.
    auto play = [this](std::uint32_t seed) {
        WoppleAutoPlayer& player = MakePlayer(seed);
        std::vector<std::string> clicks;
        for (int i = 0; i < 6; ++i) {
            Ask("WaitForMatch", &WoppleParticipantLogic::WaitForMatch);
            clicks.push_back(StepUntilClick(player));
            Passes(3);
            logic->SetState("WaitingForGameStart");
        }
        return clicks;
    };
    const std::vector<std::string> first = play(11);
    // The same seed gives the same six clicks, and another seed gives a different sequence.
    EXPECT_EQ(play(11), first);
    EXPECT_NE(play(12), first);
}

TEST_F(AutoPlayerTest, ItAnswersEachQuestionAsItsOptionsSay)
{
    logic->SetSpinCount(18);
    logic->SetScore(5000);
    // Default options use free spins and do not cash out; cashing turns cashing out on, and buying
    // turns free spins off.
    WoppleAutoPlayer::Options cashing;
    cashing.cashOut = true;
    WoppleAutoPlayer::Options buying;
    buying.useFreeSpins = false;
    const struct
    {
        const char* state;
        void (WoppleParticipantLogic::*request)();
        WoppleAutoPlayer::Options options;
        const char* answer;
    } cases[] = {
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpin, {}, "PromptForFreeSpin/use free spin"},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpin, buying, "PromptForFreeSpin/buy spin"},
        // Cashing out is only ever taken where it is offered.
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpin, cashing, "PromptForFreeSpin/use free spin"},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpinWithCashOut, {},
         "PromptForFreeSpin/use free spin"},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpinWithCashOut, cashing,
         "PromptForFreeSpin/cash out"},
        {"PromptForBuy", &WoppleParticipantLogic::PromptForBuyWithCashOut, {}, "PromptForBuy/buy spin"},
        {"PromptForBuy", &WoppleParticipantLogic::PromptForBuyWithCashOut, cashing, "PromptForBuy/cash out"},
        {"PromptForImmediateFreeSpinUsage", &WoppleParticipantLogic::PromptForImmediateFreeSpinUsage, {},
         "PromptForImmediateFreeSpinUsage/use free spin"},
        {"PromptForImmediateFreeSpinUsage", &WoppleParticipantLogic::PromptForImmediateFreeSpinUsage, buying,
         "PromptForImmediateFreeSpinUsage/don't use free spin"},
    };
    auto* cherub = dynamic_cast<WoppleCharacter*>(logic->GetCherubBucketGuy());
    int index = 0;
    for (const auto& c : cases) {
        answers.clear();
        // A new player with seed 1 and this case's options answers each question.
        WoppleAutoPlayer& player = MakePlayer(1, c.options);
        Ask(c.state, c.request);
        // index names the failing case, since several cases share a state and request.
        EXPECT_NE(StepUntilClick(player), "") << index;
        Passes(3);
        EXPECT_EQ(Last(), c.answer) << index;
        logic->SetState("WaitingForGameStart");
        // The bubble is closed by hand so the next question opens its own.
        cherub->CloseBubble();
        Passes(3);
        ++index;
    }
}
