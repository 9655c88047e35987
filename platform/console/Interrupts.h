#pragma once

struct lua_State;

// Ctrl+C (SIGINT) and the requests to end (SIGTERM, SIGHUP, the X display
// going away) of a program whose scripts may never return. The handlers only
// set flags and a watch on the scripts (ScriptInterruption.h); the main loop
// takes a request between passes.
//
// SIGTERM, SIGHUP, SIGINT while no console chunk runs, and the display's loss
// ask the program to end the normal way. Nothing is broken for it: the
// scripts run on until the main loop takes the request. Only the script that
// holds the main loop up past the grace (1.5 s from the request), in whatever
// coroutine it runs, is broken, with "the program is ending", and every step
// fails so until the request is taken. A signal within the grace is the same
// request (a session's end sends SIGTERM and SIGHUP together); one after it
// is the signal's default action, with a raw terminal restored first,
// whatever holds the program up.
//
// Once the quit's own steps are under way (BeginQuit) nothing is broken any
// more: the quit saves everything, however long that takes. A signal then
// only starts the grace after which a second one ends the process.
//
// SIGINT while a console chunk runs breaks that chunk with "interrupted!", as
// Lua's own interpreter does, until the chunk ends, and the game goes on.
namespace Interrupts {

// What TakeTerminationRequest answers for the display's loss.
constexpr int kDisplayLost = -1;

// Installs the handlers of SIGINT, SIGTERM and SIGHUP in place of any others;
// the state is the one whose scripts they break. From the main thread.
void Install(lua_State* L);
// Puts the previous handlers back and forgets every request.
void Uninstall();

// The grace, in milliseconds (tests make it short).
void SetGrace(int milliseconds);

// A request to end for the X display's loss, from any thread: it reaches the
// main thread as a signal does, even while a script holds it up.
void RequestEndForLostDisplay();

// The quit's own steps begin (leaving the screens, saving): no request breaks
// anything from here on.
void BeginQuit();

// Whether a request to end came, taken or not. A wait on something outside
// the program (a program it started) gives up on it. Async-signal-safe.
bool EndRequested();

// The signal of a request to end not yet taken, kDisplayLost, or 0. Taking
// it ends a break of a script that held it up; the program is then ending.
int TakeTerminationRequest();
// Whether the failure being handled is that of a script broken for holding up
// a request to end: it is no fault of the program's, and the request is to be
// taken.
bool ScriptBrokenForTheEnd();
// "SIGINT", "SIGTERM" or "SIGHUP".
const char* SignalName(int signal);

// A console chunk running for the life of the object.
class ConsoleChunk
{
public:
    ConsoleChunk();
    ~ConsoleChunk();
    ConsoleChunk(const ConsoleChunk&) = delete;
    ConsoleChunk& operator=(const ConsoleChunk&) = delete;
};

} // namespace Interrupts
