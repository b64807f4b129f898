// The harvest summary and silvicultural events views as windows under the
// offscreen platform: the row dialog driven by control id (refusals, the
// economics toggle, Cancel leaving the record), the economics and labour
// editors asked for with Cancel disabled, opening again without a
// question, the Edit commands, print and export.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "offscreen_stand.h"
#include "column_views.h"
#include "harvest_view.h"
#include "silv_model.h"
#include "specbase.h"
#include "stand_economics.h"
#include "unaligned.h"
#include "vexlor.h"

using namespace appkit;

namespace {

void Shot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("HARVEST_SHOTS")) {
        w.show();
        appkit::testing::processEvents();
        w.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }
}

std::string Pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

class HarvestViewTest : public OffscreenStandTest {
protected:
    void SetUp() override {
        OffscreenStandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The economics and labour editors answer as told and record the
        // option they were given.
        Editors().economics = [this](QWidget*, EconomicSpecs&, SiteGeography&, int option, Document_Output_Tables&) {
            editorCalls.push_back("economics " + std::to_string(option));
            return economicsAnswer;
        };
        Editors().labour = [this](QWidget*, EconomicSpecs&, SiteGeography&, int option, Document_Output_Tables&) {
            editorCalls.push_back("labour " + std::to_string(option));
            return labourAnswer;
        };
        InRcd& in = doc->record().input;
        in.AnalysisFlags &= static_cast<uint16_t>(~(ANALYSIS_ECONOMICS | ANALYSIS_JOBS | ANALYSIS_HARVEST_ROWS));
        doc->setDirty(false);
    }
    std::vector<std::string> editorCalls;
    int economicsAnswer = IDOK;
    int labourAnswer = IDOK;
};

