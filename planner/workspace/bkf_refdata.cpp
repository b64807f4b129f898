/*
 * Loads the planner's reference tables from tab-separated text files (species, forest zones,
 * districts, district conversions, places, harvest costs) and reads and writes the binary
 * non-timber product catalogue. Each text parser walks the data lines after the header through
 * `forDataLines`. It reads figures with `wholeNumbers` or `moneyFields`, which post a note and
 * make the parser skip the line on a bad figure. The parsed rows go into the `Workspace` or its
 * `ReferenceTables`. The `Load*` wrappers read the whole file first and report an unreadable one
 * through the sink. `loadReferenceData` runs them all from the program folder. The catalogue is a
 * 16-bit count followed by records in the layout of `bkf_records`.
 */
#include "bkf_refdata.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "bkf_bounds.h"
#include "bkf_helpers.h"
#include "akcase.h"
#include "aktext.h"

namespace bkf {

// CR, LF and CRLF each end a line, and a CRLF counts as one break. For example, "a\r\nb\n\nc"
// gives "a", "b", "" and "c". A final terminator adds no empty last line.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Skips the LF of a CRLF pair, so it does not produce an extra empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Splits on tabs. With `limit` above 0, the last allowed field takes the rest of the line, tabs
// included: "a\tb\tc" with limit 2 gives "a" and "b\tc". With limit 0 there is no cap. An empty
// line gives one empty field.
std::vector<std::string> splitFields(std::string_view line, int limit) {
    std::vector<std::string> f;
    std::size_t start = 0;
    while (true) {
        if (limit > 0 && static_cast<int>(f.size()) == limit - 1) {
            f.emplace_back(line.substr(start));
            break;
        }
        std::size_t p = line.find('\t', start);
        if (p == std::string_view::npos) {
            f.emplace_back(line.substr(start));
            break;
        }
        f.emplace_back(line.substr(start, p - start));
        start = p + 1;
    }
    return f;
}

// On a read failure the user gets a message naming the description, the error text and the path,
// and the caller gets no text.
std::optional<std::string> OpenTextFile(const std::string& path, const std::string& description, MessageSink& sink) {
    std::string data, error;
    if (!readWholeFile(path, data, error)) {
        sink.message("LoadTextFileErr\r\n" + description + "\r\n" + error + "\r\n" + path, kProgramTitle);
        return std::nullopt;
    }
    return data;
}

namespace {

// The field without the blanks around it.
std::string_view withoutBlanks(std::string_view field) {
    // Trims spaces and tabs. A field of only blanks gives an empty view.
    const std::size_t b = field.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return field.substr(b, field.find_last_not_of(" \t") - b + 1);
}

}  // namespace

FigureRead wholeNumber(std::string_view field, int16_t& out) {
    out = 0;
    const std::string_view t = withoutBlanks(field);
    if (t.empty()) return FigureRead::Read;
    const appkit::FileNumber n = appkit::ReadFileNumber(t);
    if (n.outcome == appkit::FileRead::OutOfRange) return FigureRead::OutOfRange;
    const std::optional<double> whole = n.Whole();
    if (!whole) return FigureRead::NotANumber;
    const double r = roundHalfEven(*whole);
    if (r > 32767.0 || r < -32768.0) return FigureRead::OutOfRange;
    out = static_cast<int16_t>(r);
    return FigureRead::Read;
}

// A blank field reads as zero money. A number that yields no money is tested once more as a plain
// number, which tells `OutOfRange` apart from `NotANumber`.
FigureRead moneyFigure(std::string_view field, Money& out, MoneyRead how) {
    out = Money();
    const std::string_view t = withoutBlanks(field);
    if (t.empty()) return FigureRead::Read;
    std::optional<Money> m;
    if (how == MoneyRead::ViaDouble) {
        const std::optional<double> v = typedNumber(t, EntryRules::Amounts);
        // On the double path, the absolute value times 10000 must stay below the largest signed
        // 64-bit integer before conversion. A larger figure is reported as out of range.
        if (v && std::fabs(*v) * 10000.0 < 9223372036854775807.0) m = Money::fromDouble(*v);
    } else {
        m = typedMoney(t, EntryRules::Amounts);
    }
    if (m) {
        out = *m;
        return FigureRead::Read;
    }
    // A number that money cannot hold, or no number at all.
    return typedNumber(t, EntryRules::Amounts) ? FigureRead::OutOfRange : FigureRead::NotANumber;
}

namespace {

// Trims spaces only. Tabs cannot appear inside a field except in the last field of a capped split.
std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string upper(const std::string& s) { return appkit::AsciiUpper(s); }

std::string lower(const std::string& s) { return appkit::AsciiLower(s); }

// One data line: its fields (padded with empty ones up to the loader's
// limit), how many the line holds and its number in the file (the header
// is line 1). Lines the formats leave out (an empty key field, a
// distconvert.dat line without four fields) get no note.
struct DataLine {
    // Padded with empty strings up to the loader's limit, so `f[k]` below the limit is always in
    // range.
    std::vector<std::string> fields;
    // The number of fields the line really held, counted before padding; `holdsFields` tests it.
    std::size_t written = 0;
    int number = 0;
};

template <class F> void forDataLines(std::string_view text, int limit, F&& f) {
    std::vector<std::string> lines = splitLines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        DataLine d;
        d.fields = splitFields(lines[i], limit);
        d.written = d.fields.size();
        d.number = static_cast<int>(i + 1);
        if (limit > 0) d.fields.resize(static_cast<std::size_t>(limit));
        f(d.fields, d.number, d.written);
    }
}

// A field as the notes name it: counted from 1, as a reader of the file
// counts its columns (the loaders index them from 0).
std::string fieldOf(int index) { return "field " + std::to_string(index + 1); }

std::string lineOf(const char* file, int line) { return std::string(file) + " line " + std::to_string(line) + ": "; }

// The note of a line the loader does not use, with the reason.
void noteLineSkipped(MessageSink& sink, const char* file, int line, const std::string& why) {
    sink.note(lineOf(file, line) + why + "; line skipped");
}

// A line that holds fewer fields than the loader reads is skipped (its
// missing figures would be read as 0): false with a note.
bool holdsFields(std::size_t written, std::size_t needed, const char* file, int line, MessageSink& sink) {
    // For example, 3 fields written where 5 are needed gives the note "the line is cut short (3
    // fields where 5 are needed)".
    if (written >= needed) return true;
    noteLineSkipped(sink, file, line,
                    "the line is cut short (" + std::to_string(written) + " fields where " + std::to_string(needed) +
                        " are needed)");
    return false;
}

// The note of a figure that could not be read: the line is skipped.
void noteSkipped(MessageSink& sink, const char* file, int line, int field, const std::string& text, FigureRead why,
                 const char* skipped = "line skipped") {
    sink.note(lineOf(file, line) + fieldOf(field) + " (" + text + ") " +
              (why == FigureRead::OutOfRange ? "is out of range" : "is not a number") + "; " + skipped);
}

// A blank figure is read as 0, with a note.
void noteBlank(MessageSink& sink, const char* file, int line, int field) {
    sink.note(lineOf(file, line) + fieldOf(field) + " is blank; 0 is used");
}

bool isBlank(std::string_view field) { return field.find_first_not_of(" \t") == std::string_view::npos; }

// Returns an empty string for an index past the end. Unpadded lines (limit 0) need this.
const std::string& fieldAt(const std::vector<std::string>& f, int idx) {
    static const std::string kNone;
    return static_cast<std::size_t>(idx) < f.size() ? f[static_cast<std::size_t>(idx)] : kNone;
}

// Reads whole numbers of the given fields; false (with a note) when one is
// no number or does not fit 16 bits.
bool wholeNumbers(const std::vector<std::string>& f, std::initializer_list<std::pair<int, int16_t*>> items,
                  const char* file, int line, MessageSink& sink) {
    // Stops at the first bad field. Fields earlier in the list have already been written to their
    // outputs by then.
    for (auto [idx, out] : items) {
        // A blank field is noted here and then still read as 0, because `wholeNumber` accepts
        // blanks.
        if (isBlank(fieldAt(f, idx))) noteBlank(sink, file, line, idx);
        const FigureRead got = wholeNumber(fieldAt(f, idx), *out);
        if (got != FigureRead::Read) {
            noteSkipped(sink, file, line, idx, fieldAt(f, idx), got);
            return false;
        }
        // A fraction is rounded to the whole number the record holds: said.
        const std::optional<double> written = appkit::ReadFileNumber(withoutBlanks(fieldAt(f, idx))).Whole();
        // The field is read again unrounded: "2.5" is stored as 2 with the note "2 is used".
        if (written && *written != *out)
            sink.note(lineOf(file, line) + fieldOf(idx) + " (" + fieldAt(f, idx) + ") is not a whole number; " +
                      std::to_string(*out) + " is used");
    }
    return true;
}

// Reads money of the given fields; false (with a note) when one is no
// amount, or an amount outside the bound the form holds the figure to.
bool moneyFields(const std::vector<std::string>& f, std::initializer_list<std::pair<int, Money*>> items,
                 const FieldBound& bound, const char* file, int line, MessageSink& sink,
                 MoneyRead how = MoneyRead::AsWritten, const char* skipped = "line skipped") {
    // The bound check runs on the amount just read, so a parsed figure outside the form's limits
    // still skips the line. `skipped` names what is dropped.
    for (auto [idx, out] : items) {
        if (isBlank(fieldAt(f, idx))) noteBlank(sink, file, line, idx);
        const FigureRead got = moneyFigure(fieldAt(f, idx), *out, how);
        if (got != FigureRead::Read) {
            noteSkipped(sink, file, line, idx, fieldAt(f, idx), got, skipped);
            return false;
        }
        if (!withinBound(out->asDouble(), bound)) {
            sink.note(lineOf(file, line) + fieldOf(idx) + " (" + fieldAt(f, idx) +
                      ") is outside its bound: " + boundMessage(bound) + "; " + skipped);
            return false;
        }
    }
    return true;
}

// Fields 17 and 18 of species.dat: the interior site index of a site class,
// or an alias code (a text that begins with a letter and is no "nan" or
// "inf"), which is no site index (0). Anything else that is not a whole
// number is a bad figure.
enum class SiteOrAlias { SiteIndex, Alias, Bad };
// The test is case-insensitive. "AB" is an alias, "12" is a site index, and "nan" or any text
// starting with "inf" falls through to the number reader.
SiteOrAlias siteIndexOrAlias(std::string_view field, int16_t& out) {
    const std::string t = appkit::AsciiLower(std::string(withoutBlanks(field)));
    out = 0;
    const bool letter = !t.empty() && t[0] >= 'a' && t[0] <= 'z';
    if (letter && t != "nan" && t.rfind("inf", 0) != 0) return SiteOrAlias::Alias;
    return wholeNumber(field, out) == FigureRead::Read ? SiteOrAlias::SiteIndex : SiteOrAlias::Bad;
}

// The code is upper-cased before it is stored, so alias lookups see upper case only.
SpeciesAliasRec alias(const std::string& code, int16_t s) {
    SpeciesAliasRec a;
    a.Code.assign(appkit::cp1252FromFile(upper(code)));
    a.SpeciesNo = s;
    return a;
}

}  // namespace

