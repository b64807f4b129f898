/*
 * Stores the grid as one row-major vector of cells, with cell (r, c) at r * cols + c, plus
 * per-column widths and alignments and per-row heights, all kept sized to rows_ and cols_. Setters
 * ignore out-of-range indices and then call touch(). touch() either fires onChanged at once or,
 * while suspensions are outstanding, only sets dirty_ so that the final resume() reports once.
 * Readers answer shared empty values outside the grid.
 */
#include "flexgrid_data.h"

#include <algorithm>

namespace forms {

namespace {
// Returned by reference for out-of-range reads, so callers always get an object that lives for the
// whole program.
const GridCell kEmptyCell{};
const std::string kEmptyText;
}  // namespace

void FlexGridData::setRows(int n) {
    // Negative counts clamp to 0. Because storage is row-major, adding or dropping rows only
    // touches the tail, so a plain resize keeps every surviving cell in place; new rows take the
    // default height current at this call.
    n = std::max(0, n);
    if (n == rows_) return;
    cells_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(cols_));
    rowHeights_.resize(static_cast<std::size_t>(n), defaultRowHeight_);
    rows_ = n;
    fixedRows_ = std::min(fixedRows_, rows_);
    touch();
}

void FlexGridData::setCols(int n) {
    n = std::max(0, n);
    if (n == cols_) return;
    // Changing the column count changes the row stride, so cells move into a fresh vector from r *
    // old + c to r * n + c, and only columns below the smaller count survive. References from
    // text(), cell() or editCell() are invalid afterwards.
    std::vector<GridCell> next(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(n));
    const int keep = std::min(n, cols_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < keep; ++c)
            next[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)] = std::move(
                cells_[index(r, c)]);
    cells_ = std::move(next);
    // New columns start 960 twips wide with default alignment; existing widths are kept.
    colWidths_.resize(static_cast<std::size_t>(n), 960);
    colAligns_.resize(static_cast<std::size_t>(n), Align::Default);
    cols_ = n;
    fixedCols_ = std::min(fixedCols_, cols_);
    touch();
}

void FlexGridData::setFixedRows(int n) {
    fixedRows_ = std::clamp(n, 0, rows_);
    touch();
}
void FlexGridData::setFixedCols(int n) {
    fixedCols_ = std::clamp(n, 0, cols_);
    touch();
}

void FlexGridData::clear() {
    for (auto& c : cells_) c = GridCell{};
    touch();
}

const std::string& FlexGridData::text(int r, int c) const {
    return inside(r, c) ? cells_[index(r, c)].text : kEmptyText;
}

void FlexGridData::setText(int r, int c, const std::string& text) {
    if (!inside(r, c)) return;
    cells_[index(r, c)].text = text;
    touch();
}

const GridCell& FlexGridData::cell(int r, int c) const { return inside(r, c) ? cells_[index(r, c)] : kEmptyCell; }

GridCell* FlexGridData::editCell(int r, int c) {
    if (!inside(r, c)) return nullptr;
    // onChanged runs before the caller writes through the pointer, so outside a suspension a
    // handler still sees the old contents; editing inside RedrawOff reports after the write.
    touch();
    return &cells_[index(r, c)];
}

int FlexGridData::colWidth(int c) const { return c >= 0 && c < cols_ ? colWidths_[static_cast<std::size_t>(c)] : 0; }
void FlexGridData::setColWidth(int c, int twips) {
    if (c < 0 || c >= cols_) return;
    colWidths_[static_cast<std::size_t>(c)] = std::max(0, twips);
    touch();
}
Align FlexGridData::colAlign(int c) const {
    return c >= 0 && c < cols_ ? colAligns_[static_cast<std::size_t>(c)] : Align::Default;
}
void FlexGridData::setColAlign(int c, Align a) {
    if (c < 0 || c >= cols_) return;
    colAligns_[static_cast<std::size_t>(c)] = a;
    touch();
}
int FlexGridData::rowHeight(int r) const { return r >= 0 && r < rows_ ? rowHeights_[static_cast<std::size_t>(r)] : 0; }
void FlexGridData::setRowHeight(int r, int twips) {
    if (r < 0 || r >= rows_) return;
    rowHeights_[static_cast<std::size_t>(r)] = std::max(0, twips);
    touch();
}

int FlexGridData::colLeft(int c) const {
    int x = 0;
    // Stops at cols_, so c past the end gives the total width and c <= 0 gives 0.
    for (int i = 0; i < c && i < cols_; ++i) x += colWidths_[static_cast<std::size_t>(i)];
    return x;
}

void FlexGridData::resume() {
    // A resume() without a matching suspend() does nothing; only the call that brings the count to
    // 0 reports, and only if something touched the grid meanwhile.
    if (suspended_ > 0 && --suspended_ == 0 && dirty_) {
        dirty_ = false;
        if (onChanged) onChanged();
    }
}

void FlexGridData::touch() {
    if (suspended_ > 0) {
        dirty_ = true;
        return;
    }
    if (onChanged) onChanged();
}

std::vector<std::vector<std::string>> FlexGridData::texts() const {
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(rows_));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) out[static_cast<std::size_t>(r)].push_back(cells_[index(r, c)].text);
    return out;
}

int columnAt(const std::vector<int>& lefts, int x) {
    const int n = static_cast<int>(lefts.size());
    if (n == 0) return -1;
    // Takes the first column whose next left edge lies right of x, so a zero-width column, which
    // shares its edge with the next, is never chosen: with lefts 0, 0, 2600 and x = 0 the answer
    // is 1. Any x left of lefts[1], negative included, gives column 0.
    for (int c = 0; c + 1 < n; ++c)
        if (x < lefts[static_cast<std::size_t>(c) + 1]) return c;
    return n - 1;
}

}  // namespace forms
