// Limits, defaults and warnings: the database limits of the stand's
// densities pulled over all its species, the repressed-pine rule, default
// planting-stock heights, the pre-commercial reference height and age, the
// height a commercial thinning is modelled at, and the warning texts.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "aktext.h"
#include "engine_internal.h"
#include "standsim.h"
#include "units.h"

using namespace standsim;

namespace {

// A limit applied as the run expects it: a value above the largest becomes
// the largest cut to a whole number; otherwise a value below the smallest
// becomes the smallest cut to a whole number, unless 0 is kept.
float HoldWithin(float value, float max, float min, bool keepZero) {
    // Max is tested first, so a value above max ends at trunc(max) even when min is larger.
    // Example: max 2500.7 and value 3000 give 2500; min 400.2 and value 300 give 400; value 0 with
    // keepZero stays 0.
    if (value > max) return std::trunc(max);
    if (value < min && !(keepZero && value == 0.0f)) return std::trunc(min);
    return value;
}

// Appends a number with one decimal in the C locale's form.
// cp1252: not in a record: the message text its caller shows
char* PutText(char* out, char* end, const char* text) {
    while (*text && out < end) *out++ = *text++;
    // Copies until the text ends or out reaches end and writes no terminator; callers set end one
    // byte short of the buffer and close it themselves.
    return out;
}

}  // namespace

namespace standsim {

// Starts with the stored height as used and the place left at its default. Only a one-species
// stand with a positive height and a positive thinning amount, whose database gives three positive
// heights, can have the height moved; a height equal to one of the three is kept as it is.
ThinningHeightPlace PlaceThinningHeight(const InRcd& in) {
    ThinningHeightPlace place;
    const float ct = in.CTHt;
    place.used = ct;
    // The negated tests also turn away NaN values.
    if (SpeciesCount(in) != 1 || !(ct > 0.0f) || !(in.CTrt > 0.0f)) return place;
    const SPECIES_DESC& sp = in.species[0];
    float heights[3] = {0.0f, 0.0f, 0.0f};
    SpeciesDatabase().GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, heights);
    for (float h : heights) {
        if (!(h > 0.0f)) return place;  // the database names no thinning heights
    }
    // Sorted so that lowest and highest are the ends, whatever order the database returns them in.
    std::sort(std::begin(heights), std::end(heights));
    place.lowest = heights[0];
    place.highest = heights[2];
    for (float h : heights) {
        if (h == ct) return place;
    }
    // Outside the heights by its side alone: a distance to a height far
    // away (5e8 m, infinity) is the same float for every height.
    if (ct < heights[0]) {
        place.used = heights[0];
        place.where = ThinningHeightPlace::Below;
    } else if (ct > heights[2]) {
        place.used = heights[2];
        place.where = ThinningHeightPlace::Above;
    } else {
        // Between two heights the nearer is used, the lower on a tie. Example: heights 10, 15, 20
        // and ct 12 give below 10 and above 15; 15 - 12 = 3 is not less than 12 - 10 = 2, so 10 is
        // used.
        const double below = ct < heights[1] ? heights[0] : heights[1];
        const double above = ct < heights[1] ? heights[1] : heights[2];
        place.used = static_cast<float>(above - ct < ct - below ? above : below);
        place.where = ThinningHeightPlace::Between;
    }
    return place;
}

float DatabaseThinningHeight(const InRcd& in) { return PlaceThinningHeight(in).used; }

}  // namespace standsim

// Clamps the site index into the database's bounds; because min is applied last, it wins if the
// database gives a max below min.
void Adjust_SI(SPECIES_DESC* species, char regen) {
    if (!species) return;
    float min = 0.0f, max = 0.0f;
    SpeciesDatabase().GetSiteBounds(species->SCd, &species->options, regen, &min, &max);
    float si = species->site_index;
    if (si > max) si = max;
    if (si < min) si = min;
    species->site_index = si;
}

