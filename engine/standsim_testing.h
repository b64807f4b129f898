// Test seams of the stand model engine: run it against stand-ins of the
// species database and of the site-index engine. For tests and benchmarks
// only; programs never call these.
#pragma once

#include "engine_internal.h"

namespace standsim {

// Replaces the species database calls (null: the species database library).
void SetSpeciesDbForTesting(const SpeciesDbApi* api);
// Replaces the site-index engine calls (null: the record's si_engine).
void SetSiteIndexForTesting(const SiteIndexApi* api);

}  // namespace standsim
