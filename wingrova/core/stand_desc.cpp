/*
 * Builds the stand description text from a run record. The anonymous Writer holds the output
 * stream, the record and the metric flag chosen once per call. Its Write lays down a two-line
 * header, then a STAND section and a SPECIES section; a section is skipped when its summary flag
 * is negative and given in short form when the flag is 1. Values are turned into display units as
 * each line is formed, and every line ends in CR LF. Counts read from the record (species, agents,
 * fertilizer applications) are clamped to their array bounds before any indexing. The free
 * functions at the end give the geography names and the thinning texts that the description and
 * its callers share.
 */
#include "stand_desc.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "aktext.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "units.h"
#include "vexlor.h"
#include "akcase.h"

using appkit::cfmt;

namespace {

// Named by where they lie, so that a user can tell the coast (5; the
// north-west, 4, has one coastal district) from the interior; the species
// database's regions follow the same split.
const char* const kRegions[kRegionCount] = {"Southern Interior", "South-East", "Columbia Mountains",
                                            "North-East",        "North-West", "Coast"};
// Index 6 here is "ICH", the zone that LongSpecies tests by number when it decides whether
// Armillaria agents are shown.
const char* const kZones[kZoneCount] = {"AT",  "BG", "BWBS", "CDF", "CWH",  "ESSF", "ICH",
                                        "IDF", "MH", "MS",   "PP",  "SBPS", "SBS",  "SWB"};
// Indexed by district alone; DistrictName checks the region only to keep it in range.
const char* const kDistricts[10] = {"District 1", "District 2", "District 3", "District 4", "District 5",
                                    "District 6", "District 7", "District 8", "District 9", "District 10"};

// The indent of the description's lines (two blanks).
constexpr const char* kIndent = "  ";
// Every line the Writer emits ends with this pair, and so does the gap before the multiple species
// note.
constexpr const char* CRLF = "\r\n";

// Left-justifies to a 30-character column so that labels line up with their values; a longer text
// is not cut, since a printf width is only a minimum.
std::string Pad30(const std::string& s) { return cfmt("%-30s", s.c_str()); }

// A bounded copy of a char[n] field that may lack its NUL.
template <size_t N> std::string Text(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

// Built in WriteStandDescription with a non-null rec; the record is written through a non-const
// pointer because an agent's factor lookup reorders its steps in place.
struct Writer {
    std::ostream& out;
    Document_Output_Tables* rec;
    bool metric;

    void Line(const std::string& s) { out << s << CRLF; }

    // Per hectare to per acre when imperial, e.g. 450 trees/ha shows as 182 trees/a; metric values
    // pass unchanged.
    float Area(float perHa) const { return units::OverInImperial(perHa, units::kHaToAcresF, metric); }
    float Len(float m) const { return units::TimesInImperial(m, units::kMToFtF, metric); }
    const char* AreaUnit() const { return metric ? "ha" : "a"; }
    const char* LenUnit() const { return metric ? "m" : "ft"; }
    std::string ThinningHeight(float m) const { return ThinningHeightText(m, metric); }
    // The run thins only at a height above 0 (0 is no thinning; a negative
    // height or one that is not a number thins nothing either).
    bool Thinned() const { return rec->input.CTHt > 0.0f; }

    // A negative count gives 0 and one above MAX_SPECIES gives MAX_SPECIES, so the loops below
    // never index past the species array.
    int SpeciesCount() const {
        const int n = rec->input.num_species;
        return n < 0 ? 0 : (n > MAX_SPECIES ? MAX_SPECIES : n);
    }
    int StandAgentCount() const {
        const int n = rec->input.num_oaf;
        return n < 0 ? 0 : (n > MAX_OAF_AGENTS ? MAX_OAF_AGENTS : n);
    }
    // An agent is in force only when its intensity bits are nonzero and it is not hidden;
    // AgentBlock relies on this, because it takes intensity minus 1 as an index.
    static bool Active(const Oaf& a) { return (a.flags & OAF_INTENSITY_MASK) && !(a.flags & OAF_HIDDEN); }
    bool AnyActiveStandAgent() const {
        for (int i = 0; i < StandAgentCount(); ++i)
            if (Active(rec->input.oaf_agent[i])) return true;
        return false;
    }
    bool DecayOn() const {
        const InRcd& in = rec->input;
        return in.dwb && (in.decay || in.waste || in.breakage);
    }
    // True when any adjustment differs from neutral: an OAF other than 1, a stand agent in force
    // (counted only while custom_oaf is set), or decay in force.
    bool OyaCondition() const {
        const InRcd& in = rec->input;
        return in.oaf1 != 1.0f || in.oaf2 != 1.0f || (in.custom_oaf && AnyActiveStandAgent()) || DecayOn();
    }
    // The first species' code is copied into a zeroed 6-byte buffer so that it ends in a NUL even
    // when the 5-character field is full; a stand with no species is never repressed.
    bool Repressed() const {
        const InRcd& in = rec->input;
        if (SpeciesCount() < 1) return false;
        char code[6] = {};
        std::memcpy(code, in.species[0].SCd, 5);
        return IsRepressed(in.num_species, code, in.Est, in.species[0].regen) != 0;
    }

    // For a by-height agent, each species' height at age 100 gives a factor weighted by its
    // composition, e.g. 60% at 0.9 and 40% at 0.8 sum to 0.54 + 0.32 = 0.86. Any other agent is
    // read at x = 100.
    float AgentFactorAt100(Oaf& a) {
        const unsigned k = (a.flags & OAF_INTENSITY_MASK) - 1;
        if (a.flags & OAF_BY_HEIGHT) {
            float sum = 0.0f;
            for (int s = 0; s < SpeciesCount(); ++s) {
                const float h = ST_calcHeight(rec, static_cast<short>(s), 100.0f, 0, 1);
                const float comp = rec->input.species[s].comp;
                sum += calc_rfactor(&a, h) * comp * 0.01f;
            }
            return sum;
        }
        (void)k;
        return calc_rfactor(&a, 100.0f);
    }

    // Writes two aligned rows: the step positions (age, or height in display units) and the factor
    // at each. The Factor(0, k) call comes first so that the entries are read in order of x.
    void AgentBlock(Oaf& a) {
        static const char* const kWords[4] = {"", "low", "medium", "high"};
        const unsigned intensity = a.flags & OAF_INTENSITY_MASK;
        const bool byHeight = (a.flags & OAF_BY_HEIGHT) != 0;
        const unsigned short k = static_cast<unsigned short>(intensity - 1);
        a.Factor(0.0f, k);  // puts the steps in order of x
        std::vector<float> xs;
        const int n = a.NumEntries();
        for (int i = 0; i < n; ++i) {
            const OafResponse* e = static_cast<const Oaf&>(a).Entry(static_cast<unsigned short>(i));
            if (!e) continue;
            const float x = e->x;  // packed: read by value
            xs.push_back(x);
        }
        std::string head = Pad30(cfmt("%s  %.16s (%s)", kIndent, a.name, kWords[intensity]));
        head += byHeight ? cfmt("Height%s:", metric ? " (m)" : "(ft)") : std::string("Total Age: ");
        std::string factors = Pad30(kIndent) + "Factor:    ";
        // When the first step is not at 0, a column for 0 with factor 1.00 is put before the
        // steps.
        const bool leadingZero = xs.empty() || xs.front() != 0.0f;
        if (leadingZero) {
            head += cfmt("%-5.1f ", 0.0);
            factors += cfmt("%-5.2f ", 1.0);
        }
        float last = 1.0f;
        for (float x : xs) {
            // Only the shown position is converted to feet; the factor is looked up at the stored
            // x.
            head += cfmt("%-5.1f ", static_cast<double>(byHeight ? Len(x) : x));
            last = a.Factor(x, k);
            factors += cfmt("%-5.2f ", static_cast<double>(last));
        }
        // When the steps stop short of 100 (height) or 300 (age), a last column repeats the final
        // factor, e.g. age steps at 50 and 120 give columns 0, 50, 120 and 300 with factors 1.00,
        // f(50), f(120) and f(120).
        const float end = byHeight ? 100.0f : 300.0f;
        if (xs.empty() || xs.back() < end) {
            head += cfmt("%-5.1f ", static_cast<double>(byHeight ? Len(end) : end));
            factors += cfmt("%-5.2f ", static_cast<double>(last));
        }
        Line(head);
        Line(factors);
    }

    // Any regeneration code other than 'P' or 'N' is shown as Clumped.
    void Establishment() {
        const InRcd& in = rec->input;
        const char regen = in.regen_type;
        const char* how = regen == 'P' ? "Planted" : (regen == 'N' ? "Natural" : "Clumped");
        Line(cfmt("%sESTABLISHMENT: ", kIndent) + cfmt("Regen delay = %.0f", static_cast<double>(in.delay)) +
             cfmt("%sTarget Density = %.0f trees/%s", "; ", static_cast<double>(Area(in.Est)), AreaUnit()) +
             cfmt("%s(%s)", " ", how));
    }

    // Kind 0 gives each application's start year and kind 1 its effect as a fraction (80 shows as
    // 0.80). Any other kind gives the competition adjustment: 0.75 for crown cover under 30, and
    // 0.75 again for a crown length between 0 and 40, so both together give 0.5625, shown as 0.56.
    std::string FertRow(const char* title, int which) {
        const InRcd& in = rec->input;
        int nf = in.num_fert;
        nf = nf < 0 ? 0 : (nf > MAX_FERT_APPLICATIONS ? MAX_FERT_APPLICATIONS : nf);
        std::string s = cfmt("%s                 %s", kIndent, title);
        for (int a = 0; a < nf; ++a) {
            if (which == 0) {
                s += cfmt("%-5.0f", static_cast<double>(in.fert[a].Fert_Start));
            } else if (which == 1) {
                s += cfmt("%-5.2f", static_cast<double>(in.fert[a].fert_effect / 100.0f));
            } else {
                float f = 1.0f;
                const float cover = rec->fert_state[a].crown_cover;
                const float length = rec->fert_state[a].crown_length;
                if (cover < 30.0f) f *= 0.75f;
                if (length > 0.0f && length < 40.0f) f *= 0.75f;
                s += cfmt("%-5.2f", static_cast<double>(f));
            }
        }
        return s;
    }

    void StandSection() {
        InRcd& in = rec->input;
        const bool shortForm = in.stand_summary == 1;
        Line("STAND");
        const SiteGeography geo = in.geo;
        Line(cfmt("%sGEOGRAPHY: %s/%s/%s/%.0f%% Slope", kIndent, RegionName(geo.region),
                  DistrictName(geo.region, geo.district), ZoneName(geo.bgc_zone), static_cast<double>(geo.slope)));
        // The short form always shows the establishment line; the long form shows it only when one
        // of the first three breakdown flags is set.
        if (shortForm || in.stand_breakdown[0] || in.stand_breakdown[1] || in.stand_breakdown[2]) Establishment();
        if (shortForm)
            ShortStand();
        else
            LongStand();
    }

    void VrafNote() {
        if (rec->vraf_limits_exceeded)
            Line(cfmt("%s  Note: limits for variable retention have been exceeded in certain cases.", kIndent));
    }

    // One-value summaries at age 100. A retention or decay factor of 0 or less is written as
    // "undefined" rather than as a number.
    void ShortStand() {
        InRcd& in = rec->input;
        if (in.vraf) {
            const float v = GetVRAF(rec, 0, 100.0f);
            Line(Pad30(cfmt("%sVARIABLE RETENTION @ 100 YEARS: ", kIndent)) +
                 (v > 0 ? cfmt("%.2f", static_cast<double>(v)) : std::string("undefined")));
            VrafNote();
        }
        if (OyaCondition()) {
            Line(cfmt("%sOPERATIONAL YIELD ADJUSTMENTS @ 100 YEARS", kIndent));
            if (in.oaf1 != 1.0f) Line(Pad30(cfmt("%s  OAF 1:", kIndent)) + cfmt("%.2f", static_cast<double>(in.oaf1)));
            if (in.oaf2 != 1.0f) Line(Pad30(cfmt("%s  OAF 2:", kIndent)) + cfmt("%.2f", static_cast<double>(in.oaf2)));
            if (in.custom_oaf) {
                static const char* const kWords[4] = {"", "low", "med", "high"};
                for (int i = 0; i < StandAgentCount(); ++i) {
                    Oaf& a = in.oaf_agent[i];
                    if (!Active(a)) continue;
                    // Unlike the long form, each agent here is a single factor at 100 years,
                    // weighted over the species when it is read by height.
                    const float f = AgentFactorAt100(a);
                    Line(Pad30(cfmt("%s  %.16s (%s):", kIndent, a.name, kWords[a.flags & OAF_INTENSITY_MASK])) +
                         cfmt("%.2f", static_cast<double>(f)));
                }
            }
            if (DecayOn()) {
                const float d = GetDWB(rec, 0, 100.0f);
                Line(Pad30(cfmt("%s  DWB:", kIndent)) +
                     (d > 0 ? cfmt("%.2f", static_cast<double>(d)) : std::string("undefined")));
            }
        }
        // The treatments are joined by "; ", e.g. a pre-commercial thinning with fertilization
        // gives "PCT; Fertilization".
        if (in.Trt > 0 || Thinned() || in.fert_status > 0) {
            std::string t;
            auto add = [&t](const char* s) {
                if (!t.empty()) t += "; ";
                t += s;
            };
            if (in.Trt > 0) add("PCT");
            if (Thinned()) add("CT");
            if (in.fert_status > 0) add("Fertilization");
            Line(cfmt("%sTREATMENTS: ", kIndent) + t);
        }
    }

    // The retention block is always shown when retention is on; adjustments need breakdown flag 4,
    // thinnings flag 3 and fertilization flag 5.
    void LongStand() {
        InRcd& in = rec->input;
        if (in.vraf) {
            Line(cfmt("%sVARIABLE RETENTION:", kIndent));
            // The edge is a length per area, so both parts are converted: metres per hectare
            // become feet per acre.
            const float edge = units::TimesOverInImperial(in.vraf_edge, units::kMToFtF, units::kHaToAcresF, metric);
            // The height shown is the one Vraf_AdjustHt returns, not the stored retention height.
            const float ht = Len(Vraf_AdjustHt(rec, in.vraf_height));
            Line(cfmt("%s  Edge: %.1f %s/%s   %.1f%% retention   Top ht. of retained group: %.1f%s", kIndent,
                      static_cast<double>(edge), LenUnit(), AreaUnit(), static_cast<double>(in.vraf_percent),
                      static_cast<double>(ht), LenUnit()));
            const float v = GetVRAF(rec, 0, 100.0f);
            if (v > 0)
                Line(cfmt("%s  Adjustment @ 100 years: %.2f", kIndent, static_cast<double>(v)));
            else
                Line(cfmt("%s  Adjustment @ 100 years: undefined", kIndent));
            VrafNote();
        }
        if (in.stand_breakdown[4] && OyaCondition()) {
            Line(cfmt("%sOPERATIONAL YIELD ADJUSTMENTS:", kIndent));
            // The fixed columns at ages 0, 100 and 300 are shared by both OAF rows below.
            const std::string ages = cfmt("Age:       %-5.1f %-5.1f %-5.1f", 0.0, 100.0, 300.0);
            if (in.oaf1 != 1.0f) {
                const double f = in.oaf1;
                Line(Pad30(cfmt("%s  OAF 1", kIndent)) + ages);
                Line(Pad30(kIndent) + cfmt("Factor:    %-5.2f %-5.2f %-5.2f", f, f, f));
            }
            // OAF 2 shows 1 at age 0, its value at 100, and at 300 a loss three times as large,
            // floored at 0. For example, 0.95 gives 1.00 0.95 0.85, and 0.6 gives 1 - 1.2, shown
            // as 0.00.
            if (in.oaf2 != 1.0f) {
                const float o2 = in.oaf2;
                float third = 1.0f - 3.0f * (1.0f - o2);
                if (third < 0) third = 0;
                Line(Pad30(cfmt("%s  OAF 2", kIndent)) + ages);
                Line(Pad30(kIndent) +
                     cfmt("Factor:    %-5.2f %-5.2f %-5.2f", 1.0, static_cast<double>(o2), static_cast<double>(third)));
            }
            if (in.custom_oaf) {
                for (int i = 0; i < StandAgentCount(); ++i)
                    if (Active(in.oaf_agent[i])) AgentBlock(in.oaf_agent[i]);
            }
            if (DecayOn()) {
                // Breakage names all three effects and waste names two, whatever the decay flag
                // holds.
                const char* what = in.breakage ? "Decay, Waste and Breakage" : (in.waste ? "Decay and Waste" : "Decay");
                const float d = GetDWB(rec, 0, 100.0f);
                if (d > 0)
                    Line(cfmt("%s  %s @ 100 years: %.2f", kIndent, what, static_cast<double>(d)));
                else
                    Line(cfmt("%s  %s @ 100 years: undefined", kIndent, what));
            }
            // The combined factor is written only when it is positive; there is no "undefined"
            // line for it.
            const float all = GetOAFFactor(rec, 0, 100.0f);
            if (all > 0)
                Line(cfmt("%s  Combined Operational Yield Adjustment @ 100 years: %.2f", kIndent,
                          static_cast<double>(all)));
        }
        if (in.Trt > 0 || Thinned() || in.fert_status > 0) {
            const bool fertPart = in.fert_status > 0 && in.stand_breakdown[5];
            // The heading appears only when a part below will print, so a stand with only a
            // commercial thinning and flag 3 off shows nothing here.
            if (in.stand_breakdown[3] || fertPart) Line(cfmt("%sTREATMENTS:", kIndent));
            if (in.stand_breakdown[3]) {
                if (in.Trt > 0) {
                    std::string rep;
                    // The repression remark follows ThinStand: "before" when it is set, "after"
                    // when it is not.
                    if (Repressed()) rep = cfmt(" %s repression occurs", in.ThinStand ? "before" : "after");
                    Line(cfmt("%s  Pre-commercial thinning to %.0f trees/%s%s", kIndent,
                              static_cast<double>(Area(in.Trt)), AreaUnit(), rep.c_str()));
                }
                if (Thinned())
                    Line(cfmt("%s  Commercial thinning @ %s%s to %s trees/%s", kIndent, ThinningHeight(in.CTHt).c_str(),
                              LenUnit(), ThinningDensityText(in.CTrt, metric).c_str(), AreaUnit()));
            }
            if (fertPart) {
                Line(cfmt("%s  Fertilization application & effectiveness:", kIndent));
                Line(FertRow("Years since estab.      ", 0));
                Line(FertRow("Aerial coverage adjust. ", 1));
                Line(FertRow("Competition adjust:     ", 2));
            }
        }
    }

    // The name comes from Identity, or from the code when Identity is empty, in upper case. When
    // the stand is repressed and not thinned first, every species shows the first species'
    // potential top height in place of its own site index.
    std::string SpeciesLine(int i) {
        const InRcd& in = rec->input;
        const SPECIES_DESC& sp = in.species[i];
        std::string name = Text(sp.Identity);
        if (name.empty()) name = Text(sp.code);
        name = appkit::AsciiUpper(name);
        float si = sp.site_index;
        if (Repressed() && !in.ThinStand) si = in.species[0].Potential_TopHt;
        si = Len(si);
        const double comp = sp.comp;
        const std::string code = Text(sp.code);
        const std::string scd = Text(sp.SCd);
        if (code == scd) return cfmt("%3.0f%% %s; Site Index = %.2f", comp, name.c_str(), static_cast<double>(si));
        // When the code and SCd differ, the curve is SCd's first word with only its first letter
        // capitalised, e.g. "XY Z" gives "Xy".
        std::string curve = scd.substr(0, scd.find(' '));
        for (size_t k = 0; k < curve.size(); ++k)
            curve[k] = k == 0 ? appkit::AsciiUpper(curve[k]) : appkit::AsciiLower(curve[k]);
        return cfmt("%3.0f%% %s (V/H curve = %s); Site Index = %.2f", comp, name.c_str(), curve.c_str(),
                    static_cast<double>(si));
    }

    void LongSpecies(int i) {
        InRcd& in = rec->input;
        SPECIES_DESC& sp = in.species[i];
        const short s = static_cast<short>(i);
        if (in.species_breakdown[0]) {
            const Vexlor_Engine* eng = rec->si_engine;
            std::string star, cname;
            const int curve = sp.curve;
            if (eng) {
                // The star marks a curve that is the engine's default for the species' code and
                // regeneration type; without an engine, both the star and the name stay empty.
                const int spec = eng->SI_SpecRemap(Text(sp.code).c_str(), 'c');
                if (spec >= 0 && eng->SI_DefCurve(spec, sp.regen) == curve) star = "*";
                const char* n = eng->SI_CurveName(curve);
                if (n) cname = n;
            }
            Line(cfmt("%sSite curve: %s%s", kIndent, star.c_str(), cname.c_str()));
        }
        // Later steps overwrite earlier ones: growth-worth heights replace the repressed pair, and
        // fertilization replaces the adjusted height, and the base height only when the stand is
        // not repressed. In the label, repression wins over genetic worth.
        if (in.species_breakdown[1]) {
            const bool rep = Repressed() && !in.ThinStand;
            const bool gw = sp.gw_flag != 0;
            const bool fert = in.fert_status >= 1;
            float b = 0, g = 0;
            if (rep) {
                b = in.species[0].Potential_TopHt;
                g = in.species[0].Actual_TopHt;
            }
            if (gw) {
                b = ST_calcHeight(rec, s, 50.0f, 1, 0);
                g = ST_calcHeight(rec, s, 50.0f, 1, 1);
            }
            if (fert) {
                g = ST_calcHeight(rec, s, 50.0f, 1, 1);
                if (!rep) b = ST_calcHeight(rec, s, 50.0f, 1, 0);
            }
            std::string suffix;
            if (!rep && !gw && !fert) {
                b = ST_calcHeight(rec, s, 50.0f, 1, 0);
            } else {
                const char* what = rep && fert  ? "repressed; incl. fertilizer"
                                   : rep        ? "repressed"
                                   : fert && gw ? "incl. fertilizer & GW"
                                   : gw         ? "incl. GW"
                                                : "incl. fertilizer";
                suffix = cfmt("; %.2f (%s)", static_cast<double>(Len(g)), what);
            }
            std::string line = cfmt("%sTop Ht @ bh age 50 (m) = %.2f (base)%s", kIndent, static_cast<double>(Len(b)),
                                    suffix.c_str());
            // The label is formed in metres and then switched; find always succeeds because the
            // format itself holds "(m)".
            if (!metric) line.replace(line.find("(m)"), 3, "(ft)");
            Line(line);
        }
        if (in.species_breakdown[2] && sp.regen == 'P') {
            // Multiplying by 100 gives the centimetres that the metric label shows.
            const float h = sp.stock_height * 100.0f;
            Line(cfmt("%sStock ht = %.0f%s", kIndent,
                      static_cast<double>(units::TimesInImperial(h, units::kCmToInF, metric)), metric ? "cm" : "in"));
        }
        if (in.species_breakdown[3] && sp.gw_flag) {
            Line(cfmt("%sGenetic Worth: %.1f%% (total vol. gain %.0f years after planting: %.1f%%)", kIndent,
                      static_cast<double>(sp.gw_gain), static_cast<double>(sp.gw_rotation_age),
                      static_cast<double>(rec->gw_gain_realised[i] * 100.0f)));
        }
        // The response row scales each raw response by 4/3 under each competition condition, the
        // reverse of FertRow's 0.75, e.g. a raw 0.12 under crown cover 20 shows as 16. The
        // adjusted row comes from the run's stored percentages.
        if (in.species_breakdown[4] && in.fert_status > 0) {
            int nf = in.num_fert;
            nf = nf < 0 ? 0 : (nf > MAX_FERT_APPLICATIONS ? MAX_FERT_APPLICATIONS : nf);
            Line(cfmt("%sFertilization response:", kIndent));
            Line(FertRow("Years since estab.      ", 0));
            std::string r = cfmt("%s                 Response %% %s   ", kIndent,
                                 sp.velmora_fert ? "(VlM Std):" : "(User):   ");
            std::string adj = cfmt("%s                 Adjusted Response %%:    ", kIndent);
            for (int a = 0; a < nf; ++a) {
                float v = sp.velmora_fert ? CalcVelmoraFertResponse(rec, s, static_cast<short>(a))
                                          : CalcFertResponse(rec, s, static_cast<short>(a));
                v *= 100.0f;
                if (rec->fert_state[a].crown_cover < 30.0f) v *= 4.0f / 3.0f;
                const float length = rec->fert_state[a].crown_length;
                if (length > 0.0f && length < 40.0f) v *= 4.0f / 3.0f;
                r += cfmt("%-5.0f", static_cast<double>(v));
                adj += cfmt("%-5.0f", static_cast<double>(rec->fert_response_pct[i][a] * 100.0f));
            }
            Line(r);
            Line(adj);
        }
        if (in.species_breakdown[6] && sp.custom_oaf) {
            int n = sp.num_oaf;
            n = n < 0 ? 0 : (n > MAX_OAF_AGENTS ? MAX_OAF_AGENTS : n);
            // An Armillaria agent, matched on the first 10 characters of its name, counts only in
            // the ICH zone; other agents need only be in force.
            const bool ich = in.geo.bgc_zone == 6;
            auto counts = [ich](const Oaf& a) {
                return Active(a) && (std::strncmp(a.name, "Armillaria", 10) != 0 || ich);
            };
            bool any = false;
            for (int k = 0; k < n; ++k) any = any || counts(sp.spec_oaf_agent[k]);
            if (any) {
                Line(cfmt("%sOPERATIONAL YIELD ADJUSTMENTS:", kIndent));
                for (int k = 0; k < n; ++k)
                    if (counts(sp.spec_oaf_agent[k])) AgentBlock(sp.spec_oaf_agent[k]);
            }
        }
    }

    // In long form, species are separated by a blank line; none follows the last species.
    void SpeciesSection() {
        const bool shortForm = rec->input.species_summary == 1;
        Line("SPECIES");
        const int n = SpeciesCount();
        for (int i = 0; i < n; ++i) {
            Line(SpeciesLine(i));
            if (!shortForm) {
                LongSpecies(i);
                if (i + 1 < n) Line("");
            }
        }
    }

    void Write() {
        const InRcd& in = rec->input;
        Line(cfmt("AGENCY  : %-35s%s", kGrovaAgency, kGrovaTitle));
        const int v = Vexlor_Engine::SI_VersionNumber();
        // The engine's version number is split into digits, e.g. 312 shows as "3.12".
        Line(cfmt("PROJECT : %-35s", Text(in.project_description).c_str()) +
             cfmt("VEXLOR Version %d.%d%d", v / 100, v % 100 / 10, v % 10));
        Line("");
        // A negative summary flag leaves the section out, together with its trailing blank line.
        if (in.stand_summary >= 0) {
            StandSection();
            Line("");
        }
        if (in.species_summary >= 0) {
            SpeciesSection();
            Line("");
        }
    }
};

}  // namespace

const char* RegionName(int r) { return r >= 0 && r < kRegionCount ? kRegions[r] : ""; }
const char* DistrictName(int r, int d) { return r >= 0 && r < kRegionCount && d >= 0 && d < 10 ? kDistricts[d] : ""; }
const char* ZoneName(int z) { return z >= 0 && z < kZoneCount ? kZones[z] : ""; }

// The height is formatted apart from zero, then a whole value loses its ".0", e.g. "16.0" becomes
// "16".
std::string ThinningHeightText(float m, bool metric) {
    const std::string tenths = appkit::FigureApartFrom(units::TimesInImperial(m, units::kMToFtF, metric), 0.0f);
    return tenths.ends_with(".0") ? tenths.substr(0, tenths.size() - 2) : tenths;
}

// Rounded to whole trees after conversion to the display area.
std::string ThinningDensityText(float perHa, bool metric) {
    return cfmt("%.0f", static_cast<double>(units::OverInImperial(perHa, units::kHaToAcresF, metric)));
}

// A null record writes nothing; the global Metric flag is read once for the whole description.
void WriteStandDescription(std::ostream& out, Document_Output_Tables* rec) {
    if (!rec) return;
    Writer w{out, rec, Metric != 0};
    w.Write();
}

void WriteStandDescriptionHeader(std::ostream& out, Document_Output_Tables* rec, const char* lineEnd) {
    if (!rec) return;
    WriteStandDescription(out, rec);
    // The note tests the raw species count, not the clamped one; a null lineEnd ends it with CR
    // LF.
    if (rec->input.num_species > 1) out << CRLF << CRLF << kMultipleSpeciesNote << (lineEnd ? lineEnd : CRLF);
}
