/*
 * Checks the plot file format, byte by byte. Bytes, Axes and TwoCurveImage build little-endian
 * images by hand. DecodePlotFile must read these images field for field, and EncodePlotFile must
 * write them back unchanged. Every truncation and each spoiled field must be refused with an exact
 * error text. The PlotFileOnDisk fixture gives each test a fresh temporary folder for
 * Plot::LoadFromFile, SaveToFile and ExportCsv, where a failed load keeps the plot and a failed
 * save keeps the old file. Further tests cover refusals of things that are not plot files, the
 * largest-file constant and default export names.
 */
#include "plot_file.h"
#include "plot_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Little-endian byte builder for hand-made file images.
struct Bytes {
    // The bytes gathered so far. Each helper returns *this so that calls chain.
    std::vector<uint8_t> b;
    // Writes the low byte first. A negative value wraps through the masks, so -1 becomes 0xFF
    // 0xFF, which the refusal cases below depend on.
    Bytes& i16(int v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    // Takes the double's bit pattern and writes it least significant byte first, so the image is
    // little-endian on any host.
    Bytes& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    // A 16-bit length, then the bytes, with no terminator. An empty text is just two zero bytes.
    Bytes& text(const std::string& s) {
        i16(static_cast<int>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// Axes block (version 2) with the given decimals.
Bytes& Axes(Bytes& w, int version = 2) {
    // A version 2 block is the version, eight doubles and four i16, which is 74 bytes. Version 1
    // leaves off the last two i16, so it has no decimals.
    w.i16(version);
    for (double v : {1.0, 200.0, 25.0, 0.0, 0.5, 0.05, 0.0, 1.0}) w.f64(v);
    w.i16(1).i16(0);
    if (version == 2) w.i16(0).i16(2);
    return w;
}

// A plot titled "Stand", two curves; slot 0 is drawn second.
std::vector<uint8_t> TwoCurveImage() {
    Bytes w;
    // File version 1, then the title. The axes block starts at offset 9, so the 74-byte version 2
    // block ends at 82.
    w.i16(1).text("Stand");
    Axes(w);
    w.i16(1).i16(1).i16(0);  // options: grid on, auto-clear off
    // The curve count, at offset 89.
    w.i16(2);
    // Record 0 is version 3 with six texts (34 bytes), which puts its colour at 127 and its run
    // count at 129.
    w.i16(3).text("vol(0)").text("Volume").text("yr").text("m3").text("Age").text("Vol");
    w.i16(0).i16(2);  // colour, runs
    // The first run has 2 points, (10, 1.5) and (20, 2.5). Its count sits at offset 131. The
    // second run has the single point (30, 3.25).
    w.i16(2).f64(10).f64(1.5).f64(20).f64(2.5);
    w.i16(1).f64(30).f64(3.25);
    w.i16(kStyleBar);
    w.i16(3).text("ba(1)").text("").text("").text("").text("").text("");
    // Record 1 has colour 5, no runs and two style flags together.
    w.i16(5).i16(0).i16(static_cast<int>(kStylePoint | kStyleHidden));
    w.i16(1).i16(0);  // record 0 at position 1, record 1 at position 0
    return w.b;
}

TEST(PlotFile, HandMadeImageLoadsAndWritesBackByteForByte) {
    std::vector<uint8_t> image = TwoCurveImage();
    std::string error;
    auto plot = DecodePlotFile(image.data(), image.size(), &error);
    ASSERT_TRUE(plot) << error;
    EXPECT_EQ(plot->title, "Stand");
    EXPECT_EQ(plot->liveAxes.yStep, 0.05);
    EXPECT_EQ(plot->liveAxes.yDecimals, 2);
    EXPECT_EQ(plot->liveAxes.xShowJoinLabel, 1);
    // After a load the requested axes equal the live ones, because the file stores only one axes
    // block.
    EXPECT_EQ(plot->requestedAxes, plot->liveAxes);
    EXPECT_EQ(plot->options, (PlotOptionsBlock{1, 0, 0, 1}));
    ASSERT_EQ(plot->CurveCount(), 2);
    const PlotCurve* a = plot->CurveInSlot(0);
    EXPECT_EQ(a->name, "vol(0)");
    EXPECT_EQ(a->yUnits, "m3");
    ASSERT_EQ(a->runs.size(), 2u);
    EXPECT_EQ(a->runs[0].points[1].y, 2.5);
    EXPECT_EQ(a->runs[1].points[0].x, 30);
    EXPECT_EQ(a->style, kStyleBar);
    const PlotCurve* b = plot->CurveInSlot(1);
    EXPECT_EQ(b->title, "");  // absent texts load as empty ones
    EXPECT_EQ(b->colour, 5);
    EXPECT_EQ(b->style, kStylePoint | kStyleHidden);
    EXPECT_EQ(plot->CurveAtDrawPosition(0), b);
    EXPECT_EQ(plot->CurveAtDrawPosition(1), a);

    auto again = EncodePlotFile(*plot, &error);
    ASSERT_TRUE(again) << error;
    // The encoder reproduces the input exactly, so it normalises no field of this image.
    EXPECT_EQ(*again, image);
}

TEST(PlotFile, EmptyPlotImage) {
    Plot plot;  // no title, default axes
    auto image = EncodePlotFile(plot);
    ASSERT_TRUE(image);
    Bytes w;
    // File version 1, an empty title (length 0) and axes version 2.
    w.i16(1).i16(0).i16(2);
    for (double v : {0.0, 250.0, 25.0, 0.0, 1000.0, 100.0, 0.0, 0.0}) w.f64(v);
    // Four axes i16, three option i16, then the curve count 0. With no curves no drawing order
    // follows, so 6 + 64 + 16 = 86 bytes.
    w.i16(0).i16(0).i16(0).i16(0).i16(1).i16(1).i16(1).i16(0);
    EXPECT_EQ(*image, w.b);
    EXPECT_EQ(image->size(), 86u);
    auto back = DecodePlotFile(image->data(), image->size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "");
    EXPECT_EQ(back->liveAxes, plot.liveAxes);
}

TEST(PlotFile, OlderVersionsAreRead) {
    Bytes w;
    w.i16(1).text("Old");
    // The version 1 axes carry no decimals, so yDecimals loads as 0.
    Axes(w, 1);
    w.i16(1).i16(0).i16(1).i16(2);
    // A version 1 record has five texts and no title of its own, and its title loads from the
    // name. Neither this record nor the version 2 record below stores a style, so both load as
    // kStyleLine.
    w.i16(1).text("first").text("").text("").text("").text("").i16(2).i16(0);  // v1: no title
    w.i16(2).text("second").text("Second").text("").text("").text("").text("").i16(3).i16(0);
    w.i16(0).i16(1);
    auto plot = DecodePlotFile(w.b.data(), w.b.size());
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->liveAxes.yDecimals, 0);
    EXPECT_EQ(plot->CurveInSlot(0)->title, "first");
    EXPECT_EQ(plot->CurveInSlot(0)->style, kStyleLine);
    EXPECT_EQ(plot->CurveInSlot(1)->title, "Second");
    EXPECT_EQ(plot->CurveInSlot(1)->style, kStyleLine);
}

TEST(PlotFile, EveryTruncationIsRefused) {
    std::vector<uint8_t> image = TwoCurveImage();
    // Every proper prefix, the empty one included, must give the same message.
    for (std::size_t n = 0; n < image.size(); ++n) {
        std::string error;
        EXPECT_FALSE(DecodePlotFile(image.data(), n, &error)) << n;
        EXPECT_EQ(error, "the file is truncated") << n;
    }
}

TEST(PlotFile, InconsistentImagesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    };
    // Offsets in TwoCurveImage: options at 83, n at 89, record 0 at 91 with
    // its colour at 127 and run count at 129; the last two
    // i16 are the draw order.
    const std::vector<uint8_t> good = TwoCurveImage();
    // Overwrites one little-endian i16 in place, at the given offset.
    auto at = [](std::vector<uint8_t>& b, std::size_t off, int v) {
        b[off] = static_cast<uint8_t>(v & 0xFF);
        b[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    // end - 2 is the last i16, record 1's drawing position (0). Setting it to 1 repeats record 0's
    // position, and 2 is past the two curves.
    std::size_t end = good.size();
    std::vector<Case> cases{
        {"file version", [&](auto& b) { at(b, 0, 2); }, "unknown file version 2"},
        {"axes version", [&](auto& b) { at(b, 9, 3); }, "unknown axes version 3"},
        {"options version", [&](auto& b) { at(b, 83, 0); }, "unknown options version 0"},
        {"nine curves", [&](auto& b) { at(b, 89, 9); }, "the file holds 9 curves; a graph has at most 8"},
        {"negative count", [&](auto& b) { at(b, 89, -1); }, "the file holds -1 curves; a graph has at most 8"},
        {"curve version", [&](auto& b) { at(b, 91, 4); }, "unknown curve version 4"},
        {"colour 8", [&](auto& b) { at(b, 127, 8); }, "curve 1 has colour 8 outside 0..7"},
        {"colour -1", [&](auto& b) { at(b, 127, -1); }, "curve 1 has colour -1 outside 0..7"},
        {"empty run", [&](auto& b) { at(b, 131, 0); }, "curve 1 holds an empty run"},
        {"runs past the end", [&](auto& b) { at(b, 129, 60000); }, "the file is truncated"},
        {"draw order repeated", [&](auto& b) { at(b, end - 2, 1); }, "the drawing order is not valid"},
        {"draw order out of range", [&](auto& b) { at(b, end - 2, 2); }, "the drawing order is not valid"},
    };
    // Each case spoils a fresh copy of the good image, so the cases do not affect each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        c.spoil(b);
        std::string error;
        EXPECT_FALSE(DecodePlotFile(b.data(), b.size(), &error));
        EXPECT_EQ(error, c.reason);
    }
}

class PlotFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "plotfile-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so it needs the string's writable
        // data.
        const char* made = ::mkdtemp(tmpl.data());
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of TearDown.
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::vector<uint8_t> Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        // A missing file reads as an empty vector.
        return {std::istreambuf_iterator<char>(f), {}};
    }
    void Write(const std::string& path, const std::vector<uint8_t>& b) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    std::string dir;
};

TEST_F(PlotFileOnDisk, SaveLoadRoundTripAndReadOnlyFiles) {
    std::string path = dir + "/graph.plt";
    Write(path, TwoCurveImage());
    ::chmod(path.c_str(), 0444);
    Plot plot;
    std::string error;
    ASSERT_TRUE(plot.LoadFromFile(path, &error)) << error;  // read-only files open
    // The copy still matches the hand-made image although these two options were changed.
    plot.options.forceScales = 1;
    plot.options.autoRange = 0;
    std::string copy = dir + "/copy.plt";
    ASSERT_TRUE(plot.SaveToFile(copy, &error)) << error;
    EXPECT_EQ(Read(copy), TwoCurveImage());
    Plot back;
    ASSERT_TRUE(back.LoadFromFile(copy));
    EXPECT_EQ(back.options.forceScales, 0);  // not stored: reset on load
    EXPECT_EQ(back.options.autoRange, 1);
}

TEST_F(PlotFileOnDisk, FailedSaveKeepsTheOldFile) {
    std::string path = dir + "/graph.plt";
    Write(path, TwoCurveImage());
    Plot plot;
    // 70000 bytes cannot fit the 16-bit length, so encoding fails before the file is touched.
    plot.SetTitle(std::string(70000, 't'));
    std::string error;
    EXPECT_FALSE(plot.SaveToFile(path, &error));
    EXPECT_EQ(error, "the graph title is longer than 65535 bytes");
    EXPECT_EQ(Read(path), TwoCurveImage());
    // A save into a folder that does not exist fails with a message.
    EXPECT_FALSE(Plot().SaveToFile(dir + "/missing/graph.plt", &error));
    EXPECT_FALSE(error.empty());
    // Nothing is left behind beside the file, not even a hidden temporary.
    std::vector<std::string> entries;
    // The folder must hold only the original file after the two failed saves.
    for (const auto& e : std::filesystem::directory_iterator(dir)) entries.push_back(e.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"graph.plt"});
}

