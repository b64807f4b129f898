// The species database calls on the sample database (built into the binary
// folder by tools/specdb), and the refusal of malformed databases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <shapefil.h>
#include <unistd.h>

#include "specbase.h"

namespace fs = std::filesystem;

namespace {

// Folder of the sample database; SUITE_BINARY_DIR must expand to a string literal so that it joins
// "/bin" at compile time.
const char* kSample = SUITE_BINARY_DIR "/bin";
using Table = float[SPECBASE_TABLE_LINES][SPECBASE_TABLE_COLUMNS];

// Loads the sample once for the whole suite. WEP(0) first drops any database already loaded, which
// leaves no active database and no species, as the SpecFiles test below checks.
class SpecBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WEP(0);
        ASSERT_TRUE(GetSpecies(kSample)) << SpecLastError();
    }
    static void TearDownTestSuite() { WEP(0); }
    // Reloads the sample when FDC is missing, so a test that left no database loaded does not make
    // every later test fail.
    void SetUp() override {
        if (!IsSpeciesPresent("FDC")) {
            ASSERT_TRUE(GetSpecies(kSample)) << SpecLastError();
        }
    }
};

// Fills the option list for a species with GetOptName, then overwrites the first option's value.
// snprintf cuts the text to the size of the value field and always ends it with a nul.
SpeciesOptions optionsWith(const char* code, const char* value) {
    SpeciesOptions o{};
    GetOptName(code, &o);
    std::snprintf(o.entries[0].value, sizeof o.entries[0].value, "%s", value);
    return o;
}

// Expects an FDC planted site grid of 15, 20, 30 and 40. A value on the grid gets itself on both
// sides, 25 gets 20 and 30, and 17.5 gets 15 and 20. Values outside the grid get the nearest end
// twice: 10 gives 15 and 15, and 55 gives 40 and 40.
TEST_F(SpecBase, SiteRangeBracketsOnAndBetweenGridValues) {
    struct Case {
        float si, lo, hi;
    } cases[] = {{30, 30, 30},    {20, 20, 20}, {25, 20, 30}, {35.5f, 30, 40},
                 {17.5f, 15, 20}, {10, 15, 15}, {55, 40, 40}};
    for (const Case& c : cases) {
        // Starting at -1 shows whether the call wrote both outputs.
        float lo = -1, hi = -1;
        // Codes are passed padded to four characters with a trailing blank.
        EXPECT_TRUE(GetSiteRange("FDC ", nullptr, 'P', c.si, &lo, &hi));
        EXPECT_EQ(lo, c.lo) << c.si;
        EXPECT_EQ(hi, c.hi) << c.si;
    }
    float lo, hi;
    EXPECT_FALSE(GetSiteRange("XYZ ", nullptr, 'P', 30, &lo, &hi));
    EXPECT_FALSE(GetSiteRange("FDC ", nullptr, 'N', 30, &lo, &hi)) << "FDC has no natural tables";
}

