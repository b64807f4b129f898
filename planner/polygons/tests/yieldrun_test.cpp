// The yield runs without their window: the files of the MORV road, the
// import of its output, a round trip through the morvbat stand-in, and the
// run's steps and failures with a scripted program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "../../workspace/tests/test_util.h"
#include "bkf_grovarun.h"
#include "bkf_morvrun.h"
#include "bkf_yieldrun.h"
#include "bkf_format.h"
#include "comma_locale.h"
#include "fileio.h"

using namespace bkf;

namespace {

PolygonRec morvPolygon(float si) {
    PolygonRec p;
    p.ManagementType = managementKind(LandKind::Unmanaged);
    p.MORVSpecies[0] = "FD";
    p.MORVPercent[0] = 70;
    p.MORVSpecies[1] = "HW";
    p.MORVPercent[1] = 30;
    p.MORVSpecies[2] = "CW";  // percent 0: not written
    p.CrownClosure = 100;
    p.StockingClass = 1;
    p.VAF = 1.0f;
    p.MORVSiteIndex = si;
    return p;
}

ProjectInfoRec project() {
    ProjectInfoRec pr;
    pr.FIZ = "C";
    pr.PSYU = "HOLM";
    pr.Utilization = 12.5f;
    return pr;
}

}  // namespace

TEST(MorvRun, LineDefinitionsAndInputLine) {
    // The 48 lines, byte for byte, as the stand-in's own copy holds them.
    EXPECT_EQ(lineDefText(),
              bkftest::readFile(std::string(SUITE_SOURCE_DIR) + "/platform/morv/tests/data/linedef.txt"));
    const std::string line = buildMorvLine(morvPolygon(28.0f), project(), 1).text;
    ASSERT_EQ(line.size(), 112u);
    std::string expected =
        "BKF      1     FD  70   HW  30       0        0        0        0    100  C  0  HOLM  12.5  1.00  28.0";
    expected.resize(110, ' ');
    EXPECT_EQ(line, expected + "\r\n");
    PolygonRec p = morvPolygon(9.55f);
    p.StockingClass = 2;
    p.VAF = 0.9f;
    const std::string l2 = buildMorvLine(p, project(), 123).text;
    EXPECT_EQ(l2.substr(9, 4), "123 ");
    EXPECT_EQ(l2[77], 'R');
    EXPECT_EQ(l2.substr(92, 4), "0.90");
    EXPECT_EQ(l2.substr(98, 4), "9.6 ");  // halves away from zero
}

TEST(MorvRun, ImportReadsDataLinesOnly) {
    YieldCurveRec c;
    c.Volume[7][6] = 99.0f;  // an age the output does not give keeps its value
    std::vector<std::string> warnings;
    const std::string out =
        "Yield table: MORV stand-in 1.0\r\n"
        "VVVVVV   Polygon 1\r\n"
        "        Poly  Age   Spc1\r\n"
        "\r\n"
        "BKF        1    5     10.0     20.0     30.0     40.0     50.0     60.0\r\n"
        "BKF        1  350      1.0\r\n"
        "VVVVVVV    1    6      1.0\r\n"  // seven V's: a data line
        "^^^^^^\r\n";
    EXPECT_EQ(importMorvTable(out, c, 4.5, [&](const std::string& m) { warnings.push_back(m); }), 2);
    EXPECT_EQ(c.Title.raw(), "MORV stand-in 1.0" + std::string(15, ' '));
    EXPECT_EQ(c.ImportDate, 4.5);
    EXPECT_FLOAT_EQ(c.Volume[5][6], 210.0f);
    EXPECT_FLOAT_EQ(c.Volume[5][5], 60.0f);
    EXPECT_FLOAT_EQ(c.Volume[6][6], 1.0f);
    EXPECT_FLOAT_EQ(c.Volume[7][6], 99.0f);
    EXPECT_EQ(warnings, std::vector<std::string>{"out of range - age = 350"});
    EXPECT_EQ(c.CulmAge, 5);  // 210 / 5 beats 99 / 7
    EXPECT_FLOAT_EQ(c.CulmMAI, 42.0f);
    // An age of "nan" reads as 0 (not an index), a volume of "inf" as 0
    // (the culmination stays finite).
    YieldCurveRec d;
    const std::string odd =
        "Yield table: x\r\n"
        "BKF        1  nan      5.0\r\n"
        "BKF        1   10      inf     20.0\r\n";
    EXPECT_EQ(importMorvTable(odd, d, 1.0, {}), 2);
    EXPECT_FLOAT_EQ(d.Volume[0][6], 5.0f);
    EXPECT_FLOAT_EQ(d.Volume[10][0], 0.0f);
    EXPECT_FLOAT_EQ(d.Volume[10][6], 20.0f);
    EXPECT_FLOAT_EQ(d.CulmMAI, 2.0f);
    EXPECT_EQ(d.CulmAge, 10);
}

