// The silviculture form and the print preview driven under the offscreen
// platform on the sample project: controls by name, boxes answered by
// ScriptedUi, PDF files checked for their pages and paper size.
#include "bkf_reportwindows.h"  // the planner's headers before Qt's
#include "../../main/tests/main_window_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "aktesting.h"
#include "bkf_bounds.h"
#include "bkf_reportqt.h"

using namespace bkf;

namespace {

struct Sample : bkftest::MainWindowHost {
    ReportForms* forms = nullptr;
    Sample() {
        forms = &installReportForms(main);
        main.startUp({bkftest::sampleProject()});
        ui.messages.clear();
        QPrinter& p = main.printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setPageSize(QPageSize(QPageSize::Letter));
        p.setPageOrientation(QPageLayout::Portrait);
        p.setOutputFileName(QString::fromStdString(home.file("report.pdf")));
    }
    std::string pdf() const { return bkftest::readFile(home.file("report.pdf")); }
    // Prints to a file, answering the file question with name.
    void printTo(PrintForm& p, const std::string& name) {
        ui.answerFile(name);
        p.printCommand(0);
    }
    // Grows the project to n polygons (copies of the last one).
    void polygons(int n) {
        while (ws.PolyCount < n) DuplicatePolygon(ws, ws.PolyCount);
        main.model().RebuildGrid();
        main.sync();
    }
};

// LostFocus of a box, as the user leaving it with Tab.
void leave(QLineEdit* box, const std::string& text) {
    box->setText(QString::fromStdString(text));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Pages of a PDF and their media boxes, read from the file as Qt writes it.
struct PdfFacts {
    int pages = 0;
    std::vector<std::string> boxes;
};
PdfFacts pdfFacts(const std::string& bytes) {
    PdfFacts f;
    const QString s = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    f.pages = static_cast<int>(s.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
    auto it = QRegularExpression("/MediaBox\\s*\\[([^\\]]*)\\]").globalMatch(s);
    while (it.hasNext()) {
        // Numbers as written ("612" or "612.000000"), compared as numbers.
        QStringList parts;
        for (const QString& n : it.next().captured(1).simplified().split(' '))
            parts << QString::number(n.toDouble(), 'g', 10);
        f.boxes.push_back(parts.join(' ').toStdString());
    }
    return f;
}

bool hasInk(const QImage& img) {
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}

}  // namespace

TEST(SilviForm, ModelessFormFollowsEntriesAndTheProject) {
    Sample s;
    s.main.showForm(FormId::Silvi);
    SilviForm* f = s.forms->silviForm();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), "Silviculture Investment");
    EXPECT_EQ(f->yield(1)->count(), 2);  // Custom and North Slope
    EXPECT_EQ(f->rate(1)->currentText(), "3.0");
    EXPECT_TRUE(f->nat(3)->isReadOnly());

