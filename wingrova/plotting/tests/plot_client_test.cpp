// The plotting client against a recording link: graph set-up, the call
// sequences of curves, tables and stem maps, and the helpers of the plot
// dialogs. Expected numbers are worked by hand from the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "plot_client.h"
#include "recording_link.h"
#include "standsim.h"
#include "stem_map.h"

namespace {

// A recording link that refuses the data calls from the `refuseFrom`-th
// (0-based; never when -1) to before the `refuseTo`-th (-1: all after), as
// when Chartix goes part way through or turns one run away.
class RefusingLink : public RecordingPlotLink {
public:
    int refuseFrom = -1, refuseTo = -1;
    int Plot_AddData(int graph, const char* name, short count, const double* x, const double* y) override {
        const int call = dataCalls_++;
        if (refuseFrom >= 0 && call >= refuseFrom && (refuseTo < 0 || call < refuseTo)) {
            Log("Data refused");
            return 1;
        }
        return RecordingPlotLink::Plot_AddData(graph, name, count, x, y);
    }

private:
    int dataCalls_ = 0;
};

class PlotClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlotClientState();
        PlotSettings() = PlotClientSettings();
        PlotSettings().link = &link;
        PlotSettings().programFolder = "/opt/grova";
        Table_Precision = 1;
        Metric = 1;
        data = PlotCurveData();
    }
    void TearDown() override { PlotSettings() = PlotClientSettings(); }
    void Fill(std::initializer_list<double> ys) {
        data.count = 0;
        for (double y : ys) {
            data.x[data.count] = 10.0 * data.count;
            data.y[data.count] = y;
            ++data.count;
        }
    }
    RecordingPlotLink link;
    PlotCurveData data;
};

struct AxisCase {
    std::vector<double> y;
    float xFrom, xTo, xStep;
    double yFrom, yTo, yStep;
    int yDec;
    double xFromOut, xToOut, xStepOut;
};

TEST_F(PlotClientTest, ControlPacketAxes) {
    const AxisCase cases[] = {
        // 12.3..18.9: r = 18.9 from 0, step 2, 0..20.
        {{12.3, 15.0, 18.9}, 0, 100, 10, 0, 20, 2, 0, 0, 100, 10},
        // 0.2..0.45: r < 0.5, step 0.01, two decimals, 0..1.
        {{0.2, 0.45}, 0, 100, 10, 0, 1, 0.01, 2, 0, 100, 10},
        // all 0: yTo 1 (r = 1 < 3: step 0.1).
        {{0, 0}, 0, 100, 10, 0, 1, 0.1, 1, 0, 100, 10},
        // one row at 50: the x axis -50..150 by 100.
        {{4}, 50, 50, 10, 0, 4, 0.5 * 0 + 1, 0, -50, 150, 100},
        // 0..347: w = 10 (r <= 50 w), step 50, 0..350.
        {{120, 347}, 0, 200, 10, 0, 350, 50, 0, 0, 200, 10},
        // negatives: -12.5..3: r = 15.5, step 2; floor -13 -> -14; ceil 3 -> 4.
        {{-12.5, 3}, 0, 10, 1, -14, 4, 2, 0, 0, 10, 1},
        // values outside -25000..500000 are left out of the range.
        {{-30000, 2.5, 600000}, 0, 10, 1, 0, 3, 0.1, 1, 0, 10, 1},
        // a single x of 1234 widens by 10000.
        {{1}, 1234, 1234, 5, 0, 1, 0.1, 1, -8766, 11234, 10000},
    };
    for (const AxisCase& c : cases) {
        data.count = 0;
        for (double y : c.y) data.y[data.count++] = y;
        PlotControlPacket p;
        BuildPlotControlPacket(p, data, c.xFrom, c.xTo, c.xStep);
        SCOPED_TRACE(c.y.front());
        EXPECT_DOUBLE_EQ(p.yFrom, c.yFrom);
        EXPECT_DOUBLE_EQ(p.yTo, c.yTo);
        EXPECT_DOUBLE_EQ(p.yStep, c.yStep);
        EXPECT_EQ(p.yDecimals, c.yDec);
        EXPECT_DOUBLE_EQ(p.xFrom, c.xFromOut);
        EXPECT_DOUBLE_EQ(p.xTo, c.xToOut);
        EXPECT_DOUBLE_EQ(p.xStep, c.xStepOut);
        EXPECT_DOUBLE_EQ(p.xAxisAtY, p.yFrom);
        EXPECT_DOUBLE_EQ(p.yAxisAtX, p.xFrom);
        EXPECT_EQ(p.xDecimals, 1);
        EXPECT_EQ(p.tag, "**CONTROL PACKET**");
    }
}

