// Chartix as a windowed program under the offscreen platform: a client
// sends curves and attributes over the service and a graph window shows
// them; save and open; dropped files; printing to PDF and the preview; the
// view's commands and exports; the about box; Always on Top; a second start
// of the program that brings this one forward and ends.
#include <pwd.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server_thread.h"
#include "akprint.h"
#include "aktesting.h"
#include "fileio.h"
#include "comma_locale.h"
#include "chartlink.h"
#include "endpoint.h"
#include "plot_app.h"
#include "plot_view.h"
#include "plot_about.h"
#include "plot_dialog_rules.h"
#include <QElapsedTimer>

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

const std::string kBin = SUITE_BINARY_DIR "/bin";

// The first words of the box of a start without the service.
const std::string kHeldHeadline =
    "Another copy of Chartix, or something in its place, holds the plots: this window cannot receive them for "
    "now. It takes them over as soon as they are free, and its status bar says when.\n\nDetails: ";

// Takes the service endpoint's lock beside `path` as another copy of the
// program holds it; -1 when it cannot be taken.
int HoldEndpointLock(const std::string& path) {
    const int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs blocking client calls on a thread of their own while this thread
// serves them.
template <class F> void AsClient(F f) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        f();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t.join();
    appkit::testing::processEvents();
}

class PlotAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ddetest::UsePrivateRuntimeDir();
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        app = std::make_unique<TPlotApp>(kBin);
        ASSERT_EQ(app->Start(), -1);
        ASSERT_NE(app->server(), nullptr);
    }
    void TearDown() override {
        app.reset();
        appkit::testing::processEvents();
    }
    Frame& frame() { return app->frame(); }
    // A plot with one line curve, made as File New makes it.
    PlotDocument* NewPlot(const std::string& title) {
        PlotDocument* core = app->CreateDocument();
        EXPECT_NE(core, nullptr);
        core->GetPlot().title = title;
        core->DefineCurve("a", std::string("Curve A"), std::string("yrs"), std::string("m3"), std::string("Age"),
                          std::string("Volume"), kStyleLine, true);
        const double x[] = {0, 50, 100}, y[] = {100, 300, 250};
        core->AppendCurveRun("a", 3, x, y);
        return core;
    }
    // Makes the active view 570 x 430 (2 px per x unit, 0.25 per y unit).
    TPlotView* SizedView() {
        TPlotView* v = app->activePlotView();
        MdiChild* c = v->child();
        c->resize(c->size() + (QSize(570, 430) - v->size()));
        appkit::testing::processEvents();
        EXPECT_EQ(v->size(), QSize(570, 430));
        return v;
    }

    ScriptedUi ui;
    QTemporaryDir tmp;
    std::string dir;
    std::unique_ptr<TPlotApp> app;
};

}  // namespace

// Every message the document manager can show has its text.
TEST_F(PlotAppTest, EveryManagerMessageHasItsText) {
    for (int id : DocManager::kMessageIds) EXPECT_TRUE(HasString(id)) << id;
}

