// wingrova as a windowed program under the offscreen platform: start-up
// with each command-line form, a new stand through the input chain, views
// that follow changes, save and reopen, printing to PDF, text export with
// each delimiter, the exit prompt, and the fatal database checks.
#include <pwd.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "about_dialog.h"
#include "aktesting.h"
#include "offscreen_app.h"
#include "app.h"
#include "comma_locale.h"
#include "desc_view.h"
#include "document.h"
#include "fileio.h"
#include "grova_docmanager.h"
#include "inifile.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"
#include "text_export.h"
#include "text_view.h"
#include "unaligned.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

const std::string kBin = SUITE_BINARY_DIR "/bin";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A table view whose writer shows the delimiter it was given.
class DelimiterView : public WinGrovaView {
public:
    explicit DelimiterView(WinGrovaDocument& doc) : WinGrovaView(doc, 99) { FillText(); }
    std::string ViewName() const override { return "Test Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override {
        const char* end = lineEnd ? lineEnd : "\r\n";
        if (withTitle) out << "TITLE" << end;
        out << "a" << (delimiter ? delimiter : "<null>") << "b" << end;
        out << "headings=" << rec->input.column_headings << end;
    }
};

// A table view of one line of `width` digits.
class WideView : public WinGrovaView {
public:
    WideView(WinGrovaDocument& doc, int width) : WinGrovaView(doc, 98), width_(width) { FillText(); }
    std::string ViewName() const override { return "Wide Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables*, const char*, const char* lineEnd, bool) override {
        for (int i = 0; i < width_; ++i) out << static_cast<char>('0' + i % 10);
        out << (lineEnd ? lineEnd : "\r\n");
    }

private:
    int width_;
};

class GrovaAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!offscreen::SampleDatabaseBuilt()) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        offscreen::WriteSettings(dir);
        WinGrovaView::Clock() = [] { return std::time_t(1096977600); };  // Oct  5 2004 12:00 UTC
        Metric = 1;
    }
    void TearDown() override {
        app.reset();
        appkit::testing::processEvents();
    }
    void WriteIni(const std::string& text) { std::ofstream(dir + "/wingrova.ini") << text; }
    GrovaApp::Environment Env(const std::string& programDir = kBin) { return offscreen::Environment(dir, programDir); }
    int Start(const std::vector<std::string>& args, const std::string& programDir = kBin) {
        app = std::make_unique<GrovaApp>(Env(programDir));
        return app->Start(args);
    }
    // A new stand through the chain (the stand description settings answered OK).
    WinGrovaDocument* NewStand() {
        ui.answerDialog([](Dialog& d) {
            d.setCheck(2891, true);
            d.command(IdOk);
            return d.result();
        });
        app->frame()->routeCommand(CmFileNew);
        appkit::testing::processEvents();
        return app->currentDocument();
    }
    std::string ViewText(WinGrovaDocument* doc, int kind = 0) {
        auto* v = dynamic_cast<WinGrovaView*>(doc->QueryViews(vnIsViewKind, kind));
        return v ? v->GetText() : std::string("<no view>");
    }
    WinGrovaView* HeaderView(WinGrovaDocument* doc) {
        return dynamic_cast<WinGrovaView*>(doc->QueryViews(vnIsViewKind, 0));
    }
    // A new stand of lodgepole pine at site index 20, 1,600 planted and
    // thinned commercially to 500, with the long stand section of the
    // description (its treatments); the record's input.
    InRcd* ThinnedPineStand() {
        WinGrovaDocument* doc = NewStand();
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        InRcd& in = doc->record().input;
        PlantedSpecies(in, "PLI ", 20);
        in.Est = 1600;
        in.Trt = 0;
        in.CTrt = 500;
        in.stand_summary = 0;  // the long stand section, with its treatments
        in.stand_breakdown[3] = 1;
        return &in;
    }
    // The stand's one species: `code` planted at site index `si`.
    static void PlantedSpecies(InRcd& in, const char* code, float si) {
        SPECIES_DESC& sp = in.species[0];
        auto setText = [](char* field, std::size_t size, const char* text) {
            std::memset(field, 0, size);
            std::memcpy(field, text, std::min(size, std::strlen(text)));
        };
        setText(sp.code, sizeof sp.code, code);
        setText(sp.SCd, sizeof sp.SCd, code);
        setText(sp.Identity, sizeof sp.Identity, GetSpeciesName(code));
        sp.options = SpeciesOptions{};
        GetOptName(code, &sp.options);
        sp.version = static_cast<int16_t>(GetSpeciesVersion(code));
        sp.comp = 100;
        sp.site_index = si;
        sp.regen = 'P';
        sp.stock_height = GetDefaultStockHeight(code);
        in.regen_type = 'P';
        in.num_species = 1;
    }
    std::string SavedStand(const std::string& name) {
        WinGrovaDocument* doc = NewStand();
        EXPECT_NE(doc, nullptr);
        const std::string path = dir + "/" + name;
        ui.answerFile(path);
        app->frame()->routeCommand(CmFileSave);
        return path;
    }

    QTemporaryDir tmp;
    std::string dir;
    ScriptedUi ui;
    std::unique_ptr<GrovaApp> app;
};

// Every message the document manager can show has its text.
TEST_F(GrovaAppTest, EveryManagerMessageHasItsText) {
    app = std::make_unique<GrovaApp>(Env());
    for (int id : DocManager::kMessageIds) EXPECT_TRUE(HasString(id)) << id;
}

// Shown for real. The start-up prompt asks its question above the two
// choices; the exit prompt's two lines stand beside the question icon, not
// pushed to the right by the row of five buttons.
TEST_F(GrovaAppTest, StartUpAndExitPromptsReadAsQuestions) {
    auto label = [](QWidget& w, const char* text) -> QLabel* {
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text() == text) return l;
        return nullptr;
    };
    auto at = [](QWidget& window, QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };

    PrefaceChoice choice{0, false};
    PrefaceDialog preface(nullptr, choice);
    ASSERT_TRUE(appkit::testing::activate(&preface));
    QLabel* question = label(preface, "Would you like to...");
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    const QRect create = at(preface, preface.ctl(2635));
    EXPECT_LE(at(preface, question).bottom(), create.top()) << "the question comes first";
    EXPECT_LE(at(preface, question).left(), create.left());

    ShutDownDlg shutDown(nullptr, "UnNamed1");
    ASSERT_TRUE(appkit::testing::activate(&shutDown));
    QLabel* icon = nullptr;
    for (QLabel* l : shutDown.findChildren<QLabel*>())
        if (!l->pixmap().isNull()) icon = l;
    ASSERT_NE(icon, nullptr);
    // Where the icon is drawn (a label draws its picture at its left).
    ASSERT_TRUE(icon->alignment() & Qt::AlignLeft);
    const int iconRight = at(shutDown, icon).left() + icon->contentsRect().left() +
                          static_cast<int>(icon->pixmap().deviceIndependentSize().width());
    for (const char* text : {"The table has been changed.", "Do you want to save the changes?"}) {
        SCOPED_TRACE(text);
        QLabel* line = label(shutDown, text);
        ASSERT_NE(line, nullptr);
        const QRect lineAt = at(shutDown, line);
        // Beside the icon: the gap is the layout's spacing, a few pixels.
        EXPECT_GT(lineAt.left(), iconRight);
        EXPECT_LE(lineAt.left() - iconRight, 20);
        // The text itself starts where its label does.
        EXPECT_TRUE(line->alignment() & Qt::AlignLeft);
    }
}

TEST_F(GrovaAppTest, StartsWithAboutAndThePrefaceThenNew) {
    WriteIni("[Preferences]\nPreface Default=0\n");
    ui.answerDialogs({IDOK});        // about
    ui.answerDialog([](Dialog& d) {  // preface: New, do not show again
        d.setCheck(2635, true);
        d.setCheck(2637, true);
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialogs({IDOK});  // the new stand's description settings
    EXPECT_EQ(Start({}), -1);
    appkit::testing::processEvents();
    ASSERT_GE(ui.dialogs.size(), 3u);
    EXPECT_EQ(ui.dialogs[0], "dlg10000");
    EXPECT_EQ(ui.dialogs[1], "dlg10170");
    EXPECT_EQ(ui.dialogs[2], "dlg10310");
    EXPECT_TRUE(app->prefs.skipPreface);
    ASSERT_EQ(app->documents().size(), 1u);
    EXPECT_EQ(app->documents()[0]->title(), "UnNamed1");
    EXPECT_EQ(app->frame()->windowTitle().toStdString(), "GROVA Version 3.2");
    EXPECT_EQ(app->frame()->statusText(), "Metric");
    for (int id : {24331, 24332, 207, 227, 228, 24338, 212, 213,   203,  204, 222,
                   223,   224,   229, 232, 233, 236,   226, 10414, 3011, 3009})
        EXPECT_NE(app->frame()->action(id), nullptr) << id;
    // With the stand's view in the menus, each key they show is one command's.
    EXPECT_EQ(appkit::testing::sharedMenuKeys(app->frame()->menuBar()), std::vector<std::string>{});
    // The preferences go back to the settings file at the end.
    app->Shutdown();
    Profile p("Preferences", (dir + "/wingrova.ini").c_str());
    EXPECT_EQ(p.GetString("Skip Preface"), "ON");
    EXPECT_EQ(p.GetString("Units"), "Metric");
    EXPECT_EQ(p.GetString("Font Size"), "13");
}

// A stand takes what it needs of the program from the context it is made
// with: here one of its own beside the running program, whose own new-stand
// number is left alone.
TEST_F(GrovaAppTest, ANewStandWorksForTheProgramItIsGiven) {
    ASSERT_EQ(Start({}), -1);
    struct OtherProgram : GrovaContext {
        appkit::Frame* frame() const override { return nullptr; }
        Vexlor_Engine* engine() const override { return programEngine; }
        appkit::Printer& printer() override { return pages; }
        int& printsInProgress() override { return printing; }
        Vexlor_Engine* programEngine = nullptr;
        appkit::Printer pages;
        int printing = 0;
    } other;
    other.programEngine = app->engine();
    other.iniPath = app->iniPath;
    other.newDocumentCounter = 7;
    const int programCounter = app->newDocumentCounter;
    ui.answerDialogs({IDOK});  // the new stand's description settings
    WinGrovaDocument doc(&other);
    ASSERT_TRUE(doc.InitDoc());
    EXPECT_EQ(doc.title(), "UnNamed7");
    EXPECT_EQ(other.newDocumentCounter, 8);
    EXPECT_EQ(app->newDocumentCounter, programCounter);
    EXPECT_NE(doc.record().num_rows, -1);  // the chain ran to the end and the model ran
}

TEST_F(GrovaAppTest, CancelledNewStandLeavesNoDocumentAndViewsFollowChanges) {
    ASSERT_EQ(Start({}), -1);
    ui.answerDialogs({IDCANCEL});
    app->frame()->routeCommand(CmFileNew);
    appkit::testing::processEvents();
    EXPECT_TRUE(app->documents().empty());
    EXPECT_TRUE(ui.messages.empty());

    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_GT(doc->record().num_rows, 0);
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_STAND_DESCRIPTION);
    EXPECT_EQ(doc->title(), "UnNamed1");  // the cancelled one used no number
    // Menu items of commands that also have a tool button carry their text.
    EXPECT_EQ(app->frame()->action(CmFileSave)->text().toStdString(), "&Save");
    EXPECT_EQ(app->frame()->action(CmExport)->text().toStdString(), "&Export...");
    const std::string metric = ViewText(doc);
    // The same publisher as bgrova's banners.
    EXPECT_NE(metric.find("AGENCY  : Brackenfold Forest Yield Service   GROVA Version 3.2"), std::string::npos);
    EXPECT_NE(metric.find("PROJECT : Experimental"), std::string::npos);
    EXPECT_NE(metric.find("STAND\n"), std::string::npos);
    EXPECT_NE(metric.find("Site Index = 20.00"), std::string::npos);
    // Imperial display rewrites every view.
    app->frame()->routeCommand(CmImperial);
    EXPECT_EQ(Metric, 0);
    EXPECT_EQ(app->frame()->statusText(), "Imperial");
    const std::string imperial = ViewText(doc);
    EXPECT_NE(imperial.find("Site Index = 65.60"), std::string::npos);
    EXPECT_NE(imperial.find("trees/a"), std::string::npos);
    app->frame()->routeCommand(CmMetric);
    EXPECT_EQ(ViewText(doc), metric);
    // A change of the description settings (species summary) shows at once.
    ui.answerDialog([](Dialog& d) {
        d.setCheck(2890, true);
        d.command(IdOk);
        return d.result();
    });
    HeaderView(doc)->CmEditViewParameters();
    EXPECT_EQ(int{doc->record().input.species_summary}, 1);
    EXPECT_NE(ViewText(doc), metric);
}

// The thinning's removal is the stand before less the stand after as the
// tables show them, in the units shown: switching units runs the stands
// again. Coastal Douglas-fir, site index 20, 1,200 planted, spaced to 800
// and thinned to 450 at 16 m (52.5 ft): total volume 0.0+ and 7.5+ and
// merchantable 7.5+, each whole in m3/ha and in ft3/a (m3/ha x 35.32 /
// 2.471). (Run in metric and shown in imperial, the removal was whole
// cubic metres converted: 472 ft3/a removed of 2,365 before and 1,883
// after.)
TEST_F(GrovaAppTest, TheThinningsRemovalFollowsTheUnitsShown) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    Document_Output_Tables& rec = doc->record();
    InRcd& in = rec.input;
    PlantedSpecies(in, "FDC ", 20);
    in.species[0].curve = static_cast<int16_t>(rec.si_engine->SI_CodeToCurveIndex("FDC ", 'P'));
    in.Est = 1200;
    in.Trt = 800;
    in.CTrt = 450;
    in.CTHt = 16;
    UpdateStockingAge(&rec);
    UpdateEstTrt(&rec);
    doc->Run();
    ASSERT_EQ(int{rec.ct_height_overflow}, 0);
    for (const bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "metric" : "imperial");
        app->frame()->routeCommand(metric ? CmMetric : CmImperial);
        int ct = -1;
        for (int i = 1; i < rec.num_rows; ++i)
            if (std::fabs(rec.row_height[i] - in.CTHt) < 1e-3f && rec.row_age[i] == rec.row_age[i - 1]) ct = i;
        ASSERT_GT(ct, 0);
        const double f = metric ? 1.0 : 35.32 / 2.471;
        auto shown = [&](int r, int c) { return std::round(rec.rows[r][c] * f); };
        for (const int c : {COL_TOTAL_VOLUME, COL_TOTAL_VOLUME_75, COL_MERCH_VOLUME_75})
            EXPECT_EQ(shown(rec.ct_row, c), shown(ct - 1, c) - shown(ct, c)) << "column " << c;
    }
}

