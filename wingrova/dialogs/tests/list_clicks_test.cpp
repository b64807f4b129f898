// wingrova's single-choice lists under the mouse: each dialog is shown for
// real, one line of a list is clicked in the middle of its rectangle, and
// then the button is pressed (or the key typed). The clicked line must be
// the one deleted, moved, chosen or edited.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "akdialog.h"
#include "aktesting.h"
#include "aktext.h"
#include "column_catalogue.h"
#include "custom_dialogs.h"
#include "fert_dialogs.h"
#include "labour_dialogs.h"
#include "oaf_dialogs.h"
#include "plot_dialogs.h"
#include "sample_stand.h"
#include "stand_economics.h"
#include "silv_dialogs.h"
#include "species_dialogs.h"
#include "tessslider.h"
#include "unaligned.h"
#include "vexlor_dialogs.h"

using namespace appkit;
using namespace appkit::testing;
using namespace treatments;

namespace {

// Forward declaration so that ListCase's callbacks can take the fixture by reference before the
// fixture is defined.
class ListClicks;

// One row of the parameterized test: how to open a dialog, which list line to click, what to do
// after the click, and what must then hold. Each row's name also becomes its test name.
struct ListCase {
    const char* name;
    // Makes the dialog over the fixture's stand (the fixture keeps it).
    std::function<Dialog*(ListClicks&)> open;
    // Control id of the list and the zero-based index of the line clicked.
    int list, line;  // the line clicked
    // What the user does next: a button, a key.
    std::function<void(Dialog&, ListClicks&)> press;
    // What must have happened to the clicked line.
    std::function<void(Dialog&, ListClicks&)> check;
};

// Lets googletest print a failing parameter by its case name instead of as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Fills a fixed-size character field. It zero-fills the whole field first, so when text is shorter
// than size the remaining bytes stay zero. At most size bytes are copied.
void SetName(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, std::strlen(text)));
}

// The first line of every list box shown from `first` on (the step columns).
std::string FirstLines(Dialog& d, int first, int n) {
    // Joins the item-0 texts of the shown, non-empty lists among ids first to first+n-1, with
    // single spaces between them. For example, if lists 105 and 107 show "20.0" and "60.0" and
    // list 106 is hidden, the result is "20.0 60.0".
    std::string s;
    for (int i = 0; i < n; ++i)
        if (d.isShown(first + i) && d.count(first + i) > 0) s += (s.empty() ? "" : " ") + d.itemText(first + i, 0);
    return s;
}

// All item texts of list id, top to bottom.
std::vector<std::string> Lines(Dialog& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(id); ++i) out.push_back(d.itemText(id, i));
    return out;
}

using Press = std::function<void(Dialog&, ListClicks&)>;

// The line clicked stays shown chosen (its list's choice, its item
// highlighted).
void ExpectShownChosen(Dialog& d, int list, int line) {
    // Checks both the dialog's own idea of the choice and the Qt widget's highlighted item, since
    // the two could disagree.
    EXPECT_EQ(d.selIndex(list), line) << "the chosen line is no longer shown chosen";
    // The ASSERTs end this helper early if the list control or its item is missing, so isSelected
    // is never called through null.
    const auto* l = d.ctl<QListWidget>(list);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->item(line), nullptr);
    EXPECT_TRUE(l->item(line)->isSelected());
}

// After the click on line `line` of `list`: a Ctrl-click on that line
// (which would take it out of the choice), then `press`.
Press CtrlClickThen(int list, int line, Press press) {
    // Captures list, line and press by value, because the returned callback runs after this
    // function has returned.
    return [=](Dialog& d, ListClicks& f) {
        // The line is already chosen by the test's first click. The chosen line must survive this
        // second click and still be the one press acts on.
        ASSERT_TRUE(ctrlClickLine(&d, list, line));
        ExpectShownChosen(d, list, line);
        press(d, f);
    };
}

// After the click on line `line` of `list`: a click on the room below the
// list's lines, then `press`.
Press ClickBelowThen(int list, int line, Press press) {
    return [=](Dialog& d, ListClicks& f) {
        // The click lands below the last line, where no item is. The choice must not be cleared by
        // it.
        ASSERT_TRUE(clickBelowLines(&d, list));
        ExpectShownChosen(d, list, line);
        press(d, f);
    };
}

