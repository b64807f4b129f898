// Row keys, species rows and the commercial thinning's removal row.
//
// For one species: which rows the output table has (by age or by top
// height), the extra rows around pre-commercial and commercial thinning,
// each row filled from MidTable by copying or interpolating its lines, and
// the row of what a commercial thinning removes.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine_context.h"
#include "engine_internal.h"
#include "standsim.h"
#include "units.h"

namespace standsim {

namespace {

constexpr float kLimitTol = 1e-5f;     // key or age above / within a limit
constexpr float kAtThinning = 0.001f;  // a row already at a thinning
constexpr int kColDeadWoodFirst = 18;  // columns 18-40: carried and dead wood
constexpr int kColCarriedLast = 90;    // columns 90-99: carried
constexpr float kAgeStep = 0.01f;      // descent of the top age
constexpr int kMaxAgeSteps = 30000;    // 300 years in steps of 0.01
constexpr long kMaxSkipped = 100000;   // values skipped before the first row

struct RowKeys {
    Document_Output_Tables* rec;
    int species;
    bool byAge;
    float* keys;
    float* ages;
    int rows = 0;     // rows built, beyond the requested range too
    int inRange = 0;  // of them, the rows within the requested range

    // Stand age at a (treated) height: the species' age with offsets,
    // plus the regeneration delay, less the planting-stock age.
    float StandAgeAt(float h) const {
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(species), h, 0, 1, &a);
        return a + rec->input.species[species].regen_delay - PlantedShift(rec, species);
    }

