#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cstring>

#include "aktesting.h"
#include "appkit.h"
#include "sample_stand.h"
#include "slider_typing.h"
#include "species_dialogs.h"
#include "tessslider.h"
#include "unaligned.h"

using namespace appkit;
using namespace appkit::testing;
using dialogs_testing::typeSlider;

namespace {

int FindItem(Dialog& d, int list, const std::string& text) {
    for (int i = 0; i < d.count(list); ++i)
        if (d.itemText(list, i) == text) return i;
    return -1;
}

// Scripts the three dialogs of an addition: the species by name, the site
// index (typed when given, then OK), the composition (typed) when given.
void ScriptAdd(ScriptedUi& ui, const std::string& name, const char* comp, const char* siteIndex = nullptr) {
    ui.answerDialog([name](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10010");
        d.setCheck(102, false);
        d.command(101);  // All Species
        const int i = FindItem(d, 2846, name);
        EXPECT_GE(i, 0) << name;
        d.setSelIndex(2846, i);
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([siteIndex](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10380");
        if (siteIndex) typeSlider(d, 2872, siteIndex);
        d.command(IdOk);
        return d.result();
    });
    if (comp)
        ui.answerDialog([comp](Dialog& d) {
            EXPECT_EQ(d.objectName().toStdString(), "dlg10250");
            typeSlider(d, 4000, comp);
            d.command(IdOk);
            return d.result();
        });
}

class SpeciesDialogTest : public dialogs_testing::SampleStand {
protected:
    void SetUp() override {
        SampleStand::SetUp();
        std::memcpy(rec->input.species[0].Identity, "Coastal Douglas-fir", 19);
    }
    void TearDown() override {
        TessSliderLockFocus = 0;
        SampleStand::TearDown();
    }
    std::vector<std::string> Column(Dialog& d, int id) {
        std::vector<std::string> out;
        for (int i = 0; i < d.count(id); ++i) out.push_back(d.itemText(id, i));
        return out;
    }
};

TEST_F(SpeciesDialogTest, ShowsTheSpeciesAsOneGrid) {
    ScriptedUi ui;
    rec->input.species[0].comp = 80;
    SpeciesInfoDialog d(nullptr, *rec);
    EXPECT_EQ(d.windowTitle().toStdString(), "Species Specifications");
    EXPECT_EQ(Column(d, 2710), std::vector<std::string>{"Coastal Douglas-fir"});
    EXPECT_EQ(Column(d, 2711), std::vector<std::string>{"100"}) << "one species: 100 %";
    EXPECT_EQ(Column(d, 2705), std::vector<std::string>{"30.00"});
    EXPECT_EQ(Column(d, 2706), std::vector<std::string>{"reference species"});
    EXPECT_EQ(Column(d, 103), std::vector<std::string>{"None"});
    EXPECT_EQ(Column(d, 110), std::vector<std::string>{"No"});
    EXPECT_EQ(d.text(107), "Site Index\n(m)");
    EXPECT_EQ(d.text(109), "Stock Height\n(cm)");
    EXPECT_FALSE(d.isEnabled(2703));
    EXPECT_FALSE(d.isEnabled(2708));
    EXPECT_FALSE(d.isShown(2701));
    EXPECT_TRUE(d.isEnabled(106)) << "planted: stock height";
    EXPECT_FALSE(d.isShown(2707));
    // The treatment switches say what they switch.
    EXPECT_EQ(d.text(111), "Use genetic worth");
    EXPECT_EQ(d.text(114), "Use OAFs");
    // Imperial: feet and inches.
    Metric = 0;
    SpeciesInfoDialog f(nullptr, *rec);
    EXPECT_EQ(f.text(107), "Site Index\n(ft)");
    EXPECT_EQ(f.text(109), "Stock Height\n(in)");
    EXPECT_EQ(f.itemText(2705, 0), "98.40");  // 30 m x 3.28
}

// As a user does it: the pine of a new stand kept at 0 % as the reference,
// Interior Douglas-fir typed at SI 20 and Paper Birch at SI 18 in the
// site-index dialog; deleting the pine leaves the birch's 18.00 as the
// user's override, with no box about it.
TEST_F(SpeciesDialogTest, DeletingTheReferenceKeepsATypedSiteIndex) {
    Make("PLI", 'N', 20, 1500);
    ScriptedUi ui;
    SpeciesInfoDialog d(nullptr, *rec);
    ScriptAdd(ui, "Interior Douglas-fir", "60", "20");
    d.command(2700);
    ScriptAdd(ui, "Paper Birch", "40", "18");
    d.command(2700);
    ASSERT_EQ(d.count(2710), 3);
    EXPECT_EQ(d.itemText(2706, 2), "user override");
    d.setSelIndex(2710, 0);
    d.notify(2710, Event::SelChange);
    ui.messages.clear();
    d.command(2702);
    ASSERT_EQ(d.count(2710), 2);
    EXPECT_EQ(d.itemText(2710, 1), "Paper Birch");
    EXPECT_EQ(d.itemText(2705, 1).find("18.00"), 0u) << d.itemText(2705, 1);
    EXPECT_EQ(d.itemText(2706, 1), "user override");
    EXPECT_EQ(d.itemText(2706, 0), "reference species");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SpeciesDialogTest, AddDeleteAndOkWriteTheRecord) {
    ScriptedUi ui;
    rec->input.report_type = 2;  // by height
    SpeciesInfoDialog d(nullptr, *rec);
    ScriptAdd(ui, "White Spruce", "30");
    d.command(2700);
    ASSERT_EQ(d.count(2710), 2);
    EXPECT_EQ(Column(d, 2711), (std::vector<std::string>{" 70", " 30"}));
    EXPECT_EQ(d.itemText(2710, 1), "White Spruce");
    EXPECT_TRUE(d.isShown(2701));
    EXPECT_TRUE(d.isEnabled(2703));
    EXPECT_EQ(d.selIndex(2705), 1) << "every list selects the new row";
    // Insert adds, Delete removes the selection (the keyboard filter's ids).
    ScriptAdd(ui, "Subalpine Fir", "10");
    d.command(20418);
    ASSERT_EQ(d.count(2710), 3);
    EXPECT_EQ(d.itemText(2711, 0), " 60");
    d.setSelIndex(2711, 2);
    d.notify(2711, Event::SelChange);
    EXPECT_EQ(d.selIndex(2710), 2);
    d.command(20419);
    ASSERT_EQ(d.count(2710), 2);
    EXPECT_EQ(d.itemText(2711, 0), " 70");
    // Composition of SW to 45: species 0 takes up the rest.
    d.setSelIndex(2710, 1);
    d.notify(2710, Event::SelChange);
    ui.answerDialog([](Dialog& c) {
        typeSlider(c, 4000, "45");
        c.command(IdOk);
        return c.result();
    });
    d.command(2703);
    EXPECT_EQ(Column(d, 2711), (std::vector<std::string>{" 55", " 45"}));
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(rec->input.num_species), 2);
    EXPECT_EQ(FieldString(rec->input.species[1].code), "SW  ");
    EXPECT_FLOAT_EQ(rec->input.species[1].comp, 45);
    EXPECT_EQ(records::ValueOf(rec->input.report_type), 1);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "GROVA Information");
}

TEST_F(SpeciesDialogTest, ValidationMessagesKeepTheDialogOpen) {
    ScriptedUi ui;
    SpeciesInfoDialog d(nullptr, *rec);
    ScriptAdd(ui, "White Spruce", "30");
    d.command(2700);
    d.model().species(0).comp = 60;  // 60 + 30
    d.command(IdOk);
    EXPECT_EQ(d.result(), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Species composition must total 100%.");
    EXPECT_EQ(ui.messages.back().caption, "GROVA Error");
    EXPECT_EQ(records::ValueOf(rec->input.num_species), 1) << "nothing written";
}

// A second species takes the commercial thinning away: OK says so in a
// warning box before the stand loses it.
TEST_F(SpeciesDialogTest, OkTellsWhenTheCommercialThinningGoes) {
    ScriptedUi ui;
    rec->input.Trt = 800;
    rec->input.CTrt = 450;
    rec->input.CTHt = 16;
    SpeciesInfoDialog d(nullptr, *rec);
    ScriptAdd(ui, "Western Hemlock (Coast)", "30");
    d.command(2700);
    ASSERT_EQ(d.count(2710), 2);
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(records::ValueOf(rec->input.CTrt), 0.0f);
    bool told = false;
    for (const auto& m : ui.messages) {
        if (m.text.find("commercial thinning @ 16m to 450 trees/ha has been removed") == std::string::npos) continue;
        told = true;
        EXPECT_EQ(m.caption, "GROVA Warning");
        EXPECT_EQ(m.icon, Icon::Warning);
    }
    EXPECT_TRUE(told);
}

TEST_F(SpeciesDialogTest, CancelLeavesTheRecordAsItWas) {
    ScriptedUi ui;
    const auto before = Snapshot();
    {
        SpeciesInfoDialog d(nullptr, *rec);
        ScriptAdd(ui, "White Spruce", "30");
        d.command(2700);
        // Site index of species 0 through its dialog (OK), then Cancel.
        d.setSelIndex(2710, 0);
        d.notify(2710, Event::SelChange);
        ui.answerDialog([](Dialog& s) {
            typeSlider(s, 2872, "33");
            s.command(IdOk);
            return s.result();
        });
        d.command(2704);
        EXPECT_EQ(d.itemText(2705, 0), "33.00");
        d.command(IdCancel);
    }
    EXPECT_TRUE(Same(before));
}

TEST_F(SpeciesDialogTest, SubDialogButtonsOpenTheirDialogs) {
    ScriptedUi ui;
    SpeciesInfoDialog d(nullptr, *rec);
    const struct {
        int command;
        const char* dialog;
    } buttons[] = {{2704, "dlg10380"}, {106, "dlg10410"}, {104, "dlg10420"}, {113, "dlg12200"}, {102, "dlg12155"}};
    // The OAF and genetic worth buttons follow their boxes.
    d.setCheck(114, true);
    ui.answerDialogs({IdOk});
    d.command(114);
    EXPECT_EQ(ui.dialogs.back(), "dlg12200");
    EXPECT_TRUE(d.isEnabled(113));
    d.setCheck(111, true);
    ui.answerDialog([](Dialog& g) {
        typeSlider(g, 4000, "5.0");
        g.command(IdOk);
        return g.result();
    });
    d.command(111);
    EXPECT_EQ(ui.dialogs.back(), "dlg12155");
    EXPECT_EQ(d.itemText(101, 0), " 5.0");
    for (const auto& b : buttons) {
        ui.answerDialogs({IdCancel});
        d.command(b.command);
        EXPECT_EQ(ui.dialogs.back(), b.dialog) << b.command;
    }
    // Cancel of the gain dialog from the box unchecks it.
    d.setCheck(111, false);
    d.command(111);
    d.setCheck(111, true);
    ui.answerDialogs({IdCancel});
    d.command(111);
    EXPECT_FALSE(d.isChecked(111));
    EXPECT_EQ(records::ValueOf(d.model().species(0).gw_flag), 0);
    // Rename by double-click on the name. A name past the 29 characters the
    // record keeps before the NUL the stand file's reader asks for is
    // refused with its limit (it was cut there without a word); the dialog
    // stays for a name that fits.
    ui.answerDialog([&ui](Dialog& n) {
        EXPECT_EQ(n.objectName().toStdString(), "dlg10015");
        n.setText(102, "Douglas-fir of the coast, a long name beyond thirty");
        ui.answerMessages({IDOK});
        n.command(IdOk);
        EXPECT_EQ(n.result(), 0);
        n.setText(102, "Douglas-fir of the coast, a l");
        n.command(IdOk);
        return n.result();
    });
    d.notify(2710, Event::DblClk);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "The text is 51 characters long: this box holds at most 29.");
    EXPECT_EQ(d.itemText(2710, 0), "Douglas-fir of the coast, a l");
}

// The species name goes into the record's 30-byte Identity field, 29
// characters and the NUL the stand file's reader asks for, one Windows-1252
// byte a character: a name that fits is stored as typed, one that does not
// is refused with its reason, counted in characters (the box takes a text
// of any length and cuts none), and the dialog stays open with the name as
// it was.
TEST_F(SpeciesDialogTest, ATypedSpeciesNameIsStoredWholeOrRefused) {
    const std::string kept = "Coastal Douglas-fir";
    const std::string fill28(28, 'a');
    const struct {
        std::string typed;   // UTF-8, as the box holds it
        std::string stored;  // the Identity bytes after OK ("" when refused)
        std::string refusal;
    } cases[] = {
        {"\xC3\xA9pinette", "\xE9pinette", ""},
        {"\xC5\x92uvre \xE2\x82\xAC", "\x8Cuvre \x80", ""},
        {fill28 + "\xC3\xA9", fill28 + "\xE9", ""},  // 29 characters, 30 bytes typed
        {fill28 + "a\xC3\xA9", "", "The text is 30 characters long: this box holds at most 29."},
        {std::string(300, 'a'), "", "The text is 300 characters long: this box holds at most 29."},
        {"x\xC5\x81", "",
         "The character \"\xC5\x81\" cannot be stored: the stand file holds only the characters of Windows-1252 "
         "(Western European)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedUi ui;
        SpeciesInfoDialog d(nullptr, *rec);
        bool stayed = false;
        ui.answerDialog([&](Dialog& n) {
            n.setText(102, c.typed);
            n.command(IdOk);
            stayed = n.result() == 0;
            if (stayed) return IdCancel;
            return n.result();
        });
        d.notify(2710, Event::DblClk);
        const SPECIES_DESC& sp = d.model().species(0);
        const std::string identity(sp.Identity, strnlen(sp.Identity, sizeof sp.Identity));
        if (c.refusal.empty()) {
            EXPECT_FALSE(stayed);
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(identity, c.stored);
            continue;
        }
        EXPECT_TRUE(stayed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
        EXPECT_EQ(ui.messages[0].text, c.refusal);
        EXPECT_EQ(identity, kept);
    }
}

TEST_F(SpeciesDialogTest, ACompositionOf120IsRefusedByTheSlider) {
    ScriptedUi ui;
    SPECIES_DESC sp = rec->input.species[0];
    SpeciesCompDialog d(nullptr, sp);
    d.show();
    ASSERT_TRUE(activate(&d));
    focusCtl(&d, 4000);
    QLineEdit* e = d.ctl<QLineEdit>(4000);
    e->selectAll();
    QTest::keyClicks(e, "120");
    d.command(IdOk);
    processEvents();
    EXPECT_EQ(d.result(), 0) << "stays open";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The value you have entered is invalid or out of range.  Valid numbers are between 0 and 100.");
    EXPECT_FLOAT_EQ(sp.comp, 100);
    // A percent is a whole number: 100.4 (beyond 100 by less than half a
    // step) and 99.5 are refused too, never cut or rounded.
    for (const char* typed : {"100.4", "99.5"}) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        e->selectAll();
        QTest::keyClicks(e, typed);
        d.command(IdOk);
        processEvents();
        EXPECT_EQ(d.result(), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("between 0 and 100."), std::string::npos);
        EXPECT_FLOAT_EQ(sp.comp, 100);
    }
    ui.messages.clear();
    e->selectAll();
    QTest::keyClicks(e, "99");
    d.command(IdOk);
    processEvents();
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(sp.comp, 99.0f);
}

TEST_F(SpeciesDialogTest, StockDialogConvertsAndDefaults) {
    ScriptedUi ui;
    Make("PLI", 'P', 20, 1500);
    std::memcpy(rec->input.species[0].Identity, "Lodgepole Pine", 14);
    SPECIES_DESC& sp = rec->input.species[0];
    sp.stock_height = 0.2f;
    {
        StockDialog d(nullptr, sp);
        EXPECT_EQ(d.windowTitle().toStdString(), "Planting Stock Height");
        EXPECT_EQ(d.text(102), "Height of planting stock for species: Lodgepole Pine");
        EXPECT_EQ(d.text(107), "20");
        EXPECT_EQ(d.text(112), "100");
        EXPECT_EQ(d.findChild<TessSlider*>()->range().maximum, 100.0);
        EXPECT_EQ(d.text(IdUseDefaults), "Use Default for \"1+0 Stock\"");
        d.command(IdUseDefaults);
        EXPECT_EQ(d.text(107), "13");
        d.command(IdCancel);
    }
    EXPECT_FLOAT_EQ(sp.stock_height, 0.2f);
    Metric = 0;
    StockDialog d(nullptr, sp);
    EXPECT_EQ(d.text(110), "in");
    EXPECT_EQ(d.text(112), "39");
    EXPECT_EQ(d.findChild<TessSlider*>()->range().maximum, 39.37);  // 100 cm x 0.3937
    // The stored 20 cm is 7.874 in, kept and said to be kept; the default,
    // 13 cm (held as 12.9999995 cm, 5.1180998 in), is no stored figure and
    // is noted as the default.
    EXPECT_EQ(d.findChild<TessSlider*>()->UntypableNote().substr(0, 11), "keeps 7.874");
    d.command(IdUseDefaults);
    EXPECT_EQ(d.text(107), "5");
    EXPECT_EQ(d.findChild<TessSlider*>()->UntypableNote(), "5.1180998, the species' default");
    typeSlider(d, 107, "10");
    d.command(IdOk);
    EXPECT_NEAR(sp.stock_height, 0.254f, 1e-4);
}

TEST_F(SpeciesDialogTest, AddSpeciesListsAndNames) {
    ScriptedUi ui;
    SPECIES_DESC listed[1] = {rec->input.species[0]};
    SPECIES_DESC target{};
    {
        AddSpeciesDialog interior(nullptr, 0, listed, 1, target);  // region 0: the southern interior
        interior.command(102);
        EXPECT_GE(FindItem(interior, 2846, "White Spruce"), 0);
        EXPECT_LT(FindItem(interior, 2846, "Western Redcedar (Coast)"), 0) << "a coastal species";
        EXPECT_LT(FindItem(interior, 2846, "Coastal Douglas-fir"), 0) << "a coastal species";
        AddSpeciesDialog d(nullptr, 5, listed, 1, target);  // region 5: the coast
        d.command(101);
        EXPECT_LT(FindItem(d, 2846, "Western Redcedar (Coast)"), 0) << "never under All Species";
        EXPECT_GE(FindItem(d, 2846, "Douglas-fir (either region)"), 0);
        d.command(102);
        EXPECT_GE(FindItem(d, 2846, "Western Redcedar (Coast)"), 0) << "the coast has it";
        EXPECT_LT(FindItem(d, 2846, "White Spruce"), 0) << "an interior species";
        EXPECT_FALSE(AllSpeciesChoice());
        // The stand's own name again: another name is asked; Cancel keeps
        // the add dialog open.
        d.setSelIndex(2846, FindItem(d, 2846, "Coastal Douglas-fir"));
        ui.answerDialogs({IdCancel});
        d.command(IdOk);
        EXPECT_EQ(ui.dialogs.back(), "dlg10015");
        EXPECT_EQ(d.result(), 0);
        ui.answerDialog([](Dialog& n) {
            n.setText(102, "Second Douglas-fir");
            n.command(IdOk);
            return n.result();
        });
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
    }
    EXPECT_EQ(FieldString(target.Identity), "Second Douglas-fir");
    EXPECT_EQ(FieldString(target.SCd), "FDC ");
}

TEST_F(SpeciesDialogTest, OptionsCascade) {
    ScriptedUi ui;
    Make("SS", 'P', 25, 1500);
    SPECIES_DESC& sp = rec->input.species[0];
    ASSERT_GT(records::ValueOf(sp.options.count), 0);
    const SPECIES_DESC before = sp;
    SpeciesOptionsDialog d(nullptr, sp);
    EXPECT_TRUE(d.isShown(3101));
    EXPECT_TRUE(d.isShown(3102));
    EXPECT_FALSE(d.isShown(3104));
    EXPECT_EQ(d.text(3101), "Weevil Hazard");
    ASSERT_EQ(d.count(3102), 2);
    d.setSelIndex(3102, 1);
    d.notify(3102, Event::SelChange);
    EXPECT_EQ(FieldString(d.working().entries[0].value), d.itemText(3102, 1));
    EXPECT_EQ(std::memcmp(&sp, &before, sizeof sp), 0) << "written on OK only";
    d.command(IdOk);
    EXPECT_EQ(FieldString(sp.options.entries[0].value), "High");
}

// A composition or a stock height stored with more digits than its box
// shows is kept bit for bit by OK with nothing typed, in both unit systems;
// a typed value is stored as typed.
TEST_F(SpeciesDialogTest, StoredValuesLeftAsWrittenAreKeptByOk) {
    ScriptedUi ui;
    for (int metric : {1, 0}) {
        SCOPED_TRACE(metric);
        Metric = metric;
        SPECIES_DESC sp = rec->input.species[0];
        sp.comp = 33.3333f;
        sp.stock_height = 0.2345f;  // 23.45 cm, 9.23 in
        {
            SpeciesCompDialog d(nullptr, sp);
            EXPECT_EQ(d.text(4000), "33");
            d.command(IdOk);
            EXPECT_EQ(d.result(), IdOk);
        }
        {
            StockDialog d(nullptr, sp);
            EXPECT_EQ(d.text(107), metric ? "23" : "9");
            d.command(IdOk);
            EXPECT_EQ(d.result(), IdOk);
        }
        EXPECT_EQ(sp.comp, 33.3333f);
        EXPECT_EQ(sp.stock_height, 0.2345f);
        {
            SpeciesCompDialog d(nullptr, sp);
            typeSlider(d, 4000, "40");
            d.command(IdOk);
        }
        StockDialog d(nullptr, sp);
        typeSlider(d, 107, "10");
        d.command(IdOk);
        EXPECT_EQ(sp.comp, 40.0f);
        EXPECT_EQ(sp.stock_height, metric ? 0.1f : static_cast<float>(10 * 0.01 / 0.3937));
    }
}

}  // namespace
