// Economic records of a stand: the economics inputs and the location, both
// saved inside the stand record, the analysis flag bits, and the in-memory
// result buffers of the economic analysis and the labour model.
//
// Money is in dollars per hectare and labour in person-days per hectare
// unless a field says otherwise. The discount rate is a percent; the price
// and cost increases are fractions per year.
#pragma once

#include <type_traits>

#include "records_base.h"

// Bits of InRcd::AnalysisFlags: settings the user has confirmed once.
inline constexpr uint16_t ANALYSIS_ECONOMICS = 0x0001;          // economic analysis specified
inline constexpr uint16_t ANALYSIS_JOBS = 0x0002;               // labour (jobs) analysis specified
inline constexpr uint16_t ANALYSIS_SNAG = 0x0004;               // snag specifications
inline constexpr uint16_t ANALYSIS_CWD = 0x0008;                // coarse woody debris decay rates
inline constexpr uint16_t ANALYSIS_MORV_UTIL = 0x0010;          // other model's utilisation levels
inline constexpr uint16_t ANALYSIS_QTS_UTIL = 0x0020;           // timber supply table's level
inline constexpr uint16_t ANALYSIS_YIELD_UTIL = 0x0040;         // yield table's utilisation levels
inline constexpr uint16_t ANALYSIS_CUSTOM_COLUMNS = 0x0080;     // custom columns
inline constexpr uint16_t ANALYSIS_HARVEST_ROWS = 0x0100;       // harvest summary rows
inline constexpr uint16_t ANALYSIS_STAND_DESCRIPTION = 0x0200;  // stand description settings

// The economics library's header names the same capacity as a macro; either
// header may come first.
#ifndef ECON_MAX_SPECIES
inline constexpr int ECON_MAX_SPECIES = 8;
#endif

#pragma pack(push, 1)

// The stand's location; selects the regional defaults of the economics.
struct SiteGeography {
    int16_t region;    // forest region 0..5
    int16_t district;  // district within the region 0..8
    int16_t bgc_zone;  // biogeoclimatic zone, index in alphabetical order of the codes (6 = ICH)
    float slope;       // ground slope, percent
};

struct TreeImprovementRow {
    int16_t flag;  // improved seed used
    float cost;    // its cost per seedling
};

struct LumberPriceRow {
    int16_t row;     // the row's own species index
    float price[5];  // 2x4, 2x6, 2x8, 2x10 ($ per thousand board feet), chips
};

struct LogPriceRow {
    int16_t row;
    float price[8];  // log grades D, F, H, I, J, U, X, Y ($/m3)
};

