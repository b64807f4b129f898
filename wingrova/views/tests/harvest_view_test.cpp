// The harvest summary and silvicultural events views as windows under the
// offscreen platform: the row dialog driven by control id (refusals, the
// economics toggle, Cancel leaving the record), the economics and labour
// editors asked for with Cancel disabled, opening again without a
// question, the Edit commands, print and export.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <cstdlib>
#include <cstring>

#include "offscreen_stand.h"
#include "column_views.h"
#include "harvest_view.h"
#include "silv_model.h"
#include "specbase.h"
#include "stand_economics.h"
#include "unaligned.h"

using namespace appkit;

namespace {

void Shot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("HARVEST_SHOTS")) {
        w.show();
        appkit::testing::processEvents();
        w.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }
}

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
    EXPECT_EQ(text.find("HARVEST SUMMARY"), std::string::npos);   // no title on screen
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
    EXPECT_EQ(in.util_flags[1], 'Y');   // the dialog's choice stays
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
    in.CTrt = 0.5f * (hi + lo);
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

}  // namespace