TEST_F(PlotAppTest, ClientSendsCurvesAndTheGraphWindowShowsThem) {
    AsClient([] {
        ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
        const int g = Plot_GetGraphWithTitle(nullptr, "Stand 1");
        ASSERT_GE(g, 0);
        EXPECT_EQ(Plot_SetGraphAttributes(g, "", 0, 250, 25, 0, 1000, 100, 0, 0, 0, 0), 0);
        EXPECT_EQ(Plot_AddLogicalCurve(g, "vol", "Volume", "yrs", "m3/ha", "Age", "Volume", 2), 0);
        const double x1[] = {200}, y1[] = {400};
        EXPECT_EQ(Plot_AddData(g, "vol", 1, x1, y1), 0);
        EXPECT_EQ(Plot_AddLogicalCurve(g, "ba", "Basal area", "yrs", "m3/ha", "Age", "Volume", 1), 0);
        const double x2[] = {10, 60}, y2[] = {820, 820};
        EXPECT_EQ(Plot_AddData(g, "ba", 2, x2, y2), 0);
        CleanupPlotDDE(nullptr);
    });
    ASSERT_EQ(frame().children().size(), 1u);
    TPlotView* view = SizedView();
    EXPECT_TRUE(view->child()->windowTitle().startsWith("Untitled "));
    // The window cannot be made smaller than the view's minimum plus its frame.
    MdiChild* child = view->child();
    EXPECT_GE(child->minimumWidth(), 300 + child->width() - view->width());
    EXPECT_GE(child->minimumHeight(), 250 + child->height() - view->height());
    Plot& plot = view->PlotDoc().plot();
    EXPECT_EQ(*plot.title, "Stand 1");
    ASSERT_EQ(plot.CurveCount(), 2);
    const QImage& img = view->Picture();
    EXPECT_EQ(img.pixelColor(450, 260), QColor(0, 0, 0));    // the bar, colour 0
    EXPECT_EQ(img.pixelColor(120, 95), QColor(0, 0, 255));   // the line, colour 1
    EXPECT_EQ(img.pixelColor(320, 300), QColor(255, 0, 0));  // the X axis
    EXPECT_EQ(img.pixelColor(19, 350), QColor(0, 0, 0));     // legend: bar sample
    EXPECT_EQ(img.pixelColor(20, 370), QColor(0, 0, 255));   // legend: line sample
    // The plot knows it changed: closing asks, captioned like the window.
    const std::string caption = child->windowTitle().toStdString();
    ui.answerMessages({IDNO});
    ASSERT_TRUE(frame().routeCommand(CmFileClose));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, caption);
    EXPECT_EQ(ui.messages[0].text, "The plot has been changed.\n\nDo you want to save the changes?");
    appkit::testing::processEvents();
    EXPECT_TRUE(frame().children().empty());
}

// A curve past the eighth takes the place of the oldest, and the window
// shows what the graph holds, as a full redraw (Window > Tile) would: of
// nine curves sent over the link the newest eight, of twenty the last
// eight, each in its own legend place. Curve i is a line at y 12 + 40 i
// (py 297 - 10 i in a 570 x 430 view, clear of the grid).
TEST_F(PlotAppTest, CurvesPastTheEighthLeaveTheOldestOffTheScreen) {
    const QColor white(255, 255, 255);
    for (int count : {9, 20}) {
        SCOPED_TRACE(count);
        const std::string title = "Stand " + std::to_string(count);
        int g = -1;
        AsClient([&] {
            ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
            g = Plot_GetGraphWithTitle(nullptr, title.c_str());
            ASSERT_GE(g, 0);
            EXPECT_EQ(Plot_SetGraphAttributes(g, "", 0, 250, 25, 0, 1000, 100, 0, 0, 0, 0), 0);
        });
        TPlotView* view = SizedView();
        view->Picture();  // drawn once at its size: the curves then draw onto it
        AsClient([&] {
            for (int i = 0; i < count; ++i) {
                const std::string name = "c" + std::to_string(i), legend = "Curve " + std::to_string(i);
                EXPECT_EQ(Plot_AddLogicalCurve(g, name.c_str(), legend.c_str(), "yrs", "m3/ha", "Age", "Volume", 1), 0);
                const double x[] = {10, 240}, y[] = {12.0 + 40 * i, 12.0 + 40 * i};
                EXPECT_EQ(Plot_AddData(g, name.c_str(), 2, x, y), 0);
            }
            CleanupPlotDDE(nullptr);
        });
        const Plot& plot = view->PlotDoc().plot();
        ASSERT_EQ(*plot.title, title);
        ASSERT_EQ(plot.CurveCount(), 8);
        EXPECT_EQ(*plot.CurveInSlot(0)->name, "c" + std::to_string(count - 8));
        const QImage shown = view->Picture().copy();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(shown.pixelColor(260, 297 - 10 * i) != white, i >= count - 8) << "curve " << i;
        view->Invalidate();
        EXPECT_TRUE(shown == view->Picture()) << "the window shows other than a full redraw";
    }
}

