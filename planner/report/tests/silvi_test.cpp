// The silviculture investment analysis against figures worked by hand from
// its formulas (money rounded to 1/10,000, halves to even, at each step).
#include <gtest/gtest.h>

#include "bkf_mainmodel.h"
#include "bkf_projectfile.h"
#include "bkf_refdata.h"
#include "bkf_recordbounds.h"
#include "bkf_silvi.h"
#include "silvi_fixture.h"

using namespace bkf;

namespace {

using TF = SilviModel::TreatmentField;

Money m(double x) { return money(x); }

// Two Custom cases: 60 years to harvest, MAI 4, 10 ha, harvest price 50;
// regeneration delays 10 and 0; harvesting 20 $/m3; planting (year 0,
// 1200 $/ha, MAI + 1) and pruning (year 20, 800 $/ha, value + 22 %).
struct CustomCase : ::testing::Test {
    Workspace ws;
    std::unique_ptr<SilviModel> model;

    void SetUp() override {
        SilviRec& s = ws.SilviInfo;
        applySilviDefaults(s);
        s.PolyIndex = {-1, -1};
        ws.SilviValues[0].HarvestPrice = ws.SilviValues[1].HarvestPrice = Money::fromUnits(50);
        s.TreatmentOn[2] = s.TreatmentOn[6] = 1;
        s.TreatmentYear[2] = 0;
        s.TreatmentCost[2] = Money::fromUnits(1200);
        s.MAIGain[2] = Money::fromUnits(1);
        s.TreatmentCost[6] = Money::fromUnits(800);
        model = std::make_unique<SilviModel>(ws);
        model->load();
        for (auto [c, regen] : {std::pair{0, "10"}, std::pair{1, "0"}}) {
            model->caseLostFocus(c, 0, regen);
            model->caseLostFocus(c, 1, "60");
            model->caseLostFocus(c, 3, "4.0");
            model->caseLostFocus(c, 7, "10");
        }
        model->harvLostFocus("20");
    }
    const SilviView& v() const { return model->view(); }
};

TEST_F(CustomCase, FiguresMatchTheHandWorkedCase) {
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.CompoundCost[2], m(7069.9237));  // 1200 x 1.03^60
    EXPECT_EQ(s.CompoundCost[6], m(2609.6302));  // 800 x 1.03^40
    EXPECT_EQ(s.TotalCompound, m(9679.5539));
    EXPECT_EQ(s.AltIncome, m(96795.5390));
    EXPECT_DOUBLE_EQ(s.ResultMAI[0], 4.0);
    EXPECT_DOUBLE_EQ(s.ResultMAI[1], 5.0);
    EXPECT_DOUBLE_EQ(s.VolumePerHa[0], 240.0);
    EXPECT_DOUBLE_EQ(s.VolumePerHa[1], 300.0);
    EXPECT_EQ(s.PriceAtHarvest[0], m(90.8348));   // 50 x 1.01^60
    EXPECT_EQ(s.PriceAtHarvest[1], m(110.8185));  // 61 x 1.01^60
    EXPECT_EQ(s.StandValue[0], m(218003.52));
    EXPECT_EQ(s.StandValue[1], m(332455.50));
    EXPECT_EQ(s.HarvestingCost[0], Money::fromUnits(48000));
    EXPECT_EQ(s.HarvestingCost[1], Money::fromUnits(60000));
    EXPECT_EQ(s.TotalRevenue[0], m(266799.0590));
    EXPECT_EQ(s.TotalRevenue[1], m(272455.50));
    EXPECT_EQ(s.AnnualRevenue[0], m(3811.4151));  // / 70
    EXPECT_EQ(s.AnnualRevenue[1], m(4540.9250));  // / 60

    EXPECT_EQ(v().nat[15].text, "$28,855.22");
    EXPECT_EQ(v().nat[16].text, "$16,429.41");
    EXPECT_EQ(v().nat[17].text, "$45,284.63");
    EXPECT_EQ(v().man[15].text, "$46,244.71");
    EXPECT_EQ(v().man[17].text, "$46,244.71");
    EXPECT_EQ(v().man[16].text, "");  // never written
    EXPECT_EQ(v().man[12].text, "0.00");
    EXPECT_EQ(v().nat[12].text, "96,795.54");
    const std::array<std::string, 6> gains = {"25.0%", "25.0%", "22.0%", "2.1%", "19.1%", "2.1%"};
    EXPECT_EQ(v().increase, gains);
    // Totals row and the compound boxes (row 2's treatment at year 0 < 60).
    EXPECT_EQ(v().si[9].text, "2000");
    EXPECT_EQ(v().val[9].text, "22.0%");
    EXPECT_EQ(v().vol[9].text, "1.00");
    EXPECT_EQ(v().interest[9].text, "9,679.55");
    EXPECT_EQ(v().interest[2].text, "$7,069.92");
    EXPECT_EQ(v().whenM[6].text, "20");
    EXPECT_EQ(v().val[6].text, "22");
}

TEST_F(CustomCase, RowBeforeTheAlternativesCurrentAgeIsYellowAndLeftOutButDiscounted) {
    model->caseLostFocus(1, 4, "5");  // current age 5: planting at 0 is out of range
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(v().whenM[2].colour, SilviColour::Error);
    EXPECT_EQ(v().whenM[6].colour, SilviColour::Entry);
    EXPECT_EQ(s.TotalCompound, m(2609.6302));
    EXPECT_EQ(s.AltIncome, m(26096.302));
    EXPECT_DOUBLE_EQ(s.ResultMAI[1], 4.0);  // planting's MAI gain not counted
    // Investment NPV: planting 1200 / 1.03^-5 = 1391.1289 x 10, pruning
    // 800 / 1.03^15 = 513.4895 x 10: 13911.2890 + 5134.8950.
    EXPECT_EQ(v().nat[16].text, "$19,046.19");
}

