#include "dead_wood_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aktext.h"
#include "standsim.h"
#include "units.h"

namespace {

using appkit::cfmt;

constexpr double kBasalAreaFactor = 7.853978825673086e-5;
constexpr float kClassMid[DBH_CLASSES] = {5, 15, 25, 35, 45, 55, 65};

const char* Eol(const char* lineEnd) { return lineEnd ? lineEnd : "\r\n"; }

struct Keys {
    int p, q;
};
Keys KeyPrecision(const Document_Output_Tables& rec, const DeadWoodFlags& f) {
    if (rec.input.report_type == 1) return {f.precision, 1};
    return {1, f.precision};
}

int RowCount(const Document_Output_Tables& rec) { return std::clamp<int>(rec.num_rows, 0, OUTPUT_ROWS); }

// The age and top-height cells, each followed by the delimiter.
void KeyCells(std::ostream& out, const Document_Output_Tables& rec, int j, const Keys& k, const DeadWoodFlags& f,
              const char* delimiter, const char* heightTail) {
    const float age = rec.row_age ? rec.row_age[j] : 0.0f;
    if (age < 0)
        out << std::string(static_cast<size_t>(k.p + 5), ' ');
    else
        out << cfmt("%*.*f%s", k.p + 4, k.p, age, " ");
    if (delimiter) out << delimiter;
    const float height = rec.row_height ? rec.row_height[j] : 0.0f;
    out << cfmt("%*.*f%s", k.q + 4, k.q, units::TimesInImperial(height, units::kMToFtF, f.metric), heightTail);
    if (delimiter) out << delimiter;
}

// A period's dead DBHg: the quadratic mean of its dead trees, from their
// basal area (value 3) and count (value 0), as the table shows it and the
// plot sends it; the period's basal area is pi/4 DBHg^2 a tree. (The
// period's share of the dead trees' diameter sums, value 1, is no mean of
// the period's own trees once the sums hold the quadratic mean of every
// tree dead since the start.)
double PeriodDbhg(const float* period) {
    const double n = period[0], ba = period[3];
    return n > 0 && ba > 0 ? std::sqrt(ba / n * units::kDbhSquaredPerBasalArea) : 0;
}

// The dead class (0 for 5 cm .. 6 for 65+) of a period's DBHg, -1 without
// dead trees.
int PeriodDbhgClass(const float* period) {
    const double d = PeriodDbhg(period);
    if (!(d > 0)) return -1;
    return std::min(static_cast<int>(d / 10.0), DBH_CLASSES - 1);
}

bool ThinStandRow(const Document_Output_Tables& rec, int j) {
    return rec.input.ThinStand != 0 && rec.row_height && rec.row_height[j] < 4.0f;
}

// The rows of a table with the outside-database lines; `row` writes one.
template <class Row>
void WriteRows(std::ostream& out, const Document_Output_Tables& rec, const char* lineEnd, Row row) {
    const char* eol = Eol(lineEnd);
    const bool headings = rec.input.column_headings != 0;
    const int n = RowCount(rec);
    const int total = n + (headings && rec.range_outside_db ? 1 : 0);
    if (headings && rec.rows_below_db) out << kOutsideDatabaseLine << eol;
    for (int j = 0; j < total; ++j) {
        if (j == n) {
            out << kOutsideDatabaseLine << eol;
            continue;
        }
        row(j);
    }
}

void Rule(std::ostream& out, int width, const char* eol) { out << std::string(static_cast<size_t>(width), '-') << eol; }

void Title(std::ostream& out, int rule, const char* title, const char* eol) {
    Rule(out, rule, eol);
    out << title << eol << eol;
}

void KeyLine(std::ostream& out, const Keys& k, const char* key, const std::string& text, const char* eol) {
    out << std::string(static_cast<size_t>(k.p), ' ') << key << std::string(static_cast<size_t>(k.q), ' ') << text
        << eol;
}

float RowKey(const Document_Output_Tables& rec, int j, const DeadWoodFlags& f) {
    float x = rec.rows[j][0];
    if (rec.input.report_type != 1) x = units::TimesInImperial(x, units::kMToFtF, f.metric);
    return x;
}

PlotXRange TableRange(const Document_Output_Tables& rec, const DeadWoodFlags& f) {
    PlotXRange r;
    const float key = units::RowKeyFactorF(rec.input.report_type == 1, f.metric);
    r.from = rec.input.range_from * key;
    r.to = RowKey(rec, RowCount(rec) - 1, f);
    r.step = (rec.input.range_step != 0 ? rec.input.range_step : 1.0f) * key;
    return r;
}

PlotXRange ClassRange(const DeadWoodFlags& f) {
    const float u = units::DiameterFactorF(f.metric);
    return {5 * u, 65 * u, 10 * u};
}

void KeyAxis(const Document_Output_Tables& rec, const DeadWoodFlags& f, PlotCurveData& data) {
    if (rec.input.report_type == 1) {
        data.xLabel = "Age ";
        data.xUnits = "yr";
    } else {
        data.xLabel = "Height";
        data.xUnits = f.metric ? "m" : "ft";
    }
}

void ClassAxis(const DeadWoodFlags& f, PlotCurveData& data) {
    data.xLabel = "Diameter Class";
    data.xUnits = f.metric ? "cm - 10" : "in - 4";
    const float u = units::DiameterFactorF(f.metric);
    for (int c = 0; c < DBH_CLASSES; ++c) data.x[c] = kClassMid[c] * u;
    data.count = DBH_CLASSES;
}

std::string RowItem(const char* byAge, const char* byHeight, const Document_Output_Tables& rec, int j,
                    const DeadWoodFlags& f) {
    if (rec.input.report_type == 1) return cfmt(byAge, rec.row_age ? rec.row_age[j] : 0.0f);
    const float h = rec.row_height ? rec.row_height[j] : 0.0f;
    return cfmt(byHeight, units::TimesInImperial(h, units::kMToFtF, f.metric));
}

}  // namespace

