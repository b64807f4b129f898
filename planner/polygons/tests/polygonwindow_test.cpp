// The polygon chain through the windows under the offscreen platform: New
// polygon, the entries typed and chosen in frmPolygon, Done, the run form
// with the real bgrova or the morvbat stand-in, the curve stored and the
// summary grid showing the polygon; failures, time-out and Cancel keep the
// polygon form open; the partial-cut form.
#include "bkf_calcwindow.h"  // the planner's headers before Qt's
#include "bkf_polygonwindow.h"
#include "bkf_projectfile.h"
#include "../../main/tests/main_window_host.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "aktesting.h"
#include "comma_locale.h"

using namespace bkf;

namespace {

std::string programFolder() { return std::string(SUITE_RUNTIME_DIR) + "/"; }

template <class T> T* ctl(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void type(QWidget* form, const char* name, const std::string& text) {
    auto* e = ctl<QLineEdit>(form, name);
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
    Q_EMIT e->editingFinished();  // the box loses the focus
}

void choose(QWidget* form, const char* name, const std::string& item) {
    auto* c = ctl<QComboBox>(form, name);
    const int i = c->findText(QString::fromStdString(item));
    ASSERT_GE(i, 0) << name << " " << item;
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

void click(QWidget* form, const char* name) { ctl<QAbstractButton>(form, name)->click(); }

struct Main : bkftest::MainWindowHost {
    explicit Main(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        installPolygonForms(main, timeout);
        main.startUp({"x"});
        // A coast location in zone C.
        ws.CurProject.FIZ = "C";
        ws.CurProject.PSYU = "HOLM";
        ws.CurProject.Utilization = 12.5f;
        ws.CurProject.FIZIndex = 2;
        ws.CurProject.Interior = 0;
        ui.messages.clear();
    }
    // New polygon: the script fills frmPolygon and presses Done; the run
    // form, if any, runs to its end.
    void addPolygon(const std::function<void(PolygonForm&)>& fill) {
        ui.answerModal([fill](QDialog& d) {
            auto* f = qobject_cast<PolygonForm*>(&d);
            EXPECT_NE(f, nullptr);
            if (!f) return 0;
            fill(*f);
            return f->result();
        });
        main.model().run([&] { main.model().PolygonCmd(0); });
    }
    // Opens polygon `index` in frmPolygon: the script looks at the form and
    // closes it.
    void editPolygon(int index, const std::function<void(PolygonForm&)>& act) {
        ws.CurPolyIndex = static_cast<int16_t>(index);
        ui.answerModal([act](QDialog& d) {
            auto* f = qobject_cast<PolygonForm*>(&d);
            if (!f) return 0;
            act(*f);
            return f->result();
        });
        main.model().run([&] { main.model().PolygonCmd(3); });
    }
    // The texts of the summary grid, row by row.
    std::vector<std::string> gridTexts() {
        std::vector<std::string> texts;
        for (int r = 0; r < main.model().grid.data().rows(); ++r)
            for (int c = 0; c < main.model().grid.data().cols(); ++c)
                texts.push_back(main.model().grid.data().text(r, c));
        return texts;
    }
    static int runCalc(QDialog& d) {
        auto* calc = qobject_cast<CalcForm*>(&d);
        EXPECT_NE(calc, nullptr);
        if (!calc) return 0;
        calc->runToEnd();
        return calc->result();
    }
};

void managedEntries(PolygonForm& f, const std::string& siteIndex, const char* siteClass = "MEDIUM") {
    click(&f, "optTimber_2");
    type(&f, "txtName", "Planted flat");
    type(&f, "txtArea", "8");
    choose(&f, "cmbRegen", "Planted");
    type(&f, "txtCode_6", "fdc");  // an alias: Douglas-fir
    type(&f, "txtSpeciesPercent_6", "70");
    choose(&f, "cmbSpecies_7", "Western hemlock");
    type(&f, "txtSpeciesPercent_7", "30");
    choose(&f, "cmbAgeClass_1", "21-40 (Age Class 2)");
    choose(&f, "cmbSiteClass_1", siteClass);
    if (!siteIndex.empty()) type(&f, "txtSiteIndex_1", siteIndex);
    click(&f, "chkExtra");
    type(&f, "txtDensity", "1600");
}

void unmanagedEntries(PolygonForm& f, const std::string& siteIndex) {
    click(&f, "optTimber_1");
    type(&f, "txtName", "Old growth");
    type(&f, "txtArea", "12");
    choose(&f, "cmbSpecies_0", "Douglas-fir");
    type(&f, "txtSpeciesPercent_0", "70");
    type(&f, "txtCode_1", "HW");
    type(&f, "txtSpeciesPercent_1", "30");
    choose(&f, "cmbAgeClass_0", "81-100 (Age Class 5)");
    choose(&f, "cmbSiteClass_0", "MEDIUM");
    if (!siteIndex.empty()) type(&f, "txtSiteIndex_0", siteIndex);
}

// A cruised lot typed with Advanced ticked: the volumes of the species
// from the first row down, the age 40 and the area.
void cruisedEntries(PolygonForm& f, std::initializer_list<std::pair<const char*, const char*>> volumes,
                    const char* area) {
    click(&f, "optTimber_3");
    type(&f, "txtName", "Cruised lot");
    click(&f, "chkExtra");
    int row = 11;
    for (const auto& [species, volume] : volumes) {
        const std::string rowNumber = std::to_string(row++);
        choose(&f, ("cmbSpecies_" + rowNumber).c_str(), species);
        type(&f, ("txtSpeciesPercent_" + rowNumber).c_str(), volume);
    }
    type(&f, "txtAge_2", "40");
    type(&f, "txtArea", area);
}

}  // namespace

TEST(PolygonWindows, ManagedPolygonGetsItsCurveFromBgrova) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        EXPECT_EQ(f.windowTitle(), "Forest Polygon");
        EXPECT_TRUE(ctl<QWidget>(&f, "lbl_17")->isVisibleTo(&f));  // no type chosen yet: the prompt shows
        managedEntries(f, "");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtCode_6")->text(), "FD");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtSiteIndex_1")->text(), "30");
        EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_1")->text(), "100");
        EXPECT_TRUE(ctl<QWidget>(&f, "fra_2")->isVisibleTo(&f));
        EXPECT_FALSE(ctl<QWidget>(&f, "fra_1")->isVisibleTo(&f));
        m.ui.answerModal(Main::runCalc);
        f.done();
        EXPECT_EQ(f.calcCancelled(), 0);
    });
    EXPECT_EQ(m.ui.modals.at(0), "frmPolygon");
    EXPECT_EQ(m.ui.modals.at(1), "frmCalc");
    ASSERT_EQ(m.ws.PolyCount, 1);
    const PolygonRec& p = m.ws.Polygons[1];
    EXPECT_EQ(p.ManagementType, managementKind(LandKind::Managed));
    EXPECT_EQ(p.Name.trimmed(), "Planted flat");
    EXPECT_EQ(p.GROVASpecies[0].raw(), "FD");
    EXPECT_EQ(p.GROVAModelCode[0].raw(), "FD");
    EXPECT_FLOAT_EQ(p.GROVASiteIndex, 30.0f);
    const YieldCurveRec& c = m.ws.PolyCurve[1];
    EXPECT_GT(c.Volume[100][6], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[100][0], 0.7f * c.Volume[100][6]);
    EXPECT_EQ(c.StandAge, 30);
    EXPECT_GT(c.CulmAge, 0);
    EXPECT_GT(c.ImportDate, 40000.0);
    // The summary grid has the polygon's column with its name.
    const auto& grid = m.main.grid()->data();
    ASSERT_GE(grid.cols(), 4);
    EXPECT_EQ(grid.text(0, 3), "Planted flat");
}

