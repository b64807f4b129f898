#include "stand_dialogs.h"

#include "document.h"
#include "plot_client.h"
#include "plot_dialogs.h"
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
    // The stand dialog's initial stem map: a curve of its own, "UnNamed",
    // drawn as points (one per tree) into a new graph; dropped afterwards.
    StemMapPlot() = [](QWidget* parent, Document_Output_Tables& rec, const std::string& title) {
        SentCurve curve;
        curve.name = "UnNamed";
        curve.position = -1;
        curve.styleFlags = 1;
        ThePlotCurveData().title = title;
        PlotStemMap(parent, rec, curve);
    };
    ed.standSpec = [](QWidget* parent, Document_Output_Tables& rec) {
        StandSpecDialog dlg(parent, rec);
        return dlg.Execute();
    };
}
