// The start-up stand and economics in the settings file: the built-in new
// stand, write-then-read round trips, and hand-written files for the value
// rules, the sentinels and bad values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ini_defaults.h"
#include "inifile.h"
#include "inrcd_image.h"
#include "specbase.h"
#include "standsim_adjust.h"
// Last: economics.h defines ECON_MAX_SPECIES as a macro.
#include "economics.h"

namespace fs = std::filesystem;

namespace {

// Fixture for reading and writing the start-up stand and economics sections. Each test works on
// its own settings file in the temporary folder, and each test's file is removed before the test
// and after it.
class IniDefaults : public ::testing::Test {
protected:
    // Loads the species database once for the whole suite. The readers check species codes, site
    // bounds, density limits and snag coefficients against it, so every test below depends on this
    // load succeeding.
    static void SetUpTestSuite() { ASSERT_TRUE(GetSpecies(SUITE_BINARY_DIR "/bin")); }

    void SetUp() override {
        // The process id and the test's name go into the file name, so two test processes, or two
        // tests of one run, never read each other's file.
        path_ = (fs::temp_directory_path() / ("inidefaults_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                    .string();
        // Removes any file a killed earlier run left under this name.
        // NoSettingsFileGivesTheNewStand needs the file to be absent, not empty.
        fs::remove(path_);
    }
    void TearDown() override { fs::remove(path_); }

    // Binary mode writes every byte as given: the "\n" line ends stay as they are, and so do the
    // byte-order mark bytes and the non-ASCII bytes some tests put in values.
    void WriteFile(const std::string& text) const {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Puts the stand section's header in front, so a case gives only its key lines. Returns a
    // fresh document filled by the reader. `rep` may be null when the test does not look at the
    // report.
    std::unique_ptr<Document_Output_Tables> ReadStand(const std::string& stand, StandDefaultsReport* rep = nullptr) {
        WriteFile("[Default Stand Settings]\n" + stand);
        auto doc = std::make_unique<Document_Output_Tables>();
        ReadDefaultStandSettings(path_.c_str(), doc.get(), rep);
        return doc;
    }

    std::string path_;
};

// Record text fields are fixed-width and may have no terminator. strnlen stops at `n`, so a 5-byte
// code field holding "PLI " with a space gives exactly "PLI ".
std::string Str(const char* field, size_t n) { return std::string(field, strnlen(field, n)); }

// A stand-in for the economics layer's built-in defaults: marks a few fields.
void FakeBuiltIn(EconomicSpecs* es, SiteGeography*, Document_Output_Tables*, int) {
    // Marks a few economics fields with values no reader default gives (7.0, 2, 4.0, 555.0). A
    // test that finds one of them after a read knows the built-in value was kept rather than
    // overwritten. lumber_prices[2] belongs to species 3, which the two-species files below do not
    // use.
    es->ctdevel_percent = 7.0f;
    es->harvest_method = 2;
    es->discount_rate = 4.0f;
    es->lumber_prices[2].price[0] = 555.0f;
}

}  // namespace

// With no settings file, the reader fills the document with the program's built-in new stand. It
// also reports no database update.
TEST_F(IniDefaults, NoSettingsFileGivesTheNewStand) {
    auto doc = std::make_unique<Document_Output_Tables>();
    StandDefaultsReport rep;
    ReadDefaultStandSettings(path_.c_str(), doc.get(), &rep);
    const InRcd& r = doc->input;
    // The unary plus makes each field a plain value before EXPECT_EQ takes it by reference. For
    // char-sized fields it also makes a failure print a number rather than a character.
    EXPECT_EQ(+r.signature, 17);
    EXPECT_EQ(+r.release, 55);
    EXPECT_EQ(Str(r.project_description, 31), "Experimental");
    EXPECT_EQ(+r.num_species, 1);
    EXPECT_EQ(Str(r.species[0].code, 5), "PLI ");
    EXPECT_EQ(r.regen_type, 'P');
    float lo = 0, hi = 0;
    // The built-in site index is 20 clamped into the species' bounds. For example, with bounds 8
    // to 18 the test expects 18, and with bounds 15 to 30 it expects 20.
    ASSERT_TRUE(GetSiteBounds(r.species[0].SCd, &r.species[0].options, 'P', &lo, &hi));
    const float si = r.species[0].site_index;
    EXPECT_EQ(si, 20.0f < lo ? lo : (20.0f > hi ? hi : 20.0f));
    EXPECT_EQ(+r.Est, 1600.0f);
    EXPECT_EQ(+r.range_from, 0.0f);
    EXPECT_EQ(+r.range_to, 200.0f);
    EXPECT_EQ(+r.range_step, 20.0f);
    // The utilisation flags are eight 'Y'/'N' bytes with no terminator, one for each fixed level,
    // so exactly 8 bytes are compared.
    EXPECT_EQ(std::string(r.util_flags, 8), "NNYYNNNN");
    EXPECT_EQ(std::string(r.qts_util_flags, 8), "NNNYNNNN");
    EXPECT_EQ(std::string(r.custom_util_flags, 8), "NYNNNNNN");
    EXPECT_EQ(+r.num_oaf, 2);
    EXPECT_EQ(Str(r.oaf_agent[1].name, 25), "EXAMPLE 2");
    EXPECT_EQ(+r.species[0].num_oaf, 1);
    EXPECT_EQ(std::string(r.harvest_row_flags, 3), "NNY");
    // The harvest row flags are 70 bytes: "NNY" followed by 67 'N'.
    EXPECT_EQ(std::string(r.harvest_row_flags + 3, 67), std::string(67, 'N'));
    EXPECT_EQ(+r.report_type, 1);
    EXPECT_EQ(+r.linear_rows, 1);  // linear rows carry the snag and debris lines
    EXPECT_EQ(+r.column_headings, 1);
    EXPECT_EQ(+r.fert_default, 1);
    EXPECT_EQ(+r.decay, 0);
    EXPECT_EQ(+r.harvest_options, 3);
    EXPECT_EQ(+r.thin_to_snag, 1);
    EXPECT_EQ(+doc->ssvpt_option, 1);
    EXPECT_EQ(+r.startup_density_init, -1.0f);
    EXPECT_EQ(+r.startup_bh_age_pct, 10.0f);
    EXPECT_EQ(+r.vraf_edge, 1000.0f);
    EXPECT_EQ(+r.vraf_clumpshape, -1);
    EXPECT_EQ(+r.geo.slope, 10.0f);
    EXPECT_EQ(+r.species[0].velmora_fert, 1);
    EXPECT_EQ(+r.species[0].si_ref_status, -1);
    EXPECT_FALSE(rep.databaseUpdated);
    // Whatever the reader produced must also pass the record's own validation.
    EXPECT_TRUE(validate_inrcd(r));
}

// Reads a stand through the reader, changes its economics by hand, writes both sections, reads
// them back into a new document, and compares the two records byte for byte.
TEST_F(IniDefaults, StandAndEconomicsWrittenAndReadBackAreTheSame) {
    // The source stand: what a user could have set, through the reader first
    // so that every value is one the database accepts.
    auto src = ReadStand(
        "Number Of Species=2\nSpecies Alias 1=FDI\nSpecies Alias 2=SW\nSite Comp 1=70\nSite Comp 2=30\n"
        "Number Applications=2\nFertilization Application 2, Start Age=35.5\n"
        "Range Step=2.5\nRange From=10.25\n"
        "Util 1=7.5\nUtil 2=12.5\nUtil 3=17.5\nUtil 4=22.5\nUtil 5=13.3\n"
        "MORV Util 1=0.0\nMORV Util 2=37.5\n"
        "Number of Custom Columns=3\nCustom Column 1=5\nCustom Column 2=21\nCustom Column 3=60\n"
        "AISelected All=" +
        std::string(20, 'Y') + std::string(50, 'N') +
        "\n"
        "Num OAF Agents=3\nOAF Agent 1 name=Snow press\nOAF Agent 1 num entries=2\n"
        "OAF Agent 1 entry 0 step=10\nOAF Agent 1 entry 0 low=0.9\nOAF Agent 1 entry 1 step=40\n"
        "OAF Agent 1 entry 1 high=0.5\nOAF Agent 1 hidden=1\nOAF Agent 1 Generic Values=5\n"
        "OAF Agent 2 name=Both\nOAF Agent 2 num children=1\nOAF Agent 2 child 0=-1\n"
        "OAF Agent 3 name=Plain\nOAF Agent 3 response level=2\n"
        "Report Type=Height\nDecay=True\nColumn Headings=FALSE\nSS View Parameters=3\n");
    // The stand section carries no economics, so the economics fields are set directly on the
    // record that was read.
    InRcd& s = src->input;
    ASSERT_EQ(+s.num_species, 2);
    ASSERT_EQ(+s.range_step, 2.5f);
    s.econ.discount_rate = 3.5f;
    s.econ.planted = 1;
    s.econ.brush_method = 1;
    s.econ.thinning = 1;
    s.econ.harvest_method = 3;
    s.econ.ctdevel_percent = 0.25f;
    s.econ.other_harvest_cost = 12.0f;
    s.econ.silv_costs[SILV_FERT_COST + 1] = 150.0f;
    s.econ.lumber_prices[1].price[3] = 410.0f;
    s.econ.log_increases[1].price[6] = 1.5f;
    s.econ.ti_species[1].flag = 1;
    s.econ.ti_species[1].cost = 0.125f;
    s.econ.t2t_coefs[4][5] = 9.75f;
    s.econ.labour_rates[LABOUR_PRUNE_JOBS + 2] = 0.5f;
    s.econ.sensitivity = 1;
    // The document-level economics switch is written and read back along with the record.
    src->econ_user_input = 1;
    // Writes the stand and economics sections into the same file, which the two readers below then
    // open.
    ASSERT_TRUE(WriteDefaultStandSettings(path_.c_str(), src.get()));

    auto back = std::make_unique<Document_Output_Tables>();
    ReadDefaultStandSettings(path_.c_str(), back.get(), nullptr);
    // A null built-in callback: every economics field comes from the file that was just written.
    ReadEconomicDefaults(path_.c_str(), back.get(), nullptr);
    const InRcd& b = back->input;
    // Util 1 to 4 (7.5, 12.5, 17.5, 22.5) match the levels at positions 1 to 4 and turn those
    // flags on. 13.3 matches no level, so it becomes the user level with util_other_on set.
    EXPECT_EQ(std::string(b.util_flags, 8), "NYYYYNNN");
    EXPECT_EQ(+b.util, 13.3f);
    EXPECT_EQ(+b.util_other_on, 1);
    // MORV 0.0 is the level at position 0 and 37.5 is the level at position 7, which gives
    // "YNNNNNNY".
    EXPECT_EQ(std::string(b.morv_util_flags, 8), "YNNNNNNY");
    EXPECT_EQ(+b.range_from, 10.25f);
    EXPECT_EQ(Str(b.species[0].code, 5), "FDI ");
    EXPECT_EQ(+b.species[0].num_oaf, 4);  // the composite and its two children came back through the keys
    EXPECT_EQ(b.species[0].spec_oaf_agent[3].NumChildren(), 2);
    EXPECT_EQ(+b.fert[1].Fert_Start, 35.5f);
    EXPECT_EQ(b.oaf_agent[1].NumChildren(), 1);
    EXPECT_EQ(b.oaf_agent[1].ChildAt(0), &b.oaf_agent[0]);
    // The agent's generic value is stored from bit 16 upward in the same flags word as its
    // switches. A generic value of 5 adds 5 << 16, which is 327680.
    EXPECT_EQ(+b.oaf_agent[0].flags, OAF_BY_HEIGHT | OAF_HIDDEN | (5u << 16));
    EXPECT_EQ(+b.econ.lumber_prices[1].price[3], 410.0f);
    EXPECT_EQ(+back->econ_user_input, 1);
    EXPECT_EQ(+back->ssvpt_option, 3);
    // Comparing whole record images catches any field the two checks above do not name. The first
    // differing offset is reported so that the field can be found.
    const std::vector<uint8_t> want = inrcd_to_image(s), got = inrcd_to_image(b);
    size_t first = 0;
    while (first < want.size() && want[first] == got[first]) ++first;
    EXPECT_EQ(first, want.size()) << "first difference at record offset " << first;
}

// Each case writes only its own keys into the stand section, reads them with a fresh document and
// report, and checks the result. The record must still pass validation afterwards.
TEST_F(IniDefaults, StandValueRulesSentinelsAndBadValues) {
    struct Case {
        const char* what;
        std::string ini;
        std::function<void(const Document_Output_Tables&, const StandDefaultsReport&)> check;
    };
    const std::vector<Case> cases = {
        {"report type in any case", "Report Type=aGe\n", [](auto& d, auto&) { EXPECT_EQ(+d.input.report_type, 1); }},
        {"report type other word", "Report Type=Height\n", [](auto& d, auto&) { EXPECT_EQ(+d.input.report_type, 0); }},
        {"false in any case", "Decay=FALSE\nWaste=no\n",
         [](auto& d, auto&) {
             // Only the word "false", in any case, turns a switch off. "no" leaves Waste at 1.
             EXPECT_EQ(+d.input.decay, 0);
             EXPECT_EQ(+d.input.waste, 1);
         }},
        {"TRUE in any case", "Column Headings=true\nFertilization Default=yes\n",
         [](auto& d, auto&) {
             // Only "true", in any case, turns a switch on. "yes" reads as off, so Fertilization
             // Default is 0.
             EXPECT_EQ(+d.input.column_headings, 1);
             EXPECT_EQ(+d.input.fert_default, 0);
         }},
        {"none reads as 0", "Thinning Density=none\nNumber Applications=none\n",
         [](auto& d, auto&) {
             // "none" reads as 0 both for a real number (Thinning Density) and for a count (Number
             // Applications).
             EXPECT_EQ(+d.input.Trt, 0.0f);
             EXPECT_EQ(+d.input.num_fert, 0);
         }},
        {"fractional range kept", "Range Step=2.5\n", [](auto& d, auto&) { EXPECT_EQ(+d.input.range_step, 2.5f); }},
        {"close utilisation", "Util 1=37.5\n",
         [](auto& d, auto&) { EXPECT_EQ(std::string(d.input.util_flags, 8), "NNNNNNNY"); }},
        {"user utilisation level", "Util 1=15\n",
         [](auto& d, auto&) {
             // 15 is not one of the fixed levels, so no flag is set and the value becomes the user
             // level.
             EXPECT_EQ(std::string(d.input.util_flags, 8), "NNNNNNNN");
             EXPECT_EQ(+d.input.util, 15.0f);
             EXPECT_EQ(+d.input.util_other_on, 1);
         }},
        {"-1 later does nothing", "QTS Util 1=22.5\nQTS Util 2=-1\n",
         [](auto& d, auto&) { EXPECT_EQ(std::string(d.input.qts_util_flags, 8), "NNNNYNNN"); }},
        {"species count below 1", "Number Of Species=-3\n", [](auto& d, auto&) { EXPECT_EQ(+d.input.num_species, 1); }},
        {"species count above 8", "Number Of Species=12\n", [](auto& d, auto&) { EXPECT_EQ(+d.input.num_species, 8); }},
        {"location outside the tables", "Region=42\nDistrict=3\n",
         [](auto& d, auto&) {
             // Region 42 lies outside the location tables, so region and district both fall back
             // to 0 and the zone comes from ECON_def_bgcz[0][0].
             EXPECT_EQ(+d.input.geo.region, 0);
             EXPECT_EQ(+d.input.geo.district, 0);
             EXPECT_EQ(+d.input.geo.bgc_zone, ECON_def_bgcz[0][0]);
         }},
        {"unknown zone", "Region=3\nDistrict=2\nBGC Zone=99\n",
         [](auto& d, auto&) { EXPECT_EQ(+d.input.geo.bgc_zone, ECON_def_bgcz[3][2]); }},
        {"short harvest flags", "AISelected All=YYN\n",
         [](auto& d, auto&) { EXPECT_EQ(std::string(d.input.harvest_row_flags, 70), "YYN" + std::string(67, 'N')); }},
        {"harvest sentinel", "AISelected All=blahblah\n",
         [](auto& d, auto&) { EXPECT_EQ(std::string(d.input.harvest_row_flags, 3), "NNY"); }},
        {"agent links",
         "Num OAF Agents=3\nOAF Agent 1 num children=40\nOAF Agent 1 child 0=1\nOAF Agent 1 child 1=7\n"
         "OAF Agent 1 child 2=0\nOAF Agent 1 child 3=-1\n",
         [](auto& d, auto&) {
             // Links inside the list are kept; 7 and -1 leave it, 0 is itself.
             EXPECT_EQ(d.input.oaf_agent[0].NumChildren(), 1);
             // Child 1 is the second agent in the list, so it is kept. Child 7 is past the three
             // agents that were read and -1 is below the list, so both are dropped; child 0 is the
             // agent itself. That leaves one child out of the 40 the count claimed.
             EXPECT_EQ(d.input.oaf_agent[0].ChildAt(0), &d.input.oaf_agent[1]);
             // The refresh adds the two built-in agents after the three read.
             EXPECT_EQ(+d.input.num_oaf, 5);
         }},
        {"agent count above 16", "Num OAF Agents=40\n", [](auto& d, auto&) { EXPECT_EQ(+d.input.num_oaf, 16); }},
        {"agent steps above 5", "Num OAF Agents=1\nOAF Agent 1 num entries=9\nOAF Agent 1 entry 4 step=80\n",
         [](auto& d, auto&) {
             // The steps are capped at 5 entries, and step 4, the fifth one, is still read.
             EXPECT_EQ(+d.input.oaf_agent[0].numEntries, 5);
             EXPECT_EQ(+d.input.oaf_agent[0].entries[4].x, 80.0f);
         }},
        {"custom columns", "Number of Custom Columns=3\nCustom Column 1=5\nCustom Column 3=9\n",
         [](auto& d, auto&) {
             // Three columns are declared, but Custom Column 2 is missing. The two columns that
             // are present are kept in order, so column 3's value moves to index 1.
             EXPECT_EQ(+d.input.num_customcolumns, 2);
             EXPECT_EQ(+d.input.custom_columns[0], 5);
             EXPECT_EQ(+d.input.custom_columns[1], 9);
         }},
        {"fertiliser counts", "Number Applications=9\nSpecies 1 Num Fert Response - Mix 1 Type 0=20\n",
         [](auto& d, auto&) {
             // 9 applications are capped at 5, and 20 response rows are capped at 9.
             EXPECT_EQ(+d.input.num_fert, 5);
             EXPECT_EQ(+d.input.species[0].fert_response[0].num_rows, 9);
         }},
        {"unknown species code", "Species Alias 1=ZZZ\n",
         [](auto& d, auto&) { EXPECT_EQ(Str(d.input.species[0].code, 5), "PLI "); }},
        {"older species version", "Species Version 1=0\n", [](auto&, auto& rep) { EXPECT_TRUE(rep.databaseUpdated); }},
        {"version unknown", "Species Version 1=-1\n", [](auto&, auto& rep) { EXPECT_FALSE(rep.databaseUpdated); }},
        {"site index clamped", "Site Index 1=999\n",
         [](auto& d, auto& rep) {
             float lo = 0, hi = 0;
             GetSiteBounds(d.input.species[0].SCd, &d.input.species[0].options, 'P', &lo, &hi);
             // 999 is clamped to the species' upper site bound, and the report records that a
             // value was replaced.
             EXPECT_EQ(+d.input.species[0].site_index, hi);
             EXPECT_TRUE(rep.valuesReplaced);
         }},
        {"zero density is the upper limit", "Initial Density=0\n",
         [](auto& d, auto&) {
             // A density of 0 stands for the upper establishment limit that the database gives
             // this species, regeneration and site index.
             float mx = 0, mn = 0;
             const SPECIES_DESC& s = d.input.species[0];
             GetEstLimits(s.SCd, &s.options, s.regen, s.site_index, &mx, &mn);
             EXPECT_GT(mx, 0.0f);
             EXPECT_EQ(+d.input.Est, mx);
         }},
        {"age type superseded", "Number Of Species=2\nAge Type=0\nAge Output Type=4\n",
         [](auto& d, auto&) { EXPECT_EQ(+d.input.age_output_type, 4); }},
        {"snag coefficient empty keeps the database's", "Species 1, Snag Coeff 0=\nSpecies 1, Snag Coeff 1=0.5\n",
         [](auto& d, auto&) {
             // An empty coefficient keeps the database's value for that slot, while a coefficient
             // with a value in the next slot is read as given.
             float c[4];
             getsnagcoefs(d.input.species[0].code, c);
             EXPECT_EQ(+d.input.snag_coefs[0][0], c[0]);
             EXPECT_EQ(+d.input.snag_coefs[0][1], 0.5f);
         }},
    };
    // Each case gets a fresh report and document, so a flag such as valuesReplaced that one case
    // set cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandDefaultsReport rep;
        auto doc = ReadStand(c.ini, &rep);
        c.check(*doc, rep);
        EXPECT_TRUE(validate_inrcd(doc->input));
    }
}

// The start-up stand and economics behind a byte-order mark are read;
// their numbers keep the C library's leading reading, and each one not
// read as written is noted once with its file, section and key.
TEST_F(IniDefaults, NumbersNotReadWholeAreNotedOnce) {
    // Clears notes left by earlier tests in the same process, since the list below must contain
    // only this file's notes.
    ForgetSettingsValueNotes();
    // A byte-order mark comes before the first section. "20,5", "2x" and "4,5" keep their leading
    // number, "nan" and "1e400" read as 0, and an empty value reads as 0.
    WriteFile(
        "\xEF\xBB\xBF[Default Stand Settings]\nNumber Of Species=2\nSite Index 1=20,5\nSlope=2x\nDelay=\n"
        "[Economic Analysis Defaults]\nPerannum Discount Rate=4,5\nPrice Increase=nan\nCost Increase=1e400\n"
        "Haul Distance=13.7\nUse PCT Age=2x\nAnalysis Base Age=80\n");
    // Two passes over the same file. The note list afterwards must hold each key once, which shows
    // that the second read adds no repeat notes.
    for (int pass = 0; pass < 2; ++pass) {
        auto doc = std::make_unique<Document_Output_Tables>();
        ReadDefaultStandSettings(path_.c_str(), doc.get(), nullptr);
        ReadEconomicDefaults(path_.c_str(), doc.get(), &FakeBuiltIn);
        const InRcd& r = doc->input;
        EXPECT_EQ(+r.num_species, 2);
        EXPECT_EQ(+r.species[0].site_index, 20.0f);
        EXPECT_EQ(+r.geo.slope, 2.0f);
        EXPECT_EQ(+r.delay, 0.0f);
        EXPECT_EQ(+r.econ.discount_rate, 4.0f);
        EXPECT_EQ(+r.econ.price_increase, 0.0f);
        EXPECT_EQ(+r.econ.cost_increase, 0.0f);
        // 13.7 fills a real-number field whole, so Haul Distance is read as written and does not
        // appear among the notes.
        EXPECT_EQ(+r.econ.haul_distance, 13.7f);
        EXPECT_EQ(+r.econ.use_pct_age, 2);
        EXPECT_EQ(+r.econ.base_age, 80.0f);
    }
    std::vector<std::string> noted;
    for (const SettingsValueNote& n : TakeSettingsValueNotes()) {
        EXPECT_EQ(n.path, path_);
        noted.push_back("[" + n.section + "] " + n.key + "=" + n.text + " " + std::to_string(n.used));
    }
    // The notes come in the order the readers visit the keys, not the file's order: Slope and
    // Delay are noted before Site Index 1.
    EXPECT_EQ(noted, (std::vector<std::string>{
                         "[Default Stand Settings] Slope=2x 2.000000",
                         "[Default Stand Settings] Delay= 0.000000",
                         "[Default Stand Settings] Site Index 1=20,5 20.000000",
                         "[Economic Analysis Defaults] Perannum Discount Rate=4,5 4.000000",
                         "[Economic Analysis Defaults] Price Increase=nan 0.000000",
                         "[Economic Analysis Defaults] Cost Increase=1e400 0.000000",
                         "[Economic Analysis Defaults] Use PCT Age=2x 2.000000",
                     }));
}

// A text of the settings longer than its field is refused, never cut: the
// field keeps what it held (an agent its default name) and a note names the
// key, the text and its limit in characters. A text of the limit is kept
// byte for byte.
TEST_F(IniDefaults, TextsPastTheirFieldAreNotedAndNeverCut) {
    ForgetSettingsValueNotes();
    // Both texts end in a single non-ASCII byte, so a value cut short by a byte would show. Adding
    // "x" makes them 31 and 25 bytes, one past their fields' limits of 30 and 24.
    const std::string title30 = std::string(29, 'a') + "\xE9";
    const std::string agent24 = std::string(23, 'b') + "\xE9";
    WriteFile("[Default Stand Settings]\nProject Description=" + title30 +
              "x\nNum OAF Agents=2\nOAF Agent 1 name=" + agent24 + "x\nOAF Agent 2 name=" + agent24 + "\n");
    auto doc = std::make_unique<Document_Output_Tables>();
    ReadDefaultStandSettings(path_.c_str(), doc.get(), nullptr);
    const InRcd& r = doc->input;
    // The refused description leaves the field empty, and agent 1 keeps its default name. Agent
    // 2's name is exactly at its 24-byte limit, so it is kept byte for byte.
    EXPECT_STREQ(r.project_description, "");
    ASSERT_GE(+r.num_oaf, 2) << "the built-in agents follow";
    EXPECT_STREQ(r.oaf_agent[0].name, "Oaf Agent 1");
    EXPECT_STREQ(r.oaf_agent[1].name, agent24.c_str());
    std::vector<std::string> noted;
    for (const SettingsValueNote& n : TakeSettingsValueNotes())
        noted.push_back(n.key + ": " + n.problem + "; " + n.usedWord);
    // Each note names the key, its length against the limit, and the text that was used instead.
    EXPECT_EQ(noted, (std::vector<std::string>{
                         "Project Description: 31 characters, more than the 30 the record keeps; an empty text",
                         "OAF Agent 1 name: 25 characters, more than the 24 the record keeps; \"Oaf Agent 1\"",
                     }));
}

// Each case puts two species in the stand section so that species-2 keys count. It then reads the
// economics section on top of FakeBuiltIn's marks and checks the one field the case is about.
TEST_F(IniDefaults, EconomicsValueRulesAndSentinels) {
    struct Case {
        const char* what;
        std::string ini;
        std::function<void(const Document_Output_Tables&)> check;
    };
    const std::vector<Case> cases = {
        {"absent C.T. percent is 1.0", "", [](auto& d) { EXPECT_EQ(+d.input.econ.ctdevel_percent, 1.0f); }},
        {"none C.T. percent keeps the built-in", "Misc Cost - C.T. Development Percent=none\n",
         [](auto& d) { EXPECT_EQ(+d.input.econ.ctdevel_percent, 7.0f); }},
        {"none keeps the built-in", "Perannum Discount Rate=none\n",
         [](auto& d) { EXPECT_EQ(+d.input.econ.discount_rate, 4.0f); }},
        {"not a number is 0", "Perannum Discount Rate=abc\n",
         [](auto& d) { EXPECT_EQ(+d.input.econ.discount_rate, 0.0f); }},
        {"nan, inf and reals past a float are not numbers",
         "Perannum Discount Rate=nan\nPrice Increase=-inf\nCost Increase=1e39\nHaul Distance=3e38\n",
         [](auto& d) {
             // nan and -inf read as 0, and so does 1e39, which is beyond the largest float (about
             // 3.4e38). 3e38 is within range and is kept.
             EXPECT_EQ(+d.input.econ.discount_rate, 0.0f);
             EXPECT_EQ(+d.input.econ.price_increase, 0.0f);
             EXPECT_EQ(+d.input.econ.cost_increase, 0.0f);
             EXPECT_EQ(+d.input.econ.haul_distance, 3e38f);
         }},
        {"planted lower case", "Regeneration=planted\n", [](auto& d) { EXPECT_EQ(+d.input.econ.planted, 0); }},
        {"Planted", "Regeneration=Planted\n", [](auto& d) { EXPECT_EQ(+d.input.econ.planted, 1); }},
        {"brush methods", "Brush Removal Method=Chemical\n", [](auto& d) { EXPECT_EQ(+d.input.econ.brush_method, 1); }},
        {"brush other word", "Brush Removal Method=x\n", [](auto& d) { EXPECT_EQ(+d.input.econ.brush_method, 2); }},
        {"switch by first letter", "Thinning =Yes\nBrush Removal=yes\n",
         [](auto& d) {
             // An upper-case Y as the first letter turns a switch on and a lower-case y does not.
             // The space before "=" still lets the "Thinning" key be found.
             EXPECT_EQ(+d.input.econ.thinning, 1);
             EXPECT_EQ(+d.input.econ.brush_flag, 0);
         }},
        {"harvest method -1", "Harvest Method=-1\n", [](auto& d) { EXPECT_EQ(+d.input.econ.harvest_method, 2); }},
        {"harvest method", "Harvest Method=3\n", [](auto& d) { EXPECT_EQ(+d.input.econ.harvest_method, 3); }},
        {"indices outside their tables keep the built-in",
         "Harvest Method=9\nTree Improvement Current Species=8\nHaul Costs Equation=-2\n"
         "Mill Cost - Stand Lumber Recovery Factor Age=300\n",
         [](auto& d) {
             // Values outside their tables leave the built-in values: FakeBuiltIn's 2 for the
             // harvest method and the 0 it leaves in the other three fields.
             EXPECT_EQ(+d.input.econ.harvest_method, 2);
             EXPECT_EQ(+d.input.econ.ti_current_species, 0);
             EXPECT_EQ(+d.input.econ.hcost_method, 0);
             EXPECT_EQ(+d.input.econ.lrf_row, 0);
         }},
        {"only the species in use", "Prices - Species 3 - 2x4=1\nPrices - Species 2 - 2x4=2\n",
         [](auto& d) {
             // Species 3 is not in use, so its price keeps FakeBuiltIn's 555. Species 2's price is
             // read from the file.
             EXPECT_EQ(+d.input.econ.lumber_prices[2].price[0], 555.0f);
             EXPECT_EQ(+d.input.econ.lumber_prices[1].price[0], 2.0f);
         }},
        {"other harvest costs", "Misc Cost - Other Harvest Costs=3.5\n",
         [](auto& d) { EXPECT_EQ(+d.input.econ.other_harvest_cost, 3.5f); }},
        {"econ user input", "Econ User Input=Yes\n", [](auto& d) { EXPECT_EQ(+d.econ_user_input, 1); }},
    };
    // A fresh document for each case, so the built-in marks are in place again before every
    // economics read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("[Default Stand Settings]\nNumber Of Species=2\n[Economic Analysis Defaults]\n" + c.ini);
        auto doc = std::make_unique<Document_Output_Tables>();
        ReadDefaultStandSettings(path_.c_str(), doc.get(), nullptr);
        ReadEconomicDefaults(path_.c_str(), doc.get(), &FakeBuiltIn);
        c.check(*doc);
    }
}

// Checks the words and number forms the writer produces, and that it writes species keys only for
// the species in use.
TEST_F(IniDefaults, WriterFormsAndSpeciesKeys) {
    auto doc = ReadStand("Number Of Species=2\nSpecies Alias 2=SW\n");
    doc->input.econ.planted = 1;
    doc->input.econ.brush_method = 5;
    doc->input.econ.financial = 1;
    doc->input.util = 15.0f;
    doc->input.util_other_on = 1;
    ASSERT_TRUE(WriteDefaultStandSettings(path_.c_str(), doc.get()));
    Profile econ(kEconomicDefaultsSection, path_.c_str());
    EXPECT_EQ(econ.GetString("Regeneration", ""), "Planted");
    EXPECT_EQ(econ.GetString("Brush Removal Method", ""), "Aerial");
    EXPECT_EQ(econ.GetString("Financial Analysis", ""), "Yes");
    EXPECT_EQ(econ.GetString("Labour Flag", ""), "No");
    // Real numbers are written with six decimals, so a rate of 0 comes out as "0.000000".
    EXPECT_EQ(econ.GetString("Perannum Discount Rate", ""), "0.000000");
    EXPECT_TRUE(econ.HasKey("Prices - Species 2 - X"));
    // With two species, no species-3 keys are written.
    EXPECT_FALSE(econ.HasKey("Prices - Species 3 - 2x4"));
    EXPECT_FALSE(econ.HasKey("Prices - Species 1 - Y"));
    Profile stand(kStandDefaultsSection, path_.c_str());
    // The built-in flags "NNYYNNNN" give the levels at positions 2 and 3 (12.5 and 17.5) as Util 1
    // and 2. The user level, 15, follows them as Util 3.
    EXPECT_EQ(stand.GetString("Util 1", ""), "12.500000");
    EXPECT_EQ(stand.GetString("Util 2", ""), "17.500000");
    EXPECT_EQ(stand.GetString("Util 3", ""), "15.000000");
    EXPECT_EQ(stand.GetString("Report Type", ""), "Age");
    EXPECT_EQ(stand.GetString("Thin To Snag", ""), "TRUE");
    EXPECT_EQ(stand.GetString("Decay", ""), "False");
    // Species 2 gets its database-derived key, while Species Identity and any key for a third
    // species are not written.
    EXPECT_FALSE(stand.HasKey("Species Identity 1"));
    EXPECT_TRUE(stand.HasKey("GW Selection Age 2"));
    EXPECT_FALSE(stand.HasKey("Site Index 3"));
}

TEST_F(IniDefaults, EveryWrittenKeyIsReadBackToItsField) {
    // Every key the writer writes, each with a value unlike its default and
    // unlike its neighbours', in the form the writer gives it: a key read
    // into one field and written from another comes out with a value of
    // its own.
    struct Row {
        std::string key, value;
    };
    // Every value here is distinct from its neighbours' values and from its own default, in the
    // exact text the writer would produce, so that a round trip can reproduce the text exactly.
    std::vector<Row> rows = {
        {"Project Description", "Spruce trial"},
        {"Number Of Species", "2"},
        {"SI Reference", "1"},
        {"SI Anchor", "200"},
        {"Stand Summary", "3"},
        {"Species Summary", "4"},
        {"Custom OAF flag", "5"},
        {"DWB flag", "6"},
        {"StartUp flag Init", "7"},
        {"StartUp flag PCT", "8"},
        {"StartUp Density Init", "1200.000000"},
        {"StartUp Density PCT", "800.500000"},
        {"StartUp BH Age Init", "12.000000"},
        {"StartUp BH Age PCT", "14.000000"},
        {"StartUp BA Init", "30.000000"},
        {"StartUp BA PCT", "31.000000"},
        {"VRAF flag", "9"},
        {"VRAF - percentage", "20.000000"},
        {"VRAF - edge", "500.000000"},
        {"VRAF - height", "25.000000"},
        {"VRAF calctype", "2"},
        {"VRAF geom clumpsize", "700.000000"},
        {"VRAF geom clumpshape", "3"},
        {"VRAF dispsize", "600.000000"},
        {"VRAF aggsize", "650.000000"},
        {"VRAF regr combo", "2.000000"},
        {"VRAF calcba method", "10"},
        {"VRAF basal area", "33.000000"},
        {"Region", "4"},
        {"District", "3"},
        {"BGC Zone", "7"},
        {"Slope", "25.000000"},
        {"Delay", "2.000000"},
        {"Species Alias 1", "FDI"},
        {"Species Code 1", "FDI"},
        {"Site Comp 1", "60.000000"},
        {"Species Alias 2", "SW"},
        {"Species Code 2", "SW"},
        {"Site Comp 2", "40.000000"},
        {"Regeneration", "N"},
        {"Site Index 1", "24.000000"},
        {"Site Index 2", "18.000000"},
        {"Actual Top Height 1", "21.000000"},
        {"Actual Top Height 2", "19.000000"},
        {"Potential Top Height 1", "22.000000"},
        {"Potential Top Height 2", "23.000000"},
        {"GW Flag 1", "1"},
        {"GW Flag 2", "2"},
        {"GW Expected Gain 1", "5.000000"},
        {"GW Expected Gain 2", "6.000000"},
        {"SI Age 1", "60.000000"},
        {"SI Age 2", "70.000000"},
        {"SI Age-Type 1", "1"},
        {"SI Age-Type 2", "2"},
        {"SI Height-Type 1", "3"},
        {"SI Height-Type 2", "4"},
        {"Species 1, Stock Height", "0.250000"},
        {"Species 2, Stock Height", "0.500000"},
        {"Species 1 si status", "2"},
        {"Species 2 si status", "3"},
        {"Species 1 velmora flag", "0"},
        {"Species 2 velmora flag", "2"},
        {"Species 1 fert. user response flag", "1"},
        {"Species 2 fert. user response flag", "2"},
        {"Species 1 Num Fert Response - Mix 1 Type 0", "2"},
        {"Species 1, Fert Age - Mix 1 Type 0 Response 1", "10.000000"},
        {"Species 1, Fert Increase - Mix 1 Type 0 Response 1", "1.500000"},
        {"Species 1, Fert Age - Mix 1 Type 0 Response 2", "20.000000"},
        {"Species 1, Fert Increase - Mix 1 Type 0 Response 2", "2.500000"},
        {"Species 2 Num Fert Response - Mix 1 Type 0", "1"},
        {"Species 2, Fert Age - Mix 1 Type 0 Response 1", "30.000000"},
        {"Species 2, Fert Increase - Mix 1 Type 0 Response 1", "3.500000"},
        {"Species 1, CWD Coeff 0", "0.750000"},
        {"Species 2, CWD Coeff 0", "0.875000"},
        {"Species 1, Custom OAF flag", "1"},
        {"Species 2, Custom OAF flag", "2"},
        {"Species 1, Num OAF Agents", "1"},
        {"Species 2, Num OAF Agents", "0"},
        {"Age Type", "2"},
        {"Initial Density", "1800.000000"},
        {"Thinning Density", "900.000000"},
        {"Number Applications", "2"},
        {"Crop Trees", "150.000000"},
        {"Commercial Thinning Density", "400.000000"},
        {"Commercial Thinning Height", "18.000000"},
        {"Commercial Thinning Age", "40.000000"},
        {"Commercial Thinning in Table", "1"},
        {"Commercial Thinning Variable", "2"},
        {"Show Commercial Thinning Line", "3"},
        {"Show Precommercial Thinning Line", "4"},
        {"Age Output Type", "2"},
        {"OAF 1", "0.500000"},
        {"OAF 2", "0.250000"},
        {"OAF 3", "0.125000"},
        {"Num OAF Agents", "2"},
        {"Report Type", "Height"},
        {"Decay", "True"},
        {"Waste", "True"},
        {"Breakage", "True"},
        {"Range From", "5.000000"},
        {"Range To", "150.500000"},
        {"Range Step", "7.500000"},
        {"Util 1", "7.500000"},
        {"Util 2", "22.500000"},
        {"Util 3", "15.000000"},
        {"MORV Util 1", "0.0"},
        {"MORV Util 2", "15.000000"},
        {"QTS Util 1", "32.500000"},
        {"Custom Util 1", "27.500000"},
        {"Custom Util 2", "37.500000"},
        {"Column Headings", "FALSE"},
        {"SS View Parameters", "3"},
        {"Fertilization Application 1, Start Age", "20.000000"},
        {"Fertilization Application 1, End Age", "25.000000"},
        {"Fertilization Application 1, Effectiveness", "55.000000"},
        {"Fertilization Application 2, Start Age", "30.000000"},
        {"Fertilization Application 2, End Age", "35.000000"},
        {"Fertilization Application 2, Effectiveness", "65.000000"},
        {"Number of Custom Columns", "2"},
        {"Custom Column 1", "5"},
        {"Custom Column 2", "21"},
        {"Fertilization Status", "1"},
        {"Fertilization Default", "FALSE"},
        {"AISelected All", std::string(35, 'Y') + std::string(35, 'N')},
        {"Harvest View Groups", "1"},
    };
    // Ten breakdown keys of each kind, with values 11 to 20 and 31 to 40, so that no two of them
    // share a value.
    for (int k = 1; k <= 10; ++k) {
        rows.push_back({"Stand Breakdown " + std::to_string(k), std::to_string(10 + k)});
        rows.push_back({"Species Breakdown " + std::to_string(k), std::to_string(30 + k)});
    }
    // One value per species and coefficient. For d=1, k=0 the value is "1.100000", and for d=2,
    // k=3 it is "2.400000".
    for (int d = 1; d <= 2; ++d)
        for (int k = 0; k < 4; ++k)
            rows.push_back({"Species " + std::to_string(d) + ", Snag Coeff " + std::to_string(k),
                            std::to_string(d) + "." + std::to_string(k + 1) + "00000"});
    // Agents: two of the stand's (named as the built-in ones, which are then
    // not added) with opposite switches, so that no two switches can trade
    // places unseen; one of the first species'.
    struct AgentRow {
        // One agent's key prefix and its values in written form. The numbered steps and the single
        // child are kept separately.
        std::string prefix, name, age, mort, arm, level, fixed, always, readOnly, hidden, generic;
        std::vector<std::string> steps;  // step, low, medium, high of each step
        int child;                       // 0: none
    };
    // Two stand agents with the built-in names, each with every switch the opposite of the
    // other's, and one agent of species 1.
    const std::vector<AgentRow> agents = {
        {"OAF Agent 1 ",
         "EXAMPLE 1",
         "0",
         "1",
         "0",
         "2",
         "1",
         "0",
         "1",
         "0",
         "5",
         {"10.000000", "0.500000", "0.250000", "0.125000", "40.000000", "0.750000", "0.625000", "0.375000"},
         0},
        {"OAF Agent 2 ", "EXAMPLE 2", "1", "0", "1", "1", "0", "1", "0", "1", "6", {}, -1},
        {"Species 1, OAF Agent 1 ",
         "Root rot",
         "0",
         "1",
         "1",
         "3",
         "0",
         "0",
         "1",
         "1",
         "7",
         {"15.000000", "0.900000", "0.800000", "0.700000"},
         0},
    };
    for (const AgentRow& a : agents) {
        const std::string& p = a.prefix;
        // Twelve keys for each agent. The entry and child counts are derived from the steps and
        // the child, so they always agree with the rows added below.
        rows.insert(rows.end(), {{p + "name", a.name},
                                 {p + "age flag", a.age},
                                 {p + "mort flag", a.mort},
                                 {p + "arm flag", a.arm},
                                 {p + "response level", a.level},
                                 {p + "static", a.fixed},
                                 {p + "constant", a.always},
                                 {p + "read only", a.readOnly},
                                 {p + "hidden", a.hidden},
                                 {p + "Generic Values", a.generic},
                                 {p + "num entries", std::to_string(a.steps.size() / 4)},
                                 {p + "num children", a.child ? "1" : "0"}});
        static const char* const parts[4] = {"step", "low", "medium", "high"};
        // The steps are flattened in groups of four. Index i is entry i/4, part i%4, so i=5 gives
        // "entry 1 low".
        for (size_t i = 0; i < a.steps.size(); ++i)
            rows.push_back({p + "entry " + std::to_string(i / 4) + " " + parts[i % 4], a.steps[i]});
        // Any nonzero child is written, and this includes agent 2's -1.
        if (a.child) rows.push_back({p + "child 0", std::to_string(a.child)});
    }
    // Written from the database or always the same: not read back.
    const std::vector<std::string> fromDatabase = {
        "Species Version 1", "Species Version 2", "GW Selection Age 1",           "GW Selection Age 2",
        "GW Rotation Age 1", "GW Rotation Age 2", "Species 1, Number of Options", "Species 2, Number of Options",
        "Thin To Snag"};

    std::string stand;
    for (const Row& r : rows) stand += r.key + "=" + r.value + "\n";
    // Reads the whole table as one stand section, so every key is read alongside all the others.
    auto doc = ReadStand(stand);
    // A separate output file leaves the input unchanged. TearDown does not remove it, so the test
    // removes it at the end.
    const std::string out = path_ + ".out";
    ASSERT_TRUE(WriteDefaultStandSettings(out.c_str(), doc.get()));
    Profile written(kStandDefaultsSection, out.c_str());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        // A missing key reads as "(not written)", so the failure names it instead of showing an
        // empty value.
        EXPECT_EQ(written.GetString(r.key.c_str(), "(not written)"), r.value);
    }
    // And the writer writes no key that the table above lacks.
    for (const std::string& key : written.Keys()) {
        // The reverse check: any key that is written must appear either in the table or in the
        // database-derived list.
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.key == key; }) ||
                           std::find(fromDatabase.begin(), fromDatabase.end(), key) != fromDatabase.end();
        EXPECT_TRUE(known) << key;
    }
    fs::remove(out);
}
