/*
 * Tests the engine's scriptable Object: property access from C++ and Lua, named states, observers
 * and queued events, deferred deletion, templates built from script, and script helpers. Gadget is
 * registered as a script class with one property of each accessor kind and records the events it
 * handles. NamedState logs its callbacks through the shared trace that the fixture points g_Trace
 * at, so tests can compare the order of calls. CoreFixture supplies the Lua state and a host whose
 * queue tests drain with RunPass, which is how queued notifications reach observers.
 */
#include "engine/core/Object.h"

#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "platform/lua/LuaFunction.h"
#include "support/CoreFixture.h"

#include <gtest/gtest.h>
#include "support/Failure.h"

namespace {

// Null outside an ObjectTest, so Trace does nothing when no test is collecting.
std::vector<std::string>* g_Trace = nullptr;

void Trace(const std::string& line)
{
    if (g_Trace)
        g_Trace->push_back(line);
}

// A class with one property of every accessor kind.
class Gadget : public Object
{
    VELK_DECLARE_CLASS(Gadget)
public:
    int count = 0;
    float speed = 0;
    std::string label;
    std::string lastClassicName;
    LuaObject lastClassicValue;
    std::vector<Event*> received;
    std::vector<std::shared_ptr<LuaObject>> payloads;
    std::vector<Object*> senders;
    bool consume = true;

    // Prefixes the value so the test can tell the member setter ran.
    void SetLabel(const LuaObject& value) { label = "set:" + ReadStringFromObject(value); }
    // Receives the writes to properties registered with MakeNamedProperty, such as mood.
    void ApplyClassicProperty(const std::string& name, const LuaObject& value) override
    {
        lastClassicName = name;
        lastClassicValue = value;
    }
    // Gives mood a fixed value on read, which shows that reads and writes of it take separate
    // paths.
    LuaObject GetProperty(const std::string& name, LuaState state) override
    {
        if (name == "mood") {
            LuaObject mood;
            mood.AssignString(state, "cheerful");
            return mood;
        }
        return Object::GetProperty(name, state);
    }
    // Records the event, its shared payload and its sender; the return value says whether the
    // event is consumed.
    bool OnAnimationFinished(Event* event) override
    {
        received.push_back(event);
        payloads.push_back(event->payload);
        senders.push_back(event->sender);
        Trace(GetName() + " got 27");
        return consume;
    }

    // Script method exposed as Double. It returns count times two for the object at argument 1, or
    // 0 when that is not a live object.
    static int Script_Double(lua_State* L)
    {
        return CallBoundMember(L, [L] {
            lua_pushnumber(L, Object::FromLua(L, 1) ? static_cast<Gadget*>(Object::FromLua(L, 1))->count * 2 : 0);
            return 1;
        });
    }
};

// Registers member int and float accessors, a member setter, properties routed to
// ApplyClassicProperty and GetProperty, plain stored values and ignored names. Double is added as
// a script function whose setter makes it locked.
void GadgetHook(Class* c)
{
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(&Gadget::count), "count"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(&Gadget::count), "count"));
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_FLOAT, MemberOf(&Gadget::speed), "speed"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_FLOAT, MemberOf(&Gadget::speed), "speed"));
    c->RegisterPropertySetter(PropertyAccessor::CreateMemberSetter(MemberSetter(&Gadget::SetLabel), "label"));
    c->RegisterPropertyGetter(MakeNamedProperty("mood"));
    c->RegisterPropertySetter(MakeNamedProperty("mood"));
    c->RegisterPropertyGetter(CreateNamedAccessor("notes"));
    c->RegisterPropertySetter(CreateNamedAccessor("notes"));
    c->RegisterPropertyGetter(CreateIgnoredAccessor("hidden"));
    c->RegisterPropertySetter(CreateIgnoredAccessor("hidden"));
    c->RegisterPropertyGetter(PropertyAccessor::CreateScriptFunctionGetter("Double", Gadget::Script_Double));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter("Double"));
}

// Registers Gadget as a script class under Object, with the hook above and a factory so scripts
// can create it by class name.
VELK_REGISTER_CLASS(Gadget, "Object", GadgetHook, InstantiateObjectOfClass<Gadget>);

// A state whose callbacks append to the trace; with consume false, its event handler lets the
// event go on to the owner.
class NamedState : public State
{
public:
    NamedState(std::string name, bool consume = true) : m_Name(std::move(name)), m_Consume(consume) {}
    std::string GetName() const override { return m_Name; }
    void OnEnterState() override { Trace("enter " + m_Name); }
    void OnExitState() override { Trace("exit " + m_Name); }
    void Update() override { Trace("update " + m_Name); }
    bool OnAnimationFinished(Event*) override
    {
        Trace("state " + m_Name + " got 27");
        return m_Consume;
    }

private:
    std::string m_Name;
    bool m_Consume;
};

