#include "engine/runtime/SDLVideo.h"

#include "engine/core/Exception.h"
#include "engine/runtime/Utility.h"
#include "platform/window/VideoDriver.h"
#include "platform/window/XDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <list>

namespace {

std::string g_InitError;

} // namespace

bool InitSDLVideo(const std::string& driverName)
{
    // The environment keeps the very text it is given: each setting is kept for the run.
    static std::list<std::string> s_Settings;
    const std::string setting = "SDL_VIDEODRIVER=" + driverName;
    auto kept = std::find(s_Settings.begin(), s_Settings.end(), setting);
    if (kept == s_Settings.end())
        kept = s_Settings.insert(s_Settings.end(), setting);
    NoteOwnVideoDriverSetting(driverName);
    if (SDL_putenv(kept->data()) != 0) {
        g_InitError = (boost::format("SetEnvironmentVariable(\"SDL_VIDEODRIVER\", \"%1%\") failed: %2%") % driverName %
                       GetLastErrorText())
                          .str();
        return false;
    }
    // Every frame is drawn in software already: SDL only copies it to the window,
    // which a GL renderer does no faster but starts slowly and idles dearly.
    // A setting of the player's own wins.
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_InitError = (boost::format("SDL_InitSubSystem(SDL_INIT_VIDEO) failed: %1%") % SDL_GetError()).str();
        // SDL only says the driver is not available; the usual reasons are plain.
        const char* display = std::getenv("DISPLAY");
        if (driverName == "x11" && (!display || !*display))
            g_InitError += " (no X display is named: DISPLAY is not set)";
        else if (driverName == "x11" && !CanOpenXDisplay(display))
            g_InitError += (boost::format(" (the X display \"%1%\" cannot be opened)") % display).str();
        // SDL counts even a failed start: the next would claim success on nothing.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (driverName != "x11" && driverName != "dummy")
        VELK_THROW(Exception,
                   (boost::format("Could not retrieve the window procedure using the SDL video driver, \"%1%\".") %
                    driverName)
                       .str());
    return true;
}

bool IsCurrentSDLVideoDriver(const std::string& driverName)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    char buffer[512];
    const char* name = SDL_VideoDriverName(buffer, sizeof(buffer));
    return name && driverName == name;
}

void ShutdownSDLVideo()
{
    // With its display gone, SDL would wait for ever for the window to be
    // unmapped; the process is ending, and there is nothing left to close.
    if (SDL_WasInit(SDL_INIT_VIDEO) && !DisplayConnectionLost()) {
        ForgetDisplayConnection();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

const std::string& GetSDLVideoInitError()
{
    return g_InitError;
}
