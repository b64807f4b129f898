// The shipped sample project agrees with its own forms: opened in the main
// window, every form of every polygon (the polygon form with its yield run
// through the program folder's bgrova or MORV program, the harvesting
// costs, the non-timber products, the partial cut), the project information
// and the selling-price forms are confirmed with Done, and the project
// stays byte for byte what it was.
#include "bkf_calcwindow.h"  // the planner's headers before Qt's
#include "bkf_economicswindows.h"
#include "bkf_locationwindows.h"
#include "bkf_polygonwindow.h"
#include "bkf_projectfile.h"
#include "bkf_reportwindows.h"
#include "bkf_yieldwindow.h"
#include "../../main/tests/main_window_host.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "aktesting.h"

using namespace bkf;

namespace {

std::string programFolder() { return std::string(SUITE_RUNTIME_DIR) + "/"; }
std::string shippedSample() { return programFolder() + "samples/Sample Woodlot.BKF"; }

int pressDone(QDialog& d) {
    auto* done = d.findChild<QPushButton*>("cmdDone");
    EXPECT_NE(done, nullptr) << d.objectName().toStdString();
    if (done) done->click();
    return d.result();
}

int runCalc(QDialog& d) {
    auto* calc = qobject_cast<CalcForm*>(&d);
    EXPECT_NE(calc, nullptr) << d.objectName().toStdString();
    if (!calc) return 0;
    calc->runToEnd();
    return calc->result();
}

}  // namespace

TEST(SampleProject, DoneOnEveryFormChangesNothing) {
    bkftest::MainWindowHost host;
    auto& [ui, ws, settings, home, program, main] = host;
    installLocationForms(main);
    installPolygonForms(main, std::chrono::seconds(60));
    installEconomicsForms(main);
    ASSERT_TRUE(main.startUp({shippedSample()}));
    ASSERT_EQ(ws.PolyCount, 4);
    ui.messages.clear();
    const double savedAt = 40000.0;
    const std::string before = serializeProject(ws, savedAt);

    ui.answerModal(pressDone);
    main.model().run([&] { main.model().ProjectInfoCmd(); });
    for (int i = 1; i <= ws.PolyCount; ++i) {
        main.model().run([&] { main.model().GridMouseDown(i + 2); });
        const int type = static_cast<int>(landKind(ws.Polygons[static_cast<std::size_t>(i)].ManagementType));
        ui.answerModal(pressDone);
        if (type == 2 || type == 3) ui.answerModal(runCalc);
        main.model().run([&] { main.model().PolygonCmd(3); });
        if (type > 1) {
            ui.answerModal(pressDone);
            main.model().run([&] { main.model().PolygonCmd(4); });
        }
        ui.answerModal(pressDone);
        main.model().run([&] { main.model().PolygonCmd(5); });
    }
    EXPECT_EQ(ui.modals, (std::vector<std::string>{"frmLocation", "frmPolygon", "frmCalc", "frmHarvest", "frmNTFP",
                                                   "frmPolygon", "frmCalc", "frmHarvest", "frmNTFP", "frmPolygon",
                                                   "frmNTFP", "frmPolygon", "frmHarvest", "frmNTFP"}));
    // The partial-cut form of every timber polygon, the selling prices and
    // the harvest years typed as they stand.
    ui.modals.clear();
    for (int i = 1; i <= ws.PolyCount; ++i) {
        main.model().run([&] { main.model().GridMouseDown(i + 2); });
        if (static_cast<int>(landKind(ws.Polygons[static_cast<std::size_t>(i)].ManagementType)) < 2) continue;
        ui.answerModal(pressDone);
        main.model().run([&] { main.model().YieldCmd(1); });
    }
    ui.answerModal(pressDone);
    main.model().run([&] { main.model().SellingPricesCmd(); });
    EXPECT_EQ(ui.modals, (std::vector<std::string>{"frmHarvMeth", "frmHarvMeth", "frmHarvMeth", "frmSpecCost"}));
    for (const auto& m : ui.messages) ADD_FAILURE() << "message: " << m.text;
    ASSERT_EQ(ws.PolyCount, 4);

    // The two runs give the curves the polygons hold, which keep their
    // import dates: the project stays byte for byte as it was.
    const std::string after = serializeProject(ws, savedAt);
    ASSERT_EQ(after.size(), before.size());
    std::size_t first = 0;
    while (first < before.size() && before[first] == after[first]) ++first;
    EXPECT_EQ(first, before.size()) << "first changed byte at offset " << first;
}

// Types a text into a box as the user does (the box's edit signals run).
void typeOver(QDialog& d, const char* box, const QString& text) {
    auto* e = d.findChild<QLineEdit*>(box);
    ASSERT_NE(e, nullptr) << box;
    e->selectAll();
    e->insert(text);
}

