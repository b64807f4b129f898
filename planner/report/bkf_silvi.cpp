/*
 * Works out the silviculture investment analysis that the form shows. SilviModel keeps a SilviView
 * of boxes, lists and labels and writes each accepted entry into the workspace's SilviRec through
 * s(). Entries arrive through the lost-focus, choose and click methods. Each one checks the text
 * against its bound, stores it, and then recalculates through RefreshTreatment, CalcCompound,
 * CalcInvestment and CalcNPV, which rewrite the view's figure texts. load fills the two yield
 * lists, and ShowSilviInfo then replays the stored record with ready_ cleared so that the analysis
 * runs once at the end. Money steps are overflow-checked and give no value when a result cannot be
 * held; any figure built on no value shows "n/a", and refused or held-out entries blank the worked
 * figures.
 */
#include "bkf_silvi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bkf_bounds.h"
#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_prices.h"
#include "bkf_recordbounds.h"
#include "bkf_valuation.h"

namespace bkf {

const std::array<const char*, 4> kSilviStepTitles = {"STEP 1 - Forest Information", "STEP 2 - Silviculture Investments",
                                                     "STEP 3 - Investment Analysis",
                                                     "STEP 4 - Net Present Value Analysis"};

// Index for index, these captions match the rows of SilviView's nat and man columns as
// CalcInvestment fills them. Rows 0, 1, 3, 4 and 7 can be typed. Row 2 is delay plus years, and
// row 5 is row 3 plus the treatments' MAI gain. The rest are worked out.
const std::array<const char*, kSilviRows> kSilviRowCaptions = {"Regen delay till full stock",
                                                               "Years to harvest after regen",
                                                               "Harvest age",
                                                               "MAI at harvest age",
                                                               "Current age",
                                                               "MAI at harvest age",
                                                               "Vol/ha at harvest age",
                                                               "Area",
                                                               "Volume at harvest age",
                                                               "Value at harvest age",
                                                               "Stand value",
                                                               "Harvesting cost",
                                                               "Alternate investment income",
                                                               "Total revenue (today $)",
                                                               "Average revenue / year (today $)",
                                                               "Net present value (today $) timber",
                                                               "Net present value (today $) investment",
                                                               "Net present value (today $) total"};

// One unit per row, matching the captions above by index.
const std::array<const char*, kSilviRows> kSilviRowUnits = {"(yrs)",        "(yrs)",
                                                            "(yrs)",        "(m\u00B3/ha/yr)",
                                                            "(yrs)",        "(m\u00B3/ha/yr)",
                                                            "(m\u00B3/ha)", "(ha)",
                                                            "(m\u00B3)",    "($/m\u00B3)",
                                                            "($)",          "($)",
                                                            "($)",          "($)",
                                                            "($)",          "($)",
                                                            "($)",          "($)"};

// Indexes 2 and 5 are the two ticks that SetCaseCustom ties to a polygon alternative case; they
// can be clicked only while that case is Custom.
const std::array<const char*, kSilviTreatments> kSilviTreatmentCaptions = {
    "Survey",          "Site prep.", "Plant (GROVA)", "Manual brush", "Chemical brush",
    "Spacing (GROVA)", "Pruning",    "Fertilize",     "Other"};

const std::array<const char*, 7> kSilviColumnHeadings = {
    "Investment (Today $)", "Year", "Compound value", "Cost", "MAI +", "Value +", "Totals"};

// ---------------------------------------------------------------- money steps

std::optional<Money> tryMoney(double amount) {
    // Infinity or NaN, for example from a pow that overflowed, gives no amount rather than an
    // undefined conversion.
    if (!std::isfinite(amount)) return std::nullopt;
    // nearbyint rounds in the current rounding mode, which under the default mode takes halves to
    // even, so the amount is held to the nearest raw unit.
    const double scaled = std::nearbyint(amount * static_cast<double>(Money::kScale));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) return std::nullopt;
    // The range checks above keep this cast defined; the raw value counts units of 1/kScale.
    return Money::fromRaw(static_cast<int64_t>(scaled));
}

// The raw product of two 64-bit values can need up to 126 bits, so it is formed in __int128 and
// divided back by the scale only once. Returns none when the rounded result does not fit a 64-bit
// raw value.
std::optional<Money> moneyProduct(Money a, Money b) {
    const __int128 p = static_cast<__int128>(a.raw()) * b.raw();
    const __int128 k = Money::kScale;
    // Division truncates toward zero and the remainder takes p's sign, so rounding below means
    // moving q one step further from zero.
    __int128 q = p / k;
    const __int128 r = p % k;
    // Round the quotient to nearest, halves to even.
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Example: with q = 5 and |r| exactly half of k, q becomes 6; with q = 4 it stays 4; for a
    // negative p the same case gives -6.
    if (twice > k || (twice == k && (q % 2) != 0)) q += (p < 0 ? -1 : 1);
    // The 128-bit quotient can exceed int64 even when both factors fit, so it is checked before
    // narrowing.
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return Money::fromRaw(static_cast<int64_t>(q));
}

namespace {

// Adds raw values and reports int64 overflow as no amount instead of wrapping; sumOf and
// differenceOf build on these two helpers.
std::optional<Money> add(Money a, Money b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a.raw(), b.raw(), &r)) return std::nullopt;
    return Money::fromRaw(r);
}
std::optional<Money> sub(Money a, Money b) {
    int64_t r = 0;
    if (__builtin_sub_overflow(a.raw(), b.raw(), &r)) return std::nullopt;
    return Money::fromRaw(r);
}
// Saturates ages and delays to the int16 range the record stores. Example: 30000 + 10000 stores
// 32767, not a wrapped negative harvest age.
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// a / b - 1 for a percent gain; nothing when b is 0 or the result is not finite.
std::optional<double> gain(double a, double b) {
    if (b == 0.0) return std::nullopt;
    const double r = a / b - 1.0;
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}
std::string intText(int v) { return std::to_string(v); }