// Builds the new tables in local copies and stores them in the workspace only after every line is
// read. Species 0 is "- None -" with an empty alias. Species s keeps its coast price lines at
// index 2s and its interior ones at 2s+1.
void parseSpeciesFile(std::string_view text, Workspace& ws, MessageSink& sink) {
    SpeciesFileTables t;
    t.loaded = true;
    t.SpeciesTable.resize(1);
    t.SpeciesTable[0].Name = "- None -";
    t.SpeciesAlias.push_back(alias("", 0));
    // The price table is not cleared: entry 0 keeps what it held.
    std::vector<SpeciesPriceRec> prices = ws.SpeciesPrices;
    // Keeps at least the two price entries of species 0.
    prices.resize(std::max<std::size_t>(prices.size(), 2));

    forDataLines(text, 24, [&](const std::vector<std::string>& f, int line, std::size_t written) {
        // An empty field 1 marks a line the format leaves out, so it is skipped with no note.
        if (trim(f[1]).empty()) return;  // no data line (the format's way of leaving one out)
        // Up to the last site index; the further alias codes may be left out.
        if (!holdsFields(written, 19, "species.dat", line, sink)) return;
        SpeciesRec sp;
        std::array<int16_t, 2> cc{};
        std::array<int16_t, 8> si{};
        if (!wholeNumbers(f, {{9, &cc[0]}, {10, &cc[1]}}, "species.dat", line, sink)) return;
        for (int z = 0; z < 2; ++z)
            for (int c = 1; c <= 4; ++c) {
                // Coast site indexes sit in fields 11 to 14 and interior ones in 15 to 18, stored
                // interleaved. For example, interior (z=1) class 3 (c=3) is field 17, stored at
                // index 5, which is what `SpeciesRec::siteIndex(3, 1)` reads.
                const int field = 11 + 4 * z + (c - 1);
                int16_t& out = si[static_cast<std::size_t>((c - 1) * 2 + z)];
                // Fields before 17, and blank fields anywhere, must be whole numbers. Only fields
                // 17 and 18 may hold an alias instead.
                if (field < 17 || isBlank(fieldAt(f, field))) {
                    if (!wholeNumbers(f, {{field, &out}}, "species.dat", line, sink)) return;
                    continue;
                }
                // Fields 17 and 18 also hold alias codes.
                if (siteIndexOrAlias(fieldAt(f, field), out) == SiteOrAlias::Bad) {
                    noteLineSkipped(sink, "species.dat", line,
                                    fieldOf(field) + " (" + fieldAt(f, field) +
                                        ") is neither a whole number (a site index) nor an alias code");
                    return;
                }
            }
        std::array<Money, 2> price{};
        // The coast price is field 6 and the interior price is field 8.
        if (!moneyFields(f, {{6, &price[0]}, {8, &price[1]}}, kTimberPriceBound, "species.dat", line, sink)) return;
        // Caps the count so the species number `s` fits 16 bits.
        if (t.SpeciesCount >= 32766) {
            sink.note("species.dat line " + std::to_string(line) + ": too many species; line skipped");
            return;
        }
        const auto s = static_cast<int16_t>(t.SpeciesCount + 1);
        sp.Code = trim(f[0]);
        sp.GROVACode = trim(f[1]);
        sp.Name = trim(f[2]);
        sp.WebPage = trim(f[3]);
        sp.DocFile = trim(f[4]);
        sp.CrownClosure = cc;
        sp.SiteIndex = si;
        t.SpeciesAlias.push_back(alias(sp.Code, s));
        // For species 3 this makes 8 entries, so indexes 6 and 7 exist.
        prices.resize(static_cast<std::size_t>(2 * (s + 1)));
        for (int z = 0; z < 2; ++z) {
            sp.Price[static_cast<std::size_t>(z)] = price[static_cast<std::size_t>(z)];
            SpeciesPriceRec pr;
            // Each species gets one price line of 100 percent at its file price. That line
            // replaces whatever the workspace held at that index.
            pr.ProductName[0] = "Average All Products";
            pr.Value[0] = sp.Price[static_cast<std::size_t>(z)];
            pr.Percent[0] = 100;
            prices[static_cast<std::size_t>(2 * s + z)] = pr;
        }
        // Fields 17 and 18 are also the interior site indexes of classes 3
        // and 4; a number there is a site index, not a species code.
        for (int k = 17; k <= 23; ++k) {
            std::string a = upper(trim(f[static_cast<std::size_t>(k)]));
            if (a.empty()) continue;
            int16_t siteIndex = 0;
            // At fields 17 and 18 a number is the site index already read, so it is not made an
            // alias.
            if (k <= 18 && siteIndexOrAlias(a, siteIndex) != SiteOrAlias::Alias) continue;
            t.SpeciesAlias.push_back(alias(a, s));
        }
        t.SpeciesTable.push_back(std::move(sp));
        t.SpeciesCount = s;
    });

    // Cuts off price entries left from an earlier, longer species table.
    prices.resize(static_cast<std::size_t>(2 * (t.SpeciesCount + 1)));
    t.SpeciesPrices = prices;
    ws.SpeciesCount = t.SpeciesCount;
    ws.SpeciesTable = t.SpeciesTable;
    ws.SpeciesPrices = prices;
    ws.SpeciesAlias = t.SpeciesAlias;
    // The workspace fields above keep copies; the species-file table set takes the original.
    ws.ref.speciesFile = std::move(t);
}

