// The value behind every source code, read from the record in place.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "custom.h"
#include "units.h"

namespace {

CustomEngineLink g_link;

constexpr float kPi = 3.1415925f;
constexpr float kLimits[7] = {0.0f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f};
constexpr float kSpacings[5] = {1.0f, 1.5f, 1.6f, 1.8f, 2.0f};
const char* const kZoneNames[15] = {"AT", "BG", "BWBS", "CDF",  "CWH", "ESSF", "ICH",  "IDF",
                                    "MH", "MS", "PP",   "SBPS", "SBS", "SWB",  "Other"};

bool InRange(int source, int hi, int lo) { return source <= hi && source >= lo; }

// First stand-table class of a utilisation limit and the share of that
// class above the limit.
int FirstClass(float limit, float* fraction) {
    for (int i = 0; i < STAND_TABLE_CLASSES; ++i) {
        float upper = 2.5f + 5.0f * i;
        if (upper >= limit) {
            float width = i == 0 ? 2.5f : 5.0f;
            float f = (upper - limit) / width;
            *fraction = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
            return i;
        }
    }
    *fraction = 0.0f;
    return STAND_TABLE_CLASSES;
}

float StemCount(const float* r, float limit) {
    float frac;
    int i = FirstClass(limit, &frac);
    if (i >= STAND_TABLE_CLASSES) return 0.0f;
    float n = frac * r[COL_STAND_TABLE + i];
    for (int j = i + 1; j < STAND_TABLE_CLASSES; ++j) n += r[COL_STAND_TABLE + j];
    return n;
}

float ClassBasalArea(const float* r, int cls) {
    float d = 2.5f * cls;
    return r[COL_STAND_TABLE + cls] * kPi * d * d * 0.0001f;
}

float BasalArea(const float* r, float limit) {
    float frac;
    int i = FirstClass(limit, &frac);
    if (i >= STAND_TABLE_CLASSES) return 0.0f;
    float ba = frac * ClassBasalArea(r, i);
    for (int j = i + 1; j < STAND_TABLE_CLASSES; ++j) ba += ClassBasalArea(r, j);
    return ba;
}

float UtilDbh(const float* r, float limit) {
    float n = StemCount(r, limit);
    if (n == 0.0f) return 0.0f;
    float q = units::kDbhSquaredPerBasalAreaF * BasalArea(r, limit) / n;
    return q > 0.0f ? std::sqrt(q) : 0.0f;
}

float Ratio(float a, float b) { return std::fabs(b) <= 0.001f ? 0.0f : a / b; }

// Thinning volume added back to a row at or above the thinning height: the
// removal row's 12.5+ volume, which the engine keeps in the whole units the
// tables show (whole m3/ha, or whole ft3/a in imperial), so it is not
// rounded again here (whole m3 would move an imperial figure by up to 7).
float CtAddBack(const Document_Output_Tables* rec, int row) {
    const InRcd& in = rec->input;
    float ctht = in.CTHt;
    if (!(ctht > 0.0f) || rec->ct_height_overflow || !rec->row_height || !rec->merch_rows) return 0.0f;
    int ct = rec->ct_row;
    if (ct < 0 || ct >= OUTPUT_ROWS || row == ct || !rec->merch_rows[ct]) return 0.0f;
    if (rec->row_height[row] < ctht) return 0.0f;
    return std::max(rec->merch_rows[ct][0], 0.0f);
}

float TotalAge(const Document_Output_Tables* rec, float standAge) {
    const InRcd& in = rec->input;
    float delay = in.delay;
    float shift = in.regen_type == 'P' ? rec->stock_age_shift[0] : 0.0f;
    return standAge - delay + shift;
}

// The source of an age kind of the record's `age_output_type` (1 years since
// disturbance, 2 breast-height age, 4 years since planting, 8 total age);
// another kind leaves the entry's own source.
int AgeSourceOfKind(int kind, int own) {
    namespace S = CustomSource;
    switch (kind) {
        case 1: return S::AgeDisturbance;
        case 2: return S::AgeBreastHeight;
        case 4: return S::AgePlanting;
        case 8: return S::AgeTotal;
        default: return own;
    }
}

std::string Trimmed(const char* p, size_t n) {
    size_t len = strnlen(p, n);
    std::string s(p, len);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

float VolumePerWholeTree(float volume, float trees) {
    const float whole = std::floor(trees + 0.5f);
    return whole > 0.0f ? volume / whole : 0.0f;
}

float StockVolume125(const float* row) {
    float frac;
    const int i = FirstClass(12.5f, &frac);
    if (i >= STAND_TABLE_CLASSES) return 0.0f;
    float v = frac * row[COL_STOCK_TABLE + i];
    for (int j = i + 1; j < STAND_TABLE_CLASSES; ++j) v += row[COL_STOCK_TABLE + j];
    return v;
}

float WholeTrees125(const float* row) {
    float n = std::floor(row[COL_TREES] + 0.5f);
    for (int k = 0; k < 3; ++k) n -= std::floor(row[COL_STAND_TABLE + k] + 0.5f);
    return n > 0.0f ? n : 0.0f;
}

float StockVolumePerTree125(const float* row) { return VolumePerWholeTree(StockVolume125(row), WholeTrees125(row)); }

void SetCustomEngineLink(const CustomEngineLink& link) { g_link = link; }
const CustomEngineLink& GetCustomEngineLink() { return g_link; }

CustomSourceKind ClassifySource(int s) {
    namespace S = CustomSource;
    if (s >= 0) return s < OUTPUT_COLUMNS ? CustomSourceKind::kRowColumn : CustomSourceKind::kNone;
    if (s == S::StandTableId || InRange(s, S::StandSpeciesCode1, S::StandSpeciesCode1 - 4) || s == S::StandRegenType ||
        s == S::StandBecZone || InRange(s, S::StandSiteCurve1, S::StandSiteCurve1 - 4))
        return CustomSourceKind::kText;
    if (InRange(s, S::Age, S::QtsUserVolume) || s == S::CropVolume || s == S::CropDbhg ||
        InRange(s, S::UserVolume, S::SiteValueVariant10) || InRange(s, S::MorvPlotAge, S::VrafImpact) ||
        s == S::Mai75 || InRange(s, S::VolumePerTreeMerch, S::CwdCumulative0 - 6) ||
        InRange(s, S::StandComposition1, S::StandLast))
        return CustomSourceKind::kNumber;
    return CustomSourceKind::kNone;
}

bool SourceReadsDeadWood(int s) {
    namespace S = CustomSource;
    return InRange(s, S::PeriodicMortality0, S::CwdCumulative0 - 6);
}

namespace {

namespace S = CustomSource;

// The answer of one step: none when the source code is not the step's,
// else whether the source has a value at the row.
using Answer = std::optional<bool>;

// One look-up: the row of the record and where its value goes.
struct Lookup {
    Document_Output_Tables* rec;
    int row;
    const float* r;  // the row's columns
    const InRcd& in;
    int nsp, nfert;  // species and fertiliser applications in use
    float limit;     // the user utilisation level
    double* out;     // (a record number is whole beyond a float's figures)
    std::string* text;

    bool set(double v) const {
        *out = v;
        return true;
    }
    bool setText(const std::string& t) const {
        if (!text) return false;
        *text = t;
        return true;
    }
    float age() const { return rec->row_age ? rec->row_age[row] : -1.0f; }
    bool mai(int k) const { return rec->mai_rows && rec->mai_rows[row] ? set(rec->mai_rows[row][k]) : false; }
    bool merch(int k) const { return rec->merch_rows && rec->merch_rows[row] ? set(rec->merch_rows[row][k]) : false; }
    float limitAt(int k) const { return k < 7 ? kLimits[k] : limit; }
    float trees(float u) const { return u <= 0.0f ? r[COL_TREES] : StemCount(r, u); }
    float basal(float u) const { return u <= 0.0f ? r[COL_BASAL_AREA] : BasalArea(r, u); }
    float dbhg(float u) const { return u <= 0.0f ? r[COL_DBHG] : UtilDbh(r, u); }
    bool econ(const float* series) const { return rec->economic_results ? set(series[row]) : false; }
};

// The ages of the row, in the kind each source names.
Answer ResolveAge(const Lookup& q, int s) {
    switch (s) {
        case S::Age:
        case S::AgeDisturbance: {
            float a = q.age();
            return a < 0.0f ? false : q.set(a);
        }
        case S::TotalAgeBatch:
        case S::MorvPlotAge:
        case S::AgeGermination:
        case S::AgeTotal: {
            float a = q.age();
            return a < 0.0f ? false : q.set(TotalAge(q.rec, a));
        }
        case S::AgePlanting: {
            float a = q.age();
            return a < 0.0f ? false : q.set(a - q.in.delay);
        }
        case S::AgeBreastHeight: {
            float a = q.age();
            if (a < 0.0f || !g_link.bh_age) return false;
            // Before the stand reaches breast height the age has no meaning: the
            // cell is left blank, as the other tables leave a negative age.
            const float bh = g_link.bh_age(q.rec, a);
            if (!(bh >= 0.0f)) return false;
            return q.set(bh);
        }
        default: return std::nullopt;
    }
}

// The sums of a row's snags and coarse woody debris over the diameter
// classes.
bool DeadWoodTotal(const Lookup& q, int s) {
    const Document_Output_Tables* rec = q.rec;
    const int row = q.row;
    float v = 0.0f;
    for (int k = 0; k < DBH_CLASSES; ++k) {
        if (s == S::SnagsAll) {
            if (!rec->snag_rows || !rec->snag_rows[row]) return false;
            v += rec->snag_rows[row][k];
        } else if (s == S::CwdTreesAll) {
            v += rec->cwd_periodic_number[row][k];
        } else if (s == S::CwdVolumeAll) {
            v += rec->cwd_periodic_volume[row][k];
        } else {
            if (!rec->cwd_cum_volume || !rec->cwd_cum_volume[row]) return false;
            v += rec->cwd_cum_volume[row][k];
        }
    }
    return q.set(v);
}

// Single figures of the row: volumes, user-level figures, crop trees,
// impacts, jobs, mortality and dead-wood totals.
Answer ResolveRowFigure(const Lookup& q, int s) {
    const float* r = q.r;
    const Document_Output_Tables* rec = q.rec;
    const int row = q.row;
    switch (s) {
        case S::LogVolumeAll: {
            float v = 0.0f;
            for (int k = 0; k < LOG_GRADES; ++k) v += r[COL_LOGS + k];
            return q.set(v);
        }
        case S::TopHeight: return rec->row_height ? q.set(rec->row_height[row]) : false;
        case S::LumberRecovery: return rec->lumber_recovery ? q.set(rec->lumber_recovery[row]) : false;
        case S::MorvUserVolume:
        case S::QtsUserVolume:
        case S::UserVolume: return q.merch(MERCH_USER);
        case S::MorvUserMai:
        case S::UserMai: return q.mai(MAI_MERCH_USER);
        case S::MorvUserDbhg:
        case S::DbhgUser: return q.set(q.dbhg(q.limit));
        case S::TreesUser: return q.set(q.trees(q.limit));
        case S::BasalAreaUser: return q.set(q.basal(q.limit));
        case S::CropVolume:
        case S::Crop250Volume: return q.set(r[COL_PRIME_VOLUME]);
        case S::CropDbhg:
        case S::Crop250Dbhg: return q.set(r[COL_PRIME_DBHG]);
        case S::CropBasalArea: {
            float n = StemCount(r, 12.5f);
            if (n > 250.0f) n = 250.0f;
            float d = r[COL_PRIME_DBHG];
            return q.set(n * kPi * d * d / 40000.0f);
        }
        case S::MerchPlusCt125:
            if (!rec->merch_rows || !rec->merch_rows[row]) return false;
            return q.set(rec->merch_rows[row][0] + CtAddBack(rec, row));
        case S::VolumePerTree: return q.set(VolumePerWholeTree(r[COL_TOTAL_VOLUME], r[COL_TREES]));
        case S::OafImpact: {
            float a = q.age();
            if (a < 0.0f || !g_link.oaf_factor) return false;
            return q.set(g_link.oaf_factor(q.rec, 0, a));
        }
        case S::VrafImpact: {
            float a = q.age();
            if (a < 0.0f || !g_link.vraf_factor) return false;
            return q.set(g_link.vraf_factor(q.rec, 0, a));
        }
        case S::JobsSilviculture:
        case S::JobsHarvest:
        case S::JobsTotal: {
            if (!rec->jobs_results || row >= JOBS_RESULT_ROWS) return false;
            const JobsResults& j = *rec->jobs_results;
            if (s == S::JobsSilviculture) return q.set(j.series[JOBS_SILVICULTURE][row]);
            if (s == S::JobsHarvest) return q.set(j.series[JOBS_HARVEST][row]);
            return q.set(j.series[JOBS_SILVICULTURE][row] + j.series[JOBS_HARVEST][row]);
        }
        case S::Mai75: return q.mai(MAI_MERCH_75);
        case S::VolumePerTreeMerch: return q.set(StockVolumePerTree125(r));
        case S::MortalityMeanHeight: return q.set(Ratio(r[COL_DEAD_TREES_X_HEIGHT], r[COL_DEAD_TREES]));
        case S::MortalityVolume: return q.set(r[COL_DEAD_VOLUME]);
        case S::MortalityBasalArea: return q.set(r[COL_DEAD_BASAL_AREA]);
        case S::MortalityDbhg: return q.set(Ratio(r[COL_DEAD_TREES_X_DBHG], r[COL_DEAD_TREES]));
        case S::MortalityTrees: return q.set(r[COL_DEAD_TREES]);
        case S::SnagsAll:
        case S::CwdTreesAll:
        case S::CwdVolumeAll:
        case S::CwdCumulativeAll: return DeadWoodTotal(q, s);
        default: return std::nullopt;
    }
}

// Single figures of the stand, the same on every row.
Answer ResolveStandInformation(const Lookup& q, int s) {
    const InRcd& in = q.in;
    switch (s) {
        case S::StandTableId: return q.setText(Trimmed(in.project_description, sizeof in.project_description));
        case S::StandInitialDensity: return q.set(in.Est);
        case S::StandPctDensity: return q.set(in.Trt);
        case S::StandCtHeight: return q.set(in.CTHt);
        case S::StandCtDensity: return q.set(in.CTrt);
        case S::StandUserMerch: return q.set(in.util);
        case S::StandOaf1: return q.set(in.oaf1);
        case S::StandOaf2: return q.set(in.oaf2);
        case S::StandRecordNumber: return q.set(static_cast<double>(q.rec->record_number));
        case S::StandArea: return q.set(in.area);
        case S::StandRegenType: return q.setText(std::string(1, in.regen_type ? in.regen_type : ' '));
        case S::StandRegenDelay: return q.set(in.delay);
        case S::StandDwb100: return g_link.dwb_factor ? q.set(g_link.dwb_factor(q.rec, 0, 100.0f)) : false;
        case S::StandBecZone: {
            int z = in.geo.bgc_zone;
            return z >= 0 && z < 15 ? q.setText(kZoneNames[z]) : false;
        }
        default: return std::nullopt;
    }
}

// Families by utilisation level: MAI, diameters, stems, basal area and
// merchantable volume.
Answer ResolveUtilisationFamily(const Lookup& q, int s) {
    if (InRange(s, S::MaiTotal0, S::MaiMerch325)) return q.mai(S::MaiTotal0 - s);
    if (InRange(s, S::MorvDbhg0, S::MorvDbhg325)) return q.set(q.dbhg(q.limitAt(S::MorvDbhg0 - s)));
    if (InRange(s, S::TreesAbove0, S::TreesAbove325)) return q.set(q.trees(q.limitAt(S::TreesAbove0 - s)));
    if (InRange(s, S::BasalArea0, S::BasalArea325)) return q.set(q.basal(q.limitAt(S::BasalArea0 - s)));
    if (InRange(s, S::Dbhg0, S::Dbhg325)) return q.set(q.dbhg(q.limitAt(S::Dbhg0 - s)));
    if (InRange(s, S::MerchVolume125, S::MerchVolume325)) return q.merch(S::MerchVolume125 - s);
    return std::nullopt;
}

// The economic analysis' figures of the row.
Answer ResolveEconomics(const Lookup& q, int s) {
    if (!InRange(s, S::HarvestRevenue, S::SiteValueVariant10)) return std::nullopt;
    const Document_Output_Tables* rec = q.rec;
    const int row = q.row;
    const EconomicResults* e = rec->economic_results;
    if (!e) return false;
    // A figure with no meaning at the row is no value (a blank cell), while
    // the analysis keeps its arithmetic: a site value at an age of 0 or less
    // (it divides by 1 - (1 + i)^-age, 0 at age 0), and a revenue or cost
    // per m3 where the row has no merchantable volume to spread it over
    // (12.5+ less than half a m3, shown as 0).
    const bool perM3 = s == S::RevenuePerM3 || s == S::HarvestCostPerM3;
    if (perM3) {
        const float v = rec->merch_rows && rec->merch_rows[row] ? rec->merch_rows[row][0] : 0.0f;
        if (!(v >= 0.5f)) return false;
    }
    if (s <= S::SiteValue && !(q.age() > 0.0f)) return false;
    // Nor has a site value worked at a discount rate not above 0 (a rate of
    // 0 %, or the "-1 %" variant of a rate of 1 % or less): endless
    // rotations never discounted have no finite worth, and the analysis,
    // working it at a rate of 1e-10, answers figures of thirteen digits.
    if (s <= S::SiteValue) {
        const int variant = S::SiteValue - s;
        const double shift = variant == 1 ? 1.0 : variant == 2 ? -1.0 : 0.0;
        if (!(static_cast<double>(q.in.econ.discount_rate) + shift > 0.0)) return false;
    }
    // The commercial thinning's removal row (after the table's rows) is a
    // harvest, not a rotation: it has no net present value or site value of
    // its own (the analysis leaves them 0).
    const bool removalRow = q.in.CTHt > 0.0f && !rec->ct_height_overflow && row == rec->ct_row && row >= rec->num_rows;
    if (removalRow && s <= S::NetPresentValue) return false;
    switch (s) {
        case S::HarvestRevenue: return q.econ(e->revenue);
        case S::TreeToTruckCost: return q.econ(e->t2t_cost);
        case S::HaulCost: return q.econ(e->haul_cost);
        case S::MillingCost: return q.econ(e->milling_cost);
        case S::RevenuePerM3: return q.econ(e->revenue_per_m3);
        case S::HarvestCostPerM3: return q.econ(e->harvest_cost);
        case S::NetPresentValue: return q.econ(e->npv);
        default: return q.econ(e->site_value[S::SiteValue - s]);
    }
}

// Well-spaced stems at the five spacings, all or only those above the
// well-spaced height.
Answer ResolveWellSpaced(const Lookup& q, int s) {
    if (!InRange(s, S::WellSpacedAll10, S::WellSpacedTall20)) return std::nullopt;
    int k = s >= S::WellSpacedAll20 ? S::WellSpacedAll10 - s : S::WellSpacedTall10 - s;
    float d = kSpacings[k];
    float v = std::fmin(q.r[COL_TREES], 10000.0f / (d * d));
    if (s <= S::WellSpacedTall10) {
        float h = g_link.well_spaced_height ? g_link.well_spaced_height(q.rec) : 2.0f;
        if (!q.rec->row_height || q.rec->row_height[q.row] <= h) v = 0.0f;
    }
    return q.set(v < 0.0f ? 0.0f : v);
}

// Families by diameter class: volume per tree, periodic mortality, snags
// and coarse woody debris.
Answer ResolveClassFamily(const Lookup& q, int s) {
    const Document_Output_Tables* rec = q.rec;
    const int row = q.row;
    if (InRange(s, S::VolumePerTreeClass0, S::VolumePerTreeClass0 - 18)) {
        int i = S::VolumePerTreeClass0 - s;
        return q.set(Ratio(q.r[COL_STOCK_TABLE + i], q.r[COL_STAND_TABLE + i]));
    }
    if (InRange(s, S::PeriodicMortality0, S::PeriodicMortality0 - 6))
        return q.set(rec->mort_rows[row][5 + (S::PeriodicMortality0 - s)]);
    if (InRange(s, S::Snags0, S::Snags0 - 6)) {
        if (!rec->snag_rows || !rec->snag_rows[row]) return false;
        return q.set(rec->snag_rows[row][S::Snags0 - s]);
    }
    if (InRange(s, S::CwdTrees0, S::CwdTrees0 - 6)) return q.set(rec->cwd_periodic_number[row][S::CwdTrees0 - s]);
    if (InRange(s, S::CwdVolume0, S::CwdVolume0 - 6)) return q.set(rec->cwd_periodic_volume[row][S::CwdVolume0 - s]);
    if (InRange(s, S::CwdCumulative0, S::CwdCumulative0 - 6)) {
        if (!rec->cwd_cum_volume || !rec->cwd_cum_volume[row]) return false;
        return q.set(rec->cwd_cum_volume[row][S::CwdCumulative0 - s]);
    }
    return std::nullopt;
}

// Per species stand information (species beyond the stand: none).
bool ResolveSpeciesInformation(const Lookup& q, int s) {
    const InRcd& in = q.in;
    const int nsp = q.nsp;
    auto family = [&](int first, int* index) {
        if (InRange(s, first, first - 4)) {
            *index = first - s;
            return true;
        }
        return false;
    };
    int sp = 0;
    if (family(S::StandSpeciesCode1, &sp))
        return sp < nsp ? q.setText(Trimmed(in.species[sp].code, sizeof in.species[sp].code)) : false;
    if (family(S::StandComposition1, &sp)) return sp < nsp ? q.set(in.species[sp].comp) : false;
    if (family(S::StandSiteIndex1, &sp)) return sp < nsp ? q.set(in.species[sp].site_index) : false;
    if (family(S::StandFertStart1, &sp)) return sp < q.nfert ? q.set(in.fert[sp].Fert_Start) : false;
    if (family(S::StandSiteCurve1, &sp)) {
        if (sp >= nsp || !g_link.curve_name || !species_has_curve(in.species[sp].curve)) return false;
        const char* name = g_link.curve_name(in.species[sp].curve);
        return name ? q.setText(name) : false;
    }
    if (family(S::StandBaseTopHeight1, &sp) || family(S::StandActualTopHeight1, &sp)) {
        if (sp >= nsp || !g_link.top_height_50) return false;
        int gain = InRange(s, S::StandActualTopHeight1, S::StandActualTopHeight1 - 4) ? 1 : 0;
        return q.set(g_link.top_height_50(q.rec, sp, gain));
    }
    if (family(S::StandStockHeight1, &sp)) return sp < nsp ? q.set(in.species[sp].stock_height * 100.0f) : false;
    if (family(S::StandGeneticWorth1, &sp)) return sp < nsp ? q.set(in.species[sp].gw_gain) : false;
    if (family(S::StandGwVolumeGain1, &sp)) return sp < nsp ? q.set(q.rec->gw_gain_realised[sp] * 100.0f) : false;
    if (InRange(s, S::StandFertResponse11, S::StandLast)) {
        int k = S::StandFertResponse11 - s;
        int species = k / 5, app = k % 5;
        if (species >= nsp || app >= q.nfert) return false;
        return q.set(q.rec->fert_response_pct[species][app] * 100.0f);
    }
    return false;
}

}  // namespace

// Resolves a source code at a row of the record.  Numbers are metric; each
// is a float's but the record number, which is whole.
bool ResolveSource(Document_Output_Tables* rec, int row, int s, float limit, double* out, std::string* text) {
    *out = kCustomNoValue;
    if (text) text->clear();
    if (!rec || row < 0 || row >= OUTPUT_ROWS || !rec->rows || !rec->rows[row]) return false;
    const float* r = rec->rows[row];
    const InRcd& in = rec->input;
    int nsp = in.num_species < 0 ? 0 : (in.num_species > MAX_SPECIES ? MAX_SPECIES : in.num_species);
    int nfert = in.num_fert < 0 ? 0 : (in.num_fert > MAX_FERT_APPLICATIONS ? MAX_FERT_APPLICATIONS : in.num_fert);
    const Lookup q{rec, row, r, in, nsp, nfert, limit, out, text};

    if (s >= 0) return s < OUTPUT_COLUMNS ? q.set(r[s]) : false;

    // The general age entries show the kind the record asks for.
    if (s == S::Age || s == S::TotalAgeBatch) s = AgeSourceOfKind(in.age_output_type, s);

    if (const Answer a = ResolveAge(q, s)) return *a;
    if (const Answer a = ResolveRowFigure(q, s)) return *a;
    if (const Answer a = ResolveStandInformation(q, s)) return *a;
    if (const Answer a = ResolveUtilisationFamily(q, s)) return *a;
    if (const Answer a = ResolveEconomics(q, s)) return *a;
    if (const Answer a = ResolveWellSpaced(q, s)) return *a;
    if (const Answer a = ResolveClassFamily(q, s)) return *a;
    return ResolveSpeciesInformation(q, s);
}