TEST_F(PlotAppTest, SaveAsThroughALinkKeepsTheLinkAndTheMode) {
    namespace fs = std::filesystem;
    NewPlot("Linked");
    fs::create_directory(dir + "/share");
    const std::string real = dir + "/share/linked.plt";
    std::ofstream(real) << "old";
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const std::string link = dir + "/linked.plt";
    fs::create_symlink("share/linked.plt", link);
    ui.answerFile(link);
    ASSERT_TRUE(frame().routeCommand(CmFileSaveAs));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(fs::is_symlink(link));
    Plot back;
    ASSERT_TRUE(back.LoadFromFile(real));
    EXPECT_EQ(*back.title, "Linked");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A read-only plot file is not replaced: the save fails with the message.
    std::ofstream(real, std::ios::trunc) << "old";
    fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(frame().routeCommand(CmFileSave));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to open '" + link + "'\n\n" + link +
                                       " is read-only: it is yours, and its permissions do not let you write it; save "
                                       "a copy under another name, or give yourself permission to write it first");
    std::ifstream in(real);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}

// Another user's link in a shared sticky folder (as in /tmp) is not
// followed by a save or an export; each box says why beneath its own text.
TEST_F(PlotAppTest, SavesRefuseAnotherUsersLinkInASharedFolderAndSayWhy) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    NewPlot("Planted");
    const std::string notes = dir + "/notes.txt";
    std::ofstream(notes) << "the user's notes";
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const struct {
        int command;
        std::string name;
    } cases[] = {{CmFileSaveAs, "planted.plt"}, {CmExportCsv, "planted.csv"}, {CmExportBmp, "planted.bmp"}};
    for (const auto& c : cases) {
        const std::string link = shared + "/" + c.name;
        fs::create_symlink(notes, link);
        ASSERT_EQ(::lchown(link.c_str(), 4321, 4321), 0);
        ui.messages.clear();
        ui.answerFile(link);
        frame().routeCommand(c.command);
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages[0].caption, "Plot Error");
        const passwd* planter = ::getpwuid(4321);
        EXPECT_EQ(ui.messages[0].text,
                  "Unable to open '" + link + "'\n\nCannot follow " + link + ": it is another user's link (owned by " +
                      (planter ? std::string(planter->pw_name) : "user 4321") +
                      ") in a folder that others may write, pointing to " + notes +
                      "; only your own links and root's are followed there: write under the name it points to, or "
                      "choose another name or folder");
    }
    EXPECT_EQ(ReadFile(notes), "the user's notes");
}

