// The batch run over the sample species database (beside the test
// program): format file, input-record checks and their messages, the error
// file, and the three output formats byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <tuple>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch_run.h"
#include "batch_workers.h"
#include "carried_state.h"
#include "text_lines.h"
#include "batch_catalogue.h"
#include "command_line.h"
#include "input_record.h"
#include "output_formats.h"
#include "process_waits.h"
#include "vexlor.h"

namespace fs = std::filesystem;

namespace {

const std::string kDate = "Jun 30/1993";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Settings of a run on "in.dat" into "out.dat" with the error file `err`
// on, as a format file is read into them.
BatchRcd SettingsWithErrorFile(const std::string& err, std::int16_t skip = 0) {
    BatchRcd s = MakeDefaultBatchRcd();
    s.SKIP = skip;
    std::strcpy(s.input_path, "in.dat");
    std::strcpy(s.output_path, "out.dat");
    std::strcpy(s.error_path, err.c_str());
    s.error_file_on = 1;
    return s;
}

// What was written to the error file `err` after its banner, which ends
// with the line naming the file itself.
std::string AfterBanner(const std::string& err) {
    const std::string log = ReadAll(err), banner = "   Error file: " + err + "\r\n\r\n";
    const std::size_t at = log.find(banner);
    return at == std::string::npos ? "(no banner in " + log + ")" : log.substr(at + banner.size());
}

// The database and the program's site-index engine, once per process.
class BatchEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(GetSpecies("."), 1) << "the sample species database must be beside the test";
        engine = std::make_unique<Vexlor_Engine>(nullptr, nullptr);
        BindBatchCatalogue(engine.get());
    }
    static inline std::unique_ptr<Vexlor_Engine> engine;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new BatchEnvironment);

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("bgrova_run_test_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// ---------------------------------------------------------------------------
// Format file

TEST(FormatFileTest, RangesKeywordsAndOutputChoices) {
    TempDir dir;
    WriteFile(dir / "f.fmt",
              "SKIP 2\r\n"
              "TABLENUM 1 - 8\r\n"
              "SPECIES1 10 - 12\r\n"
              "SPECCOMP1 14 - 16\r\n"
              "AGEX 20 - 22\n"  // a prefix match: AGE
              "HEIGHT3 24 - 27\n"
              "SITE_INDEX2 30 - 33\n"
              "BEC 40 - 43\n"
              "BECX 50 - 53\n"  // BEC must match exactly
              "UNKNOWN 60 - 62\n"
              "OUTPUT_AGE\n"
              "OUTPUT_TOPHT\n"
              "OUTPUT_SINFO_STANDSUMMARY\n"
              "OUTPUT_TABLE_SEP\n");
    BatchRcd s = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadFormatFile((dir / "f.fmt").string(), s, true, nullptr));
    const std::int16_t skip = s.SKIP;
    EXPECT_EQ(skip, 2);
    const ColumnRange sp = s.SPECIES[0], comp = s.SPECCOMP[0], age = s.AGE, h3 = s.HEIGHT[2], si2 = s.SITE_INDEX[1],
                      bec = s.BEC, tab = s.TABLENUM;
    EXPECT_EQ(tab.used, 1);
    EXPECT_EQ(tab.start, 0);
    EXPECT_EQ(tab.end, 7);
    EXPECT_EQ(sp.start, 9);
    EXPECT_EQ(sp.end, 11);
    EXPECT_EQ(comp.start, 13);
    EXPECT_EQ(age.start, 19);
    EXPECT_EQ(h3.start, 23);
    EXPECT_EQ(si2.start, 29);
    EXPECT_EQ(bec.start, 39);
    const std::int16_t given = s.site_index_given, format = s.output_format, count = s.column_count;
    EXPECT_EQ(given, 1);
    EXPECT_EQ(format, OUTPUT_FORMAT_CUSTOM);
    ASSERT_EQ(count, 2);
    const std::int16_t id0 = s.column_ids[0], id1 = s.column_ids[1];
    EXPECT_EQ(id0, OUTPUT_AGE);
    EXPECT_EQ(id1, OUTPUT_TOPHT);
    const std::uint16_t stand = s.sinfo_stand_flags, layout = s.output_layout_flags, sinfo = s.sinfo_flags;
    EXPECT_EQ(stand, OUTPUT_SINFO_STANDSUMMARY);  // the summary keyword sets only its own bit
    EXPECT_EQ(layout, OUTPUT_TABLE_SEP);
    EXPECT_EQ(sinfo, 0);

    // With "/QTS" the format stays Timber Supply; a keyword without an
    // entry number is entry 1.
    WriteFile(dir / "g.fmt", "SPECIESX 5 - 7\nOUTPUT_AGE\n");
    BatchRcd t = MakeDefaultBatchRcd();
    t.output_format = OUTPUT_FORMAT_TIMBER_SUPPLY;
    ASSERT_TRUE(ReadFormatFile((dir / "g.fmt").string(), t, true, nullptr));
    const std::int16_t tf = t.output_format;
    EXPECT_EQ(tf, OUTPUT_FORMAT_TIMBER_SUPPLY);
    const ColumnRange first = t.SPECIES[0];
    EXPECT_EQ(first.start, 4);

    EXPECT_FALSE(ReadFormatFile((dir / "missing.fmt").string(), t, true, nullptr));
}

TEST(FormatFileTest, RangeErrorsGoToTheErrorFileWithoutAWindow) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    WriteFile(fmt,
              "SPECIES1 10 - 8\n"
              "SPECIES2 250 - 256\n"
              "HEIGHT1 0 - 4\n"
              "FERT_STARTAGE6 1 - 3\n"
              "SPECIES3 %s%n - 4\n"
              "AGE 5 - 7\n");
    const std::string err = (dir / "out.err").string();
    BatchRcd s = SettingsWithErrorFile(err);
    ASSERT_TRUE(ReadFormatFile(fmt, s, false, nullptr));
    EXPECT_EQ(ReadAll(err),
              "   Input file: in.dat\r\n"
              "  Output file: out.dat\r\n"
              "  Format file: " +
                  fmt +
                  "\r\n"
                  "   Error file: " +
                  err +
                  "\r\n\r\n"
                  "Error: format file specifies end before start for SPECIES1 (line 1 of \"" +
                  fmt +
                  "\")\r\n"
                  "Error: format file specifies range out of bounds for SPECIES2 (line 2 of \"" +
                  fmt +
                  "\")\r\n"
                  "Error: format file specifies range out of bounds for HEIGHT1 (line 3 of \"" +
                  fmt +
                  "\")\r\n"
                  "Error: format file specifies range out of bounds for FERT_STARTAGE6 (line 4 of \"" +
                  fmt +
                  "\")\r\n"
                  "Warning: format file line for SPECIES3 does not read \"start - end\"; it was skipped (line 5 of \"" +
                  fmt + "\")\r\n");
    const std::int16_t ok = s.run_ok;
    EXPECT_EQ(ok, 0);
    const ColumnRange sp1 = s.SPECIES[0], age = s.AGE;
    EXPECT_EQ(sp1.used, 0);  // refused lines are skipped
    EXPECT_EQ(age.start, 4);

    // With a window the texts are handed back for message boxes.
    BatchRcd w = MakeDefaultBatchRcd();
    std::string messages;
    ASSERT_TRUE(ReadFormatFile(fmt, w, true, &messages));
    EXPECT_NE(messages.find("end before start for SPECIES1 (line 1 of \"" + fmt + "\")\n"), std::string::npos);
}

// An entry number outside the keyword's array is refused like any range
// out of bounds; it never lands on entry 1.
// The error file is Windows-1252: its banner's paths (the system's UTF-8
// names) arrive one byte a character, a character the code page lacks as
// "?", whatever file they name.
TEST(ErrorFileTest, TheBannerWritesThePathsInWindows1252) {
    BatchRcd s = MakeDefaultBatchRcd();
    std::strcpy(s.input_path, "/d/\xC3\xA9pinette.dat");  // é
    std::strcpy(s.output_path, "/d/\xC5\x92uvre.out");    // Œ
    std::strcpy(s.error_path,
                "/d/\xC5\x81\xC3\xB3"
                "d\xC5\xBA.err");  // Łódź: Ł and ź are not in the code page
    EXPECT_EQ(ErrorFileBanner(s, "/d/map\xC3\xA9.gvx", true, "/d/\xE2\x82\xAC.fmt"),
              "Running batch: /d/map\xE9.gvx\n"
              "   Input file: /d/\xE9pinette.dat\n"
              "  Output file: /d/\x8Cuvre.out\n"
              "  Format file: /d/\x80.fmt\n"
              "   Error file: /d/?\xF3"
              "d?.err\n\n");
}

TEST(FormatFileTest, EntryNumbersOutsideTheKeywordsArrayAreRefused) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    struct Case {
        const char* line;
        bool refused;
    } cases[] = {
        {"SPECIES9 111 - 114", true},
        {"SPECIES0 39 - 46", true},
        {"SPECCOMP10 50 - 52", true},
        {"HEIGHT11 60 - 62", true},
        {"SITE_INDEX9 64 - 66", true},
        {"GW_EXGAIN0 70 - 72", true},
        {"STOCK_HT99 74 - 76", true},
        {"FERT_STARTAGE6 80 - 82", true},
        {"FERT_STARTAGE0 80 - 82", true},
        {"SPECIES8 120 - 122", false},
        {"FERT_STARTAGE5 84 - 86", false},
        {"STOCK_HT5 90 - 92", false},
        // Digits enough to wrap a 64-bit number round to entry 3.
        {"SPECIES18446744073709551619 40 - 42", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(fmt, std::string("SPECIES1 10 - 12\nSPECCOMP1 14 - 16\nHEIGHT1 18 - 20\nSITE_INDEX1 22 - 24\n"
                                   "GW_EXGAIN1 26 - 28\nSTOCK_HT1 30 - 32\nFERT_STARTAGE1 34 - 36\n") +
                           c.line + "\n");
        BatchRcd s = MakeDefaultBatchRcd();
        std::string messages;
        ASSERT_TRUE(ReadFormatFile(fmt, s, true, &messages));
        const std::string token = std::string(c.line).substr(0, std::string(c.line).find(' '));
        EXPECT_EQ(messages, c.refused ? "Error: format file specifies range out of bounds for " + token +
                                            " (line 8 of \"" + fmt + "\")\n"
                                      : std::string());
        // Entry 1 of every array keeps its own columns.
        const ColumnRange firsts[] = {s.SPECIES[0],   s.SPECCOMP[0], s.HEIGHT[0],       s.SITE_INDEX[0],
                                      s.GW_EXGAIN[0], s.STOCK_HT[0], s.FERT_STARTAGE[0]};
        for (int k = 0; k < 7; ++k) EXPECT_EQ(firsts[k].start, 9 + 4 * k) << k;
    }
    BatchRcd s = MakeDefaultBatchRcd();
    WriteFile(fmt, "SPECIES8 120 - 122\nFERT_STARTAGE5 84 - 86\n");
    ASSERT_TRUE(ReadFormatFile(fmt, s, true, nullptr));
    const ColumnRange eighth = s.SPECIES[7], fifth = s.FERT_STARTAGE[4];
    EXPECT_EQ(eighth.start, 119);
    EXPECT_EQ(fifth.start, 83);
}

// Lines that are not read as written are reported once each, with the
// file and the line number; the rules of reading stay (a keyword alone
// takes the columns of the line before).
TEST(FormatFileTest, LinesNotReadAsWrittenAreReported) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    const std::string binary = std::string("\x01\x7f\xfe", 3) + std::string(1, '\0') + "ab 1 - 2\n";
    WriteFile(fmt,
              "TABLENUM 1 - 8\n"    // 1
              "SPECIES1 10 - 12\n"  // 2
              "SPECIES2\n"          // 3 the columns of line 2
              "COLOUR 20 - 22\n" +  // 4 unknown
                  binary +          // 5 binary
                  "SPECCOMP1 14 - 16" +
                  std::string(700, ' ') +
                  "x\n"                                    // 6 cut, still read
                  "\n"                                     // 7 blank: nothing to say
                  "OAF1 91 93\n"                           // 8 no dash
                  "OAF2 95-97\n"                           // 9 read as 95 - 97
                  "AREA sixty - 71\n"                      // 10 not numbers
                  "\t\n"                                   // 11 blank
                  "OUTPUT_AGE\n"                           // 12
                  "OUTPUT_COLOUR\n"                        // 13 unknown
                  "DENSITY 50 - 54 stems per hectare\n");  // 14 read, with a word
    const std::string err = (dir / "out.err").string();
    BatchRcd s = SettingsWithErrorFile(err, 3);
    const ColumnRange oaf1Before = s.OAF1, areaBefore = s.AREA;
    ASSERT_TRUE(ReadFormatFile(fmt, s, false, nullptr));
    auto at = [&](int n) { return " (line " + std::to_string(n) + " of \"" + fmt + "\")\r\n"; };
    const std::string expected =
        "Warning: format file keyword COLOUR is unknown; the line was skipped" + at(4) +
        "Warning: format file line is not a keyword line; it was skipped" + at(5) +
        "Warning: format file line is longer than 254 characters; only its first 254 were read" + at(6) +
        "Warning: format file line for OAF1 does not read \"start - end\"; it was skipped" + at(8) +
        "Warning: format file line for AREA does not read \"start - end\"; it was skipped" + at(10) +
        "Warning: format file keyword OUTPUT_COLOUR is unknown; the line was skipped" + at(13) +
        "Warning: format file line for DENSITY has more after \"start - end\"; only columns 50 - 54 were read" + at(14);
    EXPECT_EQ(AfterBanner(err), expected);
    const std::int16_t ok = s.run_ok, skip = s.SKIP, count = s.column_count;
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(skip, 3);
    EXPECT_EQ(count, 1);
    const ColumnRange sp2 = s.SPECIES[1], comp = s.SPECCOMP[0], oaf1 = s.OAF1, oaf2 = s.OAF2, area = s.AREA,
                      density = s.DENSITY;
    EXPECT_EQ(sp2.start, 9);
    EXPECT_EQ(sp2.end, 11);
    EXPECT_EQ(comp.start, 13);
    EXPECT_EQ(comp.end, 15);
    EXPECT_EQ(std::memcmp(&oaf1, &oaf1Before, sizeof oaf1), 0);
    EXPECT_EQ(std::memcmp(&area, &areaBefore, sizeof area), 0);
    EXPECT_EQ(oaf2.used, 1);
    EXPECT_EQ(oaf2.start, 94);
    EXPECT_EQ(oaf2.end, 96);
    EXPECT_EQ(density.start, 49);

    // With a window the same texts come back, one line each.
    BatchRcd w = MakeDefaultBatchRcd();
    std::string messages;
    ASSERT_TRUE(ReadFormatFile(fmt, w, true, &messages));
    std::string withoutCr = expected;
    for (std::size_t i; (i = withoutCr.find('\r')) != std::string::npos;) withoutCr.erase(i, 1);
    EXPECT_EQ(messages, withoutCr);

    // The sample format files read without a word.
    for (const char* sample : {"stands.fmt", "stands_custom.fmt"}) {
        BatchRcd r = MakeDefaultBatchRcd();
        std::string none;
        ASSERT_TRUE(ReadFormatFile(std::string(SUITE_SOURCE_DIR "/data/stands/") + sample, r, true, &none));
        EXPECT_EQ(none, "") << sample;
    }
}

// A keyword alone takes the columns of the last line that was taken, never
// those of a line that was refused or unknown.
TEST(FormatFileTest, AKeywordAloneRepeatsTheLastLineTaken) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    for (const char* refused : {"SPECIES9 111 - 114", "COLOUR 111 - 114", "SPECIES2 250 - 256", "SPECIES2 14 - 12"}) {
        SCOPED_TRACE(refused);
        WriteFile(fmt, std::string("SPECIES1 10 - 12\n") + refused + "\nAREA\n");
        BatchRcd s = MakeDefaultBatchRcd();
        std::string messages;
        ASSERT_TRUE(ReadFormatFile(fmt, s, true, &messages));
        const ColumnRange area = s.AREA;
        EXPECT_EQ(area.used, 1);
        EXPECT_EQ(area.start, 9);
        EXPECT_EQ(area.end, 11);
        // One word about the refused line, none about the shared columns.
        EXPECT_EQ(messages.find("line 3"), std::string::npos) << messages;
    }
}

// Lines that change what another line said are read, and say so, naming
// both lines; with a window in the messages, without one in the error file.
TEST(FormatFileTest, ConflictsAreReadWithAWordNamingBothLines) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    struct Case {
        const char* format;
        std::vector<std::string> warnings;  // each followed by " (line N of ...)"
        std::vector<int> lines;
    } cases[] = {
        {"SPECIES1 10 - 12\nSPECCOMP1 11 - 16\n",
         {"columns 11 - 16 of SPECCOMP1 overlap columns 10 - 12 of SPECIES1 on line 1"},
         {2}},
        {"SPECCOMP1 11 - 16\nAGE 20 - 22\nSPECIES1 16 - 18\n",
         {"columns 16 - 18 of SPECIES1 overlap columns 11 - 16 of SPECCOMP1 on line 1"},
         {3}},
        {"UTIL 61 - 64\nAGE 1 - 3\nUTIL 70 - 72\n",
         {"gives the columns of UTIL again (line 1 gave them); those of this line are used"},
         {3}},
        {"AGE 1 - 3\nAGEX 5 - 7\n",
         {"gives the columns of AGEX again (line 1 gave them); those of this line are used"},
         {2}},
        {"SKIP 2\nSKIP 3\n", {"gives SKIP again (line 1 gave it); the number of this line is used"}, {2}},
        {"UTIL 61 - 64.5 junk\n",
         {"line for UTIL has more after \"start - end\"; only columns 61 - 64 were read"},
         {1}},
        // The same columns on purpose: a keyword alone, and a field given
        // again at columns of its own.
        {"SPECIES1 10 - 12\nSPECIES2\nSPECCOMP1 14 - 16\n", {}, {}},
        {"UTIL 61 - 64\nAGE 61 - 64\nUTIL 70 - 72\n",
         {"columns 61 - 64 of AGE overlap columns 61 - 64 of UTIL on line 1",
          "gives the columns of UTIL again (line 1 gave them); those of this line are used"},
         {2, 3}},
        // Ranges that touch share a column.
        {"SPECIES1 10 - 12\nSPECCOMP1 12 - 14\n",
         {"columns 12 - 14 of SPECCOMP1 overlap columns 10 - 12 of SPECIES1 on line 1"},
         {2}},
        {"TRT 10 - 14\nAGE 6 - 10\n", {"columns 6 - 10 of AGE overlap columns 10 - 14 of TRT on line 1"}, {2}},
        // A field given again over its own earlier columns: those are no
        // longer in force, so nothing overlaps.
        {"UTIL 61 - 64\nUTIL 62 - 66\n",
         {"gives the columns of UTIL again (line 1 gave them); those of this line are used"},
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        WriteFile(fmt, c.format);
        std::string want, wantInFile;
        for (std::size_t k = 0; k < c.warnings.size(); ++k) {
            const std::string text = "Warning: format file " + c.warnings[k] + " (line " + std::to_string(c.lines[k]) +
                                     " of \"" + fmt + "\")";
            want += text + "\n";
            wantInFile += text + "\r\n";
        }
        BatchRcd w = MakeDefaultBatchRcd();
        std::string messages;
        ASSERT_TRUE(ReadFormatFile(fmt, w, true, &messages));
        EXPECT_EQ(messages, want);

        const std::string err = (dir / "out.err").string();
        BatchRcd s = SettingsWithErrorFile(err);
        ASSERT_TRUE(ReadFormatFile(fmt, s, false, nullptr));
        EXPECT_EQ(AfterBanner(err), wantInFile);
        const std::int16_t ok = s.run_ok;
        EXPECT_EQ(ok, c.warnings.empty() ? 1 : 0);
    }
    // The later line wins, as it always did.
    WriteFile(fmt, "UTIL 61 - 64\nUTIL 70 - 72\n");
    BatchRcd s = MakeDefaultBatchRcd();
    ASSERT_TRUE(ReadFormatFile(fmt, s, true, nullptr));
    const ColumnRange util = s.UTIL;
    EXPECT_EQ(util.start, 69);
}

