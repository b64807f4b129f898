// The main window under the offscreen platform: start-up on the sample
// project, the grid's texts and colours, every menu command, the recent
// files kept per user, and the about and information forms.
#include "bkf_infowindows.h"  // the planner's headers before Qt's
#include "bkf_mainwindow.h"
#include "bkf_projectfile.h"
#include "fake_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "aktesting.h"
#include "comma_locale.h"

using namespace bkf;
using appkit::testing::ScriptedUi;

namespace {

struct Window {
    bkftest::TempDir home;
    Workspace ws;
    MemorySettings memory;
    SettingsStore* settings;
    std::unique_ptr<BkfMainWindow> w;
    int exitCode = -1;
    explicit Window(SettingsStore* store = nullptr, std::string docs = "") : settings(store ? store : &memory) {
        const std::string program = bkftest::programFolder();
        PlannerPaths paths{program, program + "bkf",   docs.empty() ? home.file("docs/") : docs, home.file("work/"),
                           "",      home.file("data/")};
        w = std::make_unique<BkfMainWindow>(ws, *settings, paths);
        w->onEndProgram = [this](int code) { exitCode = code; };
    }
    QAction* action(const std::string& name) { return forms::findAction(w.get(), name); }
    const std::string& cell(int r, int c) { return w->grid()->data().text(r, c); }
    QString caption() { return w->windowTitle(); }
};

}  // namespace