TEST_F(PlotFileOnDisk, CorruptOrMissingFileLoadsNothing) {
    std::string path = dir + "/bad.plt";
    std::vector<uint8_t> b = TwoCurveImage();
    // One byte short of a valid image.
    b.resize(b.size() - 1);
    Write(path, b);
    Plot plot;
    plot.SetTitle(std::string("kept"));
    std::string error;
    EXPECT_FALSE(plot.LoadFromFile(path, &error));
    EXPECT_EQ(error, "the file is truncated");
    // The failed load left the plot's title as it was.
    EXPECT_EQ(plot.title, "kept");
    EXPECT_FALSE(plot.LoadFromFile(dir + "/none.plt", &error));
    EXPECT_EQ(UnableToOpenMessage("/x/bad.plt"), "Unable to open '/x/bad.plt'");
}

// The largest file the layout can hold, by hand: the header 2 + (2 + 65535)
// + 2 + 64 + 8 + 2 + 4 + 2 = 65621 bytes; a curve 2 + 6 x 65537 + 2 + 2 +
// 65535 x (2 + 65535 x 16) + 2 = 68,717,903,900 bytes; eight of them and 16
// bytes of drawing order.
TEST(PlotFileLimits, LargestFileIsWhatTheLayoutHolds) {
    // 68717903900 is too large for 32 bits, so the sum is done in a 64-bit unsigned type.
    EXPECT_EQ(kLargestPlotFile, 65621u + 8u * 68717903900u + 16u);
    EXPECT_EQ(kLargestPlotFile, 549743296837u);
}

