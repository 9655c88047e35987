/*
 * Tests the engine's exception reports and its crash-reporter wiring. A fake library is injected
 * through the loader hook, so tests can check installation, the files attached at collection time
 * and generated reports without a real crash handler. SetUp and TearDown reset the loader, the
 * attached-file list, the log cache and the log path, so each test starts with no reporter and no
 * log file. The remaining tests drive ReportException, ReportCurrentException and
 * CurrentExceptionSummary, then compare what reaches standard error, the cached log and an
 * optional report box.
 */
#include "engine/core/CrashReport.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "platform/crash/CrashReportLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>

namespace {

// One call recorded by the fake library's AddFile, kept in call order so tests can check each
// attached file by index.
struct AddedFile
{
    std::string path;
    std::string description;
    int flags;
};

// Stands in for the crash-report library: records what the engine hands it.
class FakeCrashLibrary : public CrashReportLibrary
{
public:
    // Captures every argument the engine passes at install and drops the notice callback. The
    // returned pointer is the handle later passed back to AddFile and GenerateErrorReport, which
    // both ignore it.
    void* Install(LogCollectCallback logCallback, const std::string& email, const std::string& title,
                  NoticeCallback, bool extra) override
    {
        // Kept so a test can run the engine's log-collection step by hand, as a crash would.
        collect = logCallback;
        supportEmail = email;
        reportTitle = title;
        extraInfo = extra;
        return this;
    }
    void AddFile(void*, const std::string& path, const std::string& description, int flags) override
    {
        files.push_back({path, description, flags});
    }
    // Counts reports instead of producing one, so a test can tell whether ReportException went
    // through the reporter.
    void GenerateErrorReport(void*) override { ++reports; }

    LogCollectCallback collect = nullptr;
    std::string supportEmail;
    std::string reportTitle;
    bool extraInfo = false;
    std::vector<AddedFile> files;
    int reports = 0;
};

// Set by each fixture's SetUp to its own library member, so LoadFake hands out the same instance
// the test inspects; null outside a fixture.
FakeCrashLibrary* g_Library = nullptr;
// The library name the engine asked the loader for, checked after install.
std::string g_LoadedName;

// Loader used in place of real library loading. It records the requested name and returns the
// fixture's fake, or null when no fixture is active.
CrashReportLibrary* LoadFake(const std::string& name)
{
    g_LoadedName = name;
    return g_Library;
}

class CrashReportTest : public ::testing::Test
{
protected:
    // The fake is registered before anything can install. The empty log path means no log file
    // exists, which the cached-log test relies on.
    void SetUp() override
    {
        g_Library = &library;
        SetCrashReportLibraryLoader(LoadFake);
        ClearCrashReportFiles();
        ClearLogCache();
        SetLogFilePath("");
    }
    // Box and reporter are removed before g_Library is cleared, so nothing still points at the
    // fixture's fake when it is destroyed.
    void TearDown() override
    {
        SetReportBox(nullptr);
        UninstallCrashReporter();
        SetCrashReportLibraryLoader(nullptr);
        ClearCrashReportFiles();
        SetLogFilePath("");
        g_Library = nullptr;
    }
    FakeCrashLibrary library;
};

// Reads a whole file into a string; a path that cannot be opened yields an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A named function holding its own assertion, so the test can check the function name and origin
// file the exception records.
void FailCheck(int value)
{
    VELK_ASSERT(value == 2);
}

} // namespace

