// "Default Stand Settings": the stand every new document starts from.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ini_defaults.h"
#include "inifile.h"
#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
// Last: economics.h defines ECON_MAX_SPECIES as a macro, which would break
// the records' constant of the same name.
#include "economics.h"

namespace {

constexpr int kZoneCount = 14;   // biogeoclimatic zones AT .. SWB
constexpr int kMaxUtilKeys = 9;  // eight levels and the user level

std::string Fmt(const char* pattern, int a) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b, int c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b, int c, int d) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b, c, d);
    return buf;
}

int Held(long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string Text(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::string(field, n);
}

// A species code as the records hold it: at most four characters, padded
// with blanks ("%-4s").
std::string Code4(const std::string& text) {
    std::string c = text.substr(0, 4);
    c.resize(4, ' ');
    return c;
}

bool IsUtilLevel(double v, int* flag) {
    if (v == 0.0) {
        *flag = 0;
        return true;
    }
    for (int k = 1; k <= 7; ++k)
        if (v == 5.0 * k + 2.5) {
            *flag = k;
            return true;
        }
    return false;
}

struct UtilSet {
    const char* key;        // "Util %d" and the like
    char* flags;            // eight 'Y'/'N'
    int16_t otherOn;        // the set's user-level switch
    int initial[2];         // flags set by a first key of -1 (-1: none)
};

// Reading a settings file: the value rules of the section.
class Reader {
public:
    explicit Reader(Profile& ini) : ini_(ini) {}
    std::string S(const std::string& key, const char* def) const {
        std::string v = ini_.GetString(key.c_str(), def);
        if (v.size() > 255) v.resize(255);
        return v;
    }
    float R(const std::string& key, const char* def) const { return static_cast<float>(IniAtof(S(key, def))); }
    long L(const std::string& key, const char* def) const { return IniAtol(S(key, def)); }
    int16_t W(const std::string& key, const char* def) const { return static_cast<int16_t>(Held(L(key, def), -32768, 32767)); }
    int16_t I(const std::string& key, int def) const {
        return static_cast<int16_t>(Held(ini_.GetInt(key.c_str(), def), -32768, 32767));
    }
    bool Is(const std::string& key, const char* def, const char* word) const {
        return strcasecmp(S(key, def).c_str(), word) == 0;
    }

private:
    Profile& ini_;
};

// Reads the agents of one list: `prefix` is "Species %d, OAF Agent " with
// the species filled in, or "OAF Agent ".
void ReadAgents(const Reader& in, const std::string& prefix, Oaf* agents, int count) {
    for (int a = 0; a < count; ++a) {
        const std::string p = prefix + std::to_string(a + 1) + " ";
        Oaf agent;
        agent.Name(in.S(p + "name", Fmt("Oaf Agent %d", a + 1).c_str()).c_str());
        uint32_t flags = 0;
        if (in.L(p + "age flag", "1")) flags |= OAF_BY_HEIGHT;
        if (in.L(p + "mort flag", "0")) flags |= OAF_TO_MORTALITY;
        if (in.L(p + "arm flag", "0")) flags |= OAF_VOLUME_ONLY;
        flags |= static_cast<uint32_t>(in.L(p + "response level", "0")) & OAF_INTENSITY_MASK;
        if (in.L(p + "static", "0")) flags |= OAF_FIXED_INTENSITY;
        if (in.L(p + "constant", "0")) flags |= OAF_ALWAYS_APPLIED;
        if (in.L(p + "read only", "0")) flags |= OAF_READ_ONLY;
        if (in.L(p + "hidden", "0")) flags |= OAF_HIDDEN;
        flags |= (static_cast<uint32_t>(in.L(p + "Generic Values", "0")) & 0xFFFFu) << 16;
        agent.flags = flags;
        const int children = Held(in.L(p + "num children", "0"), 0, Oaf::kMaxChildren);
        if (children == 0) {
            const int n = Held(in.L(p + "num entries", "0"), 0, Oaf::kMaxEntries);
            agent.numEntries = static_cast<uint16_t>(n);
            for (int e = 0; e < n; ++e) {
                const std::string q = p + "entry " + std::to_string(e) + " ";
                agent.entries[e].x = in.R(q + "step", "0");
                agent.entries[e].factor[0] = in.R(q + "low", "0");
                agent.entries[e].factor[1] = in.R(q + "medium", "0");
                agent.entries[e].factor[2] = in.R(q + "high", "0");
            }
        }
        agents[a] = agent;
    }
    // Links after every agent is in place; a link that leaves the agents in
    // use, or points at the agent itself, is dropped.
    for (int a = 0; a < count; ++a) {
        const std::string p = prefix + std::to_string(a + 1) + " ";
        const int children = Held(in.L(p + "num children", "0"), 0, Oaf::kMaxChildren);
        for (int c = 0; c < children; ++c) {
            const long distance = in.L(p + "child " + std::to_string(c), "0");
            const long target = a + distance;
            if (distance == 0 || target < 0 || target >= count) continue;
            agents[a].MakeChild(&agents[target]);
        }
    }
}

void ReadUtilisation(const Reader& in, InRcd& r) {
    UtilSet sets[4] = {
        {"Util %d", r.util_flags, 0, {2, 3}},
        {"MORV Util %d", r.morv_util_flags, 0, {2, 3}},
        {"QTS Util %d", r.qts_util_flags, 0, {3, -1}},
        {"Custom Util %d", r.custom_util_flags, 0, {1, -1}},
    };
    r.util = 0.0f;
    for (UtilSet& s : sets) std::memset(s.flags, 'N', 8);
    for (UtilSet& s : sets) {
        for (int k = 1; k <= kMaxUtilKeys; ++k) {
            const double v = IniAtof(in.S(Fmt(s.key, k), "-1.0"));
            int flag;
            if (v == -1.0) {
                if (k == 1)
                    for (int f : s.initial)
                        if (f >= 0) s.flags[f] = 'Y';
            } else if (v == 37.5) {
                s.flags[7] = 'Y';
            } else if (IsUtilLevel(v, &flag)) {
                s.flags[flag] = 'Y';
            } else {
                r.util = static_cast<float>(v);
                s.otherOn = 1;
            }
        }
    }
    r.util_other_on = sets[0].otherOn;
    r.morv_util_other_on = sets[1].otherOn;
    r.qts_util_other_on = sets[2].otherOn;
    r.custom_util_other_on = sets[3].otherOn;
}

}  // namespace

