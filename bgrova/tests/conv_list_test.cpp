// Species curve mappings: order, defaults, mapping files, the stored form
// and the lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conv_list.h"
#include "process_waits.h"
#include "vexlor.h"

namespace fs = std::filesystem;

namespace {

// A code as a file holds it.
appkit::Cp1252Text Code(const char* code) { return appkit::cp1252FromFile(code); }

int sp(const char* code) { return species_remap(code, 'X'); }

// A mapping-file line: code at column 1, region at 14, target at 26.
std::string mapLine(const std::string& code, char region, const std::string& target) {
    std::string line(25, ' ');
    line.replace(0, code.size(), code);
    line[13] = region;
    return line + target;
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

bool sorted(const ConvList& list) {
    for (int i = 1; i < list.Count(); ++i) {
        const int c = std::strcmp(list.Entry(i - 1).code, list.Entry(i).code);
        if (c > 0 || (c == 0 && list.Entry(i - 1).region >= list.Entry(i).region)) return false;
    }
    return true;
}

class ConvFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("bgrova_conv_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    Vexlor_Engine engine_{nullptr, nullptr};
};

}  // namespace

TEST(ConvList, SetKeepsOrderAndUpdatesOneKind) {
    ConvList list;
    EXPECT_EQ(list.Set(Code("PL"), 'I', sp("PLI"), CONV_KIND_SI), 0);
    EXPECT_EQ(list.Set(Code("PL"), 'C', sp("PW"), CONV_KIND_SI), 0);  // 'C' before 'I'
    EXPECT_EQ(list.Set(Code("AT"), 'X', sp("AT"), CONV_KIND_SI), 0);
    EXPECT_EQ(list.Set(Code("sw"), 'X', sp("SW"), CONV_KIND_VOLUME), 3);  // upper-cased
    ASSERT_EQ(list.Count(), 4);
    EXPECT_STREQ(list.Entry(1).code, "PL");
    EXPECT_EQ(list.Entry(1).region, 'C');
    EXPECT_EQ(list.Entry(2).region, 'I');
    EXPECT_STREQ(list.Entry(3).code, "SW");
    EXPECT_EQ(list.Entry(3).si_species, -1);
    EXPECT_EQ(list.Entry(3).volume_species, sp("SW"));

    // (PL, I) again with kind 3: the SI species stays.
    EXPECT_EQ(list.Set(Code("PL"), 'I', sp("SW"), CONV_KIND_VOLUME), 2);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Entry(2).si_species, sp("PLI"));
    EXPECT_EQ(list.Entry(2).volume_species, sp("SW"));

    // A code longer than 4 characters is refused, never cut.
    EXPECT_EQ(list.Set(Code("ABCDE"), 'X', 1, CONV_KIND_SI), -1);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Set(Code("ABCD"), 'X', 1, CONV_KIND_SI), 0);
    EXPECT_STREQ(list.Entry(0).code, "ABCD");
    EXPECT_TRUE(sorted(list));

    list.Remove(0);
    list.Remove(99);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_STREQ(list.Entry(0).code, "AT");
}

TEST(ConvList, HoldsAtMost250Entries) {
    ConvList list;
    char code[5];
    for (int i = 0; i < CONV_LIST_CAPACITY; ++i) {
        std::snprintf(code, sizeof code, "%03d", i);
        ASSERT_GE(list.Set(Code(code), 'X', 1, CONV_KIND_SI), 0);
    }
    EXPECT_EQ(list.Set(Code("ZZZ"), 'X', 1, CONV_KIND_SI), -1);
    EXPECT_EQ(list.Set(Code("000"), 'C', 1, CONV_KIND_SI), -1);
    EXPECT_EQ(list.Count(), CONV_LIST_CAPACITY);
    EXPECT_EQ(list.Set(Code("007"), 'X', 2, CONV_KIND_VOLUME), 7);  // an update still works
    EXPECT_EQ(list.Entry(7).volume_species, 2);
}

