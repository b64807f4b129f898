// bgrova with its window under the offscreen platform: start-up with each
// command-line form and the fatal checks, a parameter file opened and run
// with its output shown, the run-now question, the progress dialog and its
// Cancel, every menu command, the key tables, the coefficient dialogs by
// control id, printing, preferences, and the single-instance channel
// between two processes in both programs.
#include <pwd.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QStatusBar>
#include <QMessageBox>
#include <QFileDialog>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLayout>
#include <QScrollBar>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStyle>
#include <QLocalServer>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QElapsedTimer>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "akhelp.h"
#include "aksystem.h"
#include "aktesting.h"
#include "batch_file.h"
#include "bgrova_app.h"
#include "bgrova_doc.h"
#include "bgrova_view.h"
#include "busy_dialog.h"
#include "coef_dialogs.h"
#include "comma_locale.h"
#include "command_line.h"
#include "conv_list.h"
#include "fileio.h"
#include "custom_dialogs.h"
#include "input_record.h"
#include "inifile.h"
#include "standsim.h"
#include "wizard.h"
#include "input_pages.h"
#include "output_pages.h"
#include "unaligned.h"
#include "wizard_pages.h"
#include "wizard_core.h"

using namespace appkit;
using appkit::testing::ScriptedUi;
namespace fs = std::filesystem;

namespace {

const std::string kBin = SUITE_BINARY_DIR "/bin";
const std::string kStands = SUITE_SOURCE_DIR "/data/stands";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WithoutCR(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

void SetPath(char* field, const std::string& path) {
    std::memset(field, 0, BATCH_PATH_SIZE);
    std::memcpy(field, path.data(), std::min<std::size_t>(path.size(), BATCH_PATH_SIZE - 1));
}

class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kBin + "/YieldTbl.Dbf")) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        std::ofstream(dir + "/bgrova.ini") << "[Preferences]\nFont Size=14\n";
    }
    void TearDown() override {
        app.reset();
        TBGrovaDocument::Wizard() = nullptr;
        TBGrovaDocument::WizardHasPage() = nullptr;
        // Each test leaves no window behind (a help window it opened would
        // take the next test's keys).
        appkit::testing::closeWindowsLeftOpen();
    }
    TBGrovaApp::Environment Env(const std::string& programDir = kBin) {
        TBGrovaApp::Environment e;
        e.programDir = programDir;
        e.cwd = dir;
        e.usePath = false;
        e.instanceKey.clear();
        return e;
    }
    int Start(const std::vector<std::string>& args, const std::string& programDir = kBin) {
        app = std::make_unique<TBGrovaApp>(Env(programDir));
        return app->Start(args);
    }
    // A parameter file over the sample stands (or `input`), with its
    // output (or `output`) and error files in the test folder.
    std::string WriteGvx(const std::string& name, bool changedSinceRun,
                         const std::string& input = kStands + "/stands.dat", const std::string& output = "") {
        BatchRcd rec = MakeDefaultBatchRcd();
        std::string messages;
        EXPECT_TRUE(ReadFormatFile(kStands + "/stands.fmt", rec, true, &messages));
        SetPath(rec.input_path, input);
        SetPath(rec.output_path, output.empty() ? dir + "/" + name + ".out" : output);
        SetPath(rec.error_path, dir + "/" + name + ".err");
        rec.error_file_on = 1;
        rec.output_chosen = 1;
        rec.output_format = OUTPUT_FORMAT_STANDARD;
        rec.changed_since_run = changedSinceRun ? 1 : 0;
        ConvList mappings;
        mappings.LoadDefaults();
        mappings.StoreInRecord(rec);
        const std::string path = dir + "/" + name + ".gvx";
        EXPECT_EQ(WriteBatchRecord(rec, path), 0);
        return path;
    }
    // An input of the sample's header and `count` copies of its first stand.
    std::string LongInput(int count) {
        std::ifstream in(kStands + "/stands.dat");
        std::string h1, h2, stand;
        std::getline(in, h1);
        std::getline(in, h2);
        std::getline(in, stand);
        const std::string path = dir + "/long.dat";
        std::ofstream out(path);
        out << h1 << "\n" << h2 << "\n";
        for (int i = 0; i < count; ++i) out << stand << "\n";
        return path;
    }
    TBGrovaView* ViewOf(TBGrovaDocument* doc) {
        return doc ? dynamic_cast<TBGrovaView*>(doc->QueryViews(vnIsViewKind, 14)) : nullptr;
    }
    QAction* Action(int id) { return app->frame()->action(id); }
    bool Enabled(int id) {
        app->frame()->updateCommands();
        return Action(id) && Action(id)->isEnabled();
    }
    // Next on the output page (5007) of the open batch, then Cancel: whether
    // the page held Next (and no later page was shown). The boxes shown are
    // in ui.messages.
    bool OutputPageHoldsNext() {
        ui.messages.clear();
        ui.dialogs.clear();
        bool stayed = false;
        ui.answerDialog([&](Dialog& d) {
            d.command(WIZARD_NEXT);
            stayed = d.result() == 0;
            d.command(IdCancel);
            return d.result();
        });
        Action(18007)->trigger();
        return stayed && ui.dialogs == std::vector<std::string>{"dlg5007"};
    }

    QTemporaryDir tmp;
    std::string dir;
    ScriptedUi ui;
    std::unique_ptr<TBGrovaApp> app;
};

// --- start-up -----------------------------------------------------------------------

TEST_F(BatchWindowTest, EmptyCommandLineShowsTheFrameAndTheAboutBox) {
    ui.answerDialogs({IDOK});
    EXPECT_EQ(Start({}), -1);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0], "dlg10011");
    Frame* f = app->frame();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle().toStdString(), "BatchGROVA Version 3.2m");
    // Menu texts as the menu resource has them, keys shown right.
    EXPECT_EQ(Action(24333)->text().toStdString(), "&Save Batch Processing");
    EXPECT_EQ(Action(18010)->text().toStdString(), "&Snag Coefficients...\tCtrl+S");
    EXPECT_TRUE(Action(18010)->shortcut().isEmpty());  // keys go through the key tables
    // Each key the menus show is one command's.
    EXPECT_EQ(appkit::testing::sharedMenuKeys(f->menuBar()), std::vector<std::string>{});
    // Without a document: view commands, Save and Close are off; New runs
    // the settings wizard.
    for (int id : {18100, 24333, 24334, 24339, 18010, 18011, 18001, 24323}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(24331));
    EXPECT_TRUE(Enabled(24332));
    EXPECT_TRUE(Enabled(32515));
    // The tool bar: pictures for its ten buttons, in order.
    std::vector<int> ids;
    for (QAction* a : f->toolBar(220)->actions())
        if (!a->isSeparator()) {
            ids.push_back(a->property("cmdId").toInt());
            EXPECT_FALSE(a->icon().isNull()) << ids.back();
        }
    EXPECT_EQ(ids, (std::vector<int>{24331, 24332, 24333, 24334, 24323, 24351, 24353, 222, 32515, 18100}));
    // The status bar holds the hints and no empty framed pane.
    EXPECT_TRUE(f->statusBar()->isVisible());
    for (QFrame* pane : f->statusBar()->findChildren<QFrame*>())
        EXPECT_FALSE(pane->isVisible() && pane->frameShape() != QFrame::NoFrame) << pane->objectName().toStdString();
}

TEST_F(BatchWindowTest, FatalStartUpChecks) {
    QTemporaryDir empty, half;
    fs::copy_file(kBin + "/YieldTbl.Dbf", half.path().toStdString() + "/YieldTbl.Dbf");
    struct Case {
        std::string programDir;
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {empty.path().toStdString(),
         {},
         "DOS must contain a path to the 'YieldTbl.Dbf' database file or it must be in the directory '" +
             empty.path().toStdString() + "'!  Contact your System Administrator for assistance"},
        {half.path().toStdString(),
         {},
         "The directory " + half.path().toStdString() +
             " must contain both the 'SpecTrt.Dbf' and 'YieldTbl.Dbf' database files!  Contact your System "
             "Administrator for assistance."},
        {kBin,
         {dir + "/none.dat", dir + "/out.txt"},
         "The run cannot read its files.\n\nThe input file \"" + dir +
             "/none.dat\" cannot be read: there is no such file; check its name and folder"},
        {kBin, {kStands + "/stands.dat", dir + "/out.txt"}, "Command line parameters are incorrect."},
        // A well-named format file that is not there: named, with its cause
        // (in the box and on stderr; no error file is written).
        {kBin,
         {kStands + "/stands.dat", dir + "/out.txt", dir + "/nosuch.fmt", kStands, "/E"},
         "The run cannot read its files.\n\nThe format file \"" + dir +
             "/nosuch.fmt\" cannot be read: there is no such file; check its name and folder"},
        // A well-named output that may not be written: named, with its cause.
        {kBin,
         {kStands + "/stands.dat", dir + "/none/out.txt", kStands + "/stands.fmt", kStands},
         "The run cannot write its output.\n\nCannot write " + dir + "/none/out.txt: the folder " + dir +
             "/none does not exist; choose an existing folder"},
        {kBin,
         {kStands + "/stands.dat", dir, kStands + "/stands.fmt", kStands},
         "The run cannot write its output.\n\nCannot write " + dir + ": it is a folder; name a file in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.messages.clear();
        EXPECT_EQ(Start(c.args, c.programDir), 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "GROVA: FATAL ERROR");
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(ui.messages[0].icon, Icon::Error);
        app.reset();
    }
    EXPECT_FALSE(fs::exists(dir + "/out.err"));
    // Nothing is written after a failed start-up.
    EXPECT_EQ(ReadFile(dir + "/bgrova.ini"), "[Preferences]\nFont Size=14\n");
}

TEST_F(BatchWindowTest, ParameterModeRunsInTheWindow) {
    const std::string out = dir + "/param.out";
    EXPECT_EQ(Start({kStands + "/stands.dat", out, kStands + "/stands.fmt", kStands, "/QTS", "/E"}), -1);
    auto docs = app->documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_TRUE(fs::exists(dir + "/param.err"));
    // Timber Supply; the view shows the file and its help topic follows the format.
    TBGrovaView* view = ViewOf(docs[0]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetText(), WithoutCR(ReadFile(out)) + "\n");
    EXPECT_EQ(view->helpContext(), 30577);
    EXPECT_EQ(view->windowTitle().toStdString(), out);
    // The sample holds bad lines: the summary box names the error file.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "BatchGROVA");
    EXPECT_EQ(ui.messages.back().text, "The batch run ended with 42 whole stands in the output file:\n'" + out +
                                           "'\nWarnings or errors occurred during this batch.\nMessages are located "
                                           "in the following file:\n'" +
                                           dir + "/param.err'");
    // The banner names the format file, as the windowless run's does.
    const std::string errors = ReadFile(dir + "/param.err");
    EXPECT_EQ(errors.rfind("Running batch: *** Unsaved at runtime ***\r\n"
                           "   Input file: " +
                               kStands + "/stands.dat\r\n  Output file: " + out + "\r\n  Format file: " + kStands +
                               "/stands.fmt\r\n   Error file: " + dir + "/param.err\r\n\r\n",
                           0),
              0u)
        << errors.substr(0, 400);
}

// A run that writes no stand (SKIP passes over every line) says so in its
// closing box; with the error
// file off the box names none.
TEST_F(BatchWindowTest, TheClosingBoxSaysWhatTheOutputHolds) {
    const std::string in = dir + "/none.dat", out = dir + "/none.out";
    std::ofstream(in, std::ios::binary) << "h\nh\n";  // SKIP 2 passes over every line
    for (const bool errorFile : {true, false}) {
        SCOPED_TRACE(errorFile);
        ui.messages.clear();
        std::vector<std::string> args = {in, out, kStands + "/stands.fmt", kStands};
        if (errorFile) args.push_back("/E");
        EXPECT_EQ(Start(args), -1);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().caption, "BatchGROVA");
        EXPECT_EQ(ui.messages.back().text,
                  "The batch run ended with no stand in the output file:\n'" + out +
                      "'\nWarnings or errors occurred during this batch." +
                      (errorFile ? "\nMessages are located in the following file:\n'" + dir + "/none.err'" : ""));
        app.reset();
    }
}

// The view never shows a file the document's runs did not write: not one
// found at the output's name on opening, not the last output while a run
// works; the closing box comes over the new output.
TEST_F(BatchWindowTest, TheOutputViewShowsOnlyWhatTheRunWrote) {
    const std::string in = dir + "/in.dat";
    {
        std::ifstream sample(kStands + "/stands.dat");
        std::string h1, h2, stand;
        std::getline(sample, h1);
        std::getline(sample, h2);
        std::getline(sample, stand);
        std::ofstream(in) << h1 << "\n" << h2 << "\n" << stand << "\n";
    }
    const std::string gvx = WriteGvx("shown", false, in);
    const std::string out = dir + "/shown.out";
    std::ofstream(out) << "results from elsewhere\n";
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaView* view = ViewOf(app->currentDocument());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetText(), "");

    Action(18100)->trigger();
    const std::string first = WithoutCR(ReadFile(out)) + "\n";
    ASSERT_NE(first.find("RECORD  :"), std::string::npos) << first;
    EXPECT_EQ(view->GetText(), first);

    // The second run reads the whole sample (its bad lines end it with the
    // warning box).
    std::ofstream(in, std::ios::trunc) << ReadFile(kStands + "/stands.dat");
    std::vector<std::string> whileRunning;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BusyDialog*>(w) && w->isVisible()) whileRunning.push_back(view->GetText());
    });
    struct Probe : ScriptedUi {
        TBGrovaView* view = nullptr;
        std::string shown;
        int messageBox(QWidget* owner, const std::string& caption, const std::string& text, Icon icon,
                       Buttons buttons) override {
            shown = view->GetText();
            return ScriptedUi::messageBox(owner, caption, text, icon, buttons);
        }
    } probe;
    probe.view = view;
    watcher.start(0);
    Action(18100)->trigger();
    watcher.stop();
    ASSERT_FALSE(whileRunning.empty());
    for (const std::string& text : whileRunning) EXPECT_EQ(text, "");
    const std::string second = WithoutCR(ReadFile(out)) + "\n";
    EXPECT_NE(second, first);
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(probe.messages[0].text.rfind("The batch run ended with 42 whole stands", 0), 0u);
    EXPECT_EQ(probe.shown, second);
    EXPECT_EQ(view->GetText(), second);
}

// A field read by the number at its start says so in the window run's
// error file too, and the run ends with its summary box.
TEST_F(BatchWindowTest, AFieldNotReadAsWrittenIsToldInTheWindowRun) {
    const std::string in = dir + "/comma.dat", out = dir + "/comma.out";
    std::ofstream(in, std::ios::binary)
        << "h\nh\nFDC01    FD  100                 32,5          P  1500             10.5 C\n";
    EXPECT_EQ(Start({in, out, kStands + "/stands.fmt", kStands, "/E"}), -1);
    const std::string errors = ReadFile(dir + "/comma.err");
    EXPECT_NE(errors.find("Line      3 - Table Number FDC01        - Warning: SITE_INDEX1 \"32,5\" has more text after "
                          "the number; 32 used.\r\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("No errors"), std::string::npos);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text,
              "The batch run ended with 1 whole stand in the output file:\n'" + out +
                  "'\nWarnings or errors occurred during this batch.\nMessages are located in the "
                  "following file:\n'" +
                  dir + "/comma.err'");
}

// A format file's refused lines get a box each, its skipped lines one box
// together; every message names the file and the line.
TEST_F(BatchWindowTest, ParameterModeNamesTheFormatFileLines) {
    const std::string fmt = dir + "/lines.fmt";
    std::ofstream(fmt) << ReadFile(kStands + "/stands.fmt") << "SPECIES9 111 - 114\nCOLOUR 1 - 2\nOAF1 91 93\n";
    const std::string out = dir + "/lines.out";
    EXPECT_EQ(Start({kStands + "/stands.dat", out, fmt, kStands, "/E"}), -1);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, "BatchGROVA Error");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(ui.messages[0].text,
              "Error: format file specifies range out of bounds for SPECIES9 (line 31 of \"" + fmt + "\")");
    EXPECT_EQ(ui.messages[1].caption, "BatchGROVA Warning");
    EXPECT_EQ(ui.messages[1].icon, Icon::Warning);
    EXPECT_EQ(ui.messages[1].text,
              "Warning: format file keyword COLOUR is unknown; the line was skipped (line 32 of \"" + fmt +
                  "\")\n"
                  "Warning: format file line for OAF1 does not read \"start - end\"; it was skipped (line 33 of \"" +
                  fmt + "\")");
    // Species 1 keeps its columns, and the stands their species.
    ASSERT_EQ(app->documents().size(), 1u);
    const ColumnRange first = app->documents()[0]->Settings().SPECIES[0];
    EXPECT_EQ(first.start, 9);
    EXPECT_EQ(first.end, 11);
    EXPECT_NE(ReadFile(out).find("COASTAL DOUGLAS-FIR"), std::string::npos);

    // Many skipped lines: one box that names the first twenty and counts the rest.
    app.reset();
    ui.messages.clear();
    std::ofstream many(fmt);
    many << ReadFile(kStands + "/stands.fmt");
    for (int i = 0; i < 25; ++i) many << "COLOUR" << i << " 1 - 2\n";
    many.close();
    EXPECT_EQ(Start({kStands + "/stands.dat", out, fmt, kStands}), -1);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, "BatchGROVA Warning");
    const std::string& text = ui.messages[0].text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
    EXPECT_NE(text.find("COLOUR19 is unknown"), std::string::npos);
    EXPECT_EQ(text.find("COLOUR20 is unknown"), std::string::npos);
    EXPECT_EQ(text.substr(text.rfind('\n')), "\n... and 5 more lines");
}

// Columns given twice over are read with a word that names both lines; a
// format file without a keyword line is refused with a box, and nothing
// runs.
TEST_F(BatchWindowTest, ParameterModeNamesConflictsAndRefusesAnEmptyFormat) {
    const std::string fmt = dir + "/conflict.fmt";
    std::ofstream(fmt) << ReadFile(kStands + "/stands.fmt") << "ARMILLARIA 10 - 10\nOAF2 96 - 98\n";
    const std::string out = dir + "/conflict.out";
    EXPECT_EQ(Start({kStands + "/stands.dat", out, fmt, kStands, "/E"}), -1);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, "BatchGROVA Warning");
    EXPECT_EQ(
        ui.messages[0].text,
        "Warning: format file columns 10 - 10 of ARMILLARIA overlap columns 10 - 12 of SPECIES1 on line 3 "
        "(line 31 of \"" +
            fmt +
            "\")\n"
            "Warning: format file gives the columns of OAF2 again (line 23 gave them); those of this line are used "
            "(line 32 of \"" +
            fmt + "\")");

    app.reset();
    ui.messages.clear();
    const std::string empty = dir + "/empty.fmt";
    std::ofstream(empty) << "\n\n";
    const std::string none = dir + "/none.out";
    EXPECT_EQ(Start({kStands + "/stands.dat", none, empty, kStands, "/E"}), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "ERROR");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(ui.messages[0].text, "the format file \"" + empty + "\" holds no keyword line; the run is refused");
    EXPECT_EQ(ReadFile(none), "");

    // A SKIP count refused stops the window's run as well, and the old
    // output stays.
    app.reset();
    ui.messages.clear();
    const std::string skip = dir + "/skip.fmt";
    std::ofstream(skip) << "SKIP 2,5\nTABLENUM 1 - 8\nSPECIES1 10 - 12\n";
    const std::string kept = dir + "/kept.out";
    std::ofstream(kept) << "kept";
    EXPECT_EQ(Start({kStands + "/stands.dat", kept, skip, kStands, "/E"}), -1);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "ERROR");
    EXPECT_EQ(ui.messages.back().text, "the format file \"" + skip +
                                           "\" gives SKIP a count that is not one whole number on line 1; the run is "
                                           "refused");
    EXPECT_EQ(ReadFile(kept), "kept");
}

// --- documents, runs and the output view ---------------------------------------------

// File names in the window's title are the system's names of the files:
// "u8é.out" shows its "é", not the two characters of its UTF-8 bytes.
TEST_F(BatchWindowTest, TitleShowsTheFileNamesAsTheSystemNamesThem) {
    const std::string gvx = WriteGvx("u8\xC3\xA9", false);
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    TBGrovaView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(),
              QString::fromUtf8("u8\u00E9.gvx : ") + QString::fromStdString(dir) + QString::fromUtf8("/u8\u00E9.out"));
}

TEST_F(BatchWindowTest, OpenRunAndShowTheOutput) {
    const std::string gvx = WriteGvx("sample", false);
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    TBGrovaView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle().toStdString(), "sample.gvx : " + dir + "/sample.out");
    EXPECT_EQ(view->GetText(), "");  // no output yet, and no message
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(doc->isDirty());
    EXPECT_TRUE(view->editor()->isReadOnly());
    EXPECT_TRUE(QFontInfo(view->editor()->font()).fixedPitch());
    EXPECT_EQ(QFontInfo(view->editor()->font()).pixelSize(), 14);

    ASSERT_TRUE(Enabled(18100));
    Action(18100)->trigger();
    const std::string output = ReadFile(dir + "/sample.out");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(view->GetText(), WithoutCR(output) + "\n");
    EXPECT_EQ(view->helpContext(), 30576);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "BatchGROVA");

    // The same parameter file without a window writes the same bytes.
    const std::string windowOut = output, windowErr = ReadFile(dir + "/sample.err");
    std::ostringstream diag;
    StartupEnv env;
    env.program_folder = kBin;
    env.work_folder = dir;
    app.reset();
    EXPECT_EQ(RunWindowless(ParseCommandLine({gvx, "/NO_UI"}), env, diag), BGROVA_EXIT_MESSAGES);
    EXPECT_EQ(ReadFile(dir + "/sample.out"), windowOut);
    EXPECT_EQ(ReadFile(dir + "/sample.err"), windowErr);
}

// A user whose locale writes decimal commas (fr_CA) runs a changed
// parameter file with the window: from its start the program's numbers are
// in the C form, and its output and error files are byte for byte those of
// the run without a window.
TEST_F(BatchWindowTest, AWindowRunUnderADecimalCommaLocaleWritesTheWindowlessBytes) {
    const appkit::testing::CommaLocale& comma = appkit::testing::DecimalCommaLocale();
    if (!comma.missing.empty()) GTEST_SKIP() << comma.missing;
    const std::string gvx = WriteGvx("comma", true);
    // The real program, asked whether to run and answering Yes; it ends
    // when its event loop begins.
    const appkit::testing::StartUpNumbers got = appkit::testing::NumbersAtStartUp(
        kBin + "/bgrova", {gvx}, dir, {"APPKIT_INSTANCE_TAG=comma-" + std::to_string(::getpid())});
    ASSERT_TRUE(got.reachedLoop) << got.detail;
    EXPECT_EQ(got.monetary, comma.name);  // the user's locale was in force
    EXPECT_EQ(got.numeric, "C");
    EXPECT_EQ(got.printed, "1.50");
    EXPECT_EQ(got.read, "12.5");
    const std::string windowOut = ReadFile(dir + "/comma.out"), windowErr = ReadFile(dir + "/comma.err");
    EXPECT_NE(windowOut.find("Site Index = 30.00"), std::string::npos) << windowOut.substr(0, 2000);
    ASSERT_FALSE(windowErr.empty());

    std::ostringstream diag;
    StartupEnv env;
    env.program_folder = kBin;
    env.work_folder = dir;
    EXPECT_EQ(RunWindowless(ParseCommandLine({gvx, "/NO_UI"}), env, diag), BGROVA_EXIT_MESSAGES);
    EXPECT_EQ(ReadFile(dir + "/comma.out"), windowOut);
    EXPECT_EQ(ReadFile(dir + "/comma.err"), windowErr);
}

