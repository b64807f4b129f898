// The harvest summary table and its row dialog's logic.
#include "harvest_model.h"

#include <cstring>

#include "aktext.h"
#include "custom.h"
#include "standsim.h"
#include "units.h"

using appkit::cfmt;

namespace {

// A harvest row's label in each unit system, indexed by the row within its block of nine.
struct RowLabel {
    const char* metric;
    const char* imperial;  // null: the metric label
    int section;           // 0 thinning, 1 max MAI, 2 max SV, 3 sensitivity
};

// Rows 0-8 (20-28 repeat them), 40 and 50-59.
const RowLabel kUtilLabels[9] = {
    {"  Standing 0.0+", "  Standing 0.0+", 0},         {"  Harvest DBH 7.5+", "  Harvest DBH 2.9+", 0},
    {"  Close Util. 7.5+", "  Close Util. 2.9+", 0},   {"  Harvest DBH 12.5+", "  Harvest DBH 4.9+", 0},
    {"  Harvest DBH 17.5+", "  Harvest DBH 6.9+", 0},  {"  Harvest DBH 22.5+", "  Harvest DBH 8.9+", 0},
    {"  Harvest DBH 27.5+", "  Harvest DBH 10.8+", 0}, {"  Harvest DBH 32.5+", "  Harvest DBH 12.8+", 0},
    {"  Harvest DBH USER", "  Harvest DBH USER", 0},
};
// Label of the maximum site value row (row 40).
const char* const kSvLabel = "  Harvest DBH 12.5+";
// Labels of the sensitivity rows 50 to 59, in row order.
const char* const kSensLabels[10] = {
    "  Discount Rate +1%", "  Discount Rate -1%", "  Harvest Rev. +10%", "  Harvest Rev. -10%", "  Harvest Cost +10%",
    "  Harvest Cost -10%", "  Regen Cost +10%",   "  Regen Cost -10%",   "  PCT Cost +10%",     "  PCT Cost -10%",
};

// Indexed by SectionOf. The summary loop never reaches section 0.
const char* const kSectionTitles[4] = {
    "",
    "@Max Mean An Inc (MAI)                  Physical Rotation: max MAI",
    "@Max Site Value (SV)                    Economic Rotation: max SV",
    "Sensitivity Analysis (12.5+)            Economic Sensitivity",
};

// For example, row 23 is in section 1, row 40 in section 2 and row 55 in section 3.
int SectionOf(int row) {
    if (row < 20) return 0;
    if (row < 40) return 1;
    if (row == 40) return 2;
    return 3;
}

// A flag index out of range, such as the -1 that HarvestRowFlag gives for unknown rows, reads as
// not chosen. Only 'Y' counts as chosen.
bool Flag(const InRcd& in, int k) { return k >= 0 && k < NUM_HARVEST_ROW_FLAGS && in.harvest_row_flags[k] == 'Y'; }

// The diameter limit of thinning row r (0-8); row 2 is close utilisation
// at 7.5 cm.
float CtLimit(int r, float userCm) {
    // r must be 0 to 8. Row 8 takes the user's limit, and rows 1 and 2 share 7.5 cm.
    static const float kLimits[9] = {0.0f, 7.5f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f, 0.0f};
    return r == 8 ? userCm : kLimits[r];
}

float Cell(const Document_Output_Tables& rec, int row, int col) {
    // A missing table, a missing row or a row outside 0..OUTPUT_ROWS-1, such as -1, reads as 0.
    if (!rec.rows || row < 0 || row >= OUTPUT_ROWS || !rec.rows[row]) return 0.0f;
    return rec.rows[row][col];
}

float MerchAt(const Document_Output_Tables& rec, int row, int k) {
    if (!rec.merch_rows || row < 0 || row >= OUTPUT_ROWS || !rec.merch_rows[row]) return 0.0f;
    return rec.merch_rows[row][k];
}

// A missing series or an out-of-range row gives 0.
float EconAt(const float* series, int row) { return series && row >= 0 && row < ECON_RESULT_ROWS ? series[row] : 0.0f; }

// Shared by the writers. econ and jobs are the options; ct means the thinning section is shown; g
// means the 12.5+ maximum-MAI row or row 40 is chosen; s means any sensitivity row is chosen; r3
// is the flag of thinning row 3.
struct Ctx {
    Document_Output_Tables& rec;
    bool metric;
    std::string eol;
    bool econ = false, jobs = false, ct = false, g = false, s = false, r3 = false;
    std::string rule;
};

// Per-hectare and unit conversions of the display.
float PerArea(const Ctx& c, float v) { return units::OverInImperial(v, units::kHaToAcresF, c.metric); }
// (One factor, as the tables convert, so that a figure rounds as they show it.)
float VolPerArea(const Ctx& c, float v) { return units::TimesInImperial(v, units::kM3PerHaToFt3PerAcreF, c.metric); }

// Writes one line per chosen thinning row at the thinning's table row. Only row 3 (12.5+) carries
// revenue, cost and jobs, matching the r3 headings.
void WriteCtSection(std::ostream& out, const Ctx& c) {
    const InRcd& in = c.rec.input;
    if (in.column_headings) {
        out << "                       |           |               " << c.eol;
        out << "                       |GROVA  Top |";
        if (c.r3 && c.econ) out << "                                Harvest  Conversion";
        out << c.eol;
        out << "Commercial             | Age    Ht | #Trees    DBH      BA  Volume";
        if (c.r3) {
            if (c.econ) out << "  Revenue        Cost";
            if (c.jobs) out << "    JOBS";
        }
        out << c.eol;
        if (c.metric) {
            out << "Thinning Harvest       | (yr)  (m) |  (/ha)   (cm) (m2/ha) (m3/ha)";
            if (c.r3) {
                if (c.econ) out << "   ($/ha)      ($/ha)";
                if (c.jobs) out << " (PD/ha)";
            }
        } else {
            out << "Thinning Harvest       | (yr)   (ft)|    (a)   (in) (ft2/a) (ft3/a)";
            if (c.r3) {
                if (c.econ) out << "    ($/a)       ($/a)";
                if (c.jobs) out << "  (PD/a)";
            }
        }
        out << c.eol << c.rule << c.eol;
    }
    const Document_Output_Tables& rec = c.rec;
    // A thinning height beyond the tables leaves no removal row: nothing of
    // an earlier run is read.
    const int ct = rec.ct_height_overflow ? -1 : rec.ct_row;
    // Flag 27 is the user's limit row; when it is on, row 8 is labelled with that limit.
    const bool userOn = Flag(in, 27);
    for (int r = 0; r <= 8; ++r) {
        // Thinning rows use their own flag order. Row 2 (close utilisation) is flag 8, and rows 3
        // to 8 are flags 2 to 7.
        if (!Flag(in, HarvestRowFlag(r))) continue;
        const float limit = CtLimit(r, in.util);
        const float stems = Calc_StemCount(&rec, ct, limit);
        const float dbh = Calc_UtilDBH(&rec, ct, limit);
        const float ba = Calc_BasalArea(&rec, ct, limit);
        // Close utilisation: the merchantable volume 7.5+ of the row; the
        // user's limit: the row's volume there as the yield tables take it
        // (inside a class, the stand before less after, not the class's share).
        const float vol = r == 2   ? Cell(rec, ct, COL_MERCH_VOLUME_75)
                          : r == 8 ? MerchAt(rec, ct, MERCH_USER)
                                   : Calc_Volume(&rec, ct, limit);
        out << cfmt("%-22s  %5.1f %5.1f", HarvestRowLabel(r, c.metric, userOn, in.util).c_str(),
                    static_cast<double>(in.ct_age),
                    static_cast<double>(units::TimesInImperial(in.CTHt, units::kMToFtF, c.metric)));
        out << cfmt(" %7.0f", static_cast<double>(PerArea(c, stems)));
        out << cfmt(" %6.1f", static_cast<double>(units::TimesInImperial(dbh, units::kCmToInF, c.metric)));
        out << cfmt("%8.0f", static_cast<double>(
                                 units::TimesOverInImperial(ba, units::kM2ToFt2F, units::kHaToAcresF, c.metric)));
        out << cfmt(" %7.0f", static_cast<double>(VolPerArea(c, vol)));
        if (r == 3) {
            if (c.econ) {
                const EconomicResults* e = rec.economic_results;
                const float revenue = e ? EconAt(e->revenue, ct) : 0.0f;
                // Harvest cost is stored per unit volume, so it is multiplied by the row's 12.5+
                // volume.
                const float cost = e ? EconAt(e->harvest_cost, ct) * Calc_Volume(&rec, ct, 12.5f) : 0.0f;
                out << cfmt("%9.0f %11.0f", static_cast<double>(PerArea(c, revenue)),
                            static_cast<double>(PerArea(c, cost)));
            }
            if (c.jobs) {
                // The thinning's harvest and manufacturing jobs.
                const JobsResults* j = rec.jobs_results;
                // The jobs row index is range-checked like the other series.
                const float jobs = j && ct >= 0 && ct < JOBS_RESULT_ROWS ? j->series[JOBS_HARVEST][ct] : 0.0f;
                out << cfmt(" %7.1f", static_cast<double>(PerArea(c, jobs)));
            }
        }
        out << c.eol;
    }
    out << c.rule << c.eol << c.eol << c.eol;
}

// The value and NPV columns are printed when their economics is shown. When only the thinning
// section is on, blanks of the same widths (7 and 8) keep the volumes aligned with the thinning
// table's.
void WriteMainHeading(std::ostream& out, const Ctx& c) {
    const bool thinned = c.rec.input.CTrt > 0.0f;
    const bool valueCol = c.econ && (c.g || c.s);
    const bool npvCol = c.econ && c.g;
    out << "                       |           |               " << c.eol;
    out << "                       |GROVA  Top |       ";
    if (valueCol)
        out << "   Site";
    else if (c.ct)
        out << std::string(7, ' ');
    if (npvCol || c.ct) out << std::string(8, ' ');
    out << std::string(8, ' ');
    if (npvCol) out << "  Harvest  Conversion";
    out << c.eol;

    // The total-harvest label appears only when a commercial thinning rate is set, since totals
    // then include the thinning's volume.
    out << (thinned ? "Total Harvest          " : std::string(23, ' ')) << "| Age    Ht |   MAI ";
    if (valueCol)
        out << "  Value";
    else if (c.ct)
        out << std::string(7, ' ');
    if (npvCol)
        out << "     NPV";
    else if (c.ct)
        out << std::string(8, ' ');
    out << "  Volume";
    if (c.g) {
        if (c.econ) out << "  Revenue        Cost";
        if (c.jobs) out << "    JOBS";
    }
    out << c.eol;

    out << (thinned ? "(Final harv. + CT vol.)" : std::string(23, ' '));
    out << (c.metric ? "| (yr)  (m) |(m3/ha)" : "| (yr)  (ft)|(ft3/a)");
    if (valueCol)
        out << (c.metric ? " ($/ha)" : "  ($/a)");
    else if (c.ct)
        out << std::string(7, ' ');
    if (npvCol)
        out << (c.metric ? "  ($/ha)" : "   ($/a)");
    else if (c.ct)
        out << std::string(8, ' ');
    out << (c.metric ? " (m3/ha)" : " (ft3/a)");
    if (c.g) {
        if (c.econ) out << (c.metric ? "   ($/ha)      ($/ha)" : "    ($/a)       ($/a)");
        if (c.jobs) out << (c.metric ? " (PD/ha)" : "  (PD/a)");
    }
    out << c.eol << c.rule << c.eol;
}

struct RowValues {
    float age = 0, mai = 0, volume = 0, value = 0, npv = 0, revenue = 0, cost = 0, jobs = 0;
};

// Rows 20 to 28 come from the maximum-MAI arrays; only row 23 carries the economics summary. Row
// 40 is site value index 0, and rows 50 to 59 are indices 1 to 10 (row − 49).
RowValues ValuesOf(const Document_Output_Tables& rec, int row) {
    RowValues v;
    if (row >= 20 && row <= 28) {
        const int k = HarvestMaiIndex(row);
        v.age = rec.max_mai_age[k];
        v.mai = rec.max_mai[k];
        v.volume = rec.max_mai_volume[k];
        if (row == 23) {
            v.value = rec.summary_mai[0];
            v.npv = rec.summary_mai[1];
            v.revenue = rec.summary_mai[2];
            v.cost = rec.summary_mai[3];
            v.jobs = rec.summary_mai[4];
        }
    } else {
        const int k = row == 40 ? 0 : row - 49;
        v.age = rec.max_sv_age[k];
        v.value = rec.max_sv[k];
        v.volume = rec.max_sv_volume[k];
        v.mai = rec.max_sv_mai[k];
        if (row == 40) {
            v.npv = rec.summary_sv[0];
            v.revenue = rec.summary_sv[1];
            v.cost = rec.summary_sv[2];
            v.jobs = rec.summary_sv[3];
        }
    }
    return v;
}

void WriteRow(std::ostream& out, const Ctx& c, int row, const HarvestQueries& q) {
    const InRcd& in = c.rec.input;
    const RowValues v = ValuesOf(c.rec, row);
    // Only rows 23 and 40 show NPV, revenue, cost and jobs; sensitivity rows show only their
    // value.
    const bool h = row == 23 || row == 40;
    const bool sens = row >= 50;
    // Height at the row's age comes from the injected query; without one it is 0.
    const float height = q.height_at ? q.height_at(&c.rec, v.age) : 0.0f;
    out << cfmt("%-22s  %5.1f %5.1f   %5.2f", HarvestRowLabel(row, c.metric, Flag(in, 27), in.util).c_str(),
                static_cast<double>(v.age),
                static_cast<double>(units::TimesInImperial(height, units::kMToFtF, c.metric)),
                static_cast<double>(VolPerArea(c, v.mai)));
    // Blanks in place of absent figures keep the columns under WriteMainHeading's headings.
    if (c.econ && (h || sens))
        out << cfmt(" %6.0f", static_cast<double>(PerArea(c, v.value)));
    else if ((c.econ && (c.g || c.s)) || c.ct)
        out << std::string(7, ' ');
    if (c.econ && h)
        out << cfmt("  %6.0f", static_cast<double>(PerArea(c, v.npv)));
    else if ((c.econ && c.g) || c.ct)
        out << std::string(8, ' ');
    out << cfmt(" %7.0f", static_cast<double>(VolPerArea(c, v.volume)));
    if (c.econ && h)
        out << cfmt("%9.0f %11.0f", static_cast<double>(PerArea(c, v.revenue)),
                    static_cast<double>(PerArea(c, v.cost)));
    if (c.jobs && h) out << cfmt(" %7.1f", static_cast<double>(PerArea(c, v.jobs)));
    out << c.eol;
}

}  // namespace

