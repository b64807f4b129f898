// The density calculators' searches (KnownDensityDialog), free of windows.
//
// Both searches look for the density that gives an observed number of
// trees per hectare at the stand's age. They see the model only through
// `TreesAt`: the trees at the age for a tried density, or -1 when the run
// fell outside the database. Every search is bounded: it never leaves its
// candidate list, never divides by zero and never loops for ever; when it
// cannot answer it says so and the dialog shows the failure message.
//
// `TreesAtAge` is the real `TreesAt`: one quick model run on a private
// record (a copy of the stand with its own output tables, never the
// document's).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "document_tables.h"

using TreesAt = std::function<double(double density)>;

// The establishment-density search (mode 0). `candidates`: the planting
// densities of the database, highest first (at least two); `upper` and
// `lower`: the stand's planting-density limits; `trees`: the observed
// number N. Answers the planting density (not rounded), or none.
std::optional<double> SearchEstablishmentDensity(const std::vector<double>& candidates, double upper, double lower,
                                                 double trees, const TreesAt& treesAt);

// The residual-density search (mode 1) between the PCT limits `high` and
// `low`: an integer regula falsi with one-tree nudges. Answers the
// residual density, or none.
std::optional<long> SearchResidualDensity(double high, double low, double trees, const TreesAt& treesAt);

// The calculator's trees limits from the trees at the low and the high
// density limit (-1: outside the database): high := floor, low := ceil; a
// limit outside the database keeps the one before, and high never falls
// below low.
struct TreesLimits {
    double low, high;
};
TreesLimits UpdateTreesLimits(TreesLimits before, double atLow, double atHigh);

// The planting densities of species 0 (GetEstValues) kept where every other
// species' list holds the same value.
std::vector<double> SharedEstValues(const InRcd& rec);

// Trees per hectare at `age` for `density` put in Est (mode 0) or Trt
// (mode 1) of the private record: one quick run with a one-row table by
// age; the density field is given back afterwards. -1 when the run gave at
// most one row and fell outside the database, or gave no row.
double TreesAtAge(const char* dspec, Document_Output_Tables& priv, int mode, double age, double density);

// The failure messages (caption "Density Calculation Error").
inline constexpr const char* kDensityErrorCaption = "Density Calculation Error";
inline constexpr const char* kInitialDensityError =
    "It is not possible to calculate the Initial Density with the given values.\n";
inline constexpr const char* kResidualDensityError =
    "It is not possible to calculate the Residual Density with the given values.\n";
