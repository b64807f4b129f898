// vexlor_dialogs: the windows of the site-index engine.
//
//  - `SICurveDialog` (made by `SI_EquationDialog`): lists the curves of one
//    site-index species, marks the species' default curve with "*", shows
//    the notes of the curve under the cursor, and preselects the curve the
//    engine has chosen for the regeneration type. It changes nothing: on
//    IDOK the caller reads `curve()` and passes it to
//    `Vexlor_Engine::SI_SetCurveIndex` of the engine it means to change.
//  - `SINotesDialog` (made by `SI_NotesDialog`): the notes of one curve.
//
// The engine is only read, and only while the dialog is being built and
// while it runs; it must outlive the dialog. The caller runs the dialog with
// Execute() and deletes it. These windows sit beside the Qt-free library
// platform/vexlor, which never depends on them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "akdialog.h"

class Vexlor_Engine;

// Resource ids and help contexts of the two dialogs.
inline constexpr int SI_CURVE_DIALOG_ID = 10395;
inline constexpr int SI_NOTES_DIALOG_ID = 10396;
inline constexpr int SI_CURVE_DIALOG_HELP = 1109;
inline constexpr int SI_NOTES_DIALOG_HELP = 1110;

// One line of the curve list: the curve number and its text ("*" and the
// curve name for the species' default curve, the name alone otherwise).
struct SICurveChoice {
    int curve;
    std::string text;
};

// The curve list of species `species` (engine species number) for `regen`
// and the position of the curve chosen now (-1 when none or an unknown
// species). Free of windows.
std::vector<SICurveChoice> SI_CurveChoices(const Vexlor_Engine& engine, int species, char regen, int* chosenIndex);

// "Species: FDC - Coastal Douglas-fir"; "Species: (unknown)" for a species
// number the engine does not know.
std::string SI_SpeciesLine(const Vexlor_Engine& engine, int species);

class SICurveDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // Controls: static 101 species line, static 102 regeneration line, list
    // 103 the curves, memo 104 the notes of the selected curve; OK (enabled
    // while a curve is selected), Cancel, Help. A double click on a curve is
    // OK.
    SICurveDialog(const Vexlor_Engine& engine, int species, char regen, QWidget* parent);
    // The selected curve; -1 when none.
    int curve() const;

private:
    void showNotes();
    const Vexlor_Engine& engine_;
    std::vector<SICurveChoice> choices_;
};

class SINotesDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // Controls: static 101 species line, static 102 "Curve: <name>", memo 103
    // the notes; OK and Help.
    SINotesDialog(const Vexlor_Engine& engine, int species, int curve, QWidget* parent);
};

// The curve dialog of `species` and `regen` ('P' planted, anything else
// natural), owned by `parent`.
std::unique_ptr<SICurveDialog> SI_EquationDialog(const Vexlor_Engine& engine, int species, char regen, QWidget* parent);
// The notes dialog of `curve` of `species`, owned by `parent`.
std::unique_ptr<SINotesDialog> SI_NotesDialog(const Vexlor_Engine& engine, int species, int curve, QWidget* parent);