// What a figure that cannot be worked out shows.
constexpr const char* kUnknown = "n/a";

// Checks a typed entry against its bound: refused, the box keeps the text
// as typed with the reason; taken, the reason goes. The number when taken.
std::optional<double> typedEntry(SilviBox& box, const std::string& text, const FieldBound& bound) {
    // The text is kept whether taken or refused, so the box shows exactly what was typed.
    box.text = text;
    box.tip = boundProblem(text, bound);
    if (!box.tip.empty()) {
        box.colour = SilviColour::Error;
        return std::nullopt;
    }
    // Only an Error colour goes back to Entry; a box that was in any other colour keeps it.
    if (box.colour == SilviColour::Error) box.colour = SilviColour::Entry;
    return boundedNumber(text, bound);
}

// Sets a box's text unless it holds a refused entry, which stays as typed.
void show(SilviBox& box, const std::string& text) {
    // Recalculation writes entry boxes through this function, so a refused text is never
    // overwritten until the user mends it.
    if (box.tip.empty()) box.text = text;
}

// A missing side makes the result missing, so one unknown figure turns every total built on it
// into "n/a".
std::optional<Money> sumOf(const std::optional<Money>& a, const std::optional<Money>& b) {
    if (!a.has_value() || !b.has_value()) return std::nullopt;
    return add(a.value(), b.value());
}
std::optional<Money> differenceOf(const std::optional<Money>& a, const std::optional<Money>& b) {
    if (!a.has_value() || !b.has_value()) return std::nullopt;
    return sub(a.value(), b.value());
}

}  // namespace

// Returns empty text when nothing is chosen: selection -1, as after fillLists, or a stored polygon
// that the list does not offer.
std::string SilviView::yieldText(int c) const {
    const auto& items = yieldItems[static_cast<std::size_t>(c)];
    const int sel = yieldSel[static_cast<std::size_t>(c)];
    if (sel < 0 || sel >= static_cast<int>(items.size())) return "";
    return items[static_cast<std::size_t>(sel)].text;
}

// The rate index counts tenths of a percent. Index 35 reads "3.5", and the model divides the same
// index by 1000 to get 0.035. Indexes outside 0 to 100 read empty.
std::string SilviView::rateText(int k) const {
    const int sel = rateSel[static_cast<std::size_t>(k)];
    if (sel < 0 || sel > 100) return "";
    return formatNumber(sel / 10.0, "0.0");
}

// ---------------------------------------------------------------- the model

SilviModel::SilviModel(Workspace& ws) : ws_(ws) {
    // The design state of the form: rows 0, 1 and 4 of both cases are
    // entry boxes, everything else is locked until the steps say otherwise.
    for (auto* col : {&v_.nat, &v_.man})
        for (int r : {0, 1, 4}) {
            SilviBox& b = (*col)[static_cast<std::size_t>(r)];
            b.locked = false;
            b.tabStop = true;
            b.colour = SilviColour::Entry;
        }
    // Every treatment tick starts enabled; SetCaseCustom later disables 2 and 5 while the
    // alternative case follows a polygon.
    v_.costEnabled.fill(true);
    v_.increase.fill("0.0%");
}

// p indexes three workspace vectors, so all three must reach it besides p lying within PolyCount.
// Index 0 never counts as a polygon here.
bool SilviModel::polygonExists(int p) const {
    const auto i = static_cast<std::size_t>(p);
    return p >= 1 && p <= ws_.PolyCount && i < ws_.Polygons.size() && i < ws_.PolyCurve.size() &&
           i < ws_.PolyHarvCost.size();
}

// Each list starts with Custom (data -1) and then lists polygons in number order. The base case
// (0) takes every land kind that hasTimber accepts, and the alternative (1) takes Managed land
// only. The scan stops at the first number polygonExists refuses.
void SilviModel::fillLists() {
    for (int c = 0; c < 2; ++c) {
        auto& items = v_.yieldItems[static_cast<std::size_t>(c)];
        items.clear();
        items.push_back({"Custom", -1});
        for (int p = 1; polygonExists(p); ++p) {
            const PolygonRec& poly = ws_.Polygons[static_cast<std::size_t>(p)];
            const LandKind t = landKind(poly.ManagementType);
            if (c == 0 ? hasTimber(t) : t == LandKind::Managed)
                items.push_back({utf8FromCp1252(poly.Name.trimmed()), p});
        }
        // The selection is cleared here; selectYield sets it again from the record.
        v_.yieldSel[static_cast<std::size_t>(c)] = -1;
    }
}

void SilviModel::load() {
    // The lists must be filled first, because ShowSilviInfo's selectYield looks the stored polygon
    // up in them.
    fillLists();
    ShowSilviInfo();
}

// Finds the entry whose data equals the stored PolyIndex. When none matches, the selection stays
// -1, which followPolygon reads as a polygon the list no longer offers.
void SilviModel::selectYield(int c) {
    const auto& items = v_.yieldItems[static_cast<std::size_t>(c)];
    const int want = s().PolyIndex[static_cast<std::size_t>(c)];
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].data == want) {
            chooseYield(c, static_cast<int>(k));
            return;
        }
    v_.yieldSel[static_cast<std::size_t>(c)] = -1;
}

void SilviModel::ShowSilviInfo() {
    // With ready_ false, chooseYield takes no polygon figures and every CalcInvestment below
    // returns at once. The record's stored figures therefore survive until the single
    // CalcInvestment at the end.
    ready_ = false;
    // A typed figure is shown with the decimals it holds: leaving its box
    // with no change stores what was stored.
    v_.harv = formatMoney(s().HarvestCostRate, "0.00##");
    selectYield(0);
    selectYield(1);
    // followPolygon runs after selectYield because it reads the selection to tell a polygon still
    // offered from one that was dropped.
    followPolygon(0);
    followPolygon(1);
    // Indexes and flags from a file are held to their lists' ranges.
    clickAdvanced(s().Advanced != 0);
    const int low = static_cast<int>(kRateIndexBound.low), high = static_cast<int>(kRateIndexBound.high);
    // A stored index outside the bound is shown and stored at the nearest end of the range.
    chooseRate(0, std::clamp<int>(s().PriceIncreaseIndex, low, high));
    chooseRate(1, std::clamp<int>(s().InterestIndex, low, high));
    // Each tick is read from TreatmentOn, and RefreshTreatment then fills its boxes and compound
    // value.
    for (int i = 0; i < kSilviTreatments; ++i) {
        setCheck(i, s().TreatmentOn[static_cast<std::size_t>(i)] != 0);
        RefreshTreatment(i);
    }
    ready_ = true;
    CalcInvestment();
}

