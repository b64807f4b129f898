// The benchmark stands (engine/bench/sample_stands.h) on the sample species database,
// compared bit for bit with reference checksums: every value a run reports
// (the rows it counts and the thinning's removal row, with their snag,
// debris, cohort and mortality lines, the factor tables, the response
// curves and the input record as the run leaves it). A change that is meant
// to be faster must leave every checksum as it is.
//
// To remake the references after an intended change of the results, run the
// test program with STANDSIM_WRITE_REFERENCE=1 once and review the diff.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "sample_stands.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace {

class Hash {
public:
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <class T> void Value(const T& v) { Bytes(&v, sizeof v); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

class ReferenceStands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::strncpy(SpeciesDbFolder, SUITE_BINARY_DIR "/bin", SPECBASE_DSPEC_SIZE - 1);
        loaded_ = GetSpecies(SpeciesDbFolder) != 0;
        engine_ = new Vexlor_Engine(nullptr, nullptr, nullptr, 0);
        bench::g_engine = engine_;
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
        bench::g_engine = nullptr;
    }
    void SetUp() override {
        if (!std::filesystem::exists(SUITE_BINARY_DIR "/bin/YieldTbl.Dbf")) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(loaded_) << SpecLastError();
        Metric = Display_CT = CT_PrePost = PCT_PrePost = 1;
        gw_gain_type = 1;
    }

    // Runs the stand twice from the same inputs (as the benchmark's loop
    // does) and checksums what the second run reports.
    static std::uint64_t Run(bench::Stand& stand, int mode) {
        stand.Finish();
        const InRcd input = stand.rec.input;
        StandSim(SpeciesDbFolder, &stand.rec, mode);
        stand.rec.input = input;
        StandSim(SpeciesDbFolder, &stand.rec, mode);
        return Checksum(stand.rec, mode != 0);
    }
    static std::uint64_t Checksum(const Document_Output_Tables& rec, bool full) {
        Hash h;
        const InRcd& in = rec.input;
        h.Value(in);
        h.Value(rec.range_outside_db);
        h.Value(rec.ct_height_overflow);
        h.Value(rec.rows_below_db);
        h.Value(rec.num_rows);
        h.Value(rec.ct_row);
        const bool removal = in.CTHt > 0.0f && !rec.ct_height_overflow;
        const int n = rec.ct_row + (removal ? 1 : 0);
        const int ns = in.num_species;
        for (int r = 0; r < n; ++r) {
            h.Bytes(rec.rows[r], sizeof(float) * OUTPUT_COLUMNS);
            h.Value(rec.row_age[r]);
            h.Value(rec.row_height[r]);
            h.Bytes(rec.mai_rows[r], sizeof(float) * MAI_COLUMNS);
            h.Bytes(rec.merch_rows[r], sizeof(float) * MERCH_COLUMNS);
            h.Value(rec.lumber_recovery[r]);
            for (int s = 0; s < ns; ++s) {
                h.Bytes(rec.lumber_by_species[s][r], sizeof(float) * LUMBER_COLUMNS);
                h.Bytes(rec.logs_by_species[s][r], sizeof(float) * LOG_GRADES);
            }
            if (!full) continue;
            h.Bytes(rec.snag_rows[r], sizeof(float) * DBH_CLASSES);
            h.Bytes(rec.cwd_cum_volume[r], sizeof(float) * DBH_CLASSES);
            h.Bytes(rec.cwd_cum_number[r], sizeof(float) * DBH_CLASSES);
            h.Value(rec.mort_rows[r]);
            h.Value(rec.cwd_periodic_number[r]);
            h.Value(rec.cwd_periodic_volume[r]);
            h.Value(rec.cwd_volume_less_decay[r]);
            for (int s = 0; s < ns; ++s) {
                // Each row's cohort list up to and with its end mark.
                for (int k = 0; k < 200; ++k) {
                    const float age = rec.cwd_cohort_age[s][r][k];
                    h.Value(age);
                    h.Bytes(rec.cwd_cohort_volume[s][r][k], sizeof(float) * DBH_CLASSES);
                    if (age == -1.0f) break;
                }
            }
        }
        for (int s = 0; s < ns; ++s) {
            h.Value(rec.fert_offset_count[s]);
            for (int i = 0; i < rec.fert_offset_count[s] && i < FERT_OFFSET_POINTS; ++i) {
                h.Value(rec.fert_offset_curve[s].height[i]);
                h.Value(rec.fert_offset_curve[s].offset[i]);
            }
            h.Value(rec.fert_volume_gain[s]);
            h.Value(rec.fert_response_pct[s]);
            h.Value(rec.vraf_factors[s]);
            h.Value(rec.dwb_factors[s]);
            h.Value(rec.oaf_factors[s]);
            h.Value(rec.gw_gain_realised[s]);
            h.Value(rec.stock_age_shift[s]);
        }
        h.Value(rec.fert_state);
        h.Value(rec.pct_removed_stems);
        h.Value(rec.ct_merch_volume);
        h.Value(rec.offsets_applied);
        h.Value(rec.vraf_limits_exceeded);
        return h.value();
    }