    f->yield(0)->setCurrentIndex(1);  // North Slope
    f->yield(1)->setCurrentIndex(1);
    EXPECT_EQ(f->nat(1)->text(), "80");
    EXPECT_EQ(f->man(2)->text(), "90");
    leave(f->harv(), "20");
    f->cost(3)->setChecked(true);
    f->cost(6)->setChecked(true);
    EXPECT_EQ(f->si(3)->text(), "350");
    EXPECT_EQ(f->whenM(6)->text(), "20");
    EXPECT_EQ(f->nat(15)->text(), "$62,894.13");
    EXPECT_EQ(f->nat(17)->text(), "$69,879.57");
    EXPECT_EQ(f->man(17)->text(), "$82,304.11");
    EXPECT_EQ(f->increase(5)->text(), "17.8%");
    // Entries beyond their bounds stay as typed, yellow with the reason,
    // and change nothing stored; the worked-out figures show blank
    // meanwhile; mended, the analysis goes on.
    leave(f->man(1), "30000");
    leave(f->harv(), "-5");
    EXPECT_EQ(f->man(1)->text(), "30000");
    EXPECT_EQ(f->man(1)->palette().color(QPalette::Base), errorColour());
    EXPECT_EQ(f->man(1)->toolTip(), "The years must lie between 0 and 300 years");
    EXPECT_EQ(f->harv()->palette().color(QPalette::Base), errorColour());
    EXPECT_EQ(f->harv()->toolTip(), "A cost must lie between 0 and 10,000 $/m\u00b3");
    EXPECT_EQ(f->man(9)->text(), "");
    EXPECT_EQ(f->man(17)->text(), "");
    EXPECT_EQ(f->increase(5)->text(), "");
    EXPECT_EQ(f->nat(1)->text(), "80");  // an entry stays as it is
    if (const char* dir = std::getenv("PLANNER_SHOTS")) {
        appkit::testing::processEvents();
        f->grab().save(QString::fromStdString(std::string(dir) + "/silvi_refused.png"));
    }
    leave(f->man(1), "80");
    EXPECT_EQ(f->man(17)->text(), "");  // the harvesting cost still refused
    leave(f->man(1), "80");
    leave(f->harv(), "20");
    EXPECT_EQ(f->man(1)->toolTip(), "");
    EXPECT_EQ(f->harv()->palette().color(QPalette::Base), entryColour());
    EXPECT_EQ(f->man(17)->text(), "$82,304.11");
    // Planting and spacing belong to the chosen polygon's curve.
    EXPECT_FALSE(f->cost(2)->isEnabled());
    // A year after the alternative's harvest turns its box yellow.
    leave(f->whenM(6), "95");
    EXPECT_EQ(f->whenM(6)->palette().color(QPalette::Base), errorColour());
    EXPECT_EQ(f->whenM(3)->palette().color(QPalette::Base), entryColour());
    // Advanced off hides the gain columns, the figures stay.
    f->advanced()->setChecked(false);
    EXPECT_TRUE(f->vol(3)->isHidden());
    EXPECT_EQ(f->man(17)->text(), f->man(15)->text());

    // The base moves to Creek Bottom; deleting North Slope (polygon 1)
    // behind the form keeps the base on Creek Bottom and turns the
    // alternative to Custom.
    f->yield(0)->setCurrentIndex(2);
    ASSERT_EQ(f->yield(0)->currentText(), "Creek Bottom");
    const QString stand = f->nat(10)->text();
    DeletePolygon(s.ws, 1);
    s.main.model().RebuildGrid();
    s.main.sync();
    EXPECT_EQ(f->yield(0)->currentText(), "Creek Bottom");
    EXPECT_EQ(f->yield(0)->currentData().toInt(), 1);
    EXPECT_EQ(f->yield(1)->currentText(), "Custom");
    EXPECT_EQ(f->yield(1)->count(), 1);
    EXPECT_EQ(f->nat(10)->text(), stand);  // the same polygon, the same figures
    EXPECT_FALSE(f->man(3)->isReadOnly());

    // Print opens the preview on the silviculture page, not modal; a
    // pending entry is committed first.
    f->whenM(6)->setFocus();
    forms::findAction(f, "mnuPrint")->trigger();
    QPointer<PrintForm> p = s.forms->printForm();
    ASSERT_FALSE(p.isNull());
    EXPECT_FALSE(p->isModal());
    EXPECT_EQ(p->pageIndex(), 3);
    EXPECT_EQ(p->status()->text(), "Done");
    EXPECT_TRUE(s.ui.modals.empty());
    // Escape does not close it; the close box keeps a pending entry.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f, &esc);
    EXPECT_TRUE(f->isVisible());
    // Done closes the form; the main window's command opens a fresh one.
    QPointer<SilviForm> old = f;
    forms::findAction(f, "mnuDone")->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    ASSERT_FALSE(p.isNull());  // the preview stays open on its own
    p->setPageIndex(3);        // and shows the stored analysis
    EXPECT_EQ(p->status()->text(), "Done");
    p->close();
}

