/*
 * Converts between age, height and site index in one of two ways: through curve functions on a
 * curve number (mode 0), or through the stand engine on a record whose slot 0 species is briefly
 * given the site index asked for. BorrowedSlot puts a species into slot 0 for its lifetime.
 * AgeHeightModel keeps the age internally as breast-height age and works bounds for age and height
 * from each other until they settle. An age or height edit either moves the other value (locked)
 * or derives a new site index (unlocked), and each bound and value is held as a two-decimal slider
 * state. busy_ makes the edit handlers ignore calls while values are being worked, and Commit
 * packages the final values.
 */
#include "age_height_model.h"

#include <algorithm>
#include <cmath>

#include "aktext.h"
#include "specbase.h"
#include "standsim.h"
#include "units.h"
#include "vexlor.h"

using appkit::cfmt;

// ---------------------------------------------------------------------------
// Conversions over a record

RecordConversions::RecordConversions(Document_Output_Tables& rec, int mode, int curve)
    : rec_(rec), mode_(mode), curve_(curve) {}

namespace {

// Slot 0's site index set for one engine call and put back after it.
class Slot0SiteIndex {
public:
    // The engine calls below read slot 0, so its site index is set for one call and put back when
    // the object leaves scope.
    Slot0SiteIndex(Document_Output_Tables& rec, double si) : sp_(rec.input.species[0]), kept_(sp_.site_index) {
        sp_.site_index = static_cast<float>(si);
    }
    ~Slot0SiteIndex() { sp_.site_index = kept_; }

private:
    SPECIES_DESC& sp_;
    float kept_;
};

}  // namespace

double RecordConversions::heightAt(double bhAge, double si) {
    // Mode 0 uses the curve functions, with the years to breast height the curve gives for this
    // site index.
    if (mode_ == 0) return index_to_height(curve_, bhAge, 1, si, si_y2bh(curve_, si));
    Slot0SiteIndex set(rec_, si);
    return ST_calcHeight(&rec_, 0, static_cast<float>(bhAge), 1, 1);
}

std::optional<double> RecordConversions::ageAt(double height, double si) {
    if (mode_ == 0) {
        const double a = index_to_age(curve_, si, 1, height, si_y2bh(curve_, si));
        // The curve function's negative age is read as no answer.
        if (a < 0) return std::nullopt;
        return a;
    }
    Slot0SiteIndex set(rec_, si);
    float a = 0.0f;
    // A false return from the engine is read as no answer.
    if (!ST_calcAge(&rec_, 0, static_cast<float>(height), 1, 1, &a)) return std::nullopt;
    return a;
}

double RecordConversions::siFrom(double height, double age, int ageFlag) {
    if (mode_ == 0) return height_to_index(curve_, age, ageFlag, height, 0);
    return ST_calcSI_Fert(&rec_, static_cast<float>(height), static_cast<float>(age), static_cast<short>(ageFlag));
}

double RecordConversions::stockAge(double si) {
    const double stockHeight = rec_.input.species[0].stock_height;
    // The age at the species' stock height on site index si, in either mode.
    if (mode_ == 0) return index_to_age(curve_, si, 0, stockHeight, si_y2bh(curve_, si));
    Slot0SiteIndex set(rec_, si);
    float a = 0.0f;
    ST_calcAge(&rec_, 0, static_cast<float>(stockHeight), 0, 1, &a);
    return a;
}

// Uses slot 0's own site index, with no override.
double RecordConversions::engineStockAge() {
    float a = 0.0f;
    ST_calcAge(&rec_, 0, rec_.input.species[0].stock_height, 0, 1, &a);
    return a;
}

double RecordConversions::toBH(double si, double age, int ageType) {
    return ST_calcAge_BH(&rec_, static_cast<float>(si), static_cast<float>(age), static_cast<short>(ageType),
                         static_cast<short>(curve_));
}

double RecordConversions::fromBH(double si, double bhAge, int ageType) {
    return ST_calcBH_Age(&rec_, static_cast<float>(si), static_cast<float>(bhAge), static_cast<short>(ageType),
                         static_cast<short>(curve_));
}

double RecordConversions::maxHeight(double si) {
    const SPECIES_DESC& sp = rec_.input.species[0];
    return MaxHeight(sp.SCd, sp.regen, static_cast<float>(si));
}

double RecordConversions::lowPCTAge() { return GetLowPCTAge(&rec_); }
double RecordConversions::lowPCTHt() { return GetLowPCTHt(&rec_.input); }

// Saves slot 0's species and stock-age shift, then puts the borrowed species in its place.
BorrowedSlot::BorrowedSlot(Document_Output_Tables& rec, const SPECIES_DESC& species)
    : rec_(rec), saved_(rec.input.species[0]), savedShift_(rec.stock_age_shift[0]) {
    rec_.input.species[0] = species;
}

