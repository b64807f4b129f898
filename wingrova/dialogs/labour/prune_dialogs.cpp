// PruneMainDialog 13040 (the three pruning lifts) and PruneLRDialog 13060
// (the jobs of one lift).
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "aktext.h"
#include "labour_dialogs.h"
#include "tessslider.h"
#include "units.h"

using namespace appkit;

namespace {
// The lift buttons are addressed as IdLift1 + k in the click loop and in Update, so
// IdLift1..IdLift3 must stay consecutive.
enum : int { IdLift1 = 13041, IdLift2 = 13042, IdLift3 = 13043, IdLift2Check = 13044, IdLift3Check = 13045 };
constexpr int kPruneHelp = 1233;
}  // namespace

// --- PruneMainDialog ----------------------------------------------------------------------

PruneMainDialog::PruneMainDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo)
    : EconDialog(parent, 13040, "Pruning Jobs", kPruneHelp), es_(econ), geo_(geo) {
    QGroupBox* g1 = addGroup(-1, "Pruning Lift 1", {0, 0});
    addButton(IdLift1, "", {0, 0, 1, 1, g1})->setMinimumWidth(160);
    QGroupBox* g2 = addGroup(-1, "", {1, 0});
    addCheck(IdLift2Check, "Pruning Lift 2", {0, 0, 1, 1, g2});
    addButton(IdLift2, "", {1, 0, 1, 1, g2})->setMinimumWidth(160);
    QGroupBox* g3 = addGroup(-1, "", {2, 0});
    addCheck(IdLift3Check, "Pruning Lift 3", {0, 0, 1, 1, g3});
    addButton(IdLift3, "", {1, 0, 1, 1, g3})->setMinimumWidth(160);
    addStatic(-1, "Note: Pruning benefits not yet available in GROVA.", {3, 0});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    for (int k = 0; k < 3; ++k)
        on(IdLift1 + k, Event::Clicked, [this, k] {
            // The lift dialog edits copies; only an OK result redraws the summaries, because only
            // then do the copies reach es_.
            const int r = RunOnCopies(es_, &geo_, false, [&](EconomicSpecs& e, SiteGeography& g) {
                PruneLRDialog d(this, e, g, k);
                return d.Execute();
            });
            if (r == IdOk) Update();
        });
    on(IdLift2Check, Event::Clicked, [this] {
        // Toggles the local switch only; prune_flag is written in ReadFields, so Cancel discards
        // it.
        lift_[1] = !lift_[1];
        lift_[2] = false;  // lift 3 goes off whenever lift 2 is switched
        Update();
    });
    on(IdLift3Check, Event::Clicked, [this] {
        lift_[2] = !lift_[2];
        Update();
    });
    WriteFields();
}

void PruneMainDialog::WriteFields() {
    // Lift 1 has no check box and is always on.
    lift_[0] = true;
    lift_[1] = es_.prune_flag[1] != 0;
    // Lift 3's switch as stored, even while lift 2 is off (the labour model
    // then leaves lift 3 out): OK with no change stores it back as it was.
    lift_[2] = es_.prune_flag[2] != 0;
    Update();
}

void PruneMainDialog::Update() {
    const bool lift3 = lift_[1] && lift_[2];  // lift 3 counts only with lift 2
    setCheck(IdLift2Check, lift_[1]);
    setCheck(IdLift3Check, lift_[2]);
    enable(IdLift2, lift_[1]);
    // Lift 3's check is usable only while lift 2 is on, and its button needs lift 3 ticked as
    // well.
    enable(IdLift3Check, lift_[1]);
    enable(IdLift3, lift3);
    // Lift 3's summary uses the combined switch, so a stored lift 3 under an off lift 2 shows an
    // empty text.
    for (int k = 0; k < 3; ++k) setText(IdLift1 + k, PruneLiftSummary(es_, k, k == 2 ? lift3 : lift_[k], u_));
}

void PruneMainDialog::Defaults() { SetPruningJobsDefaults(&es_, &geo_); }

void PruneMainDialog::ReadFields() {
    // Every lift's switch is stored as ticked, lift 3 included even while lift 2 is off; lift 1
    // always gets 1.
    for (int k = 0; k < 3; ++k) es_.prune_flag[k] = lift_[k] ? 1 : 0;
}

// --- PruneLRDialog ------------------------------------------------------------------------------