// The sample in the main window with every form installed.
struct SampleWindow : bkftest::MainWindowHost {
    SampleWindow() {
        installLocationForms(main);
        installYieldForm(main);
        installPolygonForms(main, std::chrono::seconds(60));
        installEconomicsForms(main);
        installReportForms(main);
    }
};

// Typing a value and typing the old one back changes nothing either: every
// polygon's area typed as 12.5, then 14, then as it was, and Done (the
// managed and unmanaged polygons run their yield model again). So do the
// forms the test above leaves out: the location map, the yield curve, the
// price calculator, the product catalogue's entry, the silviculture form
// and the years till harvest typed as they stand.
TEST(SampleProject, TypingAValueBackAndEveryOtherFormChangeNothing) {
    SampleWindow w;
    ASSERT_TRUE(w.main.startUp({shippedSample()}));
    ASSERT_EQ(w.ws.PolyCount, 4);
    w.ui.messages.clear();
    const double savedAt = 40000.0;
    const std::string before = serializeProject(w.ws, savedAt);

    for (int i = 1; i <= w.ws.PolyCount; ++i) {
        w.command([i](PlannerMain& m) { m.GridMouseDown(i + 2); });
        const int type = static_cast<int>(landKind(w.ws.Polygons[static_cast<std::size_t>(i)].ManagementType));
        w.ui.answerModal([](QDialog& d) {
            auto* area = d.findChild<QLineEdit*>("txtArea");
            const QString was = area ? area->text() : QString();
            for (const QString& t : {QString("12.5"), QString("14"), was}) typeOver(d, "txtArea", t);
            return pressDone(d);
        });
        if (type == 2 || type == 3) w.ui.answerModal(runCalc);
        w.command([](PlannerMain& m) { m.PolygonCmd(3); });
        if (type < 2) continue;
        w.ui.answerModal([](QDialog& d) {
            d.reject();
            return d.result();
        });
        w.command([](PlannerMain& m) { m.YieldCmd(0); });
    }

    // The location form with its map (read-only: the project has polygons).
    w.ui.answerModal([&w](QDialog& d) {
        w.ui.answerModal([](QDialog& map) {
            map.reject();
            return map.result();
        });
        if (auto* b = d.findChild<QPushButton*>("cmdMap")) b->click();
        return pressDone(d);
    });
    w.command([](PlannerMain& m) { m.ProjectInfoCmd(); });
    // The price calculator of the first species, then the selling prices.
    w.ui.answerModal([&w](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>();
        if (list && list->topLevelItemCount() > 0) {
            list->setCurrentItem(list->topLevelItem(0));
            list->topLevelItem(0)->setSelected(true);
            w.ui.answerModal(pressDone);
            if (auto* b = d.findChild<QPushButton*>("cmdEditCost")) b->click();
        }
        return pressDone(d);
    });
    w.command([](PlannerMain& m) { m.SellingPricesCmd(); });
    // North Slope's product form and its product's catalogue entry, updated
    // as it stands.
    w.command([](PlannerMain& m) { m.GridMouseDown(3); });
    w.ui.answerModal([&w](QDialog& d) {
        w.ui.answerModal([](QDialog& entry) {
            auto* update = entry.findChild<QPushButton*>("cmdUpdate");
            EXPECT_NE(update, nullptr);
            if (update) update->click();
            return entry.result();
        });
        if (QAction* a = forms::findAction(&d, "mnuEdit")) a->trigger();
        return pressDone(d);
    });
    w.command([](PlannerMain& m) { m.PolygonCmd(5); });
    // The silviculture form (not modal), opened and closed.
    w.command([](PlannerMain& m) { m.SilvicultureCmd(); });
    bool silvi = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmSilvi" && top->isVisible()) {
            silvi = true;
            top->close();
        }
    EXPECT_TRUE(silvi);
    // The years till harvest typed as they stand.
    w.ui.inputAnswers.push_back(std::to_string(w.ws.HarvestYears));
    w.command([](PlannerMain& m) { m.HarvestYearCmd(); });
    EXPECT_EQ(w.ui.inputPrompts.size(), 1u);

    EXPECT_EQ(w.ui.modals, (std::vector<std::string>{"frmPolygon", "frmCalc", "frmYield", "frmPolygon", "frmCalc",
                                                     "frmYield", "frmPolygon", "frmPolygon", "frmYield", "frmLocation",
                                                     "frmMAP", "frmSpecCost", "frmSpec", "frmNTFP", "frmAddNF"}));
    for (const auto& m : w.ui.messages) ADD_FAILURE() << "message: " << m.text;
    const std::string after = serializeProject(w.ws, savedAt);
    ASSERT_EQ(after.size(), before.size());
    std::size_t first = 0;
    while (first < before.size() && before[first] == after[first]) ++first;
    EXPECT_EQ(first, before.size()) << "first changed byte at offset " << first;

    // The typing reaches the form: 14 typed and kept is stored (Old Field,
    // no timber: no run).
    SampleWindow check;
    ASSERT_TRUE(check.main.startUp({shippedSample()}));
    check.ui.messages.clear();
    check.command([](PlannerMain& m) { m.GridMouseDown(5); });
    check.ui.answerModal([](QDialog& d) {
        typeOver(d, "txtArea", "14");
        return pressDone(d);
    });
    check.command([](PlannerMain& m) { m.PolygonCmd(3); });
    EXPECT_EQ(check.ws.Polygons[3].AreaHa, 14.0f);
}

