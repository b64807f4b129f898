// Regional cost models and the default price and cost tables (pruning has
// its own module).
//
// Region and district are the row and column of the regional tables:
// regions 0..5 are in use with 5, 7, 7, 8, 7 and 9 districts; every other
// cell is zero. A region or district outside 0..9 reads as zero rather than
// past the tables.

#include "economics.h"

#include <cmath>
#include <cstring>

extern "C" {

ECON_API int ECON_numspec = 0;
ECON_API ECON_species_composition ECON_species_comp[ECON_MAX_SPECIES] = {};

// ---- Regional cost tables ($/ha) -------------------------------------------

const float ECON_def_other_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {1676, 1944, 1717, 1922, 1922},
    {3653, 2854, 4540, 2681, 3221, 3666, 3045},
    {3672, 2887, 2807, 4728, 3286, 3830, 4355},
    {3343, 4117, 3033, 3449, 3347, 3132, 3165, 2902},
    {3819, 3605, 5095, 3536, 3114, 3293, 7311},
    {7374, 7374, 7374, 7311, 7374, 7311, 7311, 7374, 7374},
};

const float ECON_def_devel_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {800, 1000, 850, 800, 750},
    {2650, 1300, 3550, 2200, 1750, 2200, 1650},
    {2550, 900, 2550, 6250, 2550, 2400, 8000},
    {1150, 800, 1350, 800, 800, 1550, 800, 800},
    {1750, 5500, 4250, 2600, 800, 2050, 7620},
    {7620, 7620, 7620, 7620, 7620, 7620, 7620, 7620, 7620},
};

const float ECON_def_prep_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {140, 400, 425, 350, 175},           {675, 555, 385, 600, 375, 470, 615},
    {1060, 390, 155, 670, 65, 740, 670}, {610, 625, 460, 330, 600, 485, 760, 215},
    {430, 430, 480, 390, 325, 415, 300}, {740, 480, 640, 1500, 640, 1500, 1160, 860, 720},
};

// Replacement PCT cost by location: exported with the other defaults,
// although no model here and no caller reads it at present.
const float ECON_def_rep_pct_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {68, 572, 155, 256, 266},
    {539, 414, 486, 457, 295, 660, 565},
    {268, 167, 285, 579, 277, 730, 492},
    {313, 515, 326, 315, 835, 434, 465, 271},
    {328, 675, 376, 564, 129, 487, 960},
    {812, 225, 591, 1690, 433, 761, 1044, 538, 480},
};

const float ECON_def_fert_costs[ECON_REGIONS][ECON_DISTRICTS] = {
    {300, 300, 300, 300, 300},           {300, 300, 300, 300, 300, 300, 300},
    {300, 300, 300, 300, 300, 300, 300}, {300, 300, 300, 300, 300, 300, 300, 300},
    {300, 300, 300, 300, 300, 300, 200}, {200, 200, 200, 200, 200, 200, 200, 200, 200},
};

const float ECON_def_pct_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {425, 1200, 520, 425, 480},
    {540, 1500, 775, 1100, 770, 710, 710},
    {620, 540, 500, 800, 670, 430, 800},
    {560, 560, 560, 560, 560, 560, 560, 560},
    {1000, 1000, 640, 750, 1000, 830, 1000},
    {1200, 1070, 380, 1900, 380, 1500, 1140, 640, 1560},
};

const float ECON_def_plant_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {360, 405, 240, 195, 315},           {390, 320, 350, 455, 310, 505, 355},
    {340, 515, 355, 725, 670, 510, 725}, {450, 645, 330, 450, 445, 440, 690, 375},
    {445, 445, 415, 415, 380, 340, 980}, {615, 560, 800, 1345, 800, 1130, 910, 520, 515},
};

const float ECON_def_man_brush_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {380, 610, 485, 225, 575},
    {580, 400, 875, 685, 610, 590, 410},
    {525, 525, 570, 430, 570, 650, 430},
    {630, 1270, 510, 660, 780, 700, 775, 600},
    {640, 640, 620, 570, 370, 610, 1110},
    {510, 640, 640, 1175, 640, 700, 1370, 820, 810},
};

