/*
 * Holds the Qt-free logic behind the adjustment factor dialogs. An AgentListRef reaches a packed
 * count and the Oaf places of a stand record or a species, so every edit through it changes that
 * record in place. AgentBackup copies the whole list so it can be put back byte for byte, and
 * AgentRows picks the visible agents that get intensity rows. AgentWorkingList copies the list on
 * Load and keeps one combo entry per visible agent: map_ holds its place and names_ its text.
 * Commit stores the accepted names and writes the list back, refusing when any agent has no step.
 * FillAgentColumns and WriteAgentColumns move steps to and from columns, each column also carrying
 * the step's stored values so a round trip does not pass through the rounded texts.
 */
#include "oaf_model.h"

#include <cstring>

#include "aktext.h"
#include "units.h"

using appkit::cfmt;
using appkit::StepColumns;

namespace treatments {

namespace {
// The characters an agent's name keeps, one byte each, before its NUL.
constexpr std::size_t kNameLimit = Oaf::kNameSize - 1;

// Clamps a stored count to 0..kListSize so a negative or too large value never indexes past the
// places; e.g. -3 gives 0 and 20 gives 16.
int HeldCount(int n) { return n < 0 ? 0 : (n > Oaf::kListSize ? Oaf::kListSize : n); }
}  // namespace

// Only the answer is clamped; the raw count in the record is left as it is.
int AgentListRef::Count() const { return HeldCount(*count); }

// The count goes through an Unaligned wrapper because it sits in a packed record.
AgentListRef StandAgents(InRcd& rec) { return {UNALIGNED_OF(rec.num_oaf), rec.oaf_agent}; }
AgentListRef SpeciesAgents(SPECIES_DESC& species) { return {UNALIGNED_OF(species.num_oaf), species.spec_oaf_agent}; }

// If any one of the three flags is set, the agent's name is kept, its steps are not written and it
// cannot be deleted.
bool OafProtected(const Oaf& agent) {
    return (agent.flags & (OAF_READ_ONLY | OAF_FIXED_INTENSITY | OAF_ALWAYS_APPLIED)) != 0;
}

// strnlen stops at the first NUL or after kNameSize-1 bytes, so a name filling the field without a
// terminator is still read within it.
std::string OafName(const Oaf& agent) {
    return appkit::cp1252ToUtf8(std::string(agent.name, strnlen(agent.name, Oaf::kNameSize - 1)));
}

// Copies the raw count, not the clamped one, and all kListSize records whatever the count, so
// Restore puts back every byte.
void AgentBackup::Take(const AgentListRef& list) {
    count = *list.count;
    std::memcpy(static_cast<void*>(agents), list.agents, sizeof agents);
}

void AgentBackup::Restore(const AgentListRef& list) const {
    *list.count = count;
    std::memcpy(static_cast<void*>(list.agents), agents, sizeof agents);
}

// Walks the clamped count and stops at kMaxAgentRows rows, so a visible agent after the eighth
// visible one gets no row. Hidden agents are skipped, and each row answers the agent's index in
// the list, not its row number.
std::vector<int> AgentRows(const AgentListRef& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.Count() && static_cast<int>(rows.size()) < kMaxAgentRows; ++i)
        if (!(list.agents[i].flags & OAF_HIDDEN)) rows.push_back(i);
    return rows;
}

// A fixed-intensity agent enables only the radio matching its current intensity (intensity 2
// enables radio 2 alone); any other agent enables all four.
bool IntensityRadioEnabled(const Oaf& agent, int k) {
    if (agent.flags & OAF_FIXED_INTENSITY) return static_cast<int>(agent.Intensity()) == k;
    return true;
}

void SetIntensity(Oaf& agent, int k) {
    // Replaces only the intensity bits and keeps every other flag; k is masked, so a wider value
    // cannot spill into them.
    agent.flags = (agent.flags & ~OAF_INTENSITY_MASK) | (static_cast<uint32_t>(k) & OAF_INTENSITY_MASK);
}

