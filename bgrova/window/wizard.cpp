#include "wizard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <cstring>

#include "aktext.h"
#include "akui.h"
#include "bgrova_doc.h"
#include "bgrova_view.h"
#include "command_line.h"
#include "vexlor.h"

using namespace appkit;

namespace {

std::string Field(const char* text) { return std::string(text, strnlen(text, BATCH_PATH_SIZE)); }

void SetField(char* field, const std::string& text) {
    std::memset(field, 0, BATCH_PATH_SIZE);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), BATCH_PATH_SIZE - 1));
}

}  // namespace

// --- BGrovaDialog -----------------------------------------------------------------------

QPoint& BGrovaDialog::SharedPosition() {
    static QPoint corner(-1, -1);
    return corner;
}

BGrovaDialog::BGrovaDialog(QWidget* parent, int pageId, const std::string& caption, BatchRcd* settings,
                           int helpContext)
    : Dialog(parent, pageId, caption), settings_(settings) {
    setHelpContext(helpContext);
    addRowButton(IdHelp, "Help");
    addRowButton(IdCancel, "Cancel");
    addRowButton(WIZARD_BACK, "< &Back");
    addRowButton(WIZARD_NEXT, "&Next >", true);
    addRowButton(WIZARD_FINISH, "&Finish");
    for (int id : {WIZARD_FINISH, WIZARD_NEXT, WIZARD_BACK}) {
        const bool finishing = id == WIZARD_FINISH;
        on(id, Event::Clicked, [this, id, finishing] {
            if (CheckAndStore(finishing)) EndDialog(id);
        });
    }
    on(112, Event::Clicked, [this] { command(IdHelp); });
    afterShown([this] { PlacePage(); });
}

void BGrovaDialog::Invalid(const std::string& text, const std::string& caption) {
    MessageBox(this, text, caption, Icon::Error);
}

void BGrovaDialog::PlacePage() {
    QPoint& corner = SharedPosition();
    const QRect frame = frameGeometry();
    if (corner.x() < 0 && corner.y() < 0) {
        corner = frame.bottomRight();
        return;
    }
    int left = corner.x() - frame.width() + 1, top = corner.y() - frame.height() + 1;
    move(std::max(left, 0), std::max(top, 0));
}

void BGrovaDialog::moveEvent(QMoveEvent* event) {
    Dialog::moveEvent(event);
    if (isVisible()) SharedPosition() = frameGeometry().bottomRight();
}

// --- the pages and the wizard -----------------------------------------------------------

std::map<int, WizardPageMaker>& WizardPages() {
    static std::map<int, WizardPageMaker> pages = {
        {5001, [](QWidget* parent, BatchRcd& work, TBGrovaDocument&) -> std::unique_ptr<BGrovaDialog> {
             return std::make_unique<InputFileDialog>(parent, &work);
         }},
        {5007, [](QWidget* parent, BatchRcd& work, TBGrovaDocument&) -> std::unique_ptr<BGrovaDialog> {
             return std::make_unique<OutputFileDialog>(parent, &work);
         }},
        {5004, [](QWidget* parent, BatchRcd& work, TBGrovaDocument&) -> std::unique_ptr<BGrovaDialog> {
             return std::make_unique<OutputVariablesDialog>(parent, &work);
         }},
    };
    return pages;
}

bool WizardHasPage(int pageId) { return WizardPages().count(pageId) != 0; }

void InstallBatchWizard() {
    TBGrovaDocument::Wizard() = [](TBGrovaDocument& doc, int page, QWidget* parent, bool& runNow) {
        DialogWizard wizard(parent, doc, page);
        return wizard.Run(runNow);
    };
    TBGrovaDocument::WizardHasPage() = [](int page) { return WizardHasPage(page); };
}

DialogWizard::DialogWizard(QWidget* parent, TBGrovaDocument& doc, int firstPage)
    : parent_(parent), doc_(doc), current_(WizardPageIndex(firstPage)), work_(doc.Settings()) {
    setActiveVexlorEngine(doc.core().Engine());
}

bool DialogWizard::Shown(int index) const {
    return WizardPageShown(index, work_) && WizardHasPage(WizardPageId(index));
}