// Maps a row to its flag index, within blocks of nine at 0 and 20. For example, row 22 is flag 28,
// row 23 is flag 22 and row 28 is flag 27. Rows 40 and 50 to 59 are their own flags; any other row
// gives -1.
int HarvestRowFlag(int row) {
    if ((row >= 0 && row <= 8) || (row >= 20 && row <= 28)) {
        const int base = row < 20 ? 0 : 20;
        const int k = row - base;
        return base + (k < 2 ? k : k == 2 ? 8 : k - 1);
    }
    if (row == 40 || (row >= 50 && row <= 59)) return row;
    return -1;
}

// The maximum-MAI slot of rows 20 to 28, with close utilisation (row 22) in slot 7; other rows
// give -1.
int HarvestMaiIndex(int row) {
    static const int kIndex[9] = {0, 1, 7, 2, 3, 4, 5, 6, 8};
    return row >= 20 && row <= 28 ? kIndex[row - 20] : -1;
}

std::string HarvestRowLabel(int row, bool metric, bool userOn, float userCm) {
    if ((row >= 0 && row <= 8) || (row >= 20 && row <= 28)) {
        // Rows 8 and 28 both give k 8, the user's limit. When that row is on, its label shows the
        // limit converted for display.
        const int k = row % 20;
        if (k == 8 && userOn)
            return cfmt("  Harvest DBH %.1f+",
                        static_cast<double>(units::TimesInImperial(userCm, units::kCmToInF, metric)));
        return metric ? kUtilLabels[k].metric : kUtilLabels[k].imperial;
    }
    if (row == 40) return kSvLabel;
    if (row >= 50 && row <= 59) return kSensLabels[row - 50];
    // Unknown rows get an empty label.
    return {};
}