TEST(MorvRun, VolumesBeyondACurvesRangeReadAsZero) {
    // Columns 20, 29, 38, ...: the six species volumes of an age.
    const std::string out =
        "Yield table: x\r\n"
        "BKF        1   10  1.0e300     20.0\r\n"
        "BKF        1   20     9e39   -1e300      5.0\r\n"
        "BKF        1   30  3.0e38   3.0e38\r\n"    // each fits, their sum does not
        "BKF        1   40  3.0e38     -1.0\r\n"    // fits
        "BKF        1   50      nan     12.0\r\n";  // no number: 0, as before
    YieldCurveRec c;
    std::vector<int> unfit;
    EXPECT_EQ(importMorvTable(out, c, 1.0, {}, &unfit), 5);
    EXPECT_EQ(unfit, (std::vector<int>{10, 20, 30}));
    EXPECT_FLOAT_EQ(c.Volume[10][0], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[10][6], 20.0f);
    EXPECT_FLOAT_EQ(c.Volume[20][0], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[20][1], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[20][6], 5.0f);
    for (float v : c.Volume[30]) EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[40][6], 3.0e38f - 1.0f);
    EXPECT_FLOAT_EQ(c.Volume[50][6], 12.0f);
    for (const auto& age : c.Volume)
        for (float v : age) ASSERT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(c.CulmMAI, 7.5e36f);  // 3e38 at age 40
    EXPECT_EQ(c.CulmAge, 40);
}

TEST(MorvRun, RoundTripThroughTheStandIn) {
    bkftest::TempDir work;
    const std::string dir = work.path() + "/";
    bkftest::writeFile(dir + "linedef.txt", lineDefText());
    const std::string program = std::string(SUITE_RUNTIME_DIR) + "/MORV/" + kMorvProgram;
    // The same figures for a user whose locale writes decimal commas (the
    // planner's process once Qt has set it; the stand-in runs in it too).
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "decimal-comma locale" : "C locale");
        std::optional<appkit::testing::CommaLocaleScope> scope;
        if (comma) {
            scope.emplace();
            if (!scope->active()) {
                GTEST_LOG_(INFO) << appkit::testing::DecimalCommaLocale().missing;
                continue;
            }
        }
        bkftest::writeFile(dir + "morvin.dat", buildMorvLine(morvPolygon(28.0f), project(), 1).text);
        const RunOutcome r = RunAndWait(program, morvArgs(), dir, std::chrono::seconds(30));
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(fileLength(dir + "ERROR.TXT"), 0);
        YieldCurveRec c;
        EXPECT_EQ(importMorvTable(bkftest::readFile(dir + "morvout.dat"), c, 1.0, {}), 301);
        EXPECT_NEAR(c.Volume[50][6], 80.9f + 34.7f, 1e-3);
        EXPECT_NEAR(c.Volume[100][6], 441.0f, 1e-3);
        EXPECT_NEAR(c.Volume[300][6], 615.3f, 1e-3);
        EXPECT_NEAR(c.Volume[100][0], 308.7f, 1e-3);
        EXPECT_EQ(c.CulmAge, 99);
    }
    // A negative site index: an error line and no data.
    bkftest::writeFile(dir + "morvin.dat", buildMorvLine(morvPolygon(-5.0f), project(), 1).text);
    ASSERT_TRUE(RunAndWait(program, morvArgs(), dir, std::chrono::seconds(30)).started);
    EXPECT_GT(fileLength(dir + "ERROR.TXT"), 0);
}