void parseFIZFile(std::string_view text, ReferenceTables& ref, MessageSink& sink) {
    // Entry 0 is a blank zone, so real zones start at index 1.
    ref.FIZTable.assign(1, FIZRec{});
    ref.FIZTable[0].Zone.assign(" ");
    forDataLines(text, 21, [&](const std::vector<std::string>& f, int line, std::size_t written) {
        if (trim(f[1]).empty()) return;  // no data line (the format's way of leaving one out)
        if (!holdsFields(written, 5, "fiz.dat", line, sink)) return;
        // The utilization is kept as a 32-bit float, which holds no more.
        const appkit::FileNumber n = appkit::ReadFileNumber(trim(f[3]), -3.4e38, 3.4e38);
        const std::optional<double> util = n.Whole();
        if (!util) {
            noteLineSkipped(
                sink, "fiz.dat", line,
                "the utilization (" + f[3] + ") " +
                    (isBlank(f[3]) ? std::string("is blank") : "holds " + appkit::FileReadProblem(n.outcome)));
            return;
        }
        FIZRec z;
        z.Zone.assign(appkit::cp1252FromFile(trim(f[0])));
        z.CoastInterior.assign(appkit::cp1252FromFile(trim(f[1])));
        z.PSYU.assign(appkit::cp1252FromFile(trim(f[2])));
        z.Utilization = static_cast<float>(*util);
        z.NCSpec.assign(appkit::cp1252FromFile(trim(f[4])));
        ref.FIZTable.push_back(z);
    });
}

