/*
 * Builds the curve list and the species line from engine lookups, and the two dialogs that show
 * them. `SICurveDialog` keeps the list it filled in `choices_`, one entry per list row, so the
 * selected row maps straight back to a curve number. `showNotes` runs once at build time and again
 * on each selection change, keeping the notes memo and the OK button in step with the selection.
 * The engine is only read. Every text passes through `cp1252ToUtf8` before it reaches a control.
 */
#include "vexlor_dialogs.h"

#include <QListWidget>
#include <QPlainTextEdit>

#include "aktext.h"
#include "vexlor.h"

using namespace appkit;

namespace {

// Keeps a null name from reaching a `%s` in `cfmt`.
const char* orEmpty(const char* s) { return s ? s : ""; }

std::string notesText(const Vexlor_Engine& engine, int curve) {
    const char* notes = engine.SI_CurveNotes(curve);
    return notes ? notes : "No notes are available for this curve.";
}

}  // namespace

std::vector<SICurveChoice> SI_CurveChoices(const Vexlor_Engine& engine, int species, char regen, int* chosenIndex) {
    std::vector<SICurveChoice> out;
    const int chosen = engine.SI_ChosenCurve(species, regen);
    const int def = engine.SI_DefCurve(species, regen);
    // Set first, so an unknown species, or a chosen curve that is not listed, leaves -1.
    if (chosenIndex) *chosenIndex = -1;
    const int n = engine.SI_NumSpeciesCurves(species);
    for (int i = 0; i < n; ++i) {
        const int curve = engine.SI_SpeciesCurve(species, i);
        // Negative curve numbers get no row, so the position written below counts rows in `out`,
        // not `i`.
        if (curve < 0) continue;
        if (curve == chosen && chosenIndex) *chosenIndex = static_cast<int>(out.size());
        // Example: FDC with default 14 and chosen 15 gives "*FDC ..." and "FDC ...", with the
        // position set to 1.
        out.push_back({curve, cfmt("%s%s", curve == def ? "*" : "", orEmpty(engine.SI_CurveName(curve)))});
    }
    return out;
}

std::string SI_SpeciesLine(const Vexlor_Engine& engine, int species) {
    const char* code = engine.SI_SpecCode(species);
    if (!code) return "Species: (unknown)";
    return cfmt("Species: %s - %s", code, orEmpty(engine.SI_SpecName(species)));
}

SICurveDialog::SICurveDialog(const Vexlor_Engine& engine, int species, char regen, QWidget* parent)
    : Dialog(parent, SI_CURVE_DIALOG_ID, "Site Index Curve"), engine_(engine) {
    addStatic(101, cp1252ToUtf8(SI_SpeciesLine(engine, species)), {0, 0});
    addStatic(102, regen == 'P' ? "Regeneration: Planted" : "Regeneration: Natural", {1, 0});
    addStatic(-1, "Curves (* the species' default curve):", {2, 0});
    auto* list = addList(103, false, {3, 0});
    list->setFixedHeight(72);
    addStatic(-1, "Notes:", {4, 0});
    auto* memo = addMemo(104, {5, 0});
    memo->setMinimumSize(460, 110);
    addOkCancelHelp();
    setHelpContext(SI_CURVE_DIALOG_HELP);

    int chosen = -1;
    // `choices_` must be filled before the selection is set and `showNotes` runs, because
    // `curve()` reads it.
    choices_ = SI_CurveChoices(engine, species, regen, &chosen);
    for (const auto& c : choices_) addString(103, cp1252ToUtf8(c.text));
    if (chosen >= 0) setSelIndex(103, chosen);
    showNotes();

    on(103, Event::SelChange, [this] { showNotes(); });
    // A double click goes through the OK handler, so it passes the same selection check.
    on(103, Event::DblClk, [this] { command(IdOk); });
    on(IdOk, Event::Clicked, [this] {
        // With nothing selected, OK returns and the dialog stays open.
        if (curve() < 0) return;
        EndDialog(IdOk);
    });
}

int SICurveDialog::curve() const {
    const int i = selIndex(103);
    // Any row index outside `choices_`, including -1 for no selection, gives -1.
    return i >= 0 && i < static_cast<int>(choices_.size()) ? choices_[i].curve : -1;
}

void SICurveDialog::showNotes() {
    const int c = curve();
    setText(104, c < 0 ? std::string() : cp1252ToUtf8(notesText(engine_, c)));
    enable(IdOk, c >= 0);
}

SINotesDialog::SINotesDialog(const Vexlor_Engine& engine, int species, int curve, QWidget* parent)
    : Dialog(parent, SI_NOTES_DIALOG_ID, "Site Index Curve Notes") {
    addStatic(101, cp1252ToUtf8(SI_SpeciesLine(engine, species)), {0, 0});
    const char* name = engine.SI_CurveName(curve);
    // A bad curve number gives a null name, shown as "(none)".
    addStatic(102, cp1252ToUtf8(cfmt("Curve: %s", name ? name : "(none)")), {1, 0});
    auto* memo = addMemo(103, {2, 0});
    memo->setMinimumSize(460, 120);
    setText(103, cp1252ToUtf8(notesText(engine, curve)));
    addRowButton(IdOk, "OK", true);
    addRowButton(IdHelp, "Help");
    setHelpContext(SI_NOTES_DIALOG_HELP);
}

std::unique_ptr<SICurveDialog> SI_EquationDialog(const Vexlor_Engine& engine, int species, char regen,
                                                 QWidget* parent) {
    return std::make_unique<SICurveDialog>(engine, species, regen, parent);
}

std::unique_ptr<SINotesDialog> SI_NotesDialog(const Vexlor_Engine& engine, int species, int curve, QWidget* parent) {
    return std::make_unique<SINotesDialog>(engine, species, curve, parent);
}
