// The run entry and the stand builders: each species' table interpolated,
// adjusted and turned into rows, the rows summed by composition into the
// record's output table, and the per-row summaries derived.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "adjustments.h"
#include "class_vectors.h"
#include "engine_context.h"
#include "engine_internal.h"
#include "standsim.h"
#include "units.h"

namespace standsim {

namespace {

// Reference height of pre-commercial thinning of a repressed stand of
// planting density d.
float RepressedHeight(float d) { return 1.3777f * std::exp(-2.468e-6f * d); }

// Reference height of pre-commercial thinning by location: coastal 6 m,
// interior 4 m.
float RegionalPctHeight(const SiteGeography& geo) {
    return (geo.region == 5 || (geo.region == 4 && geo.district == 6)) ? 6.0f : 4.0f;
}

void ClearRows(float** rows, int width, int count = kMaxRows) {
    if (!rows) return;
    for (int r = 0; r < count; ++r) {
        if (rows[r]) std::memset(rows[r], 0, sizeof(float) * width);
    }
}

// The rows of a caller's table that may hold values: those the last run
// wrote when it wrote into the same table, else all.
int RowsToClear(const EngineContext::WrittenRows& w, const void* table, const void* second) {
    return (table && w.table == table && w.second == second) ? w.rows : kMaxRows;
}
void NoteWrittenRows(EngineContext::WrittenRows& w, const void* table, const void* second, int rows) {
    const int n = rows < 0 ? 0 : (rows > kMaxRows ? kMaxRows : rows);
    if (w.table == table && w.second == second && w.rows > n) return;  // still dirty from before
    w = {table, second, n};
}

void ClearConditionFlags(Document_Output_Tables* rec) {
    rec->range_outside_db = 0;
    rec->ct_height_overflow = 0;
    rec->rows_below_db = 0;
}

// The first table line at or above height h (within the table), or -1.
int FirstLineAtOrAbove(float h) {
    const EngineContext& cx = Context();
    for (int j = 0; j < kMidLines; ++j) {
        const float lh = cx.mid[j][kColKey];
        if (j > 0 && lh == 0.0f) break;
        if (lh >= h) return j;
    }
    return -1;
}

// Clearing the stand: what the run accumulates (the rows an earlier run
// wrote), the dead-wood rows and cohorts only where the run writes them.
// The stand's rows are cleared as the first species is added (the rows it
// writes over whole, the others after it); returns how many of them an
// earlier run may have left values in.
int ClearStandTables(Document_Output_Tables* rec, int ns, bool deadWood) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    std::memset(rec->row_height, 0, sizeof(float) * kMaxRows);
    const int standRows = RowsToClear(cx.standRows, rec->rows, deadWood ? rec->snag_rows : nullptr);
    if (deadWood) {
        ClearRows(rec->snag_rows, kSnagClasses, standRows);
        ClearRows(rec->cwd_cum_volume, kSnagClasses, standRows);
        ClearRows(rec->cwd_cum_number, kSnagClasses, standRows);
        for (int s = 0; s < ns; ++s) ClearCohorts(rec, s);
    }
    ClearConditionFlags(rec);
    rec->pct_removed_stems = 0.0f;
    rec->ct_merch_volume = 0.0f;
    set_econ_dbhg_before_pct(in.econ, 0.0f);
    return standRows;
}

// Clears rows from..to-1 of a stand table.
void ClearRowRange(float** rows, int width, int from, int to) {
    for (int r = std::max(from, 0); r < to; ++r) {
        if (rows[r]) std::memset(rows[r], 0, sizeof(float) * width);
    }
}

// Clearing the species: its responses and dead-wood rows start empty.
void ClearSpeciesTables(Document_Output_Tables* rec, int s, bool full, bool deadWood, bool prepassDone) {
    EngineContext& cx = Context();
    const int nf = FertCount(rec->input);
    if (!prepassDone) {
        for (int a = 0; a < nf; ++a) rec->fert_volume_gain[s][a] = 0.0f;
        // A species without genetic gain realises none.
        if (full) rec->gw_gain_realised[s] = 0.0f;
    }
    if (deadWood) {
        // The species' snag and debris rows (the snag lines are cleared
        // as the snag table is built): the removal row and rows outside
        // the table's limits are never filled and would carry another
        // species' or run's values into the stand's debris lines. Only
        // the rows a build wrote can hold values.
        const size_t rows = static_cast<size_t>(cx.spDeadWoodRows);
        std::memset(cx.spSnag, 0, sizeof(cx.spSnag[0]) * rows);
        std::memset(cx.spDebrisVolume, 0, sizeof(cx.spDebrisVolume[0]) * rows);
        std::memset(cx.spDebrisNumber, 0, sizeof(cx.spDebrisNumber[0]) * rows);
        cx.spDeadWoodRows = 0;
    }
}

// The pre-commercial thinning in the table as read: the trees it removes
// and the diameter before it.
struct PctLines {
    float removed;
    float diameter;
};

// Interpolation and adjustment: the species' table interpolated within its
// height limits, its responses applied and then its adjustments.
PctLines InterpolateAndAdjust(const char* dspec, Document_Output_Tables* rec, int s, bool full, bool prepassDone,
                              float* lower, float* upper) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    SPECIES_DESC& sp = in.species[s];
    GenerateMidTable(dspec, static_cast<short>(s), rec, lower, upper);
    if (!prepassDone) {
        SeedOffsetCurve(rec, s, *upper);
        if (full && sp.gw_flag) ApplyGeneticGain(rec, s, *upper);
        if (in.fert_status == 1) ApplyFertiliserResponse(rec, s, *upper, full);
    }
    // The pre-commercial thinning is lines 2 (before) and 3 (after) of the
    // table as read: the adjustments below may insert lines (an agent's
    // break) and take trees out, so its trees and diameter are read
    // first. The removed trees drive the thinning's cost and labour.
    const PctLines pct{cx.mid[kPctAfterLine - 1][kColTrees] - cx.mid[kPctAfterLine][kColTrees],
                       cx.mid[kPctAfterLine - 1][kColDbhg]};
    AdjustSpeciesTable(kMidLines, rec, static_cast<short>(s));
    return pct;
}

