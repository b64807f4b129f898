/*
 * Shows a stand's output tables as text in an MDI window, and prints and exports that text. The
 * derived view's WriteTable produces every form: the screen text through FillText, the print text
 * through ComposePrint into a GrovaPrintout, and the export through ComposeExport into a file.
 * Edits to the stand go through the editors in Editors(), then run the document and notify every
 * view. TablesChanged, Showing, WatchWindow and CatchUp defer a hidden view's rewrite until its
 * window can be seen. GrovaPrintout paginates by measuring the printer page, and PrintoutSequence
 * chains several print-outs under one page numbering.
 */
#include "text_view.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <fstream>
#include <sstream>

#include "akframe.h"
#include "aksystem.h"
#include "aktext.h"
#include "fileio.h"
#include "akui.h"
#include "redraw_timing.h"
#include "run_driver.h"
#include "specbase.h"
#include "standsim.h"
#include "text_export.h"
#include "units.h"
#include "vexlor.h"

using namespace appkit;

namespace {

// CR LF to the widget's line ends, Windows-1252 to Unicode.
std::string ScreenText(const std::string& text) {
    // Drops only the CR of each CR LF pair, so "a\r\nb" becomes "a\nb"; a lone CR is kept, and
    // FillText checks for it before replacing lines.
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        s += text[i];
    }
    return cp1252ToUtf8(s);
}

// Lines of a screen text (a last line without a line feed counts; the
// empty line after a final line feed too, as the text window counts them).
size_t LineCount(const std::string& text) {
    // Counts line feeds plus one, so "a\nb\n" gives 3 and "" gives 1, matching the block count of
    // a QTextDocument holding that text.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The lines of a screen text, without their line feeds.
std::vector<std::string_view> LinesOf(const std::string& text) {
    // The views point into `text`, so the string must outlive the returned vector; "a\n" gives
    // {"a", ""}.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            out.emplace_back(text.data() + start, text.size() - start);
            return out;
        }
        out.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
}

// Replaces in the window the lines of `now` that differ from `before`
// (both of the same number of lines, `before` the window's text), in one
// edit, so that unchanged lines keep their layout and the window its place.
void ReplaceChangedLines(QPlainTextEdit& edit, const std::string& before, const std::string& now) {
    // Indexes `a` by the positions of `b`, which relies on the caller having checked that both
    // have the same line count.
    const std::vector<std::string_view> a = LinesOf(before);
    const std::vector<std::string_view> b = LinesOf(now);
    QTextDocument* doc = edit.document();
    QTextCursor cursor(doc);
    bool editing = false;
    QTextBlock block = doc->begin();
    for (size_t i = 0; i < b.size() && block.isValid(); ++i, block = block.next()) {
        if (a[i] == b[i]) continue;
        if (!editing) {
            // The edit block is opened only at the first changed line, so an unchanged text makes
            // no edit at all; all replacements then form a single document change.
            cursor.beginEditBlock();
            editing = true;
        }
        cursor.setPosition(block.position());
        // Selects the block's text up to, but not including, its trailing separator (length minus
        // one), so the block structure and line count stay the same.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromUtf8(b[i].data(), static_cast<qsizetype>(b[i].size())));
    }
    if (editing) cursor.endEditBlock();
}

// Reads a fixed char field up to its first NUL but never past N, so a field filled to its last
// byte, such as 8 characters in char[8], is still read whole.
template <size_t N> std::string Text(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }

// The font of the table text: the program's display font, or the
// fixed-pitch default without a program; printing always uses a
// fixed-pitch face so that the columns line up on paper.
QFont TableFont(const GrovaContext* app) { return app ? app->displayFont : GrovaFixedFont("Courier New", 13); }

// Null without a context, so message boxes and dialogs then get no parent.
QWidget* MainWindow(const GrovaContext* app) { return app ? static_cast<QWidget*>(app->frame()) : nullptr; }

}  // namespace

std::function<std::time_t()>& WinGrovaView::Clock() {
    // A function-local static returned by reference, so assigning to Clock() changes the time used
    // by every later print and export.
    static std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    return clock;
}

