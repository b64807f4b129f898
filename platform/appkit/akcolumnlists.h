// ColumnLists: binds a StepColumns model to a row of list boxes of an
// appkit Dialog (ids firstId .. firstId + capacity - 1, made by the dialog
// with addList before this object). It shows the model's columns (the used
// list boxes shown, the others emptied and hidden), keeps one highlighted
// line in the selected column and none elsewhere, turns the user's clicks,
// double clicks and the Left/Right/Up/Down commands of the keyboard filter
// into the model's selection steps, and tells the dialog through callbacks.
//
// The dialog changes the model, then calls Show() (all columns) or
// Highlight() (selection only). Nothing here shows messages or edits
// values: adding, editing and deleting stay with the dialog.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "akcolumns.h"

class QListWidget;

namespace appkit {

class Dialog;
struct Cell;

class ColumnLists : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Left/Right act only while one of the lists has the focus (else
        // whenever there is a column).
        bool keysNeedFocus = true;
        // A click also sets the carried row.
        bool clickCarries = false;
    };
    ColumnLists(Dialog& dlg, int firstId, int capacity, int lines, Options options);

    StepColumns& model() { return model_; }
    const StepColumns& model() const { return model_; }
    int listId(int col) const { return firstId_ + col; }
    QListWidget* list(int col) const;

    // Writes every column into its list box and highlights the selection.
    void Show();
    // Highlights the current row of the selected column, no line elsewhere;
    // focus: the selected list takes the keyboard focus.
    void Highlight(bool focus = false);
    // Disables (or enables) every list box.
    void EnableLists(bool on);
    // The index of the list box holding the focus, -1 when none does.
    int FocusedColumn() const;

    // Sizes a list box for `lines` lines of LineHeight each, no scroll bars,
    // `widthText` wide.
    static void FitList(QListWidget* list, int lines, const char* widthText = "00000.00");
    // The height of one line of a column list.
    static int LineHeight(const QWidget* w);
    // A column of labels, one per line of the lists beside it and level with
    // those lines: {id, text} per line (id -1: a plain label), placed in the
    // dialog's grid at row, col spanning rowSpan rows.
    static QWidget* RowLabels(Dialog& dlg, const std::vector<std::pair<int, std::string>>& lines, int row, int col,
                              int rowSpan = 1);

    // Called after the user changed the selection (click or key).
    std::function<void()> onSelect;
    // Called on a double click, after the selection moved there.
    std::function<void()> onEdit;

private:
    void UserSelect(int col);
    void Key(int command);

    Dialog& dlg_;
    int firstId_;
    Options options_;
    StepColumns model_;
};

}  // namespace appkit
