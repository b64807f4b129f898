// Runs on the sample species database and the site-index engine: stand
// tables as a forester reads them, one and several species, planted and
// natural, by age and by height, with and without thinning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace {

class SampleStand {
public:
    explicit SampleStand(const Vexlor_Engine* engine) {
        allocate_output_tables(rec, true);
        rec.si_engine = const_cast<Vexlor_Engine*>(engine);
        InRcd& in = rec.input;
        in.report_type = REPORT_BY_AGE;
        in.linear_rows = 1;
        in.range_from = 10.0f;
        in.range_to = 120.0f;
        in.range_step = 10.0f;
        in.oaf1 = 1.0f;
        in.oaf2 = 1.0f;
        in.util = 17.5f;
        in.Est = 1500.0f;
    }
    ~SampleStand() { release_output_tables(rec); }
    SampleStand(const SampleStand&) = delete;
    SampleStand& operator=(const SampleStand&) = delete;

    void AddSpecies(const char* code, float comp, float si, char regen, float delay = 0.0f) {
        InRcd& in = rec.input;
        SPECIES_DESC& sp = in.species[in.num_species++];
        std::memset(sp.code, 0, sizeof sp.code);
        std::memset(sp.SCd, 0, sizeof sp.SCd);
        const size_t len = std::min<size_t>(std::strlen(code), 4);
        std::memcpy(sp.code, code, len);
        std::memcpy(sp.SCd, code, len);
        sp.curve = static_cast<int16_t>(rec.si_engine->SI_CodeToCurveIndex(code, regen));
        sp.comp = comp;
        sp.site_index = si;
        sp.regen = regen;
        sp.regen_delay = delay;
        sp.stock_height = GetDefaultStockHeight(code);
        GetOptName(code, &sp.options);
        in.regen_type = regen;
        in.delay = delay;
    }

    void Run(int mode = 1) {
        UpdateStockingAge(&rec);
        UpdateEstTrt(&rec);
        StandSim(SpeciesDbFolder, &rec, mode);
    }

    Document_Output_Tables rec{};
};

class SampleDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::strncpy(SpeciesDbFolder, SUITE_BINARY_DIR "/bin", SPECBASE_DSPEC_SIZE - 1);
        loaded_ = GetSpecies(SpeciesDbFolder) != 0;
        engine_ = new Vexlor_Engine(nullptr, nullptr, nullptr, 0);
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        if (!std::filesystem::exists(SUITE_BINARY_DIR "/bin/YieldTbl.Dbf")) {
            GTEST_SKIP() << "the sample species database is not built";
        }
        ASSERT_TRUE(loaded_) << SpecLastError();
        Metric = 1;
        Display_CT = 1;
        CT_PrePost = 1;
        PCT_PrePost = 1;
    }
    std::unique_ptr<SampleStand> Stand() { return std::make_unique<SampleStand>(engine_); }
    // Coastal Douglas-fir planted at 1,200, spaced to 800 and thinned to 450
    // at 16 m, by age from 0 to 200 years, with the user's limit `util`.
    std::unique_ptr<SampleStand> ThinnedDouglasFir(float siteIndex, float util) {
        auto s = Stand();
        s->AddSpecies("FDC ", 100.0f, siteIndex, 'P');
        InRcd& in = s->rec.input;
        in.Est = 1200.0f;
        in.Trt = 800.0f;
        in.CTrt = 450.0f;
        in.CTHt = 16.0f;
        in.range_from = 0.0f;
        in.range_to = 200.0f;
        in.util = util;
        return s;
    }

    static bool loaded_;
    static Vexlor_Engine* engine_;
};

bool SampleDatabaseTest::loaded_ = false;
Vexlor_Engine* SampleDatabaseTest::engine_ = nullptr;

// True when the sequence rises to one peak and then falls (ties allowed).
bool SinglePeak(const std::vector<float>& v) {
    size_t i = 1;
    while (i < v.size() && v[i] >= v[i - 1]) ++i;
    while (i < v.size() && v[i] <= v[i - 1]) ++i;
    return i == v.size();
}

TEST_F(SampleDatabaseTest, PlantedStandByAgeReadsLikeAYieldTable) {
    auto s = Stand();
    s->AddSpecies("FDC ", 100.0f, 30.0f, 'P');
    s->Run();
    const Document_Output_Tables& rec = s->rec;
    ASSERT_GE(rec.num_rows, 10);
    const int n = rec.num_rows;
    EXPECT_EQ(rec.ct_height_overflow, 0);
    // Rows every 10 years (the first ones only where the trees have reached
    // the tables' lowest height).
    const float first = rec.row_age[0];
    EXPECT_EQ(rec.rows_below_db, first > 10.0f ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        const float age = first + 10.0f * i;
        EXPECT_FLOAT_EQ(rec.row_age[i], age);
        // Heights follow the site curve (planting-stock age added).
        const float h = ST_calcHeight(&rec, 0, age + rec.stock_age_shift[0], 0, 1);
        EXPECT_NEAR(rec.row_height[i], h, 1e-3f);
        EXPECT_NEAR(rec.rows[i][89], h, 0.02f * h + 0.01f) << i;
        if (i > 0) {
            EXPECT_GT(rec.row_height[i], rec.row_height[i - 1]);
            EXPECT_GT(rec.rows[i][2], rec.rows[i - 1][2]) << "volume grows at row " << i;
            EXPECT_LE(rec.rows[i][7], rec.rows[i - 1][7]) << "stems fall at row " << i;
            EXPECT_GT(rec.rows[i][6], rec.rows[i - 1][6]) << "trees thicken at row " << i;
        }
    }
    // Volume levels off: the last period adds far less than the best one.
    float best = 0.0f;
    for (int i = 1; i < n; ++i) best = std::fmax(best, rec.rows[i][2] - rec.rows[i - 1][2]);
    EXPECT_LT(rec.rows[n - 1][2] - rec.rows[n - 2][2], 0.6f * best);
    // Mean annual increment culminates once, and FindMaxMai finds it.
    std::vector<float> mai;
    for (int i = 0; i < n; ++i) mai.push_back(rec.mai_rows[i][MAI_MERCH_125]);
    EXPECT_TRUE(SinglePeak(mai));
    float m, a, v;
    const int row = FindMaxMai(MAI_MERCH_125, &m, &a, &v, &rec, 0);
    ASSERT_GT(row, 0);
    ASSERT_LT(row, n - 1);
    EXPECT_FLOAT_EQ(m, mai[row]);
    EXPECT_FLOAT_EQ(a, rec.row_age[row]);
    EXPECT_NEAR(v, rec.merch_rows[row][0], 1e-3f);
    // The merchantable volume at 12.5 cm is the row's own.
    EXPECT_FLOAT_EQ(rec.merch_rows[row][0], Calc_Volume(&rec, row, 12.5f));
    EXPECT_GE(rec.merch_rows[row][0], rec.merch_rows[row][MERCH_USER]);
}