// Economics and labour inputs of a stand, 1,750 bytes inside InRcd (field
// econ). The three blocks of eight 32-bit slots at 556, 588 and 620 stood for
// run-time links to species i's name and codes; they are never dereferenced,
// are written as 0, and readers ignore them: the links are found from the
// species index in InRcd instead.
struct EconomicSpecs {
    float dist_ss;                       //   0 distance to support centre, km
    float discount_rate;                 //   4 percent
    float price_increase;                //   8 fraction per year
    float cost_increase;                 //  12 fraction per year
    float inc_duration;                  //  16 years
    float base_age;                      //  20 analysis base age
    int16_t use_pct_age;                 //  24 1 PCT age, 2 commercial-thinning age, other base_age
    float survey_cost;                   //  26
    float pct_cost;                      //  30
    float pct_equation;                  //  34 0 linear, 1 power, 2 regional table, >2 own pct_cost
    float prep_cost;                     //  38
    float plant_cost;                    //  42
    int16_t planted;                     //  46 1 planted, 0 natural
    int16_t thinning;                    //  48 0 none, 1 thinning, 2 thinned by the regime
    float thin_to;                       //  50 stems removed by the PCT, stems/ha
    float thin_height;                   //  54 m
    int16_t brush_flag;                  //  58
    float brush_age;                     //  60
    int16_t brush_method;                //  64 0 manual, 1 chemical, 2 chemical aerial
    float man_brush_cost;                //  66
    float chem_brush_cost;               //  70
    float chema_brush_cost;              //  74
    float regen_distavg;                 //  78 0 equation, 1 regional table, 2 own plant_cost
    int16_t prune_flag[3];               //  82
    float prune_age[3];                  //  88
    int16_t prune_cost_use[3];           // 100 0 computed, 1 regional default, 2 own value
    float silv_costs[21];                // 106 see SILV_* below
    TreeImprovementRow ti_species[8];    // 190
    int16_t ti_current_species;          // 238
    int16_t harvest_method;              // 240 0 ground, 1 cable, 2 helicopter, 3 horse, 4 constant
    float tot_volume;                    // 242 m3/ha of the row nearest age 80
    float merch;                         // 246 merchantable stems/ha of that row
    float tree_volume;                   // 250 m3 per tree of that row
    float t2t_coefs[5][6];               // 254
    float t2t_cost;                      // 374 $/m3
    int16_t t2tct_type;                  // 378
    float t2tct_constant;                // 380
    float t2tct_volrem;                  // 384
    float t2tct_vpt;                     // 388
    float t2tct_multiplier;              // 392
    int16_t hcost_method;                // 396 0 coastal, 1 interior, 2 constant
    float haul_distance;                 // 398 km
    float tb_cost;                       // 402 $/m3
    int16_t use_towbarge;                // 406
    float haul_time;                     // 408 h
    float interior_tow_cost;             // 412 $/m3
    int16_t interior_towing;             // 416
    int16_t on_highway;                  // 418
    float haul_constant;                 // 420 $/m3
    float haul_cost;                     // 424 $/m3
    float devel_cost;                    // 428
    float ctdevel_percent;               // 432 fraction
    float other_cost;                    // 436 overhead
    float other_harvest_cost;            // 440 $/m3
    float annual_cost;                   // 444 $/ha per year
    float other_treat_cost;              // 448
    float other_treat_age;               // 452
    char other_treat_name[50];           // 456 NUL-terminated, at most 49 characters
    int16_t mill_method;                 // 506 0 quadratic, 1 exponential, 2 constant
    float lrf;                           // 508 board feet per m3
    int16_t lrf_row;                     // 512
    float mill_constant_cost;            // 514
    float mill_cap_cost;                 // 518
    float mill_add_cost;                 // 522
    float mill_add_check;                // 526
    uint8_t unused_530[4];               // 530
    float mill_cost;                     // 534
    float milling_const;                 // 538
    float milling_exp;                   // 542
    char use_lumber;                     // 546 1 lumber, 0 logs
    char use_range;                      // 547 1 each product's own increase
    float min_increase;                  // 548 percent
    float max_increase;                  // 552 percent
    uint32_t identity_slots[8];          // 556 opaque, written as 0
    uint32_t code_slots[8];              // 588 opaque, written as 0
    uint32_t scd_slots[8];               // 620 opaque, written as 0
    float species_comp[8];               // 652 percent
    int16_t price_species;               // 684
    int16_t num_species;                 // 686
    int16_t financial;                   // 688 0 economic, 1 financial
    float property_value;                // 690
    float mill_rate;                     // 694
    int16_t include_tax;                 // 698
    int16_t labour_flag;                 // 700
    float total_area;                    // 702 ha
    float lr_survey;                     // 706
    float lr_site_prep;                  // 710
    int16_t lr_planting_use;             // 714
    float lr_planting;                   // 716
    int16_t lr_pct_type;                 // 720
    int16_t lr_pct_use;                  // 722
    float lr_pct;                        // 724
    float lr_brush_removal;              // 728
    int16_t lr_brush_use;                // 732
    int16_t lr_chemical_method;          // 734
    float lr_brushing;                   // 736
    int16_t prune_labour_use[3];         // 740 0 computed, 1 district average, 2 own value
    float labour_rates[18];              // 746 see LABOUR_* below
    int16_t sensitivity;                 // 818
    int16_t summaries;                   // 820
    float pct_age;                       // 822 age of the PCT (the engine writes 822..853, see below)
    uint8_t unused_826[28];              // 826
    LumberPriceRow lumber_prices[8];     //  854
    LogPriceRow log_prices[8];           // 1030
    LumberPriceRow lumber_increases[8];  // 1302 percent per year
    LogPriceRow log_increases[8];        // 1478
};

