// The progress dialog of a run with a window: caption "Busy", the text
// "Executing BatchGROVA Run Now...", the gauge 10013 (0 to 100) and a
// Cancel button (2) that sets the cancel flag, which the run reads after
// each stand; no key but its Alt+C reaches it (Return, Space and Escape
// cancel nothing). The dialog is modeless but blocks input to the other windows
// while it is up; SetProgress keeps the windows alive (it lets pending
// events run), so the Cancel button and repainting work during a run. It
// does so at the pace of a ProgressPacer: the gauge is repainted when its
// percentage changes, and the events run then or every few tens of
// milliseconds, never after every stand.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "akdialog.h"
#include "batch_run.h"
#include "progress_pacer.h"

class BusyDialog : public appkit::Dialog, public RunObserver {
    Q_OBJECT
public:
    static constexpr int IdGauge = 10013;

    explicit BusyDialog(QWidget* parent);

    void SetProgress(int value) override;
    bool IsCancelled() override { return cancel_; }

    // Closes the dialog (before a box of the run); once only.
    void CloseWindow(int id);
    bool closed() const { return closed_; }

    // The clock of the pacing, in milliseconds (a steady clock; tests set
    // their own).
    void SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

protected:
    // Escape: nothing (the run is cancelled only on purpose).
    void reject() override;

private:
    bool cancel_ = false;
    bool closed_ = false;
    ProgressPacer pacer_;
    std::function<std::int64_t()> clock_;
};
