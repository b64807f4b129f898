// The plot dialogs driven by control id: the title and axes checks and what
// OK stores, the decimals step, the curve list with a nested curve dialog,
// curves removed through the service while a dialog is open, help, and
// every box whose typed text the plot file keeps, found by a census of the
// writer's calls in Chartix's sources.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "aktesting.h"
#include "akhelp.h"
#include "aksystem.h"
#include "plot_edit_dialogs.h"
#include "tessslider.h"

using namespace appkit;
using appkit::testing::processEvents;
using appkit::testing::ScriptedUi;
using namespace plotdlg;

namespace {

class PlotDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"a", "b", "c"}) {
            PlotCurve* c = plot.NewCurve();
            c->name = n;
            c->title = std::string("Curve ") + n;
        }
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        for (PlotCurve* c : plot.DrawOrder()) t.push_back(*c->title);
        return t;
    }
    ScriptedUi ui;
    Plot plot;
};

}  // namespace

TEST_F(PlotDialogsTest, TitleAndAxesChecksThenStores) {
    plot.title = "Old";
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.text(IdTitle), "Old");
        EXPECT_EQ(d.text(IdXTo), "250");
        EXPECT_EQ(d.text(IdYStep), "100");
        // An X step below 1 is refused and nothing is stored: the box of an
        // axis of no decimals takes 1 at least.
        d.setText(IdXStep, "0");
        d.command(IdOk);
        processEvents();
        EXPECT_EQ(d.result(), 0);
        for (TessSlider* s : d.findChildren<TessSlider*>()) {
            if (s->editId() == IdXStep) {
                EXPECT_NE(SliderRefusalMessage(s->range(), "0").find("between 1 and 250000."), std::string::npos);
            }
        }
        // Then a valid entry with joins outside their ranges.
        d.setText(IdXStep, "50");
        d.setText(IdYFrom, "100");
        // A step of a half needs a decimal on the axis: with none the
        // box holds whole numbers.
        d.setText(IdYDecimals, "1");
        d.notify(IdYDecimals, Event::KillFocus);
        d.setText(IdYStep, "0.5");
        d.setText(IdYJoin, "400");  // an X value above X To
        d.setText(IdXJoin, "20");   // a Y value below Y From
        d.setCheck(IdXShowJoin, true);
        d.setText(IdTitle, "New title");
        d.command(IdOk);
        return d.result();
    });
    PlotPropertiesDialog dlg(nullptr, plot, plot.liveAxes);
    ASSERT_EQ(dlg.Execute(), IdOk);
    EXPECT_TRUE(ui.messages.empty());  // the hidden dialog's box refused quietly
    const PlotAxisBlock& a = plot.liveAxes;
    EXPECT_EQ(a.xStep, 50);
    EXPECT_EQ(a.yFrom, 100);
    EXPECT_EQ(a.yStep, 0.5);
    EXPECT_EQ(a.yAxisAtX, 250);
    EXPECT_EQ(a.xAxisAtY, 100);
    EXPECT_EQ(a.xShowJoinLabel, 1);
    EXPECT_EQ(a.yShowJoinLabel, 0);
    EXPECT_EQ(*plot.title, "New title");
}

