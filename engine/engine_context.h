// Working state of the stand model engine (not part of the public
// interface).
//
// The engine serves one run at a time per process: its working tables live
// in one process-wide context object, reached through Context(). MidTable,
// MidSnagTable and MidSnagVolTable are exported globals (standsim.h) and the
// context refers to them. Everything is fixed-size, so a run allocates
// nothing.
#pragma once

#include <cstdint>

#include "document_tables.h"
#include "standsim.h"
#include "table_math.h"

namespace standsim {

inline constexpr int kScratchTables = 6;
inline constexpr int kDescriptorSize = 529;
// The line after the pre-commercial thinning in a database table as read
// (line 2 the stand before it).
inline constexpr int kPctAfterLine = 3;

// What a commercial thinning's removal row hands over to the debris model:
// the removed quantities before the merchantable clean-up of the row.
struct CtDebrisHandover {
    bool present = false;        // a removal row was built for this species
    float total_volume = 0;      // removed column 2 (rounded operands)
    float total_volume_75 = 0;   // removed column 3
    float merch_volume_75 = 0;   // removed column 4
    float merch_volume_125 = 0;  // V: removed 12.5+ merchantable volume
    float trees_class0 = 0;      // removed trees of the 0, 5 and 10 cm classes
    float trees_class5 = 0;
    float trees_class10 = 0;
};

// A row whose debris cohort list is to be written (DebrisRows,
// engine_internal.h): its stand age, its height there and its index.
struct DebrisRowAt {
    float age;
    float height;
    int r;
};

// Whole years of stand age the debris is worked for (DebrisRows).
inline constexpr int kDebrisYears = 400;

struct EngineContext {
    float (&mid)[kMidLines][kColumns] = MidTable;
    float (&midSnag)[kMidLines][kSnagClasses] = MidSnagTable;
    float (&midSnagVol)[kMidLines][kSnagClasses] = MidSnagVolTable;

    // Database tables as read and intermediate blends.
    DbTable scratch[kScratchTables];
    // The table at the lower site-index bracket, kept across the second
    // build (which reuses the scratch tables).
    DbTable siLower;

    // MidTable's lines that may hold values: the first kDbLines after a
    // build, more once the adjustments insert or fill lines past them
    // (NoteMidLines). Lines from here on are 0. Starts at all lines.
    int midLinesWritten = kMidLines;
    void NoteMidLines(int n) {
        if (n > midLinesWritten) midLinesWritten = n > kMidLines ? kMidLines : n;
    }

    // Species descriptors completed by the species database.
    char descriptor[MAX_SPECIES][kDescriptorSize];

    // The current species' rows before weighting: 300 rows and the removal
    // row appended after the last one.
    float spRows[kMaxRows][kColumns];
    float spKeys[kMaxRows];
    float removal[kColumns];
    float spSnag[kMaxRows][kSnagClasses];
    float spDebrisVolume[kMaxRows][kSnagClasses];
    float spDebrisNumber[kMaxRows][kSnagClasses];
    // Rows of spSnag, spDebrisVolume and spDebrisNumber that may hold an
    // earlier species' values (all of them until the first full build).
    int spDeadWoodRows = kMaxRows;

    // Per table line: cumulative debris volume and number.
    float cumDebrisVolume[kMidLines][kSnagClasses];
    float cumDebrisNumber[kMidLines][kSnagClasses];
    // Lines of MidSnagTable and MidSnagVolTable that may hold an earlier
    // species' values (all of them until the first snag build).
    int snagLines = kMidLines;

    // The pre-commercial thinning's pair of MidTable lines: the line after
    // the thinning, the line before it being the one above. The table as
    // read has them at lines 2 and 3, at one height; a line inserted below
    // the pair (an agent's break) moves both down one. -1: no pair (lines 2
    // and 3 differ in height, or the pair has fallen off the table's end).
    int pctAfterLine = kPctAfterLine;

    // Ages of the current species' table lines and their count.
    float lineAge[kMidLines];
    int lineCount = 0;

    CtDebrisHandover ctDebris;

    // How far the last run wrote into a caller's tables: a run clears only
    // the rows an earlier run into the same tables (same addresses) may have
    // written; tables it has not seen are cleared whole. The callers'
    // tables start zeroed (allocate_output_tables) and only runs write them.
    struct WrittenRows {
        const void* table = nullptr;
        const void* second = nullptr;
        int rows = 0;
    };
    WrittenRows standRows;                // rows, snag and cumulative debris rows
    WrittenRows cohortRows[MAX_SPECIES];  // a species' cohort ages and volumes
    // Per species and row of the cohort tables: how many cohort entries the
    // last run wrote (a list is read up to its -1 end mark; entries past the
    // ones written stay 0).
    std::int16_t cohortDepth[MAX_SPECIES][kMaxRows] = {};
    // Notes that row r of species s's cohort lists holds entries up to n.
    void NoteCohorts(int s, int r, int n) {
        if (s < 0 || s >= MAX_SPECIES || r < 0 || r >= kMaxRows) return;
        if (cohortDepth[s][r] < n) cohortDepth[s][r] = static_cast<std::int16_t>(n);
    }
    // What an earlier run left in a species' cohort lists while a run
    // writes them (ClearCohorts to ClearLeftCohorts): per row, the entries
    // not yet written over or cleared, in its first `leftRows` rows.
    std::int16_t leftDepth[MAX_SPECIES][kMaxRows] = {};
    int leftRows[MAX_SPECIES] = {};
    // The rows DebrisRows has been given and not yet written.
    DebrisRowAt debrisRows[kMaxRows];
    // The current species' debris by whole stand age: what fell by each
    // age and in each year (DebrisRows::Years), and the stand age's height
    // where a row gives it.
    float debrisFell[kDebrisYears][kSnagClasses];
    float debrisYear[kDebrisYears][kSnagClasses];
    float debrisHeight[kDebrisYears];
    // Per species and row written, its cohort list's volume less decay
    // (the stand's cwd_volume_less_decay before the species are weighted).
    float debrisLessDecay[MAX_SPECIES][kMaxRows][kSnagClasses];
};

EngineContext& Context();

}  // namespace standsim
