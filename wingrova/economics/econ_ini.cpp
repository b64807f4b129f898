// The keys of the INI section "Economic Analysis Defaults": each saved
// field of EconomicSpecs and SiteGeography with its key, as value texts in
// the C locale. The settings file itself is read and written by its owner.
#include <charconv>
#include <cstddef>
#include <cstring>

#include "econ_internal.h"

using namespace wgecon;

namespace {

// How an entry's bytes are held. F32 is a 4-byte float and I16 a 16-bit integer, both written as
// numbers. Regeneration and BrushMethod are also 16-bit integers, but they are written as words.
enum class Kind { F32, I16, Regeneration, BrushMethod };

// One INI key bound to a field. The field is found as a byte offset into either EconomicSpecs or
// SiteGeography, so a single table drives both writing and reading.
struct Entry {
    std::string key;
    Kind kind;
    bool geo;          // a field of SiteGeography
    // Byte offset from the start of the struct that geo selects. For an array element it already
    // includes the index times the element size.
    size_t offset;
    // The defaults lo = 0 and hi = -1 give lo > hi, which means no range check. Only I16 entries
    // are checked, and only when values are applied.
    int lo = 0, hi = -1;   // allowed range of an I16 when lo <= hi
};

// Values are produced and applied in the order of this list. When two entries share an offset, the
// later one wins on reading.
std::vector<Entry> BuildEntries() {
    std::vector<Entry> e;
    // Adds an unchecked float field of EconomicSpecs.
    auto f = [&](const std::string& key, size_t off) { e.push_back({key, Kind::F32, false, off}); };
    // Adds a 16-bit field of EconomicSpecs. The range is optional and is enforced only when it is
    // given.
    auto i = [&](const std::string& key, size_t off, int lo = 0, int hi = -1) {
        e.push_back({key, Kind::I16, false, off, lo, hi});
    };
    auto num = [](const char* pattern, int v) { return CFormat(pattern, v); };
    // Strides for stepping through float and int16_t arrays. For example, the third pruning year
    // is at OFF(prune_age) + 4 * 2 = OFF(prune_age) + 8.
    constexpr size_t F = sizeof(float), S = sizeof(int16_t);
#define OFF(field) offsetof(EconomicSpecs, field)
    // The geography fields come first and set geo to true, so their offsets are taken from
    // SiteGeography rather than EconomicSpecs.
    e.push_back({"Region", Kind::I16, true, offsetof(SiteGeography, region), 0, ECON_REGIONS - 1});
    e.push_back({"District", Kind::I16, true, offsetof(SiteGeography, district), 0, ECON_DISTRICTS - 1});
    e.push_back({"BGC Zone", Kind::I16, true, offsetof(SiteGeography, bgc_zone), 0, 13});
    e.push_back({"Slope", Kind::F32, true, offsetof(SiteGeography, slope)});
    f("Distance to Support Centre", OFF(dist_ss));
    f("Perannum Discount Rate", OFF(discount_rate));
    f("Price Increase", OFF(price_increase));
    f("Cost Increase", OFF(cost_increase));
    f("Increase Duration", OFF(inc_duration));
    f("Analysis Base Age", OFF(base_age));
    i("Use PCT Age", OFF(use_pct_age));
    f("Site Survey Cost", OFF(survey_cost));
    f("Pre-commercial Thinning Cost", OFF(pct_cost));
    f("Pre-commercial Thinning Equation", OFF(pct_equation));
    f("Site Preparation Cost", OFF(prep_cost));
    f("Site Planting Cost", OFF(plant_cost));
    // Stored as a 16-bit flag but saved as the word Planted or Natural.
    e.push_back({"Regeneration", Kind::Regeneration, false, OFF(planted)});
    // The key text, including its trailing space, is what the lookup is asked for. Values outside
    // 0..2 are refused on reading.
    i("Thinning ", OFF(thinning), 0, 2);
    f("Thin To", OFF(thin_to));
    f("Height During Thinning", OFF(thin_height));
    i("Brush Removal", OFF(brush_flag));
    f("Brush Removal Age", OFF(brush_age));
    e.push_back({"Brush Removal Method", Kind::BrushMethod, false, OFF(brush_method)});
    f("Brush Removal Cost - Manual", OFF(man_brush_cost));
    f("Brush Removal Cost - Chemical", OFF(chem_brush_cost));
    f("Brush Removal Cost - Chemical Aerial", OFF(chema_brush_cost));
    f("Regeneration Distavg Flag", OFF(regen_distavg));
    // The pruning keys count from 0, giving "Pruning - Flag 0" to "Pruning - Flag 2". The last of
    // these sits at OFF(prune_flag) + 4.
    for (int k = 0; k < 3; ++k) i(num("Pruning - Flag %d", k), OFF(prune_flag) + S * k);
    for (int k = 0; k < 3; ++k) f(num("Pruning - Year %d", k), OFF(prune_age) + F * k);
    for (int k = 0; k < 3; ++k) i(num("Pruning - Cost Use %d", k), OFF(prune_cost_use) + S * k);
    static const char* const kSilv[] = {"Pruning - Fixed Cost %d", "Pruning - Hourly Cost %d",
                                        "Pruning - Trees/Ha %d", "Pruning - Trees/Hr %d", "Pruning - Cost %d"};
    // silv_costs starts with five groups of three lifts, and lift k of group g is at index 3g + k.
    // For example, "Pruning - Trees/Hr 1" has g = 3 and k = 1, so index 10 and byte offset 40.
    for (int g = 0; g < 5; ++g)
        for (int k = 0; k < 3; ++k) f(num(kSilv[g], k), OFF(silv_costs) + F * (3 * g + k));
    // The fertilization keys count from 1, so "Fertilization Cost 1" maps to
    // silv_costs[SILV_FERT_COST].
    for (int k = 0; k < 5; ++k) f(num("Fertilization Cost %d", k + 1), OFF(silv_costs) + F * (SILV_FERT_COST + k));
    f("Tree Improvement Cost", OFF(silv_costs) + F * SILV_TREE_IMPROVEMENT);
    // Each of the eight species rows contributes a flag and a cost. Each field's offset is the
    // row's base plus the field's offset inside TreeImprovementRow, and the keys number the
    // species from 1.
    for (int j = 0; j < 8; ++j) {
        const size_t row = OFF(ti_species) + sizeof(TreeImprovementRow) * j;
        i(num("Tree Improvement Flag - Species %d", j + 1), row + offsetof(TreeImprovementRow, flag));
        f(num("Tree Improvement Cost - Species %d", j + 1), row + offsetof(TreeImprovementRow, cost));
    }
    i("Tree Improvement Current Species", OFF(ti_current_species), 0, ECON_MAX_SPECIES - 1);
    i("Harvest Method", OFF(harvest_method), 0, 4);
    f("Total Volume", OFF(tot_volume));
    f("Tree Volume", OFF(tree_volume));
    // A 5 by 6 block stored row by row. The two digits are joined without a separator, so m = 2
    // and k = 5 gives the key "T2T Coefs 25" at index 17.
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 6; ++k) f(CFormat("T2T Coefs %d%d", m, k), OFF(t2t_coefs) + F * (6 * m + k));
    f("T2T Cost", OFF(t2t_cost));
    i("T2T CT_Type", OFF(t2tct_type));
    f("T2T CT_Constant", OFF(t2tct_constant));
    f("T2T CT_VolRem", OFF(t2tct_volrem));
    f("T2T CT_VPT", OFF(t2tct_vpt));
    f("T2T CT_Mult", OFF(t2tct_multiplier));
    i("Haul Costs Equation", OFF(hcost_method), 0, 2);
    f("Haul Distance", OFF(haul_distance));
    f("Haul Costs - Tow/Barge Cost", OFF(tb_cost));
    i("Haul Costs - Coastal Towing", OFF(use_towbarge));
    f("Haul Costs - Interior Cycle Time", OFF(haul_time));
    f("Haul Costs - Interior Transport Cost", OFF(interior_tow_cost));
    i("Haul Costs - Interior Towing", OFF(interior_towing));
    i("Haul Costs - On Highway", OFF(on_highway));
    f("Haul Costs - Constant Cost", OFF(haul_constant));
    f("Haul Costs - Cost", OFF(haul_cost));
    f("Misc Cost - Development Costs", OFF(devel_cost));
    f("Misc Cost - C.T. Development Percent", OFF(ctdevel_percent));
    f("Misc Cost - Overhead Costs", OFF(other_cost));
    // Kept for older settings files: the overhead is also written under the
    // key of the other harvest costs and read back from it, last.
    f("Misc Cost - Other Harvest Costs", OFF(other_cost));
    f("Misc Cost - Annual Costs", OFF(annual_cost));
    f("Misc Cost - Other Treatment Costs", OFF(other_treat_cost));
    f("Misc Cost - Other Treatment Costs Age", OFF(other_treat_age));
    i("Mill Cost - Equation", OFF(mill_method));
    f("Mill Cost - Stand Lumber Recovery Factor", OFF(lrf));
    // The age row has to name an output row, from 0 to OUTPUT_ROWS - 1.
    i("Mill Cost - Stand Lumber Recovery Factor Age", OFF(lrf_row), 0, OUTPUT_ROWS - 1);
    f("Mill Cost - Constant Cost", OFF(mill_constant_cost));
    f("Mill Capital Cost", OFF(mill_cap_cost));
    f("Mill Coastal Additive Cost", OFF(mill_add_cost));
    f("Mill Coastal Additive Cost Check", OFF(mill_add_check));
    f("Mill Cost - Summary Cost", OFF(mill_cost));
    i("Financial Analysis", OFF(financial));
    f("Financial Analysis - Property Value", OFF(property_value));
    f("Financial Analysis - Mill Rate", OFF(mill_rate));
    i("Financial Analysis - Include Tax", OFF(include_tax));
    i("Labour Flag", OFF(labour_flag));
    f("Labour - Total Area", OFF(total_area));
    f("Labour - Survey", OFF(lr_survey));
    f("Labour - Site Prep", OFF(lr_site_prep));
    i("Labour - Planting Use", OFF(lr_planting_use));
    f("Labour - Planting", OFF(lr_planting));
    i("Labour - PCT Type", OFF(lr_pct_type));
    i("Labour - PCT Use", OFF(lr_pct_use));
    f("Labour - PCT", OFF(lr_pct));
    f("Labour - Brush Removal", OFF(lr_brush_removal));
    i("Labour - Brush Use", OFF(lr_brush_use));
    i("Labour - Chemical Method", OFF(lr_chemical_method), 0, 2);
    f("Labour - Brushing", OFF(lr_brushing));
    for (int k = 0; k < 3; ++k) i(num("Pruning - Labour Use %d", k), OFF(prune_labour_use) + S * k);
    // The pruning work hours and jobs are stored as three consecutive slots each in labour_rates,
    // starting at their named base index.
    for (int k = 0; k < 3; ++k) f(num("Pruning - Work Hours %d", k), OFF(labour_rates) + F * (LABOUR_PRUNE_HOURS + k));
    for (int k = 0; k < 3; ++k) f(num("Pruning - Jobs %d", k), OFF(labour_rates) + F * (LABOUR_PRUNE_JOBS + k));
    f("Labour - Harvesting", OFF(labour_rates) + F * LABOUR_HARVESTING);
    f("Labour - CT", OFF(labour_rates) + F * LABOUR_CT);
    f("Labour - CT Manufacturing", OFF(labour_rates) + F * LABOUR_CT_MANUFACTURING);
    f("Labour - Manufacturing", OFF(labour_rates) + F * LABOUR_MANUFACTURING);
    for (int k = 0; k < 5; ++k) f(num("Labour - Fert %d", k + 1), OFF(labour_rates) + F * (LABOUR_FERT + k));
    f("Labour - Other", OFF(labour_rates) + F * LABOUR_OTHER);
    f("Labour - OtherAge", OFF(labour_rates) + F * LABOUR_OTHER_AGE);
    i("Sensitivity Analysis", OFF(sensitivity));
    // Each of the eight characters, in order, becomes the key suffix of the log grade price at the
    // same index.
    static const char kGrades[] = "DFHIJUXY";
    // Both passes use identical layouts. The first letter of the block name decides whether the
    // price tables or the increase tables are addressed.
    for (const char* block : {"Prices", "Increases"}) {
        const bool prices = block[0] == 'P';
        for (int j = 0; j < 8; ++j) {
            // This offset points at price[0] of lumber row j. Indexes 0..3 are keyed 2x4, 2x6, 2x8
            // and 2x10 (4 + 2k), and index 4 is the chips value.
            const size_t lumber = (prices ? OFF(lumber_prices) : OFF(lumber_increases)) + sizeof(LumberPriceRow) * j +
                                  offsetof(LumberPriceRow, price);
            for (int k = 0; k < 4; ++k)
                f(CFormat("%s - Species %d - 2x%d", block, j + 1, 4 + 2 * k), lumber + F * k);
            f(CFormat("%s - Species %d - Chips", block, j + 1), lumber + F * 4);
            const size_t log = (prices ? OFF(log_prices) : OFF(log_increases)) + sizeof(LogPriceRow) * j +
                               offsetof(LogPriceRow, price);
            // Eight log grade values, from price[0] to price[7] of log row j.
            for (int g = 0; g < 8; ++g) f(CFormat("%s - Species %d - %c", block, j + 1, kGrades[g]), log + F * g);
        }
    }
#undef OFF
    return e;
}