TEST_F(GrovaAppTest, SavesReopensAndRefusesASecondCopy) {
    ASSERT_EQ(Start({}), -1);
    const std::string path = SavedStand("stand.grv");
    WinGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(doc->title(), "stand.grv");
    EXPECT_EQ(std::filesystem::file_size(path), INRCD_SIZE);
    const std::string before = ViewText(doc);
    app->frame()->routeCommand(CmFileClose);
    appkit::testing::processEvents();
    EXPECT_TRUE(app->documents().empty());

    ui.answerFile(path);
    app->frame()->routeCommand(CmFileOpen);
    appkit::testing::processEvents();
    ASSERT_EQ(app->documents().size(), 1u);
    doc = app->documents()[0];
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(ViewText(doc), before);
    // Opening it again raises the open one.
    ui.answerFile(path);
    app->frame()->routeCommand(CmFileOpen);
    EXPECT_EQ(app->documents().size(), 1u);
    // A recent-file choice too.
    app->manager().OpenPath(path);
    EXPECT_EQ(app->documents().size(), 1u);
}

// A Save As that fails says why first (the folder is missing), not the
// advice about the network drive; while its box is up and after it, the
// window still names the stand's own file, which keeps its bytes.
TEST_F(GrovaAppTest, AFailedSaveAsSaysWhyFirstAndKeepsTheCaption) {
    ASSERT_EQ(Start({}), -1);
    const std::string path = SavedStand("stand.grv");
    app->frame()->routeCommand(CmFileClose);
    appkit::testing::processEvents();
    ui.answerFile(path);
    app->frame()->routeCommand(CmFileOpen);
    appkit::testing::processEvents();
    WinGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    auto caption = [&] { return HeaderView(doc)->child()->windowTitle().toStdString(); };
    const std::string before = caption();
    ASSERT_NE(before.find("stand.grv"), std::string::npos);
    struct WatchingUi : ScriptedUi {
        std::function<void()> onMessage;
        int messageBox(QWidget* owner, const std::string& caption, const std::string& text, Icon icon,
                       Buttons buttons) override {
            if (onMessage) onMessage();
            return ScriptedUi::messageBox(owner, caption, text, icon, buttons);
        }
    } watching;
    std::string whileUp;
    watching.onMessage = [&] { whileUp = caption(); };
    const std::string missing = dir + "/gone/other.grv";
    watching.answerFile(missing);
    app->frame()->routeCommand(CmFileSaveAs);
    ASSERT_EQ(watching.messages.size(), 1u);
    EXPECT_EQ(watching.messages[0].caption, "GROVA Error");
    EXPECT_EQ(watching.messages[0].text, "'" + missing + "'\n\nUnable to write the above file.\n\nCannot write " +
                                             missing + ": the folder " + dir +
                                             "/gone does not exist; choose an existing folder");
    EXPECT_EQ(whileUp, before);
    EXPECT_EQ(caption(), before);
    EXPECT_EQ(doc->path(), path);
    EXPECT_EQ(std::filesystem::file_size(path), INRCD_SIZE);
}

TEST_F(GrovaAppTest, SavesThroughALinkKeepsTheModeAndLeavesAReadOnlyFile) {
    namespace fs = std::filesystem;
    ASSERT_EQ(Start({}), -1);
    fs::create_directory(dir + "/share");
    const std::string real = SavedStand("share/stand.grv");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    app->frame()->routeCommand(CmFileClose);
    appkit::testing::processEvents();
    const std::string link = dir + "/stand.grv";
    fs::create_symlink("share/stand.grv", link);
    ui.answerFile(link);
    app->frame()->routeCommand(CmFileOpen);
    appkit::testing::processEvents();
    ASSERT_EQ(app->documents().size(), 1u);
    WinGrovaDocument* doc = app->documents()[0];
    std::ofstream(real, std::ios::binary | std::ios::trunc) << "old";
    // A save killed midway left its temporary beside the real file (its
    // process, 2147483646, runs no more): the next save removes it.
    fileio::WriterId ended = fileio::ThisWriter();
    ended.pid = 2147483646;
    const std::string stale = dir + "/share/" + fileio::TemporaryName("stand.grv", ended, "Ab12Cd");
    std::ofstream(stale) << "half a stand";
    doc->setDirty(true);
    EXPECT_TRUE(app->manager().Save(*doc));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(real), INRCD_SIZE);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A read-only stand file is not replaced; the save says so.
    std::ofstream(real, std::ios::binary | std::ios::trunc) << "old";
    fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ui.messages.clear();
    doc->setDirty(true);
    EXPECT_FALSE(app->manager().Save(*doc));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "'" + link + "'\n\nUnable to write the above file.\n\n" + link +
                                       " is read-only: it is yours, and its permissions do not let you write it; save "
                                       "a copy under another name, or give yourself permission to write it first");
    EXPECT_EQ(ReadFile(real), "old");
    EXPECT_TRUE(doc->isDirty());
}

// Another user's link in a shared sticky folder (as in /tmp) is not
// followed by any save: the project, the default stand settings and an
// export each refuse it, and their boxes say why beneath their own text.
TEST_F(GrovaAppTest, SavesRefuseAnotherUsersLinkInASharedFolderAndSayWhy) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    ASSERT_EQ(Start({}), -1);
    const std::string notes = dir + "/notes.txt";
    std::ofstream(notes) << "the user's notes";
    const std::string shared = dir + "/shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    auto planted = [&](const std::string& name) {
        const std::string link = shared + "/" + name;
        fs::create_symlink(notes, link);
        EXPECT_EQ(::lchown(link.c_str(), 4321, 4321), 0);
        return link;
    };
    const passwd* planter = ::getpwuid(4321);
    const std::string owner = planter ? planter->pw_name : "user 4321";
    auto why = [&](const std::string& link) {
        return "\n\nCannot follow " + link + ": it is another user's link (owned by " + owner +
               ") in a folder that others may write, pointing to " + notes +
               "; only your own links and root's are followed there: write under the name it points to, or choose "
               "another name or folder";
    };

    // The project.
    const std::string grv = planted("stand.grv");
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    ui.messages.clear();
    ui.answerFile(grv);
    app->frame()->routeCommand(CmFileSaveAs);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
    EXPECT_EQ(ui.messages[0].text, "'" + grv + "'\n\nUnable to write the above file." + why(grv));

    // The default stand settings (Make Default) in a settings file reached
    // through such a link: the file is not read (the settings notice says
    // why) and so not written either.
    const std::string ownIni = app->iniPath;
    app->iniPath = planted("wingrova.ini");
    ui.messages.clear();
    app->frame()->routeCommand(CmMakeDefault);
    const std::string notUsed = "The settings file " + app->iniPath +
                                " is not used: it is a link of another user (user id 4321) in a folder that other "
                                "users may write.";
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
    EXPECT_EQ(ui.messages[0].text, notUsed);
    EXPECT_EQ(ui.messages[1].caption, "GROVA Error");
    EXPECT_EQ(ui.messages[1].text, "'" + app->iniPath + "'\n\nUnable to write the above file.\n\n" + notUsed);
    app->iniPath = ownIni;

    // An export.
    const std::string txt = planted("table.txt");
    ui.answerDialogs({IDOK});
    ui.answerFile(txt);
    ui.answerMessages({IDYES});  // (the name leads to a file: replace it?)
    ui.messages.clear();
    EXPECT_FALSE(HeaderView(doc)->ExportTable());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, "GROVA Error");
    EXPECT_EQ(ui.messages[1].text, "Unable to open file." + why(txt));

    EXPECT_EQ(ReadFile(notes), "the user's notes");
}

TEST_F(GrovaAppTest, AReadOnlySettingsFileIsLeftAloneAndToldOnce) {
    const appkit::testing::ReadOnlySettings settings(dir + "/wingrova.ini");
    ASSERT_EQ(Start({}), -1);
    SavedStand("one.grv");  // the recent-files list is written
    SavedStand("two.grv");
    app.reset();  // the preferences are written at the end
    EXPECT_EQ(settings.KeptAndToldOnce(ui, "GROVA Warning"), "");
}

