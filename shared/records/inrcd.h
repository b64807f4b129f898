// The stand input record InRcd: the complete description of one stand as
// the user enters it, and byte for byte the project file (65,272 bytes,
// release 55). Packed, little-endian, char[n] texts NUL-terminated
// (Windows-1252). Values are metric: densities stems/ha, ages years,
// heights m, diameters cm; each float field's comment names its unit.
//
// The records are plain data and are copied with one byte copy (working
// copies, file image). The agents inside are constructed in place by the
// default constructors; value-initialise (InRcd{} or new InRcd()) to start
// from zero bytes.
//
// Counted arrays (species, agents, fertiliser applications, custom columns,
// crop trees) keep stale entries beyond their counts; readers ignore them.
// See inrcd_image.h for reading, writing and checking the image.
#pragma once

#include <type_traits>

#include "econ_records.h"
#include "oaf.h"
#include "records_base.h"

inline constexpr int16_t INRCD_SIGNATURE = 17;
inline constexpr int16_t INRCD_VERSION = 3;
inline constexpr int16_t INRCD_RELEASE = 55;
inline constexpr size_t INRCD_SIZE = 65272;

inline constexpr int MAX_SPECIES = 8;
inline constexpr int MAX_FERT_APPLICATIONS = 5;
inline constexpr int MAX_FERT_TYPES = 5;
inline constexpr int MAX_OAF_AGENTS = 16;
inline constexpr int MAX_CUSTOM_COLUMNS = 1024;
inline constexpr int MAX_CROP_TREES = 5;
inline constexpr int MAX_SPECIES_OPTIONS = 5;
inline constexpr int MAX_FERT_RESPONSE_MIXES = 5;
inline constexpr int MAX_FERT_RESPONSE_ROWS = 9;
inline constexpr int NUM_SITE_CURVE_DEFAULTS = 19;
inline constexpr int NUM_HARVEST_ROW_FLAGS = 70;

// SPECIES_DESC::curve value for "no curve" (stored as 65535 in a signed
// field; compare through species_has_curve()).
inline constexpr uint16_t SPECIES_NO_CURVE = 65535;
inline constexpr bool species_has_curve(int16_t curve) { return static_cast<uint16_t>(curve) != SPECIES_NO_CURVE; }

// InRcd::report_type: 1 = rows by age; any other value = rows by top height.
inline constexpr int16_t REPORT_BY_AGE = 1;
// InRcd::si_anchor values.
inline constexpr int16_t SI_ANCHOR_POTENTIAL = 100;
inline constexpr int16_t SI_ANCHOR_ACTUAL = 200;

#pragma pack(push, 1)

// One site-index curve choice of the site-index engine, 8 bytes.
struct vexlor_default {
    int16_t DLL_Index;
    int16_t index[3];
};

// One fertiliser application, 18 bytes.
struct FertApplication {
    float Fert_Start;     // +0 age of the application, years
    float fert_end;       // +4 end age, years
    uint8_t unused_8[6];  // +8
    float fert_effect;    // +14 effectiveness, percent
};

// One option entry of the species option block: the first 40 bytes belong
// to the species database, then the chosen value text.
struct SpeciesOptionEntry {
    uint8_t db_data[40];
    char value[40];
};

// Species option block, 402 bytes, filled and read by the species database.
struct SpeciesOptions {
    int16_t count;                                    // +0 options in use, 0..5
    SpeciesOptionEntry entries[MAX_SPECIES_OPTIONS];  // +2, value of option j at +42 + 80 j
};

// User fertiliser response mix, 222 bytes: type, row count (at most 9) and
// rows of 24 bytes from +10 holding f32 increase at +0 and f32 age at +4.
// Nine rows would need 226 bytes: the last row's unused tail lies beyond the
// mix, so the rows are reached only through the accessors, which touch
// bytes +0..+7 of a row.
struct FertResponseMix {
    static constexpr int kRowStride = 24;
    static constexpr int kRowsOffset = 10;

    int16_t response_type;   // +0 1 = absolute values, otherwise shares
    int16_t num_rows;        // +2 rows in use, 0..9
    uint8_t unused_4[6];     // +4
    uint8_t row_bytes[212];  // +10

