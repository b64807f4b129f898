/*
 * Converts a Plot to and from its binary file and a CSV text, and reads and writes those files.
 * The binary image is a little-endian run of versioned blocks: file version and title, axes,
 * options, the curves in slot order, then each slot's draw position. Writer appends to a byte
 * vector and records a message for the first text it cannot store. Reader serves the same fields
 * from memory or from a descriptor, and DecodeFrom checks each field as it arrives, so any refusal
 * returns a message and no Plot.
 */
#include "plot_file.h"

#include "fileio.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Fills the next slot, taking ownership, and appends the curve to the draw order, which DecodeFrom
// later replaces. DecodeFrom checks the curve count first, so it calls this at most kSlots times.
struct PlotFileAccess {
    static void Append(Plot& plot, std::unique_ptr<PlotCurve> curve) {
        PlotCurve* raw = curve.get();
        plot.slots_[static_cast<std::size_t>(plot.count_++)] = std::move(curve);
        plot.drawOrder_.push_back(raw);
    }
};

namespace {

// These are the versions written. DecodeFrom also reads axes version 1, which has no decimals, and
// curve versions 1 and 2, which have no style; version 1 also has no title.
constexpr int16_t kFileVersion = 1;
constexpr int16_t kAxesVersion = 2;
constexpr int16_t kOptionsVersion = 1;
constexpr int16_t kCurveVersion = 3;

class Writer {
public:
    std::vector<uint8_t> out;
    std::string error;
    // Every value is written low byte first; a signed value goes out as its two's-complement 16
    // bits.
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Writes the double's bit pattern, low byte first, and Reader::F64 reverses it, so every
    // value, NaN and infinities included, reads back bit for bit.
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    bool Text(const PlotText& t, const char* what) {
        // An absent text and an empty one are both written as length 0 and both read back as a
        // present, empty string.
        std::size_t n = t ? t->size() : 0;
        if (n > 0xFFFF) {
            error = std::string(what) + " is longer than 65535 bytes";
            return false;
        }
        U16(static_cast<uint16_t>(n));
        if (n) out.insert(out.end(), t->begin(), t->end());
        return true;
    }
};

// Reads an image held in memory, or a file through its descriptor a piece at
// a time as the fields ask for it: a file that is not a plot is refused at
// its first bad field, whatever its size, and a plot file takes no more
// memory than its plot.
class Reader {
public:
    // Over memory the whole image is the view from the start, and fd_ stays -1, so Have never
    // refills.
    Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n), total_(n) {}
    // Over a file the view starts empty and total_ is the size from fstat; bytes are read only
    // when a field needs them.
    Reader(int fd, uint64_t size) : total_(size), fd_(fd) {}
    // ok falls to false on the first failed read and stays false, so callers may read several
    // fields and test once. readError and readErrno tell whether that failure came from read
    // itself.
    bool ok = true;
    bool readError = false;
    int readErrno = 0;
    uint64_t Left() const { return total_ - (base_ + pos_); }
    uint16_t U16() {
        // Returns 0 on failure; callers test ok before trusting the value.
        if (!Have(2)) return Fail();
        uint16_t v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    double F64() {
        if (!Have(8)) return Fail();
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p_[pos_ + i]) << (8 * i);
        pos_ += 8;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string Text() {
        std::size_t len = U16();
        // A failed length read leaves ok false, and a length longer than what remains also fails;
        // either way an empty string is returned.
        if (!ok || !Have(len)) {
            Fail();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return s;
    }

private:
    // Whether k more bytes are there, reading them from the file if need be.
    bool Have(std::size_t k) {
        // pos_ never passes n_, since every read advances only by what Have confirmed.
        if (n_ - pos_ >= k) return true;
        // A memory image cannot grow, and a file is never read past the size it had when opened.
        if (fd_ < 0 || Left() < k) return false;
        return Refill(k);
    }
    bool Refill(std::size_t k) {
        // Unread bytes of the view move to the front of the new buffer. At least 64 KiB (or k if
        // larger) is requested, never more than remains. Example: 10 bytes unread, k 8, 200000
        // left: a 65536-byte buffer, its first 10 bytes copied.
        std::vector<uint8_t> next(p_ + pos_, p_ + n_);
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(Left(), std::max<std::size_t>(k, 65536)));
        const std::size_t kept = next.size();
        next.resize(want);
        std::size_t got = kept;
        while (got < want) {
            const ssize_t r = ::read(fd_, next.data() + got, want - got);
            // An interrupted read is retried. A read of zero bytes means the file ended before its
            // recorded size, which is not counted as a read error.
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // Shorter than it was when it was opened, or unreadable.
                readError = r < 0;
                readErrno = errno;
                return false;
            }
            got += static_cast<std::size_t>(r);
        }
        // The new buffer begins at the old view's byte pos_, so base_ moves by pos_.
        base_ += pos_;
        buffer_ = std::move(next);
        p_ = buffer_.data();
        n_ = buffer_.size();
        pos_ = 0;
        return true;
    }
    // Leaves the reader empty at the point reached: total_ shrinks to base_, so Left() is 0 and
    // every later Have fails at once without touching the file. The 0 returned also becomes 0.0
    // for F64.
    uint16_t Fail() {
        ok = false;
        base_ += n_;
        pos_ = 0;
        n_ = 0;
        total_ = base_;
        return 0;
    }
    const uint8_t* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t pos_ = 0;
    uint64_t base_ = 0;  // the offset in the image of p_[0]
    uint64_t total_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;
};

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