// A new managed polygon in a district whose default thins to 800 stems/ha:
// the basic form (Advanced unticked) shows the thinning the valuation
// includes, with its label, not a bare "800" under the initial density.
TEST(PolygonWindows, TheBasicFormShowsTheThinningItValues) {
    Main m;
    m.ws.BlankPolyRec.InitialDensity = 1600;
    m.ws.BlankPolyRec.Thin = 1;
    m.ws.BlankPolyRec.ThinToDensity = 800;
    m.addPolygon([&](PolygonForm& f) {
        click(&f, "optTimber_2");
        f.show();
        appkit::testing::processEvents();
        ASSERT_FALSE(ctl<QCheckBox>(&f, "chkExtra")->isChecked());
        auto* thinTo = ctl<QLineEdit>(&f, "txtThinTo");
        auto* label = ctl<QLabel>(&f, "lblThinTo");
        EXPECT_TRUE(thinTo->isVisible());
        EXPECT_EQ(thinTo->text(), "800");
        EXPECT_TRUE(thinTo->isReadOnly());
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), "Thin to Density");
        if (const char* dir = std::getenv("PLANNER_SHOTS"))
            f.grab().save(QString::fromStdString(std::string(dir) + "/polygon_basic_thinning.png"));
        // Unticked (with Advanced), neither the density nor its label shows.
        click(&f, "chkExtra");
        click(&f, "chkThin");
        appkit::testing::processEvents();
        EXPECT_FALSE(thinTo->isVisible());
        EXPECT_FALSE(label->isVisible());
        click(&f, "chkExtra");
        appkit::testing::processEvents();
        EXPECT_FALSE(label->isVisible());
        f.reject();
        return;
    });
}

TEST(PolygonWindows, UnmanagedPolygonGetsItsCurveFromTheStandIn) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        unmanagedEntries(f, "");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtSiteIndex_0")->text(), "30");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtAge_0")->text(), "90");
        m.ui.answerModal(Main::runCalc);
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    const YieldCurveRec& c = m.ws.PolyCurve[1];
    EXPECT_EQ(c.Title.trimmed(), "MORV stand-in 1.0");
    // SI 30, crown closure 75 (Douglas-fir on the coast): 0.4 + 0.6 x 0.75 of the full curve.
    // Full curve at 100: 22 x 30 x (1 - exp(-0.03 x (100 - 200/30 - 12.5)))^3.
    const double g = 1.0 - std::exp(-0.03 * (100.0 - 200.0 / 30.0 - 12.5));
    const double v = 660.0 * 0.85 * g * g * g;
    EXPECT_NEAR(c.Volume[100][6], v, 0.15);
    EXPECT_NEAR(c.Volume[100][0], 0.7 * v, 0.06);
    EXPECT_EQ(m.ws.Polygons[1].CrownClosure, 75);
    EXPECT_EQ(c.StandAge, 90);
}