// Copies the stand's utilisation choices into the summary's flags: flags 20 to 26, then flag 28
// for close utilisation and flag 27 for the user's limit.
void RefreshHarvestFlags(InRcd& in) {
    for (int k = 0; k < 7; ++k) in.harvest_row_flags[20 + k] = in.util_flags[k];
    in.harvest_row_flags[28] = in.util_flags[7];
    in.harvest_row_flags[27] = in.util_other_on ? 'Y' : 'N';
}

HarvestQueries HarvestQueries::Engine() {
    return {[](const Document_Output_Tables* rec, float age) { return ST_calcHeight_Stand(rec, age, 0, 1); }};
}

HarvestShown WriteHarvestSummary(std::ostream& out, Document_Output_Tables& rec, bool metric, const char* lineEnd,
                                 bool withTitle, const HarvestQueries& queries) {
    InRcd& in = rec.input;
    // A null line end defaults to CR LF.
    Ctx c{rec, metric, lineEnd ? lineEnd : "\r\n", false, false, false, false, false, false, {}};
    // What the summary shows: the rows chosen, economics and jobs.
    RefreshHarvestFlags(in);
    c.econ = (in.harvest_options & HARVEST_INCLUDE_ECONOMICS) != 0;
    c.jobs = (in.harvest_options & HARVEST_INCLUDE_JOBS) != 0;
    bool anyCt = false;
    // The thinning section needs a thinning rate and at least one chosen thinning row among flags
    // 0 to 8.
    for (int k = 0; k <= 8; ++k) anyCt = anyCt || Flag(in, k);
    c.ct = in.CTrt > 0.0f && anyCt;
    c.g = Flag(in, 22) || Flag(in, 40);
    for (int k = 50; k <= 59; ++k) c.s = c.s || Flag(in, k);
    c.r3 = Flag(in, 2);
    // The rule as wide as the columns shown.
    c.rule = std::string(c.econ && c.jobs ? 95 : c.econ ? 86 : c.jobs ? 78 : 69, '-');
    if (withTitle) out << c.rule << c.eol << "                 HARVEST SUMMARY" << c.eol << c.eol;
    if (c.ct) WriteCtSection(out, c);
    if (in.column_headings) WriteMainHeading(out, c);
    // The rows chosen, each section under its title.
    bool started[4] = {};
    auto consider = [&](int row) {
        // The PCT cost rows are cleared in the record itself when there is no PCT treatment, so
        // the change outlasts this write.
        if (row == 58 || row == 59) {
            if (in.Trt == 0.0f) in.harvest_row_flags[row] = 'N';
        }
        if (!Flag(in, HarvestRowFlag(row))) return;
        // Site value and sensitivity rows need economics.
        if (row >= 40 && !c.econ) return;
        const int section = SectionOf(row);
        // A section's title is written once, before its first chosen row.
        if (!started[section]) {
            out << c.eol << kSectionTitles[section] << c.eol;
            started[section] = true;
        }
        WriteRow(out, c, row, queries);
    };
    for (int row = 20; row <= 28; ++row) consider(row);
    consider(40);
    // Rows are written in this fixed order, whatever order they were flagged in.
    for (int row = 50; row <= 59; ++row) consider(row);
    if (in.column_headings) out << c.rule << c.eol;
    out << c.eol;
    // Tells the caller which optional columns were written.
    return {c.econ, c.jobs};
}

