// The jobs and pruning dialogs as windows under the offscreen platform,
// driven by control id: fields, enabling, defaults, typed rates switching
// the source, the OK mappings, and Cancel at every nesting level leaving
// the record byte for byte.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <utility>

#include "aktesting.h"
#include "document.h"
#include "dialog_fixture.h"
#include "econ_fixture.h"
#include "labour_dialogs.h"
#include "standsim.h"
#include "tessslider.h"
#include "unaligned.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

using labourtest::Bytes;

class LabourDialogs : public labourtest::DialogTest {
protected:
    void SetUp() override {
        Metric = 1;
        s.SetSpecies({{"FD", 100.0f}});
        s.SetRow(0, 40, 100, 0, 800);
        s.SetRow(1, 80, 300, 0, 600);
        s.SetRowCount(2);
        s.geo() = SiteGeography{2, 1, 0, 20.0f};
        SetEconomicDefaults(&s.es(), &s.geo(), &s.rec());
        SetLabourDefaults(&s.rec(), &s.es(), &s.geo(), s.in().Est);
        s.es().planted = 1;
        s.es().thinning = 0;
        s.es().brush_flag = 0;
        s.in().CTrt = 0;
        s.in().fert_status = 0;
    }
};

TEST_F(LabourDialogs, JobsDialogFieldsAndEnabling) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.planted = 0;  // natural stand, no PCT, brushing off: no planting, no area
    es.total_area = 33;
    es.lr_survey = 0.5f;
    es.labour_rates[LABOUR_HARVESTING] = 0.17f;
    LabourDialog d(nullptr, es, geo, false, s.rec());
    EXPECT_EQ(d.windowTitle().toStdString(), "Jobs");
    EXPECT_EQ(d.helpContext(), 1225);
    EXPECT_FALSE(d.isEnabled(IdJobsPlanting));
    EXPECT_EQ(d.text(IdJobsPlanting), "");
    EXPECT_FALSE(d.isEnabled(IdJobsArea));
    EXPECT_EQ(d.text(IdJobsArea), "");
    EXPECT_FALSE(d.isEnabled(IdJobsCtHarvest));
    EXPECT_EQ(d.text(IdJobsCtHarvest), "");
    EXPECT_EQ(d.text(IdJobsSurvey), "0.50");
    EXPECT_EQ(d.text(IdJobsHarvest), "0.17");
    EXPECT_FALSE(d.isEnabled(IdJobsBrush));
    // Ticking brushing enables the area with the record's value; a typed
    // area is forgotten when it is switched off and on again.
    d.setCheck(IdJobsBrushCheck, true);
    d.command(IdJobsBrushCheck);
    EXPECT_TRUE(d.isEnabled(IdJobsArea));
    EXPECT_EQ(d.text(IdJobsArea), "33");
    EXPECT_NE(d.text(IdJobsBrush), "");
    appkit::testing::enterText(&d, IdJobsArea, "80");
    d.setCheck(IdJobsBrushCheck, false);
    d.command(IdJobsBrushCheck);
    EXPECT_EQ(d.text(IdJobsArea), "");
    EXPECT_EQ(d.text(IdJobsBrush), "");
    d.setCheck(IdJobsBrushCheck, true);
    d.command(IdJobsBrushCheck);
    EXPECT_EQ(d.text(IdJobsArea), "33");
    d.setCheck(IdJobsBrushCheck, false);
    d.command(IdJobsBrushCheck);
    appkit::testing::enterText(&d, IdJobsSurvey, "1.25");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(es.total_area), 33.0f);  // the disabled area is not read back
    EXPECT_EQ(records::ValueOf(es.lr_survey), 1.25f);
    EXPECT_EQ(records::ValueOf(es.labour_rates[LABOUR_HARVESTING]), 0.17f);
    EXPECT_EQ(records::ValueOf(es.brush_flag), 0);
}

