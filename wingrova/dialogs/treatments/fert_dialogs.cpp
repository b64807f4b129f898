/*
 * These are the fertilization dialogs. FertResponse lets the user pick the standard response for a
 * species or a custom one, and it opens FertCustResp without blocking, either as a read-only view
 * (mode 0) over its own viewBlock_ or as an editor (mode 1) over work_, a working copy of the
 * species' first response. The child never writes the species itself: its Finish posts
 * kMsgAccepted, kMsgCancelled or kMsgViewClosed to the owner, which copies work_ back on
 * acceptance and deletes the child. FertCustRespEdit and AmountDialog edit a single step or
 * application through sliders. FertApplicationDialog keeps the applications in column lists and
 * writes them into the record on OK. FertCostLabDialog edits one cost or labour value per
 * application, held per unit area.
 */
#include "fert_dialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <cmath>

#include "aktext.h"
#include "akui.h"
#include "dialog_common.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "tessslider.h"
#include "units.h"

using appkit::Cell;
using appkit::cfmt;
using appkit::Event;
using appkit::IdCancel;
using appkit::IdOk;

namespace treatments {

namespace {

constexpr int kHelpFert = 1213;
constexpr int kHelpCostLab = 30750;

// A row of list boxes (ids first..first+n-1) in a row of the grid, each
// high enough for `lines` lines and narrow like a table column.
void AddColumnLists(appkit::Dialog& d, int first, int n, int lines, int row, int col0, int rowSpan = 1) {
    for (int i = 0; i < n; ++i) {
        // List first+i goes in grid column col0+i. For example, first 105, n 3 and col0 1 place
        // lists 105 to 107 in columns 1 to 3.
        QListWidget* l = d.addList(first + i, false, {row, col0 + i, rowSpan, 1});
        appkit::ColumnLists::FitList(l, lines);
    }
}

// A species code is at most 5 bytes, cut at its first NUL. It stays as Windows-1252 bytes because
// it goes to MoveVelmoraFert.
std::string Code(const char* field) { return FieldBytes(field, 5); }

// A site index (m) as the species list shows it: in feet in an imperial
// session.
double ShownSiteIndex(float metres) { return units::TimesInImperial(metres, units::kMToFt, Metric != 0); }

}  // namespace

// --- FertResponse ---------------------------------------------------------------

FertResponse::FertResponse(QWidget* parent, const InRcd& rec, SPECIES_DESC& species, float siteIndex)
    : Dialog(parent, 10420, "Fertilization Response"), rec_(rec), sp_(species), si_(siteIndex) {
    setHelpContext(kHelpFert);
    addStatic(118, "", {0, 0, 1, 2});
    addRadio(104, "Use velmora standard response", 1, {1, 0});
    addButton(101, "View Velmora standard response", {1, 1});
    addRadio(105, "Specify own response relationship", 1, {2, 0});
    addButton(102, "Edit Custom Responses", {2, 1});
    addOkCancelHelp();

    on(104, Event::Clicked, [this] { ChooseStandard(); });
    on(105, Event::Clicked, [this] { ChooseOwn(); });
    on(101, Event::Clicked, [this] { OpenView(); });
    on(102, Event::Clicked, [this] { OpenEditor(); });
    // When editor_ no longer holds an editor, the accepted message is ignored. Otherwise the
    // edited steps in work_ replace the species' first response and the editor is deleted.
    on(kMsgAccepted, Event::Clicked, [this] {
        if (!editor_) return;
        CopyResponseSteps(sp_.fert_response[0], work_);
        delete editor_.data();
    });
    // On cancel, work_ is thrown away with the editor, so the species keeps the response it had.
    on(kMsgCancelled, Event::Clicked, [this] { delete editor_.data(); });
    on(kMsgViewClosed, Event::Clicked, [this] { delete view_.data(); });
    // An editor that is still open has its columns written into work_ first. This keeps steps
    // typed in the modeless editor even though its own OK was never pressed.
    on(IdOk, Event::Clicked, [this] {
        if (editor_) {
            editor_->WriteBlock();
            CopyResponseSteps(sp_.fert_response[0], work_);
            delete editor_.data();
        }
        sp_.velmora_fert = isChecked(104) ? 1 : 0;
        EndDialog(IdOk);
    });

    setText(118, cfmt("Species: %s (site index: %.2f)", FieldText(sp_.Identity, sizeof sp_.Identity).c_str(),
                      ShownSiteIndex(si_)));
    // With the standard response chosen, the custom editor button stays disabled. The first time a
    // species is set to its own response, user_fert_response becomes 1 and the editor opens at
    // once. That change stays even if the dialog is cancelled.
    if (sp_.velmora_fert) {
        setCheck(104, true);
        enable(102, false);
    } else {
        setCheck(105, true);
        enable(102, true);
        if (sp_.user_fert_response == 0) {
            sp_.user_fert_response = 1;
            OpenEditor();
        }
    }
}

// The modeless children are closed along with this dialog, so none of them is left holding
// references to the record or the species.
FertResponse::~FertResponse() { CloseChildren(); }

void FertResponse::done(int result) {
    // The children are closed before the dialog ends, which stops a late message from an open
    // editor from arriving afterwards.
    CloseChildren();
    Dialog::done(result);
}

void FertResponse::CloseChildren() {
    // Deleting a null pointer does nothing, so this works whether or not each child is open.
    delete editor_.data();
    delete view_.data();
}

void FertResponse::ChooseStandard() {
    setCheck(104, true);
    enable(102, false);
}

void FertResponse::ChooseOwn() {
    setCheck(105, true);
    enable(102, true);
    if (sp_.user_fert_response == 0) {
        sp_.user_fert_response = 1;
        OpenEditor();
    }
}

void FertResponse::OpenView() {
    // Only one view is open at a time. It shows viewBlock_, which mode 0 fills from the standard
    // response, so species data is left alone.
    if (view_) return;
    view_ = new FertCustResp(this, 0, rec_, &viewBlock_, si_, sp_);
    view_->Create();
}

void FertResponse::OpenEditor() {
    if (editor_) return;
    // work_ is refreshed from the species before each editor opens, which means an earlier
    // cancelled edit leaves nothing behind.
    CopyResponseSteps(work_, sp_.fert_response[0]);
    editor_ = new FertCustResp(this, 1, rec_, &work_, si_, sp_);
    editor_->Create();
}

// --- FertCustResp --------------------------------------------------------------

FertCustResp::FertCustResp(FertResponse* owner, int mode, const InRcd& rec, FertResponseMix* block, float siteIndex,
                           const SPECIES_DESC& species)
    : Dialog(owner, 10425), owner_(owner), mode_(mode), rec_(rec), block_(block), si_(siteIndex), sp_(species) {
    setHelpContext(kHelpFert);
    setModal(false);
    // The heading spans the label column plus one column for each possible step.
    addStatic(118, "", {0, 0, 1, kMaxResponseSteps + 1});
    appkit::ColumnLists::RowLabels(*this, {{103, YearsSince(rec_.regen_type)}, {-1, "Response (%)"}}, 1, 0, 2);
    // Each step column holds the age and the response.
    AddColumnLists(*this, 105, kMaxResponseSteps, 2, 1, 1, 2);
    addButton(114, "Add Response", {3, 1, 1, 2});
    addButton(116, "Edit Response", {3, 3, 1, 2});
    addButton(115, "Delete Response", {3, 5, 1, 2});
    addButton(101, "Default", {3, 7, 1, 2});
    addOkCancelHelp();
    cols_ = new appkit::ColumnLists(*this, 105, kMaxResponseSteps, 2, {true, true});
    cols_->onSelect = [this] { UpdateButtons(); };
    // A double-click edit only works in the editor; the view's lists are read-only.
    cols_->onEdit = [this] {
        if (mode_ == 1) EditStep();
    };

    on(114, Event::Clicked, [this] { AddStep(); });
    on(116, Event::Clicked, [this] { EditStep(); });
    on(115, Event::Clicked, [this] { DeleteStep(); });
    on(101, Event::Clicked, [this] { Defaults(); });
    on(IdOk, Event::Clicked, [this] { Finish(true); });
    on(IdCancel, Event::Clicked, [this] { Finish(false); });
    // Closing the window counts as cancel. Finish runs only once, so OK followed by the close
    // event posts a single message.
    on(0, Event::Close, [this] { Finish(false); });

    const std::string name = FieldText(sp_.Identity, sizeof sp_.Identity);
    if (mode_ == 1) {
        setCaption("Fertilization Custom Responses");
        setText(118, cfmt("Define age/response relationship for fertilized %s", name.c_str()));
    } else {
        setCaption("Fertilization Velmora Response");
        setText(118, cfmt("Velmora age/response relationship for fertilized %s (site index %.2f)", name.c_str(),
                          ShownSiteIndex(si_)));
        for (int id : {101, 114, 116, 115}) show(id, false);
        // In view mode the block is filled with the standard response for the species code, site
        // index and zone, and the editing buttons stay hidden.
        MoveVelmoraFert(block_, Code(sp_.code).c_str(), si_, rec_.geo.bgc_zone);
    }
    Fill();
}

void FertCustResp::Fill() {
    FillResponseColumns(cols_->model(), *block_);
    // The first step is selected, or none when the block has no steps.
    cols_->model().Select(cols_->model().count() > 0 ? 0 : -1, 0);
    cols_->Show();
    if (mode_ == 1) {
        UpdateButtons();
        focus(105);
    } else {
        // In the view the selection is cleared and the lists are disabled, so nothing looks
        // editable.
        cols_->model().Select(-1, 0);
        cols_->Highlight();
        cols_->EnableLists(false);
    }
}

void FertCustResp::UpdateButtons() {
    if (mode_ != 1) return;
    const appkit::StepColumns& m = cols_->model();
    // Add is allowed while the step count is under the limit, and Delete depends on both the count
    // and the selection.
    enable(114, ResponseCanAdd(m.count()));
    enable(115, ResponseCanDelete(m.count(), m.selected()));
}

void FertCustResp::AddStep() {
    appkit::StepColumns& m = cols_->model();
    if (!ResponseCanAdd(m.count())) {
        Tell(this, "You are at the maximum allowable number of responses", "Max Num Responses");
        return;
    }
    float age = static_cast<float>(ResponseAddStartAge(m)), response = 0.0f;
    FertCustRespEdit form(this, &age, &response, rec_.regen_type, false);
    if (form.Execute() != IdOk) return;
    // The age is rounded to the tenth before the duplicate check. For example, 12.04 becomes 12.0
    // and its text matches an existing 12.0 step, so it is refused.
    const double rounded = RoundTenth(age);
    const std::vector<std::string> texts = ResponseTexts(rounded, response);
    if (m.FindLine(0, texts[0]) >= 0) {
        Tell(this, appkit::StatedText("A response already exists for age %.1f.  Response will not be added", rounded),
             "Response Step Exists");
        return;
    }
    // The new column is moved into age order, and the index it ends up at gets selected.
    const int k = m.MoveIntoPlace(m.Append(texts));
    m.Select(k);
    cols_->Show();
    UpdateButtons();
}

void FertCustResp::EditStep() {
    appkit::StepColumns& m = cols_->model();
    const int sel = m.selected();
    // Without a valid selection there is nothing to edit.
    if (sel < 0 || sel >= m.count()) return;
    float age = static_cast<float>(m.Key(sel)), response = static_cast<float>(m.Value(sel, 1));
    // ResponseEditFixesAge decides from the count and the position whether this step's age may
    // change; if it may not, the form disables the age box.
    FertCustRespEdit form(this, &age, &response, rec_.regen_type, ResponseEditFixesAge(m.count(), sel));
    if (form.Execute() != IdOk) return;
    const double rounded = RoundTenth(age);
    const std::vector<std::string> texts = ResponseTexts(rounded, response);
    // The match is checked with sel passed as well. On a match the step keeps its old values.
    if (m.FindLine(0, texts[0], sel) >= 0) {
        Tell(this, "A response already exists for this age. Response will not be changed", "Response Step Exists");
        return;
    }
    m.SetColumn(sel, texts);
    m.Extras(sel).clear();  // the step as typed from now on
    // A changed age can move the step, so it is sorted again and stays selected.
    m.Select(m.MoveIntoPlace(sel));
    cols_->Show();
    UpdateButtons();
}

void FertCustResp::DeleteStep() {
    appkit::StepColumns& m = cols_->model();
    if (!ResponseCanDelete(m.count(), m.selected())) return;
    m.Remove(m.selected());
    cols_->Show();
    // When a step after the first remains selected, it is highlighted again.
    if (m.selected() > 0) cols_->Highlight(true);
    UpdateButtons();
}

void FertCustResp::Defaults() {
    // This overwrites the block, which in the editor is work_, with the standard response. A later
    // cancel still leaves the species unchanged.
    MoveVelmoraFert(block_, Code(sp_.code).c_str(), si_, rec_.geo.bgc_zone);
    Fill();
}

void FertCustResp::WriteBlock() {
    // Only the editor writes its columns back; the view's block is never changed.
    if (mode_ == 1) WriteResponseMix(*block_, cols_->model());
}

void FertCustResp::Finish(bool ok) {
    // Both OK and the close event can reach this method; finished_ lets only the first one act.
    if (finished_) return;
    finished_ = true;
    if (ok) WriteBlock();
    // A view always reports that it closed, and an editor reports whether it was accepted. The
    // owner handles the message later and deletes this dialog.
    const int msg = mode_ == 0 ? FertResponse::kMsgViewClosed
                               : (ok ? FertResponse::kMsgAccepted : FertResponse::kMsgCancelled);
    // The message is posted only while owner_ still yields an owner.
    if (FertResponse* owner = owner_.data()) owner->postCommand(msg);
    hide();
}

// --- FertCustRespEdit -----------------------------------------------------------

FertCustRespEdit::FertCustRespEdit(QWidget* parent, float* age, float* response, char regen, bool fixedAge)
    : Dialog(parent, 10426), age_(age), response_(response) {
    setHelpContext(kHelpFert);
    QLabel* note = addStatic(-1,
                             "Please choose an age and associated response.  Enter a fertilization response for "
                             "this species in terms of % increase in the 10 yr total volume increment (GROVA may "
                             "limit this % increase)",
                             {0, 0, 1, 4});
    note->setWordWrap(true);
    addStatic(101, YearsSince(regen), {1, 0});
    addEdit(105, {1, 1});
    addStatic(119, "0", {1, 2});
    addScroll(106, {1, 3});
    addStatic(118, "300", {1, 4});
    addStatic(-1, "Response", {2, 0});
    addEdit(103, {2, 1});
    addStatic(112, "0%", {2, 2});
    addScroll(104, {2, 3});
    addStatic(111, "", {2, 4});
    addOkCancelHelp();
    ctl(106)->setMinimumWidth(180);
    ctl(104)->setMinimumWidth(180);

    ageSlider_ = new TessSlider(this, 105, 106, 0.0, 999.0, static_cast<double>(*age), 1.0, 0);
    // With fractions taken, an age like 12.5 survives instead of being rounded to a whole year.
    ageSlider_->TakeFractions(true);  // a step's age is kept to the tenth
    // Shown with its tenth when it has one, and held as stored.
    const double held = static_cast<double>(*age);
    // For example, 12.5 is shown as "12.5" and 12 as "12".
    ageSlider_->SetText(cfmt(held == std::floor(held) ? "%.0f" : "%.1f", held), held);
    // Responses run from 0 to 150 with one decimal, and label 111 shows the upper end as "150.0
    // %".
    responseSlider_ = new TessSlider(this, 103, 104, 0.0, 150.0, static_cast<double>(*response), 1.0, 1);
    setText(111, cfmt("%.1f %%", 150.0));
    // For a fixed age the age box is disabled, and its scroll bar and range labels are hidden.
    if (fixedAge) {
        enable(105, false);
        for (int id : {106, 118, 119}) show(id, false);
        setCaption("Edit Fertilization Response");
    } else {
        setCaption("Add Fertilization Response");
    }
    on(IdOk, Event::Clicked, [this] {
        // A value refused in the focused edit keeps the form open.
        if (!TessSliderFocusOk(this)) return;
        // The sliders' values: an interior step's fixed age keeps its tenths
        // although its text shows whole years, and a value left untouched
        // is kept as stored, past an end too.
        *age_ = static_cast<float>(ageSlider_->TypedValue());
        *response_ = static_cast<float>(responseSlider_->TypedValue());
        // The results go to the caller only through the two pointers, and only on OK.
        EndDialog(IdOk);
    });
}

// --- FertApplicationDialog ------------------------------------------------------

FertApplicationDialog::FertApplicationDialog(QWidget* parent, InRcd& rec, float costs[5], float labour[5])
    : Dialog(parent, 10430, "Fertilization Application"), rec_(rec), costs_(costs), labour_(labour) {
    setHelpContext(kHelpFert);
    addStatic(-1, "Application", {0, 0});
    appkit::ColumnLists::RowLabels(
        *this,
        {{110, std::string("Years since ") + (rec_.regen_type == 'P' ? "planting" : "germ.")},
         {-1, "Effectiveness (%)"}},
        1, 0, 2);
    // Each application column gets a centred number, from 1 up to kMaxApplications.
    for (int i = 0; i < kMaxApplications; ++i) {
        QLabel* n = addStatic(115 + i, cfmt("%d", i + 1), {0, 1 + i});
        n->setAlignment(Qt::AlignCenter);
    }
    AddColumnLists(*this, 105, kMaxApplications, 2, 1, 1, 2);
    addButton(101, "Add Application", {3, 1, 1, 2});
    addButton(102, "Remove Application", {3, 3, 1, 2});
    addButton(103, "Edit Application", {3, 5, 1, 1});
    addOkCancelHelp();

    cols_ = new appkit::ColumnLists(*this, 105, kMaxApplications, 2, {false, false});
    cols_->onEdit = [this] { Edit(); };
    on(101, Event::Clicked, [this] { Add(); });
    on(102, Event::Clicked, [this] { Remove(); });
    // The Delete key removes the selected application, the same as the Remove button.
    on(appkit::CmDeleteKey, Event::Clicked, [this] { Remove(); });
    on(103, Event::Clicked, [this] {
        if (cols_->model().selected() < 0) {
            Tell(this, "Please Select an Application to Edit", "Select an Application");
            return;
        }
        Edit();
    });
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        // The record changes only here; a cancel leaves its applications as they were.
        WriteApplications(rec_, cols_->model());
        EndDialog(IdOk);
    });

    FillApplicationColumns(cols_->model(), rec_, costs_, labour_);
    // An empty list opens Add right after the dialog shows. If that add is cancelled or refused,
    // the whole dialog closes with Cancel.
    if (cols_->model().count() == 0) {
        cols_->Show();
        afterShown([this] {
            if (!Add()) EndDialog(IdCancel);
        });
    } else {
        cols_->model().Select(0, 0);
        cols_->Show();
    }
}

