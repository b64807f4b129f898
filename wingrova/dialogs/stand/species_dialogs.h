// The species dialogs of the stand document: the species information
// dialog (SpeciesInfoDialog, 10270 "Species Specifications"), the species
// choice and detail dialogs it opens (AddSpeciesDialog 10010,
// SpeciesNameDialog 10015, SpeciesCompDialog 10250, SpeciesOptionsDialog
// 10260) and the planting stock dialog (StockDialog 10410): thin windows
// over SpeciesListModel.
//
// Callers: construct over the record or species and Execute(). The small
// dialogs write their species only on OK. SpeciesInfoDialog works on
// working copies (species, coefficients, and for its sub-dialogs a copy of
// the record with a copy of its site-index engine); only its OK writes the
// document's record (and the curve choices into the record's engine), so a
// Cancel leaves the record as it was. The caller makes the document's
// engine active first; it is active again when the dialog has gone. None
// of them runs the model: the caller follows the editor convention.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "akdialog.h"
#include "aktext.h"
#include "document_tables.h"
#include "species_model.h"

class TessSlider;
class Vexlor_Engine;

// The "All Species" choice of the add dialog, held for the program's run.
bool& AllSpeciesChoice();

class AddSpeciesDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // On OK `target` holds the chosen species' code, SCd and Identity.
    AddSpeciesDialog(QWidget* parent, int region, const SPECIES_DESC* species, int count, SPECIES_DESC& target);

private:
    void Fill(bool all);
    // Lists a name of the database, its bytes kept with its entry.
    void List(const char* name);
    void OnOk();
    // Puts the chosen species into the target: a refusal when a text does
    // not fit its field ("" when stored).
    std::string Store(const std::string& entry, const std::string& aliasCode, const appkit::Cp1252Text& name);

    int region_;
    const SPECIES_DESC* species_;
    int count_;
    SPECIES_DESC& target_;
};

class SpeciesNameDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // `name` comes in and (on OK) goes back; `code` is the alias code. The
    // box takes a text of any length: OK refuses, with its limit in
    // characters, a typed name longer than the 29 characters the record's
    // Identity field keeps before its NUL (or one with a character Windows-1252 lacks).
    // A name left as shown, the one that came in or the database's name
    // (Use Defaults), goes back with its own bytes.
    SpeciesNameDialog(QWidget* parent, const std::string& code, appkit::Cp1252Text& name);

private:
    std::string defaultName_;  // the database's bytes of the name Use Defaults showed
};

class SpeciesCompDialog : public appkit::Dialog {
    Q_OBJECT
public:
    SpeciesCompDialog(QWidget* parent, SPECIES_DESC& species);

private:
    SPECIES_DESC& sp_;
    TessSlider* slider_;
};

class SpeciesOptionsDialog : public appkit::Dialog {
    Q_OBJECT
public:
    SpeciesOptionsDialog(QWidget* parent, SPECIES_DESC& species);
    const SpeciesOptions& working() const { return work_; }

private:
    void FillList(int i);
    void Choose(int i);

    SPECIES_DESC& sp_;
    SpeciesOptions work_;
    std::vector<std::string> values_[MAX_SPECIES_OPTIONS];  // the database's bytes of each list entry
};

class StockDialog : public appkit::Dialog {
    Q_OBJECT
public:
    StockDialog(QWidget* parent, SPECIES_DESC& species);

private:
    // Writes a height (m) into the box, which then stands for it: the stored
    // one, or the species' default (`isDefault`, noted as such).
    void ShowHeight(float metres, bool isDefault = false);

    SPECIES_DESC& sp_;
    bool metric_;
    TessSlider* slider_;
    float shownHeight_ = 0.0f;  // the height the box's written text stands for
};

class SpeciesInfoDialog : public appkit::Dialog, private SpeciesSteps {
    Q_OBJECT
public:
    SpeciesInfoDialog(QWidget* parent, Document_Output_Tables& rec);
    ~SpeciesInfoDialog() override;

    SpeciesListModel& model() { return model_; }

    // The grid's lists, in column order.
    static constexpr int kLists[8] = {2710, 2711, 2705, 2706, 108, 101, 103, 110};

private:
    // SpeciesSteps
    bool ChooseSpecies(SPECIES_DESC& target) override;
    bool Options(SPECIES_DESC& species) override;
    bool SiteIndex(SPECIES_DESC& species, bool repressed, float stockHeight, bool proposed) override;
    bool Composition(SPECIES_DESC& species) override;
    bool Message(const std::string& text, const std::string& caption, Kind kind, bool okCancel) override;

    void FillRows();
    void WriteRow(int i);
    void Sync();
    void ShowUnits();
    void ShowCounts();
    void OnAdd();
    void OnDelete();
    void OnComposition();
    void OnSiteIndex();
    void OnReference();
    void OnOptions();
    void OnRename();
    void OnGeneticWorth(bool fromBox);
    void OnFertilizer();
    void OnStock();
    void OnOafs(bool fromBox);
    void OnOk();

    Document_Output_Tables& rec_;
    SpeciesListModel model_;
    bool metric_;
    Vexlor_Engine* docEngine_;
    std::unique_ptr<Vexlor_Engine> workEngine_;
    std::unique_ptr<Document_Output_Tables> work_;  // the record the sub-dialogs see
    int16_t siAnchor_;
};
