// The non-timber products forms of the planner over bkf_ntfpform.h:
// frmNTFP ("Non Timber Forest Products": the three product slots of the
// current polygon) and frmAddNF (one catalogue entry, new or edited). Thin
// shells: the model holds every text, list and lock state; the forms show
// it after each step and pass the user's choices, typing and focus changes
// on.
//
// NtfpForm works on the workspace's CurPolyNTP, which the main window's
// command has filled; Done stores the slots into the current polygon.
// Catalogue edits stay in the workspace's catalogue whatever closes the
// form; "Save Products as program defaults" writes the catalogue to the
// user's copy of ntp.dat (userDataFolder), through a temporary file. Links
// open only as plain document names in docFolder or http/https addresses,
// through PlannerUi::openDocument.
#pragma once

#include "bkf_ntfpform.h"  // the planner's headers before Qt's
#include "bkf_mainwindow.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace bkf {

class NtfpForm : public QDialog {
    Q_OBJECT
public:
    NtfpForm(Workspace& ws, PlannerUi& ui, const std::string& docFolder, const std::string& userDataFolder,
             QWidget* parent = nullptr);
    ~NtfpForm() override;

    const NtfpFormModel& model() const { return model_; }
    QTabBar* tabs() const { return tsNTP_; }
    QComboBox* productList() const { return cmbNFType_; }
    QComboBox* levelList(NtpList l) const { return lists_[static_cast<std::size_t>(l)]; }
    QWidget* field(NtfpFormModel::Field f) const { return fields_[static_cast<std::size_t>(f)]; }
    QPushButton* launchButton(int i) const { return cmdLaunch_(i); }
    // The commands, as the buttons and the menu run them.
    void finish();
    void launch(int index);
    void createNewProduct();
    void editCurrentProduct();
    void saveProducts();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The form's parts, built in this order.
    void buildMenu();
    void buildInstructionsAndTabs();
    QGroupBox* buildProductFrame();
    void buildLevelRows(QGroupBox* value, QGroupBox* cost);
    void buildValueAndCostTotals(QGroupBox* value, QGroupBox* cost);
    void buildNetValueAndButtons();
    // A field of the model; one the user types into; a total.
    QLineEdit* fieldEdit(QWidget* parent, NtfpFormModel::Field f, const char* name, int l, int t, int w);
    QLineEdit* entryField(QWidget* parent, NtfpFormModel::Field f, const char* name, int l, int t, int w);
    QLineEdit* totalField(QWidget* parent, NtfpFormModel::Field f, const char* name, int l, int t, int w);
    void editProduct(int editIndex);
    void sync();

    Workspace& ws_;
    PlannerUi& ui_;
    std::string docFolder_, userDataFolder_;
    NtfpFormModel model_;
    QTabBar* tsNTP_ = nullptr;
    QComboBox* cmbNFType_ = nullptr;
    std::array<QComboBox*, NtfpFormModel::kLists> lists_{};
    std::array<QWidget*, NtfpFormModel::kFields> fields_{};
    forms::ControlArray<QPushButton> cmdLaunch_{"cmdLaunch"};
    bool syncing_ = false;
};

// frmAddNF: editIndex -1 adds an entry, k > 0 edits entry k. Update stores
// the entry into the workspace's catalogue; Cancel drops the changes.
class AddProductForm : public QDialog {
    Q_OBJECT
public:
    AddProductForm(Workspace& ws, int editIndex, QWidget* parent = nullptr);

    ProductFormTexts texts() const;
    void update();

private:
    void showTexts(const ProductFormTexts& t);

    Workspace& ws_;
    int editIndex_;
    NTPProductRec editRec_;
    QLineEdit* txtName_;
    QLineEdit* txtUnit_;
    QPlainTextEdit* txtNotes_;
    QLineEdit* txtOtherDesc_;
    QLineEdit* txtWEB_;
    QLineEdit* txtPDF_;
    forms::ControlArray<QLineEdit> txtVolHa_{"txtVolHa"}, txtCycle_{"txtCycle"}, txtDol_{"txtDol"};
    std::array<forms::ControlArray<QLineEdit>, 5> costs_{
        forms::ControlArray<QLineEdit>("txtCult"), forms::ControlArray<QLineEdit>("txtHarv"),
        forms::ControlArray<QLineEdit>("txtTran"), forms::ControlArray<QLineEdit>("txtProc"),
        forms::ControlArray<QLineEdit>("txtOthe")};
    std::array<forms::ControlArray<QRadioButton>, 5> options_{
        forms::ControlArray<QRadioButton>("optCult"), forms::ControlArray<QRadioButton>("optHarv"),
        forms::ControlArray<QRadioButton>("optTran"), forms::ControlArray<QRadioButton>("optProc"),
        forms::ControlArray<QRadioButton>("optOthe")};
};

void installNtfpForm(BkfMainWindow& main);

}  // namespace bkf
