/*
 * Builds the settings wizard's column pages and the file preview they share. FilePreviewPanel puts
 * a read-only fixed-pitch view, four line-number labels, two scroll bars of its own and an
 * optional three-line ruler into a dialog's grid. The view's built-in bars are hidden and set from
 * firstLine_ and firstColumn_, which hold the position; every scroll ends in Redraw, which
 * rewrites the labels and the ruler. Each page's constructor builds its rows and must then call
 * FinishSetUp, which adds the preview below them, runs the page's LoadPage and loads the input
 * file. CheckAndStore passes the page's controls, read by id, to the page's CheckPage and reports
 * any message.
 */
#include "input_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "akdialog.h"
#include "aktext.h"
#include "akui.h"
#include "bgrova_view.h"

using namespace appkit;

// --- the preview ---------------------------------------------------------------------

namespace {

// Calls its function on each resize of the object it watches. It returns false so that the watched
// object still gets the event.
class ResizeWatcher : public QObject {
public:
    // As a child of `parent`, the watcher is deleted with it.
    ResizeWatcher(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) f_();
        return false;
    }

private:
    std::function<void()> f_;
};

}  // namespace

// Every widget is parented to `dialog` and registered by id, so the dialog's setText and show
// reach it. With a ruler, rows 0 to 2 hold the ruler and the four line labels and the preview
// start at row 3. The vertical bar sits in column 2 beside the preview, and the horizontal bar
// sits one row below it.
FilePreviewPanel::FilePreviewPanel(Dialog& dialog, bool ruler, int row, int columns) : dialog_(dialog), ruler_(ruler) {
    const QFont fixed = BatchViewFont();
    const QFontMetrics fm(fixed);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    preview_ = new QPlainTextEdit(&dialog);
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setFont(fixed);
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->document()->setDocumentMargin(0);
    // Four line spacings plus both frames plus 2 pixels, so exactly four lines fit; the built-in
    // bars are off and take no room.
    preview_->setFixedHeight(fm.lineSpacing() * 4 + 2 * preview_->frameWidth() + 2);
    // Fits 80 characters of the fixed-pitch font, so at least 80 columns show.
    preview_->setMinimumWidth(fm.horizontalAdvance(QString(80, '0')) + 2 * preview_->frameWidth());
    dialog.registerControl(IdPreview, preview_);
    const int top = ruler ? 3 : 0;
    if (ruler) {
        for (int i = 0; i < 3; ++i) {
            auto* line = new QLabel(&dialog);
            line->setFont(fixed);
            line->setTextFormat(Qt::PlainText);
            line->setIndent(0);
            line->setMargin(0);
            // The text starts where the preview's text starts.
            line->setContentsMargins(preview_->frameWidth(), 0, 0, 0);
            // With an Ignored horizontal policy and a least width of 1, the ruler's long text
            // never widens its column; the preview sets the width.
            line->setMinimumWidth(1);
            line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            dialog.registerControl(IdRuler + i, line);
            grid->addWidget(line, i, 1);
        }
    }
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(&dialog);
        label->setFont(fixed);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for a five-digit line number plus 6 pixels.
        label->setMinimumWidth(fm.horizontalAdvance("00000") + 6);
        label->setFixedHeight(fm.lineSpacing());
        dialog.registerControl(IdLineLabel + i, label);
        grid->addWidget(label, top + i, 0, Qt::AlignTop);
    }
    grid->addWidget(preview_, top, 1, 4, 1);
    vbar_ = new QScrollBar(Qt::Vertical, &dialog);
    dialog.registerControl(IdVScroll, vbar_);
    grid->addWidget(vbar_, top, 2, 4, 1);
    hbar_ = new QScrollBar(Qt::Horizontal, &dialog);
    dialog.registerControl(IdHScroll, hbar_);
    grid->addWidget(hbar_, top + 4, 1);
    // max(1, columns) gives a span of at least one column even when the page grid reports no
    // columns.
    dialog.grid()->addLayout(grid, row, 0, 1, std::max(1, columns));
    // ScrollLines sets vbar_ back only when the value differs, so this connection does not loop.
    QObject::connect(vbar_, &QScrollBar::valueChanged, &dialog, [this](int v) { ScrollLines(v); });
    // The columns in view follow the preview's width.
    preview_->viewport()->installEventFilter(new ResizeWatcher(preview_, [this] { Resized(); }));
    QObject::connect(hbar_, &QScrollBar::valueChanged, &dialog, [this](int v) { ScrollColumns(v); });
}