    // Inserts the rows just before and at a thinning at height h, age a.
    void InsertAt(float h, float a) {
        int i = 0;
        while (i < inRange && (byAge ? ages[i] < a : keys[i] < h)) ++i;
        int n;
        if (i >= kMaxRows) {
            // The table is full of rows before the thinning: the last row
            // becomes the row just before it.
            i = kMaxRows - 1;
            n = 0;
        } else if (i >= rows) {
            n = 2;
        } else {
            const float diff = byAge ? std::fabs(ages[i] - a) : std::fabs(keys[i] - h);
            n = diff > kAtThinning ? 2 : 1;
        }
        const int newLen = (rows + n < kMaxRows) ? rows + n : kMaxRows;
        for (int j = newLen - 1; j >= i + n; --j) {
            keys[j] = keys[j - n];
            ages[j] = ages[j - n];
        }
        const float before = h - kLimitTol;
        keys[i] = before;
        if (n == 2 && i + 1 < kMaxRows) {
            keys[i + 1] = h;
            ages[i + 1] = a;
        }
        // The pair stands at one age: the stand just before the thinning
        // takes the age of the stand after it (worked out at a height
        // kLimitTol lower, the two could round apart in the tables).
        ages[i] = n > 0 && i + 1 < kMaxRows ? ages[i + 1] : StandAgeAt(before);
        rows = (rows + n < kMaxRows - 1) ? rows + n : kMaxRows - 1;
        inRange = (inRange + n < kMaxRows - 1) ? inRange + n : kMaxRows - 1;
    }
};

// The last table line (searching within the table only) at height h or,
// when several lines share that height, the last of them.
int LastLineAt(int from, float h) {
    const EngineContext& cx = Context();
    int j = from;
    while (j + 1 < kMidLines && cx.mid[j + 1][kColKey] == h) ++j;
    return j;
}

void CopyLine(int line, int r, bool deadWood) {
    EngineContext& cx = Context();
    std::memcpy(&cx.spRows[r][1], &cx.mid[line][1], sizeof(float) * (kColumns - 1));
    if (!deadWood) return;
    std::memcpy(cx.spSnag[r], cx.midSnag[line], sizeof(cx.spSnag[r]));
    std::memcpy(cx.spDebrisVolume[r], cx.cumDebrisVolume[line], sizeof(cx.spDebrisVolume[r]));
    std::memcpy(cx.spDebrisNumber[r], cx.cumDebrisNumber[line], sizeof(cx.spDebrisNumber[r]));
}

// The table's reach for the row keys: the top age (the age at the upper
// limit) and the key limit, as an age (by age) or a height.
struct Reach {
    float topAge;
    float keyLimit;
};

// The keys are the stand's (treated) heights and a row is filled from the
// table line of its key's height, so the table ends where the treated stand
// reaches the table's top: the top age is the age at the upper limit taken
// back through the response offsets (genetic gain and fertiliser make the
// stand reach it earlier). Without offsets this is the age at which the
// site curve reaches the upper limit.
Reach TableReach(Document_Output_Tables* rec, int s, float upper, bool byAge) {
    const SPECIES_DESC& sp = rec->input.species[s];
    const short si = static_cast<short>(s);
    const double y2bh = species_has_curve(sp.curve)
                            ? SiteIndexEngine().YearsToBreastHeight(rec, sp.curve, sp.site_index)
                            : 0.0;
    float topAge = 0.0f;
    if (!ST_calcAge_Y2BH(rec, si, upper, 0, 1, y2bh, &topAge)) topAge = 300.0f;
    float keyLimit = upper;
    if (byAge) {
        float a = topAge;
        for (int n = 1; n <= kMaxAgeSteps && ST_calcHeight(rec, si, a, 0, 1) > upper; ++n) {
            a = topAge - kAgeStep * static_cast<float>(n);
        }
        keyLimit = a + sp.regen_delay - PlantedShift(rec, s);
    }
    return {topAge, keyLimit};
}

// The requested values: from range_from by range_step up to range_to (rows
// past it are built to the table's reach).
struct Range {
    float from, to, step;
};

// Rows by age: each value is a stand age, its key the height there.
void KeysByAge(RowKeys& rk, const Range& range, float keyLimit, float upper) {
    EngineContext& cx = Context();
    Document_Output_Tables* rec = rk.rec;
    const short si = static_cast<short>(rk.species);
    const float delay = rec->input.species[rk.species].regen_delay;
    const float shift = PlantedShift(rec, rk.species);
    const float from = range.from, to = range.to, step = range.step;
    // Values below the regeneration delay give no row: start at the
    // first one that can.
    long k = 0;
    if (from < delay) {
        const double first = std::ceil((static_cast<double>(delay) - from) / step) - 1.0;
        k = first > 0.0 ? (first < 1e9 ? static_cast<long>(first) : 1000000000L) : 0;
    }
    for (long skipped = 0; rk.rows < kMaxRows; ++k) {
        const float v = from + static_cast<float>(k) * step;
        if (v < delay) {
            if (++skipped > kMaxSkipped) break;
            continue;
        }
        if (v > keyLimit + kLimitTol) break;
        const float age = v - delay + shift;
        const float key = age < 0.0f ? 0.0f : ST_calcHeight(rec, si, age, 0, 1);
        // Within the age tolerance the height may still pass the top:
        // such a row has no table line to be filled from.
        if (key > upper) break;
        if (v - to < kLimitTol) ++rk.inRange;
        rk.ages[rk.rows] = v;
        cx.spKeys[rk.rows] = key;
        ++rk.rows;
    }
}

// Rows by top height: each value is a key, its age the stand's there.
void KeysByHeight(RowKeys& rk, const Range& range, const Reach& reach) {
    EngineContext& cx = Context();
    Document_Output_Tables* rec = rk.rec;
    const short si = static_cast<short>(rk.species);
    const float delay = rec->input.species[rk.species].regen_delay;
    const float shift = PlantedShift(rec, rk.species);
    const float from = range.from, to = range.to, step = range.step;
    long skipped = 0;
    for (long k = 0; rk.rows < kMaxRows; ++k) {
        const float v = from + static_cast<float>(k) * step;
        float age = 0.0f;
        if (!ST_calcAge(rec, si, v, 0, 1, &age)) {
            // Beyond 300 years: outside the database only when the
            // request reaches this height (rows past range_to are
            // built to the table's reach, not asked for).
            if (v - to < kLimitTol) rec->range_outside_db = 1;
            break;
        }
        if (age > reach.topAge + kLimitTol) {
            if (v - to < kLimitTol) rec->range_outside_db = 1;
            break;
        }
        if (age - shift < 0.0f) {
            if (++skipped > kMaxSkipped) break;
            continue;
        }
        if (v > reach.keyLimit + kLimitTol) break;
        if (v - to < kLimitTol) ++rk.inRange;
        cx.spKeys[rk.rows] = v;
        rk.ages[rk.rows] = age + delay - shift;
        ++rk.rows;
    }
}

// The rows just before and at the pre-commercial thinning (one species)
// and the commercial thinning, when the run asks for them.
void InsertThinningRows(RowKeys& rk) {
    Document_Output_Tables* rec = rk.rec;
    const InRcd& in = rec->input;
    if (in.Trt > 0.0f && PCT_PrePost == 1 && SpeciesCount(in) == 1) {
        const SPECIES_DESC& sp0 = in.species[0];
        const float h = PctReferenceHeight(sp0.SCd);
        float a = 0.0f;
        ST_calcAge(rec, 0, h, 0, 1, &a);
        a = a - PlantedShift(rec, 0) + sp0.regen_delay;
        rk.InsertAt(h, a);
    }
    if (!rec->ct_height_overflow && in.CTHt > 0.0f && CT_PrePost == 1) {
        rk.InsertAt(in.CTHt, in.ct_age);
    }
}

// Rows below the table's lower limit are dropped (all built rows move up,
// both counts go down).
void DropRowsBelow(RowKeys& rk, float lower) {
    EngineContext& cx = Context();
    int d = 0;
    while (d < rk.rows && cx.spKeys[d] < lower) ++d;
    if (d == 0) return;
    rk.rec->rows_below_db = 1;
    for (int j = 0; j + d < rk.rows; ++j) {
        cx.spKeys[j] = cx.spKeys[j + d];
        rk.ages[j] = rk.ages[j + d];
    }
    rk.rows -= d;
    rk.inRange = rk.inRange > d ? rk.inRange - d : 0;
}

// Fills each row from the table lines around its key.
void FillRows(const RowKeys& rk, float lower, float upper, bool deadWood) {
    EngineContext& cx = Context();
    Document_Output_Tables* rec = rk.rec;
    const InRcd& in = rec->input;
    const bool linear = in.linear_rows == 1;
    // A row's age less this is its age as the lines count theirs.
    const SPECIES_DESC& sp = in.species[rk.species];
    const float toLineAge = sp.regen_delay - PlantedShift(rec, rk.species);
    // The debris plan only where the run builds debris. The rate is read
    // as a value: the record is packed, and its field lies off a float's
    // alignment, where no reference may bind.
    // Lists only for the rows within the requested range: no table shows
    // the rows past it.
    std::optional<DebrisRows> debris;
    if (deadWood) {
        debris.emplace(static_cast<double>(in.cwd_coefs[rk.species]), rec, rk.species, toLineAge);
        // A row without a list (a spline row) holds no debris less decay.
        const int shown = std::clamp(rk.inRange, 0, kMaxRows);
        std::memset(cx.debrisLessDecay[rk.species], 0, sizeof(cx.debrisLessDecay[0][0]) * static_cast<size_t>(shown));
    }
    int i = 0;
    for (int r = 0; r < rk.rows; ++r) {
        const float key = cx.spKeys[r];
        float* out = cx.spRows[r];
        if (key < lower || key > upper) {
            // No line to fill it from: a row of zeros.
            std::memset(out, 0, sizeof(cx.spRows[0]));
            out[kColKey] = rk.byAge ? rk.ages[r] : key;
            continue;
        }
        out[kColKey] = rk.byAge ? rk.ages[r] : key;
        while (i < kMidLines - 2 && cx.mid[i + 1][kColKey] < key) ++i;
        while (i > 0 && cx.mid[i][kColKey] > key) --i;
        const float h0 = cx.mid[i][kColKey];
        const float h1 = cx.mid[i + 1][kColKey];
        if (key == h0 || key == h1) {
            // A key on a line's height copies the line; of lines sharing the
            // height (a thinning's pair) the last one, the stand after it.
            const int line = LastLineAt(key == h0 ? i : i + 1, key);
            CopyLine(line, r, deadWood);
            if (debris && r < rk.inRange) debris->Add(rk.ages[r], key, r);
        } else if (linear || i == 0 || i == kMidLines - 2 || !SplineRow(i, key, r)) {
            LinearRow(h0, h1, i, key, r, deadWood);
            if (debris && r < rk.inRange) debris->Add(rk.ages[r], key, r);
        }
        // The row just below a thinning's pair of lines (the stand before
        // it, a hair under its height) shows the living stand of the pair's
        // first line (volumes to lumber, the stand and stock tables to the
        // heights), as the row at the height shows the second: so the
        // removal row, worked from the two lines, is what the two rows show
        // less each other. Its dead wood stays the run's own up to the
        // thinning (the lines' cumulative deaths may differ by a hair).
        if (key < h1 && h1 - key <= kAtThinning && i + 2 < kMidLines &&
            std::fabs(cx.mid[i + 2][kColKey] - h1) <= kAtThinning) {
            const float* line = cx.mid[i + 1];
            std::memcpy(&out[1], &line[1], sizeof(float) * (kColDeadWoodFirst - 1));
            std::memcpy(&out[kColStandTable], &line[kColStandTable],
                        sizeof(float) * (kColCarriedLast - kColStandTable));
        }
    }
    if (debris) debris->WriteAdded(rec, rk.species, cx.debrisLessDecay[rk.species]);
}

}  // namespace

