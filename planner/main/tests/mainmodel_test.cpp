// The main window's logic: start-up, the project commands and their
// questions, the polygon commands and their refreshes, and the texts.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>

#include "bkf_harvest.h"
#include "bkf_projectfile.h"
#include "bkf_valuation.h"
#include "bkf_zonefollow.h"
#include "fileio.h"
#include "fake_ui.h"

using namespace bkf;
using bkftest::Planner;
namespace fs = std::filesystem;

namespace {

// The polygon form's part in a test: store the working copies as a
// polygon of the given type and area.
std::function<void()> storeAs(Planner& pl, int type, float area, const char* name = "P") {
    return [&pl, type, area, name] {
        pl.ws.CurPolyRec.ManagementType = managementKindFromStored(static_cast<int16_t>(type));
        pl.ws.CurPolyRec.Area = pl.ws.CurPolyRec.AreaHa = area;
        pl.ws.CurPolyRec.Name.assign(appkit::cp1252FromFile(name));
        pl.main.StorePolygon();
    };
}

// Copies the program's reference files into a folder of the test's own.
void copyReferenceFiles(const bkftest::TempDir& prog) {
    for (const char* f :
         {"species.dat", "fiz.dat", "dist.dat", "distconvert.dat", "places.dat", "harvest.dat", "ntp.dat", "map.gif"})
        fs::copy_file(bkftest::programFolder() + f, prog.file(f));
}

// Replaces the first `from` in a copied reference file with `to`.
void changeReferenceFile(const bkftest::TempDir& prog, const char* file, const std::string& from,
                         const std::string& to) {
    std::string text = bkftest::readFile(prog.file(file));
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file;
    bkftest::writeFile(prog.file(file), text.replace(at, from.size(), to));
}

void addPolygons(Planner& pl, int n) {
    for (int k = 1; k <= n; ++k) {
        const int i = pl.ws.addPolygon();
        pl.ws.Polygons[static_cast<std::size_t>(i)].Name.assign(appkit::cp1252FromFile("P" + std::to_string(k)));
        pl.ws.Polygons[static_cast<std::size_t>(i)].ManagementType = managementKind(LandKind::NoTimber);
        pl.ws.PolyCruise[static_cast<std::size_t>(i)].Age = static_cast<int16_t>(k);
        pl.ws.ntpSlot(i, 2).Product = static_cast<int16_t>(k);
    }
    pl.main.RebuildGrid();
}

std::vector<std::string> names(const Workspace& ws) {
    std::vector<std::string> out;
    for (int i = 1; i <= ws.PolyCount; ++i) out.push_back(ws.Polygons[static_cast<std::size_t>(i)].Name.trimmed());
    return out;
}

}  // namespace

TEST(StartUp, SplashFoldersSamplesAndTheEmptyProject) {
    Planner pl;
    ASSERT_TRUE(pl.start());
    ASSERT_FALSE(pl.ui.shown.empty());
    EXPECT_EQ(pl.ui.shown[0], FormId::About);                          // the splash without a command line
    EXPECT_TRUE(pl.ui.boxes.empty());                                  // MORV/ and GROVA/ exist in the build's folder
    EXPECT_TRUE(fs::exists(pl.home.file("docs/Sample Woodlot.BKF")));  // samples into a new folder
    EXPECT_TRUE(fs::is_directory(pl.home.file("work")));
    EXPECT_EQ(pl.main.state.banner[0], "Please add location / user information");
    EXPECT_FALSE(pl.main.state.polygonCmd[0]);  // no location yet
    EXPECT_EQ(pl.main.state.caption, "Brackenfold Planner");
    EXPECT_EQ(pl.ws.PolyCount, 0);

    // A second start finds the folder: nothing is copied over the user's files.
    bkftest::writeFile(pl.home.file("docs/Sample Woodlot.BKF"), "mine");
    Planner again;
    fs::create_directories(again.home.file("docs"));
    bkftest::writeFile(again.home.file("docs/Sample Woodlot.BKF"), "mine");
    again.start({"x"});
    EXPECT_EQ(bkftest::readFile(again.home.file("docs/Sample Woodlot.BKF")), "mine");
    EXPECT_TRUE(std::find(again.ui.shown.begin(), again.ui.shown.end(), FormId::About) == again.ui.shown.end());
}

TEST(StartUp, MissingBatchFoldersAreReportedAndStartUpGoesOn) {
    bkftest::TempDir prog;
    for (const char* f :
         {"species.dat", "fiz.dat", "dist.dat", "distconvert.dat", "places.dat", "harvest.dat", "ntp.dat", "map.gif"})
        fs::copy_file(bkftest::programFolder() + f, prog.file(f));
    Planner pl(prog.path() + "/");
    ASSERT_TRUE(pl.start());
    ASSERT_EQ(pl.ui.boxes.size(), 3u);
    // No samples/ folder to copy from: reported, and start-up goes on.
    EXPECT_EQ(pl.ui.boxes[0].text.rfind("The sample projects could not be copied into " + pl.home.file("docs/"), 0),
              0u);
    EXPECT_EQ(pl.ui.boxes[1].title, "Path Not Found!");
    EXPECT_EQ(pl.ui.boxes[1].text, "ERROR: MORV Program path not found!");
    EXPECT_EQ(pl.ui.boxes[2].text, "ERROR: GROVA Program path not found!");
    EXPECT_EQ(pl.ui.boxes[2].icon, MsgIcon::Exclamation);
}

// Reference files with lines the loaders could not read as written (a
// figure that is no number, a blank figure, lines cut short): start-up
// shows the notes once, in one box naming file, line and reason, besides
// the error log; the new project that start-up makes reads species.dat
// again without a second box.
TEST(StartUp, ReferenceLinesNotReadAsWrittenAreShownOnceInOneBox) {
    bkftest::TempDir prog;
    copyReferenceFiles(prog);
    changeReferenceFile(prog, "species.dat", "B\t70.00\t75", "B\t70,00\t75");            // Douglas-fir, line 2, field 9
    changeReferenceFile(prog, "dist.dat", "\t40.00\t700.00", "\t\t700.00");              // Ashcombe, line 3, field 10
    changeReferenceFile(prog, "places.dat", "\tAshcombe\r\n", "\r\n");                   // line 2, 5 fields
    changeReferenceFile(prog, "harvest.dat", "HAUL\tKM\t0.12\t0.10", "HAUL\tKM\t0.12");  // line 12, 3 fields
    Planner pl(prog.path() + "/");
    ASSERT_TRUE(pl.start());
    const std::string expected =
        "Some lines of the reference files were not read as written:\r\n"
        "species.dat line 2: field 9 (70,00) is not a number; line skipped\r\n"
        "dist.dat line 3: field 10 is blank; 0 is used\r\n"
        "places.dat line 2: the line is cut short (5 fields where 6 are needed); line skipped\r\n"
        "harvest.dat line 12: the line is cut short (3 fields where 4 are needed); line skipped\r\n"
        "\r\n"
        "Every note is also in errorlog.txt.";
    int shown = 0;
    for (const bkftest::Box& b : pl.ui.boxes) {
        if (b.text.rfind("Some lines of the reference files", 0) != 0) continue;
        ++shown;
        EXPECT_EQ(b.text, expected);
        EXPECT_EQ(b.title, "Brackenfold Planner");
        EXPECT_EQ(b.icon, MsgIcon::Exclamation);
    }
    EXPECT_EQ(shown, 1);
    // The lines skipped are not in the tables; the blank figure is 0.
    EXPECT_EQ(pl.ws.SpeciesTable[1].Code, "HW");
    EXPECT_EQ(pl.ws.ref.PlaceTable[1].MapX, 80);
    EXPECT_EQ(pl.ws.ref.HaulRates[1][0], Money());
    EXPECT_EQ(pl.ws.ref.LocationTable[0][0].SurveyCost, Money());
    EXPECT_EQ(pl.ws.ref.LocationTable[0][0].PruningCost, Money::fromUnits(700));
}

