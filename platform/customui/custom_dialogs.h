// The windows of the table formatter: the column chooser `CustomDialog`
// (resource 12140) and the utilisation limit dialog `UtilDialog` (resource
// 12143), shared by wingrova (its custom and economics views) and bgrova
// (the "Output Values" page of its settings wizard).
//
// Both are thin windows over the formatter's Qt-free logic in
// platform/custom (`ColumnChooserModel`, `UtilLimitText`,
// `ParseUtilLimit`): the dialogs edit working copies and write them back
// only when the user confirms, so Cancel changes nothing.
//
// The caller keeps the ColumnSelection (and the record, for wingrova's
// form) alive while the dialog runs; run it with Execute() (through
// appkit's ui(), so tests answer it with ScriptedUi). The dialogs never run
// the model and never mark a document changed: that is the caller's part.
#pragma once

class QLabel;

#include <QPoint>
#include <string>
#include <vector>

#include "akdialog.h"
#include "custom.h"

// Control ids of CustomDialog (12140).
enum : int {
    IdCustomSets = 101,       // combo box of the catalogue's column sets
    IdCustomAvailable = 102,  // list: rows of the set not yet selected
    IdCustomSelected = 103,   // list: the selection, in order
    IdCustomAdd = 104,
    IdCustomAddAll = 105,
    IdCustomRemove = 106,
    IdCustomRemoveAll = 107,
    IdCustomUp = 108,
    IdCustomDown = 109,
    IdCustomNote = 110,  // the wizard form's note
    IdCustomUtil = 111,  // "User Utilization..." (option kCustomUtilButton)
};

// Wizard button ids of bgrova's form.
enum : int { IdWizardBack = 130, IdWizardNext = 126, IdWizardFinish = 129 };

// Option bits of CustomDialog. wingrova passes 51 for a stand of one
// species and 49 otherwise; bgrova 8 while no output file is chosen, else
// 0. Other bits are accepted and change nothing.
enum : short {
    kCustomUtilButton = 0x01,      // offer "User Utilization..." (needs the record)
    kCustomSpeciesHeights = 0x02,  // offer the single-species rows (well-spaced by height)
    kCustomFinishDisabled = 0x08,  // the last wizard button starts disabled
};

// The rows of wingrova's main catalogue that only make sense for a stand
// of one species (well-spaced trees by the species' height, rows 86-90);
// wingrova's form without kCustomSpeciesHeights does not offer them.
// bgrova's catalogue (the batch layout) is never filtered.
bool IsSpeciesHeightRow(int row);

class CustomDialog : public appkit::Dialog {
public:
    // wingrova's form: OK, Cancel and Help. With kCustomUtilButton the
    // user limit `record->input.util` can be changed too (on OK only).
    CustomDialog(QWidget* parent, ColumnSelection* selection, short options, Document_Output_Tables* record,
                 int resourceId = 12140);
    // bgrova's form: the given wizard buttons (for example {2, 130, 126,
    // 129}: Cancel, Back, Next, Finish) at `position`, with `title`.
    // Execute() answers the id of the button that closed it; every button
    // but Cancel (2) keeps the edited selection.
    CustomDialog(QWidget* parent, ColumnSelection* selection, short options, const std::vector<short>& buttonIds,
                 QPoint position, const std::string& title, int resourceId = 12140);

    // Where the dialog was when it closed (its start position until then).
    QPoint lastPosition() const { return lastPosition_; }
    const ColumnChooserModel& model() const { return model_; }
    // The user limit the dialog would store (cm).
    float limit() const { return limit_; }

protected:
    void done(int result) override;

private:
    void Build(bool wizard);
    void Fill();
    void FillAvailable();
    void FillSelected(int select);
    void Commit();
    std::vector<int> VisibleAvailable() const;

    ColumnSelection* selection_;
    ColumnChooserModel model_;
    short options_;
    Document_Output_Tables* record_ = nullptr;
    float limit_ = 0.0f;
    std::vector<short> buttons_;
    QPoint lastPosition_;
    bool placed_ = false;
};

// The utilisation limit dialog over a copy of the user limit (cm). OK
// stores the checked limit; a refused text shows the reason and the dialog
// stays open.
enum : int { IdUtilLimit = 101, IdUtilUnits = 102 };

// The note beside a utilisation limit box showing a stored limit its text
// cannot stand for (UtilLimitNote; objectName "note<editId>"), at `at`:
// shown while the box holds the stored limit's text; the dialog hides it
// when the box is edited.
QLabel* AddUtilLimitNote(appkit::Dialog& dialog, int editId, float storedCm, bool metric, appkit::Cell at);

class UtilDialog : public appkit::Dialog {
public:
    UtilDialog(QWidget* parent, Document_Output_Tables* record, float* limit, int resourceId = 12143);

private:
    float* limit_;
    bool edited_ = false;  // the user edited the limit since it was shown
};
