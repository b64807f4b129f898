// Printing: the print-out protocol over QPrinter, page set-up, printing to
// a PDF file, rendering a page to an image, and the print preview window.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QPainter;

namespace appkit {

// Commands of the preview window.
enum : int {
    CmPrint = 24337,
    CmPrintSetup = 24338,
    CmPrintPreview = 24340,
    CmPreviewPrev = 24500,
    CmPreviewNext = 24501,
    CmPreviewOne = 24502,
    CmPreviewTwo = 24503,
    IdPreviewPageText = 24504,
    CmPreviewClose = 24505,
};

class Printout {
public:
    explicit Printout(std::string title) : title_(std::move(title)) {}
    virtual ~Printout();

    const std::string& title() const { return title_; }
    // Page range for the print dialog; all 0: no range offered.
    virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo);
    virtual void BeginPrinting() {}
    virtual void EndPrinting() {}
    virtual bool HasPage(int page) { return page == 1; }
    // Paints page `page`. `page` rect: the printable area in device pixels
    // of the painter's device; `dpi` its resolution.
    virtual void PrintPage(int page, QPainter& painter, const QRect& pageRect, int dpi) = 0;

private:
    std::string title_;
};

class Printer {
public:
    Printer();
    ~Printer();
    QPrinter& qprinter() { return *printer_; }

    // Page set-up dialog through ui().
    bool Setup(QWidget* owner);
    // Prints through the print dialog (prompt) or straight away. False when
    // cancelled or failed; a failure is reported in a message box captioned
    // `errorCaption` and kept in error().
    bool Print(QWidget* owner, Printout& printout, bool prompt, const std::string& errorCaption = "Print Error");
    // Prints to a PDF file at a fixed resolution; no dialog, no message.
    // The file is saved as PrintThroughPrivateFile saves it; so is the
    // output file of the printer when one is set (Print).
    bool PrintToPdf(const std::string& path, Printout& printout, int dpi = 600);
    const std::string& error() const { return error_; }
    // The printable extent in device pixels at the printer's resolution.
    QSize printableSize();
    int pagesPrinted() const { return pagesPrinted_; }

private:
    // `path`: the output file's name as bytes (PrintThroughPrivateFile).
    bool run(QPrinter& device, Printout& printout, int fromPage, int toPage, const std::string& path = std::string());
    bool printPages(QPrinter& device, Printout& printout, int fromPage, int toPage, const std::string& fileName);
    std::unique_ptr<QPrinter> printer_;
    std::string error_;
    int pagesPrinted_ = 0;
};

// The template of a private folder for printed pages in the temporary
// folder (QDir::tempPath(): TMPDIR), for QTemporaryDir; "" where that
// folder is not there, with `*why` naming it as it was set. Nothing is
// then made elsewhere in its place.
QString PrivatePrintFolderTemplate(std::string* why);

// Printing into a file the user named (the device's output file): the
// pages are printed by a PDF writer of their own, set up as the device is
// (page layout, resolution, colour, names), into a new file in a private
// folder of this process, and then saved at the named path with
// fileio::WriteFileAtomically. So a link there is followed only as a save
// would follow it, and a print that fails part-way, or whose file was not
// written whole (a full disk: the PDF writer does not notice it), leaves
// the old file as it was. The device itself is not changed.
// `print` prints on the printer it is handed and answers whether it did.
// Answers true when the pages were printed and saved. When `print` fails,
// false with `*saveError` empty; when the pages could not be saved, false
// with `*saveError` the text to show: "The file <name> could not be
// written.", a blank line and the reason (fileio::SaveFailureText); a
// failure in the private folder names the temporary folder it lies in
// (QDir::tempPath(): TMPDIR), not the named file's disk. A
// device without an output file is handed to `print` as it is. `path`,
// when given, is the named file's path as bytes (a name need not be
// valid text); else the output file name in the file system's encoding.
bool PrintThroughPrivateFile(QPrinter& device, const std::function<bool(QPrinter&)>& print, std::string* saveError,
                             const std::string& path = std::string());

// Renders page `page` of a print-out onto an image of the printable extent
// (in device pixels of `printableSize` at `dpi`), scaled to `imageSize`.
QImage RenderPage(Printout& printout, int page, QSize printableSize, int dpi, QSize imageSize);

// The print preview: a tool row (24500 previous, 24501 next, 24502 one
// page, 24503 two pages, field 24504 "Page n", 24337 print, 24505 close)
// over one or two page images.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(QWidget* parent, Printer& printer, Printout& printout, const std::string& caption = "Print Preview");
    ~PreviewWindow() override;

    // Runs it modally through ui(); answers the ending id (24505: IDCANCEL).
    int Execute();
    void command(int id);
    bool isEnabled(int id) const;
    std::string pageText() const;
    int fromPage() const { return from_; }
    int toPage() const { return to_; }
    bool twoPages() const { return twoPages_; }
    // The rendered page images (second: page number 0 gives a blank page).
    const QImage& pageImage(int i) const { return images_[i]; }
    // What 24337 does (default: print the print-out through the printer).
    std::function<void()> onPrint;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    Printer& printer_;
    Printout& printout_;
    int min_ = 1, max_ = 1, from_ = 1, to_ = 1;
    bool twoPages_ = false;
    int secondPage_ = 0;
    QImage images_[2];
    QLabel* pages_[2] = {nullptr, nullptr};
    QLabel* pageText_ = nullptr;
    std::map<int, QWidget*> buttons_;
};

}  // namespace appkit
