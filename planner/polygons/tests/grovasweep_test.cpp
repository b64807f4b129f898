// Every managed stand the polygon form offers from the program folder's
// species.dat, run through the real bgrova with the planner's template in
// one batch: each species the managed rows list, in each zone that prices
// it, at each site class's site index; the coastal Douglas-fir 70 % /
// hemlock 30 % mix at the four classes; and each species at the ends of
// the site-index range the form allows, and one metre past them, which
// bgrova must refuse.
#include "bkf_grovarun.h"
#include "bkf_helpers.h"
#include "bkf_polygonform.h"
#include "bkf_refdata.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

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
    s.project.FIZ.assign(appkit::cp1252FromFile(interior ? "D" : "C"));
    s.project.Interior = interior ? 1 : 0;
    s.project.Utilization = 12.5f;
    s.poly.GROVASiteIndex = static_cast<float>(siteIndex);
    s.poly.InitialDensity = 1600;
    s.poly.Regeneration = 2;  // planted
    s.poly.OAF1 = 15;
    s.poly.OAF2 = 5;
    std::size_t i = 0;
    for (const auto& [code, percent] : rows) {
        s.poly.GROVASpecies[i].assign(appkit::cp1252FromFile(code));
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

// Runs the stands through the real bgrova in one batch (the table number of
// stand i is i + 1, kept to the field's three digits): its error report and
// its output.
struct BatchRun {
    std::string report, output;
};
template <class AnyStand> void runThroughBgrova(const std::vector<AnyStand>& stands, BatchRun* run) {
    bkftest::TempDir dir;
    const std::string work = dir.path() + "/";
    std::string input;
    for (std::size_t i = 0; i < stands.size(); ++i)
        input += buildGrovaLine(stands[i].poly, stands[i].project, static_cast<int>(i + 1) % 1000).text;
    bkftest::writeFile(work + "GROVAin.dat", input);
    const GvxOutcome gvx = patchGvx(bkftest::readFile(programFolder() + "GROVA/woodlot2.gvx"), work + "GROVAin.dat",
                                    work + "GROVAout.dat", work + "GROVAout.err");
    ASSERT_EQ(gvx.error, "");
    bkftest::writeFile(work + "woodlot2.gvx", gvx.bytes);
    const RunOutcome r = RunAndWait(programFolder() + "GROVA/bgrova", {"woodlot2.gvx", "/NO_UI"}, work,
                                    std::chrono::minutes(2));
    ASSERT_TRUE(r.started) << r.error;
    run->report = bkftest::readFile(work + "GROVAout.err");
    run->output = bkftest::readFile(work + "GROVAout.dat");
}

// Runs the stands through the real bgrova in one batch and checks that
// each stand that must run gives a table with volume and each other one is
// refused in the error file.
void runSweep(const std::vector<Stand>& stands) {
    BatchRun run;
    ASSERT_NO_FATAL_FAILURE(runThroughBgrova(stands, &run));
    const std::string& report = run.report;
    const std::set<int> failed = reportedLines(report);
    const std::vector<double> volumes = tableVolumes(run.output);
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

}  // namespace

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
                stands.push_back(makeStand(
                    code + " " + zoneName[z] + " class " + std::to_string(c) + " (" + std::to_string(si) + ")",
                    interior, si, {{code.c_str(), 100}}));
            }
            const auto range = grovaSiteIndexRange(code, interior);
            ASSERT_TRUE(range) << code << " " << zoneName[z] << ": the form knows no range";
            for (const auto& [si, runs] : {std::pair{range->low, true}, std::pair{range->high, true},
                                           std::pair{range->low - 1, false}, std::pair{range->high + 1, false}})
                stands.push_back(makeStand(code + " " + zoneName[z] + " at " + std::to_string(si), interior, si,
                                           {{code.c_str(), 100}}, runs));
            // The densities the form allows, planted and natural, and the
            // thin-to densities: their ends run, one stem past them does not.
            const GrovaTables tables = *grovaTables(code, interior);
            const int si = (range->low + range->high) / 2;
            for (int regen : {2, 1}) {
                const auto d = tables.densities(regen);
                if (!d) {
                    Stand st = makeStand(code + " " + zoneName[z] + " natural", interior, si, {{code.c_str(), 100}},
                                         false);
                    st.poly.Regeneration = 1;
                    st.poly.InitialDensity = 2000;
                    stands.push_back(st);
                    continue;
                }
                for (const auto& [density, runs] : {std::pair{d->low, true}, std::pair{d->high, true},
                                                    std::pair{d->low - 1, false}, std::pair{d->high + 1, false}}) {
                    Stand st = makeStand(code + " " + zoneName[z] + (regen == 1 ? " natural" : " planted") + " at " +
                                             std::to_string(density) + " stems",
                                         interior, si, {{code.c_str(), 100}}, runs);
                    st.poly.Regeneration = static_cast<int16_t>(regen);
                    st.poly.InitialDensity = static_cast<int16_t>(density);
                    stands.push_back(st);
                }
            }
            for (const auto& [thinTo, runs] :
                 {std::pair{tables.thinTo.low, true}, std::pair{tables.thinTo.high, true},
                  std::pair{tables.thinTo.low - 1, false}, std::pair{tables.thinTo.high + 1, false}}) {
                Stand st = makeStand(code + " " + zoneName[z] + " thinned to " + std::to_string(thinTo), interior, si,
                                     {{code.c_str(), 100}}, runs);
                st.poly.InitialDensity = static_cast<int16_t>(tables.planted.high);
                st.poly.Thin = 1;
                st.poly.ThinToDensity = static_cast<int16_t>(thinTo);
                stands.push_back(st);
            }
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
    // 13 species and zones at 4 classes and 4 site-index ends, 4 planted
    // density ends and 4 thin-to ends; 4 natural density ends for the 5
    // with natural tables (pine on the coast; Douglas-fir, pine, spruce
    // and ponderosa pine inland), one refused natural stand for the other
    // 8; and the mixes.
    EXPECT_EQ(stands.size(), 13u * 16u + 5u * 4u + 8u + 4u);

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
                    st.project.FIZ.assign(appkit::cp1252FromFile(z.letter));
                    st.project.Interior = static_cast<int16_t>(z.interior);
                    st.project.Utilization = 12.5f;
                    st.poly = ws.BlankPolyRec;
                    st.poly.GROVASpecies[0].assign(appkit::cp1252FromFile(code));
                    st.poly.GROVAPercent[0] = 100;
                    st.poly.GROVASiteIndex = sp.SiteIndex[2 + zi];  // MEDIUM
                    stands.push_back(st);
                }
            }
        }
    EXPECT_EQ(districts, 36);
    runSweep(stands);
}

