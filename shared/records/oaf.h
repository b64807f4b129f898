// Operational adjustment factor agent: the 127-byte record.
//
// An agent is one cause of yield loss described as up to five response steps
// (age or top height -> fraction of yield kept, for Low/Medium/High
// intensity), or a composite of up to 15 child agents of the same list. The
// agents live inside the stand record and are saved with it, so the class is
// plain data: no virtual functions, no owning pointers, children addressed by
// a signed distance in whole records. Member functions may be added freely;
// data members and their order may not change.
#pragma once

#include <string>
#include <type_traits>

#include "aktext.h"
#include "records_base.h"

// Flag bits of Oaf::flags. Bits 16-31 carry no meaning here and are kept as
// stored.
inline constexpr uint32_t OAF_INTENSITY_MASK = 0x03;  // 0 None, 1 Low, 2 Medium, 3 High
inline constexpr uint32_t OAF_READ_ONLY = 0x04;
inline constexpr uint32_t OAF_FIXED_INTENSITY = 0x08;
inline constexpr uint32_t OAF_BY_HEIGHT = 0x10;  // step x are top heights, else ages
inline constexpr uint32_t OAF_TO_MORTALITY = 0x20;
inline constexpr uint32_t OAF_VOLUME_ONLY = 0x40;
inline constexpr uint32_t OAF_HIDDEN = 0x80;
inline constexpr uint32_t OAF_ALWAYS_APPLIED = 0x100;

#pragma pack(push, 1)

// One response step: at x (age in years or top height in m) the stand keeps
// factor[k] of its yield for intensity k+1 (Low, Medium, High).
struct OafResponse {
    float x;
    float factor[3];
};

class Oaf {
public:
    static constexpr int kNameSize = 25;  // at most 24 characters and a NUL
    static constexpr int kMaxEntries = 5;
    static constexpr int kMaxChildren = 15;
    static constexpr int kListSize = 16;  // agents per stand or species list

    // Empty name, no steps, no flags, no children. Every byte is zeroed,
    // step values and the reserved byte included, so that a fresh agent
    // copied into a list saves as known bytes.
    Oaf() noexcept : name{}, reserved(0), numEntries(0), flags(0), entries{}, childOffsets{} {}
    ~Oaf() = default;

    // Sets the name: `text` and NULs to the end of the field. A text of
    // more than 24 characters is refused, never cut: the name is left as
    // it was and the reason, with the limit in characters, is answered;
    // "" when set.
    [[nodiscard]] std::string Name(const appkit::Cp1252Text& text);

    // Links `child` (an agent of the same array) into the first free slot:
    // 0 done, -1 farther than -128..127 records or the agent itself, -2 no
    // free slot (nothing written).
    short MakeChild(Oaf* child) noexcept;
    // Clears the first slot linking `child`: 0 done, -1 too far, -2 not a
    // child.
    short RemoveChild(Oaf* child) noexcept;
    short HasChildren() const noexcept;
    unsigned short NumChildren() const noexcept;
    // The agent of the i-th non-zero slot in slot order, null when there are
    // fewer children.
    Oaf* ChildAt(unsigned short i) const noexcept;

    // Steps in use. A composite shows its first child's steps and one more
    // when a later child reaches a larger last x (at most 5).
    unsigned short NumEntries() const noexcept;
    // Sets the step count of a plain agent (capped at 5); a composite keeps
    // its own. Returns NumEntries().
    unsigned short NumEntries(unsigned short n) noexcept;
    // Step i (index capped at 4) of a plain agent; null for a composite.
    OafResponse* Entry(unsigned short i) noexcept;
    // Step i of a plain agent; of a composite, the first child's step i or
    // the synthetic last step (x the largest last x of the children, factors
    // their products there), held in one shared buffer that the next such
    // call overwrites.
    const OafResponse* Entry(unsigned short i) const noexcept;

    // Fraction kept at x for factor column k (0 Low, 1 Medium, 2 High).
    // Sorts the steps in place by x. A composite multiplies its children's
    // factors; a composite met as a child counts 1 (one level of nesting).
    float Factor(float x, unsigned short k) noexcept;

    bool IsComposite() const noexcept { return HasChildren() != 0; }
    unsigned Intensity() const noexcept { return flags & OAF_INTENSITY_MASK; }
    // The steps in use of a plain agent, held to 0..5 whatever was stored.
    int StepCount() const noexcept { return numEntries > kMaxEntries ? kMaxEntries : numEntries; }

    // Agents among the first n of `agents` without OAF_HIDDEN.
    static unsigned short NumUnHiddenOAFs(Oaf* agents, unsigned short n) noexcept;
    // The i-th agent without OAF_HIDDEN (null when there is none within the
    // 16 places of a list).
    static Oaf* UnHiddenOAFAtIndex(Oaf* agents, unsigned short i) noexcept;
    // Re-aims the child links after the agent at `removed` was taken out of
    // an array of `count` agents and the later ones moved down one place.
    // Every slot is looked at; links to the removed agent are cleared.
    static void FixOAFChildArrayOffsets(Oaf* agents, unsigned short count, unsigned short removed) noexcept;
    // Checks the links of the first `count` agents of a 16-agent list: every
    // link inside the list, not to the agent itself, not to a composite, and
    // step counts at most 5. On failure writes the reason (when `reason` is
    // given) and returns false.
    static bool CheckList(const Oaf* agents, int count, char* reason, int reasonSize) noexcept;

private:
    float FactorAt(float x, unsigned short k, int depth) noexcept;

public:
    char name[kNameSize];
    uint8_t reserved;     // written 0 on construction; readers ignore it
    uint16_t numEntries;  // steps in use, 0 to 5
    uint32_t flags;
    OafResponse entries[kMaxEntries];
    int8_t childOffsets[kMaxChildren];  // 0 free; else child = this + offset records
};

#pragma pack(pop)

static_assert(sizeof(OafResponse) == 16);
static_assert(sizeof(Oaf) == 127);
static_assert(std::is_standard_layout_v<Oaf>);
static_assert(std::is_trivially_copyable_v<Oaf>);
static_assert(offsetof(Oaf, name) == 0);
static_assert(offsetof(Oaf, reserved) == 25);
static_assert(offsetof(Oaf, numEntries) == 26);
static_assert(offsetof(Oaf, flags) == 28);
static_assert(offsetof(Oaf, entries) == 32);
static_assert(offsetof(Oaf, childOffsets) == 112);