// --- the row dialog ----------------------------------------------------------------

std::string AIRowCaption(int i, bool metric) {
    // Captions index 0 to 6 are diameter levels, and 7 is close utilisation.
    static const float kLevels[7] = {0.0f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f};
    if (i == 7)
        return cfmt("Close Utilization %.1f",
                    static_cast<double>(units::TimesInImperial(7.5f, units::kCmToInF, metric)));
    if (i < 0 || i > 6) return {};
    const float d = kLevels[i];
    // Levels below 12.5 cm read "Total Standing"; metric index 1 gives "Total Standing 7.5".
    return cfmt("%s %.1f", d < 12.5f ? "Total Standing" : "Merchantable",
                static_cast<double>(units::TimesInImperial(d, units::kCmToInF, metric)));
}

AIDialogState AIDialogStart(const InRcd& record, bool metric) {
    // Works on a copy, so opening the dialog does not change the record.
    InRcd in = record;
    // The rows as stored, the utilisation rows following the stand's.
    RefreshHarvestFlags(in);
    AIDialogState s;
    // A row counts as chosen unless its flag is exactly 'N', unlike Flag, which needs 'Y'.
    for (int k = 0; k < 9; ++k) s.rows[k] = in.harvest_row_flags[20 + k] != 'N';
    s.saved[0] = in.harvest_row_flags[40] == 'Y';
    for (int k = 0; k < 10; ++k) s.saved[1 + k] = in.harvest_row_flags[50 + k] == 'Y';
    // The economics rows shown as saved, the user's limit, the options.
    s.economicRotation = s.saved[0];
    for (int k = 0; k < 10; ++k) s.sensitivity[k] = s.saved[1 + k];
    s.userText = UtilLimitText(in.util, metric);
    s.economics = (in.harvest_options & HARVEST_INCLUDE_ECONOMICS) != 0;
    s.jobs = (in.harvest_options & HARVEST_INCLUDE_JOBS) != 0;
    // With economics on, this copies saved into shown. With economics off, it saves the shown rows
    // and clears them.
    AIToggleEconomics(s, s.economics);
    s.pct = in.Trt != 0.0f;
    // The PCT cost sensitivity rows (8 and 9) are unavailable without a PCT treatment.
    if (!s.pct) s.sensitivity[8] = s.sensitivity[9] = false;
    return s;
}

