#include "run_driver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "aktext.h"
#include "stand_desc.h"
#include "stand_economics.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "units.h"

namespace {

void RealCalcEconomics(Document_Output_Tables* rec) { CalcEconomicAnalysis(rec, 0); }
void RealCalcJobs(Document_Output_Tables* rec) { CalcJobsTables(rec); }

const RunDriverCalls kRealCalls = {
    &StandSim,
    &UpdateHarvestInputsFromTable,
    &SyncEconomicsSpecies,
    &RealCalcEconomics,
    &RealCalcJobs,
    &FindMaxSV,
    &FindMaxMai,
    &Calc_Volume,
    &Vraf_UpdateFormEdge,
};

RunDriverCalls g_calls = kRealCalls;

// Holds the table settings of the user's table while the yearly pass runs
// and puts them back however the run ends.
class TableSettingsGuard {
public:
    explicit TableSettingsGuard(InRcd& in)
        : in_(in), reportType_(in.report_type), from_(in.range_from), to_(in.range_to), step_(in.range_step) {}
    ~TableSettingsGuard() { Restore(); }
    TableSettingsGuard(const TableSettingsGuard&) = delete;
    TableSettingsGuard& operator=(const TableSettingsGuard&) = delete;
    void Restore() {
        in_.report_type = reportType_;
        in_.range_from = from_;
        in_.range_to = to_;
        in_.range_step = step_;
    }

private:
    InRcd& in_;
    int16_t reportType_;
    float from_, to_, step_;
};

void RunPass(const char* dspec, Document_Output_Tables* rec, int mode, bool secondPass) {
    g_calls.standSim(dspec, rec, mode);
    g_calls.updateHarvestInputs(rec);
    g_calls.syncEconomicsSpecies(rec, false);
    const uint16_t flags = rec->input.AnalysisFlags;
    if (!secondPass || (flags & ANALYSIS_ECONOMICS)) g_calls.calcEconomicAnalysis(rec);
    if (!secondPass || (flags & ANALYSIS_JOBS)) g_calls.calcJobsTables(rec);
}

void Summaries(Document_Output_Tables* rec) {
    const InRcd& in = rec->input;
    bool thinning = false;
    if (in.CTrt > 0.0f) {
        for (int i = 0; i < 9; ++i) thinning = thinning || in.harvest_row_flags[i] == 'Y';
    }

    int svRow = -1;
    for (short i = 0; i < ECON_SV_SERIES; ++i) {
        float sv = 0, age = 0, vol = 0, mai = 0;
        const short row = g_calls.findMaxSV(rec, i, &sv, &age, &vol, &mai);
        rec->max_sv[i] = sv;
        rec->max_sv_age[i] = age;
        rec->max_sv_volume[i] = vol;
        rec->max_sv_mai[i] = mai;
        if (i == 0) svRow = row;
    }
    int maiRow = -1;
    for (int i = 0; i < MAI_COLUMNS; ++i) {
        float mai = 0, age = 0, vol = 0;
        const int row = g_calls.findMaxMai(i, &mai, &age, &vol, rec, 0);
        rec->max_mai[i] = mai;
        rec->max_mai_age[i] = age;
        rec->max_mai_volume[i] = vol;
        if (i == MAI_MERCH_125) maiRow = row;
    }

    const EconomicResults* e = rec->economic_results;
    const JobsResults* j = rec->jobs_results;
    if (!e || !j) return;
    const int c = rec->ct_row;
    const bool cOk = c >= 0 && c < ECON_RESULT_ROWS;
    const bool thin = thinning && cOk;
    const bool ctJobs = in.CTHt > 0.0f && cOk;
    const float V = thin ? g_calls.calcVolume(rec, c, 12.5f) : 0.0f;
    const float* E0 = e->revenue;
    const float* E1 = e->harvest_cost;
    const float* E2 = e->npv;
    const float* E3 = e->site_value[0];
    const float* J0 = j->series[0];
    const float* J1 = j->series[1];

    const int m = maiRow;
    if (m >= 0 && m < ECON_RESULT_ROWS) {
        rec->summary_mai[0] = E3[m];
        rec->summary_mai[1] = E2[m];
        rec->summary_mai[2] = thin ? E0[m] + E0[c] : E0[m];
        const float maiVol = rec->max_mai_volume[MAI_MERCH_125];
        rec->summary_mai[3] = thin ? E1[m] * (maiVol - V) + E1[c] * V : E1[m] * maiVol;
        rec->summary_mai[4] = ctJobs ? J0[m] + J1[m] + J1[c] : J0[m] + J1[m];
    }
    const int s = svRow;
    if (s >= 0 && s < ECON_RESULT_ROWS) {
        rec->summary_sv[0] = E2[s];
        rec->summary_sv[1] = thin ? E0[s] + E0[c] : E0[s];
        const float svVol = rec->max_sv_volume[0];
        rec->summary_sv[2] = thin ? E1[s] * (svVol - V) + E1[c] * V : E1[s] * svVol;
        rec->summary_sv[3] = ctJobs ? J0[s] + J1[s] + J1[c] : J0[s] + J1[s];
    } else {
        for (float& v : rec->summary_sv) v = 0.0f;
    }
}

}  // namespace

