// Internal steps of the adjustment chain, shared by its source files and
// reachable by the engine's tests. Not part of the public interface.
#pragma once

#include "adjustments.h"
#include "document_tables.h"
#include "oaf.h"

namespace standsim {

// Rows of MidTable in use among the first numLines: up to the first
// all-zero row after a row of positive height.
int RowsInUse(int numLines);
// Merchantable volume 12.5+ of MidTable row r.
float RowVolume125(int r);

// Inserts a MidTable row at height h, interpolated between its neighbours
// (the table keeps 200 rows, the last falls off), and moves the
// pre-commercial thinning's pair (Context().pctAfterLine) with the lines
// below it; false
// when h matches a row, lies beyond the table or below its first row.
bool InsertTableRow(float h);
// Break height of an agent step at x (age or height) for species s; -1 when
// the step's age is not reached below `tableTop`.
float BreakHeight(const Document_Output_Tables* rec, int s, const Oaf& agent, float x, float tableTop);

// Mortality bookkeeping over `rows` rows: books the trees lost between rows
// beyond the table's own mortality (saved22: column 22 as the table held it)
// and, in the first row, the trees short of `ref`. The line after the
// pre-commercial thinning (Context().pctAfterLine) and the second line of a
// commercial thinning's pair book nothing.
void BookMortality(const Document_Output_Tables* rec, const float* saved22, float ref, int rows);
// OAF 1 and OAF 2 with the given values.
void ApplyOaf12(Document_Output_Tables* rec, int s, float oaf1, float oaf2, int rows);
// Decay, waste and breakage (the stand's levels).
void ApplyDwb(Document_Output_Tables* rec, int s, int rows);
// One agent at its current intensity.
void ApplyAgent(Document_Output_Tables* rec, int s, Oaf& agent, int rows);
// Variable retention of species s.
void ApplyVariableRetention(Document_Output_Tables* rec, int s, int rows);

// Genetic gain (percent) of species s at table height x.
float GeneticGainAt(const Document_Output_Tables* rec, int s, float x);
// Column 2 of MidTable at height h, searching the first `searchRows` rows.
float TableVolumeAt(float h, int searchRows);
// Keeps offsets_applied set for the rest of a run once a curve was shaped
// (call for every species after its curve is seeded and shaped).
void KeepOffsetsApplied(Document_Output_Tables* rec, int s);
void MarkCurveShaped();

// Stand ratio after/before of a factor table at x.
float StandFactor(const Document_Output_Tables* rec, const FactorRow (*table)[FACTOR_ROWS], char byHeight, float x);

}  // namespace standsim