// Pre-commercial thinning age: the species' age at the thinning (0 without
// one) into the economics block; returns the diameter term.
float PctAgeAndDiameter(Document_Output_Tables* rec, int s, int ns, float repressedHeight, float lineDiameter) {
    InRcd& in = rec->input;
    SPECIES_DESC& sp = in.species[s];
    float pctAge = 0.0f, pctDiameter = 0.0f;
    if (in.Trt != 0.0f) {
        const float refHeight = (in.ThinStand != 0 && IsRepressed(static_cast<short>(ns), sp.code, in.Est, sp.regen))
                                    ? repressedHeight
                                    : RegionalPctHeight(in.geo);
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), refHeight, 0, 1, &a);
        pctAge = a - PlantedShift(rec, s) + sp.regen_delay;
        pctDiameter = lineDiameter;
    }
    set_econ_species_pct_age(in.econ, s, pctAge);
    return pctDiameter;
}

// Line ages and snags (full run with the dead wood): the ages of the table
// lines, which only the snags and debris read, then the species' snag
// tables.
void AgeLinesAndBuildSnags(Document_Output_Tables* rec, int s) {
    EngineContext& cx = Context();
    cx.lineCount = 0;
    for (int j = 0; j < kMidLines; ++j) {
        const float h = cx.mid[j][kColKey];
        if (j > 0 && h == 0.0f) break;
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), h, 0, 1, &a);
        // Heights grow down the table, so do their ages. A height
        // the site curve never reaches converts to the 300-year
        // limit, below the ages of lines under it that took more
        // than 300 years: such a line is no younger than the line
        // below it (snags and debris count time between lines).
        if (j > 0 && a < cx.lineAge[j - 1]) a = cx.lineAge[j - 1];
        rec->row_age[j] = a;
        cx.lineAge[j] = a;
        cx.lineCount = j + 1;
    }
    BuildSnagTables(rec, s, cx.lineCount);
}

// Commercial thinning: its removal row and age, or the overflow flag when
// the species never reaches the thinning height.
void CommercialThinning(Document_Output_Tables* rec, int s, bool full) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    SPECIES_DESC& sp = in.species[s];
    cx.ctDebris = CtDebrisHandover{};
    if (in.CTHt == 0.0f) return;
    const float oldest = 300.0f + sp.regen_delay - PlantedShift(rec, s);
    const float reach = ST_calcHeight(rec, static_cast<short>(s), oldest, 0, 1);
    if (in.CTHt > reach || !BuildRemovalRow(rec, full)) {
        rec->ct_height_overflow = 1;
    } else {
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), in.CTHt, 0, 1, &a);
        in.ct_age = a - PlantedShift(rec, s) + sp.regen_delay;
    }
}