namespace {

// A scripted window for the run: the program is a function that writes
// what the batch program would have written.
struct FakeRunUi : YieldRunUi {
    std::vector<std::string> statuses, messages, reports, retries, reportPrograms;
    std::vector<std::vector<std::string>> runs;
    std::function<RunOutcome(const std::string& folder)> program = [](const std::string&) {
        RunOutcome r;
        r.started = true;
        r.exitCode = 0;
        return r;
    };
    bool retry = false;
    void setStatus(int label, const std::string& text) override {
        statuses.push_back(std::to_string(label) + ":" + text);
    }
    RunOutcome runProgram(const std::string& p, const std::vector<std::string>& args, const std::string& folder,
                          std::chrono::milliseconds) override {
        std::vector<std::string> v{p, folder};
        v.insert(v.end(), args.begin(), args.end());
        runs.push_back(v);
        return program(folder);
    }
    void message(const std::string& text) override { messages.push_back(text); }
    bool askRetry(const std::string& text, const std::string&) override {
        retries.push_back(text);
        return retry;
    }
    void showErrorReport(const std::string& text, const std::string& program) override {
        reports.push_back(text);
        reportPrograms.push_back(program);
    }
    std::vector<std::string> warnings;  // "program: text", in order with the statuses
    void showWarningReport(const std::string& text, const std::string& program) override {
        warnings.push_back(program + ": " + text);
        statuses.push_back("warnings");
    }
    double clock = 40000.5;
    double now() override { return clock; }
};

struct RunFixture {
    bkftest::TempDir home;
    Workspace ws;
    FakeRunUi ui;
    std::string work, grova, morv;
    explicit RunFixture(int type) {
        work = home.file("work/");
        grova = home.file("GROVA/");
        morv = home.file("MORV/");
        for (const std::string& d : {work, grova, morv}) std::filesystem::create_directories(d);
        bkftest::writeFile(grova + "woodlot2.gvx", std::string(1200, 'g'));
        ws.CurPolyRec = morvPolygon(28.0f);
        ws.CurPolyRec.ManagementType = managementKindFromStored(static_cast<int16_t>(type));
        ws.CurPolyRec.GROVAPercent[0] = 100;
        ws.CurPolyRec.GROVASpecies[0] = "FD";
        ws.CurProject = project();
        ws.CurPolyIndex = 3;
        ws.CurCurve.Volume[100][6] = -1.0f;  // marks the curve as it was
    }
    // Starts the run and ticks until it ends (at most 10 ticks).
    YieldRun& go() {
        run = std::make_unique<YieldRun>(ws, YieldRunFolders{work, grova, morv}, ui);
        run->start();
        for (int i = 0; i < 10 && !run->finished(); ++i) run->tick();
        return *run;
    }
    void writes(std::optional<std::string> out, std::optional<std::string> err, int exitCode = 0) {
        ui.program = [out, err, exitCode](const std::string& folder) {
            const bool grovaRoad = std::filesystem::exists(folder + "GROVAin.dat");
            if (out) bkftest::writeFile(folder + (grovaRoad ? "GROVAout.dat" : "morvout.dat"), *out);
            if (err) bkftest::writeFile(folder + (grovaRoad ? "GROVAout.err" : "ERROR.TXT"), *err);
            RunOutcome r;
            r.started = true;
            r.exitCode = exitCode;
            return r;
        };
    }
    std::unique_ptr<YieldRun> run;
};

std::string grovaTable() {
    std::string t =
        "FILE    : x\r\r\nAGENCY  : Brackenfold\r\r\n   VEXLOR\r\r\n\r\r\n"
        "------------------====\r\r\n  Age  Vol\r\r\n";
    for (int a = 0; a <= 350; a += 10) {
        char row[64];
        std::snprintf(row, sizeof row, "%5d %7.1f\r\r\n", a, a * 3.0);
        t += row;
    }
    return t + "----------------------------------\r\r\n";
}

}  // namespace

