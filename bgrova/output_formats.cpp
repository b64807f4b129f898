/*
 * Writes each stand's output record in one of three formats, Standard, Timber Supply or Custom,
 * and gathers the warnings about that record into RunState's record notes. WriteOutputRecord is
 * the entry point. It sets the user-volume column's heading and clears the notes. Standard gets
 * the banner, the stand and species blocks and a fixed four-column table; Timber Supply gets a
 * record line and a three-column table between markers; Custom gets the list from
 * CustomColumnList, written through a ColumnSelection that fits cells, followed by notes on unfit
 * cells and the record-number column. Every format ends with NoteTableNumberCut, which uses
 * state.table_cut_line so the table-number warning is said once per run.
 */
#include "output_formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>

#include "batch_catalogue.h"
#include "custom.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "vexlor.h"
#include "akcase.h"
#include "aktext.h"

namespace {

// Prefixed to most lines of the stand and species blocks; sub-items add two more blanks after it.
constexpr const char* kIndent = "  ";
constexpr const char* kEnd = "\r\n";
constexpr int kColumnListCap = BATCH_OUTPUT_COLUMN_CAP;
// Indexed by geo.bgc_zone; only indexes 0 to 14 are read, so index 14 is the last name that can
// appear.
const char* const kZoneNames[15] = {"AT", "BG", "BWBS", "CDF",  "CWH", "ESSF", "ICH",  "IDF",
                                    "MH", "MS", "PP",   "SBPS", "SBS", "SWB",  "Other"};

// The engine's name fields need not end in a null: strnlen stops at `size`, so a full field gives
// exactly `size` characters.
std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The blank record of a stand that was not run (no species): it has no
// establishment, adjustments or site index of its own to show.
bool NotRun(const InRcd& rec) { return rec.num_species <= 0; }

// An agent is shown and counted only when its intensity bits are nonzero and it is not hidden; an
// intensity of 0 means the agent is off.
bool Counts(const Oaf& agent) {
    const std::uint32_t flags = agent.flags;
    return (flags & OAF_INTENSITY_MASK) != 0 && !(flags & OAF_HIDDEN);
}

// Intensity 1 is low and 2 is medium ("med" in the summary); any other value gives "high". Callers
// pass only agents that pass Counts, so 0 never reaches here.
const char* LevelText(const Oaf& agent, bool shortForm) {
    switch (agent.flags & OAF_INTENSITY_MASK) {
        case 1: return "low";
        case 2: return shortForm ? "med" : "medium";
        default: return "high";
    }
}

// num_oaf is clamped to [0, MAX_OAF_AGENTS], so a negative or oversized count never reads outside
// oaf_agent.
bool AnyStandAgent(const InRcd& rec) {
    const int n = std::clamp<int>(rec.num_oaf, 0, MAX_OAF_AGENTS);
    for (int a = 0; a < n; ++a)
        if (Counts(rec.oaf_agent[a])) return true;
    return false;
}

// The dwb switch alone shows nothing: at least one of decay, waste or breakage must be set too.
bool DwbApplies(const InRcd& rec) { return rec.dwb && (rec.decay || rec.waste || rec.breakage); }

// True when a flat factor differs from 1, a counted custom agent exists, or decay/waste/breakage
// applies; both stand blocks use it to decide whether to write their adjustments heading.
bool AdjustmentsApply(const InRcd& rec) {
    if (NotRun(rec)) return false;  // (its factors are cleared to 0, which is no factor of it)
    const float oaf1 = rec.oaf1, oaf2 = rec.oaf2;
    return oaf1 != 1 || oaf2 != 1 || (rec.custom_oaf && AnyStandAgent(rec)) || DwbApplies(rec);
}

// Judged from the first species' volume code and regeneration and the stand's target density, as
// IsRepressed decides.
bool Repressed(const InRcd& rec) {
    return IsRepressed(rec.num_species, rec.species[0].SCd, rec.Est, rec.species[0].regen) != 0;
}

std::string Name16(const Oaf& agent) { return Text(agent.name, 16); }

// The two lines of an agent's steps in the detailed blocks.
void AgentSteps(std::ostream& os, Oaf agent, const std::string& label) {
    // By-height agents are drawn against height up to 100 m; the others against total age up to
    // 300 years.
    const bool byHeight = (agent.flags & OAF_BY_HEIGHT) != 0;
    const float limit = byHeight ? 100.0f : 300.0f;
    const int steps = agent.StepCount();
    std::string line = byHeight ? BatchFormat("%-30sHeight%s:", label.c_str(), " (m)")
                                : BatchFormat("%-30sTotal Age: ", label.c_str());
    const float firstX = steps > 0 ? agent.entries[0].x : 0;
    const float lastX = steps > 0 ? agent.entries[steps - 1].x : 0;
    // When the first step is not at 0, a 0.0 column is added first and given factor 1.00 (see the
    // factor line), so the row always starts at the origin.
    if (steps > 0 && firstX != 0) line += BatchFormat("%-5.1f ", 0.0);
    for (int k = 0; k < steps; ++k) line += BatchFormat("%-5.1f ", double(agent.entries[k].x));
    // When the last step lies below the limit, a limit column is added and given the last step's
    // factor. For example, height steps at 20 and 60 give "0.0 20.0 60.0 100.0" with factors 1.00,
    // f(20), f(60), f(60).
    const bool addLimit = steps > 0 && lastX < limit;
    if (addLimit) line += BatchFormat("%-5.1f ", double(limit));
    os << line << kEnd;
    // Intensity 1, 2, 3 becomes level 0, 1, 2 for Factor. Callers pass only agents that pass
    // Counts, so the intensity is at least 1 and the subtraction does not wrap.
    const unsigned short level = static_cast<unsigned short>((agent.flags & OAF_INTENSITY_MASK) - 1);
    // The factor row's label is padded to 30 characters like the label above it, so "Factor:"
    // starts in the same column as "Height" or "Total Age".
    line = BatchFormat("%-30sFactor:    ", kIndent);
    if (steps > 0 && firstX != 0) line += BatchFormat("%-5.2f ", 1.0);
    for (int k = 0; k < steps; ++k) line += BatchFormat("%-5.2f ", double(agent.Factor(agent.entries[k].x, level)));
    if (addLimit) line += BatchFormat("%-5.2f ", double(agent.Factor(lastX, level)));
    os << line << kEnd;
}

// "STAND" is always written; the ESTABLISHMENT line follows only when one of its three items is
// asked for and the stand was run. For example, delay 2, Est 1200.4 and regen 'P' give "Regen
// delay = 2; Target Density = 1200 trees/ha (Planted)".
void EstablishmentLine(std::ostream& os, const InRcd& rec, bool density, bool regenType, bool regenDelay) {
    os << "STAND" << kEnd;
    if (!(density || regenType || regenDelay) || NotRun(rec)) return;
    std::string line = BatchFormat("%sESTABLISHMENT: ", kIndent);
    bool some = false;
    if (regenDelay) {
        line += BatchFormat("Regen delay = %.0f", double(rec.delay));
        some = true;
    }
    if (density) {
        // floor(x + 0.5) rounds halves up: 1199.5 is written 1200.
        line += BatchFormat("%sTarget Density = %.0f trees/%s", some ? "; " : "", std::floor(double(rec.Est) + 0.5),
                            "ha");
        some = true;
    }
    if (regenType) {
        const char r = rec.regen_type;
        // Any regen_type other than 'P' or 'N' is written as Clumped.
        line += BatchFormat("%s(%s)", some ? " " : "", r == 'P' ? "Planted" : r == 'N' ? "Natural" : "Clumped");
    }
    os << line << kEnd;
}

void VariableRetentionNote(std::ostream& os, const Document_Output_Tables& t) {
    if (t.vraf_limits_exceeded)
        os << BatchFormat("%s  Note: limits for variable retention have been exceeded in certain cases.", kIndent)
           << kEnd;
}

// The summary form shows every establishment item and reads each adjustment at 100 years.
void SummaryStandBlock(std::ostream& os, Document_Output_Tables& t) {
    const InRcd& rec = t.input;
    EstablishmentLine(os, rec, true, true, true);
    if (rec.vraf) {
        const std::string label = BatchFormat("%sVARIABLE RETENTION @ 100 YEARS: ", kIndent);
        // A retention factor not above 0 is written "undefined", not as a number.
        const float v = GetVRAF(&t, 0, 100.0f);
        os << (v > 0 ? BatchFormat("%-30s%.2f", label.c_str(), double(v))
                     : BatchFormat("%-30sundefined", label.c_str()))
           << kEnd;
        VariableRetentionNote(os, t);
    }
    if (AdjustmentsApply(rec)) {
        os << BatchFormat("%sOPERATIONAL YIELD ADJUSTMENTS @ 100 YEARS", kIndent) << kEnd;
        const float oaf1 = rec.oaf1, oaf2 = rec.oaf2;
        if (oaf1 != 1) os << BatchFormat("%-30s%.2f", BatchFormat("%s  OAF 1:", kIndent).c_str(), double(oaf1)) << kEnd;
        if (oaf2 != 1) os << BatchFormat("%-30s%.2f", BatchFormat("%s  OAF 2:", kIndent).c_str(), double(oaf2)) << kEnd;
        if (rec.custom_oaf) {
            const int count = std::clamp<int>(rec.num_oaf, 0, MAX_OAF_AGENTS);
            for (int a = 0; a < count; ++a) {
                Oaf agent = rec.oaf_agent[a];
                if (!Counts(agent)) continue;
                float factor;
                // A by-height agent's factor is the composition-weighted mean of its factor at
                // each species' height at age 100. comp is a percent: species at 60% and 40% with
                // factors 0.9 and 0.8 give 0.54 + 0.32 = 0.86.
                if (agent.flags & OAF_BY_HEIGHT) {
                    factor = 0;
                    for (int j = 0; j < std::clamp<int>(rec.num_species, 0, MAX_SPECIES); ++j) {
                        const float comp = rec.species[j].comp;
                        factor += calc_rfactor(&agent, ST_calcHeight(&t, static_cast<short>(j), 100.0f, 0, 1)) * comp *
                                  0.01f;
                    }
                } else {
                    // By-age agents are read directly at age 100.
                    factor = calc_rfactor(&agent, 100.0f);
                }
                const std::string label = BatchFormat("%s  %s (%s):", kIndent, Name16(agent).c_str(),
                                                      LevelText(agent, true));
                os << BatchFormat("%-30s%.2f", label.c_str(), double(factor)) << kEnd;
            }
        }
        if (DwbApplies(rec)) {
            const std::string label = BatchFormat("%s  DWB:", kIndent);
            const float v = GetDWB(&t, 0, 100.0f);
            os << (v > 0 ? BatchFormat("%-30s%.2f", label.c_str(), double(v))
                         : BatchFormat("%-30sundefined", label.c_str()))
               << kEnd;
        }
    }
    // The items are joined by "; ": PCT when Trt is positive, CT when CTHt is nonzero,
    // Fertilization when fert_status is set.
    const float trt = rec.Trt, ctht = rec.CTHt;
    if (trt > 0 || ctht != 0 || rec.fert_status) {
        std::string line = BatchFormat("%sTREATMENTS: ", kIndent);
        std::string items;
        auto add = [&](const char* item) {
            if (!items.empty()) items += "; ";
            items += item;
        };
        if (trt > 0) add("PCT");
        if (ctht != 0) add("CT");
        if (rec.fert_status) add("Fertilization");
        os << line << items << kEnd;
    }
    // The summary always writes the area; the detailed block writes it only when its switch is on.
    os << BatchFormat("%sAREA: %.1f", kIndent, double(rec.area)) << kEnd;
}

// One 5-character column per application, with the count clamped. The stand treatment block and
// the species response block both use this line, so their value rows line up under the same years.
void FertYearsLine(std::ostream& os, const InRcd& rec) {
    std::string line = BatchFormat("%s                 Years since estab.      ", kIndent);
    for (int a = 0; a < std::clamp<int>(rec.num_fert, 0, MAX_FERT_APPLICATIONS); ++a)
        line += BatchFormat("%-5.0f", double(rec.fert[a].Fert_Start));
    os << line << kEnd;
}

// stand_breakdown switches: 0 to 2 are the establishment items, 3 is thinning, 4 is adjustments, 5
// is fertilization and 6 is area. areaSwitch adds the BEC zone name to the decay line.
void DetailedStandBlock(std::ostream& os, Document_Output_Tables& t, bool areaSwitch) {
    const InRcd& rec = t.input;
    const auto& sw = rec.stand_breakdown;
    EstablishmentLine(os, rec, sw[0] != 0, sw[1] != 0, sw[2] != 0);
    if (rec.vraf) {
        os << BatchFormat("%sVARIABLE RETENTION:", kIndent) << kEnd;
        os << BatchFormat("%s  Edge: %.1f %s/%s   %.1f%% retention   Top ht. of retained group: %.1f%s", kIndent,
                          double(rec.vraf_edge), "m", "ha", double(rec.vraf_percent),
                          double(Vraf_AdjustHt(&t, rec.vraf_height)), "m")
           << kEnd;
        const float v = GetVRAF(&t, 0, 100.0f);
        os << (v > 0 ? BatchFormat("%s  Adjustment @ 100 years: %.2f", kIndent, double(v))
                     : BatchFormat("%s  Adjustment @ 100 years: undefined", kIndent))
           << kEnd;
        VariableRetentionNote(os, t);
    }
    if (sw[4] && AdjustmentsApply(rec)) {
        os << BatchFormat("%sOPERATIONAL YIELD ADJUSTMENTS:", kIndent) << kEnd;
        const float oaf1 = rec.oaf1, oaf2 = rec.oaf2;
        if (oaf1 != 1) {
            // OAF 1 is a flat factor, written as the same value at ages 0, 100 and 300.
            os << BatchFormat("%-30sAge:       %-5.1f %-5.1f %-5.1f", BatchFormat("%s  OAF 1", kIndent).c_str(), 0.0,
                              100.0, 300.0)
               << kEnd;
            os << BatchFormat("%-30sFactor:    %-5.2f %-5.2f %-5.2f", kIndent, double(oaf1), double(oaf1), double(oaf1))
               << kEnd;
        }
        if (oaf2 != 1) {
            os << BatchFormat("%-30sAge:       %-5.1f %-5.1f %-5.1f", BatchFormat("%s  OAF 2", kIndent).c_str(), 0.0,
                              100.0, 300.0)
               << kEnd;
            // OAF 2 is 1 at age 0 and oaf2 at 100; at 300 its loss is tripled and floored at 0.
            // For example, 0.95 gives 1 - 0.05*3 = 0.85, while 0.6 gives 1 - 1.2, written as 0.00.
            const double late = std::max(0.0, 1.0 - (1.0 - oaf2) * 3.0);
            os << BatchFormat("%-30sFactor:    %-5.2f %-5.2f %-5.2f", kIndent, 1.0, double(oaf2), late) << kEnd;
        }
        if (rec.custom_oaf) {
            const int count = std::clamp<int>(rec.num_oaf, 0, MAX_OAF_AGENTS);
            for (int a = 0; a < count; ++a) {
                const Oaf agent = rec.oaf_agent[a];
                if (!Counts(agent)) continue;
                AgentSteps(os, agent,
                           BatchFormat("%s  %s (%s)", kIndent, Name16(agent).c_str(), LevelText(agent, false)));
            }
        }
        if (DwbApplies(rec)) {
            // Named by the widest flag set: breakage names all three, waste without breakage names
            // two, and decay alone names one.
            const char* kind = rec.breakage ? "Decay, Waste and Breakage" : rec.waste ? "Decay and Waste" : "Decay";
            const float v = GetDWB(&t, 0, 100.0f);
            std::string line = v > 0 ? BatchFormat("%s  %s @ 100 years: %.2f", kIndent, kind, double(v))
                                     : BatchFormat("%s  %s @ 100 years: undefined", kIndent, kind);
            if (areaSwitch) {
                const int zone = rec.geo.bgc_zone;
                // A zone outside 0..14 adds no name.
                if (zone >= 0 && zone <= 14) line = BatchFormat("%s (BEC: %s)", line.c_str(), kZoneNames[zone]);
            }
            os << line << kEnd;
        }
        // The combined factor of every adjustment is written only when it is above 0.
        const float combined = GetOAFFactor(&t, 0, 100.0f);
        if (combined > 0)
            os << BatchFormat("%s  Combined Operational Yield Adjustment @ 100 years: %.2f", kIndent, double(combined))
               << kEnd;
    }
    const float trt = rec.Trt, ctht = rec.CTHt, ctrt = rec.CTrt;
    const bool fert = rec.fert_status != 0;
    if (trt > 0 || ctht != 0 || fert) {
        // The heading appears when thinning is shown or fertilization is shown; a treatment whose
        // switch is off gets no line.
        if (sw[3] || (fert && sw[5])) os << BatchFormat("%sTREATMENTS:", kIndent) << kEnd;
        if (sw[3] && trt > 0) {
            // When the stand is repressed, the text says whether thinning comes before or after
            // repression, following ThinStand.
            const std::string repression = Repressed(rec) ? BatchFormat(" %s repression occurs",
                                                                        rec.ThinStand ? "before" : "after")
                                                          : std::string();
            os << BatchFormat("%s  Pre-commercial thinning to %.0f trees/%s%s", kIndent, std::floor(double(trt) + 0.5),
                              "ha", repression.c_str())
               << kEnd;
        }
        if (sw[3] && ctht != 0)
            os << BatchFormat("%s  Commercial thinning @ %.0f%s to %.0f trees/%s", kIndent,
                              std::floor(double(ctht) + 0.5), "m", std::floor(double(ctrt) + 0.5), "ha")
               << kEnd;
        if (fert && sw[5]) {
            os << BatchFormat("%s  Fertilization application & effectiveness:", kIndent) << kEnd;
            FertYearsLine(os, rec);
            const int apps = std::clamp<int>(rec.num_fert, 0, MAX_FERT_APPLICATIONS);
            std::string line = BatchFormat("%s                 Aerial coverage adjust. ", kIndent);
            // fert_effect is a percent shown as a fraction: 80 is written 0.80.
            for (int a = 0; a < apps; ++a) line += BatchFormat("%-5.2f", double(rec.fert[a].fert_effect) * 0.01);
            os << line << kEnd;
            line = BatchFormat("%s                 Competition adjust:     ", kIndent);
            // The competition adjustment is 0.75 when crown cover is under 30 and another 0.75
            // when crown length is between 0 and 40 (both exclusive): both together give 0.5625,
            // written 0.56.
            for (int a = 0; a < apps; ++a) {
                double c = 1;
                if (t.fert_state[a].crown_cover < 30) c *= 0.75;
                if (t.fert_state[a].crown_length > 0 && t.fert_state[a].crown_length < 40) c *= 0.75;
                line += BatchFormat("%-5.2f", c);
            }
            os << line << kEnd;
        }
    }
    if (sw[6]) os << BatchFormat("%sAREA: %.1f", kIndent, double(rec.area)) << kEnd;
}

// The species name comes from its curve and is upper-cased; it is empty when the curve is negative
// or has no species. A repressed, unthinned stand shows the first species' potential top height in
// place of the site index.
std::string SpeciesLine(const Document_Output_Tables& t, int i) {
    const InRcd& rec = t.input;
    const SPECIES_DESC& sp = rec.species[i];
    const std::int16_t curve = sp.curve;
    std::string name;
    if (curve >= 0 && species_has_curve(curve))
        if (const char* n = Vexlor_SpecName(Vexlor_CurveToSpecies(curve))) name = n;
    name = appkit::AsciiUpper(name);
    float si = sp.site_index;
    if (Repressed(rec) && !rec.ThinStand) si = rec.species[0].Potential_TopHt;
    const double comp = sp.comp;
    // When the volume code matches the species code in its first 5 characters, the short form is
    // used. Otherwise the V/H curve is the volume code up to the first blank after its first
    // character, with the rest in lower case: "FDI  " becomes "Fdi".
    if (std::memcmp(sp.code, sp.SCd, 5) == 0 || std::strncmp(sp.code, sp.SCd, 5) == 0)
        return BatchFormat("%3.0f%% %s; Site Index = %.2f", comp, name.c_str(), double(si));
    std::string vol = Text(sp.SCd, 5);
    const std::size_t blank = vol.find(' ', 1);
    if (blank != std::string::npos) vol.resize(blank);
    for (std::size_t k = 1; k < vol.size(); ++k) vol[k] = appkit::AsciiLower(vol[k]);
    return BatchFormat("%3.0f%% %s (V/H curve = %s); Site Index = %.2f", comp, name.c_str(), vol.c_str(), double(si));
}

// Every species gets its line. Only the detailed form adds lines, each under its species_breakdown
// switch: 0 site curve, 1 top height, 2 stock height, 3 genetic worth, 4 fertilization and 6
// species agents. A blank line separates species, with none after the last.
void SpeciesBlock(std::ostream& os, Document_Output_Tables& t, const Vexlor_Engine& engine, bool detailed) {
    InRcd& rec = t.input;
    os << "SPECIES" << kEnd;
    const int n = std::clamp<int>(rec.num_species, 0, MAX_SPECIES);
    const auto& sw = rec.species_breakdown;
    const bool fert = rec.fert_status != 0;
    for (int i = 0; i < n; ++i) {
        SPECIES_DESC& sp = rec.species[i];
        os << SpeciesLine(t, i) << kEnd;
        if (!detailed) continue;
        const std::int16_t curve = sp.curve;
        if (sw[0]) {
            const int def = engine.SI_DefCurve(engine.SI_SpecRemap(sp.code, 'c'), sp.regen);
            const char* cname = engine.SI_CurveName(curve);
            // The "*" marks the curve that the engine gives by default for this species code and
            // regeneration.
            os << BatchFormat("%sSite curve: %s%s", kIndent, def == curve ? "*" : "", cname ? cname : "") << kEnd;
        }
        if (sw[1]) {
            // Without repression, genetic worth or fertilizer, only the base height is written.
            // Repression sets base to the potential height and other to the actual height. Genetic
            // worth or fertilizer recompute other (and base, unless repressed) with the last
            // argument 1 and 0 respectively, so fertilizer's value of other is the one kept.
            const bool repressed = Repressed(rec) && !rec.ThinStand;
            const bool gw = sp.gw_flag != 0;
            float base = 0, other = 0;
            if (repressed) {
                base = rec.species[0].Potential_TopHt;
                other = rec.species[0].Actual_TopHt;
            }
            if (gw) {
                other = ST_calcHeight(&t, static_cast<short>(i), 50.0f, 1, 1);
                base = ST_calcHeight(&t, static_cast<short>(i), 50.0f, 1, 0);
            }
            if (fert) {
                other = ST_calcHeight(&t, static_cast<short>(i), 50.0f, 1, 1);
                if (!repressed) base = ST_calcHeight(&t, static_cast<short>(i), 50.0f, 1, 0);
            }
            std::string suffix;
            if (!repressed && !gw && !fert) {
                base = ST_calcHeight(&t, static_cast<short>(i), 50.0f, 1, 0);
            } else {
                const char* what = repressed && fert ? "repressed; incl. fertilizer"
                                   : repressed       ? "repressed"
                                   : gw && fert      ? "incl. fertilizer & GW"
                                   : gw              ? "incl. GW"
                                                     : "incl. fertilizer";
                suffix = BatchFormat("; %.2f (%s)", double(other), what);
            }
            os << BatchFormat("%sTop Ht @ bh age 50 (m) = %.2f (base)%s", kIndent, double(base), suffix.c_str())
               << kEnd;
        }
        if (sw[2] && sp.regen == 'P')
            os << BatchFormat("%sStock ht = %.0f%s", kIndent, double(sp.stock_height) * 100.0, "cm") << kEnd;
        if (sp.gw_flag && sw[3])
            os << BatchFormat("%sGenetic Worth: %.1f%% (total vol. gain %.0f years after planting: %.1f%%)", kIndent,
                              double(sp.gw_gain), double(sp.gw_rotation_age), double(t.gw_gain_realised[i]) * 100.0)
               << kEnd;
        if (fert && sw[4]) {
            os << BatchFormat("%sFertilization response:", kIndent) << kEnd;
            FertYearsLine(os, rec);
            const int apps = std::clamp<int>(rec.num_fert, 0, MAX_FERT_APPLICATIONS);
            // velmora_fert chooses the built-in response model over the user's response.
            const bool builtIn = sp.velmora_fert != 0;
            std::string line = BatchFormat("%s                 Response %% %s   ", kIndent,
                                           builtIn ? "(VlM Std):" : "(User):   ");
            for (int a = 0; a < apps; ++a) {
                double r = builtIn ? CalcVelmoraFertResponse(&t, static_cast<short>(i), static_cast<short>(a))
                                   : CalcFertResponse(&t, static_cast<short>(i), static_cast<short>(a));
                // The raw response is scaled by 4/3 under each condition where the stand block
                // applies 0.75. For example, 0.06 with crown cover 25 becomes 0.08, written 8; the
                // adjusted row shows the stored fert_response_pct.
                if (t.fert_state[a].crown_cover < 30) r *= 4.0 / 3.0;
                if (t.fert_state[a].crown_length > 0 && t.fert_state[a].crown_length < 40) r *= 4.0 / 3.0;
                line += BatchFormat("%-5.0f", r * 100.0);
            }
            os << line << kEnd;
            line = BatchFormat("%s                 Adjusted Response %%:    ", kIndent);
            for (int a = 0; a < apps; ++a) line += BatchFormat("%-5.0f", double(t.fert_response_pct[i][a]) * 100.0);
            os << line << kEnd;
        }
        if (sw[6]) {
            const int count = std::clamp<int>(sp.num_oaf, 0, MAX_OAF_AGENTS);
            bool header = false;
            for (int a = 0; a < count; ++a) {
                const Oaf agent = sp.spec_oaf_agent[a];
                if (!Counts(agent)) continue;
                // An Armillaria agent is listed only in zone index 6 (ICH in kZoneNames);
                // elsewhere it is passed over.
                if (std::strncmp(agent.name, "Armillaria", 10) == 0 && rec.geo.bgc_zone != 6) continue;
                // The heading is written once, before the first agent that is shown, so a species
                // with no counted agents gets none.
                if (!header) {
                    os << BatchFormat("%sOPERATIONAL YIELD ADJUSTMENTS:", kIndent) << kEnd;
                    header = true;
                }
                AgentSteps(os, agent,
                           BatchFormat("%s  %s (%s)", kIndent, Text(agent.name, Oaf::kNameSize).c_str(),
                                       LevelText(agent, false)));
            }
        }
        if (i + 1 < n) os << kEnd;
    }
}

void TableColumns(std::ostream& os, Document_Output_Tables& t, short* ids, short count, const char* delimiter,
                  bool groupHeadings) {
    short n = count;
    ColumnSelection sel(ids, &n, batch_columns, batch_column_groups, batch_column_sets);
    sel.group_headings = groupHeadings ? 1 : 0;
    sel.ViewOutputTable(os, &t, delimiter, "\n", 1);
}

// A Standard table's first line is read as its heading or its age-0 row
// and passed over (the planner does so). A table whose rows begin later
// (a regeneration delay: no row before it) is given the bare ground's row
// at age 0 first, every value 0, so that its first real row is read.
void StandardAgeZeroRow(std::ostream& os, Document_Output_Tables& t, short* ids, short count) {
    // With no rows nothing is added. When the first column's value at row 0 cannot be read or is
    // below 0.5 in magnitude, the table already starts at 0 and nothing is added either. Otherwise
    // one row of zeros, one per column and separated by blanks, goes first.
    if (t.num_rows <= 0) return;
    short n = count;
    ColumnSelection sel(ids, &n, batch_columns, batch_column_groups, batch_column_sets);
    float first = 0.0f;
    if (!sel.ProcessValueFloat(&t, 0, 0, &first) || std::fabs(first) < 0.5f) return;
    for (short i = 0; i < n; ++i) {
        if (i > 0) os << ' ';
        sel.PrintValue(i, os, 0.0f);
    }
    os << '\n';
}

// --- The Custom columns and ages, and what a record says of itself in the
// error file.

// A table number without the blanks that pad its field.
std::string Unpadded(const std::string& table) {
    // Trailing blanks and tabs are dropped; an all-blank number becomes empty.
    const std::size_t end = table.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : table.substr(0, end + 1);
}

// Notes are cleared at the start of each WriteOutputRecord, so they hold only the current record's
// warnings.
void Note(RunState& state, std::string text, bool lose) { state.record_notes.push_back({std::move(text), lose}); }

// The Custom column list of a record: the stand information as columns
// (with OUTPUT_SINFO_COLUMNS), then the record's own list (`ownCount` ids
// at `own`); the Standard columns when both are empty. Ids past the cap
// are left out and counted in `dropped`.
std::vector<short> CustomColumnList(const RunState& state, const BatchRcd& settings, int ownCount,
                                    const std::int16_t* own, int* dropped) {
    // add keeps the list within kColumnListCap, and every id beyond it only raises *dropped, so
    // the list keeps the earliest ids.
    std::vector<short> list;
    *dropped = 0;
    auto add = [&](int id) {
        if (static_cast<int>(list.size()) < kColumnListCap)
            list.push_back(static_cast<short>(id));
        else
            ++*dropped;
    };
    if (state.layout_flags & OUTPUT_SINFO_COLUMNS) {
        const std::uint16_t sinfo = state.sinfo_flags, st = state.sinfo_stand_flags, spf = state.sinfo_species_flags;
        if (sinfo & OUTPUT_SINFO_RECORD) add(49);
        if (sinfo & OUTPUT_SINFO_TABLEID) add(48);
        if (st & OUTPUT_SINFO_STAND) {
            if (st & OUTPUT_SINFO_DENSITY) add(41);
            if (st & OUTPUT_SINFO_REGENTYPE) add(59);
            if (st & OUTPUT_SINFO_REGENDLY) add(60);
            if (st & OUTPUT_SINFO_TREAT) {
                if (settings.TRT.used) add(42);
                if (settings.CT_DENSITY.used) {
                    add(43);
                    add(44);
                }
                for (int j = 0; j < BATCH_FERT_SLOTS; ++j)
                    if (settings.FERT_STARTAGE[j].used) add(61 + j);
            }
            if (st & OUTPUT_SINFO_OAFS) {
                add(46);
                add(47);
                if (settings.DECAY.used) {
                    add(66);
                    add(67);
                }
            }
        }
        // The area column depends only on its own flag, not on OUTPUT_SINFO_STAND.
        if (st & OUTPUT_SINFO_AREA) add(50);
        if (spf & OUTPUT_SINFO_SPECIES) {
            // The per-species ids are offset by the species index. The species column at 31 + i is
            // added only when the layout has more than one species.
            for (int i = 0; i < state.layout_species; ++i) {
                add(26 + i);
                if (state.layout_species > 1) add(31 + i);
                if (spf & OUTPUT_SINFO_SI) {
                    add(73 + i);
                    add(78 + i);
                }
                if (spf & OUTPUT_SINFO_CURVE) add(68 + i);
                if (spf & OUTPUT_SINFO_STOCKHT) add(83 + i);
                if (spf & OUTPUT_SINFO_GW) {
                    add(88 + i);
                    add(93 + i);
                }
                // Each species takes 5 fertilization ids: species 1, slot 2 is 98 + 5 + 2 = 105.
                if (spf & OUTPUT_SINFO_FERTRESP)
                    for (int j = 0; j < BATCH_FERT_SLOTS; ++j)
                        if (settings.FERT_STARTAGE[j].used) add(98 + 5 * i + j);
            }
        }
    }
    // A negative own count adds nothing; a count above MAX_CUSTOM_COLUMNS is cut to it.
    const int n = std::clamp(ownCount, 0, MAX_CUSTOM_COLUMNS);
    for (int k = 0; k < n; ++k) add(own[k]);
    // When neither source gives a column, the list falls back to the same four ids as the Standard
    // table.
    if (list.empty()) list = {0, 51, 18, 1};
    return list;
}

// The fewest decimals (0 to 4) that write `x` as far as a float holds it.
int DecimalsOf(double x) {
    // Tries 0 to 3 decimals with a tolerance of 1e-4 relative to the scaled value, so a float's
    // noise does not count. For example, 0.1f as a double is 0.1000000015, which at 1 decimal
    // scales to 1.0000000149 and passes. 2.5 fails at 0 and passes at 1. Anything not matched by 3
    // decimals gets 4.
    double scale = 1;
    for (int d = 0; d < 4; ++d, scale *= 10) {
        const double scaled = x * scale;
        if (std::fabs(scaled - std::round(scaled)) <= 1e-4 * std::max(1.0, std::fabs(scaled))) return d;
    }
    return 4;
}

struct AgeField {
    int decimals;
    int width;
};

// The Custom format's ages: with the decimals of the table range's grid
// (its start and step: a step of 0.1 or 2.5 gives one, 10 none), and, in a
// record with rows off that grid (the two rows of a commercial thinning),
// as many more as it takes for those rows to read apart from the grid's
// (a thinning at 30.5 years in a table by 10 years: "30.5" beside "30.0";
// one at 23.4 reads "23" already), at most 4; in the age columns' 5
// characters, or as many as the oldest age takes.
AgeField CustomAgeField(const Document_Output_Tables& t) {
    const InRcd& rec = t.input;
    // The grid's decimals are the larger of those of the table start and the step.
    const int grid = std::max(DecimalsOf(rec.range_from), DecimalsOf(rec.range_step));
    // Without a row_age array no rows are examined, and the result keeps the grid's decimals and
    // the catalogue width.
    const int rows = t.row_age ? std::clamp<int>(t.num_rows, 0, OUTPUT_ROWS) : 0;
    auto shown = [&](int r, int d) { return BatchFormat("%.*f", d, double(t.row_age[r])); };
    std::vector<int> offGrid;
    int oldest = -1;
    for (int r = 0; r < rows; ++r) {
        // A row is off-grid when it needs more decimals than the grid.
        if (DecimalsOf(t.row_age[r]) > grid) offGrid.push_back(r);
        if (oldest < 0 || t.row_age[r] > t.row_age[oldest]) oldest = r;
    }
    AgeField f{grid, batch_columns[0].width};
    // Apart when, at d decimals, no off-grid row's text equals any on-grid row's text; off-grid
    // rows are not compared with each other.
    auto apart = [&](int d) {
        for (int r : offGrid) {
            const std::string a = shown(r, d);
            for (int g = 0; g < rows; ++g)
                if (std::find(offGrid.begin(), offGrid.end(), g) == offGrid.end() && shown(g, d) == a) return false;
        }
        return true;
    };
    while (f.decimals < 4 && !apart(f.decimals)) ++f.decimals;
    // The width is the age column's catalogue width, widened to the oldest age's text: with 1
    // decimal, 250.0 fits 5 characters, while 1000.5 needs 6.
    if (oldest >= 0) f.width = std::max(f.width, static_cast<int>(shown(oldest, f.decimals).size()));
    return f;
}

// Whether two cells say the same figure (a figure written without its
// zero decimals: "1000000.0" and "1000000").
bool SameFigure(const std::string& a, const std::string& b) {
    // Both cells must read as whole numbers and be equal; a cell that does not read makes them
    // differ.
    const std::optional<double> x = appkit::ReadFileNumber(a).Whole(), y = appkit::ReadFileNumber(b).Whole();
    return x && y && *x == *y;
}

// The Custom cells written to fit their columns, one message a column for
// the stand (the table number and the record number are said once in the
// run): the figure and what its cell holds.
void NoteUnfitCells(ColumnSelection& sel, const Document_Output_Tables& t, int ageDecimals, RunState& state) {
    // The table-number and record-number columns are passed over here; NoteTableNumberCut and
    // NoteRecordNumberColumn say those once per run.
    for (const ColumnSelection::UnfitCell& u : sel.unfit_cells) {
        const int source = sel.GetIndex(u.column);
        if (source == CustomSource::StandTableId || source == CustomSource::StandRecordNumber) continue;
        // Sources from StandLast up to StandTableId are stand figures, alike in every row, so no
        // age is named for them.
        const bool standFigure = source <= CustomSource::StandTableId && source >= CustomSource::StandLast;
        const std::string when = standFigure ? std::string()
                                             : BatchFormat(" at age %.*f", ageDecimals,
                                                           double(t.row_age ? t.row_age[u.row] : 0.0f));
        Note(state,
             BatchFormat("Warning: the Custom output's \"%s\" column has no room for this stand's %s%s; its cell "
                         "holds %s.\n",
                         sel.GetName(u.column, t.input.species[0].code).c_str(), u.whole.c_str(), when.c_str(),
                         u.shown.c_str()),
             !SameFigure(u.whole, u.shown));
    }
}

// The record number column, said once: at the first stand whose line
// number it has no room for (its cells then hold stars).
void NoteRecordNumberColumn(ColumnSelection& sel, const Document_Output_Tables& t, RunState& state) {
    const short n = *sel.count;
    for (short i = 0; i < n; ++i) {
        if (sel.GetColumnNumber(i) < 0 || sel.GetIndex(i) != CustomSource::StandRecordNumber) continue;
        const double line = t.record_number;
        // The warning is given when this line's number does not fit and either no earlier line was
        // written or the earlier one fitted, which is the first line to overflow. Only the first
        // record-number column is checked.
        if (!sel.ValueFits(i, line) && (state.previous_line <= 0 || sel.ValueFits(i, double(state.previous_line))))
            Note(state,
                 appkit::StatedText("Warning: from line %.0f on, the Custom output's \"Record Number\" column has no "
                                    "room for the line number: its cells hold stars.\n",
                                    line),
                 true);
        return;
    }
}

// The Timber Supply record line's NET AREA as the line writes it, at
// least 9 characters wide (right-aligned).
std::string NetAreaField(float area) { return BatchFormat("%9.1f", double(area)); }

// The Timber Supply record line's fields that widen the line (its layout
// is kept): the record number from record 100000, said once; an area from
// 10,000,000 ha, said for the stand.
void NoteTimberSupplyLine(RunState& state) {
    // The counter equals 100000 at exactly one record, so this is said once.
    if (state.record_counter == 100000)
        Note(state,
             "Warning: from this record on, the Timber Supply record line's RECORD # field holds the record number in "
             "more than its 5 characters: TABLE #, NET AREA and SITE INDEX stand one place right (two from record "
             "1000000).\n",
             false);
    const std::string area = NetAreaField(state.results.area);
    // The excess width is the number of places the site index moves: 10 characters give "1 place",
    // 11 give "2 places".
    if (area.size() > 9)
        Note(state,
             BatchFormat("Warning: this stand's area, %s, is wider than the 9 characters of the Timber Supply record "
                         "line's NET AREA field: its SITE INDEX stands %zu place%s right.\n",
                         area.c_str(), area.size() - 9, area.size() == 10 ? "" : "s"),
             false);
}

// The table number, said once in a run: at the first stand whose table
// number a place the run writes it in cuts short.
void NoteTableNumberCut(const Document_Output_Tables& t, const BatchRcd& settings, RunState& state) {
    const long line = static_cast<long>(t.record_number);
    std::vector<TableNumberPlace> places = TableNumberPlaces(state, settings);
    if (places.empty()) return;
    // Places are sorted by how many characters they keep, fewest first; the stable sort keeps
    // equal places in insertion order.
    std::stable_sort(places.begin(), places.end(),
                     [](const TableNumberPlace& a, const TableNumberPlace& b) { return a.keeps < b.keeps; });
    const std::string& table = state.results.table_number;
    // Before any cut, the stand is tested against the place that keeps least. Once a cut line is
    // recorded, the note is given again only for that same line.
    const bool first = state.table_cut_line == 0 ? TableNumberCut(table, places[0].keeps)
                                                 : state.table_cut_line == line;
    if (!first) return;
    state.table_cut_line = line;
    std::string rule;
    bool output = false;
    for (const TableNumberPlace& p : places) {
        rule += rule.empty() ? BatchFormat("%s keeps %zu characters of a table number (\"%s\")", p.where.c_str(),
                                           p.keeps, ShownText(table.substr(0, p.keeps)).c_str())
                             : BatchFormat(", %s %zu", p.where.c_str(), p.keeps);
        // The flag is set when at least one output place (not only the error file) cuts this
        // number.
        output = output || (p.output && TableNumberCut(table, p.keeps));
    }
    Note(state,
         BatchFormat("Warning: the table number \"%s\" is the first this run cuts short: %s. Longer table numbers "
                     "are cut there too, without another word, and two alike in the characters kept read alike.\n",
                     ShownText(Unpadded(table)).c_str(), rule.c_str()),
         output);
}

}  // namespace