// A column number or a SKIP count beyond its range is refused with its
// line, with a window and without; a number beyond 32 bits is never read
// as the number it wraps round to (4294967352 is not 56, 4294967298 not 2).
TEST(FormatFileTest, NumbersBeyondTheirRangeAreRefusedWithTheirLine) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    const std::string countError = "a count out of bounds (0 to 32767) for SKIP";
    const std::string notACount = "a count that is not one whole number for SKIP";
    struct Case {
        const char* line;
        std::string error;  // "" when the line is taken
        std::int16_t skip;  // SKIP afterwards (3 before)
    } cases[] = {
        {"TRT 4294967352 - 4294967355", "range out of bounds for TRT", 3},
        {"TRT 56 - 4294967355", "range out of bounds for TRT", 3},
        {"TRT -4294967295 - 3", "range out of bounds for TRT", 3},
        {"TRT 18446744073709551672 - 18446744073709551675", "range out of bounds for TRT", 3},
        {"TRT 256 - 256", "range out of bounds for TRT", 3},
        {"TRT 255 - 255", "", 3},
        {"SKIP 4294967298", countError, 3},
        {"SKIP -5", countError, 3},
        {"SKIP 32768", countError, 3},
        {"SKIP 18446744073709551618", countError, 3},
        {"SKIP 32767", "", 32767},
        {"SKIP 0", "", 0},
        {"SKIP 2 \t", "", 2},
        // A count is one whole number and the last word of its line.
        {"SKIP 1,5", notACount, 3},
        {"SKIP 1.5", notACount, 3},
        {"SKIP 2x", notACount, 3},
        {"SKIP 2 lines", notACount, 3},
        {"SKIP 2 - 5", notACount, 3},
        {"SKIP 2 - 99999999999999999999", notACount, 3},
        // A count line without a number is refused too: read as 0, the
        // headings would run as stands.
        {"SKIP", "no count for SKIP", 3},
        {"SKIP ", "no count for SKIP", 3},
        {"SKIP nan", "no count for SKIP", 3},
        {"SKIP \xD9\xA1\xD9\xA2", "no count for SKIP", 3},  // Arabic-Indic digits
        {"SKIP - 2", "no count for SKIP", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(fmt, std::string("AGE 1 - 3\n") + c.line + "\n");
        const std::string want = c.error.empty()
                                     ? std::string()
                                     : "Error: format file specifies " + c.error + " (line 2 of \"" + fmt + "\")";
        // A SKIP count refused stops the run.
        const bool refused = !c.error.empty() && std::string(c.line).rfind("SKIP", 0) == 0;
        BatchRcd w = MakeDefaultBatchRcd();
        w.SKIP = 3;
        std::string messages;
        EXPECT_EQ(ReadFormatFile(fmt, w, true, &messages), !refused);
        EXPECT_EQ(messages, want.empty() ? want : want + "\n");
        const std::int16_t skip = w.SKIP;
        const ColumnRange trt = w.TRT;
        EXPECT_EQ(skip, c.skip);
        EXPECT_EQ(trt.used, std::string(c.line) == "TRT 255 - 255" ? 1 : 0);

        const std::string err = (dir / "out.err").string();
        BatchRcd s = SettingsWithErrorFile(err, 3);
        EXPECT_EQ(ReadFormatFile(fmt, s, false, nullptr), !refused);
        const std::string written = AfterBanner(err);
        EXPECT_EQ(written.substr(0, want.empty() ? 0 : want.size() + 2), want.empty() ? want : want + "\r\n");
        EXPECT_EQ(written.size() > want.size() + 2, refused) << written;
        const std::int16_t ok = s.run_ok, skipped = s.SKIP;
        EXPECT_EQ(ok, c.error.empty() ? 1 : 0);
        EXPECT_EQ(skipped, c.skip);
    }
    // Each type's values are kept; a type that is missing, not one whole
    // number or outside its values (edge types 0-2, cover types 0-1) is
    // refused, changes nothing, and the run is refused: a number beyond
    // 32 bits is never read as the type it wraps round to (4294967297 is
    // not 1).
    struct TypeCase {
        const char* line;
        std::int16_t edge, cover;  // from a record holding 1 for both
        const char* refusal;       // "" when the line is taken
    };
    const TypeCase types[] = {
        {"VRAF_EDGE_TPYE 0", 0, 1, ""},
        {"VRAF_EDGE_TPYE 2", 2, 1, ""},
        {"VRAF_CC_TPYE 0", 1, 0, ""},
        {"VRAF_CC_TPYE 1", 1, 1, ""},
        {"VRAF_EDGE_TPYE 3", 1, 1, "a type out of bounds (0 to 2) for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE -1", 1, 1, "a type out of bounds (0 to 2) for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE -5", 1, 1, "a type out of bounds (0 to 2) for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE 4294967298", 1, 1, "a type out of bounds (0 to 2) for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE 99999999999999999999", 1, 1, "a type out of bounds (0 to 2) for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE", 1, 1, "no type for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE nan", 1, 1, "no type for VRAF_EDGE_TPYE"},
        {"VRAF_EDGE_TPYE 0.5", 1, 1, "a type that is not one whole number for VRAF_EDGE_TPYE"},
        {"VRAF_CC_TPYE 2", 1, 1, "a type out of bounds (0 to 1) for VRAF_CC_TPYE"},
        {"VRAF_CC_TPYE -1", 1, 1, "a type out of bounds (0 to 1) for VRAF_CC_TPYE"},
        {"VRAF_CC_TPYE 4294967297", 1, 1, "a type out of bounds (0 to 1) for VRAF_CC_TPYE"},
        {"VRAF_CC_TPYE \t", 1, 1, "no type for VRAF_CC_TPYE"},
        {"VRAF_CC_TPYE 1x", 1, 1, "a type that is not one whole number for VRAF_CC_TPYE"},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.line);
        WriteFile(fmt, std::string("AGE 1 - 3\n") + c.line + "\n");
        BatchRcd r = MakeDefaultBatchRcd();
        r.VRAF_EDGE_TPYE = 1;
        r.VRAF_CC_TPYE = 1;
        std::string messages;
        EXPECT_EQ(ReadFormatFile(fmt, r, true, &messages), *c.refusal == '\0');
        const std::int16_t e = r.VRAF_EDGE_TPYE, cc = r.VRAF_CC_TPYE;
        EXPECT_EQ(e, c.edge);
        EXPECT_EQ(cc, c.cover);
        EXPECT_EQ(messages, *c.refusal == '\0' ? std::string()
                                               : "Error: format file specifies " + std::string(c.refusal) +
                                                     " (line 2 of \"" + fmt + "\")\n");
    }
}

// Bytes and lengths at the edges of a keyword line: a tab separates words,
// DEL is no text, a line of 254 characters is whole and one of 255 is cut.
TEST(FormatFileTest, BytesAndLengthsAtTheEdgesOfALine) {
    TempDir dir;
    const std::string fmt = (dir / "f.fmt").string();
    const std::string range = "SPECIES1 10 - 12";
    struct Case {
        const char* name;
        std::string line;
        bool placed;
        std::string warning;
    } cases[] = {
        {"tabs", "SPECIES1\t10\t-\t12", true, ""},
        {"DEL", range + "\x7f", false, "line is not a keyword line; it was skipped"},
        {"254 characters", range + std::string(254 - range.size(), ' '), true, ""},
        {"255 characters", range + std::string(255 - range.size(), ' '), true,
         "line is longer than 254 characters; only its first 254 were read"},
        {"byte-order mark", "\xEF\xBB\xBF" + range, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(fmt, c.line + "\r\n");
        BatchRcd s = MakeDefaultBatchRcd();
        std::string messages;
        ASSERT_EQ(ReadFormatFile(fmt, s, true, &messages), c.placed);
        EXPECT_EQ(messages, c.warning.empty() ? std::string()
                                              : "Warning: format file " + c.warning + " (line 1 of \"" + fmt + "\")\n");
        const ColumnRange sp = s.SPECIES[0];
        EXPECT_EQ(sp.used, c.placed ? 1 : 0);
        if (c.placed) {
            EXPECT_EQ(sp.start, 9);
        }
    }
}

// ---------------------------------------------------------------------------
// Input records

// A layout over the columns of the tests' lines.
struct Layout {
    static void Set(ColumnRange& r, int start, int end) {
        r = ColumnRange{1, static_cast<std::int16_t>(start - 1), static_cast<std::int16_t>(end - 1)};
    }
    static void Apply(BatchRcd& s) {
        Set(s.TABLENUM, 1, 8);
        for (int i = 0; i < 3; ++i) {
            Set(s.SPECIES[i], 10 + 8 * i, 12 + 8 * i);
            Set(s.SPECCOMP[i], 14 + 8 * i, 16 + 8 * i);
        }
        Set(s.SITE_INDEX[0], 34, 37);
        Set(s.HEIGHT[0], 39, 42);
        Set(s.AGE, 44, 46);
        Set(s.PN, 48, 48);
        Set(s.DENSITY, 50, 54);
        Set(s.TRT, 56, 59);
        Set(s.UTIL, 61, 64);
        Set(s.AREA, 66, 71);
        Set(s.FIZ, 73, 73);
        Set(s.CT_DENSITY, 75, 78);
        Set(s.CT_HEIGHT, 80, 81);
        for (int j = 0; j < 3; ++j) Set(s.FERT_STARTAGE[j], 83 + 4 * j, 85 + 4 * j);
        Set(s.DECAY, 99, 99);
        Set(s.BEC, 103, 106);
        Set(s.REGEN_DEL, 108, 109);
        Set(s.GW_EXGAIN[0], 111, 114);
        Set(s.STOCK_HT[0], 116, 118);
        Set(s.ARMILLARIA, 120, 120);
        Set(s.VRAF_EDGE1, 122, 126);
        Set(s.VRAF_EDGE2, 128, 130);
        Set(s.VRAF_EDGE3, 132, 134);
        Set(s.VRAF_PERC, 136, 138);
        Set(s.VRAF_HT, 140, 142);
    }
};

// A line with `text` placed at 1-based column `col`.
struct LineBuilder {
    std::string line = std::string(142, ' ');
    LineBuilder& At(int col, const std::string& text) {
        line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
        return *this;
    }
    // A planted coastal Douglas-fir stand of site index 30, 1500 stems.
    static LineBuilder Standard() {
        LineBuilder b;
        b.At(1, "T1").At(10, "FD").At(14, "100").At(34, "  30").At(48, "P").At(50, " 1500").At(73, "C").At(116, " 30");
        return b;
    }
};

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        BatchDocContext context;
        context.parameter_mode = true;
        context.mapping_folder = std::string(SUITE_SOURCE_DIR) + "/data/stands";
        context.app_engine = BatchEnvironment::engine.get();
        doc = std::make_unique<BatchDocumentCore>(context);
        ASSERT_EQ(doc->InitDoc(), BatchInitResult::Ready);
        Layout::Apply(doc->Settings());
        doc->Settings().error_file_on = 1;
    }
    // Converts `line`; returns the messages written.
    std::string Convert(const std::string& line, int* result = nullptr) {
        const fs::path path = dir / "e.err";
        ErrorLog log;
        EXPECT_TRUE(log.Open(path.string(), true));
        last_results = LineResults{};
        std::int16_t runOk = 1;
        const int r = ConvertInputRecord(*doc, line, last_results, 1, log, runOk);
        if (result) *result = r;
        log.Close();
        last_run_ok = runOk;
        return ReadAll(path);
    }
    InRcd& Rec() { return doc->Record().input; }
    const LineResults& LastResults() const { return last_results; }
    LineResults last_results;
    TempDir dir;
    std::unique_ptr<BatchDocumentCore> doc;
    std::int16_t last_run_ok = 1;
};

const std::string kPrefix = "Line      1 - Table Number T1           - ";

// A mapping to a species the site-index library does not know names that
// species and the mapping file's line, not only the input code.
TEST_F(ConvertTest, AMappingToAnUnknownSpeciesNamesItsTargetAndLine) {
    const fs::path folder = dir / "maps";
    fs::create_directories(folder);
    const std::string si = ReadAll(fs::path(SUITE_SOURCE_DIR) / "data/stands/siconv.dat");
    const std::string vol = ReadAll(fs::path(SUITE_SOURCE_DIR) / "data/stands/grvconv.dat");
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    WriteFile(folder / "siconv.dat", replaced(si, "FD           C           FDC", "FD           C           ZZZZ"));
    WriteFile(folder / "grvconv.dat", vol);
    BatchDocContext context;
    context.parameter_mode = true;
    context.mapping_folder = folder.string();
    context.app_engine = BatchEnvironment::engine.get();
    doc = std::make_unique<BatchDocumentCore>(context);
    ASSERT_EQ(doc->InitDoc(), BatchInitResult::Ready);
    Layout::Apply(doc->Settings());
    doc->Settings().error_file_on = 1;
    // The line number of the mapping in the file.
    const std::string edited = ReadAll(folder / "siconv.dat");
    const long line = 1 + std::count(edited.begin(), edited.begin() + static_cast<long>(edited.find("ZZZZ")), '\n');
    int result = -1;
    EXPECT_EQ(Convert(LineBuilder::Standard().line, &result),
              kPrefix + "Error: No Site Index curve mapping for input species 'FD': line " + std::to_string(line) +
                  " of \"" + (folder / "siconv.dat").string() +
                  "\" maps it to 'ZZZZ', which the site-index library does not know\r\n");
    EXPECT_EQ(result, CONVERT_FAILED);
    // The interior's FD is mapped in the file as before.
    EXPECT_EQ(Convert(LineBuilder::Standard().At(73, "I").At(34, "  20").line, &result), "");
    // A code the files do not map at all keeps the plain message.
    EXPECT_EQ(Convert(LineBuilder::Standard().At(10, "QQ").line),
              kPrefix + "Error: No Site Index curve mapping for input species 'QQ'\r\n");
}

TEST_F(ConvertTest, AValidStand) {
    int result = -1;
    EXPECT_EQ(Convert(LineBuilder::Standard().line, &result), "");
    EXPECT_EQ(result, CONVERT_OK);
    const InRcd& r = Rec();
    const std::int16_t species = r.num_species;
    EXPECT_EQ(species, 1);
    EXPECT_EQ(std::string(r.species[0].code, 3), "FDC");
    const float si = r.species[0].site_index, est = r.Est, util = r.util, comp = r.species[0].comp;
    EXPECT_FLOAT_EQ(si, 30);
    EXPECT_FLOAT_EQ(est, 1500);
    EXPECT_FLOAT_EQ(util, 12.5f);
    EXPECT_FLOAT_EQ(comp, 100);
    EXPECT_EQ(std::string(r.util_flags, 7), "NNYNNNN");
    EXPECT_EQ(std::string(r.project_description), "T1      ");  // the field as it stands
    EXPECT_EQ(r.regen_type, 'P');
    const float stock = r.species[0].stock_height;
    EXPECT_FLOAT_EQ(stock, 0.30f);
}

// The table number describes the stand in the engine's record: one longer
// than the description's 30 characters is refused, never cut; the
// description stays blank and the line says so. One of 30 is kept whole.
TEST_F(ConvertTest, ATableNumberPastTheDescriptionIsSaidAndNeverCut) {
    Layout::Set(doc->Settings().TABLENUM, 1, 31);
    const std::string line = LineBuilder::Standard().line;
    const std::string table = line.substr(0, 31);
    const std::string said = Convert(line);
    EXPECT_NE(said.find("Warning: the table number \"" + table +
                        "\" is 31 characters long; the stand's description holds at most 30, and is left blank."),
              std::string::npos)
        << said;
    EXPECT_STREQ(Rec().project_description, "");
    Layout::Set(doc->Settings().TABLENUM, 1, 30);
    EXPECT_EQ(Convert(line).find("Warning: the table number"), std::string::npos);
    EXPECT_EQ(std::string(Rec().project_description), line.substr(0, 30));
}

