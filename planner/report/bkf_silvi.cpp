#include "bkf_silvi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_prices.h"
#include "bkf_valuation.h"

namespace bkf {

const std::array<const char*, 4> kSilviStepTitles = {
    "STEP 1 - Forest Information", "STEP 2 - Silviculture Investments", "STEP 3 - Investment Analysis",
    "STEP 4 - Net Present Value Analysis"};

const std::array<const char*, kSilviRows> kSilviRowCaptions = {
    "Regen delay till full stock", "Years to harvest after regen", "Harvest age", "MAI at harvest age",
    "Current age", "MAI at harvest age", "Vol/ha at harvest age", "Area", "Volume at harvest age",
    "Value at harvest age", "Stand value", "Harvesting cost", "Alternate investment income",
    "Total revenue (today $)", "Average revenue / year (today $)", "Net present value (today $) timber",
    "Net present value (today $) investment", "Net present value (today $) total"};

const std::array<const char*, kSilviRows> kSilviRowUnits = {
    "(yrs)", "(yrs)", "(yrs)", "(m\u00B3/ha/yr)", "(yrs)", "(m\u00B3/ha/yr)", "(m\u00B3/ha)", "(ha)", "(m\u00B3)",
    "($/m\u00B3)", "($)", "($)", "($)", "($)", "($)", "($)", "($)", "($)"};

const std::array<const char*, kSilviTreatments> kSilviTreatmentCaptions = {
    "Survey", "Site prep.", "Plant (GROVA)", "Manual brush", "Chemical brush", "Spacing (GROVA)",
    "Pruning", "Fertilize", "Other"};

const std::array<const char*, 7> kSilviColumnHeadings = {
    "Investment (Today $)", "Year", "Compound value", "Cost", "MAI +", "Value +", "Totals"};

// ---------------------------------------------------------------- money steps

std::optional<Money> tryMoney(double amount) {
    if (!std::isfinite(amount)) return std::nullopt;
    const double scaled = std::nearbyint(amount * static_cast<double>(Money::kScale));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) return std::nullopt;
    return Money::fromRaw(static_cast<int64_t>(scaled));
}

std::optional<Money> moneyProduct(Money a, Money b) {
    const __int128 p = static_cast<__int128>(a.raw()) * b.raw();
    const __int128 k = Money::kScale;
    __int128 q = p / k;
    const __int128 r = p % k;
    // Round the quotient to nearest, halves to even.
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > k || (twice == k && (q % 2) != 0)) q += (p < 0 ? -1 : 1);
    if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
    return Money::fromRaw(static_cast<int64_t>(q));
}

namespace {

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
// Adds x to acc; false (acc unchanged) on overflow.
bool addTo(Money& acc, Money x) {
    auto r = add(acc, x);
    if (r) acc = *r;
    return r.has_value();
}
int16_t clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
// a / b - 1 for a percent gain; nothing when b is 0 or the result is not finite.
std::optional<double> gain(double a, double b) {
    if (b == 0.0) return std::nullopt;
    const double r = a / b - 1.0;
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}
std::string intText(int v) { return std::to_string(v); }

} // namespace

std::string SilviView::yieldText(int c) const {
    const auto& items = yieldItems[static_cast<std::size_t>(c)];
    const int sel = yieldSel[static_cast<std::size_t>(c)];
    if (sel < 0 || sel >= static_cast<int>(items.size())) return "";
    return items[static_cast<std::size_t>(sel)].text;
}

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
    v_.costEnabled.fill(true);
    v_.increase.fill("0.0%");
}

bool SilviModel::polygonExists(int p) const {
    const auto i = static_cast<std::size_t>(p);
    return p >= 1 && p <= ws_.PolyCount && i < ws_.Polygons.size() && i < ws_.PolyCurve.size() &&
           i < ws_.PolyHarvCost.size();
}

void SilviModel::fillLists() {
    for (int c = 0; c < 2; ++c) {
        auto& items = v_.yieldItems[static_cast<std::size_t>(c)];
        items.clear();
        items.push_back({"Custom", -1});
        for (int p = 1; polygonExists(p); ++p) {
            const PolygonRec& poly = ws_.Polygons[static_cast<std::size_t>(p)];
            const int t = std::abs(poly.ManagementType);
            if (c == 0 ? (t >= 2 && t <= 4) : t == 3) items.push_back({utf8FromCp1252(poly.Name.trimmed()), p});
        }
        v_.yieldSel[static_cast<std::size_t>(c)] = -1;
    }
}