// Builds a damage agent with one response entry per value in xs, in order, each with the same
// three trailing factors. The name is converted from the file encoding before it is stored.
Oaf Agent(const char* name, std::initializer_list<float> xs) {
    Oaf a;
    EXPECT_EQ(a.Name(appkit::cp1252FromFile(name)), "");
    a.flags = 2;
    a.NumEntries(static_cast<unsigned short>(xs.size()));
    unsigned short i = 0;
    // i counts up with the values, so entry k gets the k-th value of xs.
    for (float x : xs) *a.Entry(i++) = OafResponse{x, {0.9f, 0.8f, 0.7f}};
    return a;
}

// The fixture behind every row. It builds a two-species stand on top of SampleStand and owns each
// dialog a row opens. It also holds the output variables that dialogs write their results into.
class ListClicks : public dialogs_testing::SampleStand, public ::testing::WithParamInterface<ListCase> {
protected:
    void SetUp() override {
        SampleStand::SetUp();
        // Coastal Douglas-fir 70 % with Western Hemlock 30 %.
        InRcd& in = rec->input;
        SetName(in.species[0].Identity, sizeof in.species[0].Identity, "Coastal Douglas-fir");
        in.species[0].comp = 70;
        // The hemlock entry starts as a copy of the first species, so every field not overwritten
        // below matches a valid entry. Only the code, names, curve, share and site index differ.
        in.species[1] = in.species[0];
        SPECIES_DESC& hw = in.species[1];
        SetName(hw.code, sizeof hw.code, "HWC");
        SetName(hw.SCd, sizeof hw.SCd, "HWC");
        SetName(hw.Identity, sizeof hw.Identity, "Western Hemlock (Coast)");
        hw.curve = static_cast<int16_t>(engine->SI_CodeToCurveIndex("HWC", 'P'));
        // The two shares, 70 and 30, add up to 100.
        hw.comp = 30;
        hw.site_index = 28;
        in.num_species = 2;
    }
    void TearDown() override {
        // The dialogs are destroyed before the base fixture tears down the stand they were built
        // over.
        held.clear();
        // Cleared so that focus locking left by one row's dialog does not carry into the next
        // test.
        TessSliderLockFocus = 0;
        SampleStand::TearDown();
    }

public:
    Document_Output_Tables& stand() { return *rec; }
    Vexlor_Engine& siEngine() { return *engine; }
    // Constructs a T, keeps it in held for the rest of the test, and returns a non-owning pointer.
    // T must derive from Dialog for held to accept it.
    template <class T, class... Args> T* Hold(Args&&... args) {
        auto d = std::make_unique<T>(std::forward<Args>(args)...);
        T* p = d.get();
        held.push_back(std::move(d));
        return p;
    }
    std::vector<std::unique_ptr<Dialog>> held;  // newest last
    InRcd& in() { return rec->input; }
    // Working copy of the stand's economics, which brushing and tree improvement edit in place.
    // The checks read it afterwards.
    EconomicSpecs es{};
    // Cost and labour arrays handed to the fertilizer dialog.
    float costs[5] = {}, labour[5] = {};
    // Filled by AddSpeciesDialog with the species taken on OK.
    SPECIES_DESC added{};
    // -1 until the plot dialog stores a chosen variable.
    short plotIndex = -1;
    std::string plotName, plotCurve;
    // Storage that ColumnSelection works on, through pointers to columns and columnCount.
    short columns[kMaxSelectedColumns] = {};
    short columnCount = 0;
    // Kept in the fixture because CustomDialog is given only a raw pointer to it.
    std::unique_ptr<ColumnSelection> selection;
    ScriptedUi ui;
};

TEST_P(ListClicks, TheClickedLineIsTheOneActedOn) {
    const ListCase& c = GetParam();
    // The order is fixed: the dialog must be shown and active before the click. The click must
    // come before press, and pending events are handled before check reads results.
    Dialog* d = c.open(*this);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(activate(d));
    ASSERT_TRUE(clickLine(d, c.list, c.line));
    c.press(*d, *this);
    processEvents();
    c.check(*d, *this);
}

