// The batch settings record BatchRcd and its defaults.
//
// A batch parameter file (*.gvx) is this record written byte for byte:
// 12,715 bytes, packed, little-endian, texts NUL-terminated within their
// fixed fields (Windows-1252). The planning program copies a template file
// and patches only the four path slots, so the layout is an exchange format
// and every offset below is checked at compile time. docs/batch-files.md
// describes the file, the older releases and their conversion.
//
// Upper-case field names are the keywords of the batch format file; an
// array field's keyword takes the entry number as its last character
// (SPECIES1, FERT_STARTAGE5).
//
// Note on use: the record is packed, so its multi-byte members cannot be
// bound to references (EXPECT_EQ, std::min, ...); copy them to a local
// first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the batch parameter file is the little-endian record image");

inline constexpr std::int16_t BATCH_SIGNATURE = 17;
inline constexpr std::int16_t BATCH_VERSION = 2;
inline constexpr std::int16_t BATCH_RELEASE = 19;
inline constexpr std::size_t BATCH_RECORD_SIZE = 12715;

inline constexpr int BATCH_PATH_SIZE = 256;
inline constexpr int BATCH_SPECIES_SLOTS = 8;      // per-species range groups
inline constexpr int BATCH_SPECIES_DEFAULTED = 5;  // entries the defaults touch
inline constexpr int BATCH_FERT_SLOTS = 5;
inline constexpr int BATCH_MAX_COLUMNS = 1024;
inline constexpr int BATCH_MAX_MAPPINGS = 250;
inline constexpr int BATCH_COEF_ROWS = 18;

// output_format
inline constexpr std::int16_t OUTPUT_FORMAT_STANDARD = 0;       // "Standard BatchGROVA"
inline constexpr std::int16_t OUTPUT_FORMAT_TIMBER_SUPPLY = 1;  // "Timber Supply"
inline constexpr std::int16_t OUTPUT_FORMAT_CUSTOM = 2;         // "Custom"

// VRAF_EDGE_TPYE
inline constexpr std::int16_t VRAF_EDGE_GEOMETRIC = 0;
inline constexpr std::int16_t VRAF_EDGE_FORMULA = 1;
inline constexpr std::int16_t VRAF_EDGE_USER = 2;

// output_layout_flags
inline constexpr std::uint16_t OUTPUT_COLUMN_HEADERS = 0x2;
inline constexpr std::uint16_t OUTPUT_TABLE_SEP = 0x4;
inline constexpr std::uint16_t OUTPUT_SINFO_COLUMNS = 0x8;
inline constexpr std::uint16_t OUTPUT_GHEAD = 0x10;
// sinfo_flags
inline constexpr std::uint16_t OUTPUT_SINFO_RECORD = 0x1;
inline constexpr std::uint16_t OUTPUT_SINFO_TABLEID = 0x2;
// sinfo_stand_flags
inline constexpr std::uint16_t OUTPUT_SINFO_STAND = 0x1;
inline constexpr std::uint16_t OUTPUT_SINFO_STANDSUMMARY = 0x2;
inline constexpr std::uint16_t OUTPUT_SINFO_DENSITY = 0x4;
inline constexpr std::uint16_t OUTPUT_SINFO_REGENTYPE = 0x8;
inline constexpr std::uint16_t OUTPUT_SINFO_REGENDLY = 0x10;
inline constexpr std::uint16_t OUTPUT_SINFO_TREAT = 0x20;
inline constexpr std::uint16_t OUTPUT_SINFO_OAFS = 0x40;
inline constexpr std::uint16_t OUTPUT_SINFO_AREA = 0x100;
// sinfo_species_flags
inline constexpr std::uint16_t OUTPUT_SINFO_SPECIES = 0x1;
inline constexpr std::uint16_t OUTPUT_SINFO_SPECIESSUMMARY = 0x2;
inline constexpr std::uint16_t OUTPUT_SINFO_CURVE = 0x4;
inline constexpr std::uint16_t OUTPUT_SINFO_SI = 0x10;
inline constexpr std::uint16_t OUTPUT_SINFO_STOCKHT = 0x20;
inline constexpr std::uint16_t OUTPUT_SINFO_GW = 0x40;
inline constexpr std::uint16_t OUTPUT_SINFO_FERTRESP = 0x80;

