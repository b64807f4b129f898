/*
 * Lays out the planner's printed report: converts page sizes from twips, fits a page preview into
 * a window, names paper sizes and print steps, and records drawing calls as per-page command
 * lists. PageRecorder keeps a current font, colour and pen width; each drawing call builds a
 * PageCommand, and add stamps those current settings onto it before appending it to the open page,
 * so prnFont and prnWidth must come before the calls they should affect. Coordinates that could
 * overflow are clamped to the signed 16-bit range.
 */
#include "bkf_pagecanvas.h"

#include <algorithm>
#include <cmath>

#include "bkf_format.h"
#include "bkf_types.h"

namespace bkf {

PageGeometry pageGeometry(double widthTwips, double heightTwips, Gutter gutter) {
    PageGeometry g;
    // Dividing twips by 1.44 gives thousandths of an inch, as 1440 twips make an inch: a
    // 12240-twip width becomes 8500.
    g.width = static_cast<float>(widthTwips / 1.44);
    g.height = static_cast<float>(heightTwips / 1.44);
    // The origin sits at 750 (three quarters of an inch) on the gutter side and at 500 elsewhere.
    g.x0 = gutter == Gutter::Left ? 750 : 500;
    g.y0 = gutter == Gutter::Top ? 750 : 500;
    return g;
}

PreviewFit fitPreview(int innerWidth, int innerHeight, int tool, int status, int a, int b) {
    PreviewFit f;
    // Subtracting 60 leaves a 30-pixel margin on each side of the limiting dimension; the height
    // also loses the tool and status bars.
    const int fw = std::clamp(innerWidth - 60, -32768, 32767);
    const int fh = std::clamp(innerHeight - tool - status - 60, -32768, 32767);
    // A zero or negative page or area size returns the default-constructed fit unchanged, which
    // also keeps the divisions below from dividing by zero.
    if (a <= 0 || b <= 0 || fw <= 0 || fh <= 0) return f;
    // The larger of page-to-area ratios picks the limiting side: page 8500x11000 in an 800x590
    // area gives 10.6 against 18.6, so height limits and the scale is 590/11000, about 0.0536.
    const double r = static_cast<double>(a) / fw >= static_cast<double>(b) / fh ? static_cast<double>(fw) / a
                                                                                : static_cast<double>(fh) / b;
    f.scale = static_cast<float>(r);
    const double w = a * static_cast<double>(f.scale);
    const double h = b * static_cast<double>(f.scale);
    // Centres the scaled page; with innerWidth 860, innerHeight 700, tool 30 and status 20 the
    // example gives left 202, top 60, size 456x590, the top offset by the tool bar.
    f.left = static_cast<int>(std::lround((innerWidth - w) / 2));
    f.top = static_cast<int>(std::lround((innerHeight - tool - status - h) / 2 + tool));
    f.width = static_cast<int>(std::lround(w));
    f.height = static_cast<int>(std::lround(h));
    return f;
}

std::string paperName(int code) {
    static const char* const names[] = {"Letter, 8 1/2 x 11 in. ",
                                        "Letter Small, 8 1/2 x 11 in. ",
                                        "Tabloid, 11 x 17 in. ",
                                        "Ledger, 17 x 11 in. ",
                                        "Legal, 8 1/2 x 14 in. ",
                                        "Statement, 5 1/2 x 8 1/2 in. ",
                                        "Executive, 7 1/2 x 10 1/2 in. ",
                                        "A3, 297 x 420 mm ",
                                        "A4, 210 x 297 mm ",
                                        "A4 Small, 210 x 297 mm ",
                                        "A5, 148 x 210 mm ",
                                        "B4, 250 x 354 mm ",
                                        "B5, 182 x 257 mm ",
                                        "Folio, 8 1/2 x 13 in. ",
                                        "Quarto, 215 x 275 mm ",
                                        "10 x 14 in. ",
                                        "11 x 17 in. ",
                                        "Note, 8 1/2 x 11 in. ",
                                        "Envelope #9, 3 7/8 x 8 7/8 in. ",
                                        "Envelope #10, 4 1/8 x 9 1/2 in. ",
                                        "Envelope #11, 4 1/2 x 10 3/8 in. ",
                                        "Envelope #12, 4 1/2 x 11 in. ",
                                        "Envelope #14, 5 x 11 1/2 in. ",
                                        "C size sheet ",
                                        "D size sheet ",
                                        "E size sheet ",
                                        "Envelope DL, 110 x 220 mm ",
                                        "Envelope C3, 324 x 458 mm ",
                                        "Envelope C4, 229 x 324 mm ",
                                        "Envelope C5, 162 x 229 mm ",
                                        "Envelope C6, 114 x 162 mm ",
                                        "Envelope C65, 114 x 229 mm ",
                                        "Envelope B4, 250 x 353 mm ",
                                        "Envelope B5, 176 x 250 mm ",
                                        "Envelope B6, 176 x 125 mm ",
                                        "Envelope, 110 x 230 mm ",
                                        "Envelope Monarch, 3 7/8 x 7 1/2 in. ",
                                        "Envelope, 3 5/8 x 6 1/2 in. ",
                                        "U.S. Standard Fanfold, 14 7/8 x 11 in. ",
                                        "German Standard Fanfold, 8 1/2 x 12 in. ",
                                        "German Legal Fanfold, 8 1/2 x 13 in. "};
    // Codes 1 to 41 index the table from one and 256 means a custom size; any other code yields an
    // empty name.
    if (code >= 1 && code <= 41) return names[code - 1];
    if (code == 256) return "User Specified";
    return "";
}

std::string printerDescription(const std::string& device, const std::string& port, int orientation, int paperCode,
                               double widthTwips, double heightTwips) {
    // Builds two lines, such as "device on port" then "Portrait - <paper> - 8.5x11.0"; orientation
    // 1 is portrait and every other value landscape.
    return device + " on " + port + "\n" + (orientation == 1 ? "Portrait - " : "Landscape - ") + paperName(paperCode) +
           " - " + formatNumber(widthTwips / 1440.0, "0.0") + "x" + formatNumber(heightTwips / 1440.0, "0.0");
}

// Index 0 is "All Pages", matching the pageIndex that printSteps takes.
const char* const kPrintPageItems[4] = {"All Pages", "PG1 - Summary", "PG2 - Input Data",
                                        "PG3 - Silviculture Investment"};

// Each step pairs a status message with a page number; all pages print pages 1 and 3 as "1 of 2"
// and "2 of 2", while a preview of all pages shows only the summary, and unknown indexes give page
// 0.
std::vector<PrintStep> printSteps(int pageIndex, bool preview) {
    switch (pageIndex) {
        case 0:
            if (preview) return {{"Printing - Summary", 1}};
            return {{"Printing page 1 of 2", 1}, {"Printing page 2 of 2", 3}};
        case 1: return {{"Printing - Summary", 1}};
        case 2: return {{"Printing - Input Data", 2}};
        case 3: return {{"Printing - Siliviculture Investment", 3}};
        default: return {{"Not Found - " + std::to_string(pageIndex), 0}};
    }
}

// ---------------------------------------------------------------- recorder

int clampCoord(long long v) { return static_cast<int>(std::clamp<long long>(v, -32768, 32767)); }

void PageRecorder::newPage() {
    pages_.emplace_back();
    pageOpen_ = true;
}

// Drawing before any newPage call opens the first page here, so no command is lost.
RecordedPage& PageRecorder::page() {
    if (!pageOpen_) newPage();
    return pages_.back();
}

void PageRecorder::add(PageCommand c) {
    c.font = font_;
    // A circle keeps the fill given to filledCircle; every other kind takes the recorder's current
    // colour.
    c.colour = c.kind == PageCommand::Circle ? c.colour : colour_;
    c.penCode = pen_;
    page().push_back(std::move(c));
}

void PageRecorder::prnFont(const std::string& family, int points, bool bold, bool italic) {
    font_ = FontSpec{family, points, bold, italic};
}

void PageRecorder::prnWidth(int w) {
    // Widths outside 1 to 4 are ignored, leaving the previous pen in place.
    if (w >= 1 && w <= 4) pen_ = w;
}

void PageRecorder::prnText(int x, int y, int justification, const std::string& text) {
    // Empty text, text starting with a NUL and text that trims to nothing record no command.
    if (text.empty() || text[0] == '\0' || TrimFixStr(text).empty()) return;
    const double w = roundHalfEven(metrics_.textWidth(font_, text));
    double offset = 0.0;
    // Justification 1 makes x the right edge and 2 the centre; a measured width of 101 at x 1000
    // centred gives offset 50 (101/2 rounded half to even) and x 950.
    if (justification == 1)
        offset = w;
    else if (justification == 2)
        offset = roundHalfEven(w / 2.0);
    PageCommand c;
    c.kind = PageCommand::Text;
    c.x = clampCoord(static_cast<long long>(x) - static_cast<long long>(offset));
    c.y = clampCoord(y);
    c.w = static_cast<int>(w);
    c.text = text;
    add(std::move(c));
}

void PageRecorder::prnHline(int x, int y, int w) {
    PageCommand c;
    c.kind = PageCommand::Line;
    c.x = x;
    c.y = y;
    c.w = w;
    add(std::move(c));
}

void PageRecorder::prnCell(const std::string& text, int row, int x, int top, int lineHeight) {
    // Cells are right-justified at x, the row selecting the baseline: top 2000, row 3 and line
    // height 180 give y 2540.
    prnText(x, clampCoord(static_cast<long long>(top) + static_cast<long long>(row) * lineHeight), 1, TrimFixStr(text));
}

void PageRecorder::drawPicture(Picture p, int x, int y, int w, int h) {
    PageCommand c;
    c.kind = PageCommand::Image;
    c.picture = p;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    add(std::move(c));
}

void PageRecorder::filledCircle(int cx, int cy, int r, uint32_t fill) {
    PageCommand c;
    c.kind = PageCommand::Circle;
    c.x = cx;
    c.y = cy;
    c.w = r;
    c.colour = fill;
    add(std::move(c));
}

double FixedFontMetrics::textWidth(const FontSpec& font, std::string_view text) const {
    std::size_t n = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++n;  // count UTF-8 characters
    // Three characters at 10 points in bold give 3 times k_ times 10 times 1.1, that is 33 times
    // k_.
    return static_cast<double>(n) * k_ * font.points * (font.bold ? 1.1 : 1.0);
}

}  // namespace bkf
