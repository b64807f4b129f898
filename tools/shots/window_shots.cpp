// window_shots: pictures of wingrova's windows for a look by eye, one PNG
// per window, into the folder named on the command line.
//
//   window_shots <folder>
//
// The program runs on Qt's offscreen platform (no display needed) in a
// temporary folder, with the species database beside this tool (the
// build's bin/). It makes a new stand (the project, species, Stand
// Specifications, Table Specifications and stand description dialogs,
// each pictured and answered OK), then opens every table of the Tables menu
// (its settings dialog pictured and answered OK) and pictures the frame
// with the table. Every dialog that a table's Edit items, its export and
// plot commands, the stand's editors and the Options and Help menus open
// is pictured; then the first row of each of its lists is chosen, each of
// its buttons pressed (each box or option that is off clicked on; buttons
// that delete, remove or clear are left alone) and each list's first row
// double-clicked, to reach the dialogs it opens. Each dialog is explored
// once, three deep at most, and answered Cancel, so the stand stays as it
// was made. The economics and jobs editors are gone through once more with
// every treatment on. Questions are declined (No, Cancel); file, print,
// page-setup, font and input dialogs too. Nothing outside the temporary
// folder and <folder> is written, and no other program is started or
// reached: the program folder is a copy of links to bin/ without its
// programs (a plot asked for finds no Chartix), and the plotting link and
// the single-copy channel live in the temporary folder.
#include <climits>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "aktesting.h"
#include "aktext.h"
#include "app.h"
#include "column_views.h"
#include "document.h"
#include "econ_dialogs.h"
#include "labour_dialogs.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "standsim.h"
#include "text_view.h"

namespace {

using appkit::Dialog;

// The file name part of a window's caption: letters and digits, the rest '_'.
std::string namePart(const QString& caption) {
    std::string s;
    for (const QChar c : caption) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            s += static_cast<char>(c.unicode());
        else if (!s.empty() && s.back() != '_')
            s += '_';
    }
    while (!s.empty() && s.back() == '_') s.pop_back();
    return s.empty() ? "window" : s;
}

class Camera : public appkit::testing::ScriptedUi {
public:
    explicit Camera(std::string folder) : folder_(std::move(folder)) {}

    // How the next dialogs are answered: OK (the set-up chain, a table's
    // settings) or Cancel after the buttons were tried.
    bool accept = true;
    int failures = 0;

