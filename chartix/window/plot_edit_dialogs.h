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

class QLabel;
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
        int joinId;        // the join field formatted with this axis's decimals
        int decimals;      // the decimals last applied to the axis's boxes
        const char* name;  // "X-Axis", "Y-Axis"
    };
    void ApplyDecimals(AxisSliders& axis);
    // Writes a plain box for a stored value; while the user has not edited
    // it, OK keeps that value to the last bit (ShownEntry).
    void ShowJoin(int id, double value, int decimals);
    void ShowDecimals(int id, int decimals);
    // The note beside a plain box that keeps a value it could not take typed.
    void SetNote(int id, const std::string& note);
    // The join's value: the plot's while its box is untouched, else the
    // number typed (refused in a box, with its reason, when it is none).
    bool ReadJoin(const AxisSliders& axis, double& value);
    // The plot's own join is kept: its box untouched, and the axis it lies
    // on read with the plot's From and To (OK then changes no byte of it).
    bool JoinKept(const AxisSliders& axis, double from, double to);
    // The axis whose values a join field holds.
    const AxisSliders& JoinAxis(int joinId) const { return joinId == x_.joinId ? x_ : y_; }
    void Ok();

    Plot& plot_;
    PlotAxisBlock& axes_;
    AxisSliders x_{};
    AxisSliders y_{};
    // The join and decimals boxes, by edit id.
    std::map<int, plotdlg::ShownEntry> entries_;
    std::map<int, QLabel*> notes_;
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