// Neither Save As nor an export replaces a plot open in the program, by
// any name: Export As BMP and Export As Ascii over the plot shown, over the
// other open plot (by name, through a link, by a second name), and Save
// As over a second name of the other plot, are each refused with a box
// that names the file and what it is, and every plot keeps its bytes. An
// export says so in its own words before any question whether to replace
// the file; a file it may write that is there is asked about, and No
// keeps it. Save As offers the file dialog's question before it replaces
// a file that is there; Save As A -> B leaves B on the record and not A.
TEST_F(PlotAppTest, SaveAsAndExportsNeverReplaceAnOpenPlot) {
    namespace fs = std::filesystem;
    const std::string p1 = dir + "/P1.plt", p2 = dir + "/P2.plt";
    NewPlot("One");
    ui.answerFile(p1);
    ASSERT_TRUE(frame().routeCommand(CmFileSaveAs));
    NewPlot("Two");
    ui.answerFile(p2);
    ASSERT_TRUE(frame().routeCommand(CmFileSaveAs));
    ASSERT_EQ(app->activePlotView()->PlotDoc().path(), p2);
    EXPECT_TRUE(ui.fileDialogs.back().overwritePrompt);
    fs::create_symlink(p1, dir + "/link.plt");
    fs::create_hard_link(p1, dir + "/hard.plt");
    const std::string one = ReadFile(p1), two = ReadFile(p2);
    ASSERT_FALSE(one.empty());
    const struct {
        int command;
        std::string export_, chosen, said;
    } rows[] = {
        {CmExportBmp, "the bitmap", p2, p2 + " is the plot open in this window"},
        {CmExportBmp, "the bitmap", p1, p1 + " is a plot open in this program"},
        {CmExportBmp, "the bitmap", dir + "/link.plt", "it is a plot open in this program (" + p1 + ")"},
        {CmExportCsv, "the CSV file", p1, p1 + " is a plot open in this program"},
        {CmExportCsv, "the CSV file", p2, p2 + " is the plot open in this window"},
        {CmExportCsv, "the CSV file", dir + "/hard.plt", "it is a plot open in this program (" + p1 + ")"},
    };
    for (const auto& r : rows) {
        ui.messages.clear();
        ui.answerFile(r.chosen);
        frame().routeCommand(r.command);
        EXPECT_FALSE(ui.fileDialogs.back().overwritePrompt) << r.chosen;
        ASSERT_EQ(ui.messages.size(), 1u) << r.chosen;  // no question whether to replace it
        EXPECT_EQ(ui.messages[0].caption, "Plot Error");
        EXPECT_EQ(ui.messages[0].text, "Nothing was exported.\n\nCannot write " + r.export_ + " " + r.chosen + ": " +
                                           r.said + "; choose another name for " + r.export_);
        EXPECT_EQ(ReadFile(p1), one) << r.chosen;
        EXPECT_EQ(ReadFile(p2), two) << r.chosen;
    }
    // A file that is no plot: asked about; No keeps it, Yes replaces it.
    const std::string notes = dir + "/notes.csv";
    for (const int answer : {IDNO, IDYES}) {
        std::ofstream(notes) << "the user's notes";
        ui.messages.clear();
        ui.answerMessages({answer});
        ui.answerFile(notes);
        frame().routeCommand(CmExportCsv);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "Export As Ascii");
        EXPECT_EQ(ui.messages[0].text, "notes.csv already exists.\nDo you want to replace it?");
        EXPECT_EQ(ReadFile(notes) == "the user's notes", answer == IDNO);
    }
    // Save As over the other plot's second name.
    ui.messages.clear();
    ui.answerFile(dir + "/hard.plt");
    frame().routeCommand(CmFileSaveAs);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The document cannot be saved as " + dir + "/hard.plt.\n\nCannot write " + dir +
                                       "/hard.plt: it is a plot open in this program (" + p1 +
                                       "); choose another name or folder");
    EXPECT_EQ(ReadFile(p1), one);
    EXPECT_EQ(app->activePlotView()->PlotDoc().path(), p2);
    // Save As A -> B.
    const std::string b = dir + "/B.plt";
    ui.answerFile(b);
    ASSERT_TRUE(frame().routeCommand(CmFileSaveAs));
    EXPECT_EQ(ReadFile(b), two);
    EXPECT_FALSE(fileio::RecordClash(b).ok());
    EXPECT_TRUE(fileio::RecordClash(p2).ok());
    ui.messages.clear();
    ui.answerFile(p2);
    frame().routeCommand(CmExportCsv);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "P2.plt already exists.\nDo you want to replace it?");
    EXPECT_NE(ReadFile(p2), two);
}

TEST_F(PlotAppTest, SaveAndOpenRoundTrip) {
    NewPlot("Round trip");
    const std::string path = dir + "/rt.plt";
    ui.answerFile(path);
    ASSERT_TRUE(frame().routeCommand(CmFileSaveAs));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(app->activePlotView()->child()->windowTitle().toStdString(), "rt.plt");
    // An explicit Save writes even when nothing changed.
    std::filesystem::remove(path);
    ASSERT_TRUE(frame().routeCommand(CmFileSave));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_TRUE(frame().routeCommand(CmFileClose));
    appkit::testing::processEvents();
    EXPECT_TRUE(frame().children().empty());

    ui.answerFile(path);
    ASSERT_TRUE(frame().routeCommand(CmFileOpen));
    ASSERT_EQ(frame().children().size(), 1u);
    const Plot& plot = app->activePlotView()->PlotDoc().plot();
    EXPECT_EQ(*plot.title, "Round trip");
    ASSERT_EQ(plot.CurveCount(), 1);
    const PlotCurve& c = *plot.DrawOrder()[0];
    EXPECT_EQ(*c.title, "Curve A");
    EXPECT_EQ(*c.yLabel, "Volume");
    ASSERT_EQ(c.runs.size(), 1u);
    EXPECT_EQ(c.runs[0].points[1].y, 300);

    // A file that is not a plot: the message, and no window.
    std::ofstream(dir + "/bad.plt") << "not a plot";
    ui.answerFile(dir + "/bad.plt");
    frame().routeCommand(CmFileOpen);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Plot Error");
    // "no" read as the version: 0x6F6E.
    EXPECT_EQ(ui.messages[0].text, "Unable to open '" + dir + "/bad.plt'\n\nUnknown file version 28526");
    EXPECT_EQ(frame().children().size(), 1u);

    // A FIFO named like a plot file: refused at once with what it is, the
    // window never waiting on a writer.
    const std::string fifo = dir + "/pipe.plt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ui.answerFile(fifo);
    frame().routeCommand(CmFileOpen);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Unable to open '" + fifo + "'\n\nIt is a FIFO (named pipe), not a plot file");
    EXPECT_EQ(frame().children().size(), 1u);
}