int DialogWizard::Next(int index) const {
    for (int i = index + 1; i < WIZARD_PAGE_COUNT; ++i)
        if (Shown(i)) return i;
    return index;  // the last page there is
}

int DialogWizard::Previous(int index) const {
    for (int i = index - 1; i >= 0; --i)
        if (Shown(i)) return i;
    return -1;
}

bool DialogWizard::ColumnCheck(int from, int to, BGrovaDialog& page) {
    const int fromId = WizardPageId(from);
    if (!IsColumnPage(fromId) || (to >= 0 && IsColumnPage(WizardPageId(to)))) return true;
    ColumnMap map;
    map.Fill(work_);
    std::string message;
    if (map.CheckAllOverlaps(work_, message)) return true;
    page.Invalid(message, OVERLAP_CAPTION);
    return false;
}

int DialogWizard::Run(bool& runNow) {
    runNow = true;
    if (!Shown(current_)) current_ = Next(current_);
    if (!Shown(current_)) return 2;
    int result = 2;
    std::unique_ptr<BGrovaDialog> page = WizardPages()[WizardPageId(current_)](parent_, work_, doc_);
    while (current_ != -1) {
        // Next leads somewhere only while a later page is shown.
        if (Next(current_) == current_) page->enable(WIZARD_NEXT, false);
        const int button = page->Execute();
        int next = current_;
        switch (button) {
            case WIZARD_NEXT:
                next = Next(current_);
                if (!ColumnCheck(current_, next, *page)) next = current_;
                break;
            case WIZARD_BACK:
                next = Previous(current_);
                if (!ColumnCheck(current_, next, *page)) {
                    next = current_;
                } else if (next < 0) {
                    result = WIZARD_BACK;
                    current_ = -1;
                    continue;
                }
                break;
            case WIZARD_FINISH: {
                if (!ColumnCheck(current_, -1, *page)) continue;
                BatchRcd& s = doc_.Settings();
                if (SameWizardSettings(work_, s) && work_.changed_since_run != 1) {
                    result = 2;
                } else {
                    s = work_;
                    s.changed_since_save = 1;
                    s.changed_since_run = 1;
                    if (MessageBox(page.get(), RunNowQuestion(s), "Batch File Changed.", Icon::Question,
                                   Buttons::YesNo) != IDYES)
                        runNow = false;
                    doc_.core().SetModified(true);
                    doc_.SyncModified();
                    result = 1;
                }
                current_ = -1;
                continue;
            }
            default:  // Cancel and the close box
                result = 2;
                current_ = -1;
                continue;
        }
        if (next != current_) {
            current_ = next;
            page = WizardPages()[WizardPageId(current_)](parent_, work_, doc_);
        }
    }
    if (result == 1) SetDefaultCustomColumns(doc_.Settings());
    return result;
}

// --- the input-file page ----------------------------------------------------------------