TEST_F(ConvertTest, MessagesOfEachCheck) {
    struct Case {
        const char* name;
        LineBuilder line;
        std::string messages;  // without prefixes' line ends
        int result;
    };
    auto std_ = LineBuilder::Standard;
    const std::string p = kPrefix;
    const Case cases[] = {
        {"no species", std_().At(10, "   "), p + "Error: no species codes present\r\n", CONVERT_FAILED},
        {"one species of 60 percent", std_().At(14, " 60"), "", CONVERT_OK},
        {"60 and 30 name species 3", std_().At(14, " 60").At(18, "HW").At(22, " 30"),
         p + "Error: percent composition not supplied for species 3 ()\r\n", CONVERT_FAILED},
        {"no height or site index", std_().At(34, "    "),
         p + "Error: height or site index must be supplied for the dominant species (Species 1: FD)\r\n",
         CONVERT_FAILED},
        {"regeneration letter", std_().At(48, "X"), p + "Error: Invalid regeneration method 'X'.\r\n", CONVERT_FAILED},
        {"regeneration delay", std_().At(108, "-1"), p + "Error: Regeneration delay (-1) cannot be less than 0.\r\n",
         CONVERT_FAILED},
        {"utilisation 10", std_().At(61, "10.0"),
         p + "Error: Merch. Limit of 10.00 is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\r\n", CONVERT_FAILED},
        {"utilisation 7.5", std_().At(61, " 7.5"), "", CONVERT_OK},
        {"PCT above initial", std_().At(56, "1600"),
         p + "Error: PCT density of 1600 is above initial density of 1500\r\n", CONVERT_FAILED},
        {"PCT equal", std_().At(56, "1500"), p + "Error: PCT density is equal to initial density (1500)\r\n",
         CONVERT_FAILED},
        {"CT with two species", std_().At(14, " 70").At(18, "HW").At(22, " 30").At(75, " 500").At(80, "20"),
         p + "Warning: Commercial Thinning is not available with multiple species. CT data has been ignored.\r\n",
         CONVERT_OK},
        {"fertiliser 20 25 40", std_().At(83, " 20").At(87, " 25").At(91, " 40"),
         p + "Error: fertilization application #2 not processed due to an age overlap\r\n", CONVERT_OK},
        {"fertiliser age 400", std_().At(83, "400"),
         p + "Error: fertilization application #1 not processed -- age of 400.0 must be in the range ( 0.0, 300.0 "
             ")\r\n",
         CONVERT_OK},
        {"BEC XYZ alone", std_().At(103, "XYZ"), "", CONVERT_OK},
        {"BEC XYZ with decay", std_().At(103, "XYZ").At(99, "D"), p + "Error: Unknown BEC\r\n", CONVERT_FAILED},
        {"armillaria outside ICH", std_().At(103, "CWH").At(120, "M"),
         p + "Warning: BEC is not 'ICH' - armillaria will not be applied\r\n", CONVERT_OK},
        {"no mapping", std_().At(10, "ZZ"), p + "Error: No Site Index curve mapping for input species 'ZZ'\r\n",
         CONVERT_FAILED},
        {"site index out of range", std_().At(34, "  60"),
         p + "Error: Site Index out of range: 60.00 \r\n" + std::string(40, ' ') +
             "Range for Species FDC  is 15 to 40\r\n",
         CONVERT_FAILED},
        {"genetic worth natural",
         std_().At(73, "I").At(34, "  20").At(48, "N").At(50, " 3000").At(111, "  10").At(116, "   "),
         p + "Warning: Genetic Worth is not available in non-planted stands. GW data has been ignored.\r\n" + p +
             "Warning: Stock height not given for species 1 -- using default height.\r\n",
         CONVERT_OK},
        {"genetic worth 40", std_().At(111, "  40"),
         p + "Error: Genetic Worth expected gain of 40.0 for species 1 is outside the accepted range ( 0.0, 30.0 )\r\n",
         CONVERT_FAILED},
        {"stock height blank", std_().At(116, "   "),
         p + "Warning: Stock height not given for species 1 -- using default height.\r\n", CONVERT_OK},
        {"stock height 150", std_().At(116, "150"),
         p + "Error: Stock height of 150 for species 1 is outside the accepted range ( 0 - 100cm )\r\n",
         CONVERT_FAILED},
        {"age -5", std_().At(44, " -5"), p + "Error: Age of -5.0 cannot be less than 0.\r\n", CONVERT_FAILED},
        // A negative density is refused as such, never compared with the
        // other density.
        {"initial density -5", std_().At(50, "   -5"), p + "Error: Initial density of -5 cannot be less than 0.\r\n",
         CONVERT_FAILED},
        {"PCT density -5", std_().At(56, "  -5"), p + "Error: PCT density of -5 cannot be less than 0.\r\n",
         CONVERT_FAILED},
        {"CT height without density", std_().At(80, "18"),
         p + "Warning: CT_HEIGHT of 18m is given without a CT_DENSITY; no commercial thinning is done and the height "
             "is not used.\r\n",
         CONVERT_OK},
        {"CT density without height", std_().At(75, " 500"),
         p + "Warning: CT_DENSITY of 500 is given without a CT_HEIGHT; no commercial thinning is done and the "
             "density is not used.\r\n",
         CONVERT_OK},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(Convert(c.line.line, &result), c.messages) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // Every error line, also of one that leaves the stand running (a
        // fertiliser application dropped), keeps the run from ending with
        // "No errors".
        if (c.messages.find("Error:") != std::string::npos) {
            EXPECT_EQ(last_run_ok, 0) << c.name;
        }
    }
    // The height given without a density, or the density without a
    // height, is not used, and the run ends without "No errors".
    for (const LineBuilder& half : {std_().At(80, "18"), std_().At(75, " 500")}) {
        Convert(half.line);
        const float ctHeight = Rec().CTHt, ctDensity = Rec().CTrt;
        EXPECT_EQ(ctHeight, 0.0f) << half.line;
        EXPECT_EQ(ctDensity, 0.0f) << half.line;
        EXPECT_EQ(last_run_ok, 0) << half.line;
    }
}

// A height from which the site index is worked, when the curve gives none
// for it, refuses the stand naming the height, never a site index of -1;
// a height beyond a float's figures is told with the value used.
TEST_F(ConvertTest, AHeightWithoutASiteIndexIsNamedWhenTheCurveGivesNone) {
    Layout::Set(doc->Settings().HEIGHT[0], 150, 169);
    LineBuilder b = LineBuilder::Standard().At(34, "    ").At(44, "100");
    b.line.resize(169, ' ');
    b.At(150, "4294967298");
    int result = -1;
    EXPECT_EQ(Convert(b.line, &result),
              kPrefix + "Warning: HEIGHT1 \"4294967298\" has more figures than the field holds; 4294967296 used.\r\n" +
                  kPrefix + "Error: Height of 4294967296.0m at age 100.0 gives no site index for species 1 (FD)\r\n");
    EXPECT_EQ(result, CONVERT_FAILED);
    // A height the curve reaches gives its site index.
    b.At(150, "45        ");
    EXPECT_EQ(Convert(b.line, &result), "");
    EXPECT_EQ(result, CONVERT_OK);
    const float si = Rec().species[0].site_index;
    EXPECT_GT(si, 15.0f);
    EXPECT_LT(si, 40.0f);
}

TEST_F(ConvertTest, VariableRetention) {
    BatchRcd& s = doc->Settings();
    struct Case {
        std::int16_t type;
        LineBuilder line;
        std::string messages;
        int result;
    };
    auto vr = [](const char* e1, const char* e2, const char* e3, const char* pct, const char* ht) {
        return LineBuilder::Standard().At(122, e1).At(128, e2).At(132, e3).At(136, pct).At(140, ht);
    };
    const std::string p = kPrefix;
    const Case cases[] = {
        {VRAF_EDGE_GEOMETRIC, vr("18000", "S  ", "   ", " 20", " 25"), "", CONVERT_OK},
        {VRAF_EDGE_GEOMETRIC, vr("25000", "S  ", "   ", " 20", " 25"),
         p + "Error: Average patch size of 25000.0 is out of range (Valid ranges: 1 - 20000m2)\r\n", CONVERT_FAILED},
        {VRAF_EDGE_FORMULA, vr("  500", "  0", " 50", " 20", " 25"),
         p + "Error: Avg. crown area of dispersed trees of 0.0 is out of range (Valid ranges: 1-50m2\r\n",
         CONVERT_FAILED},
        {VRAF_EDGE_USER, vr("12000", "   ", "   ", " 20", " 25"),
         p + "Error: Edge length of 12000.0 is out of range (Valid ranges: 0 - 10000m2/ha)\r\n", CONVERT_FAILED},
        {VRAF_EDGE_USER, vr("  400", "   ", "   ", "   ", " 25"),
         p + "Error: At least one input missing from variable retention\r\n", CONVERT_FAILED},
        // A typed -1 is a figure out of its range, never a missing one (the
        // cover and the height are held to theirs with the database's
        // limits, below).
        {VRAF_EDGE_USER, vr("  400", "   ", "   ", " -1", " 25"), "", CONVERT_OK},
        {VRAF_EDGE_USER, vr("  400", "   ", "   ", " 20", " -1"), "", CONVERT_OK},
        {VRAF_EDGE_GEOMETRIC, vr("   -1", "S  ", "   ", " 20", " 25"),
         p + "Error: Average patch size of -1.0 is out of range (Valid ranges: 1 - 20000m2)\r\n", CONVERT_FAILED},
        {VRAF_EDGE_FORMULA, vr("  500", " -1", " 50", " 20", " 25"),
         p + "Error: Avg. crown area of dispersed trees of -1.0 is out of range (Valid ranges: 1-50m2\r\n",
         CONVERT_FAILED},
        {VRAF_EDGE_USER, vr("   -1", "   ", "   ", " 20", " 25"),
         p + "Error: Edge length of -1.0 is out of range (Valid ranges: 0 - 10000m2/ha)\r\n", CONVERT_FAILED},
        {VRAF_EDGE_USER, vr("     ", "   ", "   ", "   ", "   "), "", CONVERT_OK},
    };
    for (const Case& c : cases) {
        s.VRAF_EDGE_TPYE = c.type;
        int result = -1;
        EXPECT_EQ(Convert(c.line.line, &result), c.messages) << c.line.line;
        EXPECT_EQ(result, c.result) << c.line.line;
    }
    // A typed cover or height of -1 reaches the record as -1 and is refused
    // with the database's limits.
    s.VRAF_EDGE_TPYE = VRAF_EDGE_USER;
    for (const auto& [pct, ht, said] :
         {std::tuple<const char*, const char*, std::string>{
              " -1", " 25", "Error: specified variable retention percentage (-1) is out of bounds (0 - 100)\r\n"},
          {" 20", " -1", "Error: specified variable retention height (-1) is out of bounds (0 - 100)\r\n"}}) {
        SCOPED_TRACE(std::string(pct) + ht);
        int result = -1;
        EXPECT_EQ(Convert(vr("  400", "   ", "   ", pct, ht).line, &result), "");
        ASSERT_EQ(result, CONVERT_OK);
        const fs::path path = dir / "limits.err";
        ErrorLog log;
        ASSERT_TRUE(log.Open(path.string(), true));
        CheckDatabaseLimits(nullptr, Rec(), 1, "T1", &log, LastResults().edge_worked_from);
        log.Close();
        EXPECT_EQ(ReadAll(path), p + said);
    }
    // Geometric, square patches of 400 m2 covering 20 %: 20 x 100 / 400 x 80 m.
    s.VRAF_EDGE_TPYE = VRAF_EDGE_GEOMETRIC;
    Convert(vr("  400", "S  ", "   ", " 20", " 25").line);
    const float edge = Rec().vraf_edge;
    EXPECT_FLOAT_EQ(edge, 400.0f);
    const std::int16_t vraf = Rec().vraf;
    EXPECT_EQ(vraf, 1);
}

// A letter field is read past the blanks before its letter, as a
// spreadsheet that aligns the column to the right writes it: the zone " C"
// in columns 72-73 is coastal, and the patch shape "   S" in columns
// 127-130 a square (patches of 10000 m2 covering 10 %: 10 x 100 / 10000 x
// 4 x 100 m = 40 m/ha, where a circle gives 2 sqrt(10000 pi) = 35.4). More
// text after the letter is warned about, with the letter used.
TEST_F(ConvertTest, ALetterFieldIsReadPastTheBlanksBeforeIt) {
    BatchRcd& s = doc->Settings();
    s.FIZ = ColumnRange{1, 71, 72};
    s.VRAF_EDGE2 = ColumnRange{1, 126, 129};
    s.VRAF_EDGE_TPYE = VRAF_EDGE_GEOMETRIC;
    const std::string more = kPrefix + "Warning: %s \"%s\" has more text after the letter; %c used.\r\n";
    auto warning = [&](const char* field, const char* text, char letter) {
        return BatchFormat(more.c_str(), field, text, letter);
    };
    struct Case {
        const char* zone;
        const char* shape;
        const char* code;  // the volume curve of the zone
        float edge;
        std::string messages;
    } cases[] = {
        {" C", "   S", "FDC", 40.0f, ""},
        {"C ", "S   ", "FDC", 40.0f, ""},
        {" I", " S  ", "FDI", 40.0f, ""},
        {" I", "   O", "FDI", 35.449077f, ""},  // a circle
        {"CI", "   S", "FDC", 40.0f, warning("FIZ", "CI", 'C')},
        {" C", " S Q", "FDC", 40.0f, warning("VRAF_EDGE2", "S Q", 'S')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("zone '") + c.zone + "', shape '" + c.shape + "'");
        const std::string line = LineBuilder::Standard()
                                     .At(34, "  20")
                                     .At(72, c.zone)
                                     .At(122, "10000")
                                     .At(127, c.shape)
                                     .At(136, " 10")
                                     .At(140, " 20")
                                     .line;
        int result = -1;
        EXPECT_EQ(Convert(line, &result), c.messages);
        EXPECT_EQ(result, CONVERT_OK);
        EXPECT_EQ(last_run_ok, c.messages.empty() ? 1 : 0);
        EXPECT_EQ(std::string(Rec().species[0].code, 3), c.code);
        const float edge = Rec().vraf_edge;
        EXPECT_NEAR(edge, c.edge, 1e-3);
    }
}

