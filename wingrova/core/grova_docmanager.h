// wingrova's document manager: the exit prompt with its five answers over
// a closing round, the older-release question before a save, and the
// closing of a new stand whose input chain was cancelled.
#pragma once

#include "akdialog.h"
#include "akdoc.h"

// Answers of the shut-down dialog besides IDYES, IDNO and IDCANCEL.
enum : int { IdYesToAll = 102, IdNoToAll = 103 };

// ExitPromptMode values.
enum : int { ExitPromptNormal = 0, ExitPromptRound = 2, ExitPromptYesToAll = 1, ExitPromptNoToAll = -1 };

class ShutDownDlg : public appkit::Dialog {
public:
    ShutDownDlg(QWidget* parent, const std::string& title);
};

class GrovaDocManager : public appkit::DocManager {
public:
    GrovaDocManager();

    int exitPromptMode = ExitPromptNormal;

    int AskSave(appkit::Document& doc) override;
    bool FlushDoc(appkit::Document& doc) override;
    bool Save(appkit::Document& doc) override;
    // Every document's CanClose under the shut-down dialog; the mode is
    // back to normal afterwards however the round ends.
    bool CloseAllRound() override;
    // Close All Views: a round, then every document closed.
    bool CloseAllViews();
};
