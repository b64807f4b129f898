// The suite's own help window: HTML help pages shown in Qt's text browser,
// so that help works where no web browser or desktop launcher exists.
//
// One help window per program, made on first use and reused: each call
// loads the page into it, shows it and raises it. Links between pages are
// followed inside the window (Back and Forward buttons); links to web
// addresses go to the desktop's viewer (ui().openUrl).
//
// While a modal dialog is up, the window is kept as a window of that dialog
// so that it can be scrolled and read; when the dialog goes away it becomes
// a window of its own again and stays open.
//
// Caller: a QApplication must exist. Pages are read as they are (HTML 4
// with simple CSS, as QTextBrowser renders it); nothing is ever run.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <string>

class QTextBrowser;
class QToolButton;

namespace appkit {

// Shows an HTML page in the help window.
// pathOrUrl: a local file path, or a "file:" URL (which may carry its own
//   "#anchor"). An http/https address is handed to OpenDocument instead.
// anchor: a named place in the page to scroll to; "" for the top.
// A missing page is said in a box that names it ("The help page <path> is
//   missing."); the answer is then false and no window is opened.
bool ShowHelpPage(const std::string& pathOrUrl, const std::string& anchor = std::string());

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The program's help window; none until a page was first shown.
    static HelpWindow* current();

    QTextBrowser* browser() const { return browser_; }
    // The page shown (with its anchor as the URL's fragment).
    QUrl page() const;
    // Loads the page (an existing local file) and shows the window.
    void showPage(const QUrl& page);

private:
    friend bool ShowHelpPage(const std::string&, const std::string&);
    HelpWindow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keeps the window usable beside the active modal dialog, if any.
    void followModal();
    void linkClicked(const QUrl& link);

    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QPointer<QWidget> modal_;
};

}  // namespace appkit