BorrowedSlot::~BorrowedSlot() {
    rec_.input.species[0] = saved_;
    // The species always comes back. The shift does so unless keepShift_ is set.
    if (!keepShift_) rec_.stock_age_shift[0] = savedShift_;
}

// ---------------------------------------------------------------------------
// The model

double AgeHeightRound2(double x) { return std::trunc((x + 0.005) * 100.0) * 0.01; }

// The initial age, of its given type, is turned into breast-height age, and the height is worked
// from it on the initial site index.
AgeHeightModel::AgeHeightModel(AgeHeightConversions& conv, const AgeHeightInit& init)
    : conv_(conv),
      in_(init),
      ageType_(init.ageType),
      heightType_(init.heightType),
      locked_(init.locked),
      si_(init.siteIndex),
      startSI_(init.siteIndex),
      stockAge_(init.stockAge) {
    busy_ = true;
    bhAge_ = conv_.toBH(si_, init.age, init.ageType);
    height_ = conv_.heightAt(bhAge_, si_);
    busy_ = false;
}

// The lock is offered outside mode 0 and only when it is not forced.
bool AgeHeightModel::lockEnabled() const { return in_.mode != 0 && !in_.lockForced; }

// Settles the age type, height type and lock against the inputs before the first bounds. For
// example, an age since planting on an unplanted stand becomes total age.
void AgeHeightModel::Setup() {
    if (ageType_ == kAgeSincePlanting && !planted()) ageType_ = kAgeTotal;
    if (!in_.repressed)
        heightType_ = 0;
    else if (in_.mode == 0)
        heightType_ = in_.heightBasis == 100 ? 0 : 1;
    else
        heightType_ = in_.heightType == 0 ? 0 : 1;
    if (in_.mode == 0)
        locked_ = false;
    else if (in_.lockForced)
        locked_ = true;
    RecomputeAllBounds();
}

// Each bound depends on the others: when locked, the minimum age comes from the minimum height,
// and so on. So all four are worked again until none moves by more than 0.001, for up to 11 passes
// in mode 0 or when locked, and once otherwise.
void AgeHeightModel::RecomputeAllBounds() {
    busy_ = true;
    minAge_ = 10.0;
    maxAge_ = 299.9;
    minH_ = 0.01;
    maxH_ = conv_.maxHeight(si_) - 0.01;
    const int maxPasses = (in_.mode == 0 || locked_) ? 11 : 1;
    passes_ = 0;
    for (;;) {
        const double before[4] = {minAge_, maxAge_, minH_, maxH_};
        RecomputeMinAge();
        RecomputeMaxAge();
        RecomputeMinHeight();
        RecomputeMaxHeight();
        ++passes_;
        const double after[4] = {minAge_, maxAge_, minH_, maxH_};
        bool moved = false;
        for (int i = 0; i < 4; ++i) moved = moved || std::fabs(after[i] - before[i]) > 0.001;
        if (!moved || passes_ >= maxPasses) break;
    }
    busy_ = false;
    ResetAgeSlider();
    ResetHeightSlider();
}

// Unlocked, the youngest age is the one at which the current height is reached on the high site
// index. Mode 2 raises the floor of 10 to the low-PCT age as breast-height age. A missing or zero
// candidate falls back to the floor.
void AgeHeightModel::RecomputeMinAge() {
    double floorAge = 10.0;
    if (in_.mode == 2) floorAge = std::max(10.0, conv_.toBH(locked_ ? si_ : in_.high, conv_.lowPCTAge(), 2));
    const auto cand = locked_ ? conv_.ageAt(minH_, si_) : conv_.ageAt(height_, in_.high);
    minAge_ = std::max(cand && *cand != 0.0 ? *cand : floorAge, floorAge);
    bhAge_ = std::max(bhAge_, minAge_);
}

void AgeHeightModel::RecomputeMaxAge() {
    // Unlocked, an older age lowers the site index the height gives, down to
    // low at the oldest age offered: the cap is worked on low, a planted
    // stand's stock age included, so that every age within it stays within
    // it on the site index it gives (and the dialog reopened on that site
    // index offers it again).
    const double s = locked_ ? si_ : in_.low;
    // For example, a planted stand with stock age 3 has a total-age cap of 299.9 - 3 = 296.9,
    // which is then turned into breast-height age.
    double cap = 299.9 - (planted() ? (locked_ ? stockAge_ : conv_.stockAge(s)) : 0.0);
    cap = conv_.toBH(s, cap, 2);
    const auto cand = locked_ ? conv_.ageAt(maxH_, si_) : conv_.ageAt(height_, in_.low);
    double result = cap;
    // A candidate is used only within 0..cap. Otherwise the cap stands.
    if (cand && *cand >= 0.0 && *cand <= cap) result = *cand;
    maxAge_ = std::max(result, minAge_);
    bhAge_ = std::min(bhAge_, maxAge_);
}

