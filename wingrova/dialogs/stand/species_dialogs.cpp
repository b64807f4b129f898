/*
 * Runs the stand's species dialogs, with all editing done on copies until OK. AddSpeciesDialog
 * lists database species, filtered by region or showing all, and can ask SpeciesNameDialog for a
 * new name when the chosen name is already taken. The composition, options and stock dialogs each
 * edit one SPECIES_DESC and write it only on OK. SpeciesInfoDialog shows SpeciesListModel as eight
 * parallel lists, one per column, that share one selection. It acts as the model's SpeciesSteps,
 * opening the sub-dialogs the model asks for. It also swaps the active Vexlor engine to a working
 * copy, restoring the document's engine on close or committing to it on OK.
 */
#include "species_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "akdialog.h"
#include "aktext.h"
#include "akui.h"
#include "fert_dialogs.h"
#include "gain_dwb_dialogs.h"
#include "oaf_dialogs.h"
#include "siteindex_dialogs.h"
#include "specbase.h"
#include "standsim.h"
#include "tessslider.h"
#include "units.h"
#include "vexlor.h"

using namespace appkit;

namespace {

// Turns a fixed-size record field into display text: the field's bytes up to its limit, converted
// from Windows-1252 to UTF-8.
std::string Shown(const char* field, size_t size) { return cp1252ToUtf8(FieldString(field, size)); }

// The characters a species name keeps: the record's Identity field with the
// NUL after them that the stand file's reader asks for.
constexpr size_t kSpeciesNameLimit = sizeof SPECIES_DESC::Identity - 1;

// The role of a list entry's data that holds the database's bytes of the
// text it shows.
constexpr int kDatabaseBytes = Qt::UserRole;

// The planting stock's greatest height, 100 cm.
constexpr double kStockHeightTopCm = 100.0;

}  // namespace

// A function-local static, so the last radio choice carries over to the next add dialog for the
// rest of the run; Fill writes it on every switch.
bool& AllSpeciesChoice() {
    static bool choice = false;
    return choice;
}

// --- AddSpeciesDialog ------------------------------------------------------------

AddSpeciesDialog::AddSpeciesDialog(QWidget* parent, int region, const SPECIES_DESC* species, int count,
                                   SPECIES_DESC& target)
    : Dialog(parent, 10010, "Add a Species"), region_(region), species_(species), count_(count), target_(target) {
    addList(2846, true, {0, 0, 1, 2})->setMinimumSize(280, 240);
    addRadio(101, "All Species", 1, {1, 0});
    addRadio(102, "Regional", 1, {1, 1});
    addOkCancelHelp();
    setHelpContext(1106);
    // Fills from the remembered choice before the click handlers exist; Fill also sets the
    // matching radio.
    Fill(AllSpeciesChoice());
    on(101, Event::Clicked, [this] { Fill(true); });
    on(102, Event::Clicked, [this] { Fill(false); });
    // A double-click on an entry acts as OK.
    on(2846, Event::DblClk, [this] { OnOk(); });
    on(IdOk, Event::Clicked, [this] { OnOk(); });
}

// Rebuilds the list from database species and then from new species. In "all" mode a database name
// is skipped when its first 16 characters equal "Western Redcedar". In regional mode a species is
// skipped when its code is outside region_. New species need a code that is present, and regional
// mode tests their alias code instead.
void AddSpeciesDialog::Fill(bool all) {
    AllSpeciesChoice() = all;
    setCheck(all ? 101 : 102, true);
    clearList(2846);
    for (int i = 0; i < GetNumSpecies(); ++i) {
        const char* name = GetSpeciesNameN(i);
        if (!name) continue;
        if (all ? std::strncmp(name, "Western Redcedar", 16) == 0 : !SpeciesInRegion(GetSpeciesCodeN(i), region_))
            continue;
        List(name);
    }
    for (int i = 0; i < NumNewSpecies(); ++i) {
        const char* name = GetNewSpeciesName(i);
        if (!name) continue;
        const char* code = GetSpeciesCode(name);
        if (!code || !IsSpeciesPresent(code)) continue;
        if (!all && !SpeciesInRegion(GetAliasSpeciesCode(name), region_)) continue;
        List(name);
    }
    // Preselects the first entry; OK stays disabled while the list is empty.
    if (count(2846) > 0) setSelIndex(2846, 0);
    enable(IdOk, count(2846) > 0);
}

