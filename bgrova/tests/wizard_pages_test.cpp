// The rules of the wizard's pages, driven from tables of control texts and
// check states: the column rows, the species, stand, thinning,
// fertilisation and retention pages' checks and stores, the zone chain, the
// retention method table, the custom layout flags, the table range and the
// mapping texts.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "comma_locale.h"
#include "wizard_pages.h"

namespace {

struct Controls {
    std::map<int, std::string> texts;
    std::set<int> checks;
    std::set<int> hidden;
    PageControls Get() const {
        return PageControls{[this](int id) {
                                auto it = texts.find(id);
                                return it == texts.end() ? std::string() : it->second;
                            },
                            [this](int id) { return checks.count(id) != 0; },
                            [this](int id) { return hidden.count(id) == 0; }};
    }
};

ColumnRange R(int used, int start, int end) {
    return ColumnRange{static_cast<std::int16_t>(used), static_cast<std::int16_t>(start),
                       static_cast<std::int16_t>(end)};
}
bool Same(const ColumnRange& a, const ColumnRange& b) {
    return a.used == b.used && a.start == b.start && a.end == b.end;
}
#define EXPECT_RANGE(a, u, s, e) \
    EXPECT_TRUE(Same((a), R(u, s, e))) << #a << " = " << (a).used << "," << (a).start << "," << (a).end

BatchRcd Blank() {
    BatchRcd s = MakeDefaultBatchRcd();
    for (int f = 0; f < INPUT_FIELD_COUNT; ++f) SetInputFieldRange(s, f, ColumnRange{0, -1, -1});
    return s;
}

TEST(WizardColumnRows, TheGenericCheckFromATable) {
    const struct {
        const char* start;
        const char* end;
        bool oneColumn;
        const char* message;
    } cases[] = {
        {"", "", false, "Start column value for FIZ cannot be less than 1"},
        {"12a", "14", false, "Non-number in start column field of FIZ: a column is a whole number from 1 to 511"},
        {"12", "x", false, "Non-number in end column field of FIZ: a column is a whole number from 1 to 511"},
        // A decimal, in either form, is no column: the box says what it takes.
        {"12", "8.5", false, "Non-number in end column field of FIZ: a column is a whole number from 1 to 511"},
        {"12", "12,5", false, "Non-number in end column field of FIZ: a column is a whole number from 1 to 511"},
        {"8.5", "12", false, "Non-number in start column field of FIZ: a column is a whole number from 1 to 511"},
        {" 12", "14", false, ""},
        {"511", "511", false, ""},
        {"12", "512", false, "End column value for FIZ cannot be greater than 511"},
        {"512", "", true, "Start column value for FIZ cannot be greater than 511"},
        {"14", "12", false, "Invalid column range for FIZ: its end column (12) comes before its start column (14)"},
        {"7", "", true, ""},  // a one-column row needs its start only
        {"7", "", false, "End column value for FIZ cannot be less than 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "/" + c.end);
        Controls k;
        k.texts = {{1, c.start}, {2, c.end}};
        const ColumnRow row{34, 1, c.oneColumn ? 0 : 2, true};
        EXPECT_EQ(CheckColumnRows({row}, k.Get()), c.message);
    }
    // An inactive row is not checked; its stored form is (0, -1, -1) when empty.
    Controls k;
    EXPECT_EQ(CheckColumnRows({ColumnRow{34, 1, 2, false}}, k.Get()), "");
    EXPECT_RANGE(ReadColumnRow(ColumnRow{34, 1, 2, false}, k.Get()), 0, -1, -1);
    k.texts = {{1, "1"}, {2, "3"}};
    EXPECT_RANGE(ReadColumnRow(ColumnRow{34, 1, 2, true}, k.Get()), 1, 0, 2);
    EXPECT_RANGE(ReadColumnRow(ColumnRow{34, 1, 0, true}, k.Get()), 1, 0, 0);
}

TEST(WizardStandPage, ZoneChain) {
    using V = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(StandBoxCascade(STAND_BREAKAGE, true), (V{{STAND_DECAY, true}, {STAND_WASTE, true}, {STAND_BEC, true}}));
    EXPECT_EQ(StandBoxCascade(STAND_BEC, false),
              (V{{STAND_DECAY, false}, {STAND_WASTE, false}, {STAND_BREAKAGE, false}, {STAND_ARMILLARIA, false}}));
    EXPECT_EQ(StandBoxCascade(STAND_DECAY, false), (V{{STAND_WASTE, false}, {STAND_BREAKAGE, false}}));
    EXPECT_EQ(StandBoxCascade(STAND_WASTE, true), (V{{STAND_DECAY, true}, {STAND_BEC, true}}));  // breakage untouched
    EXPECT_EQ(StandBoxCascade(STAND_WASTE, false), (V{{STAND_BREAKAGE, false}}));
    EXPECT_EQ(StandBoxCascade(STAND_ARMILLARIA, true), (V{{STAND_BEC, true}}));
    EXPECT_TRUE(StandBoxCascade(STAND_ARMILLARIA, false).empty());
    EXPECT_TRUE(StandBoxCascade(17000, true).empty());
}

TEST(WizardStandPage, SwitchesFirstThenRowsThenStore) {
    BatchRcd s = Blank();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    Controls k;
    // Thinning switched on, finishing without its columns: the switches
    // stand, the message names the thinning.
    k.checks = {STAND_CT_SWITCH, STAND_VR_SWITCH};
    EXPECT_EQ(StandPageCheckAndStore(s, k.Get(), true), "Value(s) missing for commercial thinning");
    EXPECT_EQ(s.CT_DENSITY.used, 1);
    EXPECT_EQ(s.CT_HEIGHT.used, 1);
    EXPECT_EQ(s.VRAF_EDGE2.used, 1);
    EXPECT_EQ(s.VRAF_EDGE3.used, 1);
    EXPECT_EQ(s.VRAF_PERC.used, 1);
    EXPECT_EQ(s.VRAF_HT.used, 1);
    EXPECT_RANGE(s.DENSITY, 0, -1, -1);  // nothing stored

    // Not finishing: the rows. Initial density and regeneration method are
    // always checked.
    k.checks = {17000, 17003};
    k.texts = {{17001, "1"}, {17002, "4"}, {17004, "6"}};
    EXPECT_EQ(StandPageCheckAndStore(s, k.Get(), false),
              "Start column value for Initial Density cannot be less than 1");
    EXPECT_EQ(s.VRAF_EDGE2.used, 0);  // retention switched off
    k.texts[17007] = "8";
    k.texts[17008] = "11";
    k.texts[17010] = "13";
    k.texts[17040] = "20";  // decay unchecked: not read
    EXPECT_EQ(StandPageCheckAndStore(s, k.Get(), false), "");
    EXPECT_RANGE(s.TABLENUM, 1, 0, 3);
    EXPECT_RANGE(s.FIZ, 1, 5, 5);
    EXPECT_RANGE(s.DENSITY, 1, 7, 10);
    EXPECT_RANGE(s.PN, 1, 12, 12);
    EXPECT_RANGE(s.DECAY, 0, -1, -1);
    EXPECT_EQ(s.CT_DENSITY.used, 0);
    EXPECT_EQ(s.CT_HEIGHT.used, 0);

    // Switches left as they were leave the flags that come with them, and
    // a row left off keeps its columns.
    s.CT_DENSITY = R(1, 74, 77);
    s.CT_HEIGHT = R(0, 79, 80);
    s.VRAF_EDGE1 = R(1, 90, 91);
    s.VRAF_PERC = R(0, 92, 93);
    s.DECAY = R(0, 98, 98);
    k.checks = {17000, 17003, STAND_CT_SWITCH, STAND_VR_SWITCH};
    EXPECT_EQ(StandPageCheckAndStore(s, k.Get(), false), "");
    EXPECT_RANGE(s.CT_HEIGHT, 0, 79, 80);
    EXPECT_RANGE(s.VRAF_PERC, 0, 92, 93);
    EXPECT_RANGE(s.DECAY, 0, 98, 98);
}

TEST(WizardThinningAndFertPages, StoreOnlyTheirColumns) {
    BatchRcd s = Blank();
    s.CT_DENSITY = R(1, -1, -1);
    Controls k;
    k.texts = {{17822, "40"}, {17823, "43"}, {17825, "44"}};
    EXPECT_EQ(ThinningPageCheckAndStore(s, k.Get()),
              "End column value for Commercial Thinning Density cannot be less than 1");
    k.texts[17826] = "47";
    EXPECT_EQ(ThinningPageCheckAndStore(s, k.Get()), "");
    EXPECT_RANGE(s.CT_HEIGHT, 0, 39, 42);  // used flags are the stand page's
    EXPECT_RANGE(s.CT_DENSITY, 1, 43, 46);

    // Applications 1 and 2 checked, 3 holds text but is off.
    k = Controls();
    k.checks = {FertBox(0), FertBox(1)};
    k.texts = {{116, "50"}, {117, "52"}, {104, "53"}, {105, "55"}, {107, "56"}, {108, "58"}};
    s.FERT_STARTAGE[2] = R(1, 55, 57);
    EXPECT_EQ(FertPageCheckAndStore(s, k.Get()), "");
    EXPECT_RANGE(s.FERT_STARTAGE[0], 1, 49, 51);
    EXPECT_RANGE(s.FERT_STARTAGE[1], 1, 52, 54);
    EXPECT_RANGE(s.FERT_STARTAGE[2], 0, 55, 57);  // off: unused, its columns kept
    k.texts[104] = "";
    EXPECT_EQ(FertPageCheckAndStore(s, k.Get()),
              "Start column value for Fertilization Application 2 Stand Age cannot be less than 1");
}

TEST(WizardRetentionPage, MethodTableAndStore) {
    const RetentionLayout geo = RetentionMethodLayout(VRAF_EDGE_GEOMETRIC, true);
    EXPECT_EQ(geo.labels[1], "Group shape");
    EXPECT_TRUE(geo.row2OneColumn);
    EXPECT_FALSE(geo.shown[2]);
    EXPECT_EQ(geo.crownCoverLabel, "Crown Cover %");  // basal area only under Formula
    EXPECT_FALSE(geo.crownCoverRadios);
    const RetentionNames formula = RetentionNamesFor(VRAF_EDGE_FORMULA, true);
    EXPECT_EQ(formula.names[0], "Avg. area of aggregated groups");  // VRAF_EDGE1 is row 2
    EXPECT_EQ(formula.names[2], "% aggregate area");                // VRAF_EDGE3 is row 1
    EXPECT_EQ(formula.names[3], "Basal area");
    EXPECT_EQ(RetentionMethodLayout(7, false).labels[0], "Initial edge length");

    // Formula: the row texts go to the method's ranges.
    BatchRcd s = Blank();
    s.VRAF_EDGE1 = R(1, -1, -1);
    Controls k;
    k.checks = {VR_FORMULA, VR_CC_BASAL};
    k.texts = {{17841, "60"}, {17842, "61"}, {17844, "62"}, {17845, "63"}, {17847, "64"},
               {17848, "65"}, {17850, "66"}, {17851, "67"}, {17853, "68"}, {17854, "69"}};
    EXPECT_EQ(RetentionPageCheckAndStore(s, k.Get()), "");
    EXPECT_EQ(s.VRAF_EDGE_TPYE, VRAF_EDGE_FORMULA);
    EXPECT_EQ(s.VRAF_CC_TPYE, 1);
    EXPECT_RANGE(s.VRAF_EDGE3, 1, 59, 60);
    EXPECT_RANGE(s.VRAF_EDGE1, 1, 61, 62);
    EXPECT_RANGE(s.VRAF_EDGE2, 1, 63, 64);
    EXPECT_RANGE(s.VRAF_PERC, 0, 65, 66);  // used by the stand page's switch
    EXPECT_RANGE(s.VRAF_HT, 0, 67, 68);

    // Geometric: "Group shape" needs its start only; row 3 is stored but not checked.
    k.checks = {VR_GEOMETRIC, VR_CC_BASAL};
    k.texts[17845] = "";
    k.texts[17847] = "zz";
    EXPECT_EQ(RetentionPageCheckAndStore(s, k.Get()), "");
    EXPECT_EQ(s.VRAF_EDGE_TPYE, VRAF_EDGE_GEOMETRIC);
    EXPECT_EQ(s.VRAF_CC_TPYE, 1);  // kept outside Formula
    EXPECT_RANGE(s.VRAF_EDGE1, 1, 59, 60);
    EXPECT_RANGE(s.VRAF_EDGE2, 1, 61, 61);
    EXPECT_RANGE(s.VRAF_EDGE3, 0, -1, 64);  // hidden: "zz" read as 0
    // User Specified: rows 2 and 3 hidden, not checked, stored as they hold.
    k.checks = {VR_USER};
    k.texts[17844] = "q";
    EXPECT_EQ(RetentionPageCheckAndStore(s, k.Get()), "");
    EXPECT_RANGE(s.VRAF_EDGE2, 0, -1, -1);
    // The method as it was: the hidden rows keep their ranges, whatever
    // their edits hold.
    s.VRAF_EDGE2 = R(0, 70, 71);
    s.VRAF_EDGE3 = R(0, 72, 73);
    k.texts[17844] = "q";
    k.texts[17847] = "q";
    EXPECT_EQ(RetentionPageCheckAndStore(s, k.Get()), "");
    EXPECT_RANGE(s.VRAF_EDGE2, 0, 70, 71);
    EXPECT_RANGE(s.VRAF_EDGE3, 0, 72, 73);
    // A bad row names it as the page shows it.
    k.checks = {VR_FORMULA};
    k.texts[17844] = "";
    EXPECT_EQ(RetentionPageCheckAndStore(s, k.Get()),
              "Start column value for Avg. area of aggregated groups cannot be less than 1");
}

TEST(WizardSpeciesPage, ChecksAndStore) {
    using namespace species_ids;
    BatchRcd s = Blank();
    std::string caption;
    Controls k;
    k.checks = {HeightMode};
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), false, caption), SPECIES_NONE_MESSAGE);
    EXPECT_EQ(caption, SPECIES_NONE_CAPTION);
    EXPECT_EQ(s.AGE.used, 0);  // the "none" check comes first

    // Height mode, species 1 only: percent composition not checked; the
    // site class needs one column; a failed check stores nothing.
    k.checks = {HeightMode, SiBox(0)};
    k.texts = {{CodeStart(0), "1"},   {CodeStart(0) + 1, "3"}, {SiStart(0), "5"},
               {SiStart(0) + 1, "8"}, {SiteClass, "10"},       {PercentStart(0), "oops"}};
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), false, caption),
              "Start column value for Total Age cannot be less than 1");
    EXPECT_EQ(caption, COLUMN_CAPTION);
    EXPECT_EQ(s.AGE.used, 0);
    k.texts[AgeStart] = "12";
    k.texts[AgeEnd] = "14x";  // no number: refused, never read as 14
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), false, caption),
              "Non-number in end column field of Total Age: a column is a whole number from 1 to 511");
    k.texts[AgeEnd] = "14";
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), false, caption), "");
    EXPECT_EQ(s.site_index_given, 0);
    EXPECT_RANGE(s.SPECIES[0], 1, 0, 2);
    EXPECT_RANGE(s.SPECCOMP[0], 0, -1, -1);
    EXPECT_RANGE(s.HEIGHT[0], 1, 4, 7);
    EXPECT_RANGE(s.SITE_INDEX[0], 0, -1, -1);
    EXPECT_RANGE(s.AGE, 1, 11, 13);
    EXPECT_RANGE(s.SITE, 1, 9, 9);

    // Site Index mode, species 1-3 with 3 unchecked: species 3 and after
    // are not checked, and keep their ranges (the code's unused); the
    // heights, total age and site class Height mode stored are kept.
    s.SPECIES[2] = R(1, 40, 41);
    s.GW_EXGAIN[2] = R(1, 42, 43);
    k.checks = {SiteIndexMode, SiBox(0), SiBox(1), SpeciesBox(1), GwBox(1)};
    k.texts[CodeStart(1)] = "20";
    k.texts[CodeStart(1) + 1] = "22";
    k.texts[PercentStart(0)] = "24";
    k.texts[PercentStart(0) + 1] = "26";
    k.texts[PercentStart(1)] = "27";
    k.texts[PercentStart(1) + 1] = "29";
    k.texts[SiStart(1)] = "30";
    k.texts[SiStart(1) + 1] = "32";
    k.texts[GwStart(1)] = "33";
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), false, caption),
              "End column value for Genetic Worth 2 cannot be less than 1");
    k.texts[GwStart(1) + 1] = "34";
    k.texts[SiteClass] = "";
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), false, caption), "");
    EXPECT_EQ(s.site_index_given, 1);
    EXPECT_RANGE(s.SITE_INDEX[0], 1, 4, 7);
    EXPECT_RANGE(s.HEIGHT[0], 1, 4, 7);
    EXPECT_RANGE(s.SPECCOMP[0], 1, 23, 25);
    EXPECT_RANGE(s.SPECCOMP[1], 1, 26, 28);
    EXPECT_RANGE(s.GW_EXGAIN[1], 1, 32, 33);
    EXPECT_RANGE(s.SPECIES[2], 0, 40, 41);
    EXPECT_RANGE(s.GW_EXGAIN[2], 1, 42, 43);  // an unused species' ranges stay
    EXPECT_RANGE(s.AGE, 1, 11, 13);
    EXPECT_RANGE(s.SITE, 1, 9, 9);

    // Finishing checks the switched-on groups.
    s.FERT_STARTAGE[0] = R(1, -1, -1);
    EXPECT_EQ(SpeciesPageCheckAndStore(s, k.Get(), true, caption), "Value(s) missing for fertilization");
}

