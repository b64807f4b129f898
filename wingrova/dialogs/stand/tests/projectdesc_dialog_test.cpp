#include <gtest/gtest.h>

#include <cstring>

#include "aktesting.h"
#include "appkit.h"
#include "economics.h"
#include "projectdesc_dialog.h"
#include "sample_stand.h"
#include "slider_typing.h"
#include "stand_economics.h"
#include "tessslider.h"

using namespace appkit;
using namespace appkit::testing;
using dialogs_testing::typeSlider;

namespace {

class ProjectDescDialogTest : public dialogs_testing::SampleStand {
protected:
    void SetUp() override {
        SampleStand::SetUp();
        InRcd& in = rec->input;
        std::strcpy(in.project_description, "Block 7");
        in.geo = SiteGeography{0, 0, 11, 20.0f};
        SetEconomicDefaults(&in.econ, &in.geo, rec.get());
        econ = in.econ;
        geo = in.geo;
        RegionalZoneChoice() = false;
    }
    void TearDown() override {
        TessSliderLockFocus = 0;
        SampleStand::TearDown();
    }
    void Pick(Dialog& d, int id, int index) {
        d.setSelIndex(id, index);
        d.notify(id, Event::SelChange);
    }
    EconomicSpecs econ{};
    SiteGeography geo{};
};

TEST_F(ProjectDescDialogTest, ShowsTheTitleAndGeography) {
    ScriptedUi ui;
    ProjectDescDialog d(nullptr, *rec, econ, geo);
    EXPECT_EQ(d.windowTitle().toStdString(), "Project Title and Stand Geography");
    EXPECT_EQ(d.text(2870), "Block 7");
    EXPECT_EQ(d.count(2103), 6);
    EXPECT_EQ(d.text(2103), "Southern Interior");
    EXPECT_EQ(d.count(2101), 5);
    EXPECT_EQ(d.text(2101), "District 1");
    EXPECT_EQ(d.count(2202), 14);
    EXPECT_EQ(d.text(2202), "SBPS");
    EXPECT_TRUE(d.isChecked(101));
    EXPECT_EQ(d.text(3104), "20");
}

TEST_F(ProjectDescDialogTest, TheDefaultZoneFollowsTheLocation) {
    ScriptedUi ui;
    ProjectDescDialog d(nullptr, *rec, econ, geo);
    Pick(d, 2101, 1);  // district 2 of region 1: ICH
    EXPECT_EQ(d.text(2202), "ICH");
    Pick(d, 2202, 7);  // IDF by hand
    Pick(d, 2101, 0);
    EXPECT_EQ(d.text(2202), "IDF") << "a zone chosen by hand stays";
    // Regional list keeps the zone it has; a region change resets the
    // district and, at the old default, moves the zone.
    d.command(102);
    EXPECT_TRUE(RegionalZoneChoice());
    EXPECT_EQ(d.text(2202), "IDF");
    EXPECT_EQ(d.count(2202), 8);
    d.command(101);
    Pick(d, 2202, 11);  // back to the default SBPS
    Pick(d, 2103, 5);
    EXPECT_EQ(d.text(2101), "District 1");
    EXPECT_EQ(d.text(2202), "CWH");
    d.command(IdUseDefaults);
    EXPECT_EQ(d.text(2103), "Southern Interior");
    EXPECT_EQ(d.text(3104), "10");
}

TEST_F(ProjectDescDialogTest, OkStoresAndRederivesCancelKeeps) {
    ScriptedUi ui;
    const auto before = Snapshot();
    const EconomicSpecs econBefore = econ;
    {
        ProjectDescDialog d(nullptr, *rec, econ, geo);
        d.setText(2870, "Changed");
        Pick(d, 2103, 5);
        d.command(IdCancel);
    }
    EXPECT_TRUE(Same(before));
    EXPECT_EQ(std::memcmp(&econ, &econBefore, sizeof econ), 0);
    ProjectDescDialog d(nullptr, *rec, econ, geo);
    d.setText(2870, "A title of thirty characters..");
    Pick(d, 2103, 5);
    Pick(d, 2101, 2);
    typeSlider(d, 3104, "35");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(std::string(rec->input.project_description), "A title of thirty characters..");
    EXPECT_EQ(geo.region, 5);
    EXPECT_EQ(geo.district, 2);
    EXPECT_EQ(geo.bgc_zone, 4);
    EXPECT_FLOAT_EQ(geo.slope, 35);
    EXPECT_TRUE(IsCoastal(geo));
    EXPECT_EQ(econ.hcost_method, 0) << "now coastal";
    EXPECT_FLOAT_EQ(econ.devel_cost, ECON_def_devel_cost[5][2]);
    EXPECT_EQ(std::memcmp(&rec->input.econ, &econBefore, sizeof econ), 0)
        << "the record's own stays: the caller copies";
}

// A slope stored with a fraction, shown whole, is kept bit for bit by OK
// with nothing typed.
TEST_F(ProjectDescDialogTest, AStoredSlopeLeftAsWrittenIsKept) {
    ScriptedUi ui;
    geo.slope = 12.6f;
    ProjectDescDialog d(nullptr, *rec, econ, geo);
    EXPECT_EQ(d.text(3104), "13");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(geo.slope, 12.6f);
}

}  // namespace

