// The planner's imports of the batch programs' output (the yield curve of a
// polygon): bgrova's table and error file, and morvbat's table. Properties:
// the imports never fail; every volume, the culmination and its age are
// finite and in range; the ages named for volumes beyond a curve's range
// are ages of the curve, each named once; the leading number of any text is
// finite; an error report is judged without failing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bkf_grovarun.h"
#include "bkf_morvrun.h"
#include "bkf_records.h"
#include "fuzz_support.h"

namespace {

void CheckCurve(const bkf::YieldCurveRec& curve, const std::vector<int>& unfit) {
    for (const auto& age : curve.Volume)
        for (float v : age) FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(std::isfinite(curve.CulmMAI));
    FUZZ_CHECK(curve.CulmAge >= 0 && curve.CulmAge < bkf::YieldCurveRec::kAges);
    for (std::size_t i = 0; i < unfit.size(); ++i) {
        FUZZ_CHECK(unfit[i] >= 0 && unfit[i] < bkf::YieldCurveRec::kAges);
        FUZZ_CHECK(std::count(unfit.begin(), unfit.end(), unfit[i]) == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bkf::PolygonRec poly;
    poly.GROVAPercent[0] = 70;
    poly.GROVAPercent[1] = 30;
    bkf::YieldCurveRec curve;
    std::vector<int> unfit;
    const int rows = bkf::importGrovaTable(text, curve, poly, 39207.5, &unfit);
    FUZZ_CHECK(rows >= 0);
    CheckCurve(curve, unfit);

    bkf::YieldCurveRec morv;
    std::vector<int> morvUnfit;
    const int lines = bkf::importMorvTable(
        text, morv, 39207.5, [](const std::string& m) { FUZZ_CHECK(!m.empty()); }, &morvUnfit);
    FUZZ_CHECK(lines >= 0);
    CheckCurve(morv, morvUnfit);

    bkf::errorReportIsSuccess(text);
    FUZZ_CHECK(std::isfinite(bkf::leadingValue(text)));
    return 0;
}