void SilviModel::chooseYield(int c, int listIndex) {
    if (c < 0 || c > 1) return;
    const auto ci = static_cast<std::size_t>(c);
    const auto& items = v_.yieldItems[ci];
    if (listIndex < 0 || listIndex >= static_cast<int>(items.size())) return;
    v_.yieldSel[ci] = listIndex;
    const int p = items[static_cast<std::size_t>(listIndex)].data;
    SilviRec& r = s();
    r.PolyIndex[ci] = static_cast<int16_t>(p);
    v_.yieldTip[ci].clear();
    // Cleared before the new choice is judged; a Custom choice leaves the case not held out.
    caseHeldOut_[ci] = false;
    if (ready_) {
        // A polygon held out of the totals gives no figures to take: the
        // case keeps its own and says why; chosen so, it takes the
        // polygon's figures once it is mended (the form reloads then).
        if (p >= 1 && polygonExists(p)) v_.yieldTip[ci] = heldOutReason(p);
        caseHeldOut_[ci] = !v_.yieldTip[ci].empty();
        // takeWhenMended_ remembers a choice made while the polygon was held out. On a later
        // reload, once the breach is gone, followPolygon takes the polygon's figures.
        takeWhenMended_[ci] = caseHeldOut_[ci];
        if (p >= 1 && polygonExists(p) && !caseHeldOut_[ci]) takePolygon(c);
    }
    // A case turned Custom keeps its increment as its box holds a typed
    // one: the curve's, worked out with every digit, to the box's decimals.
    if ((p == -1 || p == 0) && ready_) r.MAI[ci] = heldFigure(r.MAI[ci], kMaiBound);
    // This runs after PolyIndex is stored, because for the alternative case it reads that
    // polygon's Regeneration and Thin to set ticks 2 and 5. Index 0 counts as Custom here as well.
    SetCaseCustom(c, p == -1 || p == 0);
    CalcInvestment();
}

// Replaces the case's figures with the polygon's: its area; a regen delay of 0 for Managed land
// with Regeneration 2, else 10; culminationAge as the years to harvest; and current age 0.
// Example: a delay of 10 and 45 years give a harvest age of 55.
void SilviModel::takePolygon(int c) {
    const auto ci = static_cast<std::size_t>(c);
    SilviRec& r = s();
    const auto pi = static_cast<std::size_t>(r.PolyIndex[ci]);
    const PolygonRec& poly = ws_.Polygons[pi];
    const YieldCurveRec& curve = ws_.PolyCurve[pi];
    const bool cruised = landKind(poly.ManagementType) == LandKind::Cruised;
    r.Area[ci] = poly.AreaHa;
    r.RegenDelay[ci] = (landKind(poly.ManagementType) == LandKind::Managed && poly.Regeneration == 2) ? 0 : 10;
    r.YearsToHarvest[ci] = static_cast<int16_t>(culminationAge(poly, curve));
    r.CurrentAge[ci] = 0;
    r.RotationAge[ci] = clamp16(r.RegenDelay[ci] + r.YearsToHarvest[ci]);
    // valueCase values the polygon at YearsToHarvest, so that value must be set above first.
    valueCase(c);
    // A cruised curve's increment is the yearly rise, not the mean:
    // its mean at the harvest age is read from the curve.
    r.MAI[ci] = cruised ? YieldAtAge(curve, 6, kCruisedCulminationAge) / kCruisedCulminationAge
                        : static_cast<double>(curve.CulmMAI);
}

// Returns the project's first polygon breach for p, worded for the yield list's tip. Returns empty
// when p has no breach.
std::string SilviModel::heldOutReason(int p) const {
    for (const BoundBreach& b : projectBoundsBreaches(ws_))
        if (b.holder == BreachHolder::Polygon && b.polygon == p)
            return "This case cannot follow " + polygonLabel(ws_, p) +
                   ", which is held out of the totals until its figures are mended in its form: " + b.text;
    return {};
}

// Runs on each reload for a case that follows a polygon. It refreshes the case's area and
// increment from the polygon as it now stands. If the list dropped the polygon or the polygon is
// held out, the case keeps its figures and the tip says why.
void SilviModel::followPolygon(int c) {
    const auto ci = static_cast<std::size_t>(c);
    v_.yieldTip[ci].clear();
    caseHeldOut_[ci] = false;
    SilviRec& r = s();
    const int p = r.PolyIndex[ci];
    // Custom (-1), 0 and numbers that no longer name a polygon are left untouched.
    if (p < 1 || !polygonExists(p)) return;
    if (v_.yieldSel[ci] < 0) {
        v_.yieldTip[ci] = "This case was worked out from " + polygonLabel(ws_, p) +
                          ", which this list no longer offers (" + (c == 0 ? "timber land" : "managed timber land") +
                          " only): it keeps the figures it was worked out with.";
        return;
    }
    v_.yieldTip[ci] = heldOutReason(p);
    caseHeldOut_[ci] = !v_.yieldTip[ci].empty();
    if (caseHeldOut_[ci]) return;
    // A choice made while the polygon was held out now takes all of the polygon's figures, as
    // chooseYield would have done.
    if (takeWhenMended_[ci]) {
        takeWhenMended_[ci] = false;
        takePolygon(c);
        return;
    }
    const auto pi = static_cast<std::size_t>(p);
    const PolygonRec& poly = ws_.Polygons[pi];
    const YieldCurveRec& curve = ws_.PolyCurve[pi];
    r.Area[ci] = poly.AreaHa;
    // The increment the case took from the curve, when chosen or at the
    // years typed since, stays bit for bit while the curve gives it; a
    // curve grown again gives the increment at the case's years.
    const bool cruised = landKind(poly.ManagementType) == LandKind::Cruised;
    const double chosen = cruised ? YieldAtAge(curve, 6, kCruisedCulminationAge) / kCruisedCulminationAge
                                  : static_cast<double>(curve.CulmMAI);
    const int y = r.YearsToHarvest[ci];
    const double atYears = y == 0 ? 0.0 : YieldAtAge(curve, 6, y) / y;
    // Example: a stored MAI equal to the culmination figure, or to the figure at the case's years,
    // is kept bit for bit. Any other value, as after the curve changed, becomes the figure at the
    // case's years, which is 0 when the years are 0.
    if (r.MAI[ci] != chosen && r.MAI[ci] != atYears) r.MAI[ci] = atYears;
    valueCase(c);
}

