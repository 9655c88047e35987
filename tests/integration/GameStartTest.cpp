// The game's own start-up: its scripts, its events and its first screen.

#include "ProgramFixture.h"

// Starts the real program once with a console script and checks its combined output three times
// over. ExpectInOrder only needs each expected line to come after the one before it, so other log
// lines may sit between them.
TEST_F(ProgramTest, TheGameStartsWithItsScriptsInOrderAndItsEighteenEvents)
{
    std::string output;
    // The Lua fed to the console prints the names of event numbers 56 to 75, which is one past
    // each end of the game's own 57 to 74, so both neighbours must read UNKNOWN. It then looks up
    // the level-completed event by name, counts the quest levels and prints where the bonus levels
    // start. Last it reports whether each listed class exists, and AppQuit ends the run so that
    // RunToEnd returns.
    const std::string console =
        "for type = 56, 75 do logprint(string.format('EVENT %d %s\\n', type, NameOfEvent(type))) end\n"
        "logprint('LEVELCOMPLETED IS ' .. TypeOfEvent('WOPPLE_LEVELCOMPLETED') .. '\\n')\n"
        "logprint(string.format('LEVELS %d BONUS FROM %d\\n', table.getn(WoppleQuestLevels), BonusLevelsStartAt))\n"
        "for _, name in ipairs({'WoppleScreen', 'WopplePlayer', 'GameRecordRow', 'WoppleScoreRow', 'WoppleHelpDialog', "
        "'WoppleBigHelpDialog', 'WoppleGameCompleteDialog'}) do "
        "logprint('CLASS ' .. name .. ' ' .. tostring(Classes[name] ~= nil) .. '\\n') end\n"
        "AppQuit()\n";
    // RunToEnd sends the script, closes the program's input and waits for it to exit. A nonzero
    // code stops the test here and prints everything the program wrote.
    ASSERT_EQ(RunToEnd({"--console", "-w", "--log3"}, console, output), 0) << output;

    // After the engine's scripts and the credits, the game's in their order; the texts last.
    std::vector<std::string> scripts = {"Loading script file: Player.lua\n", "Loading script file: Credits.lua\n"};
    // The expected list begins with the engine's Player.lua and Credits.lua. Each game script
    // named here is wrapped in the same "Loading script file: " form, so the order of this list is
    // the load order being checked.
    for (const char* name :
         {"WoppleColors.lua", "CocoDropButton.lua", "Experimental.lua", "MiscTemplates.lua",
          "WoppleAIParticipantLogic.lua", "WoppleAnimationResources.lua", "WoppleAnimationScripts.lua",
          "WoppleBaseLayouts.lua", "WoppleBlastScreenLayout.lua", "WoppleBoardResources.lua",
          "WoppleBonusSquares.lua", "WoppleAwardScreen.lua", "WoppleCellAnimations.lua", "WoppleCharacter.lua",
          "WoppleClassicScreenLayout.lua", "WoppleDialogs.lua", "WoppleFonts.lua", "WoppleMapScreen.lua",
          "WoppleMenuScreen.lua", "WoppleMultiBoardCellConnections.lua", "WoppleMultiBoardLayouts.lua",
          "WoppleNoteManager.lua", "WopplePatterns.lua", "WopplePatternsScreenLayout.lua",
          "WopplePiratesFortuneScreenLayout.lua", "WoppleQuestLevels.lua", "WoppleSevenBySevenScreenLayout.lua",
          "WoppleSplashScreen.lua", "WoppleTreasureBox.lua", "WoppleWheelResources.lua", "WoppleParticles.lua",
          "ComboMeter.lua", "WopplePowerupView.lua", "English.strings"})
        scripts.push_back(std::string("Loading script file: ") + name + "\n");
    // Each search starts after the previous match, so a script loaded out of the listed order
    // fails as "missing or out of order" even though its line is present.
    ExpectInOrder(output, scripts);

    // 57 to 74, and nothing on either side of them.
    ExpectInOrder(output, {"EVENT 56 UNKNOWN\n",
                           "EVENT 57 WOPPLE_BLASTCELLCLICK\n",
                           "EVENT 58 WOPPLE_BLASTWHEELFINISHED\n",
                           "EVENT 59 WOPPLE_BOARDNUMBERSGENERATED\n",
                           "EVENT 60 WOPPLE_CELLCLICK\n",
                           "EVENT 61 WOPPLE_COUNTDOWNFINISHED\n",
                           "EVENT 62 WOPPLE_LEVELCOMPLETED\n",
                           "EVENT 63 WOPPLE_PARTICIPANTACTION\n",
                           "EVENT 64 WOPPLE_PATTERNCOMPLETIONANIMATIONFINISHED\n",
                           "EVENT 65 WOPPLE_WOPPLEANIMATIONFINISHED\n",
                           "EVENT 66 WOPPLE_SUPERWOPPLEANIMATIONFINISHED\n",
                           "EVENT 67 WOPPLE_TREASUREBOXANIMATIONFINISHED\n",
                           "EVENT 68 WOPPLE_WHEELANIMATIONUPDATE\n",
                           "EVENT 69 WOPPLE_CELLENTER\n",
                           "EVENT 70 WOPPLE_CELLLEAVE\n",
                           "EVENT 71 WOPPLE_MAKEMATCH\n",
                           "EVENT 72 WOPPLE_WOPPLEREVERSEANIMATIONFINISHED\n",
                           "EVENT 73 WOPPLE_MATCHQUEUED\n",
                           "EVENT 74 WOPPLE_MATCHQUEUEEMPTY\n",
                           "EVENT 75 UNKNOWN\n",
                           "LEVELCOMPLETED IS 62\n",
                           "LEVELS 60 BONUS FROM 51\n",
                           "CLASS WoppleScreen true\n",
                           "CLASS WopplePlayer true\n",
                           "CLASS GameRecordRow true\n",
                           "CLASS WoppleScoreRow true\n",
                           // The game's dialogs are made by the game alone.
                           "CLASS WoppleHelpDialog false\n",
                           "CLASS WoppleBigHelpDialog false\n",
                           "CLASS WoppleGameCompleteDialog false\n"});

    // The game's start-up steps, the screens before the cards.
    ExpectInOrder(output, {"WoppleApp::InitGame *****************\n", "WoppleApp::AddScreens *****************\n",
                           "WoppleApp::Add WoppleSplashScreen *****************\n",
                           "WoppleApp::Add WoppleMenuScreen *****************\n",
                           "WoppleApp::Add WoppleGameScreen *****************\n",
                           "WoppleApp::Add WoppleMapScreen *****************\n",
                           "WoppleApp::Add WoppleAwardScreen *****************\n",
                           "WoppleApp::LoadAllPlayerData *****************\n"});
}