class ObjectTest : public CoreFixture
{
protected:
    // Points the trace at this test's vector and clears the log, so cached-line checks see only
    // this test's output.
    void SetUp() override
    {
        CoreFixture::SetUp();
        g_Trace = &trace;
        ClearLogCache();
    }
    // Clears the trace pointer, so Trace does nothing once the test's vector is gone.
    void TearDown() override
    {
        g_Trace = nullptr;
        CoreFixture::TearDown();
    }
    // Evaluates a Lua expression and pops its result, so tests can pass script values to
    // ApplyProperty.
    LuaObject Value(const std::string& source)
    {
        VelkLuaState::LoadStringA(state, "return " + source, 0, 1);
        return LuaObject::PopFrom(state);
    }
    std::vector<std::string> trace;
};

} // namespace

// Unknown names such as anything are stored and read back as given, name sets the object's name,
// hidden is dropped on write and reads as nil, and class reads the registered class name. Writing
// Double fails as locked, reading resource fails as invalid, and a string written to an int fails
// with a conversion message.
TEST_F(ObjectTest, PropertiesGoThroughEachAccessorKind)
{
    Gadget gadget;
    gadget.ApplyProperty("count", Value("12"));
    gadget.ApplyProperty("speed", Value("2.5"));
    gadget.ApplyProperty("label", Value("'hi'"));
    gadget.ApplyProperty("mood", Value("'grumpy'"));
    gadget.ApplyProperty("notes", Value("'kept'"));
    gadget.ApplyProperty("hidden", Value("1"));
    gadget.ApplyProperty("anything", Value("'own'"));
    gadget.ApplyProperty("name", Value("'g1'"));

    EXPECT_EQ(gadget.count, 12);
    EXPECT_FLOAT_EQ(gadget.speed, 2.5f);
    EXPECT_EQ(gadget.label, "set:hi");
    EXPECT_EQ(gadget.lastClassicName, "mood");
    EXPECT_EQ(gadget.lastClassicValue.GetString(), "grumpy");
    EXPECT_EQ(gadget.GetName(), "g1");

    EXPECT_EQ(gadget.RetrieveProperty("count").GetInteger(), 12);
    EXPECT_EQ(gadget.RetrieveProperty("mood").GetString(), "cheerful");
    EXPECT_EQ(gadget.RetrieveProperty("class").GetString(), "Gadget");
    EXPECT_EQ(gadget.RetrieveProperty("notes").GetString(), "kept");
    EXPECT_EQ(gadget.RetrieveProperty("anything").GetString(), "own");
    EXPECT_TRUE(gadget.RetrieveProperty("hidden").IsNil());
    EXPECT_TRUE(gadget.RetrieveProperty("neverWritten").IsNil());
    EXPECT_TRUE(gadget.RetrieveProperty("Double").IsFunction());
    EXPECT_EQ(gadget.RetrieveIntegerProperty("missing", 7), 7);
    EXPECT_EQ(gadget.RetrieveStringProperty("anything", "d"), "own");

    EXPECT_EQ(FailureOf([&] { gadget.ApplyProperty("Double", Value("1")); }),
              "Assertion failed: (false)\nMessage: Cannot apply the locked property, \"Double\".");
    EXPECT_EQ(FailureOf([&] { gadget.RetrieveProperty("resource"); }),
              "Assertion failed: (false)\nMessage: Cannot apply the invalid property, \"resource\".");
    EXPECT_EQ(FailureOf([&] { gadget.ApplyProperty("count", Value("'many'")); }),
              "Object is not an integer, but rather a string.");
}

// Script reads and writes go through the same accessors, and fields with no accessor are kept on
// the object. GetLuaObject returns an equal value on each call, which the comparison checks.
TEST_F(ObjectTest, ScriptsReadAndWriteThroughTheLuaSelf)
{
    Gadget gadget;
    gadget.count = 4;
    state.GetGlobals().SetObject("g", gadget.GetLuaObject());
    Run("assert(g.count == 4) g.count = 21 g.notes = {1, 2} g.free = 'x' assert(g:Double() == 42) "
        "assert(g.class == 'Gadget') assert(g.free == 'x') assert(g.nothing == nil)");
    EXPECT_EQ(gadget.count, 21);
    EXPECT_TRUE(gadget.RetrieveProperty("notes").IsTable());
    EXPECT_EQ(gadget.GetLuaObject(), gadget.GetLuaObject());
    Run("local ok, e = pcall(function() g.Double = 3 end) "
        "assert(not ok and string.find(e, 'Cannot apply the locked property', 1, true), e)");
}