// A user of the Turkish locale, whose C library keeps 'i' and 'I' as they
// are in capitals: the metric units the program wrote ("Units=Metric") read
// as metric, and the settings file comes back byte for byte.
TEST_F(GrovaAppTest, UnderTheTurkishLocaleTheUnitsReadAsWrittenAndTheSettingsStay) {
    const std::string ini = dir + "/wingrova.ini";
    ASSERT_EQ(Start({}), -1);
    app.reset();  // the settings file in the program's own form
    const std::string written = ReadFile(ini);
    ASSERT_NE(written.find("Units=Metric"), std::string::npos) << written;

    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    Metric = 0;
    ASSERT_EQ(Start({}), -1);
    EXPECT_EQ(Metric, 1);
    EXPECT_EQ(app->frame()->statusText(), "Metric");
    app.reset();
    EXPECT_EQ(ReadFile(ini), written);
}

// wingrova.ini with lines the user wrote: a weight no font has and the
// units in small letters. The note names the weight used and why; quit
// with nothing changed, the file is the same, byte for byte.
TEST_F(GrovaAppTest, StartAndQuitKeepEverySettingsLineTheUserDidNotChange) {
    ForgetSettingsValueNotes();
    const std::string ini = dir + "/wingrova.ini";
    ASSERT_EQ(Start({}), -1);
    app.reset();  // the settings file in the program's own form
    std::string text = ReadFile(ini);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Units=Metric", "Units = metric"},
                                   {"Font Weight=400", "Font Weight = 4,5"}}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), to);
    }
    WriteIni(text);
    ui.messages.clear();
    Metric = 0;
    ASSERT_EQ(Start({}), -1);
    EXPECT_EQ(Metric, 1);
    EXPECT_EQ(app->displayFont.weight(), 400);
    std::vector<std::string> notes;
    for (const auto& m : ui.messages)
        if (m.text.rfind("These settings are not read as they are written:", 0) == 0) notes.push_back(m.text);
    EXPECT_EQ(notes, (std::vector<std::string>{"These settings are not read as they are written:\n" + ini +
                                               ", [Preferences] Font Weight=4,5: 4 is outside the weights a font "
                                               "has (100 to 900); 400 is used."}));
    app.reset();
    EXPECT_EQ(ReadFile(ini), text);
}

// The site-index curve choices as a user wrote them: a version and curves
// with a zero or a sign before them, and a curve no curve of its species.
// The start says which text of which file was not taken and the curve
// used; a quit with nothing changed keeps every line, byte for byte.
TEST_F(GrovaAppTest, StartAndQuitKeepTheCurveChoicesTheUserWrote) {
    const std::string ini = dir + "/wingrova.ini";
    ASSERT_EQ(Start({}), -1);
    app.reset();  // the settings file in the program's own form
    const std::string text = ReadFile(ini) +
                             "[Vexlor Engine Defaults]\r\nVersion = 0120\r\nFDI Natural = 016\r\n"
                             "PLI Natural = +26\r\nFDC Natural = 999\r\n";
    WriteIni(text);
    ui.messages.clear();
    ASSERT_EQ(Start({}), -1);
    std::vector<std::string> warnings;
    for (const auto& m : ui.messages) warnings.push_back(m.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{"The curve chosen for FDC Natural in " + ini +
                                                  ", \"999\", is not valid; the default curve 14, FDC Coastal "
                                                  "Douglas-fir (model A), is used.\n"}));
    app.reset();
    EXPECT_EQ(ReadFile(ini), text);
}

// A settings save that fails (here the folder of the settings file is gone)
// is told in a box, once, with the system's reason.
TEST_F(GrovaAppTest, ASettingsSaveThatFailsIsTold) {
    namespace fs = std::filesystem;
    const std::string work = dir + "/work", ini = work + "/wingrova.ini";
    fs::create_directory(work);
    std::ofstream(ini) << "[Preferences]\nSkip Preface=ON\n";
    GrovaApp::Environment e = Env();
    e.cwd = work;
    app = std::make_unique<GrovaApp>(e);
    ASSERT_EQ(app->Start({}), -1);
    ASSERT_EQ(app->iniPath, ini);
    fs::remove_all(work);
    SavedStand("one.grv");  // the recent-files list is written
    app.reset();            // the preferences are written at the end
    std::vector<std::string> told;
    for (const auto& m : ui.messages)
        if (m.text.rfind("The settings could not be saved to " + ini + ".", 0) == 0) {
            told.push_back(m.text);
            EXPECT_EQ(m.caption, "GROVA Warning");
            EXPECT_EQ(m.icon, Icon::Warning);
        }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The settings could not be saved to " + ini + ".\n\nCannot write " + ini + ": the folder " +
                           ini.substr(0, ini.rfind('/')) + " does not exist; choose an existing folder");
}

// A settings file in the current folder that another user may have put
// there is not used, and a box says so once the window is there; one
// larger than any settings file neither.
TEST_F(GrovaAppTest, ASettingsFileAnotherUserMayHavePlacedIsNotUsedAndToldWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
    namespace fs = std::filesystem;
    const std::string ini = dir + "/wingrova.ini";
    WriteIni("[Preferences]\nSkip Preface=ON\nUnits=IMPERIAL\n");
    ASSERT_EQ(::chown(ini.c_str(), 4321, 4321), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
    const std::string text = ReadFile(ini);
    // A program folder of the test's own, so that the program folder's
    // settings file it falls back on is the test's too.
    const std::string prog = dir + "/prog";
    fs::create_directory(prog);
    for (const char* f : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) fs::create_symlink(kBin + "/" + f, prog + "/" + f);
    ASSERT_EQ(Start({}, prog), -1);
    EXPECT_EQ(app->iniPath, prog + "/wingrova.ini");
    EXPECT_EQ(Metric, 1);  // not the planted imperial units
    app.reset();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "The settings file " + ini +
                                       " is not used: it belongs to another user (user id 4321) and lies in a folder "
                                       "that other users may write.");
    EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
    EXPECT_EQ(ReadFile(ini), text);
}

// wingrova.ini as a user may keep it: saved with a byte-order mark, a
// size and a precision the program would not write, a discount rate with a
// decimal comma. The preferences are read; their notes show in one box
// once the window is up, the defaults' notes in one box at the first new
// stand (not at the second); at exit the texts the user wrote stay and no
// second section is added.
TEST_F(GrovaAppTest, SettingsNumbersNotReadWholeAreToldOnceAndKept) {
    ForgetSettingsValueNotes();
    const std::string ini = dir + "/wingrova.ini";
    const std::string prefs =
        "\xEF\xBB\xBF[Preferences]\nSkip Preface=ON\nUnits=Imperial\nFont Size=13.7\nTableSpec Precision=7\n";
    WriteIni(prefs + "[Economic Analysis Defaults]\nPerannum Discount Rate=4,5\n");
    const std::string heading = "These settings are not read as they are written:\n";
    auto told = [&] {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages)
            if (m.text.rfind(heading, 0) == 0) {
                EXPECT_EQ(m.caption, "GROVA Warning");
                EXPECT_EQ(m.icon, Icon::Warning);
                texts.push_back(m.text);
            }
        return texts;
    };
    if (const char* shots = std::getenv("WINGROVA_NOTE_SHOTS")) {
        // The real box, pictured: every message box that shows is saved and
        // answered; other windows are closed.
        QtUiServices real;
        UiServices* scripted = setUi(&real);
        int shot = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                box->grab().save(
                    QString::fromStdString(std::string(shots) + "/note" + std::to_string(++shot) + ".png"));
                box->accept();
            } else if (auto* d = qobject_cast<QDialog*>(w)) {
                d->reject();
            }
        });
        poll.start(200);
        Metric = 1;
        ASSERT_EQ(Start({}), -1);
        app->frame()->routeCommand(CmFileNew);
        appkit::testing::processEvents();
        app.reset();
        setUi(scripted);
        std::printf("%d message boxes pictured in %s\n", shot, shots);
        ForgetSettingsValueNotes();
        WriteIni(prefs + "[Economic Analysis Defaults]\nPerannum Discount Rate=4,5\n");
    }
    Metric = 1;
    ASSERT_EQ(Start({}), -1);
    EXPECT_EQ(Metric, 0);
    EXPECT_EQ(Table_Precision, 1);
    ASSERT_EQ(told(), (std::vector<std::string>{heading + ini +
                                                ", [Preferences] Font Size=13.7: more text after the number; 13 is "
                                                "used.\n" +
                                                ini +
                                                ", [Preferences] TableSpec Precision=7: 7 is outside the precisions "
                                                "of the table specifications (0 to 4); 1 is used."}));
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(+doc->rec()->input.econ.discount_rate, 4.0f);
    NewStand();
    const std::vector<std::string> texts = told();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], heading + ini +
                            ", [Economic Analysis Defaults] Perannum Discount Rate=4,5: more text after the number; 4 "
                            "is used.");
    app.reset();  // the preferences are written at the end
    const std::string saved = ReadFile(ini);
    EXPECT_EQ(saved.rfind(prefs, 0), 0u) << saved;
    EXPECT_EQ(saved.find("[Preferences]", 4), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nPerannum Discount Rate=4,5\n"), std::string::npos) << saved;
}

TEST_F(GrovaAppTest, CommandLineOpensAFileOrPrintsItAndQuits) {
    ASSERT_EQ(Start({}), -1);
    const std::string path = SavedStand("cmd.grv");
    app.reset();

    EXPECT_EQ(Start({path}), -1);
    ASSERT_EQ(app->documents().size(), 1u);
    EXPECT_EQ(app->documents()[0]->title(), "cmd.grv");
    EXPECT_TRUE(ui.dialogs.size() >= 1);
    app.reset();

    // "/p file": printed without showing the frame; exit 0.
    app = std::make_unique<GrovaApp>(Env());
    const std::string pdf = dir + "/printed.pdf";
    app->printer().qprinter().setOutputFormat(QPrinter::PdfFormat);
    app->printer().qprinter().setOutputFileName(QString::fromStdString(pdf));
    const size_t dialogsBefore = ui.dialogs.size();
    EXPECT_EQ(app->Start({"/p", path}), 0);
    EXPECT_FALSE(app->frame()->isVisible());
    EXPECT_EQ(ui.dialogs.size(), dialogsBefore);  // no about box in print mode
    EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF");
    app.reset();

    // "/p" on a missing file: exit 1, the open error on the error stream,
    // no box waiting for an answer.
    ui.messages.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Start({"/p", dir + "/missing.grv"}), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(err.find("GROVA is unable to open that file."), std::string::npos) << err;
    app.reset();
    EXPECT_EQ(Start({"/p"}), 1);
}

