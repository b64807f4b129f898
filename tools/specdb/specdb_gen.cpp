// Writes the sample species database (SpecTrt.Dbf and YieldTbl.Dbf) into the
// folder given on the command line. The output depends on nothing but this
// file and the site-index curves of the vexlor library, so every build writes
// the same bytes. The stand-growth model and the file layout are described in
// docs/species-database.md.
//
// With --small it writes the small database of the species-database fuzz
// target instead (smallSpeciesList): a few species with few tables of few
// lines, which a fuzzer can read hundreds of times a second.
//
// Usage: specdb_gen [--small] <output folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <shapefil.h>

#include "units.h"
#include "vexlor.h"

namespace {

constexpr int kLines = 40;
constexpr int kCols = 100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kGridStep = 2.5;
// The database's description (HDR NAME, at most 60 characters), shown in the
// about box and the timber supply banner.
constexpr const char* kDescription =
    "GROVA sample species database 2026 (synthetic tables)";  // metres between table lines above the first thinning height

struct OptionDef {
    const char* name;
    std::vector<const char*> values;
    std::vector<double> volumeFactor;  // per value
};

struct SpeciesDef {
    const char* code;  // table code, 4 characters
    const char* name;
    int version;
    const char* regions;  // region digits 0-5
    const char* regens;   // allowed regeneration letters
    std::vector<float> si;
    std::vector<float> estP, estN;  // planting (or initial natural) densities
    std::vector<float> pct;         // pre-commercial thinning levels (residual stems/ha)
    std::vector<float> ctHeights;   // empty: no commercial thinning
    std::vector<float> ctLevels;    // residual stems/ha after commercial thinning
    double K;                       // self-thinning line (scaled by kKScale)
    double aD;                      // diameter coefficient (scaled by kDiamScale)
    double form;                    // stem form factor
    std::vector<OptionDef> options;
    const char* source;
};

bool onSixList(const char* code) {
    static const char* const six[] = {"FDC", "HWC", "SS", "CWC", "BA", "HM", "DR"};
    for (const char* s : six)
        if (std::strncmp(code, s, std::strlen(s)) == 0) return true;
    return false;
}

std::vector<SpeciesDef> speciesList() {
    const std::vector<float> ct{};  // no commercial thinning
    std::vector<SpeciesDef> v;
    auto add = [&](const char* code, const char* name, int version, const char* regions, const char* regens,
                   std::vector<float> si, std::vector<float> estP, std::vector<float> estN, std::vector<float> pct,
                   bool hasCT, double K, double aD, double form) {
        SpeciesDef d{code, name, version, regions, regens, si,   estP, estN,
                     pct,  {},   {},      K,       aD,     form, {},   "GROVA sample tables 2026"};
        if (hasCT) {
            bool six = onSixList(code);
            d.ctHeights = six ? std::vector<float>{16.0f, 21.0f, 26.0f} : std::vector<float>{14.0f, 19.0f, 24.0f};
            d.ctLevels = {400.0f, 600.0f};
        }
        v.push_back(d);
    };
    // Regions are those of the programs' geography: 0 the southern interior,
    // 1 the south-east, 2 the Columbia mountains, 3 the north-east, 4 the
    // north-west (interior, with a coastal district), 5 the coast. Coastal
    // species grow in 4 and 5, interior ones in 0 to 4.
    //   code    name                          ver regions  regen  SI             planted         natural          PCT            CT     K       aD    form
    add("AT  ", "Trembling Aspen", 2, "01234", "N", {15, 25}, {}, {3000, 8000}, {1000, 2000}, false, 70000, 1.10, 0.40);
    add("BA  ", "Amabilis Fir", 3, "45", "P", {15, 30}, {1000, 2000}, {}, {600, 900}, true, 95000, 1.05, 0.46);
    add("BL  ", "Subalpine Fir", 3, "01234", "P", {12, 22}, {1200, 2400}, {}, {700, 1000}, true, 90000, 1.00, 0.45);
    add("CWC ", "Western Redcedar (Coast)", 4, "45", "P", {15, 30}, {1000, 2000}, {}, {600, 900}, true, 90000, 1.15,
        0.42);
    add("CWI ", "Western Redcedar (Interior)", 3, "01234", "P", {10, 12, 24}, {1000, 2000}, {}, {600, 900}, true, 90000,
        1.10, 0.42);
    add("DR  ", "Red Alder", 2, "45", "PN", {20, 30}, {1000, 2000}, {2000, 5000}, {600, 900}, false, 60000, 1.25, 0.40);
    add("EP  ", "Paper Birch", 2, "01234", "N", {12, 22}, {}, {3000, 8000}, {1000, 2000}, false, 70000, 1.00, 0.40);
    add("FDC ", "Coastal Douglas-fir", 5, "45", "P", {15, 20, 30, 40}, {1200, 2500}, {}, {600, 1000}, true, 84500, 1.20,
        0.45);
    add("FDI ", "Interior Douglas-fir", 4, "01234", "PN", {12, 24}, {1000, 2000}, {2000, 5000}, {600, 900}, true, 84500,
        1.10, 0.45);
    add("HM  ", "Mountain Hemlock", 2, "45", "P", {10, 20}, {1200, 2400}, {}, {700, 1000}, true, 95000, 0.95, 0.46);
    add("HWC ", "Western Hemlock (Coast)", 4, "45", "P", {10, 20, 35, 39}, {1200, 2400}, {}, {700, 1000}, true, 100000,
        1.05, 0.46);
    add("HWI ", "Western Hemlock (Interior)", 3, "01234", "P", {10, 20, 40}, {1200, 2400}, {}, {700, 1000}, true,
        100000, 1.00, 0.46);
    add("LW  ", "Western Larch", 2, "012", "P", {15, 25}, {1000, 2000}, {}, {600, 900}, true, 75000, 1.15, 0.44);
    add("PLI ", "Lodgepole Pine", 6, "012345", "PN", {10, 25}, {1200, 2500}, {4000, 14000}, {800, 1200}, true, 110000,
        1.00, 0.44);
    add("PW  ", "Western White Pine", 2, "0125", "P", {15, 25}, {1000, 2000}, {}, {600, 900}, true, 80000, 1.10, 0.44);
    add("PY  ", "Ponderosa Pine", 2, "01", "P", {10, 20}, {1000, 2000}, {}, {600, 900}, true, 70000, 1.15, 0.42);
    add("SE  ", "Engelmann Spruce", 3, "01234", "P", {12, 24}, {1200, 2400}, {}, {700, 1000}, true, 95000, 1.00, 0.46);
    add("SS  ", "Sitka Spruce", 3, "45", "P", {10, 20, 35}, {1000, 2000}, {}, {600, 900}, true, 85000, 1.20, 0.45);
    add("SW  ", "White Spruce", 4, "01234", "PN", {12, 24}, {1200, 2400}, {2000, 5000}, {700, 1000}, true, 95000, 1.00,
        0.46);
    add("YC  ", "Yellow Cedar", 1, "45", "P", {12, 24}, {1000, 2000}, {}, {600, 900}, true, 90000, 1.00, 0.43);
    // Sitka spruce tables come in two variants: stands at low and at high
    // weevil hazard (the terminal weevil costs volume).
    for (auto& d : v)
        if (std::strcmp(d.code, "SS  ") == 0) d.options.push_back({"Weevil Hazard", {"Low", "High"}, {1.0, 0.85}});
    return v;
}

// Three species of the sample, cut to the fewest tables that still hold
// every kind of record and table the library reads: natural regeneration
// with a thinning level (AT), an option with two values and the commercial
// thinnings (SS), the species a new species and a remap name (FDC); the
// first site index (AT: both), planting density, thinning level and
// commercial-thinning level of each. Its tables take the coarse height grid.
std::vector<SpeciesDef> smallSpeciesList() {
    std::vector<SpeciesDef> v;
    for (SpeciesDef d : speciesList()) {
        const bool at = std::strcmp(d.code, "AT  ") == 0;
        if (!at && std::strcmp(d.code, "SS  ") != 0 && std::strcmp(d.code, "FDC ") != 0) continue;
        if (!at) d.si.resize(1);
        for (std::vector<float>* list : {&d.estP, &d.estN, &d.ctLevels})
            if (list->size() > 1) list->resize(1);
        d.pct.resize(at ? 1 : 0);
        v.push_back(d);
    }
    return v;
}

// ---------------------------------------------------------------------------
// The stand model

struct Ctx {
    const SpeciesDef* sp;
    int curve;
    double volumeFactor;
};

// Model constants (see docs/species-database.md).
constexpr double kThinSlope = 1.6;  // self-thinning: Nmax(h) = K h^-1.6
constexpr double kKScale = 1.5;     // K of the species list times this
constexpr double kDiamPower = 0.7;  // Dq = aD (h - 1.3)^0.7 (1000 / N)^0.25
constexpr double kDiamScale = 1.9;  // aD of the species list times this
constexpr double kFormScale = 1.6;  // form factors of the species list times this

double nmax(const Ctx& c, double h) { return kKScale * c.sp->K * std::pow(std::max(h, 1.0), -kThinSlope); }

// Trees at height h of a stand whose "free-growing" density is neff.
double treesAt(const Ctx& c, double neff, double h) {
    double a = std::pow(neff, -2.0), b = std::pow(nmax(c, h), -2.0);
    return 1.0 / std::sqrt(a + b);
}

// Free-growing density that passes through n at height h.
double neffFor(const Ctx& c, double n, double h) {
    double a = std::pow(n, -2.0) - std::pow(nmax(c, h), -2.0);
    return a > 0 ? 1.0 / std::sqrt(a) : n * 1e3;
}

double classMid(int cls) { return cls == 0 ? 1.25 : (cls == 18 ? 100.0 : 5.0 * cls); }
double classBA(int cls) { return kPi * (2.5 * cls) * (2.5 * cls) * 1e-4; }  // m2 per tree

// Values are stored with two decimals; the generator works on the stored
// values so that the column sums hold on what is read back.
double q3(double x) { return std::round(x * 100.0) / 100.0; }

double normCdf(double x, double mu, double sd) { return 0.5 * std::erfc(-(x - mu) / (sd * std::sqrt(2.0))); }

struct Line {
    double h = 0;
    double n = 0;
    double stems[19] = {};
    double vol[19] = {};    // whole-stem volume per class
    double merch[19] = {};  // merchantable volume per class
    double treeH[19] = {};
    double col[kCols] = {};  // the line as written (before cumulative mortality)
};

void fillLine(const Ctx& c, double h, double n, Line& L) {
    L = Line{};
    L.h = h;
    L.n = n;
    double dq = h > 1.3 ? kDiamScale * c.sp->aD * std::pow(h - 1.3, kDiamPower) * std::pow(1000.0 / n, 0.25) : 0.0;
    // Diameter distribution: normal around the quadratic mean, cut at 0.
    if (dq <= 0.0) {
        L.stems[0] = n;
    } else {
        double mu = dq * 0.97, sd = 0.28 * dq + 0.3;
        double total = 1.0 - normCdf(0.0, mu, sd);
        for (int k = 0; k < 19; ++k) {
            double lo = k == 0 ? 0.0 : 5.0 * k - 2.5;
            double hi = k == 18 ? 1e9 : (k == 0 ? 2.5 : 5.0 * k + 2.5);
            L.stems[k] = n * (normCdf(hi, mu, sd) - normCdf(lo, mu, sd)) / total;
        }
    }
    n = 0;
    for (int k = 0; k < 19; ++k) {
        L.stems[k] = q3(L.stems[k]);
        n += L.stems[k];
    }
    n = q3(n);
    L.n = n;
    double ba = 0, v2 = 0, v3 = 0, m = 0, hsum = 0;
    for (int k = 0; k < 19; ++k) {
        double d = classMid(k);
        double th = h <= 1.3 ? h : 1.3 + (h - 1.3) * std::min(1.0, std::pow(d / std::max(dq * 1.2, 1.0), 0.45));
        L.treeH[k] = th;
        double vt = kFormScale * c.sp->form * c.volumeFactor * classBA(k) * th;
        double util = k < 2 ? 0.0 : 1.0 - 0.12 * (7.5 / d) * (7.5 / d) - 0.02;
        L.vol[k] = L.stems[k] * vt;
        L.merch[k] = q3(L.vol[k] * util);
        ba += L.stems[k] * classBA(k);
        v2 += L.vol[k];
        if (k >= 2) v3 += L.vol[k];
        m += L.merch[k];
        hsum += L.stems[k] * th;
    }
    double* col = L.col;
    col[0] = h;
    col[2] = v2;
    col[1] = v2;
    col[3] = v3;
    col[4] = m;
    col[5] = ba;
    col[7] = n;
    col[6] = n > 0 ? std::sqrt(units::kDbhSquaredPerBasalArea * ba / n) : 0.0;
    // Crown width grows in with height below breast height: bare ground has no cover.
    double cw = (1.0 + 0.2 * col[6]) * std::min(1.0, h / 1.3);
    col[8] = 100.0 * (1.0 - std::exp(-n * kPi / 4.0 * cw * cw / 10000.0));
    // Prime crop: the largest 250 trees per hectare.
    double want = 250.0, got = 0, pba = 0, pvol = 0;
    for (int k = 18; k >= 0 && got < want; --k) {
        double take = std::min(L.stems[k], want - got);
        if (take <= 0) continue;
        got += take;
        pba += take * classBA(k);
        if (k >= 3 && L.stems[k] > 0) pvol += L.merch[k] * take / L.stems[k];
    }
    double pdbh = got > 0 ? std::sqrt(units::kDbhSquaredPerBasalArea * pba / got) : 0.0;
    if (pdbh >= 12.5) {
        col[9] = pvol;
        col[10] = pdbh;
    }
    col[11] = std::clamp(25.0 + 60.0 * std::exp(-h / 18.0) * std::pow(800.0 / std::max(n, 100.0), 0.2), 0.0, 100.0);
    // Lumber from the 12.5+ merchantable volume.
    double v12 = 0;
    for (int k = 3; k < 19; ++k) v12 += L.merch[k];
    double rec = 180.0 * std::min(1.0, 0.4 + col[6] / 60.0);  // board feet per m3
    double lumber = v12 * rec;
    double big = std::clamp((col[6] - 15.0) / 40.0, 0.0, 1.0);
    double share[4] = {0.45 - 0.25 * big, 0.30 - 0.05 * big, 0.15 + 0.10 * big, 0.10 + 0.20 * big};
    col[12] = 0.16 * v12;
    double l17 = 0;
    for (int j = 0; j < 4; ++j) {
        col[13 + j] = q3(lumber * share[j]);
        l17 += col[13 + j];
    }
    col[17] = q3(l17);
    // Log grades by diameter class of the merchantable volume.
    double logs[8] = {};
    for (int k = 3; k < 19; ++k) {
        double d = classMid(k), v = L.merch[k] * 0.97;
        if (d >= 60) {
            logs[0] += 0.4 * v;
            logs[1] += 0.3 * v;
            logs[2] += 0.2 * v;
            logs[6] += 0.1 * v;
        } else if (d >= 35) {
            logs[1] += 0.2 * v;
            logs[2] += 0.4 * v;
            logs[3] += 0.3 * v;
            logs[6] += 0.1 * v;
        } else if (d >= 20) {
            logs[3] += 0.3 * v;
            logs[4] += 0.5 * v;
            logs[5] += 0.1 * v;
            logs[7] += 0.1 * v;
        } else {
            logs[4] += 0.4 * v;
            logs[5] += 0.4 * v;
            logs[7] += 0.2 * v;
        }
    }
    for (int j = 0; j < 8; ++j) col[80 + j] = logs[j];
    col[88] = n > 0 ? hsum / n : 0.0;
    col[89] = h;
    double stockSum = 0;
    for (int k = 0; k < 19; ++k) {
        col[41 + k] = L.stems[k];
        col[61 + k] = L.merch[k];
        stockSum += L.merch[k];
    }
    col[60] = q3(stockSum);
    col[4] = col[60];
}

// Cumulative mortality, columns 22 to 40.
struct Mortality {
    double c[41] = {};
    // Books the natural loss d between line a (above) and line b.
    void book(const Line* a, const Line& b, double d) {
        if (d <= 0) return;
        double w[19];
        for (int k = 0; k < 19; ++k) {
            double sb = b.n > 0 ? b.stems[k] / b.n : 0.0;
            double sa = a && a->n > 0 ? a->stems[k] / a->n : sb;
            w[k] = d * (a ? 0.5 * (sa + sb) : sb);
        }
        double dead[7] = {};
        dead[0] = w[0] + w[1] + 0.5 * w[2];
        for (int g = 1; g <= 5; ++g) dead[g] = 0.5 * w[2 * g] + w[2 * g + 1] + 0.5 * w[2 * g + 2];
        dead[6] = 0.5 * w[12];
        for (int k = 13; k < 19; ++k) dead[6] += w[k];
        double ddbh = 0, dba = 0, dvol = 0, dvolCls[7] = {};
        for (int k = 0; k < 19; ++k) {
            ddbh += w[k] * classMid(k);
            dba += w[k] * classBA(k);
            double vb = b.stems[k] > 0 ? b.merch[k] / b.stems[k] : 0.0;
            double va = a && a->stems[k] > 0 ? a->merch[k] / a->stems[k] : vb;
            double vpt = a ? 0.5 * (va + vb) : vb;
            double v = vpt * w[k];
            dvol += v;
            int g1 = std::min(k / 2, 6), g2 = k == 0 ? 0 : std::min((k - 1) / 2, 6);
            dvolCls[g1] += 0.5 * v;
            dvolCls[g2] += 0.5 * v;
        }
        c[22] += d;
        c[23] += ddbh;
        c[24] += d * (a ? 0.5 * (a->h + b.h) : b.h);
        c[25] += dba;
        c[26] += dvol;
        for (int g = 0; g < 7; ++g) {
            c[27 + g] += dead[g];
            c[34 + g] += dvolCls[g];
        }
    }
};

struct TableKey {
    const SpeciesDef* sp;
    std::string optKey;
    double volumeFactor;
    char regen;
    float si, est, pct, ctH, ctC;
};

struct Table {
    TableKey key;
    std::vector<std::vector<float>> lines;
    int base = -1;  // a CT table: its first `from` lines are those of table `base`
    int from = 0;
    float lo = 0, hi = 0;
};

// Ages that every table must cover (see docs/species-database.md).
constexpr double kOwnAge = 300.0;    // total age on the table's own site
constexpr double kBlendAge = 150.0;  // breast-height age on the next site index up

// The heights a table must reach. `own`: its site's height at total age 300;
// the table keeps the grid heights up to it (a table of the top site index
// ends there, within the 300 years the engine covers). `blend`, below the
// species' top site index: the height the next site index up reaches at
// breast-height age 150; the table runs on to the first grid height at or
// above it. The engine blends the tables of the two grid site indices around
// a stand's site index line by line and keeps only the lines both have, so
// the poorer table must run as high as any stand between the two grows in a
// long rotation. The stand model depends on top height only, so a line above
// the height the poor site itself reaches is the same line the better site's
// table holds.
struct Reach {
    double own = 0, blend = 0;
};

Reach heightTarget(const SpeciesDef& sp, char regen, float si, Vexlor_Engine& engine) {
    int curve = sp_code2CurveIndex(sp.code, regen);
    Reach r;
    r.own = engine.SI_AgeSIToHt(curve, kOwnAge, 0, si, 0);
    for (float next : sp.si)
        if (next > si) {
            r.blend = engine.SI_AgeSIToHt(curve, kBlendAge, 1, next, 0);
            break;
        }
    return r;
}

// The species' height grid. Line 0 is bare ground (0 m: the stand as planted
// or as it regenerates), line 1 lies halfway up to the PCT height h_p, lines
// 2 and 3 are the PCT pair at h_p; then 1 m steps up to the first
// thinning height (h_p + 10 m without thinning), where slow poor-site stands
// spend decades per metre; 2.5 m steps up to the last thinning height (h_p +
// 20 m); and above it the finest step of whole or half metres, at least 2 m,
// with which the grid reaches `top`. At most 39 heights, so that a thinning
// table, which repeats its thinning height, still has at most 40 lines. Every
// value is a whole number or a half, exact in single precision.
//
// The coarse grid of the small database keeps the first four heights, the
// thinning heights (or h_p + 10 and h_p + 20 m) and two equal steps of whole
// or half metres up to `top`.
std::vector<double> heightGrid(const SpeciesDef& sp, double top, bool coarse) {
    double hp = onSixList(sp.code) ? 6.0 : 4.0;
    double knee1 = sp.ctHeights.empty() ? hp + 10.0 : sp.ctHeights.front();
    double knee2 = sp.ctHeights.empty() ? hp + 20.0 : sp.ctHeights.back();
    std::vector<double> g{0.0, hp / 2.0, hp, hp};
    if (coarse) {
        const std::vector<double> knees = sp.ctHeights.empty()
                                              ? std::vector<double>{knee1, knee2}
                                              : std::vector<double>(sp.ctHeights.begin(), sp.ctHeights.end());
        for (double k : knees)
            if (k > g.back()) g.push_back(k);
        const double step = std::max(2.0, std::ceil(top - g.back()) / 2.0);
        while (g.back() < top) g.push_back(g.back() + step);
        return g;
    }
    for (double h = hp + 1.0; h <= knee1; h += 1.0) g.push_back(h);
    for (double h = g.back() + kGridStep; h <= knee2; h += kGridStep) g.push_back(h);
    int room = kLines - 1 - static_cast<int>(g.size());
    double step = room > 0 ? std::max(2.0, std::ceil((top - g.back()) / room * 2.0) / 2.0) : 0.0;
    while (g.back() < top && static_cast<int>(g.size()) < kLines - 1) g.push_back(g.back() + step);
    return g;
}

// The grid heights of one table (see Reach).
std::vector<double> tableHeights(const std::vector<double>& grid, Reach reach) {
    std::vector<double> hs;
    for (double h : grid)
        if (h <= reach.own || hs.empty() || hs.back() < reach.blend) hs.push_back(h);
    return hs;
}

Table makeTable(const TableKey& key, const std::vector<double>& hs) {
    Ctx c{key.sp, sp_code2CurveIndex(key.sp->code, key.regen), key.volumeFactor};
    Table t;
    t.key = key;
    Mortality mort;
    double neff = key.est;
    Line prev;
    bool havePrev = false;
    auto emit = [&](const Line& L) {
        std::vector<float> row(kCols, 0.0f);
        for (int k = 0; k < kCols; ++k) row[k] = static_cast<float>(L.col[k]);
        for (int k = 22; k <= 40; ++k) row[k] = static_cast<float>(mort.c[k]);
        t.lines.push_back(row);
    };
    bool ctDone = key.ctC <= 0;
    for (std::size_t i = 0; i < hs.size(); ++i) {
        double h = hs[i];
        Line L;
        if (i == 3) {
            // After pre-commercial thinning (or its twin when there is none).
            if (key.pct > 0 && key.pct < prev.n) {
                fillLine(c, h, key.pct, L);
                neff = neffFor(c, L.n, h);
            } else {
                L = prev;  // the twin line: same height, no trees lost
            }
            emit(L);
            prev = L;
            continue;
        }
        fillLine(c, h, treesAt(c, neff, h), L);
        mort.book(havePrev ? &prev : nullptr, L, havePrev ? prev.n - L.n : key.est - L.n);
        emit(L);
        prev = L;
        havePrev = true;
        if (!ctDone && static_cast<float>(h) == key.ctH) {
            // The commercial-thinning pair: the same height before and after.
            Line A = prev;  // when the level is above the stand, nothing is cut
            if (key.ctC < prev.n) {
                fillLine(c, h, key.ctC, A);
                neff = neffFor(c, A.n, h);
            }
            emit(A);
            prev = A;
            ctDone = true;
        }
        if (t.lines.size() >= kLines) break;
    }
    t.lo = t.lines.front()[0];
    t.hi = t.lines.back()[0];
    return t;
}

// ---------------------------------------------------------------------------
// Writing

bool check(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "specdb_gen: %s\n", what);
    return ok;
}

