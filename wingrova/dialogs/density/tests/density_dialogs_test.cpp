#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include "aktesting.h"
#include "appkit.h"
#include "density_dialogs.h"
#include "sample_stand.h"
#include "slider_typing.h"
#include "tessslider.h"
#include "unaligned.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

using dialogs_testing::typeSlider;

class DensityDialogTest : public dialogs_testing::SampleStand {
protected:
    float density = 1500, si = 30;
    int16_t thin = 0;
};

TEST_F(DensityDialogTest, InitialDensityKeepsDensityAndSpacingInStep) {
    ScriptedUi ui;
    DensityDialog dlg(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500, 0);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Initial Density");
    EXPECT_EQ(dlg.text(2430), "Density (trees/ha)");
    EXPECT_EQ(dlg.text(2431), "Spacing (m)");
    EXPECT_EQ(dlg.text(25020), "1500");
    EXPECT_EQ(dlg.text(2427), "2.58");  // sqrt(10000 / 1500) = 2.582
    EXPECT_EQ(dlg.text(2434), "1200");
    EXPECT_EQ(dlg.text(2433), "2500");
    EXPECT_EQ(dlg.text(103), "2.00");
    EXPECT_EQ(dlg.text(2429), "2.89");  // sqrt(8.333) = 2.887
    EXPECT_FALSE(dlg.isShown(121));
    EXPECT_TRUE(dlg.isEnabled(2432));

    typeSlider(dlg, 2427, "2.00");  // the lower spacing limit: the upper density limit
    EXPECT_EQ(dlg.text(25020), "2500");
    typeSlider(dlg, 25020, "1200");
    EXPECT_EQ(dlg.text(2427), "2.89");
    dlg.command(IdOk);
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_EQ(density, 1200.0f);
    EXPECT_EQ(si, 30.0f);
}

// "2,5" m spacing is refused, never read as 2 (2500 trees/ha) nor 25: the
// density stays, OK stays open with the reason and stores nothing; the
// dialog's own texts read back to the values they show.
TEST_F(DensityDialogTest, ASpacingWithACommaIsRefusedAndNothingStored) {
    ScriptedUi ui;
    DensityDialog dlg(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500, 0);
    dlg.show();
    for (const char* typed : {"2,5", "2.5xyz", "abc"}) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        typeSlider(dlg, 2427, typed);
        EXPECT_EQ(dlg.text(25020), "1500");
        dlg.command(IdOk);
        processEvents();
        EXPECT_NE(dlg.result(), IdOk);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
        EXPECT_EQ(density, 1500.0f);
    }
    typeSlider(dlg, 2427, "2,5");
    ui.messages.clear();
    dlg.command(IdOk);
    processEvents();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Write the number with a point as the decimal mark and no commas, like 12.5.  Valid numbers are "
              "between 2.00 and 2.89.");
    // 10000 / 2.5^2 = 1600 trees/ha.
    typeSlider(dlg, 2427, "2.5");
    EXPECT_EQ(dlg.text(25020), "1600");
    // The density's own text read back: 1600.
    typeSlider(dlg, 25020, dlg.text(25020));
    dlg.command(IdOk);
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_EQ(density, 1600.0f);
}

TEST_F(DensityDialogTest, CalculatorButtonFollowsSpeciesDensityAndFertiliser) {
    ScriptedUi ui;
    rec->input.num_species = 2;
    rec->input.species[1] = rec->input.species[0];
    {
        DensityDialog dlg(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500, 0);
        EXPECT_FALSE(dlg.isEnabled(2432));
        typeSlider(dlg, 25020, "1300");
        EXPECT_FALSE(dlg.isEnabled(2432));
    }
    rec->input.num_species = 1;
    rec->input.fert_status = 1;
    DensityDialog dlg(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 12000, 0);
    EXPECT_FALSE(dlg.isEnabled(2432)) << "fertiliser in force";
    typeSlider(dlg, 25020, "1300");
    EXPECT_TRUE(dlg.isEnabled(2432)) << "a typed density asks only species and density";
    typeSlider(dlg, 25020, "10001");
    EXPECT_FALSE(dlg.isEnabled(2432));
}

