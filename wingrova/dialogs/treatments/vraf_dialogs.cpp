#include "vraf_dialogs.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <limits>

#include "aktext.h"
#include "dialog_common.h"
#include "run_driver.h"
#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "tessslider.h"

using appkit::Cell;
using appkit::cfmt;
using appkit::Event;
using appkit::IdOk;
using appkit::ReadTypedNumber;
using appkit::ReadTypedWholeNumber;

namespace treatments {

namespace {

constexpr int kHelpVraf = 5555;
constexpr int kMethodGroup = 1, kShapeGroup = 2;

std::string FirstCode(const InRcd& in) { return FieldBytes(in.species[0].code, sizeof in.species[0].code); }

// A slider row inside `box` (or the dialog's grid): label, edit, minimum,
// scroll bar, maximum and unit statics.
void SliderRow(appkit::Dialog& d, QGroupBox* box, int row, int labelId, const std::string& label, int edit, int minId,
               int scroll, int maxId, int unitId, const std::string& unit = "") {
    QLabel* l = d.addStatic(labelId, label, {row, 0, 1, 1, box});
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance("Crown cover retained") + 8);
    d.addEdit(edit, {row, 1, 1, 1, box});
    d.addStatic(minId, "", {row, 2, 1, 1, box});
    d.addScroll(scroll, {row, 3, 1, 1, box});
    d.addStatic(maxId, "", {row, 4, 1, 1, box});
    d.addStatic(unitId, unit, {row, 5, 1, 1, box});
    d.ctl(scroll)->setMinimumWidth(160);
    d.ctl(edit)->setMaximumWidth(d.ctl(edit)->fontMetrics().horizontalAdvance("0000000.0") + 12);
}

}  // namespace

namespace {
// A value written into a slider to the tenth, within the ends it accepts.
std::string Tenths(const TessSlider* s, double v) { return cfmt("%.1f", SliderWithin(s->range(), v)); }
// Writes a stored value (in shown units) into a slider to the tenth; the
// text stands for the value itself while it is left as it is.
void ShowTenths(TessSlider* s, double v) { s->SetText(Tenths(s, v), v); }
// The stand as given, run once on a private copy: its fertiliser and
// genetic-gain responses are those of its inputs now, which the record's
// own tables (of its last run) need not be. None for a record without
// tables (never run), or when memory runs out.
std::unique_ptr<PrivateStandRecord> TrialRun(const Document_Output_Tables& rec) {
    if (!rec.rows) return nullptr;
    auto trial = std::make_unique<PrivateStandRecord>(rec);
    if (!trial->ok()) return nullptr;
    ComputeDocumentTables(SpeciesDbFolder, trial->get(), 0);
    return trial;
}
// A number written with every digit, read back to the same double.
std::string Exact(double v) { return cfmt("%.17g", v); }
// A slider's text for the record: as typed, or the exact value an
// untouched text stands for (no drift from a rounded converted text).
std::string Taken(const TessSlider* s) { return s->Untouched() ? Exact(s->TypedValue()) : s->GetText(); }
}  // namespace