TEST_F(PlotAppTest, DroppedPlotFilesOpenInOrder) {
    Plot a, b;
    a.title = "first";
    b.title = "second";
    ASSERT_TRUE(a.SaveToFile(dir + "/a.plt"));
    ASSERT_TRUE(b.SaveToFile(dir + "/B.PLT"));
    std::ofstream(dir + "/notes.txt") << "text";
    frame().openDroppedFiles({dir + "/a.plt", dir + "/notes.txt", dir + "/B.PLT"});
    const std::vector<PlotDocument*> docs = app->Documents();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(*docs[0]->GetPlot().title, "first");
    EXPECT_EQ(*docs[1]->GetPlot().title, "second");
}

TEST_F(PlotAppTest, PrintToPdfAndPreview) {
    EXPECT_FALSE(frame().queryCommand(CmPrintPreview).enabled);
    EXPECT_FALSE(frame().queryCommand(CmPrintSetup).enabled);
    NewPlot("Printed");
    TPlotView* view = SizedView();
    QPrinter& q = app->printer().qprinter();
    q.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = dir + "/plot.pdf";
    q.setOutputFileName(QString::fromStdString(pdf));
    EXPECT_TRUE(frame().queryCommand(CmPrintPreview).enabled);
    EXPECT_TRUE(frame().queryCommand(CmPrintSetup).enabled);

    ASSERT_TRUE(frame().routeCommand(CmPrint));
    EXPECT_EQ(ui.printDialogs, 1);
    EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF");
    EXPECT_EQ(app->printingCount, 0);
    EXPECT_EQ(view->size(), QSize(570, 430));

    int countInPreview = -1;
    ui.answerModal([&](QDialog& w) {
        auto& p = static_cast<PreviewWindow&>(w);
        countInPreview = app->printingCount;
        EXPECT_EQ(p.windowTitle().toStdString(), "Print Preview");
        EXPECT_EQ(p.pageText(), "Page 1");
        EXPECT_FALSE(p.isEnabled(CmPreviewPrev));
        EXPECT_FALSE(p.isEnabled(CmPreviewNext));
        EXPECT_TRUE(p.isEnabled(CmPreviewTwo));  // an upright page
        // The graph is on the first page: some red axis pixel.
        const QImage& page = p.pageImage(0);
        bool red = false;
        for (int y = 0; y < page.height() && !red; ++y)
            for (int x = 0; x < page.width() && !red; ++x) red = page.pixelColor(x, y) == QColor(255, 0, 0);
        EXPECT_TRUE(red);
        p.command(CmPreviewTwo);
        EXPECT_EQ(p.pageText(), "Page 1");
        p.command(CmPrint);  // prints while the preview stays open
        p.command(CmPreviewClose);
        return p.result();
    });
    ASSERT_TRUE(frame().routeCommand(CmPrintPreview));
    EXPECT_EQ(ui.modals.size(), 1u);
    EXPECT_GE(countInPreview, 1);
    EXPECT_EQ(ui.printDialogs, 2);
    EXPECT_EQ(app->printingCount, 0);
}

