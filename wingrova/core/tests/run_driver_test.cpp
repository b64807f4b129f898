// The model-run driver over recording stand-ins of the engine and the
// analyses: passes, the saved table settings, the analysis gating and the
// summary values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "private_record.h"
#include "run_driver.h"
#include "stand_economics.h"
#include "unaligned.h"

namespace {

struct Call {
    std::string what;
    int16_t reportType;
    float step;
};
std::vector<Call> g_calls;
int g_svRow = 4;
int g_maiRow = 3;

void Log(const char* what, Document_Output_Tables* rec) {
    g_calls.push_back({what, rec->input.report_type, rec->input.range_step});
}
// A run leaves the stand's response curves shaped.
void FakeSim(const char*, Document_Output_Tables* rec, int mode) {
    Log(mode ? "sim" : "quick", rec);
    rec->num_rows = 10;
    rec->offsets_applied = 1;
}
void FakeHarvest(Document_Output_Tables* rec) { Log("harvest", rec); }
void FakeSync(Document_Output_Tables* rec, bool) { Log("sync", rec); }
void FakeEcon(Document_Output_Tables* rec) { Log("econ", rec); }
void FakeJobs(Document_Output_Tables* rec) { Log("jobs", rec); }
short FakeMaxSV(const Document_Output_Tables*, short series, float* sv, float* age, float* vol, float* mai) {
    *sv = 100.0f + series;
    *age = 60;
    *vol = 300.0f;
    *mai = 5;
    return static_cast<short>(g_svRow);
}
int FakeMaxMai(int column, float* mai, float* age, float* vol, const Document_Output_Tables*, char) {
    *mai = 1.0f + column;
    *age = 70;
    *vol = 400.0f;
    return g_maiRow;
}
float FakeVolume(const Document_Output_Tables*, int, float) { return 50.0f; }
// Edge and cover from a basal area: 777 m/ha and half the basal area on the
// table's heights, 10 m/ha and 1 % more on a run's shaped curves; a cover
// given as such is kept.
void FakeEdge(const Document_Output_Tables* rec, const SPECIES_DESC*, float retention, float, float, float, float,
              short baOption, float* edge, float* cover) {
    const float shaped = rec->offsets_applied == 1 ? 1.0f : 0.0f;
    *edge = 777.0f + 10.0f * shaped;
    *cover = baOption ? 0.5f * retention + shaped : retention;
}

class RunDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const RunDriverCalls calls = {&FakeSim,   &FakeHarvest, &FakeSync,   &FakeEcon, &FakeJobs,
                                             &FakeMaxSV, &FakeMaxMai,  &FakeVolume, &FakeEdge};
        SetRunDriverCalls(&calls);
        g_calls.clear();
        g_svRow = 4;
        g_maiRow = 3;
        rec = std::make_unique<Document_Output_Tables>();
        rec->economic_results = &econ;
        rec->jobs_results = &jobs;
        InRcd& in = rec->input;
        in.report_type = 1;
        in.range_from = 10;
        in.range_to = 150;
        in.range_step = 1.0f;
        std::memset(in.harvest_row_flags, 'N', sizeof in.harvest_row_flags);
        for (int r = 0; r < 10; ++r) {
            econ.revenue[r] = 1000.0f + r;       // E0
            econ.harvest_cost[r] = 2.0f + r;     // E1
            econ.npv[r] = 10.0f * r;             // E2
            econ.site_value[0][r] = 100.0f * r;  // E3
            jobs.series[0][r] = 0.5f * r;        // J0
            jobs.series[1][r] = 3.0f + r;        // J1
        }
        rec->ct_row = 8;
    }
    void TearDown() override { SetRunDriverCalls(nullptr); }
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (const Call& c : g_calls) v.push_back(c.what);
        return v;
    }

    EconomicResults econ{};
    JobsResults jobs{};
    std::unique_ptr<Document_Output_Tables> rec;
};

