// "Economic Analysis Defaults": one table of keys in the order they are read
// and written, each bound to a field of EconomicSpecs by name.
#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "aktext.h"
#include "ini_defaults.h"
#include "inifile.h"

double IniAtof(const std::string& text) {
    // The number at the start of the value, as atof reads it, in the C form.
    // The settings keep 32-bit floats: "nan", "inf" and numbers beyond a
    // float's range are no numbers of theirs.
    const appkit::FileNumber n = appkit::ReadFileNumber(text, -FLT_MAX, FLT_MAX);
    return n.Leading().value_or(0.0);  // number-reader: a default settings value, as atof read it
}

long IniAtol(const std::string& text) {
    // The bounds are those of `long` itself, so any whole number that `long` can hold is taken;
    // only a text with no leading whole number gives 0.
    const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(text, LONG_MIN, LONG_MAX);
    return static_cast<long>(n.Leading().value_or(0));  // number-reader: a default settings value, as atol read it
}

std::string IniFormatReal(double value) {
    char buf[400];
    // Fixed notation with six decimals gives the "%f" form without the process locale: 2.5 becomes
    // "2.500000". The 400-byte buffer holds even the widest finite double in fixed form.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    // A failed conversion is written as zero in the same six-decimal form.
    if (r.ec != std::errc()) return "0.000000";
    return std::string(buf, r.ptr);
}