// Output column ids the format file can name (indexes into the output
// column catalogue).
inline constexpr std::int16_t OUTPUT_AGE = 0;
inline constexpr std::int16_t OUTPUT_TOPHT = 1;
inline constexpr std::int16_t OUTPUT_GROSSVOL = 2;
inline constexpr std::int16_t OUTPUT_TOTALVOL_0 = 3;
inline constexpr std::int16_t OUTPUT_TOTALVOL_75 = 4;
inline constexpr std::int16_t OUTPUT_MERCHVOL_125 = 5;
inline constexpr std::int16_t OUTPUT_MERCHVOL_175 = 6;
inline constexpr std::int16_t OUTPUT_MERCHVOL_225 = 7;
inline constexpr std::int16_t OUTPUT_MERCHVOL_275 = 8;
inline constexpr std::int16_t OUTPUT_MERCHVOL_325 = 9;
inline constexpr std::int16_t OUTPUT_ALLTREES_BA = 17;
inline constexpr std::int16_t OUTPUT_ALLTREES_DBHG = 18;
inline constexpr std::int16_t OUTPUT_ALLTREES = 19;
inline constexpr std::int16_t OUTPUT_ALLTREES_CC = 20;
inline constexpr std::int16_t OUTPUT_PRIME_MVOL = 21;
inline constexpr std::int16_t OUTPUT_PRIME_DBHG = 22;
inline constexpr std::int16_t OUTPUT_PRIME_LC = 23;
inline constexpr std::int16_t OUTPUT_USERVOL = 51;

#pragma pack(push, 1)

// Where one input field lies in the fixed-column input lines. Columns are
// zero-based and both ends inclusive; (0, -1, -1) is the unused pattern.
struct ColumnRange {
    std::int16_t used;  // 1 the field is present in the input lines
    std::int16_t start;
    std::int16_t end;
};

// One stored species curve mapping, 16 bytes; the code fields are not
// NUL-terminated when they are 5 characters long.
struct StoredMapping {
    char code[5];         // input species code, upper case
    char region;          // 'C', 'I' or 'X'
    char si_code[5];      // site-index curve species code, or "__"
    char volume_code[5];  // volume curve species code, or "__"
};

// One snag-fall coefficient row, 21 bytes.
struct SnagCoefRow {
    char code[5];
    float coef[4];
};

// One coarse-woody-debris decay row, 9 bytes.
struct CwdCoefRow {
    char code[5];
    float rate;
};

