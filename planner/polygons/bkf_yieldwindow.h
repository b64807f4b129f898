// The yield curve form frmYield ("Yield Curve"): the graph of the current
// polygon's curve over the table of its volumes, over bkf_yieldform.h. The
// main window's Show Yield command opens it modally for timber polygons;
// it changes no data and closes with its close box.
#pragma once

#include "bkf_yieldform.h"  // the planner's headers before Qt's
#include "bkf_mainwindow.h"

#include <QDialog>

namespace bkf {

class YieldForm : public QDialog {
    Q_OBJECT
public:
    YieldForm(const PolygonRec& poly, const CruiseRec& cruise, const YieldCurveRec& curve, QWidget* parent = nullptr);

    const YieldSummary& summary() const { return summary_; }
    forms::PictureBox* graph() const { return picYld_; }
    forms::FlexGrid* table() const { return grd_; }

private:
    forms::FlexGridData data_;
    YieldSummary summary_;
    forms::PictureBox* picYld_;
    forms::FlexGrid* grd_;
};

// Registers frmYield as the main window's Show Yield form.
void installYieldForm(BkfMainWindow& main);

}  // namespace bkf
