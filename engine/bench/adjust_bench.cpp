// Timing of StandSim with every adjustment switched on, on the sample
// species database: a two-species stand (interior Douglas-fir and red
// alder) with OAF 1 and 2, decay/waste/breakage, variable retention, stand
// agents, the Armillaria composite in the ICH zone, the alder agent,
// genetic worth, a fertiliser application with its pre-run, and
// pre-commercial thinning; and the same stand as a one-species Douglas-fir
// stand with a commercial thinning as well.
//
// Run from the folder that holds the sample database (build/<x>/bin), or
// give its folder in STANDSIM_BENCH_DB. Not a test: CI does not run it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "vexlor.h"

namespace {

Vexlor_Engine* g_engine = nullptr;

struct Part {
    const char* code;
    float comp;
    float si;
};

class Stand {
public:
    Stand(std::initializer_list<Part> parts, bool thinned) {
        allocate_output_tables(rec, true);
        rec.si_engine = g_engine;
        InRcd& in = rec.input;
        in.report_type = REPORT_BY_AGE;
        in.linear_rows = 1;
        in.range_from = 10.0f;
        in.range_to = 150.0f;
        in.range_step = 5.0f;
        in.util = 17.5f;
        in.Est = 1500.0f;
        in.regen_type = 'P';
        in.Trt = 800.0f;
        if (thinned) {
            in.CTrt = 500.0f;
            in.CTHt = 21.0f;
        }
        for (const Part& p : parts) {
            const int s = in.num_species++;
            SPECIES_DESC& sp = in.species[s];
            const size_t len = std::min<size_t>(std::strlen(p.code), 4);
            std::memcpy(sp.code, p.code, len);
            std::memcpy(sp.SCd, p.code, len);
            sp.curve = static_cast<int16_t>(g_engine->SI_CodeToCurveIndex(p.code, 'P'));
            sp.comp = p.comp;
            sp.site_index = p.si;
            sp.regen = 'P';
            sp.stock_height = GetDefaultStockHeight(p.code);
            GetOptName(p.code, &sp.options);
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
        // The Armillaria composite of the Douglas-fir at High.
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
        UpdateStockingAge(&rec);
        UpdateEstTrt(&rec);
    }
    ~Stand() { release_output_tables(rec); }

    Document_Output_Tables rec{};
};

void RunStand(benchmark::State& state, std::initializer_list<Part> parts, bool thinned, int mode) {
    auto stand = std::make_unique<Stand>(parts, thinned);
    const InRcd input = stand->rec.input;
    for (auto _ : state) {
        stand->rec.input = input;
        StandSim(_DSpec, &stand->rec, mode);
        benchmark::DoNotOptimize(stand->rec.rows[0][2]);
    }
    state.counters["rows"] = static_cast<double>(stand->rec.num_rows);
}

void AllAdjustmentsTwoSpeciesFull(benchmark::State& s) {
    RunStand(s, {{"FDI ", 70, 20}, {"DR  ", 30, 25}}, false, 1);
}
void AllAdjustmentsTwoSpeciesReduced(benchmark::State& s) {
    RunStand(s, {{"FDI ", 70, 20}, {"DR  ", 30, 25}}, false, 0);
}
void AllAdjustmentsThinnedFull(benchmark::State& s) { RunStand(s, {{"FDI ", 100, 20}}, true, 1); }

BENCHMARK(AllAdjustmentsTwoSpeciesFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllAdjustmentsTwoSpeciesReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllAdjustmentsThinnedFull)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const char* folder = std::getenv("STANDSIM_BENCH_DB");
    std::string dir = folder ? folder : std::filesystem::current_path().string();
    std::snprintf(_DSpec, sizeof _DSpec, "%s", dir.c_str());
    if (!GetSpecies(_DSpec)) {
        std::fprintf(stderr, "standsim_adjust_bench: cannot load the species database in %s: %s\n", _DSpec,
                     SpecLastError());
        return 1;
    }
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    g_engine = &engine;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