// A project changed outside the program (Cruise Block included, with an
// estimated MAI of 120) opens in the window: the box names the figure, the
// column is drawn in ErrorColour with its figures withheld, and the TOTAL
// leaves it out. With PLANNER_SHOTS=<folder> the window and the box are
// saved there as pictures.
TEST(MainWindow, AProjectWithAFigureOutsideItsBoundOpensMarked) {
    ScriptedUi ui;
    Window win;
    ASSERT_TRUE(win.w->startUp({bkftest::sampleProject()}));
    Workspace changed = win.ws;
    changed.Polygons[4].ManagementType = managementKind(LandKind::Cruised);
    changed.PolyCruise[4].MAI = -120.0;
    const std::string path = win.home.file("docs/Hand Edited.BKF");
    bkftest::writeFile(path, serializeProject(changed, 40000.0));
    ui.messages.clear();
    ASSERT_TRUE(win.w->model().LoadFile(path, "Hand Edited.BKF"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("polygon 4 \"Cruise Block\", the estimated MAI: the file holds 120."),
              std::string::npos)
        << ui.messages[0].text;
    EXPECT_EQ(win.cell(5, 6), kHeldOut);
    EXPECT_EQ(win.cell(5, 2), "2,600");
    EXPECT_EQ(win.w->grid()->data().cell(7, 6).back, kHeldOutColour);
    if (const char* dir = std::getenv("PLANNER_SHOTS")) {
        win.w->resize(1100, 700);
        win.w->show();
        appkit::testing::processEvents();
        win.w->grab().save(QString::fromStdString(std::string(dir) + "/open_marked_grid.png"));
        // The box as the program shows it (the scripted answer stood in for it).
        QMessageBox box(win.w.get());
        box.setWindowTitle(QString::fromStdString(ui.messages[0].caption));
        std::string text = ui.messages[0].text;
        box.setText(QString::fromStdString(text));
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        box.show();
        appkit::testing::processEvents();
        box.grab().save(QString::fromStdString(std::string(dir) + "/open_box.png"));
    }
}

TEST(MainWindow, SampleProjectGridMatchesTheHandWorkedFigures) {
    ScriptedUi ui;
    Window win;
    ASSERT_TRUE(win.w->startUp({bkftest::sampleProject()}));
    EXPECT_TRUE(ui.modals.empty());  // no splash with a command line
    EXPECT_EQ(win.caption().toStdString(), "Brackenfold Planner - " + bkftest::sampleProject());
    const int S = win.w->model().grid.layoutS(), N = win.ws.NTPCount();
    ASSERT_EQ(win.w->grid()->data().cols(), 7);
    // Columns: TOTAL, North Slope (managed 10 ha, FD 3.5 + HW 1.5 m3/ha/yr,
    // age 40, harvest in 10 years), Creek Bottom (unmanaged 5 ha, CW 2
    // m3/ha/yr, age 60, 40 % cut), Old Field (no timber, 2.5 ha), Cruise
    // Block (excluded). Worked out in the test's comments:
    //   North Slope now: FD 1,400 m3 x $95 + HW 600 m3 x $60 = $169,000 for
    //   2,000 m3; at 50: FD 1,750 m3 $166,250 + HW 750 m3 $45,000.
    //   Culmination at 80: (2,800 x 95 + 1,200 x 60) / 80 = $4,225 a year.
    //   Costs: 20 + 3 + 5 + 900 $/ha / 250 m3/ha = $31.60/m3, x 250 x 10 = $79,000.
    //   Creek Bottom: 600 m3 x $120 now; 700 m3 at 70, cut 40 % = 280 m3, $33,600;
    //   costs $25 x 56 m3/ha x 5 ha = $7,000.
    const struct {
        int row;
        const char* total;
        const char* north;
        const char* creek;
        const char* field;
    } rows[] = {
        {0, "TOTAL", "North Slope", "Creek Bottom", "Old Field"},
        {2, "", "Managed Timberland", "Unmanaged Timberland", "Non Timber"},
        {3, "17.5", "10.0", "5.0", "2.5"},
        {4, "", "40", "60", ""},
        {5, "2,600", "2,000", "600", ""},
        {6, "", "200", "120", ""},
        {7, "", "$84.50", "$120.00", ""},
        {8, "$241,000", "$169,000", "$72,000", ""},
        {10, "", "80", "100", ""},
        {11, "3.43", "5.00", "2.00", ""},  // (10 x 5 + 5 x 2 + 2.5 x 0) / 17.5
        {12, "$5,425", "$4,225", "$1,200", ""},
        {13, "60", "50", "10", ""},
        {15, "", "50", "70", ""},
        {16, "3,200", "2,500", "700", ""},
        {17, "", "250", "140", ""},
        {18, "", "$84.50", "$120.00", ""},
        {19, "$295,250", "$211,250", "$84,000", ""},
        {20, "1,750", "1,750", "", ""},  // Douglas-fir
        {21, "$166,250", "$166,250", "", ""},
        {22, "750", "750", "", ""},  // Western hemlock
        {23, "$45,000", "$45,000", "", ""},
        {24, "700", "", "700", ""},  // Western redcedar
        {25, "$84,000", "", "$84,000", ""},
        {26, "0", "", "", ""},  // Lodgepole pine: only the excluded block
        {2 * S + 20, "", "CC 100", "PC 40", ""},
        {2 * S + 21, "2,780", "2,500", "280", ""},
        {2 * S + 22, "", "$21,125", "$6,720", ""},
        {2 * S + 23, "$244,850", "$211,250", "$33,600", ""},
        {2 * S + 25, "", "$20.00", "$25.00", ""},
        {2 * S + 27, "", "$3.00", "$0.00", ""},
        {2 * S + 28, "", "$5.00", "$0.00", ""},
        {2 * S + 29, "", "$3.60", "$0.00", ""},
        {2 * S + 31, "", "$31.60", "$25.00", ""},
        {2 * S + 32, "", "$7,900", "$1,400", ""},
        {2 * S + 33, "$86,000", "$79,000", "$7,000", ""},
        {2 * S + 34, "$158,850", "$132,250", "$26,600", ""},
        {2 * S + 36, "10.0", "10.0", "", ""},  // Pine mushrooms
        {2 * S + 37, "$5,000", "$5,000", "", ""},
        {2 * S + 38, "$1,000", "$1,000", "", ""},
        {2 * S + 39, "$4,000", "$4,000", "", ""},
        {2 * S + 40, "2.5", "", "", "2.5"},  // Chanterelles
        {2 * S + 43, "$500", "", "", "$500"},
        {2 * S + 44, "0.0", "", "", ""},  // a product no polygon holds
        {2 * S + 4 * N + 36, "$4,500", "$4,000", "$0", "$500"},
        {2 * S + 4 * N + 37, "$163,350", "$136,250", "$26,600", "$500"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(win.cell(r.row, 2), r.total) << "row " << r.row;
        EXPECT_EQ(win.cell(r.row, 3), r.north) << "row " << r.row;
        EXPECT_EQ(win.cell(r.row, 4), r.creek) << "row " << r.row;
        EXPECT_EQ(win.cell(r.row, 5), r.field) << "row " << r.row;
    }
    // The excluded block: figures shown in grey, left out of the totals.
    EXPECT_EQ(win.cell(5, 6), "360");
    EXPECT_EQ(win.w->grid()->data().cell(5, 6).fore, kExcludedTextColour);
    EXPECT_EQ(win.w->grid()->data().cell(1, 6).picture, kPictureExcluded);
    EXPECT_EQ(win.w->grid()->data().cell(1, 3).picture, kPictureIncluded);
    EXPECT_EQ(win.w->grid()->data().cell(2 * S + 34, 4).back, kTimberRowColour);
    EXPECT_EQ(win.w->grid()->data().cell(2 * S + 4 * N + 36, 2).back, kNTPRowColour);
    // Used species and products show; the rest stay hidden.
    EXPECT_EQ(win.cell(20, 0), "3");
    EXPECT_EQ(win.cell(26, 0), "3");
    EXPECT_EQ(win.cell(28, 0), "4");
    EXPECT_EQ(win.w->grid()->data().rowHeight(2 * S + 36), 240);
    EXPECT_EQ(win.w->grid()->data().rowHeight(2 * S + 37), 0);
    win.w->speciesBox()->setChecked(true);
    EXPECT_EQ(win.w->grid()->data().rowHeight(20), 240);

    // The banner and the small map (the cut-out of the large map at 58, 342).
    EXPECT_TRUE(win.w->banner(0)->text().startsWith("User Name: Pat Forester\nDate: May 15, 2007"));
    EXPECT_EQ(win.w->smallMap()->point(10, 10), win.w->largeMap()->point(68, 352));
    EXPECT_EQ(win.w->largeMap()->pictureWidth(), 872);
    EXPECT_TRUE(win.w->polygonButton(0)->isEnabled());
}

TEST(MainWindow, GridTextsReadWholeAtEveryFontSize) {
    ScriptedUi ui;
    Window win;
    ASSERT_TRUE(win.w->startUp({bkftest::sampleProject()}));
    win.w->speciesBox()->setChecked(true);
    win.w->advancedBox()->setChecked(true);
    for (int font : {0, 2}) {
        win.w->model().run([&] { win.w->model().FontSizeCmd(font); });
        const auto& d = win.w->grid()->data();
        QFont bold = win.w->grid()->font();
        bold.setBold(true);
        const QFontMetrics normal(win.w->grid()->font()), heavy(bold);
        for (int c = 1; c < d.cols(); ++c)
            for (int r = 0; r < d.rows(); ++r) {
                const auto& cell = d.cell(r, c);
                const int px = (cell.bold ? heavy : normal).horizontalAdvance(QString::fromStdString(cell.text));
                // The cell keeps 2 pixels on the left and 3 on the right.
                EXPECT_LE(px + 5, forms::pixelsFromTwips(d.colWidth(c))) << cell.text << " at font " << font;
            }
        // The species rows keep their prices: Douglas-fir at $95.00 on the coast.
        EXPECT_EQ(d.text(21, 1), "        Douglas-fir ($95.00/m\u00b3)") << "font " << font;
    }
}

TEST(MainWindow, StartStateMenusAndTheirCaptions) {
    ScriptedUi ui;
    ui.answerModal([](QDialog& d) {
        auto* about = qobject_cast<AboutForm*>(&d);
        EXPECT_NE(about, nullptr);
        if (!about) return 0;
        EXPECT_TRUE(about->timer().enabled());  // the splash closes itself
        EXPECT_EQ(about->timer().interval(), 5000);
        about->timer().fire();
        return about->result();
    });
    Window win;
    ASSERT_TRUE(win.w->startUp({}));
    EXPECT_EQ(ui.modals, (std::vector<std::string>{"frmAbout"}));
    EXPECT_EQ(win.caption(), "Brackenfold Planner");
    EXPECT_EQ(win.w->banner(0)->text(), "Please add location / user information");
    const struct {
        const char* name;
        const char* text;
        const char* keys;
        bool enabled;
    } items[] = {
        {"mnuNew", "Ne&w", "Ctrl+W", true},
        {"mnuOpen", "Open", "Ctrl+O", true},
        {"mnuSave", "Save", "Ctrl+S", true},
        {"mnuSaveAs", "Save &As", "", true},
        {"mnuPrint", "Print", "Ctrl+P", true},
        {"mnuPrintSetup", "Print Setup", "", true},
        {"mnuExit", "E&xit", "", true},
        {"mnuCopyTable", "Copy Table", "", true},
        {"mnuPasteNTP", "Paste NTP from Excel", "", false},
        {"mnuFont_0", "Normal", "", true},
        {"mnuFont_2", "Largest", "", true},
        {"mnuLocation", "Edit Project In&fo", "Ctrl+F", true},
        {"mnuPolygon_0", "&Add Land", "Ctrl+A", false},
        {"mnuPolygon_1", "Duplicate Land", "", false},
        {"mnuPolygon_2", "&Delete Land", "Ctrl+D", false},
        {"mnuPolygon_3", "&Timber Land", "Ctrl+T", false},
        {"mnuPolygon_4", "&Harvest Costs", "Ctrl+H", false},
        {"mnuPolygon_5", "&Non Timber Forest Products", "Ctrl+N", false},
        {"mnuYield", "Show &Yield", "Ctrl+Y", false},
        {"mnuHarvPerc", "Partial Cut %", "", false},
        {"mnuHarvYear", "Harvest Year", "", true},
        {"mnuSellPrice", "Selling P&rices", "Ctrl+R", false},
        {"mnuCO2", "Carbon Dioxide", "", true},
        {"mnuSilv", "Siliviculture &Investment", "Ctrl+I", false},
        {"mnuAbout", "A&bout BKF", "Ctrl+B", true},
        {"mnuManual", "BKF Manual (pdf)", "", true},
        {"mnuInfo", "Tree and Non Timber Products Information", "", true},
        {"mnuHelpMap", "Regional Map", "", true},
        {"mnuHelpMode_0", "PDF (local)", "", true},
        {"mnuHelpMode_1", "Web (requires internet)", "", true},
        {"mnuWeb_7", "MORV Help", "", true},
        {"mnuWeb_8", "GROVA Help", "", true},
    };
    for (const auto& it : items) {
        QAction* a = win.action(it.name);
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_EQ(a->text().toStdString(), it.text) << it.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(it.keys)) << it.name;
        EXPECT_EQ(a->isEnabled(), it.enabled) << it.name;
    }
    EXPECT_TRUE(win.action("mnuFont_0")->isChecked());
    EXPECT_TRUE(win.action("mnuHelpMode_1")->isChecked());
    EXPECT_FALSE(win.action("mnLast_0")->isVisible());
    const QList<QAction*> top = win.w->menuBar()->actions();
    EXPECT_EQ(appkit::testing::sharedMenuKeys(win.w->menuBar()), std::vector<std::string>{});
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[2]->text(), "&BKF");
    EXPECT_TRUE(win.w->polygonButton(3)->isVisible() || !win.w->isVisible());
    EXPECT_FALSE(win.w->polygonButton(3)->isEnabled());
    EXPECT_TRUE(win.w->findChild<QPushButton*>("cmdHarvYear")->isEnabled());
    EXPECT_TRUE(win.w->findChild<QPushButton*>("cmdCO2")->isEnabled());
    EXPECT_FALSE(win.w->findChild<QPushButton*>("cmdSellPrice")->isEnabled());
}

