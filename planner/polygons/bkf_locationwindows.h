// The project location windows: frmLocation ("Project Information"),
// frmMAP ("Choose Location from Map") and frmList ("Choose location by
// Town") over bkf_location.h. The main window opens frmLocation through its
// Project Info command; the form opens the other two. All three are modal
// and write the workspace as their Part says; the main window's small map
// is updated through the window passed in.
#pragma once

#include "bkf_location.h"  // the planner's headers before Qt's
#include "bkf_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace bkf {

class LocationForm : public QDialog {
    Q_OBJECT
public:
    LocationForm(Workspace& ws, BkfMainWindow& main, QWidget* parent = nullptr);

    LocationFields& fields() { return f_; }
    // Shows the fields (after a town or map choice).
    void showFields();
    void pickFromMap();
    void pickFromList();
    void done();
    forms::PictureBox* smallMap() const { return picSMAP_; }
    // Copies the cut-out at (x, y) of the large map into both small maps.
    void cutOut(int x, int y);

private:
    void readFields();
    Workspace& ws_;
    BkfMainWindow& main_;
    LocationFields f_;
    QLineEdit *txtName_, *txtDate_, *txtLocDesc_, *txtUtil_, *txtPSYU_, *txtSC_;
    QComboBox* cmbFIZ_;
    QCheckBox* chkExtra_;
    QLabel* lblDesc_;
    std::vector<QWidget*> advanced_;
    forms::PictureBox* picSMAP_;
};

class MapForm : public QDialog {
    Q_OBJECT
public:
    // readOnly: the project has polygons; the map shows the chosen spot only.
    MapForm(Workspace& ws, LocationForm& location, BkfMainWindow& main, bool readOnly, QWidget* parent = nullptr);

    forms::PictureBox* map() const { return picMAP_; }
    const MapIndices& indices() const { return at_; }
    const std::string& topText() const { return top_; }
    const std::string& bottomText() const { return bottom_; }
    // The pointer's events on the shown map (pixels of picMAP(0)).
    void pointerMove(int x, int y);
    void pointerDown(int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sizes the shown map to the form keeping the large map's proportions
    // and stretches the large map into it.
    void fitMap();
    Workspace& ws_;
    LocationForm& location_;
    BkfMainWindow& main_;
    forms::PictureBox* picMAP_;
    QImage index_, fiz_, byDistrict_, byRegion_;
    std::array<long, 16> keys_{};
    bool keysRead_ = false;
    MapIndices at_;
    std::string top_, bottom_;
    QPoint box_{-1, -1};
};

class TownListForm : public QDialog {
    Q_OBJECT
public:
    TownListForm(Workspace& ws, LocationForm& location, BkfMainWindow& main, QWidget* parent = nullptr);
    QComboBox* towns() const { return cmbPlace_; }
    void done();

private:
    Workspace& ws_;
    LocationForm& location_;
    BkfMainWindow& main_;
    QComboBox* cmbPlace_;
};

// Registers frmLocation as the main window's Project Info form.
void installLocationForms(BkfMainWindow& main);

}  // namespace bkf
