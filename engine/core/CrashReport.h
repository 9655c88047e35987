#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class Exception;

// For a failure the run goes on from: writes the exception's report to the log
// (which echoes it on standard output) and then hands it to the crash reporter,
// or, when none is installed, to the report box, which shows it to the player
// and returns once it is closed.
void ReportException(const Exception& exception);

// The report box: the program's entry installs the desktop's message box,
// shown where a display is at hand. Without one (headless, and in tests)
// nothing is shown.
using ReportBox = std::function<void(const std::string& report)>;
void SetReportBox(ReportBox box);

// Inside a catch block, for the program's entry as a failure ends the run:
// reports the exception being handled, of any type, as ReportException does
// but on standard error too, and without the report box, since the entry
// tells the player itself once the window is gone. Anything but an Exception
// (std::bad_alloc, a format error, a foreign type) is named with its type and
// message in the log and on standard error. Never throws.
void ReportCurrentException();

// Inside a catch block: what happened, in short, for a message to the player:
// the last paragraph of the exception's message (a script failure's own words
// come last, after where it happened), at most 300 characters. Never throws.
std::string CurrentExceptionSummary();

// The log lines held in memory (the log file is not made yet) in a new
// temporary file named by the system with the prefix "LOG"; its path, or
// empty text on any failure.
std::string WriteCachedLogToTemporaryFile();

// Called once by the program's entry before anything else. Skipped when an
// argument after the program's own path is "--disableCrashRpt" (any case) or
// when the crash-report library cannot be loaded.
void InstallCrashReporter(int argc, const char* const* argv, const std::string& appName, bool extraInfo);
bool IsCrashReporterInstalled();
// Forgets the installed reporter (shutdown and tests).
void UninstallCrashReporter();

// Files a crash report carries, in the order they were added.
void AddCrashReportFile(const std::string& path, const std::string& description);
const std::vector<std::pair<std::string, std::string>>& GetCrashReportFiles();
void ClearCrashReportFiles();

// The callbacks given to the crash-report library.
bool CrashReportLogCollectCallback(void* reportState);
bool CrashReportNoticeCallback();

// The support address shown in crash reports.
inline constexpr const char* kSupportEmailAddress = "support@quillfen.example";
