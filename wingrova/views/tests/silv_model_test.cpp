// The silvicultural events table against hand-made text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "silv_model.h"
#include "stand_economics.h"

namespace {

// A blank cell n characters wide: B(6) fills the cost column and B(7) the jobs column when an
// event charges nothing.
std::string B(int n) { return std::string(n, ' '); }

// Counts the stub's economic_analysis calls; SetUp zeroes it, so 0 means the table never asked for
// an analysis.
int g_analysisCalls = 0;
// -99 means t2t_cost was never called, and -1 means it was called off the per-hectare thinning
// row; SetUp resets it.
int g_costRow = -99;

// Heights are half the age, the thinning's age twice its height; the
// thinning costs 100 + 50 + 25 $/ha, 2 $/m3 more to bring to the truck than
// a final harvest, and its costs rise over 10 years.
SilvQueries Stub() {
    SilvQueries q;
    q.height_at = [](const Document_Output_Tables*, float age) { return age * 0.5f; };
    q.age_at = [](const Document_Output_Tables*, float height) { return height * 2.0f; };
    q.economic_analysis = [](Document_Output_Tables*) { ++g_analysisCalls; };
    // Records the row only for a per-hectare call whose row is the thinning's own; the planted
    // stand's test expects 3, its ct_row.
    q.t2t_cost = [](const Document_Output_Tables*, int row, bool perHa, int vrow) {
        g_costRow = perHa && row == vrow ? row : -1;
        return 100.0f;
    };
    q.haul_cost = [](const Document_Output_Tables*, int, bool, int) { return 50.0f; };
    q.mill_cost = [](const Document_Output_Tables*, int, bool, int) { return 25.0f; };
    q.revenue_age = [](const Document_Output_Tables*, int) { return 10.0f; };
    q.ct_adjust = [](const Document_Output_Tables*) { return 2.0f; };
    return q;
}

// An expected event line from hand values (each cell as the table lays it out).
std::string Line(const char* name, const char* age, const char* ht, const std::string& desc, const char* cost,
                 const char* jobs) {
    // Pads the name to 20 characters, which also cuts a longer name (as with "Other Silv.
    // Treatmen"), and pads the description to 50. With 5-wide age and height, 6-wide cost and
    // 7-wide jobs, a line is 20+1+5+1+5+2+50+1+6+1+7 = 99 characters.
    std::string n = name;
    n.resize(20, ' ');
    std::string d = desc;
    d.resize(50, ' ');
    return n + " " + age + " " + ht + "  " + d + " " + cost + " " + jobs + "\n";
}

class SilvTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_analysisCalls = 0;
        g_costRow = -99;
        rec.reset(new Document_Output_Tables());
        ASSERT_TRUE(allocate_output_tables(*rec, true));
        InRcd& in = rec->input;
        in.column_headings = 1;
        in.regen_type = 'P';
        in.num_species = 1;
        in.species[0].comp = 100.0f;
        in.species[0].regen = 'P';
        in.species[0].regen_delay = 2.0f;
        in.species[0].gw_gain = 5.0f;
        in.species[0].gw_flag = 1;
        in.Est = 1600.0f;
        in.Trt = 800.0f;
        in.delay = 2.0f;
        in.CTHt = 15.0f;
        in.fert_status = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 20.0f;
        // Three rows with the thinning on row 3: its 90 m3/ha merchantable is what the thinning
        // removes, and 150 is what it leaves.
        rec->num_rows = 3;
        rec->ct_row = 3;
        rec->merch_rows[3][0] = 90.0f;
        rec->ct_merch_volume = 150.0f;
        EconomicSpecs& e = in.econ;
        e.use_pct_age = 0;
        e.base_age = 10.0f;
        e.survey_cost = 100.0f;
        e.lr_survey = 0.5f;
        e.prep_cost = 300.0f;
        e.lr_site_prep = 1.5f;
        // Heights come from the stub as half the age, so an event at age 2 (the delay) prints a
        // height of 1.0.
        e.silv_costs[SILV_TREE_IMPROVEMENT] = 0.05f;  // x 1600 trees = 80
        e.plant_cost = 900.0f;
        e.lr_planting = 6.0f;
        e.brush_flag = 1;
        e.brush_age = 3.0f;
        // Method 1 charges chem_brush_cost: the planted table shows 250 for Brushing, not 111 or
        // 333.
        e.brush_method = 1;
        e.man_brush_cost = 111.0f;
        e.chem_brush_cost = 250.0f;
        e.chema_brush_cost = 333.0f;
        e.lr_brushing = 2.0f;
        // The PCT is listed at 15.0 with no delay added, unlike brushing (3 + 2 = 5.0) and pruning
        // (12 + 2 = 14.0).
        set_econ_species_pct_age(e, 0, 15.0f);
        e.pct_cost = 600.0f;
        e.lr_pct = 4.0f;
        e.devel_cost = 200.0f;
        e.ctdevel_percent = 0.5f;
        // Compounded over the stub's revenue age of 10 years on the commercial thin's cost:
        // 1.02^10 = 1.218994.
        e.cost_increase = 0.02f;
        e.labour_rates[LABOUR_CT] = 1.0f;
        e.labour_rates[LABOUR_CT_MANUFACTURING] = 0.5f;
        e.silv_costs[SILV_FERT_COST] = 400.0f;
        e.labour_rates[LABOUR_FERT] = 0.8f;
        e.prune_flag[0] = 1;
        e.prune_flag[1] = 0;
        e.prune_flag[2] = 1;  // after a lift that is off: not listed
        e.prune_age[0] = 12.0f;
        e.prune_age[2] = 30.0f;
        e.labour_rates[LABOUR_PRUNE_JOBS] = 3.0f;
        // The third lift's rate never reaches the jobs total, since that lift is not listed: 44.8
        // holds no 9.0.
        e.labour_rates[LABOUR_PRUNE_JOBS + 2] = 9.0f;
    }
    void TearDown() override { release_output_tables(*rec); }
    // Each call gets a fresh Stub(), so the lambdas' globals see only what this write asked.
    std::string Write(bool metric = true, bool withTitle = false) {
        std::ostringstream o;
        WriteSilvTable(o, *rec, metric, "\n", withTitle, Stub());
        return o.str();
    }
    std::unique_ptr<Document_Output_Tables> rec;
};