#pragma pack(pop)

// Indices into EconomicSpecs::silv_costs.
inline constexpr int SILV_PRUNE_FIXED = 0;     // [0..2]
inline constexpr int SILV_PRUNE_HOURLY = 3;    // [3..5]
inline constexpr int SILV_PRUNE_TREES_HA = 6;  // [6..8]
inline constexpr int SILV_PRUNE_TREES_HR = 9;  // [9..11]
inline constexpr int SILV_PRUNE_COST = 12;     // [12..14]
inline constexpr int SILV_FERT_COST = 15;      // [15..19], per fertiliser application
inline constexpr int SILV_TREE_IMPROVEMENT = 20;

// Indices into EconomicSpecs::labour_rates.
inline constexpr int LABOUR_PRUNE_HOURS = 0;  // [0..2]
inline constexpr int LABOUR_PRUNE_JOBS = 3;   // [3..5]
inline constexpr int LABOUR_HARVESTING = 6;   // person-years per 1000 m3
inline constexpr int LABOUR_CT = 7;
inline constexpr int LABOUR_CT_MANUFACTURING = 8;
inline constexpr int LABOUR_MANUFACTURING = 9;
inline constexpr int LABOUR_FERT = 10;  // [10..14], per application
inline constexpr int LABOUR_OTHER = 15;
inline constexpr int LABOUR_OTHER_AGE = 16;
inline constexpr int LABOUR_PCT_INPUT = 17;  // also the engine's DBHg before PCT, below

// Two places of the block are rewritten by the engine on every run:
// +814 (labour_rates[17]) receives the composition-weighted DBHg of the
// table line before pre-commercial thinning, and the 32 bytes from +822
// (pct_age and the following 28 bytes) receive each species' age at the
// pre-commercial thinning as f32[8] (0 without one). pct_age is species 0's
// entry. These accessors read and write those bytes without aliasing faults.
inline constexpr int ECON_OFFSET_DBHG_BEFORE_PCT = 814;
inline constexpr int ECON_OFFSET_SPECIES_PCT_AGE = 822;

float econ_dbhg_before_pct(const EconomicSpecs& econ);
void set_econ_dbhg_before_pct(EconomicSpecs& econ, float value);
// species 0..7; other indices read 0 and write nothing.
float econ_species_pct_age(const EconomicSpecs& econ, int species);
void set_econ_species_pct_age(EconomicSpecs& econ, int species, float value);

static_assert(sizeof(SiteGeography) == 10);
static_assert(offsetof(SiteGeography, region) == 0);
static_assert(offsetof(SiteGeography, district) == 2);
static_assert(offsetof(SiteGeography, bgc_zone) == 4);
static_assert(offsetof(SiteGeography, slope) == 6);
static_assert(sizeof(TreeImprovementRow) == 6);
static_assert(sizeof(LumberPriceRow) == 22);
static_assert(sizeof(LogPriceRow) == 34);
static_assert(std::is_trivially_copyable_v<EconomicSpecs>);
static_assert(sizeof(EconomicSpecs) == 1750);