TEST_F(RunDriverTest, YearlyTableByAgeTakesOnePassWithBothAnalyses) {
    rec->input.AnalysisFlags = 0;
    ComputeDocumentTables("db", rec.get(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sim", "harvest", "sync", "econ", "jobs"}));
    // Summaries at the MAI row 3 and the site-value row 4, no thinning.
    EXPECT_FLOAT_EQ(rec->summary_mai[0], 300.0f);
    EXPECT_FLOAT_EQ(rec->summary_mai[1], 30.0f);
    EXPECT_FLOAT_EQ(rec->summary_mai[2], 1003.0f);
    EXPECT_FLOAT_EQ(rec->summary_mai[3], 5.0f * 400.0f);
    EXPECT_FLOAT_EQ(rec->summary_mai[4], 1.5f + 6.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[0], 40.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[1], 1004.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[2], 6.0f * 300.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[3], 2.0f + 7.0f);
    EXPECT_FLOAT_EQ(rec->max_sv[10], 110.0f);
    EXPECT_FLOAT_EQ(rec->max_mai[8], 9.0f);
}

TEST_F(RunDriverTest, OtherTablesRunAYearlyPassFirstAndGateTheSecondPassAnalyses) {
    struct Case {
        int16_t reportType;
        float step;
        uint16_t flags;
        std::vector<std::string> secondPass;
    };
    const Case cases[] = {
        {0, 5.0f, 0, {"sim", "harvest", "sync"}},  // by height
        {1, 5.0f, ANALYSIS_ECONOMICS, {"sim", "harvest", "sync", "econ"}},
        {1, 0.0f, ANALYSIS_JOBS, {"sim", "harvest", "sync", "jobs"}},  // 0 means yearly, still two
        {0, 1.0f, ANALYSIS_ECONOMICS | ANALYSIS_JOBS, {"sim", "harvest", "sync", "econ", "jobs"}},
    };
    for (const Case& c : cases) {
        SetUp();
        InRcd& in = rec->input;
        in.report_type = c.reportType;
        in.range_step = c.step;
        in.AnalysisFlags = c.flags;
        ComputeDocumentTables("db", rec.get(), 1);
        std::vector<std::string> expected = {"sim", "harvest", "sync", "econ", "jobs"};
        expected.insert(expected.end(), c.secondPass.begin(), c.secondPass.end());
        EXPECT_EQ(Names(), expected) << c.reportType << " " << c.step;
        // The first pass is yearly by age, the second the user's table.
        EXPECT_EQ(g_calls.front().reportType, 1);
        EXPECT_FLOAT_EQ(g_calls.front().step, 1.0f);
        EXPECT_EQ(g_calls[5].reportType, c.reportType);
        EXPECT_FLOAT_EQ(g_calls[5].step, c.step);
        EXPECT_EQ(int{in.report_type}, c.reportType);
        EXPECT_FLOAT_EQ(in.range_from, 10.0f);
        EXPECT_FLOAT_EQ(in.range_to, 150.0f);
        EXPECT_FLOAT_EQ(in.range_step, c.step);
    }
}

TEST_F(RunDriverTest, ThinningInTheSummariesOnlyWithAHarvestFlag) {
    InRcd& in = rec->input;
    in.CTrt = 500.0f;
    in.CTHt = 15.0f;
    // No 'Y' among the first nine flags: economics leave the thinning out,
    // labour still adds the thinning row.
    in.harvest_row_flags[9] = 'Y';
    ComputeDocumentTables("db", rec.get(), 1);
    EXPECT_FLOAT_EQ(rec->summary_mai[2], 1003.0f);
    EXPECT_FLOAT_EQ(rec->summary_mai[4], 1.5f + 6.0f + 11.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[3], 2.0f + 7.0f + 11.0f);

    SetUp();
    rec->input.CTrt = 500.0f;
    rec->input.CTHt = 15.0f;
    rec->input.harvest_row_flags[4] = 'Y';
    ComputeDocumentTables("db", rec.get(), 1);
    // V = 50: E1[m] (400 - 50) + E1[c] 50.
    EXPECT_FLOAT_EQ(rec->summary_mai[2], 1003.0f + 1008.0f);
    EXPECT_FLOAT_EQ(rec->summary_mai[3], 5.0f * 350.0f + 10.0f * 50.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[1], 1004.0f + 1008.0f);
    EXPECT_FLOAT_EQ(rec->summary_sv[2], 6.0f * 250.0f + 10.0f * 50.0f);
}

TEST_F(RunDriverTest, MissingRowsLeaveMaiSummariesAndClearSiteValueSummaries) {
    g_svRow = -1;
    g_maiRow = -1;
    for (float& v : rec->summary_mai) v = 7.0f;
    for (float& v : rec->summary_sv) v = 7.0f;
    ComputeDocumentTables("db", rec.get(), 1);
    for (float v : rec->summary_mai) EXPECT_FLOAT_EQ(v, 7.0f);
    for (float v : rec->summary_sv) EXPECT_FLOAT_EQ(v, 0.0f);
}

TEST_F(RunDriverTest, QuickRunOnlyRunsTheEngineAndRetentionFormFirst) {
    rec->offsets_applied = 1;
    rec->input.vraf_calctype = 1;
    rec->input.vraf_calcba_method = 0;
    rec->input.vraf_percent = 40.0f;
    ComputeDocumentTables("db", rec.get(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"quick"}));
    EXPECT_FLOAT_EQ(rec->input.vraf_edge, 787.0f);
    EXPECT_FLOAT_EQ(rec->input.vraf_percent, 40.0f);
}

// A stand just opened (no run has shaped its curves yet) and a stand whose
// last run was its own get the same edge and cover from 30 m2/ha: 787 m/ha
// and 15 + 1 %. The first is run again with them; the second once.
TEST_F(RunDriverTest, RetentionFromTheFormulaTakesTheStandsOwnCurvesOnTheFirstRunToo) {
    struct Case {
        const char* name;
        int mode;
        bool stand;
    };
    const Case cases[] = {{"document, full", 1, false}, {"document, quick", 0, false}, {"stand tables", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t shaped : {0, 1}) {
            rec->offsets_applied = shaped;
            rec->input.vraf_calctype = 1;
            rec->input.vraf_calcba_method = 1;
            rec->input.vraf_basal_area = 30.0f;
            rec->input.vraf_edge = 0.0f;
            rec->input.vraf_percent = 0.0f;
            g_calls.clear();
            if (c.stand)
                ComputeStandTables("db", rec.get());
            else
                ComputeDocumentTables("db", rec.get(), c.mode);
            EXPECT_FLOAT_EQ(rec->input.vraf_edge, 787.0f);
            EXPECT_FLOAT_EQ(rec->input.vraf_percent, 16.0f);
            const std::string sim = c.mode == 0 ? "quick" : "sim";
            const std::vector<std::string> names = Names();
            EXPECT_EQ(std::count(names.begin(), names.end(), sim), 2 - shaped) << int{shaped};
        }
    }
}

// A stand by height whose table shown runs to age 100 (rows every 10
// years) and is built on to age 120 past its last height; the yearly pass
// (by age from the heights' numbers, 0 to 40) shows to age 40 and is built
// on to 120 as well. The analysis stand-in judges the base age as the
// analysis does.
void HeightTableSim(const char*, Document_Output_Tables* rec, int) {
    Log("sim", rec);
    const bool yearly = rec->input.report_type == 1;
    const int step = yearly ? 1 : 10;
    const int computed = 120 / step + 1;
    for (int r = 0; r < computed; ++r) rec->row_age[r] = static_cast<float>(r * step);
    rec->num_rows = yearly ? 41 : 11;
    rec->ct_row = computed;
}
std::vector<float> g_bases;
void JudgingEcon(Document_Output_Tables* rec) {
    Log("econ", rec);
    float base = 0.0f;
    ResolveBaseAge(rec, &rec->input.econ, &base, nullptr, nullptr, nullptr);
    g_bases.push_back(base);
}
struct Warnings : IWarningSink {
    void Warning(std::string_view, std::string_view text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
};

// The base age is judged against the table the user is shown, never
// against the rows of the yearly pass (here the heights' numbers taken as
// ages): 90 stands; 110 is lowered to 100 with one warning, and the passes
// run again so that the summaries value the stand from 100 as the tables
// shown do.
TEST_F(RunDriverTest, TheBaseAgeIsJudgedByTheTableShownAndTheSummariesFollowItsLowering) {
    static const RunDriverCalls calls = {&HeightTableSim, &FakeHarvest, &FakeSync,   &JudgingEcon, &FakeJobs,
                                         &FakeMaxSV,      &FakeMaxMai,  &FakeVolume, &FakeEdge};
    struct Case {
        float base;
        std::vector<float> bases;  // the base age each analysis used
        float stored;
        size_t warnings;
    };
    const Case cases[] = {
        {90.0f, {90.0f, 90.0f}, 90.0f, 0u},
        {110.0f, {110.0f, 100.0f, 100.0f, 100.0f}, 100.0f, 1u},
    };
    for (const Case& c : cases) {
        SetUp();
        SetRunDriverCalls(&calls);
        g_bases.clear();
        Warnings sink;
        SetEconomicsWarningSink(&sink);
        ASSERT_TRUE(allocate_output_tables(*rec, false));
        rec->economic_results = &econ;
        rec->jobs_results = &jobs;
        InRcd& in = rec->input;
        in.report_type = 0;
        in.range_from = 0;
        in.range_to = 40;
        in.range_step = 5;
        in.AnalysisFlags = ANALYSIS_ECONOMICS;
        in.econ.use_pct_age = 0;
        in.econ.base_age = c.base;
        ComputeDocumentTables("db", rec.get(), 1);
        EXPECT_EQ(g_bases, c.bases) << c.base;
        EXPECT_FLOAT_EQ(+in.econ.base_age, c.stored) << c.base;
        EXPECT_EQ(sink.texts.size(), c.warnings) << c.base;
        SetEconomicsWarningSink(nullptr);
        rec->economic_results = nullptr;
        rec->jobs_results = nullptr;
        release_output_tables(*rec);
    }
}

}  // namespace

namespace {

void WritingSim(const char*, Document_Output_Tables* rec, int) {
    rec->num_rows = 3;
    for (int r = 0; r < 3; ++r) rec->rows[r][2] = 99.0f;
    rec->economic_results->revenue[0] = 5.0f;
}

TEST(PrivateStandRecordTest, ARunOnThePrivateCopyLeavesTheDocumentsTablesAlone) {
    auto doc = std::make_unique<Document_Output_Tables>();
    ASSERT_TRUE(allocate_output_tables(*doc, true));
    doc->num_rows = 2;
    doc->rows[0][2] = 12.0f;
    doc->input.util = 17.5f;
    {
        PrivateStandRecord copy(*doc);
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(copy.record().rows[0][2], 12.0f);  // starts with the document's values
        copy.record().input.util = 22.5f;
        RunDriverCalls calls = RunDriverCallsInUse();
        calls.standSim = &WritingSim;
        SetRunDriverCalls(&calls);
        ComputeDocumentTables("", copy.get(), 0);
        SetRunDriverCalls(nullptr);
        EXPECT_EQ(copy.record().rows[0][2], 99.0f);
    }
    EXPECT_EQ(doc->num_rows, 2);
    EXPECT_EQ(doc->rows[0][2], 12.0f);
    EXPECT_EQ(doc->rows[1][2], 0.0f);
    EXPECT_EQ(doc->economic_results->revenue[0], 0.0f);
    EXPECT_EQ(records::ValueOf(doc->input.util), 17.5f);
    release_output_tables(*doc);
}

}  // namespace

namespace {

TEST(OpenedStandInputs, DensityAndDelayAreHeldAndSaid) {
    const float nan = std::nanf("");
    const struct {
        float est, delay;
        float wantEst, wantDelay;
        bool said;
    } cases[] = {
        {1200, 2, 1200, 2, false},   // within 400-10000 and 0-50
        {0, 0, 0, 0, false},         // no density at all is kept
        {-5000, 2, 400, 2, true},    // below: the lower end
        {25000, 2, 10000, 2, true},  // above: the upper end
        {nan, 2, 400, 2, true},     {1200, -3, 1200, 0, true}, {1200, 75, 1200, 50, true}, {1200, nan, 1200, 0, true},
    };
    for (const auto& c : cases) {
        auto in = std::make_unique<InRcd>();
        in->num_species = 2;
        in->Est = c.est;
        in->delay = c.delay;
        const std::string said = HoldOpenedStandInputs(*in, 400, 10000, true);
        EXPECT_EQ(records::ValueOf(in->Est), c.wantEst) << c.est;
        EXPECT_EQ(records::ValueOf(in->delay), c.wantDelay) << c.delay;
        EXPECT_EQ(records::ValueOf(in->species[1].regen_delay), c.said && c.delay != c.wantDelay ? c.wantDelay : 0.0f);
        EXPECT_EQ(said.empty(), !c.said) << said;
    }
    auto in = std::make_unique<InRcd>();
    in->Est = -5000;
    in->delay = -3;
    EXPECT_EQ(HoldOpenedStandInputs(*in, 400, 10000, true),
              "The initial density (-5000 trees/ha) lies outside 400 to 10000 trees/ha; it is now 400 trees/ha.\n"
              "The regeneration delay (-3 years) lies outside 0 to 50 years; it is now 0 years.");
    // Imperial: per acre, each figure as the float the program holds it
    // (20000 / 2.471 = 8093.889, 400 / 2.471 = 161.87778, 10000 / 2.471 =
    // 4046.9446), never rounded to a whole tree it does not hold.
    in->Est = 20000;
    EXPECT_EQ(HoldOpenedStandInputs(*in, 400, 10000, false),
              "The initial density (8093.889 trees/acre) lies outside 161.87779 to 4046.9446 trees/acre; it is now "
              "4046.9446 trees/acre.");
}

// A commercial thinning is kept by a stand of one species only; a stand of
// several loses it and the words say which thinning went, in the units
// shown, its height as the description says it: to a tenth, without a
// whole number's tenth (16 m x 3.28 = 52.48 ft: "52.5ft", never "52ft";
// 12.5 m x 3.28 = 41.0 ft: "41ft"; 0.04 m never "0m"; 450 / 2.471 = 182.1
// trees/a).
TEST(OpenedStandInputs, AStandOfSeveralSpeciesLosesItsCommercialThinning) {
    const struct {
        int species;
        float trees, height;
        bool metric;
        const char* said;  // "" when the stand keeps what it has
    } cases[] = {
        {2, 450, 16, true,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 16m to 450 "
         "trees/ha has been removed from this stand."},
        {3, 450, 16, false,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 52.5ft to 182 "
         "trees/a has been removed from this stand."},
        {2, 450, 12.5f, true,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 12.5m to 450 "
         "trees/ha has been removed from this stand."},
        {2, 450, 12.5f, false,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 41ft to 182 "
         "trees/a has been removed from this stand."},
        {2, 450, 0.04f, true,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 0.04m to 450 "
         "trees/ha has been removed from this stand."},
        {1, 450, 16, true, ""},
        {2, 0, 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.species << " species, " << c.trees << " trees/ha");
        auto in = std::make_unique<InRcd>();
        in->num_species = static_cast<int16_t>(c.species);
        in->CTrt = c.trees;
        in->CTHt = c.height;
        EXPECT_EQ(DropMixedStandThinning(*in, c.metric), c.said);
        const bool kept = c.said[0] == 0;
        EXPECT_EQ(records::ValueOf(in->CTrt), kept ? c.trees : 0.0f);
        EXPECT_EQ(records::ValueOf(in->CTHt), kept ? c.height : 0.0f);
    }
}

// An opened stand's thinning height that is neither 0 (no thinning) nor a
// finite height above 0 thins nothing: the thinning goes, said with the
// height as the file holds it (in feet -5 x 3.28 = -16.4); any other
// height stays, unsaid.
TEST(OpenedStandInputs, AThinningHeightThatIsNoHeightLosesTheThinning) {
    const std::string removed = ") is not a height above 0; the commercial thinning has been removed from this stand.";
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float height;
        bool metric;
        std::string said;  // "" when the stand keeps what it has
    } cases[] = {
        {-5.0f, true, "The commercial thinning height (-5.0m" + removed},
        {-5.0f, false, "The commercial thinning height (-16.4ft" + removed},
        {std::numeric_limits<float>::quiet_NaN(), true, "The commercial thinning height (nan" + removed},
        {inf, true, "The commercial thinning height (inf" + removed},
        {-inf, false, "The commercial thinning height (-inf" + removed},
        {-1e-7f, true, "The commercial thinning height (-0.0000001m" + removed},
        {0.0f, true, ""},
        {0.04f, true, ""},
        {5e8f, true, ""},
        {16.0f, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << (c.metric ? " m" : " ft"));
        auto in = std::make_unique<InRcd>();
        in->num_species = 1;
        in->CTrt = 450.0f;
        in->CTHt = c.height;
        EXPECT_EQ(DropUnplacedThinningHeight(*in, c.metric), c.said);
        const bool kept = c.said.empty();
        EXPECT_EQ(records::ValueOf(in->CTrt), kept ? 450.0f : 0.0f);
        EXPECT_EQ(records::ValueOf(in->CTHt), kept ? c.height : 0.0f);
    }
}

}  // namespace