void FilePreviewPanel::Load(const std::string& path, int skip) {
    const FilePreview p = LoadFilePreview(path);
    // The message is shown, but loading still goes on with whatever text came back.
    if (!p.message.empty()) MessageBox(nullptr, p.message, PREVIEW_CAPTION, Icon::Information);
    // text_ keeps the raw text, '\r' included, for PreviewScrollRanges.
    text_ = p.text;
    std::string shown;
    for (char c : p.text)
        if (c != '\r') shown += c;
    // Every '\r' and one final newline are dropped, so there is no empty block at the end. For
    // example, "a\r\nb\r\n" shows as "a\nb".
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    preview_->setPlainText(QString::fromStdString(cp1252ToUtf8(shown)));
    // Lay every line out now, so that the preview knows its widest line
    // and can scroll as far as the ruler goes.
    QAbstractTextDocumentLayout* layout = preview_->document()->documentLayout();
    for (QTextBlock b = preview_->document()->firstBlock(); b.isValid(); b = b.next()) layout->blockBoundingRect(b);
    // The ranges must be set first: the clamp below needs maxFirstLine_.
    SetRanges();
    firstLine_ = firstColumn_ = 0;
    hbar_->setValue(0);
    ScrollColumns(0);
    const int start = std::max(0, std::min(skip, maxFirstLine_));
    vbar_->setValue(start);
    ScrollLines(start);
}

// Counts the columns in view from the width of '.'; with a fixed-pitch font, every character has
// that width.
void FilePreviewPanel::SetRanges() {
    // The columns that fit across the preview as it is now (before the page
    // is shown: its least width).
    const QFontMetricsF fm(preview_->font());
    // The floor of 1 pixel keeps the division below from dividing by zero.
    const double width = std::max(1.0, fm.horizontalAdvance('.'));
    int client = preview_->viewport()->width();
    // Before the page is shown the viewport may still be small, so the preview's least width minus
    // its frames is used.
    if (!preview_->isVisible()) client = std::max(client, preview_->minimumWidth() - 2 * preview_->frameWidth());
    // The +1 counts a partly visible column. For example, 640 pixels at 8 pixels a column gives 80
    // + 1 = 81.
    visibleColumns_ = static_cast<int>(std::lround(client / width)) + 1;
    const PreviewRanges r = PreviewScrollRanges(text_, visibleColumns_);
    maxFirstLine_ = r.maxFirstLine;
    maxFirstColumn_ = r.maxFirstColumn;
    // A bar with nothing to scroll is disabled. max(0, …) keeps each range from going negative.
    // One page is 3 lines vertically and half the visible columns (at least 1) horizontally.
    vbar_->setEnabled(maxFirstLine_ > 0);
    vbar_->setRange(0, std::max(0, maxFirstLine_));
    vbar_->setPageStep(3);
    hbar_->setEnabled(maxFirstColumn_ > 0);
    hbar_->setRange(0, std::max(0, maxFirstColumn_));
    hbar_->setPageStep(std::max(1, visibleColumns_ / 2));
}

// After the viewport's width changes, the maxima change, so the current column and line are
// clamped again against the new ones.
void FilePreviewPanel::Resized() {
    SetRanges();
    ScrollColumns(firstColumn_);
    ScrollLines(firstLine_);
}

void FilePreviewPanel::ScrollLines(int to) {
    firstLine_ = std::clamp(to, 0, std::max(0, maxFirstLine_));
    // In a QPlainTextEdit the vertical bar counts lines, so the hidden built-in bar takes the line
    // number directly.
    preview_->verticalScrollBar()->setValue(firstLine_);
    // The check skips a needless set when the change came from vbar_ itself.
    if (vbar_->value() != firstLine_) vbar_->setValue(firstLine_);
    Redraw();
}

void FilePreviewPanel::ScrollColumns(int to) {
    firstColumn_ = std::clamp(to, 0, std::max(0, maxFirstColumn_));
    // The text's own advance (fractional pixels), so that column n stays under the ruler's n.
    const QFontMetricsF fm(preview_->font());
    // The horizontal bar counts pixels. The advance of firstColumn_ dots is rounded once, so the
    // error does not grow per column. For example, column 100 at 7.8 pixels lands at 780, not at
    // 100 × 8 = 800.
    preview_->horizontalScrollBar()->setValue(
        static_cast<int>(std::lround(fm.horizontalAdvance(QString(firstColumn_, QChar('.'))))));
    if (hbar_->value() != firstColumn_) hbar_->setValue(firstColumn_);
    Redraw();
}