WinGrovaView::WinGrovaView(WinGrovaDocument& doc, int kind) : TextView(doc), doc_(doc), kind_(kind) {
    // Uses the context's display font, or the fixed default when the document has no context.
    SetFont(TableFont(doc.context()));
    // The text is only ever replaced, never edited by the user: no undo steps.
    editor()->document()->setUndoRedoEnabled(false);
    onCommand(CmEditTitle, [this] { EditTitle(); });
    onCommand(CmEditSpecies, [this] { EditSpecies(CmEditSpecies); });
    onCommand(CmEditStand, [this] { EditSpecies(CmEditStand); });
    onCommand(CmEditTableSpecs, [this] { EditTableSpecs(); });
    // Each Edit command is enabled only while its editor function is set; the command handlers
    // check the same editors again before using them.
    onEnable(CmEditTitle, [](CommandState& s) { s.enabled = static_cast<bool>(Editors().projectDesc); });
    onEnable(CmEditSpecies, [](CommandState& s) { s.enabled = static_cast<bool>(Editors().speciesInfo); });
    onEnable(CmEditStand, [](CommandState& s) { s.enabled = static_cast<bool>(Editors().standSpec); });
    onEnable(CmEditTableSpecs, [](CommandState& s) { s.enabled = static_cast<bool>(Editors().reportSettings); });
    onCommand(CmPrint, [this] { PrintView(true); });
    onCommand(CmToolPrint, [this] { PrintView(false); });
    onCommand(CmExport, [this] { ExportTable(); });
    onCommand(CmEditViewParams, [this] { CmEditViewParameters(); });
    onEnable(CmEditViewParams, [](CommandState& s) { s.enabled = true; });
    // Change Database is always disabled in these views, and View Parameters is always enabled.
    onEnable(CmChangeDatabase, [](CommandState& s) { s.enabled = false; });
    // F1 asks the view for its help (command 999).
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // WidgetWithChildrenShortcut makes F1 fire only when the focus is in this view or one of its
    // children, not in other MDI windows.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, this, [this] { handleCommand(CmViewHelp); });
    // The text is written by the derived view's constructor (the writer is
    // its own).
}

WinGrovaView::~WinGrovaView() = default;

bool WinGrovaView::EditViewParameters(bool onOpen) {
    (void)onOpen;
    return true;
}

bool WinGrovaView::SetDocTitle(const std::string& docTitle, int index) {
    (void)index;
    // The caption has the form "docTitle : project description : ViewName", with the description
    // converted from Windows-1252; it is set on the MDI child frame as well as on the widget
    // itself.
    const std::string caption = docTitle + " : " + cp1252ToUtf8(Text(doc_.record().input.project_description)) + " : " +
                                ViewName();
    if (child()) child()->setWindowTitle(QString::fromStdString(caption));
    setWindowTitle(QString::fromStdString(caption));
    return true;
}

bool WinGrovaView::OnEvent(int event, long arg) {
    // Returns true only for vnIsViewKind with a matching kind; every notification handled here
    // returns false, as does any unknown one.
    switch (event) {
        case vnFontChanged: {
            GrovaContext* app = doc_.context();
            // Without a context the font stays as it was.
            if (app) SetFont(app->displayFont);
            return false;
        }
        case vnTitleChanged:
            // The caption depends on the project description, and the tables may print it, so both
            // are refreshed.
            SetDocTitle(doc_.title(), 0);
            TablesChanged();
            return false;
        case vnDisplayChanged:
        case vnTablesChanged:
        case vnTableSpecsChanged: TablesChanged(); return false;
        case vnIsViewKind: return arg == kind_;
        default: return false;
    }
}

void WinGrovaView::FocusIn() { setActiveDatabase(doc_.database()); }

bool WinGrovaView::FillText() {
    BusyCursor busy;
    // Cleared before the text is built, so a view that is rewritten no longer counts as waiting
    // for its window.
    stale_ = false;
    std::string text;
    {
        // The inner scope ends the build-stage timer before the set-stage timer starts, so the two
        // stages are timed separately.
        RedrawTimer timer(kind_, RedrawStage::TextBuild);
        std::ostringstream out;
        Document_Output_Tables* rec = doc_.rec();
        // A num_rows of -1 means the record has not been run yet, so nothing is written and the
        // text is empty.
        if (rec->num_rows != -1) WriteTable(out, rec, nullptr, nullptr, false);
        text = ScreenText(out.str());
    }
    RedrawTimer timer(kind_, RedrawStage::TextSet);
    // An identical text touches neither the widget nor shown_, which keeps the scroll position and
    // avoids a relayout.
    if (hasText_ && text == shown_) return true;
    QPlainTextEdit* edit = editor();
    // Line-wise replacement is used only when the widget's block count still matches shown_ and
    // the new text has the same number of lines; otherwise, or when a lone CR remains, the whole
    // text is set again.
    if (hasText_ && text.find('\r') == std::string::npos &&
        edit->document()->blockCount() == static_cast<int>(LineCount(shown_)) && LineCount(text) == LineCount(shown_)) {
        ReplaceChangedLines(*edit, shown_, text);
    } else {
        SetText(text);
    }
    shown_ = std::move(text);
    hasText_ = true;
    return true;
}