TEST_F(HarvestViewTest, RowDialogOnOpening) {
    InRcd& in = doc->record().input;
    std::memcpy(in.util_flags, "YNYNNNNN", 8);
    in.util_other_on = 0;
    in.util = 17.5f;
    in.Trt = 0.0f;
    in.harvest_options = HARVEST_INCLUDE_ECONOMICS;
    std::memset(in.harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
    in.harvest_row_flags[40] = 'Y';
    in.harvest_row_flags[58] = 'Y';
    InRcd before{};

    ui.answerDialog([&](Dialog& d) {
        before = doc->record().input;
        EXPECT_EQ(d.objectName().toStdString(), "dlg10300");
        EXPECT_EQ(d.windowTitle().toStdString(), "Harvest Summary");
        EXPECT_EQ(d.helpContext(), 30822);
        EXPECT_TRUE(d.isChecked(10320));
        EXPECT_TRUE(d.isChecked(10322));
        EXPECT_FALSE(d.isChecked(10327));
        EXPECT_FALSE(d.isShown(10328));
        EXPECT_EQ(d.text(2060), "17.50 +");
        EXPECT_EQ(d.ctl<QCheckBox>(10322)->text().toStdString(), "Merchantable 12.5");
        EXPECT_TRUE(d.isChecked(10340));
        EXPECT_TRUE(d.isChecked(103));
        EXPECT_FALSE(d.isChecked(104));
        // No PCT: its sensitivities cleared and disabled.
        EXPECT_FALSE(d.isChecked(10358));
        EXPECT_FALSE(d.isEnabled(10358));
        EXPECT_TRUE(d.isEnabled(10357));
        Shot(d, "harvest_dialog.png");
        // Economics off and on again: 10340 cleared and disabled, then back.
        appkit::testing::clickCtl(&d, 103);
        EXPECT_FALSE(d.isChecked(10340));
        EXPECT_FALSE(d.isEnabled(10340));
        appkit::testing::clickCtl(&d, 103);
        EXPECT_TRUE(d.isChecked(10340));
        EXPECT_TRUE(d.isEnabled(10340));
        // Nothing ticked: refused.
        for (int id : {10320, 10322, 10340}) d.setCheck(id, false);
        d.command(IdOk);
        EXPECT_NE(d.result(), IdOk);
        // A user limit out of range: refused, the record untouched.
        d.setCheck(10327, true);
        d.setText(2060, "10");
        d.command(IdOk);
        EXPECT_NE(d.result(), IdOk);
        EXPECT_EQ(std::memcmp(&before, &doc->record().input, sizeof(InRcd)), 0);
        d.setText(2060, "7.5");
        d.setCheck(10322, true);
        d.setCheck(10340, true);
        d.setCheck(104, true);
        d.command(IdOk);
        return d.result();
    });
    auto* view = dynamic_cast<TAIView*>(doc->ShowView(17));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "You must select at least one row.");
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
    EXPECT_EQ(ui.messages[1].text, "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5.");
    // Economics and jobs were not confirmed: both editors, Cancel disabled.
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"economics 1", "labour 1"}));
    EXPECT_FLOAT_EQ(in.util, 7.5f);
    EXPECT_EQ(in.util_other_on, 1);
    EXPECT_EQ(std::string(in.util_flags, 8), "NNYNNNNN");
    EXPECT_EQ(std::string(in.harvest_row_flags, 9), "NNYNNNNYN");
    EXPECT_TRUE(in.AnalysisFlags & ANALYSIS_HARVEST_ROWS);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(view->economicsShown());
    EXPECT_TRUE(view->jobsShown());
    // Economics and Jobs enabled while shown; no plot.
    EXPECT_TRUE(app->frame()->queryCommand(CmViewEconomics).enabled);
    EXPECT_TRUE(app->frame()->queryCommand(CmViewJobs).enabled);
    EXPECT_FALSE(app->frame()->queryCommand(CmPlot).enabled);
    const std::string text = view->GetText();
    EXPECT_NE(text.find("  Harvest DBH 12.5+"), std::string::npos) << text;
    EXPECT_NE(text.find("  Harvest DBH 7.5+"), std::string::npos);
    EXPECT_NE(text.find("Economic Rotation: max SV"), std::string::npos);
    EXPECT_EQ(text.find("HARVEST SUMMARY"), std::string::npos);  // no title on screen
    if (std::getenv("HARVEST_SHOTS")) {
        // A thinned stand with every row, for a look at the whole layout.
        in.CTHt = 16.0f;
        in.CTrt = 500.0f;
        in.Trt = 1200.0f;
        std::memset(in.harvest_row_flags, 'Y', 60);
        std::memcpy(in.util_flags, "YYYYYYYN", 8);
        doc->Run();
        doc->NotifyViews(vnTablesChanged);
        QWidget* w = view->child() ? static_cast<QWidget*>(view->child()) : view;
        w->resize(1020, 760);
        Shot(*w, "harvest_view.png");
        Metric = 0;
        doc->NotifyViews(vnTablesChanged);
        Shot(*w, "harvest_view_imperial.png");
        Metric = 1;
        std::memcpy(in.harvest_row_flags, before.harvest_row_flags, NUM_HARVEST_ROW_FLAGS);
        in.CTHt = 0.0f;
        in.CTrt = 0.0f;
        doc->Run();
        doc->NotifyViews(vnTablesChanged);
    }

    // Opened again: no question.
    const size_t asked = ui.dialogs.size();
    doc->ShowView(17);
    EXPECT_EQ(ui.dialogs.size(), asked);

    // Cancel from the Edit command leaves the record as it was.
    const InRcd kept = in;
    ui.answerDialog([](Dialog& d) {
        d.setCheck(10320, true);
        d.setCheck(104, false);
        d.command(IdCancel);
        return d.result();
    });
    app->frame()->routeCommand(CmHarvestRows);
    EXPECT_EQ(std::memcmp(&kept, &in, sizeof(InRcd)), 0);

    // Print and export: the same fixed-width text whatever the delimiter.
    const std::string path = dir + "/harvest.txt";
    ASSERT_TRUE(view->ExportTo(path, ',', true, true));
    const std::string exported = ReadFile(path);
    EXPECT_NE(exported.find("\r\n                 HARVEST SUMMARY\r\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find(std::string(23, ' ') + "| Age    Ht |   MAI   Value     NPV  Volume"), std::string::npos);
    EXPECT_EQ(exported.find(",  "), std::string::npos);
    ASSERT_TRUE(view->PrintToPdf(dir + "/harvest.pdf"));
    EXPECT_GT(std::filesystem::file_size(dir + "/harvest.pdf"), 1000u);
}

TEST_F(HarvestViewTest, EditorCancelledKeepsTheRowsAndAsksAgain) {
    InRcd& in = doc->record().input;
    in.harvest_options = HARVEST_INCLUDE_ECONOMICS;
    economicsAnswer = IDCANCEL;
    ui.answerDialog([](Dialog& d) {
        d.setCheck(10321, true);
        d.command(IdOk);
        return d.result();
    });
    EXPECT_EQ(doc->ShowView(17), nullptr);
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"economics 1"}));
    EXPECT_EQ(in.util_flags[1], 'Y');  // the dialog's choice stays
    EXPECT_FALSE(in.AnalysisFlags & ANALYSIS_HARVEST_ROWS);
    // Without economics nothing more is asked.
    ui.answerDialog([](Dialog& d) {
        appkit::testing::clickCtl(&d, 103);
        d.command(IdOk);
        return d.result();
    });
    auto* view = dynamic_cast<TAIView*>(doc->ShowView(17));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(editorCalls.size(), 1u);
    EXPECT_FALSE(view->economicsShown());
    EXPECT_EQ(in.harvest_options & HARVEST_INCLUDE_ECONOMICS, 0);
    appkit::testing::processEvents();
    EXPECT_FALSE(app->frame()->queryCommand(CmViewEconomics).enabled);
}