TEST_F(DensityDialogTest, ResidualDensityOfARepressedStandAndTheEarlyThinningBox) {
    ScriptedUi ui;
    Make("PLI", 'N', 20, 15000);
    density = 12000;
    thin = 1;
    DensityDialog dlg(nullptr, rec.get(), &density, &si, &thin, true, 800, 15000, 1);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Residual Density");
    // 1.3777 x exp(-2.468e-06 x 15000) = 1.32763 m, said down to the hundredth.
    EXPECT_EQ(dlg.text(101).rfind("Thin before stand reaches the height of 1.32 m", 0), 0u);
    EXPECT_FALSE(dlg.isEnabled(121)) << "12000 trees/ha: too many to thin early";
    EXPECT_FALSE(dlg.isChecked(121));
    typeSlider(dlg, 25020, "11000");
    EXPECT_TRUE(dlg.isEnabled(121));
    dlg.setCheck(121, true);
    dlg.command(121);
    EXPECT_EQ(dlg.text(2433), "11620");
    EXPECT_EQ(dlg.text(103), "0.93");
    dlg.command(IdOk);
    EXPECT_EQ(thin, 1);
    EXPECT_EQ(density, 11000.0f);
}

TEST_F(DensityDialogTest, CancelAfterASuccessfulCalculationLeavesTheRecordByteIdentical) {
    ScriptedUi ui;
    const auto before = Snapshot();
    PCT_PrePost = 1;
    std::string found;
    ui.answerDialog([&](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Existing Stand Data (before thinning)");
        EXPECT_EQ(PCT_PrePost, 0) << "the calculator runs without the thinning pair";
        // A few trees more than 1500 planted gives.
        const long now = std::atol(d.text(2442).c_str());
        typeSlider(d, 2442, std::to_string(now + 20));
        d.command(IdOk);
        return d.result();
    });
    DensityDialog dlg(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500, 0);
    dlg.command(2432);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(PCT_PrePost, 1) << "flags back after the calculator";
    EXPECT_GT(std::atof(dlg.text(25020).c_str()), 1500) << "more trees need a higher planting density";
    EXPECT_EQ(records::ValueOf(rec->input.startup_flag_init), 0);
    dlg.command(IdCancel);
    EXPECT_EQ(dlg.result(), IdCancel);
    EXPECT_TRUE(Same(before));
    EXPECT_EQ(density, 1500.0f);
}

// The calculator's OK with nothing typed stores nothing, and the density
// dialog then keeps its stored density: 1500/ha is shown "607" per acre,
// never read back as 607 x 2.471 = 1499.9/ha.
TEST_F(DensityDialogTest, CalculatorOkWithNoEditKeepsEveryByte) {
    for (int metric : {1, 0}) {
        SCOPED_TRACE(metric);
        Metric = metric;
        ScriptedUi ui;
        density = 1500;
        const auto before = Snapshot();
        ui.answerDialog([](Dialog& d) {
            d.command(IdOk);
            return d.result();
        });
        DensityDialog dlg(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500, 0);
        dlg.show();
        dlg.command(2432);
        processEvents();
        dlg.command(IdOk);
        processEvents();
        ASSERT_EQ(dlg.result(), IdOk);
        EXPECT_EQ(density, 1500.0f);
        EXPECT_EQ(si, 30.0f);
        EXPECT_TRUE(Same(before));
    }
}

