// The settings wizard of a batch document: DialogWizard runs the pages
// over a working copy of the settings (Back, Next, Finish, Cancel), and
// BGrovaDialog is the page base (its buttons, the check-and-store hook, the
// shared page position). The pages register themselves by page id in
// WizardPages(); a page id without a registered page is passed over. The
// logic below the pages is Qt-free (wizard_core.h).
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "akdialog.h"
#include "batch_record.h"

class BatchDocumentCore;
#include "wizard_core.h"

class ColumnSelection;
class ConvList;

class QPlainTextEdit;
class QScrollBar;
class TBGrovaDocument;

class BGrovaDialog : public appkit::Dialog {
    Q_OBJECT
public:
    BGrovaDialog(QWidget* parent, int pageId, const std::string& caption, BatchRcd* settings, int helpContext);

    // Checks the page's fields (the first failure shows its message, unless
    // Quiet()) and stores them into the settings; false keeps the page open
    // on Next and Finish (Back leaves it in any case, without what failed).
    virtual bool CheckAndStore(bool finishing) = 0;

    // Moves the page so that the bottom-right corner of its client area is
    // at the shared position (remembered from the first page placed), its
    // frame never off the top or left edge. Called as the page is shown.
    void PlacePage();
    static QPoint& SharedPosition();
    // The frame the window system gave the last page shown (left, top,
    // right, bottom; none until one is known): pages share it.
    static QMargins& KnownFrame();

    // The box of a failed check ("Invalid value", stop icon).
    void Invalid(const std::string& text, const std::string& caption = COLUMN_CAPTION);

protected:
    void done(int result) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // True while Back tries the page's checks: they show no message.
    bool Quiet() const { return quiet_; }
    BatchRcd* settings_;

private:
    QMargins Frame() const;  // none while the window system has not framed it
    void NoteFrame();
    bool placed_ = false;
    bool settled_ = false;  // shown and activated: moves are the user's
    QPoint placedAt_;       // the client's top-left corner where PlacePage put it
    bool quiet_ = false;
};

// Return's button on a wizard page: Next, or Finish where Next is off (the
// last page); none when both are off. The page's other buttons (Browse,
// Add >, Help, ...) are no default buttons, also while they have the
// focus: Return never presses them. Called as a page is shown.
void SetReturnButton(appkit::Dialog& page);

// The top-left corner of a client area of `client` size whose bottom-right
// corner is `corner`, kept `frame`'s left and top margins from the screen's
// edges.
QPoint PlacedTopLeft(const QPoint& corner, const QSize& client, const QMargins& frame);

class DialogWizard;
// Makes the page of an id for the wizard (over its working settings).
using WizardPageMaker = std::function<std::unique_ptr<appkit::Dialog>(QWidget* parent, DialogWizard& wizard)>;
std::map<int, WizardPageMaker>& WizardPages();
// Whether the page of an id is built.
bool WizardHasPage(int pageId);

class DialogWizard {
public:
    DialogWizard(QWidget* parent, TBGrovaDocument& doc, int firstPage);
    ~DialogWizard();
    // 1 after Finish with a change, 2 after Cancel or Finish without one,
    // 130 after Back on the first page; `runNow` is false when the user
    // answered No to the run question.
    int Run(bool& runNow);
    const BatchRcd& Working() const { return work_; }
    BatchRcd& Work() { return work_; }
    TBGrovaDocument& Document() { return doc_; }
    ColumnSelection& Selection() { return *selection_; }

private:
    bool Shown(int index) const;
    int Next(int index) const;
    int Previous(int index) const;
    // The whole-record check on leaving the column pages; `quiet`: no box.
    bool ColumnCheck(int from, int to, QWidget& page, bool quiet = false);
    // The run's check of the working settings' output and error files
    // (SettingsFileClash), made on Finish of every page and on Next from
    // the output page on: a refusal shows its box and keeps the page.
    bool FileCheck(QWidget& page);
    std::unique_ptr<appkit::Dialog> MakePage(int index);
    int ExecutePage(appkit::Dialog& page);

    QWidget* parent_;
    TBGrovaDocument& doc_;
    int current_;
    BatchRcd work_;
    std::unique_ptr<ColumnSelection> selection_;
    // The document's mapping list as the wizard found it: the mapping
    // pages write into the document's list as they are left, and Cancel
    // puts this back.
    std::unique_ptr<ConvList> mappingsBefore_;
};

// Why a run of `doc` (null: only the input is known) with the settings `s`
// would be refused for its files: an output, or the stored error file
// where errors are written, that is a file the run reads or the other
// (FindRunFileClash), or that the run could not make or open
// (WhyRunCannotWrite), as a sentence; "" when there is none or no output
// is chosen yet. An error file's refusal says to choose another output:
// the wizard has no box of the error file's own.
std::string SettingsFileClash(const BatchDocumentCore* doc, const BatchRcd& s);

// Installs the wizard into the documents (TBGrovaDocument::Wizard).
void InstallBatchWizard();

// The output-file page (5007 "Output Data File"): the output file; the
// error file goes beside it with the extension "err". An output that would
// overwrite a file the run reads (by the run's own check, against `doc`'s
// files; none: the input only), or that the run could not open (a folder
// that does not exist), is refused here, with the reason, before the user
// is asked whether to replace it; Next and Finish refuse one the settings
// already hold.
class OutputFileDialog : public BGrovaDialog {
    Q_OBJECT
public:
    enum : int { IdPath = 137, IdBrowse = 138 };
    OutputFileDialog(QWidget* parent, BatchRcd* settings, const BatchDocumentCore* doc = nullptr);
    bool CheckAndStore(bool) override;
    // Why `output` cannot be the run's output ("" when it can).
    std::string Refusal(const std::string& output) const;

private:
    void Browse();
    const BatchDocumentCore* doc_;
};

// The output-format page (5004 "Output Table Format"): the format and
// whether an error file is written.
class OutputVariablesDialog : public BGrovaDialog {
    Q_OBJECT
public:
    enum : int { IdStandard = 104, IdTimber = 105, IdCustom = 101, IdErrors = 103 };
    OutputVariablesDialog(QWidget* parent, BatchRcd* settings);
    bool CheckAndStore(bool finishing) override;
};

// The input-file page (5001 "Input Data File"): the input file, the first
// line a run processes, and the file's preview (without a column ruler).
class FilePreviewPanel;
class InputFileDialog : public BGrovaDialog {
    Q_OBJECT
public:
    enum : int {
        IdPath = 137,
        IdBrowse = 138,
        IdFirstLine = 31,
        IdPreview = 13,
        IdLineLabel = 17,  // to 20
        IdVScroll = 28001,
        IdHScroll = 28002,
    };
    // The begin line's range: a 16-bit line number, 0 (nothing skipped,
    // as 1) to 32767; the record stores the line - 1.
    static constexpr int FIRST_LINE_LOWEST = 0, FIRST_LINE_HIGHEST = 32767;
    InputFileDialog(QWidget* parent, BatchRcd* settings);
    ~InputFileDialog() override;
    bool CheckAndStore(bool finishing) override;

    int firstLine() const;
    int firstColumn() const;
    void ScrollLines(int to);
    void ScrollColumns(int to);

private:
    std::unique_ptr<FilePreviewPanel> preview_;
};