TEST_F(PlotClientTest, AxisLabelModes) {
    struct Case {
        int mode;
        std::string yLabel, yUnits, want;
    } cases[] = {
        {0, "Vol. Merch 12.5+", "m3/ha", ""},
        {1, "Vol. Merch 12.5+", "m3/ha", "Vol. Merch 12.5+"},
        {2, "Vol. Merch 12.5+", "m3/ha", "m3/ha"},
        {3, "Vol. Merch 12.5+", "m3/ha", "Vol. Merch 12.5+ (m3/ha)"},
        {3, "Height m", "m", "Height m"},                                                 // already holds the units
        {3, "Vol. Merch 12.5+ Crop 250 Gross", "m3/ha", "Vol. Merch 12.5+ Crop 250 Gr"},  // cut to 28
    };
    for (const Case& c : cases) {
        data.yLabel = c.yLabel;
        data.yUnits = c.yUnits;
        ApplyAxisLabelMode(data, c.mode);
        EXPECT_EQ(data.yLabel, c.want) << c.mode;
    }
}

TEST_F(PlotClientTest, TwoCurvesIntoOneGraphThenAnUpdate) {
    Fill({12.3, 18.9});
    data.title = "Vol. Merch 12.5+(0)";
    data.xUnits = "yr";
    data.yUnits = "m3/ha";
    data.xLabel = "GROVA Age";
    data.yLabel = "Vol. Merch 12.5+";
    SentCurve a;
    a.name = "Vol. Merch 12.5+(0)";
    ASSERT_TRUE(SendCurveToPlot(data, 0, 100, 10, 0, &a, false));
    EXPECT_EQ(a.graph, 0);
    SentCurve b;
    b.graph = a.graph;  // later curves take the first one's graph
    b.name = "DBHg(1)";
    b.styleFlags = 1;
    data.title = "DBHg(1)";
    ASSERT_TRUE(SendCurveToPlot(data, 0, 100, 10, 1, &b, false));
    const std::vector<std::string> want = {
        "GetVersion",
        "GraphWithTitle \"GROVA Version 3.2 (1)\"",
        "Attributes 0 \"\" x 0..100/10 y 0..20/2 dec 1 0",
        "Exists 0 \"Vol. Merch 12.5+(0)\"",
        "Curve 0 \"Vol. Merch 12.5+(0)\" \"Vol. Merch 12.5+\" \"yr\" \"m3/ha\" \"GROVA Age\" \"Vol. Merch 12.5+\" 1",
        "Data 0 \"Vol. Merch 12.5+(0)\" 2",
        "GetVersion",
        "Attributes 0 \"\" x 0..100/10 y 0..20/2 dec 1 0",
        "Exists 0 \"DBHg(1)\"",
        "Curve 0 \"DBHg(1)\" \"DBHg\" \"yr\" \"m3/ha\" \"GROVA Age\" \"Vol. Merch 12.5+\" 3",
        "Data 0 \"DBHg(1)\" 2",
    };
    EXPECT_EQ(link.calls, want);
    EXPECT_EQ(PlotGraphTable(), std::vector<int>{0});
    // The update clears the points and re-declares with no texts but labels.
    link.calls.clear();
    Fill({1, 2, 3});
    ASSERT_TRUE(SendCurveToPlot(data, 0, 100, 10, 0, &a, true));
    const std::vector<std::string> update = {
        "Clear 0 \"Vol. Merch 12.5+(0)\"",
        "Curve 0 \"Vol. Merch 12.5+(0)\" null null null \"GROVA Age\" \"Vol. Merch 12.5+\" 1",
        "Data 0 \"Vol. Merch 12.5+(0)\" 3",
    };
    EXPECT_EQ(link.calls, update);
    EXPECT_EQ((link.points[{0, "Vol. Merch 12.5+(0)"}].size()), 3u);
}

