#pragma once

#include <string>

// Starting SDL's video on one of the drivers the display can use: "x11" for
// a real window, "dummy" for a run without one, which is only ever asked for
// (SDL_VIDEODRIVER=dummy, see platform/window/VideoDriver.h), never fallen
// back to.

// Starts SDL's video on the driver; false (with GetSDLVideoInitError telling
// why, and that no X display is named where none is) when it cannot. A driver
// other than the two throws Exception, after SDL's video was started.
bool InitSDLVideo(const std::string& driverName);
// True when SDL's video runs on that driver.
bool IsCurrentSDLVideoDriver(const std::string& driverName);
// Leaves SDL's video running once its display went away (XDisplay.h): SDL
// cannot close a window there.
void ShutdownSDLVideo();
// Why the last start failed; empty at first.
const std::string& GetSDLVideoInitError();
