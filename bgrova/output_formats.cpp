#include "output_formats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>

#include "batch_catalogue.h"
#include "custom.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "vexlor.h"
#include "akcase.h"

namespace {

constexpr const char* kIndent = "  ";
constexpr const char* kEnd = "\r\n";
constexpr int kColumnListCap = BATCH_OUTPUT_COLUMN_CAP;
const char* const kZoneNames[15] = {"AT", "BG", "BWBS", "CDF",  "CWH", "ESSF", "ICH",  "IDF",
                                    "MH", "MS", "PP",   "SBPS", "SBS", "SWB",  "Other"};

std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

bool Counts(const Oaf& agent) {
    const std::uint32_t flags = agent.flags;
    return (flags & OAF_INTENSITY_MASK) != 0 && !(flags & OAF_HIDDEN);
}

const char* LevelText(const Oaf& agent, bool shortForm) {
    switch (agent.flags & OAF_INTENSITY_MASK) {
        case 1: return "low";
        case 2: return shortForm ? "med" : "medium";
        default: return "high";
    }
}

bool AnyStandAgent(const InRcd& rec) {
    const int n = std::clamp<int>(rec.num_oaf, 0, MAX_OAF_AGENTS);
    for (int a = 0; a < n; ++a)
        if (Counts(rec.oaf_agent[a])) return true;
    return false;
}

bool DwbApplies(const InRcd& rec) { return rec.dwb && (rec.decay || rec.waste || rec.breakage); }

bool AdjustmentsApply(const InRcd& rec) {
    const float oaf1 = rec.oaf1, oaf2 = rec.oaf2;
    return oaf1 != 1 || oaf2 != 1 || (rec.custom_oaf && AnyStandAgent(rec)) || DwbApplies(rec);
}

bool Repressed(const InRcd& rec) {
    return IsRepressed(rec.num_species, rec.species[0].SCd, rec.Est, rec.species[0].regen) != 0;
}

std::string Name16(const Oaf& agent) { return Text(agent.name, 16); }

// The two lines of an agent's steps in the detailed blocks.
void AgentSteps(std::ostream& os, Oaf agent, const std::string& label) {
    const bool byHeight = (agent.flags & OAF_BY_HEIGHT) != 0;
    const float limit = byHeight ? 100.0f : 300.0f;
    const int steps = agent.StepCount();
    std::string line = byHeight ? BatchFormat("%-30sHeight%s:", label.c_str(), " (m)")
                                : BatchFormat("%-30sTotal Age: ", label.c_str());
    const float firstX = steps > 0 ? agent.entries[0].x : 0;
    const float lastX = steps > 0 ? agent.entries[steps - 1].x : 0;
    if (steps > 0 && firstX != 0) line += BatchFormat("%-5.1f ", 0.0);
    for (int k = 0; k < steps; ++k) line += BatchFormat("%-5.1f ", double(agent.entries[k].x));
    const bool addLimit = steps > 0 && lastX < limit;
    if (addLimit) line += BatchFormat("%-5.1f ", double(limit));
    os << line << kEnd;
    const unsigned short level = static_cast<unsigned short>((agent.flags & OAF_INTENSITY_MASK) - 1);
    line = BatchFormat("%-30sFactor:    ", kIndent);
    if (steps > 0 && firstX != 0) line += BatchFormat("%-5.2f ", 1.0);
    for (int k = 0; k < steps; ++k) line += BatchFormat("%-5.2f ", double(agent.Factor(agent.entries[k].x, level)));
    if (addLimit) line += BatchFormat("%-5.2f ", double(agent.Factor(lastX, level)));
    os << line << kEnd;
}

void EstablishmentLine(std::ostream& os, const InRcd& rec, bool density, bool regenType, bool regenDelay) {
    os << "STAND" << kEnd;
    if (!(density || regenType || regenDelay)) return;
    std::string line = BatchFormat("%sESTABLISHMENT: ", kIndent);
    bool some = false;
    if (regenDelay) {
        line += BatchFormat("Regen delay = %.0f", double(rec.delay));
        some = true;
    }
    if (density) {
        line += BatchFormat("%sTarget Density = %.0f trees/%s", some ? "; " : "", std::floor(double(rec.Est) + 0.5),
                            "ha");
        some = true;
    }
    if (regenType) {
        const char r = rec.regen_type;
        line += BatchFormat("%s(%s)", some ? " " : "", r == 'P' ? "Planted" : r == 'N' ? "Natural" : "Clumped");
    }
    os << line << kEnd;
}

void VariableRetentionNote(std::ostream& os, const Document_Output_Tables& t) {
    if (t.vraf_limits_exceeded)
        os << BatchFormat("%s  Note: limits for variable retention have been exceeded in certain cases.", kIndent)
           << kEnd;
}

void SummaryStandBlock(std::ostream& os, Document_Output_Tables& t) {
    const InRcd& rec = t.input;
    EstablishmentLine(os, rec, true, true, true);
    if (rec.vraf) {
        const std::string label = BatchFormat("%sVARIABLE RETENTION @ 100 YEARS: ", kIndent);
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
                if (agent.flags & OAF_BY_HEIGHT) {
                    factor = 0;
                    for (int j = 0; j < std::clamp<int>(rec.num_species, 0, MAX_SPECIES); ++j) {
                        const float comp = rec.species[j].comp;
                        factor += calc_rfactor(&agent, ST_calcHeight(&t, static_cast<short>(j), 100.0f, 0, 1)) * comp *
                                  0.01f;
                    }
                } else {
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
    os << BatchFormat("%sAREA: %.1f", kIndent, double(rec.area)) << kEnd;
}

void FertYearsLine(std::ostream& os, const InRcd& rec) {
    std::string line = BatchFormat("%s                 Years since estab.      ", kIndent);
    for (int a = 0; a < std::clamp<int>(rec.num_fert, 0, MAX_FERT_APPLICATIONS); ++a)
        line += BatchFormat("%-5.0f", double(rec.fert[a].Fert_Start));
    os << line << kEnd;
}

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
            const char* kind = rec.breakage ? "Decay, Waste and Breakage" : rec.waste ? "Decay and Waste" : "Decay";
            const float v = GetDWB(&t, 0, 100.0f);
            std::string line = v > 0 ? BatchFormat("%s  %s @ 100 years: %.2f", kIndent, kind, double(v))
                                     : BatchFormat("%s  %s @ 100 years: undefined", kIndent, kind);
            if (areaSwitch) {
                const int zone = rec.geo.bgc_zone;
                if (zone >= 0 && zone <= 14) line = BatchFormat("%s (BEC: %s)", line.c_str(), kZoneNames[zone]);
            }
            os << line << kEnd;
        }
        const float combined = GetOAFFactor(&t, 0, 100.0f);
        if (combined > 0)
            os << BatchFormat("%s  Combined Operational Yield Adjustment @ 100 years: %.2f", kIndent, double(combined))
               << kEnd;
    }
    const float trt = rec.Trt, ctht = rec.CTHt, ctrt = rec.CTrt;
    const bool fert = rec.fert_status != 0;
    if (trt > 0 || ctht != 0 || fert) {
        if (sw[3] || (fert && sw[5])) os << BatchFormat("%sTREATMENTS:", kIndent) << kEnd;
        if (sw[3] && trt > 0) {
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
            for (int a = 0; a < apps; ++a) line += BatchFormat("%-5.2f", double(rec.fert[a].fert_effect) * 0.01);
            os << line << kEnd;
            line = BatchFormat("%s                 Competition adjust:     ", kIndent);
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
    if (std::memcmp(sp.code, sp.SCd, 5) == 0 || std::strncmp(sp.code, sp.SCd, 5) == 0)
        return BatchFormat("%3.0f%% %s; Site Index = %.2f", comp, name.c_str(), double(si));
    std::string vol = Text(sp.SCd, 5);
    const std::size_t blank = vol.find(' ', 1);
    if (blank != std::string::npos) vol.resize(blank);
    for (std::size_t k = 1; k < vol.size(); ++k) vol[k] = appkit::AsciiLower(vol[k]);
    return BatchFormat("%3.0f%% %s (V/H curve = %s); Site Index = %.2f", comp, name.c_str(), vol.c_str(), double(si));
}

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
            os << BatchFormat("%sSite curve: %s%s", kIndent, def == curve ? "*" : "", cname ? cname : "") << kEnd;
        }
        if (sw[1]) {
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
            const bool builtIn = sp.velmora_fert != 0;
            std::string line = BatchFormat("%s                 Response %% %s   ", kIndent,
                                           builtIn ? "(VlM Std):" : "(User):   ");
            for (int a = 0; a < apps; ++a) {
                double r = builtIn ? CalcVelmoraFertResponse(&t, static_cast<short>(i), static_cast<short>(a))
                                   : CalcFertResponse(&t, static_cast<short>(i), static_cast<short>(a));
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
                if (std::strncmp(agent.name, "Armillaria", 10) == 0 && rec.geo.bgc_zone != 6) continue;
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

}  // namespace

std::string BannerDate(std::time_t when) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&when, &tm);
    return BatchFormat("%s%3d/%4.4s", kMonths[tm.tm_mon % 12], tm.tm_mday, std::to_string(tm.tm_year + 1900).c_str());
}

