// Timing of the density calculators' searches (KnownDensityDialog): the
// establishment-density search and the residual-density search for the
// number of trees that a known density gives, on a private copy of the
// stand, as the dialog runs them while the user waits.
//
// Run from the folder that holds the sample database (build/<x>/bin), or
// give its folder in STANDSIM_BENCH_DB. Not a test: CI does not run it.

#include <cmath>
#include <memory>

#include "bench_stand.h"
#include "known_density.h"

namespace {

using bench::Part;

std::unique_ptr<bench::Stand> MakeStand(std::initializer_list<Part> parts) {
    auto stand = std::make_unique<bench::Stand>(parts);
    InRcd& in = stand->rec.input;
    in.Trt = 800.0f;
    in.startup_density_init = -1;
    in.startup_density_pct = -1;
    in.startup_bh_age_init = 20;
    in.startup_bh_age_pct = 20;
    stand->Finish();
    return stand;
}

// mode 0: planting density (Est), the target from 1800 planted (found
// between the database's planting densities); mode 1: PCT residual density
// (Trt), the target from 750 residual.
void Search(benchmark::State& state, std::initializer_list<Part> parts, int mode) {
    auto stand = MakeStand(parts);
    float low = 0, high = 0;
    if (mode == 0)
        GetStandEstLimits(&stand->rec.input, &high, &low);
    else
        GetStandTrtLimits(&stand->rec.input, &high, &low, 0);
    KnownDensityCalc calc(SpeciesDbFolder, stand->rec,
                          {mode, mode == 0 ? 1500.0 : 800.0, stand->rec.input.species[0].site_index, low, high, true});
    const double n = std::floor(calc.TreesAt(mode == 0 ? 1800 : 750));
    bool found = false;
    const int before = calc.runs();
    int searches = 0;
    for (auto _ : state) {
        found = calc.Search(n);
        ++searches;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["model_runs"] = searches ? static_cast<double>(calc.runs() - before) / searches : 0;
}

// The dialog's opening: the private record (its own tables), the first
// trees-at-age and the refresh (two more runs).
void Open(benchmark::State& state, std::initializer_list<Part> parts) {
    auto stand = MakeStand(parts);
    float low = 0, high = 0;
    GetStandEstLimits(&stand->rec.input, &high, &low);
    for (auto _ : state) {
        KnownDensityCalc calc(SpeciesDbFolder, stand->rec, {0, 1500.0, 30.0, low, high, true});
        benchmark::DoNotOptimize(calc.Refresh(calc.trees()).value);
    }
}

#define THREE \
    {"FDC ", 50, 30}, {"HWC ", 30, 35}, { "CWC ", 20, 30 }
#define COAST \
    {"BA  ", 40, 30}, {"CWC ", 30, 30}, { "SS  ", 30, 30 }

void OneSpeciesEstablishment(benchmark::State& s) { Search(s, {{"FDC ", 100, 30}}, 0); }
void OneSpeciesResidual(benchmark::State& s) { Search(s, {{"FDC ", 100, 30}}, 1); }
void ThreeSpeciesEstablishment(benchmark::State& s) { Search(s, {THREE}, 0); }
void ThreeSpeciesResidual(benchmark::State& s) { Search(s, {THREE}, 1); }
void CoastThreeEstablishment(benchmark::State& s) { Search(s, {COAST}, 0); }
void CoastThreeResidual(benchmark::State& s) { Search(s, {COAST}, 1); }
void ThreeSpeciesOpen(benchmark::State& s) { Open(s, {THREE}); }

BENCHMARK(OneSpeciesEstablishment)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneSpeciesResidual)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesEstablishment)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesResidual)->Unit(benchmark::kMicrosecond);
BENCHMARK(CoastThreeEstablishment)->Unit(benchmark::kMicrosecond);
BENCHMARK(CoastThreeResidual)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreeSpeciesOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Main("density_calc_bench", argc, argv); }
