/*
 * Prints a Printout's pages through Qt's QPrinter. Printer::Print optionally shows the print
 * dialog and takes its page range, and PrintToPdf sets up a PDF printer. Both go through run,
 * which hands printPages to PrintThroughPrivateFile: when the device names an output file, the
 * pages are first written to a PDF in a private temporary folder, checked for a whole trailer,
 * then saved to the named path by fileio. printPages paints pages between BeginPrinting and
 * EndPrinting and raises Application::printingCount meanwhile. RenderPage scales one page into an
 * image, which PreviewWindow uses to show one or two pages with navigation buttons.
 */
#include "akprint.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "akframe.h"
#include "aktext.h"
#include "akui.h"
#include "fileio.h"

namespace appkit {

Printout::~Printout() = default;

// The default fills in all zeros, which Print passes as the dialog's page bounds.
void Printout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    minPage = maxPage = selFrom = selTo = 0;
}

// --- Printer ------------------------------------------------------------------------

Printer::Printer() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
Printer::~Printer() = default;

bool Printer::Setup(QWidget* owner) { return ui().pageSetupDialog(owner, *printer_); }

QSize Printer::printableSize() {
    // The page's paintable rectangle in device pixels at the printer's resolution; the preview
    // scales from this size.
    QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
    return r.size();
}

// Clears error_ and the page count so they describe this run only. A save failure's text replaces
// error_. When printing itself failed, saveError stays empty and printPages' message is kept.
bool Printer::run(QPrinter& device, Printout& printout, int fromPage, int toPage, const std::string& path) {
    error_.clear();
    pagesPrinted_ = 0;
    std::string saveError;
    // Read before printing, so that printPages' error can name the file.
    const std::string named = device.outputFileName().toStdString();
    const auto print = [&](QPrinter& on) { return printPages(on, printout, fromPage, toPage, named); };
    if (PrintThroughPrivateFile(device, print, &saveError, path)) return true;
    if (!saveError.empty()) error_ = saveError;
    return false;
}

bool Printer::printPages(QPrinter& device, Printout& printout, int fromPage, int toPage, const std::string& fileName) {
    device.setDocName(QString::fromStdString(printout.title()));
    QPainter painter;
    // Fails when the device cannot be opened. The message names the file when the device prints to
    // one.
    if (!painter.begin(&device)) {
        error_ = fileName.empty() ? "The printer could not be opened."
                                  : "The file " + fileName + " could not be written.";
        return false;
    }
    Application* app = Application::instance();
    if (app) ++app->printingCount;
    printout.BeginPrinting();
    QRect page(QPoint(0, 0), device.pageLayout().paintRectPixels(device.resolution()).size());
    // toPage <= 0 means up to the last page, and the loop stops at the first page HasPage rejects.
    // From 3 to 0 with pages 1 to 5 prints pages 3, 4 and 5, and pagesPrinted_ ends at 3.
    for (int n = fromPage; (toPage <= 0 || n <= toPage) && printout.HasPage(n); ++n) {
        // begin() already started the first page, so newPage is called only between pages.
        if (pagesPrinted_ > 0) device.newPage();
        // save/restore keeps one page's painter state from reaching the next.
        painter.save();
        printout.PrintPage(n, painter, page, device.resolution());
        painter.restore();
        ++pagesPrinted_;
    }
    printout.EndPrinting();
    bool ok = painter.end();
    // The count is lowered whether or not end() succeeded; a failed end() is reported as a
    // printing failure.
    if (app) --app->printingCount;
    if (!ok) error_ = "Printing failed.";
    return ok;
}

bool Printer::Print(QWidget* owner, Printout& printout, bool prompt, const std::string& errorCaption) {
    int minP, maxP, selFrom, selTo;
    printout.GetDialogInfo(minP, maxP, selFrom, selTo);
    if (prompt && !ui().printDialog(owner, *printer_, minP, maxP)) return false;
    int from = 1, to = 0;
    // The dialog's range is used only for an explicit page range with a start above zero.
    // Otherwise 1 to 0 prints all pages.
    if (printer_->printRange() == QPrinter::PageRange && printer_->fromPage() > 0) {
        from = printer_->fromPage();
        to = printer_->toPage();
    }
    // Runs on the program's own QPrinter; if the dialog gave it an output file, the print goes
    // through the private file.
    if (!run(*printer_, printout, from, to)) {
        MessageBox(owner, error_, errorCaption, Icon::Error, Buttons::Ok);
        return false;
    }
    return true;
}