void FilePreviewPanel::Redraw() {
    // DrawColumnRuler gets the first column, one past the last visible column, and the first line.
    // The line labels always change; the ruler rows change only when the panel has a ruler.
    const ColumnRuler r = DrawColumnRuler(firstColumn_, firstColumn_ + visibleColumns_, firstLine_);
    for (int i = 0; i < 4; ++i) dialog_.setText(IdLineLabel + i, r.lineLabels[static_cast<std::size_t>(i)]);
    if (!ruler_) return;
    dialog_.setText(IdRuler, r.hundreds);
    dialog_.setText(IdRuler + 1, r.tens);
    dialog_.setText(IdRuler + 2, r.marks);
}

// --- InputDialog ---------------------------------------------------------------------------

InputDialog::InputDialog(QWidget* parent, int pageId, const std::string& caption, BatchRcd* settings, int helpContext)
    : BGrovaDialog(parent, pageId, caption, settings, helpContext) {}

InputDialog::~InputDialog() = default;

void InputDialog::FinishSetUp() {
    // The preview goes at the current row count, so it sits below every row the page added and
    // spans all its columns. This is why FinishSetUp must come after the rows are built.
    preview_ = std::make_unique<FilePreviewPanel>(*this, true, grid()->rowCount(), grid()->columnCount());
    enable(WIZARD_FINISH, settings_->output_chosen != 0);
    LoadPage();
    // input_path is a fixed-size buffer; strnlen stops at BATCH_PATH_SIZE even when no terminator
    // is found. The file opens at line SKIP + 1.
    preview_->Load(std::string(settings_->input_path, strnlen(settings_->input_path, BATCH_PATH_SIZE)),
                   settings_->SKIP);
}

bool InputDialog::CheckAndStore(bool finishing) {
    // Starts as COLUMN_CAPTION; CheckPage may replace it (the species page does).
    std::string caption = COLUMN_CAPTION;
    const std::string message = CheckPage(finishing, caption);
    if (message.empty()) return true;
    // When Quiet() is true, the page is refused without any box.
    if (Quiet()) return false;
    // The no-species caption gets a plain box without an icon; every other message goes through
    // Invalid.
    if (caption == SPECIES_NONE_CAPTION)
        MessageBox(this, message, caption, Icon::None);
    else
        Invalid(message, caption);
    return false;
}

// The lambdas read the live controls by id through `this`, so the PageControls is good only while
// the dialog lives.
PageControls InputDialog::Controls() const {
    return PageControls{[this](int id) { return text(id); }, [this](int id) { return isChecked(id); },
                        [this](int id) { return isShown(id); }};
}

QLineEdit* InputDialog::AddColumnEdit(int id, const Cell& at) {
    QLineEdit* e = addEdit(id, at);
    // The box holds a pasted column whole: the page reads every character
    // of it ("0000512" is past the last column), never the first few as
    // another column.
    holdWholeText(id);
    // Room for five digits plus 12 pixels.
    e->setFixedWidth(QFontMetrics(e->font()).horizontalAdvance("00000") + 12);
    QSizePolicy p = e->sizePolicy();
    // Keeps the edit's space when it is hidden, so hiding a row's edits does not shift the grid's
    // columns.
    p.setRetainSizeWhenHidden(true);
    e->setSizePolicy(p);
    return e;
}

// Row ids: `id` is the box or label, id + 1 the start edit and id + 2 the end edit.
void InputDialog::AddColumnRow(QGroupBox* group, int row, int id, bool box, bool oneColumn, const std::string& label) {
    if (box)
        addCheck(id, label, {row, 0, 1, 1, group});
    else
        addStatic(id, label, {row, 0, 1, 1, group});
    AddColumnEdit(id + 1, {row, 1, 1, 1, group});
    if (!oneColumn) AddColumnEdit(id + 2, {row, 2, 1, 1, group});
}

void InputDialog::WriteRange(int startId, int endId, const ColumnRange& r) {
    // Stored ranges count from 0 and are shown from 1: a stored start of 0 shows as "1". An endId
    // of 0 means the row has no end edit.
    setText(startId, WriteIntField(r.start + 1));
    if (endId != 0) setText(endId, WriteIntField(r.end + 1));
}

void InputDialog::ShowEdits(int startId, int endId, bool on) {
    show(startId, on);
    if (endId != 0) show(endId, on);
}

namespace {

// "Start" and "End" over the edit columns of a group.
void ColumnHeads(Dialog& d, QGroupBox* g, int row, int col) {
    // Id -1: these headings are never addressed again.
    d.addStatic(-1, "Start", {row, col, 1, 1, g});
    d.addStatic(-1, "End", {row, col + 1, 1, 1, g});
}

}  // namespace