// Fields go out in the order DecodeFrom reads them. A text over 65535 bytes, a colour outside
// 0..kPlotColours-1, or more than 65535 runs refuses the whole plot with a message and no bytes.
std::optional<std::vector<uint8_t>> EncodePlotFile(const Plot& plot, std::string* error) {
    Writer w;
    w.I16(kFileVersion);
    if (!w.Text(plot.title, "the graph title")) {
        SetError(error, w.error);
        return std::nullopt;
    }
    const PlotAxisBlock& a = plot.liveAxes;
    w.I16(kAxesVersion);
    // Only the live axes are saved; loading puts them into both the requested and the live axes.
    for (double v : {a.xFrom, a.xTo, a.xStep, a.yFrom, a.yTo, a.yStep, a.xAxisAtY, a.yAxisAtX}) w.F64(v);
    w.I16(a.xShowJoinLabel);
    w.I16(a.yShowJoinLabel);
    w.I16(a.xDecimals);
    w.I16(a.yDecimals);
    w.I16(kOptionsVersion);
    w.I16(plot.options.showGridlines);
    w.I16(plot.options.autoClear);
    int n = plot.CurveCount();
    w.I16(static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) {
        const PlotCurve* c = plot.CurveInSlot(i);
        w.I16(kCurveVersion);
        const std::string which = "a text of curve " + std::to_string(i + 1);
        for (const PlotText* t : {&c->name, &c->title, &c->xUnits, &c->yUnits, &c->xLabel, &c->yLabel})
            if (!w.Text(*t, which.c_str())) {
                SetError(error, w.error);
                return std::nullopt;
            }
        if (c->colour < 0 || c->colour >= kPlotColours) {
            SetError(error, "curve " + std::to_string(i + 1) + " has no valid colour");
            return std::nullopt;
        }
        w.I16(c->colour);
        if (c->runs.size() > 0xFFFF) {
            SetError(error, "curve " + std::to_string(i + 1) + " has more than 65535 runs");
            return std::nullopt;
        }
        w.U16(static_cast<uint16_t>(c->runs.size()));
        for (const Curve& run : c->runs) {
            w.U16(run.Count());
            for (const PlotPoint& pt : run.points) {
                w.F64(pt.x);
                w.F64(pt.y);
            }
        }
        w.U16(c->style);
    }
    // Draw positions come after all curves, one per slot in slot order, which is how DecodeFrom
    // pairs them.
    for (int i = 0; i < n; ++i) w.I16(static_cast<int16_t>(plot.DrawPositionOf(plot.CurveInSlot(i))));
    return std::move(w.out);
}

