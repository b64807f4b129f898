// Where a figure lies in a yield model's fixed-column input line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bkf {

struct LineField {
    std::size_t column = 0;  // the first column, from 1
    std::size_t width = 0;
};

// The field's characters in a line (fewer where the line is shorter).
inline std::string fieldText(std::string_view line, LineField f) {
    if (f.column == 0 || f.column > line.size()) return "";
    return std::string(line.substr(f.column - 1, f.width));
}

// Writes text into the field, cut at its width (the line is long enough).
inline void putField(std::string& line, LineField f, std::string_view text) {
    for (std::size_t i = 0; i < f.width && i < text.size(); ++i) line[f.column - 1 + i] = text[i];
}

}  // namespace bkf
