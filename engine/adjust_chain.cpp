// The operational adjustments of one species' interpolated table: agent
// breaks, variable retention, the alder agent, decay/waste/breakage, OAF 1
// and 2, the stand and species agents, and the mortality bookkeeping that
// books the trees they take out; and the factor lookups over the tables of
// merchantable volume before and after.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "adjust_internal.h"
#include "dwb.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "specbase.h"
#include "standsim_adjust.h"
#include "units.h"

namespace standsim {

namespace {

constexpr float kPi = 3.1415925f;
constexpr int kMortFirst = 22;
constexpr int kMortCount = 19;
constexpr int kDeadTrees = 27;
constexpr int kDeadVolume = 34;
constexpr int kDeadBasalArea = 25;
constexpr int kIchZone = 6;

// Basal area (m2) of one tree of stand-table class c, as the stand table
// counts a class's basal area.
float ClassTreeBasalArea(int c) {
    const float r = 2.5f * static_cast<float>(c);
    return kPi * r * r * 0.0001f;
}

// Columns a reduction leaves alone: diameters, the crop trees' diameter and
// crown length, and the mortality (booked apart). The crop trees' volume
// (column 9) is reduced with the stand's: left whole it would exceed the
// stand's own volume.
bool Excluded(int c) { return c == 6 || c == 10 || c == 11 || (c >= 22 && c <= 40); }

// Columns 2, 3, 9, 12-21 and 60-87: volumes and products.
bool VolumeColumn(int c) {
    return c == 2 || c == 3 || c == kColPrimeVol || (c >= 12 && c <= 21) || (c >= 60 && c <= 87);
}

int ListCount(int n) { return n < 0 ? 0 : (n > MAX_OAF_AGENTS ? MAX_OAF_AGENTS : n); }

// Age of a table height for the agents and OAF 2: type 0, offsets, planted
// stock counted from planting. The table's first line, bare ground, lies
// before a planted stand's age 0 (the stock is older than the stand): the
// adjustments by age start at planting, so such a line counts as age 0.
// (An agent's factor before age 0 would be 1, and the whole reduction of
// its first step would be booked as trees dead at planting.)
float RowAge(const Document_Output_Tables* rec, int s, float h) {
    float a = 0.0f;
    ST_calcAge(rec, static_cast<short>(s), h, 0, 1, &a);
    if (IsPlanted(rec->input.species[s])) a = 1.0f - PlantedShift(rec, s) + a;
    return a < 0.0f ? 0.0f : a;
}

// Row ages of the species being adjusted: the rows' heights do not change
// once the breaks are in, so each row's age is converted once per chain.
struct RowAgeCache {
    bool on = false;
    int species = -1;
    bool have[kMidLines] = {};
    float age[kMidLines] = {};
};
RowAgeCache g_ages;

float RowAgeAt(const Document_Output_Tables* rec, int s, int r) {
    const float h = Context().mid[r][kColKey];
    if (!g_ages.on || g_ages.species != s || r < 0 || r >= kMidLines) return RowAge(rec, s, h);
    if (!g_ages.have[r]) {
        g_ages.age[r] = RowAge(rec, s, h);
        g_ages.have[r] = true;
    }
    return g_ages.age[r];
}

// The child of `parent` (index i of a 16-agent list) through slot value
// `offset`, or null when the link leaves the list, points at the agent
// itself or at a composite.
Oaf* LinkedChild(Oaf* list, int i, int offset) {
    if (offset == 0) return nullptr;
    const int t = i + offset;
    if (t < 0 || t >= MAX_OAF_AGENTS || t == i) return nullptr;
    if (list[t].HasChildren()) return nullptr;
    return &list[t];
}

bool Applicable(const Oaf& a) {
    return a.Intensity() != 0 && (!(a.flags & OAF_HIDDEN) || (a.flags & OAF_ALWAYS_APPLIED));
}

bool IsAlder(const Oaf& a) { return std::strncmp(a.name, "ALDER", 5) == 0; }

}  // namespace

int RowsInUse(int numLines) {
    const EngineContext& cx = Context();
    if (numLines > kMidLines) numLines = kMidLines;
    bool positive = false;
    for (int r = 0; r < numLines; ++r) {
        const float h = cx.mid[r][kColKey];
        bool empty = true;
        for (int c = 0; c < kColumns && empty; ++c) empty = cx.mid[r][c] == 0.0f;
        if (positive && empty) return r;
        if (h > 0.0f) positive = true;
    }
    return numLines;
}

float RowVolume125(int r) {
    static const UtilClass k125 = UtilClassOf(12.5f);
    if (r < 0 || r >= kMidLines) return 0.0f;
    return RowVolume(Context().mid[r], k125);
}

// ---------------------------------------------------------------------------
// Row breaks

bool InsertTableRow(float h) {
    EngineContext& cx = Context();
    auto& mid = cx.mid;
    int j = 0;
    for (; j < kMidLines; ++j) {
        const float hj = mid[j][kColKey];
        if (j > 0 && hj == 0.0f && mid[j - 1][kColKey] > 0.0f) return false;  // beyond the table
        if (hj >= h) break;
    }
    if (j >= kMidLines) return false;
    if (mid[j][kColKey] == h) return false;
    if (j == 0) return false;  // below the first row: nothing to interpolate from
    // The lines from j move down by one (a full table's last line drops off
    // its end); past the lines that may hold values only 0 would move onto 0.
    // At the last line the line above the new one is the one that drops off.
    float dropped[kColumns];
    const bool last = j == kMidLines - 1;
    if (last) std::memcpy(dropped, mid[j], sizeof dropped);
    const int end = cx.midLinesWritten < kMidLines - 1 ? cx.midLinesWritten : kMidLines - 1;
    if (end > j) std::memmove(mid[j + 1], mid[j], sizeof(float) * kColumns * static_cast<size_t>(end - j));
    cx.NoteMidLines(cx.midLinesWritten + 1);
    // The pre-commercial thinning's pair moves with the lines (its two lines
    // share a height, so a new line never lands between them).
    if (cx.pctAfterLine >= 0 && j <= cx.pctAfterLine)
        cx.pctAfterLine = cx.pctAfterLine + 1 < kMidLines ? cx.pctAfterLine + 1 : -1;
    const float* lo = mid[j - 1];
    const float* hi = last ? dropped : mid[j + 1];
    const float span = hi[kColKey] - lo[kColKey];
    const float t = span == 0.0f ? 0.0f : (h - lo[kColKey]) / span;
    for (int c = 0; c < kColumns; ++c) mid[j][c] = lo[c] + (hi[c] - lo[c]) * t;
    mid[j][kColKey] = h;
    return true;
}

float BreakHeight(const Document_Output_Tables* rec, int s, const Oaf& agent, float x, float tableTop) {
    if (agent.flags & OAF_BY_HEIGHT) return x;
    const float shift = PlantedShift(rec, s);
    const bool planted = IsPlanted(rec->input.species[s]);
    const float spAge = planted ? x + (shift - 1.0f) : x;
    float h = ST_calcHeight(rec, static_cast<short>(s), spAge, 0, 1);
    auto standAge = [&](float hh) {
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), hh, 0, 1, &a);
        return planted ? a + 1.0f - shift : a;
    };
    // Raise h in 0.1 mm steps until its stand age reaches x; give up past the
    // table's top (or after 10 m), where no row could be inserted anyway.
    constexpr int kMaxSteps = 100000;
    int steps = 0;
    while (standAge(h) < x) {
        h += 0.0001f;
        if (h > tableTop || ++steps > kMaxSteps) return -1.0f;
    }
    return h;
}

