// Site-index engine: the curve family, the species list and the curve choices.
//
// Height over breast-height age A (years since the tree reached 1.3 m) on a
// curve with parameters (R, c) and site index S (height at A = 50):
//
//     H(A) = 1.3 + (S - 1.3) g(A)
//     g(A) = (1 - w) exp(-b (A^-c - 50^-c)) + w (1 - exp(-A/T)) / (1 - exp(-50/T))
//     b = ln(R) 50^c,  w = 0.1,  T = 200
//
// The first term is a Korf curve anchored at (50, S) with the asymptote ratio
// R; the second, small term lets the tree leave breast height at once and
// keeps it growing well past 300 years. g rises strictly from 0 at A = 0
// through 1 at A = 50 to its limit (1 - w) R + w / (1 - exp(-50/T)), so the
// site index follows from (A, H) in closed form and the age from (H, S) by a
// safeguarded Newton search. Before breast height the tree grows along
// H(t) = 1.3 (t / y2bh)^2 over total age t. Years to breast height:
// y2bh(S) = a + b2 / S. Each species has two curves (model A and model B).
#include "vexlor.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aktext.h"
#include "inifile.h"
#include "akcase.h"

namespace {

struct SpeciesInfo {
    const char* code;
    const char* name;
    char use;             // 'C', 'I' or 'X'
    double R, c;          // shape of model A: asymptote ratio and Korf exponent
    double a, b;          // years to breast height: a + b / S
    double convA, convB;  // common-scale site index = convA + convB * S; convB 0: no conversion
    double goodSI;        // site index of site class 'G' on the coast
};

// Alphabetical by code; the numbers are the species numbers of the library.
const SpeciesInfo kSpecies[VEXLOR_MAX_SPECIES] = {
    {"AT", "Trembling Aspen", 'I', 1.706, 0.880, 2.0, 40.0, 0.0, 0.0, 26.0},
    {"BA", "Amabilis Fir", 'C', 1.610, 1.080, 4.0, 120.0, 0.5, 0.95, 30.0},
    {"BL", "Subalpine Fir", 'I', 1.594, 1.040, 5.0, 130.0, 1.0, 0.90, 22.0},
    {"CWC", "Western Redcedar (Coast)", 'C', 1.610, 1.000, 3.5, 100.0, -0.5, 0.95, 30.0},
    {"CWI", "Western Redcedar (Interior)", 'I', 1.602, 1.000, 4.0, 110.0, -0.5, 0.92, 24.0},
    {"DR", "Red Alder", 'C', 1.810, 0.840, 1.0, 30.0, 0.0, 0.0, 30.0},
    {"EP", "Paper Birch", 'I', 1.730, 0.880, 2.0, 45.0, 0.0, 0.0, 22.0},
    {"FDC", "Coastal Douglas-fir", 'C', 1.650, 1.040, 3.0, 90.0, 0.0, 1.00, 38.0},
    {"FDI", "Interior Douglas-fir", 'I', 1.626, 1.000, 4.0, 110.0, 1.0, 0.97, 25.0},
    {"HM", "Mountain Hemlock", 'C', 1.586, 1.080, 6.0, 140.0, 0.5, 0.88, 20.0},
    {"HWC", "Western Hemlock (Coast)", 'C', 1.642, 1.040, 3.0, 100.0, 1.5, 0.95, 35.0},
    {"HWI", "Western Hemlock (Interior)", 'I', 1.626, 1.040, 3.5, 110.0, 1.5, 0.93, 28.0},
    {"LW", "Western Larch", 'I', 1.674, 0.960, 2.5, 70.0, 2.0, 0.92, 26.0},
    {"PLI", "Lodgepole Pine", 'I', 1.690, 0.920, 2.5, 60.0, 1.0, 1.02, 24.0},
    {"PW", "Western White Pine", 'X', 1.642, 1.000, 3.5, 90.0, 0.5, 0.98, 28.0},
    {"PY", "Ponderosa Pine", 'I', 1.610, 0.960, 4.0, 100.0, 1.5, 0.90, 20.0},
    {"SE", "Engelmann Spruce", 'I', 1.610, 1.040, 5.0, 120.0, 0.5, 0.96, 24.0},
    {"SS", "Sitka Spruce", 'C', 1.642, 1.040, 3.0, 90.0, 0.0, 1.03, 36.0},
    {"SW", "White Spruce", 'I', 1.618, 1.040, 5.0, 110.0, 0.5, 0.97, 24.0},
    // Added after the first nineteen, so that their numbers stay as they were.
    {"YC", "Yellow Cedar", 'C', 1.594, 1.040, 4.0, 120.0, -1.0, 0.90, 24.0},
};

constexpr int kCurvesPerSpecies = 2;
constexpr int kNumCurves = VEXLOR_MAX_SPECIES * kCurvesPerSpecies;
constexpr double kBreastHeight = 1.3;
constexpr double kSIAge = 50.0;

char gCurveNames[kNumCurves][64];
char gCurveNotes[kNumCurves][400];
bool gNamesReady = false;

struct Shape;
const Shape& shapeOf(int curve);

void makeNames();

bool validCurve(int curve) { return curve >= 0 && curve < kNumCurves; }

// The bracket of the age search doubles from 50 years until it passes 1e7
// (50 * 2^18): 18 upper ends at most.
constexpr int kBracketSteps = 18;

struct Shape {
    double b, c, a, b2;  // Korf b and c; years to breast height a + b2 / S
    double p50;          // 50^-c, the anchor term of every Korf value
    double limit;        // g's limit, korfLimit
    // g at the bracket's upper ends 50, 100, 200, ... (the search starts
    // from the same values every time).
    double bracketG[kBracketSteps];
};

double korf(const Shape& sh, double A);
double korfLimit(const Shape& sh);

Shape makeShape(int curve) {
    const SpeciesInfo& s = kSpecies[curve / kCurvesPerSpecies];
    double R = s.R, c = s.c, a = s.a, b2 = s.b;
    if (curve % kCurvesPerSpecies == 1) {
        // Model B: slower start, longer growth.
        R *= 1.06;
        c *= 0.9;
        a += 0.5;
        b2 *= 1.1;
    }
    Shape sh{std::log(R) * std::pow(kSIAge, c), c, a, b2, std::pow(kSIAge, -c), 0.0, {}};
    sh.limit = korfLimit(sh);
    double hi = 50.0;
    for (int i = 0; i < kBracketSteps; ++i, hi *= 2.0) sh.bracketG[i] = korf(sh, hi);
    return sh;
}

// The shapes are worked out once: every conversion needs one.
const Shape& shapeOf(int curve) {
    static const auto shapes = [] {
        std::array<Shape, kNumCurves> t{};
        for (int i = 0; i < kNumCurves; ++i) t[static_cast<std::size_t>(i)] = makeShape(i);
        return t;
    }();
    return shapes[static_cast<std::size_t>(curve)];
}

double y2bhOf(const Shape& sh, double si) { return sh.a + sh.b2 / si; }

void makeNames() {
    if (gNamesReady) return;
    for (int i = 0; i < kNumCurves; ++i) {
        const SpeciesInfo& s = kSpecies[i / kCurvesPerSpecies];
        char model = i % kCurvesPerSpecies == 0 ? 'A' : 'B';
        std::snprintf(gCurveNames[i], sizeof gCurveNames[i], "%s %s (model %c)", s.code, s.name, model);
        Shape sh = makeShape(i);
        const std::string notes = appkit::cfmt(
            "%s, site index curve model %c.\n"
            "Site index: top height (m) at breast-height age 50.\n"
            "Height over breast-height age: a Korf curve anchored at age 50 (b = %.3f, c = %.3f) "
            "with a slow second term that keeps growth going past 300 years.\n"
            "Years to breast height: %.2f + %.1f / site index.",
            s.name, model, sh.b, sh.c, sh.a, sh.b2);
        // cp1252: the program's own notes, species names from the database
        std::snprintf(gCurveNotes[i], sizeof gCurveNotes[i], "%s", notes.c_str());
    }
    gNamesReady = true;
}

constexpr double kLinW = 0.1;    // share of the slow second term
constexpr double kLinT = 200.0;  // its time scale, years

double linNorm() {
    static const double norm = 1.0 - std::exp(-kSIAge / kLinT);
    return norm;
}

// Height growth relative to the site index: g(0) = 0, g(50) = 1. `pa` is
// A^-c when the caller has it.
double korf(const Shape& sh, double A, double pa) {
    if (A <= 0) return 0.0;
    double k = std::exp(-sh.b * (pa - sh.p50));
    return (1.0 - kLinW) * k + kLinW * (1.0 - std::exp(-A / kLinT)) / linNorm();
}
double korf(const Shape& sh, double A) { return A <= 0 ? 0.0 : korf(sh, A, std::pow(A, -sh.c)); }

double korfLimit(const Shape& sh) { return (1.0 - kLinW) * std::exp(sh.b * sh.p50) + kLinW / linNorm(); }

// The breast-height age at which g reaches q (0 <= q < limit).
double korfInverse(const Shape& sh, double q) {
    if (q <= 0) return 0.0;
    double lo = 0.0, hi = 50.0;
    for (int step = 0; sh.bracketG[step] < q; ++step) {
        lo = hi;
        hi *= 2.0;
        if (hi > 1e7) return hi;  // at step 17 at the latest
    }
    double A = 0.5 * (lo + hi);
    for (int i = 0; i < 200; ++i) {
        // korf and korfSlope at A > 0, sharing their two exponentials.
        const double pa = std::pow(A, -sh.c);
        const double k = std::exp(-sh.b * (pa - sh.p50));
        const double e = std::exp(-A / kLinT);
        double f = ((1.0 - kLinW) * k + kLinW * (1.0 - e) / linNorm()) - q;
        if (f == 0) return A;
        if (f < 0)
            lo = A;
        else
            hi = A;
        const double slope = (1.0 - kLinW) * k * sh.b * sh.c * std::pow(A, -sh.c - 1.0) +
                             kLinW * e / (kLinT * linNorm());
        double next = A - f / slope;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - A) <= 1e-13 * std::max(1.0, A) || hi - lo <= 1e-13 * std::max(1.0, A)) return next;
        A = next;
    }
    return A;
}

