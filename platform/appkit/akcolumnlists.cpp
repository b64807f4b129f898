/*
 * Bridges the StepColumns model and the dialog's list boxes in both directions. The constructor
 * hooks each list's selection and double-click events and the four arrow commands. Their handlers
 * move the model's selection, redo the highlight and call onSelect or onEdit. Show and Highlight
 * push the model back into the widgets.
 */
#include "akcolumnlists.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "akdialog.h"

namespace appkit {

ColumnLists::ColumnLists(Dialog& dlg, int firstId, int capacity, int lines, Options options)
    : QObject(&dlg), dlg_(dlg), firstId_(firstId), options_(options), model_(capacity, lines) {
    for (int i = 0; i < capacity; ++i) {
        const int id = firstId + i;
        dlg.on(id, Event::SelChange, [this, i] { UserSelect(i); });
        // The selection moves first so that onEdit finds the double-clicked line already selected
        // in the model.
        dlg.on(id, Event::DblClk, [this, i] {
            UserSelect(i);
            if (onEdit) onEdit();
        });
    }
    // KeyboardFilter posts these as queued commands, so the list has already handled the key by
    // the time Key runs.
    for (int cmd : {CmLeftKey, CmRightKey, CmUpKey, CmDownKey}) dlg.on(cmd, Event::Clicked, [this, cmd] { Key(cmd); });
}

QListWidget* ColumnLists::list(int col) const { return dlg_.ctl<QListWidget>(listId(col)); }

int ColumnLists::LineHeight(const QWidget* w) { return w->fontMetrics().height() + 4; }

void ColumnLists::FitList(QListWidget* l, int lines, const char* widthText) {
    l->setUniformItemSizes(true);
    l->setSpacing(0);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With zero spacing and uniform items the content is exactly lines times LineHeight, plus the
    // frame at top and bottom. Example: 5 lines of 20 pixels with a 1-pixel frame give 5 × 20 + 2
    // = 102 pixels.
    l->setFixedHeight(lines * LineHeight(l) + 2 * l->frameWidth());
    l->setFixedWidth(l->fontMetrics().horizontalAdvance(widthText) + 2 * l->frameWidth() + 8);
}

QWidget* ColumnLists::RowLabels(Dialog& dlg, const std::vector<std::pair<int, std::string>>& lines, int row, int col,
                                int rowSpan) {
    auto* box = new QWidget(&dlg);
    auto* v = new QVBoxLayout(box);
    QListWidget probe;  // the frame of the lists beside the labels
    // Margins of one list frame width keep the first label level with the first line inside a
    // list.
    v->setContentsMargins(0, probe.frameWidth(), 0, probe.frameWidth());
    v->setSpacing(0);
    for (const auto& [id, text] : lines) {
        auto* label = new QLabel(QString::fromStdString(text), box);
        label->setFixedHeight(LineHeight(label));
        v->addWidget(label);
        if (id != -1) dlg.registerControl(id, label);
    }
    v->addStretch(1);
    dlg.grid()->addWidget(box, row, col, rowSpan, 1, Qt::AlignTop);
    return box;
}

void ColumnLists::Show() {
    for (int i = 0; i < model_.capacity(); ++i) {
        // Every list is emptied, and lists past count() are also hidden, so no removed column
        // stays visible.
        dlg_.clearList(listId(i));
        const bool used = i < model_.count();
        if (used) {
            for (const std::string& line : model_.Column(i)) dlg_.addString(listId(i), line);
            if (QListWidget* l = list(i))
                for (int r = 0; r < l->count(); ++r) l->item(r)->setSizeHint(QSize(0, LineHeight(l)));
        }
        dlg_.show(listId(i), used);
    }
    Highlight();
}

void ColumnLists::Highlight(bool focus) {
    for (int i = 0; i < model_.capacity(); ++i) {
        QListWidget* l = list(i);
        if (!l) continue;
        if (i == model_.selected() && i < model_.count()) {
            // setSelIndex only makes the row current. setSelected also chooses it; without that,
            // selIndex reports -1 for a single-choice list.
            dlg_.setSelIndex(listId(i), model_.currentRow());
            if (QListWidgetItem* item = l->item(model_.currentRow())) item->setSelected(true);
            if (focus) dlg_.focus(listId(i));
        } else {
            // Signals are blocked so that clearing the other lists is not reported to the dialog
            // as a user's choice. The earlier blocking state is restored afterwards.
            const bool was = l->blockSignals(true);
            l->clearSelection();
            l->setCurrentRow(-1);
            l->blockSignals(was);
        }
    }
}

void ColumnLists::EnableLists(bool on) {
    for (int i = 0; i < model_.capacity(); ++i) dlg_.enable(listId(i), on);
}

int ColumnLists::FocusedColumn() const {
    for (int i = 0; i < model_.capacity(); ++i)
        if (QListWidget* l = list(i); l && l->hasFocus()) return i;
    return -1;
}

void ColumnLists::UserSelect(int col) {
    if (col >= model_.count()) return;
    int row = dlg_.selIndex(listId(col));
    // This is -1 when no line is chosen, for example a line made current by the focus alone.
    if (row < 0) return;
    model_.UserSelect(col, row, options_.clickCarries);
    Highlight();
    if (onSelect) onSelect();
}

void ColumnLists::Key(int command) {
    if (options_.keysNeedFocus && FocusedColumn() < 0) return;
    if (command == CmUpKey || command == CmDownKey) {
        // The list has already moved its highlight (the key kept its normal
        // effect); take that line as the current one, then carry it.
        const int col = FocusedColumn();
        if (col >= 0 && col < model_.count()) {
            const int row = dlg_.selIndex(listId(col));
            if (row >= 0) model_.Select(col, row);
        }
        model_.UpDown();
        return;
    }
    // Example: with three columns and column 2 selected, Right selects column 0 on the carried
    // row. Highlight(true) gives that list the focus so further keys act there.
    if (!model_.LeftRight(command == CmLeftKey ? -1 : 1)) return;
    Highlight(true);
    if (onSelect) onSelect();
}

}  // namespace appkit
