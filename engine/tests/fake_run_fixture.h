// The common ground of the tests that run StandSim whole on the fake
// database: a record, the fake libraries installed, and every density
// corner planted at 1000 trees on growth table 1. The tests put their own
// table into db.tables[1], or take the thinned one.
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

    // A commercial thinning at 20 m: lines 2..20 m, the 20 m line again
    // after the thinning (everything times 0.6), and the thinned stand on
    // to 40 m, the table's top.
    void UseThinnedTable() {
        Table full = MakeGrowthTable(20, 2.0f, 2.0f);
        Table thinned = MakeGrowthTable(20, 2.0f, 2.0f, 0.6f);
        Table t = full;
        for (int j = 9; j < 20; ++j) {
            for (int c = 0; c < 100; ++c) t.lines[j + 1][c] = thinned.lines[j][c];
        }
        t.hi = 40.0f;
        db.tables[1] = t;
        in.CTrt = 500.0f;
        in.CTHt = 20.0f;
    }

    void Run(int mode = 1) { StandSim("db", &rec, mode); }
};

}  // namespace fake
