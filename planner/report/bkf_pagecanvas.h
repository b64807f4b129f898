// The planner's report pages without Qt: page geometry in page units of
// 1/1000 inch over the full paper, the preview's fit into the print form,
// the printer description with its paper names, the statuses of the print
// command, and a recording canvas on which the pages are laid out once.
//
// The recording canvas keeps every drawing step (font, pen, colour, text
// placed by the top left of its cell, line, picture, circle) with its
// resolved position, page by page; a Qt layer replays the pages onto the
// printer, a PDF file or the preview picture. Text widths come from a
// FontMetrics the caller supplies (the Qt layer measures real fonts, tests
// use fixed widths), so right-aligned texts end exactly at their x.
//
// Nothing here draws or owns a device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bkf {

// ---------------------------------------------------------------- geometry

enum class Gutter { None = 0, Top = 1, Left = 2 };

// Page width and height in page units (twips / 1.44) and the page origin.
struct PageGeometry {
    double width = 8500.0;
    double height = 11000.0;
    int x0 = 500;
    int y0 = 500;
};
// From the paper's size in twips after orientation.
PageGeometry pageGeometry(double widthTwips, double heightTwips, Gutter gutter);

// The preview picture's place in the print form (twips) and its scale.
struct PreviewFit {
    int left = 0, top = 0, width = 0, height = 0;
    float scale = 0.0f;  // PreviewScale: picture twips per printer twip
};
// a, b: the printer page's width and height in twips; inner: the form's
// inner size; tool and status: the heights of the two strips.
PreviewFit fitPreview(int innerWidth, int innerHeight, int tool, int status, int a, int b);

// The paper name of a paper-size code ("" for a code outside the table).
std::string paperName(int code);
// The two-line printer description (lines joined by "\n").
std::string printerDescription(const std::string& device, const std::string& port, int orientation, int paperCode,
                               double widthTwips, double heightTwips);

// The page list of the print form and its statuses.
extern const char* const kPrintPageItems[4];
struct PrintStep {
    std::string status;  // shown before the page is drawn
    int page = 0;        // 1 summary, 2 input data, 3 silviculture; 0 none
};
// The page operations of a print command for a page list index; the
// command ends with the status "Done".
std::vector<PrintStep> printSteps(int pageIndex, bool preview);

// ---------------------------------------------------------------- canvas

struct FontSpec {
    std::string family = "Arial";
    int points = 7;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

// Widths of texts in page units for a font (UTF-8 texts).
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual double textWidth(const FontSpec& font, std::string_view text) const = 0;
};

// Colours as 0x00RRGGBB.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kPunchGrey = 0xC0C0C0;

enum class Picture { Product = 0, Maker = 1 };

struct PageCommand {
    enum Kind { Text, Line, Image, Circle } kind = Text;
    int x = 0, y = 0;  // text: top left; line: start; image: top left; circle: centre
    int w = 0, h = 0;  // line: length; image: size; circle: radius in w
    std::string text;  // UTF-8
    FontSpec font;
    uint32_t colour = kBlack;
    int penCode = 1;  // line width code 1..4
    Picture picture = Picture::Product;
};

using RecordedPage = std::vector<PageCommand>;

class PageRecorder {
public:
    PageRecorder(const FontMetrics& metrics, bool preview) : metrics_(metrics), preview_(preview) {}

    bool preview() const { return preview_; }
    // Starts a page (the first drawing starts one by itself).
    void newPage();
    const std::vector<RecordedPage>& pages() const { return pages_; }

    // The drawing operations (page units).
    void prnFont(const std::string& family, int points, bool bold, bool italic);
    void prnFontText() { prnFont("Arial", 7, false, false); }
    void prnFontTitle() { prnFont("Arial", 8, true, false); }
    void prnWidth(int w);
    // Justification 1 right (x is the right edge), 2 centred, else left.
    void prnText(int x, int y, int justification, const std::string& text);
    void prnHline(int x, int y, int w);
    void prnCell(const std::string& text, int row, int x, int top, int lineHeight);
    void setForeColour(uint32_t colour) { colour_ = colour; }
    uint32_t foreColour() const { return colour_; }
    void drawPicture(Picture p, int x, int y, int w, int h);
    void filledCircle(int cx, int cy, int r, uint32_t fill);
    const FontSpec& font() const { return font_; }
    // The width of a text in the current font (page units).
    double textWidth(std::string_view text) const { return metrics_.textWidth(font_, text); }

private:
    RecordedPage& page();
    void add(PageCommand c);

    const FontMetrics& metrics_;
    bool preview_;
    std::vector<RecordedPage> pages_;
    bool pageOpen_ = false;
    FontSpec font_;
    uint32_t colour_ = kBlack;
    int pen_ = 1;
};

// Fixed widths for layout tests: every character is perCharPerPoint x
// points wide (bold adds a tenth).
class FixedFontMetrics : public FontMetrics {
public:
    explicit FixedFontMetrics(double perCharPerPoint = 10.0) : k_(perCharPerPoint) {}
    double textWidth(const FontSpec& font, std::string_view text) const override;

private:
    double k_;
};

// Clamps a page coordinate to the 16 bits the drawing operations take.
int clampCoord(long long v);

}  // namespace bkf