TEST(ConvList, Defaults) {
    ConvList list;
    list.LoadDefaults();
    ASSERT_EQ(list.Count(), CONV_DEFAULT_COUNT);
    EXPECT_TRUE(sorted(list));
    EXPECT_STREQ(list.Entry(0).code, "A");
    EXPECT_EQ(list.Entry(0).si_species, sp("AT"));
    EXPECT_EQ(list.Entry(0).volume_species, -1);
    EXPECT_STREQ(list.Entry(47).code, "YC");
    EXPECT_EQ(list.Entry(47).region, 'I');
    EXPECT_EQ(list.Entry(47).si_species, sp("CWI"));
    // Group codes resolve by the row's region: FD coast is FDC.
    for (int i = 0; i < list.Count(); ++i) {
        if (std::strcmp(list.Entry(i).code, "FD") == 0 && list.Entry(i).region == 'C') {
            EXPECT_EQ(list.Entry(i).si_species, sp("FDC"));
            EXPECT_EQ(list.Entry(i).volume_species, sp("FDC"));
        }
    }
    ConvList copy;
    copy.CopyFrom(list);
    EXPECT_EQ(copy.Count(), 48);
    EXPECT_EQ(std::memcmp(&copy.Entry(0), &list.Entry(0), sizeof(ConvEntry) * 48), 0);
}

// LF lines, CR LF lines, and a last line without a line end: each target is
// read whole.
TEST_F(ConvFilesTest, ReadsBothLineEndsAndAnUnendedLastLine) {
    writeFile(dir_ / "siconv.dat", "Site index curve mappings\n" + mapLine("FX", 'c', "FDC ") + "\n" +
                                       mapLine("SX", 'I', "SE") + "\n" + mapLine("HX", 'I', "HWI"));
    writeFile(dir_ / "grvconv.dat",
              mapLine("FX", 'C', "FDC") + "\r\n" + mapLine("HX", 'I', "HWI") + "\r\n" + mapLine("SX", 'I', "HWI"));
    ConvList list;
    const ConvFileReport report = list.LoadFromFiles(dir_.string(), engine_);
    EXPECT_TRUE(report.si_file_read);
    EXPECT_TRUE(report.volume_file_read);
    EXPECT_EQ(report.lines_taken, 6);
    EXPECT_EQ(report.lines_dropped, 0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.Entry(0).code, "FX");
    EXPECT_EQ(list.Entry(0).region, 'C');  // upper-cased
    EXPECT_EQ(list.Entry(0).si_species, sp("FDC"));
    EXPECT_EQ(list.Entry(0).volume_species, sp("FDC"));
    EXPECT_STREQ(list.Entry(1).code, "HX");
    EXPECT_EQ(list.Entry(1).si_species, sp("HWI"));
    EXPECT_EQ(list.Entry(1).volume_species, sp("HWI"));
    EXPECT_EQ(list.Entry(2).si_species, sp("SE"));
    EXPECT_EQ(list.Entry(2).volume_species, sp("HWI"));
}

TEST_F(ConvFilesTest, SkipsLinesOutOfLayout) {
    std::string overlong(254, 'x');  // its tail would look like a line of its own
    overlong += mapLine("ZZ", 'X', "SW");
    std::string fifth = mapLine("ABCDE", 'X', "SW");  // column 5 not blank
    std::string noRegion = mapLine("AA", ' ', "SW");
    std::string noTarget = mapLine("AB", 'X', "");
    std::string shortLine = "AC";
    writeFile(dir_ / "siconv.dat", overlong + "\n" + fifth + "\n" + noRegion + "\n" + noTarget + "\n" + shortLine +
                                       "\n\n" + mapLine("CW A", 'X', "CWC") + "\n");
    ConvList list;
    const ConvFileReport report = list.LoadFromFiles((dir_ / "").string(), engine_);
    EXPECT_TRUE(report.si_file_read);
    EXPECT_FALSE(report.volume_file_read);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.Entry(0).code, "CW");  // the code ends at its first blank
    EXPECT_EQ(list.Entry(0).si_species, sp("CWC"));
    EXPECT_EQ(list.Entry(0).volume_species, -1);
}

