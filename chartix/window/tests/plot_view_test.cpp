// The graph view under the offscreen platform: the rendered picture of a
// known plot checked at chosen pixels (axes, a tick, a point, a bar, a line
// cut at the box, the legend's samples), partial redraws onto the backing
// picture, the first point curve, and the print-out stretched over a page.
#include <gtest/gtest.h>

#include <QImage>

#include "akprint.h"
#include "aktesting.h"
#include "graph_painter.h"
#include "plot_view.h"

#include <QPainter>

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 127, 0), kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

std::vector<double> Fill(std::initializer_list<double> v) { return v; }

// A plot in a 570 x 430 view: 2 px per x unit, 0.25 px per y unit; the box
// spans x 50..550 and y 50..300. Curves in draw order: a black line, blue
// bars, green points.
class GraphViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        graph::ForgetLastDrawn();
        doc.InitDoc();
        view = std::make_unique<TPlotView>(doc);
        view->resize(570, 430);
        Plot& plot = doc.plot();
        plot.pointCurveSeen = 1;  // no automatic Force Scales here
        plot.options.showGridlines = 1;
    }
    void TearDown() override { view.reset(); }

    PlotCurve* Add(const std::string& name, uint16_t style, int16_t colour, std::vector<double> x,
                   std::vector<double> y) {
        PlotDocument& core = doc.core();
        EXPECT_TRUE(core.DefineCurve(name, name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, style, true));
        PlotCurve* c = doc.plot().FindCurve(name);
        c->colour = colour;
        EXPECT_TRUE(core.AppendCurveRun(name, x.size(), x.data(), y.data()));
        return c;
    }
    void AddThree() {
        Add("line", kStyleLine, 0, Fill({10, 60, 300}), Fill({820, 820, 820}));
        Add("bars", kStyleBar, 1, Fill({200}), Fill({400}));
        Add("points", kStylePoint, 3, Fill({110}), Fill({620}));
    }

    TPlotDocument doc;
    std::unique_ptr<TPlotView> view;
};

}  // namespace

TEST_F(GraphViewTest, KnownPlotAtChosenPixels) {
    AddThree();
    const QImage& img = view->Picture();
    ASSERT_EQ(img.size(), QSize(570, 430));
    // The clear leaves a black frame round white.
    EXPECT_EQ(At(img, 0, 0), kBlack);
    EXPECT_EQ(At(img, 569, 429), kBlack);
    EXPECT_EQ(At(img, 10, 10), kWhite);
    // Axes in red: X at py 300 from px 50 to 550, Y at px 50 from py 50 to 300.
    EXPECT_EQ(At(img, 320, 300), kRed);
    EXPECT_EQ(At(img, 50, 120), kRed);
    EXPECT_EQ(At(img, 50, 50), kRed);
    // A tick at x = 50 (px 150) reaches 4 px above and below the axis.
    EXPECT_EQ(At(img, 150, 296), kRed);
    EXPECT_EQ(At(img, 150, 304), kRed);
    EXPECT_EQ(At(img, 150, 292), kWhite);
    EXPECT_EQ(At(img, 151, 297), kWhite);
    // Point (110, 620) -> (270, 145): a 3 x 3 square, nothing around it.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) EXPECT_EQ(At(img, 270 + dx, 145 + dy), kGreen) << dx << dy;
    EXPECT_EQ(At(img, 268, 145), kWhite);
    EXPECT_EQ(At(img, 272, 145), kWhite);
    EXPECT_EQ(At(img, 270, 143), kWhite);
    EXPECT_EQ(At(img, 270, 147), kWhite);
    // Bar (200, 400): px 450, 12 px wide (444..455) from py 200 down to the axis.
    EXPECT_EQ(At(img, 450, 260), kBlue);
    EXPECT_EQ(At(img, 444, 260), kBlue);
    EXPECT_EQ(At(img, 455, 260), kBlue);
    EXPECT_EQ(At(img, 443, 260), kWhite);
    EXPECT_EQ(At(img, 456, 260), kWhite);
    EXPECT_EQ(At(img, 450, 200), kBlue);
    EXPECT_EQ(At(img, 450, 199), kWhite);
    EXPECT_EQ(At(img, 450, 299), kBlue);
    // Line at y 820 (py 95) from x 10 (px 70), cut at the box's right edge.
    EXPECT_EQ(At(img, 120, 95), kBlack);
    EXPECT_EQ(At(img, 500, 95), kBlack);
    EXPECT_EQ(At(img, 555, 95), kWhite);
    EXPECT_EQ(At(img, 68, 95), kWhite);
    // Legend: places 0, 1, 2 in column 0 (cx 10), rows from py 340 by 20.
    EXPECT_EQ(At(img, 20, 350), kBlack);  // line sample
    EXPECT_EQ(At(img, 19, 370), kBlue);   // bar sample
    EXPECT_EQ(At(img, 20, 390), kGreen);  // point sample
    EXPECT_EQ(At(img, 20, 400), kWhite);
}

