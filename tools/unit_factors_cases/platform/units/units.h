// The one home of the factors: not scanned.
inline constexpr double kMToFt = 3.28;
constexpr double LengthFactor(bool metric) { return metric ? 1.0 : kMToFt; }
