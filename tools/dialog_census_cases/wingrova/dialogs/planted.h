// The census's own planted tree: dialogs of a program "wingrova", some on
// its walk, some not. A class is named by the census exactly when its line
// ends with "unwalked".
#pragma once

#include "akdialog.h"

class ListedDialog : public appkit::Dialog {
public:
    ListedDialog();
};

class UnlistedSliderDialog : public appkit::Dialog {  // unwalked
public:
    UnlistedSliderDialog();
};

// Reads a typed number of its edit through a helper of another file.
class HelperDialog : public appkit::Dialog {  // unwalked
public:
    HelperDialog();
    void Ok();
};

// Reads numbers from a file only: no edit box at all.
class FileOnlyDialog : public appkit::Dialog {
public:
    FileOnlyDialog();
};

// A base whose member makes the boxes of the dialogs built on it; walked
// through the one on the walk.
class BoxesBase : public appkit::Dialog {
protected:
    void AddBox(int id);
    void AddRow(int id);
};

class WalkedDerived : public BoxesBase {
public:
    WalkedDerived();
};

class UnwalkedDerived : public BoxesBase {  // unwalked
public:
    UnwalkedDerived();
};

// A dialog holding a slider whose name is on the walk only in a comment.
class CommentedDialog : public appkit::Dialog {  // unwalked
public:
    CommentedDialog();
};

// Reads its date through the whole-number reader: on a walk like any
// other, whatever its comment says.
class DateDialog : public appkit::Dialog {  // census: its one box holds a date, read as a date; unwalked
public:
    DateDialog();
};

// On the walk by a row of a table the walk reaches.
class RowDialog : public appkit::Dialog {
public:
    RowDialog();
};

// Its row is a comment in the table.
class QuotedDialog : public appkit::Dialog {  // unwalked
public:
    QuotedDialog();
};

// In a table only a test over no box reaches.
class UnreachedDialog : public appkit::Dialog {  // unwalked
public:
    UnreachedDialog();
};

// Named by another test of the walk's file.
class OtherTestDialog : public appkit::Dialog {  // unwalked
public:
    OtherTestDialog();
};

// Built on the base, its boxes made by a base member that calls the one
// making them.
class RowWalkedDialog : public BoxesBase {
public:
    RowWalkedDialog();
};

class RowUnwalkedDialog : public BoxesBase {  // unwalked
public:
    RowUnwalkedDialog();
};

// Reads what its box holds through a file's reader.
class FileReadBoxDialog : public appkit::Dialog {  // unwalked
public:
    FileReadBoxDialog();
};

// Reads back a figure it wrote itself through a file's reader; its edit
// takes a name: no numeric box.
class StoredFigureDialog : public appkit::Dialog {
public:
    StoredFigureDialog();
};

// Calls a function of its own whose name bgrova gives to one reading a box.
class SameNameDialog : public appkit::Dialog {
public:
    SameNameDialog();
};

// Built on the dialog through an alias of it.
using PlantedDialogBase = appkit::Dialog;
class AliasedBaseDialog : public PlantedDialogBase {  // unwalked
public:
    AliasedBaseDialog();
};

// A head the code format breaks before its base list, for its length.
class SplitHeadDialog : public PlantedNamesOfTheRowsOfTheTableShownWithTheDialog,
                        public appkit::Dialog,
                        public PlantedMixinOfTheHelpText {  // unwalked
public:
    SplitHeadDialog();
};

// A head broken before its colon, for the length of its name.
class PlantedDialogOfTheThinningRowsOfTheTableWithTheHelpTextAndTheNamesOfTheRowsShownBesideThem
    : public appkit::Dialog {  // unwalked
public:
    PlantedDialogOfTheThinningRowsOfTheTableWithTheHelpTextAndTheNamesOfTheRowsShownBesideThem() {
        new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u);
    }
};

// A template class whose head is one line with its template.
template <int N> class TemplatedSliderDialog : public appkit::Dialog {  // unwalked
public:
    TemplatedSliderDialog() : Dialog(nullptr, N) { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
};