void SilviModel::load() {
    fillLists();
    ShowSilviInfo();
}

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
    ready_ = false;
    v_.harv = formatMoney(s().HarvestCostRate, "0.00");
    selectYield(0);
    selectYield(1);
    // Indexes and flags from a file are held to their lists' ranges.
    clickAdvanced(s().Advanced != 0);
    chooseRate(0, std::clamp<int>(s().PriceIncreaseIndex, 0, 100));
    chooseRate(1, std::clamp<int>(s().InterestIndex, 0, 100));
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
    if (p >= 1 && ready_ && polygonExists(p)) {
        const auto pi = static_cast<std::size_t>(p);
        const PolygonRec& poly = ws_.Polygons[pi];
        const YieldCurveRec& curve = ws_.PolyCurve[pi];
        const bool cruised = std::abs(poly.ManagementType) == 4;
        r.Area[ci] = poly.AreaHa;
        r.RegenDelay[ci] = (std::abs(poly.ManagementType) == 3 && poly.Regeneration == 2) ? 0 : 10;
        r.YearsToHarvest[ci] = static_cast<int16_t>(culminationAge(poly, curve));
        r.CurrentAge[ci] = 0;
        r.RotationAge[ci] = clamp16(r.RegenDelay[ci] + r.YearsToHarvest[ci]);
        valueCase(c);
        // A cruised curve's increment is the yearly rise, not the mean:
        // its mean at the harvest age is read from the curve.
        r.MAI[ci] = cruised ? YieldAtAge(curve, 6, kCruisedCulminationAge) / kCruisedCulminationAge
                            : static_cast<double>(curve.CulmMAI);
    }
    SetCaseCustom(c, p == -1 || p == 0);
    CalcInvestment();
}

void SilviModel::valueCase(int c) {
    const auto ci = static_cast<std::size_t>(c);
    const int p = s().PolyIndex[ci];
    if (!polygonExists(p)) return;
    const auto pi = static_cast<std::size_t>(p);
    // Valued on a copy: the polygon's own harvesting costs stay as they are
    // for its own harvest age.
    const HarvCostRec kept = ws_.PolyHarvCost[pi];
    ws_.SilviValues[ci] = CalcPolygonValues(ws_, p, s().YearsToHarvest[ci]);
    ws_.PolyHarvCost[pi] = kept;
}