// --- the species page (5002) ------------------------------------------------------------------

InputSpeciesDialog::InputSpeciesDialog(QWidget* parent, BatchRcd* settings)
    : InputDialog(parent, 5002, "Input Species Variables", settings, 30560) {
    using namespace species_ids;
    // The two mode radios share group 32201; the click handlers below also keep them exclusive.
    QGroupBox* mode = addGroup(32201, "SI calculation", {0, 0});
    addRadio(SiteIndexMode, "Site Index", 32201, {0, 0, 1, 1, mode});
    addRadio(HeightMode, "Height", 32201, {0, 1, 1, 1, mode});
    QGroupBox* extras = addGroup(-1, "", {0, 1});
    addStatic(AgeLabel, "Total Age", {0, 0, 1, 1, extras});
    AddColumnEdit(AgeStart, {0, 1, 1, 1, extras});
    AddColumnEdit(AgeEnd, {0, 2, 1, 1, extras});
    addStatic(SiteClassLabel, "Site Index Class", {0, 3, 1, 1, extras});
    AddColumnEdit(SiteClass, {0, 4, 1, 1, extras});

    QGroupBox* g = addGroup(-1, "", {1, 0, 1, 2});
    addStatic(-1, "Species Code", {2, 0, 1, 1, g});
    addStatic(PercentLabel, "Percent Composition", {3, 0, 1, 1, g});
    addStatic(SiRowLabel, "Site Index", {4, 0, 1, 1, g});
    addStatic(-1, "Genetic Worth", {5, 0, 1, 1, g});
    addStatic(-1, "Custom Stock Height", {6, 0, 1, 1, g});
    // Species k takes three grid columns from c = 1 + 3k: its name over all three in row 0, start
    // edits at c + 1 and end edits at c + 2. For example, k = 2 uses columns 7 to 9. Species 1 is
    // always in use, so it has a label instead of a box.
    for (int k = 0; k < 5; ++k) {
        const int c = 1 + 3 * k;
        const std::string name = "Species " + std::to_string(k + 1);
        if (k == 0)
            addStatic(Species1Label, name, {0, c, 1, 3, g});
        else
            addCheck(SpeciesBox(k), name, {0, c, 1, 3, g});
        addStatic(HeaderStart(k), "Start", {1, c + 1, 1, 1, g});
        addStatic(HeaderStart(k) + 1, "End", {1, c + 2, 1, 1, g});
        AddColumnEdit(CodeStart(k), {2, c + 1, 1, 1, g});
        AddColumnEdit(CodeStart(k) + 1, {2, c + 2, 1, 1, g});
        AddColumnEdit(PercentStart(k), {3, c + 1, 1, 1, g});
        AddColumnEdit(PercentStart(k) + 1, {3, c + 2, 1, 1, g});
        addCheck(SiBox(k), "", {4, c, 1, 1, g});
        AddColumnEdit(SiStart(k), {4, c + 1, 1, 1, g});
        AddColumnEdit(SiStart(k) + 1, {4, c + 2, 1, 1, g});
        addCheck(GwBox(k), "", {5, c, 1, 1, g});
        AddColumnEdit(GwStart(k), {5, c + 1, 1, 1, g});
        AddColumnEdit(GwStart(k) + 1, {5, c + 2, 1, 1, g});
        addCheck(StockBox(k), "", {6, c, 1, 1, g});
        AddColumnEdit(StockStart(k), {6, c + 1, 1, 1, g});
        AddColumnEdit(StockStart(k) + 1, {6, c + 2, 1, 1, g});
        // Each row box shows or hides its own start and end edits; `first` is the start-edit id
        // that matches the box.
        for (int box : {SiBox(k), GwBox(k), StockBox(k)}) {
            const int first = box == SiBox(k) ? SiStart(k) : box == GwBox(k) ? GwStart(k) : StockStart(k);
            on(box, Event::Clicked, [this, box, first] { ShowEdits(first, first + 1, isChecked(box)); });
        }
        // Box k changes species k and every later one. The percent row of species 1 follows box 2,
        // since percentages matter only with a second species.
        if (k > 0)
            on(SpeciesBox(k), Event::Clicked, [this, k] {
                const bool state = isChecked(SpeciesBox(k));
                Cascade(k, state);
                if (k == 1) {
                    ShowEdits(PercentStart(0), PercentStart(0) + 1, state);
                    enable(PercentLabel, state);
                }
            });
    }
    // Each radio sets the other one to the opposite state and shows or hides the height-mode
    // extras.
    on(HeightMode, Event::Clicked, [this] {
        setCheck(species_ids::SiteIndexMode, !isChecked(species_ids::HeightMode));
        HeightExtras(isChecked(species_ids::HeightMode));
    });
    on(SiteIndexMode, Event::Clicked, [this] {
        setCheck(species_ids::HeightMode, !isChecked(species_ids::SiteIndexMode));
        HeightExtras(!isChecked(species_ids::SiteIndexMode));
    });
    FinishSetUp();
}

