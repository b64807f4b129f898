// Batch parameter files: round trips, every release's conversion on a
// fixture built with BatchImage, the fix-ups after reading, refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "batch_file.h"

namespace fs = std::filesystem;

namespace {

class BatchFileTest : public ::testing::Test {
protected:
    // Each test gets its own folder named by test and process id, cleared before use and removed
    // in TearDown.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("bgrova_file_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// Reads the whole file as raw bytes; a missing file gives an empty vector.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads an image into a record holding the defaults.
BatchRcd readImage(const BatchImage& img, BatchReadResult* result = nullptr, const std::string& path = "fixture.gvx") {
    // Reads into a default record so that fields a release lacks show as defaults; a refused read
    // fails the test with its detail, and the result is handed back only when asked for. The path
    // matters for the text form, which takes own_path from it.
    BatchRcd rec = MakeDefaultBatchRcd();
    const BatchReadResult r = ReadBatchImage(rec, img.bytes().data(), img.bytes().size(), path);
    EXPECT_TRUE(r.ok()) << r.detail;
    if (result) *result = r;
    return rec;
}

struct R {
    int used, start, end;
};

R range(const ColumnRange& c) { return {c.used, c.start, c.end}; }

void expectRange(const ColumnRange& c, int used, int start, int end, const char* what) {
    const R r = range(c);
    EXPECT_EQ(r.used, used) << what;
    EXPECT_EQ(r.start, start) << what;
    EXPECT_EQ(r.end, end) << what;
}

// An unused range is used 0 with start and end -1; converters give this to every range a release
// did not have.
void expectUnused(const ColumnRange& c, const char* what) { expectRange(c, 0, -1, -1, what); }

void expectTableRange(const BatchRcd& rec, float start, float end, float step) {
    const float s = rec.table_start, e = rec.table_end, st = rec.table_step;
    EXPECT_EQ(s, start);
    EXPECT_EQ(e, end);
    EXPECT_EQ(st, step);
}

// Both coefficient tables must equal DefaultBatchCoefs, compared as raw bytes.
void expectDefaultCoefs(const BatchRcd& rec) {
    const BatchCoefDefaults& d = DefaultBatchCoefs();
    EXPECT_EQ(std::memcmp(rec.snag_coefs, d.snag, sizeof d.snag), 0);
    EXPECT_EQ(std::memcmp(rec.cwd_coefs, d.cwd, sizeof d.cwd), 0);
}

// A record that differs from the defaults almost everywhere.
BatchRcd busyRecord() {
    BatchRcd rec = MakeDefaultBatchRcd();
    std::memset(rec.reserved6, 0xA6, sizeof rec.reserved6);
    rec.run_done = 1;
    rec.changed_since_save = 1;
    rec.changed_since_run = 1;
    rec.file_scratch = 0x12345678;
    std::strcpy(rec.own_path, "own");
    std::strcpy(rec.input_path, "/data/stands.txt");
    std::strcpy(rec.output_path, "/data/out.txt");
    std::strcpy(rec.error_path, "/data/out.err");
    rec.SKIP = 2;
    rec.TABLENUM = {1, 0, 9};
    for (int i = 0; i < 8; ++i)
        rec.SPECIES[i] = {1, static_cast<std::int16_t>(10 + 5 * i), static_cast<std::int16_t>(13 + 5 * i)};
    rec.SPECCOMP[0] = {1, 60, 62};
    rec.FIZ = {1, 70, 70};
    rec.BEC = {1, 71, 74};
    rec.FERT_STARTAGE[4] = {1, 80, 82};
    rec.VRAF_EDGE3 = {1, 90, 92};
    rec.ARMILLARIA = {1, 95, 95};
    rec.VRAF_EDGE_TPYE = 2;
    rec.VRAF_CC_TPYE = 1;
    rec.output_format = OUTPUT_FORMAT_CUSTOM;
    rec.error_file_on = 0;
    rec.run_ok = 1;
    rec.output_chosen = 1;
    rec.output_layout_flags = OUTPUT_COLUMN_HEADERS | OUTPUT_GHEAD;
    rec.sinfo_stand_flags = 0x0123;
    std::memset(rec.reserved1650, 0x50, sizeof rec.reserved1650);
    std::memset(rec.reserved1910, 0x19, sizeof rec.reserved1910);
    rec.column_count = 1024;
    for (int i = 0; i < 1024; ++i) rec.column_ids[i] = static_cast<std::int16_t>(i % 241);
    rec.table_start = 5;
    rec.table_end = 125;
    rec.table_step = 5;
    rec.table_range_given = 1;
    rec.mapping_count = 1;
    // One mapping entry is 16 raw bytes, here code PL with region I, the same layout
    // Release10CarriesTableRangeAndMappings reads back.
    std::memcpy(&rec.mappings[0], "PL\0\0\0IPLI\0\0PLI\0\0", 16);
    rec.snag_coefs[0].coef[3] = 0.5f;
    std::strcpy(rec.cwd_coefs[17].code, "XX");
    return rec;
}

}  // namespace

// A written record is its bytes with file_scratch 0; reading it back and
// writing it again gives the same bytes.
TEST_F(BatchFileTest, Release19RoundTripIsByteExact) {
    BatchRcd rec = busyRecord();
    const auto expected = BatchRcdImage(rec);
    ASSERT_EQ(WriteBatchRecord(rec, path("a.gvx")), 0);
    const auto first = readBytes(path("a.gvx"));
    ASSERT_EQ(first.size(), BATCH_RECORD_SIZE);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), expected.begin()));
    EXPECT_EQ(first[28] | first[29] | first[30] | first[31], 0);  // file_scratch
    const std::int16_t saved = rec.changed_since_save;
    EXPECT_EQ(saved, 0);  // cleared after the save, written as it was
    EXPECT_EQ(first[24], 1);

    // Reading the file back and writing it again gives the same bytes, so a release-19 read
    // changes nothing; ARMILLARIA is kept, whereas older releases reset it.
    BatchRcd back = MakeDefaultBatchRcd();
    const BatchReadResult r = ReadBatchFile(back, path("a.gvx"));
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_EQ(r.release, 19);
    ASSERT_EQ(WriteBatchRecord(back, path("b.gvx")), 0);
    EXPECT_EQ(readBytes(path("b.gvx")), first);
    expectRange(back.ARMILLARIA, 1, 95, 95, "release 19 keeps ARMILLARIA");
}

