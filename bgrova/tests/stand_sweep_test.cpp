// Stands as a forester reads their tables: real runs on the sample species
// database, read through bgrova's column catalogue (every entry, by its
// source, as the batch program writes it). A seeded set of stands over every
// species of the database and every treatment keeps the rules no table may
// break; a few named stands hold the figures worked by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch_catalogue.h"
#include "sample_stands.h"
#include "formatter_engine_link.h"
#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "vexlor.h"

namespace {

Vexlor_Engine* g_engine = nullptr;

// One species of a stand.
struct Species {
    std::string code;
    float comp;
    float siteIndex;
};

// The inputs of a stand that the tests vary; the rest are the defaults of a
// new stand (by age, 10 to 150 years every 10, 17.5 cm user limit).
struct Inputs {
    std::vector<Species> species;
    char regen = 'P';
    float density = 1500.0f;
    short zone = 0;
    float pct = 0.0f;                      // pre-commercial density, 0: none
    float ctHeight = 0.0f, ctLeft = 0.0f;  // commercial thinning, 0: none
    float oaf1 = 1.0f, oaf2 = 1.0f;
    bool dwb = false, agents = false, gain = false, fertiliser = false, deadWood = false;
    bool speciesAgentList = false;  // the species' built-in agents, their switch clear (red alder's "ALDER")
    bool retention = false;
    float retained = 0.0f, edge = 0.0f, retainedHeight = 0.0f;
    // Formula edge: group and crown sizes (m2), dispersed share (%); a
    // negative group size means the edge above is used as it stands.
    float groupM2 = -1.0f, crownM2 = 0.0f, dispersed = 0.0f;
    float lastAge = 150.0f;  // the table's last age
    float firstAge = 10.0f, step = 10.0f;
};

// A stand's working record, run with the inputs given.
class StandRun {
public:
    explicit StandRun(const Inputs& x) {
        bench::StartByAgeRecord(rec, g_engine, x.step);
        InRcd& in = rec.input;
        in.range_from = x.firstAge;
        in.range_to = x.lastAge;
        in.Est = x.density;
        in.Trt = x.pct;
        in.CTHt = x.ctHeight;
        in.CTrt = x.ctLeft;
        in.oaf1 = x.oaf1;
        in.oaf2 = x.oaf2;
        in.regen_type = x.regen;
        in.geo.bgc_zone = x.zone;
        for (const Species& s : x.species) AddSpecies(s, x);
        Treat(x);
        UpdateStockingAge(&rec);
        UpdateEstTrt(&rec);
        StandSim(SpeciesDbFolder, &rec, 1);
    }
    ~StandRun() { release_output_tables(rec); }
    StandRun(const StandRun&) = delete;
    StandRun& operator=(const StandRun&) = delete;

    // The value of a source at a row as bgrova writes it (metric); false
    // when the cell is blank.
    bool Value(int row, int source, float* v) {
        short list[1] = {0};
        short count = 0;
        ColumnSelection sel(list, &count, batch_columns, batch_column_groups, batch_column_sets);
        return sel.LookupColumnValue(&rec, row, source, v, rec.input.util);
    }
    float Column(int row, int entry) {
        float v = 0.0f;
        return Value(row, batch_columns[entry].source, &v) ? v : 0.0f;
    }
    // The rows written: the table's and the commercial thinning's removal.
    std::vector<int> Rows() const {
        std::vector<int> rows;
        for (int r = 0; r < rec.num_rows && r < OUTPUT_ROWS; ++r) rows.push_back(r);
        if (rec.input.CTHt > 0.0f && !rec.ct_height_overflow && rec.ct_row >= rec.num_rows && rec.ct_row < OUTPUT_ROWS)
            rows.push_back(rec.ct_row);
        return rows;
    }

