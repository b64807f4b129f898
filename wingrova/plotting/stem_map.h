// The stem map generator: lays the trees of a stand on a square plot, as
// cells of an occupancy grid, for the stem map plot (plot_client.h,
// PlotStemMap). Planted trees go on a regular spacing with a small random
// displacement, natural trees at random, clumped trees in random clumps.
//
// A module with module-wide state (one plot, one parameter block, one tree
// list, fifteen random streams, an error text), for one thread. The caller
// sets the plot up (StemMapSetPlot, StemMapSetDistribution), runs one
// layout, reads the trees (StemMapTrees, StemMapTreeCount) and releases
// them (StemMapRelease) before the next layout that must start from a clean
// plot. A layout that fails returns 0 with its message appended to
// StemMapErrorText(); the trees laid before the failure stay in the list.
//
// Every search for a free cell is bounded and every cell written lies on
// the grid, whatever the density. Free of Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One tree: its cell (1-based row and column) and minus its drawn value.
struct StemMapTree {
    char text[9] = {};
    int16_t row = 0;
    int16_t column = 0;
    int16_t value = 0;
    float f1 = 0, f2 = 0, f3 = 0;
    float f4 = 999.0f;
    int16_t flag = 0;
};

// At most this many trees per layout.
inline constexpr int kStemMapMaxTrees = 32766;

void StemMapSetDistribution(float mean, float spread, float minimum, float maximum, int16_t kind);
void StemMapSetPlot(int16_t plotSwitch, int16_t state, float figure, float width, float height, float cell);
int StemMapRegularLayout(float xSpacing, float ySpacing, float xSpread, float ySpread, float xStart, float yStart,
                         float xOffset, float yOffset, int16_t follow, float areaFactor, int16_t reseed);
int StemMapRandomLayout(float trees, int16_t perHectare, float areaFactor, int16_t reseed);
int StemMapClumpedLayout(float xClumpSpread, float yClumpSpread, float trees, float clumps, int16_t perHectare,
                         float areaFactor, int16_t reseed);
// The tree count of the parameter block, truncated (after a regular layout
// the number laid).
int StemMapTreeCount();
// The trees laid by the last layout, in the order laid (the caller may mark
// trees, e.g. row -1 for a tree taken). Valid until StemMapRelease.
std::vector<StemMapTree>& StemMapTrees();
// Frees the trees and the error text.
void StemMapRelease();
const std::string& StemMapErrorText();

// The plot as the last layout left it (width, height, cell, grid size).
struct StemMapPlotInfo {
    float width, height, cell;
    int rows, columns;
};
StemMapPlotInfo StemMapPlot();

// The random streams (0-14); other stream numbers give 0 and change nothing.
void StemMapSeed();
float StemMapRandom(int stream);
float StemMapNormal(int stream, float mean, float spread);
void StemMapNormalPair(int stream, float* first, float* second);
int StemMapPoisson(int stream, float mean);