TEST(PolygonWindows, CruisedPolygonAndValidation) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        click(&f, "optTimber_3");
        type(&f, "txtName", "Cruised lot");
        choose(&f, "cmbSpecies_11", "Douglas-fir");
        type(&f, "txtSpeciesPercent_11", "2000");
        type(&f, "txtAge_2", "40");
        click(&f, "chkExtra");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "[ERR]");  // no area yet
        // Done without an area: marked in yellow, a box, the form stays.
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        ASSERT_FALSE(m.ui.messages.empty());
        EXPECT_EQ(m.ui.messages.back().text, std::string(kMsgFixErrors) + "\n\n" + kMsgArea);  // and why
        EXPECT_EQ(m.ui.messages.back().caption, kProgramTitle);
        EXPECT_EQ(forms::backColour(ctl<QLineEdit>(&f, "txtArea")), errorColour());
        EXPECT_EQ(m.ws.PolyCount, 0);
        // The box's text is the program's own, shown as it is: "m³", not
        // converted a second time ("mÂ³").
        type(&f, "txtSpeciesPercent_11", "-5");
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        ASSERT_FALSE(m.ui.messages.empty());
        EXPECT_NE(m.ui.messages.back().text.find(std::string("\n\n") + kMsgNegativeVolume), std::string::npos)
            << m.ui.messages.back().text;
        EXPECT_NE(m.ui.messages.back().text.find("0m\u00b3 composition"), std::string::npos);
        EXPECT_EQ(m.ui.messages.back().text.find("\u00c2"), std::string::npos);
        type(&f, "txtSpeciesPercent_11", "2000");
        // An age that is no number stays as typed and is marked with why.
        type(&f, "txtAge_2", "abc");
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        auto* age = ctl<QLineEdit>(&f, "txtAge_2");
        EXPECT_EQ(age->text(), "abc");
        EXPECT_EQ(forms::backColour(age), errorColour());
        EXPECT_EQ(age->toolTip().toStdString(), "Type a number: The age must lie between 0 and 1,000 years");
        EXPECT_EQ(m.ws.PolyCount, 0);
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            f.show();
            appkit::testing::processEvents();
            f.grab().save(QString::fromStdString(std::string(dir) + "/polygon_age_abc.png"));
        }
        type(&f, "txtAge_2", "40");
        type(&f, "txtArea", "10");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "[5.00]");
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    EXPECT_NEAR(m.ws.PolyCurve[1].Volume[120][6], 600.0f, 1e-3);
    EXPECT_NEAR(m.ws.PolyCurve[1].Volume[40][6], 200.0f, 1e-3);
    EXPECT_DOUBLE_EQ(m.ws.PolyCruise[1].MAI, -5.0);
}

// A small cruised lot whose estimate passes the bound a project file is
// read with: Done refuses it on the MAI box with the reason, and stores
// nothing; a larger area is taken.
TEST(PolygonWindows, AnEstimatedMaiAboveItsBoundIsRefusedAtDone) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        cruisedEntries(f, {{"Lodgepole pine", "360"}}, "0.1");
        auto* mai = ctl<QLineEdit>(&f, "txtMAI");
        EXPECT_EQ(mai->text(), "[90.00]");  // 360 m3 / 0.1 ha / 40 years
        type(&f, "txtAge_2", "30");
        EXPECT_EQ(mai->text(), "[120.00]");
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        ASSERT_FALSE(m.ui.messages.empty());
        const std::string why =
            "The estimated MAI must lie between 0 and 100 m\u00b3/ha/yr: check the area, the age and the volumes, or "
            "type the MAI.";
        EXPECT_EQ(m.ui.messages.back().text, std::string(kMsgFixErrors) + "\n\n" + why);
        EXPECT_EQ(forms::backColour(mai), errorColour());
        EXPECT_EQ(mai->toolTip().toStdString(), why);
        EXPECT_EQ(m.ws.PolyCount, 0);
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            f.show();
            appkit::testing::processEvents();
            f.grab().save(QString::fromStdString(std::string(dir) + "/polygon_estimate_refused.png"));
        }
        type(&f, "txtArea", "0.12");  // 100 m3/ha/yr
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    EXPECT_DOUBLE_EQ(m.ws.PolyCruise[1].MAI, -100.0);
}

namespace {

// A cruised polygon typed as a user would: the volume as the form shows
// it ("1,500"), the area with a decimal comma ("12,5"). The live total and
// the increment estimate are worked from the same reading as what Done
// stores; the comma area is refused in yellow with how to write it and
// nothing is stored; mended, the polygon is stored, and reopening it and
// pressing Done with no change stores the same figures.
void cruisedPolygonReadAsTyped() {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        cruisedEntries(f, {{"Douglas-fir", "1,500"}, {"Western hemlock", "7,5"}}, "12,5");
        // "7,5" shows why at once, and while it stands there is no total
        // and no estimate (counted as 0 it gave 1500).
        EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_2")->text(), "");
        auto* refusedVolume = ctl<QLineEdit>(&f, "txtSpeciesPercent_12");
        EXPECT_EQ(forms::backColour(refusedVolume), errorColour());
        EXPECT_NE(refusedVolume->toolTip().toStdString().find("a comma may only separate thousands"),
                  std::string::npos);
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "");
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        ASSERT_FALSE(m.ui.messages.empty());
        auto* area = ctl<QLineEdit>(&f, "txtArea");
        // The message box gives the reasons of the yellow boxes.
        EXPECT_EQ(m.ui.messages.back().text, std::string(kMsgFixErrors) + "\n\n" +
                                                 refusedVolume->toolTip().toStdString() + "\n\n" +
                                                 area->toolTip().toStdString());
        EXPECT_EQ(area->text(), "12,5");
        EXPECT_EQ(forms::backColour(area), errorColour());
        EXPECT_EQ(area->toolTip().toStdString(),
                  "Write the number with a point as the decimal mark and no commas, like 12.5.");
        EXPECT_EQ(m.ws.PolyCount, 0);
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            f.show();
            appkit::testing::processEvents();
            f.grab().save(QString::fromStdString(std::string(dir) + "/polygon_area_comma.png"));
        }
        type(&f, "txtSpeciesPercent_12", "0");
        EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_2")->text(), "1500");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "");  // the area still refused
        type(&f, "txtArea", "12.5");
        // 1,500 m3 / 12.5 ha / 40 years.
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "[3.00]");
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    EXPECT_EQ(m.ws.PolyCruise[1].Volume[0], 1500.0);
    EXPECT_EQ(m.ws.PolyCruise[1].TotalVolume, 1500.0);
    EXPECT_DOUBLE_EQ(m.ws.PolyCruise[1].MAI, -3.0);
    EXPECT_EQ(m.ws.Polygons[1].Area, 12.5f);
    // 120 m3/ha now; 3 a year more up to age 120: 120 + 80 x 3.
    EXPECT_NEAR(m.ws.PolyCurve[1].Volume[40][6], 120.0f, 1e-3);
    EXPECT_NEAR(m.ws.PolyCurve[1].Volume[120][6], 360.0f, 1e-3);
    const YieldCurveRec curve = m.ws.PolyCurve[1];
    const CruiseRec cruise = m.ws.PolyCruise[1];
    const std::vector<std::string> grid = m.gridTexts();
    // Reopened, it shows what Done stored; Done with no change keeps it.
    m.editPolygon(1, [](PolygonForm& f) {
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtSpeciesPercent_11")->text(), "1500");
        EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_2")->text(), "1500");
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "[3.00]");
        f.done();
    });
    EXPECT_EQ(m.ws.PolyCruise[1].TotalVolume, cruise.TotalVolume);
    EXPECT_EQ(m.ws.PolyCruise[1].MAI, cruise.MAI);
    EXPECT_EQ(m.ws.PolyCurve[1].Volume, curve.Volume);
    EXPECT_EQ(m.gridTexts(), grid);
}

}  // namespace

