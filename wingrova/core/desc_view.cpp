/*
 * Shows the stand description header and lets the user choose summary or detailed stand and
 * species text. The view's menu command and a first open both run the settings dialog, which
 * writes the choices into the document's input record only on OK. After OK the document tells its
 * views the tables changed and marks itself dirty. On open, ANALYSIS_STAND_DESCRIPTION records
 * that the dialog has already been answered.
 */
#include "desc_view.h"

#include "akframe.h"
#include "akprint.h"
#include "aksystem.h"
#include "akui.h"
#include "stand_desc.h"

using namespace appkit;

THeaderView::THeaderView(WinGrovaDocument& doc) : WinGrovaView(doc, 0) {
    onCommand(CmStandDescDisplay, [this] { CmEditViewParameters(); });
    onCommand(CmViewHelp, [] { ShowHelp(1158); });
    onEnable(CmToolPrint, [](CommandState& s) { s.enabled = false; });
    onEnable(CmPrintPreview, [](CommandState& s) { s.enabled = false; });
    FillText();
}

void THeaderView::WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                             bool withTitle) {
    (void)delimiter;
    // A titled write produces nothing; only the untitled call writes the header, and the delimiter
    // is not used.
    if (withTitle) return;
    WriteStandDescriptionHeader(out, rec, lineEnd);
}

bool THeaderView::EditViewParameters(bool onOpen) {
    doc().ActivateEngine();
    InRcd& in = doc().record().input;
    // The flag is set only after OK on an open, so each stand asks once at open time; the menu
    // command always asks.
    if (onOpen && (in.AnalysisFlags & ANALYSIS_STAND_DESCRIPTION)) return true;
    GrovaContext* program = doc().context();
    // On open the program's frame owns the dialog when there is a context, otherwise the view
    // itself.
    QWidget* parent = onOpen && program ? static_cast<QWidget*>(program->frame()) : static_cast<QWidget*>(this);
    if (!RunStandDescPrefsDialog(parent, in)) return false;
    if (onOpen) in.AnalysisFlags |= ANALYSIS_STAND_DESCRIPTION;
    doc().NotifyViews(vnTablesChanged);
    doc().setDirty(true);
    return true;
}

StandDescPrefsDialog::StandDescPrefsDialog(QWidget* parent, InRcd& in)
    : Dialog(parent, 10310, "Stand Description Display"), in_(in) {
    QGroupBox* stand = addGroup(-1, "Stand information", {0, 0});
    addRadio(2879, "Summary", 1, {0, 0, 1, 1, stand});
    addRadio(2880, "Details", 1, {1, 0, 1, 1, stand});
    QGroupBox* species = addGroup(-1, "Species Information", {0, 1});
    addRadio(2890, "Summary", 2, {0, 0, 1, 1, species});
    addRadio(2891, "Details", 2, {1, 0, 1, 1, species});
    static const char* const kBoxes[7] = {"Site curve (source)",  "Top height @ bh age 50", "Planting Stock Height",
                                          "Genetic worth",        "Fertilization",          "Establishment",
                                          "Species-specific OAFs"};
    for (int i = 0; i < 7; ++i) addCheck(102 + i, kBoxes[i], {1 + i, 1});
    // Box 107 is "Establishment" (102 + 5): hidden, yet still set from and written back to
    // species_breakdown[5].
    show(107, false);
    addRowButton(2888, "Use Defaults");
    addOkCancelHelp();
    setHelpContext(1158);

    // Only the value 1 selects Summary; any other value, such as the 0 that OK writes for Details,
    // selects Details.
    setCheck(in.stand_summary == 1 ? 2879 : 2880, true);
    setCheck(in.species_summary == 1 ? 2890 : 2891, true);
    for (int i = 0; i < 7; ++i) setCheck(102 + i, in.species_breakdown[i] != 0);
    EnableBoxes();
    on(2890, Event::Clicked, [this] { EnableBoxes(); });
    on(2891, Event::Clicked, [this] { EnableBoxes(); });
    on(2888, Event::Clicked, [] {});
    on(IdOk, Event::Clicked, [this] {
        // The record changes only here, so Cancel leaves every setting as it was.
        in_.stand_summary = isChecked(2879) ? 1 : 0;
        in_.species_summary = isChecked(2890) ? 1 : 0;
        for (int i = 0; i < 7; ++i) in_.species_breakdown[i] = isChecked(102 + i) ? 1 : 0;
        EndDialog(IdOk);
    });
}

void StandDescPrefsDialog::EnableBoxes() {
    // The seven boxes can be changed only while species Details is chosen; their checks are kept
    // either way.
    const bool details = isChecked(2891);
    for (int i = 0; i < 7; ++i) enable(102 + i, details);
}

bool RunStandDescPrefsDialog(QWidget* parent, InRcd& in) {
    StandDescPrefsDialog dlg(parent, in);
    return dlg.Execute() == IdOk;
}

void RegisterStandDescriptionView() {
    // Replaces any maker already registered for kind 0.
    WinGrovaDocument::ViewMakers()[0] = [](WinGrovaDocument& d) -> WinGrovaView* { return new THeaderView(d); };
}