void AgeHeightModel::RecomputeMinHeight() {
    const double floorH = in_.mode == 2 ? conv_.lowPCTHt() : 0.1;
    // Unlocked, the lowest height is the current age's height on the low site index.
    const double cand = locked_ ? conv_.heightAt(minAge_, si_) : conv_.heightAt(bhAge_, in_.low);
    minH_ = std::max(cand, floorH);
    height_ = std::max(height_, minH_);
}

void AgeHeightModel::RecomputeMaxHeight() {
    const double cap = in_.mode == 0 ? 9999.0 : conv_.maxHeight(si_) - 0.01;
    const double floorH = in_.mode == 2 ? conv_.lowPCTHt() : 0.0;
    const double cand = locked_ ? conv_.heightAt(maxAge_, si_) : conv_.heightAt(bhAge_, in_.high);
    // A candidate below the floor or above the cap is replaced by the cap. In mode 0 the cap is
    // 9999.
    maxH_ = (cand >= floorH && cand <= cap) ? cand : cap;
    height_ = std::min(height_, maxH_);
}

namespace {

// Single-precision noise of an end on the hundredth grid (40 m held as a
// float is 131.19999 ft): no hundredth of its own.
double gridNoise(double x) { return 1e-6 * std::max(1.0, std::fabs(x)); }

}  // namespace

// Ends are rounded inward to hundredths, with a tolerance for float noise, so 131.19999 gives
// 131.20 and not 131.19. The value is kept between the ends: with ends 10.00..20.00, 20.004 gives
// 20.00 and 9.996 gives 10.00.
AgeHeightSlider AgeHeightModel::sliderFor(double lo, double hi, double v) const {
    AgeHeightSlider s;
    s.lo = std::ceil(100.0 * lo - gridNoise(100.0 * lo)) / 100.0;
    s.hi = std::floor(100.0 * hi + gridNoise(100.0 * hi)) / 100.0;
    if (std::ceil(100.0 * v) / 100.0 > s.hi)
        s.value = std::floor(100.0 * v) / 100.0;
    else if (std::floor(100.0 * v) / 100.0 >= s.lo)
        s.value = AgeHeightRound2(v);
    else
        s.value = std::ceil(100.0 * v) / 100.0;
    s.text = cfmt("%.2f", s.value);
    return s;
}

void AgeHeightModel::ResetAgeSlider() {
    // The max keeps clamp's range valid when the minimum age exceeds the maximum.
    bhAge_ = std::clamp(bhAge_, minAge_, std::max(minAge_, maxAge_));
    ageSlider_ = sliderFor(conv_.fromBH(si_, minAge_, ageType_), conv_.fromBH(si_, maxAge_, ageType_),
                           conv_.fromBH(si_, bhAge_, ageType_));
    // The slider's text is written from its value: where it reads as no
    // number, the value it was written from stands for it.
    const appkit::TypedNumber age = appkit::ReadTypedNumber(ageSlider_.text);
    // AgeChanged ignores a value equal to this, so the slider's own write back is not taken as an
    // edit.
    lastAgeText_ = age.Number().value_or(ageSlider_.value);  // number-reader: the slider's text, written from its value
    // A reset slider drops any age typed earlier, so Commit works the age again.
    typedAge_.reset();
}

// A relative height type scales by relativeSI, and the unit factor is applied on top.
double AgeHeightModel::heightFactor() const {
    return (heightType_ == 1 ? in_.relativeSI : 1.0) * units::LengthFactor(in_.metric);
}

void AgeHeightModel::ResetHeightSlider() {
    height_ = std::clamp(height_, minH_, std::max(minH_, maxH_));
    const double f = heightFactor();
    heightSlider_ = sliderFor(minH_ * f, maxH_ * f, height_ * f);
    const appkit::TypedNumber height = appkit::ReadTypedNumber(heightSlider_.text);
    lastHeightText_ = height.Number().value_or(heightSlider_.value);  // number-reader: slider text from its value
    typedHeight_.reset();
}

