/*
 * Builds three settings-wizard pages over the batch settings (BatchRcd): the Custom table range,
 * the custom table's header layout and the two curve-mapping pages. Each page fills its controls
 * from the settings when it is built and writes them back only in CheckAndStore, which returns
 * false to keep the page open. The range page writes both the settings and the stand record it is
 * given. The mapping pages edit list_, a working copy of the document's mapping list; Add, Delete
 * and Reset rebuild the shown list through Refill, and CheckAndStore copies list_ back into the
 * document. ConversionDialog holds the shared list logic, and its two subclasses supply the
 * species combo (FillCombo) and the chosen target (SelectedTarget).
 */
#include "output_pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QStyle>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "akdialog.h"
#include "aktext.h"
#include "akui.h"
#include "bgrova_doc.h"
#include "bgrova_view.h"
#include "standsim.h"
#include "tessslider.h"
#include "vexlor.h"
#include "vexlor_dialogs.h"
#include "akcase.h"

using namespace appkit;

// --- the table range page (10190) ---------------------------------------------------------

ReportSettingsDialog::ReportSettingsDialog(QWidget* parent, Document_Output_Tables* record, BatchRcd* settings)
    : BGrovaDialog(parent, 10190, "Table Specifications", settings, 1112), record_(record) {
    record_->input.num_species = 2;
    record_->input.report_type = 1;
    // The rows table pairs each label with its edit, scroll bar and unit ids, so the loop lays out
    // the From, To and step rows the same way.
    QGroupBox* range = addGroup(-1, "Ranging : ", {0, 0});
    const struct {
        const char* label;
        int edit, scroll, unit;
    } rows[3] = {{"&From", IdFrom, IdFromScroll, IdUnitFrom},
                 {"&To", IdTo, IdToScroll, IdUnitTo},
                 {"&In steps of", IdStep, IdStepScroll, IdUnitStep}};
    for (int i = 0; i < 3; ++i) {
        QLabel* label = addStatic(-1, rows[i].label, {i, 0, 1, 1, range});
        QLineEdit* edit = addEdit(rows[i].edit, {i, 1, 1, 1, range});
        edit->setMaximumWidth(80);
        label->setBuddy(edit);  // the & marks its key
        addScroll(rows[i].scroll, {i, 2, 1, 1, range})->setMinimumWidth(200);
        addStatic(rows[i].unit, "yrs", {i, 3, 1, 1, range});
    }
    QGroupBox* relation = addGroup(-1, "In Relation to:", {1, 0});
    addRadio(IdByAge, "&Age", 1, {0, 0, 1, 1, relation});
    addRadio(IdByHeight, "&Top Height", 1, {0, 1, 1, 1, relation});
    const TableRangeShown shown = TableRangeToShow(*settings);
    // From takes 0 to 350 and To takes 1 to 350, both whole numbers; the step takes 0.0 to 10.0
    // with one decimal, and the refusals name these ranges.
    from_ = std::make_unique<TessSlider>(this, IdFrom, IdFromScroll, 0, 350, shown.from, 1u, 0u);
    to_ = std::make_unique<TessSlider>(this, IdTo, IdToScroll, 1, 350, shown.to, 1u, 0u);
    step_ = std::make_unique<TessSlider>(this, IdStep, IdStepScroll, 0.0, 10.0, shown.step, 1.0, 1u);
    // A stored end within the box's range, shown as a whole number, stands
    // for itself while its text is left as written.
    const BatchRcd& stored = *settings;
    // For example, a stored start of 12.5 shows "12", but the slider keeps 12.5. Next with nothing
    // typed then finds the range unchanged and stores nothing.
    if (stored.table_start >= 0.0f && stored.table_start <= 350.0f)
        from_->SetText(from_->GetText(), stored.table_start);
    if (stored.table_end >= 1.0f && stored.table_end <= 350.0f) to_->SetText(to_->GetText(), stored.table_end);
    // The stand record counts more than one species: by age only.
    setCheck(IdByAge, true);
    enable(IdByHeight, false);
    // Relabel runs once before the click handlers are connected, so the unit labels match the
    // checked radio from the start.
    Relabel();
    on(IdByAge, Event::Clicked, [this] { Relabel(); });
    on(IdByHeight, Event::Clicked, [this] { Relabel(); });
}

