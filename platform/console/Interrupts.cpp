#include "platform/console/Interrupts.h"

#include "platform/console/DescriptorConsole.h"
#include "platform/lua/ScriptInterruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

enum Termination : int
{
    kNoTermination = 0,
    kTerminationRequested = 1,
    kTerminationTaken = 2,
};

// What the handlers touch.
volatile sig_atomic_t g_ChunkRunning = 0;
volatile sig_atomic_t g_BreakingChunk = 0;
volatile sig_atomic_t g_Termination = kNoTermination;
volatile sig_atomic_t g_TerminationSignal = 0;
std::atomic<long long> g_RequestedAt{0};
std::atomic<int> g_GraceMilliseconds{1500};
static_assert(std::atomic<long long>::is_always_lock_free);

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
struct sigaction g_Previous[kSignalCount];
bool g_Installed = false;

// clock_gettime is async-signal-safe.
long long NowMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool WithinGrace()
{
    return NowMilliseconds() - g_RequestedAt.load() < g_GraceMilliseconds.load();
}

// The watch of a request to end: the script running past the grace is the one
// that holds it up.
const char* GraceOver()
{
    if (g_Termination == kTerminationRequested && !WithinGrace())
        return "the program is ending";
    return nullptr;
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    if (g_Termination == kNoTermination) {
        if (signal == SIGINT && g_ChunkRunning && !g_BreakingChunk) {
            g_BreakingChunk = 1;
            ScriptInterruption::Start("interrupted!");
        } else {
            g_RequestedAt = NowMilliseconds();
            g_TerminationSignal = signal;
            g_Termination = kTerminationRequested;
            ScriptInterruption::Watch(GraceOver);
        }
    } else if (!WithinGrace()) {
        // Asked again after the grace: whatever holds the program up, it ends now.
        RestoreRawTerminal();
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = savedErrno;
}

} // namespace

namespace Interrupts {

void Install(lua_State* L)
{
    ScriptInterruption::Attach(L);
    if (g_Installed)
        return;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &g_Previous[i]);
    g_Installed = true;
}

void Uninstall()
{
    if (g_Installed) {
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &g_Previous[i], nullptr);
        g_Installed = false;
    }
    ScriptInterruption::Attach(nullptr);
    g_ChunkRunning = 0;
    g_BreakingChunk = 0;
    g_Termination = kNoTermination;
    g_TerminationSignal = 0;
}

void SetGrace(int milliseconds)
{
    g_GraceMilliseconds = milliseconds;
}

bool EndRequested()
{
    return g_Termination != kNoTermination;
}

int TakeTerminationRequest()
{
    if (g_Termination != kTerminationRequested)
        return 0;
    g_Termination = kTerminationTaken;
    ScriptInterruption::Unwatch();
    ScriptInterruption::Stop();
    return g_TerminationSignal;
}

bool ScriptBrokenForTheEnd()
{
    return g_Termination == kTerminationRequested && !g_BreakingChunk && ScriptInterruption::IsActive();
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

ConsoleChunk::ConsoleChunk()
{
    g_ChunkRunning = 1;
}

ConsoleChunk::~ConsoleChunk()
{
    g_ChunkRunning = 0;
    // The break ends with its chunk; a request to end goes on being watched.
    if (g_BreakingChunk) {
        g_BreakingChunk = 0;
        ScriptInterruption::Stop();
    }
}

} // namespace Interrupts