// A user of the Turkish locale, whose C library keeps 'i' and 'I' as they
// are in capitals, runs stands coded in small and mixed letters (species,
// zone, regeneration and BEC) with the window: the species map to their
// curves, and the output and error files are byte for byte those of the
// run without a window (in the C locale).
TEST_F(BatchWindowTest, AWindowRunUnderTheTurkishLocaleWritesTheWindowlessBytes) {
    const appkit::testing::TestLocale& turkish = appkit::testing::TurkishLocale();
    if (!turkish.missing.empty()) GTEST_SKIP() << turkish.missing;
    std::ifstream in(kStands + "/stands.dat");
    std::string h1, h2;
    std::getline(in, h1);
    std::getline(in, h2);
    const std::string input = dir + "/codes.dat";
    std::ofstream(input) << h1 << "\n"
                         << h2 << "\n"
                         << "FDC01    fd  100                   30          p  1500             10.5 c\n"
                            "FDI01    Fdi 100                   20          n  3000             18.0 i\n"
                            "FDI02    fdi 100                   22          P  1400              6.5 I"
                            "          25                 Idf\n"
                            "MIX01    fd   60 Hw   30 cw   10   30          P  1600             25.0 C\n"
                            "MIX03    sw   70 pL   30           18          P  1600             40.0 i\n"
                            "PLI01    pli 100                   18          N  6000             22.0 I\n"
                            "CWI01    cw  100                   20          P  1400              3.0 i\n"
                            "LW01     Lw  100                   20          P  1400              5.0 I\n";
    const std::string gvx = WriteGvx("turkish", true, input);
    const appkit::testing::StartUpNumbers got = appkit::testing::NumbersAtStartUpIn(
        turkish, kBin + "/bgrova", {gvx}, dir, {"APPKIT_INSTANCE_TAG=turkish-" + std::to_string(::getpid())});
    ASSERT_TRUE(got.reachedLoop) << got.detail;
    EXPECT_EQ(got.monetary, turkish.name);  // the user's locale was in force
    const std::string windowOut = ReadFile(dir + "/turkish.out"), windowErr = ReadFile(dir + "/turkish.err");

    std::ostringstream diag;
    StartupEnv env;
    env.program_folder = kBin;
    env.work_folder = dir;
    RunWindowless(ParseCommandLine({gvx, "/NO_UI"}), env, diag);
    const std::string out = ReadFile(dir + "/turkish.out");
    for (const char* name : {"COASTAL DOUGLAS-FIR", "INTERIOR DOUGLAS-FIR", "LODGEPOLE PINE", "WHITE SPRUCE"})
        EXPECT_NE(out.find(name), std::string::npos) << name << "\n" << out.substr(0, 3000);
    // Larch grows on interior Douglas-fir's volume curve.
    EXPECT_NE(out.find("100% WESTERN LARCH (V/H curve = Fdi)"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(dir + "/turkish.err").find("No Site Index curve mapping"), std::string::npos);
    EXPECT_EQ(windowOut, out);
    EXPECT_EQ(windowErr, ReadFile(dir + "/turkish.err"));
}

TEST_F(BatchWindowTest, AChangedFileAsksToRunAndStaysModified) {
    const std::string gvx = WriteGvx("changed", true);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        fs::remove(dir + "/changed.out");
        ui.messages.clear();
        ui.answerMessages({answer});
        EXPECT_EQ(Start({gvx}), -1);
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "File Changed.");
        EXPECT_EQ(ui.messages[0].text, "Batch File Changed. Proceed With Run Now?\n\nInput file: " + kStands +
                                           "/stands.dat\nOutput file: " + dir + "/changed.out\nError file: " + dir +
                                           "/changed.err");
        EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
        EXPECT_EQ(fs::exists(dir + "/changed.out"), answer == IDYES);
        TBGrovaDocument* doc = app->currentDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->isDirty());
        if (answer == IDYES) {
            EXPECT_NE(ViewOf(doc)->GetText(), "");
        }
        // Closing asks to save; Cancel keeps the document.
        ui.answerMessages({IDCANCEL});
        Action(24339)->trigger();
        EXPECT_EQ(app->documents().size(), 1u);
        app.reset();
    }
}

// Every message the document manager can show has its text: the
// save-changes question on Close, the notice on Save of an unchanged file.
TEST_F(BatchWindowTest, EveryManagerMessageHasItsText) {
    const std::string gvx = WriteGvx("asks", true);
    ui.answerMessages({IDNO});
    EXPECT_EQ(Start({gvx}), -1);
    for (int id : DocManager::kMessageIds) EXPECT_TRUE(HasString(id)) << id;
    ui.messages.clear();
    ui.answerMessages({IDCANCEL});
    Action(24339)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The batch parameters have been changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(ui.messages[0].caption, "asks.gvx");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNoCancel);
    Action(24333)->trigger();
    ui.messages.clear();
    Action(24333)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The batch parameters have not been changed.");
}

TEST_F(BatchWindowTest, OutputViewCutsLongLinesWithTheNotice) {
    const std::string gvx = WriteGvx("long", false);
    std::ofstream(dir + "/long.out", std::ios::binary) << "short\r\r\n" << std::string(1030, 'x') << "\r\nafter\r\n";
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaView* view = ViewOf(app->currentDocument());
    ASSERT_NE(view, nullptr);
    TBGrovaDocument* doc = app->currentDocument();
    std::ostringstream shown;
    ASSERT_TRUE(view->WriteTable(shown, nullptr, &doc->Settings(), 0, "\n", false));
    const std::string path = dir + "/long.out";
    char noticePath[128];
    std::snprintf(noticePath, sizeof noticePath, "*** %-55s ***", path.c_str());
    const std::string border = "***                                                         ***";
    EXPECT_EQ(shown.str(), "short\n" + std::string(1022, 'x') + "\nafter\n\n" + border + "\n" +
                               "*** Batch output too large to be displayed in the window.   ***\n"
                               "*** The output can be viewed in its entirety in the file:   ***\n" +
                               noticePath + "\n" + border + "\n");
}

TEST_F(BatchWindowTest, ProgressDialogCancelStopsBetweenStands) {
    const std::string gvx = WriteGvx("cancel", false, LongInput(200));
    EXPECT_EQ(Start({gvx}), -1);
    // Cancel is clicked while the run works (the dialog lets events run).
    int seen = 0;
    bool cancelVisible = false;
    std::string caption, text;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<BusyDialog*>(w);
            if (!d || !d->isVisible()) continue;
            caption = d->windowTitle().toStdString();
            if (auto* label = d->findChild<QLabel*>()) text = label->text().toStdString();
            if (d->pos(BusyDialog::IdGauge) > 2 && ++seen == 1) {
                cancelVisible = d->isShown(IDCANCEL);
                appkit::testing::clickCtl(d, IDCANCEL);
            }
        }
    });
    clicker.start(0);
    Action(18100)->trigger();
    clicker.stop();
    EXPECT_EQ(caption, "Busy");
    EXPECT_EQ(text, "Executing BatchGROVA Run Now...");
    EXPECT_TRUE(cancelVisible);

    const std::string errors = ReadFile(dir + "/cancel.err");
    const std::size_t abort = errors.find(" - ***** Batch Operation Aborted\r\n");
    ASSERT_NE(abort, std::string::npos) << errors;
    EXPECT_EQ(errors.find("No errors"), std::string::npos);
    EXPECT_EQ(errors.substr(errors.size() - 2), "\r\n");
    // The output holds whole records of the stands done, and fewer than all.
    const std::string output = ReadFile(dir + "/cancel.out");
    std::size_t records = 0;
    for (std::size_t at = output.find("RECORD  :"); at != std::string::npos; at = output.find("RECORD  :", at + 1))
        ++records;
    EXPECT_GE(records, 1u);
    EXPECT_LT(records, 200u);
    const long line = std::stol(errors.substr(errors.rfind("Line", abort) + 4));
    EXPECT_EQ(static_cast<long>(records), line - 2);  // two header lines skipped
    EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
    // The error file ends with what happened and what the output holds.
    const std::string stands = std::to_string(records) + (records == 1 ? " whole stand" : " whole stands");
    EXPECT_EQ(errors.substr(abort + 34), "The run was cancelled after line " + std::to_string(line) +
                                             ": the output file \"" + dir + "/cancel.out\" holds " + stands + ".\r\n");
    // So does the closing box, which names both files.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "BatchGROVA");
    EXPECT_EQ(ui.messages.back().text,
              "The batch run was cancelled after line " + std::to_string(line) + ".\nThe output file holds " + stands +
                  ":\n'" + dir + "/cancel.out'\nMessages are located in the following file:\n'" + dir + "/cancel.err'");
    EXPECT_FALSE(BatchRunInProgress());
}

TEST_F(BatchWindowTest, BusyDialogGaugeAndCancel) {
    BusyDialog d(nullptr);
    d.Create();
    EXPECT_EQ(d.objectName().toStdString(), "dlg10012");
    auto* gauge = d.ctl<QProgressBar>(BusyDialog::IdGauge);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->minimum(), 0);
    EXPECT_EQ(gauge->maximum(), 100);
    d.SetProgress(37);
    EXPECT_EQ(gauge->value(), 37);
    EXPECT_FALSE(d.IsCancelled());
    d.command(IDCANCEL);
    EXPECT_TRUE(d.IsCancelled());
    EXPECT_FALSE(d.isEnabled(IDCANCEL));
    EXPECT_TRUE(d.isVisible());  // Cancel only raises the flag; the run closes it
    d.CloseWindow(IDCANCEL);
    EXPECT_FALSE(d.isVisible());
}

// The dialog lets the window's events run at its own pace, on a clock of
// the test's: a click on Cancel waits while the clock stands and the
// percentage stays, and is seen at the first report 25 ms later; every new
// percentage is painted at once, with the clock standing.
TEST_F(BatchWindowTest, BusyDialogStaysLiveWithoutPassingEventsAfterEveryStand) {
    BusyDialog d(nullptr);
    std::int64_t now = 5000;
    d.SetClock([&] { return now; });
    d.Create();
    appkit::testing::processEvents();
    auto* gauge = d.ctl<QProgressBar>(BusyDialog::IdGauge);
    ASSERT_NE(gauge, nullptr);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    gauge->installEventFilter(&counter);

    d.SetProgress(2);
    QTimer::singleShot(0, &d, [&] { appkit::testing::clickCtl(&d, IDCANCEL); });
    for (int stand = 0; stand < 200; ++stand) {
        now += stand % 10 == 0 ? 1 : 0;  // 20 ms over the 200 stands
        d.SetProgress(2);
    }
    EXPECT_FALSE(d.IsCancelled());
    now += 5;  // 25 ms since the events last ran
    d.SetProgress(2);
    EXPECT_TRUE(d.IsCancelled());

    for (int percent = 3; percent <= 6; ++percent) {
        const int before = counter.paints;
        d.SetProgress(percent);
        EXPECT_EQ(gauge->value(), percent);
        EXPECT_GT(counter.paints, before) << percent;
    }
    gauge->removeEventFilter(&counter);
}

// A stray key during a long run cancels nothing; Cancel is no default.
TEST_F(BatchWindowTest, BusyDialogIgnoresStrayKeys) {
    BusyDialog d(nullptr);
    d.Create();
    d.activateWindow();
    appkit::testing::processEvents();
    auto* cancel = d.ctl<QPushButton>(IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_FALSE(cancel->autoDefault());
    EXPECT_EQ(cancel->focusPolicy(), Qt::NoFocus);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
        QTest::keyClick(target, key);
        QTest::keyClick(&d, key);
        appkit::testing::processEvents();
        EXPECT_FALSE(d.IsCancelled()) << key;
    }
    EXPECT_TRUE(d.isVisible());
    appkit::testing::clickCtl(&d, IDCANCEL);
    EXPECT_TRUE(d.IsCancelled());
}

TEST_F(BatchWindowTest, AnOutputThatCannotBeOpenedClosesTheDialogFirst) {
    const std::string gvx = WriteGvx("noout", false);
    BatchRcd rec = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadBatchFile(rec, gvx).ok());
    SetPath(rec.output_path, dir + "/missing/folder/x.out");
    ASSERT_EQ(WriteBatchRecord(rec, gvx), 0);
    EXPECT_EQ(Start({gvx}), -1);
    // Looks for the progress dialog when the box comes up.
    struct Probe : ScriptedUi {
        int busyShown = 0, boxes = 0;
        int messageBox(QWidget* owner, const std::string& caption, const std::string& text, Icon icon,
                       Buttons buttons) override {
            ++boxes;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<BusyDialog*>(w) && w->isVisible()) ++busyShown;
            return ScriptedUi::messageBox(owner, caption, text, icon, buttons);
        }
    } probe;
    Action(18100)->trigger();
    ASSERT_EQ(probe.messages.size(), 1u);
    EXPECT_EQ(probe.messages[0].caption, "ERROR");
    EXPECT_EQ(probe.messages[0].text, "The output file \"" + dir +
                                          "/missing/folder/x.out\" could not be opened: the folder " + dir +
                                          "/missing does not exist; choose an existing folder.");
    EXPECT_EQ(probe.boxes, 1);
    EXPECT_EQ(probe.busyShown, 0);
}

// --- commands ------------------------------------------------------------------------

// A run in the window whose input is missing leaves the last results.
TEST_F(BatchWindowTest, ARunWithoutItsInputKeepsTheOldOutput) {
    const std::string gvx = WriteGvx("gone", false, dir + "/missing.dat");
    std::ofstream(dir + "/gone.out") << "earlier results";
    EXPECT_EQ(Start({gvx}), -1);
    ui.messages.clear();
    Action(18100)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The input file \"" + dir +
                                       "/missing.dat\" could not be opened: there is no such file; check its name "
                                       "and folder.");
    EXPECT_EQ(ui.messages[0].caption, "ERROR");
    EXPECT_EQ(ReadFile(dir + "/gone.out"), "earlier results");
}

// A parameter run whose format file, mapping file or input is a FIFO no
// program writes to waits with the busy dialog up and the window's events
// running; its Cancel ends the wait, and the last run's output stays as it
// was.
// Should the wait not end, a guard process opens the FIFO's writing end
// after 20 s and closes it, which ends any wait on it: the test then
// fails, never hangs.
TEST_F(BatchWindowTest, CancelEndsAWindowRunWaitingOnAFifoFormatOrMappingFile) {
    const std::string maps = dir + "/maps", out = dir + "/fifo.out";
    fs::create_directory(maps);
    for (const char* name : {"siconv.dat", "grvconv.dat"}) fs::copy_file(kStands + "/" + name, maps + "/" + name);
    const std::string formatFifo = dir + "/format.fifo", siconv = maps + "/siconv.dat", inputFifo = dir + "/in.fifo";
    enum Waited { Format, Mapping, Input };
    for (const Waited waited_on : {Format, Mapping, Input}) {
        const bool format = waited_on == Format;
        SCOPED_TRACE(format ? "the format file" : waited_on == Mapping ? "a mapping file" : "the input");
        const std::string fifo = format ? formatFifo : waited_on == Mapping ? siconv : inputFifo;
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::ofstream(out, std::ios::binary) << "the last run's output";
        const pid_t guard = ::fork();
        if (guard == 0) {
            ::sleep(20);
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            ::_exit(0);
        }
        ASSERT_GT(guard, 0);
        bool clicked = false;
        std::string text;
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<BusyDialog*>(w);
                if (!d || !d->isVisible() || clicked) continue;
                if (auto* label = d->findChild<QLabel*>()) text = label->text().toStdString();
                clicked = true;
                appkit::testing::clickCtl(d, IDCANCEL);
            }
        });
        clicker.start(0);
        QElapsedTimer waited;
        waited.start();
        ui.messages.clear();
        const int code = Start({waited_on == Input ? inputFifo : kStands + "/stands.dat", out,
                                format ? formatFifo : kStands + "/stands.fmt", maps, "/E"});
        clicker.stop();
        ::kill(guard, SIGKILL);
        ::waitpid(guard, nullptr, 0);
        EXPECT_EQ(code, -1);
        EXPECT_LT(waited.elapsed(), 15000) << "the guard ended the wait";
        EXPECT_TRUE(clicked) << "the wait showed no busy dialog";
        EXPECT_EQ(text, "Executing BatchGROVA Run Now...");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "BatchGROVA");
        EXPECT_EQ(ui.messages[0].text, "The batch run was cancelled while it waited for the file:\n'" + fifo +
                                           "'\nThe output file was left as it was:\n'" + out + "'");
        EXPECT_EQ(ReadFile(out), "the last run's output");
        EXPECT_FALSE(fs::exists(dir + "/fifo.err"));
        EXPECT_FALSE(BatchRunInProgress());
        app.reset();
        appkit::testing::closeWindowsLeftOpen();
        if (waited_on == Mapping) {
            fs::remove(siconv);
            fs::copy_file(kStands + "/siconv.dat", siconv);
        }
    }
}

TEST_F(BatchWindowTest, FileCommandsFromTheMenu) {
    const std::string gvx = WriteGvx("files", true);
    ui.answerMessages({IDNO});
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->isDirty());

    // Save writes the file (changed_since_run kept) and clears the mark.
    ASSERT_TRUE(Enabled(24333));
    Action(24333)->trigger();
    EXPECT_FALSE(doc->isDirty());
    BatchRcd saved = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadBatchFile(saved, gvx).ok());
    EXPECT_EQ(saved.changed_since_run, 1);

    // Save As to another name: the title follows the file.
    ui.answerFile(dir + "/copy.gvx");
    Action(24334)->trigger();
    EXPECT_EQ(doc->title(), "copy.gvx");
    EXPECT_EQ(ReadFile(dir + "/copy.gvx"), ReadFile(gvx));
    EXPECT_EQ(ViewOf(doc)->windowTitle().toStdString(), "copy.gvx : " + dir + "/files.out");
    EXPECT_EQ(app->manager().recentFiles().front(), dir + "/copy.gvx");

    // Open the first again from the menu: two documents.
    ui.answerFile(gvx);
    ui.answerMessages({IDNO});
    Action(24332)->trigger();
    EXPECT_EQ(app->documents().size(), 2u);

    // Close All (window menu), then nothing is left.
    ui.answerMessages({IDNO, IDNO});
    Action(24365)->trigger();
    appkit::testing::processEvents();
    EXPECT_EQ(app->documents().size(), 0u);

    // Recent files reach the settings file at once.
    EXPECT_NE(ReadFile(dir + "/bgrova.ini").find("File1=" + gvx), std::string::npos);
}

// Save Batch Processing As never replaces a file the program reads or a
// batch's run writes: the open batch's input (by name, through a link, by
// a second name), the settings file (by name, through a link), the input
// of another open batch, the batch's own output and error file and
// another open batch's output are each refused with a box that names the
// file and what it is, and keep their bytes. Once the wizard gives the batch another input,
// the old one is free and the new one held.
TEST_F(BatchWindowTest, SaveAsNeverReplacesTheInputOrTheSettingsFile) {
    const std::string input = dir + "/stands.dat", second = dir + "/second.dat", ini = dir + "/bgrova.ini";
    fs::copy_file(kStands + "/stands.dat", input);
    fs::copy_file(kStands + "/stands.dat", second);
    const std::string gvx = WriteGvx("batch", false, input), other = WriteGvx("other", false, second);
    fs::create_symlink(input, dir + "/link.dat");
    fs::create_hard_link(input, dir + "/hard.dat");
    fs::create_symlink(ini, dir + "/link.ini");
    EXPECT_EQ(Start({other}), -1);
    ui.answerFile(gvx);
    Action(24332)->trigger();
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->path(), gvx);
    // The batches' last results.
    const std::string output = dir + "/batch.out", errors = dir + "/batch.err", otherOutput = dir + "/other.out";
    for (const std::string& f : {output, errors, otherOutput}) std::ofstream(f, std::ios::binary) << "results of " << f;
    std::map<std::string, std::string> bytes;
    for (const std::string& f : {input, second, ini, gvx, other, output, errors, otherOutput}) bytes[f] = ReadFile(f);
    const std::string inputRole = "the input file of a batch open in this program";
    const std::string outputRole = "the output file of a batch open in this program";
    const struct {
        std::string chosen, said;
    } rows[] = {
        {input, input + " is " + inputRole},
        {dir + "/link.dat", "it is " + inputRole + " (" + input + ")"},
        {dir + "/hard.dat", "it is " + inputRole + " (" + input + ")"},
        {second, second + " is " + inputRole},
        {ini, ini + " is the settings file"},
        {dir + "/link.ini", "it is the settings file (" + ini + ")"},
        // The batch's own outputs, which its next run would replace (and
        // then refuse to run), and another open batch's output.
        {output, output + " is " + outputRole},
        {errors, errors + " is the error file of a batch open in this program"},
        {otherOutput, otherOutput + " is " + outputRole},
    };
    for (const auto& r : rows) {
        ui.messages.clear();
        ui.answerFile(r.chosen);
        Action(24334)->trigger();
        ASSERT_EQ(ui.messages.size(), 1u) << r.chosen;
        EXPECT_EQ(ui.messages[0].text, "The document cannot be saved as " + r.chosen + ".\n\nCannot write " + r.chosen +
                                           ": " + r.said + "; choose another name or folder");
        EXPECT_EQ(doc->path(), gvx);
        for (const auto& [f, b] : bytes) EXPECT_EQ(ReadFile(f), b) << f << " after " << r.chosen;
    }
    // Another input, as the wizard sets it: the old one is free.
    const std::string third = dir + "/third.dat";
    fs::copy_file(input, third);
    SetPath(doc->core().Settings().input_path, third);
    // Before the settings are noted again, a page's check asks of the
    // input they name now: the old input may be the output.
    EXPECT_FALSE(fileio::RecordClash(input).ok());
    EXPECT_FALSE(FindRunFileClash(&doc->core(), RunOptions{}, third, input, "").Any());
    EXPECT_TRUE(FindRunFileClash(&doc->core(), RunOptions{}, third, third, "").Any());
    doc->core().MarkSettingsChanged();
    EXPECT_TRUE(fileio::RecordClash(input).ok());
    EXPECT_FALSE(fileio::RecordClash(third).ok());
    app.reset();
    EXPECT_TRUE(fileio::RecordClash(third).ok());
    EXPECT_TRUE(fileio::RecordClash(second).ok());
}