    Document_Output_Tables rec{};

private:
    void AddSpecies(const Species& s, const Inputs& x) {
        InRcd& in = rec.input;
        SPECIES_DESC& sp = in.species[in.num_species++];
        bench::EnterSpecies(sp, *g_engine, s.code.c_str(), s.comp, s.siteIndex, x.regen);
        Adjust_SI(&sp, x.regen);
    }
    void Treat(const Inputs& x) {
        InRcd& in = rec.input;
        for (int s = 0; s < in.num_species; ++s) {
            SPECIES_DESC& sp = in.species[s];
            if (x.deadWood) bench::SetDefaultDeadWoodCoefs(in, s);
            if (x.agents) {
                InitSpecOAFAgent(&sp, 0);
                sp.custom_oaf = 1;
            } else if (x.speciesAgentList) {
                InitSpecOAFAgent(&sp, 0);
            }
            if (x.gain) bench::SetDefaultGeneticWorth(sp);
            if (x.fertiliser) sp.velmora_fert = 1;
        }
        if (x.deadWood) in.thin_to_snag = 1;
        if (x.agents) {
            InitOAFAgents(&in, 0);
            in.custom_oaf = 1;
            in.oaf_agent[0].flags |= 1;
            in.oaf_agent[1].flags |= 2;
        }
        if (x.dwb) {
            in.dwb = 1;
            in.decay = in.waste = in.breakage = 1;
        }
        if (x.fertiliser) {
            in.fert_status = 1;
            in.num_fert = 1;
            in.fert[0].Fert_Start = 30.0f;
            in.fert[0].fert_end = 40.0f;
            in.fert[0].fert_effect = 100.0f;
        }
        if (x.retention) {
            in.vraf = 1;
            in.vraf_percent = x.retained;
            in.vraf_edge = x.edge;
            in.vraf_height = x.retainedHeight;
            if (x.groupM2 >= 0.0f) {
                // The formula edge, worked as the programs work it before a run.
                in.vraf_calctype = 1;
                in.vraf_aggsize = x.groupM2;
                in.vraf_dispsize = x.crownM2;
                in.vraf_regr_combo = x.dispersed;
                float edge = 0.0f, cover = 0.0f;  // the record is packed: its fields take no pointers
                Vraf_UpdateFormEdge(&rec, &in.species[0], x.retained, x.retainedHeight, x.groupM2, x.crownM2,
                                    x.dispersed, 0, &edge, &cover);
                in.vraf_edge = edge;
                in.vraf_percent = cover;
            }
        }
    }
};

class StandSweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::strncpy(SpeciesDbFolder, SUITE_BINARY_DIR "/bin", SPECBASE_DSPEC_SIZE - 1);
        loaded_ = GetSpecies(SpeciesDbFolder) != 0;
        g_engine = new Vexlor_Engine(nullptr, nullptr, nullptr, 0);
        LinkFormatterToEngine(nullptr);
        ResetBatchColumnCatalogue();
    }
    static void TearDownTestSuite() {
        delete g_engine;
        g_engine = nullptr;
    }
    void SetUp() override {
        if (!std::filesystem::exists(SUITE_BINARY_DIR "/bin/YieldTbl.Dbf")) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(loaded_) << SpecLastError();
        Metric = Display_CT = CT_PrePost = PCT_PrePost = 1;
        gw_gain_type = 1;
    }
    static bool loaded_;
};
bool StandSweep::loaded_ = false;

// bgrova's entries: gross volume and the volumes by limit (total 0.0+ and
// 7.5+, merchantable 12.5+ to 32.5+; gross volume is no level of them: it
// is compared with the total volume 0.0+, and with and without retention),
// tree counts by limit.
constexpr int kVolumesByLimit[] = {2, 3, 4, 5, 6, 7, 8, 9};
constexpr int kGrossEntry = 2, kTotalEntry = 3;
constexpr int kTreesByLimit[] = {52, 53, 54, 55, 56, 57, 58};
constexpr int kClasses = 19;
constexpr int kStockMerch = 157, kPerTreeMerch = 177, kDeadHeight = 197, kDeadDbhg = 200;

// The largest tree of a stand's own table: the largest volume per tree of a
// diameter class that holds trees, over every row.
float LargestTree(StandRun& s) {
    float largest = 0.0f;
    for (int r : s.Rows()) {
        const float* row = s.rec.rows[r];
        for (int k = 0; k < kClasses; ++k)
            if (row[COL_STAND_TABLE + k] > 0.001f)
                largest = std::max(largest, row[COL_STOCK_TABLE + k] / row[COL_STAND_TABLE + k]);
    }
    return largest;
}

// --- named stands ----------------------------------------------------------------

// A one-species planted stand; two-letter codes carry their trailing blanks
// as in the species database ("BL  ").
Inputs Planted(std::string code, float si, float density) {
    code.resize(4, ' ');
    Inputs x;
    x.species = {{code, 100.0f, si}};
    x.density = density;
    return x;
}