// Keeps the raw database bytes in the item's data, so OnOk works from the exact bytes rather than
// from the UTF-8 round trip of the shown text.
void AddSpeciesDialog::List(const char* name) {
    const int row = addString(2846, cp1252ToUtf8(name));
    if (QListWidgetItem* item = ctl<QListWidget>(2846)->item(row)) item->setData(kDatabaseBytes, QByteArray(name));
}

// Uses the alias code's database name when it has one, else the entry itself. An Identity already
// in the stand's list triggers a rename prompt; cancelling that prompt, or a Store refusal, keeps
// this dialog open.
void AddSpeciesDialog::OnOk() {
    const int sel = selIndex(2846);
    QListWidgetItem* item = sel < 0 ? nullptr : ctl<QListWidget>(2846)->item(sel);
    if (!item) return;
    // The entry's own bytes, as the database holds them.
    const QByteArray bytes = item->data(kDatabaseBytes).toByteArray();
    const std::string entry(bytes.constData(), static_cast<size_t>(bytes.size()));
    const char* alias = GetAliasSpeciesCode(entry.c_str());
    const std::string aliasCode = alias ? alias : "";
    const char* defName = GetSpeciesName(aliasCode.c_str());
    Cp1252Text name = cp1252FromFile(defName ? defName : entry);
    bool taken = false;
    // Compares raw Identity bytes against every one of the count_ listed species.
    for (int i = 0; i < count_; ++i) taken = taken || FieldString(species_[i].Identity) == name.bytes();
    if (taken) {
        SpeciesNameDialog dlg(this, aliasCode, name);
        if (dlg.Execute() != IdOk) return;
    }
    const std::string why = Store(entry, aliasCode, name);
    if (!why.empty()) {
        MessageBox(this, why, "GROVA Error", Icon::Error, Buttons::Ok);
        return;
    }
    EndDialog(IdOk);
}

// Builds into a copy, so target_ changes only when SCd, code and Identity all fit. The first
// refusal skips the remaining fields and is returned as the message.
std::string AddSpeciesDialog::Store(const std::string& entry, const std::string& aliasCode, const Cp1252Text& name) {
    const char* scd = GetSpeciesCode(entry.c_str());
    SPECIES_DESC chosen = target_;
    // Each field keeps a NUL after its text: codes of 4 characters, a name
    // of 29.
    std::string why = putCp1252Field(chosen.SCd, cp1252FromFile(scd ? scd : ""));
    if (why.empty()) why = putCp1252Field(chosen.code, cp1252FromFile(aliasCode));
    if (why.empty()) why = putCp1252Field(chosen.Identity, name);
    if (why.empty()) target_ = chosen;
    return why;
}

// --- SpeciesNameDialog -----------------------------------------------------------

SpeciesNameDialog::SpeciesNameDialog(QWidget* parent, const std::string& code, Cp1252Text& name)
    : Dialog(parent, 10015, "Species Name") {
    addStatic(-1, "Species name:", {0, 0});
    // The box holds a text whole: Qt's own cap counts UTF-16 units (an
    // emoji as two) and cuts a pasted text there. OK counts the name in
    // characters and refuses one past the field with that limit.
    addEdit(102, {0, 1})->setMinimumWidth(260);
    // Keeps Qt from cutting pasted text, so the length check on OK sees the whole name.
    holdWholeText(102);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    setHelpContext(1106);
    setText(102, cp1252ToUtf8(name.bytes()));
    // code is captured by value; name is captured by reference and is the caller's object, which
    // must outlive Execute.
    on(IdUseDefaults, Event::Clicked, [this, code] {
        const char* n = GetSpeciesName(code.c_str());
        // Remembers the default's database bytes, so OK can tell whether the shown text is still
        // that default.
        defaultName_ = n ? n : "";
        setText(102, cp1252ToUtf8(defaultName_));
    });
    on(IdOk, Event::Clicked, [this, &name] {
        // A name left as shown hands on its own bytes: the database's, or
        // the name that came in.
        const std::string* shown = &name.bytes();
        // If the box still shows the default, the default's bytes are handed on; otherwise the
        // incoming name's bytes are. Example: after Use Defaults and no typing, the database's
        // bytes go back unchanged.
        if (!defaultName_.empty() && text(102) == cp1252ToUtf8(defaultName_)) shown = &defaultName_;
        std::optional<Cp1252Text> typed = acceptedCp1252(102, "the stand file", kSpeciesNameLimit, "GROVA Error",
                                                         shown);
        // A refused name leaves the dialog open with name untouched.
        if (!typed) return;
        name = std::move(*typed);
        EndDialog(IdOk);
    });
}

