// The planner's import of bgrova's output and error files (the yield
// curve of a polygon). Properties: the import never fails; every volume,
// the culmination and its age are finite and in range, and an error
// report is judged without failing.
#include <cmath>

#include "bkf_grovarun.h"
#include "bkf_records.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bkf::PolygonRec poly;
  poly.GROVAPercent[0] = 70;
  poly.GROVAPercent[1] = 30;
  bkf::YieldCurveRec curve;
  const int rows = bkf::importGrovaTable(text, curve, poly, 39207.5);
  FUZZ_CHECK(rows >= 0);
  for (const auto& age : curve.Volume)
    for (float v : age) FUZZ_CHECK(std::isfinite(v));
  FUZZ_CHECK(std::isfinite(curve.CulmMAI));
  FUZZ_CHECK(curve.CulmAge >= 0 && curve.CulmAge < bkf::YieldCurveRec::kAges);
  bkf::errorReportIsSuccess(text);
  bkf::leadingValue(text);  // "nan" and "inf" give non-finite values (docs/fuzzing.md, Findings)
  return 0;
}