    // Row i in 0..8; other indices read 0 and write nothing.
    float increase(int i) const noexcept;
    float age(int i) const noexcept;
    void set_increase(int i, float value) noexcept;
    void set_age(int i, float value) noexcept;
};

struct SPECIES_DESC {
    char code[5];            //    0 species code as chosen ("SW " style)
    char SCd[5];             //    5 species code of the yield tables
    int16_t curve;           //   10 site-index curve; 65535 = none
    int16_t version;         //   12 database data version; -1 unknown
    float comp;              //   14 percent of the stand
    float site_index;        //   18 m
    float gw_selection_age;  //   22 genetic worth selection age, years
    float gw_rotation_age;   //   26 genetic worth rotation age, years
    float gw_gain;           //   30 genetic worth gain, percent
    int16_t gw_flag;         //   34
    float si_age;            //   36 age of the site index, years (kind: si_age_type)
    int16_t si_age_type;     //   40 0 bh, 1 since planting, 2 since disturbance, 4 since germination
    int16_t si_height_type;  //   42 0 potential, 1 actual
    float Actual_TopHt;      //   44 m
    float Potential_TopHt;   //   48 m
    uint8_t reserved_52[4];  //   52
    float stock_height;      //   56 planting stock height, m (shown in cm or in)
    SpeciesOptions options;  //   60
    int16_t si_ref_status;   //  462 site-index reference status (glibc <signal.h> takes the name si_status as a macro)
    int16_t si_override;     //  464
    int16_t velmora_fert;    //  466 1 built-in response, 0 user response
    int16_t user_fert_response;                              //  468
    int16_t reserved_470;                                    //  470
    FertResponseMix fert_response[MAX_FERT_RESPONSE_MIXES];  // 472
    int16_t custom_oaf;                                      // 1582
    int16_t num_oaf;                                         // 1584 agents in use, 0..16
    Oaf spec_oaf_agent[MAX_OAF_AGENTS];                      // 1586
    char Identity[30];                                       // 3618 species name shown to the user
    char regen;                                              // 3648 'P' or 'N'
    float regen_delay;                                       // 3649 years
};