// --- SpeciesCompDialog -----------------------------------------------------------

SpeciesCompDialog::SpeciesCompDialog(QWidget* parent, SPECIES_DESC& species)
    : Dialog(parent, 10250, "Percent Composition"), sp_(species) {
    addStatic(-1, "Percent of the stand for", {0, 0, 1, 3});
    addStatic(2878, Shown(sp_.Identity, sizeof sp_.Identity), {1, 0, 1, 3});
    addEdit(4000, {2, 0});
    addStatic(-1, "%", {2, 1});
    addScroll(4001, {3, 0, 1, 2})->setMinimumWidth(200);
    addStatic(2894, "0", {4, 0});
    addStatic(2895, "100", {4, 1});
    // The 0 and 100 end labels are created but kept hidden.
    show(2894, false);
    show(2895, false);
    addOkCancelHelp();
    setHelpContext(1107);
    // Slider range 0 to 100 in steps of 1; it starts from the stored percentage truncated to an
    // integer.
    slider_ = new TessSlider(this, 4000, 4001, 0, 100, static_cast<int>(sp_.comp), 1u, 0u);
    slider_->SetText(cfmt("%.0f", static_cast<double>(sp_.comp)), sp_.comp);
    on(4000, Event::SliderChanged, [] {});
    on(IdOk, Event::Clicked, [this] {
        // When this returns false, OK does nothing and the dialog stays open.
        if (!TessSliderFocusOk(this)) return;
        // The species is changed only here, on OK.
        sp_.comp = static_cast<float>(slider_->TypedValue());
        EndDialog(IdOk);
    });
}

// --- SpeciesOptionsDialog ----------------------------------------------------------

SpeciesOptionsDialog::SpeciesOptionsDialog(QWidget* parent, SPECIES_DESC& species)
    : Dialog(parent, 10260, "Species Specific Options"), sp_(species), work_(species.options) {
    // Creates one hidden label/combo pair for each of the MAX_SPECIES_OPTIONS slots. Slot i uses
    // ids 3101+2i and 3102+2i, so slot 2 is 3105 and 3106.
    for (int i = 0; i < MAX_SPECIES_OPTIONS; ++i) {
        addStatic(3101 + 2 * i, "", {i, 0});
        addCombo(3102 + 2 * i, false, {i, 1})->setMinimumWidth(180);
        show(3101 + 2 * i, false);
        show(3102 + 2 * i, false);
        on(3102 + 2 * i, Event::SelChange, [this, i] { Choose(i); });
    }
    addOkCancelHelp();
    setHelpContext(1240);
    // Only the record's option count, clamped to the slot range, is shown and filled.
    const int n = std::clamp<int>(work_.count, 0, MAX_SPECIES_OPTIONS);
    for (int i = 0; i < n; ++i) {
        // The label is the first 40 bytes of the entry's db_data.
        setText(3101 + 2 * i, cp1252ToUtf8(FieldString(reinterpret_cast<const char*>(work_.entries[i].db_data), 40)));
        show(3101 + 2 * i);
        FillList(i);
    }
    on(IdOk, Event::Clicked, [this] {
        // The working copy replaces the species' options only on OK.
        sp_.options = work_;
        EndDialog(IdOk);
    });
}

// Asks the database for at most 22 values for slot i, given the working options. The values are
// kept as raw bytes in values_[i] and the first one equal to the stored value is selected. If none
// matches, the first value is selected and written into the working entry. With no values the
// combo is left empty and the stored value is kept.
void SpeciesOptionsDialog::FillList(int i) {
    const int id = 3102 + 2 * i;
    char* values[22] = {};
    int n = 0;
    GetOptValue(sp_.SCd, &work_, i, values, &n);
    n = std::clamp(n, 0, 22);
    clearList(id);
    std::vector<std::string>& kept = values_[i];
    kept.clear();
    const std::string current = FieldString(work_.entries[i].value, sizeof work_.entries[i].value);
    int match = -1;
    for (int k = 0; k < n; ++k) {
        const std::string v = values[k] ? values[k] : "";
        addString(id, cp1252ToUtf8(v));
        kept.push_back(v);
        if (match < 0 && v == current) match = k;
        // Each returned string is freed here after copying, which assumes GetOptValue allocates
        // them with malloc.
        std::free(values[k]);
    }
    show(id);
    if (n == 0) return;
    if (match < 0) {
        match = 0;
        // The value field keeps its NUL: at most 39 characters, which the
        // database's values are.
        (void)putCp1252Field(work_.entries[i].value, cp1252FromFile(kept.front()));
    }
    setSelIndex(id, match);
}