TEST_F(GrovaAppTest, NamesThatAreNotUtf8OpenFromTheCommandLineAndTheRecentList) {
    namespace fs = std::filesystem;
    ASSERT_EQ(Start({}), -1);
    const std::string saved = SavedStand("plain.grv");
    app.reset();
    // Byte 0xE9 alone ("e acute" in Windows-1252) is no UTF-8; 0xE8 differs
    // from it only there.
    const std::string e9 = dir + "/caf\xe9.grv", e8 = dir + "/caf\xe8.grv";
    fs::copy_file(saved, e9);
    fs::copy_file(saved, e8);

    EXPECT_EQ(Start({"caf\xe9.grv"}), -1);  // relative to the working folder
    ASSERT_EQ(app->documents().size(), 1u);
    EXPECT_EQ(app->documents()[0]->path(), e9);
    EXPECT_EQ(app->manager().recentFiles().front(), e9);
    // The other name is another file, not the one open.
    app->manager().OpenPath(e8);
    ASSERT_EQ(app->documents().size(), 2u);
    EXPECT_EQ(app->documents()[1]->path(), e8);
    EXPECT_EQ(app->manager().recentFiles().front(), e8);
    // Saved back under its own name.
    app->documents()[0]->setDirty(true);
    EXPECT_TRUE(app->manager().Save(*app->documents()[0]));
    EXPECT_EQ(fs::file_size(e9), INRCD_SIZE);
    for (const auto& e : fs::directory_iterator(dir))  // no name with a replacement character
        EXPECT_EQ(e.path().filename().string().find("\xef\xbf\xbd"), std::string::npos) << e.path();
}

TEST_F(GrovaAppTest, PrintsTheStandDescriptionToPdfWithItsFileLine) {
    ASSERT_EQ(Start({}), -1);
    SavedStand("print.grv");
    WinGrovaView* view = HeaderView(app->currentDocument());
    ASSERT_NE(view, nullptr);
    const std::string text = view->PrintText(WinGrovaView::Clock()());
    const std::string fileLine = FileLine("print.grv", WinGrovaView::Clock()());
    EXPECT_EQ(text.substr(0, fileLine.size()), fileLine);
    EXPECT_EQ(fileLine.substr(0, 10), "FILE    : ");
    EXPECT_NE(text.find("\nAGENCY  : "), std::string::npos);
    const std::string pdf = dir + "/desc.pdf";
    ASSERT_TRUE(view->PrintToPdf(pdf));
    EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF");
    // The tool-bar print is not offered by the stand description.
    EXPECT_FALSE(app->frame()->queryCommand(CmToolPrint).enabled && app->frame()->activeView() == view);
}

TEST_F(GrovaAppTest, PrintoutPagesHoldWholePagesOfLines) {
    QFont font("Monospace");
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    GrovaPrintout probe("x", font);
    Printer first;
    ASSERT_TRUE(first.PrintToPdf(dir + "/probe.pdf", probe, 300));
    const int perPage = probe.linesPerPage();
    ASSERT_GT(perPage, 10);
    for (int lines : {2 * perPage, 2 * perPage + 1}) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + "\n";
        GrovaPrintout printout(text, font);
        Printer printer;
        ASSERT_TRUE(printer.PrintToPdf(dir + "/pages.pdf", printout, 300));
        EXPECT_EQ(printout.linesPerPage(), perPage);
        EXPECT_EQ(printer.pagesPrinted(), lines == 2 * perPage ? 2 : 3);
    }
}

TEST_F(GrovaAppTest, ExportsWithEachDelimiterAndKeepsTheHeadingSetting) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    doc->record().input.column_headings = 0;
    auto* view = new DelimiterView(*doc);
    app->frame()->addView(view);
    struct Case {
        int radio;
        std::string other;
        std::string delimiter;
    };
    const Case cases[] = {{2103, "", ""},   {2101, "", ","},  {2102, "", ";"},
                          {2104, "", "\t"}, {2105, "|", "|"}, {2105, "", ""}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string out = dir + "/export" + std::to_string(n++) + ".txt";
        ui.answerDialog([c](Dialog& d) {
            d.setCheck(c.radio, true);
            d.setText(2060, c.other);
            d.setCheck(2061, true);
            d.setCheck(2062, false);
            d.command(IdOk);
            return d.result();
        });
        ui.answerFile(out);
        ASSERT_TRUE(view->ExportTable());
        EXPECT_EQ(ReadFile(out), "a" + c.delimiter + "b\r\nheadings=1\r\n") << c.radio;
        EXPECT_EQ(int{doc->record().input.column_headings}, 0);
    }
    EXPECT_TRUE(app->prefs.exportColumn);
    EXPECT_FALSE(app->prefs.exportHeader);
    EXPECT_EQ(ui.fileDialogs.back().fileName, SuggestedExportName(doc->title()));

    // With the stand description: FILE line, description, empty line, table with title.
    const std::string out = dir + "/withdesc.txt";
    ui.answerDialog([](Dialog& d) {
        d.setCheck(2101, true);
        d.setCheck(2061, false);
        d.setCheck(2062, true);
        d.command(IdOk);
        return d.result();
    });
    ui.answerFile(out);
    ASSERT_TRUE(view->ExportTable());
    const std::string text = ReadFile(out);
    EXPECT_EQ(text.substr(0, 10), "FILE    : ");
    EXPECT_NE(text.find("\r\nAGENCY  : "), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nTITLE\r\na,b\r\nheadings=0\r\n"), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);

    // The stand description view exports its text alone.
    const std::string desc = dir + "/desc.txt";
    ui.answerDialog([](Dialog& d) {
        d.setCheck(2062, false);
        d.command(IdOk);
        return d.result();
    });
    ui.answerFile(desc);
    ASSERT_TRUE(HeaderView(doc)->ExportTable());
    EXPECT_EQ(ReadFile(desc).substr(0, 10), "AGENCY  : ");

    // A file that cannot be written.
    ui.answerDialogs({IDOK});
    ui.answerFile(dir + "/no/such/folder/x.txt");
    ui.messages.clear();
    EXPECT_FALSE(view->ExportTable());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to open file.\n\nCannot write " + dir +
                                       "/no/such/folder/x.txt: the folder " + dir +
                                       "/no does not exist; choose an existing folder");
}

// The "Other" delimiter is one Windows-1252 byte: "é" is E9; a character
// the code page lacks is refused at OK with its reason and the dialog stays
// with the delimiter as it was; a stored byte left as shown stays itself.
TEST_F(GrovaAppTest, TheOtherDelimiterIsOneWindows1252ByteOrRefused) {
    const std::string lacks = "the export file holds only the characters of Windows-1252 (Western European).";
    const struct {
        char stored;
        const char* typed;  // nullptr: the box left as shown
        char delimiter;     // after OK
        std::string refusal;
    } cases[] = {
        {'|', "\xC3\xA9", '\xE9', ""},
        {'|', "\xE2\x82\xAC", '\x80', ""},
        {'\x81', nullptr, '\x81', ""},
        {'|', "\xC5\x81", '|', "The character \"\xC5\x81\" cannot be stored: " + lacks},
        // A character past U+FFFF whole, never half of it shown as "?".
        {'|', "\xF0\x9F\x8C\xB2", '|', "The character \"\xF0\x9F\x8C\xB2\" cannot be stored: " + lacks},
        {'|', "ab", '|', "The text is 2 characters long: this box holds at most 1."},
        // The box holds what is typed whole: its length counted in
        // characters at OK, a character past U+FFFF never cut in half.
        {'|', "abc", '|', "The text is 3 characters long: this box holds at most 1."},
        {'|', "a\xF0\x9F\x8C\xB2", '|', "The character \"\xF0\x9F\x8C\xB2\" cannot be stored: " + lacks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "left as shown");
        ui.messages.clear();
        char delimiter = c.stored;
        bool headers = false, description = false;
        FileExportDialog d(nullptr, &delimiter, &headers, &description);
        EXPECT_TRUE(d.isChecked(2105));
        if (c.typed) d.setText(2060, c.typed);
        d.command(IdOk);
        EXPECT_EQ(delimiter, c.delimiter);
        if (c.refusal.empty()) {
            EXPECT_EQ(d.result(), IdOk);
            EXPECT_TRUE(ui.messages.empty());
            continue;
        }
        EXPECT_EQ(d.result(), 0) << "stays open";
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
        EXPECT_EQ(ui.messages[0].text, c.refusal);
    }
}

TEST_F(GrovaAppTest, AnExportThatFailsKeepsTheOldFile) {
    namespace fs = std::filesystem;
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    auto* view = new DelimiterView(*doc);
    app->frame()->addView(view);
    const std::string out = dir + "/table.txt";
    const std::string old = "the export of last week, longer than four bytes";
    std::ofstream(out, std::ios::binary) << old;
    // The disk takes no more than four bytes of a file.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit tiny = limit;
    tiny.rlim_cur = 4;
    ui.answerDialogs({IDOK});
    ui.answerFile(out);
    ui.answerMessages({IDYES});
    ui.messages.clear();
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    const bool exported = view->ExportTable();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(exported);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "table.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(ui.messages[1].text, "Unable to write the file " + out + ".\n\nCannot write " + out + ": File too large");
    EXPECT_EQ(ReadFile(out), old);

    // A read-only file is left alone.
    fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ui.answerDialogs({IDOK});
    ui.answerFile(out);
    ui.answerMessages({IDYES});
    ui.messages.clear();
    EXPECT_FALSE(view->ExportTable());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Unable to open file.\n\n" + out +
                                       " is read-only: it is yours, and its permissions do not let you write it; save "
                                       "a copy under another name, or give yourself permission to write it first");
    EXPECT_EQ(ReadFile(out), old);
}

TEST_F(GrovaAppTest, ExitPromptAnswers) {
    ASSERT_EQ(Start({}), -1);
    const std::string a = SavedStand("a.grv");
    const std::string b = SavedStand("b.grv");
    auto docs = [this] { return app->documents(); };
    auto dirtyAll = [&] {
        for (WinGrovaDocument* d : docs()) d->setDirty(true);
    };
    auto& mgr = app->manager();

    // Cancel on the first: the round stops.
    dirtyAll();
    ui.answerDialogs({IDCANCEL});
    EXPECT_FALSE(app->CanClose());
    EXPECT_EQ(mgr.exitPromptMode, ExitPromptNormal);
    EXPECT_EQ(ui.dialogCaptions.back(), "a.grv");

    // No To All: nothing saved, no second question.
    const size_t asked = ui.dialogs.size();
    ui.answerDialogs({IdNoToAll});
    EXPECT_TRUE(app->CanClose());
    EXPECT_EQ(ui.dialogs.size(), asked + 1);
    EXPECT_TRUE(docs()[0]->isDirty());
    EXPECT_EQ(mgr.exitPromptMode, ExitPromptNormal);

    // Yes To All: both saved.
    ui.answerDialogs({IdYesToAll});
    EXPECT_TRUE(app->CanClose());
    EXPECT_FALSE(docs()[0]->isDirty());
    EXPECT_FALSE(docs()[1]->isDirty());

    // Yes, then No.
    dirtyAll();
    ui.answerDialogs({IDYES, IDNO});
    EXPECT_TRUE(app->CanClose());
    EXPECT_FALSE(docs()[0]->isDirty());
    EXPECT_TRUE(docs()[1]->isDirty());
    EXPECT_EQ(ui.dialogs.back(), "dlg10413");

    // A failed save stops the round.
    dirtyAll();
    std::filesystem::remove(a);
    std::filesystem::create_directory(a);  // a folder in the file's place
    ui.answerDialogs({IdYesToAll});
    EXPECT_FALSE(app->CanClose());
    EXPECT_EQ(mgr.exitPromptMode, ExitPromptNormal);
    EXPECT_TRUE(docs()[1]->isDirty());
    std::filesystem::remove(a);

    // Closing one stand asks with the plain question.
    ui.messages.clear();
    ui.answerMessages({IDNO});
    app->frame()->routeCommand(CmFileClose);
    appkit::testing::processEvents();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The table has been changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(docs().size(), 1u);
    (void)b;
}

