// The caller's tables of the working record: allocation in one block,
// sharing through whole-record copies, release.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document_tables.h"
#include "unaligned.h"

namespace {

// Keeps the large record on the heap and releases its tables when the scope ends. Tables are
// therefore freed even when an ASSERT leaves the test early.
struct Owned {
    std::unique_ptr<Document_Output_Tables> rec = std::make_unique<Document_Output_Tables>();
    ~Owned() { release_output_tables(*rec); }
};

// Visits every float cell of every caller-allocated table; the tag tells the
// tables apart.
template <class F> void for_each_cell(Document_Output_Tables& r, F&& f) {
    // Each table gets its own tag, counted up before it is visited. The visiting order is fixed,
    // so two walks over different records meet matching cells in the same sequence.
    int tag = 0;
    // A row table is OUTPUT_ROWS row pointers, each with `width` floats.
    auto rows = [&](float** t, int width) {
        ++tag;
        for (int i = 0; i < OUTPUT_ROWS; ++i)
            for (int c = 0; c < width; ++c) f(t[i][c], tag);
    };
    // A flat table holds one float per output row.
    auto flat = [&](float* t) {
        ++tag;
        for (int i = 0; i < OUTPUT_ROWS; ++i) f(t[i], tag);
    };
    rows(r.rows, OUTPUT_COLUMNS);
    flat(r.row_age);
    flat(r.row_height);
    rows(r.mai_rows, MAI_COLUMNS);
    rows(r.merch_rows, MERCH_COLUMNS);
    flat(r.lumber_recovery);
    rows(r.snag_rows, DBH_CLASSES);
    rows(r.cwd_cum_volume, DBH_CLASSES);
    rows(r.cwd_cum_number, DBH_CLASSES);
    // Each species has four tables. The four-dimensional cohort volume is walked as one table with
    // a single tag.
    for (int s = 0; s < MAX_SPECIES; ++s) {
        rows(r.cwd_cohort_age[s], CWD_COHORTS);
        ++tag;
        for (int i = 0; i < OUTPUT_ROWS; ++i)
            for (int k = 0; k < CWD_COHORTS; ++k)
                for (int d = 0; d < DBH_CLASSES; ++d) f(r.cwd_cohort_volume[s][i][k][d], tag);
        rows(r.lumber_by_species[s], LUMBER_COLUMNS);
        rows(r.logs_by_species[s], LOG_GRADES);
    }
    // The economic and jobs buffers are visited only when economic_results exists. jobs_results is
    // then dereferenced without a check, since the tests allocate both together.
    if (r.economic_results) {
        ++tag;
        for (int slot = 0; slot < 8; ++slot) {
            // slot() has no array for index 3, so the site-value series are visited in its place.
            if (slot == 3) {
                for (auto& series : r.economic_results->site_value)
                    for (float& v : series) f(v, tag);
            } else {
                for (int i = 0; i < ECON_RESULT_ROWS; ++i) f(r.economic_results->slot(slot)[i], tag);
            }
        }
        ++tag;
        for (auto& series : r.jobs_results->series)
            for (float& v : series) f(v, tag);
    }
}

// A new record holds -1 rows. The test shows that allocation sets num_rows back to -1 even when it
// held 12 before.
TEST(DocumentTables, EveryTableIsZeroedSeparateAndFullSize) {
    Owned o;
    Document_Output_Tables& r = *o.rec;
    EXPECT_EQ(r.num_rows, -1);
    r.num_rows = 12;
    ASSERT_TRUE(allocate_output_tables(r, true));
    EXPECT_EQ(r.num_rows, -1);
    ASSERT_NE(r.economic_results, nullptr);
    ASSERT_NE(r.jobs_results, nullptr);

    bool all_zero = true;
    for_each_cell(r, [&](float& v, int) { all_zero = all_zero && v == 0.0f; });
    EXPECT_TRUE(all_zero);

    // Writing each table's own tag into every cell, then reading them all
    // back, shows that no two cells share memory. (Out-of-range cells would
    // show under the address sanitizer.)
    for_each_cell(r, [](float& v, int tag) { v = static_cast<float>(tag); });
    // Counts the cells whose value differs from the tag of their own table. Any cell written
    // through two tables would show up here.
    int wrong = 0;
    for_each_cell(r, [&](float& v, int tag) { wrong += v != static_cast<float>(tag); });
    EXPECT_EQ(wrong, 0);
}

// Passing false leaves both result buffers null. The per-species tables, up to the last species
// index, are still allocated.
TEST(DocumentTables, ResultBuffersOnlyWhenAskedFor) {
    Owned o;
    ASSERT_TRUE(allocate_output_tables(*o.rec, false));
    EXPECT_EQ(o.rec->economic_results, nullptr);
    EXPECT_EQ(o.rec->jobs_results, nullptr);
    EXPECT_NE(o.rec->cwd_cohort_volume[7], nullptr);
}

// A record that already holds tables is refused. Its table pointers and their contents, shown here
// by a cell far into the row table, stay as they were.
TEST(DocumentTables, SecondAllocationIsRefusedAndKeepsTheTables) {
    Owned o;
    ASSERT_TRUE(allocate_output_tables(*o.rec, true));
    float** rows = o.rec->rows;
    o.rec->rows[299][99] = 5.0f;
    EXPECT_FALSE(allocate_output_tables(*o.rec, true));
    EXPECT_EQ(o.rec->rows, rows);
    EXPECT_EQ(o.rec->rows[299][99], 5.0f);
}

// A copy takes the table addresses, so a write through the copy shows in the original. Fields held
// inside the record itself stay separate: num_rows, mort_rows and the input values.
TEST(DocumentTables, CopySharesTablesButNotInlineFields) {
    Owned o;
    Document_Output_Tables& r = *o.rec;
    ASSERT_TRUE(allocate_output_tables(r, true));
    r.num_rows = 40;
    r.mort_rows[3][2] = 1.0f;
    r.input.Est = 1600.0f;

    auto copy = std::make_unique<Document_Output_Tables>(r);
    copy->num_rows = 80;
    copy->mort_rows[3][2] = 2.0f;
    copy->input.Est = 900.0f;
    copy->rows[10][7] = 777.0f;
    copy->cwd_cohort_volume[4][299][199][6] = 3.0f;
    copy->economic_results->site_value[SV_BASE][300] = 4.0f;

    EXPECT_EQ(r.num_rows, 40);
    EXPECT_EQ(r.mort_rows[3][2], 1.0f);
    EXPECT_EQ(+r.input.Est, 1600.0f);
    EXPECT_EQ(r.rows[10][7], 777.0f);
    EXPECT_EQ(r.cwd_cohort_volume[4][299][199][6], 3.0f);
    EXPECT_EQ(r.economic_results->site_value[SV_BASE][300], 4.0f);
}

// Release nulls every table address, the block included. A second release then finds nothing to
// free.
TEST(DocumentTables, ReleaseClearsEveryAddress) {
    auto rec = std::make_unique<Document_Output_Tables>();
    ASSERT_TRUE(allocate_output_tables(*rec, true));
    release_output_tables(*rec);
    EXPECT_EQ(rec->table_block, nullptr);
    EXPECT_EQ(rec->rows, nullptr);
    EXPECT_EQ(rec->row_age, nullptr);
    EXPECT_EQ(rec->cwd_cum_number, nullptr);
    for (int s = 0; s < MAX_SPECIES; ++s) {
        EXPECT_EQ(rec->cwd_cohort_age[s], nullptr);
        EXPECT_EQ(rec->cwd_cohort_volume[s], nullptr);
        EXPECT_EQ(rec->lumber_by_species[s], nullptr);
        EXPECT_EQ(rec->logs_by_species[s], nullptr);
    }
    EXPECT_EQ(rec->economic_results, nullptr);
    EXPECT_EQ(rec->jobs_results, nullptr);
    release_output_tables(*rec);  // nothing left: harmless
    // A released record can be given tables again.
    ASSERT_TRUE(allocate_output_tables(*rec, false));
    release_output_tables(*rec);
}

// -1 rows marks a record that has never been run. It starts with no table block and no engine.
TEST(DocumentTables, ANewRecordStartsNeverRunAndEmpty) {
    auto rec = std::make_unique<Document_Output_Tables>();
    EXPECT_EQ(rec->num_rows, -1);
    EXPECT_EQ(rec->table_block, nullptr);
    EXPECT_EQ(rec->si_engine, nullptr);
    EXPECT_EQ(+rec->input.num_species, 0);
    EXPECT_EQ(rec->max_sv[10], 0.0f);
}

}  // namespace

