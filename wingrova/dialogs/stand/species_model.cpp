/*
 * Keeps a working copy of a stand's species list (descriptors, snag and debris coefficients,
 * selection, site-index reference and regeneration type) and edits it for the species dialog,
 * writing nothing back until Commit. Grid cell texts and unit helpers are free functions over a
 * single SPECIES_DESC. Add walks the user through SpeciesSteps callbacks in a fixed order
 * (species, regeneration check, options, site index, composition) and returns to the Save snapshot
 * when a later step is refused. Site indices of non-reference species are converted from the
 * reference through the record's engine, and ComputeStatus records whether each still equals that
 * conversion. Delete, Rebalance and MakeReference keep composition and the reference index
 * consistent, Validate performs the OK checks, and Commit copies the list into a record and holds
 * the stand's thinnings to the new limits.
 */
#include "species_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "aktext.h"
#include "run_driver.h"
#include "specbase.h"
#include "stand_economics.h"
#include "standspec_model.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "units.h"
#include "vexlor.h"
#include "akcase.h"

using appkit::cfmt;

namespace {

// Bounds the view at the first NUL or at size, whichever comes first, so a fixed field filled to
// its size with no NUL is read only within its bytes; the prefix test ignores case.
bool StartsNoCase(const char* text, size_t size, const char* prefix) {
    return appkit::StartsNoCase(std::string_view(text, strnlen(text, size)), prefix);
}

// True for any species code beginning PLI in any letter case, for example "pli" as well as "PLI".
bool IsPli(const SPECIES_DESC& sp) { return StartsNoCase(sp.SCd, sizeof sp.SCd, "PLI"); }

// Returns the record's own engine when it has one; otherwise a single engine, built with null
// arguments on the first call, is reused by every later call.
const Vexlor_Engine& EngineOf(const Document_Output_Tables& rec) {
    static const Vexlor_Engine builtIn(static_cast<const Vexlor_Engine*>(nullptr), nullptr);
    return rec.si_engine ? *rec.si_engine : builtIn;
}

// Truncates toward zero, so 99.9 gives 99 and -0.5 gives 0; the composition sums below depend on
// this rather than on rounding.
int IntPart(float v) { return static_cast<int>(v); }

}  // namespace