void WriteFileBanner(const RunState& state, std::ostream& os) {
    if (!state.first_record) return;
    os << BatchFormat("FILE    : %-35s%s\r\n", state.file_title.c_str(), state.date_text.c_str());
    os << BatchFormat("AGENCY  : %-35s%s", BATCH_AGENCY_TEXT, BATCH_VERSION_TEXT) << "\r\n";
    const int n = Vexlor_Engine::SI_VersionNumber();
    os << std::string(45, ' ') << BatchFormat("VEXLOR Version %d.%d%d", n / 100, (n % 100) / 10, n % 10) << "\r\n\r\n";
}

void WriteStandInformation(Document_Output_Tables& t, const RunState& state, const Vexlor_Engine& engine,
                           std::ostream& os, bool areaSwitch) {
    const InRcd& rec = t.input;
    bool any = false;
    if (state.sinfo_flags & OUTPUT_SINFO_RECORD) {
        os << BatchFormat("RECORD  : %-30s     ", std::to_string(static_cast<unsigned long>(t.record_number)).c_str());
        any = true;
    }
    if (state.sinfo_flags & OUTPUT_SINFO_TABLEID) {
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
    const float util = rec.util;
    // cp1252: a column heading of ASCII figures
    std::snprintf(batch_columns[kBatchUserVolumeColumn].header[2], sizeof batch_columns[0].header[2], "%s",
                  BatchFormat("%.1f+", double(util)).c_str());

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
        os << BatchFormat("RECORD #: %5d  TABLE #: %.5s  NET AREA: %9.1f  SITE INDEX: %5.2f\n",
                          static_cast<int>(state.record_counter), state.results.table_number.c_str(),
                          double(state.results.area), double(rec.species[0].site_index));
        os << " Age      Volume    DBHg\n";
        short ids[3] = {24, 51, 18};
        TableColumns(os, t, ids, 3, " ", false);
        os << "<End Record Marker>\n";
    } else {
        WriteFileBanner(state, os);
        const std::uint16_t layout = state.layout_flags;
        if (!(layout & OUTPUT_SINFO_COLUMNS)) WriteStandSection(t, state, engine, os);
        short list[kColumnListCap];
        int count = 0;
        state.dropped_columns = 0;
        auto add = [&](int id) {
            if (count < kColumnListCap)
                list[count++] = static_cast<short>(id);
            else
                ++state.dropped_columns;
        };
        if (layout & OUTPUT_SINFO_COLUMNS) {
            const std::uint16_t sinfo = state.sinfo_flags, st = state.sinfo_stand_flags,
                                spf = state.sinfo_species_flags;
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
            if (st & OUTPUT_SINFO_AREA) add(50);
            if (spf & OUTPUT_SINFO_SPECIES) {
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
                    if (spf & OUTPUT_SINFO_FERTRESP)
                        for (int j = 0; j < BATCH_FERT_SLOTS; ++j)
                            if (settings.FERT_STARTAGE[j].used) add(98 + 5 * i + j);
                }
            }
        }
        const int own = std::clamp<int>(rec.num_customcolumns, 0, MAX_CUSTOM_COLUMNS);
        for (int k = 0; k < own; ++k) add(rec.custom_columns[k]);
        if (count == 0) {
            add(0);
            add(51);
            add(18);
            add(1);
        }
        short n = static_cast<short>(count);
        ColumnSelection sel(list, &n, batch_columns, batch_column_groups, batch_column_sets);
        const bool ghead = (layout & OUTPUT_GHEAD) != 0;
        sel.group_headings = ghead ? 1 : 0;
        // A heading that fills its column gets a blank before it, so that
        // neighbouring headings never run together.
        sel.column_gap = 1;
        if (layout & OUTPUT_COLUMN_HEADERS) sel.Header(os, "\n", &rec, ghead);
        sel.ViewOutputTable(os, &t, "", "\n", 1);
        if (layout & OUTPUT_TABLE_SEP) os << "----------------------------------\n";
    }
    os.flush();
}
