// The engine's working record of one stand, Document_Output_Tables.
//
// It begins with the stand's input record and holds everything one engine
// run produces: the output table of up to 300 rows of 100 columns, the
// per-row side tables, the per-species debris, lumber and log tables, the
// factor tables, the maxima, the density brackets of the species database,
// and the addresses of the site-index engine and of the result buffers.
//
// This is a memory record, not a file. It belongs to the caller (a
// document), which allocates every table reached through a pointer before
// the first run (allocate_output_tables) and frees them with the document
// (release_output_tables). A whole-record copy (dialog working copies, quick
// runs) shares every pointed-to table with the record it was copied from: a
// run on the copy overwrites the original's tables, not its inline fields.
// Only the owner releases.
#pragma once

#include <cstddef>
#include <type_traits>

#include "econ_records.h"
#include "inrcd.h"

class Vexlor_Engine;

inline constexpr int OUTPUT_ROWS = 300;
inline constexpr int OUTPUT_COLUMNS = 100;
inline constexpr int MAI_COLUMNS = 9;
inline constexpr int MERCH_COLUMNS = 7;
inline constexpr int DBH_CLASSES = 7;  // 5, 15, 25, 35, 45, 55, 65+ cm
inline constexpr int CWD_COHORTS = 200;
inline constexpr int LUMBER_COLUMNS = 5;
inline constexpr int LOG_GRADES = 8;
inline constexpr int MORT_COLUMNS = 19;
inline constexpr int FERT_OFFSET_POINTS = 280;
inline constexpr int FACTOR_ROWS = 200;
inline constexpr int DENSITY_BRACKETS = 8;

// Columns of an output row (rows, species rows, MidTable, database lines).
enum OutputColumn : int {
    COL_KEY = 0,  // age (by age) or top height (by height; always in MidTable;
                  // CTHt in the commercial-thinning removal row)
    COL_GROSS_VOLUME = 1,
    COL_TOTAL_VOLUME = 2,     // all trees 0.0+
    COL_TOTAL_VOLUME_75 = 3,  // trees 7.5+
    COL_MERCH_VOLUME_75 = 4,
    COL_BASAL_AREA = 5,
    COL_DBHG = 6,          // recomputed from columns 5 and 7
    COL_TREES = 7,         // trees per hectare
    COL_CROWN_COVER = 8,   // percent
    COL_PRIME_VOLUME = 9,  // prime crop merchantable 12.5+
    COL_PRIME_DBHG = 10,
    COL_PRIME_CROWN_LENGTH = 11,
    COL_LUMBER_CHIPS = 12,
    COL_LUMBER_2X4 = 13,  // 13..16: 2x4, 2x6, 2x8, 2x10 board feet/ha
    COL_LUMBER_TOTAL = 17,
    COL_CARRIED_18 = 18,  // 18..21 carried through unchanged
    COL_DEAD_TREES = 22,  // cumulative
    COL_DEAD_TREES_X_DBHG = 23,
    COL_DEAD_TREES_X_HEIGHT = 24,
    COL_DEAD_BASAL_AREA = 25,
    COL_DEAD_VOLUME = 26,
    COL_DEAD_TREES_CLASS = 27,   // 27..33 per DBH class 5..65+
    COL_DEAD_VOLUME_CLASS = 34,  // 34..40
    COL_STAND_TABLE = 41,        // 41..59, class i centred on 5 i cm (90+)
    COL_STOCK_TOTAL = 60,
    COL_STOCK_TABLE = 61,  // 61..79
    COL_LOGS = 80,         // 80..87, eight grades; 82..87 = H I J U X Y
    COL_MEAN_HEIGHT = 88,
    COL_PREDOMINANT_HEIGHT = 89,
    COL_CARRIED_90 = 90,  // 90..99 carried through unchanged
};
inline constexpr int STAND_TABLE_CLASSES = 19;

// mai_rows columns.
inline constexpr int MAI_TOTAL = 0;  // total 0.0+
inline constexpr int MAI_TOTAL_75 = 1;
inline constexpr int MAI_MERCH_125 = 2;  // 2..6: merch 12.5, 17.5, 22.5, 27.5, 32.5
inline constexpr int MAI_MERCH_75 = 7;
inline constexpr int MAI_MERCH_USER = 8;  // at the user's limit
// merch_rows columns: 0..5 limits 12.5 .. 37.5 cm, 6 the user's limit.
inline constexpr int MERCH_USER = 6;

// One corner of the density box of the species database.
struct DensityBracket {
    float planting;  // planting density of the table line
    float pct;       // pre-commercial thinning density
    float unused;
    float ct_level;  // commercial-thinning level
    int32_t ref1;    // database references passed back unchanged
    int32_t ref2;
};

// One line of a factor table: top height, merchantable volume 12.5+ before
// and after an adjustment. A line of height 0 ends a species' table.
struct FactorRow {
    float height;
    float before;
    float after;
};

// A response offset curve: at table height x the treated stand stands at x + d.
struct FertOffsetCurve {
    float height[FERT_OFFSET_POINTS];
    float offset[FERT_OFFSET_POINTS];
};