// The report has a fixed layout: class name, app version, build date and time, origin as
// file:line, function, then the message after a blank line. The version is read when the report is
// built, so changing it alters the report of an error that already exists.
TEST(ExceptionTest, ReportShowsClassVersionOriginAndMessage)
{
    ScriptError error("engine/core/Thing.cpp", 42, "Thing::Do", "Dec  9 2026", "10:11:12", "it broke");
    EXPECT_EQ(error.GetReport(),
              "Exception Thrown: ScriptError\n\nApp Version: nil\nCompile Date: Dec  9 2026\nCompile Time: 10:11:12\n"
              "Origin: engine/core/Thing.cpp:42\nFunction: Thing::Do\n\nit broke");
    SetAppVersionString("2.0.1");
    EXPECT_NE(error.GetReport().find("App Version: 2.0.1\n"), std::string::npos);
    // Restores the default so later tests see "nil" again.
    SetAppVersionString("nil");

    // A copy must produce the same report as the original.
    ScriptError copy = error;
    EXPECT_EQ(copy.GetReport(), error.GetReport());
}

// The check macros throw Exception rather than abort. The message names the macro kind and the
// source text of the failed condition, and VELK_ASSERT_MSG adds a Message line.
TEST(ExceptionTest, AssertionAndVerifyTexts)
{
    try {
        FailCheck(3);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), "Assertion failed: (value == 2)");
        // The recorded function is the qualified name without return type or parameters, with the
        // anonymous namespace spelled as the compiler spells it.
        EXPECT_EQ(e.GetFunction(), "{anonymous}::FailCheck");
        EXPECT_EQ(e.GetBuildDate(), __DATE__);
        EXPECT_NE(e.GetOriginFile().find("ExceptionTest.cpp"), std::string::npos);
    }
    try {
        VELK_ASSERT_MSG(false, (boost::format("Could not find state \"%1%\"") % "Idle").str());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), "Assertion failed: (false)\nMessage: Could not find state \"Idle\"");
    }
    try {
        VELK_VERIFY(1 + 1 == 3);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), "Verify failed: (1 + 1 == 3)");
    }
}

// Each pair is a pretty signature and the name expected from it. Return type, static, parameters,
// const and a bracketed template note are stripped, while template arguments in the class name and
// operator() are kept; a constructor with no return type comes out as Class::Class.
TEST(ExceptionTest, QualifiedFunctionNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"void Object::SetState(const std::string&)", "Object::SetState"},
        {"static LuaState VelkLuaState::Create()", "VelkLuaState::Create"},
        {"int main(int, char**)", "main"},
        {"std::map<int, std::string> Registry::Find(int) const", "Registry::Find"},
        {"bool Point<T>::operator()(int) [with T = int]", "Point<T>::operator()"},
        {"Object::Object()", "Object::Object"},
    };
    for (const auto& [pretty, expected] : cases)
        EXPECT_EQ(QualifiedFunctionName(pretty), expected) << pretty;
}

// The disable switch matches in any case, but only after argument zero, which is the program path.
// The checks after the loop read what the last successful install recorded: the loaded library
// name, a title built from the program name, the support address and the extra-info flag.
TEST_F(CrashReportTest, DisableSwitchInAnyCaseAfterTheProgramPath)
{
    struct Case
    {
        std::vector<const char*> args;
        bool installed;
    };
    const Case cases[] = {
        {{"Wopple2"}, true},
        {{"Wopple2", "--disableCrashRpt"}, false},
        {{"Wopple2", "-w", "--DISABLECRASHRPT"}, false},
        {{"--disableCrashRpt"}, true},  // position 0 is the program's own path
    };
    for (const Case& c : cases) {
        // Each case starts with no reporter installed.
        UninstallCrashReporter();
        InstallCrashReporter(static_cast<int>(c.args.size()), c.args.data(), "Wopple2", true);
        EXPECT_EQ(IsCrashReporterInstalled(), c.installed) << c.args.back();
    }
    EXPECT_EQ(g_LoadedName, "CrashRpt");
    EXPECT_EQ(library.reportTitle, "Crash Report for Wopple2");
    EXPECT_EQ(library.supportEmail, kSupportEmailAddress);
    EXPECT_TRUE(library.extraInfo);
}

