/*
 * Tests the reference-data loaders. It covers the text helpers that split lines and tab-separated
 * fields and read whole-number and money figures, the per-file parsers for species, district,
 * harvest, places, district-conversion, zone and product text, and the binary product catalogue's
 * load and save. Each test builds file text in memory: a header line first, then tab-separated
 * fields ending in CRLF. It passes that text to a parser together with a CollectingSink and then
 * checks the filled tables and the notes and messages the sink gathered. Tables are read from
 * index 1, with entry 0 kept as a blank or placeholder entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "bkf_helpers.h"
#include "bkf_refdata.h"
#include "comma_locale.h"
#include "test_util.h"

using namespace bkf;
using bkftest::TempDir;

namespace {
// Joins the given fields with tabs and adds no trailing tab, so an empty list gives an empty
// string.
std::string tabs(std::initializer_list<const char*> f) {
    std::string s;
    bool first = true;
    for (const char* x : f) {
        if (!first) s += '\t';
        first = false;
        s += x;
    }
    return s;
}
// A species.dat line: fields 0..23.
std::string speciesLine(const char* code, const char* model, const char* coast, const char* interior, const char* f17,
                        const char* f18, const char* f19 = "", const char* f20 = "") {
    // The 24 fields are filled in order. The caller's figures sit at indexes 6 (coast price), 8
    // (interior price) and 17 to 20, and fixed crown-closure and site-index figures sit at 9 to
    // 16.
    return tabs({code,      model, "Name", "https://x.org",
                 "doc.pdf", "",    coast,  "",
                 interior,  "70",  "65",   "30",
                 "25",      "20",  "15",   "24",
                 "20",      f17,   f18,    f19,
                 f20,       "",    "",     ""});
}
// Formats each alias as its raw four-character code, then "=", then its species number, as in "FD
// =1". Entry 0 is skipped because the loaders keep it blank.
std::vector<std::string> aliasCodes(const Workspace& ws) {
    std::vector<std::string> v;
    for (std::size_t i = 1; i < ws.SpeciesAlias.size(); ++i)
        v.push_back(ws.SpeciesAlias[i].Code.raw() + "=" + std::to_string(ws.SpeciesAlias[i].SpeciesNo));
    return v;
}
}  // namespace

TEST(TextReader, LinesAndFields) {
    // The expectations require CRLF, a lone LF and a lone CR each to end a line, an empty line in
    // the middle to be kept, and a final terminator to add no trailing empty line.
    EXPECT_EQ(splitLines("h\r\na\r\nb\r\n"), (std::vector<std::string>{"h", "a", "b"}));
    EXPECT_EQ(splitLines("h\na\rb"), (std::vector<std::string>{"h", "a", "b"}));
    EXPECT_EQ(splitLines("h\r\n\r\nb\r\n"), (std::vector<std::string>{"h", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
    // With a field limit of 3, the third field keeps the rest of the line, tabs included. A
    // trailing tab yields a final empty field.
    EXPECT_EQ(splitFields("a\tb\tc\td", 3), (std::vector<std::string>{"a", "b", "c\td"}));
    EXPECT_EQ(splitFields("a\tb\t"), (std::vector<std::string>{"a", "b", ""}));
    // One row per input: the text, the expected verdict, and the value wholeNumber must leave in
    // its output.
    struct Whole {
        const char* text;
        FigureRead read;
        int16_t value;
    };
    // Fractions round half to even, so 12.5 gives 12 and 13.5 gives 14. For the same reason
    // 32767.5 would round to 32768 and is out of range. Surrounding spaces are allowed, but inner
    // spaces, commas and trailing text are not.
    const Whole wholes[] = {
        {" 12 ", FigureRead::Read, 12},
        {"12.5", FigureRead::Read, 12},
        {"13.5", FigureRead::Read, 14},
        {"-1", FigureRead::Read, -1},
        {"", FigureRead::Read, 0},
        {"  ", FigureRead::Read, 0},
        {"32767", FigureRead::Read, 32767},
        {"-32768", FigureRead::Read, -32768},
        {" 12.5abc", FigureRead::NotANumber, 0},
        {"12,5", FigureRead::NotANumber, 0},
        {"x", FigureRead::NotANumber, 0},
        {"nan", FigureRead::NotANumber, 0},
        {"1 600", FigureRead::NotANumber, 0},
        {"40000", FigureRead::OutOfRange, 0},
        {"32767.5", FigureRead::OutOfRange, 0},
        {"1e400", FigureRead::OutOfRange, 0},
    };
    for (const Whole& w : wholes) {
        // Starting at 99 shows that every call writes its output: a failed read must leave 0, not
        // the old value.
        int16_t v = 99;
        EXPECT_EQ(wholeNumber(w.text, v), w.read) << w.text;
        EXPECT_EQ(v, w.value) << w.text;
    }
    Money m;
    // Money keeps four decimal places, so $1,000.50 is stored as 1000.50 × 10000 = 10005000. The
    // dollar sign, the grouping comma and the outer spaces are accepted here.
    EXPECT_EQ(moneyFigure(" $1,000.50 ", m), FigureRead::Read);
    EXPECT_EQ(m.raw(), 10005000);
    EXPECT_EQ(moneyFigure("1e30", m), FigureRead::OutOfRange);
    EXPECT_EQ(moneyFigure("12.5xyz", m), FigureRead::NotANumber);
    // The failed read before this line must reset the money to 0 rather than keep the earlier
    // 10005000.
    EXPECT_EQ(m.raw(), 0);
}

// Every figure of a reference file is read whole, or its line is skipped
// with a note: "12,5", "12.5xyz" and "nan" in any field, and 40000 in a
// whole-number field, never become 0 or another number. 40000 is a sound
// amount of money where the form that takes the figure holds it (a cost of
// dist.dat, a product's units or cost), and refused where the form does not
// (a timber price, a harvesting cost per m³, a product's price or cycle):
// the line is skipped with the bound in its note. A blank figure is 0, noted.
TEST(ReferenceFiles, FiguresReadWholeOrTheLineSkipped) {
    // whole selects which checks apply to 40000: a whole-number field must refuse it as out of
    // range. beyondForm marks a money field whose own bound refuses it. The remaining money fields
    // must store it.
    struct Kind {
        const char* what;
        bool whole;  // a 16-bit whole number (else money)
        // Loads a file with `text` in the field; the figure stored (raw
        // money or the number), or nothing when the line was not taken.
        std::function<std::optional<int64_t>(const std::string& text, CollectingSink& sink)> load;
        bool beyondForm = false;  // 40000 is more than the form takes
    };
    // Builds a one-species file with `text` placed at the given field index, and reports the
    // stored value, or nothing when the species count stays 0.
    auto species = [](int field) {
        return [field](const std::string& text, CollectingSink& sink) -> std::optional<int64_t> {
            // A complete 24-field species line whose other figures are all valid, so any note can
            // only come from the field under test.
            std::vector<std::string> f = {"FD", "FD", "Name", "",   "",   "",   "95", "", "70", "75", "70", "36",
                                          "30", "24", "18",   "24", "21", "18", "15", "", "",   "",   "",   ""};
            f[static_cast<std::size_t>(field)] = text;
            std::string line;
            for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
            Workspace ws;
            parseSpeciesFile("h\r\n" + line + "\r\n", ws, sink);
            if (ws.SpeciesCount == 0) return std::nullopt;
            const SpeciesRec& sp = ws.SpeciesTable[1];
            // Prices are money and come back as raw units. Crown closure and site index come back
            // as the 16-bit number itself.
            if (field == 6) return sp.Price[0].raw();
            if (field == 8) return sp.Price[1].raw();
            if (field == 9) return sp.CrownClosure[0];
            return sp.SiteIndex[0];  // field 11
        };
    };
    // Loads a single district line for region 0, district 1. A blank name afterwards means the
    // line was not taken.
    auto dist = [](int field) {
        return [field](const std::string& text, CollectingSink& sink) -> std::optional<int64_t> {
            std::vector<std::string> f = {"0",   "1",  "Brindle", "D001", "325",   "930",  "360", "255",
                                          "620", "42", "715",     "200",  "plant", "1650", "1",   "800"};
            f[static_cast<std::size_t>(field)] = text;
            std::string line;
            for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
            ReferenceTables ref;
            parseDistFile("h\r\n" + line + "\r\n", ref, sink);
            const LocationRec& l = ref.LocationTable[0][1];
            if (l.Name.trimmed().empty()) return std::nullopt;
            if (field == 4) return l.SitePrepCost.raw();
            if (field == 11) return l.FertilizeCost.raw();
            if (field == 13) return l.InitialDensity;
            return l.ThinToDensity;  // field 15
        };
    };
    auto harvest = [](int field) {
        return [field](const std::string& text, CollectingSink& sink) -> std::optional<int64_t> {
            ReferenceTables ref;
            // -1 is put into both cost slots beforehand, so a slot still holding -1 after parsing
            // shows the line was skipped.
            ref.LogCosts[1][0] = ref.LogCosts[1][1] = Money::fromRaw(-1);
            // Field 2 is the coast cost and field 3 the interior cost. The other field gets a
            // valid figure.
            const std::string line = field == 2 ? "LOG\tMOD\t" + text + "\t19.25" : "LOG\tMOD\t24\t" + text;
            parseHarvestFile("h\r\n" + line + "\r\n", ref, sink);
            // Field 2 maps to slot 0 (coast) and field 3 to slot 1 (interior).
            const Money m = ref.LogCosts[1][static_cast<std::size_t>(field - 2)];
            if (m.raw() == -1) return std::nullopt;
            return m.raw();
        };
    };
    // A product takes three consecutive lines, one per level. Only the first line carries the
    // name, and `level` chooses which line gets the test text.
    auto product = [](int field, std::size_t level) {
        return [field, level](const std::string& text, CollectingSink& sink) -> std::optional<int64_t> {
            std::string lines;
            for (std::size_t i = 0; i < 3; ++i) {
                std::vector<std::string> f = {
                    i ? "" : "Mushrooms", "", "", "", "", "kg", "2", "1", "25", "1.6", "1.2", "0.4", "0", "0", ""};
                if (i == level) f[static_cast<std::size_t>(field)] = text;
                for (std::size_t k = 0; k < f.size(); ++k) lines += (k ? "\t" : "") + f[k];
                lines += "\r\n";
            }
            const std::vector<NTPProductRec> p = parseNTPProductsText(lines, sink);
            if (p.empty()) return std::nullopt;
            // Units and cycle are doubles. Multiplying by 10000 puts them on the same scale as raw
            // money, so one expected figure serves every field: " 12 " gives 120000.
            if (field == 6) return static_cast<int64_t>(p[0].UnitsPerHa[level] * 10000);
            if (field == 7) return static_cast<int64_t>(p[0].Cycle[level] * 10000);
            if (field == 8) return p[0].Price[level].raw();
            return p[0].OtherCost[level].raw();  // field 13
        };
    };
    auto places = [](const std::string& text, CollectingSink& sink) -> std::optional<int64_t> {
        ReferenceTables ref;
        // The test text goes into field 1, which the place record stores as MapY.
        parsePlacesFile("h\r\n118\t" + text + "\tA\t0\t0\tAshcombe\r\n", ref, sink);
        if (ref.PlaceCount() == 0) return std::nullopt;
        return ref.PlaceTable[1].MapY;
    };
    auto convert = [](const std::string& text, CollectingSink& sink) -> std::optional<int64_t> {
        ReferenceTables ref;
        // The test text is the fourth field, stored as the conversion's NewDistrict.
        parseDistConvertFile("h\r\n0\t14\t1\t" + text + "\r\n", ref, sink);
        if (ref.DistConvert.empty()) return std::nullopt;
        return ref.DistConvert[0].NewDistrict;
    };
    const Kind kinds[] = {
        {"species.dat coast price", false, species(6), true},
        {"species.dat interior price", false, species(8), true},
        {"species.dat crown closure", true, species(9)},
        {"species.dat site index", true, species(11)},
        {"dist.dat site preparation cost", false, dist(4)},
        {"dist.dat fertilising cost", false, dist(11)},
        {"dist.dat initial density", true, dist(13)},
        {"dist.dat thin-to density", true, dist(15)},
        {"harvest.dat coast cost", false, harvest(2), true},
        {"harvest.dat interior cost", false, harvest(3), true},
        {"product units per ha", false, product(6, 0)},
        {"product cycle", false, product(7, 1), true},
        {"product price", false, product(8, 2), true},
        {"product other cost", false, product(13, 0)},
        {"places.dat map y", true, places},
        {"distconvert.dat new district", true, convert},
    };
    for (const Kind& k : kinds) {
        // Each bad text must drop the line and produce exactly one note that quotes the text in
        // parentheses. No partial value may be kept.
        for (const char* bad : {"12,5", "12.5xyz", "nan", "0,500"}) {
            CollectingSink sink;
            EXPECT_EQ(k.load(bad, sink), std::nullopt) << k.what << ": " << bad;
            ASSERT_EQ(sink.notes.size(), 1u) << k.what << ": " << bad;
            EXPECT_NE(sink.notes[0].find("is not a number; "), std::string::npos) << sink.notes[0];
            EXPECT_NE(sink.notes[0].find(std::string("(") + bad + ")"), std::string::npos) << sink.notes[0];
        }
        CollectingSink sink;
        // 40000 lies beyond a 16-bit whole number (at most 32767) but is a valid money amount, so
        // three outcomes are checked below.
        const std::optional<int64_t> big = k.load("40000", sink);
        if (k.whole) {
            EXPECT_EQ(big, std::nullopt) << k.what;
            ASSERT_EQ(sink.notes.size(), 1u) << k.what;
            EXPECT_NE(sink.notes[0].find("is out of range; "), std::string::npos) << sink.notes[0];
        } else if (k.beyondForm) {
            EXPECT_EQ(big, std::nullopt) << k.what;
            ASSERT_EQ(sink.notes.size(), 1u) << k.what;
            EXPECT_NE(sink.notes[0].find("(40000) is outside its bound: "), std::string::npos) << sink.notes[0];
            EXPECT_NE(sink.notes[0].find(" must lie between 0 and "), std::string::npos) << sink.notes[0];
        } else {
            // 40000 × 10000 = 400000000 raw units.
            EXPECT_EQ(big, 400000000) << k.what;  // $40,000.0000
            EXPECT_TRUE(sink.notes.empty()) << k.what;
        }
        // A sound figure is taken without a note.
        CollectingSink quiet;
        // A money field stores 12 × 10000 = 120000 raw, and a whole-number field stores 12.
        EXPECT_EQ(k.load(" 12 ", quiet), k.whole ? 12 : 120000) << k.what;
        EXPECT_TRUE(quiet.notes.empty()) << k.what;
        // A fraction in a whole-number field is rounded to the record's
        // whole number (12.5 to 12, half to even), and noted.
        if (k.whole) {
            CollectingSink fraction;
            EXPECT_EQ(k.load("12.5", fraction), 12) << k.what;
            ASSERT_EQ(fraction.notes.size(), 1u) << k.what;
            EXPECT_NE(fraction.notes[0].find("(12.5) is not a whole number; 12 is used"), std::string::npos)
                << fraction.notes[0];
        }
        // A blank figure is 0, and noted.
        CollectingSink blank;
        // A blank figure keeps the line, stores 0 and adds a note.
        EXPECT_EQ(k.load(" ", blank), 0) << k.what;
        ASSERT_EQ(blank.notes.size(), 1u) << k.what;
        EXPECT_NE(blank.notes[0].find(" is blank; 0 is used"), std::string::npos) << blank.notes[0];
    }
}

TEST(SpeciesFile, FieldsAliasesAndPrices) {
    Workspace ws;
    // Price entry 0 is filled in advance to show that loading the species file leaves it
    // unchanged.
    ws.SpeciesPrices[0].ProductName[0] = "kept from before";
    CollectingSink sink;
    // Three species lines. The second has an empty model code and must be dropped. The third uses
    // " - " as its model code, which is kept as "-".
    const std::string text = "header\r\n" + speciesLine("fd", "FD", "95.5", "$70", "18", "16", "douglas", "pi") +
                             "\r\n" + speciesLine("XX", "", "1", "1", "", "") + "\r\n" +
                             speciesLine("pl", " - ", "0", "58.25", "PX", "", "PI") + "\r\n";
    parseSpeciesFile(text, ws, sink);
    ASSERT_EQ(ws.SpeciesCount, 2);  // the line without a model code is skipped
    const SpeciesRec& fd = ws.SpeciesTable[1];
    EXPECT_EQ(fd.Code, "fd");
    EXPECT_EQ(fd.GROVACode, "FD");
    // The coast price 95.5 becomes 95.5 × 10000 = 955000, and the interior "$70" becomes 700000.
    EXPECT_EQ(fd.Price[0].raw(), 955000);
    EXPECT_EQ(fd.Price[1].raw(), 700000);
    EXPECT_EQ(fd.CrownClosure, (std::array<int16_t, 2>{70, 65}));
    // Coast 30 25 20 15, interior 24 20 18 16, zone varying fastest.
    EXPECT_EQ(fd.SiteIndex, (std::array<int16_t, 8>{30, 24, 25, 20, 20, 18, 15, 16}));
    // siteIndex(3, 1) reads index (3 − 1) × 2 + 1 = 5 of the array above, which is 18.
    EXPECT_EQ(fd.siteIndex(3, 1), 18);
    EXPECT_EQ(ws.SpeciesTable[2].GROVACode, "-");
    // Entry 0 is the placeholder species named "- None -".
    EXPECT_EQ(ws.SpeciesTable[0].Name, "- None -");
    // The site indexes in fields 17 and 18 are no species codes; a text
    // there still is; longer codes are cut to four; first match wins later.
    EXPECT_EQ(aliasCodes(ws), (std::vector<std::string>{"FD  =1", "DOUG=1", "PI  =1", "PL  =2", "PX  =2", "PI  =2"}));
    // Two entries per species, coast then interior, counting placeholder species 0: (2 + 1) × 2 =
    // 6.
    EXPECT_EQ(ws.SpeciesPrices.size(), 6u);
    EXPECT_EQ(ws.SpeciesPrices[0].ProductName[0], "kept from before");
    // Index species × 2 + zone, so species 2 interior is 2 × 2 + 1 = 5.
    const SpeciesPriceRec& p = ws.SpeciesPrices[2 * 2 + 1];  // species 2, interior
    EXPECT_EQ(p.ProductName[0], "Average All Products");
    // The interior price 58.25 becomes 582500 raw. It is held as a single "Average All Products"
    // entry at 100 percent, and the second product slot stays empty.
    EXPECT_EQ(p.Value[0].raw(), 582500);
    EXPECT_EQ(p.Percent[0], 100);
    EXPECT_EQ(p.ProductName[1], "");
    EXPECT_TRUE(ws.ref.speciesFile.loaded);
    // The copy kept in ref holds the placeholder plus the two loaded species, which makes 3.
    EXPECT_EQ(ws.ref.speciesFile.SpeciesTable.size(), 3u);
}

TEST(DistFile, RegionsDistrictsPlantAndThinOrder) {
    ReferenceTables ref;
    // Region 2, district 11 is set in advance so the test can show that loading touches only
    // districts present in the file.
    ref.LocationTable[2][11].Name.assign("untouched");
    CollectingSink sink;
    auto line = [](const char* r, const char* d, const char* plant) {
        // Money figures 1 to 7 and 8.25 fill fields 4 to 11. Field 13 is the initial density,
        // field 14 the thin flag, and field 15 the thin-to density.
        return tabs({r, d, "  Name  ", "code", "1", "2", "3", "4", "5", "6", "7", "8.25", plant, "1600", "1", "900"});
    };
    // A line whose district is -1 names a region, so " Central " becomes region 1's name. The
    // district lines test the spellings of the plant field, and two of them use a region or
    // district outside the table.
    const std::string text = "h\r\n" + tabs({"1", "-1", " Central "}) + "\r\n" + line("0", "0", "plant") + "\r\n" +
                             line("0", "1", " Plant ") + "\r\n" + line("0", "2", "PLANT") + "\r\n" +
                             line("0", "3", "planted") + "\r\n" + line("3", "0", "plant") + "\r\n" +
                             line("0", "12", "plant") + "\r\n" + line("0", "", "plant") + "\r\n";
    parseDistFile(text, ref, sink);
    EXPECT_EQ(ref.RegionNames[1].trimmed(), "Central");
    const LocationRec& l = ref.LocationTable[0][0];
    EXPECT_EQ(l.Name.trimmed(), "Name");
    // Field 4, "1", becomes 10000 raw. Field 5 gives the plant cost, 20000. The survey cost,
    // 60000, comes from field 9.
    EXPECT_EQ(l.SitePrepCost.raw(), 10000);
    EXPECT_EQ(l.PlantCost.raw(), 20000);
    EXPECT_EQ(l.SurveyCost.raw(), 60000);
    EXPECT_EQ(l.FertilizeCost.raw(), 82500);
    EXPECT_EQ(l.InitialDensity, 1600);
    EXPECT_EQ(l.Thin, 1);             // field 14
    EXPECT_EQ(l.ThinToDensity, 900);  // field 15
    // "plant", " Plant " and "PLANT" all set Planted, so the comparison ignores case and outer
    // spaces. "planted" does not set it, so the whole word must match.
    EXPECT_EQ(ref.LocationTable[0][0].Planted, 1);
    EXPECT_EQ(ref.LocationTable[0][1].Planted, 1);
    EXPECT_EQ(ref.LocationTable[0][2].Planted, 1);
    EXPECT_EQ(ref.LocationTable[0][3].Planted, 0);
    EXPECT_EQ(ref.LocationTable[2][11].Name.trimmed(), "untouched");
    EXPECT_EQ(sink.notes.size(), 2u);  // region 3 and district 12 are outside the table
}

// A line with fewer fields than its loader reads would give 0 for every
// figure left out: it is skipped, with the count in the note.
TEST(ReferenceFiles, LinesCutShortAreSkippedWithANote) {
    // load reports whether the parser kept the line. note is the field-count text the skip note
    // must contain.
    struct Case {
        const char* what;
        std::function<bool(const std::string& line, CollectingSink& sink)> load;  // true: the line was used
        const char* line;
        const char* note;
    };
    auto species = [](const std::string& line, CollectingSink& sink) {
        Workspace ws;
        parseSpeciesFile("h\r\n" + line + "\r\n", ws, sink);
        return ws.SpeciesCount == 1;
    };
    auto dist = [](const std::string& line, CollectingSink& sink) {
        ReferenceTables ref;
        parseDistFile("h\r\n" + line + "\r\n", ref, sink);
        // A district line fills LocationTable[0][1], and a region line fills RegionNames[1].
        // Either one shows the line was taken.
        return !ref.LocationTable[0][1].Name.trimmed().empty() || !ref.RegionNames[1].trimmed().empty();
    };
    auto places = [](const std::string& line, CollectingSink& sink) {
        ReferenceTables ref;
        parsePlacesFile("h\r\n" + line + "\r\n", ref, sink);
        return ref.PlaceCount() == 1;
    };
    auto harvest = [](const std::string& line, CollectingSink& sink) {
        ReferenceTables ref;
        // Holds -1 in advance, so a value still -1 after parsing shows the haul line was skipped.
        ref.HaulRates[1][0] = Money::fromRaw(-1);
        parseHarvestFile("h\r\n" + line + "\r\n", ref, sink);
        return ref.HaulRates[1][0].raw() != -1;
    };
    auto fiz = [](const std::string& line, CollectingSink& sink) {
        ReferenceTables ref;
        parseFIZFile("h\r\n" + line + "\r\n", ref, sink);
        return ref.FIZCount() == 1;
    };
    // 19 fields, the fewest a species line needs. Fields 19 to 23 are optional.
    const std::string fullSpecies = "FD\tFD\tName\t\t\t\t95\t\t70\t75\t70\t36\t30\t24\t18\t24\t21\t18\t15";
    const std::string fullDist = "0\t1\tBrindle\tD001\t325\t930\t360\t255\t620\t42\t715\t200\tplant\t1650\t1\t800";
    // Each short line has one field fewer than its loader needs, or more fields missing. Both
    // short species lines stop before index 18, the last field that is required.
    const Case cases[] = {
        {"species of 8 fields", species, "FD\tFD\tName\t\t\t\t95\t", "(8 fields where 19 are needed)"},
        {"species of 18 fields", species, "FD\tFD\tName\t\t\t\t95\t\t70\t75\t70\t36\t30\t24\t18\t24\t21\t18",
         "(18 fields where 19 are needed)"},
        {"district of 8 fields", dist, "0\t1\tBrindle\tD001\t325\t930\t360\t255", "(8 fields where 16 are needed)"},
        {"region of 2 fields", dist, "1\t-1", "(2 fields where 3 are needed)"},
        {"place of 5 fields", places, "59\t201\tA\t0\t0", "(5 fields where 6 are needed)"},
        {"haul rate of 3 fields", harvest, "HAUL\tKM\t0.12", "(3 fields where 4 are needed)"},
        {"zone of 4 fields", fiz, "A\tC\tELDR\t17.5", "(4 fields where 5 are needed)"},
    };
    for (const Case& c : cases) {
        CollectingSink sink;
        EXPECT_FALSE(c.load(c.line, sink)) << c.what;
        ASSERT_EQ(sink.notes.size(), 1u) << c.what;
        EXPECT_NE(sink.notes[0].find(" line 2: the line is cut short "), std::string::npos) << sink.notes[0];
        EXPECT_NE(sink.notes[0].find(std::string(c.note) + "; line skipped"), std::string::npos) << sink.notes[0];
    }
    // Lines that hold every field the loader reads are taken without a note.
    const std::pair<std::function<bool(const std::string&, CollectingSink&)>, std::string> whole[] = {
        {species, fullSpecies},
        {dist, fullDist},
        {dist, "1\t-1\tCentral"},
        {places, "59\t201\tA\t0\t0\tX"},
        {harvest, "HAUL\tKM\t0.12\t0.10"},
        {fiz, "A\tC\tELDR\t17.5\tN1"}};
    // Each complete line must be taken with no note, which confirms that the field counts quoted
    // above are exact minimums.
    for (const auto& [load, line] : whole) {
        CollectingSink sink;
        EXPECT_TRUE(load(line, sink)) << line;
        EXPECT_TRUE(sink.notes.empty()) << line;
    }
}

// Fields 17 and 18 of species.dat hold the interior site index of classes
// 3 and 4, or an alias code; a text that is neither skips the line with a
// note, a blank one is 0 with a note.
TEST(SpeciesFile, Fields17And18AreASiteIndexOrAnAlias) {
    struct Case {
        const char* field;
        bool taken;
        int siteIndex;      // of interior class 3
        const char* alias;  // the alias added after the species' own code, "" for none
        const char* note;   // "" for none
    };
    // A whole number is stored as the site index. Text that looks like a code becomes an
    // upper-cased alias and leaves the site index at 0. Comma figures, nan, inf, 40000 and "18x"
    // are refused outright.
    const Case cases[] = {
        {"18", true, 18, "", ""},
        {" 18 ", true, 18, "", ""},
        {"fdc", true, 0, "FDC", ""},
        {"P1", true, 0, "P1", ""},
        {"", true, 0, "", "species.dat line 2: field 18 is blank; 0 is used"},
        {"12,5", false, 0, "",
         "species.dat line 2: field 18 (12,5) is neither a whole number (a site index) nor an alias code; line "
         "skipped"},
        {"nan", false, 0, "", "field 18 (nan) is neither"},
        {"NaN", false, 0, "", "field 18 (NaN) is neither"},
        {"inf", false, 0, "", "field 18 (inf) is neither"},
        {"1,500", false, 0, "", "field 18 (1,500) is neither"},
        {"40000", false, 0, "", "field 18 (40000) is neither"},
        {"18x", false, 0, "", "field 18 (18x) is neither"},
    };
    for (const Case& c : cases) {
        // The test text sits at index 17, which the notes call "field 18", so notes count fields
        // from 1.
        std::vector<std::string> f = {"FD", "FD", "Name", "",   "",   "",      "95", "", "70", "75", "70", "36",
                                      "30", "24", "18",   "24", "21", c.field, "15", "", "",   "",   "",   ""};
        std::string line;
        for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
        Workspace ws;
        CollectingSink sink;
        parseSpeciesFile("h\r\n" + line + "\r\n", ws, sink);
        EXPECT_EQ(ws.SpeciesCount, c.taken ? 1 : 0) << c.field;
        if (*c.note) {
            ASSERT_EQ(sink.notes.size(), 1u) << c.field;
            EXPECT_NE(sink.notes[0].find(c.note), std::string::npos) << sink.notes[0];
        } else {
            EXPECT_TRUE(sink.notes.empty()) << c.field;
        }
        if (!c.taken) continue;
        // (3 − 1) × 2 + 1 = 5 is the interior entry of class 3.
        EXPECT_EQ(ws.SpeciesTable[1].SiteIndex[(3 - 1) * 2 + 1], c.siteIndex) << c.field;
        // Entry 0 is blank, entry 1 the species' own code.
        ASSERT_EQ(ws.SpeciesAlias.size(), *c.alias ? 3u : 2u) << c.field;
        if (*c.alias) {
            EXPECT_EQ(ws.SpeciesAlias[2].Code.trimmed(), c.alias) << c.field;
        }
    }
}

// The zone's utilization is kept as a 32-bit float: a figure beyond what
// one holds skips the line (never an infinite utilization).
TEST(FizFile, AUtilizationBeyondAFloatIsRefused) {
    // The largest float is about 3.4e38, so 3.5e38 and ±1e39 cannot be held. The 3.3e38 below can
    // be.
    for (const char* util : {"1e39", "-1e39", "3.5e38"}) {
        ReferenceTables ref;
        CollectingSink sink;
        parseFIZFile(std::string("h\r\nA\tC\tELDR\t") + util + "\tN1\r\n", ref, sink);
        EXPECT_EQ(ref.FIZCount(), 0) << util;
        ASSERT_EQ(sink.notes.size(), 1u) << util;
        EXPECT_EQ(sink.notes[0], std::string("fiz.dat line 2: the utilization (") + util +
                                     ") holds a number beyond what the field holds; line skipped");
    }
    ReferenceTables ref;
    CollectingSink sink;
    parseFIZFile("h\r\nA\tC\tELDR\t3.3e38\tN1\r\n", ref, sink);
    ASSERT_EQ(ref.FIZCount(), 1);
    EXPECT_TRUE(std::isfinite(ref.FIZTable[1].Utilization));
}

TEST(SmallFiles, DistConvertFizPlaces) {
    ReferenceTables ref;
    CollectingSink sink;
    // Four conversion lines, of which only two are expected to be kept. The second of them gives
    // NewDistrict 7, taken from its fourth field.
    parseDistConvertFile("h\r\n0\t14\t1\t2\r\n1\t0\t2\t0\t\r\n2\t12\t0\t7\r\n1\t2\r\n", ref, sink);
    ASSERT_EQ(ref.DistConvert.size(), 2u);
    EXPECT_EQ(ref.DistConvert[1].NewDistrict, 7);

    // The same ref and sink are reused, so the note count checked below covers both the conversion
    // and the zone parsing. Two of these four zone lines are expected to be kept, and " 12.5 " is
    // read once its spaces are trimmed.
    parseFIZFile("h\r\nA\tC\tELDR\t17.5\tN1\r\nB\t\tX\t1\tN\r\nC\tI\tKETL\tabc\tI1\r\nD\tI\tKETL\t 12.5 \tI1\r\n", ref,
                 sink);
    ASSERT_EQ(ref.FIZCount(), 2);
    // Zone entry 0 is the blank placeholder, with a single-space zone code.
    EXPECT_EQ(ref.FIZTable[0].Zone.raw(), " ");
    EXPECT_EQ(ref.FIZTable[1].PSYU.raw(), "ELDR");
    EXPECT_EQ(ref.FIZTable[1].Utilization, 17.5f);
    EXPECT_EQ(ref.FIZTable[2].CoastInterior.raw(), "I");
    EXPECT_EQ(sink.notes.size(), 1u);  // utilization "abc"

    // The line with an empty first field is expected to be dropped. In " 700 " the spaces are
    // trimmed before it becomes MapX.
    parsePlacesFile(
        "h\r\n118\t402\tA\t0\t0\tAshcombe\r\n\t300\tC\t0\t1\tNo position\r\n 700 \t95\tF\t2\t3\tDeepwell\r\n", ref,
        sink);
    ASSERT_EQ(ref.PlaceCount(), 2);
    EXPECT_EQ(ref.PlaceTable[0].Name.trimmed(), "");
    EXPECT_EQ(ref.PlaceTable[2].MapX, 700);
    EXPECT_EQ(ref.PlaceTable[2].Name.trimmed(), "Deepwell");
}

TEST(HarvestFile, CategoriesOptionsAndUnknowns) {
    ReferenceTables ref;
    CollectingSink sink;
    // In order, the text holds: a lower-case category and option, a category with a leading space,
    // a road option, a lower-case haul unit, an option with a trailing space, and an empty line.
    parseHarvestFile(
        "h\r\nlog\teasy\t12.5\t14\r\n LOG\tEASY\t1\t1\r\nROAD\tSTEEP\t9\t9\r\nHAUL\tkm\t0.12\t0.1\r\n"
        "ROAD\tEASY \t5\t5\r\n\r\n",
        ref, sink);
    // The lower-case "log easy" line matches and fills coast and interior: 12.5 becomes 125000 and
    // 14 becomes 140000.
    EXPECT_EQ(ref.LogCosts[0][0].raw(), 125000);
    EXPECT_EQ(ref.LogCosts[0][1].raw(), 140000);
    // The haul rate 0.12 becomes 0.12 × 10000 = 1200 raw.
    EXPECT_EQ(ref.HaulRates[1][0].raw(), 1200);
    EXPECT_EQ(ref.RoadCosts[1][0].raw(), 0);  // "EASY " is not trimmed
    // Unmatched entries go to messages rather than notes, and a category with a leading space is
    // reported with that space kept.
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"NOT FOUND- LOG", "NOT FOUND-"}));
    EXPECT_EQ(sink.titles[0], "Brackenfold Planner");
}

// Categories and options in small letters read the same under the Turkish
// locale, whose C library keeps 'i' and 'I' as they are in capitals.
TEST(HarvestFile, OptionsReadTheSameUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    // The test is skipped when the system has no Turkish locale installed.
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    ReferenceTables ref;
    CollectingSink sink;
    parseHarvestFile("h\r\nsilv\tpartial\t6.5\t5\r\nlog\tdiff\t32.75\t26.5\r\nhaul\tkm\t0.12\t0.1\r\n", ref, sink);
    // 6.5 becomes 65000, and the interior 26.5 of "log diff" becomes 265000.
    EXPECT_EQ(ref.SilvSystemCosts[1][0].raw(), 65000);
    EXPECT_EQ(ref.LogCosts[2][1].raw(), 265000);
    EXPECT_EQ(ref.HaulRates[1][0].raw(), 1200);
    EXPECT_TRUE(sink.messages.empty());
}

TEST(TextFiles, MissingFileChangesNothing) {
    TempDir d;
    Workspace ws;
    CollectingSink sink;
    // Loads one species first, so the test can check that a failed load keeps it.
    parseSpeciesFile("h\r\n" + speciesLine("FD", "FD", "1", "1", "", ""), ws, sink);
    EXPECT_FALSE(LoadSpeciesFile(d.file("species.dat"), ws, sink));
    EXPECT_EQ(ws.SpeciesCount, 1);
    ASSERT_EQ(sink.messages.size(), 1u);
    // rfind with position 0 checks that the message starts with this prefix.
    EXPECT_EQ(sink.messages[0].rfind("LoadTextFileErr\r\nLoading Species.\r\n", 0), 0u);
    // The message must also contain the path that could not be opened.
    EXPECT_NE(sink.messages[0].find("\r\n" + d.file("species.dat")), std::string::npos);
}

namespace {
// Builds a product with a distinct value in each level of price and units, so a round trip through
// the catalogue can show that each one is kept.
NTPProductRec product(const std::string& name) {
    NTPProductRec r;
    r.Name = name;
    r.Unit.assign("kg");
    r.Price = {Money::fromUnits(1), Money::fromUnits(2), Money::fromUnits(3)};
    r.UnitsPerHa = {1.5, 2.5, 3.5};
    r.CultPerUnit = 1;
    r.Notes = "notes";
    return r;
}
}  // namespace

TEST(NTPFile, EmptyShortAndShrinkingCatalogues) {
    TempDir d;
    CollectingSink sink;
    EXPECT_TRUE(parseNTPCatalogue("", sink).empty());
    // Two zero bytes, like empty text, must give an empty catalogue.
    EXPECT_TRUE(parseNTPCatalogue(std::string("\0\0", 2), sink).empty());
    const std::string missing = d.file("ntp.dat");
    EXPECT_TRUE(LoadNTPFile(missing, sink).empty());
    EXPECT_FALSE(std::filesystem::exists(missing));  // not created by reading

    std::vector<NTPProductRec> five;
    for (int i = 1; i <= 5; ++i) five.push_back(product("P" + std::to_string(i)));
    // An empty string returned by SaveNTPFile means success.
    ASSERT_EQ(SaveNTPFile(missing, five), "");
    const auto bigSize = std::filesystem::file_size(missing);
    std::vector<NTPProductRec> two(five.begin(), five.begin() + 2);
    ASSERT_EQ(SaveNTPFile(missing, two), "");
    // Saving a shorter list must shrink the file to exactly the new serialized size, so no bytes
    // remain from the longer save.
    EXPECT_LT(std::filesystem::file_size(missing), bigSize);
    EXPECT_EQ(std::filesystem::file_size(missing), serializeNTPCatalogue(two).size());
    std::vector<NTPProductRec> back = LoadNTPFile(missing, sink);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].Name, "P2");
    // Money::fromUnits(3) is stored as 30000 raw.
    EXPECT_EQ(back[1].Price[2].raw(), 30000);
    EXPECT_EQ(back[1].UnitsPerHa[1], 2.5);
    EXPECT_EQ(serializeNTPCatalogue(back), serializeNTPCatalogue(two));

    // A count the file cannot hold: the complete products are kept.
    std::string bytes = serializeNTPCatalogue(five);
    // Cutting 10 bytes leaves the fifth product incomplete. The four complete ones are kept, with
    // a single note.
    bytes.resize(bytes.size() - 10);
    sink.notes.clear();
    EXPECT_EQ(parseNTPCatalogue(bytes, sink).size(), 4u);
    EXPECT_EQ(sink.notes.size(), 1u);
}

TEST(NTPFile, UserCopyBeforeTheInstalledOne) {
    TempDir program, user;
    // With no user copy present, the installed file in the program folder is chosen, whether or
    // not the user folder ends in "/".
    EXPECT_EQ(ntpFileToRead(program.path(), user.path() + "/"), program.file("ntp.dat"));
    ASSERT_EQ(SaveNTPFile(userNTPFile(user.path()), {product("Mine")}), "");
    // Once the user folder has its own file, that file is chosen instead.
    EXPECT_EQ(ntpFileToRead(program.path(), user.path()), user.file("ntp.dat"));
}

TEST(NTPText, ThreeLinesPerProductIncompleteTailSkipped) {
    CollectingSink sink;
    auto line = [](const char* name, const char* units, const char* price) {
        return tabs(
            {name, "p.pdf", "https://x.org", "Notes", "", "kg", units, "1", price, "1", "2", "3", "4", "5", "Other"});
    };
    // Three lines make up Mushrooms. Its continuation lines have an empty name and give the units
    // and prices for levels 2 and 3. Berries has only one line, so it is dropped with the note
    // counted below.
    const std::string text = line("Mushrooms", "2", "25") + "\r\n" + line("", "5", "$30") + "\r\n" +
                             line("", "10", "35") + "\r\n" + line("Berries", "1", "1") + "\r\n";
    std::vector<NTPProductRec> p = parseNTPProductsText(text, sink);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].Name, "Mushrooms");
    EXPECT_EQ(p[0].Unit.trimmed(), "kg");
    EXPECT_EQ(p[0].OtherDesc.trimmed(), "Other");
    EXPECT_EQ(p[0].UnitsPerHa, (std::array<double, 3>{2, 5, 10}));
    // "$30" on the second line becomes 300000 raw.
    EXPECT_EQ(p[0].Price[1].raw(), 300000);
    EXPECT_EQ(p[0].OtherPerUnit, 1);
    EXPECT_EQ(p[0].Reserved1, 1);
    EXPECT_EQ(sink.notes.size(), 1u);
}

TEST(SampleData, LoadsCompletely) {
    Workspace ws;
    CollectingSink sink;
    loadReferenceData(ws, {SUITE_SOURCE_DIR "/data/planner", "ntp.dat"}, sink);
    // The streamed message is only built when the check fails, so indexing [0] happens only when
    // the vector is not empty.
    EXPECT_TRUE(sink.messages.empty()) << sink.messages[0];
    EXPECT_TRUE(sink.notes.empty()) << sink.notes[0];
    EXPECT_GE(ws.SpeciesCount, 6);
    EXPECT_GE(ws.ref.FIZCount(), 2);
    bool coast = false, interior = false;
    for (int i = 1; i <= ws.ref.FIZCount(); ++i)
        (ws.ref.FIZTable[static_cast<std::size_t>(i)].CoastInterior.raw() == "I" ? interior : coast) = true;
    EXPECT_TRUE(coast && interior);
    for (int r = 0; r < kRegions; ++r) {
        EXPECT_FALSE(ws.ref.RegionNames[static_cast<std::size_t>(r)].trimmed().empty());
        for (int d = 0; d < kDistricts; ++d)
            EXPECT_FALSE(
                ws.ref.LocationTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)].Name.trimmed().empty());
    }
    EXPECT_GE(ws.ref.DistConvert.size(), 1u);
    EXPECT_GE(ws.ref.PlaceCount(), 5);
    for (int i = 1; i <= ws.ref.PlaceCount(); ++i) {
        bool zoneKnown = false;
        // Every place must name a zone code that is present in the zone table.
        for (int z = 1; z <= ws.ref.FIZCount(); ++z)
            zoneKnown |= ws.ref.FIZTable[static_cast<std::size_t>(z)].Zone ==
                         ws.ref.PlaceTable[static_cast<std::size_t>(i)].FIZ;
        EXPECT_TRUE(zoneKnown) << ws.ref.PlaceTable[static_cast<std::size_t>(i)].Name.trimmed();
    }
    EXPECT_GT(ws.ref.LogCosts[2][1].raw(), 0);
    EXPECT_GT(ws.ref.HaulRates[1][0].raw(), 0);
    EXPECT_GE(ws.NTPCount(), 9);
    // The catalogue writes back to the same bytes.
    std::string bytes, err;
    // The relative name resolves against the working directory, and the loaded catalogue must
    // serialize back to exactly those bytes.
    ASSERT_TRUE(readWholeFile("ntp.dat", bytes, err));
    EXPECT_EQ(serializeNTPCatalogue(ws.NTPCatalogue), bytes);
}
