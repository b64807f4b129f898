// The stand description writer: header, short and long stand and species
// forms, imperial display, the multiple-species note, agent blocks with
// their extra column and the Armillaria zone rule.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

#include "aktext.h"
#include "stand_desc.h"
#include "standsim.h"
#include "vexlor.h"

namespace {

using appkit::cfmt;

// Appends spaces until the string is n characters long; a string already n or longer comes back
// unchanged, never cut. For example, Pad("OAF 1:", 10) adds four spaces.
std::string Pad(const std::string& s, size_t n) { return s + std::string(s.size() < n ? n - s.size() : 0, ' '); }

// Each test starts from one planted Douglas-fir at 100% and site index 30, a target of 1200
// trees/ha, a regeneration delay of 2 and metric units. Both the stand and species sections are in
// their short form.
class StandDesc : public ::testing::Test {
protected:
    void SetUp() override {
        // Metric is a global, so it is set here and again in TearDown; a test that switches to
        // imperial cannot leak feet into the next test.
        Metric = 1;
        rec = std::make_unique<Document_Output_Tables>();
        // An ASSERT in SetUp stops the test before any helper touches tables that were never
        // allocated.
        ASSERT_TRUE(allocate_output_tables(*rec, true));
        engine = std::make_unique<Vexlor_Engine>(nullptr, nullptr);
        // The record uses this engine, and AddSpecies asks it for each species' curve index, so it
        // must be set before the first AddSpecies.
        rec->si_engine = engine.get();
        rec->num_rows = 0;
        InRcd& in = rec->input;
        std::strcpy(in.project_description, "Test stand");
        in.regen_type = 'P';
        in.Est = 1200.0f;
        in.delay = 2.0f;
        in.oaf1 = 1.0f;
        in.oaf2 = 1.0f;
        // The third field is the zone that the Armillaria test checks: 4 here, and 6 later to make
        // the agent act.
        in.geo = SiteGeography{1, 2, 4, 35.0f};
        // A summary value of 1 selects the short form; 0 selects the long form, whose items are
        // chosen by the breakdown flags; -1 leaves the section out.
        in.stand_summary = 1;
        in.species_summary = 1;
        // Codes are four characters with a trailing space. The code and the curve code are the
        // same here, so no curve note is printed.
        AddSpecies("FDC ", "FDC ", "Douglas-fir", 100.0f, 30.0f);
    }
    void TearDown() override {
        Metric = 1;
        release_output_tables(*rec);
    }
    // Appends at index num_species and then increments it. Every string must fit its fixed field,
    // because strcpy does not check.
    void AddSpecies(const char* code, const char* scd, const char* name, float comp, float si) {
        InRcd& in = rec->input;
        SPECIES_DESC& sp = in.species[in.num_species++];
        std::strcpy(sp.code, code);
        std::strcpy(sp.SCd, scd);
        std::strcpy(sp.Identity, name);
        sp.comp = comp;
        sp.site_index = si;
        sp.regen = 'P';
        // The curve index comes from the engine for this code with planted regeneration, matching
        // sp.regen.
        sp.curve = static_cast<int16_t>(engine->SI_CodeToCurveIndex(code, 'P'));
    }
    // Builds the two banner lines that every description starts with, each label padded to column
    // 45. The version digits are split as v/100, then v%100/10, then v%10, so 120 reads "1.20".
    std::string Header() const {
        const int v = Vexlor_Engine::SI_VersionNumber();
        return Pad("AGENCY  : " + std::string(kGrovaAgency), 10 + 35) + "GROVA Version 3.2\r\n" +
               Pad("PROJECT : Test stand", 10 + 35) + cfmt("VEXLOR Version %d.%d%d", v / 100, v % 100 / 10, v % 10) +
               "\r\n\r\n";
    }
    std::string Text() {
        std::ostringstream out;
        WriteStandDescriptionHeader(out, rec.get(), nullptr);
        return out.str();
    }
    // Builds an agent with one entry per (x, factor) pair, setting all three factor slots alike.
    // Whichever slot the writer reads for the agent's level therefore gives the same number.
    static Oaf Agent(const char* name, unsigned flags, std::initializer_list<std::pair<float, float>> steps) {
        Oaf a;
        // The test expects Name to answer an empty string for the names it is given. EXPECT (not
        // ASSERT) records a failure and still returns the agent.
        EXPECT_EQ(a.Name(appkit::cp1252FromFile(name)), "");
        a.flags = flags;
        a.NumEntries(static_cast<unsigned short>(steps.size()));
        unsigned short i = 0;
        for (auto [x, f] : steps) {
            OafResponse* e = a.Entry(i++);
            e->x = x;
            e->factor[0] = e->factor[1] = e->factor[2] = f;
        }
        return a;
    }

