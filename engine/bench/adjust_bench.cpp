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

#include <memory>

#include "bench_stand.h"
#include "standsim_adjust.h"

namespace {

using bench::Part;

std::unique_ptr<bench::Stand> MakeStand(std::initializer_list<Part> parts, bool thinned) {
    auto stand = std::make_unique<bench::Stand>(parts);
    bench::SetAllAdjustments(*stand, thinned);
    stand->Finish();
    return stand;
}

void RunStand(benchmark::State& state, std::initializer_list<Part> parts, bool thinned, int mode) {
    auto stand = MakeStand(parts, thinned);
    bench::RunStand(state, *stand, mode);
}

void AllAdjustmentsTwoSpeciesFull(benchmark::State& s) { RunStand(s, {{"FDI ", 70, 20}, {"DR  ", 30, 25}}, false, 1); }
void AllAdjustmentsTwoSpeciesReduced(benchmark::State& s) {
    RunStand(s, {{"FDI ", 70, 20}, {"DR  ", 30, 25}}, false, 0);
}
void AllAdjustmentsThinnedFull(benchmark::State& s) { RunStand(s, {{"FDI ", 100, 20}}, true, 1); }

BENCHMARK(AllAdjustmentsTwoSpeciesFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllAdjustmentsTwoSpeciesReduced)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllAdjustmentsThinnedFull)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Main("standsim_adjust_bench", argc, argv); }
