/*
 * The rules behind the stand specification dialog, applied only to the working record handed to
 * the constructor. RegenChanged drives the chain on a new method: SetRegen, the delay rule, the
 * establishment caption, then the PCT limits when a PCT is on, and the CT heights followed by the
 * CT limits when a CT is on. CtHeights must run before CtLimits, because the limits compare CTHt
 * with the ctHeights it fills. The limit methods store bounds in public fields that the caption
 * methods then use for default amounts, and CtLimits keeps a replaced height until
 * TakeCtHeightNote reads and clears it.
 */
#include "standspec_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "aktext.h"
#include "specbase.h"
#include "standsim.h"
#include "units.h"

using appkit::cfmt;

namespace {

int IntPart(float v) { return static_cast<int>(v); }
// Adds half a hundredth and truncates, so non-negative values round half up to two decimals:
// 12.346 gives 1235.1, then 1235, then 12.35.
float Round2(float x) { return static_cast<float>(static_cast<int>((x + 0.005f) * 100.0f)) * 0.01f; }
// Clamping num_species keeps every species loop inside the species array even when the stored
// count is out of range.
int SpeciesCount(const InRcd& in) { return std::clamp<int>(in.num_species, 0, MAX_SPECIES); }

}  // namespace

std::string CtHeightReplacedNote(float replaced, float used, bool metric) {
    const float hunit = units::LengthFactorF(metric);
    const char* unit = metric ? "m" : "ft";
    // The height used as the thinning list says it, the replaced one apart.
    const appkit::FiguresApart heights = appkit::FiguresApartInTenths(replaced * hunit, used * hunit);
    return appkit::StatedText(
        "Commercial thinning height of %s%s is not one of the database's thinning heights; the lowest of "
        "them, %s%s, is used.",
        heights.value.c_str(), unit, heights.other.c_str(), unit);
}

bool CombinedOafWarning(float oaf1, float oaf2) {
    if (!(oaf1 > 1.0f || oaf2 > 1.0f)) return false;
    // r is set to -1 when OAF2 is 1, which avoids the division by zero. Example: OAF1 1.25 and
    // OAF2 0.9 give (0.2 x 100) / 0.1 = 200, which is inside 0..300, so the warning is raised.
    const float r = oaf2 == 1.0f ? -1.0f : (1.0f - 1.0f / oaf1) * 100.0f / (1.0f - oaf2);
    return (oaf1 > 1.0f && oaf2 >= 1.0f) || (r >= 0.0f && r <= 300.0f);
}

float DelayForRegen(char regen, float delay) {
    // Example: switching to a method other than planted with a delay of 0 stores 2; switching to
    // planted with a delay of 2 stores 0; a delay of 3 is kept either way.
    if (regen != 'P' && delay == 0) return 2;
    if (regen == 'P' && delay == 2) return 0;
    return delay;
}

int StandRegenMask(const InRcd& in) {
    // Starts with every bit set and ANDs in each species' allowed types, which leaves only the
    // types all species share.
    int mask = ~0;
    for (int i = 0; i < SpeciesCount(in); ++i) mask &= GetRegenTypes(in.species[i].SCd, &in.species[i].options);
    // A stand with no species yields 0, meaning no type is allowed, rather than the all-bits start
    // value.
    return SpeciesCount(in) > 0 ? mask : 0;
}

StandSpecModel::StandSpecModel(Document_Output_Tables& work, bool metric)
    : w_(work), unit_(units::AreaFactor(metric)), hunit_(units::LengthFactor(metric)), metric_(metric) {}

std::vector<int> StandSpecModel::RegenRows() const {
    std::vector<int> rows;
    const int mask = StandRegenMask(w_.input);
    for (int r = 0; r < NUM_REGENTYPES; ++r)
        if (mask & regen_types[r].mask) rows.push_back(r);
    return rows;
}

void StandSpecModel::SetRegen(char code) {
    InRcd& in = w_.input;
    in.regen_type = code;
    for (int i = 0; i < SpeciesCount(in); ++i) in.species[i].regen = code;
}

void StandSpecModel::StoreDelay(float delay) {
    InRcd& in = w_.input;
    in.delay = delay;
    for (int i = 0; i < SpeciesCount(in); ++i) in.species[i].regen_delay = delay;
}

void StandSpecModel::RegenChanged(char code) {
    InRcd& in = w_.input;
    SetRegen(code);
    // SetRegen runs first, so the delay rule is applied to the new code and the current delay.
    StoreDelay(DelayForRegen(code, in.delay));
    EstCaption();
    // Limits are recomputed only for thinnings that are on (non-zero). For a CT, the candidate
    // heights are refilled before the limits are checked against them.
    if (in.Trt != 0) PctLimits();
    if (in.CTrt != 0) {
        CtHeights();
        CtLimits();
    }
    if (code != 'P')
        for (int i = 0; i < SpeciesCount(in); ++i) in.species[i].gw_flag = 0;
}

