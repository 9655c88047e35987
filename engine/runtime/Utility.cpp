/*
 * Gathers platform helpers used across the runtime. It covers folder and file checks with
 * directory creation, version and number formatting, error texts, key-modifier tests, random
 * numbers, window centring, the picture file-open dialog, fatal-error and report boxes, a start-up
 * system log and actor-tree dumps. Several file-scope pointers let the application install hooks:
 * a display probe, a modal-dialog host that steps the full-screen window aside around system
 * dialogs, a picture chooser and actor-tree access. Each hook falls back to built-in behaviour
 * when it is unset. At the end, a few functions are registered for scripts under their script
 * names.
 */
#include "engine/runtime/Utility.h"

#include "platform/d3d/D3DLayer.h"

#include "engine/runtime/FileVersion.h"

#include "engine/core/CrashReport.h"
#include "engine/core/Log.h"
#include "engine/core/LuaSerializer.h"
#include "engine/core/Object.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/VelkLuaState.h"
#include "platform/os/DesktopDialog.h"
#include "platform/os/FileChooser.h"
#include "platform/os/Folders.h"
#include "platform/os/SystemInfo.h"
#include "platform/window/NativeWindow.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <lua.hpp>

#ifndef VELK_APP_VERSION
#error "VELK_APP_VERSION is set by the build from the project's version"
#endif

namespace {

// Each hook stays null until the application sets it. Every user checks for null and falls back to
// a default.
DirectDrawProbe g_DirectDrawProbe = nullptr;
ModalSystemDialogHost* g_ModalDialogHost = nullptr;
std::function<std::string()> g_PictureFileChooser;
ActorTreeAccess* g_ActorTreeAccess = nullptr;

// Throws Exception naming the given operation rather than the enclosing function.
#define VELK_THROW_AS(operation, message) \
    throw Exception(__FILE__, __LINE__, (operation), __DATE__, __TIME__, (message))

// For example, 1234567 gives seven digits, and a comma goes before index 1 and index 4, because (7
// - i) is a multiple of 3 there. The result is "1,234,567".
std::string GroupDigits(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string CurrentDirectory()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    if (error)
        VELK_THROW_AS("VelkGetOpenFileName", AssertionText("getcwd(cwdBuffer, size) != 0", error.message()));
    return path.string();
}

} // namespace

// ---- Folders and files ----

std::string GetWindowsFolderPath(int folderId)
{
    std::string path;
    // The create flag is masked off before the switch, so it can be combined with any of the three
    // folder ids.
    switch (folderId & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PERSONAL:
        path = GetDataHomeFolder();
        break;
    case CSIDL_APPDATA:
        path = GetConfigHomeFolder();
        break;
    case CSIDL_MYPICTURES:
        path = GetPicturesFolder();
        break;
    default:
        VELK_THROW(Exception, (boost::format("Unknown folder id: %1%") % folderId).str());
    }
    if (folderId & CSIDL_FLAG_CREATE) {
        std::error_code ignored;
        // Failures to create the folder are ignored. The path is returned either way.
        std::filesystem::create_directories(path, ignored);
    }
    return path;
}

std::string GetMyPicturesPath()
{
    return GetWindowsFolderPath(CSIDL_MYPICTURES | CSIDL_FLAG_CREATE);
}

