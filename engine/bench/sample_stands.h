// The stands the engine's benchmarks time and its reference test checks,
// on the sample species database: a planted stand of given species, and the
// settings that switch every adjustment on; and the steps they are made of
// (a record reported by age, a species entered, its built-in dead wood
// coefficients and genetic worth), which tests building stands of their
// own share. Free of the benchmark library.
//
// Before use: load the species database; set g_engine before making a
// Stand (EnterSpecies takes the engine it is given).
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>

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

// A new stand record reported by age from 10 to 150 years every `step`,
// at 17.5 cm utilisation, on `engine`; the caller releases it
// (release_output_tables).
inline void StartByAgeRecord(Document_Output_Tables& rec, Vexlor_Engine* engine, float step) {
    allocate_output_tables(rec, true);
    rec.si_engine = engine;
    InRcd& in = rec.input;
    in.report_type = REPORT_BY_AGE;
    in.linear_rows = 1;
    in.range_from = 10.0f;
    in.range_to = 150.0f;
    in.range_step = step;
    in.util = 17.5f;
}

// Species `code` (at most 4 letters) entered at composition `comp` (%)
// and site index `si` (m), regenerated as `regen` ('P' planted), with the
// curve, stocking height and options the engine gives it.
inline void EnterSpecies(SPECIES_DESC& sp, Vexlor_Engine& engine, const char* code, float comp, float si, char regen) {
    const size_t len = std::min<size_t>(std::strlen(code), 4);
    std::memcpy(sp.code, code, len);
    std::memcpy(sp.SCd, code, len);
    sp.curve = static_cast<int16_t>(engine.SI_CodeToCurveIndex(code, regen));
    sp.comp = comp;
    sp.site_index = si;
    sp.regen = regen;
    sp.stock_height = GetDefaultStockHeight(code);
    GetOptName(code, &sp.options);
}

// The built-in snag fall and debris decay coefficients of species `s`,
// written into the stand's record.
inline void SetDefaultDeadWoodCoefs(InRcd& in, int s) {
    float coef[4];
    getsnagcoefs(in.species[s].code, coef);
    for (int k = 0; k < 4; ++k) in.snag_coefs[s][k] = coef[k];
    float rate = 0.0f;
    getcwdcoefs(in.species[s].code, &rate);
    in.cwd_coefs[s] = rate;
}

// Genetic worth on for a species, at its built-in gain and ages.
inline void SetDefaultGeneticWorth(SPECIES_DESC& sp) {
    sp.gw_flag = 1;
    sp.gw_gain = GetDefaultExpectedGain(sp.code);
    sp.gw_selection_age = GetDefaultSelectionAge(sp.code);
    sp.gw_rotation_age = GetDefaultRotationAge(sp.code);
}

// A planted stand of the given species, reported by age from 10 to 150
// years every 5, 1500 stems established, 17.5 cm utilisation, OAF 1 and 2
// at 1. The caller adds its own settings, then calls Finish().
class Stand {
public:
    explicit Stand(std::initializer_list<Part> parts) {
        StartByAgeRecord(rec, g_engine, 5.0f);
        InRcd& in = rec.input;
        in.oaf1 = 1.0f;
        in.oaf2 = 1.0f;
        in.Est = 1500.0f;
        in.regen_type = 'P';
        for (const Part& p : parts) EnterSpecies(in.species[in.num_species++], *g_engine, p.code, p.comp, p.si, 'P');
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

// Every adjustment on (the adjustment benchmark's stands): OAF 1 and 2,
// decay/waste/breakage, variable retention, the stand example agents, the
// Armillaria composite at High in zone 6, the alder agent, genetic worth,
// one fertiliser application with the built-in response, pre-commercial
// thinning and snag and debris coefficients; `thinned` adds a commercial
// thinning at 21 m. The caller calls Finish() after.
inline void SetAllAdjustments(Stand& stand, bool thinned) {
    InRcd& in = stand.rec.input;
    in.Trt = 800.0f;
    if (thinned) {
        in.CTrt = 500.0f;
        in.CTHt = 21.0f;
    }
    for (int s = 0; s < in.num_species; ++s) {
        SPECIES_DESC& sp = in.species[s];
        SetDefaultDeadWoodCoefs(in, s);
        InitSpecOAFAgent(&sp, 0);
        sp.custom_oaf = 1;
        SetDefaultGeneticWorth(sp);
        sp.velmora_fert = 1;
    }
    // The Armillaria composite of the first species at High.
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

}  // namespace bench