TEST_F(GrovaAppTest, OlderReleaseQuestionRestoresThePathWhenSaveAsIsCancelled) {
    ASSERT_EQ(Start({}), -1);
    const std::string path = SavedStand("old.grv");
    WinGrovaDocument* doc = app->currentDocument();
    doc->record().input.release = 53;
    doc->setDirty(true);
    ui.messages.clear();
    ui.answerMessages({IDNO});
    ui.answerFile(std::nullopt);
    EXPECT_FALSE(app->manager().Save(*doc));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
    EXPECT_EQ(doc->path(), path);
    EXPECT_TRUE(doc->isDirty());
    // Yes overwrites.
    ui.answerMessages({IDYES});
    EXPECT_TRUE(app->manager().Save(*doc));
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(int{doc->record().input.release}, 55);
}

TEST_F(GrovaAppTest, SingleViewAndCollapseKeepOneView) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    app->frame()->addView(new DelimiterView(*doc));
    ASSERT_EQ(doc->views().size(), 2u);
    // Turning Single View on with stands open asks first; Cancel keeps it off.
    ui.answerMessages({IDCANCEL});
    app->frame()->routeCommand(CmSingleView);
    EXPECT_FALSE(app->prefs.singleView);
    EXPECT_EQ(ui.messages.back().text,
              "Warning - all open documents will now display the Stand Description only.  Do you "
              "wish to continue?");
    ui.answerMessages({IDOK});
    app->frame()->routeCommand(CmSingleView);
    appkit::testing::processEvents();
    EXPECT_TRUE(app->prefs.singleView);
    ASSERT_EQ(doc->views().size(), 1u);
    EXPECT_NE(dynamic_cast<THeaderView*>(doc->views()[0]), nullptr);
    EXPECT_EQ(app->documents().size(), 1u);

    // Collapse Views keeps the view that has the focus.
    app->frame()->routeCommand(CmSingleView);
    auto* extra = new DelimiterView(*doc);
    MdiChild* child = app->frame()->addView(extra);
    app->frame()->mdiArea()->setActiveSubWindow(child);
    ASSERT_EQ(app->frame()->activeView(), extra);
    app->frame()->routeCommand(CmCollapseViews);
    appkit::testing::processEvents();
    ASSERT_EQ(doc->views().size(), 1u);
    EXPECT_EQ(doc->views()[0], extra);
}

TEST_F(GrovaAppTest, ChangingTheDatabaseChecksAndRerunsOpenStands) {
    ASSERT_EQ(Start({}), -1);
    SavedStand("db.grv");
    WinGrovaDocument* doc = app->currentDocument();
    ASSERT_FALSE(doc->isDirty());
    // Cancelled: nothing changes.
    ui.answerFile(std::nullopt);
    EXPECT_FALSE(app->ChangeDatabaseDirectory());
    EXPECT_EQ(std::string(SpeciesDbFolder), kBin);
    // A folder whose database does not load: the old folder stays.
    const std::string bad = dir + "/bad";
    std::filesystem::create_directory(bad);
    std::ofstream(bad + "/YieldTbl.Dbf") << "x";
    std::ofstream(bad + "/SpecTrt.Dbf") << "y";
    // It is reported with the start-up question; No keeps the database in
    // use, Yes chooses again.
    ui.answerFile(bad + "/YieldTbl.Dbf");
    ui.answerMessages({IDNO});
    const size_t boxes = ui.messages.size();
    const SpecDbHandle active = setActiveDatabase(nullptr);
    EXPECT_FALSE(app->ChangeDatabaseDirectory());
    ASSERT_EQ(ui.messages.size(), boxes + 1);
    EXPECT_EQ(ui.messages.back().text, DatabaseUnreadableMessage());
    EXPECT_EQ(ui.messages.back().caption, "GROVA Error");
    EXPECT_EQ(std::string(SpeciesDbFolder), kBin);
    EXPECT_EQ(setActiveDatabase(nullptr), active);
    EXPECT_FALSE(doc->isDirty());
    const size_t dialogs = ui.fileDialogs.size();
    ui.answerFile(bad + "/YieldTbl.Dbf");
    ui.answerFile(std::nullopt);
    ui.answerMessages({IDYES});
    EXPECT_FALSE(app->ChangeDatabaseDirectory());
    EXPECT_EQ(ui.fileDialogs.size(), dialogs + 2) << "Yes offered the folder dialog again";
    EXPECT_EQ(std::string(SpeciesDbFolder), kBin);
    // A good one: every open stand is checked and run again.
    ui.answerFile(kBin + "/YieldTbl.Dbf");
    EXPECT_TRUE(app->ChangeDatabaseDirectory());
    EXPECT_TRUE(doc->isDirty());
    EXPECT_GT(doc->record().num_rows, 0);
    // The command is not offered while a table view has the focus.
    EXPECT_FALSE(app->frame()->queryCommand(CmChangeDatabase).enabled);
}

TEST_F(GrovaAppTest, EditorsFollowTheEditorConvention) {
    ASSERT_EQ(Start({}), -1);
    SavedStand("edit.grv");
    WinGrovaDocument* doc = app->currentDocument();
    WinGrovaView* view = HeaderView(doc);
    struct Reset {
        ~Reset() { Editors() = GrovaEditors(); }
    } reset;
    float newSi = 0;
    Editors().speciesInfo = [&](QWidget*, Document_Output_Tables& rec) {
        if (newSi > 0) rec.input.species[0].site_index = newSi;
        return int(IDOK);
    };
    // OK without a change: nothing happens.
    view->EditSpecies(CmEditSpecies);
    EXPECT_FALSE(doc->isDirty());
    // A changed record: run, views rewritten, stand changed.
    newSi = 25.0f;
    view->EditSpecies(CmEditSpecies);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_NE(view->GetText().find("Site Index = 25.00"), std::string::npos);

    // A new title (geography unchanged): captions and text follow.
    doc->setDirty(false);
    Editors().projectDesc = [](QWidget*, Document_Output_Tables& rec, EconomicSpecs&, SiteGeography&) {
        std::strcpy(rec.input.project_description, "Renamed");
        return int(IDOK);
    };
    view->EditTitle();
    EXPECT_TRUE(doc->isDirty());
    EXPECT_NE(view->GetText().find("PROJECT : Renamed"), std::string::npos);
    EXPECT_EQ(view->child()->windowTitle().toStdString(), "edit.grv : Renamed : Stand Description");

    // The economics editor confirms its analysis.
    Editors().economics = [](QWidget*, EconomicSpecs& es, SiteGeography&, int option, Document_Output_Tables&) {
        es.total_area = 12.0f;
        return option == 1 ? int(IDOK) : int(IDCANCEL);
    };
    EXPECT_FALSE(view->EditEconomics(false, 0));
    EXPECT_TRUE(view->EditEconomics(true, 1));
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_ECONOMICS);
    EXPECT_FLOAT_EQ(doc->record().input.econ.total_area, 12.0f);
}

TEST_F(GrovaAppTest, KeyboardShortcutsReachTheirCommands) {
    ASSERT_EQ(Start({}), -1);
    ASSERT_TRUE(appkit::testing::activate(app->frame()));
    ui.answerDialogs({IDCANCEL});
    QTest::keyClick(app->frame(), Qt::Key_N, Qt::ControlModifier);
    appkit::testing::processEvents();
    ASSERT_FALSE(ui.dialogs.empty());
    EXPECT_EQ(ui.dialogs.back(), "dlg10310");
    ui.answerFile(std::nullopt);
    QTest::keyClick(app->frame(), Qt::Key_O, Qt::ControlModifier);
    appkit::testing::processEvents();
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
}

TEST_F(GrovaAppTest, MissingOrMalformedDatabaseIsFatal) {
    // No database anywhere.
    EXPECT_EQ(Start({}, dir), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA: FATAL ERROR");
    EXPECT_NE(ui.messages[0].text.find("'YieldTbl.Dbf' database file"), std::string::npos);
    app.reset();

    // Only one of the two files.
    const std::string db = dir + "/db";
    std::filesystem::create_directory(db);
    std::ofstream(db + "/yieldtbl.dbf") << "not a database";
    ui.messages.clear();
    EXPECT_EQ(Start({}, db), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("must contain both the 'SpecTrt.Dbf' and 'YieldTbl.Dbf'"), std::string::npos);
    app.reset();

    // Both there, but unreadable: "No" ends the program, nothing is written.
    std::ofstream(db + "/SPECTRT.DBF") << "not a database either";
    ui.messages.clear();
    ui.answerMessages({IDNO});
    const std::string iniBefore = ReadFile(dir + "/wingrova.ini");
    EXPECT_EQ(Start({}, db), 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "GROVA is unable to read the 'SpecTrt.Dbf' database file!\nSelect another database?");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    app.reset();
    EXPECT_EQ(ReadFile(dir + "/wingrova.ini"), iniBefore);

    // "Yes", then a good folder: the program runs.
    ui.messages.clear();
    ui.answerMessages({IDYES});
    ui.answerFile(kBin + "/YieldTbl.Dbf");
    EXPECT_EQ(Start({}, db), -1);
    EXPECT_EQ(app->databaseDir, kBin);
}

}  // namespace

TEST_F(GrovaAppTest, FontCommandKeepsTheTablesInAFixedPitchFace) {
    QFont proportional("Liberation Sans");
    proportional.setPixelSize(15);
    if (QFontInfo(proportional).fixedPitch()) GTEST_SKIP() << "no proportional face installed";
    ASSERT_EQ(Start({}), -1);
    // The dialog offers fixed-pitch faces only.
    app->frame()->routeCommand(CmFont);
    ASSERT_EQ(ui.fontFixedPitchOnly.size(), 1u);
    EXPECT_TRUE(ui.fontFixedPitchOnly[0]);
    // A proportional face that reaches the program all the same leaves the
    // face in use; the chosen size is taken.
    const QString before = app->displayFont.family();
    ui.fontAnswers.push_back(proportional);
    app->frame()->routeCommand(CmFont);
    EXPECT_EQ(app->displayFont.family(), before);
    EXPECT_EQ(app->displayFont.pixelSize(), 15);
    QFont mono("Liberation Mono");
    mono.setPixelSize(17);
    ui.fontAnswers.push_back(mono);
    app->frame()->routeCommand(CmFont);
    EXPECT_EQ(app->displayFont.family().toStdString(), "Liberation Mono");
    EXPECT_EQ(app->displayFont.pixelSize(), 17);
}

TEST_F(GrovaAppTest, PrintModeWithoutAPrinterWritesAPdfBesideTheProject) {
    ASSERT_EQ(Start({}), -1);
    const std::string path = SavedStand("no printer.grv");
    app.reset();

    GrovaApp::Environment e = Env();
    e.printerInstalled = false;
    app = std::make_unique<GrovaApp>(e);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app->Start({"/p", path}), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    const std::string beside = dir + "/no printer.pdf";
    EXPECT_NE(err.find("printed to " + beside), std::string::npos) << err;
    std::string pdf = ReadFile(beside);
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    app.reset();

    // An output file named after the project: taken against the current
    // folder, printer or not.
    app = std::make_unique<GrovaApp>(e);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app->Start({"/p", path, "named.pdf"}), 0);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("printed to " + dir + "/named.pdf"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(dir + "/named.pdf").substr(0, 4), "%PDF");
}