// The location table is not cleared, so a region and district absent from the file keep their
// earlier entry.
void parseDistFile(std::string_view text, ReferenceTables& ref, MessageSink& sink) {
    forDataLines(text, 21, [&](const std::vector<std::string>& f, int line, std::size_t written) {
        if (trim(f[1]).empty()) return;  // no data line (the format's way of leaving one out)
        if (!holdsFields(written, 3, "dist.dat", line, sink)) return;
        int16_t r = 0, d = 0;
        if (!wholeNumbers(f, {{0, &r}, {1, &d}}, "dist.dat", line, sink)) return;
        // District -1 is allowed; it marks the line that names a region.
        if (r < 0 || r >= kRegions || d < -1 || d >= kDistricts) {
            sink.note("dist.dat line " + std::to_string(line) + ": region " + std::to_string(r) + ", district " +
                      std::to_string(d) + " is outside the table; line skipped");
            return;
        }
        // A region-name line needs only three fields, which is why the 16-field check comes after
        // it.
        if (d == -1) {
            ref.RegionNames[static_cast<std::size_t>(r)].assign(appkit::cp1252FromFile(trim(f[2])));
            return;
        }
        if (!holdsFields(written, 16, "dist.dat", line, sink)) return;
        int16_t initial = 0, thin = 0, thinTo = 0;
        // Field 13 is the initial density, 14 the thin flag and 15 the thin-to density.
        if (!wholeNumbers(f, {{13, &initial}, {14, &thin}, {15, &thinTo}}, "dist.dat", line, sink)) return;
        std::array<Money, 8> cost{};
        if (!moneyFields(f,
                         {{4, &cost[0]},
                          {5, &cost[1]},
                          {6, &cost[2]},
                          {7, &cost[3]},
                          {8, &cost[4]},
                          {9, &cost[5]},
                          {10, &cost[6]},
                          {11, &cost[7]}},
                         kTreatmentCostBound, "dist.dat", line, sink))
            return;
        LocationRec& l = ref.LocationTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)];
        l.Name.assign(appkit::cp1252FromFile(trim(f[2])));
        l.SitePrepCost = cost[0];
        l.PlantCost = cost[1];
        l.ManualBrushCost = cost[2];
        l.ChemicalBrushCost = cost[3];
        l.SpacingCost = cost[4];
        l.SurveyCost = cost[5];
        l.PruningCost = cost[6];
        l.FertilizeCost = cost[7];
        // Any value other than "plant" in field 12, in any case, counts as not planted.
        l.Planted = lower(trim(f[12])) == "plant" ? 1 : 0;
        l.InitialDensity = initial;
        // The file gives the thin flag before the thin-to density.
        l.Thin = thin;
        l.ThinToDensity = thinTo;
    });
}

