// A round that has ended keeps its result when the game is left in the
// seconds before its results come: leaving the game screen, or a quit taken
// while the window was in the background, writes it, once and with no dialog;
// a round left before its end writes nothing.

#include "GameTestSupport.h"
#include "engine/runtime/TopRecords.h"
#include "game/shell/WoppleGameStart.h"
#include "game/shell/WopplePlayer.h"

using namespace gametest;

namespace {

class RoundEndedOnLeavingTest : public GameFixture
{
protected:
    void SetUp() override
    {
        Start({"--noprecache"}, true);
        player = dynamic_cast<WopplePlayer*>(PlayerManager::GetInstance()->GetCurrentPlayer(1));
        ASSERT_NE(player, nullptr);
        player->GetTable().SetString("Name", "Ana");
        // As the menu's Classic button chooses it.
        player->GetOptionsTable().SetString("game.mode", "Classic");
        screen = dynamic_cast<WoppleGameScreen*>(manager->GetScreen("GameScreen"));
        ASSERT_NE(screen, nullptr);
        screen->MarkTipShown("ClassicGame", "levelIntroDialog");
        manager->SwitchToScreen("MenuScreen");
        Passes(3);
    }

    // A Classic round with that score, moved on to the state.
    WoppleOldSchoolBaseLogic* ClassicRoundIn(const std::string& state, std::int64_t score)
    {
        EXPECT_TRUE(StartClassicGame());
        Pass();
        auto* gameManager = dynamic_cast<WoppleGameLogicManager*>(screen->GetGameLogic());
        auto* logic = gameManager ? dynamic_cast<WoppleOldSchoolBaseLogic*>(gameManager->GetCurrentGame()) : nullptr;
        if (!logic) {
            ADD_FAILURE() << "no Classic round";
            return nullptr;
        }
        logic->SetCurrentParticipant(0);
        logic->SetScore(score, 0);
        if (!state.empty())
            logic->SetState(state);
        Pass();
        return logic;
    }

    // Ana's entries in the Classic top list.
    int ClassicEntries() const
    {
        TopRecordsList* list = TopRecordsManager::GetInstance()->FindList("Top Classic Scores");
        const int guid = player->GetTable()["guid"].GetInteger();
        int count = 0;
        for (int i = 0; list && i < list->GetNumRecords(); ++i)
            count += list->GetRecord(i).GetTable()["playerGuid"].GetInteger() == guid ? 1 : 0;
        return count;
    }

    WopplePlayer* player = nullptr;
    WoppleGameScreen* screen = nullptr;
};

TEST_F(RoundEndedOnLeavingTest, LeavingTheScreenKeepsARoundThatHasEndedOnce)
{
    const struct
    {
        const char* state;
        int entries;
    } cases[] = {
        {"", 0},  // still before its first spin
        {"EndGameTransition", 1},
        {"ProcessFullBoards", 1},
        {"ProcessEndGame", 1},  // recorded as it came, nothing more on leaving
    };
    std::int64_t score = 29600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const int before = ClassicEntries();
        ASSERT_NE(ClassicRoundIn(c.state, ++score), nullptr);
        const std::size_t dialogs = screen->GetDialogs().size();
        // As the quit dialog's okay leaves a Classic game.
        WoppleGameLogic::GoToScreen("MenuScreen");
        Pass();
        ASSERT_EQ(screen->GetGameLogic(), nullptr);
        EXPECT_EQ(ClassicEntries() - before, c.entries);
        EXPECT_EQ(screen->GetDialogs().size(), dialogs) << "no dialog for a game that is gone";
        EXPECT_FALSE(app->IsGamePaused());
    }
}

TEST_F(RoundEndedOnLeavingTest, AQuitInTheBackgroundKeepsTheRoundBeforeTheSave)
{
    ASSERT_NE(ClassicRoundIn("EndGameTransition", 29600), nullptr);
    app->DoPauseApp(true);
    Pass();
    app->Quit();
    Pass();
    // A paused pass does not leave the screens: the game is still on it.
    ASSERT_NE(screen->GetGameLogic(), nullptr);
    app->EndLoop();
    EXPECT_EQ(ClassicEntries(), 1);
    EXPECT_TRUE(screen->GetDialogs().empty());
}

} // namespace
