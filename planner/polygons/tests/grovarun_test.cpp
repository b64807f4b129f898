// The bgrova run's file pieces: the batch parameter file, the input line,
// the table import and the error report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

#include "../../workspace/tests/test_util.h"
#include "bkf_grovarun.h"
#include "bkf_helpers.h"
#include "bkf_yieldform.h"
#include "comma_locale.h"

using namespace bkf;

TEST(GrovaRun, BatchParameterFileKeepsHeadAndTail) {
    std::string tmpl(1200, 'x');
    for (std::size_t i = 0; i < tmpl.size(); ++i) tmpl[i] = static_cast<char>(i % 251);
    const GvxOutcome g = patchGvx(tmpl, " /w/GROVAin.dat ", "/w/GROVAout.dat", "/w/GROVAout.err");
    ASSERT_TRUE(g.error.empty());
    ASSERT_EQ(g.bytes.size(), tmpl.size());
    EXPECT_EQ(g.bytes.substr(0, 32), tmpl.substr(0, 32));
    EXPECT_EQ(g.bytes.substr(32, 256), std::string(256, '\0'));
    EXPECT_EQ(g.bytes.compare(288, 15, std::string("/w/GROVAin.dat\0", 15)), 0);
    EXPECT_EQ(g.bytes.compare(544, 15, "/w/GROVAout.dat"), 0);
    EXPECT_EQ(g.bytes[544 + 15], '\0');
    EXPECT_EQ(g.bytes.compare(800, 15, "/w/GROVAout.err"), 0);
    EXPECT_EQ(g.bytes.substr(1056), tmpl.substr(1056));
    EXPECT_FALSE(patchGvx(tmpl.substr(0, 1055), "a", "b", "c").error.empty());
    EXPECT_FALSE(patchGvx(tmpl, std::string(256, 'p'), "b", "c").error.empty());  // no room for the zero
}

TEST(GrovaRun, InputLineColumns) {
    PolygonRec p;
    p.GROVASiteIndex = 25.3f;
    p.InitialDensity = 1600;
    p.ThinToDensity = 900;
    p.Thin = 0;
    p.OAF1 = 15;
    p.OAF2 = 5;
    p.GROVASpecies[0] = "FD";
    p.GROVAPercent[0] = 60;
    p.GROVASpecies[1] = "CW";
    p.GROVAPercent[1] = 40;
    p.GROVASpecies[2] = "HW";  // percent 0: not written
    ProjectInfoRec pr;
    pr.FIZ = "C";
    pr.Utilization = 12.5f;
    const std::string line = buildGrovaLine(p, pr, 2).text;
    ASSERT_EQ(line.size(), 112u);
    EXPECT_EQ(line.substr(110), "\r\n");
    const std::string expected = "2   25  C 12.5  1600  0     P 15  5   FD CW          60  40  0   0   0   25 " +
                                 std::string(34, ' ');
    EXPECT_EQ(line.substr(0, 110), expected);
    p.GROVASiteIndex = 9.5f;
    p.Thin = 1;
    p.Regeneration = 1;
    const std::string l2 = buildGrovaLine(p, pr, 12).text;
    EXPECT_EQ(l2.substr(0, 7), "12  10 ");  // whole metres, halves up
    EXPECT_EQ(l2.substr(22, 5), "900  ");
    EXPECT_EQ(l2[28], 'N');
    EXPECT_EQ(l2.substr(73, 3), "10 ");
    // The site index the form and the printed input data show, not its
    // first three characters ("22." ran as 22).
    for (const auto& [si, text] : {std::pair{22.9f, "23 "}, std::pair{22.5f, "23 "}, std::pair{22.49f, "22 "}}) {
        p.GROVASiteIndex = si;
        const std::string l = buildGrovaLine(p, pr, 1).text;
        EXPECT_EQ(l.substr(4, 3), text) << si;
        EXPECT_EQ(l.substr(73, 3), text) << si;
    }
    // A row without a percent between two with one: the species follow
    // each other, as bgrova reads them up to the first blank code.
    p.GROVAPercent[1] = 0;
    p.GROVASpecies[2] = "HW";
    p.GROVAPercent[2] = 40;
    const std::string l3 = buildGrovaLine(p, pr, 1).text;
    EXPECT_EQ(l3.substr(38, 15), "FD HW          ");
    EXPECT_EQ(l3.substr(53, 19), "60  40  0   0   0  ");
    // Column 9 carries the project's zone as bgrova reads the letter (A, B,
    // C and X coast, every other letter and the blank interior): the blank
    // first zone, priced on the coast, runs on the coast's curves.
    struct Zone {
        const char* fiz;
        int16_t interior;
        char written;
    };
    for (const Zone& z : {Zone{"C", 0, 'C'}, Zone{"D", 1, 'D'}, Zone{"", 0, 'C'}, Zone{"", 1, ' '}, Zone{"D", 0, 'C'},
                          Zone{"A", 1, 'I'}}) {
        pr.FIZ.assign(appkit::cp1252FromFile(z.fiz));
        pr.Interior = z.interior;
        EXPECT_EQ(buildGrovaLine(p, pr, 1).text[8], z.written) << "'" << z.fiz << "' " << z.interior;
    }
}

