// The tree-to-truck cost editors as windows under the offscreen platform,
// driven by control id, and reached from the economics main dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "aktesting.h"
#include "aktext.h"
#include "document.h"
#include "dialog_fixture.h"
#include "econ_fixture.h"
#include "labour_dialogs.h"
#include "standsim.h"
#include "tessslider.h"
#include "truck_dialogs.h"
#include "unaligned.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

using labourtest::Bytes;

// Fixture on a metric stand of one species with two rows; the second is the one lrf_row 1 points
// at, so sample ages read "at age 80". SetUp fills the economic defaults first and then overrides
// the figures the hand calculations below rest on. Each test builds its dialogs on its own copies
// of s.es() and s.geo(), so the dialog's in-place edits land in those copies.
class TruckDialogs : public labourtest::DialogTest {
protected:
    void SetUp() override {
        // Metric units, so the dialogs show km and m3; the imperial test sets 0 before building
        // any dialog.
        Metric = 1;
        s.SetSpecies({{"FD", 100.0f}});
        s.SetRow(0, 40, 100);
        s.SetRow(1, 80, 300);
        s.SetRowCount(2);
        // The 20 is the 20 % slope that the Slope/100 term uses: 10 x 20/100 = 2 in the sample
        // costs below.
        s.geo() = SiteGeography{2, 1, 0, 20.0f};
        // Runs before the assignments below, so that they, not the defaults, hold.
        SetEconomicDefaults(&s.es(), &s.geo(), &s.rec());
        // No commercial thinning: TruckDialog reads CTrt once at construction, disables its
        // adjustment button and shows "0".
        s.in().CTrt = 0;
        // Figures for hand calculation: slope 20 %, 400 m3/ha, 0.5 m3 a tree.
        s.es().tot_volume = 400;
        s.es().tree_volume = 0.5f;
        // At 100 km the distance term (Distance - 100)/100 is zero, so the distance coefficient
        // adds nothing to the sample cost.
        s.es().dist_ss = 100;
        s.es().lrf_row = 1;
    }
    // A commercial thinning removing 50 m3/ha in 100 stems/ha (0.5 m3 a
    // tree) out of 200 m3/ha standing.
    void AddThinning() {
        // A nonzero CTrt makes a TruckDialog built afterwards enable its adjustment button.
        s.in().CTrt = 30;
        s.SetRow(2, 30, 50, 100);
        // The additive totals below take removed over standing as 50/200 = 0.25, and the volume a
        // tree as 0.5.
        s.rec().ct_merch_volume = 150;
    }
    // The thinning above, and the specifications of an additive adjustment
    // of its tree-to-truck cost: constant - volrem x (removed / standing)
    // + vpt / (m3 a tree), with the multiplier at 1.
    EconomicSpecs AdditiveAdjustment(float constant, float volrem, float vpt) {
        AddThinning();
        // The dialog edits this copy, not the fixture's record.
        EconomicSpecs es = s.es();
        // Type 0 opens T2T_CTDialog in additive mode; any nonzero type opens it in multiplier
        // mode.
        es.t2tct_type = 0;
        es.t2tct_constant = constant;
        es.t2tct_volrem = volrem;
        es.t2tct_vpt = vpt;
        es.t2tct_multiplier = 1.0f;
        return es;
    }
    // Types the coefficients 20, 10, 5, 2, 3 and 4 into the equation's boxes.
    static void TypeCoefficients(Dialog& d) {
        const struct {
            int id;
            const char* text;
        } typed[] = {{IdTruckIntercept, "20"}, {IdTruckSlope, "10"}, {IdTruckVolume, "5"},
                     {IdTruckFourth, "2"},     {IdTruckFifth, "3"},  {IdTruckDistanceTerm, "4"}};
        for (const auto& t : typed) Type(d, t.id, t.text);
    }
    // TruckDialog reloads a system's coefficients only in its SelChange handler, so the notify is
    // needed after setting the index.
    static void Select(Dialog& d, int index) {
        d.setSelIndex(IdTruckSystem, index);
        d.notify(IdTruckSystem, Event::SelChange);
    }
};