TEST_F(PlotClientTest, AGraphThatCannotBeSetUpGetsNothing) {
    Fill({1});
    data.title = "x(0)";
    link.attributesResult = 1;
    SentCurve a;
    a.name = "x(0)";
    EXPECT_FALSE(SendCurveToPlot(data, 0, 10, 1, 0, &a, false));
    EXPECT_TRUE(link.Calls("Curve").empty());
    EXPECT_TRUE(link.Calls("Data").empty());
    // Chartix gone: no graph, nothing sent, a fresh init tried once.
    link.calls.clear();
    link.attributesResult = 0;
    link.answering = false;
    SentCurve b;
    b.name = "y(1)";
    EXPECT_FALSE(SendCurveToPlot(data, 0, 10, 1, 0, &b, false));
    EXPECT_EQ(link.Calls("Init"), std::vector<std::string>{"Init \"/opt/grova\""});
    EXPECT_EQ(b.graph, -1);
    EXPECT_TRUE(link.Calls("Data").empty());
}

TEST_F(PlotClientTest, TablesGoToTheWindowTitlesGraph) {
    Fill({5, 6});
    data.title = "Dead Trees";
    EXPECT_EQ(SendTableToPlot(data, 0, 100, 10, 0), 1);
    data.title = kSameCurveMarker;
    EXPECT_EQ(SendTableToPlot(data, 0, 100, 10, 0), 1);
    data.title = "Snags at Age  50.0";
    EXPECT_EQ(SendTableToPlot(data, 0, 100, 10, 2), 1);
    const std::vector<std::string> want = {
        "Init \"/opt/grova\"",
        "GraphWithTitle \"GROVA Version 3.2\"",
        "Attributes 0 \"\" x 0..100/10 y 0..6/1 dec 1 0",
        "Curve 0 \"Dead Trees0\" \"Dead Trees\" \"\" \"\" \"\" \"\" 1",
        "Data 0 \"Dead Trees0\" 2",
        "GraphTitle 0",
        "Attributes 0 \"\" x 0..100/10 y 0..6/1 dec 1 0",
        "Data 0 \"Dead Trees0\" 2",
        "GraphTitle 0",
        "Attributes 0 \"\" x 0..100/10 y 0..6/1 dec 1 0",
        "Curve 0 \"Snags at Age  50.01\" \"Snags at Age  50.0\" \"\" \"\" \"\" \"\" 2",
        "Data 0 \"Snags at Age  50.01\" 2",
    };
    EXPECT_EQ(link.calls, want);
    EXPECT_EQ((link.points[{0, "Dead Trees0"}].size()), 4u);
    // The graph was renamed: a new one of the window title.
    link.titles[0] = "Renamed";
    link.calls.clear();
    data.title = "Dead Trees";
    SendTableToPlot(data, 0, 100, 10, 0);
    EXPECT_EQ(link.Calls("GraphWithTitle"), std::vector<std::string>{"GraphWithTitle \"GROVA Version 3.2\""});
    EXPECT_EQ(PlotGraphTable(), (std::vector<int>{0, 1}));
}

// A table's curve whose points Chartix refuses is not said delivered; the
// next one, which it takes, is.
TEST_F(PlotClientTest, ATableCurveChartixRefusesIsNotDelivered) {
    RefusingLink refusing;
    refusing.refuseFrom = 0;
    refusing.refuseTo = 1;
    PlotSettings().link = &refusing;
    Fill({5, 6});
    data.title = "Dead Trees";
    EXPECT_EQ(SendTableToPlot(data, 0, 100, 10, 0), 0);
    data.title = "Snags at Age  50.0";
    EXPECT_EQ(SendTableToPlot(data, 0, 100, 10, 0), 1);
    EXPECT_EQ(refusing.Calls("Data"), (std::vector<std::string>{"Data refused", "Data 0 \"Snags at Age  50.01\" 2"}));
}

