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

// Reads its date through the whole-number reader, and says so.
class DateDialog : public appkit::Dialog {  // census: its one box holds a date, read as a date
public:
    DateDialog();
};

// The same without a reason.
class BareDateDialog : public appkit::Dialog {  // census: unwalked
public:
    BareDateDialog();
};
