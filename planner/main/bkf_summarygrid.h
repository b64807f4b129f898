// The summary grid of the planner's main window, free of Qt: one column per
// land polygon, the timber, non-timber and profit rows, the TOTAL column,
// the row codes that decide colours and visibility, and the current-polygon
// mark. It writes into a forms::FlexGridData, which the window renders.
//
// The caller owns the workspace and the grid data and keeps both alive;
// it runs LayoutGrid once before anything else. Row positions follow the
// species and product counts of the last layout (layoutS(), GridNTPCount):
// species or products beyond them are never written into the grid.
// Filling a polygon's column values its product slots from the program's
// catalogue as the product form does and stores those figures in the
// workspace, so the grid, the form and a save agree.
// Nothing here enables commands or opens windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bkf_workspace.h"
#include "flexgrid_data.h"

namespace bkf {

// Pictures of the heading cells of row 1.
constexpr int kPictureIncluded = 0;
constexpr int kPictureExcluded = 1;

// Column widths in twips: the label column is wide enough for the long
// labels to read whole in today's fonts (the window widens any column
// whose longest text needs more).
constexpr int kLabelColumnWidth = 3700;
constexpr int kTotalColumnWidth = 1200;
constexpr int kPolygonColumnWidth = 1700;

// Back colours of the section rows.
constexpr forms::Colour kTimberRowColour = forms::rgb(221, 255, 221);
constexpr forms::Colour kNTPRowColour = forms::rgb(255, 224, 192);
constexpr forms::Colour kTotalRowColour = forms::rgb(170, 170, 255);
constexpr forms::Colour kExcludedTextColour = forms::rgb(128, 128, 128);
// Back colour of a polygon column whose records hold a figure outside its
// bound (ErrorColour).
constexpr forms::Colour kHeldOutColour = forms::rgb(255, 255, 0);

// What a figure that could not be worked out shows (a valuation beyond the
// range of money, and every total worked from it).
constexpr const char* kNotValued = "n/a";
// What a figure worked from a species the program cannot price shows.
constexpr const char* kSpeciesMissing = "missing";

// What a figure of a polygon held out shows (one word: the printed
// summary breaks a cell's text at a blank).
constexpr const char* kHeldOut = "withheld";

class SummaryGrid {
public:
    SummaryGrid(Workspace& ws, forms::FlexGridData& grid);

    // Height of a shown row in twips: 240, 300 or 360.
    int16_t GridRowHeight = 240;
    // Catalogue size of the last product layout.
    int16_t GridNTPCount = 0;
    // The check boxes "Advanced" and "Species".
    bool advanced = false;
    bool species = false;
    // Totals of the TOTAL column (element 0 unused).
    std::vector<double> SpeciesTotVolume;
    std::vector<Money> SpeciesTotValue;
    std::vector<double> NTPTotArea;
    std::vector<Money> NTPTotValue, NTPTotCost, NTPTotProfit;

    forms::FlexGridData& data() { return grid_; }
    const forms::FlexGridData& data() const { return grid_; }

    // Species count of the last layout.
    int layoutS() const { return layoutS_; }

    // Row positions for the laid-out counts.
    int rowSpeciesVolume(int k) const { return 2 * k + 18; }
    int rowSpeciesValue(int k) const { return 2 * k + 19; }
    int rowPercent() const { return 2 * layoutS_ + 20; }
    int rowCostsHeading() const { return 2 * layoutS_ + 24; }
    int rowTimberProfit() const { return 2 * layoutS_ + 34; }
    int rowNTPHeading() const { return 2 * layoutS_ + 35; }
    int rowProduct(int p) const { return 2 * layoutS_ + 4 * p + 32; }  // first of four
    int rowNTPTotal() const { return 2 * layoutS_ + 4 * GridNTPCount + 36; }
    int rowTotalProfit() const { return 2 * layoutS_ + 4 * GridNTPCount + 37; }
    static constexpr int kRowHarvestAge = 15;

    // The row code of column 0 as a number (0 for none).
    int rowCode(int row) const;

    void LayoutGrid();
    void LayoutNTPRows();
    void ColourGridRow(int row, int column);
    void SetGridRowHeights();
    void FillPolygonColumn(int i);
    void FillPolygonNTPColumn(int i);
    void RefreshNTPColumns();
    void CalcGridTotals();
    void ShowGridTotals();
    void ShowPriceLabels();
    void RefreshGrid();
    // Resizes to PolyCount + 3 columns, refreshes and repaints (the mark is
    // lost). The caller enables the commands.
    void RebuildGrid();
    void ResetGridTotals();
    void SwitchCurPoly(int newPoly);
    // Writes the label of row 15 with the workspace's HarvestYears.
    void SetHarvestAgeLabel();
    // The "A" key on the Species box: every row 240 twips high.
    void ShowAllRows();

    // Finds the figures of the project outside their bounds (a file changed
    // outside the program or saved by an older release): a polygon holding
    // one is marked and held out of the totals, a figure of the whole
    // project (its information, species prices, settings) leaves the
    // totals blank, until a form mends it. Every fill of a polygon column
    // and the refresh steps run it first.
    void MarkBreaches();
    bool heldOut(int i) const {
        return i >= 1 && static_cast<std::size_t>(i) < heldOut_.size() && heldOut_[static_cast<std::size_t>(i)];
    }
    bool totalsHeld() const { return totalsHeld_; }
    const std::vector<bool>& heldOutPolygons() const { return heldOut_; }

    // Runs columns, rows and totals steps the polygon commands share:
    // FillPolygonColumn, FillPolygonNTPColumn, SetGridRowHeights,
    // CalcGridTotals, ShowGridTotals.
    void RefreshColumn(int i);
    // When GridNTPCount differs from NTPCount LayoutNTPRows and
    // RefreshNTPColumns; then FillPolygonNTPColumn, CalcGridTotals,
    // ShowGridTotals, SetGridRowHeights. When the catalogue changed since
    // the grid last valued every column (a product edited in the form),
    // the product rows are laid out again and every column is refilled,
    // so that every polygon's products count at the catalogue's figures.
    void RefreshProducts(int i);

private:
    void setCode(int row, const std::string& code);
    void setLabel(int row, int indent, const std::string& text);
    void setPolygonCell(int row, int col, const std::string& text) { grid_.setText(row, col, text); }
    std::string speciesName(int k) const;
    std::string productName(int p) const;
    // Column c of a polygon whose valuation could not be worked out: its
    // figures read `text` (kNotValued, or kSpeciesMissing for a species
    // the program cannot price).
    void showUnvalued(int c, const char* text = kNotValued);
    // The species rows of the species that the block could not price.
    void showMissingSpecies(int c, const PolyValueRec& v);
    // Column c of a polygon held out: its figures read kHeldOut.
    void showHeldOut(int c);
    void showHeldOutNTP(int c);

    Workspace& ws_;
    forms::FlexGridData& grid_;
    int layoutS_ = 0;
    std::string valuedCatalogue_;  // the catalogue's image as RefreshGrid last valued every column
    std::vector<bool> heldOut_;    // by polygon, element 0 unused
    bool totalsHeld_ = false;
};

// A current or harvest age as the grid and the printed summary show it:
// "40"; an age beyond the yield curve's last age, whose figures are those
// of the curve's last row, says so: "30040 (at 300)".
std::string curveAgeText(int age);

// Texts of the land kinds NoTimber..Cruised ("" outside).
std::string managementTypeText(LandKind type);

}  // namespace bkf
