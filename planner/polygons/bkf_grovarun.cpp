#include "bkf_grovarun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "bkf_format.h"
#include "bkf_refdata.h"
#include "akcase.h"
#include "aktext.h"

namespace bkf {

namespace {

constexpr std::size_t kHead = 32, kSlot = 256, kTailStart = 1056;

// The lines of a text as a CR-ended line reader sees them: a line ends at
// CR, and an LF right after it belongs to the same line end; a lone LF is a
// character of the line.
std::vector<std::string> crLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            lines.push_back(cur);
            cur.clear();
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string columns(const std::string& line, std::size_t first, std::size_t last) {
    if (first > line.size()) return "";
    return line.substr(first - 1, last - first + 1);
}

// A figure of the curve worked out in single precision, as the curve keeps
// it; where that overflows on the way although the figure itself fits (the
// difference of two volumes near the float limit, a percent of one), the
// same figure worked out in double; 0 when even that does not fit.
float curveFigure(float single, double exact) {
    if (std::isfinite(single)) return single;
    return fitsVolume(exact) ? static_cast<float>(exact) : 0.0f;
}

void noteAge(std::vector<int>* ages, int age) {
    if (ages && std::find(ages->begin(), ages->end(), age) == ages->end()) ages->push_back(age);
}

}  // namespace

bool fitsVolume(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }

std::string unfitVolumesText(const std::vector<int>& ages, const std::string& path) {
    constexpr std::size_t kNamed = 10;
    const std::size_t named = std::min(ages.size(), kNamed);
    std::string list;
    for (std::size_t i = 0; i < named; ++i) {
        if (i > 0) list += (i + 1 == named && ages.size() <= kNamed) ? " and " : ", ";
        list += std::to_string(ages[i]);
    }
    if (ages.size() > kNamed) list += " and " + std::to_string(ages.size() - kNamed) + " more";
    if (ages.size() == 1)
        return "The volume of age " + list + " in " + path +
               " lies beyond the range of a yield curve and was read as 0.";
    return "The volumes of ages " + list + " in " + path + " lie beyond the range of a yield curve and were read as 0.";
}

double leadingValue(std::string_view text) {
    // The number at the start of the columns, in the C form whatever the
    // process's locale; "nan", "inf" and the like are no number: an age of
    // "nan" would be no row at all, a volume of "inf" an endless increment.
    return appkit::ReadFileNumber(text).Leading().value_or(0.0);  // number-reader: yield program output columns
}

GvxOutcome patchGvx(std::string_view tmpl, const std::string& in, const std::string& out, const std::string& err) {
    if (tmpl.size() < kTailStart) return {"", "The batch parameter template is shorter than 1056 bytes."};
    std::string bytes(tmpl.substr(0, kHead));
    for (const std::string* p : {static_cast<const std::string*>(nullptr), &in, &out, &err}) {
        const std::string text = p ? TrimFixStr(*p) : std::string();
        if (text.size() >= kSlot) return {"", "The working folder's path is too long for the batch program: " + text};
        std::string slot = text;
        slot.resize(kSlot, '\0');
        bytes += slot;
    }
    bytes.append(tmpl.substr(kTailStart));
    return {bytes, ""};
}

int grovaSiteIndex(float siteIndex) {
    if (!std::isfinite(siteIndex)) return 0;
    return static_cast<int>(std::clamp(std::floor(static_cast<double>(siteIndex) + 0.5), -99.0, 999.0));
}

bool grovaZoneIsInterior(std::string_view fiz) {
    const std::string z = TrimFixStr(std::string(fiz));
    const char c = z.empty() ? ' ' : appkit::AsciiUpper(z[0]);
    return !(c == 'A' || c == 'B' || c == 'C' || c == 'X');
}

std::string grovaZoneLetter(const ProjectInfoRec& project) {
    const std::string z = TrimFixStr(project.FIZ.raw());
    const bool interior = project.Interior != 0;
    if (grovaZoneIsInterior(z) == interior) return z;
    return interior ? "I" : "C";
}

std::optional<GrovaTables> grovaTables(std::string_view code, bool interior) {
    // The species database's tables: site indices, planted and natural
    // (0, 0: none) initial densities, the densities after a pre-commercial
    // thinning, broadleaf.
    struct Tables {
        const char* name;
        TableRange si, planted, natural, thinTo;
        bool broadleaf;
    };
    static constexpr Tables kTables[] = {
        {"FDC", {15, 40}, {1200, 2500}, {0, 0}, {600, 1000}, false},
        {"FDI", {12, 24}, {1000, 2000}, {2000, 5000}, {600, 900}, false},
        {"HWC", {10, 39}, {1200, 2400}, {0, 0}, {700, 1000}, false},
        {"HWI", {10, 40}, {1200, 2400}, {0, 0}, {700, 1000}, false},
        {"CWC", {15, 30}, {1000, 2000}, {0, 0}, {600, 900}, false},
        {"CWI", {10, 24}, {1000, 2000}, {0, 0}, {600, 900}, false},
        {"PLI", {10, 25}, {1200, 2500}, {4000, 14000}, {800, 1200}, false},
        {"SS", {10, 35}, {1000, 2000}, {0, 0}, {600, 900}, false},
        {"SW", {12, 24}, {1200, 2400}, {2000, 5000}, {700, 1000}, false},
        {"DR", {20, 30}, {1000, 2000}, {2000, 5000}, {600, 900}, true},
    };
    // Code, then the tables the template's mapping gives it on the coast
    // and in the interior (BA and PY run on the hemlock and interior
    // Douglas-fir tables; SX on Sitka and white spruce's).
    struct Mapping {
        const char* code;
        const char* coast;
        const char* interior;
    };
    static constexpr Mapping kMappings[] = {
        {"BA", "HWC", "HWC"}, {"CW", "CWC", "CWI"}, {"DR", "DR", "DR"},   {"FD", "FDC", "FDI"},
        {"HW", "HWC", "HWI"}, {"PL", "PLI", "PLI"}, {"PY", "FDI", "FDI"}, {"SX", "SS", "SW"},
    };
    const std::string key = appkit::AsciiUpper(
        TrimFixStr(std::string(code.substr(0, std::min<std::size_t>(2, code.size())))));
    for (const Mapping& m : kMappings) {
        if (key != m.code) continue;
        const std::string_view name = interior ? m.interior : m.coast;
        for (const Tables& t : kTables) {
            if (name != t.name) continue;
            GrovaTables g;
            g.volumeCode = t.name;
            g.siteIndex = t.si;
            g.planted = t.planted;
            if (t.natural.high > 0) g.natural = t.natural;
            g.thinTo = t.thinTo;
            g.broadleaf = t.broadleaf;
            return g;
        }
    }
    return std::nullopt;
}

std::optional<SiteIndexRange> grovaSiteIndexRange(std::string_view code, bool interior) {
    const auto t = grovaTables(code, interior);
    if (!t) return std::nullopt;
    return t->siteIndex;
}

InputLine buildGrovaLine(const PolygonRec& p, const ProjectInfoRec& project, int index) {
    InputLine line(110);
    const std::string siteIndex = formatNumber(grovaSiteIndex(p.GROVASiteIndex), "0");
    line.put({1, 3}, formatNumber(index, "0"), "this polygon's number");
    line.put(kGrovaSiteIndexField, siteIndex, "this polygon's site index");
    line.put({9, 1}, grovaZoneLetter(project), "the project's zone letter");
    line.put({11, 5}, formatNumber(project.Utilization, "0.0"), "the project's utilization");
    line.put(kGrovaDensityField, formatNumber(p.InitialDensity, "0"), "this polygon's initial density");
    line.put(kGrovaThinToField, formatNumber(p.Thin == 1 ? p.ThinToDensity : 0, "0"), "this polygon's thin-to density");
    line.put({29, 1}, p.Regeneration == 1 ? "N" : "P", "this polygon's regeneration");
    line.put(kGrovaOaf1Field, formatNumber(p.OAF1, "0"), "this polygon's OAF 1");
    line.put(kGrovaOaf2Field, formatNumber(p.OAF2, "0"), "this polygon's OAF 2");
    // The rows with a percent, in order and without gaps: bgrova reads
    // species up to the first blank code.
    std::size_t slot = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (p.GROVAPercent[i] == 0) continue;
        const std::string row = std::to_string(i + 1);
        line.put({39 + 3 * slot, 3}, p.GROVASpecies[i].raw(), "this polygon's species code of row " + row);
        line.put(grovaPercentField(slot), formatNumber(p.GROVAPercent[i], "0"),
                 "this polygon's species percent of row " + row);
        ++slot;
    }
    for (; slot < 5; ++slot) line.put(grovaPercentField(slot), "0", "a species percent");
    line.put({74, 3}, siteIndex, "this polygon's site index");
    line.finish();
    return line;
}

