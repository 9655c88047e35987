// What the game registers for scripts before its entry: each of its classes
// under its parent with what its hook declares, and its script functions.

#include "support/CoreFixture.h"
#include "support/EngineRegistrationTable.h"

#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

// CoreFixture supplies the script state and Run used by these tests.
class WoppleRegistrationsTest : public CoreFixture
{
};

// One row per game class: its name, its parent, its lowercase property names and its capitalised
// method names. The order of rows does not matter, since the checks compare sets.
const RegisteredClassRow kGameClasses[] = {
    {"CocoDropButton", "Button", {"flashingIsEnabled"}, {}},
    {"ComboMeter", "Actor", {}, {}},
    {"PlayerPicture", "Actor", {"scaleFactor"}, {}},
    {"WoppleAIParticipantLogic", "WoppleParticipantLogic", {}, {}},
    {"WoppleCellView",
     "Actor",
     {"cellNormalLabelFgColor", "cellPatternLabelFgColor"},
     {"SetCellNumber", "SetCellType", "SetShowPattern", "SetEnableCellButton"}},
    {"WoppleBoardView", "Actor", {}, {"GetCellView", "GetNumColumns", "GetNumRows"}},
    {"WoppleBonusSquares", "Actor", {"numSquares", "squareTemplate", "rearrangeDelayTime"}, {"RearrangeAllSquares"}},
    {"WoppleBonusTimer",
     "Actor",
     {"timeToAppear", "timeToStartFlashing", "timeToExpire", "flashLength", "scoreTable"},
     {}},
    {"WoppleCardView", "CardView", {}, {}},
    {"SuperWoppleAnimation",
     "Actor",
     {"isBouncingWopple"},
     {"GetArrayOfCells", "GetArrayOfReverseCells", "SpawnParticleEmitterForCell", "PlayScoreFlash",
      "NotifyObserversOfCompletedAnimation"}},
    {"WoppleCharacter",
     "Button",
     {"bubbleType", "bubbleAlignment", "bubbleAlignTo", "bubbleAlignmentOffset", "bubblePosition"},
     {"SayWithButtons", "IsBubbleVisible"}},
    {"WoppleScreen", "Screen", {}, {}},
    {"WoppleFourBoardGameLogic", "WoppleMultiBoardBaseLogic", {}, {}},
    {"WoppleGameLogic", "Object", {}, {"GetNameOfGameMode"}},
    {"WoppleGameLogicManager", "WoppleGameLogic", {}, {}},
    {"WoppleGameScreen", "WoppleScreen", {}, {"StartParticleEmitter"}},
    {"WoppleHumanParticipantLogic", "WoppleParticipantLogic", {}, {}},
    {"WoppleMessageBoard", "Actor", {}, {}},
    {"WoppleMultiBoardBaseLogic",
     "WoppleOldSchoolBaseLogic",
     {"numberOfWopplesRequired", "numberOfSuperWopplesRequired"},
     {}},
    {"WoppleMultiBoardOutputLogic", "WoppleOutputBaseLogic", {}, {}},
    {"WoppleOldSchoolBaseLogic",
     "WoppleGameLogic",
     {"wheelMultipliers", "wheelDevils", "bounceWopples", "wheelDevilProtection", "allSpinsFree",
      "wheelWoppleVision", "timeLimitted", "levelMusic", "levelNumber", "fullBoardScore", "timePerTurn"},
     {"GetBoardView", "GetNumBoards", "StartScoreFlash", "IsCellAvailableForMatching", "SayMessage",
      "GetTreasureBoxManager"}},
    {"WoppleOutputBaseLogic", "Object", {}, {}},
    {"WoppleParticipantLogic", "Object", {}, {"SignalGameLogic"}},
    {"WopplePatternsGameLogic", "WoppleOldSchoolBaseLogic", {"patternIndex"}, {}},
    {"WopplePatternsOutputLogic", "WoppleOutputBaseLogic", {}, {}},
    {"WopplePiratesFortuneGameLogic", "WoppleOldSchoolBaseLogic", {}, {"GetHumanScore", "GetAIScore"}},
    {"WopplePlayer", "Player", {}, {}},
    {"WopplePowerupViewItem", "Button", {"powerupType"}, {}},
    {"WopplePowerupView", "Actor", {}, {}},
    {"GameRecordRow", "Actor", {}, {}},
    {"WoppleScoreRow", "GameRecordRow", {}, {}},
    {"WoppleSevenBySevenLogic", "WopplePatternsGameLogic", {}, {}},
    {"WoppleThreeBoardGameLogic", "WoppleMultiBoardBaseLogic", {}, {}},
    {"WoppleTreasureBoxManager", "Actor", {}, {"SetBoxVisible", "GetTreasureBox"}},
    {"WoppleTreasureBoxContainer",
     "Actor",
     {"cellRowForColumnBoxes", "columnBoxAlignment", "columnBoxOffset", "cellColumnForRowBoxes", "rowBoxAlignment",
      "rowBoxOffset", "cellColumnForDownwardDiagonalBoxes", "cellRowForDownwardDiagonalBoxes",
      "downwardDiagonalBoxAlignment", "downwardDiagonalBoxOffset", "cellColumnForUpwardDiagonalBoxes",
      "cellRowForUpwardDiagonalBoxes", "upwardDiagonalBoxAlignment", "upwardDiagonalBoxOffset"},
     {}},
    {"WoppleTreasureBoxAnimation",
     "Object",
     {"lootSlideTime", "lootCount", "lootCreationInterval", "lootResourceName"},
     {}},
    {"WoppleTwoBoardGameLogic", "WoppleMultiBoardBaseLogic", {}, {}},
    {"WoppleVisionLabel", "Actor", {"fgColor"}, {}},
    {"WoppleWheelView", "Actor", {"wheelNumber", "baseNumber", "wheelSize"}, {"IsAJoker"}},
    {"WoppleWheelSetView", "Actor", {}, {"GetNumWheels"}},
    {"WoppleWheelAnimation", "Actor", {"yPos", "wheelSize"}, {}},
    {"WoppleWheelProgressOverlay", "Actor", {}, {}},
};