// copy_output_tables makes a copy that owns a table block of its own. It copies the inline fields
// and every cell value.
TEST(DocumentTables, PrivateCopyHoldsTheSameValuesInTablesOfItsOwn) {
    Owned doc;
    Document_Output_Tables& r = *doc.rec;
    ASSERT_TRUE(allocate_output_tables(r, true));
    r.num_rows = 7;
    r.input.util = 17.5f;
    for_each_cell(r, [](float& v, int tag) { v = static_cast<float>(tag); });

    Owned priv;
    ASSERT_TRUE(copy_output_tables(*priv.rec, r));
    Document_Output_Tables& c = *priv.rec;
    EXPECT_NE(c.table_block, r.table_block);
    EXPECT_EQ(c.num_rows, 7);
    EXPECT_EQ(records::ValueOf(c.input.util), 17.5f);
    // The cells of the copy are gathered in walk order. They are then matched one by one against
    // the original, which depends on both walks visiting the tables identically.
    std::vector<float> seen;
    for_each_cell(c, [&](float& v, int) { seen.push_back(v); });
    size_t i = 0;
    for_each_cell(r, [&](float& v, int) { EXPECT_EQ(seen[i++], v); });
    // Writing every cell of the copy leaves the original alone.
    for_each_cell(c, [](float& v, int) { v = -1.0f; });
    bool untouched = true;
    for_each_cell(r, [&](float& v, int tag) { untouched = untouched && v == static_cast<float>(tag); });
    EXPECT_TRUE(untouched);
    // A record that owns tables is refused.
    EXPECT_FALSE(copy_output_tables(c, r));
}