void SilviModel::SetCaseCustom(int c, bool custom) {
    auto& col = c == 0 ? v_.nat : v_.man;
    for (int r : {3, 7}) {
        SilviBox& b = col[static_cast<std::size_t>(r)];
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
    if (!custom && polygonExists(q)) {
        const PolygonRec& poly = ws_.Polygons[static_cast<std::size_t>(q)];
        setCheck(2, poly.Regeneration == 2);
        setCheck(5, poly.Thin == 1);
        RefreshTreatment(2);
        RefreshTreatment(5);
    }
}

void SilviModel::setCheck(int i, bool on) { v_.costChecked[static_cast<std::size_t>(i)] = on; }

void SilviModel::caseLostFocus(int c, int r, const std::string& text) {
    if (c < 0 || c > 1 || r < 0 || r >= kSilviRows) return;
    const auto ci = static_cast<std::size_t>(c);
    SilviBox& box = (c == 0 ? v_.nat : v_.man)[static_cast<std::size_t>(r)];
    box.text = text;
    if (box.locked) return;
    SilviRec& rec = s();
    switch (r) {
    case 0: rec.RegenDelay[ci] = SafeInt(text); UpdateCaseYield(c); break;
    case 1: rec.YearsToHarvest[ci] = SafeInt(text); UpdateCaseYield(c); break;
    case 4: rec.CurrentAge[ci] = SafeInt(text); UpdateCaseYield(c); break;
    case 3: rec.MAI[ci] = SafeCurViaDbl(text).toDouble(); break;
    case 7: rec.Area[ci] = static_cast<float>(SafeCurViaDbl(text).toDouble()); break;
    default: break;
    }
    CalcInvestment();
}

void SilviModel::UpdateCaseYield(int c) {
    const auto ci = static_cast<std::size_t>(c);
    SilviRec& r = s();
    if (r.CurrentAge[ci] > r.YearsToHarvest[ci]) r.YearsToHarvest[ci] = r.CurrentAge[ci];
    r.RotationAge[ci] = clamp16(r.RegenDelay[ci] + r.YearsToHarvest[ci]);
    const int p = r.PolyIndex[ci];
    // Index 0 reads the empty curve 0; a number that names no polygon any
    // more keeps the MAI as a Custom case would.
    if (p != -1 && p >= 0 && p <= ws_.PolyCount && static_cast<std::size_t>(p) < ws_.PolyCurve.size()) {
        const int y = r.YearsToHarvest[ci];
        r.MAI[ci] = y == 0 ? 0.0 : YieldAtAge(ws_.PolyCurve[static_cast<std::size_t>(p)], 6, y) / y;
        // The value per m3 is that of the new harvest age.
        if (p >= 1 && polygonExists(p)) valueCase(c);
    }
    for (int i = 0; i < kSilviTreatments; ++i) RefreshTreatment(i);
}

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
        b.colour = colour;
        b.text.clear();
    }
    if (on) {
        v_.si[ii].text = formatMoney(r.TreatmentCost[ii], "0");
        v_.vol[ii].text = v_.vol[ii].enabled ? formatMoney(r.MAIGain[ii], "0.00") : "GROVA";
        v_.val[ii].text = formatMoney(r.ValueGain[ii], "0");
        v_.whenM[ii].text = formatNumber(r.TreatmentYear[ii], "0");
    }
    s().TreatmentOn[ii] = on ? 1 : 0;
    CalcCompound(i);
    CalcInvestment();
}

void SilviModel::CalcCompound(int i) {
    if (i < 0 || i >= kSilviTreatments) return;
    const auto ii = static_cast<std::size_t>(i);
    SilviRec& r = s();
    const int n = r.YearsToHarvest[0] - r.TreatmentYear[ii];
    const auto m = tryMoney(r.TreatmentCost[ii].toDouble() * std::pow(1.0 + r.InterestIndex / 1000.0, n));
    if (!m) return;
    r.CompoundCost[ii] = *m;
    v_.interest[ii].text = v_.costChecked[ii] && n > 0 ? formatMoney(*m, "$#,##0.00") : "";
}

void SilviModel::chooseRate(int k, int listIndex) {
    if (k < 0 || k > 1 || listIndex < 0 || listIndex > 100) return;
    v_.rateSel[static_cast<std::size_t>(k)] = listIndex;
    if (k == 0) {
        s().PriceIncreaseIndex = static_cast<int16_t>(listIndex);
    } else {
        s().InterestIndex = static_cast<int16_t>(listIndex);
        for (int i = 0; i < kSilviTreatments; ++i) CalcCompound(i);
    }
    CalcInvestment();
}

void SilviModel::clickCost(int i, bool checked) {
    if (i < 0 || i >= kSilviTreatments || !v_.costEnabled[static_cast<std::size_t>(i)]) return;
    setCheck(i, checked);
    RefreshTreatment(i);
}

void SilviModel::clickAdvanced(bool checked) {
    v_.advanced = checked;
    s().Advanced = checked ? 1 : 0;
    for (int i = 0; i <= kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        v_.interest[ii].visible = v_.vol[ii].visible = v_.val[ii].visible = checked;
    }
}

void SilviModel::treatmentLostFocus(TreatmentField f, int i, const std::string& text) {
    if (i < 0 || i > kSilviTreatments) return;
    const auto ii = static_cast<std::size_t>(i);
    SilviRec& r = s();
    auto& col = f == TreatmentField::Year ? v_.whenM
              : f == TreatmentField::Cost ? v_.si
              : f == TreatmentField::MAIGain ? v_.vol : v_.val;
    SilviBox& box = col[ii];
    box.text = text;
    const bool store = !box.locked && i < kSilviTreatments;
    switch (f) {
    case TreatmentField::Year:
        if (store) {
            r.TreatmentYear[ii] = SafeInt(text);
            box.text = formatNumber(r.TreatmentYear[ii], "0");
        }
        RefreshTreatment(i);
        break;
    case TreatmentField::Cost:
        if (store) r.TreatmentCost[ii] = SafeCur(text);
        if (i < kSilviTreatments) RefreshTreatment(i);
        else CalcInvestment();
        break;
    case TreatmentField::MAIGain:
        if (store) r.MAIGain[ii] = SafeCur(text);
        CalcInvestment();
        break;
    case TreatmentField::ValueGain:
        if (store) r.ValueGain[ii] = SafeCur(text);
        CalcInvestment();
        break;
    }
}

