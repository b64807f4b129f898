// Defaults of the batch settings record.
#include "batch_record.h"

#include <cstring>

namespace {

struct CoefSource {
    const char* code;
    float c0, c1, c2, c3;
};

// Snag-fall coefficients in the snag table's order.
constexpr CoefSource kSnag[BATCH_COEF_ROWS - 1] = {
    {"SW ", -1.37f, 0.13f, -0.06f, 0.0f},   {"DR ", -1.37f, 0.13f, -0.06f, 0.0f},
    {"SS ", -1.37f, 0.13f, -0.06f, 0.0f},   {"PLI", 0.662f, 0.146f, -0.074f, 0.0f},
    {"CWC", -1.5f, 0.14f, -0.12f, 0.0f},    {"FDC", -1.369f, 0.132f, -0.063f, 0.0f},
    {"FDI", -1.37f, 0.13f, -0.06f, 0.0f},   {"HWC", -2.094f, 0.169f, -0.057f, 0.0f},
    {"HWI", -2.094f, 0.169f, -0.057f, 0.0f}, {"PW ", -1.37f, 0.13f, -0.06f, 0.0f},
    {"PY ", -1.37f, 0.13f, -0.06f, 0.0f},   {"LW ", -1.37f, 0.13f, -0.06f, 0.0f},
    {"SE ", -1.37f, 0.13f, -0.06f, 0.0f},   {"BL ", -2.094f, 0.169f, -0.057f, 0.0f},
    {"BA ", -2.094f, 0.169f, -0.057f, 0.0f}, {"HM ", -2.094f, 0.169f, -0.057f, 0.0f},
    {"CWI", -1.5f, 0.14f, -0.12f, 0.0f},
};

struct RateSource {
    const char* code;
    float rate;
};

// Debris decay rates in the decay table's own order.
constexpr RateSource kCwd[BATCH_COEF_ROWS - 1] = {
    {"SW ", 0.02f}, {"DR ", 0.02f}, {"SS ", 0.02f}, {"PLI", 0.04f}, {"CWC", 0.01f},
    {"FDC", 0.02f}, {"FDI", 0.02f}, {"HWC", 0.03f}, {"HWI", 0.03f}, {"PW ", 0.04f},
    {"PY ", 0.01f}, {"LW ", 0.02f}, {"BA ", 0.01f}, {"HM ", 0.03f}, {"SE ", 0.02f},
    {"BL ", 0.02f}, {"CWI", 0.01f},
};

BatchCoefDefaults buildDefaults() {
    BatchCoefDefaults d{};
    for (int i = 0; i < BATCH_COEF_ROWS - 1; ++i) {
        std::strncpy(d.snag[i].code, kSnag[i].code, sizeof d.snag[i].code);
        d.snag[i].coef[0] = kSnag[i].c0;
        d.snag[i].coef[1] = kSnag[i].c1;
        d.snag[i].coef[2] = kSnag[i].c2;
        d.snag[i].coef[3] = kSnag[i].c3;
        std::strncpy(d.cwd[i].code, kCwd[i].code, sizeof d.cwd[i].code);
        d.cwd[i].rate = kCwd[i].rate;
    }
    return d;
}

}  // namespace

const BatchCoefDefaults& DefaultBatchCoefs() {
    static const BatchCoefDefaults defaults = buildDefaults();
    return defaults;
}

void InitBatchRcd(BatchRcd& rec) {
    rec.signature = BATCH_SIGNATURE;
    rec.version = BATCH_VERSION;
    rec.release = BATCH_RELEASE;
    rec.SKIP = 0;

    rec.TABLENUM = kUnusedRange;
    ColumnRange* groups[] = {rec.SPECIES,  rec.HEIGHT,    rec.SITE_INDEX,         rec.SPECCOMP,
                             rec.STOCK_HT, rec.GW_EXGAIN, rec.reserved_group1352, rec.reserved_group1400};
    for (ColumnRange* g : groups)
        for (int i = 0; i < BATCH_SPECIES_DEFAULTED; ++i) g[i] = kUnusedRange;
    ColumnRange* singles[] = {&rec.FIZ,  &rec.DENSITY, &rec.TRT,  &rec.CT_DENSITY,
                              &rec.CT_HEIGHT, &rec.PN, &rec.OAF1, &rec.OAF2,
                              &rec.AGE,  &rec.breast_height_age, &rec.AREA, &rec.UTIL,
                              &rec.SITE, &rec.REGEN_DEL, &rec.DECAY, &rec.WASTE,
                              &rec.BREAKAGE, &rec.BEC, &rec.VRAF_EDGE1, &rec.VRAF_PERC,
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

BatchRcd MakeDefaultBatchRcd(const BatchCoefDefaults& coefs) {
    BatchRcd rec{};
    InitBatchRcd(rec);
    SetBatchCoefs(rec, coefs);
    return rec;
}