// YC has no retention equation group: retaining half the area leaves half
// the stand, in every column, not the whole stand's volume on half the
// trees.
TEST_F(StandSweep, RetentionOfASpeciesWithoutEquationsHalvesTheStandWithTheArea) {
    Inputs x = Planted("YC", 18.0f, 1500.0f);
    StandRun whole(x);
    x.retention = true;
    x.retained = 50.0f;
    x.edge = 0.0f;
    x.retainedHeight = 20.0f;
    StandRun half(x);
    ASSERT_GT(whole.rec.num_rows, 8);
    ASSERT_EQ(half.rec.num_rows, whole.rec.num_rows);
    // Gross and the volumes by limit (1-4), basal area (5), trees (7), the
    // lumber (12-17), the stand and stock tables (41-79), the logs (80-87)
    // and the dead trees (22).
    std::vector<int> columns = {1, 2, 3, 4, 5, 7, 22};
    for (int c = 12; c <= 17; ++c) columns.push_back(c);
    for (int c = 41; c <= 87; ++c) columns.push_back(c);
    for (int r = 0; r < whole.rec.num_rows; ++r) {
        ASSERT_EQ(half.rec.row_age[r], whole.rec.row_age[r]);
        for (int c : columns)
            EXPECT_NEAR(half.rec.rows[r][c], 0.5f * whole.rec.rows[r][c], 1e-3f + 1e-4f * whole.rec.rows[r][c])
                << "age " << whole.rec.row_age[r] << " column " << c;
        for (int e : kVolumesByLimit) EXPECT_NEAR(half.Column(r, e), 0.5f * whole.Column(r, e), 0.01f) << e;
    }
    // At 100 years (row 9) the stand holds 272 m3/ha and 759 trees without
    // retention; with it 136 m3/ha, and the stand description's adjustment
    // is the area share, 0.50.
    EXPECT_FLOAT_EQ(whole.rec.row_age[9], 100.0f);
    EXPECT_NEAR(whole.rec.rows[9][COL_TOTAL_VOLUME], 272.0f, 0.5f);
    EXPECT_NEAR(whole.rec.rows[9][COL_TREES], 759.0f, 0.5f);
    EXPECT_NEAR(half.rec.rows[9][COL_TOTAL_VOLUME], 136.0f, 0.5f);
    EXPECT_NEAR(GetVRAF(&half.rec, 0, 100.0f), 0.5f, 1e-4f);
}

// BL under formula retention at a low site index (30 % retained, all of it
// dispersed: an edge of 6,900 m/ha): the VRAF rises with the stand's
// height, so the trees it gives back outnumber a young period's deaths.
// The dead trees' mean height and diameter stay those of the trees booked
// (taken back by the period's shares they fell to -0.2 m at 10 years and to
// -0.8 m and -3.5 cm at 20).
TEST_F(StandSweep, RetentionNeverMakesADeadTreeSizeNegative) {
    Inputs x = Planted("BL", 12.0f, 1800.0f);
    x.zone = 6;  // ICH
    x.retention = true;
    x.retained = 30.0f;
    x.retainedHeight = 40.0f;
    x.groupM2 = 2.0f;
    x.crownM2 = 1.0f;
    x.dispersed = 100.0f;
    StandRun s(x);
    ASSERT_GT(s.rec.num_rows, 8);
    const float edge = s.rec.input.vraf_edge;  // the record is packed
    ASSERT_GT(edge, 6000.0f);                  // the dispersed trees' edge
    for (int r : s.Rows()) {
        const float* row = s.rec.rows[r];
        ASSERT_GT(row[COL_DEAD_TREES], 0.0f);
        for (int c = COL_DEAD_TREES; c < COL_STAND_TABLE; ++c)
            EXPECT_GE(row[c], 0.0f) << "row " << r << " column " << c;
        const float height = s.Column(r, kDeadHeight), dbhg = s.Column(r, kDeadDbhg);
        EXPECT_GE(height, 0.0f) << "age " << s.rec.row_age[r];
        EXPECT_GE(dbhg, 0.0f) << "age " << s.rec.row_age[r];
        // Dead trees no taller than the stand's top height.
        EXPECT_LE(height, s.rec.row_height[r] + 1.0f) << "age " << s.rec.row_age[r];
    }
}

// Gross volume (all the wood) is never below total volume 0.0+, in the
// table and in bgrova's entries, in every row written (the first row that
// breaks it is reported).
void CheckGrossNotBelowTotal(StandRun& s) {
    for (int r : s.Rows()) {
        const float* row = s.rec.rows[r];
        const bool table = row[COL_GROSS_VOLUME] >= row[COL_TOTAL_VOLUME] - 0.01f;
        const bool entries = s.Column(r, kGrossEntry) >= s.Column(r, kTotalEntry) - 0.01f;
        EXPECT_TRUE(table && entries) << "row " << r << ", age " << s.rec.row_age[r] << ": gross "
                                      << row[COL_GROSS_VOLUME] << " (" << s.Column(r, kGrossEntry) << "), total "
                                      << row[COL_TOTAL_VOLUME] << " (" << s.Column(r, kTotalEntry) << ")";
        if (!table || !entries) return;
    }
}