// The tables of one species: for each option value, regeneration type,
// site index, planting density and thinning density a table without a
// commercial thinning, then one per thinning height and level (stored
// from the line after the thinning when its first lines are the plain
// table's). False when the species' heights do not fit the grid.
bool MakeSpeciesTables(const SpeciesDef& sp, Vexlor_Engine& si, bool coarse, std::vector<Table>& tables) {
    double top = 0;
    for (const char* r = sp.regens; *r; ++r)
        for (float s : sp.si) {
            Reach reach = heightTarget(sp, *r, s, si);
            top = std::max({top, reach.own, reach.blend});
        }
    const std::vector<double> grid = heightGrid(sp, top, coarse);
    for (float h : sp.ctHeights)
        if (std::find(grid.begin(), grid.end(), static_cast<double>(h)) == grid.end()) {
            std::fprintf(stderr, "specdb_gen: %s: thinning height %g is not a grid height\n", sp.code, h);
            return false;
        }
    if (grid.back() < top) {
        std::fprintf(stderr, "specdb_gen: %s: 40 lines do not reach %g m\n", sp.code, top);
        return false;
    }
    std::vector<std::pair<std::string, double>> optSets{{"", 1.0}};
    if (!sp.options.empty()) {
        optSets.clear();
        const OptionDef& o = sp.options[0];
        for (std::size_t i = 0; i < o.values.size(); ++i) optSets.push_back({o.values[i], o.volumeFactor[i]});
    }
    for (const auto& os : optSets)
        for (const char* r = sp.regens; *r; ++r) {
            const std::vector<float>& est = *r == 'N' ? sp.estN : sp.estP;
            for (float s : sp.si) {
                const std::vector<double> hs = tableHeights(grid, heightTarget(sp, *r, s, si));
                for (float e : est) {
                    std::vector<float> pcts{0.0f};
                    pcts.insert(pcts.end(), sp.pct.begin(), sp.pct.end());
                    for (float p : pcts) {
                        int base = static_cast<int>(tables.size());
                        tables.push_back(makeTable({&sp, os.first, os.second, *r, s, e, p, 0.0f, 0.0f}, hs));
                        for (float h : sp.ctHeights)
                            for (float lvl : sp.ctLevels) {
                                Table t = makeTable({&sp, os.first, os.second, *r, s, e, p, h, lvl}, hs);
                                // Up to the line after the thinning the table is the no-CT
                                // table; only the rest is stored.
                                std::size_t from = t.lines.size();
                                for (std::size_t l = 4; l < t.lines.size(); ++l)
                                    if (t.lines[l][0] == t.lines[l - 1][0]) from = l;
                                const Table& b = tables[static_cast<std::size_t>(base)];
                                bool same = from <= b.lines.size();
                                for (std::size_t l = 0; same && l < from; ++l) same = t.lines[l] == b.lines[l];
                                if (same) {
                                    t.base = base;
                                    t.from = static_cast<int>(from);
                                }
                                tables.push_back(std::move(t));
                            }
                    }
                }
            }
        }
    return true;
}