// A failed save leaves the file that was there as it was.
TEST_F(BatchFileTest, FailedSaveKeepsExistingFileAndReportsIt) {
    // A save into a missing folder returns -1 with a detail, and changed_since_save stays 1: it is
    // cleared only after a successful write.
    BatchRcd rec = busyRecord();
    std::string detail;
    EXPECT_EQ(WriteBatchRecord(rec, path("missing/dir/a.gvx"), &detail), -1);
    EXPECT_FALSE(detail.empty());
    const std::int16_t saved = rec.changed_since_save;
    EXPECT_EQ(saved, 1);

    ASSERT_EQ(WriteBatchRecord(rec, path("keep.gvx")), 0);
    const auto before = readBytes(path("keep.gvx"));
    // A folder without write permission makes the replacing write fail; both checks run only when
    // access confirms the folder is really not writable.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    rec.SKIP = 9;
    const bool writable = ::access(dir_.c_str(), W_OK) == 0;  // root ignores permissions
    if (!writable) {
        EXPECT_EQ(WriteBatchRecord(rec, path("keep.gvx")), -1);
    }
    // Permissions are restored before the final check so that TearDown can remove the folder.
    fs::permissions(dir_, fs::perms::owner_all);
    if (!writable) {
        EXPECT_EQ(readBytes(path("keep.gvx")), before);
    }
}

// A release-18 file keeps its own snag table when its check passes: the busy record's table, with
// one changed coefficient, comes back intact. With "PLI" written at 12175 the check fails and both
// tables become the defaults. ARMILLARIA, which release 18 lacks, is unused.
TEST_F(BatchFileTest, Release18SnagTableCheck) {
    BatchRcd own = busyRecord();
    own.output_format = 0;
    own.snag_coefs[1].coef[0] = 7.0f;
    {
        BatchImage img = BatchImage::FromRecord(own).I16(4, 18);
        BatchReadResult r;
        const BatchRcd rec = readImage(img, &r);
        EXPECT_EQ(r.release, 18);
        EXPECT_EQ(std::memcmp(rec.snag_coefs, own.snag_coefs, sizeof own.snag_coefs), 0) << "begins with SW";
        expectUnused(rec.ARMILLARIA, "release 18");
    }
    {
        BatchImage img = BatchImage::FromRecord(own).I16(4, 18).Text(12175, "PLI", 5);
        const BatchRcd rec = readImage(img);
        expectDefaultCoefs(rec);
    }
}

// Unless a Custom record carries a range, the range is 0, 350, 10.
TEST_F(BatchFileTest, TableRangeRule) {
    // Offsets 1628 (format) and 8160, 8164, 8168 (start, end, step) are release 19's. Standard and
    // Timber Supply always get 0, 350, 10 whatever is stored; Custom with all zeros gets the same,
    // while Custom 5, 100, 5 and 0, 60, 0 are kept as stored, a zero step included.
    struct Case {
        std::int16_t format;
        float start, end, step;
        float wantStart, wantEnd, wantStep;
    } cases[] = {
        {OUTPUT_FORMAT_STANDARD, 5, 100, 5, 0, 350, 10}, {OUTPUT_FORMAT_TIMBER_SUPPLY, 5, 100, 5, 0, 350, 10},
        {OUTPUT_FORMAT_CUSTOM, 0, 0, 0, 0, 350, 10},     {OUTPUT_FORMAT_CUSTOM, 5, 100, 5, 5, 100, 5},
        {OUTPUT_FORMAT_CUSTOM, 0, 60, 0, 0, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " range " << c.start << "," << c.end);
        BatchImage img = BatchImage::FromRecord(MakeDefaultBatchRcd());
        img.I16(1628, c.format).F32(8160, c.start).F32(8164, c.end).F32(8168, c.step);
        expectTableRange(readImage(img), c.wantStart, c.wantEnd, c.wantStep);
    }
}