TEST_F(PlotClientTest, ANewGraphWhenTheTitleIsRefused) {
    link.titles = {};
    // A first table whose window-title graph cannot be had gets "%s (%d)".
    struct Refusing : RecordingPlotLink {
        int Plot_GetGraphWithTitle(PlotAppContext a, const char* t) override {
            if (std::strcmp(t, "GROVA Version 3.2") == 0) {
                Log("refused");
                return -1;
            }
            return RecordingPlotLink::Plot_GetGraphWithTitle(a, t);
        }
    } refusing;
    PlotSettings().link = &refusing;
    Fill({1});
    data.title = "t";
    SendTableToPlot(data, 0, 1, 1, 0);
    EXPECT_EQ(refusing.titles, std::vector<std::string>{"GROVA Version 3.2 (1)"});
    EXPECT_EQ(refusing.Calls("Data"), std::vector<std::string>{"Data 0 \"t0\" 1"});
}

// Another copy of the program already holds "(1)" and "(3)": a new graph
// of either kind gets a title none of the open graphs has, never theirs.
TEST_F(PlotClientTest, ANewGraphTakesATitleNoOpenGraphHas) {
    link.titles = {"GROVA Version 3.2 (1)", "GROVA Version 3.2 (3)", "GROVA Version 3.2"};
    Fill({1, 2});
    data.title = "a(0)";
    SentCurve a;
    a.name = "a(0)";
    ASSERT_TRUE(SendCurveToPlot(data, 0, 10, 1, 0, &a, false));
    EXPECT_EQ(a.graph, 3);
    SentCurve b;
    b.name = "b(1)";
    data.title = "b(1)";
    ASSERT_TRUE(SendCurveToPlot(data, 0, 10, 1, 0, &b, false));
    EXPECT_EQ(b.graph, 4);
    EXPECT_EQ(link.Calls("GraphWithTitle"), (std::vector<std::string>{"GraphWithTitle \"GROVA Version 3.2 (2)\"",
                                                                      "GraphWithTitle \"GROVA Version 3.2 (4)\""}));
    // A table of another scale than the window title's graph holds.
    ResetPlotClientState();
    link.calls.clear();
    link.titles = {"GROVA Version 3.2", "GROVA Version 3.2 (1)"};
    Fill({1, 2});
    data.title = "small";
    SendTableToPlot(data, 0, 10, 1, 0);
    Fill({1000, 2000});
    data.title = "large";
    SendTableToPlot(data, 0, 10, 1, 0);
    EXPECT_EQ(link.Calls("GraphWithTitle"), (std::vector<std::string>{"GraphWithTitle \"GROVA Version 3.2\"",
                                                                      "GraphWithTitle \"GROVA Version 3.2 (2)\""}));
    EXPECT_TRUE(link.curves.count({2, "large1"}));
}

// A record with the species given as {code, comp, regen}.
struct StandSpec {
    const char* code;
    float comp;
    char regen;
};
std::unique_ptr<Document_Output_Tables> Stand(float est, char regenType, std::initializer_list<StandSpec> species) {
    auto rec = std::make_unique<Document_Output_Tables>();
    std::memset(static_cast<void*>(&rec->input), 0, sizeof rec->input);
    rec->input.Est = est;
    rec->input.regen_type = regenType;
    int i = 0;
    for (const StandSpec& s : species) {
        std::memcpy(rec->input.species[i].code, s.code, std::strlen(s.code));
        rec->input.species[i].comp = s.comp;
        rec->input.species[i].regen = s.regen;
        ++i;
    }
    rec->input.num_species = static_cast<int16_t>(i);
    return rec;
}

