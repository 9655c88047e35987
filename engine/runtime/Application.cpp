/*
 * Runs the whole life of the game process. The constructor derives the file and folder names;
 * InitEngine then brings up, in a fixed order, the Lua state, properties from defaults, start-up
 * scripts and command line, paths and log, resources, config, scripts, SDL, sound, display, player
 * managers and screens. Run repeats RunPass, which drains the SDL and engine event queues, then
 * updates timers and screens, draws, deletes flagged objects and sleeps to the next tick, until
 * Quit clears m_Running. The destructor saves player data and releases the managers in roughly the
 * opposite order. Script natives at the end are registered as Lua globals.
 */
#include "engine/runtime/Application.h"

#include "engine/runtime/CDXLog.h"

#include "engine/runtime/Font.h"

#include "engine/core/Color.h"
#include "engine/core/Config.h"
#include "engine/core/CrashReport.h"
#include "engine/core/EmbeddedFiles.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/LuaSerializer.h"
#include "engine/core/Script.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Canvas.h"
#include "engine/runtime/CommandLine.h"
#include "engine/runtime/DisplayManager.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/HighScoreManager.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/MusicSegment.h"
#include "engine/runtime/PerformanceCounters.h"
#include "engine/runtime/PhysFSResourceExtensions.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/TopRecords.h"
#include "engine/runtime/ResourceExtensions.h"
#include "engine/runtime/ResourceManager.h"
#include "engine/runtime/ScreenHost.h"
#include "engine/runtime/Sound.h"
#include "engine/runtime/Shell.h"
#include "engine/runtime/Utility.h"
#include "platform/console/Console.h"
#include "platform/console/Interrupts.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/ScriptInterruption.h"
#include "platform/os/Folders.h"
#include "platform/os/SingleInstance.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/XDisplay.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// The application made last; GetInstance returns it, and it is cleared when that application is
// destroyed.
Application* g_App = nullptr;
// Set true at the start of each pass's event loop and cleared by TakeClickPermit, so that at most
// one taker gets true per pass.
bool g_ClickPermit = false;

// The tools (the picture tour, the program's tests, the soak) ask for their
// console functions through the environment; a player's run never has them.
bool ToolFunctionsRequested()
{
    const char* value = std::getenv("VELK_TOOL_FUNCTIONS");
    return value && std::strcmp(value, "1") == 0;
}

const uint32_t kTickPeriod = 32;
const uint32_t kSlowTickPeriod = 960;

// The default loop clock; SetLoopClock can swap in another, for instance one whose ticks are
// driven by hand.
class SDLLoopClock : public LoopClock
{
public:
    uint32_t GetTicks() override { return SDL_GetTicks(); }
    void Delay(uint32_t milliseconds) override { SDL_Delay(milliseconds); }
};

SDLLoopClock g_SDLLoopClock;

} // namespace

// A program resource read straight from the files compiled into the program,
// until the resource catalogue takes over.
class EmbeddedFileReader : public FileReader
{
public:
    // The reader keeps a reference, so the EmbeddedFile must outlive it. Read gives the
    // compiled-in bytes for any name, and Close has nothing to release.
    explicit EmbeddedFileReader(const EmbeddedFile& file) : m_File(file) {}
    void Read(const std::string&, const char*& data, std::size_t& size) override
    {
        data = reinterpret_cast<const char*>(m_File.data);
        size = m_File.size;
    }
    void Close() override {}

private:
    const EmbeddedFile& m_File;
};

namespace {

// An empty path becomes "/", and "a/b" becomes "a/b/".
std::string WithTrailingSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string CurrentDirectory()
{
    char buffer[4096];
    // A path that does not fit the buffer, or any other getcwd failure, gives an empty string.
    return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

} // namespace

// The first character lands in the lowest byte and the fourth in the highest: the bytes 1, 2, 3, 4
// give 0x04030201.
uint32_t AppCodeFromString(const std::string& inputStr)
{
    VELK_ASSERT_MSG(inputStr.length() == 4, "An app code's string must be exactly four characters long.");
    uint32_t code = 0;
    for (int i = 3; i >= 0; --i)
        code = code * 256 + static_cast<unsigned char>(inputStr[i]);
    return code;
}

// ---------------------------------------------------------------- class and properties

namespace {

void ApplyBoolMember(bool Application::*member, Application* app, const LuaObject& value)
{
    app->*member = ReadBooleanFromObject(value);
}

} // namespace

// Every property below gets a getter and a setter on the same member, except "cwd", which has only
// a getter, and "enableHWAccel", whose setter goes through EnableHWAccel so that a change also
// marks the window for recreation and updates the config.
void ApplicationClassHook(Class* c)
{
    auto boolMember = [c](const char* name, bool Application::*member) {
        c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_BOOL, MemberOf(member), name));
        c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_BOOL, MemberOf(member), name));
    };
    auto intMember = [c](const char* name, int Application::*member) {
        c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(member), name));
        c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(member), name));
    };
    boolMember("forceDisplayReset", &Application::m_ForceDisplayReset);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_BOOL, MemberOf(&Application::m_HWAccelEnabled), "enableHWAccel"));
    c->RegisterPropertySetter(PropertyAccessor::CreateMemberSetter(
        [](Object* o, const LuaObject& v) { static_cast<Application*>(o)->EnableHWAccel(ReadBooleanFromObject(v)); },
        "enableHWAccel"));
    boolMember("useUniformTexturePieceDimensions", &Application::m_UseUniformTexturePieceDimensions);
    intMember("minimumTexturePieceDimension", &Application::m_MinimumTexturePieceDimension);
    intMember("globalTexturePieceDimension", &Application::m_GlobalTexturePieceDimension);
    boolMember("logTickInfo", &Application::m_LogTickInfo);
    c->RegisterPropertyGetter(MakeNamedProperty("cwd"));
    c->RegisterPropertyGetter(
        CreatePropertyAccessor(TYPE_MOUSEBUTTONSET, MemberOf(&Application::m_PrimaryMouseButtons), "primaryMouseButtons"));
    c->RegisterPropertySetter(
        CreatePropertyAccessor(TYPE_MOUSEBUTTONSET, MemberOf(&Application::m_PrimaryMouseButtons), "primaryMouseButtons"));
    boolMember("useAggressiveGarbageCollection", &Application::m_UseAggressiveGarbageCollection);
    boolMember("useIndividuallyRenderedCharCache", &Application::m_UseIndividuallyRenderedCharCache);
    boolMember("renderManuallySpacedCharsToSeparateImages", &Application::m_RenderManuallySpacedCharsToSeparateImages);
    (void)ApplyBoolMember;
}

VELK_REGISTER_CLASS(Application, "Object", ApplicationClassHook, nullptr);

// "cwd" is read fresh from the process at each store, not from a member.
void Application::StoreProperties(LuaObject& table)
{
    Object::StoreProperties(table);
    table.SetString("cwd", CurrentDirectory());
}

// ---------------------------------------------------------------- construction

Application* Application::GetInstance()
{
    return g_App;
}

// All the file names come from appName: for "Game" they are "Game_Const.cfg", "Game.cfg",
// "Game_Defaults.cfg" and "Game.qil". InitPaths later prefixes m_ConfigFile with the per-user data
// folder.
Application::Application(const std::string& appName, const std::string& productName, uint32_t appCode, int width,
                         int height)
    : m_AppName(appName),
      m_ProductName(productName),
      m_AppCode(appCode),
      m_ScreenWidth(width),
      m_ScreenHeight(height),
      m_LoopClock(&g_SDLLoopClock)
{
    // The application becomes the process-wide instance and core host as soon as it exists, so
    // FindResourceEntry and other host calls reach it during InitEngine.
    g_App = this;
    SetCoreHost(this);
    m_ConstConfigFile = (boost::format("%1%_Const.cfg") % appName).str();
    m_ConfigFile = (boost::format("%1%.cfg") % appName).str();
    m_ConfigDefaultsFile = (boost::format("%1%_Defaults.cfg") % appName).str();
    m_PackageFile = (boost::format("%1%.qil") % appName).str();
    m_WindowCaption = productName;
    m_AppDataFolderName = WithTrailingSlash((boost::format("quillfen/%1%") % productName).str());
    m_DocumentsFolderName = WithTrailingSlash((boost::format("%1% Documents") % productName).str());
}

std::string Application::GetWindowCaption() const
{
    // Without a product name, the caption falls back to the engine's own name.
    return m_ProductName.empty() ? std::string("Velk Engine Application") : m_ProductName;
}

