// The economics forms driven under the offscreen platform on the sample
// project, with the figures worked by hand.
#include "economics_sample.h"  // the planner's headers before Qt's
#include "bkf_bounds.h"
#include "bkf_projectfile.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "aktesting.h"

using namespace bkf;
using appkit::testing::ScriptedUi;

namespace {

struct Sample : bkftest::EconomicsSample {
    int species(const std::string& name) {
        for (int s = 1; s <= ws.SpeciesCount; ++s)
            if (ws.SpeciesTable[static_cast<std::size_t>(s)].Name == name) return s;
        return -1;
    }
};
using bkftest::child;

}  // namespace

TEST(SellingPricesForm, SliderLabelsAndDone) {
    Sample s;
    const int c = s.column("North Slope");
    ASSERT_GT(c, 0);
    // Now: FD 140 m3/ha x 10 ha at $95 + HW 60 m3/ha x 10 ha at $60.
    EXPECT_EQ(s.grid().text(8, c), "$169,000");
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<SpecCostForm*>(&d);
        EXPECT_NE(f, nullptr);
        if (!f) return 0;
        EXPECT_EQ(f->windowTitle(), "Selling Prices");
        EXPECT_EQ(f->slider()->value(), 100);
        EXPECT_EQ(f->label(2)->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        // Coast prices of the priced species, in table order.
        QTreeWidget* l = f->list();
        EXPECT_EQ(l->topLevelItem(0)->text(0), "$95.00");
        EXPECT_EQ(l->topLevelItem(0)->text(1), "Douglas-fir");
        EXPECT_EQ(l->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
        for (int i = 0; i < l->topLevelItemCount(); ++i) EXPECT_NE(l->topLevelItem(i)->text(1), "Trembling aspen");
        // High quality: every price times 1.5.
        QTest::mouseClick(f->label(1), Qt::LeftButton);
        EXPECT_EQ(f->slider()->value(), 150);
        EXPECT_EQ(l->topLevelItem(0)->text(0), "$142.50");
        EXPECT_EQ(f->label(1)->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        EXPECT_EQ(f->label(2)->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Edit without a selection.
        child<QPushButton>(d, "cmdEditCost")->click();
        EXPECT_EQ(s.ui.messages.size(), 1u);
        // Esc is Done.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f, &esc);
        return f->result();
    });
    s.main.findChild<QPushButton*>("cmdSellPrice")->click();
    EXPECT_EQ(s.ui.modals, std::vector<std::string>{"frmSpecCost"});
    ASSERT_FALSE(s.ui.messages.empty());
    EXPECT_EQ(s.ui.messages[0].text, "Please select a species first");
    EXPECT_EQ(s.ws.PriceAdjPercent, 150);
    EXPECT_EQ(s.grid().text(8, c), "$253,500");  // 169,000 x 1.5
}

TEST(SellingPricesForm, TheCalculatorSetsTheZonePrice) {
    Sample s;
    const int c = s.column("North Slope");
    const int fd = s.species("Douglas-fir");
    ASSERT_GT(fd, 0);
    s.ws.PriceAdjPercent = 20;  // clamped to 75 on opening, kept even by the close box
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<SpecCostForm*>(&d);
        if (!f) return 0;
        EXPECT_EQ(s.ws.PriceAdjPercent, 75);
        EXPECT_EQ(f->list()->topLevelItem(0)->text(0), "$71.25");  // 95 x 0.75
        f->list()->setCurrentItem(f->list()->topLevelItem(0));
        s.ui.answerModal([&](QDialog& e) {
            auto* spec = qobject_cast<SpecForm*>(&e);
            EXPECT_NE(spec, nullptr);
            if (!spec) return 0;
            EXPECT_EQ(child<QLabel>(e, "lblSpecies")->text(), "Douglas-fir");
            EXPECT_EQ(spec->product(0)->currentText(), "Average All Products");
            EXPECT_EQ(spec->value(0)->text(), "95.00");
            EXPECT_EQ(spec->percent(0)->text(), "100");
            // 100 % at 50, then 50 % at 80 more: the percents are weights,
            // (5,000 + 4,000) / 150 = 60 with a total of 150.
            spec->value(0)->setText("50");
            spec->product(1)->setCurrentText("Peeler");
            spec->value(1)->setText("80");
            spec->percent(1)->setText("50");
            EXPECT_EQ(spec->value(10)->text(), "60");
            EXPECT_EQ(spec->percent(10)->text(), "150");
            EXPECT_EQ(forms::backColour(spec->percent(10)), formColour());
            EXPECT_EQ(spec->percent(10)->toolTip(), "");
            EXPECT_EQ(s.ws.SpeciesTable[static_cast<std::size_t>(fd)].Price[0], Money::fromUnits(60));
            if (const char* dir = std::getenv("NTFP_SHOTS")) {
                spec->show();
                appkit::testing::processEvents();
                spec->grab().save(QString::fromStdString(std::string(dir) + "/spec_weights.png"));
            }
            // 50 % at 50 and 50 % at 80: (2,500 + 4,000) / 100 = 65.
            spec->percent(0)->setText("50");
            EXPECT_EQ(spec->value(10)->text(), "65");
            EXPECT_EQ(spec->percent(10)->text(), "100");
            EXPECT_EQ(forms::backColour(spec->percent(10)), formColour());
            EXPECT_TRUE(spec->value(10)->isReadOnly());
            EXPECT_EQ(s.ws.SpeciesTable[static_cast<std::size_t>(fd)].Price[0], Money::fromUnits(65));
            spec->close();  // the close box stores too
            return 0;
        });
        child<QPushButton>(d, "cmdEditCost")->click();
        EXPECT_EQ(f->list()->topLevelItem(0)->text(0), "$48.75");  // 65 x 0.75
        f->close();                                                // the close box: the slider is not stored
        return 0;
    });
    s.main.findChild<QPushButton*>("cmdSellPrice")->click();
    EXPECT_EQ(s.ui.modals, (std::vector<std::string>{"frmSpecCost", "frmSpec"}));
    EXPECT_EQ(s.ws.PriceAdjPercent, 75);
    const SpeciesPriceRec& r = speciesPriceRec(s.ws, fd, 0);
    EXPECT_EQ(r.ProductName[1], "Peeler");
    EXPECT_EQ(r.Value[0], Money::fromUnits(50));
    EXPECT_EQ(r.Percent[0], 50);
    // FD 1,400 m3 at 65 + HW 600 m3 at 60, times 0.75: (91,000 + 36,000) x 0.75.
    EXPECT_EQ(s.grid().text(8, c), "$95,250");
}

