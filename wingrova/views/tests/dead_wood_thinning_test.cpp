// The coarse woody debris table at a commercial thinning, on a stand run on
// the sample species database: the thinning leaves what it cut less what
// was taken away, in both unit systems.
#include <gtest/gtest.h>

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

// A planted coastal Douglas-fir stand of site index 30, 1,200 planted and
// spaced to 800, with yearly rows by age every 10 years from 0 to `to`, on
// the sample species database (null where it is not built).
std::unique_ptr<Tables> DouglasFirStand(Vexlor_Engine& engine, float to, float util) {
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
    in.range_step = 10.0f;
    in.oaf1 = in.oaf2 = 1.0f;
    in.util = util;
    in.Est = 1200.0f;
    in.Trt = 800.0f;
    in.regen_type = 'P';
    SPECIES_DESC& sp = in.species[in.num_species++];
    std::memcpy(sp.code, "FDC ", 4);
    std::memcpy(sp.SCd, "FDC ", 4);
    sp.curve = static_cast<int16_t>(engine.SI_CodeToCurveIndex("FDC ", 'P'));
    sp.comp = 100.0f;
    sp.site_index = 30.0f;
    sp.regen = 'P';
    sp.stock_height = GetDefaultStockHeight("FDC ");
    GetOptName("FDC ", &sp.options);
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
    ASSERT_NEAR(rec->merch_rows[rec->ct_row][0], 26.14f, 0.005f);
    const double left = 33.0 - 26.14;  // T - V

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

}  // namespace