// Standard and Timber Supply never show dead wood. Custom does when any of its columns is outside
// the catalogue or has a source that reads dead wood.
bool OutputShowsDeadWood(const RunState& state, const BatchRcd& settings, const InRcd& rec) {
    if (state.output_format == OUTPUT_FORMAT_STANDARD || state.output_format == OUTPUT_FORMAT_TIMBER_SUPPLY)
        return false;
    int dropped = 0;
    for (short id : CustomColumnList(state, settings, rec.num_customcolumns, rec.custom_columns, &dropped)) {
        if (id < 0 || id >= kBatchCatalogueRows || SourceReadsDeadWood(batch_columns[id].source)) return true;
    }
    return false;
}

bool TableNumberCut(const std::string& table, std::size_t keeps) { return Unpadded(table).size() > keeps; }

// The error file keeps 12 characters. Standard keeps 12 on its TABLE line only with the table-id
// flag, and Timber Supply always keeps 5. Custom keeps 12 on a TABLE line when stand information
// is not laid out as columns, plus each Table ID column's room, with duplicates of the same room
// and place listed once.
std::vector<TableNumberPlace> TableNumberPlaces(const RunState& state, const BatchRcd& settings) {
    std::vector<TableNumberPlace> places;
    if (state.error_file_on) places.push_back({12, "each error-file line", false});
    const bool tableLines = (state.sinfo_flags & OUTPUT_SINFO_TABLEID) != 0;
    if (state.output_format == OUTPUT_FORMAT_STANDARD) {
        if (tableLines) places.push_back({12, "the output's TABLE line", true});
    } else if (state.output_format == OUTPUT_FORMAT_TIMBER_SUPPLY) {
        places.push_back({5, "the output's TABLE # field", true});
    } else {
        if (tableLines && !(state.layout_flags & OUTPUT_SINFO_COLUMNS))
            places.push_back({12, "the output's TABLE line", true});
        int dropped = 0;
        std::vector<short> list = CustomColumnList(state, settings,
                                                   std::clamp<int>(settings.column_count, 0, BATCH_MAX_COLUMNS),
                                                   settings.column_ids, &dropped);
        short n = static_cast<short>(list.size());
        ColumnSelection sel(list.data(), &n, batch_columns, batch_column_groups, batch_column_sets);
        // The gap is set as WriteOutputRecord sets it for Custom output, so TextRoom gives the
        // same room the written column has.
        sel.column_gap = 1;
        for (short i = 0; i < n; ++i) {
            if (sel.GetColumnNumber(i) < 0 || sel.GetIndex(i) != CustomSource::StandTableId) continue;
            const TableNumberPlace column{static_cast<std::size_t>(sel.TextRoom(i)), "the output's Table ID column",
                                          true};
            const bool known = std::any_of(places.begin(), places.end(), [&](const TableNumberPlace& p) {
                return p.keeps == column.keeps && p.where == column.where;
            });
            if (!known) places.push_back(column);
        }
    }
    return places;
}

