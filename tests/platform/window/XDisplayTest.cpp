// Losing the X display: the watched connection leaves the process running,
// any other ends it once the handler has run.

#include "platform/window/XDisplay.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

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
            WatchDisplayConnection(watched, Tell, nullptr);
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

namespace {

std::atomic<int> g_HangUps{0};

void CountHangUp()
{
    ++g_HangUps;
}

} // namespace

TEST(XDisplayTest, TheWatchedServerHangingUpIsToldWithoutACallAndMarkingItLostTellsTheHandlerOnce)
{
    VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Display* watched = XOpenDisplay(display.Name().c_str());
            if (!watched)
                _exit(2);
            WatchDisplayConnection(watched, Tell, CountHangUp);
            // Watched again, as a new window does: still told once.
            WatchDisplayConnection(watched, Tell, CountHangUp);
            display.End();
            // No X call is made: the main thread is held up elsewhere.
            for (int i = 0; i < 1000 && g_HangUps == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::fprintf(stderr, "hang-ups: %d, lost: %d\n", g_HangUps.load(), DisplayConnectionLost() ? 1 : 0);
            MarkDisplayConnectionLost();
            MarkDisplayConnectionLost();
            XSync(watched, False);
            std::fprintf(stderr, "went on\n");
            ForgetDisplayConnection();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "hang-ups: 1, lost: 0\nhandler: lost\nwent on\n$");
}
