// The economics dialogs as windows under the offscreen platform, driven by
// control id: the main dialog's summaries, radios, mandatory mode and
// nesting (Cancel at every level leaves the record byte for byte), and each
// editor's fields, defaults, live figures and OK mapping.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>

#include "aktesting.h"
#include "document.h"
#include "econ_dialogs.h"
#include "econ_fixture.h"
#include "standsim.h"
#include "tessslider.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

std::string Bytes(const EconomicSpecs& es) { return std::string(reinterpret_cast<const char*>(&es), sizeof(es)); }

class EconDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Metric = 1;
        EconSubEditors() = EconomicsSubEditors();
        RegisterEconomicsWindows();
        s.SetSpecies({{"FD", 100.0f}});
        s.SetRow(0, 40, 100);
        s.SetRow(1, 80, 300);
        s.SetRowCount(2);
        s.geo() = SiteGeography{2, 1, 0, 20.0f};
        SetEconomicDefaults(&s.es(), &s.geo(), &s.rec());
        s.rec().econ_user_input = 0;
    }
    void TearDown() override {
        Metric = 1;
        EconSubEditors() = EconomicsSubEditors();
        Editors() = GrovaEditors();
    }
    econtest::Stand s;
    ScriptedUi ui;
};

TEST_F(EconDialogs, MainDialogShowsTheSummariesAndStoresItsChoicesOnOk) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.use_lumber = 0;
    es.financial = 0;
    es.sensitivity = 0;
    MainDialog d(nullptr, &es, &geo, false, &s.rec());
    EXPECT_EQ(d.windowTitle().toStdString(), "Economic Specifications");
    EXPECT_EQ(d.text(IdEconMilling), "$0 /MBF");
    EXPECT_FALSE(d.isEnabled(IdEconMilling));
    EXPECT_EQ(d.text(IdEconRoad), RoadSummary(es, EconUnits{true}));
    EXPECT_EQ(d.text(IdEconDiscount), DiscountSummary(es, s.in()));
    EXPECT_EQ(d.text(IdEconPrices), LogMarketSummary(es, s.in(), EconUnits{true}, SummaryForm::Long));
    EXPECT_TRUE(d.isChecked(IdEconEconomic));
    EXPECT_FALSE(d.isEnabled(IdEconFinance));
    EXPECT_FALSE(d.isShown(IdEconSummaries));
    EXPECT_TRUE(d.isShown(IdEconSpecs));
    // The editors of another layer are not bound here: their buttons wait.
    EXPECT_FALSE(d.isEnabled(IdEconSilv));
    EXPECT_FALSE(d.isEnabled(IdEconTruck));
    // Financial enables the finance button at once; stored on OK only.
    d.command(IdEconFinancial);
    d.setCheck(IdEconFinancial, true);
    d.command(IdEconFinancial);
    EXPECT_FALSE(d.isChecked(IdEconEconomic));
    EXPECT_TRUE(d.isEnabled(IdEconFinance));
    EXPECT_EQ(es.financial, 0);
    d.setCheck(IdEconSensitivity, true);
    d.setCheck(IdEconSpecs, true);
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(es.financial, 1);
    EXPECT_EQ(es.sensitivity, 1);
    EXPECT_EQ(s.rec().econ_user_input, 1);
}

TEST_F(EconDialogs, MainDialogImperialSummaries) {
    Metric = 0;
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.devel_cost = 2471;
    es.haul_cost = 35.32f;
    MainDialog d(nullptr, &es, &geo, false, &s.rec());
    EXPECT_EQ(d.text(IdEconRoad), "$ 1000 /a");
    EXPECT_EQ(d.text(IdEconHaul), "$ 1.00 /ft3");
}

TEST_F(EconDialogs, MandatoryMainDialogCanOnlyBeLeftWithOk) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    MainDialog d(nullptr, &es, &geo, true, &s.rec());
    d.show();
    EXPECT_FALSE(d.isEnabled(IdCancel));
    d.command(IdCancel);   // Esc
    d.close();             // the close box
    appkit::testing::processEvents();
    EXPECT_TRUE(d.isVisible());
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
}

TEST_F(EconDialogs, SubEditorHooksGetFreshCopiesAndPlugInByCommand) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    int calls = 0;
    bool improved = true, thinning = true;
    EconSubEditors().silviculture = [&](EconEditorArgs& a) {
        ++calls;
        improved = a.anyImproved;
        thinning = a.hasCt;
        EXPECT_NE(&a.econ, &es);
        a.econ.prep_cost = 1234;
        a.geo.slope = 45;
        return calls == 1 ? IdCancel : IdOk;
    };
    EconSubEditors().prices = [&](EconEditorArgs& a) {
        a.econ.use_lumber = 1;
        a.geo.slope = 99;   // the price editor's geography is dropped
        return IdOk;
    };
    es.use_lumber = 0;
    es.prep_cost = 0;
    MainDialog d(nullptr, &es, &geo, false, &s.rec());
    EXPECT_TRUE(d.isEnabled(IdEconSilv));
    d.command(IdEconSilv);
    EXPECT_EQ(es.prep_cost, 0.0f);
    EXPECT_FALSE(improved);
    EXPECT_FALSE(thinning);
    const std::string before = d.text(IdEconSilv);
    d.command(IdEconSilv);
    EXPECT_EQ(es.prep_cost, 1234.0f);
    EXPECT_EQ(geo.slope, 45.0f);
    EXPECT_NE(d.text(IdEconSilv), before);
    d.command(IdEconPrices);
    EXPECT_EQ(geo.slope, 45.0f);
    EXPECT_TRUE(d.isEnabled(IdEconMilling));
    EXPECT_EQ(d.text(IdEconMilling), MillingSummary(es));
}

TEST_F(EconDialogs, EditorsChangeTheMainWorkingCopyOnlyOnTheirOk) {
    // Haul: Use Defaults, another method and cost, then Cancel; Other: OK.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11050);
        d.command(IdUseDefaults);
        d.setCheck(2119, true);
        d.command(2119);
        static_cast<EconDialog&>(d).setSliderText(102, "55.00");
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11170);
        static_cast<EconDialog&>(d).setSliderText(4114, "9999");
        d.command(IdOk);
        return d.result();
    });
    EconomicSpecs econ = s.es();
    SiteGeography geo = s.geo();
    econ.hcost_method = 1;
    const std::string before = Bytes(econ);
    MainDialog d(nullptr, &econ, &geo, false, &s.rec());
    d.command(IdEconHaul);
    EXPECT_EQ(Bytes(econ), before);
    d.command(IdEconOther);
    EXPECT_EQ(econ.other_cost, 9999.0f);
    EXPECT_EQ(d.text(IdEconOther), "$ 9999 /ha");
}

}  // namespace
