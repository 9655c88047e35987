#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

// SDL is built without frame pointers: unwind leak stacks the slow way so that
// the suppression below can see past it.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

// sdl12-compat keeps its screen-surface wrapper past SDL_Quit. SDL_mixer
// keeps the bytes of every MIDI file it loaded for FluidSynth.
extern "C" const char* __lsan_default_suppressions()
{
    // SDL's X11 video asks D-Bus about the desktop once and keeps the answer.
    return "leak:SDL_SetVideoMode\n"
           "leak:libdbus-1.so\n"
           // Mesa's software OpenGL keeps a little for the process's life.
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libSDL_mixer-1.2.so\n";
}

namespace {

// SDL puts in handlers of its own for SIGINT and SIGTERM while its video runs;
// a test that leaves one behind makes SIGTERM harmless to a later test's child
// process. Each test ends with the dispositions it started with, so a binary
// run whole behaves as the tests run one a process.
class SignalDispositionKeeper : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        for (int signal = 1; signal < NSIG; ++signal)
            m_Saved[signal].valid = sigaction(signal, nullptr, &m_Saved[signal].action) == 0;
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (int signal = 1; signal < NSIG; ++signal)
            if (m_Saved[signal].valid && signal != SIGKILL && signal != SIGSTOP)
                sigaction(signal, &m_Saved[signal].action, nullptr);
    }

private:
    struct Saved
    {
        bool valid = false;
        struct sigaction action {};
    };
    Saved m_Saved[NSIG];
};

} // namespace

int main(int argc, char** argv)
{
    // Headless: no window, no sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Nor a dialog or a probe of the X display the tests were started on.
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SignalDispositionKeeper);
    return RUN_ALL_TESTS();
}