// A case of a polygon held out of the totals says why on its list, in the
// error colour; the polygon mended behind the form, the case takes its
// figures and the list its own colours again.
TEST(SilviForm, ACaseOfAHeldOutPolygonSaysWhyOnItsList) {
    Sample s;
    s.ws.Polygons[2].Area = s.ws.Polygons[2].AreaHa = 200000.0f;  // Creek Bottom, an edit outside the program
    s.main.model().RebuildGrid();
    s.main.showForm(FormId::Silvi);
    SilviForm* f = s.forms->silviForm();
    ASSERT_NE(f, nullptr);
    f->yield(0)->setCurrentIndex(2);
    ASSERT_EQ(f->yield(0)->currentText(), "Creek Bottom");
    EXPECT_TRUE(f->yield(0)->toolTip().startsWith("This case cannot follow polygon 2 \"Creek Bottom\", which is held"))
        << f->yield(0)->toolTip().toStdString();
    EXPECT_EQ(forms::backColour(f->yield(0)), errorColour());
    EXPECT_EQ(f->nat(15)->text(), "");
    if (const char* dir = std::getenv("PLANNER_SHOTS")) {
        appkit::testing::processEvents();
        f->grab().save(QString::fromStdString(std::string(dir) + "/silvi_held_out.png"));
    }
    s.ws.Polygons[2].Area = s.ws.Polygons[2].AreaHa = 5.0f;
    s.main.model().RebuildGrid();
    s.main.sync();
    EXPECT_EQ(f->yield(0)->toolTip(), "");
    EXPECT_NE(forms::backColour(f->yield(0)), errorColour());
    EXPECT_EQ(f->nat(7)->text(), "5.0");
    EXPECT_NE(f->nat(15)->text(), "");
    f->close();
}

// File > Done waits while a box holds a refused entry: the box stays
// yellow with its reason, a box says why, the form stays open and the
// analysis is the one before the entry; mended, Done closes the form. A
// comma is refused with how to write the number; the form's own money
// texts read back.
TEST(SilviForm, DoneWaitsWhileAnEntryIsRefused) {
    Sample s;
    s.main.showForm(FormId::Silvi);
    QPointer<SilviForm> f = s.forms->silviForm();
    ASSERT_FALSE(f.isNull());
    f->yield(0)->setCurrentIndex(1);  // North Slope
    f->yield(1)->setCurrentIndex(1);
    f->cost(3)->setChecked(true);
    leave(f->harv(), "$20.00");
    const SilviRec kept = s.ws.SilviInfo;
    const QString npv = f->man(17)->text();
    struct Entry {
        QLineEdit* box;
        const char* text;
        std::string why;
    };
    const Entry entries[] = {
        {f->man(1), "30000", "The years must lie between 0 and 300 years"},
        {f->si(3), "1e14", "A treatment's cost must lie between -1,000,000 and 1,000,000 $/ha"},
        {f->harv(), "12,5",
         "Write the number with a point as the decimal mark, like 12.5; a comma may only separate thousands, like "
         "1,500. A cost must lie between 0 and 10,000 $/m\u00b3"},
    };
    for (const Entry& e : entries) {
        leave(e.box, e.text);
        s.ui.answerMessages({appkit::IDOK});
        forms::findAction(f, "mnuDone")->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(f.isNull()) << e.text;
        EXPECT_TRUE(f->isVisible()) << e.text;
        ASSERT_FALSE(s.ui.messages.empty());
        EXPECT_EQ(s.ui.messages.back().text, kMsgFixErrors);
        EXPECT_EQ(e.box->text(), e.text);
        EXPECT_EQ(e.box->palette().color(QPalette::Base), errorColour()) << e.text;
        EXPECT_EQ(e.box->toolTip().toStdString(), e.why);
        EXPECT_EQ(f->man(17)->text(), "") << e.text;  // blank while refused, never another figure
        EXPECT_EQ(s.ws.SilviInfo.HarvestCostRate, kept.HarvestCostRate);
        EXPECT_EQ(s.ws.SilviInfo.YearsToHarvest, kept.YearsToHarvest);
        EXPECT_EQ(s.ws.SilviInfo.TreatmentCost, kept.TreatmentCost);
    }
    if (const char* dir = std::getenv("PLANNER_SHOTS")) {
        appkit::testing::processEvents();
        f->grab().save(QString::fromStdString(std::string(dir) + "/silvi_done_refused.png"));
    }
    EXPECT_EQ(s.ui.messages.size(), 3u);
    leave(f->man(1), "80");
    leave(f->si(3), "$1,000");
    leave(f->harv(), "20.00");
    EXPECT_EQ(f->man(17)->text(), npv);  // mended: the figures are back
    EXPECT_EQ(s.ws.SilviInfo.TreatmentCost[3], Money::fromUnits(1000));
    forms::findAction(f, "mnuDone")->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(s.ui.messages.size(), 3u);
}

