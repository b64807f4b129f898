// Operations of the operational adjustment factor agent.
//
// Agents live in 16-place arrays inside the stand record; a composite agent
// reaches its children by a signed distance in whole records. The class does
// not know the bounds of its array: whoever fills a list from outside data
// checks it first (Oaf::CheckList, validate_inrcd), and the factor and step
// functions follow one level of children only, so that a bad link can never
// recurse without end.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oaf.h"

namespace {

// The synthetic last step of a composite, shared by every composite.
OafResponse g_compositeStep{};

float Interpolate(float xl, float fl, float xu, float fu, float x) {
    if (xu - xl == 0.0f) return fl;
    return fl + (x - xl) / (xu - xl) * (fu - fl);
}

// Factor column of an intensity index, held to 0..2.
int Column(unsigned short k) { return k > 2 ? 2 : k; }

}  // namespace

std::string Oaf::Name(const appkit::Cp1252Text& text) { return appkit::putCp1252Field(name, text); }

short Oaf::MakeChild(Oaf* child) noexcept {
    const long offset = static_cast<long>(child - this);
    // An agent cannot be its own child (a slot of 0 means "free").
    if (offset < -128 || offset > 127 || offset == 0) return -1;
    for (int i = 0; i < kMaxChildren; ++i) {
        if (childOffsets[i] == 0) {
            childOffsets[i] = static_cast<int8_t>(offset);
            return 0;
        }
    }
    return -2;
}

short Oaf::RemoveChild(Oaf* child) noexcept {
    const long offset = static_cast<long>(child - this);
    if (offset < -128 || offset > 127) return -1;
    if (offset == 0) return -2;
    for (int i = 0; i < kMaxChildren; ++i) {
        if (childOffsets[i] == offset) {
            childOffsets[i] = 0;
            return 0;
        }
    }
    return -2;
}

short Oaf::HasChildren() const noexcept {
    for (int i = 0; i < kMaxChildren; ++i)
        if (childOffsets[i] != 0) return 1;
    return 0;
}

unsigned short Oaf::NumChildren() const noexcept {
    unsigned short n = 0;
    for (int i = 0; i < kMaxChildren; ++i)
        if (childOffsets[i] != 0) ++n;
    return n;
}

Oaf* Oaf::ChildAt(unsigned short i) const noexcept {
    unsigned short seen = 0;
    for (int slot = 0; slot < kMaxChildren; ++slot) {
        const int offset = childOffsets[slot];
        if (offset == 0) continue;
        if (seen == i) return const_cast<Oaf*>(this) + offset;
        ++seen;
    }
    return nullptr;
}

namespace {

// Last step x of a plain agent (its largest x: steps are kept sorted by
// Factor, but may not be yet), 0 without steps.
float LastX(const Oaf& agent) {
    const int n = agent.StepCount();
    if (n == 0) return 0.0f;
    return agent.entries[n - 1].x;
}

}  // namespace

unsigned short Oaf::NumEntries() const noexcept {
    if (!HasChildren()) return static_cast<unsigned short>(StepCount());
    const Oaf* first = ChildAt(0);
    if (!first || first->HasChildren()) return 0;
    int n = first->StepCount();
    const float firstLast = LastX(*first);
    for (unsigned short c = 1; c < NumChildren(); ++c) {
        const Oaf* child = ChildAt(c);
        if (child && !child->HasChildren() && child->StepCount() > 0 && LastX(*child) > firstLast) {
            ++n;
            break;
        }
    }
    return static_cast<unsigned short>(n > kMaxEntries ? kMaxEntries : n);
}

unsigned short Oaf::NumEntries(unsigned short n) noexcept {
    if (!HasChildren()) numEntries = n > kMaxEntries ? kMaxEntries : n;
    return NumEntries();
}

OafResponse* Oaf::Entry(unsigned short i) noexcept {
    if (HasChildren()) return nullptr;
    return &entries[i > kMaxEntries - 1 ? kMaxEntries - 1 : i];
}

const OafResponse* Oaf::Entry(unsigned short i) const noexcept {
    if (i > kMaxEntries - 1) i = kMaxEntries - 1;
    if (!HasChildren()) return &entries[i];
    Oaf* first = ChildAt(0);
    if (first && !first->HasChildren() && i < first->StepCount()) return &first->entries[i];

    // The synthetic step at the furthest last x of the children.
    float x = 0.0f;
    const unsigned short nc = NumChildren();
    for (unsigned short c = 0; c < nc; ++c) {
        const Oaf* child = ChildAt(c);
        if (child && !child->HasChildren()) x = std::max(x, LastX(*child));
    }
    OafResponse step{};
    step.x = x;
    for (unsigned short k = 0; k < 3; ++k) {
        float f = 1.0f;
        for (unsigned short c = 0; c < nc; ++c) {
            Oaf* child = ChildAt(c);
            if (child) f *= child->FactorAt(x, k, 1);
        }
        step.factor[k] = f;
    }
    g_compositeStep = step;
    return &g_compositeStep;
}