namespace {
// Update enables IdPruneHoursLabel through IdPrunePerHourScroll by counting, so the hours, trees
// and per-hour ids must stay contiguous; the age label lies outside that range.
enum : int {
    IdPruneAge = 13201,
    IdPruneAgeScroll = 13202,
    IdPruneFunction = 13203,
    IdPruneAverage = 13204,
    IdPruneUser = 13205,
    IdPruneHoursLabel = 13206,
    IdPruneHours = 13207,
    IdPruneHoursUnit = 13208,
    IdPruneHoursScroll = 13209,
    IdPruneTreesLabel = 13210,
    IdPruneTrees = 13211,
    IdPruneTreesUnit = 13212,
    IdPruneTreesScroll = 13213,
    IdPrunePerHourLabel = 13214,
    IdPrunePerHour = 13215,
    IdPrunePerHourUnit = 13216,
    IdPrunePerHourScroll = 13217,
    IdPruneTotal = 13218,
    IdPruneTotalUnit = 13219,
    IdPruneTotalScroll = 13220,
    IdPruneAgeLabel = 13061,
};
}  // namespace

PruneLRDialog::PruneLRDialog(QWidget* parent, EconomicSpecs& econ, const SiteGeography& geo, int k)
    : EconDialog(parent, 13060, cfmt("Pruning Jobs - Lift %d", k + 1), kPruneHelp), es_(econ), geo_(geo), k_(k) {
    // The age label follows es_.planted, so the same stored age reads as planting or germination
    // age.
    AddSlider(IdPruneAge, IdPruneAgeScroll, es_.planted ? "Pruned at planting age" : "Pruned at germination age", -1,
              "yrs", true, 0, 300, 1, 0, {0, 0}, IdPruneAgeLabel);
    addRadio(IdPruneFunction, "Function", 1, {1, 0, 1, 4});
    addRadio(IdPruneAverage, "District Average", 1, {2, 0, 1, 4});
    addRadio(IdPruneUser, "User-specified", 1, {3, 0, 1, 4});
    AddSlider(IdPruneHours, IdPruneHoursScroll, "# of Work Hours", IdPruneHoursUnit, "/day", false, 6, 12, 0.1, 1,
              {4, 0}, IdPruneHoursLabel);
    // Trees per area: the range in the shown unit (2000 per ha).
    AddSlider(IdPruneTrees, IdPruneTreesScroll, "# Trees to Prune", IdPruneTreesUnit, cfmt("/%s", u_.area()), true, 0,
              units::PerAreaWholeMaximum(2000.0, u_.metric), 10, 0, {5, 0}, IdPruneTreesLabel);
    // Trees accept thousands marks, which ShownValue::Take reads back.
    ReadAmounts({IdPruneTrees});
    AddSlider(IdPrunePerHour, IdPrunePerHourScroll, "# Trees Pruned", IdPrunePerHourUnit, "/hr", true, 1, 100, 1, 0,
              {6, 0}, IdPrunePerHourLabel);
    // The total's range is 20 PD/ha in the shown unit, e.g. 20 / 2.471 ≈ 8.09 per acre.
    AddSlider(IdPruneTotal, IdPruneTotalScroll, "Total Pruning Jobs", IdPruneTotalUnit, cfmt("PD/%s", u_.area()), false,
              0, 20 / u_.areaFactor(), 0.1, 2, {7, 0});
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    const int sources[3] = {IdPruneFunction, IdPruneAverage, IdPruneUser};
    // The radio's index is the source: 0 function, 1 district average, 2 user-specified.
    for (int s = 0; s < 3; ++s)
        on(sources[s], Event::Clicked, [this, s] {
            source_ = s;
            Update();
        });
    // An input left, or its scroll bar let go: the total follows.
    for (int id : {IdPruneHours, IdPruneTrees, IdPrunePerHour})
        on(id, Event::KillFocus, [this] {
            // No refresh while TessSliderLockFocus is set.
            if (!TessSliderLockFocus) Update();
        });
    for (int id : {IdPruneHoursScroll, IdPruneTreesScroll, IdPrunePerHourScroll})
        on(id, Event::ScrollEnd, [this] {
            if (!TessSliderLockFocus) Update();
        });
    WriteFields();
}