TEST_F(SampleDatabaseTest, NaturalStandByHeight) {
    auto s = Stand();
    s->AddSpecies("PLI ", 100.0f, 25.0f, 'N', 2.0f);
    s->rec.input.Est = 5000.0f;
    s->rec.input.report_type = 0;
    s->rec.input.range_from = 6.0f;
    s->rec.input.range_to = 24.0f;
    s->rec.input.range_step = 2.0f;
    s->Run();
    const Document_Output_Tables& rec = s->rec;
    ASSERT_EQ(rec.num_rows, 10);
    EXPECT_EQ(rec.range_outside_db, 0);
    for (int i = 0; i < rec.num_rows; ++i) {
        const float h = 6.0f + 2.0f * i;
        EXPECT_FLOAT_EQ(rec.rows[i][0], h);
        EXPECT_FLOAT_EQ(rec.row_height[i], h);
        float age = 0.0f;
        ST_calcAge(&rec, 0, h, 0, 1, &age);
        EXPECT_FLOAT_EQ(rec.row_age[i], age + 2.0f);  // natural: delay added
        if (i > 0) {
            EXPECT_GT(rec.row_age[i], rec.row_age[i - 1]);
        }
    }
}

TEST_F(SampleDatabaseTest, RegenerationDelayAndPlantingStockShiftTheAges) {
    auto planted = Stand();
    planted->AddSpecies("SW  ", 100.0f, 24.0f, 'P', 3.0f);
    planted->Run();
    auto natural = Stand();
    natural->AddSpecies("SW  ", 100.0f, 24.0f, 'N', 3.0f);
    natural->rec.input.Est = 3000.0f;
    natural->Run();
    const float shift = planted->rec.stock_age_shift[0];
    EXPECT_GT(shift, 0.0f);
    // Stand age t: the planted trees are t - 3 + shift years old, the
    // natural ones t - 3.
    for (auto* s : {planted.get(), natural.get()}) {
        const Document_Output_Tables& rec = s->rec;
        ASSERT_GT(rec.num_rows, 5);
        const float own = rec.input.species[0].regen == 'P' ? shift : 0.0f;
        for (int i = 0; i < rec.num_rows; ++i) {
            const float age = rec.row_age[i];
            EXPECT_FLOAT_EQ(std::fmod(age, 10.0f), 0.0f);
            EXPECT_NEAR(rec.row_height[i], ST_calcHeight(&rec, 0, age - 3.0f + own, 0, 1), 1e-3f);
        }
    }
}

TEST_F(SampleDatabaseTest, SpeciesSumByComposition) {
    struct Part {
        const char* code;
        float comp, si;
    } parts[3] = {{"FDC ", 50.0f, 30.0f}, {"HWC ", 30.0f, 35.0f}, {"CWC ", 20.0f, 30.0f}};
    auto stand = Stand();
    for (const Part& p : parts) stand->AddSpecies(p.code, p.comp, p.si, 'P');
    stand->Run();
    int minRows = 1000;
    std::unique_ptr<SampleStand> alone[3];
    for (int k = 0; k < 3; ++k) {
        alone[k] = Stand();
        alone[k]->AddSpecies(parts[k].code, 100.0f, parts[k].si, 'P');
        alone[k]->Run();
        minRows = std::min(minRows, alone[k]->rec.num_rows);
    }
    const Document_Output_Tables& rec = stand->rec;
    ASSERT_GE(rec.num_rows, 8);
    EXPECT_EQ(rec.num_rows, minRows);
    for (int i = 0; i < rec.num_rows; ++i) {
        for (int c : {0, 2, 5, 7, 17, 45, 65}) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += 0.01f * parts[k].comp * alone[k]->rec.rows[i][c];
            EXPECT_NEAR(rec.rows[i][c], sum, 1e-3f * std::fabs(sum) + 1e-3f) << i << "," << c;
        }
        float h = 0.0f;
        for (int k = 0; k < 3; ++k) h += 0.01f * parts[k].comp * alone[k]->rec.row_height[i];
        EXPECT_NEAR(rec.row_height[i], h, 1e-3f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rec.logs_by_species[k][i][4], 0.01f * parts[k].comp * alone[k]->rec.rows[i][84], 1e-3f);
        }
    }
}

TEST_F(SampleDatabaseTest, ThinnedStandShowsBothThinnings) {
    auto s = Stand();
    s->AddSpecies("FDC ", 100.0f, 30.0f, 'P');
    InRcd& in = s->rec.input;
    in.Trt = 800.0f;
    in.CTrt = 500.0f;
    in.CTHt = 20.0f;  // not a database height: the first one is taken
    s->Run();
    const Document_Output_Tables& rec = s->rec;
    ASSERT_EQ(rec.ct_height_overflow, 0);
    ASSERT_GT(+in.CTHt, 0.0f);
    EXPECT_GT(rec.pct_removed_stems, 0.0f);
    EXPECT_GT(rec.ct_merch_volume, 0.0f);
    // Pre-commercial thinning: rows just before and at 6 m (FDC).
    int pct = -1;
    for (int i = 1; i < rec.num_rows; ++i) {
        if (rec.row_height[i] == 6.0f) pct = i;
    }
    ASSERT_GT(pct, 0);
    EXPECT_NEAR(rec.row_height[pct - 1], 6.0f, 1e-4f);
    EXPECT_NEAR(rec.rows[pct][7], 800.0f, 1.0f);
    EXPECT_NEAR(rec.rows[pct - 1][7] - rec.rows[pct][7], rec.pct_removed_stems, 1.0f);
    // Commercial thinning: the pair of rows and the removal row.
    int ct = -1;
    for (int i = 1; i < rec.num_rows; ++i) {
        if (rec.row_height[i] == in.CTHt) ct = i;
    }
    ASSERT_GT(ct, 0);
    EXPECT_FLOAT_EQ(rec.row_age[ct], +in.ct_age);
    EXPECT_LT(rec.rows[ct][7], rec.rows[ct - 1][7]);
    EXPECT_LT(rec.rows[ct][2], rec.rows[ct - 1][2]);
    const int removal = rec.ct_row;
    EXPECT_GE(removal, rec.num_rows);
    EXPECT_FLOAT_EQ(rec.rows[removal][0], +in.CTHt);
    EXPECT_FLOAT_EQ(rec.row_age[removal], +in.ct_age);
    // The trees taken: the stand's loss, held by the classes (the database's
    // classes add up to its trees).
    float classes = 0.0f;
    for (int i = 0; i < 19; ++i) classes += rec.rows[removal][COL_STAND_TABLE + i];
    EXPECT_NEAR(rec.rows[removal][7], classes, 1e-2f);
    EXPECT_NEAR(rec.rows[removal][7], rec.rows[ct - 1][7] - rec.rows[ct][7], 1e-2f);
    EXPECT_GT(rec.merch_rows[removal][0], 0.0f);
    // Rows from the thinning on count the removed volume in their increment,
    // in whole m3.
    const int later = ct + 2;
    ASSERT_LT(later, rec.num_rows);
    EXPECT_NEAR(rec.mai_rows[later][MAI_MERCH_125] * rec.row_age[later],
                rec.merch_rows[later][0] + std::round(rec.merch_rows[removal][0]), 1e-2f);
    EXPECT_NEAR(rec.mai_rows[ct - 2][MAI_MERCH_125] * rec.row_age[ct - 2], rec.merch_rows[ct - 2][0], 1e-2f);
}