TEST(PolygonWindows, ACruisedPolygonIsReadAsTyped) { cruisedPolygonReadAsTyped(); }

TEST(PolygonWindows, ACruisedPolygonIsReadAsTypedUnderADecimalCommaLocale) {
    appkit::testing::CommaLocaleScope comma;
    if (!comma.active()) GTEST_SKIP() << appkit::testing::DecimalCommaLocale().missing;
    cruisedPolygonReadAsTyped();
}

// A cruised volume with a fraction is kept as typed: 1,500 + 800 + 420.5
// makes a TOTAL of 2720.5 in the form and the record, and reopening the
// polygon shows 420.5 (not 421), so a Done with no change keeps every
// figure.
TEST(PolygonWindows, ACruisedVolumeKeepsItsDecimals) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        cruisedEntries(f, {{"Douglas-fir", "1,500"}, {"Western hemlock", "800"}, {"Western redcedar", "420.5"}}, "10");
        EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_2")->text(), "2720.5");
        // 2,720.5 m3 / 10 ha / 40 years = 6.80125.
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtMAI")->text(), "[6.80]");
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    const CruiseRec stored = m.ws.PolyCruise[1];
    EXPECT_EQ(stored.Volume[2], 420.5);
    EXPECT_EQ(stored.TotalVolume, 2720.5);
    EXPECT_DOUBLE_EQ(stored.MAI, -6.80125);
    const YieldCurveRec curve = m.ws.PolyCurve[1];
    for (int round = 0; round < 2; ++round) {
        m.editPolygon(1, [](PolygonForm& f) {
            EXPECT_EQ(ctl<QLineEdit>(&f, "txtSpeciesPercent_11")->text(), "1500");
            EXPECT_EQ(ctl<QLineEdit>(&f, "txtSpeciesPercent_13")->text(), "420.5");
            EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_2")->text(), "2720.5");
            f.done();
        });
        EXPECT_EQ(m.ws.PolyCruise[1].Volume, stored.Volume) << round;
        EXPECT_EQ(m.ws.PolyCruise[1].TotalVolume, 2720.5) << round;
        EXPECT_EQ(m.ws.PolyCruise[1].MAI, stored.MAI) << round;
        EXPECT_EQ(m.ws.PolyCurve[1].Volume, curve.Volume) << round;
    }
}

// A refusal that concerns the yield run says why in the message box, not
// only in the yellow field's tooltip: the site index outside the first
// species' tables (coastal Douglas-fir: 15 to 40) and a first row that
// does not lead. No run starts.
TEST(PolygonWindows, ARefusedSiteIndexShowsItsRangeInTheMessage) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        managedEntries(f, "41", "GOOD");
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        ASSERT_EQ(m.ui.messages.size(), 1u);
        EXPECT_EQ(m.ui.messages.back().text,
                  "You must complete this form and fix any errors shown in yellow.\n\n"
                  "The site index of Douglas-fir (FD) on the coast must lie between 15 and 40");
        EXPECT_EQ(m.ui.messages.back().caption, kProgramTitle);
        EXPECT_EQ(forms::backColour(ctl<QLineEdit>(&f, "txtSiteIndex_1")), errorColour());
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtSiteIndex_1")->toolTip(),
                  "The site index of Douglas-fir (FD) on the coast must lie between 15 and 40");

        type(&f, "txtSiteIndex_1", "14");
        type(&f, "txtSpeciesPercent_6", "30");
        type(&f, "txtSpeciesPercent_7", "70");
        m.ui.answerMessages({appkit::IDOK});
        f.done();
        ASSERT_EQ(m.ui.messages.size(), 2u);
        EXPECT_EQ(m.ui.messages.back().text,
                  "You must complete this form and fix any errors shown in yellow.\n\n"
                  "The site index of Douglas-fir (FD) on the coast must lie between 15 and 40\n\n"
                  "The first species must have the largest percent: the site index is its own");
        EXPECT_EQ(f.result(), 0);
        f.cancel();
    });
    EXPECT_EQ(m.ws.PolyCount, 0);
    EXPECT_EQ(m.ui.modals, (std::vector<std::string>{"frmPolygon"}));  // no run
}

