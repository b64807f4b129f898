// The base text view of wingrova's tables: its text from the view's table
// writer, the edit commands on the stand, printing and the text export.
// What it needs of the program (main window, display font, printer,
// export choices) it takes from its document's context.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "akdialog.h"
#include "akdoc.h"
#include "akprint.h"
#include "document.h"

// Commands of every table view.
enum : int {
    CmEditTitle = 410,
    CmEditSpecies = 411,
    CmEditStand = 412,
    CmEditTableSpecs = 413,
    CmExport = 209,
    CmToolPlot = 208,  // the Plot tool (the column views' CmPlot)
    CmToolPrint = 24342,
    CmEditViewParams = 603,
    CmChangeDatabase = 227,
    CmViewHelp = 999,
};

// An item a view adds to the Edit menu while it is active (id 0: a
// separator). A text may carry its keys after a tab ("...\tCtrl+E").
struct ViewMenuItem {
    int id;
    std::string text;
};

class WinGrovaView : public appkit::TextView {
    Q_OBJECT
public:
    WinGrovaView(WinGrovaDocument& doc, int kind);
    ~WinGrovaView() override;

    WinGrovaDocument& doc() const { return doc_; }
    int kind() const { return kind_; }

    // Asks for the view's options; false: the view is not to be shown.
    virtual bool EditViewParameters(bool onOpen);
    // The view's text. delimiter: null on screen, "" when printing or
    // exporting with blanks, else one character; lineEnd null: CR LF.
    virtual void WriteTable(std::ostream& out, Document_Output_Tables* rec, const char* delimiter, const char* lineEnd,
                            bool withTitle) = 0;
    void CmEditViewParameters() { EditViewParameters(false); }
    // The view's own Edit items, merged into the menu when it is active.
    virtual std::vector<ViewMenuItem> EditMenuItems() const { return {}; }

    std::string ViewName() const override { return "Base Win GROVA View"; }
    QSize sizeHint() const override { return QSize(680, 440); }
    bool SetDocTitle(const std::string& docTitle, int index) override;
    bool OnEvent(int event, long arg) override;
    void FocusIn() override;

    // Rewrites the text from the record (nothing before the first run).
    // Only the lines that differ from the text shown are replaced, so the
    // window keeps its place and lays out only what changed.
    bool FillText();
    // The stand or its settings changed: a view that can be seen rewrites
    // its text at once; a hidden one (its window minimised, or covered by
    // another maximised view) only notes it and rewrites when it is shown
    // next (while the document holds its views' rewrites, it only notes
    // it). Print and export always write from the record.
    void TablesChanged();
    // A view whose writes feed something outside it (curves kept up to date
    // in a graph) follows every change even while hidden.
    virtual bool FollowsWhileHidden() const { return false; }
    // True while the text waits for the view to be shown.
    bool stale() const { return stale_; }
    // False while the view's window is minimised or covered by another
    // maximised view; a view outside a frame window counts as shown.
    bool Showing() const;
    // The print text and printing (with or without the print dialog).
    std::string PrintText(std::time_t now);
    bool PrintView(bool withDialog);
    bool PrintToPdf(const std::string& path);
    // The export command (dialog, file choice, write).
    bool ExportTable();
    // Writes the export text to a file; false (message 2109 or the write
    // error) when it cannot be written.
    bool ExportTo(const std::string& path, char delimiter, bool headers, bool description);
    // Why the export may not be written at `path` (a file the program
    // reads), as the box says it; "" when it may.
    std::string ExportRefusal(const std::string& path) const;

    // Edit commands 410-413.
    void EditTitle();
    void EditSpecies(int command);
    void EditTableSpecs();
    // The economics and labour editors; parent: `parent`, else the main
    // window when `onOpen`, else the view. True when confirmed.
    bool EditEconomics(bool onOpen, int option, QWidget* parent = nullptr);
    bool EditLabour(bool onOpen, int option, QWidget* parent = nullptr);

    // The clock of the FILE line (tests fix it).
    static std::function<std::time_t()>& Clock();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // Rewrites a stale text once the view can be seen.
    void CatchUp();

private:
    void WatchWindow();

    WinGrovaDocument& doc_;
    int kind_;
    bool stale_ = false;
    // The text as last handed to the window (screen form).
    std::string shown_;
    bool hasText_ = false;
};

// The print-out of a view's text: fixed-pitch lines, as many per page as
// fit inside margins of kPrintMarginMm on every side; a line wider than the
// page gets a smaller font rather than being cut (and a view's print turns
// a portrait page to landscape when half the size would not do).
constexpr double kPrintMarginMm = 15.0;

class GrovaPrintout : public appkit::Printout {
public:
    // pagePrinter: the printer whose page the print dialog's page count is
    // measured on (the program's; null: none, the count is the last one).
    GrovaPrintout(std::string text, QFont font, QPrinter* pagePrinter = nullptr);
    void BeginPrinting() override {}
    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
    bool HasPage(int page) override;
    void PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) override;
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Pagination for a page height at a resolution.
    void Paginate(int pageHeight, int dpi);
    int pageCount() const { return pages_; }
    int linesPerPage() const { return perPage_; }

    // The part of the page that holds text.
    static QRect TextRect(const QRect& pageRect, int dpi);
    // The font at a resolution, narrowed to fit `width` when needed.
    QFont PrintFont(int dpi, int width) const;
    // Whether the widest line fits `width` at half the font's size.
    bool FitsAtHalfSize(int width, int dpi) const;

private:
    int LineHeight(int dpi, int width) const;
    std::vector<std::string> lines_;
    QFont font_;
    QPrinter* pagePrinter_;
    int perPage_ = 1;
    int pages_ = 1;
    int lastHeight_ = 0, lastDpi_ = 0, lastWidth_ = 0;
};

// The font of printed tables: the program's display font (the fixed-pitch
// default without a program), or a fixed-pitch face of its size when the
// display font is not one.
QFont PrintingFont(const GrovaContext* program);

// Print-outs one after the other, each from a page of its own (print mode
// puts the yield table and the stand description into one file). Pages are
// counted by GetDialogInfo, which Printer::Print calls first.
class PrintoutSequence : public appkit::Printout {
public:
    explicit PrintoutSequence(std::vector<std::unique_ptr<GrovaPrintout>> parts);
    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
    bool HasPage(int page) override;
    void PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) override;

private:
    std::vector<std::unique_ptr<GrovaPrintout>> parts_;
    std::vector<int> pages_;
};

// The export dialog 10110 "Export Table".
class FileExportDialog : public appkit::Dialog {
public:
    FileExportDialog(QWidget* parent, char* delimiter, bool* headers, bool* description);

private:
    char* delimiter_;
    bool* headers_;
    bool* description_;
};

// The stand description settings dialog 10310 over the record; true on OK.
bool RunStandDescPrefsDialog(QWidget* parent, InRcd& in);