// Every version-2 release keeps the head and the four paths where the
// planning program puts them.
TEST_F(BatchFileTest, EveryReleaseKeepsHeadAndPaths) {
    // Releases 1 and 15 are left out because the reader refuses them (see
    // RefusedFilesLeaveRecordUntouched). The fields at 22, 26, 1056 and 1058 must come back as
    // run_done, changed_since_run, SKIP and TABLENUM in every release. Release 18 gets "SW" at
    // 12175, the text its snag-table check accepts.
    for (int release : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19}) {
        SCOPED_TRACE(release);
        BatchImage img = BatchImage::ForRelease(release);
        ASSERT_TRUE(img.SetPaths("", "in.txt", "out.txt", "out.err"));
        img.I16(22, 1).I16(26, 1).I16(1056, 3).Range(1058, 1, 0, 7);
        if (release == 18) img.Text(12175, "SW", 5);
        BatchReadResult r;
        const BatchRcd rec = readImage(img, &r);
        EXPECT_EQ(r.release, release);
        EXPECT_STREQ(rec.input_path, "in.txt");
        EXPECT_STREQ(rec.output_path, "out.txt");
        EXPECT_STREQ(rec.error_path, "out.err");
        const std::int16_t runDone = rec.run_done, changed = rec.changed_since_run, skip = rec.SKIP;
        EXPECT_EQ(runDone, 1);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(skip, 3);
        expectRange(rec.TABLENUM, 1, 0, 7, "TABLENUM");
        const std::int16_t columns = rec.column_count, mappings = rec.mapping_count;
        // Only non-negative is required, since the old releases build their own column lists.
        EXPECT_GE(columns, 0);
        EXPECT_EQ(mappings, 0);
        if (release < 19) expectUnused(rec.ARMILLARIA, "ARMILLARIA");
        if (release <= 17) expectDefaultCoefs(rec);
        expectTableRange(rec, 0, 350, 10);
    }
}

// The planning program's file: a template's head and tail, its own paths.
TEST_F(BatchFileTest, PlannerTemplate) {
    // The template is a current file with changed_since_run 1 and a TABLENUM range; the planner's
    // copy changes only the paths, so the head and tail written by WriteBatchRecord survive.
    BatchRcd tpl = MakeDefaultBatchRcd();
    tpl.changed_since_run = 1;
    tpl.TABLENUM = {1, 0, 5};
    ASSERT_EQ(WriteBatchRecord(tpl, path("template.gvx")), 0);

    BatchImage img = BatchImage::FromBytes(readBytes(path("template.gvx")));
    // A 256-character path leaves no room for the terminating zero in a 256-byte field, so
    // SetPaths refuses it.
    EXPECT_FALSE(img.SetPaths("", std::string(256, 'x'), "o", "e"));
    ASSERT_TRUE(img.SetPaths("", "woodlot2.txt", "woodlot2.out", "woodlot2.err"));
    ASSERT_TRUE(img.Save(path("woodlot2.gvx")));
    const auto bytes = readBytes(path("woodlot2.gvx"));
    ASSERT_EQ(bytes.size(), BATCH_RECORD_SIZE);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[288])), "woodlot2.txt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[544])), "woodlot2.out");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[800])), "woodlot2.err");
    EXPECT_EQ(bytes[1630], 1);  // error file on
    EXPECT_EQ(bytes[1628], 0);  // Standard BatchGROVA

    BatchRcd rec = MakeDefaultBatchRcd();
    const BatchReadResult r = ReadBatchFile(rec, path("woodlot2.gvx"));
    ASSERT_TRUE(r.ok()) << r.detail;
    EXPECT_STREQ(rec.input_path, "woodlot2.txt");
    EXPECT_STREQ(rec.error_path, "woodlot2.err");
    const std::int16_t changed = rec.changed_since_run, errorOn = rec.error_file_on;
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(errorOn, 1);
}

// ---------------------------------------------------------------------------
// The converters, newest first. Offsets in the fixtures are those of the
// fixture's own release.

TEST_F(BatchFileTest, Release17KeepsItsBytesAndTakesDefaultTables) {
    // Format Custom with a range and a flag at 8172 keeps 10, 200, 20 and sets table_range_given.
    // The caller's snag table (99 set below) is replaced by the defaults because release 17
    // carries no table. The count at 6110 is 2 with id 51 second.
    BatchImage img = BatchImage::ForRelease(17);
    img.I16(1628, OUTPUT_FORMAT_CUSTOM).F32(8160, 10).F32(8164, 200).F32(8168, 20).U8(8172, 1);
    img.Range(1620, 1, 40, 40).I16(1604, 0).I16(6110, 2).I16(6112, 5).I16(6114, 51);
    BatchRcd rec = MakeDefaultBatchRcd();
    rec.snag_coefs[0].coef[0] = 99.0f;  // the document's table, not the defaults
    const BatchReadResult r = ReadBatchImage(rec, img.bytes().data(), img.bytes().size(), "x");
    ASSERT_TRUE(r.ok()) << r.detail;
    expectDefaultCoefs(rec);
    expectUnused(rec.ARMILLARIA, "ARMILLARIA");
    expectTableRange(rec, 10, 200, 20);
    const std::int16_t edge = rec.VRAF_EDGE_TPYE, count = rec.column_count, id1 = rec.column_ids[1];
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(id1, 51);
    EXPECT_EQ(rec.table_range_given, 1);
}