// Chemical (ground) brushing: one cost per region in every district it has.
const float ECON_def_chem_brush_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {600, 600, 600, 600, 600},           {540, 540, 540, 540, 540, 540, 540},
    {700, 700, 700, 700, 700, 700, 700}, {1025, 1025, 1025, 1025, 1025, 1025, 1025, 1025},
    {600, 600, 600, 600, 600, 600, 600}, {640, 640, 640, 640, 640, 640, 640, 640, 640},
};

// Chemical aerial brushing: 280 everywhere.
const float ECON_def_chema_brush_cost[ECON_REGIONS][ECON_DISTRICTS] = {
    {280, 280, 280, 280, 280},           {280, 280, 280, 280, 280, 280, 280},
    {280, 280, 280, 280, 280, 280, 280}, {280, 280, 280, 280, 280, 280, 280, 280},
    {280, 280, 280, 280, 280, 280, 280}, {280, 280, 280, 280, 280, 280, 280, 280, 280},
};

// Default biogeoclimatic zone index of each location (6 is ICH).
const int ECON_def_bgcz[ECON_REGIONS][ECON_DISTRICTS] = {
    {11, 6, 11, 7, 7},         {6, 7, 7, 7, 7, 6, 7},       {6, 6, 5, 6, 5, 6, 5}, {2, 2, 12, 2, 12, 12, 5, 12},
    {12, 13, 4, 6, 12, 12, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4},
};

const float ECON_def_survey_costs[ECON_REGIONS] = {19, 16, 20, 15, 17, 26};

// Coefficients 1..5 of the ground skidding and cable yarding equations.
const float ECON_def_t2t_coefs[ECON_HARVEST_METHODS][5] = {
    {6.15f, 4.76f, 7.07f, 23.43f, 1.82f},
    {13.16f, 8.17f, 5.84f, 1.09f, 3.62f},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
};

// ---- Species price tables --------------------------------------------------
// Each table keeps its own row order; callers search by code.

const ECON_species_lumberprice ECON_def_lumberprices[ECON_PRICE_ROWS] = {
    {"FDC", {522, 529, 527, 627, 110}}, {"PLI", {431, 422, 429, 514, 110}},
    {"HWC", {481, 477, 485, 563, 110}}, {"HWI", {431, 422, 429, 514, 110}},
    {"SS", {431, 422, 429, 514, 110}},  {"CWC", {565, 565, 733, 733, 15}},
    {"SW", {431, 422, 429, 514, 110}},  {"DR", {431, 422, 429, 514, 110}},
    {"EP", {431, 422, 429, 514, 110}},  {"AT", {431, 422, 429, 514, 110}},
    {"FDI", {498, 507, 511, 625, 110}}, {"PW", {498, 507, 511, 625, 110}},
    {"PY", {498, 507, 511, 625, 110}},  {"LW", {498, 507, 511, 625, 110}},
    {"SE", {431, 422, 429, 514, 110}},  {"BL", {431, 422, 429, 514, 110}},
    {"HM", {481, 477, 485, 563, 110}},  {"BA", {481, 477, 485, 563, 110}},
    {"CWI", {565, 565, 733, 733, 15}},  {"", {0, 0, 0, 0, 0}},
};

