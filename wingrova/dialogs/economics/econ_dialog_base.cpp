// The editors' common conventions and the main dialog.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "aktext.h"
#include "akui.h"
#include "econ_dialogs.h"
#include "tessslider.h"

using namespace appkit;

// A function-local static gives one table of editors for the whole program. It is created on first
// use, and its entries stay empty until something binds them.
EconomicsSubEditors& EconSubEditors() {
    static EconomicsSubEditors editors;
    return editors;
}

// A volume unit: the static `id` ("/m" or "/ft", or a figure) and the
// raised "3" of the exponent close beside it, in one cell.
QLabel* AddVolumeUnit(Dialog& d, int id, const std::string& stem, Cell at, int figureId, int cubeId, bool cubed) {
    // The box is parented to the dialog and both labels to the box. Zero margins and spacing keep
    // the exponent right against the unit.
    auto* box = new QWidget(&d);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A figureId of 0 means no figure label. Otherwise the figure comes first, 4 pixels before the
    // unit.
    if (figureId) {
        auto* figure = new QLabel(box);
        d.registerControl(figureId, figure);
        row->addWidget(figure);
        row->addSpacing(4);
    }
    auto* unit = new QLabel(QString::fromStdString(stem), box);
    d.registerControl(id, unit);
    // The exponent label is always created, empty when not cubed. It is registered only when
    // cubeId is non-zero. Rich text is needed for the superscript.
    auto* cube = new QLabel(cubed ? "<sup>3</sup>" : "", box);
    cube->setTextFormat(Qt::RichText);
    if (cubeId) d.registerControl(cubeId, cube);
    row->addWidget(unit);
    row->addWidget(cube);
    row->addStretch(1);
    // With at.in set, the box goes into that group box's grid layout; otherwise it goes into the
    // dialog's own grid.
    QGridLayout* g = at.in ? qobject_cast<QGridLayout*>(at.in->layout()) : d.grid();
    g->addWidget(box, at.row, at.col, at.rowSpan, at.colSpan);
    // Returns the unit label, not the box that holds it.
    return unit;
}

// --- EconDialog ---------------------------------------------------------------------------

EconDialog::EconDialog(QWidget* parent, int resourceId, const std::string& caption, int helpContext)
    : Dialog(parent, resourceId, caption), u_(CurrentEconUnits()) {
    setHelpContext(helpContext);
    on(IdOk, Event::Clicked, [this] {
        // If the focus check fails, the dialog stays open. ReadTexts runs before ReadFields so
        // that a refused text stops OK before any field is stored.
        if (!TessSliderFocusOk(this) || !ReadTexts()) return;
        ReadFields();
        EndDialog(IdOk);
    });
    on(IdUseDefaults, Event::Clicked, [this] {
        // Defaults changes only the working copy. writingDefaults_ is set only around WriteFields,
        // so setSliderText marks those values as defaults and later writes do not.
        Defaults();
        writingDefaults_ = true;
        WriteFields();
        writingDefaults_ = false;
    });
}

// Defined here, where TessSlider is complete, because the header only forward-declares it and
// sliders_ must delete its objects.
EconDialog::~EconDialog() = default;

TessSlider* EconDialog::AddSlider(int editId, int scrollId, const std::string& label, int unitId,
                                  const std::string& unit, bool isInt, double min, double max, double step,
                                  unsigned decimals, Cell at, int labelId) {
    // The row is given (a slider takes four cells of it).
    const Cell c = at;
    const int col = c.col;
    addStatic(labelId, label, {c.row, col, 1, 1, c.in});
    QLineEdit* e = addEdit(editId, {c.row, col + 1, 1, 1, c.in});
    e->setMinimumWidth(80);
    e->setMaximumWidth(110);
    QScrollBar* s = addScroll(scrollId, {c.row, col + 2, 1, 1, c.in});
    s->setMinimumWidth(120);
    addStatic(unitId, unit, {c.row, col + 3, 1, 1, c.in});
    return BindSlider(editId, scrollId, isInt, min, max, step, decimals);
}