// The peak memory of this process, in KiB.
long PeakKiB() {
    struct rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    // The high-water mark of resident memory never decreases, so a difference between two readings
    // measures growth in between.
    return use.ru_maxrss;
}

// Files that are no plot file are refused at once with what they are, the
// plot kept: a FIFO no one writes to (never waited on), a folder, a file
// larger than the layout holds, and a large file of zeros (refused at its
// first field, read no further).
TEST_F(PlotFileOnDisk, NoPlotFileIsWaitedOnOrReadWhole) {
    const std::string fifo = dir + "/pipe.plt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir + "/folder.plt";
    std::filesystem::create_directory(folder);
    // A socket named like a plot file (bound, never listened on).
    const std::string socketPath = dir + "/socket.plt";
    // The socket is closed after bind, but its file stays in the folder.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    const std::string huge = dir + "/huge.plt";
    const std::string zeros = dir + "/zeros.plt";
    // Sparse: their sizes take no room on the disk.
    auto sparse = [](const std::string& path, uint64_t size) {
        // Creates an empty file and then extends it with truncate, so the size is set without data
        // being written.
        std::ofstream{path};
        return ::truncate(path.c_str(), static_cast<off_t>(size));
    };
    // One byte over kLargestPlotFile.
    ASSERT_EQ(sparse(huge, kLargestPlotFile + 1), 0);
    // 3 GiB of zeros.
    ASSERT_EQ(sparse(zeros, uint64_t{3} << 30), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {fifo, "it is a FIFO (named pipe), not a plot file"},
        {folder, "it is a folder, not a plot file"},
        {socketPath, "it is a socket, not a plot file"},
        {huge, "it is 549743296838 bytes, more than the largest plot file (549743296837 bytes)"},
        {zeros, "unknown file version 0"},
    };
    const long peakBefore = PeakKiB();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Plot plot;
        plot.SetTitle(std::string("kept"));
        std::string error;
        // Loading on another thread lets the test notice a load that blocks, for example an open
        // that waits on the FIFO.
        auto load = std::async(std::launch::async, [&] { return plot.LoadFromFile(c.path, &error); });
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Held by the file: a writer lets the load go so the test can end.
            const int w = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) ::close(w);
            load.wait();
            ADD_FAILURE() << "the load waited on the file";
            continue;
        }
        EXPECT_FALSE(load.get());
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(plot.title, "kept");
    }
    // Not the 3 GiB of zeros, nor a large part of them, held in memory.
    EXPECT_LT(PeakKiB() - peakBefore, 64 * 1024);
}

