/*
 * Adds wingrova's shut-down prompt and save rules to the document manager. During a closing round
 * AskSave shows the five-answer dialog, and once Yes To All or No To All is chosen it answers
 * every later document without asking. FlushDoc turns those answers into plain Yes or No and keeps
 * the mode for the rest of the round. Save asks before overwriting a stand with a different
 * release, and offers Save As instead. CloseAllRound sets the round mode and asks each document in
 * turn, and a guard restores the normal mode however the round ends.
 */
#include "grova_docmanager.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "document.h"

using namespace appkit;

ShutDownDlg::ShutDownDlg(QWidget* parent, const std::string& title) : Dialog(parent, 10413, title) {
    auto* icon = addStatic(-1, "", {0, 0, 2, 1});
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    addStatic(-1, "The table has been changed.", {0, 1});
    addStatic(-1, "Do you want to save the changes?", {1, 1});
    // The row of five buttons is wider than the icon and the text: the
    // text's column takes the room, so the lines stay beside the icon.
    grid()->setColumnStretch(1, 1);
    addRowButton(IDYES, "Yes", true);
    addRowButton(IdYesToAll, "Yes To All");
    addRowButton(IDNO, "No");
    addRowButton(IdNoToAll, "No To All");
    addRowButton(IDCANCEL, "Cancel");
    // These four buttons end the dialog with their own id as its answer.
    for (int id : {int(IDYES), int(IdYesToAll), int(IDNO), int(IdNoToAll)})
        on(id, Event::Clicked, [this, id] { EndDialog(id); });
}

GrovaDocManager::GrovaDocManager() {
    SetString(IdsUnableOpen, "Unable to open document.");
    SetString(IdsUnableClose, "Unable to close document.");
    SetString(IdsSaveChanges, "The table has been changed.\n\nDo you want to save the changes?");
    SetString(IdsNotChanged, "The document has not been changed.");
    SetString(IdsDuplicateName,
              "GROVA can't give this document the same name as another document that is currently "
              "open.");
}

int GrovaDocManager::AskSave(Document& doc) {
    // The round mode shows the dialog, a To All mode answers without asking, and normal mode uses
    // the standard Yes/No/Cancel prompt.
    switch (exitPromptMode) {
        case ExitPromptRound: {
            ShutDownDlg dlg(window(), doc.title());
            return dlg.Execute();
        }
        case ExitPromptYesToAll: return IDYES;
        case ExitPromptNoToAll: return IDNO;
        default: return PostDocError(doc, IdsSaveChanges, Buttons::YesNoCancel);
    }
}

bool GrovaDocManager::FlushDoc(Document& doc) {
    // After a successful save the loop runs again and returns true on the clean document.
    for (;;) {
        if (!doc.isDirty()) return true;
        int answer = AskSave(doc);
        if (answer == IDCANCEL) return false;
        // The To All choice becomes the mode, so the remaining documents of the round get IDNO or
        // IDYES from AskSave.
        if (answer == IdNoToAll) {
            exitPromptMode = ExitPromptNoToAll;
            answer = IDNO;
        }
        if (answer == IdYesToAll) {
            exitPromptMode = ExitPromptYesToAll;
            answer = IDYES;
        }
        if (answer == IDNO) return doc.Revert(false);
        if (answer != IDYES) return false;
        Save(doc);
        // A save that left the document dirty ends any Yes To All, so later documents are asked
        // again.
        if (doc.isDirty()) {
            exitPromptMode = ExitPromptNormal;
            return false;
        }
    }
}

bool GrovaDocManager::Save(Document& doc) {
    if (doc.path().empty()) return SaveAs(doc);
    auto* grv = dynamic_cast<WinGrovaDocument*>(&doc);
    if (grv && grv->record().input.release != INRCD_RELEASE) {
        const int answer = MessageBox(
            window(),
            "The file you are about to save is from an older version of GROVA.\nWould you like to "
            "overwrite it?\n(You will no longer be able to open it with the old version.)",
            "GROVA Warning", Icon::Question, Buttons::YesNoCancel);
        if (answer == IDCANCEL) return false;
        // The path is cleared so SaveAs asks for a new name, and it is restored if that is
        // cancelled or fails.
        if (answer == IDNO) {
            const std::string old = doc.path();
            doc.setPath(std::string());
            if (SaveAs(doc)) return true;
            doc.setPath(old);
            return false;
        }
    }
    // Saving an unchanged document shows a message and still counts as success.
    if (!doc.isDirty()) {
        PostDocError(doc, IdsNotChanged);
        return true;
    }
    return CommitDoc(doc, false);
}

bool GrovaDocManager::CloseAllRound() {
    struct ModeGuard {
        int& mode;
        ~ModeGuard() { mode = ExitPromptNormal; }
    } guard{exitPromptMode};
    exitPromptMode = ExitPromptRound;
    std::vector<Document*> docs;
    for (const auto& d : documents()) docs.push_back(d.get());
    // The first document that refuses ends the round with false.
    for (Document* d : docs)
        if (!d->CanClose()) return false;
    return true;
}

bool GrovaDocManager::CloseAllViews() {
    if (!CloseAllRound()) return false;
    // Documents are destroyed only after every one of them agreed to close.
    DestroyAll();
    return true;
}
