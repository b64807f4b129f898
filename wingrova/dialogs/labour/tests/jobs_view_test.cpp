// The jobs dialog reached from the jobs view of a real stand (the sample
// database, the engine's tables): the figures entered through the dialogs
// come back in the view as worked out by hand, for two stands; Cancel from
// the view leaves the document byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "aktext.h"
#include "column_views.h"
#include "labour_dialogs.h"
#include "offscreen_stand.h"

using namespace appkit;

namespace {

class JobsViewTest : public OffscreenStandTest {
protected:
    void SetUp() override {
        OffscreenStandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterEconomicsWindows();
        RegisterLabourWindows();
        doc->record().input.AnalysisFlags &= static_cast<uint16_t>(~ANALYSIS_JOBS);
    }
    void TearDown() override {
        OffscreenStandTest::TearDown();
        EconSubEditors() = EconomicsSubEditors();
    }
    static EconDialog& E(Dialog& d) { return static_cast<EconDialog&>(d); }
    // The view's line of a row: it begins with the row's age.
    static std::string RowLine(const std::string& text, float age) {
        std::istringstream in(text);
        std::string line;
        const std::string want = cfmt("%.1f", static_cast<double>(age));
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            if (words >> first && first == want) return line;
        }
        return "";
    }
    // Pruning lift 1 through the pruning dialogs; `lift` drives the lift dialog.
    void ScriptPruning(std::function<void(EconDialog&)> lift) {
        ui.answerDialog([](Dialog& d) {
            EXPECT_EQ(d.resourceId(), 13040);
            d.command(13041);
            d.command(IdOk);
            return d.result();
        });
        ui.answerDialog([lift](Dialog& d) {
            EXPECT_EQ(d.resourceId(), 13060);
            lift(E(d));
            d.command(IdOk);
            return d.result();
        });
    }
};

TEST_F(JobsViewTest, FiguresEnteredInTheDialogsAppearInTheJobsView) {
    Document_Output_Tables& rec = doc->record();
    const bool planted = rec.input.econ.planted != 0;
    const bool thinning = rec.input.econ.thinning != 0;
    // Stand 1: the user's own figures everywhere.
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 12040);
        appkit::testing::enterText(&d, IdJobsSurvey, "1.00");
        appkit::testing::enterText(&d, IdJobsSitePrep, "2.00");
        appkit::testing::enterText(&d, IdJobsHarvest, "0.50");
        appkit::testing::enterText(&d, IdJobsManufacturing, "0.50");
        if (planted) d.command(IdJobsPlanting);
        if (thinning) d.command(IdJobsPct);
        d.setCheck(IdJobsPruneCheck, true);
        d.command(IdJobsPruneCheck);
        d.command(IdJobsPrune);
        d.command(IdOk);
        return d.result();
    });
    if (planted)
        ui.answerDialog([](Dialog& d) {
            d.setCheck(110, true);
            d.command(110);
            appkit::testing::enterText(&d, 4105, "3.00");
            d.command(IdOk);
            return d.result();
        });
    if (thinning)
        ui.answerDialog([](Dialog& d) {
            d.setCheck(111, true);
            d.command(111);
            appkit::testing::enterText(&d, 4112, "0.50");
            d.command(IdOk);
            return d.result();
        });
    ScriptPruning([](EconDialog& d) {
        d.setCheck(13205, true);
        d.command(13205);
        appkit::testing::enterText(&d, 13218, "4.00");
        appkit::testing::enterText(&d, 13201, "15");
    });
    WinGrovaView* view = doc->ShowView(13);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(rec.input.AnalysisFlags & ANALYSIS_JOBS);
    const InRcd& in = rec.input;
    const EconomicSpecs& es = in.econ;
    ASSERT_EQ(es.prune_flag[0], 1);
    const int n = EconRowCount(rec);
    ASSERT_GT(n, 3);
    const std::string text = view->GetText();
    int shown = 0;
    float fert = 0;
    for (int k = 0; k < FertApplicationCount(in); ++k) fert += es.labour_rates[LABOUR_FERT + k];
    for (int r = 0; r < n; ++r) {
        const float t = EconRowAge(rec, r);
        // Surveys 1 + site preparation 2 + planting 3 + thinning 0.5 once
        // reached + lift 1's 4 from age 15 (plus the regeneration delay).
        double silv = 1 + 2 + (planted ? 3 : 0) + (thinning && t >= es.pct_age ? 0.5 : 0) +
                      (15 + in.delay <= t ? 4 : 0) + (in.fert_status ? fert : 0);
        if (in.fert_status) {
            silv -= fert;
            for (int k = 0; k < FertApplicationCount(in); ++k)
                if (in.fert[k].Fert_Start + in.delay <= t) silv += es.labour_rates[LABOUR_FERT + k];
        }
        // Harvest: (0.5 + 0.5) x 200 x V / 1000 person-days.
        const double harvest = 0.2 * EconRowMerchVolume(rec, r);
        EXPECT_NEAR(rec.jobs_results->series[JOBS_SILVICULTURE][r], silv, 1e-4) << t;
        EXPECT_NEAR(rec.jobs_results->series[JOBS_HARVEST][r], harvest, 1e-3 * (1 + harvest)) << t;
        // The view shows the rows of its age range.
        const std::string line = RowLine(text, t);
        if (line.empty()) continue;
        ++shown;
        EXPECT_NE(line.find(" " + cfmt("%.1f", silv) + " "), std::string::npos) << t << ": " << line;
    }
    EXPECT_GE(shown, 10);
}