// A target the site-index library does not know leaves the mapping without
// its species; the report keeps the line that set it last.
TEST_F(ConvFilesTest, UnknownTargetsAreKeptWithTheirLines) {
    writeFile(dir_ / "siconv.dat", mapLine("FD", 'C', "ZZZZ") + "\n" +      // line 1
                                       mapLine("HW", 'I', "QQ") + "\n" +    // line 2, replaced by line 4
                                       mapLine("SW", 'X', "SW") + "\n" +    // line 3
                                       mapLine("HW", 'I', "HWI") + "\n" +   // line 4
                                       mapLine("sw", 'x', "XY  ") + "\n");  // line 5, replaces line 3
    writeFile(dir_ / "grvconv.dat", mapLine("FD", 'C', "FDC") + "\n" + mapLine("PL", 'I', "NOPE") + "\n");
    ConvList list;
    const ConvFileReport report = list.LoadFromFiles(dir_.string(), engine_);
    ASSERT_EQ(report.unknown.size(), 3u);
    const auto* fd = report.FindUnknown("FD", 'C', CONV_KIND_SI);
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->target, "ZZZZ");
    EXPECT_EQ(fd->line, 1);
    EXPECT_EQ(fd->path, (dir_ / "siconv.dat").string());
    EXPECT_EQ(report.FindUnknown("FD", 'C', CONV_KIND_VOLUME), nullptr);  // its volume target is known
    EXPECT_EQ(report.FindUnknown("HW", 'I', CONV_KIND_SI), nullptr);      // a known target came later
    const auto* sw = report.FindUnknown("SW", 'X', CONV_KIND_SI);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->target, "XY");
    EXPECT_EQ(sw->line, 5);
    const auto* pl = report.FindUnknown("PL", 'I', CONV_KIND_VOLUME);
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->line, 2);
    EXPECT_EQ(pl->path, (dir_ / "grvconv.dat").string());

    // The lookup tells which entry answered for a code.
    char si[5], vol[5];
    int position = 7;
    EXPECT_EQ(LookupCurveMapping(list, "FD", 'C', si, vol, {}, &position), -1);
    ASSERT_GE(position, 0);
    EXPECT_STREQ(list.Entry(position).code, "FD");
    EXPECT_EQ(LookupCurveMapping(list, "CW", 'C', si, vol, {}, &position), -1);
    EXPECT_EQ(position, -1);  // no entry of that code
}

// A mapping file that is a FIFO whose writer pauses between its lines
// gives every line; one whose wait is stopped (a window's Cancel) stops the
// loading, named in the report. (Should a stop be ignored, the tenth wait
// closes the writer, which ends the reading: the test fails, never hangs.)
TEST_F(ConvFilesTest, AFifoWhoseWriterPausesGivesEveryLineOrStopsWhenAsked) {
    const fs::path fifo = dir_ / "siconv.dat";
    writeFile(dir_ / "grvconv.dat", mapLine("FX", 'C', "FDC") + "\n");
    const std::string first = mapLine("FX", 'C', "FDC") + "\n" + mapLine("HX", 'I', "HWI") + "\n";
    const std::string second = mapLine("SX", 'I', "SE") + "\n" + mapLine("PX", 'I', "PLI") + "\n";
    const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);  // a writer left alone gets EPIPE, not the signal
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "the wait stopped" : "a pausing writer");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::atomic<int> writer{-1};
        std::atomic<bool> release{false};
        std::thread write([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            writer = fd;
            (void)!::write(fd, first.data(), first.size());
            // The pause lasts until the reader has waited for the next line
            // (stopped, until the reading is over), a minute at most.
            bgrovatest::HoldsWithin(60, [&] { return release.load(); });
            if (!stop) (void)!::write(fd, second.data(), second.size());
            const int mine = writer.exchange(-1);
            if (mine >= 0) ::close(mine);
        });
        int waits = 0;
        const std::function<bool()> whileWaiting = [&] {
            if (++waits == (stop ? 10 : 1)) release = true;
            return !stop || waits < 3;
        };
        ConvList list;
        const ConvFileReport report = list.LoadFromFiles(dir_.string(), engine_, whileWaiting);
        release = true;
        write.join();
        fs::remove(fifo);
        EXPECT_TRUE(report.unreadable.empty()) << report.unreadable;
        if (stop) {
            EXPECT_EQ(report.cancelled, fifo.string());
            EXPECT_EQ(waits, 3);
        } else {
            EXPECT_TRUE(report.cancelled.empty());
            EXPECT_EQ(report.lines_taken, 5);
            EXPECT_EQ(list.Count(), 4);
        }
    }
    std::signal(SIGPIPE, oldPipe);
}

