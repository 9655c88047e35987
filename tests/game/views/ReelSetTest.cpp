// The reel set: its reels and their places, the staggered start, the event of
// each reel coming to rest, and what the rules ask of the reels.

#include "WheelTestSupport.h"
#include "engine/core/TimerManager.h"
#include "engine/ui/Button.h"

using namespace wheeltest;

namespace {

class ReelSetTest : public WheelFixture
{
protected:
    void SetUp() override
    {
        WheelFixture::SetUp();
        // The recorder is attached to every fixture set, so each test can read recorder.finished
        // for the landing events of the five default reels.
        set = MakeSet();
        set->AttachObserver(WOPPLE_WHEELANIMATIONUPDATE, &recorder);
    }

    void TearDown() override
    {
        // This mirrors SetUp: the recorder is a fixture member, so the set must stop observing
        // through it before the fixture goes away.
        set->DetachObserver(WOPPLE_WHEELANIMATIONUPDATE, &recorder);
        WheelFixture::TearDown();
    }

    // Builds every reel with the extra squares and forces each one's result.
    void Force(const std::vector<std::pair<int, int>>& results, int extraType = -1)
    {
        // Reels are numbered from 1 to GetNumWheels(), while results is read from index 0, so
        // results needs at least one pair per reel.
        for (int i = 1; i <= set->GetNumWheels(); ++i) {
            WoppleWheelView* wheel = set->GetWheelView(i);
            // Typed squares 1 to 10 are zeroed, except extraType, which gets exactly one square.
            for (int type = 1; type <= 10; ++type)
                wheel->SetNumberOfTypedSquares(type, type == extraType ? 1 : 0);
            // With the default extraType of -1, each reel instead carries one joker, multiplier,
            // devil and devil-cherub square, so results of those types can be forced.
            if (extraType < 0)
                for (int type : {WheelTypeJoker, WheelTypeMultiplier, WheelTypeDevil, WheelTypeDevilCherub})
                    wheel->SetNumberOfTypedSquares(type, 1);
            // The strip is built only after the square counts are final, and SetResult comes after
            // it.
            wheel->BuildStrip();
            // Each pair is passed as SetResult's two arguments in order, the type first and then
            // the number, as in SetResult(WheelTypeNumber, 9) below.
            wheel->SetResult(results[i - 1].first, results[i - 1].second);
        }
    }

    WoppleWheelSetView* set = nullptr;
    WheelUpdateRecorder recorder;
};

TEST_F(ReelSetTest, FiveReelsTakeTheirNumbersPlacesAndFactors)
{
    ASSERT_EQ(set->GetNumWheels(), 5);
    const int zorders[] = {1, 2, 3, 2, 1};
    const int multipliers[] = {2, 3, 5, 3, 2};
    for (int i = 1; i <= 5; ++i) {
        WoppleWheelView* wheel = set->GetWheelView(i);
        EXPECT_EQ(wheel->GetWheelNumberInSet(), i);
        // The base numbers step by 15: reel 1 is 1, reel 2 is 16, and reel 5 is 61.
        EXPECT_EQ(wheel->GetBaseNumber(), 15 * i - 14);
        // The z-order rises toward the middle reel, so it is drawn above its neighbours.
        EXPECT_EQ(wheel->GetZOrder(), zorders[i - 1]);
        EXPECT_EQ(wheel->GetMultiplier(), multipliers[i - 1]);
        EXPECT_EQ(wheel->GetParent(), set->GetWheelContainer());
        EXPECT_EQ(wheel->GetSetView(), set);
        EXPECT_NE(wheel->FindChild("wheelButton" + std::to_string(i)), nullptr);
    }
    // The grid puts the reels 82 pixels apart.
    EXPECT_EQ(set->GetWheelView(2)->GetX() - set->GetWheelView(1)->GetX(), 82);
}

TEST_F(ReelSetTest, SevenReelsStackTheMiddleOneHighest)
{
    WoppleWheelSetView* seven = MakeSet("{ resource = \"WoppleSevenWheelSetView\" }");
    ASSERT_EQ(seven->GetNumWheels(), 7);
    const int zorders[] = {1, 2, 3, 4, 3, 2, 1};
    const int multipliers[] = {2, 3, 2, 5, 2, 3, 2};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(seven->GetWheelView(i)->GetZOrder(), zorders[i - 1]);
        EXPECT_EQ(seven->GetWheelView(i)->GetMultiplier(), multipliers[i - 1]);
    }
    // The seven-reel set keeps the same step: 15 * 7 - 14 = 91.
    EXPECT_EQ(seven->GetWheelView(7)->GetBaseNumber(), 91);
}