// Answers 1 only for a single natural ('N') stand whose code PrefixNoCase matches to PLI and whose
// density reaches 13825.
int IsRepressed(short numSpecies, const char* code, float density, char regen) {
    return numSpecies == 1 && regen == 'N' && code && PrefixNoCase(code, "PLI") && density >= 13825.0f ? 1 : 0;
}

// With v = 100 / sqrt(density): density 10000 gives v 1.0, at or above the cut-off, so 1. Density
// 40000 gives v 0.5, so 0.2914 + 0.7522 - 0.0856 ≈ 0.958; denser stands get smaller values.
float CalcRelativeSI(float density) {
    // No density (or a nonsensical one) is not a repressed stand.
    if (!(density > 0.0f)) return 1.0f;
    const float v = 100.0f / std::sqrt(density);
    if (v >= 0.8505f) return 1.0f;
    return 0.5827f * v + 0.7522f - 0.3425f * v * v;
}

// The stand's range is the tightest over its species: the smallest maximum and the largest
// minimum, both seeded from species 0. Example: maxima 3000 and 2500 give 2500. With no record or
// no species both are 0; either output pointer may be null.
void GetStandEstLimits(const InRcd* rec, float* max, float* min) {
    float standMax = 0.0f, standMin = 0.0f;
    if (rec) {
        const int n = SpeciesCount(*rec);
        for (int s = 0; s < n; ++s) {
            const SPECIES_DESC& sp = rec->species[s];
            float mx = 0.0f, mn = 0.0f;
            SpeciesDatabase().GetEstLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, &mx, &mn);
            if (s == 0 || mx < standMax) standMax = mx;
            if (s == 0 || mn > standMin) standMin = mn;
        }
    }
    if (max) *max = standMax;
    if (min) *min = standMin;
}

// Same pull as GetStandEstLimits, for the pre-commercial limits looked up at density est; an est
// of 0 stands for the record's own Est.
void GetStandTrtLimits(const InRcd* rec, float* max, float* min, float est) {
    float standMax = 0.0f, standMin = 0.0f;
    if (rec) {
        if (est == 0.0f) est = rec->Est;
        const int n = SpeciesCount(*rec);
        for (int s = 0; s < n; ++s) {
            const SPECIES_DESC& sp = rec->species[s];
            float mx = 0.0f, mn = 0.0f;
            SpeciesDatabase().GetTrtLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, est, &mx, &mn);
            if (s == 0 || mx < standMax) standMax = mx;
            if (s == 0 || mn > standMin) standMin = mn;
        }
    }
    if (max) *max = standMax;
    if (min) *min = standMin;
}

// Pulls the densities inside the database limits in order. Est comes first, since the Trt limits
// are read at the stored Est. Trt is clamped only when set and gets no zero exemption. Then, for
// one species with a commercial thinning, the thinning height and amount follow; any other stand
// loses its commercial thinning.
void UpdateEstTrt(Document_Output_Tables* rec) {
    if (!rec) return;
    InRcd& in = rec->input;
    float max = 0.0f, min = 0.0f;

    GetStandEstLimits(&in, &max, &min);
    in.Est = HoldWithin(in.Est, max, min, true);

    if (in.Trt > 0.0f) {
        GetStandTrtLimits(&in, &max, &min, 0.0f);
        in.Trt = HoldWithin(in.Trt, max, min, false);
    }

    if (SpeciesCount(in) == 1 && in.CTrt > 0.0f) {
        SPECIES_DESC& sp = in.species[0];
        float heights[3] = {0.0f, 0.0f, 0.0f};
        SpeciesDatabase().GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, heights);
        // A height that is none of the three is reset to the first in the database's order, and
        // its stand age is recomputed from it with species 0's regeneration delay and planted
        // shift.
        if (in.CTHt != heights[0] && in.CTHt != heights[1] && in.CTHt != heights[2]) {
            in.CTHt = heights[0];
            float a = 0.0f;
            ST_calcAge(rec, 0, in.CTHt, 0, 1, &a);
            in.ct_age = a - PlantedShift(rec, 0) + sp.regen_delay;
        }
        // The amount limits are read at the Est and Trt just clamped and at heights[0].
        SpeciesDatabase().GetCTLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, in.Est, in.Trt, heights[0], &max,
                                      &min);
        in.CTrt = HoldWithin(in.CTrt, max, min, true);
        // A thinning amount clamped to 0 also clears the thinning height.
        if (in.CTrt == 0.0f) in.CTHt = 0.0f;
    } else {
        in.CTHt = 0.0f;
        in.CTrt = 0.0f;
    }
}