// A planted stand of Douglas-fir 70 % and western hemlock 30 %, 1,600
// stems/ha, operational adjustments 15 % and 5 %.
PolygonRec FirAndHemlock(float siteIndex) {
    PolygonRec p;
    p.GROVASiteIndex = siteIndex;
    p.InitialDensity = 1600;
    p.OAF1 = 15;
    p.OAF2 = 5;
    p.GROVASpecies[0] = "FD";
    p.GROVAPercent[0] = 70;
    p.GROVASpecies[1] = "HW";
    p.GROVAPercent[1] = 30;
    return p;
}

// A figure wider than its field is never cut: the line leaves the field
// blank, names the figure, and the run refuses it with what the cut figure
// would have run as. One that fits goes in whole.
TEST(GrovaRun, TheLineHoldsEachFigureWholeOrNamesIt) {
    struct Case {
        const char* what;
        std::function<void(PolygonRec&, ProjectInfoRec&)> change;
        LineField field;      // by hand, from the line's layout
        const char* written;  // the field's text when it fits
        const char* refusal;  // else why the line is refused
    };
    const Case cases[] = {
        {"OAF 1 of 99", [](PolygonRec& p, ProjectInfoRec&) { p.OAF1 = 99; }, {31, 2}, "99", ""},
        {"OAF 1 of 100",
         [](PolygonRec& p, ProjectInfoRec&) { p.OAF1 = 100; },
         {31, 2},
         "",
         "This polygon's OAF 1 100 does not fit its 2 columns (31-32) of the GROVA input line: cut to fit, it would "
         "run as 10."},
        {"OAF 2 of -50",
         [](PolygonRec& p, ProjectInfoRec&) { p.OAF2 = -50; },
         {35, 2},
         "",
         "This polygon's OAF 2 -50 does not fit its 2 columns (35-36) of the GROVA input line: cut to fit, it would "
         "run as -5."},
        {"density 32767", [](PolygonRec& p, ProjectInfoRec&) { p.InitialDensity = 32767; }, {17, 5}, "32767", ""},
        {"density -1600", [](PolygonRec& p, ProjectInfoRec&) { p.InitialDensity = -1600; }, {17, 5}, "-1600", ""},
        {"thin to -10000",
         [](PolygonRec& p, ProjectInfoRec&) {
             p.Thin = 1;
             p.ThinToDensity = -10000;
         },
         {23, 5},
         "",
         "This polygon's thin-to density -10000 does not fit its 5 columns (23-27) of the GROVA input line: cut to "
         "fit, it would run as -1000."},
        {"percent 1000",
         [](PolygonRec& p, ProjectInfoRec&) { p.GROVAPercent[1] = 1000; },
         {58, 3},
         "",
         "This polygon's species percent of row 2 1000 does not fit its 3 columns (58-60) of the GROVA input line: "
         "cut to fit, it would run as 100."},
        {"utilization 999.9", [](PolygonRec&, ProjectInfoRec& pr) { pr.Utilization = 999.9f; }, {11, 5}, "999.9", ""},
        {"utilization 1000",
         [](PolygonRec&, ProjectInfoRec& pr) { pr.Utilization = 1000.0f; },
         {11, 5},
         "",
         "The project's utilization 1000.0 does not fit its 5 columns (11-15) of the GROVA input line: cut to fit, "
         "it would run as 1000."},
    };
    for (const Case& c : cases) {
        PolygonRec p = FirAndHemlock(30.0f);
        ProjectInfoRec pr;
        pr.FIZ = "C";
        pr.Utilization = 12.5f;
        c.change(p, pr);
        const InputLine line = buildGrovaLine(p, pr, 1);
        ASSERT_EQ(line.text.size(), 112u) << c.what;
        if (*c.written) {
            EXPECT_TRUE(line.fits()) << c.what << ": " << unfitLineText(line, "GROVA");
            EXPECT_EQ(line.text.substr(c.field.column - 1, c.field.width),
                      c.written + std::string(c.field.width - std::strlen(c.written), ' '))
                << c.what;
            continue;
        }
        ASSERT_EQ(line.unfit.size(), 1u) << c.what;
        EXPECT_EQ(line.unfit[0].field, c.field) << c.what;
        EXPECT_EQ(line.text.substr(c.field.column - 1, c.field.width), std::string(c.field.width, ' ')) << c.what;
        EXPECT_EQ(unfitLineText(line, "GROVA"), c.refusal) << c.what;
    }
}

