// The stem map generator: its random streams bit for bit, the three
// layouts' counts and spacing at low and high densities, the bounded search
// for a free cell, and every tree on the grid.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

#include "stem_map.h"

namespace {

// Every tree on the grid, no two in one cell.
void ExpectOnGridAndDistinct(const std::vector<StemMapTree>& trees) {
    const StemMapPlotInfo plot = StemMapPlot();
    std::set<std::pair<int, int>> cells;
    for (const StemMapTree& t : trees) {
        ASSERT_GE(t.row, 1);
        ASSERT_LE(t.row, plot.rows);
        ASSERT_GE(t.column, 1);
        ASSERT_LE(t.column, plot.columns);
        EXPECT_TRUE(cells.insert({t.row, t.column}).second) << t.row << "," << t.column;
    }
}

// Mean distance (m) from each tree to its nearest neighbour.
double MeanNearest(const std::vector<StemMapTree>& trees, float cell) {
    double sum = 0;
    for (size_t i = 0; i < trees.size(); ++i) {
        double best = 1e30;
        for (size_t j = 0; j < trees.size(); ++j) {
            if (i == j) continue;
            const double dx = (trees[i].row - trees[j].row) * static_cast<double>(cell);
            const double dy = (trees[i].column - trees[j].column) * static_cast<double>(cell);
            best = std::min(best, dx * dx + dy * dy);
        }
        sum += std::sqrt(best);
    }
    return sum / static_cast<double>(trees.size());
}

class StemMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        StemMapRelease();
        StemMapSeed();
        StemMapSetDistribution(0, 0, 0, 0, 0);
    }
    void TearDown() override { StemMapRelease(); }
};

