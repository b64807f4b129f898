/*
 * Builds the harvest summary's row dialog and the views for the harvest summary and the
 * silvicultural events. The dialog keeps its boxes in an AIDialogState: ReadBoxes copies the boxes
 * into the state, ShowState copies the state back and sets which boxes are enabled, and the
 * model's AIDialogStart, AIToggleEconomics and AIDialogApply do the work on that state. TAIView
 * keeps what its last written table showed, and that decides whether its Economics and Jobs
 * commands are enabled. Each view's EditViewParameters opens the economics and labour editors when
 * they have not been set, then notifies the views and marks the document dirty.
 */
#include "harvest_view.h"

#include <QLabel>

#include "custom_dialogs.h"

#include <QGroupBox>
#include <QLineEdit>

#include "akui.h"
#include "aksystem.h"
#include "akframe.h"
#include "column_views.h"
#include "silv_model.h"
#include "standsim.h"

using namespace appkit;

namespace {

// Null when the document has no context; callers then parent to the view instead.
QWidget* FrameWindow(const WinGrovaDocument& doc) {
    GrovaContext* app = doc.context();
    return app ? static_cast<QWidget*>(app->frame()) : nullptr;
}

// Indexed by k for box IdAISensFirst + k; the last pair is the PCT costs, the only boxes that need
// a pre-commercial thinning.
const char* const kSensCaptions[10] = {
    "+1% Discount Rate", "-1% Discount Rate", "+10% Harvest Revenue", "-10% Harvest Revenue", "+10% Harvest Cost",
    "-10% Harvest Cost", "+10% Regen Cost",   "-10% Regen Cost",      "+10% PCT Cost",        "-10% PCT Cost",
};

}  // namespace

// --- AIEditDialog ------------------------------------------------------------------

AIEditDialog::AIEditDialog(QWidget* parent, Document_Output_Tables* record, TAIView* view, bool onOpen)
    : Dialog(parent, 10300, "Harvest Summary"), rec_(record), metric_(Metric != 0) {
    (void)view;
    (void)onOpen;
    QGroupBox* physical = addGroup(-1, "Physical Rotation (@ Max MAI)", {0, 0, 2, 1});
    for (int i = 0; i < 7; ++i) addCheck(IdAIRowFirst + i, AIRowCaption(i, metric_), {i, 0, 1, 2, physical});
    // Box 10327 shares its row with edit 2060, which holds the user's utilisation limit.
    addCheck(IdAIRowFirst + 7, "Other Utilization", {7, 0, 1, 1, physical});
    addEdit(IdAIUserLimit, {7, 1, 1, 1, physical});
    // The box holds a pasted limit whole: OK reads every character of it,
    // never the first few as another limit.
    holdWholeText(IdAIUserLimit);
    if (auto* e = ctl<QLineEdit>(IdAIUserLimit)) {
        // Room for the widest limit shown beside its note.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("999999.00 +")) + 12);
    }
    // Box 10328 is hidden and disabled, but ReadBoxes and ShowState still read and set it along
    // with the other eight.
    addCheck(IdAIRowFirst + 8, AIRowCaption(7, metric_), {8, 0, 1, 2, physical});
    show(IdAIRowFirst + 8, false);
    enable(IdAIRowFirst + 8, false);

    QGroupBox* economic = addGroup(-1, "Economic Rotation (@ Max SV)", {0, 1});
    addCheck(IdAIEconomicRotation, AIRowCaption(2, metric_), {0, 0, 1, 1, economic});
    QGroupBox* sens = addGroup(-1, "Economic Sensitivity (12.5+)", {1, 1});
    // Puts each +/- pair on one grid row; for example k=5 gives row 2, column 1.
    for (int k = 0; k < 10; ++k) addCheck(IdAISensFirst + k, kSensCaptions[k], {k / 2, k % 2, 1, 1, sens});

    addCheck(IdAIEconomics, "Include Economics Information", {2, 0, 1, 2});
    addCheck(IdAIJobs, "Include Jobs Information", {3, 0, 1, 2});
    addOkCancelHelp(true);
    setHelpContext(30822);

    // The state must exist before the edit text and the note are set from it.
    state_ = AIDialogStart(record->input, metric_);
    setText(IdAIUserLimit, state_.userText);
    QLabel* note = AddUtilLimitNote(*this, IdAIUserLimit, record->input.util, metric_, {7, 2, 1, 1, physical});
    // textEdited fires only on user typing, not on the setText above. After the first keystroke OK
    // uses the typed text instead of the stored limit, and the note is hidden.
    if (auto* e = ctl<QLineEdit>(IdAIUserLimit))
        connect(e, &QLineEdit::textEdited, this, [this, note] {
            state_.userEdited = true;
            note->hide();
        });
    ShowState();

    on(IdAIEconomics, Event::Clicked, [this] { ToggleEconomics(); });
    // On a refusal the dialog stays open and rec_->input is left as it was; only an accepted OK
    // ends the dialog.
    on(IdOk, Event::Clicked, [this] {
        ReadBoxes();
        const AIDialogResult r = AIDialogApply(state_, metric_, rec_->input);
        if (!r.ok) {
            MessageBox(this, r.message, "GROVA Error", Icon::Error);
            return;
        }
        EndDialog(IdOk);
    });
}

