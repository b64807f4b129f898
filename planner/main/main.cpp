// BKF, the Brackenfold Planner: one main window over one workspace.
#include "bkf_economicswindows.h"
#include "bkf_locationwindows.h"  // before Qt's headers (see bkf_mainwindow.h)
#include "bkf_mainwindow.h"
#include "bkf_polygonwindow.h"
#include "bkf_reportwindows.h"
#include "bkf_yieldwindow.h"

#include <QApplication>

#include "aksystem.h"
#include "aktext.h"
#include "akui.h"
#include "fileio.h"

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    QApplication app(argc, argv);
    appkit::UseCNumbers();
    QApplication::setApplicationName(bkf::kProgramTitle);
    QApplication::setFont(forms::formFont(8.25));
    bkf::Workspace ws;
    bkf::IniSettingsFile settings(bkf::plannerSettingsFile());
    bkf::PlannerPaths paths = bkf::standardPlannerPaths();
    bkf::setErrorLogFolder(paths.userDataFolder);
    appkit::SetHelpFolder(paths.programFolder + "help/bkf");
    // The command line as one text, split as the program splits it.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        const std::string a = argv[i];
        line += a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
    }
    bkf::BkfMainWindow window(ws, settings, paths);
    settings.setNotice([&window](const std::string& text) {
        appkit::MessageBox(&window, text, bkf::kProgramTitle, appkit::Icon::Warning, appkit::Buttons::Ok);
    });
    // A save that could not keep a file's access control list says so.
    appkit::ShowSaveNotes([] { return QApplication::activeWindow(); }, bkf::kProgramTitle);
    bkf::installLocationForms(window);
    bkf::installYieldForm(window);
    bkf::installPolygonForms(window);
    bkf::installEconomicsForms(window);
    bkf::installReportForms(window);
    if (!window.startUp(bkf::SplitCmdLine(line, ' '))) return 1;
    window.show();
    return app.exec();
}
