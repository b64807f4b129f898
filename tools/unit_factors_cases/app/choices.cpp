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
    f = metric ? 10.0 : 1.5;  // caught
    int on = Metric ? 1 : 0;
    const char* unit = metric ? "m" : "ft";
    f = units::LengthFactor(metric);
}

// Values converted by hand for one kind of session with a factor's name.
void Converted(const Ctx& c, bool metric, bool feet, bool height, float x, double v, int d) {
    double h = metric ? v : v * units::kMToFt;  // caught
    float a = c.Metric ? x : x / units::kHaToAcresF;  // caught
    h = !metric ? v * kMToFt : v;  // caught
    h = isMetric() ? v : v * units::kM3ToFt3 / units::kHaToAcres;  // caught
    h = (IMPERIAL) ? v / units::kCmToIn : v;  // caught
    h = Metric == 0 ? 150.0 * units::kM2ToFt2 / units::kHaToAcres : 150.0;  // caught
    out << (c.metric ? cfmt("%2.0f", v) : cfmt("%4.1f", d * units::kCmToIn));  // caught
    h = std::min(d != 0 ? (f.metric ? v / d : v / d * units::kMToFtF) : 0.0, v);  // caught
    if (!metric) x *= units::kMToFtF;  // caught
    if (rec.type != 1 && !f.metric) x /= units::kHaToAcresF;  // caught
    if (height && Feet) v = v * units::kMToFt;  // caught
    if (!useMetric) x *= units::kMToFtF;  // caught
    if (c.imperial) { x *= units::kCmToInF; }  // caught
    if (!metric) return v * units::kMToFt;  // caught
    if (metric) h = v; else h = v * units::kMToFt;  // caught
    // Through the named functions, or a choice of texts beside a factor.
    h = units::TimesInImperial(v, units::kMToFt, metric);
    if (rec.type != 1) x = units::OverInImperial(x, units::kHaToAcresF, f.metric);
    out << cfmt(c.metric ? "%2.0f" : "%4.1f", units::TimesInImperial(d, units::kCmToIn, c.metric));
    const char* unit = metric ? "m" : "ft"; h = v * units::kMToFt;
    const float inches = x * units::kCmToInF; std::string t = feet ? Fixed(inches, 1) : Text(d);
    if (parametric) x *= units::kMToFtF;
    if (metric) unit = "m"; h = v * units::kMToFt;
    if (feet) unit = "ft"; else unit = "m"; h = v * units::kMToFt;
    h = parametric ? v : v * units::kMToFt;
}

// The same over lines: the braces, or the statement, of a condition on a
// unit word and of its else.
void Governed(bool metric, bool byAge, float x, double v) {
    if (Metric == 0) {
        x *= units::kMToFtF;  // caught
        if (x > 1) {
            v = v / units::kHaToAcres;  // caught
        }
        unit = "ft";
    }
    x = x * units::kMToFtF;
    if (metric) {
        cell(v);
    } else {
        cell(v * units::kM3ToFt3 / units::kHaToAcres);  // caught
    }
    v = v * units::kMToFt;
    if (!isMetric())
        x *= units::kCmToInF;  // caught
    x = x * units::kMToFtF;
    if (metric)
        text = cfmt("%.0f %s", v, "m3");
    else
        text = cfmt("%.0f %s",
                    v * units::kM3ToFt3, "ft3");  // caught
    v = v * units::kMToFt;
    if (metric) {
        unit = "m";
    }
    else x = x * units::kMToFtF;  // caught
    if (byAge) {
        x *= units::kMToFtF;
    } else {
        v = units::TimesInImperial(v, units::kMToFt, metric);
    }
    if (metric) v = 1.0;
    x = x * units::kMToFtF;
}