TEST_F(TruckDialogs, GroundSkiddingSampleAndOkStoreTheHandComputedCost) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.harvest_method = 0;
    TruckDialog d(nullptr, es, geo, s.rec());
    d.show();
    EXPECT_EQ(d.windowTitle().toStdString(), "Tree-to-Truck Costs");
    // One entry per kSystems name, with the index equal to harvest_method.
    EXPECT_EQ(d.count(IdTruckSystem), 5);
    EXPECT_EQ(d.itemText(IdTruckSystem, 4), "Constant Cost");
    EXPECT_EQ(d.text(IdTruckFourthLabel), "Smalltree");
    EXPECT_EQ(d.text(IdTruckFifthLabel), "STVOL");
    // The squared mark belongs to the overhead-cable equation only.
    EXPECT_FALSE(d.isShown(IdTruckExponent));
    EXPECT_EQ(d.text(IdTruckSampleAge), "at age 80");
    EXPECT_EQ(d.text(IdTruckDistance), "100");
    EXPECT_EQ(d.text(IdTruckDistanceUnit), "km");
    // No thinning: the adjustment is off and reads 0.
    EXPECT_FALSE(d.isEnabled(IdTruckCt));
    EXPECT_EQ(d.text(IdTruckCt), "0");
    TypeCoefficients(d);
    // 20 + 10 x 20/100 - 5 x 400/1000 + 0 (not small trees) + 4 x 0 (100 km) = 20.
    EXPECT_EQ(d.text(IdTruckSample), "=  $20.00");
    Type(d, IdTruckDistance, "150");
    EXPECT_EQ(d.text(IdTruckSample), "=  $20.00");  // the distance counts only on OK
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(es.harvest_method), 0);
    const float want[6] = {20, 10, 5, 2, 3, 4};
    // The coefficients go to row 0 of t2t_coefs, the row of the shown system.
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(es.t2t_coefs[0][j], want[j]) << j;
    EXPECT_EQ(records::ValueOf(es.dist_ss), 150.0f);
    // ReadFields stores dist_ss before it calls TruckCostEstimate, so the estimate uses 150: 20 +
    // 4 x 0.5 = 22.
    EXPECT_FLOAT_EQ(es.t2t_cost, 22.0f);  // + 4 x (150 - 100)/100
}

// The sample cost shows nothing while a coefficient typed cannot be read
// (or lies past its box's ends), never the cost of the last text read.
TEST_F(TruckDialogs, NoSampleCostFromACoefficientOkWouldRefuse) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.harvest_method = 0;
    TruckDialog d(nullptr, es, geo, s.rec());
    d.show();
    TypeCoefficients(d);
    ASSERT_EQ(d.text(IdTruckSample), "=  $20.00");
    const struct {
        const char* intercept;
        const char* sample;
    } cases[] = {{"20,5", ""}, {"20.5", "=  $20.50"}, {"20.5x", ""}, {"100.5", ""}, {"21", "=  $21.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intercept);
        Type(d, IdTruckIntercept, c.intercept);
        EXPECT_EQ(d.text(IdTruckSample), c.sample);
    }
    d.command(IdCancel);
}

