/*
 * Lays a stand's trees on an occupancy grid held in one module-wide Module reached through
 * StemMapState(). The setters store the plot and the value distribution. Each layout entry point
 * checks its own arguments, fills Params and calls Run. Run builds the grid, picks the regular,
 * random or clumped placement by mode, then frees the grid. Every placement searches for a free
 * cell within AttemptCap tries, and LayTree marks the cell and records the tree with a value from
 * DrawValue. Stream 0 gives random and clumped positions, stream 1 the regular displacements, and
 * stream 2 the tree values.
 */
#include "stem_map.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// StemMapSeed copies these back into Module::stream, which starts from the same values, so a fresh
// module and a reseeded one draw the same sequences.
constexpr int kStreams = 15;
constexpr uint32_t kSeeds[kStreams] = {123,   345,     567,   789,    123,    7893437, 345601, 4837323,
                                       12345, 1234567, 57243, 238947, 349681, 2395,    753};

// Run reads mode, and any value other than 0 or 1 runs the clumped layout; xOffset and yOffset are
// half-spacing shift factors in the regular layout and clump spreads in the clumped one.
struct Params {
    int16_t mode = 0;  // 0 regular, 1 random, 2 clumped
    float xSpacing = 0, ySpacing = 0, xSpread = 0, ySpread = 0, xStart = 0, yStart = 0;
    float xOffset = 0, yOffset = 0;  // clumped: the clump spreads (m)
    float trees = 0, clumps = 0;
    int16_t perHectare = 0, follow = 0;
    float mean = 0, spread = 0, minimum = 0, maximum = 0;
    int16_t kind = 0;
};

// The defaults, 100 by 100 with 1-unit cells, give a 100 by 100 grid until StemMapSetPlot changes
// them.
struct Module {
    float width = 100, height = 100, cell = 1, cellArea = 1, areaFactor = 1;
    int rows = 100, columns = 100;
    int16_t plotSwitch = 0, state = 0;
    float figure = 0;
    Params p;
    // A cell holds 0 while free, or the 1-based number of the tree laid there.
    std::vector<int16_t> grid;  // rows x columns while a layout runs
    std::vector<StemMapTree> trees;
    int number = 0;
    uint32_t stream[kStreams] = {123,   345,     567,   789,    123,    7893437, 345601, 4837323,
                                 12345, 1234567, 57243, 238947, 349681, 2395,    753};
    std::string error;
};

Module& StemMapState() {
    static Module m;
    return m;
}

// Rows run along the width and columns along the height, both truncated; for example, width 100
// with cell 3 gives 33 rows, and a cell of 0 or less gives one cell per unit.
void SetGridSize(Module& m) {
    if (m.cell > 0) {
        m.rows = static_cast<int>(m.width / m.cell);
        m.columns = static_cast<int>(m.height / m.cell);
    } else {
        m.rows = static_cast<int>(m.width);
        m.columns = static_cast<int>(m.height);
    }
    if (m.rows < 1) m.rows = 1;
    if (m.columns < 1) m.columns = 1;
}

// Row-major with 1-based indexes, so callers must keep row in 1..rows and column in 1..columns.
int16_t& Cell(Module& m, int row, int column) {
    return m.grid[static_cast<size_t>(row - 1) * static_cast<size_t>(m.columns) + static_cast<size_t>(column - 1)];
}

// Brings a 1-based index onto 1..n by whole turns of the plot.
int WrapIndex(long long i, int n) {
    // C++ `%` keeps the sign of the dividend, so negatives are lifted; for example, i = 0 with n =
    // 10 gives r = -1, then 9, and returns 10, while i = 11 returns 1.
    long long r = (i - 1) % n;
    if (r < 0) r += n;
    return static_cast<int>(r + 1);
}

// A value in [0, w): whole turns of the plot taken off or added.
float WrapInto(float v, float w) {
    // A width that is zero, negative or NaN gives 0; for example, v = -3 with w = 100 gives 97,
    // and the second check catches a tiny negative whose sum with w rounds up to w.
    if (!(w > 0)) return 0;
    if (v >= w || v < 0) {
        v = std::fmod(v, w);
        if (v < 0) v += w;
        if (v >= w) v = 0;
    }
    return v;
}