// SpecTrt.Dbf: the description, regeneration types, species and their
// options, new species, remaps and the tables' keys.
bool WriteSpecTrt(const std::string& dir, const std::vector<SpeciesDef>& species, const std::vector<Table>& tables) {
    // shapelib names what it creates "*.dbf"; the files are renamed to their
    // mixed-case names once written.
    std::string specPath = dir + "SpecTrt.dbf";
    DBFHandle h = DBFCreateEx(specPath.c_str(), "LDID/87");
    if (!check(h != nullptr, "cannot create SpecTrt.Dbf")) return false;
    DBFSetLastModifiedDate(h, 126, 1, 1);  // fixed, so that every build writes the same bytes
    int fKind = DBFAddField(h, "KIND", FTString, 3, 0);
    int fCode = DBFAddField(h, "CODE", FTString, 4, 0);
    int fCode2 = DBFAddField(h, "CODE2", FTString, 4, 0);
    int fName = DBFAddField(h, "NAME", FTString, 60, 0);
    int fRegen = DBFAddField(h, "REGEN", FTString, 4, 0);
    int fOpts = DBFAddField(h, "OPTS", FTString, 80, 0);
    int fId = DBFAddField(h, "ID", FTInteger, 6, 0);
    int fBase = DBFAddField(h, "BASEID", FTInteger, 6, 0);
    int fFrom = DBFAddField(h, "FROMLINE", FTInteger, 2, 0);
    int fN[8];
    for (int i = 0; i < 8; ++i) {
        char nm[8];
        std::snprintf(nm, sizeof nm, "N%d", i + 1);
        fN[i] = DBFAddField(h, nm, FTDouble, 10, 2);
    }
    int rec = 0;
    bool fits = true;
    auto put = [&](const char* kind, const char* code, const char* code2, const char* name, const char* regen,
                   const char* opts, int id, std::vector<double> nums) {
        DBFWriteStringAttribute(h, rec, fKind, kind);
        DBFWriteStringAttribute(h, rec, fCode, code);
        DBFWriteStringAttribute(h, rec, fCode2, code2);
        fits = fits && std::strlen(name) <= 60;  // NAME is C(60): dBase would cut a longer text
        DBFWriteStringAttribute(h, rec, fName, name);
        DBFWriteStringAttribute(h, rec, fRegen, regen);
        DBFWriteStringAttribute(h, rec, fOpts, opts);
        DBFWriteIntegerAttribute(h, rec, fId, id);
        DBFWriteIntegerAttribute(h, rec, fBase, -1);
        DBFWriteIntegerAttribute(h, rec, fFrom, 0);
        for (int i = 0; i < 8; ++i)
            DBFWriteDoubleAttribute(h, rec, fN[i], i < static_cast<int>(nums.size()) ? nums[i] : 0.0);
        ++rec;
    };
    put("HDR", "", "", kDescription, "", "", 1, {});
    put("RGT", "P", "", "Planted", "", "", 1, {});
    put("RGT", "N", "", "Natural", "", "", 2, {});
    for (const SpeciesDef& sp : species) {
        put("SPC", sp.code, "", sp.name, sp.regens, sp.regions, sp.version, {});
        for (std::size_t o = 0; o < sp.options.size(); ++o) {
            put("OPT", sp.code, "", sp.options[o].name, "", "", static_cast<int>(o), {});
            for (std::size_t j = 0; j < sp.options[o].values.size(); ++j)
                put("OPV", sp.code, "", sp.options[o].values[j], "", "", static_cast<int>(o), {static_cast<double>(j)});
        }
    }
    // A new species and the remaps, where the database has the species they name.
    auto has = [&](const char* code) {
        return std::any_of(species.begin(), species.end(),
                           [&](const SpeciesDef& sp) { return std::strcmp(sp.code, code) == 0; });
    };
    if (has("FDC ")) put("NEW", "FD  ", "FDC ", "Douglas-fir (either region)", "", "", 0, {});
    if (has("CWC ")) put("MAP", "CW  ", "CWC ", "", "", "", 0, {});
    if (has("FDC ")) put("MAP", "FD  ", "FDC ", "", "", "", 0, {});
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const Table& t = tables[i];
        char rg[2] = {t.key.regen, 0};
        put("TBL", t.key.sp->code, "", "", rg, t.key.optKey.c_str(), static_cast<int>(i),
            {t.key.si, t.key.est, t.key.pct, t.key.ctH, t.key.ctC, t.lo, t.hi, static_cast<double>(t.lines.size())});
        if (t.base >= 0) {
            DBFWriteIntegerAttribute(h, rec - 1, fBase, t.base);
            DBFWriteIntegerAttribute(h, rec - 1, fFrom, t.from);
        }
    }
    DBFClose(h);
    if (!check(fits, "a name is longer than its 60-character field")) return false;
    // named-write: a build step's own output file
    return check(std::rename(specPath.c_str(), (dir + "SpecTrt.Dbf").c_str()) == 0, "cannot rename SpecTrt.dbf");
}