// Fills SilviValues[c] with the polygon valued at the case's years to harvest; CalcInvestment
// reads its HarvestPrice and Unvalued flag. It does nothing for Custom or vanished polygons.
void SilviModel::valueCase(int c) {
    const auto ci = static_cast<std::size_t>(c);
    const int p = s().PolyIndex[ci];
    if (!polygonExists(p)) return;
    const auto pi = static_cast<std::size_t>(p);
    // Valued on a copy: the polygon's own harvesting costs stay as they are
    // for its own harvest age.
    const HarvCostRec kept = ws_.PolyHarvCost[pi];
    ws_.SilviValues[ci] = CalcPolygonValues(ws_, p, s().YearsToHarvest[ci]);
    // The polygon's record is put back after CalcPolygonValues, so valuing the case leaves it
    // holding what it held before.
    ws_.PolyHarvCost[pi] = kept;
}

// Rows 3 (MAI) and 7 (area) are typed only in a Custom case; a polygon case shows the polygon's
// figures. Only for the alternative case, ticks 2 and 5 and those rows' vol boxes follow the same
// switch.
void SilviModel::SetCaseCustom(int c, bool custom) {
    auto& col = c == 0 ? v_.nat : v_.man;
    for (int r : {3, 7}) {
        SilviBox& b = col[static_cast<std::size_t>(r)];
        if (!custom) b.tip.clear();  // no entry any more: the polygon's figure is shown
        b.colour = custom ? SilviColour::Entry : SilviColour::Form;
        b.locked = !custom;
        b.tabStop = custom;
    }
    if (c != 1) return;
    for (int i : {2, 5}) {
        v_.costEnabled[static_cast<std::size_t>(i)] = custom;
        v_.vol[static_cast<std::size_t>(i)].enabled = custom;
    }
    const int q = s().PolyIndex[1];
    // A polygon alternative takes its ticks from the polygon: planting when Regeneration is 2,
    // spacing when Thin is 1.
    if (!custom && polygonExists(q)) {
        const PolygonRec& poly = ws_.Polygons[static_cast<std::size_t>(q)];
        setCheck(2, poly.Regeneration == 2);
        setCheck(5, poly.Thin == 1);
        RefreshTreatment(2);
        RefreshTreatment(5);
    }
}

void SilviModel::setCheck(int i, bool on) { v_.costChecked[static_cast<std::size_t>(i)] = on; }

// Takes a case box's text as the user left it. Locked boxes only keep the text. The years rows 0,
// 1 and 4, MAI row 3 and area row 7 are checked against their bounds and stored.
void SilviModel::caseLostFocus(int c, int r, const std::string& text) {
    if (c < 0 || c > 1 || r < 0 || r >= kSilviRows) return;
    const auto ci = static_cast<std::size_t>(c);
    SilviBox& box = (c == 0 ? v_.nat : v_.man)[static_cast<std::size_t>(r)];
    if (box.locked) {
        box.text = text;
        return;
    }
    const FieldBound* bound = r == 0 || r == 1 ? &kSilviYearsBound
                              : r == 4         ? &kSilviAgeBound
                              : r == 3         ? &kMaiBound
                              : r == 7         ? &kAreaBound
                                               : nullptr;
    // A row with no bound stores nothing in the record; the form only recalculates.
    if (!bound) {
        box.text = text;
        CalcInvestment();
        return;
    }
    // A refused entry changes nothing in the record; the figures worked
    // out from the entries go blank until it is mended.
    if (!typedEntry(box, text, *bound)) {
        blankFiguresWhileRefused();
        return;
    }
    SilviRec& rec = s();
    const EntryRules rules = bound->rules;
    switch (r) {
        case 0:
            // Rows 0, 1 and 4 change the harvest timing, so UpdateCaseYield redoes the increment,
            // harvest age and treatments before the analysis runs.
            rec.RegenDelay[ci] = SafeInt(text, rules);
            UpdateCaseYield(c);
            break;
        case 1:
            rec.YearsToHarvest[ci] = SafeInt(text, rules);
            UpdateCaseYield(c);
            break;
        case 4:
            rec.CurrentAge[ci] = SafeInt(text, rules);
            UpdateCaseYield(c);
            break;
        case 3: rec.MAI[ci] = SafeCurViaDbl(text, rules).asDouble(); break;
        case 7: rec.Area[ci] = SafeSng(text, rules); break;
        default: break;
    }
    CalcInvestment();
}

