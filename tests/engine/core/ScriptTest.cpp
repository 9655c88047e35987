/*
 * Drives the scripting layer the way the main loop does: scripts added to a Host's ScriptList are
 * stepped by Pass, which moves a stepped clock on by 32 ms, updates a timer manager reading that
 * clock, then runs the owner's scripts. The tests cover finishing and the queued finished event,
 * delays counted in passes, and calls made outside a running script. They also cover tag chains of
 * named scripts and bad specs, stopping by tag mid-step, error reports in the log, and the class
 * tree built from registrations. SetUp creates the timer manager before scripting starts; TearDown
 * works in reverse, dropping queued events and the owner before the timers.
 */
#include "engine/core/Script.h"

#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TimerManager.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>
#include "support/Failure.h"

namespace {

// A clock whose frame start time is whatever the test last put in now, so timers only see time
// pass when Pass moves it.
class SteppedClock : public TimerClock
{
public:
    uint32_t GetFrameStartTime() const override { return now; }
    uint32_t now = 0;
};

// Hears that a script of its subject has finished.
class Watcher : public Object
{
public:
    bool OnActorScriptFinished(Event* event) override
    {
        actors.push_back(Object::FromLuaObject((*event->payload)["actor"]));
        return true;
    }
    std::vector<Object*> actors;
};

// An owner of scripts, stepped like the main loop steps actors.
class Host : public Object
{
public:
    // The ScriptList is bound to this host as the owner its scripts run for.
    Host() : scripts(*this) {}
    ScriptList scripts;
};

class ScriptTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // The timer manager reads the stepped clock, so delays elapse only as Pass advances now.
        timers = std::make_unique<TimerManager>(clock);
        Script::InitializeScripting();
        ClearLogCache();
    }
    void TearDown() override
    {
        // Queued events are dropped before scripting shuts down, and the owner with its scripts is
        // released before the timer manager.
        host.queue.Clear();
        Script::ShutdownScripting();
        owner.reset();
        timers.reset();
        CoreFixture::TearDown();
    }
    // One main-loop pass as far as scripts go: timers, then the owner's scripts.
    void Pass()
    {
        // Each pass is 32 ms, so a 100 ms delay set on one pass is still pending after three more
        // (96 ms) and ends on the fourth (128 ms).
        clock.now += 32;
        timers->Update();
        owner->scripts.RunScripts();
    }
    LuaObject Value(const std::string& source)
    {
        // Prefixing "return" turns an expression into a chunk that leaves its value on the stack
        // for PopFrom.
        VelkLuaState::LoadStringA(state, "return " + source, 0, 1);
        return LuaObject::PopFrom(state);
    }
    SteppedClock clock;
    std::unique_ptr<TimerManager> timers;
    std::unique_ptr<Host> owner = std::make_unique<Host>();
};

} // namespace

TEST_F(ScriptTest, AScriptThatReturnsAtOnceFinishesAfterItsFirstStep)
{
    // Once is a named script: the string spec 'Once' passed to AddScript is looked up in the
    // Scripts table.
    Run("ran = 0 Scripts.Once = function(owner) ran = ran + 1 end");
    Watcher watcher;
    owner->AttachObserver(VELK_ACTORSCRIPTFINISHED, &watcher);
    Script* script = owner->scripts.AddScript(Value("'Once'"), "");
    EXPECT_FALSE(script->IsFinished());
    Pass();
    EXPECT_EQ(state.GetGlobal("ran").GetInteger(), 1);
    // A script whose function returns is finished and taken out of the list within the same pass.
    EXPECT_TRUE(owner->scripts.GetScripts().empty());
    // The finished event reaches the watcher only when the host's queue runs, not during Pass.
    host.RunPass();
    EXPECT_EQ(watcher.actors, std::vector<Object*>{owner.get()});
}

TEST_F(ScriptTest, DelayOfAHundredMillisecondsResumesOnTheFourthPass)
{
    Run("trace = '' function DelayedWork(owner, word) trace = trace .. word ScriptDelay(100) trace = trace .. ' after' "
        "ScriptBreak() trace = trace .. ' end' end");
    // Arguments added before the first step follow the owner in the call, so word receives
    // "start".
    Script* script = owner->scripts.AddScript(Value("DelayedWork"), "work");
    script->AddArgument(std::string("start"));
    Pass();
    EXPECT_EQ(state.GetGlobal("trace").GetString(), "start");
    EXPECT_TRUE(script->IsDelayed());
    for (int pass = 1; pass <= 3; ++pass) {
        Pass();
        EXPECT_EQ(state.GetGlobal("trace").GetString(), "start") << pass;
    }
    script->AddArgument(std::string("ignored"));  // too late: arguments count only before the first step
    // Fourth pass after the delay: 128 ms have passed, so the script resumes and runs on to its
    // ScriptBreak.
    Pass();
    EXPECT_EQ(state.GetGlobal("trace").GetString(), "start after");
    // One more pass runs past the break; the function returns and the script leaves the list.
    Pass();
    EXPECT_EQ(state.GetGlobal("trace").GetString(), "start after end");
    EXPECT_TRUE(owner->scripts.GetScripts().empty());
}