TEST_F(LabourDialogs, JobsDialogButtonsAndThinningRates) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.lr_planting_use = 2;
    es.lr_planting = 3.5f;
    es.thinning = 1;
    es.lr_pct_use = 1;
    es.lr_pct_type = 0;
    es.labour_rates[LABOUR_OTHER] = 0.75f;
    es.prune_flag[0] = 1;
    es.prune_flag[1] = 0;
    es.prune_flag[2] = 1;
    es.labour_rates[LABOUR_PRUNE_JOBS] = 2.0f;
    es.labour_rates[LABOUR_PRUNE_JOBS + 2] = 5.0f;
    es.labour_rates[LABOUR_CT] = 0.2f;
    s.in().CTrt = 30;
    LabourDialog d(nullptr, es, geo, false, s.rec());
    EXPECT_EQ(d.text(IdJobsPlanting), "3.50");
    EXPECT_EQ(d.text(IdJobsPct), "5.36");  // region 2's manual average
    EXPECT_EQ(d.text(IdJobsOther), "0.75");
    EXPECT_EQ(d.text(IdJobsPrune), "2.00");  // lift 3 counts only behind lift 2
    EXPECT_TRUE(d.isEnabled(IdJobsArea));    // PCT uses the area
    EXPECT_TRUE(d.isEnabled(IdJobsCtHarvest));
    EXPECT_EQ(d.text(IdJobsCtHarvest), "0.20");
    appkit::testing::enterText(&d, IdJobsCtHarvest, "0.30");
    appkit::testing::enterText(&d, IdJobsArea, "20");
    d.command(IdOk);
    EXPECT_FLOAT_EQ(es.labour_rates[LABOUR_CT], 0.3f);
    EXPECT_EQ(records::ValueOf(es.total_area), 20.0f);
}

TEST_F(LabourDialogs, JobsDialogImperialUnits) {
    Metric = 0;
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.lr_survey = 2.471f;
    es.lr_site_prep = 0.1f;
    es.thinning = 1;
    es.total_area = 10;
    es.labour_rates[LABOUR_HARVESTING] = 35.32f;
    LabourDialog d(nullptr, es, geo, false, s.rec());
    EXPECT_EQ(d.text(IdJobsSurvey), "1.00");
    EXPECT_EQ(d.text(IdJobsArea), "25");
    EXPECT_EQ(d.text(IdJobsHarvest), "1.0000");
    d.command(IdOk);
    // Untouched fields keep every digit.
    EXPECT_EQ(records::ValueOf(es.lr_site_prep), 0.1f);
    EXPECT_EQ(records::ValueOf(es.total_area), 10.0f);
    EXPECT_EQ(records::ValueOf(es.lr_survey), 2.471f);
}

// Per 1000 ft3 a harvest rate is 35.32 times smaller than per 1000 m3: the
// four boxes show the coast and interior defaults (harvesting 0.41 and
// 0.17, manufacturing 0.96 and 0.51, the thinning's 1.15 times those) to
// the ten-thousandth, and each shown figure, typed, is taken (x 35.32).
TEST_F(LabourDialogs, ImperialHarvestRatesTakeEveryDefaultAsShown) {
    Metric = 0;
    s.in().CTrt = 500;
    struct Box {
        int id;
        const char* shown;
        double stored;  // the shown figure x 35.32
    };
    struct Case {
        SiteGeography geo;
        Box boxes[4];
    };
    const Case cases[] = {
        {{5, 0, 0, 20.0f},  // coast
         {{IdJobsHarvest, "0.0116", 0.409712},
          {IdJobsManufacturing, "0.0272", 0.960704},
          {IdJobsCtHarvest, "0.0133", 0.469756},
          {IdJobsCtManufacturing, "0.0313", 1.105516}}},
        {{2, 1, 0, 20.0f},  // interior
         {{IdJobsHarvest, "0.0048", 0.169536},
          {IdJobsManufacturing, "0.0144", 0.508608},
          {IdJobsCtHarvest, "0.0055", 0.19426},
          {IdJobsCtManufacturing, "0.0166", 0.586312}}},
    };
    for (const Case& c : cases) {
        EconomicSpecs es = s.es();
        SiteGeography geo = c.geo;
        SetHarvestLabourDefaults(&es, &geo);
        LabourDialog d(nullptr, es, geo, false, s.rec());
        for (const Box& b : c.boxes) {
            EXPECT_EQ(d.text(b.id), b.shown) << b.id;
            // Typed over, key by key: the box is read as typed.
            QLineEdit* e = d.ctl<QLineEdit>(b.id);
            e->selectAll();
            QTest::keyClicks(e, QString::fromStdString(b.shown));
        }
        appkit::testing::processEvents();
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk) << (ui.messages.empty() ? "" : ui.messages.back().text);
        EXPECT_NEAR(es.labour_rates[LABOUR_HARVESTING], c.boxes[0].stored, 1e-6);
        EXPECT_NEAR(es.labour_rates[LABOUR_MANUFACTURING], c.boxes[1].stored, 1e-6);
        EXPECT_NEAR(es.labour_rates[LABOUR_CT], c.boxes[2].stored, 1e-6);
        EXPECT_NEAR(es.labour_rates[LABOUR_CT_MANUFACTURING], c.boxes[3].stored, 1e-6);
    }
}