DeadWoodFlags DeadWoodFlags::FromEngine() {
    DeadWoodFlags f;
    f.metric = Metric != 0;
    f.ctPrePost = CT_PrePost != 0;
    f.precision = Table_Precision;
    return f;
}

bool IsSecondThinningRow(const Document_Output_Tables& rec, int j, const DeadWoodFlags& f) {
    if (j <= 0 || !rec.row_age || !(rec.input.CTHt > 0) || !f.ctPrePost) return false;
    return std::fabs(rec.row_age[j] - rec.row_age[j - 1]) < 0.01f &&
           std::fabs(rec.row_age[j] - rec.input.ct_age) < 0.01f;
}

// --- period mortality ------------------------------------------------------------------

PeriodMortality& ThePeriodMortality() {
    static PeriodMortality buffer;
    return buffer;
}

void BuildPeriodMortality(const Document_Output_Tables& rec, PeriodMortality& out) {
    float carry[kPeriodColumns] = {};
    int d = 1;
    const int n = RowCount(rec);
    for (int i = 0; i < n; ++i) {
        float* b = out.rows[i];
        // The period's values: the difference to the end of the last period
        // with a whole dead tree, none below 0.
        for (int c = 0; c < kPeriodColumns; ++c) {
            const float v = i == 0 ? rec.rows[0][22 + c] : rec.rows[i][22 + c] - rec.rows[i - d][22 + c];
            b[c] = v < 0 ? 0 : v;
        }
        // Under one dead tree (with the carry): an empty row, and the next
        // period reaches back over it.
        if (i > 0 && static_cast<int>(b[0] + carry[0]) == 0) {
            std::fill(b, b + kPeriodColumns, 0.0f);
            ++d;
        } else {
            d = 1;
        }
        // Dead trees and the classes (27-33) as whole trees, each with the
        // carry of its fractions.
        const float dead = b[0];
        bool diedIn[kPeriodColumns] = {};
        for (int c : {0, 5, 6, 7, 8, 9, 10, 11}) {
            diedIn[c] = b[c] > 0;
            const float sum = b[c] + carry[c];
            // A class that was given a tree ahead of its fractions carries
            // less than nothing until its own dead make that tree up.
            const float whole = std::max(std::floor(sum), 0.0f);
            carry[c] = sum - whole;
            b[c] = whole;
        }
        // The sums over the dead trees (diameters, heights, basal area)
        // follow the count to its whole number, so that the means read from
        // them are the means of the trees that died in the period; their
        // mean height is never above the stand's top height at the period's
        // end (the rows interpolate the dead trees' heights from the table
        // lines around them).
        const float toCount = dead > 0 ? b[0] / dead : 0.0f;
        for (int c = 1; c <= 3; ++c) b[c] *= toCount;
        const float top = rec.row_height ? rec.row_height[i] : 0.0f;
        if (b[2] > b[0] * top) b[2] = b[0] * top;
        // The classes add up to the dead trees: a rest goes, a tree at a
        // time, to the class with the largest carried fraction among those
        // where trees died in the period (the first from 5 cm up of equal
        // ones), which carries one tree less for it; never to a class without
        // dead of its own (a stand of big trees gets no dead 5 cm trees from
        // a fraction carried since it had small ones). Trees too many come
        // off the largest class (the first from 5 cm up of equal ones) and,
        // where it holds too few, off the next largest: no class below 0.
        //
        // A lone dead tree is listed in the class of its own diameter (the
        // period's DBHg), whatever fractions the classes carry: the class a
        // carry would give it (40-50 cm for a red alder of 25 cm) says
        // another tree died. What it takes from a class, the class carries.
        const int own = PeriodDbhgClass(b);
        if (b[0] == 1 && own >= 0) {
            for (int c = 5; c <= 11; ++c) {
                const float one = c == 5 + own ? 1.0f : 0.0f;
                carry[c] += b[c] - one;
                b[c] = one;
            }
        }
        float classes = 0;
        for (int c = 5; c <= 11; ++c) classes += b[c];
        float rest = b[0] - classes;
        while (rest < 0) {
            int largest = 5;
            for (int c = 6; c <= 11; ++c)
                if (b[c] > b[largest]) largest = c;
            if (!(b[largest] > 0)) break;
            const float take = std::min(b[largest], -rest);
            b[largest] -= take;
            rest += take;
        }
        while (rest > 0) {
            int to = -1;
            for (int c = 5; c <= 11; ++c)
                if (diedIn[c] && (to < 0 || carry[c] > carry[to])) to = c;
            if (to < 0) {
                // No class holds the period's dead (the classes' figures
                // lag the count): the class with the most dead so far.
                to = 5;
                for (int c = 6; c <= 11; ++c)
                    if (rec.rows[i][22 + c] > rec.rows[i][22 + to]) to = c;
            }
            const float one = std::min(rest, 1.0f);
            b[to] += one;
            carry[to] -= one;
            rest -= one;
        }
    }
}