TEST_F(ScriptTest, DelayOutsideItsOwnStepOrAfterTheEndDoesNothing)
{
    Run("function Idle() while true do ScriptBreak() end end");
    Script* script = owner->scripts.AddScript(Value("Idle"), "");
    // Exposes the script's Lua object as the global s so Lua code can call its Delay method.
    state.GetGlobals().SetObject("s", script->GetLuaObject());
    Run("s:Delay(100)");  // not started
    EXPECT_FALSE(script->IsDelayed());
    Pass();
    Run("s:Delay(64, 'other')");  // from outside: waits without yielding anyone
    EXPECT_TRUE(script->IsDelayed());
    Pass();
    // Two passes are 64 ms, exactly the delay asked for, so the wait is over.
    Pass();
    EXPECT_FALSE(script->IsDelayed());
    Run("local ok, e = pcall(function() s:Delay('soon') end) assert(not ok and string.find(e, "
        "'Assertion failed: (env->Stack(2).IsInteger())\\nMessage: Parameter is a \"string\".', 1, true), e)");
    Run("local ok, e = pcall(function() s:Delay() end) "
        "assert(not ok and string.find(e, 'Assertion failed: (env->GetTop() >= 2)', 1, true), e)");
    // Assigning to a method of a script object raises an error.
    Run("local ok, e = pcall(function() s.Delay = 1 end) assert(not ok)");
    // Delay is a method of script objects only.
    EXPECT_TRUE(state.GetGlobal("Delay").IsNil());
    Run("assert(type(s.Delay) == 'function')");
}

TEST_F(ScriptTest, NamesChainIntoTagsAndBadSpecsFail)
{
    Run("Scripts.Final = { code = function() end, tags = { 'fromTable' } } Scripts.Middle = 'Final' Scripts.Outer = 'Middle' "
        "Scripts.Loop = 'Loop'");
    // Constructed directly, with no list or owner, only to read the tags its spec resolves to.
    Script chained(Value("'Outer'"));
    // Each name on the chain Outer, Middle, Final becomes a tag, as do the tags listed in the
    // final table.
    EXPECT_TRUE(chained.HasTag("Outer"));
    EXPECT_TRUE(chained.HasTag("Middle"));
    EXPECT_TRUE(chained.HasTag("fromTable"));
    EXPECT_TRUE(chained.HasTag("Final"));
    EXPECT_TRUE(Script::IsANamedScript("Outer"));
    EXPECT_FALSE(Script::IsANamedScript("Nothing"));
    // A name whose entry is its own name would resolve forever, so both lookup and construction
    // fail with an assertion.
    EXPECT_EQ(FailureOf([&] { Script::IsANamedScript("Loop"); }),
              "Assertion failed: (scriptName != scriptSpec.GetString())\nMessage: Self referential script detected: Loop");

    EXPECT_EQ(FailureOf([&] { Script s(Value("'Loop'")); }),
              "Assertion failed: (! scriptSpec.IsString() || strcmp(scriptName, scriptSpec.GetString()) != 0)\nMessage: "
              "Self referential script detected: Loop");
    // A table spec needs a function under code; specs of other types fail with a message naming
    // the type.
    EXPECT_EQ(FailureOf([&] { Script s(Value("{ code = 5 }")); }), "Assertion failed: (scriptSpec[\"code\"].IsFunction())");
    EXPECT_EQ(FailureOf([&] { Script s(Value("'Missing'")); }),
              "Error initializing the named Script, \"Missing\".  scriptSpec cannot be a \"nil\".");
    EXPECT_EQ(FailureOf([&] { Script s(Value("12")); }),
              "Error initializing an unnamed Script.  scriptSpec cannot be a \"number\".");
}

// The Lua function registered below is a lambda without captures, so it reaches the owner through
// this global; the test resets it at its end.
Host* g_Stopping = nullptr;

TEST_F(ScriptTest, StoppingByTagDuringAStep)
{
    g_Stopping = owner.get();
    state.GetGlobals().Register("StopTagged", [](lua_State* L) -> int {
        g_Stopping->scripts.StopScriptsWithTag(lua_tostring(L, 1));
        return 0;
    });
    Run("count = 0 function Stopper() StopTagged('tagged') ScriptBreak() StopTagged('self') count = count + 100 end "
        "function Counter() while true do count = count + 1 ScriptBreak() end end");
    // Scripts run in the order they were added, so Stopper steps before both counters.
    owner->scripts.AddScript(Value("Stopper"), "self");
    owner->scripts.AddScript(Value("Counter"), "tagged");
    owner->scripts.AddScript(Value("Counter"), "other");
    Pass();  // the stopper removes the tagged counter before its turn
    EXPECT_EQ(state.GetGlobal("count").GetInteger(), 1);
    Pass();  // and then itself, finishing its own step safely
    // Second pass: Stopper resumes, stops itself, still adds 100, and the untagged counter adds 1,
    // giving 1 + 100 + 1 = 102.
    EXPECT_EQ(state.GetGlobal("count").GetInteger(), 102);
    ASSERT_EQ(owner->scripts.GetScripts().size(), 1u);
    EXPECT_TRUE(owner->scripts.GetScripts()[0]->HasTag("other"));
    g_Stopping = nullptr;
}