// A current age past the years to harvest pulls the years up to it. Example: current age 30 with
// 25 years gives 30 years, and with a delay of 10 a harvest age of 40.
void SilviModel::UpdateCaseYield(int c) {
    const auto ci = static_cast<std::size_t>(c);
    SilviRec& r = s();
    if (r.CurrentAge[ci] > r.YearsToHarvest[ci]) r.YearsToHarvest[ci] = r.CurrentAge[ci];
    r.RotationAge[ci] = clamp16(r.RegenDelay[ci] + r.YearsToHarvest[ci]);
    const int p = r.PolyIndex[ci];
    // Index 0 reads the empty curve 0; a number that names no polygon any
    // more keeps the MAI as a Custom case would.
    if (p != -1 && p >= 0 && p <= ws_.PolyCount && static_cast<std::size_t>(p) < ws_.PolyCurve.size() &&
        !caseHeldOut_[ci]) {
        // The increment at the case's years is the curve's yield at those years divided by the
        // years; 0 years gives 0 instead of a division by zero.
        const int y = r.YearsToHarvest[ci];
        r.MAI[ci] = y == 0 ? 0.0 : YieldAtAge(ws_.PolyCurve[static_cast<std::size_t>(p)], 6, y) / y;
        // The value per m3 is that of the new harvest age.
        if (p >= 1 && polygonExists(p)) valueCase(c);
    }
    // Every treatment is refreshed, because its compound value depends on the base case's years.
    for (int i = 0; i < kSilviTreatments; ++i) RefreshTreatment(i);
}

// Sets treatment i's four boxes from its tick. When ticked, they become entries filled from the
// record, and a disabled vol box shows "GROVA". When unticked, they are locked and empty. A
// refused text survives in Error colour only while its box stays open for entry.
void SilviModel::RefreshTreatment(int i) {
    if (i < 0 || i >= kSilviTreatments) return;
    const auto ii = static_cast<std::size_t>(i);
    const bool on = v_.costChecked[ii];
    const SilviRec& r = s();
    const SilviColour colour = on ? SilviColour::Entry : SilviColour::Form;
    for (auto* col : {&v_.whenM, &v_.si, &v_.val, &v_.vol}) {
        SilviBox& b = (*col)[ii];
        b.locked = !on;
        b.tabStop = on;
        if (!on || (col == &v_.vol && !b.enabled)) b.tip.clear();  // no entry any more
        b.colour = b.tip.empty() ? colour : SilviColour::Error;
        // Boxes without a refused text are emptied first; show then refills them when ticked and
        // leaves any refused text as typed.
        if (b.tip.empty()) b.text.clear();
    }
    if (on) {
        // With the decimals they hold (leaving a box stores its text).
        show(v_.si[ii], formatMoney(r.TreatmentCost[ii], "0.####"));
        show(v_.vol[ii], v_.vol[ii].enabled ? formatMoney(r.MAIGain[ii], "0.00##") : "GROVA");
        show(v_.val[ii], formatMoney(r.ValueGain[ii], "0.####"));
        show(v_.whenM[ii], formatNumber(r.TreatmentYear[ii], "0"));
    }
    // CalcNPV counts treatments by TreatmentOn, so it must follow the tick before the
    // recalculation.
    s().TreatmentOn[ii] = on ? 1 : 0;
    CalcCompound(i);
    CalcInvestment();
}

// Compounds a ticked treatment's cost at the interest index from its year to the base case's
// harvest. Example: cost 100, index 50 (5.0%), 30 years to harvest and treatment year 10 give n =
// 20, so 100 × 1.05^20 ≈ 265.33.
void SilviModel::CalcCompound(int i) {
    if (i < 0 || i >= kSilviTreatments) return;
    const auto ii = static_cast<std::size_t>(i);
    SilviRec& r = s();
    // A treatment not ticked counts nothing: its compound value is neither
    // shown nor stored (opening the form and closing it changes no byte).
    if (!v_.costChecked[ii]) {
        compoundKnown_[ii] = false;
        v_.interest[ii].text.clear();
        return;
    }
    const int n = r.YearsToHarvest[0] - r.TreatmentYear[ii];
    const auto m = tryMoney(r.TreatmentCost[ii].asDouble() * std::pow(1.0 + r.InterestIndex / 1000.0, n));
    compoundKnown_[ii] = m.has_value();
    // A result too large for Money stores 0 and leaves compoundKnown_ false, so the totals show
    // "n/a" rather than counting 0.
    r.CompoundCost[ii] = m.value_or(Money());
    // A treatment at or after the harvest (n ≤ 0) shows an empty box, although the value worked
    // out for that n is still stored.
    v_.interest[ii].text = n <= 0 ? "" : m ? formatMoney(*m, "$#,##0.00") : kUnknown;
}

// k = 0 is the price increase rate and k = 1 the interest rate; list indexes outside 0 to 100 are
// ignored.
void SilviModel::chooseRate(int k, int listIndex) {
    if (k < 0 || k > 1 || listIndex < 0 || listIndex > 100) return;
    v_.rateSel[static_cast<std::size_t>(k)] = listIndex;
    if (k == 0) {
        s().PriceIncreaseIndex = static_cast<int16_t>(listIndex);
    } else {
        s().InterestIndex = static_cast<int16_t>(listIndex);
        // Only the interest rate enters the compound values.
        for (int i = 0; i < kSilviTreatments; ++i) CalcCompound(i);
    }
    CalcInvestment();
}

void SilviModel::clickCost(int i, bool checked) {
    // A disabled tick, as for 2 and 5 under a polygon alternative, ignores clicks, so the
    // polygon's ticks stay.
    if (i < 0 || i >= kSilviTreatments || !v_.costEnabled[static_cast<std::size_t>(i)]) return;
    setCheck(i, checked);
    RefreshTreatment(i);
}

void SilviModel::clickAdvanced(bool checked) {
    v_.advanced = checked;
    s().Advanced = checked ? 1 : 0;
    // The loop runs through kSilviTreatments inclusive, because the last index of these columns is
    // the totals row, which is hidden and shown with the treatments.
    for (int i = 0; i <= kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        v_.interest[ii].visible = v_.vol[ii].visible = v_.val[ii].visible = checked;
    }
}

