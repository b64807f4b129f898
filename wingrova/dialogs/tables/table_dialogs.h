// The dialogs that shape the tables: the utilisation levels of the yield,
// MORV and timber supply tables (MSYTMAIDialog 10150 "Merchantability
// Limits"), the rows of every table (ReportSettingsDialog 10190 "Table
// Specifications") and the decimals of the range (TableSpecPrefsDialog
// 10480). Each edits the record (or the engine's Table_Precision) only on
// OK; the caller re-runs the model. Their checks are in
// column_views_model.h and report_settings_model.h.
#pragma once

#include <memory>

#include "akdialog.h"
#include "document_tables.h"

class TessSlider;

// Which table's levels MSYTMAIDialog edits (all share the limit `util`).
enum class UtilTable { Yield, Morv, Qts };

// Control ids of dialog 10150.
enum : int { IdLevelFirst = 2453, IdLevelClose = 2460, IdUserLevel = 2041, IdUserLimit = 2060 };

class MSYTMAIDialog : public appkit::Dialog {
public:
    // least / most: how many of the nine boxes (the eight levels, the
    // hidden close-utilisation one included, and the user box) must be
    // ticked: yield 0 / 9, MORV 2 / 2, timber supply 1 / 1.
    MSYTMAIDialog(QWidget* parent, Document_Output_Tables* record, UtilTable which, int least, int most);

private:
    Document_Output_Tables* rec_;
    UtilTable which_;
    bool limitEdited_ = false;  // the user edited the Other Utilization limit
};

// Control ids of dialog 10190.
enum : int {
    IdRangeFrom = 2878,
    IdRangeFromScroll = 2826,
    IdRangeTo = 2879,
    IdRangeToScroll = 2827,
    IdRangeStep = 2880,
    IdRangeStepScroll = 2828,
    IdByAge = 2848,
    IdByHeight = 2847,
    IdUnitFrom = 106,
    IdUnitTo = 107,
    IdUnitStep = 108,
};

class ReportSettingsDialog : public appkit::Dialog {
public:
    ReportSettingsDialog(QWidget* parent, Document_Output_Tables* record);
    ~ReportSettingsDialog() override;

private:
    void Relabel();
    Document_Output_Tables* rec_;
    std::unique_ptr<TessSlider> from_, to_, step_;
};

// Control ids of dialog 10480.
enum : int { IdPrecision = 107, IdPrecisionScroll = 106 };

class TableSpecPrefsDialog : public appkit::Dialog {
public:
    explicit TableSpecPrefsDialog(QWidget* parent);
    ~TableSpecPrefsDialog() override;

private:
    std::unique_ptr<TessSlider> precision_;
};

// Binds ReportSettingsDialog and TableSpecPrefsDialog into Editors()
// (reportSettings, tableSpecPrefs).
void RegisterTableDialogs();