TEST_F(DensityDialogTest, CalculatorRefusesTreesItCannotReachAndStaysOpen) {
    ScriptedUi ui;
    KnownDensityDialog dlg(nullptr, rec.get(), &density, &si, 1200, 2500, 0);
    EXPECT_EQ(dlg.text(2427), "No. Trees/ha");
    EXPECT_TRUE(dlg.isChecked(101));
    EXPECT_FALSE(dlg.isEnabled(102));
    EXPECT_FALSE(dlg.isShown(103));
    EXPECT_EQ(dlg.text(108), "Site Index: 30.0");
    EXPECT_EQ(dlg.text(2426).rfind("BH Age: 20.0 yrs  Top Ht.: ", 0), 0u);
    const long high = std::atol(dlg.text(2433).c_str());
    // The slider refuses a typed value outside its range; the search is
    // asked directly for trees beyond the top density's, past the half-tree
    // tolerance.
    auto r = dlg.calc().Ok(high + 2);
    EXPECT_FALSE(r.has_value());
    // Through the window the slider refuses the number beyond its label
    // before any search: its message, and the dialog stays open.
    dlg.calc().priv().input.species[0].site_index = 30;
    findCtl<QLineEdit>(&dlg, 2442)->setText(QString::number(high + 2));
    dlg.show();
    dlg.command(IdOk);
    processEvents();
    EXPECT_NE(dlg.result(), IdOk);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
    EXPECT_NE(ui.messages[0].text.find("and " + dlg.text(2433) + "."), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(density, 1500.0f);
}

class CTDialogTest : public dialogs_testing::SampleStand {
protected:
    float ctrt = 500, ctAge = 0, ctht = 0;
    int16_t ctVariable = 1;
    const float ages[3] = {25.5f, 31.4f, 38.0f};
    float heights[3] = {};
    void SetUp() override {
        SampleStand::SetUp();
        const SPECIES_DESC& sp = rec->input.species[0];
        ASSERT_TRUE(GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, heights));
    }
};

TEST_F(CTDialogTest, HeightsFromTheDatabaseAndLimitsOfTheChosenHeight) {
    ScriptedUi ui;
    rec->input.ct_variable = 0;
    const auto before = Snapshot();
    {
        CThinningDensityDialog dlg(nullptr, rec.get(), &ctrt, 400, 600, &ctAge, ages, &ctht, heights, &ctVariable);
        EXPECT_EQ(records::ValueOf(rec->input.ct_variable), 1);
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Commercial Thinning");
        EXPECT_TRUE(dlg.isChecked(16501));
        EXPECT_FALSE(dlg.isEnabled(16502));
        EXPECT_EQ(dlg.count(16503), 3);
        EXPECT_EQ(dlg.itemText(16503, 0), "16.0");  // FDC thins at 16, 21 and 26 m
        EXPECT_EQ(dlg.itemText(16503, 2), "26.0");
        EXPECT_EQ(dlg.selIndex(16503), 0);
        EXPECT_EQ(dlg.text(2638), "m");
        EXPECT_EQ(dlg.text(2634), "400");  // residual 400 to 600 trees/ha
        EXPECT_EQ(dlg.text(2633), "600");
        EXPECT_EQ(dlg.text(2635), "500");
        EXPECT_EQ(findCtl<QScrollBar>(&dlg, 2624)->singleStep(), 1) << "re-ranged with step 1";
        dlg.setSelIndex(16503, 1);
        dlg.notify(16503, Event::SelChange);
        dlg.command(IdCancel);
    }
    EXPECT_EQ(ctVariable, 1);
    EXPECT_EQ(ctht, 0.0f);
    EXPECT_EQ(records::ValueOf(rec->input.ct_variable), 1) << "the dialog's one lasting mark";
    rec->input.ct_variable = 0;
    EXPECT_TRUE(Same(before));
}

TEST_F(CTDialogTest, AgeListSwitchesToHeightsAndOkStoresMetric) {
    ScriptedUi ui;
    Metric = 0;
    ctVariable = 0;
    ctht = heights[1];
    ctAge = ages[1];
    ctrt = 500;
    CThinningDensityDialog dlg(nullptr, rec.get(), &ctrt, 400, 600, &ctAge, ages, &ctht, heights, &ctVariable);
    EXPECT_TRUE(dlg.isChecked(16502));
    EXPECT_FALSE(dlg.isEnabled(16502));
    EXPECT_EQ(dlg.itemText(16503, 1), "31.4");
    EXPECT_EQ(dlg.selIndex(16503), 1);
    EXPECT_EQ(dlg.text(2638), "years");
    EXPECT_EQ(dlg.text(2634), "162");  // 400 / 2.471 = 161.9: 161 trees/a would be 397.8/ha
    EXPECT_EQ(dlg.text(2633), "242");  // 600 / 2.471 = 242.8
    EXPECT_EQ(dlg.text(2635), "202");  // 500 / 2.471
    dlg.setCheck(16501, true);
    dlg.command(16501);
    EXPECT_EQ(dlg.itemText(16503, 1), "68.9");  // 21 m
    EXPECT_EQ(dlg.selIndex(16503), 1);
    EXPECT_EQ(dlg.text(2638), "ft");
    typeSlider(dlg, 2635, "200");
    dlg.command(IdOk);
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_NEAR(ctrt, 494.2f, 1e-3);
    EXPECT_EQ(ctht, heights[1]);
    EXPECT_EQ(ctAge, ages[1]);
    EXPECT_EQ(ctVariable, 1);
}

