/*
 * Runs a column-picking dialog and a small utilization-limit dialog. The set combo and the add,
 * remove and move buttons change only model_, and each change refills the two list boxes from it.
 * Nothing reaches the caller's selection or record until Commit runs, which happens when any row
 * button other than Cancel or Help is pressed. UtilDialog edits a float it is given, and
 * CustomDialog passes it a copy of limit_, so cancelling either dialog leaves the stored limit
 * unchanged.
 */
#include "custom_dialogs.h"

#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "aktext.h"
#include "akui.h"

using namespace appkit;

namespace {

// An id with no fixed label still gets a button, labelled "Button" followed by its number. The &
// marks the keyboard mnemonic.
std::string ButtonText(int id) {
    switch (id) {
        case IdOk: return "OK";
        case IdCancel: return "Cancel";
        case IdHelp: return "&Help";
        case IdWizardBack: return "< &Back";
        case IdWizardNext: return "&Next >";
        case IdWizardFinish: return "&Finish";
        default: return cfmt("Button %d", id);
    }
}

// A link with no metric pointer counts as metric. Otherwise any nonzero value means metric.
bool MetricUnits() {
    const CustomEngineLink& l = GetCustomEngineLink();
    return !l.metric || *l.metric != 0;
}

}  // namespace

// Rows 86 through 90 inclusive are removed from the visible available list by VisibleAvailable
// when its filter applies.
bool IsSpeciesHeightRow(int row) { return row >= 86 && row <= 90; }

// limit_ starts from the record's stored utilization, or 0 when there is no record.
CustomDialog::CustomDialog(QWidget* parent, ColumnSelection* selection, short options, Document_Output_Tables* record,
                           int resourceId)
    : Dialog(parent, resourceId, "Custom View"),
      selection_(selection),
      model_(selection, kMaxSelectedColumns),
      options_(options),
      record_(record),
      limit_(record ? record->input.util : 0.0f),
      buttons_{static_cast<short>(IdOk), static_cast<short>(IdCancel), static_cast<short>(IdHelp)} {
    Build(false);
}

// This wizard form has no record, so the utilization button is never added and Commit never writes
// a limit.
CustomDialog::CustomDialog(QWidget* parent, ColumnSelection* selection, short options,
                           const std::vector<short>& buttonIds, QPoint position, const std::string& title,
                           int resourceId)
    : Dialog(parent, resourceId, title),
      selection_(selection),
      model_(selection, kMaxSelectedColumns),
      options_(options),
      buttons_(buttonIds),
      lastPosition_(position),
      placed_(true) {
    Build(true);
    move(position);
}