namespace {

// A row of one of bgrova's tables as the import reads it: the age as
// printed (with its decimals, if any), the volume, and the closing line.
struct TableRow {
    double age = 0;
    double volume = 0;
    bool closing = false;
};

// Which row of a table gives a whole age. bgrova shows a thinning as two
// rows of one age, the stand just before it and just after (the trees
// taken out), whose volume is below the row before it. Printed without
// decimals, both can read as the age of the table's own row beside them
// (30.4 as 30, 30.6 as 31), or one apart (39.5 after 39.49 is 40, rounded
// to even): so a row is taken as after a thinning by its volume, below the
// row before it, whatever its age reads. A whole age takes the first row
// printed as that age that is neither after a thinning nor the row before
// one; failing that, the first that is not after one (a thinning at that
// very age: the stand before it); failing that (an old stand whose volume
// falls from row to row), the first.
std::vector<std::size_t> wholeAgeRows(const std::vector<TableRow>& rows) {
    std::vector<int> rank(rows.size(), 0);  // 0 the age's own row, 1 before a thinning, 2 after one
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TableRow &a = rows[r - 1], &b = rows[r];
        if (a.closing || b.closing || !(b.volume < a.volume)) continue;
        rank[r] = 2;
        rank[r - 1] = std::max(rank[r - 1], 1);
    }
    std::vector<std::size_t> chosen(301, rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row between whole ages (30.5 of a step of 0.5) gives none.
        const double a = std::nearbyint(rows[r].age);
        if (rows[r].closing || a != rows[r].age || !(a >= 0 && a <= 300)) continue;
        std::size_t& c = chosen[static_cast<std::size_t>(a)];
        if (c == rows.size() || rank[r] < rank[c]) c = r;
    }
    return chosen;
}

}  // namespace