// A species' percent and the crown closure are read whole as typed: a
// fraction is refused with its reason, never cut to the box's width and
// taken as another number; what the reader takes ("4e1") is taken.
TEST(PolygonWindows, APercentBoxKeepsTheWholeTextAndRefusesAFraction) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        unmanagedEntries(f, "");
        struct Case {
            const char* box;
            const char* text;
            std::string tip;  // "" when taken
        };
        const Case cases[] = {
            {"txtSpeciesPercent_0", "40.5",
             "Type a whole number (40.5 has 1 decimal): A species' percent must lie between 0 and 100 %"},
            {"txtSpeciesPercent_0", "99.5",
             "Type a whole number (99.5 has 1 decimal): A species' percent must lie between 0 and 100 %"},
            {"txtCrownClosure", "40.5",
             "Type a whole number (40.5 has 1 decimal): The crown closure must lie between 0 and 100 %"},
        };
        for (const Case& c : cases) {
            type(&f, c.box, c.text);
            auto* box = ctl<QLineEdit>(&f, c.box);
            EXPECT_EQ(box->text().toStdString(), c.text);
            m.ui.answerMessages({appkit::IDOK});
            f.done();
            EXPECT_EQ(f.result(), 0) << c.text;
            EXPECT_EQ(forms::backColour(box), errorColour()) << c.box << " " << c.text;
            EXPECT_EQ(box->toolTip().toStdString(), c.tip) << c.box << " " << c.text;
            EXPECT_EQ(m.ws.PolyCount, 0);
            type(&f, c.box, "70");
        }
        // The shared reader takes an exponent: 4e1 is 40, a whole number.
        type(&f, "txtSpeciesPercent_0", "4e1");
        type(&f, "txtSpeciesPercent_1", "60");
        EXPECT_EQ(ctl<QLabel>(&f, "lblSpecTot_0")->text(), "100");
        f.cancel();
    });
    EXPECT_EQ(m.ws.PolyCount, 0);
}

// A species code typed into its box and Done pressed with the box still
// holding the text (no focus-out): a text that chooses no species of the
// row's list ("FDX", red alder's "ra" in a managed row, "Ł" pasted past the
// box's filter) is refused in its box with the reason naming the box and
// the text, and no byte of the project changes; an alias of the list's
// species is stored as that species' own code, and so it is after Save and
// reopening.
TEST(PolygonWindows, ATypedCodeIsStoredAsItsSpeciesOwnCodeOrRefused) {
    const std::string cannotHold =
        "cannot be stored: the project file holds only the characters of Windows-1252 (Western European).";
    const struct {
        const char* typed;
        std::string refusal;  // "" when taken
    } cases[] = {
        {"FDX",
         "The species code box of row 2 holds \"FDX\", which is no code or alias of a species in its list: type "
         "one, or choose the species."},
        {"ra",
         "The species code box of row 2 holds \"ra\", a code of Red alder, which its list does not offer: choose "
         "a species of the list."},
        {"\xC5\x81", "The species code box of row 2 holds \"\xC5\x81\". The character \"\xC5\x81\" " + cannotHold},
        {"rc", ""},  // an alias of western redcedar
    };
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        managedEntries(f, "");
        m.ui.answerModal(Main::runCalc);
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    ASSERT_EQ(m.ws.Polygons[1].GROVASpecies[1].raw(), "HW");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = serializeProject(m.ws, 0.0);
        m.editPolygon(1, [&](PolygonForm& f) {
            auto* box = ctl<QLineEdit>(&f, "txtCode_7");
            // Typed (or pasted) and never left: Done comes with the box
            // holding the text.
            const QString text = QString::fromStdString(c.typed);
            box->setText(text);
            Q_EMIT box->textEdited(text);
            EXPECT_EQ(box->text(), text);
            m.ui.answerMessages({appkit::IDOK});
            if (c.refusal.empty()) m.ui.answerModal(Main::runCalc);
            const std::size_t messages = m.ui.messages.size();
            click(&f, "cmdDone");
            if (c.refusal.empty()) return f.result();
            EXPECT_EQ(f.result(), 0);
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(forms::backColour(box), errorColour());
            EXPECT_EQ(box->toolTip().toStdString(), c.refusal);
            EXPECT_GT(m.ui.messages.size(), messages);
            if (m.ui.messages.size() > messages) {
                EXPECT_NE(m.ui.messages.back().text.find(c.refusal), std::string::npos) << m.ui.messages.back().text;
            }
            f.cancel();
            return f.result();
        });
        if (!c.refusal.empty()) {
            EXPECT_EQ(serializeProject(m.ws, 0.0), before) << "the project changed";
            EXPECT_EQ(m.ws.Polygons[1].GROVASpecies[1].raw(), "HW");
            continue;
        }
        EXPECT_EQ(m.ws.Polygons[1].GROVASpecies[1].raw(), "CW");
        EXPECT_EQ(m.ws.Polygons[1].GROVAModelCode[1].raw(), "CW");
        const std::string path = m.home.file("docs/codes.BKF");
        ASSERT_EQ(saveProjectFile(m.ws, path), "");
        ASSERT_TRUE(m.main.model().LoadFile(path, "codes.BKF"));
        EXPECT_EQ(m.ws.Polygons[1].GROVASpecies[1].raw(), "CW");
        m.editPolygon(1, [&](PolygonForm& f) {
            EXPECT_EQ(ctl<QLineEdit>(&f, "txtCode_7")->text(), "CW");
            EXPECT_EQ(ctl<QComboBox>(&f, "cmbSpecies_7")->currentText(), "Western redcedar");
            f.cancel();
            return f.result();
        });
    }
}

