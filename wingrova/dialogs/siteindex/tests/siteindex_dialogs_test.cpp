#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <cstring>
#include <string>

#include "aktesting.h"
#include "aktext.h"
#include "appkit.h"
#include "sample_stand.h"
#include "slider_typing.h"
#include "siteindex_dialogs.h"
#include "tessslider.h"
#include "vexlor_dialogs.h"
#include "unaligned.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

using dialogs_testing::typeSlider;

class AgeHeightDialogTest : public dialogs_testing::SampleStand {
protected:
    float age = 50;
    int16_t ageType = 0, heightType = 0, basis = 100;
    char lock = 1;
};

TEST_F(AgeHeightDialogTest, OpensOnTheSpeciesAndLockedAgeMovesTheHeight) {
    ScriptedUi ui;
    Make("FDI", 'N', 20, 1500);
    SPECIES_DESC sp = rec->input.species[0];
    AgeHeightDialog dlg(nullptr, &sp, 'N', 0, 0, false, 1.0f, &basis, 20, 40, &age, &ageType, &heightType, &lock, 1,
                        rec.get());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Age/Height");
    EXPECT_EQ(dlg.text(2829), "Years since planting");
    EXPECT_FALSE(dlg.isEnabled(2829));
    EXPECT_EQ(dlg.text(2831), "Years since germination (Total/Stand Age)");
    EXPECT_TRUE(dlg.isChecked(2828));
    EXPECT_FALSE(dlg.isShown(2826)) << "not repressed: base height only";
    EXPECT_TRUE(dlg.isChecked(2832));
    // Site index 20 is the height at breast-height age 50.
    EXPECT_EQ(dlg.text(2848), "50.00");
    EXPECT_EQ(dlg.text(2874), "20.00");
    EXPECT_EQ(dlg.text(2833), "Site Index: 20.00");
    EXPECT_EQ(dlg.text(2834), "m");

    typeSlider(dlg, 2848, "60");
    EXPECT_GT(std::atof(dlg.text(2874).c_str()), 20.0);
    EXPECT_EQ(dlg.text(2833), "Site Index: 20.00") << "locked: the site index stays";

    dlg.command(IdOk);
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_NEAR(sp.site_index, 20.0f, 1e-4);
    EXPECT_NEAR(age, 60.0f, 0.01);
    EXPECT_EQ(lock, 1);
}

TEST_F(AgeHeightDialogTest, UnlockedHeightRederivesTheSiteIndex) {
    ScriptedUi ui;
    Make("FDI", 'N', 20, 1500);
    SPECIES_DESC sp = rec->input.species[0];
    lock = 0;
    AgeHeightDialog dlg(nullptr, &sp, 'N', 0, 0, false, 1.0f, &basis, 20, 40, &age, &ageType, &heightType, &lock, 1,
                        rec.get());
    ASSERT_FALSE(dlg.isChecked(2832));
    // 25 m at breast-height age 50, within the heights of site indices 20
    // to 40 the slider offers (18 m lies below them: OK refuses it).
    typeSlider(dlg, 2874, "25");
    EXPECT_EQ(dlg.text(2833), "Site Index: 25.00");
    dlg.command(IdOk);
    EXPECT_NEAR(sp.site_index, 25.0f, 1e-3);
    EXPECT_NEAR(sp.Potential_TopHt, 25.0f, 1e-3);
    EXPECT_EQ(lock, 0);
}

TEST_F(AgeHeightDialogTest, AgeTypesReexpressTheSameAge) {
    ScriptedUi ui;
    Make("FDI", 'N', 20, 1500);
    rec->input.species[0].regen_delay = 2;
    SPECIES_DESC sp = rec->input.species[0];
    AgeHeightDialog dlg(nullptr, &sp, 'N', 0, 2, false, 1.0f, &basis, 20, 40, &age, &ageType, &heightType, &lock, 1,
                        rec.get());
    // FDI on site index 20 reaches breast height in 4 + 110 / 20 = 9.5 years.
    dlg.setCheck(2831, true);
    dlg.command(2831);
    EXPECT_EQ(dlg.text(2848), "59.50");
    dlg.setCheck(2830, true);
    dlg.command(2830);
    EXPECT_EQ(dlg.text(2848), "61.50");  // and 2 years of delay
    dlg.command(IdOk);
    EXPECT_EQ(ageType, 2);
    EXPECT_NEAR(age, 61.5f, 0.01);
}