// bgrova shows a thinning as two rows of its age, the stand just before it
// and just after (less volume). A whole age takes the table's own row of
// that age, never the row after a thinning, whether the ages are printed
// with their decimals or rounded to whole years (30.4 as 30, 39.5 rounded
// to even as 40 after 39.49 as 39). The decades read (the curve
// interpolates between them) are those the table's own rows give.
TEST(GrovaRun, AWholeAgeNeverTakesTheRowAfterAThinning) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> rows;  // age as printed, volume (after 20)
        int age;
        float total;
    };
    const Case cases[] = {
        {"thinned at 30.4, whole years", {{"30", 319}, {"30", 330}, {"30", 263}, {"40", 340}}, 30, 319.0f},
        {"thinned at 30.5, decimals", {{"30.0", 319}, {"30.5", 330}, {"30.5", 263}, {"40.0", 340}}, 30, 319.0f},
        {"thinned at 29.6, whole years", {{"30", 318}, {"30", 252}, {"30", 260}, {"40", 330}}, 30, 260.0f},
        {"thinned at 39.5, whole years", {{"30", 319}, {"39", 380}, {"40", 300}, {"40", 310}}, 40, 310.0f},
        {"thinned at 40.4, whole years", {{"30", 319}, {"40", 385}, {"40", 390}, {"40", 300}, {"50", 360}}, 40, 385.0f},
        // At the table's own age: its row is the stand after the thinning,
        // so the age takes the stand just before it.
        {"thinned at 30, whole years", {{"30", 319}, {"30", 252}, {"40", 330}}, 30, 319.0f},
        {"thinned at 30, decimals", {{"30.0", 319}, {"30.0", 252}, {"40.0", 330}}, 30, 319.0f},
        // A stand whose volume falls with age: each row its own age's.
        {"falling volumes, yearly rows", {{"29", 321}, {"30", 320}, {"31", 319}, {"40", 310}}, 30, 320.0f},
        {"falling volumes, decades", {{"30", 330}, {"40", 320}, {"50", 310}}, 40, 320.0f},
        // Rows between whole ages (a step of 0.5) read for none.
        {"a step of 0.5", {{"29.5", 318}, {"30.0", 319}, {"30.5", 325}, {"40.0", 360}}, 30, 319.0f},
    };
    for (const Case& c : cases) {
        std::string t = "h1\r\nh2\r\nh3\r\n----------\r\n  Age\r\n   20   200.0\r\n";
        for (const auto& [age, volume] : c.rows) {
            char row[64];
            std::snprintf(row, sizeof row, "%5s %7.1f\r\n", age, volume);
            t += row;
        }
        t += "----------\r\n";
        YieldCurveRec curve;
        for (auto& row : curve.Volume) row.fill(999.0f);
        PolygonRec p;
        p.GROVAPercent[0] = 100;
        importGrovaTable(t, curve, p, 1.0);
        EXPECT_FLOAT_EQ(curve.Volume[static_cast<std::size_t>(c.age)][6], c.total) << c.what;
        EXPECT_FLOAT_EQ(curve.Volume[20][6], 200.0f) << c.what;
        EXPECT_FLOAT_EQ(curve.Volume[0][6], 0.0f) << c.what;  // as the closing line of hyphens reads
    }
}

