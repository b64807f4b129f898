// The three pages of the planner's project report, laid out on a
// PageRecorder: the page frame and header every page carries, page 1
// "Summary" (the visible rows of the main window's summary grid), page 2
// "Input Data" (every polygon's inputs) and page 3 "Silviculture
// Investment" (the texts of the silviculture form).
//
// The caller makes the recorder (preview or print) and a ReportPage with
// the page geometry of the chosen paper and gutter and today's date text;
// each operation draws all its pages, in preview as in print mode, starting
// every further page with newPage(). Nothing here
// shows a message: the results say what the print command must report.
#pragma once

#include <string>

#include "bkf_pagecanvas.h"
#include "bkf_silvi.h"
#include "bkf_summarygrid.h"
#include "bkf_workspace.h"

namespace bkf {

struct ReportPage {
    const Workspace& ws;
    PageGeometry geom;
    Gutter gutter = Gutter::None;
    std::string today;  // the short date of the header
};

// Value columns per page of pages 1 and 2: whole part of
// (PageWidth - x0 - 1750 - 500) / 1100 (0 when not even one fits).
int columnsPerPage(const PageGeometry& g);
// The right edge of value column k of pages 1 and 2.
inline int valueColumnX(const PageGeometry& g, int k) { return g.x0 + 2850 + 1100 * k; }

// Logos, punch marks (preview), title, project lines, the two header texts
// and the rule under the header.
void drawPageFrame(PageRecorder& pr, const ReportPage& page, const std::string& header1, const std::string& header2);

struct PageResult {
    int pages = 0;           // pages drawn
    bool tooShort = false;   // a summary page could not take all its rows (print mode)
    bool tooNarrow = false;  // not one value column fits: only the header was drawn
};

PageResult PrintSummary(PageRecorder& pr, const ReportPage& page, const SummaryGrid& grid);
PageResult PrintInputData(PageRecorder& pr, const ReportPage& page);
PageResult PrintSilviculture(PageRecorder& pr, const ReportPage& page, const SilviView& view);

// A "$#,##0.00" text without its dollar sign ("-$1,234.00" -> "-1,234.00").
std::string withoutDollar(const std::string& text);

// The message of a summary too long for the paper, and the one of a paper
// too narrow for one column.
extern const char* const kTooLargeTitle;
extern const char* const kTooLargeText;
extern const char* const kTooNarrowText;

}  // namespace bkf
