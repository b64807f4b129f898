#include "morv_standin.h"

#include "fileio.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>
#include <array>
#include <optional>
#include <tuple>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "aktext.h"
#include "akcase.h"

namespace morv {

namespace {

// Blanks and letters as the "C" locale knows them, whatever the process
// locale says of other bytes.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string upper(const std::string& s) { return appkit::AsciiUpper(s); }

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string_view::npos) e = text.size();
        std::string l(text.substr(p, e - p));
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(std::move(l));
        p = e + 1;
    }
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

// A whole text as a number ('.' decimal, any locale); nothing when it is not one.
std::optional<double> number(const std::string& text) { return appkit::ReadFileNumber(text).Whole(); }

// The largest polygon number: the largest a 32-bit field holds.
constexpr long kLastPolygon = 2147483647;

bool parseInt(const std::string& text, long& out) {
    const std::optional<long long> n = appkit::ReadFileWholeNumber(text, LONG_MIN, LONG_MAX).Whole();
    if (!n) return false;
    out = static_cast<long>(*n);
    return true;
}

const char* const kInRequired[] = {"MapSheet",         "PolygonNumber",
                                   "Species1",         "Species2",
                                   "Species3",         "Species4",
                                   "Species5",         "Species6",
                                   "Species1Percent",  "Species2Percent",
                                   "Species3Percent",  "Species4Percent",
                                   "Species5Percent",  "Species6Percent",
                                   "CrownClosure",     "Fiz",
                                   "StockingClass",    "PSYU",
                                   "Utilizationlevel", "VolumeAdjustmentFactor",
                                   "SiteIndex",        "StartAge",
                                   "FinishAge",        "AgeIncrement"};
const char* const kOutRequired[] = {"MapSheet",      "PolygonNumber", "CurrentAge",    "NetAirVolSpc1", "NetAirVolSpc2",
                                    "NetAirVolSpc3", "NetAirVolSpc4", "NetAirVolSpc5", "NetAirVolSpc6"};
const char* const kErrorRequired[] = {"ErrorMsgType", "MapSheet", "PolygonNumber", "LrecordNumber", "ErrorMsg"};

template <std::size_t N> bool hasAll(const std::map<std::string, FieldDef>& block, const char* const (&names)[N],
                                     const char* what, std::string& error) {
    for (const char* n : names)
        if (!block.count(n)) {
            error = std::string(what) + " lacks the field " + n;
            return false;
        }
    return true;
}