TEST(MainWindow, CommandsFromTheMenus) {
    ScriptedUi ui;
    Window win;
    ASSERT_TRUE(win.w->startUp({bkftest::sampleProject()}));
    std::vector<std::string> forms;
    auto record = [&](const char* name) { return [&forms, name] { forms.push_back(name); }; };
    for (auto [id, name] : std::vector<std::pair<FormId, const char*>>{{FormId::Polygon, "polygon"},
                                                                       {FormId::Harvest, "harvest"},
                                                                       {FormId::NTFP, "ntfp"},
                                                                       {FormId::Yield, "yield"},
                                                                       {FormId::HarvMeth, "harvmeth"},
                                                                       {FormId::Location, "location"},
                                                                       {FormId::SpecCost, "prices"},
                                                                       {FormId::Silvi, "silvi"},
                                                                       {FormId::PrintPreview, "print"}})
        win.w->setFormHook(id, record(name));
    // Select North Slope by a click in its column, as a user would.
    win.w->resize(1200, 800);
    win.w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
    const int x = win.w->grid()->columnLefts()[3] + 10;
    QTest::mouseClick(win.w->grid()->viewport(), Qt::LeftButton, {}, QPoint(x, 50));
    EXPECT_EQ(win.ws.CurPolyIndex, 1);
    EXPECT_TRUE(win.action("mnuPolygon_4")->isEnabled());
    EXPECT_EQ(win.w->grid()->data().cell(3, 3).back, forms::sysColour(forms::kColorInfoBk));

    for (const char* name : {"mnuPolygon_3", "mnuPolygon_4", "mnuPolygon_5", "mnuYield", "mnuHarvPerc", "mnuLocation",
                             "mnuSellPrice", "mnuSilv", "mnuPrint"})
        win.action(name)->trigger();
    EXPECT_EQ(forms, (std::vector<std::string>{"polygon", "harvest", "ntfp", "yield", "harvmeth", "location", "prices",
                                               "silvi", "print"}));
    ui.inputAnswers = {std::string("0")};
    win.action("mnuHarvYear")->trigger();
    EXPECT_EQ(ui.inputPrompts.back(), "How many years till harvest?");
    EXPECT_EQ(win.cell(15, 1), "    Harvest Age (in 0 years)");
    win.action("mnuCO2")->trigger();
    EXPECT_EQ(ui.messages.back().caption, "Carbon Dioxide Sequestered");
    win.action("mnuCopyTable")->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("1\t\tTOTAL\tNorth Slope\tCreek Bottom"));
    win.action("mnuFont_1")->trigger();
    EXPECT_TRUE(win.action("mnuFont_1")->isChecked());
    EXPECT_EQ(win.w->grid()->data().rowHeight(1), 300);
    win.action("mnuPrintSetup")->trigger();
    EXPECT_EQ(ui.pageSetupDialogs, 1);
    win.action("mnuWeb_0")->trigger();
    EXPECT_EQ(ui.urls.back(), webLinks()[0].address);
    win.action("mnuHelpMode_0")->trigger();
    EXPECT_TRUE(win.action("mnuHelpMode_0")->isChecked());
    EXPECT_FALSE(win.action("mnuHelpMode_1")->isChecked());
    win.action("mnuHelpMap")->trigger();
    EXPECT_TRUE(QString::fromStdString(ui.urls.back()).endsWith("/Doc/regdismap.PDF"));

    // Delete from the menu, answered No; Duplicate adds a column.
    ui.answerMessages({appkit::IDNO});
    win.action("mnuPolygon_2")->trigger();
    EXPECT_EQ(ui.messages.back().caption, "Delete Polygon North Slope");
    win.action("mnuPolygon_1")->trigger();
    EXPECT_EQ(win.ws.PolyCount, 5);
    EXPECT_EQ(win.cell(0, 4), "North Slope");

    // Hide and show the project information.
    win.w->findChild<QPushButton*>("cmdHideProjectInfo_0")->click();
    EXPECT_FALSE(win.w->frame(0)->isVisible());
    EXPECT_EQ(win.w->frame(1)->y(), forms::pixelsFromTwips(420));
    EXPECT_TRUE(win.w->banner(1)->isVisible());
    win.w->findChild<QPushButton*>("cmdHideProjectInfo_1")->click();
    EXPECT_TRUE(win.w->frame(0)->isVisible());
    EXPECT_EQ(win.w->frame(1)->y(), forms::pixelsFromTwips(30 + 2085 + 60));

    // Closing asks first (the project has polygons); Cancel keeps the window.
    ui.answerMessages({appkit::IDCANCEL});
    EXPECT_FALSE(win.w->close());
    EXPECT_EQ(ui.messages.back().text,
              "Save changes to current project '" + bkftest::sampleProject() + "' before exiting program?");
    ui.answerMessages({appkit::IDNO});
    EXPECT_TRUE(win.w->close());
}

