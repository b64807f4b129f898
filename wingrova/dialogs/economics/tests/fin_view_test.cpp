// The economics view on a real stand under the offscreen platform: opening
// it asks for the economics first, the main dialog's OK re-runs the stand
// and the view follows, Cancel at every nesting level leaves the record
// byte for byte, and the view's Edit item.
#include <QAction>
#include <cstring>

#include "column_views.h"
#include "econ_dialogs.h"
#include "fin_view.h"
#include "offscreen_stand.h"

using namespace appkit;

namespace {

std::string InputBytes(const Document_Output_Tables& rec) {
    return std::string(reinterpret_cast<const char*>(&rec.input), sizeof(InRcd)) + std::to_string(rec.econ_user_input);
}

class FinViewTest : public OffscreenStandTest {
protected:
    void SetUp() override {
        OffscreenStandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        EconSubEditors() = EconomicsSubEditors();
        RegisterEconomicsWindows();
    }
    void TearDown() override {
        EconSubEditors() = EconomicsSubEditors();
        OffscreenStandTest::TearDown();
    }
    TFinView* View() { return dynamic_cast<TFinView*>(doc->QueryViews(vnIsViewKind, 5)); }
    // Opens the view, answering the main dialog with OK.
    TFinView* Open() {
        ui.answerDialog([](Dialog& d) {
            EXPECT_EQ(d.resourceId(), 11030);
            d.command(IdOk);
            return d.result();
        });
        app->frame()->routeCommand(505);
        appkit::testing::processEvents();
        return View();
    }
};

TEST_F(FinViewTest, OpeningAsksForTheEconomicsOnceThenShowsTheAnalysis) {
    ASSERT_FALSE(doc->record().input.AnalysisFlags & ANALYSIS_ECONOMICS);
    // Cancelled: no view, nothing changed.
    const std::string before = InputBytes(doc->record());
    ui.answerDialog([](Dialog& d) {
        EXPECT_TRUE(d.isEnabled(IdCancel));  // never mandatory here
        d.command(IdCancel);
        return d.result();
    });
    app->frame()->routeCommand(505);
    appkit::testing::processEvents();
    EXPECT_EQ(View(), nullptr);
    EXPECT_EQ(InputBytes(doc->record()), before);

    TFinView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_ECONOMICS);
    EXPECT_NE(view->windowTitle().toStdString().find(" : Economic Analysis"), std::string::npos);
    const std::string text = view->GetText();
    EXPECT_NE(text.find("Revenue"), std::string::npos);
    EXPECT_NE(text.find("($/ha)"), std::string::npos);
    // The view's Edit item is merged into the menu.
    QAction* a = app->frame()->action(CmViewEconomics);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), "Ec&onomics...");
    EXPECT_EQ(a->shortcut(), QKeySequence("Ctrl+E"));
}

TEST_F(FinViewTest, CancelAtEveryLevelKeepsTheRecordAndOkReruns) {
    TFinView* view = Open();
    ASSERT_NE(view, nullptr);
    doc->setDirty(false);
    const std::string before = InputBytes(doc->record());
    const std::string text = view->GetText();

    // Main dialog: the discount editor confirmed with 9 %, the haul editor
    // defaulted and cancelled, the price dialog's lumber editor confirmed
    // and the price dialog cancelled, then the main dialog cancelled.
    ui.answerDialog([](Dialog& d) {
        d.command(IdEconDiscount);
        d.command(IdEconHaul);
        d.command(IdEconPrices);
        d.setCheck(IdEconSensitivity, true);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11020);
        appkit::testing::enterText(&d, 1107, "9.0");
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11050);
        d.command(IdUseDefaults);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11100);
        d.command(116);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_TRUE(d.resourceId() == 11060 || d.resourceId() == 11070);
        appkit::testing::enterText(&d, d.resourceId() == 11070 ? 1003 : 1604, "1.00");
        d.command(IdOk);
        return d.result();
    });
    app->frame()->routeCommand(CmViewEconomics);
    appkit::testing::processEvents();
    EXPECT_EQ(InputBytes(doc->record()), before);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(view->GetText(), text);

    // The same discount change confirmed all the way: the stand is re-run
    // and the view shows the new analysis with the sensitivity table.
    ui.answerDialog([](Dialog& d) {
        d.command(IdEconDiscount);
        d.setCheck(IdEconSensitivity, true);
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        appkit::testing::enterText(&d, 1107, "9.0");
        d.command(IdOk);
        return d.result();
    });
    app->frame()->routeCommand(CmViewEconomics);
    appkit::testing::processEvents();
    EXPECT_FLOAT_EQ(doc->record().input.econ.discount_rate, 9.0f);
    EXPECT_TRUE(doc->isDirty());
    const std::string after = view->GetText();
    EXPECT_NE(after, text);
    EXPECT_NE(after.find("ECONOMIC ANALYSIS TABLE"), std::string::npos);
    EXPECT_NE(after.find("SENSITIVITY ANALYSIS TABLE (Site Value: $/ha)"), std::string::npos);
}

}  // namespace
