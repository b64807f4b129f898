// The polygon form frmPolygon ("Forest Polygon") and the partial-cut form
// frmHarvMeth ("Partial Cut %") over bkf_polygonform.h. The Qt controls
// only show PolygonFormModel and pass the user's entries (typing, choosing,
// clicking, leaving a box) to its reactions; after each the whole form is
// shown again. Done validates, runs the yield run form (frmCalc) for
// unmanaged and managed land, builds the cruised curve, and stores the
// polygon through the main window; Cancel stores nothing.
//
// installPolygonForms registers both forms with the main window; the run
// uses the main window's working, GROVA and MORV folders.
#pragma once

#include "bkf_polygonform.h"  // the planner's headers before Qt's
#include "bkf_yieldrun.h"
#include "bkf_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace bkf {

class PolygonForm : public QDialog {
    Q_OBJECT
public:
    PolygonForm(Workspace& ws, BkfMainWindow& main, std::chrono::milliseconds runTimeout, QWidget* parent = nullptr);

    PolygonFormModel& model() { return m_; }
    // Shows the model in the controls.
    void sync();
    // Done and Cancel.
    void done();
    void cancel() { reject(); }
    // The box of a row, for tests: code, species list, number.
    QLineEdit* codeBox(int r) const { return txtCode_(r); }
    QComboBox* speciesList(int r) const { return cmbSpecies_(r); }
    QLineEdit* numberBox(int r) const { return txtSpeciesPercent_(r); }
    // The yield run's outcome of the last Done (0 or -1).
    int16_t calcCancelled() const { return calcCancelled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildPanel(int k);
    QLineEdit* edit(QWidget* parent, const char* name, int l, int t, int w, int h = 300);
    QComboBox* list(QWidget* parent, const char* name, int l, int t, int w);
    QLabel* label(QWidget* parent, const std::string& text, int l, int t, int w, int h = 255);
    // Wires a box: text edits, leaving the box and the focus select-all.
    // Forwards the user's edits of e to the reaction, box marked edited:
    // the text as typed (UTF-8), or as `text` gives it.
    void onEdit(QLineEdit* e, TextCtl& box, std::function<void(const std::string&)> edited,
                std::function<void()> left = {}, std::string (*text)(const QString&) = nullptr);
    void react(const std::function<void()>& fn) {
        fn();
        sync();
    }
    void flushFocus();
    void info(int r);

    Workspace& ws_;
    BkfMainWindow& main_;
    std::chrono::milliseconds runTimeout_;
    PolygonFormModel m_;
    int16_t calcCancelled_ = 0;

    forms::ControlArray<QRadioButton> optTimber_{"optTimber"};
    forms::ControlArray<QWidget> fra_{"fra"};
    QLineEdit *txtName_, *txtArea_, *txtHarvPerc_;
    QComboBox* cmbArea_;
    QCheckBox *chkInclude_, *chkExtra_, *chkThin_;
    std::vector<QWidget*> harvPercWidgets_;
    forms::ControlArray<QLineEdit> txtCode_{"txtCode"};
    forms::ControlArray<QComboBox> cmbSpecies_{"cmbSpecies"};
    forms::ControlArray<QLineEdit> txtSpeciesPercent_{"txtSpeciesPercent"};
    forms::ControlArray<QPushButton> cmdInfo_{"cmdInfo"};
    forms::ControlArray<QLabel> lblSpecTot_{"lblSpecTot"};
    forms::ControlArray<QComboBox> cmbAgeClass_{"cmbAgeClass"};
    forms::ControlArray<QLineEdit> txtAge_{"txtAge"};
    forms::ControlArray<QComboBox> cmbSiteClass_{"cmbSiteClass"};
    forms::ControlArray<QLineEdit> txtSiteIndex_{"txtSiteIndex"};
    forms::ControlArray<QLineEdit> txtOAF_{"txtOAF"};
    QComboBox *cmbStockingClass_, *cmbRegen_;
    QLineEdit *txtCrownClosure_, *txtVAF_, *txtDensity_, *txtThinTo_, *txtMAI_;
    QLabel* lbl17_;
    std::vector<QWidget*> advancedLabels_;
    QLabel* thinToLabel_ = nullptr;
};

class HarvMethForm : public QDialog {
    Q_OBJECT
public:
    HarvMethForm(Workspace& ws, QWidget* parent = nullptr);
    void done();
    QLineEdit* percent() const { return txtPercent_; }
    QRadioButton* option(int i) const { return optSilv_(i); }

private:
    void showPercent();
    Workspace& ws_;
    forms::ControlArray<QRadioButton> optSilv_{"optSilv"};
    QLineEdit* txtPercent_;
    QLabel* lblRemoval_;
};

// Registers frmPolygon and frmHarvMeth with the main window. runTimeout
// ends a batch program that runs longer.
void installPolygonForms(BkfMainWindow& main, std::chrono::milliseconds runTimeout = std::chrono::minutes(2));

}  // namespace bkf