InputFileDialog::InputFileDialog(QWidget* parent, BatchRcd* settings)
    : BGrovaDialog(parent, 5001, "Input Data File", settings, 30559) {
    QGroupBox* box = addGroup(101, "Input Data File:", {0, 0, 1, 3});
    QLabel* path = addStatic(IdPath, Field(settings->input_path), {0, 0, 1, 1, box});
    path->setMinimumWidth(420);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* browse = addButton(IdBrowse, "B&rowse...", {0, 1, 1, 1, box});
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    addStatic(-1, "Begin processing at line:", {1, 0});
    QLineEdit* first = addEdit(IdFirstLine, {1, 1});
    first->setMaximumWidth(80);

    // The preview: four lines in view, their numbers at the left.
    QFont fixed = BatchViewFont();
    auto* previewGrid = new QGridLayout;
    previewGrid->setHorizontalSpacing(6);
    previewGrid->setVerticalSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(this);
        label->setFont(fixed);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance("00000") + 6);
        registerControl(IdLineLabel + i, label);
        previewGrid->addWidget(label, i, 0);
    }
    preview_ = new QPlainTextEdit(this);
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setFont(fixed);
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    preview_->document()->setDocumentMargin(0);
    const QFontMetrics fm(fixed);
    preview_->setFixedHeight(fm.lineSpacing() * 4 + 2 * preview_->frameWidth() + 2);
    preview_->setMinimumWidth(fm.horizontalAdvance(QString(80, '0')) + 2 * preview_->frameWidth());
    registerControl(IdPreview, preview_);
    previewGrid->addWidget(preview_, 0, 1, 4, 1);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    registerControl(IdVScroll, vbar_);
    previewGrid->addWidget(vbar_, 0, 2, 4, 1);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    registerControl(IdHScroll, hbar_);
    previewGrid->addWidget(hbar_, 4, 1);
    grid()->addLayout(previewGrid, 2, 0, 1, 3);

    enable(WIZARD_BACK, false);  // the first page
    enable(WIZARD_FINISH, settings->output_chosen != 0);
    setText(IdFirstLine, cfmt("%d", settings->SKIP + 1));

    connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollLines(v); });
    connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { ScrollColumns(v); });
    on(IdBrowse, Event::Clicked, [this] {
        FileDialogSpec spec;
        spec.title = "Input Data File";
        spec.filters = {{"Data Files (*.DAT)", BothCasePatterns("*.dat")}};
        spec.defaultExt = "DAT";
        spec.fileName = Field(settings_->input_path);
        spec.mustExist = true;
        if (!ui().fileDialog(this, spec) || spec.fileName.empty()) return;
        if (spec.fileName.size() >= BATCH_PATH_SIZE) {
            Invalid("The name of the input file is longer than 255 characters.");
            return;
        }
        SetField(settings_->input_path, spec.fileName);
        setText(IdPath, spec.fileName);
        LoadPreview(false);
    });
    LoadPreview(true);
}

void InputFileDialog::LoadPreview(bool atSkip) {
    const FilePreview p = LoadFilePreview(Field(settings_->input_path));
    if (!p.message.empty()) MessageBox(nullptr, p.message, PREVIEW_CAPTION, Icon::Information);
    std::string shown;
    for (char c : p.text)
        if (c != '\r') shown += c;
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    preview_->setPlainText(QString::fromStdString(cp1252ToUtf8(shown)));
    const QFontMetrics fm(preview_->font());
    const int width = std::max(1, fm.horizontalAdvance('.'));
    visibleColumns_ = static_cast<int>(std::lround(double(preview_->viewport()->width()) / width)) + 1;
    const PreviewRanges r = PreviewScrollRanges(p.text, visibleColumns_);
    maxFirstLine_ = r.maxFirstLine;
    maxFirstColumn_ = r.maxFirstColumn;
    vbar_->setEnabled(maxFirstLine_ > 0);
    vbar_->setRange(0, std::max(0, maxFirstLine_));
    vbar_->setPageStep(3);
    hbar_->setEnabled(maxFirstColumn_ > 0);
    hbar_->setRange(0, std::max(0, maxFirstColumn_));
    hbar_->setPageStep(std::max(1, visibleColumns_ / 2));
    firstLine_ = firstColumn_ = 0;
    hbar_->setValue(0);
    ScrollColumns(0);
    const int start = atSkip ? std::max(0, std::min<int>(settings_->SKIP, maxFirstLine_)) : 0;
    vbar_->setValue(start);
    ScrollLines(start);
}

void InputFileDialog::ScrollLines(int to) {
    firstLine_ = std::clamp(to, 0, std::max(0, maxFirstLine_));
    preview_->verticalScrollBar()->setValue(firstLine_);
    if (vbar_->value() != firstLine_) vbar_->setValue(firstLine_);
    ShowLineLabels();
}

void InputFileDialog::ScrollColumns(int to) {
    firstColumn_ = std::clamp(to, 0, std::max(0, maxFirstColumn_));
    const QFontMetrics fm(preview_->font());
    preview_->horizontalScrollBar()->setValue(firstColumn_ * fm.horizontalAdvance('.'));
    if (hbar_->value() != firstColumn_) hbar_->setValue(firstColumn_);
}

