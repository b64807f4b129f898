// Whole runs with the adjustments on, on the fake database: a balanced
// table (trees + dead trees = 2900 on every line, lines 2 and 3 the
// pre-commercial thinning pair at 6 m, as in the database's tables), fake
// curve at site index 20 (height 0.4 (A - 5) at total age A).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fake_run_fixture.h"
#include "unaligned.h"

namespace {

class AdjustRunTest : public fake::StandRunTest {
protected:
    void SetUp() override {
        StandRunTest::SetUp();
        fake::Table t;
        const float heights[21] = {2, 4, 6, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40};
        fake::Table g = fake::MakeGrowthTable(1, 2.0f, 2.0f);
        for (int j = 0; j < 21; ++j) {
            const float h = heights[j];
            float* l = t.lines[j];
            std::memcpy(l, g.lines[0], sizeof t.lines[0]);
            for (int c = 1; c < 100; ++c) l[c] = g.lines[0][c] / 2.0f * h;  // linear in h
            l[0] = h;
            l[6] = 10.0f + h;
            l[7] = 3000.0f - 50.0f * h;
            l[22] = 50.0f * h - 100.0f;
            for (int c = 23; c <= 40; ++c) l[c] = 0.0f;
            for (int c = 41; c <= 59; ++c) l[c] = 0.0f;
            for (int c = 61; c <= 79; ++c) l[c] = 0.0f;
            // Trees in the 10-30 cm classes, 0.02 h m3 a tree.
            for (int c = 2; c <= 6; ++c) {
                l[41 + c] = l[7] / 5.0f;
                l[61 + c] = l[41 + c] * 0.02f * h;
            }
            l[27 + 1] = l[22] * 0.5f;
            l[27 + 2] = l[22] * 0.5f;
            l[26] = 0.01f * h * l[22];
            l[34 + 1] = l[26] * 0.5f;
            l[34 + 2] = l[26] * 0.5f;
        }
        t.lo = 2.0f;
        t.hi = 40.0f;
        db.tables[1] = t;
        fake::SetSpecies(rec, 0, "FDI", 100.0f, 20.0f);
        in.range_from = 15.0f;
        in.range_to = 100.0f;
        in.range_step = 5.0f;
        for (int s = 0; s < 1; ++s)
            for (int k = 0; k < 4; ++k) in.snag_coefs[s][k] = defaultcoefs[6].coef[k];
        in.cwd_coefs[0] = 0.02f;
    }

