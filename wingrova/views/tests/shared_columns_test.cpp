// The table of the columns both programs show, against the two catalogues
// built from it: every row lands where the table says in both, and both
// sides of a row convert alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "batch_catalogue.h"   // bgrova's
#include "column_catalogue.h"  // wingrova's
#include "shared_columns.h"

namespace {

std::string S(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// What a catalogue record must hold for a row of the table: its name,
// value, units, factor, format, width and heading lines as that program's
// side gives them.
template <typename Record> void ExpectShown(const Record& c, const SharedColumn& shared, const ProgramColumn& shown) {
    EXPECT_EQ(S(c.name, sizeof c.name), shown.name);
    EXPECT_EQ(c.source, shared.source);
    EXPECT_EQ(S(c.unit, sizeof c.unit), shown.measure.unit);
    EXPECT_EQ(S(c.imperial_unit, sizeof c.imperial_unit), shown.measure.imperialUnit);
    EXPECT_EQ(c.factor, shown.measure.factor);
    EXPECT_EQ(S(c.format, sizeof c.format), shown.format);
    EXPECT_EQ(c.width, shown.width);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(S(c.header[i], sizeof c.header[i]), shown.header[i]) << i;
        EXPECT_EQ(S(c.imperial_header[i], sizeof c.imperial_header[i]), shown.imperialHeader[i]) << i;
    }
}

class SharedColumnTable : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBatchColumnCatalogue();
        ResetMainColumnCatalogue();
    }
    void TearDown() override {
        ResetBatchColumnCatalogue();
        ResetMainColumnCatalogue();
    }
};

// A program's own builder that writes over a shared row, a row of the
// table that points at another column, or a program that no longer reads
// the table: the catalogue no longer shows the row as the table gives it.
TEST_F(SharedColumnTable, BothCataloguesShowEveryRowWhereTheTableSays) {
    ASSERT_FALSE(SharedColumns().empty());
    for (const SharedColumn& shared : SharedColumns()) {
        SCOPED_TRACE(std::string(shared.batch.name) + " / " + std::string(shared.window.name));
        ASSERT_GE(shared.batch.row, 0);
        ASSERT_LT(shared.batch.row, kBatchColumnCount);  // before "<end>": the chooser offers it
        // Any row of wingrova's but "<end>": a new column takes the next row
        // behind the last, and the chooser's sets offer it.
        ASSERT_GE(shared.window.row, 0);
        ASSERT_LT(shared.window.row, kMainColumnRows);
        ASSERT_NE(shared.window.row, kMainEndRow);
        ExpectShown(batch_columns[shared.batch.row], shared, shared.batch);
        const column& w = main_columns[shared.window.row];
        if (shared.source == CustomSource::UserVolume) {
            // Relabelled for the user's limit at every reset (LabelUserColumns).
            EXPECT_EQ(S(w.name, sizeof w.name), shared.window.name);
            EXPECT_EQ(w.source, shared.source);
            EXPECT_EQ(w.factor, shared.window.measure.factor);
        } else {
            ExpectShown(w, shared, shared.window);
            EXPECT_EQ(S(w.imperial_name, sizeof w.imperial_name), shared.window.imperialName);
        }
    }
}

// A value both programs offer is built once, in the table: a shared column
// moved out of it and written again in each program's own builder shows the
// same in both catalogues and passes the test above, and is caught here,
// whichever rows it takes (wingrova's behind "<end>" too).
// A value a program shows in two of its own rows (bgrova's "All Trees 0.0+"
// beside "Tree Count  0.0+") counts once, by the table's row.
TEST_F(SharedColumnTable, AValueBothProgramsOfferComesFromTheTable) {
    std::set<int> table;
    for (const SharedColumn& shared : SharedColumns()) table.insert(shared.source);
    std::map<int, int> batchRow;  // source -> first entry offering it
    for (int r = 0; r < kBatchColumnCount; ++r) batchRow.emplace(batch_columns[r].source, r);
    for (int r = 0; r < kMainColumnRows; ++r) {
        if (r == kMainEndRow) continue;
        const column& w = main_columns[r];
        const auto b = batchRow.find(w.source);
        if (b == batchRow.end() || table.count(w.source)) continue;
        const batch_column& c = batch_columns[b->second];
        ADD_FAILURE() << "source " << w.source << " is offered by wingrova's row " << r << " ("
                      << S(w.name, sizeof w.name) << ") and bgrova's entry " << b->second << " ("
                      << S(c.name, sizeof c.name) << ") but is no row of the shared table";
    }
}

// One value, converted alike by both programs: a side given another
// quantity's measure (a volume per tree for a volume per hectare, a count
// for a length) shows the same value in another figure. The two programs'
// per-hectare counts differ by one float step (column_measures.h) and
// some unit texts differ (m3/ha and m3/ha/yr, bf/ha and Mbf/ha), never the
// factor beyond that step.
TEST_F(SharedColumnTable, BothSidesOfARowConvertAlike) {
    for (const SharedColumn& shared : SharedColumns()) {
        SCOPED_TRACE(std::string(shared.batch.name) + " / " + std::string(shared.window.name));
        const ColumnMeasure& b = shared.batch.measure;
        const ColumnMeasure& w = shared.window.measure;
        EXPECT_LE(std::fabs(b.factor - w.factor), 1e-6f * b.factor);
        EXPECT_EQ(b.unit.empty(), w.unit.empty());
        EXPECT_EQ(b.imperialUnit.empty(), w.imperialUnit.empty());
    }
}

// A catalogue shorter than the table's rows: the rows beyond it are left
// out, the rest filled, and nothing past the end is written.
TEST(SharedColumns, ACatalogueTooShortGetsOnlyTheRowsItHas) {
    int lowest = kBatchColumnCount, highest = -1;
    for (const SharedColumn& shared : SharedColumns()) {
        lowest = std::min(lowest, shared.batch.row);
        highest = std::max(highest, shared.batch.row);
    }
    ASSERT_LT(lowest, highest);
    const int count = lowest + 1;
    batch_column rows[kBatchCatalogueRows];
    std::memset(rows, 0x5A, sizeof rows);
    FillSharedColumns(rows, count);
    for (const SharedColumn& shared : SharedColumns()) {
        if (shared.batch.row == lowest) {
            EXPECT_EQ(S(rows[lowest].name, sizeof rows[lowest].name), shared.batch.name);
        }
    }
    for (int r = count; r < kBatchCatalogueRows; ++r) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&rows[r]);
        for (size_t i = 0; i < sizeof rows[r]; ++i) ASSERT_EQ(p[i], 0x5A) << r;
    }
}

}  // namespace