// Values of the curves kept per thread: the stand model converts the same
// table heights and row ages at the same site index run after run (the
// interactive program re-runs its stand after every dialog, a batch file
// holds many stands of one species and site index). Each table holds one
// pure function of (curve, x), so a kept value is the value the function
// gives. Direct-mapped: a new value replaces the one in its slot; a slot of
// curve 0 (curvePlus1 0) is empty.
struct KeptValues {
    static constexpr int kSlotBits = 12;
    struct Slot {
        std::uint64_t x;  // the bits of x
        double value;
        int curvePlus1;
        std::uint32_t generation;  // slots of an earlier generation are forgotten
    };
    Slot slot[std::size_t{1} << kSlotBits];
    std::uint32_t generation = 0;

    template <class F> double get(int curve, double x, F compute) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const std::uint64_t h = (bits ^ (static_cast<std::uint64_t>(curve) * 0x9E3779B97F4A7C15ull)) *
                                0xff51afd7ed558ccdull;
        Slot& s = slot[h >> (64 - kSlotBits)];
        if (s.curvePlus1 == curve + 1 && s.x == bits && s.generation == generation) return s.value;
        const double v = compute();
        s = {bits, v, curve + 1, generation};
        return v;
    }
};
thread_local KeptValues tKeptAges;    // korfInverse by (curve, q)
thread_local KeptValues tKeptGrowth;  // korf by (curve, A)