// The attempts a tree may take to find a free cell.
long long AttemptCap(const Module& m) { return 16LL * m.rows * m.columns + 1000; }

int16_t DrawValue(Module& m) {
    const Params& p = m.p;
    if (!(p.spread > 0)) return static_cast<int16_t>(-static_cast<int>(p.mean));
    const float top = std::trunc(p.maximum);
    float v = 0;
    for (int tries = 0; tries < 10000; ++tries) {
        float x;
        if (p.kind == 0)
            x = StemMapNormal(2, p.mean, p.spread);
        else if (p.kind == 1)
            x = static_cast<float>(StemMapPoisson(2, p.mean));
        else
            x = StemMapRandom(2);
        v = std::trunc(x + 0.5f);
        if (p.minimum <= v && v <= top) break;
        v = v < p.minimum ? p.minimum : top;  // kept when the range cannot be met
    }
    return static_cast<int16_t>(-static_cast<int>(v));
}

// Lays a tree in a free cell; false (message appended) when the run must end.
bool LayTree(Module& m, int row, int column, const char* limitText) {
    // The limit is tested before counting, so at most kStemMapMaxTrees trees are laid; the nonzero
    // number written to the cell marks it taken.
    if (m.number >= kStemMapMaxTrees) {
        m.error += limitText;
        return false;
    }
    ++m.number;
    StemMapTree t;
    t.row = static_cast<int16_t>(row);
    t.column = static_cast<int16_t>(column);
    Cell(m, row, column) = static_cast<int16_t>(m.number);
    t.value = DrawValue(m);
    m.trees.push_back(t);
    return true;
}

bool NoFreeCell(Module& m) {
    m.error += "No free cell left on the plot.\n";
    return false;
}

// y steps through the height by ySpacing; at the top it restarts at yStart and the next column of
// trees begins xSpacing further on. The layout ends once x reaches the width. sx and sy alternate
// sign, so xOffset and yOffset shift neighbours by plus or minus half a spacing.
bool RunRegular(Module& m) {
    const Params& p = m.p;
    float x = p.xStart, y = p.yStart, x0 = p.xStart;
    float sx = 1, sy = 1;
    const long long full = static_cast<long long>(m.rows) * m.columns;
    while (x < m.width) {
        // Every cell is taken, so no search could succeed.
        if (m.number >= full) return NoFreeCell(m);
        float dx = p.xSpread, dy = p.ySpread;
        float xp = 0, yp = 0;
        int row = 1, column = 1;
        long long attempts = 0;
        for (;;) {
            xp = WrapInto(StemMapNormal(1, x, dx), m.width);
            const float X = sx * p.xOffset * p.xSpacing * 0.5f + xp;
            // A shifted X below 0 gives r of 0 or less, which WrapIndex brings back onto the grid;
            // one past the edge is capped at the last row.
            long long r = static_cast<long long>(X / m.cell + 1);
            if (r > m.rows) r = m.rows;
            yp = WrapInto(StemMapNormal(1, y, dy), m.height);
            const float Y = sy * p.yOffset * p.ySpacing * 0.5f + yp;
            long long c = static_cast<long long>(Y / m.cell + 1);
            if (c > m.columns) c = m.columns;
            row = WrapIndex(r, m.rows);
            column = WrapIndex(c, m.columns);
            // Each miss widens the displacement by 0.01, held below 1, so crowded spots scatter
            // further.
            dx += 0.01f;
            dy += 0.01f;
            if (dx >= 1.0f) dx = 0.99f;
            if (dy >= 1.0f) dy = 0.99f;
            if (Cell(m, row, column) == 0) break;
            if (++attempts >= AttemptCap(m)) return NoFreeCell(m);
        }
        if (!LayTree(m, row, column, "Maximum number of simulatable trees exceeded.")) return false;
        // With follow set, the next spacing is measured from where this tree actually landed.
        if (p.follow == 1) {
            x = xp;
            y = yp;
        }
        y += p.ySpacing;
        sy = -sy;
        // Starting a new column of trees resets sy and flips sx, so alternate columns shift the
        // other way.
        if (y >= m.height) {
            y = p.yStart;
            x0 += p.xSpacing;
            x = x0;
            sy = 1;
            sx = -sx;
        }
    }
    return true;
}

