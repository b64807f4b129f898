// Display units of the interactive program's dialogs: stored values are
// metric and per hectare; with Metric 0 they are shown in feet, square feet
// and per acre. A shown text is taken back into the stored value only when
// the user changed it, so that a value the user did not touch keeps every
// digit (a per-acre "%.1f" text would otherwise round 0.1 PD/ha to 0).
//
// Free of Qt. Numbers are formatted and read in the "C" locale.
#pragma once

#include <string>

#include "units.h"

namespace grova_units {

// The divisor of per-hectare values: 1 when metric, else 2.471.
inline double PerAreaDivisor(bool metric) { return units::AreaFactor(metric); }
// "ha" or "a".
inline const char* AreaWord(bool metric) { return metric ? "ha" : "a"; }

// The text shown for a stored value: printf(format, stored / divisor).
std::string ShowStored(double stored, double divisor, const char* format);
// The stored value after the user left `text` in a field that showed
// ShowStored(stored, divisor, format): `stored` unchanged when the text is
// that same text or no number (appkit::ReadTypedNumber refuses it), else
// the number read from the text (thousands marks too: a field's slider
// refuses them unless it takes amounts) times the divisor.
// An edited field is always read, even when typed back to the same text.
float TakeBackShown(float stored, double divisor, const char* format, const std::string& text, bool edited);

}  // namespace grova_units