TEST_F(LabourDialogs, NoCancelJobsDialogCanOnlyBeLeftWithOk) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    LabourDialog d(nullptr, es, geo, true, s.rec());
    d.show();
    EXPECT_FALSE(d.isEnabled(IdCancel));
    d.command(IdCancel);
    d.close();
    appkit::testing::processEvents();
    EXPECT_TRUE(d.isVisible());
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
}

TEST_F(LabourDialogs, PctDialogMechanicalMovesTheFunctionToTheAverage) {
    EconomicSpecs es = s.es();
    es.thinning = 1;
    es.lr_pct_use = 0;
    es.lr_pct_type = 0;
    LR_PCTDialog d(nullptr, es, s.geo(), 50);
    EXPECT_EQ(d.windowTitle().toStdString(), "Pre-Commercial Thinning Jobs");
    EXPECT_TRUE(d.isChecked(4108));
    EXPECT_FALSE(d.isEnabled(4113));  // scroll bar only for the user's figure
    d.setCheck(113, true);
    d.command(113);
    EXPECT_FALSE(d.isEnabled(4108));
    EXPECT_TRUE(d.isChecked(109));
    EXPECT_EQ(d.text(4112), "0.87");
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.lr_pct_type), 1);
    EXPECT_EQ(records::ValueOf(es.lr_pct_use), 1);
    EXPECT_FLOAT_EQ(es.lr_pct, 0.87f);
}

TEST_F(LabourDialogs, TypingARateSelectsUserSpecified) {
    EconomicSpecs es = s.es();
    es.lr_planting_use = 1;
    LR_PlantingDialog d(nullptr, es, s.geo(), 1000);
    EXPECT_TRUE(d.isChecked(108));
    EXPECT_EQ(d.text(4105), "2.0");  // region 2's average, one decimal when computed
    Type(d, 4105, "4.2");
    EXPECT_TRUE(d.isChecked(110));
    EXPECT_TRUE(d.isEnabled(4106));
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.lr_planting_use), 2);
    EXPECT_FLOAT_EQ(es.lr_planting, 4.2f);
}

TEST_F(LabourDialogs, BrushingDialogMapsTheChemicalRowsToTheMethod) {
    const struct {
        int row;
        int method;
    } cases[] = {{0, 2}, {2, 1}};
    for (const auto& c : cases) {
        EconomicSpecs es = s.es();
        es.brush_method = 0;
        es.lr_brush_use = 1;
        LR_BrushingDialog d(nullptr, es, s.geo(), s.rec(), 50);
        EXPECT_EQ(d.text(3117), "Brush removal at planting age");
        EXPECT_FALSE(d.isEnabled(2889));
        d.setCheck(4118, true);
        d.command(4118);
        EXPECT_FALSE(d.isEnabled(2891));
        EXPECT_TRUE(d.isEnabled(2889));
        d.setSelIndex(2889, c.row);
        d.notify(2889, Event::SelChange);
        d.command(IdOk);
        EXPECT_EQ(records::ValueOf(es.brush_method), c.method) << c.row;
        EXPECT_EQ(records::ValueOf(es.lr_chemical_method), c.row);
        EXPECT_EQ(records::ValueOf(es.lr_brush_use), 1);
    }
}