namespace {

// A managed stand as the polygon form makes it, from a new polygon of the
// district's defaults: the rows' species (by the names the list shows) and
// percents, the site class, age class 2, the regeneration method, Advanced
// unticked (the form keeps the densities to the tables). Answers what Done
// says, with the record and the refusal's message.
struct FormStand {
    std::string what;
    bool accepted = false;
    std::string message;
    PolygonRec poly;
    ProjectInfoRec project;
};

FormStand throughTheForm(Workspace& ws, const std::string& what,
                         const std::vector<std::pair<std::string, const char*>>& rows, int siteClass, int regen) {
    FormStand st;
    st.what = what;
    ws.CurPolyRec = ws.BlankPolyRec;
    ws.CurPolyRec.ManagementType = managementKind(LandKind::Managed);
    ws.CurCruise = ws.BlankCruise;
    ws.CurCurve = ws.BlankCurve;
    PolygonFormModel m(ws);
    m.load();
    m.include = true;
    m.name.text = what.substr(0, 64);  // the stand's description as a name the box holds (ASCII)
    m.areaChanged("4");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = 6 + static_cast<int>(i);
        const auto& items = m.species[static_cast<std::size_t>(row)].items;
        const auto it = std::find(items.begin(), items.end(), rows[i].first);
        EXPECT_NE(it, items.end()) << what << ": " << rows[i].first;
        if (it == items.end()) return st;
        m.speciesChosen(row, static_cast<int>(it - items.begin()));
        m.numberChanged(row, rows[i].second);
    }
    m.siteClassChosen(1, siteClass);
    m.ageClassChosen(1, 2);
    m.regenChosen(regen);
    st.accepted = m.done() == PolygonFormModel::DoneAction::Run;
    st.message = m.invalidMessage();
    st.poly = ws.CurPolyRec;
    st.project = ws.CurProject;
    return st;
}

