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

#include "sample_stands.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace bench {

// Times StandSim on the stand. Every run starts from the caller's inputs as
// they were before the first run, as the interactive program's runs do.
// `forgetKept`: the site-index engine forgets the values it kept from the
// runs before, as in the first run of a new stand.
inline void RunStand(benchmark::State& state, Stand& stand, int mode, bool forgetKept = false) {
    const InRcd input = stand.rec.input;
    for (auto _ : state) {
        if (forgetKept) Vexlor_ForgetKeptConversions();
        stand.rec.input = input;
        StandSim(SpeciesDbFolder, &stand.rec, mode);
        benchmark::DoNotOptimize(stand.rec.rows[0][2]);
    }
    state.counters["rows"] = static_cast<double>(stand.rec.num_rows);
}

// The benchmark program's main(): `program` names it in the error message.
inline int Main(const char* program, int argc, char** argv) {
    const char* folder = std::getenv("STANDSIM_BENCH_DB");
    std::string dir = folder ? folder : std::filesystem::current_path().string();
    // cp1252: a folder path of the bench, never in a file
    std::snprintf(SpeciesDbFolder, sizeof SpeciesDbFolder, "%s", dir.c_str());
    if (!GetSpecies(SpeciesDbFolder)) {
        std::fprintf(stderr, "%s: cannot load the species database in %s: %s\n", program, SpeciesDbFolder,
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