void parseDistConvertFile(std::string_view text, ReferenceTables& ref, MessageSink& sink) {
    // With limit 0 the field count is exact. Lines of any other length are dropped with no note,
    // and valid lines are appended to the existing list.
    forDataLines(text, 0, [&](const std::vector<std::string>& f, int line, std::size_t) {
        if (f.size() != 4) return;  // the format reads only lines of four fields
        DistConvertRec c;
        if (!wholeNumbers(f, {{0, &c.OldRegion}, {1, &c.OldDistrict}, {2, &c.NewRegion}, {3, &c.NewDistrict}},
                          "distconvert.dat", line, sink))
            return;
        ref.DistConvert.push_back(c);
    });
}

void parsePlacesFile(std::string_view text, ReferenceTables& ref, MessageSink& sink) {
    // Entry 0 is a blank place; the key field here is field 0.
    ref.PlaceTable.assign(1, PlaceRec{});
    ref.PlaceTable[0].Name.assign(" ");
    forDataLines(text, 21, [&](const std::vector<std::string>& f, int line, std::size_t written) {
        if (trim(f[0]).empty()) return;  // no data line (the format's way of leaving one out)
        if (!holdsFields(written, 6, "places.dat", line, sink)) return;
        PlaceRec p;
        if (!wholeNumbers(f, {{0, &p.MapX}, {1, &p.MapY}, {3, &p.Region}, {4, &p.District}}, "places.dat", line, sink))
            return;
        p.FIZ.assign(appkit::cp1252FromFile(trim(f[2])));
        p.Name.assign(appkit::cp1252FromFile(trim(f[5])));
        ref.PlaceTable.push_back(p);
    });
}