// A stand already 20 years old is 40 years from its harvest: its price
// grows and its timber value is discounted over those 40 years only.
TEST_F(CustomCase, BaseCurrentAgeShortensTheYearsToGrowAndToDiscount) {
    model->caseLostFocus(0, 4, "20");
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.PriceAtHarvest[0], m(74.4432));  // 50 x 1.01^40
    EXPECT_EQ(s.StandValue[0], m(178663.68));    // x 2400 m3
    // (178663.68 - 48000) / 1.03^40 = 130663.68 / 3.2620378 = 40055.8449
    EXPECT_EQ(v().nat[15].text, "$40,055.84");
    EXPECT_EQ(v().nat[16].text, "$16,429.41");  // the alternative's age is still 0
    EXPECT_EQ(v().nat[17].text, "$56,485.25");
}

TEST_F(CustomCase, CompoundingRunsToTheBaseHarvestAndIncomeUsesTheAlternativesArea) {
    model->caseLostFocus(0, 1, "50");  // base harvest 50, alternative stays 60
    model->caseLostFocus(1, 7, "12");  // alternative area 12 ha
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.CompoundCost[2], m(5260.6872));  // 1200 x 1.03^50
    EXPECT_EQ(s.CompoundCost[6], m(1941.8100));  // 800 x 1.03^30
    EXPECT_EQ(s.AltIncome, m(86429.9664));       // 7202.4972 x 12
    EXPECT_EQ(v().man[7].colour, SilviColour::Error);
    EXPECT_EQ(v().nat[7].colour, SilviColour::Entry);
    EXPECT_EQ(s.PriceAtHarvest[0], m(82.2316));  // 50 x 1.01^50
    EXPECT_EQ(s.StandValue[0], m(164463.20));    // 200 m3/ha x 10 ha
}

TEST_F(CustomCase, InterestZeroMakesEveryFactorOne) {
    model->chooseRate(1, 0);
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.CompoundCost[2], Money::fromUnits(1200));
    EXPECT_EQ(s.CompoundCost[6], Money::fromUnits(800));
    EXPECT_EQ(s.AltIncome, Money::fromUnits(20000));
    // Base timber NPV = stand value - harvesting cost; investment 2000 x 10.
    EXPECT_EQ(v().nat[15].text, "$170,003.52");
    EXPECT_EQ(v().nat[16].text, "$20,000.00");
    EXPECT_EQ(v().man[15].text, "$272,455.50");
}

// A figure that cannot be worked out does not keep its earlier value: it
// reads "n/a" (and 0 in the record), and so does every figure worked from
// it; the others go on.
TEST_F(CustomCase, FiguresThatCannotBeWorkedOutReadNotApplicable) {
    // A base MAI of 0 makes every base figure 0: the gains that divide by
    // them cannot be worked out.
    model->caseLostFocus(0, 3, "0");
    EXPECT_EQ(v().increase[0], "n/a");
    EXPECT_EQ(v().increase[1], "n/a");
    EXPECT_EQ(v().increase[2], "22.0%");  // price does not depend on MAI
    // A harvest age of 0: no revenue per year, and no gain on it.
    model->caseLostFocus(1, 1, "0");
    EXPECT_EQ(ws.SilviInfo.RotationAge[1], 0);
    EXPECT_EQ(v().man[14].text, "n/a");
    EXPECT_EQ(ws.SilviInfo.AnnualRevenue[1], Money());
    EXPECT_EQ(v().increase[4], "n/a");
    // Planting's 1,200 $/ha compounded at 10 % over 300 years is beyond
    // the range of money: its compound value, the totals and the
    // alternate income cannot be worked out, nor the base revenue; the
    // timber NPVs and the investment NPV still can.
    model->caseLostFocus(0, 1, "300");
    model->caseLostFocus(1, 1, "300");
    model->chooseRate(1, 100);
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(v().interest[2].text, "n/a");
    EXPECT_NE(v().interest[6].text, "n/a");  // 800 x 1.1^280 = 3.1e14, within range
    EXPECT_EQ(v().interest[9].text, "n/a");
    EXPECT_EQ(v().nat[12].text, "n/a");
    EXPECT_EQ(s.AltIncome, Money());
    EXPECT_EQ(s.CompoundCost[2], Money());
    EXPECT_EQ(v().nat[13].text, "n/a");
    EXPECT_EQ(v().nat[14].text, "n/a");
    EXPECT_EQ(v().increase[3], "n/a");
    EXPECT_NE(v().man[13].text, "n/a");
    EXPECT_NE(v().nat[15].text, "n/a");
    EXPECT_NE(v().nat[16].text, "n/a");
}

// The gain in net present value divides by the base case's NPV with the
// investment: with no base timber and no treatment that is 0, and the
// gain reads n/a while the alternative's NPV is a figure.
TEST_F(CustomCase, AnNpvGainThatCannotBeWorkedOutReadsNotApplicable) {
    EXPECT_EQ(v().increase[5], "2.1%");
    model->clickCost(2, false);
    model->clickCost(6, false);
    model->caseLostFocus(0, 3, "0");
    EXPECT_EQ(v().nat[17].text, "$0.00");
    EXPECT_NE(v().man[17].text, "n/a");
    EXPECT_EQ(v().increase[5], "n/a");
}