// Turns the age into the type the site index function takes. For a planted stand, the stock age
// and the site index are worked again in turn until the stock age settles within 0.01, or until
// kMaxStockRounds rounds have passed.
double AgeHeightModel::SiteIndexFrom(double age, double height) {
    auto ageOf = [&](double stock, int* flag) {
        *flag = 0;
        switch (ageType_) {
            case kAgeBreastHeight: *flag = 1; return age;
            case kAgeSincePlanting: return age + stock;
            case kAgeSinceDisturbance: return age - in_.regenDelay + (planted() ? stock : 0.0);
            default: return age;
        }
    };
    int flag = 0;
    double a = ageOf(stockAge_, &flag);
    double si = conv_.siFrom(height, a, flag);
    if (planted()) {
        // The stock age depends on the site index: repeat until it settles,
        // taking the mean when it swings between two values; a bounded number
        // of rounds keeps the last value.
        double beforePrevious = stockAge_;
        for (int round = 0; round < kMaxStockRounds; ++round) {
            double next = conv_.stockAge(si);
            if (std::fabs(next - stockAge_) < 0.01) {
                stockAge_ = next;
                break;
            }
            // Alternating values are averaged. With stock ages 3.0, 3.4 and 3.0 again, the next
            // value equals the one two rounds back, so 3.2 is used.
            if (round > 0 && std::fabs(next - beforePrevious) < 0.01) next = (stockAge_ + next) / 2.0;
            beforePrevious = stockAge_;
            stockAge_ = next;
            a = ageOf(stockAge_, &flag);
            si = conv_.siFrom(height, a, flag);
        }
    }
    si_ = si;
    return si_;
}

// Locked, the height follows the age on the fixed site index. Unlocked, the site index is worked
// from the new age and the kept height, and the height bounds follow. Only the height slider is
// reset, so the age text stays as typed.
bool AgeHeightModel::AgeChanged(double value) {
    if (busy_ || value == lastAgeText_) return false;
    lastAgeText_ = value;
    ageSlider_.value = value;
    busy_ = true;
    if (locked_) {
        bhAge_ = conv_.toBH(si_, value, ageType_);
        height_ = conv_.heightAt(bhAge_, si_);
    } else {
        SiteIndexFrom(value, height_);
        if (ageType_ == kAgeBreastHeight) {
            bhAge_ = value;
        } else if (auto a = conv_.ageAt(height_, si_)) {
            bhAge_ = *a;
        }
        RecomputeMinHeight();
        RecomputeMaxHeight();
    }
    busy_ = false;
    ResetHeightSlider();
    edited_ = true;
    typedAge_ = value;
    return true;
}

// The mirror of AgeChanged. The height is turned back into base units first, and only the age
// slider is reset.
bool AgeHeightModel::HeightChanged(double value) {
    if (busy_ || value == lastHeightText_) return false;
    lastHeightText_ = value;
    heightSlider_.value = value;
    busy_ = true;
    height_ = value / heightFactor();
    if (locked_) {
        if (auto a = conv_.ageAt(height_, si_)) bhAge_ = *a;
    } else {
        SiteIndexFrom(ageSlider_.value, height_);
        if (ageType_ != kAgeBreastHeight) {
            if (auto a = conv_.ageAt(height_, si_)) bhAge_ = *a;
        }
        RecomputeMinAge();
        RecomputeMaxAge();
    }
    busy_ = false;
    ResetAgeSlider();
    edited_ = true;
    typedHeight_ = value;
    return true;
}

bool AgeHeightModel::SetAgeType(int type) {
    if (type == ageType_) return false;
    ageType_ = type;
    ResetAgeSlider();
    edited_ = true;
    return true;
}

bool AgeHeightModel::SetHeightType(int type) {
    if (type == heightType_) return false;
    heightType_ = type;
    ResetHeightSlider();
    edited_ = true;
    return true;
}

// Locking changes both the candidates and the number of passes, so all the bounds are worked
// again.
void AgeHeightModel::SetLocked(bool on) {
    locked_ = on;
    RecomputeAllBounds();
    edited_ = true;
}

// Keeps a typed age for Commit without working anything out from it.
void AgeHeightModel::KeepTypedAge(double value) {
    edited_ = true;
    typedAge_ = value;
}

void AgeHeightModel::KeepTypedHeight(double value) {
    edited_ = true;
    typedHeight_ = value;
}

AgeHeightModel::Result AgeHeightModel::Commit() const {
    Result r{};
    r.edited = edited_;
    r.siteIndex = si_;
    // A height typed is stored as typed (converted exactly); an age typed
    // likewise, in its own type.
    const double height = typedHeight_ ? *typedHeight_ / heightFactor() : height_;
    r.baseHeight = height;
    r.actualHeight = height * in_.relativeSI;
    r.age = typedAge_ ? *typedAge_ : conv_.fromBH(si_, bhAge_, ageType_);
    r.ageType = ageType_;
    r.heightType = heightType_;
    r.locked = locked_;
    // Only mode 0 writes the basis: 200 for a relative height type and 100 otherwise, the values
    // Setup reads.
    if (in_.mode == 0) r.heightBasis = static_cast<short>(heightType_ == 1 ? 200 : 100);
    // Compared as floats, so differences smaller than the stored precision do not count as a
    // change.
    r.stockShiftChanged = planted() && static_cast<float>(si_) != static_cast<float>(startSI_);
    return r;
}

std::string AgeHeightModel::SiteIndexText() const {
    return cfmt("Site Index: %.2f", si_ * units::LengthFactor(in_.metric));
}