void parseHarvestFile(std::string_view text, ReferenceTables& ref, MessageSink& sink) {
    forDataLines(text, 21, [&](const std::vector<std::string>& f, int line, std::size_t written) {
        // Category and option are matched in upper case. An option's position in its list is its
        // row: "ROAD" with "MOD" fills `RoadCosts` row 2.
        const std::string cat = upper(f[0]);
        const std::string opt = upper(f[1]);
        auto set = [&](auto& table, std::initializer_list<const char*> options) {
            int i = 0;
            for (const char* o : options) {
                if (opt == o) {
                    // The field count is checked only after the option matches, so an unknown
                    // option is reported as such even on a short line.
                    if (!holdsFields(written, 4, "harvest.dat", line, sink)) return;
                    Money coast, interior;
                    // Costs per m³ (the haul rate per m³ and km), held as the form holds a cost.
                    if (!moneyFields(f, {{2, &coast}, {3, &interior}}, kCostPerM3Bound, "harvest.dat", line, sink))
                        return;
                    // Column 0 of a row holds the coast cost and column 1 the interior cost.
                    table[static_cast<std::size_t>(i)][0] = coast;
                    table[static_cast<std::size_t>(i)][1] = interior;
                    return;
                }
                ++i;
            }
            noteLineSkipped(sink, "harvest.dat", line, "the option " + f[1] + " is none of its category's");
        };
        if (cat == "LOG")
            set(ref.LogCosts, {"EASY", "MOD", "DIFF"});
        else if (cat == "SILV")
            set(ref.SilvSystemCosts, {"CLEAR", "PARTIAL"});
        else if (cat == "ROAD")
            set(ref.RoadCosts, {"NONE", "EASY", "MOD", "DIFF"});
        else if (cat == "HAUL")
            set(ref.HaulRates, {"BASE", "KM"});
        else
            sink.message("NOT FOUND-" + f[0], kProgramTitle);
    });
}

namespace {
// Returns false only when the file cannot be read. Parse problems show up as notes, not in the
// result.
template <class F> bool loadText(const std::string& path, const char* description, MessageSink& sink, F&& parse) {
    std::optional<std::string> text = OpenTextFile(path, description, sink);
    if (!text) return false;
    parse(*text);
    return true;
}
}  // namespace