// "%f" reads "nan", "inf" and numbers past a float's range; none of them may
// pass a range check written as x < lo || x > hi and reach the record.
TEST_F(ConvertTest, NonFiniteNumbersAreNotNumbers) {
    BatchRcd& s = doc->Settings();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_USER;
    Layout::Set(s.OAF1, 144, 148);
    Layout::Set(s.OAF2, 150, 154);
    auto line = [](int col, const std::string& text) {
        LineBuilder b = LineBuilder::Standard().At(122, "  400").At(136, " 20").At(140, " 25");
        b.line.resize(154, ' ');
        return b.At(col, text);
    };
    struct Case {
        const char* name;
        LineBuilder line;
        std::string messages;
    };
    // Each is told, with the value used instead.
    auto none = [](const std::string& field, const std::string& text, const std::string& used) {
        return kPrefix + "Warning: " + field + " \"" + text + "\" has no number; " + used + " used.\r\n";
    };
    const std::string beyond = kPrefix +
                               "Warning: UTIL \"1e39\" has a number beyond what the field holds; 12.5 used.\r\n";
    const Case cases[] = {
        {"UTIL nan", line(61, "nan "), none("UTIL", "nan", "12.5")},
        {"UTIL inf", line(61, "inf "), none("UTIL", "inf", "12.5")},
        {"UTIL 1e39", line(61, "1e39"), beyond},
        {"AREA nan", line(66, "   nan"), none("AREA", "nan", "0")},
        {"AREA inf", line(66, "   inf"), none("AREA", "inf", "0")},
        {"AREA -inf", line(66, "  -inf"), none("AREA", "-inf", "0")},
        {"VRAF_HT nan", line(140, "nan"), none("VRAF_HT", "nan", "0")},
        {"VRAF_EDGE1 nan", line(122, "  nan"), none("VRAF_EDGE1", "nan", "0")},
        {"VRAF_PERC inf", line(136, "inf"), none("VRAF_PERC", "inf", "0")},
        {"OAF1 nan", line(144, "  nan"), none("OAF1", "nan", "0")},
        {"OAF2 infinity", line(150, "-INFI"), none("OAF2", "-INFI", "0")},
        {"GW nan", line(111, " nan"), none("GW_EXGAIN1", "nan", "0")},
        {"stock height nan", line(116, "nan"), none("STOCK_HT1", "nan", "0")},
        {"site index nan", line(34, " nan"),
         none("SITE_INDEX1", "nan", "0") + kPrefix +
             "Error: Site index of 0.00 for the dominant species (Species 1: FD) is out of range: it must be above "
             "0\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.line.line), c.messages) << c.name;
        const InRcd& r = Rec();
        const float values[] = {r.area,
                                r.util,
                                r.oaf1,
                                r.oaf2,
                                r.vraf_height,
                                r.vraf_edge,
                                r.vraf_percent,
                                r.species[0].comp,
                                r.species[0].site_index,
                                r.species[0].gw_gain,
                                r.species[0].stock_height};
        for (float v : values) EXPECT_TRUE(std::isfinite(v)) << c.name;
    }
    // Not a number: a utilisation limit of 12.5, a factor of 1, an area of 0.
    Convert(line(61, "nan ").line);
    const float util = Rec().util;
    EXPECT_FLOAT_EQ(util, 12.5f);
    Convert(line(144, "  nan").line);
    const float oaf1 = Rec().oaf1;
    EXPECT_FLOAT_EQ(oaf1, 1.0f);
    Convert(line(66, "   inf").line);
    const float area = Rec().area;
    EXPECT_FLOAT_EQ(area, 0.0f);
    // A finite limit far out of range is refused; its flags are never set
    // from an overflowing conversion.
    int result = -1;
    EXPECT_EQ(Convert(line(61, "1e38").line, &result),
              kPrefix + "Error: Merch. Limit of 1e+38 is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\r\n");
    EXPECT_EQ(result, CONVERT_FAILED);
    EXPECT_EQ(std::string(Rec().util_flags, 7), "NNNNNNN");
}

// A field read by its leading number is told when the number used is not
// the field as written: a warning naming the field, its text and the value
// used, or the refusal of the stand where the value is refused or a whole
// number is beyond its field (never wrapped round: 4294967298 is 2^32 + 2).
TEST_F(ConvertTest, EachNumberFieldTellsTheValueItUsed) {
    struct Field {
        const char* name;
        ColumnRange BatchRcd::*range;
        float (*used)(const InRcd&);
    };
    const Field fields[] = {
        {"AREA", &BatchRcd::AREA, [](const InRcd& r) { return static_cast<float>(r.area); }},
        {"UTIL", &BatchRcd::UTIL, [](const InRcd& r) { return static_cast<float>(r.util); }},
        {"REGEN_DEL", &BatchRcd::REGEN_DEL, [](const InRcd& r) { return static_cast<float>(r.delay); }},
        {"CT_DENSITY", &BatchRcd::CT_DENSITY, [](const InRcd& r) { return static_cast<float>(r.CTrt); }},
    };
    const std::string more = "more text after the number", none = "no number",
                      beyond = "a number beyond what the field holds";
    struct Case {
        const char* field;
        const char* text;
        std::string problem;  // "" when the field is read as written
        float used;
        std::string error;            // the stand's refusal, "" when it runs
        const char* shown = nullptr;  // the value as the warning shows it, when not "%.7g" of `used`
        std::string also = "";        // a further message of the stand
    };
    // A thinning density goes with a height (given in every CT_DENSITY row
    // below); a density read as 0 leaves the height unused.
    const std::string heightUnused =
        kPrefix +
        "Warning: CT_HEIGHT of 18m is given without a CT_DENSITY; no commercial thinning is done and the height is "
        "not used.\r\n";
    const Case cases[] = {
        {"AREA", "32,5", more, 32, ""},
        {"AREA", "32.5xyz", more, 32.5f, ""},
        {"AREA", "1234567.5x", more, 1234567.5f, "", "1234567.5"},  // every figure a float holds
        {"AREA", "2.5", "", 2.5f, ""},
        {"AREA", "4294967298", "more figures than the field holds", 4294967296.0f, "", "4294967296"},
        {"AREA", "16777217", "more figures than the field holds", 16777216.0f, "", "16777216"},
        {"AREA", "16777216", "", 16777216.0f, ""},
        // Every output shows the area's tenths: a float that does not hold
        // them is told (from 2,097,152 ha its step is 0.25 ha, from
        // 8,388,608 ha 1 ha); one that does, rounded within them, is not.
        {"AREA", "12345678.9", "more figures than the field holds", 12345679.0f, "", "12345679"},
        {"AREA", "2097152.1", "more figures than the field holds", 2097152.0f, "", "2097152"},
        {"AREA", "1048576.3", "more figures than the field holds", 1048576.25f, "", "1048576.2"},
        {"AREA", "2097152.2", "", 2097152.25f, ""},
        {"AREA", "999999.9", "", 999999.9f, ""},
        {"AREA", "nan", none, 0, ""},
        {"AREA", "1e39", beyond, 0, ""},
        {"AREA", "-5", "", -5, "Error: Area of -5.00 cannot be less than 0.\r\n"},
        {"AREA", "", "", 0, ""},
        {"UTIL", "17,5", more, 17, ""},
        {"UTIL", "32,5", more, 32, ""},
        {"UTIL", "32.5xyz", more, 32.5f, ""},
        {"UTIL", "2.5", "", 2.5f, ""},
        {"UTIL", "nan", none, 12.5f, ""},
        {"UTIL", "1e39", beyond, 12.5f, ""},
        {"UTIL", "-5", "", -5,
         "Error: Merch. Limit of -5.00 is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\r\n"},
        {"UTIL", "", "", 12.5f, ""},
        {"REGEN_DEL", "32,5", more, 32, ""},
        {"REGEN_DEL", "32.5xyz", more, 32, ""},
        {"REGEN_DEL", "2.5", more, 2, ""},
        {"REGEN_DEL", "2147483647.5", more, 2147483648.0f, "", "2147483648"},  // the float the record holds
        {"REGEN_DEL", "4294967298", "", 0,
         "Error: REGEN_DEL \"4294967298\" is a number beyond what the field holds.\r\n"},
        {"REGEN_DEL", "2147483650", "", 0,
         "Error: REGEN_DEL \"2147483650\" is a number beyond what the field holds.\r\n"},
        {"REGEN_DEL", "nan", none, 0, ""},
        {"REGEN_DEL", "1e39", more, 1, ""},
        {"REGEN_DEL", "-5", "", -5, "Error: Regeneration delay (-5) cannot be less than 0.\r\n"},
        {"REGEN_DEL", "", "", 0, ""},
        {"CT_DENSITY", "32,5", more, 32, ""},
        {"CT_DENSITY", "2.5", more, 2, ""},
        {"CT_DENSITY", "4294967298", "", 0,
         "Error: CT_DENSITY \"4294967298\" is a number beyond what the field holds.\r\n", nullptr, heightUnused},
        {"CT_DENSITY", "nan", none, 0, "", nullptr, heightUnused},
        {"CT_DENSITY", "", "", 0, "", nullptr, heightUnused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        const Field& f = *std::find_if(std::begin(fields), std::end(fields),
                                       [&](const Field& x) { return std::string(x.name) == c.field; });
        // The field moved to columns 150 - 169, wide enough for every text.
        Layout::Apply(doc->Settings());
        Layout::Set(doc->Settings().*f.range, 150, 169);
        LineBuilder b = LineBuilder::Standard();
        b.line.resize(169, ' ');
        b.At(150, c.text);
        if (std::string(c.field) == "CT_DENSITY") b.At(80, "18");
        int result = -1;
        const std::string warning = c.problem.empty()
                                        ? std::string()
                                        : kPrefix + "Warning: " + c.field + " \"" + c.text + "\" has " + c.problem +
                                              "; " + (c.shown ? c.shown : BatchFormat("%.7g", c.used)) + " used.\r\n";
        EXPECT_EQ(Convert(b.line, &result), warning + (c.error.empty() ? "" : kPrefix + c.error) + c.also);
        EXPECT_EQ(result, c.error.empty() ? CONVERT_OK : CONVERT_FAILED);
        // A warning or an error leaves the run's end saying that there
        // were errors.
        EXPECT_EQ(last_run_ok, c.problem.empty() && c.error.empty() && c.also.empty() ? 1 : 0);
        if (c.error.empty()) {
            EXPECT_FLOAT_EQ(f.used(Rec()), c.used);
        }
    }
}

// Every stated message of the conversion and of the database limits, each
// in both forms: an ordinary figure in the message's own form (10.0 under
// "%.2f" is "10.00", 35 under "%3.1f" "35.0"), and a figure that form would
// misstate (100.05 under "%.1f" would be 100.1, across the bound) in full.
// Figures that are whole numbers (densities, the delay) have one form. Each
// names its true cause and shows a control character escaped. The field is
// moved to columns 200 - 219, wide enough for every text and clear of
// every other field; the messages are the conversion's, then, for a stand
// it passes, the database limits'.
TEST_F(ConvertTest, EveryStatedMessageSaysTheFigureUsedInItsOwnFormWhereThatFormIsTrue) {
    using Range = ColumnRange& (*)(BatchRcd&);
    struct Case {
        Range range;
        const char* text;
        std::string messages;
        std::int16_t retention = -1;                         // the edge type of a stand with a retention (-1: none)
        std::vector<std::pair<int, std::string>> also = {};  // more of the line: column, text
        const char* table = "T1";                            // the table number (columns 1 - 8)
    };
    const Range perc = [](BatchRcd& s) -> ColumnRange& { return s.VRAF_PERC; };
    const Range height = [](BatchRcd& s) -> ColumnRange& { return s.VRAF_HT; };
    const Range edge1 = [](BatchRcd& s) -> ColumnRange& { return s.VRAF_EDGE1; };
    const Range edge2 = [](BatchRcd& s) -> ColumnRange& { return s.VRAF_EDGE2; };
    const Range edge3 = [](BatchRcd& s) -> ColumnRange& { return s.VRAF_EDGE3; };
    const Range density = [](BatchRcd& s) -> ColumnRange& { return s.DENSITY; };
    const Range trt = [](BatchRcd& s) -> ColumnRange& { return s.TRT; };
    const Range area = [](BatchRcd& s) -> ColumnRange& { return s.AREA; };
    const Range age = [](BatchRcd& s) -> ColumnRange& { return s.AGE; };
    const Range util = [](BatchRcd& s) -> ColumnRange& { return s.UTIL; };
    const Range oaf1 = [](BatchRcd& s) -> ColumnRange& { return s.OAF1; };
    const Range oaf2 = [](BatchRcd& s) -> ColumnRange& { return s.OAF2; };
    const Range si1 = [](BatchRcd& s) -> ColumnRange& { return s.SITE_INDEX[0]; };
    const Range height1 = [](BatchRcd& s) -> ColumnRange& { return s.HEIGHT[0]; };
    const Range pn = [](BatchRcd& s) -> ColumnRange& { return s.PN; };
    const Range delay = [](BatchRcd& s) -> ColumnRange& { return s.REGEN_DEL; };
    const Range table = [](BatchRcd& s) -> ColumnRange& { return s.TABLENUM; };
    const Range fert1 = [](BatchRcd& s) -> ColumnRange& { return s.FERT_STARTAGE[0]; };
    const Range gain1 = [](BatchRcd& s) -> ColumnRange& { return s.GW_EXGAIN[0]; };
    const Range stock1 = [](BatchRcd& s) -> ColumnRange& { return s.STOCK_HT[0]; };
    const Range ctHeight = [](BatchRcd& s) -> ColumnRange& { return s.CT_HEIGHT; };
    const Range ctDensity = [](BatchRcd& s) -> ColumnRange& { return s.CT_DENSITY; };
    const std::string p = kPrefix, e = kPrefix + "Error: ", range = std::string(40, ' ') + "Range on Database is ";
    const std::string dbDensity = range + "1200,600 to 2500,1000 (Initial,PCT)\r\n";
    const std::string noRaise =
        ": the model grows no yield above its potential, so the stand runs without this adjustment; the factor 1 is "
        "used.\r\n";
    const std::int16_t user = VRAF_EDGE_USER, formula = VRAF_EDGE_FORMULA, geometric = VRAF_EDGE_GEOMETRIC;
    // No site index, an age of 50 (heights are worked into a site index).
    const std::vector<std::pair<int, std::string>> byHeight = {{34, "    "}, {44, " 50"}};
    const Case cases[] = {
        // Merch. Limit of %.2f
        {util, "10.0", e + "Merch. Limit of 10.00 is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\r\n"},
        {util, "7.501", e + "Merch. Limit of 7.501 is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\r\n"},
        {util, "12.50", ""},
        // Area of %.2f, Age of %.1f
        {area, "-5", e + "Area of -5.00 cannot be less than 0.\r\n"},
        {area, "-0.001", e + "Area of -0.001 cannot be less than 0.\r\n"},
        {area, "0", ""},
        {age, "-5", e + "Age of -5.0 cannot be less than 0.\r\n"},
        {age, "-0.01", e + "Age of -0.01 cannot be less than 0.\r\n"},
        {age, "0", ""},
        // Whole figures: the densities and the delay.
        {density, "-1", e + "Initial density of -1 cannot be less than 0.\r\n"},
        {trt, "-1", e + "PCT density of -1 cannot be less than 0.\r\n"},
        {trt, "1600", e + "PCT density of 1600 is above initial density of 1500\r\n"},
        {trt, "1500", e + "PCT density is equal to initial density (1500)\r\n"},
        {trt, "0", ""},
        {delay, "-1", e + "Regeneration delay (-1) cannot be less than 0.\r\n"},
        // The site index or height of the dominant species, given but not
        // above 0 (%.2f and %.1f as the site index and heights are said).
        {si1, "-5",
         e + "Site index of -5.00 for the dominant species (Species 1: FD) is out of range: it must be above 0\r\n"},
        {si1, "-0.001",
         e + "Site index of -0.001 for the dominant species (Species 1: FD) is out of range: it must be above 0\r\n"},
        {height1,
         "-5",
         e + "Height of -5.0 for the dominant species (Species 1: FD) is out of range: it must be above 0\r\n",
         -1,
         {{34, "    "}}},
        {height1,
         "-0.04",
         e + "Height of -0.04 for the dominant species (Species 1: FD) is out of range: it must be above 0\r\n",
         -1,
         {{34, "    "}}},
        // Height of %.1fm at age %.1f gives no site index
        {height1, "0.1", e + "Height of 0.1m at age 50.0 gives no site index for species 1 (FD)\r\n", -1, byHeight},
        {height1, "0.04", e + "Height of 0.04m at age 50.0 gives no site index for species 1 (FD)\r\n", -1, byHeight},
        {age,
         "50.05",
         e + "Height of 0.1m at age 50.05 gives no site index for species 1 (FD)\r\n",
         -1,
         {{34, "    "}, {39, " 0.1"}}},
        // Site Index out of range: %.2lf, its range as %.0lf
        {si1, "60",
         e + "Site Index out of range: 60.00 \r\n" + std::string(40, ' ') + "Range for Species FDC  is 15 to 40\r\n"},
        {si1, "40.001",
         e + "Site Index out of range: 40.001 \r\n" + std::string(40, ' ') + "Range for Species FDC  is 15 to 40\r\n"},
        // A converted site index out of its species' range: "It has been
        // changed to %.01f" (the bound, 30 for western redcedar).
        {si1,
         "30",
         p + "Warning: converted site index for CWC  is out of range.\r\n" + std::string(40, ' ') +
             "It has been changed to 30.0\r\n",
         -1,
         {{14, " 60"}, {18, "HW"}, {22, " 30"}, {26, "CW"}, {30, " 10"}}},
        // Retention of the formula edge type: %.1f each
        {edge1, "1", e + "Avg. area of aggregated patches of 1.0 is out of range (Valid ranges: 2 - 15000m2)\r\n",
         formula},
        {edge1, "1.99", e + "Avg. area of aggregated patches of 1.99 is out of range (Valid ranges: 2 - 15000m2)\r\n",
         formula},
        {edge2, "0", e + "Avg. crown area of dispersed trees of 0.0 is out of range (Valid ranges: 1-50m2\r\n",
         formula},
        {edge2, "0.99", e + "Avg. crown area of dispersed trees of 0.99 is out of range (Valid ranges: 1-50m2\r\n",
         formula},
        {edge3, "120", e + "Percent of aggregate area of 120.0 is out of range (Valid ranges: 0 - 100%)\r\n", formula},
        {edge3, "100.05", e + "Percent of aggregate area of 100.05 is out of range (Valid ranges: 0 - 100%)\r\n",
         formula},
        // Retention of the geometric and the user's edge types: %.1f
        {edge1,
         "25000",
         e + "Average patch size of 25000.0 is out of range (Valid ranges: 1 - 20000m2)\r\n",
         geometric,
         {{128, "S"}}},
        {edge1,
         "20000.04",
         e + "Average patch size of 20000.04 is out of range (Valid ranges: 1 - 20000m2)\r\n",
         geometric,
         {{128, "S"}}},
        {edge1, "12000", e + "Edge length of 12000.0 is out of range (Valid ranges: 0 - 10000m2/ha)\r\n", user},
        {edge1, "10000.01", e + "Edge length of 10000.01 is out of range (Valid ranges: 0 - 10000m2/ha)\r\n", user},
        // fertilization application ... age of %3.1f
        {fert1, "350",
         e + "fertilization application #1 not processed -- age of 350.0 must be in the range ( 0.0, 300.0 )\r\n"},
        {fert1, "300.01",
         e + "fertilization application #1 not processed -- age of 300.01 must be in the range ( 0.0, 300.0 )\r\n"},
        {fert1, "-0.04",
         e + "fertilization application #1 not processed -- age of -0.04 must be in the range ( 0.0, 300.0 )\r\n"},
        // An adjustment percent of 100 or more (its figures as few as it takes).
        {oaf1, "100", e + "OAF1 of 100% leaves no yield: the percent must be below 100\r\n"},
        {oaf2, "100.5", e + "OAF2 of 100.5% leaves no yield: the percent must be below 100\r\n"},
        {oaf1, "4294967298",
         p + "Warning: OAF1 \"4294967298\" has more figures than the field holds; 4294967296 used.\r\n" + e +
             "OAF1 of 4294967296% leaves no yield: the percent must be below 100\r\n"},
        // A figure in few figures that a float holds as another number is
        // told as a long one is: 1e15 is held as 999,999,986,991,104, 1e14
        // as 100,000,000,376,832.
        {oaf1, "1e15",
         p + "Warning: OAF1 \"1e15\" has more figures than the field holds; 999999986991104 used.\r\n" + e +
             "OAF1 of 999999986991104% leaves no yield: the percent must be below 100\r\n"},
        {oaf1, "1e14",
         p + "Warning: OAF1 \"1e14\" has more figures than the field holds; 100000000376832 used.\r\n" + e +
             "OAF1 of 100000000376832% leaves no yield: the percent must be below 100\r\n"},
        {oaf1, "1e10", e + "OAF1 of 10000000000% leaves no yield: the percent must be below 100\r\n"},
        {oaf1, "99.9", ""},
        // A factor above 1, from a percent below 0 or a factor from 1 to 2:
        // the stand runs with none (%.2f of the factor, %.0f of a percent).
        {oaf1, "-50", p + "Warning: OAF1 of -50% gives a factor of 1.50, above 1" + noRaise},
        {oaf2, "-0.5", p + "Warning: OAF2 of -0.5% gives a factor of 1.005, above 1" + noRaise},
        {oaf1, "1.5", p + "Warning: OAF1 of 1.50 is a factor above 1" + noRaise},
        {oaf2, "1.001", p + "Warning: OAF2 of 1.001 is a factor above 1" + noRaise},
        {oaf1, "1", ""},
        {oaf1, "0", ""},
        // Genetic Worth expected gain of %3.1f ( %3.1f, %3.1f )
        {gain1, "35",
         e + "Genetic Worth expected gain of 35.0 for species 1 is outside the accepted range ( 0.0, 30.0 )\r\n"},
        {gain1, "30.01",
         e + "Genetic Worth expected gain of 30.01 for species 1 is outside the accepted range ( 0.0, 30.0 )\r\n"},
        // Stock height of %.0f
        {stock1, "150", e + "Stock height of 150 for species 1 is outside the accepted range ( 0 - 100cm )\r\n"},
        {stock1, "100.4", e + "Stock height of 100.4 for species 1 is outside the accepted range ( 0 - 100cm )\r\n"},
        // The database limits (coastal Douglas-fir: planted 1200 to 2500,
        // spaced 600 to 1000, thinned at 16, 21 or 26 m to 400 to 600):
        // densities (%.0lf), the thinning height (%3.1f, a whole number of
        // metres as read) and density (%.0lf).
        {density, "100",
         e + "Initial or Treated Stand Density(s) out of range  (Initial:100 Treated:0)\r\n" + dbDensity},
        {density, "4294967298",
         p + "Warning: DENSITY \"4294967298\" has more figures than the field holds; 4294967296 used.\r\n" + e +
             "Initial or Treated Stand Density(s) out of range  (Initial:4294967296 Treated:0)\r\n" + dbDensity},
        {ctHeight,
         "7",
         e + "Commercial Thinning Height not in database (7.0)\r\n" + range + "16 to 26\r\n",
         -1,
         {{75, " 500"}}},
        {ctDensity,
         "300",
         e + "Commercial Thinning Density not in database (300)\r\n" + range + "400 to 600\r\n",
         -1,
         {{80, "16"}}},
        // The retention's percent and height, and its edge, given or worked
        // out (%.0f).
        {perc, "120", e + "specified variable retention percentage (120) is out of bounds (0 - 100)\r\n", user},
        {perc, "100.05", e + "specified variable retention percentage (100.05) is out of bounds (0 - 100)\r\n", user},
        {perc, "-0.05", e + "specified variable retention percentage (-0.05) is out of bounds (0 - 100)\r\n", user},
        {perc, "100", "", user},
        {height, "120", e + "specified variable retention height (120) is out of bounds (0 - 100)\r\n", user},
        {height, "100.0001", e + "specified variable retention height (100.0001) is out of bounds (0 - 100)\r\n", user},
        // Square patches of 16 m2 covering 20 %: 20 x 100 / 16 x 16 = 2000 m
        // of edge; of 1 m2 covering 30 %: 30 x 100 / 1 x 4 = 12000; circles
        // of 1 m2: 30 x 100 x 2 sqrt(pi) = 10634.723 (a float's figures),
        // never "10635".
        {perc, " 20", "", geometric, {{122, "   16"}, {128, "S"}}},
        {perc,
         "30",
         e + "specified variable retention edge (12000) is out of bounds (0 - 10000); it was worked out from "
             "the average patch size of 1.0m2, the patch shape S and the retention of 30%\r\n",
         geometric,
         {{122, "    1"}, {128, "S"}}},
        {perc,
         "30",
         e + "specified variable retention edge (10634.723) is out of bounds (0 - 10000); it was worked out "
             "from the average patch size of 1.0m2, the patch shape C and the retention of 30%\r\n",
         geometric,
         {{122, "    1"}, {128, "C"}}},
        // Letters and table numbers: control characters escaped.
        {pn, "C", e + "Invalid Regeneration Method : C (species FDC does not offer it)\r\n"},
        {pn, "\t", e + "Invalid regeneration method '\\t'.\r\n"},
        {table,
         "\t",
         "Line      1 - Table Number \\t" + std::string(10, ' ') + " - Error: Invalid regeneration method 'X'.\r\n",
         -1,
         {{48, "X"}},
         ""},
    };
    BatchRcd& s = doc->Settings();
    Layout::Apply(s);
    const BatchRcd laidOut = s;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        s = laidOut;
        LineBuilder b = LineBuilder::Standard().At(1, "        ").At(1, c.table);
        if (c.retention == VRAF_EDGE_USER || c.retention == VRAF_EDGE_GEOMETRIC)
            b.At(122, "  400").At(136, " 20").At(140, " 25");
        if (c.retention == VRAF_EDGE_FORMULA)
            b.At(122, "  500").At(128, " 20").At(132, " 50").At(136, " 20").At(140, " 25");
        if (c.retention >= 0) s.VRAF_EDGE_TPYE = c.retention;
        for (const auto& [column, text] : c.also) b.At(column, text);
        b.line.resize(219, ' ');
        ColumnRange& moved = c.range(s);
        // (The old columns of the field, when it has some, are left blank.)
        if (moved.used && moved.start >= 0)
            b.At(moved.start + 1, std::string(static_cast<std::size_t>(moved.end - moved.start + 1), ' '));
        Layout::Set(moved, 200, 219);
        b.At(200, c.text);
        int result = -1;
        std::string messages = Convert(b.line, &result);
        if (result == CONVERT_OK) {
            const fs::path path = dir / "limits.err";
            ErrorLog log;
            ASSERT_TRUE(log.Open(path.string(), true));
            CheckDatabaseLimits(nullptr, Rec(), 1, "T1", &log, LastResults().edge_worked_from);
            log.Close();
            messages += ReadAll(path);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(ConvertTest, YoungStandTakesItsSiteIndexFromTheSiteClass) {
    // Age 20 with a height: the site index comes from the site class (P by
    // default) and not from the height.
    const std::string line = LineBuilder::Standard().At(34, "    ").At(39, " 5.0").At(44, " 20").line;
    int result = -1;
    EXPECT_EQ(Convert(line, &result), "");
    ASSERT_EQ(result, CONVERT_OK);
    const float si = Rec().species[0].site_index;
    EXPECT_FLOAT_EQ(si, static_cast<float>(SiteClassToSiteIndex('P', "FDC ", 'C')));
}

TEST_F(ConvertTest, UtilisationFlagsAndFactors) {
    Convert(LineBuilder::Standard().At(61, "15.0").line);
    EXPECT_EQ(std::string(Rec().util_flags, 7), "NNNNNNN");
    Convert(LineBuilder::Standard().At(61, "17.5").line);
    EXPECT_EQ(std::string(Rec().util_flags, 7), "NNNYNNN");
    EXPECT_FLOAT_EQ(FactorFromPercent(15), 0.85f);
    EXPECT_FLOAT_EQ(FactorFromPercent(0.9f), 0.9f);
    EXPECT_FLOAT_EQ(FactorFromPercent(100), 0.0f);
    EXPECT_EQ(BecZoneIndex("ICH"), 6);
    EXPECT_EQ(BecZoneIndex("SBPSxc"), 11);
    EXPECT_EQ(BecZoneIndex("SBS"), 12);
    EXPECT_EQ(BecZoneIndex("XYZ"), -1);
    EXPECT_GE(SpeciesCodeIndex(" fdc"), 0);
    EXPECT_EQ(SpeciesCodeIndex("   "), -1);
}

// The model never grows a yield above its potential, so a factor above 1
// (a percent below 0, a factor from 1 to 2) is not applied: the stand's
// table is the table without it, and its record shows none (no OAF 1
// lines). A percent of 10 keeps 9 tenths of every volume, and says so.
TEST_F(ConvertTest, AnAdjustmentFactorAboveOneIsNeitherRunNorWritten) {
    BatchRcd& s = doc->Settings();
    Layout::Set(s.OAF1, 144, 148);
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    auto stand = [](const char* table, const char* oaf) {
        LineBuilder b = LineBuilder::Standard();
        b.line.resize(148, ' ');
        return b.At(1, "        ").At(1, table).At(144, oaf).line + "\n";
    };
    WriteFile(in, stand("NONE", "") + stand("M50", "  -50") + stand("F15", "  1.5") + stand("P10", "   10"));
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::ErrorsOrWarnings);
    // Each record from its TABLE line's end to its closing dashes.
    const std::string text = ReadAll(out);
    auto record = [&](const std::string& table) {
        const std::size_t at = text.find("TABLE   : " + table);
        if (at == std::string::npos) return std::string("(no record " + table + ")");
        const std::size_t from = text.find('\n', at);
        return text.substr(from, text.find("----------------------------------\r\n", from) - from);
    };
    const std::string none = record("NONE");
    EXPECT_EQ(record("M50"), none);
    EXPECT_EQ(record("F15"), none);
    EXPECT_EQ(none.find("OAF 1"), std::string::npos);
    const std::string tenth = record("P10");
    EXPECT_NE(tenth.find("  OAF 1                     Age:       0.0   100.0 300.0\r\r\n"
                         "                              Factor:    0.90  0.90  0.90 \r\r\n"),
              std::string::npos)
        << tenth;
    // The rows (after the stand section): age and volume in columns 1-5
    // and 7-13; 9 tenths of each volume, within the rounding of the two.
    auto rows = [](const std::string& r) {
        std::vector<std::pair<int, int>> v;
        std::istringstream lines(r.substr(r.find("-------------------\r\n") + 21));
        for (std::string l; std::getline(lines, l);)
            v.emplace_back(std::stoi(l.substr(0, 5)), std::stoi(l.substr(6, 7)));
        return v;
    };
    const auto plain = rows(none), kept = rows(tenth);
    ASSERT_EQ(kept.size(), plain.size());
    ASSERT_GT(plain.size(), 10u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i].first);
        EXPECT_EQ(kept[i].first, plain[i].first);
        EXPECT_LE(std::abs(kept[i].second - 0.9 * plain[i].second), 1.0);
    }
    const std::string log = ReadAll(err);
    EXPECT_NE(log.find("Table Number M50          - Warning: OAF1 of -50% gives a factor of 1.50, above 1"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Table Number F15          - Warning: OAF1 of 1.50 is a factor above 1"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("P10"), std::string::npos) << log;
}

// A table number cut short is said once in a run, at the first stand whose
// table number is cut, whether the run goes over worker processes or not
// (each worker knows that stand before its share starts); a later one, in
// another worker's share, is not said again.
TEST_F(ConvertTest, ATableNumberCutShortIsSaidOnceWhateverTheWorkers) {
    BatchRcd& s = doc->Settings();
    s.output_format = OUTPUT_FORMAT_TIMBER_SUPPLY;
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::string stands;
    for (int i = 0; i < 600; ++i) {
        const std::string table = (i == 400 || i == 500 ? "LONG" : "T") + std::to_string(1000 + i);
        stands += LineBuilder::Standard().At(1, "        ").At(1, table).line + "\n";
    }
    WriteFile(in, stands);
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    std::string written[2];
    const char* const workers[2] = {"1", "4"};
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(workers[w]);
        ::setenv("BGROVA_WORKERS", workers[w], 1);
        const RunOutcome outcome = RunBatch(*doc, options);
        ::unsetenv("BGROVA_WORKERS");
        EXPECT_EQ(outcome.status, RunStatus::ErrorsOrWarnings);
        EXPECT_EQ(outcome.records, 600);
        written[w] = ReadAll(out) + AfterBanner(err);
    }
    const std::string said = AfterBanner(err);
    EXPECT_EQ(said,
              "Line    401 - Table Number LONG1400     - Warning: the table number \"LONG1400\" is the first this "
              "run cuts short: the output's TABLE # field keeps 5 characters of a table number (\"LONG1\"), each "
              "error-file line 12. Longer table numbers are cut there too, without another word, and two alike "
              "in the characters kept read alike.\r\n");
    EXPECT_TRUE(written[1] == written[0]) << "four workers wrote other bytes than one process";
    EXPECT_NE(written[0].find("TABLE #: LONG1  NET AREA"), std::string::npos);
}

TEST_F(ConvertTest, DatabaseLimits) {
    struct Case {
        const char* name;
        void (*change)(InRcd&);
        std::string messages;
    };
    const std::string p = kPrefix, range = std::string(40, ' ') + "Range on Database is ";
    const Case cases[] = {
        {"within the limits", [](InRcd&) {}, ""},
        {"density", [](InRcd& r) { r.Est = 100; },
         p + "Error: Initial or Treated Stand Density(s) out of range  (Initial:100 Treated:0)\r\n" + range +
             "1200,600 to 2500,1000 (Initial,PCT)\r\n"},
        {"table range",
         [](InRcd& r) {
             r.range_from = 50;
             r.range_to = 10;
         },
         p + "Error: Bad table paramaters. 1:50.000000 2:10.000000 3:10.000000\r\n"},
        {"table step of more figures than \"%lf\" shows",
         [](InRcd& r) {
             r.range_from = 50;
             r.range_to = 10;
             r.range_step = 0.1234567f;
         },
         p + "Error: Bad table paramaters. 1:50.000000 2:10.000000 3:0.1234567\r\n"},
        {"first factor of a percent of 100", [](InRcd& r) { r.oaf1 = FactorFromPercent(100); },
         p + "Error: Bad first OAF of 0.000000\r\n"},
        {"second factor a hair below 0", [](InRcd& r) { r.oaf2 = -1e-7f; },
         p + "Error: Bad second OAF of -0.0000001\r\n"},  // never "-0.000000"
        {"thinning height below the database's (16 to 26 m)",
         [](InRcd& r) {
             r.CTrt = 500;
             r.CTHt = 7.25f;
         },
         p + "Error: Commercial Thinning Height not in database (7.25)\r\n" + range + "16 to 26\r\n"},
        {"thinning height above the database's",
         [](InRcd& r) {
             r.CTrt = 500;
             r.CTHt = 30;
         },
         p + "Error: Commercial Thinning Height not in database (30.0)\r\n" + range + "16 to 26\r\n"},
        {"waste without decay", [](InRcd& r) { r.waste = 1; }, p + "Error: waste specified without decay\r\n"},
        {"breakage without decay and waste",
         [](InRcd& r) {
             r.breakage = 1;
             r.decay = 1;
         },
         p + "Error: breakage specified without decay and waste\r\n"},
        {"retention edge",
         [](InRcd& r) {
             r.vraf = 1;
             r.vraf_edge = 20000;
             r.vraf_percent = 20;
             r.vraf_height = 10;
         },
         p + "Error: specified variable retention edge (20000) is out of bounds (0 - 10000)\r\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Convert(LineBuilder::Standard().line), "");
        c.change(Rec());
        const fs::path path = dir / "limits.err";
        ErrorLog log;
        ASSERT_TRUE(log.Open(path.string(), true));
        const bool ok = CheckDatabaseLimits(nullptr, Rec(), 1, "T1", &log);
        log.Close();
        EXPECT_EQ(ok, c.messages.empty()) << c.name;
        EXPECT_EQ(ReadAll(path), c.messages) << c.name;
        // The limits fail the stand also without an error file.
        EXPECT_EQ(CheckDatabaseLimits(nullptr, Rec(), 1, "T1", nullptr), c.messages.empty()) << c.name;
    }
    // A hardwood mixed with a softwood.
    ASSERT_EQ(Convert(LineBuilder::Standard().At(14, " 50").At(18, "DR").At(22, " 50").line), "");
    float limits[8];
    EXPECT_NE(LimitFlags(Rec(), limits) & 0x8000u, 0u);
}

TEST_F(ConvertTest, EachStandTakesItsOwnCoefficientRows) {
    // A white spruce stand, then a stand that fails: the second keeps no
    // coefficients of the first.
    BatchRcd& s = doc->Settings();
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    WriteFile(in, LineBuilder::Standard().At(10, "SW").At(34, "  20").At(50, " 1600").At(73, "I").line + "\n");
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    const RunOutcome outcome = RunBatch(*doc, options);
    ASSERT_EQ(outcome.status, RunStatus::NoErrors) << ReadAll(err);
    EXPECT_EQ(std::string(Rec().species[0].code, 2), "SW");
    const BatchCoefDefaults& defaults = DefaultBatchCoefs();
    ASSERT_EQ(std::string(defaults.snag[0].code, 2), "SW");
    for (int c = 0; c < 4; ++c) {
        const float got = Rec().snag_coefs[0][c], want = defaults.snag[0].coef[c];
        EXPECT_FLOAT_EQ(got, want);
    }
    EXPECT_GT(doc->Record().num_rows, 0);
    EXPECT_NE(ReadAll(err).find("   *** No errors ***"), std::string::npos);
}

// A run asks of the files its settings name now: the batch's notes on the
// program's record, made when its settings last changed, hold the input it
// named then; once the settings name another input, the old one may be the
// run's output. The input named now never may.
TEST_F(ConvertTest, ARunAsksOfTheFilesItsSettingsNameNow) {
    BatchRcd& s = doc->Settings();
    const std::string old = (dir / "old.dat").string(), in = (dir / "in.dat").string(),
                      err = (dir / "out.err").string();
    const std::string stand = LineBuilder::Standard().At(10, "SW").At(34, "  20").At(50, " 1600").At(73, "I").line;
    WriteFile(old, stand + "\n");
    WriteFile(in, stand + "\n");
    std::strcpy(s.input_path, old.c_str());
    doc->NoteNamedFiles();
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, old.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::NoErrors) << ReadAll(err);
    EXPECT_NE(ReadAll(old), stand + "\n");
    std::strcpy(s.output_path, in.c_str());
    EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::CouldNotRun);
    EXPECT_EQ(ReadAll(in), stand + "\n");
}

// The input's texts are Windows-1252: an input written in UTF-8 (here a
// table number ending in "é", two bytes) is said once in the error file,
// with the first line that shows it, and the run does not end with "No
// errors"; a Windows-1252 "é" says nothing.
TEST_F(ConvertTest, AnInputWrittenInUtf8IsSaidOnce) {
    BatchRcd& s = doc->Settings();
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    auto stand = [](const char* table) {
        return LineBuilder::Standard().At(1, table).At(10, "SW").At(34, "  20").At(50, " 1600").At(73, "I").line + "\n";
    };
    const struct {
        std::string input;
        long line;  // the line said; 0: nothing said
    } cases[] = {
        {stand("PLAIN") + stand("x\xE9pin"), 0},
        {stand("PLAIN") + stand("x\xC3\xA9pin") + stand("\xC3\xA9t\xC3\xA9"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(err);
        WriteFile(in, c.input);
        std::strcpy(s.input_path, in.c_str());
        std::strcpy(s.output_path, out.c_str());
        std::strcpy(s.error_path, err.c_str());
        RunOptions options;
        options.date_text = kDate;
        const RunOutcome outcome = RunBatch(*doc, options);
        const std::string log = ReadAll(err);
        const std::string said = "Warning: The input file \"" + in + "\" is written in UTF-8 (line " +
                                 std::to_string(c.line) + " is the first to show it)";
        EXPECT_EQ(outcome.records, 3 - (c.line == 0)) << log;
        if (c.line == 0) {
            EXPECT_EQ(outcome.status, RunStatus::NoErrors) << log;
            EXPECT_EQ(log.find("UTF-8"), std::string::npos) << log;
            continue;
        }
        EXPECT_EQ(outcome.status, RunStatus::ErrorsOrWarnings) << log;
        const size_t at = log.find(said);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find("is written in UTF-8", at + said.size()), std::string::npos) << log;
        EXPECT_EQ(log.find("   *** No errors ***"), std::string::npos) << log;
    }
}

// The first line showing UTF-8, wherever the file's reading in blocks cuts
// the character; Windows-1252 letters and a cut sequence show none.
TEST(FirstUtf8Line, FindsTheFirstLineThatHoldsAUtf8Character) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("first_utf8_line_" + std::to_string(::getpid()) + ".txt");
    const std::string line(99, 'a');  // 100 bytes with its line break
    const struct {
        std::string text;
        long want;
    } cases[] = {
        {"abc\n\xE9t\xE9\n\x80 5\n", 0},
        {"abc\nd\xC3", 0},
        {"abc\nd\xC3\xA9\n", 2},
        {"\xF0\x9F\x8C\xB2", 1},
        {"\xEF\xBB\xBF"
         "abc\n",
         0},
        {"\xEF\xBB\xBF"
         "abc\n\xC3\xA9",
         2},
        // 65536 bytes are read at a time: "é" across the first block's end.
        {[&] {
             std::string t;
             for (int i = 0; i < 655; ++i) t += line + "\n";
             return t + std::string(35, 'b') + "\xC3\xA9\n";
         }(),
         656},
    };
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << c.text; }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FirstUtf8Line(f), c.want) << c.text.size();
        EXPECT_EQ(std::ftell(f), 0L);
        std::fclose(f);
    }
    std::filesystem::remove(path);
}

