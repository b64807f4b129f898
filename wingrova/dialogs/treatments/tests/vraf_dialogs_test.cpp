#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractButton>
#include <QLabel>
#include <cstring>
#include <memory>

#include "aktext.h"
#include "run_driver.h"
#include "sample_stand.h"
#include "specbase.h"
#include "standsim_adjust.h"
#include "treatments_fixture.h"
#include "vraf_dialogs.h"

using namespace appkit;
using namespace appkit::testing;
using namespace treatments;
using treatments::testing::Type;

namespace {

// Stand-in curves: cover = 3 x BA (dispersed) or 2 x BA (aggregated);
// edges 10 x cover + crown area (m2), 20 x cover + group size (m2).
VrafEngine Fake() {
    VrafEngine e;
    e.calcCC = [](double ba, double, int type) { return ba > 0 ? ba * (type == 0 ? 3.0 : 2.0) : 0.0; };
    e.calcBA = [](double cc, double, int type) { return cc / (type == 0 ? 3.0 : 2.0) - 3.05; };
    e.edgeDisp = [](double cc, double, double ha) { return 10.0 * cc + ha * 10000.0; };
    e.edgeAgg = [](double cc, double, double ha) { return 20.0 * cc + ha * 10000.0; };
    e.formSize = [](double, double, double) { return 5.0; };
    return e;
}

class VrafDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMetric_ = Metric;
        Metric = 1;
        doc = std::make_unique<Document_Output_Tables>();
        InRcd& in = doc->input;
        in.num_species = 1;
        std::memcpy(in.species[0].code, "FDC", 3);
        in.vraf = 1;
        in.vraf_percent = 30.0f;
        in.vraf_edge = 300.0f;
        in.vraf_height = 20.0f;
        in.vraf_calctype = 0;
        in.vraf_clumpshape = -1;
        in.vraf_regr_combo = -1.0f;
        in.vraf_basal_area = -1.0f;
    }
    void TearDown() override {
        Metric = savedMetric_;
        TessSliderLockFocus = 0;
    }
    InRcd& in() { return doc->input; }
    // The formula with the cover from a basal area of 10.1 m2/ha, half of
    // it dispersed; the stored cover, 25.137, from the run's own curves, near
    // the dialog's 25.25.
    void FormulaFromBasalArea() {
        in().vraf_calctype = 1;
        in().vraf_calcba_method = 1;
        in().vraf_basal_area = 10.1f;
        in().vraf_regr_combo = 50.0f;
        in().vraf_dispsize = 5.0f;
        in().vraf_aggsize = 500.0f;
        in().vraf_percent = 25.137f;
    }
    std::vector<unsigned char> Bytes() const {
        const auto* p = reinterpret_cast<const unsigned char*>(&doc->input);
        return {p, p + sizeof(InRcd)};
    }
    void Click(Dialog& d, int id) { d.ctl<QAbstractButton>(id)->click(); }

    ScriptedUi ui;
    std::unique_ptr<Document_Output_Tables> doc;
    const VrafEngine fake = Fake();

private:
    int16_t savedMetric_ = 1;
};

}  // namespace

TEST_F(VrafDialogTest, GeometryStartsFromTheDefaultGroupAndRecomputesTheEdge) {
    VRAFDialog d(nullptr, *doc, &fake);
    EXPECT_TRUE(d.isChecked(106));
    EXPECT_TRUE(d.isChecked(157));
    EXPECT_EQ(d.text(156), "1256.0") << "trunc(40000 pi 30^2 / 300^2)";
    // 3000 m2 in circles of 1256 m2: 6000 sqrt(pi) / sqrt(1256) = 300.08 m/ha.
    EXPECT_EQ(d.text(153), "300.1");
    EXPECT_FALSE(d.isShown(109));
    EXPECT_FALSE(d.isShown(145)) << "formula fields hidden for Geometry";
    EXPECT_FALSE(d.isEnabled(150)) << "the ratio needs Rectangle";

    Click(d, 159);  // irregular
    Type(d, 156, "1200");
    EXPECT_EQ(d.text(153), "650.0") << "2.5 groups of 26 x 10 m";
    Click(d, 182);
    EXPECT_TRUE(d.isEnabled(150));
    Type(d, 150, "3");
    // x = sqrt(400) = 20: P = 40 + 120 = 160, 2.5 groups.
    EXPECT_EQ(d.text(153), "400.0");

    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(in().vraf_clumpsize, 1200.0f);
    EXPECT_EQ(in().vraf_clumpshape, 5) << "rectangle: ratio + 2";
    EXPECT_EQ(in().vraf_calctype, 0);
    EXPECT_FLOAT_EQ(in().vraf_edge, 400.0f);
    EXPECT_FLOAT_EQ(in().vraf_percent, 30.0f);
    EXPECT_FLOAT_EQ(in().vraf_height, 20.0f);
}