// The broadleaf grades (DR, AT, EP) rise in price towards the lower grades:
// they are size classes of hardwood logs, and kept as published.
const ECON_species_logprice ECON_def_logprices[ECON_PRICE_ROWS] = {
    {"FDC", {559, 348, 165, 123, 94, 58, 47, 42}},     {"PLI", {117, 111, 82, 61, 64, 40, 41, 40}},
    {"HWC", {260, 181, 113, 91, 69, 55, 53, 52}},      {"HWI", {260, 181, 113, 91, 69, 55, 53, 52}},
    {"SS", {558, 459, 179, 134, 72, 61, 48, 44}},      {"CWC", {261, 219, 150, 114, 100, 54, 40, 23}},
    {"SW", {558, 459, 179, 134, 72, 61, 48, 44}},      {"DR", {558, 459, 40, 57.5f, 100, 130, 170, 170}},
    {"AT", {558, 459, 40, 57.5f, 100, 130, 170, 170}}, {"EP", {558, 459, 40, 57.5f, 100, 130, 170, 170}},
    {"FDI", {559, 348, 165, 123, 94, 58, 47, 42}},     {"PW", {559, 348, 165, 123, 94, 50, 47, 42}},
    {"PY", {559, 348, 165, 123, 94, 58, 47, 42}},      {"LW", {559, 348, 165, 123, 94, 58, 47, 42}},
    {"BA", {260, 181, 113, 91, 69, 55, 53, 52}},       {"HM", {260, 181, 113, 91, 69, 55, 53, 52}},
    {"SE", {558, 459, 179, 134, 72, 61, 48, 44}},      {"BL", {260, 181, 113, 91, 69, 55, 53, 52}},
    {"CWI", {261, 219, 150, 114, 100, 54, 40, 23}},    {"", {0, 0, 0, 0, 0, 0, 0, 0}},
};

const ECON_species_lumberprice ECON_def_lumberincrease[ECON_PRICE_ROWS] = {
    {"FDC", {}}, {"PLI", {}}, {"HWC", {}}, {"HWI", {}}, {"SS", {}},  {"CWC", {}}, {"SW", {}},
    {"DR", {}},  {"AT", {}},  {"EP", {}},  {"FDI", {}}, {"PW", {}},  {"PY", {}},  {"LW", {}},
    {"HM", {}},  {"BA", {}},  {"SE", {}},  {"BL", {}},  {"CWI", {}}, {"", {}},
};

const ECON_species_logprice ECON_def_logincrease[ECON_PRICE_ROWS] = {
    {"FDC", {}}, {"PLI", {}}, {"HWC", {}}, {"HWI", {}}, {"SS", {}},  {"CWC", {}}, {"SW", {}},
    {"DR", {}},  {"AT", {}},  {"EP", {}},  {"FDI", {}}, {"PW", {}},  {"PY", {}},  {"LW", {}},
    {"HM", {}},  {"BA", {}},  {"SE", {}},  {"BL", {}},  {"CWI", {}}, {"", {}},
};

}  // extern "C"

namespace {

bool inTable(short region, short district) {
    return region >= 0 && region < ECON_REGIONS && district >= 0 && district < ECON_DISTRICTS;
}

float regional(const float (&table)[ECON_REGIONS][ECON_DISTRICTS], short region, short district) {
    return inTable(region, district) ? table[region][district] : 0.0f;
}

// Rows of the composition globals in use, held to the size of the table.
int compositionRows() {
    if (ECON_numspec <= 0) return 0;
    return ECON_numspec > ECON_MAX_SPECIES ? ECON_MAX_SPECIES : ECON_numspec;
}

// Species codes are compared on a fixed number of leading characters,
// case-sensitive, so that one entry stands for every code with that start.
bool codeStarts(const char (&code)[5], const char* prefix, size_t length) {
    return std::strncmp(code, prefix, length) == 0;
}

bool isCedar(const char (&code)[5]) { return codeStarts(code, "CWC", 3) || codeStarts(code, "CWI", 3); }

bool isHemlock(const char (&code)[5]) {
    return codeStarts(code, "HM", 2) || codeStarts(code, "HWI", 3) || codeStarts(code, "HWC", 3);
}

bool isSpruceOrBroadleaf(const char (&code)[5]) {
    static const char* const prefixes[] = {"SW", "DR", "AT", "EP", "SE", "SS"};
    for (const char* p : prefixes)
        if (codeStarts(code, p, 2)) return true;
    return false;
}

}  // namespace