double korfInverseKept(int curve, const Shape& sh, double q) {
    return tKeptAges.get(curve, q, [&] { return korfInverse(sh, q); });
}

// Height at breast-height age A >= 0; g kept for `keptCurve` when it is a
// curve number (-1: not kept).
double heightBH(const Shape& sh, double A, double si, int keptCurve = -1) {
    const double g = keptCurve < 0 ? korf(sh, A) : tKeptGrowth.get(keptCurve, A, [&] { return korf(sh, A); });
    return kBreastHeight + (si - kBreastHeight) * g;
}

// Height at total age t with years to breast height y.
double heightTotal(const Shape& sh, double t, double si, double y, int keptCurve = -1) {
    if (t <= 0) return 0.0;
    if (t < y) return kBreastHeight * (t / y) * (t / y);
    return heightBH(sh, t - y, si, keptCurve);
}

Vexlor_Engine*& activeEngine() {
    static Vexlor_Engine* engine = nullptr;
    return engine;
}

const Vexlor_Engine& engineOrDefault() {
    static const Vexlor_Engine builtIn(nullptr, nullptr);
    Vexlor_Engine* a = activeEngine();
    return a ? *a : builtIn;
}

std::string upperTrim(const char* code) {
    std::string s;
    if (!code) return s;
    for (const char* p = code; *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!s.empty()) break;
            continue;
        }
        s += appkit::AsciiUpper(*p);
    }
    return s;
}