TEST_F(TruckDialogs, SystemsRelabelBlankAndRestoreTheirStoredCoefficients) {
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.harvest_method = 0;
    // Helicopter's row (index 2) holds 1..6, so the test can see which of its coefficients OK
    // writes.
    for (int j = 0; j < 6; ++j) es.t2t_coefs[2][j] = 1.0f + j;
    // Only the intercept of the constant-cost row is used, so its sample reads $17.50.
    es.t2t_coefs[4][0] = 17.5f;
    const float ground1 = es.t2t_coefs[0][1];
    TruckDialog d(nullptr, es, geo, s.rec());
    d.show();
    // This typed slope is never stored. Changing system reloads from the record.
    Type(d, IdTruckSlope, "33");
    Select(d, 1);
    EXPECT_EQ(d.text(IdTruckFourthSign), "-");
    EXPECT_EQ(d.text(IdTruckFourthLabel), "Volume/Tree");
    EXPECT_EQ(d.text(IdTruckFifthSign), "+");
    EXPECT_EQ(d.text(IdTruckFifthLabel), "Volume/Tree");
    EXPECT_TRUE(d.isShown(IdTruckExponent));
    EXPECT_TRUE(d.isEnabled(IdTruckExponent));
    Select(d, 0);  // the unstored edit is dropped
    EXPECT_EQ(d.text(IdTruckSlope), cfmt("%.2f", static_cast<double>(ground1)));
    Select(d, 4);
    EXPECT_EQ(d.text(IdTruckSample), "=  $17.50");
    EXPECT_EQ(d.text(IdTruckSampleAge), "at all ages");
    Select(d, 2);  // helicopter: five rows blank and off, intercept 0..100
    for (int id :
         std::initializer_list<int>{IdTruckSlope, IdTruckVolume, IdTruckFourth, IdTruckFifth, IdTruckDistanceTerm}) {
        EXPECT_EQ(d.text(id), "") << id;
        EXPECT_FALSE(d.isEnabled(id)) << id;
    }
    EXPECT_FALSE(d.isEnabled(IdTruckFourthLabel));
    // Systems past 1 widen the intercept slider from 10..40 to 0..100.
    EXPECT_EQ(d.slider(IdTruckIntercept)->range().maximum, 100.0);
    Type(d, IdTruckIntercept, "75");
    EXPECT_EQ(d.text(IdTruckSample), "=  $75.00");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(es.harvest_method), 2);
    EXPECT_EQ(records::ValueOf(es.t2t_coefs[2][0]), 75.0f);
    // Only the helicopter intercept changes. The five blanked coefficients keep their stored 2..6.
    for (int j = 1; j < 6; ++j) EXPECT_EQ(records::ValueOf(es.t2t_coefs[2][j]), 1.0f + j) << j;
    // The slope of 33 typed under ground skidding was dropped by the change of system, so the
    // ground row is untouched.
    EXPECT_EQ(records::ValueOf(es.t2t_coefs[0][1]), ground1);
    EXPECT_EQ(records::ValueOf(es.t2t_cost), 75.0f);
}

TEST_F(TruckDialogs, ImperialShowsMilesAndCubicFeetAndKeepsTheDistance) {
    Metric = 0;
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    es.harvest_method = 4;
    es.t2t_coefs[4][0] = 35.32f;
    TruckDialog d(nullptr, es, geo, s.rec());
    // The stored 100 km is shown in miles with no decimals.
    EXPECT_EQ(d.text(IdTruckDistance), "60");
    EXPECT_EQ(d.text(IdTruckDistanceUnit), "mi");
    EXPECT_EQ(d.text(IdTruckSampleUnit), "/ft");
    // 35.32 $/m3 divided by the volume factor (about 35.31 ft3 to the m3) shows $1.00 a cubic
    // foot.
    EXPECT_EQ(d.text(IdTruckSample), "=  $1.00");
    d.command(IdOk);
    // The distance slider was never touched, so OK keeps the stored 100 km rather than converting
    // the shown 60 mi back.
    EXPECT_EQ(records::ValueOf(es.dist_ss), 100.0f);
}

// Coefficients stored with more digits than their boxes show are kept bit
// for bit by OK with nothing typed, for both equations.
TEST_F(TruckDialogs, CoefficientsLeftAsWrittenKeepTheirStoredValues) {
    for (int16_t method : {0, 1}) {
        SCOPED_TRACE(method);
        EconomicSpecs es = s.es();
        SiteGeography geo = s.geo();
        es.harvest_method = method;
        // Each coefficient has more digits than the two decimals a box shows.
        const float c[6] = {20.1234f, 10.005f, 5.4321f, 2.0049f, 3.3333f, 0.1234f};
        // memcpy because the packed record's coefficient row may not be float-aligned.
        std::memcpy(static_cast<void*>(&es.t2t_coefs[method]), c, sizeof c);
        TruckDialog d(nullptr, es, geo, s.rec());
        EXPECT_EQ(d.text(IdTruckIntercept), "20.12");
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        // memcmp checks that the stored floats come back unchanged, bit for bit, rather than the
        // 20.12 the box shows.
        EXPECT_EQ(std::memcmp(static_cast<const void*>(&es.t2t_coefs[method]), c, sizeof c), 0);
    }
}

