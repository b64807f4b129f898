/*
 * Views of the main tables: the CUSTOM view, the yield table, the lumber, log and jobs lists, MORV
 * and timber supply. Each view keeps a ColumnSelection (sel_) over a row list and its count. The
 * custom view points sel_ straight into the record's saved custom column list. The other views
 * point it at their own list_ and count_, which they refill from the record before writing or
 * plotting. EditViewParameters shows a view's dialog, reruns the document when needed, sets an
 * analysis flag that skips the dialog on later opens, marks the document dirty and notifies the
 * views. After writing, each WriteTable re-sends the curves that follow the table.
 */
#include "column_views.h"

#include <cstddef>
#include <cstring>

#include "akframe.h"
#include "aksystem.h"
#include "akui.h"
#include "custom_dialogs.h"
#include "redraw_timing.h"
#include "run_driver.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

using namespace appkit;

namespace {

// The record's custom list and count (the record is packed; both lie on
// even offsets of a heap block, so 16-bit access is aligned).
short* CustomList(InRcd& in) {
    // Points at the record's custom_columns field, so a row chosen through sel_ is stored in the
    // record and saved with the stand.
    return reinterpret_cast<short*>(reinterpret_cast<char*>(&in) + offsetof(InRcd, custom_columns));
}
short* CustomCount(InRcd& in) {
    return reinterpret_cast<short*>(reinterpret_cast<char*>(&in) + offsetof(InRcd, num_customcolumns));
}

// The frame is the parent for dialogs shown while a document opens; with no context this returns
// null and callers fall back to the view itself.
QWidget* MainWindow(const WinGrovaDocument& doc) {
    GrovaContext* app = doc.context();
    return app ? static_cast<QWidget*>(app->frame()) : nullptr;
}

}  // namespace

// --- TCustomView ----------------------------------------------------------------

TCustomView::TCustomView(WinGrovaDocument& doc)
    : WinGrovaView(doc, 14),
      sel_(CustomList(doc.record().input), CustomCount(doc.record().input), main_columns, main_column_groups,
           main_column_sets),
      help_(30538) {
    sel_.column_gap = 1;
    // The formatter reads the catalogue's labels in place, so the rows are relabelled for this
    // record before FillText builds the first text.
    PrepareColumnCatalogue(&doc.record().input);
    BindCommands();
    curves_ = std::make_unique<SentCurveCollection>();
    FillText();
}

// For the subclass views, which pass their own list and count. Unlike the custom constructor, this
// one neither prepares the catalogue nor calls FillText, so each subclass fills its list and calls
// FillText itself.
TCustomView::TCustomView(WinGrovaDocument& doc, int kind, short* list, short* count, column* columns,
                         column_groups* groups, column_set* sets, int help)
    : WinGrovaView(doc, kind), sel_(list, count, columns, groups, sets), help_(help) {
    // Neighbouring headings are kept apart on screen and paper.
    sel_.column_gap = 1;
    BindCommands();
    curves_ = std::make_unique<SentCurveCollection>();
}

TCustomView::~TCustomView() = default;

void TCustomView::BindCommands() {
    onCommand(CmPlot, [this] { CmPlotCurve(); });
    onCommand(CmMerchLimits, [this] { EditViewParameters(false); });
    onCommand(CmMorvLimits, [this] { EditViewParameters(false); });
    onCommand(CmQtsLimits, [this] { EditViewParameters(false); });
    onCommand(CmViewEconomics, [this] { EditEconomics(false, 0); });
    // Economics is enabled only with an economics editor and a selected row from HarvestRevenue
    // (63) through SiteValueVariant1 + 9, which is 71 + 9 = 80, the last site-value variant.
    onEnable(CmViewEconomics, [this](CommandState& s) {
        s.enabled = static_cast<bool>(Editors().economics) &&
                    SelectionHolds(sel_, MainRow::HarvestRevenue, MainRow::SiteValueVariant1 + 9);
    });
    onCommand(CmViewJobs, [this] { EditLabour(false, 0); });
    // The jobs rows are 102 through 104.
    onEnable(CmViewJobs, [this](CommandState& s) {
        s.enabled = static_cast<bool>(Editors().labour) &&
                    SelectionHolds(sel_, MainRow::JobsSilviculture, MainRow::JobsTotal);
    });
    onCommand(CmCustomColumns, [this] { CmCustomOptions(); });
    onCommand(CmUserLimit, [this] { CmUserUtilization(); });
    onCommand(CmViewHelp, [this] { ShowHelp(help_); });
}