TessSlider* EconDialog::BindSlider(int editId, int scrollId, bool isInt, double min, double max, double step,
                                   unsigned decimals) {
    std::unique_ptr<TessSlider> ts;
    // For integer sliders, min, max and step are truncated to int, so a fractional step would
    // become 0. Both kinds start at min.
    if (isInt)
        ts = std::make_unique<TessSlider>(this, editId, scrollId, static_cast<int>(min), static_cast<int>(max),
                                          static_cast<int>(min), static_cast<unsigned>(step), decimals);
    else
        ts = std::make_unique<TessSlider>(this, editId, scrollId, min, max, min, step, decimals);
    // Accepted changes reach SliderChanged, except while TessSliderLockFocus is set.
    on(editId, Event::SliderChanged, [this, editId] {
        if (!TessSliderLockFocus) SliderChanged(editId);
    });
    // A text the slider does not take changes the figures too: they go blank.
    connect(ts.get(), &TessSlider::unread, this, [this](int id) {
        if (!TessSliderLockFocus) SliderChanged(id);
    });
    // The vector owns every slider. The returned pointer stays valid when the vector grows,
    // because only the unique_ptr moves.
    sliders_.push_back(std::move(ts));
    return sliders_.back().get();
}

// Linear search by edit id that returns the first match. Ids without a slider give null, and
// callers treat that as a no-op.
TessSlider* EconDialog::slider(int editId) const {
    for (const auto& s : sliders_)
        if (s->editId() == editId) return s.get();
    return nullptr;
}

double EconDialog::sliderValue(int editId) const {
    TessSlider* s = slider(editId);
    // An id with no slider reads as 0.0.
    return s ? s->TypedValue() : 0.0;
}

bool EconDialog::slidersTaken(std::initializer_list<int> editIds) const {
    for (int id : editIds) {
        TessSlider* s = slider(id);
        QLineEdit* e = s ? s->edit() : nullptr;
        // Missing, hidden or disabled boxes are skipped. isVisibleTo(this) judges visibility
        // relative to the dialog, so it also works before the dialog is shown. An empty list
        // answers true.
        if (!e || !e->isVisibleTo(this) || !e->isEnabled()) continue;
        if (!s->TextAcceptable()) return false;
    }
    return true;
}

void EconDialog::ReadAmounts(std::initializer_list<int> editIds) {
    // Ids without a slider are ignored.
    for (int id : editIds)
        if (TessSlider* s = slider(id)) s->ReadAmounts(true);
}

bool EconDialog::ReadOtherTreatmentName(int id, EconomicSpecs& es) {
    const std::string stored = OtherTreatmentName(es);
    // The stored name is passed alongside the limit, and an empty result means the text was
    // refused.
    const std::optional<appkit::Cp1252Text> name = acceptedCp1252(id, "the stand file", kOtherTreatmentNameLimit,
                                                                  "GROVA Error", &stored);
    if (!name) return false;
    const std::string why = SetOtherTreatmentName(es, *name);
    // SetOtherTreatmentName answers an empty string on success. Otherwise its reason is shown and
    // the focus goes back to the edit.
    if (why.empty()) return true;
    MessageBox(this, why, "GROVA Error", Icon::Error, Buttons::Ok);
    focus(id);
    return false;
}

void EconDialog::setSliderText(int editId, const std::string& text) {
    if (TessSlider* s = slider(editId)) s->SetText(text);
}

void EconDialog::setSliderText(int editId, const std::string& text, double stands) {
    if (TessSlider* s = slider(editId)) {
        // During Use Defaults the value is shown with a note calling it the default. Otherwise it
        // is written as standing for the stored value.
        if (writingDefaults_)
            s->ShowWorked(text, stands, "the default");
        else
            s->SetText(text, stands);
    }
}

bool EconDialog::sliderUntouched(int editId) const {
    const TessSlider* s = slider(editId);
    // A missing slider counts as untouched, so takeSlider leaves its field alone.
    return !s || s->Untouched();
}

void EconDialog::takeSlider(int editId, float& field, double factor) const {
    TessSlider* s = slider(editId);
    // An untouched slider leaves the field exactly as stored. Otherwise the field gets the typed
    // value times factor, narrowed to float.
    if (!s || s->Untouched()) return;
    field = static_cast<float>(s->TypedValue() * factor);
}

// --- MainDialog -----------------------------------------------------------------------------

