// File New under the offscreen platform with the real input dialogs: the
// project, species and stand dialogs run in their order before the table
// specifications and the stand description settings; the stand that the
// user described is run and shown in the yield view; a Cancel inside the
// chain leaves no stand behind.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../../../core/tests/offscreen_app.h"
#include "aktesting.h"
#include "aktext.h"
#include "app.h"
#include "document.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "slider_typing.h"
#include "standsim.h"
#include "text_view.h"
#include "unaligned.h"

using namespace appkit;
using appkit::testing::ScriptedUi;
using dialogs_testing::typeSlider;

namespace {

const std::string kBin = SUITE_BINARY_DIR "/bin";

// Presses OK and returns the dialog's result, so each script reports how the dialog ended.
int Ok(Dialog& d) {
    d.command(IdOk);
    return d.result();
}

class NewStandChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test is skipped, not failed, when the sample database was not built.
        if (!offscreen::SampleDatabaseBuilt()) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        const std::string dir = tmp.path().toStdString();
        offscreen::WriteSettings(dir);
        RegisterWinGrovaViews();
        RegisterWinGrovaDialogs();
        // Metric is set before the app is built, so the dialogs open with metric units.
        Metric = 1;
        app = std::make_unique<GrovaApp>(offscreen::Environment(dir));
        ASSERT_EQ(app->Start({}), -1);
        Table_Precision = 1;
    }
    void TearDown() override {
        // The app is destroyed before the editors are reset and events are processed, so none of
        // its windows outlive the test.
        app.reset();
        Editors() = GrovaEditors();
        appkit::testing::processEvents();
    }
    QTemporaryDir tmp;
    ScriptedUi ui;
    std::unique_ptr<GrovaApp> app;
};

TEST_F(NewStandChainTest, FileNewDescribesRunsAndShowsTheStand) {
    // Scripts answer the dialogs in the order they open; each checks its title where the order
    // matters.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Project Title and Stand Geography");
        d.setText(2870, "Chain stand");
        return Ok(d);
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Species Specifications");
        EXPECT_GE(d.count(2710), 1);
        d.command(2700);  // the three scripts below answer the addition
        EXPECT_EQ(d.count(2710), 2);
        return Ok(d);
    });
    ui.answerDialog([](Dialog& d) {
        d.command(101);
        // Picks the species by its shown name; the assertions later expect its code, SW, in the
        // second species slot.
        for (int i = 0; i < d.count(2846); ++i)
            if (d.itemText(2846, i) == "White Spruce") d.setSelIndex(2846, i);
        return Ok(d);
    });
    ui.answerDialog([](Dialog& d) { return Ok(d); });
    ui.answerDialog([](Dialog& d) {
        // Types 30 into slider 4000, which is checked below as the added species' comp.
        typeSlider(d, 4000, "30");
        return Ok(d);
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Stand Specifications");
        return Ok(d);
    });
    ui.answerDialog([](Dialog& d) { return Ok(d); });  // table specifications
    ui.answerDialogs({IDOK});                          // stand description settings
    app->frame()->routeCommand(CmFileNew);
    appkit::testing::processEvents();
    // Resource names of the chain's dialogs in the order they are expected to open.
    const std::vector<std::string> order = {"dlg10180", "dlg10270", "dlg10010", "dlg10380",
                                            "dlg10250", "dlg10240", "dlg10190", "dlg10310"};
    // (The about box of the start came first.)
    const auto first = std::find(ui.dialogs.begin(), ui.dialogs.end(), "dlg10180");
    ASSERT_GE(ui.dialogs.end() - first, 8);
    EXPECT_EQ(std::vector<std::string>(first, first + 8), order);
    WinGrovaDocument* doc = app->currentDocument();
    ASSERT_NE(doc, nullptr);
    const InRcd& in = doc->record().input;
    EXPECT_EQ(std::string(in.project_description), "Chain stand");
    // Two species are expected: the existing one plus the one added through 2700.
    ASSERT_EQ(records::ValueOf(in.num_species), 2);
    EXPECT_EQ(std::string(in.species[1].SCd, 2), "SW");
    EXPECT_FLOAT_EQ(in.species[1].comp, 30);
    // A non-zero row count shows that the chain ran the model on the new stand.
    EXPECT_GT(doc->record().num_rows, 0) << "run";
    EXPECT_TRUE(doc->isDirty());
    // The yield view (its levels asked on first showing).
    ui.answerDialog([](Dialog& d) { return Ok(d); });
    app->frame()->routeCommand(CmYieldTable);
    appkit::testing::processEvents();
    // The view must exist, and its text must contain row 1's age and height in the table's own
    // format.
    auto* view = dynamic_cast<WinGrovaView*>(doc->QueryViews(vnIsViewKind, 1));
    ASSERT_NE(view, nullptr);
    const std::string text = view->GetText();
    const Document_Output_Tables& rec = doc->record();
    EXPECT_NE(text.find(cfmt("%6.1f %5.1f", rec.row_age[1], rec.row_height[1])), std::string::npos) << text;
    EXPECT_NE(text.find("TREES"), std::string::npos) << text;
}

TEST_F(NewStandChainTest, CancelInTheSpeciesDialogLeavesNoStand) {
    // The counter is saved so the test can show that a cancelled New does not use up a document
    // number.
    const int counter = app->newDocumentCounter;
    ui.answerDialog([](Dialog& d) { return Ok(d); });
    // Cancel answers the species dialog, the second in the chain.
    ui.answerDialogs({IDCANCEL});
    app->frame()->routeCommand(CmFileNew);
    appkit::testing::processEvents();
    // No dialog opens after the cancelled species dialog, and no document is left behind.
    EXPECT_EQ(ui.dialogs.back(), "dlg10270");
    EXPECT_EQ(app->currentDocument(), nullptr);
    EXPECT_EQ(app->newDocumentCounter, counter);
}

}  // namespace