// A refused area of a Custom case stays marked, also where the analysis
// colours the box for unequal areas, and the area stays what it was.
TEST_F(CustomCase, ARefusedAreaStaysMarked) {
    model->caseLostFocus(1, 7, "-3");
    model->chooseRate(0, 20);
    EXPECT_EQ(v().man[7].text, "-3");
    EXPECT_EQ(v().man[7].colour, SilviColour::Error);
    EXPECT_EQ(v().man[7].tip, "The area must lie between 0 and 100,000 ha");
    EXPECT_EQ(ws.SilviInfo.Area[1], 10.0f);
    model->caseLostFocus(1, 7, "10");
    EXPECT_EQ(v().man[7].tip, "");
    EXPECT_NE(v().man[7].colour, SilviColour::Error);  // the areas are equal again
}

// A case holding a figure outside its bound (a file changed outside the
// program: a treatment cost of $2,000,000/ha) shows none of the figures
// worked from it until the form mends it.
TEST_F(CustomCase, AFigureOutsideItsBoundHoldsTheResultsOutUntilMended) {
    ws.SilviInfo.TreatmentCost[6] = Money::fromUnits(2000000);
    model = std::make_unique<SilviModel>(ws);
    model->load();
    for (int r : {15, 16, 17}) EXPECT_EQ(v().nat[static_cast<std::size_t>(r)].text, "") << r;
    EXPECT_EQ(v().man[15].text, "");
    EXPECT_EQ(v().interest[9].text, "");
    model->treatmentLostFocus(SilviModel::TreatmentField::Cost, 6, "800");
    EXPECT_EQ(v().nat[15].text, "$28,855.22");
    EXPECT_EQ(v().nat[17].text, "$45,284.63");
}

TEST_F(CustomCase, AdvancedOnlyHidesTheGainColumns) {
    const std::string npv = v().man[15].text;
    model->clickAdvanced(false);
    EXPECT_FALSE(v().vol[2].visible);
    EXPECT_FALSE(v().interest[9].visible);
    model->caseLostFocus(1, 0, "0");
    EXPECT_EQ(v().man[15].text, npv);
    model->clickAdvanced(true);
    EXPECT_TRUE(v().val[6].visible);
    EXPECT_EQ(ws.SilviInfo.Advanced, 1);
}

// A typed figure is shown with the decimals it holds, so leaving its box
// again with no change keeps it (4.567 was shown "4.57" and stored back as
// 4.57, a cost of 812.6 as 813).
TEST_F(CustomCase, EntriesAreKeptAsTyped) {
    model->caseLostFocus(0, 3, "4.567");
    EXPECT_EQ(v().nat[3].text, "4.567");
    model->caseLostFocus(0, 3, v().nat[3].text);  // the box had the focus again
    EXPECT_DOUBLE_EQ(ws.SilviInfo.MAI[0], 4.567);
    model->treatmentLostFocus(TF::Cost, 6, "812.6");
    EXPECT_EQ(v().si[6].text, "812.6");
    model->treatmentLostFocus(TF::Cost, 6, v().si[6].text);
    EXPECT_EQ(ws.SilviInfo.TreatmentCost[6], money(812.6));
    model->caseLostFocus(1, 7, "12.25");
    EXPECT_EQ(v().man[7].text, "12.25");
    model->harvLostFocus("12.345");
    model->load();  // reopened: every figure as it was typed
    EXPECT_EQ(v().harv, "12.345");
    EXPECT_EQ(v().si[6].text, "812.6");
    EXPECT_EQ(v().nat[3].text, "4.567");
    EXPECT_EQ(v().man[7].text, "12.25");
    // A year is a whole number: a fraction is refused, never rounded.
    const int16_t year = ws.SilviInfo.TreatmentYear[6];
    model->treatmentLostFocus(TF::Year, 6, "19.5");
    EXPECT_EQ(ws.SilviInfo.TreatmentYear[6], year);
    EXPECT_EQ(v().whenM[6].text, "19.5");
    EXPECT_EQ(v().whenM[6].tip, "Type a whole number (19.5 has 1 decimal): The years must lie between 0 and 300 years");
    model->treatmentLostFocus(TF::Year, 6, " 19 ");
    EXPECT_EQ(ws.SilviInfo.TreatmentYear[6], 19);
    EXPECT_EQ(v().whenM[6].text, "19");
}

TEST_F(CustomCase, LockedBoxesIgnoreTheirEdits) {
    model->caseLostFocus(0, 8, "999");  // a result box
    EXPECT_EQ(ws.SilviInfo.StandVolume[0], 2400.0);
    model->clickCost(6, false);
    EXPECT_EQ(ws.SilviInfo.TreatmentOn[6], 0);
    EXPECT_EQ(v().whenM[6].text, "");
    model->treatmentLostFocus(TF::Cost, 6, "5");  // locked: not stored
    EXPECT_EQ(ws.SilviInfo.TreatmentCost[6], Money::fromUnits(800));
}

TEST(SilviNewProject, ShowsNoPolygonLockedRowsAndTheDefaultRates) {
    Workspace ws;
    applySilviDefaults(ws.SilviInfo);
    SilviModel model(ws);
    model.load();
    const SilviView& v = model.view();
    EXPECT_EQ(v.yieldSel[0], -1);
    EXPECT_EQ(v.yieldSel[1], -1);
    for (int c = 0; c < 2; ++c)
        for (int r : {3, 7}) EXPECT_TRUE((c ? v.man : v.nat)[static_cast<std::size_t>(r)].locked);
    EXPECT_FALSE(v.nat[1].locked);
    for (int i = 0; i < kSilviTreatments; ++i) {
        EXPECT_FALSE(v.costChecked[static_cast<std::size_t>(i)]);
        EXPECT_EQ(v.whenM[static_cast<std::size_t>(i)].text, "");
    }
    EXPECT_EQ(v.rateText(0), "1.0");
    EXPECT_EQ(v.rateText(1), "3.0");
    EXPECT_EQ(v.harv, "0.00");
}

