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

bool ColumnChooserModel::Known(int row) const {
    if (!sel_ || row < 0 || row >= sel_->CatalogueRows()) return false;
    return sel_->Row(row).name.find("<end>") == std::string::npos;
}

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

bool ColumnChooserModel::ChooseSet(int set) {
    if (set < 0 || set >= static_cast<int>(SetNames().size())) return false;
    set_ = set;
    return true;
}

std::vector<int> ColumnChooserModel::Available() const {
    std::vector<int> rows;
    const column_set* sets = sel_ ? sel_->Sets() : nullptr;
    if (!sets || set_ >= static_cast<int>(SetNames().size())) return rows;
    const column_set& s = sets[set_];
    for (int k = 0; k < kColumnSetListSize; ++k) {
        int32_t row;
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
    bool metric = !l.metric || *l.metric != 0;
    return metric || r.imperial_name.empty() ? r.name : r.imperial_name;
}

bool ColumnChooserModel::Add(int row) {
    if (!Known(row) || static_cast<int>(selected_.size()) >= capacity_) return false;
    if (std::find(selected_.begin(), selected_.end(), row) != selected_.end()) return false;
    selected_.push_back(row);
    return true;
}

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
    if (position <= 0 || position >= static_cast<int>(selected_.size())) return false;
    std::swap(selected_[position - 1], selected_[position]);
    return true;
}

bool ColumnChooserModel::MoveDown(int position) {
    if (position < 0 || position + 1 >= static_cast<int>(selected_.size())) return false;
    std::swap(selected_[position], selected_[position + 1]);
    return true;
}

void ColumnChooserModel::Commit() {
    if (!sel_ || !sel_->list || !sel_->count) return;
    int n = std::min<int>(static_cast<int>(selected_.size()), capacity_);
    for (int i = 0; i < n; ++i) sel_->list[i] = static_cast<short>(selected_[i]);
    *sel_->count = static_cast<short>(n);
}

// ---------------------------------------------------------------------------

std::string UtilLimitText(float limitCm, bool metric) {
    custom_detail::FormatSpec f = custom_detail::ParseFormat("%5.2f +");
    return custom_detail::FormatNumber(f, units::TimesInImperial(limitCm, units::kCmToInF, metric));
}

UtilLimitResult ParseUtilLimit(const std::string& text, bool metric) {
    UtilLimitResult r;
    const char* refusal = metric ? "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5."
                                 : "Other Utilization must be between 0 and 2.9, or between 4.9 and 12.8.";
    // The number, read whole, may be followed by the "+" the edit shows.
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    if (!t.empty() && t.back() == '+') t.pop_back();
    const appkit::TypedNumber n = appkit::ReadTypedNumber(t);
    if (!n.ok) {
        r.message = n.reason + "  " + refusal;
        return r;
    }
    const double v = n.value;
    bool in = metric ? ((v >= 0.0 && v <= 7.5) || (v >= 12.5 && v <= 32.5))
                     : ((v >= 0.0 && v <= 2.9) || (v >= 4.9 && v <= 12.8));
    if (!in) {
        r.message = refusal;
        return r;
    }
    r.ok = true;
    r.limit_cm = units::OverInImperial(static_cast<float>(v), units::kCmToInF, metric);
    return r;
}
