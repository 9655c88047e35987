#pragma once

#include <string>

// Whether the X display of that name (a DISPLAY value) can be opened now: a
// connection is made and closed again at once. SDL only says "x11 not
// available" when it cannot open one, and a dialog program started on such a
// display fails unseen: the failed display start asks it for its reason, and
// a message box asks it before it is started.
bool CanOpenXDisplay(const std::string& name);
