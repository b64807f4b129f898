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

#include <type_traits>

#include "records_base.h"

// Flag bits of Oaf::flags. Bits 16-31 carry no meaning here and are kept as
// stored.
inline constexpr uint32_t OAF_INTENSITY_MASK = 0x03;   // 0 None, 1 Low, 2 Medium, 3 High
inline constexpr uint32_t OAF_READ_ONLY = 0x04;
inline constexpr uint32_t OAF_FIXED_INTENSITY = 0x08;
inline constexpr uint32_t OAF_BY_HEIGHT = 0x10;        // step x are top heights, else ages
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
    static constexpr int kNameSize = 25;      // at most 24 characters and a NUL
    static constexpr int kMaxEntries = 5;
    static constexpr int kMaxChildren = 15;
    static constexpr int kListSize = 16;      // agents per stand or species list

    // Empty name, no steps, no flags, no children. Every byte is zeroed,
    // step values and the reserved byte included, so that a fresh agent
    // copied into a list saves as known bytes.
    Oaf() noexcept : name{}, reserved(0), numEntries(0), flags(0), entries{}, childOffsets{} {}

    char name[kNameSize];
    uint8_t reserved;                         // written 0 on construction; readers ignore it
    uint16_t numEntries;                      // steps in use, 0 to 5
    uint32_t flags;
    OafResponse entries[kMaxEntries];
    int8_t childOffsets[kMaxChildren];        // 0 free; else child = this + offset records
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