// The description is refused past its 49 characters, with nothing of the
// form stored; 49 are kept whole.
TEST_F(LabourDialogs, OtherJobsStoresTheDescriptionWholeOrNothing) {
    EconomicSpecs es = s.es();
    const EconomicSpecs before = es;
    ScriptedUi ui;
    LR_OtherDialog d(nullptr, es, s.rec());
    EXPECT_FALSE(d.isShown(IdUseDefaults));
    d.setText(102, std::string(120, 'x'));
    appkit::testing::enterText(&d, 122, "1.50");
    appkit::testing::enterText(&d, 103, "250");
    d.command(IdOk);
    EXPECT_NE(d.result(), IdOk);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The text is 120 characters long: this box holds at most 49.");
    EXPECT_EQ(std::memcmp(&es, &before, sizeof es), 0);
    d.setText(102, std::string(49, 'x'));
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(OtherTreatmentName(es), std::string(49, 'x'));
    EXPECT_EQ(es.other_treat_name[49], '\0');
    EXPECT_EQ(records::ValueOf(es.labour_rates[LABOUR_OTHER]), 1.5f);
    EXPECT_EQ(records::ValueOf(es.other_treat_age), 250.0f);
}

TEST_F(LabourDialogs, PruningLifts) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    SetPruningJobsDefaults(&es, &geo);
    es.prune_flag[0] = 0;
    es.prune_flag[1] = 1;
    es.prune_flag[2] = 1;
    PruneMainDialog d(nullptr, es, geo);
    EXPECT_EQ(d.windowTitle().toStdString(), "Pruning Jobs");
    EXPECT_EQ(d.text(13041), "8.25 PD/ha");
    EXPECT_EQ(d.text(13043), "8.25 PD/ha");
    // Lift 2 off takes lift 3 with it; on again leaves lift 3 off.
    d.setCheck(13044, false);
    d.command(13044);
    EXPECT_FALSE(d.isChecked(13045));
    EXPECT_FALSE(d.isEnabled(13045));
    EXPECT_EQ(d.text(13042), "");
    d.setCheck(13044, true);
    d.command(13044);
    EXPECT_FALSE(d.isChecked(13045));
    EXPECT_TRUE(d.isEnabled(13045));
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.prune_flag[0]), 1);
    EXPECT_EQ(records::ValueOf(es.prune_flag[1]), 1);
    EXPECT_EQ(records::ValueOf(es.prune_flag[2]), 0);
}

// The trees to prune reach 2000 a hectare: 2000 / 2.471 = 809.4 an acre,
// cut to 809 to stay inside.
TEST_F(LabourDialogs, PruningLiftTreesReachTheSameLimitInEachUnit) {
    for (const auto& [metric, top] : {std::pair{1, 2000.0}, std::pair{0, 809.0}}) {
        SCOPED_TRACE(metric);
        Metric = static_cast<int16_t>(metric);
        EconomicSpecs es = s.es();
        SiteGeography geo = s.geo();
        PruneLRDialog d(nullptr, es, geo, 0);
        ASSERT_NE(d.slider(13211), nullptr);
        EXPECT_EQ(d.slider(13211)->range().maximum, top);
    }
}

TEST_F(LabourDialogs, PruningLiftDialogFunctionAndTypedTotal) {
    Metric = 0;
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    SetPruningJobsDefaults(&es, &geo);
    PruneLRDialog d(nullptr, es, geo, 1);
    EXPECT_EQ(d.windowTitle().toStdString(), "Pruning Jobs - Lift 2");
    EXPECT_EQ(d.text(13219), "PD/a");
    EXPECT_FALSE(d.isEnabled(13207));  // inputs only for the function
    d.setCheck(13203, true);
    d.command(13203);
    EXPECT_TRUE(d.isEnabled(13207));
    appkit::testing::enterText(&d, 13211, "400");  // per acre
    appkit::testing::enterText(&d, 13215, "20");
    appkit::testing::enterText(&d, 13207, "8.0");
    d.notify(13211, Event::KillFocus);
    // 988.4 trees/ha / (20 x 8) = 6.1775 PD/ha = 2.50 PD/a.
    EXPECT_EQ(d.text(13218), "2.50");
    EXPECT_TRUE(d.isChecked(13203));  // the dialog's own write is not typing
    d.command(IdOk);
    EXPECT_FLOAT_EQ(es.silv_costs[SILV_PRUNE_TREES_HA + 1], 988.4f);
    EXPECT_EQ(records::ValueOf(es.prune_labour_use[1]), 0);
    EXPECT_FLOAT_EQ(es.labour_rates[LABOUR_PRUNE_HOURS + 1], 8.0f);
    EXPECT_FLOAT_EQ(es.labour_rates[LABOUR_PRUNE_JOBS + 1], 6.1775f);

    PruneLRDialog t(nullptr, es, geo, 0);
    Type(t, 13218, "3");
    EXPECT_TRUE(t.isChecked(13205));
    EXPECT_FALSE(t.isEnabled(13207));
    t.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.prune_labour_use[0]), 2);
    EXPECT_FLOAT_EQ(es.labour_rates[LABOUR_PRUNE_JOBS], 3 * 2.471f);
}