// Interior Douglas-fir at site index 20 is thinned in the database at 14,
// 19 and 24 m. A thinning asked at 21 m is modelled at 19 m, the nearest,
// and the error file says so with both heights, also for a stand whose
// retention edge a trial run works out first; one asked at 19 m says
// nothing. Either way the stand runs and the run ends with "No errors".
TEST_F(ConvertTest, AThinningHeightMovedOntoTheDatabaseHeightsIsSaid) {
    BatchRcd& s = doc->Settings();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    s.VRAF_CC_TPYE = 1;
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    auto stand = [](const char* table, const char* height, bool retention) {
        LineBuilder b = LineBuilder::Standard().At(1, table).At(34, "  20").At(73, "I").At(75, " 500").At(80, height);
        if (retention) b.At(122, " 2000").At(128, " 20").At(132, " 50").At(135, "  20").At(140, " 30");
        return b.line + "\n";
    };
    WriteFile(in, stand("CT21", "21", false) + stand("CT19", "19", false) + stand("VR21", "21", true));
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    const RunOutcome outcome = RunBatch(*doc, options);
    const std::string log = ReadAll(err);
    EXPECT_EQ(outcome.status, RunStatus::NoErrors) << log;
    EXPECT_EQ(outcome.records, 3);
    const std::string said =
        " - Warning: Commercial thinning height of 21.0m lies between the database's thinning "
        "heights; the thinning is modelled at the nearest, 19.0m.\r\n";
    EXPECT_NE(log.find("Line      1 - Table Number CT21        " + said), std::string::npos) << log;
    EXPECT_NE(log.find("Line      3 - Table Number VR21        " + said), std::string::npos) << log;
    EXPECT_EQ(log.find("CT19"), std::string::npos) << log;
    EXPECT_NE(log.find("   *** No errors ***"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(+Rec().CTHt, 19.0f);
}

// Lodgepole pine at site index 20, 1,600 planted and thinned to 500, is
// thinned in the database at 14, 19 and 24 m only. The batch refuses a
// thinning height below or above them, with the database's range, and runs
// none of that stand; one between them is modelled at the nearest and
// said; one of them runs unsaid. The table then thins at the height said.
TEST_F(ConvertTest, AThinningHeightOffTheDatabaseRangeIsRefused) {
    BatchRcd& s = doc->Settings();
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    auto stand = [](const char* table, const char* height) {
        return LineBuilder::Standard()
                   .At(1, table)
                   .At(10, "PL")
                   .At(34, "  20")
                   .At(50, " 1600")
                   .At(73, "I")
                   .At(75, " 500")
                   .At(80, height)
                   .line +
               "\n";
    };
    const struct {
        const char* table;
        const char* height;
        std::string said;  // after the line's prefix
    } cases[] = {
        {"CT5", " 5",
         "Error: Commercial Thinning Height not in database (5.0)\r\n" + std::string(40, ' ') +
             "Range on Database is 14 to 24\r\n"},
        {"CT14", "14", ""},
        {"CT16", "16",
         "Warning: Commercial thinning height of 16.0m lies between the database's thinning heights; the thinning "
         "is modelled at the nearest, 14.0m.\r\n"},
        {"CT30", "30",
         "Error: Commercial Thinning Height not in database (30.0)\r\n" + std::string(40, ' ') +
             "Range on Database is 14 to 24\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        WriteFile(in, stand(c.table, c.height));
        std::strcpy(s.input_path, in.c_str());
        std::strcpy(s.output_path, out.c_str());
        std::strcpy(s.error_path, err.c_str());
        RunOptions options;
        options.date_text = kDate;
        const RunOutcome outcome = RunBatch(*doc, options);
        const std::string log = ReadAll(err);
        const bool refused = c.said.rfind("Error", 0) == 0;
        EXPECT_EQ(outcome.status, refused ? RunStatus::ErrorsOrWarnings : RunStatus::NoErrors) << log;
        if (c.said.empty()) {
            EXPECT_EQ(log.find("Commercial"), std::string::npos) << log;
        } else {
            std::string prefix = std::string("Line      1 - Table Number ") + c.table;
            prefix.resize(40, ' ');
            EXPECT_NE(log.find(prefix + "- " + c.said), std::string::npos) << log;
        }
        if (refused) continue;
        const Document_Output_Tables& rec = doc->Record();
        EXPECT_FLOAT_EQ(+rec.input.CTHt, 14.0f);
        int at = -1;
        for (int i = 1; i < rec.num_rows; ++i) {
            if (rec.row_height[i] == 14.0f) at = i;
        }
        ASSERT_GT(at, 0);
        EXPECT_NEAR(rec.rows[at][7], 500.0f, 3.0f);
        // Before: the database's tables of 1,200 and 2,500 planted,
        // N(14) = (Est^-2 + (165000 x 14^-1.6)^-2)^-1/2, 1,075 and 1,739,
        // taken 400/1300 of the way: 1,279.
        EXPECT_NEAR(rec.rows[at - 1][7], 1279.0f, 3.0f);
    }
}

// A SKIP that passes over every stand line leaves an empty output: the
// error file says so and the run is not one without errors. SKIP 100 on a
// file of 45 stands, and SKIP 3 on two heading lines and blank ones.
TEST_F(ConvertTest, ASkipThatLeavesNoStandSaysSo) {
    BatchRcd& s = doc->Settings();
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::string stands;
    for (int i = 0; i < 45; ++i) stands += LineBuilder::Standard().line + "\n";
    struct Case {
        std::string input;
        std::int16_t skip;
        bool none;  // no stand line after the skipped ones
    } cases[] = {
        {stands, 100, true}, {"heading\nheading\n\n   \n", 2, true},         {stands, 45, true},
        {stands, 44, false}, {LineBuilder::Standard().line + "\n", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        WriteFile(in, c.input);
        std::strcpy(s.input_path, in.c_str());
        std::strcpy(s.output_path, out.c_str());
        std::strcpy(s.error_path, err.c_str());
        s.SKIP = c.skip;
        RunOptions options;
        options.date_text = kDate;
        const RunOutcome outcome = RunBatch(*doc, options);
        const std::string log = ReadAll(err);
        const std::string said = "Error: no stand line follows the " + std::to_string(c.skip) +
                                 " lines that SKIP passes over in the input file \"" + in +
                                 "\"; the output holds no stand.\r\n";
        if (c.none) {
            EXPECT_EQ(outcome.status, RunStatus::ErrorsOrWarnings);
            EXPECT_EQ(outcome.records, 0);
            EXPECT_NE(log.find(said), std::string::npos) << log;
            EXPECT_EQ(log.find("No errors"), std::string::npos) << log;
        } else {
            EXPECT_EQ(outcome.status, RunStatus::NoErrors) << log;
            EXPECT_EQ(outcome.records, 1);
            EXPECT_EQ(log.find("SKIP passes over"), std::string::npos) << log;
        }
    }
}

// A retention of the formula edge type has its edge and cover worked from
// the stand's own height curves (adjusted for its regeneration delay), never
// from those of the stand run before it: a stand with genetic worth (whose
// treated curve differs) and one without, both with a delay of 5 years,
// print the same figures alone and in either order.
TEST_F(ConvertTest, ARetentionStandPrintsTheSameWhateverRanBeforeIt) {
    BatchRcd& s = doc->Settings();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    s.VRAF_CC_TPYE = 1;
    auto stand = [](const char* table, const char* gain) {
        return LineBuilder::Standard()
                   .At(1, table)
                   .At(108, " 5")
                   .At(111, gain)
                   .At(122, "  500")
                   .At(128, " 30")
                   .At(132, " 50")
                   .At(136, " 20")
                   .At(140, " 25")
                   .line +
               "\n";
    };
    const std::string gw = stand("GWSTAND", "  20"), plain = stand("VRSTAND", "    ");
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    // Each stand's block of the output, from its table line on, without the
    // record number.
    auto blocks = [&](const std::string& input) {
        WriteFile(in, input);
        RunOptions options;
        options.date_text = kDate;
        EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::NoErrors) << ReadAll(err);
        const std::string text = ReadAll(out);
        std::map<std::string, std::string> found;
        for (const char* table : {"GWSTAND", "VRSTAND"}) {
            const std::size_t at = text.find(std::string("TABLE   : ") + table);
            if (at == std::string::npos) continue;
            const std::size_t end = text.find("RECORD  :", at);
            found[table] = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return found;
    };
    const auto gwAlone = blocks(gw), plainAlone = blocks(plain);
    ASSERT_NE(gwAlone.at("GWSTAND").find("VARIABLE RETENTION"), std::string::npos);
    // The two stands differ, or the test shows nothing.
    ASSERT_NE(gwAlone.at("GWSTAND").substr(20), plainAlone.at("VRSTAND").substr(20));
    for (const std::string& input : {gw + plain, plain + gw}) {
        const auto both = blocks(input);
        EXPECT_EQ(both.at("GWSTAND"), gwAlone.at("GWSTAND"));
        EXPECT_EQ(both.at("VRSTAND"), plainAlone.at("VRSTAND"));
    }
}

// Stands near the cover bound of a formula retention worked from basal
// area (Douglas-fir, site index 30, 1500 planted, a delay of 5 years,
// patches of 2000 m2, crowns of 20 m2, half aggregated, retained height
// 30): without genetic worth a basal area of 55.8 gives a cover above 100
// and is refused; with a genetic worth of 20 the stand's own treated curve
// gives less than 100 at 55.8 and 55.9 (99.1 %), and the stand is run.
// Each stand gets that one verdict alone, after a stand with genetic worth
// and after a plain stand: the same block in the output and the same
// messages, a refusal with its line and the figure that shows why.
TEST_F(ConvertTest, ARetentionStandNearItsBoundHasOneVerdictWhateverRanBeforeIt) {
    BatchRcd& s = doc->Settings();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    s.VRAF_CC_TPYE = 1;
    s.VRAF_PERC = ColumnRange{1, 134, 137};  // four columns: "55.8"
    auto stand = [](const char* table, const char* gain, const char* basalArea) {
        return LineBuilder::Standard()
                   .At(1, table)
                   .At(108, " 5")
                   .At(111, gain)
                   .At(122, " 2000")
                   .At(128, " 20")
                   .At(132, " 50")
                   .At(135, basalArea)
                   .At(140, " 30")
                   .line +
               "\n";
    };
    // The stands run before (a cover of 20 % of basal area is well inside).
    const std::string before[] = {"", stand("GWFIRST", "  20", "  20"), stand("PLFIRST", "    ", "  20")};
    struct Case {
        const char* table;
        const char* gain;
        const char* basalArea;
        bool refused;
    } cases[] = {
        {"PLAIN558", "    ", "55.8", true}, {"GW558", "  20", "55.8", false}, {"GW559", "  20", "55.9", false}};
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    struct Verdict {
        std::string block;     // the stand's block of the output, from its table line on
        std::string messages;  // its messages, without the line prefix
        RunStatus status;
    };
    auto run = [&](const std::string& input, const std::string& table) {
        WriteFile(in, input);
        RunOptions options;
        options.date_text = kDate;
        Verdict v;
        v.status = RunBatch(*doc, options).status;
        const std::string text = ReadAll(out), log = ReadAll(err);
        const std::size_t at = text.find("TABLE   : " + table);
        EXPECT_NE(at, std::string::npos) << table << " has no record:\n" << text;
        if (at != std::string::npos) {
            const std::size_t end = text.find("RECORD  :", at);
            v.block = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        }
        for (std::size_t from = 0; (from = log.find("Table Number " + table + " ", from)) != std::string::npos;) {
            const std::size_t start = log.find(" - ", from) + 3, stop = log.find("\r\n", start);
            v.messages += log.substr(start, stop - start) + "\n";
            from = stop;
        }
        EXPECT_EQ(log.find("No errors") == std::string::npos, v.status != RunStatus::NoErrors) << log;
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const Verdict alone = run(stand(c.table, c.gain, c.basalArea), c.table);
        if (c.refused) {
            const std::string head = "Error: specified variable retention percentage (";
            ASSERT_EQ(alone.messages.rfind(head, 0), 0u) << alone.messages;
            EXPECT_EQ(alone.messages.find('\n'), alone.messages.size() - 1) << "one message:\n" << alone.messages;
            // The figure shows why: above 100, never written "100".
            const std::string figure = alone.messages.substr(head.size(), alone.messages.find(')') - head.size());
            const std::optional<double> shown = appkit::ReadFileNumber(figure, 0, 1e9).Whole();
            ASSERT_TRUE(shown) << figure;
            EXPECT_GT(*shown, 100.0) << figure;
            EXPECT_EQ(alone.messages.substr(head.size() + figure.size()), ") is out of bounds (0 - 100)\n");
            EXPECT_EQ(alone.block.find("VARIABLE RETENTION"), std::string::npos) << alone.block;
            EXPECT_EQ(alone.status, RunStatus::ErrorsOrWarnings);
        } else {
            EXPECT_EQ(alone.messages, "");
            EXPECT_NE(alone.block.find("VARIABLE RETENTION"), std::string::npos) << alone.block;
            EXPECT_EQ(alone.status, RunStatus::NoErrors);
        }
        for (std::size_t k = 1; k < std::size(before); ++k) {
            SCOPED_TRACE(before[k].substr(0, 8));
            const Verdict after = run(before[k] + stand(c.table, c.gain, c.basalArea), c.table);
            EXPECT_EQ(after.block, alone.block);
            EXPECT_EQ(after.messages, alone.messages);
            EXPECT_EQ(after.status, alone.status);
        }
    }
    // The cover the stand prints, from its own curves.
    const Verdict high = run(stand("GW559", "  20", "55.9"), "GW559");
    EXPECT_NE(high.block.find("99.1% retention"), std::string::npos) << high.block;
}

// A mapping file that could not be read to its end (a read failed) is said
// in the error file, and the run does not end with "No errors".
TEST_F(ConvertTest, AMappingFileReadOnlyInPartIsAnError) {
    const fs::path maps = dir / "maps";
    fs::create_directories(maps / "siconv.dat");  // a folder: its read fails
    fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "data/stands/grvconv.dat", maps / "grvconv.dat");
    BatchDocContext context;
    context.parameter_mode = true;
    context.mapping_folder = maps.string();
    context.app_engine = BatchEnvironment::engine.get();
    BatchDocumentCore partial(context);
    ASSERT_EQ(partial.InitDoc(), BatchInitResult::Ready);
    Layout::Apply(partial.Settings());
    BatchRcd& s = partial.Settings();
    s.error_file_on = 1;
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    WriteFile(in, LineBuilder::Standard().line + "\n");
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    EXPECT_EQ(RunBatch(partial, options).status, RunStatus::ErrorsOrWarnings);
    const std::string log = ReadAll(err);
    EXPECT_NE(log.find("Error: The mapping file \"" + (maps / "siconv.dat").string() +
                       "\" could not be read to its end; the mappings of its lines after line 0 are missing.\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("No errors"), std::string::npos) << log;
}

// A stand the model runs without a row (a table of ages past any the
// database holds) is said in the error file, and the run does not end with
// "No errors".
TEST_F(ConvertTest, AStandRunWithoutRowsIsAnError) {
    BatchRcd& s = doc->Settings();
    s.output_format = OUTPUT_FORMAT_CUSTOM;
    s.table_range_given = 1;
    s.table_start = 400;
    s.table_end = 500;
    s.table_step = 10;
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    WriteFile(in, LineBuilder::Standard().line + "\n");
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::ErrorsOrWarnings);
    const std::string log = ReadAll(err);
    EXPECT_NE(log.find(kPrefix + "Error: User requests exceeded database limits\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("No errors"), std::string::npos) << log;
}

// A formula retention's edge is judged as worked from the stand's own
// curves: 90 % retained as dispersed crowns of 1 m2 (some 9,000 crowns a
// hectare, each with a few metres of edge) has an edge far above the bound
// of 10,000 m/ha, which the conversion's figure, kept within its bounds
// until the curves are known, never shows.
TEST_F(ConvertTest, AFormulaEdgeIsJudgedOnTheStandsOwnCurves) {
    BatchRcd& s = doc->Settings();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    WriteFile(
        in, LineBuilder::Standard().At(122, "    2").At(128, "  1").At(132, "  0").At(136, " 90").At(140, " 25").line +
                "\n");
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::ErrorsOrWarnings);
    const std::string log = ReadAll(err);
    const std::string head = kPrefix + "Error: specified variable retention edge (";
    const std::size_t at = log.find(head);
    ASSERT_NE(at, std::string::npos) << log;
    const std::optional<double> edge =
        appkit::ReadFileNumber(log.substr(at + head.size(), log.find(')', at) - at - head.size())).Whole();
    ASSERT_TRUE(edge.has_value()) << log;
    EXPECT_GT(*edge, 10000.0);
}

// A formula retention stand the limits refuse for another cause (here its
// density) is refused for that alone, whatever ran before it: its trial run
// makes no curves, and the curves the stand before left (whose edge for
// these figures is far out of bounds, as the stand before shows) are not
// taken for its own.
TEST_F(ConvertTest, ARefusedFormulaStandTakesNoCurvesOfTheStandBefore) {
    BatchRcd& s = doc->Settings();
    s.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    auto stand = [](const char* table, const char* density) {
        return LineBuilder::Standard()
                   .At(1, table)
                   .At(50, density)
                   .At(122, "    2")
                   .At(128, "  1")
                   .At(132, "  0")
                   .At(136, " 90")
                   .At(140, " 25")
                   .line +
               "\n";
    };
    const std::string refused =
        ErrorLog::LinePrefix(2, "DENSE   ") +
        "Error: Initial or Treated Stand Density(s) out of range  (Initial:3000 Treated:0)\r\n" + std::string(40, ' ') +
        "Range on Database is 1200,600 to 2500,1000 (Initial,PCT)\r\n";
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after a stand with curves" : "alone");
        WriteFile(in, (after ? stand("EDGE", " 1500") : std::string("\n")) + stand("DENSE", " 3000"));
        RunOptions options;
        options.date_text = kDate;
        EXPECT_EQ(RunBatch(*doc, options).status, RunStatus::ErrorsOrWarnings);
        const std::string log = ReadAll(err);
        if (after) {
            ASSERT_NE(log.find(ErrorLog::LinePrefix(1, "EDGE    ") + "Error: specified variable retention edge ("),
                      std::string::npos)
                << log;
        }
        // (Its messages end the file.)
        const std::size_t at = log.find("Line      2 - ");
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.substr(at), refused);
    }
}

// A run cancelled after its first stand names that stand's line, line 1.
TEST_F(ConvertTest, ACancelAfterTheFirstLineNamesLineOne) {
    struct CancelAtOnce : RunObserver {
        bool IsCancelled() override { return true; }
    } cancel;
    BatchRcd& s = doc->Settings();
    const std::string in = (dir / "in.dat").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    WriteFile(in, LineBuilder::Standard().line + "\n" + LineBuilder::Standard().line + "\n");
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.date_text = kDate;
    options.observer = &cancel;
    const RunOutcome outcome = RunBatch(*doc, options);
    EXPECT_EQ(outcome.records, 1);
    const std::string log = ReadAll(err);
    EXPECT_NE(log.find("Line      1 - Table Number "), std::string::npos) << log;
    EXPECT_NE(log.find("***** Batch Operation Aborted\r\n"), std::string::npos) << log;
}

// A window's run reads every stand of a pipe that holds them (the pipe is
// read once: its lines are not counted ahead for the progress).
TEST_F(ConvertTest, AWindowRunReadsEveryStandOfAPipe) {
    struct Watch : RunObserver {
    } watch;
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    std::string text;
    for (const char* table : {"T1", "T2", "T3"}) text += LineBuilder::Standard().At(1, table).line + "\n";
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    BatchRcd& s = doc->Settings();
    const std::string in = "/dev/fd/" + std::to_string(fds[0]), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.window = true;
    options.date_text = kDate;
    options.observer = &watch;
    const RunOutcome outcome = RunBatch(*doc, options);
    ::close(fds[0]);
    EXPECT_EQ(outcome.status, RunStatus::NoErrors) << outcome.message;
    EXPECT_EQ(outcome.records, 3);
    const std::string output = ReadAll(out);
    for (const char* table : {"T1", "T2", "T3"})
        EXPECT_NE(output.find(std::string("TABLE   : ") + table), std::string::npos) << table;
}

// A window's Cancel ends a run whose pipe stalls in the middle of a line:
// the half line is not run, and the run is cancelled after the stand
// before it, as the error file and the outcome say. (Should the wait not
// end, the tenth ask closes the writer, which ends the reading: the test
// fails at once, never hangs.)
TEST_F(ConvertTest, CancelEndsAWindowRunWhosePipeStallsInALine) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    struct CancelWhileWaiting : RunObserver {
        int* writer = nullptr;
        int asked = 0;
        bool IsCancelled() override {
            if (++asked == 10 && *writer >= 0) {
                ::close(*writer);
                *writer = -1;
            }
            return asked >= 3;  // the first ask follows the first stand
        }
    } cancel;
    cancel.writer = &fds[1];
    const std::string text = LineBuilder::Standard().line + "\n" +
                             LineBuilder::Standard().At(1, "T2").line.substr(0, 20);
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    BatchRcd& s = doc->Settings();
    const std::string in = "/dev/fd/" + std::to_string(fds[0]), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    RunOptions options;
    options.window = true;
    options.date_text = kDate;
    options.observer = &cancel;
    const RunOutcome outcome = RunBatch(*doc, options);
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
    EXPECT_LT(cancel.asked, 10) << "the wait went on after Cancel";
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.records, 1);
    EXPECT_EQ(outcome.cancelled_after, 1);
    const std::string log = ReadAll(err);
    const std::string end = kPrefix +
                            "***** Batch Operation Aborted\r\nThe run was cancelled after line 1: the output file \"" +
                            out + "\" holds 1 whole stand.\r\n";
    ASSERT_GE(log.size(), end.size()) << log;
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
}

// A window's run that waits on a FIFO (no writer has opened it) ends when
// the user cancels: the window's events run while it waits, and the last
// run's output and error file stay as they were (the outcome names the
// input waited on). The run goes in a process of its own, which the test
// ends should the wait never end.
TEST_F(ConvertTest, CancelEndsAWindowRunWaitingOnAFifo) {
    struct CancelAfterAWhile : RunObserver {
        int asked = 0;
        bool IsCancelled() override { return ++asked > 5; }
    };
    BatchRcd& s = doc->Settings();
    const std::string in = (dir / "in.fifo").string(), out = (dir / "out.dat").string(),
                      err = (dir / "out.err").string();
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    WriteFile(out, "the last run's output\r\n");
    WriteFile(err, "the last run's errors\r\n");
    std::strcpy(s.input_path, in.c_str());
    std::strcpy(s.output_path, out.c_str());
    std::strcpy(s.error_path, err.c_str());
    const pid_t run = bgrovatest::ForkEndingWithTheTest();
    if (run == 0) {
        CancelAfterAWhile cancel;
        RunOptions options;
        options.window = true;
        options.date_text = kDate;
        options.observer = &cancel;
        const RunOutcome outcome = RunBatch(*doc, options);
        ::_exit(outcome.cancelled && outcome.waited_on == in && !outcome.output_written && cancel.asked > 5 ? 0 : 1);
    }
    ASSERT_GT(run, 0);
    int status = -1;
    for (int i = 0; i < 3000 && ::waitpid(run, &status, WNOHANG) == 0; ++i) ::usleep(10000);
    if (::waitpid(run, &status, WNOHANG) == 0) {
        ::kill(run, SIGKILL);
        ::waitpid(run, &status, 0);
        FAIL() << "Cancel did not end the wait";
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(out), "the last run's output\r\n");
    EXPECT_EQ(ReadAll(err), "the last run's errors\r\n");
}

// A window's format file that is a FIFO no writer has opened is waited on
// with the window's events running: the wait asks on, and ends with the
// source cancelled when the answer is no. The wait goes in a process of
// its own, which the test ends should it never end.
TEST_F(ConvertTest, CancelEndsAWindowWaitOnAFifoFormatFile) {
    const std::string fifo = (dir / "format.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t wait = bgrovatest::ForkEndingWithTheTest();
    if (wait == 0) {
        int asked = 0;
        const FormatFileSource format(fifo, [&] { return ++asked <= 5; });
        ::_exit(format.Cancelled() && !format.File() && asked == 6 ? 0 : 1);
    }
    ASSERT_GT(wait, 0);
    int status = -1;
    for (int i = 0; i < 3000 && ::waitpid(wait, &status, WNOHANG) == 0; ++i) ::usleep(10000);
    if (::waitpid(wait, &status, WNOHANG) == 0) {
        ::kill(wait, SIGKILL);
        ::waitpid(wait, &status, 0);
        FAIL() << "Cancel did not end the wait";
    }
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------
// The files of a run: what it reads is never an output, and a refused run
// writes nothing.

// A parameter-mode document (as a window opens one from a command line)
// whose format and mapping files lie in the test's folder, with one good
// stand to run.
class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "data/stands/siconv.dat", dir / "siconv.dat");
        fs::copy_file(fs::path(SUITE_SOURCE_DIR) / "data/stands/grvconv.dat", dir / "grvconv.dat");
        WriteFile(dir / "f.fmt", "TABLENUM 1 - 8\n");
        WriteFile(dir / "in.dat", LineBuilder::Standard().line + "\n");
        BatchDocContext context;
        context.parameter_mode = true;
        context.mapping_folder = dir.path().string();
        context.app_engine = BatchEnvironment::engine.get();
        doc = std::make_unique<BatchDocumentCore>(context);
        ASSERT_EQ(doc->InitDoc(), BatchInitResult::Ready);
        Layout::Apply(doc->Settings());
        doc->Settings().error_file_on = 1;
        SetPaths("in.dat", "out.dat", "out.err");
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void SetPaths(const std::string& in, const std::string& out, const std::string& err) {
        BatchRcd& s = doc->Settings();
        std::strcpy(s.input_path, P(in).c_str());
        std::strcpy(s.output_path, P(out).c_str());
        std::strcpy(s.error_path, P(err).c_str());
    }
    RunOutcome Run(bool window, RunObserver* observer = nullptr, std::function<void(RunStage)> atStage = nullptr) {
        RunOptions options;
        options.window = window;
        options.parameter_mode = true;
        options.format_path = P("f.fmt");
        options.date_text = kDate;
        options.observer = observer;
        options.at_stage = std::move(atStage);
        return RunBatch(*doc, options);
    }
    // The bytes of every file in the folder.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.is_regular_file()) files[e.path().filename().string()] = ReadAll(e.path());
        return files;
    }
    TempDir dir;
    std::unique_ptr<BatchDocumentCore> doc;
};

