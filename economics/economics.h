/*
 * economics.h - the economics library: net present value, site value,
 * harvest revenue and the regional cost models, with their default price
 * and cost tables and the species-composition globals that the haul and
 * truck cost models read.
 *
 * Every function is a flat C function returning float; records are passed
 * by read-only pointer. No function throws, keeps state or reports errors:
 * inputs outside the tables (a region or district past 9, more than 8
 * species, more than 5 fertiliser applications, a zero divisor) give a
 * defined value instead of reading outside a table.
 *
 * Units: money in dollars, areas per hectare, volumes in m3 unless board
 * feet are named, ages in years, slope in percent.
 */
#ifndef ECONOMICS_H
#define ECONOMICS_H

#if defined(_WIN32)
#if defined(ECON_BUILDING_LIBRARY)
#define ECON_API __declspec(dllexport)
#else
#define ECON_API __declspec(dllimport)
#endif
#else
#define ECON_API __attribute__((visibility("default")))
#endif

/* Sizes of the tables and records. */
#define ECON_MAX_SPECIES     8  /* species rows of a stand */
#define ECON_MAX_FERT_APPS   5  /* fertiliser applications of a regime */
#define ECON_LUMBER_COLS     5  /* chips and four lumber dimensions */
#define ECON_LOG_GRADES      8  /* D, F, H, I, J, U, X, Y */
#define ECON_REGIONS         10 /* rows of the regional tables (0..5 used) */
#define ECON_DISTRICTS       10 /* columns of the regional tables */
#define ECON_HARVEST_METHODS 5  /* ground, cable, helicopter, horse, constant */
#define ECON_PRICE_ROWS      20 /* 19 species codes and an empty row */

/* Harvest methods: rows of ECON_t2t_coefs. */
#define ECON_HARVEST_GROUND     0
#define ECON_HARVEST_CABLE      1
#define ECON_HARVEST_HELICOPTER 2
#define ECON_HARVEST_HORSE      3
#define ECON_HARVEST_CONSTANT   4

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* Lumber volumes and prices of up to 8 species. The columns of Volumes are
 * not those of Prices: Volumes[s][0] is the chip volume and [1..4] the board
 * feet of 2x4, 2x6, 2x8, 2x10; Prices[s][0..3] are $/MBF of 2x4..2x10 and
 * Prices[s][4] the chip price. Increases (percent a year) follow Prices. */
typedef struct ECON_HarvestLumberParms {
    float Volumes[ECON_MAX_SPECIES][ECON_LUMBER_COLS];
    float Prices[ECON_MAX_SPECIES][ECON_LUMBER_COLS];
    float Increases[ECON_MAX_SPECIES][ECON_LUMBER_COLS];
} ECON_HarvestLumberParms;

/* Log volumes (m3/ha), prices ($/m3) and increases (percent a year) by
 * grade D, F, H, I, J, U, X, Y (index 0..7); only H..Y earn revenue. */
typedef struct ECON_HarvestLogParms {
    float Volumes[ECON_MAX_SPECIES][ECON_LOG_GRADES];
    float Prices[ECON_MAX_SPECIES][ECON_LOG_GRADES];
    float Increases[ECON_MAX_SPECIES][ECON_LOG_GRADES];
} ECON_HarvestLogParms;

/* Tree-to-truck coefficients: row = harvest method; column 0 the method's
 * intercept (the whole cost for methods 2..4), columns 1..5 the
 * coefficients of methods 0 and 1. The caller fills column 0 from
 * ECON_GetTruckConstant and columns 1..5 from ECON_def_t2t_coefs[m][0..4]. */
typedef struct tagt2t_coefs {
    float coefs[ECON_HARVEST_METHODS][6];
} ECON_t2t_coefs;

/* A row of a lumber price table: zero-padded code, $/MBF of 2x4, 2x6, 2x8,
 * 2x10, then chips. */
typedef struct tagspecies_lumberprice {
    char code[10];
    float price[ECON_LUMBER_COLS];
} ECON_species_lumberprice;

/* A row of a log price table: zero-padded code, $/m3 of grades D..Y. */
typedef struct tagspecies_logprice {
    char code[4];
    float price[ECON_LOG_GRADES];
} ECON_species_logprice;

/* A species of the current stand: upper-case code (NUL-terminated when
 * shorter than 5) and its share of the stand in percent. */
typedef struct tag_comp {
    char code[5];
    float comp;
} ECON_species_composition;

#pragma pack(pop)

/* ---- Species-composition globals (zero at load) --------------------------
 * The caller fills ECON_numspec and the first ECON_numspec rows of
 * ECON_species_comp before calling ECON_CalculateTruckCost, ECON_CalcT2TCT
 * or ECON_CalculateHaulCost; no other function reads them. A count outside
 * 0..8 is read as the nearest bound. */
