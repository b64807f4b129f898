/*
 * Works out the variable retention dialogs' numbers apart from Qt: unit factors, group size and
 * perimeter, edge by geometry or by the engine's curves, crown cover from basal area and the
 * search back from a cover, which controls show by method, and the record written on OK.
 * VrafEngineFor wraps the engine's exports in lambdas, and every other function takes any
 * VrafEngine. VrafSearchBasalArea steps through VrafCoverFromBasalArea until the cover is close
 * enough. All arithmetic is metric; VrafUnits only converts shown texts, which VrafWriteRecord
 * divides back before storing. No function keeps state between calls.
 */
#include "vraf_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "aktext.h"
#include "standsim_adjust.h"
#include "units.h"

using appkit::cfmt;

namespace treatments {

VrafUnits VrafUnits::For(bool metric) {
    if (metric) return {};
    return {units::kMToFt, units::kM2ToFt2, units::kHaToAcres};
}

VrafEngine VrafEngineFor(const std::string& code) {
    VrafEngine e;
    // Each lambda captures the species code by value, so the engine outlives the caller's string;
    // the doubles are narrowed to the float and short types the exports take.
    e.calcCC = [code](double ba, double h, int type) {
        return Vraf_CalcCC(code.c_str(), static_cast<float>(ba), static_cast<float>(h), static_cast<short>(type));
    };
    e.calcBA = [code](double cc, double h, int type) {
        return Vraf_CalcBA(code.c_str(), static_cast<float>(cc), static_cast<float>(h), static_cast<short>(type));
    };
    e.edgeDisp = [code](double cc, double h, double ha) {
        return Vraf_CalcFormEdgeDisp(code.c_str(), static_cast<float>(cc), static_cast<float>(h),
                                     static_cast<float>(ha));
    };
    e.edgeAgg = [code](double cc, double h, double ha) {
        return Vraf_CalcFormEdgeAgg(code.c_str(), static_cast<float>(cc), static_cast<float>(h),
                                    static_cast<float>(ha));
    };
    e.formSize = [code](double cc, double h, double edge) {
        return Vraf_CalcFormSize(code.c_str(), static_cast<float>(cc), static_cast<float>(h), static_cast<float>(edge));
    };
    return e;
}

double VrafDefaultGroupSize(double cc, double edge) {
    if (!(edge > 0.0)) return kVrafSizeMax;
    // Example: cc 20, edge 400 gives 40000·π·400/160000 = 314.16, truncated to 314 m2; a zero,
    // negative or NaN edge has already returned 15000.
    const double size = std::trunc(40000.0 * std::numbers::pi * cc * cc / (edge * edge));
    return std::clamp(size, 1.0, kVrafSizeMax);
}

double VrafGroupPerimeter(int shape, double s, double ratio) {
    switch (shape) {
        case kVrafCircular: return 2.0 * std::numbers::pi * std::sqrt(s / std::numbers::pi);
        case kVrafSquare: return 4.0 * std::sqrt(s);
        case kVrafIrregular: {
            // Sides x and 12x enclose 12x² = s, so the perimeter is 26x; s 1200 gives x 10 and 260
            // m.
            const double x = std::sqrt(s / 12.0);  // a 12 : 1 rectangle
            return 2.0 * x + 24.0 * x;
        }
        default: {
            // Sides x and Lx enclose Lx² = s; a ratio not above 0 counts as 1, a square.
            const double L = ratio > 0.0 ? ratio : 1.0;
            const double x = std::sqrt(s / L);
            return 2.0 * x + 2.0 * L * x;
        }
    }
}

double VrafGeometryEdge(double sizeM2, double cc, int shape, double ratio) {
    const double retained = cc * 100.0;  // m2 per hectare
    // cc % of a hectare is cc·100 m2: cc 20 holds 2000 m2, so groups of 500 m2 make 4 squares of
    // perimeter 89.4, an edge of 357.8 m/ha.
    const double s = std::min(sizeM2, retained);
    // A zero, negative or NaN size returns 0 before the division by s.
    if (!(s > 0.0)) return 0.0;
    const double n = retained / s;
    return std::clamp(n * VrafGroupPerimeter(shape, s, ratio), 0.0, kVrafEdgeMax);
}

double VrafCoverFromBasalArea(const VrafEngine& e, double ba, double fd, double h) {
    double cc = 0.0;
    // An fd of exactly 0 or 1 skips the empty part, so only one curve is called.
    if (fd > 0.0) cc += e.calcCC(fd * ba, h, 0);
    if (fd < 1.0) cc += e.calcCC((1.0 - fd) * ba, h, 1);
    return cc;
}

double VrafFormulaEdge(const VrafEngine& e, double cc, double ba, bool baMode, double fd, double h, double crownM2,
                       double groupM2) {
    double edge = 0.0;
    if (fd > 0.0) {
        // In basal-area mode the basal area is split by fd and each part's cover comes from its
        // curve; otherwise the cover itself is split. Areas go to hectares by 0.0001.
        const double ccd = baMode ? e.calcCC(ba * fd, h, 0) : cc * fd;
        edge += e.edgeDisp(ccd, h, crownM2 * 0.0001);
    }
    if (fd < 1.0) {
        const double cca = baMode ? e.calcCC((1.0 - fd) * ba, h, 1) : cc * (1.0 - fd);
        edge += e.edgeAgg(cca, h, groupM2 * 0.0001);
    }
    return std::clamp(edge, 0.0, kVrafEdgeMax);
}

VrafBasalSearch VrafSearchBasalArea(const VrafEngine& e, double target, double h, double fd) {
    // Whole tenths of m2/ha, so that 0.1 steps do not drift.
    const long lo = std::lround(kVrafBasalAreaMin * 10.0), hi = std::lround(kVrafBasalAreaMax * 10.0);
    // The engine's inverse is asked for the whole target, on the dispersed curve whenever any
    // share is dispersed.
    double start = e.calcBA(target, h, fd > 0.0 ? 0 : 1);
    if (!std::isfinite(start)) start = kVrafBasalAreaMin;
    // The start is held to 0..1e6 before the cast, so no huge value overflows the long; 12.37
    // floors to 123 tenths, then to 10..400.
    long tenths = std::clamp(static_cast<long>(std::floor(std::clamp(start, 0.0, 1e6) * 10.0)), lo, hi);
    double cover = VrafCoverFromBasalArea(e, tenths * 0.1, fd, h);
    const double first = target - cover;
    // The first gap fixes the direction: a cover short of the target steps the basal area up.
    const int dir = first > 0.0 ? 1 : -1;
    // The loop stops within 0.1, once the gap changes sign (the result can then lie just past the
    // target), or at the slider's end.
    while (std::fabs(target - cover) > 0.1 && (target - cover) * first > 0.0) {
        const long next = tenths + dir;
        if (next < lo || next > hi) break;
        tenths = next;
        cover = VrafCoverFromBasalArea(e, tenths * 0.1, fd, h);
    }
    return {tenths * 0.1, cover};
}

namespace {
constexpr int kGeometryIds[] = {147, 156, 162, 148, 161, 163, 146, 157, 158, 159, 182, 150, 155, 152, 151, 160};
constexpr int kRatioIds[] = {150, 155, 152, 151, 160};
constexpr int kFormulaIds[] = {164, 133, 138, 130, 129, 131, 132, 149, 134, 118, 103, 120, 119, 113,
                               121, 122, 139, 126, 125, 116, 127, 104, 145, 114, 105, 117, 115};
}  // namespace

VrafLayout VrafLayoutFor(int method, bool basalAreaBox, bool rectangle) {
    VrafLayout l;
    const bool geometry = method == kVrafGeometry, formula = method == kVrafFormula,
               user = method != kVrafGeometry && method != kVrafFormula;
    for (int id : kGeometryIds) l.shown[id] = geometry;
    // The ratio ids follow the Rectangle shape alone, whatever the method.
    for (int id : kRatioIds) l.enabled[id] = rectangle;
    for (int id : kFormulaIds) {
        // Formula ids stay shown under User Specified too, only disabled.
        l.shown[id] = !geometry;
        l.enabled[id] = formula;
    }
    l.enabled[123] = formula;
    l.shown[153] = !user;
    l.shown[109] = user;
    for (int id : {135, 111, 137}) l.enabled[id] = user;
    // The basal-area box counts only under the Formula method.
    const bool fromBasal = formula && basalAreaBox;
    l.shown[154] = !fromBasal;
    for (int id : {140, 112, 141}) l.enabled[id] = !fromBasal;
    l.shown[128] = fromBasal;
    l.enabled[124] = fromBasal;
    return l;
}

std::string VrafWholePercent(double v) {
    // The negated test also catches NaN, for which every comparison is false.
    if (!(v >= 0.0)) v = 0.0;  // NaN and negatives
    if (v > 100.0) v = 100.0;
    // The cast truncates: 37.9 shows as "37".
    return cfmt("%d", static_cast<int>(v));
}

void VrafWriteRecord(InRcd& rec, const VrafOkFields& f, const VrafUnits& u) {
    // Each field read whole; a text that is no number (the dialog refuses
    // those before OK) leaves its record field as it was.
    auto put = [](const std::string& text, auto&& store) {
        if (const std::optional<double> n = appkit::ReadTypedNumber(text).Number()) store(*n);
    };
    if (f.method == kVrafGeometry) {
        // Divided by the area factor, so the record holds m2.
        put(f.groupSize, [&](double v) { rec.vraf_clumpsize = static_cast<float>(v / u.area); });
        if (f.shape == kVrafRectangle)
            put(f.ratio, [&](double v) { rec.vraf_clumpshape = static_cast<int16_t>(static_cast<int>(v) + 2); });
        else
            rec.vraf_clumpshape = static_cast<int16_t>(f.shape);
        rec.vraf_calctype = kVrafGeometry;
    } else if (f.method == kVrafFormula) {
        put(f.dispersedArea, [&](double v) { rec.vraf_dispsize = static_cast<float>(v / u.area); });
        put(f.aggregateSize, [&](double v) { rec.vraf_aggsize = static_cast<float>(v / u.area); });
        put(f.dispersedCover, [&](double v) { rec.vraf_regr_combo = static_cast<float>(v); });
        rec.vraf_calctype = kVrafFormula;
    }
    // Geometry and Formula store the computed edge from its static text; User Specified stores the
    // slider's edge and sets its own method.
    if (f.method == kVrafGeometry || f.method == kVrafFormula) {
        put(f.edgeStatic, [&](double v) { rec.vraf_edge = static_cast<float>(u.EdgeMetric(v)); });
    } else {
        put(f.edgeSlider, [&](double v) { rec.vraf_edge = static_cast<float>(u.EdgeMetric(v)); });
        rec.vraf_calctype = kVrafUser;
    }
    put(f.cover, [&](double v) { rec.vraf_percent = static_cast<float>(v); });
    put(f.height, [&](double v) { rec.vraf_height = static_cast<float>(v / u.length); });
    // Written for every method, not only Formula.
    rec.vraf_calcba_method = f.basalAreaBox ? 1 : 0;
}

}  // namespace treatments
