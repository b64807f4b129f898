// Display formats of the planner: the number patterns "0", "0.0", "0.00",
// "0.000", "0.0#", "0.00#", "#,##0", "#,##0.0", "#,##0.00", "$0", "$0.00",
// "$#,##0", "$#,##0.00", "0%", "0.0%" and the date forms. Always C locale:
// "." as decimal point and "," as thousands separator.
//
// Display rounding is not money rounding: a displayed number is rounded
// half away from zero on its decimal digits (a double is first taken to 15
// significant digits, so 1.005 shows as "1.01"), whereas money assignments
// round halves to even.
#pragma once

#include <string>
#include <string_view>

#include "bkf_types.h"

namespace bkf {

// Pattern grammar: optional "$", an integer part of '#', '0' and ',' (a ','
// switches on thousands grouping; the number of '0' is the least number of
// integer digits), optionally "." followed by '0's (always shown) and '#'s
// (shown when not zero), optionally "%" (the value is shown times 100).
// A negative value is shown with a leading "-" in front of everything,
// "-$1,234"; a value that rounds to zero is shown without sign.
std::string formatNumber(double value, std::string_view pattern);
std::string formatMoney(Money value, std::string_view pattern);

// The figures a pattern with `decimals` decimals (0 to 4) shows, worked in
// numbers: what a box showing the figure holds when it is read back.
// A double is taken as formatNumber takes it (to 15 significant digits,
// halves to even, then half away from zero to the decimals); a figure that
// is no finite number, or shows beyond the range of money, gives 0 (as the
// money reader gives for its text).
Money shownAsMoney(double value, int decimals);
// Money rounded half away from zero to `decimals` decimals on its exact
// decimal, as formatMoney shows it.
Money shownMoney(Money value, int decimals);

// A figure held as a 32-bit float (an area, a VAF) as an entry shows it:
// the shortest text without exponent that reads back as the same float,
// with at least minDecimals decimals ("12.0", "12.34567", "0.05"). A box
// that shows it and is read back (a Done with no change) keeps the figure.
std::string floatText(float value, int minDecimals);

// Full month name, day and four-digit year: "May 5, 2007".
std::string formatLongDate(double oleDate);
// The short date form of the program: "2007-05-05".
std::string formatShortDate(double oleDate);
// General date: short date and time "2007-05-05 14:03:09"; only the date
// when the time is midnight, only the time when the date part is 0.
std::string formatGeneralDate(double oleDate);

}  // namespace bkf