namespace {

// How a key's text is read into the record and written from it. The forms are: a float, a 16-bit
// word, a Yes/No switch, Planted/Natural, Manual/Chemical/Aerial, an integer key, and a float
// whose missing key reads as 1.0 rather than being skipped.
enum class Form { Real, Integer, Switch, Regeneration, BrushMethod, HarvestMethod, RealOneDefault };

// One key of the section, bound to its field by byte offset.
struct Key {
    std::string name;
    Form form;
    size_t offset;        // in EconomicSpecs
    // The default range 0..-1 is empty (lo > hi), which marks a key with no range check, as the
    // test in the reader shows.
    int lo = 0, hi = -1;  // an index field: a value outside lo..hi keeps the field
};

// Builds numbered key names. A name longer than the 128-byte buffer would be cut by snprintf.
std::string Fmt(const char* pattern, int a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

// Holds a count to 0..hi: -3 gives 0, and a value above hi gives hi.
int Held(int value, int hi) { return value < 0 ? 0 : (value > hi ? hi : value); }

// The keys in table order for a stand of `species` species and `fert`
// fertiliser applications.
std::vector<Key> Keys(int species, int fert) {
    std::vector<Key> k;
#define AT(field) offsetof(EconomicSpecs, field)
    auto real = [&](std::string name, size_t at) { k.push_back({std::move(name), Form::Real, at}); };
    auto integer = [&](std::string name, size_t at) { k.push_back({std::move(name), Form::Integer, at}); };
    auto sw = [&](std::string name, size_t at) { k.push_back({std::move(name), Form::Switch, at}); };
    // Strides of the float arrays and the 16-bit arrays. They match the sizes GetF/GetW and
    // SetF/SetW copy.
    constexpr size_t F = sizeof(float), W = sizeof(int16_t);

    real("Distance to Support Centre", AT(dist_ss));
    real("Perannum Discount Rate", AT(discount_rate));
    real("Price Increase", AT(price_increase));
    real("Cost Increase", AT(cost_increase));
    real("Increase Duration", AT(inc_duration));
    real("Analysis Base Age", AT(base_age));
    integer("Use PCT Age", AT(use_pct_age));
    real("Regeneration Distavg Flag", AT(regen_distavg));
    real("Pre-commercial Thinning Cost", AT(pct_cost));
    real("Pre-commercial Thinning Equation", AT(pct_equation));
    real("Site Preparation Cost", AT(prep_cost));
    real("Site Survey Cost", AT(survey_cost));
    real("Site Planting Cost", AT(plant_cost));
    k.push_back({"Regeneration", Form::Regeneration, AT(planted)});
    sw("Thinning ", AT(thinning));
    real("Thin To", AT(thin_to));
    real("Height During Thinning", AT(thin_height));
    sw("Brush Removal", AT(brush_flag));
    real("Brush Removal Age", AT(brush_age));
    k.push_back({"Brush Removal Method", Form::BrushMethod, AT(brush_method)});
    real("Brush Removal Cost - Manual", AT(man_brush_cost));
    real("Brush Removal Cost - Chemical", AT(chem_brush_cost));
    real("Brush Removal Cost - Chemical Aerial", AT(chema_brush_cost));
    for (int i = 1; i <= fert; ++i)
        real(Fmt("Fertilization Cost %d", i), AT(silv_costs) + F * (SILV_FERT_COST + i - 1));
    real("Tree Improvement Cost", AT(silv_costs) + F * SILV_TREE_IMPROVEMENT);
    // An index outside 0..ECON_MAX_SPECIES - 1 is not stored, so the built-in or earlier value
    // stays.
    k.push_back({"Tree Improvement Current Species", Form::Integer, AT(ti_current_species), 0, ECON_MAX_SPECIES - 1});
    for (int i = 1; i <= species; ++i) {
        // Species i's row lies i - 1 rows past the start of ti_species: species 3 starts two
        // TreeImprovementRow sizes in.
        const size_t row = AT(ti_species) + sizeof(TreeImprovementRow) * (i - 1);
        integer(Fmt("Tree Improvement Flag - Species %d", i), row + offsetof(TreeImprovementRow, flag));
        real(Fmt("Tree Improvement Cost - Species %d", i), row + offsetof(TreeImprovementRow, cost));
    }
    // Ranged 0..4 and read by the reader's own branch through GetInt.
    k.push_back({"Harvest Method", Form::HarvestMethod, AT(harvest_method), 0, 4});
    real("Total Volume", AT(tot_volume));
    real("Tree Volume", AT(tree_volume));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) real(Fmt("T2T Coefs %d%d", i, j), AT(t2t_coefs) + F * (6 * i + j));
    real("T2T Cost", AT(t2t_cost));
    integer("T2T CT_Type", AT(t2tct_type));
    real("T2T CT_Constant", AT(t2tct_constant));
    real("T2T CT_VolRem", AT(t2tct_volrem));
    real("T2T CT_VPT", AT(t2tct_vpt));
    real("T2T CT_Mult", AT(t2tct_multiplier));
    k.push_back({"Haul Costs Equation", Form::Integer, AT(hcost_method), 0, 2});
    real("Haul Costs - Tow/Barge Cost", AT(tb_cost));
    real("Haul Distance", AT(haul_distance));
    sw("Haul Costs - Coastal Towing", AT(use_towbarge));
    real("Haul Costs - Interior Cycle Time", AT(haul_time));
    sw("Haul Costs - Interior Towing", AT(interior_towing));
    real("Haul Costs - Interior Transport Cost", AT(interior_tow_cost));
    sw("Haul Costs - On Highway", AT(on_highway));
    real("Haul Costs - Constant Cost", AT(haul_constant));
    real("Haul Costs - Cost", AT(haul_cost));
    real("Misc Cost - Development Costs", AT(devel_cost));
    // A missing key reads as 1.0 instead of keeping the built-in value.
    k.push_back({"Misc Cost - C.T. Development Percent", Form::RealOneDefault, AT(ctdevel_percent)});
    real("Misc Cost - Overhead Costs", AT(other_cost));
    real("Misc Cost - Other Harvest Costs", AT(other_harvest_cost));
    real("Misc Cost - Annual Costs", AT(annual_cost));
    real("Misc Cost - Other Treatment Costs", AT(other_treat_cost));
    real("Misc Cost - Other Treatment Costs Age", AT(other_treat_age));
    k.push_back({"Mill Cost - Equation", Form::Integer, AT(mill_method), 0, 2});
    real("Mill Cost - Stand Lumber Recovery Factor", AT(lrf));
    // The row index is held to the output table's rows; a value outside them keeps the field.
    k.push_back({"Mill Cost - Stand Lumber Recovery Factor Age", Form::Integer, AT(lrf_row), 0, OUTPUT_ROWS - 1});
    real("Mill Cost - Constant Cost", AT(mill_constant_cost));
    real("Mill Capital Cost", AT(mill_cap_cost));
    real("Mill Coastal Additive Cost", AT(mill_add_cost));
    real("Mill Coastal Additive Cost Check", AT(mill_add_check));
    real("Mill Cost - Summary Cost", AT(mill_cost));
    static const char kGrades[] = "DFHIJUX";
    for (const char* block : {"Prices", "Increases"}) {
        // The block is chosen by its first letter, so "Prices" uses the price arrays and
        // "Increases" uses the increase arrays.
        const bool prices = block[0] == 'P';
        for (int i = 1; i <= species; ++i) {
            const size_t lumber = (prices ? AT(lumber_prices) : AT(lumber_increases)) +
                                  sizeof(LumberPriceRow) * (i - 1) + offsetof(LumberPriceRow, price);
            // The first %d takes the species number; the later conversion added below takes the
            // size or the grade.
            const std::string head = std::string(block) + " - Species %d - ";
            // s = 0..3 gives sizes 4 + 2s, that is 2x4, 2x6, 2x8 and 2x10, in price slots 0..3.
            // "Chips" follows in slot 4.
            for (int s = 0; s < 4; ++s) real(Fmt((head + "2x%d").c_str(), i, 4 + 2 * s), lumber + F * s);
            real(Fmt((head + "Chips").c_str(), i), lumber + F * 4);
            const size_t log = (prices ? AT(log_prices) : AT(log_increases)) + sizeof(LogPriceRow) * (i - 1) +
                               offsetof(LogPriceRow, price);
            for (int g = 0; g < 7; ++g) real(Fmt((head + "%c").c_str(), i, kGrades[g]), log + F * g);
        }
    }
    sw("Financial Analysis", AT(financial));
    real("Financial Analysis - Property Value", AT(property_value));
    real("Financial Analysis - Mill Rate", AT(mill_rate));
    sw("Financial Analysis - Include Tax", AT(include_tax));
    sw("Labour Flag", AT(labour_flag));
    real("Labour - Total Area", AT(total_area));
    real("Labour - Survey", AT(lr_survey));
    real("Labour - Site Prep", AT(lr_site_prep));
    integer("Labour - Planting Use", AT(lr_planting_use));
    real("Labour - Planting", AT(lr_planting));
    real("Labour - Brush Removal", AT(lr_brush_removal));
    integer("Labour - Brush Use", AT(lr_brush_use));
    integer("Labour - Chemical Method", AT(lr_chemical_method));
    real("Labour - Brushing", AT(lr_brushing));
    integer("Labour - PCT Type", AT(lr_pct_type));
    integer("Labour - PCT Use", AT(lr_pct_use));
    real("Labour - PCT", AT(lr_pct));
    real("Labour - Harvesting", AT(labour_rates) + F * LABOUR_HARVESTING);
    real("Labour - CT", AT(labour_rates) + F * LABOUR_CT);
    real("Labour - CT Manufacturing", AT(labour_rates) + F * LABOUR_CT_MANUFACTURING);
    real("Labour - Manufacturing", AT(labour_rates) + F * LABOUR_MANUFACTURING);
    for (int i = 1; i <= fert; ++i) real(Fmt("Labour - Fert %d", i), AT(labour_rates) + F * (LABOUR_FERT + i - 1));
    real("Labour - Other", AT(labour_rates) + F * LABOUR_OTHER);
    real("Labour - OtherAge", AT(labour_rates) + F * LABOUR_OTHER_AGE);
    // There are three pruning passes, numbered from 0 in the keys. Their 16-bit fields step by W
    // and their reals by F.
    for (int p = 0; p < 3; ++p) {
        sw(Fmt("Pruning - Flag %d", p), AT(prune_flag) + W * p);
        real(Fmt("Pruning - Year %d", p), AT(prune_age) + F * p);
        integer(Fmt("Pruning - Cost Use %d", p), AT(prune_cost_use) + W * p);
        static const char* const kCosts[] = {"Pruning - Fixed Cost %d", "Pruning - Hourly Cost %d",
                                             "Pruning - Trees/Ha %d", "Pruning - Trees/Hr %d", "Pruning - Cost %d"};
        // Cost group g of pass p is silv_costs element 3g + p: "Pruning - Cost 1" (g = 4, p = 1)
        // is element 13.
        for (int g = 0; g < 5; ++g) real(Fmt(kCosts[g], p), AT(silv_costs) + F * (3 * g + p));
        integer(Fmt("Pruning - Labour Use %d", p), AT(prune_labour_use) + W * p);
        real(Fmt("Pruning - Work Hours %d", p), AT(labour_rates) + F * (LABOUR_PRUNE_HOURS + p));
        real(Fmt("Pruning - Jobs %d", p), AT(labour_rates) + F * (LABOUR_PRUNE_JOBS + p));
    }
    sw("Sensitivity Analysis", AT(sensitivity));
#undef AT
    return k;
}

// The field is copied out byte by byte with memcpy, so any offset can be read without forming a
// reference to a packed field.
float GetF(const EconomicSpecs& es, size_t at) {
    float v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&es) + at, sizeof v);
    return v;
}
int16_t GetW(const EconomicSpecs& es, size_t at) {
    int16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&es) + at, sizeof v);
    return v;
}
void SetF(EconomicSpecs& es, size_t at, float v) { std::memcpy(reinterpret_cast<uint8_t*>(&es) + at, &v, sizeof v); }
// Holds the value to the int16_t range before storing it: 40000 becomes 32767 and -40000 becomes
// -32768.
void SetW(EconomicSpecs& es, size_t at, long v) {
    const int16_t w = static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
    std::memcpy(reinterpret_cast<uint8_t*>(&es) + at, &w, sizeof w);
}