void ReadDefaultStandSettings(Profile& ini, Document_Output_Tables* doc, StandDefaultsReport* report) {
    StandDefaultsReport local;
    StandDefaultsReport& rep = report ? *report : local;
    rep = StandDefaultsReport();
    if (!doc) return;
    InRcd& r = doc->input;
    ini.SetSection(kStandDefaultsSection);
    const Reader in(ini);

    r.signature = INRCD_SIGNATURE;
    r.version = INRCD_VERSION;
    r.release = INRCD_RELEASE;
    CopyText(r.project_description, sizeof r.project_description, in.S("Project Description", "Experimental"));
    r.num_species = static_cast<int16_t>(Held(in.L("Number Of Species", "1"), 1, MAX_SPECIES));
    r.si_reference = static_cast<int16_t>(Held(in.L("SI Reference", "0"), 0, r.num_species - 1));
    r.si_anchor = in.W("SI Anchor", "100");
    r.stand_summary = in.I("Stand Summary", 0);
    r.species_summary = in.I("Species Summary", 0);
    for (int k = 1; k <= 10; ++k) r.stand_breakdown[k - 1] = in.I(Fmt("Stand Breakdown %d", k), 1);
    for (int k = 1; k <= 10; ++k) r.species_breakdown[k - 1] = in.I(Fmt("Species Breakdown %d", k), 1);
    r.custom_oaf = in.I("Custom OAF flag", 0);
    r.dwb = in.I("DWB flag", 0);
    r.startup_flag_init = in.I("StartUp flag Init", 0);
    r.startup_flag_pct = in.I("StartUp flag PCT", 0);
    r.startup_density_init = in.R("StartUp Density Init", "-1");
    r.startup_density_pct = in.R("StartUp Density PCT", "-1");
    r.startup_bh_age_init = in.R("StartUp BH Age Init", "10.000000");
    r.startup_bh_age_pct = in.R("StartUp BH Age PCT", "10.000000");
    r.startup_ba_init = in.R("StartUp BA Init", "25.0");
    r.startup_ba_pct = in.R("StartUp BA PCT", "25.0");
    r.vraf = in.I("VRAF flag", 0);
    r.vraf_percent = in.R("VRAF - percentage", "40.0");
    r.vraf_edge = in.R("VRAF - edge", "1000.0");
    r.vraf_height = in.R("VRAF - height", "30.0");
    r.vraf_calctype = in.I("VRAF calctype", 1);
    r.vraf_clumpsize = in.R("VRAF geom clumpsize", "1000.0");
    r.vraf_clumpshape = in.I("VRAF geom clumpshape", -1);
    r.vraf_dispsize = in.R("VRAF dispsize", "1000.0");
    r.vraf_aggsize = in.R("VRAF aggsize", "1000.0");
    r.vraf_regr_combo = in.R("VRAF regr combo", "-1.0");
    r.vraf_calcba_method = in.I("VRAF calcba method", 0);
    r.vraf_basal_area = in.R("VRAF basal area", "-1.0");

    // The location indexes the economics tables: one outside them is reset.
    long region = in.L("Region", "0");
    long district = in.L("District", "0");
    if (region < 0 || region >= ECON_REGIONS || district < 0 || district >= ECON_DISTRICTS) region = district = 0;
    r.geo.region = static_cast<int16_t>(region);
    r.geo.district = static_cast<int16_t>(district);
    const int defaultZone = ECON_def_bgcz[region][district];
    long zone = in.L("BGC Zone", std::to_string(defaultZone).c_str());
    if (zone < 0 || zone >= kZoneCount) zone = defaultZone;
    r.geo.bgc_zone = static_cast<int16_t>(zone);
    r.geo.slope = in.R("Slope", "10");
    r.delay = in.R("Delay", "0");

    std::string defaultCode;
    bool replaced = false;
    for (int d = 1; d <= r.num_species; ++d) {
        SPECIES_DESC& sp = r.species[d - 1];
        if (d == 1) {
            const char* first = GetFirstSpeciesCode();
            defaultCode = IsSpeciesPresent("PLI ") ? "PLI " : Code4(first ? first : "");
        }
        std::string code = Code4(in.S(Fmt("Species Alias %d", d), defaultCode.c_str()));
        if (!IsSpeciesPresent(code.c_str())) code = defaultCode;
        CopyText(sp.code, sizeof sp.code, code);
        const char* remapped = speciesReMap(code.c_str());
        const std::string currentCode = Code4(remapped ? remapped : code);
        std::string scd = Code4(in.S(Fmt("Species Code %d", d), currentCode.c_str()));
        if (!IsSpeciesPresent(scd.c_str())) scd = currentCode;
        CopyText(sp.SCd, sizeof sp.SCd, scd);
        const char* name = GetSpeciesName(code.c_str());
        CopyText(sp.Identity, sizeof sp.Identity, in.S(Fmt("Species Identity %d", d), name ? name : ""));
        const int dbVersion = GetSpeciesVersion(scd.c_str());
        const int version = in.I(Fmt("Species Version %d", d), dbVersion);
        if (dbVersion > version && version != -1) rep.databaseUpdated = true;
        sp.version = static_cast<int16_t>(version);
        sp.comp = in.R(Fmt("Site Comp %d", d), "100");

        const int countRead = in.I(Fmt("Species %d, Number of Options", d), 0);
        const int count = Held(GetOptName(sp.SCd, &sp.options), 0, MAX_SPECIES_OPTIONS);
        sp.options.count = static_cast<int16_t>(count);
        if (countRead != count) replaced = true;
        for (int k = 1; k <= count; ++k) {
            char* values[SPECBASE_MAX_OPTION_VALUES] = {};
            int n = 0;
            GetOptValue(sp.SCd, &sp.options, k - 1, values, &n);
            n = Held(n, 0, SPECBASE_MAX_OPTION_VALUES);
            const std::string first = n > 0 && values[0] ? values[0] : "";
            std::string value = in.S(Fmt("Species %d, Option %d", d, k), first.c_str());
            if (value.size() > 40) value.resize(40);
            bool allowed = false;
            for (int i = 0; i < n; ++i)
                if (values[i] && value == values[i]) allowed = true;
            if (!allowed) {
                value = first;
                replaced = true;
            }
            CopyText(sp.options.entries[k - 1].value, sizeof sp.options.entries[k - 1].value, value);
            for (int i = 0; i < n; ++i) std::free(values[i]);
        }

        const std::string regenText = in.S("Regeneration", "P");
        char regen = regenText.empty() ? '\0' : regenText[0];
        const int mask = GetRegenTypes(sp.SCd, &sp.options);
        bool regenOk = false;
        const int types = Held(_NUM_REGENTYPES, 0, SPECBASE_MAX_REGENTYPES);
        for (int t = 0; t < types; ++t)
            if (_regen_types[t].code == regen && (_regen_types[t].mask & mask)) regenOk = true;
        if (!regenOk && types > 0) regen = _regen_types[0].code;
        if (!regenOk && types == 0) regen = 'P';
        r.regen_type = regen;
        sp.regen = regen;
        sp.regen_delay = r.delay;

        const float siRead = in.R(Fmt("Site Index %d", d), "20.0");
        sp.site_index = siRead;
        sp.Actual_TopHt = in.R(Fmt("Actual Top Height %d", d), "20.0");
        sp.Potential_TopHt = in.R(Fmt("Potential Top Height %d", d), "20.0");
        sp.gw_flag = in.I(Fmt("GW Flag %d", d), 0);
        sp.gw_gain = in.R(Fmt("GW Expected Gain %d", d), "0.0");
        sp.gw_selection_age = GetDefaultSelectionAge(sp.SCd);
        sp.gw_rotation_age = GetDefaultRotationAge(sp.SCd);
        sp.si_age = in.R(Fmt("SI Age %d", d), "50.0");
        sp.si_age_type = in.I(Fmt("SI Age-Type %d", d), 0);
        sp.si_height_type = in.I(Fmt("SI Height-Type %d", d), 0);
        sp.stock_height = in.R(Fmt("Species %d, Stock Height", d), IniFormatReal(GetDefaultStockHeight(sp.SCd)).c_str());
        sp.si_ref_status = in.I(Fmt("Species %d si status", d), -1);
        sp.velmora_fert = in.I(Fmt("Species %d velmora flag", d), 1);
        sp.user_fert_response = in.I(Fmt("Species %d fert. user response flag", d), 0);

        // The built-in response at the site index as read gives the defaults.
        FertResponseMix builtIn{};
        MoveVelmoraFert(&builtIn, sp.code, siRead, r.geo.bgc_zone);
        FertResponseMix& mix = sp.fert_response[0];
        mix.response_type = 0;
        const int16_t builtInRows = builtIn.num_rows;
        const int rows = Held(in.L(Fmt("Species %d Num Fert Response - Mix %d Type %d", d, 1, 0),
                                   std::to_string(builtInRows).c_str()),
                              0, MAX_FERT_RESPONSE_ROWS);
        mix.num_rows = static_cast<int16_t>(rows);
        for (int k = 1; k <= rows; ++k) {
            mix.set_age(k - 1, in.R(Fmt("Species %d, Fert Age - Mix %d Type %d Response %d", d, 1, 0, k),
                                    IniFormatReal(builtIn.age(k - 1)).c_str()));
            mix.set_increase(k - 1, in.R(Fmt("Species %d, Fert Increase - Mix %d Type %d Response %d", d, 1, 0, k),
                                         IniFormatReal(builtIn.increase(k - 1)).c_str()));
        }
        sp.reserved_470 = 0;

        float bounds[2] = {0, 0};
        if (GetSiteBounds(sp.SCd, &sp.options, sp.regen, &bounds[0], &bounds[1]) && bounds[0] <= bounds[1]) {
            const float si = sp.site_index;
            const float held = si < bounds[0] ? bounds[0] : (si > bounds[1] ? bounds[1] : si);
            if (held != si) {
                sp.site_index = held;
                replaced = true;
            }
        }

        float snag[4] = {0, 0, 0, 0};
        getsnagcoefs(sp.code, snag);
        for (int k = 0; k < 4; ++k) {
            const std::string v = in.S(Fmt("Species %d, Snag Coeff %d", d, k), "");
            r.snag_coefs[d - 1][k] = v.empty() ? snag[k] : static_cast<float>(IniAtof(v));
        }
        float cwd = 0;
        getcwdcoefs(sp.code, &cwd);
        const std::string cwdText = in.S(Fmt("Species %d, CWD Coeff %d", d, 0), "");
        r.cwd_coefs[d - 1] = cwdText.empty() ? cwd : static_cast<float>(IniAtof(cwdText));

        sp.custom_oaf = in.I(Fmt("Species %d, Custom OAF flag", d), 0);
        const long agents = in.L(Fmt("Species %d, Num OAF Agents", d), "99");
        if (agents == 99) {
            InitSpecOAFAgent(&sp, 0);
        } else {
            const int n = Held(agents, 0, MAX_OAF_AGENTS);
            for (Oaf& a : sp.spec_oaf_agent) a = Oaf();
            ReadAgents(in, Fmt("Species %d, OAF Agent ", d), sp.spec_oaf_agent, n);
            sp.num_oaf = static_cast<int16_t>(n);
        }
    }

    r.age_output_type = in.W("Age Type", "0");
    if (r.num_species > 1) r.age_output_type = 1;
    float estMax = 0, estMin = 0;
    {
        const SPECIES_DESC& s1 = r.species[0];
        GetEstLimits(s1.SCd, &s1.options, s1.regen, s1.site_index, &estMax, &estMin);
    }
    r.Est = in.R("Initial Density", "1600");
    if (r.Est == 0.0f) r.Est = estMax;
    r.Trt = in.R("Thinning Density", "none");
    r.num_fert = static_cast<int16_t>(Held(in.L("Number Applications", "none"), 0, MAX_FERT_APPLICATIONS));
    const float crop = in.R("Crop Trees", "0");
    for (int k = 0; k < MAX_CROP_TREES; ++k) r.crop_trees[k] = crop;
    r.num_crop_trees = 0;
    std::memset(r.crop_tree_columns, 0, sizeof r.crop_tree_columns);
    r.CTrt = in.R("Commercial Thinning Density", "0.0");
    r.CTHt = in.R("Commercial Thinning Height", "0.0");
    r.ct_age = in.R("Commercial Thinning Age", "0.0");
    r.ct_in_table = in.W("Commercial Thinning in Table", "0");
    r.ct_variable = in.W("Commercial Thinning Variable", "1");
    r.show_ct_line = in.W("Show Commercial Thinning Line", "0");
    r.show_pct_line = in.W("Show Precommercial Thinning Line", "0");
    r.age_output_type = in.W("Age Output Type", "0");
    r.oaf1 = in.R("OAF 1", "1");
    r.oaf2 = in.R("OAF 2", "1");
    r.oaf3 = in.R("OAF 3", "0");
    const long standAgents = in.L("Num OAF Agents", "99");
    if (standAgents == 99) {
        InitOAFAgents(&r, 0);
    } else {
        const int n = Held(standAgents, 0, MAX_OAF_AGENTS);
        for (Oaf& a : r.oaf_agent) a = Oaf();
        ReadAgents(in, "OAF Agent ", r.oaf_agent, n);
        r.num_oaf = static_cast<int16_t>(n);
        InitOAFAgents(&r, 1);
    }
    r.report_type = in.Is("Report Type", "Age", "Age") ? 1 : 0;
    r.reserved_58509 = 1;
    r.linear_rows = 1;  // rows between table lines are linear (with their snags and debris)
    r.decay = in.Is("Decay", "False", "False") ? 0 : 1;
    r.waste = in.Is("Waste", "False", "False") ? 0 : 1;
    r.breakage = in.Is("Breakage", "False", "False") ? 0 : 1;
    // Read as reals: a fractional range written by this program comes back.
    r.range_from = in.R("Range From", "0.0");
    r.range_to = in.R("Range To", "200.0");
    r.range_step = in.R("Range Step", "20.0");
    ReadUtilisation(in, r);
    r.column_headings = in.Is("Column Headings", "TRUE", "TRUE") ? 1 : 0;
    for (int k = 0; k < 3; ++k) r.reserved_58844[k] = 1;
    r.AnalysisFlags = 0;
    doc->ssvpt_option = in.W("SS View Parameters", "1");
    r.ThinStand = 0;
    r.reserved_58585 = 0;
    r.thin_to_snag = 1;
    for (int k = 1; k <= r.num_fert; ++k) {
        r.fert[k - 1].Fert_Start = in.R(Fmt("Fertilization Application %d, Start Age", k), "1.0");
        r.fert[k - 1].fert_end = in.R(Fmt("Fertilization Application %d, End Age", k), "1.0");
        r.fert[k - 1].fert_effect = in.R(Fmt("Fertilization Application %d, Effectiveness", k), "80.0");
    }
    const int columns = Held(in.I("Number of Custom Columns", 0), 0, MAX_CUSTOM_COLUMNS);
    int kept = 0;
    for (int k = 1; k <= columns; ++k) {
        const int16_t c = in.I(Fmt("Custom Column %d", k), -1);
        if (c < 0) continue;  // not a column
        r.custom_columns[kept++] = c;
    }
    r.num_customcolumns = static_cast<int16_t>(kept);
    r.fert_status = in.W("Fertilization Status", "0");
    r.fert_default = in.Is("Fertilization Default", "TRUE", "TRUE") ? 1 : 0;
    const std::string harvest = in.S("AISelected All", "blah");
    if (harvest.compare(0, 4, "blah") == 0) {
        std::memset(r.harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
        r.harvest_row_flags[2] = 'Y';
    } else {
        // A shorter text leaves the flags it does not reach off.
        std::memset(r.harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
        std::memcpy(r.harvest_row_flags, harvest.data(), std::min<size_t>(harvest.size(), NUM_HARVEST_ROW_FLAGS));
    }
    r.harvest_options = static_cast<uint16_t>(in.I("Harvest View Groups", 3));
    rep.valuesReplaced = replaced;
}

void ReadDefaultStandSettings(const char* iniPath, Document_Output_Tables* doc, StandDefaultsReport* report) {
    Profile ini(kStandDefaultsSection, iniPath);
    ReadDefaultStandSettings(ini, doc, report);
}

namespace {

class Writer {
public:
    explicit Writer(Profile& ini) : ini_(ini) {}
    void S(const std::string& key, const std::string& value) { ini_.WriteString(key.c_str(), value.c_str()); }
    void R(const std::string& key, double value) { S(key, IniFormatReal(value)); }
    void D(const std::string& key, long value) { S(key, std::to_string(value)); }
    void I(const std::string& key, int value) { ini_.WriteInt(key.c_str(), value); }

private:
    Profile& ini_;
};

void WriteAgents(Writer& out, const std::string& prefix, const Oaf* agents, int count) {
    for (int a = 0; a < count; ++a) {
        const Oaf& agent = agents[a];
        const std::string p = prefix + std::to_string(a + 1) + " ";
        const uint32_t flags = agent.flags;
        out.S(p + "name", Text(agent.name, sizeof agent.name));
        out.D(p + "age flag", (flags & OAF_BY_HEIGHT) ? 1 : 0);
        out.D(p + "mort flag", (flags & OAF_TO_MORTALITY) ? 1 : 0);
        out.D(p + "arm flag", (flags & OAF_VOLUME_ONLY) ? 1 : 0);
        out.D(p + "response level", flags & OAF_INTENSITY_MASK);
        out.D(p + "static", (flags & OAF_FIXED_INTENSITY) ? 1 : 0);
        out.D(p + "constant", (flags & OAF_ALWAYS_APPLIED) ? 1 : 0);
        out.D(p + "read only", (flags & OAF_READ_ONLY) ? 1 : 0);
        out.D(p + "hidden", (flags & OAF_HIDDEN) ? 1 : 0);
        const bool composite = agent.HasChildren() != 0;
        const int n = composite ? 0 : agent.StepCount();
        out.D(p + "num entries", n);
        for (int e = 0; e < n; ++e) {
            const OafResponse step = agent.entries[e];
            const std::string q = p + "entry " + std::to_string(e) + " ";
            out.R(q + "step", step.x);
            out.R(q + "low", step.factor[0]);
            out.R(q + "medium", step.factor[1]);
            out.R(q + "high", step.factor[2]);
        }
        out.D(p + "Generic Values", static_cast<long>(flags >> 16));
        int c = 0;
        for (int slot = 0; slot < Oaf::kMaxChildren; ++slot) {
            const int8_t distance = agent.childOffsets[slot];
            if (distance == 0) continue;
            out.D(p + "child " + std::to_string(c), distance);
            ++c;
        }
        out.D(p + "num children", c);
    }
}

// Each set as keys 1, 2, ... in flag order, then the user level.
void WriteUtilisation(Writer& out, const InRcd& r) {
    struct Set {
        const char* key;
        const char* flags;
        int16_t otherOn;
    };
    const Set sets[4] = {{"Util %d", r.util_flags, r.util_other_on},
                         {"MORV Util %d", r.morv_util_flags, r.morv_util_other_on},
                         {"QTS Util %d", r.qts_util_flags, r.qts_util_other_on},
                         {"Custom Util %d", r.custom_util_flags, r.custom_util_other_on}};
    for (const Set& s : sets) {
        int k = 0;
        for (int f = 0; f < 8; ++f) {
            if (s.flags[f] != 'Y') continue;
            ++k;
            if (f == 0)
                out.S(Fmt(s.key, k), "0.0");
            else
                out.R(Fmt(s.key, k), 5.0 * f + 2.5);
        }
        if (s.otherOn) out.R(Fmt(s.key, ++k), r.util);
    }
}

}  // namespace

void WriteDefaultStandSettings(Profile& ini, const Document_Output_Tables* doc) {
    if (!doc) return;
    const InRcd& r = doc->input;
    ini.SetSection(kStandDefaultsSection);
    Writer out(ini);
    const int numSpecies = Held(r.num_species, 1, MAX_SPECIES);
    out.S("Project Description", Text(r.project_description, sizeof r.project_description));
    out.D("Number Of Species", numSpecies);
    out.D("SI Reference", r.si_reference);
    out.D("SI Anchor", r.si_anchor);
    out.I("Stand Summary", r.stand_summary);
    out.I("Species Summary", r.species_summary);
    for (int k = 1; k <= 10; ++k) out.I(Fmt("Stand Breakdown %d", k), r.stand_breakdown[k - 1]);
    for (int k = 1; k <= 10; ++k) out.I(Fmt("Species Breakdown %d", k), r.species_breakdown[k - 1]);
    out.I("Custom OAF flag", r.custom_oaf);
    out.I("DWB flag", r.dwb);
    out.I("StartUp flag Init", r.startup_flag_init);
    out.I("StartUp flag PCT", r.startup_flag_pct);
    out.R("StartUp Density Init", r.startup_density_init);
    out.R("StartUp Density PCT", r.startup_density_pct);
    out.R("StartUp BH Age Init", r.startup_bh_age_init);
    out.R("StartUp BH Age PCT", r.startup_bh_age_pct);
    out.R("StartUp BA Init", r.startup_ba_init);
    out.R("StartUp BA PCT", r.startup_ba_pct);
    out.I("VRAF flag", r.vraf);
    out.R("VRAF - percentage", r.vraf_percent);
    out.R("VRAF - edge", r.vraf_edge);
    out.R("VRAF - height", r.vraf_height);
    out.I("VRAF calctype", r.vraf_calctype);
    out.R("VRAF geom clumpsize", r.vraf_clumpsize);
    out.I("VRAF geom clumpshape", r.vraf_clumpshape);
    out.R("VRAF dispsize", r.vraf_dispsize);
    out.R("VRAF aggsize", r.vraf_aggsize);
    out.R("VRAF regr combo", r.vraf_regr_combo);
    out.I("VRAF calcba method", r.vraf_calcba_method);
    out.R("VRAF basal area", r.vraf_basal_area);
    out.I("Region", r.geo.region);
    out.I("District", r.geo.district);
    out.I("BGC Zone", r.geo.bgc_zone);
    out.R("Slope", r.geo.slope);
    out.R("Delay", r.delay);

    for (int d = 1; d <= numSpecies; ++d) {
        const SPECIES_DESC& sp = r.species[d - 1];
        out.S(Fmt("Species Alias %d", d), Text(sp.code, sizeof sp.code));
        out.S(Fmt("Species Code %d", d), Text(sp.SCd, sizeof sp.SCd));
        out.I(Fmt("Species Version %d", d), GetSpeciesVersion(Text(sp.SCd, sizeof sp.SCd).c_str()));
        out.R(Fmt("Site Comp %d", d), sp.comp);
        const int options = Held(sp.options.count, 0, MAX_SPECIES_OPTIONS);
        out.I(Fmt("Species %d, Number of Options", d), options);
        for (int k = 1; k <= options; ++k)
            out.S(Fmt("Species %d, Option %d", d, k),
                  Text(sp.options.entries[k - 1].value, sizeof sp.options.entries[k - 1].value));
        out.S("Regeneration", std::string(1, r.regen_type));
        out.R(Fmt("Site Index %d", d), sp.site_index);
        out.R(Fmt("Actual Top Height %d", d), sp.Actual_TopHt);
        out.R(Fmt("Potential Top Height %d", d), sp.Potential_TopHt);
        out.I(Fmt("GW Flag %d", d), sp.gw_flag);
        out.R(Fmt("GW Expected Gain %d", d), sp.gw_gain);
        out.R(Fmt("GW Selection Age %d", d), sp.gw_selection_age);
        out.R(Fmt("GW Rotation Age %d", d), sp.gw_rotation_age);
        out.R(Fmt("SI Age %d", d), sp.si_age);
        out.I(Fmt("SI Age-Type %d", d), sp.si_age_type);
        out.I(Fmt("SI Height-Type %d", d), sp.si_height_type);
        out.R(Fmt("Species %d, Stock Height", d), sp.stock_height);
        out.I(Fmt("Species %d si status", d), sp.si_ref_status);
        out.I(Fmt("Species %d velmora flag", d), sp.velmora_fert);
        out.I(Fmt("Species %d fert. user response flag", d), sp.user_fert_response);
        const FertResponseMix& mix = sp.fert_response[0];
        const int rows = Held(mix.num_rows, 0, MAX_FERT_RESPONSE_ROWS);
        out.D(Fmt("Species %d Num Fert Response - Mix %d Type %d", d, 1, 0), rows);
        for (int k = 1; k <= rows; ++k) {
            out.R(Fmt("Species %d, Fert Age - Mix %d Type %d Response %d", d, 1, 0, k), mix.age(k - 1));
            out.R(Fmt("Species %d, Fert Increase - Mix %d Type %d Response %d", d, 1, 0, k), mix.increase(k - 1));
        }
        for (int k = 0; k < 4; ++k) out.R(Fmt("Species %d, Snag Coeff %d", d, k), r.snag_coefs[d - 1][k]);
        out.R(Fmt("Species %d, CWD Coeff %d", d, 0), r.cwd_coefs[d - 1]);
        out.I(Fmt("Species %d, Custom OAF flag", d), sp.custom_oaf);
        const int agents = Held(sp.num_oaf, 0, MAX_OAF_AGENTS);
        out.D(Fmt("Species %d, Num OAF Agents", d), agents);
        WriteAgents(out, Fmt("Species %d, OAF Agent ", d), sp.spec_oaf_agent, agents);
    }

    out.D("Age Type", r.age_output_type);
    out.R("Initial Density", r.Est);
    out.R("Thinning Density", r.Trt);
    const int fert = Held(r.num_fert, 0, MAX_FERT_APPLICATIONS);
    out.D("Number Applications", fert);
    out.R("Crop Trees", r.crop_trees[0]);
    out.R("Commercial Thinning Density", r.CTrt);
    out.R("Commercial Thinning Height", r.CTHt);
    out.R("Commercial Thinning Age", r.ct_age);
    out.D("Commercial Thinning in Table", r.ct_in_table);
    out.D("Commercial Thinning Variable", r.ct_variable);
    out.D("Show Commercial Thinning Line", r.show_ct_line);
    out.D("Show Precommercial Thinning Line", r.show_pct_line);
    out.D("Age Output Type", r.age_output_type);
    out.R("OAF 1", r.oaf1);
    out.R("OAF 2", r.oaf2);
    out.R("OAF 3", r.oaf3);
    const int standAgents = Held(r.num_oaf, 0, MAX_OAF_AGENTS);
    out.D("Num OAF Agents", standAgents);
    WriteAgents(out, "OAF Agent ", r.oaf_agent, standAgents);
    out.S("Report Type", r.report_type == REPORT_BY_AGE ? "Age" : "Height");
    out.S("Decay", r.decay ? "True" : "False");
    out.S("Waste", r.waste ? "True" : "False");
    out.S("Breakage", r.breakage ? "True" : "False");
    out.R("Range From", r.range_from);
    out.R("Range To", r.range_to);
    out.R("Range Step", r.range_step);
    WriteUtilisation(out, r);
    out.S("Column Headings", r.column_headings ? "TRUE" : "FALSE");
    out.S("Thin To Snag", r.thin_to_snag ? "TRUE" : "FALSE");
    out.D("SS View Parameters", doc->ssvpt_option);
    for (int k = 1; k <= fert; ++k) {
        out.R(Fmt("Fertilization Application %d, Start Age", k), r.fert[k - 1].Fert_Start);
        out.R(Fmt("Fertilization Application %d, End Age", k), r.fert[k - 1].fert_end);
        out.R(Fmt("Fertilization Application %d, Effectiveness", k), r.fert[k - 1].fert_effect);
    }
    const int columns = Held(r.num_customcolumns, 0, MAX_CUSTOM_COLUMNS);
    out.I("Number of Custom Columns", columns);
    for (int k = 1; k <= columns; ++k) out.I(Fmt("Custom Column %d", k), r.custom_columns[k - 1]);
    out.D("Fertilization Status", r.fert_status);
    out.S("Fertilization Default", r.fert_default ? "TRUE" : "FALSE");
    out.S("AISelected All", std::string(r.harvest_row_flags, NUM_HARVEST_ROW_FLAGS));
    out.I("Harvest View Groups", r.harvest_options);
    WriteEconomicDefaults(ini, doc);
}

bool WriteDefaultStandSettings(const char* iniPath, const Document_Output_Tables* doc) {
    Profile ini(kStandDefaultsSection, iniPath);
    WriteDefaultStandSettings(ini, doc);
    return ini.Flush();
}
