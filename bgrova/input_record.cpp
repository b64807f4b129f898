#include "input_record.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include "conv_list.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "vexlor.h"
#include "akcase.h"
#include "aktext.h"

using appkit::StatedText;

namespace {

std::string Upper(const std::string& s) { return appkit::AsciiUpper(s); }

// The species code of an input field: its first word, at most 4 characters.
std::string SpeciesCodeText(const std::string& field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < field.size() && field[j] != ' ' && field[j] != '\t' && j - i < 4) ++j;
    return Upper(field.substr(i, j - i));
}

void SetTableRange(InRcd& rec, const BatchRcd& settings) {
    const float start = settings.table_start, end = settings.table_end, step = settings.table_step;
    if (settings.output_format == OUTPUT_FORMAT_CUSTOM && settings.table_range_given) {
        rec.range_from = start;
        rec.range_to = end;
        rec.range_step = step;
    } else {
        rec.range_from = 0;
        rec.range_to = 350;
        rec.range_step = 10;
    }
}

// Text "%s" right-aligned in a field 40 characters wider than itself.
std::string Continuation(const std::string& text) { return std::string(40, ' ') + text + "\n"; }

}  // namespace

void BlankInputRecord(InRcd& rec, const BatchRcd& settings) {
    std::memset(rec.table_number, 0, sizeof rec.table_number);
    std::memset(rec.project_description, 0, sizeof rec.project_description);
    rec.regen_type = 0;
    rec.num_species = 0;
    rec.report_type = 0;
    rec.reserved_58509 = 0;
    rec.linear_rows = 0;
    rec.util = 0;
    rec.delay = 0;
    rec.Trt = 0;
    rec.Est = 0;
    rec.oaf1 = 0;
    rec.oaf2 = 0;
    rec.oaf3 = 0;
    rec.column_headings = 0;
    rec.num_oaf = 0;
    rec.num_fert = 0;
    rec.fert_status = 0;
    rec.geo.bgc_zone = 0;
    rec.decay = 0;
    rec.waste = 0;
    rec.breakage = 0;
    rec.custom_oaf = 0;
    rec.dwb = 0;
    rec.vraf = 0;
    rec.CTrt = 0;
    rec.CTHt = 0;
    for (auto& sp : rec.species) sp.custom_oaf = 0;
    rec.thin_to_snag = 1;
    SetTableRange(rec, settings);
    std::memcpy(rec.util_flags, "NNNYNNN", 7);  // cp1252: ASCII flag letters of the record
}

int BecZoneIndex(const std::string& code) {
    static const struct {
        const char* prefix;
        int index;
    } kZones[] = {{"BWBS", 2}, {"CWH", 4},  {"ESSF", 5}, {"ICH", 6}, {"IDF", 7}, {"MH", 8}, {"SBPS", 11},
                  {"SBS", 12}, {"SWB", 13}, {"AT", 0},   {"BG", 1},  {"CDF", 3}, {"MS", 9}, {"PP", 10}};
    for (const auto& z : kZones)
        if (code.compare(0, std::strlen(z.prefix), z.prefix) == 0) return z.index;
    return -1;
}

float FactorFromPercent(float x) {
    if (x > 0 && x < 2) return x;
    return 1.0f - 0.01f * x;
}

int SpeciesCodeIndex(const char* code) {
    if (!code) return -1;
    while (*code == ' ') ++code;
    if (!*code) return -1;
    std::size_t len = 0;
    while (code[len] && code[len] != ' ') ++len;
    for (int i = 0;; ++i) {
        const char* c = si_spec_code(i);
        if (!c) return -1;
        std::size_t clen = 0;
        while (c[clen] && c[clen] != ' ') ++clen;
        if (clen != len) continue;
        if (appkit::EqualNoCase(std::string_view(c, clen), std::string_view(code, len))) return i;
    }
}

bool OffersRegeneration(const SPECIES_DESC& sp, char regen) {
    int letterMask = 0;
    for (int g = 0; g < std::min<int>(NUM_REGENTYPES, SPECBASE_MAX_REGENTYPES); ++g)
        if (regen_types[g].code == regen) letterMask = regen_types[g].mask;
    return (GetRegenTypes(sp.SCd, &sp.options) & letterMask) != 0;
}

double SiteClassToSiteIndex(char siteClass, const char* code, char fiz) {
    const char region = (fiz == 'A' || fiz == 'B' || fiz == 'C') ? 'C' : 'I';
    return siteclass_to_index(species_remap(code, fiz), siteClass, region);
}

namespace {

// One line's conversion: the fields as read, what the checks decided and
// where the messages go. The steps below fill it in order.
struct LineConversion {
    LineConversion(BatchDocumentCore& d, std::string_view text, LineResults& r, long number, ErrorLog& l,
                   std::int16_t& ok)
        : doc(d),
          s(d.Settings()),
          tables(d.Record()),
          rec(d.Record().input),
          line(text),
          results(r),
          lineNumber(number),
          log(l),
          runOk(ok) {}

    BatchDocumentCore& doc;
    const BatchRcd& s;
    Document_Output_Tables& tables;
    InRcd& rec;
    std::string_view line;
    LineResults& results;
    long lineNumber;
    ErrorLog& log;
    std::int16_t& runOk;
    int result = CONVERT_OK;