TEST_F(PlotClientTest, StemMapOfPlantedTreesGoesInRunsOf300) {
    // 625 trees/ha: spacing 4 m, 25 x 25 = 625 trees laid on 100 m.
    auto rec = Stand(625, 'P', {{"FD", 100, 'P'}});
    SentCurve curve;
    curve.name = "Stem Map(0)";
    curve.styleFlags = 1;
    curve.position = -1;
    data.title = "Stem Map(0)";
    std::string message;
    ASSERT_EQ(PlotStemMap(*rec, curve, data, &message), StemMapOutcome::Drawn);
    EXPECT_EQ(link.Calls("Data"),
              (std::vector<std::string>{"Data 0 \"Stem Plot [FD]\" 300", "Data 0 \"Stem Plot [FD]\" 300",
                                        "Data 0 \"Stem Plot [FD]\" 25"}));
    // One curve declared, with the method and density in its title.
    EXPECT_EQ(link.Calls("Curve"),
              std::vector<std::string>{"Curve 0 \"Stem Plot [FD]\" \"Stem Map FD  Regen. Method: Planted  Initial "
                                       "Density: 625\" \"m\" \"m\" \"x (m)\" \"y (m)\" 3"});
    // Redrawing off after the first full run, restored after the last.
    const std::vector<std::string>& c = link.calls;
    auto at = [&](const std::string& s, size_t from = 0) {
        for (size_t i = from; i < c.size(); ++i)
            if (c[i] == s) return i;
        return c.size();
    };
    const size_t firstData = at("Data 0 \"Stem Plot [FD]\" 300");
    const size_t off = at("Redraw 0 0");
    const size_t last = at("Data 0 \"Stem Plot [FD]\" 25");
    const size_t on = at("Redraw 0 1");
    EXPECT_LT(firstData, off);
    EXPECT_LT(off, last);
    EXPECT_LT(last, on);
    EXPECT_EQ(link.Calls("Redraw").size(), 2u);
    // 625 distinct points in 0..100 m; the name and title are back.
    const auto& pts = link.points[{0, "Stem Plot [FD]"}];
    ASSERT_EQ(pts.size(), 625u);
    std::set<std::pair<double, double>> distinct(pts.begin(), pts.end());
    EXPECT_EQ(distinct.size(), 625u);
    for (const auto& p : pts) {
        EXPECT_GT(p.first, 0);
        EXPECT_LE(p.first, 100);
    }
    EXPECT_EQ(curve.name, "Stem Map(0)");
    EXPECT_EQ(data.title, "Stem Map(0)");
    EXPECT_EQ(link.Calls("Attributes").front(), "Attributes 0 \"\" x 0..100/10 y 0..100/10 dec 1 0");

    // Drawn again into the same graph: the species' old points go first.
    link.calls.clear();
    ASSERT_EQ(PlotStemMap(*rec, curve, data, &message), StemMapOutcome::Drawn);
    EXPECT_EQ(link.Calls("Clear"), std::vector<std::string>{"Clear 0 \"Stem Plot [FD]\""});
    EXPECT_EQ((link.points[{0, "Stem Plot [FD]"}].size()), 625u);
}

TEST_F(PlotClientTest, StemMapOfNaturalAndClumpedSpecies) {
    // 200 natural trees of PL and 6 clumped of SW (fewer than ten: one
    // clump), 64 planted of FD (12.5 m spacing), 50 of BL taking the stand's
    // method: no species reaches 300 points.
    auto rec = Stand(1000, 'N', {{"PL", 20, 'N'}, {"SW", 0.6f, 'C'}, {"FD", 6.4f, 'P'}, {"BL", 5, ' '}});
    SentCurve curve;
    curve.name = "UnNamed";
    curve.styleFlags = 1;
    curve.position = -1;
    std::string message;
    ASSERT_EQ(PlotStemMap(*rec, curve, data, &message), StemMapOutcome::Drawn);
    EXPECT_EQ(link.Calls("Data"),
              (std::vector<std::string>{"Data 0 \"Stem Plot [FD]\" 64", "Data 0 \"Stem Plot [PL]\" 200",
                                        "Data 0 \"Stem Plot [SW]\" 6", "Data 0 \"Stem Plot [BL]\" 50"}));
    EXPECT_TRUE(link.Calls("Redraw").empty());
    EXPECT_EQ(link.Calls("Curve")[2],
              "Curve 0 \"Stem Plot [SW]\" \"Stem Map SW  Regen. Method: Clumped  Initial Density: 6\" \"m\" \"m\" "
              "\"x (m)\" \"y (m)\" 3");
    EXPECT_EQ(curve.name, "UnNamed");
}

