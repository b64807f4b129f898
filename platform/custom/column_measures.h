// What a catalogue column measures: its metric unit, its imperial unit and
// the factor from one to the other (metric value x factor = imperial
// value), one named row each. wingrova's and bgrova's column catalogues
// (and wingrova's unmanaged-stand table) take every column's units and
// factor from this table, so that a quantity both programs show is
// labelled and converted the same way in both. The factors are the ones
// of platform/units, never written out here.
//
// The per-hectare counts come twice: bgrova's tables multiply by
// units::kPerHaToPerAcreF, wingrova's by the seven-digit factor one float
// step above it (units::kPerHaToPerAcreSevenDigitsF); each keeps its
// figures bit for bit.
#pragma once

#include <string_view>

#include "units.h"

struct ColumnMeasure {
    std::string_view unit = {};          // metric unit; empty: none shown
    std::string_view imperialUnit = {};  // empty: the metric unit
    float factor = 1.0f;                 // metric value x factor = imperial value
};

namespace measure {

// Stand and tree sizes.
inline constexpr ColumnMeasure kYears{"yrs"};
inline constexpr ColumnMeasure kPercent{"%"};
inline constexpr ColumnMeasure kHeight{"m", "ft", units::kMToFtF};
inline constexpr ColumnMeasure kDiameter{"cm", "in", units::kCmToInF};
inline constexpr ColumnMeasure kArea{"ha", "a", units::kHaToAcresF};
inline constexpr ColumnMeasure kBasalArea{"m2/ha", "ft2/a", units::kM2PerHaToFt2PerAcreF};

// Volumes.
inline constexpr ColumnMeasure kVolume{"m3/ha", "ft3/a", units::kM3PerHaToFt3PerAcreF};
inline constexpr ColumnMeasure kVolumeGrowth{"m3/ha/yr", "ft3/a/yr", units::kM3PerHaToFt3PerAcreF};
inline constexpr ColumnMeasure kTreeVolume{"m3/tree", "ft3/tree", units::kM3ToFt3F};
inline constexpr ColumnMeasure kBoardFeetPerVolume{"bd ft/m3", "bd ft/ft3", units::kPerM3ToPerFt3F};
inline constexpr ColumnMeasure kDollarsPerVolume{"$/m3", "$/ft3", units::kPerM3ToPerFt3F};

// Counts per hectare as bgrova's tables convert them.
inline constexpr ColumnMeasure kTrees{"#/ha", "#/a", units::kPerHaToPerAcreF};
inline constexpr ColumnMeasure kBoardFeet{"bf/ha", "bf/a", units::kPerHaToPerAcreF};
inline constexpr ColumnMeasure kBiomassUnits{"BDU/ha", "BDU/a", units::kPerHaToPerAcreF};

// Counts and amounts per hectare as wingrova's tables convert them.
inline constexpr ColumnMeasure kTreesSevenDigits{"#/ha", "#/a", units::kPerHaToPerAcreSevenDigitsF};
inline constexpr ColumnMeasure kDollars{"$/ha", "$/a", units::kPerHaToPerAcreSevenDigitsF};
inline constexpr ColumnMeasure kThousandBoardFeet{"Mbf/ha", "Mbf/a", units::kPerHaToPerAcreSevenDigitsF};
inline constexpr ColumnMeasure kPersonDays{"PD/ha", "PD/a", units::kPerHaToPerAcreSevenDigitsF};
inline constexpr ColumnMeasure kBoardFeetSevenDigits{"bd ft/ha", "bd ft/a", units::kPerHaToPerAcreSevenDigitsF};

}  // namespace measure