VRAFDialog::VRAFDialog(QWidget* parent, Document_Output_Tables& rec, const VrafEngine* engine)
    : Dialog(parent, 12195, "Variable Retention"),
      rec_(rec),
      in_(rec.input),
      trial_(TrialRun(rec)),
      growth_(trial_ ? trial_->get() : &rec),
      engine_(engine ? *engine : VrafEngineFor(FirstCode(rec.input))),
      u_(VrafUnits::For(Metric != 0)) {
    setHelpContext(kHelpVraf);
    const bool metric = Metric != 0;
    const std::string len = metric ? "m" : "ft", area = metric ? "m2" : "ft2", per = metric ? "ha" : "a";

    QGroupBox* method = addGroup(-1, "Edge length by", {0, 0, 1, 6});
    addRadio(106, "Geometry", kMethodGroup, {0, 0, 1, 1, method});
    addRadio(107, "Formula", kMethodGroup, {0, 1, 1, 1, method});
    addRadio(108, "User Specified", kMethodGroup, {0, 2, 1, 1, method});

    QGroupBox* main = addGroup(-1, "Retention", {1, 0, 1, 6});
    SliderRow(*this, main, 0, -1, "Retained top height", 101, 142, 102, 144, 143, len);
    SliderRow(*this, main, 1, -1, "Crown cover retained", 154, 140, 112, 141, -1, "%");
    addStatic(128, "", {1, 1, 1, 1, main});
    addCheck(123, "Crown cover from basal area", {2, 0, 1, 2, main});
    addButton(124, "Calculate CC % from basal area", {2, 2, 1, 3, main});
    SliderRow(*this, main, 3, -1, "Edge length", 109, 135, 111, 137, 136, len + "/" + per);
    addStatic(153, "", {3, 1, 1, 1, main});

    QGroupBox* shape = addGroup(146, "Group Shape", {2, 0, 1, 6});
    addRadio(157, "Circular", kShapeGroup, {0, 0, 1, 1, shape});
    addRadio(158, "Square", kShapeGroup, {0, 1, 1, 1, shape});
    addRadio(159, "Irregular", kShapeGroup, {0, 2, 1, 1, shape});
    addRadio(182, "Rectangle", kShapeGroup, {0, 3, 1, 1, shape});
    SliderRow(*this, shape, 1, 147, "Group size", 156, 148, 161, 163, 162, area);
    SliderRow(*this, shape, 2, 155, "Length : width", 150, 152, 151, 160, -1);

    addStatic(164, "Split of the retained crown cover or basal area:", {3, 0, 1, 6});
    QGroupBox* agg = addGroup(138, "Aggregated groups", {4, 0, 1, 6});
    addStatic(104, "", {0, 0, 1, 2, agg});
    SliderRow(*this, agg, 1, 114, "Share (%)", 145, 105, 117, 115, -1);
    SliderRow(*this, agg, 2, 118, "Group size", 103, 119, 113, 121, 120, area);
    QGroupBox* disp = addGroup(133, "Dispersed trees", {5, 0, 1, 6});
    addStatic(122, "", {0, 0, 1, 2, disp});
    SliderRow(*this, disp, 1, 126, "Share (%)", 139, 125, 116, 127, -1);
    SliderRow(*this, disp, 2, 130, "Crown area", 129, 132, 149, 134, 131, area);
    addOkCancelHelp();

    // The sliders with their metric ranges in shown units; the values
    // before set-up replaces them.
    height_ = new TessSlider(this, 101, 102, 14.7 * u_.length, 65.4 * u_.length, 14.7 * u_.length, 0.1, 1);
    cover_ = new TessSlider(this, 154, 112, 10.0, 40.0, 10.0, 1.0, 1);
    edge_ = new TessSlider(this, 109, 111, u_.EdgeShown(kVrafEdgeMin), u_.EdgeShown(kVrafEdgeMax),
                           u_.EdgeShown(kVrafEdgeMin), 1.0, 1);
    groupSize_ = new TessSlider(this, 156, 161, 1.0 * u_.area, kVrafSizeMax * u_.area, 1.0 * u_.area, 10.0, 1);
    ratio_ = new TessSlider(this, 150, 151, 1, 9, 2, 1u, 0);
    aggCover_ = new TessSlider(this, 145, 117, 0, 100, 100, 1u, 0);
    aggSize_ = new TessSlider(this, 103, 113, 2.0 * u_.area, kVrafSizeMax * u_.area, 500.0 * u_.area, 1.0, 1);
    dispCover_ = new TessSlider(this, 139, 116, 0, 100, 0, 1u, 0);
    dispArea_ = new TessSlider(this, 129, 149, 1.0 * u_.area, 40.0 * u_.area, 5.0 * u_.area, 1.0, 1);

    for (int id : {106, 107, 108, 157, 158, 159, 182}) on(id, Event::Clicked, [this] { Layout(); });
    for (int id : {101, 154, 109, 156, 150, 145, 103, 139, 129})
        on(id, Event::SliderChanged, [this, id] { SliderChange(id); });
    // A text no slider takes blanks the computed edge at once.
    for (TessSlider* s : {height_, cover_, groupSize_, ratio_, aggCover_, aggSize_, dispCover_, dispArea_})
        connect(s, &TessSlider::unread, this, [this] {
            if (!TessSliderLockFocus && !InputsRead()) setText(153, "");
        });
    on(123, Event::Clicked, [this] { BasalAreaBox(); });
    on(124, Event::Clicked, [this] { Calculate(); });
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        VrafOkFields f;
        f.method = Method();
        f.shape = Shape();
        // The rectangle's ratio is a whole number: 2.5 is refused, never read as 2.
        if (f.method == kVrafGeometry && f.shape == kVrafRectangle &&
            !acceptTyped(150, ReadTypedWholeNumber(ratio_->GetText(), 1, 9), "GROVA Error"))
            return;
        f.groupSize = Taken(groupSize_);
        f.ratio = ratio_->GetText();
        f.dispersedArea = Taken(dispArea_);
        f.aggregateSize = Taken(aggSize_);
        f.dispersedCover = Taken(dispCover_);
        // The computed edge still showing the stored one keeps it; one
        // worked here is stored with every digit it was worked to.
        const double storedEdge = u_.EdgeShown(in_.vraf_edge);
        const std::string shownEdge = text(153);
        f.edgeStatic = shownEdge == cfmt("%.1f", storedEdge) ? Exact(storedEdge)
                       : shownEdge == workedEdgeText_        ? Exact(workedEdge_)
                                                             : shownEdge;
        f.edgeSlider = Taken(edge_);
        // So does the cover worked from basal area while it has not moved
        // since the dialog opened (the same basal area, height and shares).
        const double storedCover = in_.vraf_percent;
        const bool fromBasal = f.method == kVrafFormula && isChecked(123);
        const bool coverMoved = !cover_->Untouched() || cover_->TypedValue() != openedCover_;
        f.cover = fromBasal && !coverMoved ? Exact(storedCover) : Taken(cover_);
        f.height = Taken(height_);
        f.basalAreaBox = isChecked(123);
        VrafWriteRecord(in_, f, u_);
        EndDialog(IdOk);
    });
    SetUp();
}