TEST_F(PlotClientTest, StemMapDensityLimits) {
    EXPECT_DOUBLE_EQ(StemMapMostTrees(), 2241250.0);
    int side = 0;
    float trees = 0;
    StemMapSide(2000000, &side, &trees);
    EXPECT_EQ(side, 9);  // 100 * sqrt(16300 / 2,000,000) = 9.03
    EXPECT_EQ(trees, 16299);
    StemMapSide(1600, &side, &trees);
    EXPECT_EQ(side, 100);
    EXPECT_EQ(trees, 1600);
    auto dense = Stand(2500000, 'P', {{"PL", 100, 'P'}});
    SentCurve curve;
    std::string message;
    EXPECT_EQ(PlotStemMap(*dense, curve, data, &message), StemMapOutcome::TooDense);
    EXPECT_EQ(message, "GROVA cannot plot more than 2241250 trees.");
    EXPECT_TRUE(link.calls.empty());
    // The densest stand drawn: 9 m square, step 5, all trees on it.
    auto full = Stand(2000000, 'P', {{"PL", 100, 'P'}});
    ASSERT_EQ(PlotStemMap(*full, curve, data, &message), StemMapOutcome::Drawn);
    EXPECT_EQ(link.Calls("Attributes").front().substr(0, 27), "Attributes 0 \"\" x 0..9/5 y ");
    size_t points = 0;
    for (const auto& [key, pts] : link.points) points += pts.size();
    EXPECT_GT(points, 15000u);
    EXPECT_LE(points, 16299u);
}