bool InputSpeciesDialog::IsHeightMode() const { return isChecked(species_ids::HeightMode); }

// Rewrites the edits from the stored ranges whether `on` is true or not, so a species shown again
// shows what is stored, not text typed before it was hidden.
void InputSpeciesDialog::FillSpecies(int k, bool on) {
    using namespace species_ids;
    const BatchRcd& s = *settings_;
    WriteRange(CodeStart(k), CodeStart(k) + 1, s.SPECIES[k]);
    WriteRange(PercentStart(k), PercentStart(k) + 1, s.SPECCOMP[k]);
    WriteRange(GwStart(k), GwStart(k) + 1, s.GW_EXGAIN[k]);
    WriteRange(StockStart(k), StockStart(k) + 1, s.STOCK_HT[k]);
    ShowEdits(CodeStart(k), CodeStart(k) + 1, on);
    // Percent edits show only while species 2 is checked.
    ShowEdits(PercentStart(k), PercentStart(k) + 1, on && isChecked(SpeciesBox(1)));
    ShowSiRow(k, on);
    const struct {
        int box, first;
        bool used;
    } rows[] = {{GwBox(k), GwStart(k), s.GW_EXGAIN[k].used != 0},
                {StockBox(k), StockStart(k), s.STOCK_HT[k].used != 0}};
    // The genetic-worth and stock-height boxes are ticked from the stored used flags and enabled
    // only while the species is in use. Their edits show only when both hold.
    for (const auto& r : rows) {
        enable(r.box, on);
        setCheck(r.box, r.used);
        ShowEdits(r.first, r.first + 1, on && r.used);
    }
    enable(HeaderStart(k), on);
    enable(HeaderStart(k) + 1, on);
}

// Unchecking species k unchecks, and empties the rows of, every later species in turn; for
// example, unchecking species 2 (k = 1) clears species 3 to 5. Checking a species only enables the
// next box and does not tick it. k < 4 stops at the fifth species.
void InputSpeciesDialog::Cascade(int k, bool on) {
    using namespace species_ids;
    FillSpecies(k, on);
    if (k < 4) {
        enable(SpeciesBox(k + 1), on);
        if (!on) {
            setCheck(SpeciesBox(k + 1), false);
            Cascade(k + 1, false);
        }
    }
}

void InputSpeciesDialog::HeightExtras(bool on) {
    using namespace species_ids;
    enable(AgeLabel, on);
    enable(SiteClassLabel, on);
    show(SiteClass, on);
    show(AgeStart, on);
    show(AgeEnd, on);
    // In height mode the row's label reads "Height".
    setText(species_ids::SiRowLabel, on ? "Height" : "Site Index");
    // The row now stands for the other field: it shows that field's stored
    // ranges, never the ones the other mode showed.
    for (int k = 0; k < 5; ++k) ShowSiRow(k, k == 0 || isChecked(SpeciesBox(k)));
}

void InputSpeciesDialog::ShowSiRow(int k, bool on) {
    using namespace species_ids;
    // The row reads HEIGHT or SITE_INDEX, whichever the radio now chosen selects.
    const ColumnRange& si = IsHeightMode() ? settings_->HEIGHT[k] : settings_->SITE_INDEX[k];
    WriteRange(SiStart(k), SiStart(k) + 1, si);
    enable(SiBox(k), on);
    setCheck(SiBox(k), si.used != 0);
    ShowEdits(SiStart(k), SiStart(k) + 1, on && si.used != 0);
}

void InputSpeciesDialog::LoadPage() {
    using namespace species_ids;
    BatchRcd& s = *settings_;
    // Writes to the settings: species 1 is always marked used.
    s.SPECIES[0].used = 1;
    // Any value other than 1 (0 or 2, for example) opens the page in height mode.
    const bool height = s.site_index_given != 1;
    setCheck(SiteIndexMode, !height);
    setCheck(HeightMode, height);
    enable(Species1Label, true);
    enable(PercentLabel, s.SPECIES[1].used != 0);
    for (int k = 1; k < 5; ++k) {
        // Box k is enabled only when the species before it is in use.
        enable(SpeciesBox(k), s.SPECIES[k - 1].used != 0);
        setCheck(SpeciesBox(k), s.SPECIES[k].used != 0);
    }
    for (int k = 0; k < 5; ++k) FillSpecies(k, s.SPECIES[k].used != 0);
    enable(AgeLabel, height);
    enable(SiteClassLabel, height);
    show(AgeStart, height && s.AGE.used);
    show(AgeEnd, height && s.AGE.used);
    show(SiteClass, height && s.SITE.used);
    setText(species_ids::SiRowLabel, height ? "Height" : "Site Index");
    // The site class is a single edit, so it shows only its start, plus 1.
    setText(SiteClass, WriteIntField(s.SITE.start + 1));
    WriteRange(AgeStart, AgeEnd, s.AGE);
}