SpeciesRowCounts BuildSpeciesRows(Document_Output_Tables* rec, int s, float lower, float upper, bool deadWood) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    const bool byAge = in.report_type == REPORT_BY_AGE;
    RowKeys rk{rec, s, byAge, cx.spKeys, rec->row_age};
    const Reach reach = TableReach(rec, s, upper, byAge);

    // Values from range_from by range_step. A step of 0 means yearly rows;
    // a negative or non-number step would never advance and is taken as 1.
    float step = in.range_step;
    if (!(step > 0.0f) || !std::isfinite(step)) step = 1.0f;
    const Range range{in.range_from, in.range_to, step};
    if (byAge)
        KeysByAge(rk, range, reach.keyLimit, upper);
    else
        KeysByHeight(rk, range, reach);

    if (rk.inRange == kMaxRows) {
        const float last = byAge ? rk.ages[rk.inRange - 1] : cx.spKeys[rk.inRange - 1];
        if (last < range.to) rec->range_outside_db = 1;
    }
    InsertThinningRows(rk);
    if (range.to > reach.keyLimit) rec->range_outside_db = 1;
    DropRowsBelow(rk, lower);
    FillRows(rk, lower, upper, deadWood);

    SpeciesRowCounts counts;
    counts.rows = rk.rows;
    counts.inRange = rk.inRange;
    return counts;
}

