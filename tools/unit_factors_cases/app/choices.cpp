// Choices of a factor for a metric or imperial session, made by hand.
void Choices(bool metric, bool Metric, bool feet, bool byAge, double k) {
    double f = metric ? 1.0 : k;  // caught
    float g = Metric ? 1.0f : units::kMToFtF;  // caught
    f = !metric ? k : 1.0;  // caught
    f = !s.byAge && !metric ? units::kMToFt : 1.0;  // caught
    g = (feet ? units::kMToFtF : 1.0f);  // caught
    f = isMetric() ? 1 : kFactor;  // caught
    f = u_.METRIC ? 1. : k;  // caught
    f = imperial ? 3.28 : 1.0;  // caught
    f = imperial ? k : 1;  // caught
    f = feet ? k : 1.0;  // caught
    g = byAge ? 1.0f : units::kMToFtF;  // caught
    g = (!byAge && !metric) ? units::kMToFtF : 1.0f;  // caught
    f = byAge ? 1.0 : 0.5;
    f = byAge ? 1.0 : kStockHeightTopCm;
    f = byAge ? kTotal : 1.0f;
    f = metric ? 10.0 : 1.5;
    int on = Metric ? 1 : 0;
    const char* unit = metric ? "m" : "ft";
    f = units::LengthFactor(metric);
}