// The table is built on the first call only. C++11 makes this initialization of a function-local
// static thread-safe.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = BuildEntries();
    return entries;
}

// Chooses the base struct by the geo flag and returns the address of the field. The caller copies
// bytes through it with memcpy.
char* Bytes(EconomicSpecs& es, SiteGeography& geo, const Entry& e) {
    return (e.geo ? reinterpret_cast<char*>(&geo) : reinterpret_cast<char*>(&es)) + e.offset;
}

// to_chars with no format gives the shortest text that reads back to the same float, independent
// of the locale. For example, 0.1f gives "0.1".
std::string FloatText(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, r.ptr);
}

// Spaces and tabs are removed from both ends. A carriage return is also removed from the end, so
// lines from files with CRLF endings still parse exactly.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// The inputs are copied because Bytes needs non-const references, so the caller's structs are left
// untouched. One value is produced for each entry, in table order, and the shared overhead offset
// appears under both of its keys.
std::vector<EconIniValue> EconomicsIniValues(const EconomicSpecs& es_in, const SiteGeography& geo_in) {
    EconomicSpecs es = es_in;
    SiteGeography geo = geo_in;
    std::vector<EconIniValue> values;
    for (const Entry& e : Entries()) {
        const char* p = Bytes(es, geo, e);
        std::string text;
        switch (e.kind) {
        case Kind::F32: {
            float v;
            // Reads through memcpy so that no float is accessed through a misaligned or
            // differently typed pointer.
            std::memcpy(&v, p, sizeof(v));
            text = FloatText(v);
            break;
        }
        case Kind::I16: {
            int16_t v;
            std::memcpy(&v, p, sizeof(v));
            text = std::to_string(v);
            break;
        }
        case Kind::Regeneration: {
            int16_t v;
            std::memcpy(&v, p, sizeof(v));
            // Any nonzero value prints as Planted, which reads back as 1, so a stored 2 becomes 1
            // after a round trip.
            text = v ? "Planted" : "Natural";
            break;
        }
        case Kind::BrushMethod: {
            int16_t v;
            std::memcpy(&v, p, sizeof(v));
            // Values other than 1 and 2 print as Manual, which reads back as 0.
            text = v == 1 ? "Chemical" : (v == 2 ? "Aerial" : "Manual");
            break;
        }
        }
        values.push_back({e.key, text});
    }
    return values;
}

