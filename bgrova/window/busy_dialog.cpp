#include "busy_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>

#include "akui.h"

using namespace appkit;

BusyDialog::BusyDialog(QWidget* parent) : Dialog(parent, 10012, "Busy") {
    clock_ = [] {
        using namespace std::chrono;
        return static_cast<std::int64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    addStatic(-1, "Executing BatchGROVA Run Now...");
    QProgressBar* gauge = addGauge(IdGauge);
    gauge->setRange(0, 100);
    gauge->setMinimumWidth(280);
    // A long run is stopped only on purpose: the Cancel button is no
    // default and takes no focus, so a stray Return, Space or Escape (see
    // reject) stops nothing; a click, its Alt+C or the close box does.
    QPushButton* cancel = addRowButton(IdCancel, "&Cancel");
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    cancel->setFocusPolicy(Qt::NoFocus);
    on(IdCancel, Event::Clicked, [this] {
        cancel_ = true;
        enable(IdCancel, false);
    });
    on(0, Event::Close, [this] { command(IdCancel); });
    setWindowModality(Qt::ApplicationModal);
}

void BusyDialog::reject() {}

void BusyDialog::SetProgress(int value) {
    const ProgressPacer::Step step = pacer_.Next(value, clock_());
    // The gauge repaints itself when its picture changes.
    if (step.show) setPos(IdGauge, value);
    // The run does not return to the event loop between stands.
    if (step.events) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BusyDialog::CloseWindow(int id) {
    if (closed_) return;
    closed_ = true;
    (void)id;
    hide();
}