// Each entry is read whole or refused in a box with its reason, the focus
// back on it and nothing stored; the texts the dialog shows read back to
// the values it holds, so OK with no change changes nothing.
TEST_F(PlotDialogsTest, TypedNumbersAreReadWholeOrRefused) {
    std::map<int, std::string> shown;
    std::vector<std::string> reasons;
    std::vector<bool> focused;
    ui.answerDialog([&](Dialog& d) {
        d.show();  // a slider tells its refusal in a shown dialog only
        const int ids[] = {IdXFrom, IdXTo,   IdXStep, IdYFrom,     IdYTo,
                           IdYStep, IdXJoin, IdYJoin, IdXDecimals, IdYDecimals};
        for (int id : ids) shown[id] = d.text(id);
        const struct {
            int id;
            const char* text;
        } refused[] = {{IdYJoin, "12,5"},
                       {IdYJoin, "12.5xyz"},
                       {IdXJoin, "abc"},
                       {IdXDecimals, "2.5"},
                       {IdYDecimals, "1,0"},
                       {IdXTo, "1,000"},
                       // An axis with no decimals: its boxes hold whole numbers.
                       {IdXStep, "12.5"},
                       {IdYFrom, "-0.5"}};
        for (const auto& r : refused) {
            d.setText(r.id, r.text);
            d.command(IdOk);
            processEvents();  // a slider's refusal is told once the click is done
            EXPECT_EQ(d.result(), 0) << r.text;
            focused.push_back(d.focusWidget() == d.ctl(r.id));
            d.setText(r.id, shown[r.id]);
        }
        for (const auto& m : ui.messages) reasons.push_back(m.text);
        d.command(IdOk);
        return d.result();
    });
    PlotPropertiesDialog dlg(nullptr, plot, plot.liveAxes);
    ASSERT_EQ(dlg.Execute(), IdOk);
    const std::string comma = "Write the number with a point as the decimal mark and no commas, like 12.5.";
    EXPECT_EQ(reasons,
              (std::vector<std::string>{comma, "Enter a number, written like 12.5 or -3.",
                                        "Enter a number, written like 12.5 or -3.", "Enter a whole number.",
                                        "Enter a whole number with no commas, like 12.",
                                        "Enter a whole number with no commas, like 12.  Valid numbers are between "
                                        "-999999 and 999999.",
                                        "Enter a whole number.  For more, raise the axis's \"Decimals of precision\" "
                                        "first.  Valid numbers are between 1 and 250000.",
                                        "Enter a whole number.  For more, raise the axis's \"Decimals of precision\" "
                                        "first.  Valid numbers are between -999999 and 999999."}));
    EXPECT_EQ(focused, std::vector<bool>(8, true));
    for (const auto& m : ui.messages) EXPECT_EQ(m.icon, Icon::Error);
    EXPECT_EQ(ui.messages[0].caption, "ERROR");
    EXPECT_EQ(plot.liveAxes, PlotAxisBlock{});
    EXPECT_EQ(shown[IdXTo], "250");
}

TEST_F(PlotDialogsTest, CancelStoresNothingAndEmptyTitleIsEmpty) {
    ui.answerDialog([](Dialog& d) {
        d.setText(IdXTo, "500");
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        d.setText(IdTitle, "");
        d.command(IdOk);
        return d.result();
    });
    PlotPropertiesDialog first(nullptr, plot, plot.liveAxes);
    EXPECT_EQ(first.Execute(), IdCancel);
    EXPECT_EQ(plot.liveAxes, PlotAxisBlock{});
    PlotPropertiesDialog second(nullptr, plot, plot.liveAxes);
    EXPECT_EQ(second.Execute(), IdOk);
    ASSERT_TRUE(plot.title.has_value());
    EXPECT_EQ(*plot.title, "");
}

TEST_F(PlotDialogsTest, DecimalsReformatTheirAxisAtOnce) {
    plot.liveAxes.yAxisAtX = 12.5;  // shown with the X decimals
    plot.liveAxes.xAxisAtY = 7.25;  // shown with the Y decimals
    plot.liveAxes.yDecimals = 1;
    PlotPropertiesDialog dlg(nullptr, plot, plot.liveAxes);
    EXPECT_EQ(dlg.text(IdYJoin), "12");  // "%.*f" rounds to even: 12.5 -> "12"
    EXPECT_EQ(dlg.text(IdXJoin), "7.2");
    EXPECT_EQ(dlg.text(IdYTo), "1000.0");
    dlg.setText(IdXDecimals, "2");
    dlg.notify(IdXDecimals, Event::KillFocus);
    EXPECT_EQ(dlg.text(IdXFrom), "0.00");
    EXPECT_EQ(dlg.text(IdXTo), "250.00");
    EXPECT_EQ(dlg.text(IdXStep), "25.00");
    EXPECT_EQ(dlg.text(IdYJoin), "12.50");  // the plot's 12.5, untouched, to two decimals
    EXPECT_EQ(dlg.text(IdYTo), "1000.0");   // the other axis is left alone
}