// Rows and removal row: the species' rows, and the removal row after them.
SpeciesRowCounts BuildRowsAndRemovalRow(Document_Output_Tables* rec, int s, float lower, float upper, bool deadWood) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    SpeciesRowCounts counts = BuildSpeciesRows(rec, s, lower, upper, deadWood);
    if (deadWood) {
        // Species rows are written below the rows built only.
        cx.spDeadWoodRows = counts.rows < 0 ? 0 : (counts.rows > kMaxRows ? kMaxRows : counts.rows);
        ClearLeftCohorts(rec, s);
        NoteWrittenRows(cx.cohortRows[s], rec->cwd_cohort_age[s], rec->cwd_cohort_volume[s], counts.inRange);
    }
    if (counts.rows >= kMaxRows) counts.rows = kMaxRows - 1;
    if (counts.inRange >= kMaxRows) counts.inRange = kMaxRows - 1;
    if (in.CTHt != 0.0f && !rec->ct_height_overflow) {
        std::memcpy(cx.spRows[counts.rows], cx.removal, sizeof(cx.removal));
        cx.spKeys[counts.rows] = in.CTHt;
        rec->row_age[counts.rows] = in.ct_age;
    } else {
        // The row after the species' rows is read with them (the stand's
        // row N): without a removal row it holds nothing.
        std::memset(cx.spRows[counts.rows], 0, sizeof(cx.spRows[0]));
    }
    return counts;
}

// Thinning totals: the species' share of the thinnings' totals.
void AddThinningTotals(Document_Output_Tables* rec, float w, float pctRemoved, float pctDiameter) {
    const EngineContext& cx = Context();
    InRcd& in = rec->input;
    if (in.Trt != 0.0f) {
        rec->pct_removed_stems += w * pctRemoved;
    }
    if (in.CTHt > 0.0f && !rec->ct_height_overflow) {
        // The standing volume the thinning leaves: of a pair of lines at
        // the thinning height, the second (after the thinning).
        int line = FirstLineAtOrAbove(in.CTHt);
        if (line >= 0 && line + 1 < kMidLines && std::fabs(cx.mid[line + 1][kColKey] - cx.mid[line][kColKey]) <= 0.001f)
            ++line;
        if (line >= 0) rec->ct_merch_volume += w * LineVolume(line, 12.5f);
    }
    set_econ_dbhg_before_pct(in.econ, econ_dbhg_before_pct(in.econ) + w * pctDiameter);
}

// Species share: the species' rows, weighted, into the stand's rows 0 to N
// (a full run's also into the lumber and log tables by species, and its
// dead wood into the stand's snag and debris rows). The first species'
// share is written over the rows (as added to cleared rows: 0 + share).
void AddSpeciesShare(Document_Output_Tables* rec, int s, float w, int N, bool full, bool deadWood) {
    EngineContext& cx = Context();
    for (int r = 0; r <= N; ++r) {
        rec->row_height[r] += w * cx.spKeys[r];
        float* row = rec->rows[r];
        const float* spRow = cx.spRows[r];
        if (s == 0) {
            for (int c = 0; c < kColumns; ++c) row[c] = 0.0f + w * spRow[c];
        } else {
            for (int c = 0; c < kColumns; ++c) row[c] += w * spRow[c];
        }
        if (!full) continue;
        if (deadWood) {
            const Lanes4 weight = SplatLanes(w);
            auto addShare = [&](float** to, const float* from) {
                if (to) StoreClasses(to[r], AddWeighted(LoadClasses(to[r]), weight, LoadClasses(from)));
            };
            addShare(rec->snag_rows, cx.spSnag[r]);
            addShare(rec->cwd_cum_volume, cx.spDebrisVolume[r]);
            addShare(rec->cwd_cum_number, cx.spDebrisNumber[r]);
        }
        if (rec->lumber_by_species[s]) {
            for (int k = 0; k < LUMBER_COLUMNS; ++k) {
                rec->lumber_by_species[s][r][k] = w * spRow[kColLumberFirst + k];
            }
        }
        if (rec->logs_by_species[s]) {
            for (int k = 0; k < LOG_GRADES; ++k) {
                rec->logs_by_species[s][r][k] = w * spRow[kColLogsFirst + k];
            }
        }
    }
}