std::string GetExePath()
{
    // For example, "/usr/bin/game" gives "/usr/bin", "/game" gives "/", and a bare name with no
    // slash gives ".".
    std::string path = GetExecutablePath();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FileExists(const std::string& path, int flags)
{
    struct stat info{};
    if (flags & EXISTS_DIRECTORY) {
        if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        return !(flags & EXISTS_WRITABLE) || access(path.c_str(), W_OK) == 0;
    }
    // A directory opens for reading on Linux too, but it is not a file.
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    bool isFile = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
    std::fclose(file);
    if (!isFile)
        return false;
    if (flags & EXISTS_WRITABLE) {
        // The file is known to exist at this point, so opening it for append only tests write
        // access and creates nothing.
        FILE* appending = std::fopen(path.c_str(), "a");
        if (!appending)
            return false;
        std::fclose(appending);
    }
    return true;
}

bool CreateDirectories(const std::string& path)
{
    LogWrite("CreateDirectories, dirName = \"%s\"\n", path.c_str());
    // "//server/share/...": the two leading separators and the one after the
    // server name are never directories of ours to make.
    int separatorsToSkip = path.compare(0, 2, "//") == 0 ? 3 : 0;
    bool created = false;
    std::string prefix;
    for (size_t i = 0; i < path.size(); ++i) {
        prefix += path[i];
        bool atEnd = i + 1 == path.size();
        if (path[i] == '/' && separatorsToSkip > 0) {
            --separatorsToSkip;
            continue;
        }
        // A prefix is acted on only at a separator or at the last character. So "a/b" makes "a/"
        // and then "a/b", and a path that already exists makes nothing.
        if ((path[i] != '/' && !atEnd) || separatorsToSkip > 0 || FileExists(prefix, EXISTS_DIRECTORY))
            continue;
        if (mkdir(prefix.c_str(), 0777) != 0) {
            // Made meanwhile by someone else: as good as made by us.
            if (errno == EEXIST && FileExists(prefix, EXISTS_DIRECTORY))
                continue;
            VELK_THROW(Exception, (boost::format("Could not create directory:\ndirectory = %1%\nerror = %2%") %
                                   prefix % GetLastErrorText())
                                      .str());
        }
        created = true;
        LogWrite("Created directory: %s\n", prefix.c_str());
    }
    // True only if at least one directory was actually made. A path that already existed returns
    // false.
    return created;
}

// ---- Display probe ----

void SetDirectDrawProbe(DirectDrawProbe probe)
{
    g_DirectDrawProbe = probe;
}

bool IsDirectDraw7Available()
{
    // The display library is what must be there; a display without OpenGL
    // still plays in software.
    return g_DirectDrawProbe ? g_DirectDrawProbe() : IsD3DLayerLibraryPresent();
}

DirectX7NotAvailable MakeDirectX7NotAvailable(const std::string& applicationName)
{
    // Builds the exception and returns it rather than throwing it, so the caller decides when to
    // throw.
    const std::string name = applicationName.empty() ? std::string("This application") : applicationName;
    return DirectX7NotAvailable(
        __FILE__, __LINE__, "DirectX7NotAvailable::DirectX7NotAvailable", __DATE__, __TIME__,
        (boost::format("%1% requires that DirectX 7 or higher be installed beforehand.\nThis can be downloaded "
                       "from Microsoft's web site, at https://www.microsoft.com/download/details.aspx?id=35") %
         name)
            .str());
}

// ---- Version and texts ----

std::string ReadAppVersionString()
{
    CFileVersion version;
    if (!version.Open(GetExecutablePath())) {
        LogWrite("WARNING: The application's version could not be retrieved, error = %s", GetLastErrorText().c_str());
        // The placeholder keeps callers working with a well-formed version string when the file
        // cannot be read.
        return "0.0.0.0";
    }
    return VersionTextFromFileVersion(version.QueryValue("FileVersion"));
}

std::string VersionTextFromFileVersion(const std::string& fileVersion)
{
    std::string text;
    for (char c : fileVersion) {
        if ((c >= '0' && c <= '9') || c == '.')
            text += c;
        else if (c == ',')
            text += '.';
    }
    return text;
}

std::string FormatNumberWithCommas(std::int32_t value)
{
    // Widened first: the magnitude of the smallest value does not fit 32 bits.
    std::int64_t wide = value;
    // For example, -2147483648 widens to 2147483648, which is grouped as "2,147,483,648" before
    // the minus sign is put back.
    std::string text = GroupDigits(static_cast<std::uint64_t>(wide < 0 ? -wide : wide));
    if (wide < 0)
        text.insert(text.begin(), '-');
    return text;
}

std::string FormatUnsigned64WithCommas(std::uint64_t value)
{
    return GroupDigits(value);
}

std::string ReplaceCharWithString(const std::string& text, char c, const std::string& replacement)
{
    std::string result;
    result.reserve(text.size());
    for (char each : text) {
        if (each == c)
            result += replacement;
        else
            result += each;
    }
    return result;
}

std::string EscapeNewlines(const std::string& text)
{
    return ReplaceCharWithString(text, '\n', "\\n");
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string GetSystemErrorText(int code)
{
    char buffer[256];
    // The GNU strerror_r, which may return a static text instead of filling the buffer.
    std::string message = strerror_r(code, buffer, sizeof(buffer));
    if (message.size() > 255)
        message.resize(255);
    // The result has the form "code: message", with the message cut to 255 characters.
    return (boost::format("%1%: %2%") % code % message).str();
}

std::string GetLastErrorText()
{
    return GetSystemErrorText(errno);
}

std::string GetCRuntimeErrorText()
{
    // Unlike GetLastErrorText, this gives the message without the numeric code in front.
    return std::strerror(errno);
}

// ---- Key modifiers ----

namespace {

constexpr int kModLeftCtrl = 0x0040;
constexpr int kModRightCtrl = 0x0080;
constexpr int kModLeftAlt = 0x0100;
constexpr int kModRightAlt = 0x0200;
constexpr int kModNumLock = 0x1000;
constexpr int kModCapsLock = 0x2000;

int WithoutLocks(int modifiers)
{
    // Num Lock and Caps Lock never change the answers below.
    return modifiers & ~(kModNumLock | kModCapsLock);
}

} // namespace

bool IsOnlyAltPressed(int modifiers)
{
    int rest = WithoutLocks(modifiers);
    // Exactly one Alt key is allowed. Both Alt keys together (0x0300) match neither value, so the
    // answer is false.
    return rest == kModLeftAlt || rest == kModRightAlt;
}

bool IsOnlyCtrlPressed(int modifiers)
{
    int rest = WithoutLocks(modifiers);
    return rest == kModLeftCtrl || rest == kModRightCtrl;
}

bool IsOnlyCtrlAltPressed(int modifiers)
{
    int rest = WithoutLocks(modifiers);
    // Ctrl and Alt must be on the same side, so left Ctrl with right Alt is refused.
    return rest == (kModLeftCtrl | kModLeftAlt) || rest == (kModRightCtrl | kModRightAlt);
}

// ---- Random numbers ----

int RandomInt(int n)
{
    // A zero count returns 0 rather than dividing by zero.
    if (n == 0)
        return 0;
    return std::rand() % n;
}

int RandomIntInRange(int lo, int hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    // The width is counted in 64 bits: hi - lo + 1 overflows an int for the
    // widest ranges. A range that one rand() covers draws exactly as
    // rand() % width + lo; a wider one (up to the whole int) joins two draws,
    // since rand() alone would never leave the bottom half.
    std::int64_t width = static_cast<std::int64_t>(hi) - lo + 1;
    std::int64_t draw = std::rand();
    if (width > static_cast<std::int64_t>(RAND_MAX) + 1)
        draw = draw * (static_cast<std::int64_t>(RAND_MAX) + 1) + std::rand();
    // For example, lo = 3 and hi = 5 give a width of 3, so draw % 3 + 3 falls in 3 to 5. The draw
    // is never negative, so the remainder is never negative either.
    return static_cast<int>(draw % width + lo);
}

float RandomFloatInRange(float a, float b)
{
    float lo = std::min(a, b);
    float hi = std::max(a, b);
    // unit lies in [0, 1), so the result lies in [lo, hi). Equal bounds return lo.
    double unit = std::rand() / (static_cast<double>(RAND_MAX) + 1.0);
    float value = static_cast<float>(unit * (static_cast<double>(hi) - lo) + lo);
    // Rounding to float can reach hi from just below it.
    if (value >= hi && hi > lo)
        value = std::nextafter(hi, lo);
    return value;
}

// ---- File-open dialog ----

void SetModalSystemDialogHost(ModalSystemDialogHost* host)
{
    g_ModalDialogHost = host;
}

// ---- Window centring ----

void CenteredWindowPosition(int w, int h, int sw, int sh, int& x, int& y)
{
    // For example, an 800-wide window on a 1920-wide screen gives x = 560. A window larger than
    // the screen gets a negative position.
    x = (sw - w) / 2;
    y = (sh - h) / 2;
}

bool CenterWindow(void* window)
{
    if (!window) {
        LogWrite("WARNING: CenterWindow: there is no window to centre.\n");
        return false;
    }
    int x = 0, y = 0, w = 0, h = 0, screenWidth = 0, screenHeight = 0;
    // The placement comes from the window system, not from the pointer passed in, which is only
    // checked for null.
    if (!GetWindowPlacement(x, y, w, h, screenWidth, screenHeight)) {
        LogWrite("WARNING: CenterWindow: the window system cannot tell where the window is.\n");
        return false;
    }
    CenteredWindowPosition(w, h, screenWidth, screenHeight, x, y);
    if (!MoveWindowTo(x, y)) {
        LogWrite("WARNING: CenterWindow: the window could not be moved.\n");
        return false;
    }
    return true;
}

namespace {

// Another program's window (the chooser, a report box) is about to stand over
// the game: a full-screen window steps aside first, or it would stay behind.
void BeginModalSystemDialog()
{
    if (g_ModalDialogHost)
        g_ModalDialogHost->PrepareForModalSystemDialog();
}

// The dialog took the focus while it was up. What the window system said of
// that is taken in while the display still knows a dialog was up: a
// full-screen game that loses the focus otherwise minimises, and the player
// would find the desktop. Then the window comes back in front.
void EndModalSystemDialog()
{
    if (!g_ModalDialogHost)
        return;
    TakeInWindowSystemEvents();
    g_ModalDialogHost->CleanupFromModalSystemDialog();
    RestoreAndRaiseWindow();
}

} // namespace

std::string ShowOpenFileDialog(const std::string& initialFolder)
{
    // The chooser may change the working directory, so it is saved here and restored once the
    // dialog is done.
    const std::string savedDirectory = CurrentDirectory();

    FileChooserRequest request;
    request.title = "Open";
    request.initialFolder = initialFolder;
    request.filterName = "Picture Files (*.jpg,*.bmp,*.png,*.gif)";
    request.patterns = {"*.jpg", "*.bmp", "*.png", "*.gif"};

    BeginModalSystemDialog();
    std::string chosen;
    try {
        chosen = ChooseFileToOpen(request);
    } catch (...) {
        EndModalSystemDialog();
        throw;
    }
    EndModalSystemDialog();

    if (chdir(savedDirectory.c_str()) != 0)
        VELK_THROW_AS("VelkGetOpenFileName", AssertionText("chdir(cwdBuffer) == 0", GetCRuntimeErrorText()));
    return chosen;
}

std::string ChoosePictureFile()
{
    if (g_PictureFileChooser)
        return g_PictureFileChooser();
    // The Pictures folder is created first if it is missing, so the dialog always has a folder to
    // start in.
    return ShowOpenFileDialog(GetMyPicturesPath());
}

bool CanChoosePictureFile()
{
    // Answers with the same two options that ChoosePictureFile tries, in the same order.
    return g_PictureFileChooser || IsFileChooserInstalled();
}

void SetPictureFileChooser(std::function<std::string()> chooser)
{
    g_PictureFileChooser = std::move(chooser);
}

// ---- Fatal errors ----

std::string FatalErrorMessageText(const std::string& productName, const std::string& whatHappened,
                                  const std::string& logPath)
{
    return productName + " ran into an error it could not recover from and had to close.\n\n" + whatHappened +
           "\n\n" +
           (logPath.empty() ? std::string("The log could not be written; the whole report went to standard error.")
                            : "The whole report is in the log:\n" + logPath);
}

void ShowFatalErrorMessage(const std::string& productName, const std::string& whatHappened)
{
    try {
        // Before the log file is made its lines are only in memory.
        std::string logPath = GetLogFilePath();
        if (logPath.empty())
            logPath = WriteCachedLogToTemporaryFile();
        // The box closes by itself after kFatalErrorMessageSeconds, given in milliseconds. Unlike
        // ShowReportMessage, it does not ask the display to step aside first.
        ShowErrorMessageBox(productName, FatalErrorMessageText(productName, whatHappened, logPath),
                            kFatalErrorMessageSeconds * 1000);
    } catch (...) {
        // The report is in the log already; the message is a courtesy.
    }
}

void ShowReportMessage(const std::string& report)
{
    // The box is wrapped in the begin and end calls, so a full-screen game is not left behind it.
    // Any exception is swallowed so the end call always runs.
    BeginModalSystemDialog();
    try {
        ShowErrorMessageBox("", report, kFatalErrorMessageSeconds * 1000);
    } catch (...) {
        // The report is in the log already.
    }
    EndModalSystemDialog();
}

// ---- Start-up log ----

void LogSystemInformation()
{
    std::ostringstream cpuReport;
    cpuReport << CPUIdentifier();
    LogWriteString(cpuReport.str());

    OsVersionInfo os;
    std::string error;
    if (GetOsVersionInfo(os, error)) {
        LogWrite("Operating system version information:\n");
        LogWrite("    uname.sysname = %s\n", os.sysname.c_str());
        LogWrite("    uname.release = %s\n", os.release.c_str());
        LogWrite("    uname.version = %s\n", os.version.c_str());
        LogWrite("    uname.machine = %s\n", os.machine.c_str());
    } else {
        LogWrite("WARNING: Could not retreive OS info, error=\"%s\".\n", error.c_str());
    }

    std::uint32_t dxVersion = 0;
    char dxText[32];
    // A nonzero return means the detection itself failed. Otherwise a version of zero means
    // DirectX was not found.
    if (GetDXVersion(&dxVersion, dxText, sizeof(dxText)) != 0)
        LogWrite("WARNING: An error occurred when trying to detect the installed version of DirectX.\n");
    else if (dxVersion != 0)
        LogWrite("DirectX %s detected.\n", dxText);
    else
        LogWrite("DirectX not detected.\n");

    MemoryStatus memory = GetMemoryStatus();
    LogWrite("Current system memory usage:\n");
    LogWrite("    dwMemoryLoad: %u\n", memory.memoryLoad);
    const std::pair<const char*, std::uint64_t> figures[] = {
        {"    Total physical memory", memory.totalPhysical},
        {"    Total available physical memory", memory.availablePhysical},
        {"    Total pages committed to memory", memory.totalCommit},
        {"    Total available memory that can be committed as pages", memory.availableCommit},
        {"    Total virtual memory", memory.totalVirtual},
        {"    Total available virtual memory", memory.availableVirtual},
    };
    // Each figure is logged both grouped and raw, for example "1,073,741,824 bytes (1073741824)".
    for (const auto& [label, value] : figures) {
        LogWriteString(
            (boost::format("%1%: %2% bytes (%3%)\n") % label % FormatUnsigned64WithCommas(value) % value).str());
    }
}

// ---- Actor dumps ----

void SetActorTreeAccess(ActorTreeAccess* access)
{
    g_ActorTreeAccess = access;
}

void PrintActorTree(Object* actor, const std::string& prefix)
{
    LuaState state = VelkLuaState::Get();
    LuaObject table;
    table.AssignNewTable(state);
    // The table holds only the actor's class and name, and it is serialized with sorted keys so
    // dumps compare line for line.
    actor->StoreClassAndName(table);
    std::string text;
    // Actor fields may hold other objects; a dump shows them rather than failing.
    SerializeLuaObjectToString(table, text, SERIALIZE_SORTED | SERIALIZE_USERDATA, state);
    LogWrite("%s%s", prefix.c_str(), text.c_str());

    std::vector<Object*> children;
    if (g_ActorTreeAccess)
        children = g_ActorTreeAccess->GetChildren(actor);
    if (!children.empty())
        LogWrite("%s    ----------------\n", prefix.c_str());
    // Each level down is indented by four more spaces.
    for (Object* child : children)
        PrintActorTree(child, prefix + "    ");
}

void PrintActorInfo(const std::optional<std::string>& actorName)
{
    Object* start = g_ActorTreeAccess ? g_ActorTreeAccess->GetCurrentScreen() : nullptr;
    if (actorName) {
        // A name is searched only below the current screen. With no screen or no match, an error
        // is logged and nothing is printed.
        start = start ? g_ActorTreeAccess->FindActorBelow(start, *actorName) : nullptr;
        if (!start) {
            LogWrite("ERROR: Could not find an actor with name, \"%s\".\n", actorName->c_str());
            return;
        }
    }
    if (start)
        PrintActorTree(start, "");
}

// ---- Script functions ----

namespace {

std::string StringArgument(lua_State* L, int index)
{
    size_t length = 0;
    // The length is kept so embedded zero bytes survive. A non-string argument raises a Lua error.
    const char* text = luaL_checklstring(L, index, &length);
    return std::string(text, length);
}

int Script_chdir(lua_State* L)
{
    std::string path = StringArgument(L, 1);
    int result = chdir(path.c_str());
    // A failed change of directory throws an engine exception rather than returning an error to
    // the script.
    if (result != 0)
        VELK_THROW_AS("__script_func__chdir",
                      AssertionText("result == 0", (boost::format("dir = %1%\nerror = %2%") % path %
                                                    GetCRuntimeErrorText())
                                                       .str()));
    return 0;
}

int Script_CreateDirectory(lua_State* L)
{
    lua_pushboolean(L, CreateDirectories(StringArgument(L, 1)) ? 1 : 0);
    return 1;
}

int Script_IsDirectory(lua_State* L)
{
    lua_pushboolean(L, FileExists(StringArgument(L, 1), EXISTS_DIRECTORY) ? 1 : 0);
    return 1;
}

int Script_PrintActorInfo(lua_State* L)
{
    std::optional<std::string> name;
    // With no name, or a nil name, the whole current screen is dumped.
    if (!lua_isnoneornil(L, 1))
        name = StringArgument(L, 1);
    PrintActorInfo(name);
    return 0;
}

int Script_VelkGetOpenFileName(lua_State* L)
{
    // Unlike ChoosePictureFile, the dialog starts in the working directory.
    std::string chosen = ShowOpenFileDialog(CurrentDirectory());
    lua_pushlstring(L, chosen.data(), chosen.size());
    return 1;
}

// Each object pairs a C function with the name that scripts call it by.
ScriptFunctionRegistration s_chdir(Script_chdir, "chdir");
ScriptFunctionRegistration s_CreateDirectory(Script_CreateDirectory, "CreateDirectory");
ScriptFunctionRegistration s_IsDirectory(Script_IsDirectory, "IsDirectory");
ScriptFunctionRegistration s_PrintActorInfo(Script_PrintActorInfo, "PrintActorInfo");
ScriptFunctionRegistration s_VelkGetOpenFileName(Script_VelkGetOpenFileName, "VelkGetOpenFileName");

} // namespace