// Stores the chosen bytes, then refills every later slot, because their offered values are
// computed from the working options. Example: a change in slot 0 rebuilds slots 1 up to count-1,
// and any slot whose value is no longer offered falls back to its first value.
void SpeciesOptionsDialog::Choose(int i) {
    const int id = 3102 + 2 * i;
    const int sel = selIndex(id);
    if (sel < 0 || sel >= static_cast<int>(values_[i].size())) return;
    // The entry's own bytes, at most 39 characters as the database's values are.
    (void)putCp1252Field(work_.entries[i].value, cp1252FromFile(values_[i][static_cast<size_t>(sel)]));
    for (int k = i + 1; k < std::clamp<int>(work_.count, 0, MAX_SPECIES_OPTIONS); ++k) FillList(k);
}

// --- StockDialog --------------------------------------------------------------------

StockDialog::StockDialog(QWidget* parent, SPECIES_DESC& species)
    : Dialog(parent, 10410, "Planting Stock Height"), sp_(species), metric_(Metric != 0) {
    addStatic(102, cfmt("Height of planting stock for species: %s", Shown(sp_.Identity, sizeof sp_.Identity).c_str()),
              {0, 0, 1, 3});
    addEdit(107, {1, 0});
    addStatic(110, metric_ ? "cm" : "in", {1, 1});
    addStatic(111, "0", {2, 0});
    addScroll(106, {2, 1})->setMinimumWidth(220);
    // The slider's top, 100 cm or 39.37 in; its label the whole number below.
    const double top = units::CmShown(kStockHeightTopCm, metric_);
    addStatic(112, cfmt("%d", static_cast<int>(top)), {2, 2});
    addRowButton(IdUseDefaults, "Use Default for \"1+0 Stock\"");
    addOkCancelHelp();
    setHelpContext(6666);
    // Slider runs from 0 to that top in steps of 1, starting from the stored height converted to
    // the shown unit.
    slider_ = new TessSlider(this, 107, 106, 0.0, top, StockHeightShown(sp_.stock_height, metric_), 1.0, 0);
    ShowHeight(sp_.stock_height);
    on(107, Event::SliderChanged, [] {});
    // Shows the species' default height and marks it as a worked value; shownHeight_ then holds
    // that default.
    on(IdUseDefaults, Event::Clicked, [this] { ShowHeight(GetDefaultStockHeight(sp_.SCd), true); });
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        // An untouched box stores shownHeight_ in metres as it stands, so a height shown rounded
        // by "%.0f" is not replaced by the rounded number. Only a typed value is converted back.
        sp_.stock_height = slider_->Untouched() ? shownHeight_ : StockHeightStored(slider_->TypedValue(), metric_);
        EndDialog(IdOk);
    });
}

// Records the exact metres that the rounded text stands for, which is what OK uses when the box is
// untouched.
void StockDialog::ShowHeight(float metres, bool isDefault) {
    shownHeight_ = metres;
    const double shown = StockHeightShown(metres, metric_);
    if (isDefault)
        slider_->ShowWorked(cfmt("%.0f", shown), shown, "the species' default");
    else
        slider_->SetText(cfmt("%.0f", shown), shown);
}

// --- SpeciesInfoDialog ----------------------------------------------------------------

constexpr int SpeciesInfoDialog::kLists[8];

namespace {

// Shown under the grid whenever the stand lists more than one species.
constexpr const char* kMultipleText =
    "Multiple Species option aggregates pure stands for forest-level planning.  It is NOT VALID for "
    "mixed-species SILVICULTURAL applications.";

}  // namespace