void SetRunDriverCalls(const RunDriverCalls* calls) { g_calls = calls ? *calls : kRealCalls; }
const RunDriverCalls& RunDriverCallsInUse() { return g_calls; }

namespace {

// A retention given as basal area or cover: its edge and cover for the run,
// worked from the heights of the record's response curves (those of the
// last run made on it).
void UpdateRetentionForm(Document_Output_Tables* rec) {
    InRcd& in = rec->input;
    if (in.vraf_calctype == 1) {
        float edge = 0, cover = 0;
        const float value = in.vraf_calcba_method ? in.vraf_basal_area : in.vraf_percent;
        g_calls.updateFormEdge(rec, in.species, value, in.vraf_height, in.vraf_aggsize, in.vraf_dispsize,
                               in.vraf_regr_combo, in.vraf_calcba_method, &edge, &cover);
        in.vraf_edge = edge;
        in.vraf_percent = cover;
    }
}

// Works the retention's edge and cover again from the curves of the run just
// made; true when they differ from those the run was made with. The curves
// come from the species and their treatments, never from the retention, so
// a run made with the new figures gives the same curves and figures again:
// the stand's tables are the same whether its last run was of this stand
// (an edit undone) or of none (the stand just opened).
bool RetentionFormMoved(Document_Output_Tables* rec) {
    const InRcd& in = rec->input;
    const float edge = in.vraf_edge, cover = in.vraf_percent;
    UpdateRetentionForm(rec);
    return std::memcmp(&edge, &in.vraf_edge, sizeof edge) != 0 ||
           std::memcmp(&cover, &in.vraf_percent, sizeof cover) != 0;
}

}  // namespace

namespace {

// Code that ran before a model run (the window library's text layout, for
// one) may leave the upper halves of the vector registers in use. On
// processors with wide vector units every scalar instruction of the maths
// library's older entry points then pays a state-transition penalty: with
// the economics' 75,000 powers a run took 14 ms instead of 2. Clearing them
// first costs nothing measurable and changes no value.
void ClearVectorUpperState() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) asm volatile("vzeroupper" ::: "memory");
#endif
}

}  // namespace

void ComputeStandTables(const char* dspec, Document_Output_Tables* rec) {
    if (!rec) return;
    ClearVectorUpperState();
    UpdateRetentionForm(rec);
    g_calls.standSim(dspec, rec, 1);
    if (RetentionFormMoved(rec)) g_calls.standSim(dspec, rec, 1);
}

namespace {

// The engine's run with the passes, analyses and summaries of `mode`.
// True when the pass over the user's table lowered the stored analysis base
// age to its last row after the yearly pass had made the summaries with
// the age as it was: the summaries want the run again.
bool RunDocument(const char* dspec, Document_Output_Tables* rec, int mode) {
    InRcd& in = rec->input;
    if (mode == 0) {
        g_calls.standSim(dspec, rec, 0);
        return false;
    }
    const bool twoPasses = !(in.report_type == 1 && in.range_step == 1.0f);
    if (!twoPasses) {
        RunPass(dspec, rec, mode, false);
        Summaries(rec);
        return false;
    }
    TableSettingsGuard guard(in);
    in.report_type = 1;
    in.range_step = 1.0f;
    {
        // Its rows are not the table the user is shown.
        EconomicsSummaryPass summaryPass;
        RunPass(dspec, rec, mode, false);
    }
    Summaries(rec);
    guard.Restore();
    const float baseAge = in.econ.base_age;
    RunPass(dspec, rec, mode, true);
    const float lowered = in.econ.base_age;
    return std::memcmp(&baseAge, &lowered, sizeof baseAge) != 0;
}

}  // namespace

