/*
 * Defines the constructors of the planted.h dialogs; most pass appkit::Dialog a null parent and a
 * distinct number. Some add edit 101 first, then build a TessSlider, read a number, or call
 * CheckLimit from Ok; dialogs built on BoxesBase make their TessCoefficientBox through AddBox,
 * directly or via AddRow.
 */
#include "planted.h"

#include "limits_check.h"
#include "tessslider.h"

ListedDialog::ListedDialog() : Dialog(nullptr, 1) {
    addEdit(101);
    new TessSlider(this, 101, 102, 0, 10, 5, 1u, 0u);
}

UnlistedSliderDialog::UnlistedSliderDialog() : Dialog(nullptr, 2) {
    addEdit(101);
    auto box = std::make_unique<TessSlider>(this, 101, 102, 0, 10, 5, 1u, 0u);
}

HelperDialog::HelperDialog() : Dialog(nullptr, 3) { addEdit(101); }

void HelperDialog::Ok() { CheckLimit(text(101)); }

FileOnlyDialog::FileOnlyDialog() : Dialog(nullptr, 4) {
    const appkit::TypedNumber n = appkit::ReadTypedNumber("12");
    (void)n;
}

void BoxesBase::AddBox(int id) { TessCoefficientBox(this, id, 0.0, 2, false); }

WalkedDerived::WalkedDerived() : BoxesBase() { AddBox(101); }

UnwalkedDerived::UnwalkedDerived() : BoxesBase() { AddBox(101); }

CommentedDialog::CommentedDialog() : Dialog(nullptr, 5) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }

DateDialog::DateDialog() : Dialog(nullptr, 6) {
    // Adds edit 101, then reads its text through ReadTypedWholeNumber with bounds 1 and 31,
    // discarding the result.
    addEdit(101);
    (void)appkit::ReadTypedWholeNumber(text(101), 1, 31);
}

RowDialog::RowDialog() : Dialog(nullptr, 8) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }

QuotedDialog::QuotedDialog() : Dialog(nullptr, 9) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }

UnreachedDialog::UnreachedDialog() : Dialog(nullptr, 10) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }

OtherTestDialog::OtherTestDialog() : Dialog(nullptr, 11) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }

// Adds no box itself but forwards to AddBox, so dialogs calling AddRow reach the box through two
// base members.
void BoxesBase::AddRow(int id) { AddBox(id); }

RowWalkedDialog::RowWalkedDialog() : BoxesBase() { AddRow(101); }

RowUnwalkedDialog::RowUnwalkedDialog() : BoxesBase() { AddRow(101); }

FileReadBoxDialog::FileReadBoxDialog() : Dialog(nullptr, 12) {
    addEdit(101);
    (void)appkit::ReadFileNumber(text(101)).Whole();
}

StoredFigureDialog::StoredFigureDialog() : Dialog(nullptr, 13) {
    addEdit(101);
    const char quote = '"';
    // Formats 1'000.5 with "%.2f" and reads that string back through ReadFileNumber, so the figure
    // comes from the dialog, not its edit.
    const std::string shown = appkit::cfmt("%.2f", 1'000.5);
    (void)appkit::ReadFileNumber(shown).Whole();
    (void)quote;
}

// Returns the name's length as an int, e.g. "abc" gives 3; it parses nothing.
int Figure(const std::string& name) { return static_cast<int>(name.size()); }

SameNameDialog::SameNameDialog() : Dialog(nullptr, 14) {
    addEdit(101);
    (void)Figure(text(101));
}

AliasedBaseDialog::AliasedBaseDialog() : Dialog(nullptr, 15) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }

SplitHeadDialog::SplitHeadDialog() : Dialog(nullptr, 16) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