extern "C" {

ECON_API float ECON_InteriorHaulConst(short region, short district, short on_highway) {
    if (on_highway != 0) {
        if (region == 1) return -0.13f;
        if (region == 3 && district != 0 && district != 1 && district != 3) return -0.48f;
        return 0.12f;
    }
    switch (region) {
        case 0: return 1.36f;
        case 1: return 1.13f;
        case 2: return 1.26f;
        default: return 0.54f;
    }
}

ECON_API float ECON_CoastalHaulTow(short region, short district) {
    static const float region5[9] = {1.98f, 1.4f, 0.69f, 7.35f, 1.06f, 2.74f, 10.24f, 0.75f, 1.26f};
    if (region == 5 && district >= 0 && district < 9) return region5[district];
    if (region == 4 && district == 6) return 9.19f;
    return 0.0f;
}

ECON_API float ECON_GetTruckConstant(short region, short district, short bgczone, short method) {
    const bool region3Main = region == 3 && (district == 0 || district == 1 || district == 3);

    if (method == ECON_HARVEST_GROUND) {
        // Columns: zone 2, 5, 6, 7, 9, 11, any other zone.
        static const float rows[6][7] = {
            {17.2f, 18.97f, 18.98f, 17.04f, 17.5f, 14.73f, 15.9f},     // region 0
            {16.68f, 18.45f, 18.46f, 16.52f, 16.98f, 14.12f, 15.38f},  // region 1
            {16.3f, 18.07f, 18.08f, 16.14f, 16.6f, 13.83f, 15.0f},     // region 3, d 0/1/3
            {15.9f, 17.67f, 17.68f, 15.74f, 16.2f, 13.43f, 14.6f},     // region 3, others
            {15.6f, 17.37f, 17.38f, 15.44f, 15.9f, 13.13f, 14.3f},     // region 4
            {18.47f, 20.24f, 20.25f, 18.31f, 18.77f, 16.0f, 17.17f},   // 2, 5 and others
        };
        int row;
        switch (region) {
            case 0: row = 0; break;
            case 1: row = 1; break;
            case 3: row = region3Main ? 2 : 3; break;
            case 4: row = 4; break;
            default: row = 5; break;
        }
        int col;
        switch (bgczone) {
            case 2: col = 0; break;
            case 5: col = 1; break;
            case 6: col = 2; break;
            case 7: col = 3; break;
            case 9: col = 4; break;
            case 11: col = 5; break;
            default: col = 6; break;
        }
        return rows[row][col];
    }

    if (method == ECON_HARVEST_CABLE) {
        // Columns: zones 4 and 8, zone 5, zone 6, zone 9, any other zone.
        // The row of region 3 outside districts 0, 1 and 3 repeats figures
        // of the ground skidding table after its first column; it is kept as
        // published, since stored stands were costed with it.
        static const float rows[5][5] = {
            {29.71f, 28.92f, 29.06f, 30.16f, 25.73f},  // region 1
            {33.31f, 32.52f, 32.66f, 33.76f, 29.33f},  // region 2
            {32.96f, 16.98f, 18.46f, 16.52f, 15.38f},  // region 3, other districts
            {33.77f, 32.98f, 33.12f, 34.22f, 29.79f},  // region 4
            {31.08f, 30.29f, 30.43f, 31.53f, 27.1f},   // 0, 3 (d 0/1/3), 5, others
        };
        int row;
        switch (region) {
            case 1: row = 0; break;
            case 2: row = 1; break;
            case 3: row = region3Main ? 4 : 2; break;
            case 4: row = 3; break;
            default: row = 4; break;
        }
        int col;
        switch (bgczone) {
            case 4:
            case 8: col = 0; break;
            case 5: col = 1; break;
            case 6: col = 2; break;
            case 9: col = 3; break;
            default: col = 4; break;
        }
        return rows[row][col];
    }

    if (method == ECON_HARVEST_HELICOPTER) return 70.0f;
    if (method == ECON_HARVEST_HORSE) return 26.5f;
    return 50.0f;
}

ECON_API float ECON_CalculatePCT(short region, short district, float pct_equation, float slope, float stems_rem,
                                 short coastal, short thin, float old_cost) {
    // The order of the tests matters: no thinning beats the user's value.
    if (thin == 0) return 0.0f;
    if (pct_equation > 2.0f) return old_cost;

    double cost;
    if (thin == 2) {
        cost = regional(ECON_def_pct_cost, region, district);
    } else if (pct_equation == 0.0f) {
        cost = ((coastal != 0 ? 291.33 : 238.41) + 11.54 * slope + 0.0365 * stems_rem) * 1.1;
    } else if (pct_equation == 1.0f) {
        const double s = slope < 1.0f ? 1.0 : static_cast<double>(slope);
        const double stems = stems_rem > 0.0f ? static_cast<double>(stems_rem) : 0.0;
        const double slopeExponent = 0.0353;  // not a unit factor: the thinning cost model's fitted exponent
        cost = (coastal != 0 ? 18.19 : 15.73) * std::pow(s, slopeExponent) * std::pow(stems, 0.411) * 1.1;
    } else {
        cost = regional(ECON_def_pct_cost, region, district);
    }
    return static_cast<float>(std::floor(cost + 0.5));
}

ECON_API float ECON_CalculatePlant(short region, short district, int method, float stand_per_hec, float slope,
                                   float old_pct_cost) {
    // old_pct_cost carries the user's own planting cost.
    if (method == 2) return old_pct_cost;
    if (method == 0) return static_cast<float>((32.5 + 0.3196 * stand_per_hec + 2.483 * slope) * 1.1);
    return regional(ECON_def_plant_cost, region, district);
}

ECON_API float ECON_CalculateTruckCost(const ECON_t2t_coefs* t2t_coefs, short harvest, float slope, float dist_ss,
                                       float tot_volume, float tree_volume, float merch) {
    (void)merch;  // part of the interface, not of the models
    if (!t2t_coefs) return 0.0f;
    // The coefficients often sit inside a packed stand record at an odd
    // address; work on an aligned copy.
    float c[ECON_HARVEST_METHODS][6];
    std::memcpy(c, t2t_coefs->coefs, sizeof c);

    // Helicopter, horse and constant-cost logging cost their intercept; a
    // method outside the table is costed as constant cost.
    if (harvest < ECON_HARVEST_GROUND || harvest > ECON_HARVEST_CONSTANT) harvest = ECON_HARVEST_CONSTANT;
    if (harvest >= ECON_HARVEST_HELICOPTER) return c[harvest][0];

    // Distance to the support centre beyond 100 km.
    const float e = dist_ss > 100.0f ? dist_ss - 100.0f : 0.0f;

    float cost;
    if (harvest == ECON_HARVEST_GROUND) {
        float z = 0.0f;
        float v = 0.0f;
        if (tree_volume < 0.3f) {  // small trees
            z = 1.0f;
            v = tree_volume;
        }
        cost = c[0][0];
        cost += 0.01f * c[0][1] * slope;
        cost -= 0.001f * c[0][2] * tot_volume;
        cost += c[0][3] * z;
        cost += 0.01f * c[0][5] * e;
        cost -= c[0][4] * v;
    } else {
        cost = c[1][0];
        cost += 0.01f * c[1][1] * slope;
        cost -= 0.001f * c[1][2] * tot_volume;
        cost -= c[1][3] * tree_volume;
        cost += 0.01f * c[1][5] * e;
        cost += c[1][4] * tree_volume * tree_volume;
        const int rows = compositionRows();
        for (int k = 0; k < rows; ++k)
            if (codeStarts(ECON_species_comp[k].code, "PL", 2)) cost += 0.01f * ECON_species_comp[k].comp * 5.42f;
    }

    if (tree_volume < 0.2f) cost += 2.61f - 13.063f * tree_volume;
    if (cost < 5.0f) cost = 5.0f;
    return cost;
}

ECON_API float ECON_CalculateHaulCost(int hcost_method, float distance, float tb_cost, int use_towbarge, int on_highway,
                                      float constant, float time) {
    float cost;
    if (hcost_method == 0) {  // coastal
        const float d = distance > 180.0f ? 180.0f : distance;
        cost = d == 0.0f ? 0.0f : 0.121f * d + 3.406f;
    } else if (hcost_method == 1) {  // interior
        if (time == 0.0f) {
            cost = 0.0f;
        } else {
            const int rows = compositionRows();
            if (on_highway != 0) {
                cost = constant + 2.02f * time;
                for (int i = 0; i < rows; ++i) {
                    const ECON_species_composition& row = ECON_species_comp[i];
                    const float k = 0.01f * row.comp;
                    if (isCedar(row.code))
                        cost -= k * 1.01f;
                    else if (isHemlock(row.code))
                        cost += k * 2.24f;
                    else if (codeStarts(row.code, "LW", 2))
                        cost += k * 1.23f;
                    else if (codeStarts(row.code, "PL", 2))
                        cost -= k * 0.32f;
                    else if (codeStarts(row.code, "PW", 2))
                        cost -= k * 1.75f;
                    else if (isSpruceOrBroadleaf(row.code))
                        cost -= k * 0.89f;
                }
                if (time > 0.0f && cost < 0.14f) cost = 0.14f;
            } else {
                const float t = time > 24.5f ? 24.5f : time;
                cost = constant + 1.38f * t;
                for (int i = 0; i < rows; ++i) {
                    const ECON_species_composition& row = ECON_species_comp[i];
                    const float k = 0.01f * row.comp;
                    if (isCedar(row.code))
                        cost += k * 2.22f;
                    else if (isHemlock(row.code))
                        cost += k * 1.12f;
                    else if (isSpruceOrBroadleaf(row.code))
                        cost -= k * 0.46f;
                }
                if (time > 0.0f && cost < 0.29f) cost = 0.29f;
            }
        }
    } else {
        // Only the coastal and interior equations exist.
        return 0.0f;
    }
    if (use_towbarge != 0) cost += tb_cost;
    return cost;
}

ECON_API float ECON_CalcMill(int method, float lrf, float cap_cost, float milling_const, float milling_exp,
                             int add_check, float add_cost, float constant_cost) {
    const double L = lrf > 300.0f ? 300.0 : static_cast<double>(lrf);
    double cost;
    if (method == 0 || method == 1) {
        double m;
        if (method == 0)
            m = 422.66 - 2.0521 * L + 0.003418 * L * L;
        else
            // No recovery (or a meaningless negative one) mills nothing.
            m = L > 0.0 ? milling_const * std::pow(L, static_cast<double>(milling_exp)) : 0.0;
        cost = m * 1.14 + cap_cost;
        if (add_check != 0) cost += add_cost;
    } else {
        cost = constant_cost;
    }
    if (cost > 500.0) cost = 500.0;
    return static_cast<float>(cost);
}

ECON_API float ECON_CalcT2TCT(const ECON_t2t_coefs* coefs, short harvest, float slope, float dist_ss, float vol_removed,
                              float stems_removed, float age, float aby, float inc_duration, float cost_inc) {
    float years = age - aby;
    if (years > inc_duration) years = inc_duration;
    const float vpt = stems_removed == 0.0f ? 0.0f : vol_removed / stems_removed;
    const float cost = ECON_CalculateTruckCost(coefs, harvest, slope, dist_ss, vol_removed, vpt, stems_removed);
    return static_cast<float>(std::pow(1.0 + static_cast<double>(cost_inc), years) * cost);
}

ECON_API float ECON_CalcCTAdjust(float t2t_cost, float vol_removed, float stems_removed, float tot_volume,
                                 short t2tct_type, float t2tct_constant, float t2tct_volrem, float t2tct_vpt,
                                 float t2tct_multiplier) {
    if (t2tct_type != 0) return t2tct_multiplier * t2t_cost - t2t_cost;
    if (vol_removed == 0.0f || stems_removed == 0.0f) return 0.0f;
    double adjust = t2tct_constant;
    // Without a standing volume the removed share is unknown; that term
    // then adds nothing.
    if (tot_volume > 0.0f) adjust -= static_cast<double>(t2tct_volrem) * vol_removed / tot_volume;
    adjust += t2tct_vpt / (static_cast<double>(vol_removed) / stems_removed);
    return static_cast<float>(adjust);
}

}  // extern "C"