namespace {

// A period's dead trees as the table shows them, in whole trees of its
// unit: the total rounded, the classes rounded so that they add up to it
// (each class its whole trees, then one more to the classes with the
// largest rest, the smaller class first where rests are equal). In metric
// the period's classes are whole and add up to the total already.
struct ShownDeadTrees {
    double all = 0;
    double classes[DBH_CLASSES] = {};
};

ShownDeadTrees ShowDeadTrees(const float* period, const DeadWoodFlags& f) {
    ShownDeadTrees shown;
    shown.all = std::floor(units::OverInImperial(static_cast<double>(period[0]), units::kHaToAcresF, f.metric) + 0.5);
    double rest[DBH_CLASSES];
    double given = 0;
    for (int c = 0; c < DBH_CLASSES; ++c) {
        const double v = std::max(
            units::OverInImperial(static_cast<double>(period[5 + c]), units::kHaToAcresF, f.metric), 0.0);
        shown.classes[c] = std::floor(v);
        rest[c] = v - shown.classes[c];
        given += shown.classes[c];
    }
    for (; given < shown.all; given += 1) {
        int most = 0;
        for (int c = 1; c < DBH_CLASSES; ++c)
            if (rest[c] > rest[most]) most = c;
        if (rest[most] < 0) break;  // every class has had its one more
        shown.classes[most] += 1;
        rest[most] = -1;
    }
    return shown;
}

}  // namespace