// OK with nothing typed, chosen or switched stores nothing, though the
// height and age shown are worked again from the stored ones; a box edited
// back to the very characters shown is read as typed.
TEST_F(AgeHeightDialogTest, OkStoresOnlyWhatWasEdited) {
    Make("FDI", 'N', 20, 1500);
    struct Case {
        int edit;          // 0: none
        const char* text;  // the text shown at opening, typed again
        float height;      // the base top height stored; 0: not looked at
        float age;
    } cases[] = {
        {0, "", 25.0f, 50.004f},    // the stored height and age stay
        {2874, "20.00", 20.0f, 0},  // site index 20 is 20 m at 50
        {2848, "50.00", 0, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        ScriptedUi ui;
        SPECIES_DESC sp = rec->input.species[0];
        sp.Potential_TopHt = sp.Actual_TopHt = 25.0f;  // not the height of site index 20 at 50
        age = 50.004f;                                 // shown "50.00"
        AgeHeightDialog dlg(nullptr, &sp, 'N', 0, 0, false, 1.0f, &basis, 20, 40, &age, &ageType, &heightType, &lock, 1,
                            rec.get());
        dlg.show();
        ASSERT_EQ(dlg.text(2874), "20.00");
        ASSERT_EQ(dlg.text(2848), "50.00");
        if (c.edit) replaceText(&dlg, c.edit, c.text);
        processEvents();
        dlg.command(IdOk);
        processEvents();
        ASSERT_EQ(dlg.result(), IdOk);
        if (c.height) {
            EXPECT_EQ(sp.Potential_TopHt, c.height);
        }
        if (c.age) {
            EXPECT_EQ(age, c.age);
        }
        EXPECT_EQ(sp.site_index, 20.0f);
    }
}

TEST_F(AgeHeightDialogTest, CancelLeavesTheRecordByteIdentical) {
    ScriptedUi ui;
    Make("PLI", 'P', 20, 1500);
    rec->input.num_species = 2;  // slot 0 is another species than the one edited
    rec->input.species[1] = rec->input.species[0];
    rec->stock_age_shift[0] = 9.5f;
    const auto before = Snapshot();
    SPECIES_DESC other = rec->input.species[0];
    std::memcpy(other.code, "FDC", 4);
    std::memcpy(other.SCd, "FDC", 4);
    other.site_index = 30;
    other.stock_height = 0.3f;
    {
        AgeHeightDialog dlg(nullptr, &other, 'P', 0.3f, 0, false, 1.0f, &basis, 20, 40, &age, &ageType, &heightType,
                            &lock, 0, rec.get());
        EXPECT_STREQ(rec->input.species[0].code, "FDC") << "borrowed while open";
        typeSlider(dlg, 2874, "25");
        dlg.command(IdCancel);
        EXPECT_EQ(dlg.result(), IdCancel);
    }
    EXPECT_TRUE(Same(before));
    EXPECT_EQ(age, 50.0f);
    EXPECT_EQ(basis, 100);
}

class SiteIndexDialogTest : public dialogs_testing::SampleStand {
protected:
    int16_t basis = 100;
    // The note beside the site-index box.
    static std::string Note(Dialog& d) {
        for (TessSlider* s : d.findChildren<TessSlider*>())
            if (s->editId() == 2872) return s->UntypableNote();
        return "(no box)";
    }
};

TEST_F(SiteIndexDialogTest, OpensWithTheDatabaseBoundsAndChecksOverrideOnAMove) {
    ScriptedUi ui;
    SPECIES_DESC& sp = rec->input.species[0];
    NewSiteIndexDialog dlg(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f, 1500, &basis, rec.get());
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Site Index");
    EXPECT_EQ(dlg.text(20510), "FDC");
    EXPECT_EQ(dlg.text(2824), "15.00");  // FDC tables: site index 15 to 40
    EXPECT_EQ(dlg.text(2825), "40.00");
    EXPECT_EQ(dlg.text(2872), "30.00");
    EXPECT_EQ(dlg.text(101), "*FDC Coastal Douglas-fir (model A)");
    EXPECT_FALSE(dlg.isEnabled(108));
    EXPECT_EQ(dlg.text(20503), "");
    EXPECT_FALSE(dlg.isEnabled(107));

    typeSlider(dlg, 2872, "32.5");
    EXPECT_TRUE(dlg.isEnabled(108));
    EXPECT_TRUE(dlg.isChecked(108));
    dlg.command(IdOk);
    EXPECT_EQ(records::ValueOf(sp.site_index), 32.5f);
    EXPECT_EQ(records::ValueOf(sp.Actual_TopHt), 32.5f);
    EXPECT_EQ(records::ValueOf(sp.si_override), 1);
}

TEST_F(SiteIndexDialogTest, RepressedSummaryInImperialUnits) {
    ScriptedUi ui;
    Metric = 0;
    Make("PLI", 'N', 20, 15000);
    SPECIES_DESC& sp = rec->input.species[0];
    const float r = CalcRelativeSI(15000);
    sp.Potential_TopHt = 20;
    NewSiteIndexDialog dlg(nullptr, &sp, 'N', 0, 0, true, r, 15000, &basis, rec.get());
    // PLI tables: 10 to 25 m, divided by R, in feet.
    EXPECT_EQ(dlg.text(2824), appkit::cfmt("%-5.2f", 10 / r * 3.28));
    EXPECT_EQ(dlg.text(2825), appkit::cfmt("%-5.2f", 25 / r * 3.28));
    EXPECT_EQ(dlg.text(20503), "6070 trees/a");  // 15000 / 2.471
    EXPECT_EQ(dlg.text(20504), "65.60 ft");
    EXPECT_EQ(dlg.text(20501), appkit::cfmt("%-5.2f ft", std::trunc((r * 20 + 0.005) * 100) * 0.01 * 3.28));
    EXPECT_TRUE(dlg.isEnabled(107));
}

TEST_F(SiteIndexDialogTest, CurveChoiceIsCommittedOnlyByOk) {
    ScriptedUi ui;
    SPECIES_DESC& sp = rec->input.species[0];
    const int fdc = engine->SI_SpecRemap("FDC", 'C');
    const auto chooseB = [](Dialog& d) {
        d.setSelIndex(103, 1);
        d.command(IdOk);
        return d.result();
    };
    {
        ui.answerDialog(chooseB);
        NewSiteIndexDialog dlg(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f, 1500, &basis, rec.get());
        dlg.command(101);
        EXPECT_EQ(dlg.text(101), "FDC Coastal Douglas-fir (model B)");
        EXPECT_EQ(dlg.ownEngine().SI_ChosenCurve(fdc, 'P'), 15);
        EXPECT_EQ(sp_code2CurveIndex("FDC", 'P'), 15) << "the dialog's engine is the active one";
        dlg.command(IdCancel);
    }
    EXPECT_EQ(engine->SI_ChosenCurve(fdc, 'P'), 14) << "Cancel: the document's choice stands";
    EXPECT_EQ(sp_code2CurveIndex("FDC", 'P'), 14) << "the document's engine is active again";
    {
        ui.answerDialog(chooseB);
        NewSiteIndexDialog dlg(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f, 1500, &basis, rec.get());
        dlg.command(101);
        dlg.command(IdOk);
    }
    EXPECT_EQ(engine->SI_ChosenCurve(fdc, 'P'), 15);
    EXPECT_EQ(ui.dialogCaptions, (std::vector<std::string>{"Site Index Curve", "Site Index Curve"}));
}

TEST_F(SiteIndexDialogTest, CalculateFromAgeAndHeightWritesTheAgeEvenWhenCancelled) {
    ScriptedUi ui;
    Make("FDI", 'N', 20, 1500);
    SPECIES_DESC& sp = rec->input.species[0];
    sp.si_age = 50;
    const auto slotBefore = rec->input.species[0];
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Age/Height");
        EXPECT_FALSE(d.isEnabled(2832)) << "mode 0: no lock";
        typeSlider(d, 2874, "17");  // 17 m at breast-height age 50
        d.command(IdOk);
        return d.result();
    });
    sp.si_age_type = 0;
    sp.si_age = 50;
    sp.si_height_type = 1;  // not repressed: the dialog gives base height
    NewSiteIndexDialog dlg(nullptr, &sp, 'N', 0, 0, false, 1.0f, 1500, &basis, rec.get());
    dlg.command(102);
    EXPECT_EQ(dlg.text(2872), "17.00");
    EXPECT_EQ(records::ValueOf(sp.si_age), 50.0f);
    EXPECT_EQ(records::ValueOf(sp.si_height_type), 0) << "written by the age/height dialog's OK";
    EXPECT_EQ(records::ValueOf(sp.site_index), 20.0f) << "the site index waits for OK";
    EXPECT_EQ(basis, 100);
    dlg.command(IdCancel);
    EXPECT_EQ(records::ValueOf(sp.site_index), records::ValueOf(slotBefore.site_index));
    EXPECT_EQ(records::ValueOf(sp.si_height_type), 0) << "kept after the site-index dialog's Cancel";
}