TEST(YieldRunSteps, GrovaRoadImportsOnSuccess) {
    for (const char* err : {"", "Running batch: w\r\n\r\n   *** No errors ***\r\n", "no errors"}) {
        RunFixture f(3);
        f.writes(grovaTable(), std::string(err));
        YieldRun& r = f.go();
        EXPECT_TRUE(r.finished());
        EXPECT_EQ(r.calcCancelled(), 0) << err;
        EXPECT_TRUE(f.ui.messages.empty());
        EXPECT_TRUE(f.ui.reports.empty());
        EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[100][6], 300.0f);
        EXPECT_EQ(f.ws.CurCurve.ImportDate, 40000.5);
        ASSERT_EQ(f.ui.runs.size(), 1u);
        // Started by path with an argument list in the working folder.
        EXPECT_EQ(f.ui.runs[0], (std::vector<std::string>{f.grova + "bgrova", f.work, "woodlot2.gvx", "/NO_UI"}));
        EXPECT_EQ(f.ui.statuses, (std::vector<std::string>{"0:Deleting", "0:Creating GVX", "0:Exporting", "0:Done",
                                                           "1:Waiting for GROVA", "1:DONE", "2:Importing", "2:Done"}));
        // The batch files: the parameter file with this run's paths, the polygon's line.
        const std::string gvx = bkftest::readFile(f.work + "woodlot2.gvx");
        EXPECT_EQ(gvx.size(), 1200u);
        EXPECT_EQ(gvx.compare(288, f.work.size() + 11, f.work + "GROVAin.dat"), 0);
        EXPECT_EQ(bkftest::readFile(f.work + "GROVAin.dat").substr(0, 4), "3   ");
    }
}

// A run that gives the curve the polygon holds keeps the curve's import
// date, so the record stays byte for byte as it was; a run that gives
// another curve is dated with the time of its import. Both roads.
TEST(YieldRunSteps, ARunThatGivesTheSameCurveKeepsItsDate) {
    std::string morv = "Yield table: stand-in\r\n";
    for (int a = 0; a <= 300; a += 10) {
        char row[64];
        std::snprintf(row, sizeof row, "BKF        3 %4d %8.1f %8.1f\r\n", a, a * 2.0, a * 1.0);
        morv += row;
    }
    struct Case {
        int type;
        std::string out, other;  // the output, and another one that gives another curve
    };
    std::string grovaOther = grovaTable();
    grovaOther.replace(grovaOther.find(" 600.0"), 6, " 601.0");  // age 200
    std::string morvOther = morv;
    morvOther.replace(morvOther.find(" 400.0"), 6, " 401.0");  // age 200, the first species
    const Case cases[] = {{3, grovaTable(), grovaOther}, {2, morv, morvOther}};
    for (const Case& c : cases) {
        RunFixture f(c.type);
        f.writes(c.out, std::string(""));
        ASSERT_EQ(f.go().calcCancelled(), 0) << c.type;
        EXPECT_EQ(f.ws.CurCurve.ImportDate, 40000.5);
        ByteWriter first;
        write(first, f.ws.CurCurve);

        f.ui.clock = 40001.25;  // the same output again, later
        ASSERT_EQ(f.go().calcCancelled(), 0) << c.type;
        ByteWriter again;
        write(again, f.ws.CurCurve);
        EXPECT_EQ(again.data(), first.data()) << c.type;

        f.writes(c.other, std::string(""));  // one figure differs
        ASSERT_EQ(f.go().calcCancelled(), 0) << c.type;
        EXPECT_EQ(f.ws.CurCurve.ImportDate, 40001.25) << c.type;
        EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[200][6], 601.0f) << c.type;  // 400 + 1 + 200 on the MORV road
    }
}

TEST(YieldRunSteps, VolumesBeyondACurvesRangeAreImportedAsZeroAndNamed) {
    // bgrova's table with 1.0e300 at age 20: the curve is imported, with 0
    // there, and the run says so.
    std::string table = grovaTable();
    const std::string row20 = "   20    60.0\r\r\n";
    ASSERT_NE(table.find(row20), std::string::npos);
    table.replace(table.find(row20), row20.size(), "   20 1.0e300\r\r\n");
    RunFixture g(3);
    g.writes(table, std::string());
    EXPECT_EQ(g.go().calcCancelled(), 0);
    EXPECT_FLOAT_EQ(g.ws.CurCurve.Volume[20][6], 0.0f);
    EXPECT_FLOAT_EQ(g.ws.CurCurve.Volume[100][6], 300.0f);
    EXPECT_EQ(g.ui.messages, std::vector<std::string>{"The volume of age 20 in " + g.work +
                                                      "GROVAout.dat lies beyond the range of a yield curve and was "
                                                      "read as 0."});
    // morvbat's output with 9e39 and -1e300 at two ages.
    RunFixture m(2);
    m.writes("Yield table: x\r\nBKF        3  100     9e39    141.0\r\nBKF        3  101    300.0   -1e300\r\n",
             std::nullopt);
    EXPECT_EQ(m.go().calcCancelled(), 0);
    EXPECT_FLOAT_EQ(m.ws.CurCurve.Volume[100][6], 141.0f);
    EXPECT_FLOAT_EQ(m.ws.CurCurve.Volume[101][6], 300.0f);
    EXPECT_EQ(m.ui.messages, std::vector<std::string>{"The volumes of ages 100 and 101 in " + m.work +
                                                      "morvout.dat lie beyond the range of a yield curve and were "
                                                      "read as 0."});
}