// Every density and thinning dialog, in both unit systems: the range label
// shows exactly the lowest and highest number the box accepts (the stored
// limits per hectare rounded inward per acre), each end typed is stored as
// typed, one tree past either end is refused with a message naming the
// label's ends, and a number of trees may carry a thousands mark.
class DensityRangeTest : public CTDialogTest {
protected:
    enum Kind { Initial, Residual, Thinning };
    std::unique_ptr<Dialog> Open(Kind kind) {
        if (kind == Thinning)
            return std::make_unique<CThinningDensityDialog>(nullptr, rec.get(), &ctrt, 400, 600, &ctAge, ages, &ctht,
                                                            heights, &ctVariable);
        if (kind == Initial)
            return std::make_unique<DensityDialog>(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500, 0);
        return std::make_unique<DensityDialog>(nullptr, rec.get(), &density, &si, &thin, false, 600, 1000, 1);
    }
    float& Stored(Kind kind) { return kind == Thinning ? ctrt : density; }
    float density = 1500, si = 30;
    int16_t thin = 0;
};

TEST_F(DensityRangeTest, TheLabelsEndsAreAcceptedAndStoredAndOnePastIsRefused) {
    struct Typed {
        const char* text;
        bool ok;
        double stored;  // trees/ha when accepted
    };
    struct Case {
        const char* name;
        Kind kind;
        bool metric;
        int lowId, highId;
        const char *low, *high;
        std::vector<Typed> typed;
    };
    const Case cases[] = {
        {"initial, metric 1200-2500",
         Initial,
         true,
         2434,
         2433,
         "1200",
         "2500",
         {{"1200", true, 1200}, {"2500", true, 2500}, {"1199", false, 0}, {"2501", false, 0}, {"1,500", true, 1500}}},
        // 1200 / 2.471 = 485.6 and 2500 / 2.471 = 1011.7 trees/a.
        {"initial, imperial",
         Initial,
         false,
         2434,
         2433,
         "486",
         "1011",
         {{"486", true, 486 * 2.471},
          {"1011", true, 1011 * 2.471},
          {"485", false, 0},
          {"1012", false, 0},
          {"1,000", true, 1000 * 2.471}}},
        {"residual, metric 600-1000",
         Residual,
         true,
         2434,
         2433,
         "600",
         "1000",
         {{"600", true, 600}, {"1000", true, 1000}, {"599", false, 0}, {"1001", false, 0}, {"1,000", true, 1000}}},
        // 600 / 2.471 = 242.8 and 1000 / 2.471 = 404.7 trees/a.
        {"residual, imperial",
         Residual,
         false,
         2434,
         2433,
         "243",
         "404",
         {{"243", true, 243 * 2.471}, {"404", true, 404 * 2.471}, {"242", false, 0}, {"405", false, 0}}},
        // The species' limits at the first thinning height: 400 to 600 trees/ha.
        {"thinning, metric",
         Thinning,
         true,
         2634,
         2633,
         "400",
         "600",
         {{"400", true, 400}, {"600", true, 600}, {"399", false, 0}, {"601", false, 0}, {"399.5", false, 0}}},
        // 400 / 2.471 = 161.9 and 600 / 2.471 = 242.8 trees/a.
        {"thinning, imperial",
         Thinning,
         false,
         2634,
         2633,
         "162",
         "242",
         {{"162", true, 162 * 2.471}, {"242", true, 242 * 2.471}, {"161", false, 0}, {"243", false, 0}}},
    };
    for (const Case& c : cases) {
        for (const Typed& t : c.typed) {
            SCOPED_TRACE(std::string(c.name) + ": " + t.text);
            ScriptedUi ui;
            Metric = c.metric ? 1 : 0;
            density = c.kind == Residual ? 800 : 1500;
            ctrt = 500;
            const float before = Stored(c.kind);
            auto dlg = Open(c.kind);
            dlg->show();
            EXPECT_EQ(dlg->text(c.lowId), c.low);
            EXPECT_EQ(dlg->text(c.highId), c.high);
            typeSlider(*dlg, c.kind == Thinning ? 2635 : 25020, t.text);
            dlg->command(IdOk);
            processEvents();
            if (t.ok) {
                EXPECT_EQ(dlg->result(), IdOk);
                EXPECT_TRUE(ui.messages.empty());
                EXPECT_EQ(Stored(c.kind), static_cast<float>(t.stored));
            } else {
                EXPECT_NE(dlg->result(), IdOk);
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_NE(ui.messages[0].text.find(std::string("between ") + c.low + " and " + c.high + "."),
                          std::string::npos)
                    << ui.messages[0].text;
                EXPECT_EQ(Stored(c.kind), before);
                dlg->command(IdCancel);
            }
        }
    }
}