void InputFileDialog::ShowLineLabels() {
    const ColumnRuler r = DrawColumnRuler(firstColumn_, firstColumn_ + visibleColumns_, firstLine_);
    for (int i = 0; i < 4; ++i) setText(IdLineLabel + i, r.lineLabels[static_cast<std::size_t>(i)]);
}

bool InputFileDialog::CheckAndStore(bool finishing) {
    int value = 0;
    const int status = ReadIntField(text(IdFirstLine), value);
    settings_->SKIP = static_cast<std::int16_t>(std::clamp(value - 1, -1, 32766));
    if (status == FIELD_OTHER) return false;
    if (finishing) {
        const std::string missing = CompletenessMessage(*settings_);
        if (!missing.empty()) {
            Invalid(missing);
            return false;
        }
    }
    if (status == FIELD_EMPTY) settings_->SKIP = 0;
    return true;
}

// --- the output pages ---------------------------------------------------------------------

OutputFileDialog::OutputFileDialog(QWidget* parent, BatchRcd* settings)
    : BGrovaDialog(parent, 5007, "Output Data File", settings, 30563) {
    QGroupBox* box = addGroup(101, "Output Data File:", {0, 0, 1, 2});
    QLabel* path = addStatic(IdPath, Field(settings->output_path), {0, 0, 1, 1, box});
    path->setMinimumWidth(420);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* browse = addButton(IdBrowse, "B&rowse...", {0, 1, 1, 1, box});
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    enable(WIZARD_FINISH, settings->output_chosen != 0);
    on(IdBrowse, Event::Clicked, [this] {
        FileDialogSpec spec;
        spec.title = "Output Data File";
        spec.filters = {{"Output Files (*.OUT)", BothCasePatterns("*.out")},
                        {"Text Files (*.TXT)", BothCasePatterns("*.txt")},
                        {"Data Files (*.DAT)", BothCasePatterns("*.dat")},
                        {"All Files (*.*)", "*"}};
        spec.defaultExt = "OUT";
        spec.fileName = Field(settings_->output_path);
        spec.save = true;
        spec.overwritePrompt = true;
        if (!ui().fileDialog(this, spec) || spec.fileName.empty()) return;
        const std::string errors = ErrorPathForOutput(spec.fileName);
        if (errors.size() >= BATCH_PATH_SIZE) {
            Invalid("The name of the output file is longer than 251 characters.");
            return;
        }
        SetField(settings_->output_path, spec.fileName);
        SetField(settings_->error_path, errors);
        settings_->output_chosen = 1;
        setText(IdPath, spec.fileName);
        enable(WIZARD_FINISH, true);
    });
}

OutputVariablesDialog::OutputVariablesDialog(QWidget* parent, BatchRcd* settings)
    : BGrovaDialog(parent, 5004, "Output Table Format", settings, 30562) {
    QGroupBox* format = addGroup(141, "Output Format", {0, 0});
    addRadio(IdStandard, "Standard &BatchGROVA", 141, {0, 0, 1, 1, format});
    addRadio(IdTimber, "&Timber Supply", 141, {1, 0, 1, 1, format});
    addRadio(IdCustom, "&Custom", 141, {2, 0, 1, 1, format});
    QGroupBox* errors = addGroup(102, "Errors", {1, 0});
    addCheck(IdErrors, "Output &Errors", {0, 0, 1, 1, errors});
    const int f = settings->output_format;
    setCheck(f == OUTPUT_FORMAT_CUSTOM ? IdCustom : f == OUTPUT_FORMAT_TIMBER_SUPPLY ? IdTimber : IdStandard, true);
    setCheck(IdErrors, settings->error_file_on != 0);
    enable(WIZARD_FINISH, settings->output_chosen != 0);
}

bool OutputVariablesDialog::CheckAndStore(bool) {
    settings_->output_format = isChecked(IdTimber)     ? OUTPUT_FORMAT_TIMBER_SUPPLY
                               : isChecked(IdStandard) ? OUTPUT_FORMAT_STANDARD
                                                       : OUTPUT_FORMAT_CUSTOM;
    settings_->error_file_on = isChecked(IdErrors) ? 1 : 0;
    return true;
}
