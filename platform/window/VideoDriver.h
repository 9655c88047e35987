#pragma once

#include <string>

// The SDL video driver the player asked for. SDL takes its driver from
// SDL_VIDEODRIVER, which the program itself sets as it brings SDL's video up
// (to "dummy" at start-up, then to the display's driver), so the variable
// cannot be asked later what the player wanted: what it held before the
// program's first setting is kept here. A value put there afterwards by
// anyone else (a test starting another application in the same process) is
// a new request; one equal to the program's own last setting is taken for it.

// The driver named, in lower case as SDL compares names; empty when none is.
std::string RequestedVideoDriver();
// Whether that is SDL's headless "dummy": no window, whatever display is at hand.
bool IsHeadlessVideoRequested();
// To be called just before the program puts the driver into SDL_VIDEODRIVER
// itself, so that the setting is not taken for a request.
void NoteOwnVideoDriverSetting(const std::string& driverName);
