// Field readers of the input lines and the text-mode files of the run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "batch_text.h"
#include "comma_locale.h"
#include "process_waits.h"
#include "text_lines.h"

// Every test of this program runs in a user's locale that writes decimal
// commas, as the window program's process is once Qt has set it.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

namespace {

ColumnRange R(int start, int end) {
    return ColumnRange{1, static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)};
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FieldTextTest, BoundsAreChecked) {
    const std::string line = "ABCDEFGH";
    EXPECT_EQ(FieldText(line, R(0, 2)), "ABC");
    EXPECT_EQ(FieldText(line, R(6, 20)), "GH");  // past the line end: cut
    EXPECT_EQ(FieldText(line, R(10, 12)), "");   // wholly past the end
    EXPECT_EQ(FieldText(line, R(-1, -1)), "");   // the unused pattern
    EXPECT_EQ(FieldText(line, R(-1, 3)), "");    // start below 0
    EXPECT_EQ(FieldText(line, R(4, 2)), "");     // end before start
    EXPECT_EQ(FieldLetter("  p", R(2, 2)).letter, 'P');
    EXPECT_EQ(FieldLetter("  p", R(-1, -1)).letter, '\0');
}

// A letter field's letter is its first character that is not a blank;
// what follows it is told, as what follows a number is.
TEST(FieldTextTest, ALetterAfterBlanksAndTextAfterALetter) {
    using appkit::FileRead;
    const struct Case {
        const char* line;
        ColumnRange range;
        char letter;
        FileRead read;
        const char* text;
    } cases[] = {
        {"xx c", R(2, 3), 'C', FileRead::Whole, "c"},     {"x   s", R(1, 4), 'S', FileRead::Whole, "s"},
        {"xC  x", R(1, 3), 'C', FileRead::Whole, "C"},    {"x\tI", R(1, 2), 'I', FileRead::Whole, "I"},
        {"xCX", R(1, 2), 'C', FileRead::MoreAfter, "CX"}, {"x C X ", R(1, 5), 'C', FileRead::MoreAfter, "C X"},
        {"x   ", R(1, 3), ' ', FileRead::Whole, ""},      {"x", R(3, 4), '\0', FileRead::Whole, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LetterRead l = FieldLetter(c.line, c.range);
        EXPECT_EQ(l.letter, c.letter);
        EXPECT_EQ(l.read, c.read);
        EXPECT_EQ(l.text, c.text);
    }
}

// The letter fields (zone, site class, regeneration) take small letters in
// every locale: under Turkish the C library's toupper leaves 'i' alone.
TEST(FieldTextTest, LettersInCapitalsUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    const std::string line = "i g n c p m";
    const char want[] = {'I', 'G', 'N', 'C', 'P', 'M'};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(FieldLetter(line, R(2 * k, 2 * k)).letter, want[k]) << k;
}

TEST(FieldNumberTest, OutcomeValueAndWhatTheReaderFound) {
    using appkit::FileRead;
    constexpr FieldOutcome N = FieldOutcome::Number, B = FieldOutcome::Blank, I = FieldOutcome::Invalid;
    struct Case {
        const char* text;
        FieldOutcome real;
        FileRead realRead;
        float value;  // starting value 7
        FieldOutcome whole;
        FileRead wholeRead;
        long asLong;
        int asInt;  // starting value 9
    };
    const Case cases[] = {
        {"  12.5 ", N, FileRead::Whole, 12.5f, N, FileRead::MoreAfter, 12, 12},
        {"-3", N, FileRead::Whole, -3, N, FileRead::Whole, -3, -3},
        {"+4x", N, FileRead::MoreAfter, 4, N, FileRead::MoreAfter, 4, 4},
        {"     ", B, FileRead::Whole, 7, B, FileRead::Whole, 0, 9},  // blank keeps the value, %ld gives 0
        {"", B, FileRead::Whole, 7, B, FileRead::Whole, 0, 9},
        {"  abc", I, FileRead::NoNumber, 0, I, FileRead::NoNumber, 0, 0},  // no number gives 0
        {"1e2", N, FileRead::Whole, 100, N, FileRead::MoreAfter, 1, 1},
        {".5", N, FileRead::Whole, 0.5f, I, FileRead::NoNumber, 0, 0},
        // The number at the start of the columns, in the C form only; what
        // follows it is told.
        {"32,5", N, FileRead::MoreAfter, 32, N, FileRead::MoreAfter, 32, 32},
        {"32.5xyz", N, FileRead::MoreAfter, 32.5f, N, FileRead::MoreAfter, 32, 32},
        {"2.5", N, FileRead::Whole, 2.5f, N, FileRead::MoreAfter, 2, 2},
        {"  12 3.5x", N, FileRead::MoreAfter, 12, N, FileRead::MoreAfter, 12, 12},
        {"-5", N, FileRead::Whole, -5, N, FileRead::Whole, -5, -5},
        {"-$5", I, FileRead::NoNumber, 0, I, FileRead::NoNumber, 0, 0},
        {"+-5", I, FileRead::NoNumber, 0, I, FileRead::NoNumber, 0, 0},
        {"nan", I, FileRead::NoNumber, 0, I, FileRead::NoNumber, 0, 0},
        {"-inf", I, FileRead::NoNumber, 0, I, FileRead::NoNumber, 0, 0},
        {"0x1A", N, FileRead::MoreAfter, 0, N, FileRead::MoreAfter, 0, 0},
        // Beyond the field's type: never another number. 4294967298 is
        // 2^32 + 2, which a 32-bit int would wrap to 2.
        {"1e39", I, FileRead::OutOfRange, 0, N, FileRead::MoreAfter, 1, 1},   // beyond a float
        {"1e400", I, FileRead::OutOfRange, 0, N, FileRead::MoreAfter, 1, 1},  // beyond a double
        {"4294967298", N, FileRead::Whole, 4294967298.0f, N, FileRead::Whole, 4294967298L, 0},
        {"2147483648", N, FileRead::Whole, 2147483648.0f, N, FileRead::Whole, 2147483648L, 0},
        {"-2147483648", N, FileRead::Whole, -2147483648.0f, N, FileRead::Whole, -2147483648L, -2147483647 - 1},
        {"99999999999999999999", N, FileRead::MoreAfter, 9999999999999999999.0f, I, FileRead::OutOfRange, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string line = c.text;
        const ColumnRange r = R(0, line.empty() ? 0 : static_cast<int>(line.size()) - 1);
        float v = 7;
        const FieldRead real = FieldFloat(line, r, v);
        EXPECT_EQ(real.outcome, c.real) << c.text;
        EXPECT_EQ(real.read, c.realRead) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        long asLong = 5;
        const FieldRead whole = FieldLong(line, r, asLong);
        EXPECT_EQ(whole.outcome, c.whole) << c.text;
        EXPECT_EQ(whole.read, c.wholeRead) << c.text;
        EXPECT_EQ(asLong, c.asLong) << c.text;
        int asInt = 9;
        const FieldRead small = FieldInt(line, r, asInt);
        EXPECT_EQ(asInt, c.asInt) << c.text;
        // A whole number beyond an int is no number of the field.
        const bool beyondInt = whole.outcome == N && (c.asLong > 2147483647L || c.asLong < -2147483647L - 1);
        EXPECT_EQ(small.outcome, beyondInt ? I : c.whole) << c.text;
        EXPECT_EQ(small.read, beyondInt ? FileRead::OutOfRange : c.wholeRead) << c.text;
    }
    // The text the messages name: the field without the blanks around it.
    float f = 1;
    EXPECT_EQ(FieldFloat("ab 32,5  cd", R(2, 8), f).text, "32,5");
    // Only the first 19 characters are read; a number that goes on past
    // them has more after it.
    EXPECT_EQ(FieldFloat(std::string(19, ' ') + "5", R(0, 30), f).outcome, FieldOutcome::Blank);
    const FieldRead longNumber = FieldFloat("1234567890123456789012", R(0, 30), f);
    EXPECT_EQ(longNumber.outcome, FieldOutcome::Number);
    EXPECT_EQ(longNumber.read, FileRead::MoreAfter);
    EXPECT_FLOAT_EQ(f, 1234567890123456789.0f);
}

TEST(TextFileTest, LineFeedsBecomeCrLfAndCrLfBecomesCrCrLf) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_textfile_test_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    {
        TextFileBuf buf;
        ASSERT_TRUE(buf.Open(path, "w"));
        std::ostream os(&buf);
        os << "a\n"
           << "b\r\n"
           << "c";
        EXPECT_TRUE(buf.Close());
    }
    EXPECT_EQ(ReadAll(path), "a\r\nb\r\r\nc");
    {
        TextFileBuf buf;
        ASSERT_TRUE(buf.Open(path, "a"));
        std::ostream os(&buf);
        os << "\n";
        EXPECT_TRUE(buf.Close());
    }
    EXPECT_EQ(ReadAll(path), "a\r\nb\r\r\nc\r\n");
    std::remove(path.c_str());
}

// Writes of any length, across the 64 kB buffer and with line ends at its
// edge, reach the file with every LF turned into CR LF.
TEST(TextFileTest, LongWritesAcrossTheBufferKeepEveryLineEnd) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_textfile_long_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::string text, expected;
    for (int i = 0; i < 70000; ++i) {
        const char c = (i % 7 == 0 || (i > 65530 && i < 65540)) ? '\n' : static_cast<char>('a' + i % 26);
        text += c;
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    {
        TextFileBuf buf;
        ASSERT_TRUE(buf.Open(path, "w"));
        std::ostream os(&buf);
        os.write(text.data(), 65535);  // the buffer's last byte is the CR of an LF
        os << text.substr(65535, 10);
        os.write(text.data() + 65545, static_cast<std::streamsize>(text.size() - 65545));
        EXPECT_TRUE(buf.Close());
    }
    EXPECT_EQ(ReadAll(path), expected);
    std::remove(path.c_str());
}

// A flush hands the bytes to the file, unless flushes are held; then they
// arrive at the close.
TEST(TextFileTest, HeldFlushesWaitForTheClose) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_textfile_held_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    for (const bool hold : {false, true}) {
        TextFileBuf buf;
        ASSERT_TRUE(buf.Open(path, "w"));
        buf.HoldFlushes(hold);
        std::ostream os(&buf);
        os << "record\n";
        os.flush();
        EXPECT_EQ(ReadAll(path), hold ? "" : "record\r\n") << hold;
        EXPECT_TRUE(buf.Close());
        EXPECT_EQ(ReadAll(path), "record\r\n");
    }
    std::remove(path.c_str());
}