void WinGrovaView::TablesChanged() {
    // Set first, so a held or hidden view still catches up later through CatchUp or the next
    // FillText.
    stale_ = true;
    // While the document holds its views, only the stale flag is recorded.
    if (doc_.holdingViews()) return;
    if (Showing() || FollowsWhileHidden()) {
        FillText();
        return;
    }
    // A hidden view listens for its window becoming visible instead of rewriting now.
    WatchWindow();
}

bool WinGrovaView::Showing() const {
    MdiChild* c = child();
    // A view with no MDI child frame counts as visible.
    if (!c) return true;
    if (!c->isVisible() || c->isMinimized()) return false;
    if (QMdiArea* area = c->mdiArea()) {
        for (QMdiSubWindow* w : area->subWindowList())
            if (w != c && w->isVisible() && w->isMaximized()) return false;
    }
    return true;
}

void WinGrovaView::showEvent(QShowEvent* event) {
    TextView::showEvent(event);
    // Calls the base handler first, then rewrites a stale text now that the widget is visible.
    CatchUp();
}

void WinGrovaView::CatchUp() {
    // Does nothing when the text is current, so it can be connected to frequent window signals.
    if (stale_ && Showing()) FillText();
}

void WinGrovaView::WatchWindow() {
    MdiChild* c = child();
    QMdiArea* area = c ? c->mdiArea() : nullptr;
    if (!area) return;
    // Restored from an icon, brought up over a maximised view, or the view
    // that covered it restored or closed.
    for (QMdiSubWindow* w : area->subWindowList())
        QObject::connect(w, &QMdiSubWindow::windowStateChanged, this, &WinGrovaView::CatchUp, Qt::UniqueConnection);
    QObject::connect(area, &QMdiArea::subWindowActivated, this, &WinGrovaView::CatchUp, Qt::UniqueConnection);
}

std::string WinGrovaView::PrintText(std::time_t now) {
    std::ostringstream out;
    // The lambda forwards to the virtual WriteTable, so the print uses the derived view's writer
    // with print-specific arguments.
    ComposePrint(out, doc_.rec(), doc_.title(), now,
                 [this](std::ostream& o, Document_Output_Tables* r, const char* d, const char* e, bool t) {
                     WriteTable(o, r, d, e, t);
                 });
    // Passed through ScreenText as well, so the printed lines have no CR characters.
    return ScreenText(out.str());
}

bool WinGrovaView::PrintView(bool withDialog) {
    GrovaContext* app = doc_.context();
    // The counter stays raised for the whole print and is lowered afterwards on every path that
    // had a context.
    if (app) ++app->printsInProgress();
    GrovaPrintout printout(PrintText(Clock()()), PrintingFont(app), app ? &app->printer().qprinter() : nullptr);
    bool ok = false;
    if (app) {
        // A table too wide for a portrait page even at half the size is
        // turned to landscape for this print-out.
        QPrinter& qp = app->printer().qprinter();
        const QPageLayout layout = qp.pageLayout();
        const int dpi = qp.resolution();
        // Half the font size is computed from the printer's paint rect, minus margins, at its
        // resolution. Only when the widest line would not fit even then is the page turned to
        // landscape.
        if (layout.orientation() == QPageLayout::Portrait &&
            !printout.FitsAtHalfSize(
                GrovaPrintout::TextRect(QRect(QPoint(0, 0), layout.paintRectPixels(dpi).size()), dpi).width(), dpi))
            qp.setPageOrientation(QPageLayout::Landscape);
        ok = app->printer().Print(MainWindow(app), printout, withDialog, "GROVA");
        // Restores the orientation the printer had before, so the change applies to this print-out
        // only.
        qp.setPageOrientation(layout.orientation());
    }
    if (app) --app->printsInProgress();
    // Rewrites the screen text after printing; without a context nothing is printed and false is
    // returned.
    FillText();
    return ok;
}