struct InRcd {
    int16_t signature;                                            //     0 17
    int16_t version;                                              //     2 3
    int16_t release;                                              //     4 55
    int16_t reserved_6;                                           //     6
    char table_number[11];                                        //     8
    char project_description[31];                                 //    19
    char regen_type;                                              //    50 'P' or 'N'
    SPECIES_DESC species[MAX_SPECIES];                            //    51
    SPECIES_DESC econ_species[MAX_SPECIES];                       // 29275
    int16_t num_species;                                          // 58499 1..8
    int16_t econ_num_species;                                     // 58501
    int16_t si_reference;                                         // 58503
    int16_t si_anchor;                                            // 58505 100 potential, 200 actual
    int16_t report_type;                                          // 58507 1 by age, else by height
    int16_t reserved_58509;                                       // 58509
    int16_t linear_rows;                                          // 58511
    float Est;                                                    // 58513 stems/ha
    float Trt;                                                    // 58517 stems/ha after PCT; 0 = no PCT
    float delay;                                                  // 58521 regeneration delay, years
    float oaf1;                                                   // 58525 fraction kept, no unit
    float oaf2;                                                   // 58529 fraction kept at age 100, no unit
    float oaf3;                                                   // 58533 fraction, no unit (not used)
    float range_from;                                             // 58537 years or m (report_type)
    float range_to;                                               // 58541 years or m (report_type)
    float range_step;                                             // 58545 years or m; 0 taken as 1
    char util_flags[8];                                           // 58549 'Y'/'N' flags, no terminator
    float util;                                                   // 58557 cm
    float CTrt;                                                   // 58561 stems/ha; 0 = no commercial thinning
    float CTHt;                                                   // 58565 m
    float ct_age;                                                 // 58569 years
    int16_t ct_variable;                                          // 58573
    int16_t ct_in_table;                                          // 58575
    int16_t show_ct_line;                                         // 58577
    int16_t show_pct_line;                                        // 58579
    float area;                                                   // 58581 ha
    uint8_t reserved_58585;                                       // 58585
    float snag_coefs[MAX_SPECIES][4];                             // 58586 c0 no unit, c1 /year, c2 /cm, c3 /(year cm)
    int16_t thin_to_snag;                                         // 58714
    FertApplication fert[MAX_FERT_APPLICATIONS];                  // 58716
    int16_t fert_status;                                          // 58806
    int16_t fert_default;                                         // 58808
    float cwd_coefs[MAX_SPECIES];                                 // 58810 decay rate, /year
    int16_t column_headings;                                      // 58842
    int16_t reserved_58844[3];                                    // 58844
    uint16_t AnalysisFlags;                                       // 58850 ANALYSIS_* bits
    EconomicSpecs econ;                                           // 58852
    SiteGeography geo;                                            // 60602
    int16_t ThinStand;                                            // 60612
    int16_t num_customcolumns;                                    // 60614
    int16_t custom_columns[MAX_CUSTOM_COLUMNS];                   // 60616
    vexlor_default site_curve_defaults[NUM_SITE_CURVE_DEFAULTS];  // 62664
    uint8_t reserved_62816[88];                                   // 62816
    char morv_util_flags[8];                                      // 62904
    char qts_util_flags[8];                                       // 62912
    int16_t util_other_on;                                        // 62920
    int16_t morv_util_other_on;                                   // 62922
    int16_t qts_util_other_on;                                    // 62924
    char custom_util_flags[8];                                    // 62926
    int16_t custom_util_other_on;                                 // 62934
    int16_t age_output_type;                                      // 62936
    char harvest_row_flags[NUM_HARVEST_ROW_FLAGS];                // 62938 'Y'/'N', no terminator
    float crop_trees[MAX_CROP_TREES];                             // 63008 stems/ha
    int16_t num_crop_trees;                                       // 63028
    int16_t crop_tree_columns[3][MAX_CROP_TREES];                 // 63030 indices into crop_trees
    int16_t num_fert_types;                                       // 63060
    char fert_type_names[MAX_FERT_TYPES][10];                     // 63062
    int16_t num_fert;                                             // 63112 0..5
    int16_t num_oaf;                                              // 63114 0..16
    Oaf oaf_agent[MAX_OAF_AGENTS];                                // 63116
    int16_t decay;                                                // 65148
    int16_t waste;                                                // 65150
    int16_t breakage;                                             // 65152
    uint16_t harvest_options;                                     // 65154 bit 0 economics, bit 1 jobs
    int16_t stand_summary;                                        // 65156
    int16_t species_summary;                                      // 65158
    int16_t stand_breakdown[10];                                  // 65160
    int16_t species_breakdown[10];                                // 65180
    int16_t custom_oaf;                                           // 65200
    int16_t dwb;                                                  // 65202
    int16_t vraf;                                                 // 65204
    float vraf_percent;                                           // 65206 crown cover retained, percent
    float vraf_edge;                                              // 65210 edge length, m/ha
    float vraf_height;                                            // 65214 m
    int16_t startup_flag_init;                                    // 65218
    int16_t startup_flag_pct;                                     // 65220
    float startup_density_init;                                   // 65222 stems/ha; -1 = none
    float startup_density_pct;                                    // 65226 stems/ha; -1 = none
    float startup_bh_age_init;                                    // 65230 breast-height age, years
    float startup_bh_age_pct;                                     // 65234 breast-height age, years
    float startup_ba_init;                                        // 65238 basal area, m2/ha
    float startup_ba_pct;                                         // 65242 basal area, m2/ha
    int16_t vraf_calctype;                                        // 65246
    float vraf_clumpsize;                                         // 65248 group size, m2
    int16_t vraf_clumpshape;                                      // 65252
    float vraf_dispsize;                                          // 65254 dispersed crown area, m2
    float vraf_aggsize;                                           // 65258 aggregated group size, m2
    float vraf_regr_combo;                                        // 65262 dispersed share, percent; -1 = not set
    int16_t vraf_calcba_method;                                   // 65266
    float vraf_basal_area;                                        // 65268 m2/ha; -1 = not set
};