int importGrovaTable(std::string_view text, YieldCurveRec& c, const PolygonRec& poly, double importDate,
                     std::vector<int>* unfitAges) {
    const std::vector<std::string> lines = crLines(text);
    if (lines.size() >= 3) {
        const std::string& third = lines[2];
        const auto colon = third.find(':');
        if (colon != std::string::npos) c.Title.assign(appkit::cp1252FromFile(TrimFixStr(third.substr(colon + 1))));
    }
    c.ImportDate = importDate;
    auto total = [&](int a) -> float& { return c.Volume[static_cast<std::size_t>(a)][6]; };
    auto take = [&](int age, double v) {
        const bool fits = fitsVolume(v);
        if (!fits) noteAge(unfitAges, age);
        total(age) = fits ? static_cast<float>(v) : 0.0f;
    };
    int rows = 0;
    int lastAge = -1;  // the oldest whole age a table row gave
    std::size_t i = std::min<std::size_t>(3, lines.size());
    while (i < lines.size()) {
        while (i < lines.size() && lines[i].find("----------") == std::string::npos) ++i;
        if (i >= lines.size()) break;
        i += 2;  // the hyphens and the line after them
        std::vector<TableRow> table;
        for (; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            const TableRow row{leadingValue(columns(l, 1, 5)), leadingValue(columns(l, 7, 13)),
                               l.find("----------") != std::string::npos};
            if (std::nearbyint(row.age) >= 0 && std::nearbyint(row.age) <= 300) {
                table.push_back(row);
                ++rows;
            }
            if (row.closing) {
                ++i;
                break;
            }
        }
        const std::vector<std::size_t> chosen = wholeAgeRows(table);
        for (int a = 0; a <= 300; ++a) {
            const std::size_t r = chosen[static_cast<std::size_t>(a)];
            if (r == table.size()) continue;
            take(a, table[r].volume);
            lastAge = std::max(lastAge, a);
        }
        // The closing line of hyphens reads as age 0 with no volume.
        if (!table.empty() && table.back().closing) take(0, table.back().volume);
    }
    // A table that ends before 300 years (the database tables end earlier
    // for fast-growing stands) stays flat at its last total, as a curve does
    // beyond 300: the older decades neither fall to 0 nor keep a former
    // curve's figures.
    if (lastAge >= 0)
        for (int a = (lastAge / 10 + 1) * 10; a <= 300; a += 10) total(a) = total(lastAge);
    for (int a = 1; a <= 300; ++a) {
        const int r = a % 10;
        if (r == 0) continue;
        const int b = a - r;
        const float lo = total(b), hi = total(b + 10);
        total(a) = curveFigure(lo + static_cast<float>(r) * (hi - lo) / 10.0f,
                               lo + r * (static_cast<double>(hi) - lo) / 10.0);
    }
    for (int a = 1; a <= 300; ++a)
        for (std::size_t s = 0; s < 5; ++s) {
            const int16_t percent = poly.GROVAPercent[s];
            c.Volume[static_cast<std::size_t>(a)][s] = curveFigure(static_cast<float>(percent) * total(a) / 100.0f,
                                                                   percent * static_cast<double>(total(a)) / 100.0);
        }
    setCulmination(c);
    return rows;
}