float Oaf::Factor(float x, unsigned short k) noexcept { return FactorAt(x, k, 0); }

float Oaf::FactorAt(float x, unsigned short k, int depth) noexcept {
    const int col = Column(k);
    if (HasChildren()) {
        if (depth > 0) return 1.0f;  // nesting beyond one level is not followed
        float f = 1.0f;
        for (int slot = 0; slot < kMaxChildren; ++slot) {
            const int offset = childOffsets[slot];
            if (offset == 0) continue;
            f *= (this + offset)->FactorAt(x, k, depth + 1);
        }
        return f;
    }
    const int n = StepCount();
    if (n == 0) return 1.0f;

    // Sort the steps by x in place (at most five: insertion sort, whole
    // steps copied by value).
    for (int i = 1; i < n; ++i) {
        const OafResponse key = entries[i];
        int j = i - 1;
        while (j >= 0 && entries[j].x > key.x) {
            entries[j + 1] = entries[j];
            --j;
        }
        entries[j + 1] = key;
    }

    int i = 0;
    for (; i < n; ++i) {
        const float xi = entries[i].x;
        if (xi == x) return entries[i].factor[col];
        if (xi > x) break;
    }
    if (i == 0) return Interpolate(0.0f, 1.0f, entries[0].x, entries[0].factor[col], x);
    if (i == n) return entries[n - 1].factor[col];
    return Interpolate(entries[i - 1].x, entries[i - 1].factor[col], entries[i].x, entries[i].factor[col], x);
}

unsigned short Oaf::NumUnHiddenOAFs(Oaf* agents, unsigned short n) noexcept {
    if (!agents) return 0;
    unsigned short count = 0;
    for (unsigned short i = 0; i < n; ++i)
        if (!(agents[i].flags & OAF_HIDDEN)) ++count;
    return count;
}

Oaf* Oaf::UnHiddenOAFAtIndex(Oaf* agents, unsigned short i) noexcept {
    if (!agents) return nullptr;
    unsigned short seen = 0;
    for (int j = 0; j < kListSize; ++j) {
        if (agents[j].flags & OAF_HIDDEN) continue;
        if (seen == i) return &agents[j];
        ++seen;
    }
    return nullptr;
}

void Oaf::FixOAFChildArrayOffsets(Oaf* agents, unsigned short count, unsigned short removed) noexcept {
    if (!agents) return;
    for (int i = 0; i < count; ++i) {
        Oaf& agent = agents[i];
        // Agents at and after `removed` sat one place further up before.
        const int oldIndex = i < removed ? i : i + 1;
        for (int slot = 0; slot < kMaxChildren; ++slot) {
            const int offset = agent.childOffsets[slot];
            if (offset == 0) continue;
            const int oldTarget = oldIndex + offset;
            if (oldTarget == removed) {
                agent.childOffsets[slot] = 0;  // the child is gone
                continue;
            }
            const int newTarget = oldTarget > removed ? oldTarget - 1 : oldTarget;
            const int newOffset = newTarget - i;
            agent.childOffsets[slot] = (newOffset < -128 || newOffset > 127 || newOffset == 0)
                                           ? 0
                                           : static_cast<int8_t>(newOffset);
        }
    }
}

bool Oaf::CheckList(const Oaf* agents, int count, char* reason, int reasonSize) noexcept {
    auto fail = [&](const char* fmt, auto... args) {
        if (reason && reasonSize > 0) std::snprintf(reason, static_cast<size_t>(reasonSize), fmt, args...);
        return false;
    };
    if (!agents) return fail("%s", "no agent list");
    if (count < 0 || count > kListSize) return fail("agent count %d outside 0..%d", count, kListSize);
    for (int i = 0; i < count; ++i) {
        const Oaf& agent = agents[i];
        if (std::memchr(agent.name, 0, sizeof agent.name) == nullptr) return fail("agent %d: name not terminated", i);
        const int steps = agent.numEntries;
        if (steps > kMaxEntries) return fail("agent %d: %d steps, at most %d", i, steps, kMaxEntries);
        for (int slot = 0; slot < kMaxChildren; ++slot) {
            const int offset = agent.childOffsets[slot];
            if (offset == 0) continue;
            const int target = i + offset;
            if (target < 0 || target >= kListSize)
                return fail("agent %d: child link %d leads outside the list (position %d)", i, slot, target);
            if (agents[target].HasChildren())
                return fail("agent %d: child link %d leads to composite agent %d", i, slot, target);
        }
    }
    return true;
}