TEST(GrovaRun, TableImportInterpolatesAndSplits) {
    // The standard table as bgrova writes it (CR CR LF line ends), with
    // totals 0, 100, 200, ... at ages 0, 10, 20, ... up to 350.
    std::string t =
        "FILE    : sample.gvx                       2007-05-15\r\r\n"
        "AGENCY  : Brackenfold   \r\r\n"
        "                                             VEXLOR Version 1.00\r\r\n\r\r\n"
        "TABLE   : 2\r\r\n"
        "------------------====================================-------------------\r\r\n"
        "  Age  Vol    QMD   Ht\r\r\n";
    for (int a = 0; a <= 350; a += 10) {
        char row[64];
        std::snprintf(row, sizeof row, "%5d %7.1f %6.1f %5.1f\r\r\n", a, a * 10.0, 20.0, 30.0);
        t += row;
    }
    t += "----------------------------------\r\r\n";
    YieldCurveRec c;
    c.Volume[0][5] = 7.0f;  // not written by the import
    PolygonRec p;
    p.GROVAPercent[0] = 60;
    p.GROVAPercent[1] = 40;
    const int rows = importGrovaTable(t, c, p, 12345.5);
    EXPECT_GE(rows, 31);  // ages 0..300 (blank lines and the closing line read as age 0)
    // The third line a CR-ended reader sees is the AGENCY line (CR CR LF ends a line and an empty one).
    EXPECT_EQ(c.Title.raw(), "Brackenfold" + std::string(21, ' '));
    EXPECT_EQ(c.ImportDate, 12345.5);
    EXPECT_FLOAT_EQ(c.Volume[15][6], 150.0f);
    EXPECT_FLOAT_EQ(c.Volume[300][6], 3000.0f);
    EXPECT_FLOAT_EQ(c.Volume[0][6], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[15][0], 90.0f);
    EXPECT_FLOAT_EQ(c.Volume[15][1], 60.0f);
    EXPECT_FLOAT_EQ(c.Volume[0][5], 7.0f);
    EXPECT_EQ(c.CulmAge, 1);  // 10 m3/ha a year at every age: the youngest wins
    EXPECT_FLOAT_EQ(c.CulmMAI, 10.0f);
}