#pragma pack(pop)

// harvest_options bits.
inline constexpr uint16_t HARVEST_INCLUDE_ECONOMICS = 0x01;
inline constexpr uint16_t HARVEST_INCLUDE_JOBS = 0x02;

static_assert(sizeof(vexlor_default) == 8);
static_assert(sizeof(vexlor_default) * NUM_SITE_CURVE_DEFAULTS == 152);
static_assert(sizeof(FertApplication) == 18);
static_assert(offsetof(FertApplication, fert_end) == 4);
static_assert(offsetof(FertApplication, fert_effect) == 14);
static_assert(sizeof(SpeciesOptionEntry) == 80);
static_assert(sizeof(SpeciesOptions) == 402);
static_assert(offsetof(SpeciesOptions, entries) + offsetof(SpeciesOptionEntry, value) == 42);
static_assert(sizeof(FertResponseMix) == 222);
static_assert(offsetof(FertResponseMix, num_rows) == 2);
static_assert(offsetof(FertResponseMix, row_bytes) == FertResponseMix::kRowsOffset);
static_assert(FertResponseMix::kRowsOffset + (MAX_FERT_RESPONSE_ROWS - 1) * FertResponseMix::kRowStride + 8 <=
              sizeof(FertResponseMix));
static_assert(sizeof(SPECIES_DESC) == 3653);
static_assert(sizeof(InRcd) == INRCD_SIZE);
static_assert(std::is_trivially_copyable_v<SPECIES_DESC>);
static_assert(std::is_trivially_copyable_v<InRcd>);
static_assert(std::is_standard_layout_v<InRcd>);

#define SPECIES_AT(field, off) static_assert(offsetof(SPECIES_DESC, field) == (off), #field)
SPECIES_AT(code, 0);
SPECIES_AT(SCd, 5);
SPECIES_AT(curve, 10);
SPECIES_AT(version, 12);
SPECIES_AT(comp, 14);
SPECIES_AT(site_index, 18);
SPECIES_AT(gw_selection_age, 22);
SPECIES_AT(gw_rotation_age, 26);
SPECIES_AT(gw_gain, 30);
SPECIES_AT(gw_flag, 34);
SPECIES_AT(si_age, 36);
SPECIES_AT(si_age_type, 40);
SPECIES_AT(si_height_type, 42);
SPECIES_AT(Actual_TopHt, 44);
SPECIES_AT(Potential_TopHt, 48);
SPECIES_AT(reserved_52, 52);
SPECIES_AT(stock_height, 56);
SPECIES_AT(options, 60);
SPECIES_AT(si_ref_status, 462);
SPECIES_AT(si_override, 464);
SPECIES_AT(velmora_fert, 466);
SPECIES_AT(user_fert_response, 468);
SPECIES_AT(reserved_470, 470);
SPECIES_AT(fert_response, 472);
SPECIES_AT(custom_oaf, 1582);
SPECIES_AT(num_oaf, 1584);
SPECIES_AT(spec_oaf_agent, 1586);
SPECIES_AT(Identity, 3618);
SPECIES_AT(regen, 3648);
SPECIES_AT(regen_delay, 3649);
#undef SPECIES_AT