int VRAFDialog::Method() const {
    switch (checkedRadio(kMethodGroup)) {
        case 106: return kVrafGeometry;
        case 107: return kVrafFormula;
        default: return kVrafUser;
    }
}

int VRAFDialog::Shape() const {
    switch (checkedRadio(kShapeGroup)) {
        case 158: return kVrafSquare;
        case 159: return kVrafIrregular;
        case 182: return kVrafRectangle;
        default: return kVrafCircular;
    }
}

// The number a slider's edit or a figure of the dialog shows, read whole; a
// slider's last accepted value while its text is no number, and 0 for a
// figure the dialog shows blank (no cover worked out yet).
double VRAFDialog::Read(int id) const {
    for (TessSlider* s : findChildren<TessSlider*>())
        if (s->editId() == id) return s->TypedValue();
    const appkit::TypedNumber shown = ReadTypedNumber(text(id));
    return shown.Number().value_or(0.0);  // number-reader: a figure the dialog shows, blank before a cover is worked
}
double VRAFDialog::AdjustedHeight() const { return Vraf_AdjustHt(growth_, static_cast<float>(Read(101) / u_.length)); }
double VRAFDialog::DispersedShare() const { return Read(139) * 0.01; }
double VRAFDialog::Cover() const { return Read(154); }

void VRAFDialog::SetUp() {
    const bool metric = Metric != 0;
    // Bounds of the sliders, in shown units: the ends each accepts (a
    // converted end rounded inward to the tenth).
    const std::pair<TessSlider*, std::pair<int, int>> ends[] = {{height_, {142, 144}},  {cover_, {140, 141}},
                                                                {edge_, {135, 137}},    {groupSize_, {148, 163}},
                                                                {aggSize_, {119, 121}}, {dispArea_, {132, 134}}};
    for (const auto& [slider, ids] : ends) {
        setText(ids.first, cfmt("%.1f", SliderLowest(slider->range())));
        setText(ids.second, cfmt("%.1f", SliderHighest(slider->range())));
    }
    setText(152, cfmt("%.0f", 1.0));
    setText(160, cfmt("%.0f", 9.0));
    setText(105, cfmt("%.0f", 0.0));
    setText(115, cfmt("%.0f", 100.0));
    setText(125, cfmt("%.0f", 0.0));
    setText(127, cfmt("%.0f", 100.0));
    (void)metric;

    ShowTenths(height_, in_.vraf_height * u_.length);
    cover_->SetText(cfmt("%.1f", static_cast<double>(in_.vraf_percent)), in_.vraf_percent);
    ShowTenths(edge_, u_.EdgeShown(in_.vraf_edge));
    setText(153, edge_->GetText());
    setText(128, cfmt("%.1f", static_cast<double>(in_.vraf_percent)));

    setCheck(in_.vraf_calctype == 0 ? 106 : in_.vraf_calctype == 1 ? 107 : 108, true);
    ratio_->SetText("2");
    double size = in_.vraf_clumpsize;
    if (in_.vraf_clumpshape == -1) {
        setCheck(157, true);
        size = VrafDefaultGroupSize(in_.vraf_percent, in_.vraf_edge);
    } else {
        const int shape = in_.vraf_clumpshape;
        setCheck(shape == 1 ? 158 : shape == 2 ? 159 : shape >= 3 ? 182 : 157, true);
        if (shape >= 3) ratio_->SetText(cfmt("%.0f", static_cast<double>(shape - 2)));
    }
    ShowTenths(groupSize_, size * u_.area);

    if (in_.vraf_regr_combo >= 0.0f) {
        ShowTenths(dispArea_, in_.vraf_dispsize * u_.area);
        ShowTenths(aggSize_, in_.vraf_aggsize * u_.area);
        dispCover_->SetText(VrafWholePercent(in_.vraf_regr_combo), in_.vraf_regr_combo);
        aggCover_->SetText(VrafWholePercent(100.0 - in_.vraf_regr_combo));
    } else {
        const double crown = std::min(engine_.formSize(Cover(), AdjustedHeight(), in_.vraf_edge), 40.0);
        ShowTenths(dispArea_, crown * u_.area);
    }
    setCheck(123, in_.vraf_calcba_method != 0);
    setText(104, isChecked(123) ? "Basal area" : "Crown cover");
    setText(122, isChecked(123) ? "Basal area" : "Crown cover");
    Layout(true);
    const bool worked = Method() == kVrafFormula && isChecked(123);
    openedCover_ = worked ? cover_->TypedValue() : std::numeric_limits<double>::quiet_NaN();
}

