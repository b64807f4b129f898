// The report pages on Qt devices: real font widths for the recording
// canvas, and the replay of recorded pages onto a painter — the printer or
// a PDF file (one job, pages separated by page breaks) and the preview
// picture. Page units are 1/1000 inch over the full paper; a text's y is
// the top of its cell (the baseline lies one ascent lower).
//
// Fonts: "Arial" is asked for by name (fontconfig gives the metric-
// compatible Liberation Sans); sizes are set in page units, so the preview
// scales them with its transform and nothing is scaled twice.
#pragma once

#include "bkf_pagecanvas.h"  // the planner's headers before Qt's

#include <QFont>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace bkf {

// The font of a FontSpec at its size in page units (points x 1000 / 72).
QFont reportFont(const FontSpec& spec);

class QtFontMetrics : public FontMetrics {
public:
    double textWidth(const FontSpec& font, std::string_view text) const override;
};

// The two logos of the page frame (neutral pictures drawn here).
QImage reportPicture(Picture p);

// Draws one recorded page. pxPerUnit: device pixels per page unit. Line
// width codes are pixels in the preview and 1, 5, 10, 15 pixels of a
// 600 dpi printer on paper (the same thickness at any resolution).
void replayPage(QPainter& painter, const RecordedPage& page, double pxPerUnit, bool printer);

// Prints the pages as one job on the printer, laid over the full paper.
// An output file of the printer (Print to File) is printed aside and saved
// whole with the suite's save (appkit::PrintThroughPrivateFile): a failed
// print leaves the old file as it was. Returns "" on success, else the
// reason (the printer could not start, there was no page to print, or the
// file was not saved: a first line that names it, a blank line and why).
std::string printPages(QPrinter& printer, const std::vector<RecordedPage>& pages);

// The page rendered into an image of the given pixel size (the preview).
QImage renderPreview(const RecordedPage& page, double pageWidth, int widthPx, int heightPx);

}  // namespace bkf