// Douglas-fir on the coast, site index 30, planted at 1200, spaced to 800
// and thinned to 450 at 16 m (25.4 years), by age to 200 years, the user's
// level at 20 cm. The thinned table holds more volume above 22.5 cm after
// the thinning than the unthinned one before it (35.8 against 51.3 m3), and
// above 20 cm (69.0 against 75.4): a thinning from below raises the mean.
// At every utilisation level:
// - the removal row takes what the stand lost (before less after), and
//   nothing where it gained (at the class edges; the user's level takes
//   half the 20 cm class's removed volume);
// - the increments add back the removal row's volume of the level in whole
//   m3, so the volume at the maximum increment ("final harvest + thinning")
//   is the standing volume there plus the thinning's at that level;
// - none falls below standing volume over age at or after the thinning.
class FdCoastThinned : public SampleDatabaseTest {
protected:
    void SetUp() override {
        SampleDatabaseTest::SetUp();
        if (IsSkipped()) return;
        s = ThinnedDouglasFir(30.0f, 20.0f);
        s->Run();
        const Document_Output_Tables& rec = s->rec;
        ASSERT_EQ(rec.ct_height_overflow, 0);
        for (int i = 1; i < rec.num_rows; ++i) {
            if (rec.row_height[i] == rec.input.CTHt) ct = i;
        }
        ASSERT_GT(ct, 0);
        ASSERT_NEAR(rec.row_age[ct], rec.row_age[ct - 1], 1e-3f);
    }
    // Volume of level k of mai_rows in row r (the three volume columns in
    // whole m3, as the table shows them and the increments take them).
    float Level(int r, int k) const {
        const Document_Output_Tables& rec = s->rec;
        if (k < 2) return std::round(rec.rows[r][k + 2]);
        if (k == MAI_MERCH_75) return std::round(rec.rows[r][4]);
        return rec.merch_rows[r][k == MAI_MERCH_USER ? MERCH_USER : k - 2];
    }
    // The same unrounded, as FindMaxMai takes it.
    float Standing(int r, int k) const {
        const Document_Output_Tables& rec = s->rec;
        if (k < 2) return rec.rows[r][k + 2];
        if (k == MAI_MERCH_75) return rec.rows[r][4];
        return Level(r, k);
    }
    // The same as the table prints it: whole m3.
    float Shown(int r, int k) const { return std::nearbyint(Standing(r, k)); }
    std::unique_ptr<SampleStand> s;
    int ct = -1;
};

TEST_F(FdCoastThinned, IncrementsAddBackTheThinningsVolumeAtEveryLevel) {
    const Document_Output_Tables& rec = s->rec;
    const int removal = rec.ct_row;
    int gained = 0;
    for (int k = 0; k < MAI_COLUMNS; ++k) {
        SCOPED_TRACE(k);
        const float lost = Shown(ct - 1, k) - Shown(ct, k);
        const float taken = Level(removal, k);
        EXPECT_GE(taken, 0.0f);
        if (lost <= 0.0f) ++gained;
        if (k != MAI_MERCH_USER) {
            EXPECT_NEAR(taken, std::max(lost, 0.0f), 1e-4f);
        }
        // At and after the thinning: the standing volume and the thinning's
        // volume of the level in whole m3.
        for (int r = ct; r < rec.num_rows; ++r) {
            SCOPED_TRACE(r);
            EXPECT_NEAR(rec.mai_rows[r][k] * rec.row_age[r], Level(r, k) + std::round(taken), 1e-2f);
        }
        // Before it: the standing volume alone.
        EXPECT_NEAR(rec.mai_rows[ct - 1][k] * rec.row_age[ct - 1], Level(ct - 1, k), 1e-2f);
        // The harvest summary's "Final harv. + CT vol.".
        float mai = 0.0f, maxAge = 0.0f, volume = 0.0f;
        const int best = FindMaxMai(k, &mai, &maxAge, &volume, &rec, 1);
        ASSERT_GE(best, ct);
        EXPECT_NEAR(volume, Standing(best, k) + std::round(taken), 1e-2f);
        EXPECT_NEAR(mai * maxAge, volume, 1e-2f);
    }
    EXPECT_GT(gained, 0);  // above 22.5 cm the thinned table holds more
    // The user's level, 20 cm, inside the 20 cm class (the removal's 2 m3
    // above 17.5 cm, 102 - 100 as shown, none above 22.5): the stand holds
    // more above 20 cm after the thinning (69.0 before, 75.4 after), so the
    // removal holds none there and adds none back (half the class's volume,
    // 1 m3, would make after + removed exceed before).
    EXPECT_EQ(rec.merch_rows[removal][MERCH_USER], 0.0f);
    EXPECT_LT(Level(ct - 1, MAI_MERCH_USER), Level(ct, MAI_MERCH_USER));
    float mai = 0.0f, maxAge = 0.0f, volume = 0.0f;
    const int best = FindMaxMai(MAI_MERCH_USER, &mai, &maxAge, &volume, &rec, 1);
    EXPECT_NEAR(volume - rec.merch_rows[best][MERCH_USER], 0.0f, 1e-3f);
}