bool LoadSpeciesFile(const std::string& path, Workspace& ws, MessageSink& sink) {
    return loadText(path, "Loading Species.", sink, [&](const std::string& t) { parseSpeciesFile(t, ws, sink); });
}
bool LoadFIZFile(const std::string& path, ReferenceTables& ref, MessageSink& sink) {
    return loadText(path, "Loading FIZ", sink, [&](const std::string& t) { parseFIZFile(t, ref, sink); });
}
bool LoadDistFile(const std::string& path, ReferenceTables& ref, MessageSink& sink) {
    return loadText(path, "Loading Regions / Districts", sink,
                    [&](const std::string& t) { parseDistFile(t, ref, sink); });
}
bool LoadDistConvertFile(const std::string& path, ReferenceTables& ref, MessageSink& sink) {
    return loadText(path, "Loading Regions / Districts", sink,
                    [&](const std::string& t) { parseDistConvertFile(t, ref, sink); });
}
bool LoadPlacesFile(const std::string& path, ReferenceTables& ref, MessageSink& sink) {
    return loadText(path, "Loading Places", sink, [&](const std::string& t) { parsePlacesFile(t, ref, sink); });
}
bool LoadHarvestFile(const std::string& path, ReferenceTables& ref, MessageSink& sink) {
    return loadText(path, "Loading Harvest Costs", sink, [&](const std::string& t) { parseHarvestFile(t, ref, sink); });
}