// More notes than a box can show: the first 20, then how many more; 20
// notes show whole, 21 leave one to count.
TEST(StartUp, ReferenceNotesBeyondTwentyAreCounted) {
    auto notesOf = [](int n) {
        std::vector<std::string> notes;
        for (int i = 1; i <= n; ++i) notes.push_back("n" + std::to_string(i));
        return notes;
    };
    const std::string twenty = referenceNotesText(notesOf(20));
    EXPECT_NE(twenty.find("\r\nn20\r\n\r\nEvery note"), std::string::npos) << twenty;
    EXPECT_EQ(twenty.find("more."), std::string::npos) << twenty;
    const std::string twentyOne = referenceNotesText(notesOf(21));
    EXPECT_NE(twentyOne.find("\r\nn20\r\n... and 1 more.\r\n"), std::string::npos) << twentyOne;
    EXPECT_EQ(twentyOne.find("n21"), std::string::npos);
    const std::string text = referenceNotesText(notesOf(23));
    EXPECT_NE(text.find("\r\nn20\r\n... and 3 more.\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("n21"), std::string::npos);
}

// A species.dat line skipped for a bad figure (Douglas-fir's coast price
// "95,00") leaves the species unpriced: North Slope (Douglas-fir and
// hemlock) shows its figures and Douglas-fir's rows as missing, and so do
// the totals worked from it, instead of a smaller stand; a dist.dat line
// skipped leaves the district shown as missing. The notes name fields
// counted from 1, and errorlog.txt holds each once although every new
// project reads species.dat again.
TEST(StartUp, ASkippedReferenceLineIsMarkedWhereItsFiguresWouldBeUsed) {
    bkftest::TempDir prog;
    copyReferenceFiles(prog);
    changeReferenceFile(prog, "species.dat", "A\t95.00\tB", "A\t95,00\tB");       // Douglas-fir, line 2, the 7th column
    changeReferenceFile(prog, "dist.dat", "\t40.00\t700.00", "\t40,00\t700.00");  // Ashcombe, line 3, the 10th column
    Planner pl(prog.path() + "/");
    setErrorLogFolder(pl.home.path());
    ASSERT_TRUE(pl.start({bkftest::sampleProject()}));
    ASSERT_FALSE(pl.ui.boxes.empty());
    EXPECT_EQ(pl.ui.boxes.front().text,
              "Some lines of the reference files were not read as written:\r\n"
              "species.dat line 2: field 7 (95,00) is not a number; line skipped\r\n"
              "dist.dat line 3: field 10 (40,00) is not a number; line skipped\r\n"
              "\r\nEvery note is also in errorlog.txt.");
    pl.main.NewCmd();  // species.dat read again
    pl.main.LoadFile(bkftest::sampleProject(), "Hand Worked.BKF");
    const std::string log = bkftest::readFile(pl.home.file("errorlog.txt"));
    setErrorLogFolder("");
    std::size_t count = 0;
    for (std::size_t at = log.find("species.dat line 2"); at != std::string::npos;
         at = log.find("species.dat line 2", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << log;

    // North Slope (column 3): Douglas-fir missing; Creek Bottom (column 4)
    // as ever: 5 ha x 60 years x 2 m3/ha a year.
    int fd = 0;
    for (int k = 1; k <= pl.ws.SpeciesCount; ++k)
        if (pl.ws.SpeciesTable[static_cast<std::size_t>(k)].Code == "FD") fd = k;
    ASSERT_GT(fd, 0);
    const SummaryGrid& g = pl.main.grid;
    EXPECT_EQ(pl.cell(g.rowSpeciesVolume(fd), 3), kSpeciesMissing);
    EXPECT_EQ(pl.cell(g.rowSpeciesValue(fd), 3), kSpeciesMissing);
    for (int r : {5, 8, 16, 19, g.rowTotalProfit()}) {
        EXPECT_EQ(pl.cell(r, 3), kSpeciesMissing) << r;
        EXPECT_EQ(pl.cell(r, 2), kSpeciesMissing) << r;
    }
    EXPECT_EQ(pl.cell(g.rowSpeciesVolume(fd), 2), kSpeciesMissing);
    EXPECT_EQ(pl.cell(5, 4), "600");
    EXPECT_EQ(pl.cell(3, 2), "17.5");  // the area stays: 10 + 5 + 2.5
    EXPECT_EQ(pl.main.state.banner[0].substr(pl.main.state.banner[0].rfind("\r\n")),
              "\r\nForest District: (missing from dist.dat)");
}

// A project changed outside the program: Cruise Block (included, polygon 4)
// with an estimated MAI of 120 and a price line's percent saved as the
// float 33.3. It opens with one box naming the figure and the percent as
// used; the polygon is marked and left out of the totals until its form
// mends it; a save writes the file's figures back as they came.
TEST(OpenProject, AFigureOutsideItsBoundOpensMarkedAndHeldOutUntilMended) {
    Planner pl;
    pl.startSample();
    Workspace w = pl.ws;
    w.Polygons[4].ManagementType = managementKind(LandKind::Cruised);
    w.PolyCruise[4].MAI = -120.0;
    w.ntpSlot(4, 0).SumNetTotal = Money::fromUnits(123);  // not worked again while held out
    w.SpeciesPrices[2].Percent[0] = std::bit_cast<int32_t>(33.3f);
    const std::string path = pl.home.file("docs/changed.BKF");
    const std::string bytes = serializeProject(w, 40000.0);
    bkftest::writeFile(path, bytes);
    pl.ui.boxes.clear();
    ASSERT_TRUE(pl.main.LoadFile(path, "changed.BKF"));
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    const std::string name = TrimFixStr(pl.ws.SpeciesTable[1].Name);
    EXPECT_EQ(pl.ui.boxes[0].text,
              "This project holds figures that its forms do not accept. They are kept as the file holds them; the "
              "polygons holding them are marked in the grid and left out of the totals and the report, and a "
              "figure of the whole project leaves the totals blank, until you mend it in its form:\r\n"
              "In the polygons, polygon 4 \"Cruise Block\", the estimated MAI: the file holds 120. The estimated MAI "
              "must lie between 0 and 100 m\u00b3/ha/yr.\r\n\r\n"
              "Figures converted on opening:\r\n"
              "In the species prices, species 1 \"" +
                  name +
                  "\", the coast price line 1's percent: the file holds 33.3; 33 is used.\r\n\r\n"
                  "Every one is also in errorlog.txt.");
    EXPECT_EQ(pl.ui.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(pl.ws.SpeciesPrices[2].Percent[0], 33);

    // Marked and held out: 10 ha x 40 years x 5 m3/ha a year on North
    // Slope and 5 x 60 x 2 on Creek Bottom; Cruise Block's 3 x 30 x 4 not.
    EXPECT_TRUE(pl.main.grid.heldOut(4));
    EXPECT_EQ(pl.cell(0, 6), "Cruise Block");
    EXPECT_EQ(pl.cell(5, 6), kHeldOut);
    EXPECT_EQ(pl.cell(pl.main.grid.rowTotalProfit(), 6), kHeldOut);
    EXPECT_EQ(pl.grid.cell(5, 6).back, kHeldOutColour);
    EXPECT_EQ(pl.cell(5, 2), "2,600");
    EXPECT_EQ(pl.cell(3, 2), "17.5");  // 10 + 5 + 2.5 ha

    // Saved untouched: every byte after the header's time of saving (the
    // percent, converted once, is saved as the integer it stands for).
    const std::string again = pl.home.file("docs/again.BKF");
    ASSERT_EQ(saveProjectFile(pl.ws, again), "");
    Workspace expected = w;
    expected.SpeciesPrices[2].Percent[0] = 33;
    EXPECT_EQ(bkftest::readFile(again).substr(76), serializeProject(expected, 40000.0).substr(76));

    // Mended in the polygon form: the polygon counts again, 2,600 + 360.
    pl.main.GridMouseDown(6);
    pl.ui.forms[FormId::Polygon] = [&] {
        pl.ws.CurCruise.MAI = -4.0;
        pl.main.StorePolygon();
    };
    pl.main.PolygonCmd(3);
    EXPECT_FALSE(pl.main.grid.heldOut(4));
    EXPECT_EQ(pl.cell(5, 6), "360");
    EXPECT_EQ(pl.cell(5, 2), "2,960");
    // Back whole at once: every row of its column and of the totals as a
    // fresh fill of the whole grid shows them, its products rows included.
    std::vector<std::string> mended;
    for (int r = 0; r < pl.grid.rows(); ++r) mended.push_back(pl.cell(r, 6) + " | " + pl.cell(r, 2));
    EXPECT_EQ(pl.cell(pl.main.grid.rowNTPTotal(), 6), "$0");
    pl.main.RebuildGrid();
    for (int r = 0; r < pl.grid.rows(); ++r)
        EXPECT_EQ(mended[static_cast<std::size_t>(r)], pl.cell(r, 6) + " | " + pl.cell(r, 2)) << r;
}

// Mended in the products form: Old Field's chanterelles on 2.5e9 ha (a
// hand edit) hold the polygon out; the form's store of 2.5 ha brings its
// $500 back into the totals at once.
TEST(OpenProject, APolygonMendedInTheProductsFormCountsAgainAtOnce) {
    Planner pl;
    pl.startSample();
    Workspace w = pl.ws;
    w.ntpSlot(3, 0).Area = 2.5e9f;
    const std::string path = pl.home.file("docs/products.BKF");
    bkftest::writeFile(path, serializeProject(w, 40000.0));
    ASSERT_TRUE(pl.main.LoadFile(path, "products.BKF"));
    const int profit = pl.main.grid.rowTotalProfit(), ntp = pl.main.grid.rowNTPTotal();
    EXPECT_EQ(pl.cell(ntp, 5), kHeldOut);
    EXPECT_EQ(pl.cell(ntp, 2), "$4,000");  // North Slope's pine mushrooms alone
    pl.main.GridMouseDown(5);
    pl.ui.forms[FormId::NTFP] = [&] { pl.ws.ntpSlot(3, 0).Area = 2.5f; };
    pl.main.NonTimber();
    EXPECT_FALSE(pl.main.grid.heldOut(3));
    EXPECT_EQ(pl.cell(ntp, 5), "$500");
    EXPECT_EQ(pl.cell(ntp, 2), "$4,500");
    EXPECT_EQ(pl.cell(profit, 2), "$163,350");  // as the sample opens
}

// A figure of the whole project outside its bound (harvest years beyond
// what the oldest polygon allows) leaves every total blank until mended;
// the polygons' own figures stay.
TEST(OpenProject, AProjectWideFigureOutsideItsBoundLeavesTheTotalsBlank) {
    Planner pl;
    pl.startSample();
    Workspace w = pl.ws;
    w.HarvestYears = 32767;
    const std::string path = pl.home.file("docs/years.BKF");
    bkftest::writeFile(path, serializeProject(w, 40000.0));
    ASSERT_TRUE(pl.main.LoadFile(path, "years.BKF"));
    EXPECT_TRUE(pl.main.grid.totalsHeld());
    EXPECT_NE(pl.ui.boxes.back().text.find("In the settings, the years till harvest: the file holds 32,767."),
              std::string::npos)
        << pl.ui.boxes.back().text;
    for (int r = 1; r < pl.grid.rows(); ++r) EXPECT_EQ(pl.cell(r, 2), "") << r;
    EXPECT_EQ(pl.cell(5, 3), "2,000");  // North Slope: 10 ha x 40 years x 5
    pl.ws.HarvestYears = 10;
    pl.main.RebuildGrid();
    EXPECT_FALSE(pl.main.grid.totalsHeld());
    EXPECT_EQ(pl.cell(5, 2), "2,600");
}

// A file that cannot be read as a project is still refused with its reason.
TEST(OpenProject, AFileThatIsNoProjectIsRefused) {
    Planner pl;
    pl.startSample();
    const std::string path = pl.home.file("docs/short.BKF");
    bkftest::writeFile(path, bkftest::readFile(bkftest::sampleProject()).substr(0, 300));
    EXPECT_FALSE(pl.main.LoadFile(path, "short.BKF"));
    EXPECT_NE(pl.ui.boxes.back().text.find("could not be read; the open project is unchanged"), std::string::npos);
    EXPECT_EQ(pl.ws.PolyCount, 4);
}

TEST(StartUp, AnUnusableDocumentsFolderEndsTheProgram) {
    Planner pl;
    bkftest::writeFile(pl.home.file("docs"), "a file where the folder should be");
    EXPECT_FALSE(pl.start({"x"}));
    EXPECT_EQ(pl.ui.ended, 1);
    ASSERT_FALSE(pl.ui.boxes.empty());
    EXPECT_NE(pl.ui.boxes.back().text.find("Read/Write test failed on file: "), std::string::npos);
}

TEST(StartUp, CommandLineProjectLoadsWithItsFullPathAsTitle) {
    Planner pl;
    pl.startSample();
    EXPECT_EQ(pl.ws.PolyCount, 4);
    EXPECT_EQ(pl.main.state.caption, "Brackenfold Planner - " + bkftest::sampleProject());
    EXPECT_EQ(pl.main.recent.paths[0], bkftest::sampleProject());
    EXPECT_TRUE(pl.main.state.polygonCmd[0]);
    EXPECT_EQ(pl.main.state.banner[1], "Pat Forester - Ashcombe - Ashcombe - FIZ: A");
    EXPECT_EQ(pl.main.state.banner[0],
              "User Name: Pat Forester\r\nDate: May 15, 2007\r\nLocation: Ashcombe\r\n"
              "Forest Region: Westshore Forest Region\r\nForest District: Ashcombe");
    ASSERT_EQ(pl.ui.cutOuts.size(), 1u);
    EXPECT_EQ(pl.ui.cutOuts[0], std::make_pair(58, 342));
    EXPECT_EQ(pl.ws.CurPolyIndex, 0);  // no polygon chosen after loading
}

TEST(ProjectCommands, SaveQuestionDecisions) {
    struct Case {
        int polygons;
        std::vector<int> answers;
        std::optional<std::string> file;  // the Save As answer
        bool goesOn;
        std::size_t boxes;
    };
    const Case cases[] = {
        {0, {}, std::nullopt, true, 0},  // nothing to lose: no question
        {1, {kAnswerNo}, std::nullopt, true, 1},
        {1, {kAnswerCancel}, std::nullopt, false, 1},
        {1, {kAnswerYes}, std::nullopt, false, 1},             // Save As cancelled: the action stops
        {1, {kAnswerYes}, std::string("saved.BKF"), true, 1},  // saved, then on
    };
    for (const auto& c : cases) {
        Planner pl;
        pl.start();
        pl.ui.boxes.clear();
        addPolygons(pl, c.polygons);
        pl.ui.answers.assign(c.answers.begin(), c.answers.end());
        if (c.file) pl.ui.files.push_back(pl.home.file(*c.file));
        EXPECT_EQ(pl.main.LoseChangesCancel("exiting program"), c.goesOn);
        ASSERT_EQ(pl.ui.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(pl.ui.boxes[0].title, "Save Changes");
            EXPECT_EQ(pl.ui.boxes[0].text, "Save changes to current project 'NEW PROJECT' before exiting program?");
            EXPECT_EQ(pl.ui.boxes[0].buttons, MsgButtons::YesNoCancel);
        }
        if (c.file) {
            EXPECT_TRUE(fs::exists(pl.home.file(*c.file)));
        }
    }
}

// Only a project that differs from what was opened or saved asks to be
// saved: opening it and choosing Open again asks nothing; a change asks; a
// save settles it; undoing the change by hand settles it too.
TEST(ProjectCommands, OnlyAChangedProjectAsksToBeSaved) {
    Planner pl;
    const std::string path = pl.home.file("wood.BKF");
    bkftest::writeFile(path, bkftest::readFile(bkftest::sampleProject()));
    pl.start({path});
    ASSERT_GT(pl.ws.PolyCount, 0);
    pl.ui.boxes.clear();
    pl.main.OpenCmd();  // the Open dialog is cancelled
    pl.main.RecentFileCmd(0);
    pl.main.GridMouseDown(3);
    pl.ui.inputs = {std::to_string(pl.ws.HarvestYears)};
    pl.main.HarvestYearCmd();  // the same years again
    EXPECT_TRUE(pl.main.QueryUnload());
    EXPECT_TRUE(pl.ui.boxes.empty()) << pl.ui.boxes[0].text;

    const int16_t years = pl.ws.HarvestYears;
    pl.ui.inputs = {std::to_string(years + 1)};
    pl.main.HarvestYearCmd();
    pl.ui.answers = {kAnswerCancel};
    EXPECT_FALSE(pl.main.QueryUnload());
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    EXPECT_EQ(pl.ui.boxes[0].title, "Save Changes");

    pl.ui.inputs = {std::to_string(years)};
    pl.main.HarvestYearCmd();
    EXPECT_TRUE(pl.main.QueryUnload());
    EXPECT_EQ(pl.ui.boxes.size(), 1u);

    pl.ui.inputs = {std::to_string(years + 2)};
    pl.main.HarvestYearCmd();
    pl.main.SaveCmd();
    EXPECT_FALSE(pl.main.projectChanged());
    EXPECT_TRUE(pl.main.QueryUnload());
    EXPECT_EQ(pl.ui.boxes.size(), 1u);
}

TEST(ProjectCommands, SaveSaveAsOverwriteAndRecentFiles) {
    Planner pl;
    pl.start();
    addPolygons(pl, 2);
    const std::string path = pl.home.file("docs/wood.BKF");
    // Save on a new project asks for a name.
    pl.ui.files.push_back(path);
    pl.main.SaveCmd();
    EXPECT_EQ(pl.ui.fileTitles.back(), "Save As|" + pl.home.file("docs/") + "*.BKF");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(pl.main.state.caption, "Brackenfold Planner - wood.BKF");
    EXPECT_EQ(pl.main.recent.paths[0], path);
    std::string stored;
    ASSERT_TRUE(pl.settings.get("FILES", "FILE0", stored));
    EXPECT_EQ(stored, path);
    // Save again: straight to the file, no dialog.
    const std::size_t dialogs = pl.ui.fileTitles.size();
    pl.main.SaveCmd();
    EXPECT_EQ(pl.ui.fileTitles.size(), dialogs);
    // Save As onto an existing file, refused: nothing changes.
    const std::string other = pl.home.file("docs/other.BKF");
    bkftest::writeFile(other, "keep");
    pl.ui.files.push_back(other);
    pl.ui.answers = {kAnswerCancel};
    pl.main.SaveAsCmd();
    EXPECT_EQ(pl.ui.boxes.back().text, "Overwrite existing file?");
    EXPECT_EQ(pl.ui.boxes.back().title, "Overwrite");
    EXPECT_EQ(bkftest::readFile(other), "keep");
    EXPECT_EQ(pl.ws.ProjectFileName, path);
    // A save that fails leaves title and recent files alone.
    pl.ui.files.push_back(pl.home.file("no/such/folder/x.BKF"));
    pl.main.SaveAsCmd();
    EXPECT_EQ(pl.ws.ProjectFileName, path);
    EXPECT_EQ(pl.main.recent.paths[1], "");
    // New forgets the name: the next Save asks again.
    pl.ui.answers = {kAnswerNo};
    pl.main.NewCmd();
    EXPECT_EQ(pl.ws.ProjectFileName, "");
    EXPECT_EQ(pl.main.state.caption, "Brackenfold Planner - New File");
    // A recent file with unsaved polygons asks first.
    addPolygons(pl, 1);
    pl.ui.boxes.clear();
    pl.ui.answers = {kAnswerNo};
    pl.main.RecentFileCmd(0);
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    EXPECT_EQ(pl.ui.boxes[0].title, "Save Changes");
    EXPECT_EQ(pl.ws.PolyCount, 2);
    EXPECT_EQ(pl.main.state.caption, "Brackenfold Planner - " + path);
}

TEST(ProjectCommands, NewProjectHasNoLocationUntilOneIsChosen) {
    Planner pl;
    pl.startSample();
    ASSERT_NE(pl.ws.CurProject.FIZIndex, -1);
    ASSERT_TRUE(pl.main.state.polygonCmd[0]);
    pl.ui.answers = {kAnswerNo};
    pl.main.NewCmd();
    // The location form left without choosing: still no location.
    pl.main.ProjectInfoCmd();
    EXPECT_EQ(pl.ws.CurProject.FIZIndex, -1);
    EXPECT_EQ(pl.main.state.banner[0], "You must select your Location before continuing!");
    EXPECT_FALSE(pl.main.state.polygonCmd[0]);
    EXPECT_FALSE(pl.main.state.sellPrice);
    EXPECT_FALSE(pl.main.state.silvi);
    // Nothing of the sample's district stays in the defaults.
    for (Money c : pl.ws.SilviInfo.TreatmentCost) EXPECT_EQ(c.raw(), 0);
    EXPECT_EQ(pl.ws.BlankPolyRec.InitialDensity, 0);
}

TEST(ProjectCommands, SaveThroughALinkKeepsTheLinkAndTheFilesMode) {
    Planner pl;
    pl.start();
    addPolygons(pl, 2);
    // The project lives on a shared folder; the user opens it through a link.
    fs::create_directories(pl.home.file("share"));
    const std::string real = pl.home.file("share/wood.BKF");
    pl.ui.files.push_back(real);
    pl.main.SaveAsCmd();
    ASSERT_TRUE(fs::exists(real));
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const std::string link = pl.home.file("docs/wood.BKF");
    fs::create_symlink(real, link);
    pl.main.LoadFile(link, "wood.BKF");
    ASSERT_EQ(pl.ws.PolyCount, 2);
    addPolygons(pl, 1);
    // A save killed midway left its temporary beside the real file (its
    // process, 2147483646, runs no more): the next save removes it.
    fileio::WriterId ended = fileio::ThisWriter();
    ended.pid = 2147483646;
    const std::string stale = pl.home.file("share/" + fileio::TemporaryName("wood.BKF", ended, "Ab12Cd"));
    bkftest::writeFile(stale, "half a project");
    pl.main.SaveCmd();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ((fs::status(real).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    pl.main.LoadFile(real, "wood.BKF");
    EXPECT_EQ(pl.ws.PolyCount, 3);
    // Saved as itself, the private file stays private.
    pl.main.SaveCmd();
    EXPECT_EQ((fs::status(real).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    // A read-only project is not replaced: the save is refused with the reason.
    fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    addPolygons(pl, 1);
    pl.ui.boxes.clear();
    pl.main.SaveCmd();
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    EXPECT_NE(pl.ui.boxes[0].text.find("is read-only"), std::string::npos) << pl.ui.boxes[0].text;
    pl.main.LoadFile(real, "wood.BKF");
    EXPECT_EQ(pl.ws.PolyCount, 3);
}

TEST(ProjectCommands, AFileThatDoesNotLoadKeepsTheProject) {
    Planner pl;
    pl.start();
    addPolygons(pl, 3);
    const std::string bad = pl.home.file("bad.BKF");
    bkftest::writeFile(bad, "not a project");
    pl.ui.answers = {kAnswerNo};
    pl.ui.files.push_back(bad);
    pl.main.OpenCmd();
    EXPECT_EQ(pl.ui.fileTitles.back(), "Open|" + pl.home.file("docs/") + "*.BKF");
    EXPECT_EQ(pl.ws.PolyCount, 3);
    EXPECT_EQ(pl.main.recent.paths[0], "");
    EXPECT_EQ(pl.ui.boxes.back().icon, MsgIcon::Exclamation);
    EXPECT_FALSE(fs::exists(pl.home.file("missing.BKF")));
    pl.main.LoadFile(pl.home.file("missing.BKF"), "missing.BKF");
    EXPECT_FALSE(fs::exists(pl.home.file("missing.BKF")));  // loading creates nothing
}

// Save writes the file the project was opened from or last saved as.
// Where its name now reaches another file (the project moved aside and a
// link put at its name), Save asks first: No writes nothing and keeps the
// project changed, Yes writes where the name leads, and the next Save
// asks nothing. A hard-link snapshot of the file asks nothing. Alike for
// a project saved and one opened.
TEST(ProjectCommands, ASaveAsksWhenTheProjectsNameReachesAnotherFile) {
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opened" : "saved");
        Planner pl;
        pl.start();
        addPolygons(pl, 1);
        const std::string path = pl.home.file("docs/wood.BKF"), victim = pl.home.file("docs/victim.txt");
        const std::string aside = pl.home.file("docs/wood.orig");
        pl.ui.files.push_back(path);
        pl.main.SaveCmd();
        ASSERT_TRUE(fs::exists(path));
        // A snapshot: the same file at the name.
        fs::create_hard_link(path, pl.home.file("docs/snapshot.BKF"));
        const std::string first = bkftest::readFile(path);
        addPolygons(pl, 1);
        pl.ui.boxes.clear();
        pl.main.SaveCmd();
        EXPECT_TRUE(pl.ui.boxes.empty());
        EXPECT_EQ(bkftest::readFile(pl.home.file("docs/snapshot.BKF")), first);
        if (opened) {
            // The file held is the one read, not the one the last save made.
            pl.main.NewCmd();
            pl.ui.files.push_back(path);
            pl.main.OpenCmd();
            ASSERT_EQ(pl.ws.ProjectFileName, path);
        }
        // Moved aside, a link put at its name.
        fs::rename(path, aside);
        bkftest::writeFile(victim, "the victim");
        fs::create_symlink("victim.txt", path);
        const std::string saved = bkftest::readFile(aside);
        addPolygons(pl, 1);
        for (const int answer : {kAnswerNo, kAnswerYes}) {
            pl.ui.boxes.clear();
            pl.ui.answers = {answer};
            pl.main.SaveCmd();
            ASSERT_EQ(pl.ui.boxes.size(), 1u);
            EXPECT_EQ(pl.ui.boxes[0].text, path +
                                               " is no longer the file this project was opened from or last saved as: "
                                               "the name now leads to " +
                                               victim + ", another file.\r\n\r\nSave the project into " + victim + "?");
            EXPECT_EQ(pl.ui.boxes[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(bkftest::readFile(aside), saved);
            EXPECT_EQ(bkftest::readFile(victim) == "the victim", answer == kAnswerNo);
            EXPECT_EQ(pl.main.projectChanged(), answer == kAnswerNo);
        }
        addPolygons(pl, 1);
        pl.ui.boxes.clear();
        pl.main.SaveCmd();
        EXPECT_TRUE(pl.ui.boxes.empty());
        EXPECT_FALSE(pl.main.projectChanged());
        EXPECT_TRUE(fs::is_symlink(path));
    }
}

// bgrova's batch parameter file renamed to .BKF is no project: it is
// refused, and Save afterwards does not write over it.
TEST(ProjectCommands, AnotherProgramsFileIsRefusedAndNeverWritten) {
    Planner pl;
    pl.start();
    const std::string gvx = bkftest::readFile(bkftest::programFolder() + "GROVA/woodlot2.gvx");
    ASSERT_GT(gvx.size(), 1056u);
    const std::string path = pl.home.file("docs/woodlot2.BKF");
    bkftest::writeFile(path, gvx);
    pl.ui.files.push_back(path);
    pl.main.OpenCmd();
    ASSERT_FALSE(pl.ui.boxes.empty());
    EXPECT_NE(pl.ui.boxes.back().text.find("not a Brackenfold Planner project"), std::string::npos);
    EXPECT_EQ(pl.ui.boxes.back().text.find("previous version"), std::string::npos);
    EXPECT_EQ(pl.ws.ProjectFileName, "");
    EXPECT_EQ(pl.main.recent.paths[0], "");
    addPolygons(pl, 1);
    pl.main.SaveCmd();  // asks for a name (cancelled): the file is not the project's
    EXPECT_EQ(pl.ui.fileTitles.back(), "Save As|" + pl.home.file("docs/") + "*.BKF");
    EXPECT_EQ(bkftest::readFile(path), gvx);
}

TEST(PolygonCommands, DuplicateAndDeleteShiftEveryArray) {
    Planner pl;
    pl.start();
    addPolygons(pl, 4);
    pl.main.GridMouseDown(2 + 2);
    pl.main.DuplicateLand();
    EXPECT_EQ(names(pl.ws), (std::vector<std::string>{"P1", "P2", "P2", "P3", "P4"}));
    EXPECT_EQ(pl.ws.PolyCruise[5].Age, 4);
    EXPECT_EQ(pl.ws.ntpSlot(3, 2).Product, 2);
    EXPECT_EQ(pl.ws.ntpSlot(5, 2).Product, 4);
    EXPECT_EQ(pl.ws.CurPolyIndex, 2);
    EXPECT_EQ(pl.grid.cols(), 8);
    EXPECT_EQ(pl.ws.PolyNTP.size(), 18u);

    pl.ui.answers = {kAnswerNo};
    pl.main.DeleteLand();
    EXPECT_EQ(pl.ws.PolyCount, 5);
    EXPECT_EQ(pl.ui.boxes.back().title, "Delete Polygon P2");
    EXPECT_EQ(pl.ui.boxes.back().text, "Are you sure you would like to delete the polygon labelled: P2");
    EXPECT_EQ(pl.ui.boxes.back().buttons, MsgButtons::YesNo);
    pl.main.DeleteLand();  // Yes
    EXPECT_EQ(names(pl.ws), (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
    EXPECT_EQ(pl.ws.PolyCruise[3].Age, 3);
    EXPECT_EQ(pl.ws.ntpSlot(4, 2).Product, 4);
    // Deleting the current last polygon makes the one before current.
    pl.main.GridMouseDown(4 + 2);
    pl.main.DeleteLand();
    EXPECT_EQ(pl.ws.PolyCount, 3);
    EXPECT_EQ(pl.ws.CurPolyIndex, 3);
    // Down to none: every array holds element 0 only.
    pl.main.DeleteLand();
    pl.main.DeleteLand();
    pl.main.DeleteLand();
    EXPECT_EQ(pl.ws.PolyCount, 0);
    EXPECT_EQ(pl.ws.Polygons.size(), 1u);
    EXPECT_EQ(pl.ws.PolyNTP.size(), 3u);
    EXPECT_EQ(pl.grid.cols(), 3);
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(pl.main.state.polygonCmd[static_cast<std::size_t>(i)]);
    pl.main.DeleteLand();  // no polygon: nothing
    EXPECT_EQ(pl.ws.PolyCount, 0);
}

TEST(PolygonCommands, FiftyPolygonsAtMost) {
    Planner pl;
    pl.start();
    addPolygons(pl, 50);
    pl.main.GridMouseDown(3);
    pl.main.AddLand();
    pl.main.DuplicateLand();
    EXPECT_EQ(pl.ws.PolyCount, 50);
    ASSERT_EQ(pl.ui.boxes.size(), 2u);
    EXPECT_EQ(pl.ui.boxes[0].text, "No more polygons can be added.");
    EXPECT_EQ(pl.ui.boxes[1].text, "No more polygons can be added.");
    EXPECT_TRUE(std::find(pl.ui.shown.begin(), pl.ui.shown.end(), FormId::Polygon) == pl.ui.shown.end());
}

TEST(PolygonCommands, AddLandRunsThePolygonHarvestAndProductForms) {
    Planner pl;
    pl.startSample();
    pl.main.GridMouseDown(3);
    // Left without storing: nothing changes and polygon 1 stays current.
    pl.ui.shown.clear();
    pl.main.AddLand();
    EXPECT_EQ(pl.ui.shown, (std::vector<FormId>{FormId::Polygon}));
    EXPECT_EQ(pl.ws.PolyCount, 4);
    EXPECT_EQ(pl.ws.CurPolyIndex, 1);
    // A timber polygon: harvest costs with the district's planting cost, then products.
    pl.ui.forms[FormId::Polygon] = storeAs(pl, 3, 7.5f, "New Stand");
    Money plantSeen;
    pl.ui.forms[FormId::Harvest] = [&] { plantSeen = pl.ws.CurHarvCost.ReforestPerHa; };
    float slotArea = 0;
    pl.ui.forms[FormId::NTFP] = [&] { slotArea = pl.ws.CurPolyNTP[1].Area; };
    pl.ui.shown.clear();
    pl.main.AddLand();
    EXPECT_EQ(pl.ui.shown, (std::vector<FormId>{FormId::Polygon, FormId::Harvest, FormId::NTFP}));
    EXPECT_EQ(pl.ws.PolyCount, 5);
    EXPECT_EQ(pl.ws.CurPolyIndex, 5);
    EXPECT_EQ(plantSeen, pl.ws.ref.LocationTable[0][0].PlantCost);
    EXPECT_EQ(pl.ws.DefaultHarvCost.ReforestPerHa, pl.ws.ref.LocationTable[0][0].PlantCost);  // kept in the template
    EXPECT_FLOAT_EQ(slotArea, 7.5f);
    EXPECT_EQ(pl.cell(0, 7), "New Stand");
    EXPECT_EQ(pl.cell(3, 7), "7.5");
    EXPECT_EQ(pl.grid.cell(2, 7).back, forms::sysColour(forms::kColorInfoBk));
    // No timber: straight to the products.
    pl.ui.forms[FormId::Polygon] = storeAs(pl, 1, 2.0f);
    pl.ui.shown.clear();
    pl.main.AddLand();
    EXPECT_EQ(pl.ui.shown, (std::vector<FormId>{FormId::Polygon, FormId::NTFP}));
}

TEST(PolygonCommands, AddLandValuesTheNewPolygonWithItsProducts) {
    Planner pl;
    pl.startSample();
    const Money ntpBefore = pl.ws.PolyValueTotal.NTPValue, totalBefore = pl.ws.PolyValueTotal.TotalValue;
    pl.ui.forms[FormId::Polygon] = storeAs(pl, 1, 2.0f, "Bog");
    // The product form stores one product with a profit of $500: one unit
    // a hectare typed at $250 on its 2 ha.
    pl.ui.forms[FormId::NTFP] = [&] {
        PolyNTPRec& slot = pl.ws.ntpSlot(pl.ws.CurPolyIndex, 0);
        slot.Product = 1;
        slot.PriceLevel = slot.UnitsLevel = 4;
        slot.PriceCustom = Money::fromUnits(250);
        slot.UnitsCustom = 1.0;
    };
    pl.main.AddLand();
    ASSERT_EQ(pl.ws.PolyCount, 5);
    // No timber: the polygon's whole value is its product's profit.
    EXPECT_EQ(pl.ws.PolyValue[5].NTPValue, Money::fromUnits(500));
    EXPECT_EQ(pl.ws.PolyValue[5].TotalValue, Money::fromUnits(500));
    EXPECT_EQ(pl.cell(pl.main.grid.rowTotalProfit(), 7), "$500");
    EXPECT_EQ(pl.ws.PolyValueTotal.NTPValue - ntpBefore, Money::fromUnits(500));
    EXPECT_EQ(pl.ws.PolyValueTotal.TotalValue - totalBefore, Money::fromUnits(500));
}

TEST(PolygonCommands, HarvestCostsYieldAndTheTimberOnlyRules) {
    Planner pl;
    pl.startSample();
    pl.main.GridMouseDown(5);  // Old Field, no timber
    pl.main.HarvestCosts();
    EXPECT_EQ(pl.ui.boxes.back().text, "Only Timber polygons can be harvested.");
    pl.ui.shown.clear();
    pl.main.YieldCmd(0);
    EXPECT_TRUE(pl.ui.shown.empty());
    // Double click on a cost row of a no-timber polygon: harvest costs are disabled.
    const int S = pl.main.grid.layoutS();
    pl.main.GridDblClick(2 * S + 26);
    EXPECT_TRUE(pl.ui.shown.empty());
    pl.main.GridDblClick(2 * S + 40);  // a product row: the product form
    EXPECT_EQ(pl.ui.shown, (std::vector<FormId>{FormId::NTFP}));
    pl.main.GridMouseDown(3);  // North Slope
    pl.ui.shown.clear();
    pl.main.GridDblClick(2 * S + 26);
    pl.main.GridDblClick(5);
    pl.main.GridDblClick(2 * S + 20);
    pl.main.YieldCmd(0);
    EXPECT_EQ(pl.ui.shown, (std::vector<FormId>{FormId::Harvest, FormId::Polygon, FormId::HarvMeth, FormId::Yield}));
    EXPECT_EQ(pl.ws.CurPolyRec.Name.trimmed(), "North Slope");  // the copies were filled
}

TEST(PlanningCommands, HarvestYearInput) {
    Planner pl;
    pl.startSample();
    struct Case {
        std::string answer;
        int years;
        bool box;
    } cases[] = {
        {"", 10, false},                        // cancel
        {"10", 10, false},                      // unchanged
        {"25", 25, false},   {"-5", 25, true},  // refused
        {"soon", 25, true},                     // not a number: refused like -5
        {"40000", 25, true},                    // beyond 32767 less the oldest age
        {"7.5", 25, true},                      // whole years: never rounded to 8
        {"12.5", 25, true},  {" 12 ", 12, false},
        {"0", 0, false},     {"12,5", 0, true},  // no decimal comma: never 125 years
        {"1,500", 0, true},
    };
    for (const auto& c : cases) {
        const std::size_t boxes = pl.ui.boxes.size();
        pl.ui.inputs = {c.answer};
        pl.main.HarvestYearCmd();
        EXPECT_EQ(pl.ws.HarvestYears, c.years) << c.answer;
        EXPECT_EQ(pl.ui.boxes.size() > boxes, c.box) << c.answer;
    }
    // A comma is told how to write a whole number, a fraction that a whole
    // number is needed (the shared reader's reasons), neither with the
    // example of a decimal number; a whole number beyond the bound gets the
    // bound alone. The box then asks again holding the text as typed, until
    // it is taken or cancelled.
    const std::string range = "The years till harvest must lie between 0 and ";
    const std::string comma = "Enter a whole number with no commas, like 12. " + range;
    const std::string whole = "Enter a whole number. " + range;
    EXPECT_EQ(pl.ui.prompts[0], "How many years till harvest?|Years Till Harvest|10");
    struct Refusal {
        const char* typed;
        std::string why;
    };
    const Refusal refusals[] = {{"12,5", comma},
                                {"1,500", comma},
                                {"12.5", whole},
                                {"soon", "Enter a whole number, written like 12 or -3. " + range},
                                {"40000", range}};
    for (const Refusal& r : refusals) {
        const std::size_t count = pl.ui.boxes.size();
        pl.ui.prompts.clear();
        pl.ui.inputs = {r.typed, "7"};
        pl.main.HarvestYearCmd();
        ASSERT_EQ(pl.ui.boxes.size(), count + 1) << r.typed;
        EXPECT_EQ(pl.ui.boxes.back().text.substr(0, r.why.size()), r.why) << r.typed;
        EXPECT_EQ(pl.ui.boxes.back().text.find("12.5"), std::string::npos) << r.typed;
        ASSERT_EQ(pl.ui.prompts.size(), 2u) << r.typed;
        EXPECT_EQ(pl.ui.prompts[0], "How many years till harvest?|Years Till Harvest|0");
        EXPECT_EQ(pl.ui.prompts[1], std::string("How many years till harvest?|Years Till Harvest|") + r.typed);
        EXPECT_EQ(pl.ws.HarvestYears, 7) << r.typed;  // the second answer is taken
        pl.ui.inputs = {"0"};
        pl.main.HarvestYearCmd();
    }
    pl.ui.inputs = {"5"};
    pl.main.HarvestYearCmd();
    EXPECT_EQ(pl.cell(15, 1), "    Harvest Age (in 5 years)");
    EXPECT_EQ(pl.cell(15, 3), "45");  // North Slope: 40 + 5
}

TEST(PlanningCommands, CarbonDioxideMessage) {
    PolyValueRec total;
    total.VolumeNow = 2600;
    total.CutVolume = 2780.4;
    const std::string notes =
        "\r\n* Notes:\r\nApproximate carbon dioxide taken in (sequestered) is for the above-ground part of trees "
        "including the bole, stump, top, and branches.  There is an additional amount absorbed in the "
        "below-ground portion of trees.";
    EXPECT_EQ(co2Message(total, {75.0, 80.5}, 0),
              "The trees in this forest have taken in about 2,600 tonnes of carbon dioxide to date. *\r\n\r\n"
              "The trees in this forest are currently taking in about 75 tonnes of carbon dioxide per year. *\r\n\r\n" +
                  notes);
    EXPECT_EQ(co2Message(total, {75.0, 80.5}, 10),
              "The trees in this forest have taken in about 2,600 tonnes of carbon dioxide to date. *\r\n\r\n"
              "The trees in this forest are currently taking in about 75 tonnes of carbon dioxide per year. *\r\n\r\n"
              "\r\nThe trees in this forest will have taken in about 2,780 tonnes of carbon dioxide when harvested "
              "in 10 years. *\r\n\r\n"
              "The trees in this forest will be taking in about 81 tonnes of carbon dioxide per year at the time of "
              "harvest in 10 years. *\r\n\r\n" +
                  notes);
    // From the sample: 10 ha x 5 + 5 ha x 2 m3/ha a year now (the excluded block left out).
    Planner pl;
    pl.startSample();
    pl.main.CarbonDioxideCmd();
    EXPECT_EQ(pl.ui.boxes.back().title, "Carbon Dioxide Sequestered");
    EXPECT_NE(pl.ui.boxes.back().text.find("about 60 tonnes of carbon dioxide per year. *"), std::string::npos);
}

TEST(MenuCommands, HelpFilesThatDoNotOpenAreToldByName) {
    Planner pl;
    pl.start();
    // Every file the Help menu opens is installed in the program folder.
    pl.main.HelpModeCmd(0);
    pl.ui.opens = false;  // no viewer could be started
    const std::string bin = bkftest::programFolder();
    const struct {
        std::function<void()> cmd;
        std::string file;
    } items[] = {
        {[&] { pl.main.ManualCmd(); }, bin + "BKFUserGuide.pdf"},
        {[&] { pl.main.WebCmd(7); }, bin + "MORV/README.txt"},
        {[&] { pl.main.WebCmd(8); }, bin + "help/bgrova/index.html"},
        {[&] { pl.main.RegionalMapCmd(); }, bin + "Doc/regdismap.PDF"},
    };
    for (const auto& it : items) {
        pl.ui.boxes.clear();
        it.cmd();
        ASSERT_EQ(pl.ui.boxes.size(), 1u) << it.file;
        EXPECT_EQ(pl.ui.boxes[0].text, "The file " + it.file + " could not be opened.");
    }
    pl.ui.boxes.clear();
    pl.main.WebCmd(0);
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    EXPECT_EQ(pl.ui.boxes[0].text, std::string("The web page ") + webLinks()[0].address + " could not be opened.");

    // A file that is missing is named and not handed to a viewer.
    pl.ui.opens = true;
    pl.ui.boxes.clear();
    const std::size_t opened = pl.ui.opened.size();
    pl.main.MORVFolder = bin + "no-such-folder/";
    pl.main.WebCmd(7);
    EXPECT_EQ(pl.ui.opened.size(), opened);
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    EXPECT_EQ(pl.ui.boxes[0].text, "File not found: " + bin + "no-such-folder/README.txt");
}

TEST(MenuCommands, TheUserManualIsAPdfOfTheHelpPages) {
    std::string pdf, why;
    ASSERT_TRUE(readWholeFile(bkftest::programFolder() + "BKFUserGuide.pdf", pdf, why)) << why;
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // One sheet at least for the title and each of the help pages.
    std::size_t pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    std::size_t helpPages = 0;
    for (const auto& e : fs::directory_iterator(bkftest::programFolder() + "help/bkf"))
        if (e.path().extension() == ".html") ++helpPages;
    EXPECT_GE(helpPages, 10u);
    EXPECT_GE(pages, helpPages);
}

TEST(MenuCommands, HelpDocumentsFontsAndTheGuard) {
    Planner pl;
    pl.start();
    pl.main.RegionalMapCmd();  // web mode at start
    EXPECT_EQ(pl.ui.opened.back(), kRegionalMapAddress);
    pl.main.HelpModeCmd(0);
    pl.main.RegionalMapCmd();
    EXPECT_EQ(pl.ui.opened.back(), bkftest::programFolder() + "Doc/regdismap.PDF");
    pl.main.WebCmd(8);
    EXPECT_EQ(pl.ui.opened.back(), bkftest::programFolder() + "help/bgrova/index.html");
    pl.main.WebCmd(7);
    EXPECT_EQ(pl.ui.opened.back(), bkftest::programFolder() + "MORV/README.txt");
    pl.main.ManualCmd();
    EXPECT_EQ(pl.ui.opened.back(), bkftest::programFolder() + "BKFUserGuide.pdf");
    EXPECT_TRUE(pl.ui.boxes.empty());

    pl.main.FontSizeCmd(2);
    EXPECT_EQ(pl.main.grid.GridRowHeight, 360);
    EXPECT_EQ(pl.grid.rowHeight(1), 360);
    pl.main.CopyTableCmd();
    EXPECT_EQ(pl.ui.clipboard.substr(0, 8), "1\t\tTOTAL");

    pl.ui.forms[FormId::SpecCost] = [] { throw std::runtime_error("broken form"); };
    pl.main.run([&] { pl.main.SellingPricesCmd(); });
    EXPECT_EQ(pl.ui.boxes.back().text, "The command could not be completed: broken form");
}

TEST(MainLayout, ResizeArithmetic) {
    struct Case {
        int w, h, frameW, frame1H, gridW, gridH, mapLeft;
    } cases[] = {
        {11880, 9000, 11760, 6780, 10110, 6420, 9780},
        {6000, 3000, 5880, 780, 4230, 420, 5000},  // the small map stays at 5000
        {100, 100, 0, 0, 0, 0, 5000},              // never below 0
    };
    for (const auto& c : cases) {
        MainLayout l;
        resizeMain(l, c.w, c.h);
        EXPECT_EQ(l.frameWidth, c.frameW);
        EXPECT_EQ(l.frame1Height, c.frame1H);
        EXPECT_EQ(l.gridWidth, c.gridW);
        EXPECT_EQ(l.gridHeight, c.gridH);
        EXPECT_EQ(l.picSMAPLeft, c.mapLeft);
    }
}

// A project that cannot be written as it stands (a product's name in the
// catalogue longer than the 32,767 characters a file can count, kept from
// before the project was opened) counts as changed: opening it, with
// nothing changed since, still asks to save.
TEST(ProjectCommands, AProjectThatCannotBeWrittenCountsAsChanged) {
    Planner pl;
    pl.start();
    ASSERT_FALSE(pl.ws.NTPCatalogue.empty());
    pl.ws.NTPCatalogue.front().Notes = std::string(32768, 'x');
    ASSERT_TRUE(pl.main.LoadFile(bkftest::sampleProject(), "Hand Worked.BKF"));
    ASSERT_GT(pl.ws.PolyCount, 0);
    EXPECT_TRUE(pl.main.projectChanged());
    pl.ui.boxes.clear();
    pl.ui.answers = {kAnswerCancel};
    EXPECT_FALSE(pl.main.QueryUnload());
    ASSERT_EQ(pl.ui.boxes.size(), 1u);
    EXPECT_EQ(pl.ui.boxes[0].title, "Save Changes");
}

// ---------------------------------------------------------------- the product catalogue

namespace {

int polygonNamed(const Workspace& ws, const std::string& name) {
    for (int i = 1; i <= ws.PolyCount; ++i)
        if (ws.Polygons[static_cast<std::size_t>(i)].Name.trimmed() == name) return i;
    return 0;
}

std::string shippedSample() { return bkftest::programFolder() + "samples/Sample Woodlot.BKF"; }

}  // namespace

// A catalogue edit not saved as program defaults is never lost without a
// word: New, Open, a recent file and Exit ask whether to save it as
// program defaults. Yes writes the user's ntp.dat and goes on with the
// edits in force; No goes on, and the next project starts from the
// program's catalogue; Cancel keeps the project open with its edits.
TEST(ProjectCommands, CatalogueEditsNotSavedAsDefaultsAreAskedAboutBeforeTheProjectCloses) {
    enum Action { New, Open, Recent, Exit };
    const struct {
        Action action;
        int answer;
        const char* phrase;
    } cases[] = {
        {New, kAnswerYes, "starting a new project"},
        {New, kAnswerNo, "starting a new project"},
        {New, kAnswerCancel, "starting a new project"},
        {Open, kAnswerNo, "opening existing project"},
        {Open, kAnswerCancel, "opening existing project"},
        {Recent, kAnswerNo, "opening existing project"},
        {Exit, kAnswerYes, "exiting program"},
        {Exit, kAnswerCancel, "exiting program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + " " + std::to_string(c.answer));
        Planner pl;
        const std::string path = pl.home.file("wood.BKF");
        bkftest::writeFile(path, bkftest::readFile(shippedSample()));
        pl.start({path});
        ASSERT_GT(pl.ws.PolyCount, 0);
        const std::vector<NTPProductRec> program = pl.ws.NTPCatalogue;
        ASSERT_GE(program.size(), 2u);
        pl.ws.NTPCatalogue[1].Price[1] = Money::fromUnits(40);
        NTPProductRec syrup;
        syrup.Name = "Maple syrup";
        pl.ws.NTPCatalogue.push_back(syrup);
        const std::vector<NTPProductRec> edited = pl.ws.NTPCatalogue;
        pl.ui.boxes.clear();
        // The project's own question first (the catalogue is part of its
        // file), then the catalogue's.
        pl.ui.answers = {kAnswerNo, c.answer};
        pl.ui.files = {path};
        bool goesOn = true;
        switch (c.action) {
            case New: pl.main.NewCmd(); break;
            case Open: pl.main.OpenCmd(); break;
            case Recent: pl.main.RecentFileCmd(0); break;
            case Exit: goesOn = pl.main.QueryUnload(); break;
        }
        ASSERT_EQ(pl.ui.boxes.size(), 2u);
        const bkftest::Box& asked = pl.ui.boxes[1];
        EXPECT_EQ(asked.title, "Save Products");
        EXPECT_EQ(asked.buttons, MsgButtons::YesNoCancel);
        const std::string name = TrimFixStr(program[1].Name);
        // The sample's catalogue holds Maple syrup in litres: the new one,
        // of no unit, is told apart by it.
        EXPECT_NE(asked.text.find("\r\n" + name + " (changed)\r\nMaple syrup without a unit (new)\r\n"),
                  std::string::npos)
            << asked.text;
        EXPECT_NE(asked.text.find(std::string("before ") + c.phrase + "?"), std::string::npos) << asked.text;
        const std::string ntp = pl.home.file("data/ntp.dat");
        EXPECT_EQ(fs::exists(ntp), c.answer == kAnswerYes);
        if (c.answer == kAnswerYes) {
            EXPECT_EQ(bkftest::readFile(ntp), serializeNTPCatalogue(edited));
        }
        if (c.action == Exit) {
            EXPECT_EQ(goesOn, c.answer != kAnswerCancel);
        }
        if (c.answer == kAnswerCancel) {
            // The project stays open, its edits with it.
            EXPECT_EQ(pl.ws.ProjectFileName, path);
            EXPECT_EQ(serializeNTPCatalogue(pl.ws.NTPCatalogue), serializeNTPCatalogue(edited));
            continue;
        }
        if (c.action == Exit) continue;
        // The next project: the edits saved are in force, the ones declined
        // are gone; nothing is asked again.
        EXPECT_EQ(serializeNTPCatalogue(pl.ws.NTPCatalogue),
                  serializeNTPCatalogue(c.answer == kAnswerYes ? edited : program));
        pl.ui.boxes.clear();
        EXPECT_TRUE(pl.main.QueryUnload());
        EXPECT_TRUE(pl.ui.boxes.empty()) << pl.ui.boxes[0].text;
    }
}

// "Save Products" answered Yes where ntp.dat cannot be written: the box
// says why, with no advice to choose a folder the user cannot choose, and
// the project stays open with its edits, whatever command closes it.
TEST(ProjectCommands, AFailedWriteOfTheProgramsCatalogueKeepsTheProjectOpen) {
    Planner pl;
    const std::string path = pl.home.file("wood.BKF");
    bkftest::writeFile(path, bkftest::readFile(shippedSample()));
    pl.start({path});
    ASSERT_GT(pl.ws.PolyCount, 0);
    pl.ws.NTPCatalogue[1].Price[1] = Money::fromUnits(40);
    const std::string edited = serializeNTPCatalogue(pl.ws.NTPCatalogue);
    // A folder where ntp.dat would be: the write fails.
    fs::create_directories(pl.home.file("data/ntp.dat"));
    for (int command = 0; command < 3; ++command) {
        SCOPED_TRACE(command);
        pl.ui.boxes.clear();
        pl.ui.answers = {kAnswerNo, kAnswerYes, kAnswerOk};
        pl.ui.files = {path};
        bool goesOn = false;
        switch (command) {
            case 0: goesOn = pl.main.QueryUnload(); break;
            case 1: pl.main.NewCmd(); break;
            default: pl.main.OpenCmd(); break;
        }
        EXPECT_FALSE(goesOn);
        ASSERT_EQ(pl.ui.boxes.size(), 3u);
        EXPECT_EQ(pl.ui.boxes[1].title, "Save Products");
        EXPECT_EQ(pl.ui.boxes[2].text.rfind("The products could not be saved as program defaults.\r\n", 0), 0u)
            << pl.ui.boxes[2].text;
        EXPECT_EQ(pl.ui.boxes[2].text.find("choose another"), std::string::npos) << pl.ui.boxes[2].text;
        EXPECT_EQ(pl.ws.ProjectFileName, path);
        EXPECT_GT(pl.ws.PolyCount, 0);
        EXPECT_EQ(serializeNTPCatalogue(pl.ws.NTPCatalogue), edited);
    }
}

// ntp.dat changed between a save and an open (an edit saved as program
// defaults since, a project moved to a machine whose catalogue lacks a
// product): each product the slots use whose entry differs is named with
// both figures, and the user takes the project's entries or keeps the
// program's. The figures are those of the sample's North Slope with its
// pine mushrooms at $30.00 (the project's) and $40.00 a unit.
TEST(OpenProject, AProductChangedInNtpDatBetweenSaveAndOpenIsNamedAndCanBeTaken) {
    Workspace file;
    ASSERT_TRUE(loadProjectFile(file, shippedSample(), 872, 844).ok);
    const int north = polygonNamed(file, "North Slope");
    ASSERT_GT(north, 0);
    const int p = file.ntpSlot(north, 0).Product;
    ASSERT_GT(p, 0);
    const auto pi = static_cast<std::size_t>(p - 1);
    enum Change { None, Priced, Removed };
    const struct {
        Change change;
        int answer;
        const char* northProfit;
        const char* totalProfit;
        const char* named;
    } cases[] = {
        {None, kAnswerYes, "$1,425", "$258,016", nullptr},
        {Priced, kAnswerNo, "$1,925", "$258,516",
         "(used in North Slope): the Medium value ($ / unit): $30.00 in the project, $40.00 in the program's "
         "catalogue."},
        {Priced, kAnswerYes, "$1,425", "$258,016", "(used in North Slope)"},
        {Removed, kAnswerNo, "missing", "missing", "(used in North Slope) is not in the program's catalogue."},
        {Removed, kAnswerYes, "$1,425", "$258,016", "(used in North Slope) is not in the program's catalogue."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.change) + " " + std::to_string(c.answer));
        Planner pl;
        CollectingSink sink;
        std::vector<NTPProductRec> ntp = parseNTPCatalogue(bkftest::readFile(bkftest::programFolder() + "ntp.dat"),
                                                           sink);
        ASSERT_GT(ntp.size(), pi);
        const NTPProductRec shipped = ntp[pi];
        ASSERT_EQ(shipped.Price[1], Money::fromUnits(30));
        if (c.change == Priced) ntp[pi].Price[1] = Money::fromUnits(40);
        if (c.change == Removed) ntp.resize(pi);
        fs::create_directories(pl.home.file("data"));
        bkftest::writeFile(pl.home.file("data/ntp.dat"), serializeNTPCatalogue(ntp));
        ASSERT_TRUE(pl.start());
        const Money stored = file.ntpSlot(north, 0).NetTotal;
        pl.ui.boxes.clear();
        pl.ui.answers = {c.answer};
        ASSERT_TRUE(pl.main.LoadFile(shippedSample(), "Sample Woodlot.BKF"));
        if (!c.named) {
            EXPECT_TRUE(pl.ui.boxes.empty()) << pl.ui.boxes[0].text;
        } else {
            ASSERT_EQ(pl.ui.boxes.size(), 1u);
            EXPECT_EQ(pl.ui.boxes[0].title, "Products of this project");
            EXPECT_EQ(pl.ui.boxes[0].buttons, MsgButtons::YesNo);
            EXPECT_NE(pl.ui.boxes[0].text.find("Product " + std::to_string(p) + " \"" + TrimFixStr(shipped.Name) +
                                               "\" " + c.named),
                      std::string::npos)
                << pl.ui.boxes[0].text;
        }
        const SummaryGrid& g = pl.main.grid;
        EXPECT_EQ(pl.cell(g.rowNTPTotal(), north + 2), c.northProfit);
        EXPECT_EQ(pl.cell(g.rowTotalProfit(), 2), c.totalProfit);
        // A product kept missing keeps the slot's figures as the file holds them.
        if (c.change == Removed && c.answer == kAnswerNo) {
            EXPECT_EQ(pl.ws.ntpSlot(north, 0).Product, p);
            EXPECT_EQ(pl.ws.ntpSlot(north, 0).NetTotal, stored);
            EXPECT_EQ(pl.cell(g.rowNTPTotal(), 2), "missing");
            EXPECT_EQ(pl.cell(g.rowTotalProfit(), north + 2), "missing");
        }
    }
}

// The "Zone Changed" box as a whole, coast to interior, over three timber
// polygons whose species are set up here: a LOW-class unmanaged stand is
// named with both site indexes; a managed stand whose species has no
// managed model in the zone is named for its yield tables only; an
// unmanaged stand whose species has no price in the interior is not named
// (its form has no such species there). With nobody to name, the box holds
// the zone's sentences alone.
TEST(ZoneChange, TheBoxNamesEachFollowerWithBothFigures) {
    Planner pl;
    pl.startSample();
    Workspace& ws = pl.ws;
    // Species the polygon form finds by their code: the first alias of it.
    std::vector<std::pair<int, std::string>> found;
    for (const SpeciesAliasRec& a : ws.SpeciesAlias) {
        const std::string code = a.Code.trimmed();
        const bool first = std::none_of(found.begin(), found.end(), [&](const auto& f) { return f.second == code; });
        const bool fresh = std::none_of(found.begin(), found.end(),
                                        [&](const auto& f) { return f.first == a.SpeciesNo; });
        if (first && fresh && a.SpeciesNo >= 1 && a.SpeciesNo <= ws.SpeciesCount) found.emplace_back(a.SpeciesNo, code);
    }
    ASSERT_GE(found.size(), 3u);
    auto species = [&](std::size_t k) -> SpeciesRec& {
        return ws.SpeciesTable.at(static_cast<std::size_t>(found[k].first));
    };
    for (std::size_t k = 0; k < 3; ++k) {
        species(k).Price = {Money::fromDouble(20), Money::fromDouble(18)};
        species(k).GROVACode = "FD";
        species(k).SiteIndex = {30, 25, 24, 20, 18, 15, 12, 9};  // GOOD .. LOW, coast then interior
    }
    species(1).GROVACode = "-";     // no managed-stand model
    species(2).Price[1] = Money();  // not offered in the interior
    ws.CurProject.Interior = 1;
    const struct {
        const char* name;
        LandKind kind;
        int siteClass;
        float stored;
    } stands[] = {{"Low Bench", LandKind::Unmanaged, 4, 12},
                  {"Alder Flat", LandKind::Managed, 1, 30},
                  {"Dry Knoll", LandKind::Unmanaged, 1, 30}};
    for (int p = 1; p <= ws.PolyCount; ++p) {
        PolygonRec& poly = ws.Polygons[static_cast<std::size_t>(p)];
        if (p > 3) {
            poly.ManagementType = managementKind(LandKind::NoTimber);
            continue;
        }
        const auto& s = stands[p - 1];
        poly.Name.assign(appkit::cp1252FromFile(s.name));
        poly.ManagementType = managementKind(s.kind);
        if (s.kind == LandKind::Managed) {
            poly.GROVASpecies[0].assign(appkit::cp1252FromFile(found[static_cast<std::size_t>(p - 1)].second));
            poly.GROVASiteClass = static_cast<int16_t>(s.siteClass);
            poly.GROVASiteIndex = s.stored;
        } else {
            poly.MORVSpecies[0].assign(appkit::cp1252FromFile(found[static_cast<std::size_t>(p - 1)].second));
            poly.MORVSiteClass = static_cast<int16_t>(s.siteClass);
            poly.MORVSiteIndex = s.stored;
        }
        // The harvest costs as the interior's tables give them: they do not follow.
        const auto i = static_cast<std::size_t>(p);
        HarvestCostModel h(ws.PolyHarvCost[i], ws.ref, 1,
                           computeV(poly, ws.PolyCruise[i], ws.PolyCurve[i], ws.HarvestYears), poly.AreaHa);
        h.load();
        ws.PolyHarvCost[i] = h.rec();
    }
    const std::string zone =
        "The project's zone is now the interior (it was the coast). The grid and the report value the timber at the "
        "interior's selling prices.";
    EXPECT_EQ(zoneChangeText(0, 1, zoneFollowers(ws, 1, 0)),
              zone +
                  "\r\n\r\nThese polygons keep the figures worked out for the coast until their forms are next "
                  "confirmed with Done; until then the grid and the report value them as stored:"
                  "\r\n\r\nPolygon 1 \"Low Bench\": Site index 12, LOW gives 9 in the interior; its yield is worked "
                  "out again on it (Timber Land)."
                  "\r\n\r\nPolygon 2 \"Alder Flat\": Its yield is worked out again on the interior's yield tables "
                  "(Timber Land).");
    EXPECT_EQ(zoneChangeText(0, 1, {}), zone);
}