// Retention by formula at every share from none to all, in each equation
// group (FDC, HW through BA, PLI, SW): the VRAF's lower limit lifts the
// volumes above the area share at heavy retention, and gross volume follows
// them (left at the halfway value it fell below the total, from about 70 %
// retained on).
TEST_F(StandSweep, GrossVolumeNeverFallsBelowTotalAtAnyRetention) {
    for (const char* code : {"FDC", "BA", "PLI", "SW"}) {
        for (float retained :
             {0.0f, 10.0f, 30.0f, 50.0f, 60.0f, 70.0f, 75.0f, 80.0f, 85.0f, 90.0f, 95.0f, 99.0f, 100.0f}) {
            Inputs x = Planted(code, 15.0f, 1000.0f);
            x.retention = true;
            x.retained = retained;
            x.retainedHeight = 10.0f;
            x.groupM2 = 2000.0f;
            x.crownM2 = 20.0f;
            x.dispersed = 0.0f;
            SCOPED_TRACE(std::string(code) + ", " + std::to_string(retained) + " % retained");
            StandRun s(x);
            if (retained < 100.0f) {
                ASSERT_GT(s.rec.num_rows, 8);
            }
            CheckGrossNotBelowTotal(s);
        }
    }
}

// BA planted at site index 15, 1,000 stems, 90 % retained in groups of
// 2,000 m2: the upper limit of the VRAF, 1 - 0.9 = 0.1, lies below its
// lower limit c35 = 0.226638 of the HW group, so every row's VRAF is
// 0.226638 and every volume, gross as total, ends at 0.226638 of the stand
// without retention: 172 m3/ha at 80 years becomes 39 (gross was left at
// 28, the halfway value (0.1 + 0.226638) / 2 of it, below the total).
TEST_F(StandSweep, HeavyRetentionScalesGrossVolumeWithTheTotal) {
    Inputs x = Planted("BA", 15.0f, 1000.0f);
    StandRun whole(x);
    x.retention = true;
    x.retained = 90.0f;
    x.retainedHeight = 10.0f;
    x.groupM2 = 2000.0f;
    x.crownM2 = 20.0f;
    x.dispersed = 0.0f;
    StandRun kept(x);
    ASSERT_GT(whole.rec.num_rows, 8);
    ASSERT_EQ(kept.rec.num_rows, whole.rec.num_rows);
    ASSERT_FLOAT_EQ(whole.rec.row_age[7], 80.0f);
    EXPECT_NEAR(whole.rec.rows[7][COL_GROSS_VOLUME], 172.0f, 0.5f);
    EXPECT_NEAR(whole.rec.rows[7][COL_TOTAL_VOLUME], 172.0f, 0.5f);
    const float vraf = 0.226638f;
    for (int r = 0; r < whole.rec.num_rows; ++r) {
        for (int c : {COL_GROSS_VOLUME, COL_TOTAL_VOLUME, COL_TOTAL_VOLUME_75})
            EXPECT_NEAR(kept.rec.rows[r][c], vraf * whole.rec.rows[r][c], 1e-3f + 1e-4f * whole.rec.rows[r][c])
                << "age " << whole.rec.row_age[r] << " column " << c;
    }
    EXPECT_NEAR(kept.Column(7, kGrossEntry), 39.0f, 0.5f);
    EXPECT_NEAR(kept.Column(7, kTotalEntry), 39.0f, 0.5f);
}

// Natural EP at 8,000 stems: at 20 years no tree has reached 12.5 cm (a
// thousandth of a tree in the stand table), so the merchantable volume per
// tree is 0, not 3 m3 over 0.001 trees.
TEST_F(StandSweep, VolumePerTreeWithoutAWholeTreeIsZero) {
    Inputs x = Planted("EP", 17.0f, 8000.0f);
    x.regen = 'N';
    x.zone = 12;  // SBS
    StandRun s(x);
    ASSERT_GT(s.rec.num_rows, 2);
    ASSERT_FLOAT_EQ(s.rec.row_age[1], 20.0f);
    const float* row = s.rec.rows[1];
    EXPECT_LT(s.rec.merch_rows[1][0], 0.5f);  // under half a m3 of 12.5 cm and over
    EXPECT_GT(row[COL_STOCK_TOTAL], 2.5f);    // 3 m3 in the 10 cm class
    EXPECT_LT(Calc_StemCount(&s.rec, 1, 12.5f), 0.01f);
    EXPECT_EQ(WholeTrees125(row), 0.0f);
    EXPECT_EQ(s.Column(1, kPerTreeMerch), 0.0f);
    EXPECT_NEAR(s.Column(1, kStockMerch), s.rec.merch_rows[1][0], 1e-6f);
    // Later rows: the 12.5+ volume over whole trees of 12.5 cm and over.
    for (int r = 2; r < s.rec.num_rows; ++r) {
        const float* rr = s.rec.rows[r];
        float trees = std::round(rr[COL_TREES]);
        for (int k = 0; k < 3; ++k) trees -= std::round(rr[COL_STAND_TABLE + k]);
        float volume = 0.0f;
        for (int k = 3; k < kClasses; ++k) volume += rr[COL_STOCK_TABLE + k];
        EXPECT_NEAR(s.Column(r, kStockMerch), volume, 1e-3f) << r;
        EXPECT_NEAR(s.Column(r, kPerTreeMerch), trees > 0.0f ? volume / trees : 0.0f, 1e-5f) << r;
    }
}

