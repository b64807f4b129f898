// The coarse woody debris table at a commercial thinning, on a stand run on
// the sample species database: the thinning leaves what it cut less what
// was taken away, in both unit systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "crlf_lines.h"
#include "dead_wood_model.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace {

// The numbers of a table line, read in the C form.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> out;
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
        double v = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec == std::errc() && end == w.data() + w.size()) out.push_back(v);
    }
    return out;
}

// Coastal Douglas-fir, site index 30, 1,200 planted, spaced to 800 and
// thinned to 450 at 16 m (25.4 years). The thinning cut 33 m3/ha (T, all
// of it 7.5 cm and up) and 26.14 m3/ha of 12.5+ wood was taken away (V):
// 6.86 m3/ha stay, half in the 5 cm class (no wood below 7.5 cm, half the
// rest) and half in the 15 cm class. The stand's mortality is the same
// before and after the thinning, so the row at it shows the thinning alone.
// In ft3/a: 6.86 x 35.3147 / 2.47105 = 98.1, 49.05 each. (Booking the 7.5+
// wood twice showed 13.73: 10.30 and 3.43 m3/ha.)
// The output tables of one run, freed with the object.
struct Tables {
    Tables() { allocate_output_tables(rec, true); }
    ~Tables() { release_output_tables(rec); }
    Document_Output_Tables rec{};
};

// A planted one-species stand with rows by age every `step` years from 0
// to `to`, on the sample species database (null where it is not built).
std::unique_ptr<Tables> PlantedStand(Vexlor_Engine& engine, const char* code, float siteIndex, float planted, float to,
                                     float step, float util) {
    if (!std::filesystem::exists(SUITE_BINARY_DIR "/bin/YieldTbl.Dbf")) return nullptr;
    std::strncpy(SpeciesDbFolder, SUITE_BINARY_DIR "/bin", SPECBASE_DSPEC_SIZE - 1);
    EXPECT_NE(GetSpecies(SpeciesDbFolder), 0) << SpecLastError();
    Metric = Display_CT = CT_PrePost = PCT_PrePost = 1;
    auto tables = std::make_unique<Tables>();
    Document_Output_Tables* rec = &tables->rec;
    rec->si_engine = &engine;
    InRcd& in = rec->input;
    in.report_type = REPORT_BY_AGE;
    in.linear_rows = 1;
    in.range_from = 0.0f;
    in.range_to = to;
    in.range_step = step;
    in.oaf1 = in.oaf2 = 1.0f;
    in.util = util;
    in.Est = planted;
    in.regen_type = 'P';
    SPECIES_DESC& sp = in.species[in.num_species++];
    std::memcpy(sp.code, code, 4);
    std::memcpy(sp.SCd, code, 4);
    sp.curve = static_cast<int16_t>(engine.SI_CodeToCurveIndex(code, 'P'));
    sp.comp = 100.0f;
    sp.site_index = siteIndex;
    sp.regen = 'P';
    sp.stock_height = GetDefaultStockHeight(code);
    GetOptName(code, &sp.options);
    return tables;
}

// A planted coastal Douglas-fir stand of site index 30, 1,200 planted and
// spaced to 800, with yearly rows by age every 10 years from 0 to `to`, on
// the sample species database (null where it is not built).
std::unique_ptr<Tables> DouglasFirStand(Vexlor_Engine& engine, float to, float util) {
    std::unique_ptr<Tables> tables = PlantedStand(engine, "FDC ", 30.0f, 1200.0f, to, 10.0f, util);
    if (tables) tables->rec.input.Trt = 800.0f;
    return tables;
}