TEST_F(BatchWindowTest, SaveThroughALinkKeepsTheLinkAndTheMode) {
    fs::create_directory(dir + "/share");
    const std::string real = WriteGvx("share/linked", false);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const std::string link = dir + "/linked.gvx";
    fs::create_symlink("share/linked.gvx", link);
    EXPECT_EQ(Start({link}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const std::string before = ReadFile(real);
    std::ofstream(real, std::ios::binary | std::ios::trunc) << "old";
    ui.answerFile(link);
    Action(24334)->trigger();  // Save As onto the same name
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(real), before);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A read-only parameter file is not replaced; the save says it failed.
    std::ofstream(real, std::ios::binary | std::ios::trunc) << "old";
    fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ui.messages.clear();
    ui.answerFile(link);
    Action(24334)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, BATCH_SAVE_CAPTION);
    EXPECT_EQ(ui.messages[0].text, std::string(BATCH_MSG_SAVE_FAILED) + "\n\n" + link +
                                       " is read-only: it is yours, and its permissions do not let you write it; save "
                                       "a copy under another name, or give yourself permission to write it first");
    EXPECT_EQ(ReadFile(real), "old");
}

// Another user's link in a shared sticky folder (as in /tmp) is not
// followed by a save; the box says why beneath its own text.
TEST_F(BatchWindowTest, ASaveRefusesAnotherUsersLinkInASharedFolderAndSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const std::string gvx = WriteGvx("own", false);
    const std::string notes = dir + "/notes.txt";
    std::ofstream(notes) << "the user's notes";
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string link = shared + "/planted.gvx";
    fs::create_symlink(notes, link);
    ASSERT_EQ(::lchown(link.c_str(), 4321, 4321), 0);
    EXPECT_EQ(Start({gvx}), -1);
    ASSERT_NE(app->currentDocument(), nullptr);
    ui.messages.clear();
    ui.answerFile(link);
    Action(24334)->trigger();  // Save As
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, BATCH_SAVE_CAPTION);
    const passwd* planter = ::getpwuid(4321);
    EXPECT_EQ(ui.messages[0].text,
              "File was not saved - save file corrupted.  Try again.\n\nCannot follow " + link +
                  ": it is another user's link (owned by " + (planter ? std::string(planter->pw_name) : "user 4321") +
                  ") in a folder that others may write, pointing to " + notes +
                  "; only your own links and root's are followed there: write under the name it points to, or "
                  "choose another name or folder");
    EXPECT_EQ(ReadFile(notes), "the user's notes");
    EXPECT_EQ(app->currentDocument()->path(), gvx);
}

TEST_F(BatchWindowTest, AReadOnlySettingsFileIsLeftAloneAndToldOnce) {
    const appkit::testing::ReadOnlySettings settings(dir + "/bgrova.ini");
    const std::string a = WriteGvx("a", false), b = WriteGvx("b", false);
    EXPECT_EQ(Start({a}), -1);  // the recent-files list is written
    ui.answerFile(b);
    Action(24332)->trigger();
    app.reset();  // the preferences are written at the end
    EXPECT_EQ(settings.KeptAndToldOnce(ui, "BatchGROVA Warning"), "");
}

// A settings save that fails (here the folder of the settings file is gone)
// is told in a box, once, with the system's reason: File > Exit no longer
// loses the preferences without a word.
TEST_F(BatchWindowTest, ASettingsSaveThatFailsIsTold) {
    const std::string work = dir + "/work", ini = work + "/bgrova.ini";
    fs::create_directory(work);
    std::ofstream(ini) << "[Preferences]\n";
    const std::string a = WriteGvx("a", false), b = WriteGvx("b", false);
    TBGrovaApp::Environment e = Env();
    e.cwd = work;
    app = std::make_unique<TBGrovaApp>(e);
    EXPECT_EQ(app->Start({a}), -1);
    ASSERT_EQ(app->iniPath, ini);
    fs::remove_all(work);
    ui.answerFile(b);
    Action(24332)->trigger();  // the recent-files list is written
    app.reset();               // the preferences are written at the end
    std::vector<std::string> told;
    for (const auto& m : ui.messages)
        if (m.text.rfind("The settings could not be saved to " + ini + ".", 0) == 0) {
            told.push_back(m.text);
            EXPECT_EQ(m.caption, "BatchGROVA Warning");
        }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The settings could not be saved to " + ini + ".\n\nCannot write " + ini + ": the folder " +
                           ini.substr(0, ini.rfind('/')) + " does not exist; choose an existing folder");
}

// A settings file in the current folder that another user may have put
// there is not used (its recent files never reach the list) and a box says
// why; it is left as it was.
TEST_F(BatchWindowTest, ASettingsFileAnotherUserMayHavePlacedIsNotUsedAndToldWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    const std::string ini = dir + "/bgrova.ini";
    std::ofstream(ini) << "[Recent Files]\nFile1=/tmp/attacker.gvx\n";
    ASSERT_EQ(::chown(ini.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
    const std::string text = ReadFile(ini);
    // A program folder of the test's own, so that the program folder's
    // settings file it falls back on is the test's too.
    const std::string prog = dir + "/prog";
    fs::create_directory(prog);
    for (const char* f : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) fs::create_symlink(kBin + "/" + f, prog + "/" + f);
    EXPECT_EQ(Start({}, prog), -1);
    EXPECT_EQ(app->iniPath, prog + "/bgrova.ini");
    for (const std::string& f : app->manager().recentFiles()) EXPECT_NE(f, "/tmp/attacker.gvx");
    app.reset();
    int told = 0;
    for (const auto& m : ui.messages)
        if (m.text == "The settings file " + ini +
                          " is not used: it belongs to another user (user id 4321) and lies in a folder that other "
                          "users may write.") {
            ++told;
            EXPECT_EQ(m.caption, "BatchGROVA Warning");
        }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ReadFile(ini), text);
}

// A Save As that fails (a folder it cannot write in: here a name under a
// plain file) keeps the file's name: in the caption and in the next run's
// error file.
TEST_F(BatchWindowTest, AFailedSaveAsKeepsTheName) {
    const std::string gvx = WriteGvx("keep", false);
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const std::string notAFolder = dir + "/plain";
    std::ofstream(notAFolder) << "x";
    {
        // While the failure's box is up the caption still names the old file.
        struct CaptionAtBox : ScriptedUi {
            std::function<std::string()> caption;
            std::vector<std::string> captions;
            int messageBox(QWidget* owner, const std::string& c, const std::string& text, Icon icon,
                           Buttons buttons) override {
                captions.push_back(caption());
                return ScriptedUi::messageBox(owner, c, text, icon, buttons);
            }
        } boxes;
        boxes.caption = [&] { return ViewOf(doc)->windowTitle().toStdString(); };
        boxes.answerFile(notAFolder + "/new.gvx");
        Action(24334)->trigger();
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].caption, BATCH_SAVE_CAPTION);
        EXPECT_EQ(boxes.captions[0], "keep.gvx : " + dir + "/keep.out");
    }
    EXPECT_EQ(ReadFile(notAFolder), "x");
    EXPECT_EQ(doc->path(), gvx);
    EXPECT_EQ(doc->title(), "keep.gvx");
    EXPECT_EQ(ViewOf(doc)->windowTitle().toStdString(), "keep.gvx : " + dir + "/keep.out");
    ui.messages.clear();
    Action(18100)->trigger();
    EXPECT_EQ(ReadFile(dir + "/keep.err").rfind("Running batch: " + gvx + "\r\n", 0), 0u);
    EXPECT_EQ(ReadFile(dir + "/keep.out").compare(0, 19, "FILE    : keep.gvx "), 0);
}

// The settings file's numbers not read as written are listed in one box at
// start, the curve choices with the preferences, each with the value the
// program uses: the same curve lines the windowless run prints. Closed with
// no change, the window leaves the file as the user wrote it.
TEST_F(BatchWindowTest, TheNotesBoxListsCurveChoicesAndTheFileIsKept) {
    ForgetSettingsValueNotes();
    const std::string ini = dir + "/bgrova.ini", section = BGROVA_INI_SECTION;
    const std::string text =
        "[Preferences]\nFont Size = -14\nFont Ital=nan\nFont Weight = 4,5\n"
        "Font Name = Courier New\n[" +
        section + "]\nFDC Natural=14.5\nFDC Planted=abc\n";
    std::ofstream(ini, std::ios::binary) << text;
    ui.answerDialogs({IDOK});
    EXPECT_EQ(Start({}), -1);
    ASSERT_EQ(app->iniPath, ini);
    std::vector<std::string> boxes;
    for (const auto& m : ui.messages)
        if (m.caption == "BatchGROVA Warning") boxes.push_back(m.text);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string curves = ini + ", [" + section + "] FDC Natural=14.5: more text after the number; 14 is used.\n" +
                               ini + ", [" + section + "] FDC Planted=abc: no number; 14 is used.";
    EXPECT_EQ(boxes[0],
              "These settings are not read as they are written:\n" + curves + "\n" + ini +
                  ", [Preferences] Font Weight=4,5: 4 is outside the weights a font has (100 to 900); 400 is used.");
    EXPECT_EQ(app->prefs.font_weight, 400);
    app.reset();
    EXPECT_EQ(ReadFile(ini), text);
}

TEST_F(BatchWindowTest, ApplicationCommandsFromTheMenu) {
    QTemporaryDir noGrova;
    ui.answerDialogs({IDOK});
    EXPECT_EQ(Start({}), -1);
    // About.
    Action(3009)->trigger();
    EXPECT_EQ(ui.dialogs.back(), "dlg10011");
    // Help topics: the help folder's contents page.
    SetHelpFolder(kBin + "/help/bgrova");
    Action(3011)->trigger();
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->page().toLocalFile().endsWith("help/bgrova/index.html"));
    // Font: the dialog's choice reaches the views and, at exit, the file.
    Action(222)->trigger();
    EXPECT_EQ(ui.fontDialogs, 1);
    app->font.setPixelSize(18);
    app->Shutdown();
    const std::string ini = ReadFile(dir + "/bgrova.ini");
    EXPECT_NE(ini.find("Font Size=18"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Weight=400"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Ital=OFF"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Font Name="), std::string::npos) << ini;
    // A new start reads them back from the same file.
    app.reset();
    ui.answerDialogs({IDOK});
    EXPECT_EQ(Start({}), -1);
    EXPECT_EQ(app->prefs.font_height, -18);
}

TEST_F(BatchWindowTest, StartGrovaWithoutTheProgramSaysSo) {
    // A program folder with the database but no wingrova: the message.
    QTemporaryDir folder;
    const std::string p = folder.path().toStdString();
    fs::copy_file(kBin + "/YieldTbl.Dbf", p + "/YieldTbl.Dbf");
    fs::copy_file(kBin + "/SpecTrt.Dbf", p + "/SpecTrt.Dbf");
    qputenv("APPKIT_INSTANCE_TAG",
            QByteArray("bgrova-test-none-") + QByteArray::number(QCoreApplication::applicationPid()));
    ui.answerDialogs({IDOK});
    EXPECT_EQ(Start({}, p), -1);
    Action(32515)->trigger();
    qunsetenv("APPKIT_INSTANCE_TAG");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "BatchGROVA cannot find the GROVA executable!");
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
}

TEST_F(BatchWindowTest, ViewCommandsAndTheirEnablers) {
    const std::string gvx = WriteGvx("view", false);
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    BatchRcd& s = doc->Settings();
    // Custom-only pages and the used-range pages follow the settings, once
    // the wizard exists; without it every page command is off. A page the
    // wizard does not have is not offered.
    TBGrovaDocument::Wizard() = nullptr;
    for (int id : {18001, 18002, 18003, 18004, 18007, 18008, 18009, 18005, 9070, 18006, 18873, 18875, 18876})
        EXPECT_FALSE(Enabled(id)) << id;
    TBGrovaDocument::Wizard() = [](TBGrovaDocument&, int, QWidget*, bool&) { return 0; };
    TBGrovaDocument::WizardHasPage() = [](int page) { return page == 5001; };
    EXPECT_TRUE(Enabled(18001));
    EXPECT_FALSE(Enabled(18002));
    EXPECT_FALSE(Enabled(24331));  // New needs every page a file goes through
    TBGrovaDocument::WizardHasPage() = nullptr;
    std::vector<int> pages;
    TBGrovaDocument::Wizard() = [&pages](TBGrovaDocument&, int page, QWidget*, bool&) {
        pages.push_back(page);
        return 0;
    };
    s.output_format = OUTPUT_FORMAT_STANDARD;
    s.CT_DENSITY.used = 1;
    s.FERT_STARTAGE[0].used = 0;
    s.VRAF_EDGE1.used = 0;
    for (int id : {18005, 9070, 18006, 18873, 18876}) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {18001, 18002, 18003, 18004, 18007, 18008, 18009, 18875}) EXPECT_TRUE(Enabled(id)) << id;
    s.output_format = OUTPUT_FORMAT_CUSTOM;
    s.FERT_STARTAGE[0].used = 1;
    s.VRAF_EDGE1.used = 1;
    for (int id : {18005, 9070, 18006, 18873, 18876}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(24331));
    for (int id : {18001, 18002, 18003, 18875, 18873, 18876, 18007, 18004, 18005, 9070, 18006, 18008, 18009})
        Action(id)->trigger();
    EXPECT_EQ(pages,
              (std::vector<int>{5001, 5002, 5003, 8000, 7000, 5010, 5007, 5004, 12140, 10190, 5006, 5008, 5009}));

    // Print, set-up and preview are never offered.
    for (int id : {24337, 24338, 24340}) EXPECT_FALSE(app->frame()->queryCommand(id).enabled) << id;
    // Copy, Find and Next on the output text.
    Action(18100)->trigger();
    TBGrovaView* view = ViewOf(doc);
    ui.inputAnswers.push_back(std::string("RECORD"));
    Action(24351)->trigger();
    EXPECT_EQ(view->GetSelectedText(), "RECORD");
    const int first = view->editor()->textCursor().position();
    ASSERT_TRUE(Enabled(24353));
    Action(24353)->trigger();
    EXPECT_GT(view->editor()->textCursor().position(), first);
    ASSERT_TRUE(Enabled(24323));
    Action(24323)->trigger();
    EXPECT_FALSE(Enabled(24352));
    // Help follows the view's topic.
    SetHelpFolder(kBin + "/help/bgrova");
    app->frame()->routeCommand(998);
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->page().toLocalFile().endsWith("/30578.html"))
        << HelpWindow::current()->page().toString().toStdString();
}

TEST_F(BatchWindowTest, KeyTablesGiveTheViewsKeysFirst) {
    const std::string gvx = WriteGvx("keys", false);
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(appkit::testing::activate(app->frame()));
    TBGrovaView* view = ViewOf(doc);
    view->editor()->setFocus();
    appkit::testing::processEvents();
    // Ctrl+S in the view: the snag coefficients (answered Cancel).
    QTest::keyClick(view->editor(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0], "dlg8011");
    QTest::keyClick(view->editor(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(ui.dialogs[1], "dlg8012");
    // Ctrl+O in the view is Open, as everywhere (answered Cancel).
    QTest::keyClick(view->editor(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_FALSE(ui.fileDialogs[0].save);
    EXPECT_EQ(ui.dialogs.size(), 2u);
    // Elsewhere in the frame Ctrl+S is no other command: nothing is saved.
    app->frame()->toolBar(220)->setFocus();
    appkit::testing::processEvents();
    doc->setDirty(true);
    doc->core().SetModified(true);
    QTest::keyClick(app->frame()->toolBar(220), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui.dialogs.size(), 2u);
    EXPECT_TRUE(doc->isDirty());
}

// --- coefficient dialogs ---------------------------------------------------------------

TEST_F(BatchWindowTest, SnagDialogByControlIds) {
    ASSERT_EQ(Start({WriteGvx("snag", false)}), -1);
    BatchRcd s = MakeDefaultBatchRcd();
    s.snag_coefs[17].coef[0] = 9.0f;  // the end row is never shown or changed
    const BatchRcd before = s;
    short changed = 0;

    // Cancel after changes: nothing changes.
    {
        SnagCoefDialog d(nullptr, &s, &changed);
        EXPECT_EQ(d.count(2407), 17);
        EXPECT_EQ(d.text(2401), "-1.3700");
        EXPECT_EQ(d.text(2402), "0.1300");
        EXPECT_EQ(d.text(2411), "10");
        EXPECT_EQ(d.text(2412), "25 ");
        // 1 / (1 + exp(-1.37 + 0.13*10 - 0.06*25)) = 1 / (1 + exp(-1.57)) = 0.8278
        EXPECT_EQ(d.text(2410), "82.8%");
        d.setText(2401, "0");
        d.command(2413);
        // 1 / (1 + exp(1.3 - 1.5)) = 0.5498
        EXPECT_EQ(d.text(2410), "55.0%");
        d.command(IdCancel);
    }
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_EQ(changed, 0);

    // OK without a change leaves the flag alone.
    {
        SnagCoefDialog d(nullptr, &s, &changed);
        d.setSelIndex(2407, 4);
        d.notify(2407, Event::SelChange);
        d.command(IdOk);
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);

    // A change kept across a species switch; defaults for one species only.
    s.snag_coefs[3].coef[1] = 5.0f;
    {
        SnagCoefDialog d(nullptr, &s, &changed);
        ASSERT_TRUE(appkit::testing::activate(&d));
        d.setText(2404, "0.5");
        d.setSelIndex(2407, 3);
        d.notify(2407, Event::SelChange);
        EXPECT_EQ(d.text(2402), "5.0000");
        d.command(101);
        EXPECT_EQ(d.text(2401), "0.6620");
        EXPECT_EQ(d.text(2402), "0.1460");
        d.setText(2403, "abc");  // not a number: refused, the dialog stays
        d.command(IdOk);
        appkit::testing::processEvents();
        EXPECT_NE(d.result(), IdOk);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "BatchGROVA Error");
        ui.messages.clear();
        EXPECT_EQ(changed, 0);
        d.setText(2403, "0");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(s.snag_coefs[0].coef[3], 0.5f);
    EXPECT_FLOAT_EQ(s.snag_coefs[3].coef[1], 0.146f);
    EXPECT_FLOAT_EQ(s.snag_coefs[3].coef[2], 0.0f);
    EXPECT_FLOAT_EQ(s.snag_coefs[17].coef[0], 9.0f);
    for (int r : {1, 2, 4, 16})
        EXPECT_EQ(std::memcmp(&s.snag_coefs[r], &before.snag_coefs[r], sizeof s.snag_coefs[r]), 0) << r;
}

// A typed number is read whole or refused in a box with its reason, the
// focus back on its edit and nothing stored: "12,5" is never 12 (68.8 %) nor
// 125, and the dialog's own texts read back to the values they show.
TEST_F(BatchWindowTest, SnagDialogReadsTypedNumbersWholeOrRefusesThem) {
    ASSERT_EQ(Start({WriteGvx("snagtyped", false)}), -1);
    BatchRcd s = MakeDefaultBatchRcd();
    const BatchRcd before = s;
    short changed = 0;
    SnagCoefDialog d(nullptr, &s, &changed);
    ASSERT_TRUE(appkit::testing::activate(&d));
    // 1 / (1 + exp(-1.37 + 0.13*10 - 0.06*12.5)) = 1 / (1 + exp(-0.82)) = 0.6942
    appkit::testing::replaceText(&d, SnagCoefDialog::IdDbh, "12.5");
    d.command(SnagCoefDialog::IdCompute);
    EXPECT_EQ(d.text(SnagCoefDialog::IdProbability), "69.4%");
    EXPECT_TRUE(ui.messages.empty());
    const std::string range = "  Valid numbers are between 0 and 3.402823e+38.";
    const struct {
        const char* typed;
        std::string said;
    } refusals[] = {
        {"12,5", "Write the number with a point as the decimal mark and no commas, like 12.5." + range},
        {"12.5xyz", "Enter a number, written like 12.5 or -3." + range},
        {"abc", "Enter a number, written like 12.5 or -3." + range},
        {"12.55", "Type at most one decimal, like 12.5." + range},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.typed);
        ui.messages.clear();
        appkit::testing::replaceText(&d, SnagCoefDialog::IdDbh, r.typed);
        EXPECT_EQ(d.text(SnagCoefDialog::IdProbability), "") << "no probability from a text refused";
        d.command(SnagCoefDialog::IdCompute);
        appkit::testing::processEvents();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "BatchGROVA Error");
        EXPECT_EQ(ui.messages[0].icon, Icon::Error);
        EXPECT_EQ(ui.messages[0].text, r.said);
        EXPECT_EQ(d.text(SnagCoefDialog::IdProbability), "");
        EXPECT_EQ(d.focusWidget(), d.ctl(SnagCoefDialog::IdDbh));
    }

    // b1 "0,15" is refused: OK stays open, another species is not shown,
    // nothing is stored.
    appkit::testing::replaceText(&d, SnagCoefDialog::IdDbh, "25");
    appkit::testing::replaceText(&d, SnagCoefDialog::IdB0 + 1, "0,15");
    ui.messages.clear();
    d.setSelIndex(SnagCoefDialog::IdSpecies, 3);
    d.notify(SnagCoefDialog::IdSpecies, Event::SelChange);
    appkit::testing::processEvents();
    EXPECT_EQ(d.selIndex(SnagCoefDialog::IdSpecies), 0);
    EXPECT_EQ(d.text(SnagCoefDialog::IdB0 + 1), "0,15");
    d.command(IdOk);
    appkit::testing::processEvents();
    EXPECT_NE(d.result(), IdOk);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(d.focusWidget(), d.ctl(SnagCoefDialog::IdB0 + 1));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);

    // Typed over with the characters it showed, b1 is the user's 0.13:
    // the same bytes as stored, so nothing changes.
    appkit::testing::replaceText(&d, SnagCoefDialog::IdB0 + 1, "0.1300");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

TEST_F(BatchWindowTest, DebrisDialogByControlIds) {
    ASSERT_EQ(Start({WriteGvx("cwd", false)}), -1);
    BatchRcd s = MakeDefaultBatchRcd();
    const BatchRcd before = s;
    short changed = 0;
    {
        CWDModelDialog d(nullptr, &s, &changed);
        EXPECT_EQ(d.count(13030), 17);
        EXPECT_EQ(d.text(13028), "0.020");
        EXPECT_EQ(d.text(13029), "50.0");
        EXPECT_EQ(d.text(13021), "10");
        // 50 * exp(-0.02 * 10) = 40.94
        EXPECT_EQ(d.text(13022), "40.9");
        d.setText(13028, "0.1");
        d.command(13023);
        EXPECT_EQ(d.text(13022), "18.4");  // 50 * exp(-1) = 18.39
        d.command(IdCancel);
    }
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_EQ(changed, 0);
    {
        CWDModelDialog d(nullptr, &s, &changed);
        d.setSelIndex(13030, 3);
        d.notify(13030, Event::SelChange);
        EXPECT_EQ(d.text(13028), "0.040");
        d.setText(13028, "0.05");
        d.command(IdOk);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(s.cwd_coefs[3].rate, 0.05f);
    EXPECT_FLOAT_EQ(s.cwd_coefs[0].rate, before.cwd_coefs[0].rate);
}

// The dead-wood examples start at 25 cm and 50 m3/ha, shown in the session's
// units: 25 x 0.3937 = 9.84 in, 50 x 35.32 / 2.471 = 714.69 ft3/acre.
TEST_F(BatchWindowTest, DeadWoodExamplesInEachUnit) {
    ASSERT_EQ(Start({WriteGvx("examples", false)}), -1);
    const int16_t was = Metric;
    struct Case {
        int16_t metric;
        const char* dbh;
        const char* volume;
    };
    for (const Case& c : {Case{1, "25 ", "50.0"}, Case{0, "10 ", "714.7"}}) {
        SCOPED_TRACE(c.metric);
        Metric = c.metric;
        BatchRcd s = MakeDefaultBatchRcd();
        short changed = 0;
        SnagCoefDialog snag(nullptr, &s, &changed);
        EXPECT_EQ(snag.text(SnagCoefDialog::IdDbh), c.dbh);
        CWDModelDialog cwd(nullptr, &s, &changed);
        EXPECT_EQ(cwd.text(CWDModelDialog::IdOldVolume), c.volume);
    }
    Metric = was;
}

TEST_F(BatchWindowTest, CoefficientCommandsMarkTheDocumentAndOfferARun) {
    const std::string gvx = WriteGvx("coefs", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    // Cancel: nothing asked, nothing marked.
    ui.answerDialogs({IDCANCEL});
    Action(18010)->trigger();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(doc->isDirty());
    // A change, then No to the run.
    ui.answerDialog([](Dialog& d) {
        d.setText(CWDModelDialog::IdRate, "0.5");
        d.command(IdOk);
        return d.result();
    });
    ui.answerMessages({IDNO});
    Action(18011)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "File Changed.");
    EXPECT_EQ(ui.messages[0].text.rfind("Batch File Changed. Proceed With Run Now?", 0), 0u);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(doc->Settings().changed_since_save, 1);
    EXPECT_EQ(doc->Settings().changed_since_run, 1);
    EXPECT_FLOAT_EQ(doc->Settings().cwd_coefs[0].rate, 0.5f);
    EXPECT_FALSE(fs::exists(dir + "/coefs.out"));
    // Yes runs.
    ui.answerDialog([](Dialog& d) {
        d.setText(SnagCoefDialog::IdB0, "-1");
        d.command(IdOk);
        return d.result();
    });
    ui.answerMessages({IDYES});
    Action(18010)->trigger();
    EXPECT_TRUE(fs::exists(dir + "/coefs.out"));
    EXPECT_EQ(doc->Settings().changed_since_run, 0);
}

// --- the settings wizard --------------------------------------------------------------

TEST_F(BatchWindowTest, InputFilePageByControlIds) {
    const std::string gvx = WriteGvx("wiz", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const BatchRcd before = doc->Settings();
    ASSERT_EQ(before.SKIP, 2);

    // Cancel after edits: the document stays exactly as it was.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg5001");
        d.setText(InputFileDialog::IdFirstLine, "9");
        d.command(IdCancel);
        return d.result();
    });
    Action(18001)->trigger();
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    EXPECT_FALSE(doc->isDirty());

    // The page as it opens; a non-number keeps it open; Finish without a
    // change asks nothing.
    std::string preview, label, path;
    bool backEnabled = true, finishEnabled = false;
    int afterBadFinish = -1;
    ui.answerDialog([&](Dialog& d) {
        path = d.text(InputFileDialog::IdPath);
        preview = d.ctl<QPlainTextEdit>(InputFileDialog::IdPreview)->toPlainText().toStdString();
        label = d.text(InputFileDialog::IdLineLabel);
        backEnabled = d.isEnabled(WIZARD_BACK);
        finishEnabled = d.isEnabled(WIZARD_FINISH);
        EXPECT_EQ(d.text(InputFileDialog::IdFirstLine), "3");
        d.setText(InputFileDialog::IdFirstLine, "12a");
        d.command(WIZARD_FINISH);
        afterBadFinish = d.result();
        d.setText(InputFileDialog::IdFirstLine, "3");
        d.command(WIZARD_FINISH);
        return d.result();
    });
    Action(18001)->trigger();
    EXPECT_EQ(path, kStands + "/stands.dat");
    EXPECT_EQ(preview.rfind("Sample stands for the batch yield-table program \n", 0), 0u) << preview.substr(0, 80);
    EXPECT_EQ(label, "3");  // opens at the first line a run reads
    EXPECT_FALSE(backEnabled);
    EXPECT_TRUE(finishEnabled);
    EXPECT_NE(afterBadFinish, WIZARD_FINISH);
    ASSERT_EQ(ui.messages.size(), 1u);  // the refused line number, with its reason
    EXPECT_EQ(ui.messages[0].text, "Begin processing at line: Enter a whole number, written like 12 or -3.");
    ui.messages.clear();
    EXPECT_FALSE(doc->isDirty());

    // Browse to another file and begin at line 5: Finish asks, No runs nothing.
    const std::string other = LongInput(3);
    ui.answerFile(other);
    std::string labelAfterBrowse;
    ui.answerDialog([&](Dialog& d) {
        d.command(InputFileDialog::IdBrowse);
        labelAfterBrowse = d.text(InputFileDialog::IdLineLabel);
        d.setText(InputFileDialog::IdFirstLine, "5");
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDNO});
    Action(18001)->trigger();
    // At the begin line (3), as near as five lines, four shown, let it.
    EXPECT_EQ(labelAfterBrowse, "2");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Batch File Changed.");
    EXPECT_EQ(ui.messages[0].text.rfind("Batch File Changed. Proceed With Run Now?\n\nInput file: " + other, 0), 0u);
    EXPECT_EQ(doc->Settings().SKIP, 4);
    EXPECT_STREQ(doc->Settings().input_path, other.c_str());
    EXPECT_TRUE(doc->isDirty());
    EXPECT_FALSE(fs::exists(dir + "/wiz.out"));

    // Saved and opened again: the same settings.
    Action(24333)->trigger();
    BatchRcd back = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadBatchFile(back, gvx).ok());
    EXPECT_TRUE(SameWizardSettings(back, doc->Settings()));
    EXPECT_EQ(back.SKIP, 4);

    // A blank begin line begins at the first line: nothing skipped.
    ui.messages.clear();
    ui.answerDialog([&](Dialog& d) {
        d.setText(InputFileDialog::IdFirstLine, "");
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDNO});
    Action(18001)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Batch File Changed.");
    EXPECT_EQ(doc->Settings().SKIP, 0);
}

// Browse on the input-file page, in Qt's own file dialog: the data files
// and all files are offered, and a name without an extension is taken as
// it is typed (no ".DAT" is added to it).
TEST_F(BatchWindowTest, InputBrowseTakesANameWithoutAnExtension) {
    const std::string gvx = WriteGvx("browse", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const std::string plain = dir + "/stands";
    fs::copy_file(kStands + "/stands.dat", plain);
    // File dialogs are Qt's; the rest stays scripted.
    struct QtFiles : ScriptedUi {
        std::string typed;
        QStringList filters;
        bool refused = false;
        bool fileDialog(QWidget* owner, FileDialogSpec& spec) override {
            QTimer::singleShot(0, [this] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!d) return;
                filters = d->nameFilters();
                // Typing a name replaces the file the dialog opened on.
                d->findChild<QListView*>("listView")->selectionModel()->clearSelection();
                d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(typed));
                // A name the dialog does not find raises its own box: say no.
                QTimer::singleShot(0, [this] {
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        refused = true;
                        box->reject();
                    }
                });
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
                if (d->isVisible()) d->reject();
            });
            return QtUiServices().fileDialog(owner, spec);
        }
    } files;
    files.typed = plain;
    std::string shown;
    files.answerDialog([&](Dialog& d) {
        d.command(InputFileDialog::IdBrowse);
        shown = d.text(InputFileDialog::IdPath);
        d.command(IdCancel);
        return d.result();
    });
    Action(18001)->trigger();
    EXPECT_FALSE(files.refused);
    EXPECT_EQ(shown, plain);
    // One pattern list each, the one the dialog matches with.
    EXPECT_EQ(files.filters.join(" | ").toStdString(), "Data Files (*.dat *.DAT) | All Files (*)");
}