SpeciesInfoDialog::SpeciesInfoDialog(QWidget* parent, Document_Output_Tables& rec)
    : Dialog(parent, 10270, "Species Specifications"),
      rec_(rec),
      model_(rec),
      metric_(Metric != 0),
      docEngine_(rec.si_engine),
      siAnchor_(rec.input.si_anchor) {
    // The sub-dialogs work on a copy of the record with a copy of its
    // engine: nothing of theirs reaches the document before OK.
    workEngine_ = std::make_unique<Vexlor_Engine>(docEngine_, nullptr);
    // The working record's engine pointer is set to the engine copy, which must already exist. The
    // copy is also made active, so every sub-dialog reads and writes curve choices there.
    work_ = std::make_unique<Document_Output_Tables>(rec);
    work_->si_engine = workEngine_.get();
    setActiveVexlorEngine(workEngine_.get());

    const char* heads[8] = {"Species", "%", "", "SI Status", "", "Genetic\nWorth", "Fert.\nResponse", "OAFs"};
    for (int c = 0; c < 8; ++c) {
        // Only the headers of columns 2 and 4 get ids (107, 109), because ShowUnits rewrites them
        // with the unit.
        const int headId = c == 2 ? 107 : (c == 4 ? 109 : -1);
        QLabel* l = addStatic(headId, heads[c], {0, c});
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        QListWidget* list = addList(kLists[c], false, {1, c});
        list->setMinimumHeight(150);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMinimumWidth(c == 0 ? 190 : (c == 3 ? 120 : 64));
        // A selection in any column selects the model row; Sync then moves all eight lists to it.
        on(kLists[c], Event::SelChange, [this, c] {
            model_.Select(selIndex(kLists[c]));
            Sync();
        });
    }
    // The multiple-species note and the spread warning start hidden; ShowCounts and Sync decide
    // when they show.
    addStatic(2701, kMultipleText, {2, 0, 1, 8})->setWordWrap(true);
    addStatic(2709, "WARNING: Site index spread is unreasonably large.", {3, 0, 1, 8});
    show(2701, false);
    show(2709, false);
    // The species' list and site index (left), its treatments, each
    // button beside its on/off box (right).
    QGroupBox* list = addGroup(-1, "", {4, 0, 1, 4});
    addButton(2700, "&Add", {0, 0, 1, 1, list});
    addButton(2702, "&Delete", {1, 0, 1, 1, list});
    addButton(2703, "% &Composition", {0, 1, 1, 1, list});
    addButton(2704, "&Site Index", {1, 1, 1, 1, list});
    addButton(2708, "Site Index &Reference", {0, 2, 1, 1, list});
    addButton(106, "Stock &Height", {1, 2, 1, 1, list});
    QGroupBox* treat = addGroup(-1, "", {4, 4, 1, 4});
    addCheck(111, "Use genetic worth", {0, 0, 1, 1, treat});
    addButton(102, "&Genetic Worth", {0, 1, 1, 1, treat});
    addButton(104, "&Fertilization Response", {1, 1, 1, 1, treat});
    addCheck(114, "Use OAFs", {0, 2, 1, 1, treat});
    addButton(113, "&OAFs", {0, 3, 1, 1, treat});
    addButton(2707, "S&pecies Specific Options", {1, 3, 1, 1, treat});
    show(2707, false);
    addOkCancelHelp();
    setHelpContext(1105);

    // Set-up.
    model_.Setup();
    ShowCounts();
    FillRows();
    enable(2707, false);
    // Sets the options button from the first species; Sync below reconsiders it for the actual
    // selection.
    if (model_.count() > 0) enable(2707, model_.species(0).options.count > 0);
    ShowUnits();
    Sync();

    on(2700, Event::Clicked, [this] { OnAdd(); });
    on(20418, Event::Clicked, [this] { OnAdd(); });
    on(2702, Event::Clicked, [this] { OnDelete(); });
    on(20419, Event::Clicked, [this] { OnDelete(); });
    on(2703, Event::Clicked, [this] { OnComposition(); });
    // A double-click in a column opens that column's editor: 2711 (composition), 2705 (site
    // index), 2706 (reference), 2710 (rename), 101 (genetic worth), 103 (fertilization), 108
    // (stock height), 110 (OAFs).
    on(2711, Event::DblClk, [this] { OnComposition(); });
    on(2704, Event::Clicked, [this] { OnSiteIndex(); });
    on(2705, Event::DblClk, [this] { OnSiteIndex(); });
    on(2708, Event::Clicked, [this] { OnReference(); });
    on(2706, Event::DblClk, [this] { OnReference(); });
    on(2707, Event::Clicked, [this] { OnOptions(); });
    on(2710, Event::DblClk, [this] { OnRename(); });
    on(102, Event::Clicked, [this] { OnGeneticWorth(false); });
    on(101, Event::DblClk, [this] { OnGeneticWorth(false); });
    on(111, Event::Clicked, [this] { OnGeneticWorth(true); });
    on(104, Event::Clicked, [this] { OnFertilizer(); });
    on(103, Event::DblClk, [this] { OnFertilizer(); });
    on(106, Event::Clicked, [this] { OnStock(); });
    on(108, Event::DblClk, [this] { OnStock(); });
    on(113, Event::Clicked, [this] { OnOafs(false); });
    on(110, Event::DblClk, [this] { OnOafs(false); });
    on(114, Event::Clicked, [this] { OnOafs(true); });
    on(IdOk, Event::Clicked, [this] { OnOk(); });
}

