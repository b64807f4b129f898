// What the column chooser and the utilisation dialog decide; their windows
// belong to the programs.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "aktext.h"
#include "custom.h"
#include "custom_format.h"
#include "units.h"

// The constructor clamps capacity to 0..kMaxSelectedColumns and reads at most that many entries.
// With no selection, list or count it starts empty. Edits change only selected_ until Commit
// writes it back.
ColumnChooserModel::ColumnChooserModel(ColumnSelection* selection, int capacity)
    : sel_(selection), capacity_(capacity < 0 ? 0 : std::min(capacity, kMaxSelectedColumns)) {
    if (!sel_ || !sel_->list || !sel_->count) return;
    int n = std::clamp<int>(*sel_->count, 0, capacity_);
    for (int i = 0; i < n; ++i) {
        int row = sel_->list[i];
        // A list read from a file may name rows the catalogue does not have,
        // or name a row twice: the working copy keeps the first of each known row.
        if (Known(row) && std::find(selected_.begin(), selected_.end(), row) == selected_.end())
            selected_.push_back(row);
    }
}

// The "<end>" row lies inside CatalogueRows, because Init counts it, so it has to be excluded by
// its name.
bool ColumnChooserModel::Known(int row) const {
    if (!sel_ || row < 0 || row >= sel_->CatalogueRows()) return false;
    return sel_->Row(row).name.find("<end>") == std::string::npos;
}

