// Adjustment steps of the run chain that are not built yet. Each is a no-op,
// so a run takes the "no treatment" path for it: no fertiliser pre-runs, no
// genetic gain or fertiliser response (the offset curves stay as seeded and
// offsets_applied 0), MidTable unadjusted and the factor tables untouched,
// no snag, debris or mortality tables (they stay as the builder cleared
// them).
//
// Each stub goes away when its step is built in its own adjust_*.cpp.

#include "adjustments.h"

namespace standsim {

void RunFertiliserPreRuns(const char*, Document_Output_Tables*, bool) {}

void ApplyGeneticGain(Document_Output_Tables*, int, float) {}

void ApplyFertiliserResponse(Document_Output_Tables*, int, float, bool) {}

}  // namespace standsim