TEST(SilviNewProject, IndexesFromAFileAreHeldToTheirLists) {
    Workspace ws;
    ws.SilviInfo.InterestIndex = 500;
    ws.SilviInfo.PriceIncreaseIndex = -3;
    ws.SilviInfo.Advanced = 7;
    SilviModel model(ws);
    model.load();
    EXPECT_EQ(model.view().rateText(1), "10.0");
    EXPECT_EQ(model.view().rateText(0), "0.0");
    EXPECT_EQ(ws.SilviInfo.InterestIndex, 100);
    EXPECT_EQ(ws.SilviInfo.Advanced, 1);
}

// ---------------------------------------------------------------- sample project

struct SampleCase : ::testing::Test {
    Workspace ws;
    std::unique_ptr<SilviModel> model;
    void SetUp() override {
        ASSERT_TRUE(bkftest::loadSample(ws));
        model = std::make_unique<SilviModel>(ws);
        model->load();
    }
};

TEST_F(SampleCase, ListsOfferTheQualifyingPolygons) {
    auto texts = [&](int c) {
        std::vector<std::string> t;
        for (const auto& i : model->view().yieldItems[static_cast<std::size_t>(c)])
            t.push_back(i.text + "=" + std::to_string(i.data));
        return t;
    };
    EXPECT_EQ(texts(0), (std::vector<std::string>{"Custom=-1", "North Slope=1", "Creek Bottom=2", "Cruise Block=4"}));
    EXPECT_EQ(texts(1), (std::vector<std::string>{"Custom=-1", "North Slope=1"}));
}

// North Slope (managed, 10 ha, culmination 80 years at 5 m3/ha/yr; FD 3.5
// and HW 1.5 m3/ha/yr at 95 and 60 $/m3) as both cases, harvesting 20
// $/m3, manual brushing (year 4, 350 $/ha, MAI + 0.25) and pruning (year
// 20, 700 $/ha, value + 22 %) with the location's default costs.
TEST_F(SampleCase, NorthSlopeWithBrushingAndPruning) {
    const HarvCostRec before = ws.PolyHarvCost[1];
    model->chooseYield(0, 1);
    model->chooseYield(1, 1);
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.RegenDelay[0], 10);  // natural regeneration
    EXPECT_EQ(s.YearsToHarvest[0], 80);
    EXPECT_EQ(s.RotationAge[1], 90);
    EXPECT_DOUBLE_EQ(s.MAI[1], 5.0);
    // Harvest price: (2800 x 95 + 1200 x 60) / 4000 = 84.50.
    EXPECT_EQ(ws.SilviValues[1].HarvestPrice, m(84.5));
    // The polygon's own costs stay those of its own harvest age.
    EXPECT_EQ(ws.PolyHarvCost[1].ReforestCost, before.ReforestCost);
    EXPECT_EQ(ws.PolyHarvCost[1].Total, before.Total);

    model->harvLostFocus("20");
    model->clickCost(3, true);
    model->clickCost(6, true);
    EXPECT_EQ(s.TreatmentCost[3], Money::fromUnits(350));  // Ashcombe's manual brushing
    EXPECT_EQ(s.CompoundCost[3], m(3309.0027));            // 350 x 1.03^76
    EXPECT_EQ(s.CompoundCost[6], m(4124.1222));            // 700 x 1.03^60
    EXPECT_EQ(s.AltIncome, m(74331.2490));
    EXPECT_DOUBLE_EQ(s.ResultMAI[1], 5.25);
    EXPECT_DOUBLE_EQ(s.StandVolume[1], 4200.0);
    EXPECT_EQ(s.PriceAtHarvest[0], m(187.3124));  // 84.50 x 1.01^80
    EXPECT_EQ(s.PriceAtHarvest[1], m(228.5212));  // 103.09 x 1.01^80
    EXPECT_EQ(s.StandValue[0], m(749249.60));
    EXPECT_EQ(s.StandValue[1], m(959789.04));
    EXPECT_EQ(s.TotalRevenue[0], m(743580.8490));
    EXPECT_EQ(s.AnnualRevenue[1], m(9730.9893));
    const SilviView& v = model->view();
    EXPECT_EQ(v.nat[15].text, "$62,894.13");  // 669249.60 / 1.03^80
    EXPECT_EQ(v.nat[16].text, "$6,985.44");   // (350 / 1.03^4 + 700 / 1.03^20) x 10
    EXPECT_EQ(v.nat[17].text, "$69,879.57");
    EXPECT_EQ(v.man[17].text, "$82,304.11");
    const std::array<std::string, 6> gains = {"5.0%", "5.0%", "22.0%", "17.8%", "17.8%", "17.8%"};
    EXPECT_EQ(v.increase, gains);
    // The chosen polygon has no planting or spacing: those rows are its
    // yield curve's, their MAI boxes say so.
    EXPECT_FALSE(v.costEnabled[2]);
    EXPECT_FALSE(v.costChecked[5]);
    EXPECT_TRUE(v.nat[3].locked);
}

