// Losing the X display: the watched connection leaves the process running,
// any other ends it once the handler has run.

#include "platform/window/XDisplay.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>

namespace {

void Tell(bool ending)
{
    std::fprintf(stderr, ending ? "handler: ending\n" : "handler: lost\n");
}

} // namespace

TEST(XDisplayTest, TheWatchedConnectionLostLeavesTheProcessRunningAndAnotherEndsItAfterTheHandler)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Display* watched = XOpenDisplay(display.Name().c_str());
            Display* other = XOpenDisplay(display.Name().c_str());
            if (!watched || !other)
                _exit(2);
            WatchDisplayConnection(watched, Tell);
            display.End();
            XSync(watched, False);
            // Marked lost: later calls on it do nothing, and nothing is called again.
            XSync(watched, False);
            if (DisplayConnectionLost())
                std::fprintf(stderr, "went on\n");
            XSync(other, False);
            std::fprintf(stderr, "not ended\n");
        },
        ::testing::ExitedWithCode(1), "handler: lost\nwent on\nhandler: ending\n$");
}