// The used flag of the first edge range at 1586 picks the edge type: used gives VRAF_EDGE_USER,
// unused gives VRAF_EDGE_FORMULA. The range itself is carried over, the second and third edge
// ranges and ARMILLARIA stay unused, and the canopy type is 0.
TEST_F(BatchFileTest, Release16SetsEdgeTypeFromFirstEdgeRange) {
    for (int used : {0, 1}) {
        SCOPED_TRACE(used);
        BatchImage img = BatchImage::ForRelease(16);
        img.Range(1586, static_cast<std::int16_t>(used), 30, 33);
        img.Range(1604, 1, 50, 50);                  // becomes ARMILLARIA's slot, then reset
        img.I16(1612, OUTPUT_FORMAT_TIMBER_SUPPLY);  // output_format, 16 bytes on
        img.I16(1614, 0);                            // error_file_on
        const BatchRcd rec = readImage(img);
        const std::int16_t edge = rec.VRAF_EDGE_TPYE, cc = rec.VRAF_CC_TPYE, format = rec.output_format,
                           errorOn = rec.error_file_on;
        EXPECT_EQ(edge, used ? VRAF_EDGE_USER : VRAF_EDGE_FORMULA);
        EXPECT_EQ(cc, 0);
        EXPECT_EQ(format, OUTPUT_FORMAT_TIMBER_SUPPLY);
        EXPECT_EQ(errorOn, 0);
        expectRange(rec.VRAF_EDGE1, used, 30, 33, "VRAF_EDGE1");
        expectUnused(rec.VRAF_EDGE2, "VRAF_EDGE2");
        expectUnused(rec.VRAF_EDGE3, "VRAF_EDGE3");
        expectUnused(rec.ARMILLARIA, "ARMILLARIA");
    }
}

// Fields past the insert sit 22 bytes earlier than in release 19: the 6 bytes this step inserts
// plus the 16 by which release 16 trails release 19 (1612 + 16 = 1628). The used range at 1586
// gives VRAF_EDGE_USER, as in release 16.
TEST_F(BatchFileTest, Release14InsertsSixBytes) {
    BatchImage img = BatchImage::ForRelease(14);
    img.Range(1586, 1, 30, 33);
    img.I16(1606, OUTPUT_FORMAT_CUSTOM);  // output_format at 1628 - 22
    img.I16(6110 - 22, 3);                // column_count
    img.F32(8160 - 22, 1).F32(8164 - 22, 2).F32(8168 - 22, 1);
    const BatchRcd rec = readImage(img);
    const std::int16_t format = rec.output_format, count = rec.column_count, edge = rec.VRAF_EDGE_TPYE;
    EXPECT_EQ(format, OUTPUT_FORMAT_CUSTOM);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(edge, VRAF_EDGE_USER);
    expectTableRange(rec, 1, 2, 1);
}

// Release 13 trails release 19 by 40 bytes (1588 + 40 = 1628, 6070 + 40 = 6110); the retention
// ranges it lacks come out unused, so the first edge range is unused and the edge type is
// VRAF_EDGE_FORMULA.
TEST_F(BatchFileTest, Release13GainsUnusedRetentionRanges) {
    BatchImage img = BatchImage::ForRelease(13);
    img.Range(1580, 1, 20, 21);                  // FERT_STARTAGE5
    img.I16(1588, OUTPUT_FORMAT_TIMBER_SUPPLY);  // output_format, 40 bytes on
    img.I16(6070, 7);                            // column_count at 6110 - 40
    const BatchRcd rec = readImage(img);
    expectRange(rec.FERT_STARTAGE[4], 1, 20, 21, "FERT_STARTAGE5");
    expectUnused(rec.VRAF_EDGE1, "VRAF_EDGE1");
    expectUnused(rec.VRAF_PERC, "VRAF_PERC");
    expectUnused(rec.VRAF_HT, "VRAF_HT");
    const std::int16_t edge = rec.VRAF_EDGE_TPYE, count = rec.column_count, format = rec.output_format;
    EXPECT_EQ(edge, VRAF_EDGE_FORMULA);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(format, OUTPUT_FORMAT_TIMBER_SUPPLY);
}

// Groups of five 6-byte ranges, 30 bytes apart from 1064, each widen to eight entries; entries 6
// to 8 are unused. Each range holds 100·g + e, so a value found in the wrong slot shows where it
// came from. The 50 entries of 54 bytes at 1726 become 84-byte entries in reserved1910, keeping
// the fields at 0 and 52 with a zero byte after.
TEST_F(BatchFileTest, Release12WidensSpeciesGroupsAndLegacyEntries) {
    BatchImage img = BatchImage::ForRelease(12);
    for (int g = 0; g < 8; ++g)
        for (int e = 0; e < 5; ++e)
            img.Range(1064 + 30 * g + 6 * e, 1, static_cast<std::int16_t>(100 * g + e),
                      static_cast<std::int16_t>(100 * g + e));
    img.Range(1304, 1, 3, 3);  // FIZ
    img.I16(1444, OUTPUT_FORMAT_TIMBER_SUPPLY);
    for (int k = 0; k < 50; ++k) img.I16(1726 + 54 * k, static_cast<std::int16_t>(k)).I16(1726 + 54 * k + 52, -k);
    // Column count 2 at 4426, followed by ids 21 and 22.
    img.I16(4426, 2).I16(4428, 21).I16(4430, 22);
    const BatchRcd rec = readImage(img);
    const ColumnRange* groups[] = {rec.SPECIES,  rec.HEIGHT,    rec.SITE_INDEX,         rec.SPECCOMP,
                                   rec.STOCK_HT, rec.GW_EXGAIN, rec.reserved_group1352, rec.reserved_group1400};
    for (int g = 0; g < 8; ++g) {
        for (int e = 0; e < 5; ++e) expectRange(groups[g][e], 1, 100 * g + e, 100 * g + e, "entry 1-5");
        for (int e = 5; e < 8; ++e) expectUnused(groups[g][e], "entry 6-8");
    }
    expectRange(rec.FIZ, 1, 3, 3, "FIZ");
    const std::int16_t format = rec.output_format, count = rec.column_count, id0 = rec.column_ids[0],
                       id1 = rec.column_ids[1];
    EXPECT_EQ(format, OUTPUT_FORMAT_TIMBER_SUPPLY);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(id0, 21);
    EXPECT_EQ(id1, 22);
    for (int k : {0, 1, 49}) {
        std::int16_t first, last;
        std::memcpy(&first, rec.reserved1910 + 84 * k, 2);
        std::memcpy(&last, rec.reserved1910 + 84 * k + 52, 2);
        EXPECT_EQ(first, k);
        EXPECT_EQ(last, -k);
        EXPECT_EQ(rec.reserved1910[84 * k + 54], 0);
    }
}