TEST_F(SilvTest, PlantedStandInAgeOrder) {
    // The full-width rule: 104 dashes, wider than the 99-character event lines.
    const std::string R = std::string(104, '-') + "\n";
    std::string want;
    want += "                     GROVA   Top                                                       Cost    Jobs\n";
    want += " Event                 Age    Ht         Supporting Information                                    \n";
    want += "                      (yr)   (m)                                                     ($/ha) (PD/ha)\n";
    want += R;
    want += "Site Disturbance       0.0   0.0  Logging, fire etc." + B(32) + " " + B(6) + " " + B(7) + "\n";
    want += Line("Sowing Year", "  1.0", "  0.5", "Sow seeds in nursery", B(6).c_str(), B(7).c_str());
    want += Line("Surveys", "  2.0", "  1.0", "Assess survival, free-growing status, etc.", "   100", "    0.5");
    want += Line("Site Preparation", "  2.0", "  1.0", "Prepare sites for planting seedlings", "   300", "    1.5");
    want += Line("Tree Improvement", "  2.0", "  1.0", "Buy genetically improved stock (GW =  5.0%)", "    80",
                 B(7).c_str());
    want += Line("Stand Establishment", "  2.0", "  1.0", "Target density = 1600 trees/ha (Planted)", "   900",
                 "    6.0");
    want += Line("Brushing", "  5.0", "  2.5", "Remove competing vegetation", "   250", "    2.0");
    // With use_pct_age 0 the base year is base_age itself, 10.0, with no delay added.
    want += Line("Analysis Base Year", " 10.0", "  5.0", "Discount costs and revenue to this age", B(6).c_str(),
                 B(7).c_str());
    want += Line("Pruning 1", " 14.0", "  7.0", "Remove lower branches of crop trees", B(6).c_str(), "    3.0");
    want += Line("Pre-Commercial Thin", " 15.0", "  7.5", "Target residual density = 800 trees/ha", "   600",
                 "    4.0");
    // Fert_Start 20 plus the 2-year delay; a planted stand counts the years from planting.
    want += Line("Fertilization 1", " 22.0", " 11.0", "20 years after planting", "   400", "    0.8");
    // The cost the economics charges: (100 + 50 + 25 + 2 x 90 + 200 x 0.5)
    // x 1.02^10 = 455 x 1.218994 = 554.64; 0.001 x 1.5 x 200 x 90 = 27.
    want += "Commercial Thin       30.0  15.0  Remove 90 m3/ha leave 150 m3/ha (merch. 12.5+)     " +
            std::string("   555    27.0\n");
    // The subtotal rule starts at column 85 (20+1+5+1+5+2+50+1), where the cost column begins, and
    // spans cost, space and jobs: 6+1+7 = 14.
    want += B(85) + std::string(14, '-') + "\n";
    // 100 + 300 + 80 + 900 + 250 + 600 + 400 + 554.64 = 3184.64; jobs 44.8.
    want += B(78) + "TOTAL    3185    44.8\n";
    want += R + "\n";
    const std::string out = Write();
    EXPECT_EQ(out, want);
    // One analysis and one cost lookup on the thinning's row 3, per hectare, for a single write.
    EXPECT_EQ(g_analysisCalls, 1);
    EXPECT_EQ(g_costRow, 3);
    // Every line but the rules and the blank end is 99 characters wide.
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        if (!l.empty() && l[0] != '-') {
            EXPECT_EQ(l.size(), 99u) << l;
        }
    }
    // The title adds a rule, "EVENT TABLE" after 44 blanks, and a blank line ahead of the same
    // table.
    EXPECT_EQ(Write(true, true), R + B(44) + "EVENT TABLE\n\n" + want);
}