// Writes text into line at a field: right-justified unless left or the
// width is negative; cut to the width.
void place(std::string& line, const FieldDef& f, std::string text, bool left) {
    const int w = std::abs(f.width);
    if (f.start < 1 || w == 0) return;
    if (f.width < 0) left = true;
    if (static_cast<int>(text.size()) > w) text.resize(static_cast<std::size_t>(w));
    if (!left) text.insert(0, static_cast<std::size_t>(w) - text.size(), ' ');
    const std::size_t at = static_cast<std::size_t>(f.start - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

std::string fixed(double v, int decimals) { return appkit::cfmt("%.*f", decimals, v); }

// Halves away from zero at 0.1.
double roundTenth(double v) { return std::round(v * 10.0) / 10.0; }

struct Stand {
    std::map<std::string, std::string> text;  // trimmed field texts
    int recordNumber = 0;
};

std::string fieldText(const std::string& line, const FieldDef& f) {
    const int w = std::abs(f.width);
    const std::size_t at = static_cast<std::size_t>(std::max(f.start, 1) - 1);
    if (at >= line.size()) return "";
    return trim(std::string_view(line).substr(at, static_cast<std::size_t>(w)));
}

}  // namespace

bool parseLineDefs(std::string_view text, LineDefs& defs, std::string& error) {
    defs = {};
    std::map<std::string, FieldDef>* block = nullptr;
    std::string blockName;
    bool inSeen = false, outSeen = false, errorSeen = false;
    int n = 0;
    for (const std::string& raw : lines(text)) {
        ++n;
        const std::string l = trim(raw);
        if (l.empty()) continue;
        const std::vector<std::string> w = words(l);
        const std::string key = upper(w[0]);
        if (w.size() == 1 &&
            (key == "INLINEDEF" || key == "OUTLINEDEF" || key == "ERRORLINEDEF" || key == "ENDLINEDEF")) {
            if (key == "ENDLINEDEF") {
                if (!block || blockName == "ERRORLINEDEF") {
                    error = "EndLineDef outside a block at line " + std::to_string(n);
                    return false;
                }
                block = nullptr;
            } else if (key == "ERRORLINEDEF" && block && blockName == "ERRORLINEDEF") {
                block = nullptr;  // the error block's closing keyword
            } else {
                if (block) {
                    error = "Block not closed before line " + std::to_string(n);
                    return false;
                }
                blockName = key;
                block = key == "INLINEDEF" ? &defs.in : key == "OUTLINEDEF" ? &defs.out : &defs.error;
                (key == "INLINEDEF" ? inSeen : key == "OUTLINEDEF" ? outSeen : errorSeen) = true;
            }
            continue;
        }
        if (!block || w.size() < 3) {
            error = "Unexpected line " + std::to_string(n) + ": " + l;
            return false;
        }
        FieldDef f;
        f.type = upper(w[1]);
        long v = 0;
        if (f.type == "CONSTANTINTEGER") {
            if (!parseInt(w[2], v)) {
                error = "Bad constant at line " + std::to_string(n);
                return false;
            }
            f.constant = v;
        } else if (f.type == "CHARACTER" || f.type == "INTEGER" || f.type == "FLOAT") {
            long start = 0, width = 0, dec = 0;
            if (w.size() < 4 || !parseInt(w[2], start) || !parseInt(w[3], width) || start < 1 || width == 0 ||
                std::abs(width) > kLineColumns || (w.size() > 4 && (!parseInt(w[4], dec) || dec < 0 || dec > 10))) {
                error = "Bad field definition at line " + std::to_string(n) + ": " + l;
                return false;
            }
            // A field past what a line holds would make every line that
            // long (a start at column 666666666: lines of 666 MB).
            if (start > kLineColumns - std::abs(width) + 1) {
                error = "Field " + w[0] + " at line " + std::to_string(n) + " ends at column " +
                        std::to_string(static_cast<unsigned long long>(start) +
                                       static_cast<unsigned long long>(std::abs(width)) - 1) +
                        ", past the " + std::to_string(kLineColumns) + " columns a line holds: " + l;
                return false;
            }
            f.start = static_cast<int>(start);
            f.width = static_cast<int>(width);
            f.decimals = static_cast<int>(dec);
            f.zeroPad = w[3].size() > 1 && w[3][0] == '0';
        } else {
            error = "Unknown field type at line " + std::to_string(n) + ": " + w[1];
            return false;
        }
        (*block)[w[0]] = f;
    }
    if (block && blockName != "ERRORLINEDEF") {
        error = "A block is not closed";
        return false;
    }
    if (!inSeen || !outSeen || !errorSeen) {
        error = "InLineDef, OutLineDef and ErrorLineDef are required";
        return false;
    }
    return hasAll(defs.in, kInRequired, "InLineDef", error) && hasAll(defs.out, kOutRequired, "OutLineDef", error) &&
           hasAll(defs.error, kErrorRequired, "ErrorLineDef", error);
}

double standVolume(double si, double cc, double vaf, bool residual, double u, double age) {
    if (si <= 0) return 0.0;
    const double k = 0.001 * si;
    const double vmax = 22.0 * si;
    const double fcc = 0.4 + 0.6 * std::min(cc, 100.0) / 100.0;  // not a unit factor: crown cover weight
    const double fu = std::max(0.5, 1.0 - 0.02 * std::max(0.0, u - 12.5));
    const double s = residual ? 0.7 : 1.0;
    const double a0 = 200.0 / si + u;
    if (age <= a0) return 0.0;
    const double g = 1.0 - std::exp(-k * (age - a0));
    return vmax * fcc * fu * s * vaf * g * g * g;
}

BatchResult runBatch(std::string_view input, const LineDefs& d) {
    BatchResult r;
    r.output = "Yield table: MORV stand-in 1.0\r\n";
    const long startAge = d.in.at("StartAge").constant, finishAge = d.in.at("FinishAge").constant,
               step = d.in.at("AgeIncrement").constant;
    const std::vector<std::string> all = lines(input);
    for (std::size_t li = 0; li < all.size(); ++li) {
        const std::string& line = all[li];
        if (trim(line).empty()) continue;
        Stand st;
        st.recordNumber = static_cast<int>(li + 1);
        for (const auto& [name, f] : d.in)
            if (f.type != "CONSTANTINTEGER") st.text[name] = fieldText(line, f);
        const std::string mapSheet = st.text["MapSheet"];
        std::vector<std::string> problems;
        // The polygon number is one positive whole number (a refused one is
        // shown as 0).
        long polygon = 0;
        const std::string& polygonText = st.text["PolygonNumber"];
        if (polygonText.empty()) {
            problems.push_back("PolygonNumber missing");
        } else if (!parseInt(polygonText, polygon) || polygon < 1 || polygon > kLastPolygon) {
            polygon = 0;
            problems.push_back("PolygonNumber '" + polygonText + "' is not a positive whole number (1 to " +
                               std::to_string(kLastPolygon) + ")");
        }
        // A figure's number; nothing when blank, and nothing with a problem
        // when its text is not one number.
        auto num = [&](const char* name) {
            const std::string& text = st.text[name];
            const auto n = number(text);
            if (!text.empty() && !n) problems.push_back(std::string(name) + " '" + text + "' is not a number");
            return n;
        };
        std::array<double, 6> pct{};
        if (st.text["Species1"].empty()) problems.push_back("Species1 missing");
        double sum = 0;
        long sumDecimals = 0;  // the most decimals a percent is written with
        for (int k = 1; k <= 6; ++k) {
            const std::string code = st.text["Species" + std::to_string(k)];
            const std::string pname = "Species" + std::to_string(k) + "Percent";
            const std::string ptext = st.text[pname];
            const auto p = number(ptext);
            if (!ptext.empty() && !p) {
                problems.push_back(pname + " '" + ptext + "' is not a number");
                continue;
            }
            const double v = p.value_or(0.0);
            if (v < 0 || v > 100) problems.push_back(pname + " " + ptext + " out of range (0..100)");
            const bool letters = !code.empty() && code.size() <= 2 &&
                                 std::all_of(code.begin(), code.end(), [](char c) { return isLetter(c); });
            if (v > 0 && code.empty())
                problems.push_back(pname + " " + ptext + " given without a species code");
            else if (v > 0 && !letters)
                problems.push_back("Species" + std::to_string(k) + " code '" + code + "' invalid");
            pct[static_cast<std::size_t>(k - 1)] = v;
            sum += v;
            if (const appkit::TypedNumber written = appkit::ReadTypedNumber(ptext); written.Ok())
                sumDecimals = std::max(sumDecimals, appkit::WrittenDecimals(written));
        }
        // The sum as the written percents add up, to the most decimals one of
        // them has (at least one): 25.02 and 25.02 are 50.04, never "50.0",
        // nor 100.51 the 100.5 that passes. Past what fixed figures say
        // sensibly, apart from the end of the tolerance it fails.
        if (std::fabs(sum - 100.0) > 0.5) {
            const std::string said = std::fabs(sum) < 1e15 && sumDecimals <= 15
                                         ? appkit::cfmt("%.*f", static_cast<int>(std::max(1L, sumDecimals)), sum)
                                         : appkit::FigureApartFrom(sum, sum > 100.0 ? 100.5 : 99.5);
            problems.push_back("Species percents add up to " + said + ", not 100");
        }
        // A figure outside its range is shown as it was written; a blank
        // one is missing (one that is no number was said above).
        auto inRange = [&](const char* name, const std::optional<double>& n, bool within, const char* range) {
            if (!n) {
                if (st.text[name].empty()) problems.push_back(std::string(name) + " missing");
            } else if (!within) {
                problems.push_back(std::string(name) + " " + st.text[name] + " out of range (" + range + ")");
            }
        };
        const auto si = num("SiteIndex");
        inRange("SiteIndex", si, si && *si > 0 && *si <= 70, "0 < SI <= 70");
        const auto crown = num("CrownClosure");
        const double cc = crown.value_or(0.0);
        inRange("CrownClosure", crown, cc >= 0 && cc <= 100, "0..100");
        const auto vaf = num("VolumeAdjustmentFactor");
        inRange("VolumeAdjustmentFactor", vaf, vaf && *vaf > 0 && *vaf < 10, "0 < VAF < 10");
        const auto util = num("Utilizationlevel");
        inRange("Utilizationlevel", util, util && *util > 0 && *util <= 60, "0 < U <= 60");
        if (st.text["Fiz"].empty()) problems.push_back("Fiz missing");
        const std::string stock = upper(st.text["StockingClass"]);
        if (!(stock.empty() || stock == "0" || stock == "1" || stock == "R"))
            problems.push_back("StockingClass '" + stock + "' invalid (0, 1 or R)");
        if (startAge > finishAge || finishAge > 999 || step < 1 || startAge < 0)
            problems.push_back("Age range " + std::to_string(startAge) + ".." + std::to_string(finishAge) + " by " +
                               std::to_string(step) + " invalid");

        if (!problems.empty()) {
            for (const std::string& m : problems) {
                std::string e;
                place(e, d.error.at("ErrorMsgType"), "ERROR", true);
                place(e, d.error.at("MapSheet"), mapSheet, true);
                const FieldDef& pf = d.error.at("PolygonNumber");
                std::string pn = std::to_string(polygon);
                if (pf.zeroPad && static_cast<int>(pn.size()) < std::abs(pf.width))
                    pn.insert(0, static_cast<std::size_t>(std::abs(pf.width)) - pn.size(), '0');
                place(e, pf, pn, false);
                place(e, d.error.at("LrecordNumber"), std::to_string(st.recordNumber), false);
                place(e, d.error.at("ErrorMsg"), m, true);
                r.errors += e + "\r\n";
                ++r.errorLines;
            }
            continue;
        }
        r.output += "VVVVVV   Polygon " + std::to_string(polygon) + "\r\n";
        r.output += "        Poly  Age   Spc1     Spc2     Spc3     Spc4     Spc5     Spc6\r\n";
        for (long a = startAge; a <= finishAge; a += step) {
            const double v = standVolume(*si, cc, *vaf, stock == "R", *util, static_cast<double>(a));
            std::string out;
            place(out, d.out.at("MapSheet"), mapSheet, true);
            place(out, d.out.at("PolygonNumber"), std::to_string(polygon), false);
            place(out, d.out.at("CurrentAge"), std::to_string(a), false);
            for (int k = 1; k <= 6; ++k) {
                const FieldDef& f = d.out.at("NetAirVolSpc" + std::to_string(k));
                place(out, f, fixed(roundTenth(v * pct[static_cast<std::size_t>(k - 1)] / 100.0), f.decimals), false);
            }
            r.output += out + "\r\n";
        }
        r.output += "^^^^^^\r\n";
    }
    return r;
}

namespace {

// A descriptor closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }
    // Closes it and answers whether the close succeeded (the last
    // chance a disk has to say that the bytes did not fit).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// Reads all of `fd` into `out`.
bool readAll(int fd, std::string& out) {
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(block, static_cast<std::size_t>(n));
    }
}

// Writes all of `data` to `fd`; false with errno set when it could not.
bool writeAll(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string errorLine(const std::string& message) {
    std::string e = "ERROR";
    e.resize(33, ' ');
    return e + message + "\r\n";
}

// The four options and what each names to the user.
constexpr std::pair<const char*, const char*> kFiles[] = {{"-I", "the input file"},
                                                          {"-BATCHPROCESS", "the line definition file"},
                                                          {"-O", "the output file"},
                                                          {"-E", "the error file"}};

bool isOption(const std::string& key) {
    return std::any_of(std::begin(kFiles), std::end(kFiles), [&](const auto& f) { return key == f.first; });
}

// The command line, read whole: the options' values, the words read past
// a usage problem (any of which may name a file of the run), the first
// usage problem ("" when there is none), and whether an option was given
// twice (then which of its values is meant is unknown, and no file is
// written, not even the error file).
struct CommandLine {
    std::map<std::string, std::string> opt;
    std::vector<std::string> stray;
    std::string usage;
    bool repeated = false;
};

// Reads every word of `args`. A usage problem is kept, and the reading
// goes on, so that every file the line names is known before any file is
// made or emptied (`-E min.dat -Q x -I min.dat` names min.dat as the input
// too).
CommandLine readCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    auto problem = [&](const std::string& what) {
        if (line.usage.empty()) line.usage = what;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string key = upper(args[i]);
        if (!isOption(key)) {
            problem("unknown option " + args[i]);
            line.stray.push_back(args[i]);
        } else if (i + 1 >= args.size()) {
            problem("option " + args[i] + " needs a value");
        } else if (isOption(upper(args[i + 1]))) {
            // The next word is an option's name, not this option's value
            // (`-E -I min.dat`): a file of that name is written "./-I".
            problem("option " + args[i] + " needs a value (" + args[i + 1] +
                    " is an option; a file of that name is ./" + args[i + 1] + ")");
        } else if (line.opt.count(key)) {
            problem("option " + args[i] + " given twice (" + line.opt.at(key) + " and " + args[i + 1] + ")");
            line.repeated = true;
            ++i;
        } else {
            line.opt[key] = args[++i];
        }
    }
    for (const auto& [k, what] : kFiles)
        if (!line.opt.count(k)) problem(std::string("option ") + k + " missing");
    return line;
}

// Why the output named by `key` (-O or -E) would write over another file
// the line names: its input, its line definitions, its other output or a
// word read past a usage problem ("" when it would not).
std::string clashOf(const CommandLine& line, const std::string& key) {
    std::vector<fileio::RunFile> others;
    std::string role;
    for (const auto& [k, what] : kFiles) {
        if (k == key)
            role = what;
        else if (line.opt.count(k))
            others.push_back({line.opt.at(k), what});
    }
    for (const std::string& word : line.stray) others.push_back({word, "a file named on the command line"});
    return fileio::OutputClash(line.opt.at(key), role, others).message;
}

// A usage problem: said on the diagnostics stream and, where the error
// file is named and is none of the files the line names, as its one line;
// never where an option was given twice.
int usageError(const CommandLine& line, std::string& diag) {
    diag = "morvbat: " + line.usage + "\nusage: morvbat -I input -O output -E errorfile -BATCHPROCESS linedef\n";
    if (line.repeated || !line.opt.count("-E") || !clashOf(line, "-E").empty()) return 2;
    const fileio::StreamResult opened = fileio::OpenForStreaming(line.opt.at("-E"), fileio::StreamMode::Replace);
    if (opened.ok()) {
        Descriptor fd(opened.fd);
        writeAll(fd.get(), errorLine(line.usage));
    }
    return 2;
}

// The files of a run, open: the two it reads (-1 where one could not be
// opened: that is said in the error file once it is open) and the two it
// writes.
struct RunFiles {
    Descriptor input, defs, output, errors;
    bool outputHeld = false, errorsHeld = false;  // descriptors the process held (never emptied)
};

// Why two of the open files of the run are one file (by device and inode)
// where one of them is an output, or "" when none are: two names that
// differ only in case on a disk that ignores case, or a name changed
// between its check and its open, are found only so.
std::string openedClash(const RunFiles& files, const CommandLine& line) {
    const std::pair<const char*, const Descriptor*> open[] = {
        {"-I", &files.input}, {"-BATCHPROCESS", &files.defs}, {"-O", &files.output}, {"-E", &files.errors}};
    auto identity = [](const Descriptor* d, struct stat& st) {
        return d->get() >= 0 && ::fstat(d->get(), &st) == 0 && S_ISREG(st.st_mode);
    };
    for (std::size_t o = 2; o < 4; ++o) {
        struct stat written {};
        if (!identity(open[o].second, written)) continue;
        for (std::size_t k = 0; k < 4; ++k) {
            struct stat other {};
            if (k == o || !identity(open[k].second, other)) continue;
            if (other.st_dev != written.st_dev || other.st_ino != written.st_ino) continue;
            const std::string role = kFiles[o].second;
            return "cannot write " + role + " " + line.opt.at(open[o].first) + ": it is " + kFiles[k].second + " (" +
                   line.opt.at(open[k].first) + "), one file under two names; choose another name for " + role;
        }
    }
    return std::string();
}

// Opens an output without emptying it (`*held`: it is a descriptor of the
// process, never emptied); the refusal, with what to do, where it cannot
// be opened.
std::string openOutput(const std::string& path, Descriptor& fd, bool* held) {
    const fileio::StreamResult opened = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
    if (!opened.ok()) return fileio::WithWhatToDo(opened.message);  // the system's refusals get the rule's advice
    fd.reset(opened.fd);
    *held = opened.held;
    return std::string();
}

// Whether an opened output is a file of its own: a descriptor the process
// held, a device or a pipe is written as it is, never emptied.
bool ownFile(const Descriptor& fd, bool held) {
    struct stat st {};
    return !held && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

// Empties an opened output that is a file of its own.
bool empty(const Descriptor& fd, bool held) { return !ownFile(fd, held) || ::ftruncate(fd.get(), 0) == 0; }

// Opens every file of the run: the two it reads, then the two it writes,
// neither emptied until both are open and none of the four is another's
// second name; then both are emptied. The refusal ("" when the run may go
// on).
std::string openRunFiles(const CommandLine& line, RunFiles& files) {
    files.defs.reset(::open(line.opt.at("-BATCHPROCESS").c_str(), O_RDONLY | O_CLOEXEC));
    files.input.reset(::open(line.opt.at("-I").c_str(), O_RDONLY | O_CLOEXEC));
    if (std::string refused = openOutput(line.opt.at("-O"), files.output, &files.outputHeld); !refused.empty())
        return refused;
    if (std::string refused = openOutput(line.opt.at("-E"), files.errors, &files.errorsHeld); !refused.empty())
        return refused;
    if (std::string clash = openedClash(files, line); !clash.empty()) return clash;
    for (const auto& [fd, held, path] : {std::tuple(&files.output, files.outputHeld, line.opt.at("-O")),
                                         std::tuple(&files.errors, files.errorsHeld, line.opt.at("-E"))})
        if (!empty(*fd, held)) return std::string("cannot write ") + path + ": " + std::strerror(errno);
    return std::string();
}

// Writes `data` into an open output and closes it; the system's reason
// where it could not ("" when it could).
std::string finish(Descriptor& fd, const std::string& data) {
    const bool written = writeAll(fd.get(), data);
    const int error = errno;
    const bool closed = fd.close();
    if (written && closed) return std::string();
    return std::strerror(written ? errno : error);
}

// Writes the results into the open outputs. A write that fails (a full
// disk, a quota, a file-size limit) never leaves an output that reads as a
// table: the reader of the output takes it whole unless the error file
// says otherwise, so the output is emptied, and the error file ends with
// the reason. An error file that cannot be written empties the output too
// (without its error lines the run would read as one without errors).
int writeResults(const CommandLine& line, RunFiles& files, const BatchResult& r, std::string& diag) {
    const std::string& outPath = line.opt.at("-O");
    const std::string& errPath = line.opt.at("-E");
    // A second descriptor of the output, so that it can still be emptied
    // once a close said that the disk did not take its bytes.
    const Descriptor output(::fcntl(files.output.get(), F_DUPFD_CLOEXEC, 0));
    const std::string outputFailed = finish(files.output, r.output);
    // Emptied before the error file is written: on a full disk that frees
    // the room its line needs.
    const bool emptied = !outputFailed.empty() && ownFile(output, files.outputHeld) &&
                         ::ftruncate(output.get(), 0) == 0;
    const std::string outputSaid = "the output file " + outPath + ": " + outputFailed +
                                   (emptied ? "; it was left empty" : "");
    std::string errors = r.errors;
    if (!outputFailed.empty()) errors += errorLine("Cannot write " + outputSaid);
    const std::string errorsFailed = finish(files.errors, errors);
    if (outputFailed.empty() && errorsFailed.empty()) return r.errorLines > 0 ? 1 : 0;
    if (!outputFailed.empty()) diag += "morvbat: cannot write " + outputSaid + "\n";
    if (!errorsFailed.empty()) {
        const bool alsoEmptied = outputFailed.empty() && ownFile(output, files.outputHeld) &&
                                 ::ftruncate(output.get(), 0) == 0;
        diag += "morvbat: cannot write the error file " + errPath + ": " + errorsFailed +
                (alsoEmptied ? "; the output file " + outPath + " was left empty too, as its error lines are lost"
                             : "") +
                "\n";
    }
    return 2;
}

// The run's files are open: the line definitions and the input are read
// and the results written.
int runOpened(const CommandLine& line, RunFiles& files, std::string& diag) {
    std::string text, input, why;
    LineDefs defs;
    std::string errors;
    if (files.defs.get() < 0 || !readAll(files.defs.get(), text))
        errors = errorLine("Cannot read the line definition file " + line.opt.at("-BATCHPROCESS"));
    else if (!parseLineDefs(text, defs, why))
        errors = errorLine("Line definition file: " + why);
    else if (files.input.get() < 0 || !readAll(files.input.get(), input))
        errors = errorLine("Cannot read the input file " + line.opt.at("-I"));
    if (!errors.empty()) {
        if (const std::string failed = finish(files.errors, errors); !failed.empty())
            diag = "morvbat: cannot write the error file " + line.opt.at("-E") + ": " + failed + "\n";
        return 2;
    }
    const BatchResult r = runBatch(input, defs);
    return writeResults(line, files, r, diag);
}

}  // namespace

int morvMain(const std::vector<std::string>& args, std::string& diag) {
    const CommandLine line = readCommandLine(args);
    if (!line.usage.empty()) return usageError(line, diag);
    // Neither file is touched unless both may be written: an output that
    // is one of the files the run reads, or the other output, by any name,
    // or another user's link, file or FIFO at either name, or a name whose
    // folder is missing refuses the run.
    for (const char* k : {"-O", "-E"}) {
        if (const std::string clash = clashOf(line, k); !clash.empty()) {
            diag = "morvbat: " + clash + "\n";
            return 2;
        }
    }
    for (const char* k : {"-O", "-E"}) {
        const fileio::WriteResult refused = fileio::CheckStreamingTarget(line.opt.at(k),
                                                                         fileio::UnwalkablePath::Refused);
        if (!refused.ok()) {
            diag = "morvbat: " + refused.message + "\n";
            return 2;
        }
    }
    RunFiles files;
    if (const std::string refused = openRunFiles(line, files); !refused.empty()) {
        diag = "morvbat: " + refused + "\n";
        return 2;
    }
    return runOpened(line, files, diag);
}

}  // namespace morv
