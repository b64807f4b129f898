// The variable retention dialogs' logic, free of Qt: display units, the
// default group size, the edge of retained groups by their geometry, the
// edge by the engine's formulas, crown cover from basal area and the
// search for the basal area of a crown cover, the show/enable layout of the
// dialog as a table, and the record written by the dialog's OK.
//
// The engine's retention calls are reached through VrafEngine so that the
// arithmetic can be tested with stand-in curves; VrafEngineFor binds the
// real exports to a species code.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "inrcd.h"

namespace treatments {

inline constexpr double kVrafEdgeMin = 90.7;      // m/ha, the edge slider's range
inline constexpr double kVrafEdgeMax = 4413.9;    // m/ha, also the clamp of computed edges
inline constexpr double kVrafSizeMax = 15000.0;   // m2
inline constexpr double kVrafCoverCap = 40.0;     // % (Geometry and User Specified)
inline constexpr double kVrafBasalAreaMin = 1.0;  // m2/ha, the basal-area slider's range
inline constexpr double kVrafBasalAreaMax = 40.0;

enum VrafMethod { kVrafGeometry = 0, kVrafFormula = 1, kVrafUser = 2 };
enum VrafShape { kVrafCircular = 0, kVrafSquare = 1, kVrafIrregular = 2, kVrafRectangle = 3 };

// Factors from metric to the shown units: 1 each when metric, else feet
// (3.28), square feet (10.764) and per acre (2.471, a divisor).
struct VrafUnits {
    double length = 1.0;
    double area = 1.0;
    double perArea = 1.0;
    static VrafUnits For(bool metric);
    // Edge m/ha -> shown (ft/a): x length / perArea.
    double EdgeShown(double metricEdge) const { return metricEdge * length / perArea; }
    double EdgeMetric(double shown) const { return shown * perArea / length; }
    // Basal area m2/ha -> shown (ft2/a).
    double BasalShown(double metric) const { return metric * area / perArea; }
    double BasalMetric(double shown) const { return shown * perArea / area; }
};

// The engine's retention curves for one species.
struct VrafEngine {
    std::function<double(double ba, double h, int type)> calcCC;          // Vraf_CalcCC
    std::function<double(double cc, double h, int type)> calcBA;          // Vraf_CalcBA
    std::function<double(double cc, double h, double crownHa)> edgeDisp;  // Vraf_CalcFormEdgeDisp
    std::function<double(double cc, double h, double sizeHa)> edgeAgg;    // Vraf_CalcFormEdgeAgg
    std::function<double(double cc, double h, double edge)> formSize;     // Vraf_CalcFormSize
};
// The engine's exports for `code` (the stand's first species).
VrafEngine VrafEngineFor(const std::string& code);

// Group size (m2) of circular groups holding cc % of a hectare with `edge`
// m/ha of perimeter: trunc(40000 pi cc^2 / edge^2) within [1, 15000]; an
// edge not above 0 gives 15000.
double VrafDefaultGroupSize(double cc, double edge);
// Perimeter of one group of s m2 (ratio: the rectangle's length ratio).
double VrafGroupPerimeter(int shape, double s, double ratio);
// Edge (m/ha) of groups of `sizeM2` holding cc % of a hectare; a group
// larger than the retained area counts as one group of that area.
double VrafGeometryEdge(double sizeM2, double cc, int shape, double ratio);
// Crown cover of a retained basal area (m2/ha) split by the dispersed
// fraction fd into dispersed (type 0) and aggregated (type 1) parts.
double VrafCoverFromBasalArea(const VrafEngine& e, double ba, double fd, double h);
// Edge (m/ha) by the formulas: the dispersed and aggregated parts' edges,
// their crown covers from the basal area (baMode) or cc split by fd.
double VrafFormulaEdge(const VrafEngine& e, double cc, double ba, bool baMode, double fd, double h, double crownM2,
                       double groupM2);

struct VrafBasalSearch {
    double basalArea;  // m2/ha
    double cover;      // % it gives
};
// The basal area (m2/ha) whose crown cover comes within 0.1 of `target`:
// from the engine's estimate rounded down to 0.1, in steps of 0.1 towards
// the target until within 0.1 or past it, held to the slider's 1..40.
VrafBasalSearch VrafSearchBasalArea(const VrafEngine& e, double target, double h, double fd);

// Which controls are shown and enabled, by method, basal-area box and the
// Rectangle shape. Ids not listed are left as they are.
struct VrafLayout {
    std::map<int, bool> shown;
    std::map<int, bool> enabled;
};
VrafLayout VrafLayoutFor(int method, bool basalAreaBox, bool rectangle);

// "%d"-style texts of whole percent: the integer part, held to 0..100.
std::string VrafWholePercent(double v);

// What the dialog's OK reads (the texts of its fields, in shown units).
struct VrafOkFields {
    int method = kVrafGeometry;
    int shape = kVrafCircular;
    std::string groupSize;       // geometry slider
    std::string ratio;           // rectangle ratio slider
    std::string dispersedArea;   // formula: dispersed crown area slider
    std::string aggregateSize;   // formula: aggregated group size slider
    std::string dispersedCover;  // formula: dispersed cover slider
    std::string edgeStatic;      // static 153, the computed edge
    std::string edgeSlider;      // User Specified edge
    std::string cover;           // CC slider
    std::string height;          // height slider
    bool basalAreaBox = false;
};
// Writes the record fields of the dialog's OK (stored metric).
void VrafWriteRecord(InRcd& rec, const VrafOkFields& f, const VrafUnits& u);

}  // namespace treatments