Application::~Application()
{
    // Each manager goes in a fixed, logged order; nothing here may throw.
    try {
        // The saves get their own try block so a failure there still lets the whole teardown below
        // run.
        Interrupts::BeginQuit();
        if (m_GameDataIO)
            m_GameDataIO->SaveAllPlayerData();
        // Set even when the save threw, so SaveBeforeTheProcessEnds does not try again later.
        m_SavedAtQuit = true;
    } catch (...) {
        LogWrite("WARNING: ~Application: %s\n", CurrentExceptionMessage().c_str());
    }
    try {
        m_SingleInstance.reset();
        ReleaseTables();
        if (m_CommonDialogs) {
            Log(3, "~Application - SAFE_DELETE(m_CommonDialogs)\n");
            SetCommonDialogs(nullptr);
        }
        Log(3, "~Application - SAFE_DELETE(m_GameDataIO)\n");
        m_GameDataIO.reset();
        Log(3, "~Application - SAFE_DELETE(m_ScreenManager)\n");
        m_ScreenManager.reset();
        // Objects flagged by the screen manager's teardown, or before it, are deleted here, while
        // the canvas and resource manager still exist.
        DeleteFlaggedObjects();
        Log(3, "~Application - SAFE_DELETE(m_MainCanvas)\n");
        m_MainCanvas.reset();
        Log(3, "~Application - SAFE_DELETE(m_ResourceManager)\n");
        m_ResourceManager.reset();
        Log(3, "~Application - SAFE_DELETE(m_DisplayManager)\n");
        // The dialog host is detached before the display manager it points to is released.
        SetModalSystemDialogHost(nullptr);
        m_DisplayManager.reset();
        Log(3, "~Application - TTF_Quit\n");
        if (TTF_WasInit())
            TTF_Quit();
        FontRendererCache::ForgetFileBytes();
        Log(3, "~Application - SDL_Quit\n");
        // With the display connection lost, every subsystem but video is shut down.
        if (DisplayConnectionLost())
            SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~SDL_INIT_VIDEO);
        else
            SDL_Quit();
        Log(3, "~Application - SAFE_DELETE(m_TimerManager)\n");
        m_TimerManager.reset();
        Log(3, "~Application - Sound::Quit()\n");
        Sound::Quit();
        Log(3, "~Application - SAFE_DELETE(m_Config)\n");
        // The global config pointer is cleared only if it is still this application's, so that no
        // one reaches a config that is gone.
        if (::GetConfig() == m_Config.get())
            SetConfig(nullptr);
        m_Config.reset();
        Log(3, "~Application - SAFE_DELETE(m_HighScoreManager)\n");
        m_HighScoreManager.reset();
        Log(3, "~Application - SAFE_DELETE(m_GameRecordManager)\n");
        m_GameRecordManager.reset();
        Log(3, "~Application - SAFE_DELETE(m_PlayerManager)\n");
        m_PlayerManager.reset();
        Log(3, "~Application - SAFE_DELETE(m_TopRecordsManager)\n");
        m_TopRecordsManager.reset();
        m_Shell.reset();
        m_EventQueue.Clear();
        Interrupts::Uninstall();
        Script::ShutdownScripting();
        ClassManager::DestroyInstance();
        // The Lua state goes after scripting and the class manager have shut down, and the member
        // handle is cleared so nothing uses the closed state.
        VelkLuaState::Destroy();
        m_LuaState = LuaState();
        Log(3, "~Application - SAFE_DELETE(m_BlitPerformanceManager)\n");
        m_BlitPerformanceManager.reset();
        Log(3, "~Application - SAFE_DELETE(m_TickPerformanceManager)\n");
        m_TickCounters.clear();
        m_TickPerformanceManager.reset();
        Log(3, "~Application - SAFE_DELETE(m_PerformanceCounterManager)\n");
        m_PerformanceCounterManager.reset();
        Log(3, "~Application - FINISHED\n");
    } catch (...) {
        LogWrite("WARNING: ~Application: %s\n", CurrentExceptionMessage().c_str());
    }
    CloseConsole();
    // The globals are cleared only if they still point here, so destroying an older application
    // leaves a newer one registered.
    if (g_App == this)
        g_App = nullptr;
    if (GetCoreHost() == this)
        SetCoreHost(nullptr);
}

// ---------------------------------------------------------------- start-up

void Application::InitEngine(int argc, const char* const* argv)
{
    LogWrite("Application::InitEngine, Initializing Velk Engine...\n");
    LogWrite("Application::InitEngine, Build date and time: \"%s\", \"%s\"\n", __DATE__, __TIME__);
    LogWrite("Application::InitEngine, Crash reporting is %s.\n", IsCrashReporterInstalled() ? "ENABLED" : "DISABLED");

    // A dialog library already set, for instance by SetCommonDialogs, is kept.
    if (!m_CommonDialogs && GetDialogLibraryHooks().make)
        m_CommonDialogs = GetDialogLibraryHooks().make();

    m_PerformanceCounterManager = std::make_unique<PerformanceCounterManager>();
    m_TickPerformanceManager = std::make_unique<TickPerformanceManager>();
    m_TickPerformanceManager->RegisterCounter(m_PerformanceCounterManager.get());
    m_BlitPerformanceManager = std::make_unique<BlitPerformanceManager>();
    m_TickPerformanceManager->RegisterCounter(m_BlitPerformanceManager.get());

    // The Lua state and its natives must exist before any property is read or written, since
    // properties live in Lua.
    m_LuaState = VelkLuaState::Create();
    VelkLuaState::RunStartupScript(m_LuaState);
    // Tool functions become globals only when the environment variable is exactly "1".
    if (ToolFunctionsRequested()) {
        VelkLuaState::RegisterToolFunctions(m_LuaState);
        LogWrite("Application::InitEngine, The tools' console functions are registered (VELK_TOOL_FUNCTIONS).\n");
    }

    // The command line is only split into m_Args here; it is turned into properties after the
    // defaults and start-up scripts, so the command line wins over both.
    ParseCmdLineArgs(argc, argv);

    SetAppVersionString(ReadAppVersionString());
    LogWrite("Application::InitEngine, App Version: %s\n", GetAppVersionString().c_str());

    InitExePath(argc > 0 ? argv[0] : "");

    // Classes are initialised before GlobalApp is set, since GetLuaObject needs the registered
    // Application class.
    TypeConversion::InitializeTypeTables();
    ClassManager::GetInstance()->InitializeClasses();
    if (ToolFunctionsRequested())
        ClassManager::GetInstance()->InitializeToolHooks();
    m_LuaState.GetGlobals().SetObject("GlobalApp", GetLuaObject());

    // Property precedence follows the call order: defaults, then the start-up scripts, then the
    // command-line switches.
    SetConfigDefaults();
    RunStartupScripts();
    ConvertCmdLineArgsToProperties();

    {
        // The full property table is logged once; "class" is removed from the copy so it does not
        // appear in the logged text.
        LuaObject parameters;
        parameters.AssignNewTable(m_LuaState);
        StoreAllProperties(parameters);
        parameters.SetNil("class");
        std::string text;
        SerializeLuaObjectToString(parameters, text);
        LogWrite("Application::InitEngine, Startup Parameters = %s\n", text.c_str());
    }

    // This must follow ConvertCmdLineArgsToProperties so that "--multiapp" is seen; a second
    // instance exits inside CheckSingleInstance.
    if (!RetrieveBoolProperty("allowMultipleInstances", false))
        CheckSingleInstance();

    // The documents path must be known before InitLog, which puts the log file under it.
    InitPaths();
    m_Shell = std::make_unique<Shell>(m_LuaState);
    InitLog();

    if (!IsDirectDraw7Available())
        throw MakeDirectX7NotAvailable(m_AppName);

    // The "cwd" property is refreshed after any chdir, so it always names the directory the rest
    // of start-up runs in.
    if (!RetrieveBoolProperty("keepCWD", false))
        ChdirToExePath();
    std::string cwd = CurrentDirectory();
    ApplyStringProperty("cwd", cwd);
    LogWrite("Application::InitEngine, Current directory: %s\n", cwd.c_str());

    LogSystemInformation();
    // Seeds the C library's generator; the Lua one was seeded in VelkLuaState::Create.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    InitEventDataTypes();
    m_Running = false;
    m_CheckVideo = false;
    m_ToggleFullScreenOnNextDraw = false;
    m_HWAccelChanged = false;

    LogWrite("Application::InitEngine, Initializing resource management subsystem...\n");
    // The resource manager and its scanners must exist before ReadConfig, which loads the defaults
    // file as a resource.
    InitResourceManager();
    LogWrite("Application::InitEngine, Initializing resource loaders...\n");
    InitResourceScanners();
    LogWrite("Application::InitEngine, Loading resource metadata...\n");
    ScanResources();

    LogWrite("Application::InitEngine, Initializing config subsystem...\n");
    // The config reads the file only after the scripts that define the defaults have run.
    m_Config = std::make_unique<Config>(m_LuaState);
    SetConfig(m_Config.get());
    ReadConfig();

    LogWrite("Application::InitEngine, Loading scripts...\n");
    LoadScripts();

    LogWrite("Application::InitEngine, Initializing SDL...\n");
    // Only the timer subsystem starts here; the video subsystem is brought up separately below.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_NOPARACHUTE) < 0) {
        LogWrite("Application::InitEngine, SDL initialization failed!\n");
        VELK_THROW(Exception, "Couldn't initialize SDL");
    }
    LogWrite("Application::InitEngine, Initializing font library...\n");
    if (TTF_Init() == -1)
        VELK_THROW(Exception, "Couldn't initialize SDL_ttf");

    LogWrite("Application::InitEngine, Initializing timer subsystem...\n");
    m_TimerManager = std::make_unique<TimerManager>(*this);

    LogWrite("Application::InitEngine, Initializing BASS...\n");
    Sound::Init();
    Log(3, "Application::InitEngine, Initializing DirectMusic...\n");
    Sound::SetDirectMusic(new DirectMusic());
    Sound::InitDirectMusic();

    LogWrite("Application::InitEngine, Creating the Display Manager...\n");
    m_DisplayManager = std::make_unique<DisplayManager>();
    SetModalSystemDialogHost(m_DisplayManager.get());
    {
        // What the player asked for is kept before the variable becomes ours.
        NoteOwnVideoDriverSetting("dummy");
        // The dummy driver is set in the environment and the video subsystem started on it; the
        // last assertion checks that SDL reports that driver.
        VELK_ASSERT(SDL_putenv(const_cast<char*>("SDL_VIDEODRIVER=dummy")) == 0);
        VELK_ASSERT(SDL_InitSubSystem(0x00000020) == 0);
        char buf[512];
        const int bufSize = sizeof(buf);
        VELK_ASSERT(strcmp(SDL_VideoDriverName(buf, bufSize), "dummy") == 0);
    }

    LogWrite("Application::InitEngine, Creating player and score management subsystems...\n");
    // These managers are created after the config is read and before ApplyMetadata, which tells
    // the config's observers of its values.
    m_GameRecordManager = std::make_unique<GameRecordManager>();
    m_HighScoreManager = std::make_unique<HighScoreManager>();
    m_PlayerManager = std::make_unique<PlayerManager>();
    m_TopRecordsManager = std::make_unique<TopRecordsManager>();

    LogWrite("Application::InitEngine, Signalling all Config observers...\n");
    m_Config->ApplyMetadata();

    m_GameDataIO = std::make_unique<GameDataIO>();

    LoadLogLevel();

    // A missing screen-host maker is not an error: the loop still runs, with no screens to update
    // or draw.
    if (ScreenHostMaker makeScreens = GetScreenHostMaker())
        m_ScreenManager = makeScreens();
    else
        LogWrite("WARNING: Application::InitEngine, no screen manager is registered; nothing will be drawn.\n");
}

