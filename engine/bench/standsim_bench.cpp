// Timing of the stand model engine on the sample species database: a full
// and a reduced run of a one-species stand and of a three-species stand
// with pre-commercial and commercial thinning.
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
#include "vexlor.h"

namespace {

struct Part {
    const char* code;
    float comp;
    float si;
};

class Stand {
public:
    Stand(const Vexlor_Engine* engine, std::initializer_list<Part> parts, bool thinned) {
        allocate_output_tables(rec, true);
        rec.si_engine = const_cast<Vexlor_Engine*>(engine);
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
            sp.curve = static_cast<int16_t>(engine->SI_CodeToCurveIndex(p.code, 'P'));
            sp.comp = p.comp;
            sp.site_index = p.si;
            sp.regen = 'P';
            sp.stock_height = GetDefaultStockHeight(p.code);
            GetOptName(p.code, &sp.options);
        }
        if (thinned) {
            in.Trt = 800.0f;
            in.CTrt = 500.0f;
            in.CTHt = 21.0f;
        }
        UpdateStockingAge(&rec);
        UpdateEstTrt(&rec);
    }
    ~Stand() { release_output_tables(rec); }

    Document_Output_Tables rec{};
};

Vexlor_Engine* g_engine = nullptr;

void RunStand(benchmark::State& state, std::initializer_list<Part> parts, bool thinned, int mode) {
    auto stand = std::make_unique<Stand>(g_engine, parts, thinned);
    // The caller's inputs as they were before the first run; every run
    // starts from them, as the interactive program's runs do.
    const InRcd input = stand->rec.input;
    for (auto _ : state) {
        stand->rec.input = input;
        StandSim(_DSpec, &stand->rec, mode);
        benchmark::DoNotOptimize(stand->rec.rows[0][2]);
    }
    state.counters["rows"] = static_cast<double>(stand->rec.num_rows);
}

void OneSpeciesFull(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, false, 1); }
void OneSpeciesReduced(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, false, 0); }
void OneSpeciesThinnedFull(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, true, 1); }
void OneSpeciesThinnedReduced(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, true, 0); }
void ThreeSpeciesThinnedFull(benchmark::State& s) {
    RunStand(s, {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, 1);
}
void ThreeSpeciesThinnedReduced(benchmark::State& s) {
    RunStand(s, {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, 0);
}

BENCHMARK(OneSpeciesFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesThinnedFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesThinnedReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedReduced)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const char* folder = std::getenv("STANDSIM_BENCH_DB");
    std::string dir = folder ? folder : std::filesystem::current_path().string();
    std::snprintf(_DSpec, sizeof _DSpec, "%s", dir.c_str());
    if (!GetSpecies(_DSpec)) {
        std::fprintf(stderr, "standsim_bench: cannot load the species database in %s: %s\n", _DSpec,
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