void WriteMortalityTable(std::ostream& out, const Document_Output_Tables& rec, const DeadWoodFlags& f,
                         const char* delimiter, const char* lineEnd, bool withTitle) {
    const char* eol = Eol(lineEnd);
    const int rule = f.precision + 101;
    const Keys k = KeyPrecision(rec, f);
    if (withTitle) Title(out, rule, "                                   PERIODIC MORTALITY TABLE", eol);
    const bool headings = rec.input.column_headings != 0;
    if (headings) {
        KeyLine(
            out, k, "    ",
            f.metric
                ? "  Top|   Mean    Total   Basal        |            Dead Trees (#/ha) by DBH Class (cm)          "
                : "  Top|   Mean    Total   Basal        |            Dead Trees (#/a) by DBH Class (in)           ",
            eol);
        KeyLine(out, k, "Age ",
                "  Ht |  Height  Volume   Area     DBHg|---------------------------------------------------------",
                eol);
        KeyLine(
            out, k, "(yr)",
            f.metric
                ? "  (m)|   (m)    (m3/ha) (m2/ha)   (cm)|    All |    5     15     25     35     45     55     65+"
                : " (ft)|   (ft)   (ft3/a) (ft2/a)   (in)|    All |    2      6     10     14     18     22     26+",
            eol);
        Rule(out, rule, eol);
    }
    PeriodMortality& period = ThePeriodMortality();
    BuildPeriodMortality(rec, period);
    WriteRows(out, rec, lineEnd, [&](int j) {
        if (IsSecondThinningRow(rec, j, f) || ThinStandRow(rec, j)) return;
        KeyCells(out, rec, j, k, f, delimiter, " ");
        const float* b = period.rows[j];
        const double n = b[0];
        const double D = PeriodDbhg(b);
        const double V = b[4];
        const double BA = kBasalAreaFactor * D * D * n;
        // The mean height of the dead, never above the top height as the row
        // shows it (in its unit, to its decimals).
        const float height = rec.row_height ? rec.row_height[j] : 0.0f;
        const double scale = std::pow(10.0, k.q);
        const double shownTop =
            std::round(static_cast<double>(units::TimesInImperial(height, units::kMToFtF, f.metric)) * scale) / scale;
        const double H = std::min(n != 0 ? units::TimesInImperial(b[2] / n, units::kMToFtF, f.metric) : 0.0, shownTop);
        const auto cell = [&](const char* format, double v) {
            out << cfmt(format, v);
            if (delimiter) out << delimiter;
        };
        cell("  %6.2f ", H);
        cell("%8.3f  ", units::TimesOverInImperial(V, units::kM3ToFt3F, units::kHaToAcresF, f.metric));
        cell("%6.2f ", units::TimesOverInImperial(BA, units::kM2ToFt2F, units::kHaToAcresF, f.metric));
        cell("%6.2f ", units::TimesInImperial(D, units::kCmToInF, f.metric));
        const ShownDeadTrees shown = ShowDeadTrees(b, f);
        cell("%7.0f ", shown.all);
        for (int c = 0; c < DBH_CLASSES; ++c) cell("%6.0f ", shown.classes[c]);
        out << eol;
    });
    if (headings) Rule(out, rule, eol);
    out << eol;
}