void setCulmination(YieldCurveRec& c) {
    float best = 0.0f;
    int bestAge = 0;
    for (int a = 1; a <= 300; ++a) {
        const float mai = c.Volume[static_cast<std::size_t>(a)][6] / static_cast<float>(a);
        if (mai > best) {
            best = mai;
            bestAge = a;
        }
    }
    c.CulmMAI = best;
    c.CulmAge = static_cast<int16_t>(bestAge);
}

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "No errors" alone on its line, blanks and asterisks aside, in any case.
bool isNoErrorsLine(std::string_view line) {
    const auto b = line.find_first_not_of(" \t*");
    const auto e = line.find_last_not_of(" \t*");
    if (b == std::string_view::npos) return false;
    return appkit::EqualNoCase(line.substr(b, e - b + 1), "no errors");
}

// A banner line: the batch file and the run's files, with their paths.
bool isBannerLine(std::string_view line) {
    const auto b = line.find_first_not_of(' ');
    if (b == std::string_view::npos) return false;
    const std::string_view l = line.substr(b);
    for (std::string_view p : {"Running batch: ", "Input file: ", "Output file: ", "Format file: ", "Error file: "})
        if (startsWith(l, p)) return true;
    return false;
}

// The text of a stand's message without its prefix "Line %6lu - Table
// Number %-12.12s - "; the line itself when it has none.
std::string_view messageText(std::string_view line) {
    constexpr std::string_view kTable = " - Table Number ";
    if (!startsWith(line, "Line ")) return line;
    const auto t = line.find(kTable);
    if (t == std::string_view::npos) return line;
    const std::size_t number = t + kTable.size();
    // The table number takes twelve characters; a shorter one is read up
    // to its " - ".
    if (line.size() >= number + 15 && line.substr(number + 12, 3) == " - ") return line.substr(number + 15);
    const auto dash = line.find(" - ", number);
    return dash == std::string_view::npos ? line : line.substr(dash + 3);
}

}  // namespace

ReportVerdict judgeErrorReport(std::string_view report) {
    bool noErrors = false;
    int warnings = 0, errors = 0;
    enum class Last { None, Warning, Error } last = Last::None;
    for (const std::string& line : splitLines(report)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (isNoErrorsLine(line)) {
            noErrors = true;
            last = Last::None;
            continue;
        }
        if (isBannerLine(line)) {
            last = Last::None;
            continue;
        }
        const std::string_view text = messageText(line);
        if (startsWith(text, "Warning")) {
            ++warnings;
            last = Last::Warning;
        } else if (startsWith(text, "Error")) {
            ++errors;
            last = Last::Error;
        } else if (line[0] == ' ' && last != Last::None) {
            // An indented line goes on from the message before it.
        } else {
            ++errors;
            last = Last::Error;
        }
    }
    if (noErrors) return warnings + errors == 0 ? ReportVerdict::Clean : ReportVerdict::Warnings;
    if (errors > 0) return ReportVerdict::Errors;
    if (warnings > 0) return ReportVerdict::Warnings;
    return report.empty() ? ReportVerdict::Clean : ReportVerdict::Errors;
}

bool errorReportIsSuccess(std::string_view report) { return judgeErrorReport(report) != ReportVerdict::Errors; }

}  // namespace bkf
