#include "platform/console/Interrupts.h"

#include "platform/console/DescriptorConsole.h"
#include "platform/lua/ScriptInterruption.h"

#include <pthread.h>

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
volatile sig_atomic_t g_TerminationReason = 0;
volatile sig_atomic_t g_Quitting = 0;
std::atomic<long long> g_RequestedAt{0};
// The first signal of the request (it may have come from the display): the
// grace after which a second one ends the process counts from it.
std::atomic<long long> g_FirstSignalAt{0};
std::atomic<int> g_GraceMilliseconds{1500};
// Set before SIGHUP is sent to the main thread for the display's loss.
std::atomic<bool> g_DisplayLostPending{false};
std::atomic<bool> g_Installed{false};
static_assert(std::atomic<long long>::is_always_lock_free);

pthread_t g_MainThread;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
struct sigaction g_Previous[kSignalCount];

// clock_gettime is async-signal-safe. Never 0, which stands for none.
long long NowMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
}

bool WithinGrace(long long since)
{
    return NowMilliseconds() - since < g_GraceMilliseconds.load();
}

// The watch of a request to end: the script running past the grace is the one
// that holds it up.
const char* GraceOver()
{
    if (g_Termination == kTerminationRequested && !g_Quitting && !WithinGrace(g_RequestedAt.load()))
        return "the program is ending";
    return nullptr;
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    // The scripts to break run in the main thread, and what the handler reads
    // of them is the main thread's: a signal another thread took goes there.
    if (!pthread_equal(pthread_self(), g_MainThread)) {
        pthread_kill(g_MainThread, signal);
        errno = savedErrno;
        return;
    }
    const bool displayLost = signal == SIGHUP && g_DisplayLostPending.exchange(false);
    if (g_Termination == kNoTermination && signal == SIGINT && g_ChunkRunning && !g_BreakingChunk) {
        g_BreakingChunk = 1;
        ScriptInterruption::Start("interrupted!");
    } else if (g_Termination == kNoTermination) {
        g_RequestedAt = NowMilliseconds();
        if (!displayLost)
            g_FirstSignalAt = g_RequestedAt.load();
        g_TerminationReason = displayLost ? Interrupts::kDisplayLost : signal;
        g_Termination = kTerminationRequested;
        if (!g_Quitting)
            ScriptInterruption::Watch(GraceOver);
    } else if (displayLost) {
        // The same request, or one already taken: the program is ending anyway.
    } else if (g_FirstSignalAt.load() == 0) {
        g_FirstSignalAt = NowMilliseconds();
    } else if (!WithinGrace(g_FirstSignalAt.load())) {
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
    g_MainThread = pthread_self();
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
        g_Installed = false;
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &g_Previous[i], nullptr);
    }
    ScriptInterruption::Attach(nullptr);
    g_ChunkRunning = 0;
    g_BreakingChunk = 0;
    g_Termination = kNoTermination;
    g_TerminationReason = 0;
    g_Quitting = 0;
    g_FirstSignalAt = 0;
    g_DisplayLostPending = false;
}

void SetGrace(int milliseconds)
{
    g_GraceMilliseconds = milliseconds;
}

void RequestEndForLostDisplay()
{
    // Only the main thread's scripts can be hooked safely: the request goes
    // there as a signal, which also wakes it from a wait.
    if (!g_Installed)
        return;
    g_DisplayLostPending = true;
    pthread_kill(g_MainThread, SIGHUP);
}

void BeginQuit()
{
    g_Quitting = 1;
    ScriptInterruption::Unwatch();
    // A script broken for the end and the request not yet taken: the quit's
    // own scripts run whole all the same.
    if (g_Termination == kTerminationRequested && !g_BreakingChunk)
        ScriptInterruption::Stop();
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
    return g_TerminationReason;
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