struct FertState {
    float crown_cover;
    float crown_length;
};

struct Document_Output_Tables {
    InRcd input;

    uint8_t range_outside_db;
    uint8_t ct_height_overflow;
    uint8_t rows_below_db;

    // Caller-allocated tables (see allocate_output_tables).
    float** rows = nullptr;                        // [row][OUTPUT_COLUMNS]
    float* row_age = nullptr;                      // [row]
    float* row_height = nullptr;                   // [row]
    float** mai_rows = nullptr;                    // [row][MAI_COLUMNS]
    float** merch_rows = nullptr;                  // [row][MERCH_COLUMNS]
    float* lumber_recovery = nullptr;              // [row]
    float** snag_rows = nullptr;                   // [row][DBH_CLASSES]
    float** cwd_cohort_age[MAX_SPECIES] = {};      // [species][row][cohort]
    float*** cwd_cohort_volume[MAX_SPECIES] = {};  // [species][row][cohort][DBH_CLASSES]
    float** cwd_cum_volume = nullptr;              // [row][DBH_CLASSES]
    float** cwd_cum_number = nullptr;              // [row][DBH_CLASSES]
    float** lumber_by_species[MAX_SPECIES] = {};   // [species][row][LUMBER_COLUMNS]
    float** logs_by_species[MAX_SPECIES] = {};     // [species][row][LOG_GRADES]

    // Inline tables.
    float mort_rows[OUTPUT_ROWS][MORT_COLUMNS];
    float cwd_periodic_number[OUTPUT_ROWS][DBH_CLASSES];
    float cwd_periodic_volume[OUTPUT_ROWS][DBH_CLASSES];
    float cwd_volume_less_decay[OUTPUT_ROWS][DBH_CLASSES];
    FertOffsetCurve fert_offset_curve[MAX_SPECIES];
    int16_t fert_offset_count[MAX_SPECIES];
    float fert_volume_gain[MAX_SPECIES][MAX_FERT_APPLICATIONS];
    float fert_response_pct[MAX_SPECIES][MAX_FERT_APPLICATIONS];
    FactorRow vraf_factors[MAX_SPECIES][FACTOR_ROWS];
    FactorRow dwb_factors[MAX_SPECIES][FACTOR_ROWS];
    FactorRow oaf_factors[MAX_SPECIES][FACTOR_ROWS];
    float gw_gain_realised[MAX_SPECIES];
    float stock_age_shift[MAX_SPECIES];
    FertState fert_state[MAX_FERT_APPLICATIONS];

    // Maxima and summaries kept by the callers across runs.
    float max_mai[MAI_COLUMNS];
    float max_mai_volume[MAI_COLUMNS];
    float max_mai_age[MAI_COLUMNS];
    float max_sv[ECON_SV_SERIES];
    float max_sv_age[ECON_SV_SERIES];
    float max_sv_volume[ECON_SV_SERIES];
    float max_sv_mai[ECON_SV_SERIES];

    DensityBracket density_brackets[DENSITY_BRACKETS];
    float pct_removed_stems;
    float ct_merch_volume;
    int32_t num_rows = -1;  // -1 until the first run
    int32_t ct_row;         // rows computed; index of the removal row
    int16_t ssvpt_option;
    Vexlor_Engine* si_engine = nullptr;
    uint8_t offsets_applied;
    EconomicResults* economic_results = nullptr;
    JobsResults* jobs_results = nullptr;
    int16_t econ_user_input;
    uint32_t record_number;
    float summary_mai[5];
    float summary_sv[4];
    uint8_t vraf_limits_exceeded;

    // The block behind the caller-allocated tables and the result buffers
    // (set by allocate_output_tables; copies carry the same value but never
    // release it).
    void* table_block = nullptr;
};

static_assert(sizeof(DensityBracket) == 24);
static_assert(sizeof(FactorRow) == 12);
static_assert(sizeof(FertOffsetCurve) * MAX_SPECIES == 17920);
static_assert(sizeof(FactorRow) * MAX_SPECIES * FACTOR_ROWS == 19200);
static_assert(offsetof(Document_Output_Tables, input) == 0);
static_assert(sizeof(Document_Output_Tables::mort_rows) == 22800);
static_assert(sizeof(Document_Output_Tables::cwd_periodic_number) == 8400);
static_assert(sizeof(Document_Output_Tables::cwd_volume_less_decay) == 8400);
static_assert(sizeof(Document_Output_Tables::fert_offset_curve) == 17920);
static_assert(sizeof(Document_Output_Tables::oaf_factors) == 19200);
static_assert(sizeof(Document_Output_Tables::density_brackets) == 192);
static_assert(std::is_trivially_copyable_v<Document_Output_Tables>);
static_assert(sizeof(void*) == 8, "the offsets below are those of a 64-bit build");