TEST(DeadWoodThinning, DebrisAtTheThinningIsWhatItCutLessWhatWasTakenAway) {
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    const std::unique_ptr<Tables> tables = DouglasFirStand(engine, 200.0f, 20.0f);
    if (!tables) GTEST_SKIP() << "no sample database";
    Document_Output_Tables* rec = &tables->rec;
    ASSERT_NE(rec->rows, nullptr);
    InRcd& in = rec->input;
    in.CTrt = 450.0f;
    in.CTHt = 16.0f;
    UpdateStockingAge(rec);
    UpdateEstTrt(rec);
    StandSim(SpeciesDbFolder, rec, 1);
    ASSERT_EQ(rec->ct_height_overflow, 0);

    int ct = -1;
    for (int i = 1; i < rec->num_rows; ++i) {
        if (rec->row_height[i] == in.CTHt) ct = i;
    }
    ASSERT_GT(ct, 0);
    // The removal row's figures the debris follows.
    const float* removal = rec->rows[rec->ct_row];
    ASSERT_FLOAT_EQ(removal[COL_TOTAL_VOLUME], 33.0f);
    ASSERT_FLOAT_EQ(removal[COL_TOTAL_VOLUME_75], 33.0f);
    // Merchantable 7.5+ before and after, as the table shows them: 149.005
    // and 122.869, so 149 - 123.
    ASSERT_FLOAT_EQ(rec->merch_rows[rec->ct_row][0], 26.0f);
    const double left = 33.0 - 26.0;  // T - V

    // The periodic recruitment, one line a row (no headings).
    in.column_headings = 0;
    struct Case {
        bool metric;
        double factor;  // m3/ha to the table's unit
    } cases[] = {{true, 1.0}, {false, 35.3147 / 2.47105}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric ? "metric" : "imperial");
        DeadWoodFlags flags;
        flags.metric = c.metric;
        DebrisBuffer buffer;
        std::ostringstream out;
        WriteCwdTable(out, *rec, ViewDebrisOptions(0, 0, 1, false), buffer, flags, nullptr, nullptr, false);
        const std::vector<std::string> lines = Lines(out.str());
        ASSERT_GT(lines.size(), static_cast<size_t>(ct));
        const std::vector<double> at = Numbers(lines[ct]);  // age, height, All, 7 classes
        ASSERT_EQ(at.size(), 10u) << lines[ct];
        EXPECT_NEAR(at[2], left * c.factor, 0.01 * c.factor) << lines[ct];
        EXPECT_NEAR(at[3], left / 2 * c.factor, 0.01 * c.factor) << lines[ct];
        EXPECT_NEAR(at[4], left / 2 * c.factor, 0.01 * c.factor) << lines[ct];
        for (int k = 5; k < 10; ++k) EXPECT_EQ(at[k], 0.0) << lines[ct];
    }
}

