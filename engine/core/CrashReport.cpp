/*
 * Keeps one process-wide reporter record, holding the crash-report library, its install handle,
 * the extra report files and the report box, and sends exception reports through it.
 * InstallCrashReporter fills in the library and the handle. While the handle is set, Report leaves
 * the report to the library instead of standard error and the box. The library then calls
 * CrashReportLogCollectCallback to attach the registered files and, when no log file exists yet, a
 * temporary copy of the cached log. ReportCurrentException and CurrentExceptionSummary are meant
 * for catch blocks and swallow their own failures.
 */
#include "engine/core/CrashReport.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "platform/crash/CrashReportLibrary.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// InstallCrashReporter sets library and handle together, and UninstallCrashReporter clears them
// together; files keeps the order it was added in and allows duplicates.
struct CrashReporter
{
    CrashReportLibrary* library = nullptr;
    void* handle = nullptr;
    std::vector<std::pair<std::string, std::string>> files;
    ReportBox box;
};

CrashReporter& Reporter()
{
    // Built on first call, so reporting works however other files' statics are initialised.
    static CrashReporter reporter;
    return reporter;
}

std::string TemporaryFolder()
{
    // An unset or empty TMPDIR falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? tmp : "/tmp";
}

} // namespace

std::string WriteCachedLogToTemporaryFile()
{
    std::string path = TemporaryFolder() + "/LOGXXXXXX";
    // mkstemp replaces the six X's in place with a unique suffix and creates the file exclusively,
    // which is why the buffer must be writable.
    int fd = mkstemp(path.data());
    if (fd < 0)
        return std::string();
    FILE* file = fdopen(fd, "w");
    // The descriptor is still ours when fdopen fails, so it is closed here and the empty file is
    // removed.
    if (!file) {
        close(fd);
        unlink(path.c_str());
        return std::string();
    }
    WriteCachedLogLines(file);
    // fclose runs even after a stream error so the descriptor is released; an error on either side
    // discards the half-written file.
    bool ok = std::ferror(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        unlink(path.c_str());
        return std::string();
    }
    return path;
}

namespace {

void Report(const Exception& exception, bool showBox)
{
    std::string report = exception.GetReport();
    LogWrite("%s\n", report.c_str());
    CrashReporter& reporter = Reporter();
    // An installed library produces the report itself, so standard error and the box are skipped.
    if (IsCrashReporterInstalled()) {
        reporter.library->GenerateErrorReport(reporter.handle);
        return;
    }
    std::fprintf(stderr, "%s\n", report.c_str());
    std::fflush(stderr);
    // An empty std::function tests false, so with no box set this returns quietly.
    if (!showBox || !reporter.box)
        return;
    try {
        reporter.box(report);
    } catch (...) {
        // The report is in the log and on standard error; the box is a courtesy.
    }
}

} // namespace

void ReportException(const Exception& exception)
{
    Report(exception, true);
}

void SetReportBox(ReportBox box)
{
    Reporter().box = std::move(box);
}

void ReportCurrentException()
{
    // Outside a catch block there is nothing to rethrow, and a bare throw would call
    // std::terminate.
    if (!std::current_exception())
        return;
    try {
        try {
            // Rethrowing sorts the handled exception by type; anything that is not an Exception
            // falls through to the generic line below.
            throw;
        } catch (const Exception& e) {
            Report(e, false);
            return;
        } catch (...) {
        }
        std::string report = "Unexpected exception (" + CurrentExceptionTypeName() + "): " + CurrentExceptionMessage();
        LogWrite("%s\n", report.c_str());
        std::fprintf(stderr, "%s\n", report.c_str());
    } catch (...) {
        // Out of memory while reporting, most likely: a fixed line is all there is.
        std::fputs("Unexpected exception; it could not be described.\n", stderr);
    }
    std::fflush(stderr);
}

std::string CurrentExceptionSummary()
{
    constexpr std::size_t kLongest = 300;
    try {
        std::string message = CurrentExceptionMessage();
        // Trailing whitespace is stripped first, so a message ending in a blank line still yields
        // its last real paragraph; an all-blank message becomes empty.
        std::size_t end = message.find_last_not_of(" \t\r\n");
        message.erase(end == std::string::npos ? 0 : end + 1);
        std::size_t paragraph = message.rfind("\n\n");
        if (paragraph != std::string::npos)
            message.erase(0, paragraph + 2);
        if (message.empty())
            message = "An exception of type " + CurrentExceptionTypeName() + ".";
        if (message.size() > kLongest) {
            // Cut between characters, not inside one.
            std::size_t cut = kLongest - 3;
            while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
                --cut;
            message = message.substr(0, cut) + "...";
        }
        return message;
    } catch (...) {
        return "An unexpected error.";
    }
}

void InstallCrashReporter(int argc, const char* const* argv, const std::string& appName, bool extraInfo)
{
    // argv[0] is the program's path, so scanning starts at 1.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strcasecmp(argv[i], "--disableCrashRpt") == 0)
            return;
    CrashReportLibrary* library = LoadCrashReportLibrary("CrashRpt");
    if (!library)
        return;
    std::string title = (boost::format("Crash Report for %1%") % appName).str();
    // If installation gives a null handle, IsCrashReporterInstalled stays false even though the
    // library is recorded.
    void* handle = library->Install(CrashReportLogCollectCallback, kSupportEmailAddress, title,
                                    CrashReportNoticeCallback, extraInfo);
    Reporter().library = library;
    Reporter().handle = handle;
}

bool IsCrashReporterInstalled()
{
    return Reporter().handle != nullptr;
}

void UninstallCrashReporter()
{
    Reporter().library = nullptr;
    Reporter().handle = nullptr;
}

void AddCrashReportFile(const std::string& path, const std::string& description)
{
    Reporter().files.emplace_back(path, description);
}

const std::vector<std::pair<std::string, std::string>>& GetCrashReportFiles()
{
    return Reporter().files;
}

void ClearCrashReportFiles()
{
    Reporter().files.clear();
}

bool CrashReportLogCollectCallback(void* reportState)
{
    CrashReporter& reporter = Reporter();
    if (!reporter.library)
        return true;
    for (const auto& [path, description] : reporter.files)
        reporter.library->AddFile(reportState, path, description, 0);
    // An empty log path means the lines are still only cached in memory; a copy that fails to
    // write is left out of the report.
    if (GetLogFilePath().empty()) {
        std::string copy = WriteCachedLogToTemporaryFile();
        if (!copy.empty())
            reporter.library->AddFile(reportState, copy, "Engine Log File (app-cached version)", 1);
    }
    return true;
}

bool CrashReportNoticeCallback()
{
    // There is no dialog to ask with; the text goes to standard error and the
    // answer is Cancel.
    std::fprintf(stderr, "Notice\n%s%s%s%s%s\n%s%s",
                 "We were unable to automatically detect an application that could be\n",
                 "used to send e-mail.  If you would still like to help us diagnose\n",
                 "the cause of the error, we can save the error report to a location\n",
                 "of your choosing.  This report can then be e-mailed to us manually.\n",
                 kSupportEmailAddress, "\n", "To save the report, press OK.  Otherwise, press Cancel to exit.\n");
    return false;
}