void FertApplicationDialog::Sync() {
    // costs_ and labour_ are updated from the columns after every change, before OK.
    StoreCostLabour(cols_->model(), costs_, labour_);
    cols_->Show();
}

bool FertApplicationDialog::Add() {
    appkit::StepColumns& m = cols_->model();
    if (m.count() >= kMaxApplications) {
        Tell(this, "At Fertilization Application Limit", "Application Limit");
        return false;
    }
    // A new application starts from the first species' default age and the default effectiveness,
    // or from the selected application's values when one is selected.
    float age = FertDefaultStartAge(rec_.species[0].SCd, sizeof rec_.species[0].SCd);
    float eff = kDefaultEffectiveness;
    if (m.selected() >= 0) {
        age = static_cast<float>(ApplicationStart(m, m.selected()));
        eff = static_cast<float>(ApplicationEffect(m, m.selected()));
    }
    AmountDialog form(this, rec_, 0.0f, 100.0f, &eff, &age, m.count());
    if (form.Execute() != IdOk) return false;
    // An age within 10 years of another application is refused.
    if (FertConflictingColumn(m, age) >= 0) {
        Tell(this, "You must leave at least 10 years between applications. Application will not be added.",
             "Age Overlap");
        return false;
    }
    // The carried values cover ten years from the start age; for example, age 20 carries a span
    // from 20 to 30, plus the default cost for the site and the default labour.
    const int k = m.MoveIntoPlace(m.Append(
        ApplicationTexts(age, eff),
        ApplicationCarried(DefaultFertCost(rec_.geo), kDefaultFertLabour, age, static_cast<double>(age + 10.0f), eff)));
    m.Select(k, 0);
    Sync();
    return true;
}