void SilviModel::harvLostFocus(const std::string& text) {
    v_.harv = text;
    s().HarvestCostRate = SafeCur(text);
    CalcInvestment();
}

void SilviModel::CalcInvestment() {
    if (!ready_) return;
    SilviRec& r = s();
    // The compound values follow the base case's harvest and the interest
    // rate wherever they changed (choosing the base polygon included).
    for (int i = 0; i < kSilviTreatments; ++i) CalcCompound(i);
    const double p = r.PriceIncreaseIndex / 1000.0;

    Money costTotal;
    r.TotalMAIGain = r.TotalValueGain = r.TotalCompound = Money();
    for (int i = 0; i < kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (!v_.costChecked[ii]) {
            v_.whenM[ii].colour = v_.val[ii].colour;
            continue;
        }
        const int year = r.TreatmentYear[ii];
        if (year < r.CurrentAge[1] || year > r.YearsToHarvest[1]) {
            v_.whenM[ii].colour = SilviColour::Error;
            continue;
        }
        addTo(costTotal, r.TreatmentCost[ii]);
        addTo(r.TotalCompound, r.CompoundCost[ii]);
        addTo(r.TotalMAIGain, r.MAIGain[ii]);
        if (auto g = tryMoney(r.ValueGain[ii].toDouble() / 100.0)) addTo(r.TotalValueGain, *g);
        v_.whenM[ii].colour = v_.val[ii].colour;
    }
    if (auto m = tryMoney(r.TotalCompound.toDouble() * static_cast<double>(r.Area[1]))) r.AltIncome = *m;
    v_.man[7].colour = r.Area[0] != r.Area[1] ? SilviColour::Error : v_.man[6].colour;

    v_.si[9].text = plainNumber(costTotal.toDouble());
    v_.val[9].text = formatMoney(r.TotalValueGain, "0.0%");
    v_.vol[9].text = formatMoney(r.TotalMAIGain, "0.00");
    v_.interest[9].text = formatMoney(r.TotalCompound, "#,##0.00");

    for (std::size_t c = 0; c < 2; ++c) r.BasePrice[c] = ws_.SilviValues[c].HarvestPrice;
    r.ResultMAI[0] = r.MAI[0];
    if (auto m = tryMoney(r.MAI[1]))
        if (auto sum = add(*m, r.TotalMAIGain)) r.ResultMAI[1] = sum->toDouble();
    for (std::size_t c = 0; c < 2; ++c) {
        const double vha = r.YearsToHarvest[c] * r.ResultMAI[c];
        if (std::isfinite(vha)) r.VolumePerHa[c] = vha;
        const double vol = static_cast<double>(r.Area[c]) * r.VolumePerHa[c];
        if (std::isfinite(vol)) r.StandVolume[c] = vol;
    }
    if (auto m = tryMoney(r.BasePrice[0].toDouble() * std::pow(1.0 + p, r.YearsToHarvest[0] - r.CurrentAge[0])))
        r.PriceAtHarvest[0] = *m;
    if (auto onePlus = add(Money::fromUnits(1), r.TotalValueGain))
        if (auto base = moneyProduct(r.BasePrice[1], *onePlus))
            if (auto m = tryMoney(base->toDouble() * std::pow(1.0 + p, r.YearsToHarvest[1] - r.CurrentAge[1])))
                r.PriceAtHarvest[1] = *m;
    for (std::size_t c = 0; c < 2; ++c) {
        if (auto m = tryMoney(r.PriceAtHarvest[c].toDouble() * r.StandVolume[c])) r.StandValue[c] = *m;
        if (auto m = tryMoney(r.HarvestCostRate.toDouble() * r.StandVolume[c])) r.HarvestingCost[c] = *m;
    }
    if (auto a = add(r.StandValue[0], r.AltIncome))
        if (auto t = sub(*a, r.HarvestingCost[0])) r.TotalRevenue[0] = *t;
    if (auto t = sub(r.StandValue[1], r.HarvestingCost[1])) r.TotalRevenue[1] = *t;
    for (std::size_t c = 0; c < 2; ++c)
        if (r.RotationAge[c] != 0)
            if (auto m = tryMoney(r.TotalRevenue[c].toDouble() / r.RotationAge[c])) r.AnnualRevenue[c] = *m;

    for (std::size_t c = 0; c < 2; ++c) {
        auto& col = c == 0 ? v_.nat : v_.man;
        col[0].text = intText(r.RegenDelay[c]);
        col[1].text = intText(r.YearsToHarvest[c]);
        col[2].text = intText(r.RotationAge[c]);
        col[3].text = formatNumber(r.MAI[c], "0.00");
        col[4].text = formatNumber(r.CurrentAge[c], "0");
        col[5].text = formatNumber(r.ResultMAI[c], "0.00");
        col[6].text = formatNumber(r.VolumePerHa[c], "#,##0.0");
        col[7].text = formatNumber(static_cast<double>(r.Area[c]), "0.0");
        col[8].text = formatNumber(r.StandVolume[c], "#,##0.0");
        col[9].text = formatMoney(r.PriceAtHarvest[c], "0.00");
        col[10].text = formatMoney(r.StandValue[c], "#,##0.00");
        col[11].text = formatMoney(r.HarvestingCost[c], "#,##0.00");
        col[13].text = formatMoney(r.TotalRevenue[c], "#,##0.00");
        col[14].text = formatMoney(r.AnnualRevenue[c], "#,##0.00");
    }
    v_.nat[12].text = formatMoney(r.AltIncome, "#,##0.00");
    v_.man[12].text = "0.00";

    const std::array<std::pair<double, double>, 5> gains = {{
        {r.ResultMAI[1], r.ResultMAI[0]},
        {r.VolumePerHa[1], r.VolumePerHa[0]},
        {r.PriceAtHarvest[1].toDouble(), r.PriceAtHarvest[0].toDouble()},
        {r.TotalRevenue[1].toDouble(), r.TotalRevenue[0].toDouble()},
        {r.AnnualRevenue[1].toDouble(), r.AnnualRevenue[0].toDouble()},
    }};
    for (std::size_t g = 0; g < gains.size(); ++g)
        if (auto x = gain(gains[g].first, gains[g].second)) v_.increase[g] = formatNumber(*x, "0.0%");
    CalcNPV();
}