TEST(PolygonWindows, AFailingRunIsShownAndKeepsTheForm) {
    Main m;
    // A utilization level the model refuses (the form refuses a site index
    // outside the model's range itself).
    m.ws.CurProject.Utilization = 65.0f;
    m.addPolygon([&](PolygonForm& f) {
        unmanagedEntries(f, "5");
        EXPECT_EQ(ctl<QComboBox>(&f, "cmbSiteClass_0")->currentIndex(), 5);  // custom
        m.ui.answerModal(Main::runCalc);
        m.ui.answerModal([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "frmError");
            EXPECT_EQ(d.windowTitle(), "MORV Error");
            auto* e = qobject_cast<ErrorForm*>(&d);
            EXPECT_NE(e, nullptr);
            if (e) {
                EXPECT_NE(e->text()->toPlainText().indexOf("Utilizationlevel 65.0 out of range"), -1);
            }
            return 0;
        });
        f.done();
        EXPECT_EQ(f.calcCancelled(), -1);
        EXPECT_EQ(f.result(), 0);  // still open: not accepted
        EXPECT_EQ(m.ws.PolyCount, 0);
        f.cancel();
    });
    EXPECT_EQ(m.ws.PolyCount, 0);
    EXPECT_EQ(m.ui.modals, (std::vector<std::string>{"frmPolygon", "frmCalc", "frmError"}));
    m.ws.CurProject.Utilization = 12.5f;

    // A bgrova report with an error fails the run; its text is shown whole,
    // the long line wrapped in the box rather than cut at its edge.
    bkftest::TempDir stub;
    const std::string folder = stub.path() + "/GROVA/";
    std::filesystem::create_directories(folder);
    bkftest::writeFile(folder + "woodlot2.gvx", bkftest::readFile(programFolder() + "GROVA/woodlot2.gvx"));
    const std::string line =
        "Line      1 - Table Number 1            - Error: Initial or Treated Stand Density(s) out "
        "of range  (Initial:1700 Treated:0)";
    const std::string range = std::string(40, ' ') + "Range on Database is 2000,600 to 5000,900 (Initial,PCT)";
    bkftest::writeFile(folder + "bgrova", "#!/bin/sh\nprintf '%s\\r\\n%s\\r\\n' '" + line + "' '" + range +
                                              "' > GROVAout.err\n: > GROVAout.dat\nexit 1\n");
    std::filesystem::permissions(folder + "bgrova", std::filesystem::perms::owner_all);
    m.main.model().GROVAFolder = folder;
    m.addPolygon([&](PolygonForm& f) {
        managedEntries(f, "");
        m.ui.answerModal(Main::runCalc);
        m.ui.answerModal([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "bgrova Error");
            EXPECT_EQ(d.findChild<QLabel*>("lblMsg")->text().toStdString(), errorFormMessage("bgrova"));
            auto* e = qobject_cast<ErrorForm*>(&d);
            EXPECT_NE(e, nullptr);
            if (!e) return 0;
            EXPECT_EQ(e->text()->toPlainText().toStdString(), line + "\n" + range + "\n");
            d.show();
            appkit::testing::processEvents();
            EXPECT_EQ(e->text()->horizontalScrollBar()->maximum(), 0);
            EXPECT_GT(e->text()->document()->documentLayout()->documentSize().height(), 2.0);  // more lines than two
            return 0;
        });
        f.done();
        EXPECT_EQ(f.calcCancelled(), -1);
        f.cancel();
    });
    EXPECT_EQ(m.ws.PolyCount, 0);
    EXPECT_EQ(m.ui.modals.back(), "frmError");
}

// An unmanaged polygon run on the coast (Douglas-fir MEDIUM), its form
// opened and closed with Done and no edit: no question, no byte changes.
// Once the zone's class is the interior, the same Done asks first, naming
// the class's site index there and the one the yield was worked out at;
// Cancel keeps the form open and stores nothing, OK runs on the interior's.
TEST(PolygonWindows, ASiteIndexThatFollowsTheZoneIsAskedAboutBeforeItsRun) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        unmanagedEntries(f, "");
        m.ui.answerModal(Main::runCalc);
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    int fd = 0;
    for (int s = 1; s <= m.ws.SpeciesCount; ++s)
        if (TrimFixStr(m.ws.SpeciesTable[static_cast<std::size_t>(s)].Name) == "Douglas-fir") fd = s;
    ASSERT_GT(fd, 0);
    const SpeciesRec& sp = m.ws.SpeciesTable[static_cast<std::size_t>(fd)];
    const int coast = sp.siteIndex(2, 0), interior = sp.siteIndex(2, 1);
    ASSERT_NE(coast, interior);
    EXPECT_FLOAT_EQ(m.ws.Polygons[1].MORVSiteIndex, static_cast<float>(coast));
    auto doneWith = [&](std::initializer_list<int> answers, bool accepted) {
        m.ui.messages.clear();
        m.ui.answerMessages(answers);
        m.editPolygon(1, [&](PolygonForm& f) {
            if (accepted) m.ui.answerModal(Main::runCalc);
            f.done();
            EXPECT_EQ(f.result() != 0, accepted);
            if (!f.result()) f.cancel();
        });
    };
    const std::string held = serializeProject(m.ws, 0.0);
    doneWith({}, true);
    EXPECT_TRUE(m.ui.messages.empty());
    EXPECT_EQ(serializeProject(m.ws, 0.0), held);

    m.ws.CurProject.Interior = 1;
    const std::string inInterior = serializeProject(m.ws, 0.0);
    auto runs = [&] { return std::count(m.ui.modals.begin(), m.ui.modals.end(), "frmCalc"); };
    const auto runsBefore = runs();
    doneWith({appkit::IDCANCEL}, false);
    EXPECT_EQ(runs(), runsBefore);  // Cancel starts no run
    ASSERT_EQ(m.ui.messages.size(), 1u);
    EXPECT_EQ(m.ui.messages[0].text,
              "The site class MEDIUM gives Douglas-fir a site index of " + std::to_string(interior) +
                  " in the project's zone (the interior); this polygon's yield was worked out at " +
                  std::to_string(coast) + ".\r\n\r\nDone works its yield out again at " + std::to_string(interior) +
                  ". Go on?");
    EXPECT_EQ(m.ui.messages[0].buttons, appkit::Buttons::OkCancel);
    EXPECT_EQ(serializeProject(m.ws, 0.0), inInterior);

    doneWith({appkit::IDOK}, true);
    EXPECT_EQ(m.ui.messages.size(), 1u);
    EXPECT_FLOAT_EQ(m.ws.Polygons[1].MORVSiteIndex, static_cast<float>(interior));

    // Back on the coast, a figure the user types is run without the
    // question: it no longer follows the zone.
    m.ws.CurProject.Interior = 0;
    m.ui.messages.clear();
    m.editPolygon(1, [&](PolygonForm& f) {
        type(&f, "txtSiteIndex_0", "31");  // neither zone's MEDIUM
        m.ui.answerModal(Main::runCalc);
        f.done();
        EXPECT_NE(f.result(), 0);
    });
    EXPECT_TRUE(m.ui.messages.empty()) << m.ui.messages[0].text;
    EXPECT_FLOAT_EQ(m.ws.Polygons[1].MORVSiteIndex, 31.0f);
}