std::string InputSpeciesDialog::CheckPage(bool finishing, std::string& caption) {
    return SpeciesPageCheckAndStore(*settings_, Controls(), finishing, caption);
}

// --- the stand-variables page (5003) ---------------------------------------------------------------

InputVariablesDialog::InputVariablesDialog(QWidget* parent, BatchRcd* settings)
    : InputDialog(parent, 5003, "Input Variables", settings, 30561) {
    // The rows by group; field order stays the rules' (StandPageRows).
    const struct {
        const char* title;
        int row, col;
        std::vector<int> rows;  // row ids; 0: the group's switch below
    } groups[] = {
        {"Stand", 0, 0, {17000, 17003, STAND_BEC, 17021, 17036}},
        {"Stand Regeneration", 1, 0, {17009, 17027, 17006, 0}},
        {"Operational Adjustment Factors",
         0,
         1,
         {17015, 17018, STAND_ARMILLARIA, STAND_DECAY, STAND_WASTE, STAND_BREAKAGE}},
        {"Treatment", 1, 1, {17012, 0}},
    };
    for (const auto& grp : groups) {
        QGroupBox* g = addGroup(-1, grp.title, {grp.row, grp.col});
        ColumnHeads(*this, g, 0, 1);
        int r = 1;
        for (int id : grp.rows) {
            if (id == 0) {
                if (std::string(grp.title) == "Treatment") {
                    addCheck(STAND_FERT_SWITCH, "Fertilization", {r++, 0, 1, 3, g});
                    addCheck(STAND_CT_SWITCH, "Commercial Thinning", {r++, 0, 1, 3, g});
                } else {
                    addCheck(STAND_VR_SWITCH, "Variable Retention", {r++, 0, 1, 3, g});
                }
                continue;
            }
            // Each id's label, box and column count come from StandPageRows; an id missing from
            // that table adds no row.
            for (const StandRow& row : StandPageRows())
                if (row.row == id) AddColumnRow(g, r++, row.row, row.box, row.oneColumn, row.label);
        }
        grid()->setAlignment(g, Qt::AlignTop);
    }
    // Each row that has a box gets BoxClicked on a click.
    for (const StandRow& row : StandPageRows())
        if (row.box) on(row.row, Event::Clicked, [this, id = row.row] { BoxClicked(id); });
    FinishSetUp();
    // Finish is shown only while an output file is chosen; FinishSetUp already enables it under
    // the same condition.
    show(WIZARD_FINISH, settings->output_chosen != 0);
}

void InputVariablesDialog::LoadPage() {
    const BatchRcd& s = *settings_;
    // A one-column row has no end edit, so `end` is 0. A boxed row is ticked, and its edits shown,
    // only when its stored range is used.
    for (const StandRow& row : StandPageRows()) {
        const ColumnRange r = InputFieldRange(s, row.field);
        const int end = row.oneColumn ? 0 : row.row + 2;
        WriteRange(row.row + 1, end, r);
        if (row.box) {
            setCheck(row.row, r.used != 0);
            ShowEdits(row.row + 1, end, r.used != 0);
        }
    }
    // The switches come from the used flags of CT_DENSITY, the first fertilisation application and
    // VRAF_EDGE1.
    setCheck(STAND_CT_SWITCH, s.CT_DENSITY.used != 0);
    setCheck(STAND_FERT_SWITCH, s.FERT_STARTAGE[0].used != 0);
    setCheck(STAND_VR_SWITCH, s.VRAF_EDGE1.used != 0);
}

// Shows or hides the clicked row's edits. It then applies each (box, state) pair that
// StandBoxCascade returns, sets that box and updates its edits, and finally puts the focus on the
// clicked row's start edit.
void InputVariablesDialog::BoxClicked(int box) {
    auto showRow = [this](int id) {
        for (const StandRow& row : StandPageRows())
            if (row.row == id) ShowEdits(id + 1, row.oneColumn ? 0 : id + 2, isChecked(id));
    };
    showRow(box);
    for (auto [other, state] : StandBoxCascade(box, isChecked(box))) {
        setCheck(other, state);
        showRow(other);
    }
    focus(box + 1);
}

