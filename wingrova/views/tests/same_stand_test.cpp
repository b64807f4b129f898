// One stand, one set of tables: a stand whose retained crown cover is
// worked from basal area (its edge by the formula) shows the same
// description and tables when it is opened, after an edit and its undoing,
// and after the retention dialog's OK with nothing changed; saving it as it
// was opened writes the file's bytes again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "akframe.h"
#include "aktesting.h"
#include "aktext.h"
#include "app.h"
#include "document.h"
#include "offscreen_stand.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "text_view.h"
#include "unaligned.h"
#include "vraf_dialogs.h"

using namespace appkit;

namespace {

std::string TextOf(WinGrovaView& view) {
    std::ostringstream out;
    view.WriteTable(out, view.doc().rec(), nullptr, nullptr, false);
    return out.str();
}

template <class T> std::string BytesOf(const T& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

class SameStandTest : public OffscreenStandTest {
protected:
    void SetUp() override {
        OffscreenStandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The new stand's planted pine with genetic worth (so the run's
        // heights carry offsets), a delay of 5 years, and retention given as
        // 22.956 m2/ha
        // of basal area, a fifth of it dispersed, its edge by the formula.
        InRcd& in = doc->record().input;
        SetDelay(in, 5.0f);
        SPECIES_DESC& sp = in.species[0];
        sp.gw_flag = 1;
        sp.gw_gain = GetDefaultExpectedGain(sp.code);
        sp.gw_selection_age = GetDefaultSelectionAge(sp.code);
        sp.gw_rotation_age = GetDefaultRotationAge(sp.code);
        in.vraf = 1;
        in.vraf_calctype = 1;
        in.vraf_calcba_method = 1;
        in.vraf_basal_area = 22.956f;
        in.vraf_height = 30.0f;
        in.vraf_regr_combo = 20.0f;
        in.vraf_aggsize = 1000.0f;
        in.vraf_dispsize = 20.0f;
        in.report_type = REPORT_BY_AGE;
        in.range_from = 10.0f;
        in.range_to = 150.0f;
        in.range_step = 10.0f;
        doc->Run();
        path = dir + "/retained.grv";
        ui.answerFile(path);
        app->frame()->routeCommand(CmFileSave);
        ASSERT_TRUE(std::filesystem::exists(path));
        app->frame()->routeCommand(CmFileClose);
        appkit::testing::processEvents();
        ASSERT_TRUE(app->documents().empty());
    }
    static void SetDelay(InRcd& in, float delay) {
        in.delay = delay;
        for (int i = 0; i < in.num_species; ++i) in.species[i].regen_delay = delay;
    }
    WinGrovaDocument* Open() {
        ui.answerFile(path);
        app->frame()->routeCommand(CmFileOpen);
        appkit::testing::processEvents();
        return app->currentDocument();
    }
    // The description and the lumber table as they print.
    std::string Tables(WinGrovaDocument* d) {
        WinGrovaView* description = d->ShowView(0);
        WinGrovaView* lumber = d->ShowView(2);
        if (!description || !lumber) return "<no view>";
        return TextOf(*description) + TextOf(*lumber);
    }
    // The stand dialog's OK with the delay set to `delay`.
    void EditDelay(WinGrovaDocument* d, float delay) {
        Editors().standSpec = [delay](QWidget*, Document_Output_Tables& rec) {
            SetDelay(rec.input, delay);
            return IDOK;
        };
        d->ShowView(0)->handleCommand(CmEditStand);
    }

    std::string path;
};

TEST_F(SameStandTest, OpenedEditedAndUndoneTheStandShowsTheSameTables) {
    WinGrovaDocument* opened = Open();
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->isDirty());
    const std::string first = Tables(opened);
    const std::string record = BytesOf(opened->record().input);
    // What the run on opening shows is what the file holds: a save of it
    // writes the file's bytes again.
    EXPECT_EQ(record, ReadFile(path).substr(0, sizeof(InRcd)));
    const std::string again = dir + "/again.grv";
    ui.answerFile(again);
    app->frame()->routeCommand(CmFileSaveAs);
    EXPECT_EQ(ReadFile(again), ReadFile(path));

    EditDelay(opened, 6.0f);
    EXPECT_NE(Tables(opened), first) << "a delay of 6 years changes the retention";
    EditDelay(opened, 5.0f);
    EXPECT_EQ(Tables(opened), first);
    EXPECT_EQ(BytesOf(opened->record().input), record);
}

TEST_F(SameStandTest, TheRetentionDialogsOkWithNoChangeKeepsTheStandAndItsTables) {
    WinGrovaDocument* opened = Open();
    ASSERT_NE(opened, nullptr);
    const std::string first = Tables(opened);
    const std::string record = BytesOf(opened->record().input);
    Editors().standSpec = [](QWidget*, Document_Output_Tables& rec) {
        treatments::VRAFDialog dlg(nullptr, rec);
        dlg.command(IdOk);
        return dlg.result();
    };
    opened->ShowView(0)->handleCommand(CmEditStand);
    EXPECT_EQ(BytesOf(opened->record().input), record);
    EXPECT_EQ(Tables(opened), first);
    EXPECT_FALSE(opened->isDirty());
}

// A stand whose economics copy of the species is of an earlier time (a
// reference status of -1, no delay) keeps it byte for byte through the
// stand dialog's and the initial density dialog's OK with nothing changed.
TEST_F(SameStandTest, OkWithNoChangeOnTheStandAndDensityDialogsKeepsEveryByte) {
    std::string file = ReadFile(path);
    ASSERT_EQ(file.size(), sizeof(InRcd));
    InRcd stored;
    std::memcpy(&stored, file.data(), sizeof stored);
    ASSERT_EQ(records::ValueOf(stored.species[0].regen_delay), 5.0f);
    stored.species[0].si_ref_status = 0;
    stored.econ_species[0].si_ref_status = -1;
    stored.econ_species[0].regen_delay = 0.0f;
    file.assign(reinterpret_cast<const char*>(&stored), sizeof stored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

    WinGrovaDocument* opened = Open();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(BytesOf(opened->record().input), file);
    appkit::testing::ScriptedUi& script = ui;
    ui.answerDialog([&script](Dialog& stand) {
        script.answerDialog([](Dialog& density) {
            density.command(IdOk);
            return density.result();
        });
        stand.command(2442);
        stand.command(IdOk);
        return stand.result();
    });
    opened->ShowView(0)->handleCommand(CmEditStand);
    EXPECT_EQ(ui.dialogs.back(), "dlg12160") << "the density dialog was answered";
    EXPECT_EQ(BytesOf(opened->record().input), file);
    const std::string again = dir + "/again.grv";
    ui.answerFile(again);
    app->frame()->routeCommand(CmFileSaveAs);
    EXPECT_EQ(ReadFile(again), file);
}

}  // namespace
