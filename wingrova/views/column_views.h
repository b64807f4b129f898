// wingrova's column-formatted table views: the CUSTOM view (kind 14) and
// the fixed-column views on it, the yield (1), lumber (2), log (3) and jobs
// (13) tables, the other yield model's table MORV (15) and the timber
// supply table (16). Each writes one text through WriteTable for the
// window, printing and export (column_views_model.h holds the writers).
//
// A view reads the document's record on every write; the CUSTOM view's
// list lives in the record and is saved with it. The fixed views keep
// their own lists. The views are made through RegisterWinGrovaViews().
#pragma once

#include <memory>

#include "column_views_model.h"
#include "plot_seam.h"
#include "private_record.h"
#include "table_dialogs.h"
#include "text_view.h"

// Commands of the column views.
enum : int {
    CmPlot = 208,
    CmMerchLimits = 414,
    CmViewEconomics = 416,
    CmViewJobs = 421,
    CmMorvLimits = 423,
    CmQtsLimits = 424,
    CmCustomColumns = 422,
    CmUserLimit = 426,
};

class TCustomView : public WinGrovaView {
    Q_OBJECT
public:
    // The CUSTOM view over the record's custom list.
    explicit TCustomView(WinGrovaDocument& doc);
    ~TCustomView() override;

    std::string ViewName() const override { return "CUSTOM"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override;

    // The header of every column view (log warnings, title, header lines).
    void WriteHeader(std::ostream& out, const char* lineEnd, bool withTitle, InRcd* record, const char* title,
                     bool headerFlag);
    void CommitCustomChoice();
    void CmCustomOptions();
    void CmUserUtilization();
    // Command 208: the plot dialog, then each chosen curve sent.
    void CmPlotCurve();
    // Ends every table write: re-sends the auto-updating curves.
    void UpdateSentCurves();
    // Sends one of the view's curves (the stem map only when not an update).
    // False when the plotting program did not take the curve.
    bool SendSentCurve(SentCurve& curve, bool update);
    bool SendPlotCurve(Document_Output_Tables* rec, SentCurve& curve, bool update);
    void SendStemMap(Document_Output_Tables* rec, SentCurve& curve);
    // Packs plottable variable `position` into ThePlotCurveData(); false
    // when there is nothing to send.
    bool PackPlotCurve(Document_Output_Tables* rec, short position, float* xFrom);

    ColumnSelection& selection() { return sel_; }
    SentCurveCollection& sentCurves() { return *curves_; }
    // Curves kept up to date in a graph follow the table while it is hidden,
    // and so does the custom table (its writer edits the record's list).
    bool FollowsWhileHidden() const override;
    int helpContext() const { return help_; }
    // CustomDialog's options: 51 for one species, 49 otherwise.
    static short CustomDialogOptions(int numSpecies) { return numSpecies == 1 ? 51 : 49; }

protected:
    // The base form of the fixed views: their own list and catalogue.
    TCustomView(WinGrovaDocument& doc, int kind, short* list, short* count, column* columns, column_groups* groups,
                column_set* sets, int help);
    // Runs the levels dialog of a table over the record; true on OK.
    bool RunLevelsDialog(UtilTable which, int least, int most, bool onOpen);

    ColumnSelection sel_;

private:
    void BindCommands();
    std::unique_ptr<SentCurveCollection> curves_;
    int help_;
};

class TMSYTView : public TCustomView {
    Q_OBJECT
public:
    explicit TMSYTView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Yield Table"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override { return {{CmMerchLimits, "&Merch. Limits...\tCtrl+E"}}; }

private:
    short list_[kYieldListSize] = {};
    short count_ = 0;
};

// The lumber (kind 2), log (3) and jobs (13) tables: fixed lists.
class TFixedListView : public TCustomView {
    Q_OBJECT
public:
    TFixedListView(WinGrovaDocument& doc, int kind, const short* rows, int count, const char* name, const char* title,
                   int help);
    std::string ViewName() const override { return name_; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override;

private:
    short list_[9] = {};
    short count_ = 0;
    std::string name_, title_;
};

class TMORVView : public TCustomView {
    Q_OBJECT
public:
    explicit TMORVView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "MORV"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override { return {{CmMorvLimits, "&Merch. Limits...\tCtrl+E"}}; }
    // Command 208: one of the shown levels' diameter, volume or MAI over the
    // table's total age, through the variable dialog into the program's graph.
    void CmPlotTable();

private:
    short list_[8] = {};
    short count_ = 0;
    int level_[2] = {-1, -1};
    int levels_ = 0;
};

class TQTSView : public TCustomView {
    Q_OBJECT
public:
    explicit TQTSView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Timber Supply"; }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override { return {{CmQtsLimits, "&Merch. Limits...\tCtrl+E"}}; }
    // Command 208: the volume or the diameter over the table's 36 lines (ages
    // 0-350 by 10 of the private copy), into the program's graph.
    void CmPlotTable();
    // The private copy the table is computed on.
    Document_Output_Tables& copy() { return copy_.record(); }

private:
    PrivateStandRecord copy_;
    short list_[3] = {};
    short count_ = 3;
};
