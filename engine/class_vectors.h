// The seven DBH classes of a snag or debris value, worked four at a time:
// classes 0-3 and 3-6 as two vectors of four floats (class 3 in both, with
// the same operands, so with the same result). Each lane does exactly the
// single-precision operation the scalar code would, in the same order, so
// every value is bit-identical; no lanes are combined.
//
// Internal to the engine. Uses the compiler's vector extension (GCC, Clang);
// on a machine without vector registers the compiler splits the operations
// into scalar ones.
#pragma once

#include <cstring>

#include "table_math.h"

namespace standsim {

typedef float Lanes4 __attribute__((vector_size(16)));
typedef int Mask4 __attribute__((vector_size(16)));

static_assert(kSnagClasses == 7, "two overlapping vectors of four cover seven classes");

inline Lanes4 LoadLanes(const float* p) {
    Lanes4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StoreLanes(float* p, Lanes4 v) { std::memcpy(p, &v, sizeof v); }
inline Lanes4 SplatLanes(float x) { return Lanes4{x, x, x, x}; }

// The seven classes starting at p.
struct Classes {
    Lanes4 lo, hi;
};
inline Classes LoadClasses(const float* p) { return {LoadLanes(p), LoadLanes(p + 3)}; }
inline void StoreClasses(float* p, const Classes& c) {
    StoreLanes(p, c.lo);
    StoreLanes(p + 3, c.hi);
}

// a + (b - a) * t for each class.
inline Classes BetweenClasses(const Classes& a, const Classes& b, Lanes4 t) {
    return {a.lo + (b.lo - a.lo) * t, a.hi + (b.hi - a.hi) * t};
}
// sum + w * v for each class.
inline Classes AddWeighted(const Classes& sum, Lanes4 w, const Classes& v) {
    return {sum.lo + w * v.lo, sum.hi + w * v.hi};
}

}  // namespace standsim
