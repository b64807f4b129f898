/*
 * Tests that the three levels stay nested, both as read from a record and after a click: decay,
 * then waste, then breakage, each on only when the ones before it are.
 */
#include <gtest/gtest.h>

#include "dwb_rule.h"

using namespace treatments;

TEST(DwbRule, RecordOpensNested) {
    // The record's arguments are decay, waste and breakage in that order; a later level that is
    // set also turns on the ones before it, so (0,0,1) opens all three.
    EXPECT_EQ(DwbFromRecord(0, 0, 1), (DwbLevels{true, true, true}));
    EXPECT_EQ(DwbFromRecord(0, 1, 0), (DwbLevels{true, true, false})) << "waste implies decay";
    EXPECT_EQ(DwbFromRecord(1, 0, 0), (DwbLevels{true, false, false}));
    EXPECT_EQ(DwbFromRecord(0, 0, 0), (DwbLevels{}));
}

TEST(DwbRule, ClicksKeepTheNesting) {
    const DwbLevels none{}, d{true, false, false}, dw{true, true, false}, all{true, true, true};
    struct Case {
        DwbLevels before;
        DwbBox box;
        bool on;
        DwbLevels after;
    };
    // Turning a box on also turns on the boxes before it, and turning one off also turns off those
    // after it; e.g. Waste off from all leaves decay only.
    const Case cases[] = {
        {none, DwbBox::Decay, true, d}, {all, DwbBox::Decay, false, none},   {none, DwbBox::Waste, true, dw},
        {all, DwbBox::Waste, false, d}, {none, DwbBox::Breakage, true, all}, {all, DwbBox::Breakage, false, dw},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DwbAfterClick(c.before, c.box, c.on), c.after) << static_cast<int>(c.box) << c.on;
}
