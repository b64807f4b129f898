// The report pages on the recording canvas with fixed text widths: page
// geometry, the print command's steps, the drawing operations, the page
// frame, and chosen cells and page breaks of the three pages.
#include <gtest/gtest.h>

#include "bkf_mainmodel.h"
#include "bkf_pagecanvas.h"
#include "bkf_reportpages.h"
#include "silvi_fixture.h"

using namespace bkf;

namespace {

// Letter and A4 in twips.
constexpr double kLetterW = 12240, kLetterH = 15840, kA4W = 11906, kA4H = 16838;

TEST(ReportGeometry, PageUnitsOriginsAndColumns) {
    struct Case {
        double w, h;
        Gutter g;
        double W, H;
        int x0, y0, columns;
    };
    const Case cases[] = {
        {kLetterW, kLetterH, Gutter::None, 8500, 11000, 500, 500, 5},
        {kLetterH, kLetterW, Gutter::None, 11000, 8500, 500, 500, 7},
        {kLetterW, kLetterH, Gutter::Top, 8500, 11000, 500, 750, 5},
        {kLetterW, kLetterH, Gutter::Left, 8500, 11000, 750, 500, 5},
        {kA4W, kA4H, Gutter::None, 8268.0555, 11693.0555, 500, 500, 5},
        {kA4W, kA4H, Gutter::Left, 8268.0555, 11693.0555, 750, 500, 4},
        {5220, 9360, Gutter::None, 3625, 6500, 500, 500, 0},  // envelope 3 5/8 x 6 1/2
    };
    for (const Case& c : cases) {
        const PageGeometry g = pageGeometry(c.w, c.h, c.g);
        EXPECT_NEAR(g.width, c.W, 0.01) << c.w;
        EXPECT_NEAR(g.height, c.H, 0.01) << c.w;
        EXPECT_EQ(g.x0, c.x0);
        EXPECT_EQ(g.y0, c.y0);
        EXPECT_EQ(columnsPerPage(g), c.columns) << c.w << " gutter " << static_cast<int>(c.g);
    }
}

TEST(ReportGeometry, PreviewFitsThePageBetweenTheStrips) {
    // Inner 12000 x 9000 twips: free 11940 x 7950; Letter 12240 x 15840 is
    // taller, so r = 7950 / 15840.
    PreviewFit f = fitPreview(12000, 9000, 675, 315, 12240, 15840);
    EXPECT_FLOAT_EQ(f.scale, static_cast<float>(7950.0 / 15840));
    EXPECT_EQ(f.height, 7950);
    EXPECT_EQ(f.width, 6143);  // 12240 x r
    EXPECT_EQ(f.left, 2928);   // (12000 - 6143.18) / 2
    EXPECT_EQ(f.top, 675 + 30);
    // Landscape in a square window: free 11940 x 10950, the width decides.
    f = fitPreview(12000, 12000, 675, 315, 15840, 12240);
    EXPECT_FLOAT_EQ(f.scale, static_cast<float>(11940.0 / 15840));
    EXPECT_EQ(f.width, 11940);
    EXPECT_EQ(f.left, 30);
}

TEST(ReportTexts, PrinterDescriptionAndPaperNames) {
    EXPECT_EQ(printerDescription("Office", "LPT1:", 1, 1, kLetterW, kLetterH),
              "Office on LPT1:\nPortrait - Letter, 8 1/2 x 11 in.  - 8.5x11.0");
    EXPECT_EQ(printerDescription("PDF", "/tmp/a.pdf", 2, 9, kA4H, kA4W),
              "PDF on /tmp/a.pdf\nLandscape - A4, 210 x 297 mm  - 11.7x8.3");
    EXPECT_EQ(paperName(41), "German Legal Fanfold, 8 1/2 x 13 in. ");
    EXPECT_EQ(paperName(256), "User Specified");
    EXPECT_EQ(paperName(42), "");
    EXPECT_EQ(printerDescription("X", "Y", 1, 0, 1440, 1440), "X on Y\nPortrait -  - 1.0x1.0");
}

TEST(ReportTexts, StatusesOfThePrintCommand) {
    auto statuses = [](int index, bool preview) {
        std::vector<std::string> s;
        for (const auto& step : printSteps(index, preview)) s.push_back(step.status + "/" + std::to_string(step.page));
        return s;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(statuses(0, true), V{"Printing - Summary/1"});
    EXPECT_EQ(statuses(0, false), (V{"Printing page 1 of 2/1", "Printing page 2 of 2/3"}));
    EXPECT_EQ(statuses(2, false), V{"Printing - Input Data/2"});
    EXPECT_EQ(statuses(3, true), V{"Printing - Siliviculture Investment/3"});
    EXPECT_EQ(statuses(-1, true), V{"Not Found - -1/0"});
}

// ---------------------------------------------------------------- drawing operations

const PageCommand* findText(const RecordedPage& page, const std::string& text) {
    for (const auto& c : page)
        if (c.kind == PageCommand::Text && c.text == text) return &c;
    return nullptr;
}
// Right edge of a recorded text.
int rightOf(const PageCommand* c) { return c ? c->x + c->w : -1; }

TEST(ReportCanvas, TextIsPlacedByJustificationAndSkippedWhenEmpty) {
    FixedFontMetrics metrics(10.0);  // 70 units a character at 7 pt
    PageRecorder pr(metrics, false);
    pr.prnFontText();
    pr.prnText(5000, 100, 1, "abc");    // 210 wide, ends at 5000
    pr.prnText(5000, 200, 2, "abcde");  // 350 wide, centre 175
    pr.prnText(5000, 300, 0, " ab ");   // left, blanks kept
    pr.prnText(5000, 400, 1, "   ");
    pr.prnText(5000, 500, 1, std::string("\0ab", 3));
    pr.prnText(5000, 600, 1, "");
    pr.prnCell("  7 ", 3, 4000, 1000, 125);
    const RecordedPage& p = pr.pages().at(0);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].x, 4790);
    EXPECT_EQ(p[0].y, 100);
    EXPECT_EQ(p[1].x, 4825);
    EXPECT_EQ(p[2].x, 5000);
    EXPECT_EQ(p[2].text, " ab ");
    EXPECT_EQ(p[3].text, "7");
    EXPECT_EQ(p[3].x, 3930);
    EXPECT_EQ(p[3].y, 1375);
    // Half widths round to even: 3 chars at 5 units = 15, centred offset 8.
    FixedFontMetrics five(5.0 / 7.0);
    PageRecorder half(five, false);
    half.prnText(100, 0, 2, "abc");
    EXPECT_EQ(half.pages()[0][0].x, 92);
    half.prnWidth(7);  // no change
    half.prnHline(0, 0, 10);
    EXPECT_EQ(half.pages()[0][1].penCode, 1);
}

