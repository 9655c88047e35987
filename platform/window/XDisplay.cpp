#include "platform/window/XDisplay.h"

#include <X11/Xlib.h>

bool CanOpenXDisplay(const std::string& name)
{
    if (name.empty())
        return false;
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}