    void shoot(QWidget& w, const std::string& what) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%03d-", ++count_);
        const std::string path = folder_ + "/" + prefix + what + ".png";
        if (!w.grab().save(QString::fromStdString(path))) {  // named-write: a tool's screenshot in its folder
            std::fprintf(stderr, "window_shots: %s cannot be written\n", path.c_str());
            ++failures;
            return;
        }
        std::printf("%s\n", path.c_str());
    }

    int runDialog(Dialog& d) override {
        d.show();
        appkit::testing::processEvents();
        // A dialog is known by its resource and caption (one resource may
        // serve under two captions).
        const std::string name = std::to_string(d.resourceId()) + "-" + namePart(d.windowTitle());
        if (pictured_.insert(name).second) shoot(d, name);
        if (accept) {
            d.command(appkit::IdOk);
            d.hide();
            return d.result() != 0 ? d.result() : appkit::IDOK;
        }
        if (depth_ < 3 && explored_.insert(name).second) {
            ++depth_;
            // The buttons that act on a chosen row need one chosen.
            for (QListWidget* l : d.findChildren<QListWidget*>())
                if (l->count() > 0) {
                    l->setCurrentRow(-1);
                    l->setCurrentRow(0);
                }
            for (QTableWidget* t : d.findChildren<QTableWidget*>())
                if (t->rowCount() > 0 && t->currentRow() < 0) t->setCurrentCell(0, 0);
            appkit::testing::processEvents();
            for (int id : buttonIds(d)) {
                if (!d.isVisible()) break;  // a button ended the dialog
                auto* b = appkit::testing::findCtl<QAbstractButton>(&d, id);
                // A box or option that is on already opens nothing.
                if (b && b->isEnabled() && b->isVisibleTo(&d) && !(b->isCheckable() && b->isChecked())) b->click();
                appkit::testing::processEvents();
            }
            // A double click on a list's first row opens what it stands for.
            for (QListWidget* l : d.findChildren<QListWidget*>()) {
                if (!d.isVisible()) break;
                if (l->count() > 0 && l->isEnabled() && l->isVisibleTo(&d)) Q_EMIT l->itemDoubleClicked(l->item(0));
                appkit::testing::processEvents();
            }
            --depth_;
        }
        d.hide();
        return appkit::IDCANCEL;
    }
    // Questions are declined (No, Cancel), so that a button that deletes
    // or replaces something after asking leaves it.
    int messageBox(QWidget*, const std::string&, const std::string&, appkit::Icon, appkit::Buttons buttons) override {
        switch (buttons) {
            case appkit::Buttons::Ok: return appkit::IDOK;
            case appkit::Buttons::YesNo: return appkit::IDNO;
            default: return appkit::IDCANCEL;
        }
    }
    bool fileDialog(QWidget*, appkit::FileDialogSpec&) override { return false; }
    bool printDialog(QWidget*, QPrinter&, int, int) override { return false; }
    bool pageSetupDialog(QWidget*, QPrinter&) override { return false; }
    bool fontDialog(QWidget*, QFont&, bool) override { return false; }
    bool inputText(QWidget*, const std::string&, const std::string&, std::string&) override { return false; }
    int runModal(QDialog& w) override {
        w.show();
        appkit::testing::processEvents();
        shoot(w, namePart(w.windowTitle()));
        w.hide();
        return QDialog::Rejected;
    }
    bool openUrl(const QUrl&) override { return false; }

    // Lets every dialog be explored again (the ones pictured stay pictured).
    void forgetExplored() { explored_.clear(); }

private:
    // The buttons, boxes and options of a dialog, which may open others:
    // not OK, Cancel and Help, nor those that delete, remove or clear.
    static std::vector<int> buttonIds(Dialog& d) {
        std::vector<int> ids;
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
            const QString name = b->objectName();
            if (!name.startsWith("id")) continue;
            const std::optional<long long> number =
                appkit::ReadFileWholeNumber(name.mid(2).toStdString(), 0, INT_MAX).Whole();
            if (!number) continue;
            const int id = static_cast<int>(*number);
            if (id == appkit::IdOk || id == appkit::IdCancel || id == appkit::IdHelp || id == appkit::IdF1) continue;
            // Buttons that take something away are left alone.
            const QString text = b->text().remove('&');
            if (text.contains("Delete", Qt::CaseInsensitive) || text.contains("Remove", Qt::CaseInsensitive) ||
                text.contains("Clear", Qt::CaseInsensitive))
                continue;
            ids.push_back(id);
        }
        return ids;
    }

    std::string folder_;
    int count_ = 0;
    int depth_ = 0;
    std::set<std::string> pictured_, explored_;
};

