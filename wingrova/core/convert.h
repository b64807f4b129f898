// Older project-file releases and the step converters that raise them to
// the current record (module "convert"). Internal to the project-file
// reader; the tests use the layouts to build fixtures of the older releases.
//
// Each older release is held in its own packed layout. A step takes the
// buffer of release r and fills a fresh, zeroed buffer of the next layout;
// only the last step writes into the caller's record. Fields that an older
// release lacks take a fixed value, zero, or the value the record being
// filled already holds (the start-up defaults at open time).
//
// Releases whose layouts are known here: 48, 49, 50, 53 and 55. The older
// releases (4 to 47) and the parallel line 51, 52 and 54, which is repacked
// into the release-47 form, are refused by the reader: their layouts are not
// known, and a guessed layout would turn a readable file into a wrong stand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inrcd.h"

namespace grvconvert {

#pragma pack(push, 1)

// Agent entry of releases 37 to 49, 115 bytes.
struct OldOafEntry {
    char name[25];
    int16_t by_height;     // +25
    int16_t to_mortality;  // +27
    int16_t volume_only;   // +29
    uint16_t intensity;    // +31 0 None, 1 Low, 2 Medium, 3 High
    uint16_t num_steps;    // +33
    OafResponse steps[5];  // +35
};

// Species of release 48: the current species bytes 0..1585, eight old
// agent entries and the species name.
struct Species48 {
    uint8_t head[1586];     // SPECIES_DESC bytes 0..1585
    OldOafEntry agents[8];  // 1586
    char Identity[30];      // 2506
};

// Species of release 49: release 48's and the species' own regeneration.
struct Species49 {
    uint8_t head[1586];
    OldOafEntry agents[8];
    char Identity[30];  // 2506
    char regen;         // 2536
    float regen_delay;  // 2537
};

inline constexpr int kStand48Size = 4505;  // stand fields, site-curve entry 16 not yet there
inline constexpr int kStand49Size = 4513;  // the current record's 58499..63011 of release 50
inline constexpr int kSiteCurve16InStand = 4293;

struct Release48 {
    uint8_t header[51];           // current offsets 0..50
    Species48 species[8];         // 51
    Species48 econ_species[8];    // 20339
    uint8_t stand[kStand48Size];  // 40627
    OldOafEntry oaf[8];           // 45132
    uint8_t tail[56];             // 46052 decay .. dwb
};

struct Release49 {
    uint8_t header[51];           // 0
    Species49 species[8];         // 51
    Species49 econ_species[8];    // 20379
    uint8_t stand[kStand49Size];  // 40707
    OldOafEntry oaf[8];           // 45220
    uint8_t tail[70];             // 46140 decay .. vraf_height
};

#pragma pack(pop)

static_assert(sizeof(OldOafEntry) == 115);
static_assert(offsetof(OldOafEntry, intensity) == 31);
static_assert(offsetof(OldOafEntry, steps) == 35);
static_assert(sizeof(Species48) == 2536);
static_assert(sizeof(Species49) == 2541);
static_assert(offsetof(Species49, regen) == 2536);
static_assert(sizeof(Release48) == 46108);
static_assert(offsetof(Release48, stand) == 40627);
static_assert(offsetof(Release48, oaf) == 45132);
static_assert(sizeof(Release49) == 46210);
static_assert(offsetof(Release49, econ_species) == 20379);
static_assert(offsetof(Release49, stand) == 40707);
static_assert(offsetof(Release49, oaf) == 45220);
static_assert(offsetof(Release49, tail) == 46140);

// Release 50: the current layout without the 104 bytes at 62800 (site-curve
// entries 17 and 18 and the 88 reserved bytes) and without the 54 bytes from
// startup_flag_init on. Release 53: the first 65,246 bytes of the current
// record.
inline constexpr size_t kRelease50Size = 65114;
inline constexpr size_t kRelease53Size = 65246;
inline constexpr size_t kInsert53At = 62800;
inline constexpr size_t kInsert53Size = 104;

// Bytes read from a file of each release; 0 for a release that is not read.
size_t ReleaseReadSize(int release);
// True for the releases this module converts (48, 49, 50, 53).
bool ReleaseConvertible(int release);

// One step each. `src` holds exactly the source layout's bytes. A step
// returns false (with a reason) when the source cannot be converted; its
// destination is then not to be used.
bool Step48To49(const Release48& src, Release49& dst, std::string* reason);
bool Step49To50(const Release49& src, std::vector<uint8_t>& dst50, std::string* reason);
bool Step50To53(const std::vector<uint8_t>& src50, std::vector<uint8_t>& dst53, std::string* reason);
// The last step: copies the release-53 bytes over the start of `record`;
// the 26 variable-retention form bytes at the end keep the record's values.
void Step53To55(const std::vector<uint8_t>& src53, InRcd& record);

// Runs the chain from `release` (48, 49, 50 or 53) on `bytes` (at least
// ReleaseReadSize(release) bytes) into `record`. On failure returns false
// and leaves `record` as it was.
bool ConvertToCurrent(int release, const uint8_t* bytes, size_t size, InRcd& record, std::string* reason);

// The converter's copies of the built-in agent set-up of these releases:
// refresh (mode 1) of a stand list and of a species list. The species form
// differs from the current one in three points: in building mode 0 its agent
// switch is 1 for a "DR" species, its "ALDER" is not hidden and its
// composite is named "Armillaria" and carries OAF_READ_ONLY only.
void OldInitOAFAgents(Oaf* agents, int16_t* count, short mode);
void OldInitSpecOAFAgent(const char code[5], int16_t* customOaf, Oaf* agents, int16_t* count, short mode);

// An old agent entry as a current agent.
Oaf OafFromOldEntry(const OldOafEntry& entry);

}  // namespace grvconvert
