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
#include <QWindow>
#include <sys/stat.h>

#include <cstring>

#include "aktext.h"
#include "batch_catalogue.h"
#include "batch_run.h"
#include "conv_list.h"
#include "custom.h"
#include "custom_dialogs.h"
#include "input_pages.h"
#include "output_pages.h"
#include "akui.h"
#include "bgrova_doc.h"
#include "bgrova_view.h"
#include "command_line.h"
#include "fileio.h"
#include "vexlor.h"

using namespace appkit;

namespace {

std::string Field(const char* text) { return std::string(text, strnlen(text, BATCH_PATH_SIZE)); }

void SetField(char* field, const std::string& text) {  // cp1252: the system's bytes of a path, kept as they are
    std::memset(field, 0, BATCH_PATH_SIZE);
    // cp1252: the system's bytes of a path, kept as they are
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), BATCH_PATH_SIZE - 1));
}

// Why a file name of `bytes` bytes cannot be stored in a path field of the
// batch file, which keeps the system's bytes of the name (UTF-8, one to four
// a character) and a NUL: at most BATCH_PATH_SIZE - 1 bytes.
std::string PathTooLong(const char* which, std::size_t bytes) {
    return cfmt(
        "The name of the %s is %zu bytes long (its characters in UTF-8, as the system names files): "
        "the batch file holds at most %d bytes.",
        which, bytes, BATCH_PATH_SIZE - 1);
}

// What a run of `doc` from the window knows of its files (none: the input
// only is known).
RunOptions WindowRunOptions(const BatchDocumentCore* doc) {
    RunOptions options;
    if (doc) {
        options.parameter_mode = doc->Context().parameter_mode;
        options.format_path = doc->Context().format_path;
    }
    return options;
}

// A refusal of fileio's as a sentence.
std::string Sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

// Why a chosen output, or the error file beside it, could not be opened by
// the run (a folder on the way that does not exist, another user's link or
// FIFO at the name, a folder that may not be written, a folder at the
// name), as a sentence; "" when nothing is known against it. Asked as the
// output is chosen, not first when the run starts.
std::string UnopenableOutput(const std::string& output, const std::string& error) {
    if (const std::string refused = WhyRunCannotWrite(output); !refused.empty()) return Sentence(refused);
    if (error.empty()) return {};
    if (const std::string refused = WhyRunCannotWrite(error); !refused.empty())
        return Sentence(refused) + " The error file takes the output's name with the extension \"err\".";
    return {};
}

// The run's refusal of its error file in the words of the wizard, which
// has no box for that file: it takes the output's name, so another output
// is what the user chooses.
std::string ErrorFileClash(const std::string& sentence) {
    static const std::string kRunsAdvice = "; choose another name for the error file.";
    const std::string advice =
        "; choose another output file (the error file takes its name, with the extension \"err\").";
    if (sentence.size() >= kRunsAdvice.size() &&
        sentence.compare(sentence.size() - kRunsAdvice.size(), kRunsAdvice.size(), kRunsAdvice) == 0)
        return sentence.substr(0, sentence.size() - kRunsAdvice.size()) + advice;
    return sentence + " The error file takes the output's name with the extension \"err\".";
}

}  // namespace

std::string SettingsFileClash(const BatchDocumentCore* doc, const BatchRcd& s) {
    if (s.output_chosen == 0) return {};
    const std::string output = Field(s.output_path);
    const std::string error = s.error_file_on != 0 ? Field(s.error_path) : std::string();
    const RunFileClash c = FindRunFileClash(doc, WindowRunOptions(doc), Field(s.input_path), output, error);
    if (!c.output.empty()) return c.output;
    if (!c.error.empty()) return ErrorFileClash(c.error);
    // An output, or an error file where errors are written, that the run
    // could not make is held too, not left to the run.
    return UnopenableOutput(output, error);
}

// --- BGrovaDialog -----------------------------------------------------------------------

QPoint& BGrovaDialog::SharedPosition() {
    static QPoint corner(-1, -1);
    return corner;
}