// The PDF of print mode is never a file the printing reads, by any name
// the user gives it: the stand (typed, ./, a link, .., the whole path,
// /proc/self/cwd, a descriptor the shell opened on it, `3<>stand.grv`, or
// on its folder, a second name) or the settings file. Each is refused
// before anything is written, saying which file it is, and the stand keeps
// its bytes. A stand saved under a name ending .pdf prints beside itself.
// A descriptor on the user's notes and a new file are written.
TEST_F(GrovaAppTest, PrintModeNeverWritesOverAFileItReads) {
    ASSERT_EQ(Start({}), -1);
    const std::string path = SavedStand("stand.grv");
    app.reset();
    const std::string stand = ReadFile(path);
    ASSERT_FALSE(stand.empty());
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_directory("sub");
    std::filesystem::create_symlink("stand.grv", "link.grv");
    std::filesystem::create_hard_link("stand.grv", "hard.grv");
    // The settings file the program finds in the current folder.
    // (It is written at the end of each run, never by the PDF.)
    std::ofstream("wingrova.ini") << "[Preferences]\n";
    const int onStand = ::open("stand.grv", O_RDWR | O_CLOEXEC);
    const int onFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(onStand, 0);
    ASSERT_GE(onFolder, 0);
    GrovaApp::Environment e = Env();
    e.printerInstalled = false;
    auto print = [&](const std::vector<std::string>& args, std::string* err) {
        app = std::make_unique<GrovaApp>(e);
        ::testing::internal::CaptureStderr();
        const int status = app->Start(args);
        *err = ::testing::internal::GetCapturedStderr();
        app.reset();
        return status;
    };
    const struct {
        std::string output;
        std::string role;
    } cases[] = {
        {"stand.grv", "the stand being printed"},
        {"./stand.grv", "the stand being printed"},
        {"link.grv", "the stand being printed"},
        {"sub/../stand.grv", "the stand being printed"},
        {path, "the stand being printed"},
        {"/proc/self/cwd/stand.grv", "the stand being printed"},
        {"/dev/fd/" + std::to_string(onStand), "the stand being printed"},
        {"/dev/fd/" + std::to_string(onFolder) + "/stand.grv", "the stand being printed"},
        {"hard.grv", "the stand being printed"},
        {"wingrova.ini", "the settings file"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(print({"/p", "stand.grv", c.output}, &err), 1) << c.output << ": " << err;
        const std::string pdf = c.output[0] == '/' ? c.output : dir + "/" + c.output;
        EXPECT_NE(err.find("GROVA: cannot write the PDF " + pdf + ": "), std::string::npos) << c.output << ": " << err;
        EXPECT_NE(err.find(" is " + c.role), std::string::npos) << c.output << ": " << err;
        EXPECT_EQ(ReadFile(path), stand) << c.output;
        EXPECT_EQ(ReadFile(dir + "/wingrova.ini").rfind("[Preferences]\n", 0), 0u) << c.output;
    }
    ::close(onStand);
    // A stand named *.pdf, printed with no output named and no printer.
    std::filesystem::copy_file("stand.grv", "st.pdf");
    std::string err;
    EXPECT_EQ(print({"/p", "st.pdf"}, &err), 0) << err;
    EXPECT_EQ(ReadFile(dir + "/st.pdf"), stand);
    EXPECT_EQ(ReadFile(dir + "/st.pdf.pdf").substr(0, 4), "%PDF");
    // The control rows.
    std::ofstream("notes.txt") << "notes";
    const int onNotes = ::open("notes.txt", O_RDWR | O_CLOEXEC);
    ASSERT_GE(onNotes, 0);
    EXPECT_EQ(print({"/p", "stand.grv", "/dev/fd/" + std::to_string(onNotes)}, &err), 0) << err;
    ::close(onNotes);
    EXPECT_EQ(ReadFile(dir + "/notes.txt").substr(0, 4), "%PDF");
    EXPECT_EQ(print({"/p", "stand.grv", "other.pdf"}, &err), 0) << err;
    EXPECT_EQ(ReadFile(dir + "/other.pdf").substr(0, 4), "%PDF");
    EXPECT_EQ(ReadFile(path), stand);
    ::close(onFolder);
    std::filesystem::current_path(back);
}

// Neither an export nor a print to a file writes over a file the program
// reads: the stand open in the window (by its name and through a link),
// another stand open, the settings file, the species database. Each is
// refused with a box that names the file and what it is, asked before any
// question whether to replace it, and every file keeps its bytes. Print
// mode (/p) refuses the species database as its PDF too. A new file is
// written by each.
TEST_F(GrovaAppTest, ExportAndPrintToFileNeverWriteOverAFileTheProgramReads) {
    namespace fs = std::filesystem;
    const std::string program = dir + "/program";
    fs::create_directory(program);
    for (const char* db : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) fs::copy_file(kBin + "/" + db, program + "/" + db);
    ASSERT_EQ(Start({}, program), -1);
    const std::string other = SavedStand("other.grv");
    const std::string stand = SavedStand("stand.grv");
    WinGrovaDocument* doc = app->currentDocument();
    ASSERT_EQ(doc->path(), stand);
    fs::create_symlink(stand, dir + "/link.grv");
    const std::string ini = dir + "/wingrova.ini", yield = program + "/YieldTbl.Dbf";
    std::map<std::string, std::string> bytes;
    for (const std::string& f : {stand, other, ini, yield, program + "/SpecTrt.Dbf"}) bytes[f] = ReadFile(f);
    ASSERT_FALSE(bytes[stand].empty());
    const struct {
        std::string output;
        std::string exportSaid, printSaid;  // after "<output>: " ("" where each says the same)
    } rows[] = {
        {stand, stand + " is the stand open in this window", stand + " is a stand open in this program"},
        {dir + "/link.grv", "it is the stand open in this window (" + stand + ")",
         "it is a stand open in this program (" + stand + ")"},
        {other, other + " is a stand open in this program", ""},
        {ini, "the settings file", ""},
        {yield, "the species database", ""},
    };
    for (const auto& r : rows) {
        const std::string printSaid = r.printSaid.empty() ? r.exportSaid : r.printSaid;
        ui.answerDialogs({IDOK});
        ui.answerFile(r.output);
        ui.messages.clear();
        EXPECT_FALSE(HeaderView(doc)->ExportTable()) << r.output;
        ASSERT_EQ(ui.messages.size(), 1u) << r.output << ": the refusal alone, no question to replace";
        EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
        const std::string exported = ui.messages[0].text;
        EXPECT_EQ(exported.rfind("Unable to open file.\n\nCannot write the export " + r.output + ": ", 0), 0u)
            << exported;
        EXPECT_NE(exported.find(r.exportSaid + "; choose another name for the export"), std::string::npos) << exported;

        app->printer().qprinter().setOutputFileName(QString::fromStdString(r.output));
        ui.messages.clear();
        EXPECT_FALSE(HeaderView(doc)->PrintView(false)) << r.output;
        app->printer().qprinter().setOutputFileName(QString());
        ASSERT_EQ(ui.messages.size(), 1u) << r.output;
        const std::string printed = ui.messages[0].text;
        EXPECT_EQ(printed.rfind(
                      "The file " + r.output + " could not be written.\n\nCannot write the PDF " + r.output + ": ", 0),
                  0u)
            << printed;
        EXPECT_NE(printed.find(printSaid + "; choose another name for the PDF"), std::string::npos) << printed;
        for (const auto& [f, b] : bytes) EXPECT_EQ(ReadFile(f), b) << f << " after " << r.output;
    }
    // A new file is written by each.
    ui.answerDialogs({IDOK});
    ui.answerFile(dir + "/table.txt");
    EXPECT_TRUE(HeaderView(doc)->ExportTable());
    EXPECT_FALSE(ReadFile(dir + "/table.txt").empty());
    app->printer().qprinter().setOutputFileName(QString::fromStdString(dir + "/pages.pdf"));
    EXPECT_TRUE(HeaderView(doc)->PrintView(false));
    app->printer().qprinter().setOutputFileName(QString());
    EXPECT_EQ(ReadFile(dir + "/pages.pdf").substr(0, 4), "%PDF");
    app.reset();

    // Print mode, its PDF the species database. (The settings file is the
    // program's own to write as it ends.)
    bytes.erase(ini);
    GrovaApp::Environment e = Env(program);
    e.printerInstalled = false;
    app = std::make_unique<GrovaApp>(e);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app->Start({"/p", stand, yield}), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    app.reset();
    EXPECT_NE(err.find("GROVA: cannot write the PDF " + yield + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("the species database; choose another name for the PDF"), std::string::npos) << err;
    for (const auto& [f, b] : bytes) EXPECT_EQ(ReadFile(f), b) << f << " after /p";
}

// Save As and Save never replace a file the program reads or has open.
// Save As to the species database (through the shipped link
// GROVA/SpecTrt.Dbf, by its own name, by a second name of its other
// file), the settings file (by name, through a link) is refused with a
// box that names the real file and what it is (after the file dialog's
// own question whether to replace it); another open stand with the
// manager's box. A Save (Ctrl+S) of a stand whose name was turned into a
// link to SpecTrt.Dbf after it was opened is refused naming the database.
// Every file keeps its bytes. Save As A -> B leaves B on the record and
// not A.
TEST_F(GrovaAppTest, SaveAndSaveAsNeverReplaceAFileTheProgramReads) {
    namespace fs = std::filesystem;
    const std::string program = dir + "/program";
    fs::create_directory(program);
    for (const char* db : {"YieldTbl.Dbf", "SpecTrt.Dbf"}) fs::copy_file(kBin + "/" + db, program + "/" + db);
    const std::string spec = program + "/SpecTrt.Dbf", yield = program + "/YieldTbl.Dbf", ini = dir + "/wingrova.ini";
    fs::create_directory(dir + "/GROVA");
    fs::create_symlink(spec, dir + "/GROVA/SpecTrt.Dbf");
    fs::create_hard_link(yield, dir + "/hard.Dbf");
    fs::create_symlink(ini, dir + "/link.ini");
    ASSERT_EQ(Start({}, program), -1);
    const std::string other = SavedStand("other.grv");
    const std::string stand = SavedStand("stand.grv");
    WinGrovaDocument* doc = app->currentDocument();
    ASSERT_EQ(doc->path(), stand);
    std::map<std::string, std::string> bytes;
    for (const std::string& f : {stand, other, ini, yield, spec}) bytes[f] = ReadFile(f);
    auto kept = [&](const std::string& after) {
        for (const auto& [f, b] : bytes) EXPECT_EQ(ReadFile(f), b) << f << " after " << after;
    };
    const struct {
        std::string chosen, said;
    } rows[] = {
        {dir + "/GROVA/SpecTrt.Dbf", "it is the species database (" + spec + ")"},
        {spec, spec + " is the species database"},
        {dir + "/hard.Dbf", "it is the species database (" + yield + ")"},
        {ini, ini + " is the settings file"},
        {dir + "/link.ini", "it is the settings file (" + ini + ")"},
    };
    for (const auto& r : rows) {
        ui.messages.clear();
        ui.answerFile(r.chosen);
        app->frame()->routeCommand(CmFileSaveAs);
        ASSERT_EQ(ui.messages.size(), 1u) << r.chosen;
        EXPECT_EQ(ui.messages[0].text, "The document cannot be saved as " + r.chosen + ".\n\nCannot write " + r.chosen +
                                           ": " + r.said + "; choose another name or folder");
        EXPECT_EQ(doc->path(), stand);
        kept(r.chosen);
    }
    ui.messages.clear();
    ui.answerFile(other);
    app->frame()->routeCommand(CmFileSaveAs);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "GROVA can't give this document the same name as another document that is currently open.");
    kept(other);

    // Save As A -> B: B on the record, A no longer.
    const std::string b = dir + "/b.grv";
    ui.answerFile(b);
    app->frame()->routeCommand(CmFileSaveAs);
    ASSERT_EQ(doc->path(), b);
    EXPECT_EQ(ReadFile(b), bytes[stand]);
    bytes[ini] = ReadFile(ini);  // the recent files, B first
    EXPECT_EQ(fileio::RecordClash(b).message,
              "cannot write " + b + ": " + b + " is a stand open in this program; choose another name or folder");
    EXPECT_TRUE(fileio::RecordClash(stand).ok());

    // Ctrl+S, the stand's name now a link to the species database.
    fs::remove(b);
    fs::create_symlink(spec, b);
    doc->setDirty();
    ui.messages.clear();
    app->frame()->routeCommand(CmFileSave);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
    EXPECT_NE(ui.messages[0].text.find("Cannot write " + b + ": it is the species database (" + spec + ")"),
              std::string::npos)
        << ui.messages[0].text;
    EXPECT_TRUE(doc->isDirty());
    kept("Ctrl+S through the link");
    // Its own file once more a file: saved.
    fs::remove(b);
    app->frame()->routeCommand(CmFileSave);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(ReadFile(b).size(), bytes[stand].size());
    app.reset();
    bytes.erase(ini);  // the program's own to write as it ends
    kept("the end");
}

// Names that are not UTF-8 (Latin-1 "\xE9t\xE9" and "\xE0t\xE0") keep their
// bytes: each project prints beside itself to its own PDF, neither
// overwriting the other, and a PDF named on the command line is that file.
TEST_F(GrovaAppTest, PrintModeKeepsTheBytesOfNamesThatAreNotUtf8) {
    ASSERT_EQ(Start({}), -1);
    const std::string saved = SavedStand("stand.grv");
    app.reset();
    const std::string names[2] = {"\xE9t\xE9", "\xE0t\xE0"};
    for (const std::string& n : names) std::filesystem::copy_file(saved, dir + "/" + n + ".grv");

    GrovaApp::Environment e = Env();
    e.printerInstalled = false;
    for (const std::string& n : names) {
        app = std::make_unique<GrovaApp>(e);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app->Start({"/p", n + ".grv"}), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("printed to " + dir + "/" + n + ".pdf"), std::string::npos) << err;
        EXPECT_EQ(ReadFile(dir + "/" + n + ".pdf").substr(0, 4), "%PDF");
        app.reset();
    }
    std::vector<std::string> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path().filename().string());
    std::sort(pdfs.begin(), pdfs.end());
    EXPECT_EQ(pdfs, (std::vector<std::string>{names[1] + ".pdf", names[0] + ".pdf"}));

    const std::string named = "r\xE9sultat.pdf";
    app = std::make_unique<GrovaApp>(e);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app->Start({"/p", names[0] + ".grv", named}), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(dir + "/" + named).substr(0, 4), "%PDF");
}