// At most 64 sets are read, stopping at the first empty name. strnlen lets a name that fills its
// whole field lack a terminator.
std::vector<std::string> ColumnChooserModel::SetNames() const {
    std::vector<std::string> names;
    const column_set* sets = sel_ ? sel_->Sets() : nullptr;
    if (!sets) return names;
    for (int s = 0; s < 64; ++s) {
        std::string name(sets[s].name, strnlen(sets[s].name, sizeof sets[s].name));
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}

// An index outside the current set names leaves set_ unchanged.
bool ColumnChooserModel::ChooseSet(int set) {
    if (set < 0 || set >= static_cast<int>(SetNames().size())) return false;
    set_ = set;
    return true;
}

// The chosen set's row numbers are read up to a -1 or kColumnSetListSize entries, skipping unknown
// rows, rows already selected and repeats. Example: set list {4, 9, 4, -1} with 9 already selected
// gives {4}.
std::vector<int> ColumnChooserModel::Available() const {
    std::vector<int> rows;
    const column_set* sets = sel_ ? sel_->Sets() : nullptr;
    if (!sets || set_ >= static_cast<int>(SetNames().size())) return rows;
    const column_set& s = sets[set_];
    for (int k = 0; k < kColumnSetListSize; ++k) {
        int32_t row;
        // Each 32-bit entry is copied out byte-wise at its offset within the record instead of
        // being read through a typed pointer.
        std::memcpy(&row, reinterpret_cast<const char*>(&s) + offsetof(column_set, list) + 4 * k, 4);
        if (row == -1) break;
        if (!Known(row)) continue;
        if (std::find(selected_.begin(), selected_.end(), row) != selected_.end()) continue;
        if (std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
        rows.push_back(row);
    }
    return rows;
}

std::string ColumnChooserModel::NameOf(int row) const {
    if (!Known(row)) return std::string();
    ColumnSelection::RowView r = sel_->Row(row);
    const CustomEngineLink& l = GetCustomEngineLink();
    // Metric is assumed when the engine link has no metric flag; the imperial name is used only
    // when it is not empty.
    bool metric = !l.metric || *l.metric != 0;
    return metric || r.imperial_name.empty() ? r.name : r.imperial_name;
}

bool ColumnChooserModel::Add(int row) {
    // Add refuses a row that is not known, a full working copy and a row already selected.
    if (!Known(row) || static_cast<int>(selected_.size()) >= capacity_) return false;
    if (std::find(selected_.begin(), selected_.end(), row) != selected_.end()) return false;
    selected_.push_back(row);
    return true;
}

// Available is computed once, before any row is added; adding stops taking rows once capacity is
// reached, and the count of rows actually added is returned.
int ColumnChooserModel::AddAll() {
    int added = 0;
    for (int row : Available())
        if (Add(row)) ++added;
    return added;
}

bool ColumnChooserModel::Remove(int position) {
    if (position < 0 || position >= static_cast<int>(selected_.size())) return false;
    selected_.erase(selected_.begin() + position);
    return true;
}

void ColumnChooserModel::RemoveAll() { selected_.clear(); }

bool ColumnChooserModel::MoveUp(int position) {
    // Position 0 cannot move up; MoveDown likewise refuses the last position.
    if (position <= 0 || position >= static_cast<int>(selected_.size())) return false;
    std::swap(selected_[position - 1], selected_[position]);
    return true;
}

bool ColumnChooserModel::MoveDown(int position) {
    if (position < 0 || position + 1 >= static_cast<int>(selected_.size())) return false;
    std::swap(selected_[position], selected_[position + 1]);
    return true;
}

// Only the first n list slots are written and count is set to n; slots past n keep their old
// values. Row numbers are narrowed to short.
void ColumnChooserModel::Commit() {
    if (!sel_ || !sel_->list || !sel_->count) return;
    int n = std::min<int>(static_cast<int>(selected_.size()), capacity_);
    for (int i = 0; i < n; ++i) sel_->list[i] = static_cast<short>(selected_[i]);
    *sel_->count = static_cast<short>(n);
}

// ---------------------------------------------------------------------------

std::string UtilLimitText(float limitCm, bool metric) {
    // The stored centimetres are shown in inches unless metric, with two decimals and the trailing
    // "+", e.g. 12.5 cm in metric reads "12.50 +".
    custom_detail::FormatSpec f = custom_detail::ParseFormat("%5.2f +");
    return custom_detail::FormatNumber(f, units::TimesInImperial(limitCm, units::kCmToInF, metric));
}

UtilLimitBands UtilLimitBandsShown(bool metric) {
    // The metric bands in cm; per inch each end is converted and rounded
    // inward to the hundredth the edit shows, so that every limit typed in
    // inches lies within a metric band.
    const double cm[4] = {0.0, 7.5, 12.5, 32.5};
    UtilLimitBands b;
    double* ends[4] = {&b.low1, &b.high1, &b.low2, &b.high2};
    for (int i = 0; i < 4; ++i) {
        if (metric) {
            *ends[i] = cm[i];
            continue;
        }
        // Example: a high end of x = 295.27 hundredths floors to 2.95, and a low end of 492.13
        // ceils to 4.93. noise keeps a product that lands a hair past a whole hundredth from being
        // moved a step outward. Adding 0.0 turns the -0.0 that ceil gives for the 0 end into 0, so
        // %g prints "0".
        const double x = cm[i] * units::kCmToIn * 100.0, noise = 1e-9 * std::max(1.0, x);
        *ends[i] = (i % 2 == 0 ? std::ceil(x - noise) : std::floor(x + noise)) / 100.0 + 0.0;
    }
    return b;
}

std::string UtilLimitRangeText(bool metric, const std::string& name) {
    const UtilLimitBands b = UtilLimitBandsShown(metric);
    // %g prints the bands without trailing zeros, e.g. "between 0 and 7.5".
    return name + appkit::cfmt(" must be between %g and %g, or between %g and %g.", b.low1, b.high1, b.low2, b.high2);
}

std::string UtilLimitUnitText(bool metric) {
    const UtilLimitBands b = UtilLimitBandsShown(metric);
    return appkit::cfmt("%s (%g - %g or %g - %g)", metric ? "cm" : "in", b.low1, b.high1, b.low2, b.high2);
}

UtilLimitResult ParseUtilLimit(const std::string& text, bool metric, const std::string& name) {
    UtilLimitResult r;
    const std::string refusal = UtilLimitRangeText(metric, name);
    // The number, read whole, may be followed by the "+" the edit shows.
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    if (!t.empty() && t.back() == '+') t.pop_back();
    appkit::TypedNumber n = appkit::ReadTypedNumber(t);
    // The edit shows hundredths and stores what it shows.
    const size_t point = t.find('.');
    if (n.Ok() && point != std::string::npos) {
        // Decimals are counted up to the last nonzero digit, stopping at the first non-digit:
        // "12.550" passes, "12.551" is refused.
        size_t last = point;
        for (size_t i = point + 1; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (t[i] != '0') last = i;
        if (last - point > 2) n.Refuse("Type at most two decimals, like 12.55.");
    }
    const std::optional<double> read = n.Number();
    if (!read) {
        // The reader's reason and the range text are joined, so every refusal also states the
        // allowed bands.
        r.message = n.Reason() + "  " + refusal;
        return r;
    }
    const double v = *read;
    const UtilLimitBands b = UtilLimitBandsShown(metric);
    // Both bands are closed at both ends and are the same ends the messages show.
    const bool in = (v >= b.low1 && v <= b.high1) || (v >= b.low2 && v <= b.high2);
    if (!in) {
        r.message = refusal;
        return r;
    }
    r.ok = true;
    // An imperial value is converted back to centimetres; a metric one is stored as read.
    r.limit_cm = units::OverInImperial(static_cast<float>(v), units::kCmToInF, metric);
    return r;
}

UtilLimitResult TakeUtilLimit(const std::string& text, bool metric, bool edited, float storedCm,
                              const std::string& name) {
    // A text other than the one shown was put there, typed or not: read it.
    if (edited || text != UtilLimitText(storedCm, metric)) return ParseUtilLimit(text, metric, name);
    UtilLimitResult r;
    r.ok = true;
    r.limit_cm = storedCm;
    return r;
}

std::string UtilLimitNote(float storedCm, bool metric) {
    // The empty note means the stored limit survives being shown and read back. Example: 12.345 cm
    // in metric shows "12.35 +", which reads back as 12.35, so a note is given.
    const UtilLimitResult back = ParseUtilLimit(UtilLimitText(storedCm, metric), metric);
    if (back.ok && back.limit_cm == storedCm) return std::string();
    // The limit as shown, with the fewest decimals that give it back.
    const float shown = units::TimesInImperial(storedCm, units::kCmToInF, metric);
    return "keeps " + appkit::FloatFigure(shown) + ", which cannot be typed here";
}