// Reactivates the document's engine whether OK or Cancel closed the dialog. It also detaches the
// working record from the engine copy that is destroyed with the dialog.
SpeciesInfoDialog::~SpeciesInfoDialog() {
    setActiveVexlorEngine(docEngine_);
    if (work_) work_->si_engine = nullptr;
}

// Composition and reference need at least two species. The spread warning shows only with several
// species and a spread the model judges too large.
void SpeciesInfoDialog::ShowCounts() {
    const bool several = model_.count() > 1;
    enable(2703, several);
    enable(2708, several);
    show(2701, several);
    show(2709, several && model_.SpreadTooLarge());
}

void SpeciesInfoDialog::ShowUnits() {
    setText(107, cfmt("Site Index\n(%s)", metric_ ? "m" : "ft"));
    setText(109, metric_ ? "Stock Height\n(cm)" : "Stock Height\n(in)");
}

// Builds the row's eight cells, with the site index scaled to the shown unit. A cell overwrites an
// existing item, or is appended when the list is shorter, so FillRows appends after clearing and
// single edits change row i in place. Example: comp 33.4 prints as " 33".
void SpeciesInfoDialog::WriteRow(int i) {
    SPECIES_DESC& sp = model_.species(i);
    const double si = model_.ShownSiteIndex(i) * units::LengthFactor(metric_);
    const std::string cells[8] = {Shown(sp.Identity, sizeof sp.Identity),
                                  cfmt("%3.0f", static_cast<double>(sp.comp)),
                                  cfmt("%5.2f", si),
                                  SiteIndexStatusText(sp.si_ref_status),
                                  StockHeightCell(sp, metric_),
                                  GeneticWorthCell(sp),
                                  FertilizerCell(sp, rec_.input.fert_status),
                                  OafCell(sp)};
    for (int c = 0; c < 8; ++c) {
        QListWidget* list = ctl<QListWidget>(kLists[c]);
        QString text = QString::fromStdString(cells[c]);
        if (i < list->count())
            list->item(i)->setText(text);
        else
            list->addItem(text);
    }
}

void SpeciesInfoDialog::FillRows() {
    for (int c = 0; c < 8; ++c) clearList(kLists[c]);
    for (int i = 0; i < model_.count(); ++i) WriteRow(i);
}

// Blocks each list's signals while setting its row; otherwise setCurrentRow would fire SelChange
// back into model_.Select. All species buttons are then disabled and re-enabled for the selected
// species.
void SpeciesInfoDialog::Sync() {
    const int sel = model_.selection();
    for (int c = 0; c < 8; ++c) {
        QListWidget* list = ctl<QListWidget>(kLists[c]);
        const QSignalBlocker block(list);
        list->setCurrentRow(sel);
    }
    const bool valid = sel >= 0 && sel < model_.count();
    for (int id : {2707, 2704, 102, 104, 106, 111, 113, 114}) enable(id, false);
    show(2709, model_.count() > 1 && model_.SpreadTooLarge());
    if (!valid) {
        setCheck(111, false);
        setCheck(114, false);
        return;
    }
    const SPECIES_DESC& sp = model_.species(sel);
    enable(2707, sp.options.count > 0);
    enable(2704);
    enable(104);
    // Stock height and the genetic worth box apply only to species with regen 'P'; the genetic
    // worth button also needs the box checked.
    enable(106, sp.regen == 'P');
    enable(111, sp.regen == 'P');
    enable(114);
    setCheck(114, sp.custom_oaf != 0);
    enable(113, sp.custom_oaf != 0);
    setCheck(111, sp.gw_flag != 0);
    enable(102, sp.gw_flag != 0 && sp.regen == 'P');
}