void CustomDialog::Build(bool wizard) {
    setHelpContext(12140);
    QLabel* sets = addStatic(-1, "Column &set:", {0, 0});
    sets->setBuddy(addCombo(IdCustomSets, false, {0, 1, 1, 2}));  // the & marks its key
    addStatic(-1, "Available columns", {1, 0});
    addStatic(-1, "Selected columns", {1, 2});
    QListWidget* avail = addList(IdCustomAvailable, false, {2, 0, 7, 1});
    QListWidget* chosen = addList(IdCustomSelected, false, {2, 2, 7, 1});
    avail->setMinimumSize(240, 260);
    chosen->setMinimumSize(240, 260);
    const std::pair<int, const char*> moves[] = {{IdCustomAdd, "&Add >"},       {IdCustomAddAll, "Add A&ll >>"},
                                                 {IdCustomRemove, "< &Remove"}, {IdCustomRemoveAll, "<< Remove All"},
                                                 {IdCustomUp, "&Up"},           {IdCustomDown, "&Down"}};
    int r = 2;
    for (const auto& [id, label] : moves) addButton(id, label, {r++, 1});
    // The utilization button appears under the same three conditions that let Commit write limit_
    // back.
    if (!wizard && record_ && (options_ & kCustomUtilButton)) addButton(IdCustomUtil, "User &Utilization...", {r, 1});
    if (wizard)
        addStatic(IdCustomNote,
                  "Note: GROVA age and top height will always be the first two columns on the custom "
                  "output, therefore there is no need to select them.",
                  {9, 0, 1, 3});
    // The note exists only in wizard mode, so the lookup may find nothing.
    if (auto* note = ctl<QLabel>(IdCustomNote)) note->setWordWrap(true);

    // Every row button except Help closes the dialog with its own id as the result. Back and Next
    // commit too, because only Cancel skips Commit.
    for (short id : buttons_) {
        addRowButton(id, ButtonText(id), id == IdOk || id == IdWizardNext);
        if (id == IdHelp) continue;
        const int cmd = id;
        on(cmd, Event::Clicked, [this, cmd] {
            if (cmd != IdCancel) Commit();
            EndDialog(cmd);
        });
    }
    // If Finish is present it is the button disabled. Otherwise the last row button is disabled
    // instead.
    if (options_ & kCustomFinishDisabled) {
        const bool hasFinish = std::find(buttons_.begin(), buttons_.end(), IdWizardFinish) != buttons_.end();
        if (hasFinish)
            enable(IdWizardFinish, false);
        else if (!buttons_.empty())
            enable(buttons_.back(), false);
    }

    on(IdCustomSets, Event::SelChange, [this] {
        // When nothing is selected, selIndex is negative, so it is clamped to the first set.
        model_.ChooseSet(std::max(0, selIndex(IdCustomSets)));
        FillAvailable();
    });
    on(IdCustomAdd, Event::Clicked, [this] {
        // The list shows filtered rows, so its index must be mapped through VisibleAvailable
        // rather than model_.Available.
        const std::vector<int> rows = VisibleAvailable();
        const int i = selIndex(IdCustomAvailable);
        if (i < 0 || i >= static_cast<int>(rows.size())) return;
        if (model_.Add(rows[i])) FillSelected(static_cast<int>(model_.Selected().size()) - 1);
        FillAvailable();
        // The highlight stays at the same position, clamped to the shorter list. For example,
        // taking index 2 of 3 items leaves 2 items with index 1 selected.
        setSelIndex(IdCustomAvailable, std::min(i, count(IdCustomAvailable) - 1));
    });
    on(IdCustomAvailable, Event::DblClk, [this] { command(IdCustomAdd); });
    on(IdCustomAddAll, Event::Clicked, [this] {
        // Adding stops at the first row the model refuses.
        for (int row : VisibleAvailable())
            if (!model_.Add(row)) break;
        FillSelected(-1);
        FillAvailable();
    });
    on(IdCustomRemove, Event::Clicked, [this] {
        const int i = selIndex(IdCustomSelected);
        if (!model_.Remove(i)) return;
        // The selection stays at the removed position, or moves to the new last item. An emptied
        // list passes -1, which selects nothing.
        FillSelected(std::min(i, static_cast<int>(model_.Selected().size()) - 1));
        FillAvailable();
    });
    on(IdCustomSelected, Event::DblClk, [this] { command(IdCustomRemove); });
    on(IdCustomRemoveAll, Event::Clicked, [this] {
        model_.RemoveAll();
        FillSelected(-1);
        FillAvailable();
    });
    on(IdCustomUp, Event::Clicked, [this] {
        const int i = selIndex(IdCustomSelected);
        // The highlight follows the moved item.
        if (model_.MoveUp(i)) FillSelected(i - 1);
    });
    on(IdCustomDown, Event::Clicked, [this] {
        const int i = selIndex(IdCustomSelected);
        if (model_.MoveDown(i)) FillSelected(i + 1);
    });
    on(IdCustomUtil, Event::Clicked, [this] {
        // A copy is edited so that Cancel leaves limit_ untouched. Even after OK, the value
        // reaches the record only on Commit.
        float copy = limit_;
        UtilDialog util(this, record_, &copy);
        if (util.Execute() == IdOk) limit_ = copy;
    });
    Fill();
}