TEST_F(VrafDialogTest, FormulaComplementsTheSharesAndComposesTheEdge) {
    VRAFDialog d(nullptr, *doc, &fake);
    Click(d, 107);
    EXPECT_TRUE(d.isShown(145));
    EXPECT_TRUE(d.isEnabled(145));
    EXPECT_FALSE(d.isShown(156));
    EXPECT_EQ(d.text(129), "5.0") << "the derived crown area";
    EXPECT_EQ(d.text(103), "500.0");
    // All aggregated: 20 x 30 + 500.
    EXPECT_EQ(d.text(153), "1100.0");
    Type(d, 139, "25");
    EXPECT_EQ(d.text(145), "75");
    // Dispersed 10 x 7.5 + 5, aggregated 20 x 22.5 + 500.
    EXPECT_EQ(d.text(153), "1030.0");
    Type(d, 145, "100");
    EXPECT_EQ(d.text(139), "0");

    d.command(IdOk);
    EXPECT_EQ(in().vraf_calctype, 1);
    EXPECT_FLOAT_EQ(in().vraf_regr_combo, 0.0f);
    EXPECT_FLOAT_EQ(in().vraf_dispsize, 5.0f);
    EXPECT_FLOAT_EQ(in().vraf_aggsize, 500.0f);
    EXPECT_FLOAT_EQ(in().vraf_edge, 1100.0f);
}

TEST_F(VrafDialogTest, StoredFormulaSharesAreShownAsWholePercents) {
    in().vraf_calctype = 1;
    in().vraf_regr_combo = 33.6f;  // not a whole number: its integer part
    in().vraf_dispsize = 8.0f;
    in().vraf_aggsize = 900.0f;
    VRAFDialog d(nullptr, *doc, &fake);
    EXPECT_TRUE(d.isChecked(107));
    EXPECT_EQ(d.text(139), "33");
    EXPECT_EQ(d.text(145), "66");
    EXPECT_EQ(d.text(129), "8.0");
    EXPECT_EQ(d.text(103), "900.0");
}

TEST_F(VrafDialogTest, BasalAreaBoxCalculatorAndTheCapOfForty) {
    in().vraf_calctype = 1;
    in().vraf_calcba_method = 1;
    in().vraf_basal_area = 30.0f;
    const auto before = Bytes();
    {
        VRAFDialog d(nullptr, *doc, &fake);
        EXPECT_EQ(d.text(104), "Basal area");
        EXPECT_FALSE(d.isShown(154));
        EXPECT_TRUE(d.isShown(128));
        EXPECT_TRUE(d.isEnabled(124));
        EXPECT_EQ(d.text(128), "60.0") << "all aggregated: 2 x 30";
        // Leaving Formula caps the computed cover at 40.
        Click(d, 106);
        EXPECT_EQ(d.text(128), "40.0");
        EXPECT_EQ(d.text(154), "40.0");
        d.command(IdCancel);
    }
    EXPECT_EQ(Bytes(), before);

    // Clearing the box forgets the basal area at once, even on Cancel.
    {
        VRAFDialog d(nullptr, *doc, &fake);
        Click(d, 123);
        EXPECT_EQ(d.text(104), "Crown cover");
        EXPECT_TRUE(d.isShown(154));
        EXPECT_EQ(d.text(154), "40.0") << "60 held to 40";
        d.command(IdCancel);
    }
    EXPECT_EQ(in().vraf_basal_area, -1.0f);

    // Ticking it runs the calculator; its answer is stored at once.
    in().vraf_calcba_method = 0;
    in().vraf_percent = 40.0f;
    VRAFDialog d(nullptr, *doc, &fake);
    EXPECT_FALSE(d.isChecked(123));
    ui.answerDialog([](Dialog& cc) {
        EXPECT_EQ(cc.text(101), "20.0") << "40 % needs 20 m2/ha aggregated";
        EXPECT_EQ(cc.text(103), "40.0");
        Type(cc, 101, "10");
        EXPECT_EQ(cc.text(103), "20.0");
        cc.command(IdOk);
        return cc.result();
    });
    Click(d, 123);
    ASSERT_EQ(ui.dialogCaptions.size(), 1u);
    EXPECT_EQ(ui.dialogCaptions.back(), "Variable Retention - Crown Cover % Calculation");
    EXPECT_EQ(in().vraf_basal_area, 10.0f);
    EXPECT_EQ(d.text(128), "20.0");
    d.command(IdCancel);
    EXPECT_EQ(in().vraf_basal_area, 10.0f);
}