    static bool loaded_;
    static Vexlor_Engine* engine_;
};

bool ReferenceStands::loaded_ = false;
Vexlor_Engine* ReferenceStands::engine_ = nullptr;

TEST_F(ReferenceStands, EveryValueAsBefore) {
    using bench::Part;
    std::map<std::string, std::uint64_t> got;
    for (int mode : {1, 0}) {
        const std::string m = mode ? "full" : "reduced";
        auto thin = [](bench::Stand& st) {
            st.rec.input.Trt = 800.0f;
            st.rec.input.CTrt = 500.0f;
            st.rec.input.CTHt = 21.0f;
        };
        {
            bench::Stand st({{"FDC ", 100, 30}});
            got["one species " + m] = Run(st, mode);
        }
        {
            bench::Stand st({{"FDC ", 100, 30}});
            thin(st);
            got["one species thinned " + m] = Run(st, mode);
        }
        {
            bench::Stand st({{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}});
            thin(st);
            got["three species thinned " + m] = Run(st, mode);
        }
        {
            bench::Stand st({{"FDI ", 70, 20}, {"DR  ", 30, 25}});
            bench::SetAllAdjustments(st, false);
            got["all adjustments two species " + m] = Run(st, mode);
        }
        {
            bench::Stand st({{"FDI ", 100, 20}});
            bench::SetAllAdjustments(st, true);
            got["all adjustments thinned " + m] = Run(st, mode);
        }
    }
    const std::string path = SUITE_TEST_DATA_DIR "/reference_stands.txt";
    const char* write = std::getenv("STANDSIM_WRITE_REFERENCE");
    if (write && *write == '1') {
        std::ofstream out(path);
        for (const auto& [name, h] : got) out << std::hex << h << " " << name << "\n";
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::map<std::string, std::uint64_t> want;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::uint64_t h = 0;
        ls >> std::hex >> h;
        std::string name;
        std::getline(ls >> std::ws, name);
        want[name] = h;
    }
    ASSERT_EQ(want.size(), got.size());
    for (const auto& [name, h] : got) EXPECT_EQ(h, want[name]) << name;
}

}  // namespace