// Draws a free cell at random from stream 0.
bool RandomFreeCell(Module& m, int* row, int* column) {
    for (long long attempts = 0; attempts < AttemptCap(m); ++attempts) {
        const float u = StemMapRandom(0);
        const float v = StemMapRandom(0);
        // The caps keep a draw that rounds up to 1 on the last row or column.
        int r = static_cast<int>(u * m.rows + 1);
        int c = static_cast<int>(v * m.columns + 1);
        if (r > m.rows) r = m.rows;
        if (c > m.columns) c = m.columns;
        if (Cell(m, r, c) == 0) {
            *row = r;
            *column = c;
            return true;
        }
    }
    return false;
}

bool RunRandom(Module& m) {
    Params& p = m.p;
    // perHectare converts a per-hectare count to the plot's count once, and is cleared so the
    // stored block reads as a plot count; for example, 400 per hectare with an areaFactor of 4
    // gives 100 trees.
    if (p.perHectare == 1) {
        p.trees /= m.areaFactor;
        p.perHectare = 0;
    }
    if (p.trees > kStemMapMaxTrees) {
        m.error += "Maximum number of trees exceeded.";
        return false;
    }
    // Rounded to the nearest whole tree: 12.5 gives 13.
    const int n = static_cast<int>(p.trees + 0.5f);
    const long long full = static_cast<long long>(m.rows) * m.columns;
    for (int i = 0; i < n; ++i) {
        int row = 0, column = 0;
        if (m.number >= full || !RandomFreeCell(m, &row, &column)) return NoFreeCell(m);
        if (!LayTree(m, row, column, "Maximum number of trees exceeded.")) return false;
    }
    return true;
}

bool RunClumped(Module& m) {
    Params& p = m.p;
    if (p.perHectare == 1) {
        p.trees /= m.areaFactor;
        p.clumps /= m.areaFactor;
        p.perHectare = 0;
    }
    if (p.trees > kStemMapMaxTrees) {
        m.error += "Maximum number of trees exceeded.";
        return false;
    }
    if (p.clumps > kStemMapMaxTrees) {
        m.error += "Maximum number of clumps exceeded.";
        return false;
    }
    // Clumps are rounded like trees, so 0.4 clumps gives 0 and the layout is refused.
    const int clumps = static_cast<int>(p.clumps + 0.5f);
    if (clumps <= 0) {
        m.error += "Number of clumps in plot is 0.";
        return false;
    }
    std::vector<float> centreRow, centreColumn;
    try {
        centreRow.resize(static_cast<size_t>(clumps));
        centreColumn.resize(static_cast<size_t>(clumps));
    } catch (...) {
        m.error += "Insufficient memory.";
        return false;
    }
    for (int k = 0; k < clumps; ++k) {
        // Centres are real-valued, uniform over 1..rows+1 and 1..columns+1.
        centreRow[static_cast<size_t>(k)] = StemMapRandom(0) * m.rows + 1;
        centreColumn[static_cast<size_t>(k)] = StemMapRandom(0) * m.columns + 1;
    }
    const int n = static_cast<int>(p.trees + 0.5f);
    const long long full = static_cast<long long>(m.rows) * m.columns;
    for (int i = 0; i < n; ++i) {
        if (m.number >= full) return NoFreeCell(m);
        // This draw uses the unrounded count; for example, with 2.4 clumps (2 after rounding) it
        // can reach 2, which the clamp brings to 1.
        int k = static_cast<int>(StemMapRandom(0) * p.clumps);
        if (k >= clumps) k = clumps - 1;
        if (k < 0) k = 0;
        int row = 0, column = 0;
        long long attempts = 0;
        for (;;) {
            float z1, z2;
            StemMapNormalPair(0, &z1, &z2);
            // The Box-Muller pair is scaled by clump spread over cell size and truncated after
            // adding 1, giving a whole-cell offset from the centre.
            const float dr = std::trunc(z1 * p.xOffset / m.cell + 1);
            const float dc = std::trunc(z2 * p.yOffset / m.cell + 1);
            row = WrapIndex(static_cast<long long>(dr + centreRow[static_cast<size_t>(k)]), m.rows);
            column = WrapIndex(static_cast<long long>(dc + centreColumn[static_cast<size_t>(k)]), m.columns);
            if (Cell(m, row, column) == 0) break;
            if (++attempts >= AttemptCap(m)) return NoFreeCell(m);
        }
        if (!LayTree(m, row, column, "Maximum number of trees exceeded.")) return false;
    }
    return true;
}

