// The economics dialogs as windows under the offscreen platform, driven by
// control id: the main dialog's summaries, radios, mandatory mode and
// nesting (Cancel at every level leaves the record byte for byte), and each
// editor's fields, defaults, live figures and OK mapping.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>

#include "aktesting.h"
#include "aktext.h"
#include "document.h"
#include "econ_dialogs.h"
#include "econ_fixture.h"
#include "standsim.h"
#include "tessslider.h"
#include "unaligned.h"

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
        s.SetSpecies({{"FDC", 100.0f}});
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
    EXPECT_EQ(records::ValueOf(es.financial), 0);
    d.setCheck(IdEconSensitivity, true);
    d.setCheck(IdEconSpecs, true);
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(es.financial), 1);
    EXPECT_EQ(records::ValueOf(es.sensitivity), 1);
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
    d.command(IdCancel);  // Esc
    d.close();            // the close box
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
        a.geo.slope = 99;  // the price editor's geography is dropped
        return IdOk;
    };
    es.use_lumber = 0;
    es.prep_cost = 0;
    MainDialog d(nullptr, &es, &geo, false, &s.rec());
    EXPECT_TRUE(d.isEnabled(IdEconSilv));
    d.command(IdEconSilv);
    EXPECT_EQ(records::ValueOf(es.prep_cost), 0.0f);
    EXPECT_FALSE(improved);
    EXPECT_FALSE(thinning);
    const std::string before = d.text(IdEconSilv);
    d.command(IdEconSilv);
    EXPECT_EQ(records::ValueOf(es.prep_cost), 1234.0f);
    EXPECT_EQ(records::ValueOf(geo.slope), 45.0f);
    EXPECT_NE(d.text(IdEconSilv), before);
    d.command(IdEconPrices);
    EXPECT_EQ(records::ValueOf(geo.slope), 45.0f);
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
        appkit::testing::enterText(&d, 102, "55.00");
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11170);
        appkit::testing::enterText(&d, 4114, "9999");
        d.command(IdOk);
        return d.result();
    });
    EconomicSpecs econ = s.es();
    SiteGeography geo = s.geo();
    econ.hcost_method = 1;
    const std::string before = Bytes(econ);
    MainDialog d(nullptr, &econ, &geo, false, &s.rec());
    d.command(IdEconHaul);
    EXPECT_TRUE(Bytes(econ) == before);
    d.command(IdEconOther);
    EXPECT_EQ(records::ValueOf(econ.other_cost), 9999.0f);
    EXPECT_EQ(d.text(IdEconOther), "$ 9999 /ha");
}

EconDialog& Econ(Dialog& d) { return static_cast<EconDialog&>(d); }

TEST_F(EconDialogs, PriceEditorsNestOnCopiesOfTheirOwn) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.use_lumber = 1;
    const std::string before = Bytes(es);
    // The lumber editor confirmed with a new 2x4 price, the product dialog
    // cancelled: the main dialog's copy is as it was.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11100);
        EXPECT_TRUE(d.isChecked(118));
        d.command(116);
        EXPECT_EQ(d.text(116).substr(0, 12), "2x4: $444.00");
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11070);
        EXPECT_EQ(d.windowTitle().toStdString(), "Lumber Prices");
        EXPECT_EQ(d.text(101), "2 x 4");
        EXPECT_EQ(d.text(1002), "$");
        EXPECT_EQ(d.text(1005), "/MBF");
        EXPECT_EQ(d.text(1405), "/BDU");
        appkit::testing::enterText(&d, 1003, "444.00");
        d.command(IdOk);
        return d.result();
    });
    {
        MainDialog m(nullptr, &es, &geo, false, &s.rec());
        m.command(IdEconPrices);
    }
    EXPECT_TRUE(Bytes(es) == before);

    // The increase editor reached from the discount dialog: its Use Default
    // followed by Cancel leaves the discount dialog's copy alone.
    es.lumber_increases[0].price[0] = 3.5f;
    es.use_range = 1;
    const std::string withIncrease = Bytes(es);
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Lumber Price Increases");
        EXPECT_EQ(d.text(1003), "3.5");
        d.command(IdUseDefaults);
        EXPECT_EQ(d.text(1003), "0.0");
        d.command(IdCancel);
        return d.result();
    });
    EconAssumDialog a(nullptr, es, s.rec());
    EXPECT_TRUE(a.isEnabled(113));
    a.command(113);
    EXPECT_TRUE(Bytes(es) == withIncrease);
}