struct BatchRcd {
    std::int16_t signature;                               //     0 always 17
    std::int16_t version;                                 //     2 always 2
    std::int16_t release;                                 //     4 19
    std::uint8_t reserved6[16];                           //     6 kept as found
    std::int16_t run_done;                                //    22
    std::int16_t changed_since_save;                      //    24
    std::int16_t changed_since_run;                       //    26
    std::int32_t file_scratch;                            //    28 written as 0, never read
    char own_path[BATCH_PATH_SIZE];                       //    32 not read
    char input_path[BATCH_PATH_SIZE];                     //   288
    char output_path[BATCH_PATH_SIZE];                    //   544
    char error_path[BATCH_PATH_SIZE];                     //   800
    std::int16_t SKIP;                                    //  1056 leading input lines skipped
    ColumnRange TABLENUM;                                 //  1058
    ColumnRange SPECIES[BATCH_SPECIES_SLOTS];             // 1064
    ColumnRange HEIGHT[BATCH_SPECIES_SLOTS];              // 1112
    ColumnRange SITE_INDEX[BATCH_SPECIES_SLOTS];          // 1160
    ColumnRange SPECCOMP[BATCH_SPECIES_SLOTS];            // 1208
    ColumnRange STOCK_HT[BATCH_SPECIES_SLOTS];            // 1256
    ColumnRange GW_EXGAIN[BATCH_SPECIES_SLOTS];           // 1304
    ColumnRange reserved_group1352[BATCH_SPECIES_SLOTS];  // 1352
    ColumnRange reserved_group1400[BATCH_SPECIES_SLOTS];  // 1400
    ColumnRange FIZ;                                      //  1448
    ColumnRange DENSITY;                                  //  1454
    ColumnRange TRT;                                      //  1460
    ColumnRange CT_DENSITY;                               //  1466
    ColumnRange CT_HEIGHT;                                //  1472
    ColumnRange PN;                                       //  1478
    ColumnRange OAF1;                                     //  1484
    ColumnRange OAF2;                                     //  1490
    ColumnRange AGE;                                      //  1496
    ColumnRange breast_height_age;                        //  1502
    ColumnRange AREA;                                     //  1508
    ColumnRange UTIL;                                     //  1514
    ColumnRange SITE;                                     //  1520
    ColumnRange REGEN_DEL;                                //  1526
    ColumnRange DECAY;                                    //  1532
    ColumnRange WASTE;                                    //  1538
    ColumnRange BREAKAGE;                                 //  1544
    ColumnRange BEC;                                      //  1550
    ColumnRange FERT_STARTAGE[BATCH_FERT_SLOTS];          // 1556
    ColumnRange VRAF_EDGE1;                               //  1586
    ColumnRange VRAF_PERC;                                //  1592
    ColumnRange VRAF_HT;                                  //  1598
    std::int16_t VRAF_EDGE_TPYE;                          //  1604
    ColumnRange VRAF_EDGE2;                               //  1606
    ColumnRange VRAF_EDGE3;                               //  1612
    std::int16_t VRAF_CC_TPYE;                            //  1618
    ColumnRange ARMILLARIA;                               //  1620
    std::int16_t site_index_given;                        //  1626
    std::int16_t output_format;                           //  1628
    std::int16_t error_file_on;                           //  1630
    std::int16_t run_ok;                                  //  1632
    std::int16_t output_chosen;                           //  1634
    std::uint16_t output_layout_flags;                    //  1636
    std::uint16_t sinfo_flags;                            //  1638
    std::uint16_t sinfo_stand_flags;                      //  1640
    std::uint16_t sinfo_species_flags;                    //  1642
    std::uint8_t reserved1644[2];                         //  1644
    std::int16_t reserved1646;                            //  1646
    std::int16_t reserved1648;                            //  1648
    std::uint8_t reserved1650[260];                       //  1650
    std::uint8_t reserved1910[4200];                      //  1910 50 legacy entries of 84 bytes
    std::int16_t column_count;                            //  6110
    std::int16_t column_ids[BATCH_MAX_COLUMNS];           // 6112
    float table_start;                                    //  8160
    float table_end;                                      //  8164
    float table_step;                                     //  8168
    std::uint8_t table_range_given;                       //  8172
    std::int16_t mapping_count;                           //  8173
    StoredMapping mappings[BATCH_MAX_MAPPINGS];           // 8175
    SnagCoefRow snag_coefs[BATCH_COEF_ROWS];              // 12175
    CwdCoefRow cwd_coefs[BATCH_COEF_ROWS];                // 12553
};

#pragma pack(pop)

static_assert(sizeof(ColumnRange) == 6);
static_assert(sizeof(StoredMapping) == 16);
static_assert(sizeof(SnagCoefRow) == 21);
static_assert(sizeof(CwdCoefRow) == 9);
static_assert(sizeof(BatchRcd) == BATCH_RECORD_SIZE);

