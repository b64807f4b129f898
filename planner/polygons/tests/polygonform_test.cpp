// The polygon form's model: loading, the reactions, validation with its
// marks, the cruised curve and the partial-cut form. Driven by the sample
// species table (coast zone unless said).
#include "../../main/tests/fake_ui.h"
#include "bkf_morvrun.h"
#include "bkf_polygonform.h"
#include "comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace bkf;

namespace {

struct Form {
    bkftest::Planner pl;
    PolygonFormModel m{pl.ws};
    Form(int type = 1) {
        pl.start();
        pl.ws.CurPolyRec = pl.ws.BlankPolyRec;
        pl.ws.CurCruise = pl.ws.BlankCruise;
        pl.ws.CurCurve = pl.ws.BlankCurve;
        pl.ws.CurPolyRec.ManagementType = managementKindFromStored(static_cast<int16_t>(type));
        m.load();
    }
    Workspace& ws() { return pl.ws; }
    // Chooses a species by its name in a row's list.
    void choose(int row, const std::string& name) {
        const auto& items = m.species[static_cast<std::size_t>(row)].items;
        const auto it = std::find(items.begin(), items.end(), name);
        ASSERT_NE(it, items.end()) << name;
        m.speciesChosen(row, static_cast<int>(it - items.begin()));
    }
    // A complete unmanaged polygon: FD 70 / HW 30, GOOD, age class 3, 12 ha.
    void unmanaged() {
        m.include = true;
        m.optionClicked(1);
        m.name.text = "North slope";
        m.areaChanged("12");
        choose(0, "Douglas-fir");
        m.numberChanged(0, "70");
        choose(1, "Western hemlock");
        m.numberChanged(1, "30");
        m.siteClassChosen(0, 1);
        m.ageClassChosen(0, 3);
        m.advancedClicked(true);
    }
    // A complete managed polygon: FD 100, planted, 1600 stems, GOOD, class 2.
    void managed() {
        m.include = true;
        ws().CurProject.FIZ = "C";  // a coastal zone: bgrova reads the coast's curves
        m.optionClicked(2);
        m.areaChanged("5");
        choose(6, "Douglas-fir");
        m.numberChanged(6, "100");
        m.regenChosen(2);
        m.density.type("1600");
        m.siteClassChosen(1, 1);
        m.ageClassChosen(1, 2);
    }
    // A polygon of the unmanaged (MORV) or the managed kind whose every
    // box of its model's input line shows: the managed one under Advanced,
    // thinned, every row with a percent (the line packs the rows that hold
    // one).
    void lineReady(bool morv) {
        if (morv) return unmanaged();
        managed();
        m.advancedClicked(true);
        m.thinClicked(true);
        for (int r = 6; r < 11; ++r) m.numberChanged(r, "1");
    }
    // A row holding a code of the record whose species the row's list
    // lacks (a code an older file holds), as loading shows it.
    void recordCode(int row, const char* code) {
        m.speciesChosen(row, 0);
        const auto r = static_cast<std::size_t>(row);
        (row < 6 ? ws().CurPolyRec.MORVSpecies[r] : ws().CurPolyRec.GROVASpecies[r - 6])
            .assign(appkit::cp1252FromFile(code));
        m.code[r].show(code);
    }
    void interior() {
        ws().CurProject.FIZ = "D";
        ws().CurProject.Interior = 1;
    }
};

}  // namespace

TEST(PolygonForm, ListsFollowTheZoneAndTheModel) {
    Form f;
    // Coast: species with a coast price, in table order; managed rows
    // without the species that have no bgrova code ("-").
    EXPECT_EQ(f.m.species[0].items,
              (std::vector<std::string>{"- None -", "Douglas-fir", "Western hemlock", "Western redcedar",
                                        "Lodgepole pine", "Interior spruce", "Amabilis fir", "Red alder"}));
    EXPECT_EQ(std::count(f.m.species[6].items.begin(), f.m.species[6].items.end(), "Red alder"), 0);
    EXPECT_EQ(f.m.species[6].data.back(), 6);  // item data: the species number
    Form in;
    in.ws().CurProject.Interior = 1;
    in.m.load();
    EXPECT_EQ(std::count(in.m.species[0].items.begin(), in.m.species[0].items.end(), "Ponderosa pine"), 1);
    EXPECT_EQ(std::count(in.m.species[0].items.begin(), in.m.species[0].items.end(), "Red alder"), 0);
}

TEST(PolygonForm, CodeLookup) {
    Form f;
    f.m.optionClicked(2);
    f.ws().CurPolyRec.GROVAModelCode[1] = "XX";
    struct {
        int row;
        const char* typed;
        const char* shown;
        int item;
        const char* model;
    } cases[] = {
        {0, "fdc", "FD", 1, nullptr},  // an alias in lower case: the species' own code
        {0, " fdc ", "FD", 1, nullptr},
        {1, "douglas", "", 0, nullptr},  // aliases hold four characters: "DOUG" is no match
        {1, "zz", "", 0, nullptr},       // unknown: the row is emptied
        {2, "", "", 0, nullptr},
        {6, "hem", "HW", 2, "HW"},  // managed rows keep the model code
        {7, "ra", "ra", 0, "XX"},   // red alder is not in the managed list: nothing changes
        {8, "QQ", "", 0, "  "},
    };
    for (const auto& c : cases) {
        f.m.code[static_cast<std::size_t>(c.row)].text = c.typed;
        f.m.codeLostFocus(c.row);
        EXPECT_EQ(f.m.code[static_cast<std::size_t>(c.row)].text, c.shown) << c.typed;
        EXPECT_EQ(f.m.species[static_cast<std::size_t>(c.row)].index, c.item) << c.typed;
        if (c.model) {
            EXPECT_EQ(f.ws().CurPolyRec.GROVAModelCode[static_cast<std::size_t>(c.row - 6)].raw(),
                      std::string(c.model, 2))
                << c.typed;
        }
    }
    EXPECT_TRUE(f.m.info[0].enabled);
    EXPECT_EQ(f.m.info[0].tip, std::string("Lookup Douglas-fir in the ") + kSpeciesBook);
    EXPECT_FALSE(f.m.info[1].enabled);
    // Row 0's species sets the crown closure and, with a class, the site index.
    f.m.siteClassChosen(0, 2);
    EXPECT_EQ(f.m.siteIndex[0].text, "30");
    EXPECT_EQ(f.m.crownClosure.text, "75");
}

// A code box's text reaches the record only as the code of the species it
// chooses, looked up at Done as when the box is left (here Done comes with
// the box still holding the typed text): a text that chooses none is
// refused with its reason naming the box and the text, and the record's
// code stays as it was; it is never cut to the field's two characters.
TEST(PolygonForm, DoneLooksATypedCodeUpAndStoresOnlyItsSpeciesOwnCode) {
    const std::string cannotHold =
        "cannot be stored: the project file holds only the characters of Windows-1252 (Western European).";
    const struct {
        bool managed;
        int row;
        const char* typed;
        std::string refusal;  // "" when taken
        const char* stored;   // the field's bytes after Done
    } cases[] = {
        // three letters that are no alias ("FD" once cut)
        {false, 1, "FDX",
         "The species code box of row 2 holds \"FDX\", which is no code or alias of a species in its list: type "
         "one, or choose the species.",
         "HW"},
        // red alder's code, which the managed list lacks
        {true, 7, "ra",
         "The species code box of row 2 holds \"ra\", a code of Red alder, which its list does not offer: choose "
         "a species of the list.",
         "HW"},
        {false, 0, "\xC5\x81",
         "The species code box of row 1 holds \"\xC5\x81\". The character \"\xC5\x81\" " + cannotHold, "FD"},
        // an alias of the list's Douglas-fir, typed and never left: its own code
        {true, 7, "fdc", "", "FD"},
        {false, 1, " pli ", "", "PL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Form f(c.managed ? 3 : 1);
        if (c.managed) {
            f.managed();
            f.m.numberChanged(6, "70");
            f.choose(7, "Western hemlock");
            f.m.numberChanged(7, "30");
        } else {
            f.unmanaged();
        }
        ASSERT_NE(f.m.done(), PolygonFormModel::DoneAction::Invalid) << f.m.invalidMessage();
        const auto r = static_cast<std::size_t>(c.row);
        const PolygonRec poly = f.ws().CurPolyRec;
        auto field = [&](const PolygonRec& p) { return (c.managed ? p.GROVASpecies[r - 6] : p.MORVSpecies[r]).raw(); };
        ASSERT_EQ(field(poly), c.row == 0 || c.row == 6 ? "FD" : "HW");
        f.m.code[r].type(c.typed);
        const PolygonFormModel::DoneAction a = f.m.done();
        if (!c.refusal.empty()) {
            EXPECT_EQ(a, PolygonFormModel::DoneAction::Invalid);
            EXPECT_EQ(f.m.code[r].colour, FieldColour::Error);
            EXPECT_EQ(f.m.code[r].tip, c.refusal);
            EXPECT_NE(f.m.invalidMessage().find(c.refusal), std::string::npos) << f.m.invalidMessage();
            EXPECT_EQ(f.m.code[r].text, c.typed);  // kept as typed, to be mended
            EXPECT_EQ(field(f.ws().CurPolyRec), c.stored);
            EXPECT_EQ(f.ws().CurPolyRec.GROVAModelCode, poly.GROVAModelCode);
            // Left, the box says the same at once.
            f.m.codeLostFocus(c.row);
            EXPECT_EQ(f.m.code[r].tip, c.refusal);
            continue;
        }
        EXPECT_NE(a, PolygonFormModel::DoneAction::Invalid) << f.m.invalidMessage();
        EXPECT_EQ(field(f.ws().CurPolyRec), c.stored);
        EXPECT_EQ(f.m.code[r].text, c.stored);  // the box shows the species' own code
        if (c.managed) {
            EXPECT_EQ(f.ws().CurPolyRec.GROVAModelCode[r - 6].raw(), c.stored);
        }
    }
}

// A species chosen from a managed row's list writes its model code at once,
// as the code lookup writes it when the polygon is reopened: the record
// of the first entry is the one a reopening gives, so a Done with no change
// after reopening changes no byte.
TEST(PolygonForm, ModelCodesAreWrittenOnTheFirstEntryAsOnReopening) {
    Form f(3);
    f.managed();  // Douglas-fir chosen in row 6
    f.choose(7, "Western hemlock");
    f.m.numberChanged(7, "30");
    f.choose(8, "Western redcedar");
    f.choose(8, "- None -");  // chosen, then taken back
    f.m.formToRecord();
    const auto first = f.ws().CurPolyRec.GROVAModelCode;
    EXPECT_EQ(first[0].raw(), "FD");
    EXPECT_EQ(first[1].raw(), "HW");
    PolygonFormModel reopened{f.ws()};
    reopened.load();
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(f.ws().CurPolyRec.GROVAModelCode[i].raw(), first[i].raw()) << "row " << i + 6;
}

// A user of the Turkish locale, whose C library keeps 'i' and 'I' as they
// are in capitals, types the codes of lodgepole pine (aliases "pli" and
// "PI" in the species file, read under that locale too): they choose as
// they do under the C locale.
TEST(PolygonForm, CodesChooseTheSameUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    Form f;
    for (const char* typed : {"PLI", "pi", "Pli"}) {
        f.m.code[0].text = typed;
        f.m.codeLostFocus(0);
        EXPECT_EQ(f.m.code[0].text, "PL") << typed;
        EXPECT_EQ(f.m.species[0].items[static_cast<std::size_t>(f.m.species[0].index)], "Lodgepole pine") << typed;
    }
}

TEST(PolygonForm, AgeAndSiteClassesAgainstTypedValues) {
    Form f;
    f.unmanaged();
    f.m.ageClassChosen(0, 3);
    EXPECT_EQ(f.m.age[0].text, "50");
    f.m.age[0].type("55");
    f.m.ageLostFocus(0);
    EXPECT_EQ(f.m.ageClass[0].index, 10);
    EXPECT_EQ(f.ws().CurPolyRec.MORVAge, 55);
    EXPECT_EQ(f.m.age[0].text, "55");
    f.m.ageClassChosen(0, 3);
    EXPECT_EQ(f.m.age[0].text, "50");
    f.m.ageLostFocus(0);  // the class value: nothing happens
    EXPECT_EQ(f.m.ageClass[0].index, 3);
    // Site index: GOOD gives 36 for Douglas-fir on the coast; 33.5 typed is custom.
    EXPECT_EQ(f.m.siteIndex[0].text, "36");
    f.m.siteIndex[0].type("33.5");
    f.m.siteIndexLostFocus(0);
    EXPECT_EQ(f.m.siteClass[0].index, 5);
    EXPECT_FLOAT_EQ(f.ws().CurPolyRec.MORVSiteIndex, 33.5f);
    EXPECT_EQ(f.m.siteIndex[0].text, "33.5");
    f.m.siteClassChosen(0, 3);
    EXPECT_EQ(f.m.siteIndex[0].text, "24");
    f.m.siteClassChosen(0, 5);
    EXPECT_EQ(f.m.siteIndex[0].text, "33.5");
    // A typed age that is no age (beyond the bound, beyond 16 bits, no
    // number) stays as typed for Done to mark; the record keeps its age.
    f.m.age[0].type("55");
    f.m.ageLostFocus(0);
    for (const char* bad : {"99999", "abc", ""}) {
        f.m.age[0].type(bad);
        f.m.ageLostFocus(0);
        EXPECT_EQ(f.ws().CurPolyRec.MORVAge, 55) << bad;
        EXPECT_EQ(f.m.age[0].text, bad);
    }
}

TEST(PolygonForm, PercentsAndTotals) {
    Form f;
    f.unmanaged();
    EXPECT_EQ(f.m.total[0].text, "100");
    EXPECT_EQ(f.m.total[0].colour, FieldColour::Form);
    f.m.numberChanged(1, "29");
    EXPECT_EQ(f.m.total[0].text, "99");
    EXPECT_EQ(f.m.total[0].colour, FieldColour::Error);
    f.m.numberChanged(1, "150");
    EXPECT_EQ(f.m.number[1].colour, FieldColour::Error);  // at once
    EXPECT_EQ(f.ws().CurPolyRec.MORVPercent[1], 150);     // stored anyway
    f.m.numberChanged(1, "30");
    EXPECT_EQ(f.m.number[1].colour, FieldColour::Entry);
    EXPECT_EQ(f.m.total[0].colour, FieldColour::Form);
}

namespace {
using Mark = std::pair<FieldColour, std::string>;
template <class C> Mark markOf(const C& c) { return {c.colour, c.tip}; }
}  // namespace

// A percent the reader refuses ("7,0" was 7 in the total and 70 in the
// record) is stored as nothing, blanks the live total, shows why at once
// and is refused on Done; so is a comma in any box. A
// box of whole numbers says how to write a whole number.
TEST(PolygonForm, ARefusedTextCountsForNothingAndIsRefused) {
    const std::string how = "Write the number with a point as the decimal mark and no commas, like 12.5.";
    const std::string whole = "Enter a whole number with no commas, like 12. ";
    const std::string percentWhole = whole + "A species' percent must lie between 0 and 100 %";
    Form f;
    f.unmanaged();  // FD 70 / HW 30
    f.m.numberChanged(0, "7,0");
    EXPECT_EQ(f.m.total[0].text, "");
    EXPECT_EQ(f.ws().CurPolyRec.MORVPercent[0], 0);
    EXPECT_EQ(f.m.number[0].colour, FieldColour::Error);
    EXPECT_EQ(f.m.number[0].tip, percentWhole);
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid);
    EXPECT_EQ(f.ws().CurPolyRec.MORVPercent[0], 0);
    EXPECT_EQ(f.m.number[0].tip, percentWhole);
    f.m.numberChanged(0, "70");
    EXPECT_EQ(f.m.total[0].text, "100");
    EXPECT_EQ(f.m.number[0].colour, FieldColour::Entry);
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run);
    // Each typed box of the panel: refused with the reader's reason, the
    // whole-number reader's in a box of whole numbers.
    const std::pair<TextCtl*, std::string> boxes[] = {
        {&f.m.area, how},
        {&f.m.harvPerc, whole + "The harvest percent must lie between 0 and 100 %"},
        {&f.m.vaf, how},
        {&f.m.crownClosure, whole + "The crown closure must lie between 0 and 100 %"},
        {&f.m.siteIndex[0], how}};
    for (const auto& [box, tip] : boxes) {
        const std::string kept = box->text;
        box->text = "1,2,3";
        EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid) << kept;
        EXPECT_EQ(box->colour, FieldColour::Error) << kept;
        EXPECT_EQ(box->tip, tip) << kept;
        box->text = kept;
        EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run) << kept;
    }
    // A site index the reader refuses stays as typed when its box is left.
    f.m.siteIndex[0].type("12,5");
    f.m.siteIndexLostFocus(0);
    EXPECT_EQ(f.m.siteIndex[0].text, "12,5");
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid);
}