// --- dialogs and outcomes that several rows share

Dialog* OpenFertApplications(ListClicks& f) {
    // Three applications at ages 20, 40 and 60. Lists 105 to 109 each show one application, so
    // list 106 holds the one at 40.
    const float ages[3] = {20, 40, 60};
    for (int i = 0; i < 3; ++i) {
        f.in().fert[i].Fert_Start = ages[i];
        f.in().fert[i].fert_effect = 80;
    }
    f.in().num_fert = 3;
    return f.Hold<FertApplicationDialog>(nullptr, f.in(), f.costs, f.labour);
}
void SecondApplicationRemoved(Dialog& d, ListClicks&) { EXPECT_EQ(FirstLines(d, 105, 5), "20.0 60.0"); }

Dialog* OpenResponseSteps(ListClicks& f) {
    SPECIES_DESC& sp = f.in().species[0];
    FertResponseMix& m = sp.fert_response[0];
    // Response steps at ages 0, 20 and 300, with increases 0.0, 0.1 and 0.2. List 106 is the step
    // at age 20.
    const float ages[3] = {0, 20, 300};
    for (int i = 0; i < 3; ++i) {
        m.set_age(i, ages[i]);
        m.set_increase(i, 0.1f * static_cast<float>(i));
    }
    m.num_rows = 3;
    sp.velmora_fert = 0;
    sp.user_fert_response = 0;
    // The editor is modeless; its owner opens it for a species whose own
    // response was never edited.
    return f.Hold<FertResponse>(nullptr, f.in(), sp, 30.0f)->editor();
}
void SecondResponseStepDeleted(Dialog& d, ListClicks&) { EXPECT_EQ(FirstLines(d, 105, 5), "0.0 300.0"); }

Dialog* OpenAgentSteps(ListClicks& f) {
    // Steps at 20, 40 and 60. The row clicks list 107, the third column, so the step at 60 is the
    // one to go.
    f.in().oaf_agent[0] = Agent("Root rot", {20, 40, 60});
    f.in().num_oaf = 1;
    return f.Hold<OAFAgent>(nullptr, kStandAgents, &f.in(), nullptr);
}
void ThirdStepDeleted(Dialog& d, ListClicks&) { EXPECT_EQ(FirstLines(d, 105, 5), "20.0 40.0"); }

// Chemical brushing, stored as Aerial (method 0).
Dialog* OpenBrushing(ListClicks& f) {
    // Starts from the stand's economics so that only the brushing fields differ.
    f.es = f.in().econ;
    f.es.brush_method = 1;
    f.es.lr_chemical_method = 0;
    f.es.lr_brush_use = 1;
    return f.Hold<LR_BrushingDialog>(nullptr, f.es, f.in().geo, f.stand(), 50.0f);
}
// The clicked (third) method's rate is shown, then OK.
void ThirdMethodsRateThenOk(Dialog& d, ListClicks& f) {
    // Reads the age shown in field 4110 as a whole number. That age feeds the rate computation
    // below.
    const std::optional<double> shown = ReadFileNumber(d.text(4110)).Whole();
    ASSERT_TRUE(shown) << d.text(4110);
    const float age = static_cast<float>(*shown);
    auto rate = [&](short method) {
        return BrushingLabourRate(&f.stand(), f.in().geo.region, 1, 50.0f, f.in().geo.slope, age, method, 1, 0.0f);
    };
    // Method 2 and method 0 must give different rates at two decimals. Otherwise field 4112 could
    // not show whether the clicked method or the stored one was used.
    ASSERT_NE(cfmt("%.2f", rate(2)), cfmt("%.2f", rate(0)));
    EXPECT_EQ(d.text(4112), cfmt("%.2f", rate(2)));
    d.command(IdOk);
}
void ThirdMethodStored(Dialog&, ListClicks& f) { EXPECT_EQ(records::ValueOf(f.es.lr_chemical_method), 2); }

