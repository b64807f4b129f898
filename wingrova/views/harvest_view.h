// The harvest summary view (kind 17) and its row dialog, and the
// silvicultural events view (kind 18). The views write harvest_model.h's
// and silv_model.h's text from the document's record and the engine's
// Metric flag; made through RegisterWinGrovaViews().
//
// The harvest summary asks for its rows once per stand (AnalysisFlags bit
// 0x100) and, when economics or jobs are to be shown, opens the economics
// or labour editor whose settings are not yet confirmed. The silvicultural
// events view opens those two editors until they are confirmed. Neither has a
// plot.
#pragma once

#include "akdialog.h"
#include "harvest_model.h"
#include "text_view.h"

enum : int { CmHarvestRows = 425 };

class TAIView;

// Dialog 10300 "Harvest Summary": boxes 10320-10328 (flags 20-28; 10328
// hidden), 10340 (flag 40), 10350-10359 (flags 50-59), edit 2060 (the
// other utilisation), 103 economics, 104 jobs. It works on its own state:
// the record is written only by an accepted OK.
class AIEditDialog : public appkit::Dialog {
public:
    AIEditDialog(QWidget* parent, Document_Output_Tables* record, TAIView* view, bool onOpen);

private:
    void ReadBoxes();
    void ShowState();
    void ToggleEconomics();

    Document_Output_Tables* rec_;
    bool metric_;
    AIDialogState state_;
};

class TAIView : public WinGrovaView {
    Q_OBJECT
public:
    explicit TAIView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Harvest Summary"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override;
    // The writer refreshes the record's rotation rows from the yield
    // table's levels: it follows every change, hidden or not.
    bool FollowsWhileHidden() const override { return true; }

    bool economicsShown() const { return shown_.economics; }
    bool jobsShown() const { return shown_.jobs; }

private:
    HarvestShown shown_;
};

class TSilvView : public WinGrovaView {
    Q_OBJECT
public:
    explicit TSilvView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Silvicultural Events"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override;
    // The writer brings the record's economic results up to date: it
    // follows every change, hidden or not.
    bool FollowsWhileHidden() const override { return true; }
};