TEST_F(StemMapTest, StreamsAreTheMultiplicativeGeneratorBitForBit) {
    // 123 * 12345 = 1518435; the result is (state - 1) / 2^31.
    EXPECT_EQ(StemMapRandom(0), static_cast<float>(1518434.0 / 2147483648.0));
    // Out-of-range streams give 0 and leave every stream as it was.
    EXPECT_EQ(StemMapRandom(15), 0.0f);
    EXPECT_EQ(StemMapRandom(-1), 0.0f);
    // Second value: 1518435 * 12345 mod 2^31 (the product overflows 32 bits).
    const uint64_t second = (1518435ull * 12345ull) % 2147483648ull;
    EXPECT_EQ(StemMapRandom(0), static_cast<float>(static_cast<double>(second - 1) / 2147483648.0));
    // Stream 5 starts from 7893437: 7893437 * 12345 overflows the sign bit.
    const uint64_t s5 = (7893437ull * 12345ull) % 2147483648ull;
    EXPECT_EQ(StemMapRandom(5), static_cast<float>(static_cast<double>(s5 - 1) / 2147483648.0));
    // A reseed starts every stream over.
    StemMapSeed();
    EXPECT_EQ(StemMapRandom(0), static_cast<float>(1518434.0 / 2147483648.0));
    // Poisson and normal on a bad stream.
    EXPECT_EQ(StemMapPoisson(20, 3), 0);
    float a = 1, b = 1;
    StemMapNormalPair(-3, &a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(StemMapTest, RegularThreeMetreSpacingOnAHundredMetrePlot) {
    StemMapSetPlot(0, 0, 0, 100, 100, 0.0625f);
    ASSERT_EQ(StemMapRegularLayout(3, 3, 0.3f, 0.3f, 1.5f, 1.5f, 0, 0, 0, 1.0f, 1), 1);
    const StemMapPlotInfo plot = StemMapPlot();
    EXPECT_FLOAT_EQ(plot.width, 99.0f);  // 33 spacings (100/3 rounds to 33)
    EXPECT_FLOAT_EQ(plot.height, 99.0f);
    EXPECT_EQ(plot.rows, 1584);  // 99 / 0.0625
    EXPECT_EQ(StemMapTreeCount(), 1089);
    ASSERT_EQ(StemMapTrees().size(), 1089u);
    ExpectOnGridAndDistinct(StemMapTrees());
    // Spacing: every tree stays within 6 spreads of its grid point and the
    // nearest neighbours are about 3 m apart.
    const double nn = MeanNearest(StemMapTrees(), plot.cell);
    EXPECT_GT(nn, 2.3);
    EXPECT_LT(nn, 3.1);
    // A reseeded second run lays the same map.
    std::vector<StemMapTree> first = StemMapTrees();
    StemMapRelease();
    StemMapSetPlot(0, 0, 0, 100, 100, 0.0625f);
    ASSERT_EQ(StemMapRegularLayout(3, 3, 0.3f, 0.3f, 1.5f, 1.5f, 0, 0, 0, 1.0f, 1), 1);
    ASSERT_EQ(StemMapTrees().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(StemMapTrees()[i].row, first[i].row);
        EXPECT_EQ(StemMapTrees()[i].column, first[i].column);
    }
    // Spacings of 0 or less lay nothing.
    EXPECT_EQ(StemMapRegularLayout(0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1), 0);
}

TEST_F(StemMapTest, RegularLayoutAtTheDensestStandDrawn) {
    // 2,000,000 trees/ha on the 9 m square the stem map uses: spacing of
    // 0.0707 m, about one cell; the displaced trees still find cells.
    const float d = 100.0f / std::sqrt(2000000.0f);
    StemMapSetPlot(0, 0, 2000000, 9, 9, 0.0625f);
    ASSERT_EQ(StemMapRegularLayout(d, d, 0.1f * d, 0.1f * d, 0.5f * d, 0.5f * d, 0, 0, 0, 1.0f, 1), 1);
    const int side = static_cast<int>(9.0f / d + 0.5f);
    EXPECT_EQ(StemMapTreeCount(), side * side);
    ExpectOnGridAndDistinct(StemMapTrees());
    // Offsets that push trees before the first row wrap onto the plot.
    StemMapRelease();
    StemMapSetPlot(0, 0, 0, 20, 20, 0.0625f);
    ASSERT_EQ(StemMapRegularLayout(2, 2, 0.2f, 0.2f, 0.0f, 0.0f, -1.5f, -1.5f, 0, 1.0f, 1), 1);
    EXPECT_EQ(StemMapTreeCount(), 100);
    ExpectOnGridAndDistinct(StemMapTrees());
}

TEST_F(StemMapTest, RandomLayoutCountsAndSpacingLowAndHigh) {
    // Low: 1000 trees on a hectare; the mean nearest-neighbour distance of
    // a random pattern is 0.5 / sqrt(density) = 1.58 m.
    StemMapSetPlot(0, 0, 0, 100, 100, 0.0625f);
    ASSERT_EQ(StemMapRandomLayout(1000, 0, 1.0f, 1), 1);
    EXPECT_EQ(StemMapTreeCount(), 1000);
    ASSERT_EQ(StemMapTrees().size(), 1000u);
    ExpectOnGridAndDistinct(StemMapTrees());
    const double nn = MeanNearest(StemMapTrees(), 0.0625f);
    EXPECT_NEAR(nn, 1.58, 0.15);
    // High: 16299 trees on the 9 m square (144 x 144 cells, 79 % taken):
    // free cells grow scarce but each is found.
    StemMapRelease();
    StemMapSetPlot(0, 2, 0, 9, 9, 0.0625f);
    ASSERT_EQ(StemMapRandomLayout(16299, 0, 1.0f, 1), 1);
    EXPECT_EQ(StemMapTrees().size(), 16299u);
    ExpectOnGridAndDistinct(StemMapTrees());
    // Per-hectare counts are turned into plot counts (a quarter hectare).
    StemMapRelease();
    StemMapSetPlot(0, 0, 0, 50, 50, 0.0625f);
    ASSERT_EQ(StemMapRandomLayout(400.4f, 1, 4.0f, 1), 1);
    EXPECT_EQ(StemMapTrees().size(), 100u);
    // More trees than the limit fail with the message.
    StemMapRelease();
    EXPECT_EQ(StemMapRandomLayout(40000, 0, 1.0f, 1), 0);
    EXPECT_EQ(StemMapErrorText(), "Maximum number of trees exceeded.");
}

TEST_F(StemMapTest, AFullGridEndsTheSearchWithAMessage) {
    // 4 x 4 cells and 20 trees: 16 are laid, then the layout gives up.
    const auto t0 = std::chrono::steady_clock::now();
    StemMapSetPlot(0, 0, 0, 1, 1, 0.25f);
    EXPECT_EQ(StemMapRandomLayout(20, 0, 1.0f, 1), 0);
    EXPECT_EQ(StemMapTrees().size(), 16u);
    ExpectOnGridAndDistinct(StemMapTrees());
    EXPECT_NE(StemMapErrorText().find("No free cell"), std::string::npos);
    StemMapRelease();
    StemMapSetPlot(0, 0, 0, 1, 1, 0.25f);
    EXPECT_EQ(StemMapClumpedLayout(3, 3, 20, 2, 0, 1.0f, 1), 0);
    EXPECT_EQ(StemMapTrees().size(), 16u);
    // A regular spacing finer than the cells: the grid fills and the run ends.
    StemMapRelease();
    StemMapSetPlot(0, 0, 0, 1, 1, 0.25f);
    EXPECT_EQ(StemMapRegularLayout(0.1f, 0.1f, 0, 0, 0.05f, 0.05f, 0, 0, 0, 1.0f, 1), 0);
    EXPECT_EQ(StemMapTrees().size(), 16u);
    ExpectOnGridAndDistinct(StemMapTrees());
    // A search that went on looking for a free cell would not end: a hang guard.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(120));
}

TEST_F(StemMapTest, ClumpedLayoutWrapsAndClumps) {
    // 10 trees round one centre on a 2 m plot with a 3 m clump spread:
    // offsets run over the plot several times and wrap back on.
    StemMapSetPlot(0, 0, 0, 2, 2, 0.0625f);
    ASSERT_EQ(StemMapClumpedLayout(3, 3, 10, 1, 0, 1.0f, 1), 1);
    EXPECT_EQ(StemMapTrees().size(), 10u);
    ExpectOnGridAndDistinct(StemMapTrees());
    // 1000 trees in 10 clumps of 0.5 m spread lie much closer together
    // than 1000 trees at random (1.58 m).
    StemMapRelease();
    StemMapSetPlot(0, 0, 0, 100, 100, 0.0625f);
    ASSERT_EQ(StemMapClumpedLayout(0.5f, 0.5f, 1000, 10, 0, 1.0f, 1), 1);
    EXPECT_EQ(StemMapTrees().size(), 1000u);
    ExpectOnGridAndDistinct(StemMapTrees());
    EXPECT_LT(MeanNearest(StemMapTrees(), 0.0625f), 0.4);
    // The densest clumped stand drawn: 16299 trees, 1629 clumps, 9 m square.
    StemMapRelease();
    StemMapSetPlot(0, 2, 0, 9, 9, 0.0625f);
    ASSERT_EQ(StemMapClumpedLayout(3, 3, 16299, 1629, 0, 1.0f, 1), 1);
    EXPECT_EQ(StemMapTrees().size(), 16299u);
    ExpectOnGridAndDistinct(StemMapTrees());
    // No clumps.
    StemMapRelease();
    EXPECT_EQ(StemMapClumpedLayout(3, 3, 10, 0.4f, 0, 1.0f, 1), 0);
    EXPECT_EQ(StemMapErrorText(), "Number of clumps in plot is 0.");
}

TEST_F(StemMapTest, TreeValuesFollowTheDistribution) {
    StemMapSetPlot(0, 0, 0, 10, 10, 0.0625f);
    StemMapSetDistribution(7.8f, 0, 0, 0, 0);
    ASSERT_EQ(StemMapRandomLayout(5, 0, 1.0f, 1), 1);
    for (const StemMapTree& t : StemMapTrees()) EXPECT_EQ(t.value, -7);  // minus trunc(mean)
    StemMapRelease();
    StemMapSetDistribution(10, 3, 8, 12.7f, 0);
    ASSERT_EQ(StemMapRandomLayout(200, 0, 1.0f, 1), 1);
    for (const StemMapTree& t : StemMapTrees()) {
        EXPECT_LE(-t.value, 12);
        EXPECT_GE(-t.value, 8);
    }
}

}  // namespace