void PruneLRDialog::WriteFields() {
    const int s = es_.prune_labour_use[k_];
    // Any stored source other than 0 or 1 opens as User-specified.
    source_ = (s == 0 || s == 1) ? s : 2;
    setSliderText(IdPruneAge, cfmt("%.0f", static_cast<double>(es_.prune_age[k_])), es_.prune_age[k_]);
    setSliderText(IdPruneHours, cfmt("%.1f", static_cast<double>(es_.labour_rates[LABOUR_PRUNE_HOURS + k_])),
                  es_.labour_rates[LABOUR_PRUNE_HOURS + k_]);
    // Trees and total go through ShownValue, so an unedited field returns its exact stored
    // per-hectare value.
    showStored(IdPruneTrees, trees_, es_.silv_costs[SILV_PRUNE_TREES_HA + k_], u_.areaFactor(), "%.0f");
    setSliderText(IdPrunePerHour, cfmt("%.0f", static_cast<double>(es_.silv_costs[SILV_PRUNE_TREES_HR + k_])),
                  es_.silv_costs[SILV_PRUNE_TREES_HR + k_]);
    showStored(IdPruneTotal, total_, es_.labour_rates[LABOUR_PRUNE_JOBS + k_], u_.areaFactor(), "%.2f");
    Update();
}

void PruneLRDialog::Update() {
    const int ids[3] = {IdPruneFunction, IdPruneAverage, IdPruneUser};
    for (int s = 0; s < 3; ++s) setCheck(ids[s], s == source_);
    // The three inputs are editable only for the Function source; District Average still computes
    // from them but leaves them disabled.
    for (int id = IdPruneHoursLabel; id <= IdPrunePerHourScroll; ++id) enable(id, source_ == 0);
    Compute();
    // Compute runs first, so for the user source the total keeps its own text and only its scroll
    // bar opens.
    enable(IdPruneTotalScroll, source_ == 2);
}

void PruneLRDialog::Compute() {
    // The user's total is never overwritten by a computed one.
    if (source_ == 2) return;
    // No total from a text OK would refuse: blank until it is mended.
    if (!slidersTaken({IdPruneHours, IdPruneTrees, IdPrunePerHour})) {
        setSliderText(IdPruneTotal, "");
        return;
    }
    // Trees are converted back to per hectare; hours and trees per hour are read as shown, since
    // their units do not change with the area unit.
    double treesHa = trees_.Take(slider(IdPruneTrees)->GetText(), !slider(IdPruneTrees)->Untouched());
    const float total = PruningLabourRate(static_cast<float>(treesHa), static_cast<float>(sliderValue(IdPrunePerHour)),
                                          static_cast<float>(sliderValue(IdPruneHours)), geo_.region,
                                          static_cast<short>(source_), 0);
    // The dialog's own write: no change notice, so it never counts as
    // typing; a figure worked out, not a stored value.
    setSliderText(IdPruneTotal, total_.Show(total, u_.areaFactor(), "%.2f"));
}

void PruneLRDialog::SliderChanged(int editId) {
    if (editId == IdPruneTotal) {
        // Typing in the total switches to User-specified, which stops Compute from replacing it.
        if (source_ != 2) {
            source_ = 2;
            Update();
        }
    } else if (editId == IdPruneHours || editId == IdPruneTrees || editId == IdPrunePerHour) {
        // Any input change recomputes the total at once.
        Compute();
    }
}

void PruneLRDialog::Defaults() {
    SetPruningLiftDefaults(&es_, k_);
    SetPruningJobsDefault(&es_, &geo_, k_);
}

void PruneLRDialog::ReadFields() {
    // Source and total are stored for every source; the three inputs are stored only for Function,
    // so for the other sources es_ keeps its previous inputs.
    es_.prune_labour_use[k_] = static_cast<int16_t>(source_);
    takeSlider(IdPruneAge, es_.prune_age[k_]);
    // For Function and District Average this is the last computed total unless the user edited the
    // field.
    es_.labour_rates[LABOUR_PRUNE_JOBS + k_] = total_.Take(slider(IdPruneTotal)->GetText(),
                                                           !slider(IdPruneTotal)->Untouched());
    if (source_ == 0) {
        takeSlider(IdPruneHours, es_.labour_rates[LABOUR_PRUNE_HOURS + k_]);
        es_.silv_costs[SILV_PRUNE_TREES_HA + k_] = trees_.Take(slider(IdPruneTrees)->GetText(),
                                                               !slider(IdPruneTrees)->Untouched());
        takeSlider(IdPrunePerHour, es_.silv_costs[SILV_PRUNE_TREES_HR + k_]);
    }
}