BGrovaDialog::BGrovaDialog(QWidget* parent, int pageId, const std::string& caption, BatchRcd* settings, int helpContext)
    : Dialog(parent, pageId, caption), settings_(settings) {
    setHelpContext(helpContext);
    addRowButton(IdHelp, "Help");
    addRowButton(IdCancel, "Cancel");
    addRowButton(WIZARD_BACK, "< &Back");
    addRowButton(WIZARD_NEXT, "&Next >", true);
    addRowButton(WIZARD_FINISH, "&Finish");
    for (int id : {WIZARD_FINISH, WIZARD_NEXT}) {
        const bool finishing = id == WIZARD_FINISH;
        on(id, Event::Clicked, [this, id, finishing] {
            if (CheckAndStore(finishing)) EndDialog(id);
        });
    }
    // Back never holds the user on a page (one switched on by mistake must
    // not ask for fields first): what the page holds is taken when it
    // passes the page's checks, else left, and no message is shown.
    on(WIZARD_BACK, Event::Clicked, [this] {
        const BatchRcd before = *settings_;
        quiet_ = true;
        const bool stored = CheckAndStore(false);
        quiet_ = false;
        if (!stored) *settings_ = before;
        EndDialog(WIZARD_BACK);
    });
    on(112, Event::Clicked, [this] { command(IdHelp); });
}

void BGrovaDialog::Invalid(const std::string& text, const std::string& caption) {
    if (!quiet_) MessageBox(this, text, caption, Icon::Error);
}

// The shared corner is the bottom-right corner of the page's client area,
// and pages are placed by their client geometry: the window manager's frame
// takes no part, so it makes no difference whether its size is known yet
// (it often is not when a page is placed) or whether there is a frame at
// all. Pages share their frame, so their frames share the corner too.
QPoint PlacedTopLeft(const QPoint& corner, const QSize& client, const QMargins& frame) {
    return QPoint(std::max(corner.x() - client.width() + 1, frame.left()),
                  std::max(corner.y() - client.height() + 1, frame.top()));
}

QMargins& BGrovaDialog::KnownFrame() {
    static QMargins frame;
    return frame;
}

void BGrovaDialog::PlacePage() {
    QPoint& corner = SharedPosition();
    const QRect client = geometry();
    if (corner.x() < 0 && corner.y() < 0) {
        corner = client.bottomRight();
    } else {
        const QMargins own = Frame();
        const QMargins margins = own.isNull() ? KnownFrame() : own;
        setGeometry(QRect(PlacedTopLeft(corner, client.size(), margins), client.size()));
    }
    placedAt_ = geometry().topLeft();
    placed_ = true;
}

void SetReturnButton(Dialog& page) {
    // A button that is no default button of its own takes Return while it
    // has the focus only when it is an "auto default" one, as every push
    // button of a dialog is made: none of the page's is.
    for (QPushButton* b : page.findChildren<QPushButton*>()) b->setAutoDefault(false);
    // Return presses Next; on the last page, where Next is off, Finish (a
    // disabled default would leave Return to no button at all).
    auto* next = page.ctl<QPushButton>(WIZARD_NEXT);
    auto* finish = page.ctl<QPushButton>(WIZARD_FINISH);
    if (next && finish) {
        const bool finishing = !next->isEnabled() && finish->isEnabled();
        next->setDefault(!finishing);
        finish->setDefault(finishing);
    }
}

void BGrovaDialog::showEvent(QShowEvent* event) {
    SetReturnButton(*this);
    Dialog::showEvent(event);
    // Placed before the window is mapped, so that it never shows elsewhere
    // first.
    if (!placed_) PlacePage();
}

QMargins BGrovaDialog::Frame() const {
    // Asked of the window system each time: the widget's own copy is only
    // brought up to date by a later move.
    const QWindow* window = windowHandle();
    return window && isVisible() ? window->frameMargins() : QMargins();
}

void BGrovaDialog::NoteFrame() {
    const QMargins frame = Frame();
    if (!frame.isNull()) KnownFrame() = frame;
}

void BGrovaDialog::done(int result) {
    // The frame of a page that is up is known (not always yet when the next
    // page is placed, before the window system has framed it).
    NoteFrame();
    Dialog::done(result);
}

void BGrovaDialog::changeEvent(QEvent* event) {
    Dialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || settled_) return;
    // Up and active: from now on a move is the user's. A window manager that
    // placed the page by its own rule meanwhile has it put back, once.
    settled_ = true;
    NoteFrame();
    if (placed_ && geometry().topLeft() != placedAt_) setGeometry(QRect(placedAt_, size()));
}

void BGrovaDialog::moveEvent(QMoveEvent* event) {
    Dialog::moveEvent(event);
    if (!isVisible()) return;
    NoteFrame();
    const QRect client = geometry();
    // Only moves away from where the page was put, once it is up, count:
    // the user's, or the window manager's if it will not have the page
    // there. The page's own placement (kept off the screen's edges) and the
    // window system's while it maps the page leave the corner as it was.
    if (settled_ && client.topLeft() != placedAt_) {
        SharedPosition() = client.bottomRight();
        placedAt_ = client.topLeft();
    }
}

