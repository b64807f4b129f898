// Warnings, engine queries, guards and row access of the stand economics.
#include <cstdio>
#include <cstring>
#include <set>

#include "econ_internal.h"
#include "standsim.h"

namespace {

// Receives the warnings that Warn lets through. While it is null, Warn still records each text as
// reported, so that text is not shown later in the same run even if a sink is set afterwards.
IWarningSink* g_sink = nullptr;
// Texts already reported since the last BeginEconomicsRun. The key is the text alone, so the same
// text under two titles is reported once.
std::set<std::string> g_reported;
// True only while an EconomicsSummaryPass object is alive. BaseAgeRowCount reads it to choose
// between the full and the shown row count.
bool g_summaryPass = false;

float EngineTreesInStand(const Document_Output_Tables* rec, float age) { return CalcTreesInStand(rec, age); }

float EngineStandAge(const Document_Output_Tables* rec, float height) { return ST_calcAge_Stand(rec, height, 0, 1, 1); }

// Starts on the engine functions. SetStandQueries can replace them and can restore them.
StandQueries g_queries{EngineTreesInStand, EngineStandAge};

// Stops at the first NUL or after five characters. A code that fills all five bytes with no
// terminator is still taken whole.
std::string CodeOf(const char (&field)[5]) {
    size_t n = 0;
    while (n < sizeof(field) && field[n] != '\0') ++n;
    return std::string(field, n);
}

}  // namespace

void SetEconomicsWarningSink(IWarningSink* sink) { g_sink = sink; }
IWarningSink* EconomicsWarningSink() { return g_sink; }
void BeginEconomicsRun() { g_reported.clear(); }

// Saves the previous flag, so a nested pass restores true rather than false when it ends.
EconomicsSummaryPass::EconomicsSummaryPass() : was_(g_summaryPass) { g_summaryPass = true; }
EconomicsSummaryPass::~EconomicsSummaryPass() { g_summaryPass = was_; }

void SetStandQueries(const StandQueries* queries) {
    // Only a set that supplies both functions is used. A null or partial set brings back the
    // engine defaults.
    if (queries && queries->trees_in_stand && queries->stand_age_at_height) {
        g_queries = *queries;
    } else {
        g_queries = StandQueries{EngineTreesInStand, EngineStandAge};
    }
}

bool IsCoastal(int region, int district) { return region == 5 || (region == 4 && district == 6); }
bool IsCoastal(const SiteGeography& geo) { return IsCoastal(geo.region, geo.district); }

int EconRowCount(const Document_Output_Tables& rec) {
    // Any missing row array, or a non-positive num_rows, means there are no rows.
    if (!rec.rows || !rec.row_age || !rec.merch_rows || rec.num_rows <= 0) return 0;
    // A positive ct_row takes precedence over num_rows. The cap at OUTPUT_ROWS - 1 keeps index n
    // valid, and the commercial-thinning costs read row n itself.
    int n = rec.ct_row > 0 ? rec.ct_row : rec.num_rows;
    if (n > OUTPUT_ROWS - 1) n = OUTPUT_ROWS - 1;
    return n;
}

int EconShownRowCount(const Document_Output_Tables& rec) {
    const int n = EconRowCount(rec);
    // Never more than num_rows. For example, ct_row 12 and num_rows 10 give 12 rows in all but 10
    // shown.
    return n < rec.num_rows ? n : rec.num_rows;
}

bool EconHasCtRow(const Document_Output_Tables& rec) {
    // Also false when the commercial-thinning height overflowed, even if CTHt is positive.
    return EconRowCount(rec) > 0 && rec.input.CTHt > 0.0f && !rec.ct_height_overflow;
}

int StandSpeciesCount(const InRcd& in) {
    const int n = in.num_species;
    return n < 0 ? 0 : (n > MAX_SPECIES ? MAX_SPECIES : n);
}

int EconSpeciesCount(const EconomicSpecs& es) {
    const int n = es.num_species;
    return n < 0 ? 0 : (n > ECON_MAX_SPECIES ? ECON_MAX_SPECIES : n);
}

int FertApplicationCount(const InRcd& in) {
    const int n = in.num_fert;
    return n < 0 ? 0 : (n > MAX_FERT_APPLICATIONS ? MAX_FERT_APPLICATIONS : n);
}

std::string OtherTreatmentName(const EconomicSpecs& es) {
    return appkit::cp1252FromField(es.other_treat_name, kOtherTreatmentNameLimit).bytes();
}

std::string SetOtherTreatmentName(EconomicSpecs& es, const appkit::Cp1252Text& name) {
    return appkit::putCp1252Field(es.other_treat_name, name);
}