// Scans the stand lines after settings.SKIP for the first table number longer than the smallest
// room of any place, and returns its line number, or -1 when none is found or no place exists. The
// file is rewound in every case, so the caller reads it again from the start.
long FirstCutTableNumberLine(std::FILE* in, const RunState& state, const BatchRcd& settings) {
    std::vector<TableNumberPlace> places = TableNumberPlaces(state, settings);
    long found = -1;
    if (!places.empty()) {
        std::size_t keeps = places[0].keeps;
        for (const TableNumberPlace& p : places) keeps = std::min(keeps, p.keeps);
        ForEachStandLineIn(in, settings.SKIP, [&](const std::string& line, long lineNumber) {
            if (!TableNumberCut(FieldText(line, settings.TABLENUM), keeps)) return true;
            found = lineNumber;
            return false;
        });
    }
    std::rewind(in);
    return found;
}

// The month abbreviation, the day right-aligned in 3 characters, then a slash and the year cut to
// at most 4 characters.
std::string BannerDate(std::time_t when) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&when, &tm);
    return BatchFormat("%s%3d/%4.4s", kMonths[tm.tm_mon % 12], tm.tm_mday, std::to_string(tm.tm_year + 1900).c_str());
}

// Written only at a run's first record.
void WriteFileBanner(const RunState& state, std::ostream& os) {
    if (!state.first_record) return;
    os << BatchFormat("FILE    : %-35s%s\r\n", state.file_title.c_str(), state.date_text.c_str());
    os << BatchFormat("AGENCY  : %-35s%s", BATCH_AGENCY_TEXT, BATCH_VERSION_TEXT) << "\r\n";
    const int n = Vexlor_Engine::SI_VersionNumber();
    // The version number's digits are split as hundreds, tens and units: 123 is written "1.23".
    os << std::string(45, ' ') << BatchFormat("VEXLOR Version %d.%d%d", n / 100, (n % 100) / 10, n % 10) << "\r\n\r\n";
}