TEST_F(GrovaAppTest, WideTablesKeepEveryColumnOnPaper) {
    // Any width fits: 13 px at 300 dpi is 40 px; 400 digits of about 24 px
    // need some 9600 px, far more than twice the 1000 px given.
    QFont font("Liberation Mono");
    font.setPixelSize(13);
    GrovaPrintout printout(std::string(400, '0'), font);
    const QFont f = printout.PrintFont(300, 1000);
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(QString(400, QLatin1Char('0'))), 1000);
    EXPECT_FALSE(printout.FitsAtHalfSize(1000, 300));

    // A view too wide for a portrait page even at half size prints on a
    // landscape one (A4: 842 x 595 points); the printer stays portrait.
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    QPrinter& qp = app->printer().qprinter();
    qp.setPageSize(QPageSize(QPageSize::A4));
    qp.setPageOrientation(QPageLayout::Portrait);
    qp.setOutputFormat(QPrinter::PdfFormat);
    for (int width : {80, 260}) {
        const std::string pdf = dir + "/wide" + std::to_string(width) + ".pdf";
        qp.setOutputFileName(QString::fromStdString(pdf));
        auto* view = new WideView(*doc, width);
        app->frame()->addView(view);
        ASSERT_TRUE(view->PrintView(false));
        const std::string bytes = ReadFile(pdf);
        const bool landscape = bytes.find("/MediaBox [0 0 842") != std::string::npos;
        const size_t box = bytes.find("/MediaBox");
        EXPECT_EQ(landscape, width == 260) << width << (box == std::string::npos ? "none" : bytes.substr(box, 40));
        EXPECT_EQ(qp.pageLayout().orientation(), QPageLayout::Portrait);
    }
}

TEST_F(GrovaAppTest, WindowMenuListsTheOpenWindows) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    MdiChild* second = app->frame()->addView(new DelimiterView(*doc));
    QMdiArea* area = app->frame()->mdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    auto listed = [&] {
        QMenu* menu = app->frame()->findChild<QMenu*>("menuWindow");
        EXPECT_NE(menu, nullptr);
        std::vector<QAction*> items;
        if (!menu) return items;
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->text().size() > 1 && a->text()[0] == '&' && a->text()[1].isDigit())
                items.push_back(a);
        return items;
    };
    std::vector<QAction*> items = listed();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), "&1 " + windows[0]->windowTitle());
    EXPECT_EQ(items[1]->text(), "&2 " + second->windowTitle());
    EXPECT_TRUE(items[1]->isChecked());  // the window last opened is active
    items[0]->trigger();
    EXPECT_EQ(area->activeSubWindow(), windows[0]);
    // Opened again, the list is made afresh (no second copy).
    EXPECT_EQ(listed().size(), 2u);
}

TEST_F(GrovaAppTest, SaveAsProposesTheStandsName) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    ui.answerFile(std::nullopt);
    app->frame()->routeCommand(CmFileSaveAs);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].fileName, "UnNamed1.grv");
    // A saved stand: its own path.
    const std::string path = dir + "/mine.grv";
    ui.answerFile(path);
    app->frame()->routeCommand(CmFileSaveAs);
    ui.answerFile(std::nullopt);
    app->frame()->routeCommand(CmFileSaveAs);
    ASSERT_EQ(ui.fileDialogs.size(), 3u);
    EXPECT_EQ(ui.fileDialogs[2].fileName, path);
}

TEST_F(GrovaAppTest, AProjectWithAnImpossibleDensityOrDelayIsCorrectedAloud) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    InRcd& in = doc->record().input;
    in.Est = -5000;
    in.delay = -3;
    for (int i = 0; i < in.num_species; ++i) in.species[i].regen_delay = -3;
    const std::string path = dir + "/damaged.grv";
    ui.answerFile(path);
    app->frame()->routeCommand(CmFileSave);
    app.reset();

    ui.messages.clear();
    ASSERT_EQ(Start({path}), -1);
    ASSERT_EQ(app->documents().size(), 1u);
    auto* opened = dynamic_cast<WinGrovaDocument*>(app->documents()[0]);
    ASSERT_NE(opened, nullptr);
    const InRcd& held = opened->record().input;
    std::string said;
    for (const auto& m : ui.messages) said += m.text + "|";
    EXPECT_NE(said.find("The initial density (-5000 trees/ha) lies outside "), std::string::npos) << said;
    EXPECT_NE(said.find("The regeneration delay (-3 years) lies outside 0 to 50 years; it is now 0 years."),
              std::string::npos)
        << said;
    EXPECT_GT(records::ValueOf(held.Est), 0.0f);
    EXPECT_EQ(records::ValueOf(held.delay), 0.0f);
    EXPECT_TRUE(opened->isDirty()) << "a save keeps the corrected stand";
    // The description shows the density the tables were made with.
    const std::string text = ViewText(opened);
    EXPECT_EQ(text.find("-5000"), std::string::npos) << text;
}

// The engine models a commercial thinning for stands of one species only.
// A project file or a default stand of two species that holds one says so
// once, in the words of the species dialog, when the stand is opened or
// made; the stand then holds no thinning, and its description shows none.
TEST_F(GrovaAppTest, AStandOfSeveralSpeciesThatHoldsACommercialThinningLosesItAloud) {
    ASSERT_EQ(Start({}), -1);
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    InRcd& in = doc->record().input;
    auto setText = [](char* field, std::size_t size, const char* text) {
        std::memset(field, 0, size);
        std::memcpy(field, text, std::min(size, std::strlen(text)));
    };
    // Coastal Douglas-fir 70 % with Western Hemlock 30 % (codes padded as
    // the database holds them), thinned to 450 trees/ha at 16 m.
    const struct {
        const char* code;
        const char* name;
        float comp;
    } species[] = {{"FDC ", "Coastal Douglas-fir", 70}, {"HWC ", "Western Hemlock (Coast)", 30}};
    for (int i = 0; i < 2; ++i) {
        SPECIES_DESC& sp = in.species[i];
        if (i > 0) sp = in.species[0];
        setText(sp.code, sizeof sp.code, species[i].code);
        setText(sp.SCd, sizeof sp.SCd, species[i].code);
        setText(sp.Identity, sizeof sp.Identity, species[i].name);
        sp.options = SpeciesOptions{};
        GetOptName(species[i].code, &sp.options);  // its options, each at its first value
        sp.version = static_cast<int16_t>(GetSpeciesVersion(species[i].code));
        sp.comp = species[i].comp;
        sp.site_index = 30;
    }
    in.num_species = 2;
    in.CTrt = 450;
    in.CTHt = 16;
    const std::string path = dir + "/mixed.grv";
    ui.answerFile(path);
    app->frame()->routeCommand(CmFileSave);
    ASSERT_TRUE(std::filesystem::exists(path));
    app->frame()->routeCommand(CmMakeDefault);  // the stand becomes the new stands' start
    app.reset();

    const std::string warning =
        "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 16m to 450 "
        "trees/ha has been removed from this stand.";
    for (bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "a project file opened" : "a new stand from the defaults");
        ui.messages.clear();
        WinGrovaDocument* stand = nullptr;
        if (opened) {
            ASSERT_EQ(Start({path}), -1);
            ASSERT_EQ(app->documents().size(), 1u);
            stand = dynamic_cast<WinGrovaDocument*>(app->documents()[0]);
        } else {
            ASSERT_EQ(Start({}), -1);
            stand = NewStand();
        }
        ASSERT_NE(stand, nullptr);
        int told = 0;
        for (const auto& m : ui.messages) {
            if (m.text != warning) continue;
            ++told;
            EXPECT_EQ(m.caption, "GROVA Warning");
            EXPECT_EQ(m.icon, Icon::Warning);
        }
        EXPECT_EQ(told, 1);
        const InRcd& held = stand->record().input;
        EXPECT_EQ(int{held.num_species}, 2);
        EXPECT_EQ(records::ValueOf(held.CTrt), 0.0f);
        EXPECT_EQ(records::ValueOf(held.CTHt), 0.0f);
        if (opened) {
            EXPECT_TRUE(stand->isDirty()) << "a save keeps the stand as it is shown";
        }
        const std::string text = ViewText(stand);
        EXPECT_EQ(text.find("Commercial thinning"), std::string::npos) << text;
        app.reset();
    }
}

