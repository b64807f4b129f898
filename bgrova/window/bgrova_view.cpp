/*
 * Builds the output view of a batch document and the print-out of its text. TBGrovaView binds the
 * run, wizard, coefficient, find and help commands to its document. FillText asks the document
 * which output file to show and, when that file exists, lets the subclass's WriteTable write it
 * into a stream, then passes the text through cp1252ToUtf8 into the editor. TCustomView's
 * WriteTable copies the output file from the settings' output path and retitles the view.
 * BatchTextPrintout splits a text into lines and learns how many fit on a page only when a page is
 * painted.
 */
#include "bgrova_view.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <filesystem>
#include <sstream>

#include "akframe.h"
#include "aksystem.h"
#include "aktext.h"
#include "akui.h"
#include "coef_dialogs.h"
#include "preferences.h"

using namespace appkit;

namespace {

// Stays empty until SetBatchViewFont is called; until then BatchViewFont falls back to the
// system's fixed-pitch font.
std::optional<QFont>& AppFont() {
    static std::optional<QFont> font;
    return font;
}

// The settings' path fields may be full with no terminator: strnlen stops at BATCH_PATH_SIZE, so
// the string never reads past the field.
std::string Field(const char* text) { return std::string(text, strnlen(text, BATCH_PATH_SIZE)); }

// A column range counts as used when its flag is nonzero; this gates the thinning, fertiliser and
// retention commands below.
bool Used(const ColumnRange& r) { return r.used != 0; }

}  // namespace

void SetBatchViewFont(const QFont& font) { AppFont() = font; }

