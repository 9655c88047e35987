#pragma once

struct lua_State;

// Interrupting the running script from outside it, as a signal handler must:
// the request only sets a flag and hooks, and the hook raises the error inside
// whatever script runs, at its next step.
//
// - What runs is the attached state and every coroutine resumed through
//   Resume (the program's own, and Lua's coroutine.resume and coroutine.wrap
//   once TrackCoroutines has replaced them), however deep, whenever and by
//   whomever it was made. All of them are hooked, the one that runs first.
// - An interruption, once started, fails every step (call, return,
//   instruction) with its message until it is stopped, so a script that
//   catches errors cannot run on past it.
// - A watch asks a check function every thousand instructions; when the check
//   answers a message, the interruption starts with it there.
// - Nothing is interrupted inside a Hold: code that must run whole (opening,
//   committing or abandoning an output file, reading a saved file under its
//   budget) runs in one, and an interruption or watch asked for meanwhile
//   takes effect once the last hold is over.
// - Without an interruption or a watch no hook is set: scripts run at full
//   speed, and a resume costs two counter updates.
//
// Functions marked async-signal-safe may be called from a signal handler that
// interrupts the main thread (and only there: the list of what runs is the
// main thread's own); the rest belong to the main thread.
namespace ScriptInterruption {

// The state whose scripts are interrupted; null lets it go. Either way every
// interruption and watch is forgotten.
void Attach(lua_State* L);

// Starts interrupting with message, a text that lives for the rest of the run.
// Async-signal-safe.
void Start(const char* message);
// Ends the interruption: scripts run again (a watch goes on).
void Stop();
// Whether an interruption has started and not stopped: a failure now may be
// its own, and a catcher that would go on after a failure should let it pass.
bool IsActive();

// Answers the message to interrupt with, or null to let the script run on. It
// runs inside the script's hook, in the main thread.
using Check = const char* (*)();
// Starts watching with check, in place of any other. Async-signal-safe.
void Watch(Check check);
void Unwatch();

// lua_resume, with the coroutine known as running until it yields or ends.
int Resume(lua_State* T, int narg);
// Puts coroutine.resume and coroutine.wrap of the state's globals in place,
// the same as Lua's but resuming through Resume. Before any script runs: a
// script that kept Lua's own would resume out of reach.
void TrackCoroutines(lua_State* L);

// No interruption lands for the life of the object. Holds nest.
class Hold
{
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

} // namespace ScriptInterruption