int regenSlot(char regen) { return (regen == 'P' || regen == 'p') ? 1 : 0; }

int speciesOfCode(const std::string& code, int region) {
    if (code.empty()) return -1;
    for (int s = 0; s < VEXLOR_MAX_SPECIES; ++s)
        if (code == kSpecies[s].code) return s;
    // Group codes resolved by region: "FD" -> FDC or FDI, "CW", "HW" likewise;
    // a code of 4 letters or a known code with an extra letter ("PL" -> PLI).
    bool coast = region == 'C' || region == 'c' || region == 99;
    bool interior = region == 'I' || region == 'i';
    int coastHit = -1, interiorHit = -1, anyHit = -1;
    for (int s = 0; s < VEXLOR_MAX_SPECIES; ++s) {
        std::string sc = kSpecies[s].code;
        if (sc.size() <= code.size() || sc.compare(0, code.size(), code) != 0) continue;
        if (anyHit < 0) anyHit = s;
        if (sc.back() == 'C' && coastHit < 0) coastHit = s;
        if (sc.back() == 'I' && interiorHit < 0) interiorHit = s;
    }
    if (coast && coastHit >= 0) return coastHit;
    if (interior && interiorHit >= 0) return interiorHit;
    if (!coast && !interior && coastHit >= 0) return coastHit;
    return anyHit;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and persistence

Vexlor_Engine::Vexlor_Engine(const char* iniFile, const char* section, vexlor_default* defaults, short count) {
    for (int s = 0; s < VEXLOR_MAX_SPECIES; ++s)
        chosen_[s][0] = chosen_[s][1] = static_cast<std::int16_t>(s * kCurvesPerSpecies);
    if (defaults && count > 0)
        applyDefaults(defaults, count);
    else if (iniFile && section)
        readIni(iniFile, section);
    std::memcpy(asRead_, chosen_, sizeof asRead_);
}

Vexlor_Engine::Vexlor_Engine(const Vexlor_Engine* from, vexlor_default* defaults) {
    if (from) {
        *this = *from;
        refused_.clear();
    } else {
        for (int s = 0; s < VEXLOR_MAX_SPECIES; ++s)
            chosen_[s][0] = chosen_[s][1] = static_cast<std::int16_t>(s * kCurvesPerSpecies);
        std::memcpy(asRead_, chosen_, sizeof asRead_);
    }
    if (defaults) applyDefaults(defaults, VEXLOR_NUM_SPECIES);
}

Vexlor_Engine::Vexlor_Engine(const Vexlor_Engine& other) = default;
Vexlor_Engine& Vexlor_Engine::operator=(const Vexlor_Engine& other) = default;
Vexlor_Engine::~Vexlor_Engine() {
    if (activeEngine() == this) activeEngine() = nullptr;
}

void Vexlor_Engine::applyDefaults(const vexlor_default* defaults, int count) {
    for (int i = 0; i < count; ++i) {
        int s = defaults[i].DLL_Index;
        if (s < 0 || s >= VEXLOR_MAX_SPECIES) continue;
        for (int slot = 0; slot < 2; ++slot) {
            int c = defaults[i].index[slot];
            if (validCurve(c) && c / kCurvesPerSpecies == s) chosen_[s][slot] = static_cast<std::int16_t>(c);
        }
    }
}

void Vexlor_Engine::readIni(const char* iniFile, const char* section) {
    Profile ini(section, iniFile);
    if (!ini.HasSection()) return;
    static const char* const kSlot[2] = {"Natural", "Planted"};
    for (int s = 0; s < VEXLOR_MAX_SPECIES; ++s) {
        for (int slot = 0; slot < 2; ++slot) {
            char key[32];
            std::snprintf(key, sizeof key, "%s %s", kSpecies[s].code, kSlot[slot]);
            if (!ini.HasKey(key)) continue;
            // A whole number that is no curve of the species is refused; a
            // value not written as a whole number is read by its leading
            // number when that is a curve of the species, else the default
            // curve is kept, and the note names the curve used.
            const int first = s * kCurvesPerSpecies, last = first + kCurvesPerSpecies - 1;
            const std::string text = ini.GetString(key, "");
            const std::optional<long long> whole = appkit::ReadFileWholeNumber(text).Whole();
            if (whole && (*whole < first || *whole > last)) {
                const int used = chosen_[s][slot];
                refused_ += "The curve chosen for " + std::string(key) + " in " + iniFile + ", \"" + text +
                            "\", is not valid; the default curve " + std::to_string(used) + ", " + SI_CurveName(used) +
                            ", is used.\n";
                continue;
            }
            chosen_[s][slot] = static_cast<std::int16_t>(
                whole ? *whole : ini.GetLeadingWhole(key, chosen_[s][slot], chosen_[s][slot], first, last));
        }
    }
}

int Vexlor_Engine::SI_saveToIniFile(const char* iniFile, const char* section) const {
    if (!iniFile || !section) return 0;
    Profile ini(section, iniFile);
    // A choice is written only when it differs from the one the engine
    // started with: a line the user wrote ("016", "+26", or a curve refused
    // for the default) stays as it is while its choice is unchanged.
    static const char* const kSlot[2] = {"Natural", "Planted"};
    bool written = false;
    for (int s = 0; s < VEXLOR_MAX_SPECIES; ++s)
        for (int slot = 0; slot < 2; ++slot) {
            if (chosen_[s][slot] == asRead_[s][slot]) continue;
            char key[32];
            std::snprintf(key, sizeof key, "%s %s", kSpecies[s].code, kSlot[slot]);
            ini.WriteInt(key, chosen_[s][slot]);
            written = true;
        }
    // The version the choices were made with, where the section holds
    // another one or none (its note is then said once); "0120" is this
    // version as the user wrote it.
    const bool thisVersion = appkit::ReadFileWholeNumber(ini.GetString("Version", "")).Whole() == SI_VersionNumber();
    if ((written || ini.HasSection()) && !thisVersion) ini.WriteInt("Version", SI_VersionNumber());
    return ini.Flush() ? 1 : 0;
}

std::string Vexlor_Engine::SI_ChangesText(const char* iniFile, const char* section) const {
    std::string text;
    if (iniFile && section) {
        Profile ini(section, iniFile);
        if (ini.HasSection()) {
            int v = ini.GetInt("Version", 0);
            if (v != SI_VersionNumber()) {
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              "The site index curves have been updated (version %d.%d%d); the saved curve "
                              "choices were made with another version.\n",
                              SI_VersionNumber() / 100, SI_VersionNumber() % 100 / 10, SI_VersionNumber() % 10);
                text += buf;
            }
        }
    }
    return text + refused_;
}

