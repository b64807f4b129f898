#include <gtest/gtest.h>

#include <cstring>

#include "aktesting.h"
#include "appkit.h"
#include "sample_stand.h"
#include "slider_typing.h"
#include "standspec_dialog.h"
#include "tessslider.h"
#include "unaligned.h"

using namespace appkit;
using namespace appkit::testing;
using dialogs_testing::typeSlider;

namespace {

class StandSpecDialogTest : public dialogs_testing::SampleStand {
protected:
    void TearDown() override {
        TessSliderLockFocus = 0;
        StemMapPlot() = nullptr;
        SampleStand::TearDown();
    }
    void SelectRegen(Dialog& d, const std::string& name) {
        for (int i = 0; i < d.count(114); ++i)
            if (d.itemText(114, i) == name) d.setSelIndex(114, i);
        d.notify(114, Event::SelChange);
    }
    // The stored value behind the regeneration delay (12075), OAF 1
    // (12076) or OAF 2 (12077) box.
    float BoxValue(int id) const {
        const InRcd& in = rec->input;
        return id == 12075   ? records::ValueOf(in.delay)
               : id == 12076 ? records::ValueOf(in.oaf1)
                             : records::ValueOf(in.oaf2);
    }
    // A stand with no delay and both OAFs 1 but for `value` behind box `id`.
    void PlantBoxValue(int id, float value) {
        rec->input.delay = 0;
        rec->input.oaf1 = rec->input.oaf2 = 1.0f;
        if (id == 12075) rec->input.delay = value;
        if (id == 12076) rec->input.oaf1 = value;
        if (id == 12077) rec->input.oaf2 = value;
    }
};

TEST_F(StandSpecDialogTest, SetUpShowsTheStand) {
    ScriptedUi ui;
    StandSpecDialog d(nullptr, *rec);
    EXPECT_EQ(d.windowTitle().toStdString(), "Stand Specifications");
    EXPECT_EQ(d.count(114), 1) << "FDC is planted only";
    EXPECT_FALSE(d.isEnabled(114));
    EXPECT_EQ(d.text(114), "Planted");
    EXPECT_EQ(d.text(12075), "0");
    EXPECT_EQ(d.text(2442), "1500");
    EXPECT_EQ(d.text(2560), "to         ");
    EXPECT_FALSE(d.isEnabled(2560));
    EXPECT_EQ(d.text(12081), "to         ");
    EXPECT_EQ(d.text(12076), "1.00");
    EXPECT_EQ(d.text(12077), "1.00");
    EXPECT_FALSE(d.isEnabled(102)) << "no plotting client bound";
    for (int id : {107, 108, 109}) EXPECT_FALSE(d.isShown(id));
}

TEST_F(StandSpecDialogTest, NaturalRegenerationChangesTheDelay) {
    ScriptedUi ui;
    Make("FDI", 'P', 20, 1500);
    rec->input.species[0].gw_flag = 1;
    StandSpecDialog d(nullptr, *rec);
    ASSERT_EQ(d.count(114), 2);
    EXPECT_TRUE(d.isEnabled(114));
    SelectRegen(d, "Natural");
    EXPECT_EQ(d.text(12075), "2");
    EXPECT_EQ(records::ValueOf(d.working().input.species[0].gw_flag), 0);
    EXPECT_EQ(d.working().input.regen_type, 'N');
    SelectRegen(d, "Planted");
    EXPECT_EQ(d.text(12075), "0");
}

TEST_F(StandSpecDialogTest, TwoSpeciesHaveNoCommercialThinning) {
    ScriptedUi ui;
    rec->input.num_species = 2;
    rec->input.species[1] = rec->input.species[0];
    rec->input.species[0].comp = rec->input.species[1].comp = 50;
    rec->input.CTrt = 500;
    rec->input.CTHt = 21;
    StandSpecDialog d(nullptr, *rec);
    EXPECT_FALSE(d.isEnabled(12082));
    EXPECT_FALSE(d.isChecked(12082));
    EXPECT_FLOAT_EQ(d.working().input.CTrt, 0);
    // The grey box says why, and keeps saying it when the stand changes.
    EXPECT_FALSE(d.isEnabled(12081));
    EXPECT_EQ(d.text(12081), "only for stands of one species");
    d.notify(12075, Event::KillFocus);  // the delay stored: the caption written again
    EXPECT_EQ(d.text(12081), "only for stands of one species");
}

TEST_F(StandSpecDialogTest, SwitchesAndButtonsOpenTheirDialogs) {
    ScriptedUi ui;
    std::string plotted;
    StemMapPlot() = [&](QWidget*, Document_Output_Tables&, const std::string& title) { plotted = title; };
    StandSpecDialog d(nullptr, *rec);
    const struct {
        int box, button;
        const char* dialog;
    } switches[] = {{105, 101, "dlg10460"}, {103, 104, "dlg12200"}, {115, 110, "dlg12195"}};
    for (const auto& s : switches) {
        d.setCheck(s.box, true);
        ui.answerDialogs({IdCancel});
        d.command(s.box);
        EXPECT_EQ(ui.dialogs.back(), s.dialog);
        EXPECT_FALSE(d.isChecked(s.box)) << "Cancel unchecks " << s.box;
        EXPECT_FALSE(d.isEnabled(s.button));
        d.setCheck(s.box, true);
        ui.answerDialogs({IdOk});
        d.command(s.box);
        EXPECT_TRUE(d.isChecked(s.box));
        EXPECT_TRUE(d.isEnabled(s.button));
        ui.answerDialogs({IdCancel});
        d.command(s.button);
        EXPECT_EQ(ui.dialogs.back(), s.dialog);
        EXPECT_TRUE(d.isChecked(s.box)) << "the button's answer changes nothing";
    }
    EXPECT_EQ(records::ValueOf(d.working().input.dwb), 1);
    EXPECT_EQ(records::ValueOf(d.working().input.custom_oaf), 1);
    EXPECT_EQ(records::ValueOf(d.working().input.vraf), 1);
    // Density, PCT, CT and fertiliser.
    ui.answerDialogs({IdCancel});
    d.command(2442);
    EXPECT_EQ(ui.dialogs.back(), "dlg12160");
    d.setCheck(2536, true);
    d.command(2536);
    EXPECT_TRUE(d.isEnabled(2560));
    EXPECT_EQ(d.text(2560), cfmt("to %1.0f", std::floor(d.working().input.Trt + 0.5)));
    ui.answerDialogs({IdCancel});
    d.command(2560);
    EXPECT_EQ(ui.dialogs.back(), "dlg12160");
    d.setCheck(12082, true);
    d.command(12082);
    EXPECT_TRUE(d.isEnabled(12081));
    EXPECT_NE(d.text(12081).find(" at 16.0m"), std::string::npos) << d.text(12081);
    ui.answerDialogs({IdCancel});
    d.command(12081);
    EXPECT_EQ(ui.dialogs.back(), "dlg10060");
    d.setCheck(111, true);
    ui.answerDialogs({IdCancel});
    d.command(111);
    EXPECT_EQ(ui.dialogs.back(), "dlg10430");
    EXPECT_FALSE(d.isChecked(111)) << "no application: the box goes off";
    EXPECT_EQ(records::ValueOf(d.working().input.fert_status), 0);
    // The stem map goes to the plotting client.
    EXPECT_TRUE(d.isEnabled(102));
    d.command(102);
    EXPECT_EQ(plotted, "Stem Map    Regen. Method: Planted        Initial Density: 1500");
}

TEST_F(StandSpecDialogTest, CommercialThinningThatCannotBeDoneIsRefused) {
    ScriptedUi ui;
    Make("AT", 'N', 20, 3000);
    StandSpecDialog d(nullptr, *rec);
    d.setCheck(12082, true);
    d.command(12082);
    EXPECT_FALSE(d.isChecked(12082));
    EXPECT_FALSE(d.isEnabled(12081));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Commercial thinning cannot be used with the current stand conditions.");
    EXPECT_EQ(ui.messages.back().caption, "GROVA Error");
}

TEST_F(StandSpecDialogTest, PreCommercialThinningThatCannotBeDoneIsRefused) {
    ScriptedUi ui;
    // Fir thins between 600 and 1000, birch between 1000 and 2000: no range
    // is left for the stand.
    rec->input.num_species = 2;
    SPECIES_DESC& ep = rec->input.species[1];
    ep = rec->input.species[0];
    std::memset(ep.code, 0, sizeof ep.code);
    std::memset(ep.SCd, 0, sizeof ep.SCd);
    std::memcpy(ep.code, "EP", 2);
    std::memcpy(ep.SCd, "EP", 2);
    rec->input.species[0].comp = ep.comp = 50;
    StandSpecDialog d(nullptr, *rec);
    d.setCheck(2536, true);
    d.command(2536);
    EXPECT_FALSE(d.isChecked(2536));
    EXPECT_FALSE(d.isEnabled(2560));
    EXPECT_EQ(d.text(2560), "to         ");
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Pre-commercial thinning cannot be used with the current stand conditions.");
    EXPECT_FLOAT_EQ(d.working().input.Trt, 0);
}

TEST_F(StandSpecDialogTest, CombinedOafsWarnAndCancelKeepsTheDialogOpen) {
    ScriptedUi ui;
    StandSpecDialog d(nullptr, *rec);
    typeSlider(d, 12076, "1.10");
    typeSlider(d, 12077, "0.95");
    ui.answerMessages({IDCANCEL});
    d.command(IdOk);
    EXPECT_EQ(d.result(), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "GROVA Warning");
    EXPECT_EQ(ui.messages.back().text.substr(0, 42), "Combined OAFs will be greater than 1.0 at ");
    EXPECT_FLOAT_EQ(rec->input.oaf1, 1.0f);
    ui.answerMessages({IDOK});
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(rec->input.oaf1, 1.10f);
    EXPECT_FLOAT_EQ(rec->input.oaf2, 0.95f);
}

TEST_F(StandSpecDialogTest, CancelLeavesTheRecordAsItWas) {
    ScriptedUi ui;
    rec->input.ct_variable = 0;
    const auto before = Snapshot();
    {
        StandSpecDialog d(nullptr, *rec);
        d.setCheck(2536, true);
        d.command(2536);
        d.setCheck(105, true);
        ui.answerDialogs({IdOk});
        d.command(105);
        typeSlider(d, 12075, "3");
        d.notify(12075, Event::KillFocus);
        EXPECT_FLOAT_EQ(d.working().input.delay, 3);
        d.command(IdCancel);
    }
    EXPECT_TRUE(Same(before));
    // OK copies the working record, but not its own ct_variable mark: that is
    // stored only from the Commercial Thinning dialog's OK.
    StandSpecDialog d(nullptr, *rec);
    typeSlider(d, 12075, "3");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(rec->input.delay, 3);
    EXPECT_FLOAT_EQ(rec->input.species[0].regen_delay, 3);
    EXPECT_EQ(records::ValueOf(rec->input.ct_variable), 0);
}

// Planted Douglas-fir thins at the database's 16, 21 and 26 m. A stored
// thinning height between them (23 m, a default stand's or an older file's)
// becomes the lowest, 16 m, as the dialog opens, and a warning box says so
// once the dialog is up; Cancel keeps the record's every byte, OK stores
// 16 m. A database height stays, unsaid, and OK with no change keeps every
// byte.
TEST_F(StandSpecDialogTest, AThinningHeightOffTheDatabaseHeightsIsReplacedAndSaid) {
    const struct {
        float stored, used;
        const char* note;  // "" when none
    } cases[] = {
        {21, 21, ""},
        {23, 16,
         "Commercial thinning height of 23.0m is not one of the database's thinning heights; the lowest of them, "
         "16.0m, is used."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Make("FDC", 'P', 30, 1500);
        rec->input.CTrt = 450;
        rec->input.CTHt = c.stored;
        {
            // The stored thinning age the dialog's own (the age at the
            // height it shows).
            ScriptedUi ui;
            StandSpecDialog d(nullptr, *rec);
            rec->input.ct_age = d.working().input.ct_age;
        }
        const auto before = Snapshot();
        for (int ok : {0, 1}) {
            ScriptedUi ui;
            StandSpecDialog d(nullptr, *rec);
            EXPECT_TRUE(ui.messages.empty()) << "said once the dialog is up";
            d.show();
            processEvents();
            EXPECT_NE(d.text(12081).find(cfmt(" at %.1fm", c.used)), std::string::npos) << d.text(12081);
            if (*c.note == 0) {
                EXPECT_TRUE(ui.messages.empty());
            } else {
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_EQ(ui.messages[0].text, c.note);
                EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
            }
            d.command(ok ? IdOk : IdCancel);
            EXPECT_EQ(d.result(), ok ? IdOk : IdCancel);
            EXPECT_EQ(Same(before), !ok || *c.note == 0) << "OK " << ok;
            EXPECT_EQ(rec->input.CTHt, ok ? c.used : c.stored);
            EXPECT_EQ(records::ValueOf(rec->input.CTrt), 450.0f);
        }
    }
}

// A stored height replaced while the thinning is off (the PCT density's OK
// takes the thinning limits too) is spoken of when the thinning is
// switched on, with the height the stand held.
TEST_F(StandSpecDialogTest, SwitchingTheThinningOnSaysTheHeightItReplaced) {
    rec->input.CTrt = 0;
    rec->input.CTHt = 23;
    rec->input.Trt = 800;
    ScriptedUi ui;
    StandSpecDialog d(nullptr, *rec);
    d.show();
    processEvents();
    ui.answerDialogs({IdOk});
    d.command(2560);
    ASSERT_EQ(ui.dialogs.back(), "dlg12160");
    EXPECT_NE(d.working().input.CTHt, 23.0f);
    EXPECT_TRUE(ui.messages.empty()) << "not of a thinning that is off";
    d.setCheck(12082, true);
    d.command(12082);
    EXPECT_EQ(d.working().input.CTHt, 16.0f);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Commercial thinning height of 23.0m is not one of the database's thinning heights; the lowest of "
              "them, 16.0m, is used.");
}

// The regeneration delay (0 to 50 years, whole) and the OAFs (0.50 to
// 1.50): a fraction in the delay and a value past either end, by any
// amount, are refused with a message and nothing stored; the ends are
// stored as typed.
TEST_F(StandSpecDialogTest, BoxesStoreWhatIsTypedWithinTheirEndsOrRefuse) {
    struct Case {
        int id;
        const char* typed;
        bool ok;
        const char* reason;  // a part of the message when refused
    } cases[] = {
        {12075, "12.5", false, "whole number"},
        {12075, "50.5", false, "whole number"},
        {12075, "51", false, "between 0 and 50."},
        {12075, "50", true, nullptr},
        {12076, "0.4951", false, "between 0.50 and 1.50."},
        {12076, "0.50", true, nullptr},
        {12077, "1.505", false, "between 0.50 and 1.50."},
        {12077, "1.5", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedUi ui;
        ui.answerMessages({IDOK, IDOK});  // the combined OAF warning, if any
        const auto before = Snapshot();
        StandSpecDialog d(nullptr, *rec);
        d.show();
        typeSlider(d, c.id, c.typed);
        d.command(IdOk);
        processEvents();
        if (c.ok) {
            EXPECT_EQ(d.result(), IdOk);
            const double want = std::atof(c.typed);
            const double got = c.id == 12075 ? rec->input.delay : c.id == 12076 ? rec->input.oaf1 : rec->input.oaf2;
            EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(want));
        } else {
            EXPECT_NE(d.result(), IdOk);
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_EQ(ui.messages.back().caption, "GROVA Error");
            EXPECT_NE(ui.messages.back().text.find(c.reason), std::string::npos) << ui.messages.back().text;
            d.command(IdCancel);
            EXPECT_TRUE(Same(before));
        }
    }
}

// A stored delay or OAF with more digits than its box shows is kept bit for
// bit by OK with nothing typed; a typed value is stored as typed.
TEST_F(StandSpecDialogTest, StoredValuesLeftAsWrittenAreKeptByOk) {
    struct Case {
        int id;
        float stored;
        const char* shown;
        const char* typed;
        float want;
    } cases[] = {
        {12075, 12.5f, "12", "7", 7.0f},
        {12076, 0.987654f, "0.99", "0.75", 0.75f},
        {12077, 0.4951f, "0.50", "0.60", 0.60f},
        {12077, 1.505f, "1.50", "1.25", 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ScriptedUi ui;
        ui.answerMessages({IDOK, IDOK, IDOK, IDOK});  // the combined OAF warning, if any
        PlantBoxValue(c.id, c.stored);
        {
            StandSpecDialog d(nullptr, *rec);
            EXPECT_EQ(d.text(c.id), c.shown);
            d.command(IdOk);
            EXPECT_EQ(d.result(), IdOk);
        }
        EXPECT_EQ(BoxValue(c.id), c.stored);
        StandSpecDialog d(nullptr, *rec);
        typeSlider(d, c.id, c.typed);
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_EQ(BoxValue(c.id), c.want);
    }
}

// The shown characters typed back are an edit: a delay of 12.5 shown "12"
// and retyped "12" stores 12; OAFs of 0.40 and 1.70 (outside 0.50-1.50)
// retyped as shown are refused. Until then each box says what it keeps.
TEST_F(StandSpecDialogTest, TheShownTextRetypedIsReadAsTyped) {
    struct Case {
        int id;
        float stored;
        const char* shown;
        const char* note;
        bool ok;
        float want;
    } cases[] = {
        {12075, 12.5f, "12", "keeps 12.5, which cannot be typed here", true, 12.0f},
        {12076, 0.4f, "0.40", "keeps 0.4, which cannot be typed here", false, 0.4f},
        {12077, 1.7f, "1.70", "keeps 1.7, which cannot be typed here", false, 1.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ScriptedUi ui;
        ui.answerMessages({IDOK, IDOK, IDOK, IDOK});  // the combined OAF warning, if any
        PlantBoxValue(c.id, c.stored);
        StandSpecDialog d(nullptr, *rec);
        ASSERT_TRUE(activate(&d));
        EXPECT_EQ(d.text(c.id), c.shown);
        TessSlider* box = nullptr;
        for (TessSlider* s : d.findChildren<TessSlider*>())
            if (s->editId() == c.id) box = s;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->UntypableNote(), c.note);
        replaceText(&d, c.id, c.shown);
        EXPECT_EQ(box->UntypableNote(), "");
        d.command(IdOk);
        processEvents();
        EXPECT_EQ(d.result() == IdOk, c.ok);
        EXPECT_EQ(BoxValue(c.id), c.want);
        if (!c.ok) {
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_NE(ui.messages.back().text.find("between 0.50 and 1.50."), std::string::npos);
            d.command(IdCancel);
        }
    }
}

}  // namespace