TEST(MainWindow, NewSaveAsOpenAndRecentFilesKeptPerUser) {
    bkftest::TempDir config;
    const std::string ini = config.file("bkf.ini");
    std::string saved;
    {
        ScriptedUi ui;
        IniSettingsFile settings(ini);
        Window win(&settings);
        win.w->startUp({bkftest::sampleProject()});
        saved = config.file("copy.BKF");  // outlives this window's folders
        ui.answerFile(saved);
        win.action("mnuSaveAs")->trigger();
        ASSERT_FALSE(ui.fileDialogs.empty());
        EXPECT_EQ(ui.fileDialogs.back().title, "Save As");
        EXPECT_FALSE(ui.fileDialogs.back().overwritePrompt);  // the program asks itself
        EXPECT_EQ(ui.fileDialogs.back().defaultExt, "BKF");
        EXPECT_EQ(win.caption(), "Brackenfold Planner - copy.BKF");
        EXPECT_EQ(win.action("mnLast_0")->text().toStdString(), "&1   " + saved);
        EXPECT_TRUE(win.action("mnLast_1")->isVisible());  // the sample, loaded first
        // New right after the save asks nothing (nothing changed since),
        // then empties the project.
        const std::size_t before = ui.messages.size();
        win.action("mnuNew")->trigger();
        EXPECT_EQ(ui.messages.size(), before);
        EXPECT_EQ(win.ws.PolyCount, 0);
        EXPECT_EQ(win.caption(), "Brackenfold Planner - New File");
        EXPECT_EQ(win.w->grid()->data().cols(), 3);
        EXPECT_FALSE(win.w->polygonButton(0)->isEnabled());
        // Open: no question for an empty project.
        const std::size_t asked = ui.messages.size();
        ui.answerFile(saved);
        win.action("mnuOpen")->trigger();
        EXPECT_EQ(ui.messages.size(), asked);
        EXPECT_EQ(ui.fileDialogs.back().title, "Open");
        EXPECT_EQ(win.ws.PolyCount, 4);
        EXPECT_EQ(win.caption(), "Brackenfold Planner - copy.BKF");
    }
    // The next start (same user) lists the file; choosing it loads it by full path.
    ScriptedUi ui;
    IniSettingsFile settings(ini);
    Window win(&settings);
    win.w->startUp({bkftest::sampleProject()});
    EXPECT_EQ(win.action("mnLast_1")->text().toStdString(), "&2   " + saved);
    win.action("mnLast_1")->trigger();  // the sample unchanged: no question
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(win.caption().toStdString(), "Brackenfold Planner - " + saved);
    EXPECT_EQ(win.action("mnLast_0")->text().toStdString(), "&1   " + saved);
}

