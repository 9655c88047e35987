// The program's entry: crash reporting first, then the game's application
// brought up, run and torn down. A failure that ends the run is reported to the
// log and to standard error, the settings and cards that are sound are saved,
// and the program exits with a non-zero code.

#include "engine/core/CrashReport.h"
#include "engine/core/Exception.h"
#include "engine/runtime/Utility.h"
#include "game/shell/WoppleApp.h"
#include "platform/os/Heap.h"

#include <optional>

int main(int argc, char** argv)
{
    PrepareHeapForLargePictures();
    std::optional<WoppleApp> app;
    try {
        bool extraInfo = FileExists("REPORT_EXTRA_CRASH_INFO") || FileExists("REPORT_EXTRA_CRASH_INFO.txt");
        InstallCrashReporter(argc, argv, "Wopple2", extraInfo);
        app.emplace();
        app->InitEngine(argc, argv);
        app->CreateWindow();
        app->InitGame();
        app->Run();
    } catch (...) {
        // Anything at all, std::bad_alloc and foreign types too, is reported.
        ReportCurrentException();
        if (app) {
            app->SaveSettingsAfterFailure();
            // Its destructor saves the cards.
            app.reset();
        }
        return 1;
    }
    app.reset();
    return 0;
}