std::string programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    // A folder named like an option is taken as one: "--help" gives the
    // usage rather than a folder of that name.
    const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (argc != 2 || asked || argv[1][0] == '-') {
        std::fprintf(asked ? stdout : stderr, "usage: window_shots <folder>\n");
        return asked ? 0 : 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "window_shots: %s is not a folder\n", folder.c_str());
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const std::string bin = programFolder();
    if (!std::filesystem::exists(bin + "/YieldTbl.Dbf")) {
        std::fprintf(stderr, "window_shots: no species database in %s\n", bin.c_str());
        return 2;
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) return 2;
    const std::string dir = tmp.path().toStdString();
    std::ofstream(dir + "/wingrova.ini") << "[Preferences]\nSkip Preface=ON\n";  // named-write: a tool's scratch folder
    const std::string runtime = dir + "/runtime";
    std::filesystem::create_directory(runtime, ec);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("APPKIT_INSTANCE_TAG", ("window-shots-" + std::to_string(::getpid())).c_str(), 1);
    const std::string programs = dir + "/bin";
    std::filesystem::create_directory(programs, ec);
    for (const auto& entry : std::filesystem::directory_iterator(bin, ec)) {
        const auto perms = entry.status(ec).permissions();
        const bool program = entry.is_regular_file(ec) &&
                             (perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
        if (!program)
            // named-write: the tool's own scratch folder of program links
            std::filesystem::create_symlink(entry.path(), programs + "/" + entry.path().filename().string(), ec);
    }

    RegisterWinGrovaViews();
    RegisterWinGrovaDialogs();
    RegisterEconomicsWindows();
    RegisterLabourWindows();
    Camera camera(folder);
    int code = 0;
    {
        GrovaApp::Environment e;
        e.programDir = programs;
        e.cwd = dir;
        e.userIni = dir + "/user.ini";
        e.usePath = false;
        GrovaApp app(e);
        if (app.Start({}) != -1) {
            std::fprintf(stderr, "window_shots: wingrova did not start\n");
            return 1;
        }
        appkit::Frame& frame = *app.frame();
        frame.resize(1280, 900);
        // A new stand: its set-up dialogs answered OK.
        camera.accept = true;
        frame.routeCommand(appkit::CmFileNew);
        appkit::testing::processEvents();
        if (!app.currentDocument()) {
            std::fprintf(stderr, "window_shots: no stand was made\n");
            return 1;
        }
        const std::pair<int, const char*> tables[] = {{409, "Stand_Description"},
                                                      {501, "Yield"},
                                                      {512, "Lumber"},
                                                      {503, "Logs"},
                                                      {505, "Economic_Analysis"},
                                                      {506, "Mortality"},
                                                      {507, "Snags"},
                                                      {511, "Coarse_Woody_Debris"},
                                                      {513, "Stand_Stock_or_VPT"},
                                                      {514, "Jobs"},
                                                      {517, "Custom"},
                                                      {600, "MORV"},
                                                      {601, "Timber_Supply"},
                                                      {602, "Harvest_Summary"},
                                                      {604, "Silvicultural_Events"}};
        // Each table, maximized in the frame, and its own Edit items.
        for (const auto& [id, name] : tables) {
            camera.accept = true;
            frame.routeCommand(id);
            appkit::testing::processEvents();
            if (QMdiSubWindow* w = frame.mdiArea()->activeSubWindow()) w->showMaximized();
            appkit::testing::processEvents();
            camera.shoot(frame, std::string("table-") + name);
            camera.accept = false;
            if (auto* view = dynamic_cast<WinGrovaView*>(frame.activeView()))
                for (const ViewMenuItem& item : view->EditMenuItems())
                    if (item.id != 0) frame.routeCommand(item.id);
            frame.routeCommand(CmExport);
            frame.routeCommand(CmPlot);
        }
        // Once more with every treatment of the economics and jobs on (the
        // figures are not worked again): the windows only such a stand shows.
        InRcd& in = app.currentDocument()->record().input;
        in.Trt = 1000.0f;
        in.CTrt = 500.0f;
        in.CTHt = 20.0f;
        in.econ.planted = 1;
        in.econ.thinning = 1;
        in.econ.brush_flag = 1;
        in.econ.prune_flag[0] = 1;
        in.econ.harvest_method = 1;
        in.econ.t2tct_type = 1;
        in.econ.ti_species[0] = {1, 0.05f};
        camera.forgetExplored();
        for (int id : {505, 514}) {
            camera.accept = true;
            frame.routeCommand(id);
            appkit::testing::processEvents();
            camera.accept = false;
            if (auto* view = dynamic_cast<WinGrovaView*>(frame.activeView()))
                for (const ViewMenuItem& item : view->EditMenuItems())
                    if (item.id != 0) frame.routeCommand(item.id);
        }
        // The stand's own editors, the table precision and the about box.
        camera.accept = false;
        const int editors[] = {CmEditTitle,      CmEditSpecies, CmEditStand, CmEditTableSpecs,
                               CmTableSpecPrefs, CmPlotPrefs,   CmAbout};
        for (int id : editors) frame.routeCommand(id);
        appkit::testing::processEvents();
        code = camera.failures == 0 ? 0 : 1;
        app.Shutdown();
    }
    return code;
}