TEST_F(ReelSetTest, TheLayoutsPlaceTheirReelSets)
{
    struct Case
    {
        const char* resource;
        int x, y, zorder, reels;
        const char* cover;
    } cases[] = {
        {"WoppleWheels", 191, 506, 3, 5, "wheelBackground2.png"},
        {"MultiBoardWoppleWheels", 188, 510, 2, 5, "wheelDesertBackground2.png"},
        {"SevenWoppleWheels", 195, 510, 3, 7, "wheelSmallBackground2.png"},
    };
    for (const Case& c : cases) {
        WoppleWheelSetView* placed = MakeSet(std::string("{ resource = \"") + c.resource + "\" }");
        ASSERT_NE(placed, nullptr) << c.resource;
        EXPECT_EQ(placed->GetX(), c.x) << c.resource;
        EXPECT_EQ(placed->GetY(), c.y) << c.resource;
        EXPECT_EQ(placed->GetZOrder(), c.zorder) << c.resource;
        EXPECT_EQ(placed->GetNumWheels(), c.reels) << c.resource;
        // The cover is checked on reel 2, which every layout here has.
        EXPECT_EQ(placed->GetWheelView(2)->GetWheelCover()->GetImageName(), c.cover) << c.resource;
    }
}

TEST_F(ReelSetTest, TheReelsStartOneAfterAnotherAndReportEachLanding)
{
    Force({{0, 3}, {0, 16}, {0, 45}, {0, 60}, {0, 75}});
    set->StartSpin();
    // The vectors are sized 6 so reels 1 to 5 index them directly, and -1 marks a state not yet
    // seen.
    std::vector<int> started(6, -1);
    std::vector<int> stoppedAt(6, -1);
    // 120 passes cover the whole spin: the fifth reel starts at pass 32 and stops at 32 + 34 = 66.
    for (int pass = 0; pass < 120; ++pass) {
        for (int i = 1; i <= 5; ++i) {
            const std::string state = set->GetWheelView(i)->GetStateName();
            if (state == "Spinning" && started[i] < 0)
                started[i] = pass;
            if (state == "Stopped" && stoppedAt[i] < 0)
                stoppedAt[i] = pass;
        }
        Pass();
    }
    EXPECT_EQ(started[1], 0);
    // Pass 35 is the first check after 35 Pass calls, so reel 1, running from pass 0, takes 35
    // passes.
    EXPECT_EQ(stoppedAt[1], 35);
    for (int i = 2; i <= 5; ++i) {
        // 250 ms apart, counted down 32 ms a pass.
        EXPECT_EQ(started[i] - started[i - 1], 8) << i;
        // A reel the timer starts takes its first step in that same pass.
        EXPECT_EQ(stoppedAt[i] - started[i] + 1, 35) << i;
    }
    const int expected[] = {3, 16, 45, 60, 75};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(set->GetWheelView(i)->GetWheelNumber(), expected[i - 1]);
    // One event is recorded for each landing, and only the last landing reports true.
    EXPECT_EQ(recorder.finished, (std::vector<bool>{false, false, false, false, true}));
    // After a full start, the next reel to start is one past the last reel.
    EXPECT_EQ(set->GetNextWheelToStart(), 6);

    // Again: the same timer serves the next spin.
    const std::uint32_t timer = set->GetSpinAnimationTimerID();
    recorder.finished.clear();
    set->StartSpin();
    EXPECT_EQ(set->GetSpinAnimationTimerID(), timer);
    EXPECT_GT(PassUntilStopped(set), 0);
    // The two extra passes let the landing events arrive before they are counted, much as the
    // lone-reel test passes once more before reading them.
    Passes(2);
    EXPECT_EQ(recorder.finished.size(), 5u);
}

