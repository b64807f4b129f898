/*
 * Works out a density backwards from a stand's number of trees at a breast-height age, by running
 * the model on a private copy of the caller's record. The constructor fixes the start ages and
 * trees. `Refresh` re-ranges the trees slider from runs at the two density limits. The searches
 * write a found Est or Trt into the private record. `Ok` turns the held or typed trees into a
 * `Result`, which `Commit` writes into the caller's record. `EngineFlagsGuard` holds PCT_PrePost
 * and CT_PrePost at 0 and puts the saved values back in its destructor.
 */
#include "known_density.h"

#include <algorithm>
#include <cmath>

#include "aktext.h"
#include "run_driver.h"
#include "specbase.h"
#include "standsim.h"
#include "units.h"

using appkit::cfmt;

// The old flag values are saved before they are zeroed, so the destructor can restore them.
EngineFlagsGuard::EngineFlagsGuard() : pct_(PCT_PrePost), ct_(CT_PrePost) {
    PCT_PrePost = 0;
    CT_PrePost = 0;
}

EngineFlagsGuard::~EngineFlagsGuard() {
    PCT_PrePost = pct_;
    CT_PrePost = ct_;
}

KnownDensityCalc::KnownDensityCalc(const char* dspec, const Document_Output_Tables& caller, const KnownDensityInit& in)
    : dspec_(dspec ? dspec : ""),
      priv_(caller),
      mode_(in.mode),
      metric_(in.metric),
      initialDensity_(in.density),
      low_(in.low),
      high_(in.high) {
    // These fields are cleared only in the private copy; the caller's record changes only through
    // `Commit`.
    Document_Output_Tables& p = priv_.record();
    p.input.CTrt = 0;
    p.input.CTHt = 0;
    p.input.ct_age = 0;
    if (mode_ == 0) p.input.Trt = 0;
    p.input.species[0].site_index = static_cast<float>(in.siteIndex);
    trees_ = in.density;
    const float si = p.input.species[0].site_index;
    // Mode 0 starts from the stored initial BH age and mode 1 from the PCT one; ST_calcBH_Age
    // turns that into `age_` on the species' curve.
    if (mode_ == 0) {
        bhAge_ = p.input.startup_bh_age_init;
        age_ = ST_calcBH_Age(&p, si, static_cast<float>(bhAge_), 2, curve());
    } else {
        bhAge_ = p.input.startup_bh_age_pct;
        age_ = ST_calcBH_Age(&p, si, static_cast<float>(bhAge_), 2, curve());
        const double low = GetLowPCTAge(&p);
        // In mode 1 the age is raised to GetLowPCTAge, and the BH age is recomputed from it so
        // that the two stay consistent.
        if (age_ < low) {
            age_ = low;
            bhAge_ = ST_calcAge_BH(&p, si, static_cast<float>(age_), 2, curve());
        }
    }
    const float startTrees = mode_ == 0 ? p.input.startup_density_init : p.input.startup_density_pct;
    // A stored -1 means no start-up trees. The trees then come from one run at the given density,
    // or stay at that density when the record is not ok.
    treesStored_ = startTrees != -1.0f;
    if (treesStored_)
        trees_ = startTrees;
    else if (ok())
        trees_ = TreesAt(in.density);
    // The slider before set-up: 0 .. trees.
    treesLow_ = 0;
    // The max with 0 keeps the upper end non-negative when `TreesAt` returned -1.
    treesHigh_ = std::max(0.0, trees_);
    rememberedAge = static_cast<float>(bhAge_);
}

short KnownDensityCalc::curve() { return priv_.record().input.species[0].curve; }

double KnownDensityCalc::siteIndex() { return priv_.record().input.species[0].site_index; }

// Returns -1 with no run when the private record is not ok; otherwise each call is one model run,
// counted in `runs_`.
double KnownDensityCalc::TreesAt(double density) {
    if (!ok()) return -1.0;
    ++runs_;
    return TreesAtAge(dspec_.c_str(), priv_.record(), mode_, age_, density);
}

const KnownDensityCalc::View& KnownDensityCalc::Refresh(std::optional<double> typedTrees) {
    if (typedTrees) {
        // The typed figure is per display unit, and AreaFactor makes it per hectare.
        // `treesStored_` is cleared so that `Ok` stores this number rather than the old start-up
        // trees.
        trees_ = *typedTrees * units::AreaFactor(metric_);
        treesStored_ = false;
    }
    // A density limit outside the database gives no trees limit: the one
    // before stands.
    const double atHigh = TreesAt(high_);
    const double atLow = TreesAt(low_);
    const TreesLimits t = UpdateTreesLimits({treesLow_, treesHigh_}, atLow, atHigh);
    treesLow_ = t.low;
    treesHigh_ = t.high;
    // The held trees are kept inside the new limits.
    trees_ = std::clamp(trees_, treesLow_, treesHigh_);
    // The slider's ends are the whole numbers its labels show.
    view_.min = static_cast<long>(units::PerAreaWholeMinimum(treesLow_, metric_));
    view_.max = static_cast<long>(units::PerAreaWholeMaximum(treesHigh_, metric_));
    // With trees_ 1500 and a factor of 2.471, lround(607.04) gives 607. The max keeps the clamp's
    // bounds ordered if max falls below min.
    view_.value = std::clamp(std::lround(trees_ / units::AreaFactor(metric_)), view_.min,
                             std::max(view_.min, view_.max));
    view_.lowText = cfmt("%ld", view_.min);
    view_.highText = cfmt("%ld", view_.max);
    view_.siteIndexText = cfmt("Site Index: %.1f", siteIndex());
    Document_Output_Tables& p = priv_.record();
    // The top height at the BH age is scaled to the display length unit.
    const double top = ST_calcHeight(&p, 0, static_cast<float>(bhAge_), 1, 1) * units::LengthFactor(metric_);
    // Rounds half up to a tenth: 20.04 gives floor(200.9) * 0.1 = 20.0.
    auto tenth = [](double x) { return std::floor(x * 10.0 + 0.5) * 0.1; };
    view_.ageButtonText = cfmt("BH Age: %.1f yrs  Top Ht.: %.1f %s", tenth(bhAge_), tenth(top), metric_ ? "m" : "ft");
    return view_;
}

