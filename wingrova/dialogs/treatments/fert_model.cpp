/*
 * Holds the fertiliser dialogs' logic without Qt: it moves a species' custom response steps and
 * the stand's applications between their records and StepColumns. Each column holds display texts
 * plus "extras" that carry the stored figures at full precision. Fill functions clamp the record
 * counts and attach those extras. Write functions take a column's extras when present, so a value
 * the user did not touch goes back unrounded, and otherwise parse the column's texts. The button
 * rules, age-conflict checks and defaults are plain functions the dialogs call before changing
 * columns, and cost and labour display delegates to grova_units with a format per kind.
 */
#include "fert_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "aktext.h"
#include "display_units.h"
#include "economics.h"
#include "akcase.h"

using appkit::cfmt;
using appkit::StepColumns;

namespace treatments {

// Halves round toward +infinity: 12.34 gives floor(123.9) = 123, so 12.3; 12.35 gives
// floor(124.0), so 12.4; -1.25 gives floor(-12.0), so -1.2.
double RoundTenth(double x) { return std::floor(x * 10.0 + 0.5) * 0.1; }

namespace {
// Clamps a record count before it indexes fixed arrays: with max 9, a count of -3 gives 0 and 12
// gives 9.
int Held(int n, int max) { return n < 0 ? 0 : (n > max ? max : n); }
}  // namespace

// --- custom fertiliser response ---------------------------------------------

std::vector<std::string> ResponseTexts(double age, double responsePct) {
    return {cfmt("%.1f", age), cfmt("%.1f", responsePct)};
}

void FillResponseColumns(StepColumns& cols, const FertResponseMix& mix) {
    cols.Clear();
    const int n = Held(mix.num_rows, kMaxResponseSteps);
    // The texts show the response in percent (0.125 reads "12.5"), while the extras keep the raw
    // age and fraction so WriteResponseMix can restore them exactly.
    for (int i = 0; i < n; ++i)
        cols.Append(ResponseTexts(mix.age(i), static_cast<double>(mix.increase(i)) * 100.0),
                    {mix.age(i), mix.increase(i)});
}

void WriteResponseMix(FertResponseMix& mix, const StepColumns& cols) {
    mix.num_rows = static_cast<int16_t>(cols.count());
    for (int i = 0; i < cols.count(); ++i) {
        const std::vector<double>& held = cols.Extras(i);
        if (held.size() == 2) {
            mix.set_age(i, static_cast<float>(held[0]));
            mix.set_increase(i, static_cast<float>(held[1]));
            continue;
        }
        mix.set_age(i, static_cast<float>(cols.Value(i, 0)));
        mix.set_increase(i, static_cast<float>(cols.Value(i, 1) * 0.01));
    }
}

void CopyResponseSteps(FertResponseMix& to, const FertResponseMix& from) {
    // The count is clamped to 0..9 and only the step fields are copied, so the other members of
    // `to` keep their contents.
    const int n = Held(from.num_rows, kMaxResponseSteps);
    to.num_rows = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
        to.set_increase(i, from.increase(i));
        to.set_age(i, from.age(i));
    }
}

bool ResponseCanAdd(int count) { return count < kMaxResponseSteps; }

// Only interior steps can be deleted. With count 5, selected 0 or 4 gives false and selected 2
// gives true; the first and last steps stay.
bool ResponseCanDelete(int count, int selected) { return count != 2 && selected > 0 && selected < count - 1; }

// Uses the same interior test as deletion: with count 3, step 1 has its age fixed, while steps 0
// and 2 keep an editable age.
bool ResponseEditFixesAge(int count, int selected) { return selected > 0 && selected < count - 1; }

double ResponseAddStartAge(const StepColumns& cols) {
    const int sel = cols.selected();
    // With no selection (-1) or the first column selected this gives 0.0; with column 3 selected
    // it gives that column's key age.
    return sel >= 1 && sel < cols.count() ? cols.Key(sel) : 0.0;
}

// --- fertiliser applications --------------------------------------------------

float FertDefaultStartAge(const char* code, size_t size) {
    // strnlen stops at `size`, so a code field that fills its array without a terminating NUL is
    // still read only within its bounds.
    const std::string c(code, strnlen(code, size));
    auto begins = [&](const char* prefix) { return appkit::StartsNoCase(c, prefix); };
    // The prefixes are matched without case, so "fdc..." also gives 55.
    if (begins("FDC")) return 55.0f;
    if (begins("HWC") || begins("HM") || begins("BA")) return 0.0f;
    return 25.0f;
}

// The band is inclusive on both sides: with v = 25, starts 16 and 34 conflict, while 15 and 35 do
// not.
bool FertAgesConflict(double x, double v) { return v - 9.0 <= x && x <= v + 9.0; }

int FertConflictingColumn(const StepColumns& cols, double x, int except) {
    for (int i = 0; i < cols.count(); ++i)
        if (i != except && FertAgesConflict(x, cols.Key(i))) return i;
    return -1;
}

std::vector<std::string> ApplicationTexts(double age, double effectiveness) {
    return {appkit::FloatFigure(age, 1), appkit::FloatFigure(effectiveness)};
}