// --- the steps' sub-dialogs -------------------------------------------------------------

bool SpeciesInfoDialog::ChooseSpecies(SPECIES_DESC& target) {
    // Copies the species into a contiguous vector, because the add dialog takes a pointer and a
    // count.
    std::vector<SPECIES_DESC> listed(model_.count());
    for (int i = 0; i < model_.count(); ++i) listed[i] = model_.species(i);
    AddSpeciesDialog dlg(this, rec_.input.geo.region, listed.data(), model_.count(), target);
    return dlg.Execute() == IdOk;
}

bool SpeciesInfoDialog::Options(SPECIES_DESC& species) {
    SpeciesOptionsDialog dlg(this, species);
    return dlg.Execute() == IdOk;
}

bool SpeciesInfoDialog::SiteIndex(SPECIES_DESC& species, bool repressed, float stockHeight, bool proposed) {
    const float est = rec_.input.Est;
    // Works on a local copy of the anchor, which reaches siAnchor_ only on OK; the record gets it
    // only on this dialog's OK.
    int16_t anchor = siAnchor_;
    int answer = IdCancel;
    {
        NewSiteIndexDialog dlg(this, &species, species.regen, stockHeight, species.regen_delay, repressed,
                               CalcRelativeSI(est), est, &anchor, work_.get(), proposed);
        answer = dlg.Execute();
    }
    // Runs after the site-index dialog is destroyed, so the engine copy is active again whatever
    // that dialog left active.
    setActiveVexlorEngine(workEngine_.get());
    if (answer != IdOk) return false;
    siAnchor_ = anchor;
    return true;
}

bool SpeciesInfoDialog::Composition(SPECIES_DESC& species) {
    SpeciesCompDialog dlg(this, species);
    return dlg.Execute() == IdOk;
}

// Maps the step's kind to an icon; returns true only when the user pressed OK.
bool SpeciesInfoDialog::Message(const std::string& text, const std::string& caption, Kind kind, bool okCancel) {
    const Icon icon = kind == Kind::Error ? Icon::Error : (kind == Kind::Warning ? Icon::Warning : Icon::Information);
    return MessageBox(this, text, caption, icon, okCancel ? Buttons::OkCancel : Buttons::Ok) == IDOK;
}

// --- handlers -----------------------------------------------------------------------------

void SpeciesInfoDialog::OnAdd() {
    // Rows are redrawn only for an actual addition; counts and selection are refreshed in every
    // case.
    const SpeciesListModel::AddResult r = model_.Add(*this);
    if (r == SpeciesListModel::AddResult::Added) {
        // A switch of regeneration type rewrites every row.
        FillRows();
        ShowUnits();
    }
    ShowCounts();
    Sync();
}

void SpeciesInfoDialog::OnDelete() {
    if (model_.selection() < 0) return;
    const std::string replaced = model_.Delete();
    FillRows();
    ShowCounts();
    ShowUnits();
    Sync();
    // Any note from the model about a replaced reference is shown after the grid is redrawn.
    if (!replaced.empty()) Message(replaced, "GROVA Information", Kind::Information, false);
}

void SpeciesInfoDialog::OnComposition() {
    const int sel = model_.selection();
    // Needs a selection and at least two species. Rebalance runs whether the composition dialog
    // was confirmed or cancelled.
    if (sel < 0 || model_.count() < 2) return;
    Composition(model_.species(sel));
    model_.Rebalance();
    FillRows();
    Sync();
}

void SpeciesInfoDialog::OnSiteIndex() {
    const int sel = model_.selection();
    if (sel < 0) return;
    SPECIES_DESC& sp = model_.species(sel);
    // The repressed state and shown site index are taken before the edit, so the model can compare
    // them with the new ones.
    const bool repressed = model_.Repressed(sel);
    const float shown = model_.ShownSiteIndex(sel);
    if (!SiteIndex(sp, repressed, model_.StockHeightFor(sel), false)) return;
    model_.SiteIndexChanged(repressed, shown);
    FillRows();
    ShowUnits();
    Sync();
}

