#pragma once

#include <string>
#include <vector>

// The desktop's dialog programs, in place of the system dialogs a program on
// other platforms calls directly. Linux has none to call, so a dialog is a
// program found through $PATH ("zenity", "kdialog", "xmessage"), started
// without a shell (a text may hold any character) and waited for. Without a
// display, or with none of them installed, no dialog appears.

enum class DialogRunResult
{
    NotInstalled,  // not on $PATH, or on it but it could not be started
    Accepted,      // ended with code 0
    Declined,      // ended otherwise, failed, or was ended at its time limit
};

// Runs the dialog program args[0] with the rest as its arguments and collects
// what it prints; its own messages on standard error go nowhere. With a time
// limit above 0 the program is ended once that many milliseconds have passed,
// and counts as declined; 0 waits as long as it runs. So it is, at once, when
// the game is asked to end (Interrupts::EndRequested), and then none is started.
// Ended is SIGTERM to it and what it started, and SIGKILL a quarter of a
// second later to what is left.
DialogRunResult RunDialogProgram(const std::vector<std::string>& args, std::string& output, int timeLimitMs = 0);

// Whether the program is an executable file in a folder of $PATH.
bool IsProgramOnPath(const std::string& program);

// Whether a dialog could be seen at all: WAYLAND_DISPLAY is set, or DISPLAY
// names an X display that can be opened, and the run did not ask for SDL's
// headless "dummy" driver (IsHeadlessVideoRequested).
bool IsDisplayAtHand();

// Shows an error message through zenity, else kdialog, else xmessage, and waits
// until the user closes it, however (OK, Escape, the title bar), or the time
// limit (milliseconds; 0 for none) passes. Only a program that could not be
// started gives way to the next. An empty title leaves the box the program's
// own. False when none of them could be started.
bool ShowErrorMessageBox(const std::string& title, const std::string& text, int timeLimitMs);