TEST_F(JobsViewTest, CoastalDefaultsAndAPruningLiftCappedByTheStand) {
    Document_Output_Tables& rec = doc->record();
    rec.input.geo.region = 5;  // stand 2: a coastal stand
    rec.input.geo.district = 0;
    const bool planted = rec.input.econ.planted != 0;
    const bool thinning = rec.input.econ.thinning != 0;
    ui.answerDialog([&](Dialog& d) {
        d.command(IdUseDefaults);
        EXPECT_EQ(d.text(IdJobsSurvey), "0.10");
        EXPECT_EQ(d.text(IdJobsHarvest), "0.41");
        EXPECT_EQ(d.text(IdJobsManufacturing), "0.96");
        EXPECT_FALSE(d.isChecked(IdJobsPruneCheck));
        d.setCheck(IdJobsPruneCheck, true);
        d.command(IdJobsPruneCheck);
        d.command(IdJobsPrune);
        d.command(IdOk);
        return d.result();
    });
    // Lift 1 by the function: 2000 trees wanted, 20 an hour, 8 hours a day, at 15.
    ScriptPruning([](EconDialog& d) {
        d.setCheck(13203, true);
        d.command(13203);
        appkit::testing::enterText(&d, 13201, "15");
        appkit::testing::enterText(&d, 13211, "2000");
        appkit::testing::enterText(&d, 13215, "20");
        appkit::testing::enterText(&d, 13207, "8.0");
    });
    WinGrovaView* view = doc->ShowView(13);
    ASSERT_NE(view, nullptr);
    const InRcd& in = rec.input;
    const EconomicSpecs& es = in.econ;
    const float trees = CalcTreesInStand(&rec, 15.0f);
    ASSERT_GT(trees, 0.0f);
    const double pruned = trees < 2000 ? trees : 2000;  // never more than the stand holds
    const double lift = pruned / (20.0 * 8.0);
    const std::string text = view->GetText();
    int shown = 0;
    for (int r = 0; r < EconRowCount(rec); ++r) {
        const float t = EconRowAge(rec, r);
        if (in.fert_status) continue;  // the sample stand is not fertilised; nothing to add by hand
        const double silv = 0.1 + 0.3 + (planted ? 2.0 : 0) + (thinning && t >= es.pct_age ? 2.74 : 0) +
                            (15 + in.delay <= t ? lift : 0);
        const double harvest = (0.41 + 0.96) * 0.2 * EconRowMerchVolume(rec, r);
        EXPECT_NEAR(rec.jobs_results->series[JOBS_SILVICULTURE][r], silv, 1e-4) << t;
        EXPECT_NEAR(rec.jobs_results->series[JOBS_HARVEST][r], harvest, 1e-3 * (1 + harvest)) << t;
        const std::string line = RowLine(text, t);
        if (line.empty()) continue;
        ++shown;
        EXPECT_NE(line.find(" " + cfmt("%.1f", silv) + " "), std::string::npos) << t << ": " << line;
    }
    EXPECT_GE(shown, 10);
    // Cancel from the view's Edit command leaves the document as it was.
    const std::string before(reinterpret_cast<const char*>(&rec.input), sizeof(InRcd));
    ui.answerDialog([](Dialog& d) {
        appkit::testing::enterText(&d, IdJobsSurvey, "9.00");
        d.command(IdJobsOther);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        appkit::testing::enterText(&d, 122, "5.00");
        d.command(IdOk);
        return d.result();
    });
    app->frame()->routeCommand(CmViewJobs);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(&rec.input), sizeof(InRcd)) == before);
}

}  // namespace
