// Every managed stand the polygon form offers from the program folder's
// species.dat, run through the real bgrova with the planner's template in
// one batch: each species the managed rows list, in each zone that prices
// it, at each site class's site index; the coastal Douglas-fir 70 % /
// hemlock 30 % mix at the four classes; and each species at the ends of
// the site-index range the form allows, and one metre past them, which
// bgrova must refuse.
#include "bkf_grovarun.h"
#include "bkf_helpers.h"
#include "bkf_refdata.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

using namespace bkf;

namespace {

std::string programFolder() { return std::string(SUITE_RUNTIME_DIR) + "/"; }

struct Stand {
    std::string what;
    PolygonRec poly;
    ProjectInfoRec project;
    bool runs = true;
};

Stand makeStand(const std::string& what, bool interior, int siteIndex,
                std::initializer_list<std::pair<const char*, int16_t>> rows, bool runs = true) {
    Stand s;
    s.what = what;
    s.runs = runs;
    s.project.FIZ = interior ? "D" : "C";
    s.project.Interior = interior ? 1 : 0;
    s.project.Utilization = 12.5f;
    s.poly.GROVASiteIndex = static_cast<float>(siteIndex);
    s.poly.InitialDensity = 1600;
    s.poly.Regeneration = 2;  // planted
    s.poly.OAF1 = 15;
    s.poly.OAF2 = 5;
    std::size_t i = 0;
    for (const auto& [code, percent] : rows) {
        s.poly.GROVASpecies[i] = code;
        s.poly.GROVAPercent[i] = percent;
        ++i;
    }
    return s;
}

// The line numbers the error file reports ("Line      7 - ...").
std::set<int> reportedLines(const std::string& report) {
    std::set<int> lines;
    std::istringstream in(report);
    std::string l;
    while (std::getline(in, l))
        if (l.rfind("Line ", 0) == 0) lines.insert(std::stoi(l.substr(5, 6)));
    return lines;
}

// The largest volume (columns 7-13) of each table of a standard output, in
// input order.
std::vector<double> tableVolumes(const std::string& out) {
    std::vector<double> tables;
    std::istringstream in(out);
    std::string l;
    bool inTable = false;
    while (std::getline(in, l)) {
        if (l.find("====") != std::string::npos) {
            tables.push_back(0.0);
            inTable = true;
        } else if (l.find("----------") != std::string::npos) {
            inTable = false;
        } else if (inTable && l.size() > 7) {
            tables.back() = std::max(tables.back(), leadingValue(l.substr(6, 7)));
        }
    }
    return tables;
}

// Runs the stands through the real bgrova in one batch and checks that
// each stand that must run gives a table with volume and each other one is
// refused in the error file.
void runSweep(const std::vector<Stand>& stands) {
    bkftest::TempDir dir;
    const std::string work = dir.path() + "/";
    std::string input;
    for (std::size_t i = 0; i < stands.size(); ++i)
        input += buildGrovaLine(stands[i].poly, stands[i].project, static_cast<int>(i + 1));
    bkftest::writeFile(work + "GROVAin.dat", input);
    const GvxOutcome gvx = patchGvx(bkftest::readFile(programFolder() + "GROVA/woodlot2.gvx"), work + "GROVAin.dat",
                                    work + "GROVAout.dat", work + "GROVAout.err");
    ASSERT_EQ(gvx.error, "");
    bkftest::writeFile(work + "woodlot2.gvx", gvx.bytes);

    const RunOutcome r =
        RunAndWait(programFolder() + "GROVA/bgrova", {"woodlot2.gvx", "/NO_UI"}, work, std::chrono::minutes(2));
    ASSERT_TRUE(r.started) << r.error;
    const std::string report = bkftest::readFile(work + "GROVAout.err");
    const std::set<int> failed = reportedLines(report);
    const std::vector<double> volumes = tableVolumes(bkftest::readFile(work + "GROVAout.dat"));
    ASSERT_EQ(volumes.size(), stands.size()) << report;
    for (std::size_t i = 0; i < stands.size(); ++i) {
        const bool reported = failed.count(static_cast<int>(i + 1)) > 0;
        EXPECT_EQ(reported, !stands[i].runs) << "line " << i + 1 << ": " << stands[i].what;
        if (stands[i].runs) {
            EXPECT_GT(volumes[i], 0.0) << "line " << i + 1 << ": " << stands[i].what;
        }
    }
    if (::testing::Test::HasFailure()) std::cerr << report;
}

} // namespace