ReportSettingsDialog::~ReportSettingsDialog() = default;

void ReportSettingsDialog::Relabel() {
    // Ages are in years and top heights in metres; all three unit labels follow the Age radio.
    const char* unit = isChecked(IdByAge) ? "yrs" : "m";
    for (int id : {IdUnitFrom, IdUnitTo, IdUnitStep}) setText(id, unit);
}

bool ReportSettingsDialog::CheckAndStore(bool) {
    // A slider whose typed text it refuses holds the page here, before any value is read.
    if (!TessSliderFocusOk(this)) return false;
    const float from = static_cast<float>(from_->TypedValue());
    const float to = static_cast<float>(to_->TypedValue());
    const float step = static_cast<float>(step_->TypedValue());
    // An empty message means the range passes. From 100 and To 50 gives "Ranging 'From' must be
    // less than Ranging 'To'.", and a step of 0 passes only when From equals To.
    const std::string message = CheckTableRange(from, to, step);
    if (!message.empty()) {
        if (!Quiet()) MessageBox(this, message, RANGE_CAPTION, Icon::Error);
        return false;
    }
    BatchRcd& s = *settings_;
    // An unchanged range returns before anything is written, so the settings and the stand record
    // keep every byte and the run is not marked stale.
    if (from == s.table_start && to == s.table_end && step == s.table_step) return true;
    record_->input.report_type = 1;
    s.table_start = record_->input.range_from = from;
    s.table_end = record_->input.range_to = to;
    s.table_step = record_->input.range_step = step;
    // The range is stored in both the settings and the stand record, and table_range_given and
    // changed_since_run are raised.
    s.table_range_given = 1;
    s.changed_since_run = 1;
    return true;
}

// --- the custom layout page (5006) ----------------------------------------------------------

OutputHeaderDialog::OutputHeaderDialog(QWidget* parent, BatchRcd* settings)
    : BGrovaDialog(parent, 5006, "Format Custom Table", settings, 30582) {
    using namespace header_ids;
    QGroupBox* table = addGroup(-1, "Table", {0, 0});
    addCheck(TableSep, "Include table separators", {0, 0, 1, 2, table});
    addCheck(ColumnHeaders, "Include column headers", {1, 0, 1, 2, table});
    addCheck(Spanned, "Include spanned headers", {2, 1, 1, 1, table});
    QGroupBox* where = addGroup(106, "Location of information", {1, 0});
    addRadio(Above, "Above the table", 106, {0, 0, 1, 1, where});
    addRadio(InColumns, "In (left-hand) columns", 106, {1, 0, 1, 1, where});
    grid()->setAlignment(table, Qt::AlignTop);
    grid()->setAlignment(where, Qt::AlignTop);

    QGroupBox* info = addGroup(140, "Display input information", {0, 1, 3, 1});
    addCheck(Record, "Record #", {0, 0, 1, 3, info});
    addCheck(TableId, "Table ID", {1, 0, 1, 3, info});
    addCheck(Stand, "Stand Information", {2, 0, 1, 3, info});
    addRadio(StandSummary, "Summary", 1400, {3, 1, 1, 1, info});
    addRadio(StandDetails, "Details", 1400, {3, 2, 1, 1, info});
    const char* standItems[6] = {"Initial density", "Regen. type", "Regen. delay", "Treatments", "OAFs", "Area"};
    for (int i = 0; i < 6; ++i) addCheck(StandItems[i], standItems[i], {4 + i, 2, 1, 1, info});
    addCheck(Species, "Species Information", {10, 0, 1, 3, info});
    addRadio(SpeciesSummary, "Summary", 1500, {11, 1, 1, 1, info});
    addRadio(SpeciesDetails, "Details", 1500, {11, 2, 1, 1, info});
    const char* speciesItems[5] = {"Site curve (source)", "Top height @ bh age 50", "Planting stock height",
                                   "Genetic worth", "Fertilization"};
    for (int i = 0; i < 5; ++i) addCheck(SpeciesItems[i], speciesItems[i], {12 + i, 2, 1, 1, info});
    addRowButton(Default, "&Default");

    // The four flag words decide the initial state of every box through HeaderChecksFromFlags.
    const HeaderFlags f{settings->output_layout_flags, settings->sinfo_flags, settings->sinfo_stand_flags,
                        settings->sinfo_species_flags};
    for (auto [id, state] : HeaderChecksFromFlags(f)) setCheck(id, state);
    // ApplyRules runs before the handlers are connected, so boxes that depend on others start in a
    // consistent state.
    ApplyRules();
    for (int id :
         {ColumnHeaders, Above, InColumns, Stand, StandSummary, StandDetails, Species, SpeciesSummary, SpeciesDetails})
        on(id, Event::Clicked, [this] { ApplyRules(); });
    on(Default, Event::Clicked, [this] {
        for (auto [id, state] : HeaderDefaultChecks()) setCheck(id, state);
        ApplyRules();
    });
    // Finish is available only once an output file has been chosen.
    enable(WIZARD_FINISH, settings->output_chosen != 0);
}