// Opened again, each case follows its polygon's current figures: North
// Slope grown to 25 ha, now planted, and grown again by the yield model to
// 10 m3/ha a year. The years typed for the base case stay.
TEST_F(SampleCase, ReopeningFollowsThePolygonsCurrentFigures) {
    model->chooseYield(0, 1);
    model->chooseYield(1, 1);
    model->harvLostFocus("20");
    model->caseLostFocus(0, 1, "60");
    const std::string npv = model->view().nat[15].text;
    ws.Polygons[1].Area = ws.Polygons[1].AreaHa = 25.0f;
    ws.Polygons[1].Regeneration = 2;
    ws.SilviInfo.TreatmentOn[2] = 0;  // a saved planting row of the alternative unticked
    for (auto& row : ws.PolyCurve[1].Volume)
        for (float& v : row) v *= 2.0f;
    ws.PolyCurve[1].CulmMAI *= 2.0f;
    SilviModel again(ws);
    again.load();
    const SilviRec& r = ws.SilviInfo;
    EXPECT_FLOAT_EQ(r.Area[0], 25.0f);
    EXPECT_FLOAT_EQ(r.Area[1], 25.0f);
    EXPECT_EQ(r.YearsToHarvest[0], 60);
    EXPECT_EQ(r.YearsToHarvest[1], 80);
    EXPECT_DOUBLE_EQ(r.MAI[0], 10.0);
    EXPECT_DOUBLE_EQ(r.MAI[1], 10.0);
    const SilviView& v = again.view();
    EXPECT_EQ(v.yieldTip[0], "");
    EXPECT_EQ(v.nat[7].text, "25.0");
    EXPECT_EQ(v.nat[8].text, "15,000.0");                        // 25 ha x 60 years x 10
    EXPECT_EQ(v.man[8].text, "20,000.0");                        // 25 ha x 80 years x 10
    EXPECT_DOUBLE_EQ(ws.SilviValues[0].HarvestVolume, 15000.0);  // valued again at 60 years
    EXPECT_NE(v.nat[15].text, npv);
    EXPECT_EQ(v.yieldText(1), "North Slope");
    EXPECT_EQ(r.TreatmentOn[2], 1);  // the polygon's planting now
    EXPECT_EQ(v.vol[2].text, "GROVA");
}

// A case of a polygon held out of the totals (Creek Bottom at 200,000 ha,
// an edit outside the program) takes none of its figures and says why on
// its list, its results blank as the polygon's are in the grid; mended to
// 5 ha, the form (reloaded when the polygons change) takes them.
TEST_F(SampleCase, ACaseOfAHeldOutPolygonSaysWhyAndFollowsItOnceMended) {
    model->chooseYield(0, 1);  // North Slope: 10 ha, 80 years
    ws.Polygons[2].Area = ws.Polygons[2].AreaHa = 200000.0f;
    model->load();
    model->chooseYield(0, 2);
    ASSERT_EQ(model->view().yieldText(0), "Creek Bottom");
    const std::string why =
        "This case cannot follow polygon 2 \"Creek Bottom\", which is held out of the totals until its figures are "
        "mended in its form: In the polygons, polygon 2 \"Creek Bottom\", the area: the file holds 200,000. The area "
        "must lie between 0 and 100,000 ha.";
    EXPECT_EQ(model->view().yieldTip[0], why);
    EXPECT_FLOAT_EQ(ws.SilviInfo.Area[0], 10.0f);  // none of the polygon's figures
    for (int row : {2, 6, 8, 10, 13, 15, 17})
        EXPECT_EQ(model->view().nat[static_cast<std::size_t>(row)].text, "") << row;
    EXPECT_EQ(model->view().increase[0], "");
    // The case itself holds nothing out of bounds: the project opens clean of it.
    for (const BoundBreach& b : projectBoundsBreaches(ws)) EXPECT_NE(b.holder, BreachHolder::Silviculture) << b.text;
    // Opened again, still held out, still saying so.
    model->load();
    EXPECT_EQ(model->view().yieldTip[0], why);

    // Mended: Creek Bottom's own figures (unmanaged, 5 ha, culminating at
    // 100 years at 2 m3/ha a year), as when it is chosen.
    ws.Polygons[2].Area = ws.Polygons[2].AreaHa = 5.0f;
    model->load();
    const SilviRec& r = ws.SilviInfo;
    EXPECT_EQ(model->view().yieldTip[0], "");
    EXPECT_FLOAT_EQ(r.Area[0], 5.0f);
    EXPECT_EQ(r.RegenDelay[0], 10);
    EXPECT_EQ(r.YearsToHarvest[0], 100);
    EXPECT_DOUBLE_EQ(r.MAI[0], 2.0);
    EXPECT_EQ(model->view().nat[8].text, "1,000.0");  // 5 ha x 100 years x 2
    EXPECT_NE(model->view().nat[15].text, "");
}

TEST_F(SampleCase, ChoosingTheBasePolygonRecompoundsTheCosts) {
    model->clickCost(3, true);  // 350 at year 4, base harvest 0 so far
    EXPECT_EQ(ws.SilviInfo.CompoundCost[3], m(350 / 1.03 / 1.03 / 1.03 / 1.03));
    model->chooseYield(0, 1);
    EXPECT_EQ(ws.SilviInfo.CompoundCost[3], m(3309.0027));
}

TEST_F(SampleCase, CurrentAgeAboveHarvestRaisesTheHarvestAndRereadsTheCurve) {
    model->chooseYield(1, 1);
    model->caseLostFocus(1, 4, "100");
    EXPECT_EQ(ws.SilviInfo.YearsToHarvest[1], 100);
    EXPECT_EQ(ws.SilviInfo.RotationAge[1], 110);
    EXPECT_DOUBLE_EQ(ws.SilviInfo.MAI[1], 5.0);  // 500 m3/ha at 100
    model->chooseYield(1, 0);                    // Custom keeps the typed MAI
    model->caseLostFocus(1, 3, "3.5");
    model->caseLostFocus(1, 4, "120");
    EXPECT_DOUBLE_EQ(ws.SilviInfo.MAI[1], 3.5);
}