// A mapping file whose read fails (here a folder of that name) is named in
// the report, with the lines read before; the other file is still read.
TEST_F(ConvFilesTest, AFileWhoseReadFailsIsNamed) {
    fs::create_directory(dir_ / "siconv.dat");
    writeFile(dir_ / "grvconv.dat", mapLine("FX", 'C', "FDC") + "\n");
    ConvList list;
    const ConvFileReport report = list.LoadFromFiles(dir_.string(), engine_);
    EXPECT_EQ(report.unreadable, (dir_ / "siconv.dat").string());
    EXPECT_EQ(report.unreadable_after, 0);
    EXPECT_TRUE(report.volume_file_read);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ConvFilesTest, LinesPastCapacityAreDropped) {
    std::string text;
    char code[5];
    for (int i = 0; i < 260; ++i) {
        std::snprintf(code, sizeof code, "%03d", i);
        text += mapLine(code, 'X', "SW") + "\n";
    }
    writeFile(dir_ / "siconv.dat", text);
    writeFile(dir_ / "grvconv.dat", mapLine("000", 'X', "SE") + "\n" + mapLine("999", 'X', "SE") + "\n");
    ConvList list;
    const ConvFileReport report = list.LoadFromFiles(dir_.string(), engine_);
    EXPECT_EQ(list.Count(), CONV_LIST_CAPACITY);
    EXPECT_EQ(report.lines_dropped, 11);
    EXPECT_EQ(list.Entry(0).volume_species, sp("SE"));
}

TEST(ConvList, StoredFormRoundTrip) {
    ConvList list;
    list.LoadDefaults();
    list.Set(Code("XYZW"), 'C', sp("YC"), CONV_KIND_VOLUME);
    BatchRcd rec = MakeDefaultBatchRcd();
    std::memset(rec.mappings, 0x77, sizeof rec.mappings);
    list.StoreInRecord(rec);
    const std::int16_t count = rec.mapping_count;
    ASSERT_EQ(count, 49);
    // A: X, "AT", no volume species.
    EXPECT_EQ(std::memcmp(&rec.mappings[0], "A\0\0\0\0XAT\0\0\0__\0\0\0", 16), 0);
    // Unused slots are zero.
    const StoredMapping zero{};
    EXPECT_EQ(std::memcmp(&rec.mappings[49], &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&rec.mappings[249], &zero, sizeof zero), 0);

    ConvList back;
    std::vector<std::string> refused;
    ASSERT_TRUE(back.LoadFromRecord(rec, refused));
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(back.Count(), 49);
    for (int i = 0; i < 49; ++i) {
        SCOPED_TRACE(list.Entry(i).code);
        EXPECT_STREQ(back.Entry(i).code, list.Entry(i).code);
        EXPECT_EQ(back.Entry(i).region, list.Entry(i).region);
        EXPECT_EQ(back.Entry(i).si_species, list.Entry(i).si_species);
        EXPECT_EQ(back.Entry(i).volume_species, list.Entry(i).volume_species);
    }
}

