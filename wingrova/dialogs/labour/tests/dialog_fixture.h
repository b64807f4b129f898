// What the labour, silviculture and tree-to-truck window tests share: a
// stand with hand-built tables, the scripted answers, typing into a field
// as the user would, and the program-wide state put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "aktesting.h"
#include "document.h"
#include "econ_dialogs.h"
#include "econ_fixture.h"
#include "standsim.h"
#include "tessslider.h"

namespace labourtest {

// The record's bytes, for "Cancel changes nothing" checks.
inline std::string Bytes(const EconomicSpecs& es) {
    return std::string(reinterpret_cast<const char*>(&es), sizeof(es));
}

class DialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        Metric = 1;
        TessSliderLockFocus = 0;
        EconSubEditors() = EconomicsSubEditors();
        Editors() = GrovaEditors();
    }
    // Types into a slider's edit as the user would (the window shown and active).
    static void Type(appkit::Dialog& d, int id, const std::string& text) {
        ASSERT_TRUE(appkit::testing::activate(&d));
        appkit::testing::replaceText(&d, id, text);
        appkit::testing::processEvents();
    }
    econtest::Stand s;
    appkit::testing::ScriptedUi ui;
};

}  // namespace labourtest
