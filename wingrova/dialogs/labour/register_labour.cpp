/*
 * Fills the program-wide editor tables with the labour and silviculture editors; each lambda
 * builds its dialog on the stack and returns Execute's result.
 */
#include "document.h"
#include "labour_dialogs.h"
#include "silv_dialogs.h"

void RegisterLabourWindows() {
    Editors().labour = [](QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, int option,
                          Document_Output_Tables& rec) {
        LabourDialog d(parent, econ, geo, option == 1, rec);
        return d.Execute();
    };
    EconSubEditors().silviculture = [](EconEditorArgs& a) {
        SilvDialog d(a.parent, a.econ, a.geo, a.rec, a.anyImproved);
        return d.Execute();
    };
}