TEST_F(PlotAppTest, ViewCommandsAndExports) {
    PlotDocument* core = NewPlot("Exports");
    TPlotView* view = SizedView();
    // With a graph window open, each key the menus show is one command's.
    EXPECT_EQ(appkit::testing::sharedMenuKeys(frame().menuBar()), std::vector<std::string>{});
    core->SetDirty(false);
    view->PlotDoc().SyncDirty();
    // The toggles are checked while on and do not mark the plot changed.
    EXPECT_EQ(frame().queryCommand(CmShowGridlines).checked, true);
    EXPECT_EQ(frame().queryCommand(CmForceScales).checked, false);
    frame().routeCommand(CmForceScales);
    EXPECT_EQ(frame().queryCommand(CmForceScales).checked, true);
    EXPECT_FALSE(core->IsDirty());
    // Title and axes: OK marks the document changed.
    ui.answerDialog([](Dialog& d) {
        d.setText(plotdlg::IdTitle, "Renamed");
        d.command(IdOk);
        return d.result();
    });
    frame().routeCommand(CmPlotProperties);
    EXPECT_EQ(*core->GetPlot().title, "Renamed");
    EXPECT_TRUE(view->PlotDoc().isDirty());

    ui.answerFile(dir + "/g.bmp");
    frame().routeCommand(CmExportBmp);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].fileName, "Plot.bmp");
    const std::string bmp = ReadFile(dir + "/g.bmp");
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[18]) | static_cast<unsigned char>(bmp[19]) << 8, 570);
    ui.answerFile(dir + "/g.csv");
    frame().routeCommand(CmExportCsv);
    EXPECT_EQ(ReadFile(dir + "/g.csv"),
              "Curve A,yrs,Age,0.000000,50.000000,100.000000\r\n"
              "Curve A,m3,Volume,100.000000,300.000000,250.000000\r\n");

    // A file that cannot be written is reported, and nothing is left behind.
    ui.answerFile(dir + "/missing/g.csv");
    frame().routeCommand(CmExportCsv);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Plot Error");
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));

    frame().routeCommand(CmClearGraph);
    EXPECT_EQ(core->GetPlot().CurveCount(), 0);
    EXPECT_EQ(view->Picture().pixelColor(320, 300), QColor(255, 255, 255));
}

TEST_F(PlotAppTest, AboutBoxAndAlwaysOnTop) {
    std::string version, special;
    ui.answerDialog([&](Dialog& d) {
        version = d.text(PlotAboutDialog::IdVersion);
        special = d.text(PlotAboutDialog::IdSpecialBuild);
        d.command(IdOk);
        return d.result();
    });
    ASSERT_TRUE(frame().routeCommand(CmAboutPlot));
    ASSERT_EQ(ui.dialogCaptions.size(), 1u);
    EXPECT_EQ(ui.dialogCaptions[0], "About Plot");
    EXPECT_EQ(version, "Version 3.1 Alpha 7  September 4, 2003");
    EXPECT_EQ(special, "");

    frame().routeCommand(CmAlwaysOnTop);
    EXPECT_TRUE(frame().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frame().queryCommand(CmAlwaysOnTop).checked, true);
    frame().routeCommand(CmAlwaysOnTop);
    EXPECT_FALSE(frame().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frame().queryCommand(CmAlwaysOnTop).checked, false);
}

TEST_F(PlotAppTest, SecondStartActivatesTheFirstAndEnds) {
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QString::fromStdString(kBin + "/Chartix"), {});
    ASSERT_TRUE(second.waitForStarted(300000));
    QElapsedTimer t;
    t.start();
    while (second.state() != QProcess::NotRunning && t.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(second.state(), QProcess::NotRunning);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app->activations(), 1);
    // This copy still serves.
    AsClient([] {
        ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
        EXPECT_NE(Plot_GetVersion(nullptr), 0);
        CleanupPlotDDE(nullptr);
    });
}

// A service that cannot be offered: the window opens without it and the
// "DDE Error" box says which endpoint could not be had and why.
// The test's endpoints lie in a folder of its own: a Chartix another test
// started in the shared one (the decimal-comma start-up) may still hold
// or remove the endpoint there while this test writes its file.
TEST(PlotAppStart, TheBoxSaysWhyTheServiceCannotBeOffered) {
    ddetest::UsePrivateRuntimeDir();
    const std::string shared = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ddetest::TempFolder own("ddetest-box");
    ASSERT_FALSE(own.path().empty());
    ::setenv("XDG_RUNTIME_DIR", own.path().c_str(), 1);
    struct Restore {
        std::string dir;
        ~Restore() { ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1); }
    } restore{shared};
    ScriptedUi ui;
    const std::string path = dde::EndpointPath("CHARTIX");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(static_cast<bool>(std::ofstream(path) << "not a socket"));
    auto app = std::make_unique<TPlotApp>(kBin);
    EXPECT_EQ(app->Start(), -1);
    EXPECT_EQ(app->server(), nullptr);
    EXPECT_TRUE(app->frame().isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "DDE Error");
    EXPECT_EQ(ui.messages[0].text, kHeldHeadline + path + " is not a socket");
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
    app.reset();
    appkit::testing::processEvents();
    EXPECT_EQ(ReadFile(path), "not a socket");
    std::filesystem::remove(path);
}

