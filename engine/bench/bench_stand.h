// What the engine's benchmark programs share: a stand of given species on
// the sample species database, the timed loop over StandSim, and a main()
// that loads the database and makes the site-index engine.
//
// Run from the folder that holds the sample database (build/<x>/bin), or
// give its folder in STANDSIM_BENCH_DB.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace bench {

// One species of a stand: code, composition (%), site index (m).
struct Part {
    const char* code;
    float comp;
    float si;
};

// The site-index engine, made by Main() before the benchmarks run.
inline Vexlor_Engine* g_engine = nullptr;

// A planted stand of the given species, reported by age from 10 to 150
// years every 5, 1500 stems established, 17.5 cm utilisation, OAF 1 and 2
// at 1. The caller adds its own settings, then calls Finish().
class Stand {
public:
    explicit Stand(std::initializer_list<Part> parts) {
        allocate_output_tables(rec, true);
        rec.si_engine = g_engine;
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
            sp.curve = static_cast<int16_t>(g_engine->SI_CodeToCurveIndex(p.code, 'P'));
            sp.comp = p.comp;
            sp.site_index = p.si;
            sp.regen = 'P';
            sp.stock_height = GetDefaultStockHeight(p.code);
            GetOptName(p.code, &sp.options);
        }
    }
    ~Stand() { release_output_tables(rec); }
    Stand(const Stand&) = delete;
    Stand& operator=(const Stand&) = delete;

    // The stocking age and established trees that follow from the inputs.
    void Finish() {
        UpdateStockingAge(&rec);
        UpdateEstTrt(&rec);
    }

    Document_Output_Tables rec{};
};

// Times StandSim on the stand. Every run starts from the caller's inputs as
// they were before the first run, as the interactive program's runs do.
inline void RunStand(benchmark::State& state, Stand& stand, int mode) {
    const InRcd input = stand.rec.input;
    for (auto _ : state) {
        stand.rec.input = input;
        StandSim(_DSpec, &stand.rec, mode);
        benchmark::DoNotOptimize(stand.rec.rows[0][2]);
    }
    state.counters["rows"] = static_cast<double>(stand.rec.num_rows);
}

// The benchmark program's main(): `program` names it in the error message.
inline int Main(const char* program, int argc, char** argv) {
    const char* folder = std::getenv("STANDSIM_BENCH_DB");
    std::string dir = folder ? folder : std::filesystem::current_path().string();
    std::snprintf(_DSpec, sizeof _DSpec, "%s", dir.c_str());
    if (!GetSpecies(_DSpec)) {
        std::fprintf(stderr, "%s: cannot load the species database in %s: %s\n", program, _DSpec,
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

}  // namespace bench
