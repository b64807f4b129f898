/*
 * Writes the economics view's text and picks its plot columns from three fixed column lists over
 * the main row catalogue. WriteFinTable copies the analysis list into the caller's selection and
 * writes optional dashes, the specifications block, a header, the table body and closing dashes.
 * When the stand asks for sensitivity, it then swaps in the sensitivity list and writes a second
 * table numbered 1, with the engine's Display_CT held at zero. Both functions overwrite the
 * selection's list and count, so whatever list was there before is lost. SetFinPlotList leaves the
 * list the plot reads.
 */
#include "fin_table.h"

#include <cstring>

#include "column_views_model.h"
#include "stand_economics.h"
#include "standsim.h"

namespace R = MainRow;
const short kFinAnalysisList[kFinAnalysisColumns] = {
    R::AgeDisturbance, R::TopHeight,      R::EconomicsVolume, R::HarvestRevenue,  R::TreeToTruckCost, R::HaulCost,
    R::MillingCost,    R::AverageRevenue, R::ConversionCost,  R::NetPresentValue, R::SiteValue};
// The ten site-value variants are taken in pairs of offsets 0 1, 6 7, 8 9, 4 5, 2 3 from
// SiteValueVariant1, not in catalogue order.
const short kFinSensitivityList[kFinSensitivityColumns] = {R::AgeDisturbance,        R::TopHeight,
                                                           R::SiteValueVariant1,     R::SiteValueVariant1 + 1,
                                                           R::SiteValueVariant1 + 6, R::SiteValueVariant1 + 7,
                                                           R::SiteValueVariant1 + 8, R::SiteValueVariant1 + 9,
                                                           R::SiteValueVariant1 + 4, R::SiteValueVariant1 + 5,
                                                           R::SiteValueVariant1 + 2, R::SiteValueVariant1 + 3};
// The analysis list with MerchPlusCt in place of EconomicsVolume, followed by the ten variants in
// the sensitivity table's order: 11 + 10 = 21 columns.
const short kFinPlotList[kFinPlotColumns] = {R::AgeDisturbance,
                                             R::TopHeight,
                                             R::MerchPlusCt,
                                             R::HarvestRevenue,
                                             R::TreeToTruckCost,
                                             R::HaulCost,
                                             R::MillingCost,
                                             R::AverageRevenue,
                                             R::ConversionCost,
                                             R::NetPresentValue,
                                             R::SiteValue,
                                             R::SiteValueVariant1,
                                             R::SiteValueVariant1 + 1,
                                             R::SiteValueVariant1 + 6,
                                             R::SiteValueVariant1 + 7,
                                             R::SiteValueVariant1 + 8,
                                             R::SiteValueVariant1 + 9,
                                             R::SiteValueVariant1 + 4,
                                             R::SiteValueVariant1 + 5,
                                             R::SiteValueVariant1 + 2,
                                             R::SiteValueVariant1 + 3};

namespace {

constexpr const char* kAnalysisTitle = "ECONOMIC ANALYSIS TABLE";

// The caller's list must hold count shorts, since memcpy checks nothing. The count is written
// through the selection's pointer, so the owner of that count sees the new length.
void UseList(ColumnSelection& sel, const short* rows, int count) {
    std::memcpy(sel.list, rows, sizeof(short) * count);
    *sel.count = static_cast<short>(count);
}

// Keeps the engine's commercial-thinning display flag and puts it back.
class DisplayCtGuard {
public:
    // The destructor restores the saved flag on every exit from the enclosing scope, early return
    // included. Copying is deleted so that two guards cannot restore the same value.
    DisplayCtGuard() : saved_(Display_CT) { Display_CT = 0; }
    ~DisplayCtGuard() { Display_CT = saved_; }
    DisplayCtGuard(const DisplayCtGuard&) = delete;
    DisplayCtGuard& operator=(const DisplayCtGuard&) = delete;

private:
    int16_t saved_;
};

}  // namespace

const char* SensitivityTitle(bool metric) {
    return metric ? "SENSITIVITY ANALYSIS TABLE (Site Value: $/ha)" : "SENSITIVITY ANALYSIS TABLE (Site Value: $/a)";
}

void WriteFinTable(std::ostream& out, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                   const char* lineEnd, int mode) {
    const char* eol = lineEnd ? lineEnd : "\r\n";
    const char* delim = delimiter ? delimiter : "";
    InRcd& in = rec->input;
    const bool headings = in.column_headings != 0;
    const bool sensitivity = in.econ.sensitivity != 0;
    // Any nonzero mode counts as titled.
    const bool titled = mode != 0;
    UseList(sel, kFinAnalysisList, kFinAnalysisColumns);
    if (titled) sel.PrintDashes(out, eol);
    // The specifications block is written when printing or exporting with the title, or on screen
    // only once the user has entered economics.
    if (headings && (titled || rec->econ_user_input)) {
        WriteEconomicSpecifications(out, rec, eol, Metric != 0);
        out << eol;
    }
    // The plain title line is needed only when a second table follows, so that the two tables can
    // be told apart.
    if (!titled && sensitivity) out << kAnalysisTitle << eol << eol;
    // The table number and precision are reset before each header, because the header and the body
    // are formatted for the list just installed.
    sel.table_number = 0;
    sel.ResetPrecision(in.report_type);
    if (headings) WriteColumnHeader(out, sel, eol, titled, &in, kAnalysisTitle, true);
    sel.ViewOutputTable(out, rec, delim, eol, 0);
    if (headings) sel.PrintDashes(out, eol);
    // Returning before the guard is built leaves Display_CT untouched when there is no sensitivity
    // table.
    if (!sensitivity) return;

    // The commercial-thinning row has no site value: it is not listed.
    DisplayCtGuard guard;
    UseList(sel, kFinSensitivityList, kFinSensitivityColumns);
    out << eol << eol;
    const char* title = SensitivityTitle(Metric != 0);
    if (!titled) out << title << eol << eol;
    // Table 1 marks the sensitivity table to the formatter; the first table was 0.
    sel.table_number = 1;
    sel.ResetPrecision(in.report_type);
    if (headings) WriteColumnHeader(out, sel, eol, titled, &in, title, true);
    sel.ViewOutputTable(out, rec, delim, eol, 0);
    if (headings) sel.PrintDashes(out, eol);
}

// Answers 21 when sensitivity is on, else 11, matching the list just copied.
int SetFinPlotList(ColumnSelection& sel, const InRcd& in) {
    if (in.econ.sensitivity != 0) {
        UseList(sel, kFinPlotList, kFinPlotColumns);
        return kFinPlotColumns;
    }
    UseList(sel, kFinAnalysisList, kFinAnalysisColumns);
    return kFinAnalysisColumns;
}