TEST(ConvList, LoadFromRecordForms) {
    BatchRcd rec = MakeDefaultBatchRcd();
    ConvList list;
    list.Set(Code("KEEP"), 'X', 1, CONV_KIND_SI);
    std::vector<std::string> refused;
    EXPECT_FALSE(list.LoadFromRecord(rec, refused));  // nothing stored: the list stays
    EXPECT_EQ(list.Count(), 1);

    rec.mapping_count = 3;
    // Numbers of older releases: above 4 they move up by one.
    std::memcpy(&rec.mappings[0],
                "AB\0\0\0X7\0\0\0\0"
                "3\0\0\0\0",
                16);
    // Codes; a 5-character code field without terminator keeps 4.
    std::memcpy(&rec.mappings[1], "ABCDECSW\0\0\0__\0\0\0", 16);
    std::memcpy(&rec.mappings[2],
                "B\0\0\0\0IFD\0\0\0"
                "FD\0\0\0",
                16);
    ASSERT_TRUE(list.LoadFromRecord(rec, refused));
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Entry(0).si_species, 8);
    EXPECT_EQ(list.Entry(0).volume_species, 3);
    EXPECT_STREQ(list.Entry(1).code, "ABCD");
    EXPECT_EQ(list.Entry(1).region, 'C');
    EXPECT_EQ(list.Entry(1).si_species, sp("SW"));
    EXPECT_EQ(list.Entry(1).volume_species, -1);
    EXPECT_EQ(list.Entry(2).si_species, species_remap("FD", 'C'));  // codes resolve as coast
    EXPECT_EQ(list.Entry(2).si_species, sp("FDC"));

    // A stored number that is not the whole code maps to nothing, and is
    // told; never the species of its first digits.
    rec.mapping_count = 2;
    std::memcpy(&rec.mappings[0],
                "AB\0\0\0X12ab\0"
                "3\0\0\0\0",
                16);
    std::memcpy(&rec.mappings[1],
                "CD\0\0\0X__\0\0\0"
                "4\0\0\0\0",
                16);
    ASSERT_TRUE(list.LoadFromRecord(rec, refused));
    EXPECT_EQ(list.Entry(0).si_species, -1);
    EXPECT_EQ(list.Entry(0).volume_species, 3);
    EXPECT_EQ(list.Entry(1).si_species, -1);
    EXPECT_EQ(list.Entry(1).volume_species, 4);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "mapping 1 (AB): site-index species \"12ab\" has more text after the number; the mapping is "
                           "left without it",
                           "mapping 2 (CD): site-index species \"__\" has no number; the mapping is left without it"}));
}

TEST(ConvList, Lookup) {
    ConvList list;
    list.LoadDefaults();
    list.Set(Code("QQ"), 'I', sp("SW"), CONV_KIND_SI);
    list.Set(Code("QQ"), 'I', sp("SW"), CONV_KIND_VOLUME);
    list.Set(Code("QR"), 'C', sp("SS"), CONV_KIND_SI);
    list.Set(Code("QR"), 'C', sp("SS"), CONV_KIND_VOLUME);
    auto present = [](const char*) { return true; };
    struct Case {
        const char* code;
        char fiz;
        int result;
        const char* si;
        const char* volume;
    } cases[] = {
        {"FD", 'B', 1, "FDC ", "FDC "},    {"FD", 'K', 1, "FDI ", "FDI "},
        {"FDI", 'A', 1, "FDI ", "FDI "},                                    // an X entry serves every FIZ
        {"PLIX", 'K', 1, "PLI ", "PLI "},                                   // 4 characters: the first 3 count
        {"HW  ", 'C', 1, "HWC ", "HWC "},  {"HW", 'X', 1, "HWC ", "HWC "},  // FIZ X: the code's first entry
        {"QQ", 'B', -1, nullptr, nullptr},                                  // only an interior entry
        {"QQ", 'K', 1, "SW  ", "SW  "},    {"QQ", 'X', 1, "SW  ", "SW  "},
        {"QX", 'K', -1, nullptr, nullptr}, {"ACB", 'K', -1, nullptr, nullptr},  // no SI species of that code
        {"A", 'K', -2, nullptr, nullptr},                                       // no volume species
        {"ZZ", 'K', -1, nullptr, nullptr},                                      // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.fiz);
        char si[5] = "????", volume[5] = "????";
        EXPECT_EQ(LookupCurveMapping(list, c.code, c.fiz, si, volume, present), c.result);
        if (c.result == 1) {
            EXPECT_STREQ(si, c.si);
            EXPECT_STREQ(volume, c.volume);
        }
    }
    char si[5], volume[5];
    std::string asked;
    auto absent = [&](const char* code) {
        asked = code;
        return false;
    };
    EXPECT_EQ(LookupCurveMapping(list, "SW", 'K', si, volume, absent), -3);
    EXPECT_EQ(asked.substr(0, 2), "SW");
}

TEST(ConvList, FirstWord) {
    EXPECT_EQ(FirstWord("  fd c"), "fd");
    EXPECT_EQ(FirstWord("\tPL\n"), "PL");
    EXPECT_EQ(FirstWord("SW"), "SW");
    EXPECT_EQ(FirstWord("   "), "");
    EXPECT_EQ(FirstWord(""), "");
}