// Typed key by key, then Tab to the spacing box and OK, as a user does: the
// spacing the program wrote for the density is never read back as typed,
// so the density is stored as typed (1000/a is 1000 x 2.471 = 2471/ha, not
// the 1003/a that the foot-rounded spacing gives back), the label's ends
// (324 and 485 of the residual 800-1200/ha) included.
TEST_F(DensityRangeTest, ImperialDensityTypedAndTabbedPastTheSpacingIsStoredAsTyped) {
    struct Case {
        Kind kind;
        const char* typed;
        double perAcre;
    } cases[] = {{Initial, "1000", 1000}, {Initial, "1,000", 1000}, {Initial, "900", 900},
                 {Residual, "324", 324},  {Residual, "485", 485},   {Residual, "400", 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedUi ui;
        Metric = 0;
        density = 1000;
        auto dlg = c.kind == Initial
                       ? std::make_unique<DensityDialog>(nullptr, rec.get(), &density, &si, nullptr, false, 1200, 2500,
                                                         0)
                       : std::make_unique<DensityDialog>(nullptr, rec.get(), &density, &si, &thin, false, 800, 1200, 1);
        ASSERT_TRUE(activate(dlg.get()));
        if (c.kind == Residual) {
            EXPECT_EQ(dlg->text(2434), "324");  // 800 / 2.471 = 323.76
            EXPECT_EQ(dlg->text(2433), "485");  // 1200 / 2.471 = 485.63
        }
        focusCtl(dlg.get(), 25020);
        replaceText(dlg.get(), 25020, c.typed);
        processEvents();
        focusCtl(dlg.get(), 2427);  // Tab: the density box is left
        processEvents();
        const std::string spacing = dlg->text(2427);
        dlg->command(IdOk);  // the spacing box is left for OK
        processEvents();
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_EQ(dlg->result(), IdOk);
        EXPECT_EQ(dlg->text(25020), c.kind == Initial && c.typed[1] == ',' ? "1,000" : c.typed);
        EXPECT_EQ(dlg->text(2427), spacing);
        EXPECT_EQ(density, static_cast<float>(c.perAcre * 2.471));
    }
}

// Per acre a stored density is shown rounded to a whole tree; OK with no
// change keeps the stored number (500/ha shows 202/a, which is 499.1/ha).
TEST_F(DensityRangeTest, OkWithNoChangeKeepsTheStoredDensity) {
    for (Kind kind : {Initial, Residual, Thinning}) {
        SCOPED_TRACE(kind);
        ScriptedUi ui;
        Metric = 0;
        density = kind == Residual ? 850 : 1500;  // 344.0/a and 607.0/a
        ctrt = 500;
        auto dlg = Open(kind);
        dlg->command(IdOk);
        EXPECT_EQ(dlg->result(), IdOk);
        EXPECT_EQ(Stored(kind), kind == Thinning ? 500.0f : kind == Residual ? 850.0f : 1500.0f);
    }
}

// Another thinning height re-ranges the box and rewrites its text: a text
// the box refuses is reported first and the height shown stays.
TEST_F(DensityRangeTest, AnotherHeightChecksTheTypedDensityFirst) {
    ScriptedUi ui;
    Metric = 1;
    CThinningDensityDialog dlg(nullptr, rec.get(), &ctrt, 400, 600, &ctAge, ages, &ctht, heights, &ctVariable);
    dlg.show();
    ASSERT_EQ(dlg.selIndex(16503), 0);
    findCtl<QLineEdit>(&dlg, 2635)->setText("450,5");
    dlg.setSelIndex(16503, 1);
    dlg.notify(16503, Event::SelChange);
    processEvents();
    EXPECT_EQ(dlg.selIndex(16503), 0);
    EXPECT_EQ(dlg.text(2635), "450,5");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "GROVA Error");
}