TEST_F(EconDialogs, PriceEditorSwitchesSpeciesAndConvertsLogPrices) {
    Metric = 0;
    s.SetSpecies({{"FDC", 60.0f}, {"SW", 40.0f}});
    EconomicSpecs es = s.es();
    es.num_species = 2;
    es.price_species = 0;
    es.log_prices[0].price[2] = 500.0f;
    es.log_prices[1].price[2] = 100.0f;
    PriceEditorDialog d(nullptr, es, s.in(), PriceTable::LogPrices);
    EXPECT_EQ(d.resourceId(), 11060);
    EXPECT_EQ(d.count(1001), 2);
    EXPECT_EQ(d.text(101), "Grade");
    EXPECT_EQ(d.text(1602), "H");
    EXPECT_EQ(d.text(1405), "/ft");
    EXPECT_EQ(d.text(1604), "14.16");
    d.setText(1604, "15.00");
    d.setSelIndex(1001, 1);
    d.notify(1001, Event::SelChange);
    EXPECT_EQ(d.text(1604), "2.83");
    d.setSelIndex(1001, 0);
    d.notify(1001, Event::SelChange);
    EXPECT_EQ(d.text(1604), "15.00");
    EXPECT_EQ(records::ValueOf(es.log_prices[0].price[2]), 500.0f);
    d.command(IdOk);
    EXPECT_NEAR(es.log_prices[0].price[2], 15.0 * 35.32, 1e-3);
    EXPECT_EQ(records::ValueOf(es.log_prices[1].price[2]), 100.0f) << "only looked at: not read back from \"2.83\"";
    EXPECT_EQ(records::ValueOf(es.price_species), 0);
}

TEST_F(EconDialogs, DiscountAssumptions) {
    EconomicSpecs es = s.es();
    es.use_pct_age = 1;  // the stand has no PCT
    es.use_range = 0;
    s.in().Trt = 0;
    s.in().CTrt = 0;
    EconAssumDialog d(nullptr, es, s.rec());
    EXPECT_EQ(d.windowTitle().toStdString(), "Discount Assumptions");
    EXPECT_EQ(d.text(110), "At PCT Age");
    EXPECT_FALSE(d.isEnabled(110));
    EXPECT_FALSE(d.isEnabled(101));
    EXPECT_TRUE(d.isChecked(109));
    EXPECT_TRUE(d.isEnabled(107));
    EXPECT_FALSE(d.isEnabled(113));
    EXPECT_EQ(Econ(d).slider(107)->range().maximum, 80.0);  // the last row's age
    d.setCheck(114, true);
    d.command(114);
    EXPECT_EQ(es.use_range, 1);  // at once
    EXPECT_FALSE(d.isEnabled(1109));
    EXPECT_TRUE(d.isEnabled(113));
    d.setCheck(111, true);
    d.command(111);
    appkit::testing::enterText(&d, 1109, "1.5");
    appkit::testing::enterText(&d, 1111, "-0.5");
    appkit::testing::enterText(&d, 1107, "6.5");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(es.price_increase, 0.015f);
    EXPECT_FLOAT_EQ(es.cost_increase, -0.005f);
    EXPECT_FLOAT_EQ(es.discount_rate, 6.5f);
    EXPECT_EQ(records::ValueOf(es.use_pct_age), 0);
    EXPECT_EQ(es.use_range, 0);
    // Shown again as 1.5; Use Defaults writes the defaults at once.
    EconAssumDialog again(nullptr, es, s.rec());
    EXPECT_EQ(again.text(1109), "1.5");
    again.command(IdUseDefaults);
    EXPECT_EQ(again.text(1107), "4.0");
    EXPECT_EQ(again.text(1121), "25");
}