void Vexlor_Engine::SI_GetDefaults(vexlor_default* out, short count) const {
    if (!out) return;
    for (int i = 0; i < count && i < VEXLOR_NUM_SPECIES; ++i) {
        out[i].DLL_Index = static_cast<std::int16_t>(i);
        out[i].index[0] = chosen_[i][0];
        out[i].index[1] = chosen_[i][1];
        out[i].index[2] = chosen_[i][0];
    }
}

// ---------------------------------------------------------------------------
// Conversions

double Vexlor_Engine::SI_YearsToBreastHeight(int curve, double si) const {
    if (!validCurve(curve) || !(si > kBreastHeight)) return -1.0;
    return y2bhOf(shapeOf(curve), si);
}

double Vexlor_Engine::SI_AgeSIToHt(int curve, double age, int ageType, double si, double y2bh) const {
    if (!validCurve(curve) || !(si > kBreastHeight) || !std::isfinite(age)) return -1.0;
    const Shape& sh = shapeOf(curve);
    double y = y2bh > 0 ? y2bh : y2bhOf(sh, si);
    double t = ageType == 1 ? age + y : age;
    return heightTotal(sh, t, si, y, curve);
}

double Vexlor_Engine::SI_HtSIToAge(int curve, double height, int ageType, double si, double y2bh) const {
    if (!validCurve(curve) || !(si > kBreastHeight) || !std::isfinite(height)) return -1.0;
    const Shape& sh = shapeOf(curve);
    double y = y2bh > 0 ? y2bh : y2bhOf(sh, si);
    if (height <= 0) return 0.0;
    if (height < kBreastHeight) {
        if (ageType == 1) return 0.0;
        return y * std::sqrt(height / kBreastHeight);
    }
    double q = (height - kBreastHeight) / (si - kBreastHeight);
    if (!(q < sh.limit)) return -1.0;  // at or beyond the asymptote
    double A = korfInverseKept(curve, sh, q);
    return ageType == 1 ? A : A + y;
}