void WriteSnagTable(std::ostream& out, const Document_Output_Tables& rec, const DeadWoodFlags& f, const char* delimiter,
                    const char* lineEnd, bool withTitle) {
    const char* eol = Eol(lineEnd);
    const int rule = f.precision + 83;
    const Keys k = KeyPrecision(rec, f);
    if (withTitle) Title(out, rule, "                         SNAG TABLE", eol);
    const bool headings = rec.input.column_headings != 0;
    if (headings) {
        KeyLine(out, k, "    ",
                f.metric ? "  Top|   Standing Dead Trees (#/ha) by DBH Class (cm)   "
                         : "  Top|   Standing Dead Trees (#/a) by DBH Class (in)    ",
                eol);
        KeyLine(out, k, "Age ", "  Ht |--------------------------------------------------", eol);
        KeyLine(out, k, "(yr)",
                f.metric ? "  (m)|   All |    5    15    25    35    45    55    65+"
                         : " (ft)|   All |    2     6    10    14    18    22    26+",
                eol);
        Rule(out, rule, eol);
    }
    WriteRows(out, rec, lineEnd, [&](int j) {
        if (IsSecondThinningRow(rec, j, f) || ThinStandRow(rec, j)) return;
        KeyCells(out, rec, j, k, f, delimiter, "  ");
        const float* s = rec.snag_rows ? rec.snag_rows[j] : nullptr;
        double all = 0;
        float shown[DBH_CLASSES] = {};
        for (int c = 0; c < DBH_CLASSES; ++c) {
            shown[c] = s ? units::OverInImperial(s[c], units::kHaToAcresF, f.metric) : 0.0f;
            all += std::floor(shown[c] + 0.5);
        }
        out << cfmt("%5.0f  ", all);
        if (delimiter) out << delimiter;
        for (int c = 0; c < DBH_CLASSES; ++c) {
            out << cfmt("%5.0f ", shown[c]);
            if (delimiter) out << delimiter;
        }
        out << eol;
    });
    if (headings) Rule(out, rule, eol);
    out << eol;
}

// --- coarse woody debris ------------------------------------------------------------------

DebrisTableOptions ViewDebrisOptions(int from, int to, int mode, bool trees) {
    DebrisTableOptions o{from, to, mode, trees};
    if (mode == 0) {
        o.from = 0;
        o.to = 300;
    } else if (mode == 1) {
        o.from = 0;
        o.to = 0;
    }
    return o;
}

void DebrisWindowVolumes(const float* ages, const float* const* volumes, int entries, float rowAge, float f, float u,
                         float sum[DBH_CLASSES]) {
    std::fill(sum, sum + DBH_CLASSES, 0.0f);
    bool inside = false;
    for (int j = 0; j < entries; ++j) {
        const float prev = j == 0 ? 0.0f : ages[j - 1];
        const float cur = ages[j];
        // The list ends at the row's age (a row without an age has none).
        if (prev >= rowAge - 0.001f) break;
        if (cur == prev) {
            // A cohort recruited at the same time as the one after it (the
            // two lines of a thinning share an age, and the second carries
            // the thinning's debris): no span to share, it counts whole
            // where its time lies in the window.
            if (j > 0 && f <= cur && cur <= u && volumes[j - 1])
                for (int c = 0; c < DBH_CLASSES; ++c) sum[c] += volumes[j - 1][c];
            if (cur > u) break;
            continue;
        }
        float share = 0;
        bool stop = false;
        if (!inside) {
            // The span that enters the window counts from the window's start.
            if (f > cur) continue;
            const float lo = std::max(f, prev);
            // A span that ends at u goes on to the cohorts at u itself.
            if (cur <= u) {
                share = cur != prev ? (cur - lo) / (cur - prev) : 0.0f;
                inside = true;
            } else {
                share = cur != prev ? (u - lo) / (cur - prev) : 0.0f;
                stop = true;
            }
        } else if (cur <= u) {
            // A span inside the window counts whole.
            share = 1;
        } else {
            share = cur != prev ? (u - prev) / (cur - prev) : 0.0f;
            stop = true;
        }
        // The span's share of the cohort's volumes.
        if (j > 0 && volumes[j - 1])
            for (int c = 0; c < DBH_CLASSES; ++c) sum[c] += share * volumes[j - 1][c];
        if (stop) break;
    }
}

