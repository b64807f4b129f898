// The density calculator (KnownDensityDialog) without its window: works a
// density out backwards from an existing stand (a number of trees at a
// breast-height age) by quick model runs on a private record.
//
// The private record is a full copy of the caller's record with its own
// output tables and result buffers, so that the calculator's runs never
// touch the document's tables. The caller's record is written only by
// `Commit`, after a successful OK. The engine flags PCT_PrePost and
// CT_PrePost are 0 while the calculator lives (its first run included, so
// that the one-row tables hold no thinning pair) and get their old values
// back however it ends.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "density_search.h"
#include "document_tables.h"
#include "private_record.h"

// Sets PCT_PrePost and CT_PrePost to 0 for its lifetime.
class EngineFlagsGuard {
public:
    EngineFlagsGuard();
    ~EngineFlagsGuard();
    EngineFlagsGuard(const EngineFlagsGuard&) = delete;
    EngineFlagsGuard& operator=(const EngineFlagsGuard&) = delete;

private:
    int16_t pct_, ct_;
};

struct KnownDensityInit {
    int mode = 0;              // 0 establishment density, 1 PCT residual density
    double density = 0;        // trees/ha: Est (mode 0) or Trt (mode 1) to start from
    double siteIndex = 0;      // species 0's site index to start from
    double low = 0, high = 0;  // density limits (trees/ha)
    bool metric = true;
};

class KnownDensityCalc {
public:
    KnownDensityCalc(const char* dspec, const Document_Output_Tables& caller, const KnownDensityInit& init);

    bool ok() const { return priv_.ok(); }
    int mode() const { return mode_; }

    // Trees at the stand's age for a density of the mode.
    double TreesAt(double density);

    // The trees slider's range and value (trees per display unit) and the
    // texts of the statics, after `Refresh`.
    struct View {
        long min = 0, max = 0, value = 0;
        std::string lowText, highText;  // "%1.0f"
        std::string siteIndexText;      // "Site Index: %.1f"
        std::string ageButtonText;      // "BH Age: %.1f yrs  Top Ht.: %.1f %s"
    };
    // Set-up and method change: the trees limits at the two density limits
    // (a limit outside the database keeps the one before) and the texts.
    // `typedTrees` is what the user typed into the slider (trees per display
    // unit), converted exactly; without it the trees held stay (the stored
    // start-up trees, or those the density gives). The slider's value is
    // the held trees in display units, rounded to the nearest whole tree.
    const View& Refresh(std::optional<double> typedTrees = std::nullopt);
    const View& view() const { return view_; }

    // The searches for N trees/ha; on success the private Est (mode 0) or Trt
    // (mode 1) holds the answer and the repression heights are set.
    bool SearchEstablishment(double n);
    bool SearchResidual(double n);
    bool Search(double n) { return mode_ == 0 ? SearchEstablishment(n) : SearchResidual(n); }

    // The age/height button, before the age/height dialog: with fertiliser
    // in force, the search for `n` and a run at its result first.
    void BeforeAgeHeight(double n);
    // After the age/height dialog's OK on `species` (the copy of species 0):
    // the copy goes back, the breast-height age follows the remembered age.
    void AfterAgeHeight(const SPECIES_DESC& species);
    // Whether OK has anything to store: the trees typed, or an age and
    // height taken. With neither, OK keeps every stored value as it was.
    bool Edited(bool treesTyped) const { return treesTyped || ageHeightTaken_; }
    // The age/height dialog's remembered values.
    float rememberedAge = 0;
    int16_t rememberedAgeType = 0, rememberedHeightType = 0;
    char rememberedLock = 1;

    // OK with the trees typed (per display unit; without it, the trees
    // held): N = floor(trees/ha); a search unless the initial density
    // already gives N. Empty: the failure message is due and the dialog
    // stays open. `trees` is what the start-up trees store: the typed
    // number converted exactly, the stored start-up trees, or N.
    struct Result {
        double density, siteIndex;
        double trees;
        double bhAge;
    };
    std::optional<Result> Ok(std::optional<double> typedTrees);
    // Writes the start-up settings of the mode into the caller's record.
    void Commit(const Result& r, Document_Output_Tables& caller) const;

    const char* failureText() const { return mode_ == 0 ? kInitialDensityError : kResidualDensityError; }

    Document_Output_Tables& priv() { return priv_.record(); }
    double bhAge() const { return bhAge_; }
    double age() const { return age_; }
    double trees() const { return trees_; }
    double treesLow() const { return treesLow_; }
    double treesHigh() const { return treesHigh_; }
    double siteIndex();
    int runs() const { return runs_; }

private:
    short curve();
    void repression();

    std::string dspec_;
    EngineFlagsGuard flags_;  // from the first run to the end
    PrivateStandRecord priv_;
    int mode_;
    bool metric_;
    double initialDensity_;
    double low_, high_;
    double trees_ = 0, treesLow_ = 0, treesHigh_ = 0;
    bool treesStored_ = false;  // trees_ are the record's start-up trees
    bool ageHeightTaken_ = false;
    double bhAge_ = 0, age_ = 0;
    int runs_ = 0;
    View view_;
};
