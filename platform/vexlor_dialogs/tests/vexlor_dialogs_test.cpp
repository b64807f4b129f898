/*
 * Tests the curve list, the species line and the two site-index dialogs against an engine holding
 * only the built-in curve choices. The plain functions are checked directly; each dialog is built,
 * its controls are read back, and then it is run with `ScriptedUi`, whose `answerDialog` callback
 * gets the open dialog, acts on it as a user would and returns its result. The curve numbers
 * expected follow the numbering noted below.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include "aktesting.h"
#include "appkit.h"
#include "vexlor.h"
#include "vexlor_dialogs.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

// The library numbers its species alphabetically: AT 0, BA 1, ... FDC 7;
// species s has curves 2s (model A, the default) and 2s + 1 (model B).
constexpr int kFDC = 7;

// The cast picks the constructor that copies an engine; a null source gives the built-in defaults
// with no settings file read.
Vexlor_Engine builtIn() { return Vexlor_Engine(static_cast<const Vexlor_Engine*>(nullptr), nullptr); }

TEST(SICurveChoices, ListsTheSpeciesCurvesAndMarksTheDefault) {
    Vexlor_Engine engine = builtIn();
    // Starts at -2, a value the function never writes, so the check below shows that the position
    // was really set.
    int chosen = -2;
    // FDC is species 7, so its curves are 14 and 15; only 14, the default, carries the "*".
    auto lines = SI_CurveChoices(engine, kFDC, 'N', &chosen);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].curve, 14);
    EXPECT_EQ(lines[0].text, "*FDC Coastal Douglas-fir (model A)");
    EXPECT_EQ(lines[1].curve, 15);
    EXPECT_EQ(lines[1].text, "FDC Coastal Douglas-fir (model B)");
    EXPECT_EQ(chosen, 0);

    // The chosen curve is per regeneration type.
    ASSERT_TRUE(engine.SI_SetCurveIndex(kFDC, 'P', 15));
    // Choosing 15 for 'P' moves only the planted position to 1; the natural choice stays at row 0.
    SI_CurveChoices(engine, kFDC, 'P', &chosen);
    EXPECT_EQ(chosen, 1);
    SI_CurveChoices(engine, kFDC, 'N', &chosen);
    EXPECT_EQ(chosen, 0);

    // -1 and 20 lie just outside species 0 to 19: no rows, the position reset to -1, and the
    // unknown species line.
    for (int bad : {-1, VEXLOR_MAX_SPECIES}) {
        EXPECT_TRUE(SI_CurveChoices(engine, bad, 'N', &chosen).empty());
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(SI_SpeciesLine(engine, bad), "Species: (unknown)");
    }
    EXPECT_EQ(SI_SpeciesLine(engine, kFDC), "Species: FDC - Coastal Douglas-fir");
}

TEST(SICurveDialog, PreselectsTheChosenCurveAndAnswersTheNewChoiceWithoutChangingTheEngine) {
    ScriptedUi ui;
    Vexlor_Engine engine = builtIn();
    ASSERT_TRUE(engine.SI_SetCurveIndex(kFDC, 'P', 15));
    auto dlg = SI_EquationDialog(engine, kFDC, 'P', nullptr);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Site Index Curve");
    EXPECT_EQ(dlg->text(101), "Species: FDC - Coastal Douglas-fir");
    EXPECT_EQ(dlg->text(102), "Regeneration: Planted");
    EXPECT_EQ(dlg->selIndex(103), 1);
    EXPECT_EQ(dlg->curve(), 15);
    EXPECT_NE(dlg->text(104).find("model B"), std::string::npos);

    // Row 0 is picked, the notes memo must follow it to model A, and only then is OK pressed.
    ui.answerDialog([](Dialog& d) {
        auto* list = findCtl<QListWidget>(&d, 103);
        list->setCurrentRow(0);  // a user's choice: SelChange follows
        EXPECT_NE(d.text(104).find("model A"), std::string::npos);
        d.command(IdOk);
        return d.result();
    });
    EXPECT_EQ(dlg->Execute(), IdOk);
    EXPECT_EQ(dlg->curve(), 14);
    EXPECT_EQ(engine.SI_ChosenCurve(kFDC, 'P'), 15) << "the caller commits the choice";
    EXPECT_EQ(ui.dialogCaptions, std::vector<std::string>{"Site Index Curve"});
}

// For an unknown species the list is empty and OK is disabled; a forced OK command is ignored, so
// only Cancel can close the dialog.
TEST(SICurveDialog, UnknownSpeciesOffersNothingAndOkStaysOpen) {
    ScriptedUi ui;
    Vexlor_Engine engine = builtIn();
    SICurveDialog dlg(engine, -1, 'N', nullptr);
    EXPECT_EQ(dlg.count(103), 0);
    EXPECT_FALSE(dlg.isEnabled(IdOk));
    EXPECT_EQ(dlg.curve(), -1);
    ui.answerDialog([](Dialog& d) {
        d.command(IdOk);  // nothing selected: stays open
        EXPECT_FALSE(d.result() == IdOk);
        d.command(IdCancel);
        return d.result();
    });
    EXPECT_EQ(dlg.Execute(), IdCancel);
}

TEST(SINotesDialog, ShowsTheCurveAndItsNotes) {
    ScriptedUi ui;
    Vexlor_Engine engine = builtIn();
    auto dlg = SI_NotesDialog(engine, kFDC, 15, nullptr);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Site Index Curve Notes");
    EXPECT_EQ(dlg->text(101), "Species: FDC - Coastal Douglas-fir");
    EXPECT_EQ(dlg->text(102), "Curve: FDC Coastal Douglas-fir (model B)");
    // `rfind` with position 0 matches only at the start, so this checks that the notes begin with
    // the text.
    EXPECT_EQ(dlg->text(103).rfind("Coastal Douglas-fir, site index curve model B.", 0), 0u);
    ui.answerDialogs({IdOk});
    EXPECT_EQ(dlg->Execute(), IdOk);

    // Curve -1 has no name and no notes, so both fallback texts appear.
    SINotesDialog none(engine, kFDC, -1, nullptr);
    EXPECT_EQ(none.text(102), "Curve: (none)");
    EXPECT_EQ(none.text(103), "No notes are available for this curve.");
}

}  // namespace
