/*
 * Checks how help pages are shown: ShowHelpPage puts a local HTML page into the suite's own
 * HelpWindow, follows links inside it, hands web addresses to the desktop viewer (seen as ui.urls)
 * and reports missing pages as messages (seen as ui.messages). The fixture writes two linked pages
 * into a fresh temporary folder before each test, and each test makes its ScriptedUi first. The
 * last test shows the window parented to an open modal dialog and kept once that dialog hides.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include "aktesting.h"
#include "appkit.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

// ASSERT_TRUE in a void helper returns from this helper only, so a page that cannot be written
// makes the test fail later, at its page checks.
void WritePage(const QTemporaryDir& dir, const char* name, const char* html) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html);
}

class HelpPages : public ::testing::Test {
protected:
    void SetUp() override {
        // The three links cover the three outcomes the link test needs: a page that exists, a web
        // address, and a page that is never written.
        WritePage(dir, "stand.html",
                  "<html><head><title>Stand Description</title></head><body>"
                  "<h1>Stand</h1><p><a href=\"thinning.html\">Thinning</a> "
                  "<a href=\"https://example.org/grova\">web</a> "
                  "<a href=\"gone.html\">gone</a></p></body></html>");
        // The named anchor "residual" is what the fragment checks below land on.
        WritePage(dir, "thinning.html",
                  "<html><head><title>Commercial Thinning</title></head><body>"
                  "<p>Top</p><a name=\"residual\"></a><p>Residual density</p></body></html>");
    }
    // The file: URL the window is expected to report, absolute, not the relative href that led
    // there.
    QUrl Url(const char* name) const { return QUrl::fromLocalFile(dir.filePath(name)); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(HelpPages, PageShownInTheSuitesOwnWindowAndTheWindowReused) {
    ScriptedUi ui;
    // A plain file path, not a URL, is accepted.
    ASSERT_TRUE(ShowHelpPage(dir.filePath("stand.html").toStdString()));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->page(), Url("stand.html"));
    EXPECT_EQ(w->windowTitle().toStdString(), "Stand Description");
    EXPECT_TRUE(w->browser()->toPlainText().contains("Thinning"));

    // A second page goes into the same window, at its anchor.
    ASSERT_TRUE(ShowHelpPage(dir.filePath("thinning.html").toStdString(), "residual"));
    EXPECT_EQ(HelpWindow::current(), w);
    EXPECT_EQ(w->page().fragment().toStdString(), "residual");
    EXPECT_EQ(w->page().adjusted(QUrl::RemoveFragment), Url("thinning.html"));
    EXPECT_EQ(w->windowTitle().toStdString(), "Commercial Thinning");
    // A file: URL with its own anchor works as well.
    QUrl withAnchor = Url("thinning.html");
    withAnchor.setFragment("residual");
    ASSERT_TRUE(ShowHelpPage(withAnchor.toString().toStdString()));
    EXPECT_EQ(w->page(), withAnchor);
    EXPECT_TRUE(ui.urls.empty());  // no desktop viewer was asked
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(HelpPages, LinksFollowedInsideTheWindowWebAddressesOutside) {
    ScriptedUi ui;
    ASSERT_TRUE(ShowHelpPage(dir.filePath("stand.html").toStdString()));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    auto* back = w->findChild<QToolButton*>("helpBack");
    ASSERT_NE(back, nullptr);
    // Emitting anchorClicked stands for a click; the relative href resolves against the page
    // shown.
    emit w->browser()->anchorClicked(QUrl("thinning.html"));
    EXPECT_EQ(w->page(), Url("thinning.html"));
    // One step followed makes Back usable, and Back returns to the page before.
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(w->page(), Url("stand.html"));

    // A web link leaves the window on its page and goes to the desktop viewer.
    emit w->browser()->anchorClicked(QUrl("https://example.org/grova"));
    ASSERT_EQ(ui.urls.size(), 1u);
    EXPECT_EQ(ui.urls[0], "https://example.org/grova");
    EXPECT_EQ(w->page(), Url("stand.html"));

    emit w->browser()->anchorClicked(QUrl("gone.html"));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The missing page is named by its resolved absolute path.
    EXPECT_EQ(ui.messages[0].text, "The help page " + dir.filePath("gone.html").toStdString() + " is missing.");
    EXPECT_EQ(w->page(), Url("stand.html"));
}

TEST_F(HelpPages, MissingPageSaysWhichAndOpensNothing) {
    ScriptedUi ui;
    // A window may already be current when this test starts, so its page is recorded to show it
    // stays.
    const QUrl before = HelpWindow::current() ? HelpWindow::current()->page() : QUrl();
    const std::string missing = dir.filePath("nothere.html").toStdString();
    EXPECT_FALSE(ShowHelpPage(missing));
    // An empty path fails as well, giving the second message.
    EXPECT_FALSE(ShowHelpPage(""));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "The help page " + missing + " is missing.");
    EXPECT_EQ(ui.messages[0].caption, "Help");
    if (HelpWindow::current()) {
        EXPECT_EQ(HelpWindow::current()->page(), before);
    }
    // A web address is the desktop viewer's.
    EXPECT_TRUE(ShowHelpPage("https://example.org/manual"));
    ASSERT_EQ(ui.urls.size(), 1u);
}

TEST_F(HelpPages, UsableBesideAModalDialogAndKeptAfterIt) {
    ScriptedUi ui;
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ASSERT_TRUE(ShowHelpPage(dir.filePath("stand.html").toStdString()));
    HelpWindow* w = HelpWindow::current();
    ASSERT_NE(w, nullptr);
    // Parented to the active modal dialog, the window is not blocked by it.
    EXPECT_EQ(w->parentWidget(), &dialog);  // not blocked by the dialog
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    dialog.hide();
    // Hiding the dialog leaves the window without a parent but still shown and current.
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(HelpWindow::current(), w);
}