// RECORD and TABLE share one line when shown. stand_summary 1 gives the summary block, 0 the
// detailed block and any other value none. species_summary 0 gives the detailed species block, 1
// the summary and any other value none.
void WriteStandInformation(Document_Output_Tables& t, const RunState& state, const Vexlor_Engine& engine,
                           std::ostream& os, bool areaSwitch) {
    const InRcd& rec = t.input;
    bool any = false;
    if (state.sinfo_flags & OUTPUT_SINFO_RECORD) {
        os << BatchFormat("RECORD  : %-30s     ", std::to_string(static_cast<unsigned long>(t.record_number)).c_str());
        any = true;
    }
    if (state.sinfo_flags & OUTPUT_SINFO_TABLEID) {
        // The table id is cut to 12 characters, the room TableNumberPlaces gives the TABLE line.
        os << BatchFormat("TABLE   : %-12.12s", Text(rec.project_description, sizeof rec.project_description).c_str());
        any = true;
    }
    if (any) os << kEnd;
    os << kEnd;
    if (rec.stand_summary == 1) {
        SummaryStandBlock(os, t);
        os << kEnd;
    } else if (rec.stand_summary == 0) {
        DetailedStandBlock(os, t, areaSwitch);
        os << kEnd;
    }
    if (rec.species_summary == 0 || rec.species_summary == 1) {
        SpeciesBlock(os, t, engine, rec.species_summary == 0);
        os << kEnd;
    }
}

