// The benchmark stands (engine/bench) on the sample species database,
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
#include <string>

#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace {

struct Part {
    const char* code;
    float comp, si;
};

class Hash {
public:
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) { Bytes(&v, sizeof v); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

class ReferenceStands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::strncpy(_DSpec, SUITE_BINARY_DIR "/bin", SPECBASE_DSPEC_SIZE - 1);
        loaded_ = GetSpecies(_DSpec) != 0;
        engine_ = new Vexlor_Engine(nullptr, nullptr, nullptr, 0);
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        if (!std::filesystem::exists(SUITE_BINARY_DIR "/bin/YieldTbl.Dbf")) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(loaded_) << SpecLastError();
        Metric = Display_CT = CT_PrePost = PCT_PrePost = 1;
        gw_gain_type = 1;
    }

    // The benchmark's stand: planted, by age 10 to 150 every 5, 1500 stems.
    void Make(std::initializer_list<Part> parts) {
        std::memset(static_cast<void*>(&rec), 0, sizeof rec);
        allocate_output_tables(rec, true);
        rec.si_engine = engine_;
        InRcd& in = rec.input;
        in.report_type = REPORT_BY_AGE;
        in.linear_rows = 1;
        in.range_from = 10.0f;
        in.range_to = 150.0f;
        in.range_step = 5.0f;
        in.oaf1 = 1.0f;
        in.oaf2 = 1.0f;
        in.util = 17.5f;
        in.Est = 1500.0f;
        in.regen_type = 'P';
        for (const Part& p : parts) {
            SPECIES_DESC& sp = in.species[in.num_species++];
            const size_t len = std::min<size_t>(std::strlen(p.code), 4);
            std::memcpy(sp.code, p.code, len);
            std::memcpy(sp.SCd, p.code, len);
            sp.curve = static_cast<int16_t>(engine_->SI_CodeToCurveIndex(p.code, 'P'));
            sp.comp = p.comp;
            sp.site_index = p.si;
            sp.regen = 'P';
            sp.stock_height = GetDefaultStockHeight(p.code);
            GetOptName(p.code, &sp.options);
        }
    }
    // The adjustment benchmark's settings: every adjustment on.
    void AllAdjustments() {
        InRcd& in = rec.input;
        in.Trt = 800.0f;
        for (int s = 0; s < in.num_species; ++s) {
            SPECIES_DESC& sp = in.species[s];
            float coef[4];
            getsnagcoefs(sp.code, coef);
            for (int k = 0; k < 4; ++k) in.snag_coefs[s][k] = coef[k];
            float rate = 0.0f;
            getcwdcoefs(sp.code, &rate);
            in.cwd_coefs[s] = rate;
            InitSpecOAFAgent(&sp, 0);
            sp.custom_oaf = 1;
            sp.gw_flag = 1;
            sp.gw_gain = GetDefaultExpectedGain(sp.code);
            sp.gw_selection_age = GetDefaultSelectionAge(sp.code);
            sp.gw_rotation_age = GetDefaultRotationAge(sp.code);
            sp.velmora_fert = 1;
        }
        in.species[0].spec_oaf_agent[3].flags |= 3;
        in.geo.bgc_zone = 6;
        in.oaf1 = 0.9f;
        in.oaf2 = 0.95f;
        in.dwb = 1;
        in.decay = in.waste = in.breakage = 1;
        in.vraf = 1;
        in.vraf_percent = 10.0f;
        in.vraf_edge = 300.0f;
        in.vraf_height = 25.0f;
        InitOAFAgents(&in, 0);
        in.custom_oaf = 1;
        in.oaf_agent[0].flags |= 1;
        in.oaf_agent[1].flags |= 2;
        in.fert_status = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 30.0f;
        in.fert[0].fert_end = 40.0f;
        in.fert[0].fert_effect = 100.0f;
        in.thin_to_snag = 1;
    }
    void Thin(bool commercial) {
        rec.input.Trt = 800.0f;
        if (commercial) {
            rec.input.CTrt = 500.0f;
            rec.input.CTHt = 21.0f;
        }
    }
    // Runs twice from the same inputs (as the benchmark's loop does) and
    // checksums what the second run reports.
    std::uint64_t Run(int mode) {
        UpdateStockingAge(&rec);
        UpdateEstTrt(&rec);
        const InRcd input = rec.input;
        StandSim(_DSpec, &rec, mode);
        rec.input = input;
        StandSim(_DSpec, &rec, mode);
        const std::uint64_t h = Checksum(mode != 0);
        release_output_tables(rec);
        return h;
    }
    std::uint64_t Checksum(bool full) const {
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

    Document_Output_Tables rec{};
    static bool loaded_;
    static Vexlor_Engine* engine_;
};

bool ReferenceStands::loaded_ = false;
Vexlor_Engine* ReferenceStands::engine_ = nullptr;

TEST_F(ReferenceStands, EveryValueAsBefore) {
    const Part one[] = {{"FDC ", 100, 30}};
    const Part three[] = {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}};
    std::map<std::string, std::uint64_t> got;
    for (int mode : {1, 0}) {
        const std::string m = mode ? "full" : "reduced";
        Make({one[0]});
        got["one species " + m] = Run(mode);
        Make({one[0]});
        Thin(true);
        got["one species thinned " + m] = Run(mode);
        Make({three[0], three[1], three[2]});
        Thin(true);
        got["three species thinned " + m] = Run(mode);
        Make({{"FDI ", 70, 20}, {"DR  ", 30, 25}});
        AllAdjustments();
        got["all adjustments two species " + m] = Run(mode);
        Make({{"FDI ", 100, 20}});
        AllAdjustments();
        Thin(true);
        got["all adjustments thinned " + m] = Run(mode);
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