// The adjustment's total (additive) and cost (multiplier) show nothing
// while a typed input cannot be read.
TEST_F(TruckDialogs, AdjustmentShowsNoTotalFromATextOkWouldRefuse) {
    EconomicSpecs es = AdditiveAdjustment(5, 4, 2);
    SiteGeography geo = s.geo();
    T2T_CTDialog d(nullptr, es, geo, s.rec());
    d.show();
    ASSERT_EQ(d.text(IdT2tTotal), "Total Additive = $8.00/m3");  // 5 - 4 x 0.25 + 2 / 0.5
    // A comma is not read as a decimal point, so the total blanks.
    Type(d, IdT2tRow2, "4,0");
    EXPECT_EQ(d.text(IdT2tTotal), "");
    Type(d, IdT2tRow2, "4");
    EXPECT_EQ(d.text(IdT2tTotal), "Total Additive = $8.00/m3");
    d.setCheck(IdT2tMultiplier, true);
    // setCheck alone does not switch modes. The Clicked handler reached by command does.
    d.command(IdT2tMultiplier);
    ASSERT_FALSE(d.text(IdT2tRow3).empty());
    Type(d, IdT2tRow2, "1,5");
    // In multiplier mode an unreadable multiplier blanks the adjusted cost in row 3.
    EXPECT_EQ(d.text(IdT2tRow3), "");
    d.command(IdCancel);
}

TEST_F(TruckDialogs, AdjustmentModesTotalsAndOk) {
    EconomicSpecs es = AdditiveAdjustment(6.14f, 5.4f, 1.0f);
    SiteGeography geo = s.geo();
    // The cost is worked outside the dialog on the same specs, so it should match what the dialog
    // shows in multiplier mode.
    const float c = CommercialThinningTreeToTruckCost(&s.rec(), &es, &geo);
    ASSERT_GT(c, 0.0f);
    T2T_CTDialog d(nullptr, es, geo, s.rec());
    d.show();
    EXPECT_EQ(d.windowTitle().toStdString(), "Commercial Thinning Tree-to-Truck Cost Adjustment");
    EXPECT_TRUE(d.isChecked(IdT2tAdditive));
    EXPECT_EQ(d.text(110), "Constant");
    EXPECT_EQ(d.text(IdT2tRow1), "6.14");
    // 6.14 - 5.40 x 50/200 + 1.0 / 0.5 = 6.79
    EXPECT_EQ(d.text(IdT2tTotal), "Total Additive = $6.79/m3");
    Type(d, IdT2tRow1, "5");
    Type(d, IdT2tRow2, "4");
    Type(d, IdT2tRow3, "2");
    EXPECT_EQ(d.text(IdT2tTotal), "Total Additive = $8.00/m3");  // 5 - 4 x 0.25 + 2 / 0.5
    d.setCheck(IdT2tMultiplier, true);
    d.command(IdT2tMultiplier);
    EXPECT_EQ(d.mode(), 1);
    EXPECT_EQ(d.text(111), "Multiplier");
    // Control 114 is row 2's "X". Multiplier mode hides it along with the total.
    EXPECT_FALSE(d.isShown(114));
    EXPECT_FALSE(d.isShown(IdT2tTotal));
    EXPECT_FALSE(d.isEnabled(IdT2tRow1));
    EXPECT_EQ(d.text(IdT2tRow1), cfmt("$%.2f/m3", static_cast<double>(c)));
    // AdditiveAdjustment set the stored multiplier to 1.
    EXPECT_EQ(d.text(IdT2tRow2), "1.00");
    Type(d, IdT2tRow2, "1.5");
    EXPECT_EQ(d.text(IdT2tRow3), cfmt("$%.2f/m3", c * 1.5));
    d.setCheck(IdT2tAdditive, true);
    d.command(IdT2tAdditive);  // the stored inputs again, not the typed ones
    EXPECT_EQ(d.text(IdT2tRow1), "6.14");
    EXPECT_EQ(d.text(IdT2tRow2), "5.40");
    EXPECT_EQ(records::ValueOf(es.t2tct_constant), 6.14f);  // the total borrowed the fields only
    Type(d, IdT2tRow1, "5");
    Type(d, IdT2tRow2, "4");
    Type(d, IdT2tRow3, "2");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(es.t2tct_type), 0);
    EXPECT_EQ(records::ValueOf(es.t2tct_constant), 5.0f);
    EXPECT_EQ(records::ValueOf(es.t2tct_volrem), 4.0f);
    EXPECT_EQ(records::ValueOf(es.t2tct_vpt), 2.0f);

    // Reopened on the record written by the first OK. Type 0 starts it in additive mode.
    T2T_CTDialog m(nullptr, es, geo, s.rec());
    m.show();
    m.setCheck(IdT2tMultiplier, true);
    m.command(IdT2tMultiplier);
    Type(m, IdT2tRow2, "2.5");
    m.command(IdOk);
    EXPECT_EQ(records::ValueOf(es.t2tct_type), 1);
    EXPECT_EQ(records::ValueOf(es.t2tct_multiplier), 2.5f);
    // A multiplier OK writes only the type and the multiplier, so the additive inputs stored
    // before stay as they were.
    EXPECT_EQ(records::ValueOf(es.t2tct_constant), 5.0f);
}