// The common coastal mix at its form defaults: Douglas-fir 50 / redcedar
// 30 / hemlock 20, GOOD (Douglas-fir's 36), planted at 1,700. bgrova holds
// the redcedar's converted site index to its tables with a warning and
// writes the whole table: the stand is valued, and the warning is shown
// whole, wrapped in the box, once the curve is in.
TEST(PolygonWindows, AMixedStandIsValuedWithItsWarning) {
    Main m;
    QString shown;
    m.addPolygon([&](PolygonForm& f) {
        click(&f, "optTimber_2");
        type(&f, "txtName", "Mixed coast");
        type(&f, "txtArea", "6");
        choose(&f, "cmbRegen", "Planted");
        choose(&f, "cmbSpecies_6", "Douglas-fir");
        type(&f, "txtSpeciesPercent_6", "50");
        choose(&f, "cmbSpecies_7", "Western redcedar");
        type(&f, "txtSpeciesPercent_7", "30");
        choose(&f, "cmbSpecies_8", "Western hemlock");
        type(&f, "txtSpeciesPercent_8", "20");
        choose(&f, "cmbAgeClass_1", "21-40 (Age Class 2)");
        choose(&f, "cmbSiteClass_1", "GOOD");
        click(&f, "chkExtra");
        type(&f, "txtDensity", "1700");
        m.ui.answerModal(Main::runCalc);
        m.ui.answerModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "frmError");
            EXPECT_EQ(d.windowTitle(), "bgrova Warning");
            EXPECT_EQ(d.findChild<QLabel*>("lblMsg")->text().toStdString(), errorFormMessage("bgrova", true));
            EXPECT_EQ(d.findChild<QPushButton*>("cmdCancel")->text(), "OK");
            auto* e = qobject_cast<ErrorForm*>(&d);
            EXPECT_NE(e, nullptr);
            if (!e) return 0;
            shown = e->text()->toPlainText();
            // Wrapped at the box's width: nothing to scroll to on the right.
            EXPECT_EQ(e->text()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            d.show();
            appkit::testing::processEvents();
            EXPECT_EQ(e->text()->horizontalScrollBar()->maximum(), 0);
            return 0;
        });
        f.done();
        EXPECT_EQ(f.calcCancelled(), 0);
    });
    EXPECT_NE(shown.indexOf("Warning: converted site index for CWC  is out of range."), -1) << shown.toStdString();
    EXPECT_NE(shown.indexOf("It has been changed to 30.0"), -1) << shown.toStdString();
    EXPECT_EQ(shown.indexOf("Error:"), -1);
    EXPECT_EQ(m.ui.modals, (std::vector<std::string>{"frmPolygon", "frmCalc", "frmError"}));
    ASSERT_EQ(m.ws.PolyCount, 1);
    const YieldCurveRec& c = m.ws.PolyCurve[1];
    EXPECT_GT(c.Volume[100][6], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[100][1], 0.3f * c.Volume[100][6]);  // the redcedar's share
    EXPECT_GT(c.CulmAge, 0);
    // Valued in the grid.
    const auto& grid = m.main.grid()->data();
    EXPECT_EQ(grid.text(0, 3), "Mixed coast");
    EXPECT_NE(grid.text(5, 3), "0");
}

namespace {

// A program folder whose bgrova never ends.
struct HangingGrova {
    bkftest::TempDir dir;
    std::string folder = dir.path() + "/GROVA/";
    HangingGrova() {
        std::filesystem::create_directories(folder);
        bkftest::writeFile(folder + "woodlot2.gvx", bkftest::readFile(programFolder() + "GROVA/woodlot2.gvx"));
        bkftest::writeFile(folder + "bgrova", "#!/bin/sh\nexec sleep 60\n");
        std::filesystem::permissions(folder + "bgrova", std::filesystem::perms::owner_all);
    }
};

}  // namespace