TEST_F(ReelSetTest, ALoneReelSpinsAtOnceAndFinishes)
{
    // numberOfWheels overrides the resource's count, leaving a single reel with no one to wait
    // for.
    WoppleWheelSetView* one = MakeSet(R"({ resource = "DefaultWoppleWheelSetView", numberOfWheels = 1 })");
    WheelUpdateRecorder alone;
    one->AttachObserver(WOPPLE_WHEELANIMATIONUPDATE, &alone);
    one->GetWheelView(1)->SetResult(WheelTypeNumber, 9);
    one->StartSpin();
    EXPECT_EQ(one->GetWheelView(1)->GetStateName(), "Spinning");
    // A lone reel takes the same 35 passes as each reel in the set.
    EXPECT_EQ(PassUntilStopped(one), 35);
    Pass();
    EXPECT_EQ(one->GetWheelView(1)->GetWheelNumber(), 9);
    EXPECT_EQ(alone.finished, (std::vector<bool>{true}));
    one->DetachObserver(WOPPLE_WHEELANIMATIONUPDATE, &alone);
}

TEST_F(ReelSetTest, TheRulesQuestionsAreAnsweredFromWhatTheReelsShow)
{
    // The multipliers sit on reels 1 and 3, whose factors are 2 and 5, so the total asserted below
    // is 7; the jokers sit on reels 2 and 4.
    Force({{WheelTypeMultiplier, 0}, {WheelTypeJoker, 0}, {WheelTypeMultiplier, 0}, {WheelTypeJoker, 0},
           {WheelTypeDevilCherub, 0}});
    // Spinning reels answer Spinning and block nothing.
    set->StartSpin();
    Pass();
    // This runs one pass into the spin, before any reel has stopped.
    EXPECT_EQ(set->FindWheelOfType(WheelTypeJoker), nullptr);
    EXPECT_TRUE(set->IsTypeAllowed(WheelTypeDevil));
    ASSERT_GT(PassUntilStopped(set), 0);

    EXPECT_EQ(set->FindWheelOfType(WheelTypeJoker), set->GetWheelView(2));
    EXPECT_EQ(set->FindWheelOfType(WheelTypeSuperJoker), nullptr);
    EXPECT_EQ(set->CountJokers(), 2);
    EXPECT_EQ(set->CountAllJokers(), 2);
    EXPECT_EQ(set->GetTotalMultiplier(), 2 + 5);
    EXPECT_FALSE(set->IsTypeAllowed(WheelTypeDevil));
    EXPECT_FALSE(set->IsTypeAllowed(WheelTypeDevilCherub));
    EXPECT_TRUE(set->IsTypeAllowed(WheelTypeJoker));
    EXPECT_TRUE(set->IsTypeAllowed(WheelTypeCherub));
    EXPECT_TRUE(set->IsTypeAllowed(WheelTypeNumber));

    set->GrayOutAllButSuperJokers();
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(set->GetWheelView(i)->GetGrayTint()->IsVisible()) << i;
    set->ShowProgressOverlays();
    // ShowProgressOverlays hides the gray tints that GrayOutAllButSuperJokers showed on every
    // reel, here where no reel shows a super joker.
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(set->GetWheelView(i)->GetGrayTint()->IsVisible()) << i;
    // Once the squares are cleared, both the joker count and the total multiplier drop to 0.
    set->ClearAllSquares();
    EXPECT_EQ(set->CountJokers(), 0);
    EXPECT_EQ(set->GetTotalMultiplier(), 0);
}

TEST_F(ReelSetTest, ARandomLandingPassesBySymbolsAlreadyShown)
{
    // Every reel carries one cherub among its numbers; at most one may show it.
    for (unsigned seed : {3u, 11u, 19u, 27u}) {
        // Fixed seeds keep each random landing repeatable, so a failure names its seed.
        std::srand(seed);
        // With the cherub as extraType, Force adds no joker or devil squares, and the forced pair
        // is the same on every reel.
        Force({{12, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0}}, WheelTypeCherub);
        for (int i = 1; i <= 5; ++i)
            set->GetWheelView(i)->SetNumberOfTypedSquares(WheelTypeNumber, 1);
        // The strips are rebuilt because the number-square count changed after Force built them.
        for (int i = 1; i <= 5; ++i)
            set->GetWheelView(i)->BuildStrip();
        set->StartSpin();
        ASSERT_GT(PassUntilStopped(set), 0);
        int cherubs = 0;
        for (int i = 1; i <= 5; ++i)
            cherubs += set->GetWheelView(i)->GetWheelType(false) == WheelTypeCherub;
        EXPECT_LE(cherubs, 1) << seed;
    }
}