// Release 11 goes back to release 3 with its long column list kept aside:
// ids above 53 among the first n are raised by 70.
TEST_F(BatchFileTest, Release11KeepsItsColumnList) {
    // Count 3 with ids 0, 54, 53, 100: only 54 is above 53 and within the count, so it becomes
    // 124; 100 sits fourth, past the count, and stays. The value at the last of the 1024 slots,
    // 4364 + 2·1023, comes through as 77, so the whole list is carried.
    BatchImage img = BatchImage::ForRelease(11);
    img.I16(4362, 3).I16(4364, 0).I16(4366, 54).I16(4368, 53).I16(4370, 100);
    img.I16(4364 + 2 * 1023, 77);
    const BatchRcd rec = readImage(img);
    const std::int16_t count = rec.column_count, a = rec.column_ids[0], b = rec.column_ids[1], c = rec.column_ids[2],
                       d = rec.column_ids[3], last = rec.column_ids[1023];
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 124);
    EXPECT_EQ(c, 53);
    EXPECT_EQ(d, 100);  // past the count: not raised
    EXPECT_EQ(last, 77);
    expectTableRange(rec, 0, 350, 10);
}

// In release 10 the table range sits at 4940 with its flag at 4952, the mapping count at 4953 and
// the entries at 4955; Custom format keeps the range.
TEST_F(BatchFileTest, Release10CarriesTableRangeAndMappings) {
    BatchImage img = BatchImage::ForRelease(10);
    img.I16(1444, OUTPUT_FORMAT_CUSTOM);
    img.F32(4940, 20).F32(4944, 200).F32(4948, 20).U8(4952, 1);
    img.I16(4953, 1).Bytes(4955, "SW\0\0\0ISW\0\0\0SW\0\0\0", 16);
    const BatchRcd rec = readImage(img);
    expectTableRange(rec, 20, 200, 20);
    EXPECT_EQ(rec.table_range_given, 1);
    const std::int16_t mappings = rec.mapping_count;
    EXPECT_EQ(mappings, 1);
    EXPECT_STREQ(rec.mappings[0].code, "SW");
    EXPECT_EQ(rec.mappings[0].region, 'I');
}