// --- working list ---------------------------------------------------------------

void AgentWorkingList::Load(const AgentListRef& list) {
    // Takes the clamped count but copies all kListSize places, so hidden agents and places past
    // the count reach Commit unchanged.
    count_ = list.Count();
    std::memcpy(static_cast<void*>(agents_), list.agents, sizeof agents_);
    // Entries are rebuilt from scratch, one for each visible agent in list order.
    map_.clear();
    names_.clear();
    for (int i = 0; i < count_; ++i) {
        if (agents_[i].flags & OAF_HIDDEN) continue;
        map_.push_back(i);
        names_.push_back(OafName(agents_[i]));
    }
}

void AgentWorkingList::SetEntryName(int entry, const std::string& name) {
    if (entry < 0 || entry >= entries()) return;
    // A protected agent's entry reverts to its stored name, so the text typed for it is dropped.
    names_[entry] = OafProtected(agents_[map_[entry]]) ? OafName(agents_[map_[entry]]) : name;
}

int AgentWorkingList::Add() {
    // Refused once count_ reaches kMaxEditedAgents (8), hidden agents included.
    if (!CanAdd()) return -1;
    agents_[count_] = Oaf();
    // The name is numbered from the entries, e.g. with three visible agents it is OAF #4 and entry
    // 3 is answered. It lives only in names_ until Commit, which stores it because it differs from
    // the fresh agent's name.
    names_.push_back(cfmt("OAF #%d", entries() + 1));
    map_.push_back(count_);
    ++count_;
    return entries() - 1;
}

bool AgentWorkingList::Delete(int entry) {
    if (entry < 0 || entry >= entries()) return false;
    // Works on the agent's place in the list, which differs from the entry number when hidden
    // agents come first.
    const int idx = map_[entry];
    if (OafProtected(agents_[idx])) return false;
    // Later agents shift up one place, then FixOAFChildArrayOffsets gets the new count and the
    // removed index to re-aim child links.
    for (int i = idx; i + 1 < count_; ++i) agents_[i] = agents_[i + 1];
    --count_;
    Oaf::FixOAFChildArrayOffsets(agents_, static_cast<unsigned short>(count_), static_cast<unsigned short>(idx));
    map_.erase(map_.begin() + entry);
    names_.erase(names_.begin() + entry);
    // Keeps every remaining entry on the same agent after the shift; e.g. deleting place 2 of 5
    // moves an entry mapped to 4 onto 3.
    for (int& m : map_)
        if (m > idx) --m;
    return true;
}

appkit::TypedCp1252 AgentWorkingList::TypedName(int entry) const {
    // Checks the text against kNameSize-1 single-byte characters, and any refusal names the stand
    // file.
    return appkit::cp1252FromTyped(names_[entry], "the stand file", kNameLimit);
}

std::string AgentWorkingList::NameRefusal(int* entry) const {
    for (int e = 0; e < entries(); ++e) {
        const Oaf& a = agents_[map_[e]];
        // Only entries whose text differs from the stored name are checked. The first refused one
        // is answered, its index going to *entry when entry is given.
        if (OafProtected(a) || names_[e] == OafName(a)) continue;
        std::string why = TypedName(e).refusal;
        if (why.empty()) continue;
        if (entry) *entry = e;
        return why;
    }
    return {};
}

bool AgentWorkingList::Commit(const AgentListRef& list, std::string* missing) {
    // A name that reads as stored keeps its stored bytes; a typed one is
    // stored when NameRefusal takes it.
    for (int e = 0; e < entries(); ++e) {
        Oaf& a = agents_[map_[e]];
        if (OafProtected(a) || names_[e] == OafName(a)) continue;
        // Taken within the name's 24 characters, so the name is set.
        const appkit::TypedCp1252 typed = TypedName(e);
        // Names are set in the working agents before the step check below, so a false answer still
        // leaves them set there; the record is written only on success.
        if (typed.text) (void)a.Name(*typed.text);
    }
    // Every place up to count_ is checked, hidden ones included, and the first one without a step
    // is named in *missing.
    for (int i = 0; i < count_; ++i) {
        if (agents_[i].NumEntries() == 0) {
            if (missing) *missing = OafName(agents_[i]);
            return false;
        }
    }
    *list.count = static_cast<int16_t>(count_);
    // Only places 0..count_-1 are copied, so record places past the new count keep what they held.
    for (int i = 0; i < count_; ++i) list.agents[i] = agents_[i];
    return true;
}

