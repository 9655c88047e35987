#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The switches the program knows, in one table: the warning about an unknown
// switch and the text of "--help" both read it, so neither can forget one.
struct CommandLineSwitch
{
    // As the help shows them, such as "-w, --windowed".
    const char* spelling;
    // The beginnings a stored argument is recognised by, as Application::HasArg
    // tests; none for the switches answered before start.
    std::vector<const char*> prefixes;
    const char* help;
};

const std::vector<CommandLineSwitch>& GetCommandLineSwitches();

// Whether a stored argument (a switch and the words after it) begins with a known switch.
bool IsKnownCommandLineSwitch(const std::string& argument);

// The usage line and one line per switch.
void WriteCommandLineHelp(std::ostream& out, const std::string& programName);

// "--help" and "--version" answer on standard output before anything starts:
// no log, no settings, no SDL. Returns the exit code when one of them was
// given (0), or -1 when the program should start as usual.
int AnswerInformationSwitches(int argc, const char* const* argv, std::ostream& out);
