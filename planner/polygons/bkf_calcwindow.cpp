/*
 * Runs a yield-curve calculation as a modal dialog, with ErrorForm showing a failure report as
 * fixed-pitch text. CalcForm owns a YieldRun built with the form itself, and shows three step
 * labels with status boxes beside them. Once shown, it starts the run and ticks it from a timer
 * until it finishes or is cancelled. endForm then stops both timers and closes the dialog,
 * accepted only when the run reports no cancel. The form's setStatus, runProgram, message,
 * askRetry, showErrorReport and now methods work against the same dialog and its cancel flag.
 */
#include "bkf_calcwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "akui.h"
#include "bkf_workspace.h"

namespace bkf {

ErrorForm::ErrorForm(const std::string& report, QWidget* parent) : QDialog(parent) {
    setObjectName("frmError");
    setWindowTitle("MORV Error");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(8400), forms::pixelsFromTwips(5400));
    auto* msg = new QLabel(kErrorFormMessage, this);
    msg->setObjectName("lblMsg");
    msg->setWordWrap(true);
    forms::placeTw(msg, 120, 120, 8160, 480);
    txtError_ = new QPlainTextEdit(this);
    txtError_->setObjectName("txtError");
    txtError_->setReadOnly(true);
    txtError_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtError_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtError_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    txtError_->setFont(fixed);
    // The report arrives in code page 1252 and is converted to UTF-8 before Qt reads it as UTF-8.
    txtError_->setPlainText(QString::fromStdString(utf8FromCp1252(report)));
    forms::placeTw(txtError_, 120, 660, 8160, 3960);
    auto* cancel = forms::makeButton(this, "cmdCancel", "Cancel", 8400 - 120 - 1215, 4740, 1215, 375);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// run_ gets the form itself (*this), so it must be built in the initializer list, before the body
// creates the labels and timers that setStatus and onTick use.
CalcForm::CalcForm(Workspace& ws, YieldRunFolders folders, QWidget* parent)
    : QDialog(parent), run_(ws, std::move(folders), *this) {
    setObjectName("frmCalc");
    setWindowTitle("Calculating Yield Curve");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(6300), forms::pixelsFromTwips(2160));
    const char* steps[] = {"Exporting Data", "Waiting for Yield Curve to be calculated", "Importing Yield Curve"};
    for (int i = 0; i < 3; ++i) {
        auto* l = lbl_.add(new QLabel(steps[i], this));
        forms::placeTw(l, 120, 150 + i * 420, 3600, 315);
        auto* s = lblStatus_.add(new QLabel(this));
        s->setAutoFillBackground(true);
        forms::setBackColour(s, QColor(0xE0, 0xE0, 0xE0));
        s->setFrameShape(QFrame::Panel);
        s->setFrameShadow(QFrame::Sunken);
        s->setIndent(4);
        forms::placeTw(s, 3780, 120 + i * 420, 2370, 315);
    }
    cmdCancel_ = forms::makeButton(this, "cmdCancel", "Cancel", 6300 - 120 - 1215, 1440, 1215, 375);
    connect(cmdCancel_, &QPushButton::clicked, this, &CalcForm::cancelRun);
    timGROVA_ = new forms::FormTimer(this);
    timGROVA_->setObjectName("timGROVA");
    timMORV_ = new forms::FormTimer(this);
    timMORV_->setObjectName("timMORV");
    // Both timers call the same tick; startRun enables only the one matching the run's road.
    timGROVA_->onTimer = [this] { onTick(); };
    timMORV_->onTimer = [this] { onTick(); };
}

void CalcForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown first, so the statuses can be seen; then the run.
    QTimer::singleShot(0, this, &CalcForm::startRun);
}

// If start() already finishes the run, no timer is used. Otherwise the events processed here may
// end the form, for example through Cancel, so the 250 ms interval is set only if the form is
// still open.
void CalcForm::startRun() {
    if (ended_) return;
    run_.start();
    if (run_.finished()) {
        endForm();
        return;
    }
    forms::FormTimer* t = run_.road() == YieldRun::Road::Grova ? timGROVA_ : timMORV_;
    t->setEnabled(true);
    QCoreApplication::processEvents();
    if (!ended_) t->setInterval(250);
}

// Drives the run without the dialog's own loop: events are pumped in 50 ms slices with a 5 ms
// sleep until endForm sets ended_.
void CalcForm::runToEnd() {
    startRun();
    while (!ended_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

void CalcForm::onTick() {
    if (ended_) return;
    run_.tick();
    if (run_.finished()) endForm();
}

// cancelRequested_ is read by runProgram's wait callback, so a program being waited on stops being
// waited for.
void CalcForm::cancelRun() {
    cancelRequested_ = true;
    run_.cancel();
    endForm();
}

// Closing a running form becomes a cancel. The event is ignored because endForm's done() closes
// the dialog itself.
void CalcForm::closeEvent(QCloseEvent* event) {
    if (!ended_) {
        event->ignore();
        cancelRun();
        return;
    }
    QDialog::closeEvent(event);
}

void CalcForm::endForm() {
    if (ended_) return;  // closed from several places: once only
    ended_ = true;
    timGROVA_->setEnabled(false);
    timMORV_->setEnabled(false);
    done(run_.calcCancelled() == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void CalcForm::setStatus(int label, const std::string& text) {
    // label is 0 to 2, in the order of the constructor's steps. repaint draws at once, since the
    // caller may block before the event loop runs again.
    QLabel* l = lblStatus_(label);
    l->setText(QString::fromStdString(text));
    l->repaint();
}

RunOutcome CalcForm::runProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder, std::chrono::milliseconds timeout) {
    // The wait callback keeps the window responsive for up to 30 ms per call and returns false
    // once Cancel has been pressed.
    return RunAndWait(program, args, folder, timeout, [this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        return !cancelRequested_;
    });
}

void CalcForm::message(const std::string& text) {
    std::string t = text;
    // Turns each CRLF into LF before the text goes to the message box.
    for (std::size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
    appkit::MessageBox(this, t, kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
}

bool CalcForm::askRetry(const std::string& text, const std::string& title) {
    std::string t = text;
    for (std::size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
    return appkit::MessageBox(this, t, title, appkit::Icon::Warning, appkit::Buttons::RetryCancel) ==
           appkit::IDRETRY;
}

void CalcForm::showErrorReport(const std::string& text) {
    ErrorForm f(text, this);
    forms::showModal(f);
}

double CalcForm::now() { return oleNow(); }

} // namespace bkf
