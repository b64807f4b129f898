// Counts the allocations made through operator new between Start and Stop
// (the test program replaces the global operator new).
#pragma once

namespace allocation_count {

void Start();
// The number of allocations since Start; counting stops.
long Stop();

}  // namespace allocation_count
