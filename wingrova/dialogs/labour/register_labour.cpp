#include "document.h"
#include "labour_dialogs.h"

void RegisterLabourWindows() {
    Editors().labour = [](QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, int option,
                          Document_Output_Tables& rec) {
        LabourDialog d(parent, econ, geo, option == 1, rec);
        return d.Execute();
    };
}