namespace {

// Shares `amount` among classes first..last: in proportion to `weight`,
// each class within `cap`, then what that leaves in proportion to the room
// each class has left below its cap. Adds to n; answers what no class could
// hold (0 unless the amount passes the caps' sum).
float ShareWithinCaps(float amount, const float* weight, const float* cap, float* n, int first, int last) {
    if (!(amount > 0.0f)) return 0.0f;
    float weights = 0.0f;
    for (int i = first; i <= last; ++i) weights += weight[i];
    if (weights > 0.0f) {
        float given = 0.0f;
        for (int i = first; i <= last; ++i) {
            const float share = std::min(amount * weight[i] / weights, cap[i] - n[i]);
            n[i] += share;
            given += share;
        }
        amount -= given;
    }
    if (!(amount > 0.0f)) return 0.0f;
    float room = 0.0f;
    for (int i = first; i <= last; ++i) room += cap[i] - n[i];
    if (!(room > 0.0f)) return amount;
    const float part = std::min(amount / room, 1.0f);
    for (int i = first; i <= last; ++i) n[i] += (cap[i] - n[i]) * part;
    return amount > room ? amount - room : 0.0f;
}

// What a commercial thinning cut, from the stand before it and after it
// (two table lines of the same height that the database modelled apart, so
// that a class may hold more trees or volume after the thinning than before
// it, and the lines' differences do not add up). The row is the stand the
// thinning took out: no figure below 0, every total the sum of its classes,
// every utilisation level within the one below it, and no level holding
// more than the stand lost at that level (after + removed never exceeds
// before, so no increment rises at the thinning).
// - Volumes by level, each the stand before less the stand after in the
//   whole units the tables show them in (ShownWhole), from the largest
//   down: total 0.0+; total 7.5+ and merchantable 7.5+ each within the
//   level before; V (12.5+) within merchantable 7.5+. Above 12.5 cm the
//   volume above each class edge (17.5, 22.5 cm and on) is the stand's loss
//   above that edge, within the volume above the edge below it; so each
//   class holds what lies between its edges, and every level a table shows
//   is the stand before less after as shown. A class that lost no trees
//   hands its volume down to the class below it (the 15 cm class drops it).
//   The 10 cm class keeps what it lost, within merchantable 7.5+ less V;
//   the classes below 7.5 cm hold none. Gross is at least the total.
// - Trees (TakenTrees): all trees the stand's loss, trees before less
//   after; a class above 12.5 cm the trees its volume holds, never more
//   than it lost; the 0, 5 and 10 cm classes the rest. Basal area and
//   diameter follow from the classes.
// - The crop trees: their volume lost, at the crop trees' diameter and
//   crown length before the thinning (none when none was lost).
// - Every other column: its loss, never below 0.
// The debris receives the trees of the 0, 5 and 10 cm classes and the
// volume beyond V: what was cut and left on the ground.
constexpr int kTenCm = 2;  // the class of 7.5 to 12.5 cm

// The trees of each class of the removal row, whose class volumes are set.
// All trees are the stand's loss, before less after (what a forester who
// set the residual density reads as the trees cut). A class above 12.5 cm
// holds the trees its volume holds at the class's volume per tree before
// the thinning, never more than the class lost (so its trees, basal area
// and volume are the same trees). The rest of the stand's loss lies in the
// 0, 5 and 10 cm classes (whose trees go to the debris), in proportion to
// what each lost and never more than each had. Where the classes above
// 12.5 cm alone hold more trees than the stand lost (the table after the
// thinning grew trees in other classes), they are brought down alike to the
// stand's loss; where the small classes cannot hold the rest, it goes to the
// classes above 12.5 cm, within what each lost.
void TakenTrees(const float* before, const float* after, float* out) {
    float lost[kDbhClasses], had[kDbhClasses], n[kDbhClasses] = {};
    for (int i = 0; i < kDbhClasses; ++i) {
        had[i] = std::max(before[kColStandTable + i], 0.0f);
        lost[i] = std::clamp(before[kColStandTable + i] - after[kColStandTable + i], 0.0f, had[i]);
    }
    const float standLoss = std::max(before[kColTrees] - after[kColTrees], 0.0f);
    float large = 0.0f;
    for (int i = kTenCm + 1; i < kDbhClasses; ++i) {
        const float volume = out[kColStockTable + i], hadVolume = before[kColStockTable + i];
        if (hadVolume > 0.0f)
            n[i] = std::min(volume * had[i] / hadVolume, lost[i]);
        else if (volume > 0.0f)
            n[i] = lost[i];
        large += n[i];
    }
    if (large > standLoss) {
        const float scale = standLoss / large;
        for (int i = kTenCm + 1; i < kDbhClasses; ++i) n[i] *= scale;
    } else {
        const float rest = ShareWithinCaps(standLoss - large, lost, had, n, 0, kTenCm);
        ShareWithinCaps(rest, lost, lost, n, kTenCm + 1, kDbhClasses - 1);
    }
    float trees = 0.0f, basalArea = 0.0f;
    for (int i = 0; i < kDbhClasses; ++i) {
        out[kColStandTable + i] = n[i];
        trees += n[i];
        basalArea += RowClassBasalArea(out, i);
    }
    out[kColTrees] = trees;
    out[kColBasalArea] = basalArea;
    out[kColDbhg] = trees > 0.0f ? std::sqrt(units::kDbhSquaredPerBasalAreaF * basalArea / trees) : 0.0f;
}

// The volume the thinning took above a DBH limit: the stand before less the
// stand after above it, each as the tables show it (ShownWhole).
float ShownLoss(const float* before, const float* after, float limit) {
    return ShownWhole(RowVolume(before, limit)) - ShownWhole(RowVolume(after, limit));
}

void BuildTakenRow(const float* before, const float* after, float* out, CtDebrisHandover& ho) {
    for (int c = 0; c < kColumns; ++c) {
        float a = before[c], b = after[c];
        if ((c >= 2 && c <= 4) || (c >= kColStockTable && c < kColStockTable + kDbhClasses)) {
            a = ShownWhole(a);
            b = ShownWhole(b);
        }
        const float v = a - b;
        out[c] = v > 0.0f ? v : 0.0f;
    }

    // Volumes by level, each within the one before it.
    float& total75 = out[kColTotalVol75];
    float& merch75 = out[kColMerchVol75];
    total75 = std::min(total75, out[kColTotalVol]);
    merch75 = std::min(merch75, total75);
    // Merchantable volume above each class edge from 12.5 cm (the lower edge
    // of class i is 5 i - 2.5 cm).
    float lossAbove[kDbhClasses + 1] = {};
    for (int i = kTenCm + 1; i < kDbhClasses; ++i) {
        lossAbove[i] = ShownLoss(before, after, 5.0f * static_cast<float>(i) - 2.5f);
    }
    const float V = std::min(std::max(lossAbove[kTenCm + 1], 0.0f), merch75);
    float above[kDbhClasses + 1] = {};
    above[kTenCm + 1] = V;
    for (int i = kTenCm + 2; i < kDbhClasses; ++i) above[i] = std::min(above[i - 1], std::max(lossAbove[i], 0.0f));
    for (int i = 0; i < kTenCm; ++i) out[kColStockTable + i] = 0.0f;
    for (int i = kTenCm + 1; i < kDbhClasses; ++i) out[kColStockTable + i] = above[i] - above[i + 1];
    // No volume without trees: a class that lost none hands its volume down
    // to the class below.
    for (int i = kDbhClasses - 1; i > kTenCm; --i) {
        float& v = out[kColStockTable + i];
        if (out[kColStandTable + i] != 0.0f || v == 0.0f) continue;
        if (i - 1 > kTenCm) out[kColStockTable + i - 1] += v;
        v = 0.0f;
    }
    float taken = 0.0f;
    for (int i = kTenCm + 1; i < kDbhClasses; ++i) taken += out[kColStockTable + i];

    float& tenCm = out[kColStockTable + kTenCm];
    if (out[kColStandTable + kTenCm] == 0.0f) tenCm = 0.0f;
    if (tenCm > merch75 - taken) tenCm = merch75 - taken;
    if (out[1] < out[kColTotalVol]) out[1] = out[kColTotalVol];

    TakenTrees(before, after, out);

    float stock = 0.0f;
    for (int i = 0; i < kDbhClasses; ++i) stock += out[kColStockTable + i];
    out[kColStockTotal] = stock;

    ho.present = true;
    ho.total_volume = out[kColTotalVol];
    ho.total_volume_75 = total75;
    ho.merch_volume_75 = merch75;
    ho.merch_volume_125 = taken;
    ho.trees_class0 = out[kColStandTable + 0];
    ho.trees_class5 = out[kColStandTable + 1];
    ho.trees_class10 = out[kColStandTable + 2];

    out[kColPrimeVol] = RoundWhole(out[kColPrimeVol]);  // shown in whole m3, as the rows
    if (out[kColPrimeVol] > 0.0f) {
        out[kColPrimeDbh] = before[kColPrimeDbh];
        out[kColPrimeCrown] = before[kColPrimeCrown];
    } else {
        out[kColPrimeDbh] = 0.0f;
        out[kColPrimeCrown] = 0.0f;
    }
}

// The removal row's volume above the user's limit: at a class edge (and at
// 0 and 7.5 cm) the row's own level; inside a class, the stand before less
// the stand after above the limit as shown, within the row's volumes above
// the class's two edges.
float TakenAboveLimit(const float* before, const float* after, const float* out, float limit) {
    const UtilClass u = UtilClassOf(limit);
    if (limit == 0.0f || limit == 7.5f || (limit > 7.5f && u.fraction == 0.0f) || u.first >= kDbhClasses)
        return RowVolume(out, u);
    float low, high;
    if (limit < 7.5f) {
        low = out[kColTotalVol75];
        high = out[kColTotalVol];
    } else {
        low = 0.0f;
        for (int i = u.first + 1; i < kDbhClasses; ++i) low += out[kColStockTable + i];
        high = low + out[kColStockTable + u.first];
    }
    return std::clamp(ShownLoss(before, after, limit), low, std::max(low, high));
}

}  // namespace

