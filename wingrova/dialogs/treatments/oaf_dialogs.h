// The custom adjustment factor dialogs of the interactive program.
//
// SpecAgentsDlg (12200) sets the intensity of each visible agent of a
// species' (kind 0) or the stand's (kind 1) list and opens OAFAgent (12220),
// which adds, deletes, names and defines agents, with ResponseDlg (12230)
// for one response step.
//
// Callers: SpecAgentsDlg edits the list in place from its construction and
// restores every byte of it (count and all 16 records) on Cancel; OAFAgent
// writes the list only on its OK. Neither runs the model.
#pragma once

#include <vector>

#include "akcolumnlists.h"
#include "akdialog.h"
#include "inrcd.h"
#include "oaf_model.h"

class TessSlider;

namespace treatments {

enum AgentListKind { kSpeciesAgents = 0, kStandAgents = 1 };

// rec is used for kind 1, species for kind 0 (the other may be null).
class SpecAgentsDlg : public appkit::Dialog {
    Q_OBJECT
public:
    SpecAgentsDlg(QWidget* parent, int kind, InRcd* rec, SPECIES_DESC* species);

private:
    void FillRows();
    void ReadRows();

    int kind_;
    InRcd* rec_;
    SPECIES_DESC* sp_;
    AgentListRef list_;
    AgentBackup backup_;
    std::vector<int> rows_;  // agent index of each row
};

class OAFAgent : public appkit::Dialog {
    Q_OBJECT
public:
    OAFAgent(QWidget* parent, int kind, InRcd* rec, SPECIES_DESC* species);

    appkit::ColumnLists& columns() { return *cols_; }
    AgentWorkingList& working() { return work_; }

private:
    int Entry() const;
    Oaf* Current();
    void ShowAgent();
    void EnableAll(bool on);
    void TakeName();
    void AddAgent();
    void DeleteAgent();
    void SetFlag(uint32_t flag, bool on);
    void AddStep();
    void EditStep();
    void DeleteStep();
    void UpdateStepButtons();
    void WriteAgent();
    bool Feet() const;
    // A step's x as stored (years, or metres) for an x in the units shown.
    float StoredX(double shown, bool age) const;

    AgentListRef list_;
    AgentWorkingList work_;
    appkit::ColumnLists* cols_;
};

// Modal form of one step: x (age, or height in m or ft) and the Low, Medium
// and High factors, read back from their texts on IDOK.
class ResponseDlg : public appkit::Dialog {
    Q_OBJECT
public:
    ResponseDlg(QWidget* parent, float* x, float* low, float* medium, float* high, bool ageBased, bool addForm);

private:
    float* x_;
    float* f_[3];
    TessSlider* xSlider_;
    TessSlider* fSlider_[3];
};

}  // namespace treatments