TEST(GrovaRun, AShortTableStaysFlatToThreeHundred) {
    // bgrova's table ends where the database does (here 190 or 290 years);
    // the curve being replaced held 999 everywhere.
    for (const int last : {190, 290}) {
        std::string t = "FILE    : x\r\nAGENCY  : A\r\nVEXLOR\r\n------------\r\n  Age\r\n";
        for (int a = 0; a <= last; a += 10) {
            char row[64];
            std::snprintf(row, sizeof row, "%5d %7.1f\r\n", a, a * 10.0);
            t += row;
        }
        t += "------------\r\n";
        YieldCurveRec c;
        for (auto& row : c.Volume) row.fill(999.0f);
        PolygonRec p;
        p.GROVAPercent[0] = 100;
        importGrovaTable(t, c, p, 1.0);
        const float end = last * 10.0f;
        EXPECT_FLOAT_EQ(c.Volume[last][6], end) << last;
        EXPECT_FLOAT_EQ(c.Volume[300][6], end) << last;
        EXPECT_FLOAT_EQ(c.Volume[299][6], end) << last;
        EXPECT_FLOAT_EQ(c.Volume[300][0], end) << last;
        EXPECT_FLOAT_EQ(c.Volume[185][6], 1850.0f) << last;  // inside the table: interpolated as before
    }
}

TEST(GrovaRun, VolumesBeyondACurvesRangeReadAsZero) {
    // A table whose age-20 volume is a finite number no 32-bit cell holds.
    const std::string issue =
        "h1\r\nh2\r\nh3\r\n----------------------------------\r\n  Age   Volume\r\n"
        "   10    50.0\r\n   20 1.0e300\r\n   30    70.0\r\n----------------------------------\r\n";
    PolygonRec p;
    p.GROVAPercent[0] = 70;
    p.GROVAPercent[1] = 30;
    YieldCurveRec c;
    std::vector<int> unfit;
    EXPECT_GT(importGrovaTable(issue, c, p, 1.0, &unfit), 0);
    EXPECT_EQ(unfit, std::vector<int>{20});
    for (const auto& age : c.Volume)
        for (float v : age) ASSERT_TRUE(std::isfinite(v));
    // 50 at 10, 0 at 20 (as "nan" reads), 70 at 30 and flat beyond.
    EXPECT_FLOAT_EQ(c.Volume[20][6], 0.0f);
    EXPECT_FLOAT_EQ(c.Volume[15][6], 25.0f);
    EXPECT_FLOAT_EQ(c.Volume[25][6], 35.0f);
    EXPECT_FLOAT_EQ(c.Volume[25][0], 24.5f);
    EXPECT_FLOAT_EQ(c.Volume[300][6], 70.0f);
    EXPECT_FLOAT_EQ(c.CulmMAI, 5.0f);  // 5 m3/ha a year up to 10 years: the youngest wins
    EXPECT_EQ(c.CulmAge, 1);

    // The volume of age 20 in a two-row table: what reads as 0 and is
    // named, what fits.
    struct Case {
        const char* volume;
        float total;
        bool named;
    };
    for (const Case& k :
         {Case{"1.0e300", 0.0f, true}, Case{"   9e39", 0.0f, true}, Case{"-1e300", 0.0f, true},
          Case{" 3.5e38", 0.0f, true}, Case{" 3.4e38", 3.4e38f, false}, Case{"-3.4e38", -3.4e38f, false},
          Case{"    nan", 0.0f, false}, Case{"  120.5", 120.5f, false}}) {
        const std::string t = "h1\r\nh2\r\nh3\r\n----------\r\n  Age\r\n   10    50.0\r\n   20 " +
                              std::string(k.volume) + "\r\n----------\r\n";
        YieldCurveRec d;
        std::vector<int> ages;
        importGrovaTable(t, d, p, 1.0, &ages);
        EXPECT_FLOAT_EQ(d.Volume[20][6], k.total) << k.volume;
        EXPECT_EQ(ages, k.named ? std::vector<int>{20} : std::vector<int>{}) << k.volume;
        EXPECT_TRUE(std::isfinite(d.CulmMAI)) << k.volume;
    }

    // Volumes that fit but whose difference or 70 percent does not fit a
    // float on the way: 3e38 at 10 and -3e38 at 20.
    const std::string near =
        "h1\r\nh2\r\nh3\r\n----------\r\n  Age\r\n   10  3.0e38\r\n   20 -3.0e38\r\n"
        "----------\r\n";
    YieldCurveRec e;
    std::vector<int> none;
    importGrovaTable(near, e, p, 1.0, &none);
    EXPECT_TRUE(none.empty());
    EXPECT_FLOAT_EQ(e.Volume[15][6], 0.0f);     // 3e38 + 5 * (-6e38) / 10
    EXPECT_FLOAT_EQ(e.Volume[11][6], 2.4e38f);  // 3e38 + 1 * (-6e38) / 10
    EXPECT_FLOAT_EQ(e.Volume[10][0], 2.1e38f);  // 70 % of 3e38
    EXPECT_FLOAT_EQ(e.Volume[5][6], 1.5e38f);   // 0 + 5 * 3e38 / 10
    EXPECT_NEAR(e.CulmMAI, 3.0e37f, 3.0e31f);   // 3e38 / 10 a year
    for (const auto& age : e.Volume)
        for (float v : age) ASSERT_TRUE(std::isfinite(v));
}

