#pragma once

#include "akdialog.h"

// The same name as wingrova's listed dialog: a class of its own program,
// on no walk of bgrova's.
class ListedDialog : public appkit::Dialog {  // unwalked
public:
    ListedDialog();
};

// Named on wingrova's walk only.
class BgrovaOnlyDialog : public appkit::Dialog {  // unwalked
public:
    BgrovaOnlyDialog();
};

// On bgrova's walk by its name in the walk's table.
class TabledDialog : public appkit::Dialog {
public:
    TabledDialog();
};

// Named in a comment of the walk's table only, in quotes.
class CommentedRowDialog : public appkit::Dialog {  // unwalked
public:
    CommentedRowDialog();
};