std::vector<NTPProductRec> parseNTPCatalogue(std::string_view bytes, MessageSink& sink) {
    std::vector<NTPProductRec> out;
    // Fewer than two bytes cannot hold the count, so the catalogue comes back empty with no note.
    if (bytes.size() < 2) return out;
    ByteReader rd(bytes);
    int16_t n = rd.i16();
    if (n < 0) {
        sink.note("ntp.dat: invalid product count " + std::to_string(n) + "; catalogue left empty");
        return out;
    }
    for (int i = 1; i <= n; ++i) {
        rd.setContext("product " + std::to_string(i));
        NTPProductRec r;
        // A `FormatError` from a record keeps the products read so far and ends the catalogue
        // there. The context set above names which product failed.
        try {
            read(rd, r);
        } catch (const FormatError& e) {
            sink.note(std::string("ntp.dat: ") + e.what() + " The catalogue holds the " + std::to_string(out.size()) +
                      " complete products.");
            break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string serializeNTPCatalogue(const std::vector<NTPProductRec>& catalogue) {
    // The count is stored in 16 bits, so a larger catalogue is refused before any byte is written.
    if (catalogue.size() > 32767) throw std::length_error("too many products for the catalogue file");
    ByteWriter w;
    w.i16(static_cast<int16_t>(catalogue.size()));
    for (const NTPProductRec& r : catalogue) write(w, r);
    return w.data();
}

// An unreadable file is only noted, not shown as a message, and yields an empty catalogue.
std::vector<NTPProductRec> LoadNTPFile(const std::string& path, MessageSink& sink) {
    std::string data, error;
    if (!readWholeFile(path, data, error)) {
        sink.note("ntp.dat: cannot read " + path + " (" + error + "); the catalogue is empty");
        return {};
    }
    return parseNTPCatalogue(data, sink);
}

// A serialization error comes back as its text; otherwise the caller gets whatever the atomic
// write returns.
std::string SaveNTPFile(const std::string& path, const std::vector<NTPProductRec>& catalogue) {
    std::string bytes;
    try {
        bytes = serializeNTPCatalogue(catalogue);
    } catch (const std::exception& e) {
        return e.what();
    }
    MakePath(path);
    return writeFileAtomically(path, bytes);
}

std::string userNTPFile(const std::string& userDataFolder) {
    std::string dir = userDataFolder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "ntp.dat";
}

// Uses the user's copy when it can be opened for reading, and the program folder's copy otherwise.
std::string ntpFileToRead(const std::string& programFolder, const std::string& userDataFolder) {
    const std::string user = userNTPFile(userDataFolder);
    std::FILE* f = std::fopen(user.c_str(), "rb");
    if (f) {
        std::fclose(f);
        return user;
    }
    std::string dir = programFolder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "ntp.dat";
}

// Three lines make one product, one line per level 0 to 2. The first line also supplies the name
// (field 0), PDF file (1), web page (2), notes (3), unit (5) and other-cost description (14).
// Lines are counted from 1 in notes, with no header.
std::vector<NTPProductRec> parseNTPProductsText(std::string_view text, MessageSink& sink) {
    std::vector<NTPProductRec> out;
    std::vector<std::string> lines = splitLines(text);
    for (std::size_t a = 0; a < lines.size(); a += 3) {
        if (a + 2 >= lines.size()) {
            sink.note("Product text: the last product has fewer than three lines and is skipped");
            break;
        }
        NTPProductRec r;
        std::vector<std::string> first = splitFields(lines[a]);
        first.resize(15);
        r.Name = first[0];
        r.PdfFile = first[1];
        r.WebPage = first[2];
        r.Notes = first[3];
        r.Unit.assign(appkit::cp1252FromFile(first[5]));
        r.OtherDesc.assign(appkit::cp1252FromFile(first[14]));
        bool read = true;
        // The && chain stops at the first failing field, and the loop stops at the first failing
        // line. Either way the whole product is dropped.
        for (std::size_t i = 0; i < 3 && read; ++i) {
            std::vector<std::string> f = splitFields(lines[a + i]);
            f.resize(15);
            const int line = static_cast<int>(a + i + 1);
            Money units, cycle;
            read = moneyFields(f, {{6, &units}}, kProductUnitsBound, "Product text", line, sink, MoneyRead::ViaDouble,
                               "product skipped") &&
                   moneyFields(f, {{7, &cycle}}, kProductCycleBound, "Product text", line, sink, MoneyRead::ViaDouble,
                               "product skipped") &&
                   moneyFields(f, {{8, &r.Price[i]}}, kProductPriceBound, "Product text", line, sink,
                               MoneyRead::AsWritten, "product skipped") &&
                   moneyFields(f,
                               {{9, &r.CultCost[i]},
                                {10, &r.HarvCost[i]},
                                {11, &r.TranCost[i]},
                                {12, &r.ProcCost[i]},
                                {13, &r.OtherCost[i]}},
                               kProductCostBound, "Product text", line, sink, MoneyRead::AsWritten, "product skipped");
            // These still run for a failed line; the product is discarded below anyway.
            r.UnitsPerHa[i] = units.asDouble();  // money to a double, no text read
            r.Cycle[i] = cycle.asDouble();       // money to a double, no text read
            r.SpareCost[i] = Money();
        }
        if (!read) continue;  // (the product is skipped with its note)
        r.Reserved1 = 1;
        // Every per-unit flag is set to 1 for text-imported products.
        r.CultPerUnit = r.HarvPerUnit = r.TranPerUnit = r.ProcPerUnit = r.SparePerUnit = r.OtherPerUnit = 1;
        out.push_back(std::move(r));
    }
    return out;
}

// Species load first; each later table's result is ignored, with failures already reported to the
// sink. `DistConvert` is cleared because its parser only appends. FIZ and places reset their own
// tables, but district and harvest rows are overwritten only where the file has a line.
void loadReferenceData(Workspace& ws, const ReferencePaths& paths, MessageSink& sink) {
    std::string dir = paths.programFolder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    LoadSpeciesFile(dir + "species.dat", ws, sink);
    LoadFIZFile(dir + "fiz.dat", ws.ref, sink);
    LoadDistFile(dir + "dist.dat", ws.ref, sink);
    ws.ref.DistConvert.clear();
    LoadDistConvertFile(dir + "distconvert.dat", ws.ref, sink);
    LoadPlacesFile(dir + "places.dat", ws.ref, sink);
    LoadHarvestFile(dir + "harvest.dat", ws.ref, sink);
    // An explicit catalogue path wins over the program folder's ntp.dat.
    ws.NTPCatalogue = LoadNTPFile(paths.ntpFile.empty() ? dir + "ntp.dat" : paths.ntpFile, sink);
    // The defaults keep a separate copy of the catalogue as loaded.
    ws.ref.NTPDefaults = ws.NTPCatalogue;
}

}  // namespace bkf