// Release 9 keeps one 16-bit word at 1454 that splits into sinfo, stand and species flags, while
// the byte at 1452 becomes the layout flags. For example 0x0008 alone gives stand 0x100 and
// nothing else, and 0x0024 gives species 0xF5 only.
TEST_F(BatchFileTest, Release9SplitsInformationFlags) {
    struct Case {
        std::uint8_t layoutLow;
        std::uint16_t old;
        std::uint16_t sinfo, stand, species;
    } cases[] = {
        {0x01, 0x00FF, 0x3, 0x1 | 0x100 | 0x1C | 0x20 | 0x40, 0xE5 | 0x10},
        {0x00, 0x0008, 0x0, 0x100, 0x0},
        {0x02, 0x0024, 0x0, 0x0, 0xF5},
        {0x01, 0x0052, 0x2, 0x1 | 0x1C | 0x20, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        BatchImage img = BatchImage::ForRelease(9);
        img.U8(1452, c.layoutLow).I16(1454, static_cast<std::int16_t>(c.old));
        const BatchRcd rec = readImage(img);
        const std::uint16_t layout = rec.output_layout_flags, sinfo = rec.sinfo_flags, stand = rec.sinfo_stand_flags,
                            species = rec.sinfo_species_flags;
        EXPECT_EQ(layout, c.layoutLow);
        EXPECT_EQ(sinfo, c.sinfo);
        EXPECT_EQ(stand, c.stand);
        EXPECT_EQ(species, c.species);
    }
}

// Release 8 gains five ranges that come out as STOCK_HT 1 to 5, unused.
TEST_F(BatchFileTest, Release8GainsFiveRanges) {
    // The five new ranges come in after the SPECCOMP group, so the range at 1184 is found 30 bytes
    // on, as GW_EXGAIN's first entry.
    BatchImage img = BatchImage::ForRelease(8);
    img.Range(1154, 1, 11, 12);  // SPECCOMP group entry 1 (release-12 offsets)
    img.Range(1184, 1, 44, 45);  // moves 30 on: GW_EXGAIN entry 1
    const BatchRcd rec = readImage(img);
    expectRange(rec.SPECCOMP[0], 1, 11, 12, "SPECCOMP1");
    for (int i = 0; i < 5; ++i) expectUnused(rec.STOCK_HT[i], "STOCK_HT");
    expectRange(rec.GW_EXGAIN[0], 1, 44, 45, "GW_EXGAIN1");
}

// The ranges at 1310, 1316 and 1322 have no place in later releases and are lost; the remaining
// FERT_STARTAGE entries are unused.
TEST_F(BatchFileTest, Release7MovesAndDropsRanges) {
    BatchImage img = BatchImage::ForRelease(7);
    img.Range(1304, 1, 10, 12);  // -> FERT_STARTAGE1
    img.Range(1310, 1, 30, 31);  // dropped
    img.Range(1316, 1, 32, 33);  // dropped
    img.Range(1322, 1, 34, 35);  // dropped
    img.Range(1328, 1, 20, 20);  // -> PN
    img.Range(1400, 1, 21, 25);  // -> BEC
    const BatchRcd rec = readImage(img);
    expectRange(rec.FERT_STARTAGE[0], 1, 10, 12, "FERT_STARTAGE1");
    for (int i = 1; i < 5; ++i) expectUnused(rec.FERT_STARTAGE[i], "FERT_STARTAGE2-5");
    expectRange(rec.PN, 1, 20, 20, "PN");
    expectRange(rec.BEC, 1, 21, 25, "BEC");
}

// The range at 1406 lands on VRAF_EDGE1 after release 8's six bytes, and a later step resets it,
// so it comes out unused.
TEST_F(BatchFileTest, Release6GainsTwoBytes) {
    BatchImage img = BatchImage::ForRelease(6);
    img.Range(1400, 1, 5, 6);  // -> BEC
    img.Range(1406, 1, 7, 8);  // -> moves 6 on with release 8: VRAF_EDGE1, reset
    const BatchRcd rec = readImage(img);
    expectRange(rec.BEC, 1, 5, 6, "BEC");
    expectUnused(rec.VRAF_EDGE1, "VRAF_EDGE1");
}

// The release-5 step makes the slot that becomes BEC a used range without
// columns when the release-5 range at 1382 is used.
TEST_F(BatchFileTest, Release5UsedFlagBecomesColumnlessRange) {
    // A used range at 1382 becomes DECAY unchanged and also makes BEC used 1 with start and end
    // -1; unused, both stay unused.
    for (int used : {0, 1}) {
        SCOPED_TRACE(used);
        BatchImage img = BatchImage::ForRelease(5);
        img.Range(1382, static_cast<std::int16_t>(used), 7, 8);
        const BatchRcd rec = readImage(img);
        if (used)
            expectRange(rec.BEC, 1, -1, -1, "BEC");
        else
            expectUnused(rec.BEC, "BEC");
        expectRange(rec.DECAY, used, 7, 8, "DECAY");
    }
}

// The range at 1376 becomes REGEN_DEL; the ranges release 4 lacks come out unused.
TEST_F(BatchFileTest, Release4GainsUnusedDebrisSwitchRanges) {
    BatchImage img = BatchImage::ForRelease(4);
    img.Range(1376, 1, 1, 2);  // -> REGEN_DEL
    const BatchRcd rec = readImage(img);
    expectRange(rec.REGEN_DEL, 1, 1, 2, "REGEN_DEL");
    expectUnused(rec.DECAY, "DECAY");
    expectUnused(rec.WASTE, "WASTE");
    expectUnused(rec.BREAKAGE, "BREAKAGE");
    expectUnused(rec.BEC, "BEC");
}

TEST_F(BatchFileTest, Release3ReadsWithDefaultsForWhatItLacks) {
    BatchImage img = BatchImage::ForRelease(3);
    // Format at 1384, column count 2 at 4362 with ids 24 and 1; a table range and flag are also
    // written at 4568 to show they are not taken.
    img.I16(1384, OUTPUT_FORMAT_CUSTOM).I16(4362, 2).I16(4364, 24).I16(4366, 1);
    img.F32(4568, 15).F32(4572, 30).F32(4576, 5).U8(4580, 1);
    const BatchRcd rec = readImage(img);
    const std::int16_t format = rec.output_format, count = rec.column_count, id0 = rec.column_ids[0],
                       id1 = rec.column_ids[1], mappings = rec.mapping_count;
    EXPECT_EQ(format, OUTPUT_FORMAT_CUSTOM);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(id0, 24);
    EXPECT_EQ(id1, 1);
    EXPECT_EQ(mappings, 0);
    // Release 3's range lies behind its 102 ids; the current range comes
    // from bytes release 3 did not have.
    expectTableRange(rec, 0, 350, 10);
    EXPECT_EQ(rec.table_range_given, 0);
}

// Only a flag equal to 1 counts. The list comes out in position order, not flag order (18 at 1, 51
// at 8, 3 at 9, 1 at 17), behind the leading 24 that every built list here has, and the ids after
// the count are -1 up to 102.
TEST_F(BatchFileTest, Release2BuildsColumnListAndFlags) {
    BatchImage img = BatchImage::ForRelease(2);
    img.I16(1392 + 2 * 0, 1);                    // id 1 at position 17
    img.I16(1392 + 2 * 1, 2);                    // not 1: ignored
    img.I16(1392 + 2 * 3, 1);                    // id 18 at position 1
    img.I16(1392 + 2 * 9, 1);                    // id 51 at position 8
    img.I16(1392 + 2 * 10, 1);                   // id 3 at position 9
    img.I16(1428, 1).I16(1432, 5);               // column headers, information columns
    img.I16(1434, 1).I16(1438, 1).I16(1442, 1);  // info bits 0x1, 0x10, 0x20
    img.I16(1384, OUTPUT_FORMAT_TIMBER_SUPPLY);
    const BatchRcd rec = readImage(img);
    const std::int16_t count = rec.column_count, format = rec.output_format;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(format, OUTPUT_FORMAT_TIMBER_SUPPLY);
    const std::int16_t want[] = {24, 18, 51, 3, 1};
    for (int i = 0; i < 5; ++i) {
        const std::int16_t id = rec.column_ids[i];
        EXPECT_EQ(id, want[i]) << i;
    }
    for (int i = 5; i < 102; ++i) {
        const std::int16_t id = rec.column_ids[i];
        EXPECT_EQ(id, -1) << i;
    }
    const std::uint16_t layout = rec.output_layout_flags, sinfo = rec.sinfo_flags, stand = rec.sinfo_stand_flags,
                        species = rec.sinfo_species_flags;
    EXPECT_EQ(layout, OUTPUT_COLUMN_HEADERS | OUTPUT_SINFO_COLUMNS);
    // 0x31 in release 3; split by the release-9 step.
    EXPECT_EQ(sinfo, 0x1);
    EXPECT_EQ(stand, 0x1C);
    EXPECT_EQ(species, 0x10);
}

// The oldest text form, both kinds of second block.
TEST_F(BatchFileTest, TextForm) {
    {
        // The "BatchGROVA" text form keeps the paths and first ranges at its own offsets, from 26
        // on. own_path comes from the file name passed in, not from the stale text, and its column
        // flags are replaced by the output defaults.
        BatchImage img = BatchImage::TextForm("BatchGROVA");
        img.Text(26, "stale own path", 256).Text(282, "in.txt", 256).Text(538, "out.txt", 256).Text(794, "e.err", 256);
        img.I16(1050, 4).Range(1052, 1, 0, 5).Range(1058, 1, 6, 9);
        img.I16(1260 + 2 * 5, 1);  // set in the file; the defaults clear it
        BatchReadResult r;
        const BatchRcd rec = readImage(img, &r, "/old/stands.gvx");
        EXPECT_EQ(r.release, BATCH_TEXT_FORM_RELEASE);
        EXPECT_STREQ(rec.own_path, "/old/stands.gvx");
        EXPECT_STREQ(rec.input_path, "in.txt");
        EXPECT_STREQ(rec.output_path, "out.txt");
        EXPECT_STREQ(rec.error_path, "e.err");
        const std::int16_t skip = rec.SKIP, count = rec.column_count;
        EXPECT_EQ(skip, 4);
        expectRange(rec.TABLENUM, 1, 0, 5, "TABLENUM");
        expectRange(rec.SPECIES[0], 1, 6, 9, "SPECIES1");
        for (int i = 0; i < 5; ++i) expectUnused(rec.STOCK_HT[i], "STOCK_HT");
        // Output defaults: columns 0, 3 and 9 -> ids 1, 18, 51.
        EXPECT_EQ(count, 4);
        const std::int16_t want[] = {24, 18, 51, 1};
        for (int i = 0; i < 4; ++i) {
            const std::int16_t id = rec.column_ids[i];
            EXPECT_EQ(id, want[i]) << i;
        }
        const std::uint16_t layout = rec.output_layout_flags, sinfo = rec.sinfo_flags, stand = rec.sinfo_stand_flags,
                            species = rec.sinfo_species_flags;
        EXPECT_EQ(layout, OUTPUT_TABLE_SEP);
        EXPECT_EQ(sinfo, 0x3);
        EXPECT_EQ(stand, 0x17C);
        EXPECT_EQ(species, 0xF5);
        expectUnused(rec.ARMILLARIA, "ARMILLARIA");
        expectDefaultCoefs(rec);
        expectTableRange(rec, 0, 350, 10);
    }
    {
        // The "17 2 2" form reads the column flags at 1260: flag 5 adds id 20, and flags 17 and 18
        // give the column headers.
        BatchImage img = BatchImage::TextForm("17 2 2");
        img.I16(1260 + 2 * 5, 1);                         // column flag 5: id 20 at position 3
        img.I16(1260 + 2 * 17, 1).I16(1260 + 2 * 18, 1);  // column headers
        const BatchRcd rec = readImage(img, nullptr, "b.gvx");
        const std::int16_t count = rec.column_count, id1 = rec.column_ids[1];
        const std::uint16_t layout = rec.output_layout_flags;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(id1, 20);
        EXPECT_EQ(layout, OUTPUT_COLUMN_HEADERS);
    }
}

// ---------------------------------------------------------------------------
// Refused files: a clear message, and the record exactly as it was.

TEST_F(BatchFileTest, RefusedFilesLeaveRecordUntouched) {
    // Each case starts from busyRecord and compares the whole record with its copy, so any partial
    // write before the refusal shows. NotBatchFile covers only files too short for a signature or
    // with the wrong one; everything after the signature is InvalidFile. The cases show accepted
    // releases 2 to 14 and 16 to 19, at most 1024 columns, 250 mappings, 12715 bytes for release
    // 19, 4418 for release 2, and paths of 256 non-zero bytes refused.
    auto release19 = [] { return BatchImage::FromRecord(MakeDefaultBatchRcd()); };
    auto truncated = [](const BatchImage& img, std::size_t n) {
        std::vector<std::uint8_t> b = img.bytes();
        b.resize(n);
        return BatchImage::FromBytes(b);
    };
    struct Case {
        const char* what;
        BatchImage img;
        BatchReadStatus status;
        const char* detailPart;
    };
    Case cases[] = {
        {"empty", BatchImage::FromBytes({}), BatchReadStatus::NotBatchFile, "too short"},
        {"one byte", BatchImage::FromBytes({17}), BatchReadStatus::NotBatchFile, "too short"},
        {"signature 18", release19().I16(0, 18), BatchReadStatus::NotBatchFile, "signature 18"},
        {"header only", truncated(release19(), 4), BatchReadStatus::InvalidFile, "too short"},
        {"version 3", release19().I16(2, 3), BatchReadStatus::InvalidFile, "version 3"},
        {"release 0", release19().I16(4, 0), BatchReadStatus::InvalidFile, "release 0"},
        {"release 1", release19().I16(4, 1), BatchReadStatus::InvalidFile, "release 1"},
        {"release 15", release19().I16(4, 15), BatchReadStatus::InvalidFile, "release 15"},
        {"release 20", release19().I16(4, 20), BatchReadStatus::InvalidFile, "release 20"},
        {"release -1", release19().I16(4, -1), BatchReadStatus::InvalidFile, "release -1"},
        {"short 19", truncated(release19(), BATCH_RECORD_SIZE - 1), BatchReadStatus::InvalidFile, "12714 bytes"},
        {"short 2", truncated(BatchImage::ForRelease(2), 4417), BatchReadStatus::InvalidFile, "release 2 needs 4418"},
        {"short 11", truncated(BatchImage::ForRelease(11), 6000), BatchReadStatus::InvalidFile, "release 11"},
        {"short text form", truncated(BatchImage::TextForm("17 2 2"), 4797), BatchReadStatus::InvalidFile, "text form"},
        {"columns 1025", release19().I16(6110, 1025), BatchReadStatus::InvalidFile, "column count 1025"},
        {"columns -1", release19().I16(6110, -1), BatchReadStatus::InvalidFile, "column count -1"},
        {"release 11 columns 2000", BatchImage::ForRelease(11).I16(4362, 2000), BatchReadStatus::InvalidFile,
         "column count 2000"},
        {"release 13 columns", BatchImage::ForRelease(13).I16(6070, 1100), BatchReadStatus::InvalidFile,
         "column count 1100"},
        {"mappings 251", release19().I16(8173, 251), BatchReadStatus::InvalidFile, "mapping count 251"},
        {"mappings -3", release19().I16(8173, -3), BatchReadStatus::InvalidFile, "mapping count -3"},
        {"input path", release19().Bytes(288, std::string(256, 'i').data(), 256), BatchReadStatus::InvalidFile,
         "input path"},
        {"output path", release19().Bytes(544, std::string(256, 'o').data(), 256), BatchReadStatus::InvalidFile,
         "output path"},
        {"error path", release19().Bytes(800, std::string(256, 'e').data(), 256), BatchReadStatus::InvalidFile,
         "error path"},
        {"text form path", BatchImage::TextForm("17 2 2").Bytes(282, std::string(256, 'i').data(), 256),
         BatchReadStatus::InvalidFile, "input path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchRcd rec = busyRecord();
        const BatchRcd before = rec;
        const BatchReadResult r = ReadBatchImage(rec, c.img.bytes().data(), c.img.bytes().size(), "f.gvx");
        EXPECT_EQ(r.status, c.status);
        // The message is the user-facing one of two, chosen by status alone; detail carries the
        // specific reason the case looks for.
        EXPECT_EQ(r.message, c.status == BatchReadStatus::NotBatchFile ? "That is not a BatchGROVA file."
                                                                       : "That is not a valid BatchGROVA file.");
        EXPECT_NE(r.detail.find(c.detailPart), std::string::npos) << r.detail;
        EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    }
}

// A file that cannot be opened gets CannotOpen with an empty message, so nothing is shown, and a
// detail that names the file.
TEST_F(BatchFileTest, MissingFileFailsWithoutMessage) {
    BatchRcd rec = MakeDefaultBatchRcd();
    const BatchReadResult r = ReadBatchFile(rec, path("none.gvx"));
    EXPECT_EQ(r.status, BatchReadStatus::CannotOpen);
    EXPECT_TRUE(r.message.empty());
    EXPECT_NE(r.detail.find("none.gvx"), std::string::npos);
}

// A file longer than its release reads its release's bytes only.
TEST_F(BatchFileTest, TrailingBytesAreIgnored) {
    // The 100 bytes of 0xEE after the release-17 record are ignored: SKIP 6 reads as written and
    // the coefficient tables are the defaults, as for any release-17 file.
    std::vector<std::uint8_t> b = BatchImage::ForRelease(17).I16(1056, 6).bytes();
    b.resize(b.size() + 100, 0xEE);
    const BatchRcd rec = readImage(BatchImage::FromBytes(b));
    const std::int16_t skip = rec.SKIP;
    EXPECT_EQ(skip, 6);
    expectDefaultCoefs(rec);
}