// --- step columns ------------------------------------------------------------------

std::vector<std::string> AgentStepTexts(double x, double low, double medium, double high) {
    // Six lines, as kAgentStepLines counts them; e.g. (12.34, 0.5, 1, 1.25) gives 12.3, blank,
    // 1.00, 0.50, 1.00, 1.25.
    return {cfmt("%.1f", x), "", "1.00", cfmt("%.2f", low), cfmt("%.2f", medium), cfmt("%.2f", high)};
}

void FillAgentColumns(StepColumns& cols, Oaf& agent, bool feet) {
    cols.Clear();
    const bool height = (agent.flags & OAF_BY_HEIGHT) != 0;
    const int n = agent.NumEntries();
    // A composite agent (one with children) shows each factor from Factor at the step's x instead
    // of the step's own stored factor.
    const bool composite = agent.HasChildren() != 0;
    for (int i = 0; i < n; ++i) {
        // Read through a const reference, so the const form of Entry is called, and the step is
        // copied.
        const Oaf& constAgent = agent;
        const OafResponse step = *constAgent.Entry(static_cast<unsigned short>(i));
        double f[3];
        for (unsigned short k = 0; k < 3; ++k) f[k] = composite ? agent.Factor(step.x, k) : step.factor[k];
        // The shown x is capped at 300, e.g. a stored 500 shows 300.0; the stored 500 still rides
        // in the extras, so WriteAgentColumns gets it back.
        double x = step.x > 300.0f ? 300.0 : step.x;
        if (height) x = units::TimesInImperial(x, units::kMToFt, !feet);
        cols.Append(AgentStepTexts(x, f[0], f[1], f[2]), AgentStepValues(step));
    }
}

// The order x, Low, Medium, High is the one WriteAgentColumns reads back as v[0] and v[1..3].
std::vector<double> AgentStepValues(const OafResponse& step) {
    return {step.x, step.factor[0], step.factor[1], step.factor[2]};
}

void WriteAgentColumns(Oaf& agent, const StepColumns& cols, bool feet) {
    // Protected agents and composites keep their steps untouched.
    if (OafProtected(agent) || agent.HasChildren()) return;
    const bool height = (agent.flags & OAF_BY_HEIGHT) != 0;
    // The step count comes from the columns; the loop writes no more than kMaxEntries steps.
    agent.NumEntries(static_cast<unsigned short>(cols.count()));
    for (int i = 0; i < cols.count() && i < Oaf::kMaxEntries; ++i) {
        OafResponse* step = agent.Entry(static_cast<unsigned short>(i));
        // A step's own values when the column carries them, never the
        // rounded figures written for it.
        const std::vector<double>& v = cols.Extras(i);
        // A column carrying four extras, as FillAgentColumns gives it, is taken from them, so a
        // capped x or an unrounded factor survives the round trip.
        if (v.size() == 4) {
            step->x = static_cast<float>(v[0]);
            for (int k = 0; k < 3; ++k) step->factor[k] = static_cast<float>(v[1 + k]);
            continue;
        }
        double x = cols.Value(i, 0);
        if (height) x = units::OverInImperial(x, units::kMToFt, !feet);
        step->x = static_cast<float>(x);
        for (int k = 0; k < 3; ++k) step->factor[k] = static_cast<float>(cols.Value(i, 3 + k));
    }
}

}  // namespace treatments
