// bgrova with its window under the offscreen platform: start-up with each
// command-line form and the fatal checks, a parameter file opened and run
// with its output shown, the run-now question, the progress dialog and its
// Cancel, every menu command, the key tables, the coefficient dialogs by
// control id, printing, preferences, and the single-instance channel
// between two processes in both programs.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "aksystem.h"
#include "aktesting.h"
#include "batch_file.h"
#include "bgrova_app.h"
#include "bgrova_doc.h"
#include "bgrova_view.h"
#include "busy_dialog.h"
#include "coef_dialogs.h"
#include "command_line.h"
#include "conv_list.h"
#include "input_record.h"
#include "standsim.h"
#include "wizard.h"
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
        appkit::testing::processEvents();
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
    // output and error files in the test folder.
    std::string WriteGvx(const std::string& name, bool changedSinceRun, const std::string& input = kStands + "/stands.dat") {
        BatchRcd rec = MakeDefaultBatchRcd();
        std::string messages;
        EXPECT_TRUE(ReadFormatFile(kStands + "/stands.fmt", rec, true, &messages));
        SetPath(rec.input_path, input);
        SetPath(rec.output_path, dir + "/" + name + ".out");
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
    EXPECT_EQ(Action(24333)->text().toStdString(), "&Save Batch Processing\tCtrl+S");
    EXPECT_EQ(Action(18010)->text().toStdString(), "&Snag Coefficients...\tCtrl+S");
    EXPECT_TRUE(Action(24333)->shortcut().isEmpty());  // keys go through the key tables
    // Without a document: view commands, Save and Close are off; without the
    // settings wizard New is off too.
    for (int id : {18100, 24333, 24334, 24339, 18010, 18011, 18001, 24323})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(24331));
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
}

TEST_F(BatchWindowTest, FatalStartUpChecks) {
    QTemporaryDir empty, half;
    fs::copy_file(kBin + "/YieldTbl.Dbf", half.path().toStdString() + "/YieldTbl.Dbf");
    struct Case {
        std::string programDir;
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {empty.path().toStdString(), {},
         "DOS must contain a path to the 'YieldTbl.Dbf' database file or it must be in the directory '" +
             empty.path().toStdString() + "'!  Contact your System Administrator for assistance"},
        {half.path().toStdString(), {},
         "The directory " + half.path().toStdString() +
             " must contain both the 'SpecTrt.Dbf' and 'YieldTbl.Dbf' database files!  Contact your System "
             "Administrator for assistance."},
        {kBin, {dir + "/none.dat", dir + "/out.txt"}, "Command line parameters are incorrect."},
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
    EXPECT_EQ(ui.messages.back().text, "Warnings or errors occurred during this batch.\nMessages are located in the "
                                       "following file:\n'" + dir + "/param.err'");
    const std::string errors = ReadFile(dir + "/param.err");
    EXPECT_EQ(errors.rfind("Running batch: *** Unsaved at runtime ***\r\n", 0), 0u) << errors.substr(0, 80);
    EXPECT_EQ(errors.find("Format file:"), std::string::npos);
}

// --- documents, runs and the output view ---------------------------------------------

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

TEST_F(BatchWindowTest, OutputViewCutsLongLinesWithTheNotice) {
    const std::string gvx = WriteGvx("long", false);
    std::ofstream(dir + "/long.out", std::ios::binary) << "short\r\r\n" << std::string(1030, 'x') << "\r\nafter\r\n";
    EXPECT_EQ(Start({gvx}), -1);
    TBGrovaView* view = ViewOf(app->currentDocument());
    ASSERT_NE(view, nullptr);
    const std::string path = dir + "/long.out";
    char noticePath[128];
    std::snprintf(noticePath, sizeof noticePath, "*** %-55s ***", path.c_str());
    const std::string border = "***                                                         ***";
    EXPECT_EQ(view->GetText(), "short\n" + std::string(1022, 'x') + "\nafter\n\n" + border + "\n" +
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
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "BatchGROVA");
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
    EXPECT_EQ(probe.messages[0].text, "The output file \"" + dir + "/missing/folder/x.out\" could not be opened!");
    EXPECT_EQ(probe.boxes, 1);
    EXPECT_EQ(probe.busyShown, 0);
}

// --- commands ------------------------------------------------------------------------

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
    ASSERT_FALSE(ui.urls.empty());
    EXPECT_NE(ui.urls.back().find("help/bgrova/index.html"), std::string::npos);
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
    qputenv("APPKIT_INSTANCE_TAG", QByteArray("bgrova-test-none-") + QByteArray::number(QCoreApplication::applicationPid()));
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
    EXPECT_EQ(pages, (std::vector<int>{5001, 5002, 5003, 8000, 7000, 5010, 5007, 5004, 12140, 10190, 5006, 5008, 5009}));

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
    ASSERT_FALSE(ui.urls.empty());
    EXPECT_NE(ui.urls.back().find("30578.html"), std::string::npos) << ui.urls.back() << " of " << ui.urls.size();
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
    // Elsewhere in the frame Ctrl+S saves (the document is unchanged:
    // the manager says so).
    app->frame()->toolBar(220)->setFocus();
    appkit::testing::processEvents();
    doc->setDirty(true);
    doc->core().SetModified(true);
    QTest::keyClick(app->frame()->toolBar(220), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui.dialogs.size(), 2u);
    EXPECT_FALSE(doc->isDirty());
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
        d.setText(2404, "0.5");
        d.setSelIndex(2407, 3);
        d.notify(2407, Event::SelChange);
        EXPECT_EQ(d.text(2402), "5.0000");
        d.command(101);
        EXPECT_EQ(d.text(2401), "0.6620");
        EXPECT_EQ(d.text(2402), "0.1460");
        d.setText(2403, "abc");  // not a number: 0
        d.command(IdOk);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(s.snag_coefs[0].coef[3], 0.5f);
    EXPECT_FLOAT_EQ(s.snag_coefs[3].coef[1], 0.146f);
    EXPECT_FLOAT_EQ(s.snag_coefs[3].coef[2], 0.0f);
    EXPECT_FLOAT_EQ(s.snag_coefs[17].coef[0], 9.0f);
    for (int r : {1, 2, 4, 16}) EXPECT_EQ(std::memcmp(&s.snag_coefs[r], &before.snag_coefs[r], sizeof s.snag_coefs[r]), 0) << r;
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
    EXPECT_TRUE(ui.messages.empty());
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
    EXPECT_EQ(labelAfterBrowse, "1");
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
}

