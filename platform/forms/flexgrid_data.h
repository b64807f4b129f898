// The flexible grid's contents, free of Qt: a table of text cells with
// per-cell colours, bold, alignment and picture, column widths and row
// heights in twips, fixed leading rows and columns, and redraw suspension.
// A window renders it with forms::FlexGrid (flexgrid.h); models and tests
// work on it directly.
//
// The caller sizes the grid (setRows/setCols) before addressing cells;
// out-of-range cells read as empty and writes to them are ignored. The data
// never draws or calls Qt: it reports changes through onChanged, once per
// outermost redraw suspension.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forms {

// Twips: 1440 per inch, 15 per pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int pixelsFromTwips(int twips) { return (twips + (twips >= 0 ? 7 : -7)) / kTwipsPerPixel; }
constexpr int twipsFromPixels(int pixels) { return pixels * kTwipsPerPixel; }

// Colours as 0x00RRGGBB; two kinds of special value: the grid's default
// colour, and a system colour by its index (COLOR_WINDOW 5, COLOR_INFOBK
// 24, COLOR_BTNFACE 15), written as 0x80000000 | index.
using Colour = uint32_t;
constexpr Colour kDefaultColour = 0xFF000000u;
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(((r & 255) << 16) | ((g & 255) << 8) | (b & 255));
}
constexpr Colour sysColour(int index) { return 0x80000000u | static_cast<Colour>(index); }
constexpr bool isSysColour(Colour c) { return (c & 0xFF000000u) == 0x80000000u; }
constexpr int sysColourIndex(Colour c) { return static_cast<int>(c & 0xFFu); }
constexpr int kColorWindow = 5;
constexpr int kColorBtnFace = 15;
constexpr int kColorInfoBk = 24;

enum class Align { Default, Left, Centre, Right };

struct GridCell {
    std::string text;  // UTF-8
    Colour back = kDefaultColour;
    Colour fore = kDefaultColour;
    bool bold = false;
    int picture = -1;  // id of a picture the renderer knows; -1 none
    Align align = Align::Default;
};

class FlexGridData {
public:
    FlexGridData() = default;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Resizing keeps the cells that stay inside.
    void setRows(int n);
    void setCols(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    void setFixedRows(int n);
    void setFixedCols(int n);

    // Empties every cell's text and format (the sizes stay).
    void clear();

    const std::string& text(int r, int c) const;
    void setText(int r, int c, const std::string& text);
    const GridCell& cell(int r, int c) const;
    // Writable cell; nullptr outside the grid. Marks the grid changed.
    GridCell* editCell(int r, int c);

    int colWidth(int c) const;  // twips
    void setColWidth(int c, int twips);
    Align colAlign(int c) const;
    void setColAlign(int c, Align a);
    int rowHeight(int r) const;  // twips; 0 hides the row
    void setRowHeight(int r, int twips);
    int defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int twips) { defaultRowHeight_ = twips; }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on) { wordWrap_ = on; }
    // Left edge of column c in twips from the grid's left, with no
    // scrolling (the sum of the widths before it).
    int colLeft(int c) const;

    // Redraw suspension: changes made between suspend() and resume() are
    // reported once, when the outermost resume() ends it.
    void suspend() { ++suspended_; }
    void resume();
    bool suspended() const { return suspended_ > 0; }
    std::function<void()> onChanged;

    // The cell texts row by row (for copying and printing).
    std::vector<std::vector<std::string>> texts() const;

private:
    void touch();
    std::size_t index(int r, int c) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c);
    }
    bool inside(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }

    int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
    std::vector<GridCell> cells_;
    std::vector<int> colWidths_;
    std::vector<Align> colAligns_;
    std::vector<int> rowHeights_;
    int defaultRowHeight_ = 240;
    bool wordWrap_ = false;
    int suspended_ = 0;
    bool dirty_ = false;
};

// RAII redraw suspension.
class RedrawOff {
public:
    explicit RedrawOff(FlexGridData& g) : g_(g) { g_.suspend(); }
    ~RedrawOff() { g_.resume(); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    FlexGridData& g_;
};

// The column under x (both in the same unit): the first column c with
// x < left edge of column c + 1; at or right of the last column's left
// edge, the last column. lefts holds the left edge of every column.
int columnAt(const std::vector<int>& lefts, int x);

}  // namespace forms