void BuildDebrisTable(const Document_Output_Tables& rec, const DebrisTableOptions& o, DebrisBuffer& out) {
    const int n = RowCount(rec);
    for (int i = 0; i < n; ++i) std::fill(out.rows[i], out.rows[i] + DBH_CLASSES, 0.0f);
    if (o.mode == 1) {
        float* const* cum = o.trees ? rec.cwd_cum_number : rec.cwd_cum_volume;
        if (!cum) return;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < DBH_CLASSES; ++c) out.rows[i][c] = cum[i][c] - (i > 0 ? cum[i - 1][c] : 0.0f);
        return;
    }
    const float f = o.mode == 0 ? 0.0f : static_cast<float>(std::min(o.from, o.to));
    const float u = o.mode == 0 ? 300.0f : static_cast<float>(std::max(o.from, o.to));
    const int species = std::clamp<int>(rec.input.num_species, 0, MAX_SPECIES);
    for (int s = 0; s < species; ++s) {
        if (!rec.cwd_cohort_age[s] || !rec.cwd_cohort_volume[s]) continue;
        for (int i = 0; i < n; ++i) {
            const float* ages = rec.cwd_cohort_age[s][i];
            const float* const* vols = rec.cwd_cohort_volume[s][i];
            if (!ages || !vols) continue;
            float sum[DBH_CLASSES];
            DebrisWindowVolumes(ages, vols, CWD_COHORTS, rec.row_age ? rec.row_age[i] : -1.0f, f, u, sum);
            for (int c = 0; c < DBH_CLASSES; ++c) out.rows[i][c] += 0.01f * rec.input.species[s].comp * sum[c];
        }
    }
}

namespace {

bool DebrisTrees(const DebrisTableOptions& o) { return o.mode == 1 && o.trees; }

// The All value of a row as the table shows it.
double DebrisAll(const float* row, const DebrisTableOptions& o, const DeadWoodFlags& f) {
    double all = 0;
    if (DebrisTrees(o)) {
        for (int c = 0; c < DBH_CLASSES; ++c) all += std::floor(row[c] + 0.5);
        return units::OverInImperial(all, units::kHaToAcresF, f.metric);
    }
    for (int c = 0; c < DBH_CLASSES; ++c) all += std::floor(row[c] * 1000.0 + 0.5) * 0.001;
    return units::TimesOverInImperial(all, units::kM3ToFt3F, units::kHaToAcresF, f.metric);
}

double DebrisClass(float v, const DebrisTableOptions& o, const DeadWoodFlags& f) {
    return DebrisTrees(o) ? units::OverInImperial(v, units::kHaToAcresF, f.metric)
                          : units::TimesOverInImperial(v, units::kM3ToFt3F, units::kHaToAcresF, f.metric);
}

}  // namespace