void WriteStandSection(Document_Output_Tables& t, const RunState& state, const Vexlor_Engine& engine,
                       std::ostream& os) {
    WriteStandInformation(t, state, engine, os, true);
    os << "------------------====================================-------------------\n";
}

void WriteOutputRecord(Document_Output_Tables& t, RunState& state, const Vexlor_Engine& engine, std::ostream& os,
                       const BatchRcd& settings) {
    InRcd& rec = t.input;
    // The heading is written into the shared batch_columns catalogue, so every later writer sees
    // this record's value: a util of 17.5 gives "17.5+".
    const float util = rec.util;
    // cp1252: a column heading of ASCII figures
    std::snprintf(batch_columns[kBatchUserVolumeColumn].header[2], sizeof batch_columns[0].header[2], "%s",
                  BatchFormat("%.1f+", double(util)).c_str());
    state.record_notes.clear();

    if (state.output_format == OUTPUT_FORMAT_STANDARD) {
        WriteFileBanner(state, os);
        WriteStandSection(t, state, engine, os);
        short ids[4] = {0, 51, 18, 1};
        StandardAgeZeroRow(os, t, ids, 4);
        TableColumns(os, t, ids, 4, " ", false);
        os << "----------------------------------\n";
    } else if (state.output_format == OUTPUT_FORMAT_TIMBER_SUPPLY) {
        if (state.first_record) {
            os << "BatchGROVA.\n";
            os << BatchFormat("SOURCE  : %s\n", Text(state.descriptors[0] + 37, 80).c_str());
            os << BatchFormat("VERSION : %s\n", BATCH_VERSION_TEXT);
        }
        os << "<Start Record Marker>\n";
        // The record number is padded to 5 characters, the table number is cut to 5 by %.5s, and a
        // stand that was not run shows site index 0.
        os << BatchFormat("RECORD #: %5d  TABLE #: %.5s  NET AREA: %s  SITE INDEX: %5.2f\n",
                          static_cast<int>(state.record_counter), state.results.table_number.c_str(),
                          NetAreaField(state.results.area).c_str(),
                          NotRun(rec) ? 0.0 : double(rec.species[0].site_index));
        os << " Age      Volume    DBHg\n";
        short ids[3] = {24, 51, 18};
        TableColumns(os, t, ids, 3, " ", false);
        os << "<End Record Marker>\n";
        // Said after the line is written; the line itself keeps its layout however wide its fields
        // grow.
        NoteTimberSupplyLine(state);
    } else {
        WriteFileBanner(state, os);
        const std::uint16_t layout = state.layout_flags;
        // The stand section is written only when stand information is not laid out as columns.
        if (!(layout & OUTPUT_SINFO_COLUMNS)) WriteStandSection(t, state, engine, os);
        // The dropped-id count is kept in the run state, replacing the last record's count.
        std::vector<short> list = CustomColumnList(state, settings, rec.num_customcolumns, rec.custom_columns,
                                                   &state.dropped_columns);
        short n = static_cast<short>(list.size());
        ColumnSelection sel(list.data(), &n, batch_columns, batch_column_groups, batch_column_sets);
        const bool ghead = (layout & OUTPUT_GHEAD) != 0;
        sel.group_headings = ghead ? 1 : 0;
        // A heading or a value that fills its column gets a blank before it,
        // so that neighbouring columns never run together, and every row is
        // as wide as the heading: a value that cannot fit is written to fit
        // and said in the error file.
        sel.column_gap = 1;
        sel.fit_cells = 1;
        // Computed before any row is written, so the heading and every row use the same age
        // decimals and width.
        const AgeField ages = CustomAgeField(t);
        sel.SetAgeDecimals(ages.decimals, ages.width);
        if (layout & OUTPUT_COLUMN_HEADERS) sel.Header(os, "\n", &rec, ghead);
        sel.ViewOutputTable(os, &t, "", "\n", 1);
        if (layout & OUTPUT_TABLE_SEP) os << "----------------------------------\n";
        // The unfit cells are read only after the table has been written.
        NoteUnfitCells(sel, t, ages.decimals, state);
        NoteRecordNumberColumn(sel, t, state);
    }
    // Runs for every format, since each has places that keep a table number.
    NoteTableNumberCut(t, settings, state);
    os.flush();
}