// Turning economics off keeps the choices in saved, and turning it on restores them, so a round
// trip loses nothing.
void AIToggleEconomics(AIDialogState& s, bool on) {
    if (on) {
        s.economicRotation = s.saved[0];
        for (int k = 0; k < 10; ++k) s.sensitivity[k] = s.saved[1 + k];
    } else {
        s.saved[0] = s.economicRotation;
        for (int k = 0; k < 10; ++k) s.saved[1 + k] = s.sensitivity[k];
        s.economicRotation = false;
        for (bool& b : s.sensitivity) b = false;
    }
}

AIDialogResult AIDialogApply(const AIDialogState& s, bool metric, InRcd& in) {
    AIDialogResult r;
    // At least one row must be chosen.
    bool any = s.economicRotation;
    for (bool b : s.rows) any = any || b;
    for (bool b : s.sensitivity) any = any || b;
    if (!any) {
        r.message = kAINoRowText;
        return r;
    }
    // The user's limit (checked before anything is stored).
    float limitCm = in.util;
    if (s.rows[7]) {
        const UtilLimitResult limit = TakeUtilLimit(s.userText, metric, s.userEdited, in.util);
        if (!limit.ok) {
            r.message = limit.message;
            return r;
        }
        limitCm = limit.limit_cm;
    }
    // The rows chosen.
    char* f = in.harvest_row_flags;
    for (int k = 0; k < 9; ++k) f[20 + k] = s.rows[k] ? 'Y' : 'N';
    // The thinning rows mirror the summary's utilisation rows.
    for (int k = 0; k < 9; ++k) f[k] = f[20 + k];
    f[40] = s.economicRotation ? 'Y' : 'N';
    for (int k = 0; k < 10; ++k) f[50 + k] = s.sensitivity[k] ? 'Y' : 'N';
    // The options; without economics the economics rows keep what was
    // saved.
    uint16_t options = 0;
    if (s.economics) {
        options |= HARVEST_INCLUDE_ECONOMICS;
    } else {
        // Without economics, the hidden economics rows keep their saved choices.
        f[40] = s.saved[0] ? 'Y' : 'N';
        for (int k = 0; k < 10; ++k) f[50 + k] = s.saved[1 + k] ? 'Y' : 'N';
    }
    if (s.jobs) options |= HARVEST_INCLUDE_JOBS;
    // The options are replaced as a whole, so any other bits are cleared.
    in.harvest_options = options;
    // The stand's utilisation rows follow the summary's.
    for (int k = 0; k < 7; ++k) in.util_flags[k] = f[20 + k];
    in.util_flags[7] = f[28];
    in.util_other_on = s.rows[7] ? 1 : 0;
    // The limit is stored only when the user's row is on.
    if (s.rows[7]) in.util = limitCm;
    r.ok = true;
    return r;
}