// For a repressed stand, the actual top height becomes the site index and the potential height is
// that divided by the relative SI, but only when the relative SI is positive.
void KnownDensityCalc::repression() {
    InRcd& in = priv_.record().input;
    SPECIES_DESC& sp = in.species[0];
    if (IsRepressed(in.num_species, sp.SCd, in.Est, sp.regen)) {
        sp.Actual_TopHt = sp.site_index;
        const float r = CalcRelativeSI(in.Est);
        if (r > 0) sp.Potential_TopHt = sp.Actual_TopHt / r;
    }
}

bool KnownDensityCalc::SearchEstablishment(double n) {
    if (!ok()) return false;
    InRcd& in = priv_.record().input;
    const std::vector<double> cand = SharedEstValues(in);
    float upper = 0, lower = 0;
    GetStandEstLimits(&in, &upper, &lower);
    // Each candidate the search tries costs one `TreesAt` run. On failure Est is left as it was.
    const auto est = SearchEstablishmentDensity(cand, upper, lower, n, [this](double d) { return TreesAt(d); });
    if (!est) return false;
    in.Est = static_cast<float>(*est);
    repression();
    return true;
}

bool KnownDensityCalc::SearchResidual(double n) {
    if (!ok()) return false;
    InRcd& in = priv_.record().input;
    const SPECIES_DESC& sp = in.species[0];
    float high = 0, low = 0;
    // The Trt limits depend on species, options, regen, site index and the current Est.
    GetTrtLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, in.Est, &high, &low);
    const auto trt = SearchResidualDensity(high, low, n, [this](double d) { return TreesAt(d); });
    if (!trt) return false;
    in.Trt = static_cast<float>(*trt);
    repression();
    return true;
}

void KnownDensityCalc::BeforeAgeHeight(double n) {
    Document_Output_Tables& p = priv_.record();
    // Runs only with fertiliser in force. Est or Trt is saved first and restored at the end
    // whatever the search gave, so only the computed tables keep its effect.
    if (!ok() || p.input.fert_status <= 0) return;
    float& field = mode_ == 0 ? p.input.Est : p.input.Trt;
    const float before = field;
    if (Search(n)) {
        if (mode_ == 0) field = 4444.0f;
        ComputeDocumentTables(dspec_.c_str(), &p, 0);
        ++runs_;
    }
    field = before;
}

void KnownDensityCalc::AfterAgeHeight(const SPECIES_DESC& species) {
    Document_Output_Tables& p = priv_.record();
    p.input.species[0] = species;
    const float si = species.site_index;
    // The remembered age, read as `rememberedAgeType`, becomes a BH age of at least 1; in mode 1
    // it is also at least the BH age of the low PCT age.
    double bh = ST_calcAge_BH(&p, si, rememberedAge, rememberedAgeType, curve());
    bh = std::max(bh, 1.0);
    if (mode_ == 1) bh = std::max<double>(bh, ST_calcAge_BH(&p, si, GetLowPCTAge(&p), 2, curve()));
    bhAge_ = bh;
    age_ = ST_calcBH_Age(&p, si, static_cast<float>(bhAge_), 2, curve());
    // This makes `Edited` report an edit.
    ageHeightTaken_ = true;
}

std::optional<KnownDensityCalc::Result> KnownDensityCalc::Ok(std::optional<double> typedTrees) {
    const double trees = typedTrees ? *typedTrees * units::AreaFactor(metric_) : trees_;
    const long n = static_cast<long>(std::floor(trees));
    InRcd& in = priv_.record().input;
    // Stores the typed or stored trees exactly, otherwise N.
    Result r{initialDensity_, 0, typedTrees || treesStored_ ? trees : static_cast<double>(n), bhAge_};
    const double now = TreesAt(initialDensity_);
    // One run at the initial density; when its floor already equals N, no search runs and the
    // density stays. For example, 1519.7 trees matches N = 1519.
    if (!(now >= 0 && static_cast<long>(std::floor(now)) == n)) {
        if (!Search(static_cast<double>(n))) return std::nullopt;
        r.density = mode_ == 0 ? in.Est : in.Trt;
    }
    // Read after the search from the private record, which `AfterAgeHeight` may have replaced.
    r.siteIndex = in.species[0].site_index;
    return r;
}

// Writes only the mode's start-up flag (zeroed), BH age and trees. The Result's density and site
// index are left to the caller.
void KnownDensityCalc::Commit(const Result& r, Document_Output_Tables& caller) const {
    InRcd& in = caller.input;
    if (mode_ == 0) {
        in.startup_flag_init = 0;
        in.startup_bh_age_init = static_cast<float>(r.bhAge);
        in.startup_density_init = static_cast<float>(r.trees);
    } else {
        in.startup_flag_pct = 0;
        in.startup_bh_age_pct = static_cast<float>(r.bhAge);
        in.startup_density_pct = static_cast<float>(r.trees);
    }
}