void FertApplicationDialog::Edit() {
    appkit::StepColumns& m = cols_->model();
    const int sel = m.selected();
    if (sel < 0 || sel >= m.count()) return;
    float age = static_cast<float>(ApplicationStart(m, sel)), eff = static_cast<float>(ApplicationEffect(m, sel));
    AmountDialog form(this, rec_, 0.0f, 100.0f, &eff, &age, sel);
    if (form.Execute() != IdOk) return;
    // The conflict check is passed sel too. On a conflict the application stays as it was.
    if (FertConflictingColumn(m, age, sel) >= 0) {
        Tell(this, "Age overlaps another application.", "Age Overlap");
        return;
    }
    // The age may have changed, so the column is put back into order and stays selected.
    SetApplication(m, sel, age, eff);
    m.Select(m.MoveIntoPlace(sel));
    Sync();
}

void FertApplicationDialog::Remove() {
    appkit::StepColumns& m = cols_->model();
    // Without a selection nothing is removed, and the user is told why.
    if (m.selected() < 0) {
        Tell(this, "Please Select an Application to Remove", "Select an Application");
        return;
    }
    m.Remove(m.selected());
    Sync();
}

// --- AmountDialog ------------------------------------------------------------------

AmountDialog::AmountDialog(QWidget* parent, const InRcd& rec, float effMin, float effMax, float* effectiveness,
                           float* age, int index)
    : Dialog(parent, 10450, cfmt("Fertilization Application %d", index + 1)),
      eff_(effectiveness),
      age_(age),
      defaultAge_(FertDefaultStartAge(rec.species[0].SCd, sizeof rec.species[0].SCd)) {
    setHelpContext(kHelpFert);
    addStatic(102, YearsSince(rec.regen_type), {0, 0});
    addEdit(105, {0, 1});
    addStatic(119, "", {0, 2});
    addScroll(106, {0, 3});
    addStatic(118, "", {0, 4});
    addStatic(-1, "Effectiveness (%)", {1, 0});
    addEdit(103, {1, 1});
    addStatic(112, "", {1, 2});
    addScroll(104, {1, 3});
    addStatic(111, "", {1, 4});
    addRowButton(101, "Defaults");
    addOkCancelHelp();
    ctl(106)->setMinimumWidth(180);
    ctl(104)->setMinimumWidth(180);

    // Both callers here pass 0 and 100, which matches the effectiveness slider's own range; the
    // arguments are only used for the end labels.
    ageSlider_ = new TessSlider(this, 105, 106, 0.0, 300.0, static_cast<double>(*age), 1.0, 0);
    effSlider_ = new TessSlider(this, 103, 104, 0.0, 100.0, static_cast<double>(*effectiveness), 1.0, 0);
    setText(111, cfmt("%.0f", static_cast<double>(effMax)));
    setText(112, cfmt("%.0f", static_cast<double>(effMin)));
    effSlider_->SetText(cfmt("%.0f", static_cast<double>(*effectiveness)), *effectiveness);
    setText(118, cfmt("%.0f", 300.0));
    setText(119, cfmt("%.0f", 0.0));
    ageSlider_->SetText(cfmt("%.0f", static_cast<double>(*age)), *age);

    on(101, Event::Clicked, [this] {
        // The defaults are 80 % effectiveness and the species' default start age.
        effSlider_->ResetSlider(0.0, 100.0, 80.0, 1.0, 0);
        effSlider_->SetText("80");
        ageSlider_->ResetSlider(0.0, 300.0, static_cast<double>(defaultAge_), 1.0, 0);
        ageSlider_->SetText(cfmt("%0.f", static_cast<double>(defaultAge_)));
    });
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        *eff_ = static_cast<float>(effSlider_->value());
        *age_ = static_cast<float>(ageSlider_->value());
        EndDialog(IdOk);
    });
}