TEST_F(BatchWindowTest, WizardWalksThePagesItHasAndRunsOnFinish) {
    const std::string gvx = WriteGvx("walk", false);
    ASSERT_EQ(Start({gvx}), -1);
    TBGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> seen;
    bool nextOnLast = true;
    // 5001 Next, 5007 Back, 5001 Next, 5007 Browse + Next, 5004 Timber
    // Supply without errors, Finish.
    ui.answerDialog([&](Dialog& d) { seen.push_back(d.objectName().toStdString()); d.command(WIZARD_NEXT); return d.result(); });
    ui.answerDialog([&](Dialog& d) { seen.push_back(d.objectName().toStdString()); d.command(WIZARD_BACK); return d.result(); });
    ui.answerDialog([&](Dialog& d) { seen.push_back(d.objectName().toStdString()); d.command(WIZARD_NEXT); return d.result(); });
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
        nextOnLast = d.isEnabled(WIZARD_NEXT);
        d.setCheck(OutputVariablesDialog::IdTimber, true);
        d.setCheck(OutputVariablesDialog::IdErrors, false);
        d.command(WIZARD_FINISH);
        return d.result();
    });
    ui.answerMessages({IDYES});
    Action(18001)->trigger();
    EXPECT_EQ(seen, (std::vector<std::string>{"dlg5001", "dlg5007", "dlg5001", "dlg5007", "dlg5004"}));
    EXPECT_FALSE(nextOnLast);  // no later page in this build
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
    const QImage page = RenderPage(printout, 1, printer.printableSize(), printer.qprinter().resolution(), QSize(850, 1100));
    int firstInk = -1;
    for (int y = 0; y < page.height() && firstInk < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                firstInk = y;
                break;
            }
    EXPECT_GT(firstInk, 20);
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
            other.waitForFinished(3000);
        }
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
    bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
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
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return other.state() == QProcess::NotRunning && !app->documents().empty(); }));
    EXPECT_EQ(other.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(other.exitCode(), 0);
    ASSERT_EQ(app->documents().size(), 1u);
    EXPECT_EQ(app->documents()[0]->path(), gvx);
}

TEST_F(TwoProcessTest, ARunningBgrovaAnswersAndAWindowlessRunNeverAsksIt) {
    // The first copy: the real program, waiting in its about box.
    other.setProcessEnvironment(ChildEnv());
    other.setWorkingDirectory(QString::fromStdString(dir));
    other.start(QString::fromStdString(kBin + "/bgrova"), {});
    ASSERT_TRUE(other.waitForStarted(5000));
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
    ASSERT_TRUE(other.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([] { return SingleInstance::sendActivate("wingrova", 200); }));

    // bgrova in a folder without wingrova: reaching the running one is the
    // only way to succeed without the message.
    QTemporaryDir folder;
    const std::string p = folder.path().toStdString();
    fs::copy_file(kBin + "/YieldTbl.Dbf", p + "/YieldTbl.Dbf");
    fs::copy_file(kBin + "/SpecTrt.Dbf", p + "/SpecTrt.Dbf");
    ui.answerDialogs({IDOK});
    ASSERT_EQ(Start({}, p), -1);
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
    Action(32515)->trigger();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(WaitFor([&] { return fs::exists(mark); }, 5000));
}

}  // namespace