TEST_F(GraphViewTest, EmptyPlotDrawsNothing) {
    doc.plot().title = "Nothing yet";
    const QImage& img = view->Picture();
    for (QPoint p : {QPoint(0, 0), QPoint(50, 200), QPoint(285, 10), QPoint(300, 300)})
        EXPECT_EQ(At(img, p.x(), p.y()), kWhite) << p.x() << "," << p.y();
}

// A plot whose X axis runs backwards (read from a file as it stands)
// shows its title, its legend and, where the graph would be, why nothing
// else is drawn; no tick, no axis and no curve. Put right, it draws.
TEST_F(GraphViewTest, AxesThatCannotBeDrawnAreSaidInTheWindow) {
    AddThree();
    doc.plot().title = "Backwards";
    doc.plot().liveAxes.xFrom = 250;
    doc.plot().liveAxes.xTo = 0;
    QImage img(570, 430, QImage::Format_RGB32);
    std::vector<DrawnText> log;
    {
        QPainter p(&img);
        GraphPainter gp(p, doc.plot(), DrawSurface{570, 430, false, true});
        gp.SetTextLog(&log);
        gp.DrawGraph(0, true);
    }
    std::vector<std::pair<DrawnText::Kind, std::string>> said;
    for (const DrawnText& t : log) {
        said.emplace_back(t.kind, t.text.toStdString());
        EXPECT_GE(t.box.left(), 0);
        EXPECT_LE(t.box.right(), 569);
    }
    EXPECT_EQ(said, (std::vector<std::pair<DrawnText::Kind, std::string>>{
                        {DrawnText::Title, "Backwards"},
                        {DrawnText::Legend, "line"},
                        {DrawnText::Legend, "bars"},
                        {DrawnText::Legend, "points"},
                        {DrawnText::Note,
                         "Nothing is drawn: the X-Axis runs backwards, from 250 to 0. Set the axes "
                         "with Options, Set Title and Axes."}}));
    // The note lies over the graph box (y 50 .. 300), not over the legend.
    EXPECT_GE(log.back().box.top(), 50);
    EXPECT_LE(log.back().box.bottom(), 300);
    // No axis and no curve: the place of the Y axis and of the bar is white.
    EXPECT_EQ(At(img, 50, 120), kWhite);
    EXPECT_EQ(At(img, 450, 260), kWhite);
    EXPECT_EQ(At(img, 19, 370), kBlue);  // the bar's legend sample
    doc.plot().liveAxes.xFrom = 0;
    doc.plot().liveAxes.xTo = 250;
    view->Invalidate();
    EXPECT_EQ(At(view->Picture(), 450, 260), kBlue);
}

TEST_F(GraphViewTest, HiddenCurvesTakeNoLegendPlaceAndBarsCloseUp) {
    AddThree();
    PlotCurve* bars2 = Add("bars2", kStyleBar, 4, Fill({200}), Fill({400}));
    QImage two = view->Picture();
    // Two bar curves: -6 and +6 around px 450.
    EXPECT_EQ(At(two, 438, 260), kBlue);
    EXPECT_EQ(At(two, 449, 260), kBlue);
    EXPECT_EQ(At(two, 450, 260), QColor(255, 0, 255));
    EXPECT_EQ(At(two, 461, 260), QColor(255, 0, 255));
    // Hiding the line: the bars move up one legend row, the bar stands alone.
    doc.plot().FindCurve("line")->style |= kStyleHidden;
    bars2->style |= kStyleHidden;
    view->Invalidate();
    const QImage& one = view->Picture();
    EXPECT_EQ(At(one, 19, 350), kBlue);
    EXPECT_EQ(At(one, 20, 370), kGreen);
    EXPECT_EQ(At(one, 120, 95), kWhite);
    EXPECT_EQ(At(one, 444, 260), kBlue);
    EXPECT_EQ(At(one, 456, 260), kWhite);
}

TEST_F(GraphViewTest, AppendedRunsDrawOntoThePictureWithoutClearing) {
    AddThree();
    QImage& img = const_cast<QImage&>(view->Picture());
    // A mark that only a full drawing would wipe.
    img.setPixelColor(560, 10, QColor(255, 0, 255));
    const double x[] = {10, 60}, y[] = {900, 900};  // py 75
    ASSERT_TRUE(doc.core().AppendCurveRun("line", 2, x, y));
    EXPECT_EQ(At(view->Picture(), 560, 10), QColor(255, 0, 255));
    EXPECT_EQ(At(view->Picture(), 100, 75), kBlack);  // the new run
    EXPECT_EQ(At(view->Picture(), 120, 95), kBlack);  // the old one stays

    // Runs appended while redrawing is off all appear when it is on again.
    doc.core().SetAutoRedraw(false);
    const double y2[] = {700, 700}, y3[] = {500, 500};  // py 125 and 175
    doc.core().AppendCurveRun("line", 2, x, y2);
    doc.core().AppendCurveRun("line", 2, x, y3);
    EXPECT_EQ(At(view->Picture(), 100, 125), kWhite);
    doc.core().SetAutoRedraw(true);
    EXPECT_EQ(At(view->Picture(), 100, 125), kBlack);
    EXPECT_EQ(At(view->Picture(), 100, 175), kBlack);
    EXPECT_EQ(At(view->Picture(), 560, 10), QColor(255, 0, 255));
}