// A typed join is written again with its axis's new decimals, as the
// sliders are, and OK stores what the box then shows: rounded when the
// decimals were lowered, as typed when they were raised to take it.
TEST_F(PlotDialogsTest, ATypedJoinFollowsItsAxissNewDecimals) {
    struct Case {
        int16_t xDecimals;
        const char* typed;
        const char* decimals;
        int16_t decimalsStored;
        const char* shown;
        double stored;
    } cases[] = {
        {2, "12.55", "1", 1, "12.6", 12.6},
        {1, "12.55", "2", 2, "12.55", 12.55},  // refused with one decimal, taken with two
        {0, "7", "2", 2, "7.00", 7},
        {2, "7.25", "0", 0, "7", 7},  // "%.0f" rounds to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then " + c.decimals + " decimals");
        plot.liveAxes = PlotAxisBlock{};
        plot.liveAxes.xDecimals = c.xDecimals;
        PlotPropertiesDialog dlg(nullptr, plot, plot.liveAxes);
        appkit::testing::activate(&dlg);
        appkit::testing::replaceText(&dlg, IdYJoin, c.typed);
        appkit::testing::replaceText(&dlg, IdXDecimals, c.decimals);
        appkit::testing::focusCtl(&dlg, IdTitle);
        processEvents();
        EXPECT_EQ(dlg.text(IdYJoin), c.shown);
        dlg.command(IdOk);
        processEvents();
        EXPECT_EQ(dlg.result(), IdOk);
        EXPECT_EQ(plot.liveAxes.yAxisAtX, c.stored);
        EXPECT_EQ(plot.liveAxes.xDecimals, c.decimalsStored);
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A reopened axes dialog closed with OK and nothing typed leaves every
// value of the plot as it was, although the boxes show them rounded to the
// axes' decimals (0.125 as "0", 12.5 as "12", 7.25 as "7.2"), also after a
// decimals field was left unchanged (its axis is written again).
TEST_F(PlotDialogsTest, OkWithNothingTypedKeepsThePlotsValues) {
    PlotAxisBlock& a = plot.liveAxes;
    a.xFrom = 0.125;
    a.xTo = 249.75;
    a.xStep = 25.5;
    a.yFrom = 0.3;
    a.yTo = 1234.5678;
    a.yStep = 99.99;
    a.yAxisAtX = 12.5;
    a.xAxisAtY = 7.25;
    a.yDecimals = 1;
    const PlotAxisBlock before = a;
    for (bool decimalsLeft : {false, true}) {
        SCOPED_TRACE(decimalsLeft ? "decimals left unchanged" : "nothing touched");
        PlotPropertiesDialog dlg(nullptr, plot, a);
        EXPECT_EQ(dlg.text(IdXFrom), "0");
        EXPECT_EQ(dlg.text(IdYJoin), "12");
        if (decimalsLeft) {
            dlg.notify(IdXDecimals, Event::KillFocus);
            dlg.notify(IdYDecimals, Event::KillFocus);
        }
        dlg.command(IdOk);
        EXPECT_EQ(dlg.result(), IdOk);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(a, before);
        EXPECT_EQ(a.yTo, 1234.5678);
    }
    // A typed value is stored as typed; the boxes left alone keep theirs.
    PlotPropertiesDialog dlg(nullptr, plot, a);
    dlg.setText(IdXFrom, "1");
    dlg.setText(IdXJoin, "7.5");
    dlg.command(IdOk);
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_EQ(a.xFrom, 1.0);
    EXPECT_EQ(a.xAxisAtY, 7.5);
    EXPECT_EQ(a.yAxisAtX, 12.5);
    EXPECT_EQ(a.yTo, 1234.5678);
}

TEST_F(PlotDialogsTest, CurveListMovesDeletesAndEditsThroughCurveProperties) {
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.count(IdCurveList), 3);
        EXPECT_EQ(d.itemText(IdCurveList, 0), "Curve a");
        EXPECT_FALSE(d.isEnabled(IdUp));
        EXPECT_FALSE(d.isEnabled(IdDelete));
        d.setSelIndex(IdCurveList, 0);
        d.notify(IdCurveList, Event::SelChange);
        EXPECT_FALSE(d.isEnabled(IdUp));
        EXPECT_TRUE(d.isEnabled(IdDown));
        d.command(IdDown);  // b, a, c
        EXPECT_EQ(d.selIndex(IdCurveList), 1);
        d.setSelIndex(IdCurveList, 2);
        d.notify(IdCurveList, Event::SelChange);
        EXPECT_FALSE(d.isEnabled(IdDown));
        d.command(IdCurveProperties);  // renames c and makes it points, hidden
        EXPECT_EQ(d.itemText(IdCurveList, 2), "Renamed c");
        d.setSelIndex(IdCurveList, 0);
        d.command(IdDelete);  // b
        EXPECT_EQ(d.selIndex(IdCurveList), -1);
        EXPECT_FALSE(d.isEnabled(IdCurveProperties));
        d.command(IdOk);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.text(IdCurveTitle), "Curve c");
        EXPECT_TRUE(d.isChecked(IdDisplay));
        EXPECT_TRUE(d.isChecked(IdLine));
        d.setText(IdCurveTitle, "Renamed c");
        d.setCheck(IdPoint, true);
        d.setCheck(IdDisplay, false);
        d.command(IdOk);
        return d.result();
    });
    DrawOrderDialog dlg(nullptr, plot);
    ASSERT_EQ(dlg.Execute(), IdOk);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Curve a", "Renamed c"}));
    EXPECT_EQ(plot.FindCurve("c")->style, kStylePoint | kStyleHidden);
}

