// Number and text formatting of the table formatter: a checked subset of
// printf formats, written without the C library's locale so that a value
// reads the same whatever locale the program runs in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace custom_detail {

struct FormatSpec {
    bool valid = false;
    std::string prefix;  // literal text before the conversion
    std::string suffix;  // literal text after it
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;  // -1: none given
    char conv = 'f';     // f F e E g G s d i
};

// "%%5.1f" -> "%5.1f": every doubled percent sign becomes one.
std::string UndoublePercent(const std::string& doubled);
// Parses a real (undoubled) format with exactly one conversion.  Widths and
// precisions above 64 and '*' are refused (valid == false).
FormatSpec ParseFormat(const std::string& real);
// Formats a number as printf would in the C locale.
std::string FormatNumber(const FormatSpec& spec, double value);
// Formats a text (%s); a number format gets the text unchanged.
std::string FormatText(const FormatSpec& spec, const std::string& text);
// The same two, appended to `out` (the table writer's way: no temporaries).
void AppendNumber(std::string& out, const FormatSpec& spec, double value);
void AppendText(std::string& out, const FormatSpec& spec, std::string_view text);
// Fixed notation of `a` (0 <= a < 2^31) with `decimals` decimals (0 to 8)
// into `out`, as printf's "%.*f" gives it: the exact value rounded half to
// even. False, writing nothing, outside those bounds.
bool FixedDigits(double a, int decimals, char* out, size_t& n);
// Rebuilds the format with another precision (and a width moved by the
// same number of characters).
FormatSpec WithPrecision(const FormatSpec& spec, int precision);

}  // namespace custom_detail
