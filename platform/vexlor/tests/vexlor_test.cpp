// Site-index curves, curve choices and their settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "inifile.h"
#include "vexlor.h"
#include "comma_locale.h"

// Every test of this program runs in a user's locale that writes decimal
// commas, as the window programs' processes are once Qt has set it.
const auto* const kCommaLocale = ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);

namespace fs = std::filesystem;

namespace {

TEST(VexlorCurves, RoundTripAcrossCurvesSiteIndicesAndAges) {
    Vexlor_Engine e(nullptr, nullptr, nullptr, 0);
    for (int c = 0; c < Vexlor_NumCurves(); ++c) {
        for (double si = 5; si <= 50; si += 5) {
            double y = e.SI_YearsToBreastHeight(c, si);
            ASSERT_GT(y, 0);
            for (double age = 1; age <= 300; age += (age < 20 ? 1 : 7)) {
                SCOPED_TRACE("curve " + std::to_string(c) + " si " + std::to_string(si) + " age " +
                             std::to_string(age));
                double h = e.SI_AgeSIToHt(c, age, 0, si, 0);
                ASSERT_GT(h, 0);
                EXPECT_NEAR(e.SI_HtSIToAge(c, h, 0, si, 0), age, 0.01);
                EXPECT_NEAR(e.SI_HtAgeToSI(c, age, 0, h, 0), si, 0.001);
                // Breast-height ages, where the tree has reached breast height.
                double hb = e.SI_AgeSIToHt(c, age, 1, si, y);
                EXPECT_NEAR(hb, e.SI_AgeSIToHt(c, age + y, 0, si, y), 1e-9);
                EXPECT_NEAR(e.SI_HtSIToAge(c, hb, 1, si, y), age, 0.01);
                EXPECT_NEAR(e.SI_HtAgeToSI(c, age, 1, hb, 0), si, 0.001);
            }
        }
    }
}

TEST(VexlorCurves, ShapeAndLimits) {
    Vexlor_Engine e(nullptr, nullptr, nullptr, 0);
    for (int c = 0; c < Vexlor_NumCurves(); ++c) {
        SCOPED_TRACE(c);
        for (double si : {5.0, 30.0, 50.0}) {
            // Site index is the height at breast-height age 50.
            EXPECT_NEAR(e.SI_AgeSIToHt(c, 50, 1, si, 0), si, 1e-9);
            EXPECT_NEAR(e.SI_AgeSIToHt(c, 0, 1, si, 0), 1.3, 1e-9);
            double prev = -1;
            for (double t = 0; t <= 400; t += 0.5) {
                double h = e.SI_AgeSIToHt(c, t, 0, si, 0);
                EXPECT_GT(h, prev) << "age " << t;
                prev = h;
            }
            EXPECT_GT(e.SI_AgeSIToHt(c, 310, 0, si, 0), e.SI_AgeSIToHt(c, 300, 0, si, 0) + 1e-3);
            // Ages beyond 300 come back as they are; heights the curve never
            // reaches give -1.
            EXPECT_NEAR(e.SI_HtSIToAge(c, e.SI_AgeSIToHt(c, 310, 0, si, 0), 0, si, 0), 310, 0.01);
            EXPECT_EQ(e.SI_HtSIToAge(c, 500, 0, si, 0), -1.0);
            EXPECT_EQ(e.SI_HtSIToAge(c, 0, 0, si, 0), 0.0);
        }
        EXPECT_GT(e.SI_YearsToBreastHeight(c, 10), e.SI_YearsToBreastHeight(c, 40));
    }
    EXPECT_DOUBLE_EQ(e.SI_Total2Breast(e.SI_Breast2Total(33, 4, 7.5), 4, 7.5), 33);
    EXPECT_DOUBLE_EQ(e.SI_Breast2Total(10, 4, 7.5), 17.5);
    for (int bad : {-1, 65535, Vexlor_NumCurves()}) {
        EXPECT_EQ(e.SI_AgeSIToHt(bad, 50, 0, 30, 0), -1.0);
        EXPECT_EQ(e.SI_HtSIToAge(bad, 20, 0, 30, 0), -1.0);
        EXPECT_EQ(e.SI_HtAgeToSI(bad, 50, 0, 20, 0), -1.0);
        EXPECT_EQ(e.SI_YearsToBreastHeight(bad, 30), -1.0);
        EXPECT_EQ(e.SI_CurveName(bad), nullptr);
    }
    EXPECT_EQ(e.SI_HtAgeToSI(0, 50, 0, 900, 0), -1.0) << "no site index gives 900 m";
}

// Values kept from earlier conversions are the values worked out afresh,
// for every curve: the same relative height (or age) on two curves of one
// species gives two different ages (heights).
TEST(VexlorCurves, KeptConversionsAreTheValuesWorkedOut) {
    Vexlor_Engine e(nullptr, nullptr, nullptr, 0);
    struct Ask {
        int curve;
        double x, si;
        int ageType;
    };
    std::vector<Ask> asks;
    for (int c = 0; c < Vexlor_NumCurves(); ++c)
        for (double x = 1.5; x < 60; x += 3.7)
            for (int t = 0; t < 2; ++t) asks.push_back({c, x, 30.0, t});
    auto convert = [&](const Ask& a) {
        return std::pair{e.SI_HtSIToAge(a.curve, a.x, a.ageType, a.si, 0),
                         e.SI_AgeSIToHt(a.curve, 3.0 * a.x, a.ageType, a.si, 0)};
    };
    std::vector<std::pair<double, double>> fresh;
    for (const Ask& a : asks) {
        Vexlor_ForgetKeptConversions();
        fresh.push_back(convert(a));
    }
    const std::size_t curve1 = asks.size() / static_cast<std::size_t>(Vexlor_NumCurves());
    EXPECT_NE(fresh[0].first, fresh[curve1].first) << "curves 0 and 1 differ";
    EXPECT_NE(fresh[0].second, fresh[curve1].second) << "curves 0 and 1 differ";
    Vexlor_ForgetKeptConversions();
    for (int round = 0; round < 3; ++round) {
        // Forwards, then backwards: values kept by the rounds before.
        for (std::size_t k = 0; k < asks.size(); ++k) {
            const std::size_t i = round == 1 ? asks.size() - 1 - k : k;
            const auto got = convert(asks[i]);
            ASSERT_EQ(std::memcmp(&got.first, &fresh[i].first, sizeof(double)), 0) << "ask " << i << " round " << round;
            ASSERT_EQ(std::memcmp(&got.second, &fresh[i].second, sizeof(double)), 0)
                << "ask " << i << " round " << round;
        }
    }
}

TEST(VexlorSpecies, ListsRemapsAndConversions) {
    Vexlor_Engine e(nullptr, nullptr, nullptr, 0);
    int n = 0;
    while (e.SI_SpecCode(n)) {
        ASSERT_NE(e.SI_SpecName(n), nullptr);
        EXPECT_STREQ(si_spec_code(n), e.SI_SpecCode(n));
        EXPECT_NE(std::string("CIX").find(e.SI_SpecUse(n)), std::string::npos);
        EXPECT_EQ(Vexlor_CurveToSpecies(Vexlor_DefCurve(n)), n);
        ++n;
    }
    EXPECT_EQ(n, VEXLOR_MAX_SPECIES);
    EXPECT_EQ(Vexlor_DefCurve(n), VEXLOR_NO_USABLE_CURVE);
    int fdc = e.SI_SpecRemap("FDC", 'I'), fdi = e.SI_SpecRemap("FDI", 'C');
    ASSERT_GE(fdc, 0);
    ASSERT_GE(fdi, 0);
    EXPECT_STREQ(e.SI_SpecCode(fdc), "FDC");
    struct Case {
        const char* code;
        int region;
        int want;
    } cases[] = {{"FD", 'C', fdc},
                 {"FD", 'c', fdc},
                 {"FD", 99, fdc},
                 {"FD", 'I', fdi},
                 {"fdc ", 'I', fdc},
                 {"CW  ", 'X', e.SI_SpecRemap("CWC", 0)},
                 {"PL", 'C', e.SI_SpecRemap("PLI", 0)},
                 {"QQ", 'C', -1},
                 {"", 'C', -1},
                 {nullptr, 'C', -1}};
    for (const Case& c : cases) EXPECT_EQ(e.SI_SpecRemap(c.code, c.region), c.want) << (c.code ? c.code : "null");
    EXPECT_EQ(species_remap("FD", 'I'), fdi);
    // Conversions: identity within a species, reversible between conifers,
    // none with the broadleaves.
    int cFDC = e.SI_CodeToCurveIndex("FDC", 'N'), cHWC = e.SI_CodeToCurveIndex("HWC", 'N');
    int cDR = e.SI_CodeToCurveIndex("DR", 'N');
    EXPECT_EQ(e.SI_SIToSI(cFDC, 30, cFDC + 1), 30);
    double hw = e.SI_SIToSI(cFDC, 30, cHWC);
    EXPECT_GT(hw, 0);
    EXPECT_NEAR(e.SI_SIToSI(cHWC, hw, cFDC), 30, 1e-9);
    EXPECT_LT(e.SI_SIToSI(cFDC, 30, cDR), 0);
    EXPECT_LT(si_to_si(cDR, 30, cFDC), 0);
    EXPECT_LT(e.SI_SIToSI(cFDC, 30, 9999), 0);
    EXPECT_GT(siteclass_to_index(fdc, 'G', 'C'), siteclass_to_index(fdc, 'M', 'C'));
    EXPECT_GT(siteclass_to_index(fdc, 'P', 'C'), siteclass_to_index(fdc, 'P', 'I'));
    EXPECT_EQ(siteclass_to_index(fdc, 'Z', 'C'), -1.0);
    EXPECT_EQ(siteclass_to_index(-1, 'G', 'C'), -1.0);
    EXPECT_EQ(Vexlor_VersionNumber(), Vexlor_Engine::SI_VersionNumber());
}

TEST(VexlorChoices, CurveChoicePerSpeciesAndRegeneration) {
    Vexlor_Engine e(nullptr, nullptr, nullptr, 0);
    int s = e.SI_SpecRemap("PLI", 'I');
    int def = e.SI_DefCurve(s, 'P');
    EXPECT_EQ(e.SI_CodeToCurveIndex("PLI", 'P'), def);
    EXPECT_NE(e.SI_CurveName(def), nullptr);
    EXPECT_TRUE(e.SI_SetCurveIndex(s, 'P', def + 1));
    EXPECT_EQ(e.SI_CodeToCurveIndex("PLI", 'P'), def + 1);
    EXPECT_EQ(e.SI_CodeToCurveIndex("PLI", 'N'), def);
    EXPECT_FALSE(e.SI_SetCurveIndex(s, 'P', def + 2)) << "a curve of another species";
    EXPECT_FALSE(e.SI_SetCurveIndex(-1, 'P', def));
    // What the curve choice dialog lists.
    ASSERT_EQ(e.SI_NumSpeciesCurves(s), 2);
    EXPECT_EQ(e.SI_SpeciesCurve(s, 0), def);
    EXPECT_EQ(e.SI_SpeciesCurve(s, 1), def + 1);
    EXPECT_EQ(e.SI_SpeciesCurve(s, 2), -1);
    EXPECT_EQ(e.SI_ChosenCurve(s, 'P'), def + 1);
    EXPECT_EQ(e.SI_ChosenCurve(s, 'N'), def);
    EXPECT_EQ(e.SI_ChosenCurve(99, 'N'), -1);
    EXPECT_NE(std::string(e.SI_CurveNotes(def)).find("Lodgepole Pine"), std::string::npos);
    // The notes' numbers have decimal points in every locale.
    EXPECT_TRUE(std::regex_search(std::string(e.SI_CurveNotes(def)),
                                  std::regex(R"(\(b = -?\d+\.\d{3}, c = -?\d+\.\d{3}\)[^]*)"
                                             R"(Years to breast height: -?\d+\.\d{2} \+ -?\d+\.\d / site index\.$)")))
        << e.SI_CurveNotes(def);
    EXPECT_EQ(e.SI_CurveNotes(-1), nullptr);
    EXPECT_EQ(e.SI_CodeToCurveIndex("QQ", 'P'), -1);
    // Copies, assignment and the stand record's defaults.
    Vexlor_Engine copy(&e, nullptr);
    EXPECT_EQ(copy.SI_CodeToCurveIndex("PLI", 'P'), def + 1);
    vexlor_default d[VEXLOR_NUM_SPECIES];
    e.SI_GetDefaults(d, VEXLOR_NUM_SPECIES);
    EXPECT_EQ(d[s].DLL_Index, s);
    EXPECT_EQ(d[s].index[1], def + 1);
    Vexlor_Engine fresh(nullptr, nullptr, d, VEXLOR_NUM_SPECIES);
    EXPECT_EQ(fresh.SI_CodeToCurveIndex("PLI", 'P'), def + 1);
    // Entries read from a file are outside input: bad ones are ignored.
    d[s].index[1] = 9999;
    d[0].DLL_Index = 500;
    d[1].index[0] = -7;
    Vexlor_Engine guarded(&e, d);
    EXPECT_EQ(guarded.SI_CodeToCurveIndex("PLI", 'P'), def + 1);
    Vexlor_Engine other(nullptr, nullptr, nullptr, 0);
    other = e;
    EXPECT_EQ(other.SI_CodeToCurveIndex("PLI", 'P'), def + 1);
    // The plain functions follow the active engine.
    EXPECT_EQ(setActiveVexlorEngine(&e), nullptr);
    EXPECT_EQ(sp_code2CurveIndex("PLI", 'P'), def + 1);
    EXPECT_EQ(setActiveVexlorEngine(nullptr), &e);
    EXPECT_EQ(sp_code2CurveIndex("PLI", 'P'), def);
    {
        Vexlor_Engine temp(&e, nullptr);
        setActiveVexlorEngine(&temp);
    }
    EXPECT_EQ(sp_code2CurveIndex("PLI", 'P'), def) << "a deleted engine is no longer active";
    double y = si_y2bh(def, 20);
    EXPECT_NEAR(index_to_age(def, 20, 0, index_to_height(def, 40, 0, 20, y), y), 40, 1e-6);
    EXPECT_NEAR(height_to_index(def, 40, 0, index_to_height(def, 40, 0, 20, 0), 0), 20, 1e-6);
}

class VexlorIni : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (fs::temp_directory_path() / ("vexlor_test_" + std::to_string(::getpid()) + ".ini")).string();
        fs::remove(path_);
    }
    void TearDown() override { fs::remove(path_); }
    std::string path_;
};