// Lodgepole pine at site index 20, 1,600 planted and thinned to 500, is
// thinned in the database at 14, 19 and 24 m only. A project file that
// thins it at another height (the thinning dialog offers the three heights
// only; another program may write any) is thinned at the nearest of them:
// below the lowest at the lowest, above the highest at the highest. The
// opening says so once, with both heights, in the window and on the error
// stream of "/p", and marks the stand changed, so that a save keeps it as
// shown; the stand description and the table's rows before and after the
// thinning name the height said. A file that thins it at a database height
// opens without a word.
TEST_F(GrovaAppTest, AThinningHeightOffTheDatabaseHeightsIsMovedAloud) {
    ASSERT_EQ(Start({}), -1);
    InRcd* stand = ThinnedPineStand();
    ASSERT_NE(stand, nullptr);
    InRcd& in = *stand;
    const std::string range = " the database's thinning heights (14.0m to 24.0m); the thinning is modelled at the ";
    const std::string between =
        " lies between the database's thinning heights; the thinning is modelled at the nearest, ";
    const struct {
        float stored, used;
        std::string moved;
    } cases[] = {
        {5, 14, "Commercial thinning height of 5.0m lies below" + range + "lowest, 14.0m."},
        {14, 14, ""},
        {16, 14, "Commercial thinning height of 16.0m" + between + "14.0m."},
        {21, 19, "Commercial thinning height of 21.0m" + between + "19.0m."},
        {19, 19, ""},
        {24, 24, ""},
        {30, 24, "Commercial thinning height of 30.0m lies above" + range + "highest, 24.0m."},
    };
    auto path = [&](float height) { return dir + "/thinned" + std::to_string(static_cast<int>(height)) + ".grv"; };
    for (const auto& c : cases) {
        in.CTHt = c.stored;
        ui.answerFile(path(c.stored));
        app->frame()->routeCommand(CmFileSaveAs);
        ASSERT_TRUE(std::filesystem::exists(path(c.stored)));
    }
    app.reset();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ui.messages.clear();
        ASSERT_EQ(Start({path(c.stored)}), -1);
        ASSERT_EQ(app->documents().size(), 1u);
        auto* stand = dynamic_cast<WinGrovaDocument*>(app->documents()[0]);
        ASSERT_NE(stand, nullptr);
        int told = 0;
        std::string said;
        for (const auto& m : ui.messages) {
            said += m.text + "|";
            if (c.moved.empty() || m.text != c.moved) continue;
            ++told;
            EXPECT_EQ(m.caption, "GROVA Warning");
            EXPECT_EQ(m.icon, Icon::Warning);
        }
        EXPECT_EQ(told, c.moved.empty() ? 0 : 1) << said;
        EXPECT_EQ(said.find("Commercial thinning"), c.moved.empty() ? std::string::npos : said.find(c.moved)) << said;
        const Document_Output_Tables& rec = stand->record();
        EXPECT_EQ(records::ValueOf(rec.input.CTHt), c.used);
        EXPECT_EQ(records::ValueOf(rec.input.CTrt), 500.0f);
        EXPECT_EQ(stand->isDirty(), !c.moved.empty());
        const std::string description = ViewText(stand);
        const std::string thinning = "Commercial thinning @ " + std::to_string(static_cast<int>(c.used)) +
                                     "m to 500 trees/ha";
        EXPECT_NE(description.find(thinning), std::string::npos) << description;
        EXPECT_EQ(description.find("Commercial thinning @ "), description.rfind("Commercial thinning @ "));
        // The table's thinning rows: the stand just before the thinning and
        // at it, both at the height used, the trees falling to the residual.
        ASSERT_EQ(rec.ct_height_overflow, 0);
        int at = -1;
        for (int i = 1; i < rec.num_rows; ++i) {
            if (rec.row_height[i] == c.used) at = i;
        }
        ASSERT_GT(at, 0);
        EXPECT_NEAR(rec.row_height[at - 1], c.used, 1e-4f);
        EXPECT_GT(rec.rows[at - 1][7], 800.0f);
        EXPECT_NEAR(rec.rows[at][7], 500.0f, 3.0f);
        app.reset();

        // Printed from the command line: the same words on the error stream.
        GrovaApp::Environment e = Env();
        e.printerInstalled = false;
        app = std::make_unique<GrovaApp>(e);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app->Start({"/p", path(c.stored)}), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.moved.empty()) {
            EXPECT_EQ(err.find("Commercial thinning"), std::string::npos) << err;
        } else {
            EXPECT_NE(err.find("GROVA Warning: " + c.moved + "\n"), std::string::npos) << err;
        }
        app.reset();
    }
}

// A stored thinning height from a damaged or hand-made file, opened in
// both unit systems. Off the database's heights (14, 19, 24 m; in feet
// 45.92, 62.32, 78.72, said 45.9, 62.3, 78.7 as the rows and the
// description say them) it is placed by its side however large, and the
// note names it apart from the height used (13.99 m is 45.8872 ft,
// "45.89"; 0.04 m is 0.1312 ft, "0.1", never "0.0"); a height that is no
// height above 0 loses the thinning with a word. The description and the
// table's thinning rows then show what the run does.
TEST_F(GrovaAppTest, AStoredThinningHeightIsPlacedByItsSideOrRemovedAndSaid) {
    ASSERT_EQ(Start({}), -1);
    InRcd* stand = ThinnedPineStand();
    ASSERT_NE(stand, nullptr);
    const std::string range = " the database's thinning heights (14.0m to 24.0m); the thinning is modelled at the ";
    const std::string rangeFt = " the database's thinning heights (45.9ft to 78.7ft); the thinning is modelled at the ";
    const std::string removed = ") is not a height above 0; the commercial thinning has been removed from this stand.";
    const struct {
        float stored, used;  // used 0: no thinning
        std::string metric, imperial;
    } cases[] = {
        {0.04f, 14, "Commercial thinning height of 0.04m lies below" + range + "lowest, 14.0m.",
         "Commercial thinning height of 0.1ft lies below" + rangeFt + "lowest, 45.9ft."},
        {5, 14, "Commercial thinning height of 5.0m lies below" + range + "lowest, 14.0m.",
         "Commercial thinning height of 16.4ft lies below" + rangeFt + "lowest, 45.9ft."},
        {13.99f, 14, "Commercial thinning height of 13.99m lies below" + range + "lowest, 14.0m.",
         "Commercial thinning height of 45.89ft lies below" + rangeFt + "lowest, 45.9ft."},
        {24.01f, 24, "Commercial thinning height of 24.01m lies above" + range + "highest, 24.0m.",
         "Commercial thinning height of 78.8ft lies above" + rangeFt + "highest, 78.7ft."},
        {30, 24, "Commercial thinning height of 30.0m lies above" + range + "highest, 24.0m.",
         "Commercial thinning height of 98.4ft lies above" + rangeFt + "highest, 78.7ft."},
        {5e8f, 24, "Commercial thinning height of 500000000.0m lies above" + range + "highest, 24.0m.",
         "Commercial thinning height of 1640000000.0ft lies above" + rangeFt + "highest, 78.7ft."},
        {1e15f, 24, "Commercial thinning height of 999999986991104.0m lies above" + range + "highest, 24.0m.",
         "Commercial thinning height of 3.28e+15ft lies above" + rangeFt + "highest, 78.7ft."},
        {std::numeric_limits<float>::infinity(), 0, "The commercial thinning height (inf" + removed,
         "The commercial thinning height (inf" + removed},
        {-5, 0, "The commercial thinning height (-5.0m" + removed, "The commercial thinning height (-16.4ft" + removed},
        {std::numeric_limits<float>::quiet_NaN(), 0, "The commercial thinning height (nan" + removed,
         "The commercial thinning height (nan" + removed},
    };
    auto path = [&](std::size_t i) { return dir + "/stored" + std::to_string(i) + ".grv"; };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        stand->CTHt = cases[i].stored;
        ui.answerFile(path(i));
        app->frame()->routeCommand(CmFileSaveAs);
        ASSERT_TRUE(std::filesystem::exists(path(i)));
    }
    app.reset();

    for (const bool metric : {true, false}) {
        WriteIni(metric ? "[Preferences]\nSkip Preface=ON\nUnits=Metric\n"
                        : "[Preferences]\nSkip Preface=ON\nUnits=Imperial\n");
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(::testing::Message() << c.stored << (metric ? " m" : " m, imperial"));
            ui.messages.clear();
            ASSERT_EQ(Start({path(i)}), -1);
            ASSERT_EQ(Metric, metric ? 1 : 0);
            ASSERT_EQ(app->documents().size(), 1u);
            auto* doc = dynamic_cast<WinGrovaDocument*>(app->documents()[0]);
            ASSERT_NE(doc, nullptr);
            // Said once, as a warning.
            std::vector<std::string> said;
            for (const auto& m : ui.messages) {
                if (m.text.find("ommercial thinning") == std::string::npos) continue;
                said.push_back(m.text);
                EXPECT_EQ(m.caption, "GROVA Warning");
            }
            EXPECT_EQ(said, std::vector<std::string>{metric ? c.metric : c.imperial});
            EXPECT_TRUE(doc->isDirty());
            const Document_Output_Tables& rec = doc->record();
            EXPECT_EQ(records::ValueOf(rec.input.CTHt), c.used);
            EXPECT_EQ(records::ValueOf(rec.input.CTrt), c.used > 0 ? 500.0f : 0.0f);
            // The description: the thinning at the height used, as the note
            // says it, or none.
            const std::string description = ViewText(doc);
            const std::string usedSaid = c.used == 14 ? (metric ? "14m" : "45.9ft") : (metric ? "24m" : "78.7ft");
            if (c.used > 0) {
                const std::string thinning = "Commercial thinning @ " + usedSaid +
                                             (metric ? " to 500 trees/ha" : " to 202 trees/a");
                EXPECT_NE(description.find(thinning), std::string::npos) << description;
            } else {
                EXPECT_EQ(description.find("Commercial thinning"), std::string::npos) << description;
            }
            // The table's thinning rows: before and at the height used, the
            // trees falling to the residual; without a thinning no such pair.
            EXPECT_EQ(rec.ct_height_overflow, 0);
            int at = -1;
            for (int r = 1; r < rec.num_rows; ++r)
                if (rec.row_height[r] == c.used) at = r;
            if (c.used > 0) {
                ASSERT_GT(at, 0);
                EXPECT_NEAR(rec.row_height[at - 1], c.used, 1e-4f);
                EXPECT_GT(rec.rows[at - 1][7], 800.0f);
                EXPECT_NEAR(rec.rows[at][7], 500.0f, 3.0f);
            } else {
                for (int r = 1; r < rec.num_rows; ++r)
                    EXPECT_FALSE(rec.row_height[r] == rec.row_height[r - 1] && rec.row_height[r] > 0) << r;
            }
            app.reset();
        }
    }
    if (const char* shots = std::getenv("WINGROVA_HEIGHT_SHOTS")) {
        // For a look by eye: the real warning box of 13.99 m opened in
        // imperial, then the frame with the stand's description.
        QtUiServices real;
        UiServices* scripted = setUi(&real);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->grab().save(QString::fromStdString(std::string(shots) + "/height_note.png"));
                box->accept();
            }
        });
        poll.start(200);
        ASSERT_EQ(Start({path(2)}), -1);
        appkit::testing::processEvents();
        app->frame()->grab().save(QString::fromStdString(std::string(shots) + "/height_description.png"));
        app.reset();
        setUi(scripted);
    }
}
