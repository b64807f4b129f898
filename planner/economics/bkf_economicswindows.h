// The economics forms of the planner over bkf_prices.h and bkf_harvest.h:
// frmSpecCost ("Selling Prices": the adjustment slider and the species
// prices of the project's zone), frmSpec (one species' price calculator)
// and frmHarvest (a polygon's harvesting costs). They are thin shells: the
// figures come from the Qt-free models; the forms show them and pass the
// user's entries on.
//
// installEconomicsForms(main) registers them (and the non-timber products
// form of bkf_ntfpwindows.h) with the main window; the main
// window's commands refresh the summary grid after each.
#pragma once

#include "bkf_harvest.h"  // the planner's headers before Qt's
#include "bkf_prices.h"
#include "bkf_mainwindow.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace bkf {

// frmSpecCost. Loading clamps and writes back the adjustment at once; Done
// (button, Enter or Esc) stores the slider's value; the close box leaves it.
class SpecCostForm : public QDialog {
    Q_OBJECT
public:
    SpecCostForm(Workspace& ws, PlannerUi& ui, const std::string& speciesFile, QWidget* parent = nullptr);

    QScrollBar* slider() const { return scrPAF_; }
    QTreeWidget* list() const { return lstSpecCost_; }
    QLabel* label(int i) const { return lbl_(i); }
    // The commands, as the buttons run them.
    void editPrice();
    void resetPrices();
    void finish();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void sliderChanged(int v);
    void fillList(int v);

    Workspace& ws_;
    PlannerUi& ui_;
    std::string speciesFile_;
    QTreeWidget* lstSpecCost_;
    QScrollBar* scrPAF_;
    forms::ControlArray<QLabel> lbl_{"lbl"};
};

// frmSpec: ten product lines of species s in the project's zone; the
// average of the lines is the species' price, following every keystroke.
// Lines that cannot be valued (a value or percent out of its bound, the
// percents above 100 together) are marked and not stored: the species
// keeps the price of the last lines that could be, the totals show
// nothing, and Done (or the close box) says so and stays open.
class SpecForm : public QDialog {
    Q_OBJECT
public:
    SpecForm(Workspace& ws, int species, QWidget* parent = nullptr);

    QComboBox* product(int i) const { return cmbProduct_(i); }
    QLineEdit* value(int i) const { return txtValue_(i); }
    QLineEdit* percent(int i) const { return txtPerc_(i); }
    void done(int r) override;

private:
    void ShowInfo();
    void SaveToMem();
    void CalcAverage();
    // The typed lines as they stand.
    PriceLineSet lines() const;
    // Marks the refused values and percents (and the percents' total) in
    // ErrorColour with their reasons; true when none is refused.
    bool markErrors(const PriceLineSet& lines);

    Workspace& ws_;
    int species_, zone_;
    bool ready_ = false;
    forms::ControlArray<QComboBox> cmbProduct_{"cmbProduct"};
    forms::ControlArray<QLineEdit> txtValue_{"txtValue"};
    forms::ControlArray<QLineEdit> txtPerc_{"txtPerc"};
};

// frmHarvest: the current polygon's working copy CurHarvCost; Done stores
// it as the polygon's record, Cancel drops it.
class HarvestForm : public QDialog {
    Q_OBJECT
public:
    HarvestForm(Workspace& ws, QWidget* parent = nullptr);

    const HarvestCostModel& model() const { return model_; }
    QLineEdit* field(HarvestCostModel::Field f) const { return fields_[f]; }
    QRadioButton* option(HarvestCostModel::Group g, int k) const { return options_[g][static_cast<std::size_t>(k)]; }
    void finish();

private:
    void sync();

    Workspace& ws_;
    HarvestCostModel model_;
    std::array<QLineEdit*, HarvestCostModel::kFields> fields_{};
    std::array<std::vector<QRadioButton*>, 6> options_;
    bool syncing_ = false;
};

void installEconomicsForms(BkfMainWindow& main);

}  // namespace bkf