TEST_F(VrafDialogTest, UserSpecifiedEdgeAndImperialUnits) {
    Metric = 0;
    VRAFDialog d(nullptr, *doc, &fake);
    EXPECT_EQ(d.text(142), "48.3");  // 14.7 m = 48.216 ft: 48.2 ft would be 14.695 m, below the limit
    EXPECT_EQ(d.text(144), "214.5");
    EXPECT_EQ(d.text(143), "ft");
    EXPECT_EQ(d.text(101), "65.6");
    EXPECT_EQ(d.text(137), "5859.0") << "4413.9 x 3.28 / 2.471 = 5858.99 ft/a";
    Click(d, 108);
    EXPECT_TRUE(d.isShown(109));
    EXPECT_FALSE(d.isShown(153));
    EXPECT_TRUE(d.isEnabled(111));
    Type(d, 109, "1000");
    d.command(IdOk);
    EXPECT_EQ(in().vraf_calctype, 2);
    EXPECT_NEAR(in().vraf_edge, 1000 * 2.471 / 3.28, 1e-3);
    EXPECT_NEAR(in().vraf_height, 20.0f, 1e-4) << "stored in metres";
}

// Per acre and per foot the ranges' ends are rounded inward to the tenth,
// the labels show them, and a stored value at a metric end is shown at the
// end the box accepts, so OK with nothing typed is never refused.
TEST_F(VrafDialogTest, ImperialEndsAreWhatTheBoxesAccept) {
    Metric = 0;
    in().vraf_height = 14.7f;  // the lowest height: 48.216 ft
    in().vraf_regr_combo = 50;
    in().vraf_aggsize = 2.0f;   // the lowest aggregate: 21.528 ft2
    in().vraf_dispsize = 1.0f;  // the lowest crown area: 10.764 ft2
    VRAFDialog d(nullptr, *doc, &fake);
    d.show();
    const struct {
        int id;
        const char* text;
    } shown[] = {{142, "48.3"}, {101, "48.3"}, {119, "21.6"}, {103, "21.6"},
                 {148, "10.8"}, {132, "10.8"}, {129, "10.8"}};
    for (const auto& c : shown) EXPECT_EQ(d.text(c.id), c.text) << c.id;
    d.command(IdOk);
    processEvents();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(d.result(), IdOk);
}

TEST_F(VrafDialogTest, CrownCoverCalculatorSearchesTheBasalArea) {
    float cover = 30.0f, ba = -1.0f;
    {
        VRAFDialogCC d(nullptr, *doc, &cover, &ba, 20.0f, 0.0f, &fake);
        EXPECT_EQ(d.text(101), "15.0") << "from 11.9 up by tenths to 30 %";
        EXPECT_EQ(d.text(103), "30.0");
        EXPECT_EQ(d.text(102), "m2/ha");
        d.command(IdOk);
    }
    EXPECT_FLOAT_EQ(cover, 30.0f);
    EXPECT_FLOAT_EQ(ba, 15.0f);

    // A cover the basal-area range cannot give stops at its end.
    float high = 95.0f, none = -1.0f;
    VRAFDialogCC far(nullptr, *doc, &high, &none, 20.0f, 0.0f, &fake);
    EXPECT_EQ(far.text(101), "40.0");
    EXPECT_EQ(far.text(103), "80.0");

    Metric = 0;
    float c2 = 30.0f, b2 = 15.0f;
    VRAFDialogCC imp(nullptr, *doc, &c2, &b2, 20.0f, 0.0f, &fake);
    EXPECT_EQ(imp.text(101), "65.3") << "15 m2/ha x 10.764 / 2.471";
    EXPECT_EQ(imp.text(2433), "174.2");
    EXPECT_EQ(imp.text(102), "ft2/a");
    imp.command(IdOk);
    EXPECT_EQ(b2, 15.0f) << "OK with no change keeps the stored basal area, not 65.3 ft2/a taken back";
}

