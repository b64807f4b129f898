// Choices between two plain numbers on a unit word, factors under another
// name, the kilometre's mile either way round, and true coefficients
// marked with their reason.
int Numbers(bool metric, bool Metric, bool parametric, const Prefs& p) {
    double w = metric ? 50.0 : 714.5;  // caught
    w = Metric == 0 ? 100 : 39;  // caught
    w = p.isImperial() ? .5 : 2e1;  // caught
    w = feet ? -1.5f : 3;  // caught
    int on = metric ? 1 : 0;
    int shown = Metric ? 1 : 0;
    w = parametric ? 50.0 : 714.5;
    w = metric ? kRows : 39;
    w = metric ? 50.0 : 714.5;  // not a unit factor: the two programs' own column widths
    w = metric ? 50.0 : 714.5;  // not a unit factor:  // caught
    w = units::kHaToAcres;  // not a unit factor: no reason stops a name
    return metric ? 100 : 39;  // caught
}

double Renamed(bool imperial, bool metric, double v) {
    const double kAcresPerHa = units::kHaToAcres;
    const float kFeet{units::kMToFtF};
    double perHa = static_cast<double>(units::kPerHaToPerAcreF);
    if (imperial) v *= kAcresPerHa;  // caught
    v = metric ? v : v * kFeet;  // caught
    v = metric ? 1.0 : perHa;  // caught
    v = v * kAcresPerHa;
    double kAcresPerHaWide = 1.0;
    if (imperial) v *= kAcresPerHaWide;
    if (!metric) {
        v = v / kAcresPerHa;  // caught
    }
    return v;
}

double Coefficients(double v, double dbh) {
    double c = 0.6 * v;  // caught
    c = v * 0.6;  // caught
    c = 0.6f * v;  // caught
    c = 10.6 * v + 0.65 * v;
    const double kCoef = 2.54;  // caught
    c = 1.0 + 0.3937 * v;  // caught
    c = std::exp(-2.471 * v);  // caught
    c = 0.0254 * dbh * dbh;  // caught
    const double kTaper = 2.54;  // not a unit factor: the taper model's fitted slope
    c = 1.0 + 0.3937 * v;  // not a unit factor: fitted height intercept
    c = std::exp(-2.471 * v);  // not a unit factor: decay rate of the snag model
    c = 0.0254 * dbh * dbh;  // not a unit factor: basal area term of the fit
    c = 0.4 + 0.6 * v;  // not a unit factor: crown cover weight
    c = 0.0254 * dbh * dbh;  // not a unit factor  // caught
    c = 0.0254 * dbh * dbh;  // not a unit factor: fit  // caught
    c = 0.0254 * dbh * dbh;  // a unit factor: the inch  // caught
    return c + kTaper;
}

// A name given a factor and used on the same line; names given a factor
// with brackets.
double SameLine(bool imperial, bool metric, double v) {
    const double k = units::kHaToAcres; if (imperial) v *= k;  // caught
    const double kTwice = units::kMToFt, kOther = 2.0; v = metric ? v : v * kTwice;  // caught
    const double kRound(units::kMToFt);
    double kInner = (units::kCmToIn);
    auto kBoth{(units::kM3ToFt3F)};
    if (imperial) v *= kRound;  // caught
    if (imperial) v /= kInner;  // caught
    v = metric ? 1.0f : kBoth;  // caught
    Convert(units::kMToFt);
    if (imperial) v *= Convert;
    double kPlain(2.0);
    if (imperial) v *= kPlain;
    return v + kOther;
}

// A choice between two numbers made with "if" and "else" on one line.
int Branched(bool metric, bool imperial, bool parametric, int& width) {
    if (imperial) width = 50; else width = 714;  // caught
    if (!metric) { width = 2.5; } else { width = 0.5; }  // caught
    if (metric) width = 1; else width = 0;
    if (parametric) return 100; else return 39;
    if (metric) return 100; else return 39;  // not a unit factor: the two programs' own widths
    if (metric) return 100; else return 39;  // caught
}

// Factors ten to ten thousand times off.
void Scaled(double x) {
    double a = x * 30.48;  // caught
    a = x / 25.4;  // caught
    a = x * 4046.86;  // caught
    a = x * 1609.344;  // caught
    a = x / 304.8;  // caught
    a = x * 0.03937;  // caught
    a = x * 929.03;  // caught
    a = x * 70.0;
    a = x * 0.142;
    a = x * 24.71;  // caught
    a = x * 6.00;
    a = x * 16.67;
}

// A character literal holding a quote, and digit separators, before a
// factor on the same line.
void Quoted(char c, double x) {
    if (c == '"') x *= 2.54;  // caught
    double a = 1'000 * 0.3048;  // caught
    a = 0x1'ff + 1'000'000 * x * 3.28;  // caught
    a = 1'000;
}
