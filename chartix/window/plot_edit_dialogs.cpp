#include "plot_edit_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "aksystem.h"
#include "aktext.h"
#include "akui.h"
#include "tessslider.h"

using namespace appkit;
using namespace plotdlg;

namespace {

std::string Shown(const PlotText& t) { return t ? cp1252ToUtf8(*t) : std::string(); }

// Help and F1 of a dialog answer with its context.
void BindHelp(Dialog& d, int context) {
    d.setHelpContext(context);
    d.on(kCmHelpF1, Event::Clicked, [context] { ShowHelp(context); });
}

constexpr double kRangeMin = -999999, kRangeMax = 999999, kRangeStep = 100;
constexpr double kStepMax = 250000, kStepStep = 10;

// The least step an axis of `decimals` shows (1, 0.1, ...), on the X axis
// 1 at least, as the axes' check asks: a step of 0 is refused as typed.
double LeastStep(bool xAxis, int decimals) { return xAxis ? 1.0 : 1.0 / std::pow(10.0, decimals); }

// A note shown beside a plain box of a group (a value it keeps but could
// not take typed): the box and the note share the box's cell.
QLabel* AddNoteBeside(QGroupBox* group, QLineEdit* edit, int id) {
    auto* holder = new QWidget(group);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    delete group->layout()->replaceWidget(edit, holder);
    // The box keeps room for its text beside the note.
    edit->setMinimumWidth(
        std::max(edit->minimumWidth(), edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"))));
    row->addWidget(edit, 1);
    auto* note = new QLabel(holder);
    note->setObjectName(QStringLiteral("note%1").arg(id));
    note->hide();
    row->addWidget(note);
    return note;
}

}  // namespace

// --- title and axes -------------------------------------------------------------

PlotPropertiesDialog::PlotPropertiesDialog(QWidget* parent, Plot& plot, PlotAxisBlock& axes)
    : Dialog(parent, 12000, "Title and Axes Options"), plot_(plot), axes_(axes) {
    QLabel* titleLabel = addStatic(-1, "&Title", {0, 0});
    QLineEdit* title = addEdit(IdTitle, {0, 1});
    titleLabel->setBuddy(title);
    // The box holds any title whole, one from a file or packet as one typed
    // or pasted: OK counts its limit in characters and refuses a title past
    // it with the reason.
    holdWholeText(IdTitle);
    title->setMinimumWidth(320);

    struct GroupIds {
        const char* caption;
        int from, fromBar, to, toBar, step, stepBar, join, showJoin, decimals;
        const char* joinText;
        double fromV, toV, stepV, joinV;
        int decimalsV, joinDecimals;
        bool showJoinV;
    };
    const GroupIds groups[2] = {
        {"&Y-Axis", IdYFrom, IdYFromBar, IdYTo, IdYToBar, IdYStep, IdYStepBar, IdYJoin, IdYShowJoin, IdYDecimals,
         "Join X-Axis at X=", axes.yFrom, axes.yTo, axes.yStep, axes.yAxisAtX, axes.yDecimals, axes.xDecimals,
         axes.yShowJoinLabel != 0},
        {"&X-Axis", IdXFrom, IdXFromBar, IdXTo, IdXToBar, IdXStep, IdXStepBar, IdXJoin, IdXShowJoin, IdXDecimals,
         "Join Y-Axis at Y=", axes.xFrom, axes.xTo, axes.xStep, axes.xAxisAtY, axes.xDecimals, axes.yDecimals,
         axes.xShowJoinLabel != 0},
    };
    AxisSliders* sliders[2] = {&y_, &x_};
    for (int g = 0; g < 2; ++g) {
        const GroupIds& ids = groups[g];
        QGroupBox* box = addGroup(-1, ids.caption, {1 + g, 0, 1, 2});
        const std::pair<const char*, int> rows[3] = {{"From:", ids.from}, {"To:", ids.to}, {"Step:", ids.step}};
        const int bars[3] = {ids.fromBar, ids.toBar, ids.stepBar};
        for (int r = 0; r < 3; ++r) {
            addStatic(-1, rows[r].first, {r, 0, 1, 1, box});
            addEdit(rows[r].second, {r, 1, 1, 1, box});
            addScroll(bars[r], {r, 2, 1, 2, box})->setMinimumWidth(160);
        }
        addStatic(-1, ids.joinText, {3, 0, 1, 1, box});
        notes_[ids.join] = AddNoteBeside(box, addEdit(ids.join, {3, 1, 1, 1, box}), ids.join);
        addCheck(ids.showJoin, "Show Label at Join:", {3, 2, 1, 2, box})->setLayoutDirection(Qt::RightToLeft);
        addStatic(-1, "Decimals of precision:", {4, 0, 1, 1, box});
        notes_[ids.decimals] = AddNoteBeside(box, addEdit(ids.decimals, {4, 1, 1, 1, box}), ids.decimals);

        const unsigned d = static_cast<unsigned>(std::clamp(ids.decimalsV, 0, kMaxDecimals));
        AxisSliders& s = *sliders[g];
        s.from = new TessSlider(this, ids.from, ids.fromBar, kRangeMin, kRangeMax, ids.fromV, kRangeStep, d);
        s.to = new TessSlider(this, ids.to, ids.toBar, kRangeMin, kRangeMax, ids.toV, kRangeStep, d);
        s.step = new TessSlider(this, ids.step, ids.stepBar, LeastStep(g == 1, d), kStepMax, ids.stepV, kStepStep, d);
        s.decimalsId = ids.decimals;
        s.decimals = static_cast<int>(d);
        s.name = g == 1 ? "X-Axis" : "Y-Axis";
        // Each join field holds a value of the other axis.
        s.joinId = g == 1 ? IdYJoin : IdXJoin;
        for (TessSlider* slider : {s.from, s.to, s.step})
            slider->DecimalsHint("For more, raise the axis's \"Decimals of precision\" first.");
        setCheck(ids.showJoin, ids.showJoinV);
        ShowJoin(ids.join, ids.joinV, ids.joinDecimals);
        ShowDecimals(ids.decimals, ids.decimalsV);
    }
    // textEdited comes of the user's keys, pastes and deletions only, never
    // of the program's setText: only those make a plain box read as typed.
    for (int id : {IdYJoin, IdXJoin, IdYDecimals, IdXDecimals})
        connect(ctl<QLineEdit>(id), &QLineEdit::textEdited, this, [this, id] {
            entries_[id].MarkEdited();
            SetNote(id, std::string());
        });
    setText(IdTitle, Shown(plot.title));
    addOkCancelHelp();

    ApplyDecimals(x_);
    ApplyDecimals(y_);
    on(IdXDecimals, Event::KillFocus, [this] { ApplyDecimals(x_); });
    on(IdYDecimals, Event::KillFocus, [this] { ApplyDecimals(y_); });
    on(IdOk, Event::Clicked, [this] { Ok(); });
    BindHelp(*this, kHelpProperties);
}

void PlotPropertiesDialog::ApplyDecimals(AxisSliders& axis) {
    // A decimals text that is no count in range changes nothing; OK
    // refuses it. Texts that are no number are left for OK to refuse too.
    const std::optional<double> decimals = ReadDecimalsEntry(entries_[axis.decimalsId], text(axis.decimalsId)).Number();
    if (!decimals) return;
    // A stored count beyond what the boxes can show is kept, and shown with
    // the nearest they can.
    const int d = static_cast<int>(std::clamp(*decimals, 0.0, static_cast<double>(kMaxDecimals)));
    axis.decimals = d;
    const std::pair<TessSlider*, double> sliders[3] = {
        {axis.from, kRangeStep}, {axis.to, kRangeStep}, {axis.step, kStepStep}};
    for (const auto& [slider, userStep] : sliders) {
        double v = 0.0;
        if (!SliderReadText(slider->GetText(), v)) continue;
        v = slider->TypedValue();
        const bool untouched = slider->Untouched();
        const double least = slider == axis.step ? LeastStep(&axis == &x_, d) : slider->range().minimum;
        slider->ResetSlider(least, slider->range().maximum, v, userStep, static_cast<unsigned>(d));
        // A plot value not yet edited stays the plot's, to the last bit.
        if (untouched)
            slider->SetText(FormatFixed(v, d), v);
        else
            slider->SetText(FormatFixed(v, d));
    }
    const ShownEntry& join = entries_[axis.joinId];
    const std::string typed = text(axis.joinId);
    if (join.Untouched(typed)) {
        ShowJoin(axis.joinId, join.Value(), d);
        return;
    }
    // A typed join is written again with the new decimals, as the sliders
    // are; the text written then stands for the number it shows.
    const std::optional<double> read = ReadNumber(typed).Number();
    if (!read) return;
    const std::string written = FormatFixed(*read, d);
    // What FormatFixed wrote reads back, but for a number it cannot write.
    if (const std::optional<double> shown = ReadNumber(written).Number()) ShowJoin(axis.joinId, *shown, d);
}

void PlotPropertiesDialog::ShowJoin(int id, double value, int decimals) {
    const std::string t = FormatFixed(value, decimals);
    setText(id, t);
    entries_[id].Show(t, value);
    // The join of the Y group holds an X value, that of the X group a Y value.
    const bool xValue = id == IdYJoin;
    SetNote(id,
            JoinNote(entries_[id], t, decimals, xValue ? axes_.xFrom : axes_.yFrom, xValue ? axes_.xTo : axes_.yTo));
}

void PlotPropertiesDialog::ShowDecimals(int id, int decimals) {
    const std::string t = cfmt("%d", decimals);
    setText(id, t);
    entries_[id].Show(t, decimals);
    SetNote(id, DecimalsNote(entries_[id], t));
}

void PlotPropertiesDialog::SetNote(int id, const std::string& note) {
    const auto it = notes_.find(id);
    if (it == notes_.end() || !it->second) return;
    it->second->setText(QString::fromStdString(note));
    it->second->setVisible(!note.empty());
}

bool PlotPropertiesDialog::ReadJoin(const AxisSliders& axis, double& value) {
    const std::optional<double> read = acceptedNumber(
        axis.joinId, ReadJoinEntry(entries_[axis.joinId], text(axis.joinId), axis.decimals, axis.name), kErrorCaption);
    if (!read) return false;
    value = *read;
    return true;
}

bool PlotPropertiesDialog::JoinKept(const AxisSliders& axis, double from, double to) {
    const bool xAxis = &axis == &x_;
    const bool rangeKept = from == (xAxis ? axes_.xFrom : axes_.yFrom) && to == (xAxis ? axes_.xTo : axes_.yTo);
    return rangeKept && entries_[axis.joinId].Untouched(text(axis.joinId));
}

void PlotPropertiesDialog::Ok() {
    if (!TessSliderFocusOk(this)) return;
    const std::string stored = plot_.title.value_or(std::string());
    const std::optional<Cp1252Text> title = acceptedCp1252(IdTitle, "the plot file", kTitleLimit, kErrorCaption,
                                                           &stored);
    if (!title) return;
    AxesEntry e;
    // The sliders' texts are numbers once TessSliderFocusOk passed; the
    // join and decimals entries are read here, each refused in a box.
    e.xFrom = x_.from->TypedValue();
    e.xTo = x_.to->TypedValue();
    e.yFrom = y_.from->TypedValue();
    e.yTo = y_.to->TypedValue();
    e.xStep = x_.step->TypedValue();
    e.yStep = y_.step->TypedValue();
    if (!ReadJoin(x_, e.yAxisAtX) || !ReadJoin(y_, e.xAxisAtY)) return;
    const std::optional<double> yDecimals = acceptedNumber(
        IdYDecimals, ReadDecimalsEntry(entries_[IdYDecimals], text(IdYDecimals)), kErrorCaption);
    if (!yDecimals) return;
    const std::optional<double> xDecimals = acceptedNumber(
        IdXDecimals, ReadDecimalsEntry(entries_[IdXDecimals], text(IdXDecimals)), kErrorCaption);
    if (!xDecimals) return;
    const AxesCheck check = CheckAxesEntry(e);
    if (check.failed) {
        MessageBox(this, check.message, kErrorCaption, Icon::Error, Buttons::Ok);
        return;
    }
    ClampJoinsNotKept(e, JoinKept(x_, e.xFrom, e.xTo), JoinKept(y_, e.yFrom, e.yTo));
    axes_.xFrom = e.xFrom;
    axes_.xTo = e.xTo;
    axes_.xStep = e.xStep;
    axes_.yFrom = e.yFrom;
    axes_.yTo = e.yTo;
    axes_.yStep = e.yStep;
    axes_.xAxisAtY = e.xAxisAtY;
    axes_.yAxisAtX = e.yAxisAtX;
    axes_.xShowJoinLabel = isChecked(IdXShowJoin) ? 1 : 0;
    axes_.yShowJoinLabel = isChecked(IdYShowJoin) ? 1 : 0;
    axes_.xDecimals = static_cast<int16_t>(*xDecimals);
    axes_.yDecimals = static_cast<int16_t>(*yDecimals);
    plot_.SetTitle(title->bytes());
    EndDialog(IdOk);
}

// --- one curve ----------------------------------------------------------------------

CurveDialog::CurveDialog(QWidget* parent, Plot& plot, uint64_t curveId)
    : Dialog(parent, 12024, "Curve Properties"), plot_(plot), id_(curveId) {
    QGroupBox* name = addGroup(-1, "&Name of curve", {0, 0, 1, 2});
    QLineEdit* curveName = addEdit(IdCurveTitle, {0, 0, 1, 1, name});
    curveName->setMinimumWidth(280);
    // The box holds any name whole, one from a file as one typed or pasted:
    // OK counts its limit in characters and refuses a name past it with the
    // reason.
    holdWholeText(IdCurveTitle);
    addCheck(IdDisplay, "&Display Curve", {1, 0});
    QGroupBox* style = addGroup(-1, "Style", {1, 1});
    addRadio(IdLine, "&Line", 1, {0, 0, 1, 1, style});
    addRadio(IdBar, "&Bar", 1, {1, 0, 1, 1, style});
    addRadio(IdPoint, "&Point", 1, {2, 0, 1, 1, style});
    addOkCancelHelp();
    if (const PlotCurve* c = FindCurveById(plot_, id_)) {
        setText(IdCurveTitle, Shown(c->title));
        setCheck(IdDisplay, StyleDisplayed(c->style));
        if (int radio = StyleRadio(c->style)) setCheck(radio, true);
    }
    on(IdOk, Event::Clicked, [this] { Ok(); });
    BindHelp(*this, kHelpCurves);
}

void CurveDialog::Ok() {
    if (PlotCurve* c = FindCurveById(plot_, id_)) {
        const std::string stored = c->title.value_or(std::string());
        const std::optional<Cp1252Text> title = acceptedCp1252(IdCurveTitle, "the plot file", kCurveTitleLimit,
                                                               kErrorCaption, &stored);
        if (!title) return;
        c->style = StyleFromEntry(c->style, isChecked(IdDisplay), checkedRadio(1));
        c->title = title->bytes();
    }
    EndDialog(IdOk);
}

// --- the curve list --------------------------------------------------------------------

DrawOrderDialog::DrawOrderDialog(QWidget* parent, Plot& plot)
    : Dialog(parent, 12018, "Curve List Options"), plot_(plot), state_(DrawOrderIds(plot)) {
    QLabel* listLabel = addStatic(-1, "Curve &List:", {0, 0});
    QListWidget* list = addList(IdCurveList, false, {1, 0, 5, 1});
    listLabel->setBuddy(list);
    list->setMinimumSize(280, 150);
    addButton(IdUp, "&Up", {1, 1});
    addButton(IdDown, "&Down", {2, 1});
    addButton(IdDelete, "&Delete", {3, 1});
    addButton(IdCurveProperties, "Curve &Properties...", {4, 1});
    addOkCancelHelp();
    Refill(-1);
    on(IdCurveList, Event::SelChange, [this] { UpdateButtons(); });
    on(IdUp, Event::Clicked, [this] { Refill(state_.Up(selIndex(IdCurveList))); });
    on(IdDown, Event::Clicked, [this] { Refill(state_.Down(selIndex(IdCurveList))); });
    on(IdDelete, Event::Clicked, [this] { Refill(state_.Delete(selIndex(IdCurveList))); });
    on(IdCurveProperties, Event::Clicked, [this] { CurveProperties(); });
    on(IdOk, Event::Clicked, [this] {
        ApplyCurveList(plot_, state_);
        EndDialog(IdOk);
    });
    BindHelp(*this, kHelpCurves);
}

void DrawOrderDialog::Refill(int select) {
    clearList(IdCurveList);
    for (uint64_t id : state_.Listed()) {
        if (const PlotCurve* c = FindCurveById(plot_, id)) titles_[id] = Shown(c->title);
        addString(IdCurveList, titles_[id]);
    }
    setSelIndex(IdCurveList, select);
    UpdateButtons();
}

void DrawOrderDialog::UpdateButtons() {
    const CurveListState::Buttons b = state_.Enabling(selIndex(IdCurveList));
    enable(IdUp, b.up);
    enable(IdDown, b.down);
    enable(IdDelete, b.del);
    enable(IdCurveProperties, b.properties);
}

void DrawOrderDialog::CurveProperties() {
    const int s = selIndex(IdCurveList);
    if (!state_.Enabling(s).properties) return;
    const uint64_t id = state_.Listed()[s];
    if (!FindCurveById(plot_, id)) return;
    CurveDialog dlg(this, plot_, id);
    if (dlg.Execute() == IdOk) Refill(s);
}