// The process may write no file longer than 4 bytes (/dev/full, an
// output a user may name, fails the same way).
TEST(TextFileTest, AFailedWriteIsReported) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("text_file_full_" + std::to_string(::getpid()))).string();
    TextFileBuf buf;
    ASSERT_TRUE(buf.Open(path, "w"));
    std::ostream os(&buf);
    os << "text\n";
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit tiny = old;
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    const bool closed = buf.Close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    std::filesystem::remove(path);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(buf.Failed());
}

TEST(BatchFormatTest, InputTextIsNeverAFormat) {
    // Texts from the input travel as arguments only.
    EXPECT_EQ(BatchFormat("%s", "%s%n%d"), "%s%n%d");
    EXPECT_EQ(BatchFormat("%-12.12s|", "ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL|");
    EXPECT_EQ(BatchFormat("%s", std::string(1000, 'x').c_str()).size(), 1000u);
}

// A reader whose wait says stop ends there: the half line that came before
// the stop is no line, and no read is tried again. (Should the stop be
// ignored, the tenth wait closes the writer, which ends the reading: the
// test fails at once, never hangs.)
TEST(TextLineReaderTest, AStoppedWaitEndsTheReadingWithoutItsHalfLine) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const std::string text = "whole line\nhalf a li";
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    std::FILE* in = ::fdopen(fds[0], "rb");
    ASSERT_NE(in, nullptr);
    int waits = 0;
    TextLineReader reader(in, 254);
    reader.SetWait([&] {
        if (++waits == 10) {
            ::close(fds[1]);
            fds[1] = -1;
        }
        return waits < 3;  // the third wait stops the reading
    });
    std::string line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "whole line");
    EXPECT_FALSE(reader.Next(line)) << line;
    EXPECT_TRUE(reader.Stopped());
    EXPECT_FALSE(reader.Error());
    EXPECT_EQ(waits, 3);
    EXPECT_FALSE(reader.Next(line));  // stopped stays stopped
    EXPECT_EQ(waits, 3);
    std::fclose(in);
    if (fds[1] >= 0) ::close(fds[1]);
}