// Shown for real: one mouse click on a curve's line (in some rows clicked
// again with Ctrl, or the room below the lines clicked: the curve stays
// chosen), then a mouse click on the button, acts on the curve clicked.
TEST_F(PlotDialogsTest, CurveListActsOnTheCurveClicked) {
    enum Then { Nothing, CtrlClick, ClickBelow };
    const struct {
        int line;
        Then then;
        int button;
        std::vector<std::string> titles;
    } cases[] = {
        {1, Nothing, IdUp, {"Curve b", "Curve a", "Curve c"}},
        {0, Nothing, IdDown, {"Curve b", "Curve a", "Curve c"}},
        {2, Nothing, IdDelete, {"Curve a", "Curve b"}},
        {1, Nothing, IdCurveProperties, {"Curve a", "Renamed b", "Curve c"}},
        {1, CtrlClick, IdDelete, {"Curve a", "Curve c"}},
        {0, ClickBelow, IdDown, {"Curve b", "Curve a", "Curve c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "button " << c.button << ", then " << c.then);
        Plot p;
        for (const char* n : {"a", "b", "c"}) {
            PlotCurve* curve = p.NewCurve();
            curve->name = n;
            curve->title = std::string("Curve ") + n;
        }
        ScriptedUi scripted;
        scripted.answerDialog([](Dialog& d) {  // the curve's properties
            d.setText(IdCurveTitle, "Renamed " + d.text(IdCurveTitle).substr(6));
            d.command(IdOk);
            return d.result();
        });
        DrawOrderDialog d(nullptr, p);
        ASSERT_TRUE(appkit::testing::activate(&d));
        ASSERT_TRUE(appkit::testing::clickLine(&d, IdCurveList, c.line));
        if (c.then == CtrlClick) {
            ASSERT_TRUE(appkit::testing::ctrlClickLine(&d, IdCurveList, c.line));
        } else if (c.then == ClickBelow) {
            ASSERT_TRUE(appkit::testing::clickBelowLines(&d, IdCurveList));
        }
        EXPECT_EQ(d.selIndex(IdCurveList), c.line) << "the clicked curve is shown chosen";
        EXPECT_TRUE(d.isEnabled(c.button));
        appkit::testing::clickCtl(&d, c.button);
        d.command(IdOk);
        std::vector<std::string> titles;
        for (PlotCurve* curve : p.DrawOrder()) titles.push_back(*curve->title);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(PlotDialogsTest, CancelKeepsOrderButNotCurveEdits) {
    ui.answerDialog([](Dialog& d) {
        d.setSelIndex(IdCurveList, 0);
        d.command(IdDelete);
        d.setSelIndex(IdCurveList, 0);
        d.command(IdCurveProperties);
        d.command(IdCancel);
        return d.result();
    });
    ui.answerDialog([](Dialog& d) {
        d.setText(IdCurveTitle, "Kept");
        d.command(IdOk);
        return d.result();
    });
    DrawOrderDialog dlg(nullptr, plot);
    EXPECT_EQ(dlg.Execute(), IdCancel);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Curve a", "Kept", "Curve c"}));
}

TEST_F(PlotDialogsTest, CurvesRemovedWhileTheDialogsAreOpenAreNotTouched) {
    ui.answerDialog([&](Dialog& d) {
        d.setSelIndex(IdCurveList, 1);
        d.command(IdUp);  // b, a, c
        d.setSelIndex(IdCurveList, 2);
        d.command(IdDelete);  // c
        // Through the service: b goes and a new curve d arrives. Curve
        // properties on b's line then does nothing.
        plot.RemoveCurve("b");
        PlotCurve* dnew = plot.NewCurve();
        dnew->name = "d";
        dnew->title = "Curve d";
        d.setSelIndex(IdCurveList, 0);
        d.command(IdCurveProperties);
        d.command(IdOk);
        return d.result();
    });
    DrawOrderDialog dlg(nullptr, plot);
    ASSERT_EQ(dlg.Execute(), IdOk);
    EXPECT_EQ(ui.dialogs.size(), 1u);  // no curve dialog for the gone curve
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Curve d", "Curve a"}));

    // A curve dialog whose curve goes before OK stores nothing and closes.
    PlotCurve* a = plot.FindCurve("a");
    ui.answerDialog([&](Dialog& d) {
        plot.RemoveAllCurves();
        d.setText(IdCurveTitle, "x");
        d.command(IdOk);
        return d.result();
    });
    CurveDialog cd(nullptr, plot, a->Id());
    EXPECT_EQ(cd.Execute(), IdOk);
    EXPECT_EQ(plot.CurveCount(), 0);
}

TEST_F(PlotDialogsTest, HelpAndF1OpenTheDialogsPages) {
    SetHelpFolder(SUITE_BINARY_DIR "/bin/chartix-help");
    auto shown = [] {
        HelpWindow* w = HelpWindow::current();
        std::string page = w ? w->page().toLocalFile().toStdString() : std::string();
        if (w) w->close();  // the next help command makes it anew
        processEvents();
        return page;
    };
    PlotPropertiesDialog props(nullptr, plot, plot.liveAxes);
    props.command(IdHelp);
    EXPECT_TRUE(shown().ends_with("/1028.html"));
    props.command(kCmHelpF1, IdXFrom);
    EXPECT_TRUE(shown().ends_with("/1028.html"));
    DrawOrderDialog list(nullptr, plot);
    list.command(kCmHelpF1, IdCurveList);
    EXPECT_TRUE(shown().ends_with("/1029.html"));
    CurveDialog curve(nullptr, plot, plot.DrawOrder()[0]->Id());
    curve.command(IdHelp);
    EXPECT_TRUE(shown().ends_with("/1029.html"));
    SetHelpFolder("");
    EXPECT_TRUE(ui.messages.empty());
}

// Shown for real: the list takes the focus, as the dialog's first control,
// and still nothing is selected, so only OK, Cancel and Help act.
TEST_F(PlotDialogsTest, CurveListOpensWithNothingSelected) {
    DrawOrderDialog d(nullptr, plot);
    ASSERT_TRUE(appkit::testing::activate(&d));
    appkit::testing::focusCtl(&d, IdCurveList);
    processEvents();
    ASSERT_TRUE(d.ctl(IdCurveList)->hasFocus());
    EXPECT_EQ(d.selIndex(IdCurveList), -1);
    for (int id : {IdUp, IdDown, IdDelete, IdCurveProperties}) EXPECT_FALSE(d.isEnabled(id)) << id;
    // Choosing a line by the keyboard selects it.
    QTest::keyClick(d.ctl(IdCurveList), Qt::Key_Down);
    processEvents();
    EXPECT_GE(d.selIndex(IdCurveList), 0);
    EXPECT_TRUE(d.isEnabled(IdDelete));
    EXPECT_TRUE(d.isEnabled(IdCurveProperties));
}

namespace {

// A box of Chartix whose typed text the plot file keeps: the source that
// reads it (under chartix/), its edit, its limit in characters, its dialog
// opened over the plot (answered by ScriptedUi) and the text it fills.
struct PlotFileBox {
    const char* name;
    const char* source;
    int id;
    std::size_t limit;
    std::function<void(Plot&)> open;
    std::function<PlotText&(Plot&)> field;
};

std::vector<PlotFileBox> PlotFileBoxes() {
    return {
        {"Title", "window/plot_edit_dialogs.cpp", IdTitle, 255,
         [](Plot& p) {
             PlotPropertiesDialog dlg(nullptr, p, p.liveAxes);
             dlg.Execute();
         },
         [](Plot& p) -> PlotText& { return p.title; }},
        {"Name of curve", "window/plot_edit_dialogs.cpp", IdCurveTitle, 65535,
         [](Plot& p) {
             CurveDialog dlg(nullptr, p, p.FindCurve("c")->Id());
             dlg.Execute();
         },
         [](Plot& p) -> PlotText& { return p.FindCurve("c")->title; }},
    };
}

// The number of calls of the typed-text writer (acceptedCp1252,
// cp1252FromTyped) in each source of Chartix, tests aside.
std::map<std::string, int> WriterCalls() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(SUITE_SOURCE_DIR) / "chartix";
    const std::regex call(R"((^|[^A-Za-z0-9_])(acceptedCp1252|cp1252FromTyped)\s*\()");
    std::map<std::string, int> calls;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || rel.find("tests/") != std::string::npos) continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string code = line.substr(0, line.find("//"));
            for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
                ++calls[rel];
        }
    }
    return calls;
}

// The plot saved and opened again.
Plot Reopened(const Plot& plot) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("chartix_typed_texts_" + std::to_string(::getpid()) + ".plt"))
                                 .string();
    std::string why;
    EXPECT_TRUE(plot.SaveToFile(path, &why)) << why;
    Plot back;
    EXPECT_TRUE(back.LoadFromFile(path, &why)) << why;
    std::filesystem::remove(path);
    return back;
}

}  // namespace

