// The built-in operational adjustment agents of the stand and species lists.

#include <cstring>

#include "standsim_adjust.h"
#include "akcase.h"
#include "aktext.h"

namespace {

// One step of an agent's table: at x, the factor for each of the three intensities, low to high.
struct Step {
    float x, low, med, high;
};

// `name` is one of the built-in names below: ASCII, at most 24 characters
// (the agents' tests read each back whole), so the name is always set.
Oaf MakeAgent(const char* name, uint32_t flags, const Step* steps, int n) {
    // Copies n steps into the agent's entries; each caller passes the length of its own step array
    // (1, 3, 4 or 5), so n stays within the entries.
    Oaf a;
    (void)a.Name(appkit::cp1252FromFile(name));
    a.flags = flags;
    a.numEntries = static_cast<uint16_t>(n);
    for (int i = 0; i < n; ++i) {
        a.entries[i].x = steps[i].x;
        a.entries[i].factor[0] = steps[i].low;
        a.entries[i].factor[1] = steps[i].med;
        a.entries[i].factor[2] = steps[i].high;
    }
    return a;
}

constexpr Step kFlat85[] = {{0, 0.85f, 0.85f, 0.85f}};
constexpr Step kDecline[] = {{0, 1, 1, 1}, {100, 0.95f, 0.95f, 0.95f}, {300, 0.85f, 0.85f, 0.85f}};
constexpr Step kAlder[] = {{69, 1, 1, 1},
                           {71, 0.9408f, 0.9408f, 0.9408f},
                           {81, 0.181f, 0.181f, 0.181f},
                           {85, 0.0459f, 0.0459f, 0.0459f},
                           {94, 0, 0, 0}};
constexpr Step kArmVol[] = {
    {20, 0.95f, 0.94f, 0.93f}, {50, 0.93f, 0.90f, 0.88f}, {80, 0.89f, 0.89f, 0.91f}, {100, 0.88f, 0.90f, 0.93f}};
constexpr Step kArmMort[] = {{20, 0.94f, 0.91f, 0.85f},
                             {50, 0.90f, 0.80f, 0.70f},
                             {80, 0.85f, 0.70f, 0.55f},
                             {100, 0.80f, 0.60f, 0.40f},
                             {300, 0.50f, 0.20f, 0.05f}};

constexpr const char* kExample1 = "EXAMPLE 1";
constexpr const char* kExample2 = "EXAMPLE 2";
constexpr const char* kAlderName = "ALDER";
constexpr const char* kArmVolName = "Armillaria - Vol";
constexpr const char* kArmMortName = "Armillaria - Mort";
constexpr const char* kArmIchName = "Armillaria in ICH";

Oaf StandExample1() { return MakeAgent(kExample1, 0, kFlat85, 1); }
Oaf StandExample2() { return MakeAgent(kExample2, OAF_TO_MORTALITY, kDecline, 3); }
Oaf SpeciesExample1() { return MakeAgent(kExample1, OAF_TO_MORTALITY, kDecline, 3); }
Oaf Alder() {
    return MakeAgent(kAlderName, 2 | OAF_FIXED_INTENSITY | OAF_TO_MORTALITY | OAF_HIDDEN | OAF_ALWAYS_APPLIED, kAlder,
                     5);
}
Oaf ArmillariaVol() { return MakeAgent(kArmVolName, OAF_VOLUME_ONLY | OAF_TO_MORTALITY | OAF_HIDDEN, kArmVol, 4); }
Oaf ArmillariaMort() { return MakeAgent(kArmMortName, OAF_TO_MORTALITY | OAF_HIDDEN, kArmMort, 5); }
// The composite carries no steps of its own; the two agents linked to it below supply its factors.
Oaf ArmillariaIch() { return MakeAgent(kArmIchName, OAF_READ_ONLY | OAF_TO_MORTALITY, nullptr, 0); }

// One agent list: the 16 places and the count field (read and written by
// value, the count being a packed field).
struct AgentList {
    Oaf* agents;
    int count;

    // Linear, case-insensitive lookup over the first count places, returning the first match or
    // -1. The name goes into a zeroed buffer one byte longer, since a stored name that fills all
    // kNameSize bytes carries no terminator.
    int Find(const char* name) const {
        for (int i = 0; i < count; ++i) {
            char n[Oaf::kNameSize + 1] = {};
            std::memcpy(n, agents[i].name, Oaf::kNameSize);
            if (appkit::EqualNoCase(n, name)) return i;
        }
        return -1;
    }
    void Append(const Oaf& a) {
        // A full list drops the agent silently, so a default can be missing after a merge into a
        // full list.
        if (count >= MAX_OAF_AGENTS) return;
        agents[count++] = a;
    }
    // Takes agent i out: later agents move down, the freed last place gets a
    // fresh agent, and the child links are re-aimed.
    void Remove(int i) {
        if (i < 0 || i >= count) return;
        // Every place up to the end shifts, not only the counted ones, so the trailing places keep
        // their order before the last is reset.
        for (int j = i; j < MAX_OAF_AGENTS - 1; ++j) agents[j] = agents[j + 1];
        agents[MAX_OAF_AGENTS - 1] = Oaf();
        --count;
        Oaf::FixOAFChildArrayOffsets(agents, static_cast<unsigned short>(MAX_OAF_AGENTS - 1),
                                     static_cast<unsigned short>(i));
    }
    void RemoveNamed(const char* name) {
        // Searches again after each removal because indices shift, which also removes every
        // duplicate of the name.
        for (int i = Find(name); i >= 0; i = Find(name)) Remove(i);
    }
};

// Keeps a stored count usable as a loop bound: -3 gives 0, and anything above MAX_OAF_AGENTS gives
// MAX_OAF_AGENTS.
int ClampCount(int n) { return n < 0 ? 0 : (n > MAX_OAF_AGENTS ? MAX_OAF_AGENTS : n); }

}  // namespace