// A mixed stand whose converted site index bgrova held to its tables: the
// error file holds warnings only, so the table is imported and the report
// shown afterwards as warnings. Errors beside them still fail the run.
TEST(YieldRunSteps, GrovaWarningsImportTheTableAndAreShown) {
    const std::string banner =
        "Running batch: /w/woodlot2.gvx\r\n   Input file: /w/Error: x/GROVAin.dat\r\n"
        "  Output file: /w/GROVAout.dat\r\n   Error file: /w/GROVAout.err\r\n\r\n";
    const std::string warning =
        "Line      1 - Table Number 3            - Warning: converted site index for CWC  is "
        "out of range.\r\n" +
        std::string(40, ' ') + "It has been changed to 30.0\r\n";
    RunFixture f(3);
    f.writes(grovaTable(), banner + warning, 1);
    YieldRun& r = f.go();
    EXPECT_EQ(r.calcCancelled(), 0);
    EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[100][6], 300.0f);
    EXPECT_TRUE(f.ui.reports.empty());
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.warnings, std::vector<std::string>{"bgrova: " + banner + warning});
    ASSERT_GE(f.ui.statuses.size(), 2u);
    EXPECT_EQ(f.ui.statuses.back(), "warnings");  // after the import
    EXPECT_EQ(f.ui.statuses[f.ui.statuses.size() - 2], "2:Done");

    // An error beside the warning fails the run and shows the report.
    const std::string error = "Line      1 - Table Number 3            - Error: Site Index out of range: 36.00 \r\n";
    RunFixture e(3);
    e.writes(grovaTable(), banner + warning + error, 1);
    EXPECT_EQ(e.go().calcCancelled(), -1);
    EXPECT_EQ(e.ui.reports, std::vector<std::string>{banner + warning + error});
    EXPECT_TRUE(e.ui.warnings.empty());
    EXPECT_FLOAT_EQ(e.ws.CurCurve.Volume[100][6], -1.0f);

    // Warnings over an output without rows: the failure alone.
    RunFixture n(3);
    n.writes("FILE: x\r\n", banner + warning, 1);
    EXPECT_EQ(n.go().calcCancelled(), -1);
    EXPECT_TRUE(n.ui.warnings.empty());
    ASSERT_EQ(n.ui.messages.size(), 1u);
    EXPECT_NE(n.ui.messages[0].find("holds no yield rows"), std::string::npos);
}