void OutputHeaderDialog::ApplyRules() {
    // The rules read the live check states through the callback. For example, with In Columns
    // checked the two Summary radios are disabled and Details is forced on; with Column headers
    // off, Spanned is disabled.
    const HeaderRules r = HeaderEnablingRules([this](int id) { return isChecked(id); });
    // Forced checks are applied before enabling, so the enable states are set after the boxes the
    // rules force.
    for (auto [id, state] : r.forced) setCheck(id, state);
    for (auto [id, state] : r.enabled) enable(id, state);
}

bool OutputHeaderDialog::CheckAndStore(bool) {
    const HeaderFlags stored{settings_->output_layout_flags, settings_->sinfo_flags, settings_->sinfo_stand_flags,
                             settings_->sinfo_species_flags};
    // The stored words are passed in as the starting point, so bits that have no box on the page
    // keep their stored values. This is why a new record's default layout can still hold 0xFFFD.
    const HeaderFlags f = HeaderFlagsFromControls(stored, [this](int id) { return isChecked(id); });
    settings_->output_layout_flags = f.layout;
    settings_->sinfo_flags = f.sinfo;
    settings_->sinfo_stand_flags = f.stand;
    settings_->sinfo_species_flags = f.species;
    return true;
}

// --- the curve mapping pages (5008) -------------------------------------------------------------

namespace {

// Only trailing blanks are removed; leading blanks stay.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Upper-casing is ASCII only, so it does not depend on the user's locale; in a Turkish locale, for
// example, 'i' still becomes 'I'.
std::string Upper(const std::string& s) { return appkit::AsciiUpper(s); }

}  // namespace