TEST(GrovaSweep, EveryStandTheFormOffersGivesAYieldCurve) {
    Workspace ws;
    CollectingSink sink;
    ASSERT_TRUE(LoadSpeciesFile(programFolder() + "species.dat", ws, sink));

    std::vector<Stand> stands;
    const char* zoneName[2] = {"coast", "interior"};
    for (std::size_t s = 1; s < ws.SpeciesTable.size(); ++s) {
        const SpeciesRec& sp = ws.SpeciesTable[s];
        if (TrimFixStr(sp.GROVACode) == "-") continue;
        const std::string code = TrimFixStr(sp.Code);
        for (int z = 0; z < 2; ++z) {
            if (sp.Price[static_cast<std::size_t>(z)].raw() == 0) continue;
            const bool interior = z == 1;
            for (int c = 1; c <= 4; ++c) {
                const int si = sp.SiteIndex[static_cast<std::size_t>((c - 1) * 2 + z)];
                stands.push_back(makeStand(code + " " + zoneName[z] + " class " + std::to_string(c) + " (" +
                                               std::to_string(si) + ")",
                                           interior, si, {{code.c_str(), 100}}));
            }
            const auto range = grovaSiteIndexRange(code, interior);
            ASSERT_TRUE(range) << code << " " << zoneName[z] << ": the form knows no range";
            for (const auto& [si, runs] : {std::pair{range->low, true}, std::pair{range->high, true},
                                           std::pair{range->low - 1, false}, std::pair{range->high + 1, false}})
                stands.push_back(makeStand(code + " " + zoneName[z] + " at " + std::to_string(si), interior, si,
                                           {{code.c_str(), 100}}, runs));
        }
    }
    // The coastal mix: the site index is Douglas-fir's; hemlock's follows
    // from it.
    const SpeciesRec* fd = nullptr;
    for (const SpeciesRec& sp : ws.SpeciesTable)
        if (TrimFixStr(sp.Code) == "FD") fd = &sp;
    ASSERT_NE(fd, nullptr);
    for (int c = 1; c <= 4; ++c) {
        const int si = fd->SiteIndex[static_cast<std::size_t>((c - 1) * 2)];
        stands.push_back(makeStand("FD 70 / HW 30 coast class " + std::to_string(c) + " (" + std::to_string(si) + ")",
                                   false, si, {{"FD", 70}, {"HW", 30}}));
    }
    // 13 species and zones at 4 classes and 4 range ends, and the mixes.
    EXPECT_EQ(stands.size(), 13u * 8u + 4u);

    runSweep(stands);
}

// A new polygon starts from the defaults of the project's district
// (regeneration, initial density, thinning): every species the managed
// rows offer, in each zone that prices it, at its MEDIUM site index, with
// each sample district's defaults, runs. The coast is given once by its
// letter and once by the blank zone letter (the blank first entry of the
// zone list), which the planner prices as the coast.
TEST(GrovaSweep, EachDistrictsDefaultsRun) {
    Workspace ws;
    CollectingSink sink;
    ASSERT_TRUE(LoadSpeciesFile(programFolder() + "species.dat", ws, sink));
    ReferenceTables ref;
    ASSERT_TRUE(LoadDistFile(programFolder() + "dist.dat", ref, sink));

    struct Zone {
        const char* letter;
        int interior;
    };
    const Zone zones[] = {{"C", 0}, {"", 0}, {"D", 1}};
    ws.BlankPolyRec.OAF1 = 15;  // as a new project sets them
    ws.BlankPolyRec.OAF2 = 5;
    std::vector<Stand> stands;
    int districts = 0;
    for (const auto& region : ref.LocationTable)
        for (const LocationRec& loc : region) {
            if (loc.Name.trimmed().empty()) continue;
            ++districts;
            ws.CurLocation = loc;
            UpdateLocationDefaults(ws);
            for (std::size_t s = 1; s < ws.SpeciesTable.size(); ++s) {
                const SpeciesRec& sp = ws.SpeciesTable[s];
                if (TrimFixStr(sp.GROVACode) == "-") continue;
                const std::string code = TrimFixStr(sp.Code);
                for (const Zone& z : zones) {
                    const auto zi = static_cast<std::size_t>(z.interior);
                    if (sp.Price[zi].raw() == 0) continue;
                    Stand st;
                    st.what = code + " in " + loc.Name.trimmed() + ", zone '" + z.letter + "'";
                    st.project.FIZ = z.letter;
                    st.project.Interior = static_cast<int16_t>(z.interior);
                    st.project.Utilization = 12.5f;
                    st.poly = ws.BlankPolyRec;
                    st.poly.GROVASpecies[0] = code;
                    st.poly.GROVAPercent[0] = 100;
                    st.poly.GROVASiteIndex = sp.SiteIndex[2 + zi];  // MEDIUM
                    stands.push_back(st);
                }
            }
        }
    EXPECT_EQ(districts, 36);
    runSweep(stands);
}