// From the window and without one, an output or error file that is the
// run's format file or one of its mapping files is refused, naming it,
// and every file keeps its bytes: the last good run's output and error
// file too. Where both the output and the error file are refused, the
// refusal is written into neither (a parameter run without a window adds
// its refusal to an error file it may write).
TEST_F(RunFilesTest, ARefusedRunAfterAGoodOneKeepsEveryFile) {
    ASSERT_EQ(Run(true).status, RunStatus::NoErrors);
    const std::map<std::string, std::string> good = Files();
    ASSERT_FALSE(good.at("out.dat").empty());
    ASSERT_FALSE(good.at("out.err").empty());
    const struct {
        const char* file;
        const char* role;
    } read[] = {{"f.fmt", "the format file"},
                {"siconv.dat", "the site index mapping file"},
                {"grvconv.dat", "the volume mapping file"},
                {"in.dat", "the input file"}};
    for (const bool window : {true, false}) {
        for (const auto& r : read) {
            for (const char* written : {"out", "err", "both"}) {
                const std::string what = std::string(window ? "window, " : "no window, ") + written + " " + r.file;
                const std::string w = written;
                SetPaths("in.dat", w == "err" ? "out.dat" : r.file, w == "out" ? "out.err" : r.file);
                const RunOutcome outcome = Run(window);
                EXPECT_EQ(outcome.status, RunStatus::CouldNotRun) << what;
                EXPECT_NE(outcome.message.find(std::string(" is ") + r.role), std::string::npos)
                    << what << ": " << outcome.message;
                EXPECT_FALSE(outcome.output_written) << what;
                std::map<std::string, std::string> want = good;
                if (!window && w == "out") want["out.err"] += "Error: " + outcome.message + "\r\n";
                EXPECT_TRUE(Files() == want) << what;
                WriteFile(dir / "out.err", good.at("out.err"));
            }
        }
    }
}