// A site index stored with more digits than the box shows (or shown
// converted to feet) is kept bit for bit by OK with nothing typed; a typed
// one is stored as typed.
TEST_F(SiteIndexDialogTest, AStoredSiteIndexLeftAsWrittenIsKept) {
    const struct {
        int metric;
        float stored;
        const char* shown;
        const char* typed;
        float want;
    } cases[] = {
        {1, 18.257f, "18.26", "20.5", 20.5f},
        {0, 18.257f, "59.88", "60", static_cast<float>(60 / 3.28)},  // 18.257 m x 3.28 ft/m
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ScriptedUi ui;
        Metric = c.metric;
        SPECIES_DESC& sp = rec->input.species[0];
        sp.site_index = sp.Actual_TopHt = sp.Potential_TopHt = c.stored;
        sp.si_override = 0;
        const SPECIES_DESC before = sp;
        {
            NewSiteIndexDialog dlg(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f, 1500, &basis, rec.get());
            EXPECT_EQ(dlg.text(2872), c.shown);
            dlg.command(IdOk);
            EXPECT_EQ(dlg.result(), IdOk);
        }
        EXPECT_EQ(std::memcmp(&sp, &before, sizeof sp), 0);
        NewSiteIndexDialog dlg(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f, 1500, &basis, rec.get());
        typeSlider(dlg, 2872, c.typed);
        dlg.command(IdOk);
        EXPECT_EQ(records::ValueOf(sp.site_index), c.want);
        EXPECT_EQ(records::ValueOf(sp.Actual_TopHt), c.want);
    }
}

