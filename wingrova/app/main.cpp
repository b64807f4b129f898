// wingrova: the interactive stand yield-table program.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "akdialog.h"
#include "aktext.h"
#include "app.h"
#include "econ_dialogs.h"
#include "grova_prefs.h"
#include "labour_dialogs.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "fileio.h"

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // Printing shows no window: without a display it needs none.
    if (PrintsOffscreen(args, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    appkit::UseCNumbers();
    appkit::KeyboardFilter::install();
    // Every window layer registers its views and dialogs before the first
    // document is made.
    RegisterWinGrovaViews();
    RegisterWinGrovaDialogs();
    RegisterEconomicsWindows();
    RegisterLabourWindows();
    int code = 0;
    {
        GrovaApp app;
        code = app.Start(args);
        if (code < 0) code = qt.exec();
        app.Shutdown();
    }
    return code;
}
