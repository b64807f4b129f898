// The stand, stock and volume-per-tree view as a window under the offscreen
// platform: the options dialog driven by control id, the warning when no
// table is ticked, Cancel leaving the option, a second view asking nothing,
// and export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../../plotting/tests/recording_link.h"
#include "offscreen_stand.h"
#include "plot_seam.h"
#include "ssvpt_model.h"
#include "ssvpt_view.h"

using namespace appkit;

namespace {

using SsvptViewTest = OffscreenStandTest;

TEST_F(SsvptViewTest, OptionsDialogChoosesTheTables) {
    Document_Output_Tables& rec = doc->record();
    rec.ssvpt_option = kSsvptStand;
    // Opening: none ticked is refused with the warning; then stock and vpt.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10350");
        EXPECT_TRUE(d.isChecked(10351));
        if (const char* shot = std::getenv("SSVPT_SHOTS")) {
            d.show();
            d.grab().save(QString::fromStdString(std::string(shot) + "/ssvpt_dialog.png"));
        }
        EXPECT_FALSE(d.isChecked(10352));
        d.setCheck(10351, false);
        d.command(IdOk);
        EXPECT_NE(d.result(), IdOk);
        d.setCheck(10352, true);
        d.setCheck(10353, true);
        d.command(IdOk);
        return d.result();
    });
    auto* view = dynamic_cast<TSSVPTView*>(doc->ShowView(12));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "At least one view must be checked");
    EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
    EXPECT_EQ(rec.ssvpt_option, kSsvptStock | kSsvptVpt);
    EXPECT_NE(view->GetText().find("Merch Vol 7.5+ (m3/ha) & Merch Vol 7.5+ Per Tree (m3/Tree)"), std::string::npos);
    EXPECT_EQ(view->GetText().find("Trees (#/"), std::string::npos) << view->GetText();

    // Cancel changes nothing.
    ui.answerDialog([](Dialog& d) {
        d.setCheck(10351, true);
        d.command(IdCancel);
        return d.result();
    });
    EXPECT_FALSE(view->EditViewParameters(false));
    EXPECT_EQ(rec.ssvpt_option, kSsvptStock | kSsvptVpt);

    // OK from the Edit command refreshes the text.
    ui.answerDialog([](Dialog& d) {
        d.setCheck(10351, true);
        d.setCheck(10352, false);
        d.setCheck(10353, false);
        d.command(IdOk);
        return d.result();
    });
    app->frame()->routeCommand(CmSsvptOptions);
    EXPECT_EQ(rec.ssvpt_option, kSsvptStand);
    EXPECT_NE(view->GetText().find(
                  "       Top|                                                    Trees (#/ha) by DBH Class (cm)"),
              std::string::npos)
        << view->GetText();

    if (const char* shot = std::getenv("SSVPT_SHOTS")) {
        view->resize(1100, 500);
        view->grab().save(QString::fromStdString(std::string(shot) + "/ssvpt_view.png"));
    }
    // A second view of the kind opens without a question.
    const size_t asked = ui.dialogs.size();
    EXPECT_NE(doc->ShowView(12), nullptr);
    EXPECT_EQ(ui.dialogs.size(), asked);

    // Export: the same rows as the screen, CR LF.
    const std::string path = dir + "/ssvpt.txt";
    ASSERT_TRUE(view->ExportTo(path, ' ', true, false));
    EXPECT_NE(ReadFile(path).find("Trees (#/ha) by DBH Class (cm)\r\n"), std::string::npos);
}

TEST_F(SsvptViewTest, PlotSendsTheChosenCurve) {
    RecordingPlotLink link;
    ResetPlotClientState();
    PlotSettings().link = &link;
    Document_Output_Tables& rec = doc->record();
    rec.ssvpt_option = kSsvptStand | kSsvptStock;
    ui.answerDialog([](Dialog& d) {
        d.command(IdOk);
        return d.result();
    });
    auto* view = dynamic_cast<TSSVPTView*>(doc->ShowView(12));
    ASSERT_NE(view, nullptr);
    const int n = rec.num_rows;
    ASSERT_GT(n, 2);
    // Two totals, then the stand rows, then the stock rows: the stock of the last row.
    ui.answerDialog([n](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10030");
        EXPECT_FALSE(d.isChecked(IdPlotAlphabetize));
        EXPECT_EQ(d.count(IdPlotList), 2 + 2 * n);
        EXPECT_EQ(d.itemText(IdPlotList, 0), "Total Tree Count");
        d.setSelIndex(IdPlotList, 2 + n + n - 1);
        d.command(IdOk);
        return d.result();
    });
    app->frame()->routeCommand(kPlotCommand);
    // One curve of 19 bars over the classes 0-90 cm, the row's stock per class.
    const std::vector<std::string> curves = link.Calls("Curve ");
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_NE(curves[0].find("\"cm - 5\" \"m3/ha\""), std::string::npos) << curves[0];
    ASSERT_EQ(link.points.size(), 1u);
    const auto& pts = link.points.begin()->second;
    ASSERT_EQ(pts.size(), 19u);
    double total = 0.0;
    for (int k = 0; k < 19; ++k) {
        EXPECT_DOUBLE_EQ(pts[k].first, 5.0 * k);
        EXPECT_FLOAT_EQ(static_cast<float>(pts[k].second), rec.rows[n - 1][61 + k]) << k;
        total += pts[k].second;
    }
    EXPECT_GT(total, 0.0);
    // Cancel sends nothing more.
    ui.answerDialog([](Dialog& d) {
        d.command(IdCancel);
        return d.result();
    });
    const size_t calls = link.calls.size();
    app->frame()->routeCommand(kPlotCommand);
    EXPECT_EQ(link.calls.size(), calls);
    PlotSettings() = PlotClientSettings();
    ResetPlotClientState();
}

}  // namespace

// A new stand (the start-up settings) reports its snags and coarse woody
// debris: its rows are linear between table lines, which carry them.
TEST_F(OffscreenStandTest, ANewStandHasSnagsAndDebris) {
    const Document_Output_Tables* r = doc->rec();
    ASSERT_GE(r->num_rows, 3);
    float snags = 0, debris = 0;
    for (int k = 0; k < DBH_CLASSES; ++k) {
        snags += r->snag_rows[2][k];
        debris += r->cwd_cum_volume[2][k];
    }
    EXPECT_GT(snags, 0.0f);
    EXPECT_GT(debris, 0.0f);
}
