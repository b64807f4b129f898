// Two small species and stand dialogs of the interactive program.
//
// GenWorthSpeciesDialog (12155) enters the expected genetic gain of one
// species (percent at its index age). On IDOK it writes the species'
// `gw_gain` and sets the engine's process-wide flag `gw_gain_type` to 1;
// the caller sets `gw_flag` (gain above 0). Cancel changes nothing.
//
// DWBDialog (10460) sets how far the decay, waste and breakage reduction
// goes, keeping the three switches nested. On IDOK it writes `decay`,
// `waste` and `breakage`; Cancel changes nothing.
#pragma once

#include "akdialog.h"
#include "inrcd.h"

class TessSlider;

namespace treatments {

class GenWorthSpeciesDialog : public appkit::Dialog {
    Q_OBJECT
public:
    GenWorthSpeciesDialog(QWidget* parent, SPECIES_DESC& species);

private:
    SPECIES_DESC& sp_;
    TessSlider* slider_;
};

class DWBDialog : public appkit::Dialog {
    Q_OBJECT
public:
    DWBDialog(QWidget* parent, InRcd& rec);

private:
    void Click(int box);

    InRcd& rec_;
};

}  // namespace treatments