namespace {

// Places the group box for one editor button in the main grid at row and col.
struct ButtonGroup {
    int id;
    const char* title;
    int row, col;
};

// The summaries of discounting and prices are long: they take a whole row.
constexpr ButtonGroup kGroups[] = {
    {IdEconDiscount, "Discount Assumptions", 0, 0},
    {IdEconPrices, "Prices and Market Analysis", 1, 0},
    {IdEconSilv, "Silviculture Costs", 2, 0},
    {IdEconTruck, "Tree-To-Truck", 2, 1},
    {IdEconHaul, "Haul Costs", 3, 0},
    {IdEconMilling, "Milling Costs", 3, 1},
    {IdEconRoad, "Road Development", 4, 0},
    {IdEconOther, "Other Costs", 4, 1},
};

// Maps button ids to their entries in EconSubEditors(). Any other id, IdEconFinance included,
// falls through to finance.
EconSubEditor& EditorOf(int id) {
    EconomicsSubEditors& e = EconSubEditors();
    switch (id) {
        case IdEconDiscount: return e.discount;
        case IdEconSilv: return e.silviculture;
        case IdEconTruck: return e.treeToTruck;
        case IdEconHaul: return e.haul;
        case IdEconOther: return e.other;
        case IdEconRoad: return e.road;
        case IdEconMilling: return e.milling;
        case IdEconPrices: return e.prices;
        default: return e.finance;
    }
}

// The buttons whose editors may change the geography copy it back.
bool KeepsGeography(int id) {
    // Discount, milling, prices and finance get a geography copy that is not copied back.
    return id == IdEconSilv || id == IdEconTruck || id == IdEconHaul || id == IdEconOther || id == IdEconRoad;
}

}  // namespace

MainDialog::MainDialog(QWidget* parent, EconomicSpecs* econ, SiteGeography* geo, bool mandatory,
                       Document_Output_Tables* rec)
    : Dialog(parent, 11030, "Economic Specifications"),
      es_(econ),
      geo_(geo),
      mandatory_(mandatory),
      rec_(rec),
      u_(CurrentEconUnits()) {
    setHelpContext(30157);
    for (const ButtonGroup& g : kGroups) {
        // The discount and prices groups span two columns and get wider buttons.
        const bool wide = g.id == IdEconDiscount || g.id == IdEconPrices;
        QGroupBox* box = addGroup(-1, g.title, {g.row, g.col, 1, wide ? 2 : 1});
        QPushButton* b = addButton(g.id, "", {0, 0, 1, 1, box});
        b->setMinimumWidth(wide ? 560 : 260);
        // The id is captured by value, so each button runs its own editor.
        on(g.id, Event::Clicked, [this, id = g.id] { RunEditor(id); });
    }
    QGroupBox* type = addGroup(-1, "Analysis Type", {5, 0});
    addRadio(IdEconEconomic, "Economic", 1, {0, 0, 1, 1, type});
    addRadio(IdEconFinancial, "Financial", 1, {0, 1, 1, 1, type});
    addButton(IdEconFinance, "", {1, 0, 1, 2, type});
    on(IdEconFinance, Event::Clicked, [this] { RunEditor(IdEconFinance); });
    QGroupBox* out = addGroup(-1, "Output", {5, 1});
    addCheck(IdEconSensitivity, "Sensitivity Analysis", {0, 0, 1, 1, out});
    addCheck(IdEconSpecs, "Economic Specifications", {1, 0, 1, 1, out});
    addCheck(IdEconSummaries, "Analysis Summaries", {2, 0, 1, 1, out});
    // The summaries box is hidden, yet OK still stores its state.
    show(IdEconSummaries, false);
    addOkCancelHelp();

    // Set-up.
    WriteSummaries();
    setCheck(IdEconSensitivity, es_->sensitivity != 0);
    setCheck(IdEconFinancial, es_->financial != 0);
    // The two analysis radios are set as opposites of the same flag.
    setCheck(IdEconEconomic, es_->financial == 0);
    show(IdEconSpecs, true);
    setCheck(IdEconSpecs, rec_->econ_user_input != 0);
    setCheck(IdEconSummaries, es_->summaries != 0);
    EnableButtons();
    // A mandatory dialog disables Cancel. The handlers below also ignore Cancel and Close in that
    // case.
    enable(IdCancel, !mandatory_);

    on(IdEconFinancial, Event::Clicked, [this] {
        // Each radio clears the other by hand and then re-evaluates the finance button.
        setCheck(IdEconEconomic, !isChecked(IdEconFinancial));
        EnableButtons();
    });
    on(IdEconEconomic, Event::Clicked, [this] {
        setCheck(IdEconFinancial, !isChecked(IdEconEconomic));
        EnableButtons();
    });
    on(IdOk, Event::Clicked, [this] {
        // The editors' changes were already copied into es_ on their own OK. Here only the flags
        // of this dialog are stored.
        es_->sensitivity = isChecked(IdEconSensitivity) ? 1 : 0;
        es_->financial = isChecked(IdEconFinancial) ? 1 : 0;
        rec_->econ_user_input = isChecked(IdEconSpecs) ? 1 : 0;
        es_->summaries = isChecked(IdEconSummaries) ? 1 : 0;
        EndDialog(IdOk);
    });
    // Esc and the Cancel button; a mandatory dialog is left only with OK.
    on(IdCancel, Event::Clicked, [this] {
        if (!mandatory_) EndDialog(IdCancel);
    });
    on(0, Event::Close, [this] {
        if (!mandatory_) EndDialog(IdCancel);
    });
}