// Takes the program printer's page layout but its own resolution. path is passed on as the exact
// name that the saved bytes go to.
bool Printer::PrintToPdf(const std::string& path, Printout& printout, int dpi) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    // named-write: writes nothing: the printer's name; run() prints through a private file and fileio
    pdf.setOutputFileName(QString::fromStdString(path));
    pdf.setPageLayout(printer_->pageLayout());
    pdf.setResolution(dpi);
    return run(pdf, printout, 1, 0, path);
}

namespace {

// Whether `bytes` end as the PDF writer ends a file it wrote whole: the
// offset after "startxref" points at the cross-reference table. The writer
// counts what it hands on, so a block the disk did not take (no room, a
// size limit) moves the table away from where the tail says it is.
bool WrittenWhole(const QByteArray& bytes) {
    // The marker must lie within 64 bytes of the end, and what follows it must split into exactly
    // an offset and "%%EOF". For "…startxref\n12345\n%%EOF\n", the offset 12345 is read as a whole
    // number from 0 to at - 1, and the four bytes there must be "xref".
    const QByteArray key = "startxref";
    const qsizetype at = bytes.lastIndexOf(key);
    if (at < 0 || bytes.size() - at > 64) return false;
    const QList<QByteArray> tail = bytes.mid(at + key.size()).simplified().split(' ');
    if (tail.size() != 2 || tail[1] != "%%EOF") return false;
    const std::optional<long long> offset =
        appkit::ReadFileWholeNumber(std::string_view(tail[0].constData(), static_cast<std::size_t>(tail[0].size())), 0,
                                    at - 1)
            .Whole();
    return offset && bytes.mid(*offset, 4) == "xref";
}

}  // namespace

// Empty, with *why set, when Qt reports no temporary path. Otherwise "<tmp>/print-XXXXXX", whose
// X's QTemporaryDir replaces.
QString PrivatePrintFolderTemplate(std::string* why) {
    // A temporary folder that is not there has no full path (Qt's default
    // template would then lie in the current or the root folder).
    const QString root = QDir::tempPath();
    if (root.isEmpty()) {
        *why = "no private folder for the printed pages could be made in the temporary folder " +
               qEnvironmentVariable("TMPDIR").toStdString() + " (" + std::strerror(ENOENT) + ")";
        return {};
    }
    return root + QStringLiteral("/print-XXXXXX");
}

// Returns false with *saveError empty when print itself fails, so the caller keeps print's own
// error. Every refusal or save failure sets *saveError through unsaved.
bool PrintThroughPrivateFile(QPrinter& device, const std::function<bool(QPrinter&)>& print, std::string* saveError,
                             const std::string& bytesPath) {
    saveError->clear();
    const QString named = device.outputFileName();
    // Printing to a device, not a file: no private copy is made.
    if (named.isEmpty()) return print(device);
    // bytesPath lets the caller give the exact byte name. Otherwise the Qt name is encoded with
    // the local file-name encoding.
    const std::string path = bytesPath.empty() ? QFile::encodeName(named).toStdString() : bytesPath;
    const auto unsaved = [&](const std::string& reason) {
        *saveError = fileio::SaveFailureText("The file " + named.toStdString() + " could not be written.", reason);
        return false;
    };
    // Never over a file the program reads (a document open in it, its
    // settings file, its database), by any name; nothing is printed.
    if (const fileio::WriteResult clash = fileio::OutputClash(path, "the PDF", {}); !clash.ok())
        return unsaved(clash.message);
    // A folder of this process alone (0700): nobody can place a link or a
    // file where the pages are written. A failure there is said as the
    // temporary folder's, never as the named file's.
    std::string why;
    const QString pattern = PrivatePrintFolderTemplate(&why);
    if (pattern.isEmpty()) return unsaved(why);
    const std::string temporary = QDir::tempPath().toStdString();
    // QTemporaryDir removes the folder and pages.pdf when it goes out of scope.
    QTemporaryDir folder(pattern);
    if (!folder.isValid())
        return unsaved("no private folder for the printed pages could be made in the temporary folder " + temporary +
                       " (" + folder.errorString().toStdString() + ")");
    const QString pages = folder.filePath(QStringLiteral("pages.pdf"));
    // A PDF writer of its own for each print: one that met a failed write
    // writes nothing ever after.
    QPrinter file(QPrinter::HighResolution);
    // The private writer copies the device's settings, so the saved file comes out as a direct
    // print to the named file would.
    file.setOutputFormat(QPrinter::PdfFormat);
    // named-write: the pages in this process's own folder (0700)
    file.setOutputFileName(pages);
    file.setPageLayout(device.pageLayout());
    file.setResolution(device.resolution());
    file.setFullPage(device.fullPage());
    file.setColorMode(device.colorMode());
    file.setFontEmbeddingEnabled(device.fontEmbeddingEnabled());
    file.setPdfVersion(device.pdfVersion());
    file.setDocName(device.docName());
    file.setCreator(device.creator());
    // Nothing reaches the named path when printing fails.
    if (!print(file)) return false;
    QFile written(pages);
    if (!written.open(QIODevice::ReadOnly))
        return unsaved("the printed pages could not be read back from the temporary folder " + temporary + " (" +
                       written.errorString().toStdString() + ")");
    const QByteArray bytes = written.readAll();
    // A disk that took only part of the pages moves the cross-reference table away from where the
    // trailer points, which WrittenWhole detects.
    if (!WrittenWhole(bytes))
        return unsaved("the printed pages could not be written whole in the temporary folder " + temporary +
                       " (is its disk full?)");
    // The whole checked PDF goes to the named path in one fileio write; its failure text becomes
    // the reason.
    const fileio::WriteResult saved = fileio::WriteFileAtomically(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!saved.ok()) return unsaved(saved.message);
    return true;
}

