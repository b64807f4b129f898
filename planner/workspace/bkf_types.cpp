/*
 * Converts between the planner's stored values and what users see and type. Amounts become
 * fixed-point Money by rounding halves to even and saturating at the ends of the range. OLE
 * Automation dates are built from and split into calendar fields, going through a day count from
 * 1970-01-01. Windows-1252 file texts are trimmed and shown in UTF-8. Typed UTF-8 is checked or
 * stored through fileTextFromTyped, and a text left as shown keeps its stored bytes.
 */
#include "bkf_types.h"

#include <algorithm>

#include "aktext.h"

#include <cfenv>
#include <ctime>
#include <limits>

namespace bkf {

// Ties go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
double roundHalfEven(double x) {
    // nearbyint rounds in the current mode; the program never changes it
    // from round-to-nearest-even, but say so explicitly.
    if (std::fegetround() != FE_TONEAREST) {
        double r = std::round(x);
        // The fallback halves the value, rounds and doubles it on an exact tie: 3.5 gives 2 x
        // round(1.75) = 4, and 2.5 gives 2 x round(1.25) = 2.
        if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
        return r;
    }
    return std::nearbyint(x);
}

Money Money::fromDouble(double amount) {
    if (std::isnan(amount)) return Money();
    // The amount is scaled to ten-thousandths before rounding, so 1.5 becomes raw 15000 and a NaN
    // has already returned the zero amount.
    double scaled = roundHalfEven(amount * static_cast<double>(kScale));
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double lim = 9223372036854775808.0;
    if (scaled >= lim) return fromRaw(std::numeric_limits<int64_t>::max());
    // -2^63 itself is INT64_MIN and converts exactly, so only values below it saturate.
    if (scaled < -lim) return fromRaw(std::numeric_limits<int64_t>::min());
    return fromRaw(static_cast<int64_t>(scaled));
}

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting the year from March puts 29 February at its end, so leap days never shift the
    // day-of-year formula; January and February belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // This is the inverse of daysFromCivil; day 0 comes back as 1970-01-01.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
// The day number of the OLE epoch relative to 1970, subtracted and added so that the epoch is OLE
// day 0.
const int64_t kOleEpoch = daysFromCivil(1899, 12, 30);
}  // namespace

double oleFromCivil(const CivilDateTime& t) {
    int64_t days = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) - kOleEpoch;
    // The time of day as a fraction of 86,400 seconds: 12:00:00 gives 0.5, so 31 Dec 1899 12:00 is
    // 1.5.
    double frac = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
    // Before the epoch the integer part counts backwards and the fraction
    // forwards: 29 Dec 1899 06:00 is -1.25.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

CivilDateTime civilFromOle(double ole) {
    CivilDateTime t;
    // Non-finite or far-out values return the default fields, the epoch at midnight, instead of
    // overflowing the day arithmetic.
    if (!std::isfinite(ole) || std::fabs(ole) > 3.0e6) return t;
    double whole = std::trunc(ole);
    double frac = std::fabs(ole - whole);
    long secs = std::lround(frac * 86400.0);
    int64_t days = static_cast<int64_t>(whole);
    // A fraction that rounds up to a whole day (23:59:59.6) carries into the next day away from
    // zero, so the clock reads 00:00:00 rather than 24:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        days += ole >= 0 ? 1 : -1;
    }
    civilFromDays(days + kOleEpoch, t.year, t.month, t.day);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
}

double oleNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // struct tm counts years from 1900 and months from 0, hence the offsets.
    return oleFromCivil({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// A text starting with NUL is a never-assigned field, so it shows empty; otherwise only blanks are
// trimmed, so "  AB " gives "AB" and tabs stay.
std::string TrimFixStr(std::string_view s) {
    if (s.empty() || s.front() == '\0') return {};
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

namespace {
// The five byte values Windows-1252 leaves undefined: the shared conversion
// passes them through as C1 controls; the planner shows them as '?'.
std::string undefinedToQuestionMark(std::string s) {
    for (char& ch : s)
        if (appkit::undefinedInCp1252(static_cast<unsigned char>(ch))) ch = '?';
    return s;
}
}  // namespace

// The undefined bytes are replaced before the shared conversion, so they appear as '?' rather than
// as control characters.
std::string utf8FromCp1252(std::string_view s) { return appkit::cp1252ToUtf8(undefinedToQuestionMark(std::string(s))); }

// The one-or-many-lines choice is mapped onto appkit's own enum; the text and refusal are moved
// out of the appkit result.
FileText fileTextFromTyped(std::string_view utf8, std::size_t limit, TextLines lines) {
    appkit::TypedCp1252 t = appkit::cp1252FromTyped(
        utf8, "the project file", limit, lines == TextLines::One ? appkit::TypedLines::One : appkit::TypedLines::Many);
    return FileText{std::move(t.text), std::move(t.refusal)};
}

namespace {
// An unedited field compares equal in either its trimmed or its whole shown form. The caller then
// skips conversion, so stored blanks and any undefined bytes that show as '?' survive unchanged.
bool leftAsShown(const std::string& field, const std::string& utf8) {
    return utf8 == utf8FromCp1252(TrimFixStr(field)) || utf8 == utf8FromCp1252(field);
}
}  // namespace

std::string typedTextProblem(const std::string& field, const std::string& utf8, TextLines lines) {
    if (leftAsShown(field, utf8)) return {};
    // The typed text is trimmed before checking, and the limit is the 16-bit counted-text maximum.
    return fileTextFromTyped(TrimFixStr(utf8), kCountedTextMax, lines).refusal;
}

std::string storeTypedText(std::string& field, const std::string& utf8, TextLines lines) {
    if (leftAsShown(field, utf8)) return {};
    const FileText t = fileTextFromTyped(TrimFixStr(utf8), kCountedTextMax, lines);
    // On refusal the field is not touched, and the reason is returned.
    if (!t.text) return t.refusal;
    // The field takes exactly the converted bytes of the trimmed text, with no padding, because a
    // counted text has no fixed width.
    field = t.text->bytes();
    return {};
}

}  // namespace bkf
