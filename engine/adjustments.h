// The adjustment steps of the run chain (not part of the public interface).
//
// The builders call these at fixed places of each run. Each step lives in
// its own source file (adjust_*.cpp).
#pragma once

#include "document_tables.h"
#include "engine_context.h"

namespace standsim {

// Before the builders, when fert_status is non-zero: the per-application
// re-runs (reduced builder with the earlier applications in force) that
// record fert_state. `prepassActive`: the commercial thinning is switched
// off for a pre-pass.
void RunFertiliserPreRuns(const char* dspec, Document_Output_Tables* rec, bool prepassActive);

// Right after species s's offset curve was seeded from its table (upper
// height limit `upper`), when its gw_flag is set: the genetic gain. Not
// called by the reduced builder.
void ApplyGeneticGain(Document_Output_Tables* rec, int s, float upper);

// After the seeding (and genetic gain), when fert_status is 1: the
// fertiliser responses turned into the species' offset curve. `fullForm`
// for the full builder and the pre-pass (with the last point at `upper`),
// false for the reduced builder.
void ApplyFertiliserResponse(Document_Output_Tables* rec, int s, float upper, bool fullForm);

// The operational adjustments of MidTable for species s (variable
// retention, alder agent, decay/waste/breakage, OAF 1 and 2, stand and
// species agents), over `numLines` lines; fills the factor tables.
void AdjustSpeciesTable(int numLines, Document_Output_Tables* rec, short s);

// Full builder only, after the line ages (Context().lineAge, lineCount
// lines; also in rec->row_age): MidSnagTable and MidSnagVolTable of s.
void BuildSnagTables(Document_Output_Tables* rec, int s, int lineCount);

// Full builder only, after the removal row: debris recruitment and
// cumulative debris (Context().cumDebris*) of species s by line (the rows'
// cohort lists are worked from them, DebrisRows); `ct`
// carries what the commercial thinning removed, `pctAfter` is the line
// after the pre-commercial thinning (Context().pctAfterLine as the
// adjustments left it; the line before it is the stand before the thinning).
void BuildDebrisTables(Document_Output_Tables* rec, int s, int lineCount, const CtDebrisHandover& ct, int pctAfter);

// Full builder only, after the stand sum and the row summaries: the
// mortality table and the debris tables of the record (the debris less
// decay from the sums of the rows' cohort lists as they were written).
void FinishStandTables(Document_Output_Tables* rec);

}  // namespace standsim