double Vexlor_Engine::SI_HtAgeToSI(int curve, double age, int ageType, double height, double y2bh) const {
    if (!validCurve(curve) || !std::isfinite(age) || !std::isfinite(height) || height <= 0 || age <= 0) return -1.0;
    const Shape& sh = shapeOf(curve);
    auto siFromBH = [&](double A) -> double {
        if (A <= 0 || height <= kBreastHeight) return -1.0;
        return kBreastHeight + (height - kBreastHeight) / korf(sh, A);
    };
    if (ageType == 1) return siFromBH(age);
    if (y2bh > 0) return siFromBH(age - y2bh);
    // Total age with the years to breast height of the site index sought: the
    // height grows with the site index, so bisect.
    double lo = kBreastHeight + 0.01, hi = 200.0;
    auto f = [&](double s) { return heightTotal(sh, age, s, y2bhOf(sh, s)) - height; };
    if (f(lo) > 0 || f(hi) < 0) return -1.0;
    for (int i = 0; i < 100 && hi - lo > 1e-12; ++i) {
        double mid = 0.5 * (lo + hi);
        if (f(mid) < 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

double Vexlor_Engine::SI_Breast2Total(double bhAge, int, double y2bh) const { return bhAge + y2bh; }
double Vexlor_Engine::SI_Total2Breast(double totalAge, int, double y2bh) const { return totalAge - y2bh; }

// ---------------------------------------------------------------------------
// Lookups

int Vexlor_Engine::SI_VersionNumber() { return 120; }

const char* Vexlor_Engine::SI_CurveName(int curve) const {
    if (!validCurve(curve)) return nullptr;
    makeNames();
    return gCurveNames[curve];
}

int Vexlor_Engine::SI_DefCurve(int species, char regen) const {
    if (species < 0 || species >= VEXLOR_MAX_SPECIES) return VEXLOR_NO_USABLE_CURVE;
    (void)regen;
    return species * kCurvesPerSpecies;
}

int Vexlor_Engine::SI_CodeToCurveIndex(const char* code, char regen) const {
    int s = speciesOfCode(upperTrim(code), 'X');
    if (s < 0) return -1;
    return chosen_[s][regenSlot(regen)];
}

int Vexlor_Engine::SI_SetCurveIndex(int species, char regen, int curve) {
    if (species < 0 || species >= VEXLOR_MAX_SPECIES) return 0;
    if (!validCurve(curve) || curve / kCurvesPerSpecies != species) return 0;
    chosen_[species][regenSlot(regen)] = static_cast<std::int16_t>(curve);
    return 1;
}

int Vexlor_Engine::SI_SpecRemap(const char* code, int region) const { return speciesOfCode(upperTrim(code), region); }

double Vexlor_Engine::SI_SIToSI(int curve, double si, int toCurve) const {
    if (!validCurve(curve) || !validCurve(toCurve) || !(si > 0)) return -1.0;
    const SpeciesInfo& a = kSpecies[curve / kCurvesPerSpecies];
    const SpeciesInfo& b = kSpecies[toCurve / kCurvesPerSpecies];
    if (&a == &b) return si;
    if (a.convB == 0 || b.convB == 0) return -1.0;
    double common = a.convA + a.convB * si;
    double out = (common - b.convA) / b.convB;
    return out > 0 ? out : -1.0;
}

const char* Vexlor_Engine::SI_SpecCode(int species) const {
    return species >= 0 && species < VEXLOR_MAX_SPECIES ? kSpecies[species].code : nullptr;
}

const char* Vexlor_Engine::SI_SpecName(int species) const {
    return species >= 0 && species < VEXLOR_MAX_SPECIES ? kSpecies[species].name : nullptr;
}

int Vexlor_Engine::SI_NumSpeciesCurves(int species) const {
    return species >= 0 && species < VEXLOR_MAX_SPECIES ? kCurvesPerSpecies : 0;
}

int Vexlor_Engine::SI_SpeciesCurve(int species, int i) const {
    if (i < 0 || i >= SI_NumSpeciesCurves(species)) return -1;
    return species * kCurvesPerSpecies + i;
}

int Vexlor_Engine::SI_ChosenCurve(int species, char regen) const {
    if (species < 0 || species >= VEXLOR_MAX_SPECIES) return -1;
    return chosen_[species][regenSlot(regen)];
}

const char* Vexlor_Engine::SI_CurveNotes(int curve) const {
    if (!validCurve(curve)) return nullptr;
    makeNames();
    return gCurveNotes[curve];
}

char Vexlor_Engine::SI_SpecUse(int species) const {
    return species >= 0 && species < VEXLOR_MAX_SPECIES ? kSpecies[species].use : 0;
}

// ---------------------------------------------------------------------------
// Plain functions

Vexlor_Engine* setActiveVexlorEngine(Vexlor_Engine* engine) {
    Vexlor_Engine* old = activeEngine();
    activeEngine() = engine;
    return old;
}

int sp_code2CurveIndex(const char* code, char regen) { return engineOrDefault().SI_CodeToCurveIndex(code, regen); }
double si_y2bh(int curve, double si) { return engineOrDefault().SI_YearsToBreastHeight(curve, si); }
double index_to_age(int curve, double si, int ageType, double height, double y2bh) {
    return engineOrDefault().SI_HtSIToAge(curve, height, ageType, si, y2bh);
}
double index_to_height(int curve, double age, int ageType, double si, double y2bh) {
    return engineOrDefault().SI_AgeSIToHt(curve, age, ageType, si, y2bh);
}
double height_to_index(int curve, double age, int ageType, double height, double y2bh) {
    return engineOrDefault().SI_HtAgeToSI(curve, age, ageType, height, y2bh);
}
int species_remap(const char* code, int region) { return engineOrDefault().SI_SpecRemap(code, region); }

double siteclass_to_index(int species, char siteClass, char region) {
    if (species < 0 || species >= VEXLOR_MAX_SPECIES) return -1.0;
    double f;
    switch (appkit::AsciiUpper(siteClass)) {
        case 'G': f = 1.0; break;
        case 'M': f = 0.8; break;
        case 'P': f = 0.6; break;
        case 'L': f = 0.4; break;
        default: return -1.0;
    }
    double si = kSpecies[species].goodSI * f;
    if (region != 'C' && region != 'c') si *= 0.9;
    return std::round(si * 10.0) / 10.0;
}

double si_to_si(int fromCurve, double si, int toCurve) { return engineOrDefault().SI_SIToSI(fromCurve, si, toCurve); }
const char* si_spec_code(int species) { return engineOrDefault().SI_SpecCode(species); }
const char* si_spec_name(int species) { return engineOrDefault().SI_SpecName(species); }
int Vexlor_DefCurve(int species) { return engineOrDefault().SI_DefCurve(species, 'N'); }
int Vexlor_CurveToSpecies(int curve) { return validCurve(curve) ? curve / kCurvesPerSpecies : -1; }
const char* Vexlor_SpecName(int species) { return engineOrDefault().SI_SpecName(species); }
const char* Vexlor_SpecCode(int species) { return engineOrDefault().SI_SpecCode(species); }
int Vexlor_VersionNumber() { return Vexlor_Engine::SI_VersionNumber(); }
int Vexlor_NumCurves() { return kNumCurves; }
void Vexlor_ForgetKeptConversions() {
    // A new generation: no slot is read again until it is written anew (a
    // value that came back after the counter wrapped would still be exact).
    ++tKeptAges.generation;
    ++tKeptGrowth.generation;
}
