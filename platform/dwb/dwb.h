// dwb: decay, waste and breakage factors of a stand's volume.
//
// One call per stand table row: the row's stems, basal area and
// merchantable volume in the diameter ranges 12.5-17.5, 17.5-22.5 and 22.5+
// cm, its breast-height age and top height. The result is two multiplicative
// factors in (0, 1]: the first for merchantable volumes and products, the
// second for total volumes; 1 means no change.
#pragma once

#if defined(_WIN32)
#define DWB_CALL __stdcall
#else
#define DWB_CALL
#endif

// Losses taken into account.
inline constexpr short DWB_MODE_DECAY = 0;              // decay only
inline constexpr short DWB_MODE_DECAY_WASTE = 1;        // decay and waste
inline constexpr short DWB_MODE_DECAY_WASTE_BREAK = 2;  // decay, waste and breakage

// `species` is the species code ("FDC", "SW " style; the first bytes of the
// stand's species record). `zone` the biogeoclimatic zone index (6 = ICH).
// stems, basalArea and volume hold three diameter ranges each; `age` is the
// breast-height age in years, `height` the top height in m. Returns
// non-zero when *merchFactor and *totalFactor were written, 0 (writing
// nothing) for missing arguments, an unknown mode, an age not above 0 or a
// row without merchantable volume.
unsigned char DWB_CALL CalcDWB(const char* species, short zone, const float stems[3], const float basalArea[3],
                               const float volume[3], float age, float height, short mode, float* merchFactor,
                               float* totalFactor);

// The species group of a code: 0 coastal conifers, 1 interior conifers, 2
// pines and larch, 3 broadleaves. Unknown codes count as interior conifers.
int DwbSpeciesGroup(const char* species);
