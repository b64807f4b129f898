// C-locale number formatting and parsing, and Windows-1252 text conversion.
//
// Qt sets the process locale from the environment at start-up, so plain
// printf/atof could write "1,5" under a German locale. Every number that a
// window shows, a file stores or a dialog reads back goes through these
// helpers, which always use the "C" locale and never a fixed-size buffer.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace appkit {

// printf semantics ("%5.2f", "%-5.2f", "%ld", "%%", ...) into a std::string.
std::string cfmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vcfmt(const char* format, va_list args);

// atof semantics: the leading number of the text (after blanks), 0 when none.
double atofC(const char* text);
double atofC(const std::string& text);
// atol semantics: the leading integer, 0 when none.
long atolC(const char* text);

// Puts the C library's numbers back in the C form (LC_NUMERIC "C") for the
// whole process. Qt's application object sets every category of the C
// library to the user's locale; every program with a window calls this
// right after making its application object, so that printf, strtod and
// sscanf anywhere in the program write and read "12.5" in every locale.
// The other categories (texts, sorting, money) stay the user's. False when
// the C library refused (it never does for "C").
bool UseCNumbers();

// Windows-1252 <-> UTF-8. Characters that Windows-1252 cannot hold become '?'.
// The five undefined code points (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 controls of the same number, as Windows does, so every byte round-trips.
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);

}  // namespace appkit