bool BuildRemovalRow(Document_Output_Tables* rec, bool full) {
    EngineContext& cx = Context();
    const float ct = rec->input.CTHt;
    cx.ctDebris = CtDebrisHandover{};
    cx.removalUser.reset();

    // The table ends at the first line after line 0 of height 0.
    int end = 1;
    while (end < kMidLines && cx.mid[end][kColKey] != 0.0f) ++end;
    int k = -1;
    for (int j = 0; j < end; ++j) {
        if (cx.mid[j][kColKey] <= ct) k = j;
    }
    // A thinning shows in the table as two lines of the same height, the
    // stand before (k-1) and after (k) it. Without such a pair there is
    // nothing to remove.
    if (k < 1 || std::fabs(cx.mid[k - 1][kColKey] - cx.mid[k][kColKey]) > kAtThinning) return false;

    const float* before = cx.mid[k - 1];
    const float* after = cx.mid[k];
    float* out = cx.removal;
    if (!full) {
        for (int c = 0; c < kColumns; ++c) out[c] = before[c] - after[c];
        out[kColKey] = ct;
        return true;
    }
    BuildTakenRow(before, after, out, cx.ctDebris);
    cx.removalUser = TakenAboveLimit(before, after, out, rec->input.util);
    out[kColKey] = ct;
    return true;
}

}  // namespace standsim