TEST(PolygonWindows, AHangingRunEndsByTimeOutOrCancel) {
    HangingGrova hang;
    for (const bool cancel : {false, true}) {
        // The time-out is measured on a clock that only the window's own
        // timer moves, 50 ms a tick, so the run ends after a known amount
        // of the window's work whatever the machine's load: by the 1.5 s
        // time-out on the 31st tick, or, with the clock standing still, by
        // Cancel clicked on the fifth tick.
        Main m(std::chrono::milliseconds(1500));
        m.main.model().GROVAFolder = hang.folder;
        int ticks = 0;  // the window's own events while the program runs
        m.addPolygon([&](PolygonForm& f) {
            managedEntries(f, "");
            m.ui.answerModal([&](QDialog& d) {
                auto* calc = qobject_cast<CalcForm*>(&d);
                if (!calc) return 0;
                const auto start = std::chrono::steady_clock::now();
                calc->setClock([&] { return start + std::chrono::milliseconds(cancel ? 0 : 50 * ticks); });
                QTimer alive;
                QObject::connect(&alive, &QTimer::timeout, [&] {
                    if (++ticks == 5 && cancel) calc->cancelButton()->click();
                });
                alive.start(10);
                calc->runToEnd();
                EXPECT_EQ(calc->status(1)->text(), "Waiting for GROVA");
                return calc->result();
            });
            f.done();
            EXPECT_EQ(f.calcCancelled(), -1);
            f.cancel();
        });
        // Ended on its tick (a few more may come in the same turn of the
        // event loop), not by the program's own end a minute later.
        const int endTick = cancel ? 5 : 31;
        EXPECT_GE(ticks, endTick) << cancel;
        EXPECT_LT(ticks, endTick + 40) << cancel;
        EXPECT_EQ(m.ws.PolyCount, 0);
        if (cancel) {
            EXPECT_TRUE(m.ui.messages.empty() ||
                        m.ui.messages.front().text.find("did not finish") == std::string::npos);
        } else {
            ASSERT_FALSE(m.ui.messages.empty());
            EXPECT_EQ(m.ui.messages.front().text, "The bgrova program did not finish within 1 second and was stopped.");
        }
    }
}

TEST(PolygonWindows, EditingAndPartialCut) {
    Main m;
    m.addPolygon([&](PolygonForm& f) {
        click(&f, "optTimber_0");
        type(&f, "txtName", "Meadow");
        EXPECT_FALSE(ctl<QWidget>(&f, "txtHarvPerc")->isVisibleTo(&f));
        EXPECT_TRUE(ctl<QCheckBox>(&f, "chkInclude")->isChecked());  // a new polygon counts
        click(&f, "chkInclude");
        f.done();
    });
    ASSERT_EQ(m.ws.PolyCount, 1);
    EXPECT_EQ(m.ws.Polygons[1].ManagementType, managementKind(LandKind::NoTimber, true));  // excluded
    // Editing the polygon: the form opens on its entries; Cancel stores nothing.
    m.editPolygon(1, [](PolygonForm& f) {
        EXPECT_EQ(ctl<QLineEdit>(&f, "txtName")->text(), "Meadow");
        EXPECT_TRUE(ctl<QRadioButton>(&f, "optTimber_0")->isChecked());
        type(&f, "txtName", "Changed");
        f.cancel();
    });
    EXPECT_EQ(m.ws.Polygons[1].Name.trimmed(), "Meadow");
    // Partial cut: 60 is stored; a stored 60 opens on "Partial Cut".
    m.ui.answerModal([](QDialog& d) {
        auto* h = qobject_cast<HarvMethForm*>(&d);
        if (!h) return 0;
        EXPECT_EQ(h->windowTitle(), "Partial Cut %");
        EXPECT_TRUE(h->option(0)->isChecked());
        EXPECT_FALSE(h->percent()->isVisibleTo(h));
        h->option(1)->click();
        EXPECT_TRUE(h->percent()->isVisibleTo(h));
        h->percent()->setText("60");
        h->done();
        return h->result();
    });
    m.main.model().run([&] { m.main.model().YieldCmd(1); });
    EXPECT_EQ(m.ws.Polygons[1].HarvestPercent, 60);
    // The polygon form's rule, 0 to 100: 150 and 100000 are refused in
    // yellow with a box that says so, and the form stays open.
    const std::size_t before = m.ui.messages.size();
    m.ui.answerModal([&m](QDialog& d) {
        auto* h = qobject_cast<HarvMethForm*>(&d);
        if (!h) return 0;
        EXPECT_TRUE(h->option(1)->isChecked());
        EXPECT_EQ(h->percent()->text(), "60");
        // Empty is no 0 either: a partial cut of 0 % is typed as 0. The
        // reason is worded as on the polygon form.
        const std::string range = "The harvest percent must lie between 0 and 100 %";
        const std::pair<const char*, std::string> refusals[] = {
            {"150", range},
            {"100000", range},
            {"-20", range},
            {"", "Type a number: " + range},
            {"abc", "Type a number: " + range},
            {"99.9", "Type a whole number (99.9 has 1 decimal): " + range},
        };
        for (const auto& [refused, why] : refusals) {
            h->percent()->setText(refused);
            m.ui.answerMessages({appkit::IDOK});
            h->done();
            EXPECT_EQ(h->result(), 0) << refused;  // not accepted: still open
            EXPECT_FALSE(m.ui.messages.empty());
            if (!m.ui.messages.empty()) {
                EXPECT_EQ(m.ui.messages.back().text, why);
            }
            EXPECT_EQ(forms::backColour(h->percent()), errorColour());
            EXPECT_EQ(h->percent()->toolTip().toStdString(), why);
        }
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            h->show();
            appkit::testing::processEvents();
            h->grab().save(QString::fromStdString(std::string(dir) + "/partialcut_empty.png"));
        }
        h->percent()->setText("40");
        h->done();
        return h->result();
    });
    m.main.model().run([&] { m.main.model().YieldCmd(1); });
    EXPECT_EQ(m.ws.Polygons[1].HarvestPercent, 40);
    EXPECT_EQ(m.ui.messages.size(), before + 6);  // one box for each refusal
}