#define ECON_AT(field, off) static_assert(offsetof(EconomicSpecs, field) == (off), #field)
ECON_AT(dist_ss, 0);
ECON_AT(discount_rate, 4);
ECON_AT(price_increase, 8);
ECON_AT(cost_increase, 12);
ECON_AT(inc_duration, 16);
ECON_AT(base_age, 20);
ECON_AT(use_pct_age, 24);
ECON_AT(survey_cost, 26);
ECON_AT(pct_cost, 30);
ECON_AT(pct_equation, 34);
ECON_AT(prep_cost, 38);
ECON_AT(plant_cost, 42);
ECON_AT(planted, 46);
ECON_AT(thinning, 48);
ECON_AT(thin_to, 50);
ECON_AT(thin_height, 54);
ECON_AT(brush_flag, 58);
ECON_AT(brush_age, 60);
ECON_AT(brush_method, 64);
ECON_AT(man_brush_cost, 66);
ECON_AT(chem_brush_cost, 70);
ECON_AT(chema_brush_cost, 74);
ECON_AT(regen_distavg, 78);
ECON_AT(prune_flag, 82);
ECON_AT(prune_age, 88);
ECON_AT(prune_cost_use, 100);
ECON_AT(silv_costs, 106);
ECON_AT(ti_species, 190);
ECON_AT(ti_current_species, 238);
ECON_AT(harvest_method, 240);
ECON_AT(tot_volume, 242);
ECON_AT(merch, 246);
ECON_AT(tree_volume, 250);
ECON_AT(t2t_coefs, 254);
ECON_AT(t2t_cost, 374);
ECON_AT(t2tct_type, 378);
ECON_AT(t2tct_constant, 380);
ECON_AT(t2tct_volrem, 384);
ECON_AT(t2tct_vpt, 388);
ECON_AT(t2tct_multiplier, 392);
ECON_AT(hcost_method, 396);
ECON_AT(haul_distance, 398);
ECON_AT(tb_cost, 402);
ECON_AT(use_towbarge, 406);
ECON_AT(haul_time, 408);
ECON_AT(interior_tow_cost, 412);
ECON_AT(interior_towing, 416);
ECON_AT(on_highway, 418);
ECON_AT(haul_constant, 420);
ECON_AT(haul_cost, 424);
ECON_AT(devel_cost, 428);
ECON_AT(ctdevel_percent, 432);
ECON_AT(other_cost, 436);
ECON_AT(other_harvest_cost, 440);
ECON_AT(annual_cost, 444);
ECON_AT(other_treat_cost, 448);
ECON_AT(other_treat_age, 452);
ECON_AT(other_treat_name, 456);
ECON_AT(mill_method, 506);
ECON_AT(lrf, 508);
ECON_AT(lrf_row, 512);
ECON_AT(mill_constant_cost, 514);
ECON_AT(mill_cap_cost, 518);
ECON_AT(mill_add_cost, 522);
ECON_AT(mill_add_check, 526);
ECON_AT(unused_530, 530);
ECON_AT(mill_cost, 534);
ECON_AT(milling_const, 538);
ECON_AT(milling_exp, 542);
ECON_AT(use_lumber, 546);
ECON_AT(use_range, 547);
ECON_AT(min_increase, 548);
ECON_AT(max_increase, 552);
ECON_AT(identity_slots, 556);
ECON_AT(code_slots, 588);
ECON_AT(scd_slots, 620);
ECON_AT(species_comp, 652);
ECON_AT(price_species, 684);
ECON_AT(num_species, 686);
ECON_AT(financial, 688);
ECON_AT(property_value, 690);
ECON_AT(mill_rate, 694);
ECON_AT(include_tax, 698);
ECON_AT(labour_flag, 700);
ECON_AT(total_area, 702);
ECON_AT(lr_survey, 706);
ECON_AT(lr_site_prep, 710);
ECON_AT(lr_planting_use, 714);
ECON_AT(lr_planting, 716);
ECON_AT(lr_pct_type, 720);
ECON_AT(lr_pct_use, 722);
ECON_AT(lr_pct, 724);
ECON_AT(lr_brush_removal, 728);
ECON_AT(lr_brush_use, 732);
ECON_AT(lr_chemical_method, 734);
ECON_AT(lr_brushing, 736);
ECON_AT(prune_labour_use, 740);
ECON_AT(labour_rates, 746);
ECON_AT(sensitivity, 818);
ECON_AT(summaries, 820);
ECON_AT(pct_age, 822);
ECON_AT(unused_826, 826);
ECON_AT(lumber_prices, 854);
ECON_AT(log_prices, 1030);
ECON_AT(lumber_increases, 1302);
ECON_AT(log_increases, 1478);
#undef ECON_AT
static_assert(offsetof(EconomicSpecs, silv_costs) + 4 * SILV_FERT_COST == 166);
static_assert(offsetof(EconomicSpecs, silv_costs) + 4 * SILV_TREE_IMPROVEMENT == 186);
static_assert(offsetof(EconomicSpecs, labour_rates) + 4 * LABOUR_HARVESTING == 770);
static_assert(offsetof(EconomicSpecs, labour_rates) + 4 * LABOUR_FERT == 786);
static_assert(offsetof(EconomicSpecs, labour_rates) + 4 * LABOUR_OTHER == 806);
static_assert(offsetof(EconomicSpecs, labour_rates) + 4 * LABOUR_PCT_INPUT == ECON_OFFSET_DBHG_BEFORE_PCT);