// No figure is shown from a text OK would refuse: the jobs buttons that
// use the site area, and the pruning total from its inputs, are blank while
// a text cannot be read and come back from the next good value.
TEST_F(LabourDialogs, FiguresGoBlankWhileATextCannotBeRead) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.thinning = 1;
    es.lr_pct_use = 1;
    es.lr_pct_type = 0;
    LabourDialog d(nullptr, es, geo, false, s.rec());
    ASSERT_EQ(d.text(IdJobsPct), "5.36");  // region 2's manual average
    Type(d, IdJobsArea, "12,5");
    EXPECT_EQ(d.text(IdJobsPct), "");
    Type(d, IdJobsArea, "20");
    EXPECT_EQ(d.text(IdJobsPct), "5.36");
    d.command(IdCancel);

    SetPruningJobsDefaults(&es, &geo);
    PruneLRDialog p(nullptr, es, geo, 0);
    p.setCheck(13203, true);
    p.command(13203);
    Type(p, 13211, "1000");
    Type(p, 13215, "20");
    Type(p, 13207, "8,0");
    EXPECT_EQ(p.text(13218), "");
    Type(p, 13207, "8");
    // 1000 trees/ha / (20 trees an hour x 8 hours) = 6.25 PD/ha.
    EXPECT_EQ(p.text(13218), "6.25");
    Type(p, 13211, "1000.5");  // a fraction of a tree
    EXPECT_EQ(p.text(13218), "");
    p.command(IdCancel);
}

TEST_F(LabourDialogs, CancelAtEveryLevelLeavesTheRecord) {
    // Jobs -> pruning -> lift 1: the lift's OK, the pruning dialog's Cancel.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 13040);
        d.command(IdUseDefaults);
        d.command(13041);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 13060);
        appkit::testing::enterText(&d, 13201, "44");
        d.command(IdOk);
        return d.result();
    });
    // Planting: OK; then the jobs dialog's Cancel.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 12050);
        d.setCheck(110, true);
        d.command(110);
        appkit::testing::enterText(&d, 4105, "7.00");
        d.command(IdOk);
        return d.result();
    });
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.prune_flag[0] = 1;
    const std::string before = Bytes(es);
    // The jobs dialog on copies, as the view's editor runs it.
    const int r = RunOnCopies(es, &geo, true, [&](EconomicSpecs& e, SiteGeography& g) {
        LabourDialog d(nullptr, e, g, false, s.rec());
        d.command(IdJobsPrune);
        EXPECT_EQ(Bytes(e), before);
        d.command(IdJobsPlanting);
        EXPECT_EQ(d.text(IdJobsPlanting), "7.00");
        EXPECT_EQ(records::ValueOf(e.lr_planting), 7.0f);
        d.command(IdCancel);
        return d.result();
    });
    EXPECT_EQ(r, IdCancel);
    EXPECT_TRUE(Bytes(es) == before);
    // Through the labour hook, OK copies all of it back.
    RegisterLabourWindows();
    ui.answerDialog([](Dialog& d) {
        d.command(IdJobsOther);
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 12090);
        appkit::testing::enterText(&d, 122, "2.00");
        d.command(IdOk);
        return d.result();
    });
    EXPECT_EQ(Editors().labour(nullptr, es, geo, 0, s.rec()), IdOk);
    EXPECT_EQ(records::ValueOf(es.labour_rates[LABOUR_OTHER]), 2.0f);
}

}  // namespace