namespace {

// The folder of the running program file, whatever the current directory.
std::string ProgramFolder()
{
    // "/usr/bin/game" gives "/usr/bin"; "/game" (slash at 0) and a path with no slash both give
    // "/".
    std::string path = GetExecutablePath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

void Application::SetCommonDialogs(CommonDialogLibrary* library)
{
    // The old library is destroyed only when it differs from the new one, so setting the same
    // library twice does not destroy it.
    CommonDialogLibrary* old = std::exchange(m_CommonDialogs, library);
    if (old && old != library)
        GetDialogLibraryHooks().destroy(old);
}

void Application::InitExePath(const char* argv0)
{
    std::string path = argv0 ? argv0 : "";
    // "./game" gives "."; "/game" gives an empty folder, replaced by "/"; a bare "game" uses
    // ProgramFolder.
    size_t slash = path.rfind('/');
    // A bare name came from the search path, not from the current directory.
    std::string exePath = slash == std::string::npos ? ProgramFolder() : path.substr(0, slash);
    if (exePath.empty())
        exePath = "/";
    VELK_ASSERT_MSG(FileExists(exePath, EXISTS_DIRECTORY), (boost::format("exePath=\"%1%\"") % exePath).str());
    ApplyStringProperty("exePath", exePath);
}

void Application::RunStartupScripts()
{
    // Only the program's own folder: a file that happens to lie elsewhere must not run.
    std::string folder = ProgramFolder();
    // Both files run when present, in this order, so the second can override what the first set; a
    // missing file is skipped.
    for (const char* name : {"/VelkStartup.lua", "/VelkStartupRelease.lua"}) {
        std::string path = folder + name;
        if (!FileExists(path))
            continue;
        LogWrite("Loading startup script from: %s\n", path.c_str());
        // The first failing script stops start-up with its error message.
        if (m_LuaState.DoFile(path) != 0)
            VELK_THROW(ScriptError, (boost::format("Could not execute Lua resource file\nfile = %1%\nerror = %2%\n") %
                                     path % m_LuaState.PopErrorMessage())
                                        .str());
    }
}

void Application::CheckSingleInstance()
{
    m_SingleInstance = std::make_unique<SingleInstance>();
    std::string name = m_AppName;
    // Only ownership returns; any other result means another instance holds the name.
    if (m_SingleInstance->Acquire(SingleInstance::GetDefaultFolder(), name) == SingleInstance::AcquireResult::Owned)
        return;
    // Another instance runs: tell it, and end this one quietly.
    m_SingleInstance->NotifyOwner();
    LogWrite("Application::InitEngine, %s is already running; asking it to come to the front.\n", m_AppName.c_str());
    // _Exit skips destructors and buffered output, so standard output is flushed first to keep the
    // log line.
    std::fflush(stdout);
    std::_Exit(1);
}

void Application::PollRelaunch()
{
    if (m_SingleInstance && m_SingleInstance->PollRelaunched())
        OnRelaunched();
}

void Application::InitPaths()
{
    LogWrite("Initializing Paths...\n");
    LogWrite("\tm_DocumentsFolderName = \"%s\"\n", m_DocumentsFolderName.c_str());
    std::string personal = GetWindowsFolderPath(CSIDL_PERSONAL);
    LogWrite("\tCSIDL_PERSONAL = \"%s\"\n", personal.c_str());
    // The documents folder name already ends in a slash, so the subfolder names can be appended
    // directly.
    m_DocumentsBase = personal + "/" + m_DocumentsFolderName;
    CreateDirectories(m_DocumentsBase + "Technical Support Files/");
    CreateDirectories(m_DocumentsBase + "Player Cards/");
    // The program's folder is often read-only; the tick logs go with the log.
    if (m_TickPerformanceManager)
        m_TickPerformanceManager->SetLogFolder(m_DocumentsBase + "Technical Support Files/");
    // Player card files 1 to 4 are attached to crash reports whether or not they exist yet.
    for (int i = 1; i <= 4; ++i)
        AddCrashReportFile((boost::format("%1%Player Cards/Player%2%.card") % m_DocumentsBase % i).str(),
                           (boost::format("Player %1% Game Data") % i).str());

    std::string appData = GetWindowsFolderPath(CSIDL_APPDATA);
    LogWrite("\tCSIDL_APPDATA = \"%s\"\n", appData.c_str());
    LogWrite("\tm_AppDataFolderName = \"%s\"\n", m_AppDataFolderName.c_str());
    std::string appFolder = appData + "/" + m_AppDataFolderName;
    CreateDirectories(appFolder);
    // Until this line m_ConfigFile is a bare file name; from here on it is a full path, so this
    // must run before ReadConfig.
    m_ConfigFile = appFolder + m_ConfigFile;
    LogWrite("\tm_ConfigFile = \"%s\"\n", m_ConfigFile.c_str());
    AddCrashReportFile(m_ConfigFile, "Global Config File");
}

void Application::InitLog()
{
    // The screen layer's own log goes into ours.
    CDXLog::GetInstance().SetTextFunction(&LogWrite);
    // Only the text-function output is set, so the screen layer's lines go through LogWrite and
    // nowhere else.
    CDXLog::GetInstance().SetFlags(CDXLog::CDXLOG_TEXTFUNCTION);

    std::string path = m_DocumentsBase + "Technical Support Files/VelkEngine.log";
    // The log of a run that crashed is what a report needs: it survives one restart.
    const std::string previous = path + ".old";
    // A missing log (ENOENT, as on a first run) is not worth a warning; any other rename failure
    // is.
    if (std::rename(path.c_str(), previous.c_str()) != 0 && errno != ENOENT)
        LogWrite("WARNING: Could not keep the previous log as \"%s\": %s\n", previous.c_str(), std::strerror(errno));
    // The file is opened only to write the lines cached so far and is closed again; SetLogFilePath
    // then takes over later writes.
    FILE* file = std::fopen(path.c_str(), "w");
    if (file)
        AddCrashReportFile(path, "Engine Log File");
    else
        LogWrite("%s\n", (boost::format("Could not open log file:\nfile = %1%\nerrno = %2%\nerror string = %3%") % path %
                          errno % std::strerror(errno))
                             .str()
                             .c_str());

    if (RetrieveBoolProperty("enableConsole", false)) {
        // The console is the terminal the program was started from: the log
        // already reaches it through standard output.
        OpenConsole();
    }

    // The cache is cleared only after its lines are flushed to the file, so none are written
    // twice.
    if (file) {
        LogWrite("Created log file at \"%s\"\n", path.c_str());
        LogWrite("Writing previous log entries to disk.\n");
        WriteCachedLogLines(file);
        std::fflush(file);
        std::fclose(file);
        ClearLogCache();
        SetLogFilePath(path);
    }
}

void Application::ChdirToExePath()
{
    // Reads the property set by InitExePath; "." is used only when it is missing.
    std::string exePath = RetrieveStringProperty("exePath", ".");
    if (!FileExists(exePath, EXISTS_DIRECTORY))
        VELK_THROW(Exception, AssertionText("dirAttribs != ((DWORD)-1)",
                                            (boost::format("GetFileAttributes failed.\nfile = %1%\nerror = %2%") %
                                             exePath % GetCRuntimeErrorText())
                                                .str()));
    if (::chdir(exePath.c_str()) != 0)
        VELK_THROW(Exception,
                   (boost::format("Could not chdir:\ndir = %1%\nerror = %2%") % exePath % std::strerror(errno)).str());
}

void Application::LoadLogLevel()
{
    Log(3, "Application::Load in Default Log Level\n");
    // A logLevel that is missing or not a number leaves the level at 2.
    int level = 2;
    LuaObject value = RetrieveProperty("logLevel");
    if (value.IsNumber())
        level = value.GetInteger();
    Log(0, "Application::Setting Log Level to %d\n", level);
    m_LogLevel = level;
}

void Application::ShutdownEngine()
{
    // The config is written before the classes go.
    WriteConfig();
    ClassManager::DestroyInstance();
}

void Application::InitResourceScanners()
{
    // The program's own scripts, or the same files from the source tree.
    std::string base = RetrieveStringProperty("engineSourceTreeBasePath", "");
    // Scanners are added in order: the program's scripts first, then the game data.
    if (RetrieveBoolProperty("useExeResources", true)) {
        m_ResourceManager->AddResourceScanner(std::make_unique<WindowsApplicationResourceScanner>());
    } else {
        m_ResourceManager->AddResourceScanner(
            std::make_unique<WindowsDirectoryResourceScanner>(base + "scripts/engine/", true, true));
        m_ResourceManager->AddResourceScanner(
            std::make_unique<WindowsDirectoryResourceScanner>(base + "scripts/game/", true, true));
    }
    // The game data: the package, or its unpacked folder.
    if (RetrieveBoolProperty("usePackageFiles", true))
        m_ResourceManager->AddResourceScanner(std::make_unique<PhysFSResourceScanner>(FindGameData(m_PackageFile)));
    else
        m_ResourceManager->AddResourceScanner(std::make_unique<PhysFSResourceScanner>(FindGameData("data")));
}

// When neither place has the name, the bare name is returned, so the caller fails later with the
// name it asked for.
std::string Application::FindGameData(const std::string& name) const
{
    // Beside the program, as the build leaves it (the current folder is the program's).
    if (FileExists(name) || FileExists(name, EXISTS_DIRECTORY))
        return name;
    // Installed, the program is in "bin" and its data in the share folder beside it.
    std::filesystem::path installed =
        (std::filesystem::path(ProgramFolder()) / VELK_INSTALLED_DATA_FOLDER / name).lexically_normal();
    if (FileExists(installed.string()) || FileExists(installed.string(), EXISTS_DIRECTORY))
        return installed.string();
    return name;
}

bool Application::RunsFromInstall() const
{
    // True when the package or the data folder was found only in the installed data folder.
    return FindGameData(m_PackageFile) != m_PackageFile || FindGameData("data") != "data";
}

void Application::LoadScripts()
{
    // The scripts load in dependency order: Utility.lua and the color table first, then the
    // constant and site config, then the resource loader and player scripts.
    Script::InitializeScripting();
    VelkLuaState::DoResourceFile(m_LuaState, "Utility.lua");
    Colors::RegisterScriptTable();
    if (!m_ConstConfigFile.empty())
        VelkLuaState::DoResourceFile(m_LuaState, m_ConstConfigFile);
    ResourceEntry site;
    // The site config is optional: a missing entry is skipped instead of throwing.
    if (!m_SiteConfigFile.empty() && FindResourceEntry(m_SiteConfigFile, true, site))
        VelkLuaState::DoResourceFile(m_LuaState, m_SiteConfigFile);
    VelkLuaState::DoResourceFile(m_LuaState, "ResourceLoader.lua");
    VelkLuaState::DoResourceFile(m_LuaState, "PlayerDefaults.lua");
    VelkLuaState::DoResourceFile(m_LuaState, "Player.lua");
    SetScriptPaths();
}

void Application::SetScriptPaths()
{
    // An existing Paths table set by the scripts is kept; only the three entries below are
    // overwritten.
    LuaObject paths = m_LuaState.GetGlobal("Paths");
    if (paths.IsNil())
        paths = m_LuaState.GetGlobals().CreateTable("Paths");
    std::string exePath = RetrieveStringProperty("exePath", ".");
    paths.SetString("PlayerData", m_DocumentsBase + "Player Cards/");
    paths.SetString("VelkScripts", exePath + "/Scripts/Velk/");
    paths.SetString("GameScripts", exePath + "/Scripts/Game/");
}

// ---------------------------------------------------------------- command line and settings

void Application::ParseCmdLineArgs(int argc, const char* const* argv)
{
    // Switch words and their values are joined into one argument. For "prog -w 800 600 --log3" the
    // list becomes "prog", "-w 800 600", "--log3".
    m_Args.clear();
    LogWrite("Command Line Parameters: ");
    std::string argv0 = argc > 0 && argv[0] ? argv[0] : "";
    LogWrite("'%s' ", argv0.c_str());
    m_Args.push_back(argv0);
    std::string group;
    // Never reset after the first switch, so every later non-switch word is joined with a space;
    // words before any switch are joined without one.
    bool startedBySwitch = false;
    auto flush = [&] {
        if (!group.empty()) {
            LogWrite("'%s' ", group.c_str());
            m_Args.push_back(group);
        }
        group.clear();
    };
    for (int i = 1; i < argc; ++i) {
        VELK_ASSERT(strlen(argv[i]) > 0);
        if (argv[i][0] == '-') {
            flush();
            group = argv[i];
            startedBySwitch = true;
        } else {
            if (startedBySwitch)
                group += ' ';
            group += argv[i];
        }
    }
    // The last group has no following switch to flush it.
    flush();
    LogWrite("\n");
}

std::string Application::GetArg(std::size_t index) const
{
    // Index 0 is the program path, so GetNumArgs is at least 1 after ParseCmdLineArgs.
    VELK_ASSERT(index < GetNumArgs());
    return m_Args[index];
}

bool Application::HasArg(const std::string& text) const
{
    // A prefix match: "--log" matches "--log3" and "-f" matches "-f 1", so longer switches must be
    // tested before their prefixes.
    for (const std::string& arg : m_Args)
        if (arg.compare(0, text.size(), text) == 0)
            return true;
    return false;
}

void Application::SetConfigDefaults()
{
    // The defaults are set before the start-up scripts and the command line, which may overwrite
    // any of them.
    ApplyBoolProperty("allowGrabInputStateChange", true);
    ApplyBoolProperty("allowMultipleInstances", false);
    ApplyBoolProperty("allowShowCursorStateChange", true);
    ApplyStringProperty("appDirectoryInSourceTree", m_AppName);
    ApplyBoolProperty("enableEditor", false);
    ApplyBoolProperty("enableHWAccel", false);
    ApplyBoolProperty("overrideHWAccelInConfig", false);
    ApplyBoolProperty("enableLuaDebugger", false);
    ApplyBoolProperty("enableMusic", true);
    ApplyBoolProperty("enableSafeMode", false);
    ApplyBoolProperty("enableSound", true);
    ApplyBoolProperty("enableVSync", true);
    // The source tree this program was built from (scripts read with "--noExeResources").
    ApplyStringProperty("engineSourceTreeBasePath", VELK_SOURCE_TREE);
    ApplyBoolProperty("keepCWD", false);
    ApplyBoolProperty("enableConsole", false);
    ApplyBoolProperty("useExeResources", true);
    ApplyBoolProperty("usePackageFiles", true);
}

void Application::ConvertCmdLineArgsToProperties()
{
    // The table is applied in order, so when both "--nohwaccel" and "--hwaccel" are given, the
    // later entry, "--hwaccel", wins.
    const std::pair<const char*, std::pair<const char*, bool>> switches[] = {
        {"--multiapp", {"allowMultipleInstances", true}}, {"--nohwaccel", {"enableHWAccel", false}},
        {"--hwaccel", {"enableHWAccel", true}},            {"--luadebug", {"enableLuaDebugger", true}},
        {"--nomusic", {"enableMusic", false}},             {"--safemode", {"enableSafeMode", true}},
        {"--nosound", {"enableSound", false}},             {"--keepcwd", {"keepCWD", true}},
        {"--nopkg", {"usePackageFiles", false}},           {"--noExeResources", {"useExeResources", false}},
    };
    for (const auto& [name, setting] : switches)
        if (HasArg(name))
            ApplyBoolProperty(setting.first, setting.second);

    // The more specific names come first and the first match ends the loop: "--log3" would also
    // match "--log", which would give 4, and "-logoff" would match "-log".
    const std::pair<const char*, int> logSwitches[] = {{"--log4", 4}, {"--log3", 3},   {"--log2", 2},
                                                       {"--log1", 1}, {"--log0", 0},   {"--logoff", 0},
                                                       {"-logoff", 0}, {"--log", 4},   {"-log", 4}};
    for (const auto& [name, level] : logSwitches) {
        if (HasArg(name)) {
            ApplyIntegerProperty("logLevel", level);
            break;
        }
    }

    if (HasArg("--console"))
        ApplyBoolProperty("enableConsole", true);

    // With neither switch the "fullScreen" property is left as the scripts set it.
    bool fullScreen = HasArg("-f") || HasArg("--fullscreen");
    bool windowed = HasArg("-w") || HasArg("--windowed");
    VELK_ASSERT_MSG(!(fullScreen && windowed), "Both fullscreen and windowed modes were specified on the command line.");
    if (fullScreen || windowed)
        ApplyBoolProperty("fullScreen", fullScreen);

    // A switch nobody knows is reported and otherwise ignored.
    for (std::size_t i = 1; i < m_Args.size(); ++i) {
        const std::string& arg = m_Args[i];
        // Value words joined to a switch stay in its argument, so only the switch part is checked;
        // words before the first switch are skipped.
        if (arg.empty() || arg[0] != '-')
            continue;
        if (!IsKnownCommandLineSwitch(arg))
            LogWrite("WARNING: Unknown command line switch ignored: %s\n", arg.c_str());
    }
}

void Application::ReadConfig()
{
    VELK_ASSERT(!m_ConfigDefaultsFile.empty());
    VELK_ASSERT(!m_ConfigFile.empty());
    // The defaults file runs first so the user's file can overwrite any of its values.
    VelkLuaState::DoResourceFile(m_LuaState, m_ConfigDefaultsFile);
    m_Config->DoFile(m_ConfigFile);
    // With the override set, the application's value is written into the config. Otherwise a
    // stored bool wins, and a missing or non-bool value is replaced with the application's.
    if (RetrieveBoolProperty("overrideHWAccelInConfig", false)) {
        m_Config->SetBool("use_3d_acceleration", m_HWAccelEnabled);
    } else {
        Variant stored = m_Config->Retrieve("use_3d_acceleration");
        if (stored.IsBool())
            ApplyBoolProperty("enableHWAccel", stored.ToBool());
        else
            m_Config->SetBool("use_3d_acceleration", m_HWAccelEnabled);
    }
    // Set only when every step above succeeded; SaveSettingsAfterFailure writes nothing without
    // it.
    m_ConfigRead = true;
}

bool Application::WriteConfig()
{
    VELK_ASSERT(!m_ConfigFile.empty());
    // Before the config exists there is nothing to write, and that counts as success.
    if (!m_Config)
        return true;
    // Only engine Exceptions are handled; any other exception passes through to the caller.
    try {
        m_Config->Write(m_ConfigFile);
        return true;
    } catch (const Exception& e) {
        // Broken off by Ctrl+C in the console, or with a script that held up
        // the end: the file stays as it was, and the break goes on to its end.
        if (ScriptInterruption::IsActive()) {
            // An interrupted write is rethrown, not reported as a failure, so the interruption's
            // handler still sees it.
            LogWrite("Saving the settings to \"%s\" was broken off: %s\n", m_ConfigFile.c_str(),
                     e.GetMessage().c_str());
            throw;
        }
        LogWrite("WARNING: Could not save the settings to \"%s\": %s\n", m_ConfigFile.c_str(), e.GetMessage().c_str());
        OnSaveFailed(m_ConfigFile, e.GetMessage());
        return false;
    }
}

// The default failure hook does nothing; the warning has already been logged.
void Application::OnSaveFailed(const std::string&, const std::string&) {}

void Application::SaveSettingsAfterFailure()
{
    try {
        // The program is ending: a request to end breaks none of its saves.
        Interrupts::BeginQuit();
        // Writing a config read only in part would replace the user's file with incomplete
        // settings.
        if (!m_ConfigRead || !m_Config) {
            LogWrite("The settings were not read in whole; the settings file is left as it is.\n");
            return;
        }
        WriteConfig();
    } catch (...) {
        LogWrite("WARNING: The settings could not be saved after the failure: %s\n",
                 CurrentExceptionMessage().c_str());
    }
}

// The change flag makes the next pass's RecreateWindowIfNeeded rebuild the window without
// acceleration.
void Application::FallBackToSoftwareDisplay()
{
    LogWrite("Application::FallBackToSoftwareDisplay called.\n");
    if (m_DisplayManager)
        m_DisplayManager->SetAccelerationRefused(true);
    m_HWAccelEnabled = false;
    m_HWAccelChanged = true;
}

void Application::EnableHWAccel(bool enable)
{
    LogWrite("Application::EnableHWAccel(%s) called.\n", enable ? "true" : "false");
    // The recreate flag is raised only on a real change, but the override and the config value are
    // set on every call.
    if (enable != m_HWAccelEnabled) {
        LogWrite("Application::EnableHWAccel, m_HWAccelEnabled is changing from %s to %s.\n",
                 m_HWAccelEnabled ? "true" : "false", enable ? "true" : "false");
        m_HWAccelChanged = true;
    }
    m_HWAccelEnabled = enable;
    // From now on ReadConfig would let the application's choice win over the stored one.
    ApplyBoolProperty("overrideHWAccelInConfig", true);
    if (m_Config)
        m_Config->SetBool("use_3d_acceleration", enable);
}

// ---------------------------------------------------------------- events

bool Application::TakeClickPermit()
{
    // Returns true to the first caller of the pass and false to every later one until the next
    // pass.
    bool permitted = g_ClickPermit;
    g_ClickPermit = false;
    return permitted;
}

void Application::InitEventDataTypes()
{
    m_EventQueue.InitEngineEventDataTypes();
}

void Application::SetEventDataType(const std::string& name, int type, int kind)
{
    // An empty name registers nothing; a name already given to the type is not registered again.
    if (!name.empty() && NameOfEvent(type) != name)
        RegisterEventName(type, name);
    SetEventDataType(type, kind);
}

void Application::SetEventDataType(int type, int kind)
{
    m_EventQueue.SetEventDataType(type, kind);
}

void Application::PostEvent(EventReceiver* receiver, const EventRecord& record)
{
    m_EventQueue.Post(receiver, record);
}

bool Application::SendEvent(EventReceiver* receiver, const EventRecord& record)
{
    // Delivered at once, not queued; a null receiver means the application itself.
    return receiver ? receiver->OnEvent(record) : OnEvent(record);
}

void Application::FlagForDeletion(Object* object)
{
    m_FlaggedObjects.push_back(object);
}

void Application::ForgetObject(Object* object)
{
    // Every pending reference to the object is removed, so a later queued event, a deletion or a
    // config notice never reaches it after it is gone.
    m_EventQueue.ForgetReceiver(object);
    m_EventQueue.ForgetSender(object);
    m_FlaggedObjects.erase(std::remove(m_FlaggedObjects.begin(), m_FlaggedObjects.end(), object),
                           m_FlaggedObjects.end());
    if (m_Config)
        m_Config->ForgetObserver(object);
}

void Application::DeleteFlaggedObjects()
{
    // Objects flagged while this runs join the end and go in the same run.
    while (!m_FlaggedObjects.empty()) {
        // Taken from the front, so objects flagged by a deletion join the end and are deleted in
        // the same call; the loop ends only when the list is empty.
        Object* object = m_FlaggedObjects.front();
        m_FlaggedObjects.pop_front();
        object->DetachBeforeDeletion();
        delete object;
    }
}

bool Application::IsPrimaryMouseButton(int sdlButton) const
{
    // Button 1 is bit 0: with a mask of 0b101 buttons 1 and 3 are primary, and anything outside 1
    // to 5 never is.
    return sdlButton >= 1 && sdlButton <= 5 && (m_PrimaryMouseButtons & (1u << (sdlButton - 1))) != 0;
}

void Application::DispatchQueuedEvent(EventReceiver* receiver, EventRecord& record, bool dropped)
{
    // The event data is released even for a dropped event, so dropping it does not leak.
    if (!dropped) {
        if (receiver)
            receiver->OnEvent(record);
        else
            OnEvent(record);
    }
    m_EventQueue.ReleaseEventData(record);
}

bool Application::OnEvent(const EventRecord& event)
{
    // While paused, event types 2 to 7 are taken as handled without reaching any handler or
    // screen.
    if (m_Paused && event.type >= 2 && event.type <= 7)
        return true;
    if (Object::OnEvent(event))
        return true;
    return m_ScreenManager && m_ScreenManager->OfferEvent(event);
}

bool Application::OnActiveEvent(const EventRecord& event)
{
    ResetRollover();
    // The NoPauseOnFocusLoss property stops only the pausing; the video check on a regained
    // visibility still happens.
    bool noPause = RetrieveBoolProperty("NoPauseOnFocusLoss", false);
    // X11 tells the keyboard focus and the iconified state apart: getting
    // either back resumes, losing either pauses. The focus coming back to an
    // iconified window is not enough.
    const bool visibility = (event.active.state & SDL_APPACTIVE) != 0;
    const bool focus = (event.active.state & SDL_APPINPUTFOCUS) != 0;
    // A focus gain while minimized resumes nothing; a visibility gain also asks the next pass to
    // check that the display is still valid.
    if ((visibility || (focus && !m_Minimized)) && event.active.gain == 1) {
        if (!noPause) {
            Log(2, "Application::OnActiveEvent, FOCUS GAIN, calling DoPauseApp(false)\n");
            DoPauseApp(false);
        }
        if (visibility)
            m_CheckVideo = true;
    } else if ((visibility || focus) && event.active.gain == 0) {
        if (!noPause) {
            Log(2, "Application::OnActiveEvent, FOCUS LOST, calling DoPauseApp(true)\n");
            DoPauseApp(true);
        }
    }
    // Returns false so other handlers see the event too.
    return false;
}

bool Application::OnQuit()
{
    Quit();
    return true;
}

bool Application::OnConfigUpdate(const EventRecord&)
{
    WriteConfig();
    return true;
}

bool Application::OnTimer(const EventRecord& event)
{
    // The shortcut timer firing means Alt was held long enough: the timer is freed and the key
    // tips shown.
    if (m_ShortcutKeyTimer != 0 && TimerIDOfEvent(event) == m_ShortcutKeyTimer) {
        m_TimerManager->FreeTimer(m_ShortcutKeyTimer);
        m_ShortcutKeyTimer = 0;
        m_Flags |= APPFLAG_SHOW_KEY_TIPS;
    }
    return true;
}

bool Application::OnKeyUp(const EventRecord& event)
{
    SDLKey key = event.key.keysym.sym;
    // Releasing either Alt key cancels a pending timer and hides the key tips.
    if (key == SDLK_LALT || key == SDLK_RALT) {
        if (m_ShortcutKeyTimer && m_TimerManager) {
            m_TimerManager->FreeTimer(m_ShortcutKeyTimer);
            m_ShortcutKeyTimer = 0;
        }
        m_Flags &= ~APPFLAG_SHOW_KEY_TIPS;
    }
    return false;
}

bool Application::OnMouseMotion(const EventRecord&)
{
    // Only a request: the rollover is recomputed in the pass, before the next click or after the
    // events.
    RequestRolloverReset();
    return false;
}

void Application::Quit()
{
    m_Running = false;
}

void Application::PauseGame(bool pause)
{
    // Pausing sets only the pending flag; the next RunPass turns it into the paused flag. Resuming
    // clears both at once.
    if (pause && !(m_Flags & (APPFLAG_GAME_PAUSED | APPFLAG_GAME_PAUSE_PENDING))) {
        Log(3, "Pausing Game\n");
        m_Flags |= APPFLAG_GAME_PAUSE_PENDING;
        if (m_TimerManager)
            m_TimerManager->PauseTimerGroup("default", false);
        PostEvent(nullptr, MakeEventRecord(VELK_PAUSEGAME, 1));
    } else if (!pause && (m_Flags & (APPFLAG_GAME_PAUSED | APPFLAG_GAME_PAUSE_PENDING))) {
        Log(3, "Resuming Game\n");
        if (m_TimerManager)
            m_TimerManager->ResumeTimerGroup("default", false);
        m_Flags &= ~(APPFLAG_GAME_PAUSED | APPFLAG_GAME_PAUSE_PENDING);
        PostEvent(nullptr, MakeEventRecord(VELK_PAUSEGAME, 0));
    }
}

void Application::DoPauseApp(bool pause)
{
    // Calls with the current state do nothing, so the cursor and grab state saved at pause are not
    // overwritten by a second pause.
    if (m_Paused == pause)
        return;
    m_Paused = pause;
    Log(3, "Application::DoPauseApp(%s) called, IsCursorShown=%s, m_W.C.S.=%s\n", pause ? "true" : "false",
        SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE ? "true" : "false", m_WasCursorShown ? "true" : "false");
    if (pause) {
        Sound::Pause();
        // The cursor is shown while paused, and its earlier state is kept for the resume.
        m_WasCursorShown = ShowCursor(true);
        // Only a grab of our own comes back at resume. SDL holds the pointer
        // of itself in full screen and reports that as a grab: brought back on
        // the window that Alt+Return makes, it would keep the pointer from
        // every other program.
        m_InputWasGrabbed = m_InputGrabRequested;
        GrabInput(false);
        if (m_ShortcutKeyTimer && m_TimerManager) {
            m_TimerManager->FreeTimer(m_ShortcutKeyTimer);
            m_ShortcutKeyTimer = 0;
        }
        if (m_TimerManager)
            m_TimerManager->SetPaused();
        Log(3, "Application::DoPauseApp(%s), m_WasCursorShown is now=%s\n", "true", m_WasCursorShown ? "true" : "false");
    } else {
        // Timers are rebased before anything else resumes, so time spent paused does not count
        // toward them.
        if (m_TimerManager)
            m_TimerManager->RebaseTimers();
        ShowCursor(m_WasCursorShown);
        GrabInput(m_InputWasGrabbed);
        Sound::Resume();
        // Key tips left on while Alt is no longer held are turned off, since no key-up came while
        // paused.
        if ((m_Flags & APPFLAG_SHOW_KEY_TIPS) && !(SDL_GetModState() & KMOD_ALT)) {
            m_Flags &= ~APPFLAG_SHOW_KEY_TIPS;
            if (m_ShortcutKeyTimer && m_TimerManager) {
                m_TimerManager->FreeTimer(m_ShortcutKeyTimer);
                m_ShortcutKeyTimer = 0;
            }
        }
    }
    Log(3, "Application::DoPauseApp(%s) finished, IsCursorShown=%s\n", pause ? "true" : "false",
        SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE ? "true" : "false");
}

// ---------------------------------------------------------------- resources

bool Application::FindResourceEntry(const std::string& name, bool returnNullIfMissing, ResourceEntry& entry)
{
    // Once the resource manager exists it answers every lookup; the embedded files serve only the
    // start-up scripts that run before it.
    if (m_ResourceManager)
        return m_ResourceManager->FindResourceEntry(name, returnNullIfMissing, entry);
    if (const EmbeddedFile* file = FindEmbeddedFile(name)) {
        // One reader is kept per name, so the pointer placed in the entry stays valid after the
        // call.
        auto& reader = m_EmbeddedReaders[name];
        if (!reader)
            reader = std::make_unique<EmbeddedFileReader>(*file);
        entry.name = name;
        entry.reader = reader.get();
        entry.type = RESOURCE_UNKNOWN;
        return true;
    }
    // With returnNullIfMissing a missing name gives false instead of throwing.
    if (returnNullIfMissing)
        return false;
    VELK_THROW(ResourceNotFoundException, (boost::format("Could not find resource info with name = %1%") % name).str());
}

CoreHost::ResourceEntry Application::AcquireResource(const std::string& name)
{
    if (m_ResourceManager)
        return m_ResourceManager->AcquireResourceEntry(name);
    ResourceEntry entry;
    // Before the resource manager exists, an entry of the Lua "Resources" table is offered as a
    // table resource, ahead of the embedded files.
    LuaObject table = m_LuaState.GetGlobal("Resources")[name];
    if (table.IsTable()) {
        entry.name = name;
        entry.type = RESOURCE_TABLE;
        entry.table = table;
        return entry;
    }
    FindResourceEntry(name, false, entry);
    return entry;
}

void Application::InitResourceManager()
{
    // Loaders are added before any scanner, and the "Site/" scanner comes first, ahead of the
    // scripts and game data.
    m_ResourceManager = std::make_unique<ResourceManager>();
    m_ResourceManager->AddResourceLoader(std::make_unique<SDLImageLoader>());
    m_ResourceManager->AddResourceLoader(std::make_unique<BASSSoundLoader>());
    m_ResourceManager->AddResourceLoader(std::make_unique<DirectMusicLoader>());
    // Local additions beside the program; an install without them still starts.
    m_ResourceManager->AddResourceScanner(std::make_unique<WindowsDirectoryResourceScanner>("Site/", true, false));
}

void Application::ScanResources()
{
    m_ResourceManager->ScanAll();
}

// ---------------------------------------------------------------- main loop

namespace {

// These names must stay in the same order as TickCounter, whose values index the counters made
// from them in StartLoop.
const char* const kTickCounterNames[] = {"all",
                                         "shell",
                                         "events",
                                         "timers",
                                         "delayed rollover reset",
                                         "ticking",
                                         "drawing",
                                         "updating screen",
                                         "wait for tick end",
                                         "flagged deletions",
                                         "garbage collection",
                                         "tick delay"};

enum TickCounter
{
    COUNTER_ALL,
    COUNTER_SHELL,
    COUNTER_EVENTS,
    COUNTER_TIMERS,
    COUNTER_ROLLOVER,
    COUNTER_TICKING,
    COUNTER_DRAWING,
    COUNTER_UPDATING,
    COUNTER_WAIT,
    COUNTER_DELETIONS,
    COUNTER_GC,
    COUNTER_DELAY,
};

} // namespace

void Application::SetLoopClock(LoopClock* clock)
{
    // A null clock restores the SDL clock, so m_LoopClock is never null.
    m_LoopClock = clock ? clock : &g_SDLLoopClock;
}

void Application::Run()
{
    StartLoop();
    while (m_Running) {
        // Each pass runs in its own try block, so only a pass cut short for the end is skipped;
        // the loop then sees m_Running cleared and leaves.
        try {
            RunPass();
        } catch (...) {
            // A script that held up a request to end past its grace was broken
            // for it: no fault of the program's. The rest of the pass is left
            // (it could start that script again), and the quit goes on.
            if (!Interrupts::ScriptBrokenForTheEnd())
                throw;
            LogWrite("Application::Run, a script held up the end and was broken off: %s\n",
                     CurrentExceptionMessage().c_str());
            // The request is taken first so its reason is logged and Quit is called before the
            // quit's steps run.
            TakeTerminationRequest();
            LeaveForQuit();
        }
    }
    EndLoop();
}

void Application::TakeTerminationRequest()
{
    // A reason of 0 means no request is pending.
    const int reason = Interrupts::TakeTerminationRequest();
    if (reason == Interrupts::kDisplayLost) {
        // Its server hung up: the connection's next call would find it so.
        MarkDisplayConnectionLost();
        Quit();
    } else if (reason != 0) {
        LogWrite("Application::RunPass, %s received, quitting.\n", Interrupts::SignalName(reason));
        Quit();
    }
}

void Application::LeaveForQuit()
{
    // From here on the quit's own steps: a request to end breaks none of them.
    Interrupts::BeginQuit();
    SwitchToNoScreen();
    SendEvent(nullptr, MakeEventRecord(VELK_APPQUIT));
}

void Application::OnDisplayConnectionLost(bool ending)
{
    // Logged once per process, however many times the loss is reported.
    static bool logged = false;
    if (!logged) {
        logged = true;
        LogWrite("Application: the X display went away; the game ends, saving its settings and player cards.\n");
    }
    // The main loop quits at its next pass; where the process ends now, the
    // saves of the quit come first.
    if (ending && g_App)
        g_App->SaveBeforeTheProcessEnds();
}

void Application::SaveBeforeTheProcessEnds() noexcept
{
    // Called from inside an X call: nothing may leave it.
    if (m_SavedAtQuit)
        return;
    // The settings first, then the player cards, each in its own guard, so a failure in one still
    // lets the other run.
    SaveSettingsAfterFailure();
    try {
        if (m_GameDataIO)
            m_GameDataIO->SaveAllPlayerData();
    } catch (...) {
        LogWrite("WARNING: The player cards could not be saved: %s\n", CurrentExceptionMessage().c_str());
    }
}

void Application::StartLoop()
{
    m_TickCounters.clear();
    // One counter per name, made afresh for each run of the loop.
    for (const char* name : kTickCounterNames)
        m_TickCounters.push_back(std::make_unique<ScopedTickCounter>(*m_PerformanceCounterManager, name, false));
    LaunchOnRunHook();
    // From here on Ctrl+C and SIGTERM end the loop the normal way.
    Interrupts::Install(m_LuaState.GetCState());
    // Set after the onRun hook, so a hook that calls Quit is overridden and the loop still starts.
    m_Running = true;
    m_Paused = false;
    m_LastPaused = false;
    // The first tick ends one period from now: 32 ms, or 960 ms in slow mode.
    m_NextTickTime = m_LoopClock->GetTicks() + (m_SlowMode ? kSlowTickPeriod : kTickPeriod);
    LogWrite("Starting main loop.\n");
}

void Application::EndLoop()
{
    // Stops any further request from breaking the shutdown steps below.
    Interrupts::BeginQuit();
    // A signal that came with the last pass (the display going away with the session) is told too.
    TakeTerminationRequest();
    ShutdownGame();
    ShutdownEngine();
}

void Application::RunPass()
{
    auto counter = [this](int index) -> ScopedTickCounter& { return *m_TickCounters[index]; };
    // Music, the shell, relaunch polling and the events run on every pass; the rest waits unless
    // the application was unpaused at the pass's start.
    ++m_FrameCounter;
    m_PassStartTime = m_LoopClock->GetTicks();
    // Music keeps its parts going in every pass, paused or not.
    if (DirectMusic* music = DirectMusic::GetInstance())
        music->Update(m_PassStartTime);

    // Measuring starts at the first pass with m_LogTickInfo set; if it cannot start, tick logging
    // is turned off rather than retried each pass.
    if (m_LogTickInfo && !m_TickPerformanceManager->IsMeasuringPerformance()) {
        if (!m_TickPerformanceManager->StartMeasuringPerformance()) {
            LogWrite("WARNING: Could not start measuring performance!\n");
            m_LogTickInfo = false;
        }
    }
    bool measuring = m_TickPerformanceManager->IsMeasuringPerformance();
    if (measuring) {
        m_TickPerformanceManager->BeginTick();
        counter(COUNTER_ALL).Start();
    }
    // The pause requested by PauseGame takes effect here, at the start of the pass after the
    // request.
    if (m_Flags & APPFLAG_GAME_PAUSE_PENDING) {
        VELK_ASSERT((m_Flags & APPFLAG_GAME_PAUSED) == 0);
        m_Flags &= ~APPFLAG_GAME_PAUSE_PENDING;
        m_Flags |= APPFLAG_GAME_PAUSED;
    }

    bool pausedAtStart = m_Paused;
    // A change of the application pause is posted once, at the first pass after DoPauseApp changed
    // it.
    if (m_Paused != m_LastPaused) {
        m_LastPaused = m_Paused;
        Log(3, "Pausing app: %s\n", m_Paused ? "true" : "false");
        PostEvent(nullptr, MakeEventRecord(VELK_PAUSEAPP, 1, reinterpret_cast<void*>(m_Paused ? 1 : 0)));
    }

    counter(COUNTER_SHELL).Start();
    PollRelaunch();
    if (m_Shell)
        m_Shell->Poll();
    counter(COUNTER_SHELL).Stop();
    // Signals and a lost display are checked after the shell, before any event or drawing.
    TakeTerminationRequest();
    // The display gone, there is nothing to show or hear from: the game ends as a quit does.
    if (DisplayConnectionLost() && m_Running)
        Quit();

    // At most one button click per pass.
    g_ClickPermit = true;
    counter(COUNTER_EVENTS).Start();
    for (;;) {
        EventRecord record;
        // SDL events are drained before the engine's own queue, and the loop goes back to SDL
        // after each queued event, so events posted while handling one are seen in the same pass.
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_PollEvent(&record)) {
            // A press that comes in the same pass as the move onto a button
            // must find the button under the pointer already.
            if (m_RolloverResetRequested && !m_Paused &&
                (record.type == SDL_MOUSEBUTTONDOWN || record.type == SDL_MOUSEBUTTONUP)) {
                m_RolloverResetRequested = false;
                ResetRolloverAt(record.button.x, record.button.y, true);
            }
            // Delivered at once to the application, which hands it on through its screen manager.
            OnEvent(record);
            m_EventQueue.ReleaseEventData(record);
            continue;
        }
        EventReceiver* receiver = nullptr;
        bool dropped = false;
        // The loop ends only when both SDL and the engine queue are empty.
        if (!m_EventQueue.Pop(receiver, record, dropped))
            break;
        DispatchQueuedEvent(receiver, record, dropped);
    }
    counter(COUNTER_EVENTS).Stop();

    // A pass that began unpaused runs in full even if an event paused it; only a pause that held
    // at both the start and the end of the event loop skips the rest.
    if (m_Paused && pausedAtStart) {
        // Paused: only the shell and the events run; timers, screens, drawing
        // and deletions stand still.
        m_LoopClock->Delay(10);
        if (m_UseAggressiveGarbageCollection) {
            counter(COUNTER_GC).Start();
            m_LuaState.CollectGarbage();
            counter(COUNTER_GC).Stop();
        }
    } else {
        counter(COUNTER_TIMERS).Start();
        // Timers run before screens update, so a timer's effects are drawn in the same pass.
        m_TimerManager->Update();
        counter(COUNTER_TIMERS).Stop();

        counter(COUNTER_ROLLOVER).Start();
        // A requested rollover that no click handled during the events is recomputed here.
        if (m_RolloverResetRequested) {
            ResetRollover();
            m_RolloverResetRequested = false;
        }
        counter(COUNTER_ROLLOVER).Stop();

        counter(COUNTER_TICKING).Start();
        UpdateScreens();
        counter(COUNTER_TICKING).Stop();

        // Never tried after the display connection is lost.
        if (!DisplayConnectionLost())
            RecreateWindowIfNeeded();

        // While minimized the screens still update but nothing is drawn.
        if (!m_Minimized) {
            if (m_FirstDraw)
                LogWrite("Application::Run, Performing first draw...\n");
            counter(COUNTER_DRAWING).Start();
            DrawScreens();
            counter(COUNTER_DRAWING).Stop();
            if (m_FirstDraw)
                LogWrite("Application::Run, Performing first screen update...\n");
            counter(COUNTER_UPDATING).Start();
            UpdateScreen();
            counter(COUNTER_UPDATING).Stop();
            if (m_FirstDraw)
                LogWrite("Application::Run, First screen draw complete.\n");
            if (m_ScreenshotRequested) {
                TakeScreenshot();
                m_ScreenshotRequested = false;
            }
            m_FirstDraw = false;
        }

        // Nothing waits here: the developer step mode has no switch.
        counter(COUNTER_WAIT).Start();
        counter(COUNTER_WAIT).Stop();

        // The quit steps run once, in the pass that saw m_Running cleared, before the deletions so
        // objects flagged by the quit go in this pass.
        if (!m_Running)
            LeaveForQuit();

        counter(COUNTER_DELETIONS).Start();
        DeleteFlaggedObjects();
        counter(COUNTER_DELETIONS).Stop();

        if (m_UseAggressiveGarbageCollection) {
            counter(COUNTER_GC).Start();
            m_LuaState.CollectGarbage();
            counter(COUNTER_GC).Stop();
        }

        counter(COUNTER_DELAY).Start();
        // With the cap off the pass never sleeps and the next pass starts at once.
        if (!(m_Flags & APPFLAG_FRAMERATE_UNCAPPED)) {
            // Sleeps until the next tick rather than spinning.
            uint32_t now = m_LoopClock->GetTicks();
            // The difference is read as signed so the wrap of the tick counter works: next 100,
            // now 90 sleeps 10; now 110 gives -10 and no sleep.
            if (static_cast<int32_t>(m_NextTickTime - now) > 0)
                m_LoopClock->Delay(m_NextTickTime - now);
        }
        counter(COUNTER_DELAY).Stop();
        // Measured from after the sleep, so a long pass pushes the next tick back instead of being
        // made up with shorter ones.
        m_NextTickTime = m_LoopClock->GetTicks() + (m_SlowMode ? kSlowTickPeriod : kTickPeriod);
        if (measuring)
            counter(COUNTER_ALL).Stop();
        if (m_ScreenManager)
            m_ScreenManager->CountPass(m_PassStartTime, m_LoopClock->GetTicks());
    }

    // Measuring that was on at the end of the pass stops at the pass's end once m_LogTickInfo is
    // cleared.
    if (m_TickPerformanceManager->IsMeasuringPerformance()) {
        m_TickPerformanceManager->EndTick();
        if (!m_LogTickInfo)
            m_TickPerformanceManager->StopMeasuringPerformance();
    }
}

void Application::LaunchOnRunHook()
{
    // Only a function value runs; any other "onRun" value is ignored.
    LuaObject hook = RetrieveProperty("onRun");
    if (!hook.IsFunction())
        return;
    LogWrite("'onRun' hook function detected.  This will be run now.\n");
    try {
        LuaFunction<void>{hook}();
    } catch (const LuaException& e) {
        // The Lua error is rethrown as a plain Exception whose message carries the origin and
        // build details.
        VELK_THROW(Exception, (boost::format("LuaExceptionInfo:\n\nCompile Date: %1%\nCompile Time: %2%\nOrigin: "
                                             "%3%:%4%\nFunction: %5%\n\n%6%") %
                               e.GetBuildDate() % e.GetBuildTime() % e.GetOriginFile() % e.GetLine() %
                               e.GetFunction() % e.GetMessage())
                                  .str());
    }
}

void Application::RecreateWindowIfNeeded()
{
    // All the reasons are gathered first so that the window is rebuilt at most once per pass.
    bool recreate = false;
    bool fullScreen = m_FullScreen;
    if (m_ForceDisplayReset) {
        recreate = true;
        m_ForceDisplayReset = false;
    }
    if (m_ToggleFullScreenOnNextDraw) {
        LogWrite("Application::Run, m_ToggleFullScreenOnNextDraw == true, will recreate window.\n");
        m_ToggleFullScreenOnNextDraw = false;
        // Only the local copy flips; the mode used is passed to UseFullScreen or UseWindowedScreen
        // below.
        fullScreen = !m_FullScreen;
        recreate = true;
    }
    if (m_CheckVideo) {
        m_CheckVideo = false;
        Log(3, "Application::Run, m_CheckVideo == true\n calling DISPLAY_MGR->IsCurrentDisplayValid().\n");
        // Without a backend there is nothing to check, and the display counts as valid.
        if (m_DisplayManager->GetBackend() && !m_DisplayManager->IsCurrentDisplayValid()) {
            Log(3, "Application::Run, DISPLAY_MGR->IsCurrentDisplayValid() == false, will recreate window.\n");
            recreate = true;
        } else {
            Log(3, "Application::Run, DISPLAY_MGR->IsCurrentDisplayValid() == true.\n");
        }
    }
    if (m_HWAccelChanged) {
        LogWrite("Application::Run, m_HWAccelChanged == true, will recreate window.\n");
        recreate = true;
    }
    if (!recreate)
        return;
    LogWrite("Application::Run, Recreating window.\n");
    // The rebuild is wrapped in a pause and resume, so sound, cursor, grab and timers are held and
    // restored around it.
    DoPauseApp(true);
    if (fullScreen)
        UseFullScreen(m_ScreenWidth, m_ScreenHeight, 32);
    else
        UseWindowedScreen(m_ScreenWidth, m_ScreenHeight, 32);
    m_HWAccelChanged = false;
    DoPauseApp(false);
}


// ---------------------------------------------------------------- script functions

namespace {

int Script_AppQuit(lua_State*)
{
    if (APP)
        APP->Quit();
    return 0;
}

int Script_AppPostEvent(lua_State* L)
{
    // Reads the name from the top of the stack; a non-string there gives TypeOfEvent("").
    const char* name = lua_tostring(L, -1);
    int type = TypeOfEvent(name ? name : "");
    if (APP)
        APP->PostEvent(nullptr, MakeEventRecord(static_cast<uint8_t>(type)));
    return 0;
}

int Script_ShowFPS(lua_State* L)
{
    // With a boolean on top the counter is set to it; with anything else it toggles.
    if (APP)
        APP->ShowFPSCounter(lua_isboolean(L, -1) ? lua_toboolean(L, -1) != 0 : !APP->IsFPSCounterShown());
    return 0;
}

// SaveScreenshot([path]): the screen after the next draw, as a bitmap. For the
// tools only: a player takes screenshots with Ctrl+P.
int Script_SaveScreenshot(lua_State* L)
{
    // A missing or non-string path is passed as an empty string.
    if (APP)
        APP->RequestScreenshot(lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "");
    return 0;
}

int Script_CapFramerate(lua_State* L)
{
    if (!APP)
        return 0;
    bool uncapped = (APP->GetFlags() & APPFLAG_FRAMERATE_UNCAPPED) != 0;
    // Without a boolean the request is the opposite of the present state, so it toggles: currently
    // uncapped gives cap true.
    bool cap = lua_isboolean(L, -1) ? lua_toboolean(L, -1) != 0 : uncapped;
    // Asking for the state already in force does nothing and logs nothing.
    if (cap == !uncapped)
        return 0;
    if (cap) {
        APP->SetFlags(APP->GetFlags() & ~APPFLAG_FRAMERATE_UNCAPPED);
        LogWrite("Frame rate cap enabled\n");
    } else {
        APP->SetFlags(APP->GetFlags() | APPFLAG_FRAMERATE_UNCAPPED);
        LogWrite("Frame rate cap disabled\n");
    }
    return 0;
}

int Script_WriteConfig(lua_State*)
{
    if (APP)
        APP->WriteConfig();
    return 0;
}

int Script_EnableUnicode(lua_State* L)
{
    // A non-number reads as 0; the value is clamped to -1, 0 or 1, and the previous state SDL
    // returns is pushed as the one result.
    int enable = static_cast<int>(lua_tonumber(L, -1));
    lua_pushnumber(L, SDL_EnableUNICODE(enable < 0 ? -1 : enable > 0 ? 1 : 0));
    return 1;
}

// These become Lua globals in this order when RunStartupScript runs.
ScriptFunctionRegistration s_AppQuit(Script_AppQuit, "AppQuit");
ScriptFunctionRegistration s_AppPostEvent(Script_AppPostEvent, "AppPostEvent");
ScriptFunctionRegistration s_ShowFPS(Script_ShowFPS, "ShowFPS");
ScriptFunctionRegistration s_CapFramerate(Script_CapFramerate, "CapFramerate");
// On the tool list, so it exists only when the tool functions are registered.
ToolFunctionRegistration s_SaveScreenshot(Script_SaveScreenshot, "SaveScreenshot");
ScriptFunctionRegistration s_WriteConfig(Script_WriteConfig, "WriteConfig");
ScriptFunctionRegistration s_EnableUnicode(Script_EnableUnicode, "EnableUnicode");

} // namespace
