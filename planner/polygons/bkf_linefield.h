// Where a figure lies in a yield model's fixed-column input line, and the
// line as its writer builds it: every figure whole in its field, or none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bkf {

struct LineField {
    std::size_t column = 0;  // the first column, from 1
    std::size_t width = 0;
    friend bool operator==(const LineField&, const LineField&) = default;
};

// The field's characters in a line (fewer where the line is shorter).
inline std::string fieldText(std::string_view line, LineField f) {
    if (f.column == 0 || f.column > line.size()) return "";
    return std::string(line.substr(f.column - 1, f.width));
}

// A figure whose text is wider than its field. It is never cut to fit: cut,
// it would run as another figure (an OAF of 100 in two columns as 10).
struct UnfitFigure {
    LineField field;
    std::string name;  // whose figure, as the forms name it: "this polygon's OAF 1"
    std::string text;  // the whole text: "100"
};

// An input line as its writer builds it: `text` (the line and its CR LF)
// holds each figure whole in its field; a figure wider than its field is
// left out (its field stays blank) and named in `unfit`, and such a line is
// refused, never written.
struct InputLine {
    std::string text;
    std::vector<UnfitFigure> unfit;

    explicit InputLine(std::size_t width) : text(width, ' ') {}
    bool fits() const { return unfit.empty(); }
    // Writes the figure's text into its field from the field's first
    // column, or notes it as unfit.
    void put(LineField f, std::string_view figure, std::string_view name) {
        if (figure.size() > f.width || f.column == 0 || f.column - 1 + f.width > text.size()) {
            unfit.push_back({f, std::string(name), std::string(figure)});
            return;
        }
        text.replace(f.column - 1, figure.size(), figure);
    }
    // The last step: NUL characters become blanks, then CR LF.
    void finish() {
        for (char& c : text)
            if (c == '\0') c = ' ';
        text += "\r\n";
    }
};

// Why a model's line cannot hold a figure, naming it, its field and what
// the field would read if it were cut: "This polygon's OAF 1 100 does not
// fit its 2 columns (31-32) of the GROVA input line: cut to fit, it would
// run as 10."
inline std::string unfitFigureText(const UnfitFigure& u, std::string_view model) {
    const std::string first = std::to_string(u.field.column);
    const std::string columns = u.field.width == 1 ? "its column (" + first + ")"
                                                   : "its " + std::to_string(u.field.width) + " columns (" + first +
                                                         "-" + std::to_string(u.field.column + u.field.width - 1) + ")";
    std::string name = u.name;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    // The figure the cut text reads as: "1000." as 1000.
    std::string cut = u.text.substr(0, u.field.width);
    if (cut.size() > 1 && cut.back() == '.') cut.pop_back();
    return name + " " + u.text + " does not fit " + columns + " of the " + std::string(model) +
           " input line: cut to fit, it would run as " + cut + ".";
}

// Each unfit figure's text, one a line.
inline std::string unfitLineText(const InputLine& line, std::string_view model) {
    std::string out;
    for (const UnfitFigure& u : line.unfit) out += (out.empty() ? "" : "\r\n") + unfitFigureText(u, model);
    return out;
}

}  // namespace bkf