// --- the sweep -----------------------------------------------------------------------

// A small generator of our own: the same stands on every platform.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : s_(seed) {}
    std::uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<std::uint32_t>(s_ >> 16);
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 10001) / 10000.0f; }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::uint64_t s_;
};

// The regeneration letters, planted or natural, a species' tables allow.
std::string AllowedRegeneration(const std::string& code) {
    SPECIES_DESC sp{};
    std::memcpy(sp.code, code.data(), std::min<size_t>(code.size(), 4));
    GetOptName(sp.code, &sp.options);
    const int mask = GetRegenTypes(sp.code, &sp.options);
    std::string letters;
    for (int i = 0; i < NUM_REGENTYPES && i < SPECBASE_MAX_REGENTYPES; ++i)
        if ((mask & regen_types[i].mask) && (regen_types[i].code == 'P' || regen_types[i].code == 'N'))
            letters += regen_types[i].code;
    return letters;
}

Inputs DrawStand(Draw& d, const std::vector<std::string>& codes, int index) {
    Inputs x;
    // Every species leads a stand in turn; a third of the stands mix in a
    // second one.
    const std::string& lead = codes[static_cast<size_t>(index) % codes.size()];
    if (d.Chance(33)) {
        const std::string& other = codes[static_cast<size_t>(d.Below(static_cast<int>(codes.size())))];
        const float comp = std::round(d.Uniform(50.0f, 90.0f));
        x.species = {{lead, comp, d.Uniform(8.0f, 38.0f)}};
        const std::string both = AllowedRegeneration(other);
        if (other != lead && both.find(AllowedRegeneration(lead)[0]) != std::string::npos) {
            x.species.push_back({other, 100.0f - comp, d.Uniform(8.0f, 38.0f)});
        } else {
            x.species[0].comp = 100.0f;
        }
    } else {
        x.species = {{lead, 100.0f, d.Uniform(8.0f, 38.0f)}};
    }
    const std::string regen = AllowedRegeneration(lead);
    x.regen = regen.empty() ? 'P' : regen[static_cast<size_t>(d.Below(static_cast<int>(regen.size())))];
    if (x.species.size() > 1 && AllowedRegeneration(x.species[1].code).find(x.regen) == std::string::npos)
        x.species.resize(1), x.species[0].comp = 100.0f;
    x.density = d.Uniform(400.0f, x.regen == 'N' ? 10000.0f : 3000.0f);
    x.zone = static_cast<short>(d.Below(15));
    if (d.Chance(25)) x.pct = d.Uniform(0.4f, 0.8f) * x.density;
    if (d.Chance(20)) {
        x.ctHeight = d.Uniform(15.0f, 30.0f);
        x.ctLeft = d.Uniform(200.0f, 600.0f);
    }
    if (d.Chance(25)) {
        x.oaf1 = d.Uniform(0.7f, 1.0f);
        x.oaf2 = d.Uniform(0.9f, 1.0f);
    }
    x.dwb = d.Chance(25);
    x.agents = d.Chance(15);
    x.gain = d.Chance(20);
    x.fertiliser = d.Chance(15);
    x.deadWood = d.Chance(50);
    if (d.Chance(50)) {
        x.retention = true;
        const float shares[] = {0.0f, 10.0f, 30.0f, 50.0f, 80.0f, 100.0f};
        x.retained = d.Chance(50) ? shares[d.Below(6)] : d.Uniform(0.0f, 100.0f);
        x.edge = d.Uniform(0.0f, 3000.0f);
        x.retainedHeight = d.Uniform(5.0f, 45.0f);
        if (d.Chance(40)) {
            x.groupM2 = d.Uniform(1.0f, 20000.0f);
            x.crownM2 = d.Uniform(1.0f, 200.0f);
            x.dispersed = d.Uniform(0.0f, 100.0f);
        }
    }
    return x;
}