std::vector<ViewMenuItem> TCustomView::EditMenuItems() const {
    // Ctrl+O stays the frame's Open: the economics item has no key here.
    return {{CmCustomColumns, "Custo&m Options...\tCtrl+E"},
            {CmUserLimit, "&User Utilization...\tCtrl+U"},
            {CmViewEconomics, "Ec&onomics..."},
            {CmViewJobs, "&Jobs...\tCtrl+J"}};
}

void TCustomView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                             bool withTitle) {
    WriteCustomTable(out, sel_, rec, delimiter, lineEnd, withTitle);
    UpdateSentCurves();
}

void TCustomView::WriteHeader(std::ostream& out, const char* lineEnd, bool withTitle, InRcd* record, const char* title,
                              bool headerFlag) {
    WriteColumnHeader(out, sel_, lineEnd, withTitle, record, title, headerFlag);
}

bool TCustomView::EditViewParameters(bool onOpen) {
    InRcd& in = doc().record().input;
    // Once the custom columns have been chosen, opening the document does not show the dialog
    // again.
    if (onOpen && (in.AnalysisFlags & ANALYSIS_CUSTOM_COLUMNS)) return true;
    PrepareColumnCatalogue(&in);
    // Shares the record's list with sel_, so the dialog's choice lands in the saved list and is
    // seen by this view.
    ColumnSelection temp(CustomList(in), CustomCount(in), main_columns, main_column_groups, main_column_sets);
    QWidget* parent = onOpen && MainWindow(doc()) ? MainWindow(doc()) : this;
    // The limit before the dialog, or -1 while the user limit is off; the columns are relabelled
    // only when the limit is on and has changed.
    const float remembered = in.custom_util_other_on ? in.util : -1.0f;
    CustomDialog dlg(parent, &temp, CustomDialogOptions(in.num_species), doc().rec());
    if (dlg.Execute() != IdOk) return false;
    if (in.custom_util_other_on && in.util != remembered) LabelUserColumns(in.util, true);
    bool result = true;
    // If economics or jobs columns were chosen but not yet analysed, their editors open in turn. A
    // cancel there ends with false and no run, but the column choice already made stays in the
    // record.
    if (SelectionHolds(temp, MainRow::HarvestRevenue, MainRow::SiteValueVariant1 + 9) &&
        !(in.AnalysisFlags & ANALYSIS_ECONOMICS))
        result = EditEconomics(true, 1);
    if (result && SelectionHolds(temp, MainRow::JobsSilviculture, MainRow::JobsTotal) &&
        !(in.AnalysisFlags & ANALYSIS_JOBS))
        result = EditLabour(true, 1);
    if (result) {
        // The tables are recomputed before CommitCustomChoice tells the views they changed.
        doc().Run();
        CommitCustomChoice();
    }
    return result;
}

void TCustomView::CommitCustomChoice() {
    BusyCursor busy;
    // Setting this flag is what lets a later open skip the dialog.
    doc().record().input.AnalysisFlags |= ANALYSIS_CUSTOM_COLUMNS;
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
}

void TCustomView::CmCustomOptions() {
    InRcd& in = doc().record().input;
    const float before = in.util;
    // Edits sel_ in place. The engine reruns only when the utilization limit changed, because only
    // the user-limit columns depend on it.
    CustomDialog dlg(this, &sel_, CustomDialogOptions(in.num_species), doc().rec());
    if (dlg.Execute() != IdOk) return;
    if (in.util != before) {
        if (in.custom_util_other_on) LabelUserColumns(in.util, true);
        // The user-limit columns the engine computes follow the new limit.
        doc().Run();
    }
    in.AnalysisFlags |= ANALYSIS_CUSTOM_COLUMNS;
    doc().setDirty(true);
    doc().NotifyViews(vnTablesChanged);
}

void TCustomView::CmUserUtilization() {
    InRcd& in = doc().record().input;
    float limit = in.util;
    UtilDialog dlg(this, doc().rec(), &limit);
    if (dlg.Execute() != IdOk) return;
    in.util = limit;
    // Choosing a limit here turns the custom user limit on, so later custom edits relabel the
    // user-limit columns.
    in.custom_util_other_on = 1;
    doc().Run();
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
}

// least and most are the dialog's bounds: 0 to 9 for the yield table, 2 to 2 for MORV and 1 to 1
// for timber supply.
bool TCustomView::RunLevelsDialog(UtilTable which, int least, int most, bool onOpen) {
    QWidget* parent = onOpen && MainWindow(doc()) ? MainWindow(doc()) : this;
    MSYTMAIDialog dlg(parent, doc().rec(), which, least, most);
    return dlg.Execute() == IdOk;
}