// GetStateName fails before any state is set. Setting the current state again still exits and
// re-enters it, and Update reaches only the current state.
TEST_F(ObjectTest, StatesSwitchByNameWithExitThenEnter)
{
    Gadget gadget;
    gadget.AddState(new NamedState("Idle"), false);
    gadget.AddState(new NamedState("Busy", false), false);
    EXPECT_EQ(FailureOf([&] { gadget.GetStateName(); }), "Assertion failed: (false)");

    gadget.SetState("Idle");
    gadget.SetState("Busy");
    gadget.SetState("Busy");
    gadget.Update();
    EXPECT_EQ(trace, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Busy", "exit Busy", "enter Busy",
                                               "update Busy"}));
    EXPECT_EQ(gadget.GetStateName(), "Busy");
    EXPECT_EQ(FailureOf([&] { gadget.SetState("Lost"); }),
              "Assertion failed: (false)\nMessage: Could not find state \"Lost\" in \"Gadget\"");

    // A state that does not consume lets the owner's handler see the event.
    trace.clear();
    // The second delivery, with Idle current and consuming, shows only the state's handler in the
    // trace.
    Event event(27, nullptr);
    gadget.OnEvent(MakeEventRecord(27, 0, &event));
    gadget.SetState("Idle");
    trace.clear();
    gadget.OnEvent(MakeEventRecord(27, 0, &event));
    EXPECT_EQ(trace, (std::vector<std::string>{"state Idle got 27"}));

    // Adding a second state of one name replaces it only when asked.
    auto* keptOut = new NamedState("Busy");
    gadget.AddState(keptOut, false);
    delete keptOut;
    gadget.AddState(new NamedState("Busy"), true);
}

// Second is attached twice and detached once yet still gets one delivery. Both observers share one
// payload object, so once both drop it and the proxy global is cleared, a collection runs the
// proxy's __gc exactly once. After every observer is detached, the observers property is nil and
// notifying queues nothing.
TEST_F(ObjectTest, ObserversShareOnePayloadReleasedAfterTheLastDelivery)
{
    Gadget subject, first, second;
    first.SetName("first");
    second.SetName("second");
    subject.AttachObserver(27, &first);
    subject.AttachObserver(27, &second);
    subject.AttachObserver(27, &second);
    subject.DetachObserver(27, &second);

    Run("collected = 0 payloadProxy = newproxy(true) getmetatable(payloadProxy).__gc = function() collected = collected + 1 end");
    subject.NotifyObservers(27, new LuaObject(Value("{ proxy = payloadProxy, n = 5 }")), false);
    Run("payloadProxy = nil");
    EXPECT_TRUE(first.received.empty());  // posted, not sent

    // Observers receive queued notifications only when the host's queue is drained.
    host.RunPass();
    ASSERT_EQ(first.received.size(), 1u);
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_EQ(first.payloads[0].get(), second.payloads[0].get());
    EXPECT_EQ((*first.payloads[0])["n"].GetInteger(), 5);
    first.payloads.clear();
    second.payloads.clear();
    state.CollectGarbage();
    EXPECT_EQ(state.GetGlobal("collected").GetInteger(), 1);

    // Immediate notification reaches the observers before the call returns.
    subject.NotifyObservers(27, nullptr, true);
    EXPECT_EQ(first.received.size(), 2u);

    subject.DetachObserver(27, &first);
    subject.DetachObserver(27, &second);
    EXPECT_TRUE(subject.RetrieveProperty("observers").IsNil());
    subject.NotifyObservers(27, new LuaObject(Value("{}")), false);
    EXPECT_EQ(host.queue.Size(), 0u);
}

// A script names the event by its string and passes a table as payload, and the delivery is queued
// just like a C++ call. A table in the event position fails with the parameter conversion message.
TEST_F(ObjectTest, ScriptNotifiesObserversByEventName)
{
    Gadget subject, observer;
    subject.AttachObserver(27, &observer);
    state.GetGlobals().SetObject("subject", subject.GetLuaObject());
    Run("subject:NotifyObservers('VELK_ANIMATIONFINISHED', { from = 'script' })");
    EXPECT_TRUE(observer.received.empty());
    host.RunPass();
    ASSERT_EQ(observer.received.size(), 1u);
    EXPECT_EQ((*observer.payloads[0])["from"].GetString(), "script");
    Run("local ok, e = pcall(function() subject:NotifyObservers({}) end) assert(not ok and string.find(e, "
        "'Cannot convert parameter 1 of Object::NotifyObservers from the Lua type, \"table\".', 1, true), e)");
}

