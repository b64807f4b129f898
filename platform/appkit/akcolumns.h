// StepColumns: the model of a row of parallel one-column lists that a
// dialog edits together, one list per step (an age and its response, an
// application, an agent step). Free of Qt; appkit's ColumnLists binds it
// to the dialog's list boxes.
//
// Each column holds the same number of text lines, the texts the dialog
// wrote for its numbers; line 0 is the column's key (read whole with
// ReadTypedNumber: a text that is no number, which the dialog never
// writes, reads 0, never a part of it) and the columns are kept in
// increasing key order by MoveIntoPlace after every add or edit. A column
// may carry extra numbers (a cost, a labour figure) that move with it.
// The model also keeps the selection: the selected column (-1 none), the
// current row (the line highlighted there) and the carried row (the line
// highlighted when Left or Right moves to another column).
//
// Callers: fill the columns, then call the editing steps in the order the
// dialog's design gives; the model never shows messages and never refuses
// a step for a reason of the dialog's own (limits, duplicate keys): the
// dialog checks those first with Full and FindLine.
#pragma once

#include <string>
#include <vector>

namespace appkit {

class StepColumns {
public:
    // capacity: the number of list boxes; lines: the lines of each column.
    StepColumns(int capacity, int lines);

    int capacity() const { return capacity_; }
    int lines() const { return lines_; }
    int count() const { return static_cast<int>(cols_.size()); }
    bool Full() const { return count() >= capacity_; }

    // Texts and numbers of column `col` (0 <= col < count).
    const std::vector<std::string>& Column(int col) const { return cols_.at(col).lines; }
    const std::string& Text(int col, int line) const { return cols_.at(col).lines.at(line); }
    double Value(int col, int line) const;  // the number the text holds, 0 when none
    double Key(int col) const { return Value(col, 0); }
    std::vector<double>& Extras(int col) { return cols_.at(col).extras; }
    const std::vector<double>& Extras(int col) const { return cols_.at(col).extras; }

    // Empties every column and clears the selection.
    void Clear();
    // Fills the first free column (lines padded or cut to lines()); answers
    // its index, or -1 when every column is in use.
    int Append(std::vector<std::string> texts, std::vector<double> extras = {});
    // Rewrites column `col`'s lines (its extras stay).
    void SetColumn(int col, std::vector<std::string> texts);
    // The first column other than `except` whose line `line` reads `text`,
    // else -1.
    int FindLine(int line, const std::string& text, int except = -1) const;

    // Moves column k into place by its key: the first other column (in index
    // order) whose key exceeds k's gives the target, one less when it lies
    // after k; with none, the last index. The columns in between shift one
    // place towards k's old place, with their extras. Answers the new index.
    int MoveIntoPlace(int k);
    // Removes column k; later columns shift left. The selection stays at its
    // index, or goes to the new last column, or to none when none is left.
    void Remove(int k);

    // --- selection ----------------------------------------------------------
    int selected() const { return selected_; }
    int currentRow() const { return current_; }
    int carriedRow() const { return carried_; }
    // Selects a column (-1 none) on a row, as the dialog does it.
    void Select(int col, int row);
    void Select(int col) { Select(col, current_); }
    // The user highlighted `row` of column `col`: it becomes the selected
    // column and the current row (and, with clickCarries, the carried row).
    void UserSelect(int col, int row, bool clickCarries = false);
    // Up or Down: the current row becomes the carried row.
    void UpDown() { carried_ = current_; }
    // Left (dir -1) or Right (+1): the carried row becomes current and the
    // selection moves to the previous or next column, wrapping around.
    // Answers false (and changes nothing) with no columns.
    bool LeftRight(int dir);

private:
    struct Col {
        std::vector<std::string> lines;
        std::vector<double> extras;
    };
    int ClampRow(int row) const;

    int capacity_;
    int lines_;
    std::vector<Col> cols_;
    int selected_ = -1;
    int current_ = 0;
    int carried_ = 0;
};

}  // namespace appkit