// A run refused for its files is refused before a FIFO input is waited on:
// the window is never asked to wait, and no file is touched. Any one file
// refuses it: the output is a file the run reads, the output or the error
// file cannot be opened (a folder at its name).
TEST_F(RunFilesTest, ARefusedRunNeverWaitsOnAFifoInput) {
    struct AskedToWait : RunObserver {
        int asked = 0;
        bool IsCancelled() override { return ++asked > 0; }
    };
    ASSERT_EQ(::mkfifo(P("in.fifo").c_str(), 0600), 0);
    WriteFile(dir / "out.err", "the last run's messages");
    fs::create_directory(dir / "folder");
    const struct {
        const char* output;
        const char* errors;
        const char* said;
    } cases[] = {{"f.fmt", "out.err", "is the format file"},
                 {"folder", "out.err", "The output file"},
                 {"out.dat", "folder", "Could Not Open Error File"}};
    const std::map<std::string, std::string> before = Files();
    for (const auto& c : cases) {
        AskedToWait observer;
        SetPaths("in.fifo", c.output, c.errors);
        const RunOutcome outcome = Run(true, &observer);
        EXPECT_EQ(observer.asked, 0) << c.said;
        EXPECT_FALSE(outcome.cancelled) << c.said;
        EXPECT_EQ(outcome.status, RunStatus::CouldNotRun) << c.said;
        EXPECT_NE(outcome.message.find(c.said), std::string::npos) << outcome.message;
        EXPECT_TRUE(Files() == before) << c.said;
    }
}

// An output that cannot be opened once the error file is (a folder put at
// its name after the check): the refusal ends the error file, from the
// window and without one.
TEST_F(RunFilesTest, AnOutputRefusedAfterTheErrorFileOpenedEndsIt) {
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "no window");
        fs::remove_all(dir / "out.dat");
        fs::remove(dir / "out.err");
        const RunOutcome outcome = Run(window, nullptr, [&](RunStage stage) {
            if (stage == RunStage::ErrorFileEmptied) fs::create_directory(dir / "out.dat");
        });
        EXPECT_EQ(outcome.status, RunStatus::CouldNotRun);
        EXPECT_EQ(outcome.message.rfind("The output file", 0), 0u) << outcome.message;
        const std::string errors = ReadAll(dir / "out.err");
        const std::string last = "Error: " + outcome.message + "\r\n";
        ASSERT_GE(errors.size(), last.size()) << errors;
        EXPECT_EQ(errors.substr(errors.size() - last.size()), last) << errors;
    }
}

// An error file that cannot be opened refuses the run, from the window and
// without one, before the output is emptied: the last run's output keeps
// its bytes and the reason names the error file. (A regular file where its
// folder should be, and a folder at its name: a folder that may not be
// written stops no test that runs as root.)
TEST_F(RunFilesTest, AnErrorFileThatCannotBeOpenedRefusesTheRunAndKeepsTheOutput) {
    WriteFile(dir / "out.dat", "the last run's output");
    WriteFile(dir / "plain", "a file");
    fs::create_directory(dir / "folder.err");
    const struct {
        const char* errorFile;
        std::string cause;
    } cases[] = {{"plain/out.err", P("plain") + " is not a folder; choose an existing folder"},
                 {"folder.err", std::string(std::strerror(EISDIR)) + "; choose another name or folder"},
                 {"none/out.err", "the folder " + P("none") + " does not exist; choose an existing folder"}};
    for (const bool window : {true, false}) {
        for (const auto& c : cases) {
            SetPaths("in.dat", "out.dat", c.errorFile);
            const RunOutcome outcome = Run(window);
            EXPECT_EQ(outcome.status, RunStatus::CouldNotRun) << c.errorFile;
            EXPECT_EQ(outcome.message, "Could Not Open Error File \"" + P(c.errorFile) + "\": " + c.cause + ".");
            EXPECT_FALSE(outcome.output_written) << c.errorFile;
            EXPECT_EQ(ReadAll(dir / "out.dat"), "the last run's output") << c.errorFile;
        }
    }
    EXPECT_EQ(ReadAll(dir / "plain"), "a file");
}

// ---------------------------------------------------------------------------
// Output formats, byte for byte, over hand-filled tables.

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        tables = std::make_unique<Document_Output_Tables>();
        ASSERT_TRUE(allocate_output_tables(*tables, false));
        InRcd& r = tables->input;
        r.util = 12.5f;
        std::strcpy(r.project_description, "T1");
        r.regen_type = 'N';
        r.stand_summary = -1;
        r.species_summary = -1;
        r.num_species = 1;
        r.species[0].site_index = 30;
        tables->record_number = 7;
        tables->num_rows = 2;
        const float ages[2] = {10, 20}, heights[2] = {5.0f, 9.5f}, dbhg[2] = {4.2f, 8.76f}, vol[2] = {12, 123.4f};
        for (int i = 0; i < 2; ++i) {
            tables->row_age[i] = ages[i];
            tables->row_height[i] = heights[i];
            tables->rows[i][6] = dbhg[i];
            tables->merch_rows[i][6] = vol[i];
        }
        state.file_title = "batch.gvx";
        state.date_text = kDate;
        state.sinfo_flags = OUTPUT_SINFO_RECORD | OUTPUT_SINFO_TABLEID;
        state.results.table_number = "T1";
        state.results.area = 12.5f;
        std::strcpy(state.descriptors[0] + 37, "SRC");
        settings = MakeDefaultBatchRcd();
    }
    void TearDown() override { release_output_tables(*tables); }
    std::string Write(int records) {
        const fs::path path = dir / "out.txt";
        TextFileBuf buf;
        EXPECT_TRUE(buf.Open(path.string(), "w"));
        std::ostream os(&buf);
        for (int i = 0; i < records; ++i) {
            WriteOutputRecord(*tables, state, *BatchEnvironment::engine, os, settings);
            state.first_record = false;
            ++state.record_counter;
        }
        EXPECT_TRUE(buf.Close());
        return ReadAll(path);
    }
    TempDir dir;
    std::unique_ptr<Document_Output_Tables> tables;
    RunState state;
    BatchRcd settings{};
};

const std::string kBanner =
    "FILE    : batch.gvx                          Jun 30/1993\r\r\n"
    "AGENCY  : Brackenfold Forest Yield Service   BatchGROVA Version 3.2m\r\r\n"
    "                                             VEXLOR Version 1.20\r\r\n\r\r\n";
const std::string kStandSection =
    "RECORD  : 7                                  TABLE   : T1          \r\r\n"
    "\r\r\n"
    "------------------====================================-------------------\r\n";

TEST_F(OutputTest, StandardFormat) {
    state.output_format = OUTPUT_FORMAT_STANDARD;
    // A table whose rows begin at 10 years (a regeneration delay) starts with
    // the bare ground's row at age 0: its reader passes over the first line
    // and would lose the row of age 10.
    const std::string record = kStandSection +
                               "    0      0    0.0    0.0\r\n"
                               "   10     12    4.2    5.0\r\n"
                               "   20    123    8.8    9.5\r\n"
                               "----------------------------------\r\n";
    const std::string text = Write(2);
    EXPECT_EQ(text, kBanner + record + record);
    // A line reader that ends lines at CR, LF or CR LF sees the AGENCY line
    // third: the first line ends in CR CR LF.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size() && lines.size() < 4; ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].substr(0, 10), "AGENCY  : ");

    // A table with its own row at age 0 gets no other.
    tables->row_age[0] = 0.0f;
    state.first_record = true;
    const std::string own = kStandSection +
                            "    0     12    4.2    5.0\r\n"
                            "   20    123    8.8    9.5\r\n"
                            "----------------------------------\r\n";
    EXPECT_EQ(Write(1), kBanner + own);
}

TEST_F(OutputTest, TimberSupplyFormat) {
    state.output_format = OUTPUT_FORMAT_TIMBER_SUPPLY;
    auto record = [](const char* number) {
        return std::string("<Start Record Marker>\r\n") + "RECORD #:     " + number +
               "  TABLE #: T1  NET AREA:      12.5  SITE INDEX: 30.00\r\n"
               " Age      Volume    DBHg\r\n"
               "   10     12    4.2\r\n"
               "   20    123    8.8\r\n"
               "<End Record Marker>\r\n";
    };
    EXPECT_EQ(Write(2),
              "BatchGROVA.\r\nSOURCE  : SRC\r\nVERSION : BatchGROVA Version 3.2m\r\n" + record("1") + record("2"));
}

TEST_F(OutputTest, CustomFormat) {
    state.output_format = OUTPUT_FORMAT_CUSTOM;
    // No columns of its own: the Standard columns, padded; a column whose
    // heading fills it (Age, DBHg, Top Ht) is one wider.
    tables->input.num_customcolumns = 0;
    EXPECT_EQ(Write(1), kBanner + kStandSection +
                            "    10    12    4.2    5.0\r\n"
                            "    20   123    8.8    9.5\r\n");

    // Its own columns, stand information as columns, a separator.
    state.first_record = true;
    state.layout_flags = OUTPUT_SINFO_COLUMNS | OUTPUT_TABLE_SEP;
    state.sinfo_flags = 0;
    tables->input.num_customcolumns = 2;
    tables->input.custom_columns[0] = 0;
    tables->input.custom_columns[1] = 1;
    EXPECT_EQ(Write(1), kBanner +
                            "    10    5.0\r\n"
                            "    20    9.5\r\n"
                            "----------------------------------\r\n");

    // Headers show the record's utilisation limit in column 51.
    state.first_record = false;
    state.layout_flags = OUTPUT_SINFO_COLUMNS | OUTPUT_COLUMN_HEADERS;
    tables->input.util = 17.5f;
    tables->input.custom_columns[1] = 51;
    EXPECT_NE(Write(1).find("17.5+"), std::string::npos);
}