// A stem map the plotting program does not take whole is said, naming the
// species' curves whose points did not all arrive; one taken whole is not.
TEST_F(PlotClientTest, AStemMapNotTakenNamesTheSpeciesNotPlotted) {
    const std::string why =
        "The stem map could not be delivered whole to Chartix: it is not running and could not be started, or it "
        "refused points of the ";
    // 625 planted FD and 625 natural PL, each in runs of 300, 300 and 25.
    auto rec = Stand(1250, 'P', {{"FD", 50, 'P'}, {"PL", 50, 'N'}});
    const struct {
        const char* what;
        bool answering;            // Chartix answers for graphs and curves
        int refuseFrom, refuseTo;  // the data runs refused (see RefusingLink)
        StemMapOutcome outcome;
        std::string message;
    } cases[] = {
        {"taken whole", true, -1, -1, StemMapOutcome::Drawn, ""},
        {"no plotting program", false, -1, -1, StemMapOutcome::NotDelivered,
         why + "curves \"Stem Plot [FD]\", \"Stem Plot [PL]\". Their trees are not all plotted."},
        // Gone after the first two runs of FD: its last run and PL are lost.
        {"gone part way", true, 2, -1, StemMapOutcome::NotDelivered,
         why + "curves \"Stem Plot [FD]\", \"Stem Plot [PL]\". Their trees are not all plotted."},
        // Gone after FD's three runs: only PL is lost.
        {"gone before the second species", true, 3, -1, StemMapOutcome::NotDelivered,
         why + "curve \"Stem Plot [PL]\". Its trees are not all plotted."},
        // FD's last run turned away, PL taken whole: only FD is named.
        {"one run turned away", true, 2, 3, StemMapOutcome::NotDelivered,
         why + "curve \"Stem Plot [FD]\". Its trees are not all plotted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPlotClientState();
        RefusingLink refusing;
        refusing.answering = c.answering;
        refusing.refuseFrom = c.refuseFrom;
        refusing.refuseTo = c.refuseTo;
        PlotSettings().link = &refusing;
        SentCurve curve;
        curve.name = "UnNamed";
        curve.styleFlags = 1;
        curve.position = -1;
        std::string message;
        EXPECT_EQ(PlotStemMap(*rec, curve, data, &message), c.outcome);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(curve.name, "UnNamed");
    }
}

TEST_F(PlotClientTest, StemMapInFeetWhenImperial) {
    Metric = 0;
    auto rec = Stand(100, 'N', {{"PL", 100, 'N'}});
    SentCurve curve;
    std::string message;
    ASSERT_EQ(PlotStemMap(*rec, curve, data, &message), StemMapOutcome::Drawn);
    Metric = 1;
    // 328 ft side, step 35: ((int)(32.8 - 0.6) / 5 + 1) * 5.
    EXPECT_EQ(link.Calls("Attributes").front().substr(0, 30), "Attributes 0 \"\" x 0..328/35 y ");
    for (const auto& p : link.points[{0, "Stem Plot [PL]"}]) EXPECT_LE(p.first, 328.01);
}

TEST(PlotDialogHelpers, CropNamesStemMapNamesAndLookups) {
    InRcd in;
    std::memset(static_cast<void*>(&in), 0, sizeof in);
    in.num_crop_trees = 2;
    in.crop_trees[0] = 250;
    in.crop_trees[1] = 400;
    in.crop_tree_columns[2][0] = 1;
    in.crop_tree_columns[2][1] = 0;
    in.crop_tree_columns[0][0] = 0;
    in.crop_tree_columns[0][1] = 77;  // damaged: held to 0..4
    std::vector<std::string> names = {"Vol. Merch 12.5+ Crop", "Basal Area 12.5+ Crop", "Vol. Merch 12.5+ Crop",
                                      "Basal Area 12.5+ Crop", "Vol. Merch 12.5+ Crop", "Stem Map"};
    DecorateCropNames(names, in);
    EXPECT_EQ(names, (std::vector<std::string>{"Vol. Merch 12.5+ Crop 400", "Basal Area 12.5+ Crop 250",
                                               "Vol. Merch 12.5+ Crop 250", "Basal Area 12.5+ Crop 0",
                                               "Vol. Merch 12.5+ Crop", "Stem Map"}));
    EXPECT_EQ(StemMapCurveName("Stem Map", 'P', 1600),
              "Stem Map    Regen. Method: Planted        Initial Density: 1600");
    EXPECT_EQ(StemMapCurveName("Stem Map", 'C', 900.4f),
              "Stem Map    Regen. Method: Clumped      Initial Density: 900");
    EXPECT_EQ(StemMapCurveName("Stem Map", 'N', 0), "Stem Map    Regen. Method: Natural        Initial Density: 0");
    const std::vector<std::string> list = {"Age", "Vol. Merch 12.5+", "DBHg", "Vol. Merch 12.5+", "Vol."};
    EXPECT_EQ(NameIndexForOccurrence(list, "Vol. Merch 12.5+", 0), 1);
    EXPECT_EQ(NameIndexForOccurrence(list, "Vol. Merch 12.5+", 1), 3);
    EXPECT_EQ(NameIndexForOccurrence(list, "Vol. Merch 12.5+", 2), -1);
    EXPECT_EQ(FindTypedVariable(list, "Vol."), 4);    // exact before prefix
    EXPECT_EQ(FindTypedVariable(list, "Vol. M"), 1);  // first prefix
    EXPECT_EQ(FindTypedVariable(list, "x"), -1);
    EXPECT_EQ(AxisLabelModeOf(true, true), 3);
    EXPECT_EQ(AxisLabelModeOf(false, true), 2);
}

}  // namespace

