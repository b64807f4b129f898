// The three modal plot dialogs: title and axes (resource 12000), the curve
// list (12018) and a curve's properties (12024). They edit the plot in
// place on OK; the caller repaints and marks the document changed.
//
// The curve dialogs hold curves by identity and look them up again when
// they act, so curves removed through the plotting service while a dialog
// is open are skipped, never touched.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "akdialog.h"
#include "plot_dialog_rules.h"
#include "plot_model.h"

class TessSlider;

class PlotPropertiesDialog : public appkit::Dialog {
public:
    // axes: the block edited (the view passes the plot's liveAxes).
    PlotPropertiesDialog(QWidget* parent, Plot& plot, PlotAxisBlock& axes);

private:
    struct AxisSliders {
        TessSlider* from;
        TessSlider* to;
        TessSlider* step;
        int decimalsId;
        int joinId;  // the join field formatted with this axis's decimals
    };
    void ApplyDecimals(const AxisSliders& axis);
    // Writes a join field for the plot's value; while its text stays as
    // written, OK keeps that value to the last bit.
    void ShowJoin(int id, double value, int decimals);
    // The join's value: the plot's while its text is as written, else the
    // number read (refused in a box when it is none).
    bool ReadJoin(int id, double& value);
    void Ok();

    Plot& plot_;
    PlotAxisBlock& axes_;
    AxisSliders x_{};
    AxisSliders y_{};
    struct JoinShown {
        std::string text;
        double value = 0.0;
    };
    std::map<int, JoinShown> joins_;
};

class CurveDialog : public appkit::Dialog {
public:
    CurveDialog(QWidget* parent, Plot& plot, uint64_t curveId);

private:
    void Ok();
    Plot& plot_;
    uint64_t id_;
};

class DrawOrderDialog : public appkit::Dialog {
public:
    DrawOrderDialog(QWidget* parent, Plot& plot);
    const plotdlg::CurveListState& State() const { return state_; }

private:
    void Refill(int select);
    void UpdateButtons();
    void CurveProperties();

    Plot& plot_;
    plotdlg::CurveListState state_;
    std::map<uint64_t, std::string> titles_;  // last known, for curves that went
};