TEST_F(BatchWindowTest, WizardWalksThePagesAndRunsOnFinish) {
    const std::string gvx = WriteGvx("walk", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> seen;
    bool nextOnLast = true;
    auto next = [&](Dialog& d) {
        seen.push_back(d.objectName().toStdString());
        d.command(WIZARD_NEXT);
        return d.result();
    };
    // 5001 Next, 5002 Back, 5001 Next, 5002 ... 7000 Next, 5007 Browse +
    // Next, 5004 Timber Supply without errors, mappings, Finish.
    ui.answerDialog(next);
    ui.answerDialog([&](Dialog& d) {
        seen.push_back(d.objectName().toStdString());
        d.command(WIZARD_BACK);
        return d.result();
    });
    for (int i = 0; i < 5; ++i) ui.answerDialog(next);
    ui.answerFile(dir + "/walked.out");
    ui.answerDialog([&](Dialog& d) {
        seen.push_back(d.objectName().toStdString());
        d.command(OutputFileDialog::IdBrowse);
        EXPECT_EQ(d.text(OutputFileDialog::IdPath), dir + "/walked.out");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {
        seen.push_back(d.objectName().toStdString());
        EXPECT_TRUE(d.isChecked(OutputVariablesDialog::IdStandard));
        EXPECT_TRUE(d.isChecked(OutputVariablesDialog::IdErrors));
        d.setCheck(OutputVariablesDialog::IdTimber, true);
        d.setCheck(OutputVariablesDialog::IdErrors, false);
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog(next);
    ui.answerDialog([&](Dialog& d) {
        seen.push_back(d.objectName().toStdString());
        nextOnLast = d.isEnabled(WIZARD_NEXT);
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDYES});
    Action(18001)->trigger();
    EXPECT_EQ(seen, (std::vector<std::string>{"dlg5001", "dlg5002", "dlg5001", "dlg5002", "dlg5003", "dlg8000",
                                              "dlg7000", "dlg5007", "dlg5004", "dlg5008", "dlg5009"}));
    EXPECT_FALSE(nextOnLast);  // the last page
    const BatchRcd& st = doc->Settings();
    EXPECT_STREQ(st.output_path, (dir + "/walked.out").c_str());
    EXPECT_STREQ(st.error_path, (dir + "/walked.err").c_str());
    EXPECT_EQ(st.output_format, OUTPUT_FORMAT_TIMBER_SUPPLY);
    EXPECT_EQ(st.error_file_on, 0);
    // Yes ran the batch: Timber Supply output, shown in the view.
    EXPECT_TRUE(fs::exists(dir + "/walked.out"));
    EXPECT_FALSE(fs::exists(dir + "/walked.err"));
    EXPECT_EQ(ViewOf(doc)->GetText(), WithoutCR(ReadFile(dir + "/walked.out")) + "\n");
    EXPECT_EQ(ViewOf(doc)->helpContext(), 30577);
    EXPECT_EQ(ViewOf(doc)->windowTitle().toStdString(), "walk.gvx : " + dir + "/walked.out");
}

TEST_F(BatchWindowTest, InputFilePageChecksSwitchedOnGroupsOnFinish) {
    const std::string gvx = WriteGvx("groups", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    doc->Settings().VRAF_EDGE1 = ColumnRange{1, -1, -1};
    int result = 0;
    ui.answerDialog([&](Dialog& d) {
        d.command(WIZARD_FINISH);
        result = d.result();
        d.command(IdCancel);
        return d.result();
    });
    Action(18001)->trigger();
    EXPECT_NE(result, WIZARD_FINISH);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Value(s) missing for variable retention");
    EXPECT_EQ(ui.messages[0].caption, "Invalid value");
}

// --- the whole wizard from New ----------------------------------------------------------

namespace {

void Click(Dialog& d, int id) {
    auto* b = d.ctl<QAbstractButton>(id);
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

void Columns(Dialog& d, int startId, const char* start, const char* end = nullptr) {
    d.setText(startId, start);
    if (end) d.setText(startId + 1, end);
}

std::int16_t I16(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

float F32(const std::string& bytes, std::size_t at) {
    float f;
    std::memcpy(&f, bytes.data() + at, 4);
    return f;
}

// The used flag, start and end of the range at `at`.
std::vector<int> RangeAt(const std::string& bytes, std::size_t at) {
    return {I16(bytes, at), I16(bytes, at + 2), I16(bytes, at + 4)};
}

}  // namespace

// File > New, then Cancel or the close box on the wizard's first page:
// no document, no view, and no box says anything.
TEST_F(BatchWindowTest, NewThenCancelInTheWizardLeavesNoDocumentAndSaysNothing) {
    ASSERT_EQ(Start({}), -1);
    for (const bool closeBox : {false, true}) {
        ui.messages.clear();
        std::vector<std::string> seen;
        ui.answerDialog([&](Dialog& d) {
            seen.push_back(d.objectName().toStdString());
            if (closeBox) return static_cast<int>(IDCANCEL);
            d.command(IdCancel);
            return d.result();
        });
        ASSERT_TRUE(Enabled(24331));
        Action(24331)->trigger();
        EXPECT_EQ(seen, std::vector<std::string>{"dlg5001"}) << closeBox;
        for (const auto& m : ui.messages) ADD_FAILURE() << "a box said: " << m.text;
        EXPECT_TRUE(app->manager().documents().empty()) << closeBox;
        EXPECT_EQ(app->currentDocument(), nullptr);
        EXPECT_TRUE(app->frame()->children().empty()) << closeBox;
    }
}

TEST_F(BatchWindowTest, NewParameterFileThroughTheWholeWizard) {
    using namespace species_ids;
    ASSERT_EQ(Start({}), -1);
    ui.dialogs.clear();
    std::vector<std::string> seen;
    auto mark = [&](Dialog& d) { seen.push_back(d.objectName().toStdString()); };
    // 5001: the sample input, processing from line 3.
    ui.answerFile(kStands + "/stands.dat");
    ui.answerDialog([&](Dialog& d) {
        mark(d);
        d.command(InputFileDialog::IdBrowse);
        d.setText(InputFileDialog::IdFirstLine, "3");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    // 5002: three species by site index; the first with genetic worth and stock height.
    ui.answerDialog([&](Dialog& d) {
        mark(d);
        Click(d, SiteIndexMode);
        Click(d, SpeciesBox(1));
        Click(d, SpeciesBox(2));
        EXPECT_TRUE(d.isShown(PercentStart(0)));
        Columns(d, CodeStart(0), "10", "12");
        Columns(d, CodeStart(1), "18", "20");
        Columns(d, CodeStart(2), "26", "28");
        Columns(d, PercentStart(0), "14", "16");
        Columns(d, PercentStart(1), "22", "24");
        Columns(d, PercentStart(2), "30", "32");
        if (!d.isChecked(SiBox(0))) Click(d, SiBox(0));
        Columns(d, SiStart(0), "34", "37");
        Click(d, GwBox(0));
        Columns(d, GwStart(0), "111", "114");
        Click(d, StockBox(0));
        Columns(d, StockStart(0), "116", "118");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    // 5003: the stand variables, with thinning and fertilisation switched on.
    ui.answerDialog([&](Dialog& d) {
        mark(d);
        Click(d, 17000);
        Columns(d, 17001, "1", "8");
        Click(d, 17003);
        Columns(d, 17004, "73");
        Columns(d, 17007, "50", "54");
        Columns(d, 17010, "48");
        Click(d, 17012);
        Columns(d, 17013, "56", "59");
        Click(d, 17015);
        Columns(d, 17016, "91", "93");
        Click(d, 17018);
        Columns(d, 17019, "95", "97");
        Click(d, STAND_BREAKAGE);  // brings decay, waste and the zone
        Columns(d, 17040, "99");
        Columns(d, 17033, "100");
        Columns(d, 17035, "101");
        Columns(d, 17042, "103", "106");
        Click(d, 17021);
        Columns(d, 17022, "66", "71");
        Click(d, 17036);
        Columns(d, 17037, "61", "64");
        Click(d, 17027);
        Columns(d, 17028, "108", "109");
        Click(d, STAND_CT_SWITCH);
        Click(d, STAND_FERT_SWITCH);
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 8000
        mark(d);
        Columns(d, 17822, "80", "81");
        Columns(d, 17825, "75", "78");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 7000: two applications
        mark(d);
        EXPECT_TRUE(d.isChecked(FertBox(0)));
        Columns(d, 116, "83", "85");
        Click(d, FertBox(1));
        Columns(d, 104, "87", "89");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerFile(dir + "/new.out");
    ui.answerDialog([&](Dialog& d) {  // 5007
        mark(d);
        EXPECT_FALSE(d.isEnabled(WIZARD_FINISH));
        d.command(OutputFileDialog::IdBrowse);
        EXPECT_TRUE(d.isEnabled(WIZARD_FINISH));
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5004
        mark(d);
        Click(d, OutputVariablesDialog::IdCustom);
        d.setCheck(OutputVariablesDialog::IdErrors, true);
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 12140: no column chosen
        mark(d);
        EXPECT_EQ(d.windowTitle().toStdString(), "Output Values");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 10190
        mark(d);
        EXPECT_FALSE(d.isEnabled(ReportSettingsDialog::IdByHeight));
        d.setText(ReportSettingsDialog::IdTo, "100");
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5006
        mark(d);
        d.command(header_ids::Default);
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5008: ZZ on the coast uses the FDC curve
        mark(d);
        Click(d, ConversionDialog::IdCoastal);
        auto* combo = d.ctl<QComboBox>(ConversionDialog::IdSpecies);
        const int fdc = combo->findText("FDC - ", Qt::MatchStartsWith);
        EXPECT_GE(fdc, 0);
        d.setSelIndex(ConversionDialog::IdSpecies, fdc);
        d.setText(ConversionDialog::IdCode, " zz");
        d.command(ConversionDialog::IdAdd);
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5009
        mark(d);
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDYES});
    ASSERT_TRUE(Enabled(24331)) << 24331;
    Action(24331)->trigger();
    EXPECT_EQ(seen, (std::vector<std::string>{"dlg5001", "dlg5002", "dlg5003", "dlg8000", "dlg7000", "dlg5007",
                                              "dlg5004", "dlg12140", "dlg10190", "dlg5006", "dlg5008", "dlg5009"}));
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    // The run's output is shown.
    ASSERT_TRUE(fs::exists(dir + "/new.out"));
    EXPECT_EQ(ViewOf(doc)->GetText(), WithoutCR(ReadFile(dir + "/new.out")) + "\n");
    EXPECT_NE(ReadFile(dir + "/new.out").find("FDC01"), std::string::npos);

    // Saved: the file's bytes hold what the pages set.
    const std::string gvx = dir + "/new.gvx";
    ui.answerFile(gvx);
    ASSERT_TRUE(Enabled(24333)) << 24333;
    Action(24333)->trigger();
    const std::string bytes = ReadFile(gvx);
    ASSERT_EQ(bytes.size(), 12715u);
    EXPECT_EQ(std::string(bytes.c_str() + 288), kStands + "/stands.dat");
    EXPECT_EQ(std::string(bytes.c_str() + 544), dir + "/new.out");
    EXPECT_EQ(std::string(bytes.c_str() + 800), dir + "/new.err");
    EXPECT_EQ(I16(bytes, 1056), 2);  // SKIP
    using V = std::vector<int>;
    const struct {
        std::size_t at;
        V range;
    } ranges[] = {
        {1058, {1, 0, 7}},   {1064, {1, 9, 11}},    {1070, {1, 17, 19}},   {1076, {1, 25, 27}},   {1082, {0, -1, -1}},
        {1112, {0, -1, -1}}, {1160, {1, 33, 36}},   {1166, {0, -1, -1}},   {1208, {1, 13, 15}},   {1214, {1, 21, 23}},
        {1220, {1, 29, 31}}, {1256, {1, 115, 117}}, {1304, {1, 110, 113}}, {1448, {1, 72, 72}},   {1454, {1, 49, 53}},
        {1460, {1, 55, 58}}, {1466, {1, 74, 77}},   {1472, {1, 79, 80}},   {1478, {1, 47, 47}},   {1484, {1, 90, 92}},
        {1490, {1, 94, 96}}, {1496, {0, -1, -1}},   {1508, {1, 65, 70}},   {1514, {1, 60, 63}},   {1526, {1, 107, 108}},
        {1532, {1, 98, 98}}, {1538, {1, 99, 99}},   {1544, {1, 100, 100}}, {1550, {1, 102, 105}}, {1556, {1, 82, 84}},
        {1562, {1, 86, 88}}, {1568, {0, -1, -1}},   {1586, {0, -1, -1}},
    };
    for (const auto& r : ranges) EXPECT_EQ(RangeAt(bytes, r.at), r.range) << "offset " << r.at;
    EXPECT_EQ(I16(bytes, 1626), 1);    // site index given
    EXPECT_EQ(I16(bytes, 1628), 2);    // Custom
    EXPECT_EQ(I16(bytes, 1630), 1);    // error file on
    EXPECT_EQ(I16(bytes, 1634), 1);    // output chosen
    EXPECT_EQ(I16(bytes, 1636), 0x4);  // the default layout
    // The page's default boxes over a new record's words: the bits the page
    // does not show keep the new record's ones.
    EXPECT_EQ(static_cast<std::uint16_t>(I16(bytes, 1638)), 0xFFFF);
    EXPECT_EQ(static_cast<std::uint16_t>(I16(bytes, 1640)), 0xFFFD);
    EXPECT_EQ(static_cast<std::uint16_t>(I16(bytes, 1642)), 0xFFFD);
    EXPECT_EQ(I16(bytes, 6110), 4);  // the default columns
    EXPECT_EQ((V{I16(bytes, 6112), I16(bytes, 6114), I16(bytes, 6116), I16(bytes, 6118)}), (V{0, 51, 18, 1}));
    EXPECT_EQ(F32(bytes, 8160), 0.0f);
    EXPECT_EQ(F32(bytes, 8164), 100.0f);
    EXPECT_EQ(F32(bytes, 8168), 10.0f);
    EXPECT_EQ(bytes[8172], 1);
    EXPECT_EQ(I16(bytes, 8173), CONV_DEFAULT_COUNT + 1);
    bool zz = false;
    for (int i = 0; i < I16(bytes, 8173); ++i) {
        const char* m = bytes.data() + 8175 + 16 * i;
        if (std::string(m) == "ZZ" && m[5] == 'C') zz = std::string(m + 6) == "FDC";
    }
    EXPECT_TRUE(zz);

    // Opened again and saved under another name: the same settings, byte for byte.
    app.reset();
    ASSERT_EQ(Start({gvx}), -1);
    ASSERT_NE(app->currentDocument(), nullptr);
    ui.answerFile(dir + "/again.gvx");
    ASSERT_TRUE(Enabled(24334)) << 24334;
    Action(24334)->trigger();
    const std::string again = ReadFile(dir + "/again.gvx");
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(again.substr(288), bytes.substr(288));  // all but the file's own name
    // Finish without a change asks nothing.
    ui.messages.clear();
    ui.answerDialog([](Dialog& d) {
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18001)) << 18001;
    Action(18001)->trigger();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(app->currentDocument()->isDirty());
}

// --- page checks -------------------------------------------------------------------------

TEST_F(BatchWindowTest, ColumnPagesCheckTheirFieldsAndTheWholeRecord) {
    using namespace species_ids;
    const std::string gvx = WriteGvx("checks", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    const BatchRcd before = doc->Settings();
    std::vector<int> results;
    // Species page: no site index or height box; then a bad column.
    ui.answerDialog([&](Dialog& d) {
        for (int k = 0; k < 5; ++k) d.setCheck(SiBox(k), false);
        d.command(WIZARD_NEXT);
        results.push_back(d.result());
        Click(d, SiBox(0));
        Columns(d, SiStart(0), "34", "600");
        d.command(WIZARD_NEXT);
        results.push_back(d.result());
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18002)) << 18002;
    Action(18002)->trigger();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "At least one Site Index or Height must be selected");
    EXPECT_EQ(ui.messages[0].caption, "Invalid input");
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    EXPECT_EQ(ui.messages[1].caption, "Invalid value");
    EXPECT_EQ(ui.messages[1].text.find("End column value for "), 0u) << ui.messages[1].text;
    EXPECT_NE(ui.messages[1].text.find(" cannot be greater than 511"), std::string::npos);
    EXPECT_EQ(results, (std::vector<int>{0, 0}));

    // Stand page: the BEC columns overlap the decay column. Each page's
    // own check passes; leaving the column pages fails, naming both with
    // the owner's run of columns first (the later field fills the map).
    ui.messages.clear();
    results.clear();
    ui.answerDialog([&](Dialog& d) {
        Columns(d, 17042, "99", "106");
        d.command(WIZARD_BACK);  // back to the species page: still column pages
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5002
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5003 again
        EXPECT_EQ(d.text(17042), "99");
        d.command(WIZARD_NEXT);  // to 8000: still column pages
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 8000
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 7000: leaving the column pages
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // refused: 7000 again
        EXPECT_EQ(d.objectName().toStdString(), "dlg7000");
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18003)) << 18003;
    Action(18003)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Invalid values");
    EXPECT_EQ(ui.messages[0].text, "The column ranges for 'BEC' (99 - 106) and 'Decay' (99 - 99) overlap");
    // Cancel: nothing changed.
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    EXPECT_FALSE(doc->isDirty());
}

// On the stand page: a reversed range is refused saying which way round
// it is; Back after such a failure keeps nothing the page took before its
// check failed (the switch turned on); Finish with columns claimed twice
// is held as Next is, and nothing is taken or asked.
TEST_F(BatchWindowTest, ColumnPagesHoldBackAndFinishToTheirChecks) {
    const std::string gvx = WriteGvx("cols", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const BatchRcd before = doc->Settings();
    ASSERT_EQ(before.VRAF_EDGE1.used, 0);
    std::vector<int> results;
    bool switchOnAgain = true;
    ui.answerDialog([&](Dialog& d) {  // 5003
        Click(d, STAND_VR_SWITCH);
        Columns(d, 17042, "99", "12");
        d.command(WIZARD_BACK);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5002
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5003 again: as the settings held it
        switchOnAgain = d.isChecked(STAND_VR_SWITCH);
        Columns(d, 17042, "99", "12");
        d.command(WIZARD_FINISH);
        results.push_back(d.result());
        Columns(d, 17042, "99", "106");
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // held: 5003 once more
        results.push_back(d.objectName() == "dlg5003");
        d.command(IdCancel);
        return d.result();
    });
    Action(18003)->trigger();
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
    EXPECT_FALSE(switchOnAgain);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text,
              "Invalid column range for BEC: its end column (12) comes before its start column (99)");
    EXPECT_EQ(ui.messages[1].text, "The column ranges for 'BEC' (99 - 106) and 'Decay' (99 - 99) overlap");
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    EXPECT_FALSE(doc->isDirty());
}

// A column pasted into a column box is read whole, however long: 7
// characters past the 6 the box once cut to are the column they say
// ("0000120" is 120, never 12), refused with the reason where they are no
// column ("0000512" is past the last column, never 51; "00001.5" is no whole
// number, never 1), and a refused paste leaves every byte of the settings.
TEST_F(BatchWindowTest, AColumnBoxReadsAPastedColumnWhole) {
    const int initialDensity = 17007;  // the start box; its end box follows
    const struct {
        const char* start;
        const char* end;
        std::string said;  // "": taken as columns 120 - 125
    } cases[] = {
        {"000120", "000125", ""},
        {"0000120", "0000125", ""},
        {"0000512", "0000512", "Start column value for Initial Density cannot be greater than 511"},
        {"0000120", "0000512", "End column value for Initial Density cannot be greater than 511"},
        {"00001.5", "0000125",
         "Non-number in start column field of Initial Density: a column is a whole number from 1 to 511"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        ui.messages.clear();
        app.reset();
        ASSERT_EQ(Start({WriteGvx("pasted", false)}), -1);
        TBGrovaDocument* doc = app->currentDocument();
        ASSERT_NE(doc, nullptr);
        const BatchRcd before = doc->Settings();
        ASSERT_EQ(InputFieldRange(before, 35).start, 49);  // the sample's 50 - 54
        std::vector<std::string> shown;
        ui.answerDialog([&](Dialog& d) {  // the stand page
            for (int at : {0, 1}) {
                QLineEdit* e = d.ctl<QLineEdit>(initialDensity + at);
                EXPECT_NE(e, nullptr);
                if (!e) return static_cast<int>(IDCANCEL);
                e->setFocus();
                QGuiApplication::clipboard()->setText(QString::fromLatin1(at == 0 ? c.start : c.end));
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                shown.push_back(d.text(initialDensity + at));
            }
            d.command(WIZARD_FINISH);
            if (d.result() == WIZARD_FINISH) return d.result();
            d.command(IdCancel);
            return d.result();
        });
        if (c.said.empty()) ui.answerMessages({IDNO});  // no run
        ASSERT_TRUE(Enabled(18003));
        Action(18003)->trigger();
        EXPECT_EQ(shown, (std::vector<std::string>{c.start, c.end})) << "the box holds the paste whole";
        std::vector<std::string> said;
        for (const auto& m : ui.messages) said.push_back(m.caption + ": " + m.text);
        if (c.said.empty()) {
            // Taken: only the run question, the columns stored 0-based.
            EXPECT_EQ(said.size(), 1u);
            EXPECT_EQ(said.empty() ? "" : said[0].substr(0, 20), "Batch File Changed.:");
            const ColumnRange r = InputFieldRange(doc->Settings(), 35);
            EXPECT_EQ((std::vector<int>{r.used, r.start, r.end}), (std::vector<int>{1, 119, 124}));
            continue;
        }
        EXPECT_EQ(said, std::vector<std::string>{"Invalid value: " + c.said});
        EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
        EXPECT_FALSE(doc->isDirty());
    }
}

TEST_F(BatchWindowTest, ColumnRulerIsFixedPitchAndFollowsThePreview) {
    const std::string gvx = WriteGvx("ruler", false);
    ASSERT_EQ(Start({gvx}), -1);
    ui.answerDialog([](Dialog& d) {
        auto& page = dynamic_cast<InputDialog&>(d);
        d.layout()->activate();
        auto* preview = d.ctl<QPlainTextEdit>(FilePreviewPanel::IdPreview);
        auto* marks = d.ctl<QLabel>(FilePreviewPanel::IdRuler + 2);
        EXPECT_TRUE(QFontInfo(marks->font()).fixedPitch());
        EXPECT_EQ(marks->font(), preview->font());
        // The ruler's text starts where the preview's text starts.
        EXPECT_EQ(marks->mapTo(&d, QPoint(marks->contentsRect().left(), 0)).x(),
                  preview->viewport()->mapTo(&d, QPoint(0, 0)).x());
        EXPECT_EQ(d.text(FilePreviewPanel::IdRuler + 2).substr(0, 20), "....|....0....|....0");
        EXPECT_EQ(d.text(FilePreviewPanel::IdRuler + 1).substr(0, 20), "         1         2");
        EXPECT_EQ(d.text(FilePreviewPanel::IdLineLabel), "3");  // from the first line a run reads
        // Scrolled 20 columns: column 21 at the left of both.
        page.preview().ScrollColumns(20);
        EXPECT_EQ(d.text(FilePreviewPanel::IdRuler + 2).substr(0, 10), "....|....0");
        EXPECT_EQ(d.text(FilePreviewPanel::IdRuler + 1).substr(0, 10), "         3");
        const double advance = QFontMetricsF(preview->font()).horizontalAdvance(QString(20, QChar('.')));
        EXPECT_EQ(preview->horizontalScrollBar()->value(), static_cast<int>(std::lround(advance)));
        EXPECT_EQ(d.ctl<QScrollBar>(FilePreviewPanel::IdHScroll)->value(), 20);
        // Past the end: held at the last first column.
        page.preview().ScrollColumns(10000);
        EXPECT_LT(page.preview().firstColumn(), 10000);
        EXPECT_EQ(page.preview().firstColumn(), d.ctl<QScrollBar>(FilePreviewPanel::IdHScroll)->maximum());
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18003));
    Action(18003)->trigger();
}

TEST_F(BatchWindowTest, SpeciesPageCascadesAndModes) {
    using namespace species_ids;
    const std::string gvx = WriteGvx("species", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    BatchRcd& s = doc->Settings();
    for (int k = 0; k < 5; ++k)
        s.SPECIES[k] = ColumnRange{1, static_cast<std::int16_t>(10 * k), static_cast<std::int16_t>(10 * k + 2)};
    s.site_index_given = 1;
    s.HEIGHT[1] = ColumnRange{1, 60, 62};
    s.AGE = ColumnRange{1, 70, 72};
    const BatchRcd before = s;
    ui.answerDialog([](Dialog& d) {
        for (int k = 2; k < 5; ++k) EXPECT_TRUE(d.isChecked(SpeciesBox(k))) << k;
        EXPECT_FALSE(d.isShown(AgeStart));  // site index mode
        EXPECT_FALSE(d.isEnabled(AgeLabel));
        Click(d, SpeciesBox(2));  // species 3 off: 3, 4 and 5 go
        for (int k = 2; k < 5; ++k) {
            EXPECT_FALSE(d.isChecked(SpeciesBox(k))) << k;
            EXPECT_FALSE(d.isShown(CodeStart(k))) << k;
        }
        EXPECT_FALSE(d.isEnabled(SpeciesBox(3)));
        EXPECT_TRUE(d.isShown(CodeStart(1)));
        // Height mode: the age and site class come; a species switched
        // off and on again shows its height columns.
        Click(d, HeightMode);
        EXPECT_FALSE(d.isChecked(SiteIndexMode));
        EXPECT_TRUE(d.isShown(AgeStart));
        EXPECT_TRUE(d.isShown(SiteClass));
        EXPECT_EQ(d.text(SiRowLabel), "Height");
        Click(d, SpeciesBox(1));
        Click(d, SpeciesBox(1));
        EXPECT_TRUE(d.isChecked(SiBox(1)));
        EXPECT_EQ(d.text(SiStart(1)), "61");
        d.command(IdCancel);
        return d.result();
    });
    Action(18002)->trigger();
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
}

// The site-index row stands for the heights in Height mode and for the
// site indices in Site Index mode: switched, it shows the other field's
// stored ranges (none stored: box clear, columns empty), never the columns
// the other mode showed; Finish then stores what the page shows, with no
// overlap of columns the user never typed.
TEST_F(BatchWindowTest, SpeciesPageSwitchedToAModeShowsThatModesRanges) {
    using namespace species_ids;
    const std::string gvx = WriteGvx("modes", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    BatchRcd& s = doc->Settings();
    s.site_index_given = 0;  // Height mode
    s.SPECIES[1] = ColumnRange{1, 305, 307};
    s.HEIGHT[0] = ColumnRange{1, 38, 41};        // shown 39 - 42
    s.HEIGHT[1] = ColumnRange{1, 126, 129};      // 127 - 130
    s.SITE_INDEX[0] = ColumnRange{1, 299, 302};  // 300 - 303
    s.SITE_INDEX[1] = ColumnRange{0, -1, -1};    // none stored
    const BatchRcd before = s;
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.text(SiStart(0)), "39");
        EXPECT_EQ(d.text(SiStart(1) + 1), "130");
        Click(d, SiteIndexMode);
        EXPECT_EQ(d.text(SiRowLabel), "Site Index");
        EXPECT_TRUE(d.isChecked(SiBox(0)));
        EXPECT_EQ(d.text(SiStart(0)), "300");
        EXPECT_EQ(d.text(SiStart(0) + 1), "303");
        EXPECT_FALSE(d.isChecked(SiBox(1)));
        EXPECT_FALSE(d.isShown(SiStart(1)));
        EXPECT_EQ(d.text(SiStart(1)), "");
        EXPECT_EQ(d.text(SiStart(1) + 1), "");
        Click(d, HeightMode);  // and back: the heights again
        EXPECT_EQ(d.text(SiStart(0)), "39");
        EXPECT_TRUE(d.isChecked(SiBox(1)));
        EXPECT_EQ(d.text(SiStart(1)), "127");
        Click(d, SiteIndexMode);
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDNO});  // no run
    Action(18002)->trigger();
    // Nothing refused; the mode alone is a change, which the run question says.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Batch File Changed.");
    EXPECT_EQ(s.site_index_given, 1);
    EXPECT_EQ(std::memcmp(&s.SITE_INDEX[0], &before.SITE_INDEX[0], sizeof s.SITE_INDEX[0]), 0);
    EXPECT_EQ(s.SITE_INDEX[1].used, 0);
    EXPECT_EQ(std::memcmp(s.HEIGHT, before.HEIGHT, sizeof s.HEIGHT), 0) << "the other mode's rows keep theirs";
}

TEST_F(BatchWindowTest, StandFertAndRetentionPagesKeepTheirRowsInStep) {
    const std::string gvx = WriteGvx("rows", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    BatchRcd& s = doc->Settings();
    s.DECAY = s.WASTE = s.BREAKAGE = s.ARMILLARIA = s.BEC = ColumnRange{0, -1, -1};
    s.VRAF_EDGE1 = ColumnRange{1, 119, 120};
    s.VRAF_EDGE_TPYE = VRAF_EDGE_GEOMETRIC;
    s.FERT_STARTAGE[2] = ColumnRange{1, 90, 91};
    s.FERT_STARTAGE[3] = ColumnRange{1, 92, 93};
    const BatchRcd before = s;
    ui.answerDialog([](Dialog& d) {
        EXPECT_FALSE(d.isShown(17042));
        Click(d, STAND_BREAKAGE);
        for (int id : {STAND_DECAY, STAND_WASTE, STAND_BEC}) EXPECT_TRUE(d.isChecked(id)) << id;
        for (int id : {17040, 17033, 17035, 17042, 17043}) EXPECT_TRUE(d.isShown(id)) << id;
        Click(d, STAND_BEC);
        for (int id : {STAND_DECAY, STAND_WASTE, STAND_BREAKAGE, STAND_ARMILLARIA}) EXPECT_FALSE(d.isChecked(id)) << id;
        EXPECT_FALSE(d.isShown(17035));
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18003)) << 18003;
    Action(18003)->trigger();
    ui.answerDialog([](Dialog& d) {  // fertilisation: 1, 2 (stored), 3, 4
        for (int n : {0, 1, 2, 3}) EXPECT_TRUE(d.isChecked(FertBox(n))) << n;
        EXPECT_FALSE(d.isEnabled(FertBox(4)) && d.isChecked(FertBox(4)));
        Click(d, FertBox(1));
        for (int n : {1, 2, 3}) EXPECT_FALSE(d.isChecked(FertBox(n))) << n;
        EXPECT_FALSE(d.isShown(FertBox(2) + 1));
        EXPECT_FALSE(d.isEnabled(FertBox(2)));
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18873)) << 18873;
    Action(18873)->trigger();
    std::string row1, row2;
    bool row3Shown = true, row2End = true, ccEnabled = true;
    ui.answerDialog([&](Dialog& d) {  // retention
        EXPECT_TRUE(d.isChecked(VR_GEOMETRIC));
        EXPECT_EQ(d.text(VrLabel(0)), "Average group size");
        EXPECT_EQ(d.text(VrRow(0) + 1), "120");
        row3Shown = d.isShown(VrLabel(2));
        row2End = d.isShown(VrRow(1) + 2);
        ccEnabled = d.isEnabled(VR_CC_BASAL);
        Click(d, VR_FORMULA);
        row1 = d.text(VrLabel(0));
        row2 = d.text(VrLabel(1));
        EXPECT_TRUE(d.isShown(VrLabel(2)));
        EXPECT_EQ(d.text(VrRow(0) + 1), "120");  // the texts stay
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18876)) << 18876;
    Action(18876)->trigger();
    EXPECT_FALSE(row3Shown);
    EXPECT_FALSE(row2End);
    EXPECT_FALSE(ccEnabled);
    EXPECT_EQ(row1, "% aggregate area");
    EXPECT_EQ(row2, "Avg. area of aggregated groups");
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
}

TEST_F(BatchWindowTest, OutputPagesTableRangeAndLayout) {
    const std::string gvx = WriteGvx("out", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    doc->Settings().output_format = OUTPUT_FORMAT_CUSTOM;
    const BatchRcd before = doc->Settings();
    std::vector<int> results;
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10190");
        EXPECT_EQ(d.text(ReportSettingsDialog::IdUnitFrom), "yrs");
        d.show();  // a slider tells its refusal in a shown page only
        const struct {
            const char *from, *to, *step;
        } cases[] = {{"12,5", "100", "10"}, {"100", "50", "10"}, {"50", "100", "0"}, {"50", "50", "0"}};
        for (const auto& c : cases) {
            d.setText(ReportSettingsDialog::IdFrom, c.from);
            d.setText(ReportSettingsDialog::IdTo, c.to);
            d.setText(ReportSettingsDialog::IdStep, c.step);
            d.command(WIZARD_NEXT);
            appkit::testing::processEvents();  // a slider's refusal is told once the click is done
            results.push_back(d.result());
            if (d.result() == WIZARD_NEXT) return d.result();
        }
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // 5006: in columns
        Click(d, header_ids::InColumns);
        EXPECT_FALSE(d.isEnabled(header_ids::StandSummary));
        EXPECT_FALSE(d.isEnabled(header_ids::SpeciesSummary));
        EXPECT_TRUE(d.isChecked(header_ids::StandDetails));
        EXPECT_TRUE(d.isChecked(header_ids::SpeciesDetails));
        d.setCheck(header_ids::ColumnHeaders, true);
        Click(d, header_ids::ColumnHeaders);  // now off
        EXPECT_FALSE(d.isEnabled(header_ids::Spanned));
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(9070)) << 9070;
    Action(9070)->trigger();
    ASSERT_EQ(ui.messages.size(), 3u);
    // "12,5" is refused with its reason, never read as 12.
    EXPECT_EQ(ui.messages[0].text,
              "Enter a whole number with no commas, like 12.  Valid numbers are between 0 and 350.");
    EXPECT_EQ(ui.messages[1].text, "Ranging 'From' must be less than Ranging 'To'.");
    EXPECT_EQ(ui.messages[2].text,
              "The steps in the table must be larger than 0, unless 'From' and 'To' are the same number.");
    EXPECT_EQ(ui.messages[1].caption, "GROVA Error");
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, WIZARD_NEXT}));
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);  // cancelled later
}

// A stored range whose ends are shown as whole years is kept by Next with
// nothing typed (the settings and the record keep every byte); a typed end
// is stored as typed.
TEST(TableRangePage, AStoredRangeLeftAsWrittenIsKept) {
    ScriptedUi ui;
    auto rec = std::make_unique<Document_Output_Tables>();
    BatchRcd s{};
    s.table_start = 12.5f;
    s.table_end = 80.75f;
    s.table_step = 2.5f;
    rec->input.num_species = 2;  // as the page sets them
    rec->input.report_type = 1;
    const BatchRcd before = s;
    const InRcd inBefore = rec->input;
    {
        ReportSettingsDialog d(nullptr, rec.get(), &s);
        EXPECT_EQ(d.text(ReportSettingsDialog::IdFrom), "12");
        EXPECT_EQ(d.text(ReportSettingsDialog::IdTo), "80");
        d.command(WIZARD_NEXT);
        EXPECT_EQ(d.result(), WIZARD_NEXT);
    }
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_EQ(std::memcmp(&rec->input, &inBefore, sizeof inBefore), 0);
    ReportSettingsDialog d(nullptr, rec.get(), &s);
    appkit::testing::enterText(&d, ReportSettingsDialog::IdFrom, "20");
    d.command(WIZARD_NEXT);
    EXPECT_EQ(d.result(), WIZARD_NEXT);
    EXPECT_EQ(s.table_start, 20.0f);
    EXPECT_EQ(s.table_end, 80.75f);
    EXPECT_EQ(records::ValueOf(rec->input.range_to), 80.75f);
    EXPECT_TRUE(ui.messages.empty());
}

// Back leaves a page without its checks: retention switched on by mistake
// and Next shows the retention page; Back returns to the stand page with no
// message, where the switch goes off again.
TEST_F(BatchWindowTest, BackNeverHoldsTheUserOnAPage) {
    const std::string gvx = WriteGvx("back", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    // (No thinning or fertilisation: the retention page follows the stand page.)
    BatchRcd& st = doc->Settings();
    st.CT_DENSITY.used = st.CT_HEIGHT.used = 0;
    for (ColumnRange& r : st.FERT_STARTAGE) r.used = 0;
    ASSERT_EQ(st.VRAF_EDGE1.used, 0);
    std::vector<std::string> seen;
    auto page = [&](std::function<void(Dialog&)> act) {
        ui.answerDialog([&seen, act](Dialog& d) {
            seen.push_back(d.objectName().toStdString());
            act(d);
            return d.result();
        });
    };
    page([](Dialog& d) {
        Click(d, STAND_VR_SWITCH);
        d.command(WIZARD_NEXT);
    });
    page([](Dialog& d) { d.command(WIZARD_BACK); });
    page([](Dialog& d) {
        EXPECT_TRUE(d.isChecked(STAND_VR_SWITCH));
        Click(d, STAND_VR_SWITCH);
        d.command(WIZARD_FINISH);
    });
    ui.answerMessages({IDNO});
    Action(18003)->trigger();
    EXPECT_EQ(seen, (std::vector<std::string>{"dlg5003", "dlg5010", "dlg5003"}));
    for (const auto& m : ui.messages) EXPECT_NE(m.caption, "Invalid value") << m.text;
    EXPECT_EQ(doc->Settings().VRAF_EDGE1.used, 0);
}

// Return presses the default button: Next while there is a next page,
// Finish on the last page (where Next is off), never Help.
TEST_F(BatchWindowTest, ReturnFinishesOnTheLastPage) {
    const std::string gvx = WriteGvx("ret", false);
    ASSERT_EQ(Start({gvx}), -1);
    SetHelpFolder(kBin + "/help/bgrova");
    std::vector<std::string> pages;
    std::vector<int> closedBy;
    auto pressReturn = [&](Dialog& d) {
        pages.push_back(d.objectName().toStdString());
        EXPECT_TRUE(appkit::testing::activate(&d));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        QTest::keyClick(focus ? focus : &d, Qt::Key_Return);
        appkit::testing::processEvents();
        closedBy.push_back(d.isVisible() ? 0 : d.result());
        if (d.isVisible()) d.command(IdCancel);
        return d.result();
    };
    ui.answerDialog(pressReturn);  // 5008: Next
    ui.answerDialog(pressReturn);  // 5009: Finish
    ui.answerMessages({IDNO});
    Action(18008)->trigger();
    EXPECT_EQ(pages, (std::vector<std::string>{"dlg5008", "dlg5009"}));
    EXPECT_EQ(closedBy, (std::vector<int>{WIZARD_NEXT, WIZARD_FINISH}));
    EXPECT_EQ(HelpWindow::current(), nullptr);

    // Without an output file Finish is off too: Return does nothing there.
    app->currentDocument()->Settings().output_chosen = 0;
    pages.clear();
    closedBy.clear();
    ui.answerDialog(pressReturn);
    Action(18009)->trigger();
    EXPECT_EQ(pages, (std::vector<std::string>{"dlg5009"}));
    EXPECT_EQ(closedBy, (std::vector<int>{0}));
    EXPECT_EQ(HelpWindow::current(), nullptr);
}

// The output page refuses, as the output is chosen and with the reason,
// every file the run itself reads: its input (by another name too), its
// parameter file, and the input as the error file that goes with the
// output; it asks whether to replace an existing file only when
// the run could write it. Settings that already name the input as the
// output are held at the page's Next, not left to the run.
TEST_F(BatchWindowTest, OutputPageRefusesTheRunsOwnFiles) {
    const std::string input = dir + "/own.dat";
    fs::copy_file(kStands + "/stands.dat", input);
    const std::string gvx = WriteGvx("own", false, input);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const std::string alias = dir + "/alias.out";
    fs::create_hard_link(input, alias);
    const std::string other = dir + "/other.out";
    std::ofstream(other) << "old results\n";
    const std::string before = dir + "/own.out";
    // An output whose error file (its name with "err") is the input.
    fs::create_hard_link(input, dir + "/beside.err");
    const std::string beside = dir + "/beside.out";
    const std::string anotherName = " choose another name for the output file.";
    const std::string anotherOutput =
        " choose another output file (the error file takes its name, with the extension \"err\").";
    const struct {
        std::string chosen;
        std::string says;  // the refusal
    } cases[] = {
        {input, "Cannot write the output file " + input + ": " + input + " is the input file;" + anotherName},
        {alias, "Cannot write the output file " + alias + ": it is the input file (" + input + ");" + anotherName},
        {gvx, "Cannot write the output file " + gvx + ": " + gvx + " is the batch parameter file;" + anotherName},
        // The page has no box of the error file's own.
        {beside,
         "Cannot write the error file " + dir + "/beside.err: it is the input file (" + input + ");" + anotherOutput},
    };
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg5007");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.chosen);
            ui.messages.clear();
            ui.answerFile(c.chosen);
            d.command(OutputFileDialog::IdBrowse);
            EXPECT_EQ(ui.messages.size(), 1u);  // the refusal, and no question before it
            if (ui.messages.empty()) continue;
            EXPECT_EQ(ui.messages[0].text, c.says);
            EXPECT_EQ(d.text(OutputFileDialog::IdPath), before);
        }
        // An existing file of no concern to the run: replaced only on Yes.
        ui.messages.clear();
        ui.answerMessages({IDNO});
        ui.answerFile(other);
        d.command(OutputFileDialog::IdBrowse);
        EXPECT_EQ(ui.messages.size(), 1u);
        if (!ui.messages.empty()) {
            EXPECT_EQ(ui.messages[0].text, other + " already exists.\nDo you want to replace it?");
        }
        EXPECT_EQ(d.text(OutputFileDialog::IdPath), before);
        ui.answerMessages({IDYES});
        ui.answerFile(other);
        d.command(OutputFileDialog::IdBrowse);
        EXPECT_EQ(d.text(OutputFileDialog::IdPath), other);
        d.command(IdCancel);
        return d.result();
    });
    Action(18007)->trigger();
    EXPECT_STREQ(doc->Settings().output_path, before.c_str());  // cancelled: nothing kept
    EXPECT_EQ(fs::file_size(input), fs::file_size(kStands + "/stands.dat"));

    // Settings that hold the input as the output stop at the page's Next.
    const std::string clash = WriteGvx("clash", false, input, input);
    app.reset();
    ASSERT_EQ(Start({clash}), -1);
    EXPECT_TRUE(OutputPageHoldsNext());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find(" is the input file;"), std::string::npos);
}

// Settings that hold an error file the run would refuse: one that is the
// run's input (a hand-edited parameter file), or one the run could not
// make (a folder put at its name since). Finish is held on every page, and
// Next from the output page (5007), which fixes it, on, with the run's own
// reason, before anything is taken or asked; Next on the pages before it
// leads on, so that the user can walk from the first page to the output
// page, choose another output there and finish (shown for the last). Until
// then the document and the input keep what they held. The error file
// counts because errors are written. The wizard has no box of the error
// file's own: the reason says to choose another output, whose name the
// error file takes.
TEST_F(BatchWindowTest, AStoredClashHoldsFinishEverywhereAndNextFromTheOutputPageOn) {
    const std::string input = dir + "/own.dat";
    fs::copy_file(kStands + "/stands.dat", input);
    const struct {
        const char* what;
        bool errorIsInput;  // else a folder at the error file's name
        std::string refusal;
    } faults[] = {
        {"a folder at the error file's name", false,
         "Cannot write " + dir + "/held.err: " + std::strerror(EISDIR) +
             "; choose another name or folder. The error file takes the output's name with the extension \"err\"."},
        {"the error file is the input", true,
         "Cannot write the error file " + input + ": " + input +
             " is the input file; choose another output file (the error file takes its name, with the extension "
             "\"err\")."},
    };
    TBGrovaDocument* doc = nullptr;
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        app.reset();
        fs::remove_all(dir + "/held.err");
        const std::string gvx = WriteGvx("held", false, input);
        if (fault.errorIsInput) {
            BatchRcd rec = MakeDefaultBatchRcd();
            ASSERT_TRUE(ReadBatchFile(rec, gvx).ok());
            SetPath(rec.error_path, input);
            ASSERT_EQ(WriteBatchRecord(rec, gvx), 0);
        } else {
            fs::create_directories(dir + "/held.err");
        }
        ASSERT_EQ(Start({gvx}), -1);
        doc = app->currentDocument();
        ASSERT_NE(doc, nullptr);
        const BatchRcd before = doc->Settings();
        const struct {
            int command;
            const char* page;
            bool nextLeadsOn;  // a page before the output page
        } pages[] = {{18001, "dlg5001", true},  {18002, "dlg5002", true},  {18003, "dlg5003", true},
                     {18007, "dlg5007", false}, {18004, "dlg5004", false}, {18008, "dlg5008", false},
                     {18009, "dlg5009", false}};
        for (const auto& c : pages) {
            SCOPED_TRACE(c.page);
            ui.messages.clear();
            ui.dialogs.clear();
            std::vector<int> buttons = {WIZARD_FINISH, WIZARD_NEXT};
            if (std::string(c.page) == "dlg5009") buttons = {WIZARD_FINISH};  // the last page: no Next
            // Each button in turn, on the page as it stays up (the page's
            // own check refused) or is shown again (the wizard's refused);
            // then Cancel.
            std::size_t pressed = 0;
            std::function<int(Dialog&)> press = [&](Dialog& d) {
                while (pressed < buttons.size()) {
                    d.command(buttons[pressed++]);
                    if (d.result() != 0) {
                        ui.answerDialog(press);
                        return d.result();
                    }
                }
                d.command(IdCancel);
                return d.result();
            };
            ui.answerDialog(press);
            ASSERT_TRUE(Enabled(c.command));
            Action(c.command)->trigger();
            EXPECT_EQ(pressed, buttons.size());
            ASSERT_FALSE(ui.dialogs.empty());
            for (std::size_t k = 0; k + 1 < ui.dialogs.size(); ++k) EXPECT_EQ(ui.dialogs[k], c.page);
            if (c.nextLeadsOn) {
                EXPECT_NE(ui.dialogs.back(), c.page) << "Next did not lead on";
                ASSERT_EQ(ui.messages.size(), 1u);  // Finish's
            } else {
                EXPECT_EQ(ui.dialogs.back(), c.page);
                ASSERT_EQ(ui.messages.size(), buttons.size());
            }
            for (const auto& m : ui.messages) {
                EXPECT_EQ(m.text, fault.refusal);
                EXPECT_EQ(m.caption, "Output Data File");
            }
            EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
            EXPECT_FALSE(doc->isDirty());
        }
        EXPECT_EQ(ReadFile(input), ReadFile(kStands + "/stands.dat"));
    }

    // From the first page, Next on every page to the output page; there
    // another output (and the error file named after it) and Finish.
    ui.messages.clear();
    ui.dialogs.clear();
    const std::string fixed = dir + "/fixed.out";
    for (int k = 0; k < 7; ++k)
        ui.answerDialog([&](Dialog& d) {
            if (d.objectName() != "dlg5007") {
                d.command(WIZARD_NEXT);
                return d.result();
            }
            ui.answerFile(fixed);
            d.command(OutputFileDialog::IdBrowse);
            ui.answerMessages({IDNO});  // no run now
            d.command(WIZARD_FINISH);
            return d.result();
        });
    Action(18001)->trigger();
    ASSERT_FALSE(ui.dialogs.empty());
    EXPECT_EQ(ui.dialogs.front(), "dlg5001");
    EXPECT_EQ(ui.dialogs.back(), "dlg5007");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Batch File Changed.");
    EXPECT_EQ(std::string(doc->Settings().output_path), fixed);
    EXPECT_EQ(std::string(doc->Settings().error_path), dir + "/fixed.err");
    EXPECT_EQ(ReadFile(input), ReadFile(kStands + "/stands.dat"));
}

// The output page refuses, as the output is chosen, an output whose error
// file the run could not make (a folder at the error file's name): the
// reason names the error file and the path stays as it was. Its Next
// refuses settings that already hold one.
TEST_F(BatchWindowTest, OutputPageRefusesAnOutputWhoseErrorFileCannotBeMade) {
    const std::string gvx = WriteGvx("errs", false);
    ASSERT_EQ(Start({gvx}), -1);
    fs::create_directories(dir + "/blocked.err");
    std::string shown;
    ui.messages.clear();
    ui.answerDialog([&](Dialog& d) {
        ui.answerFile(dir + "/blocked.out");
        d.command(OutputFileDialog::IdBrowse);
        shown = d.text(OutputFileDialog::IdPath);
        d.command(IdCancel);
        return d.result();
    });
    Action(18007)->trigger();
    EXPECT_EQ(shown, dir + "/errs.out");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cannot write " + dir + "/blocked.err: " + std::strerror(EISDIR) +
                                       "; choose another name or folder. The error file takes the output's name "
                                       "with the extension \"err\".");
    EXPECT_EQ(ui.messages[0].caption, "Output Data File");
    EXPECT_FALSE(fs::exists(dir + "/blocked.out"));

    // Settings that already hold such an output stop at the page's Next as
    // they stop at Browse, also with errors off (the box that turns them on
    // comes after this page).
    app.reset();
    const std::string held = WriteGvx("blocked", false);
    BatchRcd rec = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadBatchFile(rec, held).ok());
    rec.error_file_on = 0;
    ASSERT_EQ(WriteBatchRecord(rec, held), 0);
    ASSERT_EQ(Start({held}), -1);
    EXPECT_TRUE(OutputPageHoldsNext());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cannot write " + dir + "/blocked.err: " + std::strerror(EISDIR) +
                                       "; choose another name or folder. The error file takes the output's name "
                                       "with the extension \"err\".");
}

// After Browse the input preview opens at the line processing begins at,
// as the box says it: the stored line, or one typed before Browse.
TEST_F(BatchWindowTest, ThePreviewOfAChosenInputOpensAtTheBeginLine) {
    const std::string gvx = WriteGvx("preview", false);
    ASSERT_EQ(Start({gvx}), -1);
    const std::string other = dir + "/other.dat";
    fs::copy_file(kStands + "/stands.dat", other);
    std::vector<std::string> labels;
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.text(InputFileDialog::IdFirstLine), "3");
        ui.answerFile(other);
        d.command(InputFileDialog::IdBrowse);
        labels.push_back(d.text(FilePreviewPanel::IdLineLabel));
        d.setText(InputFileDialog::IdFirstLine, "5");
        ui.answerFile(kStands + "/stands.dat");
        d.command(InputFileDialog::IdBrowse);
        labels.push_back(d.text(FilePreviewPanel::IdLineLabel));
        d.command(IdCancel);
        return d.result();
    });
    Action(18001)->trigger();
    EXPECT_EQ(labels, (std::vector<std::string>{"3", "5"}));
}