void SilviModel::treatmentLostFocus(TreatmentField f, int i, const std::string& text) {
    // i may equal kSilviTreatments, the totals row; its text is kept but nothing is stored for it.
    if (i < 0 || i > kSilviTreatments) return;
    const auto ii = static_cast<std::size_t>(i);
    SilviRec& r = s();
    auto& col = f == TreatmentField::Year      ? v_.whenM
                : f == TreatmentField::Cost    ? v_.si
                : f == TreatmentField::MAIGain ? v_.vol
                                               : v_.val;
    SilviBox& box = col[ii];
    // A locked box, as for an unticked treatment, keeps the text unchecked and stores nothing.
    const bool store = !box.locked && i < kSilviTreatments;
    const FieldBound& bound = f == TreatmentField::Year      ? kSilviYearsBound
                              : f == TreatmentField::Cost    ? kTreatmentCostBound
                              : f == TreatmentField::MAIGain ? kMaiGainBound
                                                             : kValueGainBound;
    if (!store) {
        box.text = text;
    } else {
        // A refused entry changes nothing; the figures go blank.
        if (!typedEntry(box, text, bound)) {
            blankFiguresWhileRefused();
            return;
        }
    }
    switch (f) {
        case TreatmentField::Year:
            if (store) {
                r.TreatmentYear[ii] = SafeInt(text, bound.rules);
                // The stored year is shown back in plain integer form.
                box.text = formatNumber(r.TreatmentYear[ii], "0");
            }
            RefreshTreatment(i);
            break;
        case TreatmentField::Cost:
            if (store) r.TreatmentCost[ii] = SafeCur(text, bound.rules);
            // The totals row has no treatment to refresh, so only the analysis runs.
            if (i < kSilviTreatments)
                RefreshTreatment(i);
            else
                CalcInvestment();
            break;
        case TreatmentField::MAIGain:
            if (store) r.MAIGain[ii] = SafeCur(text, bound.rules);
            CalcInvestment();
            break;
        case TreatmentField::ValueGain:
            if (store) r.ValueGain[ii] = SafeCur(text, bound.rules);
            CalcInvestment();
            break;
    }
}

// One harvesting cost per m³ applies to both cases; a refused text stays, with its reason in
// harvTip.
void SilviModel::harvLostFocus(const std::string& text) {
    v_.harv = text;
    v_.harvTip = boundProblem(text, kCostPerM3Bound);
    if (!v_.harvTip.empty()) {  // refused: nothing changes, the figures go blank
        blankFiguresWhileRefused();
        return;
    }
    s().HarvestCostRate = SafeCur(text, kCostPerM3Bound.rules);
    CalcInvestment();
}

// Returns true while any box holds a refused text; blankFiguresWhileRefused reads this.
bool SilviModel::entryRefused() const {
    if (!v_.harvTip.empty()) return true;
    for (const auto* col : {&v_.nat, &v_.man})
        for (const SilviBox& b : *col)
            if (!b.tip.empty()) return true;
    for (const auto* col : {&v_.whenM, &v_.si, &v_.vol, &v_.val})
        for (const SilviBox& b : *col)
            if (!b.tip.empty()) return true;
    return false;
}