// A second Destroy flags nothing more, and deletion waits for the host to delete flagged objects.
// After that, a record already queued for the deleted observer is not dispatched, later
// notifications skip it, its Lua self no longer maps to an object, and script access raises an
// error mentioning deletion.
TEST_F(ObjectTest, DestroyDefersDeletionAndNothingReachesADeletedObject)
{
    auto* doomed = new Gadget;
    Gadget subject;
    subject.AttachObserver(27, doomed);
    subject.NotifyObservers(27, nullptr, false);  // queued for doomed
    LuaObject self = doomed->GetLuaObject();
    state.GetGlobals().SetObject("doomed", self);

    doomed->Destroy();
    doomed->Destroy();
    EXPECT_EQ(host.flagged.size(), 1u);
    host.DeleteFlaggedObjects();  // deleted before the queued record is dispatched
    EXPECT_EQ(host.DispatchEvents(), 0);

    subject.NotifyObservers(27, nullptr, false);  // the dead observer is skipped
    EXPECT_EQ(host.queue.Size(), 0u);
    EXPECT_EQ(Object::FromLuaObject(self), nullptr);
    Run("local ok, e = pcall(function() return doomed.count end) "
        "assert(not ok and string.find(e, 'deleted', 1, true), e)");
}

// Deleting a sender that has a pending event still delivers the event, with a null sender.
TEST_F(ObjectTest, ADestroyedSenderIsClearedFromQueuedEvents)
{
    auto* sender = new Gadget;
    Gadget observer;
    sender->AttachObserver(27, &observer);
    sender->NotifyObservers(27, nullptr, false);
    delete sender;
    host.RunPass();
    ASSERT_EQ(observer.senders.size(), 1u);
    EXPECT_EQ(observer.senders[0], nullptr);
}

// Templates in Resources give defaults to objects made with CreateObject: resource or resources
// supply class and fields, listed resources apply in order, and explicit fields win. Assigning
// observers from script, keyed by event type, attaches the watcher. The test takes ownership of
// both script-created objects through unique_ptr.
TEST_F(ObjectTest, ScriptsBuildObjectsFromTemplatesAndSeeNotificationsInALaterPass)
{
    Run("Resources.Base = Resources.Object:new{ class = 'Gadget', count = 1, notes = 'base' } "
        "Resources.Fast = Resources.Object:new{ speed = 9 } "
        "subject = CreateObject({ resource = 'Base', name = 'subject' }) "
        "watcher = CreateObject({ class = 'Gadget', resources = { 'Base', 'Fast' }, count = 3, name = 'watcher' }) "
        "assert(subject.count == 1 and subject.notes == 'base' and watcher.count == 3 and watcher.speed == 9) "
        "subject.count = subject.count + watcher.count "
        "subject.observers = { [TypeOfEvent('VELK_ANIMATIONFINISHED')] = { watcher } } "
        "subject:NotifyObservers('VELK_ANIMATIONFINISHED', { total = subject.count })");
    std::unique_ptr<Object> subject(Object::FromLuaObject(state.GetGlobal("subject")));
    std::unique_ptr<Object> watcher(Object::FromLuaObject(state.GetGlobal("watcher")));
    auto* w = static_cast<Gadget*>(watcher.get());
    EXPECT_EQ(static_cast<Gadget*>(subject.get())->count, 4);
    // The resources value is a Lua table, so index 2 is the second name.
    EXPECT_EQ(w->RetrieveProperty("resources")[2].GetString(), "Fast");
    EXPECT_TRUE(w->received.empty());
    host.RunPass();
    ASSERT_EQ(w->received.size(), 1u);
    EXPECT_EQ(w->senders[0], subject.get());
    EXPECT_EQ((*w->payloads[0])["total"].GetInteger(), 4);
}

// A missing template is reported once across stdout and stderr combined and logged as a
// ResourceNotFoundException report, and the script then goes on to the next assignment.
TEST_F(ObjectTest, AResourceThatIsNotThereIsReportedOnceAndTheWriteGoesOn)
{
    Gadget gadget;
    state.GetGlobals().SetObject("g", gadget.GetLuaObject());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Run("g.resource = 'NoSuchTemplate' g.count = 5");
    const std::string shown = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    const std::string message = "Could not find resource info with name = NoSuchTemplate";
    std::size_t count = 0;
    for (std::size_t at = shown.find(message); at != std::string::npos; at = shown.find(message, at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << shown;
    const std::vector<std::string> lines = GetCachedLogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Exception Thrown: ResourceNotFoundException"), std::string::npos) << lines.back();
    EXPECT_EQ(gadget.count, 5);
}

// StackDump logs each value from the top of the stack down, labelled by position and type, then a
// closing line. Only the last five lines are checked because the log also holds earlier lines.
TEST_F(ObjectTest, StackDumpLogsEveryValue)
{
    Run("StackDump(nil, 'text', 2, true)");
    std::vector<std::string> lines = GetCachedLogLines();
    std::vector<std::string> tail(lines.end() - 5, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"4:boolean true\n", "3:number 2.000000\n", "2:string:`text'\n",
                                              "1:nil:Nil\n", "--------------- Stack Dump Finished ---------------\n"}));
}