// Copies only what the user can change; pct, saved and userEdited are left as they are.
void AIEditDialog::ReadBoxes() {
    for (int k = 0; k < 9; ++k) state_.rows[k] = isChecked(IdAIRowFirst + k);
    state_.economicRotation = isChecked(IdAIEconomicRotation);
    for (int k = 0; k < 10; ++k) state_.sensitivity[k] = isChecked(IdAISensFirst + k);
    state_.economics = isChecked(IdAIEconomics);
    state_.jobs = isChecked(IdAIJobs);
    state_.userText = text(IdAIUserLimit);
}

void AIEditDialog::ShowState() {
    for (int k = 0; k < 9; ++k) setCheck(IdAIRowFirst + k, state_.rows[k]);
    setCheck(IdAIEconomicRotation, state_.economicRotation);
    for (int k = 0; k < 10; ++k) setCheck(IdAISensFirst + k, state_.sensitivity[k]);
    setCheck(IdAIEconomics, state_.economics);
    setCheck(IdAIJobs, state_.jobs);
    enable(IdAIEconomicRotation, state_.economics);
    // Sensitivities 8 and 9 also need a pre-commercial thinning (pct).
    for (int k = 0; k < 10; ++k) enable(IdAISensFirst + k, state_.economics && (k < 8 || state_.pct));
}

// Reads the boxes first so the toggle sees the economics box's new state and saves the boxes'
// current states.
void AIEditDialog::ToggleEconomics() {
    ReadBoxes();
    AIToggleEconomics(state_, state_.economics);
    // Saved states that are restored could tick the PCT boxes; without a PCT they are forced off.
    if (!state_.pct) state_.sensitivity[8] = state_.sensitivity[9] = false;
    ShowState();
}

// --- TAIView -------------------------------------------------------------------------

TAIView::TAIView(WinGrovaDocument& doc) : WinGrovaView(doc, 17) {
    onCommand(CmHarvestRows, [this] { EditViewParameters(false); });
    onCommand(CmViewEconomics, [this] { EditEconomics(false, 0); });
    // shown_ comes from the last WriteTable, so this follows what the table actually shows.
    onEnable(CmViewEconomics, [this](CommandState& s) { s.enabled = shown_.economics; });
    onCommand(CmViewJobs, [this] { EditLabour(false, 0); });
    onEnable(CmViewJobs, [this](CommandState& s) { s.enabled = shown_.jobs; });
    onCommand(CmViewHelp, [this] { ShowHelp(30823); });
    FillText();
}