// A run without the dead wood, for a table that shows none of it: every
// other figure of the full run to the bit (the checksum of the live figures
// the full run is held to above), the dead-wood tables as the run before it
// left them, and a full run after it builds them as a full run after a
// full run does. Each stand runs
// after another one's full run and its own, as a batch runs them, by
// height and by age, one and three species, thinned and with every
// adjustment.
TEST_F(ReferenceStands, ARunWithoutDeadWoodGivesEveryOtherFigureOfTheFullRun) {
    struct Case {
        const char* name;
        std::initializer_list<bench::Part> parts;
        bool thinned, adjusted, byHeight;
    };
    const Case cases[] = {
        {"one species", {{"FDC ", 100, 30}}, false, false, false},
        {"one species thinned by height", {{"FDC ", 100, 30}}, true, false, true},
        {"three species thinned", {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, false, false},
        {"all adjustments two species", {{"FDI ", 70, 20}, {"DR  ", 30, 25}}, false, true, false},
        {"all adjustments thinned", {{"FDI ", 100, 20}}, true, true, false},
    };
    auto make = [](const Case& c) {
        auto st = std::make_unique<bench::Stand>(c.parts);
        InRcd& in = st->rec.input;
        if (c.adjusted) bench::SetAllAdjustments(*st, c.thinned);
        for (int s = 0; s < in.num_species; ++s) bench::SetDefaultDeadWoodCoefs(in, s);
        if (c.thinned && !c.adjusted) {
            in.Trt = 800.0f;
            in.CTrt = 500.0f;
            in.CTHt = 21.0f;
        }
        if (c.byHeight) {
            in.report_type = 0;  // rows by top height
            in.range_from = 5.0f;
            in.range_to = 40.0f;
            in.range_step = 1.0f;
        }
        st->Finish();
        return st;
    };
    // The other stand's full run, then this stand's on the same record, as
    // a batch runs its stands.
    auto after = [&](const Case& c, const Case& before) {
        auto st = make(before);
        StandSim(SpeciesDbFolder, &st->rec, STANDSIM_RUN_FULL);
        st->rec.input = make(c)->rec.input;
        st->Finish();
        return st;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Case& before = &c == &cases[0] ? cases[1] : cases[0];
        auto full = after(c, before);
        StandSim(SpeciesDbFolder, &full->rec, STANDSIM_RUN_FULL);
        const std::uint64_t liveWant = Checksum(full->rec, false);
        const std::uint64_t allWant = Checksum(full->rec, true);

        auto without = after(c, before);
        Document_Output_Tables& rec = without->rec;
        // The dead-wood tables as the other stand's run left them.
        auto deadWood = [&rec] {
            std::vector<float> cells;
            auto add = [&cells](const float* from, std::size_t n) { cells.insert(cells.end(), from, from + n); };
            for (int r = 0; r < OUTPUT_ROWS; ++r) {
                for (float* const* t : {rec.snag_rows, rec.cwd_cum_volume, rec.cwd_cum_number}) add(t[r], DBH_CLASSES);
                add(rec.cwd_periodic_number[r], DBH_CLASSES);
                add(rec.cwd_periodic_volume[r], DBH_CLASSES);
                add(rec.cwd_volume_less_decay[r], DBH_CLASSES);
                add(rec.mort_rows[r], MORT_COLUMNS);
            }
            return cells;
        };
        const std::vector<float> left = deadWood();
        const InRcd input = rec.input;
        StandSim(SpeciesDbFolder, &rec, STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD);
        EXPECT_EQ(Checksum(rec, false), liveWant) << "a live figure differs from the full run's";
        ASSERT_GT(rec.num_rows, 10);
        EXPECT_TRUE(deadWood() == left) << "the run wrote into the dead-wood tables";
        rec.input = input;
        StandSim(SpeciesDbFolder, &rec, STANDSIM_RUN_FULL);
        EXPECT_EQ(Checksum(rec, true), allWant) << "the full run after it differs from a full run alone";
    }
}

// With the real species database and site-index libraries, a run after the
// first allocates nothing either (look-ups find species, option sets and
// table groups without building strings).
TEST_F(ReferenceStands, RunsOnTheSampleDatabaseAllocateNothing) {
    bench::Stand one({{"FDC ", 100, 30}});
    bench::Stand three({{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}});
    bench::Stand adjusted({{"FDI ", 70, 20}, {"DR  ", 30, 25}});
    three.rec.input.Trt = 800.0f;
    three.rec.input.CTrt = 500.0f;
    three.rec.input.CTHt = 21.0f;
    bench::SetAllAdjustments(adjusted, false);
    for (bench::Stand* st : {&one, &three, &adjusted}) {
        st->Finish();
        const InRcd input = st->rec.input;
        for (int mode : {STANDSIM_RUN_FULL, STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD, STANDSIM_RUN_REDUCED}) {
            StandSim(SpeciesDbFolder, &st->rec, mode);  // the first run sets up everything once
            st->rec.input = input;
            allocation_count::Start();
            StandSim(SpeciesDbFolder, &st->rec, mode);
            EXPECT_EQ(allocation_count::Stop(), 0) << st->rec.input.species[0].code << " mode " << mode;
            st->rec.input = input;
        }
    }
}
namespace {

// Red alder with every adjustment collapses (no trees left) before 250
// years; the adjustments give some dead trees back on the way, and the
// snags summed over deaths of both signs ended a hair below 0 there
// (-2e-7), which every table printed "-0". No snag figure is below 0, nor
// a negative zero.
TEST_F(ReferenceStands, RedAlderAfterItsCollapseHasNoNegativeSnags) {
    int collapsed = 0;
    for (const float si : {13.0f, 16.0f, 19.0f}) {
        SCOPED_TRACE(si);
        bench::Stand st({{"DR  ", 100, si}});
        bench::SetAllAdjustments(st, false);
        st.rec.input.range_to = 250.0f;
        st.rec.input.range_step = 10.0f;
        st.Finish();
        StandSim(SpeciesDbFolder, &st.rec, 1);
        for (int r = 0; r < st.rec.num_rows; ++r) {
            if (st.rec.rows[r][COL_TREES] == 0.0f) ++collapsed;
            for (int c = 0; c < DBH_CLASSES; ++c) {
                EXPECT_FALSE(std::signbit(st.rec.snag_rows[r][c])) << st.rec.row_age[r] << " class " << c;
                EXPECT_FALSE(std::signbit(st.rec.cwd_cum_volume[r][c])) << st.rec.row_age[r] << " class " << c;
            }
        }
    }
    EXPECT_GT(collapsed, 3);  // the rows after the collapse are there
}

}  // namespace
