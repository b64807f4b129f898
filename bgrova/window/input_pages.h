// The column pages of the settings wizard: the species page (5002), the
// stand-variables page (5003), the commercial-thinning page (8000), the
// fertilisation page (7000) and the variable-retention page (5010), on
// their base InputDialog, and the input file preview with its column
// ruler that they share with the input-file page (5001).
//
// The pages are thin: they show the working settings, keep their controls
// in step (cascades, the retention method), and hand their controls to the
// Qt-free rules of wizard_pages.h to check and store. The whole-record
// overlap check is the wizard's (DialogWizard).
#pragma once

#include <string>

#include "wizard.h"
#include "wizard_pages.h"

class QLabel;
class QPlainTextEdit;
class QScrollBar;

// The preview of the input file in the fixed-pitch font: four lines in
// view with their numbers, scroll bars 28001/28002, and (on the column
// pages) the three-line column ruler 9320-9322 above it, aligned with the
// preview's columns.
class FilePreviewPanel {
public:
    enum : int {
        IdPreview = 13,
        IdLineLabel = 17,  // to 20
        IdRuler = 9320,    // to 9322
        IdVScroll = 28001,
        IdHScroll = 28002,
    };
    // Builds the controls into `dialog`'s grid at `row`, over `columns`.
    FilePreviewPanel(appkit::Dialog& dialog, bool ruler, int row, int columns);

    // Loads the file; opens at line `skip` + 1 (kept within the file).
    void Load(const std::string& path, int skip);
    void ScrollLines(int to);
    void ScrollColumns(int to);
    int firstLine() const { return firstLine_; }
    int firstColumn() const { return firstColumn_; }
    int visibleColumns() const { return visibleColumns_; }

private:
    void Redraw();
    void SetRanges();
    void Resized();

    appkit::Dialog& dialog_;
    bool ruler_;
    QPlainTextEdit* preview_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    std::string text_;
    int visibleColumns_ = 80;
    int firstLine_ = 0, maxFirstLine_ = 0;
    int firstColumn_ = 0, maxFirstColumn_ = 0;
};

// The base of the column pages: the preview with its ruler under the
// page's rows, the controls handed to the rules, Finish enabled while an
// output file is chosen.
class InputDialog : public BGrovaDialog {
    Q_OBJECT
public:
    InputDialog(QWidget* parent, int pageId, const std::string& caption, BatchRcd* settings, int helpContext);
    ~InputDialog() override;
    bool CheckAndStore(bool finishing) override;
    FilePreviewPanel& preview() { return *preview_; }

protected:
    // The page's check and store (wizard_pages.h); "" when it passed.
    virtual std::string CheckPage(bool finishing, std::string& caption) = 0;
    // Call at the end of the page's constructor: the preview under the
    // rows, then the page's own load.
    void FinishSetUp();
    virtual void LoadPage() = 0;
    PageControls Controls() const;
    // A row: a check box (or a label), its start edit at id + 1 and, unless
    // one column, its end edit at id + 2, in `group`'s grid at `row`.
    void AddColumnRow(QGroupBox* group, int row, int id, bool box, bool oneColumn, const std::string& label);
    // The start/end edits of a row from a stored range.
    void WriteRange(int startId, int endId, const ColumnRange& r);
    void ShowEdits(int startId, int endId, bool on);
    QLineEdit* AddColumnEdit(int id, const appkit::Cell& at);

private:
    std::unique_ptr<FilePreviewPanel> preview_;
};

class InputSpeciesDialog : public InputDialog {
    Q_OBJECT
public:
    InputSpeciesDialog(QWidget* parent, BatchRcd* settings);

protected:
    std::string CheckPage(bool finishing, std::string& caption) override;
    void LoadPage() override;

private:
    void Cascade(int k, bool on);
    void FillSpecies(int k, bool on);
    void HeightExtras(bool on);
    // Species k's site-index row from the stored ranges of the mode shown
    // (heights in Height mode, site indices in Site Index mode); `on`:
    // the species is in use.
    void ShowSiRow(int k, bool on);
    bool IsHeightMode() const;
};

class InputVariablesDialog : public InputDialog {
    Q_OBJECT
public:
    InputVariablesDialog(QWidget* parent, BatchRcd* settings);

protected:
    std::string CheckPage(bool finishing, std::string& caption) override;
    void LoadPage() override;

private:
    void BoxClicked(int box);
};

class InputCTDialog : public InputDialog {
    Q_OBJECT
public:
    InputCTDialog(QWidget* parent, BatchRcd* settings);

protected:
    std::string CheckPage(bool finishing, std::string& caption) override;
    void LoadPage() override;
};

class InputFertDialog : public InputDialog {
    Q_OBJECT
public:
    InputFertDialog(QWidget* parent, BatchRcd* settings);

protected:
    std::string CheckPage(bool finishing, std::string& caption) override;
    void LoadPage() override;

private:
    void Cascade(int n, bool on);
};

class InputVRAFDialog : public InputDialog {
    Q_OBJECT
public:
    InputVRAFDialog(QWidget* parent, BatchRcd* settings);

protected:
    std::string CheckPage(bool finishing, std::string& caption) override;
    void LoadPage() override;

private:
    void Relayout();
};
