// What the engine registers for scripts before its entry: every class under
// its parent with what its hook declares, and every global script function.

#include "support/CoreFixture.h"
#include "support/RegistrationTable.h"

#include "engine/core/ScriptFunctionRegistration.h"

namespace {

class EngineRegistrationsTest : public CoreFixture
{
};

// Hooks of other areas' classes are theirs to test ("elsewhere").
constexpr bool elsewhere = true;

const RegisteredClassRow kEngineClasses[] = {
    {"Object", "NULL", {}, {}, elsewhere},
    {"Actor", "Object", {}, {}, elsewhere},
    {"ActorGroup", "Object", {}, {}},
    {"Button", "Actor", {}, {}, elsewhere},
    {"RadioButton", "Button", {}, {}, elsewhere},
    {"RadioButtonGroup", "ActorGroup", {}, {}},
    {"RadioButtonGrid", "Grid", {}, {}, elsewhere},
    {"Script", "Object", {}, {"Delay"}},
    {"Application", "Object", {}, {}, elsewhere},
    {"Label", "Actor", {}, {}, elsewhere},
    {"AmbientLoop", "Actor", {}, {}, elsewhere},
    {"SpeechBubble", "Actor", {}, {}, elsewhere},
    {"NoteBubble", "Actor", {}, {}, elsewhere},
    {"ScoreFlashBehavior", "Actor", {}, {}, elsewhere},
    {"LinearFader", "Actor", {}, {}, elsewhere},
    {"Border", "Actor", {}, {}},
    {"Player", "Object", {}, {}},
    {"Screen", "Actor", {}, {}},
    {"TopRecordsView", "Actor", {}, {}, elsewhere},
    {"NoteManager", "Actor", {}, {}, elsewhere},
    {"CardView", "Actor", {}, {}},
    {"Font", "Object", {}, {}, elsewhere},
    {"Dialog", "Actor", {}, {}, elsewhere},
    {"TextBox", "Actor", {}, {}, elsewhere},
    {"Grid", "Actor", {}, {}, elsewhere},
    {"Particle", "Actor", {}, {}, elsewhere},
    {"ParticleTemplate", "Object", {}, {}, elsewhere},
    {"ParticleEmitter", "Actor", {}, {}, elsewhere},
    {"IdenticalParticleEmitter", "ParticleEmitter", {}, {}, elsewhere},
    {"BufferedIdenticalParticleEmitter", "IdenticalParticleEmitter", {}, {}, elsewhere},
    {"ScoreCounter", "Actor", {}, {}, elsewhere},
    {"LayoutManager", "Object", {}, {}},
    {"GridLayout", "LayoutManager", {}, {}, elsewhere},
    {"Scrollbar", "Actor", {}, {}, elsewhere},
    {"ViewableTransition", "Actor", {}, {}},
    {"FadeTransition", "ViewableTransition", {}, {}, elsewhere},
    {"Logic", "Object", {}, {}},
};

const char* const kEngineScriptFunctions[] = {
    "GetGlobalCenterPoint", "NameOfEvent", "TypeOfEvent", "CreateObject", "StackDump", "logprint",
    "getPropertiesFromClassAndResourceNames", "PrintClassTree", "AppQuit", "AppPostEvent", "ShowFPS",
    "CapFramerate", "WriteConfig", "EnableUnicode", "ShowMemUsage", "LogResourceUsage", "CreateLinearFader",
    "CreateDirectory", "IsDirectory", "chdir", "PrintActorInfo", "VelkGetOpenFileName", "SetCurrentPlayerFromGuid",
    "SetCurrentPlayerFromIndex", "LoadGameData", "Do_Serialize", "SerializeToString", "Load", "SwitchToScreen",
    "RefreshRecordsFromPlayers", "AddScoreRecords", "AddWordRecords", "PlaySound", "IsPlaying", "PlayMidi",
    "LoopMidi", "StopMidi", "LoadData", "SaveData", "RebuildRatingsList",
};

} // namespace

TEST_F(EngineRegistrationsTest, EveryClassAndScriptFunctionIsRegisteredAsListed)
{
    for (const RegisteredClassRow& row : kEngineClasses)
        ExpectRegisteredAsListed(row);

    // The buffered emitter shares its parent's hook, so scripts see the same names.
    ClassManager* manager = ClassManager::GetInstance();
    Class* buffered = manager->GetClass("BufferedIdenticalParticleEmitter");
    Class* identical = manager->GetClass("IdenticalParticleEmitter");
    ASSERT_NE(identical->GetHook(), nullptr);
    EXPECT_EQ(buffered->GetHook(), identical->GetHook());

    for (const char* name : kEngineScriptFunctions)
        EXPECT_TRUE(state.GetGlobal(name).IsFunction()) << name;
    // Delay reaches scripts only as a method of script objects.
    EXPECT_TRUE(state.GetGlobal("Delay").IsNil());
}

TEST_F(EngineRegistrationsTest, ScriptsCreateALogicByItsClassName)
{
    Run("_logic = CreateObject({ class = 'Logic', name = 'Sequence' })");
    Object* logic = Object::FromLuaObject(state.GetGlobal("_logic"));
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->GetClass()->GetName(), "Logic");
    EXPECT_EQ(logic->GetName(), "Sequence");
    delete logic;
}
