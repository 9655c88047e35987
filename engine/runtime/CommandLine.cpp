/*
 * Keeps one table of the switches the program accepts and answers the two that need nothing
 * started. The table feeds both the check of stored arguments, which compares switch prefixes, and
 * the aligned help listing. AnswerInformationSwitches is meant to run first: it scans argv for an
 * exact "--help" or "--version" and returns an exit code, or -1 to go on starting.
 */
#include "engine/runtime/CommandLine.h"

#include "engine/runtime/FileVersion.h"
#include "engine/runtime/Utility.h"
#include "platform/os/Folders.h"

#include <algorithm>
#include <cstring>
#include <ostream>

const std::vector<CommandLineSwitch>& GetCommandLineSwitches()
{
    // A function-local static, built on first use and shared by every caller; entries with no
    // prefixes appear in the help but are never matched by IsKnownCommandLineSwitch.
    static const std::vector<CommandLineSwitch> switches = {
        {"-w, --windowed", {"-w", "--windowed"}, "play in a window"},
        {"-f, --fullscreen", {"-f", "--fullscreen"}, "play full screen"},
        {"--hwaccel", {"--hwaccel"}, "draw through OpenGL where it can be brought up"},
        {"--nohwaccel", {"--nohwaccel"}, "draw in software"},
        {"--nosound", {"--nosound"}, "play no sound"},
        {"--nomusic", {"--nomusic"}, "play no music"},
        {"--noprecache", {"--noprecache"}, "load nothing ahead on the splash screen"},
        {"--log, -log", {"--log", "-log"}, "log everything (level 4)"},
        {"--log0 ... --log4", {}, "log up to that level (2 when none is given)"},
        {"--logoff, -logoff", {"--logoff", "-logoff"}, "log at level 0 only"},
        {"--console", {"--console"}, "read Lua lines from the terminal (developer console)"},
        {"--multiapp", {"--multiapp"}, "let another copy run at the same time"},
        {"--keepcwd", {"--keepcwd"}, "stay in the current folder instead of the program's"},
        {"--nopkg", {"--nopkg"}, "read the game data from the folder \"data\", not the package"},
        {"--noExeResources", {"--noExeResources"}, "read the scripts from the source tree"},
        {"--safemode", {"--safemode"}, "set the setting enableSafeMode (nothing reads it)"},
        {"--luadebug", {"--luadebug"}, "set the setting enableLuaDebugger (nothing reads it)"},
        {"--disableCrashRpt", {"--disableCrashRpt"}, "install no crash reporter"},
        // Answered before anything starts, and only as written: "--helpful" is unknown.
        {"--help", {}, "print this list and exit"},
        {"--version", {}, "print the version and exit"},
    };
    return switches;
}

bool IsKnownCommandLineSwitch(const std::string& argument)
{
    // Matches by prefix, so a stored argument such as "--log3" counts as known through "--log",
    // and the words after a switch do not matter.
    for (const CommandLineSwitch& known : GetCommandLineSwitches())
        for (const char* prefix : known.prefixes)
            if (argument.compare(0, std::strlen(prefix), prefix) == 0)
                return true;
    return false;
}

void WriteCommandLineHelp(std::ostream& out, const std::string& programName)
{
    out << "Usage: " << programName << " [switch...]\n\nSwitches:\n";
    // The widest spelling sets the column where help text starts: "--disableCrashRpt" and "--log0
    // ... --log4" are 17 characters, so each help text begins 21 columns in and "-w, --windowed"
    // (14 characters) gets 5 spaces of padding.
    std::size_t width = 0;
    for (const CommandLineSwitch& known : GetCommandLineSwitches())
        width = std::max(width, std::strlen(known.spelling));
    for (const CommandLineSwitch& known : GetCommandLineSwitches())
        out << "  " << known.spelling << std::string(width + 2 - std::strlen(known.spelling), ' ') << known.help
            << '\n';
}

int AnswerInformationSwitches(int argc, const char* const* argv, std::ostream& out)
{
    bool help = false;
    bool version = false;
    // Every argument is checked, so order does not matter; when both are given, the help is
    // printed and the version is not.
    for (int i = 1; i < argc; ++i) {
        help = help || std::strcmp(argv[i], "--help") == 0;
        version = version || std::strcmp(argv[i], "--version") == 0;
    }
    if (help) {
        // Only the part after the last slash is shown; a missing argv[0] falls back to the fixed
        // name.
        std::string program = argc > 0 && argv[0] ? argv[0] : "Wopple2";
        std::size_t slash = program.rfind('/');
        WriteCommandLineHelp(out, slash == std::string::npos ? program : program.substr(slash + 1));
        return 0;
    }
    if (version) {
        // The program's version block, which the system report reads too.
        CFileVersion block;
        std::string product = block.Open(GetExecutablePath()) ? block.QueryValue("ProductName") : std::string();
        // With no readable product name the line is the version alone, with no leading space.
        out << (product.empty() ? std::string() : product + " ") << ReadAppVersionString() << '\n';
        return 0;
    }
    return -1;
}
