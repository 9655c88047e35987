/*
 * Checks the runtime utility functions: number and version texts, error texts, modifier-key tests,
 * random numbers, folder creation and XDG folder lookup, the system report, and desktop dialogs.
 * Files and environment changes live in a per-test TempFolder, and ScopedEnvironment objects put
 * variables back when they go out of scope. Log output is compared by joining the cached log
 * lines. UtilityDialogTest is both the fixture and the registered dialog host, and it records when
 * the host is told to prepare and clean up. Script tests build a fresh Lua state per test and
 * restore the working folder and actor-tree access afterwards.
 */
#include "engine/runtime/Utility.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "platform/os/DesktopDialog.h"
#include "platform/os/SystemInfo.h"
#include "engine/core/VelkLuaState.h"
#include "support/FakeCoreHost.h"
#include "support/VirtualDisplay.h"
#include "tests/engine/runtime/OsTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sys/stat.h>

namespace {

// Joins the cached log lines into one string so a whole sequence can be compared at once. It is
// empty when nothing was logged.
std::string JoinLogLines()
{
    std::string all;
    for (const std::string& line : GetCachedLogLines())
        all += line;
    return all;
}

// ---- Texts ----

TEST(UtilityTextTest, GroupsDigitsInThrees)
{
    // The signed cases include INT32_MIN, whose magnitude has no positive int32 form, yet it must
    // still print with its grouping.
    const struct
    {
        std::int32_t value;
        const char* text;
    } signedCases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-5, "-5"},
        {-1234567, "-1,234,567"},
        {INT32_MAX, "2,147,483,647"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (const auto& c : signedCases)
        EXPECT_EQ(FormatNumberWithCommas(c.value), c.text) << c.value;

    const struct
    {
        std::uint64_t value;
        const char* text;
    } unsignedCases[] = {
        {0, "0"},
        {100, "100"},
        {1000005, "1,000,005"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    // UINT64_MAX has 20 digits and prints as seven comma-separated groups.
    for (const auto& c : unsignedCases)
        EXPECT_EQ(FormatUnsigned64WithCommas(c.value), c.text) << c.value;
}

TEST(UtilityTextTest, ReplacesEscapesAndComparesEnds)
{
    EXPECT_EQ(EscapeNewlines("one\ntwo\nthree"), "one\\ntwo\\nthree");
    // Every occurrence is replaced, including one at the end. An absent character leaves the text
    // unchanged.
    EXPECT_EQ(ReplaceCharWithString("a.b.", '.', "::"), "a::b::");
    EXPECT_EQ(ReplaceCharWithString("abc", 'x', "y"), "abc");

    // The comparison is case-sensitive. A suffix equal to the whole text matches, the empty suffix
    // always matches, and a suffix longer than the text never does.
    EXPECT_TRUE(EndsWith("image.png", ".png"));
    EXPECT_FALSE(EndsWith("image.PNG", ".png"));
    EXPECT_TRUE(EndsWith("file.lua", "file.lua"));
    EXPECT_TRUE(EndsWith("a", ""));
    EXPECT_FALSE(EndsWith("", "a"));
    EXPECT_FALSE(EndsWith("png", ".png"));
}

TEST(UtilityTextTest, VersionTextKeepsDigitsAndDots)
{
    // Digits are kept and each ", " separator becomes a dot. In "v1.2 beta" the leading letter and
    // the trailing word are dropped.
    EXPECT_EQ(VersionTextFromFileVersion("2, 1, 0, 17"), "2.1.0.17");
    EXPECT_EQ(VersionTextFromFileVersion("1, 0, 0, 3"), "1.0.0.3");
    EXPECT_EQ(VersionTextFromFileVersion("v1.2 beta"), "1.2");
    // The program's own version, which the system report, the splash and
    // --version show.
    EXPECT_EQ(ReadAppVersionString(), "0.0.0.104");
}

TEST(UtilityTextTest, ErrorTextsNameNumberAndMessage)
{
    // The error text is the number, a colon and the system message. GetLastErrorText reads errno,
    // while GetCRuntimeErrorText gives the message alone.
    EXPECT_EQ(GetSystemErrorText(ENOENT), "2: No such file or directory");
    errno = EACCES;
    EXPECT_EQ(GetLastErrorText(), "13: Permission denied");
    // errno is set afresh because the comparison just made may have changed it.
    errno = EACCES;
    EXPECT_EQ(GetCRuntimeErrorText(), "Permission denied");
}

// ---- Key modifiers ----

TEST(UtilityModifierTest, ComparesExactlyIgnoringLocks)
{
    // From the mixed-side cases below: 0x0040 and 0x0080 are left and right Ctrl, and 0x0100 and
    // 0x0200 are left and right Alt. Lock bits are ignored, while Shift makes every check false.
    // Two Alts, or two Ctrls, are not "only" one key. Ctrl+Alt counts only with both on the same
    // side.
    const int numLock = 0x1000, capsLock = 0x2000, leftShift = 0x0001;
    const struct
    {
        int modifiers;
        bool alt, ctrl, ctrlAlt;
    } cases[] = {
        {0, false, false, false},
        {0x0100, true, false, false},
        {0x0200, true, false, false},
        {0x0100 | numLock | capsLock, true, false, false},
        {0x0300, false, false, false},
        {0x0100 | leftShift, false, false, false},
        {0x0040, false, true, false},
        {0x0080 | capsLock, false, true, false},
        {0x00C0, false, false, false},
        {0x0140, false, false, true},
        {0x0280 | numLock, false, false, true},
        {0x0240, false, false, false},  // left Ctrl with right Alt
        {0x0180, false, false, false},  // right Ctrl with left Alt
        {0x0140 | leftShift, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOnlyAltPressed(c.modifiers), c.alt) << std::hex << c.modifiers;
        EXPECT_EQ(IsOnlyCtrlPressed(c.modifiers), c.ctrl) << std::hex << c.modifiers;
        EXPECT_EQ(IsOnlyCtrlAltPressed(c.modifiers), c.ctrlAlt) << std::hex << c.modifiers;
    }
}

// ---- Random numbers ----

TEST(UtilityRandomTest, IntegersAreRandModuloWidth)
{
    // Seeding twice replays the same rand() sequence. The expected values use rand() % width +
    // low, where width = high − low + 1 in either argument order: (5,2) gives % 4 + 2, (−3,3)
    // gives % 7 − 3, and (9,9) gives % 1 + 9.
    std::srand(42);
    std::vector<int> expected;
    expected.push_back(std::rand() % 7);
    expected.push_back(std::rand() % 4 + 2);
    expected.push_back(std::rand() % 7 - 3);
    expected.push_back(std::rand() % 1 + 9);

    std::srand(42);
    EXPECT_EQ(RandomInt(7), expected[0]);
    EXPECT_EQ(RandomIntInRange(5, 2), expected[1]);
    EXPECT_EQ(RandomIntInRange(-3, 3), expected[2]);
    EXPECT_EQ(RandomIntInRange(9, 9), expected[3]);
}

TEST(UtilityRandomTest, RandomIntOfZeroDrawsNothing)
{
    // RandomInt(0) returns 0 without drawing or dividing by zero. The next rand() is still the
    // first number of seed 7.
    std::srand(7);
    int first = std::rand();
    std::srand(7);
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(std::rand(), first);
}

TEST(UtilityRandomTest, WidestRangesReachEveryPartOfTheirRange)
{
    // The whole int range has 2^32 values and −1..INT_MAX has 2^31 + 1, both wider than one rand()
    // covers. Each quarter of the first must get over 150 of 1000 draws, and each half of the
    // second over 400.
    std::srand(3);
    // Each quarter of the whole int range, and of a range just wider than one rand().
    int wholeQuarters[4] = {}, overHalf[2] = {};
    for (int i = 0; i < 1000; ++i) {
        int anyInt = RandomIntInRange(INT_MAX, INT_MIN);
        // Subtracting INT_MIN in 64 bits gives 0..2^32−1. Shifting right by 30 picks quarter 0–3.
        ++wholeQuarters[(static_cast<long long>(anyInt) - INT_MIN) >> 30];
        int negative = RandomIntInRange(INT_MIN, -1);
        EXPECT_LT(negative, 0);
        int wide = RandomIntInRange(-1, INT_MAX);
        ASSERT_GE(wide, -1);
        ++overHalf[wide >= (1 << 30)];
    }
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(wholeQuarters[q], 150) << "quarter " << q;
    EXPECT_GT(overHalf[0], 400);
    EXPECT_GT(overHalf[1], 400);
    // A range of one value at the top of int returns that value without overflowing the width.
    EXPECT_EQ(RandomIntInRange(INT_MAX, INT_MAX), INT_MAX);
}

TEST(UtilityRandomTest, FloatsSpanTheRangeAndNeverReachItsTop)
{
    std::srand(1);
    // 20000 draws in [2, 10) must never reach 10.
    float highest = 2.0f;
    for (int i = 0; i < 20000; ++i) {
        float value = RandomFloatInRange(10.0f, 2.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LT(value, 10.0f);
        highest = std::max(highest, value);
    }
    // Scaled by the real RAND_MAX the draws reach the top of the range.
    EXPECT_GT(highest, 9.9f);
    EXPECT_EQ(RandomFloatInRange(3.0f, 3.0f), 3.0f);
}

// ---- Files and folders ----

class UtilityFileTest : public ::testing::Test
{
protected:
    // The log is cleared before and after, so the lines a test compares are its own.
    void SetUp() override { ClearLogCache(); }
    void TearDown() override { ClearLogCache(); }
    TempFolder temp;
};

TEST_F(UtilityFileTest, FileExistsTellsFilesFromFoldersAndChecksWriting)
{
    WriteTextFile(temp / "file.txt", "x");
    WriteTextFile(temp / "readonly.txt", "x");
    // A read-only file and a read-only folder are made. The superuser can still write to them, so
    // their expected answer follows root.
    chmod((temp / "readonly.txt").c_str(), 0444);
    mkdir((temp / "folder").c_str(), 0777);
    mkdir((temp / "readonly").c_str(), 0555);
    // The superuser may write anywhere.
    const bool root = geteuid() == 0;

    // EXISTS_FILE and EXISTS_DIRECTORY pick the kind, and EXISTS_WRITABLE adds a write check. A
    // missing name is false for every flag.
    const struct
    {
        const char* name;
        int flags;
        bool exists;
    } cases[] = {
        {"file.txt", EXISTS_FILE, true},
        {"file.txt", EXISTS_WRITABLE, true},
        {"file.txt", EXISTS_DIRECTORY, false},
        {"readonly.txt", EXISTS_FILE, true},
        {"readonly.txt", EXISTS_WRITABLE, root},
        {"folder", EXISTS_DIRECTORY, true},
        {"folder", EXISTS_DIRECTORY | EXISTS_WRITABLE, true},
        {"folder", EXISTS_FILE, false},
        {"readonly", EXISTS_DIRECTORY | EXISTS_WRITABLE, root},
        {"missing", EXISTS_FILE, false},
        {"missing", EXISTS_DIRECTORY, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(temp / c.name, c.flags), c.exists) << c.name << " flags " << c.flags;
}

TEST_F(UtilityFileTest, CreateDirectoriesMakesEachMissingLevelOnce)
{
    // Three levels are missing. The log shows the requested name, then each level created, with a
    // trailing slash on all but the last.
    const std::string path = temp / "a/b/c";
    EXPECT_TRUE(CreateDirectories(path));
    EXPECT_TRUE(FileExists(path, EXISTS_DIRECTORY));
    EXPECT_EQ(JoinLogLines(), "CreateDirectories, dirName = \"" + path + "\"\n" + "Created directory: " +
                                  temp.Path() + "/a/\n" + "Created directory: " + temp.Path() + "/a/b/\n" +
                                  "Created directory: " + path + "\n");

    ClearLogCache();
    // The path already exists, so the call returns false, creates nothing, and logs only the
    // request line.
    EXPECT_FALSE(CreateDirectories(path + "/"));
    EXPECT_EQ(JoinLogLines(), "CreateDirectories, dirName = \"" + path + "/\"\n");
}

TEST_F(UtilityFileTest, NetworkPathsSkipTheServer)
{
    // "//tmp/velk-os-XXXXXX/one/two": server "tmp", share the test folder.
    const std::string path = "/" + temp.Path() + "/one/two";
    // On a "//server/share" path, creation starts below the share. The first level made here is
    // //<temp>/one/, then //<temp>/one/two.
    EXPECT_TRUE(CreateDirectories(path));
    EXPECT_TRUE(FileExists(temp / "one/two", EXISTS_DIRECTORY));
    EXPECT_EQ(JoinLogLines(), "CreateDirectories, dirName = \"" + path + "\"\n" + "Created directory: /" +
                                  temp.Path() + "/one/\n" + "Created directory: " + path + "\n");

    // The first directory tried on a missing server is its share.
    try {
        // With no such server, the first directory attempted is the share itself. It fails with
        // error 2, and the function throws.
        CreateDirectories("//velk-no-such-server/share/folder");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage().rfind("Could not create directory:\ndirectory = //velk-no-such-server/share/\n"
                                       "error = 2: No such file or directory",
                                       0),
                  0u)
            << e.GetMessage();
    }
}

TEST_F(UtilityFileTest, CreateDirectoriesReportsAFileInTheWay)
{
    // A regular file stands where a folder level is needed. The exception names that level with a
    // trailing slash. The error text after "error = " varies, so only the prefix is compared.
    WriteTextFile(temp / "file", "x");
    try {
        CreateDirectories(temp / "file/sub");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetFunction(), "CreateDirectories");
        EXPECT_EQ(e.GetMessage().rfind("Could not create directory:\ndirectory = " + temp.Path() +
                                           "/file/\nerror = ",
                                       0),
                  0u)
            << e.GetMessage();
    }
}

TEST_F(UtilityFileTest, FoldersFollowTheXdgVariables)
{
    // HOME points into the temp folder so the default folders land there.
    const std::string home = temp / "home";
    ScopedEnvironment homeVariable("HOME", home);
    {
        // Absolute XDG values are used as given, minus a trailing slash. CSIDL_PERSONAL follows
        // the data home and CSIDL_APPDATA the config home.
        ScopedEnvironment data("XDG_DATA_HOME", temp / "data/");
        ScopedEnvironment config("XDG_CONFIG_HOME", temp / "config");
        EXPECT_EQ(GetWindowsFolderPath(CSIDL_PERSONAL), temp / "data");
        EXPECT_EQ(GetWindowsFolderPath(CSIDL_APPDATA), temp / "config");
    }
    {
        // Unset, empty and relative values all fall back to the defaults.
        ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
        ScopedEnvironment config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ(GetWindowsFolderPath(CSIDL_PERSONAL), home + "/.local/share");
        EXPECT_EQ(GetWindowsFolderPath(CSIDL_APPDATA), home + "/.config");
        ScopedEnvironment emptyData("XDG_DATA_HOME", "");
        EXPECT_EQ(GetWindowsFolderPath(CSIDL_PERSONAL), home + "/.local/share");
    }
    // A folder id the function does not handle throws.
    EXPECT_THROW(GetWindowsFolderPath(0x1a5), Exception);
}

TEST_F(UtilityFileTest, PicturesFolderComesFromTheUserDirectoriesFile)
{
    const std::string home = temp / "home";
    ScopedEnvironment homeVariable("HOME", home);
    ScopedEnvironment config("XDG_CONFIG_HOME", temp / "config");

    // Without a user-dirs.dirs file, the pictures folder is $HOME/Pictures.
    EXPECT_EQ(GetWindowsFolderPath(CSIDL_MYPICTURES), home + "/Pictures");

    mkdir((temp / "config").c_str(), 0777);
    // Only the XDG_PICTURES_DIR entry is read, with $HOME expanded. GetMyPicturesPath also creates
    // the folder it returns.
    WriteTextFile(temp / "config/user-dirs.dirs",
                  "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(GetMyPicturesPath(), home + "/Bilder");
    EXPECT_TRUE(FileExists(home + "/Bilder", EXISTS_DIRECTORY));

    // An absolute entry is taken as it stands, minus its trailing slash.
    WriteTextFile(temp / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + temp.Path() + "/shots/\"\n");
    EXPECT_EQ(GetWindowsFolderPath(CSIDL_MYPICTURES), temp / "shots");
}

TEST(UtilityFolderTest, ExePathIsTheProgramsFolder)
{
    // The folder GetExePath returns holds the test program itself.
    EXPECT_TRUE(FileExists(GetExePath() + "/velk_engine_tests"));
}

// ---- Display probe ----

TEST(UtilityProbeTest, ProbeCanBeForcedToFail)
{
    // A probe installed here replaces the real one, and nullptr brings the real answer back.
    EXPECT_TRUE(IsDirectDraw7Available());
    SetDirectDrawProbe([] { return false; });
    EXPECT_FALSE(IsDirectDraw7Available());
    SetDirectDrawProbe(nullptr);
    EXPECT_TRUE(IsDirectDraw7Available());
}

TEST(UtilityProbeTest, MissingDisplayExceptionNamesTheApplication)
{
    try {
        // The message starts with the application's name and holds exactly one newline, since find
        // equals rfind. The function recorded is the exception's constructor.
        throw MakeDirectX7NotAvailable("WoppleQuest");
    } catch (const DirectX7NotAvailable& e) {
        const std::string& message = e.GetMessage();
        EXPECT_EQ(message.rfind("WoppleQuest requires that DirectX 7 or higher be installed beforehand.\n"
                                "This can be downloaded from Microsoft's web site, at https://",
                                0),
                  0u)
            << message;
        EXPECT_EQ(message.find('\n'), message.rfind('\n'));
        EXPECT_EQ(e.GetFunction(), "DirectX7NotAvailable::DirectX7NotAvailable");
    }
    // With an empty name, a generic "This application" is used.
    EXPECT_EQ(MakeDirectX7NotAvailable("").GetMessage().rfind("This application requires", 0), 0u);
}

// ---- Start-up log ----

TEST(UtilitySystemLogTest, WritesTheSystemNamesAndMemoryFigures)
{
    // The lines are captured between two clears so only the report is examined.
    ClearLogCache();
    LogSystemInformation();
    std::vector<std::string> lines = GetCachedLogLines();
    ClearLogCache();

    // The processor report (one entry), the system names, DirectX, the memory figures.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_NE(lines[0].find("CPUIdentifier"), std::string::npos);
    // Erasing the processor line, and later the display line, leaves the memory header at index 5,
    // the load at 6 and the six figures at 7–12.
    lines.erase(lines.begin());
    EXPECT_EQ(lines[0], "Operating system version information:\n");
    EXPECT_EQ(lines[1], "    uname.sysname = Linux\n");
    EXPECT_EQ(lines[2].rfind("    uname.release = ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("    uname.version = ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("    uname.machine = ", 0), 0u);
    EXPECT_EQ(lines[5], "DirectX not detected.\n");
    lines.erase(lines.begin() + 5);
    EXPECT_EQ(lines[5], "Current system memory usage:\n");
    // The load is a whole number from 0 to 100 with no leading zeros.
    EXPECT_TRUE(std::regex_match(lines[6], std::regex("    dwMemoryLoad: ([0-9]|[1-9][0-9]|100)\n"))) << lines[6];

    const char* labels[] = {"Total physical memory",
                            "Total available physical memory",
                            "Total pages committed to memory",
                            "Total available memory that can be committed as pages",
                            "Total virtual memory",
                            "Total available virtual memory"};
    for (int i = 0; i < 6; ++i) {
        std::smatch match;
        const std::string& line = lines[7 + i];
        // Each figure's grouped text must equal its raw number in parentheses, passed through
        // FormatUnsigned64WithCommas.
        ASSERT_TRUE(std::regex_match(line, match, std::regex("    (.*): ([0-9,]+) bytes \\(([0-9]+)\\)\n")))
            << line;
        EXPECT_EQ(match[1], labels[i]);
        EXPECT_EQ(match[2], FormatUnsigned64WithCommas(std::stoull(match[3])));
    }
    EXPECT_NE(lines[7], "    Total physical memory: 0 bytes (0)\n");
}

TEST(UtilitySystemLogTest, MemoryFiguresFromTheKernelsTable)
{
    MemoryStatus status;
    // Values are in kB, multiplied by 1024. MemTotal 1000 gives 1024000 and MemAvailable 250 gives
    // 256000. CommitLimit 800 gives 819200. Available commit is (800 − 300) × 1024 = 512000, and
    // the load is (1000 − 250) / 1000 = 75 %.
    ASSERT_TRUE(ParseMemInfo("MemTotal:        1000 kB\n"
                             "MemFree:          100 kB\n"
                             "MemAvailable:     250 kB\n"
                             "CommitLimit:      800 kB\n"
                             "Committed_AS:     300 kB\n",
                             status));
    EXPECT_EQ(status.totalPhysical, 1024000u);
    EXPECT_EQ(status.availablePhysical, 256000u);
    EXPECT_EQ(status.totalCommit, 819200u);
    EXPECT_EQ(status.availableCommit, 512000u);
    EXPECT_EQ(status.memoryLoad, 75u);

    // Overcommitted, and an old kernel without the availability estimate.
    ASSERT_TRUE(
        ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nCommitLimit: 800 kB\nCommitted_AS: 900 kB\n", status));
    // Without MemAvailable, MemFree is used: 100 × 1024 = 102400, and the load is (1000 − 100) /
    // 1000 = 90 %. Committed 900 over a limit of 800 gives 0, not a wrapped-around number.
    EXPECT_EQ(status.availablePhysical, 102400u);
    EXPECT_EQ(status.availableCommit, 0u);
    EXPECT_EQ(status.memoryLoad, 90u);

    // Text with none of the expected fields is rejected.
    EXPECT_FALSE(ParseMemInfo("garbage\n", status));
}

// ---- File-open dialog ----

// Fake choosers on a $PATH of their own: each writes its arguments, one a line,
// beside itself and answers like the real program.
class UtilityDialogTest : public ::testing::Test, public ModalSystemDialogHost
{
protected:
    void SetUp() override
    {
        mkdir(Bin().c_str(), 0777);
        WriteTextFile(temp / "chosen.png", "png");
        // The fixture registers itself as the dialog host, so each prepare and cleanup call lands
        // in calls.
        SetModalSystemDialogHost(this);
    }
    void TearDown() override { SetModalSystemDialogHost(nullptr); }

    std::string Bin() const { return temp / "bin"; }
    std::string ArgsOf(const std::string& program) const { return temp / (program + ".args"); }

    void InstallChooser(const std::string& program, const std::string& answer, int exitCode)
    {
        const std::string path = Bin() + "/" + program;
        WriteTextFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + ArgsOf(program) +
                                "'\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(exitCode) + "\n");
        chmod(path.c_str(), 0755);
    }

    void PrepareForModalSystemDialog() override
    {
        calls.push_back(std::string("prepare") + (FileExists(ArgsOf("zenity")) ? " after" : " before"));
    }
    void CleanupFromModalSystemDialog() override
    {
        calls.push_back(std::string("cleanup") + (FileExists(ArgsOf("zenity")) ? " after" : " before"));
    }

    TempFolder temp;
    // Only programs installed in the bin folder can be found.
    ScopedEnvironment path{"PATH", temp / "bin"};
    // A fatal error's message made before the log file names a copy of the
    // lines so far, made in the temporary folder: this test's own.
    ScopedEnvironment tmp{"TMPDIR", temp.Path()};
    // Records host calls in order, as "prepare" or "cleanup" plus "before" or "after".
    std::vector<std::string> calls;
};

TEST_F(UtilityDialogTest, ZenityChoosesAPictureFromTheFolder)
{
    InstallChooser("zenity", temp / "chosen.png", 0);
    // Handed over as it is: no shell ever sees the folder name.
    const std::string folder = temp / "my pictures; $(false) 'x'";
    // The folder name, with blanks, a semicolon, $(...) and quotes, reaches the program byte for
    // byte with "/" appended. The filter offers four picture types.
    EXPECT_EQ(ShowOpenFileDialog(folder), temp / "chosen.png");
    EXPECT_EQ(ReadTextFile(ArgsOf("zenity")), "--file-selection\n--title=Open\n--filename=" + folder +
                                                  "/\n--file-filter=Picture Files (*.jpg,*.bmp,*.png,*.gif) | "
                                                  "*.jpg *.bmp *.png *.gif\n");
    // The host is prepared before the program runs and cleaned up after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare before", "cleanup after"}));
}

TEST_F(UtilityDialogTest, PictureFilesAreChosenFromThePicturesFolder)
{
    ScopedEnvironment home("HOME", temp / "home");
    ScopedEnvironment config("XDG_CONFIG_HOME", temp / "config");
    InstallChooser("zenity", temp / "chosen.png", 0);
    // ChoosePictureFile starts in the pictures folder, here the $HOME/Pictures default, and
    // creates that folder.
    EXPECT_EQ(ChoosePictureFile(), temp / "chosen.png");
    EXPECT_NE(ReadTextFile(ArgsOf("zenity")).find("\n--filename=" + temp.Path() + "/home/Pictures/\n"),
              std::string::npos);
    EXPECT_TRUE(FileExists(temp / "home/Pictures", EXISTS_DIRECTORY));
}

TEST_F(UtilityDialogTest, KdialogServesWhenZenityIsMissing)
{
    InstallChooser("kdialog", temp / "chosen.png", 0);
    // With zenity absent, kdialog is used. Its arguments put the pattern before the label in the
    // filter.
    EXPECT_EQ(ShowOpenFileDialog(temp / "pics"), temp / "chosen.png");
    EXPECT_EQ(ReadTextFile(ArgsOf("kdialog")), "--title\nOpen\n--getopenfilename\n" + temp.Path() +
                                                   "/pics/\n*.jpg *.bmp *.png *.gif|Picture Files "
                                                   "(*.jpg,*.bmp,*.png,*.gif)\n");
}

TEST_F(UtilityDialogTest, NothingIsChosenWithoutAnAnswer)
{
    // No chooser installed.
    EXPECT_EQ(ShowOpenFileDialog(temp.Path()), "");
    // With no program found, the answer is empty, but the host is still prepared and cleaned up.
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare before", "cleanup before"}));

    // Cancelled.
    InstallChooser("zenity", temp / "chosen.png", 1);
    // Exit code 1 gives an empty answer even though a name was printed.
    EXPECT_EQ(ShowOpenFileDialog(temp.Path()), "");

    // An answer that names no file.
    InstallChooser("zenity", temp / "gone.png", 0);
    // A printed name for a file that does not exist gives an empty answer.
    EXPECT_EQ(ShowOpenFileDialog(temp.Path()), "");
}

TEST_F(UtilityDialogTest, APictureCanBeChosenOnlyWithAChooserOrAStandIn)
{
    EXPECT_FALSE(CanChoosePictureFile());
    // A file of that name that cannot run is no chooser.
    WriteTextFile(Bin() + "/zenity", "");
    // A file named zenity that is not executable is not counted as a chooser.
    chmod((Bin() + "/zenity").c_str(), 0644);
    EXPECT_FALSE(CanChoosePictureFile());
    InstallChooser("kdialog", temp / "chosen.png", 0);
    EXPECT_TRUE(CanChoosePictureFile());

    ScopedEnvironment nowhere("PATH", temp / "nowhere");
    SetPictureFileChooser([] { return std::string("/stand/in.png"); });
    EXPECT_TRUE(CanChoosePictureFile());
    EXPECT_EQ(ChoosePictureFile(), "/stand/in.png");
    SetPictureFileChooser(nullptr);
    EXPECT_FALSE(CanChoosePictureFile());
}

// ---- Fatal errors ----

TEST_F(UtilityDialogTest, AFatalErrorIsShownByTheFirstDesktopDialogInstalled)
{
    SetLogFilePath("/logs/VelkEngine.log");
    const std::string text = "Wopple Vevev ran into an error it could not recover from and had to close.\n\n"
                             "it broke\n\nThe whole report is in the log:\n/logs/VelkEngine.log";
    const struct
    {
        const char* program;
        std::string arguments;
    } cases[] = {
        {"xmessage", "-center\n-title\nWopple Vevev\n-buttons\nOK:0\n-default\nOK\n" + text + "\n"},
        {"kdialog", "--title\nWopple Vevev\n--error\n" + text + "\n"},
        {"zenity", "--error\n--no-markup\n--title=Wopple Vevev\n--text=" + text + "\n"},
    };
    // Each joins the ones before and, being preferred, is the one that shows it.
    for (const auto& c : cases) {
        // Programs accumulate across the loop: first xmessage alone, then kdialog beside it, then
        // zenity beside both. Each time, the newest must be the one called, with its own argument
        // form.
        InstallChooser(c.program, "", 0);
        ShowFatalErrorMessage("Wopple Vevev", "it broke");
        EXPECT_EQ(ReadTextFile(ArgsOf(c.program)), c.arguments) << c.program;
        // All three args files are removed so the next case reads only the call it makes.
        for (const char* other : {"xmessage", "kdialog", "zenity"})
            std::remove(ArgsOf(other).c_str());
    }
    // The log path is cleared so other tests see no log file named.
    SetLogFilePath("");
    // Shown, the display is left alone: the game's window is gone by then.
    EXPECT_TRUE(calls.empty());
}

TEST_F(UtilityDialogTest, BeforeTheLogFileIsMadeTheMessageNamesACopyOfTheLinesSoFar)
{
    ClearLogCache();
    // No log file path is set here. The message names a copy of the lines so far, placed in
    // TMPDIR, which is this test's folder.
    LogWrite("an early line\n");
    InstallChooser("zenity", "", 0);
    ShowFatalErrorMessage("Wopple Vevev", "it broke");
    const std::string arguments = ReadTextFile(ArgsOf("zenity"));
    const std::string intro = "The whole report is in the log:\n" + temp.Path() + "/LOG";
    const std::size_t at = arguments.find(intro);
    ASSERT_NE(at, std::string::npos) << arguments;
    // The copy's name starts at the "LOG" ending intro and is as long as "LOGxxxxxx". That file
    // must hold the one line logged before.
    const std::string copy = arguments.substr(at + intro.size() - 3, std::string("LOGxxxxxx").size());
    EXPECT_EQ(ReadTextFile(temp / copy), "an early line\n");
    ClearLogCache();
}

TEST_F(UtilityDialogTest, AFatalErrorClosedWithoutOkIsNotShownAgainByAnotherProgram)
{
    // kdialog and xmessage are installed as fallbacks. However zenity ends without OK, neither may
    // be started.
    InstallChooser("kdialog", "", 0);
    InstallChooser("xmessage", "", 0);
    const struct
    {
        const char* how;
        const char* script;
    } cases[] = {
        {"Escape or the title bar's close", "exit 1\n"},
        {"its own time-out", "exit 5\n"},
        {"killed by a signal", "kill -9 $$\n"},
        {"the time limit", "exec /bin/sleep 600\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WriteTextFile(Bin() + "/zenity", std::string("#!/bin/sh\n: > '") + ArgsOf("zenity") + "'\n" + c.script);
        chmod((Bin() + "/zenity").c_str(), 0755);
        // Each way of closing still returns true. The 500 ms limit ends the sleeping case, and an
        // exit by signal or code other than 0 is not treated as a missing program.
        EXPECT_TRUE(ShowErrorMessageBox("Wopple Vevev", "it broke", 500));
        EXPECT_FALSE(FileExists(ArgsOf("kdialog")));
        EXPECT_FALSE(FileExists(ArgsOf("xmessage")));
        std::remove(ArgsOf("zenity").c_str());
    }
    // The same through the fatal error's own path.
    WriteTextFile(Bin() + "/zenity", std::string("#!/bin/sh\n: > '") + ArgsOf("zenity") + "'\nexit 1\n");
    // The fatal error path also stops after zenity, even when zenity exits with 1.
    ShowFatalErrorMessage("Wopple Vevev", "it broke");
    EXPECT_TRUE(FileExists(ArgsOf("zenity")));
    EXPECT_FALSE(FileExists(ArgsOf("kdialog")));
    EXPECT_FALSE(FileExists(ArgsOf("xmessage")));
}

TEST_F(UtilityDialogTest, AReportIsShownWithoutATitleWhileTheWindowStepsAside)
{
    InstallChooser("xmessage", "", 0);
    // A report passes no title options. xmessage gets no -title and zenity gets no --title.
    ShowReportMessage("Exception Thrown: Exception\n\nthe report");
    EXPECT_EQ(ReadTextFile(ArgsOf("xmessage")),
              "-center\n-buttons\nOK:0\n-default\nOK\nException Thrown: Exception\n\nthe report\n");
    InstallChooser("zenity", "", 0);
    calls.clear();
    ShowReportMessage("the report");
    // The host is prepared before zenity runs and cleaned up after it.
    EXPECT_EQ(ReadTextFile(ArgsOf("zenity")), "--error\n--no-markup\n--text=the report\n");
    EXPECT_EQ(calls, (std::vector<std::string>{"prepare before", "cleanup after"}));
}

// The limit is minutes, for an unattended run: a box the player reads for a
// moment is not ended under them. The stand-in lingers a fraction of a second,
// several times a limit of 120 ms, then says it closed by itself.
TEST_F(UtilityDialogTest, AReportOrFatalErrorBoxIsNotEndedWhileThePlayerReadsIt)
{
    const std::string closed = temp / "closed by itself";
    WriteTextFile(Bin() + "/zenity", "#!/bin/sh\n/bin/sleep 0.4\n: > '" + closed + "'\n");
    chmod((Bin() + "/zenity").c_str(), 0755);
    SetLogFilePath("/logs/VelkEngine.log");
    const struct
    {
        const char* box;
        void (*show)();
    } cases[] = {
        {"the report box", [] { ShowReportMessage("the report"); }},
        {"the fatal error's message", [] { ShowFatalErrorMessage("Wopple Vevev", "it broke"); }},
    };
    for (const auto& c : cases) {
        std::remove(closed.c_str());
        c.show();
        EXPECT_TRUE(FileExists(closed)) << c.box << " was ended before its player closed it";
    }
    SetLogFilePath("");
}

TEST(UtilityDesktopTest, ADisplayIsAtHandWithAnXDisplayThatOpensOrWaylandAndNoHeadlessDriver)
{
    // A private X display is started. An empty name means it could not start, and the test is
    // skipped.
    const VirtualDisplay x;
    if (x.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    const struct
    {
        // nullopt leaves a variable unset. A reachable X display, or a Wayland name, gives a
        // display. An unreachable or malformed X name does not. The dummy SDL video driver rules
        // out any display, and empty strings count as unset.
        std::optional<std::string> display, wayland, driver;
        bool atHand;
    } cases[] = {
        {x.Name(), std::nullopt, std::nullopt, true},
        {x.Name(), std::nullopt, "x11", true},
        // Named, but not there or no display's name at all: a box would fail unseen.
        {":199", std::nullopt, std::nullopt, false},
        {"no display here", std::nullopt, std::nullopt, false},
        {std::nullopt, "wayland-97", "x11", true},
        {x.Name(), "wayland-97", "dummy", false},
        {"", "", std::nullopt, false},
        {std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        ScopedEnvironment display("DISPLAY", c.display);
        ScopedEnvironment wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnvironment driver("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(IsDisplayAtHand(), c.atHand) << c.display.value_or("-") << " " << c.wayland.value_or("-") << " "
                                               << c.driver.value_or("-");
    }
}

TEST_F(UtilityDialogTest, ADialogLeftOpenIsEndedAtItsTimeLimit)
{
    // Nobody answers an unattended run: the box goes and the exit goes on.
    const std::string script = Bin() + "/zenity";
    WriteTextFile(script, "#!/bin/sh\nexec /bin/sleep 600\n");
    chmod(script.c_str(), 0755);
    std::string output;
    EXPECT_EQ(RunDialogProgram({"zenity"}, output, 50), DialogRunResult::Declined);
}

// ---- Script functions ----

class UtilityScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh Lua state with the startup script run. TearDown destroys it.
        state = VelkLuaState::Create();
        VelkLuaState::RunStartupScript(state);
        ClearLogCache();
    }
    void TearDown() override
    {
        // Actor-tree access is removed, and the working folder is put back because the scripts'
        // chdir changes it for the whole process.
        SetActorTreeAccess(nullptr);
        std::filesystem::current_path(savedDirectory);
        ClearLogCache();
        VelkLuaState::Destroy();
    }
    void Run(const std::string& source) { VelkLuaState::LoadStringA(state, source, 0, 0); }
    LuaObject Global(const char* name) { return state.GetGlobal(name); }

    FakeCoreHost host{4};
    LuaState state;
    std::filesystem::path savedDirectory = std::filesystem::current_path();
    TempFolder temp;
};

TEST_F(UtilityScriptTest, DirectoryFunctions)
{
    WriteTextFile(temp / "file", "x");
    // CreateDirectory returns true when it makes the folder and false, still a boolean, when the
    // folder exists. IsDirectory is false for a file.
    Run("made = CreateDirectory('" + temp.Path() + "/x/y')\n"
        "again = CreateDirectory('" + temp.Path() + "/x/y')\n"
        "isDir = IsDirectory('" + temp.Path() + "/x/y')\n"
        "fileIsDir = IsDirectory('" + temp.Path() + "/file')\n"
        "chdir('" + temp.Path() + "/x')\n");
    EXPECT_TRUE(Global("made").GetBoolean());
    EXPECT_TRUE(Global("again").IsBoolean());
    EXPECT_FALSE(Global("again").GetBoolean());
    EXPECT_TRUE(Global("isDir").GetBoolean());
    EXPECT_FALSE(Global("fileIsDir").GetBoolean());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(temp / "x"));

    try {
        // chdir to a missing folder raises a script error that carries the failed assertion.
        Run("chdir('" + temp.Path() + "/missing')");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(e.GetMessage().find("Assertion failed: (result == 0)"), std::string::npos) << e.GetMessage();
    }
    // IsDirectory with no argument is also a script error.
    EXPECT_THROW(Run("IsDirectory()"), ScriptError);
}

TEST_F(UtilityScriptTest, OpenFileNameStartsInTheCurrentFolder)
{
    ScopedEnvironment path("PATH", temp / "bin");
    mkdir((temp / "bin").c_str(), 0777);
    WriteTextFile(temp / "chosen.png", "png");
    WriteTextFile(temp / "bin/zenity", "#!/bin/sh\nprintf '%s\\n' \"$3\" > '" + temp.Path() +
                                           "/args'\nprintf '%s\\n' '" + temp.Path() + "/chosen.png'\n");
    chmod((temp / "bin/zenity").c_str(), 0755);
    std::filesystem::current_path(temp.Path());

    Run("chosen = VelkGetOpenFileName()");
    EXPECT_EQ(Global("chosen").GetString(), temp / "chosen.png");
    // The dialog opens in the current folder, given with a trailing slash.
    EXPECT_EQ(ReadTextFile(temp / "args"), "--filename=" + temp.Path() + "/\n");
}

// Actors as the toolkit will show them: a class and a name.
class Node : public Object
{
public:
    // The name is set at construction. children is filled by the test to build the tree, and
    // StoreClassAndName writes the two fields the dump shows.
    explicit Node(const std::string& name) { SetName(name); }
    void StoreClassAndName(LuaObject& table) override
    {
        table.SetString("class", "Node");
        table.SetString("name", GetName());
    }
    std::vector<Object*> children;
};

class FakeActorTree : public ActorTreeAccess
{
public:
    Object* GetCurrentScreen() override { return screen; }
    // Depth-first over children in order, returning the first match. The start actor itself is
    // never compared.
    Object* FindActorBelow(Object* start, const std::string& name) override
    {
        for (Object* child : GetChildren(start)) {
            if (child->GetName() == name)
                return child;
            if (Object* found = FindActorBelow(child, name))
                return found;
        }
        return nullptr;
    }
    // Children come straight from the Node's own list.
    std::vector<Object*> GetChildren(Object* actor) override { return static_cast<Node*>(actor)->children; }
    Object* screen = nullptr;
};

std::string Dump(const std::string& prefix, const std::string& name)
{
    // The expected dump of one actor: its class and name in a table, every line shifted by prefix.
    return prefix + "{\n    class = \"Node\",\n    name = \"" + name + "\",\n}\n";
}

TEST_F(UtilityScriptTest, PrintActorInfoLogsTheTreeBelowTheScreen)
{
    // No toolkit yet: nothing to start from.
    Run("PrintActorInfo()");
    // With no tree access, a bare call logs nothing. A named call logs that the actor was not
    // found.
    EXPECT_EQ(JoinLogLines(), "");
    Run("PrintActorInfo('Spinner')");
    EXPECT_EQ(JoinLogLines(), "ERROR: Could not find an actor with name, \"Spinner\".\n");
    ClearLogCache();

    Node screen("screen"), board("board"), cell("cell"), lever("lever");
    screen.children = {&board, &lever};
    board.children = {&cell};
    FakeActorTree tree;
    tree.screen = &screen;
    SetActorTreeAccess(&tree);

    // Each level of children follows a dashed line and is indented four more spaces. A leaf has no
    // dashed line, and lever returns to board's indent after cell.
    Run("PrintActorInfo()");
    EXPECT_EQ(JoinLogLines(), Dump("", "screen") + "    ----------------\n" + Dump("    ", "board") +
                                  "        ----------------\n" + Dump("        ", "cell") + Dump("    ", "lever"));
    ClearLogCache();

    // A name starts the dump at that actor, found below the current screen.
    Run("PrintActorInfo('board')");
    EXPECT_EQ(JoinLogLines(), Dump("", "board") + "    ----------------\n" + Dump("    ", "cell"));
    ClearLogCache();

    Run("PrintActorInfo('Spinner')");
    EXPECT_EQ(JoinLogLines(), "ERROR: Could not find an actor with name, \"Spinner\".\n");
}

} // namespace
