/*
 * Holds the columns as a vector of Col records and the selection as three integers. Apart from
 * Clear, the editing steps only reshape the vector. They pull selected_ back only when it would
 * run past the end; the current and carried rows change only through the selection steps. A
 * capacity below 0 counts as 0, and lines below 1 count as 1.
 */
#include "akcolumns.h"

#include <utility>

#include "aktext.h"

namespace appkit {

StepColumns::StepColumns(int capacity, int lines)
    : capacity_(capacity < 0 ? 0 : capacity), lines_(lines < 1 ? 1 : lines) {}

double StepColumns::Value(int col, int line) const {
    const TypedNumber n = ReadTypedNumber(Text(col, line));
    return n.Number().value_or(0.0);  // number-reader: a column text the dialog wrote for its number
}

void StepColumns::Clear() {
    cols_.clear();
    selected_ = -1;
    current_ = carried_ = 0;
}

int StepColumns::Append(std::vector<std::string> texts, std::vector<double> extras) {
    if (Full()) return -1;
    // Missing lines are padded with empty strings, and extra lines are dropped.
    texts.resize(static_cast<size_t>(lines_));
    cols_.push_back({std::move(texts), std::move(extras)});
    return count() - 1;
}

void StepColumns::SetColumn(int col, std::vector<std::string> texts) {
    texts.resize(static_cast<size_t>(lines_));
    cols_.at(col).lines = std::move(texts);
}

int StepColumns::FindLine(int line, const std::string& text, int except) const {
    for (int i = 0; i < count(); ++i)
        if (i != except && cols_[i].lines.at(line) == text) return i;
    return -1;
}

int StepColumns::MoveIntoPlace(int k) {
    if (count() <= 1 || k < 0 || k >= count()) return k;
    const double v = Key(k);
    int target = count() - 1;
    for (int j = 0; j < count(); ++j) {
        if (j == k) continue;
        // The test is strictly greater, so a column lands after any with an equal key. Example:
        // keys 1, 5, 9 with column 0 edited to 7. Column 2 (key 9) is the first larger one and
        // lies after k, so the target is 1 and the order becomes 5, 7, 9.
        if (Key(j) > v) {
            target = j > k ? j - 1 : j;
            break;
        }
    }
    Col moved = std::move(cols_[k]);
    if (target < k) {
        for (int j = k; j > target; --j) cols_[j] = std::move(cols_[j - 1]);
    } else {
        for (int j = k; j < target; ++j) cols_[j] = std::move(cols_[j + 1]);
    }
    cols_[target] = std::move(moved);
    return target;
}

void StepColumns::Remove(int k) {
    if (k < 0 || k >= count()) return;
    cols_.erase(cols_.begin() + k);
    if (cols_.empty()) {
        selected_ = -1;
    } else if (selected_ >= count()) {
        selected_ = count() - 1;
    }
}

int StepColumns::ClampRow(int row) const {
    if (row < 0) return 0;
    return row >= lines_ ? lines_ - 1 : row;
}

void StepColumns::Select(int col, int row) {
    selected_ = (col >= 0 && col < count()) ? col : -1;
    current_ = ClampRow(row);
}

void StepColumns::UserSelect(int col, int row, bool clickCarries) {
    Select(col, row);
    if (clickCarries) carried_ = current_;
}

bool StepColumns::LeftRight(int dir) {
    if (count() == 0) return false;
    current_ = carried_;
    // With no selection, Left starts at the last column and Right at the first. The two checks
    // below wrap past either end.
    int next = selected_ < 0 ? (dir < 0 ? count() - 1 : 0) : selected_ + (dir < 0 ? -1 : 1);
    if (next < 0) next = count() - 1;
    if (next >= count()) next = 0;
    selected_ = next;
    return true;
}

}  // namespace appkit