// A record that reads site index, height and total age together (as the
// sample format does), stored by the page as it opened in either mode:
// every range it does not show is kept, and so is every byte.
TEST(WizardSpeciesPage, AStoreKeepsSiteIndexHeightAndAgeTogether) {
    using namespace species_ids;
    BatchRcd s = Blank();
    s.SPECIES[0] = R(1, 9, 11);
    s.SITE_INDEX[0] = R(1, 33, 36);
    s.HEIGHT[0] = R(1, 38, 41);
    s.AGE = R(1, 43, 45);
    s.GW_EXGAIN[0] = R(0, 50, 53);  // off, with columns
    s.site_index_given = 1;
    const BatchRcd opened = s;
    struct Case {
        bool heightMode;
        bool siteClassShown;
    } cases[] = {{false, false}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightMode ? "Height" : "Site Index");
        s = opened;
        s.site_index_given = c.heightMode ? 0 : 1;
        const BatchRcd before = s;
        // The page as it opens: the mode's row, the total age shown in
        // Height mode (AGE used), the unused site class hidden.
        Controls k;
        k.checks = {c.heightMode ? HeightMode : SiteIndexMode, SiBox(0)};
        const ColumnRange& si = c.heightMode ? s.HEIGHT[0] : s.SITE_INDEX[0];
        k.texts = {{CodeStart(0), "10"},
                   {CodeStart(0) + 1, "12"},
                   {SiStart(0), std::to_string(si.start + 1)},
                   {SiStart(0) + 1, std::to_string(si.end + 1)},
                   {GwStart(0), "51"},
                   {GwStart(0) + 1, "54"},
                   {AgeStart, "44"},
                   {AgeEnd, "46"},
                   {SiteClass, ""}};
        k.hidden = {SiteClass, GwStart(0), GwStart(0) + 1};
        if (!c.heightMode) k.hidden.insert({AgeStart, AgeEnd});
        std::string caption;
        ASSERT_EQ(SpeciesPageCheckAndStore(s, k.Get(), true, caption), "");
        EXPECT_RANGE(s.SITE_INDEX[0], 1, 33, 36);
        EXPECT_RANGE(s.HEIGHT[0], 1, 38, 41);
        EXPECT_RANGE(s.AGE, 1, 43, 45);
        EXPECT_RANGE(s.SITE, 0, -1, -1);
        EXPECT_RANGE(s.GW_EXGAIN[0], 0, 50, 53);
        EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    }
}