// Cruise Block (cruised, 3 ha, 4 m3/ha a year of PL at 55.50 $/m3) as the
// base case: harvested at 120, where a cruised curve stops rising; its
// price follows the years typed.
TEST_F(SampleCase, CruisedBaseCaseIsHarvestedAtOneHundredTwenty) {
    model->chooseYield(0, 3);
    ASSERT_EQ(model->view().yieldText(0), "Cruise Block");
    model->harvLostFocus("20");
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.RegenDelay[0], 10);
    EXPECT_EQ(s.YearsToHarvest[0], 120);
    EXPECT_EQ(s.RotationAge[0], 130);
    EXPECT_DOUBLE_EQ(s.MAI[0], 4.0);                            // 480 m3/ha at 120
    EXPECT_DOUBLE_EQ(ws.SilviValues[0].HarvestVolume, 1440.0);  // 3 ha x 480
    EXPECT_EQ(ws.SilviValues[0].HarvestPrice, m(55.5));
    EXPECT_DOUBLE_EQ(s.StandVolume[0], 1440.0);
    EXPECT_EQ(s.PriceAtHarvest[0], m(183.1715));  // 55.50 x 1.01^120
    EXPECT_EQ(s.StandValue[0], m(263766.96));
    EXPECT_EQ(s.HarvestingCost[0], m(28800));
    EXPECT_EQ(model->view().nat[15].text, "$6,769.24");  // 234,966.96 / 1.03^120

    model->caseLostFocus(0, 1, "60");
    EXPECT_EQ(s.RotationAge[0], 70);
    EXPECT_DOUBLE_EQ(s.MAI[0], 4.0);                           // 240 m3/ha at 60
    EXPECT_DOUBLE_EQ(ws.SilviValues[0].HarvestVolume, 720.0);  // valued again at 60
    EXPECT_EQ(s.PriceAtHarvest[0], m(100.8267));               // 55.50 x 1.01^60
    EXPECT_EQ(s.StandValue[0], m(72595.224));
    // Nothing to harvest at age 0: no value per m3.
    model->caseLostFocus(0, 1, "0");
    EXPECT_EQ(ws.SilviValues[0].HarvestPrice, Money());
}

TEST_F(SampleCase, CasesFollowTheirPolygonWhenPolygonsMove) {
    model->chooseYield(0, 2);  // Creek Bottom, polygon 2
    model->chooseYield(1, 1);  // North Slope, polygon 1
    // A copy of polygon 1 lands at 2: Creek Bottom is now 3.
    DuplicatePolygon(ws, 1);
    EXPECT_EQ(ws.SilviInfo.PolyIndex[0], 3);
    EXPECT_EQ(ws.SilviInfo.PolyIndex[1], 1);
    // Deleting North Slope turns the alternative to Custom, figures kept.
    const double mai = ws.SilviInfo.MAI[1];
    DeletePolygon(ws, 1);
    EXPECT_EQ(ws.SilviInfo.PolyIndex[0], 2);
    EXPECT_EQ(ws.SilviInfo.PolyIndex[1], -1);
    EXPECT_DOUBLE_EQ(ws.SilviInfo.MAI[1], mai);
}

// A Custom case's increment refused, then a polygon chosen for the case:
// the box is no entry any more and shows the polygon's increment, the
// figures come back, and Done is no longer held.
TEST_F(SampleCase, ChoosingAPolygonEndsARefusedCustomEntry) {
    model->chooseYield(0, 0);  // Custom
    model->caseLostFocus(0, 3, "4.0");
    ASSERT_NE(model->view().nat[6].text, "");
    model->caseLostFocus(0, 3, "abc");
    EXPECT_TRUE(model->entryRefused());
    EXPECT_EQ(model->view().nat[3].text, "abc");
    EXPECT_EQ(model->view().nat[6].text, "");  // vol/ha at harvest: blank
    EXPECT_EQ(model->view().increase[0], "");
    model->chooseYield(0, 1);  // North Slope
    EXPECT_FALSE(model->entryRefused());
    EXPECT_EQ(model->view().nat[3].tip, "");
    EXPECT_NE(model->view().nat[3].text, "abc");
    EXPECT_NE(model->view().nat[6].text, "");
    EXPECT_NE(model->view().increase[0], "");
}

TEST_F(SampleCase, ListsAreRebuiltAndReselectedWhenPolygonsChange) {
    model->chooseYield(0, 2);  // Creek Bottom
    const Money value = ws.SilviInfo.StandValue[0];
    DeletePolygon(ws, 1);
    model->load();
    EXPECT_EQ(model->view().yieldText(0), "Creek Bottom");
    EXPECT_EQ(model->view().yieldText(1), "");
    EXPECT_EQ(ws.SilviInfo.StandValue[0], value);  // the same polygon, the same figures
}

TEST(SilviMoney, ProductRoundsHalvesToEvenAndRefusesOverflow) {
    EXPECT_EQ(moneyProduct(m(84.5), m(1.22)), m(103.09));
    EXPECT_EQ(moneyProduct(Money::fromRaw(5), Money::fromRaw(5000)), Money::fromRaw(2));   // 2.5 -> 2
    EXPECT_EQ(moneyProduct(Money::fromRaw(15), Money::fromRaw(5000)), Money::fromRaw(8));  // 7.5 -> 8
    EXPECT_EQ(moneyProduct(Money::fromRaw(-15), Money::fromRaw(5000)), Money::fromRaw(-8));
    EXPECT_FALSE(moneyProduct(Money::fromUnits(1000000000), Money::fromUnits(1000000000)).has_value());
    EXPECT_FALSE(tryMoney(1.0 / 0.0).has_value());
    EXPECT_FALSE(tryMoney(1e15).has_value());
    EXPECT_EQ(tryMoney(0.00005), Money::fromRaw(0));
}

}  // namespace