// The counts are held so that a negative or oversized count in the record never yields keys past
// the arrays.
std::vector<Key> KeysOf(const InRcd& rec) {
    return Keys(Held(rec.num_species, MAX_SPECIES), Held(rec.num_fert, MAX_FERT_APPLICATIONS));
}

}  // namespace

void ReadEconomicDefaults(Profile& ini, Document_Output_Tables* doc, EconomicDefaultsFn builtIn) {
    if (!doc) return;
    InRcd& rec = doc->input;
    // The built-in economics go in first, so every key missing from the file leaves its built-in
    // value.
    if (builtIn) builtIn(&rec.econ, &rec.geo, doc, 0);
    ini.SetSection(kEconomicDefaultsSection);
    EconomicSpecs& es = rec.econ;
    // The key list comes from the record's species and fertiliser counts; this section does not
    // change those counts.
    for (const Key& key : KeysOf(rec)) {
        if (key.form == Form::HarvestMethod) {
            // A value with no number keeps the built-in (and is noted).
            const int v = ini.GetInt(key.name.c_str(), GetW(es, key.offset));
            if (v >= key.lo && v <= key.hi) SetW(es, key.offset, v);
            continue;
        }
        // The default "none" marks a missing key, which is skipped; a value written literally as
        // "none" is skipped too. A RealOneDefault key gets "1.0" instead, so it is always set.
        const std::string text = ini.GetString(key.name.c_str(), key.form == Form::RealOneDefault ? "1.0" : "none");
        if (text == "none") continue;
        // Numbers as atof and atol read them; a value not read whole is
        // noted for the user.
        const char* name = key.name.c_str();
        switch (key.form) {
            case Form::Real:
            case Form::RealOneDefault:
                // Only the leading number counts: "12.5 km" stores 12.5f. The float bounds keep
                // the value within a float's range.
                SetF(es, key.offset, static_cast<float>(ini.GetLeadingReal(name, 1.0, 0.0, -FLT_MAX, FLT_MAX)));
                break;
            case Form::Integer: {
                const long v = static_cast<long>(ini.GetLeadingWhole(name, 0, 0, LONG_MIN, LONG_MAX));
                // Only ranged keys have lo <= hi. For example, "Haul Costs Equation" = 3 lies
                // outside 0..2 and keeps its built-in method.
                if (key.lo <= key.hi && (v < key.lo || v > key.hi)) break;  // an index outside its table
                SetW(es, key.offset, v);
                break;
            }
            // The check is case sensitive: "Yes" reads 1, while "yes", "No" or an empty text read
            // 0.
            case Form::Switch: SetW(es, key.offset, !text.empty() && text[0] == 'Y'); break;
            case Form::Regeneration: SetW(es, key.offset, !text.empty() && text[0] == 'P'); break;
            case Form::BrushMethod: {
                const char c = text.empty() ? '\0' : text[0];
                // 'M' gives 0 and 'C' gives 1. Anything else, including an empty text, gives 2,
                // which the writer shows as "Aerial".
                SetW(es, key.offset, c == 'M' ? 0 : (c == 'C' ? 1 : 2));
                break;
            }
            // Reached only in form, because the harvest method is handled before the switch.
            case Form::HarvestMethod: break;
        }
    }
    // This key lies outside the table and sets a field of the document rather than of
    // EconomicSpecs. It reads 1 only when its text starts with 'Y'.
    const std::string input = ini.GetString("Econ User Input", "none");
    if (input != "none") doc->econ_user_input = (!input.empty() && input[0] == 'Y') ? 1 : 0;
}

