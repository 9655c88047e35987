// The fixture that runs the real program headless, with its folders in a
// temporary directory. Each test file of the program includes it.

#pragma once

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

struct Running
{
    pid_t pid = -1;
    int input = -1;   // the program's standard input
    int output = -1;  // its standard output and error
};

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = TestScratchFolder("wopple-program");
        fs::remove_all(root);
        fs::create_directories(root / "run");
    }
    void TearDown() override { fs::remove_all(root); }

    Running Start(const std::vector<std::string>& args) { return StartProgram(WOPPLE2_PATH, args); }

    // With a folder, the program starts there; with a name, that is its argv[0].
    Running StartProgram(const std::string& programPath, const std::vector<std::string>& args,
                         const std::string& folder = "", const std::string& argv0 = "")
    {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        Running r;
        r.pid = fork();
        if (r.pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (!errorFile.empty()) {
                const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (errors < 0 || dup2(errors, 2) < 0)
                    _exit(126);
                close(errors);
            }
            close(in[1]);
            close(out[0]);
            setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The tools' console functions (Debug_AutoPlay, SaveScreenshot...);
            // a test of a player's run sets it empty.
            setenv("VELK_TOOL_FUNCTIONS", "1", 1);
            // Nor a dialog or a probe of the display the tests were started on.
            unsetenv("DISPLAY");
            // Sanitizer builds: SDL is built without frame pointers, and its
            // screen wrapper outlives SDL_Quit.
            setenv("ASAN_OPTIONS", "fast_unwind_on_malloc=0", 1);
            setenv("LSAN_OPTIONS", "suppressions=" SDL_SUPPRESSIONS_PATH, 1);
            for (const auto& [name, value] : environment) {
                if (value.empty())
                    unsetenv(name.c_str());
                else
                    setenv(name.c_str(), value.c_str(), 1);
            }
            if (!folder.empty() && chdir(folder.c_str()) != 0)
                _exit(126);
            std::vector<char*> argv;
            std::string program = programPath;
            std::string name = argv0.empty() ? programPath : argv0;
            argv.push_back(name.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        r.input = in[1];
        r.output = out[0];
        return r;
    }

    static void Send(const Running& r, const std::string& text)
    {
        ASSERT_EQ(write(r.input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Closes its input, reads everything it writes and waits for its exit code.
    // With a limit, a program still running after that many seconds is killed
    // and -1 returned: for runs that must end by themselves, so that one that
    // would run on fails rather than hangs.
    static int Finish(Running& r, std::string& output, int limitSeconds = 0)
    {
        if (r.input >= 0)
            close(r.input);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        char buffer[4096];
        for (;;) {
            if (limitSeconds > 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
                pollfd readable{r.output, POLLIN, 0};
                const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready == 0) {
                    kill(r.pid, SIGKILL);
                    waitpid(r.pid, nullptr, 0);
                    close(r.output);
                    output += "\n[killed: still running after " + std::to_string(limitSeconds) + " seconds]\n";
                    return -1;
                }
            }
            const ssize_t n = read(r.output, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            output.append(buffer, n);
        }
        close(r.output);
        int status = 0;
        waitpid(r.pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Reads the program's output into seen until it holds the text; fails after
    // a minute without it.
    static void ReadUntil(const Running& r, std::string& seen, const std::string& text)
    {
        char buffer[4096];
        while (seen.find(text) == std::string::npos) {
            pollfd request = {r.output, POLLIN, 0};
            ASSERT_EQ(poll(&request, 1, 60000), 1) << "no \"" << text << "\" in:\n" << seen;
            const ssize_t n = read(r.output, buffer, sizeof(buffer));
            ASSERT_GT(n, 0) << "no \"" << text << "\" in:\n" << seen;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int RunToEnd(const std::vector<std::string>& args, const std::string& input, std::string& output)
    {
        Running r = Start(args);
        Send(r, input);
        return Finish(r, output);
    }

    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The lines in order, each found after the one before.
    static void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines)
    {
        size_t at = 0;
        for (const std::string& line : lines) {
            size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
            at = found + line.size();
        }
    }

    // What a quit leaves: the settings and the first card (of a player named
    // Robo) hold the mark as signal_mark, no temporary file is left beside them,
    // and a second start reads them whole.
    void ExpectSavedWhole(const std::string& mark)
    {
        EXPECT_NE(ReadFile(ConfigFile()).find("signal_mark = " + mark + ",\n"), std::string::npos)
            << ReadFile(ConfigFile());
        EXPECT_NE(ReadFile(CardPath(1)).find("signal_mark = " + mark + ",\n"), std::string::npos)
            << ReadFile(CardPath(1));
        for (const fs::path& folder : {ConfigFile().parent_path(), CardPath(1).parent_path()})
            for (const auto& entry : fs::directory_iterator(folder))
                for (const char* left : {".tmp", ".bad"})
                    EXPECT_EQ(entry.path().string().find(left), std::string::npos) << entry.path();

        environment = {};
        std::string output;
        EXPECT_EQ(RunToEnd({"--console", "-w"},
                           "io.stdout:write('read back ', tostring(Config.signal_mark), ' ', "
                           "tostring(Players[1].signal_mark), ' ', tostring(Players[1].Name), '\\n')\nAppQuit()\n",
                           output),
                  0)
            << output;
        EXPECT_NE(output.find("read back " + mark + " " + mark + " Robo\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("kept aside"), std::string::npos) << output;
    }

    fs::path Documents() const { return root / "data" / "Wopple Vevev Documents"; }
    fs::path ConfigFile() const { return root / "config" / "quillfen" / "Wopple Vevev" / "WoppleQuest.cfg"; }
    fs::path CardPath(int index) const
    {
        return Documents() / "Player Cards" / ("Player" + std::to_string(index) + ".card");
    }
    fs::path LogPath() const { return Documents() / "Technical Support Files" / "VelkEngine.log"; }

    // A stand-in for the desktop's dialog program, found first through PATH
    // when it holds root / "bin": it writes its arguments, one a line, beside
    // it, and answers OK.
    void InstallDialogStandIn(const std::string& name)
    {
        fs::create_directories(root / "bin");
        const fs::path script = root / "bin" / name;
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << ArgsOf(name).string() << "'\nexit 0\n";
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }
    fs::path ArgsOf(const std::string& name) const { return root / (name + ".args"); }

    fs::path root;
    // Set in the program's environment over the headless defaults; an empty
    // value removes the variable.
    std::vector<std::pair<std::string, std::string>> environment;
    // When set, the program's standard error goes to this file, apart from its output.
    fs::path errorFile;
};
