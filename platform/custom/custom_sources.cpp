// The value behind every source code, read from the record in place.
#include <cmath>
#include <cstring>

#include "custom.h"

namespace {

CustomEngineLink g_link;

constexpr float kPi = 3.1415925f;
constexpr float kLimits[7] = {0.0f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f};
constexpr float kSpacings[5] = {1.0f, 1.5f, 1.6f, 1.8f, 2.0f};
const char* const kZoneNames[15] = {"AT",  "BG",  "BWBS", "CDF", "CWH", "ESSF", "ICH",  "IDF",
                                    "MH",  "MS",  "PP",   "SBPS", "SBS", "SWB", "Other"};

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
  float q = 12732.4f * BasalArea(r, limit) / n;
  return q > 0.0f ? std::sqrt(q) : 0.0f;
}

float Ratio(float a, float b) { return std::fabs(b) <= 0.001f ? 0.0f : a / b; }

// Thinning volume added back to a row at or above the thinning height.
float CtAddBack(const Document_Output_Tables* rec, int row) {
  const InRcd& in = rec->input;
  float ctht = in.CTHt;
  if (!(ctht > 0.0f) || rec->ct_height_overflow || !rec->row_height || !rec->merch_rows) return 0.0f;
  int ct = rec->ct_row;
  if (ct < 0 || ct >= OUTPUT_ROWS || row == ct || !rec->merch_rows[ct]) return 0.0f;
  if (rec->row_height[row] < ctht) return 0.0f;
  return std::floor(rec->merch_rows[ct][0] + 0.5f);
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

void SetCustomEngineLink(const CustomEngineLink& link) { g_link = link; }
const CustomEngineLink& GetCustomEngineLink() { return g_link; }

CustomSourceKind ClassifySource(int s) {
  namespace S = CustomSource;
  if (s >= 0) return s < OUTPUT_COLUMNS ? CustomSourceKind::kRowColumn : CustomSourceKind::kNone;
  if (s == S::StandTableId || InRange(s, S::StandSpeciesCode1, S::StandSpeciesCode1 - 4) ||
      s == S::StandRegenType || s == S::StandBecZone ||
      InRange(s, S::StandSiteCurve1, S::StandSiteCurve1 - 4))
    return CustomSourceKind::kText;
  if (InRange(s, -1, -22) || s == -24 || s == -25 || InRange(s, -27, -78) ||
      InRange(s, -84, -107) || s == -200 || InRange(s, -239, -302) ||
      InRange(s, S::StandComposition1, S::StandLast))
    return CustomSourceKind::kNumber;
  return CustomSourceKind::kNone;
}

// Resolves a source code at a row of the record.  Numbers are metric.
bool ResolveSource(Document_Output_Tables* rec, int row, int s, float limit, float* out,
                   std::string* text) {
  namespace S = CustomSource;
  *out = kCustomNoValue;
  if (text) text->clear();
  if (!rec || row < 0 || row >= OUTPUT_ROWS || !rec->rows || !rec->rows[row]) return false;
  const float* r = rec->rows[row];
  const InRcd& in = rec->input;
  int nsp = in.num_species < 0 ? 0 : (in.num_species > MAX_SPECIES ? MAX_SPECIES : in.num_species);
  int nfert = in.num_fert < 0 ? 0 : (in.num_fert > MAX_FERT_APPLICATIONS ? MAX_FERT_APPLICATIONS : in.num_fert);
  auto set = [&](float v) { *out = v; return true; };
  auto setText = [&](const std::string& t) {
    if (!text) return false;
    *text = t;
    return true;
  };
  auto age = [&]() -> float { return rec->row_age ? rec->row_age[row] : -1.0f; };
  auto mai = [&](int k) { return rec->mai_rows && rec->mai_rows[row] ? set(rec->mai_rows[row][k]) : false; };
  auto merch = [&](int k) { return rec->merch_rows && rec->merch_rows[row] ? set(rec->merch_rows[row][k]) : false; };
  auto limitAt = [&](int k) { return k < 7 ? kLimits[k] : limit; };
  auto trees = [&](float u) { return u <= 0.0f ? r[COL_TREES] : StemCount(r, u); };
  auto basal = [&](float u) { return u <= 0.0f ? r[COL_BASAL_AREA] : BasalArea(r, u); };
  auto dbhg = [&](float u) { return u <= 0.0f ? r[COL_DBHG] : UtilDbh(r, u); };
  auto econ = [&](const float* series) {
    return rec->economic_results ? set(series[row]) : false;
  };

  if (s >= 0) return s < OUTPUT_COLUMNS ? set(r[s]) : false;

  // The general age entries show the kind the record asks for.
  if (s == S::Age || s == S::TotalAgeBatch) s = AgeSourceOfKind(in.age_output_type, s);

  switch (s) {
    case S::Age:
    case S::AgeDisturbance: {
      float a = age();
      return a < 0.0f ? false : set(a);
    }
    case S::TotalAgeBatch:
    case S::MorvPlotAge:
    case S::AgeGermination:
    case S::AgeTotal: {
      float a = age();
      return a < 0.0f ? false : set(TotalAge(rec, a));
    }
    case S::AgePlanting: {
      float a = age();
      return a < 0.0f ? false : set(a - in.delay);
    }
    case S::AgeBreastHeight: {
      float a = age();
      if (a < 0.0f || !g_link.bh_age) return false;
      return set(g_link.bh_age(rec, a));
    }
    case S::LogVolumeAll: {
      float v = 0.0f;
      for (int k = 0; k < LOG_GRADES; ++k) v += r[COL_LOGS + k];
      return set(v);
    }
    case S::TopHeight: return rec->row_height ? set(rec->row_height[row]) : false;
    case S::LumberRecovery: return rec->lumber_recovery ? set(rec->lumber_recovery[row]) : false;
    case S::MorvUserVolume:
    case S::QtsUserVolume:
    case S::UserVolume: return merch(MERCH_USER);
    case S::MorvUserMai:
    case S::UserMai: return mai(MAI_MERCH_USER);
    case S::MorvUserDbhg:
    case S::DbhgUser: return set(dbhg(limit));
    case S::TreesUser: return set(trees(limit));
    case S::BasalAreaUser: return set(basal(limit));
    case S::CropVolume:
    case S::Crop250Volume: return set(r[COL_PRIME_VOLUME]);
    case S::CropDbhg:
    case S::Crop250Dbhg: return set(r[COL_PRIME_DBHG]);
    case S::CropBasalArea: {
      float n = StemCount(r, 12.5f);
      if (n > 250.0f) n = 250.0f;
      float d = r[COL_PRIME_DBHG];
      return set(n * kPi * d * d / 40000.0f);
    }
    case S::MerchPlusCt125:
      if (!rec->merch_rows || !rec->merch_rows[row]) return false;
      return set(rec->merch_rows[row][0] + CtAddBack(rec, row));
    case S::VolumePerTree: return set(Ratio(r[COL_TOTAL_VOLUME], r[COL_TREES]));
    case S::OafImpact: {
      float a = age();
      if (a < 0.0f || !g_link.oaf_factor) return false;
      return set(g_link.oaf_factor(rec, 0, a));
    }
    case S::VrafImpact: {
      float a = age();
      if (a < 0.0f || !g_link.vraf_factor) return false;
      return set(g_link.vraf_factor(rec, 0, a));
    }
    case S::JobsSilviculture:
    case S::JobsHarvest:
    case S::JobsTotal: {
      if (!rec->jobs_results || row >= JOBS_RESULT_ROWS) return false;
      const JobsResults& j = *rec->jobs_results;
      if (s == S::JobsSilviculture) return set(j.series[JOBS_SILVICULTURE][row]);
      if (s == S::JobsHarvest) return set(j.series[JOBS_HARVEST][row]);
      return set(j.series[JOBS_SILVICULTURE][row] + j.series[JOBS_HARVEST][row]);
    }
    case S::Mai75: return mai(MAI_MERCH_75);
    case S::VolumePerTreeMerch: return set(Ratio(r[COL_STOCK_TOTAL], StemCount(r, 12.5f)));
    case S::MortalityMeanHeight: return set(Ratio(r[COL_DEAD_TREES_X_HEIGHT], r[COL_DEAD_TREES]));
    case S::MortalityVolume: return set(r[COL_DEAD_VOLUME]);
    case S::MortalityBasalArea: return set(r[COL_DEAD_BASAL_AREA]);
    case S::MortalityDbhg: return set(Ratio(r[COL_DEAD_TREES_X_DBHG], r[COL_DEAD_TREES]));
    case S::MortalityTrees: return set(r[COL_DEAD_TREES]);
    case S::SnagsAll:
    case S::CwdTreesAll:
    case S::CwdVolumeAll:
    case S::CwdCumulativeAll: {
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
      return set(v);
    }
    case S::StandTableId: return setText(Trimmed(in.project_description, sizeof in.project_description));
    case S::StandInitialDensity: return set(in.Est);
    case S::StandPctDensity: return set(in.Trt);
    case S::StandCtHeight: return set(in.CTHt);
    case S::StandCtDensity: return set(in.CTrt);
    case S::StandUserMerch: return set(in.util);
    case S::StandOaf1: return set(in.oaf1);
    case S::StandOaf2: return set(in.oaf2);
    case S::StandRecordNumber: return set(static_cast<float>(rec->record_number));
    case S::StandArea: return set(in.area);
    case S::StandRegenType: return setText(std::string(1, in.regen_type ? in.regen_type : ' '));
    case S::StandRegenDelay: return set(in.delay);
    case S::StandDwb100:
      return g_link.dwb_factor ? set(g_link.dwb_factor(rec, 0, 100.0f)) : false;
    case S::StandBecZone: {
      int z = in.geo.bgc_zone;
      return z >= 0 && z < 15 ? setText(kZoneNames[z]) : false;
    }
    default: break;
  }

  // Families.
  if (InRange(s, S::MaiTotal0, S::MaiMerch325)) return mai(S::MaiTotal0 - s);
  if (InRange(s, S::MorvDbhg0, S::MorvDbhg325)) return set(dbhg(limitAt(S::MorvDbhg0 - s)));
  if (InRange(s, S::TreesAbove0, S::TreesAbove325)) return set(trees(limitAt(S::TreesAbove0 - s)));
  if (InRange(s, S::BasalArea0, S::BasalArea325)) return set(basal(limitAt(S::BasalArea0 - s)));
  if (InRange(s, S::Dbhg0, S::Dbhg325)) return set(dbhg(limitAt(S::Dbhg0 - s)));
  if (InRange(s, S::MerchVolume125, S::MerchVolume325)) return merch(S::MerchVolume125 - s);
  if (InRange(s, S::HarvestRevenue, S::SiteValueVariant10)) {
    const EconomicResults* e = rec->economic_results;
    if (!e) return false;
    // A figure with no meaning at the row is no value (a blank cell), while
    // the analysis keeps its arithmetic: a site value at an age of 0 or less
    // (it divides by 1 - (1 + i)^-age, 0 at age 0), and a revenue or cost
    // per m3 where the row has no merchantable volume to spread it over
    // (12.5+ less than half a m3, shown as 0).
    const bool perM3 = s == S::HarvestRevenue - 4 || s == S::HarvestRevenue - 5;
    if (perM3) {
      const float v = rec->merch_rows && rec->merch_rows[row] ? rec->merch_rows[row][0] : 0.0f;
      if (!(v >= 0.5f)) return false;
    }
    if (s <= S::SiteValue && !(age() > 0.0f)) return false;
    // The commercial thinning's removal row (after the table's rows) is a
    // harvest, not a rotation: it has no net present value or site value of
    // its own (the analysis leaves them 0).
    const bool removalRow = in.CTHt > 0.0f && !rec->ct_height_overflow && row == rec->ct_row &&
                            row >= rec->num_rows;
    if (removalRow && s <= S::HarvestRevenue - 6) return false;
    switch (s) {
      case -61: return econ(e->revenue);
      case -62: return econ(e->t2t_cost);
      case -63: return econ(e->haul_cost);
      case -64: return econ(e->milling_cost);
      case -65: return econ(e->revenue_per_m3);
      case -66: return econ(e->harvest_cost);
      case -67: return econ(e->npv);
      default: return econ(e->site_value[S::SiteValue - s]);
    }
  }
  if (InRange(s, S::WellSpacedAll10, S::WellSpacedTall20)) {
    int k = s >= S::WellSpacedAll20 ? S::WellSpacedAll10 - s : S::WellSpacedTall10 - s;
    float d = kSpacings[k];
    float v = std::fmin(r[COL_TREES], 10000.0f / (d * d));
    if (s <= S::WellSpacedTall10) {
      float h = g_link.well_spaced_height ? g_link.well_spaced_height(rec) : 2.0f;
      if (!rec->row_height || rec->row_height[row] <= h) v = 0.0f;
    }
    return set(v < 0.0f ? 0.0f : v);
  }
  if (InRange(s, S::VolumePerTreeClass0, S::VolumePerTreeClass0 - 18)) {
    int i = S::VolumePerTreeClass0 - s;
    return set(Ratio(r[COL_STOCK_TABLE + i], r[COL_STAND_TABLE + i]));
  }
  if (InRange(s, S::PeriodicMortality0, S::PeriodicMortality0 - 6))
    return set(rec->mort_rows[row][5 + (S::PeriodicMortality0 - s)]);
  if (InRange(s, S::Snags0, S::Snags0 - 6)) {
    if (!rec->snag_rows || !rec->snag_rows[row]) return false;
    return set(rec->snag_rows[row][S::Snags0 - s]);
  }
  if (InRange(s, S::CwdTrees0, S::CwdTrees0 - 6)) return set(rec->cwd_periodic_number[row][S::CwdTrees0 - s]);
  if (InRange(s, S::CwdVolume0, S::CwdVolume0 - 6)) return set(rec->cwd_periodic_volume[row][S::CwdVolume0 - s]);
  if (InRange(s, S::CwdCumulative0, S::CwdCumulative0 - 6)) {
    if (!rec->cwd_cum_volume || !rec->cwd_cum_volume[row]) return false;
    return set(rec->cwd_cum_volume[row][S::CwdCumulative0 - s]);
  }

  // Per species stand information (species beyond the stand: none).
  auto family = [&](int first, int* index) {
    if (InRange(s, first, first - 4)) {
      *index = first - s;
      return true;
    }
    return false;
  };
  int sp = 0;
  if (family(S::StandSpeciesCode1, &sp))
    return sp < nsp ? setText(Trimmed(in.species[sp].code, sizeof in.species[sp].code)) : false;
  if (family(S::StandComposition1, &sp)) return sp < nsp ? set(in.species[sp].comp) : false;
  if (family(S::StandSiteIndex1, &sp)) return sp < nsp ? set(in.species[sp].site_index) : false;
  if (family(S::StandFertStart1, &sp)) return sp < nfert ? set(in.fert[sp].Fert_Start) : false;
  if (family(S::StandSiteCurve1, &sp)) {
    if (sp >= nsp || !g_link.curve_name || !species_has_curve(in.species[sp].curve)) return false;
    const char* name = g_link.curve_name(in.species[sp].curve);
    return name ? setText(name) : false;
  }
  if (family(S::StandBaseTopHeight1, &sp) || family(S::StandActualTopHeight1, &sp)) {
    if (sp >= nsp || !g_link.top_height_50) return false;
    int gain = InRange(s, S::StandActualTopHeight1, S::StandActualTopHeight1 - 4) ? 1 : 0;
    return set(g_link.top_height_50(rec, sp, gain));
  }
  if (family(S::StandStockHeight1, &sp))
    return sp < nsp ? set(in.species[sp].stock_height * 100.0f) : false;
  if (family(S::StandGeneticWorth1, &sp)) return sp < nsp ? set(in.species[sp].gw_gain) : false;
  if (family(S::StandGwVolumeGain1, &sp))
    return sp < nsp ? set(rec->gw_gain_realised[sp] * 100.0f) : false;
  if (InRange(s, S::StandFertResponse11, S::StandLast)) {
    int k = S::StandFertResponse11 - s;
    int species = k / 5, app = k % 5;
    if (species >= nsp || app >= nfert) return false;
    return set(rec->fert_response_pct[species][app] * 100.0f);
  }
  return false;
}