TEST(GrovaRun, UnfitVolumesMessage) {
    struct Case {
        std::vector<int> ages;
        const char* text;
    };
    const Case cases[] = {
        {{20}, "The volume of age 20 in /w/out lies beyond the range of a yield curve and was read as 0."},
        {{20, 30}, "The volumes of ages 20 and 30 in /w/out lie beyond the range of a yield curve and were read as 0."},
        {{20, 30, 5},
         "The volumes of ages 20, 30 and 5 in /w/out lie beyond the range of a yield curve and were read as 0."},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "The volumes of ages 1, 2, 3, 4, 5, 6, 7, 8, 9 and 10 in /w/out lie beyond "
         "the range of a yield curve and were read as 0."},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         "The volumes of ages 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more in "
         "/w/out lie beyond the range of a yield curve and were read as 0."},
    };
    for (const Case& c : cases) EXPECT_EQ(unfitVolumesText(c.ages, "/w/out"), c.text);
}

TEST(GrovaRun, ErrorReports) {
    EXPECT_TRUE(errorReportIsSuccess(""));
    EXPECT_TRUE(errorReportIsSuccess("Running batch: x\r\n\r\n   *** No errors ***"));
    EXPECT_TRUE(errorReportIsSuccess("Running batch: x\n\n   *** No errors ***\n"));
    EXPECT_TRUE(errorReportIsSuccess("no errors"));
    EXPECT_FALSE(errorReportIsSuccess("Line      1 - Table Number 2 - Error: no species codes present"));
    // The words inside a path or a message are no success.
    EXPECT_FALSE(
        errorReportIsSuccess("Running batch: /home/reno errors/w.gvx\r\n   Input file: /home/No Errors/in\r\n"
                             "Line      1 - Table Number 2 - Error: no species codes present\r\n"));
    // The whole file counts, not only what the error form shows.
    EXPECT_TRUE(errorReportIsSuccess(std::string(32000, 'x') + "\r\n\r\n   *** No errors ***"));
    // The verdict, line by line: warnings are a run, errors are not.
    const std::string banner =
        "Running batch: /home/u/Error: w.gvx\r\n   Input file: /home/Warning: in\r\n"
        "  Output file: o\r\n  Format file: f\r\n   Error file: /x/Error file\r\n\r\n";
    const std::string warn =
        "Line      1 - Table Number 12           - Warning: converted site index for CWC  is out of range.\r\n"
        "                                        It has been changed to 30.0\r\n";
    const std::string err =
        "Line      1 - Table Number 12           - Error: Site Index out of range: 30.00 \r\n"
        "                                        Range for Species FDC  is 0 to 0\r\n";
    struct Case {
        std::string report;
        ReportVerdict verdict;
    };
    const Case cases[] = {
        {"", ReportVerdict::Clean},
        {banner + "\r\n   *** No errors ***\r\n", ReportVerdict::Clean},
        {banner + warn, ReportVerdict::Warnings},
        {banner + warn + warn, ReportVerdict::Warnings},
        {"Warning: BEC is not 'ICH' - armillaria will not be applied\r\n", ReportVerdict::Warnings},
        // Warnings that leave the run good stand before "No errors".
        {banner + warn + "\r\n   *** No errors ***\r\n", ReportVerdict::Warnings},
        {banner + err, ReportVerdict::Errors},
        {banner + warn + err, ReportVerdict::Errors},
        {banner + err + warn, ReportVerdict::Errors},
        {"Error: format file specifies range out of bounds for FIZ\r\n", ReportVerdict::Errors},
        // A table number that holds " - " itself.
        {"Line      2 - Table Number a - b - c    - Warning: x\r\n", ReportVerdict::Warnings},
        // Anything bgrova's report does not hold is no warning.
        {banner + "***** Batch Operation Aborted at line 3\r\n", ReportVerdict::Errors},
        {banner + "                                        It has been changed to 30.0\r\n", ReportVerdict::Errors},
        {banner, ReportVerdict::Errors},  // stopped before its end
        {"   \r\n", ReportVerdict::Errors},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeErrorReport(c.report), c.verdict) << c.report;
        EXPECT_EQ(errorReportIsSuccess(c.report), c.verdict != ReportVerdict::Errors) << c.report;
    }
    // The number at the start of the columns: a blank ends it.
    EXPECT_DOUBLE_EQ(leadingValue("  12 3.5x"), 12.0);
    EXPECT_DOUBLE_EQ(leadingValue(" 1 500.5"), 1.0);
    EXPECT_DOUBLE_EQ(leadingValue("\t-37.25m3"), -37.25);
    EXPECT_DOUBLE_EQ(leadingValue("-----"), 0.0);
    EXPECT_DOUBLE_EQ(leadingValue(""), 0.0);
    // Texts that are no finite number read as 0.
    for (const char* t : {"nan", " NaN", "inf", "-inf", "Infinity", "nan(1)", "1e999"})
        EXPECT_DOUBLE_EQ(leadingValue(t), 0.0) << t;
}