Dialog* OpenPlotAxes(ListClicks& f) {
    return f.Hold<PlotAxesDialog>(nullptr, std::vector<std::string>{"Top Height", "DBHq", "Trees"}, "UnNamed1",
                                  "Project", &f.plotIndex, &f.plotName, &f.plotCurve);
}
void SecondVariableChosen(Dialog&, ListClicks& f) {
    EXPECT_EQ(f.plotIndex, 1);
    EXPECT_EQ(f.plotName, "DBHq");
}

const ListCase kCases[] = {
    {"SpeciesColumnDelete", [](ListClicks& f) { return f.Hold<SpeciesInfoDialog>(nullptr, f.stand()); }, 2710, 1,
     [](Dialog& d, ListClicks&) {
         // The whole line is chosen: every column shows it, the species'
         // buttons act on it.
         for (int id : SpeciesInfoDialog::kLists) EXPECT_EQ(d.selIndex(id), 1) << id;
         EXPECT_TRUE(d.isEnabled(2704));
         d.command(2702);
     },
     [](Dialog& d, ListClicks&) { EXPECT_EQ(Lines(d, 2710), std::vector<std::string>{"Coastal Douglas-fir"}); }},
    {"SpeciesColumnClickBelowDelete", [](ListClicks& f) { return f.Hold<SpeciesInfoDialog>(nullptr, f.stand()); }, 2710,
     1, ClickBelowThen(2710, 1, [](Dialog& d, ListClicks&) { d.command(2702); }),
     [](Dialog& d, ListClicks&) { EXPECT_EQ(Lines(d, 2710), std::vector<std::string>{"Coastal Douglas-fir"}); }},
    {"SiteIndexColumnDelete", [](ListClicks& f) { return f.Hold<SpeciesInfoDialog>(nullptr, f.stand()); }, 2705, 1,
     [](Dialog& d, ListClicks&) { d.command(2702); },
     [](Dialog& d, ListClicks&) { EXPECT_EQ(Lines(d, 2710), std::vector<std::string>{"Coastal Douglas-fir"}); }},
    {"SpeciesClickDownDelete", [](ListClicks& f) { return f.Hold<SpeciesInfoDialog>(nullptr, f.stand()); }, 2710, 0,
     [](Dialog& d, ListClicks&) {
         QTest::keyClick(d.ctl(2710), Qt::Key_Down);
         processEvents();
         d.command(2702);
     },
     [](Dialog& d, ListClicks&) { EXPECT_EQ(Lines(d, 2710), std::vector<std::string>{"Coastal Douglas-fir"}); }},
    {"AddSpeciesOk",
     [](ListClicks& f) { return f.Hold<AddSpeciesDialog>(nullptr, f.in().geo.region, f.in().species, 2, f.added); },
     2846, 2, [](Dialog& d, ListClicks&) { d.command(IdOk); },
     [](Dialog& d, ListClicks& f) {
         EXPECT_EQ(d.result(), IdOk);
         EXPECT_EQ(cp1252ToUtf8(FieldString(f.added.Identity)), d.itemText(2846, 2));
     }},
    {"FertilizerApplicationRemove", OpenFertApplications, 106, 0, [](Dialog& d, ListClicks&) { d.command(102); },
     SecondApplicationRemoved},
    {"FertilizerApplicationCtrlClickRemove", OpenFertApplications, 106, 0,
     CtrlClickThen(106, 0, [](Dialog& d, ListClicks&) { d.command(102); }), SecondApplicationRemoved},
    {"FertilizerResponseStepDelete", OpenResponseSteps, 106, 0, [](Dialog& d, ListClicks&) { d.command(115); },
     SecondResponseStepDeleted},
    {"FertilizerResponseStepCtrlClickDelete", OpenResponseSteps, 106, 0,
     CtrlClickThen(106, 0, [](Dialog& d, ListClicks&) { d.command(115); }), SecondResponseStepDeleted},
    {"AgentStepDelete", OpenAgentSteps, 107, 0, [](Dialog& d, ListClicks&) { d.command(117); }, ThirdStepDeleted},
    {"AgentStepCtrlClickDelete", OpenAgentSteps, 107, 0,
     CtrlClickThen(107, 0, [](Dialog& d, ListClicks&) { d.command(117); }), ThirdStepDeleted},
    {"TreeImprovementSpeciesEdit",
     [](ListClicks& f) {
         f.es = f.in().econ;
         f.es.num_species = 2;
         f.es.species_comp[0] = 70;
         f.es.species_comp[1] = 30;
         f.es.ti_species[0] = {1, 0.05f};
         f.es.ti_species[1] = {1, 0.03f};
         f.es.ti_current_species = 0;
         return f.Hold<TreeImprovementDialog>(nullptr, f.es, f.in(), 1000);
     },
     1001, 1,
     [](Dialog& d, ListClicks&) {
         // Species 1 is clicked, so its cost of 0.03 is expected rather than species 0's 0.05.
         EXPECT_EQ(d.text(1003), "0.03") << "the clicked species' cost is shown";
         replaceText(&d, 1003, "0.06");
         d.command(IdOk);
     },
     [](Dialog&, ListClicks& f) {
         // Only the clicked species takes the new cost; the other keeps 0.05.
         EXPECT_FLOAT_EQ(f.es.ti_species[1].cost, 0.06f);
         EXPECT_FLOAT_EQ(f.es.ti_species[0].cost, 0.05f);
     }},
    {"ChemicalBrushingMethodOk", OpenBrushing, 2889, 2, ThirdMethodsRateThenOk, ThirdMethodStored},
    {"ChemicalBrushingMethodCtrlClickOk", OpenBrushing, 2889, 2, CtrlClickThen(2889, 2, ThirdMethodsRateThenOk),
     ThirdMethodStored},
    {"ChemicalBrushingMethodClickBelowOk", OpenBrushing, 2889, 2, ClickBelowThen(2889, 2, ThirdMethodsRateThenOk),
     ThirdMethodStored},
    {"SiteIndexCurveOk", [](ListClicks& f) { return f.Hold<SICurveDialog>(f.siEngine(), 7 /* FDC */, 'N', nullptr); },
     103, 1,
     [](Dialog& d, ListClicks&) {
         EXPECT_NE(d.text(104).find("model B"), std::string::npos) << "the clicked curve's notes";
         d.command(IdOk);
     },
     [](Dialog& d, ListClicks&) {
         EXPECT_EQ(d.result(), IdOk);
         EXPECT_EQ(static_cast<SICurveDialog&>(d).curve(), 15);
     }},
    {"CustomColumnAdd",
     [](ListClicks& f) {
         // The column catalogue is prepared from the stand before the selection is built over it.
         PrepareColumnCatalogue(&f.in());
         f.selection = std::make_unique<ColumnSelection>(f.columns, &f.columnCount, main_columns, main_column_groups,
                                                         main_column_sets);
         return f.Hold<CustomDialog>(nullptr, f.selection.get(), 49, &f.stand());
     },
     IdCustomAvailable, 3,
     [](Dialog& d, ListClicks&) {
         // The clicked text is saved as a dynamic property before Add. The check can then compare
         // against the text as it was at the click.
         d.setProperty("clicked", QString::fromStdString(d.itemText(IdCustomAvailable, 3)));
         d.command(IdCustomAdd);
     },
     [](Dialog& d, ListClicks&) {
         // The selected list must hold exactly the one column that was clicked.
         EXPECT_EQ(Lines(d, IdCustomSelected),
                   std::vector<std::string>{d.property("clicked").toString().toStdString()});
     }},
    {"PlotVariableOk", OpenPlotAxes, IdPlotList, 1, [](Dialog& d, ListClicks&) { d.command(IdOk); },
     SecondVariableChosen},
    {"PlotVariableCtrlClickOk", OpenPlotAxes, IdPlotList, 1,
     CtrlClickThen(IdPlotList, 1, [](Dialog& d, ListClicks&) { d.command(IdOk); }), SecondVariableChosen},
    {"PlotVariableClickBelowOk", OpenPlotAxes, IdPlotList, 1,
     ClickBelowThen(IdPlotList, 1, [](Dialog& d, ListClicks&) { d.command(IdOk); }), SecondVariableChosen},
};

// Each test is named after its row's name, so names must be unique and usable as googletest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Dialogs, ListClicks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

}  // namespace