// The debris window ("recruited 0 to 10 years earlier, less decay") over
// rows between the engine's table lines, which lie up to 40 years apart in
// an old stand, and on them, against the recruitment the periodic table
// gives each 10-year row (its cumulative debris less the row before's):
// the window holds that recruitment less at most ten years of decay
// (coastal Douglas-fir, e^(-0.02 x 10) = 0.819), never more, so rows
// between the same two lines no longer repeat one figure. The stand is
// spaced from 1,200 to 800 with the thinned trees left: their volume (the
// rows before and after the spacing, total volume) is debris of the row
// after it, as a commercial thinning's is of its own row.
TEST(DeadWoodThinning, DebrisWindowHoldsWhatFellInItLessDecay) {
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    const std::unique_ptr<Tables> tables = DouglasFirStand(engine, 250.0f, 12.5f);
    if (!tables) GTEST_SKIP() << "no sample database";
    Document_Output_Tables* rec = &tables->rec;
    InRcd& in = rec->input;
    in.thin_to_snag = 1;
    getcwdcoefs("FDC ", &in.cwd_coefs[0]);
    getsnagcoefs("FDC ", in.snag_coefs[0]);
    ASSERT_FLOAT_EQ(in.cwd_coefs[0], 0.02f);
    UpdateStockingAge(rec);
    UpdateEstTrt(rec);
    StandSim(SpeciesDbFolder, rec, 1);
    ASSERT_GT(rec->num_rows, 25);

    auto window = std::make_unique<DebrisBuffer>();
    auto periodic = std::make_unique<DebrisBuffer>();
    BuildDebrisTable(*rec, ViewDebrisOptions(0, 10, 2, false), *window);
    BuildDebrisTable(*rec, ViewDebrisOptions(0, 0, 1, false), *periodic);
    auto all = [](const DebrisBuffer& b, int i) {
        double v = 0;
        for (int c = 0; c < DBH_CLASSES; ++c) v += b.rows[i][c];
        return v;
    };
    const double left = std::exp(-0.02 * 10);
    int tenYearRows = 0, recruiting = 0;
    for (int i = 1; i < rec->num_rows; ++i) {
        if (std::fabs(rec->row_age[i] - rec->row_age[i - 1] - 10.0f) > 0.001f) continue;
        SCOPED_TRACE(rec->row_age[i]);
        ++tenYearRows;
        for (int c = 0; c < DBH_CLASSES; ++c) {
            const double fell = periodic->rows[i][c];
            EXPECT_LE(window->rows[i][c], fell + 1e-3) << "class " << c;
            EXPECT_GE(window->rows[i][c], fell * left - 1e-3) << "class " << c;
        }
        if (all(*periodic, i) > 1.0) ++recruiting;
    }
    EXPECT_GE(tenYearRows, 20);
    EXPECT_GE(recruiting, 15);

    // The spacing's pair of rows: the same age, 400 trees fewer.
    int after = -1;
    for (int i = 1; i < rec->num_rows && after < 0; ++i)
        if (std::fabs(rec->row_age[i] - rec->row_age[i - 1]) < 0.01f &&
            rec->rows[i - 1][COL_TREES] - rec->rows[i][COL_TREES] > 300.0f)
            after = i;
    ASSERT_GT(after, 0);
    const double thinned = rec->rows[after - 1][COL_TOTAL_VOLUME] - rec->rows[after][COL_TOTAL_VOLUME];
    ASSERT_GT(thinned, 1.0);
    // All of it in the 5 cm class, on the row after the spacing, in the
    // period's recruitment and in the window (recruited 0 years before).
    EXPECT_NEAR(periodic->rows[after][0], thinned, 0.01);
    EXPECT_NEAR(window->rows[after][0], thinned, 0.01);
    EXPECT_LT(window->rows[after - 1][0], 0.01);
}

// Lodgepole pine, site index 20, 1,600 planted, thinned to 500 at the
// database's middle thinning height, default decay (k = 0.04 a year) and
// snag fall, run to 200 years with rows every 1, 5, 10 and 20 years.
std::unique_ptr<Tables> PineRun(Vexlor_Engine& engine, float step, float to) {
    std::unique_ptr<Tables> tables = PlantedStand(engine, "PLI ", 20.0f, 1600.0f, to, step, 12.5f);
    if (!tables) return nullptr;
    Document_Output_Tables* rec = &tables->rec;
    InRcd& in = rec->input;
    getcwdcoefs("PLI ", &in.cwd_coefs[0]);
    getsnagcoefs("PLI ", in.snag_coefs[0]);
    float heights[3] = {};
    GetCTHeightLimits("PLI ", &in.species[0].options, 'P', 20.0f, heights);
    std::sort(std::begin(heights), std::end(heights));
    in.CTrt = 500.0f;
    in.CTHt = heights[1];
    UpdateStockingAge(rec);
    UpdateEstTrt(rec);
    StandSim(SpeciesDbFolder, rec, 1);
    EXPECT_EQ(rec->ct_height_overflow, 0);
    return tables;
}

// The row at `age` (the thinning's pair: the stand after it), or -1.
int RowAt(const Document_Output_Tables& rec, float age) {
    int at = -1;
    for (int i = 0; i < rec.num_rows; ++i)
        if (std::fabs(rec.row_age[i] - age) < 0.001f) at = i;
    return at;
}

double AllClasses(const DebrisBuffer& b, int i) {
    double v = 0;
    for (int c = 0; c < DBH_CLASSES; ++c) v += b.rows[i][c];
    return v;
}

