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

namespace {

void CopyText(char* dst, std::size_t size, const std::string& text) {
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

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
std::string Continuation(const std::string& text) {
    return std::string(40, ' ') + text + "\n";
}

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
    std::memcpy(rec.util_flags, "NNNYNNN", 7);
}

int BecZoneIndex(const std::string& code) {
    static const struct {
        const char* prefix;
        int index;
    } kZones[] = {{"BWBS", 2}, {"CWH", 4}, {"ESSF", 5}, {"ICH", 6}, {"IDF", 7}, {"MH", 8}, {"SBPS", 11},
                  {"SBS", 12}, {"SWB", 13}, {"AT", 0},  {"BG", 1},   {"CDF", 3}, {"MS", 9}, {"PP", 10}};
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
        bool same = true;
        for (std::size_t k = 0; k < len && same; ++k)
            same = std::toupper(static_cast<unsigned char>(c[k])) == std::toupper(static_cast<unsigned char>(code[k]));
        if (same) return i;
    }
}

double SiteClassToSiteIndex(char siteClass, const char* code, char fiz) {
    const char region = (fiz == 'A' || fiz == 'B' || fiz == 'C') ? 'C' : 'I';
    return siteclass_to_index(species_remap(code, fiz), siteClass, region);
}

int ConvertInputRecord(BatchDocumentCore& doc, std::string_view line, LineResults& results, long lineNumber,
                       ErrorLog& log, std::int16_t& runOk) {
    const BatchRcd& s = doc.Settings();
    Document_Output_Tables& tables = doc.Record();
    InRcd& rec = tables.input;

    // 1, 2
    BlankInputRecord(rec, s);
    results = LineResults{};
    results.table_number = FieldText(line, s.TABLENUM);
    int result = CONVERT_OK;
    auto msg = [&](const std::string& text) { log.Message(text, lineNumber, results.table_number); };
    auto error = [&](const std::string& text) {
        msg(text);
        result = CONVERT_FAILED;
    };

    // 3. Species codes.
    std::string codes[BATCH_LAYOUT_SPECIES];
    int n = 0;
    for (int i = 0; i < BATCH_LAYOUT_SPECIES; ++i) {
        const ColumnRange r = s.SPECIES[i];
        if (!r.used) break;
        const std::string text = FieldText(line, r);
        if (IsBlankText(text)) break;
        codes[i] = SpeciesCodeText(text);
        ++n;
    }
    const bool haveSpecies = n > 0;
    if (!haveSpecies) error("Error: no species codes present\n");

    float comp[BATCH_LAYOUT_SPECIES] = {};
    float height[BATCH_LAYOUT_SPECIES] = {-1, -1, -1, -1, -1};
    float siteIndex[BATCH_LAYOUT_SPECIES] = {-1, -1, -1, -1, -1};
    char regen = 0;
    float delay = 0;
    float util = 12.5f;
    float area = 0, age = 0;
    long density = 0, trt = 0;
    int ctDensity = 0, ctHeight = 0;
    float vr[5] = {-1, -1, -1, -1, -1};  // edge1, edge2, edge3, percent, height
    char edgeLetter = 0;
    float fertAges[BATCH_FERT_SLOTS];
    int accepted = 0;
    float acceptedAges[BATCH_FERT_SLOTS] = {};
    float oaf1 = 1, oaf2 = 1;
    int armillaria = 0;
    bool decay = false, waste = false, breakage = false;
    int bec = 0;
    char siteClass = 'P', fiz = 'X';
    float gains[BATCH_LAYOUT_SPECIES] = {};
    float stock[BATCH_LAYOUT_SPECIES] = {-1, -1, -1, -1, -1};
    int reference = 0;
    float resultAge = 0;

    if (haveSpecies) {
        // 4. Composition.
        float sum = 0;
        int lastRead = -1;
        for (int i = 0; i < n; ++i) {
            const ColumnRange r = s.SPECCOMP[i];
            if (!r.used) break;
            FieldFloat(line, r, comp[i]);
            sum += comp[i];
            lastRead = i;
        }
        int dominant = 0;
        for (int i = 1; i < n; ++i)
            if (comp[i] > comp[dominant]) dominant = i;
        const bool sumIs100 = std::fabs(sum - 100.0f) < 0.01f;
        if (!sumIs100 && n == 1) {
            comp[0] = 100;
            sum = 100;
        } else {
            for (int i = 0; i < n; ++i) {
                const ColumnRange r = s.SPECCOMP[i];
                if (!r.used) {
                    error(BatchFormat("Error: percent composition not supplied for species %d (%s)\n", i + 1,
                                      codes[i].c_str()));
                    break;
                }
            }
            if (!sumIs100) {
                const int k = lastRead + 1;
                const std::string code = k < n ? codes[k] : std::string();
                error(BatchFormat("Error: percent composition not supplied for species %d (%s)\n", k + 1,
                                  code.c_str()));
            }
        }
        for (int i = 0; i < n; ++i) rec.species[i].comp = comp[i];

        // 5. Heights and site indices.
        for (int i = 0; i < n; ++i) {
            const ColumnRange h = s.HEIGHT[i];
            const ColumnRange si = s.SITE_INDEX[i];
            if (h.used) FieldFloat(line, h, height[i]);
            if (si.used) FieldFloat(line, si, siteIndex[i]);
        }

        // 6. Reference species.
        reference = dominant;
        for (int i = 0; i < n; ++i)
            if (comp[i] == comp[dominant] && (height[i] > 0 || siteIndex[i] > 0)) {
                reference = i;
                break;
            }
        if (!(height[reference] > 0 || siteIndex[reference] > 0))
            error(BatchFormat("Error: height or site index must be supplied for the dominant species (Species %d: %s)\n",
                              reference + 1, codes[reference].c_str()));

        // 7. Regeneration.
        regen = FieldLetter(line, s.PN);
        if (regen != 'N' && regen != 'C' && regen != 'P')
            error(BatchFormat("Error: Invalid regeneration method '%c'.\n", regen ? regen : ' '));
        delay = (regen == 'N' || regen == 'C') ? 2.0f : 0.0f;
        if (s.REGEN_DEL.used) {
            int d = static_cast<int>(delay);
            FieldInt(line, s.REGEN_DEL, d);
            if (d < 0) error(BatchFormat("Error: Regeneration delay (%d) cannot be less than 0.\n", d));
            delay = static_cast<float>(d);
        }
        for (auto& sp : rec.species) sp.gw_flag = 0;

        // 8. Utilisation limit.
        if (s.UTIL.used) {
            if (FieldFloat(line, s.UTIL, util) != FieldOutcome::Number) util = 12.5f;
        }
        if (!((util >= 0 && util <= 7.5f) || (util >= 12.5f && util <= 32.5f)))
            error(BatchFormat("Error: Merch. Limit of %.2f is out of range (Valid ranges: 0.0 - 7.5, 12.5 - 32.5)\n",
                              util));

        // 9. Stand values.
        if (s.AREA.used) FieldFloat(line, s.AREA, area);
        if (s.AGE.used) FieldFloat(line, s.AGE, age);
        density = FieldLong(line, s.DENSITY);
        if (s.TRT.used) trt = FieldLong(line, s.TRT);
        if (s.CT_DENSITY.used) {
            FieldInt(line, s.CT_DENSITY, ctDensity);
            FieldInt(line, s.CT_HEIGHT, ctHeight);
        }

        // 10. Variable retention.
        if (s.VRAF_EDGE1.used) {
            rec.vraf = 1;
            const int type = s.VRAF_EDGE_TPYE;
            FieldFloat(line, s.VRAF_EDGE1, vr[0]);
            bool needEdge2 = false, needEdge3 = false;
            if (type == VRAF_EDGE_FORMULA) {
                needEdge2 = needEdge3 = true;
                FieldFloat(line, s.VRAF_EDGE2, vr[1]);
                FieldFloat(line, s.VRAF_EDGE3, vr[2]);
            } else if (type == VRAF_EDGE_GEOMETRIC) {
                needEdge2 = true;
                if (!IsBlankText(FieldText(line, s.VRAF_EDGE2))) {
                    edgeLetter = FieldLetter(line, s.VRAF_EDGE2);
                    vr[1] = 0;
                }
            }
            FieldFloat(line, s.VRAF_PERC, vr[3]);
            FieldFloat(line, s.VRAF_HT, vr[4]);
            int wanted = 3 + (needEdge2 ? 1 : 0) + (needEdge3 ? 1 : 0);
            int missing = (vr[0] == -1) + (vr[3] == -1) + (vr[4] == -1) + (needEdge2 && vr[1] == -1) +
                          (needEdge3 && vr[2] == -1);
            if (missing == wanted) {
                rec.vraf = 0;
            } else if (missing > 0) {
                error("Error: At least one input missing from variable retention\n");
            } else if (type == VRAF_EDGE_FORMULA) {
                if (vr[0] < 2 || vr[0] > 15000)
                    error(BatchFormat("Error: Avg. area of aggregated patches of %.1f is out of range (Valid ranges: 2 - 15000m2)\n",
                                      vr[0]));
                if (vr[1] < 1 || vr[1] > 50)
                    error(BatchFormat("Error: Avg. crown area of dispersed trees of %.1f is out of range (Valid ranges: 1-50m2\n",
                                      vr[1]));
                if (vr[2] < 0 || vr[2] > 100)
                    error(BatchFormat("Error: Percent of aggregate area of %.1f is out of range (Valid ranges: 0 - 100%%)\n",
                                      vr[2]));
            } else if (type == VRAF_EDGE_GEOMETRIC) {
                if (vr[0] < 1 || vr[0] > 20000)
                    error(BatchFormat("Error: Average patch size of %.1f is out of range (Valid ranges: 1 - 20000m2)\n",
                                      vr[0]));
            } else {
                if (vr[0] < 0 || vr[0] > 10000)
                    error(BatchFormat("Error: Edge length of %.1f is out of range (Valid ranges: 0 - 10000m2/ha)\n",
                                      vr[0]));
            }
        }

        // 11. Thinning.
        if (n == 1) {
            if (trt > density)
                error(BatchFormat("Error: PCT density of %ld is above initial density of %ld\n", trt, density));
            else if (trt == density && trt > 0)
                error(BatchFormat("Error: PCT density is equal to initial density (%.0f)\n",
                                  static_cast<double>(density)));
        } else if (ctDensity != 0) {
            msg("Warning: Commercial Thinning is not available with multiple species. CT data has been ignored.\n");
            ctDensity = 0;
            ctHeight = 0;
        }

        // 12. Fertiliser.
        for (int j = 0; j < BATCH_FERT_SLOTS; ++j) {
            fertAges[j] = -1;
            FieldFloat(line, s.FERT_STARTAGE[j], fertAges[j]);
        }
        for (int j = 0; j < BATCH_FERT_SLOTS; ++j) {
            if (!s.FERT_STARTAGE[j].used || fertAges[j] == -1) continue;
            const float a = fertAges[j];
            if (a < 0 || a > 300) {
                msg(BatchFormat("Error: fertilization application #%d not processed -- age of %3.1f must be in the range ( 0.0, %d.0 )\n",
                                j + 1, a, 300));
                continue;
            }
            bool overlap = false;
            for (int k = 0; k < accepted; ++k)
                if (std::fabs(acceptedAges[k] - a) < 10) {
                    msg(BatchFormat("Error: fertilization application #%d not processed due to an age overlap\n", j + 1));
                    overlap = true;
                }
            if (!overlap) acceptedAges[accepted++] = a;
        }

        // 13. Adjustment factors.
        float x = 0;
        if (FieldFloat(line, s.OAF1, x) == FieldOutcome::Number) oaf1 = FactorFromPercent(x);
        x = 0;
        if (FieldFloat(line, s.OAF2, x) == FieldOutcome::Number) oaf2 = FactorFromPercent(x);

        // 14. Armillaria, decay, waste, breakage.
        if (s.ARMILLARIA.used) {
            const char l = FieldLetter(line, s.ARMILLARIA);
            armillaria = l == 'L' ? 1 : l == 'M' ? 2 : l == 'H' ? 3 : 0;
        }
        decay = s.DECAY.used && FieldLetter(line, s.DECAY) == 'D';
        waste = s.WASTE.used && FieldLetter(line, s.WASTE) == 'W';
        breakage = s.BREAKAGE.used && FieldLetter(line, s.BREAKAGE) == 'B';

        // 15. Zone.
        if (s.BEC.used) {
            std::string text = Upper(FieldText(line, s.BEC));
            text.erase(0, text.find_first_not_of(' '));
            bec = BecZoneIndex(text);
            if (bec == -1 && (decay || waste || breakage || armillaria))
                error("Error: Unknown BEC\n");
            else if (bec != 6 && armillaria)
                msg("Warning: BEC is not 'ICH' - armillaria will not be applied\n");
        }

        // 16. Site class and zone letters.
        if (s.SITE.used) siteClass = FieldLetter(line, s.SITE);
        if (s.FIZ.used) fiz = FieldLetter(line, s.FIZ);
    }

    // 17. Option blocks.
    for (auto& sp : rec.species) std::memset(&sp.options, 0, sizeof sp.options);
    // Snag and debris coefficients of a species are its own every line.
    std::memset(rec.snag_coefs, 0, sizeof rec.snag_coefs);
    std::memset(rec.cwd_coefs, 0, sizeof rec.cwd_coefs);

    resultAge = age;
    if (haveSpecies) {
        // 18. Species loop, the reference species first.
        int order[BATCH_LAYOUT_SPECIES];
        int m = 0;
        order[m++] = reference;
        for (int i = 0; i < n; ++i)
            if (i != reference) order[m++] = i;
        for (int oi = 0; oi < m && result == CONVERT_OK; ++oi) {
            const int k = order[oi];
            SPECIES_DESC& sp = rec.species[k];
            char siCode[5] = {}, volCode[5] = {};
            const int found = LookupCurveMapping(doc.Mappings(), codes[k].c_str(), fiz, siCode, volCode);
            if (found == -1) {
                error(BatchFormat("Error: No Site Index curve mapping for input species '%s'\n", codes[k].c_str()));
                break;
            }
            if (found == -2) {
                error(BatchFormat("Error: No GROVA Volume curve mapping for input species code '%s'\n",
                                  codes[k].c_str()));
                break;
            }
            if (found != 1) {
                error(BatchFormat("Error: Volume curve '%s' for input species code '%s' not present in current database\n",
                                  volCode, codes[k].c_str()));
                break;
            }
            std::memcpy(sp.code, siCode, 5);
            std::memcpy(sp.SCd, volCode, 5);
            int curve = sp_code2CurveIndex(siCode, regen);
            if (curve < 0) curve = sp_code2CurveIndex(volCode, regen);
            sp.curve = static_cast<std::int16_t>(curve);

            float si = siteIndex[k];
            bool converted = false;
            if (si > 0) {
                // given
            } else if (height[k] > 0) {
                if (age < 30) {
                    const double v = SiteClassToSiteIndex(siteClass, volCode, fiz);
                    if (v <= 0) {
                        error("Error: Site Index cannot be less than zero\n");
                        break;
                    }
                    resultAge = 50;
                    height[k] = static_cast<float>(v);
                    si = static_cast<float>(v);
                } else {
                    si = static_cast<float>(height_to_index(curve, age, 0, height[k], 0));
                }
            } else {
                const SPECIES_DESC& ref = rec.species[reference];
                const std::int16_t refCurve = ref.curve;
                const float refSi = ref.site_index;
                const double v = si_to_si(refCurve, refSi, curve);
                si = v < 0 ? refSi : static_cast<float>(v);
                converted = true;
            }

            float lo = 0, hi = 0;
            GetSiteBounds(volCode, &sp.options, regen, &lo, &hi);
            if (si < lo || si > hi) {
                if (converted) {
                    si = si < lo ? lo : hi;
                    msg(BatchFormat("Warning: converted site index for %s is out of range.\n", volCode));
                    log.Raw(Continuation(BatchFormat("It has been changed to %.01f", si)));
                    runOk = 0;
                } else {
                    error(BatchFormat("Error: Site Index out of range: %.2lf \n", static_cast<double>(si)));
                    log.Raw(Continuation(BatchFormat("Range for Species %s is %.0lf to %.0lf", volCode,
                                                     static_cast<double>(lo), static_cast<double>(hi))));
                    break;
                }
            }
            sp.site_index = si;

            const SPECIES_DESC& first = rec.species[0];
            if (IsRepressed(static_cast<short>(n), first.SCd, static_cast<float>(density), regen)) {
                sp.Potential_TopHt = si;
                const float actual = std::round(si * CalcRelativeSI(static_cast<float>(density)) * 100.0f) / 100.0f;
                sp.Actual_TopHt = actual;
                sp.site_index = actual;
            }
        }

        // 19. Genetic worth and stocking heights.
        if (result == CONVERT_OK) {
            for (int i = 0; i < n; ++i) {
                const ColumnRange r = s.GW_EXGAIN[i];
                if (r.start < 0) break;
                rec.species[i].gw_flag = 0;
                float gain = 0;
                if (r.used) FieldFloat(line, r, gain);
                gains[i] = gain;
                if (gain == 0) continue;
                if (regen != 'P') {
                    msg("Warning: Genetic Worth is not available in non-planted stands. GW data has been ignored.\n");
                    for (auto& sp : rec.species) sp.gw_flag = 0;
                    for (float& g : gains) g = 0;
                    break;
                }
                rec.species[i].gw_flag = 1;
                if (gain < 0 || gain > 30)
                    error(BatchFormat("Error: Genetic Worth expected gain of %3.1f for species %d is outside the accepted range ( %3.1f, %3.1f )\n",
                                      gain, i + 1, 0.0, 30.0));
            }
        }
        if (result == CONVERT_OK) {
            for (int i = 0; i < n; ++i) {
                const ColumnRange r = s.STOCK_HT[i];
                if (!r.used) continue;
                float h = -1;
                if (FieldFloat(line, r, h) == FieldOutcome::Blank) {
                    msg(BatchFormat("Warning: Stock height not given for species %d -- using default height.\n", i + 1));
                    continue;
                }
                if (h < 0 || h > 100) {
                    error(BatchFormat("Error: Stock height of %.0f for species %d is outside the accepted range ( 0 - 100cm )\n",
                                      h, i + 1));
                    continue;
                }
                stock[i] = h;
            }
        }
    }

    // 20. Always.
    CopyText(rec.project_description, sizeof rec.project_description, results.table_number);
    tables.record_number = static_cast<std::uint32_t>(lineNumber);
    results.area = area;
    rec.area = area;
    results.util = util;
    rec.age_output_type = 1;
    rec.regen_type = regen;
    rec.num_species = static_cast<std::int16_t>(n);
    rec.Est = static_cast<float>(density);
    rec.Trt = static_cast<float>(trt);
    rec.CTHt = static_cast<float>(ctHeight);
    rec.CTrt = static_cast<float>(ctDensity);
    rec.delay = delay;
    for (auto& sp : rec.species) {
        sp.regen = regen;
        sp.regen_delay = delay;
    }
    (void)resultAge;

    if (rec.vraf && result == CONVERT_OK) {
        const int type = s.VRAF_EDGE_TPYE;
        rec.vraf_height = vr[4];
        if (type == VRAF_EDGE_USER) {
            rec.vraf_edge = vr[0];
            rec.vraf_percent = vr[3];
        } else if (type == VRAF_EDGE_GEOMETRIC) {
            const double a = vr[0];
            double perimeter;
            if (edgeLetter == 'S') {
                perimeter = 4 * std::sqrt(a);
            } else if (edgeLetter == 'I') {
                perimeter = 26 * std::sqrt(a / 12);
            } else if (edgeLetter >= '1' && edgeLetter <= '9') {
                const int k = edgeLetter - '0';
                const double side = std::sqrt(a / k);
                perimeter = 2 * side + 2 * k * side;
            } else {
                perimeter = 2 * std::numbers::pi * std::sqrt(a / std::numbers::pi);
            }
            double edge = a > 0 ? vr[3] * 100.0 / a * perimeter : 0;
            if (edge < 0) edge = 0;
            rec.vraf_percent = vr[3];
            rec.vraf_edge = static_cast<float>(edge);
        } else {
            float edge = 0, cover = 0;
            Vraf_UpdateFormEdge(&tables, &rec.species[0], vr[3], vr[4], vr[0], vr[1], 100.0f - vr[2], s.VRAF_CC_TPYE,
                                &edge, &cover);
            rec.vraf_edge = edge;
            rec.vraf_percent = cover;
        }
    }

    if (accepted > 0) {
        rec.fert_status = 1;
        rec.num_fert_types = 3;
        SetFertiliserProductNames(&rec);
        std::memset(&rec.species[0].fert_response[0], 0, sizeof(FertResponseMix));
        for (int k = 0; k < accepted; ++k) {
            rec.fert[k].Fert_Start = acceptedAges[k];
            rec.fert[k].fert_end = acceptedAges[k] + 10;
            rec.fert[k].fert_effect = 80;
        }
        rec.num_fert = static_cast<std::int16_t>(accepted);
    }

    for (int i = 0; i < n; ++i) {
        SPECIES_DESC& sp = rec.species[i];
        const std::int16_t curve = sp.curve;
        if (curve >= 0 && species_has_curve(curve)) {
            const char* c = si_spec_code(Vexlor_CurveToSpecies(curve));
            if (c) {
                const std::string code = Upper(c);
                sp.gw_selection_age = GetDefaultSelectionAge(code.c_str());
                sp.gw_rotation_age = GetDefaultRotationAge(code.c_str());
            }
        }
        sp.gw_gain = gains[i];
        sp.stock_height = stock[i] >= 0 ? stock[i] * 0.01f : GetDefaultStockHeight(sp.SCd);
        sp.velmora_fert = 1;
    }

    rec.oaf1 = oaf1;
    rec.oaf2 = oaf2;
    rec.oaf3 = 0;
    rec.decay = decay;
    rec.waste = waste;
    rec.breakage = breakage;
    rec.dwb = decay ? 1 : 0;
    InitOAFAgents(&rec, 0);
    for (int i = 0; i < n; ++i) {
        SPECIES_DESC& sp = rec.species[i];
        InitSpecOAFAgent(&sp, 0);
        if (!armillaria) continue;
        const int count = std::min<int>(sp.num_oaf, MAX_OAF_AGENTS);
        for (int a = 0; a < count; ++a) {
            Oaf& agent = sp.spec_oaf_agent[a];
            if (std::strncmp(agent.name, "Armillaria in ICH", Oaf::kNameSize) == 0) {
                const std::uint32_t flags = agent.flags;
                agent.flags = (flags & ~OAF_INTENSITY_MASK) | static_cast<std::uint32_t>(armillaria);
                sp.custom_oaf = 1;
            }
        }
    }

    rec.geo.bgc_zone = static_cast<std::int16_t>(bec);
    rec.report_type = 1;
    rec.reserved_58509 = 1;
    SetTableRange(rec, s);

    std::memcpy(rec.util_flags, "NNNNNNN", 7);
    // An out-of-range limit has failed the line; its whole part matches no
    // position and must not overflow the conversion.
    const int whole = static_cast<int>(std::clamp(util, -1.0f, 100.0f));
    static const int kPositions[] = {0, 7, 12, 17, 22, 27, 32};
    for (int p = 0; p < 7; ++p)
        if (whole == kPositions[p]) rec.util_flags[p] = 'Y';
    rec.util_other_on = static_cast<std::int16_t>(whole);
    rec.util = util;
    rec.column_headings = 0;
    rec.linear_rows = 1;

    const std::uint16_t st = s.sinfo_stand_flags, spf = s.sinfo_species_flags;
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

    log.Flush();
    return result;
}