TEST_F(EconDialogs, FinanceAndOtherCostsConvertPerAcre) {
    Metric = 0;
    EconomicSpecs es = s.es();
    FinanceDialog f(nullptr, es);
    EXPECT_EQ(f.text(11107), "/a");
    appkit::testing::enterText(&f, 1107, "100");
    appkit::testing::enterText(&f, 1109, "0.020");
    f.setCheck(116, true);
    f.command(IdOk);
    EXPECT_NEAR(es.property_value, 247.1f, 1e-3);
    EXPECT_FLOAT_EQ(es.mill_rate, 0.02f);
    EXPECT_EQ(records::ValueOf(es.include_tax), 0);
    MiscDialog m(nullptr, es, s.geo());
    EXPECT_EQ(m.text(14114), "/a");
    EXPECT_EQ(m.text(13108), "/ft");
    appkit::testing::enterText(&m, 4114, "1000");
    appkit::testing::enterText(&m, 3108, "0.10");
    m.command(IdOk);
    EXPECT_NEAR(es.other_cost, 2471.0f, 1e-2);
    EXPECT_NEAR(es.other_harvest_cost, 3.532f, 1e-4);
}

// A reopened imperial dialog closed with OK and nothing typed keeps every
// byte: 20000 $/ha, the overhead's top, is 8093.9 $/a, shown "8094" where
// the box takes 8093 at most; 1000 $/ha shown "405" would come back as
// 1000.8; 3.33 $/m3 shown per cubic foot to the cent would drift too.
TEST_F(EconDialogs, ImperialValuesAreKeptByOkWithNothingTyped) {
    Metric = 0;
    EconomicSpecs es = s.es();
    es.other_cost = 20000.0f;
    es.annual_cost = 1000.0f;
    es.other_harvest_cost = 3.33f;
    es.property_value = 1000.0f;
    es.mill_rate = 0.0125f;
    const std::string before(reinterpret_cast<const char*>(&es), sizeof es);
    MiscDialog m(nullptr, es, s.geo());
    EXPECT_EQ(m.text(4114), "8094");
    EXPECT_EQ(m.text(3111), "405");
    m.command(IdOk);
    EXPECT_EQ(m.result(), IdOk);
    FinanceDialog f(nullptr, es);
    EXPECT_EQ(f.text(1107), "405");
    f.command(IdOk);
    EXPECT_EQ(f.result(), IdOk);
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&es), sizeof es), before);
}

TEST_F(EconDialogs, HaulKeepsEachMethodsCostAndStoresTheShownMethod) {
    Metric = 0;
    EconomicSpecs es = s.es();
    es.hcost_method = 0;
    es.haul_distance = 100;
    es.use_towbarge = 1;
    es.tb_cost = 3.532f;  // 0.10 /ft3
    es.interior_tow_cost = 7.064f;
    es.haul_constant = 35.32f;
    HaulDialog d(nullptr, es, s.geo());
    EXPECT_EQ(d.text(8103), "60");
    EXPECT_EQ(d.text(3104), "mi");
    EXPECT_EQ(d.text(102), "0.10");
    EXPECT_FALSE(d.isShown(105));
    EXPECT_FALSE(d.isShown(8109));
    const std::string coastal = d.text(107);
    // To the interior equation and back: the coastal cost is kept.
    appkit::testing::enterText(&d, 102, "0.15");
    d.setCheck(2120, true);
    d.command(2120);
    EXPECT_EQ(d.text(102), "0.20");
    EXPECT_EQ(d.text(8202), "Cycle Time:");
    EXPECT_TRUE(d.isShown(8109));
    EXPECT_EQ(d.text(2718), "Add transport costs of:");
    d.setCheck(2118, true);
    d.command(2118);
    EXPECT_EQ(d.text(102), "0.15");
    // Towing off: the cost is disabled and the figure changes at once.
    d.setCheck(2718, false);
    d.command(2718);
    EXPECT_FALSE(d.isEnabled(102));
    EXPECT_NE(d.text(107), coastal);
    // Constant cost: the figure is the constant; OK stores it twice.
    d.setCheck(2119, true);
    d.command(2119);
    EXPECT_EQ(d.text(102), "1.00");
    EXPECT_EQ(d.text(107), "$1.00");
    EXPECT_TRUE(d.isEnabled(102));
    appkit::testing::enterText(&d, 8103, "30");  // not the shown method: not stored
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.hcost_method), 2);
    EXPECT_FLOAT_EQ(es.haul_constant, 35.32f);
    EXPECT_FLOAT_EQ(es.haul_cost, 35.32f);
    EXPECT_FLOAT_EQ(es.haul_distance, 100.0f);
    EXPECT_FLOAT_EQ(es.tb_cost, 3.532f);
}