namespace {

std::optional<Plot> DecodeFrom(Reader& r, std::string* error) {
    Plot plot;
    auto truncated = [&]() -> std::optional<Plot> {
        SetError(error, "the file is truncated");
        return std::nullopt;
    };
    int16_t version = r.I16();
    // Testing ok first reports an empty or short file as truncated, where the 0 a failed read
    // returns would otherwise read as an unknown version.
    if (!r.ok) return truncated();
    if (version != kFileVersion) {
        SetError(error, "unknown file version " + std::to_string(version));
        return std::nullopt;
    }
    plot.title = r.Text();
    int16_t axesVersion = r.I16();
    // This test also covers the title read, since a failure stays recorded in ok.
    if (!r.ok) return truncated();
    if (axesVersion != 1 && axesVersion != 2) {
        SetError(error, "unknown axes version " + std::to_string(axesVersion));
        return std::nullopt;
    }
    PlotAxisBlock& a = plot.liveAxes;
    for (double* v : {&a.xFrom, &a.xTo, &a.xStep, &a.yFrom, &a.yTo, &a.yStep, &a.xAxisAtY, &a.yAxisAtX}) *v = r.F64();
    a.xShowJoinLabel = r.I16();
    a.yShowJoinLabel = r.I16();
    // Axes version 1 carries no decimals; those keep a fresh Plot's values.
    if (axesVersion == 2) {
        a.xDecimals = r.I16();
        a.yDecimals = r.I16();
    }
    plot.requestedAxes = plot.liveAxes;
    int16_t optionsVersion = r.I16();
    if (!r.ok) return truncated();
    if (optionsVersion != kOptionsVersion) {
        SetError(error, "unknown options version " + std::to_string(optionsVersion));
        return std::nullopt;
    }
    plot.options.showGridlines = r.I16();
    plot.options.autoClear = r.I16();
    int16_t n = r.I16();
    if (!r.ok) return truncated();
    // The count is checked before any curve is read, so PlotFileAccess::Append never runs past
    // kSlots.
    if (n < 0 || n > Plot::kSlots) {
        SetError(error, "the file holds " + std::to_string(n) + " curves; a graph has at most 8");
        return std::nullopt;
    }
    for (int i = 0; i < n; ++i) {
        auto curve = std::make_unique<PlotCurve>();
        int16_t recVersion = r.I16();
        if (!r.ok) return truncated();
        if (recVersion < 1 || recVersion > kCurveVersion) {
            SetError(error, "unknown curve version " + std::to_string(recVersion));
            return std::nullopt;
        }
        curve->name = r.Text();
        // A version 1 curve has no title of its own; its name is used as the title.
        curve->title = recVersion >= 2 ? r.Text() : curve->name;
        curve->xUnits = r.Text();
        curve->yUnits = r.Text();
        curve->xLabel = r.Text();
        curve->yLabel = r.Text();
        curve->colour = r.I16();
        uint16_t runs = r.U16();
        if (!r.ok) return truncated();
        if (curve->colour < 0 || curve->colour >= kPlotColours) {
            SetError(error, "curve " + std::to_string(i + 1) + " has colour " + std::to_string(curve->colour) +
                                " outside 0..7");
            return std::nullopt;
        }
        for (unsigned k = 0; k < runs; ++k) {
            uint16_t m = r.U16();
            if (!r.ok) return truncated();
            if (m == 0) {
                SetError(error, "curve " + std::to_string(i + 1) + " holds an empty run");
                return std::nullopt;
            }
            // Each point takes 16 bytes, and m is at most 65535, so the product cannot overflow. A
            // run claiming more than remains is refused before its points are allocated; for
            // example, m 1000 needs 16000 bytes left.
            if (r.Left() < std::size_t{m} * 16) return truncated();
            Curve run;
            run.points.resize(m);
            for (auto& pt : run.points) {
                pt.x = r.F64();
                pt.y = r.F64();
            }
            curve->runs.push_back(std::move(run));
        }
        // Only version 3 stores a style; older records keep PlotCurve's default.
        if (recVersion == 3) curve->style = r.U16();
        if (!r.ok) return truncated();
        PlotFileAccess::Append(plot, std::move(curve));
    }
    std::vector<PlotCurve*> order(static_cast<std::size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        int16_t pos = r.I16();
        if (!r.ok) return truncated();
        // The positions must be a permutation of 0..n-1, so an out-of-range or repeated position
        // is refused. Example: n 3 with stored positions 2, 0, 1 draws slot 1 first, then slot 2,
        // then slot 0.
        if (pos < 0 || pos >= n || order[static_cast<std::size_t>(pos)]) {
            SetError(error, "the drawing order is not valid");
            return std::nullopt;
        }
        order[static_cast<std::size_t>(pos)] = plot.CurveInSlot(i);
    }
    plot.SetDrawOrder(order);
    return plot;
}

// What a file is, for the refusal of one that is not a regular file.
std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Why the open file cannot be read as a plot file, or nothing.
std::string RefusalOf(const struct stat& st) {
    // Anything not a regular file, or a regular file larger than kLargestPlotFile, is refused
    // before a byte is read; an empty result accepts the file.
    if (!S_ISREG(st.st_mode)) return "it is " + KindOf(st.st_mode) + ", not a plot file";
    if (static_cast<uint64_t>(st.st_size) > kLargestPlotFile)
        return "it is " + std::to_string(st.st_size) + " bytes, more than the largest plot file (" +
               std::to_string(kLargestPlotFile) + " bytes)";
    return {};
}

}  // namespace