// An image of imageSize, or 1x1 when that size is invalid, always filled white. A page number of
// zero or below, a page the printout lacks, or an empty printable size gives a blank page.
QImage RenderPage(Printout& printout, int page, QSize printableSize, int dpi, QSize imageSize) {
    QImage img(imageSize.isValid() ? imageSize : QSize(1, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (page <= 0 || !printout.HasPage(page) || printableSize.isEmpty()) return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps printable pixels to image pixels: 4800x6600 drawn into 300x412 scales by 0.0625 and
    // about 0.0624.
    p.scale(double(img.width()) / printableSize.width(), double(img.height()) / printableSize.height());
    printout.PrintPage(page, p, QRect(QPoint(0, 0), printableSize), dpi);
    return img;
}

// --- PreviewWindow ----------------------------------------------------------------

PreviewWindow::PreviewWindow(QWidget* parent, Printer& printer, Printout& printout, const std::string& caption)
    : QDialog(parent), printer_(printer), printout_(printout) {
    setObjectName("printPreview");
    setWindowTitle(QString::fromStdString(caption));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    // Each button gets objectName "id<N>" and property ctlId. It is not auto-default, so Enter
    // presses none of them, and its clicks go to command.
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("id%1").arg(id));
        b->setProperty("ctlId", id);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
        bar->addWidget(b);
        buttons_[id] = b;
    };
    button(CmPreviewPrev, "Previous");
    button(CmPreviewNext, "Next");
    bar->addSpacing(6);
    button(CmPreviewOne, "One Page");
    button(CmPreviewTwo, "Two Pages");
    bar->addSpacing(12);
    pageText_ = new QLabel(this);
    pageText_->setObjectName(QStringLiteral("id%1").arg(IdPreviewPageText));
    pageText_->setFrameShape(QFrame::Panel);
    pageText_->setFrameShadow(QFrame::Sunken);
    // Ten M's wide, so a changing page text does not shift the bar.
    pageText_->setMinimumWidth(pageText_->fontMetrics().horizontalAdvance(QString(10, 'M')));
    bar->addWidget(pageText_);
    bar->addSpacing(20);
    button(CmPrint, "Print");
    bar->addSpacing(20);
    button(CmPreviewClose, "Close");
    bar->addStretch(1);
    auto* pagesRow = new QHBoxLayout;
    outer->addLayout(pagesRow, 1);
    for (auto*& l : pages_) {
        l = new QLabel(this);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(50, 50);
        // An ignored size policy keeps the pixmap from setting the layout's size; refresh fits the
        // image to the label instead.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        pagesRow->addWidget(l);
    }
    pages_[0]->setObjectName("page1");
    pages_[1]->setObjectName("page2");
    pages_[1]->hide();
    // The Print button calls onPrint, which by default prints through the printer with its dialog.
    onPrint = [this] { printer_.Print(this, printout_, true); };
    int a, b;
    // The values are discarded; the call only gives the printout its set-up.
    printout_.GetDialogInfo(a, b, a, b);  // let the print-out set itself up
    min_ = max_ = from_ = to_ = 1;
    while (printout_.HasPage(max_ + 1) && max_ < 9999) ++max_;
    resize(600, 700);
    refresh();
}