TEST_F(PlotFileOnDisk, CsvExport) {
    std::vector<uint8_t> image = TwoCurveImage();
    auto plot = DecodePlotFile(image.data(), image.size());
    ASSERT_TRUE(plot);
    plot->CurveInSlot(0)->title = std::string("Vol, gross");
    plot->CurveInSlot(0)->xUnits = std::nullopt;
    plot->CurveInSlot(1)->runs.clear();  // drawn first, but has no runs
    // Decimal commas must not appear whatever the user's locale.
    const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::string path = dir + "/plot.csv";
    std::string error;
    ASSERT_TRUE(plot->ExportCsv(path, &error)) << error;
    if (old) std::setlocale(LC_ALL, "C");
    // The comma in the title becomes an underscore. Each run gives an x row (empty units, since
    // xUnits was cleared, then the x label) and a y row (m3, then the y label). Values are printed
    // with six decimals and rows end in CRLF. Curve b, drawn first, has no runs and gives no rows.
    std::string expected =
        "Vol_ gross,,Age,10.000000,20.000000\r\n"
        "Vol_ gross,m3,Vol,1.500000,2.500000\r\n"
        "Vol_ gross,,Age,30.000000\r\n"
        "Vol_ gross,m3,Vol,3.250000\r\n";
    std::vector<uint8_t> got = Read(path);
    EXPECT_EQ(std::string(got.begin(), got.end()), expected);
    // Export into a folder that does not exist fails.
    EXPECT_FALSE(plot->ExportCsv(dir + "/missing/plot.csv", &error));
}

TEST(PlotFile, DefaultExportNames) {
    // The folder and extension of the path are dropped and the new extension added. An empty path
    // gives "Plot".
    EXPECT_EQ(DefaultExportName("/home/u/Stand 1.plt", "csv"), "Stand 1.csv");
    EXPECT_EQ(DefaultExportName("", "bmp"), "Plot.bmp");
}

}  // namespace