// The calculator's box of trees takes the ends its labels show, in both
// unit systems, and nothing past them.
TEST_F(DensityRangeTest, TheCalculatorsTreesLabelIsWhatItsBoxAccepts) {
    for (bool metric : {true, false}) {
        SCOPED_TRACE(metric ? "metric" : "imperial");
        ScriptedUi ui;
        Metric = metric ? 1 : 0;
        KnownDensityDialog dlg(nullptr, rec.get(), &density, &si, 1200, 2500, 0);
        TessSlider* trees = nullptr;
        for (TessSlider* s : dlg.findChildren<TessSlider*>())
            if (s->editId() == 2442) trees = s;
        ASSERT_NE(trees, nullptr);
        const long low = std::atol(dlg.text(2434).c_str()), high = std::atol(dlg.text(2433).c_str());
        ASSERT_LT(low, high);
        const struct {
            long n;
            bool ok;
        } typed[] = {{low, true}, {high, true}, {low - 1, false}, {high + 1, false}};
        for (const auto& t : typed) {
            findCtl<QLineEdit>(&dlg, 2442)->setText(QString::number(t.n));
            EXPECT_EQ(trees->TextAcceptable(), t.ok) << t.n;
        }
        EXPECT_EQ(SliderRangeMessage(trees->range()).find(cfmt("between %ld and %ld.", low, high)) != std::string::npos,
                  true);
    }
}

// The spacing at its lower end gives the density at its upper limit,
// 1000 trees/ha: per acre 404.7, written as the highest whole number the
// box accepts (404), never as 405, which OK would refuse.
TEST_F(DensityRangeTest, TheSpacingsEndWritesTheDensitysEnd) {
    ScriptedUi ui;
    Metric = 0;
    density = 800;
    DensityDialog dlg(nullptr, rec.get(), &density, &si, &thin, false, 600, 1000, 1);
    dlg.show();
    typeSlider(dlg, 2427, dlg.text(103));
    EXPECT_EQ(dlg.text(25020), "404");
    dlg.command(IdOk);
    processEvents();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dlg.result(), IdOk);
    EXPECT_EQ(density, static_cast<float>(404 * 2.471));
}

// Each end of the spacing's label, typed key by key as its spacing and
// left, gives the density at that end, in both unit systems; OK stores it
// and no box says it keeps a figure (the file stores no spacing).
TEST_F(DensityRangeTest, EachEndOfTheSpacingTypedGivesTheDensityAtThatEnd) {
    struct Case {
        Kind kind;
        bool metric;
        int labelId;
        const char* label;
        const char* density;
        double stored;  // trees/ha
    } cases[] = {
        // 1200 - 2500/ha: 2.00 m and sqrt(10000 / 1200) = 2.8868 m.
        {Initial, true, 103, "2.00", "2500", 2500},
        {Initial, true, 2429, "2.89", "1200", 1200},
        // Per acre the density box takes 1011 (2498.2/ha, 2.0007 m, 6.5624
        // ft) to 486 trees/a (1200.9/ha, 2.8857 m, 9.4650 ft).
        {Initial, false, 103, "6.56", "1011", 1011 * 2.471},
        {Initial, false, 2429, "9.46", "486", 486 * 2.471},
        // 600 - 1000/ha: 3.1623 m (3.16 alone would give 1001.4/ha) and
        // 4.0825 m (4.08 alone 600.7/ha); per acre 404 (998.3/ha, 3.1650
        // m, 10.3812 ft) to 243 trees/a (600.5/ha, 4.0809 m, 13.3855 ft).
        {Residual, true, 103, "3.16", "1000", 1000},
        {Residual, true, 2429, "4.08", "600", 600},
        {Residual, false, 103, "10.38", "404", 404 * 2.471},
        {Residual, false, 2429, "13.39", "243", 243 * 2.471},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.metric ? "metric " : "imperial ") + c.label);
        ScriptedUi ui;
        Metric = c.metric ? 1 : 0;
        density = c.kind == Residual ? 800 : 1500;
        auto dlg = Open(c.kind);
        ASSERT_TRUE(activate(dlg.get()));
        EXPECT_EQ(dlg->text(c.labelId), c.label);
        replaceText(dlg.get(), 2427, c.label);
        processEvents();
        focusCtl(dlg.get(), 25020);  // the spacing is left
        processEvents();
        EXPECT_EQ(dlg->text(25020), c.density);
        EXPECT_EQ(dlg->text(2427), c.label);
        for (const TessSlider* s : dlg->findChildren<TessSlider*>()) EXPECT_EQ(s->UntypableNote(), "");
        dlg->command(IdOk);
        processEvents();
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_EQ(dlg->result(), IdOk);
        EXPECT_EQ(density, static_cast<float>(c.stored));
    }
}