bool WinGrovaView::PrintToPdf(const std::string& path) {
    GrovaPrintout printout(PrintText(Clock()()), PrintingFont(doc_.context()));
    Printer printer;
    // Prints through a separate Printer at 300 dpi. The printout has no page printer, so its page
    // count is not measured in GetDialogInfo.
    return printer.PrintToPdf(path, printout, 300);
}

std::string WinGrovaView::ExportRefusal(const std::string& path) const {
    const fileio::WriteResult clash = fileio::OutputClash(path, "the export",
                                                          {{doc_.path(), "the stand open in this window"}});
    // An empty string means the path does not clash with any file the program reads.
    return clash.ok() ? std::string() : fileio::SaveFailureText("Unable to open file.", clash.message);
}

bool WinGrovaView::ExportTo(const std::string& path, char delimiter, bool headers, bool description) {
    // Never over a file the program reads: the stand itself, another one
    // open, the settings file, the species database, by any name.
    if (const std::string refused = ExportRefusal(path); !refused.empty()) {
        MessageBox(MainWindow(doc_.context()), refused, "GROVA Error", Icon::Error);
        return false;
    }
    ExportOptions opt;
    opt.delimiter = delimiter;
    opt.columnHeaders = headers;
    opt.standDescription = description;
    std::ostringstream text;
    ComposeExport(text, doc_.rec(), opt, doc_.title(), Clock()(),
                  [this](std::ostream& o, Document_Output_Tables* r, const char* d, const char* e, bool t) {
                      WriteTable(o, r, d, e, t);
                  });
    // The old file stays whole until the new one is; a link stays a link.
    const fileio::WriteResult r = fileio::WriteFileAtomically(path, text.str());
    if (!r.ok()) {
        // r.opened separates a file that could not be opened from one that opened but failed while
        // writing, and the message differs accordingly.
        const std::string text = r.opened ? "Unable to write the file " + path + "." : "Unable to open file.";
        MessageBox(MainWindow(doc_.context()), fileio::SaveFailureText(text, r.message), "GROVA Error", Icon::Error);
        return false;
    }
    return true;
}

bool WinGrovaView::ExportTable() {
    GrovaContext* app = doc_.context();
    // Starts at 0, which the dialog shows as Space.
    char delimiter = 0;
    bool headers = app ? app->prefs.exportColumn : false;
    bool description = app ? app->prefs.exportHeader : false;
    FileExportDialog dlg(this, &delimiter, &headers, &description);
    if (dlg.Execute() != IDOK) return false;
    if (app) {
        // The header choices are saved as soon as the dialog is confirmed, even if the file dialog
        // is cancelled afterwards.
        app->prefs.exportColumn = headers;
        app->prefs.exportHeader = description;
    }
    FileDialogSpec spec;
    spec.title = "Export to File";
    spec.filters = ParseFilterList("Text Files (*.TXT)|*.txt|");
    spec.defaultExt = "TXT";
    spec.fileName = SuggestedExportName(doc_.title());
    spec.save = true;
    // The name is judged before the question whether to replace a file:
    // a file the program reads is refused, not offered for replacing.
    spec.overwritePrompt = false;
    if (!ui().fileDialog(MainWindow(app), spec) || spec.fileName.empty()) return false;
    if (const std::string refused = ExportRefusal(spec.fileName); !refused.empty()) {
        MessageBox(MainWindow(app), refused, "GROVA Error", Icon::Error);
        return false;
    }
    std::error_code ec;
    // With the error_code overload, a failed existence check counts as "does not exist", so no
    // replace question is asked in that case.
    if (std::filesystem::exists(spec.fileName, ec) &&
        MessageBox(
            MainWindow(app),
            std::filesystem::path(spec.fileName).filename().string() + " already exists.\nDo you want to replace it?",
            spec.title, Icon::Warning, Buttons::YesNo) != IDYES)
        return false;
    return ExportTo(spec.fileName, delimiter, headers, description);
}

