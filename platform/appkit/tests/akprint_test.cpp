#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPageLayout>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "aktesting.h"
#include "appkit.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

// Pages 1..n, each filled black in its left half.
class HalfPages : public Printout {
public:
    explicit HalfPages(int n) : Printout("GROVA"), pages(n) {}
    int pages;
    std::vector<int> printed;
    int begins = 0, ends = 0;
    bool HasPage(int page) override { return page >= 1 && page <= pages; }
    void BeginPrinting() override { ++begins; }
    void EndPrinting() override { ++ends; }
    void PrintPage(int page, QPainter& p, const QRect& r, int) override {
        printed.push_back(page);
        p.fillRect(QRect(r.left(), r.top(), r.width() / 2, r.height()), Qt::black);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Page %1").arg(page));
    }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int pdfPageCount(const QByteArray& pdf) {
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

// The temporary folder (TMPDIR) set to `folder` for its lifetime.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& folder) {
        if (const char* was = std::getenv("TMPDIR")) previous_ = was;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (previous_)
            ::setenv("TMPDIR", previous_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace

TEST(Printing, PdfHasEveryPageAtThePaperSize) {
    Printer printer;
    printer.qprinter().setPageSize(QPageSize(QPageSize::Letter));
    printer.qprinter().setPageOrientation(QPageLayout::Portrait);
    QTemporaryDir dir;
    QString path = dir.filePath("out.pdf");
    HalfPages out(3);
    ASSERT_TRUE(printer.PrintToPdf(path.toStdString(), out, 300)) << printer.error();
    EXPECT_EQ(out.printed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(out.begins, 1);
    EXPECT_EQ(out.ends, 1);
    QByteArray pdf = readAll(path);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 612.000000 792.000000]"));

    printer.qprinter().setPageOrientation(QPageLayout::Landscape);
    HalfPages one(1);
    ASSERT_TRUE(printer.PrintToPdf(path.toStdString(), one, 300));
    pdf = readAll(path);
    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 792.000000 612.000000]"));
}

TEST(Printing, PrintGoesThroughTheDialogAndReportsFailures) {
    ScriptedUi ui;
    Printer printer;
    QTemporaryDir dir;
    printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
    printer.qprinter().setOutputFileName(dir.filePath("p.pdf"));
    HalfPages out(2);
    ui.printAnswers = {false};
    EXPECT_FALSE(printer.Print(nullptr, out, true));
    EXPECT_TRUE(out.printed.empty());
    EXPECT_TRUE(printer.Print(nullptr, out, true));
    EXPECT_EQ(ui.printDialogs, 2);
    EXPECT_EQ(pdfPageCount(readAll(dir.filePath("p.pdf"))), 2);

    printer.qprinter().setOutputFileName("/nonexistent-folder/x/p.pdf");
    EXPECT_FALSE(printer.Print(nullptr, out, false, "Chartix Error"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Chartix Error");
    EXPECT_NE(ui.messages[0].text.find("could not be written"), std::string::npos);
}

namespace {

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string get(const std::string& path) { return readAll(QString::fromStdString(path)).toStdString(); }

}  // namespace

// A print into a file the user named is made aside, in the temporary
// folder, and saved as every file is. Cut short there by a full disk (the
// PDF writer itself never notices), it leaves the old file whole and says
// why, naming the temporary folder; PrintToPdf and a print through the
// printer's output file alike.
TEST(Printing, APrintCutShortLeavesTheOldFileWhole) {
    ScriptedUi ui;
    QTemporaryDir dir;
    const std::string path = dir.filePath("report.pdf").toStdString();
    const std::string spool = dir.filePath("spool").toStdString();
    ASSERT_EQ(::mkdir(spool.c_str(), 0700), 0);
    const TemporaryFolder temporary(spool);
    for (const bool throughPrint : {false, true}) {
        SCOPED_TRACE(throughPrint ? "Print" : "PrintToPdf");
        put(path, "the old report");
        Printer printer;
        HalfPages out(3);
        bool ok = true;
        {
            // Room for the old file and a page's start, not for three pages.
            FileSizeLimit full(4096);
            if (throughPrint) {
                printer.qprinter().setOutputFormat(QPrinter::PdfFormat);
                printer.qprinter().setOutputFileName(QString::fromStdString(path));
                ok = printer.Print(nullptr, out, false, "GROVA");
            } else {
                ok = printer.PrintToPdf(path, out, 300);
            }
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(out.printed, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(get(path), "the old report");
        EXPECT_EQ(printer.error(), "The file " + path +
                                       " could not be written.\n\nThe printed pages could not be written whole in "
                                       "the temporary folder " +
                                       spool + " (is its disk full?)");
        // The printer keeps the file the user named.
        if (throughPrint) {
            EXPECT_EQ(printer.qprinter().outputFileName().toStdString(), path);
        }
        // With room, the same print replaces it.
        HalfPages again(3);
        ASSERT_TRUE(throughPrint ? printer.Print(nullptr, again, false) : printer.PrintToPdf(path, again, 300))
            << printer.error();
        EXPECT_EQ(pdfPageCount(readAll(QString::fromStdString(path))), 3);
    }
    EXPECT_EQ(ui.messages.size(), 1u);  // Print's failure box
    // Nothing of the prints is left beside the file, nor in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"report.pdf", "spool"}));
    EXPECT_TRUE(QDir(QString::fromStdString(spool)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The pages are saved only when they end as the PDF writer ends a file it
// wrote whole: its "startxref" offset points at the cross-reference table
// and "%%EOF" ends it. A file with a block missing from its middle (a write
// the disk did not take) and one whose last "%%EOF" is cut are refused and
// leave the old file; the same pages whole replace it.
TEST(Printing, PagesNotEndingAsWrittenWholeAreRefused) {
    QTemporaryDir dir;
    const std::string whole = dir.filePath("whole.pdf").toStdString();
    Printer printer;
    HalfPages pages(3);
    ASSERT_TRUE(printer.PrintToPdf(whole, pages, 300)) << printer.error();
    const QByteArray bytes = readAll(QString::fromStdString(whole));
    ASSERT_TRUE(bytes.endsWith("%%EOF\n")) << bytes.right(40).toStdString();
    const qsizetype middle = bytes.size() / 2;
    struct Case {
        const char* what;
        QByteArray written;
        bool saved;
    } cases[] = {
        {"whole", bytes, true},
        // Its tail then points past the end, or (a block shorter than the
        // table and trailer) inside the table.
        {"a block of 1024 bytes missing from the middle", bytes.left(middle) + bytes.mid(middle + 1024), false},
        {"a block of 256 bytes missing from the middle", bytes.left(middle) + bytes.mid(middle + 256), false},
        {"the last %%EOF cut", bytes.left(bytes.size() - 6), false},
    };
    const std::string path = dir.filePath("report.pdf").toStdString();
    const TemporaryFolder temporary(dir.path().toStdString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(path, "the old report");
        QPrinter device(QPrinter::HighResolution);
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(QString::fromStdString(path));
        std::string saveError;
        // The pages as the writer left them in the private file.
        const bool ok = PrintThroughPrivateFile(
            device,
            [&](QPrinter& file) {
                QFile out(file.outputFileName());
                return out.open(QIODevice::WriteOnly) && out.write(c.written) == c.written.size();
            },
            &saveError);
        EXPECT_EQ(ok, c.saved) << saveError;
        if (c.saved) {
            EXPECT_TRUE(get(path) == bytes.toStdString());
            EXPECT_EQ(saveError, "");
        } else {
            EXPECT_TRUE(get(path) == "the old report") << "the old file was replaced";
            EXPECT_EQ(saveError, "The file " + path +
                                     " could not be written.\n\nThe printed pages could not be written whole in the "
                                     "temporary folder " +
                                     dir.path().toStdString() + " (is its disk full?)");
        }
    }
}

// A temporary folder that cannot hold the print's private folder (TMPDIR
// naming a folder that is not there, or a file) is named in the refusal,
// never blamed on the file the user named, which keeps its bytes.
TEST(Printing, ATemporaryFolderThatTakesNoFolderIsNamed) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("report.pdf").toStdString();
    const std::string aFile = dir.filePath("not-a-folder").toStdString();
    put(aFile, "a file");
    for (const std::string& spool : {dir.filePath("gone").toStdString(), aFile}) {
        SCOPED_TRACE(spool);
        put(path, "the old report");
        const TemporaryFolder temporary(spool);
        Printer printer;
        HalfPages pages(1);
        EXPECT_FALSE(printer.PrintToPdf(path, pages, 300));
        EXPECT_EQ(get(path), "the old report");
        const std::string start = "The file " + path +
                                  " could not be written.\n\nNo private folder for the printed pages could be made "
                                  "in the temporary folder " +
                                  spool + " (";
        EXPECT_EQ(printer.error().substr(0, start.size()), start) << printer.error();
    }
}

// A link at the named path is followed only as a save follows it: another
// user's link in a shared sticky folder is refused and its target left
// alone; the user's own link there leads the print to its target and stays.
TEST(Printing, APrintToAFileFollowsOnlyTheLinksASaveFollows) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    QTemporaryDir dir;
    const std::string shared = dir.filePath("shared").toStdString(), mine = dir.filePath("mine.pdf").toStdString();
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    put(mine, "the user's report");
    const std::string planted = shared + "/report.pdf", own = shared + "/own.pdf";
    std::filesystem::create_symlink(mine, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 60433, 60433), 0);
    Printer printer;
    HalfPages out(1);
    EXPECT_FALSE(printer.PrintToPdf(planted, out, 300));
    EXPECT_EQ(printer.error().rfind("The file " + planted + " could not be written.\n\nCannot follow " + planted, 0),
              0u)
        << printer.error();
    EXPECT_NE(printer.error().find("another user's link"), std::string::npos) << printer.error();
    EXPECT_EQ(get(mine), "the user's report");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));

    std::filesystem::create_symlink(mine, own);
    ASSERT_TRUE(printer.PrintToPdf(own, out, 300)) << printer.error();
    EXPECT_EQ(pdfPageCount(readAll(QString::fromStdString(mine))), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(own));
}

TEST(Printing, RenderPageScalesThePrintableAreaOntoTheImage) {
    HalfPages out(1);
    QImage img = RenderPage(out, 1, QSize(2000, 3000), 300, QSize(200, 300));
    ASSERT_EQ(img.size(), QSize(200, 300));
    EXPECT_EQ(QColor(img.pixel(20, 150)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(190, 10)), QColor(Qt::white));
    QImage blank = RenderPage(out, 0, QSize(2000, 3000), 300, QSize(20, 30));
    EXPECT_EQ(QColor(blank.pixel(2, 15)), QColor(Qt::white));
}

TEST(Preview, PageCommandsAndTexts) {
    ScriptedUi ui;
    Printer printer;
    printer.qprinter().setPageOrientation(QPageLayout::Portrait);
    HalfPages out(3);
    PreviewWindow pv(nullptr, printer, out);
    EXPECT_EQ(pv.windowTitle(), "Print Preview");
    EXPECT_EQ(pv.pageText(), "Page 1");
    EXPECT_FALSE(pv.isEnabled(CmPreviewPrev));
    EXPECT_TRUE(pv.isEnabled(CmPreviewNext));
    EXPECT_TRUE(pv.isEnabled(CmPreviewTwo));
    clickCtl(&pv, CmPreviewNext);
    EXPECT_EQ(pv.pageText(), "Page 2");
    pv.command(CmPreviewTwo);
    EXPECT_EQ(pv.pageText(), "Page 2 - 3");
    EXPECT_FALSE(pv.isEnabled(CmPreviewNext));
    pv.command(CmPreviewPrev);
    EXPECT_EQ(pv.pageText(), "Page 1 - 2");
    pv.command(CmPreviewOne);
    EXPECT_EQ(pv.pageText(), "Page 1");
    EXPECT_FALSE(pv.twoPages());
    // The page image shows the page: black on the left, white on the right.
    const QImage& img = pv.pageImage(0);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(QColor(img.pixel(img.width() / 4, img.height() / 2)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(img.width() * 3 / 4 + 5, 5)), QColor(Qt::white));

    int prints = 0;
    pv.onPrint = [&] { ++prints; };
    pv.command(CmPrint);
    EXPECT_EQ(prints, 1);
    ui.answerModal([](QDialog& d) {
        static_cast<PreviewWindow&>(d).command(CmPreviewClose);
        return d.result();
    });
    EXPECT_EQ(pv.Execute(), IDCANCEL);
    EXPECT_EQ(ui.modals, std::vector<std::string>{"printPreview"});
}

TEST(Preview, OnePageDocumentInTwoPageModeAndLandscape) {
    Printer printer;
    printer.qprinter().setPageOrientation(QPageLayout::Portrait);
    HalfPages out(1);
    PreviewWindow pv(nullptr, printer, out);
    pv.command(CmPreviewTwo);
    EXPECT_EQ(pv.pageText(), "Page 1");
    const QImage& second = pv.pageImage(1);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(QColor(second.pixel(second.width() / 4, second.height() / 2)), QColor(Qt::white));

    printer.qprinter().setPageOrientation(QPageLayout::Landscape);
    PreviewWindow wide(nullptr, printer, out);
    EXPECT_FALSE(wide.isEnabled(CmPreviewTwo));
}