ConversionDialog::ConversionDialog(QWidget* parent, TBGrovaDocument& doc, BatchRcd* settings, int kind)
    : BGrovaDialog(parent, 5008, kind == CONV_KIND_SI ? "Site Index Curve Mappings" : "GROVA Volume Curve Mappings",
                   settings, kind == CONV_KIND_SI ? 30564 : 30565),
      doc_(doc),
      kind_(kind) {
    // Both pages are built from dialog 5008, so the object name is what tells them apart.
    setObjectName(kind == CONV_KIND_SI ? "dlg5008" : "dlg5009");
    engine_ = doc.core().Engine();
    // The document may have no engine. In that case the page makes its own, and ownEngine_ keeps
    // it alive for as long as the dialog lives.
    if (!engine_) {
        ownEngine_ = std::make_unique<Vexlor_Engine>(nullptr, nullptr);
        engine_ = ownEngine_.get();
    }
    const bool si = kind == CONV_KIND_SI;
    QGroupBox* add = addGroup(IdNewGroup, si ? "New Site Index Curve Mapping" : "New GROVA Volume Curve Mapping",
                              {0, 0});
    addStatic(-1, "Input Code", {0, 0, 1, 1, add});
    addEdit(IdCode, {1, 0, 1, 1, add})->setMaximumWidth(90);
    QGroupBox* fiz = addGroup(102, "Input FIZ", {0, 1, 3, 1, add});
    addRadio(IdCoastal, "C&oastal", 102, {0, 0, 1, 1, fiz});
    addRadio(IdInterior, "&Interior", 102, {1, 0, 1, 1, fiz});
    addRadio(IdBoth, "B&oth", 102, {2, 0, 1, 1, fiz});
    addStatic(IdUsesLabel, si ? "Uses Site Index Curve of:" : "Uses GROVA Volume Curve of:", {0, 2, 1, 2, add});
    addCombo(IdSpecies, false, {1, 2, 1, 2, add})->setMinimumWidth(320);
    addStatic(IdCurve, "Curve: ", {2, 2, 1, 1, add})->setMinimumWidth(240);
    addButton(IdNotes, "Curve Notes...", {2, 3, 1, 1, add});
    addButton(IdAdd, "Add Mapping to Current List", {3, 2, 1, 2, add});
    QGroupBox* current = addGroup(
        IdCurrentGroup, si ? "Current Site Index Curve Mappings" : "Current GROVA Volume Curve Mappings", {1, 0});
    QListWidget* list = addList(IdList, false, {1, 0, 1, 2, current});
    list->setFont(BatchViewFont());
    // The lines are set in columns of characters (MappingListColumns); the
    // headings stand over those columns, and the list is wide enough for
    // the longest species name.
    const QFontMetricsF metrics(list->font());
    // The width of '0' in the list's fixed-pitch font serves as the width of one character column.
    const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
    {
        auto* heads = new QHBoxLayout;
        heads->setContentsMargins(list->frameWidth() + 4, 0, 0, 0);
        heads->setSpacing(0);
        auto* code = new QLabel("Input Code", current);
        // Each heading is as wide as its column of characters, so the headings sit over the text
        // columns that MappingListColumns lays out.
        code->setFixedWidth(static_cast<int>(std::lround(advance * MAPPING_LIST_STOPS[0])));
        auto* fiz = new QLabel("Input FIZ", current);
        fiz->setFixedWidth(static_cast<int>(std::lround(advance * (MAPPING_LIST_STOPS[1] - MAPPING_LIST_STOPS[0]))));
        auto* uses = new QLabel(si ? "Uses Site Index Curve of:" : "Uses GROVA Volume Curve of:", current);
        registerControl(IdListUsesLabel, uses);
        heads->addWidget(code);
        heads->addWidget(fiz);
        heads->addWidget(uses, 1);
        qobject_cast<QGridLayout*>(current->layout())->addLayout(heads, 0, 0, 1, 2);
    }
    list->setMinimumHeight(200);
    // The name column, room for "Western Redcedar (Interior)" and more.
    const int nameChars = 32;
    // The list is at least 560 px wide, or wide enough for the name column's start plus 32
    // characters and 2 spare, plus the frames and the scroll bar.
    list->setMinimumWidth(std::max(560, static_cast<int>(std::ceil(advance * (MAPPING_LIST_STOPS[2] + nameChars + 2))) +
                                            2 * list->frameWidth() +
                                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    addButton(IdReset, "Reset All to Default Mappings", {2, 0, 1, 1, current});
    addButton(IdDelete, "Delete Mapping", {2, 1, 1, 1, current});
    // Only the site-index page shows the curve name and the Curve Notes button.
    show(IdNotes, si);
    show(IdCurve, si);

    // Edits go to this copy; the document's list changes only in CheckAndStore.
    list_.CopyFrom(doc.core().Mappings());
    setText(IdCode, "");
    setCheck(IdBoth, true);
    // The species offered depend on the region, so each region click refills the combo.
    for (int id : {IdCoastal, IdInterior, IdBoth}) on(id, Event::Clicked, [this] { Refill(); });
    on(IdAdd, Event::Clicked, [this] { Add(); });
    on(IdDelete, Event::Clicked, [this] { Delete(); });
    on(IdReset, Event::Clicked, [this] { Reset(); });
    on(IdSpecies, Event::SelChange, [this] {
        // The chosen index is kept so that each refill of the combo selects the same position.
        comboIndex_ = selIndex(IdSpecies);
        AfterRefill();
    });
    enable(WIZARD_FINISH, settings->output_chosen != 0);
}

// Both is 'X'.
char ConversionDialog::Region() const { return isChecked(IdCoastal) ? 'C' : isChecked(IdInterior) ? 'I' : 'X'; }

std::string ConversionDialog::SpeciesCode(int species) const {
    // A negative species, or an engine that returns null, gives an empty string rather than a null
    // pointer.
    const char* c = species >= 0 ? engine_->SI_SpecCode(species) : nullptr;
    return c ? c : "";
}

std::string ConversionDialog::SpeciesName(int species) const {
    const char* c = species >= 0 ? engine_->SI_SpecName(species) : nullptr;
    return c ? c : "";
}

void ConversionDialog::Refill() {
    // The list is rebuilt from list_ every time, so its lines always match the working copy by
    // index.
    clearList(IdList);
    const bool si = kind_ == CONV_KIND_SI;
    for (int i = 0; i < list_.Count(); ++i) {
        const ConvEntry& e = list_.Entry(i);
        const int species = si ? e.si_species : e.volume_species;
        // An entry with no species for this page's kind shows the placeholder text instead of a
        // code and name.
        const std::string target = MappingTarget(species >= 0 ? SpeciesCode(species) : "", SpeciesName(species),
                                                 si ? " NO SITE INDEX MAPPING" : " NO GROVA VOLUME MAPPING");
        // The columns are laid out in Windows-1252, one byte a character.
        addString(IdList, cp1252ToUtf8(MappingListColumns(MappingListLine(e.code, e.region, target))));
    }
    // Clamping to the last line covers lists that shrank. line2_ is scrolled into view first, then
    // line1_ is brought to the top. On an empty list, item(0) is null and nothing scrolls.
    if (auto* list = ctl<QListWidget>(IdList)) {
        if (QListWidgetItem* item = list->item(std::clamp(line2_, 0, std::max(0, list->count() - 1))))
            list->scrollToItem(item);
        if (QListWidgetItem* item = list->item(std::clamp(line1_, 0, std::max(0, list->count() - 1))))
            list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
    FillCombo();
    AfterRefill();
}

void ConversionDialog::Add() {
    // A code longer than 4 characters, or one with a character Windows-1252 lacks, is refused
    // here: the text stays in the box and nothing is marked changed.
    const TypedCp1252 typed = MappingInputCode(text(IdCode));
    if (!typed.taken()) {
        MessageBox(this, typed.refusal + "\nNo mapping added.", "Input Code", Icon::Error);
        focus(IdCode);
        return;
    }
    const std::string code = typed.bytes();
    const std::string shownCode = cp1252ToUtf8(code);
    const char r = Region();
    std::string target;
    int species = -1;
    const bool haveTarget = SelectedTarget(target, species);
    // Every exit after this point refills the list and marks the settings changed since the last
    // run, even when nothing was added.
    auto done = [this] {
        Refill();
        settings_->changed_since_run = 1;
    };
    if (list_.Count() >= CONV_LIST_CAPACITY) {
        MessageBox(this, "Too many Mappings specified\nDelete one or more mappings to continue", "Too many mappings",
                   Icon::None);
        return done();
    }
    // A code of only blanks arrives here empty; "   " gives the blank-field box.
    if (code.empty()) {
        MessageBox(this, "Input Code field is blank: no mapping added", "Empty field", Icon::None);
        return done();
    }
    if (!haveTarget) return done();
    int existing = -1;
    // The last entry with the same code and the same region letter counts as existing, so a
    // Coastal mapping does not collide with an Interior or Both one.
    for (int i = 0; i < list_.Count(); ++i)
        if (code == list_.Entry(i).code && list_.Entry(i).region == r) existing = i;
    // Only a mapping of this page's kind counts; an entry that holds just the other kind's species
    // gives -1 here and is added to.
    const int mapped = existing < 0            ? -1
                       : kind_ == CONV_KIND_SI ? list_.Entry(existing).si_species
                                               : list_.Entry(existing).volume_species;
    if (mapped >= 0) {
        const std::string name = SpeciesName(mapped);
        // The redcedars' volume codes end in a blank; the codes compare without it.
        if (Trimmed(SpeciesCode(mapped)) == Trimmed(target)) {
            MessageBox(this, std::string(MappingRegionWord(r)) + shownCode + " is already being mapped to " + name,
                       "Mapping already exists", Icon::None);
            return done();
        }
        if (MessageBox(this,
                       std::string(MappingRegionWord(r)) + shownCode + " is being mapped to " + name +
                           "\nWould you like to replace it?",
                       "Mapping already exists", Icon::None, Buttons::YesNo) != IDYES)
            return done();
    }
    // Set returns the entry's index, or a negative value. Both scroll marks move to a valid index,
    // so the next refill shows the new line.
    const int at = list_.Set(*typed.text, r, species, kind_);
    setText(IdCode, "");
    if (at >= 0) line1_ = line2_ = at;
    done();
}

void ConversionDialog::Delete() {
    const int sel = selIndex(IdList);
    // A selection is required; with none, the box is shown and the list is still refilled and
    // marked changed.
    if (sel < 0 || sel >= list_.Count()) {
        MessageBox(this, "Nothing to Delete", "Empty field", Icon::None);
    } else {
        const ConvEntry& e = list_.Entry(sel);
        const char* word = e.region == 'C' ? "Coastal" : e.region == 'I' ? "Interior" : "";
        std::string q = std::string("Are you sure you would like to delete this mapping:   ") + word + " " +
                        cp1252ToUtf8(e.code) + "\n";
        if (e.si_species >= 0) q += "    - using Site Index curve of " + SpeciesName(e.si_species) + "\n";
        if (e.volume_species >= 0) q += "    - using GROVA Volume curve of " + SpeciesName(e.volume_species) + "\n";
        if (MessageBox(this, q, "WARNING!", Icon::None, Buttons::YesNo) == IDYES) {
            list_.Remove(sel);
            if (sel > 0) line2_ = sel - 1;
        }
    }
    Refill();
    settings_->changed_since_run = 1;
}

void ConversionDialog::Reset() {
    if (MessageBox(this, "All species curve changes will be lost.\n\tAre you sure?", "Set species to velmora standards",
                   Icon::None, Buttons::YesNo) == IDYES) {
        MessageBox(this, CONV_RESET_MESSAGE, CONV_RESET_CAPTION, Icon::None);
        // On Yes, the defaults replace the whole working list and the combo and scroll positions
        // go back to the top. A No still refills and marks the settings changed.
        list_.LoadDefaults();
        comboIndex_ = line1_ = line2_ = 0;
    }
    Refill();
    settings_->changed_since_run = 1;
}

bool ConversionDialog::CheckAndStore(bool) {
    // The working copy is written back on every page exit that calls CheckAndStore, whatever the
    // button.
    doc_.core().Mappings().CopyFrom(list_);
    return true;
}

SIConversionDialog::SIConversionDialog(QWidget* parent, TBGrovaDocument& doc, BatchRcd* settings, bool backEnabled)
    : ConversionDialog(parent, doc, settings, CONV_KIND_SI) {
    enable(WIZARD_BACK, backEnabled);
    on(IdNotes, Event::Clicked, [this] {
        const std::string code = ComboCode();
        // The notes take the code before the first blank of the combo item, for example "FDC" from
        // "FDC - Coastal Douglas-fir".
        const int species = Engine().SI_SpecRemap(code.c_str(), 'X');
        const int curve = Engine().SI_CodeToCurveIndex(code.c_str(), 'N');
        std::unique_ptr<SINotesDialog> notes = SI_NotesDialog(Engine(), species, curve, this);
        notes->Execute();
    });
    // Refill is called here rather than in the base constructor, because a virtual call made while
    // the base is still being built would not reach this class's FillCombo or AfterRefill.
    Refill();
}

void SIConversionDialog::FillCombo() {
    clearList(IdSpecies);
    comboSpecies_.clear();
    const char r = Region();
    // The engine's species are walked until SI_SpecCode returns null.
    for (int i = 0; Engine().SI_SpecCode(i); ++i) {
        if (Vexlor_DefCurve(i) == VEXLOR_NO_USABLE_CURVE) continue;
        const char use = Engine().SI_SpecUse(i);
        // A species is offered when either the page's region or the species' use is 'X', or when
        // the two letters match.
        if (r != 'X' && use != 'X' && use != r) continue;
        addString(IdSpecies, Upper(Engine().SI_SpecCode(i)) + " - " + Engine().SI_SpecName(i));
        // comboSpecies_ runs parallel to the combo items, so a combo index maps straight to an
        // engine species.
        comboSpecies_.push_back(i);
    }
    // For example, a kept index of 12 with 8 items offered selects item 7; with no items it asks
    // for 0.
    setSelIndex(IdSpecies, std::clamp(comboIndex_, 0, std::max(0, static_cast<int>(comboSpecies_.size()) - 1)));
}

std::string SIConversionDialog::ComboCode() const {
    const std::string t = text(IdSpecies);
    return t.substr(0, t.find(' '));
}

void SIConversionDialog::ShowCurve() {
    // The curve shown is the one for the code of the selected combo item.
    const char* name = Engine().SI_CurveName(Engine().SI_CodeToCurveIndex(ComboCode().c_str(), 'N'));
    setText(IdCurve, std::string("Curve: ") + (name ? name : ""));
}

bool SIConversionDialog::SelectedTarget(std::string& code, int& species) const {
    const int sel = selIndex(IdSpecies);
    // No selection, or an index past the parallel vector, gives no target, and Add then adds
    // nothing.
    if (sel < 0 || sel >= static_cast<int>(comboSpecies_.size())) return false;
    species = comboSpecies_[static_cast<std::size_t>(sel)];
    code = Upper(Engine().SI_SpecCode(species));
    return true;
}

GROVAConversionDialog::GROVAConversionDialog(QWidget* parent, TBGrovaDocument& doc, BatchRcd* settings)
    : ConversionDialog(parent, doc, settings, CONV_KIND_VOLUME) {
    enable(WIZARD_NEXT, false);  // the last page
    // Refill runs here for the same reason as on the site-index page.
    Refill();
}

void GROVAConversionDialog::FillCombo() {
    clearList(IdSpecies);
    comboEntries_.clear();
    const char r = Region();
    for (int i = 0; i < VOLUME_SPECIES_COUNT; ++i) {
        // Unless the region is Both, only table entries of exactly the chosen region are offered.
        if (r != 'X' && kVolumeSpecies[i].region != r) continue;
        addString(IdSpecies, std::string(kVolumeSpecies[i].code) + " - " + kVolumeSpecies[i].name);
        comboEntries_.push_back(i);
    }
    // The index is clamped as on the site-index page.
    setSelIndex(IdSpecies, std::clamp(comboIndex_, 0, std::max(0, static_cast<int>(comboEntries_.size()) - 1)));
}

bool GROVAConversionDialog::SelectedTarget(std::string& code, int& species) const {
    const int sel = selIndex(IdSpecies);
    if (sel < 0 || sel >= static_cast<int>(comboEntries_.size())) return false;
    const VolumeSpecies& v = kVolumeSpecies[comboEntries_[static_cast<std::size_t>(sel)]];
    code = Upper(v.code);
    // The code is trimmed before the engine lookup, because some volume codes end in a blank; the
    // code handed back keeps that blank.
    species = Engine().SI_SpecRemap(Trimmed(code).c_str(), v.region);
    return true;
}
