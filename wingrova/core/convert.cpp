// Step converters of the older project-file releases.
#include "convert.h"
#include "akcase.h"
#include "aktext.h"

#include <cstring>

namespace grvconvert {

namespace {

// Sets the reason only when the caller asked for one, and returns false so that callers can write
// "return Fail(...)" in one step.
bool Fail(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

// The buffer is one byte longer than the name field and starts zeroed, so a name that fills all
// kNameSize bytes without a NUL still ends before the case-insensitive comparison.
bool SameName(const Oaf& agent, const char* name) {
    char text[Oaf::kNameSize + 1] = {};
    std::memcpy(text, agent.name, Oaf::kNameSize);
    return appkit::EqualNoCase(text, name);
}

// `name` is one of the built-in names below: ASCII, at most 24 characters,
// so the name is always set.
Oaf MakeAgent(const char* name, uint32_t flags, std::initializer_list<OafResponse> steps) {
    Oaf a;
    (void)a.Name(appkit::cp1252FromFile(name));
    a.flags = flags;
    // Steps beyond kMaxEntries are dropped, and numEntries counts only the steps that were copied.
    int n = 0;
    for (const OafResponse& s : steps) {
        if (n >= Oaf::kMaxEntries) break;
        a.entries[n++] = s;
    }
    a.numEntries = static_cast<uint16_t>(n);
    return a;
}

// The two-argument form puts the same factor into all three values of the step.
OafResponse Step(float x, float f) { return OafResponse{x, {f, f, f}}; }
OafResponse Step(float x, float l, float m, float h) { return OafResponse{x, {l, m, h}}; }

// A list of 16 agents and its count, held to 0..16.
struct List {
    // The agents are not owned: the list works in place on the caller's array, which must hold
    // kListSize agents.
    Oaf* agents;
    int count;

    int Find(const char* name) const {
        for (int i = 0; i < count; ++i)
            if (SameName(agents[i], name)) return i;
        return -1;
    }
    void Append(const Oaf& agent) {
        // Appending to a full list does nothing, so at most kListSize agents are ever held.
        if (count >= Oaf::kListSize) return;
        agents[count++] = agent;
    }
    // Takes out every agent of that name; the later ones move down and the
    // freed places at the end get fresh agents.
    void RemoveNamed(const char* name) {
        // i is not advanced after a removal, so the agent that moved into place i is checked too.
        // For example, the names A, B, A with A removed become B, then count 1.
        for (int i = 0; i < count;) {
            if (!SameName(agents[i], name)) {
                ++i;
                continue;
            }
            // The shift runs to the end of the array, not just to count, so slots past count also
            // move down.
            for (int j = i; j + 1 < Oaf::kListSize; ++j) agents[j] = agents[j + 1];
            agents[Oaf::kListSize - 1] = Oaf();
            --count;
        }
    }
};

// Clamps a stored count that may be damaged, for example -3 to 0 and 20 to kListSize.
int HeldCount(int16_t count) { return count < 0 ? 0 : (count > Oaf::kListSize ? Oaf::kListSize : count); }

const char kExample1[] = "EXAMPLE 1";
const char kExample2[] = "EXAMPLE 2";
const char kAlder[] = "ALDER";
const char kArmVol[] = "Armillaria - Vol";
const char kArmMort[] = "Armillaria - Mort";
const char kArmComposite[] = "Armillaria";

Oaf StandExample1() { return MakeAgent(kExample1, 0, {Step(0, 0.85f)}); }
Oaf StandExample2() { return MakeAgent(kExample2, OAF_TO_MORTALITY, {Step(0, 1), Step(100, 0.95f), Step(300, 0.85f)}); }
Oaf SpeciesExample1() {
    return MakeAgent(kExample1, OAF_TO_MORTALITY, {Step(0, 1), Step(100, 0.95f), Step(300, 0.85f)});
}
Oaf OldAlder() {
    return MakeAgent(kAlder, 2 | OAF_FIXED_INTENSITY | OAF_TO_MORTALITY | OAF_ALWAYS_APPLIED,
                     {Step(69, 1), Step(71, 0.9408f), Step(81, 0.181f), Step(85, 0.0459f), Step(94, 0)});
}
Oaf ArmVol() {
    return MakeAgent(kArmVol, OAF_VOLUME_ONLY | OAF_TO_MORTALITY | OAF_HIDDEN,
                     {Step(20, 0.95f, 0.94f, 0.93f), Step(50, 0.93f, 0.90f, 0.88f), Step(80, 0.89f, 0.89f, 0.91f),
                      Step(100, 0.88f, 0.90f, 0.93f)});
}
Oaf ArmMort() {
    return MakeAgent(kArmMort, OAF_TO_MORTALITY | OAF_HIDDEN,
                     {Step(20, 0.94f, 0.91f, 0.85f), Step(50, 0.90f, 0.80f, 0.70f), Step(80, 0.85f, 0.70f, 0.55f),
                      Step(100, 0.80f, 0.60f, 0.40f), Step(300, 0.50f, 0.20f, 0.05f)});
}
Oaf OldArmComposite() { return MakeAgent(kArmComposite, OAF_READ_ONLY, {}); }

}  // namespace

void OldInitOAFAgents(Oaf* agents, int16_t* count, short mode) {
    // Mode 0 starts an empty list; any other mode keeps the stored agents up to the clamped count.
    List list{agents, mode == 0 ? 0 : HeldCount(*count)};
    if (mode == 0) {
        // Mode 0 clears all kListSize slots before adding the two stand examples.
        for (int i = 0; i < Oaf::kListSize; ++i) agents[i] = Oaf();
        list.Append(StandExample1());
        list.Append(StandExample2());
    } else {
        // Other modes add only the examples that are missing, and they take both Armillaria
        // children out of a stand list.
        if (list.Find(kExample1) < 0) list.Append(StandExample1());
        if (list.Find(kExample2) < 0) list.Append(StandExample2());
        list.RemoveNamed(kArmVol);
        list.RemoveNamed(kArmMort);
    }
    *count = static_cast<int16_t>(list.count);
}

void OldInitSpecOAFAgent(const char code5[5], int16_t* customOaf, Oaf* agents, int16_t* count, short mode) {
    // The code is copied into a zeroed six-byte buffer so that the prefix tests see a terminated
    // string.
    char code[6] = {};
    std::memcpy(code, code5, 5);
    const bool isDr = appkit::StartsNoCase(code, "DR");
    const bool isFdi = appkit::StartsNoCase(code, "FDI");
    List list{agents, mode == 0 ? 0 : HeldCount(*count)};
    if (mode == 0) {
        *customOaf = isDr ? 1 : 0;
        for (int i = 0; i < Oaf::kListSize; ++i) agents[i] = Oaf();
        list.Append(SpeciesExample1());
        if (isDr) list.Append(OldAlder());
        if (isFdi) {
            list.Append(ArmVol());
            list.Append(ArmMort());
            list.Append(OldArmComposite());
        }
    } else {
        if (list.Find(kExample1) < 0) list.Append(SpeciesExample1());
        if (isDr && list.Find(kAlder) < 0) list.Append(OldAlder());
        if (isFdi) {
            if (list.Find(kArmVol) < 0) list.Append(ArmVol());
            if (list.Find(kArmMort) < 0) list.Append(ArmMort());
            if (list.Find(kArmComposite) < 0) list.Append(OldArmComposite());
        }
        // Agents that do not fit the species code are taken out. A non-FDI species loses the two
        // children but keeps any "Armillaria" composite.
        if (!isDr) list.RemoveNamed(kAlder);
        if (!isFdi) {
            list.RemoveNamed(kArmVol);
            list.RemoveNamed(kArmMort);
        }
    }
    // The composite is linked afresh to its two children.
    const int parent = list.Find(kArmComposite);
    // The indices are found after every removal because RemoveNamed shifts agents, so earlier
    // indices could point to the wrong agents.
    const int vol = list.Find(kArmVol);
    const int mort = list.Find(kArmMort);
    if (isFdi && parent >= 0) {
        Oaf& p = agents[parent];
        // Old child links are cleared first, so only children present now are linked, and each
        // child is hidden.
        std::memset(p.childOffsets, 0, sizeof p.childOffsets);
        if (vol >= 0 && vol != parent) {
            p.MakeChild(&agents[vol]);
            agents[vol].flags |= OAF_HIDDEN;
        }
        if (mort >= 0 && mort != parent) {
            p.MakeChild(&agents[mort]);
            agents[mort].flags |= OAF_HIDDEN;
        }
    }
    *count = static_cast<int16_t>(list.count);
}

Oaf OafFromOldEntry(const OldOafEntry& e) {
    Oaf a;
    // The old entry's name field is the agent's: at most 24 characters and
    // the NUL after them, so the name always fits.
    (void)a.Name(appkit::cp1252FromField(e.name, sizeof e.name - 1));
    // Each old 16-bit switch that is nonzero becomes one flag bit. The intensity keeps only the
    // bits in OAF_INTENSITY_MASK.
    const int16_t byHeight = e.by_height;
    const int16_t toMortality = e.to_mortality;
    const int16_t volumeOnly = e.volume_only;
    const uint16_t intensity = e.intensity;
    uint32_t flags = intensity & OAF_INTENSITY_MASK;
    if (byHeight) flags |= OAF_BY_HEIGHT;
    if (toMortality) flags |= OAF_TO_MORTALITY;
    if (volumeOnly) flags |= OAF_VOLUME_ONLY;
    a.flags = flags;
    const uint16_t steps = e.num_steps;
    // A step count above kMaxEntries is cut to it. Entries past the count are zeroed rather than
    // copied from the old record.
    const int n = steps > Oaf::kMaxEntries ? Oaf::kMaxEntries : steps;
    for (int i = 0; i < Oaf::kMaxEntries; ++i) a.entries[i] = i < n ? e.steps[i] : OafResponse{0, {0, 0, 0}};
    a.numEntries = static_cast<uint16_t>(n);
    return a;
}

// Returns 0 for any release it does not know. Release 55 has a size here but is not convertible.
size_t ReleaseReadSize(int release) {
    switch (release) {
        case 48: return sizeof(Release48);
        case 49: return sizeof(Release49);
        case 50: return kRelease50Size;
        case 53: return kRelease53Size;
        case 55: return INRCD_SIZE;
        default: return 0;
    }
}

bool ReleaseConvertible(int release) { return release == 48 || release == 49 || release == 50 || release == 53; }

bool Step48To49(const Release48& src, Release49& dst, std::string* reason) {
    (void)reason;
    // dst is zeroed first, so every field that release 49 adds starts as zero.
    std::memset(&dst, 0, sizeof dst);
    std::memcpy(dst.header, src.header, sizeof dst.header);
    // The header uses the current record's offsets, and the stand block begins at num_species, so
    // the delay is found by its distance from that field.
    const char regenType = static_cast<char>(src.header[offsetof(InRcd, regen_type)]);
    float delay;
    std::memcpy(&delay, src.stand + (offsetof(InRcd, delay) - offsetof(InRcd, num_species)), sizeof delay);
    // Each species copies its old bytes and then takes the stand-wide regeneration type and delay.
    auto species = [&](const Species48& from, Species49& to) {
        std::memcpy(&to, &from, sizeof from);
        to.regen = regenType;
        to.regen_delay = delay;
    };
    for (int i = 0; i < 8; ++i) {
        species(src.species[i], dst.species[i]);
        species(src.econ_species[i], dst.econ_species[i]);
    }
    // Site-curve entry 16 is new; it is left zero.
    std::memcpy(dst.stand, src.stand, kSiteCurve16InStand);
    // Everything after the first kSiteCurve16InStand bytes moves 8 bytes later, leaving the gap
    // for the new entry.
    std::memcpy(dst.stand + kSiteCurve16InStand + 8, src.stand + kSiteCurve16InStand,
                kStand48Size - kSiteCurve16InStand);
    std::memcpy(dst.oaf, src.oaf, sizeof dst.oaf);
    // vraf 0, vraf_percent, vraf_edge and vraf_height 0.0: zero bytes.
    std::memcpy(dst.tail, src.tail, sizeof src.tail);
    return true;
}

namespace {

// Offsets in the release-50 layout of current-record offsets below 62800 and
// of those at 62904 or later.
constexpr size_t At50(size_t currentOffset) {
    // For example, an offset below kInsert53At stays as it is, and one past the insert moves back
    // by kInsert53Size.
    return currentOffset < kInsert53At ? currentOffset : currentOffset - kInsert53Size;
}

// The agent list of a species in its raw (current-layout) bytes.
void RefreshSpeciesBytes(uint8_t* sp) {
    // The agents are copied out of the byte buffer into a local array, updated with
    // OldInitSpecOAFAgent in mode 1, and written back. The buffer therefore needs no alignment for
    // Oaf.
    Oaf agents[Oaf::kListSize];
    std::memcpy(static_cast<void*>(agents), sp + offsetof(SPECIES_DESC, spec_oaf_agent), sizeof agents);
    int16_t customOaf;
    int16_t count;
    std::memcpy(&customOaf, sp + offsetof(SPECIES_DESC, custom_oaf), 2);
    std::memcpy(&count, sp + offsetof(SPECIES_DESC, num_oaf), 2);
    char code[5];
    std::memcpy(code, sp + offsetof(SPECIES_DESC, code), 5);
    OldInitSpecOAFAgent(code, &customOaf, agents, &count, 1);
    std::memcpy(sp + offsetof(SPECIES_DESC, spec_oaf_agent), agents, sizeof agents);
    std::memcpy(sp + offsetof(SPECIES_DESC, custom_oaf), &customOaf, 2);
    std::memcpy(sp + offsetof(SPECIES_DESC, num_oaf), &count, 2);
}

}  // namespace

bool Step49To50(const Release49& src, std::vector<uint8_t>& dst, std::string* reason) {
    // Release 50 is built as raw bytes at the offsets given by At50, with zeros wherever nothing
    // is copied.
    dst.assign(kRelease50Size, 0);
    uint8_t* out = dst.data();
    std::memcpy(out, src.header, sizeof src.header);
    const size_t standAt = At50(offsetof(InRcd, num_species));
    std::memcpy(out + standAt, src.stand, sizeof src.stand);
    std::memcpy(out + At50(offsetof(InRcd, decay)), src.tail, sizeof src.tail);

    // The old lists held eight agents: a larger count in use is damage.
    int16_t numSpecies, econNumSpecies, numOaf;
    // The two species counts are the first two 16-bit values of the stand block.
    std::memcpy(&numSpecies, src.stand + 0, 2);
    std::memcpy(&econNumSpecies, src.stand + 2, 2);
    std::memcpy(&numOaf, out + At50(offsetof(InRcd, num_oaf)), 2);
    if (numOaf < 0 || numOaf > 8)
        return Fail(reason, "stand agent count " + std::to_string(numOaf) + " is outside 0 to 8");

    Oaf stand[Oaf::kListSize];
    // Only the eight old entries are converted; slots 8 to 15 keep default agents until
    // OldInitOAFAgents fills in the examples.
    for (int k = 0; k < 8; ++k) stand[k] = OafFromOldEntry(src.oaf[k]);
    OldInitOAFAgents(stand, &numOaf, 1);
    std::memcpy(out + At50(offsetof(InRcd, oaf_agent)), stand, sizeof stand);
    std::memcpy(out + At50(offsetof(InRcd, num_oaf)), &numOaf, 2);

    auto species = [&](const Species49& from, size_t at, bool inUse, const std::string& what) {
        uint8_t* sp = out + at;
        std::memcpy(sp, from.head, sizeof from.head);
        std::memcpy(sp + offsetof(SPECIES_DESC, Identity),
                    reinterpret_cast<const uint8_t*>(&from) + offsetof(Species49, Identity), 35);
        int16_t count;
        // The count comes from the head bytes that were just copied. It is checked only for
        // species in use, but unused slots are still converted.
        std::memcpy(&count, sp + offsetof(SPECIES_DESC, num_oaf), 2);
        if (inUse && (count < 0 || count > 8))
            return Fail(reason, what + " agent count " + std::to_string(count) + " is outside 0 to 8");
        Oaf agents[Oaf::kListSize];
        for (int k = 0; k < 8; ++k) agents[k] = OafFromOldEntry(from.agents[k]);
        std::memcpy(sp + offsetof(SPECIES_DESC, spec_oaf_agent), agents, sizeof agents);
        RefreshSpeciesBytes(sp);
        return true;
    };
    for (int i = 0; i < 8; ++i) {
        // The first bad count stops the conversion, and the reason names the slot counting from 1,
        // such as "species 3".
        if (!species(src.species[i], offsetof(InRcd, species) + i * sizeof(SPECIES_DESC), i < numSpecies,
                     "species " + std::to_string(i + 1)))
            return false;
        if (!species(src.econ_species[i], offsetof(InRcd, econ_species) + i * sizeof(SPECIES_DESC), i < econNumSpecies,
                     "economics species " + std::to_string(i + 1)))
            return false;
    }
    return true;
}

bool Step50To53(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, std::string* reason) {
    // Only a buffer of exactly the release-50 size is accepted.
    if (src.size() != kRelease50Size) return Fail(reason, "release-50 buffer of the wrong size");
    dst.assign(kRelease53Size, 0);
    std::memcpy(dst.data(), src.data(), kInsert53At);  // cp1252: a record's image, bytes not text
    // The bytes after kInsert53At move up by kInsert53Size, leaving a zeroed gap for the
    // release-53 fields.
    std::memcpy(dst.data() + kInsert53At + kInsert53Size, src.data() + kInsert53At, kRelease50Size - kInsert53At);
    // Site-curve entries 17 and 18, the reserved bytes and the start-up
    // densities, ages and basal areas are new: zero.
    return true;
}

void Step53To55(const std::vector<uint8_t>& src, InRcd& record) {
    // Only the first kRelease53Size bytes of the record are written; the caller's record keeps any
    // bytes beyond them.
    std::memcpy(static_cast<void*>(&record), src.data(), kRelease53Size);  // cp1252: a record's image, bytes not text
}

bool ConvertToCurrent(int release, const uint8_t* bytes, size_t size, InRcd& record, std::string* reason) {
    const size_t need = ReleaseReadSize(release);
    // The size check makes sure the input holds the whole older record before any bytes are
    // copied.
    if (!ReleaseConvertible(release) || size < need) return Fail(reason, "no converter for this file");
    std::vector<uint8_t> r50, r53;
    // Releases 48 and 49 are brought to release 50 through the Release49 structure, and 48 first
    // goes through Step48To49.
    if (release == 48 || release == 49) {
        auto r49 = std::make_unique<Release49>();
        if (release == 48) {
            auto r48 = std::make_unique<Release48>();
            std::memcpy(static_cast<void*>(r48.get()), bytes, sizeof(Release48));
            if (!Step48To49(*r48, *r49, reason)) return false;
        } else {
            std::memcpy(static_cast<void*>(r49.get()), bytes, sizeof(Release49));
        }
        if (!Step49To50(*r49, r50, reason)) return false;
    }
    if (release == 50) r50.assign(bytes, bytes + kRelease50Size);
    // Every release except 53 then passes through Step50To53. For example, release 48 goes 48, 49,
    // 50, 53 and then to the current record.
    if (release != 53) {
        if (!Step50To53(r50, r53, reason)) return false;
    } else {
        r53.assign(bytes, bytes + kRelease53Size);
    }
    Step53To55(r53, record);
    return true;
}

}  // namespace grvconvert
