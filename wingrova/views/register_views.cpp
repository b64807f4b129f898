/*
 * Fills the stand document's table of view makers, keyed by view kind, with lambdas that each
 * build one view over the document they are given. Plotting is registered and the two catalogues
 * are reset before any maker is set. Kinds 1 to 3, 6, 7 and 11 to 18 get makers here.
 */
#include "register_views.h"

#include "column_views.h"
#include "dead_wood_views.h"
#include "document.h"
#include "harvest_view.h"
#include "plot_dialogs.h"
#include "ssvpt_view.h"

void RegisterWinGrovaViews() {
    RegisterPlotting();
    ResetMorvCatalogue();
    ResetQtsCatalogue();
    // Assigning by kind replaces any maker already stored, so a second call, as test fixtures
    // make, leaves the same set.
    auto& makers = WinGrovaDocument::ViewMakers();
    makers[1] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TMSYTView(d); };
    makers[2] = [](WinGrovaDocument& d) -> WinGrovaView* {
        // The second argument repeats the kind the maker is stored under.
        return new TFixedListView(d, 2, kLumberRows, 9, "Lumber Table", "LUMBER & CHIPS TABLE", 30406);
    };
    makers[3] = [](WinGrovaDocument& d) -> WinGrovaView* {
        return new TFixedListView(d, 3, kLogRows, 9, "Log Table", "LOG VOLUME TABLE", 30407);
    };
    makers[6] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TMortView(d); };
    makers[7] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TSnagView(d); };
    makers[11] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TCWDView(d); };
    makers[12] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TSSVPTView(d); };
    makers[13] = [](WinGrovaDocument& d) -> WinGrovaView* {
        return new TFixedListView(d, 13, kJobsRows, 6, "Jobs", "JOBS TABLE", 1225);
    };
    makers[14] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TCustomView(d); };
    makers[15] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TMORVView(d); };
    makers[16] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TQTSView(d); };
    makers[17] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TAIView(d); };
    makers[18] = [](WinGrovaDocument& d) -> WinGrovaView* { return new TSilvView(d); };
}