// The debris a stand holds, and what each recruitment window holds, depend
// on the stand and not on the rows a table shows: the same at 5, 10 and
// 20-year steps (to the table's three decimals), and as the yearly rows'
// recruitment decayed by hand from the year it fell (each year's fall
// spread evenly over its year: it keeps (1 - e^-k) / k at the year's end
// and e^(-k y) more y years later). A window never holds more than fell in
// it. (Each row's own recruitment held undecayed over its step made "all
// since age 0" grow with the step, by about 10 %, 21 % and 38 % at steps
// 5, 10 and 20, and a window at step 20 up to 81 % over.)
TEST(DeadWoodThinning, DebrisIsTheSameAtEveryTableStep) {
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    std::unique_ptr<Tables> yearly = PineRun(engine, 1.0f, 200.0f);
    if (!yearly) GTEST_SKIP() << "no sample database";
    const Document_Output_Tables& y = yearly->rec;
    const double k = 0.04;
    ASSERT_FLOAT_EQ(y.input.cwd_coefs[0], 0.04f);
    // Each year's recruitment, from the yearly rows' cumulative debris.
    std::vector<double> fell(201, 0.0);
    for (int a = 1; a <= 200; ++a) {
        const int i = RowAt(y, static_cast<float>(a)), h = RowAt(y, a - 1.0f);
        ASSERT_GE(i, 0) << a;
        ASSERT_GE(h, 0) << a;
        for (int c = 0; c < DBH_CLASSES; ++c) fell[a] += y.cwd_cum_volume[i][c] - y.cwd_cum_volume[h][c];
    }
    // What fell from `from` to `to` years before `age` holds at `age`.
    auto byHand = [&](int age, int from, int to, bool decayed) {
        double v = 0;
        for (int a = age - to + 1; a <= age - from; ++a)
            v += fell[a] * (decayed ? (1 - std::exp(-k)) / k * std::exp(-k * (age - a)) : 1.0);
        return v;
    };
    struct Window {
        int from, to;
    };
    const Window windows[] = {{0, 10}, {10, 20}, {0, 20}, {20, 50}, {0, 200}};
    std::vector<std::unique_ptr<Tables>> runs;
    for (float step : {5.0f, 10.0f, 20.0f}) runs.push_back(PineRun(engine, step, 200.0f));
    for (const Window& w : windows) {
        const bool all = w.from == 0 && w.to == 200;
        const DebrisTableOptions o = all ? ViewDebrisOptions(0, 300, 0, false)
                                         : ViewDebrisOptions(w.from, w.to, 2, false);
        for (int age = 60; age <= 200; age += 20) {
            SCOPED_TRACE(testing::Message() << "window " << w.from << "-" << w.to << " at " << age);
            const double hand = byHand(age, w.from, std::min(w.to, age), true);
            double first = -1;
            for (size_t r = 0; r < runs.size(); ++r) {
                const Document_Output_Tables& rec = runs[r]->rec;
                auto buffer = std::make_unique<DebrisBuffer>();
                BuildDebrisTable(rec, o, *buffer);
                const int i = RowAt(rec, static_cast<float>(age));
                ASSERT_GE(i, 0);
                const double v = AllClasses(*buffer, i);
                if (r == 0) first = v;
                EXPECT_NEAR(v, first, 0.0005) << "step run " << r;
                // The engine shares a line's recruitment out by height, as
                // the yearly rows do, in pieces of five years (each spread
                // evenly over its years and decayed as a whole, where the
                // hand decays each year's fall from its own year): a window
                // differs by up to 1.3 % (10-20 years at 60), longer ones
                // by up to 1.0 %. (Spread evenly over the years between
                // lines 20 years apart, a window of ten or twenty years
                // differed by up to 14.6 %.)
                EXPECT_NEAR(v, hand, 0.002 + 0.015 * hand) << "step run " << r;
                EXPECT_LE(v, byHand(age, w.from, std::min(w.to, age), false) + 0.0005) << "step run " << r;
            }
        }
    }
}