// YieldTbl.Dbf: the stored lines of every table.
bool WriteYieldTbl(const std::string& dir, const std::vector<Table>& tables) {
    std::string yPath = dir + "YieldTbl.dbf";
    DBFHandle y = DBFCreateEx(yPath.c_str(), "LDID/87");
    if (!check(y != nullptr, "cannot create YieldTbl.Dbf")) return false;
    DBFSetLastModifiedDate(y, 126, 1, 1);
    int yTab = DBFAddField(y, "TABLEID", FTInteger, 6, 0);
    int yLine = DBFAddField(y, "LINE", FTInteger, 2, 0);
    int yCol[kCols];
    for (int k = 0; k < kCols; ++k) {
        char nm[8];
        std::snprintf(nm, sizeof nm, "C%02d", k);
        bool unused = (k >= 18 && k <= 21) || k >= 90;
        yCol[k] = DBFAddField(y, nm, FTDouble, unused ? 3 : 9, unused ? 1 : 2);
    }
    int yr = 0;
    for (std::size_t i = 0; i < tables.size(); ++i)
        for (std::size_t l = static_cast<std::size_t>(tables[i].from); l < tables[i].lines.size(); ++l) {
            DBFWriteIntegerAttribute(y, yr, yTab, static_cast<int>(i));
            DBFWriteIntegerAttribute(y, yr, yLine, static_cast<int>(l));
            for (int k = 0; k < kCols; ++k) DBFWriteDoubleAttribute(y, yr, yCol[k], tables[i].lines[l][k]);
            ++yr;
        }
    DBFClose(y);
    // named-write: a build step's own output file
    return check(std::rename(yPath.c_str(), (dir + "YieldTbl.Dbf").c_str()) == 0, "cannot rename YieldTbl.dbf");
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc == 3 && std::strcmp(argv[1], "--small") == 0;
    if (argc != 2 && !small) {
        std::fprintf(stderr, "usage: specdb_gen [--small] <output folder>\n");
        return 2;
    }
    std::string dir = argv[argc - 1];
    if (!dir.empty() && dir.back() != '/') dir += '/';
    Vexlor_Engine si(nullptr, nullptr, nullptr, 0);
    std::vector<SpeciesDef> species = small ? smallSpeciesList() : speciesList();
    std::vector<Table> tables;
    for (const SpeciesDef& sp : species)
        if (!MakeSpeciesTables(sp, si, small, tables)) return 1;
    // named-write: a build step's own output files
    if (!WriteSpecTrt(dir, species, tables)) return 1;
    // named-write: a build step's own output files
    if (!WriteYieldTbl(dir, tables)) return 1;
    return 0;
}