TEST(MainWindow, GridDoubleClickAndRightClick) {
    ScriptedUi ui;
    Window win;
    win.w->startUp({bkftest::sampleProject()});
    win.w->resize(1200, 800);
    win.w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
    forms::FlexGrid* g = win.w->grid();
    const int x = g->columnLefts()[4] + 10;  // Creek Bottom
    const int yRow1 = forms::pixelsFromTwips(240) + 4;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(x, yRow1));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, QPoint(x, yRow1));
    EXPECT_EQ(win.ws.Polygons[2].ManagementType, managementKind(LandKind::Unmanaged, true));  // excluded
    EXPECT_EQ(win.cell(3, 2), "12.5");
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, QPoint(x, yRow1));
    EXPECT_TRUE(win.w->bkfMenu()->isVisible());
    win.w->bkfMenu()->close();
}

TEST(AboutForm, FromTheMenuItWaitsForOk) {
    AboutForm about(false);
    EXPECT_FALSE(about.timer().enabled());
    EXPECT_EQ(about.windowTitle(), "About Brackenfold Planner");
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version 2.0 Release  -  May 2007");
    auto* ok = about.findChild<QPushButton*>("cmdOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    about.show();
    ok->click();
    EXPECT_FALSE(about.isVisible());
}

// Shown for real: one mouse click on an entry (in some rows clicked again
// with Ctrl, or the room below the entries clicked: the entry stays
// chosen), then a mouse click on a button, opens the clicked entry's
// document.
TEST(InformationForm, OneClickChoosesTheEntryTheButtonOpens) {
    ScriptedUi ui;
    bkftest::FakeUi fake;
    Window win;
    win.w->startUp({bkftest::sampleProject()});
    const std::string doc = bkftest::programFolder() + "Doc/";
    enum Then { Nothing, CtrlClick, ClickBelow };
    const struct {
        int mode;
        const char* entry;
        Then then;
        int button;
        std::string opened;
    } cases[] = {
        {0, "Douglas-fir", Nothing, 0, doc + "fd_info.pdf"},
        {0, "Sprigmark", Nothing, 1, kSpeciesBookAddress},
        {0, "Douglas-fir", CtrlClick, 0, doc + "fd_info.pdf"},
        {0, "Douglas-fir", ClickBelow, 0, doc + "fd_info.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.entry << ", then " << c.then);
        InformationForm info(win.ws, fake, false, doc);
        info.modeButton(c.mode)->setChecked(true);
        ASSERT_TRUE(appkit::testing::activate(&info));
        QListWidget* list = info.listBox();
        // Start from another entry than the one to click.
        list->setCurrentRow(list->count() - 1);
        int line = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == c.entry) line = i;
        ASSERT_GE(line, 0);
        ASSERT_TRUE(appkit::testing::clickLine(list, line));
        if (c.then == CtrlClick) {
            ASSERT_TRUE(appkit::testing::ctrlClickLine(list, line));
        } else if (c.then == ClickBelow) {
            ASSERT_TRUE(appkit::testing::clickBelowLines(list));
        }
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentRow(), line);
        EXPECT_TRUE(list->currentItem()->isSelected()) << "the clicked entry is shown chosen";
        QTest::mouseClick(info.launchButton(c.button), Qt::LeftButton);
        ASSERT_FALSE(fake.opened.empty());
        EXPECT_EQ(fake.opened.back(), c.opened);
    }
}