// The project title is kept one Windows-1252 byte a character, the way the
// stand file and every print and plot of it read it; a character the code
// page lacks is refused with its reason and changes nothing (title and
// geography); a title read from the file and not touched stays byte for
// byte.
TEST_F(ProjectDescDialogTest, TitleIsStoredInWindows1252OrRefused) {
    const std::string lacks =
        "cannot be stored: the stand file holds only the characters of Windows-1252 (Western "
        "European).";
    const struct {
        std::string typed, bytes, refusal;
    } cases[] = {
        {"\xC3\xA9pinette", "\xE9pinette", ""},
        {"\xC5\x92uvre", "\x8Cuvre", ""},
        {"\xE2\x82\xAC 5", "\x80 5", ""},
        {std::string(29, 'a') + "\xC3\xA9", std::string(29, 'a') + "\xE9", ""},
        // No cap on the box in UTF-16 units: 31 characters are refused with
        // the limit, an emoji at the 30th whole with its reason.
        {std::string(30, 'a') + "\xC3\xA9", "", "The text is 31 characters long: this box holds at most 30."},
        {std::string(29, 'a') + "\xF0\x9F\x98\x80", "", "The character \"\xF0\x9F\x98\x80\" " + lacks},
        {"x\xC5\x81y", "", "The character \"\xC5\x81\" " + lacks},
        {"x\xF0\x9F\x8C\xB2", "", "The character \"\xF0\x9F\x8C\xB2\" " + lacks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedUi ui;
        std::strcpy(rec->input.project_description, "Block 7");
        const SiteGeography geoBefore = geo;
        ProjectDescDialog d(nullptr, *rec, econ, geo);
        d.setText(2870, c.typed);
        Pick(d, 2103, 5);
        d.command(IdOk);
        if (c.refusal.empty()) {
            EXPECT_EQ(d.result(), IdOk);
            EXPECT_EQ(std::string(rec->input.project_description), c.bytes);
            EXPECT_TRUE(ui.messages.empty());
        } else {
            EXPECT_NE(d.result(), IdOk);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages.back().text, c.refusal);
            EXPECT_EQ(std::string(rec->input.project_description), "Block 7");
            EXPECT_EQ(std::memcmp(&geo, &geoBefore, sizeof geo), 0);
        }
    }
    // Untouched: a byte the code page leaves undefined, and the bytes after
    // the title's end, stay.
    ScriptedUi ui;
    std::memcpy(rec->input.project_description, "a\x81z\0junk", 9);
    const std::string before(rec->input.project_description, sizeof rec->input.project_description);
    ProjectDescDialog d(nullptr, *rec, econ, geo);
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(std::string(rec->input.project_description, sizeof rec->input.project_description), before);
}