TEST(YieldRunSteps, GrovaFailuresEndWithAMessage) {
    struct Case {
        const char* what;
        std::function<void(RunFixture&)> setUp;
        const char* message;  // part of the message, or "" for a report
    };
    const Case cases[] = {
        {"no template", [](RunFixture& f) { std::filesystem::remove(f.grova + "woodlot2.gvx"); },
         "batch parameter template"},
        {"template too short", [](RunFixture& f) { bkftest::writeFile(f.grova + "woodlot2.gvx", "short"); },
         "shorter than 1056"},
        {"not started",
         [](RunFixture& f) {
             f.ui.program = [](const std::string&) {
                 RunOutcome r;
                 r.error = "No such file or directory";
                 return r;
             };
         },
         "could not be started: No such file"},
        {"timed out",
         [](RunFixture& f) {
             f.ui.program = [](const std::string&) {
                 RunOutcome r;
                 r.started = r.timedOut = true;
                 return r;
             };
         },
         "did not finish within 120 seconds"},
        {"no output",
         [](RunFixture& f) {
             f.ui.program = [](const std::string&) {
                 RunOutcome r;
                 r.started = true;
                 return r;
             };
         },
         "without writing its yield table"},
        {"no error file", [](RunFixture& f) { f.writes(grovaTable(), std::nullopt); },
         "without writing its error file"},
        {"no rows", [](RunFixture& f) { f.writes("FILE: x\r\n", std::string()); }, "holds no yield rows"},
        {"stale output that cannot go",
         [](RunFixture& f) {
             std::filesystem::create_directories(f.work + "GROVAout.dat/x");
             f.writes(grovaTable(), std::string());
         },
         "cannot be removed"},
        {"errors", [](RunFixture& f) { f.writes(grovaTable(), std::string("Line 1 - Error: bad site index\r\n")); },
         ""},
        // bgrova without its species database writes the cause into its
        // error file, no table, and ends with status 2.
        {"a report and no table",
         [](RunFixture& f) { f.writes(std::nullopt, std::string("Line 1 - Error: bad site index\r\n"), 2); }, ""},
        {"status 2 and an empty report", [](RunFixture& f) { f.writes(grovaTable(), std::string(), 2); },
         "could not run (exit status 2)"},
        {"status 2 and no errors",
         [](RunFixture& f) { f.writes(grovaTable(), std::string("   *** No errors ***\r\n"), 2); },
         "could not run (exit status 2)"},
    };
    for (const Case& c : cases) {
        RunFixture f(3);
        c.setUp(f);
        YieldRun& r = f.go();
        EXPECT_TRUE(r.finished()) << c.what;
        EXPECT_EQ(r.calcCancelled(), -1) << c.what;
        EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[100][6], -1.0f) << c.what;  // the curve as it was
        if (*c.message) {
            ASSERT_EQ(f.ui.messages.size(), 1u) << c.what;
            EXPECT_NE(f.ui.messages[0].find(c.message), std::string::npos) << c.what << ": " << f.ui.messages[0];
        } else {
            EXPECT_EQ(f.ui.reports, std::vector<std::string>{"Line 1 - Error: bad site index\r\n"}) << c.what;
            EXPECT_EQ(f.ui.reportPrograms, std::vector<std::string>{"bgrova"}) << c.what;
        }
    }
}

// A polygon whose figure its line cannot hold whole (a file's OAF of 100
// in two columns) is never run on a cut figure: no input line is written,
// no program started, and the message names the figure.
TEST(YieldRunSteps, ALineThatCannotHoldAFigureIsNeitherWrittenNorRun) {
    const struct {
        int type;
        void (*hold)(PolygonRec&);
        const char* input;
        const char* message;
    } cases[] = {
        {3, [](PolygonRec& p) { p.OAF1 = 100; }, "GROVAin.dat",
         "This polygon's OAF 1 100 does not fit its 2 columns (31-32) of the GROVA input line: cut to fit, it would "
         "run as 10."},
        {2, [](PolygonRec& p) { p.CrownClosure = 1000; }, "morvin.dat",
         "This polygon's crown closure 1000 does not fit its 3 columns (70-72) of the MORV input line: cut to fit, it "
         "would run as 100."},
    };
    for (const auto& c : cases) {
        RunFixture f(c.type);
        c.hold(f.ws.CurPolyRec);
        f.writes(grovaTable(), std::string());
        YieldRun& r = f.go();
        EXPECT_TRUE(r.finished()) << c.input;
        EXPECT_EQ(r.calcCancelled(), -1) << c.input;
        EXPECT_EQ(f.ui.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(f.ui.runs.empty()) << c.input;
        EXPECT_FALSE(std::filesystem::exists(f.work + c.input)) << c.input;
        EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[100][6], -1.0f) << c.input;  // the curve as it was
    }
}

TEST(YieldRunSteps, LargeReportsAndCancel) {
    RunFixture f(3);
    f.writes(grovaTable(), std::string(40000, 'e') + "\r\n");
    f.go();
    ASSERT_EQ(f.ui.reports.size(), 1u);
    EXPECT_EQ(f.ui.reports[0].size(), kErrorReportLimit);
    EXPECT_EQ(f.ui.messages, std::vector<std::string>{kErrorTooLarge});

    // Cancel after the run, before the first tick.
    RunFixture c(3);
    c.writes(grovaTable(), std::string());
    YieldRun run(c.ws, {c.work, c.grova, c.morv}, c.ui);
    run.start();
    EXPECT_TRUE(run.polling());
    run.cancel();
    run.tick();
    run.start();  // never a second run
    EXPECT_EQ(run.calcCancelled(), -1);
    EXPECT_EQ(c.ui.runs.size(), 1u);
    EXPECT_FLOAT_EQ(c.ws.CurCurve.Volume[100][6], -1.0f);
    // Cancel from the window while the program runs.
    RunFixture w(3);
    w.ui.program = [](const std::string&) {
        RunOutcome r;
        r.started = r.cancelled = true;
        return r;
    };
    EXPECT_EQ(w.go().calcCancelled(), -1);
    EXPECT_TRUE(w.ui.messages.empty());
}

