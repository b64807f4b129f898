// The key table of the INI section "Economic Analysis Defaults".
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "econ_fixture.h"

using namespace econtest;

namespace {

// Later entries with the same key overwrite earlier ones, and the std::map makes two results
// compare equal whatever order the keys were written in.
std::map<std::string, std::string> AsMap(const std::vector<EconIniValue>& values) {
    std::map<std::string, std::string> m;
    for (const auto& v : values) m[v.key] = v.value;
    return m;
}

TEST(EconIni, KeysAndWordsAsTheSettingsFileHasThem) {
    EconomicSpecs e{};
    SiteGeography g{};
    e.thinning = 2;
    e.planted = 1;
    e.brush_method = 2;
    e.other_cost = 12.5f;
    // 99 differs from other_cost, so the Other Harvest Costs key can be seen to carry 12.5 and not
    // this value.
    e.other_harvest_cost = 99.0f;
    e.lumber_prices[1].price[2] = 527.0f;   // species 2, 2x8
    e.log_increases[0].price[7] = 1.5f;     // species 1, grade Y
    e.silv_costs[SILV_FERT_COST] = 250.0f;
    e.prune_flag[0] = 1;
    e.t2t_coefs[1][3] = 0.25f;
    g.region = 4;
    g.slope = 12.5f;
    const auto m = AsMap(EconomicsIniValues(e, g));
    // The key is matched exactly, trailing space included.
    EXPECT_EQ(m.at("Thinning "), "2");
    EXPECT_EQ(m.at("Regeneration"), "Planted");
    EXPECT_EQ(m.at("Brush Removal Method"), "Aerial");
    EXPECT_EQ(m.at("Misc Cost - Overhead Costs"), "12.5");
    EXPECT_EQ(m.at("Misc Cost - Other Harvest Costs"), "12.5");   // the overhead again
    // Species are numbered from 1 in keys, so index 1 is "Species 2", and price index 2 is the 2x8
    // size.
    EXPECT_EQ(m.at("Prices - Species 2 - 2x8"), "527");
    EXPECT_EQ(m.at("Increases - Species 1 - Y"), "1.5");
    // The first fertiliser slot is numbered 1 in its key, while the pruning flags below are
    // numbered from 0.
    EXPECT_EQ(m.at("Fertilization Cost 1"), "250");
    EXPECT_EQ(m.at("Pruning - Flag 0"), "1");
    // Index [1][3] is written as "13": row and column digits side by side.
    EXPECT_EQ(m.at("T2T Coefs 13"), "0.25");
    EXPECT_EQ(m.at("Region"), "4");
    EXPECT_EQ(m.at("Slope"), "12.5");
    // Only presence is checked: keys are written for slots left at their zero defaults.
    EXPECT_EQ(m.count("Labour - Fert 1"), 1u);
    EXPECT_EQ(m.count("Prices - Species 8 - Chips"), 1u);
}

TEST(EconIni, RoundTripAndRefusedValues) {
    Stand s;
    s.SetSpecies({{"FDC", 70.0f}, {"CWC", 30.0f}});
    SiteGeography g{};
    g.region = 3;
    g.district = 4;
    EconomicSpecs e{};
    SetEconomicDefaults(&e, &g, &s.rec(), 0);
    e.discount_rate = 3.3f;
    e.price_increase = 0.0125f;
    e.labour_rates[LABOUR_CT] = 0.1955f;
    const auto written = EconomicsIniValues(e, g);
    auto m = AsMap(written);

    EconomicSpecs back{};
    SiteGeography gback{};
    // The lambda holds m by reference, so the edits to m further down are what the later
    // ApplyEconomicsIniValues calls read.
    auto lookup = [&](const std::string& key) -> std::optional<std::string> {
        auto it = m.find(key);
        if (it == m.end()) return std::nullopt;
        return it->second;
    };
    ApplyEconomicsIniValues(back, gback, lookup);
    // Every keyed field comes back exactly (other_harvest_cost has no key).
    EXPECT_EQ(AsMap(EconomicsIniValues(back, gback)), m);
    EXPECT_FLOAT_EQ(+back.discount_rate, 3.3f);
    EXPECT_FLOAT_EQ(+back.price_increase, 0.0125f);
    EXPECT_EQ(+gback.district, 4);

    // Values a settings file may hold that do not fit are refused.
    m["Region"] = "12";
    m["District"] = "-1";
    m["Harvest Method"] = "9";
    m["Regeneration"] = "Sometimes";
    // A comma as the decimal mark does not parse, so 3.3 stays.
    m["Perannum Discount Rate"] = "4,5";
    m["Tree Improvement Current Species"] = "8";
    // Copies of the read-back values, so every refused key can be checked against the value it
    // left in place.
    EconomicSpecs keep = back;
    SiteGeography gkeep = gback;
    ApplyEconomicsIniValues(keep, gkeep, lookup);
    EXPECT_EQ(+gkeep.region, 3);
    EXPECT_EQ(+gkeep.district, 4);
    EXPECT_EQ(+keep.harvest_method, +back.harvest_method);
    EXPECT_EQ(+keep.planted, +back.planted);
    EXPECT_FLOAT_EQ(+keep.discount_rate, 3.3f);
    EXPECT_EQ(+keep.ti_current_species, +back.ti_current_species);

    // The key of the other harvest costs is read last into the overhead.
    m = AsMap(written);
    m["Misc Cost - Overhead Costs"] = "10";
    m["Misc Cost - Other Harvest Costs"] = "20";
    // Both keys are present: 10 is read first and 20 from the later key replaces it in other_cost.
    ApplyEconomicsIniValues(keep, gkeep, lookup);
    EXPECT_FLOAT_EQ(+keep.other_cost, 20.0f);
}

}  // namespace