void WinGrovaView::EditTitle() {
    if (!Editors().projectDesc) return;
    Document_Output_Tables& rec = doc_.record();
    EconomicSpecs econ = rec.input.econ;
    SiteGeography geo = rec.input.geo;
    const std::string oldTitle = Text(rec.input.project_description);
    if (Editors().projectDesc(this, rec, econ, geo) != IDOK) return;
    // `old` is the record's geography after the editor returned, and `geo` is the copy the editor
    // filled; only a byte difference between them leads to a new run.
    const SiteGeography old = rec.input.geo;
    ViewUpdateHold hold(doc_);
    if (std::memcmp(&old, &geo, sizeof geo) != 0) {
        BusyCursor busy;
        // The title notification goes out before the new values are stored and the document is
        // run; the tables notification follows the run.
        doc_.NotifyViews(vnTitleChanged);
        rec.input.econ = econ;
        rec.input.geo = geo;
        doc_.Run();
        doc_.NotifyViews(vnTablesChanged);
        doc_.setDirty(true);
    } else if (Text(rec.input.project_description) != oldTitle) {
        doc_.NotifyViews(vnTitleChanged);
        doc_.NotifyViews(vnTablesChanged);
        doc_.setDirty(true);
    }
}

void WinGrovaView::EditSpecies(int command) {
    auto& editor = command == CmEditSpecies ? Editors().speciesInfo : Editors().standSpec;
    if (!editor) return;
    Document_Output_Tables& rec = doc_.record();
    // A copy of the whole input is taken before the editor runs, so a bytewise comparison
    // afterwards detects whether anything changed.
    auto copy = std::make_unique<InRcd>(rec.input);
    doc_.ActivateEngine();
    if (editor(this, rec) != IDOK) return;
    if (std::memcmp(copy.get(), &rec.input, sizeof(InRcd)) == 0) return;
    BusyCursor busy;
    // Only the species editor calls UpdateEstTrt before the run.
    if (command == CmEditSpecies) UpdateEstTrt(&rec);
    doc_.Run();
    doc_.NotifyViews(vnTablesChanged);
    doc_.setDirty(true);
}

void WinGrovaView::EditTableSpecs() {
    if (!Editors().reportSettings) return;
    doc_.ActivateEngine();
    // Any OK triggers a run, with no check for whether the settings changed.
    if (Editors().reportSettings(this, doc_.record()) != IDOK) return;
    BusyCursor busy;
    doc_.Run();
    doc_.NotifyViews(vnTableSpecsChanged);
    doc_.setDirty(true);
}

namespace {

bool EditAnalysis(WinGrovaView& view, bool onOpen, int option, QWidget* parent, bool economics) {
    auto& editor = economics ? Editors().economics : Editors().labour;
    if (!editor) return false;
    WinGrovaDocument& doc = view.doc();
    Document_Output_Tables& rec = doc.record();
    EconomicSpecs econ = rec.input.econ;
    SiteGeography geo = rec.input.geo;
    // The owner is `parent` if given; otherwise the main window when opening and a main window
    // exists; otherwise the view.
    QWidget* owner = parent ? parent : (onOpen && MainWindow(doc.context()) ? MainWindow(doc.context()) : &view);
    // Only the economics editor activates the engine before opening.
    if (economics) doc.ActivateEngine();
    if (editor(owner, econ, geo, option, rec) != IDOK) return false;
    rec.input.econ = econ;
    rec.input.geo = geo;
    // Sets the analysis flag for the edited kind and keeps the other flags as they were.
    rec.input.AnalysisFlags |= economics ? ANALYSIS_ECONOMICS : ANALYSIS_JOBS;
    doc.Run();
    doc.NotifyViews(vnTablesChanged);
    doc.setDirty(true);
    return true;
}

}  // namespace

bool WinGrovaView::EditEconomics(bool onOpen, int option, QWidget* parent) {
    return EditAnalysis(*this, onOpen, option, parent, true);
}

bool WinGrovaView::EditLabour(bool onOpen, int option, QWidget* parent) {
    return EditAnalysis(*this, onOpen, option, parent, false);
}

// --- print-out -----------------------------------------------------------------

QFont PrintingFont(const GrovaContext* program) {
    QFont f = TableFont(program);
    // QFontInfo reports the face actually resolved, so a requested fixed face that resolved to a
    // proportional one is replaced.
    if (QFontInfo(f).fixedPitch()) return f;
    // A font sized in points reports a pixelSize of -1, so 13 px is used for the fallback face in
    // that case.
    const int px = f.pixelSize() > 0 ? f.pixelSize() : 13;
    return GrovaFixedFont("Courier New", px);
}

// --- a sequence of print-outs ------------------------------------------------------

PrintoutSequence::PrintoutSequence(std::vector<std::unique_ptr<GrovaPrintout>> parts)
    : Printout("GROVA"), parts_(std::move(parts)) {}

