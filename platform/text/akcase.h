// Case folded in ASCII, the same in every locale.
//
// Codes, keywords, units, file extensions and settings values are compared
// and written in capitals or small letters with these helpers. The C
// library's toupper, tolower, strcasecmp and strncasecmp follow the user's
// locale, which Qt puts in force at start-up: under Turkish, toupper('i')
// is 'i' and tolower('I') is 'I', so "Fdi" would not be "FDI" and
// "Units=Metric" would not be metric. Here only the letters a-z and A-Z
// change; every other byte (digits, signs, the Windows-1252 letters above
// 127, the bytes of UTF-8) stays as it is, as under the "C" locale.
// The helpers hold no state and allocate only for the strings they return.
#pragma once

#include <string>
#include <string_view>

namespace appkit {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with a-z in capitals (AsciiUpper) or A-Z in small letters.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Whether the two texts are the same, case aside (same length, same
// letters).
bool EqualNoCase(std::string_view a, std::string_view b);

// Whether `text` begins with `prefix`, case aside.
bool StartsNoCase(std::string_view text, std::string_view prefix);

}  // namespace appkit
