// The economics view TFinView, "Economic Analysis" (view kind 5, command
// 505): the economic analysis table and, when the stand asks for it, the
// sensitivity table, headed by the economic specifications (fin_table.h
// writes the text). Its Edit item opens the economics main dialog; the
// view is rewritten after every model run.
#pragma once

#include "column_views.h"
#include "fin_table.h"

class TFinView : public TCustomView {
    Q_OBJECT
public:
    explicit TFinView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Economic Analysis"; }
    // Opened with the document and the analysis already specified: shown at
    // once; otherwise the economics main dialog (never mandatory here).
    bool EditViewParameters(bool onOpen) override;
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    std::vector<ViewMenuItem> EditMenuItems() const override { return {{CmViewEconomics, "Ec&onomics...\tCtrl+E"}}; }

private:
    short list_[kFinPlotColumns] = {};
    short count_ = 0;
};