// Works the analysis from the record. It totals the treatments, then works each case's increment,
// volumes, price at harvest, stand value, harvesting cost and revenues. It then works the
// alternative's gains over the base and, through CalcNPV, the present values. A missing input
// shows its dependants as "n/a" on screen and stores them as 0 in the record.
void SilviModel::CalcInvestment() {
    // ready_ is false while ShowSilviInfo replays the record.
    if (!ready_) return;
    SilviRec& r = s();
    // The compound values follow the base case's harvest and the interest
    // rate wherever they changed (choosing the base polygon included).
    for (int i = 0; i < kSilviTreatments; ++i) CalcCompound(i);
    // The price increase as a fraction: index 20 gives 0.02 a year.
    const double p = r.PriceIncreaseIndex / 1000.0;

    // Each figure is worked out or is none; a figure worked from none is none.
    std::optional<Money> costTotal = Money(), compound = Money(), maiGain = Money(), valueGain = Money();
    for (int i = 0; i < kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (!v_.costChecked[ii]) {
            // An unticked treatment's year box takes the value box's colour, which clears any
            // earlier out-of-range mark.
            v_.whenM[ii].colour = v_.val[ii].colour;
            continue;
        }
        const int year = r.TreatmentYear[ii];
        // A ticked treatment counts only when its year lies between the alternative's current age
        // and years to harvest. A year outside that range is marked on its year box and left out
        // of all four totals.
        if (year < r.CurrentAge[1] || year > r.YearsToHarvest[1]) {
            v_.whenM[ii].colour = SilviColour::Error;
            continue;
        }
        costTotal = sumOf(costTotal, r.TreatmentCost[ii]);
        compound = sumOf(compound, compoundKnown_[ii] ? std::optional<Money>(r.CompoundCost[ii]) : std::nullopt);
        maiGain = sumOf(maiGain, r.MAIGain[ii]);
        // Value gains are typed in percent: 15 becomes 0.15 before it is summed.
        valueGain = sumOf(valueGain, tryMoney(r.ValueGain[ii].asDouble() / 100.0));
        v_.whenM[ii].colour = v_.val[ii].colour;
    }
    r.TotalCompound = compound.value_or(Money());
    r.TotalMAIGain = maiGain.value_or(Money());
    r.TotalValueGain = valueGain.value_or(Money());
    std::optional<Money> altIncome;
    // The compound total is multiplied by the alternative case's area to give the alternate
    // investment income. The base case's revenue includes it, and the alternative's row 12 shows
    // 0.00.
    if (compound) altIncome = tryMoney(compound->asDouble() * static_cast<double>(r.Area[1]));
    r.AltIncome = altIncome.value_or(Money());
    // Different areas on the two cases mark the alternative's area box.
    v_.man[7].colour = r.Area[0] != r.Area[1] ? SilviColour::Error : v_.man[6].colour;

    v_.si[9].text = costTotal ? plainNumber(costTotal->asDouble()) : kUnknown;
    v_.val[9].text = valueGain ? formatMoney(*valueGain, "0.0%") : kUnknown;
    v_.vol[9].text = maiGain ? formatMoney(*maiGain, "0.00") : kUnknown;
    v_.interest[9].text = compound ? formatMoney(*compound, "#,##0.00") : kUnknown;

    // BasePrice is the value per m³ that valueCase found at each case's years. An Unvalued case
    // leaves its prices and values missing.
    for (std::size_t c = 0; c < 2; ++c) r.BasePrice[c] = ws_.SilviValues[c].HarvestPrice;
    // A case whose polygon could not be valued has no price to start from.
    const std::array<bool, 2> priced{!ws_.SilviValues[0].Unvalued, !ws_.SilviValues[1].Unvalued};
    std::array<std::optional<double>, 2> resultMai, volumePerHa, standVolume;
    std::array<std::optional<Money>, 2> priceAtHarvest, standValue, harvestingCost, totalRevenue, annualRevenue;
    // Both cases' increments are taken as they stand (the alternative's is
    // not rounded to money): an alternative like the base case gives the
    // base case's figures.
    resultMai[0] = r.MAI[0];
    if (maiGain) {
        // The alternative's increment is its own MAI plus the treatments' MAI gains, for example
        // 3.5 + 0.4 = 3.9.
        const double m = r.MAI[1] + maiGain->asDouble();
        if (std::isfinite(m)) resultMai[1] = m;
    }
    for (std::size_t c = 0; c < 2; ++c) {
        if (resultMai[c]) {
            // Volume per hectare is years times increment: 40 years × 3.9 = 156 m³/ha. Multiplied
            // by the area, it becomes the stand volume.
            const double vha = r.YearsToHarvest[c] * *resultMai[c];
            if (std::isfinite(vha)) volumePerHa[c] = vha;
        }
        if (volumePerHa[c]) {
            const double vol = static_cast<double>(r.Area[c]) * *volumePerHa[c];
            if (std::isfinite(vol)) standVolume[c] = vol;
        }
    }
    // The base price grows at the price increase rate from the current age to harvest. Example:
    // price 50, rate 0.02, 30 years and current age 10 give 50 × 1.02^20 ≈ 74.30.
    if (priced[0])
        priceAtHarvest[0] = tryMoney(r.BasePrice[0].asDouble() *
                                     std::pow(1.0 + p, r.YearsToHarvest[0] - r.CurrentAge[0]));
    // The alternative's price first takes the value gain, price × (1 + gain), in exact money, then
    // grows the same way. Any step that does not fit leaves the price missing.
    if (valueGain && priced[1])
        if (auto onePlus = add(Money::fromUnits(1), *valueGain))
            if (auto base = moneyProduct(r.BasePrice[1], *onePlus))
                priceAtHarvest[1] = tryMoney(base->asDouble() *
                                             std::pow(1.0 + p, r.YearsToHarvest[1] - r.CurrentAge[1]));
    for (std::size_t c = 0; c < 2; ++c) {
        if (priceAtHarvest[c] && standVolume[c])
            standValue[c] = tryMoney(priceAtHarvest[c]->asDouble() * *standVolume[c]);
        if (standVolume[c]) harvestingCost[c] = tryMoney(r.HarvestCostRate.asDouble() * *standVolume[c]);
    }
    // Only the base case adds the alternate investment income before the harvesting cost is taken
    // off.
    totalRevenue[0] = differenceOf(sumOf(standValue[0], altIncome), harvestingCost[0]);
    totalRevenue[1] = differenceOf(standValue[1], harvestingCost[1]);
    // The average is the total over the harvest age; a harvest age of 0 leaves it missing.
    for (std::size_t c = 0; c < 2; ++c)
        if (totalRevenue[c] && r.RotationAge[c] != 0)
            annualRevenue[c] = tryMoney(totalRevenue[c]->asDouble() / r.RotationAge[c]);
    for (std::size_t c = 0; c < 2; ++c) {
        // Missing figures are stored as 0; the screen shows "n/a" for them instead.
        r.ResultMAI[c] = resultMai[c].value_or(0.0);
        r.VolumePerHa[c] = volumePerHa[c].value_or(0.0);
        r.StandVolume[c] = standVolume[c].value_or(0.0);
        r.PriceAtHarvest[c] = priceAtHarvest[c].value_or(Money());
        r.StandValue[c] = standValue[c].value_or(Money());
        r.HarvestingCost[c] = harvestingCost[c].value_or(Money());
        r.TotalRevenue[c] = totalRevenue[c].value_or(Money());
        r.AnnualRevenue[c] = annualRevenue[c].value_or(Money());
    }

    auto number = [](const std::optional<double>& v, const char* format) {
        return v ? formatNumber(*v, format) : std::string(kUnknown);
    };
    auto amount = [](const std::optional<Money>& v, const char* format) {
        return v ? formatMoney(*v, format) : std::string(kUnknown);
    };
    for (std::size_t c = 0; c < 2; ++c) {
        auto& col = c == 0 ? v_.nat : v_.man;
        // Entry rows are written through show so a refused text stays; the worked-out rows are
        // simply overwritten.
        show(col[0], intText(r.RegenDelay[c]));
        show(col[1], intText(r.YearsToHarvest[c]));
        col[2].text = intText(r.RotationAge[c]);
        show(col[3], formatNumber(r.MAI[c], "0.00##"));  // typed figures with their decimals
        show(col[4], formatNumber(r.CurrentAge[c], "0"));
        col[5].text = number(resultMai[c], "0.00");
        col[6].text = number(volumePerHa[c], "#,##0.0");
        show(col[7], floatText(r.Area[c], 1));
        col[8].text = number(standVolume[c], "#,##0.0");
        col[9].text = amount(priceAtHarvest[c], "0.00");
        col[10].text = amount(standValue[c], "#,##0.00");
        col[11].text = amount(harvestingCost[c], "#,##0.00");
        col[13].text = amount(totalRevenue[c], "#,##0.00");
        col[14].text = amount(annualRevenue[c], "#,##0.00");
        // A refused entry stays marked whatever the analysis says of its box.
        for (SilviBox& b : col)
            if (!b.tip.empty()) b.colour = SilviColour::Error;
    }
    v_.nat[12].text = amount(altIncome, "#,##0.00");
    v_.man[12].text = "0.00";
    for (auto* col : {&v_.whenM, &v_.si, &v_.vol, &v_.val})
        for (SilviBox& b : *col)
            if (!b.tip.empty()) b.colour = SilviColour::Error;

    auto asDouble = [](const std::optional<Money>& m) {
        return m ? std::optional<double>(m->asDouble()) : std::nullopt;
    };
    // The five gains are the alternative's figure over the base case's, less one, for increment,
    // volume per hectare, price at harvest, total revenue and average revenue. increase[5] comes
    // from CalcNPV.
    const std::array<std::pair<std::optional<double>, std::optional<double>>, 5> gains = {{
        {resultMai[1], resultMai[0]},
        {volumePerHa[1], volumePerHa[0]},
        {asDouble(priceAtHarvest[1]), asDouble(priceAtHarvest[0])},
        {asDouble(totalRevenue[1]), asDouble(totalRevenue[0])},
        {asDouble(annualRevenue[1]), asDouble(annualRevenue[0])},
    }};
    for (std::size_t g = 0; g < gains.size(); ++g) {
        const auto x = gains[g].first && gains[g].second ? gain(*gains[g].first, *gains[g].second) : std::nullopt;
        v_.increase[g] = x ? formatNumber(*x, "0.0%") : kUnknown;
    }
    // The optionals are passed on so CalcNPV treats missing figures as missing rather than as the
    // zeros stored.
    CalcNPV(standValue, harvestingCost);
}