// MORV's refusals (an input or line-definition file it cannot read, a
// command line it does not take) leave its reason in the error file, with
// or without an output: the reason is what the user is shown, never "ended
// without writing its output".
TEST(YieldRunSteps, MorvReasonIsShownWithOrWithoutOutput) {
    const std::string standIn = std::string(SUITE_RUNTIME_DIR) + "/MORV/" + kMorvProgram;
    // The stand-in itself, run in the working folder after `spoil` (which may
    // remove a file the planner wrote) with the arguments given.
    auto standInRun = [&](std::function<void(const std::string&)> spoil, std::vector<std::string> args) {
        return [=](const std::string& folder) {
            spoil(folder);
            return RunAndWait(standIn, args, folder, std::chrono::seconds(30));
        };
    };
    auto none = [](const std::string&) {};
    auto without = [](const char* name) {
        return [name](const std::string& folder) { std::filesystem::remove(folder + name); };
    };
    std::vector<std::string> noOutputOption = morvArgs();
    noOutputOption.erase(noOutputOption.begin() + 2, noOutputOption.begin() + 4);  // "-O morvout.dat"
    const std::string reason = "ERROR                            Cannot read the input file morvin.dat\r\n";
    struct Case {
        const char* what;
        std::function<RunOutcome(const std::string&)> program;
        std::string shown;  // what the report must hold
    } cases[] = {
        {"only the error file", {}, "Cannot read the input file"},
        {"stand-in: the input file cannot be read", standInRun(without(kMorvIn), morvArgs()),
         "Cannot read the input file morvin.dat"},
        {"stand-in: the line definitions cannot be read", standInRun(without(kLineDefFile), morvArgs()),
         "Cannot read the line definition file linedef.txt"},
        {"stand-in: a command line without the output", standInRun(none, noOutputOption), "option -O missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture f(2);
        if (c.program)
            f.ui.program = c.program;
        else
            f.writes(std::nullopt, reason);
        EXPECT_EQ(f.go().calcCancelled(), -1);
        EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messages[0];
        EXPECT_EQ(f.ui.reportPrograms, std::vector<std::string>{"MORV"});
        ASSERT_EQ(f.ui.reports.size(), 1u);
        EXPECT_NE(f.ui.reports[0].find(c.shown), std::string::npos) << f.ui.reports[0];
        EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[100][6], -1.0f);  // the curve as it was
    }
}

TEST(YieldRunSteps, MorvRoad) {
    RunFixture f(2);
    const std::string out = "Yield table: stand-in\r\nBKF        3  100    300.0    141.0\r\n";
    f.writes(out, std::nullopt);  // no error file: no errors
    auto& r = *(f.run = std::make_unique<YieldRun>(f.ws, YieldRunFolders{f.work, f.grova, f.morv}, f.ui));
    r.start();
    EXPECT_EQ(f.ui.runs[0],
              (std::vector<std::string>{f.morv + "morvbat", f.work, "-I", "morvin.dat", "-O", "morvout.dat", "-E",
                                        "ERROR.TXT", "-BATCHPROCESS", "linedef.txt"}));
    EXPECT_EQ(bkftest::readFile(f.work + "linedef.txt"), lineDefText());
    EXPECT_EQ(bkftest::readFile(f.work + "morvin.dat"), buildMorvLine(f.ws.CurPolyRec, f.ws.CurProject, 3).text);
    // The output grows once more after the program ended: shown, then imported once still.
    bkftest::writeFile(f.work + "morvout.dat", out + "BKF        3  101    301.0    141.0\r\n");
    r.tick();
    EXPECT_FALSE(r.finished());
    EXPECT_EQ(f.ui.statuses.back(), "1:" + formatNumber(static_cast<double>(out.size() + 37), "#,##0"));
    r.tick();
    EXPECT_TRUE(r.finished());
    EXPECT_EQ(r.calcCancelled(), 0);
    EXPECT_FLOAT_EQ(f.ws.CurCurve.Volume[101][6], 442.0f);
    EXPECT_EQ(f.ui.statuses, (std::vector<std::string>{"0:Deleting", "0:linedef file", "0:morvin file", "0:DONE",
                                                       "1:Waiting for MORV", "1:Closing File",
                                                       "1:" + f.ui.statuses[6].substr(2), "1:Done", "2:0%", "2:Done"}));
    // Any content in the error file fails the run.
    RunFixture e(2);
    e.writes(out, std::string("ERROR        BKF      0003    1  SiteIndex -5.0 out of range\r\n"));
    EXPECT_EQ(e.go().calcCancelled(), -1);
    ASSERT_EQ(e.ui.reports.size(), 1u);
    EXPECT_NE(e.ui.reports[0].find("SiteIndex -5.0"), std::string::npos);
    EXPECT_EQ(e.ui.reportPrograms, std::vector<std::string>{"MORV"});
    EXPECT_FLOAT_EQ(e.ws.CurCurve.Volume[100][6], -1.0f);
    // No output at all, nor a report: the message says how the program
    // ended.
    const struct {
        int exitCode, signal;
        const char* ending;
    } endings[] = {{2, 0, "exit status 2"}, {0, 0, "exit status 0"}, {-1, 11, "signal 11 (Segmentation fault)"}};
    for (const auto& e : endings) {
        RunFixture n(2);
        n.ui.program = [&](const std::string&) {
            RunOutcome r;
            r.started = true;
            r.exitCode = e.exitCode;
            r.signal = e.signal;
            return r;
        };
        EXPECT_EQ(n.go().calcCancelled(), -1);
        ASSERT_EQ(n.ui.messages.size(), 1u);
        EXPECT_EQ(n.ui.messages[0], "The MORV program ended without writing its output " + n.work +
                                        "morvout.dat, and wrote no error report: it ended with " + e.ending + ".");
    }
}

