// Shared set-up of the treatment dialogs' window tests: a stand record on
// the heap, its first species, a byte image for "unchanged" checks, and the
// engine's unit flag put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

#include "akdialog.h"
#include "aktesting.h"
#include "inrcd.h"
#include "standsim.h"
#include "tessslider.h"

namespace treatments::testing {

// Types a text over an edit of a dialog key by key, as the user does (the
// sliders follow typed text only); the dialog need not be shown.
inline void Type(appkit::Dialog& d, int id, const std::string& text) {
    QLineEdit* e = d.ctl<QLineEdit>(id);
    ASSERT_NE(e, nullptr) << id;
    e->selectAll();
    if (text.empty()) QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, QString::fromStdString(text));
    appkit::testing::processEvents();  // the sliders post their notices
}

class TreatmentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedMetric_ = Metric;
        Metric = 1;
        rec = std::make_unique<InRcd>();
        rec->num_species = 1;
        std::memcpy(rec->species[0].code, "SW", 2);
        std::memcpy(rec->species[0].SCd, "SW", 2);
        std::strcpy(rec->species[0].Identity, "White spruce");
        rec->regen_type = 'P';
    }
    void TearDown() override {
        Metric = savedMetric_;
        TessSliderLockFocus = 0;
    }
    SPECIES_DESC& sp() { return rec->species[0]; }
    std::vector<unsigned char> Bytes() const {
        const auto* p = reinterpret_cast<const unsigned char*>(rec.get());
        return {p, p + sizeof(InRcd)};
    }

    appkit::testing::ScriptedUi ui;
    std::unique_ptr<InRcd> rec;

private:
    int16_t savedMetric_ = 1;
};

}  // namespace treatments::testing