// A stored basal area and cover with more digits than shown are kept bit
// for bit by the calculator's OK with nothing typed, in either unit system;
// a typed basal area stores it and the cover it gives.
TEST_F(VrafDialogTest, CrownCoverCalculatorKeepsStoredValuesLeftAsWritten) {
    for (int16_t metric : {1, 0}) {
        SCOPED_TRACE(metric);
        Metric = metric;
        float cover = 27.25f, ba = 15.123f;
        {
            VRAFDialogCC d(nullptr, *doc, &cover, &ba, 20.0f, 0.0f, &fake);
            EXPECT_EQ(d.text(103), "27.2");  // 27.25 to the tenth, to even
            d.command(IdOk);
            EXPECT_EQ(d.result(), IdOk);
        }
        EXPECT_EQ(cover, 27.25f);
        EXPECT_EQ(ba, 15.123f);
        VRAFDialogCC d(nullptr, *doc, &cover, &ba, 20.0f, 0.0f, &fake);
        Type(d, 101, metric ? "20" : "87.1");
        d.command(IdOk);
        EXPECT_NEAR(ba, metric ? 20.0 : 87.1 * 2.471 / 10.764, 1e-4);  // ft2/a x 2.471 a/ha / 10.764 ft2/m2
        EXPECT_EQ(d.text(103), cfmt("%.1f", static_cast<double>(cover)));
    }
}

// The calculator's OK stores the cover worked from the typed basal area,
// never the tenth its figure shows: with the stand-in curves a dispersed
// half of 10.1 m2/ha covers 3 x 5.05 + 2 x 5.05 = 25.25 %, and 87.1 ft2/a
// all aggregated is 87.1 x 2.471 / 10.764 = 19.994806 m2/ha, covering
// 39.989612 % (shown 40.0).
TEST_F(VrafDialogTest, CrownCoverCalculatorStoresTheCoverNotItsTenth) {
    const struct {
        int16_t metric;
        float dispersed;
        const char* typed;
        double cover;
    } cases[] = {{1, 0.5f, "10.1", 25.25}, {0, 0.0f, "87.1", 39.989612}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Metric = c.metric;
        float cover = 30.0f, ba = 15.0f;
        VRAFDialogCC d(nullptr, *doc, &cover, &ba, 20.0f, c.dispersed, &fake);
        Type(d, 101, c.typed);
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk);
        EXPECT_NEAR(cover, c.cover, 2e-5);
    }
}

// With the cover from basal area, the retention dialog stores the cover
// its figures were worked from: OK with nothing typed keeps the stored
// cover, a new dispersed share stores the new cover with every digit
// (30 % of 10.1 m2/ha: 3 x 3.03 + 2 x 7.07 = 23.23 %, shown 23.2).
TEST_F(VrafDialogTest, CoverFromBasalAreaIsStoredAsWorked) {
    FormulaFromBasalArea();
    {
        VRAFDialog d(nullptr, *doc, &fake);
        ASSERT_EQ(d.text(128), "25.3");  // the float 10.1 is a little above 10.1
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk);
    }
    EXPECT_EQ(in().vraf_percent, 25.137f);
    VRAFDialog d(nullptr, *doc, &fake);
    Type(d, 139, "30");
    EXPECT_EQ(d.text(128), "23.2");
    d.command(IdOk);
    ASSERT_EQ(d.result(), IdOk);
    EXPECT_NEAR(in().vraf_percent, 23.23, 1e-5);
}

// Figures the dialog works are stored with every digit, never as the
// tenth they show: a circular group of 500 m2 at 20 % cover gives 2000 /
// 500 = 4 groups a hectare of 2 sqrt(500 pi) = 79.266 m each, an edge of
// 317.066 m/ha (shown 317.1); unticking the basal area keeps the cover it
// gave, 25.25 % (shown 25.3), as the crown cover.
TEST_F(VrafDialogTest, WorkedFiguresAreStoredNotTheirTenths) {
    {
        in().vraf_calctype = 0;  // geometry
        in().vraf_clumpshape = 0;
        in().vraf_percent = 20.0f;
        VRAFDialog d(nullptr, *doc, &fake);
        ASSERT_TRUE(d.isChecked(106));
        Type(d, 156, "500");
        ASSERT_EQ(d.text(153), "317.1");
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk);
        EXPECT_NEAR(in().vraf_edge, 4.0 * 2.0 * std::sqrt(500.0 * 3.14159265358979), 1e-3);
    }
    FormulaFromBasalArea();
    VRAFDialog d(nullptr, *doc, &fake);
    ASSERT_EQ(d.text(128), "25.3");
    Click(d, 123);
    ASSERT_FALSE(d.isChecked(123));
    d.command(IdOk);
    ASSERT_EQ(d.result(), IdOk);
    EXPECT_NEAR(in().vraf_percent, 25.25, 1e-4);
    EXPECT_EQ(+in().vraf_calcba_method, 0);
}