TEST(GrovaRun, ARealBgrovaRunGivesTheCurve) {
    // The installed template and program, a working folder of our own.
    const std::string program = std::string(SUITE_RUNTIME_DIR) + "/GROVA/";
    std::string tmpl, why;
    ASSERT_TRUE(readWholeFile(program + "woodlot2.gvx", tmpl, why)) << why;
    bkftest::TempDir work;
    const std::string dir = work.path() + "/";
    const GvxOutcome g = patchGvx(tmpl, dir + "GROVAin.dat", dir + "GROVAout.dat", dir + "GROVAout.err");
    ASSERT_TRUE(g.error.empty()) << g.error;
    ASSERT_TRUE(writeFileAtomically(dir + "woodlot2.gvx", g.bytes).empty());
    PolygonRec p = FirAndHemlock(30.0f);
    ProjectInfoRec pr;
    pr.FIZ = "A";
    pr.Utilization = 12.5f;
    ASSERT_TRUE(writeFileAtomically(dir + "GROVAin.dat", buildGrovaLine(p, pr, 1).text).empty());

    const RunOutcome run = RunAndWait(program + "bgrova", {"woodlot2.gvx", "/NO_UI"}, dir, std::chrono::seconds(60));
    ASSERT_TRUE(run.started) << run.error;
    std::string out, err;
    ASSERT_TRUE(readWholeFile(dir + "GROVAout.dat", out, why)) << why;
    ASSERT_TRUE(readWholeFile(dir + "GROVAout.err", err, why)) << why;
    EXPECT_TRUE(errorReportIsSuccess(err)) << err;
    YieldCurveRec c;
    importGrovaTable(out, c, p, 1.0);
    EXPECT_GT(c.Volume[100][6], 0.0f) << out;
    EXPECT_GE(c.Volume[100][6], c.Volume[50][6]);
    EXPECT_FLOAT_EQ(c.Volume[100][0], 0.7f * c.Volume[100][6]);
    EXPECT_GT(c.CulmAge, 0);
    EXPECT_GT(c.CulmMAI, 0.0f);

    // No site index: bgrova reports it and the run counts as failed.
    p.GROVASiteIndex = 0.0f;
    ASSERT_TRUE(writeFileAtomically(dir + "GROVAin.dat", buildGrovaLine(p, pr, 1).text).empty());
    ASSERT_TRUE(RunAndWait(program + "bgrova", {"woodlot2.gvx", "/NO_UI"}, dir, std::chrono::seconds(60)).started);
    ASSERT_TRUE(readWholeFile(dir + "GROVAout.err", err, why));
    EXPECT_FALSE(errorReportIsSuccess(err)) << err;
}