// Lines the calculator cannot value: a percent above 100 or below 0, a
// value beyond the price bound, an empty percent. Each is
// marked with its reason, no average is shown, the species keeps its
// price, and neither Done nor the close box leaves until they are mended.
TEST(SellingPricesForm, TheCalculatorRefusesLinesItCannotValue) {
    Sample s;
    const int fd = s.species("Douglas-fir");
    ASSERT_GT(fd, 0);
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<SpecCostForm*>(&d);
        if (!f) return 0;
        f->list()->setCurrentItem(f->list()->topLevelItem(0));
        s.ui.answerModal([&](QDialog& e) {
            auto* spec = qobject_cast<SpecForm*>(&e);
            EXPECT_NE(spec, nullptr);
            if (!spec) return 0;
            const std::string before = serializeProject(s.ws, 0.0);
            spec->percent(0)->setText("150");
            spec->value(1)->setText("50");
            spec->percent(1)->setText("-50");
            spec->value(2)->setText("922337203685477");
            spec->percent(3)->setText("");
            struct Mark {
                QLineEdit* field;
                const char* why;
            };
            const Mark marks[] = {
                {spec->percent(0), "The percent must lie between 0 and 100 %"},
                {spec->percent(1), "The percent must lie between 0 and 100 %"},
                {spec->value(2), "The value must lie between 0 and 10,000 $/m\u00b3"},
                {spec->percent(3), "Type a number: The percent must lie between 0 and 100 %"},
                {spec->value(1), ""},
            };
            for (const Mark& m : marks) {
                EXPECT_EQ(m.field->toolTip().toStdString(), m.why) << m.field->objectName().toStdString();
                EXPECT_EQ(forms::backColour(m.field), *m.why ? errorColour() : entryColour())
                    << m.field->objectName().toStdString();
            }
            EXPECT_EQ(spec->value(10)->text(), "");  // no average, and no old one
            if (const char* dir = std::getenv("NTFP_SHOTS")) {
                spec->show();
                appkit::testing::processEvents();
                spec->grab().save(QString::fromStdString(std::string(dir) + "/spec_refused.png"));
            }
            s.ui.answerMessages({appkit::IDOK, appkit::IDOK});
            child<QPushButton>(e, "cmdDone")->click();
            EXPECT_EQ(spec->result(), 0);
            spec->show();
            spec->close();  // the close box too
            EXPECT_TRUE(spec->isVisible());
            EXPECT_EQ(s.ws.SpeciesTable[static_cast<std::size_t>(fd)].Price[0], Money::fromUnits(95));
            EXPECT_TRUE(serializeProject(s.ws, 0.0) == before);
            // Mended: 100 % at 95, the other lines weigh nothing.
            spec->percent(0)->setText("100");
            spec->percent(1)->setText("0");
            spec->value(2)->setText("0.00");
            spec->percent(3)->setText("0");
            EXPECT_EQ(spec->value(10)->text(), "95");
            child<QPushButton>(e, "cmdDone")->click();
            EXPECT_EQ(spec->result(), QDialog::Accepted);
            return spec->result();
        });
        child<QPushButton>(d, "cmdEditCost")->click();
        f->finish();
        return f->result();
    });
    s.main.findChild<QPushButton*>("cmdSellPrice")->click();
    ASSERT_EQ(s.ui.messages.size(), 2u);
    for (const auto& m : s.ui.messages) EXPECT_EQ(m.text, kMsgFixErrors);
    EXPECT_EQ(s.ws.SpeciesTable[static_cast<std::size_t>(fd)].Price[0], Money::fromUnits(95));
}