void ReadEconomicDefaults(const char* iniPath, Document_Output_Tables* doc, EconomicDefaultsFn builtIn) {
    // The profile opens directly on the economics section.
    Profile ini(kEconomicDefaultsSection, iniPath);
    ReadEconomicDefaults(ini, doc, builtIn);
}

void WriteEconomicDefaults(Profile& ini, const Document_Output_Tables* doc) {
    if (!doc) return;
    const InRcd& rec = doc->input;
    const EconomicSpecs& es = rec.econ;
    ini.SetSection(kEconomicDefaultsSection);
    // Every key of the list is written, whatever its value, so a later read sees each field that
    // was written.
    for (const Key& key : KeysOf(rec)) {
        const char* name = key.name.c_str();
        switch (key.form) {
            case Form::Real:
            case Form::RealOneDefault: ini.WriteString(name, IniFormatReal(GetF(es, key.offset)).c_str()); break;
            // Integer keys are written as decimal text, while the harvest method goes through
            // WriteInt to match the reader's GetInt.
            case Form::Integer: ini.WriteString(name, std::to_string(GetW(es, key.offset)).c_str()); break;
            case Form::HarvestMethod: ini.WriteInt(name, GetW(es, key.offset)); break;
            // "Yes" and "No" start with 'Y' and 'N', so the reader's first-letter test reads the
            // switch back unchanged.
            case Form::Switch: ini.WriteString(name, GetW(es, key.offset) ? "Yes" : "No"); break;
            case Form::Regeneration: ini.WriteString(name, GetW(es, key.offset) ? "Planted" : "Natural"); break;
            case Form::BrushMethod: {
                const int16_t m = GetW(es, key.offset);
                // Every value other than 0 and 1 is written as "Aerial", which reads back as 2.
                ini.WriteString(name, m == 0 ? "Manual" : (m == 1 ? "Chemical" : "Aerial"));
                break;
            }
        }
    }
    const int16_t input = doc->econ_user_input;
    // Written with the same first-letter rule the reader applies, so any nonzero value reads back
    // as 1.
    ini.WriteString("Econ User Input", input ? "Yes" : "No");
}
