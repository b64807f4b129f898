// The planner's silviculture investment form (frmSilvi) and print preview
// (frmPrint) over the Qt-free SilviModel and report pages, and
// installReportForms, which registers them with the main window.
//
// frmSilvi is modeless: it shows its model's view after every event and
// follows the main window's commands (a new or opened project, polygons
// added, duplicated, deleted or changed): its cases stay on their polygons
// because the polygon commands renumber SilviInfo, and its lists are
// rebuilt whenever the polygons or the stored case change. frmPrint lays
// the chosen page out once on a recording canvas and replays it onto the
// preview picture, one sheet at a time, or, as one job, onto the main
// window's printer (asking for the file at each print to a file).
#pragma once

#include "bkf_reportpages.h"  // the planner's headers before Qt's
#include "bkf_silvi.h"
#include "bkf_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <functional>
#include <memory>

namespace bkf {

class SilviForm : public QDialog {
    Q_OBJECT
public:
    SilviForm(Workspace& ws, QWidget* parent = nullptr);

    SilviModel& model() { return model_; }
    // Shows the model's view in the controls.
    void sync();
    // The main window ran a command: reload when the project's case or its
    // polygons changed behind the form.
    void projectChanged();
    // Runs the LostFocus step of the focused box (menu commands and the
    // print page take the texts as the user left them).
    void commitFocused();

    QComboBox* yield(int c) const { return cmbYield_(c); }
    QComboBox* rate(int k) const { return cmbIntRate_(k); }
    QLineEdit* nat(int r) const { return txtNat_(r); }
    QLineEdit* man(int r) const { return txtMan_(r); }
    QLineEdit* harv() const { return txtHarv_; }
    QCheckBox* cost(int i) const { return chkCost_(i); }
    QCheckBox* advanced() const { return chkAdvanced_; }
    QLineEdit* whenM(int i) const { return txtWhenM_(i); }
    QLineEdit* si(int i) const { return txtSI_(i); }
    QLineEdit* vol(int i) const { return txtVol_(i); }
    QLineEdit* val(int i) const { return txtVal_(i); }
    QLineEdit* interest(int i) const { return txtInterest_(i); }
    QLabel* increase(int g) const { return lblIncrease_(g); }
    QWidget* frame() const { return fra_; }

    // Menu "&Print": the print preview on the silviculture page.
    std::function<void()> onPrint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The form has no Cancel: Escape does nothing, and closing it keeps the
    // entry being edited.
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The form's parts, built in this order.
    void build();
    void buildMenuAndFrame();
    void buildResults();
    void buildTreatments();
    void buildRatesAndGains();
    void addTitle(int i, int top);
    QLabel* addHeading(const QString& text, int left, int top, int width, const char* name);
    void lostFocus(QLineEdit* box);
    std::string snapshot() const;

    Workspace& ws_;
    SilviModel model_;
    bool syncing_ = false;
    std::string shown_;  // SilviInfo and polygon list as last shown
    QScrollArea* scl_ = nullptr;
    QWidget* fra_ = nullptr;
    QLineEdit* txtHarv_ = nullptr;
    QCheckBox* chkAdvanced_ = nullptr;
    forms::ControlArray<QLabel> lblTitle_{"lblTitle"};
    forms::ControlArray<QComboBox> cmbYield_{"cmbYield"};
    forms::ControlArray<QComboBox> cmbIntRate_{"cmbIntRate"};
    forms::ControlArray<QLineEdit> txtNat_{"txtNat"};
    forms::ControlArray<QLineEdit> txtMan_{"txtMan"};
    forms::ControlArray<QLabel> lblIncrease_{"lblIncrease"};
    forms::ControlArray<QCheckBox> chkCost_{"chkCost"};
    forms::ControlArray<QLineEdit> txtWhenM_{"txtWhenM"};
    forms::ControlArray<QLineEdit> txtInterest_{"txtInterest"};
    forms::ControlArray<QLineEdit> txtSI_{"txtSI"};
    forms::ControlArray<QLineEdit> txtVol_{"txtVol"};
    forms::ControlArray<QLineEdit> txtVal_{"txtVal"};
    std::vector<QLabel*> advancedHeadings_;
};

// Where the print form gets its pages' data.
struct ReportSources {
    Workspace* ws = nullptr;
    const SummaryGrid* grid = nullptr;
    QPrinter* printer = nullptr;
    // The silviculture form's view (the open form's, or a hidden load's).
    std::function<SilviView()> silviView;
    std::function<void(const std::string& text, const std::string& title)> message;
    std::string today;   // "" = today's short date
    std::string folder;  // where the first print to file is offered
};

class PrintForm : public QDialog {
    Q_OBJECT
public:
    PrintForm(ReportSources sources, int printSource, QWidget* parent = nullptr);