void WriteCwdTable(std::ostream& out, const Document_Output_Tables& rec, const DebrisTableOptions& o,
                   DebrisBuffer& buffer, const DeadWoodFlags& f, const char* delimiter, const char* lineEnd,
                   bool withTitle) {
    const char* eol = Eol(lineEnd);
    const int rule = f.precision + 86;
    const Keys k = KeyPrecision(rec, f);
    const std::string lead(static_cast<size_t>(std::max(0, f.precision)), ' ');
    if (withTitle) Title(out, rule, "               COARSE WOODY DEBRIS TABLE", eol);
    const bool headings = rec.input.column_headings != 0;
    if (headings) {
        if (DebrisTrees(o)) {
            out << lead
                << (f.metric ? "       Top| CWD Periodic Recruitment (#/ha) by DBH Class (cm)"
                             : "       Top| CWD Periodic Recruitment (#/a) by DBH Class (in)")
                << eol;
            KeyLine(out, k, "Age ", "  Ht |---------------------------------------------------------", eol);
            KeyLine(out, k, "(yr)",
                    f.metric ? "  (m)|   All |     5     15     25     35     45     55     65+"
                             : " (ft)|   All |     2      6     10     14     18     22     26+",
                    eol);
        } else {
            if (o.mode == 0) {
                out << lead
                    << (f.metric ? "       Top|   Cumulative Volume (m3/ha) of CWD (less decay) by DBH Class (cm)     "
                                 : "       Top|   Cumulative Volume (ft3/a) of CWD (less decay) by DBH Class (in)     ")
                    << eol;
            } else if (o.mode == 1) {
                out << lead
                    << (f.metric ? "       Top|          CWD Periodic Recruitment (m3/ha) by DBH Class (cm)           "
                                 : "       Top|          CWD Periodic Recruitment (ft3/a) by DBH Class (in)           ")
                    << eol;
            } else {
                out << lead
                    << (f.metric ? "          |              Vol. (m3/ha) of trees by DBH class (cm) that             "
                                 : "          |              Vol. (ft3/a) of trees by DBH class (in) that             ")
                    << eol;
                out << lead
                    << cfmt("       Top|             became CWD %d to %d years earlier, less decay             ",
                            o.from, o.to)
                    << eol;
            }
            KeyLine(out, k, "Age ",
                    f.metric ? " Ht |---------------------------------------------------------------------------"
                             : "  Ht |---------------------------------------------------------------------------",
                    eol);
            KeyLine(out, k, "(yr)",
                    f.metric ? " (m)|   All  |        5       15       25       35       45       55       65+  "
                             : " (ft)|   All  |        2        6       10       14       18       22       26+  ",
                    eol);
        }
        Rule(out, rule, eol);
    }
    BuildDebrisTable(rec, o, buffer);
    WriteRows(out, rec, lineEnd, [&](int j) {
        if (ThinStandRow(rec, j)) return;
        KeyCells(out, rec, j, k, f, delimiter, " ");
        const bool trees = DebrisTrees(o);
        out << cfmt(trees ? "%6.0f  " : "%8.3f  ", DebrisAll(buffer.rows[j], o, f));
        if (delimiter) out << delimiter;
        for (int c = 0; c < DBH_CLASSES; ++c) {
            out << cfmt(trees ? "%6.0f " : "%8.3f ", DebrisClass(buffer.rows[j][c], o, f));
            if (delimiter) out << delimiter;
        }
        out << eol;
    });
    if (headings) Rule(out, rule, eol);
    out << eol;
}

// --- the plots -------------------------------------------------------------------------------

std::vector<std::string> MortalityPlotItems(const Document_Output_Tables& rec, const DeadWoodFlags& f) {
    std::vector<std::string> items = {f.metric ? "Dead Trees" : "Dead Stem Count", "Dead DBHg", "Dead Mean Height",
                                      "Dead Basal Area", "Total Dead Volume"};
    for (int j = 0; j < RowCount(rec); ++j)
        items.push_back(RowItem("Periodic Mort. @ Age %5.1f", "Periodic Mort. @ Height %5.1f", rec, j, f));
    return items;
}

std::vector<std::string> SnagPlotItems(const Document_Output_Tables& rec, const DeadWoodFlags& f) {
    std::vector<std::string> items = {"Total Stem Count"};
    for (int j = 0; j < RowCount(rec); ++j)
        items.push_back(RowItem("Snags at Age %5.1f", "Snags at Height %5.1f", rec, j, f));
    return items;
}

std::vector<std::string> CwdPlotItems(const Document_Output_Tables& rec, const DebrisTableOptions& o,
                                      const DeadWoodFlags& f) {
    const bool periodic = o.mode == 1;
    std::vector<std::string> items = {periodic ? "(All) Periodic CWD" : "Cumulative CWD"};
    const std::string what = periodic ? "Periodic CWD" : "Cumulative CWD";
    for (int j = 0; j < RowCount(rec); ++j)
        items.push_back(RowItem((what + " @ Age %5.1f").c_str(), (what + " @ Ht. %5.1f").c_str(), rec, j, f));
    return items;
}