QFont BatchViewFont() {
    if (AppFont()) return *AppFont();
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Both the command handlers and the enable tests go through this map, so each command and its page
// stay paired in one place; any other command gives page 0.
int WizardPageOfCommand(int command) {
    switch (command) {
        case CmInputFile: return 5001;
        case CmInputSpecies: return 5002;
        case CmInputVariables: return 5003;
        case CmInputThinning: return 8000;
        case CmInputFertiliser: return 7000;
        case CmInputRetention: return 5010;
        case CmOutputFile: return 5007;
        case CmOutputFormat: return 5004;
        case CmOutputValues: return 12140;
        case CmTableSpecs: return 10190;
        case CmFormatCustom: return 5006;
        case CmSiMappings: return 5008;
        case CmVolumeMappings: return 5009;
        default: return 0;
    }
}

// --- TBGrovaView ----------------------------------------------------------------

TBGrovaView::TBGrovaView(TBGrovaDocument& doc, int kind, int helpContext)
    : TextView(doc), doc_(doc), kind_(kind), helpContext_(helpContext) {
    editor()->setReadOnly(true);
    editor()->setBackgroundRole(QPalette::Base);
    // The font is applied again on vnFontChanged.
    SetFont(BatchViewFont());
    BindCommands();
}

void TBGrovaView::BindCommands() {
    onCommand(CmBatchRun, [this] { doc_.Run(); });
    // Disabled while any run is going, since a second run is not started.
    onEnable(CmBatchRun, [](CommandState& s) { s.enabled = !BatchRunInProgress(); });

    // The enable tests below read these settings each time they run, so a changed output format or
    // column range shows at the next menu check.
    const BatchRcd& st = doc_.Settings();
    // True only for OUTPUT_FORMAT_CUSTOM; the value, table-spec and custom-format commands need
    // it.
    auto custom = [&st] { return st.output_format == OUTPUT_FORMAT_CUSTOM; };
    // Each command has an extra condition, or nullptr when it depends only on the wizard having
    // its page. For example, CmInputThinning is enabled only when the wizard has page 8000 and
    // CT_DENSITY is used.
    const std::pair<int, std::function<bool()>> pages[] = {
        {CmInputFile, nullptr},
        {CmInputSpecies, nullptr},
        {CmInputVariables, nullptr},
        {CmInputThinning, [&st] { return Used(st.CT_DENSITY); }},
        {CmInputFertiliser, [&st] { return Used(st.FERT_STARTAGE[0]); }},
        {CmInputRetention, [&st] { return Used(st.VRAF_EDGE1); }},
        {CmOutputFile, nullptr},
        {CmOutputFormat, nullptr},
        {CmOutputValues, custom},
        {CmTableSpecs, custom},
        {CmFormatCustom, custom},
        {CmSiMappings, nullptr},
        {CmVolumeMappings, nullptr},
    };
    for (const auto& [id, when] : pages) {
        // A plain int copy of the binding, so the lambdas can capture it by value.
        const int command = id;
        onCommand(command, [this, command] { doc_.RunWizard(WizardPageOfCommand(command), this); });
        // `when` is copied into the closure, so it outlives the local array.
        onEnable(command, [when, command](CommandState& s) {
            s.enabled = TBGrovaDocument::CanOpenWizardAt(WizardPageOfCommand(command)) && (!when || when());
        });
    }

    // `changed` becomes 1 only when OK stored a coefficient that differs from the settings; only
    // then are the marks set and the run question asked.
    onCommand(CmSnagCoefs, [this] {
        short changed = 0;
        SnagCoefDialog dialog(this, &doc_.Settings(), &changed);
        dialog.Execute();
        if (changed) doc_.CoefficientsChanged(this);
    });
    onCommand(CmCwdCoefs, [this] {
        short changed = 0;
        CWDModelDialog dialog(this, &doc_.Settings(), &changed);
        dialog.Execute();
        if (changed) doc_.CoefficientsChanged(this);
    });

    // Find always asks for the text. FindNext reuses the last text, and it is disabled until a
    // search has been made.
    onCommand(CmFind, [this] { Find(false); });
    onCommand(CmFindNext, [this] { Find(true); });
    onEnable(CmFindNext, [this](CommandState& s) { s.enabled = !findText_.empty(); });
    onEnable(CmReplace, [](CommandState& s) { s.enabled = false; });  // the view is read-only
    onCommand(IdHelp, [this] { ShowHelp(helpContext_); });
    onCommand(CmViewHelp, [this] { ShowHelp(helpContext_); });
}

void TBGrovaView::Find(bool again) {
    if (!again || findText_.empty()) {
        std::string text = findText_;
        // The box starts with the previous search. Cancelling or clearing it leaves findText_ as
        // it was and searches nothing.
        if (!ui().inputText(this, "Find", "Find what:", text) || text.empty()) return;
        findText_ = text;
    }
    const QString what = QString::fromStdString(findText_);
    if (editor()->find(what)) return;
    // From the top once more.
    QTextCursor start = editor()->textCursor();
    start.movePosition(QTextCursor::Start);
    editor()->setTextCursor(start);
    if (!editor()->find(what)) MessageBox(this, "Cannot find \"" + findText_ + "\".", "Find", Icon::Information);
}

bool TBGrovaView::CanClose() {
    // Only the last view of a document asks the document, so closing one of several views never
    // prompts.
    if (doc_.views().size() > 1) return true;
    return doc_.CanClose();
}

bool TBGrovaView::SetDocTitle(const std::string& title, int index) {
    // For example, title "a.par", output "out.txt" and index 2 give "a.par : out.txt:2"; an empty
    // title gives just "out.txt".
    const std::string output = Field(doc_.Settings().output_path);
    std::string caption = title.empty() ? output : title + " : " + output;
    if (index > 0) caption += ":" + std::to_string(index);
    // File names, shown as the system names them.
    const QString text = QFile::decodeName(QByteArray::fromStdString(caption));
    setWindowTitle(text);
    // The MDI frame, when the view has one, carries the same caption.
    if (MdiChild* c = child()) c->setWindowTitle(text);
    return true;
}

bool TBGrovaView::OnEvent(int event, long arg) {
    // Notifications answer false; only the kind queries can answer true, when kind_ equals
    // (vnIsViewKind) or differs from (vnIsNotViewKind) arg.
    switch (event) {
        case vnFontChanged: SetFont(BatchViewFont()); return false;
        case vnDisplayChanged:
        case vnTablesChanged:
        case vnTableSpecsChanged: FillText(); return false;
        case vnTitleChanged:
            // The caption and the shown text both depend on the settings, so both are redone.
            SetDocTitle(doc_.title(), 0);
            FillText();
            return false;
        case vnIsViewKind: return kind_ == arg;
        case vnIsNotViewKind: return kind_ != arg;
        default: return false;
    }
}

bool TBGrovaView::FillText() {
    // With no output, or a missing file, the stream stays empty: the view is cleared and the
    // result is still true. The error_code form makes a filesystem error count as absent instead
    // of throwing.
    BusyCursor busy;
    std::ostringstream out;
    bool ok = true;
    std::error_code ec;
    const std::string output = doc_.OutputToShow();
    if (!output.empty() && std::filesystem::exists(output, ec))
        ok = WriteTable(out, &doc_.core().Record(), &doc_.Settings(), 0, "\n", false);
    SetText(cp1252ToUtf8(out.str()));
    return ok;
}

// --- TCustomView ----------------------------------------------------------------

TCustomView::TCustomView(TBGrovaDocument& doc) : TBGrovaView(doc, 14, 30576) { FillText(); }

// Ignores record, arg and withTitle. A null lineEnd means "\r\n"; FillText passes "\n". When the
// file cannot be opened, a box is shown over the main window and false is returned, so FillText
// shows nothing. On success the help context follows the output format.
bool TCustomView::WriteTable(std::ostream& out, Document_Output_Tables*, BatchRcd* settings, int, const char* lineEnd,
                             bool) {
    const std::string path = Field(settings->output_path);
    const OutputViewText t = CopyOutputForView(path, lineEnd ? lineEnd : "\r\n");
    if (!t.opened) {
        MessageBox(BatchMainWindow(), t.message, "BGROVA Error!", Icon::Error);
        return false;
    }
    out << t.text;
    SetDocTitle(Doc().title(), 0);
    setHelpContext(OutputViewHelpContext(settings->output_format));
    return true;
}

// --- printing -------------------------------------------------------------------

BatchTextPrintout::BatchTextPrintout(std::string title, std::string text, QFont font)
    : Printout(std::move(title)), font_(std::move(font)) {
    // A trailing newline adds no empty last line, and a last line without one is still kept.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines_.push_back(line);
}

QString BatchTextPrintout::Heading() const { return QString::fromStdString(title()); }

// Page 1 always exists, even for empty text. Later pages exist only after a page has been painted
// and perPage_ is known. For example, with 120 lines and 50 per page, pages 2 and 3 exist (50 and
// 100 are below 120) and page 4 does not (150).
bool BatchTextPrintout::HasPage(int page) {
    if (page == 1) return true;
    return perPage_ > 0 && static_cast<std::size_t>((page - 1) * perPage_) < lines_.size();
}

void BatchTextPrintout::PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) {
    // 9 points at the device's resolution, whatever device paints.
    QFont f = font_;
    // At 600 dpi this is 9*600/72 = 75 pixels; the floor of 1 covers very low resolutions.
    f.setPixelSize(std::max(1, qRound(9.0 * dpi / 72.0)));
    painter.save();
    painter.setFont(f);
    const QFontMetrics fm(f);
    const int margin = dpi * 3 / 4;  // 0.75 inch
    const int lineHeight = std::max(1, fm.lineSpacing());
    // Example at 600 dpi: a page 6600 high, margins of 450 and line spacing 80 give (6600-900)/80
    // = 71 lines, minus 2, so 69 text lines.
    perPage_ = std::max(1, (pageRect.height() - 2 * margin) / lineHeight - 2);  // heading and a blank line
    const int left = pageRect.left() + margin;
    int y = pageRect.top() + margin + fm.ascent();
    painter.drawText(left, y, Heading());
    const QString number = QStringLiteral("Page %1").arg(page);
    // The page number is right-aligned at the right margin, on the heading's baseline.
    painter.drawText(pageRect.right() - margin - fm.horizontalAdvance(number), y, number);
    y += 2 * lineHeight;
    // The first line follows from perPage_ as worked out from this page's rect and dpi, so every
    // page is assumed to have the same size.
    const std::size_t first = static_cast<std::size_t>((page - 1) * perPage_);
    for (std::size_t i = first; i < lines_.size() && i < first + static_cast<std::size_t>(perPage_); ++i) {
        painter.drawText(left, y, QString::fromStdString(lines_[i]));
        y += lineHeight;
    }
    // Restores the painter's font and state for the caller.
    painter.restore();
}