TEST_F(ReelSetTest, ASetWithoutReelsAnswersWithoutReadingPastThem)
{
    // A default-constructed set has no reels, so every call must answer without touching one.
    WoppleWheelSetView bare;
    bare.StartSpin();
    EXPECT_EQ(bare.CountAllJokers(), 0);
    EXPECT_EQ(bare.FindWheelOfType(WheelTypeBlank), nullptr);
    EXPECT_TRUE(bare.AreAllWheelsStopped());
    EXPECT_TRUE(bare.IsTypeAllowed(WheelTypeDevil));
    EXPECT_EQ(bare.GetWheelView(1), nullptr);
    bare.ShowGrayTints();
}

// Hears the clicks of the reels' buttons.
class ClickRecorder : public Object
{
public:
    bool OnButtonClick(const EventRecord& event) override
    {
        // data1 carries the clicked button, which is what the listener test compares against.
        clicked.push_back(static_cast<Actor*>(event.user.data1));
        return true;
    }
    std::vector<Actor*> clicked;
};

TEST_F(ReelSetTest, ClicksOnTheReelsReachTheirListener)
{
    ClickRecorder listener;
    set->AddListenerToWheelButtons(&listener);
    // Clicking reel 4 before reel 1 shows the clicks are recorded in the order they happen, not in
    // reel order.
    for (int i : {4, 1}) {
        auto* button = dynamic_cast<Button*>(set->GetWheelView(i)->GetWheelButton());
        ASSERT_NE(button, nullptr);
        button->ManuallyPressButton();
        button->ManuallyReleaseButton();
        // The two passes let each click arrive before the next button is pressed.
        Passes(2);
    }
    EXPECT_EQ(listener.clicked,
              (std::vector<Actor*>{set->GetWheelView(4)->GetWheelButton(), set->GetWheelView(1)->GetWheelButton()}));
}

TEST_F(ReelSetTest, OnlyMultipliersWithAFlashFlash)
{
    // Only reel 1's button gets a multiplierFlash child, so reel 3, which also lands on a
    // multiplier, starts no flash script.
    auto* flash = new Actor();
    flash->SetVisible(false);
    set->GetWheelView(1)->GetWheelButton()->AddChild(flash, "multiplierFlash");
    Force({{WheelTypeMultiplier, 0}, {0, 16}, {WheelTypeMultiplier, 0}, {0, 46}, {0, 61}});
    set->StartSpin();
    ASSERT_GT(PassUntilStopped(set), 0);
    set->FlashMultipliers();
    EXPECT_EQ(set->GetWheelView(1)->FindScriptsWithTag("multiplierFlash", nullptr), 1);
    EXPECT_EQ(set->GetWheelView(3)->FindScriptsWithTag("multiplierFlash", nullptr), 0);
    Pass();
    EXPECT_TRUE(flash->IsVisible());
    // The flash is shown one pass after FlashMultipliers, and within 12 more passes it is hidden
    // and its script has ended.
    Passes(12);
    EXPECT_FALSE(flash->IsVisible());
    EXPECT_EQ(set->GetWheelView(1)->FindScriptsWithTag("multiplierFlash", nullptr), 0);
}

TEST_F(ReelSetTest, ScriptsGetReelsByNumberAndNilForAnythingElse)
{
    // The reels themselves are the tools' to reach.
    ClassManager::GetInstance()->InitializeToolHooks();
    // The set's script object is published as the global wheels for the calls below.
    LuaState lua = app->GetLuaState();
    set->GetLuaObject().Push(lua);
    lua.SetGlobal("wheels");
    EXPECT_EQ(Eval("wheels:GetNumWheels()").GetInteger(), 5);
    EXPECT_EQ(Object::FromLuaObject(Eval("wheels:GetWheelView(5)")), set->GetWheelView(5));
    // An index of 0, one past the last reel, a missing argument and a string all give nil, not an
    // error.
    for (const char* call : {"wheels:GetWheelView(0)", "wheels:GetWheelView(6)", "wheels:GetWheelView()",
                             "wheels:GetWheelView('x')"})
        EXPECT_TRUE(Eval(call).IsNil()) << call;
    // A negative index from C++ gives a null pointer.
    EXPECT_EQ(set->GetWheelView(-2), nullptr);
}

} // namespace
