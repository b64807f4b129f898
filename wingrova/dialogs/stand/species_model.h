// The species list of the species information dialog (10270), free of Qt:
// the working species of a stand, their composition, site-index reference
// and status, the addition of a species step by step, deletion, the checks
// of OK and the commit into the stand record.
//
// The model works on copies: it is built from the stand record and writes
// nothing to it until Commit. The sub-dialogs and message boxes of the
// steps are asked through SpeciesSteps, so the whole logic runs from
// tables in tests. Before use the caller makes the stand's site-index
// engine the active one and the stand's species database the active one;
// the model converts site indices with the record's engine (si_engine).
// Never runs the model; never touches the document's views.
#pragma once

#include <cstdint>
#include <string>

#include "document_tables.h"

// Sub-dialogs and boxes the species steps need (the window answers them
// with its dialogs; tests with scripts). Each returns true for OK.
class SpeciesSteps {
public:
    virtual ~SpeciesSteps() = default;
    // Chooses the new species: fills `target`'s code, SCd and Identity.
    virtual bool ChooseSpecies(SPECIES_DESC& target) = 0;
    // The species' own options (options block).
    virtual bool Options(SPECIES_DESC& species) = 0;
    // The site index of a species (the site-index dialog); `proposed`: the
    // species is being added and its site index is the figure proposed for
    // it, not one stored.
    virtual bool SiteIndex(SPECIES_DESC& species, bool repressed, float stockHeight, bool proposed) = 0;
    // The composition of a species.
    virtual bool Composition(SPECIES_DESC& species) = 0;
    // A message box; `okCancel` asks OK/Cancel. Answers true for OK.
    enum class Kind { Error, Warning, Information };
    virtual bool Message(const std::string& text, const std::string& caption, Kind kind, bool okCancel) = 0;
};

// Cell texts of the species grid (pure functions of the species).
std::string StockHeightCell(const SPECIES_DESC& sp, bool metric);
// Writing the cell of a species that is not planted clears its gw_flag.
std::string GeneticWorthCell(SPECIES_DESC& sp);
std::string FertilizerCell(const SPECIES_DESC& sp, int16_t fertStatus);
std::string OafCell(const SPECIES_DESC& sp);
// The planting stock dialog's value: metres shown in cm (in when not
// metric), and the metres stored from a shown value.
double StockHeightShown(float metres, bool metric);
float StockHeightStored(double shown, bool metric);
// "reference species", "conversion", "set from reference", "user override".
const char* SiteIndexStatusText(int status);
// 'C' for the coastal curve codes (FDC, HWC, CWC; SS, BA, HM, DR), else 'I'.
char SiteCurveRegion(const char* code);
// Hardwood species: code beginning DR, AT or EP (exact case).
bool IsHardwoodCode(const char* code);
// A fixed text field read up to its NUL or its size.
std::string FieldString(const char* field, size_t size);
template <size_t N> std::string FieldString(const char (&field)[N]) { return FieldString(field, N); }

class SpeciesListModel {
public:
    explicit SpeciesListModel(const Document_Output_Tables& rec);

    int count() const { return count_; }
    int selection() const { return sel_; }
    void Select(int row) { sel_ = row >= 0 && row < count_ ? row : -1; }
    int reference() const { return ref_; }
    char regenType() const { return regen_; }
    SPECIES_DESC& species(int i) { return sp_[i]; }
    const SPECIES_DESC& species(int i) const { return sp_[i]; }
    const float* snag(int i) const { return snag_[i]; }
    float cwd(int i) const { return cwd_[i]; }
    bool optionsCancelled() const { return optionsCancelled_; }
    void setOptionsCancelled() { optionsCancelled_ = true; }

    // Set-up: one species gets 100 %; statuses of -1 are computed.
    void Setup();
    // Site index as shown (metres; the caller converts for feet).
    float ShownSiteIndex(int i) const;
    // Repression of species i as the add and site-index steps see it.
    bool Repressed(int i) const;
    // Site index of the reference converted to species i; *exists false
    // when the pair has no conversion (A's site index is then returned).
    float ConvertFromReference(int i, bool* exists = nullptr) const;
    float Convert(const SPECIES_DESC& from, const SPECIES_DESC& to, bool* exists = nullptr) const;
    // The reference status of species i; its Override flag is cleared
    // unless its site index still differs from the conversion (status 3).
    void ComputeStatus(int i);
    // Two site indices (metres) more than 7 apart.
    bool SpreadTooLarge() const;

    enum class AddResult { Added, Full, Abandoned };
    AddResult Add(SpeciesSteps& steps);
    // Deletes the selected species (nothing without a selection). When it
    // was the reference, species 0 becomes the reference (MakeReference),
    // and what that says is answered ("" nothing).
    std::string Delete();
    // After the composition of the selection changed.
    void Rebalance();
    // The selection becomes the reference species: every other species
    // takes the reference's site index converted, but for one whose figure
    // is the user's own with Override ticked (status 3, si_override set),
    // which keeps it. Answers a text naming each figure of the user's own
    // (the old reference's, or one set over a conversion without Override)
    // that another replaced, with both figures, for the user to be told;
    // "" when none was.
    std::string MakeReference();
    // After the site index dialog of the selection: `shownBefore` is the
    // shown site index before it ran.
    void SiteIndexChanged(bool repressed, float shownBefore);
    // The stocking height the site-index dialog is given for species i:
    // the working species' own.
    float StockHeightFor(int i) const { return sp_[i].stock_height; }

    // The OK checks (composition 100 %, no mix of hardwoods and softwoods;
    // a warning for a species at 0 %): false when the dialog must stay open
    // (the box shown).
    bool Validate(SpeciesSteps& steps) const;
    // The OK commit into `rec` (the document's record): the species, the
    // economics copy (left byte for byte when the list is the same species
    // and the copy already holds them), the limits a changed list needs,
    // the table by age of several species.
    void Commit(Document_Output_Tables& rec, SpeciesSteps& steps) const;

private:
    // Whether the list is the record's (the same species, by code) and its
    // economics copy already holds it (`old`: the record's species count).
    bool EconomicsCopyHoldsList(const InRcd& in, int old) const;
    struct Saved {
        int sel, count;
        char regen;
        char regens[MAX_SPECIES];
    };
    Saved Save() const;
    void Restore(const Saved& s);
    bool RegenCheck(SpeciesSteps& steps, int newIndex);

    const Document_Output_Tables& rec_;
    SPECIES_DESC sp_[MAX_SPECIES];
    float snag_[MAX_SPECIES][4];
    float cwd_[MAX_SPECIES];
    int count_ = 0;
    int sel_ = -1;
    int ref_ = 0;
    char regen_ = 'P';
    bool optionsCancelled_ = false;
};