void ComputeDocumentTables(const char* dspec, Document_Output_Tables* rec, int mode) {
    if (!rec) return;
    ClearVectorUpperState();
    if (mode != 0) BeginEconomicsRun();
    UpdateRetentionForm(rec);
    const bool baseAgeLowered = RunDocument(dspec, rec, mode);
    const bool retentionMoved = RetentionFormMoved(rec);
    if (baseAgeLowered || retentionMoved) RunDocument(dspec, rec, mode);
}

std::string HoldOpenedStandInputs(InRcd& in, float estMin, float estMax, bool metric) {
    std::string message;
    const float perArea = units::PerAreaFactorF(metric);
    const char* unit = metric ? "trees/ha" : "trees/acre";
    const float est = in.Est;
    float heldEst = est;
    if (!std::isfinite(est))
        heldEst = estMin;
    else if (est > estMax)
        heldEst = std::trunc(estMax);
    else if (est < estMin && est != 0.0f)
        heldEst = std::trunc(estMin);
    if (heldEst != est || !std::isfinite(est)) {
        message += appkit::StatedText("The initial density (%.0f %s) lies outside %.0f to %.0f %s; it is now %.0f %s.",
                                      static_cast<double>(est * perArea), unit, static_cast<double>(estMin * perArea),
                                      static_cast<double>(estMax * perArea), unit,
                                      static_cast<double>(heldEst * perArea), unit);
        in.Est = heldEst;
    }
    const float delay = in.delay;
    float heldDelay = delay;
    if (!std::isfinite(delay) || delay < 0.0f)
        heldDelay = 0.0f;
    else if (delay > 50.0f)
        heldDelay = 50.0f;
    if (heldDelay != delay || !std::isfinite(delay)) {
        if (!message.empty()) message += "\n";
        message += appkit::StatedText(
            "The regeneration delay (%.0f years) lies outside 0 to 50 years; it is now %.0f years.",
            static_cast<double>(delay), static_cast<double>(heldDelay));
        in.delay = heldDelay;
        const int n = in.num_species < 0 ? 0 : (in.num_species > MAX_SPECIES ? MAX_SPECIES : in.num_species);
        for (int i = 0; i < n; ++i) in.species[i].regen_delay = heldDelay;
    }
    return message;
}

std::string CommercialThinningDroppedText(const InRcd& in, bool metric) {
    // The thinning named as the stand description lists it, density and all.
    const std::string trees = ThinningDensityText(in.CTrt, metric);
    return appkit::cfmt(
        "GROVA models commercial thinning for stands of one species only.  The commercial "
        "thinning @ %s%s to %s trees/%s has been removed from this stand.",
        ThinningHeightText(in.CTHt, metric).c_str(), metric ? "m" : "ft", trees.c_str(), metric ? "ha" : "a");
}

std::string DropUnplacedThinningHeight(InRcd& in, bool metric) {
    const float height = in.CTHt;
    if (height == 0.0f || (std::isfinite(height) && height > 0.0f)) return std::string();
    const float shown = units::TimesInImperial(height, units::kMToFtF, metric);
    const std::string figure = appkit::StatedFigure("%.1f", shown) +
                               (std::isfinite(shown) ? (metric ? "m" : "ft") : "");
    in.CTrt = 0;
    in.CTHt = 0;
    return "The commercial thinning height (" + figure +
           ") is not a height above 0; the commercial thinning has been removed from this stand.";
}

std::string DropMixedStandThinning(InRcd& in, bool metric) {
    if (in.num_species <= 1 || in.CTrt == 0) return std::string();
    std::string text = CommercialThinningDroppedText(in, metric);
    in.CTrt = 0;
    in.CTHt = 0;
    return text;
}
