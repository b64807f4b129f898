/*
 * Shows local HTML help pages in one reused window. ShowHelpPage checks that the page is an
 * existing local file, makes the window on first use and hands the URL to showPage. showPage first
 * calls followModal, which re-parents the window under the active modal dialog and watches that
 * dialog, so that eventFilter can make the window top-level again when the dialog hides.
 * linkClicked resolves clicked links against the shown page: local files load in the same browser,
 * and web and mail links go to ui().openUrl. The window pointer is a QPointer, so it reads null
 * once the window has deleted itself on close.
 */
#include "akhelp.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "aksystem.h"
#include "akui.h"
#include "akcase.h"

namespace appkit {

namespace {

// A function-local static, made on first call. Because the window deletes itself on close
// (WA_DeleteOnClose), the QPointer then turns null and the next ShowHelpPage makes a new window.
QPointer<HelpWindow>& currentWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

bool IsWebAddress(const QString& s) {
    const std::string text = s.toStdString();
    return StartsNoCase(text, "http://") || StartsNoCase(text, "https://");
}

}  // namespace

bool ShowHelpPage(const std::string& pathOrUrl, const std::string& anchor) {
    const QString s = QString::fromStdString(pathOrUrl);
    // Web addresses are not shown in this window; the answer is OpenDocument's.
    if (IsWebAddress(s)) return OpenDocument(pathOrUrl);
    QUrl url;
    // A "file:" URL is parsed as given, so its own fragment survives. Any other text is taken as a
    // path and made absolute against the current folder.
    if (StartsNoCase(pathOrUrl, "file:")) {
        url = QUrl(s);
    } else {
        url = QUrl::fromLocalFile(QFileInfo(s).absoluteFilePath());
    }
    // A "file:" URL that is not local gives an empty name here; the box below then names the text
    // as given.
    const QString file = url.isLocalFile() ? url.toLocalFile() : QString();
    // An empty argument, a non-local URL, a folder or an absent file all end here, before any
    // window is made.
    if (s.isEmpty() || file.isEmpty() || !QFileInfo(file).isFile()) {
        MessageBox(QApplication::activeWindow(),
                   "The help page " + (file.isEmpty() ? pathOrUrl : file.toStdString()) + " is missing.", "Help",
                   Icon::Information);
        return false;
    }
    // A non-empty anchor replaces any fragment that the "file:" URL carried.
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    HelpWindow* w = HelpWindow::current();
    if (!w) {
        // Kept for the program's life, or until the user closes it.
        w = new HelpWindow;
        currentWindow() = w;
    }
    w->showPage(url);
    return true;
}

HelpWindow* HelpWindow::current() { return currentWindow().data(); }

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("helpWindow");
    setWindowTitle("Help");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    back_ = new QToolButton(this);
    back_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back_->setToolTip("Back");
    back_->setObjectName("helpBack");
    forward_ = new QToolButton(this);
    forward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    forward_->setToolTip("Forward");
    forward_->setObjectName("helpForward");
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch(1);
    layout->addLayout(bar);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    browser_->setOpenLinks(false);  // links are followed by linkClicked
    layout->addWidget(browser_, 1);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
    // Runs after each page load; a page without a title leaves the caption "Help".
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QString("Help") : title);
    });
    resize(720, 600);
}

QUrl HelpWindow::page() const { return browser_->source(); }

void HelpWindow::showPage(const QUrl& page) {
    followModal();
    browser_->setSource(page, QTextDocument::HtmlResource);
    // A minimised window is restored before it is raised and activated.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void HelpWindow::followModal() {
    QWidget* modal = QApplication::activeModalWidget();
    // Returns early when the same dialog, or the same absence of one, is already followed. The
    // check against this keeps the window from becoming its own parent.
    if (modal == this || modal == modal_) return;
    if (modal_) modal_->removeEventFilter(this);
    modal_ = modal;
    // setParent hides the widget, so its geometry is saved first and restored afterwards.
    // showPage's show() then makes it visible again.
    const QRect where = geometry();
    const bool shown = isVisible();
    // A window of the modal dialog is not blocked by it.
    setParent(modal, Qt::Window);
    if (modal) modal->installEventFilter(this);
    if (shown) setGeometry(where);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the Hide of the followed dialog acts here; every other event passes through untouched.
    if (watched == modal_ && event->type() == QEvent::Hide) {
        // The dialog is closing: stay open as a window of its own.
        modal_->removeEventFilter(this);
        modal_ = nullptr;
        const QRect where = geometry();
        const bool shown = isVisible();
        // Nothing else shows the window after this re-parenting, so show() is called here, and
        // only when it was visible before.
        setParent(nullptr, Qt::Window);
        if (shown) {
            setGeometry(where);
            show();
        }
    }
    // The base result (no filtering) lets the dialog handle its own Hide as usual.
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::linkClicked(const QUrl& link) {
    const QUrl target = browser_->source().resolved(link);
    if (target.isLocalFile()) {
        if (QFileInfo(target.toLocalFile()).isFile()) {
            browser_->setSource(target, QTextDocument::HtmlResource);
        } else {
            MessageBox(this, "The help page " + target.toLocalFile().toStdString() + " is missing.", "Help",
                       Icon::Information);
        }
        return;
    }
    // Schemes are compared in lower case; a link with any other scheme is ignored silently.
    const std::string scheme = AsciiLower(target.scheme().toStdString());
    if (scheme == "http" || scheme == "https" || scheme == "mailto") ui().openUrl(target);
}

}  // namespace appkit
