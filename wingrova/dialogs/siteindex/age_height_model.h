// The arithmetic of the age/height dialog (AgeHeightDialog), free of
// windows: the four bounds of breast-height age and top height and their
// ordered recomputation, the ranges, values and texts of the two sliders,
// the lock and the age and height types, the site index re-derived from an
// age and a height (with the stock age of a planted stand), and what OK
// writes.
//
// The conversions come through `AgeHeightConversions`: mode 0 (opened from
// the site-index dialog) uses the site-index library's plain functions,
// modes 1 and 2 (the density calculators) the engine's conversions on the
// record's species slot 0. `RecordConversions` gives both over a record.
//
// The caller builds the model after it has put the species into slot 0 of
// the record (see `BorrowedSlot`), calls `Setup`, then forwards slider and
// radio changes and finally `Commit` on OK. The model never runs the stand
// model and writes the record only through `Commit`.
#pragma once

#include <optional>
#include <string>

#include "document_tables.h"

// Age-type codes of the dialog (the codes of ST_calcAge_BH/ST_calcBH_Age).
enum AgeHeightAgeType : short {
    kAgeBreastHeight = 0,
    kAgeSincePlanting = 1,
    kAgeSinceDisturbance = 2,
    kAgeTotal = 4,
};

// Ages and heights of the species being worked on, at a site index given
// per call. Ages from `ageAt` and `heightAt` are breast-height ages.
class AgeHeightConversions {
public:
    virtual ~AgeHeightConversions() = default;
    // Top height (m) at breast-height age `bhAge` on site index `si`.
    virtual double heightAt(double bhAge, double si) = 0;
    // Breast-height age at top height `height` on `si`; none when the curve
    // gives no age.
    virtual std::optional<double> ageAt(double height, double si) = 0;
    // Site index from a height at an age (ageFlag 1 breast-height age, 0
    // total age).
    virtual double siFrom(double height, double age, int ageFlag) = 0;
    // Total age at which the species reaches its stocking height on `si`.
    virtual double stockAge(double si) = 0;
    // ST_calcAge_BH and ST_calcBH_Age of the record (age types above).
    virtual double toBH(double si, double age, int ageType) = 0;
    virtual double fromBH(double si, double bhAge, int ageType) = 0;
    // MaxHeight of the species at `si` (m).
    virtual double maxHeight(double si) = 0;
    // The stand's pre-commercial reference age and height (mode 2 floors).
    virtual double lowPCTAge() = 0;
    virtual double lowPCTHt() = 0;
};

// The conversions over a record whose species slot 0 holds the species.
// Mode 0: the library's plain functions (index_to_height, index_to_age,
// height_to_index with si_y2bh) on `curve`, through the active site-index
// engine; modes 1 and 2: ST_calcHeight, ST_calcAge and ST_calcSI_Fert with
// slot 0's site index set for the call and put back. Age-type conversions,
// stock age at construction and the PCT floors use the engine in every mode.
class RecordConversions : public AgeHeightConversions {
public:
    RecordConversions(Document_Output_Tables& rec, int mode, int curve);
    double heightAt(double bhAge, double si) override;
    std::optional<double> ageAt(double height, double si) override;
    double siFrom(double height, double age, int ageFlag) override;
    double stockAge(double si) override;
    double toBH(double si, double age, int ageType) override;
    double fromBH(double si, double bhAge, int ageType) override;
    double maxHeight(double si) override;
    double lowPCTAge() override;
    double lowPCTHt() override;
    // The engine's stock age of slot 0 at its own site index (ST_calcAge).
    double engineStockAge();

private:
    Document_Output_Tables& rec_;
    int mode_;
    int curve_;
};

// Puts a species into the record's slot 0 for the life of the object and
// gives slot 0 back when it ends. `stock_age_shift[0]` is given back too,
// unless `keepStockShift()` was called (OK of a planted stand whose site
// index changed), so that a cancelled dialog leaves the record as it was.
class BorrowedSlot {
public:
    BorrowedSlot(Document_Output_Tables& rec, const SPECIES_DESC& species);
    ~BorrowedSlot();
    BorrowedSlot(const BorrowedSlot&) = delete;
    BorrowedSlot& operator=(const BorrowedSlot&) = delete;
    void keepStockShift() { keepShift_ = true; }

private:
    Document_Output_Tables& rec_;
    SPECIES_DESC saved_;
    float savedShift_;
    bool keepShift_ = false;
};

// round2(x) = (integer part of ((x + 0.005) x 100)) x 0.01.
double AgeHeightRound2(double x);