void SpeciesInfoDialog::OnReference() {
    if (model_.selection() < 0) return;
    const std::string replaced = model_.MakeReference();
    FillRows();
    Sync();
    if (!replaced.empty()) Message(replaced, "GROVA Information", Kind::Information, false);
}

void SpeciesInfoDialog::OnOptions() {
    const int sel = model_.selection();
    if (sel < 0 || model_.species(sel).options.count <= 0) return;
    // A cancelled options dialog is reported to the model; a confirmed one has already written the
    // species.
    if (!Options(model_.species(sel))) model_.setOptionsCancelled();
}

void SpeciesInfoDialog::OnRename() {
    const int sel = model_.selection();
    if (sel < 0) return;
    SPECIES_DESC& sp = model_.species(sel);
    Cp1252Text name = cp1252FromField(sp.Identity);
    SpeciesNameDialog dlg(this, FieldString(sp.code), name);
    if (dlg.Execute() != IdOk) return;
    // The dialog takes a name of at most the field's 29 characters.
    const std::string why = putCp1252Field(sp.Identity, name);
    if (!why.empty()) Message(why, "GROVA Error", Kind::Error, false);
    WriteRow(sel);
    Sync();
}

// Clearing the box clears the flag without opening the dialog. Checking the box sets the flag and
// opens it. On OK the flag follows the gain, so a gain of 0 clears it and Sync then unchecks the
// box. Cancelling after a box click clears the flag again.
void SpeciesInfoDialog::OnGeneticWorth(bool fromBox) {
    const int sel = model_.selection();
    if (sel < 0) return;
    SPECIES_DESC& sp = model_.species(sel);
    if (sp.regen != 'P') return;
    if (fromBox && !isChecked(111)) {
        sp.gw_flag = 0;
    } else {
        if (fromBox) sp.gw_flag = 1;
        treatments::GenWorthSpeciesDialog dlg(this, sp);
        if (dlg.Execute() == IdOk) {
            const float gain = sp.gw_gain;
            sp.gw_flag = gain > 0 ? 1 : 0;
            if (!fromBox && !isChecked(111)) setCheck(111, true);
        } else if (fromBox) {
            sp.gw_flag = 0;
        }
    }
    WriteRow(sel);
    Sync();
}

void SpeciesInfoDialog::OnFertilizer() {
    const int sel = model_.selection();
    if (sel < 0) return;
    // The fertilization dialog sees the working record's input, while the row's fertilizer cell
    // reads the document record's fert_status.
    treatments::FertResponse dlg(this, work_->input, model_.species(sel), model_.ShownSiteIndex(sel));
    if (dlg.Execute() == IdOk) WriteRow(sel);
}

void SpeciesInfoDialog::OnStock() {
    const int sel = model_.selection();
    if (sel < 0 || model_.species(sel).regen != 'P') return;
    StockDialog dlg(this, model_.species(sel));
    if (dlg.Execute() == IdOk) WriteRow(sel);
}

// Same pattern as genetic worth, except that OK always sets custom_oaf, with no gain test.
void SpeciesInfoDialog::OnOafs(bool fromBox) {
    const int sel = model_.selection();
    if (sel < 0) return;
    SPECIES_DESC& sp = model_.species(sel);
    if (fromBox && !isChecked(114)) {
        sp.custom_oaf = 0;
    } else {
        if (fromBox) sp.custom_oaf = 1;
        treatments::SpecAgentsDlg dlg(this, treatments::kSpeciesAgents, nullptr, &sp);
        if (dlg.Execute() == IdOk) {
            sp.custom_oaf = 1;
            if (!isChecked(114)) setCheck(114, true);
        } else if (fromBox) {
            sp.custom_oaf = 0;
        }
    }
    WriteRow(sel);
    Sync();
}

void SpeciesInfoDialog::OnOk() {
    BusyCursor busy;
    // Nothing is written to the document until the model's validation passes; a refusal keeps the
    // dialog open.
    if (!model_.Validate(*this)) return;
    // The curve choices made here belong to the stand from now on.
    if (docEngine_) *docEngine_ = *workEngine_;
    setActiveVexlorEngine(docEngine_ ? docEngine_ : workEngine_.get());
    rec_.input.si_anchor = siAnchor_;
    model_.Commit(rec_, *this);
    EndDialog(IdOk);
}