    // The print command: mode 1 previews, anything else prints.
    void printCommand(int mode);
    // The project changed: a shown preview is laid out again, on the
    // sheet it shows.
    void projectChanged();
    // The page chosen in the list (-1 none).
    int pageIndex() const;
    void setPageIndex(int i);
    Gutter gutter() const;

    QComboBox* pageList() const { return cmbPage_; }
    QRadioButton* gutterOption(int i) const { return OptGutter_(i); }
    QLabel* description() const { return lbl_; }
    QLabel* status() const { return lblStatus_; }
    QLabel* preview() const { return picPrev_; }
    QPushButton* printButton() const { return cmdPrint_; }
    // The preview's sheets: the one shown (0-based), the buttons and label.
    int previewPage() const { return previewPage_; }
    void showPreviewPage(int index);
    QToolButton* prevPageButton() const { return cmdPrevPage_; }
    QToolButton* nextPageButton() const { return cmdNextPage_; }
    QLabel* pageLabel() const { return lblPage_; }
    const QImage& previewImage() const { return previewImage_; }
    // The pages the last command recorded.
    const std::vector<RecordedPage>& lastPages() const { return lastPages_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Page Up and Page Down turn the preview's sheets.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void setStatus(const std::string& text);
    // Print to file: asks for the file (offering the last one) and, for an
    // existing file, whether to replace it. False: do not print.
    bool askPrintFile(QPrinter& printer);
    PageResult drawPage(PageRecorder& pr, int page, const ReportPage& rp);

    ReportSources src_;
    bool loading_ = true;
    bool laying_ = false;  // a print command is under way
    QWidget* picTool_ = nullptr;
    QWidget* picStatus_ = nullptr;
    QComboBox* cmbPage_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QGroupBox* fraGutter_ = nullptr;
    forms::ControlArray<QRadioButton> OptGutter_{"OptGutter"};
    QLabel* lbl_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* picPrev_ = nullptr;
    QToolButton* cmdPrevPage_ = nullptr;
    QToolButton* cmdNextPage_ = nullptr;
    QLabel* lblPage_ = nullptr;
    int previewPage_ = 0;
    QSize previewSize_;
    double previewWidth_ = 0.0;
    QImage previewImage_;
    std::vector<RecordedPage> lastPages_;
};

// The paper of a printer in twips after orientation, its paper code and
// orientation code, and its device name and port for the description.
struct PrinterFacts {
    double widthTwips = 12240, heightTwips = 15840;
    int paperCode = 1, orientation = 1;
    std::string device, port;
};
PrinterFacts printerFacts(const QPrinter& printer);

// Registers frmSilvi (Silviculture Investment, modeless) and frmPrint
// (Print, modal from the main window) with the main window.
class ReportForms;
ReportForms& installReportForms(BkfMainWindow& main);

class ReportForms : public QObject {
    Q_OBJECT
public:
    explicit ReportForms(BkfMainWindow& main);
    SilviForm* silviForm() const { return silvi_; }
    PrintForm* printForm() const { return print_; }
    void showSilvi();
    // Source 1 from the main window (modal), 3 from frmSilvi (modeless).
    void showPrint(int source);
    ReportSources sources();

private:
    BkfMainWindow& main_;
    QPointer<SilviForm> silvi_;
    QPointer<PrintForm> print_;
};

}  // namespace bkf
