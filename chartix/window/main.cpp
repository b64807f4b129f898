// Chartix: the plotting program.
#include <QApplication>
#include <exception>

#include "akdialog.h"
#include "aktext.h"
#include "akui.h"
#include "fileio.h"
#include "plot_app.h"
#include "plot_view.h"

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    QApplication qt(argc, argv);
    appkit::UseCNumbers();
    appkit::KeyboardFilter::install(CmHelpF1, false);
    try {
        // A save that could not keep a file's access control list says so.
        appkit::ShowSaveNotes([] { return QApplication::activeWindow(); }, "Chartix");
        TPlotApp app;
        int code = app.Start();
        if (code < 0) code = qt.exec();
        appkit::StopSaveNotes();
        return code;
    } catch (const std::exception& e) {
        appkit::MessageBox(nullptr, e.what(), "Exception", appkit::Icon::Error);
        return -1;
    }
}