// A working file of the run that is a file of the record (a project
// opened from the working folder, by that name or through a link, or
// another file the program keeps there): the run refuses to start with the
// reason, before any status, removal or program, and every file keeps its
// bytes. The control row, the project elsewhere, runs.
TEST(YieldRunSteps, AWorkingFileThatIsAFileOfTheRecordStopsTheRunBeforeAnyFile) {
    struct Row {
        const char* what;
        bool throughLink;
        const char* role;
    } rows[] = {{"the open project", false, kOpenProjectRole},
                {"the open project through a link", true, kOpenProjectRole},
                {"the settings file", false, kSettingsFileRole}};
    for (int type : {2, 3})
        for (const fileio::RunFile& w : yieldRunWorkFiles(""))
            for (const Row& row : rows) {
                RunFixture f(type);
                f.writes(grovaTable(), std::string());
                std::map<std::string, std::string> kept;
                for (const fileio::RunFile& o : yieldRunWorkFiles(f.work))
                    bkftest::writeFile(o.path, kept[o.path] = "last run's " + o.path);
                const std::string file = f.work + w.path;
                bkftest::writeFile(file, kept[file] = "the user's project");
                const std::string noted = row.throughLink ? f.home.file("S.BKF") : file;
                if (row.throughLink) std::filesystem::create_symlink(file, noted);
                const fileio::ReadFileNote note(noted, row.role);
                const std::string what = std::string(row.what) + " at " + w.path + ", type " + std::to_string(type);
                YieldRun& r = f.go();
                EXPECT_EQ(r.calcCancelled(), -1) << what;
                EXPECT_EQ(f.ui.messages,
                          std::vector<std::string>{"The yield run cannot start: its working file " + file + " is " +
                                                   row.role + " (" + noted +
                                                   "), which the run would replace. Save that file under another "
                                                   "name or in another folder, then run the yield again."})
                    << what;
                EXPECT_TRUE(f.ui.statuses.empty()) << what;
                EXPECT_TRUE(f.ui.runs.empty()) << what;
                for (const auto& [path, bytes] : kept) EXPECT_EQ(bkftest::readFile(path), bytes) << what << path;
            }
    RunFixture f(3);
    f.writes(grovaTable(), std::string());
    bkftest::writeFile(f.home.file("S.BKF"), "the user's project");
    const fileio::ReadFileNote note(f.home.file("S.BKF"), kOpenProjectRole);
    EXPECT_EQ(f.go().calcCancelled(), 0);
    EXPECT_EQ(f.ui.runs.size(), 1u);
    EXPECT_EQ(bkftest::readFile(f.home.file("S.BKF")), "the user's project");
}