// The sample's price lines hold their percents as 32-bit integers: each
// species' "Average All Products" line at 100 % reads 64 00 00 00 (a float
// wrote 00 00 C8 42), ten counted texts (the first 20 bytes long, nine
// empty) and ten money values after the start of its record.
TEST(SampleProject, PriceLinePercentsAreIntegers) {
    const std::string bytes = bkftest::readFile(shippedSample());
    const std::string line = std::string("\x14\0Average All Products", 22) + std::string(18, '\0');
    int lines = 0;
    for (std::size_t at = bytes.find(line); at != std::string::npos; at = bytes.find(line, at + 1)) {
        const std::size_t percent = at + line.size() + 80;
        ASSERT_LE(percent + 4, bytes.size());
        EXPECT_EQ(bytes.substr(percent, 4), std::string("\x64\0\0\0", 4)) << at;
        ++lines;
    }
    EXPECT_GT(lines, 10);  // both zones of every species
}

TEST(SampleProject, HoldsWhatTheFormsShow) {
    // The figures a user sees on opening the sample, from the reference
    // files: Ashcombe lies in zone A (coast, PSYU ELDR, utilization 17.5).
    bkftest::MainWindowHost host;
    auto& [ui, ws, settings, home, program, main] = host;
    ASSERT_TRUE(main.startUp({shippedSample()}));
    EXPECT_EQ(ws.CurProject.FIZ.trimmed(), "A");
    EXPECT_EQ(ws.CurProject.PSYU.trimmed(), "ELDR");
    EXPECT_FLOAT_EQ(ws.CurProject.Utilization, 17.5f);
    EXPECT_EQ(ws.HarvestYears, 10);
    ASSERT_EQ(ws.PolyCount, 4);
    const PolygonRec& north = ws.Polygons[1];
    EXPECT_EQ(north.ManagementType, managementKind(LandKind::Managed));
    EXPECT_EQ(north.AreaUnit, 0.0f);  // hectares
    EXPECT_EQ(north.AreaHa, 10.0f);
    EXPECT_EQ(north.Regeneration, 2);        // "plant" in Ashcombe's district line: Planted
    EXPECT_EQ(north.InitialDensity, 1600);   // the district's initial density
    EXPECT_EQ(north.GROVASiteClass, 2);      // MEDIUM
    EXPECT_EQ(north.GROVASiteIndex, 30.0f);  // Douglas-fir's medium coast site index
    EXPECT_EQ(north.GROVAAgeClass, 10);      // Custom age
    EXPECT_EQ(north.GROVAAge, 40);
    const HarvCostRec& creek = ws.PolyHarvCost[2];
    EXPECT_EQ(creek.LogOption, 1);
    EXPECT_EQ(creek.LogCost.raw(), 240000);  // MODERATE on the coast: 24.00 $/m3
    EXPECT_EQ(ws.Polygons[2].HarvestPercent, 40);
    // Products: pine mushrooms on North Slope at the moderate levels, $30 x
    // 5 kg/ha less picking at $1.50 a kg, on 10 ha: $1,500 - $75; chanterelles
    // on Old Field at the low levels, $12 x 3 kg/ha less $1.60 a kg, on 2.5 ha:
    // $90 - $12.
    EXPECT_EQ(ws.ntpSlot(1, 0).Product, 1);
    EXPECT_EQ(ws.ntpSlot(1, 0).Area, 10.0f);
    EXPECT_EQ(ws.ntpSlot(1, 0).ValueTotal.raw(), 1500 * 10000);
    EXPECT_EQ(ws.ntpSlot(1, 0).NetTotal.raw(), 1425 * 10000);
    EXPECT_EQ(ws.ntpSlot(3, 0).Product, 2);
    EXPECT_EQ(ws.ntpSlot(3, 0).Area, 2.5f);
    EXPECT_EQ(ws.ntpSlot(3, 0).NetTotal.raw(), 78 * 10000);
    // Culmination: the first age of the greatest mean increment of the curve.
    for (int i = 1; i <= 2; ++i) {
        const YieldCurveRec& c = ws.PolyCurve[static_cast<std::size_t>(i)];
        ASSERT_GT(c.CulmAge, 0);
        const float best = c.Volume[static_cast<std::size_t>(c.CulmAge)][6] / static_cast<float>(c.CulmAge);
        for (int a = 1; a <= 300; ++a) {
            const float mai = c.Volume[static_cast<std::size_t>(a)][6] / static_cast<float>(a);
            if (a < c.CulmAge)
                EXPECT_LT(mai, best) << "polygon " << i << " age " << a;
            else
                EXPECT_LE(mai, best) << "polygon " << i << " age " << a;
        }
    }
}

