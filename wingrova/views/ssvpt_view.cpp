/*
 * Connects the stand, stock and volume-per-tree text to the view framework. The view keeps a
 * pointer into the document record's ssvpt_option field. It writes the table through
 * WriteSsvptTable with the engine's display flags, and feeds the plot command from
 * SsvptPlotChoices and SsvptPlotCurve. The options dialog edits a plain int copy of the bits and
 * hands it back only when at least one box is ticked. EditViewParameters then stores the new value
 * in the record, and either notifies the views or refills this view's own text when the choice was
 * made on open.
 */
#include "ssvpt_view.h"

#include <cstddef>

#include "akui.h"
#include "aksystem.h"
#include "akframe.h"
#include "plot_seam.h"
#include "standsim.h"
#include "ssvpt_model.h"

using namespace appkit;

// The caller's int is written only on an accepted OK; Cancel or a rejected OK leaves it as it was.
SSVPTOptionsDialog::SSVPTOptionsDialog(QWidget* parent, int* option)
    : Dialog(parent, 10350, "Stand, Stock and VPT View Options"), option_(option) {
    addCheck(10351, "Stan&d Table (# trees)", {0, 0});
    addCheck(10352, "Stoc&k", {1, 0});
    addCheck(10353, "&Volume Per Tree", {2, 0});
    addOkCancelHelp(true);
    setHelpContext(30536);
    setCheck(10351, (*option_ & kSsvptStand) != 0);
    setCheck(10352, (*option_ & kSsvptStock) != 0);
    setCheck(10353, (*option_ & kSsvptVpt) != 0);
    // Command 1 is the OK button here. Returning without EndDialog keeps the dialog open after the
    // warning. For example, clearing all three boxes gives 0, and 0 & 7 is 0, so the warning
    // shows.
    on(1, Event::Clicked, [this] {
        const int value = (isChecked(10351) ? kSsvptStand : 0) | (isChecked(10352) ? kSsvptStock : 0) |
                          (isChecked(10353) ? kSsvptVpt : 0);
        if (!SsvptOptionsValid(value)) {
            MessageBox(this, kSsvptNoneText, "GROVA Warning", Icon::None, Buttons::Ok);
            return;
        }
        *option_ = value;
        EndDialog(1);
    });
}

// The pointer is found by byte offset into the document's own record, so the view holds no copy of
// the option, and a change through it is seen by every reader of that record.
TSSVPTView::TSSVPTView(WinGrovaDocument& doc)
    : WinGrovaView(doc, 12),
      option_(reinterpret_cast<int16_t*>(reinterpret_cast<char*>(&doc.record()) +
                                         offsetof(Document_Output_Tables, ssvpt_option))) {
    onCommand(CmSsvptOptions, [this] { EditViewParameters(false); });
    onCommand(CmViewHelp, [this] { ShowHelp(30536); });
    onCommand(kPlotCommand, [this] { CmPlot(); });
    // The first text is written with whatever option bits the record holds at construction; an
    // open-time edit that changes them must refill it.
    FillText();
}

void TSSVPTView::CmPlot() {
    Document_Output_Tables& rec = doc().record();
    const bool metric = Metric != 0;
    const int options = *option_;
    // The variables to choose from (a stand without rows sends nothing).
    const std::vector<std::string> names = SsvptPlotChoices(rec, options, metric);
    if (names.empty()) return;
    short index = 0;
    std::string name, curveName;
    if (!ChoosePlotVariable(this, doc(), names, &index, &name, &curveName)) return;
    // The curve of the chosen variable, with its labels and units.
    const SsvptCurve curve = SsvptPlotCurve(rec, options, index, metric);
    // An out-of-range index yields a curve with no points, and no graph is drawn.
    if (curve.x.empty()) return;
    PlotCurveData& data = ThePlotCurveData();
    data.title = curveName;
    data.xLabel = curve.xLabel;
    data.xUnits = curve.xUnits;
    data.yLabel = curve.yLabel;
    data.yUnits = curve.yUnits;
    ApplyAxisLabelMode(data, PlotPreferences().plotAxis1);
    data.count = 0;
    // Points beyond kPlotMaxPoints are dropped, so the shared plot buffer holds at most that many
    // whatever the curve's length.
    for (size_t i = 0; i < curve.x.size() && data.count < kPlotMaxPoints; ++i) {
        data.x[data.count] = curve.x[i];
        data.y[data.count] = curve.y[i];
        ++data.count;
    }
    PlotTable(this, data, curve.xFrom, curve.xTo, curve.xStep, curve.style);
}

void TSSVPTView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                            bool withTitle) {
    // A null record writes nothing, not even a title.
    if (!rec) return;
    WriteSsvptTable(out, *rec, *option_, SsvptFlags::FromEngine(), delimiter, lineEnd, withTitle);
}

bool TSSVPTView::EditViewParameters(bool onOpen) {
    // Opening a second view of this kind asks nothing.
    if (onOpen && doc().QueryViews(vnIsViewKind, 12, this)) return true;
    int value = *option_;
    QWidget* parent = this;
    if (onOpen) {
        GrovaContext* app = doc().context();
        // On open the dialog is parented to the application frame when the document has a context;
        // otherwise, and on later edits, to this view.
        if (app) parent = static_cast<QWidget*>(app->frame());
    }
    SSVPTOptionsDialog dlg(parent, &value);
    // Any result but 1 returns false with the option unchanged.
    if (dlg.Execute() != 1) return false;
    // A new choice redraws the views.
    if (value != *option_) {
        *option_ = static_cast<int16_t>(value);
        if (!onOpen)
            doc().NotifyViews(vnTablesChanged);
        else
            FillText();  // the text written at construction used the old option
    }
    return true;
}