// Each entry that PrefixCase matches overwrites the result, so table order decides among matches;
// a null or unmatched code gives 0.
float GetDefaultStockHeight(const char* code) {
    struct Entry {
        const char* code;
        float height;
    };
    static const Entry kTable[] = {
        {"FDC", 0.30f}, {"DR", 0.21f},  {"FDI", 0.21f}, {"CWC", 0.27f}, {"AT", 0.21f}, {"CWI", 0.27f}, {"HWC", 0.22f},
        {"EP", 0.21f},  {"HWI", 0.22f}, {"SS", 0.26f},  {"PLI", 0.13f}, {"CW", 0.27f}, {"SW", 0.21f},
    };
    float result = 0.0f;
    if (!code) return result;
    for (const Entry& e : kTable) {
        if (PrefixCase(code, e.code)) result = e.height;  // a later match wins
    }
    return result;
}

// Takes the largest reference height over the species. -1 marks no record or no species, and
// reference heights not above 0 leave 0.
float GetLowPCTHt(const InRcd* rec) {
    if (!rec) return -1.0f;
    const int n = SpeciesCount(*rec);
    if (n == 0) return -1.0f;
    float h = 0.0f;
    for (int s = 0; s < n; ++s) {
        const float hs = PctReferenceHeight(rec->species[s].code);
        if (hs > h) h = hs;
    }
    return h;
}

// Takes the oldest age at which any species reaches its own reference height. It is then put on
// the stand scale with species 0's delay and shift only, whichever species gave it. No record or
// no species gives 0.
float GetLowPCTAge(const Document_Output_Tables* rec) {
    if (!rec) return 0.0f;
    const int n = SpeciesCount(rec->input);
    if (n == 0) return 0.0f;
    float age = 0.0f;
    for (int s = 0; s < n; ++s) {
        float a = 0.0f;
        ST_calcAge(rec, static_cast<short>(s), PctReferenceHeight(rec->input.species[s].code), 0, 1, &a);
        if (s == 0 || a > age) age = a;
    }
    return age + rec->input.species[0].regen_delay - PlantedShift(rec, 0);
}

// Coast prefixes, threshold 35, are tried before interior ones, threshold 20. The answer is 1
// above the threshold and 2 below it. It is 0 at the threshold, for an unlisted code or for null.
// Example: FDC at 40 gives 1, PLI at 15 gives 2.
short GetLogWarning(const char* code, int siteIndex) {
    if (!code) return 0;
    static const char* const kCoast[] = {"FDC", "HWC", "HWI", "SS", "BA", "HM"};
    static const char* const kInterior[] = {"PLI", "SW", "FDI", "PW", "PY", "LW", "SE", "BL"};
    int threshold = -1;
    for (const char* p : kCoast) {
        if (PrefixCase(code, p)) threshold = 35;
    }
    if (threshold < 0) {
        for (const char* p : kInterior) {
            if (PrefixCase(code, p)) threshold = 20;
        }
    }
    if (threshold < 0) return 0;
    if (siteIndex > threshold) return 1;
    if (siteIndex < threshold) return 2;
    return 0;
}

