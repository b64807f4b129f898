#include <gtest/gtest.h>

#include <cstring>

#include "age_height_model.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"
#include "unaligned.h"

namespace {

// Straight-line curves that are easy to follow by hand: height = si x
// bhAge / 50, five years to breast height, a regeneration delay and a stock
// age of the fake's own.
struct LineCurves : AgeHeightConversions {
    double delay = 0.0, shift = 0.0, maxH = 40.0, pctAge = 12.0, pctHt = 4.0;
    std::function<double(double)> stock = [](double) { return 0.0; };
    int stockCalls = 0;
    double heightAt(double a, double si) override { return si * a / 50.0; }
    std::optional<double> ageAt(double h, double si) override {
        if (si <= 0) return std::nullopt;
        return 50.0 * h / si;
    }
    double siFrom(double h, double age, int flag) override { return 50.0 * h / (flag ? age : age - 5.0); }
    double stockAge(double si) override {
        ++stockCalls;
        return stock(si);
    }
    double toBH(double, double age, int type) override {
        switch (type) {
            case 0: return age;
            case 1: return age + shift - 5.0;
            case 2: return age - delay + shift - 5.0;
            default: return age - 5.0;
        }
    }
    double fromBH(double, double bh, int type) override {
        switch (type) {
            case 0: return bh;
            case 1: return bh + 5.0 - shift;
            case 2: return bh + 5.0 + delay - shift;
            default: return bh + 5.0;
        }
    }
    double maxHeight(double) override { return maxH; }
    double lowPCTAge() override { return pctAge; }
    double lowPCTHt() override { return pctHt; }
};

AgeHeightInit init(int mode, bool locked) {
    AgeHeightInit in;
    in.mode = mode;
    in.low = 10;
    in.high = 30;
    in.siteIndex = 20;
    in.age = 30;
    in.ageType = kAgeBreastHeight;
    in.locked = locked;
    return in;
}

TEST(AgeHeightModel, LockedBoundsFollowTheCurveAndAgeMovesOnlyTheHeight) {
    LineCurves c;
    AgeHeightModel m(c, init(1, true));
    m.Setup();
    // min age: floor 10 beats the age at 0.01 m; max age: the age at
    // 39.99 m on SI 20 = 99.975; heights: 20 x 10 / 50 = 4 and 39.99.
    EXPECT_DOUBLE_EQ(m.minAge(), 10.0);
    EXPECT_DOUBLE_EQ(m.maxAge(), 99.975);
    EXPECT_DOUBLE_EQ(m.minHeight(), 4.0);
    EXPECT_DOUBLE_EQ(m.maxHeight(), 39.99);
    EXPECT_EQ(m.passes(), 2) << "the second pass moves nothing";
    EXPECT_EQ(m.ageSlider().text, "30.00");
    EXPECT_DOUBLE_EQ(m.ageSlider().lo, 10.0);
    EXPECT_DOUBLE_EQ(m.ageSlider().hi, 99.97);
    EXPECT_EQ(m.heightSlider().text, "12.00");

    EXPECT_TRUE(m.AgeChanged(40.0));
    EXPECT_DOUBLE_EQ(m.siteIndex(), 20.0);
    EXPECT_EQ(m.heightSlider().text, "16.00");
    EXPECT_FALSE(m.AgeChanged(40.0)) << "the same text again changes nothing";
    EXPECT_TRUE(m.HeightChanged(8.0));
    EXPECT_DOUBLE_EQ(m.bhAge(), 20.0);
    EXPECT_EQ(m.ageSlider().text, "20.00");
}

TEST(AgeHeightModel, UnlockedChangesRederiveTheSiteIndexAndTheOtherBounds) {
    LineCurves c;
    AgeHeightModel m(c, init(1, false));
    m.Setup();
    // One pass: ages at 12 m on SI 30 (20) and SI 10 (60), heights at age 30
    // on SI 10 (6) and SI 30 (18).
    EXPECT_EQ(m.passes(), 1);
    EXPECT_DOUBLE_EQ(m.minAge(), 20.0);
    EXPECT_DOUBLE_EQ(m.maxAge(), 60.0);
    EXPECT_DOUBLE_EQ(m.minHeight(), 6.0);
    EXPECT_DOUBLE_EQ(m.maxHeight(), 18.0);

    EXPECT_TRUE(m.AgeChanged(40.0));  // SI = 50 x 12 / 40
    EXPECT_DOUBLE_EQ(m.siteIndex(), 15.0);
    EXPECT_DOUBLE_EQ(m.bhAge(), 40.0);
    EXPECT_DOUBLE_EQ(m.minHeight(), 8.0);
    EXPECT_DOUBLE_EQ(m.maxHeight(), 24.0);
    EXPECT_EQ(m.SiteIndexText(), "Site Index: 15.00");

    EXPECT_TRUE(m.HeightChanged(15.0));  // SI = 50 x 15 / 40
    EXPECT_DOUBLE_EQ(m.siteIndex(), 18.75);
    EXPECT_DOUBLE_EQ(m.minAge(), 25.0);
    EXPECT_DOUBLE_EQ(m.maxAge(), 75.0);
    EXPECT_EQ(m.ageSlider().text, "40.00");
}

TEST(AgeHeightModel, ModeTwoFloorsAndModeZeroPasses) {
    LineCurves c;
    c.pctAge = 25.0;  // breast-height 20
    c.pctHt = 7.0;
    AgeHeightModel m2(c, init(2, true));
    m2.Setup();
    EXPECT_DOUBLE_EQ(m2.minAge(), 20.0);
    EXPECT_DOUBLE_EQ(m2.minHeight(), 8.0);  // the height at age 20 beats the 7 m floor
    c.pctHt = 9.0;
    m2.SetLocked(true);
    EXPECT_DOUBLE_EQ(m2.minHeight(), 9.0);
    EXPECT_DOUBLE_EQ(m2.minAge(), 22.5) << "age at the 9 m floor on SI 20, next pass";

    // Mode 0 has no height cap but 9999 and always up to 11 passes.
    LineCurves c0;
    AgeHeightModel m0(c0, init(0, false));
    m0.Setup();
    EXPECT_FALSE(m0.locked());
    EXPECT_FALSE(m0.lockEnabled());
    EXPECT_GT(m0.passes(), 1);
    EXPECT_LE(m0.passes(), 11);
}

TEST(AgeHeightModel, AgeTypesHeightTypesAndUnits) {
    LineCurves c;
    c.delay = 2.0;
    AgeHeightInit in = init(1, true);
    in.ageType = kAgeSincePlanting;  // a natural stand cannot show it
    in.age = 35.0;                   // read as type 1 at construction: bh 30
    in.repressed = true;
    in.heightType = 1;
    in.relativeSI = 0.9;
    in.metric = false;
    AgeHeightModel m(c, in);
    m.Setup();
    EXPECT_EQ(m.ageType(), kAgeTotal);
    EXPECT_EQ(m.ageSlider().text, "35.00");  // bh 30 + 5
    EXPECT_TRUE(m.SetAgeType(kAgeSinceDisturbance));
    EXPECT_EQ(m.ageSlider().text, "37.00");  // + delay 2
    EXPECT_FALSE(m.SetAgeType(kAgeSinceDisturbance));
    // Actual height in feet: 12 m x 0.9 x 3.28 = 35.424.
    EXPECT_EQ(m.heightType(), 1);
    EXPECT_EQ(m.heightSlider().text, "35.42");
    EXPECT_TRUE(m.SetHeightType(0));
    EXPECT_EQ(m.heightSlider().text, "39.36");
    EXPECT_EQ(m.SiteIndexText(), "Site Index: 65.60");

    // Not repressed: always the base height.
    AgeHeightInit plain = init(0, false);
    plain.heightBasis = 200;
    AgeHeightModel p(c, plain);
    p.Setup();
    EXPECT_EQ(p.heightType(), 0);
    EXPECT_EQ(p.Commit().heightBasis.value_or(0), 100);
}

TEST(AgeHeightModel, PlantedStockAgeSettlesAndIsBounded) {
    LineCurves c;
    c.stock = [](double si) { return 2.0 + 20.0 / si; };
    AgeHeightInit in = init(0, false);
    in.regen = 'P';
    in.ageType = kAgeSincePlanting;
    in.age = 40.0;
    in.stockAge = 3.0;
    AgeHeightModel m(c, in);
    // Hand iteration of si = 50 h / (age + stock - 5) with stock = 2 + 20 / si
    // for h = 12, age 40: stock 3 -> si 600 / 38 = 15.7895 -> stock 3.2667 ->
    // si 15.6794 -> stock 3.2756 (moved < 0.01: done).
    const double si = m.SiteIndexFrom(40.0, 12.0);
    EXPECT_NEAR(si, 15.6794, 1e-4);
    EXPECT_NEAR(m.stockAge(), 3.2756, 1e-4);

    LineCurves runaway;
    int n = 0;
    runaway.stock = [&n](double) { return 3.0 + ++n; };  // never settles
    AgeHeightModel r(runaway, in);
    r.SiteIndexFrom(40.0, 12.0);
    EXPECT_EQ(runaway.stockCalls, AgeHeightModel::kMaxStockRounds);

    // A stock age that swings 4 -> 5 -> 4 (si 600 / 39 and 600 / 40): the
    // third value lies within 0.01 of the first, so it becomes the mean 4.5;
    // si 600 / 39.5 = 15.18987 then gives 4.49367, which settles.
    LineCurves swing;
    swing.stock = [](double s) { return 4.0 + (s - 15.0) * 2.6; };
    in.stockAge = 4.0;
    AgeHeightModel w(swing, in);
    EXPECT_NEAR(w.SiteIndexFrom(40.0, 12.0), 15.18987, 1e-4);
    EXPECT_EQ(swing.stockCalls, 3);
    EXPECT_NEAR(w.stockAge(), 4.49367, 1e-4);
}

// With no height limit in reach, the oldest age is the 299.9-year cap
// as a breast-height age (less the 5 years to breast height), and a planted
// stand's cap is less its stock age: the years before planting count.
TEST(AgeHeightModel, OldestAgeOfAPlantedStandLeavesRoomForItsStockAge) {
    struct Case {
        char regen;
        double stockAge, maxAge;
    } cases[] = {
        {'N', 20.0, 294.9},  // natural: the stock age plays no part
        {'P', 20.0, 274.9},  // 299.9 - 20 - 5
        {'P', 0.0, 294.9},
    };
    for (const Case& c : cases) {
        LineCurves curves;
        curves.maxH = 200.0;  // the age at 199.99 m on SI 20 lies past every cap
        AgeHeightInit in = init(1, true);
        in.regen = c.regen;
        in.stockAge = c.stockAge;
        AgeHeightModel m(curves, in);
        m.Setup();
        EXPECT_NEAR(m.maxAge(), c.maxAge, 1e-9) << c.regen << " " << c.stockAge;
    }
}

TEST(AgeHeightModel, CommitWritesWhatOkGives) {
    LineCurves c;
    AgeHeightInit in = init(0, false);
    in.regen = 'P';
    in.repressed = true;
    in.relativeSI = 0.9;
    in.heightBasis = 200;
    AgeHeightModel m(c, in);
    m.Setup();
    auto same = m.Commit();
    EXPECT_FALSE(same.stockShiftChanged);
    EXPECT_EQ(same.heightBasis.value_or(0), 200);
    ASSERT_TRUE(m.AgeChanged(40.0));
    auto r = m.Commit();
    EXPECT_DOUBLE_EQ(r.siteIndex, 15.0);
    EXPECT_DOUBLE_EQ(r.baseHeight, 12.0);
    EXPECT_DOUBLE_EQ(r.actualHeight, 12.0 * 0.9);
    EXPECT_DOUBLE_EQ(r.age, 40.0);
    EXPECT_TRUE(r.stockShiftChanged);
}

// The conversions over a record of the sample database: at breast-height
// age 50 every curve stands at its site index, and FDC reaches breast
// height in 3 + 90 / SI years.
struct SampleRecord : ::testing::Test {
    Document_Output_Tables rec{};
    Vexlor_Engine engine{static_cast<const Vexlor_Engine*>(nullptr), nullptr};
    void SetUp() override {
        ASSERT_TRUE(GetSpecies(SUITE_BINARY_DIR "/bin")) << SpecLastError();
        rec.si_engine = &engine;
        setActiveVexlorEngine(&engine);
        rec.input.num_species = 1;
        SPECIES_DESC& sp = rec.input.species[0];
        std::strcpy(sp.code, "FDC");
        std::strcpy(sp.SCd, "FDC");
        sp.regen = 'N';
        sp.regen_delay = 2.0f;
        sp.comp = 100;
        sp.site_index = 30.0f;
        sp.curve = static_cast<int16_t>(sp_code2CurveIndex("FDC", 'N'));
    }
    void TearDown() override { setActiveVexlorEngine(nullptr); }
};

TEST_F(SampleRecord, ConversionsAgreeInEveryModeAndAgeType) {
    const int curve = rec.input.species[0].curve;
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        RecordConversions conv(rec, mode, curve);
        EXPECT_NEAR(conv.heightAt(50.0, 30.0), 30.0, 1e-3);
        EXPECT_NEAR(conv.heightAt(50.0, 20.0), 20.0, 1e-3);
        EXPECT_NEAR(conv.ageAt(30.0, 30.0).value_or(-1), 50.0, 0.01);
        EXPECT_NEAR(conv.siFrom(25.0, 50.0, 1), 25.0, 1e-3);
        // Total age 56 is breast-height age 50 on SI 30 (6 years to breast height).
        EXPECT_NEAR(conv.siFrom(30.0, 56.0, 0), 30.0, 1e-2);
        EXPECT_FALSE(conv.ageAt(500.0, 30.0).has_value()) << "never reached";
        EXPECT_EQ(records::ValueOf(rec.input.species[0].site_index), 30.0f) << "slot 0 given back";
    }
    RecordConversions conv(rec, 1, curve);
    EXPECT_NEAR(conv.toBH(30.0, 56.0, kAgeTotal), 50.0, 1e-3);
    EXPECT_NEAR(conv.toBH(30.0, 58.0, kAgeSinceDisturbance), 50.0, 1e-3);  // less delay 2
    EXPECT_NEAR(conv.toBH(30.0, 50.0, kAgeBreastHeight), 50.0, 1e-6);
    EXPECT_NEAR(conv.fromBH(20.0, 50.0, kAgeTotal), 57.5, 1e-3);  // 3 + 90 / 20 = 7.5
    // Planted: years since planting add the stock shift.
    rec.input.species[0].regen = 'P';
    rec.stock_age_shift[0] = 1.5f;
    EXPECT_NEAR(conv.toBH(30.0, 54.5, kAgeSincePlanting), 50.0, 1e-3);
    EXPECT_NEAR(conv.fromBH(30.0, 50.0, kAgeSinceDisturbance), 2.0 + 56.0 - 1.5, 1e-3);
}