// Another copy stopped while it holds the endpoint's lock (inside its
// start or its end): a new start waits a bounded time, then opens its
// window without the service and says why.
TEST(PlotAppStart, ALockHeldByAStoppedCopyDoesNotHoldTheStartUp) {
    ddetest::UsePrivateRuntimeDir();
    ScriptedUi ui;
    const std::string path = dde::EndpointPath("CHARTIX");
    ASSERT_FALSE(path.empty());
    const int held = HoldEndpointLock(path);
    ASSERT_GE(held, 0);
    QElapsedTimer t;
    t.start();
    auto app = std::make_unique<TPlotApp>(kBin);
    EXPECT_EQ(app->Start(), -1);
    // The lock's 3 s wait and the start-up; a start held by the lock never ends.
    EXPECT_LT(t.elapsed(), 60000);
    EXPECT_EQ(app->server(), nullptr);
    EXPECT_TRUE(app->frame().isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "DDE Error");
    EXPECT_EQ(ui.messages[0].text, kHeldHeadline + "another process of this user has held " + path +
                                       ".lock for over 3 s (a copy that is stopped or does not respond)");
    app.reset();
    appkit::testing::processEvents();
    ::close(held);
}

// Started while another process holds the endpoint's lock: the window
// opens without the service and its status bar says so; once the lock
// frees, the running window takes the service and a client's plot reaches it.
TEST(PlotAppStart, TakesTheServiceOnceAHeldLockFrees) {
    ddetest::UsePrivateRuntimeDir();
    ScriptedUi ui;
    const std::string path = dde::EndpointPath("CHARTIX");
    ASSERT_FALSE(path.empty());
    const int held = HoldEndpointLock(path);
    ASSERT_GE(held, 0);
    auto app = std::make_unique<TPlotApp>(kBin);
    ASSERT_EQ(app->Start(), -1);
    ASSERT_EQ(app->server(), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    auto* status = app->frame().statusBar()->findChild<QLabel*>(kServiceStatusName);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text().toStdString(), kNotReceivingPlots);
    // Held on: the tries of the event loop leave it so, and never block it.
    // A try that waited for the lock would stop the loop for its 3 s: the
    // loop's longest pause stays far below that.
    QElapsedTimer t, tick;
    t.start();
    tick.start();
    qint64 longestPause = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestPause = std::max(longestPause, tick.restart()); });
    ticker.start(10);
    QTest::qWait(4 * TPlotApp::kServiceRetryMs);
    ticker.stop();
    EXPECT_LT(longestPause, endpoint::kLockWaitMs / 2);
    EXPECT_EQ(app->server(), nullptr);
    EXPECT_EQ(status->text().toStdString(), kNotReceivingPlots);

    ::close(held);
    t.restart();
    // Taken at one of the next tries, not never (the loop's limit is a hang guard).
    while (!app->server() && t.elapsed() < 120000) QTest::qWait(20);
    ASSERT_NE(app->server(), nullptr);
    EXPECT_LT(t.elapsed(), 20 * TPlotApp::kServiceRetryMs);
    EXPECT_EQ(status->text().toStdString(), kReceivingPlots);
    AsClient([] {
        ASSERT_NE(InitializePlotDDE(nullptr, nullptr, 0), 0);
        EXPECT_GE(Plot_GetGraphWithTitle(nullptr, "Stand 1"), 0);
        CleanupPlotDDE(nullptr);
    });
    EXPECT_EQ(app->Documents().size(), 1u);
    EXPECT_EQ(ui.messages.size(), 1u);
    app.reset();
    appkit::testing::processEvents();
}