// The lowest density opens with its own spacing, one the box takes, and no
// note; typed back, it gives that density. A stored density below the
// label is noted beside the density, which keeps it, never beside its
// spacing, which the file does not store.
TEST_F(DensityRangeTest, TheLowestDensitysSpacingIsOneTheBoxTakes) {
    for (bool metric : {true, false}) {
        SCOPED_TRACE(metric ? "metric" : "imperial");
        ScriptedUi ui;
        Metric = metric ? 1 : 0;
        density = metric ? 1200 : static_cast<float>(486 * 2.471);  // per acre the lowest is 486/a
        auto dlg = Open(Initial);
        ASSERT_TRUE(activate(dlg.get()));
        EXPECT_EQ(dlg->text(2427), metric ? "2.89" : "9.46");
        EXPECT_EQ(dlg->text(2429), dlg->text(2427));
        for (const TessSlider* s : dlg->findChildren<TessSlider*>()) EXPECT_EQ(s->UntypableNote(), "");
        replaceText(dlg.get(), 2427, dlg->text(2427));  // typed back as shown
        dlg->command(IdOk);
        processEvents();
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_EQ(dlg->result(), IdOk);
        EXPECT_EQ(density, metric ? 1200.0f : static_cast<float>(486 * 2.471));
    }
    ScriptedUi ui;
    Metric = 1;
    density = 1100;
    auto dlg = Open(Initial);
    EXPECT_EQ(dlg->text(2427), "3.02");  // sqrt(10000 / 1100) = 3.0151
    for (const TessSlider* s : dlg->findChildren<TessSlider*>())
        EXPECT_EQ(s->UntypableNote(), s->editId() == 25020 ? "keeps 1100, which cannot be typed here" : "");
    dlg->command(IdOk);
    ASSERT_EQ(dlg->result(), IdOk);
    EXPECT_EQ(density, 1100.0f);
}

// A spacing typed key by key moves the density once it is left, never from
// a text typed halfway: "2,5" leaves the density as it was (not the 2500 of
// its "2") and OK refuses it; "2.5" gives 1600 at OK. The scroll bar moves
// the density at once.
TEST_F(DensityRangeTest, ASpacingTypedKeyByKeyMovesTheDensityOnlyOnceLeft) {
    ScriptedUi ui;
    Metric = 1;
    auto dlg = Open(Initial);
    ASSERT_TRUE(activate(dlg.get()));
    replaceText(dlg.get(), 2427, "2,5");
    processEvents();
    EXPECT_EQ(dlg->text(25020), "1500");
    dlg->command(IdOk);
    processEvents();
    EXPECT_NE(dlg->result(), IdOk);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(dlg->text(25020), "1500");
    replaceText(dlg.get(), 2427, "2.5");
    processEvents();
    EXPECT_EQ(dlg->text(25020), "1500");
    findCtl<QScrollBar>(dlg.get(), 2428)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    processEvents();
    EXPECT_EQ(dlg->text(2427), "2.60");
    EXPECT_EQ(dlg->text(25020), "1479");  // 10000 / 2.6^2 = 1479.3
    replaceText(dlg.get(), 2427, "2.5");
    dlg->command(IdOk);
    processEvents();
    EXPECT_EQ(ui.messages.size(), 1u);
    ASSERT_EQ(dlg->result(), IdOk);
    EXPECT_EQ(density, 1600.0f);
}

}  // namespace
