/*
 * Builds two dialogs from appkit::Dialog control IDs. The first is a genetic-gain form whose edit
 * box and scroll bar are tied by a TessSlider over 0–30 percent. The second is a decay, waste and
 * breakage form of three check boxes. Each dialog writes its target only in its OK handler, so
 * Cancel leaves the species or record as it was. Each check-box click goes through DwbAfterClick,
 * which returns the full set of three levels to show.
 */
#include "gain_dwb_dialogs.h"

#include <QLabel>

#include "aktext.h"
#include "dialog_common.h"
#include "dwb_rule.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "tessslider.h"

using appkit::cfmt;
using appkit::Event;
using appkit::IdOk;

namespace treatments {

// --- GenWorthSpeciesDialog -----------------------------------------------------------

GenWorthSpeciesDialog::GenWorthSpeciesDialog(QWidget* parent, SPECIES_DESC& species)
    : Dialog(parent, 12155, "Genetic Worth"), sp_(species) {
    setHelpContext(1220);
    addStatic(2893, "Enter Expected Gain at Age xxx", {0, 0, 1, 4});
    addStatic(2892, "for", {1, 0, 1, 4});
    addStatic(2878, "Species Name", {2, 0, 1, 4});
    addEdit(4000, {3, 0});
    addStatic(-1, "%", {3, 1});
    addStatic(2894, "", {4, 0});
    addScroll(4001, {4, 1, 1, 2});
    addStatic(2895, "", {4, 3});
    ctl(4001)->setMinimumWidth(200);
    addRowButton(appkit::IdUseDefaults, "Use Defaults");
    addOkCancelHelp();

    // The slider runs from 0 to 30 in steps of 0.1 with one decimal, and starts at the species'
    // stored gain.
    slider_ = new TessSlider(this, 4000, 4001, 0.0, 30.0, static_cast<double>(sp_.gw_gain), 0.1, 1);
    setText(2878, FieldText(sp_.Identity, sizeof sp_.Identity));
    slider_->SetText(cfmt("%.1f", static_cast<double>(sp_.gw_gain)), sp_.gw_gain);
    // The static placeholders are replaced at run time; the index age comes from the default
    // rotation age for the species' SCd code.
    setText(2893, "Enter Expected Gain");
    setText(2892, cfmt("at Index Age %.1f for",
                       static_cast<double>(GetDefaultRotationAge(FieldBytes(sp_.SCd, sizeof sp_.SCd).c_str()))));
    setText(2894, cfmt("%.1f", 0.0));
    setText(2895, cfmt("%.1f", 30.0));

    // Use Defaults only shows the species default in the field, with its note; nothing is stored
    // until OK.
    on(appkit::IdUseDefaults, Event::Clicked, [this] {
        const float gain = GetDefaultExpectedGain(FieldBytes(sp_.code, sizeof sp_.code).c_str());
        slider_->ShowWorked(cfmt("%.1f", static_cast<double>(gain)), gain, "the species' default");
    });
    on(4000, Event::SliderChanged, [] {});
    on(IdOk, Event::Clicked, [this] {
        // When the slider refuses the focused text, OK does nothing and the dialog stays open.
        if (!TessSliderFocusOk(this)) return;
        sp_.gw_gain = static_cast<float>(slider_->TypedValue());
        // The flag is set on every OK, even when the gain was left as it was.
        gw_gain_type = 1;
        EndDialog(IdOk);
    });
}

// --- DWBDialog -------------------------------------------------------------------------

DWBDialog::DWBDialog(QWidget* parent, InRcd& rec) : Dialog(parent, 10460, "Decay, Waste and Breakage"), rec_(rec) {
    setHelpContext(28441);
    addCheck(101, "Decay", {0, 0});
    addCheck(102, "Waste", {1, 0});
    addCheck(103, "Breakage", {2, 0});
    QLabel* impact = addStatic(-1, "Impact:", {0, 1});
    addStatic(113, "X.XX", {0, 2});
    // The impact label and its value are created but stay hidden.
    impact->hide();
    show(113, false);
    addOkCancelHelp();

    const DwbLevels b = DwbFromRecord(rec_.decay, rec_.waste, rec_.breakage);
    setCheck(101, b.decay);
    setCheck(102, b.waste);
    setCheck(103, b.breakage);
    for (int id : {101, 102, 103}) on(id, Event::Clicked, [this, id] { Click(id); });
    on(IdOk, Event::Clicked, [this] {
        rec_.decay = isChecked(101) ? 1 : 0;
        rec_.waste = isChecked(102) ? 1 : 0;
        rec_.breakage = isChecked(103) ? 1 : 0;
        EndDialog(IdOk);
    });
}

void DWBDialog::Click(int box) {
    // Qt has already toggled the clicked box, so the states read here include the new one. All
    // three boxes are then rewritten, so whatever the rule changes on the other two is shown too.
    const DwbLevels now{isChecked(101), isChecked(102), isChecked(103)};
    const DwbLevels b = DwbAfterClick(now, static_cast<DwbBox>(box), isChecked(box));
    setCheck(101, b.decay);
    setCheck(102, b.waste);
    setCheck(103, b.breakage);
}

}  // namespace treatments