namespace {
// Where a column carries the application's own figures.
enum : size_t { kCarriedStart = 2, kCarriedEnd = 3, kCarriedEffect = 4, kCarriedCount = 5 };
// Five or more extras mean the column carries its stored application; fewer mean its texts are the
// only source.
bool CarriesApplication(const StepColumns& cols, int col) { return cols.Extras(col).size() >= kCarriedCount; }
}  // namespace

std::vector<double> ApplicationCarried(double cost, double labour, double start, double end, double effectiveness) {
    return {cost, labour, start, end, effectiveness};
}

void FillApplicationColumns(StepColumns& cols, const InRcd& rec, const float costs[5], const float labour[5]) {
    cols.Clear();
    const int n = Held(rec.num_fert, kMaxApplications);
    for (int i = 0; i < n; ++i) {
        const FertApplication& a = rec.fert[i];
        cols.Append(ApplicationTexts(a.Fert_Start, a.fert_effect),
                    ApplicationCarried(costs[i], labour[i], a.Fert_Start, a.fert_end, a.fert_effect));
    }
}

double ApplicationStart(const StepColumns& cols, int col) {
    return CarriesApplication(cols, col) ? cols.Extras(col)[kCarriedStart] : cols.Key(col);
}

double ApplicationEffect(const StepColumns& cols, int col) {
    return CarriesApplication(cols, col) ? cols.Extras(col)[kCarriedEffect] : cols.Value(col, 1);
}

void SetApplication(StepColumns& cols, int col, double start, double effectiveness) {
    cols.SetColumn(col, ApplicationTexts(start, effectiveness));
    std::vector<double>& e = cols.Extras(col);
    // The starts are compared as floats, so a stored start that went through double and back still
    // counts as the same start.
    const bool sameStart = CarriesApplication(cols, col) &&
                           static_cast<float>(e[kCarriedStart]) == static_cast<float>(start);
    // For example, a carried start 30 with end 42 keeps 42 when 30 comes back; a new start of 35
    // gives an end of 45.
    const double end = sameStart ? e[kCarriedEnd] : static_cast<double>(static_cast<float>(start) + 10.0f);
    // The extras only grow, so cost and labour in slots 0 and 1 survive, and any slot the column
    // lacked is filled with 0.
    e.resize(std::max(e.size(), static_cast<size_t>(kCarriedCount)), 0.0);
    e[kCarriedStart] = start;
    e[kCarriedEnd] = end;
    e[kCarriedEffect] = effectiveness;
}

void StoreCostLabour(const StepColumns& cols, float costs[5], float labour[5]) {
    // Only the first five columns are read, and only those with at least cost and labour, so array
    // slots past the count keep their old values.
    for (int i = 0; i < cols.count() && i < kMaxApplications; ++i) {
        const std::vector<double>& e = cols.Extras(i);
        if (e.size() >= 2) {
            costs[i] = static_cast<float>(e[0]);
            labour[i] = static_cast<float>(e[1]);
        }
    }
}

void WriteApplications(InRcd& rec, const StepColumns& cols) {
    const int n = Held(cols.count(), kMaxApplications);
    for (int i = 0; i < n; ++i) {
        FertApplication& a = rec.fert[i];
        if (CarriesApplication(cols, i)) {
            const std::vector<double>& e = cols.Extras(i);
            a.Fert_Start = static_cast<float>(e[kCarriedStart]);
            a.fert_end = static_cast<float>(e[kCarriedEnd]);
            a.fert_effect = static_cast<float>(e[kCarriedEffect]);
            continue;
        }
        a.Fert_Start = static_cast<float>(cols.Value(i, 0));
        // A column without carried figures gets the same start + 10 end that SetApplication gives
        // a new start.
        a.fert_end = a.Fert_Start + 10.0f;
        a.fert_effect = static_cast<float>(cols.Value(i, 1));
    }
    // The count is set after the loop and clamped to 0..5; record slots past it keep their earlier
    // bytes.
    rec.num_fert = static_cast<int16_t>(n);
}

float DefaultFertCost(const SiteGeography& geo) {
    // A region or district outside the economics table, for example -1, gives a cost of 0 instead
    // of indexing out of range.
    if (geo.region < 0 || geo.region >= ECON_REGIONS || geo.district < 0 || geo.district >= ECON_DISTRICTS) return 0.0f;
    return ECON_def_fert_costs[geo.region][geo.district];
}

// --- cost and labour ------------------------------------------------------------

const char* CostLabFormat(CostLabKind kind) { return kind == CostLabKind::Cost ? "%.0f" : "%.2f"; }

std::string ApplicationEntry(int index, double startAge) {
    // Index 0 with start 25 gives "Application #1 (age 25)".
    return cfmt("Application #%d (age %s)", index + 1, appkit::FloatFigure(startAge).c_str());
}

std::string CostLabShown(CostLabKind kind, float value, double u) {
    return grova_units::ShowStored(value, u, CostLabFormat(kind));
}

float CostLabTakeBack(CostLabKind kind, float value, double u, const std::string& text, bool edited) {
    return grova_units::TakeBackShown(value, u, CostLabFormat(kind), text, edited);
}

}  // namespace treatments
