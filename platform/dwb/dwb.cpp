// Decay, waste and breakage factors from a small table of volume losses by
// species group, loss kind and age class (see docs/engine-adjustments.md).

#include "dwb.h"
#include "akcase.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int kGroups = 4;
constexpr int kAgeClasses = 5;
// Upper bounds of the breast-height age classes; the last class is open.
constexpr float kAgeBounds[kAgeClasses - 1] = {40.0f, 80.0f, 140.0f, 250.0f};

// Share of merchantable volume lost to decay, per group and age class.
constexpr float kDecay[kGroups][kAgeClasses] = {
    {0.010f, 0.030f, 0.060f, 0.100f, 0.150f},  // coastal conifers
    {0.010f, 0.020f, 0.050f, 0.080f, 0.120f},  // interior conifers
    {0.005f, 0.015f, 0.030f, 0.050f, 0.080f},  // pines and larch
    {0.020f, 0.050f, 0.100f, 0.160f, 0.220f},  // broadleaves
};
// Further share lost to waste in felling and bucking, per group.
constexpr float kWaste[kGroups] = {0.015f, 0.010f, 0.010f, 0.020f};
// Further share lost to breakage, per age class.
constexpr float kBreakage[kAgeClasses] = {0.020f, 0.020f, 0.030f, 0.040f, 0.050f};
// Share of the merchantable loss that total volume loses as well (small
// trees and tops carry little of it).
constexpr float kTotalShare = 0.5f;

int AgeClass(float age) {
    int c = 0;
    while (c < kAgeClasses - 1 && age >= kAgeBounds[c]) ++c;
    return c;
}

bool Starts(const char* code, const char* prefix) { return std::strncmp(code, prefix, std::strlen(prefix)) == 0; }

}  // namespace

int DwbSpeciesGroup(const char* species) {
    if (!species) return 1;
    char code[4] = {};
    for (int i = 0; i < 3 && species[i]; ++i) code[i] = appkit::AsciiUpper(species[i]);
    if (Starts(code, "FDI")) return 1;
    if (Starts(code, "FD") || Starts(code, "HW") || Starts(code, "CW") || Starts(code, "SS") || Starts(code, "BA") ||
        Starts(code, "YC"))
        return 0;
    if (code[0] == 'P' || code[0] == 'L') return 2;
    if (std::strchr("ADEGKMQRVWZ", code[0]) && code[0] != '\0' && !Starts(code, "HM")) return 3;
    return 1;
}

unsigned char DWB_CALL CalcDWB(const char* species, short /*zone*/, const float stems[3], const float basalArea[3],
                               const float volume[3], float age, float /*height*/, short mode, float* merchFactor,
                               float* totalFactor) {
    if (!species || !stems || !basalArea || !volume || !merchFactor || !totalFactor) return 0;
    if (mode < DWB_MODE_DECAY || mode > DWB_MODE_DECAY_WASTE_BREAK) return 0;
    if (!(age > 0.0f)) return 0;
    if (!(volume[0] + volume[1] + volume[2] > 0.0f)) return 0;

    const int g = DwbSpeciesGroup(species);
    const int a = AgeClass(age);
    float keep = 1.0f - kDecay[g][a];
    if (mode >= DWB_MODE_DECAY_WASTE) keep *= 1.0f - kWaste[g];
    if (mode >= DWB_MODE_DECAY_WASTE_BREAK) keep *= 1.0f - kBreakage[a];
    *merchFactor = keep;
    *totalFactor = 1.0f - kTotalShare * (1.0f - keep);
    return 1;
}