TEST_F(HarvestViewTest, SilviculturalEventsView) {
    // The economics editor cancelled: the view does not open.
    economicsAnswer = IDCANCEL;
    EXPECT_EQ(doc->ShowView(18), nullptr);
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"economics 1"}));
    // Both confirmed: the table.
    economicsAnswer = IDOK;
    editorCalls.clear();
    auto* view = dynamic_cast<TSilvView*>(doc->ShowView(18));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"economics 1", "labour 1"}));
    InRcd& in = doc->record().input;
    EXPECT_TRUE(in.AnalysisFlags & ANALYSIS_ECONOMICS);
    EXPECT_TRUE(in.AnalysisFlags & ANALYSIS_JOBS);
    const std::string text = view->GetText();
    EXPECT_NE(text.find("\nSite Disturbance       0.0 "), std::string::npos) << text;
    EXPECT_NE(text.find("TOTAL"), std::string::npos);
    if (std::getenv("HARVEST_SHOTS")) {
        // A thinned, fertilised, pruned stand for a look at the whole layout.
        in.CTHt = 16.0f;
        in.CTrt = 500.0f;
        in.Trt = 1200.0f;
        in.delay = 2.0f;
        in.econ.brush_flag = 1;
        in.econ.prune_flag[0] = 1;
        in.econ.prune_age[0] = 15.0f;
        in.fert_status = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 25.0f;
        doc->Run();
        doc->NotifyViews(vnTablesChanged);
        QWidget* w = view->child() ? static_cast<QWidget*>(view->child()) : view;
        w->resize(1000, 480);
        Shot(*w, "silv_view.png");
    }
    // Edit View Parameters with both confirmed: no dialog, the views
    // refreshed and the stand marked changed.
    doc->setDirty(false);
    editorCalls.clear();
    app->frame()->routeCommand(CmEditViewParams);
    EXPECT_TRUE(editorCalls.empty());
    EXPECT_TRUE(doc->isDirty());
    // Economics and Jobs from the Edit menu: option 0.
    app->frame()->routeCommand(CmViewEconomics);
    app->frame()->routeCommand(CmViewJobs);
    EXPECT_EQ(editorCalls, (std::vector<std::string>{"economics 0", "labour 0"}));
    // Export with a comma gives the fixed-width text.
    const std::string path = dir + "/silv.txt";
    ASSERT_TRUE(view->ExportTo(path, ',', true, true));
    const std::string exported = ReadFile(path);
    EXPECT_NE(exported.find(std::string(44, ' ') + "EVENT TABLE\r\n"), std::string::npos);
    EXPECT_NE(exported.find("\r\nSite Disturbance       0.0 "), std::string::npos);
    EXPECT_EQ(exported.find(",Site"), std::string::npos);
    ASSERT_TRUE(view->PrintToPdf(dir + "/silv.pdf"));
}