TEST_F(TruckDialogs, CancelAtEitherLevelLeavesTheRecord) {
    AddThinning();
    RegisterEconomicsWindows();
    RegisterLabourWindows();
    // Checks that the window is the adjustment dialog (11140), switches it to multiplier, enters
    // 2.00, then answers with answer.
    auto adjust = [](Dialog& d, int answer) {
        EXPECT_EQ(d.resourceId(), 11140);
        d.setCheck(IdT2tMultiplier, true);
        d.command(IdT2tMultiplier);
        appkit::testing::enterText(&d, IdT2tRow2, "2.00");
        d.command(answer);
        return d.result();
    };
    // 1: the adjustment cancelled leaves the truck dialog's working copy.
    ui.answerDialog([&](Dialog& d) { return adjust(d, IdCancel); });
    EconomicSpecs es = s.es();
    SiteGeography geo = s.geo();
    {
        TruckDialog d(nullptr, es, geo, s.rec());
        // Taken after construction, so the comparison covers only the adjustment's run.
        const std::string before = Bytes(es);
        ASSERT_TRUE(d.isEnabled(IdTruckCt));
        EXPECT_EQ(d.text(IdTruckCt).substr(0, 1), "$");
        d.command(IdTruckCt);
        // The adjustment was cancelled, so the truck dialog's record keeps its bytes.
        EXPECT_TRUE(Bytes(es) == before);
    }
    // 2: from the main dialog, the adjustment confirmed but the truck
    // dialog cancelled; then both confirmed.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.resourceId(), 11130);
        appkit::testing::enterText(&d, IdTruckIntercept, "30.00");
        d.command(IdTruckCt);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) { return adjust(d, IdOk); });
    // Second run: the adjustment (answered after this) and then the truck dialog are both
    // confirmed, so the multiplier 2.0 reaches es.
    ui.answerDialog([](Dialog& d) {
        d.command(IdTruckCt);
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([&](Dialog& d) { return adjust(d, IdOk); });
    const std::string before = Bytes(es);
    MainDialog d(nullptr, &es, &geo, false, &s.rec());
    ASSERT_TRUE(d.isEnabled(IdEconTruck));
    d.command(IdEconTruck);
    EXPECT_TRUE(Bytes(es) == before);
    d.command(IdEconTruck);
    EXPECT_EQ(records::ValueOf(es.t2tct_type), 1);
    EXPECT_EQ(records::ValueOf(es.t2tct_multiplier), 2.0f);
}

}  // namespace