TEST_F(GraphViewTest, TheOnlyCurveIsRedrawnInFull) {
    Add("line", kStyleLine, 0, Fill({10, 60}), Fill({820, 820}));
    QImage& img = const_cast<QImage&>(view->Picture());
    img.setPixelColor(560, 10, QColor(255, 0, 255));
    const double x[] = {10, 60}, y[] = {900, 900};
    doc.core().AppendCurveRun("line", 2, x, y);
    EXPECT_EQ(At(view->Picture(), 560, 10), kWhite);
    EXPECT_EQ(At(view->Picture(), 100, 75), kBlack);
}

TEST_F(GraphViewTest, FirstPointCurveTogglesForceScales) {
    doc.plot().pointCurveSeen = 0;
    Add("points", kStylePoint, 3, Fill({100}), Fill({400}));
    view->Picture();
    EXPECT_EQ(doc.plot().options.forceScales, 1);
    EXPECT_EQ(doc.plot().pointCurveSeen, 1);
    // Drawn again with both scales 0.25: x 100 -> px 75, y 400 -> py 200.
    const QImage& img = view->Picture();
    EXPECT_EQ(At(img, 75, 200), kGreen);
    EXPECT_EQ(At(img, 250, 200), kWhite);
    // A second look does not toggle again.
    view->Invalidate();
    view->Picture();
    EXPECT_EQ(doc.plot().options.forceScales, 1);
}

TEST_F(GraphViewTest, PrintOutFillsThePageAndLeavesTheViewAlone) {
    AddThree();
    appkit::Printer printer;
    APXPrintOut out(*view, printer, "test");
    // A page of 816 x 1056 device pixels at 96 dpi: the graph is drawn at that
    // size, so the X axis lies at py 1056 - 130 and runs to px 816 - 20.
    QImage page = appkit::RenderPage(out, 1, QSize(816, 1056), 96, QSize(816, 1056));
    EXPECT_EQ(At(page, 400, 926), kRed);
    EXPECT_EQ(At(page, 790, 926), kRed);
    EXPECT_EQ(At(page, 400, 940), kWhite);
    EXPECT_EQ(view->size(), QSize(570, 430));
    // A monochrome printer draws the axes in black.
    printer.qprinter().setColorMode(QPrinter::GrayScale);
    page = appkit::RenderPage(out, 1, QSize(816, 1056), 96, QSize(816, 1056));
    EXPECT_EQ(At(page, 400, 926), kBlack);
}

// A graph in the smallest window (as Window > Tile leaves it): tick labels
// never run into each other and the title and legend stay inside.
TEST_F(GraphViewTest, SmallWindowLabelsNeverOverlapAndTitlesFit) {
    Plot& plot = doc.plot();
    plot.SetTitle(std::string("Stand volume of the third stand via DATA, all species"));
    plot.options.forceScales = 1;  // as a first point curve leaves it
    Add("a point curve whose legend title is far too long for its column", kStylePoint, 3, Fill({25, 100, 200}),
        Fill({200, 500, 900}));
    for (int width : {300, 420}) {
        QImage img(width, 250, QImage::Format_RGB32);
        std::vector<DrawnText> log;
        {
            QPainter p(&img);
            GraphPainter gp(p, plot, DrawSurface{width, 250, false, true});
            gp.SetTextLog(&log);
            graph::ForgetLastDrawn();
            gp.DrawGraph(0, true);
        }
        int xTicks = 0, yTicks = 0;
        for (std::size_t i = 0; i < log.size(); ++i) {
            const DrawnText& t = log[i];
            if (t.kind == DrawnText::XTick) ++xTicks;
            if (t.kind == DrawnText::YTick) ++yTicks;
            // Nothing but the tick labels' own ends may leave the drawing.
            if (t.kind == DrawnText::Title || t.kind == DrawnText::Legend || t.kind == DrawnText::XLabel) {
                EXPECT_GE(t.box.left(), 0) << t.text.toStdString();
                EXPECT_LE(t.box.right(), width - 1) << t.text.toStdString();
            }
            for (std::size_t j = i + 1; j < log.size(); ++j) {
                const DrawnText& u = log[j];
                if (t.kind == u.kind && (t.kind == DrawnText::XTick || t.kind == DrawnText::YTick)) {
                    EXPECT_FALSE(t.box.intersects(u.box))
                        << width << ": " << t.text.toStdString() << " / " << u.text.toStdString();
                }
            }
        }
        // Thinned, not dropped: the box is 70 px high for ten Y steps.
        EXPECT_GE(yTicks, 2) << width;
        EXPECT_LT(yTicks, 10) << width;
        // Forced scales leave the X axis 250 x 0.07 = 17.5 px long: room for
        // one label of the ten.
        EXPECT_EQ(xTicks, 1) << width;
        // The elided title shows that it was cut.
        for (const DrawnText& t : log) {
            if (t.kind == DrawnText::Title && width == 300) {
                EXPECT_TRUE(t.text.endsWith(QChar(0x2026))) << t.text.toStdString();
            }
        }
    }
}