// With a null loader no library can be loaded, and install then leaves nothing installed instead
// of failing.
TEST_F(CrashReportTest, WithoutALibraryNothingIsInstalled)
{
    SetCrashReportLibraryLoader(nullptr);
    const char* args[] = {"Wopple2"};
    InstallCrashReporter(1, args, "Wopple2", false);
    EXPECT_FALSE(IsCrashReporterInstalled());
}

// While no log file path is set, collection writes the cached lines to a new temporary file whose
// name starts with LOG. That file is attached after the registered files with flag 1, while
// registered files get flag 0.
TEST_F(CrashReportTest, ReportCarriesCachedLogWhileTheLogFileDoesNotExist)
{
    const char* args[] = {"Wopple2"};
    InstallCrashReporter(1, args, "Wopple2", false);
    AddCrashReportFile("/data/Wopple2.cfg", "Global Config File");
    AddCrashReportFile("/data/Player1.card", "Player 1 Game Data");
    LogWrite("early line %d\n", 1);
    LogWriteString("early line 2\n");

    // Calling the stored callback runs the same collection a crash would, and it must report
    // success.
    ASSERT_TRUE(library.collect(nullptr));
    ASSERT_EQ(library.files.size(), 3u);
    EXPECT_EQ(library.files[0].description, "Global Config File");
    EXPECT_EQ(library.files[0].flags, 0);
    EXPECT_EQ(library.files[1].path, "/data/Player1.card");
    EXPECT_EQ(library.files[2].description, "Engine Log File (app-cached version)");
    EXPECT_EQ(library.files[2].flags, 1);
    // Takes the part after the last slash to check the name's prefix.
    std::string tempName = library.files[2].path.substr(library.files[2].path.rfind('/') + 1);
    EXPECT_EQ(tempName.rfind("LOG", 0), 0u);
    EXPECT_EQ(ReadWhole(library.files[2].path), "early line 1\nearly line 2\n");
    // Collection leaves the temporary file behind, so the test removes it.
    std::remove(library.files[2].path.c_str());
}

// Once the log path is set, the registered log file already holds the lines, so collection
// attaches only the registered files and no cached copy.
TEST_F(CrashReportTest, ReportCarriesOnlyTheLogFileOnceItExists)
{
    const char* args[] = {"Wopple2"};
    InstallCrashReporter(1, args, "Wopple2", false);
    AddCrashReportFile("/logs/VelkEngine.log", "Engine Log File");
    SetLogFilePath("/logs/VelkEngine.log");
    library.collect(nullptr);
    ASSERT_EQ(library.files.size(), 1u);
    EXPECT_EQ(library.files[0].description, "Engine Log File");
}

// Without a box, ReportException writes the report plus a newline both to standard error and as
// the last cached log line, and does not touch the library.
TEST_F(CrashReportTest, ReportExceptionLogsAndShowsTheBoxOrUsesTheReporterWhenInstalled)
{
    Exception e("f.cpp", 1, "F", "d", "t", "reported");
    // Headless: no box is installed, and the report is only logged.
    ::testing::internal::CaptureStderr();
    ReportException(e);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), e.GetReport() + "\n");
    EXPECT_EQ(library.reports, 0);
    std::vector<std::string> lines = GetCachedLogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), e.GetReport() + "\n");

    std::vector<std::string> shown;
    // A box that throws: the throw must not escape ReportException, and the box still receives the
    // report exactly once.
    SetReportBox([&](const std::string& report) {
        shown.push_back(report);
        throw std::runtime_error("the box broke");
    });
    ::testing::internal::CaptureStderr();
    ReportException(e);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, std::vector<std::string>{e.GetReport()});

    // The entry shows a message of its own as the run ends: no box for its report.
    ::testing::internal::CaptureStderr();
    try {
        throw e;
    } catch (...) {
        // ReportCurrentException shows no box, so the count stays at one.
        ReportCurrentException();
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown.size(), 1u);

    const char* args[] = {"Wopple2"};
    InstallCrashReporter(1, args, "Wopple2", false);
    // With a reporter installed, the library generates the report and the box is not shown.
    ReportException(e);
    EXPECT_EQ(library.reports, 1);
    EXPECT_EQ(shown.size(), 1u);
    SetReportBox(nullptr);
}