TEST_F(SilvTest, Imperial) {
    const std::string out = Write(false);
    EXPECT_NE(
        out.find(
            "                      (yr)  (ft)                                                      ($/a)  (PD/a)\n"),
        std::string::npos);
    // 80 / 2.471 = 32.4; 1600 / 2.471 = 647.5 -> 648 trees/a; heights x 3.28.
    EXPECT_NE(out.find(Line("Tree Improvement", "  2.0", "  3.3", "Buy genetically improved stock (GW =  5.0%)",
                            "    32", B(7).c_str())),
              std::string::npos);
    EXPECT_NE(out.find("Target density = 648 trees/a (Planted)"), std::string::npos);
    // 800 / 2.471 = 323.7, rounded to 324.
    EXPECT_NE(out.find("Target residual density = 324 trees/a"), std::string::npos);
    // 90 and 150 m3/ha x 35.32 / 2.471 = 1286 and 2144 ft3/a; 12.5 cm = 4.9 in;
    // cost 554.64 / 2.471 = 224, jobs 27 / 2.471 = 10.9.
    EXPECT_NE(out.find("Commercial Thin       30.0  49.2  Remove 1286 ft3/a leave 2144 ft3/a (merch. 4.9+)  "
                       "    224    10.9\n"),
              std::string::npos)
        << out;
}