std::string StandSpecModel::EstCaption() {
    InRcd& in = w_.input;
    float hi = 0, lo = 0;
    GetStandEstLimits(&in, &hi, &lo);
    estLow = lo;
    estHigh = hi;
    // Est is clamped only when the engine returns a usable range; otherwise it is left as it is.
    if (hi >= lo && hi > 0) in.Est = std::clamp(static_cast<float>(in.Est), lo, hi);
    // Shown divided by the area factor and rounded: an Est of 1000 with unit_ 2.471 gives
    // floor(404.69 + 0.5), which is 405.
    return cfmt("%1.0f", std::floor(in.Est / unit_ + 0.5));
}

bool StandSpecModel::PctLimits() {
    InRcd& in = w_.input;
    float hi = 0, lo = 0;
    GetStandTrtLimits(&in, &hi, &lo, 0);
    pctLow = lo;
    pctHigh = hi;
    // Out-of-range amounts are brought to the whole part of the bound (a hi of 2500.7 gives 2500).
    // A Trt of 0 means the PCT is off, so it is never raised to lo.
    if (in.Trt > hi)
        in.Trt = static_cast<float>(IntPart(hi));
    else if (in.Trt < lo && in.Trt != 0)
        in.Trt = static_cast<float>(IntPart(lo));
    // An empty range switches the PCT off even after the clamp above.
    if (hi <= lo) {
        in.Trt = 0;
        return false;
    }
    return true;
}

std::string StandSpecModel::PctCaption(bool checked) {
    InRcd& in = w_.input;
    if (!checked) {
        in.Trt = 0;
        return kThinningOffCaption;
    }
    // Limits are fetched only when the thinning is just being switched on, with no amount yet.
    if (in.Trt == 0) PctLimits();
    // The default is the middle of the range, capped at 10000: lo 1000 and hi 3000 give 2000.
    if (in.Trt == 0 || in.Trt < pctLow) in.Trt = std::min(pctLow + (pctHigh - pctLow) * 0.5f, 10000.0f);
    return cfmt("to %1.0f", std::floor(in.Trt / unit_ + 0.5));
}

float StandSpecModel::AgeAtHeight(float height) {
    InRcd& in = w_.input;
    float age = 0;
    ST_calcAge(&w_, 0, height, 0, 1, &age);
    // For planted stands, the stock age shift of the first entry is subtracted before the
    // regeneration delay is added.
    if (in.regen_type == 'P') age -= w_.stock_age_shift[0];
    return age + in.delay;
}

void StandSpecModel::CtHeights() {
    InRcd& in = w_.input;
    // Everything is cleared first, so a stand of several species keeps zero heights and ages.
    for (int k = 0; k < 3; ++k) ctHeights[k] = ctAges[k] = 0;
    if (SpeciesCount(in) == 1) {
        const SPECIES_DESC& s0 = in.species[0];
        GetCTHeightLimits(s0.SCd, &s0.options, s0.regen, s0.site_index, ctHeights);
        for (int k = 0; k < 3; ++k) ctAges[k] = ctHeights[k] > 0 ? AgeAtHeight(ctHeights[k]) : 0;
    }
    // A height is chosen only when none is held: the lowest candidate, which is 0 on a stand of
    // several species.
    if (in.CTHt == 0) {
        in.CTHt = *std::min_element(ctHeights, ctHeights + 3);
        in.ct_age = in.CTHt > 0 ? AgeAtHeight(in.CTHt) : 0;
    }
}

bool StandSpecModel::CtLimits() {
    InRcd& in = w_.input;
    ctLow = ctHigh = 0;
    if (SpeciesCount(in) == 1) {
        const float h = in.CTHt;
        // A held height that matches no candidate is replaced by the lowest one. Only the first
        // replaced height is kept until the note is taken.
        if (h != ctHeights[0] && h != ctHeights[1] && h != ctHeights[2]) {
            in.CTHt = *std::min_element(ctHeights, ctHeights + 3);
            if (ctReplaced_ == 0) ctReplaced_ = h;
        }
        const SPECIES_DESC& s0 = in.species[0];
        float hi = 0, lo = 0;
        GetCTLimits(s0.SCd, &s0.options, s0.regen, s0.site_index, in.Est, in.Trt, in.CTHt, &hi, &lo);
        // The bounds are truncated to whole numbers, but CTrt is compared against the raw engine
        // values before being set to a truncated bound.
        ctLow = static_cast<float>(IntPart(lo));
        ctHigh = static_cast<float>(IntPart(hi));
        if (in.CTrt > hi)
            in.CTrt = ctHigh;
        else if (in.CTrt < lo && in.CTrt != 0)
            in.CTrt = ctLow;
    } else {
        in.CTrt = 0;
        in.CTHt = 0;
    }
    // A zero bound means no CT is possible, so the amount is cleared.
    if (ctLow == 0 || ctHigh == 0) {
        in.CTrt = 0;
        return false;
    }
    return true;
}

