#include "bkf_prices.h"

#include <cmath>
#include <cstdio>

#include "aktext.h"
#include "bkf_bounds.h"
#include "bkf_format.h"
#include "bkf_helpers.h"

namespace bkf {

int clampAdj(int v) { return v < kPriceAdjMin ? kPriceAdjMin : v > kPriceAdjMax ? kPriceAdjMax : v; }

int highlightFor(int v) {
    switch (v) {
        case 75: return 0;
        case 150: return 1;
        case 100: return 2;
        default: return -1;
    }
}

int projectZone(const Workspace& ws) { return ws.CurProject.Interior != 0 ? 1 : 0; }

std::vector<PriceListLine> priceListLines(const Workspace& ws, int zone, int v) {
    std::vector<PriceListLine> out;
    const auto z = static_cast<std::size_t>(zone);
    for (int s = 1; s <= ws.SpeciesCount && s < static_cast<int>(ws.SpeciesTable.size()); ++s) {
        const SpeciesRec& sp = ws.SpeciesTable[static_cast<std::size_t>(s)];
        if (sp.Price[z] == Money()) continue;
        const Money p = money(sp.Price[z].asDouble() * v / 100.0);
        out.push_back({formatMoney(p, "$0.00") + "\t" + utf8FromCp1252(TrimFixStr(sp.Name)), s});
    }
    return out;
}

SpeciesPriceRec& speciesPriceRec(Workspace& ws, int species, int zone) {
    const auto i = static_cast<std::size_t>(2 * species + zone);
    if (ws.SpeciesPrices.size() <= i) ws.SpeciesPrices.resize(i + 1);
    return ws.SpeciesPrices[i];
}

const std::vector<std::string>& productChoices() {
    static const std::vector<std::string> k = {"",
                                               "Average All Products",
                                               "Select",
                                               "Peeler",
                                               "Poles",
                                               "Boom sticks",
                                               "House logs",
                                               "High grade",
                                               "Tonewood",
                                               "Large sawlogs",
                                               "Small sawlogs",
                                               "Chip n saw",
                                               "Shake/shingle",
                                               "Pulp"};
    return k;
}

PriceLineSet showPriceLines(const SpeciesPriceRec& rec) {
    PriceLineSet out;
    for (std::size_t i = 0; i < kPriceLines; ++i) {
        out[i].product = utf8FromCp1252(TrimFixStr(rec.ProductName[i]));
        out[i].percent = formatNumber(rec.Percent[i], "0");
        out[i].value = formatMoney(rec.Value[i], "0.00##");  // with the decimals it holds
    }
    return out;
}

void savePriceLines(SpeciesPriceRec& rec, const PriceLineSet& lines) {
    for (std::size_t i = 0; i < kPriceLines; ++i) {
        // The name in Windows-1252; left as shown it keeps the stored bytes
        // (checkPriceLines refuses a character Windows-1252 cannot hold, and
        // a refused name leaves the line's as it was).
        (void)storeTypedText(rec.ProductName[i], lines[i].product);
        // Whole percents and values of 4 decimals as written (checkPriceLines
        // refuses any other text first).
        rec.Percent[i] = SafeInt(lines[i].percent, kPricePercentBound.rules);
        rec.Value[i] = SafeCur(lines[i].value, kTimberPriceBound.rules);
    }
}

namespace {

// An amount of 1/10,000 units held to the range of money.
Money saturated(__int128 raw) {
    if (raw > INT64_MAX) return Money::fromRaw(INT64_MAX);
    if (raw < INT64_MIN) return Money::fromRaw(INT64_MIN);
    return Money::fromRaw(static_cast<int64_t>(raw));
}

// a / b rounded to the nearest whole number, halves to even (b > 0).
__int128 dividedHalfEven(__int128 a, __int128 b) {
    __int128 q = a / b;
    const __int128 r = a % b;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > b || (twice == b && q % 2 != 0)) q += a < 0 ? -1 : 1;
    return q;
}

}  // namespace

PriceAverage calcAverage(const SpeciesPriceRec& rec) {
    // S in 1/10,000 units, 128 bits wide: the largest price at 100 % does
    // not saturate before the division. The percents are whole numbers.
    int64_t t = 0;
    __int128 s = 0;
    for (std::size_t i = 0; i < kPriceLines; ++i) {
        t += rec.Percent[i];
        s += static_cast<__int128>(rec.Value[i].raw()) * rec.Percent[i];
    }
    if (t <= 0) return {saturated(s), static_cast<double>(t)};
    return {saturated(dividedHalfEven(s, t)), static_cast<double>(t)};
}

bool PriceLineErrors::any() const {
    for (std::size_t i = 0; i < kPriceLines; ++i)
        if (!product[i].empty() || !value[i].empty() || !percent[i].empty()) return true;
    return false;
}

PriceLineErrors checkPriceLines(const PriceLineSet& lines) {
    // The percents are relative weights: each line's lies within 0..100,
    // and their total may be anything.
    PriceLineErrors e;
    for (std::size_t i = 0; i < kPriceLines; ++i) {
        e.product[i] = fileTextFromTyped(TrimFixStr(lines[i].product), kCountedTextMax).refusal;
        e.value[i] = boundProblem(lines[i].value, kTimberPriceBound);
        e.percent[i] = boundProblem(lines[i].percent, kPricePercentBound);
    }
    return e;
}

PriceAverage storeAverage(Workspace& ws, int species, int zone) {
    const PriceAverage a = calcAverage(speciesPriceRec(ws, species, zone));
    if (species >= 0 && species < static_cast<int>(ws.SpeciesTable.size()))
        ws.SpeciesTable[static_cast<std::size_t>(species)].Price[static_cast<std::size_t>(zone)] = a.average;
    return a;
}

std::string plainNumber(double v) {
    if (v == 0.0 || !std::isfinite(v)) return "0";
    return appkit::cfmt("%.15g", v);
}

}  // namespace bkf