// The dead trees' DBHg is their quadratic mean, from their own basal area
// (column 25): column 23 (dead trees times their DBHg) is set from it on
// every row the run wrote, so that the dead basal area is the dead trees
// times pi/4 DBHg^2 wherever the two are shown. Summed over the periods and
// the species (and interpolated between table lines) the trees' diameters
// gave a mean of their own that no basal area matched.
void DeadTreesDbhgFromBasalArea(Document_Output_Tables* rec, int rows) {
    for (int r = 0; r < rows; ++r) {
        float* row = rec->rows[r];
        const float n = row[kColDeadTrees], ba = row[kColDeadBasalArea];
        row[kColDeadTreesDbhg] = n > 0.0f && ba > 0.0f ? std::sqrt(units::kDbhSquaredPerBasalAreaF * ba * n) : 0.0f;
    }
}

// Prime crop trees: only where the row has merchantable volume and their
// diameter reaches 12.5 cm.
void PrimeCropTrees(Document_Output_Tables* rec, int lastM) {
    for (int r = 0; r < lastM; ++r) {
        float* row = rec->rows[r];
        float v = RoundWhole(row[kColPrimeVol]);
        float d = row[kColPrimeDbh];
        float l = RoundWhole(row[kColPrimeCrown]);
        if (RoundWhole(rec->merch_rows[r][0]) == 0.0f || d < 12.5f) v = 0.0f;
        if (v == 0.0f) d = 0.0f;
        if (d == 0.0f) l = 0.0f;
        row[kColPrimeVol] = v;
        row[kColPrimeDbh] = d;
        row[kColPrimeCrown] = l;
    }
}

// A builder's run: its steps in order, by the names docs/engine.md lists
// them under "The run" (and the functions above carry). `deadWood` (a full
// run only): the snag, debris, cohort and mortality tables too.
void RunBuilder(const char* dspec, Document_Output_Tables* rec, bool full, bool deadWood, bool prepassDone) {
    EngineContext& cx = Context();
    InRcd& in = rec->input;
    const int ns = SpeciesCount(in);
    if (!full && ns >= 2) in.report_type = REPORT_BY_AGE;

    // Set-up.
    in.ct_variable = 1;
    const float repressedHeight = RepressedHeight(in.Est);

    const int leftRows = ClearStandTables(rec, ns, deadWood);

    // Each species, its rows added into the stand's by its share.
    int writtenRows = 0;
    int N = 0, M = 0, lastM = 0;
    for (int s = 0; s < ns; ++s) {
        const float w = 0.01f * in.species[s].comp;
        ClearSpeciesTables(rec, s, full, deadWood, prepassDone);
        float lower = 0.0f, upper = 0.0f;
        const PctLines pct = InterpolateAndAdjust(dspec, rec, s, full, prepassDone, &lower, &upper);
        const float pctDiameter = PctAgeAndDiameter(rec, s, ns, repressedHeight, pct.diameter);
        if (deadWood) AgeLinesAndBuildSnags(rec, s);
        CommercialThinning(rec, s, full);
        if (deadWood) BuildDebrisTables(rec, s, cx.lineCount, cx.ctDebris, cx.pctAfterLine);
        const SpeciesRowCounts counts = BuildRowsAndRemovalRow(rec, s, lower, upper, deadWood);

        // Row counts: the smallest non-zero counts over the species so far.
        if (counts.rows > 0 && (N == 0 || counts.rows < N)) N = counts.rows;
        if (counts.inRange > 0 && (M == 0 || counts.inRange < M)) M = counts.inRange;
        lastM = counts.inRange;

        AddThinningTotals(rec, w, pct.removed, pctDiameter);
        if (N + 1 > writtenRows) writtenRows = N + 1;
        AddSpeciesShare(rec, s, w, N, full, deadWood);
        // The rows the first species did not write start cleared for the
        // species after it.
        if (s == 0) ClearRowRange(rec->rows, kColumns, N + 1, leftRows);
    }
    if (ns == 0) ClearRowRange(rec->rows, kColumns, 0, leftRows);

    NoteWrittenRows(cx.standRows, rec->rows, deadWood ? rec->snag_rows : nullptr, writtenRows);
    DeadTreesDbhgFromBasalArea(rec, writtenRows);

    // Stand counts.
    rec->num_rows = M;
    rec->ct_row = N;

    // Row summaries, over the removal row too when there is one.
    if (in.CTHt == 0.0f || rec->ct_height_overflow) {
        FillRowSummaries(rec, N, M);
    } else {
        FillRowSummaries(rec, N + 1, M + 1);
    }

    PrimeCropTrees(rec, lastM);

    if (deadWood) FinishStandTables(rec);
}