TEST_F(VexlorIni, SavesAndRestoresChoicesAndRefusesBadOnes) {
    Vexlor_Engine e(nullptr, nullptr, nullptr, 0);
    int s = e.SI_SpecRemap("SW", 'I');
    int def = e.SI_DefCurve(s, 'N');
    ASSERT_TRUE(e.SI_SetCurveIndex(s, 'N', def + 1));
    {
        std::ofstream f(path_);
        f << "[Preferences]\nKeep=1\n";
    }
    ASSERT_TRUE(e.SI_saveToIniFile(path_.c_str(), VEXLOR_INI_SECTION));
    Vexlor_Engine back(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19);
    EXPECT_EQ(back.SI_CodeToCurveIndex("SW", 'N'), def + 1);
    EXPECT_EQ(back.SI_ChangesText(path_.c_str(), VEXLOR_INI_SECTION), "");
    EXPECT_EQ(Profile("Preferences", path_.c_str()).GetInt("Keep", 0), 1);
    // The batch program's section does not exist: built-in defaults.
    Vexlor_Engine builtIn(path_.c_str(), "We aren't using vexlor defaults", nullptr, 0);
    EXPECT_EQ(builtIn.SI_CodeToCurveIndex("SW", 'N'), def);
    // Out-of-range, foreign and unreadable curve numbers are refused.
    {
        Profile p(VEXLOR_INI_SECTION, path_.c_str());
        p.WriteString("SW Natural", "9999");
        p.WriteString("SW Planted", std::to_string(def + 2).c_str());
        p.WriteString("FDC Natural", "-5");
        p.WriteString("PLI Planted", "abc");
        p.WriteInt("Version", 100);
    }
    Vexlor_Engine guarded(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19);
    EXPECT_EQ(guarded.SI_CodeToCurveIndex("SW", 'N'), def);
    EXPECT_EQ(guarded.SI_CodeToCurveIndex("SW", 'P'), def);
    EXPECT_EQ(guarded.SI_CodeToCurveIndex("FDC", 'N'), guarded.SI_DefCurve(guarded.SI_SpecRemap("FDC", 'C'), 'N'));
    std::string text = guarded.SI_ChangesText(path_.c_str(), VEXLOR_INI_SECTION);
    // A value with no number ("abc") keeps the default too, as a settings
    // value note rather than a refusal.
    EXPECT_EQ(guarded.SI_CodeToCurveIndex("PLI", 'P'), guarded.SI_DefCurve(guarded.SI_SpecRemap("PLI", 'I'), 'P'));
    for (const char* key : {"SW Natural", "SW Planted", "FDC Natural", "updated"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
}

// A curve choice behind a byte-order mark is read; one not written as a
// whole number is noted with the number used, and saving the choices
// unchanged keeps the text the user wrote.
TEST_F(VexlorIni, AChoiceNotWrittenWholeIsNotedAndKept) {
    ForgetSettingsValueNotes();
    // HWC Natural's leading number is another species' curve: the note
    // names the default curve, which is the one used.
    const std::string text = "\xEF\xBB\xBF[" + std::string(VEXLOR_INI_SECTION) +
                             "]\nFDC Natural=15.5\nHWC Natural=3.5\nSW Planted=x\n";
    {
        std::ofstream f(path_, std::ios::binary);
        f << text;
    }
    Vexlor_Engine e(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19);
    const int fdc = e.SI_SpecRemap("FDC", 'C');
    EXPECT_EQ(e.SI_ChosenCurve(fdc, 'N'), 15);
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].key, "FDC Natural");
    EXPECT_EQ(notes[0].text, "15.5");
    EXPECT_EQ(notes[0].used, 15);
    const int hwc = e.SI_SpecRemap("HWC", 'C');
    EXPECT_EQ(notes[1].key, "HWC Natural");
    EXPECT_EQ(notes[1].problem, "a number beyond what the field holds");
    EXPECT_EQ(notes[1].used, e.SI_ChosenCurve(hwc, 'N'));
    EXPECT_EQ(notes[1].used, e.SI_DefCurve(hwc, 'N'));
    EXPECT_EQ(notes[2].key, "SW Planted");
    EXPECT_EQ(notes[2].problem, "no number");
    EXPECT_EQ(notes[2].used, e.SI_DefCurve(e.SI_SpecRemap("SW", 'I'), 'P'));
    ASSERT_TRUE(e.SI_saveToIniFile(path_.c_str(), VEXLOR_INI_SECTION));
    std::ifstream in(path_, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(
        saved.rfind("\xEF\xBB\xBF[" + std::string(VEXLOR_INI_SECTION) + "]\nFDC Natural=15.5\nHWC Natural=3.5\n", 0),
        0u)
        << saved;
    EXPECT_EQ(saved.find("[" + std::string(VEXLOR_INI_SECTION) + "]", 4), std::string::npos) << saved;
}

// The lines a user wrote stay through a start and a save with no change,
// byte for byte: a version and curves written with a zero or a sign before
// them, and a curve that is no curve of its species, whose note names the
// text, the file and the curve used. A choice changed writes its own line
// alone, another version's is replaced once, and a file with no section
// gains none.
TEST_F(VexlorIni, ChoicesTheUserDidNotChangeKeepTheirLines) {
    const std::string section = "[" + std::string(VEXLOR_INI_SECTION) + "]\r\n";
    const std::string text = "[Preferences]\r\nUnits = metric\r\n" + section +
                             "Version = 0120\r\nFDI Natural = 016\r\nPLI Natural = +26\r\n"
                             "; the coast's\r\nFDC Natural = 999\r\n";
    auto write = [&](const std::string& t) { std::ofstream(path_, std::ios::binary) << t; };
    auto read = [&] {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    write(text);
    Vexlor_Engine e(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19);
    // FDC is species 7, FDI 8 and PLI 13, two curves each.
    EXPECT_EQ(e.SI_ChosenCurve(8, 'N'), 16);
    EXPECT_EQ(e.SI_ChosenCurve(13, 'N'), 26);
    EXPECT_EQ(e.SI_ChosenCurve(7, 'N'), 14);
    EXPECT_EQ(e.SI_ChangesText(path_.c_str(), VEXLOR_INI_SECTION),
              "The curve chosen for FDC Natural in " + path_ +
                  ", \"999\", is not valid; the default curve 14, FDC Coastal Douglas-fir (model A), is used.\n");
    ASSERT_TRUE(e.SI_saveToIniFile(path_.c_str(), VEXLOR_INI_SECTION));
    EXPECT_EQ(read(), text);

    ASSERT_TRUE(e.SI_SetCurveIndex(13, 'N', 27));
    ASSERT_TRUE(e.SI_saveToIniFile(path_.c_str(), VEXLOR_INI_SECTION));
    std::string changed = text;
    changed.replace(changed.find("+26"), 3, "27");
    EXPECT_EQ(read(), changed);

    // Choices made with another version: its note is said once, as the
    // save writes this version over it.
    write(section + "Version = 110\r\nSW Natural = 37\r\n");
    Vexlor_Engine older(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19);
    EXPECT_NE(older.SI_ChangesText(path_.c_str(), VEXLOR_INI_SECTION).find("updated"), std::string::npos);
    ASSERT_TRUE(older.SI_saveToIniFile(path_.c_str(), VEXLOR_INI_SECTION));
    EXPECT_EQ(read(), section + "Version = 120\r\nSW Natural = 37\r\n");
    EXPECT_EQ(
        Vexlor_Engine(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19).SI_ChangesText(path_.c_str(), VEXLOR_INI_SECTION),
        "");

    write("[Preferences]\nKeep=1\n");
    Vexlor_Engine none(path_.c_str(), VEXLOR_INI_SECTION, nullptr, 19);
    ASSERT_TRUE(none.SI_saveToIniFile(path_.c_str(), VEXLOR_INI_SECTION));
    EXPECT_EQ(read(), "[Preferences]\nKeep=1\n");
}

}  // namespace