ECON_API extern int ECON_numspec;
ECON_API extern ECON_species_composition ECON_species_comp[ECON_MAX_SPECIES];

/* ---- Default tables ------------------------------------------------------
 * Regional tables are indexed [region][district]; rows 6..9 and the
 * districts a region does not have are zero. Region 5 and district 6 of
 * region 4 are the coastal locations. Costs are $/ha. */
ECON_API extern const float ECON_def_other_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_devel_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_prep_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_rep_pct_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_fert_costs[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_pct_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_plant_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_man_brush_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_chem_brush_cost[ECON_REGIONS][ECON_DISTRICTS];
ECON_API extern const float ECON_def_chema_brush_cost[ECON_REGIONS][ECON_DISTRICTS];
/* Default biogeoclimatic zone index of each location: the position of the
 * zone code in AT, BG, BWBS, CDF, CWH, ESSF, ICH, IDF, MH, MS, PP, SBPS,
 * SBS, SWB (0..13). */
ECON_API extern const int ECON_def_bgcz[ECON_REGIONS][ECON_DISTRICTS];
/* Survey cost by region, $/ha. */
ECON_API extern const float ECON_def_survey_costs[ECON_REGIONS];
/* Tree-to-truck coefficients 1..5 by harvest method (rows 2..4 zero). */
ECON_API extern const float ECON_def_t2t_coefs[ECON_HARVEST_METHODS][5];
/* Pruning: cost of a lift by region ($/ha), labour of a lift by region
 * (person-days/ha), and trees pruned per hour by lift. */
ECON_API extern const float ECON_def_pruning_cost[ECON_REGIONS];
ECON_API extern const float ECON_def_pruning_lr[ECON_REGIONS];
ECON_API extern const float ECON_def_pruning_hr[3];
/* Species price tables; each has its own row order of the 19 codes, so a
 * species' row is found by the code column of the table being read. The
 * last row has an empty code and zero prices. */
ECON_API extern const ECON_species_lumberprice ECON_def_lumberprices[ECON_PRICE_ROWS];
ECON_API extern const ECON_species_logprice ECON_def_logprices[ECON_PRICE_ROWS];
ECON_API extern const ECON_species_lumberprice ECON_def_lumberincrease[ECON_PRICE_ROWS];
ECON_API extern const ECON_species_logprice ECON_def_logincrease[ECON_PRICE_ROWS];

/* ---- Net present value, site value, revenue and harvest costs ------------ */

/* Net present value ($/ha) of one regime harvested at AGE, seen from the
 * analysis base age aby; r is a fraction. Treatments before aby are sunk.
 * fert_age and fert_cost hold num_fert_apps (at most 5) entries. */
ECON_API float ECON_CalculateNPV(float r, float hnr, float aby, float AGE, float CT_H, float CT_Age, float plant_cost,
                                 float prep_cost, float survey_costs, float space_age, float pct_cost, float brush_age,
                                 float brush_cost, float prune1_age, float prune1_cost, float prune2_age,
                                 float prune2_cost, float prune3_age, float prune3_cost, short num_fert_apps,
                                 const float* fert_age, const float* fert_cost, float other_treat_age,
                                 float other_treat_cost, float annual_cost, short financial, float mill_rate,
                                 float property_value, float regen_mod, float silvic_mod);

/* Site value ($/ha) of an endless series of the regime; temp is
 * (1 + r)^AGE - 1 and npv the regime's ECON_CalculateNPV. With aby > 0 the
 * result is npv plus the site value discounted to aby. */
ECON_API float ECON_CalculateSV(float r, float hnr, float aby, float AGE, float CT_H, float CT_Age, float plant_cost,
                                float prep_cost, float survey_costs, float space_age, float pct_cost, float brush_age,
                                float brush_cost, float prune1_age, float prune1_cost, float prune2_age,
                                float prune2_cost, float prune3_age, float prune3_cost, short num_fert_apps,
                                const float* fert_age, const float* fert_cost, float other_treat_age,
                                float other_treat_cost, float annual_cost, short financial, float mill_rate,
                                float property_value, float temp, float npv, float regen_mod, float silvic_mod);

/* Harvest revenue ($/ha) from lumber and/or log volumes; either record may
 * be null. use_range selects the per-product increases (percent) over the
 * common price_increase (fraction). */
ECON_API float ECON_CalculateHarvestRevenue(short use_range, short num_species,
                                            const ECON_HarvestLumberParms* lumber_parms,
                                            const ECON_HarvestLogParms* log_parms, float price_increase,
                                            float revenue_age);

/* Harvest cost ($/ha) of a commercial thinning. */
ECON_API float ECON_CalculateCommercialThinningHarvestCosts(float ct_adjust, float devel_cost, float ctdevel_percent,
                                                            float truck_cost, float haul_cost, float mill_cost,
                                                            float merch_vol_value, float cost_inc, float revenue_age);

/* Harvest cost ($/ha) of the final harvest. */
ECON_API float ECON_CalculateTotalHarvestCosts(float ct_height, float devel_cost, float ctdevel_percent,
                                               float other_cost, float truck_cost, float haul_cost, float mill_cost,
                                               float other_harvest_cost, float merch_vol_value, float cost_inc,
                                               float revenue_age);

/* ---- Cost models --------------------------------------------------------- */

/* Constant of the interior haul equation ($/m3). */
ECON_API float ECON_InteriorHaulConst(short region, short district, short on_highway);

/* Intercept of the tree-to-truck equation of a harvest method ($/m3). */
ECON_API float ECON_GetTruckConstant(short region, short district, short bgczone, short method);

/* Coastal towing or barging cost ($/m3); 0 for interior locations. */
ECON_API float ECON_CoastalHaulTow(short region, short district);

/* Pre-commercial thinning cost ($/ha), rounded to whole dollars except the
 * user's own value (pct_equation above 2). */
ECON_API float ECON_CalculatePCT(short region, short district, float pct_equation, float slope, float stems_rem,
                                 short coastal, short thin, float old_cost);

/* Planting cost ($/ha); method 2 returns the user's value old_pct_cost. */
ECON_API float ECON_CalculatePlant(short region, short district, int method, float stand_per_hec, float slope,
                                   float old_pct_cost);

/* Tree-to-truck cost ($/m3); reads the composition globals (method 1). */
ECON_API float ECON_CalculateTruckCost(const ECON_t2t_coefs* t2t_coefs, short harvest, float slope, float dist_ss,
                                       float tot_volume, float tree_volume, float merch);

/* Haul cost ($/m3): method 0 coastal, 1 interior; reads the composition
 * globals (interior). */
ECON_API float ECON_CalculateHaulCost(int hcost_method, float distance, float tb_cost, int use_towbarge, int on_highway,
                                      float constant, float time);

/* Milling cost ($/MBF), capped at 500. */
ECON_API float ECON_CalcMill(int method, float lrf, float cap_cost, float milling_const, float milling_exp,
                             int add_check, float add_cost, float constant_cost);

/* Tree-to-truck cost of a commercial thinning ($/m3), grown by cost_inc
 * over at most inc_duration years; reads the composition globals. */
ECON_API float ECON_CalcT2TCT(const ECON_t2t_coefs* coefs, short harvest, float slope, float dist_ss, float vol_removed,
                              float stems_removed, float age, float aby, float inc_duration, float cost_inc);

/* Extra tree-to-truck cost per m3 of a commercial thinning. */
ECON_API float ECON_CalcCTAdjust(float t2t_cost, float vol_removed, float stems_removed, float tot_volume,
                                 short t2tct_type, float t2tct_constant, float t2tct_volrem, float t2tct_vpt,
                                 float t2tct_multiplier);

/* Cost of one pruning lift ($/ha): use 0 the work model, 1 the regional
 * default, otherwise oldvalue. */
ECON_API float ECON_CalculatePruneCost(short region, float fixed_cost, float treesha, float treeshr, float hourly_cost,
                                       short use, float oldvalue);

/* Labour of one pruning lift (person-days/ha): use 0 the work model, 1 the
 * regional default, otherwise oldvalue. */
ECON_API float ECON_CalculatePruneLR(short region, float treesha, float treeshr, float work_hours, short use,
                                     float oldvalue);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>
static_assert(sizeof(ECON_HarvestLumberParms) == 480, "ECON_HarvestLumberParms is 480 bytes");
static_assert(sizeof(ECON_HarvestLogParms) == 768, "ECON_HarvestLogParms is 768 bytes");
static_assert(sizeof(ECON_t2t_coefs) == 120, "ECON_t2t_coefs is 120 bytes");
static_assert(sizeof(ECON_species_lumberprice) == 30, "ECON_species_lumberprice is 30 bytes");
static_assert(sizeof(ECON_species_logprice) == 36, "ECON_species_logprice is 36 bytes");
static_assert(sizeof(ECON_species_composition) == 9, "ECON_species_composition is 9 bytes");
static_assert(offsetof(ECON_HarvestLumberParms, Prices) == 160, "lumber prices at 160");
static_assert(offsetof(ECON_HarvestLumberParms, Increases) == 320, "lumber increases at 320");
static_assert(offsetof(ECON_HarvestLogParms, Prices) == 256, "log prices at 256");
static_assert(offsetof(ECON_HarvestLogParms, Increases) == 512, "log increases at 512");
static_assert(offsetof(ECON_species_lumberprice, price) == 10, "lumber price at 10");
static_assert(offsetof(ECON_species_logprice, price) == 4, "log price at 4");
static_assert(offsetof(ECON_species_composition, comp) == 5, "composition percent at 5");
#endif

#endif /* ECONOMICS_H */
