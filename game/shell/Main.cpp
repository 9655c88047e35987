// The program's entry: the standard streams made safe first, crash reporting
// next, then the game's application brought up, run and torn down. A failure
// that ends the run is reported to the log and to standard error, the settings
// and cards that are sound are saved, the window goes, the player is told in a
// message box where a desktop can show one, and the program exits with a
// non-zero code. A run whose display went away ends as a quit does, with code 1.

#include "engine/core/CrashReport.h"
#include "engine/core/Exception.h"
#include "engine/runtime/CommandLine.h"
#include "engine/runtime/Utility.h"
#include "game/shell/WoppleApp.h"
#include "platform/os/DesktopDialog.h"
#include "platform/os/Heap.h"
#include "platform/os/StandardStreams.h"
#include "platform/window/XDisplay.h"

#include <iostream>
#include <optional>

int main(int argc, char** argv)
{
    // Before anything opens a file: one would take a closed descriptor's number.
    OpenClosedStandardStreams();
    GiveUpLostOutputs();
    PrepareHeapForLargePictures();
    std::optional<WoppleApp> app;
    try {
        // Asked only what it is: nothing starts, nothing is written.
        if (int code = AnswerInformationSwitches(argc, argv, std::cout); code >= 0)
            return code;
        bool extraInfo = FileExists("REPORT_EXTRA_CRASH_INFO") || FileExists("REPORT_EXTRA_CRASH_INFO.txt");
        InstallCrashReporter(argc, argv, "Wopple2", extraInfo);
        // Reports the run survives are shown too where a display is at hand;
        // headless they are only logged. Whether one is costs a connection to
        // it, so it is asked only when there is something to show.
        SetReportBox([](const std::string& report) {
            if (IsDisplayAtHand())
                ShowReportMessage(report);
        });
        app.emplace();
        app->InitEngine(argc, argv);
        app->CreateWindow();
        app->InitGame();
        app->Run();
    } catch (...) {
        // Anything at all, std::bad_alloc and foreign types too, is reported.
        ReportCurrentException();
        const std::string whatHappened = CurrentExceptionSummary();
        if (app) {
            app->SaveSettingsAfterFailure();
            // Its destructor saves the cards and closes the window, which
            // would otherwise stand over the message.
            app.reset();
        }
        if (IsDisplayAtHand())
            ShowFatalErrorMessage(WoppleApp::kProductName, whatHappened);
        return 1;
    }
    app.reset();
    // Ended because its display went away: saved, but not asked to end.
    return DisplayConnectionLost() ? 1 : 0;
}