// Shown for real: one mouse click on a species' line, then a mouse click on
// Edit Price, opens the calculator of the species clicked.
TEST(SellingPricesForm, EditPriceOpensTheSpeciesClicked) {
    Sample s;
    std::string clicked, opened;
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<SpecCostForm*>(&d);
        if (!f) return 0;
        EXPECT_TRUE(appkit::testing::activate(f));
        clicked = f->list()->topLevelItem(1)->text(1).toStdString();
        EXPECT_TRUE(appkit::testing::clickLine(f->list(), 1));
        s.ui.answerModal([&](QDialog& e) {
            opened = child<QLabel>(e, "lblSpecies")->text().toStdString();
            return 0;
        });
        QTest::mouseClick(child<QPushButton>(d, "cmdEditCost"), Qt::LeftButton);
        f->finish();
        return f->result();
    });
    s.main.findChild<QPushButton*>("cmdSellPrice")->click();
    EXPECT_EQ(s.ui.modals, (std::vector<std::string>{"frmSpecCost", "frmSpec"}));
    EXPECT_FALSE(clicked.empty());
    EXPECT_EQ(opened, clicked);
}

TEST(SellingPricesForm, ResetAsksFirst) {
    Sample s;
    const int fd = s.species("Douglas-fir");
    s.ws.SpeciesTable[static_cast<std::size_t>(fd)].Price[0] = Money::fromUnits(1);
    s.ui.answerMessages({kAnswerNo, kAnswerYes});
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<SpecCostForm*>(&d);
        if (!f) return 0;
        f->slider()->setValue(120);
        f->resetPrices();
        EXPECT_EQ(f->list()->topLevelItem(0)->text(0), "$1.20");  // refused: nothing changed
        f->resetPrices();
        EXPECT_EQ(f->slider()->value(), 100);  // the stored adjustment
        EXPECT_EQ(f->list()->topLevelItem(0)->text(0), "$95.00");
        f->finish();
        return f->result();
    });
    s.main.findChild<QPushButton*>("cmdSellPrice")->click();
    EXPECT_EQ(s.ui.messages.size(), 2u);
    EXPECT_EQ(s.ws.SpeciesTable[static_cast<std::size_t>(fd)].Price[0], Money::fromUnits(95));
}