// Inputs are site 30, planting 1800, PCT 800, thinning height 21 and CT level 500. Each lies
// between two grid values (1200/2500, 600/1000, 400/600), so there are eight corners. Bit 0 of the
// index picks the PCT, bit 1 the planting and bit 2 the CT level. For example, corner 5 is
// planting 1200, PCT 1000 and CT 600.
TEST_F(SpecBase, SetDensFillsTheEightCornersInOrder) {
    DensityBracket c[8];
    ASSERT_TRUE(SetDens("FDC ", nullptr, 'P', 30, 1800, 800, 21, 500, c));
    const float E[2] = {1200, 2500}, T[2] = {600, 1000}, C[2] = {400, 600};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].planting, E[(i / 2) % 2]);
        EXPECT_EQ(c[i].pct, T[i % 2]);
        EXPECT_EQ(c[i].ct_level, C[i / 4]);
        // All corners share ref2, and each has its own ref1, so ref1 alone tells the eight tables
        // apart.
        EXPECT_EQ(c[i].ref2, c[0].ref2);
        for (int j = 0; j < i; ++j) EXPECT_NE(c[i].ref1, c[j].ref1);
        Table t;
        float lo, hi;
        ASSERT_TRUE(InTable(c[i].ref1, c[i].ref2, t, &lo, &hi, nullptr));
        // Each corner's table carries its thinning pair at 21 m.
        int pairAt = -1;
        for (int l = 4; l < SPECBASE_TABLE_LINES && t[l][0] > 0; ++l)
            if (t[l][0] == t[l - 1][0]) pairAt = l;
        ASSERT_GT(pairAt, 0);
        EXPECT_EQ(t[pairAt][0], 21.0f);
        // Thinned to the level, or left alone where the stand is already thinner.
        EXPECT_LE(t[pairAt][7], C[i / 4] + 0.1f);
        // Column 7 must not rise across the thinning pair.
        EXPECT_LE(t[pairAt][7], t[pairAt - 1][7]);
    }
    // Without thinnings every corner is a no-PCT, no-CT table.
    ASSERT_TRUE(SetDens("FDC ", nullptr, 'P', 30, 1200, 0, 0, 0, c));
    // With all thinning inputs at zero, every corner collapses to one table with the same ref1.
    for (const DensityBracket& d : c) {
        EXPECT_EQ(d.planting, 1200.0f);
        EXPECT_EQ(d.pct, 0.0f);
        EXPECT_EQ(d.ct_level, 0.0f);
        EXPECT_EQ(d.ref1, c[0].ref1);
    }
    Table t;
    float lo, hi;
    ASSERT_TRUE(InTable(c[0].ref1, c[0].ref2, t, &lo, &hi, nullptr));
    EXPECT_EQ(std::memcmp(t[2], t[3], sizeof t[2]), 0);
    // Outside the grid both sides take the nearest grid value; a height that
    // is no thinning height takes the nearest one.
    ASSERT_TRUE(SetDens("FDC ", nullptr, 'P', 30, 9000, 100, 20, 9000, c));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c[i].planting, 2500.0f);
        EXPECT_EQ(c[i].pct, 600.0f);
        EXPECT_EQ(c[i].ct_level, 600.0f);
    }
    ASSERT_TRUE(InTable(c[0].ref1, c[0].ref2, t, &lo, &hi, nullptr));
    bool pair21 = false;
    for (int l = 4; l < SPECBASE_TABLE_LINES && t[l][0] > 0; ++l)
        pair21 = pair21 || (t[l][0] == t[l - 1][0] && t[l][0] == 21.0f);
    EXPECT_TRUE(pair21);
    // An unknown species fails and clears ref1 of the first corner, so a stale reference is not
    // reused.
    EXPECT_FALSE(SetDens("XYZ ", nullptr, 'P', 30, 1200, 0, 0, 0, c));
    EXPECT_EQ(c[0].ref1, 0);
}

// The sixth argument of InTable is shown to have no effect: tables a and b come out
// byte-identical. lo is the first height of the table and hi lies above it.
TEST_F(SpecBase, InTableIgnoresTheFactorAndRefusesBadReferences) {
    DensityBracket c[8];
    ASSERT_TRUE(SetDens("PLI ", nullptr, 'P', 25, 1200, 0, 0, 0, c));
    Table a, b;
    float lo, hi, lo2, hi2;
    const float oaf[2] = {0.5f, 0.5f};
    ASSERT_TRUE(InTable(c[0].ref1, c[0].ref2, a, &lo, &hi, nullptr));
    ASSERT_TRUE(InTable(c[0].ref1, c[0].ref2, b, &lo2, &hi2, oaf));
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(lo, a[0][0]);
    EXPECT_GT(hi, lo);
    // A negative ref1, a huge ref1 and an unknown ref2 are each refused. On refusal the table's
    // first cell and hi are set to zero.
    for (auto [r1, r2] : {std::pair{-1, c[0].ref2}, std::pair{1 << 30, c[0].ref2}, std::pair{c[0].ref1, 9999}}) {
        EXPECT_FALSE(InTable(r1, r2, b, &lo2, &hi2, nullptr));
        EXPECT_EQ(b[0][0], 0.0f);
        EXPECT_EQ(hi2, 0.0f);
    }
}