    std::string codes[BATCH_LAYOUT_SPECIES];
    int n = 0;  // species given
    float comp[BATCH_LAYOUT_SPECIES] = {};
    float height[BATCH_LAYOUT_SPECIES] = {-1, -1, -1, -1, -1};
    float siteIndex[BATCH_LAYOUT_SPECIES] = {-1, -1, -1, -1, -1};
    bool heightGiven[BATCH_LAYOUT_SPECIES] = {};  // the field is not blank
    bool siteIndexGiven[BATCH_LAYOUT_SPECIES] = {};
    int dominant = 0;
    int reference = 0;
    char regen = 0;
    float delay = 0;
    float util = 12.5f;
    float area = 0, age = 0;
    long density = 0, trt = 0;
    int ctDensity = 0, ctHeight = 0;
    float vr[5] = {-1, -1, -1, -1, -1};  // edge1, edge2, edge3, percent, height
    char edgeLetter = 0;
    int accepted = 0;  // fertiliser applications
    float acceptedAges[BATCH_FERT_SLOTS] = {};
    float oaf1 = 1, oaf2 = 1;
    int armillaria = 0;
    bool decay = false, waste = false, breakage = false;
    int bec = 0;
    char siteClass = 'P', fiz = 'X';
    float gains[BATCH_LAYOUT_SPECIES] = {};
    float stock[BATCH_LAYOUT_SPECIES] = {-1, -1, -1, -1, -1};