int Run(Module& m, int16_t reseed) {
    // Reseeding restarts every stream, so the same parameters repeat the same layout; the error
    // text is not cleared and keeps earlier messages.
    if (reseed) StemMapSeed();
    m.trees.clear();
    m.number = 0;
    const int16_t state = m.state;
    const float figure = m.figure;
    // A failed allocation becomes a message and 0 instead of an exception.
    try {
        m.grid.assign(static_cast<size_t>(m.rows) * static_cast<size_t>(m.columns), 0);
    } catch (...) {
        m.error += "Insufficient memory.";
        return 0;
    }
    bool ok = false;
    switch (m.p.mode) {
        case 0: ok = RunRegular(m); break;
        case 1: ok = RunRandom(m); break;
        default: ok = RunClumped(m); break;
    }
    // The grid is freed after every run, so its memory is held only during a layout.
    m.grid.clear();
    m.grid.shrink_to_fit();
    // The state and figure values are put back as they stood before the run.
    m.state = state;
    m.figure = figure;
    return ok ? 1 : 0;
}

}  // namespace

void StemMapSetDistribution(float mean, float spread, float minimum, float maximum, int16_t kind) {
    Params& p = StemMapState().p;
    p.mean = mean;
    p.spread = spread;
    p.minimum = minimum;
    p.maximum = maximum;
    p.kind = kind;
}

// The plot must be set before a layout, because the regular layout rounds this width and height
// and the grid is sized from them.
void StemMapSetPlot(int16_t plotSwitch, int16_t state, float figure, float width, float height, float cell) {
    Module& m = StemMapState();
    m.plotSwitch = plotSwitch;
    m.state = state;
    m.figure = figure;
    m.width = width;
    m.height = height;
    m.cell = cell;
    m.cellArea = cell * cell;
    SetGridSize(m);
}

int StemMapRegularLayout(float xSpacing, float ySpacing, float xSpread, float ySpread, float xStart, float yStart,
                         float xOffset, float yOffset, int16_t follow, float areaFactor, int16_t reseed) {
    Module& m = StemMapState();
    if (!(xSpacing > 0) || !(ySpacing > 0)) return 0;
    Params& p = m.p;
    p.mode = 0;
    p.xSpacing = xSpacing;
    p.ySpacing = ySpacing;
    p.xSpread = xSpread;
    p.ySpread = ySpread;
    p.xStart = xStart;
    p.yStart = yStart;
    p.xOffset = xOffset;
    p.yOffset = yOffset;
    p.follow = follow;
    p.trees = 0;
    p.clumps = 0;
    m.areaFactor = areaFactor;
    // Whole spacings across the plot.
    m.width = xSpacing * std::trunc(m.width / xSpacing + 0.5f);
    if (m.width > 100) m.width = xSpacing * std::trunc(m.width / xSpacing - 0.5f);
    m.height = ySpacing * std::trunc(m.height / ySpacing + 0.5f);
    if (m.height > 100) m.height = ySpacing * std::trunc(m.height / ySpacing - 0.5f);
    if (!(m.width > 0) || !(m.height > 0)) return 0;
    if (m.cell > 0) {
        // The cell is stretched to fit whole cells across the width; for example, width 99 with
        // cell 2 gives 50 cells of 1.98.
        const float cells = std::trunc(m.width / m.cell + 0.5f);
        if (cells > 0) m.cell = m.width / cells;
    }
    m.cellArea = m.cell * m.cell;
    SetGridSize(m);
    // The area factor given as an argument is replaced by the one of the adjusted plot.
    m.areaFactor = 10000 / (m.width * m.height);
    p.trees = 10000 / xSpacing / ySpacing;
    const int result = Run(m, reseed);
    // After the run, the block holds the number of trees actually laid, which StemMapTreeCount
    // reports.
    p.trees = static_cast<float>(m.number);
    return result;
}