// Stops at the first NUL or after size bytes, so a 4-byte field holding A, B, NUL and one more
// byte gives "AB".
std::string FieldString(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Only planted species ('P') have a stock height; the shown figure is printed with no decimals.
std::string StockHeightCell(const SPECIES_DESC& sp, bool metric) {
    if (sp.regen != 'P') return "N/A";
    return cfmt("%.0f", StockHeightShown(sp.stock_height, metric));
}

// Metres become centimetres first (0.25 m gives 25), and units::TimesInImperial then applies
// kCmToIn according to metric.
double StockHeightShown(float metres, bool metric) {
    const double cm = static_cast<double>(metres) * 100.0;
    return units::TimesInImperial(cm, units::kCmToIn, metric);
}

// Inverse of StockHeightShown: the 0.01 factor undoes the ×100, so 25 shown in metric is stored as
// 0.25 m.
float StockHeightStored(double shown, bool metric) {
    const double m = shown * 0.01;
    return static_cast<float>(units::OverInImperial(m, units::kCmToIn, metric));
}

std::string GeneticWorthCell(SPECIES_DESC& sp) {
    if (sp.regen != 'P') {
        sp.gw_flag = 0;
        return "N/A";
    }
    const float gain = sp.gw_gain;
    // A planted species shows its gain only when the gain is positive and the flag is set, in a
    // width of four with one decimal (12.5 gives "12.5", 3 gives " 3.0"); a zero or negative gain,
    // or a cleared flag, gives "None".
    if (gain > 0 && sp.gw_flag) return cfmt("%4.1f", gain);
    return "None";
}

// The stand-level status decides first: with fertilisation off every species shows "None" whatever
// its own flag.
std::string FertilizerCell(const SPECIES_DESC& sp, int16_t fertStatus) {
    if (fertStatus == 0) return "None";
    return sp.velmora_fert ? "VlM" : "User";
}

std::string OafCell(const SPECIES_DESC& sp) {
    if (!sp.custom_oaf) return "No";
    // The stored agent count is clamped into 0..MAX_OAF_AGENTS before indexing; "Yes" needs custom
    // OAFs on and at least one agent that is not hidden and has non-zero intensity.
    const int n = std::clamp<int>(sp.num_oaf, 0, MAX_OAF_AGENTS);
    for (int i = 0; i < n; ++i) {
        const Oaf& a = sp.spec_oaf_agent[i];
        if (!(a.flags & OAF_HIDDEN) && a.Intensity() != 0) return "Yes";
    }
    return "No";
}

// Statuses outside 0..3, including -1 for a status not yet computed, give an empty text.
const char* SiteIndexStatusText(int status) {
    switch (status) {
        case 0: return "reference species";
        case 1: return "conversion";
        case 2: return "set from reference";
        case 3: return "user override";
        default: return "";
    }
}

// Each prefix is tested against at most five characters of the code, ignoring case, so "fdc" gives
// 'C' while "FD" gives 'I' because it lacks the C of FDC.
char SiteCurveRegion(const char* code) {
    static const char* const three[] = {"FDC", "HWC", "CWC"};
    static const char* const two[] = {"SS", "BA", "HM", "DR"};
    for (const char* p : three)
        if (StartsNoCase(code, 5, p)) return 'C';
    for (const char* p : two)
        if (StartsNoCase(code, 5, p)) return 'C';
    return 'I';
}

// Compares the first two bytes with case kept, so "dr" is not a hardwood and a one-letter code
// never matches.
bool IsHardwoodCode(const char* code) {
    return std::strncmp(code, "DR", 2) == 0 || std::strncmp(code, "AT", 2) == 0 || std::strncmp(code, "EP", 2) == 0;
}

// ---------------------------------------------------------------------------

SpeciesListModel::SpeciesListModel(const Document_Output_Tables& rec) : rec_(rec) {
    // The record's count is clamped into 0..MAX_SPECIES and all arrays are zeroed first, so slots
    // beyond the count hold zeros; only the counted species and their coefficients are copied.
    const InRcd& in = rec.input;
    count_ = std::clamp<int>(in.num_species, 0, MAX_SPECIES);
    std::memset(static_cast<void*>(sp_), 0, sizeof sp_);
    std::memset(snag_, 0, sizeof snag_);
    std::memset(cwd_, 0, sizeof cwd_);
    for (int i = 0; i < count_; ++i) {
        sp_[i] = in.species[i];
        std::memcpy(snag_[i], in.snag_coefs[i], sizeof snag_[i]);
        cwd_[i] = in.cwd_coefs[i];
    }
    // The reference index is clamped into the copied range; an empty list gives 0 because max(0,
    // -1) is 0.
    ref_ = std::clamp<int>(in.si_reference, 0, std::max(0, count_ - 1));
    regen_ = in.regen_type;
}

void SpeciesListModel::Setup() {
    // A sole species is forced to 100 whatever was stored; the selection starts on the first row,
    // or -1 when empty; only statuses of -1 are computed, and every other stored status is kept.
    if (count_ == 1) sp_[0].comp = 100;
    sel_ = count_ > 0 ? 0 : -1;
    for (int i = 0; i < count_; ++i)
        if (sp_[i].si_ref_status == -1) ComputeStatus(i);
}

bool SpeciesListModel::Repressed(int i) const {
    const InRcd& in = rec_.input;
    // Tested with the working count, the species' own code and regeneration and the stand's
    // initial density, and it counts only while the repressed-stand thinning is off (ThinStand 0).
    return IsRepressed(static_cast<short>(count_), sp_[i].SCd, in.Est, sp_[i].regen) && in.ThinStand == 0;
}

float SpeciesListModel::ShownSiteIndex(int i) const {
    const InRcd& in = rec_.input;
    // The working first species' code with the stored first species' regen.
    const bool repressed = count_ > 0 &&
                           IsRepressed(static_cast<short>(count_), sp_[0].SCd, in.Est, in.species[0].regen) &&
                           in.ThinStand == 0;
    // A repressed stand shows the potential top height in place of the site index; an empty list
    // is never repressed.
    return repressed ? sp_[i].Potential_TopHt : sp_[i].site_index;
}

float SpeciesListModel::Convert(const SPECIES_DESC& from, const SPECIES_DESC& to, bool* exists) const {
    const Vexlor_Engine& e = EngineOf(rec_);
    // The conversion belongs to the species; any of their curves serves.
    const int a = e.SI_SpeciesCurve(e.SI_SpecRemap(from.code, SiteCurveRegion(from.code)), 0);
    const int b = e.SI_SpeciesCurve(e.SI_SpecRemap(to.code, SiteCurveRegion(to.code)), 0);
    // Each code is mapped to its region by SiteCurveRegion, remapped by the engine and resolved to
    // its curve 0 before the conversion. A negative result means the pair has no conversion, and
    // from's own site index is returned unchanged: a reference of 20 with no conversion gives 20.
    const double r = e.SI_SIToSI(a, from.site_index, b);
    if (exists) *exists = r >= 0;
    return r < 0 ? from.site_index : static_cast<float>(r);
}

float SpeciesListModel::ConvertFromReference(int i, bool* exists) const { return Convert(sp_[ref_], sp_[i], exists); }

void SpeciesListModel::ComputeStatus(int i) {
    SPECIES_DESC& sp = sp_[i];
    // A sole species or the reference is its own reference: status 0 with Override cleared.
    if (count_ == 1 || i == ref_) {
        sp.si_ref_status = 0;
        sp.si_override = 0;
        return;
    }
    bool exists = false;
    const float conv = ConvertFromReference(i, &exists);
    // Statuses 1 and 2 need the site index within 0.01 of the conversion. With a reference of 20,
    // a species at 22.3 whose conversion is 22.3 gets 1; with no conversion the conversion is 20,
    // so a species at 20 gets 2 and one at 25 gets 3.
    if (std::fabs(conv - sp.site_index) > 0.01f) {
        // Still the user's own figure: a ticked Override holds.
        sp.si_ref_status = 3;
        return;
    }
    sp.si_ref_status = exists ? 1 : 2;
    sp.si_override = 0;
}

bool SpeciesListModel::SpreadTooLarge() const {
    // Every pair is checked once; a gap of exactly 7 is allowed, while 7.01 is not.
    for (int i = 0; i < count_; ++i)
        for (int j = i + 1; j < count_; ++j)
            if (std::fabs(sp_[i].site_index - sp_[j].site_index) > 7.0f) return true;
    return false;
}

SpeciesListModel::Saved SpeciesListModel::Save() const {
    // Holds what Add and RegenCheck change before a refusal: the selection, the count, the stand
    // regeneration and the regeneration of all MAX_SPECIES slots, not just the counted ones.
    Saved s{sel_, count_, regen_, {}};
    for (int i = 0; i < MAX_SPECIES; ++i) s.regens[i] = sp_[i].regen;
    return s;
}

// The other fields written into the new slot stay as they are but lie beyond the restored count.
void SpeciesListModel::Restore(const Saved& s) {
    sel_ = s.sel;
    count_ = s.count;
    regen_ = s.regen;
    for (int i = 0; i < MAX_SPECIES; ++i) sp_[i].regen = s.regens[i];
}

bool SpeciesListModel::RegenCheck(SpeciesSteps& steps, int k) {
    int t = -1;
    // Finds the table row of the stand's current type; the loop does not stop, so with duplicate
    // codes the last matching row wins.
    for (int r = 0; r < NUM_REGENTYPES; ++r)
        if (regen_types[r].code == regen_) t = r;
    // The current type is kept when the new species allows it under the first species' options.
    const int allowed = GetRegenTypes(sp_[k].SCd, &sp_[0].options);
    if (t >= 0 && (allowed & regen_types[t].mask)) return true;
    // The types the new species shares with the stand as it was stored.
    int shared = GetRegenTypes(sp_[k].SCd, &sp_[k].options);
    const InRcd& in = rec_.input;
    // The intersection is taken with the record's stored species, not the working list, so species
    // added earlier in this dialog do not narrow the choice.
    for (int i = 0; i < std::clamp<int>(in.num_species, 0, MAX_SPECIES); ++i)
        shared &= GetRegenTypes(in.species[i].SCd, &in.species[i].options);
    if (shared == 0) {
        steps.Message("GROVA cannot add this species because it is not valid with the current regeneration type.",
                      "GROVA Warning", SpeciesSteps::Kind::Warning, false);
        return false;
    }
    int pick = -1;
    // Leaving Clumped prefers a shared row whose name begins "Natural"; otherwise, or when no such
    // row is shared, the first shared row in table order is taken.
    if (t >= 0 && std::strncmp(regen_types[t].name, "Clumped", 7) == 0) {
        for (int r = 0; r < NUM_REGENTYPES && pick < 0; ++r)
            if (std::strncmp(regen_types[r].name, "Natural", 7) == 0 && (shared & regen_types[r].mask)) pick = r;
    }
    for (int r = 0; r < NUM_REGENTYPES && pick < 0; ++r)
        if (shared & regen_types[r].mask) pick = r;
    // Reached only when the shared bits match no mask in the table.
    if (pick < 0) return false;
    const RegenTypeRow& row = regen_types[pick];
    const std::string text = cfmt(
        "This species does not have the current regeneration type.\n  To add this species, GROVA will have "
        "to switch to %c:%s.",
        row.code, FieldString(row.name, sizeof row.name).c_str());
    // Cancel in the OK/Cancel box refuses the species. OK switches the stand and every counted
    // species, which does not yet include slot k; Add sets that slot's regeneration itself.
    if (!steps.Message(text, "GROVA Warning", SpeciesSteps::Kind::Warning, true)) return false;
    regen_ = row.code;
    for (int i = 0; i < count_; ++i) sp_[i].regen = regen_;
    return true;
}

SpeciesListModel::AddResult SpeciesListModel::Add(SpeciesSteps& steps) {
    // A full list is reported and left untouched.
    if (count_ >= MAX_SPECIES) {
        steps.Message(cfmt("No more species can be added.  Maximum number of species is %d.", MAX_SPECIES),
                      "GROVA Error", SpeciesSteps::Kind::Error, false);
        return AddResult::Full;
    }
    // The snapshot is taken before slot k is cleared, so refused steps return to this state.
    const Saved saved = Save();
    const int k = count_;
    SPECIES_DESC& sp = sp_[k];
    sp = SPECIES_DESC{};
    // The species, chosen by the user; every later refusal restores the list.
    if (!steps.ChooseSpecies(sp)) return AddResult::Abandoned;
    // The lambda restores the snapshot. Cancelling the species choice above returns without it,
    // because by then only the slot beyond the count has changed.
    auto abandon = [&] {
        Restore(saved);
        return AddResult::Abandoned;
    };
    if (!RegenCheck(steps, k)) return abandon();
    const InRcd& in = rec_.input;
    // Its place in the list, the stand's regeneration, its options.
    count_ = k + 1;
    sel_ = k;
    sp.comp = 0;
    sp.regen = regen_;
    sp.regen_delay = in.delay;
    GetOptName(sp.SCd, &sp.options);
    // The options dialog runs only when the database lists options for the code; its Cancel also
    // sets optionsCancelled_, which callers read through optionsCancelled().
    if (sp.options.count > 0 && !steps.Options(sp)) {
        optionsCancelled_ = true;
        return abandon();
    }
    // Its site index: from the reference species, then as the user sets it.
    sp.site_index = k == 0 ? 0.0f : ConvertFromReference(k);
    const bool repressed = Repressed(k);
    sp.si_age = 50;
    sp.si_age_type = 0;
    sp.si_height_type = 0;
    // The site-index dialog sees the new species' own planting stock.
    sp.stock_height = GetDefaultStockHeight(sp.SCd);
    if (!steps.SiteIndex(sp, repressed, StockHeightFor(k), true)) return abandon();
    // The status is computed from the figure the dialog returned, before a repressed stand swaps
    // in the actual top height.
    ComputeStatus(k);
    if (repressed) sp.site_index = sp.Actual_TopHt;
    // Its composition, taken from the first species'.
    const float comp0 = sp_[0].comp;
    // The first species always takes 100. A later species takes its share from the user, and that
    // share is subtracted from the first species' share, floored at 0: 70 less 30 leaves 40, and
    // 70 less 80 leaves 0.
    if (k == 0) {
        sp.comp = 100;
    } else {
        sp.comp = 0;
        if (!steps.Composition(sp)) return abandon();
        const float c = sp.comp;
        sp_[0].comp = comp0 > c ? comp0 - c : 0.0f;
    }
    sp.version = static_cast<int16_t>(GetSpeciesVersion(sp.SCd));
    // Genetic worth off, at the species' default ages.
    sp.gw_selection_age = GetDefaultSelectionAge(sp.code);
    sp.gw_rotation_age = GetDefaultRotationAge(sp.code);
    sp.gw_gain = 0;
    sp.gw_flag = 0;
    // Adding a second species to a list whose first is a PLI resets that first species' site index
    // and actual top height to its potential top height; Adjust_SI then reworks it for its
    // regeneration.
    if (count_ == 2 && IsPli(sp_[0])) {
        const float pot = sp_[0].Potential_TopHt;
        sp_[0].site_index = pot;
        sp_[0].Actual_TopHt = pot;
        Adjust_SI(&sp_[0], sp_[0].regen);
    }
    // The species' snag and debris coefficients and fertiliser response.
    float coef[4] = {};
    // Four snag coefficients and one debris rate come from the database by code and are kept in
    // the model's own arrays, not in the descriptor.
    getsnagcoefs(sp.code, coef);
    std::memcpy(snag_[k], coef, sizeof coef);
    float rate = 0;
    getcwdcoefs(sp.code, &rate);
    cwd_[k] = rate;
    sp.velmora_fert = 1;
    sp.user_fert_response = 0;
    sp.reserved_470 = 0;
    sp.fert_response[0].num_rows = 0;
    // The response table is emptied and then filled from the species code, its final site index
    // and the stand's BGC zone, so this step must follow the site-index and repression steps.
    MoveVelmoraFert(&sp.fert_response[0], sp.code, sp.site_index, in.geo.bgc_zone);
    // The curve depends on the regeneration, which RegenCheck may have switched.
    sp.curve = static_cast<int16_t>(sp_code2CurveIndex(sp.code, sp.regen));
    sp.stock_height = GetDefaultStockHeight(sp.SCd);
    InitSpecOAFAgent(&sp, 0);
    return AddResult::Added;
}

std::string SpeciesListModel::Delete() {
    // Without a valid selection nothing changes and no text is returned.
    if (sel_ < 0 || sel_ >= count_) return std::string();
    const int d = sel_;
    const float deletedComp = sp_[d].comp;
    // Later species, coefficients and debris rates each move up one slot, and the freed last slot
    // is cleared.
    for (int i = d; i + 1 < count_; ++i) {
        sp_[i] = sp_[i + 1];
        std::memcpy(snag_[i], snag_[i + 1], sizeof snag_[i]);
        cwd_[i] = cwd_[i + 1];
    }
    --count_;
    sp_[count_] = SPECIES_DESC{};
    std::memset(snag_[count_], 0, sizeof snag_[count_]);
    cwd_[count_] = 0;
    const bool wasReference = d == ref_;
    // Deleting a row above the reference moves the reference up with it. Deleting the reference
    // leaves ref_ stale until MakeReference below sets it to the new selection 0.
    if (d < ref_) --ref_;
    // An emptied list has no selection and a reference index of 0.
    if (count_ == 0) {
        sel_ = -1;
        ref_ = 0;
        return std::string();
    }
    std::string replaced;
    if (wasReference) {
        sel_ = 0;
        replaced = MakeReference();
    }
    // With one species left, ref_ is 0 after every branch above. A repressed PLI then takes its
    // potential top height as site index, and that height times CalcRelativeSI of the stand's
    // density as actual top height; its composition becomes 100.
    if (count_ == 1) {
        SPECIES_DESC& r = sp_[ref_];
        if (IsPli(r) && IsRepressed(1, r.SCd, rec_.input.Est, r.regen)) {
            const float pot = r.Potential_TopHt;
            r.site_index = pot;
            r.Actual_TopHt = CalcRelativeSI(rec_.input.Est) * pot;
        }
        sp_[0].comp = 100;
    } else {
        // Otherwise the deleted share goes back to the first species when the truncated total
        // stays within 100: 40 plus 25 gives 65, while 90 plus 20 would give 110 and is left as it
        // was.
        const int c = IntPart(sp_[0].comp + deletedComp);
        if (c <= 100) sp_[0].comp = static_cast<float>(c);
    }
    sel_ = 0;
    return replaced;
}

void SpeciesListModel::Rebalance() {
    int sum = 0;
    // Truncation is applied after each addition, so three shares of 33.6 sum to 99 and the surplus
    // is -1, a deficit.
    for (int i = 0; i < count_; ++i) sum = IntPart(static_cast<float>(sum) + sp_[i].comp);
    const int surplus = sum - 100;
    // When another row was edited, the first species absorbs the surplus, but only if its
    // truncated result stays within 0..100: with the first at 60 and the second changed to 50, the
    // surplus is 10 and the first drops to 50. When the first row was edited, only a two-species
    // list is balanced, through the second; with three or more nothing changes.
    if (sel_ != 0) {
        const int c = IntPart(sp_[0].comp - static_cast<float>(surplus));
        if (c >= 0 && c <= 100) sp_[0].comp = static_cast<float>(c);
    } else if (count_ == 2) {
        sp_[1].comp = sp_[1].comp - static_cast<float>(surplus);
    }
}

std::string SpeciesListModel::MakeReference() {
    // Without a valid selection the reference does not change.
    if (sel_ < 0 || sel_ >= count_) return std::string();
    ref_ = sel_;
    std::string replaced;
    // Metric is a global flag; the report uses feet when it is off.
    const bool metric = Metric != 0;
    for (int i = 0; i < count_; ++i) {
        if (i == ref_) continue;
        SPECIES_DESC& sp = sp_[i];
        // A user override with Override ticked keeps its figure and is neither converted nor
        // reported.
        if (sp.si_ref_status == 3 && sp.si_override) continue;
        float lo = 0, hi = 0;
        GetSiteBounds(sp.SCd, &sp.options, sp.regen, &lo, &hi);
        float si = ConvertFromReference(i);
        // The conversion is clamped to the database bounds only when they form a range (hi above
        // lo). Clamping can move the figure off the conversion, for example 35 clamped to a top of
        // 30, and ComputeStatus below then marks that species 3.
        if (hi > lo) si = std::clamp(si, lo, hi);
        // A figure of the user's own (the reference's, or one set over the
        // conversion) replaced by the new reference's is told; one worked
        // from the old reference is simply worked again.
        const bool own = sp.si_ref_status == 0 || sp.si_ref_status == 3;
        if (own && std::fabs(si - sp.site_index) > 0.01f)
            replaced += appkit::StatedText("\n%s: %.2f %s is now %.2f %s", FieldString(sp.Identity).c_str(),
                                           units::TimesInImperial(sp.site_index, units::kMToFt, metric),
                                           metric ? "m" : "ft", units::TimesInImperial(si, units::kMToFt, metric),
                                           metric ? "m" : "ft");
        // Figures worked from the old reference (statuses 1 and 2) are replaced without being
        // reported.
        sp.site_index = si;
    }
    // Statuses are recomputed only after every figure is written, so the new reference gets 0 and
    // each other species is compared with its new conversion.
    for (int i = 0; i < count_; ++i) ComputeStatus(i);
    if (replaced.empty()) return replaced;
    return "The site index of these species now follows the reference species, " + FieldString(sp_[ref_].Identity) +
           ":" + replaced;
}

void SpeciesListModel::SiteIndexChanged(bool repressed, float shownBefore) {
    if (sel_ < 0) return;
    SPECIES_DESC& sp = sp_[sel_];
    if (repressed) sp.site_index = sp.Actual_TopHt;
    // Only a non-reference species in a list of several becomes a user override, and only when the
    // shown figure differs exactly from the one before the dialog; an unchanged figure keeps its
    // status.
    if (count_ > 1 && sel_ != ref_ && ShownSiteIndex(sel_) != shownBefore) sp.si_ref_status = 3;
}

bool SpeciesListModel::Validate(SpeciesSteps& steps) const {
    int sum = 0;
    bool zero = false, hard = false, soft = false;
    // Shares are truncated before summing, so 33.5, 33.5 and 33 count as 99 and fail the 100 %
    // check; a share below 1, such as 0.6, counts as zero.
    for (int i = 0; i < count_; ++i) {
        sum += IntPart(sp_[i].comp);
        if (IntPart(sp_[i].comp) < 1) zero = true;
        (IsHardwoodCode(sp_[i].code) ? hard : soft) = true;
    }
    // Checks run in this order and the first failure stops OK; the zero-share warning never blocks
    // it.
    if (sum != 100) {
        steps.Message("Species composition must total 100%.", "GROVA Error", SpeciesSteps::Kind::Error, false);
        return false;
    }
    if (hard && soft) {
        steps.Message("You cannot mix hardwood and softwood species in a multiple-species stand.", "GROVA Error",
                      SpeciesSteps::Kind::Error, false);
        return false;
    }
    if (zero)
        steps.Message(
            "One or more of the species in your list have a composition of 0%.  They will have no impact on any "
            "tables that are generated.",
            "GROVA Warning", SpeciesSteps::Kind::Warning, false);
    return true;
}

bool SpeciesListModel::EconomicsCopyHoldsList(const InRcd& in, int old) const {
    if (count_ != old || in.econ_num_species != old) return false;
    for (int i = 0; i < count_; ++i) {
        // Codes are compared over their whole field with memcmp, so bytes after a NUL count as
        // well.
        if (std::memcmp(sp_[i].code, in.species[i].code, sizeof sp_[i].code) != 0) return false;
        if (std::memcmp(in.econ_species[i].code, in.species[i].code, sizeof in.species[i].code) != 0) return false;
    }
    return true;
}

void SpeciesListModel::Commit(Document_Output_Tables& rec, SpeciesSteps& steps) const {
    InRcd& in = rec.input;
    const int old = std::clamp<int>(in.num_species, 0, MAX_SPECIES);
    // Whether the species count or a regeneration type changed.
    bool changed = count_ != in.num_species;
    for (int i = 0; i < count_ && !changed; ++i) changed = sp_[i].regen != in.species[i].regen;
    // The economics copy is the list as it was before the list last
    // changed: a list left as it was (the same species, by code) whose copy
    // already holds it keeps the copy byte for byte; otherwise every
    // species the stand held before goes to the copy.
    if (!EconomicsCopyHoldsList(in, old)) {
        // The copy takes the record's slots up to the larger of the two counts, so slots the
        // working list adds come from whatever the record holds there; the copy's count stays the
        // old one.
        for (int i = 0; i < std::max(old, count_); ++i) in.econ_species[i] = in.species[i];
        in.econ_num_species = static_cast<int16_t>(old);
    }
    for (int i = 0; i < count_; ++i) {
        in.species[i] = sp_[i];
        std::memcpy(in.snag_coefs[i], snag_[i], sizeof snag_[i]);
        in.cwd_coefs[i] = cwd_[i];
    }
    in.num_species = static_cast<int16_t>(count_);
    in.regen_type = regen_;
    // A changed list: the densities and thinnings held to the new limits.
    if (changed && count_ > 0) {
        float hi = 0, lo = 0;
        GetStandEstLimits(&in, &hi, &lo);
        // The density is clamped only when the upper limit is positive; max(lo, hi) keeps
        // std::clamp's bounds in order when hi is below lo.
        if (hi > 0) in.Est = std::clamp(static_cast<float>(in.Est), lo, std::max(lo, hi));
        // An out-of-range thinning density is set to the truncated bound, so 1500 with an upper
        // limit of 1200.7 becomes 1200; an empty range (hi not above lo) drops the thinning.
        if (in.Trt != 0) {
            GetStandTrtLimits(&in, &hi, &lo, 0);
            if (hi <= lo)
                in.Trt = 0;
            else if (in.Trt > hi)
                in.Trt = static_cast<float>(IntPart(hi));
            else if (in.Trt < lo)
                in.Trt = static_cast<float>(IntPart(lo));
        }
        if (in.CTrt != 0) {
            if (count_ == 1) {
                SPECIES_DESC& s0 = in.species[0];
                float h[3] = {};
                GetCTHeightLimits(s0.SCd, &s0.options, s0.regen, s0.site_index, h);
                // With no thinning height yet, the first returned height limit is taken and the
                // age at that height is worked from the record before the thinning limits are
                // asked for.
                if (in.CTHt == 0) {
                    in.CTHt = h[0];
                    in.ct_age = ST_calcAge_Stand(&rec, in.CTHt, 0, 1, 1);
                }
                GetCTLimits(s0.SCd, &s0.options, s0.regen, s0.site_index, in.Est, in.Trt, in.CTHt, &hi, &lo);
                // A zero upper or lower limit drops the commercial thinning; otherwise an
                // out-of-range rate is truncated to the bound, as for Trt.
                if (hi == 0 || lo == 0)
                    in.CTrt = 0;
                else if (in.CTrt > hi)
                    in.CTrt = static_cast<float>(IntPart(hi));
                else if (in.CTrt < lo)
                    in.CTrt = static_cast<float>(IntPart(lo));
            } else {
                // The engine models a commercial thinning for one species
                // only: the stand loses it, and the user hears so.
                steps.Message(DropMixedStandThinning(in, Metric != 0), "GROVA Warning", SpeciesSteps::Kind::Warning,
                              false);
            }
        }
    }
    // The repressed-stand thinning, the reference species, the curves.
    if (count_ == 0 || !IsRepressed(in.num_species, in.species[0].SCd, 13826, in.species[0].regen)) in.ThinStand = 0;
    in.si_reference = static_cast<int16_t>(ref_);
    // A thinning height that is none of the database's becomes the lowest
    // of them there: the user hears which.
    const float ctHeight = in.CTHt;
    // The height is saved before UpdateEstTrt so that a height replaced by that call can be
    // reported with both figures.
    UpdateEstTrt(&rec);
    if (ctHeight != 0 && in.CTHt != 0 && in.CTHt != ctHeight)
        steps.Message(CtHeightReplacedNote(ctHeight, in.CTHt, Metric != 0), "GROVA Warning",
                      SpeciesSteps::Kind::Warning, false);
    // Curves are recomputed from the final codes and regenerations, which a regeneration switch
    // may have changed.
    for (int i = 0; i < count_; ++i)
        in.species[i].curve = static_cast<int16_t>(sp_code2CurveIndex(in.species[i].code, in.species[i].regen));
    // Several species make a table by age.
    if (count_ > 1 && in.report_type != 1) {
        steps.Message("GROVA is changing from height-based to age-based tables due to multiple species.",
                      "GROVA Information", SpeciesSteps::Kind::Information, false);
        in.report_type = 1;
    }
    // These run last, after every species field and density above is final.
    UpdateStockingAge(&rec);
    PublishSpeciesComposition(in);
}