std::optional<Plot> DecodePlotFile(const uint8_t* data, std::size_t size, std::string* error) {
    Reader r(data, size);
    return DecodeFrom(r, error);
}

std::string PlotCsvText(const Plot& plot) {
    auto field = [](const PlotText& t) {
        // Absent texts become empty fields and commas become '_', so each line keeps exactly three
        // text fields before its numbers; a title "a,b" gives "a_b".
        std::string s = t.value_or(std::string());
        for (char& c : s)
            if (c == ',') c = '_';
        return s;
    };
    auto number = [](std::string& line, double v) {
        // "%lf" in the C locale: fixed notation, six decimals.
        char buf[400];
        // 400 bytes hold any double in this form: at most 309 integer digits, a sign, a point and
        // six decimals.
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        line += ',';
        line.append(buf, res.ptr);
    };
    std::string out;
    for (const PlotCurve* c : plot.DrawOrder()) {
        for (const Curve& run : c->runs) {
            // Each run gives two CRLF-ended lines, and curves follow the draw order. Example:
            // title T, units s and m, labels time and dist, one point (1, 2.5) gives
            // "T,s,time,1.000000" and "T,m,dist,2.500000".
            std::string x = field(c->title) + "," + field(c->xUnits) + "," + field(c->xLabel);
            std::string y = field(c->title) + "," + field(c->yUnits) + "," + field(c->yLabel);
            for (const PlotPoint& pt : run.points) {
                number(x, pt.x);
                number(y, pt.y);
            }
            out += x + "\r\n" + y + "\r\n";
        }
    }
    return out;
}

bool Plot::SaveToFile(const std::string& path, std::string* error) const {
    // Encoding comes first, so a text, colour or run count that cannot be stored returns before
    // any file is written.
    auto bytes = EncodePlotFile(*this, error);
    if (!bytes) return false;
    const fileio::WriteResult r = fileio::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!r.ok()) SetError(error, r.message);
    return r.ok();
}

bool Plot::LoadFromFile(const std::string& path, std::string* error) {
    // Read-only files open as well: the plot is only read here. Opened
    // without waiting, so that a FIFO or a device named like a plot file
    // never holds the window or the plotting service; what it is and how
    // large is judged on the open descriptor before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // errno is saved before stat can overwrite it.
        const int openErrno = errno;
        // A socket cannot be opened at all (ENXIO): it is said as what it is.
        struct stat named {};
        // A name that exists but is not a regular file is described by its kind; any other failure
        // reports the open error.
        if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
            SetError(error, RefusalOf(named));
        } else {
            SetError(error, "cannot open " + path + ": " + std::strerror(openErrno));
        }
        return false;
    }
    struct stat st {};
    // The checks use the open descriptor, so they judge the very file that will be read.
    std::string refusal = ::fstat(fd, &st) == 0 ? RefusalOf(st) : "cannot read " + path + ": " + std::strerror(errno);
    if (!refusal.empty()) {
        ::close(fd);
        SetError(error, refusal);
        return false;
    }
    Reader r(fd, static_cast<uint64_t>(st.st_size));
    auto plot = DecodeFrom(r, error);
    ::close(fd);
    // An error from read replaces the decoder's "truncated" message with the system's reason.
    if (r.readError) SetError(error, "cannot read " + path + ": " + std::strerror(r.readErrno));
    if (!plot) return false;
    *this = std::move(*plot);
    return true;
}

bool Plot::ExportCsv(const std::string& path, std::string* error) const {
    const fileio::WriteResult r = fileio::WriteFileAtomically(path, PlotCsvText(*this));
    if (!r.ok()) SetError(error, r.message);
    return r.ok();
}

std::string UnableToOpenMessage(const std::string& path, const std::string& reason) {
    return fileio::SaveFailureText("Unable to open '" + path + "'", reason);
}

std::string DefaultExportName(const std::string& documentPath, const std::string& extension) {
    if (documentPath.empty()) return "Plot." + extension;
    // Takes the last path part and drops its final extension. With extension "bmp",
    // "/data/run.v2.plt" gives "run.v2.bmp" and ".plt" keeps its leading dot, giving ".plt.bmp". A
    // path ending in '/' gives "Plot.bmp". Without a '/', npos + 1 is 0, so the whole path is the
    // name.
    std::string name = documentPath.substr(documentPath.find_last_of('/') + 1);
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    if (name.empty()) return "Plot." + extension;
    return name + "." + extension;
}