    void ExpectFinite() {
        for (int i = 0; i < rec.num_rows; ++i) {
            for (int c = 0; c < 100; ++c) ASSERT_TRUE(std::isfinite(rec.rows[i][c])) << i << " " << c;
            for (int c = 0; c < 19; ++c) ASSERT_TRUE(std::isfinite(rec.mort_rows[i][c])) << i;
            for (int k = 0; k < 7; ++k) {
                ASSERT_TRUE(std::isfinite(rec.snag_rows[i][k]));
                ASSERT_TRUE(std::isfinite(rec.cwd_volume_less_decay[i][k]));
                ASSERT_TRUE(std::isfinite(rec.cwd_periodic_volume[i][k]));
            }
        }
    }
};

TEST_F(AdjustRunTest, OafOneScalesTheWholeStand) {
    Run();
    ASSERT_GT(rec.num_rows, 5);
    float base[300][3];
    for (int i = 0; i < rec.num_rows; ++i) {
        base[i][0] = rec.rows[i][2];
        base[i][1] = rec.rows[i][7];
        base[i][2] = rec.rows[i][22];
        EXPECT_NEAR(rec.rows[i][7] + rec.rows[i][22], 2900.0f, 0.05f) << i;
    }
    in.oaf1 = 0.9f;
    Run();
    for (int i = 0; i < rec.num_rows; ++i) {
        EXPECT_NEAR(rec.rows[i][2], 0.9f * base[i][0], 0.01f) << i;
        EXPECT_NEAR(rec.rows[i][7], 0.9f * base[i][1], 0.01f) << i;
        EXPECT_NEAR(rec.rows[i][22], 0.9f * base[i][2], 0.05f) << i;
    }
    EXPECT_NEAR(GetOAFFactor(&rec, 0, 50.0f), 0.9f, 1e-4);
}

TEST_F(AdjustRunTest, EveryAdjustmentTogetherBooksEveryStemLost) {
    in.oaf1 = 0.9f;
    in.oaf2 = 0.95f;
    in.dwb = 1;
    in.decay = in.waste = in.breakage = 1;
    in.vraf = 1;
    in.vraf_percent = 10.0f;
    in.vraf_edge = 300.0f;
    in.vraf_height = 25.0f;
    in.geo.bgc_zone = 6;
    InitOAFAgents(&in, 0);
    in.custom_oaf = 1;
    in.oaf_agent[0].flags |= 1;  // "EXAMPLE 1", trees removed from the stand
    in.oaf_agent[1].flags |= 2;  // "EXAMPLE 2", trees to the mortality table
    SPECIES_DESC& sp = in.species[0];
    InitSpecOAFAgent(&sp, 0);
    sp.custom_oaf = 1;
    sp.spec_oaf_agent[3].flags |= 3;  // "Armillaria in ICH", High
    sp.gw_flag = 1;
    sp.gw_gain = 10.0f;
    sp.gw_selection_age = 10.0f;
    sp.gw_rotation_age = 60.0f;
    sp.velmora_fert = 1;
    in.fert_status = 1;
    in.num_fert = 1;
    in.fert[0].Fert_Start = 30.0f;
    in.fert[0].fert_end = 40.0f;
    in.fert[0].fert_effect = 100.0f;
    Run();
    ASSERT_GT(rec.num_rows, 5);
    ExpectFinite();
    EXPECT_EQ(rec.offsets_applied, 1);
    // Every stem the adjustments took out is in the mortality columns: trees
    // standing plus trees dead are the same in every row.
    // (Rows whose treated height lies past the table's top are empty.)
    const float total = rec.rows[0][7] + rec.rows[0][22];
    int rows = 0;
    for (int i = 0; i < rec.num_rows; ++i) {
        if (rec.rows[i][7] == 0.0f && rec.rows[i][22] == 0.0f) continue;
        ++rows;
        EXPECT_NEAR(rec.rows[i][7] + rec.rows[i][22], total, 0.5f) << i;
        // The dead classes hold the dead trees and their volume.
        float stems = 0.0f, volume = 0.0f;
        for (int k = 0; k < 7; ++k) {
            stems += rec.rows[i][27 + k];
            volume += rec.rows[i][34 + k];
        }
        EXPECT_NEAR(stems, rec.rows[i][22], 0.5f) << i;
        EXPECT_NEAR(volume, rec.rows[i][26], 0.05f) << i;
    }
    EXPECT_GT(rows, 10);
    const float oaf = GetOAFFactor(&rec, 0, 60.0f);
    EXPECT_GT(oaf, 0.0f);
    EXPECT_LT(oaf, 0.9f);
    EXPECT_LT(GetDWB(&rec, 0, 60.0f), 1.0f);
    EXPECT_LT(GetVRAF(&rec, 0, 60.0f), 1.0f);
    EXPECT_GT(rec.fert_volume_gain[0][0], 0.0f);
    EXPECT_GT(rec.fert_state[0].crown_cover, 0.0f);  // from the application's pre-run
    // Deaths per period add up to the last row's dead trees.
    float booked = 0.0f;
    for (int i = 0; i < rows; ++i) booked += rec.mort_rows[i][0];
    EXPECT_NEAR(booked, rec.rows[rows - 1][22], 0.5f * rows + 1.0f);
}

// The trees a pre-commercial thinning removes (they drive its cost and
// labour) are the stand before it less the stand after it, whatever an
// agent later does to the table: its break at 12 years (2.8 m) puts a line
// in before the thinning's pair, and its factor takes trees out.
TEST_F(AdjustRunTest, PctRemovedTreesAreReadBeforeTheAdjustments) {
    db.tables[1].lines[3][7] = 1500.0f;  // 2700 before, 1500 after at 6 m
    in.Trt = 1500.0f;
    Run();
    EXPECT_NEAR(rec.pct_removed_stems, 1200.0f, 1e-3);
    in.custom_oaf = 1;
    in.num_oaf = 1;
    in.oaf_agent[0] = Oaf{};
    EXPECT_EQ(in.oaf_agent[0].Name(appkit::cp1252FromFile("Mine")), "");
    in.oaf_agent[0].flags = 2;  // Medium, by age
    in.oaf_agent[0].numEntries = 1;
    in.oaf_agent[0].entries[0] = OafResponse{12.0f, {0.5f, 0.9f, 0.1f}};
    Run();
    EXPECT_NEAR(rec.pct_removed_stems, 1200.0f, 1e-3);
}

// An agent's break at 12 years (2.8 m) puts a line in before the
// pre-commercial thinning's pair, which then stands at lines 3 and 4. The
// thinning (2700 to 1500 trees at 6 m, its trees and volume left on the
// ground) is no death: the stand's dead trees stay the table's own (50 h -
// 100: 1800 at the last row, age 100, 38 m), and the debris it leaves is
// the volume it cut, never a negative volume.
TEST_F(AdjustRunTest, PreCommercialThinningFoundBelowAnAgentsBreak) {
    fake::Table& t = db.tables[1];
    for (int j = 3; j < 21; ++j) {
        float* l = t.lines[j];
        const float h = l[0];
        l[7] -= 1200.0f;  // 2700 - 1200 = 1500 at 6 m
        for (int c = 2; c <= 6; ++c) {
            l[41 + c] = l[7] / 5.0f;
            l[61 + c] = l[41 + c] * 0.02f * h;
        }
    }
    // Total volume 100 m3 before the thinning at 6 m, 60 after.
    t.lines[2][2] = 100.0f;
    t.lines[3][2] = 60.0f;
    in.Trt = 1500.0f;
    in.thin_to_snag = 1;
    in.cwd_coefs[0] = 0.0f;  // no decay: the debris is what fell
    in.custom_oaf = 1;
    in.num_oaf = 1;
    in.oaf_agent[0] = Oaf{};
    EXPECT_EQ(in.oaf_agent[0].Name(appkit::cp1252FromFile("Mine")), "");
    in.oaf_agent[0].flags = 2;  // Medium, by age; keeps every tree
    in.oaf_agent[0].numEntries = 1;
    in.oaf_agent[0].entries[0] = OafResponse{12.0f, {1.0f, 1.0f, 1.0f}};
    Run();
    ASSERT_GT(rec.num_rows, 10);
    const int last = rec.num_rows - 1;
    ASSERT_NEAR(rec.row_age[last], 100.0f, 1e-3);
    EXPECT_NEAR(rec.rows[last][22], 1800.0f, 0.5f);
    float booked = 0.0f;
    for (int i = 0; i < rec.num_rows; ++i) booked += rec.mort_rows[i][0];
    EXPECT_NEAR(booked, 1800.0f, 0.5f * rec.num_rows);
    for (int i = 0; i < rec.num_rows; ++i)
        for (int k = 0; k < 7; ++k) EXPECT_GE(rec.cwd_volume_less_decay[i][k], 0.0f) << i << " " << k;
    // The cut 40 m3 lie in class 0 from the thinning on (its line's cohort,
    // undecayed); the table's dead trees are all of 10 cm and more.
    EXPECT_NEAR(rec.cwd_volume_less_decay[last][0], 40.0f, 1e-3f);
}

TEST_F(AdjustRunTest, TablesFollowTheStandThroughACommercialThinning) {
    // After the thinning at 20 m: 60 % of the trees stay, the dead trees
    // carry on from 900 (trees + dead = 2100 after it).
    fake::Table& t = db.tables[1];
    fake::Table thinned = t;
    int k = 10;  // the 20 m line (after the 6 m pair)
    ASSERT_EQ(t.lines[k][0], 20.0f);
    for (int j = k; j < 21; ++j) {
        float* l = thinned.lines[j + 1 < 40 ? j + 1 : 39];
        std::memcpy(l, t.lines[j], sizeof t.lines[j]);
        const float h = t.lines[j][0];
        l[7] = 1200.0f - 30.0f * (h - 20.0f);
        l[22] = 900.0f + 30.0f * (h - 20.0f);
        for (int c = 2; c <= 6; ++c) {
            l[41 + c] = l[7] / 5.0f;
            l[61 + c] = l[41 + c] * 0.02f * h;
        }
        l[27 + 1] = l[27 + 2] = l[22] * 0.5f;
    }
    t = thinned;
    in.CTrt = 500.0f;
    in.CTHt = 20.0f;
    in.range_from = 10.0f;
    in.range_to = 100.0f;
    Run();
    ASSERT_EQ(rec.ct_height_overflow, 0);
    ExpectFinite();
    int before = 0, after = 0;
    for (int i = 0; i < rec.num_rows; ++i) {
        const float h = rec.row_height[i];
        const float sum = rec.rows[i][7] + rec.rows[i][22];
        if (h < 19.9f) {
            ++before;
            EXPECT_NEAR(sum, 2900.0f, 0.05f) << i;
            EXPECT_NEAR(rec.cwd_cum_number[i][0], 0.0f, 1e-3) << i;
        } else if (h > 20.1f) {
            ++after;
            EXPECT_NEAR(sum, 2100.0f, 0.05f) << i;
            // The stand lost 800 trees (2000 - 1200). Its merchantable
            // volume 7.5+ is the same after the thinning, so no volume was
            // taken above 12.5 cm and no tree there by its volume: the 10 cm
            // class holds all the 400 it had, and half of them lie on the
            // ground in class 0.
            EXPECT_NEAR(rec.cwd_cum_number[i][0], 200.0f, 1e-2) << i;
        }
        for (int c = 0; c < 7; ++c) EXPECT_GE(rec.snag_rows[i][c], -1e-3f) << i;
    }
    EXPECT_GT(before, 2);
    EXPECT_GT(after, 2);
}

TEST_F(AdjustRunTest, ReducedRunWithAdjustments) {
    in.oaf1 = 0.8f;
    Run(0);
    ExpectFinite();
    // 30 years: 10 m; volume 20 h and trees 3000 - 50 h, both times 0.8.
    ASSERT_GT(rec.num_rows, 5);
    ASSERT_FLOAT_EQ(rec.row_age[3], 30.0f);
    EXPECT_NEAR(rec.rows[3][2], 160.0f, 0.01f);
    EXPECT_NEAR(rec.rows[3][7], 2000.0f, 0.05f);
    // The stand columns are the full run's with the same adjustments.
    const int n = rec.num_rows;
    std::vector<std::vector<float>> reduced;
    for (int i = 0; i < n; ++i) reduced.emplace_back(rec.rows[i], rec.rows[i] + 100);
    Run(1);
    ASSERT_EQ(rec.num_rows, n);
    for (int i = 0; i < n; ++i)
        for (int c = 1; c < 100; ++c) EXPECT_FLOAT_EQ(reduced[i][c], rec.rows[i][c]) << i << "," << c;

    in.vraf = 1;
    in.vraf_percent = 100.0f;  // full retention
    Run(0);
    ExpectFinite();
    EXPECT_EQ(rec.rows[1][7], 0.0f);
}

// The crown of the stand at each fertiliser application, from its own
// pre-run: crown cover (column 8) and crown length of the prime crop trees
// (column 11) of the stand at the application's age, here 2.5 and 3 times
// the height, the height 0.4 (A - 5) at age A. The prime crop trees'
// diameter (column 10) is the height in cm here: below 12.5 cm there are
// no prime crop trees, and no crown length. An earlier application of no
// effect leaves the later ones on the same curve.
TEST_F(AdjustRunTest, FertiliserPreRunRecordsTheCrownAtEachApplication) {
    for (auto& l : db.tables[1].lines) {
        l[8] = 2.5f * l[0];
        l[11] = 3.0f * l[0];
    }
    in.fert_status = 1;
    struct Case {
        std::vector<float> starts;  // application ages; all but the last of no effect
        float cover, length;        // of the last application
    } cases[] = {
        {{30.0f}, 25.0f, 0.0f},          // 10 m: 10 cm
        {{17.5f}, 12.5f, 0.0f},          // 5 m
        {{42.5f}, 37.5f, 45.0f},         // 15 m: 15 cm
        {{55.0f}, 50.0f, 60.0f},         // 20 m
        {{30.0f, 55.0f}, 50.0f, 60.0f},  // the second application's own
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.starts.size());
        in.num_fert = static_cast<int16_t>(n);
        for (int a = 0; a < n; ++a) {
            in.fert[a].Fert_Start = c.starts[static_cast<std::size_t>(a)];
            in.fert[a].fert_end = c.starts[static_cast<std::size_t>(a)] + 10.0f;
            in.fert[a].fert_effect = a + 1 < n ? 0.0f : 100.0f;
        }
        Run();
        const auto& st = rec.fert_state[n - 1];
        EXPECT_NEAR(st.crown_cover, c.cover, 1e-3) << c.starts.back();
        EXPECT_NEAR(st.crown_length, c.length, 1e-3) << c.starts.back();
        if (n > 1) {
            EXPECT_NEAR(rec.fert_state[0].crown_cover, 25.0f, 1e-3);
        }
        // The run's own range is back after the pre-runs.
        EXPECT_EQ(records::ValueOf(in.range_from), 15.0f);
        EXPECT_EQ(records::ValueOf(in.range_step), 5.0f);
    }
}

}  // namespace