std::string InputVariablesDialog::CheckPage(bool finishing, std::string&) {
    return StandPageCheckAndStore(*settings_, Controls(), finishing);
}

// --- the commercial-thinning page (8000) -----------------------------------------------------------

InputCTDialog::InputCTDialog(QWidget* parent, BatchRcd* settings)
    : InputDialog(parent, 8000, "Commercial Thinning Variables", settings, 30574) {
    QGroupBox* g = addGroup(-1, "Commercial Thinning", {0, 0});
    ColumnHeads(*this, g, 0, 1);
    // Both rows have no box and have start and end edits.
    AddColumnRow(g, 1, CT_HEIGHT_ROW, false, false, "Commercial Thinning at Height");
    AddColumnRow(g, 2, CT_DENSITY_ROW, false, false, "Commercial Thinning Density");
    grid()->setColumnStretch(1, 1);
    FinishSetUp();
}

void InputCTDialog::LoadPage() {
    WriteRange(CT_HEIGHT_ROW + 1, CT_HEIGHT_ROW + 2, settings_->CT_HEIGHT);
    WriteRange(CT_DENSITY_ROW + 1, CT_DENSITY_ROW + 2, settings_->CT_DENSITY);
}

std::string InputCTDialog::CheckPage(bool, std::string&) { return ThinningPageCheckAndStore(*settings_, Controls()); }

// --- the fertilisation page (7000) -------------------------------------------------------------------

InputFertDialog::InputFertDialog(QWidget* parent, BatchRcd* settings)
    : InputDialog(parent, 7000, "Fertilization Applications", settings, 30575) {
    QGroupBox* g = addGroup(-1, "Fertilization Applications", {0, 0});
    addStatic(-1, "Application", {0, 0, 1, 1, g});
    addStatic(-1, "", {1, 0, 1, 1, g});
    addStatic(-1, "Stand Age", {2, 0, 1, 1, g});
    // Application n takes two columns from c = 1 + 2n: its box over both in row 0, the headings in
    // row 1 and the edits in row 2. For example, n = 2 uses columns 5 and 6.
    for (int n = 0; n < 5; ++n) {
        const int c = 1 + 2 * n;
        addCheck(FertBox(n), std::to_string(n + 1), {0, c, 1, 2, g});
        ColumnHeads(*this, g, 1, c);
        AddColumnEdit(FertBox(n) + 1, {2, c, 1, 1, g});
        AddColumnEdit(FertBox(n) + 2, {2, c + 1, 1, 1, g});
        on(FertBox(n), Event::Clicked, [this, n] { Cascade(n, isChecked(FertBox(n))); });
    }
    grid()->setColumnStretch(1, 1);
    FinishSetUp();
}

void InputFertDialog::LoadPage() {
    BatchRcd& s = *settings_;
    // Writes to the settings: the first application is always marked used and its box is ticked.
    s.FERT_STARTAGE[0].used = 1;
    enable(FertBox(0), true);
    setCheck(FertBox(0), true);
    for (int n = 0; n < 5; ++n) {
        WriteRange(FertBox(n) + 1, FertBox(n) + 2, s.FERT_STARTAGE[n]);
        if (n > 0) {
            // Box n is enabled only when application n is used; the stored used flag sets its
            // tick.
            enable(FertBox(n), s.FERT_STARTAGE[n - 1].used != 0);
            setCheck(FertBox(n), s.FERT_STARTAGE[n].used != 0);
        }
        ShowEdits(FertBox(n) + 1, FertBox(n) + 2, s.FERT_STARTAGE[n].used != 0);
    }
}

// As for species: the edits are rewritten from the stored range. Unchecking application n unchecks
// and hides every later one, and checking only enables the next box.
void InputFertDialog::Cascade(int n, bool on) {
    WriteRange(FertBox(n) + 1, FertBox(n) + 2, settings_->FERT_STARTAGE[n]);
    ShowEdits(FertBox(n) + 1, FertBox(n) + 2, on);
    if (n < 4) {
        enable(FertBox(n + 1), on);
        if (!on) {
            setCheck(FertBox(n + 1), false);
            Cascade(n + 1, false);
        }
    }
}

std::string InputFertDialog::CheckPage(bool, std::string&) { return FertPageCheckAndStore(*settings_, Controls()); }

// --- the variable-retention page (5010) --------------------------------------------------------------

