#include "platform/os/DesktopDialog.h"

#include "platform/console/Interrupts.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/XDisplay.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool IsExecutableFile(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Milliseconds left until the deadline, -1 (no limit) without one.
int MillisecondsLeft(bool limited, Clock::time_point deadline)
{
    if (!limited)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// A wait looks this often whether the program is to end: a signal breaks
// into it only when delivered to this thread, and the audio's threads take
// signals too.
constexpr int kWaitSliceMs = 20;
// A program asked to end that is still there after this long is killed: the
// game's own end has a grace of 1.5 s, and a dialog may ignore SIGTERM.
constexpr int kEndingMs = 250;

// The program is to be ended now: the game is asked to end, or the time is up.
bool MustEnd(bool limited, Clock::time_point deadline)
{
    return Interrupts::EndRequested() || MillisecondsLeft(limited, deadline) == 0;
}

int SliceMs(bool limited, Clock::time_point deadline)
{
    const int left = MillisecondsLeft(limited, deadline);
    return left < 0 || left > kWaitSliceMs ? kWaitSliceMs : left;
}

// Whether the child has ended (and is collected); a child that cannot be
// waited for counts as ended.
bool Collected(pid_t child, int& status)
{
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return true;
        if (done == 0)
            return false;
        if (errno != EINTR)
            return true;
    }
}

// Ends the child and what it started (its process group): asked first, killed
// if it is still there shortly after.
void EndChild(pid_t child, int& status)
{
    kill(-child, SIGTERM);
    const Clock::time_point killAt = Clock::now() + std::chrono::milliseconds(kEndingMs);
    while (!Collected(child, status)) {
        if (Clock::now() >= killAt) {
            kill(-child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        poll(nullptr, 0, 10);
    }
}

// Without a title each program gives the box its own.
std::vector<std::string> ZenityArguments(const std::string& title, const std::string& text)
{
    if (title.empty())
        return {"zenity", "--error", "--no-markup", "--text=" + text};
    return {"zenity", "--error", "--no-markup", "--title=" + title, "--text=" + text};
}

std::vector<std::string> KdialogArguments(const std::string& title, const std::string& text)
{
    if (title.empty())
        return {"kdialog", "--error", text};
    return {"kdialog", "--title", title, "--error", text};
}

std::vector<std::string> XmessageArguments(const std::string& title, const std::string& text)
{
    if (title.empty())
        return {"xmessage", "-center", "-buttons", "OK:0", "-default", "OK", text};
    return {"xmessage", "-center", "-title", title, "-buttons", "OK:0", "-default", "OK", text};
}

} // namespace

DialogRunResult RunDialogProgram(const std::vector<std::string>& args, std::string& output, int timeLimitMs)
{
    const bool limited = timeLimitMs > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeLimitMs : 0);

    // Once the game is asked to end, nobody is there to answer a dialog.
    int pipeEnds[2];
    if (args.empty() || Interrupts::EndRequested() || pipe2(pipeEnds, O_CLOEXEC) != 0)
        return DialogRunResult::Declined;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // A group of its own, so that ending it ends what it started too; no
    // signal blocked, whichever thread starts it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);

    pid_t child = 0;
    int spawnError = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawnError != 0) {
        close(pipeEnds[0]);
        return spawnError == ENOENT ? DialogRunResult::NotInstalled : DialogRunResult::Declined;
    }

    // What it prints until it closes its output, then its end; out of time, or
    // with the game asked to end, it is ended.
    char buffer[4096];
    bool reading = true;
    int status = 0;
    for (;;) {
        if (MustEnd(limited, deadline)) {
            close(pipeEnds[0]);
            EndChild(child, status);
            return DialogRunResult::Declined;
        }
        if (!reading) {
            if (Collected(child, status))
                break;
            poll(nullptr, 0, SliceMs(limited, deadline));
            continue;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&readable, 1, SliceMs(limited, deadline));
        if (ready < 0 && errno != EINTR)
            reading = false;
        if (ready <= 0)
            continue;
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            reading = false;
    }
    close(pipeEnds[0]);

    // 127: the program is on $PATH but could not be started.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return DialogRunResult::NotInstalled;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DialogRunResult::Accepted : DialogRunResult::Declined;
}

bool IsProgramOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry is the current folder, as the shell has it.
        std::string folder = folders.substr(start, end - start);
        if (IsExecutableFile((folder.empty() ? std::string(".") : folder) + "/" + program))
            return true;
        start = end + 1;
    }
    return false;
}

bool IsDisplayAtHand()
{
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (IsHeadlessVideoRequested())
        return false;
    if (isSet("WAYLAND_DISPLAY"))
        return true;
    // A stale or mistyped DISPLAY: a box started there would fail unseen.
    return isSet("DISPLAY") && CanOpenXDisplay(std::getenv("DISPLAY"));
}

bool ShowErrorMessageBox(const std::string& title, const std::string& text, int timeLimitMs)
{
    for (const auto& arguments :
         {ZenityArguments(title, text), KdialogArguments(title, text), XmessageArguments(title, text)}) {
        std::string output;
        // Closed without OK is closed all the same: the next program is only for a box never shown.
        if (RunDialogProgram(arguments, output, timeLimitMs) != DialogRunResult::NotInstalled)
            return true;
    }
    return false;
}