TEST_F(EconDialogs, HaulDistanceInMilesIsStoredInKilometres) {
    Metric = 0;
    EconomicSpecs es = s.es();
    es.hcost_method = 0;
    HaulDialog d(nullptr, es, s.geo());
    appkit::testing::enterText(&d, 8103, "60");
    d.command(IdOk);
    EXPECT_FLOAT_EQ(es.haul_distance, 100.0f);
    EXPECT_FLOAT_EQ(es.haul_cost, HaulStoredCost(HaulCostEstimate(0, 100.0f, es.tb_cost, es.use_towbarge, 1, 0, 0),
                                                 EconUnits{false}));
}

// The haul cost shown while typing: a cycle time OK would refuse ("12,5",
// and 12.5 in the making) shows no figure, never the cost of the 12 hours
// last read; a text read whole shows its own cost again.
TEST_F(EconDialogs, HaulShowsNoCostFromACycleTimeItCannotRead) {
    EconomicSpecs es = s.es();
    es.hcost_method = 1;
    es.interior_towing = 0;
    es.on_highway = 1;
    es.haul_time = 4;
    HaulDialog d(nullptr, es, s.geo());
    ASSERT_TRUE(appkit::testing::activate(&d));
    auto costOf = [&](float hours) {
        return HaulFigureText(
            HaulCostEstimate(1, 0, es.interior_tow_cost, 0, 1, RegionalInteriorHaulConst(&s.geo(), 1), hours),
            EconUnits{true});
    };
    ASSERT_EQ(d.text(107), costOf(4));
    struct Case {
        const char* typed;
        float hours;  // the cost shown; < 0: none
    } cases[] = {{"12,5", -1}, {"12.5", 12.5f}, {"12.5x", -1}, {"50.5", -1}, {"12", 12}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (*c.typed)
            appkit::testing::replaceText(&d, 105, c.typed);
        else
            appkit::testing::clearByKeys(&d, 105);
        appkit::testing::processEvents();
        EXPECT_EQ(d.text(107), c.hours < 0 ? std::string() : costOf(c.hours));
    }
    EXPECT_NE(costOf(12), costOf(12.5f));
    d.command(IdCancel);
}

// A cost of road, overhead or property typed with a thousands mark is read
// as the planner reads it.
TEST_F(EconDialogs, CostsReadThousandsMarks) {
    EconomicSpecs es = s.es();
    {
        RoadDialog d(nullptr, es, s.geo(), false);
        appkit::testing::enterText(&d, 3105, "1,500");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_FLOAT_EQ(es.devel_cost, 1500.0f);
    }
    {
        MiscDialog d(nullptr, es, s.geo());
        appkit::testing::enterText(&d, 4114, "12,345");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_FLOAT_EQ(es.other_cost, 12345.0f);
    }
    es.price_species = 0;
    PriceEditorDialog d(nullptr, es, s.in(), PriceTable::LogPrices);
    d.setText(1604, "1,000.00");  // the top of a log price
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(es.log_prices[0].price[2], 1000.0f);
}

TEST_F(EconDialogs, RoadSharesWithAndWithoutThinning) {
    EconomicSpecs es = s.es();
    es.devel_cost = 2000;
    es.ctdevel_percent = 0.25f;
    {
        RoadDialog d(nullptr, es, s.geo(), false);
        EXPECT_EQ(d.text(102), "0");
        EXPECT_FALSE(d.isEnabled(102));
        EXPECT_EQ(d.text(3105), "2000");
        appkit::testing::enterText(&d, 3105, "1500");
        d.command(IdOk);
        EXPECT_FLOAT_EQ(es.devel_cost, 1500.0f);
        EXPECT_FLOAT_EQ(es.ctdevel_percent, 0.25f);
    }
    RoadDialog d(nullptr, es, s.geo(), true);
    EXPECT_EQ(d.text(102), "375");
    EXPECT_EQ(d.text(3105), "1125");
    appkit::testing::enterText(&d, 102, "0");
    d.command(IdOk);
    EXPECT_FLOAT_EQ(es.ctdevel_percent, 0.0f);
    EXPECT_FLOAT_EQ(es.devel_cost, 1125.0f);
}

