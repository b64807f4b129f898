// The common ground of the tests that run StandSim whole on the fake
// database: a record, the fake libraries installed, and every density
// corner planted at 1000 trees on growth table 1. The tests put their own
// table into db.tables[1].
#pragma once

#include <gtest/gtest.h>

#include "fake_libraries.h"
#include "standsim.h"

namespace fake {

class StandRunTest : public ::testing::Test {
protected:
    Database db;
    Install install{&db};
    Record r;
    InRcd& in = r.rec.input;
    Document_Output_Tables& rec = r.rec;

    // Every corner: 1000 trees planted, growth table 1; metric units with
    // the rows before and after both kinds of thinning shown.
    void SetUp() override {
        for (auto& c : db.corners) {
            c.planting = 1000.0f;
            c.ref1 = 1;
        }
        Metric = Display_CT = CT_PrePost = PCT_PrePost = 1;
    }

    void Run(int mode = 1) { StandSim("db", &rec, mode); }
};

}  // namespace fake