void PrintoutSequence::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    // pages_ is rebuilt from each part's maxPage. HasPage and PrintPage depend on it, so before
    // this call no page exists.
    pages_.clear();
    int total = 0;
    for (auto& p : parts_) {
        int a, b, c, d;
        p->GetDialogInfo(a, b, c, d);
        pages_.push_back(b);
        total += b;
    }
    minPage = 1;
    maxPage = total;
    selFrom = 1;
    selTo = total;
}

bool PrintoutSequence::HasPage(int page) {
    int total = 0;
    for (int n : pages_) total += n;
    return page >= 1 && page <= total;
}

void PrintoutSequence::PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) {
    for (size_t i = 0; i < parts_.size() && i < pages_.size(); ++i) {
        // Maps the overall page number to a page within one part: with parts of 3 and 2 pages,
        // page 5 passes the first part, becomes 2, and prints the second part's page 2.
        if (page <= pages_[i]) {
            parts_[i]->PrintPage(page, painter, pageRect, dpi);
            return;
        }
        page -= pages_[i];
    }
}

GrovaPrintout::GrovaPrintout(std::string text, QFont font, QPrinter* pagePrinter)
    : Printout("GROVA"), lines_(SplitLines(text)), font_(std::move(font)), pagePrinter_(pagePrinter) {}

QRect GrovaPrintout::TextRect(const QRect& pageRect, int dpi) {
    // Converts the millimetre margin to device pixels, adding 0.5 to round to the nearest pixel
    // before truncation.
    const int m = static_cast<int>(kPrintMarginMm * dpi / units::kInToMm + 0.5);
    QRect r = pageRect.adjusted(m, m, -m, -m);
    if (r.width() < 1 || r.height() < 1) r = pageRect;  // a page too small for margins
    return r;
}

QFont GrovaPrintout::PrintFont(int dpi, int width) const {
    QFont f = font_;
    // The display font's pixel height at 96 dots per inch, scaled.
    const int px = font_.pixelSize() > 0 ? font_.pixelSize() : 13;
    // At 300 dpi, 13 px becomes 13 * 300 / 96 = 40 px with integer division; the max keeps it at
    // least 1 px.
    const int full = std::max(1, px * dpi / 96);
    f.setPixelSize(full);
    size_t widest = 0;
    for (const std::string& l : lines_) widest = std::max(widest, l.size());
    if (widest == 0 || width <= 0) return f;
    QFontMetrics fm(f);
    // Narrowed until the widest line fits: no column is ever cut off.
    for (int px = full; fm.horizontalAdvance(QString(static_cast<int>(widest), QLatin1Char('0'))) > width && px > 1;) {
        const int needed = fm.horizontalAdvance(QString(static_cast<int>(widest), QLatin1Char('0')));
        // Scales the size by the width ratio, but always by at least 1 px per step: 40 px with
        // 2000 px needed and 1500 px available becomes min(39, 30) = 30.
        px = std::max(1, std::min(px - 1, static_cast<int>(px * double(width) / needed)));
        f.setPixelSize(px);
        fm = QFontMetrics(f);
    }
    return f;
}

bool GrovaPrintout::FitsAtHalfSize(int width, int dpi) const {
    QFont f = font_;
    const int px = font_.pixelSize() > 0 ? font_.pixelSize() : 13;
    // With the same scaling as PrintFont, then halved: 13 px at 300 dpi gives 40 / 2 = 20 px.
    f.setPixelSize(std::max(1, px * dpi / 96 / 2));
    size_t widest = 0;
    for (const std::string& l : lines_) widest = std::max(widest, l.size());
    return QFontMetrics(f).horizontalAdvance(QString(static_cast<int>(widest), QLatin1Char('0'))) <= width;
}

int GrovaPrintout::LineHeight(int dpi, int width) const {
    QFontMetrics fm(PrintFont(dpi, width));
    // The line height depends on the width, because a narrowed font has smaller metrics.
    return std::max(1, fm.height() + fm.leading());
}

void GrovaPrintout::Paginate(int pageHeight, int dpi) {
    // Cached by height and dpi only; callers reset lastHeight_ when the width changes, because the
    // font, and so the line height, depend on it.
    if (pageHeight == lastHeight_ && dpi == lastDpi_) return;
    lastHeight_ = pageHeight;
    lastDpi_ = dpi;
    perPage_ = LinesPerPage(pageHeight, LineHeight(dpi, lastWidth_));
    pages_ = PageCount(lineCount(), perPage_);
}

void GrovaPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    // Without a page printer, the count from the last pagination is reported, which starts at 1.
    if (pagePrinter_) {
        QPrinter& p = *pagePrinter_;
        const QRect text = TextRect(QRect(QPoint(0, 0), p.pageLayout().paintRectPixels(p.resolution()).size()),
                                    p.resolution());
        lastWidth_ = text.width();
        Paginate(text.height(), p.resolution());
    }
    minPage = 1;
    maxPage = pages_;
    selFrom = 1;
    selTo = pages_;
}

bool GrovaPrintout::HasPage(int page) { return page >= 1 && page <= pages_; }

void GrovaPrintout::PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) {
    const QRect text = TextRect(pageRect, dpi);
    // A new width forces Paginate to recompute, by clearing the cached height.
    if (text.width() != lastWidth_) {
        lastWidth_ = text.width();
        lastHeight_ = 0;
    }
    Paginate(text.height(), dpi);
    const QFont f = PrintFont(dpi, text.width());
    painter.setFont(f);
    QFontMetrics fm(f);
    const int lh = LineHeight(dpi, text.width());
    for (int i = 0; i < perPage_; ++i) {
        const int n = (page - 1) * perPage_ + i;
        if (n >= lineCount()) break;
        painter.drawText(text.left(), text.top() + i * lh + fm.ascent(), QString::fromStdString(lines_[n]));
    }
}

// --- export dialog -------------------------------------------------------------

FileExportDialog::FileExportDialog(QWidget* parent, char* delimiter, bool* headers, bool* description)
    : Dialog(parent, 10110, "Export Table"), delimiter_(delimiter), headers_(headers), description_(description) {
    // Each radio is paired with its delimiter in the OK handler: 2101 comma, 2102 semicolon, 2104
    // tab, 2105 the edit's character, and 2103 none, which leaves 0.
    addRadio(2103, "&Space", 1, {0, 0});
    addRadio(2101, "&Comma", 1, {1, 0});
    addRadio(2102, "S&emicolon", 1, {2, 0});
    addRadio(2104, "&Tab", 1, {3, 0});
    addRadio(2105, "&Other", 1, {4, 0});
    addEdit(2060, {4, 1});
    addCheck(2061, "Include Column Headers", {5, 0, 1, 2});
    addCheck(2062, "Include Stand Description", {6, 0, 1, 2});
    addOkCancelHelp();
    setHelpContext(1032);
    // One character, counted at OK, which refuses a longer text with the
    // reason: the box holds what is typed whole.
    holdWholeText(2060);
    const char d = *delimiter_;
    // Any delimiter other than a comma, semicolon or tab preselects Other; 0 preselects Space.
    setCheck(d == ',' ? 2101 : d == ';' ? 2102 : d == '\t' ? 2104 : d ? 2105 : 2103, true);
    // Only a delimiter that is none of the named ones is shown in the Other box.
    if (d && d != ',' && d != ';' && d != '\t') setText(2060, cp1252ToUtf8(std::string(1, d)));
    setCheck(2061, *headers_);
    setCheck(2062, *description_);
    on(2105, Event::Clicked, [this] { focus(2060); });
    // The edit taking the focus chooses "Other".
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now == ctl(2060)) setCheck(2105, true);
    });
    on(IdOk, Event::Clicked, [this] {
        char c = 0;
        if (isChecked(2101))
            c = ',';
        else if (isChecked(2102))
            c = ';';
        else if (isChecked(2104))
            c = '\t';
        else if (isChecked(2105)) {
            // Passes the current delimiter as one character, or as an empty string when it is 0.
            const std::string kept(*delimiter_ ? 1 : 0, *delimiter_);
            const std::optional<Cp1252Text> t = acceptedCp1252(2060, "the export file", 1, "GROVA Error", &kept);
            // On a refused text the dialog stays open and none of the outputs is changed.
            if (!t) return;
            // An empty Other box yields 0, the same value Space gives.
            c = t->empty() ? 0 : t->bytes()[0];
        }
        *delimiter_ = c;
        *headers_ = isChecked(2061);
        *description_ = isChecked(2062);
        // The outputs are written only on this path, so a cancelled dialog leaves the caller's
        // values untouched.
        EndDialog(IdOk);
    });
}
