#pragma once

#include <string>

struct _XDisplay;

// Whether the X display of that name (a DISPLAY value) can be opened now: a
// connection is made and closed again at once. SDL only says "x11 not
// available" when it cannot open one, and a dialog program started on such a
// display fails unseen: the failed display start asks it for its reason, and
// a message box asks it before it is started.
bool CanOpenXDisplay(const std::string& name);

// ---- A display that goes away
//
// When the connection to an X display is lost (its server ended, as at the end
// of a session, or crashed), Xlib prints a line and ends the process from
// inside the call that found it, and nothing unsaved is saved. A watched
// connection is only marked lost instead: every later call on it returns at
// once, doing nothing, and the program ends the normal way.

// Called once when a connection is first lost, with ending false when it was
// the watched one. It is called (again) with ending true when a connection
// that is not watched is lost: the process ends with code 1 as soon as it
// returns, so it saves then what has not been saved yet. It runs in the X
// call that found the loss (or in MarkDisplayConnectionLost), in the main
// thread.
using DisplayLossHandler = void (*)(bool ending);
// Called from a thread of the watch's own as soon as the watched connection's
// server hangs up, even while the main thread makes no X call (a script holds
// it up): it may only do what a signal handler may.
using DisplayHangUpHandler = void (*)();

// Watches the connection, in place of the one watched before (SDL's video has
// one at a time): calls hangUp when its server hangs up, and handler when a
// connection is found lost.
void WatchDisplayConnection(_XDisplay* display, DisplayLossHandler handler, DisplayHangUpHandler hangUp);
// Watches none: the connection watched is about to be closed, and another may
// be opened where it was.
void ForgetDisplayConnection();

// The watched connection's server hung up: it is lost, as if a call had found
// it so (the handler is called the first time). From the main thread.
void MarkDisplayConnectionLost();

// Whether a connection of the program's to an X display was lost.
bool DisplayConnectionLost();
