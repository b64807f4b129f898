// The stand, stock and volume-per-tree view (kind 12) and its options
// dialog. The view writes ssvpt_model.h's text from the document's record
// and the engine's display flags; the options live in the record's
// ssvpt_option (not saved with the project). Made through
// RegisterWinGrovaViews(); it never runs the model.
#pragma once

#include "akdialog.h"
#include "text_view.h"

enum : int { CmSsvptOptions = 420 };

// Dialog 10350 "Stand, Stock and VPT View Options": boxes 10351-10353 for
// the bits 1, 2, 4. On OK with no box ticked it warns and stays open.
class SSVPTOptionsDialog : public appkit::Dialog {
public:
    SSVPTOptionsDialog(QWidget* parent, int* option);

private:
    int* option_;
};

class TSSVPTView : public WinGrovaView {
    Q_OBJECT
public:
    explicit TSSVPTView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Stand, Stock or VPT Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    // Command 208: one variable (a table's totals over the rows, or one row
    // over the diameter classes) into the standard graph.
    void CmPlot();
    std::vector<ViewMenuItem> EditMenuItems() const override {
        return {{CmSsvptOptions, "Stand, Stoc&k or VPT...\tCtrl+E"}};
    }

private:
    int16_t* option_;
};