InputVRAFDialog::InputVRAFDialog(QWidget* parent, BatchRcd* settings)
    : InputDialog(parent, 5010, "Variable Retention", settings, 5555) {
    // The edge radios share group 101, and the crown-cover radios share group 102.
    QGroupBox* edge = addGroup(101, "Edge length calculation", {0, 0});
    addRadio(VR_FORMULA, "Formula", 101, {0, 0, 1, 1, edge});
    addRadio(VR_GEOMETRIC, "Geometric", 101, {1, 0, 1, 1, edge});
    addRadio(VR_USER, "User Specified", 101, {2, 0, 1, 1, edge});
    QGroupBox* cc = addGroup(102, "Percent of crown cover retained", {1, 0});
    addRadio(VR_CC_DIRECT, "Direct from input file", 102, {0, 0, 1, 1, cc});
    addRadio(VR_CC_BASAL, "Calculated from basal area", 102, {1, 0, 1, 1, cc});
    QGroupBox* g = addGroup(-1, "Input columns", {0, 1, 2, 1});
    ColumnHeads(*this, g, 0, 1);
    // The texts of rows 0 to 3 come from Relayout; only row 4 has a fixed label. The least width
    // fits the longest text shown, and hidden labels keep their space, so switching methods does
    // not resize the grid.
    for (int i = 0; i < 5; ++i) {
        QLabel* label = addStatic(VrLabel(i), i == 4 ? "Residual stand top height at entry" : "", {i + 1, 0, 1, 1, g});
        label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance("Avg. crown area of dispersed trees") + 4);
        QSizePolicy p = label->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        label->setSizePolicy(p);
        AddColumnEdit(VrRow(i) + 1, {i + 1, 1, 1, 1, g});
        AddColumnEdit(VrRow(i) + 2, {i + 1, 2, 1, 1, g});
    }
    grid()->setAlignment(g, Qt::AlignTop);
    for (int id : {VR_FORMULA, VR_GEOMETRIC, VR_USER, VR_CC_DIRECT, VR_CC_BASAL})
        on(id, Event::Clicked, [this] { Relayout(); });
    FinishSetUp();
}

void InputVRAFDialog::LoadPage() {
    const BatchRcd& s = *settings_;
    const int method = s.VRAF_EDGE_TPYE;
    // Any stored edge type other than geometric or formula shows as User Specified.
    setCheck(method == VRAF_EDGE_GEOMETRIC ? VR_GEOMETRIC : method == VRAF_EDGE_FORMULA ? VR_FORMULA : VR_USER, true);
    setCheck(s.VRAF_CC_TPYE != 0 ? VR_CC_BASAL : VR_CC_DIRECT, true);
    const RetentionLayout l = RetentionMethodLayout(method, s.VRAF_CC_TPYE != 0);
    // The stored method picks the fields behind rows 0 to 2. Relayout changes only labels and what
    // is shown, so after a radio click these edits keep the text loaded here.
    for (int i = 0; i < 3; ++i) WriteRange(VrRow(i) + 1, VrRow(i) + 2, InputFieldRange(s, l.fieldOfRow[i]));
    WriteRange(VrRow(3) + 1, VrRow(3) + 2, s.VRAF_PERC);
    WriteRange(VrRow(4) + 1, VrRow(4) + 2, s.VRAF_HT);
    Relayout();
}

void InputVRAFDialog::Relayout() {
    // The method is read from the radios; when none of the first two is checked, it is the
    // user-specified one.
    const int method = isChecked(VR_FORMULA)     ? VRAF_EDGE_FORMULA
                       : isChecked(VR_GEOMETRIC) ? VRAF_EDGE_GEOMETRIC
                                                 : VRAF_EDGE_USER;
    const RetentionLayout l = RetentionMethodLayout(method, isChecked(VR_CC_BASAL));
    for (int i = 0; i < 3; ++i) {
        setText(VrLabel(i), l.labels[static_cast<std::size_t>(i)]);
        show(VrLabel(i), l.shown[i]);
        show(VrRow(i) + 1, l.shown[i]);
        // Row 1 shows only its start edit when the layout marks it as one column.
        show(VrRow(i) + 2, l.shown[i] && !(i == 1 && l.row2OneColumn));
    }
    setText(VrLabel(3), l.crownCoverLabel);
    // Both crown-cover radios are enabled or disabled together, as the layout says.
    enable(VR_CC_DIRECT, l.crownCoverRadios);
    enable(VR_CC_BASAL, l.crownCoverRadios);
}

std::string InputVRAFDialog::CheckPage(bool, std::string&) {
    return RetentionPageCheckAndStore(*settings_, Controls());
}