// A volume of 0-700 and an MAI of 0-10: ten times apart and more.
TEST_F(PlotClientTest, CurvesOfAnotherScaleKeepEveryPointOnTheChart) {
    EXPECT_FALSE(SameYScale({0, 700}, {0, 10}));
    EXPECT_TRUE(SameYScale({0, 700}, {0, 80}));
    EXPECT_TRUE(SameYScale({0, 0}, {0, 0.5}));

    // Two curves sent into one graph: its axis covers both (0-700 by 100:
    // 700 <= 10 x 100), not the last one alone (0-10 by 1).
    Fill({300, 700});
    data.title = "Volume(0)";
    SentCurve a;
    a.name = "Volume(0)";
    ASSERT_TRUE(SendCurveToPlot(data, 0, 100, 10, 0, &a, false));
    Fill({4, 10});
    data.title = "MAI(1)";
    SentCurve b;
    b.graph = a.graph;
    b.name = "MAI(1)";
    ASSERT_TRUE(SendCurveToPlot(data, 0, 100, 10, 0, &b, false));
    EXPECT_EQ(link.Calls("Attributes"),
              (std::vector<std::string>{"Attributes 0 \"\" x 0..100/10 y 0..700/100 dec 1 0",
                                        "Attributes 0 \"\" x 0..100/10 y 0..700/100 dec 1 0"}));

    // Tables: an MAI after a volume goes into a graph of its own; a second
    // volume table joins the first, whose axis then covers both (0-900 by
    // 100); a third MAI joins the other MAI's graph.
    link.calls.clear();
    Fill({300, 700});
    data.title = "Volume";
    SendTableToPlot(data, 0, 100, 10, 0);
    Fill({4, 10});
    data.title = "MAI";
    SendTableToPlot(data, 0, 100, 10, 0);
    Fill({200, 900});
    data.title = "Volume 12.5+";
    SendTableToPlot(data, 0, 100, 10, 0);
    Fill({3, 6});
    data.title = "MAI 12.5+";
    SendTableToPlot(data, 0, 100, 10, 0);
    // (The curves above made "GROVA Version 3.2 (1)".)
    EXPECT_EQ(link.Calls("GraphWithTitle"), (std::vector<std::string>{"GraphWithTitle \"GROVA Version 3.2\"",
                                                                      "GraphWithTitle \"GROVA Version 3.2 (2)\""}));
    const std::vector<std::string> curves = {
        "Curve 1 \"Volume0\" \"Volume\" \"\" \"\" \"\" \"\" 1",
        "Curve 2 \"MAI1\" \"MAI\" \"\" \"\" \"\" \"\" 1",
        "Curve 1 \"Volume 12.5+2\" \"Volume 12.5+\" \"\" \"\" \"\" \"\" 1",
        "Curve 2 \"MAI 12.5+3\" \"MAI 12.5+\" \"\" \"\" \"\" \"\" 1",
    };
    EXPECT_EQ(link.Calls("Curve"), curves);
    const std::vector<std::string> attributes = link.Calls("Attributes");
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(attributes[2], "Attributes 1 \"\" x 0..100/10 y 0..900/100 dec 1 0");
    EXPECT_EQ(attributes[3], "Attributes 2 \"\" x 0..100/10 y 0..10/1 dec 1 0");
}

namespace {

// A plot's wait for Chartix, question by question (box after 400 ms, limit
// 4000 ms): the box comes up once a call is late, a call past the limit
// ends the wait and every later call stops before it sends, a Cancel ends
// it at once, and a start (-1) is timed only for its box.
TEST(PlotWaitRuleTest, QuestionByQuestion) {
    using Step = PlotWaitRule::Step;
    struct Ask {
        int waited;
        bool cancelled;
        long long now;
        Step step;
        PlotWaitEnd end;
    };
    const PlotWaitEnd A = PlotWaitEnd::Answered, N = PlotWaitEnd::NoAnswer, C = PlotWaitEnd::Cancelled;
    const struct Case {
        const char* what;
        std::vector<Ask> asks;
    } cases[] = {
        {"answered in time",
         {{0, false, 0, Step::Wait, A}, {399, false, 399, Step::Wait, A}, {0, false, 400, Step::Wait, A}}},
        {"late, then past the limit; the next call sends nothing",
         {{0, false, 0, Step::Wait, A},
          {400, false, 400, Step::ShowBox, A},
          {3999, false, 3999, Step::ShowBox, A},
          {4000, false, 4000, Step::Stop, N},
          {0, false, 4001, Step::Stop, N}}},
        {"cancelled in the box",
         {{500, false, 500, Step::ShowBox, A}, {525, true, 525, Step::Stop, C}, {0, false, 600, Step::Stop, C}}},
        {"a start: its box after 400 ms of it, never its limit",
         {{-1, false, 1000, Step::Wait, A},
          {-1, false, 1399, Step::Wait, A},
          {0, false, 1400, Step::Wait, A},
          {-1, false, 1400, Step::ShowBox, A},
          {-1, false, 20000, Step::ShowBox, A}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotWaitRule rule(400, 4000);
        for (size_t i = 0; i < c.asks.size(); ++i) {
            const Ask& a = c.asks[i];
            EXPECT_EQ(rule.Next(a.waited, a.cancelled, a.now), a.step) << i;
            EXPECT_EQ(rule.End(), a.end) << i;
        }
    }
}

}  // namespace