std::string Describe(const Inputs& x) {
    std::string t;
    for (const Species& s : x.species)
        t += s.code + " " + std::to_string(s.comp) + "% SI " + std::to_string(s.siteIndex) + "; ";
    t += std::string("regen ") + x.regen + ", " + std::to_string(x.density) + "/ha, zone " + std::to_string(x.zone);
    if (x.pct > 0.0f) t += ", PCT " + std::to_string(x.pct);
    if (x.ctHeight > 0.0f) t += ", CT at " + std::to_string(x.ctHeight) + " m to " + std::to_string(x.ctLeft);
    if (x.oaf1 != 1.0f || x.oaf2 != 1.0f) t += ", OAF " + std::to_string(x.oaf1) + "/" + std::to_string(x.oaf2);
    if (x.dwb) t += ", DWB";
    if (x.agents) t += ", agents";
    if (x.gain) t += ", genetic worth";
    if (x.fertiliser) t += ", fertiliser";
    if (x.retention)
        t += ", retention " + std::to_string(x.retained) + "% edge " + std::to_string(x.edge) + " height " +
             std::to_string(x.retainedHeight) +
             (x.groupM2 >= 0.0f ? " (formula: groups " + std::to_string(x.groupM2) + " m2, crowns " +
                                      std::to_string(x.crownM2) + " m2, " + std::to_string(x.dispersed) + "% dispersed)"
                                : "");
    return t;
}

// No figure is below 0, nor a negative zero that a column would print "-0".
// Entries whose figures may be below 0: no yield figure; the decay, waste
// and breakage factor at 100 years, whose -1 says the factor is undefined
// there. (The economics are not run here and give no value.)
bool MaySignBelowZero(int entry) { return entry == 66; }

void CheckNoNegativeFigure(StandRun& s) {
    for (int r : s.Rows()) {
        for (int e = 0; e < kBatchColumnCount; ++e) {
            if (MaySignBelowZero(e)) continue;
            float v = 0.0f;
            if (!s.Value(r, batch_columns[e].source, &v)) continue;
            EXPECT_FALSE(std::signbit(v)) << batch_columns[e].name << " (" << e << "), row " << r << ": " << v;
        }
        float all = 0.0f;
        if (s.Value(r, CustomSource::VolumePerTree, &all)) {
            EXPECT_GE(all, 0.0f) << "row " << r;
        }
    }
}

void CheckOrderedByLimit(StandRun& s) {
    for (int r = 0; r < s.rec.num_rows; ++r) {
        // The table's own volumes: total 0.0+ and 7.5+, merchantable 7.5+,
        // then 12.5+ to 37.5+.
        const float* row = s.rec.rows[r];
        const float* merch = s.rec.merch_rows[r];
        const float byLimit[] = {row[COL_TOTAL_VOLUME],
                                 row[COL_TOTAL_VOLUME_75],
                                 row[COL_MERCH_VOLUME_75],
                                 merch[0],
                                 merch[1],
                                 merch[2],
                                 merch[3],
                                 merch[4],
                                 merch[5]};
        for (size_t i = 0; i + 1 < std::size(byLimit); ++i)
            EXPECT_LE(byLimit[i + 1], byLimit[i] + 0.01f) << "volume " << i + 1 << " by limit, row " << r;
        for (size_t i = 1; i + 1 < std::size(kVolumesByLimit); ++i)
            EXPECT_LE(s.Column(r, kVolumesByLimit[i + 1]), s.Column(r, kVolumesByLimit[i]) + 0.01f)
                << batch_columns[kVolumesByLimit[i + 1]].name << ", row " << r;
        for (size_t i = 0; i + 1 < std::size(kTreesByLimit); ++i)
            EXPECT_LE(s.Column(r, kTreesByLimit[i + 1]), s.Column(r, kTreesByLimit[i]) + 0.01f)
                << batch_columns[kTreesByLimit[i + 1]].name << ", row " << r;
    }
}

void CheckRetentionAddsNoVolume(StandRun& kept, StandRun& whole) {
    // Rows are paired by age and key, in their order: the two rows of a
    // thinning share both, the row before it first.
    auto same = [](const StandRun& a, int i, const StandRun& b, int j) {
        return a.rec.row_age[i] == b.rec.row_age[j] && a.rec.rows[i][COL_KEY] == b.rec.rows[j][COL_KEY];
    };
    for (int r = 0; r < kept.rec.num_rows; ++r) {
        int before = 0;
        for (int k = 0; k < r; ++k) before += same(kept, k, kept, r);
        int w = 0;
        for (; w < whole.rec.num_rows; ++w)
            if (same(whole, w, kept, r) && before-- == 0) break;
        if (w == whole.rec.num_rows) continue;
        for (int e : kVolumesByLimit)
            EXPECT_LE(kept.Column(r, e), whole.Column(w, e) + 0.01f)
                << batch_columns[e].name << " at age " << kept.rec.row_age[r];
    }
}

