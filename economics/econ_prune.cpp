// Pruning: the cost and the labour of one pruning lift, with their
// regional defaults.

#include "economics.h"

extern "C" {

const float ECON_def_pruning_cost[ECON_REGIONS] = {1308, 1308, 1308, 1308, 1308, 1308};
const float ECON_def_pruning_lr[ECON_REGIONS] = {8.25f, 8.25f, 8.25f, 8.25f, 8.25f, 8.25f};
const float ECON_def_pruning_hr[3] = {19, 24, 22};

}  // extern "C"

namespace {

float byRegion(const float (&table)[ECON_REGIONS], short region) {
    return region >= 0 && region < ECON_REGIONS ? table[region] : 0.0f;
}

}  // namespace

extern "C" {

ECON_API float ECON_CalculatePruneCost(short region, float fixed_cost, float treesha, float treeshr, float hourly_cost,
                                       short use, float oldvalue) {
    switch (use) {
        case 0:
            // Without a pruning rate the work model has no answer; the value
            // already held stands.
            if (!(treeshr > 0.0f)) return oldvalue;
            return static_cast<float>(static_cast<double>(treesha) / treeshr * hourly_cost + fixed_cost);
        case 1: return byRegion(ECON_def_pruning_cost, region);
        default: return oldvalue;
    }
}

ECON_API float ECON_CalculatePruneLR(short region, float treesha, float treeshr, float work_hours, short use,
                                     float oldvalue) {
    switch (use) {
        case 0: {
            const double perDay = static_cast<double>(treeshr) * work_hours;
            if (!(perDay > 0.0)) return oldvalue;
            return static_cast<float>(treesha / perDay);
        }
        case 1: return byRegion(ECON_def_pruning_lr, region);
        default: return oldvalue;
    }
}

}  // extern "C"