    std::unique_ptr<Vexlor_Engine> engine;
    std::unique_ptr<Document_Output_Tables> rec;
};

// With both Trt and CTHt set, the short treatments line lists "PCT; CT" in that order.
TEST_F(StandDesc, ShortFormsOfOneSpecies) {
    rec->input.Trt = 800.0f;
    rec->input.CTHt = 15.0f;
    EXPECT_EQ(Text(), Header() +
                          "STAND\r\n"
                          "  GEOGRAPHY: South-East/District 3/CWH/35% Slope\r\n"
                          "  ESTABLISHMENT: Regen delay = 2; Target Density = 1200 trees/ha (Planted)\r\n"
                          "  TREATMENTS: PCT; CT\r\n"
                          "\r\n"
                          "SPECIES\r\n"
                          "100% DOUGLAS-FIR; Site Index = 30.00\r\n"
                          "\r\n");
    // At -1, both sections are omitted and only the banner remains.
    rec->input.stand_summary = -1;
    rec->input.species_summary = -1;
    EXPECT_EQ(Text(), Header());
}

// The thinning height as the thinning dialog holds it: 16 m, in feet
// 16 x 3.28 = 52.48, listed as 52.5 (not 52).
TEST_F(StandDesc, TheThinningHeightAsTheDialogHoldsIt) {
    InRcd& in = rec->input;
    in.stand_summary = 0;
    // Breakdown item 3 is the treatments list of the long stand form.
    in.stand_breakdown[3] = 1;
    in.CTHt = 16.0f;
    in.CTrt = 500.0f;
    EXPECT_NE(Text().find("\r\n    Commercial thinning @ 16m to 500 trees/ha\r\n"), std::string::npos) << Text();
    // In imperial, 500 trees/ha / 2.471 = 202.3, which is printed as 202 trees/a.
    Metric = 0;
    EXPECT_NE(Text().find("\r\n    Commercial thinning @ 52.5ft to 202 trees/a\r\n"), std::string::npos) << Text();
}

// The description names the thinning the run makes: a height above 0 with
// the decimals that keep a small one from 0 (0.04 m; in feet 0.04 x 3.28 =
// 0.1312, "0.1"; 14 m is 45.92 ft, "45.9"), and no thinning for 0, a
// negative height or one that is not a number, which thin nothing.
TEST_F(StandDesc, TheThinningSaidIsTheOneTheRunMakes) {
    InRcd& in = rec->input;
    in.CTrt = 500.0f;
    in.stand_breakdown[3] = 1;
    const struct {
        float height;
        bool metric;
        const char* said;  // the thinning's words, "" for none
    } cases[] = {
        {0.04f, true, "@ 0.04m to 500 trees/ha"},
        {0.04f, false, "@ 0.1ft to 202 trees/a"},
        {1e-7f, true, "@ 0.0000001m to 500 trees/ha"},
        {14.0f, false, "@ 45.9ft to 202 trees/a"},
        {24.0f, true, "@ 24m to 500 trees/ha"},
        {0.0f, true, ""},
        {-5.0f, true, ""},
        {std::numeric_limits<float>::quiet_NaN(), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << (c.metric ? " m" : " ft"));
        in.CTHt = c.height;
        Metric = c.metric ? 1 : 0;
        // An empty said string marks a case that must show no thinning in either form.
        const bool thinned = *c.said != 0;
        in.stand_summary = 0;
        const std::string full = Text();
        // In the long form the TREATMENTS heading itself disappears when nothing is thinned, not
        // just its line.
        if (thinned)
            EXPECT_NE(full.find(std::string("\r\n    Commercial thinning ") + c.said + "\r\n"), std::string::npos)
                << full;
        else
            EXPECT_EQ(full.find("TREATMENTS"), std::string::npos) << full;
        // The short form lists CT exactly when the long form names a thinning, so the two forms
        // cannot disagree.
        in.stand_summary = 1;
        const std::string summary = Text();
        EXPECT_EQ(summary.find("  TREATMENTS: CT\r\n") != std::string::npos, thinned) << summary;
    }
}

TEST_F(StandDesc, TwoSpeciesImperialWithCurveCodeAndNote) {
    Metric = 0;
    rec->input.species[0].comp = 60.0f;
    rec->input.regen_type = 'N';
    // FDI carries the curve code FDC. Because the codes differ, its line adds "(V/H curve = Fdc)",
    // which the single-species fixture never shows.
    AddSpecies("FDI ", "FDC ", "Interior fir", 40.0f, 25.0f);
    const std::string text = Text();
    // In imperial, 1200 / 2.471 = 485.6, which is printed as 486. The site indexes become 30 x
    // 3.28 = 98.40 and 25 x 3.28 = 82.00.
    EXPECT_NE(text.find("Target Density = 486 trees/a (Natural)\r\n"), std::string::npos);
    EXPECT_NE(text.find(" 60% DOUGLAS-FIR; Site Index = 98.40\r\n"), std::string::npos);
    EXPECT_NE(text.find(" 40% INTERIOR FIR (V/H curve = Fdc); Site Index = 82.00\r\n"), std::string::npos);
    // With more than one species, the note follows three line ends and closes the text.
    const std::string tail = "\r\n\r\n\r\n" + std::string(kMultipleSpeciesNote) + "\r\n";
    // The size check keeps substr from throwing on a short text.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The caller's line end closes the note.
    std::ostringstream out;
    WriteStandDescriptionHeader(out, rec.get(), "|");
    EXPECT_EQ(out.str().back(), '|');
}

TEST_F(StandDesc, ShortAdjustmentsAndLongAgentBlocks) {
    InRcd& in = rec->input;
    in.oaf1 = 0.85f;
    in.custom_oaf = 1;
    in.num_oaf = 3;
    in.oaf_agent[0] = Agent("Stem rust and a long one", 2, {{0, 1.0f}, {100, 0.9f}, {250, 0.8f}});
    // An agent flagged OAF_HIDDEN never appears, not even its name, in either form.
    in.oaf_agent[1] = Agent("Hidden one", 3 | OAF_HIDDEN, {{0, 0.5f}});
    in.oaf_agent[2] = Agent("Browse", 1, {{50, 0.95f}, {300, 0.7f}});
    std::string text = Text();
    EXPECT_NE(text.find("  OPERATIONAL YIELD ADJUSTMENTS @ 100 YEARS\r\n"), std::string::npos);
    EXPECT_NE(text.find(Pad("    OAF 1:", 30) + "0.85\r\n"), std::string::npos);
    // The name is cut to 16 characters, "Stem rust and a ", before the level. Its factor at 100
    // years is its own entry, 0.90.
    EXPECT_NE(text.find(Pad("    Stem rust and a  (med):", 30) + "0.90\r\n"), std::string::npos);
    EXPECT_NE(text.find(Pad("    Browse (low):", 30) + "0.90\r\n"),
              std::string::npos);  // 0.95 + (0.70 - 0.95) 50 / 250
    EXPECT_EQ(text.find("Hidden"), std::string::npos);

    // Breakdown item 4 switches the adjustments to the long tables of age against factor.
    in.stand_summary = 0;
    in.stand_breakdown[4] = 1;
    text = Text();
    // OAF 1 has no entries of its own, so its one value, 0.85, is repeated at ages 0, 100 and 300.
    EXPECT_NE(text.find(Pad("    OAF 1", 30) + "Age:       0.0   100.0 300.0\r\n" + Pad("  ", 30) +
                        "Factor:    0.85  0.85  0.85 \r\n"),
              std::string::npos);
    // Last x 250: an extra column at 300 repeating the last factor.
    EXPECT_NE(text.find(Pad("    Stem rust and a  (medium)", 30) + "Total Age: 0.0   100.0 250.0 300.0 \r\n" +
                        Pad("  ", 30) + "Factor:    1.00  0.90  0.80  0.80  \r\n"),
              std::string::npos);
    // First x not 0: a leading 0 with factor 1; last x 300: no extra column.
    EXPECT_NE(text.find(Pad("    Browse (low)", 30) + "Total Age: 0.0   50.0  300.0 \r\n" + Pad("  ", 30) +
                        "Factor:    1.00  0.95  0.70  \r\n"),
              std::string::npos);
    // The establishment line of the long form only on request.
    for (int i = 0; i < 3; ++i) in.stand_breakdown[i] = 0;
    EXPECT_EQ(Text().find("ESTABLISHMENT"), std::string::npos);
}

TEST_F(StandDesc, LongSpeciesItemsAndTheArmillariaZoneRule) {
    InRcd& in = rec->input;
    in.species_summary = 0;
    in.species_breakdown[0] = 1;
    in.species_breakdown[1] = 1;
    in.species_breakdown[2] = 1;
    in.species_breakdown[6] = 1;
    SPECIES_DESC& sp = in.species[0];
    // 0.25 m is printed as 25cm; in imperial, 0.25 x 39.37 = 9.84 is printed as 10in.
    sp.stock_height = 0.25f;
    sp.custom_oaf = 1;
    sp.num_oaf = 1;
    // OAF_BY_HEIGHT makes the agent's columns heights. The 40 m entry reads 40 x 3.28 = 131.2 ft
    // in imperial.
    sp.spec_oaf_agent[0] = Agent("Armillaria root disease", 2 | OAF_BY_HEIGHT, {{0, 1.0f}, {40, 0.9f}});
    const std::string curve = engine->SI_CurveName(sp.curve);

    std::string text = Text();
    // The asterisk before the curve name is expected whenever the curve is listed.
    EXPECT_NE(text.find("  Site curve: *" + curve + "\r\n"), std::string::npos);
    // The base top height at breast-height age 50 equals the site index, 30; in feet it is 98.40.
    EXPECT_NE(text.find("  Top Ht @ bh age 50 (m) = 30.00 (base)\r\n"), std::string::npos);
    EXPECT_NE(text.find("  Stock ht = 25cm\r\n"), std::string::npos);
    EXPECT_EQ(text.find("OPERATIONAL"), std::string::npos);  // zone 4: Armillaria does not act

    // In zone 6 the Armillaria agent acts, so its block appears under OPERATIONAL YIELD
    // ADJUSTMENTS.
    in.geo.bgc_zone = 6;
    Metric = 0;
    text = Text();
    EXPECT_NE(text.find("  Top Ht @ bh age 50 (ft) = 98.40 (base)\r\n"), std::string::npos);
    EXPECT_NE(text.find("  Stock ht = 10in\r\n"), std::string::npos);
    EXPECT_NE(text.find("  OPERATIONAL YIELD ADJUSTMENTS:\r\n" + Pad("    Armillaria root  (medium)", 30) +
                        "Height(ft):0.0   131.2 328.0 \r\n"),
              std::string::npos);
}

}  // namespace