void CheckVolumePerTree(StandRun& s) {
    const float largest = LargestTree(s);
    auto within = [&](float v, const std::string& what, int r) {
        EXPECT_LE(v, largest * 1.0001f + 1e-4f) << what << ", row " << r << " (largest tree " << largest << ")";
    };
    for (int r : s.Rows()) {
        within(s.Column(r, kPerTreeMerch), batch_columns[kPerTreeMerch].name, r);
        float all = 0.0f;
        if (s.Value(r, CustomSource::VolumePerTree, &all)) within(all, "Avg. Vol./Tree", r);
    }
}

// The dead trees of a stand: their mean diameter is one its live trees
// had (never below 0, never above the largest live DBHg of any row), and
// from the row on which the live trees are gone every dead figure stays
// as it is while the dead trees do (no tree is left to die).
void CheckDeadTreesOfTheLiveStand(StandRun& s) {
    float largest = 0.0f;
    for (int r : s.Rows()) largest = std::max(largest, s.rec.rows[r][COL_DBHG]);
    const int deadEntries[] = {197, 198, 199, 200, 201};
    for (int r = 0; r < s.rec.num_rows; ++r) {
        const float dbhg = s.Column(r, kDeadDbhg);
        EXPECT_TRUE(dbhg >= 0.0f && dbhg <= largest + 0.05f)
            << "dead DBHg " << dbhg << " at age " << s.rec.row_age[r] << " (live up to " << largest << ")";
        if (r == 0 || s.rec.rows[r - 1][COL_TREES] > 0.0f) continue;
        if (s.rec.rows[r][COL_DEAD_TREES] != s.rec.rows[r - 1][COL_DEAD_TREES]) continue;
        for (int e : deadEntries)
            EXPECT_NEAR(s.Column(r, e), s.Column(r - 1, e), 1e-4f * std::fabs(s.Column(r - 1, e)) + 1e-5f)
                << batch_columns[e].name << " at age " << s.rec.row_age[r] << ", no live tree since the row before";
    }
}

// The dead trees as the batch columns show them (trees in whole trees,
// DBHg and basal area to 0.1): their basal area is what that many trees of
// that DBHg hold, n pi/4 DBHg^2, within the shown decimals (the figures
// each half a last digit either way), and the cumulative dead trees never
// fall from one row to the next.
void CheckDeadTreesAreOneSet(StandRun& s) {
    for (int r = 0; r < s.rec.num_rows; ++r) {
        const double n = std::round(s.Column(r, BatchEntry::MortalityDeadTrees));
        const double d = std::round(10.0 * s.Column(r, BatchEntry::MortalityDbhg)) / 10.0;
        const double ba = std::round(10.0 * s.Column(r, BatchEntry::MortalityBasalArea)) / 10.0;
        const double least = std::max(n - 0.5, 0.0) * std::pow(std::max(d - 0.05, 0.0), 2) / 12732.4 - 0.05;
        const double most = (n + 0.5) * std::pow(d + 0.05, 2) / 12732.4 + 0.05;
        EXPECT_TRUE(ba >= least && ba <= most)
            << "dead basal area " << ba << " m2/ha of " << n << " dead trees of " << d << " cm (they hold "
            << n * d * d / 12732.4 << ") at age " << s.rec.row_age[r];
        if (r > 0) {
            EXPECT_GE(s.Column(r, BatchEntry::MortalityDeadTrees), s.Column(r - 1, BatchEntry::MortalityDeadTrees))
                << "cumulative dead trees fall at age " << s.rec.row_age[r];
        }
    }
}

