/*
 * Replaces the global operator new and delete with malloc and free, counting each operator new
 * call made while Start has switched counting on.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_count{0};
std::atomic<bool> g_on{false};
}  // namespace

namespace allocation_count {

void Start() {
    g_count = 0;
    g_on = true;
}

long Stop() {
    g_on = false;
    return g_count;
}

}  // namespace allocation_count

void* operator new(std::size_t n) {
    if (g_on) ++g_count;
    // malloc(0) may return null, which would throw here, so a zero-byte request is raised to one
    // byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