bool MortalityPlotData(const Document_Output_Tables& rec, const PeriodMortality& period, int item,
                       const DeadWoodFlags& f, PlotCurveData& data, PlotXRange* range) {
    const int rows = RowCount(rec);
    if (rows == 0 || item < 0 || item >= 5 + rows) return false;
    static const char* const kUnits[5] = {"stems/ha", "cm", "m", "m2/ha", "m3/ha"};
    static const char* const kImperialUnits[5] = {"stems/a", "in", "ft", "ft2/a", "ft3/a"};
    static const float kFactors[5] = {1 / units::kHaToAcresF, units::kCmToInF, units::kMToFtF,
                                      units::kM2ToFt2F / units::kHaToAcresF, units::kM3ToFt3F / units::kHaToAcresF};
    if (item < 5) {
        int count = 0;
        for (int j = 0; j < rows && count < kPlotMaxPoints; ++j) {
            if (IsSecondThinningRow(rec, j, f)) continue;
            const float* b = period.rows[j];
            const double n = b[0];
            double y = 0;
            switch (item) {
                case 0: y = n; break;
                case 1: y = PeriodDbhg(b); break;
                case 2: y = n != 0 ? b[2] / n : 0; break;
                case 3: y = b[3]; break;
                default: y = b[4]; break;
            }
            data.x[count] = RowKey(rec, j, f);
            data.y[count] = f.metric ? y : y * kFactors[item];
            ++count;
        }
        data.count = static_cast<short>(count);
        KeyAxis(rec, f, data);
        data.yUnits = (f.metric ? kUnits : kImperialUnits)[item];
        *range = TableRange(rec, f);
        return true;
    }
    const int r = item - 5;
    ClassAxis(f, data);
    for (int c = 0; c < DBH_CLASSES; ++c) {
        const float v = period.rows[r][5 + c];
        data.y[c] = units::OverInImperial(v, units::kHaToAcresF, f.metric);
    }
    data.yLabel = "Tree Count";
    data.yUnits = f.metric ? "trees/ha" : "trees/a";
    *range = ClassRange(f);
    return true;
}

bool SnagPlotData(const Document_Output_Tables& rec, int item, const DeadWoodFlags& f, PlotCurveData& data,
                  PlotXRange* range) {
    const int rows = RowCount(rec);
    if (rows == 0 || item < 0 || item > rows || !rec.snag_rows) return false;
    const float scale = units::PerAreaFactorF(f.metric);
    if (item == 0) {
        int count = 0;
        for (int j = 0; j < rows && count < kPlotMaxPoints; ++j) {
            if (IsSecondThinningRow(rec, j, f)) continue;
            double total = 0;
            for (int c = 0; c < DBH_CLASSES; ++c) total += rec.snag_rows[j][c];
            data.x[count] = RowKey(rec, j, f);
            data.y[count] = total * scale;
            ++count;
        }
        data.count = static_cast<short>(count);
        KeyAxis(rec, f, data);
        data.yUnits = f.metric ? "snags/ha" : "snags/a";
        *range = TableRange(rec, f);
        return true;
    }
    ClassAxis(f, data);
    for (int c = 0; c < DBH_CLASSES; ++c) data.y[c] = rec.snag_rows[item - 1][c] * scale;
    data.yLabel = "Tree Count";
    data.yUnits = f.metric ? "snags/ha" : "snags/a";
    *range = ClassRange(f);
    return true;
}

bool CwdPlotData(const Document_Output_Tables& rec, const DebrisTableOptions& o, const DebrisBuffer& buffer, int item,
                 const DeadWoodFlags& f, PlotCurveData& data, PlotXRange* range) {
    const int rows = RowCount(rec);
    if (rows == 0 || item < 0 || item > rows) return false;
    const bool trees = DebrisTrees(o);
    if (item == 0) {
        int count = 0;
        for (int j = 0; j < rows && count < kPlotMaxPoints; ++j) {
            data.x[count] = RowKey(rec, j, f);
            data.y[count] = DebrisAll(buffer.rows[j], o, f);
            ++count;
        }
        data.count = static_cast<short>(count);
        KeyAxis(rec, f, data);
    } else {
        ClassAxis(f, data);
        for (int c = 0; c < DBH_CLASSES; ++c) data.y[c] = DebrisClass(buffer.rows[item - 1][c], o, f);
        data.yLabel = o.mode == 1 ? "Periodic CWD" : "Cumulative CWD";
    }
    data.yUnits = trees ? (f.metric ? "trees/ha" : "trees/a") : (f.metric ? "m3/ha" : "ft3/a");
    *range = TableRange(rec, f);
    return true;
}