TEST(PrintPreview, PreviewsTheChosenPageAndGutter) {
    Sample s;
    bool ran = false;
    s.ui.answerModal([&](QDialog& d) {
        auto* p = qobject_cast<PrintForm*>(&d);
        EXPECT_NE(p, nullptr);
        if (!p) return 0;
        ran = true;
        EXPECT_EQ(p->windowTitle(), "Print Preview");
        EXPECT_EQ(p->pageIndex(), 1);
        EXPECT_EQ(p->pageList()->itemText(3), "PG3 - Silviculture Investment");
        EXPECT_EQ(p->status()->text(), "Done");
        EXPECT_TRUE(p->description()->text().endsWith("\nPortrait - Letter, 8 1/2 x 11 in.  - 8.5x11.0"))
            << p->description()->text().toStdString();
        EXPECT_TRUE(hasInk(p->previewImage()));
        // The page keeps the Letter shape.
        EXPECT_NEAR(static_cast<double>(p->previewImage().height()) / p->previewImage().width(), 11.0 / 8.5, 0.01);
        // All Pages previews the Summary, here one page.
        p->setPageIndex(0);
        EXPECT_EQ(p->lastPages().size(), 1u);
        if (p->lastPages().empty()) return 0;
        bool onlyPage = false;
        for (const auto& c : p->lastPages()[0]) onlyPage = onlyPage || c.text == "Page 1 of 1";
        EXPECT_TRUE(onlyPage);
        EXPECT_EQ(p->pageLabel()->text(), "Page 1 of 1");
        EXPECT_FALSE(p->nextPageButton()->isEnabled());
        // The Top gutter shows punch marks in the preview.
        p->gutterOption(1)->setChecked(true);
        int marks = 0;
        for (const auto& c : p->lastPages()[0]) marks += c.kind == PageCommand::Circle;
        EXPECT_EQ(marks, 3);
        return 0;
    });
    forms::findAction(&s.main, "mnuPrint")->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(s.ui.modals.size(), 1u);
}

TEST(PrintPreview, AllPagesPrintsOneJobOfSummaryAndSilviculturePages) {
    Sample s;
    s.polygons(5);  // Summary: 2 pages on Letter portrait
    PrintForm p(s.forms->sources(), 0, &s.main);
    s.printTo(p, s.home.file("report.pdf"));
    EXPECT_EQ(p.status()->text(), "Done");
    const PdfFacts f = pdfFacts(s.pdf());
    EXPECT_EQ(f.pages, 3);
    for (const auto& b : f.boxes) EXPECT_EQ(b, "0 0 612 792");
    EXPECT_TRUE(s.ui.messages.empty());
    // Landscape paper.
    s.main.printer().setPageOrientation(QPageLayout::Landscape);
    p.setPageIndex(3);
    s.printTo(p, s.home.file("report.pdf"));
    const PdfFacts l = pdfFacts(s.pdf());
    EXPECT_EQ(l.pages, 1);
    ASSERT_FALSE(l.boxes.empty());
    EXPECT_EQ(l.boxes[0], "0 0 792 612");
}