namespace {

// A type not derived from any standard exception, used to test the fallback text.
struct ForeignFailure
{
};

// What the program's entry reports for an exception thrown by the action.
std::string ReportedFor(const std::function<void()>& action, std::string& logLine)
{
    ClearLogCache();
    ::testing::internal::CaptureStderr();
    try {
        action();
    } catch (...) {
        ReportCurrentException();
    }
    std::vector<std::string> lines = GetCachedLogLines();
    logLine = lines.empty() ? std::string() : lines.back();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace

// Foreign exceptions print as "Unexpected exception (type): text" with the demangled type. The
// text is what() when there is one, otherwise "an exception of type" plus the name.
TEST_F(CrashReportTest, TheEntryReportsEveryKindOfExceptionOnStandardErrorAndInTheLog)
{
    struct Case
    {
        std::function<void()> action;
        std::string report;
    };
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "Unexpected exception (std::bad_alloc): std::bad_alloc\n"},
        {[] { (void)(boost::format("%1%") % 1 % 2).str(); },
         "Unexpected exception (boost::wrapexcept<boost::io::too_many_args>): boost::too_many_args: format-string "
         "referred to fewer arguments than were passed\n"},
        {[] { throw ForeignFailure(); },
         "Unexpected exception ((anonymous namespace)::ForeignFailure): an exception of type (anonymous "
         "namespace)::ForeignFailure\n"},
        {[] { throw 7; }, "Unexpected exception (int): an exception of type int\n"},
    };
    for (const Case& c : cases) {
        std::string logLine;
        EXPECT_EQ(ReportedFor(c.action, logLine), c.report);
        EXPECT_EQ(logLine, c.report);
    }

    // The engine's own exceptions keep their full report.
    Exception e("f.cpp", 1, "F", "d", "t", "reported");
    std::string logLine;
    EXPECT_EQ(ReportedFor([&] { throw e; }, logLine), e.GetReport() + "\n");
    EXPECT_EQ(logLine, e.GetReport() + "\n");
}

// The summary is the last non-empty paragraph of the message. A single paragraph is kept whole,
// including its line break, and a message of only blank lines gets a fixed sentence. In the last
// case the two-byte sequence follows 296 ASCII bytes, so the cut moves back before it, drops both
// bytes and appends "...".
TEST_F(CrashReportTest, TheSummaryForThePlayerIsTheLastParagraphCutShort)
{
    auto summaryOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (...) {
            return CurrentExceptionSummary();
        }
        return std::string("nothing thrown");
    };
    // The script's own words come after where it failed.
    const std::string lua = "LuaExceptionInfo:\n\nCompile Date: d\nOrigin: f.cpp:1\n\nstartup.lua:1: it broke\n";
    EXPECT_EQ(summaryOf([&] { throw Exception("f.cpp", 1, "F", "d", "t", lua); }), "startup.lua:1: it broke");
    EXPECT_EQ(summaryOf([] { throw Exception("f.cpp", 1, "F", "d", "t", "Assertion failed: (x)\nMessage: y"); }),
              "Assertion failed: (x)\nMessage: y");
    EXPECT_EQ(summaryOf([] { throw 7; }), "an exception of type int");
    EXPECT_EQ(summaryOf([] { throw Exception("f.cpp", 1, "F", "d", "t", "\n\n"); }), "An exception of type Exception.");
    // Cut between characters: "é" is two bytes, the 297th and 298th.
    const std::string cut = summaryOf([] { throw std::runtime_error(std::string(296, 'a') + "\xC3\xA9" + "tail"); });
    EXPECT_EQ(cut, std::string(296, 'a') + "...");
}