// For each entry, the key is looked up. When the key is missing or the text does not parse, the
// field keeps its current value. The return value is the number of fields written, so an entry for
// an offset that two keys share can count twice.
int ApplyEconomicsIniValues(EconomicSpecs& es, SiteGeography& geo,
                            const std::function<std::optional<std::string>(const std::string&)>& lookup) {
    int set = 0;
    for (const Entry& e : Entries()) {
        const std::optional<std::string> found = lookup(e.key);
        if (!found) continue;
        const std::string_view text = Trim(*found);
        char* p = Bytes(es, geo, e);
        switch (e.kind) {
        case Kind::F32: {
            float v = 0.0f;
            // Parses in the C locale with '.' as the decimal point. A leading '+' or leading
            // whitespace is not accepted.
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole trimmed text must be consumed. "1.5x" fails, an empty text fails, and a
            // float that is out of range reports an error, so all of these are skipped.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size()) continue;
            std::memcpy(p, &v, sizeof(v));
            break;
        }
        case Kind::I16: {
            int v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // Parsing into an int first lets values such as "40000" parse and then be refused,
            // instead of wrapping when narrowed to 16 bits.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < -32768 || v > 32767) continue;
            // For example, 3 for "Thinning " is skipped because its range is 0..2, and the field
            // keeps its old value.
            if (e.lo <= e.hi && (v < e.lo || v > e.hi)) continue;
            const int16_t s = static_cast<int16_t>(v);
            std::memcpy(p, &s, sizeof(s));
            break;
        }
        case Kind::Regeneration: {
            int16_t s;
            // The matches are exact and case-sensitive, so "planted" is refused.
            if (text == "Planted") s = 1;
            else if (text == "Natural") s = 0;
            else continue;
            std::memcpy(p, &s, sizeof(s));
            break;
        }
        case Kind::BrushMethod: {
            int16_t s;
            if (text == "Manual") s = 0;
            else if (text == "Chemical") s = 1;
            else if (text == "Aerial") s = 2;
            else continue;
            std::memcpy(p, &s, sizeof(s));
            break;
        }
        }
        // The count is reached only after a write, because every refused value leaves through
        // continue.
        ++set;
    }
    return set;
}
