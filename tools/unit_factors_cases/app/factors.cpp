// Each factor of platform/units written out, either way round, rounded or
// cut, in C++'s spellings: every marked line must be named.
void Factors(double x, float y) {
    double a = x * 3.28;  // caught
    a = x * 3.2808;  // caught
    a = x * 3.2800;  // caught
    a = x / 3.28084;  // caught
    a = x * 0.3048;  // caught
    a = x * 0.30488;  // caught
    a = x * 0.30480;  // caught
    a = x * 0.3937;  // caught
    a = x * 2.54;  // caught
    a = x / 2.540005;  // caught
    a = x * 0.393701;  // caught
    a = x / 39.37;  // caught
    a = x / 0.0254;  // caught
    a = x * 2.471;  // caught
    a = x * 2.4711;  // caught
    a = x * 0.4047;  // caught
    a = x * 0.404686;  // caught
    a = x * 0.40468;  // caught
    float b = y * 0.40469447f;  // caught
    b = y * 0.4046945F;  // caught
    a = x * 1.609344;  // caught
    a = x * 1.609;  // caught
    a = x * 0.621371;  // caught
    a = x * 1.6667;  // caught
    a = x * 0.6;  // caught
    const double kKm = 0.600;  // caught
    b = y / 0.6f;  // caught
    a = x * 10.764;  // caught
    a = x * 10.7639;  // caught
    a = x * 10.7640;  // caught
    a = x * 0.0929;  // caught
    a = x * 0.0929030;  // caught
    a = x * 35.32;  // caught
    a = x * 35.3147;  // caught
    a = x * 28.3168;  // caught
    a = x * 0.0283168;  // caught
    b = y * 0.02831257f;  // caught
    b = y * 4.356131f;  // caught
    a = x * 4.3560;  // caught
    a = x * 0.2296;  // caught
    a = x * 0.229568;  // caught
    b = y * 14.293808f;  // caught
    a = x * 0.06996;  // caught
    a = x * 14.2913;  // caught
    a = x * 0.069972;  // caught
    a = x * 3.048e-1;  // caught
    a = x * 304.8E-3;  // caught
    b = y * 2.54E0F;  // caught
    a = Scale(x, 2.54, y);  // caught
    const double kOne[] = {3.28};  // caught
    const char* unit = "ft"; a = x * 3.28;  // caught
    /* feet */ a = x * 3.28;  // caught
    int n = 1'000; a = x * 3.28;  // caught
    const char* text = R"("3.28")"; a = x * 3.28;  // caught
}

// Numbers that only look like factors, and factors where they may stand.
void Others(double x, float y) {
    double c = -3.2891 * x + 3.06e-1 * x;
    c = 3.29 * x + 2.53 * x + 0.65 * x + 0.30 * x + 12.54 * x + 1.62 + 0.0;
    const char* version = "Version 10.764";
    const char* quoted = "a \"3.28\" b", *single = "'2.54'";
    char digit = '3';
    int thousands = 1'000;
    const char* raw = R"(x * 3.28)", *quotes = R"x(a "3.28" b)x";
    const char* lines = R"(
        x * 3.28 "
    )";
    // a = x * 3.28, in a line comment
    /* a block comment over lines:
       a = x * 0.3048;
       a = metric ? 1.0 : 3.28;
    */
    const float kPct[6] = {3.39f, 5.42f, 5.36f, 2.54f, 2.97f, 2.74f};
    const double kRow[] = {
        -0.2379, 0.00418, 1.0072, 0.995, 0.304878, 0.9164882,
        2.471,   0.0,
    };
    c = x * units::kMToFt / units::kHaToAcres * units::LengthFactor(metric);
    int shown = prefs.metric ? 1 : 0;
    c = kM3ToFt3F;
}