// Typed entries outside their bounds, or no numbers, are refused: the box
// keeps the text with the reason, and nothing changes in the record or the
// project as it saves and reopens. Meanwhile the figures the form works
// out show blank (never those of the entries before the refusal, nor ones
// counting the text as 0); the other entry boxes keep their texts. Mended,
// every figure is as before.
TEST_F(SampleCase, RefusedEntriesChangeNoFigure) {
    model->chooseYield(0, 1);
    model->chooseYield(1, 1);
    model->harvLostFocus("20");
    model->clickCost(0, true);  // survey
    model->clickCost(6, true);  // pruning
    const std::string before = serializeProject(ws, 0.0);
    const SilviView shown = model->view();
    auto figures = [](const SilviView& v) {
        std::vector<std::string> t;
        for (const auto* col : {&v.nat, &v.man})
            for (const SilviBox& b : *col) t.push_back(b.text);
        for (const auto* col : {&v.interest, &v.si, &v.vol, &v.val}) t.push_back((*col)[9].text);
        for (const auto& g : v.increase) t.push_back(g);
        for (const SilviBox& b : v.interest) t.push_back(b.text);
        return t;
    };
    // The worked-out figures: rows 2, 5, 6 and 8-17 of both cases, the
    // compound values, the treatments' totals and the gains.
    auto worked = [](const SilviView& v) {
        std::vector<std::string> t;
        for (const auto* col : {&v.nat, &v.man})
            for (std::size_t r : {2u, 5u, 6u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u})
                t.push_back((*col)[r].text);
        for (const auto* col : {&v.si, &v.vol, &v.val}) t.push_back((*col)[9].text);
        for (const SilviBox& b : v.interest) t.push_back(b.text);
        for (const auto& g : v.increase) t.push_back(g);
        return t;
    };
    ASSERT_NE(worked(shown), std::vector<std::string>(worked(shown).size()));
    ASSERT_NE(shown.interest[6].text, "");  // a compound value shown
    const std::string years = "The years must lie between 0 and 300 years";
    const std::string yearsText = "Type a number: " + years;
    enum Where { Nat, Man, Treatment, Harv };
    struct Case {
        Where where;
        int row;
        TF field;
        const char* text;
        std::string why;
    };
    const Case cases[] = {
        {Man, 1, TF::Year, "30000", years},
        {Nat, 0, TF::Year, "-5", years},
        {Nat, 1, TF::Year, "abc", yearsText},
        {Man, 4, TF::Year, "", "Type a number: The age must lie between 0 and 300 years"},
        {Treatment, 0, TF::Cost, "1e14", "A treatment's cost must lie between -1,000,000 and 1,000,000 $/ha"},
        {Treatment, 6, TF::Year, "1e30", years},
        {Treatment, 6, TF::ValueGain, "", "Type a number: The value gain must lie between 0 and 1,000 %"},
        {Treatment, 6, TF::MAIGain, "-1", "The MAI gain must lie between 0 and 100 m\u00b3/ha/yr"},
        {Harv, 0, TF::Cost, "-5", "A cost must lie between 0 and 10,000 $/m\u00b3"},
        {Harv, 0, TF::Cost, "", "Type a number: A cost must lie between 0 and 10,000 $/m\u00b3"},
        {Harv, 0, TF::Cost, "12,5",
         "Write the number with a point as the decimal mark, like 12.5; a comma may only separate thousands, like "
         "1,500. A cost must lie between 0 and 10,000 $/m\u00b3"},
        // Whole numbers: a comma is told how to write a whole number, a
        // fraction is asked for a whole number.
        {Nat, 4, TF::Year, "2,5",
         "Enter a whole number with no commas, like 12. The age must lie between 0 and 300 years"},
        {Treatment, 6, TF::Year, "1,000",
         "Enter a whole number with no commas, like 12. The years must lie between 0 and 300 years"},
        {Nat, 4, TF::Year, "40.7",
         "Type a whole number (40.7 has 1 decimal): The age must lie between 0 and 300 years"},
        {Man, 0, TF::Year, "0.5",
         "Type a whole number (0.5 has 1 decimal): The years must lie between 0 and 300 years"},
        {Nat, 1, TF::Year, "12.5",
         "Type a whole number (12.5 has 1 decimal): The years must lie between 0 and 300 years"},
    };
    for (const Case& c : cases) {
        SilviModel m(ws);
        m.load();
        const std::string label = std::string(c.text) + " row " + std::to_string(c.row);
        const SilviBox* box = nullptr;
        if (c.where == Harv) {
            m.harvLostFocus(c.text);
            EXPECT_EQ(m.view().harv, c.text) << label;
            EXPECT_EQ(m.view().harvTip, c.why) << label;
        } else {
            if (c.where == Treatment) {
                m.treatmentLostFocus(c.field, c.row, c.text);
                const auto r = static_cast<std::size_t>(c.row);
                box = c.field == TF::Year      ? &m.view().whenM[r]
                      : c.field == TF::Cost    ? &m.view().si[r]
                      : c.field == TF::MAIGain ? &m.view().vol[r]
                                               : &m.view().val[r];
            } else {
                m.caseLostFocus(c.where == Nat ? 0 : 1, c.row, c.text);
                box = &(c.where == Nat ? m.view().nat : m.view().man)[static_cast<std::size_t>(c.row)];
            }
            EXPECT_EQ(box->text, c.text) << label;
            EXPECT_EQ(box->tip, c.why) << label;
            EXPECT_EQ(box->colour, SilviColour::Error) << label;
        }
        EXPECT_TRUE(serializeProject(ws, 0.0) == before) << label;
        // Another step of the analysis leaves the refused entry marked.
        m.chooseRate(0, 20);
        m.chooseRate(0, 10);
        if (box) {
            EXPECT_EQ(box->text, c.text) << label;
            EXPECT_EQ(box->colour, SilviColour::Error) << label;
        }
        EXPECT_EQ(worked(m.view()), std::vector<std::string>(worked(shown).size())) << label;
        // The entry boxes other than the refused one keep their texts.
        for (std::size_t r : {0u, 1u, 3u, 4u, 7u}) {
            const bool refused = c.row == static_cast<int>(r);
            if (!shown.nat[r].locked && !(c.where == Nat && refused)) {
                EXPECT_EQ(m.view().nat[r].text, shown.nat[r].text) << label << " " << r;
            }
            if (!shown.man[r].locked && !(c.where == Man && refused)) {
                EXPECT_EQ(m.view().man[r].text, shown.man[r].text) << label << " " << r;
            }
        }
        // Mended with the text shown before, every figure is back.
        if (c.where == Harv) {
            m.harvLostFocus(shown.harv);
        } else if (c.where == Treatment) {
            const auto r = static_cast<std::size_t>(c.row);
            const SilviBox& was = c.field == TF::Year      ? shown.whenM[r]
                                  : c.field == TF::Cost    ? shown.si[r]
                                  : c.field == TF::MAIGain ? shown.vol[r]
                                                           : shown.val[r];
            m.treatmentLostFocus(c.field, c.row, was.text);
        } else {
            const auto& col = c.where == Nat ? shown.nat : shown.man;
            m.caseLostFocus(c.where == Nat ? 0 : 1, c.row, col[static_cast<std::size_t>(c.row)].text);
        }
        EXPECT_FALSE(m.entryRefused()) << label;
        EXPECT_EQ(figures(m.view()), figures(shown)) << label;
        EXPECT_TRUE(serializeProject(ws, 0.0) == before) << label;
    }
    // Saved and reopened, the analysis is the one before the refusals.
    Workspace again;
    ASSERT_TRUE(bkftest::loadSample(again));
    ASSERT_TRUE(parseProject(before, again, 872.0f, 844.0f).ok);
    EXPECT_TRUE(serializeProject(again, 0.0) == before);
}