// A wait for a pipe's bytes sleeps: without a window it spins no processor
// until the bytes come (they are written once the waiting thread sleeps in
// its poll); with one it asks the window every 50 ms, never sooner, until
// they come (here written at the sixth ask).
TEST(TextLineReaderTest, AWaitForBytesSleepsUntilTheyCome) {
    auto threadSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const std::string task = "/proc/self/task/" + std::to_string(::gettid());
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "with a window" : "without a window");
        int fds[2] = {-1, -1};
        ASSERT_EQ(::pipe(fds), 0);
        std::thread writer;
        if (!window) {
            writer = std::thread([&] {
                // Within a minute; the byte comes all the same.
                bgrovatest::HoldsWithin(60, [&] { return bgrovatest::SleepsInPoll(task); });
                (void)!::write(fds[1], "x", 1);
            });
        }
        int asked = 0;
        std::vector<std::chrono::steady_clock::time_point> asks;
        const double cpu = threadSeconds();
        const bool came = window ? WaitForBytes(fds[0],
                                                [&] {
                                                    asks.push_back(std::chrono::steady_clock::now());
                                                    if (++asked == 6) (void)!::write(fds[1], "x", 1);
                                                    return true;
                                                })
                                 : WaitForBytes(fds[0], nullptr);
        const double spent = threadSeconds() - cpu;
        if (writer.joinable()) writer.join();
        EXPECT_TRUE(came);
        EXPECT_LT(spent, 0.1) << "the wait spun a processor";
        if (window) {
            EXPECT_EQ(asked, 6);
            for (std::size_t k = 1; k < asks.size(); ++k)
                EXPECT_GE(asks[k] - asks[k - 1], std::chrono::milliseconds(45)) << "ask " << k + 1;
        }
        ::close(fds[0]);
        ::close(fds[1]);
    }
}

