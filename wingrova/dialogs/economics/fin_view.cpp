#include "fin_view.h"

#include <cstring>

TFinView::TFinView(WinGrovaDocument& doc)
    : TCustomView(doc, 5, list_, &count_, main_columns, main_column_groups, main_column_sets, 30530) {
    std::memcpy(list_, kFinAnalysisList, sizeof(kFinAnalysisList));
    count_ = kFinAnalysisColumns;
    // 208: the plot offers the sensitivity columns too when they are shown.
    onCommand(CmPlot, [this] {
        SetFinPlotList(sel_, this->doc().record().input);
        CmPlotCurve();
    });
    FillText();
}

bool TFinView::EditViewParameters(bool onOpen) {
    if (onOpen && (doc().record().input.AnalysisFlags & ANALYSIS_ECONOMICS)) return true;
    return EditEconomics(onOpen, 0);
}

void TFinView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                          bool withTitle) {
    WriteFinTable(out, sel_, rec, delimiter, lineEnd, withTitle ? 1 : 0);
    // Curves sent from this view name their column by its place in the plot
    // list: the re-sent ones read the same list.
    SetFinPlotList(sel_, rec->input);
    UpdateSentCurves();
}
