// The plot command of the column views and the re-sending of their curves.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "akui.h"
#include "column_views.h"
#include "standsim.h"

using namespace appkit;

void TCustomView::CmPlotCurve() {
    Document_Output_Tables* rec = doc().rec();
    if (!rec) return;
    SyncPlotSettings();
    const std::vector<std::string> names = PlotVariableNames(sel_, rec);
    // The curves chosen, with their graph's titles and axes.
    const InRcd& in = rec->input;
    std::string description(in.project_description, strnlen(in.project_description, sizeof in.project_description));
    while (!description.empty() && description.back() == ' ') description.pop_back();
    PlotAxesTitleDialog dlg(this, rec, names, doc().title(), description, in.regen_type, in.Est);
    if (dlg.Execute() != IdOk) return;
    // Each curve sent to its graph.
    BusyCursor busy;
    auto wait = std::make_unique<ChartixWait>(this);
    const short stemMap = static_cast<short>(names.size() - 1);
    // Curves of one scale share a graph (the first curve's, or the first
    // of their scale's); a curve of another scale, whose points would leave
    // the first one's axis or flatten it, starts a graph of its own.
    SentCurve* first = nullptr;
    std::vector<std::pair<PlotYExtent, SentCurve*>> scales;
    std::vector<std::string> notDelivered;
    auto probe = std::make_unique<PlotCurveData>();
    for (std::unique_ptr<SentCurve>& c : dlg.TakeCurves()) {
        if (c->position == stemMap) c->position = -1;
        std::optional<PlotYExtent> extent;
        float xFrom = 0;
        if (c->position >= 0 && ::PackPlotCurve(sel_, rec, c->position, *probe, &xFrom, 0))
            extent = PlotYExtentOf(*probe);
        if (first) {
            c->graph = first->graph;
            if (extent && !scales.empty()) {
                c->graph = -1;
                for (const auto& [e, owner] : scales)
                    if (SameYScale(e, *extent)) {
                        c->graph = owner->graph;
                        break;
                    }
            }
        }
        c->name = NextCurveName(c->name);
        ThePlotCurveData().title = c->name;
        SentCurve& curve = curves_->AppendSentCurve(std::move(c));
        if (!first) first = &curve;
        if (!SendSentCurve(curve, false)) notDelivered.push_back(curve.name);
        if (extent &&
            std::none_of(scales.begin(), scales.end(), [&](const auto& s) { return SameYScale(s.first, *extent); }))
            scales.emplace_back(*extent, &curve);
    }
    const PlotWaitEnd end = wait->End();
    wait.reset();
    if (!notDelivered.empty())
        MessageBox(this, PlotNotDeliveredText(notDelivered, end), "GROVA Error", Icon::Error, Buttons::Ok);
}

bool TCustomView::SendSentCurve(SentCurve& curve, bool update) {
    // The stem map says its own refusal.
    if (curve.position == -1) {
        if (!update) SendStemMap(doc().rec(), curve);
        return true;
    }
    return curve.position < 0 || SendPlotCurve(doc().rec(), curve, update);
}

bool TCustomView::SendPlotCurve(Document_Output_Tables* rec, SentCurve& curve, bool update) {
    float xFrom = 0;
    if (!PackPlotCurve(rec, curve.position, &xFrom)) return false;
    const float step = rec->input.range_step != 0 ? rec->input.range_step : 1.0f;
    return SendCurveToPlot(ThePlotCurveData(), xFrom, PlotTableXTo(rec), step, curve.styleFlags, &curve, update);
}

void TCustomView::SendStemMap(Document_Output_Tables* rec, SentCurve& curve) {
    if (rec) PlotStemMap(this, *rec, curve);
}

bool TCustomView::PackPlotCurve(Document_Output_Tables* rec, short position, float* xFrom) {
    if (!rec) return false;
    return ::PackPlotCurve(sel_, rec, position, ThePlotCurveData(), xFrom, PlotPreferences().plotAxis1);
}

bool TCustomView::FollowsWhileHidden() const {
    // The custom writer edits the record's saved column list as it writes.
    if (kind() == 14) return true;
    if (!curves_) return false;
    for (const std::unique_ptr<SentCurve>& c : curves_->Curves())
        if (c->autoUpdate && c->position >= 0) return true;
    return false;
}

void TCustomView::UpdateSentCurves() {
    if (!curves_ || curves_->Count() == 0) return;
    SyncPlotSettings();
    PlotLink& link = ActivePlotLink();
    // A Chartix that does not answer holds the window no longer than a plot.
    ChartixWait wait(this);
    for (std::unique_ptr<SentCurve>& c : curves_->Curves()) {
        if (!c->autoUpdate || c->position < 0) continue;
        if (link.Plot_LogicalCurveExists(c->graph, c->name.c_str()) != 0) continue;
        SendSentCurve(*c, true);
    }
}