// A stored cover past the 40 % the Geometry and User Specified methods
// take (an older or hand-made file) is kept on OK with nothing done, and
// said beside its box; switching the method brings it down to 40.
TEST_F(VrafDialogTest, ACoverPastTheCapIsKeptUntilTheMethodIsSwitched) {
    in().vraf_calctype = 2;  // user specified
    in().vraf_percent = 45.0f;
    const auto before = Bytes();
    {
        VRAFDialog d(nullptr, *doc, &fake);
        ASSERT_TRUE(d.isChecked(108));
        const TessSlider* cover = nullptr;
        for (const TessSlider* s : d.findChildren<TessSlider*>())
            if (s->editId() == 154) cover = s;
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->UntypableNote(), "keeps 45, which cannot be typed here");
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk);
    }
    EXPECT_EQ(Bytes(), before);
    VRAFDialog d(nullptr, *doc, &fake);
    Click(d, 106);
    d.command(IdOk);
    ASSERT_EQ(d.result(), IdOk);
    EXPECT_EQ(in().vraf_percent, 40.0f);
}

// A reopened dialog closed with OK and nothing typed stores every byte as
// it was, in either unit system: values at a converted end (14.7 m is
// 48.2 ft where the box takes 48.3 at least; 90.7 m/ha is 120.4 ft/a where
// it takes 120.5) and values with more digits than the boxes show.
TEST_F(VrafDialogTest, OkWithNothingTypedKeepsEveryByte) {
    struct Case {
        const char* name;
        int16_t metric;
        float height, edge, cover;
    } cases[] = {
        {"imperial, the bottom ends", 0, 14.7f, 90.7f, 10.0f},
        {"imperial, the top ends", 0, 65.4f, 4413.9f, 40.0f},
        {"imperial, more digits than shown", 0, 21.37f, 333.33f, 27.25f},
        {"metric, more digits than shown", 1, 21.37f, 333.33f, 27.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Metric = c.metric;
        in().vraf_calctype = 2;  // user specified
        in().vraf_height = c.height;
        in().vraf_edge = c.edge;
        in().vraf_percent = c.cover;
        const auto before = Bytes();
        VRAFDialog d(nullptr, *doc, &fake);
        ASSERT_TRUE(d.isChecked(108));
        d.command(IdOk);
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text);
        EXPECT_EQ(Bytes(), before);
    }
}

// No computed figure is shown from a text OK would refuse: the edge and
// the calculator's cover are blank while a box holds one, and come back
// from the next good value.
TEST_F(VrafDialogTest, FiguresGoBlankWhileATextCannotBeRead) {
    VRAFDialog d(nullptr, *doc, &fake);
    ASSERT_EQ(d.text(153), "300.1");
    Type(d, 156, "12,5");
    EXPECT_EQ(d.text(153), "");
    Click(d, 159);  // another shape recomputes: still nothing to show
    EXPECT_EQ(d.text(153), "");
    Click(d, 157);
    // 3000 m2 in circles of 1200 m2: 2.5 x 2 sqrt(1200 pi) = 307.0 m/ha.
    Type(d, 156, "1200");
    EXPECT_EQ(d.text(153), "307.0");

    float cover = 30.0f, ba = -1.0f;
    VRAFDialogCC cc(nullptr, *doc, &cover, &ba, 20.0f, 0.0f, &fake);
    Type(cc, 101, "12,5");
    EXPECT_EQ(cc.text(103), "");
    Type(cc, 101, "10");
    EXPECT_EQ(cc.text(103), "20.0") << "aggregated: 2 x 10";
}

