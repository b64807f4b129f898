// The stand description view (kind 0), the default view of every stand,
// and its settings dialog 10310.
#pragma once

#include "akdialog.h"
#include "text_view.h"

enum : int { CmStandDescDisplay = 427 };

class THeaderView : public WinGrovaView {
    Q_OBJECT
public:
    explicit THeaderView(WinGrovaDocument& doc);
    std::string ViewName() const override { return "Stand Description"; }
    bool EditViewParameters(bool onOpen) override;
    std::vector<ViewMenuItem> EditMenuItems() const override {
        return {{CmStandDescDisplay, "&Stand Description Display..."}};  // Ctrl+S is Save
    }
    void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                    bool withTitle) override;
};

class StandDescPrefsDialog : public appkit::Dialog {
public:
    StandDescPrefsDialog(QWidget* parent, InRcd& in);

private:
    void EnableBoxes();
    InRcd& in_;
};

// Registers the view maker of kind 0.
void RegisterStandDescriptionView();
