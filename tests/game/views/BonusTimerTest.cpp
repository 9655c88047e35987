// The bonus timer's sign: quick matches raise the bonus it shows, a wait
// makes it flash and then go, and the rules' spin end and pause.

#include "BoardTestSupport.h"
#include "engine/core/CoreHost.h"
#include "engine/ui/Label.h"
#include "game/views/WoppleBonusTimer.h"

using namespace boardtest;

namespace {

// Creates a bonus timer from its "WoppleBonusTimerDefaults" template and adds it to the board's
// screen, so that the main loop's passes drive it.
class BonusTimerTest : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        timer = dynamic_cast<WoppleBonusTimer*>(
            ClassManager::GetInstance()->InstantiateObjectFromResource("WoppleBonusTimerDefaults"));
        ASSERT_NE(timer, nullptr);
        screen->AddChild(timer);
    }

    // A match reaches the timer as a WOPPLE_MAKEMATCH event sent to it.
    void Match() { SendEvent(timer, WOPPLE_MAKEMATCH, 0, nullptr, nullptr); }
    std::string State() const { return timer->GetStateName(); }
    std::string Shown() const { return timer->GetScoreLabel()->GetText(); }
    // Passes of the main loop for the milliseconds, a frame being 32 ms.
    void Wait(int milliseconds) { Passes(milliseconds / 32 + 1); }

    WoppleBonusTimer* timer = nullptr;
};

TEST_F(BonusTimerTest, TheTemplateSignStartsHiddenAndInactive)
{
    EXPECT_EQ(State(), "Inactive");
    EXPECT_FALSE(timer->IsVisible());
    ASSERT_NE(timer->GetScoreLabel(), nullptr);
    ASSERT_NE(timer->GetSignImage(), nullptr);
    EXPECT_EQ(timer->GetShaderType(), 4);
    EXPECT_EQ(timer->timeToAppear, 3000);
    EXPECT_EQ(timer->flashLength, 160);
}

TEST_F(BonusTimerTest, QuickMatchesClimbTheScoreTableAndStayOnItsLastEntry)
{
    Match();
    EXPECT_EQ(State(), "WaitingToActivate");
    Pass();
    EXPECT_FALSE(timer->IsVisible()) << "one match only starts the wait";
    // Each further match within the time: the bonus offered and shown.
    const int expected[] = {100, 200, 300, 500, 800, 1300, 1800, 2800, 2800, 2800};
    for (int step = 0; step < 10; ++step) {
        Wait(500);
        Match();
        EXPECT_EQ(State(), "Active");
        EXPECT_EQ(timer->GetScore(), expected[step]) << "quick match " << step + 2;
        EXPECT_EQ(Shown(), std::to_string(expected[step]));
    }
    EXPECT_TRUE(timer->IsVisible());
    EXPECT_TRUE(timer->WasActivated());
    EXPECT_EQ(timer->GetScoreIndex(), 10);
}

TEST_F(BonusTimerTest, TooSlowASecondMatchLetsTheWaitLapse)
{
    Match();
    // 3008 ms is past the 3000 ms timeToAppear, so the wait that the first match began has lapsed.
    Wait(3000);
    EXPECT_EQ(State(), "Inactive");
    Match();
    EXPECT_EQ(State(), "WaitingToActivate");
    EXPECT_FALSE(timer->WasActivated());
}

TEST_F(BonusTimerTest, AWaitingSignFlashesAMatchStopsItAndWithoutOneItGoes)
{
    Match();
    Match();
    ASSERT_EQ(State(), "Active");
    // After about two seconds with no match, an active sign starts flashing.
    Wait(2000);
    ASSERT_EQ(State(), "Flashing");
    // The flash alternates 64 and 255 every 160 ms.
    std::set<int> alphas;
    // Twelve passes, about 384 ms, take in at least two 160 ms flips, so both alphas are seen. The
    // sign image must carry the same alpha.
    for (int i = 0; i < 12; ++i) {
        Pass();
        alphas.insert(timer->GetAlpha());
        EXPECT_EQ(timer->GetSignImage()->GetAlpha(), timer->GetAlpha());
    }
    EXPECT_EQ(alphas, (std::set<int>{64, 255}));

    // A match now stops the flashing, back at full strength, the score unchanged.
    Match();
    EXPECT_EQ(State(), "Active");
    EXPECT_EQ(timer->GetAlpha(), 255);
    // A match during flashing keeps the score it had, 100, the first entry.
    EXPECT_EQ(timer->GetScore(), 100);

    Wait(2000);
    ASSERT_EQ(State(), "Flashing");
    // With no match, a further second of flashing ends the sign, which then fades to alpha 0.
    Wait(1000);
    EXPECT_EQ(State(), "Inactive");
    EXPECT_TRUE(timer->HasExpired());
    Passes(12);
    EXPECT_EQ(timer->GetAlpha(), 0) << "faded away";
}

TEST_F(BonusTimerTest, TheEndOfASpinLeavesThreeSecondsForAMatchThatStartsANewWait)
{
    Match();
    Match();
    // Once a spin ends, a match within three seconds starts a new wait rather than raising the
    // bonus.
    timer->SpinCompleted();
    EXPECT_EQ(State(), "SpinCompleted");
    Wait(2500);
    Match();
    EXPECT_EQ(State(), "WaitingToActivate");

    timer->SpinCompleted();
    // Without a match, three seconds after the spin's end the sign goes inactive.
    Wait(3000);
    EXPECT_EQ(State(), "Inactive");
}

TEST_F(BonusTimerTest, PausingHoldsTheClockOfAWaitAndNothingElse)
{
    // While inactive there is nothing to pause, so Pause leaves it unpaused.
    timer->Pause();
    EXPECT_FALSE(timer->IsPaused()) << "nothing to pause while inactive";

    Match();
    timer->Pause();
    EXPECT_TRUE(timer->IsPaused());
    // While paused, five seconds pass without the wait lapsing. After Resume, the full three
    // seconds do lapse it.
    Wait(5000);
    EXPECT_EQ(State(), "WaitingToActivate");
    timer->Resume();
    EXPECT_FALSE(timer->IsPaused());
    Wait(3000);
    EXPECT_EQ(State(), "Inactive");
}

} // namespace