// A species being added opens on the site index proposed for it (the
// reference's converted to it), which nothing stores: the box shows it to
// the hundredth with no note, and OK with no edit stores what the box
// shows. A stored site index of the same digits is kept and noted.
TEST_F(SiteIndexDialogTest, AProposedSiteIndexIsStoredAsShown) {
    const struct {
        int metric;
        bool proposed;
        const char* shown;  // 21.030928 m, or x 3.28 = 68.98144 ft
        const char* note;
        float want;
    } cases[] = {
        {1, true, "21.03", "", 21.03f},
        {0, true, "68.98", "", static_cast<float>(68.98 / 3.28)},
        {1, false, "21.03", "keeps 21.030928, which cannot be typed here", 21.030928f},
        // 68.98144 ft to a float's precision, whose floats lie 1/131072 apart
        // there: "68.98144" is the float below, "68.981443" the one held.
        {0, false, "68.98", "keeps 68.981443, which cannot be typed here", 21.030928f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.proposed ? ", proposed" : ", stored"));
        ScriptedUi ui;
        Metric = c.metric;
        SPECIES_DESC& sp = rec->input.species[0];
        sp.site_index = sp.Actual_TopHt = sp.Potential_TopHt = 21.030928f;
        sp.si_override = 0;
        NewSiteIndexDialog dlg(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f, 1500, &basis, rec.get(), c.proposed);
        EXPECT_EQ(dlg.text(2872), c.shown);
        EXPECT_EQ(Note(dlg), c.note);
        dlg.command(IdOk);
        ASSERT_EQ(dlg.result(), IdOk);
        EXPECT_EQ(records::ValueOf(sp.site_index), c.want);
        EXPECT_EQ(records::ValueOf(sp.Actual_TopHt), c.want);
    }
}

// The site index the age/height dialog derives is shown to the hundredth
// and stored by OK as derived, not as its rounded text; the note says it
// was worked out, not that it is kept.
TEST_F(SiteIndexDialogTest, ADerivedSiteIndexIsStoredUnrounded) {
    ScriptedUi ui;
    Make("FDI", 'N', 20, 1500);
    SPECIES_DESC& sp = rec->input.species[0];
    sp.si_age_type = 0;
    sp.si_age = 30;  // not the index age: the height is not the site index
    sp.si_height_type = 1;
    ui.answerDialog([](Dialog& d) {
        typeSlider(d, 2874, "17");
        d.command(IdOk);
        return d.result();
    });
    NewSiteIndexDialog dlg(nullptr, &sp, 'N', 0, 0, false, 1.0f, 1500, &basis, rec.get());
    dlg.command(102);
    const std::string shown = dlg.text(2872);
    const std::string note = Note(dlg);
    dlg.command(IdOk);
    ASSERT_EQ(dlg.result(), IdOk);
    const float si = records::ValueOf(sp.site_index);
    EXPECT_EQ(appkit::cfmt("%-5.2f", static_cast<double>(si)), shown);
    EXPECT_NE(si, std::stof(shown)) << "more digits than the box shows";
    EXPECT_EQ(note, appkit::FloatFigure(si) + ", worked out from the age and height");
    EXPECT_EQ(records::ValueOf(sp.Actual_TopHt), si);
}

}  // namespace