#define BATCHRCD_AT(field, offset) static_assert(offsetof(BatchRcd, field) == (offset), #field)
BATCHRCD_AT(signature, 0);
BATCHRCD_AT(version, 2);
BATCHRCD_AT(release, 4);
BATCHRCD_AT(reserved6, 6);
BATCHRCD_AT(run_done, 22);
BATCHRCD_AT(changed_since_save, 24);
BATCHRCD_AT(changed_since_run, 26);
BATCHRCD_AT(file_scratch, 28);
BATCHRCD_AT(own_path, 32);
BATCHRCD_AT(input_path, 288);
BATCHRCD_AT(output_path, 544);
BATCHRCD_AT(error_path, 800);
BATCHRCD_AT(SKIP, 1056);
BATCHRCD_AT(TABLENUM, 1058);
BATCHRCD_AT(SPECIES, 1064);
BATCHRCD_AT(HEIGHT, 1112);
BATCHRCD_AT(SITE_INDEX, 1160);
BATCHRCD_AT(SPECCOMP, 1208);
BATCHRCD_AT(STOCK_HT, 1256);
BATCHRCD_AT(GW_EXGAIN, 1304);
BATCHRCD_AT(reserved_group1352, 1352);
BATCHRCD_AT(reserved_group1400, 1400);
BATCHRCD_AT(FIZ, 1448);
BATCHRCD_AT(DENSITY, 1454);
BATCHRCD_AT(TRT, 1460);
BATCHRCD_AT(CT_DENSITY, 1466);
BATCHRCD_AT(CT_HEIGHT, 1472);
BATCHRCD_AT(PN, 1478);
BATCHRCD_AT(OAF1, 1484);
BATCHRCD_AT(OAF2, 1490);
BATCHRCD_AT(AGE, 1496);
BATCHRCD_AT(breast_height_age, 1502);
BATCHRCD_AT(AREA, 1508);
BATCHRCD_AT(UTIL, 1514);
BATCHRCD_AT(SITE, 1520);
BATCHRCD_AT(REGEN_DEL, 1526);
BATCHRCD_AT(DECAY, 1532);
BATCHRCD_AT(WASTE, 1538);
BATCHRCD_AT(BREAKAGE, 1544);
BATCHRCD_AT(BEC, 1550);
BATCHRCD_AT(FERT_STARTAGE, 1556);
BATCHRCD_AT(VRAF_EDGE1, 1586);
BATCHRCD_AT(VRAF_PERC, 1592);
BATCHRCD_AT(VRAF_HT, 1598);
BATCHRCD_AT(VRAF_EDGE_TPYE, 1604);
BATCHRCD_AT(VRAF_EDGE2, 1606);
BATCHRCD_AT(VRAF_EDGE3, 1612);
BATCHRCD_AT(VRAF_CC_TPYE, 1618);
BATCHRCD_AT(ARMILLARIA, 1620);
BATCHRCD_AT(site_index_given, 1626);
BATCHRCD_AT(output_format, 1628);
BATCHRCD_AT(error_file_on, 1630);
BATCHRCD_AT(run_ok, 1632);
BATCHRCD_AT(output_chosen, 1634);
BATCHRCD_AT(output_layout_flags, 1636);
BATCHRCD_AT(sinfo_flags, 1638);
BATCHRCD_AT(sinfo_stand_flags, 1640);
BATCHRCD_AT(sinfo_species_flags, 1642);
BATCHRCD_AT(reserved1644, 1644);
BATCHRCD_AT(reserved1646, 1646);
BATCHRCD_AT(reserved1648, 1648);
BATCHRCD_AT(reserved1650, 1650);
BATCHRCD_AT(reserved1910, 1910);
BATCHRCD_AT(column_count, 6110);
BATCHRCD_AT(column_ids, 6112);
BATCHRCD_AT(table_start, 8160);
BATCHRCD_AT(table_end, 8164);
BATCHRCD_AT(table_step, 8168);
BATCHRCD_AT(table_range_given, 8172);
BATCHRCD_AT(mapping_count, 8173);
BATCHRCD_AT(mappings, 8175);
BATCHRCD_AT(snag_coefs, 12175);
BATCHRCD_AT(cwd_coefs, 12553);
#undef BATCHRCD_AT

// The engine's default snag-fall and debris-decay tables (18 rows each, the
// last one empty), as a batch record carries them.
struct BatchCoefDefaults {
    SnagCoefRow snag[BATCH_COEF_ROWS];
    CwdCoefRow cwd[BATCH_COEF_ROWS];
};
static_assert(sizeof(BatchCoefDefaults::snag) == 378);
static_assert(sizeof(BatchCoefDefaults::cwd) == 162);

// A copy of the engine's tables (defaultcoefs, defaultcwdcoefs): rows SW,
// DR, SS, PLI, CWC, FDC, FDI, HWC, HWI, PW, PY, LW, SE, BL, BA, HM, CWI (the
// decay table has BA and HM before SE and BL), then an all-zero row.
const BatchCoefDefaults& DefaultBatchCoefs();

inline constexpr ColumnRange kUnusedRange{0, -1, -1};

// The defaults of a new record: header 17, 2, 19; every range unused (of
// the per-species groups only entries 1 to 5; entries 6 to 8 keep what
// they hold); VRAF_EDGE_TPYE 1, VRAF_CC_TPYE 0; reserved1646/1648 -1;
// site_index_given 1; input and output path empty; output_format 0;
// error_file_on 1; output_chosen 0; sinfo flags 0xFFFF, 0xFFFD, 0xFFFD;
// column_count 4 with ids 0, 51, 18, 1; table range 0, 350, 10. Other
// fields are left as they are: start from a zeroed record (BatchRcd{}).
void InitBatchRcd(BatchRcd& rec);

// Copies the default coefficient tables into snag_coefs and cwd_coefs.
void SetBatchCoefs(BatchRcd& rec, const BatchCoefDefaults& coefs);

// A zeroed record with InitBatchRcd's defaults and the given tables.
BatchRcd MakeDefaultBatchRcd(const BatchCoefDefaults& coefs = DefaultBatchCoefs());