// A user whose locale writes decimal commas (fr_CA) imports a polygon's
// curve: the input line the planner writes, the table bgrova writes and
// the figures the planner reads from it and shows are those of a user of
// the C locale.
TEST(GrovaRun, ADecimalCommaLocaleGivesTheSameFigures) {
    const appkit::testing::CommaLocale& comma = appkit::testing::DecimalCommaLocale();
    if (!comma.missing.empty()) GTEST_SKIP() << comma.missing;
    const std::string program = std::string(SUITE_RUNTIME_DIR) + "/GROVA/";
    std::string tmpl, why;
    ASSERT_TRUE(readWholeFile(program + "woodlot2.gvx", tmpl, why)) << why;
    struct Import {
        std::string line, table, errors;
        std::vector<std::string> figures;  // the yield table's texts
    };
    bkftest::TempDir work;  // one folder for both: the error file names it
    const std::string dir = work.path() + "/";
    auto run = [&](Import& got) {
        const GvxOutcome g = patchGvx(tmpl, dir + "GROVAin.dat", dir + "GROVAout.dat", dir + "GROVAout.err");
        ASSERT_TRUE(g.error.empty()) << g.error;
        ASSERT_TRUE(writeFileAtomically(dir + "woodlot2.gvx", g.bytes).empty());
        const PolygonRec p = FirAndHemlock(27.5f);
        ProjectInfoRec pr;
        pr.FIZ = "A";
        pr.Utilization = 17.5f;
        got.line = buildGrovaLine(p, pr, 1).text;
        ASSERT_TRUE(writeFileAtomically(dir + "GROVAin.dat", got.line).empty());
        const RunOutcome r = RunAndWait(program + "bgrova", {"woodlot2.gvx", "/NO_UI"}, dir, std::chrono::seconds(60));
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_TRUE(readWholeFile(dir + "GROVAout.dat", got.table, why)) << why;
        ASSERT_TRUE(readWholeFile(dir + "GROVAout.err", got.errors, why)) << why;
        YieldCurveRec c;
        importGrovaTable(got.table, c, p, 1.0);
        forms::FlexGridData grid;
        fillYieldTable(grid, p, CruiseRec{}, c);
        for (int row = 0; row < grid.rows(); ++row)
            for (int col = 0; col < grid.cols(); ++col) got.figures.push_back(grid.text(row, col));
    };
    Import inC, inComma;
    ASSERT_NO_FATAL_FAILURE(run(inC));
    {
        appkit::testing::CommaLocaleScope scope;
        ASSERT_TRUE(scope.active());
        ASSERT_NO_FATAL_FAILURE(run(inComma));
    }
    EXPECT_NE(inC.line.find("17.5"), std::string::npos) << inC.line;
    EXPECT_EQ(inComma.line, inC.line);
    EXPECT_EQ(inComma.table, inC.table);
    EXPECT_EQ(inComma.errors, inC.errors);
    ASSERT_EQ(inComma.figures.size(), inC.figures.size());
    EXPECT_EQ(inComma.figures, inC.figures);
    // The figures hold decimals, and none has a comma for a point.
    EXPECT_NE(std::find_if(inC.figures.begin(), inC.figures.end(),
                           [](const std::string& t) {
                               return t.find('.') != std::string::npos &&
                                      std::isdigit(static_cast<unsigned char>(t[0]));
                           }),
              inC.figures.end());
}