// Fertiliser and genetic-gain responses derived from the table without the
// commercial thinning (which the caller has switched off).
void PrePass(const char* dspec, Document_Output_Tables* rec) {
    InRcd& in = rec->input;
    ClearConditionFlags(rec);
    rec->pct_removed_stems = 0.0f;
    rec->ct_merch_volume = 0.0f;
    const int ns = SpeciesCount(in);
    const int nf = FertCount(in);
    for (int s = 0; s < ns; ++s) {
        for (int a = 0; a < nf; ++a) rec->fert_volume_gain[s][a] = 0.0f;
        rec->gw_gain_realised[s] = 0.0f;
        float lower = 0.0f, upper = 0.0f;
        GenerateMidTable(dspec, static_cast<short>(s), rec, &lower, &upper);
        SeedOffsetCurve(rec, s, upper);
        if (in.species[s].gw_flag) ApplyGeneticGain(rec, s, upper);
        if (in.fert_status == 1) ApplyFertiliserResponse(rec, s, upper, true);
    }
}

bool TablesReady(const Document_Output_Tables* rec, bool deadWood) {
    if (!rec->rows || !rec->row_age || !rec->row_height || !rec->mai_rows || !rec->merch_rows || !rec->lumber_recovery)
        return false;
    for (int r = 0; r < kMaxRows; ++r) {
        if (!rec->rows[r] || !rec->mai_rows[r] || !rec->merch_rows[r]) return false;
    }
    if (!deadWood) return true;
    return rec->snag_rows && rec->cwd_cum_volume && rec->cwd_cum_number;
}

}  // namespace

void FullBuilder(const char* dspec, Document_Output_Tables* rec, bool deadWood, bool prepassDone) {
    RunBuilder(dspec, rec, true, deadWood, prepassDone);
}

void ReducedBuilder(const char* dspec, Document_Output_Tables* rec, bool prepassDone) {
    RunBuilder(dspec, rec, false, false, prepassDone);
}

}  // namespace standsim

using namespace standsim;

// The database models a commercial thinning only at its own thinning heights:
// any other height reads the tables of the nearest one (the database's
// bracket; below the lowest the lowest, above the highest the highest),
// whose before/after pair lies at that height. The thinning is put where
// those tables thin, so that its rows, its age and the removal row show the
// pair; rows at any other height would show the stand after it twice, or
// no thinning at all where the tables thin. The overflow test is left with
// a database height the species never reaches.
// (GetCTHeightMovedWarning says so to the user, asked before the run.)
static void ThinAtDatabaseHeight(InRcd& in) { in.CTHt = DatabaseThinningHeight(in); }

void StandSim(const char* dspec, Document_Output_Tables* rec, int mode) {
    if (!rec) return;
    const bool full = mode != STANDSIM_RUN_REDUCED;
    const bool deadWood = full && mode != STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD;
    if (!TablesReady(rec, deadWood)) {
        // Nothing can be written; a record without its tables has no rows.
        rec->num_rows = 0;
        rec->ct_row = 0;
        return;
    }
    InRcd& in = rec->input;
    const int ns = SpeciesCount(in);

    // A commercial thinning is modelled for one-species stands only (each
    // species would put its removal row at its own row index).
    if (ns > 1) {
        in.CTHt = 0.0f;
        in.CTrt = 0.0f;
    }
    ThinAtDatabaseHeight(in);

    bool geneticWorth = false;
    for (int s = 0; s < ns; ++s) {
        if (in.species[s].gw_flag != 0) geneticWorth = true;
    }
    const bool prepass = in.CTrt > 0.0f && (in.fert_status != 0 || geneticWorth);
    const float keptCTrt = in.CTrt;
    const float keptCTHt = in.CTHt;
    if (prepass) {
        in.CTrt = 0.0f;
        in.CTHt = 0.0f;
    }
    if (in.fert_status != 0) RunFertiliserPreRuns(dspec, rec, prepass);
    if (prepass) {
        PrePass(dspec, rec);
        in.CTrt = keptCTrt;
        in.CTHt = keptCTHt;
    }
    if (full) {
        FullBuilder(dspec, rec, deadWood, prepass);
    } else {
        ReducedBuilder(dspec, rec, prepass);
    }
}