// One stand, one commercial-thinning cost: the events table charges the
// thinning what the economic analysis charges it (and the harvest summary
// shows: cost per m3 of the removal row times its volume), the thinning's
// extra tree-to-truck cost and the cost increase included.
TEST_F(HarvestViewTest, TheThinningCostsInTheEventsWhatTheEconomicsCharge) {
    Document_Output_Tables& rec = doc->record();
    InRcd& in = rec.input;
    ASSERT_EQ(records::ValueOf(in.num_species), 1);
    SPECIES_DESC& sp = in.species[0];
    float heights[3] = {};
    GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, heights);
    ASSERT_GT(heights[0], 0.0f);
    float hi = 0, lo = 0;
    GetCTLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, in.Est, in.Trt, heights[0], &hi, &lo);
    ASSERT_GT(hi, lo);
    in.CTHt = heights[0];
    // The heaviest thinning allowed: at the halfway density the stand's
    // 12.5+ volume shows no less after the thinning than before it in whole
    // m3, so the removal (before less after as shown) held none to charge.
    in.CTrt = lo;
    in.econ.cost_increase = 0.02f;
    doc->Run();
    ASSERT_EQ(records::ValueOf(rec.ct_height_overflow), 0);
    const int ct = rec.ct_row;
    const float volume = rec.merch_rows[ct][0];
    ASSERT_GT(volume, 0.0f);
    ASSERT_GT(CommercialThinningCostAdjustment(&rec, &in.econ, &in.geo), 0.0f);
    const std::vector<SilvEvent> events = BuildSilvEvents(rec, true, SilvQueries::Engine());
    const SilvEvent* thin = nullptr;
    for (const SilvEvent& e : events)
        if (e.name == "Commercial Thin") thin = &e;
    ASSERT_NE(thin, nullptr);
    EXPECT_NEAR(thin->cost, rec.economic_results->harvest_cost[ct] * volume, 0.05f);
}

