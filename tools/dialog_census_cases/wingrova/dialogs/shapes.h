// Planted dialog heads spelt every way the code and its format spell
// them: a base named through a typedef, an attribute before the name, a
// dialog nested in another class, a template head laid over lines. A class
// is named by the census exactly when a line of its head ends with
// "unwalked".
#pragma once

#include "akdialog.h"

typedef appkit::Dialog TypedefBase;
class TypedefBaseDialog : public TypedefBase {  // unwalked
public:
    TypedefBaseDialog() { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
};

class [[nodiscard]] AttributedDialog : public appkit::Dialog {  // unwalked
public:
    AttributedDialog() { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
};

class PlantedMainWindow {
public:
    void Open();

private:
    class NestedDialog : public appkit::Dialog {  // unwalked
    public:
        NestedDialog() { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
    };
    class NestedWalkedDialog : public appkit::Dialog {
    public:
        NestedWalkedDialog() { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
    };
    // A row of the window's own, no dialog: nothing to walk.
    struct Row {
        int id = 0;
    };
};

template <typename RowsOfTheThinningTableWithTheirHelpTextAndNames, typename ColumnsOfTheThinningTableShownBeside,
          int CountOfRowsShown>
class SplitTemplateDialog : public appkit::Dialog {  // unwalked
public:
    SplitTemplateDialog() { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
};

template <typename Row,
          int Count> class SplitTemplateOnOneLineDialog : public appkit::Dialog {  // unwalked
public:
    SplitTemplateOnOneLineDialog() { new TessSlider(this, 101, 0, 0, 10, 5, 1u, 0u); }
};