void VRAFDialog::Layout(bool opening) {
    const int method = Method();
    if (method == kVrafFormula && isChecked(123)) {
        CoverFromBasalArea();
    } else if (!opening && method != kVrafFormula && Read(128) > kVrafCoverCap) {
        setText(128, cfmt("%.1f", kVrafCoverCap));
        cover_->SetText(cfmt("%.1f", kVrafCoverCap));
    }
    const VrafLayout l = VrafLayoutFor(method, isChecked(123), isChecked(182));
    for (const auto& [id, on] : l.shown) show(id, on);
    for (const auto& [id, on] : l.enabled) enable(id, on);
    if (method == kVrafFormula)
        FormulaEdge();
    else if (method == kVrafGeometry)
        GeometryEdge();
}

void VRAFDialog::SliderChange(int id) {
    if (TessSliderLockFocus) return;
    if (id == 139) aggCover_->SetText(VrafWholePercent(100.0 - dispCover_->value()));
    if (id == 145) dispCover_->SetText(VrafWholePercent(100.0 - aggCover_->value()));
    const int method = Method();
    if ((id == 101 || id == 139 || id == 145) && method == kVrafFormula && isChecked(123)) CoverFromBasalArea();
    if (method == kVrafFormula)
        FormulaEdge();
    else if (method == kVrafGeometry)
        GeometryEdge();
}

void VRAFDialog::CoverFromBasalArea() {
    ShowWorkedCover(VrafCoverFromBasalArea(engine_, in_.vraf_basal_area, DispersedShare(), AdjustedHeight()));
}

void VRAFDialog::ShowWorkedCover(double cc) {
    const std::string t = cfmt("%.1f", cc);
    setText(128, t);
    // The box stands for the cover itself, not for the tenth it shows.
    cover_->ShowWorked(t, cc, "worked out from the basal area");
}

bool VRAFDialog::InputsRead() const {
    for (const TessSlider* s : {height_, cover_, groupSize_, ratio_, aggCover_, aggSize_, dispCover_, dispArea_}) {
        const QLineEdit* e = s->edit();
        if (e && e->isVisibleTo(this) && e->isEnabled() && !s->TextAcceptable()) return false;
    }
    return true;
}

void VRAFDialog::ShowEdge(double metricEdge, const char* worked) {
    // No computed edge from a text OK would refuse: blank until it is mended.
    if (!InputsRead()) {
        setText(153, "");
        return;
    }
    workedEdge_ = u_.EdgeShown(metricEdge);
    workedEdgeText_ = cfmt("%.1f", workedEdge_);
    setText(153, workedEdgeText_);
    // The box stands for the worked edge itself: switched to User Specified
    // and left as it is, it keeps every digit, not the tenth it shows.
    edge_->ShowWorked(workedEdgeText_, workedEdge_, worked);
}

void VRAFDialog::GeometryEdge() {
    ShowEdge(VrafGeometryEdge(Read(156) / u_.area, Cover(), Shape(), Read(150)), "worked out by geometry");
}

void VRAFDialog::FormulaEdge() {
    ShowEdge(VrafFormulaEdge(engine_, Cover(), in_.vraf_basal_area, isChecked(123), DispersedShare(), AdjustedHeight(),
                             Read(129) / u_.area, Read(103) / u_.area),
             "worked out by the formula");
}