int StemMapRandomLayout(float trees, int16_t perHectare, float areaFactor, int16_t reseed) {
    Module& m = StemMapState();
    if (!(trees > 0)) return 0;
    Params& p = m.p;
    p.mode = 1;
    p.trees = trees;
    p.clumps = 0;
    p.perHectare = perHectare;
    m.areaFactor = areaFactor;
    return Run(m, reseed);
}

int StemMapClumpedLayout(float xClumpSpread, float yClumpSpread, float trees, float clumps, int16_t perHectare,
                         float areaFactor, int16_t reseed) {
    Module& m = StemMapState();
    if (!(trees > 0) || !(clumps > 0)) return 0;
    Params& p = m.p;
    p.mode = 2;
    p.xOffset = xClumpSpread;
    p.yOffset = yClumpSpread;
    p.trees = trees;
    p.clumps = clumps;
    p.perHectare = perHectare;
    m.areaFactor = areaFactor;
    return Run(m, reseed);
}

// Truncates; after a per-hectare random or clumped layout this is the converted plot count.
int StemMapTreeCount() { return static_cast<int>(StemMapState().p.trees); }

std::vector<StemMapTree>& StemMapTrees() { return StemMapState().trees; }

// The plot and the parameter block are kept for the next layout.
void StemMapRelease() {
    Module& m = StemMapState();
    m.trees.clear();
    m.trees.shrink_to_fit();
    m.number = 0;
    m.error.clear();
}

const std::string& StemMapErrorText() { return StemMapState().error; }

StemMapPlotInfo StemMapPlot() {
    const Module& m = StemMapState();
    return {m.width, m.height, m.cell, m.rows, m.columns};
}

void StemMapSeed() {
    for (int i = 0; i < kStreams; ++i) StemMapState().stream[i] = kSeeds[i];
}

float StemMapRandom(int stream) {
    if (stream < 0 || stream >= kStreams) return 0.0f;
    uint32_t& s = StemMapState().stream[stream];
    // An unsigned multiply that wraps modulo 2^32, keeping the low 31 bits; for example, seed 123
    // becomes 1518435, which returns about 0.000707.
    s = (s * 12345u) & 0x7FFFFFFFu;
    return static_cast<float>(static_cast<double>(s - 1u) * (1.0 / 2147483648.0));
}

// The sum of 12 uniforms has mean 6 and variance 1, so subtracting 6 approximates a standard
// normal bounded by plus or minus 6 spreads.
float StemMapNormal(int stream, float mean, float spread) {
    float sum = 0;
    for (int i = 0; i < 12; ++i) sum += StemMapRandom(stream);
    return mean + spread * (sum - 6.0f);
}

void StemMapNormalPair(int stream, float* first, float* second) {
    float u1 = StemMapRandom(stream);
    // ln(0) has no value: a zero draw is drawn again (a bad stream gives 0s).
    for (int i = 0; u1 <= 0.0f && i < 64; ++i) u1 = StemMapRandom(stream);
    const float u2 = StemMapRandom(stream);
    if (u1 <= 0.0f) {
        *first = *second = 0;
        return;
    }
    // Box-Muller: a radius from u1 and an angle from u2 give two independent standard normals.
    const float r = std::sqrt(-2.0f * std::log(u1));
    const float a = u2 * 6.283185f;
    *first = std::sin(a) * r;
    *second = std::cos(a) * r;
}

int StemMapPoisson(int stream, float mean) {
    if (stream < 0 || stream >= kStreams) return 0;
    // Uniforms are multiplied until the product falls to e^-mean; the count of factors less one is
    // the Poisson draw.
    const float limit = std::exp(-mean);
    float p = 1;
    int k = 0;
    while (p > limit) {
        ++k;
        p *= StemMapRandom(stream);
    }
    return k - 1;
}