TEST(HarvestForm, SamplePolygonCostsAndTheGrid) {
    Sample s;
    const int c = s.column("North Slope");
    const int b = 2 * s.main.model().grid.layoutS() + 20;
    s.main.model().grid.SwitchCurPoly(1);
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<HarvestForm*>(&d);
        EXPECT_NE(f, nullptr);
        if (!f) return 0;
        EXPECT_EQ(f->windowTitle(), "Timber Harvesting Cost - North Slope");
        using H = HarvestCostModel;
        // Age 40 + 10 years: 5 m3/ha a year x 50 = 250 m3/ha on 10 ha.
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_9")->text(), "2,500");
        // Coast EASY logging 18.50 (the stored 20 is re-read from the table),
        // clearcut 0, no road, no distance, 900 / 250 = 3.60 reforestation.
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_0")->text(), "18.50");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_4")->text(), "3.60");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_6")->text(), "22.10");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_7")->text(), "5,525");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_8")->text(), "55,250");
        EXPECT_TRUE(child<QLineEdit>(d, "txtDolM_0")->isReadOnly());
        // 25 km: 4.00 + 25 x 0.12 = 7.00; road MODERATE 5.50.
        QLineEdit* dist = child<QLineEdit>(d, "txtDist");
        dist->selectAll();
        QTest::keyClicks(dist, "25");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_3")->text(), "7.00");
        f->option(H::Road, 2)->click();
        EXPECT_EQ(f->option(H::Road, 2)->text(), "MODERATE ");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_2")->text(), "5.50");
        // 18.50 + 5.50 + 7.00 + 3.60 = 34.60; x 250 = 8,650; x 10 = 86,500.
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_6")->text(), "34.60");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_8")->text(), "86,500");
        child<QPushButton>(d, "cmdDone")->click();
        return f->result();
    });
    s.main.model().HarvestCosts();
    EXPECT_EQ(s.ws.PolyHarvCost[1].RoadOption, 2);
    EXPECT_EQ(s.ws.PolyHarvCost[1].Total, Money::fromUnits(86500));
    EXPECT_EQ(s.grid().text(b + 8, c), "$7.00");
    EXPECT_EQ(s.grid().text(b + 11, c), "$34.60");

    // Cancel keeps the stored record.
    s.ui.answerModal([&](QDialog& d) {
        d.findChild<QRadioButton*>("optDiff_2")->click();
        d.findChild<QPushButton*>("cmdCancel")->click();
        return d.result();
    });
    s.main.model().HarvestCosts();
    EXPECT_EQ(s.ws.PolyHarvCost[1].LogOption, 0);
    EXPECT_EQ(s.grid().text(b + 5, c), "$18.50");
}