TEST_F(SampleRecord, BorrowedSlotGivesBackSlotZeroAndTheStockShiftUnlessKept) {
    const SPECIES_DESC before = rec.input.species[0];
    rec.stock_age_shift[0] = 7.0f;
    SPECIES_DESC other = before;
    std::strcpy(other.code, "PLI");
    {
        BorrowedSlot slot(rec, other);
        EXPECT_STREQ(rec.input.species[0].code, "PLI");
        rec.stock_age_shift[0] = 3.0f;
    }
    EXPECT_EQ(std::memcmp(&rec.input.species[0], &before, sizeof before), 0);
    EXPECT_EQ(rec.stock_age_shift[0], 7.0f);
    {
        BorrowedSlot slot(rec, other);
        rec.stock_age_shift[0] = 3.0f;
        slot.keepStockShift();
    }
    EXPECT_EQ(rec.stock_age_shift[0], 3.0f);
}

}  // namespace

namespace {

// 40 m is 131.2 ft: the label's top is 131.20, as the Site Index dialog's,
// never 131.19 from the single-precision factor's 131.1999989.
TEST(AgeHeightModel, TheImperialHeightTopIsTheMetricTopConverted) {
    LineCurves c;
    c.maxH = 40.01;  // the top height 40.00 m
    AgeHeightInit in = init(1, true);
    in.metric = false;
    AgeHeightModel m(c, in);
    m.Setup();
    EXPECT_NEAR(m.maxHeight(), 40.0, 1e-9);
    EXPECT_DOUBLE_EQ(m.heightSlider().hi, 131.2);
}

}  // namespace