TEST(PolygonForm, ValidationMarks) {
    using F = Form&;
    struct Case {
        const char* what;
        int kind;  // 1 no timber, 2 unmanaged, 3 managed, 4 cruised
        std::function<void(F)> change;
        bool valid;
        std::function<Mark(F)> field;
        std::string tip;
    };
    const Case cases[] = {
        {"complete unmanaged", 2, [](F) {}, true, [](F f) { return markOf(f.m.total[0]); }, ""},
        {"total 99", 2, [](F f) { f.m.numberChanged(1, "29"); }, false, [](F f) { return markOf(f.m.total[0]); },
         kMsgTotal100},
        {"150 unmanaged", 2, [](F f) { f.m.numberChanged(1, "150"); }, false, [](F f) { return markOf(f.m.number[1]); },
         kMsgOver100Unmanaged},
        {"-5 unmanaged", 2, [](F f) { f.m.numberChanged(1, "-5"); }, false, [](F f) { return markOf(f.m.number[1]); },
         kMsgNegativePercent},
        {"150 managed", 3, [](F f) { f.m.numberChanged(6, "150"); }, false, [](F f) { return markOf(f.m.number[6]); },
         kMsgOver100Managed},
        {"0 percent with a code", 2, [](F f) { f.m.numberChanged(1, "0"); }, false,
         [](F f) { return markOf(f.m.number[1]); }, kMsgZeroPercent},
        {"percent without a code", 2, [](F f) { f.m.code[1].type(""); }, false, [](F f) { return markOf(f.m.code[1]); },
         kMsgNoCode},
        {"first species missing", 2,
         [](F f) {
             f.m.code[0].type("");
             f.m.numberChanged(0, "0");
             f.m.numberChanged(1, "100");
         },
         false, [](F f) { return markOf(f.m.species[0]); }, kMsgFirstSpecies},
        {"cc 0", 2, [](F f) { f.m.crownClosure.type("0"); }, true, [](F f) { return markOf(f.m.crownClosure); }, ""},
        {"cc 100", 2, [](F f) { f.m.crownClosure.type("100"); }, true, [](F f) { return markOf(f.m.crownClosure); },
         ""},
        {"cc -1", 2, [](F f) { f.m.crownClosure.type("-1"); }, false, [](F f) { return markOf(f.m.crownClosure); },
         kMsgCrownClosure},
        {"cc 101", 2, [](F f) { f.m.crownClosure.type("101"); }, false, [](F f) { return markOf(f.m.crownClosure); },
         kMsgCrownClosure},
        {"cc abc", 2, [](F f) { f.m.crownClosure.type("abc"); }, false, [](F f) { return markOf(f.m.crownClosure); },
         std::string("Type a number: ") + kMsgCrownClosure},
        {"cc empty", 2, [](F f) { f.m.crownClosure.type(""); }, false, [](F f) { return markOf(f.m.crownClosure); },
         std::string("Type a number: ") + kMsgCrownClosure},
        {"vaf 0", 2, [](F f) { f.m.vaf.type("0"); }, false, [](F f) { return markOf(f.m.vaf); }, kMsgVAF},
        {"vaf 10", 2, [](F f) { f.m.vaf.type("10"); }, false, [](F f) { return markOf(f.m.vaf); }, kMsgVAF},
        {"vaf 0.5", 2, [](F f) { f.m.vaf.type("0.5"); }, true, [](F f) { return markOf(f.m.vaf); }, ""},
        {"vaf 9.99", 2, [](F f) { f.m.vaf.type("9.99"); }, true, [](F f) { return markOf(f.m.vaf); }, ""},
        {"stocking blank", 2, [](F f) { f.m.stocking.index = 0; }, false, [](F f) { return markOf(f.m.stocking); },
         kMsgStocking},
        {"site class blank", 2, [](F f) { f.m.siteClassChosen(0, 0); }, false,
         [](F f) { return markOf(f.m.siteClass[0]); }, kMsgSiteClass},
        // The unmanaged site index's refusals state the range the run takes.
        {"site index 0", 2, [](F f) { f.m.siteIndex[0].type("0"); }, false,
         [](F f) { return markOf(f.m.siteIndex[0]); }, "The site index must be greater than 0 and at most 70 m"},
        {"site index 70", 2, [](F f) { f.m.siteIndex[0].type("70"); }, true,
         [](F f) { return markOf(f.m.siteIndex[0]); }, ""},
        {"site index 70.1", 2, [](F f) { f.m.siteIndex[0].type("70.1"); }, false,
         [](F f) { return markOf(f.m.siteIndex[0]); }, "The site index must be greater than 0 and at most 70 m"},
        {"age class blank", 2, [](F f) { f.m.ageClassChosen(0, 0); }, false,
         [](F f) { return markOf(f.m.ageClass[0]); }, kMsgAgeClass},
        {"area 0", 2, [](F f) { f.m.areaChanged("0"); }, false, [](F f) { return markOf(f.m.area); }, kMsgArea},
        // What a woodlot can hold.
        {"area 100,000 ha", 2, [](F f) { f.m.areaChanged("100000"); }, true, [](F f) { return markOf(f.m.area); }, ""},
        {"area 1e30 ha", 2, [](F f) { f.m.areaChanged("1e30"); }, false, [](F f) { return markOf(f.m.area); },
         "The area must lie between 0 and 100,000 ha"},
        {"area in acres", 2,
         [](F f) {
             f.m.areaChanged("247106");
             f.m.areaUnitChosen(1);
         },
         false, [](F f) { return markOf(f.m.area); }, "The area must lie between 0 and 247,105 acres"},
        // One wording, the bound's, whatever the harvest percent's fault.
        {"harvest 150 %", 2, [](F f) { f.m.harvPerc.type("150"); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "The harvest percent must lie between 0 and 100 %"},
        {"harvest 101 %", 4, [](F f) { f.m.harvPerc.type("101"); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "The harvest percent must lie between 0 and 100 %"},
        {"harvest -20 %", 3, [](F f) { f.m.harvPerc.type("-20"); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "The harvest percent must lie between 0 and 100 %"},
        {"harvest abc %", 4, [](F f) { f.m.harvPerc.type("abc"); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "Type a number: The harvest percent must lie between 0 and 100 %"},
        {"harvest empty", 3, [](F f) { f.m.harvPerc.type(""); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "Type a number: The harvest percent must lie between 0 and 100 %"},
        {"harvest 12,5 %", 2, [](F f) { f.m.harvPerc.type("12,5"); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "Enter a whole number with no commas, like 12. The harvest percent must lie between 0 and 100 %"},
        {"harvest 0 %", 2, [](F f) { f.m.harvPerc.type("0"); }, true, [](F f) { return markOf(f.m.harvPerc); }, ""},
        {"harvest 100 %", 3, [](F f) { f.m.harvPerc.type("100"); }, true, [](F f) { return markOf(f.m.harvPerc); }, ""},
        {"harvest of no timber", 1, [](F f) { f.m.harvPerc.type("150"); }, true,
         [](F f) { return markOf(f.m.harvPerc); }, ""},
        {"age 1000", 2,
         [](F f) {
             f.m.age[0].type("1000");
             f.m.ageLostFocus(0);
         },
         true, [](F f) { return markOf(f.m.age[0]); }, ""},
        {"age 1001", 2,
         [](F f) {
             f.m.age[0].type("1001");
             f.m.ageLostFocus(0);
         },
         false, [](F f) { return markOf(f.m.age[0]); }, "The age must lie between 0 and 1,000 years"},
        {"age -1", 3,
         [](F f) {
             f.m.age[1].type("-1");
             f.m.ageLostFocus(1);
         },
         false, [](F f) { return markOf(f.m.age[1]); }, "The age must lie between 0 and 1,000 years"},
        // An age that cannot be read stays as typed and is marked, not taken as 0.
        {"age abc", 2,
         [](F f) {
             f.m.age[0].type("abc");
             f.m.ageLostFocus(0);
         },
         false, [](F f) { return markOf(f.m.age[0]); }, "Type a number: The age must lie between 0 and 1,000 years"},
        {"age empty", 3,
         [](F f) {
             f.m.age[1].type("");
             f.m.ageLostFocus(1);
         },
         false, [](F f) { return markOf(f.m.age[1]); }, "Type a number: The age must lie between 0 and 1,000 years"},
        {"age nan", 3,
         [](F f) {
             f.m.age[1].type("nan");
             f.m.ageLostFocus(1);
         },
         false, [](F f) { return markOf(f.m.age[1]); }, "Type a number: The age must lie between 0 and 1,000 years"},
        {"age 1e30", 2,
         [](F f) {
             f.m.age[0].type("1e30");
             f.m.ageLostFocus(0);
         },
         false, [](F f) { return markOf(f.m.age[0]); }, "The age must lie between 0 and 1,000 years"},
        {"age 2147483648", 3,
         [](F f) {
             f.m.age[1].type("2147483648");
             f.m.ageLostFocus(1);
         },
         false, [](F f) { return markOf(f.m.age[1]); }, "The age must lie between 0 and 1,000 years"},
        {"age 0 typed", 2,
         [](F f) {
             f.m.age[0].type("0");
             f.m.ageLostFocus(0);
         },
         true, [](F f) { return markOf(f.m.age[0]); }, ""},
        {"complete managed", 3, [](F) {}, true, [](F f) { return markOf(f.m.density); }, ""},
        {"density 330", 3, [](F f) { f.m.density.type("330"); }, false, [](F f) { return markOf(f.m.density); },
         kMsgDensity},
        // The yield tables of planted coastal Douglas-fir hold 1,200 to 2,500
        // stems/ha, their thinnings 600 to 1,000.
        {"density 331", 3, [](F f) { f.m.density.type("331"); }, false, [](F f) { return markOf(f.m.density); },
         "The initial density of planted Douglas-fir (FD) on the coast must lie between 1,200 and 2,500 stems/ha"
         " (tick Advanced to change it)"},
        {"density 1200", 3, [](F f) { f.m.density.type("1200"); }, true, [](F f) { return markOf(f.m.density); }, ""},
        {"density 2500", 3, [](F f) { f.m.density.type("2500"); }, true, [](F f) { return markOf(f.m.density); }, ""},
        {"density 2501 typed", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.density.type("2501");
         },
         false, [](F f) { return markOf(f.m.density); },
         "The initial density of planted Douglas-fir (FD) on the coast must lie between 1,200 and 2,500 stems/ha"},
        {"mixed density", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.numberChanged(6, "60");
             f.choose(7, "Western redcedar");
             f.m.numberChanged(7, "40");
             f.m.density.type("2100");
         },
         false, [](F f) { return markOf(f.m.density); },
         "The initial density of planted Douglas-fir (FD) and Western redcedar (CW) on the coast must lie between "
         "1,200 and 2,000 stems/ha"},
        {"natural on the coast", 3, [](F f) { f.m.regenChosen(1); }, false, [](F f) { return markOf(f.m.regen); },
         "Natural regeneration is not available for Douglas-fir (FD) on the coast: its yield tables hold planted "
         "stands only"},
        {"natural in the interior", 3,
         [](F f) {
             f.interior();
             f.m.siteClassChosen(1, 2);
             f.m.regenChosen(1);
         },
         true, [](F f) { return markOf(f.m.density); }, ""},
        {"natural pine and fir, too few stems", 3,
         [](F f) {
             f.interior();
             f.m.siteClassChosen(1, 2);
             f.m.regenChosen(1);
             f.m.advancedClicked(true);
             f.m.numberChanged(6, "60");
             f.choose(7, "Lodgepole pine");
             f.m.numberChanged(7, "40");
             f.m.density.type("3000");
         },
         false, [](F f) { return markOf(f.m.density); },
         "The initial density of natural Douglas-fir (FD) and Lodgepole pine (PL) in the interior must lie between "
         "4,000 and 5,000 stems/ha"},
        {"no tables", 3,
         [](F f) {
             f.recordCode(7, "AT");  // a typed one the lookup refuses
             f.m.numberChanged(6, "70");
             f.m.numberChanged(7, "30");
         },
         false, [](F f) { return markOf(f.m.code[7]); }, "There are no managed-stand yield tables for AT"},
        {"broadleaf among conifers", 3,
         [](F f) {
             f.recordCode(7, "DR");
             f.m.numberChanged(6, "70");
             f.m.numberChanged(7, "30");
         },
         false, [](F f) { return markOf(f.m.code[7]); }, "DR cannot be mixed with conifers in a managed stand"},
        {"regen blank", 3, [](F f) { f.m.regen.index = 0; }, false, [](F f) { return markOf(f.m.regen); }, kMsgRegen},
        {"thin to 330", 3,
         [](F f) {
             f.m.thinClicked(true);
             f.m.thinTo.type("330");
         },
         false, [](F f) { return markOf(f.m.thinTo); }, kMsgThinTo330},
        {"thin to 1600", 3,
         [](F f) {
             f.m.thinClicked(true);
             f.m.thinTo.type("1600");
         },
         false, [](F f) { return markOf(f.m.thinTo); }, kMsgThinToInitial},
        {"thin to 1000", 3,
         [](F f) {
             f.m.thinClicked(true);
             f.m.thinTo.type("1000");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        {"thin to 1001", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.thinClicked(true);
             f.m.thinTo.type("1001");
         },
         false, [](F f) { return markOf(f.m.thinTo); },
         "The thin-to density of Douglas-fir (FD) on the coast must lie between 600 and 1,000 stems/ha"},
        {"thin to 599", 3,
         [](F f) {
             f.m.thinClicked(true);
             f.m.thinTo.type("599");
         },
         false, [](F f) { return markOf(f.m.thinTo); },
         "The thin-to density of Douglas-fir (FD) on the coast must lie between 600 and 1,000 stems/ha"
         " (tick Advanced to change it)"},
        {"thin to 800", 3,
         [](F f) {
             f.m.thinClicked(true);
             f.m.thinTo.type("800");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        {"thin to unchecked", 3,
         [](F f) {
             f.m.thinClicked(false);
             f.m.thinTo.type("5");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        // A hidden thin-to box never holds Done, whatever it holds: no
        // number, a fraction, more than the record holds, outside the
        // tables, above the initial density.
        {"thin to unchecked: abc", 3,
         [](F f) {
             f.m.thinClicked(false);
             f.m.thinTo.type("abc");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        {"thin to unchecked: 800.5", 3,
         [](F f) {
             f.m.thinClicked(false);
             f.m.thinTo.type("800.5");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        {"thin to unchecked: 99999999", 3,
         [](F f) {
             f.m.thinClicked(false);
             f.m.thinTo.type("99999999");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        {"thin to unchecked: 1001", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.thinClicked(false);
             f.m.thinTo.type("1001");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        {"thin to unchecked: 1600", 3,
         [](F f) {
             f.m.thinClicked(false);
             f.m.thinTo.type("1600");
         },
         true, [](F f) { return markOf(f.m.thinTo); }, ""},
        // The yield tables of coastal Douglas-fir hold site indices 15 to 40;
        // the run takes whole metres, so a site index past an end that would
        // round to it is refused as well: it would not be the one run.
        {"site index 40", 3, [](F f) { f.m.siteIndex[1].type("40"); }, true,
         [](F f) { return markOf(f.m.siteIndex[1]); }, ""},
        {"site index 40.4", 3, [](F f) { f.m.siteIndex[1].type("40.4"); }, false,
         [](F f) { return markOf(f.m.siteIndex[1]); },
         "Type a whole number (40.4 has 1 decimal): The site index of Douglas-fir (FD) on the coast must lie between "
         "15 and 40"},
        {"site index 40.5", 3, [](F f) { f.m.siteIndex[1].type("40.5"); }, false,
         [](F f) { return markOf(f.m.siteIndex[1]); },
         "Type a whole number (40.5 has 1 decimal): The site index of Douglas-fir (FD) on the coast must lie between "
         "15 and 40"},
        {"site index 14.5", 3, [](F f) { f.m.siteIndex[1].type("14.5"); }, false,
         [](F f) { return markOf(f.m.siteIndex[1]); },
         "Type a whole number (14.5 has 1 decimal): The site index of Douglas-fir (FD) on the coast must lie between "
         "15 and 40"},
        {"site index 15", 3, [](F f) { f.m.siteIndex[1].type("15"); }, true,
         [](F f) { return markOf(f.m.siteIndex[1]); }, ""},
        // A blank site index is marked as missing, without the range.
        {"site index blank", 3, [](F f) { f.m.siteIndex[1].type(""); }, false,
         [](F f) { return markOf(f.m.siteIndex[1]); }, kMsgSiteIndex},
        {"site index 14", 3, [](F f) { f.m.siteIndex[1].type("14"); }, false,
         [](F f) { return markOf(f.m.siteIndex[1]); },
         "The site index of Douglas-fir (FD) on the coast must lie between 15 and 40"},
        {"interior site index 25", 3,
         [](F f) {
             f.ws().CurProject.FIZ = "D";
             f.ws().CurProject.Interior = 1;
             f.m.siteIndex[1].type("25");
         },
         false, [](F f) { return markOf(f.m.siteIndex[1]); },
         "The site index of Douglas-fir (FD) in the interior must lie between 12 and 24"},
        // The blank zone letter is priced on the coast and runs there.
        {"blank zone site index 36", 3,
         [](F f) {
             f.ws().CurProject.FIZ = "";
             f.m.siteIndex[1].type("36");
         },
         true, [](F f) { return markOf(f.m.siteIndex[1]); }, ""},
        {"second row leads", 3,
         [](F f) {
             f.m.numberChanged(6, "40");
             f.choose(7, "Western hemlock");
             f.m.numberChanged(7, "60");
         },
         false, [](F f) { return markOf(f.m.number[6]); }, kMsgFirstLeads},
        {"rows level", 3,
         [](F f) {
             f.m.numberChanged(6, "50");
             f.choose(7, "Western hemlock");
             f.m.numberChanged(7, "50");
         },
         true, [](F f) { return markOf(f.m.number[6]); }, ""},
        {"managed total 90", 3, [](F f) { f.m.numberChanged(6, "90"); }, false,
         [](F f) { return markOf(f.m.total[1]); }, kMsgTotal100},
        {"no timber, no name, no area", 1,
         [](F f) {
             f.m.name.text = "";
             f.m.areaChanged("0");
         },
         true, [](F f) { return markOf(f.m.area); }, ""},
        {"cruised negative volume", 4,
         [](F f) {
             f.m.code[11].text = "FD";
             f.m.numberChanged(11, "-5");
         },
         false, [](F f) { return markOf(f.m.number[11]); }, kMsgNegativeVolume},
        {"cruised volume without code", 4, [](F f) { f.m.numberChanged(12, "50"); }, false,
         [](F f) { return markOf(f.m.code[12]); }, kMsgNoCode},
        {"cruised area 0", 4, [](F f) { f.m.areaChanged("0"); }, false, [](F f) { return markOf(f.m.area); }, kMsgArea},
        // An area that is no number is told so, not that it must exceed 0.
        {"cruised area 1 500", 4, [](F f) { f.m.areaChanged("1 500"); }, false, [](F f) { return markOf(f.m.area); },
         "Enter a number, written like 12.5 or -3."},
        {"cruised area 12.5xyz", 4, [](F f) { f.m.areaChanged("12.5xyz"); }, false,
         [](F f) { return markOf(f.m.area); }, "Enter a number, written like 12.5 or -3."},
        {"managed area empty", 3, [](F f) { f.m.areaChanged(""); }, false, [](F f) { return markOf(f.m.area); },
         "Enter a number."},
        {"unmanaged area 12,5", 2, [](F f) { f.m.areaChanged("12,5"); }, false, [](F f) { return markOf(f.m.area); },
         "Write the number with a point as the decimal mark and no commas, like 12.5."},
        {"cruised volume 1e30", 4,
         [](F f) {
             f.m.code[11].text = "FD";
             f.m.numberChanged(11, "1e30");
         },
         false, [](F f) { return markOf(f.m.number[11]); },
         "A cruised volume must lie between 0 and 100,000,000 m\u00b3"},
        {"cruised age abc", 4,
         [](F f) {
             f.m.age[2].type("abc");
             f.m.ageLostFocus(2);
         },
         false, [](F f) { return markOf(f.m.age[2]); }, "Type a number: The age must lie between 0 and 1,000 years"},
        {"cruised age empty", 4,
         [](F f) {
             f.m.age[2].type("");
             f.m.ageLostFocus(2);
         },
         false, [](F f) { return markOf(f.m.age[2]); }, "Type a number: The age must lie between 0 and 1,000 years"},
        {"cruised volume empty", 4,
         [](F f) {
             f.m.code[11].text = "FD";
             f.m.numberChanged(11, "");
         },
         false, [](F f) { return markOf(f.m.number[11]); },
         "Type a number: A cruised volume must lie between 0 and 100,000,000 m\u00b3"},
        {"cruised age 5000", 4,
         [](F f) {
             f.m.age[2].type("5000");
             f.m.ageLostFocus(2);
         },
         false, [](F f) { return markOf(f.m.age[2]); }, "The age must lie between 0 and 1,000 years"},
        {"typed MAI 150", 4, [](F f) { f.m.mai.type("150"); }, false, [](F f) { return markOf(f.m.mai); },
         "The MAI must lie between 0 and 100 m\u00b3/ha/yr"},
        {"typed MAI -2", 4, [](F f) { f.m.mai.type("-2"); }, false, [](F f) { return markOf(f.m.mai); },
         "The MAI must lie between 0 and 100 m\u00b3/ha/yr"},
        {"estimated MAI", 4, [](F) {}, true, [](F f) { return markOf(f.m.mai); }, ""},
        // An age of 0 typed with no age class leaves the class to choose:
        // the list is marked with why.
        {"age 0 without a class", 2,
         [](F f) {
             f.m.ageClassChosen(0, 0);
             f.m.age[0].type("0");
             f.m.ageLostFocus(0);
         },
         false, [](F f) { return markOf(f.m.ageClass[0]); }, kMsgAgeClass},
        // A whole-number box refuses a fraction, never rounds it.
        {"harvest 99.9 %", 2, [](F f) { f.m.harvPerc.type("99.9"); }, false, [](F f) { return markOf(f.m.harvPerc); },
         "Type a whole number (99.9 has 1 decimal): The harvest percent must lie between 0 and 100 %"},
        {"percent 12.5", 2,
         [](F f) {
             f.m.numberChanged(0, "57.5");
             f.m.numberChanged(1, "42.5");
         },
         false, [](F f) { return markOf(f.m.number[1]); },
         "Type a whole number (42.5 has 1 decimal): A species' percent must lie between 0 and 100 %"},
        {"cc 40.7", 2, [](F f) { f.m.crownClosure.type("40.7"); }, false, [](F f) { return markOf(f.m.crownClosure); },
         "Type a whole number (40.7 has 1 decimal): The crown closure must lie between 0 and 100 %"},
        {"managed percent 0.5", 3, [](F f) { f.m.numberChanged(6, "0.5"); }, false,
         [](F f) { return markOf(f.m.number[6]); },
         "Type a whole number (0.5 has 1 decimal): A species' percent must lie between 0 and 100 %"},
        {"density 1200.5", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.density.type("1200.5");
         },
         false, [](F f) { return markOf(f.m.density); },
         "Type a whole number (1200.5 has 1 decimal): The initial density of planted Douglas-fir (FD) on the coast "
         "must lie between 1,200 and 2,500 stems/ha"},
        // A whole-number refusal names the figure typed and the range the
        // stand's tables hold, not the box's bound.
        {"hemlock density 1200.5", 3,
         [](F f) {
             f.choose(6, "Western hemlock");
             f.m.advancedClicked(true);
             f.m.density.type("1200.5");
         },
         false, [](F f) { return markOf(f.m.density); },
         "Type a whole number (1200.5 has 1 decimal): The initial density of planted Western hemlock (HW) on the "
         "coast must lie between 1,200 and 2,400 stems/ha"},
        {"density 40000", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.density.type("40000");
         },
         false, [](F f) { return markOf(f.m.density); },
         "The initial density of planted Douglas-fir (FD) on the coast must lie between 1,200 and 2,500 stems/ha"},
        {"thin to 800.5", 3,
         [](F f) {
             f.m.advancedClicked(true);
             f.m.thinClicked(true);
             f.m.thinTo.type("800.5");
         },
         false, [](F f) { return markOf(f.m.thinTo); },
         "Type a whole number (800.5 has 1 decimal): The thin-to density of Douglas-fir (FD) on the coast must lie "
         "between 600 and 1,000 stems/ha"},
        {"cruised age 40.7", 4,
         [](F f) {
             f.m.age[2].type("40.7");
             f.m.ageLostFocus(2);
         },
         false, [](F f) { return markOf(f.m.age[2]); },
         "Type a whole number (40.7 has 1 decimal): The age must lie between 0 and 1,000 years"},
        {"cruised volume of 5 decimals", 4,
         [](F f) {
             f.m.code[11].text = "FD";
             f.m.numberChanged(11, "12.34567");
         },
         false, [](F f) { return markOf(f.m.number[11]); },
         "Type at most 4 decimals (12.34567 has 5): A cruised volume must lie between 0 and 100,000,000 m\u00b3"},
    };
    for (const Case& c : cases) {
        Form f;
        if (c.kind == 2)
            f.unmanaged();
        else if (c.kind == 3)
            f.managed();
        else if (c.kind == 4) {
            f.m.include = true;
            f.m.optionClicked(3);
            f.m.areaChanged("10");
            f.m.ageClassChosen(2, 2);  // 30 years
            f.choose(11, "Douglas-fir");
            f.m.numberChanged(11, "300");  // an increment to estimate: 1 m3/ha/yr
        }
        c.change(f);
        const auto action = f.m.done();
        EXPECT_EQ(action != PolygonFormModel::DoneAction::Invalid, c.valid) << c.what;
        const Mark mark = c.field(f);
        if (c.valid) {
            EXPECT_NE(mark.first, FieldColour::Error) << c.what;
        } else {
            EXPECT_EQ(mark.first, FieldColour::Error) << c.what;
            EXPECT_EQ(mark.second, c.tip) << c.what;
            // The message box says why, not only "fix any errors".
            EXPECT_NE(f.m.invalidMessage().find("\n\n" + c.tip), std::string::npos) << c.what;
        }
    }
    // Read-only density boxes that pass take the button face; editable ones white.
    Form f;
    f.managed();
    f.m.done();
    EXPECT_EQ(f.m.density.colour, FieldColour::Form);
    f.m.advancedClicked(true);
    f.m.done();
    EXPECT_EQ(f.m.density.colour, FieldColour::Entry);
}

// The densities are the program's while Advanced is unticked: they follow
// the regeneration and the species to what the yield tables hold, so
// Natural runs. The district's default wins when the tables hold it.
// The MORV input line carries the VAF with two decimals: a typed VAF it
// would change is refused, naming what was typed, and stores nothing; one
// it carries runs as typed. An older file's VAF of more decimals is shown
// as held and refused at Done, which would run it, with the figure the run
// would take.
TEST(PolygonForm, TheVafRunsAsTypedOrIsRefused) {
    const std::string range = "The VAF must be greater than 0 and less than 10";
    const struct {
        const char* typed;
        const char* reason;   // "" when taken
        const char* carried;  // columns 93-96 of the run's line
    } cases[] = {
        {"0.004", "Type at most 2 decimals (0.004 has 3): ", ""},
        {"0.005", "Type at most 2 decimals (0.005 has 3): ", ""},
        {"0.006", "Type at most 2 decimals (0.006 has 3): ", ""},
        {"1.236", "Type at most 2 decimals (1.236 has 3): ", ""},
        {"9.996", "Type at most 2 decimals (9.996 has 3): ", ""},
        {"0.01", "", "0.01"},
        {"1.24", "", "1.24"},
        {"9.99", "", "9.99"},
        {"1.5", "", "1.50"},
    };
    // Read and written in the C form, also under a decimal-comma locale.
    for (int pass = 0; pass < 2; ++pass) {
        std::optional<appkit::testing::CommaLocaleScope> comma;
        if (pass == 1) {
            comma.emplace();
            if (!comma->active()) break;
        }
        for (const auto& c : cases) {
            Form f;
            f.unmanaged();
            f.m.vaf.type(c.typed);
            const auto a = f.m.done();
            if (*c.reason) {
                EXPECT_EQ(a, PolygonFormModel::DoneAction::Invalid) << c.typed;
                EXPECT_EQ(f.m.vaf.colour, FieldColour::Error) << c.typed;
                EXPECT_EQ(f.m.vaf.tip, c.reason + range) << c.typed;
                continue;
            }
            ASSERT_EQ(a, PolygonFormModel::DoneAction::Run) << c.typed << f.m.invalidMessage();
            const std::string line = buildMorvLine(f.ws().CurPolyRec, f.ws().CurProject, 1).text;
            EXPECT_EQ(line.substr(92, 4), c.carried) << c.typed;
        }
    }
    // Held by an older file: shown as held, refused when Done would run it.
    Form f;
    f.unmanaged();
    ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run);
    f.ws().CurPolyRec.VAF = 0.006f;
    f.m.load();
    EXPECT_EQ(f.m.vaf.text, "0.006");
    EXPECT_EQ(f.m.vaf.tip, "keeps 0.006, which cannot be typed here");
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid);
    EXPECT_EQ(f.m.vaf.tip,
              "This polygon's VAF 0.006 would run as 0.01: the MORV run takes at most 2 decimals. "
              "Type the VAF to run.");
    f.m.vaf.type("0.01");
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run);
    EXPECT_EQ(f.ws().CurPolyRec.VAF, 0.01f);
}

// The zone's site index is asked about only while the box shows it: a
// figure the user typed over it, even before leaving the box, is no
// longer the zone's.
TEST(PolygonForm, TheZoneQuestionFollowsOnlyTheShownFigure) {
    Form f;
    f.unmanaged();  // Douglas-fir GOOD on the coast
    ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run);
    f.ws().CurProject.Interior = 1;
    f.m.load();
    ASSERT_NE(f.m.siteIndexFollowQuestion(), "");
    f.m.siteIndex[0].type("30");
    EXPECT_EQ(f.m.siteIndexFollowQuestion(), "");
}

TEST(PolygonForm, NaturalGetsADensityThatRuns) {
    Form f;
    f.ws().BlankPolyRec.InitialDensity = 1600;  // a planting district, thinning to 700
    f.ws().BlankPolyRec.Thin = 1;
    f.ws().BlankPolyRec.ThinToDensity = 700;
    f.ws().CurPolyRec = f.ws().BlankPolyRec;
    f.ws().CurPolyRec.ManagementType = managementKind(LandKind::Managed);
    f.m.load();
    f.interior();
    f.choose(6, "Douglas-fir");
    f.m.numberChanged(6, "100");
    struct Step {
        std::function<void()> act;
        const char* density;
        const char* thinTo;
    };
    const Step steps[] = {
        {[&] { f.m.regenChosen(2); }, "1600", "700"},             // planted interior fir: 1,000-2,000, thinned 600-900
        {[&] { f.m.regenChosen(1); }, "2000", "700"},             // natural: 2,000-5,000
        {[&] { f.m.regenChosen(2); }, "1600", "700"},             // the district's again
        {[&] { f.choose(6, "Lodgepole pine"); }, "1600", "800"},  // pine thins to 800-1,200
        {[&] { f.m.regenChosen(1); }, "4000", "800"},             // natural pine: 4,000-14,000
        {[&] {
             f.choose(6, "Douglas-fir");
             f.m.numberChanged(6, "60");
             f.choose(7, "Lodgepole pine");
             f.m.numberChanged(7, "40");
         },
         "4000", "800"},                               // both: 4,000-5,000
        {[&] { f.m.regenChosen(0); }, "4000", "800"},  // no method: nothing to keep to
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(f.m.density.text, steps[i].density) << i;
        EXPECT_EQ(f.m.thinTo.text, steps[i].thinTo) << i;
    }
    f.m.regenChosen(1);
    f.m.siteClassChosen(1, 2);
    f.m.ageClassChosen(1, 2);
    f.m.areaChanged("3");
    f.m.include = true;
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run) << f.m.invalidMessage();
    // Ticked Advanced: the user's figures stand, and Done says what runs.
    f.m.advancedClicked(true);
    f.m.density.type("2500");
    f.m.regenChosen(2);
    EXPECT_EQ(f.m.density.text, "2500");
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid);
    EXPECT_EQ(f.m.invalidMessage(),
              std::string(kMsgFixErrors) +
                  "\n\nThe initial density of planted Douglas-fir (FD) and Lodgepole pine (PL) in "
                  "the interior must lie between 1,200 and 2,000 stems/ha");
}

// A managed stand of red alder alone mixes no broadleaf with conifers.
TEST(PolygonForm, PureBroadleafStandIsNoMixture) {
    Form f;
    f.managed();
    f.interior();
    f.recordCode(6, "DR");
    f.m.numberChanged(6, "100");
    f.m.done();
    EXPECT_NE(f.m.code[6].colour, FieldColour::Error) << f.m.code[6].tip;
    EXPECT_EQ(f.m.invalidMessage().find("cannot be mixed"), std::string::npos) << f.m.invalidMessage();
}

// Planted interior pine starts at 1,200 stems/ha and its thinnings reach
// 1,200 too: the kept thin-to density stays below the initial one, so the
// form does not refuse its own choice.
TEST(PolygonForm, KeptThinToStaysBelowTheInitialDensity) {
    Form f;
    f.ws().BlankPolyRec.InitialDensity = 1200;
    f.ws().BlankPolyRec.Thin = 1;
    f.ws().BlankPolyRec.ThinToDensity = 1200;
    f.ws().CurPolyRec = f.ws().BlankPolyRec;
    f.ws().CurPolyRec.ManagementType = managementKind(LandKind::Managed);
    f.m.load();
    f.interior();
    f.choose(6, "Lodgepole pine");
    f.m.numberChanged(6, "100");
    f.m.regenChosen(2);
    EXPECT_EQ(f.m.density.text, "1200");
    EXPECT_EQ(f.m.thinTo.text, "1199");
    f.m.siteClassChosen(1, 2);
    f.m.ageClassChosen(1, 2);
    f.m.areaChanged("3");
    f.m.include = true;
    f.m.done();
    EXPECT_NE(f.m.thinTo.colour, FieldColour::Error) << f.m.thinTo.tip;
}

TEST(PolygonForm, FormToRecord) {
    Form f;
    f.unmanaged();
    f.m.areaChanged("10");
    f.m.areaUnitChosen(1);
    f.m.include = false;
    f.m.name.text = "  North slope  ";
    ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run);
    const PolygonRec& p = f.ws().CurPolyRec;
    EXPECT_EQ(p.ManagementType, managementKind(LandKind::Unmanaged, true));  // excluded
    EXPECT_EQ(p.Name.trimmed(), "North slope");
    EXPECT_EQ(p.AreaUnit, 1.0f);
    EXPECT_EQ(p.AreaHa, static_cast<float>(10.0f * 0.404686));
    EXPECT_EQ(p.MORVSpecies[0].raw(), "FD");
    EXPECT_EQ(p.MORVSpecies[2].raw(), "  ");  // assigned blank
    EXPECT_EQ(p.MORVAge, 50);
    EXPECT_EQ(f.ws().CurCurve.StandAge, 50);
    EXPECT_FLOAT_EQ(p.MORVSiteIndex, 36.0f);
    EXPECT_EQ(p.CrownClosure, 75);
    EXPECT_FLOAT_EQ(p.VAF, 1.0f);
    EXPECT_EQ(p.StockingClass, 1);
    EXPECT_EQ(p.OAF1, 15);
}

// The cruised TOTAL and the estimated MAI are blank while a box they are
// worked from holds a text Done refuses, never a figure counting it as 0
// ("12.5xyz" beside 1,500 and 12 showed 1512 and [3.78]); the estimate
// also while the area or the age does. An estimate that cannot be worked
// out from figures read (no volume) still reads [ERR].
TEST(PolygonForm, CruisedLiveFiguresAreBlankWhileABoxIsRefused) {
    Form f;
    f.m.include = true;
    f.m.optionClicked(3);
    f.m.areaChanged("10");
    f.m.age[2].type("40");
    f.m.ageLostFocus(2);
    f.choose(11, "Douglas-fir");
    f.m.numberChanged(11, "1,500");
    f.choose(12, "Western redcedar");
    f.m.numberChanged(12, "12");
    EXPECT_EQ(f.m.total[2].text, "1512");
    EXPECT_EQ(f.m.mai.text, "[3.78]");  // 1,512 / 10 / 40
    f.choose(13, "Western hemlock");
    for (const char* refused : {"12.5xyz", "-1", "100000001", "", "12,5", "1.23456"}) {
        f.m.numberChanged(13, refused);
        EXPECT_EQ(f.m.total[2].text, "") << refused;
        EXPECT_EQ(f.m.mai.text, "") << refused;
    }
    f.m.numberChanged(13, "8");
    EXPECT_EQ(f.m.total[2].text, "1520");
    EXPECT_EQ(f.m.mai.text, "[3.80]");
    // The area or the age refused: the total stands, the estimate is blank.
    for (const char* refused : {"1 500", "12.5xyz", "-3", "200000", ""}) {
        f.m.areaChanged(refused);
        EXPECT_EQ(f.m.total[2].text, "1520") << refused;
        EXPECT_EQ(f.m.mai.text, "") << refused;
    }
    f.m.areaChanged("20");
    EXPECT_EQ(f.m.mai.text, "[1.90]");
    f.m.age[2].type("4o");
    f.m.ageLostFocus(2);
    EXPECT_EQ(f.m.mai.text, "");
    f.m.age[2].type("80");
    f.m.ageLostFocus(2);
    EXPECT_EQ(f.m.mai.text, "[0.95]");
    // Done refuses the blank estimate's box with the refused box's own
    // reason, not with the increment's.
    f.m.numberChanged(13, "12.5xyz");
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid);
    EXPECT_EQ(f.m.number[13].tip, "Type a number: A cruised volume must lie between 0 and 100,000,000 m\u00b3");
    EXPECT_EQ(f.m.number[11].tip, "");
    EXPECT_EQ(f.m.age[2].tip, "");
    // Read, but no estimate can be worked out: [ERR].
    for (std::size_t r : {11u, 12u, 13u}) f.m.numberChanged(static_cast<int>(r), "0");
    EXPECT_EQ(f.m.total[2].text, "0");
    EXPECT_EQ(f.m.mai.text, "[ERR]");
}

// A species panel's TOTAL is blank while one of its percent boxes holds a
// text Done refuses, never a sum counting that box as 0 ("12.5xyz" beside
// 70 showed 70); a blank box is a row not used and counts 0. The check
// covers every box of the panel, not only the one just typed into.
TEST(PolygonForm, SpeciesTotalIsBlankWhileAPercentIsRefused) {
    struct Case {
        int type;  // 2 unmanaged (FD 70 in row 0), 3 managed (FD 100 in row 6)
        int row;
        const char* typed;
        const char* total;
    };
    const Case cases[] = {
        {2, 1, "30", "100"},   {2, 1, "29", "99"},    {2, 1, "", "70"},      {2, 1, "0", "70"},
        {2, 1, "30.0", "100"}, {2, 1, "12.5xyz", ""}, {2, 1, "7,0", ""},     {2, 1, "30.5", ""},
        {2, 1, "-1", ""},      {2, 1, "101", ""},     {2, 1, "abc", ""},     {2, 5, "1 0", ""},
        {3, 7, "5", "105"},    {3, 7, "", "100"},     {3, 7, "12.5xyz", ""}, {3, 10, "100.5", ""},
    };
    for (const Case& c : cases) {
        Form f(c.type);
        if (c.type == 2)
            f.unmanaged();
        else
            f.managed();
        const std::size_t panel = c.type == 2 ? 0 : 1;
        f.m.numberChanged(c.row, c.typed);
        EXPECT_EQ(f.m.total[panel].text, c.total) << c.typed << " in row " << c.row;
        if (std::string(c.total) != "100") {
            EXPECT_EQ(f.m.total[panel].colour, FieldColour::Error) << c.typed << " in row " << c.row;
        }
        // Another box typed into: the refused one still blanks the total.
        const int first = c.type == 2 ? 0 : 6;
        f.m.numberChanged(first, c.type == 2 ? "60" : "90");
        if (std::string(c.total).empty()) {
            EXPECT_EQ(f.m.total[panel].text, "") << c.typed << " in row " << c.row;
        }
        // Mended, the total is back: 60 (+ HW 30 when another row was typed into), or 90.
        f.m.numberChanged(c.row, "");
        const char* mended = c.type == 3 ? "90" : c.row == 1 ? "60" : "90";
        EXPECT_EQ(f.m.total[panel].text, mended) << c.typed << " in row " << c.row;
    }
    // A refused percent of the other panel leaves a panel's total alone.
    Form f(3);
    f.managed();
    f.m.numberChanged(1, "12.5xyz");
    EXPECT_EQ(f.m.total[1].text, "100");
}

TEST(PolygonForm, MaiEstimateAndCruisedCurve) {
    Form f;
    f.m.include = true;
    f.m.optionClicked(3);
    f.m.areaChanged("10");
    f.choose(11, "Douglas-fir");
    f.m.numberChanged(11, "1500");
    f.choose(12, "Western redcedar");
    f.m.numberChanged(12, "500");
    f.m.age[2].type("40");
    f.m.ageLostFocus(2);
    EXPECT_EQ(f.m.total[2].text, "2000");
    EXPECT_EQ(f.m.mai.text, "[5.00]");
    EXPECT_DOUBLE_EQ(f.ws().CurCruise.MAI, -5.0);
    ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Cruise);
    const YieldCurveRec& c = f.ws().CurCurve;
    // 200 x min(a, 120) / 40 m3/ha, split 3:1.
    for (const auto& [a, total] :
         std::vector<std::pair<int, float>>{{0, 0}, {40, 200}, {80, 400}, {120, 600}, {300, 600}}) {
        EXPECT_NEAR(c.Volume[static_cast<std::size_t>(a)][6], total, 1e-3) << a;
        EXPECT_NEAR(c.Volume[static_cast<std::size_t>(a)][0], total * 0.75f, 1e-3) << a;
        EXPECT_NEAR(c.Volume[static_cast<std::size_t>(a)][1], total * 0.25f, 1e-3) << a;
    }
    EXPECT_FLOAT_EQ(c.CulmMAI, 5.0f);
    EXPECT_EQ(c.StandAge, 40);
    // Aged 150: the estimate divides by 120 and the curve is flat from 120.
    f.m.age[2].type("150");
    f.m.ageLostFocus(2);
    EXPECT_EQ(f.m.mai.text, "[1.67]");
    f.m.done();
    EXPECT_NEAR(c.Volume[120][6], 200.0f, 1e-3);
    EXPECT_NEAR(c.Volume[0][6], 0.0f, 1e-3);
    EXPECT_NEAR(c.Volume[300][6], 200.0f, 1e-3);
    // No area: "[ERR]" and an unknown increment, which rises 1 m3/ha a year.
    f.m.areaChanged("0");
    EXPECT_EQ(f.m.mai.text, "[ERR]");
    EXPECT_DOUBLE_EQ(f.ws().CurCruise.MAI, -1.0);
    PolygonRec p;
    p.AreaHa = 10;
    CruiseRec cr = f.ws().CurCruise;
    cr.Age = 40;
    YieldCurveRec u;
    buildCruisedCurve(p, cr, u);
    EXPECT_NEAR(u.Volume[41][6], 201.0f, 1e-3);
    EXPECT_NEAR(u.Volume[39][6], 199.0f, 1e-3);
    // A typed increment stands through later changes (also before Done).
    f.m.areaChanged("10");
    f.m.mai.type("7");
    f.m.numberChanged(11, "1000");
    EXPECT_EQ(f.m.mai.text, "7");
    f.m.done();
    EXPECT_DOUBLE_EQ(f.ws().CurCruise.MAI, 7.0);
}

TEST(PolygonForm, LoadingReplaysTheEntries) {
    Form f;
    PolygonRec& p = f.ws().CurPolyRec;
    p.ManagementType = managementKind(LandKind::Unmanaged);
    p.MORVSpecies[0] = "FD";
    p.MORVPercent[0] = 70;
    p.MORVSpecies[1] = "hw";  // unresolved when it was stored
    p.MORVPercent[1] = 30;
    p.MORVSiteClass = 1;
    p.MORVAgeClass = 3;
    p.CrownClosure = 85;
    p.Area = 12.25f;
    p.VAF = 1.234f;
    CruiseRec& c = f.ws().CurCruise;
    c.MAI = 3.456;  // typed
    c.Age = 40;
    c.AgeClass = 10;
    c.Species[0] = "FD";
    c.Volume[0] = 1000.4;
    f.m.load();
    EXPECT_EQ(f.m.timber, 1);
    EXPECT_TRUE(f.m.include);
    EXPECT_EQ(f.m.code[1].text, "HW");
    EXPECT_EQ(f.m.species[1].index, 2);
    EXPECT_EQ(f.m.siteIndex[0].text, "36");  // from the class
    EXPECT_EQ(f.m.crownClosure.text, "85");  // the stored value, after the species' own
    EXPECT_EQ(f.m.age[0].text, "50");
    EXPECT_EQ(f.m.total[0].colour, FieldColour::Form);
    // Every figure is shown with the decimals it holds ("12.3", "3.46" and
    // "1000" were stored back by a Done with no change).
    EXPECT_EQ(f.m.area.text, "12.25");
    EXPECT_EQ(f.m.vaf.text, "1.234");
    EXPECT_EQ(f.m.mai.text, "3.456");
    EXPECT_EQ(f.m.number[11].text, "1000.4");
    EXPECT_DOUBLE_EQ(c.MAI, 3.456);  // not overwritten by an estimate
    f.m.formToRecord();
    EXPECT_EQ(p.Area, 12.25f);
    EXPECT_EQ(p.VAF, 1.234f);
    EXPECT_EQ(c.MAI, 3.456);
    EXPECT_EQ(c.Volume[0], 1000.4);
    EXPECT_EQ(f.m.age[2].text, "40");
    EXPECT_EQ(PolygonFormModel::arrowTarget(10, true), 6);
    EXPECT_EQ(PolygonFormModel::arrowTarget(6, false), 10);
    EXPECT_EQ(PolygonFormModel::arrowTarget(16, true), 11);
    EXPECT_EQ(PolygonFormModel::arrowTarget(3, true), 4);
}

TEST(PolygonForm, PartialCutForm) {
    // The polygon form's rule: a whole percent from 0 to 100, else refused
    // (-1): a fraction is never rounded ("99.9" made a clear-cut).
    struct {
        bool partial;
        const char* text;
        int stored;
    } cases[] = {{true, "150", -1},  {true, "-5", -1},   {true, "abc", -1},   {true, "100000", -1}, {true, "100.5", -1},
                 {true, "60", 60},   {true, "0", 0},     {true, "100", 100},  {true, "99.6", -1},   {true, "", -1},
                 {true, "  ", -1},   {false, "60", 100}, {false, "150", 100}, {true, "99.9", -1},   {true, "0.5", -1},
                 {true, "12.5", -1}, {true, "33.5", -1}, {true, " 12 ", 12}};
    for (const auto& c : cases) {
        HarvMethModel m;
        m.partial = c.partial;
        m.percentText = c.text;
        EXPECT_EQ(m.result().value_or(-1), c.stored) << c.text;
    }
    EXPECT_FALSE(HarvMethModel::load(100).partial);
    EXPECT_TRUE(HarvMethModel::load(60).partial);
    EXPECT_EQ(HarvMethModel::load(60).percentText, "60");
}

TEST(PolygonForm, InformationButton) {
    Form f;
    const std::string doc = bkftest::programFolder() + "Doc/";
    f.choose(0, "Douglas-fir");      // fd_info.pdf, installed
    f.choose(1, "Western hemlock");  // no document, a web page
    auto a = f.m.infoAction(0, true, doc);
    EXPECT_EQ(a.kind, PolygonFormModel::InfoAction::OpenFile);
    EXPECT_EQ(a.text, doc + "fd_info.pdf");
    a = f.m.infoAction(1, true, doc);
    EXPECT_EQ(a.kind, PolygonFormModel::InfoAction::Message);
    EXPECT_EQ(a.text, "File not found: " + doc);
    a = f.m.infoAction(1, false, doc);
    EXPECT_EQ(a.kind, PolygonFormModel::InfoAction::OpenUrl);
    EXPECT_EQ(a.text, "https://example.org/species/hemlock");
    // A document name with folder parts is never opened.
    f.ws().SpeciesTable[1].DocFile = "../../bin/sh";
    EXPECT_EQ(f.m.infoAction(0, true, doc).kind, PolygonFormModel::InfoAction::Message);
    EXPECT_EQ(f.m.infoAction(2, true, doc).kind, PolygonFormModel::InfoAction::None);
}

// A cruised curve grows by its increment: typed, or estimated from the
// volume, the area and the age. Without one (age 0 or no volume, "[ERR]")
// Done refuses and says why, where the curve would otherwise grow by an
// invented 1 m3/ha a year. An estimate of exactly 1 m3/ha/yr (held as -1,
// as an unknown one) is an increment like any other.
TEST(PolygonForm, ACruiseWithNoIncrementIsRefused) {
    struct Case {
        const char* what;
        const char* volume;
        const char* age;
        const char* typedMai;  // typed under Advanced, or none
        bool valid;
        int markedRow;  // -1 the age box, 11 the first volume; 0 none
        const char* tip;
        float atAge10;  // the curve's total at 10 years (m3/ha) when valid
    } cases[] = {
        {"age 0", "300", "0", nullptr, false, -1, kMsgCruisedAgeForMai, 0},
        {"no volume", "0", "30", nullptr, false, 11, kMsgCruisedVolumeForMai, 0},
        {"age 0 with a typed MAI", "300", "0", "2", true, 0, "", 30 + 10 * 2},
        {"no volume with a typed MAI", "0", "30", "2", true, 0, "", 0},  // no species share to grow
        {"an estimate of 1.00", "1200", "120", nullptr, true, 0, "", 10},
        {"an estimate of 2.50", "300", "12", nullptr, true, 0, "", 25},
    };
    for (const Case& c : cases) {
        Form f;
        f.m.include = true;
        f.m.optionClicked(3);
        f.m.areaChanged("10");
        f.choose(11, "Douglas-fir");
        f.m.numberChanged(11, c.volume);
        if (c.typedMai) {
            f.m.advancedClicked(true);
            f.m.mai.type(c.typedMai);
        }
        f.m.age[2].type(c.age);
        f.m.ageLostFocus(2);
        const auto action = f.m.done();
        EXPECT_EQ(action == PolygonFormModel::DoneAction::Cruise, c.valid) << c.what;
        if (c.valid) {
            EXPECT_NEAR(f.ws().CurCurve.Volume[10][6], c.atAge10, 1e-3) << c.what;
            continue;
        }
        const TextCtl& box = c.markedRow < 0 ? f.m.age[2] : f.m.number[static_cast<std::size_t>(c.markedRow)];
        EXPECT_EQ(box.colour, FieldColour::Error) << c.what;
        EXPECT_EQ(box.tip, c.tip) << c.what;
        EXPECT_NE(f.m.invalidMessage().find(std::string("\n\n") + c.tip), std::string::npos) << c.what;
    }
}

// A box the user has not edited since the program wrote the record's figure
// into it keeps that figure on Done, even one the box would refuse as typed
// (an older file's); the same characters typed over it are read and
// checked. Writing a box again (loading) clears its edit.
// The working copies of the polygon and its cruise as a file holds them.
std::string recordBytes(const Workspace& ws) {
    ByteWriter w;
    write(w, ws.CurPolyRec);
    write(w, ws.CurCruise);
    return w.data();
}

TEST(PolygonForm, AnUneditedBoxKeepsItsFigureAndATypedOneIsRead) {
    using Box = TextCtl& (*)(PolygonFormModel&);
    struct Case {
        const char* what;
        int kind;  // 1 unmanaged, 2 managed, 3 cruised
        void (*plant)(Workspace&);
        Box box;
        const char* shown;
        bool kept;           // Done with no edit takes it
        const char* note;    // the box's tooltip on opening
        const char* reason;  // the tooltip once the text is typed over it
    } cases[] = {
        // A figure the run would carry otherwise: said at opening, refused
        // at Done (which would run it).
        {"an unmanaged site index of two decimals", 1,
         [](Workspace& ws) { ws.CurPolyRec.MORVSiteClass = 5, ws.CurPolyRec.MORVSiteIndex = 27.25f; },
         [](PolygonFormModel& m) -> TextCtl& { return m.siteIndex[0]; }, "27.25", false,
         "keeps 27.25, which cannot be typed here",
         "Type at most one decimal (27.25 has 2): The site index must be greater than 0 and at most 70 m"},
        // The run carries one decimal up to 70 m: beyond, it cannot run.
        {"an unmanaged site index beyond what the run carries", 1,
         [](Workspace& ws) { ws.CurPolyRec.MORVSiteClass = 5, ws.CurPolyRec.MORVSiteIndex = 75.5f; },
         [](PolygonFormModel& m) -> TextCtl& { return m.siteIndex[0]; }, "75.5", false,
         "keeps 75.5, which cannot be typed here", "The site index must be greater than 0 and at most 70 m"},
        // Douglas-fir's tables on the coast hold 15 to 40 m; 40.4 would run
        // on 40, 27.25 on 27.
        {"a managed site index beyond the tables by a fraction", 2,
         [](Workspace& ws) { ws.CurPolyRec.GROVASiteClass = 5, ws.CurPolyRec.GROVASiteIndex = 40.4f; },
         [](PolygonFormModel& m) -> TextCtl& { return m.siteIndex[1]; }, "40.4", false,
         "keeps 40.4, which cannot be typed here",
         "Type a whole number (40.4 has 1 decimal): The site index of Douglas-fir (FD) on the coast must lie between "
         "15 and 40"},
        {"a managed site index whose metres lie beyond the tables", 2,
         [](Workspace& ws) { ws.CurPolyRec.GROVASiteClass = 5, ws.CurPolyRec.GROVASiteIndex = 41.5f; },
         [](PolygonFormModel& m) -> TextCtl& { return m.siteIndex[1]; }, "41.5", false,
         "keeps 41.5, which cannot be typed here",
         "Type a whole number (41.5 has 1 decimal): The site index of Douglas-fir (FD) on the coast must lie between "
         "15 and 40"},
        {"a managed site index of a fraction within the tables", 2,
         [](Workspace& ws) { ws.CurPolyRec.GROVASiteClass = 5, ws.CurPolyRec.GROVASiteIndex = 27.25f; },
         [](PolygonFormModel& m) -> TextCtl& { return m.siteIndex[1]; }, "27.25", false,
         "keeps 27.25, which cannot be typed here",
         "Type a whole number (27.25 has 2 decimals): The site index of Douglas-fir (FD) on the coast must lie between "
         "15 "
         "and 40"},
        {"a managed site index that can be typed", 2,
         [](Workspace& ws) { ws.CurPolyRec.GROVASiteClass = 5, ws.CurPolyRec.GROVASiteIndex = 27.0f; },
         [](PolygonFormModel& m) -> TextCtl& { return m.siteIndex[1]; }, "27", true, "", ""},
        {"a cruised volume of five decimals", 3,
         [](Workspace& ws) {  // with the total it makes and a typed MAI (an estimate would follow it)
             ws.CurCruise.Volume[0] = ws.CurCruise.TotalVolume = 300.12345;
             ws.CurCruise.MAI = 2;
         },

         [](PolygonFormModel& m) -> TextCtl& { return m.number[11]; }, "300.12345", true,
         "keeps 300.12345, which cannot be typed here",
         "Type at most 4 decimals (300.12345 has 5): A cruised volume must lie between 0 and 100,000,000 m\u00b3"},
        {"a typed MAI of five decimals", 3, [](Workspace& ws) { ws.CurCruise.MAI = 2.12345; },
         [](PolygonFormModel& m) -> TextCtl& { return m.mai; }, "2.12345", true,
         "keeps 2.12345, which cannot be typed here",
         "Type at most 4 decimals (2.12345 has 5): The MAI must lie between 0 and 100 m\u00b3/ha/yr"},
    };
    for (const Case& c : cases) {
        Form f;
        if (c.kind == 1) f.unmanaged();
        if (c.kind == 2) f.managed();
        if (c.kind == 3) {
            f.m.include = true;
            f.m.optionClicked(3);
            f.m.areaChanged("10");
            f.choose(11, "Douglas-fir");
            f.m.numberChanged(11, "300");
            f.m.age[2].type("30");
            f.m.ageLostFocus(2);
        }
        ASSERT_NE(f.m.done(), PolygonFormModel::DoneAction::Invalid) << c.what << f.m.invalidMessage();
        c.plant(f.ws());
        const Workspace planted = f.ws();
        f.m.load();
        TextCtl& box = c.box(f.m);
        EXPECT_EQ(box.text, c.shown) << c.what;
        EXPECT_FALSE(box.edited) << c.what;
        EXPECT_EQ(box.tip, c.note) << c.what;
        // The Enter key reaches Done through the box's leaving reaction.
        if (&box == &f.m.siteIndex[0] || &box == &f.m.siteIndex[1])
            f.m.siteIndexLostFocus(&box == &f.m.siteIndex[0] ? 0 : 1);
        const bool taken = f.m.done() != PolygonFormModel::DoneAction::Invalid;
        EXPECT_EQ(taken, c.kept) << c.what << f.m.invalidMessage();
        if (c.kept) {
            EXPECT_EQ(recordBytes(f.ws()), recordBytes(planted)) << c.what;
            EXPECT_EQ(box.tip, c.note) << c.what;
        }
        box.type(c.shown);
        EXPECT_TRUE(box.edited) << c.what;
        const int b = &box == &f.m.siteIndex[0] ? 0 : &box == &f.m.siteIndex[1] ? 1 : -1;
        if (b >= 0) {
            f.m.siteIndexLostFocus(b);
            f.m.siteClassChosen(b, 5);  // Custom chosen again: the typed text stays typed
        }
        const bool typedTaken = f.m.done() != PolygonFormModel::DoneAction::Invalid;
        EXPECT_EQ(typedTaken, std::string(c.reason).empty()) << c.what;
        if (!typedTaken) {
            EXPECT_NE(box.tip.find(c.reason), std::string::npos) << c.what << ": " << box.tip;
        }
        if (b >= 0) {
            f.m.siteClassChosen(b, 1);
            EXPECT_FALSE(box.edited) << c.what << ": the site class writes the box";
            box.type(c.shown);
        }
        f.m.load();
        EXPECT_FALSE(box.edited) << c.what << ": loading writes the box";
    }
}

// The figures Done works out from the entries are held to the bounds a
// project file is read with, each refused on the box that gives it: the
// hectares of an area whose unit alone changed, and an age that leaves the
// project's years till harvest beyond what a harvest age can hold. The age
// is judged as typed for this polygon, in place of its stored one: lowering
// the age that breaks the years mends them.
TEST(PolygonForm, FiguresWorkedOutAtDoneAreHeldToTheirBounds) {
    Form f;
    f.unmanaged();
    f.m.areaUnitChosen(1);
    f.m.areaChanged("200000");  // acres: 80,937 ha
    f.m.ageClassChosen(0, 10);  // Custom Age ->
    f.m.age[0].type("1000");
    f.m.ageLostFocus(0);
    ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run) << f.m.invalidMessage();
    Workspace& ws = f.ws();
    const int i = ws.addPolygon();
    ws.Polygons[static_cast<std::size_t>(i)] = ws.CurPolyRec;
    ws.CurPolyIndex = static_cast<int16_t>(i);
    ASSERT_EQ(ws.Polygons[1].MORVAge, 1000);

    struct Case {
        const char* what;
        int years;  // the project's years till harvest
        std::function<void(PolygonFormModel&)> change;
        bool valid;
        std::function<const TextCtl&(PolygonFormModel&)> box;
        std::string tip;
    };
    auto area = [](PolygonFormModel& m) -> const TextCtl& { return m.area; };
    auto age = [](PolygonFormModel& m) -> const TextCtl& { return m.age[0]; };
    auto typeAge = [](const char* text) {
        return [text](PolygonFormModel& m) {
            m.age[0].type(text);
            m.ageLostFocus(0);
        };
    };
    const Case cases[] = {
        {"the unit alone switched to ha", 0, [](PolygonFormModel& m) { m.areaUnitChosen(0); }, false, area,
         "The area must lie between 0 and 100,000 ha"},
        // 200,000 acres can be typed in acres: no note of a figure kept.
        {"nothing changed", 0, [](PolygonFormModel&) {}, true, area, ""},
        // 32,767 less the age of 1,000 leaves 31,767 years.
        {"the years within what the age leaves", 31767, [](PolygonFormModel&) {}, true, age, ""},
        {"the years beyond the stored age, the age left", 32000, [](PolygonFormModel&) {}, false, age,
         "With this age, the project's 32,000 years till harvest are too many: The years till harvest must lie "
         "between 0 and 31,767 years."},
        {"the stored age lowered under years it breaks", 32000, typeAge("700"), true, age, ""},
        {"the stored age lowered, not enough", 32000, typeAge("768"), false, age,
         "With this age, the project's 32,000 years till harvest are too many: The years till harvest must lie "
         "between 0 and 31,999 years."},
    };
    const Workspace stored = ws;
    for (const Case& c : cases) {
        ws = stored;
        ws.HarvestYears = static_cast<int16_t>(c.years);
        PolygonFormModel m{ws};
        m.load();
        c.change(m);
        const auto action = m.done();
        EXPECT_EQ(action != PolygonFormModel::DoneAction::Invalid, c.valid) << c.what << ": " << m.invalidMessage();
        const TextCtl& box = c.box(m);
        EXPECT_EQ(box.colour == FieldColour::Error, !c.valid) << c.what;
        EXPECT_EQ(box.tip, c.tip) << c.what;
    }
}

namespace {

// The fields of the two input lines that carry a figure of a polygon form
// box, as the lines' layouts place them (named here, not taken from the
// form's list), each with a figure its box holds with every decimal it
// takes: the unmanaged (MORV) line's six percents, crown closure, VAF and
// site index; the managed (GROVA) line's five percents, site index (and its
// copy), densities and adjustment factors. The adjustment factors' boxes
// take no typing: they show the record's figures.
struct LineSlot {
    const char* what;
    bool morv;
    TextCtl& (*box)(PolygonFormModel&);
    LineField field;
    const char* figure;
    void (*held)(PolygonRec&) = nullptr;  // a box that takes no typing: the record's figure
};
using Model = PolygonFormModel;
const LineSlot kLineSlots[] = {
    {"MORV percent 1", true, [](Model& m) -> TextCtl& { return m.number[0]; }, {20, 3}, "50"},
    {"MORV percent 2", true, [](Model& m) -> TextCtl& { return m.number[1]; }, {29, 3}, "50"},
    {"MORV percent 3", true, [](Model& m) -> TextCtl& { return m.number[2]; }, {38, 3}, "50"},
    {"MORV percent 4", true, [](Model& m) -> TextCtl& { return m.number[3]; }, {47, 3}, "50"},
    {"MORV percent 5", true, [](Model& m) -> TextCtl& { return m.number[4]; }, {56, 3}, "50"},
    {"MORV percent 6", true, [](Model& m) -> TextCtl& { return m.number[5]; }, {65, 3}, "50"},
    {"MORV crown closure", true, [](Model& m) -> TextCtl& { return m.crownClosure; }, {70, 3}, "55"},
    {"MORV VAF", true, [](Model& m) -> TextCtl& { return m.vaf; }, {93, 4}, "5.55"},
    {"MORV site index", true, [](Model& m) -> TextCtl& { return m.siteIndex[0]; }, {99, 4}, "35.5"},
    {"GROVA percent 1", false, [](Model& m) -> TextCtl& { return m.number[6]; }, {54, 3}, "50"},
    {"GROVA percent 2", false, [](Model& m) -> TextCtl& { return m.number[7]; }, {58, 3}, "50"},
    {"GROVA percent 3", false, [](Model& m) -> TextCtl& { return m.number[8]; }, {62, 3}, "50"},
    {"GROVA percent 4", false, [](Model& m) -> TextCtl& { return m.number[9]; }, {66, 3}, "50"},
    {"GROVA percent 5", false, [](Model& m) -> TextCtl& { return m.number[10]; }, {70, 3}, "50"},
    {"GROVA site index", false, [](Model& m) -> TextCtl& { return m.siteIndex[1]; }, {5, 3}, "35"},
    {"GROVA site index again", false, [](Model& m) -> TextCtl& { return m.siteIndex[1]; }, {74, 3}, "35"},
    {"GROVA initial density", false, [](Model& m) -> TextCtl& { return m.density; }, {17, 5}, "1500"},
    {"GROVA thin-to density", false, [](Model& m) -> TextCtl& { return m.thinTo; }, {23, 5}, "800"},
    {"GROVA OAF 1",
     false,
     [](Model& m) -> TextCtl& { return m.oaf[0]; },
     {31, 2},
     "20",
     [](PolygonRec& p) { p.OAF1 = 20; }},
    {"GROVA OAF 2",
     false,
     [](Model& m) -> TextCtl& { return m.oaf[1]; },
     {35, 2},
     "7",
     [](PolygonRec& p) { p.OAF2 = 7; }},
};

std::string lineOf(Form& f, bool morv) {
    f.m.formToRecord();
    const PolygonRec& p = f.ws().CurPolyRec;
    return morv ? buildMorvLine(p, f.ws().CurProject, 1).text : buildGrovaLine(p, f.ws().CurProject, 1).text;
}

}  // namespace

// Every box whose figure a yield model's input line carries holds only what
// its field carries: a figure typed with every decimal the box takes (or
// held, where it takes no typing) goes into its field as the box shows it.
// Done's checks of what a line carries walk the form's own list of such
// boxes: it lists each of them.
TEST(PolygonForm, EveryFieldOfAnInputLineHoldsTheFigureItsBoxShows) {
    for (const LineSlot& s : kLineSlots) {
        Form f;
        if (s.held) {
            s.held(f.ws().CurPolyRec);
            f.m.load();
        }
        f.lineReady(s.morv);
        TextCtl& box = s.box(f.m);
        if (!s.held) {
            box.type(s.figure);
            // A percent box is one of the rows, edited as a row is.
            for (int r = 0; r < kRows; ++r)
                if (&box == &f.m.number[static_cast<std::size_t>(r)]) f.m.numberChanged(r, s.figure);
            for (int k = 0; k < 2; ++k)
                if (&box == &f.m.siteIndex[static_cast<std::size_t>(k)]) f.m.siteIndexLostFocus(k);
        }
        EXPECT_EQ(box.text, s.figure) << s.what;
        EXPECT_EQ(TrimFixStr(fieldText(lineOf(f, s.morv), s.field)), s.figure) << s.what;
        const auto listed = f.m.lineBoxes();
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&](const auto& b) {
                                    return b.box == &box &&
                                           b.line == (s.morv ? Model::ModelLine::Morv : Model::ModelLine::Grova);
                                }))
            << s.what << ": Done's checks of the line's figures miss its box";
    }
}

namespace {
// The id of a box of the form, as the window names its edit ("txtArea",
// "txtSpeciesPercent_6").
std::string boxId(PolygonFormModel& m, const TextCtl* box) {
    const std::pair<const TextCtl*, const char*> single[] = {
        {&m.name, "txtName"},         {&m.area, "txtArea"},
        {&m.harvPerc, "txtHarvPerc"}, {&m.crownClosure, "txtCrownClosure"},
        {&m.vaf, "txtVAF"},           {&m.density, "txtDensity"},
        {&m.thinTo, "txtThinTo"},     {&m.mai, "txtMAI"}};
    for (const auto& [b, id] : single)
        if (b == box) return id;
    auto in = [&](const auto& boxes, const char* id) -> std::string {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (&boxes[i] == box) return id + ("_" + std::to_string(i));
        return "";
    };
    for (const std::string& id : {in(m.code, "txtCode"), in(m.number, "txtSpeciesPercent"), in(m.age, "txtAge"),
                                  in(m.siteIndex, "txtSiteIndex"), in(m.oaf, "txtOAF")})
        if (!id.empty()) return id;
    return "a box of textBoxes() that this test does not name";
}
}  // namespace

// The table above is whole: a figure written into any other box, one that
// takes no typing too, leaves the line of the land kind's model as it was.
// (The species code boxes hold names, not figures: the line carries them
// as written.)
TEST(PolygonForm, NoOtherBoxPutsAFigureIntoAnInputLine) {
    for (const bool morv : {true, false}) {
        Form probe;
        const std::size_t count = probe.m.textBoxes().size();
        for (std::size_t i = 0; i < count; ++i) {
            Form f;
            f.lineReady(morv);
            TextCtl* box = f.m.textBoxes()[i];
            if (std::any_of(std::begin(kLineSlots), std::end(kLineSlots),
                            [&](const LineSlot& s) { return s.morv == morv && &s.box(f.m) == box; }))
                continue;
            if (std::any_of(f.m.code.begin(), f.m.code.end(), [&](const TextCtl& c) { return &c == box; })) continue;
            const std::string before = lineOf(f, morv);
            box->type("7");
            EXPECT_EQ(lineOf(f, morv), before) << (morv ? "MORV" : "GROVA") << ", " << boxId(f.m, box) << " \""
                                               << box->text << "\": its figure goes into the line unnamed";
        }
    }
}

// A figure of the record that its line cannot hold whole (an older file's
// OAF of 100 in a field of two columns) is never cut: Done refuses it on
// its box, or among its reasons for a figure of the project, naming the
// figure and what it would run as; the record keeps it.
TEST(PolygonForm, AFigureItsLineCannotHoldIsRefusedNamingBoth) {
    struct Case {
        const char* what;
        bool morv;
        void (*hold)(Workspace&);
        TextCtl* (*box)(Model&);  // none: a figure of the project
        const char* reason;       // "" when it runs
    };
    const Case cases[] = {
        {"OAF 1 of 99", false, [](Workspace& ws) { ws.CurPolyRec.OAF1 = 99; }, [](Model& m) { return &m.oaf[0]; }, ""},
        {"OAF 1 of 100", false, [](Workspace& ws) { ws.CurPolyRec.OAF1 = 100; }, [](Model& m) { return &m.oaf[0]; },
         "This polygon's OAF 1 100 does not fit its 2 columns (31-32) of the GROVA input line: cut to fit, it would "
         "run as 10."},
        {"OAF 2 of -50", false, [](Workspace& ws) { ws.CurPolyRec.OAF2 = -50; }, [](Model& m) { return &m.oaf[1]; },
         "This polygon's OAF 2 -50 does not fit its 2 columns (35-36) of the GROVA input line: cut to fit, it would "
         "run as -5."},
        {"VAF of 25.75", true, [](Workspace& ws) { ws.CurPolyRec.VAF = 25.75f; }, [](Model& m) { return &m.vaf; },
         "This polygon's VAF 25.75 does not fit its 4 columns (93-96) of the MORV input line: cut to fit, it would "
         "run as 25.7."},
        {"crown closure of 1000", true, [](Workspace& ws) { ws.CurPolyRec.CrownClosure = 1000; },
         [](Model& m) { return &m.crownClosure; },
         "This polygon's crown closure 1000 does not fit its 3 columns (70-72) of the MORV input line: cut to fit, "
         "it would run as 100."},
        {"utilization of 1000", false, [](Workspace& ws) { ws.CurProject.Utilization = 1000.0f; },
         [](Model&) -> TextCtl* { return nullptr; },
         "The project's utilization 1000.0 does not fit its 5 columns (11-15) of the GROVA input line: cut to fit, it "
         "would run as 1000."},
    };
    for (const Case& c : cases) {
        Form f;
        c.morv ? f.unmanaged() : f.managed();
        ASSERT_EQ(f.m.done(), Model::DoneAction::Run) << c.what << f.m.invalidMessage();
        c.hold(f.ws());
        const std::string held = recordBytes(f.ws());
        f.m.load();
        const auto action = f.m.done();
        TextCtl* box = c.box(f.m);
        if (!*c.reason) {
            EXPECT_EQ(action, Model::DoneAction::Run) << c.what << f.m.invalidMessage();
            continue;
        }
        EXPECT_EQ(action, Model::DoneAction::Invalid) << c.what;
        EXPECT_NE(f.m.invalidMessage().find(c.reason), std::string::npos) << c.what << ": " << f.m.invalidMessage();
        if (box) {
            EXPECT_EQ(box->colour, FieldColour::Error) << c.what;
            EXPECT_EQ(box->tip, c.reason) << c.what;
        }
        EXPECT_EQ(recordBytes(f.ws()), held) << c.what << ": the refused Done kept the record as it was";
    }
}

// An older file's figure with more decimals than its line carries is said
// when the form opens (the box's note) and refused at Done, which would run
// it, with the figure the run would take; typed again as the line carries
// it, it runs.
TEST(PolygonForm, AHeldFigureTheRunWouldChangeIsSaidAndRefused) {
    const struct {
        bool managed;
        float held;
        const char* shown;
        const char* tip;
        const char* typed;
    } cases[] = {
        {true, 30.4f, "30.4",
         "This polygon's site index 30.4 would run as 30: the GROVA run takes whole numbers. Type the site index to "
         "run.",
         "30"},
        {true, 40.4f, "40.4",
         "This polygon's site index 40.4 would run as 40: the GROVA run takes whole numbers. Type the site index to "
         "run.",
         "40"},
        {false, 27.25f, "27.25",
         "This polygon's site index 27.25 would run as 27.3: the MORV run takes at most one decimal. Type the site "
         "index to run.",
         "27.3"},
    };
    for (const auto& c : cases) {
        Form f;
        const std::size_t b = c.managed ? 1 : 0;
        c.managed ? f.managed() : f.unmanaged();
        ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run) << c.shown << f.m.invalidMessage();
        PolygonRec& p = f.ws().CurPolyRec;
        (c.managed ? p.GROVASiteClass : p.MORVSiteClass) = 5;  // Custom Site Index
        (c.managed ? p.GROVASiteIndex : p.MORVSiteIndex) = c.held;
        f.m.load();
        EXPECT_EQ(f.m.siteIndex[b].text, c.shown);
        EXPECT_EQ(f.m.siteIndex[b].tip, std::string("keeps ") + c.shown + ", which cannot be typed here");
        EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid) << c.shown;
        EXPECT_EQ(f.m.siteIndex[b].colour, FieldColour::Error) << c.shown;
        EXPECT_EQ(f.m.siteIndex[b].tip, c.tip);
        EXPECT_NE(f.m.invalidMessage().find(c.tip), std::string::npos) << c.shown;
        EXPECT_EQ((c.managed ? p.GROVASiteIndex : p.MORVSiteIndex), c.held) << "the refused Done kept the figure";
        f.m.siteIndex[b].type(c.typed);
        f.m.siteIndexLostFocus(static_cast<int>(b));
        ASSERT_EQ(f.m.done(), PolygonFormModel::DoneAction::Run) << c.typed << f.m.invalidMessage();
        const std::string line = c.managed ? buildGrovaLine(p, f.ws().CurProject, 1).text
                                           : buildMorvLine(p, f.ws().CurProject, 1).text;
        EXPECT_EQ(TrimFixStr(fieldText(line, c.managed ? kGrovaSiteIndexField : kMorvSiteIndexField)), c.typed);
    }
    // A typed fraction of a metre is refused, never run on whole metres.
    Form f;
    f.managed();
    f.m.siteIndex[1].type("30.4");
    f.m.siteIndexLostFocus(1);
    EXPECT_EQ(f.m.done(), PolygonFormModel::DoneAction::Invalid);
    EXPECT_EQ(f.m.siteIndex[1].tip,
              "Type a whole number (30.4 has 1 decimal): The site index of Douglas-fir (FD) on the coast must lie "
              "between 15 and 40");
}
