// Defaults of the batch settings record.
#include "batch_record.h"

#include <cstring>

#include "standsim_adjust.h"

// Builds the default snag and debris coefficient tables once, on the first call, by copying
// defaultcoefs and defaultcwdcoefs; every later call returns that same object. The static_asserts
// stop the build if either source table's size ever differs from its slot, so neither memcpy can
// overrun or leave part unfilled.
const BatchCoefDefaults& DefaultBatchCoefs() {
    static_assert(sizeof defaultcoefs == sizeof(BatchCoefDefaults::snag));
    static_assert(sizeof defaultcwdcoefs == sizeof(BatchCoefDefaults::cwd));
    static const BatchCoefDefaults defaults = [] {
        BatchCoefDefaults d{};
        std::memcpy(d.snag, defaultcoefs, sizeof d.snag);
        std::memcpy(d.cwd, defaultcwdcoefs, sizeof d.cwd);
        return d;
    }();
    return defaults;
}

// Resets the header, ranges, paths and output options to their defaults but never touches
// snag_coefs or cwd_coefs; SetBatchCoefs fills those.
void InitBatchRcd(BatchRcd& rec) {
    rec.signature = BATCH_SIGNATURE;
    rec.version = BATCH_VERSION;
    rec.release = BATCH_RELEASE;
    rec.SKIP = 0;

    rec.TABLENUM = kUnusedRange;
    ColumnRange* groups[] = {rec.SPECIES,  rec.HEIGHT,    rec.SITE_INDEX,         rec.SPECCOMP,
                             rec.STOCK_HT, rec.GW_EXGAIN, rec.reserved_group1352, rec.reserved_group1400};
    // Only the first BATCH_SPECIES_DEFAULTED entries of each per-species group are reset; any
    // further entries keep what the record already held.
    for (ColumnRange* g : groups)
        for (int i = 0; i < BATCH_SPECIES_DEFAULTED; ++i) g[i] = kUnusedRange;
    ColumnRange* singles[] = {&rec.FIZ,     &rec.DENSITY,    &rec.TRT,        &rec.CT_DENSITY, &rec.CT_HEIGHT,
                              &rec.PN,      &rec.OAF1,       &rec.OAF2,       &rec.AGE,        &rec.breast_height_age,
                              &rec.AREA,    &rec.UTIL,       &rec.SITE,       &rec.REGEN_DEL,  &rec.DECAY,
                              &rec.WASTE,   &rec.BREAKAGE,   &rec.BEC,        &rec.VRAF_EDGE1, &rec.VRAF_PERC,
                              &rec.VRAF_HT, &rec.VRAF_EDGE2, &rec.VRAF_EDGE3, &rec.ARMILLARIA};
    for (ColumnRange* r : singles) *r = kUnusedRange;
    for (ColumnRange& r : rec.FERT_STARTAGE) r = kUnusedRange;

    rec.VRAF_EDGE_TPYE = VRAF_EDGE_FORMULA;
    rec.VRAF_CC_TPYE = 0;
    rec.reserved1646 = -1;
    rec.reserved1648 = -1;
    rec.site_index_given = 1;
    std::memset(rec.input_path, 0, sizeof rec.input_path);
    std::memset(rec.output_path, 0, sizeof rec.output_path);
    rec.output_format = OUTPUT_FORMAT_STANDARD;
    rec.error_file_on = 1;
    rec.output_chosen = 0;
    rec.sinfo_flags = 0xFFFF;
    rec.sinfo_stand_flags = 0xFFFD;
    rec.sinfo_species_flags = 0xFFFD;

    // Four output columns by default, and a table from 0 to 350 in steps of 10, the same range
    // ReadBatchFile falls back to after a read.
    rec.column_count = 4;
    rec.column_ids[0] = OUTPUT_AGE;
    rec.column_ids[1] = OUTPUT_USERVOL;
    rec.column_ids[2] = OUTPUT_ALLTREES_DBHG;
    rec.column_ids[3] = OUTPUT_TOPHT;
    rec.table_start = 0.0f;
    rec.table_end = 350.0f;
    rec.table_step = 10.0f;
}

void SetBatchCoefs(BatchRcd& rec, const BatchCoefDefaults& coefs) {
    static_assert(sizeof rec.snag_coefs == sizeof coefs.snag);
    static_assert(sizeof rec.cwd_coefs == sizeof coefs.cwd);
    std::memcpy(rec.snag_coefs, coefs.snag, sizeof rec.snag_coefs);
    std::memcpy(rec.cwd_coefs, coefs.cwd, sizeof rec.cwd_coefs);
}

// Value-initialises the record first so that fields InitBatchRcd does not set come out zero, then
// applies the defaults and the given coefficients.
BatchRcd MakeDefaultBatchRcd(const BatchCoefDefaults& coefs) {
    BatchRcd rec{};
    InitBatchRcd(rec);
    SetBatchCoefs(rec, coefs);
    return rec;
}
