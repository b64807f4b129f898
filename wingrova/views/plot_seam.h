// The seam between the column views and the plotting client. Every column
// view keeps a collection of the curves it has sent to the plotting
// program, ends each table write by bringing those curves up to date, and
// offers the plot command (208). Until the plotting client is built the
// hooks are empty: the collection is empty, the update does nothing and
// command 208 is disabled.
//
// The plotting client fills PlotClient() once at start-up (before any view
// is made); the views call the hooks and never talk to the plotting
// program themselves.
#pragma once

#include <functional>
#include <memory>

class TCustomView;

// The curves a view has sent; the plotting client derives its own.
class SentCurveCollection {
public:
    virtual ~SentCurveCollection() = default;
};

struct PlotClientHooks {
    // Makes a view's collection (null hook: an empty one).
    std::function<std::unique_ptr<SentCurveCollection>(TCustomView&)> makeCollection;
    // Re-sends the view's auto-updating curves after its table was written.
    std::function<void(TCustomView&, SentCurveCollection&)> updateSentCurves;
    // Command 208 of a view whose own plot dialog is not built.
    std::function<void(TCustomView&)> plot;
};
PlotClientHooks& PlotClient();