void VRAFDialog::BasalAreaBox() {
    if (isChecked(123)) {
        setText(128, cover_->GetText());
        Calculate();
    } else {
        // The cover the basal area gave, every digit of it, becomes the
        // crown cover the box holds.
        const double cc = std::min(cover_->TypedValue(), kVrafCoverCap);
        cover_->ShowWorked(cfmt("%.1f", cc), cc, "worked out from the basal area");
        in_.vraf_basal_area = -1.0f;
        FormulaEdge();
    }
    setText(104, isChecked(123) ? "Basal area" : "Crown cover");
    setText(122, isChecked(123) ? "Basal area" : "Crown cover");
    Layout();
}

void VRAFDialog::Calculate() {
    focus(124);
    if (TessSliderLockFocus) return;
    float cc = static_cast<float>(Read(128)), ba = in_.vraf_basal_area;
    VRAFDialogCC calc(this, rec_, &cc, &ba, static_cast<float>(AdjustedHeight()), static_cast<float>(DispersedShare()),
                      &engine_);
    if (calc.Execute() != IdOk) return;
    ShowWorkedCover(cc);
    in_.vraf_basal_area = ba;
    if (Method() == kVrafFormula) FormulaEdge();
}

// --- VRAFDialogCC -----------------------------------------------------------------------

VRAFDialogCC::VRAFDialogCC(QWidget* parent, const Document_Output_Tables& rec, float* cover, float* basalArea,
                           float height, float dispersed, const VrafEngine* engine)
    : Dialog(parent, 12196, "Variable Retention - Crown Cover % Calculation"),
      cover_(cover),
      basalArea_(basalArea),
      adjustedHeight_(height),
      dispersedShare_(dispersed),
      engine_(engine ? *engine : VrafEngineFor(FirstCode(rec.input))) {
    setHelpContext(kHelpVraf);
    const VrafUnits u = VrafUnits::For(Metric != 0);
    f_ = u.area / u.perArea;
    addStatic(-1, "Retained basal area", {0, 0});
    addEdit(101, {0, 1});
    addStatic(102, cfmt("%s/%s", Metric ? "m2" : "ft2", Metric ? "ha" : "a"), {0, 2});
    addStatic(2432, "", {1, 0});
    addScroll(2425, {1, 1});
    addStatic(2433, "", {1, 2});
    addStatic(-1, "Crown area retention (%)", {2, 0});
    addStatic(103, "", {2, 1});
    addOkCancelHelp();
    ctl(2425)->setMinimumWidth(200);

    slider_ = new TessSlider(this, 101, 2425, kVrafBasalAreaMin * f_, kVrafBasalAreaMax * f_, kVrafBasalAreaMin * f_,
                             0.1, 1);
    setText(2432, cfmt("%.1f", SliderLowest(slider_->range())));
    setText(2433, cfmt("%.1f", SliderHighest(slider_->range())));
    setText(103, cfmt("%.1f", static_cast<double>(*cover_)));
    if (*basalArea_ != -1.0f) {
        ShowTenths(slider_, *basalArea_ * f_);
    } else {
        const VrafBasalSearch s = VrafSearchBasalArea(engine_, *cover_, adjustedHeight_, dispersedShare_);
        ShowTenths(slider_, s.basalArea * f_);
        setText(103, cfmt("%.1f", s.cover));
    }
    // No cover from a text OK would refuse: blank until it is mended (a
    // change notice queued before the text went bad finds it so too).
    auto showCover = [this] {
        if (TessSliderLockFocus) return;
        setText(103, slider_->TextAcceptable() ? cfmt("%.1f", CoverOfSlider()) : std::string());
    };
    on(101, Event::SliderChanged, showCover);
    connect(slider_, &TessSlider::unread, this, showCover);
    // A stored basal area left as written keeps it and its cover.
    const bool stored = *basalArea_ != -1.0f;
    on(IdOk, Event::Clicked, [this, stored] {
        if (!TessSliderFocusOk(this)) return;
        if (stored && slider_->Untouched()) {
            EndDialog(IdOk);
            return;
        }
        // The cover worked from the typed basal area, not the tenth shown.
        *cover_ = static_cast<float>(CoverOfSlider());
        *basalArea_ = static_cast<float>(slider_->TypedValue() / f_);
        EndDialog(IdOk);
    });
}

double VRAFDialogCC::CoverOfSlider() const {
    return VrafCoverFromBasalArea(engine_, slider_->TypedValue() / f_, dispersedShare_, adjustedHeight_);
}

}  // namespace treatments