// Headings of neighbouring columns never run together.
TEST_F(OutputTest, CustomHeadingsStandApart) {
    state.output_format = OUTPUT_FORMAT_CUSTOM;
    state.first_record = false;
    state.layout_flags = OUTPUT_COLUMN_HEADERS;
    tables->input.stand_summary = -1;
    tables->input.species_summary = -1;
    state.sinfo_flags = 0;
    const short ids[] = {41, 43, 31, 73, 78, 88, 93};
    tables->input.num_customcolumns = static_cast<short>(std::size(ids));
    std::copy(std::begin(ids), std::end(ids), tables->input.custom_columns);
    const std::string text = Write(1);
    const std::size_t at = text.find("Dens.");
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = text.rfind('\n', at) + 1;
    EXPECT_EQ(text.substr(from, text.find('\r', at) - from), "   Dens. Height   Comp Base Ht  Act Ht     GW GW gain");

    // The longest site curve name is shown whole.
    tables->input.num_customcolumns = 1;
    tables->input.custom_columns[0] = 68;
    tables->input.num_species = 1;
    tables->input.species[0].curve = 8;  // the library's fifth species, model A
    EXPECT_NE(Write(1).find(" CWI Western Redcedar (Interior) (model A)\r\n"), std::string::npos);
}

// Every Custom row is as wide as its heading. The stand information as
// columns (record 8, table id 11, area 9) before the age (6) and the
// volume (7): a table id of 10 characters keeps the blank before it, one
// of 11 is cut to its format's 10 and said once in the run; an area of
// 1,000,000 ha or more is written without its tenths, one wider still as
// stars, each said for its stand.
TEST_F(OutputTest, CustomRowsAreAsWideAsTheirHeadings) {
    state.output_format = OUTPUT_FORMAT_CUSTOM;
    state.first_record = false;
    state.layout_flags = OUTPUT_SINFO_COLUMNS | OUTPUT_COLUMN_HEADERS;
    state.sinfo_flags = OUTPUT_SINFO_RECORD | OUTPUT_SINFO_TABLEID;
    state.sinfo_stand_flags = OUTPUT_SINFO_AREA;
    tables->input.num_customcolumns = 2;
    tables->input.custom_columns[0] = 0;
    tables->input.custom_columns[1] = 51;
    const std::string heading = std::string(34, ' ') +
                                "  User \r\n"
                                "  Record      Table     Area   Age  Util.\r\n"
                                "  Number         ID     (ha)  (yr)  12.5+\r\n";
    const std::string cut =
        "Warning: the table number \"S0000000001\" is the first this run cuts short: the output's "
        "Table ID column keeps 10 characters of a table number (\"S000000000\"). Longer table "
        "numbers are cut there too, without another word, and two alike in the characters kept "
        "read alike.\n";
    auto area = [](const char* whole, const char* shown) {
        return std::string("Warning: the Custom output's \"Area\" column has no room for this stand's ") + whole +
               "; its cell holds " + shown + ".\n";
    };
    struct Case {
        const char* table;
        float area;
        const char* cells;  // record, table id and area of both rows
        std::vector<RunState::RecordNote> notes;
    };
    const Case cases[] = {
        {"S00000001", 10.5f, "       7  S00000001     10.5", {}},
        {"S000000001", 10.5f, "       7 S000000001     10.5", {}},
        {"S0000000001", 10.5f, "       7 S000000000     10.5", {{cut, true}}},
        {"T1", 999999.9f, "       7         T1 999999.9", {}},
        {"T1", 1000000.0f, "       7         T1  1000000", {{area("1000000.0", "1000000"), false}}},
        // (12345678.9 is held as 12345679, said as the line is read.)
        {"T1", 12345678.9f, "       7         T1 12345679", {{area("12345679.0", "12345679"), false}}},
        {"T1", 123456789.0f, "       7         T1 ********", {{area("123456792.0", "********"), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        std::strcpy(tables->input.project_description, c.table);
        state.results.table_number = c.table;
        tables->input.area = c.area;
        state.table_cut_line = 0;
        const std::string cells = c.cells;
        EXPECT_EQ(Write(1), heading + cells + "    10    12 \r\n" + cells + "    20   123 \r\n");
        ASSERT_EQ(state.record_notes.size(), c.notes.size());
        for (std::size_t k = 0; k < c.notes.size(); ++k) {
            EXPECT_EQ(state.record_notes[k].text, c.notes[k].text);
            EXPECT_EQ(state.record_notes[k].lose, c.notes[k].lose);
        }
    }
    // The table number is said once in a run: a later stand's, cut too,
    // is not.
    state.table_cut_line = 0;
    tables->input.area = 10.5f;
    for (const char* table : {"S0000000001", "S0000000002"}) {
        tables->record_number = table[10] == '1' ? 7 : 8;  // the stands' lines
        std::strcpy(tables->input.project_description, table);
        state.results.table_number = table;
        Write(1);
        EXPECT_EQ(state.record_notes.size(), table[10] == '1' ? 1u : 0u) << table;
    }

    // The record number, where its column does not start the line (the
    // age before it): said once, at the first stand its column has no room
    // for.
    state.sinfo_flags = 0;
    state.sinfo_stand_flags = 0;
    state.layout_flags = OUTPUT_SINFO_COLUMNS;
    tables->input.num_customcolumns = 2;
    tables->input.custom_columns[0] = 0;
    tables->input.custom_columns[1] = 49;
    auto stars = [](const char* line) {
        return std::string("Warning: from line ") + line +
               " on, the Custom output's \"Record Number\" column has no room for the line number: its cells hold "
               "stars.\n";
    };
    struct Line {
        long previous;
        std::uint32_t line;
        const char* row;  // the first
        bool said;
    };
    const Line lines[] = {
        {9999997, 9999998, "    10 9999998", false},
        {9999998, 10000000, "    10 *******", true},
        {10000000, 10000001, "    10 *******", false},
        {0, 16777217, "    10 *******", true},  // the run's first stand
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.line);
        state.previous_line = l.previous;
        tables->record_number = l.line;
        const std::string text = Write(1);
        EXPECT_EQ(text.substr(0, text.find('\r')), l.row);
        ASSERT_EQ(state.record_notes.size(), l.said ? 1u : 0u);
        if (l.said) {
            EXPECT_EQ(state.record_notes[0].text, stars(std::to_string(l.line).c_str()));
            EXPECT_TRUE(state.record_notes[0].lose);
        }
    }
}

// The Timber Supply record line keeps its layout: a table number longer
// than 5 characters is cut to them (said once in the run); the record
// number from record 100000 and an area from 10,000,000 ha widen the line
// (said once, and for the stand). A stand that was not run shows no site
// index, never that of the stand before it.
TEST_F(OutputTest, TimberSupplyRecordLines) {
    state.output_format = OUTPUT_FORMAT_TIMBER_SUPPLY;
    state.first_record = false;
    const std::string cut =
        "Warning: the table number \"S0013012\" is the first this run cuts short: the output's TABLE # "
        "field keeps 5 characters of a table number (\"S0013\"). Longer table numbers are cut there "
        "too, without another word, and two alike in the characters kept read alike.\n";
    const std::string widens =
        "Warning: from this record on, the Timber Supply record line's RECORD # field holds the "
        "record number in more than its 5 characters: TABLE #, NET AREA and SITE INDEX stand "
        "one place right (two from record 1000000).\n";
    auto wider = [](const char* area, const char* places) {
        return std::string("Warning: this stand's area, ") + area +
               ", is wider than the 9 characters of the Timber Supply record line's NET AREA field: its SITE INDEX "
               "stands " +
               places + " right.\n";
    };
    struct Case {
        long record;
        const char* table;
        float area;
        std::int16_t species;  // 0: a stand not run
        const char* line;
        std::vector<RunState::RecordNote> notes;
    };
    const Case cases[] = {
        {99999,
         "S0013012",
         12.5f,
         1,
         "RECORD #: 99999  TABLE #: S0013  NET AREA:      12.5  SITE INDEX: 30.00",
         {{cut, true}}},
        {100000,
         "S0013094",
         12.5f,
         1,
         "RECORD #: 100000  TABLE #: S0013  NET AREA:      12.5  SITE INDEX: 30.00",
         {{widens, false}}},
        {100001, "T1", 8388607.5f, 1, "RECORD #: 100001  TABLE #: T1  NET AREA: 8388607.5  SITE INDEX: 30.00", {}},
        {100002,
         "T1",
         10000000.0f,
         1,
         "RECORD #: 100002  TABLE #: T1  NET AREA: 10000000.0  SITE INDEX: 30.00",
         {{wider("10000000.0", "1 place"), false}}},
        {100003,
         "T1",
         123456792.0f,
         1,
         "RECORD #: 100003  TABLE #: T1  NET AREA: 123456792.0  SITE INDEX: 30.00",
         {{wider("123456792.0", "2 places"), false}}},
        {100004, "T1", 12.5f, 0, "RECORD #: 100004  TABLE #: T1  NET AREA:      12.5  SITE INDEX:  0.00", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        state.record_counter = c.record;
        tables->record_number = static_cast<std::uint32_t>(c.record + 2);  // the stand's line
        state.results.table_number = c.table;
        state.results.area = c.area;
        tables->input.num_species = c.species;
        const std::string text = Write(1);
        const std::size_t at = text.find("RECORD #: ");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(at, text.find('\r', at) - at), c.line);
        ASSERT_EQ(state.record_notes.size(), c.notes.size());
        for (std::size_t k = 0; k < c.notes.size(); ++k) {
            EXPECT_EQ(state.record_notes[k].text, c.notes[k].text);
            EXPECT_EQ(state.record_notes[k].lose, c.notes[k].lose);
        }
    }
}

// The Custom format shows its ages with the decimals of its table range's
// step (0.1 and 2.5: one; 10: none), and the rows of a thinning off that
// grid read apart from the grid's (at 30.5 years in a table by 10: one
// decimal; at 23.4 the whole years are apart already). The Standard and
// Timber Supply formats keep their whole years ("%5.0f"): a thinning at
// 30.5 shows 30 (to the even year) after the row of age 30.
TEST_F(OutputTest, AgesShowTheDecimalsThatSetTheirRowsApart) {
    struct Case {
        float step;
        std::vector<float> ages;
        std::vector<std::string> custom, timber;
    };
    const float tenth = 0.1f;
    const Case cases[] = {
        {tenth, {20.0f, 20.0f + tenth, 20.0f + 2 * tenth}, {"20.0", "20.1", "20.2"}, {"20", "20", "20"}},
        {2.5f, {0.0f, 2.5f, 5.0f}, {"0.0", "2.5", "5.0"}, {"0", "2", "5"}},
        {10.0f, {20, 30, 30.5f, 30.5f, 40}, {"20.0", "30.0", "30.5", "30.5", "40.0"}, {"20", "30", "30", "30", "40"}},
        {10.0f, {20, 23.4f, 23.4f, 30}, {"20", "23", "23", "30"}, {"20", "23", "23", "30"}},
    };
    // The ages of a record: the first figure of each line that holds
    // figures only.
    auto ages = [](const std::string& text) {
        std::vector<std::string> found;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);) {
            if (l.empty() || l.find_first_not_of(" 0123456789.\r") != std::string::npos ||
                l.find_first_of("0123456789") == std::string::npos)
                continue;
            std::istringstream words(l);
            found.emplace_back();
            words >> found.back();
        }
        return found;
    };
    state.first_record = false;
    state.sinfo_flags = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom[1]);
        tables->input.range_from = 0;
        tables->input.range_step = c.step;
        tables->num_rows = static_cast<int>(c.ages.size());
        for (std::size_t i = 0; i < c.ages.size(); ++i) tables->row_age[i] = c.ages[i];
        state.output_format = OUTPUT_FORMAT_CUSTOM;
        state.layout_flags = OUTPUT_SINFO_COLUMNS;
        tables->input.num_customcolumns = 1;
        tables->input.custom_columns[0] = 0;
        EXPECT_EQ(ages(Write(1)), c.custom);
        state.output_format = OUTPUT_FORMAT_TIMBER_SUPPLY;
        EXPECT_EQ(ages(Write(1)), c.timber);
        // (The Standard table starts with the bare ground's row.)
        state.output_format = OUTPUT_FORMAT_STANDARD;
        std::vector<std::string> standard = c.timber;
        if (c.ages[0] != 0) standard.insert(standard.begin(), "0");
        EXPECT_EQ(ages(Write(1)), standard);
    }
}

TEST_F(OutputTest, StandInformationBlocks) {
    state.output_format = OUTPUT_FORMAT_STANDARD;
    state.first_record = false;
    state.sinfo_flags = 0;
    InRcd& r = tables->input;
    r.stand_summary = 1;
    r.regen_type = 'P';
    r.Est = 1499.6f;
    r.delay = 0;
    r.area = 3.0f;
    r.oaf1 = 1;
    r.oaf2 = 1;
    tables->num_rows = 0;
    EXPECT_EQ(Write(1),
              "\r\r\n"
              "STAND\r\r\n"
              "  ESTABLISHMENT: Regen delay = 0; Target Density = 1500 trees/ha (Planted)\r\r\n"
              "  AREA: 3.0\r\r\n"
              "\r\r\n"
              "------------------====================================-------------------\r\n"
              "----------------------------------\r\n");
    // A stand not run (its blank record: no species, no letter, no
    // density, its factors cleared to 0) shows no establishment and no
    // adjustment: it has none of its own.
    r.stand_summary = 0;
    r.num_species = 0;
    r.regen_type = 0;
    r.Est = 0;
    r.oaf1 = 0;
    r.oaf2 = 0;
    for (auto& b : r.stand_breakdown) b = 0;
    r.stand_breakdown[0] = 1;  // density
    r.stand_breakdown[1] = 1;  // regeneration type
    r.stand_breakdown[4] = 1;  // adjustments
    const std::string notRun =
        "\r\r\n"
        "STAND\r\r\n"
        "\r\r\n"
        "------------------====================================-------------------\r\n"
        "----------------------------------\r\n";
    EXPECT_EQ(Write(1), notRun);
    r.stand_summary = 1;
    r.area = 3.0f;
    EXPECT_EQ(Write(1), std::string(notRun).insert(notRun.find("STAND\r\r\n") + 8, "  AREA: 3.0\r\r\n"));
}

// The worker plan: equal shares of the stand lines (blank lines and the
// SKIP lines are no stands), each share's first line and the line its
// worker warms up from, by number and by the byte offset where the line
// starts, whatever the line ends.
TEST(WorkerPlanTest, SharesStartWhereTheirLinesStart) {
    const fs::path path = fs::temp_directory_path() / ("bgrova_plan_" + std::to_string(::getpid()) + ".dat");
    std::string text = "heading 1\nheading 2\r\n";
    std::vector<std::string> stands;
    std::vector<long> lineOfStand;
    long line = 2;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 200; ++i) {
        if (i % 37 == 5) {
            text += "   \n";  // a blank line
            ++line;
        }
        stands.push_back("STAND" + std::to_string(1000 + i));
        text += stands.back() + ends[i % 3];
        lineOfStand.push_back(++line);
    }
    std::ofstream(path, std::ios::binary) << text;
    ::setenv("BGROVA_WORKERS", "4", 1);
    std::FILE* in = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(in, nullptr);
    const WorkerPlan plan = PlanWorkers(in, 2);
    EXPECT_EQ(std::ftell(in), 0L);  // left at its start for the run
    std::fclose(in);
    ::unsetenv("BGROVA_WORKERS");
    ASSERT_EQ(plan.workers, 4);
    // The line that starts at `offset`, read by hand.
    auto lineAt = [&](std::uint64_t offset) {
        std::string l;
        for (std::size_t i = offset; i < text.size() && text[i] != '\n' && text[i] != '\r'; ++i) l += text[i];
        return l;
    };
    const long first[4] = {0, 50, 100, 150}, warm[4] = {0, 18, 68, 118};  // 200 / 4; 32 stands before
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(plan.first_record[k], first[k]);
        EXPECT_EQ(plan.first_line[k], lineOfStand[first[k]]);
        EXPECT_EQ(lineAt(plan.first_offset[k]), stands[first[k]]);
        EXPECT_EQ(plan.warm_line[k], lineOfStand[warm[k]]);
        EXPECT_EQ(lineAt(plan.warm_offset[k]), stands[warm[k]]);
    }
    fs::remove(path);
}

// The worker check's fingerprint of the record's tables skips the pages a
// process never touched (they hold zeros): it must give what reading every
// byte gives, for ranges that start and end inside pages, with pages never
// touched, pages written with zeros and pages only read, in this process
// and in a fork of it (a worker). The expected values come from a plain
// copy that gets the same writes (reading the block itself would touch
// every page).
TEST(FingerprintTest, UntouchedPagesCountAsTheZerosTheyHold) {
    const std::size_t page = 4096, size = 64 * page;
    auto* block = static_cast<unsigned char*>(
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    std::vector<unsigned char> copy(size, 0);
    auto write = [&](std::size_t at, unsigned char v) { block[at] = copy[at] = v; };
    write(3 * page + 17, 5);                               // written
    write(9 * page, 0);                                    // written with a zero
    volatile unsigned char seen = block[12 * page + 100];  // only read
    (void)seen;
    write(40 * page + page - 1, 7);  // the last byte of a page
    struct Range {
        std::size_t from, length;
    };
    const Range ranges[] = {
        {0, size}, {17, size - 33}, {3 * page + 18, 37 * page}, {40 * page + 5, 3 * page}, {41 * page, 20 * page}};
    auto same = [&](const Range& r) {
        return FingerprintMemory(block + r.from, r.length, 7) == FingerprintBytes(copy.data() + r.from, r.length, 7);
    };
    for (const Range& r : ranges) EXPECT_TRUE(same(r)) << r.from << " " << r.length;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        write(50 * page + 3, 9);  // a page of the fork's own
        bool all = true;
        for (const Range& r : ranges) all = all && same(r);
        ::_exit(all ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fork's fingerprints differ";
    // A change in a page moves the fingerprint.
    const std::uint64_t before = FingerprintMemory(block, size, 7);
    write(20 * page + 1, 1);
    EXPECT_NE(FingerprintMemory(block, size, 7), before);
    ::munmap(block, size);
}

TEST(BannerDateTest, CtimeWithoutWeekdayAndYearOverTheTime) {
    std::tm tm{};
    tm.tm_year = 93;
    tm.tm_mon = 5;
    tm.tm_mday = 3;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    EXPECT_EQ(BannerDate(std::mktime(&tm)), "Jun  3/1993");
}

}  // namespace