namespace {

// The text of the summary grid's first row whose label (column 1, after
// its indent) starts with label, in the column of polygon p.
std::string gridCell(BkfMainWindow& main, const std::string& label, int p) {
    const auto& g = main.model().grid.data();
    for (int r = 0; r < g.rows(); ++r) {
        const std::string l = g.text(r, 1);
        const std::size_t start = l.find_first_not_of(' ');
        if (start != std::string::npos && l.compare(start, label.size(), label) == 0) return g.text(r, p + 2);
    }
    ADD_FAILURE() << "no row " << label;
    return {};
}

void chooseItem(QDialog& d, const char* box, const QString& item) {
    auto* c = d.findChild<QComboBox*>(box);
    ASSERT_NE(c, nullptr) << box;
    const int i = c->findText(item);
    ASSERT_GE(i, 0) << box;
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

void typeAndLeave(QDialog& d, const char* box, const QString& text) {
    typeOver(d, box, text);
    if (auto* e = d.findChild<QLineEdit*>(box)) Q_EMIT e->editingFinished();
}

}  // namespace

// A cruise of 1,500 + 800 + 420.5 m3 is 2,720.5 m3 in the form's TOTAL, in
// the grid's current and harvest volumes and in the harvesting-cost form,
// all rounded alike to 2,721: the grid does not take it back from the
// curve's volumes per hectare (32-bit, 2,720.4999 over the area). Aged 150
// with 10 years till harvest, the harvest lies where the curve is flat, so
// it too is the cruise's own volume.
TEST(SampleProject, ACruisedVolumeIsTheSameInTheFormTheGridAndTheHarvestCosts) {
    SampleWindow w;
    ASSERT_TRUE(w.main.startUp({shippedSample()}));
    ASSERT_EQ(w.ws.HarvestYears, 10);
    w.ui.messages.clear();
    const int cruise = 4;  // Cruise Block
    ASSERT_EQ(landKind(w.ws.Polygons[cruise].ManagementType), LandKind::Cruised);
    w.command([](PlannerMain& m) { m.GridMouseDown(cruise + 2); });
    std::string total;
    w.ui.answerModal([&total](QDialog& d) {
        typeAndLeave(d, "txtArea", "10");
        typeAndLeave(d, "txtSpeciesPercent_11", "1,500");
        chooseItem(d, "cmbSpecies_12", "Douglas-fir");
        typeAndLeave(d, "txtSpeciesPercent_12", "800");
        chooseItem(d, "cmbSpecies_13", "Western redcedar");
        typeAndLeave(d, "txtSpeciesPercent_13", "420.5");
        typeAndLeave(d, "txtAge_2", "150");
        if (auto* t = d.findChild<QLabel*>("lblSpecTot_2")) total = t->text().toStdString();
        return pressDone(d);
    });
    w.command([](PlannerMain& m) { m.PolygonCmd(3); });
    for (const auto& m : w.ui.messages) ADD_FAILURE() << "message: " << m.text;
    EXPECT_EQ(total, "2720.5");
    EXPECT_EQ(w.ws.PolyCruise[cruise].TotalVolume, 2720.5);
    EXPECT_EQ(gridCell(w.main, "Current Volume", cruise), "2,721");
    EXPECT_EQ(gridCell(w.main, "Total Volume", cruise), "2,721");  // at harvest
    EXPECT_EQ(gridCell(w.main, "Harvest Volume", cruise), "2,721");
    std::string costVolume;
    w.ui.answerModal([&costVolume](QDialog& d) {
        if (auto* e = d.findChild<QLineEdit*>("txtDolM_9")) costVolume = e->text().toStdString();
        d.reject();
        return d.result();
    });
    w.command([](PlannerMain& m) { m.PolygonCmd(4); });
    EXPECT_EQ(costVolume, "2,721");
}