// The formula's edge, 20 x 30.0137 + 500 = 1100.274 m/ha, is shown to the
// tenth; switched to User Specified with nothing typed, the box stands for
// the edge itself: its note says what the figure is (worked out, not a
// stored one it keeps) and OK stores every digit, not the 1100.3 shown.
TEST_F(VrafDialogTest, SwitchedToUserSpecifiedTheWorkedEdgeKeepsEveryDigit) {
    in().vraf_percent = 30.0137f;
    VRAFDialog d(nullptr, *doc, &fake);
    ASSERT_TRUE(activate(&d));
    Click(d, 107);
    EXPECT_EQ(d.text(153), "1100.3");
    Click(d, 108);
    ASSERT_TRUE(d.isShown(109));
    EXPECT_EQ(d.text(109), "1100.3");
    auto* note = d.findChild<QLabel*>(QStringLiteral("note109"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text().toStdString(), "1100.274, worked out by the formula");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(in().vraf_calctype, 2);
    EXPECT_FLOAT_EQ(in().vraf_edge, static_cast<float>(20.0 * static_cast<double>(30.0137f) + 500.0));
    EXPECT_NE(in().vraf_edge, 1100.3f);
}

// The cover worked from basal area stands for 25.25...: its box is hidden
// behind the greyed figure, and so is its note (never drawn over it).
TEST_F(VrafDialogTest, AHiddenBoxShowsNoNote) {
    FormulaFromBasalArea();
    VRAFDialog d(nullptr, *doc, &fake);
    ASSERT_TRUE(activate(&d));
    EXPECT_FALSE(d.isShown(154));
    EXPECT_TRUE(d.isShown(128));
    auto* note = d.findChild<QLabel*>(QStringLiteral("note154"));
    ASSERT_NE(note, nullptr) << "the box holds a value it cannot show";
    EXPECT_FALSE(note->text().isEmpty());
    EXPECT_FALSE(note->isVisible());
    Click(d, 123);  // the cover typed again: box and note back
    EXPECT_TRUE(d.isShown(154));
}

namespace {

// A planted Douglas-fir stand on the sample database with retention by the
// formula, whose retained top height (30 m) lies where a fertilisation at
// 35 to 45 years moves the stand's growth.
class VrafStandGrowthTest : public dialogs_testing::SampleStand {
protected:
    void SetUp() override {
        SampleStand::SetUp();
        InRcd& in = rec->input;
        in.species[0].regen_delay = 2.0f;
        in.species[0].velmora_fert = 1;
        in.num_fert = 1;
        in.fert[0].Fert_Start = 35.0f;
        in.fert[0].fert_end = 45.0f;
        in.fert[0].fert_effect = 100.0f;
        in.vraf = 1;
        in.vraf_calctype = 1;
        in.vraf_percent = 20.0f;
        in.vraf_height = 30.0f;
        in.vraf_aggsize = 500.0f;
        in.vraf_dispsize = 5.0f;
        in.vraf_regr_combo = 50.0f;
        in.vraf_calcba_method = 0;
        in.vraf_basal_area = -1.0f;
        in.vraf_clumpshape = -1;
    }
    ScriptedUi ui;
};

// The retention dialog, opened over a stand whose fertilisation was just
// dropped (or added) in the dialog that opened it, shows the edge the run
// then uses: it works it through the growth of the stand as given, not
// through that of the record's last run.
TEST_F(VrafStandGrowthTest, TheFormulaEdgeShownIsTheOneTheRunUses) {
    struct Case {
        int16_t lastRun, asGiven;  // fertilised
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        rec->input.fert_status = c.lastRun;
        ComputeDocumentTables(SpeciesDbFolder, rec.get(), 1);
        // The opener's working copy: the record with its inputs changed.
        auto work = std::make_unique<Document_Output_Tables>(*rec);
        work->input.fert_status = c.asGiven;
        float stale = 0.0f;
        Vraf_UpdateFormEdge(rec.get(), &work->input.species[0], 20.0f, 30.0f, 500.0f, 5.0f, 50.0f, 0, &stale, nullptr);
        VRAFDialog d(nullptr, *work);
        const std::string shown = d.text(153);
        d.command(IdOk);
        ASSERT_EQ(d.result(), IdOk);
        rec->input = work->input;
        ComputeDocumentTables(SpeciesDbFolder, rec.get(), 1);
        const double run = rec->input.vraf_edge;
        EXPECT_EQ(shown, cfmt("%.1f", run)) << c.lastRun;
        // Worked through the last run's growth, the edge would differ.
        EXPECT_GT(std::fabs(stale - run), 0.1) << c.lastRun;
    }
}

}  // namespace