// Works the present values from the record alone. Every stored figure counts as known here, so one
// stored as 0 for a missing figure enters as 0.
void SilviModel::CalcNPV() {
    const SilviRec& r = s();
    CalcNPV({r.StandValue[0], r.StandValue[1]}, {r.HarvestingCost[0], r.HarvestingCost[1]});
}

void SilviModel::CalcNPV(const std::array<std::optional<Money>, 2>& standValue,
                         const std::array<std::optional<Money>, 2>& harvestingCost) {
    const SilviRec& r = s();
    // The interest index as a fraction: 50 gives 0.05.
    const double q = r.InterestIndex / 1000.0;
    auto timber = [&](std::size_t c) -> std::optional<Money> {
        auto net = differenceOf(standValue[c], harvestingCost[c]);
        if (!net) return std::nullopt;
        // The net timber value is discounted from harvest to today. Example: net 10,000, rate 0.05
        // and 20 years from current age to harvest give 10,000 / 1.05^20 ≈ 3,768.89.
        return tryMoney(net->asDouble() / std::pow(1.0 + q, r.YearsToHarvest[c] - r.CurrentAge[c]));
    };
    const auto base = timber(0);
    const auto alt = timber(1);
    std::optional<Money> invest = Money();
    for (int i = 0; i < kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        // Treatments are counted by TreatmentOn, not by the year range CalcInvestment checks.
        if (r.TreatmentOn[ii] != 1) continue;
        // Each cost is discounted from its year to the alternative's current age, then multiplied
        // by that case's area.
        const auto now = tryMoney(r.TreatmentCost[ii].asDouble() /
                                  std::pow(1.0 + q, r.TreatmentYear[ii] - r.CurrentAge[1]));
        const auto total = now ? tryMoney(now->asDouble() * static_cast<double>(r.Area[1])) : std::nullopt;
        invest = sumOf(invest, total);
    }
    // The base total is the base timber value plus the investment total. The alternative's rows 15
    // and 17 both show its timber value alone.
    const auto baseTotal = sumOf(base, invest);
    auto amount = [](const std::optional<Money>& v) {
        return v ? formatMoney(*v, "$#,##0.00") : std::string(kUnknown);
    };
    v_.nat[15].text = amount(base);
    v_.nat[16].text = amount(invest);
    v_.nat[17].text = amount(baseTotal);
    v_.man[15].text = v_.man[17].text = amount(alt);
    // The NPV gain is the alternative's value over the base total, less one.
    const auto g = alt && baseTotal ? gain(alt->asDouble(), baseTotal->asDouble()) : std::nullopt;
    v_.increase[5] = g ? formatNumber(*g, "0.0%") : kUnknown;
    // This runs last so that a refused entry or a held-out case clears what was just written.
    blankFiguresWhileRefused();
}

namespace {

// Whether the silviculture case holds a figure outside its bound (a file
// changed outside the program): its results are held out until mended.
bool silviHeldOut(const Workspace& ws) {
    for (const BoundBreach& b : projectBoundsBreaches(ws))
        if (b.holder == BreachHolder::Silviculture) return true;
    return false;
}

}  // namespace

// Clears displayed texts only; the record keeps the figures worked from the last accepted entries.
void SilviModel::blankFiguresWhileRefused() {
    // Nothing is blanked unless one of these four conditions holds.
    if (!entryRefused() && !silviHeldOut(ws_) && !caseHeldOut_[0] && !caseHeldOut_[1]) return;
    // What the form works out, never what the user types into: the rows
    // of results, a polygon case's increment, the treatments' compound
    // values and totals, and the gains.
    for (auto* col : {&v_.nat, &v_.man}) {
        for (int r : {2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) (*col)[static_cast<std::size_t>(r)].text.clear();
        SilviBox& mai = (*col)[3];
        // A locked MAI box belongs to a polygon case and shows a worked figure, so it is cleared;
        // a Custom case's typed MAI stays.
        if (mai.locked && mai.tip.empty()) mai.text.clear();
    }
    for (SilviBox& b : v_.interest) b.text.clear();
    // Index kSilviTreatments is the totals row; the treatments' own boxes hold typed figures and
    // are kept.
    for (auto* col : {&v_.si, &v_.vol, &v_.val}) (*col)[kSilviTreatments].text.clear();
    v_.increase.fill("");
}

}  // namespace bkf