// The removal row reconciles with the stand: 698.3 trees before the
// thinning, 444.9 after it, 253.5 taken (698, 445 and 253 as the table
// shows them). Its volume above 12.5 cm is 149 - 123 = 26 m3 (149.005 and
// 122.869 as the table shows them), above 17.5 cm 102 - 100 = 2 (102.275,
// 99.541), above 22.5 cm none (35.8 before, 51.3 after): the 15 cm class
// holds 24 m3, the 20 cm class 2. Above 12.5 cm a class holds the trees its
// volume holds at the class's volume per tree before the thinning, never
// more than it lost: the 20 cm class's 2 m3 (192.2 trees of 66.52 m3
// before, 0.346 m3 a tree): 5.78 trees, 0.18 m2 (5.78 x pi x 0.1^2), not
// the 48 it lost in number; the 15 cm class's 24 m3 would hold 138.2 trees
// (of 46.73 m3 and 269 trees before), more than the 128.4 it lost (269.0
// before, 140.6 after): 128.4. The rest, 253.46 - 128.37 - 5.78 = 119.31,
// lies in the 0, 5 and 10 cm classes in proportion to what each lost (0.91,
// 16.70 and 82.28 of 99.89): 1.09, 19.94 and 98.28 (of the 1.8, 28.9 and
// 144.5 they had). Basal area pi/10000 (19.94 x 2.5^2 + 98.28 x 5^2 +
// 128.37 x 7.5^2 + 5.78 x 10^2) = 3.26 m2 (the stand lost 3.08: the table
// after the thinning holds 13 trees more of 25 cm and more of 30 and 35 cm
// than the one before it).
TEST_F(FdCoastThinned, TheRemovalRowReconcilesWithTheStand) {
    const Document_Output_Tables& rec = s->rec;
    const float* before = rec.rows[ct - 1];
    const float* after = rec.rows[ct];
    const float* taken = rec.rows[rec.ct_row];
    EXPECT_NEAR(before[COL_TREES], 698.3f, 0.05f);
    EXPECT_NEAR(after[COL_TREES], 444.9f, 0.05f);
    EXPECT_NEAR(taken[COL_TREES], before[COL_TREES] - after[COL_TREES], 1e-2f);
    float classes = 0.0f;
    for (int i = 0; i < 19; ++i) classes += taken[COL_STAND_TABLE + i];
    EXPECT_NEAR(classes, taken[COL_TREES], 1e-2f);
    const float lost15 = before[COL_STAND_TABLE + 3] - after[COL_STAND_TABLE + 3];
    EXPECT_NEAR(lost15, 128.4f, 0.05f);
    EXPECT_NEAR(taken[COL_STAND_TABLE + 3], lost15, 1e-3f);
    EXPECT_NEAR(taken[COL_STOCK_TABLE + 3], 24.0f, 1e-4f);
    EXPECT_NEAR(taken[COL_STOCK_TABLE + 4], 2.0f, 1e-4f);
    EXPECT_NEAR(taken[COL_STOCK_TABLE + 3] * before[COL_STAND_TABLE + 3] / before[COL_STOCK_TABLE + 3], 138.2f, 0.1f);
    EXPECT_NEAR(taken[COL_STAND_TABLE + 4], 5.78f, 0.01f);
    const float small[3] = {1.09f, 19.94f, 98.28f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(taken[COL_STAND_TABLE + i], small[i], 0.01f) << i;
    for (int i = 5; i < 19; ++i) EXPECT_EQ(taken[COL_STAND_TABLE + i], 0.0f) << i;
    EXPECT_NEAR(taken[COL_BASAL_AREA], 3.26f, 0.01f);
    EXPECT_NEAR(Calc_Volume(&rec, rec.ct_row, 17.5f), 2.0f, 1e-4f);
    EXPECT_NEAR(Calc_StemCount(&rec, rec.ct_row, 17.5f), 5.78f, 0.01f);
    EXPECT_NEAR(Calc_BasalArea(&rec, rec.ct_row, 17.5f), 0.18f, 0.01f);
    EXPECT_NEAR(Calc_UtilDBH(&rec, rec.ct_row, 17.5f), 20.0f, 0.01f);
}

// A stand's volume at each level a table shows, as it shows it: total 0.0+
// and 7.5+, merchantable 7.5+, 12.5+ to 37.5+ and the user's limit, whole
// m3/ha in metric and whole ft3/a in imperial (m3/ha x 35.32 / 2.471).
constexpr int kShownLevels = 10;
double ShownLevel(const Document_Output_Tables& rec, int r, int level, bool metric) {
    const float v = level == 0   ? rec.rows[r][COL_TOTAL_VOLUME]
                    : level == 1 ? rec.rows[r][COL_TOTAL_VOLUME_75]
                    : level == 2 ? rec.rows[r][COL_MERCH_VOLUME_75]
                                 : rec.merch_rows[r][level - 3];
    // (Printed without decimals: to the nearest, a half to the even unit.)
    const float shown = metric ? v : v * (35.32f / 2.471f);
    return std::nearbyint(shown);
}
const char* const kLevelNames[kShownLevels] = {
    "total 0.0+", "total 7.5+", "merchantable 7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+", "37.5+", "user"};

// The line of the stand after the commercial thinning: the second of the
// two lines at the thinning height and one age.
int LineAfterThinning(const Document_Output_Tables& rec) {
    int ct = -1;
    for (int i = 1; i < rec.num_rows; ++i)
        if (std::fabs(rec.row_height[i] - rec.input.CTHt) < 1e-3f && rec.row_age[i] == rec.row_age[i - 1]) ct = i;
    return ct;
}

// The removal row holds at every level the stand before the thinning less
// the stand after it as the tables show the two; 0 where the stand after
// holds more at that level (the tables note such a rise); and never more
// than it holds at the level below (where the stand after holds more small
// wood than before, so that a level's loss shows a unit above the loss of
// the level below it: the tables say so). The user's limit inside a class
// lies between the class's edges.
void ExpectRemovalIsBeforeLessAfter(const Document_Output_Tables& rec, bool metric) {
    const int ct = LineAfterThinning(rec);
    ASSERT_GT(ct, 0);
    const float f = metric ? 1.0f : 35.32f / 2.471f;
    // The removal's volume in the classes from the 5 cm class `first` up
    // (class i holds 5 i - 2.5 to 5 i + 2.5 cm), as shown.
    auto removedFrom = [&](int first) -> double {
        float v = 0.0f;
        for (int i = first; i < 19; ++i) v += rec.rows[rec.ct_row][COL_STOCK_TABLE + i];
        return std::nearbyint(v * f);
    };
    const float util = rec.input.util;
    const int cls = static_cast<int>(std::ceil((util - 2.5f) / 5.0f));  // the class whose upper edge reaches it
    const bool onEdge = util == 5.0f * static_cast<float>(cls) + 2.5f;
    double taken[kShownLevels];
    for (int level = 0; level < kShownLevels; ++level) {
        const double before = ShownLevel(rec, ct - 1, level, metric), after = ShownLevel(rec, ct, level, metric);
        double want = std::max(before - after, 0.0);
        if (level == kShownLevels - 1 && util < 7.5f)
            want = std::clamp(before - after, taken[1], taken[0]);
        else if (level == kShownLevels - 1 && !onEdge)
            want = std::clamp(before - after, removedFrom(cls + 1), removedFrom(cls));
        else if (level == kShownLevels - 1)
            want = removedFrom(cls + 1);
        else if (level > 0)
            want = std::min(want, taken[level - 1]);
        taken[level] = ShownLevel(rec, rec.ct_row, level, metric);
        EXPECT_EQ(taken[level], want) << kLevelNames[level] << ": " << before << " before, " << after << " after";
    }
}

// Coastal Douglas-fir at site indices 20 to 40, 1,200 planted, spaced to 800
// and thinned to 450 at 16 m (52.5 ft), at user limits on a class edge
// (17.5 cm), inside the 20 cm class (20), inside the 10 cm class (10) and
// below 7.5 cm (5). (Whole cubic metres converted to imperial moved in steps
// of 14.3 ft3/a: 472 removed between 2,365 and 1,883; the levels from 12.5
// cm were the unrounded loss, a unit off what the shown figures give.)
TEST_F(SampleDatabaseTest, TheRemovalIsBeforeLessAfterInEitherUnitSystem) {
    for (const float si : {20.0f, 25.0f, 30.0f, 35.0f, 40.0f}) {
        for (const float util : {17.5f, 20.0f, 10.0f, 5.0f}) {
            for (const bool metric : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "site index " << si << ", user limit " << util << (metric ? ", metric" : ", imperial"));
                auto s = ThinnedDouglasFir(si, util);
                Metric = metric ? 1 : 0;
                s->Run();
                Metric = 1;
                if (s->rec.ct_height_overflow) continue;
                ExpectRemovalIsBeforeLessAfter(s->rec, metric);
            }
        }
    }
}