// ---------------------------------------------------------------------------
// Result buffers (memory only; the owner allocates them once per document).

inline constexpr int ECON_RESULT_ROWS = 301;  // output rows plus the commercial-thinning row
inline constexpr int ECON_SV_SERIES = 11;

// Indices of the site-value series (EconomicResults::site_value).
inline constexpr int SV_BASE = 0;
inline constexpr int SV_DISCOUNT_UP = 1;    // discount rate + 1 point
inline constexpr int SV_DISCOUNT_DOWN = 2;  // discount rate - 1 point
inline constexpr int SV_REVENUE_UP = 3;     // +10 %
inline constexpr int SV_REVENUE_DOWN = 4;
inline constexpr int SV_COSTS_UP = 5;
inline constexpr int SV_COSTS_DOWN = 6;
inline constexpr int SV_REGEN_UP = 7;
inline constexpr int SV_REGEN_DOWN = 8;
inline constexpr int SV_SILV_UP = 9;
inline constexpr int SV_SILV_DOWN = 10;

// The eight result series of the economic analysis, indexed by output row.
// Slot numbers of the series: 0 revenue, 1 harvest_cost, 2 npv,
// 3 site_value (eleven series), 4 t2t_cost, 5 haul_cost, 6 milling_cost,
// 7 revenue_per_m3.
struct EconomicResults {
    float revenue[ECON_RESULT_ROWS];                     // 0 harvest revenue, $/ha
    float harvest_cost[ECON_RESULT_ROWS];                // 1 $/m3 harvested
    float npv[ECON_RESULT_ROWS];                         // 2 net present value from the base age, $/ha
    float site_value[ECON_SV_SERIES][ECON_RESULT_ROWS];  // 3 site value and its sensitivity variants
    float t2t_cost[ECON_RESULT_ROWS];                    // 4 tree-to-truck, $/ha
    float haul_cost[ECON_RESULT_ROWS];                   // 5 $/ha
    float milling_cost[ECON_RESULT_ROWS];                // 6 $/ha
    float revenue_per_m3[ECON_RESULT_ROWS];              // 7 $/m3

    // The series of slot 0..7 other than 3 (null for 3 and out of range).
    float* slot(int s) noexcept;
    const float* slot(int s) const noexcept;
};

inline constexpr int JOBS_RESULT_ROWS = 300;
inline constexpr int JOBS_SILVICULTURE = 0;
inline constexpr int JOBS_HARVEST = 1;  // harvest and manufacturing

// Labour results by output row, person-days per hectare.
struct JobsResults {
    float series[2][JOBS_RESULT_ROWS];  // [JOBS_SILVICULTURE], [JOBS_HARVEST]
};

static_assert(std::is_trivially_copyable_v<EconomicResults>);
static_assert(std::is_trivially_copyable_v<JobsResults>);