TEST(WizardHeaderPage, FlagsRulesAndDefault) {
    using namespace header_ids;
    // Stored all-ones: leaving the page untouched keeps every bit, those
    // it does not show too.
    HeaderFlags all{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::map<int, bool> state;
    for (auto [id, on] : HeaderChecksFromFlags(all)) state[id] = on;
    auto checked = [&](int id) { return state[id]; };
    const HeaderFlags back = HeaderFlagsFromControls(all, checked);
    EXPECT_EQ(back.layout, 0xFFFF);
    EXPECT_EQ(back.sinfo, 0xFFFF);
    EXPECT_EQ(back.stand, 0xFFFF);
    EXPECT_EQ(back.species, 0xFFFF);
    EXPECT_FALSE(state[Above]);
    EXPECT_FALSE(state[StandDetails]);
    // Every box the page shows off: only the bits it does not show stay.
    std::map<int, bool> none;
    const HeaderFlags cleared = HeaderFlagsFromControls(all, [&](int id) { return none[id]; });
    EXPECT_EQ(cleared.layout, static_cast<std::uint16_t>(
                                  ~(OUTPUT_TABLE_SEP | OUTPUT_COLUMN_HEADERS | OUTPUT_GHEAD | OUTPUT_SINFO_COLUMNS)));
    EXPECT_EQ(cleared.sinfo, static_cast<std::uint16_t>(~0x3));
    EXPECT_EQ(cleared.stand, static_cast<std::uint16_t>(~0x17F));
    EXPECT_EQ(cleared.species, static_cast<std::uint16_t>(~0xF7));

    // In columns: summaries forced off and disabled, details on.
    HeaderRules r = HeaderEnablingRules(checked);
    std::map<int, bool> enabled(r.enabled.begin(), r.enabled.end());
    std::map<int, bool> forced(r.forced.begin(), r.forced.end());
    EXPECT_FALSE(enabled[StandSummary]);
    EXPECT_FALSE(enabled[SpeciesSummary]);
    EXPECT_TRUE(forced[StandDetails]);
    EXPECT_FALSE(forced[SpeciesSummary]);
    EXPECT_TRUE(enabled[301]);  // details forced, so the items come on
    // Column headers off: spanned headers disabled.
    state[ColumnHeaders] = false;
    state[InColumns] = false;
    state[Above] = true;
    r = HeaderEnablingRules(checked);
    enabled = std::map<int, bool>(r.enabled.begin(), r.enabled.end());
    EXPECT_FALSE(enabled[Spanned]);
    EXPECT_TRUE(enabled[StandSummary]);
    EXPECT_FALSE(enabled[301]);  // summary chosen: no detail items
    EXPECT_TRUE(r.forced.empty());

    // Default.
    state.clear();
    for (auto [id, on] : HeaderDefaultChecks()) state[id] = on;
    const HeaderFlags d = HeaderFlagsFromControls(HeaderFlags{}, checked);
    EXPECT_EQ(d.layout, OUTPUT_TABLE_SEP);
    EXPECT_EQ(d.sinfo, 0x3);
    EXPECT_EQ(d.stand, 0x17D);
    EXPECT_EQ(d.species, 0xF5);
}

TEST(WizardTableRange, ShownAndChecked) {
    BatchRcd s = MakeDefaultBatchRcd();
    s.table_start = 20.7f;
    s.table_end = 400.0f;
    s.table_step = 30.0f;
    TableRangeShown r = TableRangeToShow(s);
    EXPECT_EQ(r.from, 20);
    EXPECT_EQ(r.to, 350);
    EXPECT_DOUBLE_EQ(r.step, 10.0);
    s.table_start = 360.0f;
    s.table_step = 2.5f;
    r = TableRangeToShow(s);
    EXPECT_EQ(r.from, 0);
    EXPECT_DOUBLE_EQ(r.step, 2.5);
    const struct {
        float from, to, step;
        const char* message;
    } cases[] = {
        {50, 50, 0, ""}, {50, 100, 0, RANGE_STEP_MESSAGE}, {100, 50, 10, RANGE_ORDER_MESSAGE}, {0, 350, 10, ""}};
    for (const auto& c : cases) EXPECT_EQ(CheckTableRange(c.from, c.to, c.step), c.message) << c.from << " " << c.to;
}

// The Add button's code: Windows-1252, one byte a character, folded in
// ASCII, at most 4 characters; anything else refused with its reason.
void ExpectInputCodes() {
    const std::string limit = "The text is 5 characters long: this box holds at most 4.";
    const struct {
        const char* typed;
        const char* bytes;    // taken: these bytes
        const char* refusal;  // refused: the reason starts so
    } cases[] = {
        {" fdc other", "FDC", nullptr},
        {"    ", "", nullptr},
        {"         xyz", "", nullptr},  // only 9 characters are read
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 xyz", nullptr, "The text is 9 characters long"},
        {"fdi", "FDI", nullptr},  // 'i' is 'I' in every locale
        {"\u00e9a",
         "\xe9"
         "A",
         nullptr},  // é stays é (e9), never upper-cased by the locale
        {"\u0152uv",
         "\x8c"
         "UV",
         nullptr},
        {"AAA\u00e9", "AAA\xe9", nullptr},
        {"abcd", "ABCD", nullptr},
        {"BBBB\u00e9", nullptr, limit.c_str()},
        {"abcdefg", nullptr, "The text is 7 characters long: this box holds at most 4."},
        {"\u00e9\u0141", nullptr, "The character \"\u0141\" cannot be stored: the batch file holds only"},
        {"x\U0001F600", nullptr, "The character \"\U0001F600\" cannot be stored"},
    };
    for (const auto& c : cases) {
        const appkit::TypedCp1252 code = MappingInputCode(c.typed);
        if (c.bytes) {
            EXPECT_TRUE(code.taken()) << c.typed << ": " << code.refusal;
            EXPECT_EQ(code.bytes(), c.bytes) << c.typed;
        } else {
            EXPECT_FALSE(code.taken()) << c.typed;
            EXPECT_EQ(code.refusal.rfind(c.refusal, 0), 0u) << c.typed << ": " << code.refusal;
        }
    }
}

TEST(WizardMappings, InputCodes) { ExpectInputCodes(); }

TEST(WizardMappings, InputCodesUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    ExpectInputCodes();
}

TEST(WizardMappings, Texts) {
    EXPECT_EQ(MappingListLine("FD", 'I', MappingTarget("fdi", "Interior Douglas-fir", " NO SITE INDEX MAPPING")),
              " FD\tInterior \t-> FDI - \tInterior Douglas-fir");
    EXPECT_EQ(MappingListLine("X", 'X', MappingTarget("", "", " NO GROVA VOLUME MAPPING")),
              " X\tBoth     \t-> NO GROVA VOLUME MAPPING");
    // Shown in columns: FIZ at 9, the target at 20, its name at 31.
    struct Case {
        const char* line;
        const char* shown;
    } columns[] = {
        {" FD\tInterior \t-> FDI - \tInterior Douglas-fir", " FD      Interior   -> FDI -   Interior Douglas-fir"},
        {" CWCX\tCoastal  \t-> CWC - \tWestern Redcedar (Coast)",
         " CWCX    Coastal    -> CWC -   Western Redcedar (Coast)"},
        {" X\tBoth     \t-> NO GROVA VOLUME MAPPING", " X       Both       -> NO GROVA VOLUME MAPPING"},
        {"12345678901\tx\ty", "12345678901         x          y"},  // a stop passed: the next one
        {"a\tb\tc\td\te", "a        b          c          d       e"},
    };
    for (const Case& c : columns) EXPECT_EQ(MappingListColumns(c.line), c.shown) << c.line;
    EXPECT_STREQ(kVolumeSpecies[1].code, "CWC ");
    EXPECT_STREQ(MappingRegionWord('X'), "");
}

}  // namespace
