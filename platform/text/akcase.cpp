/*
 * Folds case byte by byte through the char helpers, so only a-z and A-Z change and the results are
 * the same in every locale.
 */
#include "akcase.h"

namespace appkit {

std::string AsciiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = AsciiUpper(c);
    return s;
}

std::string AsciiLower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = AsciiLower(c);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Texts of different lengths differ at once, so the loop below can compare the bytes at each
    // position.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace appkit