// Settings whose stored output is the run's input, given after a run as
// the input on the input page: Finish is held there, with the reason.
TEST_F(BatchWindowTest, AnInputChosenAsTheStoredOutputHoldsFinish) {
    const std::string gvx = WriteGvx("held", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const BatchRcd before = doc->Settings();
    // The input page given the output as the input after a run: Finish is
    // held there, with the reason, and nothing asks to run.
    const std::string output = dir + "/held.out";
    std::ofstream(output, std::ios::binary) << "the last run's output";
    ui.messages.clear();
    ui.answerFile(output);
    ui.answerDialog([](Dialog& d) {
        d.command(InputFileDialog::IdBrowse);
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        d.command(IdCancel);
        return d.result();
    });
    Action(18001)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Cannot write the output file " + output + ": " + output +
                                       " is the input file; choose another name for the output file.");
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    EXPECT_EQ(ReadFile(output), "the last run's output");
}

// The output page refuses, as the output is chosen and with the reason, a
// file in a folder that does not exist; it takes the longest name whose
// error file still fits the record (255 bytes) whole, and refuses one byte
// more rather than cut the error file's name, saying the limit in bytes.
TEST_F(BatchWindowTest, OutputPageRefusesWhatTheRunCouldNotWrite) {
    const std::string gvx = WriteGvx("names", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const std::string stem = dir + "/";
    const std::string longest = stem + std::string(255 - stem.size() - 4, 'n') + ".out";
    const std::string tooLong = stem + std::string(256 - stem.size() - 4, 'n') + ".out";
    ASSERT_EQ(longest.size(), 255u);
    const std::string missing = dir + "/nosuch/names.out";
    std::vector<std::string> paths;
    ui.answerDialog([&](Dialog& d) {
        for (const std::string& chosen : {missing, longest, tooLong}) {
            ui.answerFile(chosen);
            d.command(OutputFileDialog::IdBrowse);
            paths.push_back(d.text(OutputFileDialog::IdPath));
        }
        ui.answerMessages({IDNO});
        d.command(WIZARD_FINISH);
        return d.result();
    });
    Action(18007)->trigger();
    EXPECT_EQ(paths, (std::vector<std::string>{dir + "/names.out", longest, longest}));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text,
              "Cannot write " + missing + ": the folder " + dir + "/nosuch does not exist; choose an existing folder.");
    EXPECT_EQ(ui.messages[0].caption, "Output Data File");
    EXPECT_EQ(ui.messages[1].text,
              "The name of the error file written beside the output is 256 bytes long (its characters in UTF-8, as "
              "the system names files): the batch file holds at most 255 bytes.");
    EXPECT_EQ(ui.messages[2].caption, "Batch File Changed.");
    EXPECT_EQ(std::string(doc->Settings().output_path), longest);
    EXPECT_EQ(std::string(doc->Settings().error_path), longest.substr(0, 252) + "err");
    EXPECT_FALSE(fs::exists(dir + "/nosuch"));
}