TEST(PrintPreview, ThreeReportPagesInOnePdf) {
    Sample s;
    const PrinterFacts facts = printerFacts(s.main.printer());
    QtFontMetrics metrics;
    PageRecorder pr(metrics, false);
    const ReportPage rp{s.ws, pageGeometry(facts.widthTwips, facts.heightTwips, Gutter::None), Gutter::None,
                        "2026-12-14"};
    PrintSummary(pr, rp, s.main.model().grid);
    pr.newPage();
    PrintInputData(pr, rp);
    pr.newPage();
    SilviModel silvi(s.ws);
    silvi.load();
    PrintSilviculture(pr, rp, silvi.view());
    ASSERT_EQ(pr.pages().size(), 3u);
    ASSERT_EQ(printPages(s.main.printer(), pr.pages()), "");
    const PdfFacts f = pdfFacts(s.pdf());
    EXPECT_EQ(f.pages, 3);
    ASSERT_EQ(f.boxes.size(), 3u);
    for (const auto& b : f.boxes) EXPECT_EQ(b, "0 0 612 792");
    // BKF_REPORT_PDF=<path> keeps the file, to look at it (pdftoppm).
    if (const char* keep = std::getenv("BKF_REPORT_PDF"))
        std::filesystem::copy_file(s.home.file("report.pdf"), keep, std::filesystem::copy_options::overwrite_existing);
    // Real widths: a right-aligned cell ends at its column edge.
    int total = -1;
    for (const auto& c : pr.pages()[0])
        if (c.text == "TOTAL") total = c.x + c.w;
    EXPECT_EQ(total, 500 + 2850);
}

TEST(PrintPreview, FailuresAreReported) {
    Sample s;
    PrintForm p(s.forms->sources(), 1, &s.main);
    // An unwritable file: nothing printed, the user is told.
    s.printTo(p, "/nonexistent-folder/report.pdf");
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_NE(s.ui.messages[0].text.find("could not"), std::string::npos);
    EXPECT_NE(p.status()->text(), "Done");
    // No page chosen: nothing to print.
    s.ui.messages.clear();
    s.main.printer().setOutputFileName(QString::fromStdString(s.home.file("report.pdf")));
    p.pageList()->setCurrentIndex(-1);
    EXPECT_EQ(p.status()->text(), "Done");  // the preview says Not Found, then Done
    s.printTo(p, s.home.file("report.pdf"));
    EXPECT_EQ(p.status()->text(), "Not Found - -1");
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(s.home.file("report.pdf")));
    // A PDF printer without a file asks for one; cancelling prints nothing.
    s.ui.messages.clear();
    s.main.printer().setOutputFileName("");
    p.setPageIndex(2);
    s.ui.answerFile(std::nullopt);
    p.printCommand(0);
    EXPECT_EQ(p.status()->text(), "Not printed");
    EXPECT_TRUE(s.ui.messages.empty());
    s.ui.answerFile(s.home.file("chosen.pdf"));
    p.printCommand(0);
    EXPECT_EQ(p.status()->text(), "Done");
    EXPECT_EQ(pdfFacts(bkftest::readFile(s.home.file("chosen.pdf"))).pages, 1);
    // A paper too short for the summary: printed, then the message.
    s.ui.messages.clear();
    s.main.printer().setPageSize(QPageSize(QSizeF(8.5, 4.0), QPageSize::Inch));
    p.setPageIndex(1);
    s.printTo(p, s.home.file("report.pdf"));
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].caption, kTooLargeTitle);
    EXPECT_EQ(p.status()->text(), "Done");
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 1);
}