// The same over thinned stands of every species the database thins: each
// site index it tables, planted densities, spacing or none, both thinning
// levels and the three thinning heights, by age and by height, in both
// unit systems. (Coastal hemlock planted at 1,500 and thinned at 21 m holds
// 288.50 m3/ha of total 7.5+ volume before the thinning: printed 288, a
// half to the even unit; rounded away from 0 the removal was a unit over.)
TEST_F(SampleDatabaseTest, TheRemovalIsBeforeLessAfterInEveryThinnedStand) {
    struct Species {
        const char* code;
        std::vector<float> siteIndices;
        float lowestHeight;  // the first of its three thinning heights, 5 m apart
    };
    const Species species[] = {
        {"FDC ", {15, 20, 30, 40}, 16}, {"HWC ", {10, 20, 35, 39}, 16}, {"SS  ", {10, 20, 35}, 16},
        {"CWC ", {15, 30}, 16},         {"BA  ", {15, 30}, 16},         {"PLI ", {10, 25}, 14},
        {"SW  ", {12, 24}, 14},         {"LW  ", {15, 25}, 14},
    };
    int thinned = 0;
    for (const Species& sp : species) {
        for (const float si : sp.siteIndices) {
            for (const float est : {1200.0f, 1500.0f, 2000.0f}) {
                for (const float trt : {0.0f, 700.0f}) {
                    for (const float ctrt : {400.0f, 600.0f}) {
                        for (int h = 0; h < 3; ++h) {
                            for (const int report : {int{REPORT_BY_AGE}, 2}) {
                                for (const bool metric : {true, false}) {
                                    auto s = Stand();
                                    s->AddSpecies(sp.code, 100.0f, si, 'P');
                                    InRcd& in = s->rec.input;
                                    in.report_type = static_cast<int16_t>(report);
                                    in.Est = est;
                                    in.Trt = trt;
                                    in.CTrt = ctrt;
                                    in.CTHt = sp.lowestHeight + 5.0f * static_cast<float>(h);
                                    in.range_from = 0.0f;
                                    in.range_to = report == REPORT_BY_AGE ? 250.0f : 50.0f;
                                    in.range_step = report == REPORT_BY_AGE ? 10.0f : 2.0f;
                                    in.util = 20.0f;
                                    Metric = metric ? 1 : 0;
                                    s->Run();
                                    Metric = 1;
                                    if (s->rec.ct_height_overflow || LineAfterThinning(s->rec) < 1) continue;
                                    SCOPED_TRACE(testing::Message()
                                                 << sp.code << " site index " << si << ", " << est << " planted, "
                                                 << trt << " spaced, thinned to " << ctrt << " at " << in.CTHt << " m, "
                                                 << (report == 2 ? "by height" : "by age")
                                                 << (metric ? ", metric" : ", imperial"));
                                    ExpectRemovalIsBeforeLessAfter(s->rec, metric);
                                    ++thinned;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(thinned, 0);
}

// Tables start at bare ground: a table by age from 0 starts at age 0.
TEST_F(SampleDatabaseTest, TableByAgeStartsAtAgeZero) {
    auto s = Stand();
    s->AddSpecies("FDC ", 100.0f, 30.0f, 'P');
    s->rec.input.Est = 1200.0f;  // a planting density of the database
    s->rec.input.range_from = 0.0f;
    s->Run();
    const Document_Output_Tables& rec = s->rec;
    ASSERT_GE(rec.num_rows, 3);
    EXPECT_EQ(rec.rows_below_db, 0);
    EXPECT_FLOAT_EQ(rec.row_age[0], 0.0f);
    EXPECT_FLOAT_EQ(rec.row_age[1], 10.0f);
    // At planting: the trees planted (self-thinning N = (1200^-2 + (126750
    // h^-1.6)^-2)^-1/2 is 1200 within a stem below 3 m), no volume, the
    // planting stock's height.
    EXPECT_NEAR(rec.rows[0][7], 1200.0f, 2.0f);
    EXPECT_LT(rec.rows[0][2], 0.5f);
    EXPECT_NEAR(rec.row_height[0], 0.30f, 1e-3f);  // the stock height of FDC
    EXPECT_GT(rec.row_height[1], rec.row_height[0]);
}

// A thinning height between the database's heights (18 m: the database thins
// FDC at 16, 21 and 26 m, and reads the 16 m tables) as the batch passes it,
// without the dialogs' limits: the rows at the thinning show the stand
// before and after it, and the removal row what was taken. The note asked
// before the run names both heights; the run leaves 16 m in the record.
TEST_F(SampleDatabaseTest, ThinningBetweenDatabaseHeightsShowsBeforeAndAfter) {
    auto s = Stand();
    s->AddSpecies("FDC ", 100.0f, 30.0f, 'P');
    InRcd& in = s->rec.input;
    in.Est = 1200.0f;
    in.CTrt = 400.0f;
    in.CTHt = 18.0f;
    in.range_from = 0.0f;
    UpdateStockingAge(&s->rec);
    char note[STANDSIM_CT_MOVED_TEXT_SIZE];
    EXPECT_STREQ(GetCTHeightMovedWarning(note, &s->rec),
                 "Commercial thinning height of 18.0m lies between the database's thinning heights; the thinning is "
                 "modelled at the nearest, 16.0m");
    StandSim(SpeciesDbFolder, &s->rec, 1);
    const Document_Output_Tables& rec = s->rec;
    ASSERT_EQ(rec.ct_height_overflow, 0);
    EXPECT_FLOAT_EQ(+in.CTHt, 16.0f);
    EXPECT_STREQ(GetCTHeightMovedWarning(note, &rec), "");
    int ct = -1;
    for (int i = 1; i < rec.num_rows; ++i) {
        if (rec.row_height[i] == in.CTHt) ct = i;
    }
    ASSERT_GT(ct, 0);
    // Before: N(16) = (1200^-2 + (126750 x 16^-1.6)^-2)^-1/2 = 937 stems;
    // after: the residual 400.
    EXPECT_NEAR(rec.rows[ct - 1][7], 937.0f, 3.0f);
    EXPECT_NEAR(rec.rows[ct][7], 400.0f, 2.0f);
    EXPECT_GT(rec.rows[ct - 1][2], rec.rows[ct][2] + 1.0f);
    EXPECT_NEAR(rec.row_age[ct - 1], rec.row_age[ct], 1e-3f);
    EXPECT_FLOAT_EQ(rec.row_age[ct], +in.ct_age);
    const int removal = rec.ct_row;
    EXPECT_FLOAT_EQ(rec.rows[removal][0], 16.0f);
    // Of the 537 trees the stand lost, those the volume taken holds.
    EXPECT_LE(rec.rows[removal][7], rec.rows[ct - 1][7] - rec.rows[ct][7] + 1.0f);
    EXPECT_GT(rec.rows[removal][7], 0.0f);
}

// Lodgepole pine, site index 20, 1,600 planted, thinned to 500: the
// database thins it at 14, 19 and 24 m only. A stored height below, at,
// between or above them (as a project file may hold it) is thinned at the
// database height the note names, and the record keeps that height: the
// table is the stand thinned at it, byte for byte, with the stand before
// the thinning and after it (the residual 500) at that height, and the
// removal row keyed by it. Before: the database's tables of 1,200 and
// 2,500 planted, N(h) = (Est^-2 + (165000 h^-1.6)^-2)^-1/2, taken 400/1300
// of the way: 1,075 and 1,739 give 1,279 at 14 m; 933 and 1,276 give 1,039
// at 19 m; 778 and 945 give 829 at 24 m.
TEST_F(SampleDatabaseTest, AThinningHeightOffTheDatabaseHeightsIsThinnedAtTheHeightSaid) {
    const std::string range = " the database's thinning heights (14.0m to 24.0m); the thinning is modelled at the ";
    const struct {
        float stored, used, before;
        std::string note;
    } cases[] = {
        {5.0f, 14.0f, 1279.0f, "Commercial thinning height of 5.0m lies below" + range + "lowest, 14.0m"},
        {14.0f, 14.0f, 1279.0f, ""},
        {16.0f, 14.0f, 1279.0f,
         "Commercial thinning height of 16.0m lies between the database's thinning heights; the thinning is "
         "modelled at the nearest, 14.0m"},
        {17.0f, 19.0f, 1039.0f,
         "Commercial thinning height of 17.0m lies between the database's thinning heights; the thinning is "
         "modelled at the nearest, 19.0m"},
        {24.0f, 24.0f, 829.0f, ""},
        {30.0f, 24.0f, 829.0f, "Commercial thinning height of 30.0m lies above" + range + "highest, 24.0m"},
    };
    auto make = [&](float ctht) {
        auto s = Stand();
        s->AddSpecies("PLI ", 100.0f, 20.0f, 'P');
        InRcd& in = s->rec.input;
        in.Est = 1600.0f;
        in.CTrt = 500.0f;
        in.CTHt = ctht;
        in.range_from = 0.0f;
        in.range_to = 100.0f;
        UpdateStockingAge(&s->rec);
        return s;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto s = make(c.stored);
        char note[STANDSIM_CT_MOVED_TEXT_SIZE];
        EXPECT_EQ(std::string(GetCTHeightMovedWarning(note, &s->rec)), c.note);
        StandSim(SpeciesDbFolder, &s->rec, 1);
        const Document_Output_Tables& rec = s->rec;
        ASSERT_EQ(rec.ct_height_overflow, 0);
        EXPECT_FLOAT_EQ(+rec.input.CTHt, c.used);
        EXPECT_STREQ(GetCTHeightMovedWarning(note, &rec), "");

        int ct = -1;
        for (int i = 1; i < rec.num_rows; ++i) {
            if (rec.row_height[i] == c.used) ct = i;
        }
        ASSERT_GT(ct, 0);
        EXPECT_NEAR(rec.row_height[ct - 1], c.used, 1e-4f);
        EXPECT_NEAR(rec.rows[ct - 1][7], c.before, 3.0f);
        EXPECT_NEAR(rec.rows[ct][7], 500.0f, 3.0f);
        EXPECT_FLOAT_EQ(rec.row_age[ct], +rec.input.ct_age);
        EXPECT_FLOAT_EQ(rec.rows[rec.ct_row][0], c.used);

        auto at = make(c.used);
        StandSim(SpeciesDbFolder, &at->rec, 1);
        ASSERT_EQ(rec.num_rows, at->rec.num_rows);
        ASSERT_EQ(rec.ct_row, at->rec.ct_row);
        for (int i = 0; i <= rec.ct_row; ++i) {
            ASSERT_EQ(rec.row_height[i], at->rec.row_height[i]) << i;
            ASSERT_EQ(rec.row_age[i], at->rec.row_age[i]) << i;
            ASSERT_EQ(std::memcmp(rec.rows[i], at->rec.rows[i], sizeof(float) * OUTPUT_COLUMNS), 0) << i;
        }
    }
}

// The pre-pass derives the fertiliser response from the table without the
// commercial thinning: fertiliser at 35-45 years with a thinning at 21 m gives
// the response (volume gain, treated heights) of the same stand unthinned.
// Derived from the thinned table instead, the gain is about half as large.
TEST_F(SampleDatabaseTest, FertiliserResponseComesFromTheUnthinnedTable) {
    auto make = [&](bool thin) {
        auto s = Stand();
        s->AddSpecies("FDC ", 100.0f, 30.0f, 'P');
        InRcd& in = s->rec.input;
        in.Est = 1200.0f;
        in.range_from = 0.0f;
        in.range_to = 100.0f;
        in.fert_status = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 35.0f;
        in.fert[0].fert_end = 45.0f;
        in.fert[0].fert_effect = 100.0f;
        in.species[0].velmora_fert = 1;
        if (thin) {
            in.CTrt = 400.0f;
            in.CTHt = 21.0f;
        }
        s->Run();
        return s;
    };
    auto thinned = make(true);
    auto open = make(false);
    ASSERT_EQ(thinned->rec.ct_height_overflow, 0);
    EXPECT_FLOAT_EQ(+thinned->rec.input.CTHt, 21.0f);
    const float gain = open->rec.fert_volume_gain[0][0];
    ASSERT_GT(gain, 0.0f);
    EXPECT_FLOAT_EQ(thinned->rec.fert_volume_gain[0][0], gain);
    // Same treated heights at the same ages (the thinning adds two rows).
    int compared = 0;
    for (int i = 0; i < thinned->rec.num_rows; ++i) {
        for (int j = 0; j < open->rec.num_rows; ++j) {
            if (thinned->rec.row_age[i] == open->rec.row_age[j] && thinned->rec.row_age[i] >= 50.0f) {
                EXPECT_FLOAT_EQ(thinned->rec.row_height[i], open->rec.row_height[j]) << thinned->rec.row_age[i];
                ++compared;
            }
        }
    }
    EXPECT_GE(compared, 5);
}

TEST_F(SampleDatabaseTest, ReducedRunGivesTheSameRows) {
    auto full = Stand();
    full->AddSpecies("SW  ", 100.0f, 20.0f, 'P');
    full->Run(1);
    auto reduced = Stand();
    reduced->AddSpecies("SW  ", 100.0f, 20.0f, 'P');
    reduced->Run(0);
    ASSERT_EQ(full->rec.num_rows, reduced->rec.num_rows);
    for (int i = 0; i < full->rec.num_rows; ++i) {
        for (int c = 0; c < 100; ++c) EXPECT_EQ(full->rec.rows[i][c], reduced->rec.rows[i][c]);
        EXPECT_EQ(full->rec.mai_rows[i][2], reduced->rec.mai_rows[i][2]);
    }
}

// Genetic worth of 20 % (selection age 12, rotation 60) for a species.
void GiveGeneticWorth(SPECIES_DESC& sp) {
    sp.gw_flag = 1;
    sp.gw_gain = 20.0f;
    sp.gw_selection_age = 12.0f;
    sp.gw_rotation_age = 60.0f;
}

// One fertiliser application at 30 years (to 60, fully effective) with
// the species' own response.
void FertiliseAt30(InRcd& in, SPECIES_DESC& sp) {
    in.fert_status = 1;
    in.num_fert = 1;
    in.fert[0].Fert_Start = 30.0f;
    in.fert[0].fert_end = 60.0f;
    in.fert[0].fert_effect = 100.0f;
    sp.velmora_fert = 1;
}

// One species planted at `est` stems/ha, rows every 5 years from 10 to 100.
// `retained` % of the old crown cover kept by variable retention (edge
// 500 m/ha, residual height 20 m), none when 0; when `fertilise`, one
// application at 20 years (to 30, 80 % effective) with the built-in response.
void RunRetentionStand(SampleStand& s, const char* code, float si, float est, float retained, bool fertilise) {
    s.AddSpecies(code, 100.0f, si, 'P');
    InRcd& in = s.rec.input;
    in.Est = est;
    in.range_from = 10.0f;
    in.range_to = 100.0f;
    in.range_step = 5.0f;
    if (fertilise) {
        in.fert_status = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 20.0f;
        in.fert[0].fert_end = 30.0f;
        in.fert[0].fert_effect = 80.0f;
        in.species[0].velmora_fert = 1;
    }
    if (retained > 0.0f) {
        in.vraf = 1;
        in.vraf_percent = retained;
        in.vraf_edge = 500.0f;
        in.vraf_height = 20.0f;
    }
    s.Run();
}

// The retention factor's lower limit c35 holds a retained stand at or above
// that share of its unretained twin's volume, row by row (heavy retention
// puts the factor's upper limit, 1 - P/100, below it, so the stand sits at
// the floor).
TEST_F(SampleDatabaseTest, RetentionHoldsAStandAtItsFloorAgainstItsTwin) {
    const struct {
        const char* code;
        float si, est, retained, floor;  // floor: c35 of the species' group
    } cases[] = {
        {"FDC ", 15.0f, 2500.0f, 99.0f, 0.2782462f},
        {"FDC ", 15.0f, 2500.0f, 80.0f, 0.2782462f},
        {"FDC ", 15.0f, 2500.0f, 50.0f, 0.2782462f},
        {"PLI ", 15.0f, 1600.0f, 99.0f, 0.304878f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.retained));
        auto twin = Stand();
        auto retained = Stand();
        RunRetentionStand(*twin, c.code, c.si, c.est, 0.0f, false);
        RunRetentionStand(*retained, c.code, c.si, c.est, c.retained, false);
        const Document_Output_Tables& a = twin->rec;
        const Document_Output_Tables& b = retained->rec;
        ASSERT_EQ(a.num_rows, b.num_rows);
        ASSERT_GT(a.num_rows, 10);
        for (int i = 0; i < a.num_rows; ++i) {
            ASSERT_EQ(a.row_age[i], b.row_age[i]) << i;
            ASSERT_GT(a.rows[i][2], 0.0f) << "age " << a.row_age[i];
            EXPECT_GE(b.rows[i][2] / a.rows[i][2], c.floor - 1e-5f) << "age " << a.row_age[i];
        }
    }
}

// The fertiliser's pre-run builds the stand as the run does, retention
// included, so an application reads the crown cover of the retained stand:
// with most of the old crown cover kept it lies below 30 % where the
// twin's does not, and the built-in response is cut by a quarter. (The
// fertilised retained stand can then fall below c35 of its fertilised
// twin, though the retention factor itself never does.)
TEST_F(SampleDatabaseTest, FertiliserOnARetainedStandReadsTheRetainedCrownCover) {
    // Douglas-fir, site index 15, at 20 years: between the rows at 15.7
    // years (19 %) and 31.5 years (33 %), times the 80 % effectiveness.
    const float tableShare = 0.01f * (19.0f + (33.0f - 19.0f) * (20.0f - 15.7f) / (31.5f - 15.7f)) * 0.80f;
    for (const float retainedPct : {99.0f, 80.0f}) {
        SCOPED_TRACE(retainedPct);
        auto twin = Stand();
        auto retained = Stand();
        RunRetentionStand(*twin, "FDC ", 15.0f, 2500.0f, 0.0f, true);
        RunRetentionStand(*retained, "FDC ", 15.0f, 2500.0f, retainedPct, true);
        const FertState& t = twin->rec.fert_state[0];
        const FertState& r = retained->rec.fert_state[0];
        // No crown length cut for either stand (none between 0 and 40 %).
        ASSERT_FALSE(t.crown_length > 0.0f && t.crown_length < 40.0f);
        ASSERT_FALSE(r.crown_length > 0.0f && r.crown_length < 40.0f);
        EXPECT_GE(t.crown_cover, 30.0f);
        EXPECT_LT(r.crown_cover, 30.0f);
        EXPECT_NEAR(twin->rec.fert_response_pct[0][0], tableShare, 1e-5f);
        EXPECT_NEAR(retained->rec.fert_response_pct[0][0], 0.75f * tableShare, 1e-5f);
    }
}

TEST_F(SampleDatabaseTest, TreatedStandEndsAtTheTopOfItsTable) {
    // Genetic gain and fertiliser make the stand reach the table's top
    // height earlier; yearly rows run on to where it does, none past it.
    for (bool fertilise : {false, true}) {
        SCOPED_TRACE(fertilise);
        auto s = Stand();
        s->AddSpecies("FDC ", 100.0f, 40.0f, 'P');
        InRcd& in = s->rec.input;
        in.range_from = 10.0f;
        in.range_to = 300.0f;
        in.range_step = 1.0f;
        SPECIES_DESC& sp = in.species[0];
        GiveGeneticWorth(sp);
        if (fertilise) FertiliseAt30(in, sp);
        s->Run();
        Document_Output_Tables& rec = s->rec;
        ASSERT_EQ(rec.offsets_applied, 1);
        const int n = rec.num_rows;
        ASSERT_GT(n, 10);
        EXPECT_EQ(rec.ct_row, n);
        EXPECT_EQ(rec.range_outside_db, 1);
        for (int i = 0; i < n; ++i) {
            ASSERT_GT(rec.rows[i][2], 0.0f) << "row " << i << " age " << rec.row_age[i];
        }
        EXPECT_EQ(rec.rows[n][2], 0.0f);
        // The next year's treated height lies beyond the table's top.
        const float nextAge = rec.row_age[n - 1] + 1.0f + rec.stock_age_shift[0];
        const float lastHeight = rec.row_height[n - 1];
        float lower = 0.0f, upper = 0.0f;
        GenerateMidTable(SpeciesDbFolder, 0, &rec, &lower, &upper);
        EXPECT_LE(lastHeight, upper);
        EXPECT_GT(lastHeight, upper - 1.0f);
        EXPECT_GT(ST_calcHeight(&rec, 0, nextAge, 0, 1), upper);
    }
}

// The genetic gain a run realises belongs to that run: a stand without
// genetic worth, run on the record after one with it, realises none,
// whether or not fertiliser sends it through the pre-pass.
TEST_F(SampleDatabaseTest, RealisedGeneticGainIsNotTakenOverByTheNextStand) {
    for (bool fertilise : {false, true}) {
        SCOPED_TRACE(fertilise);
        auto s = Stand();
        s->AddSpecies("FDC ", 100.0f, 34.0f, 'P');
        InRcd& in = s->rec.input;
        SPECIES_DESC& sp = in.species[0];
        GiveGeneticWorth(sp);
        s->Run();
        ASSERT_GT(s->rec.gw_gain_realised[0], 0.0f);
        sp.gw_flag = 0;
        if (fertilise) FertiliseAt30(in, sp);
        s->Run();
        EXPECT_EQ(s->rec.gw_gain_realised[0], 0.0f);
    }
}

TEST_F(SampleDatabaseTest, RequestsOutsideTheDatabase) {
    auto s = Stand();
    s->AddSpecies("FDC ", 100.0f, 30.0f, 'P');
    s->rec.input.range_from = 400.0f;
    s->rec.input.range_to = 500.0f;
    s->Run();
    EXPECT_EQ(s->rec.num_rows, 0);
    EXPECT_EQ(s->rec.range_outside_db, 1);

    // A thinning above what the tables reach (the limits not applied):
    // lodgepole pine of site index 10 never reaches the database's highest
    // thinning height, 24 m, in 300 years. A height above it is thinned at
    // 24 m (and said so before the run), which overflows in turn: the
    // overflow note names the height the run used.
    for (float stored : {24.0f, 90.0f}) {
        SCOPED_TRACE(stored);
        auto t = Stand();
        t->AddSpecies("PLI ", 100.0f, 10.0f, 'P');
        UpdateStockingAge(&t->rec);
        t->rec.input.CTrt = 500.0f;
        t->rec.input.CTHt = stored;
        char note[STANDSIM_CT_MOVED_TEXT_SIZE];
        GetCTHeightMovedWarning(note, &t->rec);
        EXPECT_EQ(std::string(note), stored == 24.0f ? ""
                                                     : "Commercial thinning height of 90.0m lies above the database's "
                                                       "thinning heights (14.0m to 24.0m); the thinning is modelled "
                                                       "at the highest, 24.0m");
        StandSim(SpeciesDbFolder, &t->rec, 1);
        EXPECT_EQ(t->rec.ct_height_overflow, 1);
        EXPECT_GT(t->rec.num_rows, 0);
        EXPECT_EQ(t->rec.rows[t->rec.ct_row][0], 0.0f);  // no removal row
        char text[STANDSIM_CT_OVERFLOW_TEXT_SIZE];
        GetCTOverFlowError(text, &t->rec);
        EXPECT_EQ(std::strncmp(text, "           Commercial thinning height of 24.0m exceeds", 53), 0) << text;
    }
}

}  // namespace
namespace {

// What a commercial thinning leaves on the ground is what it cut less what
// was taken away: T - V, where T is the removal row's total volume and V its
// 12.5+ merchantable volume. The wood of trees below 7.5 cm (T - T75) goes
// to the 5 cm debris class; the 7.5+ wood not taken away (T75 - V) half to
// the 5 cm and half to the 15 cm class. The stands' mortality columns are
// the same before and after the thinning, so the periodic recruitment at
// the thinning is the thinning's alone. Figures of the removal rows, each
// the stand before less the stand after in whole m3 as the table shows
// them:
// - coastal Douglas-fir, site index 30, 1,200 planted, spaced to 800,
//   thinned to 450 at 16 m: T 33, T75 33, V 149 - 123 = 26 (149.005 and
//   122.869): 0 + 3.5 and 3.5;
// - coastal hemlock, site index 28, 1,500 planted, thinned to 500 at 16 m:
//   T 55, T75 54, V 122 - 97 = 25 (122.168 and 96.565): 1 + 14.5 and 14.5;
// - lodgepole pine, site index 20, 1,600 planted, thinned to 500 at 14 m
//   (almost none of it merchantable): T 42, T75 39, V 54 - 54 = 0 (54.081
//   and 53.515): 3 + 19.5 and 19.5.
// (Booking the 7.5+ wood twice gave 10.30 and 3.43 m3/ha for the first.)
TEST_F(SampleDatabaseTest, ThinningLeavesWhatItCutLessWhatWasTakenAway) {
    struct Case {
        const char* code;
        float si, est, trt, ctrt, ctht;
        float T, T75, V;  // the removal row's, as the table shows them
    } cases[] = {
        {"FDC ", 30, 1200, 800, 450, 16, 33, 33, 26},
        {"HWC ", 28, 1500, 0, 500, 16, 55, 54, 25},
        {"PLI ", 20, 1600, 0, 500, 14, 42, 39, 0},
    };
    // The user's utilisation level changes none of it: V is the 12.5+
    // volume taken at every level.
    for (const Case& c : cases) {
        for (float util : {12.5f, 17.5f, 27.5f}) {
            SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(util));
            auto s = Stand();
            s->AddSpecies(c.code, 100.0f, c.si, 'P');
            InRcd& in = s->rec.input;
            in.Est = c.est;
            in.Trt = c.trt;
            in.CTrt = c.ctrt;
            in.CTHt = c.ctht;
            in.range_from = 0.0f;
            in.range_to = 200.0f;
            in.util = util;
            s->Run();
            const Document_Output_Tables& rec = s->rec;
            ASSERT_EQ(rec.ct_height_overflow, 0);
            int ct = -1;
            for (int i = 1; i < rec.num_rows; ++i) {
                if (rec.row_height[i] == in.CTHt) ct = i;
            }
            ASSERT_GT(ct, 0);
            const float* removal = rec.rows[rec.ct_row];
            ASSERT_FLOAT_EQ(removal[COL_TOTAL_VOLUME], c.T);
            ASSERT_FLOAT_EQ(removal[COL_TOTAL_VOLUME_75], c.T75);
            ASSERT_NEAR(rec.merch_rows[rec.ct_row][0], c.V, 1e-3f);
            for (int k = 0; k < DBH_CLASSES; ++k)
                ASSERT_NEAR(rec.rows[ct][34 + k], rec.rows[ct - 1][34 + k], 1e-4f) << k;

            const float* added = rec.cwd_periodic_volume[ct];
            const float left75 = c.T75 - c.V;
            EXPECT_NEAR(added[0], (c.T - c.T75) + left75 / 2.0f, 2e-3f);
            EXPECT_NEAR(added[1], left75 / 2.0f, 2e-3f);
            float all = 0.0f;
            for (int k = 0; k < DBH_CLASSES; ++k) all += added[k];
            EXPECT_NEAR(all, c.T - c.V, 2e-3f);
        }
    }
}

// The first cohort entry (row, entry) where two records' lists of species 0
// differ in age or in any class, over every row and entry of the tables;
// "none" when they agree byte for byte.
std::string FirstCohortDifference(const Document_Output_Tables& a, const Document_Output_Tables& b) {
    for (int r = 0; r < OUTPUT_ROWS; ++r) {
        for (int k = 0; k < CWD_COHORTS; ++k) {
            const bool same = std::memcmp(&a.cwd_cohort_age[0][r][k], &b.cwd_cohort_age[0][r][k], sizeof(float)) == 0 &&
                              std::memcmp(a.cwd_cohort_volume[0][r][k], b.cwd_cohort_volume[0][r][k],
                                          sizeof(float) * DBH_CLASSES) == 0;
            if (!same) return "row " + std::to_string(r) + ", entry " + std::to_string(k);
        }
    }
    return "none";
}

// A full run into tables an earlier full run wrote leaves in them what it
// leaves in tables no run has written: its own lists, and 0 wherever the
// earlier run's lists were longer or in rows it no longer has.
TEST_F(SampleDatabaseTest, CohortListsOfAnEarlierRunLeaveNothingBehind) {
    struct Settings {
        float rate, from, step, to = 250.0f;
    };
    struct Case {
        const char* name;
        Settings earlier, later;
    } cases[] = {
        {"decay, then none: shorter lists in the same rows", {0.04f, 10.0f, 1.0f}, {0.0f, 10.0f, 1.0f}},
        {"rows from 10, then from 60 years: fewer rows", {0.04f, 10.0f, 1.0f}, {0.04f, 60.0f, 1.0f}},
        {"yearly rows, then every 10 years", {0.04f, 10.0f, 1.0f}, {0.04f, 10.0f, 10.0f}},
        {"to 100 years, then to 200", {0.04f, 10.0f, 1.0f, 100.0f}, {0.04f, 10.0f, 1.0f, 200.0f}},
    };
    auto apply = [](SampleStand& s, const Settings& set) {
        InRcd& in = s.rec.input;
        in.cwd_coefs[0] = set.rate;
        in.range_from = set.from;
        in.range_to = set.to;
        in.range_step = set.step;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reused = Stand();
        auto fresh = Stand();
        for (SampleStand* s : {reused.get(), fresh.get()}) {
            s->AddSpecies("PLI ", 100.0f, 20.0f, 'P');
            s->rec.input.Est = 1600.0f;
        }
        apply(*reused, c.earlier);
        reused->Run();
        apply(*reused, c.later);
        reused->Run();
        apply(*fresh, c.later);
        fresh->Run();
        ASSERT_EQ(reused->rec.num_rows, fresh->rec.num_rows);
        EXPECT_EQ(FirstCohortDifference(reused->rec, fresh->rec), "none");
    }
}

}  // namespace