// --- the yield table ------------------------------------------------------------

TMSYTView::TMSYTView(WinGrovaDocument& doc)
    : TCustomView(doc, 1, list_, &count_, main_columns, main_column_groups, main_column_sets, 1142) {
    // The list comes from the record's input and must be filled before FillText lays out the text.
    count_ = static_cast<short>(BuildYieldList(doc.record().input, list_));
    FillText();
}

void TMSYTView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                           bool withTitle) {
    // The list is rebuilt on every write, so a change to the record's input shows without
    // reopening the view.
    count_ = static_cast<short>(BuildYieldList(rec->input, list_));
    WriteFixedTable(out, sel_, rec, delimiter, lineEnd, withTitle, "MANAGED STAND YIELD TABLE", true);
    UpdateSentCurves();
}

bool TMSYTView::EditViewParameters(bool onOpen) {
    // Activates the document's engine before the levels dialog and the run.
    doc().ActivateEngine();
    InRcd& in = doc().record().input;
    if (onOpen && (in.AnalysisFlags & ANALYSIS_YIELD_UTIL)) return true;
    if (!RunLevelsDialog(UtilTable::Yield, 0, 9, onOpen)) return false;
    {
        BusyCursor busy;
        doc().Run();
    }
    if (onOpen) in.AnalysisFlags |= ANALYSIS_YIELD_UTIL;
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
    // A yield-table user limit also switches on the custom view's user limit.
    if (in.util_other_on) in.custom_util_other_on = 1;
    return true;
}

// --- lumber, log and jobs ---------------------------------------------------------

TFixedListView::TFixedListView(WinGrovaDocument& doc, int kind, const short* rows, int count, const char* name,
                               const char* title, int help)
    : TCustomView(doc, kind, list_, &count_, main_columns, main_column_groups, main_column_sets, help),
      name_(name),
      title_(title) {
    // Copies the caller's rows; count must not exceed the capacity of list_.
    std::memcpy(list_, rows, sizeof(short) * count);
    count_ = static_cast<short>(count);
    // Only kind 13, the jobs table, keeps the view-parameters command enabled; the other kinds
    // return true from EditViewParameters without a dialog.
    if (kind != 13) onEnable(CmEditViewParams, [](CommandState& s) { s.enabled = false; });
    FillText();
}

std::vector<ViewMenuItem> TFixedListView::EditMenuItems() const {
    if (kind() == 13) return {{CmViewJobs, "&Jobs...\tCtrl+E"}};
    return {};
}

void TFixedListView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter,
                                const char* lineEnd, bool withTitle) {
    WriteFixedTable(out, sel_, rec, delimiter, lineEnd, withTitle, title_.c_str());
    UpdateSentCurves();
}

bool TFixedListView::EditViewParameters(bool onOpen) {
    if (kind() != 13) return true;
    if (onOpen && (doc().record().input.AnalysisFlags & ANALYSIS_JOBS)) return true;
    return EditLabour(onOpen, 0);
}

// --- MORV ------------------------------------------------------------------------

TMORVView::TMORVView(WinGrovaDocument& doc)
    : TCustomView(doc, 15, list_, &count_, morv_columns, morv_column_groups, morv_column_sets, 30539) {
    count_ = static_cast<short>(BuildMorvList(doc.record().input, list_, level_));
    onCommand(CmPlot, [this] { CmPlotTable(); });
    FillText();
}

void TMORVView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                           bool withTitle) {
    count_ = static_cast<short>(BuildMorvList(rec->input, list_, level_));
    // Computes the number of levels from the rebuilt list: for example, a count of 11 gives (11 -
    // 2) / 3 = 3.
    levels_ = (count_ - 2) / 3;
    WriteMorvTable(out, sel_, rec, delimiter, lineEnd, withTitle, level_, levels_);
    UpdateSentCurves();
}

bool TMORVView::EditViewParameters(bool onOpen) {
    InRcd& in = doc().record().input;
    if (onOpen && (in.AnalysisFlags & ANALYSIS_MORV_UTIL)) return true;
    const float before = in.util;
    if (!RunLevelsDialog(UtilTable::Morv, 2, 2, onOpen)) return false;
    BusyCursor busy;
    if (in.util != before) doc().Run();
    doc().setDirty(true);
    // On open, the views only learn that the table specs changed and the flag is set. A later edit
    // rebuilds this view's list first and then tells the views that the tables changed.
    if (onOpen) {
        doc().NotifyViews(vnTableSpecsChanged);
        in.AnalysisFlags |= ANALYSIS_MORV_UTIL;
    } else {
        count_ = static_cast<short>(BuildMorvList(in, list_, level_));
        doc().NotifyViews(vnTablesChanged);
    }
    return true;
}