// Stands whose live trees all go: red alder under the alder agent (gone by
// 94 years) at OAF 1 from none to 99 %, and stands of every species under
// an OAF 2 of 50 and 40 % (factors 0.5 and 0.6: the stand is gone where
// 1 - (1 - factor) age / 100 reaches 0, at 200 and 250 years, where its
// table reaches so far), run to 300 years.
TEST_F(StandSweep, StandsThatDieOutKeepTheirDeadTrees) {
    std::vector<Inputs> stands;
    for (float oaf1 : {1.0f, 0.5f, 0.1f, 0.01f}) {
        for (float si : {15.0f, 20.0f, 30.0f}) {
            Inputs x = Planted("DR", si, 5000.0f);
            x.regen = 'N';
            x.oaf1 = oaf1;
            stands.push_back(x);
        }
    }
    for (int i = 0; i < GetNumSpecies(); ++i) {
        for (float oaf2 : {0.5f, 0.6f}) {
            Inputs x = Planted(GetSpeciesCodeN(i), i % 2 ? 15.0f : 25.0f, 1400.0f);
            const std::string regen = AllowedRegeneration(x.species[0].code);
            if (!regen.empty()) x.regen = regen[0];
            x.oaf2 = oaf2;
            x.deadWood = true;
            stands.push_back(x);
        }
    }
    int died = 0;
    for (Inputs& x : stands) {
        x.lastAge = 300.0f;
        SCOPED_TRACE(Describe(x));
        StandRun s(x);
        if (s.rec.num_rows <= 0) continue;
        for (int r = 1; r < s.rec.num_rows; ++r) {
            if (s.rec.rows[r][COL_TREES] == 0.0f && s.rec.rows[r - 1][COL_TREES] == 0.0f) {
                ++died;
                break;
            }
        }
        CheckNoNegativeFigure(s);
        CheckDeadTreesOfTheLiveStand(s);
        CheckDeadTreesAreOneSet(s);
        if (HasFailure()) break;
    }
    // The twelve red alder stands at least (the alder agent leaves no tree
    // from 94 years on); the others where their tables reach the age.
    EXPECT_GE(died, 12);
}

// Stands of a sweep of the batch program's input lines whose dead trees
// were no one set, run to 300 years, each species with its own agents
// (their switch clear: the alder agent alone acts, as in the batch
// program). S0001588: red alder, site index 20, natural 5,000/ha, OAF 1 of
// 99 % (a factor of 0.01): 50 dead trees of 9.8 cm, whose 0.38 m2/ha showed
// as 37.5, the basal area of the table's 5,000. S0007585: red alder, site index 20, 1,176 planted and spaced to
// 895, its fertiliser and genetic worth left out: the alder
// agent's collapse at 70-80 years books some 380 dead trees, whose basal
// area the table's did not hold (at 90 years 928 dead trees of 20.1 cm
// showed 12.8 m2/ha, where 928 trees of that DBHg hold 29.5).
// S0000633: lodgepole pine, site index 12, 1,348 planted, retaining no area
// but an edge of 9,104 m/ha at 32 m, yearly rows: the live trees rose
// (1,237 to 1,239) and the cumulative dead trees fell (111 to 109) from
// planting to 12 years.
TEST_F(StandSweep, DeadTreesOfSweptStandsAreOneSet) {
    struct Case {
        const char* line;
        Inputs x;
    };
    Inputs alder = Planted("DR", 20.0f, 5000.0f);
    alder.regen = 'N';
    alder.oaf1 = 0.01f;
    alder.speciesAgentList = true;
    Inputs spaced = Planted("DR", 20.0f, 1176.0f);
    spaced.pct = 895.0f;
    spaced.speciesAgentList = true;
    Inputs pine = Planted("PLI", 12.0f, 1348.0f);
    pine.retention = true;
    pine.retained = 0.0f;
    pine.edge = 9104.0f;
    pine.retainedHeight = 32.0f;
    pine.firstAge = 0.0f;
    pine.step = 1.0f;
    const Case cases[] = {{"S0001588", alder}, {"S0007585", spaced}, {"S0000633", pine}};
    for (Case c : cases) {
        SCOPED_TRACE(c.line);
        c.x.lastAge = 300.0f;
        c.x.deadWood = true;
        StandRun s(c.x);
        ASSERT_GT(s.rec.num_rows, 10);
        CheckDeadTreesAreOneSet(s);
        CheckDeadTreesOfTheLiveStand(s);
    }
}

TEST_F(StandSweep, GeneratedStandsKeepTheTablesRules) {
    std::vector<std::string> codes;
    for (int i = 0; i < GetNumSpecies(); ++i) codes.emplace_back(GetSpeciesCodeN(i));
    ASSERT_GE(codes.size(), 10u);
    Draw d(20261216);
    const int stands = 400;
    int run = 0, retained = 0;
    for (int i = 0; i < stands; ++i) {
        const Inputs x = DrawStand(d, codes, i);
        SCOPED_TRACE(Describe(x));
        StandRun s(x);
        if (s.rec.num_rows <= 0) continue;
        ++run;
        CheckNoNegativeFigure(s);
        CheckOrderedByLimit(s);
        CheckVolumePerTree(s);
        CheckGrossNotBelowTotal(s);
        CheckDeadTreesOfTheLiveStand(s);
        CheckDeadTreesAreOneSet(s);
        if (x.retention) {
            ++retained;
            Inputs without = x;
            without.retention = false;
            StandRun whole(without);
            CheckRetentionAddsNoVolume(s, whole);
        }
        if (HasFailure()) break;  // one stand's faults are enough to read
    }
    EXPECT_GE(run, stands * 9 / 10);
    EXPECT_GE(retained, run / 3);
}

}  // namespace