char* GetCTOverFlowError(char* buf, const Document_Output_Tables* rec) {
    if (!buf) return buf;
    buf[0] = '\0';
    if (!rec) return buf;
    const SPECIES_DESC& sp0 = rec->input.species[0];
    // Top height at 300 plus species 0's regeneration delay less its planted shift; both heights
    // are turned into feet unless Metric is set.
    const float age = 300.0f + sp0.regen_delay - PlantedShift(rec, 0);
    float top = ST_calcHeight(rec, 0, age, 0, 1);
    float ct = rec->input.CTHt;
    top = units::TimesInImperial(top, units::kMToFtF, Metric != 0);
    ct = units::TimesInImperial(ct, units::kMToFtF, Metric != 0);
    const char* unit = Metric != 0 ? "m" : "ft";
    char* out = buf;
    // The byte past end is kept for the terminator written below; longer text is cut.
    char* end = buf + STANDSIM_CT_OVERFLOW_TEXT_SIZE - 1;
    out = PutText(out, end, "           Commercial thinning height of ");
    out = PutText(out, end, appkit::StatedFigure("%.1f", ct).c_str());
    out = PutText(out, end, unit);
    out = PutText(out, end, " exceeds height at maximum age in database (");
    out = PutText(out, end, appkit::FigureApartFrom(top, ct).c_str());
    out = PutText(out, end, unit);
    out = PutText(out, end, ")");
    *out = '\0';
    return buf;
}

char* GetCTHeightMovedWarning(char* buf, const Document_Output_Tables* rec) {
    if (!buf) return buf;
    buf[0] = '\0';
    if (!rec) return buf;
    const ThinningHeightPlace place = PlaceThinningHeight(rec->input);
    // A kept height needs no warning, so buf is returned empty.
    if (place.where == ThinningHeightPlace::Kept) return buf;
    const bool metric = Metric != 0;
    auto shown = [metric](float m) { return units::TimesInImperial(m, units::kMToFtF, metric); };
    // The height used as the tables and the description say it (to a
    // tenth), the stored one apart from it; the database's other end of its
    // range in the same way.
    const float stored = shown(rec->input.CTHt);
    const appkit::FiguresApart heights = appkit::FiguresApartInTenths(stored, shown(place.used));
    // The end equal to the used height reuses the text already formatted for it, so the two read
    // alike. Another end is formatted apart from the stored height when heights.tenths is set,
    // else to one decimal.
    auto rangeEnd = [&](float m) {
        if (m == place.used) return heights.other;
        return heights.tenths ? appkit::FigureApartFrom(shown(m), stored) : appkit::StatedFigure("%.1f", shown(m));
    };
    const char* unit = metric ? "m" : "ft";
    char* out = buf;
    char* end = buf + STANDSIM_CT_MOVED_TEXT_SIZE - 1;
    out = PutText(out, end, "Commercial thinning height of ");
    out = PutText(out, end, heights.value.c_str());
    out = PutText(out, end, unit);
    // Between names only the used height; Below and Above also give the database's range, lowest
    // to highest.
    if (place.where == ThinningHeightPlace::Between) {
        out = PutText(out, end,
                      " lies between the database's thinning heights; the thinning is modelled at the nearest, ");
    } else {
        const bool below = place.where == ThinningHeightPlace::Below;
        out = PutText(out, end, below ? " lies below" : " lies above");
        out = PutText(out, end, " the database's thinning heights (");
        out = PutText(out, end, rangeEnd(place.lowest).c_str());
        out = PutText(out, end, unit);
        out = PutText(out, end, " to ");
        out = PutText(out, end, rangeEnd(place.highest).c_str());
        out = PutText(out, end, unit);
        out = PutText(
            out, end,
            below ? "); the thinning is modelled at the lowest, " : "); the thinning is modelled at the highest, ");
    }
    out = PutText(out, end, heights.other.c_str());
    out = PutText(out, end, unit);
    *out = '\0';
    return buf;
}