struct Sample : ::testing::Test {
    Workspace ws;
    forms::FlexGridData data;
    std::unique_ptr<SummaryGrid> grid;
    FixedFontMetrics metrics;
    void SetUp() override {
        ASSERT_TRUE(bkftest::loadSample(ws));
        ws.ProjectFileTitle = "/home/pat/Documents/Sample Woodlot.BKF";
        grid = std::make_unique<SummaryGrid>(ws, data);
        grid->LayoutGrid();
        grid->RebuildGrid();
    }
    // Grows the project to n polygons (copies of the last one), named P1..Pn.
    void polygons(int n) {
        while (ws.PolyCount < n) DuplicatePolygon(ws, ws.PolyCount);
        for (int i = 1; i <= n; ++i)
            ws.Polygons[static_cast<std::size_t>(i)].Name.assign(appkit::cp1252FromFile("P" + std::to_string(i)));
        grid->RebuildGrid();
    }
    ReportPage page(Gutter g = Gutter::None, double w = kLetterW, double h = kLetterH) {
        return ReportPage{ws, pageGeometry(w, h, g), g, "2026-12-14"};
    }
};

TEST_F(Sample, PageFrameCarriesTheHeader) {
    PageRecorder pr(metrics, false);
    drawPageFrame(pr, page(), "Page 1 of 2", "Short Report");
    const RecordedPage& p = pr.pages().at(0);
    const PageCommand* title = findText(p, "Brackenfold Planner (Version: 2.00) ");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 1300);
    EXPECT_EQ(title->y, 500);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(title->font.points, 14);
    EXPECT_EQ(findText(p, "User: Pat Forester")->y, 800);
    EXPECT_EQ(findText(p, "Date: 2026-12-14")->y, 1100);
    EXPECT_EQ(rightOf(findText(p, "Page 1 of 2")), 8000);
    EXPECT_EQ(findText(p, "Short Report")->y, 650);
    EXPECT_EQ(rightOf(findText(p, "Ashcombe (FIZ: A)")), 8000);
    EXPECT_EQ(findText(p, "Filename: Sample Woodlot.BKF")->y, 1100);
    const PageCommand& rule = p.back();
    EXPECT_EQ(rule.kind, PageCommand::Line);
    EXPECT_EQ(rule.y, 1300);
    EXPECT_EQ(rule.w, 7500);
    EXPECT_EQ(rule.penCode, 3);
    // Logos: product at the origin, maker's 500 from the far corner.
    EXPECT_EQ(p[0].kind, PageCommand::Image);
    EXPECT_EQ(p[1].x + p[1].w, 8000);
    EXPECT_EQ(p[1].y + p[1].h, 10500);
    // An unusable region reads blank, and the print shows no punch marks.
    ws.CurProject.Region = 9;
    PageRecorder bad(metrics, false);
    drawPageFrame(bad, page(Gutter::Top), "", "");
    EXPECT_TRUE(findText(bad.pages()[0], " (FIZ: A)"));
    for (const auto& c : bad.pages()[0]) EXPECT_NE(c.kind, PageCommand::Circle);
}