TEST(PrintPreview, EveryPrintToFileAsksAndAReplacedFileIsConfirmed) {
    Sample s;
    s.polygons(5);
    PrintForm p(s.forms->sources(), 0, &s.main);
    const std::string report = s.home.file("report.pdf");
    s.main.printer().setOutputFileName("");
    // The first print starts in the documents folder.
    s.printTo(p, report);
    ASSERT_EQ(s.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(s.ui.fileDialogs[0].title, "Print to File");
    EXPECT_EQ(s.ui.fileDialogs[0].directory, s.home.file("docs/"));
    EXPECT_TRUE(s.ui.messages.empty());  // a new file: nothing to confirm
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 3);
    // The next print asks again, offering the last file; replacing it is
    // confirmed first, and refusing keeps it whole.
    p.setPageIndex(2);
    s.ui.answerMessages({appkit::IDCANCEL});
    s.printTo(p, report);
    ASSERT_EQ(s.ui.fileDialogs.size(), 2u);
    EXPECT_EQ(s.ui.fileDialogs[1].fileName, report);
    EXPECT_FALSE(s.ui.fileDialogs[1].overwritePrompt);  // the program asks itself
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].caption, "Overwrite");
    EXPECT_EQ(s.ui.messages[0].text, "Overwrite existing file report.pdf?");
    EXPECT_EQ(p.status()->text(), "Not printed");
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 3);
    // Another name leaves the report alone.
    s.printTo(p, s.home.file("input.pdf"));
    EXPECT_EQ(pdfFacts(bkftest::readFile(s.home.file("input.pdf"))).pages, 2);
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 3);
    // Confirmed: replaced.
    s.ui.messages.clear();
    s.printTo(p, report);
    EXPECT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(p.status()->text(), "Done");
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 2);
}

// Print to File makes the PDF aside and saves it as every file is saved.
// Cut short by a full disk (the PDF writer itself never notices), it
// leaves the old report whole and says why; another user's link in a
// shared sticky folder is not followed, and what it points at stays.
TEST(PrintPreview, PrintToFileKeepsTheOldFileAndFollowsOnlyTheLinksASaveFollows) {
    Sample s;
    s.polygons(5);
    PrintForm p(s.forms->sources(), 0, &s.main);
    const std::string report = s.home.file("report.pdf");
    bkftest::writeFile(report, "the old report");
    s.ui.answerMessages({appkit::IDOK});  // replace it
    {
        appkit::testing::FileSizeLimit full(4096);
        s.printTo(p, report);
    }
    const std::string head = "The file " + report + " could not be written.";
    EXPECT_EQ(s.pdf(), "the old report");
    ASSERT_EQ(s.ui.messages.size(), 2u);
    EXPECT_EQ(s.ui.messages[1].caption, "Print");
    // Said by the PDF writer's refusal of the next page, or by the check of
    // the file it wrote, whichever comes first.
    EXPECT_EQ(s.ui.messages[1].text.rfind(head, 0), 0u) << s.ui.messages[1].text;
    EXPECT_EQ(p.status()->text().toStdString(), "Not printed - " + head);
    // With room, the same print replaces it; nothing is left beside it.
    s.ui.messages.clear();
    s.printTo(p, report);
    EXPECT_EQ(p.status()->text(), "Done");
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 3);
    for (const auto& e : std::filesystem::directory_iterator(s.home.path()))
        EXPECT_TRUE(e.is_directory() || e.path().filename() == "report.pdf") << e.path();

    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const std::string shared = s.home.file("shared"), planted = shared + "/report.pdf";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::filesystem::create_symlink(report, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 60433, 60433), 0);
    s.ui.messages.clear();
    s.ui.answerMessages({appkit::IDOK});
    s.printTo(p, planted);
    ASSERT_EQ(s.ui.messages.size(), 2u);
    EXPECT_EQ(
        s.ui.messages[1].text.rfind("The file " + planted + " could not be written.\n\nCannot follow " + planted, 0),
        0u)
        << s.ui.messages[1].text;
    EXPECT_NE(s.ui.messages[1].text.find("another user's link"), std::string::npos);
    EXPECT_EQ(pdfFacts(s.pdf()).pages, 3);
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