    // A message of the line; an error message, also of one that leaves the
    // stand running, means the run ends with errors reported.
    void Message(const std::string& text) {
        log.Message(text, lineNumber, results.table_number);
        if (text.rfind("Error:", 0) == 0) runOk = 0;
    }
    void Error(const std::string& text) {
        Message(text);
        result = CONVERT_FAILED;
    }
    // A number field not read as written: a warning naming the field, its
    // text and the value used (the run then ends with errors reported); a
    // whole number beyond its field refuses the line.
    void Note(const FieldRead& f, const std::string& field, double used, bool wholeNumber) {
        if (f.outcome == FieldOutcome::Blank || (f.read == appkit::FileRead::Whole && !f.rounded)) return;
        if (f.read == appkit::FileRead::OutOfRange && wholeNumber) {
            Error(BatchFormat("Error: %s \"%s\" is a number beyond what the field holds.\n", field.c_str(),
                              ShownText(f.text).c_str()));
            return;
        }
        // The figure used, as the record holds it: a float's figures, or
        // the whole number (also of a float beyond its figures).
        const std::string value = FloatFigure(static_cast<float>(used));
        const std::string problem = f.read == appkit::FileRead::Whole ? std::string("more figures than the field holds")
                                                                      : appkit::FileReadProblem(f.read);
        Message(BatchFormat("Warning: %s \"%s\" has %s; %s used.\n", field.c_str(), ShownText(f.text).c_str(),
                            problem.c_str(), value.c_str()));
        runOk = 0;
    }
    // The number readers of the fields, each noting what it did not read
    // as written (a real at the decimals the outputs show it with).
    FieldOutcome Real(const ColumnRange& r, const std::string& field, float& value, int decimals = 0) {
        const FieldRead f = FieldFloat(line, r, value, decimals);
        Note(f, field, value, false);
        return f.outcome;
    }
    // (The record keeps these whole numbers as floats: one a float does
    // not hold, "4294967298" kept as 4294967296, is noted with the figure
    // used.)
    FieldOutcome Whole(const ColumnRange& r, const std::string& field, int& value) {
        FieldRead f = FieldInt(line, r, value);
        Note(f, field, HeldAsFloat(f, value), true);
        return f.outcome;
    }
    long WholeLong(const ColumnRange& r, const std::string& field) {
        long value = 0;
        FieldRead f = FieldLong(line, r, value);
        Note(f, field, HeldAsFloat(f, value), true);
        return value;
    }
    static double HeldAsFloat(FieldRead& f, long value) {
        const double held = static_cast<float>(value);
        if (held != static_cast<double>(value)) f.rounded = true;
        return held;
    }
    // A letter field's letter; more text after it is warned about as it is
    // after a number.
    char Letter(const ColumnRange& r, const char* field) {
        const LetterRead l = FieldLetter(line, r);
        if (l.read != appkit::FileRead::Whole) {
            Message(BatchFormat("Warning: %s \"%s\" has more text after the letter; %s used.\n", field,
                                ShownText(l.text).c_str(), ShownText(std::string(1, l.letter)).c_str()));
            runOk = 0;
        }
        return l.letter;
    }
};

// A field of a species or an application named as the format file names
// it: SITE_INDEX1, FERT_STARTAGE2.
std::string Numbered(const char* keyword, int index) { return keyword + std::to_string(index + 1); }

// --- Field steps: each reads its fields, checks them and writes its
// messages, in the order a reader of the error file sees them.

void ReadSpeciesCodes(LineConversion& c) {
    for (int i = 0; i < BATCH_LAYOUT_SPECIES; ++i) {
        const ColumnRange r = c.s.SPECIES[i];
        if (!r.used) break;
        const std::string text = FieldText(c.line, r);
        if (IsBlankText(text)) break;
        c.codes[i] = SpeciesCodeText(text);
        ++c.n;
    }
    if (c.n == 0) c.Error("Error: no species codes present\n");
}

void ReadComposition(LineConversion& c) {
    const int n = c.n;
    float sum = 0;
    int lastRead = -1;
    for (int i = 0; i < n; ++i) {
        const ColumnRange r = c.s.SPECCOMP[i];
        if (!r.used) break;
        c.Real(r, Numbered("SPECCOMP", i), c.comp[i]);
        sum += c.comp[i];
        lastRead = i;
    }
    c.dominant = 0;
    for (int i = 1; i < n; ++i)
        if (c.comp[i] > c.comp[c.dominant]) c.dominant = i;
    const bool sumIs100 = std::fabs(sum - 100.0f) < 0.01f;
    if (!sumIs100 && n == 1) {
        c.comp[0] = 100;
    } else {
        for (int i = 0; i < n; ++i) {
            if (!c.s.SPECCOMP[i].used) {
                c.Error(BatchFormat("Error: percent composition not supplied for species %d (%s)\n", i + 1,
                                    ShownText(c.codes[i]).c_str()));
                break;
            }
        }
        if (!sumIs100) {
            const int k = lastRead + 1;
            const std::string code = k < n ? ShownText(c.codes[k]) : std::string();
            c.Error(BatchFormat("Error: percent composition not supplied for species %d (%s)\n", k + 1, code.c_str()));
        }
    }
    for (int i = 0; i < n; ++i) c.rec.species[i].comp = c.comp[i];
}

void ReadHeightsAndSiteIndices(LineConversion& c) {
    for (int i = 0; i < c.n; ++i) {
        const ColumnRange h = c.s.HEIGHT[i];
        const ColumnRange si = c.s.SITE_INDEX[i];
        if (h.used) c.heightGiven[i] = c.Real(h, Numbered("HEIGHT", i), c.height[i]) != FieldOutcome::Blank;
        if (si.used) c.siteIndexGiven[i] = c.Real(si, Numbered("SITE_INDEX", i), c.siteIndex[i]) != FieldOutcome::Blank;
    }
}

// The species the others' site indices are judged by: the first of the
// largest share with a height or a site index, else the dominant one.
void CheckReferenceSpecies(LineConversion& c) {
    c.reference = c.dominant;
    for (int i = 0; i < c.n; ++i)
        if (c.comp[i] == c.comp[c.dominant] && (c.height[i] > 0 || c.siteIndex[i] > 0)) {
            c.reference = i;
            break;
        }
    const int r = c.reference;
    if (c.height[r] > 0 || c.siteIndex[r] > 0) return;
    // One given, but not above 0, is named as given.
    const std::string species = BatchFormat("(Species %d: %s)", r + 1, ShownText(c.codes[r]).c_str());
    if (c.siteIndexGiven[r])
        c.Error(
            StatedText("Error: Site index of %.2f for the dominant species %s is out of range: it must be above 0\n",
                       c.siteIndex[r], species.c_str()));
    else if (c.heightGiven[r])
        c.Error(StatedText("Error: Height of %.1f for the dominant species %s is out of range: it must be above 0\n",
                           c.height[r], species.c_str()));
    else
        c.Error("Error: height or site index must be supplied for the dominant species " + species + "\n");
}

void ReadRegeneration(LineConversion& c) {
    const char regen = c.Letter(c.s.PN, "PN");
    c.regen = regen;
    if (regen != 'N' && regen != 'C' && regen != 'P')
        c.Error(BatchFormat("Error: Invalid regeneration method '%s'.\n",
                            ShownText(std::string(1, regen ? regen : ' ')).c_str()));
    c.delay = (regen == 'N' || regen == 'C') ? 2.0f : 0.0f;
    if (c.s.REGEN_DEL.used) {
        int d = static_cast<int>(c.delay);
        c.Whole(c.s.REGEN_DEL, "REGEN_DEL", d);
        if (d < 0) c.Error(BatchFormat("Error: Regeneration delay (%d) cannot be less than 0.\n", d));
        c.delay = static_cast<float>(d);
    }
    for (auto& sp : c.rec.species) sp.gw_flag = 0;
}

void ReadUtilisationLimit(LineConversion& c) {
    if (c.s.UTIL.used) {
        const FieldRead f = FieldFloat(c.line, c.s.UTIL, c.util);
        if (f.outcome != FieldOutcome::Number) c.util = 12.5f;
        c.Note(f, "UTIL", c.util, false);
    }
    const float util = c.util;
    if (!((util >= 0 && util <= 7.5f) || (util >= 12.5f && util <= 32.5f)))
        c.Error(
            StatedText("Error: Merch. Limit of %.2f is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\n", util));
}

void ReadStandValues(LineConversion& c) {
    const BatchRcd& s = c.s;
    if (s.AREA.used) c.Real(s.AREA, "AREA", c.area, 1);  // every output shows the area's tenths
    // (-0.001 is never shown as -0.00: StatedText.)
    if (c.area < 0) c.Error(StatedText("Error: Area of %.2f cannot be less than 0.\n", c.area));
    if (s.AGE.used) c.Real(s.AGE, "AGE", c.age);
    if (c.age < 0) c.Error(StatedText("Error: Age of %.1f cannot be less than 0.\n", c.age));
    c.density = c.WholeLong(s.DENSITY, "DENSITY");
    if (c.density < 0) c.Error(BatchFormat("Error: Initial density of %ld cannot be less than 0.\n", c.density));
    if (s.TRT.used) c.trt = c.WholeLong(s.TRT, "TRT");
    if (c.trt < 0) c.Error(BatchFormat("Error: PCT density of %ld cannot be less than 0.\n", c.trt));
    if (s.CT_DENSITY.used) {
        c.Whole(s.CT_DENSITY, "CT_DENSITY", c.ctDensity);
        c.Whole(s.CT_HEIGHT, "CT_HEIGHT", c.ctHeight);
        // A height without a density, or a density without a height, thins
        // nothing: the figure given is not used.
        if (c.ctDensity == 0 && c.ctHeight != 0) {
            c.Message(
                BatchFormat("Warning: CT_HEIGHT of %dm is given without a CT_DENSITY; no commercial thinning "
                            "is done and the height is not used.\n",
                            c.ctHeight));
            c.ctHeight = 0;
            c.runOk = 0;
        } else if (c.ctDensity != 0 && c.ctHeight == 0) {
            c.Message(
                BatchFormat("Warning: CT_DENSITY of %d is given without a CT_HEIGHT; no commercial thinning "
                            "is done and the density is not used.\n",
                            c.ctDensity));
            c.ctDensity = 0;
            c.runOk = 0;
        }
    }
}

// The ranges of the retention values of each kind of edge, once all of
// them are given.
void CheckRetentionRanges(LineConversion& c, int type) {
    const float* vr = c.vr;
    // (1.99 is never shown as 2.0: StatedText.)
    if (type == VRAF_EDGE_FORMULA) {
        if (vr[0] < 2 || vr[0] > 15000)
            c.Error(StatedText(
                "Error: Avg. area of aggregated patches of %.1f is out of range (Valid ranges: 2 - 15000m2)\n", vr[0]));
        if (vr[1] < 1 || vr[1] > 50)
            c.Error(StatedText(
                "Error: Avg. crown area of dispersed trees of %.1f is out of range (Valid ranges: 1-50m2\n", vr[1]));
        if (vr[2] < 0 || vr[2] > 100)
            c.Error(StatedText("Error: Percent of aggregate area of %.1f is out of range (Valid ranges: 0 - 100%%)\n",
                               vr[2]));
    } else if (type == VRAF_EDGE_GEOMETRIC) {
        if (vr[0] < 1 || vr[0] > 20000)
            c.Error(
                StatedText("Error: Average patch size of %.1f is out of range (Valid ranges: 1 - 20000m2)\n", vr[0]));
    } else {
        if (vr[0] < 0 || vr[0] > 10000)
            c.Error(StatedText("Error: Edge length of %.1f is out of range (Valid ranges: 0 - 10000m2/ha)\n", vr[0]));
    }
}

void ReadVariableRetention(LineConversion& c) {
    const BatchRcd& s = c.s;
    if (!s.VRAF_EDGE1.used) return;
    float* vr = c.vr;
    c.rec.vraf = 1;
    const int type = s.VRAF_EDGE_TPYE;
    // Missing: a blank field; a typed figure, -1 too, is given and checked
    // against its range (text that is no number is warned about with the
    // 0 used).
    auto given = [](FieldOutcome o) { return o != FieldOutcome::Blank; };
    bool has[5] = {};
    has[0] = given(c.Real(s.VRAF_EDGE1, "VRAF_EDGE1", vr[0]));
    bool needEdge2 = false, needEdge3 = false;
    if (type == VRAF_EDGE_FORMULA) {
        needEdge2 = needEdge3 = true;
        has[1] = given(c.Real(s.VRAF_EDGE2, "VRAF_EDGE2", vr[1]));
        has[2] = given(c.Real(s.VRAF_EDGE3, "VRAF_EDGE3", vr[2]));
    } else if (type == VRAF_EDGE_GEOMETRIC) {
        needEdge2 = true;
        if (!IsBlankText(FieldText(c.line, s.VRAF_EDGE2))) {
            c.edgeLetter = c.Letter(s.VRAF_EDGE2, "VRAF_EDGE2");
            vr[1] = 0;
            has[1] = true;
        }
    }
    has[3] = given(c.Real(s.VRAF_PERC, "VRAF_PERC", vr[3]));
    has[4] = given(c.Real(s.VRAF_HT, "VRAF_HT", vr[4]));
    const int wanted = 3 + (needEdge2 ? 1 : 0) + (needEdge3 ? 1 : 0);
    const int missing = !has[0] + !has[3] + !has[4] + (needEdge2 && !has[1]) + (needEdge3 && !has[2]);
    if (missing == wanted)
        c.rec.vraf = 0;
    else if (missing > 0)
        c.Error("Error: At least one input missing from variable retention\n");
    else
        CheckRetentionRanges(c, type);
}

void CheckThinning(LineConversion& c) {
    if (c.density < 0 || c.trt < 0) return;  // refused as read
    if (c.n == 1) {
        if (c.trt > c.density)
            c.Error(BatchFormat("Error: PCT density of %ld is above initial density of %ld\n", c.trt, c.density));
        else if (c.trt == c.density && c.trt > 0)
            c.Error(
                StatedText("Error: PCT density is equal to initial density (%.0f)\n", static_cast<float>(c.density)));
    } else if (c.ctDensity != 0) {
        c.Message("Warning: Commercial Thinning is not available with multiple species. CT data has been ignored.\n");
        c.ctDensity = 0;
        c.ctHeight = 0;
    }
}

// Applications out of range or within 10 years of one taken before are
// dropped with an error message; the stand still runs, and the run ends
// with its errors reported.
void ReadFertiliser(LineConversion& c) {
    float fertAges[BATCH_FERT_SLOTS];
    for (int j = 0; j < BATCH_FERT_SLOTS; ++j) {
        fertAges[j] = -1;
        c.Real(c.s.FERT_STARTAGE[j], Numbered("FERT_STARTAGE", j), fertAges[j]);
    }
    for (int j = 0; j < BATCH_FERT_SLOTS; ++j) {
        if (!c.s.FERT_STARTAGE[j].used || fertAges[j] == -1) continue;
        const float a = fertAges[j];
        if (a < 0 || a > 300) {
            c.Message(
                StatedText("Error: fertilization application #%d not processed -- age of %3.1f must be in the range ( "
                           "0.0, %d.0 )\n",
                           j + 1, a, 300));
            continue;
        }
        bool overlap = false;
        for (int k = 0; k < c.accepted; ++k)
            if (std::fabs(c.acceptedAges[k] - a) < 10) {
                c.Message(
                    BatchFormat("Error: fertilization application #%d not processed due to an age overlap\n", j + 1));
                overlap = true;
            }
        if (!overlap) c.acceptedAges[c.accepted++] = a;
    }
}

// An adjustment factor's field, a percent (or a factor below 2); a percent
// of 100 or more leaves no yield, and is refused as the user wrote it. A
// factor above 1 (a percent below 0, a factor from 1 to 2) would raise the
// yield above its potential, which the model never does (the stand's
// table carries no such factor): the stand runs without that adjustment,
// writes the factor it ran with, 1, and the line says so.
void ReadAdjustmentFactor(LineConversion& c, const ColumnRange& r, const char* field, float& factor) {
    float x = 0;
    if (c.Real(r, field, x) != FieldOutcome::Number) return;
    factor = FactorFromPercent(x);
    if (factor <= 0) {
        c.Error(StatedText("Error: %s of %.0f%% leaves no yield: the percent must be below 100\n", field, x));
    } else if (factor > 1) {
        const std::string given = x > 0 && x < 2
                                      ? StatedText("%s of %.2f is a factor above 1", field, x)
                                      : StatedText("%s of %.0f%% gives a factor of %.2f, above 1", field, x, factor);
        c.Message(
            BatchFormat("Warning: %s: the model grows no yield above its potential, so the stand runs without "
                        "this adjustment; the factor 1 is used.\n",
                        given.c_str()));
        c.runOk = 0;
        factor = 1;
    }
}

void ReadAdjustmentFactors(LineConversion& c) {
    ReadAdjustmentFactor(c, c.s.OAF1, "OAF1", c.oaf1);
    ReadAdjustmentFactor(c, c.s.OAF2, "OAF2", c.oaf2);
}

// Armillaria, decay, waste and breakage.
void ReadDamageAgents(LineConversion& c) {
    const BatchRcd& s = c.s;
    if (s.ARMILLARIA.used) {
        const char l = c.Letter(s.ARMILLARIA, "ARMILLARIA");
        c.armillaria = l == 'L' ? 1 : l == 'M' ? 2 : l == 'H' ? 3 : 0;
    }
    c.decay = s.DECAY.used && c.Letter(s.DECAY, "DECAY") == 'D';
    c.waste = s.WASTE.used && c.Letter(s.WASTE, "WASTE") == 'W';
    c.breakage = s.BREAKAGE.used && c.Letter(s.BREAKAGE, "BREAKAGE") == 'B';
}

void ReadZone(LineConversion& c) {
    if (!c.s.BEC.used) return;
    std::string text = Upper(FieldText(c.line, c.s.BEC));
    text.erase(0, text.find_first_not_of(' '));
    c.bec = BecZoneIndex(text);
    if (c.bec == -1 && (c.decay || c.waste || c.breakage || c.armillaria))
        c.Error("Error: Unknown BEC\n");
    else if (c.bec != 6 && c.armillaria)
        c.Message("Warning: BEC is not 'ICH' - armillaria will not be applied\n");
}

void ReadSiteClassAndZoneLetters(LineConversion& c) {
    if (c.s.SITE.used) c.siteClass = c.Letter(c.s.SITE, "SITE");
    if (c.s.FIZ.used) c.fiz = c.Letter(c.s.FIZ, "FIZ");
}

// The option blocks, and the snag and debris coefficients (a species'
// own every line), start clear for every line.
void ClearSpeciesOptions(LineConversion& c) {
    for (auto& sp : c.rec.species) std::memset(&sp.options, 0, sizeof sp.options);
    std::memset(c.rec.snag_coefs, 0, sizeof c.rec.snag_coefs);
    std::memset(c.rec.cwd_coefs, 0, sizeof c.rec.cwd_coefs);
}

// The site index of species k from its height (a young stand's from the
// site class) or, with neither given, converted from the reference
// species'; `converted` tells the last. False when it cannot be had.
bool SpeciesSiteIndex(LineConversion& c, int k, int curve, const char* volCode, float& si, bool& converted) {
    si = c.siteIndex[k];
    converted = false;
    if (si > 0) return true;  // given
    if (c.height[k] > 0) {
        if (c.age < 30) {
            const double v = SiteClassToSiteIndex(c.siteClass, volCode, c.fiz);
            if (v <= 0) {
                c.Error("Error: Site Index cannot be less than zero\n");
                return false;
            }
            c.height[k] = static_cast<float>(v);
            si = static_cast<float>(v);
        } else {
            si = static_cast<float>(height_to_index(curve, c.age, 0, c.height[k], 0));
            // A height the curve never reaches (or one it reaches before
            // breast height) has no site index: said of the height.
            if (!(si > 0)) {
                c.Error(StatedText("Error: Height of %.1fm at age %.1f gives no site index for species %d (%s)\n",
                                   c.height[k], c.age, k + 1, ShownText(c.codes[k]).c_str()));
                return false;
            }
        }
        return true;
    }
    const SPECIES_DESC& ref = c.rec.species[c.reference];
    const std::int16_t refCurve = ref.curve;
    const float refSi = ref.site_index;
    const double v = si_to_si(refCurve, refSi, curve);
    si = v < 0 ? refSi : static_cast<float>(v);
    converted = true;
    return true;
}

// Species k's curves and site index; false when the line fails on it.
bool ConvertOneSpecies(LineConversion& c, int k) {
    SPECIES_DESC& sp = c.rec.species[k];
    const char* code = c.codes[k].c_str();
    const std::string shownCode = ShownText(c.codes[k]);
    char siCode[5] = {}, volCode[5] = {};
    int position = -1;
    const int found = LookupCurveMapping(c.doc.Mappings(), code, c.fiz, siCode, volCode, {}, &position);
    // A mapping file's line whose target the site-index library does not
    // know left the mapping without its species: named, with its line.
    auto unknownTarget = [&](int kind) {
        if (position < 0) return std::string("\n");
        const ConvEntry& e = c.doc.Mappings().Entry(position);
        const ConvFileReport::UnknownTarget* u = c.doc.MappingFileReport().FindUnknown(e.code, e.region, kind);
        if (!u) return std::string("\n");
        return BatchFormat(": line %ld of \"%s\" maps it to '%s', which the site-index library does not know\n",
                           u->line, u->path.c_str(), u->target.c_str());
    };
    if (found == -1) {
        c.Error(BatchFormat("Error: No Site Index curve mapping for input species '%s'", shownCode.c_str()) +
                unknownTarget(CONV_KIND_SI));
        return false;
    }
    if (found == -2) {
        c.Error(BatchFormat("Error: No GROVA Volume curve mapping for input species code '%s'", shownCode.c_str()) +
                unknownTarget(CONV_KIND_VOLUME));
        return false;
    }
    if (found != 1) {
        c.Error(BatchFormat("Error: Volume curve '%s' for input species code '%s' not present in current database\n",
                            volCode, shownCode.c_str()));
        return false;
    }
    std::memcpy(sp.code, siCode, 5);
    std::memcpy(sp.SCd, volCode, 5);
    // (A method the species does not offer has no site index bounds.)
    if (!OffersRegeneration(sp, c.regen)) {
        const std::string species(volCode, strnlen(volCode, 4));
        c.Error(BatchFormat("Error: Invalid Regeneration Method : %s (species %s does not offer it)\n",
                            ShownText(std::string(1, c.regen)).c_str(),
                            species.substr(0, species.find_last_not_of(' ') + 1).c_str()));
        return false;
    }
    int curve = sp_code2CurveIndex(siCode, c.regen);
    if (curve < 0) curve = sp_code2CurveIndex(volCode, c.regen);
    sp.curve = static_cast<std::int16_t>(curve);

    float si = 0;
    bool converted = false;
    if (!SpeciesSiteIndex(c, k, curve, volCode, si, converted)) return false;

    float lo = 0, hi = 0;
    GetSiteBounds(volCode, &sp.options, c.regen, &lo, &hi);
    if (si < lo || si > hi) {
        if (converted) {
            si = si < lo ? lo : hi;
            c.Message(BatchFormat("Warning: converted site index for %s is out of range.\n", volCode));
            c.log.Raw(Continuation(StatedText("It has been changed to %.01f", si)));
            c.runOk = 0;
        } else {
            c.Error(StatedText("Error: Site Index out of range: %.2lf \n", si));
            c.log.Raw(Continuation(StatedText("Range for Species %s is %.0lf to %.0lf", volCode, lo, hi)));
            return false;
        }
    }
    sp.site_index = si;

    const SPECIES_DESC& first = c.rec.species[0];
    if (IsRepressed(static_cast<short>(c.n), first.SCd, static_cast<float>(c.density), c.regen)) {
        sp.Potential_TopHt = si;
        const float actual = std::round(si * CalcRelativeSI(static_cast<float>(c.density)) * 100.0f) / 100.0f;
        sp.Actual_TopHt = actual;
        sp.site_index = actual;
    }
    return true;
}

// The species' curves and site indices, the reference species first (the
// others' site indices may be converted from its own); the first species
// that fails ends the line.
void ConvertSpeciesCurves(LineConversion& c) {
    int order[BATCH_LAYOUT_SPECIES];
    int m = 0;
    order[m++] = c.reference;
    for (int i = 0; i < c.n; ++i)
        if (i != c.reference) order[m++] = i;
    for (int oi = 0; oi < m && c.result == CONVERT_OK; ++oi)
        if (!ConvertOneSpecies(c, order[oi])) return;
}

void ReadGeneticWorth(LineConversion& c) {
    for (int i = 0; i < c.n; ++i) {
        const ColumnRange r = c.s.GW_EXGAIN[i];
        if (r.start < 0) break;
        c.rec.species[i].gw_flag = 0;
        float gain = 0;
        if (r.used) c.Real(r, Numbered("GW_EXGAIN", i), gain);
        c.gains[i] = gain;
        if (gain == 0) continue;
        if (c.regen != 'P') {
            c.Message("Warning: Genetic Worth is not available in non-planted stands. GW data has been ignored.\n");
            for (auto& sp : c.rec.species) sp.gw_flag = 0;
            for (float& g : c.gains) g = 0;
            break;
        }
        c.rec.species[i].gw_flag = 1;
        if (gain < 0 || gain > 30)
            c.Error(
                StatedText("Error: Genetic Worth expected gain of %3.1f for species %d is outside the accepted range "
                           "( %3.1f, %3.1f )\n",
                           gain, i + 1, 0.0, 30.0));
    }
}

void ReadStockingHeights(LineConversion& c) {
    for (int i = 0; i < c.n; ++i) {
        const ColumnRange r = c.s.STOCK_HT[i];
        if (!r.used) continue;
        float h = -1;
        if (c.Real(r, Numbered("STOCK_HT", i), h) == FieldOutcome::Blank) {
            c.Message(BatchFormat("Warning: Stock height not given for species %d -- using default height.\n", i + 1));
            continue;
        }
        if (h < 0 || h > 100) {
            c.Error(StatedText(
                "Error: Stock height of %.0f for species %d is outside the accepted range ( 0 - 100cm )\n", h, i + 1));
            continue;
        }
        c.stock[i] = h;
    }
}

// When a field step runs: always; when the line has species; when it has
// species and nothing has failed it yet.
enum class StepWhen { Always, WithSpecies, WhileSound };

struct FieldStep {
    const char* name;
    void (*run)(LineConversion&);
    StepWhen when;
};

// The field groups in the order their messages are written.
constexpr FieldStep kFieldSteps[] = {
    {"species codes", ReadSpeciesCodes, StepWhen::Always},
    {"percent composition", ReadComposition, StepWhen::WithSpecies},
    {"heights and site indices", ReadHeightsAndSiteIndices, StepWhen::WithSpecies},
    {"reference species", CheckReferenceSpecies, StepWhen::WithSpecies},
    {"regeneration method and delay", ReadRegeneration, StepWhen::WithSpecies},
    {"utilisation limit", ReadUtilisationLimit, StepWhen::WithSpecies},
    {"area, age, density and thinnings", ReadStandValues, StepWhen::WithSpecies},
    {"variable retention", ReadVariableRetention, StepWhen::WithSpecies},
    {"thinning densities", CheckThinning, StepWhen::WithSpecies},
    {"fertiliser applications", ReadFertiliser, StepWhen::WithSpecies},
    {"adjustment factors", ReadAdjustmentFactors, StepWhen::WithSpecies},
    {"armillaria, decay, waste and breakage", ReadDamageAgents, StepWhen::WithSpecies},
    {"zone", ReadZone, StepWhen::WithSpecies},
    {"site class and forest zone letters", ReadSiteClassAndZoneLetters, StepWhen::WithSpecies},
    {"species options", ClearSpeciesOptions, StepWhen::Always},
    {"species curves and site indices", ConvertSpeciesCurves, StepWhen::WhileSound},
    {"genetic worth", ReadGeneticWorth, StepWhen::WhileSound},
    {"stocking heights", ReadStockingHeights, StepWhen::WhileSound},
};

// --- Record steps: the values read, converted into the engine's record
// (every line, also a failed one: its record is written blank).

void StoreStandValues(LineConversion& c) {
    InRcd& rec = c.rec;
    // The table number, the input file's own bytes, describes the stand. One
    // longer than the description holds is refused, never cut: the
    // description stays blank and the line says so.
    const appkit::Cp1252Text table = appkit::cp1252FromFile(c.results.table_number);
    if (!appkit::putCp1252Field(rec.project_description, table).empty())
        c.Message(BatchFormat(
            "Warning: the table number \"%s\" is %zu characters long; the stand's description holds "
            "at most %zu, and is left blank.\n",
            ShownText(c.results.table_number).c_str(), table.characters(), sizeof rec.project_description - 1));
    c.tables.record_number = static_cast<std::uint32_t>(c.lineNumber);
    c.results.area = c.area;
    rec.area = c.area;
    c.results.util = c.util;
    rec.age_output_type = 1;
    rec.regen_type = c.regen;
    rec.num_species = static_cast<std::int16_t>(c.n);
    rec.Est = static_cast<float>(c.density);
    rec.Trt = static_cast<float>(c.trt);
    rec.CTHt = static_cast<float>(c.ctHeight);
    rec.CTrt = static_cast<float>(c.ctDensity);
    rec.delay = c.delay;
    for (auto& sp : rec.species) {
        sp.regen = c.regen;
        sp.regen_delay = c.delay;
    }
}

// The edge length of patches of `area` m2 of the shape `letter` (S square,
// I irregular, 1-9 rectangles of that many sides' length, else round) for
// `percent` retained.
double GeometricEdge(double area, char letter, double percent) {
    double perimeter;
    if (letter == 'S') {
        perimeter = 4 * std::sqrt(area);
    } else if (letter == 'I') {
        perimeter = 26 * std::sqrt(area / 12);
    } else if (letter >= '1' && letter <= '9') {
        const int k = letter - '0';
        const double side = std::sqrt(area / k);
        perimeter = 2 * side + 2 * k * side;
    } else {
        perimeter = 2 * std::numbers::pi * std::sqrt(area / std::numbers::pi);
    }
    const double edge = area > 0 ? percent * 100.0 / area * perimeter : 0;
    return edge < 0 ? 0 : edge;
}

void StoreVariableRetention(LineConversion& c) {
    InRcd& rec = c.rec;
    if (!rec.vraf || c.result != CONVERT_OK) return;
    const float* vr = c.vr;
    const int type = c.s.VRAF_EDGE_TPYE;
    rec.vraf_height = vr[4];
    if (type == VRAF_EDGE_USER) {
        rec.vraf_edge = vr[0];
        rec.vraf_percent = vr[3];
    } else if (type == VRAF_EDGE_GEOMETRIC) {
        rec.vraf_percent = vr[3];
        rec.vraf_edge = static_cast<float>(GeometricEdge(vr[0], c.edgeLetter, vr[3]));
        c.results.edge_worked_from = StatedText(
            "worked out from the average patch size of %.1fm2, the patch shape %s and the retention of %.0f%%", vr[0],
            ShownText(std::string(1, c.edgeLetter)).c_str(), vr[3]);
    } else {
        // The run works them from the stand's own curves
        // (RetentionFromOwnCurves). Until then they are worked without
        // curves (never from those the stand before left), within their
        // bounds: the stand is judged on the figures of its own curves.
        RetentionFigures& f = c.results.retention;
        f = RetentionFigures{true, vr[3], vr[4], vr[0], vr[1], 100.0f - vr[2], c.s.VRAF_CC_TPYE};
        float edge = 0, cover = 0;
        Vraf_UpdateFormEdge(nullptr, &rec.species[0], f.retention, f.height, f.groupM2, f.crownM2, f.dispersedPct,
                            f.baOption, &edge, &cover);
        rec.vraf_edge = std::clamp(edge, 0.0f, 10000.0f);
        rec.vraf_percent = std::clamp(cover, 0.0f, 100.0f);
    }
}

void StoreFertiliser(LineConversion& c) {
    InRcd& rec = c.rec;
    if (c.accepted <= 0) return;
    rec.fert_status = 1;
    rec.num_fert_types = 3;
    SetFertiliserProductNames(&rec);
    std::memset(&rec.species[0].fert_response[0], 0, sizeof(FertResponseMix));
    for (int k = 0; k < c.accepted; ++k) {
        rec.fert[k].Fert_Start = c.acceptedAges[k];
        rec.fert[k].fert_end = c.acceptedAges[k] + 10;
        rec.fert[k].fert_effect = 80;
    }
    rec.num_fert = static_cast<std::int16_t>(c.accepted);
}

// Genetic worth ages, gains and stocking heights of each species.
void StoreSpeciesDefaults(LineConversion& c) {
    for (int i = 0; i < c.n; ++i) {
        SPECIES_DESC& sp = c.rec.species[i];
        const std::int16_t curve = sp.curve;
        if (curve >= 0 && species_has_curve(curve)) {
            const char* code = si_spec_code(Vexlor_CurveToSpecies(curve));
            if (code) {
                const std::string upper = Upper(code);
                sp.gw_selection_age = GetDefaultSelectionAge(upper.c_str());
                sp.gw_rotation_age = GetDefaultRotationAge(upper.c_str());
            }
        }
        sp.gw_gain = c.gains[i];
        sp.stock_height = c.stock[i] >= 0 ? c.stock[i] * 0.01f : GetDefaultStockHeight(sp.SCd);
        sp.velmora_fert = 1;
    }
}

// The factors, decay, waste and breakage, and armillaria at the intensity
// read on every species' agent of that name.
void StoreFactorsAndAgents(LineConversion& c) {
    InRcd& rec = c.rec;
    rec.oaf1 = c.oaf1;
    rec.oaf2 = c.oaf2;
    rec.oaf3 = 0;
    rec.decay = c.decay;
    rec.waste = c.waste;
    rec.breakage = c.breakage;
    rec.dwb = c.decay ? 1 : 0;
    InitOAFAgents(&rec, 0);
    for (int i = 0; i < c.n; ++i) {
        SPECIES_DESC& sp = rec.species[i];
        InitSpecOAFAgent(&sp, 0);
        if (!c.armillaria) continue;
        const int count = std::min<int>(sp.num_oaf, MAX_OAF_AGENTS);
        for (int a = 0; a < count; ++a) {
            Oaf& agent = sp.spec_oaf_agent[a];
            if (std::strncmp(agent.name, "Armillaria in ICH", Oaf::kNameSize) == 0) {
                const std::uint32_t flags = agent.flags;
                agent.flags = (flags & ~OAF_INTENSITY_MASK) | static_cast<std::uint32_t>(c.armillaria);
                sp.custom_oaf = 1;
            }
        }
    }
}

void StoreZoneAndTableRange(LineConversion& c) {
    c.rec.geo.bgc_zone = static_cast<std::int16_t>(c.bec);
    c.rec.report_type = 1;
    c.rec.reserved_58509 = 1;
    SetTableRange(c.rec, c.s);
}

void StoreUtilisationLimit(LineConversion& c) {
    InRcd& rec = c.rec;
    std::memcpy(rec.util_flags, "NNNNNNN", 7);  // cp1252: ASCII flag letters of the record
    // An out-of-range limit has failed the line; its whole part matches no
    // position and must not overflow the conversion.
    const int whole = static_cast<int>(std::clamp(c.util, -1.0f, 100.0f));
    static const int kPositions[] = {0, 7, 12, 17, 22, 27, 32};
    for (int p = 0; p < 7; ++p)
        if (whole == kPositions[p]) rec.util_flags[p] = 'Y';
    rec.util_other_on = static_cast<std::int16_t>(whole);
    rec.util = c.util;
    rec.column_headings = 0;
    rec.linear_rows = 1;
}

// Which parts of the stand and species information the tables show.
void StoreStandInformation(LineConversion& c) {
    InRcd& rec = c.rec;
    const std::uint16_t st = c.s.sinfo_stand_flags, spf = c.s.sinfo_species_flags;
    rec.stand_summary = !(st & OUTPUT_SINFO_STAND) ? -1 : (st & OUTPUT_SINFO_STANDSUMMARY) ? 1 : 0;
    for (auto& b : rec.stand_breakdown) b = 1;
    if (!(st & OUTPUT_SINFO_DENSITY)) rec.stand_breakdown[0] = 0;
    if (!(st & OUTPUT_SINFO_REGENTYPE)) rec.stand_breakdown[1] = 0;
    if (!(st & OUTPUT_SINFO_REGENDLY)) rec.stand_breakdown[2] = 0;
    if (!(st & OUTPUT_SINFO_TREAT)) rec.stand_breakdown[3] = rec.stand_breakdown[5] = 0;
    if (!(st & OUTPUT_SINFO_OAFS)) rec.stand_breakdown[4] = 0;
    if (!(st & OUTPUT_SINFO_AREA)) rec.stand_breakdown[6] = 0;
    rec.species_summary = !(spf & OUTPUT_SINFO_SPECIES) ? -1 : (spf & OUTPUT_SINFO_SPECIESSUMMARY) ? 1 : 0;
    for (auto& b : rec.species_breakdown) b = 1;
    if (!(spf & OUTPUT_SINFO_CURVE)) rec.species_breakdown[0] = 0;
    if (!(spf & OUTPUT_SINFO_SI)) rec.species_breakdown[1] = 0;
    if (!(spf & OUTPUT_SINFO_STOCKHT)) rec.species_breakdown[2] = 0;
    if (!(spf & OUTPUT_SINFO_GW)) rec.species_breakdown[3] = 0;
    if (!(spf & OUTPUT_SINFO_FERTRESP)) rec.species_breakdown[4] = 0;
}

struct RecordStep {
    const char* name;
    void (*run)(LineConversion&);
};

// The record's parts in the order they are written (the formula's
// retention edge reads the species and stand values written before it).
constexpr RecordStep kRecordSteps[] = {
    {"stand values", StoreStandValues},
    {"variable retention", StoreVariableRetention},
    {"fertiliser applications", StoreFertiliser},
    {"species defaults", StoreSpeciesDefaults},
    {"adjustment factors and agents", StoreFactorsAndAgents},
    {"zone and table range", StoreZoneAndTableRange},
    {"utilisation limit", StoreUtilisationLimit},
    {"stand information", StoreStandInformation},
};

}  // namespace

int ConvertInputRecord(BatchDocumentCore& doc, std::string_view line, LineResults& results, long lineNumber,
                       ErrorLog& log, std::int16_t& runOk) {
    const BatchRcd& s = doc.Settings();
    BlankInputRecord(doc.Record().input, s);
    results = LineResults{};
    results.table_number = FieldText(line, s.TABLENUM);
    LineConversion c(doc, line, results, lineNumber, log, runOk);
    for (const FieldStep& step : kFieldSteps) {
        if (step.when != StepWhen::Always && c.n == 0) continue;
        if (step.when == StepWhen::WhileSound && c.result != CONVERT_OK) continue;
        step.run(c);
    }
    for (const RecordStep& step : kRecordSteps) step.run(c);
    log.Flush();
    return c.result;
}