TEST(InformationForm, ListsEnablingAndLaunches) {
    ScriptedUi ui;
    bkftest::FakeUi fake;
    Window win;
    win.w->startUp({bkftest::sampleProject()});
    const std::string doc = bkftest::programFolder() + "Doc/";
    InformationForm info(win.ws, fake, false, doc);
    // Coast prices: Trembling aspen and Ponderosa pine cost 0 there and are not listed.
    QStringList shown;
    for (int i = 0; i < info.listBox()->count(); ++i) shown << info.listBox()->item(i)->text();
    EXPECT_EQ(shown.first(), "Sprigmark");
    EXPECT_FALSE(shown.contains("Trembling aspen"));
    EXPECT_FALSE(shown.contains("Ponderosa pine"));
    EXPECT_TRUE(shown.contains("Douglas-fir"));
    EXPECT_FALSE(info.launchButton(0)->isEnabled());  // Sprigmark: the web only
    EXPECT_TRUE(info.launchButton(1)->isEnabled());
    info.launch(1);
    EXPECT_EQ(fake.opened.back(), kSpeciesBookAddress);
    info.listBox()->setCurrentRow(shown.indexOf("Douglas-fir"));
    EXPECT_TRUE(info.launchButton(0)->isEnabled());
    info.launch(0);
    EXPECT_EQ(fake.opened.back(), doc + "fd_info.pdf");
    fake.opens = false;  // no viewer: the document is named
    info.launch(0);
    EXPECT_EQ(fake.boxes.back().text, "The file " + doc + "fd_info.pdf could not be opened.");
    fake.opens = true;
    info.listBox()->setCurrentRow(shown.indexOf("Western redcedar"));  // a document that is missing
    EXPECT_TRUE(info.launchButton(0)->isEnabled());
    EXPECT_FALSE(info.launchButton(1)->isEnabled());
    info.doubleClick();  // web preferred, but disabled: nothing
    const std::size_t before = fake.boxes.size();
    info.launch(0);
    ASSERT_EQ(fake.boxes.size(), before + 1);
    EXPECT_EQ(fake.boxes.back().text, "File not found: " + doc + "cw_info.pdf");
    // Products and maps.
    info.modeButton(1)->setChecked(true);
    EXPECT_EQ(info.listBox()->item(0)->text(), "Pine mushrooms");
    info.modeButton(2)->setChecked(true);
    EXPECT_EQ(info.listBox()->count(), 1);
    EXPECT_TRUE(info.launchButton(0)->isEnabled() && info.launchButton(1)->isEnabled());
    info.launch(0);
    EXPECT_EQ(fake.opened.back(), doc + "regdismap.PDF");
    // An address or document name that is not in a safe form is not opened.
    win.ws.SpeciesTable[1].WebPage = "file:///etc/passwd";
    win.ws.SpeciesTable[1].DocFile = "../../bin/sh.pdf";
    InformationForm again(win.ws, fake, true, doc);
    again.listBox()->setCurrentRow(1);
    const std::size_t opened = fake.opened.size();
    again.launch(1);
    again.doubleClick();
    EXPECT_EQ(fake.opened.size(), opened);
    EXPECT_EQ(fake.boxes.back().text, "File not found: " + doc + "../../bin/sh.pdf");
}

// The program as a user of a decimal-comma locale starts it: Qt puts the C
// library in the user's locale, and the planner puts its numbers back in
// the C form before anything is read, shown or written.
TEST(PlannerStartUp, NumbersAreInTheCFormUnderADecimalCommaLocale) {
    const appkit::testing::CommaLocale& comma = appkit::testing::DecimalCommaLocale();
    if (!comma.missing.empty()) GTEST_SKIP() << comma.missing;
    EXPECT_TRUE(appkit::testing::StartsWithCNumbers("bkf"));
}