// The form opened on a project and closed changes no byte of it: treatments
// not ticked (here the location's default costs) keep their stored compound
// values, whatever the rates say.
TEST(SilviProject, OpeningAndClosingTheFormChangesNoByte) {
    Workspace ws;
    ASSERT_TRUE(bkftest::loadSample(ws));
    ASSERT_NE(ws.SilviInfo.TreatmentCost[3], Money());  // a default cost, not ticked
    ASSERT_EQ(ws.SilviInfo.TreatmentOn[3], 0);
    const std::string before = serializeProject(ws, 1.0);
    {
        SilviModel model(ws);
        model.load();
    }
    EXPECT_EQ(serializeProject(ws, 1.0), before);
    // A project whose case was worked out with a treatment ticked: reopened,
    // it stays as it was saved, the culmination's increment too, which a
    // curve stored to a float gives a little off its mean at that age.
    ws.PolyCurve[1].CulmMAI = 5.1234567f;
    {
        SilviModel model(ws);
        model.load();
        model.chooseYield(0, 1);
        model.chooseYield(1, 1);
        model.clickCost(3, true);
        model.chooseRate(1, 45);
    }
    const std::string saved = serializeProject(ws, 1.0);
    {
        SilviModel model(ws);
        model.load();
    }
    EXPECT_EQ(serializeProject(ws, 1.0), saved);
}

// An alternative that is the base case over again gives the base case's
// figures, to the cent: an increment that money cannot hold exactly (the
// polygon's 5.1234567 m3/ha/yr) is taken as it stands in both.
TEST(SilviProject, AnAlternativeLikeTheBaseGivesTheSameFigures) {
    Workspace ws;
    ASSERT_TRUE(bkftest::loadSample(ws));
    ws.PolyCurve[1].CulmMAI = 5.1234567f;
    SilviModel model(ws);
    model.load();
    model.chooseYield(0, 1);
    model.chooseYield(1, 1);
    model.harvLostFocus("20");
    const SilviRec& s = ws.SilviInfo;
    EXPECT_EQ(s.ResultMAI[1], s.ResultMAI[0]);
    EXPECT_EQ(s.StandVolume[1], s.StandVolume[0]);
    EXPECT_EQ(s.StandValue[1], s.StandValue[0]);
    EXPECT_EQ(s.TotalRevenue[1], s.TotalRevenue[0]);
    const SilviView& v = model.view();
    for (int r : {2, 3, 5, 6, 8, 9, 10, 11, 13, 14, 15, 17})
        EXPECT_EQ(v.man[static_cast<std::size_t>(r)].text, v.nat[static_cast<std::size_t>(r)].text) << r;
    // 80 years at 5.1234567 m3/ha/yr on 10 ha.
    EXPECT_EQ(v.nat[8].text, "4,098.8");
    for (const std::string& g : v.increase) EXPECT_EQ(g, "0.0%");
}