TEST(PrintPreview, PreviewTurnsThroughEverySheet) {
    Sample s;
    s.polygons(5);
    s.ws.Polygons[5].Name = "Fifth";
    s.main.model().RebuildGrid();
    s.main.printer().setPageSize(QPageSize(QPageSize::A4));
    PrintForm p(s.forms->sources(), 1, &s.main);
    p.gutterOption(2)->setChecked(true);  // Left: 4 columns on A4
    ASSERT_EQ(p.lastPages().size(), 2u);
    auto shows = [&](const std::string& text) {
        for (const auto& c : p.lastPages()[static_cast<std::size_t>(p.previewPage())])
            if (c.text == text) return true;
        return false;
    };
    EXPECT_EQ(p.pageLabel()->text(), "Page 1 of 2");
    EXPECT_TRUE(shows("Page 1 of 2"));
    EXPECT_FALSE(p.prevPageButton()->isEnabled());
    const QImage first = p.previewImage();
    p.nextPageButton()->click();
    EXPECT_EQ(p.previewPage(), 1);
    EXPECT_TRUE(shows("Page 2 of 2"));
    EXPECT_TRUE(shows("Fifth"));
    EXPECT_EQ(p.pageLabel()->text(), "Page 2 of 2");
    EXPECT_FALSE(p.nextPageButton()->isEnabled());
    EXPECT_NE(p.previewImage(), first);
    // The sheet shown stays through a gutter change; Page Up goes back.
    p.gutterOption(0)->setChecked(true);
    EXPECT_EQ(p.previewPage(), 1);
    QTest::keyClick(&p, Qt::Key_PageUp);
    EXPECT_EQ(p.previewPage(), 0);
    // Another report page starts at its first sheet.
    p.nextPageButton()->click();
    p.setPageIndex(2);
    EXPECT_EQ(p.previewPage(), 0);
    EXPECT_EQ(p.pageLabel()->text(), "Page 1 of 2");
}

TEST(PrintPreview, MainWindowPrintBringsAnOpenPreviewToTheFront) {
    Sample s;
    s.main.showForm(FormId::Silvi);
    forms::findAction(s.forms->silviForm(), "mnuPrint")->trigger();
    QPointer<PrintForm> p = s.forms->printForm();
    ASSERT_FALSE(p.isNull());
    p->setPageIndex(2);
    forms::findAction(&s.main, "mnuPrint")->trigger();
    EXPECT_TRUE(s.ui.modals.empty());  // no second, modal preview
    EXPECT_EQ(s.forms->printForm(), p.data());
    EXPECT_EQ(p->pageIndex(), 2);  // its page choice kept
    p->close();
}

// An open preview follows the project: after a zone change, a polygon edit
// and a catalogue change in the main window it shows the figures of the
// project as it now is, the ones its Print button then prints.
TEST(PrintPreview, AnOpenPreviewFollowsEveryChangeOfTheProject) {
    Sample s;
    s.main.showForm(FormId::Silvi);
    forms::findAction(s.forms->silviForm(), "mnuPrint")->trigger();
    QPointer<PrintForm> p = s.forms->printForm();
    ASSERT_FALSE(p.isNull());
    p->setPageIndex(1);  // the summary
    auto texts = [&] {
        std::vector<std::string> t;
        for (const RecordedPage& page : p->lastPages())
            for (const PageCommand& c : page)
                if (!c.text.empty()) t.push_back(c.text);
        return t;
    };
    const struct {
        const char* what;
        std::function<void(Workspace&)> change;
    } changes[] = {
        {"the zone", [](Workspace& ws) { ws.CurProject.Interior = ws.CurProject.Interior ? 0 : 1; }},
        {"a polygon's name", [](Workspace& ws) { ws.Polygons[1].Name = "Renamed Slope"; }},
        {"the catalogue without the products the project names", [](Workspace& ws) { ws.NTPCatalogue.clear(); }},
    };
    int printed = 0;
    for (const auto& c : changes) {
        const std::vector<std::string> before = texts();
        s.command([&](PlannerMain& m) {
            c.change(s.ws);
            m.RebuildGrid();
        });
        const std::vector<std::string> shown = texts();
        EXPECT_NE(shown, before) << c.what;
        s.printTo(*p, s.home.file("printed-" + std::to_string(++printed) + ".pdf"));
        EXPECT_EQ(texts(), shown) << c.what;  // what is printed is what was shown
    }
    p->close();
}