// Red alder, site index 25, natural 3,000/ha, default decay (k = 0.02 a
// year) and snag fall, to 250 years at a step of `step` years.
std::unique_ptr<Tables> AlderRun(Vexlor_Engine& engine, float step) {
    std::unique_ptr<Tables> tables = PlantedStand(engine, "DR  ", 25.0f, 3000.0f, 250.0f, step, 12.5f);
    if (!tables) return nullptr;
    Document_Output_Tables* rec = &tables->rec;
    InRcd& in = rec->input;
    in.regen_type = 'N';
    SPECIES_DESC& sp = in.species[0];
    sp.regen = 'N';
    sp.curve = static_cast<int16_t>(engine.SI_CodeToCurveIndex("DR  ", 'N'));
    getcwdcoefs("DR  ", &in.cwd_coefs[0]);
    getsnagcoefs("DR  ", in.snag_coefs[0]);
    UpdateStockingAge(rec);
    UpdateEstTrt(rec);
    StandSim(SpeciesDbFolder, rec, 1);
    return tables;
}

// No debris window holds more than the rows of its own table say fell in
// it: the cumulative recruitment at the window's two ends, in every class,
// at every step whose rows reach the window's ends (the rows hold the
// table's lines' recruitment by height; the lists do so too). Red alder
// (yearly rows: 2.504 m3/ha fell from 159 to 160 years, the window 0-1
// held 2.698 when each line's recruitment was spread evenly over its
// years) and the thinned lodgepole pine.
TEST(DeadWoodThinning, NoWindowHoldsMoreThanItsRowsSayFell) {
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    struct Window {
        int from, to;
    };
    const Window windows[] = {{0, 1}, {0, 5}, {1, 2}, {5, 10}, {0, 10}, {10, 20}, {0, 20}, {20, 50}};
    int checked = 0;
    for (const bool alder : {true, false}) {
        for (float step : {1.0f, 5.0f, 10.0f, 20.0f}) {
            std::unique_ptr<Tables> run = alder ? AlderRun(engine, step) : PineRun(engine, step, 250.0f);
            if (!run) GTEST_SKIP() << "no sample database";
            const Document_Output_Tables& rec = run->rec;
            ASSERT_GT(rec.num_rows, 10);
            for (const Window& w : windows) {
                if (w.from % static_cast<int>(step) != 0 || w.to % static_cast<int>(step) != 0) continue;
                auto held = std::make_unique<DebrisBuffer>();
                BuildDebrisTable(rec, ViewDebrisOptions(w.from, w.to, 2, false), *held);
                for (int i = 0; i < rec.num_rows; ++i) {
                    const int young = RowAt(rec, rec.row_age[i] - static_cast<float>(w.from));
                    const int old = RowAt(rec, rec.row_age[i] - static_cast<float>(w.to));
                    if (young < 0 || old < 0) continue;
                    ++checked;
                    for (int c = 0; c < DBH_CLASSES; ++c) {
                        const double fell = rec.cwd_cum_volume[young][c] - rec.cwd_cum_volume[old][c];
                        EXPECT_LE(held->rows[i][c], fell + 5e-4)
                            << (alder ? "alder" : "pine") << ", step " << step << ", window " << w.from << "-" << w.to
                            << " at " << rec.row_age[i] << ", class " << c;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 2000);
}

// Every species of the sample database (site index 25, 1,400 planted,
// default snag fall, to 250 years) at no decay, at its own rate and at
// 0.02, at steps of 1, 5, 10 and 20 years: every window of those below
// whose two ends are rows of the table holds no more than the rows say fell
// between its ends, in every class. (Lists of five-year
// pieces shared by time where a window cut them held up to 7.4 % more than
// fell in "1 to 2 years earlier" at no decay.)
TEST(DeadWoodThinning, NoWindowOfAnySpeciesHoldsMoreThanFell) {
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    const float rates[] = {0.0f, -1.0f, 0.02f};  // -1: the species' own
    int species = 0, checked = 0;
    for (int sp = 0; sp < 17; ++sp) {
        const std::string code = std::string(defaultcwdcoefs[sp].code) + " ";
        for (const float rate : rates) {
            std::unique_ptr<Tables> run = PlantedStand(engine, code.c_str(), 25.0f, 1400.0f, 250.0f, 1.0f, 12.5f);
            if (!run) GTEST_SKIP() << "no sample database";
            Document_Output_Tables* rec = &run->rec;
            InRcd& in = rec->input;
            if (in.species[0].curve < 0) break;
            getsnagcoefs(code.c_str(), in.snag_coefs[0]);
            if (rate < 0.0f)
                getcwdcoefs(code.c_str(), &in.cwd_coefs[0]);
            else
                in.cwd_coefs[0] = rate;
            UpdateStockingAge(rec);
            UpdateEstTrt(rec);
            for (const float step : {1.0f, 5.0f, 10.0f, 20.0f}) {
                in.range_step = step;
                StandSim(SpeciesDbFolder, rec, 1);
                if (rec->num_rows < 3) break;
                if (rate == 0.0f && step == 1.0f) ++species;
                const int s = static_cast<int>(step);
                const int windows[][2] = {{0, 1}, {1, 2}, {0, 5}, {5, 10}, {0, 10}, {10, 20}, {0, 20}, {20, 40}};
                for (const auto& [from, to] : windows) {
                    if (from % s != 0 || to % s != 0) continue;
                    {
                        auto held = std::make_unique<DebrisBuffer>();
                        BuildDebrisTable(*rec, ViewDebrisOptions(from, to, 2, false), *held);
                        for (int i = 0; i < rec->num_rows; ++i) {
                            const int young = RowAt(*rec, rec->row_age[i] - static_cast<float>(from));
                            const int old = RowAt(*rec, rec->row_age[i] - static_cast<float>(to));
                            if (young < 0 || old < 0) continue;
                            ++checked;
                            for (int c = 0; c < DBH_CLASSES; ++c) {
                                const double fell = rec->cwd_cum_volume[young][c] - rec->cwd_cum_volume[old][c];
                                ASSERT_LE(held->rows[i][c], fell + 5e-4)
                                    << code << " at " << rate << ", step " << step << ", window " << from << "-" << to
                                    << " at " << rec->row_age[i] << ", class " << c;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GE(species, 10);
    EXPECT_GT(checked, 20000);
}

// A run with yearly rows to 250 years: more rows than a list holds
// entries. Every list keeps its end within its table and holds the whole
// recruitment since the first line, decayed.
TEST(DeadWoodThinning, YearlyRowsTo250YearsFitTheirLists) {
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    std::unique_ptr<Tables> run = PineRun(engine, 1.0f, 250.0f);
    if (!run) GTEST_SKIP() << "no sample database";
    const Document_Output_Tables& rec = run->rec;
    ASSERT_GE(rec.num_rows, 240);
    ASSERT_GE(rec.row_age[rec.num_rows - 1], 240.0f);
    auto buffer = std::make_unique<DebrisBuffer>();
    BuildDebrisTable(rec, ViewDebrisOptions(0, 300, 0, false), *buffer);
    int longest = 0;
    for (int i = 0; i < rec.num_rows; ++i) {
        const float* ages = rec.cwd_cohort_age[0][i];
        int m = 1;
        while (m < CWD_COHORTS && ages[m] != rec.row_age[i]) ++m;
        ASSERT_LT(m, CWD_COHORTS) << "row " << i << " has no end";
        longest = std::max(longest, m);
        // In time order up to the row's age (which counts the planted
        // stock's years, the cohorts not).
        for (int e = 1; e < m; ++e) ASSERT_GE(ages[e], ages[e - 1]) << "row " << i << " entry " << e;
    }
    EXPECT_GT(longest, 40);  // pieces of five years and more over 250 years
    // The last row holds no more than fell since age 0, and the end of the
    // list is the row's age.
    const int last = rec.num_rows - 1;
    double recruited = 0;
    for (int c = 0; c < DBH_CLASSES; ++c) recruited += rec.cwd_cum_volume[last][c];
    EXPECT_GT(AllClasses(*buffer, last), 0.0);
    EXPECT_LT(AllClasses(*buffer, last), recruited);
}

}  // namespace