std::string StandSpecModel::TakeCtHeightNote() {
    // std::exchange clears the stored height, so each replacement is reported once.
    const float replaced = std::exchange(ctReplaced_, 0.0f);
    const float used = w_.input.CTHt;
    return replaced != 0 && used != 0 ? CtHeightReplacedNote(replaced, used, metric_) : std::string();
}

std::string StandSpecModel::CtCaption(bool checked) {
    InRcd& in = w_.input;
    if (SpeciesCount(in) > 1) {
        in.CTrt = 0;
        return kCtOneSpeciesCaption;
    }
    if (!checked) {
        in.CTrt = 0;
        return kThinningOffCaption;
    }
    // Ages are recomputed here because AgeAtHeight depends on the current method and delay.
    for (int k = 0; k < 3; ++k) ctAges[k] = ctHeights[k] > 0 ? AgeAtHeight(ctHeights[k]) : 0;
    // The default is the low bound plus half the range in whole units: lo 100 and hi 351 give 100
    // + 125 = 225.
    if (in.CTrt == 0 || in.CTrt < ctLow) in.CTrt = ctLow + static_cast<float>(static_cast<int>((ctHigh - ctLow) / 2));
    for (int k = 0; k < 3; ++k)
        if (ctHeights[k] == in.CTHt) in.ct_age = ctAges[k];
    std::string s = cfmt("to %1.0f", std::floor(in.CTrt / unit_ + 0.5));
    // ct_variable picks the caption form: height in m or ft (scaled by hunit_), otherwise the age
    // at the thinning height.
    if (in.ct_variable)
        s += cfmt(" at %1.1f%s", in.CTHt * hunit_, metric_ ? "m" : "ft");
    else
        s += cfmt(" at %1.1f yrs", static_cast<float>(in.ct_age));
    return s;
}

bool StandSpecModel::IsStandRepressed(const InRcd& in) {
    if (SpeciesCount(in) == 0) return false;
    const SPECIES_DESC& s0 = in.species[0];
    // Only the first species is tested, and a thinned stand (ThinStand non-zero) never counts as
    // repressed.
    return IsRepressed(in.num_species, s0.SCd, in.Est, s0.regen) && in.ThinStand == 0;
}

StandSpecModel::Repression StandSpecModel::RepressionCheck(const InRcd& was) {
    InRcd& in = w_.input;
    const bool wasRepressed = IsStandRepressed(was);
    const bool isRepressed = IsStandRepressed(in);
    if (!wasRepressed && !isRepressed) return Repression::Accept;
    SPECIES_DESC& s0 = in.species[0];
    // The stand is no longer repressed: site index and actual top height are reset to the
    // potential and adjusted, then the not-repressed question is asked.
    if (!isRepressed) {
        const float pot = s0.Potential_TopHt;
        s0.site_index = pot;
        s0.Actual_TopHt = pot;
        Adjust_SI(&s0, s0.regen);
        return Repression::AskNotRepressed;
    }
    const bool sameType = in.regen_type == was.regen_type;
    const float oldEst = was.Est, newEst = in.Est;
    // Same method, density and thinning flag leave nothing to ask.
    if (sameType && oldEst == newEst && in.ThinStand == was.ThinStand) return Repression::Accept;
    const float rOld = CalcRelativeSI(oldEst), rNew = CalcRelativeSI(newEst);
    if (sameType && wasRepressed) {
        if (rOld == rNew) return Repression::Accept;
        const float oldPot = Round2(was.species[0].Potential_TopHt);
        const float newPot = Round2(s0.Potential_TopHt);
        // With equal rounded potentials, this checks whether the two relative site indices agree
        // to two decimals after scaling.
        if (oldPot == newPot && Round2(rOld * newPot) == Round2(rNew * oldPot)) return Repression::Accept;
    }
    // If the density is unchanged, only the actual height follows the new relative index.
    if (oldEst == newEst) {
        s0.Actual_TopHt = s0.Potential_TopHt * rNew;
    } else {
        // Example with anchor 200: potential 20, rOld 0.8 and rNew 0.5 give actual 16 and a new
        // potential of 32. Other anchors keep the potential at 20 and set actual to 10.
        s0.Actual_TopHt = s0.Potential_TopHt * rOld;
        if (in.si_anchor == 200)
            s0.Potential_TopHt = rNew > 0 ? s0.Actual_TopHt / rNew : s0.Potential_TopHt;
        else
            s0.Actual_TopHt = s0.Potential_TopHt * rNew;
    }
    return Repression::AskRepressed;
}