void MainDialog::EnableButtons() {
    // Each group button is enabled when its editor is bound. Milling then also needs use_lumber,
    // and finance needs the Financial analysis type.
    for (const ButtonGroup& g : kGroups) enable(g.id, static_cast<bool>(EditorOf(g.id)));
    enable(IdEconMilling, static_cast<bool>(EditorOf(IdEconMilling)) && es_->use_lumber);
    enable(IdEconFinance, static_cast<bool>(EditorOf(IdEconFinance)) && isChecked(IdEconFinancial));
}

void MainDialog::WriteSummaries() {
    // Prices comes after discount, so when use_range is set, Refresh(IdEconPrices) rewrites the
    // discount summary last.
    for (int id : {IdEconDiscount, IdEconSilv, IdEconOther, IdEconMilling, IdEconPrices, IdEconFinance, IdEconRoad,
                   IdEconTruck, IdEconHaul})
        Refresh(id);
}

void MainDialog::Refresh(int id) {
    const InRcd& in = rec_->input;
    switch (id) {
        case IdEconDiscount: setText(id, DiscountSummary(*es_, in)); break;
        case IdEconSilv: setText(id, SilvicultureSummary(*es_, in, u_)); break;
        case IdEconTruck: setText(id, TreeToTruckSummary(*es_, u_)); break;
        case IdEconHaul: setText(id, HaulSummary(*es_, u_)); break;
        case IdEconOther: setText(id, OtherSummary(*es_, *rec_, u_)); break;
        case IdEconRoad: setText(id, RoadSummary(*es_, u_)); break;
        case IdEconMilling: setText(id, MillingSummary(*es_)); break;
        case IdEconFinance: setText(id, FinanceSummary(*es_)); break;
        case IdEconPrices:
            setText(id, MarketSummary(*es_, in, u_));
            // The price part of the discount summary names the product.
            if (es_->use_range) Refresh(IdEconDiscount);
            break;
        default: break;
    }
}

void MainDialog::RunEditor(int id) {
    EconSubEditor& editor = EditorOf(id);
    if (!editor) return;
    bool anyImproved = false;
    // Scans the species, stopping once one has a non-zero ti_species flag.
    for (int i = 0; i < EconSpeciesCount(*es_); ++i) anyImproved = anyImproved || es_->ti_species[i].flag != 0;
    // A non-zero CTrt counts as a commercial thinning.
    const bool hasCt = rec_->input.CTrt != 0.0f;
    // The editor runs on fresh copies. KeepsGeography decides whether the geography copy comes
    // back on OK along with the specs.
    const int result = RunOnCopies(*es_, geo_, KeepsGeography(id), [&](EconomicSpecs& e, SiteGeography& g) {
        EconEditorArgs args{this, e, g, *rec_, anyImproved, hasCt};
        return editor(args);
    });
    // A summary is rewritten only when its editor ended with OK.
    if (result == IdOk) Refresh(id);
    if (id == IdEconPrices) {
        // The product may have changed: the milling summary and button follow, on OK and on Cancel.
        Refresh(IdEconMilling);
        EnableButtons();
    }
}