std::vector<ViewMenuItem> TAIView::EditMenuItems() const {
    // Ctrl+O stays the frame's Open: the economics item has no key here.
    return {
        {CmHarvestRows, "&Harvest...\tCtrl+H"}, {CmViewEconomics, "Ec&onomics..."}, {CmViewJobs, "&Jobs...\tCtrl+J"}};
}

void TAIView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                         bool withTitle) {
    (void)delimiter;  // one fixed-width layout for screen, print and export
    // A null record writes nothing and leaves shown_ as it was.
    if (!rec) return;
    shown_ = WriteHarvestSummary(out, *rec, Metric != 0, lineEnd, withTitle);
}

bool TAIView::EditViewParameters(bool onOpen) {
    Document_Output_Tables& rec = doc().record();
    InRcd& in = rec.input;
    // Captured before the dialog, so the run below happens only when OK changed the limit.
    const float oldUtil = in.util;
    // Opening the view asks only the first time.
    if (onOpen && (in.AnalysisFlags & ANALYSIS_HARVEST_ROWS)) return true;
    QWidget* parent = FrameWindow(doc()) ? FrameWindow(doc()) : this;
    AIEditDialog dlg(parent, &rec, this, onOpen);
    // On Cancel the record is untouched, because the dialog writes only on an accepted OK.
    if (dlg.Execute() != IdOk) return false;
    // Economics and jobs asked for when the summary includes them and they
    // were never set (the cursor is restored on every way out).
    BusyCursor busy;
    bool edited = false;
    if ((in.harvest_options & HARVEST_INCLUDE_ECONOMICS) && !(in.AnalysisFlags & ANALYSIS_ECONOMICS)) {
        // A declined editor returns false and leaves ANALYSIS_HARVEST_ROWS unset, so the next open
        // asks again, though the dialog's changes are already in the record.
        if (!EditEconomics(onOpen, 1)) return false;
        edited = true;
    }
    if ((in.harvest_options & HARVEST_INCLUDE_JOBS) && !(in.AnalysisFlags & ANALYSIS_JOBS)) {
        if (!EditLabour(onOpen, 1)) return false;
        edited = true;
    }
    // A new utilisation limit or new economics need a new run.
    if (in.util != oldUtil || edited) {
        doc().ActivateEngine();
        doc().Run();
    }
    // Set only after every step succeeds; the early return above depends on it.
    in.AnalysisFlags |= ANALYSIS_HARVEST_ROWS;
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
    return true;
}

// --- TSilvView -----------------------------------------------------------------------

TSilvView::TSilvView(WinGrovaDocument& doc) : WinGrovaView(doc, 18) {
    onCommand(CmViewEconomics, [this] { EditEconomics(false, 0); });
    // Always enabled, unlike the harvest summary, whose commands depend on what its table showed.
    onEnable(CmViewEconomics, [](CommandState& s) { s.enabled = true; });
    onCommand(CmViewJobs, [this] { EditLabour(false, 0); });
    onEnable(CmViewJobs, [](CommandState& s) { s.enabled = true; });
    onCommand(CmViewHelp, [this] { ShowHelp(30861); });
    FillText();
}

std::vector<ViewMenuItem> TSilvView::EditMenuItems() const {
    return {{CmViewEconomics, "Ec&onomics..."}, {CmViewJobs, "&Jobs...\tCtrl+J"}};
}

void TSilvView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                           bool withTitle) {
    (void)delimiter;  // one fixed-width layout for screen, print and export
    if (!rec) return;
    WriteSilvTable(out, *rec, Metric != 0, lineEnd, withTitle);
}

bool TSilvView::EditViewParameters(bool onOpen) {
    InRcd& in = doc().record().input;
    // Economics and jobs, each asked for when never set.
    if (!(in.AnalysisFlags & ANALYSIS_ECONOMICS) && !EditEconomics(onOpen, 1)) return false;
    if (!(in.AnalysisFlags & ANALYSIS_JOBS) && !EditLabour(onOpen, 1)) return false;
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
    return true;
}