// The argument orders differ between calls. GetSiteBounds gives the minimum first (15, 40). The
// establishment, treatment and CT limits give the maximum first (2500/1200, 1000/600, 600/400).
// GetCTHeightLimits fills three heights in ascending order.
TEST_F(SpecBase, LimitsKeepTheirArgumentOrders) {
    float a = 0, b = 0;
    ASSERT_TRUE(GetSiteBounds("FDC", nullptr, 'P', &a, &b));
    EXPECT_EQ(a, 15.0f);  // min first
    EXPECT_EQ(b, 40.0f);
    ASSERT_TRUE(GetEstLimits("FDC", nullptr, 'P', 30, &a, &b));
    EXPECT_EQ(a, 2500.0f);  // max first
    EXPECT_EQ(b, 1200.0f);
    ASSERT_TRUE(GetTrtLimits("FDC", nullptr, 'P', 30, 1200, &a, &b));
    EXPECT_EQ(a, 1000.0f);
    EXPECT_EQ(b, 600.0f);
    float h[3];
    ASSERT_TRUE(GetCTHeightLimits("FDC", nullptr, 'P', 30, h));
    EXPECT_EQ(h[0], 16.0f);
    EXPECT_EQ(h[1], 21.0f);
    EXPECT_EQ(h[2], 26.0f);
    ASSERT_TRUE(GetCTLimits("FDC", nullptr, 'P', 30, 1200, 0, 21, &a, &b));
    EXPECT_EQ(a, 600.0f);
    EXPECT_EQ(b, 400.0f);
    // Red alder has no commercial thinning.
    ASSERT_TRUE(GetCTHeightLimits("DR", nullptr, 'P', 25, h));
    EXPECT_EQ(h[0] + h[1] + h[2], 0.0f);
    // When there is no thinning, GetCTLimits fails and still writes zeros to both outputs.
    EXPECT_FALSE(GetCTLimits("DR", nullptr, 'P', 25, 1000, 0, 16, &a, &b));
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    float v[SPECBASE_MAX_EST_VALUES];
    // Returns the number of establishment values; the unused slot after them reads zero.
    ASSERT_EQ(GetEstValues("FDC", nullptr, 'P', 30, v), 2);
    EXPECT_EQ(v[0], 2500.0f);
    EXPECT_EQ(v[1], 1200.0f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(GetEstValues("XYZ", nullptr, 'P', 30, v), 0);
    // The tallest table height grows with the site index and is a table height.
    float m20 = MaxHeight("FDC ", 'P', 20), m30 = MaxHeight("FDC ", 'P', 30), m25 = MaxHeight("FDC ", 'P', 25);
    EXPECT_GT(m30, m20);
    // Site 25 lies between 20 and 30 and gives the same maximum height as 30, the upper grid
    // value.
    EXPECT_EQ(m25, m30);
    DensityBracket c[8];
    ASSERT_TRUE(SetDens("FDC ", nullptr, 'P', 30, 1200, 0, 0, 0, c));
    Table t;
    float lo, hi;
    // The return value is not checked here; hi is compared with MaxHeight at the same site.
    InTable(c[0].ref1, c[0].ref2, t, &lo, &hi, nullptr);
    EXPECT_EQ(m30, hi);
    EXPECT_EQ(MaxHeight("XYZ", 'P', 30), 0.0f);
}

// SS has one option. Its name is read from db_data as text, and its default value is "Low".
TEST_F(SpecBase, OptionsSelectTheirTables) {
    SpeciesOptions o{};
    ASSERT_EQ(GetOptName("SS", &o), 1);
    EXPECT_EQ(o.count, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(o.entries[0].db_data), "Weevil Hazard");
    EXPECT_STREQ(o.entries[0].value, "Low");
    char* vals[SPECBASE_MAX_OPTION_VALUES];
    int n = 0;
    // GetOptValue returns copies that the caller frees with std::free. An option index past the
    // count fails and sets n to 0.
    ASSERT_TRUE(GetOptValue("SS", &o, 0, vals, &n));
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(vals[0], "Low");
    EXPECT_STREQ(vals[1], "High");
    for (int i = 0; i < n; ++i) std::free(vals[i]);
    EXPECT_FALSE(GetOptValue("SS", &o, 1, vals, &n));
    EXPECT_EQ(n, 0);
    // A chosen value is kept when allowed and replaced by the first otherwise.
    SpeciesOptions high = optionsWith("SS", "High");
    ASSERT_EQ(GetOptName("SS", &high), 1);
    EXPECT_STREQ(high.entries[0].value, "High");
    // "Medium" is not an allowed value, so GetOptName replaces it with the first allowed one,
    // "Low".
    SpeciesOptions bad = optionsWith("SS", "Medium");
    GetOptName("SS", &bad);
    EXPECT_STREQ(bad.entries[0].value, "Low");
    SpeciesOptions none{};
    // A preset count of 3 is reset to 0 for a species with no options.
    none.count = 3;
    EXPECT_EQ(GetOptName("FDC", &none), 0);
    EXPECT_EQ(none.count, 0);
    // High weevil hazard costs volume at the same height.
    DensityBracket cl[8], ch[8];
    ASSERT_TRUE(SetDens("SS", &o, 'P', 35, 1000, 0, 0, 0, cl));
    ASSERT_TRUE(SetDens("SS", &high, 'P', 35, 1000, 0, 0, 0, ch));
    Table tl, th;
    float lo, hi;
    InTable(cl[0].ref1, cl[0].ref2, tl, &lo, &hi, nullptr);
    InTable(ch[0].ref1, ch[0].ref2, th, &lo, &hi, nullptr);
    EXPECT_EQ(tl[10][0], th[10][0]);
    EXPECT_LT(th[10][2], tl[10][2]);
}

TEST_F(SpecBase, RegenerationTypesAndMasks) {
    ASSERT_EQ(NUM_REGENTYPES, 2);
    // Reads the array as raw bytes. Entries are 22 bytes long, with the regeneration letter at
    // offset 20 and its mask bit at offset 21 (P is 1, N is 2).
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(regen_types);
    EXPECT_EQ(raw[20], 'P');
    EXPECT_EQ(raw[21], 1);
    EXPECT_EQ(raw[22 + 20], 'N');
    EXPECT_EQ(raw[22 + 21], 2);
    EXPECT_STREQ(regen_types[0].name, "Planted");
    // GetRegenTypes returns the OR of the bits of the tables a species has. PLI gives 3 for both,
    // FDC gives 1 for planted only, AT gives 2 for natural only, and an unknown code gives 0.
    EXPECT_EQ(GetRegenTypes("PLI", nullptr), 3);
    EXPECT_EQ(GetRegenTypes("FDC", nullptr), 1);
    EXPECT_EQ(GetRegenTypes("AT", nullptr), 2);
    EXPECT_EQ(GetRegenTypes("XYZ", nullptr), 0);
}

TEST_F(SpecBase, NamesCodesAliasesAndRemaps) {
    // The sample holds 20 species. Every code is four characters long, and name and code convert
    // back to each other.
    ASSERT_EQ(GetNumSpecies(), 20);
    for (int i = 0; i < GetNumSpecies(); ++i) {
        std::string code = GetSpeciesCodeN(i);
        EXPECT_EQ(code.size(), 4u);
        EXPECT_STREQ(GetSpeciesName(code.c_str()), GetSpeciesNameN(i));
        EXPECT_EQ(GetSpeciesCode(GetSpeciesName(code.c_str())), code) << "round trip";
        EXPECT_EQ(GetAliasSpeciesCode(GetSpeciesNameN(i)), code);
    }
    EXPECT_STREQ(GetFirstSpeciesCode(), GetSpeciesCodeN(0));
    // Lookups ignore trailing blanks and case.
    EXPECT_STREQ(GetSpeciesName("SW "), "White Spruce");
    EXPECT_STREQ(GetSpeciesName("sw"), "White Spruce");
    EXPECT_STREQ(GetSpeciesName("XYZ"), "");
    EXPECT_STREQ(GetSpeciesCode("White spruce"), "") << "names compare exactly";
    // The new species.
    ASSERT_EQ(NumNewSpecies(), 1);
    const char* name = GetNewSpeciesName(0);
    EXPECT_STREQ(GetAliasSpeciesCode(name), "FD  ");
    EXPECT_STREQ(GetSpeciesCode(name), "FDC ");
    EXPECT_STREQ(GetSpeciesName("FD  "), name);
    EXPECT_FALSE(IsSpeciesPresent("FD"));
    EXPECT_TRUE(SpeciesInRegion("FD  ", 5));
    EXPECT_FALSE(SpeciesInRegion("FD  ", 0));
    // Remaps.
    EXPECT_STREQ(speciesReMap("CW  "), "CWC ");
    EXPECT_STREQ(speciesReMap("cw"), "CWC ");
    EXPECT_STREQ(speciesReMap("PLI"), "PLI ");
    EXPECT_TRUE(IsSpeciesPresent(speciesReMap("CW")));
    // Regions and versions.
    EXPECT_TRUE(SpeciesInRegion("FDC", 5));
    EXPECT_FALSE(SpeciesInRegion("FDC", 0));
    EXPECT_TRUE(SpeciesInRegion("PLI", 5));
    EXPECT_FALSE(SpeciesInRegion("PLI", 6));
    // An unknown code gives version -1.
    EXPECT_EQ(GetSpeciesVersion("FDC"), 5);
    EXPECT_EQ(GetSpeciesVersion("XYZ"), -1);
}

TEST_F(SpecBase, CheckSpecieCompletesTheDescriptor) {
    char desc[SPECBASE_DESCRIPTOR_SIZE] = {};
    // Five bytes copies the code with its terminating nul. The regeneration letter is written at
    // offset 36, where the descriptor keeps it.
    std::memcpy(desc, "PLI ", 5);
    desc[36] = 'N';
    // A preset of 9 shows that CheckSpecie writes the flag: 1 on success and 0 on failure.
    unsigned char flag = 9;
    ASSERT_TRUE(CheckSpecie(SpeciesDbFolder, desc, &flag));
    const SpecDescriptor* d = reinterpret_cast<const SpecDescriptor*>(desc);
    EXPECT_EQ(flag, 1);
    EXPECT_STREQ(d->code, "PLI ");
    EXPECT_STREQ(d->name, "Lodgepole Pine");
    EXPECT_EQ(d->regen, 'N');
    // Packed fields are copied out before comparing (no references into them).
    std::int16_t status = d->status, version = d->version;
    float siMin = d->si_min, siMax = d->si_max;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(version, 6);
    EXPECT_STREQ(d->version_text, "6");
    EXPECT_STRNE(d->source, "");
    EXPECT_EQ(siMin, 10.0f);
    EXPECT_EQ(siMax, 25.0f);
    // An unknown code fails and clears the descriptor's status and name.
    std::memcpy(desc, "XYZ ", 5);
    EXPECT_FALSE(CheckSpecie(SpeciesDbFolder, desc, &flag));
    EXPECT_EQ(flag, 0);
    status = d->status;
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(d->name, "");
}

// Databases in their own folders: file names in any case, switching, and
// refusing bad files.
class SpecFiles : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder. It is named after the process id so that test
    // processes running at once do not share it.
    void SetUp() override {
        WEP(0);
        dir_ = fs::temp_directory_path() / ("specbase_test_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        WEP(0);
        fs::remove_all(dir_);
    }
    // Copies the sample into a sub-folder under lower-case names.
    std::string copySample(const char* sub) {
        fs::path p = dir_ / sub;
        fs::create_directories(p);
        fs::copy_file(fs::path(kSample) / "SpecTrt.Dbf", p / "spectrt.dbf");
        fs::copy_file(fs::path(kSample) / "YieldTbl.Dbf", p / "YIELDTBL.DBF");
        return p.string();
    }
    // Overwrites one field of one record with raw text.
    static void poke(const std::string& file, int rec, const char* field, const char* text) {
        DBFHandle h = DBFOpen(file.c_str(), "r+b");
        ASSERT_NE(h, nullptr);
        int f = DBFGetFieldIndex(h, field);
        ASSERT_GE(f, 0);
        std::string buf = text;
        ASSERT_TRUE(DBFWriteAttributeDirectly(h, rec, f, buf.data()));
        DBFClose(h);
    }
    // Returns the 0-based index of the first record whose KIND matches, or -1 if none does.
    // Messages count records from 1, so record 5 appears as "record 6".
    static int firstRecord(const std::string& file, const char* kind) {
        DBFHandle h = DBFOpen(file.c_str(), "rb");
        int f = DBFGetFieldIndex(h, "KIND");
        int found = -1;
        for (int r = 0; r < DBFGetRecordCount(h) && found < 0; ++r)
            if (std::strcmp(DBFReadStringAttribute(h, r, f), kind) == 0) found = r;
        DBFClose(h);
        return found;
    }
    fs::path dir_;
};

TEST_F(SpecFiles, FindsFilesWhateverTheirCaseAndSwitchesDatabases) {
    std::string a = copySample("a"), b = copySample("b");
    ASSERT_TRUE(GetSpecies(a.c_str())) << SpecLastError();
    SpecDbHandle first = setActiveDatabase(nullptr);
    ASSERT_NE(first, nullptr);
    DensityBracket c[8];
    ASSERT_TRUE(SetDens("FDC", nullptr, 'P', 30, 1200, 0, 0, 0, c));
    // A folder given with a trailing slash is accepted too.
    ASSERT_TRUE(GetSpecies((b + "/").c_str())) << SpecLastError();
    SpecDbHandle second = setActiveDatabase(nullptr);
    EXPECT_NE(second, first);
    // References stay valid whichever database is active.
    Table t;
    float lo, hi;
    EXPECT_TRUE(InTable(c[0].ref1, c[0].ref2, t, &lo, &hi, nullptr));
    // Setting a handle returns the one that was active before. Passing nullptr returns the active
    // handle without changing it.
    EXPECT_EQ(setActiveDatabase(first), second);
    EXPECT_EQ(setActiveDatabase(nullptr), first);
    // Once WEP(0) has dropped every database, references taken earlier are refused.
    WEP(0);
    EXPECT_EQ(setActiveDatabase(nullptr), nullptr);
    EXPECT_EQ(GetNumSpecies(), 0);
    EXPECT_EQ(NUM_REGENTYPES, 0);
    EXPECT_FALSE(InTable(c[0].ref1, c[0].ref2, t, &lo, &hi, nullptr));
}

// Each case pokes one field in a fresh copy and expects GetSpecies to fail with a message naming
// the fault. The database loaded before stays active with its 20 species.
TEST_F(SpecFiles, RefusesMalformedDatabasesAndKeepsTheActiveOne) {
    std::string good = copySample("good");
    ASSERT_TRUE(GetSpecies(good.c_str()));
    SpecDbHandle active = setActiveDatabase(nullptr);
    struct Case {
        const char* name;
        const char* file;  // spectrt.dbf or YIELDTBL.DBF
        const char* kind;  // first record of this kind in SpecTrt (null: record 5)
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"too many lines", "spectrt.dbf", "TBL", "N8", "41", "SpecTrt.Dbf, record"},
        {"fractional site index", "spectrt.dbf", "TBL", "N1", "30.5", "field N1"},
        {"unknown species", "spectrt.dbf", "TBL", "CODE", "QQ", "field CODE: unknown species"},
        {"bad option value", "spectrt.dbf", "OPV", "NAME", "A|B", "field NAME"},
        // A species name past the 28 characters a descriptor keeps is refused,
        // never cut.
        {"species name past its field", "spectrt.dbf", "SPC", "NAME", "Western Redcedar of the coast",
         "field NAME: text too long (29 characters; at most 28)"},
        {"new species name past its field", "spectrt.dbf", "NEW", "NAME", "Douglas-fir, of either region",
         "field NAME: text too long (29 characters; at most 28)"},
        {"plain table continuing another", "spectrt.dbf", "TBL", "FROMLINE", "3", "field FROMLINE"},
        {"NaN height", "YIELDTBL.DBF", nullptr, "C00", "nan", "YieldTbl.Dbf, record 6, field C00"},
        {"text in a number", "YIELDTBL.DBF", nullptr, "C07", "abc", "field C07: not a number"},
        {"heights out of order", "YIELDTBL.DBF", nullptr, "C00", "99", "heights must ascend"},
        {"unknown table", "YIELDTBL.DBF", nullptr, "TABLEID", "99999", "field TABLEID"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string d = copySample(("bad" + std::to_string(i++)).c_str());
        std::string file = d + "/" + c.file;
        // With no kind, record 5 of YieldTbl is poked, which the messages report as "record 6".
        int rec = c.kind ? firstRecord(d + "/spectrt.dbf", c.kind) : 5;
        ASSERT_GE(rec, 0);
        poke(file, rec, c.field, c.text);
        EXPECT_FALSE(GetSpecies(d.c_str()));
        EXPECT_NE(std::string(SpecLastError()).find(c.message), std::string::npos) << SpecLastError();
        EXPECT_EQ(setActiveDatabase(nullptr), active);
        EXPECT_EQ(GetNumSpecies(), 20);
    }
    // A folder without the tables.
    fs::create_directories(dir_ / "empty");
    fs::copy_file(fs::path(kSample) / "SpecTrt.Dbf", dir_ / "empty" / "SpecTrt.Dbf");
    EXPECT_FALSE(GetSpecies((dir_ / "empty").string().c_str()));
    EXPECT_NE(std::string(SpecLastError()).find("YieldTbl.Dbf: not found"), std::string::npos) << SpecLastError();
    EXPECT_EQ(setActiveDatabase(nullptr), active);
    // Of several faults the first in file order is named, whatever kind each
    // is and wherever in the file it lies.
    struct Poke {
        int rec;
        const char* field;
        const char* text;
    };
    struct Multi {
        const char* name;
        std::vector<Poke> pokes;
        const char* message;
    } multis[] = {
        {"number before a place", {{5, "C07", "abc"}, {3000, "TABLEID", "99999"}}, "record 6, field C07"},
        {"place before a number", {{3000, "C07", "abc"}, {5, "LINE", "999"}}, "record 6, field LINE"},
        {"early number, late number", {{20000, "C07", "abc"}, {100, "C09", "xyz"}}, "record 101, field C09"},
        {"early height, late place", {{20000, "TABLEID", "99999"}, {2, "C00", "-1"}}, "record 3, field C00"},
    };
    for (const Multi& m : multis) {
        SCOPED_TRACE(m.name);
        std::string d = copySample(("multi" + std::to_string(i++)).c_str());
        for (const Poke& p : m.pokes) poke(d + "/YIELDTBL.DBF", p.rec, p.field, p.text);
        EXPECT_FALSE(GetSpecies(d.c_str()));
        EXPECT_NE(std::string(SpecLastError()).find(m.message), std::string::npos) << SpecLastError();
        EXPECT_EQ(setActiveDatabase(nullptr), active);
    }
    // A line given twice (its record takes the line of the record before,
    // of the same table) against faults of other kinds before and after it,
    // far apart in the file.
    auto lineOf = [](const std::string& file, int rec) {
        DBFHandle h = DBFOpen(file.c_str(), "rb");
        std::string line = DBFReadStringAttribute(h, rec, DBFGetFieldIndex(h, "LINE"));
        DBFClose(h);
        return line;
    };
    struct Twice {
        const char* name;
        int rec;  // given the line of rec - 1
        Poke other;
        const char* message;
    } twice[] = {
        {"line twice, late place", 102, {20000, "TABLEID", "99999"}, "record 103, field LINE: line given twice"},
        {"early place, line twice", 20000, {100, "TABLEID", "99999"}, "record 101, field TABLEID"},
        {"early number, line twice", 20000, {100, "C07", "abc"}, "record 101, field C07"},
        {"line twice, late number", 102, {20000, "C07", "abc"}, "record 103, field LINE: line given twice"},
    };
    for (const Twice& t : twice) {
        SCOPED_TRACE(t.name);
        std::string d = copySample(("twice" + std::to_string(i++)).c_str());
        const std::string file = d + "/YIELDTBL.DBF";
        poke(file, t.rec, "LINE", lineOf(file, t.rec - 1).c_str());
        poke(file, t.other.rec, t.other.field, t.other.text);
        EXPECT_FALSE(GetSpecies(d.c_str()));
        EXPECT_NE(std::string(SpecLastError()).find(t.message), std::string::npos) << SpecLastError();
        EXPECT_EQ(setActiveDatabase(nullptr), active);
    }
    // Tables cut short within their last record: that record cannot be read.
    std::string cut = copySample("cut");
    int records = 0;
    {
        DBFHandle h = DBFOpen((cut + "/YIELDTBL.DBF").c_str(), "rb");
        ASSERT_NE(h, nullptr);
        records = DBFGetRecordCount(h);
        DBFClose(h);
    }
    // Dropping the last 100 bytes cuts into the final record. Its 1-based number equals the record
    // count, and it is named as unreadable.
    fs::resize_file(cut + "/YIELDTBL.DBF", fs::file_size(cut + "/YIELDTBL.DBF") - 100);
    EXPECT_FALSE(GetSpecies(cut.c_str()));
    EXPECT_NE(
        std::string(SpecLastError()).find("record " + std::to_string(records) + ", field TABLEID: cannot be read"),
        std::string::npos)
        << SpecLastError();
    EXPECT_EQ(setActiveDatabase(nullptr), active);
}

}  // namespace