// A slider's range and value in display units, and the value's text.
struct AgeHeightSlider {
    double lo = 0, hi = 0, value = 0;
    std::string text;  // "%.2f" of value
};

struct AgeHeightInit {
    int mode = 0;      // 0, 1 or 2
    char regen = 'N';  // 'P' planted
    double relativeSI = 1.0;
    double regenDelay = 0.0;
    bool repressed = false;
    double low = 0.0, high = 0.0;  // site-index range (m)
    double siteIndex = 0.0;        // the species' site index
    double age = 0.0;              // of type ageType
    double stockAge = 0.0;         // age at the stocking height (engine)
    int ageType = 0;
    int heightType = 0;       // 0 base, 1 actual
    short heightBasis = 100;  // the stand's si_anchor (mode 0)
    bool locked = false;      // *lock pointer
    bool lockForced = false;  // modes 1/2: fertiliser or genetic gain in force
    bool metric = true;
};

class AgeHeightModel {
public:
    AgeHeightModel(AgeHeightConversions& conv, const AgeHeightInit& init);

    // Dialog set-up: the age type (1 becomes 4 when not planted), the height
    // type, the lock, then every bound and both sliders.
    void Setup();

    // The four bounds, in the order and with the pass limit of the dialog.
    void RecomputeAllBounds();
    void RecomputeMinAge();
    void RecomputeMaxAge();
    void RecomputeMinHeight();
    void RecomputeMaxHeight();
    void ResetAgeSlider();
    void ResetHeightSlider();

    // Slider changes, with the value read from the slider's text. Ignored
    // (false) while busy or when the value equals the last text.
    bool AgeChanged(double value);
    bool HeightChanged(double value);
    // Radio changes; false when the type did not change.
    bool SetAgeType(int type);
    bool SetHeightType(int type);
    // Lock box: recomputes every bound.
    void SetLocked(bool on);

    // The site index from an age of the current type and a height (m).
    double SiteIndexFrom(double age, double height);

    // OK's reading of a box the user edited since the program last wrote
    // it: the number typed is what OK stores (the age as the age, the
    // height in display units as the height), even when its text repeats
    // the one shown.
    void KeepTypedAge(double value);
    void KeepTypedHeight(double value);

    // Results of OK. `edited` is false when nothing was typed, chosen or
    // switched: OK then stores nothing, and every stored value stays as it
    // was (the figures worked again from them may differ in the last bits).
    struct Result {
        bool edited;
        double siteIndex, baseHeight, actualHeight;
        double age;
        int ageType, heightType;
        bool locked;
        std::optional<short> heightBasis;  // mode 0: 200 actual, 100 base
        bool stockShiftChanged;            // planted and the site index changed
    };
    Result Commit() const;

    // "Site Index: %.2f" of site index x unit.
    std::string SiteIndexText() const;

    // State (read by the dialog and the tests).
    int mode() const { return in_.mode; }
    int ageType() const { return ageType_; }
    int heightType() const { return heightType_; }
    bool locked() const { return locked_; }
    bool lockEnabled() const;
    bool planted() const { return in_.regen == 'P'; }
    double siteIndex() const { return si_; }
    double bhAge() const { return bhAge_; }
    double height() const { return height_; }
    double stockAge() const { return stockAge_; }
    double minAge() const { return minAge_; }
    double maxAge() const { return maxAge_; }
    double minHeight() const { return minH_; }
    double maxHeight() const { return maxH_; }
    int passes() const { return passes_; }
    const AgeHeightSlider& ageSlider() const { return ageSlider_; }
    const AgeHeightSlider& heightSlider() const { return heightSlider_; }

    // Most rounds of the stock-age loop of a planted stand.
    static constexpr int kMaxStockRounds = 50;

private:
    double heightFactor() const;
    AgeHeightSlider sliderFor(double lo, double hi, double v) const;

    AgeHeightConversions& conv_;
    AgeHeightInit in_;
    bool busy_ = true;
    int ageType_;
    int heightType_;
    bool locked_;
    double si_;
    double startSI_;
    double stockAge_ = 0.0;
    double minAge_ = 10, maxAge_ = 299.9, minH_ = 0.01, maxH_ = 0.0;
    double bhAge_ = 0.0;
    double height_ = 0.0;
    int passes_ = 0;
    AgeHeightSlider ageSlider_, heightSlider_;
    double lastAgeText_ = -1e30, lastHeightText_ = -1e30;
    bool edited_ = false;
    // The numbers last typed into the boxes, while the program has not
    // rewritten them since.
    std::optional<double> typedAge_, typedHeight_;
};