// The input page's name is kept as the system's bytes: a name of fewer than
// 255 characters that takes more than 255 bytes in UTF-8 is refused with
// its length and the limit in bytes, and the stored path stays.
TEST_F(BatchWindowTest, InputPageRefusesANameLongerThanTheFieldInBytes) {
    const std::string gvx = WriteGvx("names", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const BatchRcd before = doc->Settings();
    std::string accents;
    for (int i = 0; i < 120; ++i) accents += "\xC3\xA9";
    const std::string chosen = dir + "/" + accents + ".dat";
    ASSERT_LT(chosen.size() - 120, 255u) << "fewer than 255 characters";
    ASSERT_GE(chosen.size(), 256u);
    ui.answerFile(chosen);
    ui.answerDialog([](Dialog& d) {
        d.command(InputFileDialog::IdBrowse);
        d.command(IdCancel);
        return d.result();
    });
    Action(18001)->trigger();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The name of the input file is " + std::to_string(chosen.size()) +
                                       " bytes long (its characters in UTF-8, as the system names files): the batch "
                                       "file holds at most 255 bytes.");
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
}

// In a run of a parameter file's settings from the window, the output page
// refuses the format file and each mapping file the run reads.
TEST_F(BatchWindowTest, OutputPageRefusesTheParameterRunsFormatAndMappingFiles) {
    const std::string out = dir + "/param.out";
    ASSERT_EQ(Start({kStands + "/stands.dat", out, kStands + "/stands.fmt", kStands, "/QTS", "/E"}), -1);
    ASSERT_EQ(app->documents().size(), 1u);
    const struct {
        std::string chosen;
        std::string what;
    } cases[] = {
        {kStands + "/stands.fmt", "the format file"},
        {kStands + "/siconv.dat", "the site index mapping file"},
        {kStands + "/grvconv.dat", "the volume mapping file"},
    };
    std::vector<std::string> said;
    ui.messages.clear();
    ui.answerDialog([&](Dialog& d) {
        for (const auto& c : cases) {
            ui.messages.clear();
            ui.answerFile(c.chosen);
            d.command(OutputFileDialog::IdBrowse);
            said.push_back(ui.messages.empty() ? std::string() : ui.messages[0].text);
            EXPECT_EQ(d.text(OutputFileDialog::IdPath), out);
        }
        d.command(IdCancel);
        return d.result();
    });
    Action(18007)->trigger();
    ASSERT_EQ(said.size(), std::size(cases));
    for (std::size_t k = 0; k < said.size(); ++k)
        EXPECT_EQ(said[k], "Cannot write the output file " + cases[k].chosen + ": " + cases[k].chosen + " is " +
                               cases[k].what + "; choose another name for the output file.");
}

// The pages' own buttons are no default buttons: after a click on one (the
// focus stays on it) Return presses Next, and the button does not act
// again (Browse opens no second file dialog, Add > adds no second column);
// the same when the focus merely lands on one.
TEST_F(BatchWindowTest, ReturnAfterAPageButtonGoesToTheNextPage) {
    const struct {
        const char* what;
        int command;  // the page
        int button;
        bool click;  // else the focus alone
    } cases[] = {
        {"Browse on the input file page", 18001, InputFileDialog::IdBrowse, true},
        {"Browse on the output file page", 18007, OutputFileDialog::IdBrowse, true},
        {"Add > on the output values page", 18005, IdCustomAdd, true},
        {"Up on the output values page", 18005, IdCustomUp, true},
        {"Help focused on the species page", 18002, IdHelp, false},
        {"Back focused on the output file page", 18007, WIZARD_BACK, false},
    };
    const std::string gvx = WriteGvx("pagebuttons", false);
    ASSERT_EQ(Start({gvx}), -1);
    app->currentDocument()->Settings().output_format = OUTPUT_FORMAT_CUSTOM;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int closedBy = -1;
        std::size_t fileDialogs = 0, columns = 0;
        ui.answerDialog([&](Dialog& d) {
            EXPECT_TRUE(appkit::testing::activate(&d));
            if (c.button == IdCustomAdd) {
                EXPECT_TRUE(appkit::testing::clickLine(&d, IdCustomAvailable, 0));
            } else if (c.button == IdCustomUp) {
                EXPECT_TRUE(appkit::testing::clickLine(&d, IdCustomSelected, 1));
            }
            ui.answerFile(std::nullopt);  // Browse: cancelled
            if (c.click) {
                appkit::testing::clickCtl(&d, c.button);
            } else {
                appkit::testing::focusCtl(&d, c.button);
            }
            EXPECT_EQ(QApplication::focusWidget(), d.ctl(c.button)) << "the clicked button has the focus";
            fileDialogs = ui.fileDialogs.size();
            columns = static_cast<std::size_t>(d.count(IdCustomSelected));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
            appkit::testing::processEvents();
            closedBy = d.isVisible() ? 0 : d.result();
            EXPECT_EQ(ui.fileDialogs.size(), fileDialogs) << "Return opened the file dialog again";
            EXPECT_EQ(static_cast<std::size_t>(d.count(IdCustomSelected)), columns) << "Return moved a column again";
            if (d.isVisible()) d.command(IdCancel);
            return d.result();
        });  // the next page is cancelled
        ASSERT_TRUE(Enabled(c.command)) << c.command;
        Action(c.command)->trigger();
        EXPECT_EQ(closedBy, WIZARD_NEXT);
    }
}

// Every page opens with the bottom-right corner of its client area where
// the last one was left; moving a page moves that corner. (The offscreen
// platform frames its windows with 2 pixels on each side: the frame is
// not the client.)
TEST_F(BatchWindowTest, PagesKeepTheSharedCorner) {
    ASSERT_EQ(Start({}), -1);
    BatchRcd s = MakeDefaultBatchRcd();
    BGrovaDialog::SharedPosition() = QPoint(700, 500);
    {
        OutputVariablesDialog d(app->frame(), &s);
        ASSERT_TRUE(appkit::testing::activate(&d));
        appkit::testing::processEvents();
        EXPECT_EQ(d.geometry().bottomRight(), QPoint(700, 500));
        EXPECT_NE(d.frameGeometry(), d.geometry());
        d.move(d.QWidget::pos() + QPoint(-50, -40));
        appkit::testing::processEvents();
        EXPECT_EQ(BGrovaDialog::SharedPosition(), QPoint(650, 460));
    }
    OutputFileDialog next(app->frame(), &s);
    next.Create();
    appkit::testing::processEvents();
    EXPECT_EQ(next.geometry().bottomRight(), QPoint(650, 460));
    BGrovaDialog::SharedPosition() = QPoint(-1, -1);
}