// Coastal Douglas-fir, site index 30, planted at 1200, spaced to 800 and
// thinned to 450 at 16 m, with every utilisation level shown: the thinned
// table holds more volume above 22.5 cm after the thinning than the one
// before it. Read through the harvest summary and the mortality table:
// - each level's "Final harv. + CT vol." is at least the volume standing
//   at its age, and its MAI at least that volume over the age;
// - the thinning's level rows hold trees of the volume per tree the stand's
//   trees had (the 17.5+ row's trees are its volume's trees, not the 44 the
//   20 cm class lost in number);
// - the mortality table's classes add up to All, and no class shows dead
//   trees in a period in which none of its trees died.
TEST_F(HarvestViewTest, ThinningFromBelowAtEveryLevel) {
    Document_Output_Tables& rec = doc->record();
    InRcd& in = rec.input;
    ASSERT_EQ(records::ValueOf(in.num_species), 1);
    SPECIES_DESC& sp = in.species[0];
    std::memset(sp.code, 0, sizeof sp.code);
    std::memset(sp.SCd, 0, sizeof sp.SCd);
    std::memcpy(sp.code, "FDC", 3);
    std::memcpy(sp.SCd, "FDC", 3);
    sp.curve = static_cast<int16_t>(rec.si_engine->SI_CodeToCurveIndex("FDC", 'P'));
    sp.site_index = 30.0f;
    sp.comp = 100.0f;
    sp.regen = 'P';
    sp.stock_height = GetDefaultStockHeight("FDC");
    GetOptName("FDC", &sp.options);
    in.regen_type = 'P';
    in.Est = 1200.0f;
    in.Trt = 800.0f;
    in.CTrt = 450.0f;
    in.CTHt = 16.0f;
    in.report_type = REPORT_BY_AGE;
    in.range_from = 0.0f;
    in.range_to = 200.0f;
    in.range_step = 1.0f;  // the table the maxima are searched in
    std::memcpy(in.util_flags, "YYYYYYYN", 8);
    in.util_other_on = 0;
    std::memset(in.harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
    std::memset(in.harvest_row_flags, 'Y', 9);
    std::memset(in.harvest_row_flags + 20, 'Y', 9);
    in.harvest_options = 0;
    in.AnalysisFlags |= ANALYSIS_HARVEST_ROWS;
    UpdateStockingAge(&rec);
    UpdateEstTrt(&rec);
    doc->Run();
    ASSERT_EQ(records::ValueOf(rec.ct_height_overflow), 0);
    const float ctHeight = in.CTHt;
    ASSERT_FLOAT_EQ(ctHeight, 16.0f);
    int ct = -1;
    for (int i = 1; i < rec.num_rows; ++i)
        if (rec.row_height[i] == ctHeight) ct = i;
    ASSERT_GT(ct, 0);

    auto* view = dynamic_cast<TAIView*>(doc->ShowView(17));
    ASSERT_NE(view, nullptr);
    const std::string text = view->GetText();
    // A level's row: its label, then the figures.
    struct Level {
        const char* label;
        float limit;
        int mai;  // mai_rows column
    };
    const Level levels[] = {
        {"  Standing 0.0+", 0.0f, 0},      {"  Harvest DBH 7.5+", 7.5f, 1},   {"  Harvest DBH 12.5+", 12.5f, 2},
        {"  Harvest DBH 17.5+", 17.5f, 3}, {"  Harvest DBH 22.5+", 22.5f, 4}, {"  Harvest DBH 27.5+", 27.5f, 5},
        {"  Harvest DBH 32.5+", 32.5f, 6},
    };
    const size_t mai = text.find("Physical Rotation: max MAI");
    ASSERT_NE(mai, std::string::npos) << text;
    const float* before = rec.rows[ct - 1];
    const float* after = rec.rows[ct];
    for (const Level& l : levels) {
        SCOPED_TRACE(l.label);
        const std::string label = Pad(l.label, 22);
        // The thinning's row: age, height, trees, DBH, BA, volume.
        const size_t at = text.find(label);
        ASSERT_LT(at, mai);
        float age = 0, height = 0, trees = 0, dbh = 0, ba = 0, volume = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + at + 22, "%f %f %f %f %f %f", &age, &height, &trees, &dbh, &ba, &volume),
                  6);
        // All trees: the stand's loss, 698 before, 445 after (as the yield
        // table shows them; within the rounding).
        if (l.limit == 0.0f) {
            EXPECT_NEAR(trees, std::round(before[COL_TREES]) - std::round(after[COL_TREES]), 1.0f);
        }
        if (l.limit >= 12.5f) {
            // The trees the volume taken holds, class by class above the
            // limit, at the class's volume per tree before the thinning, but
            // never more than the class lost (the 15 cm class's 23.4 m3
            // would hold 134.7 of the 128.4 it lost).
            float fraction = 0;
            const int first = DetermineFirstCol(l.limit, &fraction);
            float held = 0;
            for (int i = first + 1; i < 19; ++i) {
                const float taken = rec.rows[rec.ct_row][COL_STOCK_TABLE + i];
                const float lost = before[COL_STAND_TABLE + i] - after[COL_STAND_TABLE + i];
                if (taken > 0)
                    held += std::min(taken * before[COL_STAND_TABLE + i] / before[COL_STOCK_TABLE + i], lost);
            }
            EXPECT_NEAR(trees, std::round(held), 0.5f) << text;
        }
        // The physical rotation's row: age, height, MAI, volume.
        const size_t row = text.find(label, mai);
        ASSERT_NE(row, std::string::npos);
        float rotAge = 0, rotHeight = 0, rotMai = 0, total = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + row + 22, "%f %f %f %f", &rotAge, &rotHeight, &rotMai, &total), 4);
        int r = -1;
        for (int i = 0; i < rec.num_rows; ++i)
            if (std::fabs(rec.row_age[i] - rotAge) < 0.05f && rec.row_height[i] >= ctHeight) r = i;
        ASSERT_GE(r, 0) << text;
        const float standing = l.mai < 2 ? std::round(rec.rows[r][l.mai + 2]) : rec.merch_rows[r][l.mai - 2];
        EXPECT_GE(total, std::round(standing)) << text;
        EXPECT_GE(rotMai * rotAge, standing - 0.005f * rotAge) << text;
    }

    // The mortality table by 10 years: All and the seven classes of every
    // row.
    in.range_step = 10.0f;
    doc->Run();
    doc->NotifyViews(vnTablesChanged);
    auto* mort = doc->ShowView(6);
    ASSERT_NE(mort, nullptr);
    const std::string table = mort->GetText();
    int rows = 0;
    float shown[7] = {};
    size_t at = 0;
    while ((at = table.find('\n', at)) != std::string::npos) {
        ++at;
        // Age, height, mean height, volume, BA, DBHg, All, seven classes.
        float v[14];
        if (std::sscanf(table.c_str() + at, "%f %f %f %f %f %f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13]) != 14)
            continue;
        SCOPED_TRACE(table.substr(at, table.find('\n', at) - at));
        float sum = 0;
        for (int c = 7; c < 14; ++c) sum += v[c];
        EXPECT_EQ(sum, v[6]);
        // The row of that age (the first of two at the thinning): no class
        // shows, up to it, more dead trees than died in it by then (to the
        // tree ahead that a rounding rest may give it).
        int r = -1;
        for (int i = 0; i < rec.num_rows && r < 0; ++i)
            if (std::fabs(rec.row_age[i] - v[0]) < 0.05f && std::fabs(rec.row_height[i] - v[1]) < 0.05f) r = i;
        ASSERT_GE(r, 0);
        for (int c = 0; c < 7; ++c) {
            shown[c] += v[7 + c];
            EXPECT_LE(shown[c], rec.rows[r][COL_DEAD_TREES_CLASS + c] + 1.0f) << c;
        }
        ++rows;
    }
    EXPECT_GT(rows, 15);
}

}  // namespace