// The stated fields at their places, in their order (LP64: pointers of 8
// bytes, each field at its natural alignment). Whatever the engine keeps
// beyond them lies behind the last of them.
#define DOCUMENT_TABLES_AT(field, off) static_assert(offsetof(Document_Output_Tables, field) == (off), #field)
DOCUMENT_TABLES_AT(input, 0);
DOCUMENT_TABLES_AT(range_outside_db, 65272);
DOCUMENT_TABLES_AT(ct_height_overflow, 65273);
DOCUMENT_TABLES_AT(rows_below_db, 65274);
DOCUMENT_TABLES_AT(rows, 65280);
DOCUMENT_TABLES_AT(row_age, 65288);
DOCUMENT_TABLES_AT(row_height, 65296);
DOCUMENT_TABLES_AT(mai_rows, 65304);
DOCUMENT_TABLES_AT(merch_rows, 65312);
DOCUMENT_TABLES_AT(lumber_recovery, 65320);
DOCUMENT_TABLES_AT(snag_rows, 65328);
DOCUMENT_TABLES_AT(cwd_cohort_age, 65336);
DOCUMENT_TABLES_AT(cwd_cohort_volume, 65400);
DOCUMENT_TABLES_AT(cwd_cum_volume, 65464);
DOCUMENT_TABLES_AT(cwd_cum_number, 65472);
DOCUMENT_TABLES_AT(lumber_by_species, 65480);
DOCUMENT_TABLES_AT(logs_by_species, 65544);
DOCUMENT_TABLES_AT(mort_rows, 65608);
DOCUMENT_TABLES_AT(cwd_periodic_number, 88408);
DOCUMENT_TABLES_AT(cwd_periodic_volume, 96808);
DOCUMENT_TABLES_AT(cwd_volume_less_decay, 105208);
DOCUMENT_TABLES_AT(fert_offset_curve, 113608);
DOCUMENT_TABLES_AT(fert_offset_count, 131528);
DOCUMENT_TABLES_AT(fert_volume_gain, 131544);
DOCUMENT_TABLES_AT(fert_response_pct, 131704);
DOCUMENT_TABLES_AT(vraf_factors, 131864);
DOCUMENT_TABLES_AT(dwb_factors, 151064);
DOCUMENT_TABLES_AT(oaf_factors, 170264);
DOCUMENT_TABLES_AT(gw_gain_realised, 189464);
DOCUMENT_TABLES_AT(stock_age_shift, 189496);
DOCUMENT_TABLES_AT(fert_state, 189528);
DOCUMENT_TABLES_AT(max_mai, 189568);
DOCUMENT_TABLES_AT(max_mai_volume, 189604);
DOCUMENT_TABLES_AT(max_mai_age, 189640);
DOCUMENT_TABLES_AT(max_sv, 189676);
DOCUMENT_TABLES_AT(max_sv_age, 189720);
DOCUMENT_TABLES_AT(max_sv_volume, 189764);
DOCUMENT_TABLES_AT(max_sv_mai, 189808);
DOCUMENT_TABLES_AT(density_brackets, 189852);
DOCUMENT_TABLES_AT(pct_removed_stems, 190044);
DOCUMENT_TABLES_AT(ct_merch_volume, 190048);
DOCUMENT_TABLES_AT(num_rows, 190052);
DOCUMENT_TABLES_AT(ct_row, 190056);
DOCUMENT_TABLES_AT(ssvpt_option, 190060);
DOCUMENT_TABLES_AT(si_engine, 190064);
DOCUMENT_TABLES_AT(offsets_applied, 190072);
DOCUMENT_TABLES_AT(economic_results, 190080);
DOCUMENT_TABLES_AT(jobs_results, 190088);
DOCUMENT_TABLES_AT(econ_user_input, 190096);
DOCUMENT_TABLES_AT(record_number, 190100);
DOCUMENT_TABLES_AT(summary_mai, 190104);
DOCUMENT_TABLES_AT(summary_sv, 190124);
DOCUMENT_TABLES_AT(vraf_limits_exceeded, 190140);
#undef DOCUMENT_TABLES_AT
static_assert(offsetof(Document_Output_Tables, table_block) > offsetof(Document_Output_Tables, vraf_limits_exceeded));

// Allocates, in one block, every table the record reaches through a pointer
// (all eight species' tables whatever the species count), aims the record's
// pointers at them and sets num_rows to -1. With with_results the
// EconomicResults and JobsResults buffers are allocated too, zeroed;
// otherwise both addresses are left null. Table contents are zero.
// Returns false, changing nothing, when the record already owns tables
// (table_block set) or memory runs out.
bool allocate_output_tables(Document_Output_Tables& record, bool with_results);

// Makes `copy` a private copy of `from`: every inline field (the input
// record, the inline tables, the maxima, num_rows, the engine's address)
// as in `from`, and tables and result buffers of its own holding the same
// values, so that a run on the copy never touches `from`. `copy` must own
// no tables; release it with release_output_tables. Result buffers are
// made only when `from` has them. False, with `copy` unchanged, when memory
// runs out or `copy` owns tables already.
bool copy_output_tables(Document_Output_Tables& copy, const Document_Output_Tables& from);

// Frees what allocate_output_tables allocated and clears every table
// address and table_block. Call it on the owning record only, never on a
// copy. Does nothing when the record owns no tables.
void release_output_tables(Document_Output_Tables& record);