// Page after page, forth and back, all thirteen kinds (the formatter's
// column page 12140 too) open at the shared corner. A page too tall for
// the room above the corner is held at the screen's top edge, frame and
// all, and leaves the corner where it was for the pages after it.
TEST_F(BatchWindowTest, PagesKeepTheCornerPageAfterPage) {
    const std::string gvx = WriteGvx("corner", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    doc->Settings().output_format = OUTPUT_FORMAT_CUSTOM;
    const QPoint corner(1100, 450);
    BGrovaDialog::SharedPosition() = corner;
    struct Seen {
        std::string page;
        QPoint corner;
        QRect frame, client;
    };
    std::vector<Seen> seen;
    auto step = [&](int button) {
        ui.answerDialog([&seen, button](Dialog& d) {
            EXPECT_TRUE(appkit::testing::activate(&d));
            appkit::testing::processEvents();
            seen.push_back({d.objectName().toStdString(), d.geometry().bottomRight(), d.frameGeometry(), d.geometry()});
            d.command(button);
            return d.result();
        });
    };
    // 5001 to 5009 (twelve pages with thinning, fertilisation and the
    // Custom pages), then back to 5002: twenty-one page switches.
    for (int i = 0; i < 11; ++i) step(WIZARD_NEXT);
    for (int i = 0; i < 10; ++i) step(WIZARD_BACK);
    step(IdCancel);
    Action(18001)->trigger();
    std::vector<std::string> pages;
    for (const Seen& v : seen) pages.push_back(v.page);
    EXPECT_EQ(pages, (std::vector<std::string>{"dlg5001", "dlg5002",  "dlg5003",  "dlg8000",  "dlg7000", "dlg5007",
                                               "dlg5004", "dlg12140", "dlg10190", "dlg5006",  "dlg5008", "dlg5009",
                                               "dlg5008", "dlg5006",  "dlg10190", "dlg12140", "dlg5004", "dlg5007",
                                               "dlg7000", "dlg8000",  "dlg5003",  "dlg5002"}));
    int held = 0;
    for (const Seen& v : seen) {
        SCOPED_TRACE(v.page);
        ASSERT_LE(v.client.width() + (v.client.left() - v.frame.left()), corner.x() + 1);
        const bool fits = v.client.height() + (v.client.top() - v.frame.top()) <= corner.y() + 1;
        if (fits) {
            EXPECT_EQ(v.corner, corner);
        } else {
            ++held;
            EXPECT_EQ(v.frame.top(), 0);  // the title stays on the screen
            EXPECT_EQ(v.corner.x(), corner.x());
        }
    }
    EXPECT_GT(held, 0);  // some page is taller than the room: the case is tried
    EXPECT_EQ(BGrovaDialog::SharedPosition(), corner);
    BGrovaDialog::SharedPosition() = QPoint(-1, -1);
}

// The column page opens on a set with columns left to add (the Standard
// set's are chosen already) and has its Help button.
TEST_F(BatchWindowTest, ColumnPageOpensWithColumnsToAddAndHelp) {
    const std::string gvx = WriteGvx("cols", false);
    ASSERT_EQ(Start({gvx}), -1);
    BatchRcd& s = app->currentDocument()->Settings();
    s.output_format = OUTPUT_FORMAT_CUSTOM;
    s.column_count = 4;
    const short standard[] = {0, 51, 18, 1};
    std::copy(std::begin(standard), std::end(standard), s.column_ids);
    int available = 0;
    std::string name, set;
    bool help = false;
    ui.answerDialog([&](Dialog& d) {
        name = d.objectName().toStdString();
        available = d.count(IdCustomAvailable);
        set = d.text(IdCustomSets);
        help = d.ctl<QPushButton>(IdHelp) != nullptr && d.isShown(IdHelp);
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18005));
    Action(18005)->trigger();
    EXPECT_EQ(name, "dlg12140");
    EXPECT_EQ(set, "All");
    EXPECT_GT(available, 0);
    EXPECT_TRUE(help);
}

TEST_F(BatchWindowTest, MappingPagesAddDeleteAndCancel) {
    const std::string gvx = WriteGvx("maps", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    const BatchRcd before = doc->Settings();
    ConvList listBefore;
    listBefore.CopyFrom(doc->core().Mappings());
    std::vector<std::string> lines;
    int interiorItems = 0, allItems = 0;
    double widest = 0, room = 0;
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Site Index Curve Mappings");
        EXPECT_TRUE(d.isEnabled(WIZARD_BACK));
        auto* combo = d.ctl<QComboBox>(ConversionDialog::IdSpecies);
        allItems = combo->count();
        Click(d, ConversionDialog::IdInterior);
        interiorItems = combo->count();
        Click(d, ConversionDialog::IdCoastal);
        d.setSelIndex(ConversionDialog::IdSpecies, combo->findText("FDC - ", Qt::MatchStartsWith));
        d.notify(ConversionDialog::IdSpecies, Event::SelChange);  // as the user's choice
        EXPECT_EQ(d.text(ConversionDialog::IdCurve).rfind("Curve: ", 0), 0u);
        d.command(ConversionDialog::IdNotes);  // the engine's notes on that curve
        // Codes past 4 characters, or with a character Windows-1252 lacks,
        // are refused and stay in the box; the others are stored one byte a
        // character, upper-cased in ASCII.
        for (const char* refused : {"abcdefg", "BBBB\xC3\xA9", "\xC3\xA9\xC5\x81", "x\xF0\x9F\x98\x80"}) {
            d.setText(ConversionDialog::IdCode, refused);
            d.command(ConversionDialog::IdAdd);
            EXPECT_EQ(d.text(ConversionDialog::IdCode), refused);
        }
        for (const char* taken : {"abcd", "AAA\xC3\xA9", "\xC5\x92uv"}) {
            d.setText(ConversionDialog::IdCode, taken);
            d.command(ConversionDialog::IdAdd);
            EXPECT_EQ(d.text(ConversionDialog::IdCode), "");
        }
        d.setText(ConversionDialog::IdCode, "abcd");
        d.command(ConversionDialog::IdAdd);  // the same again: refused
        d.setText(ConversionDialog::IdCode, "   ");
        d.command(ConversionDialog::IdAdd);     // blank
        d.command(ConversionDialog::IdDelete);  // nothing selected
        for (int i = 0; i < d.count(ConversionDialog::IdList); ++i)
            lines.push_back(d.itemText(ConversionDialog::IdList, i));
        // Every line fits the list (no name is cut).
        auto* list = d.ctl<QListWidget>(ConversionDialog::IdList);
        const QFontMetricsF metrics(list->font());
        for (const std::string& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
        room = list->minimumWidth() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        d.command(WIZARD_NEXT);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) {  // the curve notes
        EXPECT_EQ(d.objectName().toStdString(), "dlg10396");
        return IDOK;
    });
    ui.answerDialog([&](Dialog& d) {  // the volume page, then Cancel
        EXPECT_EQ(d.windowTitle().toStdString(), "GROVA Volume Curve Mappings");
        EXPECT_FALSE(d.isShown(ConversionDialog::IdNotes));
        EXPECT_FALSE(d.isEnabled(WIZARD_NEXT));
        d.command(IdCancel);
        return d.result();
    });
    ASSERT_TRUE(Enabled(18008)) << 18008;
    Action(18008)->trigger();
    EXPECT_NE(std::find(ui.dialogs.begin(), ui.dialogs.end(), "dlg10396"), ui.dialogs.end());
    EXPECT_GT(allItems, interiorItems);
    EXPECT_GT(interiorItems, 0);
    const std::string lacks =
        " cannot be stored: the batch file holds only the characters of Windows-1252 (Western "
        "European).\nNo mapping added.";
    const std::vector<std::string> said = {
        "The text is 7 characters long: this box holds at most 4.\nNo mapping added.",
        "The text is 5 characters long: this box holds at most 4.\nNo mapping added.",
        "The character \"\xC5\x81\"" + lacks,
        "The character \"\xF0\x9F\x98\x80\"" + lacks,
        "Coastal ABCD is already being mapped to Coastal Douglas-fir",
        "Input Code field is blank: no mapping added",
        "Nothing to Delete",
    };
    ASSERT_EQ(ui.messages.size(), said.size());
    for (std::size_t i = 0; i < said.size(); ++i) EXPECT_EQ(ui.messages[i].text, said[i]) << i;
    EXPECT_EQ(ui.messages[0].caption, "Input Code");
    EXPECT_EQ(ui.messages[4].caption, "Mapping already exists");
    EXPECT_EQ(ui.messages[6].caption, "Empty field");
    // In columns: the FIZ at 9, the target at 20, its name at 31.
    EXPECT_NE(std::find(lines.begin(), lines.end(), " ABCD    Coastal    -> FDC -   Coastal Douglas-fir"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " AAA\xC3\xA9    Coastal    -> FDC -   Coastal Douglas-fir"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), " \xC5\x92UV     Coastal    -> FDC -   Coastal Douglas-fir"),
              lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        EXPECT_EQ(appkit::utf8ToCp1252(line).substr(20, 2), "->") << line;  // in characters
    }
    EXPECT_LE(widest, room);
    EXPECT_EQ(static_cast<int>(lines.size()), listBefore.Count() + 3);
    // Cancel on the next page: the document and its mappings as they were.
    EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    ASSERT_EQ(doc->core().Mappings().Count(), listBefore.Count());
    for (int i = 0; i < listBefore.Count(); ++i)
        EXPECT_EQ(std::memcmp(&doc->core().Mappings().Entry(i), &listBefore.Entry(i), sizeof(ConvEntry)), 0) << i;
    EXPECT_FALSE(doc->isDirty());

    // Delete with a selection, two codes added, Finish: the list and the
    // marks change; saved and opened again, the codes are their
    // Windows-1252 bytes.
    ui.messages.clear();
    ui.answerDialog([&](Dialog& d) {
        d.setSelIndex(ConversionDialog::IdList, 0);
        d.command(ConversionDialog::IdDelete);
        for (const char* taken : {"AAA\xC3\xA9", "\xC5\x92uv"}) {
            d.setText(ConversionDialog::IdCode, taken);
            d.command(ConversionDialog::IdAdd);
        }
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDYES, IDNO});
    ASSERT_TRUE(Enabled(18009)) << 18009;
    Action(18009)->trigger();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, "WARNING!");
    EXPECT_EQ(ui.messages[0].text.rfind("Are you sure you would like to delete this mapping:   ", 0), 0u);
    EXPECT_EQ(ui.messages[1].caption, "Batch File Changed.");
    EXPECT_EQ(doc->core().Mappings().Count(), listBefore.Count() + 1);
    EXPECT_TRUE(doc->isDirty());
    Action(24333)->trigger();
    BatchRcd back = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadBatchFile(back, gvx).ok());
    std::set<std::string> codes;
    for (int i = 0; i < back.mapping_count; ++i) codes.insert(std::string(back.mappings[i].code, 4));
    EXPECT_TRUE(codes.count(std::string("AAA\xE9", 4))) << "one byte a character, never cut";
    EXPECT_TRUE(codes.count(std::string("\x8CUV\0", 4)));
}

// The pages' single-choice lists under the mouse: the page is shown, one
// line clicked in its rectangle (then, in some rows, clicked again with
// Ctrl, or the room below the lines clicked: the line stays chosen), then
// the button pressed; the clicked line is the one deleted or added.
TEST_F(BatchWindowTest, PageListsActOnTheLineClicked) {
    enum Effect { Deleted, Added };
    enum Then { Nothing, CtrlClick, ClickBelow };
    const struct {
        const char* what;
        int command;  // the page
        int list, line;
        Then then;  // between the click and the button
        int button;
        int target;  // the list that shows the effect
        Effect effect;
    } cases[] = {
        {"site index mapping", 18008, ConversionDialog::IdList, 2, Nothing, ConversionDialog::IdDelete,
         ConversionDialog::IdList, Deleted},
        {"site index mapping, Ctrl-click", 18008, ConversionDialog::IdList, 2, CtrlClick, ConversionDialog::IdDelete,
         ConversionDialog::IdList, Deleted},
        {"volume mapping", 18009, ConversionDialog::IdList, 0, Nothing, ConversionDialog::IdDelete,
         ConversionDialog::IdList, Deleted},
        {"available output column", 18005, IdCustomAvailable, 3, Nothing, IdCustomAdd, IdCustomSelected, Added},
        {"available output column, Ctrl-click", 18005, IdCustomAvailable, 3, CtrlClick, IdCustomAdd, IdCustomSelected,
         Added},
        {"selected output column", 18005, IdCustomSelected, 1, Nothing, IdCustomRemove, IdCustomSelected, Deleted},
        {"selected output column, click below", 18005, IdCustomSelected, 1, ClickBelow, IdCustomRemove,
         IdCustomSelected, Deleted},
    };
    const std::string gvx = WriteGvx("lists", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    doc->Settings().output_format = OUTPUT_FORMAT_CUSTOM;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> before, after;
        std::string clicked;
        ui.answerDialog([&](Dialog& d) {
            EXPECT_TRUE(appkit::testing::activate(&d));
            if (c.list == IdCustomSelected) {  // two columns to choose from
                for (int i = 0; i < 2; ++i) {
                    d.setSelIndex(IdCustomAvailable, 0);
                    d.command(IdCustomAdd);
                }
            }
            for (int i = 0; i < d.count(c.target); ++i) before.push_back(d.itemText(c.target, i));
            clicked = d.itemText(c.list, c.line);
            EXPECT_TRUE(appkit::testing::clickLine(&d, c.list, c.line));
            if (c.then == CtrlClick) {
                EXPECT_TRUE(appkit::testing::ctrlClickLine(&d, c.list, c.line));
            } else if (c.then == ClickBelow) {
                EXPECT_TRUE(appkit::testing::clickBelowLines(&d, c.list));
            }
            EXPECT_EQ(d.selIndex(c.list), c.line) << "the clicked line is shown chosen";
            d.command(c.button);
            for (int i = 0; i < d.count(c.target); ++i) after.push_back(d.itemText(c.target, i));
            d.command(IdCancel);
            return d.result();
        });
        ui.answerMessages({IDYES});  // "Are you sure ...?"
        ASSERT_TRUE(Enabled(c.command)) << c.command;
        Action(c.command)->trigger();
        ASSERT_FALSE(clicked.empty());
        std::vector<std::string> expected = before;
        if (c.effect == Added)
            expected.push_back(clicked);
        else
            expected.erase(expected.begin() + c.line);
        EXPECT_EQ(after, expected);
    }
}

TEST_F(BatchWindowTest, CancelOnEveryPageLeavesTheDocumentAlone) {
    const std::string gvx = WriteGvx("cancel", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    BatchRcd& s = doc->Settings();
    s.output_format = OUTPUT_FORMAT_CUSTOM;
    s.VRAF_EDGE1 = ColumnRange{1, 119, 120};
    s.FERT_STARTAGE[0].used = 1;
    s.CT_DENSITY.used = 1;
    const BatchRcd before = s;
    const int commands[] = {18001, 18002, 18003, 18875, 18873, 18876, 18007, 18004, 18005, 9070, 18006, 18008, 18009};
    const char* pages[] = {"dlg5001", "dlg5002",  "dlg5003",  "dlg8000", "dlg7000", "dlg5010", "dlg5007",
                           "dlg5004", "dlg12140", "dlg10190", "dlg5006", "dlg5008", "dlg5009"};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(pages[i]);
        std::string name;
        int help = -1;
        ui.answerDialog([&](Dialog& d) {
            name = d.objectName().toStdString();
            help = d.helpContext();
            // Change what the page shows, then Cancel.
            for (int id : {13, 101, 17001, 17822, 116, 17841, 104, 2879, 107, 2139})
                if (auto* e = d.ctl<QLineEdit>(id)) e->setText("7");
            if (name == "dlg5008" || name == "dlg5009") {
                d.setText(ConversionDialog::IdCode, "QQ");
                d.command(ConversionDialog::IdAdd);
            }
            d.command(IdCancel);
            return d.result();
        });
        ASSERT_TRUE(Enabled(commands[i])) << commands[i];
        Action(commands[i])->trigger();
        EXPECT_EQ(name, pages[i]);
        // Every page has its help page (the column dialog by its id).
        EXPECT_TRUE(fs::exists(kBin + "/help/bgrova/" + std::to_string(help > 0 ? help : 12140) + ".html")) << help;
        EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
        EXPECT_FALSE(doc->isDirty());
    }
}

// --- printing --------------------------------------------------------------------------

TEST_F(BatchWindowTest, PrintOutPagesTheTextWithMargins) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "line " + std::to_string(i) + "\n";
    BatchTextPrintout printout("doc.gvx", text, BatchViewFont());
    Printer printer;
    const std::string pdf = dir + "/print.pdf";
    ASSERT_TRUE(printer.PrintToPdf(pdf, printout, 300));
    EXPECT_GE(printer.pagesPrinted(), 2);
    EXPECT_LE(printer.pagesPrinted(), 4);
    // The first line sits inside the margin.
    const QImage page = RenderPage(printout, 1, printer.printableSize(), printer.qprinter().resolution(),
                                   QSize(850, 1100));
    int firstInk = -1;
    for (int y = 0; y < page.height() && firstInk < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                firstInk = y;
                break;
            }
    EXPECT_GT(firstInk, 20);
    // The heading is the caption's title, by its characters.
    EXPECT_EQ(BatchTextPrintout("map\xC3\xA9.gvx", text, BatchViewFont()).Heading(),
              QString::fromUtf8("map\u00e9.gvx"));
}

// --- the single-instance channel, two processes ----------------------------------------

class TwoProcessTest : public BatchWindowTest {
protected:
    void SetUp() override {
        BatchWindowTest::SetUp();
        if (IsSkipped()) return;
        tag = "bgrova-test-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        qputenv("APPKIT_INSTANCE_TAG", QByteArray::fromStdString(tag));
    }
    void TearDown() override {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(300000);
        }
        // A killed copy leaves its socket behind: remove it with the test.
        for (const char* key : {"bgrova", "wingrova"})
            QLocalServer::removeServer(QString::fromStdString(SingleInstance::serverName(key)));
        qunsetenv("APPKIT_INSTANCE_TAG");
        BatchWindowTest::TearDown();
    }
    QProcessEnvironment ChildEnv() {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("APPKIT_INSTANCE_TAG", QString::fromStdString(tag));
        return e;
    }
    // Waits, keeping this process's events running, until `done`.
    bool WaitFor(const std::function<bool()>& done, int ms = 300000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    std::string tag;
    QProcess other;
};

TEST_F(TwoProcessTest, ASecondBgrovaHandsItsCommandLineToTheFirst) {
    const std::string gvx = WriteGvx("handed", false);
    TBGrovaApp::Environment e = Env();
    e.instanceKey = "bgrova";
    ui.answerDialogs({IDOK});
    app = std::make_unique<TBGrovaApp>(e);
    ASSERT_EQ(app->Start({}), -1);
    EXPECT_TRUE(app->documents().empty());

    // The second copy, started in the test folder with a relative name.
    other.setProcessEnvironment(ChildEnv());
    other.setWorkingDirectory(QString::fromStdString(dir));
    other.start(QString::fromStdString(kBin + "/bgrova"), {"handed.gvx"});
    ASSERT_TRUE(other.waitForStarted(300000));
    ASSERT_TRUE(WaitFor([&] { return other.state() == QProcess::NotRunning && !app->documents().empty(); }));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    ASSERT_EQ(app->documents().size(), 1u);
    EXPECT_EQ(app->documents()[0]->path(), gvx);
}

// A copy on another display (another login of the user) is another
// program: the second start neither hands its file over nor ends.
TEST_F(TwoProcessTest, ASecondBgrovaOnAnotherDisplayRunsByItself) {
    WriteGvx("elsewhere", false);
    TBGrovaApp::Environment e = Env();
    e.instanceKey = "bgrova";
    ui.answerDialogs({IDOK});
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":71");
    app = std::make_unique<TBGrovaApp>(e);
    const int started = app->Start({});
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    ASSERT_EQ(started, -1);

    QProcessEnvironment env = ChildEnv();
    env.insert("DISPLAY", ":72");
    other.setProcessEnvironment(env);
    other.setWorkingDirectory(QString::fromStdString(dir));
    other.start(QString::fromStdString(kBin + "/bgrova"), {"elsewhere.gvx"});
    ASSERT_TRUE(other.waitForStarted(300000));
    EXPECT_FALSE(WaitFor([&] { return other.state() == QProcess::NotRunning || !app->documents().empty(); }, 3000));
    EXPECT_TRUE(app->documents().empty());
    EXPECT_EQ(other.state(), QProcess::Running);
}

TEST_F(TwoProcessTest, ARunningBgrovaAnswersAndAWindowlessRunNeverAsksIt) {
    // The first copy: the real program, waiting in its about box.
    other.setProcessEnvironment(ChildEnv());
    other.setWorkingDirectory(QString::fromStdString(dir));
    other.start(QString::fromStdString(kBin + "/bgrova"), {});
    ASSERT_TRUE(other.waitForStarted(300000));
    ASSERT_TRUE(WaitFor([] { return SingleInstance::sendActivate("bgrova", 200); }));
    // A windowless run beside it runs by itself.
    std::ostringstream diag;
    const std::string gvx = WriteGvx("alone", false);
    StartupEnv env;
    env.program_folder = kBin;
    env.work_folder = dir;
    EXPECT_EQ(RunWindowless(ParseCommandLine({gvx, "/NO_UI"}), env, diag), BGROVA_EXIT_MESSAGES);
    EXPECT_TRUE(fs::exists(dir + "/alone.out"));
    EXPECT_EQ(other.state(), QProcess::Running);
}

TEST_F(TwoProcessTest, StartGrovaReachesARunningWingrova) {
    if (!fs::exists(kBin + "/wingrova")) GTEST_SKIP() << "wingrova is not built";
    std::ofstream(dir + "/wingrova.ini") << "[Preferences]\nSkip Preface=ON\n";
    other.setProcessEnvironment(ChildEnv());
    other.setWorkingDirectory(QString::fromStdString(dir));
    other.start(QString::fromStdString(kBin + "/wingrova"), {});
    ASSERT_TRUE(other.waitForStarted(300000));
    ASSERT_TRUE(WaitFor([] { return SingleInstance::sendActivate("wingrova", 200); }));

    // bgrova in a folder without wingrova: reaching the running one is the
    // only way to succeed without the message.
    QTemporaryDir folder;
    const std::string p = folder.path().toStdString();
    fs::copy_file(kBin + "/YieldTbl.Dbf", p + "/YieldTbl.Dbf");
    fs::copy_file(kBin + "/SpecTrt.Dbf", p + "/SpecTrt.Dbf");
    ui.answerDialogs({IDOK});
    ASSERT_EQ(Start({}, p), -1);
    ASSERT_TRUE(Enabled(32515)) << 32515;
    Action(32515)->trigger();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TwoProcessTest, StartGrovaStartsTheProgramBesideIt) {
    QTemporaryDir folder;
    const std::string p = folder.path().toStdString();
    fs::copy_file(kBin + "/YieldTbl.Dbf", p + "/YieldTbl.Dbf");
    fs::copy_file(kBin + "/SpecTrt.Dbf", p + "/SpecTrt.Dbf");
    // A stand-in program that leaves a mark.
    const std::string mark = dir + "/started";
    {
        std::ofstream script(p + "/wingrova");
        script << "#!/bin/sh\ntouch '" << mark << "'\n";
    }
    fs::permissions(p + "/wingrova", fs::perms::owner_all);
    ui.answerDialogs({IDOK});
    ASSERT_EQ(Start({}, p), -1);
    ASSERT_TRUE(Enabled(32515)) << 32515;
    Action(32515)->trigger();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(WaitFor([&] { return fs::exists(mark); }, 5000));
}

}  // namespace