// The box is up (the real one, not a scripted answer) when the lock frees:
// the window takes the service and the box, no longer true, closes by
// itself; the start then ends with the window receiving plots.
TEST(PlotAppStart, TheBoxClosesWhenTheServiceIsTaken) {
    ddetest::UsePrivateRuntimeDir();
    const std::string path = dde::EndpointPath("CHARTIX");
    ASSERT_FALSE(path.empty());
    int held = HoldEndpointLock(path);
    ASSERT_GE(held, 0);
    auto upBox = []() -> QMessageBox* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return nullptr;
    };
    std::string shown;
    QTimer freeLock;
    freeLock.setInterval(50);
    QObject::connect(&freeLock, &QTimer::timeout, [&] {
        QMessageBox* box = upBox();
        if (!box || held < 0) return;
        shown = box->text().toStdString();
        ::close(held);
        held = -1;
    });
    freeLock.start();
    // A box left up past the bound is closed here, and the test fails.
    bool leftUp = false;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        if (QMessageBox* box = upBox()) {
            leftUp = true;
            box->done(QMessageBox::Ok);
        }
    });
    bound.start(15000);
    auto app = std::make_unique<TPlotApp>(kBin);
    EXPECT_EQ(app->Start(), -1);
    freeLock.stop();
    bound.stop();
    if (held >= 0) ::close(held);
    EXPECT_FALSE(leftUp);
    EXPECT_EQ(upBox(), nullptr);
    EXPECT_EQ(shown, kHeldHeadline + "another process of this user has held " + path +
                         ".lock for over 3 s (a copy that is stopped or does not respond)");
    ASSERT_NE(app->server(), nullptr);
    auto* status = app->frame().statusBar()->findChild<QLabel*>(kServiceStatusName);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text().toStdString(), kReceivingPlots);
    app.reset();
    appkit::testing::processEvents();
}

TEST_F(PlotAppTest, StatusBarShowsTheKeyboardModes) {
    QStatusBar* bar = frame().statusBar();
    const char* names[] = {"indCaps", "indNum", "indScroll", "indOvertype"};
    const char* texts[] = {"CAP", "NUM", "SCRL", "OVR"};
    std::vector<QLabel*> panes;
    for (const char* n : names) {
        panes.push_back(bar->findChild<QLabel*>(n));
        ASSERT_NE(panes.back(), nullptr) << n;
    }
    frame().show();
    appkit::testing::processEvents();
    // In order at the bar's right end, each wide enough for "SCRL".
    for (std::size_t i = 1; i < panes.size(); ++i) EXPECT_LT(panes[i - 1]->x(), panes[i]->x());
    auto key = [&](Qt::Key k) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &frame();
        QTest::keyClick(to, k);
        appkit::testing::processEvents();
    };
    const Qt::Key keys[] = {Qt::Key_CapsLock, Qt::Key_NumLock, Qt::Key_ScrollLock, Qt::Key_Insert};
    for (int i = 0; i < 4; ++i) {
        const bool was = !panes[i]->text().isEmpty();
        EXPECT_EQ(panes[i]->text().toStdString(), was ? texts[i] : "");
        key(keys[i]);
        EXPECT_EQ(panes[i]->text().toStdString(), was ? "" : texts[i]) << texts[i];
        key(keys[i]);
        EXPECT_EQ(panes[i]->text().toStdString(), was ? texts[i] : "") << texts[i];
    }
    // Shift+Insert is Paste, not Overtype.
    const QString overtype = panes[3]->text();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame(), Qt::Key_Insert,
                    Qt::ShiftModifier);
    EXPECT_EQ(panes[3]->text(), overtype);
}

// The plotting program and its windowless service as a user of a
// decimal-comma locale starts them: Qt puts the C library in the user's
// locale, and each puts its numbers back in the C form before anything is
// read, shown or written.
TEST(ChartixStartUp, NumbersAreInTheCFormUnderADecimalCommaLocale) {
    const appkit::testing::CommaLocale& comma = appkit::testing::DecimalCommaLocale();
    if (!comma.missing.empty()) GTEST_SKIP() << comma.missing;
    for (const char* program : {"Chartix", "chartix_headless"})
        EXPECT_TRUE(appkit::testing::StartsWithCNumbers(program));
}
