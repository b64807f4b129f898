/*
 * Binds the economics editors and the economics view into the program's registries. It sets the
 * main editor hook, the view maker for view kind 5 and seven sub-editor hooks. Each hook builds
 * its dialog on the arguments it gets and answers the dialog's Execute result. It must run before
 * any economics dialog or view is asked for.
 */
#include "document.h"
#include "econ_dialogs.h"
#include "fin_view.h"

void RegisterEconomicsWindows() {
    Editors().economics = [](QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, int option,
                             Document_Output_Tables& rec) {
        // An option of 1 opens the main dialog in its mandatory form, which can be left only with
        // OK.
        MainDialog dlg(parent, &econ, &geo, option == 1, &rec);
        return dlg.Execute();
    };
    WinGrovaDocument::ViewMakers()[5] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TFinView(d); };
    EconomicsSubEditors& e = EconSubEditors();
    e.discount = [](EconEditorArgs& a) {
        EconAssumDialog d(a.parent, a.econ, a.rec);
        return d.Execute();
    };
    e.haul = [](EconEditorArgs& a) {
        HaulDialog d(a.parent, a.econ, a.geo);
        return d.Execute();
    };
    e.other = [](EconEditorArgs& a) {
        MiscDialog d(a.parent, a.econ, a.geo);
        return d.Execute();
    };
    e.road = [](EconEditorArgs& a) {
        // Only the road editor is told whether the stand has a commercial thinning.
        RoadDialog d(a.parent, a.econ, a.geo, a.hasCt);
        return d.Execute();
    };
    e.milling = [](EconEditorArgs& a) {
        MillingDialog d(a.parent, a.econ, a.rec);
        return d.Execute();
    };
    e.prices = [](EconEditorArgs& a) {
        // The product dialog reads only the record's input part.
        ProductPriceDialog d(a.parent, a.econ, a.geo, a.rec.input);
        return d.Execute();
    };
    e.finance = [](EconEditorArgs& a) {
        FinanceDialog d(a.parent, a.econ);
        return d.Execute();
    };
}