TEST_F(Sample, PunchMarksOnlyInThePreviewAndOnlyThoseOnThePage) {
    auto marksOnPage = [&](Gutter g, double w, double h) {
        PageRecorder pr(metrics, true);
        const ReportPage rp = page(g, w, h);
        drawPageFrame(pr, rp, "", "");
        int n = 0;
        for (const auto& c : pr.pages()[0])
            if (c.kind == PageCommand::Circle && c.x >= 0 && c.x <= rp.geom.width && c.y >= 0 &&
                c.y <= rp.geom.height) {
                EXPECT_EQ(c.colour, kPunchGrey);
                ++n;
            }
        return n;
    };
    EXPECT_EQ(marksOnPage(Gutter::Top, kLetterW, kLetterH), 1);
    EXPECT_EQ(marksOnPage(Gutter::Top, kLetterH, kLetterW), 3);
    EXPECT_EQ(marksOnPage(Gutter::Left, kLetterW, kLetterH), 3);
    EXPECT_EQ(marksOnPage(Gutter::None, kLetterW, kLetterH), 0);
}

// ---------------------------------------------------------------- page 1

TEST_F(Sample, SummaryCellsOfTheSampleProject) {
    PageRecorder pr(metrics, true);
    const PageResult r = PrintSummary(pr, page(), *grid);
    ASSERT_EQ(r.pages, 1);
    const RecordedPage& p = pr.pages()[0];
    // Row 0: the names, split at their blank, under TOTAL (x0 + 2850) and
    // the polygons (+1100 each).
    const PageCommand* north = findText(p, "North");
    EXPECT_EQ(rightOf(north), 500 + 2850 + 1100);
    EXPECT_EQ(north->y, 1525);
    EXPECT_EQ(rightOf(findText(p, " Slope")), 4450);
    EXPECT_EQ(findText(p, " Slope")->y, 1650);
    // Row 1, a heading, two lines below (the names took two) and 50 lower.
    const PageCommand* timber = findText(p, "TIMBER PRODUCTS");
    EXPECT_EQ(timber->x, 500);
    EXPECT_EQ(timber->y, 500 + 900 + 3 * 125 + 50);
    EXPECT_TRUE(timber->font.bold);
    EXPECT_EQ(timber->font.points, 8);
    const PageCommand* managed = findText(p, "Managed");
    EXPECT_EQ(managed->y, 500 + 900 + 4 * 125 + 50);
    EXPECT_EQ(rightOf(findText(p, " Timberland")), 4450);
    EXPECT_EQ(findText(p, " Timberland")->y, managed->y + 125);
    // The excluded Cruise Block is grey from its name down.
    const PageCommand* cruise = findText(p, "Cruise");
    EXPECT_EQ(rightOf(cruise), 500 + 2850 + 4 * 1100);
    int greys = 0;
    for (const auto& c : p)
        if (c.kind == PageCommand::Text && rightOf(&c) == 7750) {
            EXPECT_EQ(c.colour, kGrey) << c.text;
            ++greys;
        } else if (c.kind == PageCommand::Text) {
            EXPECT_EQ(c.colour, kBlack) << c.text;
        }
    EXPECT_GT(greys, 5);
    EXPECT_FALSE(r.tooShort);
}

