/*
 * Each dialog's constructor hands Dialog its own number and adds box 101; Figure maps readNumber's
 * success on a text to 1, else 0.
 */
#include "planted.h"

ListedDialog::ListedDialog() : Dialog(nullptr, 1) {
    addEdit(101);
    double v = 0;
    readNumber(101, v, "Error");
}

BgrovaOnlyDialog::BgrovaOnlyDialog() : Dialog(nullptr, 2) { AddColumnEdit(101); }

TabledDialog::TabledDialog() : Dialog(nullptr, 3) { AddColumnEdit(101); }

CommentedRowDialog::CommentedRowDialog() : Dialog(nullptr, 4) { AddColumnEdit(101); }

int Figure(const std::string& text) {
    double v = 0;
    return readNumber(text, v, "Error") ? 1 : 0;
}
