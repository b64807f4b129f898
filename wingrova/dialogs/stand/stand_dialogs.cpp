#include "stand_dialogs.h"

#include "document.h"
#include "projectdesc_dialog.h"
#include "species_dialogs.h"
#include "standspec_dialog.h"

void RegisterStandDialogs() {
    GrovaEditors& ed = Editors();
    ed.projectDesc = [](QWidget* parent, Document_Output_Tables& rec, EconomicSpecs& econ, SiteGeography& geo) {
        ProjectDescDialog dlg(parent, rec, econ, geo);
        return dlg.Execute();
    };
    ed.speciesInfo = [](QWidget* parent, Document_Output_Tables& rec) {
        SpeciesInfoDialog dlg(parent, rec);
        return dlg.Execute();
    };
    ed.standSpec = [](QWidget* parent, Document_Output_Tables& rec) {
        StandSpecDialog dlg(parent, rec);
        return dlg.Execute();
    };
}