// --- timber supply ------------------------------------------------------------------

TQTSView::TQTSView(WinGrovaDocument& doc)
    : TCustomView(doc, 16, list_, &count_, qts_columns, qts_column_groups, qts_column_sets, 30540),
      copy_(doc.record()) {
    // The record's fixed heading line is laid out for the plain widths.
    sel_.column_gap = 0;
    // The layout is a first row, the volume row chosen by the record, and row 10; only the middle
    // entry is refreshed before writes and plots.
    list_[0] = 0;
    list_[1] = static_cast<short>(QtsVolumeRow(doc.record().input));
    list_[2] = 10;
    onCommand(CmPlot, [this] { CmPlotTable(); });
    FillText();
}

void TQTSView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                          bool withTitle) {
    list_[1] = static_cast<short>(QtsVolumeRow(rec->input));
    // Without a valid private copy of the record, nothing is written and no curves are re-sent.
    if (!copy_.ok()) return;
    WinGrovaDocument& d = doc();
    // The callback recomputes the private copy with this document's engine and database active,
    // timed as a private run.
    WriteQtsTable(out, sel_, copy_.get(), rec->input, delimiter, lineEnd, withTitle,
                  [&d](Document_Output_Tables* copy) {
                      RedrawTimer timer(16, RedrawStage::PrivateRun);
                      d.ActivateEngine();
                      setActiveDatabase(d.database());
                      ComputeStandTables(SpeciesDbFolder, copy);
                  });
    UpdateSentCurves();
}

bool TQTSView::EditViewParameters(bool onOpen) {
    InRcd& in = doc().record().input;
    if (onOpen && (in.AnalysisFlags & ANALYSIS_QTS_UTIL)) return true;
    const float before = in.util;
    if (!RunLevelsDialog(UtilTable::Qts, 1, 1, onOpen)) return false;
    BusyCursor busy;
    if (in.util != before) doc().Run();
    doc().setDirty(true);
    if (onOpen) {
        doc().NotifyViews(vnTableSpecsChanged);
        in.AnalysisFlags |= ANALYSIS_QTS_UTIL;
    } else {
        list_[1] = static_cast<short>(QtsVolumeRow(in));
        doc().NotifyViews(vnTablesChanged);
    }
    return true;
}

// --- the plots of MORV and timber supply ------------------------------------------------

namespace {

// The variable dialog (10030), then the chosen variable as one table into
// the program's graph. `fill` packs the chosen item; false sends nothing.
template <class Fill>
void PlotTableColumn(TCustomView& view, const std::vector<std::string>& items, size_t cut, Fill fill) {
    // An empty item list returns before the variable dialog opens.
    if (items.empty()) return;
    short index = 0;
    std::string name, curveName;
    if (!ChoosePlotVariable(&view, view.doc(), items, &index, &name, &curveName)) return;
    PlotCurveData& data = ThePlotCurveData();
    TablePlotRange range;
    // When fill fails, nothing is plotted and the shared curve data keeps its old title.
    if (!fill(index, data, &range)) return;
    data.title = curveName;
    // cut is the label length handed to the axis-label mode: 28 for MORV and 30 for timber supply.
    ApplyAxisLabelMode(data, PlotPreferences().plotAxis1, cut);
    PlotTable(&view, data, range.from, range.to, range.step, 0);
}

}  // namespace

void TMORVView::CmPlotTable() {
    Document_Output_Tables* rec = doc().rec();
    // Plotting needs a record with at least one row.
    if (!rec || rec->num_rows <= 0) return;
    // The list is rebuilt first so that the plot items match the record's current input.
    count_ = static_cast<short>(BuildMorvList(rec->input, list_, level_));
    PlotTableColumn(*this, TablePlotItems(sel_, rec->input, 2), 28,
                    [&](int item, PlotCurveData& data, TablePlotRange* range) {
                        return MorvPlotData(sel_, rec, item, data, range);
                    });
}

void TQTSView::CmPlotTable() {
    if (!copy_.ok() || doc().record().num_rows <= 0) return;
    list_[1] = static_cast<short>(QtsVolumeRow(doc().record().input));
    PlotTableColumn(*this, TablePlotItems(sel_, doc().record().input, 1), 30,
                    [&](int item, PlotCurveData& data, TablePlotRange* range) {
                        return QtsPlotData(sel_, copy_.get(), item, data, range);
                    });
}