namespace wgecon {

float RegionalCell(const float (&table)[ECON_REGIONS][ECON_DISTRICTS], int region, int district) {
    // A location outside the table gives 0 instead of an out-of-bounds read.
    if (region < 0 || region >= ECON_REGIONS || district < 0 || district >= ECON_DISTRICTS) return 0.0f;
    return table[region][district];
}

std::string SpeciesCode(const SPECIES_DESC& sp) { return CodeOf(sp.code); }
std::string SpeciesTableCode(const SPECIES_DESC& sp) { return CodeOf(sp.SCd); }

void Warn(const char* title, const char* text) {
    // insert reports false for a text already in the set, so each text reaches the sink at most
    // once per run.
    if (!g_reported.insert(text).second) return;
    if (g_sink) g_sink->Warning(title, text);
}

float TreesInStand(const Document_Output_Tables* rec, float age) { return g_queries.trees_in_stand(rec, age); }

float StandAgeAtHeight(const Document_Output_Tables* rec, float height) {
    return g_queries.stand_age_at_height(rec, height);
}

int BaseAgeRowCount(const Document_Output_Tables& rec) {
    // A summary pass counts every row up to the ct_row count. Otherwise the count is held to the
    // rows shown.
    return g_summaryPass ? EconRowCount(rec) : EconShownRowCount(rec);
}

float RowAge(const Document_Output_Tables& rec, int row) {
    // Bounded by the array size, not by the row count, so rows past the count are still readable.
    if (!rec.row_age || row < 0 || row >= OUTPUT_ROWS) return 0.0f;
    return rec.row_age[row];
}

float RowCell(const Document_Output_Tables& rec, int row, int col) {
    if (!rec.rows || row < 0 || row >= OUTPUT_ROWS || col < 0 || col >= OUTPUT_COLUMNS || !rec.rows[row]) return 0.0f;
    return rec.rows[row][col];
}

float RowMerchVolume(const Document_Output_Tables& rec, int row) {
    if (!rec.merch_rows || row < 0 || row >= OUTPUT_ROWS || !rec.merch_rows[row]) return 0.0f;
    // Column 0 of a merchantable row is the volume that the harvest inputs use.
    return rec.merch_rows[row][0];
}

float RowStems(const Document_Output_Tables& rec, int row, int first, int last) {
    double sum = 0.0;
    // The range is inclusive. Columns outside the table add 0 through RowCell, and the sum is kept
    // in double.
    for (int c = first; c <= last; ++c) sum += RowCell(rec, row, c);
    return static_cast<float>(sum);
}

float LumberCell(const Document_Output_Tables& rec, int species, int row, int k) {
    if (species < 0 || species >= MAX_SPECIES || row < 0 || row >= OUTPUT_ROWS || k < 0 || k >= LUMBER_COLUMNS)
        return 0.0f;
    float** t = rec.lumber_by_species[species];
    // A species with no table, or a row with no data, reads as 0.
    return (t && t[row]) ? t[row][k] : 0.0f;
}

float LogCell(const Document_Output_Tables& rec, int species, int row, int k) {
    if (species < 0 || species >= MAX_SPECIES || row < 0 || row >= OUTPUT_ROWS || k < 0 || k >= LOG_GRADES) return 0.0f;
    float** t = rec.logs_by_species[species];
    return (t && t[row]) ? t[row][k] : 0.0f;
}

float ChosenBaseAge(const InRcd& in, const EconomicSpecs& es) {
    // use_pct_age 1 selects the specs' own age, 2 selects the stand's commercial-thinning age, and
    // any other value selects base_age.
    if (es.use_pct_age == 1) return es.pct_age;
    if (es.use_pct_age == 2) return in.ct_age;
    return es.base_age;
}

ECON_t2t_coefs CoefsOf(const EconomicSpecs& es) {
    ECON_t2t_coefs c;
    static_assert(sizeof(c.coefs) == sizeof(es.t2t_coefs));
    // The static_assert makes a change in either array's size fail at compile time.
    std::memcpy(&c, reinterpret_cast<const char*>(&es) + offsetof(EconomicSpecs, t2t_coefs), sizeof(c.coefs));
    return c;
}

}  // namespace wgecon

float EconRowAge(const Document_Output_Tables& rec, int row) { return wgecon::RowAge(rec, row); }
float EconRowMerchVolume(const Document_Output_Tables& rec, int row) { return wgecon::RowMerchVolume(rec, row); }
float EconChosenBaseAge(const InRcd& in, const EconomicSpecs& es) { return wgecon::ChosenBaseAge(in, es); }
float EconStandAgeAtHeight(const Document_Output_Tables* rec, float height) {
    // A null record gives -1 and never reaches the query.
    return rec ? wgecon::StandAgeAtHeight(rec, height) : -1.0f;
}