namespace {

void BreakAgent(Document_Output_Tables* rec, int s, const Oaf& agent, int numLines) {
    const int n = agent.StepCount();
    for (int k = 0; k < n; ++k) {
        const float x = agent.entries[k].x;
        const int used = RowsInUse(numLines);
        const float top = used > 0 ? Context().mid[used - 1][kColKey] : 0.0f;
        const float h = BreakHeight(rec, s, agent, x, top);
        if (h >= 0.0f) InsertTableRow(h);
    }
}

void BreakList(Document_Output_Tables* rec, int s, Oaf* list, int count, bool alderOnly, int numLines) {
    for (int i = 0; i < count; ++i) {
        Oaf& a = list[i];
        if (alderOnly) {
            if (IsAlder(a) && !a.HasChildren()) BreakAgent(rec, s, a, numLines);
            continue;
        }
        if (!Applicable(a)) continue;
        if (a.HasChildren()) {
            for (int slot = 0; slot < Oaf::kMaxChildren; ++slot) {
                Oaf* child = LinkedChild(list, i, a.childOffsets[slot]);
                if (child) BreakAgent(rec, s, *child, numLines);
            }
        } else {
            BreakAgent(rec, s, a, numLines);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Mortality bookkeeping

void BookMortality(const Document_Output_Tables* rec, const float* saved22, float ref, int rows) {
    auto& mid = Context().mid;
    float corr[kMortCount] = {};
    const float ctHt = rec->input.CTHt;
    // The trees a pre-commercial thinning takes are no deaths.
    const int pctAfter = Context().pctAfterLine;
    for (int r = 0; r < rows; ++r) {
        float* row = mid[r];
        const float* up = r > 0 ? mid[r - 1] : nullptr;
        float d = 0.0f;
        if (r == 0) {
            d = ref - row[kColTrees];
            if (d < 0.0f) d = 0.0f;
        } else {
            if (row[kMortFirst] == 0.0f && row[kMortFirst] < up[kMortFirst]) break;
            for (int c = 0; c < kMortCount; ++c) row[kMortFirst + c] += corr[c];
            if (row[kColTrees] == 0.0f && up[kColTrees] == 0.0f) {
                // No live tree between the rows: none can die, whatever the
                // table's own dead trees, diameters or basal area go on to.
                for (int c = 0; c < kMortCount; ++c) {
                    corr[c] += up[kMortFirst + c] - row[kMortFirst + c];
                    row[kMortFirst + c] = up[kMortFirst + c];
                }
                continue;
            }
            if (r == pctAfter || (ctHt > 0.0f && std::fabs(row[kColKey] - up[kColKey]) <= 0.01f)) {
                d = 0.0f;
            } else {
                d = (up[kColTrees] - row[kColTrees]) - (saved22[r] - saved22[r - 1]);
            }
        }
        const float before22 = row[kMortFirst];
        row[kMortFirst] += d;
        corr[0] += d;
        auto add = [&](int col, float v) {
            row[col] += v;
            corr[col - kMortFirst] += v;
        };
        if (d > 0.0f) {
            float w[kDbhClasses];
            float vpt[kDbhClasses];
            // The trees died between the two rows, at the mean of the two
            // rows' shares and sizes; where one of the rows holds no live
            // tree (the stand has gone), at the other's alone. (Its share of
            // 0 in the mean left half the dead trees in no class, and their
            // diameters out of the sum: a stand that died out showed its
            // last dead trees half their size.)
            const bool both = r > 0 && row[kColTrees] != 0.0f && up[kColTrees] != 0.0f;
            const float* only = r > 0 && row[kColTrees] == 0.0f ? up : row;
            for (int c = 0; c < kDbhClasses; ++c) {
                const float stems = only[kColStandTable + c];
                float share = only[kColTrees] != 0.0f ? stems / only[kColTrees] : 0.0f;
                float perTree = stems != 0.0f ? only[kColStockTable + c] / stems : 0.0f;
                if (both) {
                    const float upStems = up[kColStandTable + c];
                    const float upShare = up[kColTrees] != 0.0f ? upStems / up[kColTrees] : 0.0f;
                    share = 0.5f * (share + upShare);
                    const float upPer = upStems != 0.0f ? up[kColStockTable + c] / upStems : 0.0f;
                    perTree = 0.5f * (perTree + upPer);
                }
                w[c] = d * share;
                vpt[c] = perTree;
            }
            add(kDeadTrees + 0, w[0] + w[1] + 0.5f * w[2]);
            for (int g = 1; g <= 5; ++g) add(kDeadTrees + g, 0.5f * w[2 * g] + w[2 * g + 1] + 0.5f * w[2 * g + 2]);
            float last = 0.5f * w[12];
            for (int c = 13; c < kDbhClasses; ++c) last += w[c];
            add(kDeadTrees + 6, last);
            add(24, d * (r == 0 ? row[kColKey] : 0.5f * (row[kColKey] + up[kColKey])));
            float vsum = 0.0f, dsum = 0.0f, area = 0.0f;
            for (int c = 0; c < kDbhClasses; ++c) {
                const float amount = vpt[c] * w[c];
                vsum += amount;
                const int g1 = c / 2 > 6 ? 6 : c / 2;
                const int g2 = (c - 1) / 2 > 6 ? 6 : (c - 1) / 2;
                add(kDeadVolume + g1, 0.5f * amount);
                add(kDeadVolume + g2, 0.5f * amount);
                const float midDbh = c == 0 ? 1.25f : (c == 18 ? 100.0f : 5.0f * c);
                dsum += w[c] * midDbh;
                // Their basal area, as the stand table holds it for a tree
                // of the class.
                area += w[c] * ClassTreeBasalArea(c);
            }
            add(26, vsum);
            add(23, dsum);
            add(kDeadBasalArea, area);
        } else if (d < 0.0f && r > 0 && row[kMortFirst] < up[kMortFirst]) {
            // More trees come back than the period booked dead (a retention
            // that rises with height leaves more trees standing than the
            // row above): the period's deaths go back whole and no more. A
            // tree once dead stays dead, so the cumulative dead trees and
            // every sum over them hold the row above's figures. (Taking
            // the rest back from the trees booked before made the
            // cumulative dead trees fall, 111 to 109 in a retained
            // lodgepole pine stand whose live trees rose.)
            for (int col = kMortFirst; col < kMortFirst + kMortCount; ++col) add(col, up[col] - row[col]);
        } else if (d < 0.0f) {
            // The stand lost fewer trees between the rows than the table's
            // own mortality holds for the period (m): the period keeps the
            // share of its deaths the stand lost, and every sum of the
            // period (diameters, heights, basal area, volume, classes) the
            // same share, so that its dead trees keep their mean sizes.
            // Once no tree is left to die the share is 0 and the row holds
            // what the row above holds. (Taking the diameters back at the
            // classes' mid diameters instead drove the dead trees' sum of
            // diameters below 0 where the classes' own trees are smaller;
            // the basal area, left alone, went on growing with the table's
            // deaths after the stand had gone.)
            const float m = saved22[r] - saved22[r - 1];
            const float kept = m > 0.0f ? std::clamp((m + d) / m, 0.0f, 1.0f) : 0.0f;
            const float own22 = before22 - up[kMortFirst];
            add(kMortFirst, up[kMortFirst] + own22 * kept - row[kMortFirst]);
            for (int col = kMortFirst + 1; col < kMortFirst + kMortCount; ++col)
                add(col, up[col] + (row[col] - up[col]) * kept - row[col]);
        }
    }
}

// ---------------------------------------------------------------------------
// OAF 1 and OAF 2

namespace {

// Row r's mortality columns (22 to 40) after a factor f: the running
// corrections of the rows before it first, then each column's increment
// over the row above scaled by f, each change joining its column's
// correction. The dead basal area (25) is scaled as the dead trees are:
// left whole, it stayed the basal area of the table's dead trees while
// the factor kept a hundredth of them (37.5 m2/ha on 50 dead trees of
// 9.8 cm, which hold 0.38). A row whose live trees are gone still holds the
// cumulative dead trees of the rows before it, so it takes this step too:
// skipped, it kept the dead trees of the table before the factor (5,000 a
// hectare in a red alder stand that the factor had left 50 of), and the
// bookkeeping then took the difference back as if the stand had grown it.
void ScaleMortality(int r, float f, float* corr) {
    auto& mid = Context().mid;
    float* row = mid[r];
    for (int c = 0; c < kMortCount; ++c) {
        const int col = kMortFirst + c;
        row[col] += corr[c];
        const float above = r > 0 ? mid[r - 1][col] : 0.0f;
        const float v = above + (row[col] - above) * f;
        corr[c] += v - row[col];
        row[col] = v;
    }
}

}  // namespace

void ApplyOaf12(Document_Output_Tables* rec, int s, float oaf1, float oaf2, int rows) {
    const float g = 0.01f * oaf2;
    if (std::fabs(oaf1 + g - 1.01f) <= 0.0001f) return;  // both 1: nothing changes
    auto& mid = Context().mid;
    float corr[kMortCount] = {};
    for (int r = 0; r < rows; ++r) {
        float* row = mid[r];
        if (row[kColTrees] != 0.0f) {
            const float a = RowAgeAt(rec, s, r);
            float f = oaf1 * (1.0f - (0.01f - g) * a);
            if (f < 0.0f) f = 0.0f;
            if (!(f < 1.0f)) continue;
            for (int c = 2; c < kColumns; ++c)
                if (!Excluded(c)) row[c] *= f;
            row[1] *= oaf1;
        }
        ScaleMortality(r, oaf1, corr);
    }
    float saved22[kMidLines];
    for (int r = 0; r < rows; ++r) saved22[r] = mid[r][kMortFirst];
    // The first row's own trees: its stems before OAF 1 lie outside the
    // table, so the first row books nothing.
    BookMortality(rec, saved22, mid[0][kColTrees], rows);
}

// ---------------------------------------------------------------------------
// Decay, waste and breakage

void ApplyDwb(Document_Output_Tables* rec, int s, int rows) {
    const InRcd& in = rec->input;
    const short mode = in.breakage ? 2 : (in.waste ? 1 : 0);
    auto& mid = Context().mid;
    const SPECIES_DESC& sp = in.species[s];
    char code[6] = {};
    std::memcpy(code, sp.code, 5);
    const short zone = in.geo.bgc_zone;
    for (int r = 0; r < rows && r < FACTOR_ROWS; ++r) {
        float* row = mid[r];
        const float v = RowVolume125(r);
        rec->dwb_factors[s][r] = FactorRow{row[kColKey], v, v};
        if (LineStemCount(r, 12.5f) > 0.0f) {
            const float lim[4] = {12.5f, 17.5f, 22.5f, 0.0f};
            float stems[3], ba[3], vol[3];
            for (int k = 0; k < 3; ++k) {
                const bool open = k == 2;
                stems[k] = LineStemCount(r, lim[k]) - (open ? 0.0f : LineStemCount(r, lim[k + 1]));
                ba[k] = LineBasalArea(r, lim[k]) - (open ? 0.0f : LineBasalArea(r, lim[k + 1]));
                vol[k] = LineVolume(r, lim[k]) - (open ? 0.0f : LineVolume(r, lim[k + 1]));
                if (stems[k] == 0.0f) stems[k] = 0.0001f;
                if (ba[k] == 0.0f) ba[k] = 0.0001f;
                if (vol[k] == 0.0f) vol[k] = 0.0001f;
            }
            float age = 0.0f;
            ST_calcAge(rec, static_cast<short>(s), row[kColKey], 1, 1, &age);
            float f1 = 1.0f, f2 = 1.0f;
            if (CalcDWB(code, zone, stems, ba, vol, age, row[kColKey], mode, &f1, &f2) != 0) {
                if (f2 != 1.0f) {
                    row[2] *= f2;
                    row[3] *= f2;
                }
                if (f1 != 1.0f) {
                    row[4] *= f1;
                    row[kColPrimeVol] *= f1;  // the crop trees' merchantable volume
                    for (int c = 12; c <= 17; ++c) row[c] *= f1;
                    for (int c = 60; c <= 87; ++c) row[c] *= f1;
                }
            }
        }
        rec->dwb_factors[s][r].after = RowVolume125(r);
    }
}

// ---------------------------------------------------------------------------
// Armillaria volume agent, one row

namespace {

float TreeDiameter(float volPerTree, float h) {
    if (!(h > 0.0f) || !(volPerTree > 0.0f)) return 0.0f;
    return 200.0f * std::sqrt(3.0f * volPerTree / (kPi * h));
}

void ArmillariaRow(int r, float f, float* corr) {
    auto& mid = Context().mid;
    float* row = mid[r];
    const float* up = r > 0 ? mid[r - 1] : nullptr;
    for (int c = 0; c < kColumns; ++c)
        if (VolumeColumn(c)) row[c] *= f;
    for (int g = 0; g < 7; ++g) {
        const int col = kDeadVolume + g;
        row[col] += corr[col - kMortFirst];
        const float above = up ? up[col] : 0.0f;
        const float v = above + (row[col] - above) * f;
        corr[col - kMortFirst] += v - row[col];
        row[col] = v;
    }
    const float h = row[kColKey];

    // Live trees move to smaller classes. With f 0 the volumes are gone and
    // there is no diameter before to compare.
    if (f != 0.0f) {
        for (int c = 1; c < kDbhClasses; ++c) {
            const float stems = row[kColStandTable + c];
            const float vol = row[kColStockTable + c];
            if (stems == 0.0f && vol == 0.0f) continue;
            const float d1 = stems != 0.0f ? TreeDiameter(vol / f / stems, h) : 0.0f;
            const float d2 = stems != 0.0f ? TreeDiameter(vol / stems, h) : 0.0f;
            float sh = d1 - d2;
            if (sh < 0.0f) sh = 0.0f;
            row[kColStandTable + c] = 0.0f;
            row[kColStockTable + c] = 0.0f;
            int k = c;
            while (k > 0 && sh > 5.0f) {
                --k;
                sh -= 5.0f;
            }
            if (k > 0) {
                const float part = 0.2f * sh;
                row[kColStandTable + k - 1] += part * stems;
                row[kColStandTable + k] += (1.0f - part) * stems;
                if (k > 3) row[kColStockTable + k - 1] += part * vol;
                if (k > 2) row[kColStockTable + k] += (1.0f - part) * vol;
            } else {
                row[kColStandTable] += stems;
            }
        }
    }

    // Dead trees of this period move to smaller dead classes. The rows hold
    // cumulative values: what earlier rows moved is carried into this one
    // first (the volume classes got theirs above), so that each row shrinks
    // only its own period's deaths.
    for (int c = 0; c < kMortCount; ++c)
        if (kMortFirst + c < kDeadVolume) row[kMortFirst + c] += corr[c];
    float held[kMortCount];
    for (int c = 0; c < kMortCount; ++c) held[c] = row[kMortFirst + c];
    float inc[kMortCount];
    for (int c = 0; c < kMortCount; ++c) {
        const int col = kMortFirst + c;
        const float above = up ? up[col] : 0.0f;
        float v = up ? row[col] - above : row[col];
        if (v < 0.0f) v = 0.0f;
        inc[c] = v;
        row[col] = above;
    }
    float* st = inc + (kDeadTrees - kMortFirst);
    float* vo = inc + (kDeadVolume - kMortFirst);
    for (int g = 1; g < 7; ++g) {
        const float stems = st[g], vol = vo[g];
        if (stems == 0.0f && vol == 0.0f) continue;
        const float dq = stems != 0.0f ? TreeDiameter(vol / stems, h) : 0.0f;
        float sh = (10.0f * g + 5.0f) - dq;
        if (sh < 0.0f) sh = 0.0f;
        st[g] = 0.0f;
        vo[g] = 0.0f;
        int k = g - 1;
        while (k > 0 && sh > 10.0f) {
            --k;
            sh -= 10.0f;
        }
        if (k > 0) {
            const float part = 0.1f * sh;
            st[k - 1] += part * stems;
            vo[k - 1] += part * vol;
            st[k] += (1.0f - part) * stems;
            vo[k] += (1.0f - part) * vol;
        } else {
            st[0] += stems;
            vo[0] += vol;
        }
    }
    float vsum = 0.0f, n = 0.0f, area = 0.0f;
    for (int g = 0; g < 7; ++g) {
        vsum += vo[g];
        n += st[g];
        const float half = (10.0f * g + 5.0f) / 2.0f;
        area += st[g] * kPi * half * half;
    }
    inc[26 - kMortFirst] = vsum;
    inc[23 - kMortFirst] = n != 0.0f ? std::sqrt(units::kDbhSquaredPerBasalAreaF * area / n) : 0.0f;
    // The shrunk trees' own basal area (area in cm2), not the table's of
    // the trees before they shrank.
    inc[kDeadBasalArea - kMortFirst] = area * 0.0001f;
    for (int c = 0; c < kMortCount; ++c) {
        row[kMortFirst + c] += inc[c];
        corr[c] += row[kMortFirst + c] - held[c];
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// One agent

void ApplyAgent(Document_Output_Tables* rec, int s, Oaf& agent, int rows) {
    if (std::strncmp(agent.name, "Armillaria", 10) == 0 && rec->input.geo.bgc_zone != kIchZone) return;
    if (agent.Intensity() == 0) return;  // no factor column to read
    auto& mid = Context().mid;
    const bool toMort = (agent.flags & OAF_TO_MORTALITY) != 0;
    const bool volOnly = (agent.flags & OAF_VOLUME_ONLY) != 0;
    const bool armVol = std::strncmp(agent.name, "Armillaria - Vol", 16) == 0;
    float corr[kMortCount] = {};
    float saved22[kMidLines];
    for (int r = 0; r < rows; ++r) saved22[r] = mid[r][kMortFirst];
    const float refBefore = rows > 0 ? mid[0][kColTrees] : 0.0f;

    for (int r = 0; r < rows; ++r) {
        float* row = mid[r];
        // A row without live trees has only its dead trees to carry.
        const bool live = row[kColTrees] != 0.0f;
        if (!live && toMort && !armVol) continue;
        const float x = (agent.flags & OAF_BY_HEIGHT) ? row[kColKey] : RowAgeAt(rec, s, r);
        const float f = calc_rfactor(&agent, x);
        if (armVol) {
            ArmillariaRow(r, f, corr);
        } else if (live && volOnly && toMort) {
            for (int c = 0; c < kColumns; ++c)
                if (VolumeColumn(c)) row[c] *= f;
        } else if (live) {
            for (int c = 2; c < kColumns; ++c)
                if (!Excluded(c)) row[c] *= f;
            if (!toMort) row[1] *= f;
        }
        if (!toMort) ScaleMortality(r, f, corr);
    }
    // An agent that removes its trees from the stand has already scaled the
    // table's own mortality with the trees: the rows compare against the
    // scaled values, as OAF 1 does, so that nothing is taken twice.
    if (!toMort)
        for (int r = 0; r < rows; ++r) saved22[r] = mid[r][kMortFirst];
    const float ref = toMort ? refBefore : (rows > 0 ? mid[0][kColTrees] : 0.0f);
    BookMortality(rec, saved22, ref, rows);
}

namespace {

void ApplyList(Document_Output_Tables* rec, int s, Oaf* list, int count, bool skipAlder, bool restoreChildren,
               int rows) {
    for (int i = 0; i < count; ++i) {
        Oaf& a = list[i];
        if (!Applicable(a)) continue;
        if (skipAlder && IsAlder(a)) continue;
        if (!a.HasChildren()) {
            ApplyAgent(rec, s, a, rows);
            continue;
        }
        const uint32_t intensity = a.Intensity();
        for (int slot = 0; slot < Oaf::kMaxChildren; ++slot) {
            Oaf* child = LinkedChild(list, i, a.childOffsets[slot]);
            if (!child) continue;
            const uint32_t kept = child->flags;
            child->flags = (kept & ~OAF_INTENSITY_MASK) | intensity;
            ApplyAgent(rec, s, *child, rows);
            if (restoreChildren) child->flags = kept;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The chain

void AdjustSpeciesTable(int numLines, Document_Output_Tables* rec, short s) {
    if (!rec || !ValidSpecies(rec, s)) return;
    if (numLines > kMidLines) numLines = kMidLines;
    InRcd& in = rec->input;
    SPECIES_DESC& sp = in.species[s];
    const bool isDr = std::strncmp(sp.code, "DR", 2) == 0;
    const int standCount = ListCount(in.num_oaf);
    const int speciesCount = ListCount(sp.num_oaf);
    const bool standAgents = in.custom_oaf != 0;
    const bool speciesAgents = sp.custom_oaf != 0;

    KeepOffsetsApplied(rec, s);

    // The retention clipping note holds for the whole run: cleared with the
    // first species, kept by any.
    if (s == 0) rec->vraf_limits_exceeded = 0;
    // Factors of an earlier run must not be read as this run's.
    std::memset(rec->dwb_factors[s], 0, sizeof rec->dwb_factors[s]);

    // Breaks. The table comes in as read, the pre-commercial thinning's
    // pair at its own lines (two lines of one height); the breaks move it.
    {
        const auto& mid = Context().mid;
        const float h = mid[kPctAfterLine][kColKey];
        Context().pctAfterLine = h > 0.0f && h == mid[kPctAfterLine - 1][kColKey] ? kPctAfterLine : -1;
    }
    if (standAgents) BreakList(rec, s, in.oaf_agent, standCount, false, numLines);
    if (speciesAgents) BreakList(rec, s, sp.spec_oaf_agent, speciesCount, false, numLines);
    if (isDr && !speciesAgents) BreakList(rec, s, sp.spec_oaf_agent, speciesCount, true, numLines);

    int rows = RowsInUse(numLines);
    // Every step below writes only the rows in use.
    Context().NoteMidLines(rows);
    g_ages = RowAgeCache{};
    g_ages.on = true;
    g_ages.species = s;

    // Variable retention.
    if (in.vraf) ApplyVariableRetention(rec, s, rows);

    // The alder agent of red alder, always.
    if (isDr) {
        for (int i = 0; i < speciesCount; ++i) {
            Oaf& a = sp.spec_oaf_agent[i];
            if (IsAlder(a) && !a.HasChildren()) ApplyAgent(rec, s, a, rows);
        }
    }

    // The factor rows before the factors: height and 12.5+ volume.
    for (int r = 0; r < FACTOR_ROWS; ++r) {
        const float v = r < rows ? RowVolume125(r) : 0.0f;
        rec->oaf_factors[s][r] = FactorRow{r < rows ? Context().mid[r][kColKey] : 0.0f, v, v};
    }

    // Decay, waste and breakage.
    if (in.dwb && (in.decay || in.waste || in.breakage)) ApplyDwb(rec, s, rows);

    // OAF 1 and OAF 2.
    ApplyOaf12(rec, s, in.oaf1, in.oaf2, rows);

    // The user's agents: the stand's list, then the species'.
    if (standAgents) ApplyList(rec, s, in.oaf_agent, standCount, false, true, rows);
    if (speciesAgents) ApplyList(rec, s, sp.spec_oaf_agent, speciesCount, isDr, false, rows);

    // The factor rows' 12.5+ volume after the factors.
    for (int r = 0; r < rows && r < FACTOR_ROWS; ++r) rec->oaf_factors[s][r].after = RowVolume125(r);
    g_ages.on = false;
}

// ---------------------------------------------------------------------------
// Factor lookups

float StandFactor(const Document_Output_Tables* rec, const FactorRow (*table)[FACTOR_ROWS], char byHeight, float x) {
    const InRcd& in = rec->input;
    const int ns = SpeciesCount(in);
    float before = 0.0f, after = 0.0f;
    for (int i = 0; i < ns; ++i) {
        const SPECIES_DESC& sp = in.species[i];
        float h = x;
        if (!byHeight) {
            const float age = x - sp.regen_delay + PlantedShift(rec, i);
            h = ST_calcHeight(rec, static_cast<short>(i), age, 0, 1);
        }
        char code[6] = {};
        std::memcpy(code, sp.SCd, 5);
        const float site = sp.site_index;
        // A species the database cannot rate (0) sets no limit.
        const float maxHeight = SpeciesDatabase().MaxHeight(code, sp.regen, site);
        if (maxHeight > 0.0f && h > maxHeight) return -1.0f;
        const FactorRow* rows = table[i];
        int j = 1;
        for (; j < FACTOR_ROWS; ++j) {
            if (rows[j].height <= 0.0f) return -1.0f;
            if (rows[j].height >= h) break;
        }
        if (j >= FACTOR_ROWS) return -1.0f;
        float b, a;
        if (rows[j].height == h) {
            b = rows[j].before;
            a = rows[j].after;
        } else {
            const float span = rows[j].height - rows[j - 1].height;
            const float t = span == 0.0f ? 0.0f : (h - rows[j - 1].height) / span;
            b = rows[j - 1].before + (rows[j].before - rows[j - 1].before) * t;
            a = rows[j - 1].after + (rows[j].after - rows[j - 1].after) * t;
        }
        const float p = sp.comp;
        before += b * p * 0.01f;
        after += a * p * 0.01f;
    }
    return before == 0.0f ? 1.0f : after / before;
}

}  // namespace standsim

using namespace standsim;

float GetOAFFactor(const Document_Output_Tables* rec, char byHeight, float x) {
    if (!rec) return 1.0f;
    return StandFactor(rec, rec->oaf_factors, byHeight, x);
}

float GetDWB(const Document_Output_Tables* rec, char byHeight, float x) {
    if (!rec) return 1.0f;
    const InRcd& in = rec->input;
    if (!in.decay && !in.waste && !in.breakage) return 1.0f;
    if (!in.dwb) return 1.0f;  // the step is off: no stale factors
    return StandFactor(rec, rec->dwb_factors, byHeight, x);
}