// The messages bgrova gave each input line, with the indented lines that
// go on from them: what the planner judges of that line's run.
std::map<int, std::string> messagesByLine(const std::string& report) {
    std::map<int, std::string> byLine;
    int current = -1;
    for (const std::string& l : splitLines(report)) {
        if (l.rfind("Line ", 0) == 0) {
            current = std::stoi(l.substr(5, 6));
            byLine[current] += l + "\r\n";
        } else if (!l.empty() && l[0] == ' ' && current > 0 && l.find(':') == std::string::npos) {
            byLine[current] += l + "\r\n";
        } else {
            current = -1;
        }
    }
    return byLine;
}

}  // namespace

// Every managed stand the polygon form offers, made as a user makes it:
// each species the managed rows list, in each zone that prices it, at each
// site class, natural and planted, from each district's defaults (the
// densities and thinning of a new polygon, which the form keeps to the
// tables); and the common mixes, Douglas-fir 60 % with redcedar, pine or
// spruce and hemlock 60 % with redcedar on the coast, Douglas-fir 60 % with
// redcedar, spruce or ponderosa pine inland, and Douglas-fir 50 / redcedar
// 30 / hemlock 20 on the coast, the same way. Each is either refused on the
// form with its reason in the message, or valued by the real bgrova (its
// report holding at most warnings, its table volume); and a refused stand
// is one bgrova refuses too.
TEST(GrovaSweep, EveryStandTheFormAcceptsIsValued) {
    Workspace ws;
    CollectingSink sink;
    ASSERT_TRUE(LoadSpeciesFile(programFolder() + "species.dat", ws, sink));
    ReferenceTables ref;
    ASSERT_TRUE(LoadDistFile(programFolder() + "dist.dat", ref, sink));
    ws.BlankPolyRec.HarvestPercent = 100;  // as a new project sets them
    ws.BlankPolyRec.OAF1 = 15;
    ws.BlankPolyRec.OAF2 = 5;
    ws.BlankPolyRec.VAF = 1.0f;
    ws.BlankPolyRec.StockingClass = 1;
    ws.CurPolyIndex = 1;
    // The districts' distinct defaults.
    std::vector<PolygonRec> templates;
    std::set<std::tuple<int, int, int, int>> seen;
    for (const auto& region : ref.LocationTable)
        for (const LocationRec& loc : region) {
            if (loc.Name.trimmed().empty()) continue;
            if (!seen.insert({loc.Planted, loc.InitialDensity, loc.Thin, loc.ThinToDensity}).second) continue;
            ws.CurLocation = loc;
            UpdateLocationDefaults(ws);
            templates.push_back(ws.BlankPolyRec);
        }
    ASSERT_GE(templates.size(), 6u);

    struct Zone {
        const char* letter;
        int interior;
        const char* name;
    };
    const Zone zones[] = {{"C", 0, "coast"}, {"D", 1, "interior"}};
    using Rows = std::vector<std::pair<std::string, const char*>>;
    const std::vector<std::pair<int, Rows>> mixes = {
        {0, {{"Douglas-fir", "60"}, {"Western redcedar", "40"}}},
        {0, {{"Douglas-fir", "60"}, {"Lodgepole pine", "40"}}},
        {0, {{"Douglas-fir", "60"}, {"Interior spruce", "40"}}},
        {0, {{"Western hemlock", "60"}, {"Western redcedar", "40"}}},
        {0, {{"Douglas-fir", "50"}, {"Western redcedar", "30"}, {"Western hemlock", "20"}}},
        {1, {{"Douglas-fir", "60"}, {"Western redcedar", "40"}}},
        {1, {{"Douglas-fir", "60"}, {"Interior spruce", "40"}}},
        {1, {{"Douglas-fir", "60"}, {"Ponderosa pine", "40"}}},
    };
    std::vector<FormStand> stands;
    for (const Zone& z : zones) {
        ws.CurProject.FIZ.assign(appkit::cp1252FromFile(z.letter));
        ws.CurProject.Interior = static_cast<int16_t>(z.interior);
        ws.CurProject.Utilization = 12.5f;
        std::vector<Rows> offered;
        {
            ws.CurPolyRec = ws.BlankPolyRec;
            PolygonFormModel m(ws);
            m.load();
            const auto& items = m.species[6].items;
            for (std::size_t i = 1; i < items.size(); ++i) offered.push_back({{items[i], "100"}});
        }
        for (const auto& [interior, rows] : mixes)
            if (interior == z.interior) offered.push_back(rows);
        for (const PolygonRec& t : templates)
            for (const Rows& rows : offered)
                for (int cls = 1; cls <= 4; ++cls)
                    for (int regen : {1, 2}) {
                        ws.BlankPolyRec = t;
                        std::string what = std::string(z.name) + ",";
                        for (const auto& [name, percent] : rows) what += " " + name + " " + percent;
                        what += ", class " + std::to_string(cls) + (regen == 1 ? ", natural" : ", planted") +
                                ", district default " + std::to_string(t.InitialDensity) +
                                (t.Thin ? " thinned to " + std::to_string(t.ThinToDensity) : "");
                        stands.push_back(throughTheForm(ws, what, rows, cls, regen));
                    }
    }
    int accepted = 0;
    for (const FormStand& st : stands) {
        if (st.accepted) {
            ++accepted;
        } else {
            // Refused with its reason in the message, not only in a tooltip;
            // at the form's defaults the one reason is a natural stand of a
            // species whose tables hold planted stands only (the densities
            // the form keeps run).
            EXPECT_NE(st.message.find("Natural regeneration is not available for "), std::string::npos)
                << st.what << "\n"
                << st.message;
        }
    }
    // 2 zones x 12 district defaults x 4 classes x 2 methods x (6 species
    // and 5 mixes on the coast, 7 and 3 inland); refused: the natural
    // stands of coastal fir, hemlock, redcedar, spruce and amabilis fir and
    // of every coastal mix (10 x 48), and of inland hemlock, redcedar,
    // amabilis fir and fir with redcedar (4 x 48).
    EXPECT_EQ(stands.size(), 2016u);
    EXPECT_EQ(accepted, 2016 - 14 * 48);

    BatchRun run;
    ASSERT_NO_FATAL_FAILURE(runThroughBgrova(stands, &run));
    const std::string& report = run.report;
    const std::map<int, std::string> messages = messagesByLine(report);
    const std::vector<double> volumes = tableVolumes(run.output);
    ASSERT_EQ(volumes.size(), stands.size());
    int warned = 0;
    for (std::size_t i = 0; i < stands.size(); ++i) {
        // The planner's own judgement of what bgrova said of the stand.
        const auto m = messages.find(static_cast<int>(i + 1));
        const ReportVerdict verdict = m == messages.end() ? ReportVerdict::Clean : judgeErrorReport(m->second);
        if (verdict == ReportVerdict::Warnings) ++warned;
        EXPECT_EQ(verdict == ReportVerdict::Errors, !stands[i].accepted)
            << "line " << i + 1 << ": " << stands[i].what << "\n"
            << stands[i].message << "\n"
            << (m == messages.end() ? "" : m->second);
        if (stands[i].accepted) {
            EXPECT_GT(volumes[i], 0.0) << "line " << i + 1 << ": " << stands[i].what;
        }
    }
    // The mixes whose second species' converted site index bgrova holds to
    // its tables run with a warning (coastal Douglas-fir's best class with
    // redcedar, among others).
    EXPECT_GT(warned, 0);
    if (::testing::Test::HasFailure()) std::cerr << report;
}