// Stored values with more digits than their boxes show: OK with nothing
// typed leaves every byte; a typed value is stored as typed.
TEST_F(EconDialogs, HaulAndRoadKeepStoredValuesLeftAsWritten) {
    const struct {
        bool metric;
        int method;
        const char* typed;  // into the box of the method's figure
        int box;
        float EconomicSpecs::*field;
        float stored;  // what the typed text stores
    } cases[] = {
        {true, 0, "20", 8103, &EconomicSpecs::haul_distance, 20.0f},
        {false, 0, "12", 8103, &EconomicSpecs::haul_distance, 20.0f},  // 12 mi / 0.6
        {true, 1, "2.5", 102, &EconomicSpecs::interior_tow_cost, 2.5f},
        {false, 2, "0.25", 102, &EconomicSpecs::haul_constant, static_cast<float>(0.25 * 35.32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Metric = c.metric ? 1 : 0;
        EconomicSpecs es = s.es();
        es.hcost_method = static_cast<int16_t>(c.method);
        es.on_highway = 1;
        es.haul_distance = 12.345f;
        es.haul_time = 2.345f;
        es.use_towbarge = 1;
        es.interior_towing = 1;
        es.tb_cost = 3.14159f;
        es.interior_tow_cost = 1.23456f;
        es.haul_constant = 12.3456f;
        es.devel_cost = 1234.567f;
        es.ctdevel_percent = 0.333333f;
        // The stored figure is the one the shown method gives, unrounded.
        if (c.method == 0) es.haul_cost = HaulCostEstimate(0, es.haul_distance, es.tb_cost, 1, 1, 0.0f, 0.0f);
        if (c.method == 1)
            es.haul_cost = HaulCostEstimate(1, 0.0f, es.interior_tow_cost, 1, 1, RegionalInteriorHaulConst(&s.geo(), 1),
                                            es.haul_time);
        if (c.method == 2) es.haul_cost = es.haul_constant;
        const std::string before = Bytes(es);
        {
            HaulDialog d(nullptr, es, s.geo());
            d.command(IdOk);
            EXPECT_EQ(d.result(), IdOk);
        }
        for (bool thinning : {false, true}) {
            RoadDialog d(nullptr, es, s.geo(), thinning);
            d.command(IdOk);
            EXPECT_EQ(d.result(), IdOk);
        }
        EXPECT_EQ(Bytes(es), before);
        HaulDialog d(nullptr, es, s.geo());
        appkit::testing::enterText(&d, c.box, c.typed);
        d.command(IdOk);
        EXPECT_EQ(es.*c.field, c.stored);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// One road share typed: the other keeps its stored amount, unrounded.
TEST_F(EconDialogs, RoadShareTypedBesideAnUntouchedOne) {
    for (bool metric : {true, false}) {
        Metric = metric ? 1 : 0;
        const double a = metric ? 1.0 : 2.471;  // hectares per shown area
        EconomicSpecs es = s.es();
        es.devel_cost = 1234.567f;
        es.ctdevel_percent = 0.333333f;
        RoadDialog d(nullptr, es, s.geo(), true);
        appkit::testing::enterText(&d, 3105, "500");
        d.command(IdOk);
        const double thinning = static_cast<double>(1234.567f) * 0.333333f / a;  // shown per area, every digit
        EXPECT_FLOAT_EQ(es.devel_cost, static_cast<float>((500 + thinning) * a));
        EXPECT_FLOAT_EQ(es.ctdevel_percent, static_cast<float>(thinning / (thinning + 500)));
    }
}

TEST_F(EconDialogs, MillingEquationAdditiveAndConstant) {
    EconomicSpecs es = s.es();
    DefaultMilling(&es);
    es.lrf = 250;
    es.lrf_row = 1;
    MillingDialog d(nullptr, es, s.rec());
    EXPECT_EQ(d.text(2904), "/MBF (at sample age 80)");
    EXPECT_TRUE(d.isChecked(5116));
    EXPECT_FALSE(d.isEnabled(113));
    EXPECT_FALSE(d.isEnabled(5103));
    const std::string plain = d.text(5112);
    EXPECT_EQ(plain, appkit::cfmt("%.0f", MillingTotal(es, 1, 8.85, false, 75, 150)));
    d.command(120);
    EXPECT_TRUE(d.isChecked(120));
    EXPECT_TRUE(d.isEnabled(113));
    EXPECT_EQ(atoi(d.text(5112).c_str()) - atoi(plain.c_str()), 75);
    // Constant cost: the equation is disabled and the total stays.
    d.setCheck(5109, true);
    d.command(5109);
    EXPECT_FALSE(d.isEnabled(5102));
    EXPECT_TRUE(d.isEnabled(5103));
    appkit::testing::enterText(&d, 5103, "210");
    EXPECT_NE(d.text(5112), "210");
    d.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.mill_method), 2);
    EXPECT_FLOAT_EQ(es.mill_cost, 210.0f);
    EXPECT_FLOAT_EQ(es.mill_add_check, 1.0f);
}

// The milling total likewise shows nothing while the capital cost typed
// cannot be read.
TEST_F(EconDialogs, MillingShowsNoTotalFromACostItCannotRead) {
    EconomicSpecs es = s.es();
    DefaultMilling(&es);
    es.lrf = 250;
    es.lrf_row = 1;
    MillingDialog d(nullptr, es, s.rec());
    ASSERT_TRUE(appkit::testing::activate(&d));
    appkit::testing::replaceText(&d, 5102, "9,5");
    appkit::testing::processEvents();
    EXPECT_EQ(d.text(5112), "");
    appkit::testing::replaceText(&d, 5102, "9.5");
    appkit::testing::processEvents();
    EXPECT_EQ(d.text(5112), appkit::cfmt("%.0f", MillingTotal(es, 1, 9.5, false, 75, 150)));
    d.command(IdCancel);
}

TEST_F(EconDialogs, ADiscountRateOfZeroIsRefusedBeforeOk) {
    using namespace appkit::testing;
    EconomicSpecs es = s.es();
    es.discount_rate = 4.0f;
    EconAssumDialog d(nullptr, es, s.rec());
    d.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(activate(&d)) << "focus events need an active window";
    focusCtl(&d, 1107);
    replaceText(&d, 1107, "0");
    clickCtl(&d, IdOk);
    processEvents();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages.back().caption, "GROVA Error");
    EXPECT_NE(ui.messages.back().text.find("between 0.1 and 10.0"), std::string::npos) << ui.messages.back().text;
    EXPECT_FLOAT_EQ(es.discount_rate, 4.0f);
    replaceText(&d, 1107, "2.5");
    clickCtl(&d, IdOk);
    processEvents();
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(es.discount_rate, 2.5f);
    TessSliderLockFocus = 0;
}

// A figure typed and refused, then left in a box that a choice elsewhere
// in the dialog disables (the base age under "At CT Age", the general price
// increase under "By Grade"): the box goes back to the stored figure, and
// OK stores the choice and never the refused figure.
TEST_F(EconDialogs, ARefusedFigureLeftInADisabledBoxIsNeverStored) {
    using namespace appkit::testing;
    struct Case {
        int edit;
        const char* typed;
        const char* range;  // of the refusal
        int choice;         // the radio that disables the box
        const char* shown;  // the stored figure, shown again
    };
    const Case cases[] = {
        {107, "305", "between 0 and 80", 101, "12"},
        {1109, "9.0", "between -2.0 and 5.0", 114, "1.5"},
    };
    for (const Case& c : cases) {
        s.in().CTrt = 500;
        s.in().ct_age = 40;
        EconomicSpecs es = s.es();
        es.use_pct_age = 0;
        es.base_age = 12;
        es.use_range = 0;
        es.price_increase = 0.015f;
        const std::string before = Bytes(es);
        ScriptedUi box;
        EconAssumDialog d(nullptr, es, s.rec());
        d.setWindowModality(Qt::ApplicationModal);
        ASSERT_TRUE(activate(&d)) << "focus events need an active window";
        replaceText(&d, c.edit, c.typed);
        clickCtl(&d, c.choice);
        processEvents();
        ASSERT_EQ(box.messages.size(), 1u) << c.typed;
        EXPECT_NE(box.messages[0].text.find(c.range), std::string::npos) << box.messages[0].text;
        EXPECT_FALSE(d.isEnabled(c.edit)) << c.typed;
        EXPECT_EQ(d.text(c.edit), c.shown);
        clickCtl(&d, IdOk);
        processEvents();
        EXPECT_EQ(d.result(), IdOk) << c.typed;
        EXPECT_FLOAT_EQ(es.base_age, 12.0f) << c.typed;
        EXPECT_FLOAT_EQ(es.price_increase, 0.015f) << c.typed;
        // The choice is all OK stored.
        EconomicSpecs chosen = s.es();
        std::memcpy(&chosen, before.data(), sizeof chosen);
        if (c.choice == 101) chosen.use_pct_age = 2;
        if (c.choice == 114) chosen.use_range = 1;
        EXPECT_EQ(Bytes(es), Bytes(chosen)) << c.typed;
        TessSliderLockFocus = 0;
    }
}

// A discount rate of 4.05 and a cycle time of 12.55 (from a file) are shown
// "4.1" and "12.6" with a note that the box keeps them; OK with nothing typed
// keeps them; typed, 4.05 and 12.55 are refused as more decimals than the
// box shows; the shown text typed is stored as typed.
TEST_F(EconDialogs, OneDecimalBoxesShowOrRefuseWhatTheyStore) {
    using namespace appkit::testing;
    struct Case {
        const char* name;
        int id;
        const char* shown;
        const char* typedOff;
        float typedShown;
    } cases[] = {{"discount rate", 1107, "4.1", "4.05", 4.1f}, {"cycle time", 105, "12.6", "12.55", 12.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EconomicSpecs es = s.es();
        es.discount_rate = 4.05f;
        es.hcost_method = 1;
        es.haul_time = 12.55f;
        const float stored = c.id == 1107 ? es.discount_rate : es.haul_time;
        auto field = [&] { return c.id == 1107 ? es.discount_rate : es.haul_time; };
        auto open = [&]() -> std::unique_ptr<Dialog> {
            if (c.id == 1107) return std::make_unique<EconAssumDialog>(nullptr, es, s.rec());
            return std::make_unique<HaulDialog>(nullptr, es, s.geo());
        };
        for (int step = 0; step < 3; ++step) {
            ui.messages.clear();
            auto d = open();
            d->setWindowModality(Qt::ApplicationModal);
            ASSERT_TRUE(activate(d.get()));
            EXPECT_EQ(d->text(c.id), c.shown);
            TessSlider* box = nullptr;
            for (TessSlider* t : d->findChildren<TessSlider*>())
                if (t->editId() == c.id) box = t;
            ASSERT_NE(box, nullptr);
            if (step == 0) {
                EXPECT_EQ(box->UntypableNote(), std::string("keeps ") + c.typedOff + ", which cannot be typed here");
                d->command(IdOk);
                processEvents();
                EXPECT_EQ(d->result(), IdOk);
                EXPECT_EQ(field(), stored);  // bit for bit
            } else if (step == 1) {
                replaceText(d.get(), c.id, c.typedOff);
                d->command(IdOk);
                processEvents();
                EXPECT_NE(d->result(), IdOk);
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_NE(ui.messages[0].text.find("Type at most one decimal"), std::string::npos)
                    << ui.messages[0].text;
                EXPECT_EQ(field(), stored);
                d->command(IdCancel);
            } else {
                replaceText(d.get(), c.id, c.shown);
                d->command(IdOk);
                processEvents();
                EXPECT_EQ(d->result(), IdOk);
                EXPECT_EQ(field(), c.typedShown);
            }
            TessSliderLockFocus = 0;
        }
    }
}

}  // namespace