TEST_F(ScriptTest, ErrorsAreReportedWithFileLineAndReason)
{
    host.AddResource("Foo.lua", "\n\n\n\n\n\n\n\n\n\n\nfunction Broken() error('the reel fell off') end");
    VelkLuaState::DoResourceFile(state, "Foo.lua");
    Script* script = owner->scripts.AddScript(Value("Broken"), "");
    // Run raises a failure carrying the Lua error text, marks the script finished and logs the
    // formatted report.
    EXPECT_NE(FailureOf([&] { script->Run(); }).find("the reel fell off"), std::string::npos);
    EXPECT_TRUE(script->IsFinished());
    std::vector<std::string> lines = GetCachedLogLines();
    EXPECT_EQ(lines.back(),
              "Exception thrown in Script.\n\tFilename:\tFoo.lua\n\tLine Num:\t12\n\tReason:\t\tthe reel fell off\n\n");

    // A message with no file and line position is reported with both as Unknown.
    ReportScriptError("no position here");
    EXPECT_EQ(GetCachedLogLines().back(),
              "Exception thrown in Script.\n\tFilename:\tUnknown\n\tLine Num:\tUnknown\n\tReason:\t\tno position here\n\n");
}

TEST_F(ScriptTest, BreakAndDelayFailOutsideAScript)
{
    Run("local ok, e = pcall(ScriptBreak) "
        "assert(not ok and string.find(e, 'ScriptBreak() must be called from within a running script.', 1, true), e)");
    Run("local ok, e = pcall(ScriptDelay, 10) "
        "assert(not ok and string.find(e, 'ScriptDelay() must be called from within a running script.', 1, true), e)");
    // Anim.Delay builds a {'delay', ms} table instead of yielding, and raises an error for a
    // non-number.
    Run("assert(Anim.Delay(40)[1] == 'delay' and Anim.Delay(40)[2] == 40) assert(not pcall(Anim.Delay, 'x'))");
}

TEST_F(ScriptTest, DeletingADelayedScriptFreesItsTimer)
{
    Run("function Waits() ScriptDelay(500) end");
    Script* script = owner->scripts.AddScript(Value("Waits"), "gone");
    Pass();
    EXPECT_TRUE(script->IsDelayed());
    // Stopping by tag deletes the delayed script while its 500 ms timer is still pending.
    owner->scripts.StopScriptsWithTag("gone");
    // Twenty passes are 640 ms, past the 500 ms the timer was set for.
    for (int i = 0; i < 20; ++i)
        Pass();  // the freed timer never reaches the deleted script
}

TEST_F(ScriptTest, EveryRegistrationTakesEffectAtStartUp)
{
    // Every registered script function must be a Lua global once the fixture has started.
    for (const ScriptFunctionRegistration::Entry& entry : ScriptFunctionRegistration::GetList())
        EXPECT_TRUE(state.GetGlobal(entry.name).IsFunction()) << entry.name;
    ClassManager* manager = ClassManager::GetInstance();
    for (Class* c : manager->GetClasses()) {
        // The one class with parent name "NULL" must be Object; every other class links to the
        // class its parent name resolves to.
        if (c->GetParentName() == "NULL")
            EXPECT_EQ(c->GetName(), "Object");
        else
            EXPECT_EQ(c->GetParent(), manager->GetClass(c->GetParentName())) << c->GetName();
    }
    EXPECT_NE(manager->GetClass("Script", true), nullptr);
}

TEST_F(ScriptTest, ClassTreePrintsFromObjectDown)
{
    ClearLogCache();
    Run("PrintClassTree()");
    std::vector<std::string> lines = GetCachedLogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Object\n");
    // Every class appears once, indented four blanks per level below Object.
    ClassManager* manager = ClassManager::GetInstance();
    // Equal counts, with each expected line found below, leave one printed line per class.
    EXPECT_EQ(lines.size(), manager->GetClasses().size());
    for (Class* c : manager->GetClasses()) {
        int depth = 0;
        // Depth counts parents up to the root: a class whose parent is Object has depth 1 and is
        // printed after four blanks.
        for (Class* p = c->GetParent(); p; p = p->GetParent())
            ++depth;
        std::string expected = std::string(4 * depth, ' ') + c->GetName() + "\n";
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
}