float calc_rfactor(Oaf* agent, float x) {
    if (!agent) return 1.0f;
    // Intensity 1 reads factor column 0 (low), 2 reads column 1 and 3 reads column 2.
    const unsigned intensity = agent->Intensity();
    if (intensity == 0) return 1.0f;  // None keeps the whole yield
    return agent->Factor(x, static_cast<unsigned short>(intensity - 1));
}

void InitHardcodedAgents() {}

// Mode 0 rebuilds the stand list from scratch. Any other mode keeps the stored agents, adds a
// missing example by name, and strips the Armillaria agents, which belong only to species lists.
void InitOAFAgents(InRcd* rec, short mode) {
    if (!rec) return;
    // Mode 0 starts from an empty list; any other mode starts from the stored count, clamped.
    AgentList list{rec->oaf_agent, mode == 0 ? 0 : ClampCount(rec->num_oaf)};
    if (mode == 0) {
        // Resets all places, not only the counted ones, so no stale agent lingers past the count.
        for (auto& a : rec->oaf_agent) a = Oaf();
        list.Append(StandExample1());
        list.Append(StandExample2());
    } else {
        if (list.Find(kExample1) < 0) list.Append(StandExample1());
        if (list.Find(kExample2) < 0) list.Append(StandExample2());
        list.RemoveNamed(kArmVolName);
        list.RemoveNamed(kArmMortName);
    }
    // The count is written back only here, after every append and removal.
    rec->num_oaf = static_cast<int16_t>(list.count);
}

void InitSpecOAFAgent(SPECIES_DESC* species, short mode) {
    if (!species) return;
    // The stored code is five bytes that need not end in a terminator, so the sixth byte stays 0.
    // Codes starting "DR" get the alder agent, and codes starting "FDI" get the three Armillaria
    // agents.
    char code[6] = {};
    std::memcpy(code, species->code, 5);
    const bool isDr = appkit::StartsNoCase(code, "DR");
    const bool isFdi = appkit::StartsNoCase(code, "FDI");

    AgentList list{species->spec_oaf_agent, mode == 0 ? 0 : ClampCount(species->num_oaf)};
    if (mode == 0) {
        // With custom_oaf at 0 the adjustment chain skips this list, although a DR species' alder
        // agent is still applied.
        species->custom_oaf = 0;
        for (auto& a : species->spec_oaf_agent) a = Oaf();
        list.Append(SpeciesExample1());
        if (isDr) list.Append(Alder());
        if (isFdi) {
            list.Append(ArmillariaVol());
            list.Append(ArmillariaMort());
            list.Append(ArmillariaIch());
        }
    } else {
        if (list.Find(kExample1) < 0) list.Append(SpeciesExample1());
        if (isDr && list.Find(kAlderName) < 0) list.Append(Alder());
        if (isFdi) {
            if (list.Find(kArmVolName) < 0) list.Append(ArmillariaVol());
            if (list.Find(kArmMortName) < 0) list.Append(ArmillariaMort());
            if (list.Find(kArmIchName) < 0) list.Append(ArmillariaIch());
        }
        // A species whose code no longer starts with "DR" loses its alder agent.
        if (!isDr) list.RemoveNamed(kAlderName);
        if (!isFdi) {
            // The composite goes with its children: left behind, its links
            // would aim at whatever moved into their places.
            list.RemoveNamed(kArmIchName);
            list.RemoveNamed(kArmVolName);
            list.RemoveNamed(kArmMortName);
        }
    }

    // The composite of the two Armillaria agents, linked afresh each time.
    const int ich = list.Find(kArmIchName);
    const int vol = list.Find(kArmVolName);
    const int mort = list.Find(kArmMortName);
    // The indices are looked up only after every append and removal, because Remove shifts later
    // agents and would leave earlier indices stale.
    if (isFdi && ich >= 0) {
        Oaf& parent = list.agents[ich];
        // Clearing first drops links from an earlier call, which may aim at places that have since
        // shifted.
        std::memset(parent.childOffsets, 0, sizeof parent.childOffsets);
        if (vol >= 0 && vol != ich) {
            parent.MakeChild(&list.agents[vol]);
            // Hidden children are skipped by a list walk, so they are applied only through the
            // composite, which lends them its intensity.
            list.agents[vol].flags |= OAF_HIDDEN;
        }
        if (mort >= 0 && mort != ich) {
            parent.MakeChild(&list.agents[mort]);
            list.agents[mort].flags |= OAF_HIDDEN;
        }
    }
    // The count is stored only once the links are set, after every change to the list.
    species->num_oaf = static_cast<int16_t>(list.count);
}