void SilviModel::CalcNPV() {
    const SilviRec& r = s();
    const double q = r.InterestIndex / 1000.0;
    auto timber = [&](std::size_t c) -> std::optional<Money> {
        auto net = sub(r.StandValue[c], r.HarvestingCost[c]);
        if (!net) return std::nullopt;
        return tryMoney(net->toDouble() / std::pow(1.0 + q, r.YearsToHarvest[c] - r.CurrentAge[c]));
    };
    const auto base = timber(0);
    if (!base) return;
    const auto alt = timber(1);
    if (!alt) return;
    Money invest;
    for (int i = 0; i < kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (r.TreatmentOn[ii] != 1) continue;
        const auto now = tryMoney(r.TreatmentCost[ii].toDouble() / std::pow(1.0 + q, r.TreatmentYear[ii] - r.CurrentAge[1]));
        if (!now) return;
        const auto total = tryMoney(now->toDouble() * static_cast<double>(r.Area[1]));
        if (!total || !addTo(invest, *total)) return;
    }
    const auto baseTotal = add(*base, invest);
    if (!baseTotal) return;
    v_.nat[15].text = formatMoney(*base, "$#,##0.00");
    v_.nat[16].text = formatMoney(invest, "$#,##0.00");
    v_.nat[17].text = formatMoney(*baseTotal, "$#,##0.00");
    v_.man[15].text = v_.man[17].text = formatMoney(*alt, "$#,##0.00");
    if (auto g = gain(alt->toDouble(), baseTotal->toDouble())) v_.increase[5] = formatNumber(*g, "0.0%");
}

} // namespace bkf