// What hooks declare beside the table for the game's own scripts
// (scripts/game/WoppleCharacter.lua: the characters' template sets the bubble's
// style, its Talk says the speech, Scripts.GuyCherubPopIn closes the bubble).
const std::map<std::string, std::set<std::string>> kForTheGameScripts = {
    {"WoppleCharacter", {"Say", "CloseBubble", "bubbleStyle"}},
};

// What only the tools call on those objects (the picture tour, the tests that
// script the views): declared only when the tools ask for their functions
// (VELK_TOOL_FUNCTIONS=1).
const std::map<std::string, std::set<std::string>> kForTheTools = {
    {"CocoDropButton", {"Present", "Pullup"}},
    {"WoppleBoardView", {"SetWoppleVision"}},
    {"WoppleBonusTimer", {"bonusValue", "hasAppeared", "hasExpired", "level"}},
    {"WoppleCharacter", {"SayWithOneButton", "SayWithThreeButtons", "SayWithCloseButton"}},
    {"WopplePowerupView", {"AddPowerup", "UpdatePowerup", "RemovePowerup", "HasPowerup", "GetItem", "SetMultiplier"}},
    {"WoppleWheelView",
     {"BuildStrip", "SetNumberOfTypedSquares", "SetResult", "GetWheelNumber", "GetWheelType", "GetWheelTypeName",
      "ShowHilite", "HideHilite", "multiplier"}},
    {"WoppleWheelSetView", {"GetWheelView", "StartSpin"}},
    {"WoppleWheelProgressOverlay", {"SetNumPieces", "FillPiece", "IgnorePiece"}},
};

// Returns the extra names listed for a class, or an empty set when the class has no entry.
std::set<std::string> Beside(const std::map<std::string, std::set<std::string>>& names, const std::string& name)
{
    const auto found = names.find(name);
    return found == names.end() ? std::set<std::string>{} : found->second;
}

// The script globals that the game itself registers, on top of the engine's.
const char* const kGameScriptFunctions[] = {
    "WoppleCellView_BuildCellClickEventData",
    "PrintPlayerStats",
    "Debug_StartClassicGame",
    "Debug_StartQuestGame",
};

} // namespace

