// The custom adjustment factor dialogs' logic, free of Qt: the agent list
// of a species or of the stand (an i16 count and 16 Oaf records), its
// backup, the intensity rows, and the working list of the agent editor
// with its add, delete (child links re-aimed), names and steps.
//
// The working list holds all 16 places, so hidden agents and agents past
// the eighth visible one pass through untouched; the dialogs show at most
// eight intensity rows and never read rows past the eighth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "akcolumns.h"
#include "aktext.h"
#include "inrcd.h"
#include "unaligned.h"

namespace treatments {

inline constexpr int kMaxAgentRows = 8;     // intensity rows of the intensity dialog
inline constexpr int kMaxEditedAgents = 8;  // "Add a new OAF" is disabled at this count
inline constexpr int kAgentStepLines = 6;   // x, blank, "1.00", Low, Medium, High

// A list of agents inside a record: the count and the 16 places.
// The count is a place in the packed record, copied in and out.
struct AgentListRef {
    records::Unaligned<int16_t> count;
    Oaf* agents;
    int Count() const;  // *count held to 0..16
};
AgentListRef StandAgents(InRcd& rec);
AgentListRef SpeciesAgents(SPECIES_DESC& species);

// Read-only, fixed intensity or always applied.
bool OafProtected(const Oaf& agent);
// The agent's name as text (at most 24 characters, Windows-1252 to UTF-8).
std::string OafName(const Oaf& agent);

// The whole list as it was: count and every record.
struct AgentBackup {
    int16_t count = 0;
    Oaf agents[Oaf::kListSize];
    void Take(const AgentListRef& list);
    void Restore(const AgentListRef& list) const;
};

// --- intensity rows ---------------------------------------------------------

// The agents shown in rows: the visible ones in list order, at most 8.
std::vector<int> AgentRows(const AgentListRef& list);
// Radio k (0 None .. 3 High) of an agent's row is enabled: all four, or
// only the current intensity's for a fixed-intensity agent.
bool IntensityRadioEnabled(const Oaf& agent, int k);
void SetIntensity(Oaf& agent, int k);

// --- the agent editor's working list ----------------------------------------

class AgentWorkingList {
public:
    // Copies the list: every place, and the names of the visible agents.
    void Load(const AgentListRef& list);
    int count() const { return count_; }
    Oaf& agent(int i) { return agents_[i]; }
    // Combo entries: the visible agents in list order, their working index
    // and the name as the combo shows it.
    int entries() const { return static_cast<int>(map_.size()); }
    int IndexOf(int entry) const { return map_.at(entry); }
    const std::string& EntryName(int entry) const { return names_.at(entry); }
    // The text typed for an entry (a protected agent keeps its name).
    void SetEntryName(int entry, const std::string& name);

    bool CanAdd() const { return count_ < kMaxEditedAgents; }
    // A fresh agent (no name, steps or flags) after the last, its entry
    // named "OAF #n" (n = entries + 1). Answers the entry, -1 when full.
    int Add();
    // Deletes the agent of an entry: false for a protected one. Later
    // agents move up, child links are re-aimed, the entries renumbered.
    bool Delete(int entry);
    // Why a typed name cannot be stored (a character Windows-1252 lacks, or
    // more than the field's 24 characters), with its entry in *entry; ""
    // when every name can.
    std::string NameRefusal(int* entry) const;
    // OK: the first agent without a step (composites count their
    // children's), its name in *missing; else every non-protected entry's
    // name stored, and count and agents 0..count-1 written over the list.
    bool Commit(const AgentListRef& list, std::string* missing);

private:
    // The name typed for an entry, read for the stand file: taken (at most
    // 24 Windows-1252 characters) or refused with its reason.
    appkit::TypedCp1252 TypedName(int entry) const;

    int count_ = 0;
    Oaf agents_[Oaf::kListSize];
    std::vector<int> map_;
    std::vector<std::string> names_;
};

// --- step columns of an agent ------------------------------------------------

// Columns of an agent's steps: x ("%.1f", shown at most 300, x 3.28 for a
// height-based agent in feet), a blank line, "1.00", and the Low, Medium
// and High factors ("%.2f"; a composite's from its combined factor). Each
// column carries its step's stored values (AgentStepValues) as extras.
void FillAgentColumns(appkit::StepColumns& cols, Oaf& agent, bool feet);
std::vector<std::string> AgentStepTexts(double x, double low, double medium, double high);
// A step's values as a column carries them: x as stored (years, or metres)
// and the Low, Medium and High factors.
std::vector<double> AgentStepValues(const OafResponse& step);
// Writes the columns into the agent (skipped for a protected one): the step
// count, then each step from the values its column carries; a column
// without them is read from its texts: x (line 0, / 3.28 in feet for
// height-based) and factors (lines 3-5).
void WriteAgentColumns(Oaf& agent, const appkit::StepColumns& cols, bool feet);

}  // namespace treatments
