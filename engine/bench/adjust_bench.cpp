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
    InRcd& in = stand->rec.input;
    in.Trt = 800.0f;
    if (thinned) {
        in.CTrt = 500.0f;
        in.CTHt = 21.0f;
    }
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
    stand->Finish();
    return stand;
}

void RunStand(benchmark::State& state, std::initializer_list<Part> parts, bool thinned, int mode) {
    auto stand = MakeStand(parts, thinned);
    bench::RunStand(state, *stand, mode);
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

int main(int argc, char** argv) { return bench::Main("standsim_adjust_bench", argc, argv); }