// Every line end form, a CR LF split across the reader's 64 KiB buffer,
// and a long line cut with its rest passed over.
TEST(TextLineReaderTest, LineEndsAndLimits) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string pad(65535 - 2, 'x');  // "a\n" + pad puts the next CR at byte 65535
    const Case cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\rc", {"a", "b", "c"}},
        {"mixed and blank", "a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
        {"no end", "abc", {"abc"}},
        {"cut", "abcdefgh\r\nij", {"abcde", "ij"}},
        {"CR LF across the buffer", "a\n" + pad + "\r\nb", {"a", pad.substr(0, 5), "b"}},
        // A UTF-8 byte-order mark that an editor wrote: only at the start.
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "ab\nc",
         {"ab", "c"}},
        {"mark alone", "\xEF\xBB\xBF", {}},
        {"part of a mark", "\xEF\xBBx\n", {"\xEF\xBBx"}},
        {"mark past the start",
         "a\n\xEF\xBB\xBF"
         "b",
         {"a",
          "\xEF\xBB\xBF"
          "b"}},
    };
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_text_lines_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        TextLineReader reader(f, 5);
        std::vector<std::string> got;
        std::string line;
        while (reader.Next(line)) got.push_back(line);
        std::fclose(f);
        EXPECT_EQ(got, c.lines) << c.name;
        EXPECT_FALSE(reader.Error());
    }
    std::filesystem::remove(path);
}

// The first line of a file with a byte-order mark starts after it, so that
// a reader started there (a worker) reads the same line.
TEST(TextLineReaderTest, TheFirstLineStartsAfterAByteOrderMark) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_text_lines_bom_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF"
                                             "T1 FD\nT2 PL\n";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TextLineReader reader(f, 100);
    std::string line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "T1 FD");
    EXPECT_EQ(reader.LineStart(), 3u);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(reader.LineStart(), 9u);
    std::fclose(f);
    std::filesystem::remove(path);
}

// A byte-order mark is passed over only at the start of the file: a reader
// started at a later line that begins with those bytes (a worker's share)
// reads them as the one-process reader does, as part of the line.
TEST(TextLineReaderTest, AShareStartingAtALineThatBeginsWithAMarkKeepsIt) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_text_lines_share_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::ofstream(path, std::ios::binary) << "a\n\xEF\xBB\xBF"
                                             "b\nc\n";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::fseeko(f, 2, SEEK_SET), 0);
    TextLineReader reader(f, 100, 2);
    std::string line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line,
              "\xEF\xBB\xBF"
              "b");
    EXPECT_EQ(reader.LineStart(), 2u);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "c");
    EXPECT_EQ(reader.LineStart(), 7u);
    std::fclose(f);
    std::filesystem::remove(path);
}

// A reader started at the offset where a line starts reads the lines from
// that one on, whatever the line ends (the worker processes start there).
TEST(TextLineReaderTest, ReadingOnFromALineStart) {
    const std::string pad(65535 - 12, 'x');  // the CR after it is the buffer's last byte
    const std::string text = "a\r\nbb\rc\n\n" + std::string("d\r") + "\n" + pad + "\r\ne\rf";
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bgrova_text_lines_from_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::ofstream(path, std::ios::binary) << text;
    std::vector<std::string> lines;
    std::vector<std::uint64_t> starts;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        TextLineReader reader(f, 1000);
        std::string line;
        while (reader.Next(line)) {
            lines.push_back(line.substr(0, 3));
            starts.push_back(reader.LineStart());
        }
        std::fclose(f);
    }
    ASSERT_EQ(lines.size(), 8u);
    // By hand: a|bb|c||d|pad|e|f.
    EXPECT_EQ(starts, (std::vector<std::uint64_t>{0, 3, 6, 8, 9, 12, 12 + pad.size() + 2, 12 + pad.size() + 4}));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::fseeko(f, static_cast<off_t>(starts[k]), SEEK_SET), 0);
        TextLineReader reader(f, 1000, starts[k]);
        std::vector<std::string> rest;
        std::vector<std::uint64_t> restStarts;
        std::string line;
        while (reader.Next(line)) {
            rest.push_back(line.substr(0, 3));
            restStarts.push_back(reader.LineStart());
        }
        std::fclose(f);
        EXPECT_EQ(rest, std::vector<std::string>(lines.begin() + static_cast<long>(k), lines.end())) << k;
        EXPECT_EQ(restStarts, std::vector<std::uint64_t>(starts.begin() + static_cast<long>(k), starts.end())) << k;
    }
    std::filesystem::remove(path);
}

}  // namespace