// North Slope held out of the totals (200,000 ha, an edit outside the
// program): its harvesting-cost form says so and shows no totals, which
// would be worked from that area; its costs are shown and stored as ever.
// Mended, the same form shows its totals.
TEST(HarvestForm, AHeldOutPolygonSaysSoAndShowsNoTotals) {
    Sample s;
    s.ws.Polygons[1].Area = s.ws.Polygons[1].AreaHa = 200000.0f;
    s.main.model().grid.SwitchCurPoly(1);
    s.ui.answerModal([&](QDialog& d) {
        auto* note = d.findChild<QLabel*>("lblHeldOut");
        EXPECT_NE(note, nullptr);
        if (note) {
            EXPECT_EQ(note->text().toStdString(),
                      "This polygon is held out of the totals until its figures are mended in its form, so no totals "
                      "are shown: In the polygons, polygon 1 \"North Slope\", the area: the file holds 200,000. The "
                      "area must lie between 0 and 100,000 ha.");
        }
        for (const char* total : {"txtDolM_6", "txtDolM_7", "txtDolM_8", "txtDolM_9"})
            EXPECT_EQ(child<QLineEdit>(d, total)->text(), "") << total;
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_0")->text(), "18.50");
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            d.show();
            appkit::testing::processEvents();
            d.grab().save(QString::fromStdString(std::string(dir) + "/harvest_held_out.png"));
        }
        child<QPushButton>(d, "cmdCancel")->click();
        return d.result();
    });
    s.main.model().HarvestCosts();
    s.ws.Polygons[1].Area = s.ws.Polygons[1].AreaHa = 10.0f;
    s.ui.answerModal([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("lblHeldOut"), nullptr);
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_8")->text(), "55,250");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_9")->text(), "2,500");
        child<QPushButton>(d, "cmdCancel")->click();
        return d.result();
    });
    s.main.model().HarvestCosts();
}

// A negative haul distance is refused on Done like the polygon form's bad
// fields: the box turns yellow with the bound as its tooltip, one message
// asks to fix it, nothing is stored; corrected, Done stores.
TEST(HarvestForm, DoneRefusesANegativeDistance) {
    Sample s;
    s.main.model().grid.SwitchCurPoly(1);
    const HarvCostRec before = s.ws.PolyHarvCost[1];
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<HarvestForm*>(&d);
        EXPECT_NE(f, nullptr);
        if (!f) return 0;
        QLineEdit* dist = child<QLineEdit>(d, "txtDist");
        dist->selectAll();
        QTest::keyClicks(dist, "-100");
        // No haul cost nor total is shown from a distance Done refuses (it
        // gave 4.00 - 100 x 0.12 = -8.00).
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_3")->text(), "");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_6")->text(), "");
        EXPECT_EQ(child<QLineEdit>(d, "txtDolM_8")->text(), "");
        if (const char* dir = std::getenv("PLANNER_SHOTS")) {
            d.show();
            appkit::testing::processEvents();
            d.grab().save(QString::fromStdString(std::string(dir) + "/harvest_refused_distance.png"));
        }
        s.ui.answerMessages({appkit::IDOK});
        child<QPushButton>(d, "cmdDone")->click();
        EXPECT_EQ(f->result(), 0);  // still open
        EXPECT_EQ(s.ui.messages.size(), 1u);
        if (!s.ui.messages.empty()) {
            EXPECT_EQ(s.ui.messages.back().text, kMsgFixErrors);
        }
        EXPECT_EQ(forms::backColour(dist), errorColour());
        EXPECT_EQ(dist->toolTip().toStdString(), "The haul distance must lie between 0 and 2,000 km");
        EXPECT_EQ(s.ws.PolyHarvCost[1].HaulDistance, before.HaulDistance);
        dist->selectAll();
        QTest::keyClicks(dist, "25");
        child<QPushButton>(d, "cmdDone")->click();
        return f->result();
    });
    s.main.model().HarvestCosts();
    EXPECT_DOUBLE_EQ(s.ws.PolyHarvCost[1].HaulDistance, 25.0);
    EXPECT_EQ(s.ws.PolyHarvCost[1].HaulCost, Money::fromUnits(7));
}