TEST_F(PlotDialogsTest, EveryBoxOfThePlotFileIsInTheTable) {
    std::map<std::string, int> listed;
    for (const PlotFileBox& b : PlotFileBoxes()) ++listed[b.source];
    EXPECT_EQ(WriterCalls(), listed) << "a box that reads a typed text joins the table";
}

// The title and curve-name boxes keep each character as its one
// Windows-1252 byte, byte for byte after the plot is saved and opened
// again, or refuse the text with the reason and keep the old one: a
// character the code page lacks, or one past the box's limit, counted in
// characters. The box holds what is typed whole, however long, so that OK
// reads the text typed and names its first fault. A text the user did not
// touch stays byte for byte.
TEST_F(PlotDialogsTest, TitleAndCurveNameBoxesStoreWindows1252OrRefuse) {
    const std::string lacks =
        "cannot be stored: the plot file holds only the characters of Windows-1252 (Western "
        "European).";
    const std::string grin = "\xF0\x9F\x98\x80";
    const struct {
        std::string typed;
        std::string bytes;  // "" when refused
        std::string refusal;
    } texts[] = {
        {"\xC3\xA9", "\xE9", ""},
        {"\xC5\x92uvre", "\x8Cuvre", ""},
        {"\xC5\x92uvre \xC3\xA9pinette", "\x8Cuvre \xE9pinette", ""},
        {"\xE2\x82\xAC", "\x80", ""},
        {"x\xC5\x81", "", "The character \"\xC5\x81\" " + lacks},
        {"\xC5\x81", "", "The character \"\xC5\x81\" " + lacks},
        {"\xF0\x9F\x8C\xB2", "", "The character \"\xF0\x9F\x8C\xB2\" " + lacks},
        {grin, "", "The character \"" + grin + "\" " + lacks},
    };
    for (const PlotFileBox& box : PlotFileBoxes()) {
        std::vector<std::tuple<std::string, std::string, std::string>> all;
        for (const auto& t : texts) all.emplace_back(t.typed, t.bytes, t.refusal);
        all.emplace_back(std::string(box.limit - 1, 'a') + "\xC3\xA9", std::string(box.limit - 1, 'a') + "\xE9", "");
        all.emplace_back(std::string(box.limit, 'a') + "\xC3\xA9", "",
                         "The text is " + std::to_string(box.limit + 1) + " characters long: this box holds at most " +
                             std::to_string(box.limit) + ".");
        // Past what QLineEdit holds unless told (32767 UTF-16 units): the
        // length as typed, and an emoji whole, never half of its pair.
        all.emplace_back(
            std::string(70000, 'a'), "",
            "The text is 70000 characters long: this box holds at most " + std::to_string(box.limit) + ".");
        all.emplace_back(std::string(std::max<std::size_t>(box.limit, 32767), 'a') + grin, "",
                         "The character \"" + grin + "\" " + lacks);
        for (const auto& [typed, bytes, refusal] : all) {
            SCOPED_TRACE(std::string(box.name) + ": " + typed.substr(0, 12) + " (" + std::to_string(typed.size()) +
                         " bytes)");
            plot.title = "Old";
            plot.FindCurve("c")->title = "Old";
            const size_t messages = ui.messages.size();
            ui.answerDialog([&, typed = typed](Dialog& d) {
                d.setText(box.id, typed);
                EXPECT_TRUE(d.text(box.id) == typed) << "the box holds the text whole";
                d.command(IdOk);
                if (d.result() != IdOk) d.command(IdCancel);
                return d.result();
            });
            box.open(plot);
            if (refusal.empty()) {
                EXPECT_EQ(ui.messages.size(), messages);
                EXPECT_EQ(box.field(plot), bytes);
                Plot back = Reopened(plot);
                EXPECT_EQ(box.field(back), bytes);
            } else {
                ASSERT_EQ(ui.messages.size(), messages + 1);
                EXPECT_EQ(ui.messages.back().text, refusal);
                EXPECT_EQ(box.field(plot), "Old");
            }
        }
    }
    // Untouched, a title holding a byte the code page leaves undefined, or
    // one longer than a typed title may be (from a file), stays as it was.
    for (const std::string& kept : {std::string("a\x81z"), std::string(300, 't')}) {
        plot.title = kept;
        ui.answerDialog([](Dialog& d) {
            d.command(IdOk);
            return d.result();
        });
        PlotPropertiesDialog dlg(nullptr, plot, plot.liveAxes);
        EXPECT_EQ(dlg.Execute(), IdOk);
        EXPECT_EQ(*plot.title, kept);
    }
}