TEST_F(SilvTest, NaturalStandWithoutThinnings) {
    InRcd& in = rec->input;
    in.regen_type = 'N';
    in.species[0].regen = 'N';
    // CTHt 0 drops the commercial thin and Trt 0 the PCT.
    in.CTHt = 0.0f;
    in.Trt = 0.0f;
    in.species[0].gw_flag = 0;
    in.econ.brush_flag = 0;
    const std::string out = Write();
    // Without a commercial thin the table never asks the economics for an analysis or a thinning
    // cost.
    EXPECT_EQ(g_analysisCalls, 0);
    EXPECT_EQ(g_costRow, -99);
    for (const char* absent : {"Sowing Year", "Commercial Thin", "Pre-Commercial Thin", "Tree Improvement", "Brushing"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
    EXPECT_NE(out.find(Line("Site Preparation", "  2.0", "  1.0", "Prepare sites for natural regeneration", "   300",
                            "    1.5")),
              std::string::npos);
    // A natural stand's establishment charges no planting cost or jobs, so 900 and 6.0 drop out of
    // the totals.
    EXPECT_NE(out.find(Line("Stand Establishment", "  2.0", "  1.0", "Target density = 1600 trees/ha (Natural)",
                            B(6).c_str(), B(7).c_str())),
              std::string::npos);
    EXPECT_NE(out.find("20 years after germination"), std::string::npos);
    // 100 + 300 + 400 = 800; 0.5 + 1.5 + 3.0 + 0.8 = 5.8.
    EXPECT_NE(out.find(B(78) + "TOTAL     800     5.8\n"), std::string::npos);
}

TEST_F(SilvTest, EventsMadeAndWrittenAndTheirChoices) {
    InRcd& in = rec->input;
    EconomicSpecs& e = in.econ;
    in.delay = 0.0f;
    in.regen_type = 'C';
    e.brush_flag = 0;
    // Brushing is still built with this method's cost (ev[7] holds 333), though brush_flag 0 keeps
    // it out of the output.
    e.brush_method = 7;  // neither manual nor chemical: aerial
    e.use_pct_age = 1;   // base year at the PCT age of the leading species
    e.other_treat_cost = 0.0f;
    e.labour_rates[LABOUR_OTHER] = 1.0f;
    e.other_treat_age = 40.0f;
    EXPECT_EQ(SetOtherTreatmentName(e, appkit::cp1252FromFile("Spacing check")), "");
    in.num_species = 2;
    in.species[1].comp = 100.0f;  // a tie: species 0 leads
    in.species[1].regen = 'P';
    in.species[0].gw_flag = 0;
    in.species[1].gw_flag = 1;
    in.fert_status = 0;
    // Builds the events without writing them: every event is made, and `written` marks the ones
    // the table prints.
    std::vector<SilvEvent> ev = BuildSilvEvents(*rec, true, Stub());
    ASSERT_EQ(ev.size(), 12u);
    EXPECT_FALSE(ev[2].written);  // Sowing Year: not planted
    EXPECT_FLOAT_EQ(ev[2].age, 0.0f);
    EXPECT_FLOAT_EQ(ev[1].age, 15.0f);  // base year at the PCT age
    // The event holds the bare text; the planted table's "(GW =  5.0%)" is added only when the
    // line is written.
    EXPECT_EQ(ev[5].description, "Buy genetically improved stock");
    EXPECT_TRUE(ev[5].written);  // species 1 has improved stock
    EXPECT_EQ(ev[6].description, "Target density = 1600 trees/ha (Clumped)");
    EXPECT_FALSE(ev[7].written);  // Brushing made, not written
    EXPECT_FLOAT_EQ(ev[7].cost, 333.0f);
    EXPECT_EQ(ev[10].name, "Other Silv. Treatment");
    EXPECT_EQ(ev[10].description, "Spacing check");
    EXPECT_FLOAT_EQ(ev[10].age, 40.0f);  // no delay added
    EXPECT_FLOAT_EQ(ev[10].cost, 0.0f);
    EXPECT_EQ(ev[11].name, "Pruning 1");
    EXPECT_EQ(SilvLeadingSpecies(in), 0);
    in.species[1].comp = 100.5f;
    EXPECT_EQ(SilvLeadingSpecies(in), 1);
    in.species[1].regen = 'N';
    EXPECT_EQ(SilvLeadingPlantedSpecies(in), 0);
    // Mode 2 puts the base year at the thinning's age, ct_age, rather than at a PCT age.
    e.use_pct_age = 2;
    in.ct_age = 33.0f;
    EXPECT_FLOAT_EQ(BuildSilvEvents(*rec, true, Stub())[1].age, 33.0f);
    // The other treatment's name is cut to 20 characters at output.
    const std::string out = Write();
    // Age 40 gives the stub's height of 20.0; the 21-character name prints cut to 20.
    EXPECT_NE(out.find("\nOther Silv. Treatmen  40.0  20.0  Spacing check"), std::string::npos);
}

TEST_F(SilvTest, ThinningBeyondTheTablesReadsNoStaleRow) {
    // With the thinning's height past the tables, its line shows zero volumes rather than reading
    // merch_rows[3].
    rec->ct_height_overflow = 1;
    EXPECT_NE(Write().find("Remove 0 m3/ha leave 0 m3/ha (merch. 12.5+)"), std::string::npos);
}

TEST_F(SilvTest, PlantedWithoutDelaySowsFirst) {
    rec->input.delay = 0.0f;
    rec->input.species[0].regen_delay = 0.0f;
    const std::string out = Write();
    // 105 skips the 104 dashes and their newline, so the substring starts at the first event line.
    const size_t first = out.find(std::string(104, '-') + "\n") + 105;
    // The sowing year is one year before planting: with a delay of 2 it fell at 1.0, and with none
    // at -1.0, height -0.5.
    EXPECT_EQ(out.substr(first, 34), "Sowing Year           -1.0  -0.5  ");
}

TEST(SilvOrder, ExchangeDecidesEqualAges) {
    std::vector<SilvEvent> ev(4);
    const char* names[4] = {"A", "B", "C", "D"};
    const float ages[4] = {5.0f, 3.0f, 5.0f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        ev[i].name = names[i];
        ev[i].age = ages[i];
    }
    // Ages 5, 3, 5, 3 come out as B, D, C, A: the age-3 pair keeps its order, but C lands before
    // A.
    OrderSilvEvents(ev);
    std::string order;
    for (const SilvEvent& e : ev) order += e.name;
    EXPECT_EQ(order, "BDCA");
}

TEST_F(SilvTest, EmptyTotalsAndNoHeadings) {
    EconomicSpecs& e = rec->input.econ;
    // All economics zeroed: no costs, jobs, brushing, pruning or base year settings.
    std::memset(&e, 0, sizeof e);
    rec->input.CTHt = 0.0f;
    rec->input.Trt = 0.0f;
    rec->input.fert_status = 0;
    rec->input.species[0].gw_flag = 0;
    rec->input.regen_type = 'N';
    // Without headings the output opens on the first event, and no closing rule follows the total.
    rec->input.column_headings = 0;
    const std::string out = Write();
    EXPECT_EQ(out.substr(0, 16), "Site Disturbance");
    // 78 blanks plus "TOTAL       0     0.0" and two newlines make 101: zero totals are still
    // written.
    EXPECT_EQ(out.substr(out.size() - 101), B(78) + "TOTAL       0     0.0\n\n");
}

}  // namespace
