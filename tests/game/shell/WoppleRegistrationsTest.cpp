// What the game registers for scripts before its entry: each of its classes
// under its parent with what its hook declares, and its script functions.

#include "support/CoreFixture.h"
#include "support/EngineRegistrationTable.h"

#include <map>
#include <set>
#include <string>

namespace {

class WoppleRegistrationsTest : public CoreFixture
{
};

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

// What some hooks declare beside the table: what the game's own scripts, its
// views' owners and the tools call on those objects.
const std::map<std::string, std::set<std::string>> kDeclaredBeside = {
    {"CocoDropButton", {"Present", "Pullup"}},
    {"WoppleBoardView", {"SetWoppleVision"}},
    {"WoppleBonusTimer", {"bonusValue", "hasAppeared", "hasExpired", "level"}},
    {"WoppleCharacter",
     {"Say", "SayWithOneButton", "SayWithThreeButtons", "SayWithCloseButton", "CloseBubble", "bubbleStyle"}},
    {"WopplePowerupView", {"AddPowerup", "UpdatePowerup", "RemovePowerup", "HasPowerup", "GetItem", "SetMultiplier"}},
    {"WoppleWheelView",
     {"BuildStrip", "SetNumberOfTypedSquares", "SetResult", "GetWheelNumber", "GetWheelType", "GetWheelTypeName",
      "ShowHilite", "HideHilite", "multiplier"}},
    {"WoppleWheelSetView", {"GetWheelView", "StartSpin"}},
    {"WoppleWheelProgressOverlay", {"SetNumPieces", "FillPiece", "IgnorePiece"}},
};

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
    for (const RegisteredClassRow& row : kGameClasses) {
        const auto beside = kDeclaredBeside.find(row.name);
        ExpectRegisteredAsListed(row, beside == kDeclaredBeside.end() ? std::set<std::string>{} : beside->second);
    }
    std::set<std::string> classes = NamesOfRows(kEngineClasses);
    for (const std::string& name : NamesOfRows(kGameClasses))
        EXPECT_TRUE(classes.insert(name).second) << name << " is the engine's";
    EXPECT_EQ(RegisteredClassNames(), classes);

    std::set<std::string> functions(std::begin(kEngineScriptFunctions), std::end(kEngineScriptFunctions));
    functions.insert(std::begin(kEngineScriptFunctionsBeside), std::end(kEngineScriptFunctionsBeside));
    functions.insert(std::begin(kGameScriptFunctions), std::end(kGameScriptFunctions));
    EXPECT_EQ(RegisteredScriptFunctionNames(), functions);
    for (const char* name : kGameScriptFunctions)
        EXPECT_TRUE(state.GetGlobal(name).IsFunction()) << name;
    // The tools' own functions (the tour's dialogs, the automated player) are
    // not a player's.
    for (const std::string& name : ToolFunctionNames())
        EXPECT_TRUE(state.GetGlobal(name.c_str()).IsNil()) << name;

    // A subclass sees what its ancestors declare.
    Class* sevenBySeven = ClassManager::GetInstance()->GetClass("WoppleSevenBySevenLogic");
    EXPECT_EQ(sevenBySeven->FindPropertyGetter("patternIndex")->name, "patternIndex");
    EXPECT_EQ(sevenBySeven->FindPropertyGetter("timePerTurn")->name, "timePerTurn");
    EXPECT_EQ(sevenBySeven->FindPropertyGetter("GetNameOfGameMode")->kind, PROPERTY_SCRIPT_FUNCTION);
}

TEST_F(WoppleRegistrationsTest, ScriptsNameTheOutputLogicsButOnlyAGameLogicMakesOne)
{
    Run("assert(Classes.WopplePatternsOutputLogic.instance and not Classes.WopplePatternsOutputLogic:canInstantiate())");
    Run("_made = CreateObject({ class = 'WoppleMultiBoardOutputLogic' })");
    EXPECT_TRUE(state.GetGlobal("_made").IsNil());
}