// --- FertCostLabDialog -------------------------------------------------------------

FertCostLabDialog::FertCostLabDialog(QWidget* parent, CostLabKind kind, const InRcd& rec, float values[5])
    : Dialog(parent, 10470), kind_(kind), rec_(rec), values_(values), u_(units::AreaFactor(Metric)) {
    setHelpContext(kHelpCostLab);
    addCombo(106, false, {0, 0, 1, 5});
    addStatic(103, "", {1, 0});
    addStatic(104, "$", {1, 1});
    addEdit(102, {1, 2});
    addStatic(107, "", {1, 3});
    addScroll(105, {2, 0, 1, 5});
    addRowButton(101, "Use Defaults");
    addOkCancelHelp();
    ctl(105)->setMinimumWidth(220);

    const bool metric = Metric != 0;
    // Costs use a whole-number slider scaled by the area factor; with u_ of 1 it runs from 0 to
    // 4000 and starts at 500.
    if (kind_ == CostLabKind::Cost) {
        slider_ = new TessSlider(this, 102, 105, 0, static_cast<int>(std::trunc(4000.0 / u_)),
                                 static_cast<int>(std::trunc(500.0 / u_)), 1u, 0);
        slider_->ReadAmounts(true);
        setCaption("Fertilization Costs");
        setText(103, "Cost");
        show(104, true);
        setText(107, cfmt("/%s", metric ? "ha" : "a"));
    } else {
        // Labour runs from 0 to 10 per unit area, in steps of 0.1, and is shown with two decimals.
        slider_ = new TessSlider(this, 102, 105, 0.0, 10.0 / u_, 1.0 / u_, 0.1, 2);
        setCaption("Fertilization Jobs");
        setText(103, "Labour");
        show(104, false);
        setText(107, cfmt("PD/%s", metric ? "ha" : "a"));
    }
    // The count is clamped, so a negative num_fert lists nothing and one past the limit lists only
    // kMaxApplications entries.
    const int n = rec_.num_fert < 0 ? 0 : (rec_.num_fert > kMaxApplications ? kMaxApplications : rec_.num_fert);
    for (int i = 0; i < n; ++i) addString(106, ApplicationEntry(i, rec_.fert[i].Fert_Start));
    setSelIndex(106, 0);
    ShowSelected();

    on(106, Event::SelChange, [this] {
        // A value the slider refuses is reported before another
        // application's is shown, and its application stays selected.
        if (!TessSliderTextsRead(this)) {
            // The combo goes back to the application whose value was refused.
            setSelIndex(106, selected_);
            return;
        }
        // The shown value is stored for the application being left before the newly chosen one is
        // shown.
        TakeBack();
        selected_ = selIndex(106);
        // An out-of-range index, such as -1 from an empty combo, falls back to the first
        // application.
        if (selected_ < 0 || selected_ >= kMaxApplications) {
            selected_ = 0;
            setSelIndex(106, 0);
        }
        ShowSelected();
    });
    on(101, Event::Clicked, [this] {
        // The default goes straight into the caller's array and is flagged, so that ShowSelected
        // labels it as the default.
        values_[selected_] = kind_ == CostLabKind::Labour ? kDefaultFertLabour : DefaultFertCost(rec_.geo);
        defaulted_[selected_] = true;
        ShowSelected();
    });
    on(IdOk, Event::Clicked, [this] {
        if (!TessSliderFocusOk(this)) return;
        // The application still on screen is stored before the dialog ends.
        TakeBack();
        EndDialog(IdOk);
    });
}

void FertCostLabDialog::ShowSelected() {
    // Values are stored as they are and shown divided by the area factor.
    const std::string text = CostLabShown(kind_, values_[selected_], u_);
    if (defaulted_[selected_])
        slider_->ShowWorked(text, values_[selected_] / u_, "the default");
    else
        slider_->SetText(text, values_[selected_] / u_);
}

void FertCostLabDialog::TakeBack() {
    // Any edit to the slider clears the default flag. CostLabTakeBack gets the stored value, the
    // text and whether the slider was touched.
    if (!slider_->Untouched()) defaulted_[selected_] = false;
    values_[selected_] = CostLabTakeBack(kind_, values_[selected_], u_, slider_->GetText(), !slider_->Untouched());
}

}  // namespace treatments
