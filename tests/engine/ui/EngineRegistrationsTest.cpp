// What the engine registers for scripts before its entry: every class under
// its parent with what its hook declares, and every global script function.

#include "support/CoreFixture.h"
#include "support/EngineRegistrationTable.h"

using namespace enginetables;

namespace {

class EngineRegistrationsTest : public CoreFixture
{
};

// Registered by this test binary for its own tests, not by the engine.
const char* const kTestOnlyClasses[] = {"NotAPlayer"};

} // namespace

TEST_F(EngineRegistrationsTest, EveryClassAndScriptFunctionIsRegisteredAsListedAndNothingElse)
{
    for (const RegisteredClassRow& row : kEngineClasses)
        ExpectRegisteredAsListed(row);
    std::set<std::string> classes = RegisteredClassNames();
    for (const char* name : kTestOnlyClasses)
        classes.erase(name);
    EXPECT_EQ(classes, NamesOfRows(kEngineClasses));

    // The buffered emitter shares its parent's hook, so scripts see the same names.
    ClassManager* manager = ClassManager::GetInstance();
    Class* buffered = manager->GetClass("BufferedIdenticalParticleEmitter");
    Class* identical = manager->GetClass("IdenticalParticleEmitter");
    ASSERT_NE(identical->GetHook(), nullptr);
    EXPECT_EQ(buffered->GetHook(), identical->GetHook());

    std::set<std::string> functions(std::begin(kEngineScriptFunctions), std::end(kEngineScriptFunctions));
    functions.insert(std::begin(kEngineScriptFunctionsBeside), std::end(kEngineScriptFunctionsBeside));
    EXPECT_EQ(RegisteredScriptFunctionNames(), functions);
    for (const std::string& name : functions)
        EXPECT_TRUE(state.GetGlobal(name.c_str()).IsFunction()) << name;
    // Delay reaches scripts only as a method of script objects.
    EXPECT_TRUE(state.GetGlobal("Delay").IsNil());
}

TEST_F(EngineRegistrationsTest, TheToolsFunctionsAreGlobalsOnlyWhenTheToolsAskForThem)
{
    const std::set<std::string> tools = ToolFunctionNames();
    EXPECT_EQ(tools, (std::set<std::string>{"InjectedOpenFailure", "SaveScreenshot", "StartCommonDialog"}));
    for (const std::string& name : tools)
        EXPECT_TRUE(state.GetGlobal(name.c_str()).IsNil()) << name;
    VelkLuaState::RegisterToolFunctions(state);
    for (const std::string& name : tools)
        EXPECT_TRUE(state.GetGlobal(name.c_str()).IsFunction()) << name;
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