TEST_F(WoppleRegistrationsTest, EveryGameClassAndScriptFunctionIsRegisteredAsListedAndNothingElse)
{
    using namespace enginetables;
    for (const RegisteredClassRow& row : kGameClasses)
        ExpectRegisteredAsListed(row, Beside(kForTheGameScripts, row.name));
    std::set<std::string> classes = NamesOfRows(kEngineClasses);
    for (const std::string& name : NamesOfRows(kGameClasses))
        EXPECT_TRUE(classes.insert(name).second) << name << " is the engine's";
    // Registered classes must equal the engine's and the game's combined, so an extra or missing
    // registration fails.
    EXPECT_EQ(RegisteredClassNames(), classes);

    std::set<std::string> functions(std::begin(kEngineScriptFunctions), std::end(kEngineScriptFunctions));
    functions.insert(std::begin(kEngineScriptFunctionsBeside), std::end(kEngineScriptFunctionsBeside));
    functions.insert(std::begin(kGameScriptFunctions), std::end(kGameScriptFunctions));
    // The same exact-set check applies to script functions: the engine's, those the engine
    // declares beside them, and the game's.
    EXPECT_EQ(RegisteredScriptFunctionNames(), functions);
    for (const char* name : kGameScriptFunctions)
        EXPECT_TRUE(state.GetGlobal(name).IsFunction()) << name;
    // The tools' own functions (the tour's dialogs, the automated player) are
    // not a player's.
    for (const std::string& name : ToolFunctionNames())
        EXPECT_TRUE(state.GetGlobal(name.c_str()).IsNil()) << name;

    // A subclass sees what its ancestors declare.
    Class* sevenBySeven = ClassManager::GetInstance()->GetClass("WoppleSevenBySevenLogic");
    // WoppleSevenBySevenLogic inherits through WopplePatternsGameLogic, which gives patternIndex,
    // then WoppleOldSchoolBaseLogic (timePerTurn), then WoppleGameLogic, whose GetNameOfGameMode
    // is found as a script function.
    EXPECT_EQ(sevenBySeven->FindPropertyGetter("patternIndex")->name, "patternIndex");
    EXPECT_EQ(sevenBySeven->FindPropertyGetter("timePerTurn")->name, "timePerTurn");
    EXPECT_EQ(sevenBySeven->FindPropertyGetter("GetNameOfGameMode")->kind, PROPERTY_SCRIPT_FUNCTION);
}

TEST_F(WoppleRegistrationsTest, TheViewsToolNamesAreDeclaredOnlyWhenTheToolsAskForThem)
{
    // A player's run has none of them (above); asking twice declares nothing twice.
    ClassManager::GetInstance()->InitializeToolHooks();
    ClassManager::GetInstance()->InitializeToolHooks();
    for (const RegisteredClassRow& row : kGameClasses) {
        std::set<std::string> beside = Beside(kForTheGameScripts, row.name);
        const std::set<std::string> tools = Beside(kForTheTools, row.name);
        // Expected extras are the game-script names plus the tool names.
        beside.insert(tools.begin(), tools.end());
        ExpectRegisteredAsListed(row, beside);
        // Methods are capitalised, properties not.
        const Class* c = ClassManager::GetInstance()->GetClass(row.name);
        for (const std::string& tool : tools) {
            // The cast to unsigned char keeps isupper defined for any char value.
            const bool method = std::isupper(static_cast<unsigned char>(tool[0])) != 0;
            // A method's getter is a script function and its setter is locked; a property has
            // neither.
            EXPECT_EQ(c->FindPropertyGetter(tool)->kind == PROPERTY_SCRIPT_FUNCTION, method) << row.name << "." << tool;
            EXPECT_EQ(c->FindPropertySetter(tool)->kind == PROPERTY_LOCKED, method) << row.name << "." << tool;
        }
    }
}

TEST_F(WoppleRegistrationsTest, ScriptsNameTheOutputLogicsButOnlyAGameLogicMakesOne)
{
    // The output logic's class is visible to scripts, but scripts cannot instantiate it.
    Run("assert(Classes.WopplePatternsOutputLogic.instance and not Classes.WopplePatternsOutputLogic:canInstantiate())");
    Run("_made = CreateObject({ class = 'WoppleMultiBoardOutputLogic' })");
    // CreateObject on an output logic leaves _made nil, so no object was made.
    EXPECT_TRUE(state.GetGlobal("_made").IsNil());
}