// A label too long for the room beside the first value column breaks at
// its blanks onto the lines below: no label runs into the TOTAL column's
// text, in the long report with every row shown.
TEST_F(Sample, LabelsKeepClearOfTheTotalColumn) {
    grid->advanced = true;
    grid->species = true;
    grid->SetGridRowHeights();
    PageRecorder pr(metrics, true);
    PrintSummary(pr, page(), *grid);
    ASSERT_FALSE(pr.pages().empty());
    const RecordedPage& p = pr.pages()[0];
    int labels = 0;
    for (const auto& label : p) {
        if (label.kind != PageCommand::Text || label.x != 500 || label.y < 1400) continue;
        ++labels;
        for (const auto& total : p) {
            if (total.kind == PageCommand::Text && total.y == label.y && rightOf(&total) == 500 + 2850) {
                EXPECT_LE(rightOf(&label) + 60, total.x) << label.text << " | " << total.text;
            }
        }
    }
    EXPECT_GT(labels, 30);
    // The value per year at culmination (56 characters of 70 units at the
    // test metrics' 7 points, where about 30 fit), on three lines.
    const PageCommand* first = findText(p, "    Average Value/year if");
    const PageCommand* second = findText(p, "    harvested at culmination");
    const PageCommand* third = findText(p, "    ($/yr)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->y, first->y + 125);
    EXPECT_EQ(third->y, second->y + 125);
}

// A harvest age beyond the yield curve's last age is printed with its
// mark, in the polygon's column (split at its blank as every cell is):
// North Slope (age 40) 30,000 years on.
TEST_F(Sample, AHarvestAgeBeyondTheCurveIsPrintedWithItsMark) {
    ws.HarvestYears = 30000;
    grid->SetHarvestAgeLabel();
    grid->RebuildGrid();
    PageRecorder pr(metrics, true);
    PrintSummary(pr, page(), *grid);
    ASSERT_FALSE(pr.pages().empty());
    const RecordedPage& p = pr.pages()[0];
    const PageCommand* age = findText(p, "30040");
    const PageCommand* mark = findText(p, " (at 300)");
    ASSERT_NE(age, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(rightOf(age), 500 + 2850 + 1100);
    EXPECT_EQ(rightOf(mark), rightOf(age));
    EXPECT_EQ(mark->y, age->y + 125);
    const PageCommand* label = findText(p, "    Harvest Age (in 30000 years)");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->y, age->y);
}

TEST_F(Sample, SummaryPageBreaksForFiveAndTwentyPolygons) {
    struct Case {
        int polygons, pages;
        std::vector<std::pair<std::string, std::pair<int, int>>> cells;
    };
    // Slot s = polygon s goes to page s \ 5 + 1, column s mod 5.
    const Case cases[] = {
        {5, 2, {{"P1", {0, 1}}, {"P4", {0, 4}}, {"P5", {1, 0}}}},
        {20, 5, {{"P4", {0, 4}}, {"P5", {1, 0}}, {"P9", {1, 4}}, {"P12", {2, 2}}, {"P20", {4, 0}}}},
    };
    for (const Case& c : cases) {
        polygons(c.polygons);
        PageRecorder pr(metrics, false);
        const PageResult r = PrintSummary(pr, page(), *grid);
        ASSERT_EQ(r.pages, c.pages);
        ASSERT_EQ(pr.pages().size(), static_cast<std::size_t>(c.pages));
        for (int k = 0; k < c.pages; ++k) {
            const std::string head = "Page " + std::to_string(k + 1) + " of " + std::to_string(c.pages);
            EXPECT_TRUE(findText(pr.pages()[static_cast<std::size_t>(k)], head)) << head;
        }
        for (const auto& [name, at] : c.cells) {
            const PageCommand* cell = findText(pr.pages()[static_cast<std::size_t>(at.first)], name);
            ASSERT_TRUE(cell) << name;
            EXPECT_EQ(rightOf(cell), 500 + 2850 + 1100 * at.second) << name;
            EXPECT_EQ(cell->y, 1525) << name;
        }
        EXPECT_TRUE(findText(pr.pages()[0], "TOTAL"));
        EXPECT_FALSE(findText(pr.pages()[1], "TOTAL"));
        // The preview draws the same pages.
        PageRecorder pv(metrics, true);
        EXPECT_EQ(PrintSummary(pv, page(), *grid).pages, c.pages);
        EXPECT_TRUE(findText(pv.pages()[0], "Page 1 of " + std::to_string(c.pages)));
    }
}

// A4 portrait with the Left gutter: (8,268 - 750 - 1,750 - 500) / 1,100
// gives 4 columns; 5 polygons fill page 1 (TOTAL, P1..P3) and page 2 (P4,
// P5), in the preview too.
TEST_F(Sample, PreviewShowsEveryPolygonOnALeftGutteredA4) {
    polygons(5);
    const ReportPage a4 = page(Gutter::Left, kA4W, kA4H);
    ASSERT_EQ(columnsPerPage(a4.geom), 4);
    for (bool preview : {true, false}) {
        PageRecorder pr(metrics, preview);
        ASSERT_EQ(PrintSummary(pr, a4, *grid).pages, 2) << preview;
        EXPECT_TRUE(findText(pr.pages()[0], "Page 1 of 2"));
        EXPECT_EQ(rightOf(findText(pr.pages()[0], "P3")), 750 + 2850 + 3300);
        EXPECT_EQ(rightOf(findText(pr.pages()[1], "P5")), 750 + 2850 + 1100);
        PageRecorder in(metrics, preview);
        ASSERT_EQ(PrintInputData(in, a4).pages, 2) << preview;
        EXPECT_TRUE(findText(in.pages()[1], "P5"));
    }
}

TEST_F(Sample, SummaryTooShortOnlyWhenPrintingAndTooNarrowWithoutColumns) {
    // A page 4 inches high: the bottom margin at 3500 cuts the rows.
    PageRecorder pr(metrics, false);
    const PageResult r = PrintSummary(pr, page(Gutter::None, kLetterW, 5760), *grid);
    EXPECT_TRUE(r.tooShort);
    EXPECT_EQ(r.pages, 1);
    EXPECT_TRUE(findText(pr.pages()[0], "INGROWTH"));
    EXPECT_FALSE(findText(pr.pages()[0], "Total Timber Profit ($)"));
    PageRecorder pv(metrics, true);
    EXPECT_FALSE(PrintSummary(pv, page(Gutter::None, kLetterW, 5760), *grid).tooShort);
    PageRecorder narrow(metrics, false);
    const PageResult n = PrintSummary(narrow, page(Gutter::None, 5220, 9360), *grid);
    EXPECT_TRUE(n.tooNarrow);
    EXPECT_FALSE(findText(narrow.pages()[0], "TOTAL"));
}

// ---------------------------------------------------------------- page 2

TEST_F(Sample, InputDataColumnsOfTheSampleProject) {
    PageRecorder pr(metrics, false);
    const PageResult r = PrintInputData(pr, page());
    ASSERT_EQ(r.pages, 1);
    const RecordedPage& p = pr.pages()[0];
    auto line = [](int m) { return 500 + 1300 + 125 * m; };
    EXPECT_EQ(findText(p, "Forest Information")->y, 1600);
    EXPECT_EQ(findText(p, "Regen Type")->y, line(25));
    // North Slope in column 1: its name on two lines, a managed polygon
    // without thinning.
    const int x1 = 500 + 2850 + 1100;
    EXPECT_EQ(rightOf(findText(p, "North")), x1);
    EXPECT_EQ(findText(p, "North")->y, line(1));
    EXPECT_EQ(findText(p, "Slope")->y, line(2));
    auto cellAt = [&](int x, int m) {
        std::vector<std::string> t;
        for (const auto& c : p)
            if (c.kind == PageCommand::Text && rightOf(&c) == x && c.y == line(m)) t.push_back(c.text);
        return t;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(cellAt(x1, 4), V{"GROVA"});
    EXPECT_EQ(cellAt(x1, 5), V{"10.0ha"});
    EXPECT_EQ(cellAt(x1, 10), V{"FD (70%)"});
    EXPECT_EQ(cellAt(x1, 17), V{"--"});
    EXPECT_EQ(cellAt(x1, 22), V{"--"});
    EXPECT_EQ(cellAt(x1, 25), V{"Planted"});  // regeneration 0 prints Planted
    // Old Field (no timber, column 3): lines 1, 2, 4 and 5 only.
    const int x3 = x1 + 2200;
    for (int m = 6; m <= 25; ++m) EXPECT_TRUE(cellAt(x3, m).empty()) << m;
    EXPECT_EQ(cellAt(x3, 4), V{"None"});
    // Cruise Block (column 4) grey, with the cruise age.
    EXPECT_EQ(cellAt(x1 + 3300, 6), V{"30"});
    EXPECT_EQ(findText(p, "Cruise")->colour, kGrey);
}

TEST_F(Sample, InputDataSpeciesRowsSkipBlanksAndShowCruisedVolumes) {
    // As the polygon form stores them: unused rows hold blank codes.
    for (std::size_t j = 2; j < 5; ++j) ws.Polygons[1].GROVASpecies[j] = "";
    for (std::size_t j = 1; j < 6; ++j) ws.Polygons[2].MORVSpecies[j] = "";
    for (std::size_t j = 0; j < 6; ++j) ws.Polygons[4].MORVSpecies[j] = "";
    CruiseRec& c = ws.PolyCruise[4];
    for (std::size_t j = 0; j < 6; ++j) c.Species[j].assign(appkit::cp1252FromFile(j == 0 ? "PL" : j == 2 ? "HW" : ""));
    c.Volume = {360.0, 0.0, 1234.4, 0.0, 0.0, 0.0};
    PageRecorder pr(metrics, false);
    PrintInputData(pr, page());
    const RecordedPage& p = pr.pages()[0];
    auto cell = [&](int column, int m) {
        std::vector<std::string> t;
        for (const auto& cmd : p)
            if (cmd.kind == PageCommand::Text && rightOf(&cmd) == 500 + 2850 + 1100 * column && cmd.y == 1800 + 125 * m)
                t.push_back(cmd.text);
        return t;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(cell(1, 11), V{"HW (30%)"});
    EXPECT_EQ(cell(2, 10), V{"CW (100%)"});
    EXPECT_EQ(cell(4, 10), V{"PL (360m\u00B3)"});
    EXPECT_EQ(cell(4, 12), V{"HW (1,234m\u00B3)"});
    for (int m : {12, 13, 14}) EXPECT_TRUE(cell(1, m).empty()) << m;
    for (int m : {11, 12, 13, 14, 15}) EXPECT_TRUE(cell(2, m).empty()) << m;
    for (int m : {11, 13, 14, 15}) EXPECT_TRUE(cell(4, m).empty()) << m;
}

// The site index prints as the polygon form shows it and the run takes it:
// an unmanaged one with its decimal (the MORV run carries one), a managed
// one in whole metres.
TEST_F(Sample, InputDataPrintsTheSiteIndexTheRunTakes) {
    const struct {
        int polygon;  // 1 managed, 2 unmanaged
        float siteIndex;
        const char* printed;
    } cases[] = {{2, 24.5f, "24.5"}, {2, 24.0f, "24"}, {2, 0.1f, "0.1"}, {1, 25.0f, "25"}};
    for (const auto& c : cases) {
        PolygonRec& p = ws.Polygons[static_cast<std::size_t>(c.polygon)];
        (c.polygon == 1 ? p.GROVASiteIndex : p.MORVSiteIndex) = c.siteIndex;
        PageRecorder pr(metrics, false);
        PrintInputData(pr, page());
        std::vector<std::string> cell;
        for (const auto& cmd : pr.pages()[0])
            if (cmd.kind == PageCommand::Text && rightOf(&cmd) == 500 + 2850 + 1100 * c.polygon &&
                cmd.y == 1800 + 125 * 8)
                cell.push_back(cmd.text);
        EXPECT_EQ(cell, std::vector<std::string>{c.printed}) << c.siteIndex;
    }
}

TEST_F(Sample, InputDataPagesForFivePolygons) {
    polygons(5);
    PageRecorder pr(metrics, false);
    EXPECT_EQ(PrintInputData(pr, page()).pages, 2);
    EXPECT_TRUE(findText(pr.pages()[1], "Page 2 of 2"));
    EXPECT_EQ(rightOf(findText(pr.pages()[1], "P5")), 3350);
    EXPECT_TRUE(findText(pr.pages()[1], "Forest Information"));
}

// ---------------------------------------------------------------- page 3

TEST_F(Sample, SilviculturePageRhythm) {
    SilviModel model(ws);
    model.load();
    model.chooseYield(0, 1);  // North Slope
    model.chooseYield(1, 0);  // Custom
    struct Case {
        int checked;
        int lastY;
    };
    for (const Case& c : {Case{0, 5775}, Case{9, 6900}}) {
        for (int i = 0; i < kSilviTreatments; ++i) {
            model.clickCost(i, false);
            if (i < c.checked) model.clickCost(i, true);
        }
        PageRecorder pr(metrics, false);
        PrintSilviculture(pr, page(), model.view());
        const RecordedPage& p = pr.pages()[0];
        EXPECT_EQ(findText(p, kSilviStepTitles[2])->y, 500 + 3200 + 125 * c.checked);
        EXPECT_EQ(findText(p, "Net present value (today $) total")->y, 500 + c.lastY);
        int last = 0;
        for (const auto& cmd : p)
            if (cmd.kind == PageCommand::Text && cmd.y > last) last = cmd.y;
        EXPECT_EQ(last, 500 + c.lastY);
        // Names: "North " over "Slope"; a one-word "Custom" on the second line.
        EXPECT_EQ(findText(p, "North ")->y, 2025);
        EXPECT_EQ(rightOf(findText(p, "North ")), 4500);
        EXPECT_EQ(findText(p, "Slope")->y, 2150);
        EXPECT_EQ(rightOf(findText(p, "Custom")), 6000);
        EXPECT_EQ(findText(p, "Custom")->y, 2150);
    }
}

TEST_F(Sample, SilviculturePageStaysInsideTheRule) {
    SilviModel model(ws);
    model.load();
    model.chooseYield(0, 1);
    model.chooseYield(1, 1);
    model.clickCost(6, true);
    // Letter 8.5 in and A4 8.27 in wide: the rule ends half an inch from the edge.
    for (const auto& [w, h, end] : {std::tuple{kLetterW, kLetterH, 8000}, std::tuple{kA4W, kA4H, 7768}}) {
        PageRecorder pr(metrics, false);
        PrintSilviculture(pr, page(Gutter::None, w, h), model.view());
        const RecordedPage& p = pr.pages()[0];
        for (const auto& c : p) {
            if (c.kind == PageCommand::Text) {
                EXPECT_LE(c.x + c.w, end) << c.text << " on paper " << w;
            }
        }
        // The unit closes the rule, its figure stands before it.
        const PageCommand* unit = findText(p, "(%)");
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->x + unit->w, end);
        EXPECT_EQ(unit->w, 240);  // 3 characters x 10 x 8 points
    }
}

TEST_F(Sample, SilviculturePageCellsAndGutter) {
    SilviModel model(ws);
    model.load();
    model.chooseYield(0, 1);
    model.chooseYield(1, 1);
    model.clickCost(6, true);                                                 // pruning, year 20
    model.caseLostFocus(1, 3, "9");                                           // locked: ignored
    model.treatmentLostFocus(SilviModel::TreatmentField::Cost, 6, "-90000");  // a grant
    PageRecorder pr(metrics, false);
    PrintSilviculture(pr, page(Gutter::Left), model.view());
    const RecordedPage& p = pr.pages()[0];
    EXPECT_TRUE(findText(p, "Silviculture Investment"));
    // Labels move with the gutter, values do not.
    EXPECT_EQ(findText(p, "Forest Polygon Name")->x, 750);
    const PageCommand* pruning = findText(p, "Pruning");
    ASSERT_TRUE(pruning);
    EXPECT_EQ(pruning->x, 750);
    EXPECT_EQ(pruning->y, 500 + 3025);
    auto row = [&](int y) {
        std::vector<std::pair<int, std::string>> t;
        for (const auto& c : p)
            if (c.kind == PageCommand::Text && c.y == y && c.x > 2000)
                t.push_back({c.x + (c.text.front() == '(' ? 0 : c.w), c.text});
        return t;
    };
    const auto treat = row(500 + 3025);
    using R = std::vector<std::pair<int, std::string>>;
    // -90000 x 1.03^60 = -530244.28; right edges and unit positions.
    EXPECT_EQ(treat, (R{{3000, "20"},
                        {3050, "(yrs)"},
                        {4500, "-530,244.28"},
                        {4550, "($)"},
                        {6000, "-90000"},
                        {6050, "($/ha)"},
                        {7000, "0.00"},
                        {7700, "22"},
                        {7760, "(%)"}}));
    // The net present values without "$", a negative one with its sign:
    // -90000 / 1.03^20 x 10 ha = -498,308.18 (one printed row moves them 125).
    EXPECT_EQ(model.view().nat[16].text, "-$498,308.18");
    EXPECT_EQ(row(500 + 5525 + 125 + 125), (R{{4500, "-498,308.18"}, {4550, "($)"}, {6050, "($)"}}));
    const auto rate = row(500 + 3525 + 125);
    EXPECT_EQ(rate, (R{{4500, "1.0"}, {6000, "1.0"}, {4550, "(%/yr)"}, {6050, "(%/yr)"}}));
}

}  // namespace

// A cell prints inside its column: a long polygon name's words after the
// first wrap at blanks within the column's 1,040 units (14 characters of
// the test metrics' 70), a word wider than that breaks between characters,
// and the rows below move down by the lines the names took.
TEST_F(Sample, ACellWrapsInsideItsColumn) {
    ws.Polygons[1].Name = "Northwest facing upper slope above the creek";
    ws.Polygons[2].Name = "Abcdefghijklmnopqrstuvwxyz";
    grid->RebuildGrid();
    PageRecorder pr(metrics, true);
    PrintSummary(pr, page(), *grid);
    ASSERT_FALSE(pr.pages().empty());
    const RecordedPage& p = pr.pages()[0];
    const struct {
        const char* text;
        int right, y;
    } lines[] = {
        {"Northwest", 4450, 1525},  {" facing upper", 4450, 1650},  {" slope above", 4450, 1775},
        {" the creek", 4450, 1900}, {"Abcdefghijklmn", 5550, 1525}, {"opqrstuvwxyz", 5550, 1650},
    };
    for (const auto& l : lines) {
        const PageCommand* c = findText(p, l.text);
        ASSERT_NE(c, nullptr) << l.text;
        EXPECT_EQ(rightOf(c), l.right) << l.text;
        EXPECT_EQ(c->y, l.y) << l.text;
    }
    EXPECT_EQ(findText(p, "TIMBER PRODUCTS")->y, 500 + 900 + 5 * 125 + 50);
    // Every text of a value column lies inside it.
    int cells = 0;
    for (const PageCommand& c : p) {
        if (c.kind != PageCommand::Text || c.y < 1500 || c.x <= 500) continue;
        const int right = rightOf(&c);
        if ((right - (500 + 2850)) % 1100 != 0) continue;
        ++cells;
        EXPECT_GE(c.x, right - 1040) << c.text;
    }
    EXPECT_GT(cells, 40);
}
