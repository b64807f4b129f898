// Timing of the stand model engine on the sample species database: a full
// and a reduced run of a one-species stand and of a three-species stand
// with pre-commercial and commercial thinning. The stands leave the snag and
// debris coefficients at 0 (every snag's chance of standing 0.5, no decay);
// the "DeadWood" runs give each species its default coefficients, as the
// programs' stands have them.
//
// Run from the folder that holds the sample database (build/<x>/bin), or
// give its folder in STANDSIM_BENCH_DB. Not a test: CI does not run it.

#include <memory>

#include "bench_stand.h"

namespace {

using bench::Part;

std::unique_ptr<bench::Stand> MakeStand(std::initializer_list<Part> parts, bool thinned, bool deadWood) {
    auto stand = std::make_unique<bench::Stand>(parts);
    InRcd& in = stand->rec.input;
    if (thinned) {
        in.Trt = 800.0f;
        in.CTrt = 500.0f;
        in.CTHt = 21.0f;
    }
    for (int s = 0; deadWood && s < in.num_species; ++s) bench::SetDefaultDeadWoodCoefs(in, s);
    stand->Finish();
    return stand;
}

void RunStand(benchmark::State& state, std::initializer_list<Part> parts, bool thinned, int mode,
              bool forgetKept = false, bool deadWood = false) {
    auto stand = MakeStand(parts, thinned, deadWood);
    bench::RunStand(state, *stand, mode, forgetKept);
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
// The same full runs as a new stand's first run: no site-index values kept from before.
void OneSpeciesFullNewStand(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, false, 1, true); }
void ThreeSpeciesThinnedFullNewStand(benchmark::State& s) {
    RunStand(s, {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, 1, true);
}

// The full runs with the species' snag and debris coefficients.
void OneSpeciesFullDeadWood(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, false, 1, false, true); }
void ThreeSpeciesThinnedFullDeadWood(benchmark::State& s) {
    RunStand(s, {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, 1, false, true);
}
// Both: a new stand's first run with the species' coefficients, the nearest
// to what a batch run of many different stands sees.
void OneSpeciesFullDeadWoodNewStand(benchmark::State& s) { RunStand(s, {{"FDC ", 100, 30}}, false, 1, true, true); }
void ThreeSpeciesThinnedFullDeadWoodNewStand(benchmark::State& s) {
    RunStand(s, {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, 1, true, true);
}
// The full runs without the dead wood (a batch whose output shows none of
// it), the species' coefficients given as the programs' stands have them.
void OneSpeciesFullWithoutDeadWood(benchmark::State& s) {
    RunStand(s, {{"FDC ", 100, 30}}, false, STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD, false, true);
}
void ThreeSpeciesThinnedFullWithoutDeadWood(benchmark::State& s) {
    RunStand(s, {{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}}, true, STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD,
             false, true);
}

BENCHMARK(OneSpeciesFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesThinnedFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesThinnedReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesFullNewStand)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedFullNewStand)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesFullDeadWood)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedFullDeadWood)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesFullDeadWoodNewStand)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedFullDeadWoodNewStand)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesFullWithoutDeadWood)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesThinnedFullWithoutDeadWood)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Main("standsim_bench", argc, argv); }