#define INRCD_AT(field, off) static_assert(offsetof(InRcd, field) == (off), #field)
INRCD_AT(signature, 0);
INRCD_AT(version, 2);
INRCD_AT(release, 4);
INRCD_AT(reserved_6, 6);
INRCD_AT(table_number, 8);
INRCD_AT(project_description, 19);
INRCD_AT(regen_type, 50);
INRCD_AT(species, 51);
INRCD_AT(econ_species, 29275);
INRCD_AT(num_species, 58499);
INRCD_AT(econ_num_species, 58501);
INRCD_AT(si_reference, 58503);
INRCD_AT(si_anchor, 58505);
INRCD_AT(report_type, 58507);
INRCD_AT(reserved_58509, 58509);
INRCD_AT(linear_rows, 58511);
INRCD_AT(Est, 58513);
INRCD_AT(Trt, 58517);
INRCD_AT(delay, 58521);
INRCD_AT(oaf1, 58525);
INRCD_AT(oaf2, 58529);
INRCD_AT(oaf3, 58533);
INRCD_AT(range_from, 58537);
INRCD_AT(range_to, 58541);
INRCD_AT(range_step, 58545);
INRCD_AT(util_flags, 58549);
INRCD_AT(util, 58557);
INRCD_AT(CTrt, 58561);
INRCD_AT(CTHt, 58565);
INRCD_AT(ct_age, 58569);
INRCD_AT(ct_variable, 58573);
INRCD_AT(ct_in_table, 58575);
INRCD_AT(show_ct_line, 58577);
INRCD_AT(show_pct_line, 58579);
INRCD_AT(area, 58581);
INRCD_AT(reserved_58585, 58585);
INRCD_AT(snag_coefs, 58586);
INRCD_AT(thin_to_snag, 58714);
INRCD_AT(fert, 58716);
INRCD_AT(fert_status, 58806);
INRCD_AT(fert_default, 58808);
INRCD_AT(cwd_coefs, 58810);
INRCD_AT(column_headings, 58842);
INRCD_AT(reserved_58844, 58844);
INRCD_AT(AnalysisFlags, 58850);
INRCD_AT(econ, 58852);
INRCD_AT(geo, 60602);
INRCD_AT(ThinStand, 60612);
INRCD_AT(num_customcolumns, 60614);
INRCD_AT(custom_columns, 60616);
INRCD_AT(site_curve_defaults, 62664);
INRCD_AT(reserved_62816, 62816);
INRCD_AT(morv_util_flags, 62904);
INRCD_AT(qts_util_flags, 62912);
INRCD_AT(util_other_on, 62920);
INRCD_AT(morv_util_other_on, 62922);
INRCD_AT(qts_util_other_on, 62924);
INRCD_AT(custom_util_flags, 62926);
INRCD_AT(custom_util_other_on, 62934);
INRCD_AT(age_output_type, 62936);
INRCD_AT(harvest_row_flags, 62938);
INRCD_AT(crop_trees, 63008);
INRCD_AT(num_crop_trees, 63028);
INRCD_AT(crop_tree_columns, 63030);
INRCD_AT(num_fert_types, 63060);
INRCD_AT(fert_type_names, 63062);
INRCD_AT(num_fert, 63112);
INRCD_AT(num_oaf, 63114);
INRCD_AT(oaf_agent, 63116);
INRCD_AT(decay, 65148);
INRCD_AT(waste, 65150);
INRCD_AT(breakage, 65152);
INRCD_AT(harvest_options, 65154);
INRCD_AT(stand_summary, 65156);
INRCD_AT(species_summary, 65158);
INRCD_AT(stand_breakdown, 65160);
INRCD_AT(species_breakdown, 65180);
INRCD_AT(custom_oaf, 65200);
INRCD_AT(dwb, 65202);
INRCD_AT(vraf, 65204);
INRCD_AT(vraf_percent, 65206);
INRCD_AT(vraf_edge, 65210);
INRCD_AT(vraf_height, 65214);
INRCD_AT(startup_flag_init, 65218);
INRCD_AT(startup_flag_pct, 65220);
INRCD_AT(startup_density_init, 65222);
INRCD_AT(startup_density_pct, 65226);
INRCD_AT(startup_bh_age_init, 65230);
INRCD_AT(startup_bh_age_pct, 65234);
INRCD_AT(startup_ba_init, 65238);
INRCD_AT(startup_ba_pct, 65242);
INRCD_AT(vraf_calctype, 65246);
INRCD_AT(vraf_clumpsize, 65248);
INRCD_AT(vraf_clumpshape, 65252);
INRCD_AT(vraf_dispsize, 65254);
INRCD_AT(vraf_aggsize, 65258);
INRCD_AT(vraf_regr_combo, 65262);
INRCD_AT(vraf_calcba_method, 65266);
INRCD_AT(vraf_basal_area, 65268);
#undef INRCD_AT
static_assert(offsetof(InRcd, vraf_basal_area) + sizeof(float) == INRCD_SIZE);