// --- settings left as they were --------------------------------------------------------

namespace {

// The settings commands and the pages they open.
struct SettingsCommand {
    int command;
    const char* page;
};
constexpr SettingsCommand kSettingsCommands[] = {
    {18001, "dlg5001"}, {18002, "dlg5002"}, {18003, "dlg5003"}, {18875, "dlg8000"},  {18873, "dlg7000"},
    {18876, "dlg5010"}, {18007, "dlg5007"}, {18004, "dlg5004"}, {18005, "dlg12140"}, {9070, "dlg10190"},
    {18006, "dlg5006"}, {18008, "dlg5008"}, {18009, "dlg5009"}, {18010, "dlg8011"},  {18011, "dlg8012"},
};

}  // namespace

class UntouchedSettingsTest : public BatchWindowTest {
protected:
    // Every enabled settings command closed with Finish (OK in the
    // coefficient dialogs, after showing every species) and nothing
    // changed: no question, no mark, and a Save As writes the bytes opened.
    void FinishEveryCommandUntouched(const std::string& gvx, const std::vector<std::string>& pages) {
        const std::string opened = ReadFile(gvx);
        ASSERT_FALSE(opened.empty());
        ASSERT_EQ(Start({gvx}), -1);
        TBGrovaDocument* doc = app->currentDocument();
        ASSERT_NE(doc, nullptr);
        ui.messages.clear();
        int copies = 0;
        std::vector<std::string> finished;
        for (const SettingsCommand& c : kSettingsCommands) {
            SCOPED_TRACE(c.page);
            if (!Enabled(c.command)) continue;
            std::string name;
            ui.answerDialog([&](Dialog& d) {
                name = d.objectName().toStdString();
                const bool coefficients = name == "dlg8011" || name == "dlg8012";
                if (coefficients) {
                    const int species = name == "dlg8011" ? int(SnagCoefDialog::IdSpecies)
                                                          : int(CWDModelDialog::IdSpecies);
                    for (int i = 0; i < d.count(species); ++i) {
                        d.setSelIndex(species, i);
                        d.notify(species, Event::SelChange);
                    }
                }
                // BGROVA_SHOTS=<folder> keeps a picture of each page as it opened.
                if (const char* shots = std::getenv("BGROVA_SHOTS")) {
                    d.adjustSize();
                    d.grab().save(QString::fromStdString(std::string(shots) + "/" + name + ".png"));
                }
                d.command(coefficients ? IdOk : WIZARD_FINISH);
                return d.result();
            });
            Action(c.command)->trigger();
            EXPECT_EQ(name, c.page);
            finished.push_back(name);
            for (const appkit::testing::MessageRecord& m : ui.messages) ADD_FAILURE() << m.caption << ": " << m.text;
            ui.messages.clear();
            EXPECT_FALSE(doc->isDirty());
            const std::string copy = dir + "/copy" + std::to_string(++copies) + ".gvx";
            ui.answerFile(copy);
            Action(24334)->trigger();
            const std::string saved = ReadFile(copy);
            const auto differ = std::mismatch(saved.begin(), saved.end(), opened.begin(), opened.end());
            EXPECT_TRUE(saved == opened) << "sizes " << saved.size() << " and " << opened.size()
                                         << ", first byte apart at " << (differ.first - saved.begin());
        }
        EXPECT_EQ(finished, pages);
    }
};

// The shipped sample reads site index, height and age together (as the
// sample format does): every settings page and coefficient dialog closed
// untouched keeps every byte of it.
TEST_F(UntouchedSettingsTest, TheSampleKeepsEveryByte) {
    // The sample names its input and output relative to the folder it is
    // run from: it is run from the test's, which holds both (the wizard's
    // Finish refuses an output whose folder is not there).
    fs::create_directory_symlink(SUITE_SOURCE_DIR "/data", dir + "/data");
    fs::create_directory(dir + "/out");
    fs::copy_file(kStands + "/sample.gvx", dir + "/sample.gvx");
    struct RunFrom {
        const fs::path before = fs::current_path();
        explicit RunFrom(const std::string& folder) { fs::current_path(folder); }
        ~RunFrom() { fs::current_path(before); }
    } here(dir);
    // (Its Standard format leaves out the custom format's pages; the next
    // test has them.)
    FinishEveryCommandUntouched(dir + "/sample.gvx", {"dlg5001", "dlg5002", "dlg5003", "dlg8000", "dlg7000", "dlg5007",
                                                      "dlg5004", "dlg5008", "dlg5009", "dlg8011", "dlg8012"});
}

// A file in Height mode that keeps site-index columns beside its heights
// and total age, with thinning, fertilisation and variable retention on,
// rows switched off that still hold columns, and the custom format (whose
// pages the Standard one leaves out).
TEST_F(UntouchedSettingsTest, AFileWithBothModesAndEveryGroupKeepsEveryByte) {
    BatchRcd rec = MakeDefaultBatchRcd();
    std::string messages;
    ASSERT_TRUE(ReadFormatFile(kStands + "/stands.fmt", rec, true, &messages));
    SetPath(rec.input_path, kStands + "/stands.dat");
    SetPath(rec.output_path, dir + "/both.out");
    SetPath(rec.error_path, dir + "/both.err");
    rec.output_chosen = 1;
    rec.site_index_given = 0;
    rec.SITE = ColumnRange{0, 119, 119};
    rec.GW_EXGAIN[1] = ColumnRange{0, 130, 133};
    rec.DECAY = ColumnRange{0, 98, 98};
    rec.VRAF_EDGE1 = ColumnRange{1, 140, 143};
    rec.VRAF_EDGE2 = ColumnRange{0, 150, 153};
    rec.VRAF_PERC = ColumnRange{1, 145, 147};
    rec.VRAF_HT = ColumnRange{1, 155, 157};
    rec.VRAF_EDGE_TPYE = VRAF_EDGE_USER;
    rec.output_format = OUTPUT_FORMAT_CUSTOM;
    ConvList mappings;
    mappings.LoadDefaults();
    mappings.StoreInRecord(rec);
    const std::string gvx = dir + "/both.gvx";
    ASSERT_EQ(WriteBatchRecord(rec, gvx), 0);
    std::vector<std::string> pages;
    for (const SettingsCommand& c : kSettingsCommands) pages.push_back(c.page);
    FinishEveryCommandUntouched(gvx, pages);
}

// The begin line holds a 16-bit line number: beyond it, or below 0, it is
// refused with that range, never stored as a nearer line.
TEST_F(BatchWindowTest, TheBeginLineRefusesWhatItsFieldCannotHold) {
    const std::string gvx = WriteGvx("begin", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    const BatchRcd before = doc->Settings();
    for (const char* typed : {"32768", "40000", "-5", "-1", "99999999999", "12.5"}) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        bool stayed = false;
        ui.answerDialog([&](Dialog& d) {
            d.setText(InputFileDialog::IdFirstLine, typed);
            d.command(WIZARD_FINISH);
            stayed = d.result() == 0;
            d.command(IdCancel);
            return d.result();
        });
        Action(18001)->trigger();
        EXPECT_TRUE(stayed);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string expected = std::string(typed) == "12.5" ? "Begin processing at line: Enter a whole number."
                                                                  : "Begin processing at line: Enter a whole "
                                                                    "number from 0 to 32767.";
        EXPECT_EQ(ui.messages[0].text, expected);
        EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    }
}

// Ends the test program with a failure when its scope lasts longer than
// `seconds`: a window that never comes back (a box whose range loops)
// fails the test at once, not at the suite's timeout.
class Deadline {
public:
    Deadline(int seconds, std::string what)
        : watch_([this, seconds, what = std::move(what)] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return ended_; })) {
                  std::fprintf(stderr, "Failure: %s did not end within %d s\n", what.c_str(), seconds);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Deadline() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        ended_cv_.notify_all();
        watch_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_cv_;
    bool ended_ = false;
    std::thread watch_;  // (made last: it reads the members above)
};

// A coefficient beyond what a float holds is refused, never stored as
// infinity; so are more decimals than the box shows and a negative decay
// rate. Each is told in the program's error box with the range taken. The
// dialogs come back within 10 s (they take a fraction of one).
TEST_F(BatchWindowTest, ACoefficientAFloatCannotHoldIsRefused) {
    const Deadline deadline(10, "a coefficient dialog");
    const std::string gvx = WriteGvx("floats", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    const BatchRcd before = doc->Settings();
    const std::string floats = "Valid numbers are between -3.402823e+38 and 3.402823e+38.";
    const std::string rates = "Valid numbers are between 0.000 and 3.402823e+38.";
    struct Case {
        int command, box;
        const char* typed;
        std::string said;  // the end of the message
    } cases[] = {{18011, CWDModelDialog::IdRate, "1e39", rates},
                 {18011, CWDModelDialog::IdRate, "-1e39", rates},
                 {18011, CWDModelDialog::IdRate, "-0.5", rates},
                 {18011, CWDModelDialog::IdRate, "0.0205", "Type at most three decimals, like 12.555.  " + rates},
                 {18010, SnagCoefDialog::IdB0, "1e39", floats},
                 {18010, SnagCoefDialog::IdB0 + 3, "-4e38", floats},
                 {18010, SnagCoefDialog::IdB0 + 1, "0.00001", "Type at most four decimals, like 12.5555.  " + floats}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.messages.clear();
        bool stayed = false;
        ui.answerDialog([&](Dialog& d) {
            appkit::testing::activate(&d);
            appkit::testing::replaceText(&d, c.box, c.typed);
            d.command(IdOk);
            appkit::testing::processEvents();
            stayed = d.result() == 0;
            d.command(IdCancel);
            return d.result();
        });
        Action(c.command)->trigger();
        EXPECT_TRUE(stayed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "BatchGROVA Error");
        const std::string& text = ui.messages[0].text;
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.said.size())), c.said) << text;
        EXPECT_EQ(std::memcmp(&doc->Settings(), &before, sizeof before), 0);
    }
}

// A stored rate of 0.0205 is shown "0.021" with a note saying what is
// kept: OK with nothing edited keeps it (no question, every byte), the
// example works with it (50 x exp(-0.0205 x 10) = 40.7); "0.021" typed
// over it is the user's own figure, stored (the example 40.5).
TEST_F(BatchWindowTest, AStoredRateTheBoxCannotShowIsNotedAndTheTypedOneStored) {
    BatchRcd s = MakeDefaultBatchRcd();
    s.cwd_coefs[0].rate = 0.0205f;
    const BatchRcd before = s;
    short changed = 0;
    {
        CWDModelDialog d(nullptr, &s, &changed);
        appkit::testing::activate(&d);
        EXPECT_EQ(d.text(CWDModelDialog::IdRate), "0.021");
        auto* note = d.findChild<QLabel*>(QStringLiteral("note%1").arg(CWDModelDialog::IdRate));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text().toStdString(), "keeps 0.0205, which cannot be typed here");
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(d.text(CWDModelDialog::IdNewVolume), "40.7");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_TRUE(ui.messages.empty());
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    {
        CWDModelDialog d(nullptr, &s, &changed);
        appkit::testing::activate(&d);
        appkit::testing::replaceText(&d, CWDModelDialog::IdRate, "0.021");
        d.command(CWDModelDialog::IdCompute);
        EXPECT_EQ(d.text(CWDModelDialog::IdNewVolume), "40.5");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(s.cwd_coefs[0].rate, 0.021f);

    // The snag coefficients alike: 0.12345 shown "0.1235" keeps 0.12345
    // until "0.1235" is typed.
    s.snag_coefs[0].coef[1] = 0.12345f;
    changed = 0;
    {
        SnagCoefDialog d(nullptr, &s, &changed);
        appkit::testing::activate(&d);
        EXPECT_EQ(d.text(SnagCoefDialog::IdB0 + 1), "0.1235");
        auto* note = d.findChild<QLabel*>(QStringLiteral("note%1").arg(SnagCoefDialog::IdB0 + 1));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text().toStdString(), "keeps 0.12345, which cannot be typed here");
        d.command(IdOk);
    }
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(s.snag_coefs[0].coef[1], 0.12345f);
    {
        SnagCoefDialog d(nullptr, &s, &changed);
        appkit::testing::activate(&d);
        appkit::testing::replaceText(&d, SnagCoefDialog::IdB0 + 1, "0.1235");
        d.command(IdOk);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(s.snag_coefs[0].coef[1], 0.1235f);
}

// --- the walk over every numeric box -------------------------------------------------------

namespace {

// One numeric box of bgrova's settings pages and coefficient dialogs, as a
// walker over boxes takes it: the command that opens it, the edit, the
// other edit of its column row (typed the same; 0: none), the box that
// switches its row on first (0: none), what it accepts and the decimals it
// shows, and the texts its refusals name for each end.
struct NumericBox {
    int command;
    const char* dialog;  // the class of the dialog the command opens
    int box;
    int partner;
    int switchOn;
    double lowest, interior, highest;
    int decimals;
    const char* lowText;
    const char* highText;
    // The refusal of the page's own check for the lowest end, which the
    // other boxes of the record limit (a step of 0 between a From and To
    // that differ); null: the lowest end is taken.
    const char* lowestCrossLimited = nullptr;
};

constexpr double kFloatEnd = 3.4e38;

// The column rows are those of a record that uses every group and every
// row the walk does not switch on itself (WalkRecord).
constexpr NumericBox kNumericBoxes[] = {
    // Input file: the begin line.
    {18001, "InputFileDialog", 31, 0, 0, 0, 3, 32767, 0, "from 0 to 32767", "from 0 to 32767"},
    // Species: code, height (Height mode), genetic worth, stock height, total age, site class.
    {18002, "InputSpeciesDialog", 3400, 3401, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18002, "InputSpeciesDialog", 3410, 3411, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18002, "InputSpeciesDialog", 23900, 23901, 23902, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18002, "InputSpeciesDialog", 102, 103, 101, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18002, "InputSpeciesDialog", 32206, 32207, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18002, "InputSpeciesDialog", 32209, 0, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    // Stand variables: every row.
    {18003, "InputVariablesDialog", 17001, 17002, 17000, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17004, 0, 17003, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17007, 17008, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17010, 0, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17013, 17014, 17012, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17016, 17017, 17015, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17019, 17020, 17018, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17040, 0, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17033, 0, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17035, 0, 17034, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17042, 17043, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17022, 17023, 17021, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 105, 0, 104, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17037, 17038, 17036, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18003, "InputVariablesDialog", 17028, 17029, 17027, 1, 300, 511, 0, "less than 1", "greater than 511"},
    // Commercial thinning: height and density.
    {18875, "InputCTDialog", 17822, 17823, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18875, "InputCTDialog", 17825, 17826, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    // Fertilisation: the first application.
    {18873, "InputFertDialog", 116, 117, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    // Variable retention (user-specified edge): edge, cover, height.
    {18876, "InputVRAFDialog", 17841, 17842, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18876, "InputVRAFDialog", 17850, 17851, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    {18876, "InputVRAFDialog", 17853, 17854, 0, 1, 300, 511, 0, "less than 1", "greater than 511"},
    // Snag coefficients b0-b3 and the debris decay rate k.
    {18010, "SnagCoefDialog", 2401, 0, 0, -kFloatEnd, 0.5, kFloatEnd, 4, "-3.402823e+38", "3.402823e+38"},
    {18010, "SnagCoefDialog", 2402, 0, 0, -kFloatEnd, -0.0125, kFloatEnd, 4, "-3.402823e+38", "3.402823e+38"},
    {18010, "SnagCoefDialog", 2403, 0, 0, -kFloatEnd, 2.25, kFloatEnd, 4, "-3.402823e+38", "3.402823e+38"},
    {18010, "SnagCoefDialog", 2404, 0, 0, -kFloatEnd, -0.0001, kFloatEnd, 4, "-3.402823e+38", "3.402823e+38"},
    // The decay rate: none below 0.
    {18011, "CWDModelDialog", 13028, 0, 0, 0.0, 0.035, kFloatEnd, 3, "between 0.000 and", "3.402823e+38"},
    // The table range of a Custom run, over the record's 0 to 350 in steps
    // of 10: From, To and the step.
    {9070, "ReportSettingsDialog", 2878, 0, 0, 0, 50, 350, 0, "between 0 and 350", "between 0 and 350"},
    {9070, "ReportSettingsDialog", 2879, 0, 0, 1, 100, 350, 0, "between 1 and 350", "between 1 and 350"},
    {9070, "ReportSettingsDialog", 2880, 0, 0, 0, 2.5, 10, 1, "between 0.0 and 10.0", "between 0.0 and 10.0",
     "The steps in the table must be larger than 0"},
};

// A record in Height mode that uses every group and the rows above that
// need no switch, each in columns of its own (200-254) clear of the
// walk's 1, 300 and 511.
BatchRcd WalkRecord(const std::string& input, const std::string& output) {
    BatchRcd r = MakeDefaultBatchRcd();
    for (int f = 0; f < INPUT_FIELD_COUNT; ++f) SetInputFieldRange(r, f, ColumnRange{0, -1, -1});
    SetPath(r.input_path, input);
    SetPath(r.output_path, output);
    r.output_chosen = 1;
    r.site_index_given = 0;
    r.SPECIES[0] = ColumnRange{1, 199, 201};
    r.HEIGHT[0] = ColumnRange{1, 203, 206};
    r.AGE = ColumnRange{1, 208, 210};
    r.SITE = ColumnRange{1, 212, 212};
    r.DENSITY = ColumnRange{1, 214, 218};
    r.PN = ColumnRange{1, 220, 220};
    r.CT_DENSITY = ColumnRange{1, 222, 225};
    r.CT_HEIGHT = ColumnRange{1, 227, 228};
    r.FERT_STARTAGE[0] = ColumnRange{1, 230, 232};
    r.VRAF_EDGE_TPYE = VRAF_EDGE_USER;
    r.VRAF_EDGE1 = ColumnRange{1, 234, 237};
    r.VRAF_PERC = ColumnRange{1, 239, 241};
    r.VRAF_HT = ColumnRange{1, 243, 245};
    r.BEC = ColumnRange{1, 247, 250};
    r.DECAY = ColumnRange{1, 252, 252};
    r.WASTE = ColumnRange{1, 253, 253};
    r.output_format = OUTPUT_FORMAT_CUSTOM;
    r.table_start = 0;
    r.table_end = 350;
    r.table_step = 10;
    r.table_range_given = 1;
    return r;
}

// Typed with the box's decimals, as a box of them takes it (no exponent).
std::string Typed(double v, int decimals) { return cfmt("%.*f", decimals, v); }

// What a box shows for a stored value.
std::string Shown(double v, int decimals) {
    return decimals == 0 ? cfmt("%.0f", v) : cfmt("%.*f", decimals, static_cast<double>(static_cast<float>(v)));
}

}  // namespace

// Every numeric box of the settings pages and coefficient dialogs: closed
// untouched it keeps every byte; an interior value and both ends are
// stored as typed and shown so on reopening; one beyond each end and one
// decimal more than the box shows are refused, naming the range, and keep
// every byte.
TEST_F(BatchWindowTest, EveryNumericBoxOfTheSettingsWalked) {
    BatchRcd base = WalkRecord(kStands + "/stands.dat", dir + "/walk.out");
    const std::string gvx = dir + "/walk.gvx";
    ASSERT_EQ(WriteBatchRecord(base, gvx), 0);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const BatchRcd opened = doc->Settings();
    for (const NumericBox& b : kNumericBoxes) {
        SCOPED_TRACE("box " + std::to_string(b.box));
        const bool coefficients = b.command == 18010 || b.command == 18011;
        const int close = coefficients ? IdOk : WIZARD_FINISH;
        // Types `typed` (nothing when null) and closes; answers whether the
        // dialog ended and the messages it gave.
        auto attempt = [&](const char* typed, bool& ended) {
            ended = false;
            ui.messages.clear();
            ui.answerMessages({IDNO});  // the run question, when it comes
            ui.answerDialog([&](Dialog& d) {
                // The walk names the class it walks: the census of the
                // dialogs holding numeric boxes finds it here.
                EXPECT_NE(std::string(typeid(d).name()).find(b.dialog), std::string::npos) << typeid(d).name();
                if (typed) {
                    if (b.switchOn) Click(d, b.switchOn);
                    d.setText(b.box, typed);
                    if (b.partner) d.setText(b.partner, typed);
                }
                // Shown, as the user sees it: a slider's refusal is told by
                // the dialog on the screen.
                appkit::testing::activate(&d);
                d.command(close);
                appkit::testing::processEvents();
                ended = d.result() != 0;
                if (!ended) d.command(IdCancel);
                return d.result();
            });
            Action(b.command)->trigger();
        };
        bool ended = false;
        // Untouched: no question, every byte kept.
        attempt(nullptr, ended);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(std::memcmp(&doc->Settings(), &opened, sizeof opened), 0);
        // Stored as typed and shown so.
        for (double v : {b.lowest, b.interior, b.highest}) {
            const std::string typed = Typed(v, b.decimals);
            SCOPED_TRACE(typed);
            attempt(typed.c_str(), ended);
            if (v == b.lowest && b.lowestCrossLimited) {
                // Taken by the box, refused by the page's check: nothing stored.
                EXPECT_FALSE(ended);
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_NE(ui.messages[0].text.find(b.lowestCrossLimited), std::string::npos) << ui.messages[0].text;
                EXPECT_EQ(std::memcmp(&doc->Settings(), &opened, sizeof opened), 0);
                continue;
            }
            EXPECT_TRUE(ended);
            std::string shown;
            ui.answerDialog([&](Dialog& d) {
                shown = d.text(b.box);
                d.command(IdCancel);
                return d.result();
            });
            Action(b.command)->trigger();
            EXPECT_EQ(shown, Shown(v, b.decimals));
            doc->Settings() = opened;
        }
        // Refused, naming the range; nothing stored.
        const double lowBeyond = b.decimals == 0 ? b.lowest - 1
                                 : b.lowest == 0 ? -std::pow(10.0, -b.decimals)
                                                 : b.lowest * 10;
        const double highBeyond = b.decimals == 0 ? b.highest + 1 : b.highest * 10;
        const std::string finer = b.decimals == 0 ? Typed(b.interior, 0) + ".5"
                                                  : cfmt("%.*f", b.decimals + 1, b.interior) + "1";
        const struct {
            std::string typed;
            const char* named;
        } refusals[] = {
            {Typed(lowBeyond, b.decimals), b.lowText}, {Typed(highBeyond, b.decimals), b.highText}, {finer, nullptr}};
        for (const auto& r : refusals) {
            SCOPED_TRACE(r.typed);
            attempt(r.typed.c_str(), ended);
            EXPECT_FALSE(ended);
            ASSERT_EQ(ui.messages.size(), 1u);
            if (r.named) {
                EXPECT_NE(ui.messages[0].text.find(r.named), std::string::npos) << ui.messages[0].text;
            }
            EXPECT_EQ(std::memcmp(&doc->Settings(), &opened, sizeof opened), 0);
        }
    }
}
