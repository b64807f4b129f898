/*
 * Implements the custom OAF dialogs over one AgentListRef, which holds the stand's agents or one
 * species' agents depending on `kind`. SpecAgentsDlg shows each agent as a row of four intensity
 * radios and keeps a backup of the list, so Cancel undoes everything, including what the editor
 * committed. Its Add/Edit button first reads the radios into the list, then opens OAFAgent.
 * OAFAgent loads a working copy of the entries (names, flags and response steps held in
 * ColumnLists) and commits it to the list only when OK passes the name and step checks.
 * ResponseDlg is the modal form for one step: x (age or height) and the Low, Medium and High
 * factors.
 */
#include "oaf_dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>

#include "aktext.h"
#include "dialog_common.h"
#include "fert_model.h"
#include "standsim.h"
#include "tessslider.h"
#include "units.h"

using appkit::cfmt;
using appkit::Event;
using appkit::IdCancel;
using appkit::IdOk;

namespace treatments {

namespace {

constexpr int kHelpOaf = 5556;
// These are the delete-agent button, the age/height and mortality radios, and the step buttons,
// which are enabled and disabled together.
constexpr int kStepButtons[] = {112, 101, 102, 110, 111, 115, 116, 117};

// Clears a radio button of an exclusive group.
void Uncheck(appkit::Dialog& d, int id) {
    auto* b = d.ctl<QAbstractButton>(id);
    if (!b) return;
    QButtonGroup* g = b->group();
    // An exclusive group will not uncheck its checked button, so the group is opened briefly to
    // let a row end with no radio checked.
    if (g) g->setExclusive(false);
    b->setChecked(false);
    if (g) g->setExclusive(true);
}

AgentListRef ListOf(int kind, InRcd* rec, SPECIES_DESC* sp) {
    // Only the pointer that `kind` selects is dereferenced; the other may be null.
    return kind == kStandAgents ? StandAgents(*rec) : SpeciesAgents(*sp);
}

}  // namespace

// --- SpecAgentsDlg ------------------------------------------------------------------

SpecAgentsDlg::SpecAgentsDlg(QWidget* parent, int kind, InRcd* rec, SPECIES_DESC* species)
    : Dialog(parent, 12200, "Custom OAFs Intensity"),
      kind_(kind),
      rec_(rec),
      sp_(species),
      list_(ListOf(kind, rec, species)) {
    setHelpContext(kHelpOaf);
    // The snapshot is taken before any edit, so Cancel restores the list as it was when this
    // dialog opened.
    backup_.Take(list_);
    const char* heads[] = {"None", "Low", "Medium", "High"};
    addStatic(-1, "Agent", {0, 0});
    for (int k = 0; k < 4; ++k) addStatic(-1, heads[k], {0, 1 + k});
    for (int r = 0; r < kMaxAgentRows; ++r) {
        addStatic(140 + r, "", {1 + r, 0});
        // Radio ID 150 + 4r + k stands for row r, level k (0 None to 3 High), and each row is its
        // own group r + 1; row 2 Medium is 160.
        for (int k = 0; k < 4; ++k) addRadio(150 + 4 * r + k, "", r + 1, {1 + r, 1 + k});
    }
    addButton(101, "Add/Edit Custom OAFs", {1 + kMaxAgentRows, 0, 1, 5});
    addOkCancelHelp();
    ctl(140)->setMinimumWidth(ctl(140)->fontMetrics().horizontalAdvance("M") * 22);

    on(101, Event::Clicked, [this] {
        // The chosen intensities are written into the list first, because the editor loads from
        // that list and commits back to it.
        ReadRows();
        OAFAgent editor(this, kind_, rec_, sp_);
        // The rows are rebuilt only after the editor's OK, since agents may have been added,
        // renamed or deleted.
        if (editor.Execute() == IdOk) FillRows();
    });
    on(IdOk, Event::Clicked, [this] {
        ReadRows();
        EndDialog(IdOk);
    });
    on(IdCancel, Event::Clicked, [this] {
        backup_.Restore(list_);
        EndDialog(IdCancel);
    });
    FillRows();
}

void SpecAgentsDlg::FillRows() {
    // Every radio is cleared first, so rows that are now unused or refilled keep no stale check.
    for (int id = 150; id < 150 + 4 * kMaxAgentRows; ++id) Uncheck(*this, id);
    // rows_ maps each shown row to its agent's index in the list.
    rows_ = AgentRows(list_);
    for (int r = 0; r < kMaxAgentRows; ++r) {
        const bool used = r < static_cast<int>(rows_.size());
        show(140 + r, used);
        if (!used) {
            for (int k = 0; k < 4; ++k) enable(150 + 4 * r + k, false);
            continue;
        }
        const Oaf& a = list_.agents[rows_[r]];
        setText(140 + r, OafName(a));
        setCheck(150 + 4 * r + static_cast<int>(a.Intensity()), true);
        for (int k = 0; k < 4; ++k) enable(150 + 4 * r + k, IntensityRadioEnabled(a, k));
    }
}

void SpecAgentsDlg::ReadRows() {
    for (int r = 0; r < static_cast<int>(rows_.size()) && r < kMaxAgentRows; ++r) {
        // A checked radio's ID minus the row's base gives its level; 0 means no radio is checked,
        // and that agent is left unchanged.
        const int id = checkedRadio(r + 1);
        if (id) SetIntensity(list_.agents[rows_[r]], id - (150 + 4 * r));
    }
}

// --- OAFAgent -------------------------------------------------------------------------

OAFAgent::OAFAgent(QWidget* parent, int kind, InRcd* rec, SPECIES_DESC* species)
    : Dialog(parent, 12220, "Custom OAF Specifications"), list_(ListOf(kind, rec, species)) {
    setHelpContext(kHelpOaf);
    addStatic(-1, "Name:", {0, 0});
    QComboBox* combo = addCombo(114, true, {0, 1, 1, 3});
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(combo->fontMetrics().horizontalAdvance("M") * 20);
    // The name is read whole and its limit counted in characters when taken.
    holdWholeText(114);
    addButton(113, "Add a new OAF", {0, 4, 1, 1});
    addButton(112, "Delete current OAF", {0, 5, 1, 1});
    addRadio(101, "Age", 1, {1, 1});
    addRadio(102, "Height", 1, {1, 2});
    addRadio(110, "Move trees to the mortality table", 2, {2, 1, 1, 3});
    addRadio(111, "Remove trees from the stand completely", 2, {3, 1, 1, 3});
    appkit::ColumnLists::RowLabels(
        *this, {{120, ""}, {-1, ""}, {-1, "None"}, {-1, "Low"}, {-1, "Medium"}, {-1, "High"}}, 4, 0);
    for (int i = 0; i < Oaf::kMaxEntries; ++i)
        appkit::ColumnLists::FitList(addList(105 + i, false, {4, 1 + i}), kAgentStepLines, "0000.00");
    addButton(115, "Add ", {5, 1});
    addButton(116, "Edit", {5, 2});
    addButton(117, "Delete", {5, 3});
    addOkCancelHelp();
    cols_ = new appkit::ColumnLists(*this, 105, Oaf::kMaxEntries, kAgentStepLines, {true, false});
    // Editing from the lists goes through the same path as the Edit button.
    cols_->onEdit = [this] { EditStep(); };

    on(114, Event::SelChange, [this] { ShowAgent(); });
    // The typed name is stored before the drop-down opens, so switching entries does not lose it.
    on(114, Event::DropDown, [this] { TakeName(); });
    on(113, Event::Clicked, [this] { AddAgent(); });
    on(112, Event::Clicked, [this] { DeleteAgent(); });
    on(101, Event::Clicked, [this] {
        SetFlag(OAF_BY_HEIGHT, false);
        setText(120, "Germ. Age (Years)");
    });
    on(102, Event::Clicked, [this] {
        SetFlag(OAF_BY_HEIGHT, true);
        setText(120, cfmt("Height (%s)", Feet() ? "ft" : "m"));
    });
    on(110, Event::Clicked, [this] { SetFlag(OAF_TO_MORTALITY, true); });
    on(111, Event::Clicked, [this] { SetFlag(OAF_TO_MORTALITY, false); });
    on(115, Event::Clicked, [this] { AddStep(); });
    on(116, Event::Clicked, [this] { EditStep(); });
    on(117, Event::Clicked, [this] { DeleteStep(); });
    on(IdOk, Event::Clicked, [this] {
        TakeName();
        int refused = -1;
        // NameRefusal reports the message and the offending entry, which is selected and shown so
        // the user can see which name was refused.
        if (const std::string why = work_.NameRefusal(&refused); !why.empty()) {
            setSelIndex(114, refused);
            ShowAgent();
            Tell(this, why, "GROVA error", appkit::Icon::Error);
            return;
        }
        std::string missing;
        // When Commit fails it names an agent without response steps, and the dialog stays open.
        if (!work_.Commit(list_, &missing)) {
            Tell(this,
                 cfmt("You must add at least one OAF response for %s before exiting this dialog.", missing.c_str()),
                 "GROVA error", appkit::Icon::Error);
            return;
        }
        EndDialog(IdOk);
    });

    work_.Load(list_);
    // The combo is filled in entry order, so a combo index is an entry index (Entry()).
    for (int e = 0; e < work_.entries(); ++e) addString(114, work_.EntryName(e));
    enable(113, work_.CanAdd());
    // With no entries, every control is disabled and the step lists are hidden until Add.
    if (work_.entries() == 0) {
        EnableAll(false);
        for (int i = 0; i < Oaf::kMaxEntries; ++i) show(105 + i, false);
    } else {
        setSelIndex(114, 0);
        ShowAgent();
    }
}

bool OAFAgent::Feet() const { return Metric == 0; }

float OAFAgent::StoredX(double shown, bool age) const {
    // Ages pass through unchanged. Heights are converted by units::OverInImperial with kMToFt,
    // depending on whether feet are shown.
    return static_cast<float>(age ? shown : units::OverInImperial(shown, units::kMToFt, !Feet()));
}

int OAFAgent::Entry() const { return selIndex(114); }

Oaf* OAFAgent::Current() {
    const int e = Entry();
    // An empty combo gives -1, and callers treat the null result as "no current agent".
    if (e < 0 || e >= work_.entries()) return nullptr;
    return &work_.agent(work_.IndexOf(e));
}

void OAFAgent::EnableAll(bool on) {
    for (int id : kStepButtons) enable(id, on);
    enable(114, on);
}

void OAFAgent::ShowAgent() {
    Oaf* a = Current();
    if (!a) return;
    // This restores the entry's stored name into the combo's edit text.
    setText(114, work_.EntryName(Entry()));
    FillAgentColumns(cols_->model(), *a, Feet());
    if (a->flags & OAF_BY_HEIGHT) {
        setCheck(102, true);
        setText(120, cfmt("Height (%s)", Feet() ? "ft" : "m"));
    } else {
        setCheck(101, true);
        setText(120, "Germ. Age (Years)");
    }
    setCheck((a->flags & OAF_TO_MORTALITY) ? 110 : 111, true);
    // The first step is selected, or none when the agent has no steps.
    cols_->model().Select(cols_->model().count() > 0 ? 0 : -1);
    cols_->Show();
    // A protected agent is shown read-only. The combo stays enabled so another agent can still be
    // chosen.
    const bool editable = !OafProtected(*a);
    enable(114, true);
    for (int id : kStepButtons) enable(id, editable);
    cols_->EnableLists(editable);
    if (editable) UpdateStepButtons();
}

void OAFAgent::UpdateStepButtons() {
    const int n = cols_->model().count();
    // Add is disabled once the agent has Oaf::kMaxEntries steps; Edit and Delete need at least one
    // step.
    enable(115, n < Oaf::kMaxEntries);
    enable(116, n > 0);
    enable(117, n > 0);
}

void OAFAgent::TakeName() {
    const int e = Entry();
    if (e < 0 || e >= work_.entries()) return;
    work_.SetEntryName(e, text(114));
    // The combo item is rewritten with the name as stored, which may differ from what was typed.
    if (auto* c = ctl<QComboBox>(114)) c->setItemText(e, QString::fromStdString(work_.EntryName(e)));
}

void OAFAgent::AddAgent() {
    // The current name is saved before the selection moves to the new entry.
    TakeName();
    const bool first = work_.entries() == 0;
    const int e = work_.Add();
    // Add gives -1 when there is no room, and then nothing changes.
    if (e < 0) return;
    addString(114, work_.EntryName(e));
    if (first) {
        // Controls disabled while the list was empty come back; ShowAgent then disables them again
        // if the agent is protected.
        EnableAll(true);
    }
    setSelIndex(114, e);
    ShowAgent();
    enable(113, work_.CanAdd());
}

void OAFAgent::DeleteAgent() {
    const int e = Entry();
    Oaf* a = Current();
    if (!a) return;
    if (OafProtected(*a)) {
        Tell(this, "You cannot delete a read-only custom oaf.", "Delete Custom Oaf");
        return;
    }
    work_.Delete(e);
    // The same index is removed from the combo, keeping combo items and entries aligned.
    if (auto* c = ctl<QComboBox>(114)) c->removeItem(e);
    if (work_.entries() == 0) {
        setText(114, "");
        cols_->model().Clear();
        cols_->Show();
        EnableAll(false);
    } else {
        // This selects the entry that moved into the deleted slot, or the previous one when the
        // last was deleted: with 3 entries, deleting index 2 selects 1.
        setSelIndex(114, e < work_.entries() ? e : e - 1);
        ShowAgent();
    }
    enable(113, work_.CanAdd());
}

void OAFAgent::SetFlag(uint32_t flag, bool on) {
    Oaf* a = Current();
    if (!a || OafProtected(*a)) return;
    if (on)
        a->flags |= flag;
    else
        a->flags &= ~flag;
}

void OAFAgent::WriteAgent() {
    // Each step change is written into the working agent, so OK commits what the columns show.
    if (Oaf* a = Current()) WriteAgentColumns(*a, cols_->model(), Feet());
}

void OAFAgent::AddStep() {
    appkit::StepColumns& m = cols_->model();
    if (m.count() >= Oaf::kMaxEntries) {
        Tell(this, "You are at the maximum allowable number of agent responses", "Max Num Responses");
        return;
    }
    const bool age = isChecked(101);
    // The form writes x and all three factors on OK. As an add form it starts from its own
    // defaults rather than these values.
    float x = 100, f[3] = {1, 1, 1};
    ResponseDlg form(this, &x, &f[0], &f[1], &f[2], age, true);
    if (form.Execute() != IdOk) return;
    // x is rounded before the duplicate check, so the comparison uses the text that will be shown.
    const double rounded = RoundTenth(x);
    const std::vector<std::string> texts = AgentStepTexts(rounded, f[0], f[1], f[2]);
    if (m.FindLine(0, texts[0]) >= 0) {
        Tell(this,
             appkit::StatedText("%s of %.1f already exists.  Response will not be added", age ? "An age" : "A height",
                                rounded),
             "Response Step Exists");
        return;
    }
    const OafResponse step{StoredX(rounded, age), {f[0], f[1], f[2]}};
    // MoveIntoPlace returns the new column's final index, which becomes the selection.
    m.Select(m.MoveIntoPlace(m.Append(texts, AgentStepValues(step))));
    UpdateStepButtons();
    WriteAgent();
    cols_->Show();
}

void OAFAgent::EditStep() {
    appkit::StepColumns& m = cols_->model();
    const int sel = m.selected();
    if (sel < 0 || sel >= m.count()) return;
    Oaf* a = Current();
    if (!a || OafProtected(*a)) return;
    const bool age = isChecked(101);
    // The form starts from the step's stored values (x in the units shown).
    OafResponse held{static_cast<float>(m.Key(sel)), {}};
    for (int k = 0; k < 3; ++k) held.factor[k] = static_cast<float>(m.Value(sel, 3 + k));
    const std::vector<double>& values = m.Extras(sel);
    // Four extras hold the stored x and factors. Without them, the column's key and texts are used
    // and x is converted back to stored units.
    if (values.size() == 4) {
        held.x = static_cast<float>(values[0]);
        for (int k = 0; k < 3; ++k) held.factor[k] = static_cast<float>(values[1 + k]);
    } else {
        held.x = StoredX(held.x, age);
    }
    // The form shows x in display units: heights are converted from stored units, and ages are
    // shown as stored.
    const float shownX = age ? held.x : static_cast<float>(units::TimesInImperial(held.x, units::kMToFt, !Feet()));
    float x = shownX;
    float f[3] = {held.factor[0], held.factor[1], held.factor[2]};
    ResponseDlg form(this, &x, &f[0], &f[1], &f[2], age, false);
    if (form.Execute() != IdOk) return;
    // An x left as written keeps the stored one; a typed x goes to the tenth.
    const bool xKept = x == shownX;
    const double rounded = RoundTenth(x);
    std::vector<std::string> texts = AgentStepTexts(rounded, f[0], f[1], f[2]);
    // A kept x reuses the column's existing text, so neither the display nor the duplicate check
    // sees a change.
    if (xKept) texts[0] = m.Text(sel, 0);
    // The selected column is excluded, so a step is not refused for matching only itself.
    if (m.FindLine(0, texts[0], sel) >= 0) {
        Tell(this, cfmt("This %s step already exists. Response will not be edited", age ? "age" : "height"),
             "Response Step Exists");
        return;
    }
    const OafResponse step{xKept ? held.x : StoredX(rounded, age), {f[0], f[1], f[2]}};
    m.SetColumn(sel, texts);
    // The extras are replaced, so the next edit starts from these stored values.
    m.Extras(sel) = AgentStepValues(step);
    m.Select(m.MoveIntoPlace(sel));
    WriteAgent();
    cols_->Show();
}

void OAFAgent::DeleteStep() {
    appkit::StepColumns& m = cols_->model();
    if (m.selected() < 0 || m.selected() >= m.count()) return;
    m.Remove(m.selected());
    UpdateStepButtons();
    cols_->Show();
    if (m.selected() > 0) cols_->Highlight(true);
    WriteAgent();
}

// --- ResponseDlg ---------------------------------------------------------------------

ResponseDlg::ResponseDlg(QWidget* parent, float* x, float* low, float* medium, float* high, bool ageBased, bool addForm)
    : Dialog(parent, 12230, "Custom OAF Response"), x_(x), f_{low, medium, high} {
    setHelpContext(kHelpOaf);
    addStatic(120, "", {0, 0});
    addEdit(105, {0, 1});
    addStatic(121, "", {0, 2});
    addScroll(101, {0, 3});
    const char* names[] = {"None", "Low", "Medium", "High"};
    addStatic(-1, names[0], {1, 0});
    addEdit(109, {1, 1});
    setText(109, "1.00");
    enable(109, false);
    for (int k = 0; k < 3; ++k) {
        addStatic(-1, names[k + 1], {2 + k, 0});
        addEdit(106 + k, {2 + k, 1});
        addScroll(102 + k, {2 + k, 3});
    }
    addOkCancelHelp();
    for (int id : {101, 102, 103, 104}) ctl(id)->setMinimumWidth(180);

    // The x slider runs from 0 to 300 in whole steps.
    xSlider_ = new TessSlider(this, 105, 101, 0.0, 300.0, 100.0, 1.0, 0);
    xSlider_->TakeFractions(true);  // ages and heights written to the tenth
    // The factor sliders run from 0 to 1 in steps of 0.01 with two decimals and start at 1.
    for (int k = 0; k < 3; ++k) fSlider_[k] = new TessSlider(this, 106 + k, 102 + k, 0.0, 1.0, 1.0, 0.01, 2);
    if (ageBased) {
        setText(120, "Germ. Age");
        setText(121, "Years");
    } else {
        setText(120, "Height");
        setText(121, Metric ? "m" : "ft");
        // For heights, the add form uses the range 0 to 100 and starts at 50.
        xSlider_->ResetSlider(0.0, 100.0, 50.0, 1.0, 0);
        xSlider_->SetText(cfmt("%.1f", 50.0));
    }
    if (!addForm) {
        // The edit form sets the range 0 to 300 for both ages and heights and starts at the step's
        // shown x and factors.
        xSlider_->ResetSlider(0.0, 300.0, static_cast<double>(*x), 1.0, 0);
        xSlider_->SetText(cfmt("%.1f", static_cast<double>(*x)), *x);
        for (int k = 0; k < 3; ++k) {
            fSlider_[k]->ResetSlider(0.0, 1.0, static_cast<double>(*f_[k]), 0.01, 2);
            fSlider_[k]->SetText(cfmt("%.2f", static_cast<double>(*f_[k])), *f_[k]);
        }
    }
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        *x_ = static_cast<float>(xSlider_->TypedValue());
        for (int k = 0; k < 3; ++k) *f_[k] = static_cast<float>(fSlider_[k]->TypedValue());
        EndDialog(IdOk);
    });
}

}  // namespace treatments
