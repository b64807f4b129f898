/*
 * Drives the genetic worth gain dialog and the decay, waste and breakage dialog by control id
 * against the shared fixture's species and stand records. Each test checks what a dialog shows on
 * opening, that Cancel leaves the record bytes unchanged and what OK writes back. OK on the gain
 * dialog also sets the global gw_gain_type, so its fixture zeroes that global before each test and
 * restores it afterwards.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <cstring>

#include "gain_dwb_dialogs.h"
#include "treatments_fixture.h"

using namespace appkit;
using namespace treatments;
using treatments::testing::TreatmentsTest;
using treatments::testing::Type;

class GenWorthTest : public TreatmentsTest {
protected:
    void SetUp() override {
        TreatmentsTest::SetUp();
        savedType_ = gw_gain_type;
        gw_gain_type = 0;
    }
    void TearDown() override {
        gw_gain_type = savedType_;
        TreatmentsTest::TearDown();
    }
    // Both code fields are zero-filled over five bytes before copying, so a shorter code leaves
    // nothing of the previous case behind.
    void Code(const char* code) {
        std::memset(sp().code, 0, 5);
        std::memset(sp().SCd, 0, 5);
        std::memcpy(sp().code, code, std::strlen(code));
        std::memcpy(sp().SCd, code, std::strlen(code));
    }

private:
    int16_t savedType_ = 0;
};

TEST_F(GenWorthTest, IndexAgeAndDefaultGainBySpecies) {
    struct Case {
        const char* code;
        const char* indexLine;
        const char* gain;
    };
    // Index age is 80 for SW and 60 for the others; Use Defaults puts 10, 8, 10 or 0 in the gain
    // box by species.
    const Case cases[] = {{"SW", "at Index Age 80.0 for", "10.0"},
                          {"LW", "at Index Age 60.0 for", "8.0"},
                          {"FDC", "at Index Age 60.0 for", "10.0"},
                          {"DR", "at Index Age 60.0 for", "0.0"}};
    for (const Case& c : cases) {
        Code(c.code);
        // 4.25 has more digits than the box's one decimal and shows as "4.2"; the name line reads
        // White spruce for every code here.
        sp().gw_gain = 4.25f;
        GenWorthSpeciesDialog d(nullptr, sp());
        EXPECT_EQ(d.text(2893), "Enter Expected Gain");
        EXPECT_EQ(d.text(2892), c.indexLine) << c.code;
        EXPECT_EQ(d.text(2878), "White spruce");
        EXPECT_EQ(d.text(4000), "4.2");
        EXPECT_EQ(d.text(2895), "30.0");
        d.command(IdUseDefaults);
        EXPECT_EQ(d.text(4000), c.gain) << c.code;
    }
}

TEST_F(GenWorthTest, OkWritesTheGainAndTheEngineFlagCancelNothing) {
    sp().gw_gain = 2.0f;
    const auto before = Bytes();
    {
        GenWorthSpeciesDialog d(nullptr, sp());
        Type(d, 4000, "12.5");
        d.command(IdCancel);
    }
    // Cancel with 12.5 typed leaves both the species bytes and the global flag as they were.
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(gw_gain_type, 0);
    GenWorthSpeciesDialog d(nullptr, sp());
    Type(d, 4000, "12.5");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_FLOAT_EQ(sp().gw_gain, 12.5f);
    // OK stores the typed gain and sets the global flag to 1.
    EXPECT_EQ(gw_gain_type, 1);
}

// A gain stored with more digits than the box shows is kept by OK with
// nothing typed.
TEST_F(GenWorthTest, AStoredGainLeftAsWrittenIsKept) {
    sp().gw_gain = 12.34f;
    GenWorthSpeciesDialog d(nullptr, sp());
    EXPECT_EQ(d.text(4000), "12.3");
    d.command(IdOk);
    EXPECT_EQ(d.result(), IdOk);
    EXPECT_EQ(sp().gw_gain, 12.34f);
}

// The three boxes nest: waste needs decay and breakage needs both; control 113 stays hidden for
// these records.
TEST_F(TreatmentsTest, DecayWasteBreakageNesting) {
    rec->decay = 0;
    rec->waste = 1;
    rec->breakage = 0;
    {
        DWBDialog d(nullptr, *rec);
        EXPECT_EQ(d.windowTitle().toStdString(), "Decay, Waste and Breakage");
        EXPECT_TRUE(d.isChecked(101));
        EXPECT_TRUE(d.isChecked(102));
        EXPECT_FALSE(d.isChecked(103));
        EXPECT_FALSE(d.isShown(113));
        d.command(IdOk);
    }
    EXPECT_EQ(rec->decay, 1) << "waste without decay is made whole";
    EXPECT_EQ(rec->waste, 1);

    // Every click in this round ends in Cancel, so the record must stay as the first OK left it:
    // decay 1, waste 1, breakage 0.
    const auto before = Bytes();
    {
        DWBDialog d(nullptr, *rec);
        d.ctl<QCheckBox>(103)->click();  // breakage ticks all
        EXPECT_TRUE(d.isChecked(103));
        d.ctl<QCheckBox>(102)->click();  // clearing waste clears breakage
        EXPECT_TRUE(d.isChecked(101));
        EXPECT_FALSE(d.isChecked(103));
        d.command(IdCancel);
    }
    EXPECT_EQ(Bytes(), before);

    DWBDialog d(nullptr, *rec);
    d.ctl<QCheckBox>(103)->click();
    d.ctl<QCheckBox>(101)->click();  // clearing decay clears all
    EXPECT_FALSE(d.isChecked(102));
    // Clearing decay just after breakage was ticked makes OK write all three flags as 0.
    d.command(IdOk);
    EXPECT_EQ(rec->decay, 0);
    EXPECT_EQ(rec->waste, 0);
    EXPECT_EQ(rec->breakage, 0);
}