PreviewWindow::~PreviewWindow() = default;

// The count stays raised for as long as the modal loop runs.
int PreviewWindow::Execute() {
    Application* app = Application::instance();
    if (app) ++app->printingCount;
    int r = ui().runModal(*this);
    if (app) --app->printingCount;
    return r;
}

bool PreviewWindow::isEnabled(int id) const {
    auto it = buttons_.find(id);
    return it != buttons_.end() && it->second->isEnabled();
}

std::string PreviewWindow::pageText() const { return pageText_->text().toStdString(); }

void PreviewWindow::command(int id) {
    switch (id) {
        case CmPreviewPrev:
            // Previous and Next shift both ends by one, keeping the window's width; secondPage_
            // follows to_ in two-page mode.
            if (min_ < from_) {
                --from_;
                --to_;
                secondPage_ = twoPages_ ? to_ : 0;
            }
            break;
        case CmPreviewNext:
            if (to_ < max_) {
                ++from_;
                ++to_;
                secondPage_ = twoPages_ ? to_ : 0;
            }
            break;
        case CmPreviewTwo: {
            // Refused while the button is disabled, which is the case for landscape pages.
            if (twoPages_ || !isEnabled(CmPreviewTwo)) break;
            twoPages_ = true;
            // On the last page, the pair moves back: with max_ 5 and from_ 5 it becomes 4 and 5. A
            // one-page document stays at 1 with no second page.
            if (from_ == max_) {
                if (from_ >= 2) {
                    to_ = from_;
                    --from_;
                    secondPage_ = to_;
                } else {
                    secondPage_ = 0;
                }
            } else {
                to_ = from_ + 1;
                secondPage_ = to_;
            }
            break;
        }
        case CmPreviewOne:
            // Returning to one page keeps from_ as the shown page.
            if (twoPages_) {
                twoPages_ = false;
                to_ = from_;
                secondPage_ = 0;
            }
            break;
        case CmPrint:
            if (onPrint) onPrint();
            break;
        // Close ends the dialog with no refresh; unknown ids do nothing at all.
        case CmPreviewClose: done(IDCANCEL); return;
        default: return;
    }
    refresh();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    refresh();
}

void PreviewWindow::refresh() {
    QSize extent = printer_.printableSize();
    int dpi = printer_.qprinter().resolution();
    // Previous is enabled except at page 1, and Next until to_ reaches max_. Two pages are offered
    // only for portrait or square pages.
    buttons_[CmPreviewPrev]->setEnabled(from_ != 1);
    buttons_[CmPreviewNext]->setEnabled(to_ != max_);
    buttons_[CmPreviewTwo]->setEnabled(extent.height() >= extent.width());
    // Gives "Page 4 - 5" for a pair, else "Page 4".
    if (twoPages_ && from_ != to_)
        pageText_->setText(QStringLiteral("Page %1 - %2").arg(from_).arg(to_));
    else
        pageText_->setText(QStringLiteral("Page %1").arg(from_));
    pages_[1]->setVisible(twoPages_);
    // Fit each page into its area, keeping the page's proportions.
    for (int i = 0; i < (twoPages_ ? 2 : 1); ++i) {
        // Before the window is laid out, a size of its own.
        QSize area = isVisible() && pages_[i]->width() > 60 ? pages_[i]->size() : QSize(400, 500);
        // Leaves a 30-pixel margin. A 4800x6600 page in a 400x500 area fits into 370x470 as
        // 341x470.
        QSize fit = extent.isEmpty() ? area : extent.scaled(area - QSize(30, 30), Qt::KeepAspectRatio);
        if (fit.isEmpty()) fit = QSize(1, 1);
        int page = i == 0 ? from_ : secondPage_;
        // secondPage_ 0 renders a blank white page.
        images_[i] = RenderPage(printout_, page, extent, dpi, fit);
        pages_[i]->setPixmap(QPixmap::fromImage(images_[i]));
    }
}

}  // namespace appkit