std::vector<int> CustomDialog::VisibleAvailable() const {
    std::vector<int> rows = model_.Available();
    // Species-height rows are hidden only when there is a record and a selection, the layout is
    // not batch, and the species-height option is off.
    const bool filter = record_ && selection_ && !selection_->IsBatchLayout() && !(options_ & kCustomSpeciesHeights);
    if (filter) rows.erase(std::remove_if(rows.begin(), rows.end(), IsSpeciesHeightRow), rows.end());
    return rows;
}

void CustomDialog::Fill() {
    clearList(IdCustomSets);
    for (const std::string& name : model_.SetNames()) addString(IdCustomSets, name);
    if (count(IdCustomSets) > 0) setSelIndex(IdCustomSets, model_.CurrentSet());
    FillAvailable();
    FillSelected(-1);
}

void CustomDialog::FillAvailable() {
    clearList(IdCustomAvailable);
    // Names are held as cp1252 and are converted to UTF-8 for display.
    for (int row : VisibleAvailable()) addString(IdCustomAvailable, cp1252ToUtf8(model_.NameOf(row)));
    if (count(IdCustomAvailable) > 0) setSelIndex(IdCustomAvailable, 0);
}

void CustomDialog::FillSelected(int select) {
    clearList(IdCustomSelected);
    for (int row : model_.Selected()) addString(IdCustomSelected, cp1252ToUtf8(model_.NameOf(row)));
    // An out-of-range index, including -1, leaves the list with no selection.
    if (select >= 0 && select < count(IdCustomSelected)) setSelIndex(IdCustomSelected, select);
}

void CustomDialog::Commit() {
    model_.Commit();
    if (record_ && (options_ & kCustomUtilButton)) record_->input.util = limit_;
}

void CustomDialog::done(int result) {
    // The position is saved before closing so that it can be read after the dialog ends.
    lastPosition_ = QWidget::pos();
    Dialog::done(result);
}

// The label is named after the edit's id and stays hidden when there is no note text for the
// stored value.
QLabel* AddUtilLimitNote(appkit::Dialog& dialog, int editId, float storedCm, bool metric, appkit::Cell at) {
    const std::string text = UtilLimitNote(storedCm, metric);
    QLabel* note = dialog.addStatic(-1, text, at);
    note->setObjectName(QStringLiteral("note%1").arg(editId));
    note->setVisible(!text.empty());
    return note;
}

UtilDialog::UtilDialog(QWidget* parent, Document_Output_Tables* record, float* limit, int resourceId)
    : Dialog(parent, resourceId, "User Utilization"), limit_(limit) {
    (void)record;
    const bool metric = MetricUnits();
    setHelpContext(12143);
    addStatic(-1, "Utilization limit:", {0, 0});
    addEdit(IdUtilLimit, {0, 1});
    addStatic(IdUtilUnits, UtilLimitUnitText(metric), {0, 2});
    addOkCancelHelp();
    setText(IdUtilLimit, UtilLimitText(limit ? *limit : 0.0f, metric));
    QLabel* note = AddUtilLimitNote(*this, IdUtilLimit, limit ? *limit : 0.0f, metric, {1, 1, 1, 2});
    // Any typing marks the text as edited and hides the note.
    if (auto* e = ctl<QLineEdit>(IdUtilLimit))
        connect(e, &QLineEdit::textEdited, this, [this, note] {
            edited_ = true;
            note->hide();
        });
    on(IdOk, Event::Clicked, [this, metric] {
        // Passing edited_ lets an untouched value be kept as stored even when its rounded display
        // would fall outside a band. For example, 12.446 cm shows as "12.45" and is still
        // accepted.
        const UtilLimitResult r = TakeUtilLimit(text(IdUtilLimit), metric, edited_, limit_ ? *limit_ : 0.0f,
                                                "User Utilization");
        // On a rejected value the message is shown and focus returns to the edit. The dialog stays
        // open.
        if (!r.ok) {
            MessageBox(this, r.message, "GROVA Error", Icon::Error);
            focus(IdUtilLimit);
            return;
        }
        if (limit_) *limit_ = r.limit_cm;
        EndDialog(IdOk);
    });
}