// --- the pages and the wizard -----------------------------------------------------------

namespace {

template <class Page> WizardPageMaker Plain() {
    return [](QWidget* parent, DialogWizard& w) -> std::unique_ptr<Dialog> {
        return std::make_unique<Page>(parent, &w.Work());
    };
}

}  // namespace

std::map<int, WizardPageMaker>& WizardPages() {
    static std::map<int, WizardPageMaker> pages = {
        {5001, Plain<InputFileDialog>()},
        {5002, Plain<InputSpeciesDialog>()},
        {5003, Plain<InputVariablesDialog>()},
        {8000, Plain<InputCTDialog>()},
        {7000, Plain<InputFertDialog>()},
        {5010, Plain<InputVRAFDialog>()},
        {5007,
         [](QWidget* parent, DialogWizard& w) -> std::unique_ptr<Dialog> {
             return std::make_unique<OutputFileDialog>(parent, &w.Work(), &w.Document().core());
         }},
        {5004, Plain<OutputVariablesDialog>()},
        {12140,
         [](QWidget* parent, DialogWizard& w) -> std::unique_ptr<Dialog> {
             const short options = w.Work().output_chosen == 0 ? kCustomFinishDisabled : 0;
             auto d = std::make_unique<CustomDialog>(
                 parent, &w.Selection(), options,
                 std::vector<short>{IdHelp, IdCancel, WIZARD_BACK, WIZARD_NEXT, WIZARD_FINISH}, QPoint(0, 0),
                 "Output Values");
             // The first set holds the Standard columns, which a new list
             // already has: a set with nothing left to add opens on "All".
             if (d->model().Available().empty() && d->count(IdCustomSets) > 1) {
                 d->setSelIndex(IdCustomSets, 1);
                 d->notify(IdCustomSets, Event::SelChange);
             }
             // Placed like the other pages: its client's bottom-right corner
             // at the shared one.
             const QPoint corner = BGrovaDialog::SharedPosition();
             d->adjustSize();
             if (corner.x() >= 0 || corner.y() >= 0)
                 d->setGeometry(QRect(PlacedTopLeft(corner, d->size(), BGrovaDialog::KnownFrame()), d->size()));
             else if (parent)
                 d->setGeometry(
                     QRect(parent->geometry().center() - QPoint(d->width() / 2, d->height() / 2), d->size()));
             d->setProperty("placedAt", d->geometry().topLeft());
             return d;
         }},
        {10190,
         [](QWidget* parent, DialogWizard& w) -> std::unique_ptr<Dialog> {
             return std::make_unique<ReportSettingsDialog>(parent, &w.Document().core().Record(), &w.Work());
         }},
        {5006, Plain<OutputHeaderDialog>()},
        {5008,
         [](QWidget* parent, DialogWizard& w) -> std::unique_ptr<Dialog> {
             return std::make_unique<SIConversionDialog>(parent, w.Document(), &w.Work(), true);
         }},
        {5009,
         [](QWidget* parent, DialogWizard& w) -> std::unique_ptr<Dialog> {
             return std::make_unique<GROVAConversionDialog>(parent, w.Document(), &w.Work());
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
    selection_ = std::make_unique<ColumnSelection>(work_.column_ids, &work_.column_count, batch_columns,
                                                   batch_column_groups, batch_column_sets);
    mappingsBefore_ = std::make_unique<ConvList>();
    mappingsBefore_->CopyFrom(doc.core().Mappings());
}

DialogWizard::~DialogWizard() = default;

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

bool DialogWizard::FileCheck(QWidget& page) {
    const std::string clash = SettingsFileClash(&doc_.core(), work_);
    if (clash.empty()) return true;
    MessageBox(&page, clash, "Output Data File", Icon::Error);
    return false;
}

bool DialogWizard::ColumnCheck(int from, int to, QWidget& page, bool quiet) {
    const int fromId = WizardPageId(from);
    if (!IsColumnPage(fromId) || (to >= 0 && IsColumnPage(WizardPageId(to)))) return true;
    ColumnMap map;
    map.Fill(work_);
    std::string message;
    if (map.CheckAllOverlaps(work_, message, RetentionNamesFor(work_))) return true;
    if (!quiet) MessageBox(&page, message, OVERLAP_CAPTION, Icon::Error);
    return false;
}

std::unique_ptr<Dialog> DialogWizard::MakePage(int index) { return WizardPages()[WizardPageId(index)](parent_, *this); }

int DialogWizard::ExecutePage(Dialog& page) {
    // The column page is not a page of ours: its buttons are set here (ours
    // set theirs as they are shown).
    if (!dynamic_cast<BGrovaDialog*>(&page)) SetReturnButton(page);
    const int button = page.Execute();
    // The column dialog is not a page of ours: its place is remembered here,
    // as the pages remember theirs (its client area's corner).
    // Where it was put (kept off the screen's edges) leaves the corner as it
    // was; a move of the user's takes it along.
    if (auto* custom = dynamic_cast<CustomDialog*>(&page)) {
        QPoint& corner = BGrovaDialog::SharedPosition();
        if ((corner.x() < 0 && corner.y() < 0) ||
            custom->geometry().topLeft() != custom->property("placedAt").toPoint())
            corner = custom->geometry().bottomRight();
    }
    return button;
}

int DialogWizard::Run(bool& runNow) {
    runNow = true;
    if (!Shown(current_)) current_ = Next(current_);
    if (!Shown(current_)) return 2;
    int result = 2;
    std::unique_ptr<Dialog> page = MakePage(current_);
    while (current_ != -1) {
        // Next leads somewhere only while a later page is shown.
        if (Next(current_) == current_) page->enable(WIZARD_NEXT, false);
        const BatchRcd before = work_;
        const int button = ExecutePage(*page);
        int next = current_;
        switch (button) {
            case WIZARD_NEXT:
                next = Next(current_);
                // A stored clash of the output or error file holds Next
                // from the page that fixes it on: the pages before lead there.
                if (!ColumnCheck(current_, next, *page) || (WizardNextHeldByClash(current_) && !FileCheck(*page)))
                    next = current_;
                break;
            case WIZARD_BACK:
                // No box on the way back: leaving the column pages with
                // columns claimed twice drops what this page held instead.
                next = Previous(current_);
                if (!ColumnCheck(current_, next, *page, true)) work_ = before;
                if (next < 0) {
                    result = WIZARD_BACK;
                    current_ = -1;
                    continue;
                }
                break;
            case WIZARD_FINISH: {
                if (!ColumnCheck(current_, -1, *page) || !FileCheck(*page)) continue;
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
            page = MakePage(current_);
        }
    }
    // Only a Finish that took the settings keeps what the mapping pages
    // wrote into the document's list; Cancel leaves the document as it was.
    if (result != 1) doc_.core().Mappings().CopyFrom(*mappingsBefore_);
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
    preview_ = std::make_unique<FilePreviewPanel>(*this, false, 2, 3);

    enable(WIZARD_BACK, false);  // the first page
    enable(WIZARD_FINISH, settings->output_chosen != 0);
    setText(IdFirstLine, cfmt("%d", settings->SKIP + 1));

    on(IdBrowse, Event::Clicked, [this] {
        FileDialogSpec spec;
        spec.title = "Input Data File";
        // No default extension: a name is taken as it stands, so that an
        // input without an extension can be chosen.
        spec.filters = {{"Data Files (*.DAT)", BothCasePatterns("*.dat")}, {"All Files (*)", "*"}};
        spec.fileName = Field(settings_->input_path);
        spec.mustExist = true;
        if (!ui().fileDialog(this, spec) || spec.fileName.empty()) return;
        if (spec.fileName.size() >= BATCH_PATH_SIZE) {
            Invalid(PathTooLong("input file", spec.fileName.size()));
            return;
        }
        SetField(settings_->input_path, spec.fileName);
        setText(IdPath, spec.fileName);
        // The preview opens at the line processing begins at, as the box
        // says it (the stored one while the box holds no line number).
        preview_->Load(spec.fileName, PreviewSkipFor(text(IdFirstLine), settings_->SKIP));
    });
    preview_->Load(Field(settings->input_path), settings->SKIP);
}

InputFileDialog::~InputFileDialog() = default;
int InputFileDialog::firstLine() const { return preview_->firstLine(); }
int InputFileDialog::firstColumn() const { return preview_->firstColumn(); }
void InputFileDialog::ScrollLines(int to) { preview_->ScrollLines(to); }
void InputFileDialog::ScrollColumns(int to) { preview_->ScrollColumns(to); }

bool InputFileDialog::CheckAndStore(bool finishing) {
    // A line number that is no whole number, or one the stored count of
    // lines skipped (16 bits) cannot hold, is refused with the range:
    // nothing is stored, never a nearer number.
    const TypedNumber line = ReadTypedWholeNumber(text(IdFirstLine), FIRST_LINE_LOWEST, FIRST_LINE_HIGHEST);
    if (!line.Ok() && !line.Blank()) {
        Invalid("Begin processing at line: " + line.Reason());
        if (!Quiet()) focus(IdFirstLine);
        return false;
    }
    const bool empty = line.Blank();
    if (const std::optional<double> first = line.Number())
        settings_->SKIP = static_cast<std::int16_t>(static_cast<int>(*first) - 1);
    if (finishing) {
        const std::string missing = CompletenessMessage(*settings_);
        if (!missing.empty()) {
            Invalid(missing);
            return false;
        }
    }
    if (empty) settings_->SKIP = 0;
    return true;
}

// --- the output pages ---------------------------------------------------------------------

OutputFileDialog::OutputFileDialog(QWidget* parent, BatchRcd* settings, const BatchDocumentCore* doc)
    : BGrovaDialog(parent, 5007, "Output Data File", settings, 30563), doc_(doc) {
    QGroupBox* box = addGroup(101, "Output Data File:", {0, 0, 1, 2});
    QLabel* path = addStatic(IdPath, Field(settings->output_path), {0, 0, 1, 1, box});
    path->setMinimumWidth(420);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* browse = addButton(IdBrowse, "B&rowse...", {0, 1, 1, 1, box});
    browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    enable(WIZARD_FINISH, settings->output_chosen != 0);
    on(IdBrowse, Event::Clicked, [this] { Browse(); });
}

std::string OutputFileDialog::Refusal(const std::string& output) const {
    // The error file named after the output is checked whether or not the
    // errors are written: the box that turns them on comes after this page.
    const std::string error = ErrorPathForOutput(output);
    const RunFileClash c = FindRunFileClash(doc_, WindowRunOptions(doc_), Field(settings_->input_path), output, error);
    if (!c.output.empty()) return c.output;
    if (!c.error.empty()) return ErrorFileClash(c.error);
    return {};
}

void OutputFileDialog::Browse() {
    FileDialogSpec spec;
    spec.title = "Output Data File";
    spec.filters = {{"Output Files (*.OUT)", BothCasePatterns("*.out")},
                    {"Text Files (*.TXT)", BothCasePatterns("*.txt")},
                    {"Data Files (*.DAT)", BothCasePatterns("*.dat")},
                    {"All Files (*.*)", "*"}};
    spec.defaultExt = "OUT";
    spec.fileName = Field(settings_->output_path);
    spec.save = true;
    // Whether an existing file may be replaced is asked below, once it is
    // known that the run could write it at all.
    spec.overwritePrompt = false;
    if (!ui().fileDialog(this, spec) || spec.fileName.empty()) return;
    const std::string errors = ErrorPathForOutput(spec.fileName);
    if (errors.size() >= BATCH_PATH_SIZE) {
        Invalid(PathTooLong("error file written beside the output", errors.size()));
        return;
    }
    if (const std::string refused = Refusal(spec.fileName); !refused.empty()) {
        Invalid(refused, "Output Data File");
        return;
    }
    if (const std::string refused = UnopenableOutput(spec.fileName, errors); !refused.empty()) {
        Invalid(refused, "Output Data File");
        return;
    }
    struct stat st {};
    if (::stat(spec.fileName.c_str(), &st) == 0 &&
        MessageBox(this, spec.fileName + " already exists.\nDo you want to replace it?", "Output Data File",
                   Icon::Warning, Buttons::YesNo) != IDYES)
        return;
    SetField(settings_->output_path, spec.fileName);
    SetField(settings_->error_path, errors);
    settings_->output_chosen = 1;
    setText(IdPath, spec.fileName);
    enable(WIZARD_FINISH, true);
}

bool OutputFileDialog::CheckAndStore(bool) {
    // Settings that already name such an output (an older parameter file,
    // another input chosen since) are held here, not at the run.
    const std::string output = Field(settings_->output_path);
    if (settings_->output_chosen == 0 || output.empty()) return true;
    // As Browse judges a chosen output: its clash with the run's files,
    // then whether the run could make it and the error file beside it.
    std::string refused = Refusal(output);
    if (refused.empty()) refused = UnopenableOutput(output, ErrorPathForOutput(output));
    if (refused.empty()) return true;
    if (!Quiet()) Invalid(refused, "Output Data File");
    return false;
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
