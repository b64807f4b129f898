/*
 * Holds the plot preferences, which live in the running program or in local fallbacks, and the
 * three plot dialogs, the Chartix wait guard and the entry points that plot from a window.
 * PlotChoiceDialog fills two overlaid lists, one plain and one sorted, with the same names, and
 * tags each item with its index in names_. Selection, typing and the curve-name radios keep the
 * variable edit and the curve-name edit in step, with busy_ muting the signals the dialog causes
 * itself. On OK, PlotAxesTitleDialog builds SentCurve records, and PlotAxesDialog writes through
 * the caller's pointers. Each ChartixWait defers to the outermost one alive, which alone installs
 * the wait callback and shows the box.
 */
#include "plot_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "akframe.h"
#include "akui.h"
#include "document.h"
#include "stand_desc.h"

using namespace appkit;

// --- the application's plot preferences ---------------------------------------------

namespace {

// The running program as the context of its stands (none without one).
GrovaContext* Program() { return dynamic_cast<GrovaContext*>(Application::instance()); }

}  // namespace

// With no GrovaContext the caller gets a function-local static, so it always has a writable
// object. Settings written there are never seen by a program.
GrovaPreferences& PlotPreferences() {
    static GrovaPreferences fallback;
    GrovaContext* app = Program();
    return app ? app->prefs : fallback;
}

// The fallback -1 fails SetUp's range check, so no earlier choice is restored without a program.
int& LastPlotChoice() {
    static int fallback = -1;
    GrovaContext* app = Program();
    return app ? app->plotChoice : fallback;
}

std::string& LastPlotChoiceText() {
    static std::string fallback;
    GrovaContext* app = Program();
    return app ? app->plotChoiceText : fallback;
}

// Called at the start of each plotting entry point, so the client sees the current axis label
// mode. app and programFolder are only updated when a program exists.
void SyncPlotSettings() {
    PlotClientSettings& st = PlotSettings();
    st.windowTitle = kGrovaTitle;
    st.axisLabelMode = PlotPreferences().plotAxis1;
    if (GrovaContext* app = Program()) {
        // dynamic_cast to void* yields the address of the most derived object, not of its
        // GrovaContext part.
        st.app = dynamic_cast<void*>(app);  // the program object itself
        st.programFolder = app->programFolder;
    }
}

// The preferences dialog lives only for the call, and the factory returns its Execute result.
void RegisterPlotting() {
    Editors().plotPrefs = [](QWidget* parent) {
        PlotPrefDialog dlg(parent);
        return dlg.Execute();
    };
}

namespace {

QListWidget* List(const Dialog& d, int id) { return d.ctl<QListWidget>(id); }

// The entry index an item of either list stands for.
int EntryOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).value<int>(); }

// Stored plotType 0, 1 and 2 map to Lines, Points and Bars. Any other value reads as Lines, so 5
// becomes IdPlotLines and is stored back as 0.
int StyleButton(int style) { return style == 1 ? IdPlotPoints : style == 2 ? IdPlotBars : IdPlotLines; }
int StyleNumber(int button) { return button == IdPlotPoints ? 1 : button == IdPlotBars ? 2 : 0; }

}  // namespace

// --- the part shared by 10400 and 10030 ---------------------------------------------

PlotChoiceDialog::PlotChoiceDialog(QWidget* parent, int resourceId, const std::string& caption,
                                   std::vector<std::string> names, std::string docTitle, std::string projectDescription,
                                   bool multiple)
    : Dialog(parent, resourceId, caption),
      names_(std::move(names)),
      docTitle_(std::move(docTitle)),
      projectDescription_(cp1252ToUtf8(projectDescription)),
      multiple_(multiple) {
    // Left: the curve name, the axis labels, the list order (and in 10400
    // the style and the target graph); right: the variable and its lists.
    QGroupBox* name = addGroup(0, "Curve Name", {0, 0});
    // Radio group 1 holds the three curve-name sources.
    addRadio(IdPlotFileName, "File Name", 1, {0, 0, 1, 1, name});
    addRadio(IdPlotProjectTitle, "Project Title", 1, {1, 0, 1, 1, name});
    addRadio(IdPlotVariableName, "Variable (Y Axis)", 1, {2, 0, 1, 1, name});
    addEdit(IdPlotCurveName, {3, 0, 1, 1, name})->setMinimumWidth(240);
    holdWholeText(IdPlotCurveName);  // its limit counted at OK, in characters
    QGroupBox* axes = addGroup(0, "Axes Labels", {1, 0});
    addCheck(IdPlotDataName, "Data &Name", {0, 0, 1, 1, axes});
    addCheck(IdPlotDataUnits, "Data &Units", {0, 1, 1, 1, axes});
    addCheck(IdPlotAlphabetize, "Alphabetize List?", {2, 0});
    QGroupBox* variable = addGroup(0, "Variable (Y-Axis)", {0, 1});
    addEdit(IdPlotVariable, {0, 0, 1, 1, variable});
    // Both lists share one grid cell, and the Alphabetize handler shows only one of them at a
    // time.
    QListWidget* plain = addList(IdPlotList, false, {1, 1, 6, 1});
    QListWidget* sorted = addList(IdPlotSortedList, true, {1, 1, 6, 1});
    for (QListWidget* l : {plain, sorted}) {
        l->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        l->setMinimumWidth(260);
        l->setMinimumHeight(200);
        // Each item carries its index into names_, so sorting never loses which entry it is, and
        // equal names stay distinct.
        for (size_t i = 0; i < names_.size(); ++i) {
            auto* item = new QListWidgetItem(QString::fromStdString(names_[i]));
            item->setData(Qt::UserRole, static_cast<int>(i));
            l->addItem(item);
        }
        const int id = l == plain ? IdPlotList : IdPlotSortedList;
        // Only the visible list reacts, and not while busy_ is set, so selecting in both lists
        // from code fires SelectionChanged at most once.
        connect(l, &QListWidget::itemSelectionChanged, this, [this, id] {
            if (!busy_ && id == ActiveList()) SelectionChanged();
        });
    }
    // The selection is copied into the list about to be shown before the swap, so the chosen
    // entries survive the change of order.
    on(IdPlotAlphabetize, Event::Clicked, [this] {
        const bool alpha = isChecked(IdPlotAlphabetize);
        CarrySelection(alpha ? IdPlotList : IdPlotSortedList, alpha ? IdPlotSortedList : IdPlotList);
        show(IdPlotSortedList, alpha);
        show(IdPlotList, !alpha);
    });
    on(IdPlotVariable, Event::EditChange, [this] { Typed(); });
    for (int id : {IdPlotFileName, IdPlotProjectTitle, IdPlotVariableName})
        on(id, Event::Clicked, [this] { ShowChoiceText(); });
    on(IdUseDefaults, Event::Clicked, [this] { UseDefaults(); });
}

int PlotChoiceDialog::ActiveList() const { return isChecked(IdPlotAlphabetize) ? IdPlotSortedList : IdPlotList; }

// Returns entry indexes in the row order of the visible list. In the sorted list the front is the
// alphabetically first choice, not the lowest index.
std::vector<int> PlotChoiceDialog::Selected() const {
    std::vector<int> out;
    QListWidget* l = List(*this, ActiveList());
    for (int r = 0; r < l->count(); ++r)
        if (l->item(r)->isSelected()) out.push_back(EntryOf(l->item(r)));
    return out;
}

// Selects the same entries in both lists with the signals muted, then runs SelectionChanged once.
// A current row is set only for a single entry.
void PlotChoiceDialog::SelectEntries(const std::vector<int>& indexes) {
    busy_ = true;
    for (int id : {IdPlotList, IdPlotSortedList}) {
        QListWidget* l = List(*this, id);
        l->clearSelection();
        for (int r = 0; r < l->count(); ++r) {
            const bool on = std::find(indexes.begin(), indexes.end(), EntryOf(l->item(r))) != indexes.end();
            l->item(r)->setSelected(on);
            if (on && r >= 0 && indexes.size() == 1) l->setCurrentRow(r, QItemSelectionModel::Current);
        }
    }
    busy_ = false;
    SelectionChanged();
}

// Matches by entry index rather than text, so with duplicate names exactly the chosen copies are
// carried over. The selected set does not change, so SelectionChanged is not called.
void PlotChoiceDialog::CarrySelection(int from, int to) {
    QListWidget* a = List(*this, from);
    QListWidget* b = List(*this, to);
    busy_ = true;
    b->clearSelection();
    for (int r = 0; r < a->count(); ++r) {
        if (!a->item(r)->isSelected()) continue;
        const int entry = EntryOf(a->item(r));
        for (int k = 0; k < b->count(); ++k)
            if (EntryOf(b->item(k)) == entry) b->item(k)->setSelected(true);
    }
    busy_ = false;
}

// Each subclass calls this at the end of its constructor, after its own controls exist, because
// SelectEntries reaches SelectionChanged.
void PlotChoiceDialog::SetUp() {
    const GrovaPreferences& p = PlotPreferences();
    // The curve's name from the file name, the project title or the
    // variable; the project title only when there is one.
    int choice = std::clamp(p.plotCurve, 0, 2);
    if (projectDescription_.empty()) {
        enable(IdPlotProjectTitle, false);
        if (choice == 1) {
            choice = 0;
            // shifted_ marks that the stored Project Title choice fell back to File Name only for
            // want of a title. StoredChoice then writes 1 back, so the preference survives.
            shifted_ = true;
        }
    }
    setCheck(choice == 0 ? IdPlotFileName : choice == 1 ? IdPlotProjectTitle : IdPlotVariableName, true);
    setCheck(IdPlotAlphabetize, p.axisListAlphabetical);
    show(IdPlotSortedList, p.axisListAlphabetical);
    show(IdPlotList, !p.axisListAlphabetical);
    // plotAxis1 reads as 1 for name, 2 for units, 3 for both and 0 for neither. For example, 3
    // checks both boxes.
    setCheck(IdPlotDataName, p.plotAxis1 == 1 || p.plotAxis1 == 3);
    setCheck(IdPlotDataUnits, p.plotAxis1 == 2 || p.plotAxis1 == 3);
    // The last variable when it is still offered, else the first entry.
    int first = names_.empty() ? -1 : 0;
    const int last = LastPlotChoice();
    // The last choice is restored only if its index is still in range and its text is unchanged.
    // Index 0 is skipped since it is the default anyway.
    if (last >= 1 && last < static_cast<int>(names_.size()) &&
        names_[static_cast<size_t>(last)] == LastPlotChoiceText())
        first = last;
    if (first >= 0) SelectEntries({first});
    ShowChoiceText();
}

// Rewrites the curve name from the chosen source. With several variables in multiple mode, the
// edit shows the first one and is disabled.
void PlotChoiceDialog::ShowChoiceText() {
    const std::vector<int> sel = Selected();
    const std::string variable = sel.empty() ? std::string() : names_[static_cast<size_t>(sel.front())];
    busy_ = true;
    if (multiple_ && sel.size() > 1) {
        setText(IdPlotCurveName, variable);
        enable(IdPlotCurveName, false);
    } else {
        enable(IdPlotCurveName, true);
        if (isChecked(IdPlotFileName))
            setText(IdPlotCurveName, docTitle_);
        else if (isChecked(IdPlotProjectTitle))
            setText(IdPlotCurveName, projectDescription_);
        else
            setText(IdPlotCurveName, variable);
    }
    busy_ = false;
}

// Unlike ShowChoiceText, this keeps a name the user typed. It overwrites only under the Variable
// radio, or when leaving a multiple selection.
void PlotChoiceDialog::FollowSelection() {
    const std::vector<int> sel = Selected();
    const std::string variable = sel.empty() ? std::string() : names_[static_cast<size_t>(sel.front())];
    const bool several = multiple_ && sel.size() > 1;
    // A disabled name edit means the previous state was a multiple selection.
    const bool wasSeveral = !isEnabled(IdPlotCurveName);
    busy_ = true;
    if (several) {
        // The name is saved only on entering multiple mode, so the 248 restore gives back what
        // stood there before.
        if (!wasSeveral) nameBeforeSeveral_ = text(IdPlotCurveName);
        setText(IdPlotCurveName, variable);
        enable(IdPlotCurveName, false);
    } else {
        enable(IdPlotCurveName, true);
        if (isChecked(IdPlotVariableName))
            setText(IdPlotCurveName, variable);
        else if (wasSeveral)
            setText(IdPlotCurveName, nameBeforeSeveral_);
    }
    busy_ = false;
}

// The edit is filled with busy_ set, so Typed ignores the EditChange this causes.
void PlotChoiceDialog::SelectionChanged() {
    const std::vector<int> sel = Selected();
    busy_ = true;
    if (!sel.empty()) setText(IdPlotVariable, names_[static_cast<size_t>(sel.front())]);
    busy_ = false;
    FollowSelection();
}

void PlotChoiceDialog::Typed() {
    if (busy_) return;
    const std::string typed = text(IdPlotVariable);
    // Entry indexes in names_ are used only to check that something matches. The rows are then
    // found again in each list's own order.
    const int entry = FindTypedVariable(names_, typed);
    if (entry < 0) return;
    busy_ = true;
    for (int id : {IdPlotList, IdPlotSortedList}) {
        QListWidget* l = List(*this, id);
        l->clearSelection();
        // In the sorted list the first entry that matches in its order.
        std::vector<std::string> shown;
        for (int r = 0; r < l->count(); ++r) shown.push_back(l->item(r)->text().toStdString());
        const int r = FindTypedVariable(shown, typed);
        if (r >= 0) {
            l->item(r)->setSelected(true);
            l->scrollToItem(l->item(r));
        }
    }
    busy_ = false;
    // Only an exact match is shown as the choice.
    const std::vector<int> sel = Selected();
    // A partial match keeps the user's text, because SelectionChanged would overwrite it with the
    // full name.
    if (!sel.empty() && names_[static_cast<size_t>(sel.front())] == typed)
        SelectionChanged();
    else
        FollowSelection();
}

// Restores File Name and the plain list, carrying the selection across. The axis-label boxes are
// left as they are.
void PlotChoiceDialog::UseDefaults() {
    setCheck(IdPlotFileName, true);
    setCheck(IdPlotProjectTitle, false);
    setCheck(IdPlotVariableName, false);
    shifted_ = false;
    if (isChecked(IdPlotAlphabetize)) {
        setCheck(IdPlotAlphabetize, false);
        CarrySelection(IdPlotSortedList, IdPlotList);
        show(IdPlotSortedList, false);
        show(IdPlotList, true);
    }
    ShowChoiceText();
}

// Returns the edit's text as Windows-1252 bytes, or nullopt when it is not accepted within limit.
// The caller then leaves the dialog open.
std::optional<std::string> PlotChoiceDialog::CurveNameBytes(size_t limit) {
    std::optional<Cp1252Text> typed = acceptedCp1252(IdPlotCurveName, "the plot file", limit, "GROVA Error");
    if (!typed) return std::nullopt;
    return typed->bytes();
}

// For example, with no project title and a stored 1, shifted_ is set and File Name is shown, and
// this still returns 1.
int PlotChoiceDialog::StoredChoice() const {
    if (isChecked(IdPlotProjectTitle)) return 1;
    if (isChecked(IdPlotVariableName)) return 2;
    return shifted_ ? 1 : 0;
}

void PlotChoiceDialog::StorePreferences() {
    GrovaPreferences& p = PlotPreferences();
    p.plotCurve = StoredChoice();
    p.plotAxis1 = AxisLabelModeOf(isChecked(IdPlotDataName), isChecked(IdPlotDataUnits));
    p.axisListAlphabetical = isChecked(IdPlotAlphabetize);
}

// --- 10400 "Plot GROVA Data" ------------------------------------------------------------

PlotAxesTitleDialog::PlotAxesTitleDialog(QWidget* parent, Document_Output_Tables* rec, std::vector<std::string> names,
                                         std::string docTitle, std::string projectDescription, char regenType,
                                         float density)
    : PlotChoiceDialog(
          parent, 10400, "Plot GROVA Data",
          [&] {
              // Display names are decorated only when a record is given. names_ then holds the
              // decorated texts that Ok compares and sends.
              std::vector<std::string> shown = names;
              if (rec) DecorateCropNames(shown, rec->input);
              return shown;
          }(),
          std::move(docTitle), std::move(projectDescription), true),
      regen_(regenType),
      density_(density) {
    QGroupBox* style = addGroup(0, "Plot using", {3, 0});
    addRadio(IdPlotLines, "&Lines", 2, {0, 0, 1, 1, style});
    addRadio(IdPlotPoints, "Po&ints", 2, {0, 1, 1, 1, style});
    addRadio(IdPlotBars, "&Bars", 2, {0, 2, 1, 1, style});
    addStatic(0, "Select target graph:", {4, 0});
    // Row 0 is kNewPlotGraph and rows 1 on follow graphTitles_, so row r stands for graphTitles_[r
    // - 1].
    QListWidget* graphs = addList(IdPlotGraphs, false, {5, 0});
    graphs->setMaximumHeight(90);
    addCheck(IdPlotUpdate, "Update graph if data changes", {6, 0});
    addRowButton(IdHelp, "Help");
    addRowButton(IdUseDefaults, "Use Defaults");
    addRowButton(IdOk, "OK", true);
    addRowButton(IdCancel, "Cancel");
    setHelpContext(30617);
    const GrovaPreferences& p = PlotPreferences();
    setCheck(IdPlotUpdate, p.plotAutoUpdate);
    // Kept so a forced Points for Stem Map can be undone.
    rememberedStyle_ = StyleButton(p.plotType);
    setCheck(rememberedStyle_, true);
    // The graphs Chartix holds. A link that is not open (none made yet, or
    // one a wait for Chartix ended) is made again to a Chartix that runs;
    // none is started for the list.
    addString(IdPlotGraphs, kNewPlotGraph);
    PlotLink& link = ActivePlotLink();
    PlotWaitEnd listed = PlotWaitEnd::Answered;
    {
        ChartixWait wait(parent);
        if (link.Plot_IsOpen())
            EnsurePlotConnection();
        else
            link.InitializePlotDDE(PlotSettings().app, nullptr, 0);
        const char* titles = link.Plot_IsOpen() ? link.Plot_GetGraphTitles(PlotSettings().app) : nullptr;
        // A null answer reads as an empty list.
        std::string all = titles ? titles : "";
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) end = all.size();
            // Empty pieces are skipped, so "A\n\nB\n" gives A and B.
            if (end > at) graphTitles_.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        // Read while the wait is still alive. The note added after this depends on it.
        listed = wait.End();
    }
    // A list Chartix did not give says why.
    addStatic(
        IdPlotGraphsNote,
        listed == PlotWaitEnd::Answered ? "" : "Chartix's graphs are not listed: " + PlotNoAnswerReason(listed) + ".",
        {7, 0})
        ->setWordWrap(true);
    // Chartix keeps its titles in Windows-1252: shown as their characters,
    // asked for again by their own bytes.
    for (const std::string& t : graphTitles_) addString(IdPlotGraphs, cp1252ToUtf8(t));
    // Preselects the graph whose raw title equals the window title, with the last match winning.
    // With no match, row 0 starts a new graph.
    int graph = 0;
    for (size_t i = 0; i < graphTitles_.size(); ++i)
        if (graphTitles_[i] == PlotSettings().windowTitle) graph = static_cast<int>(i) + 1;
    setSelIndex(IdPlotGraphs, graph);
    SetUp();
    on(IdOk, Event::Clicked, [this] { Ok(); });
}

// Selecting exactly Stem Map saves the current style and forces Points. Leaving it restores the
// saved style. checkedRadio(2) is 0 when nothing is checked.
void PlotAxesTitleDialog::SelectionChanged() {
    const std::vector<int> sel = Selected();
    const bool stem = sel.size() == 1 && names_[static_cast<size_t>(sel.front())] == "Stem Map";
    if (stem && !stemMapSelected_) {
        rememberedStyle_ = checkedRadio(2) ? checkedRadio(2) : IdPlotLines;
        setCheck(IdPlotPoints, true);
        stemMapSelected_ = true;
    } else if (!stem && stemMapSelected_) {
        setCheck(rememberedStyle_, true);
        stemMapSelected_ = false;
    }
    PlotChoiceDialog::SelectionChanged();
}

// Lines when no style radio is checked.
int PlotAxesTitleDialog::StyleChosen() const { return checkedRadio(2) ? checkedRadio(2) : IdPlotLines; }

void PlotAxesTitleDialog::Ok() {
    const std::vector<int> sel = Selected();
    if (sel.empty()) {
        MessageBox(this, kNoPlotSelectionText, "GROVA Error", Icon::Error, Buttons::Ok);
        return;
    }
    // The name travels to Chartix and its plot file in Windows-1252.
    std::optional<std::string> typed = CurveNameBytes(kCurveNameLimit);
    if (!typed) return;
    std::string curveName = *typed;
    if (curveName == "Stem Map") curveName = StemMapCurveName(curveName, regen_, density_);
    // The choices remembered for the next plot.
    GrovaPreferences& p = PlotPreferences();
    LastPlotChoice() = sel.front();
    LastPlotChoiceText() = names_[static_cast<size_t>(sel.front())];
    StorePreferences();
    p.plotAutoUpdate = isChecked(IdPlotUpdate);
    // While Stem Map forces Points, the remembered style is stored instead, so the forced style
    // never becomes the preference.
    p.plotType = StyleNumber(stemMapSelected_ ? rememberedStyle_ : StyleChosen());
    // A curve for each variable chosen, into the graph chosen (none: a new
    // graph).
    const int graphRow = selIndex(IdPlotGraphs);
    int graph = -1;
    // Row 0, or no row, leaves graph at -1, which stands for a new graph.
    if (graphRow > 0 && static_cast<size_t>(graphRow) <= graphTitles_.size()) {
        const std::string& title = graphTitles_[static_cast<size_t>(graphRow - 1)];
        PlotWaitEnd end;
        {
            ChartixWait wait(this);
            graph = ActivePlotLink().Plot_GetGraphWithTitle(PlotSettings().app, title.c_str());
            end = wait.End();
        }
        // A graph chosen is never swapped for a new one without a word.
        if (graph < 0) {
            MessageBox(this, TargetGraphNotReachedText(title, end), "GROVA Error", Icon::Error, Buttons::Ok);
            return;
        }
    }
    // The same 0, 1 and 2 numbering as StyleNumber.
    const short style = static_cast<short>(StyleChosen() == IdPlotBars ? 2 : StyleChosen() == IdPlotPoints ? 1 : 0);
    for (int entry : sel) {
        auto c = std::make_unique<SentCurve>();
        // The position is the first name of that text (equal names: the first).
        c->position = static_cast<short>(NameIndexForOccurrence(names_, names_[static_cast<size_t>(entry)], 0));
        c->graph = graph;
        c->styleFlags = style;
        const std::string variable = utf8ToCp1252(names_[static_cast<size_t>(entry)]);  // cp1252: program's own names
        // A single curve takes the edited name, and several curves each take their variable's
        // name.
        c->name = sel.size() == 1 ? curveName : variable;
        c->autoUpdate = isChecked(IdPlotUpdate) ? 1 : 0;
        curves_.push_back(std::move(c));
    }
    EndDialog(IdOk);
}

// --- 10030 "Select Plot Data" -----------------------------------------------------------

PlotAxesDialog::PlotAxesDialog(QWidget* parent, std::vector<std::string> names, std::string docTitle,
                               std::string projectDescription, short* index, std::string* name, std::string* curveName)
    : PlotChoiceDialog(parent, 10030, "Select Plot Data", std::move(names), std::move(docTitle),
                       std::move(projectDescription), false),
      index_(index),
      name_(name),
      curveName_(curveName) {
    addRowButton(IdHelp, "Help");
    addRowButton(IdUseDefaults, "Use Defaults");
    addRowButton(IdOk, "OK", true);
    addRowButton(IdCancel, "Cancel");
    setHelpContext(1117);
    SetUp();
    on(IdOk, Event::Clicked, [this] { Ok(); });
}

// Only a single selection is possible here.
void PlotAxesDialog::Ok() {
    const std::vector<int> sel = Selected();
    if (sel.empty()) {
        MessageBox(this, kNoPlotSelectionText, "GROVA Error", Icon::Error, Buttons::Ok);
        return;
    }
    const std::optional<std::string> curveName = CurveNameBytes(kTableCurveNameLimit);
    if (!curveName) return;
    const int entry = sel.front();
    const std::string& chosen = names_[static_cast<size_t>(entry)];
    // The k-th of equal texts in the list shown is the k-th among the names.
    QListWidget* l = List(*this, ActiveList());
    // k counts equal texts ahead of the chosen entry in the shown list. With names A, B, A and a
    // sorted list showing entries 0, 2, 1, choosing entry 2 gives k = 1.
    int k = 0;
    for (int r = 0; r < l->count(); ++r) {
        if (EntryOf(l->item(r)) == entry) break;
        if (l->item(r)->text().toStdString() == chosen) ++k;
    }
    // Each result is written only through a non-null pointer.
    if (name_) *name_ = chosen;
    if (index_) *index_ = static_cast<short>(NameIndexForOccurrence(names_, chosen, k));
    if (curveName_) *curveName_ = *curveName;
    StorePreferences();
    EndDialog(IdOk);
}

// --- 10160 "Plot Program Preferences" ---------------------------------------------------

PlotPrefDialog::PlotPrefDialog(QWidget* parent) : Dialog(parent, 10160, "Plot Program Preferences") {
    QGroupBox* name = addGroup(0, "Curve Name Default", {0, 0});
    addRadio(IdPrefFileName, "File Name", 1, {0, 0, 1, 1, name});
    addRadio(IdPrefProjectTitle, "Project Title", 1, {1, 0, 1, 1, name});
    addRadio(IdPrefVariable, "Variable (Y Axis)", 1, {2, 0, 1, 1, name});
    QGroupBox* alpha = addGroup(0, "Alphabetized List?", {0, 1});
    addRadio(IdPrefYes, "Yes", 2, {0, 0, 1, 1, alpha});
    addRadio(IdPrefNo, "No", 2, {1, 0, 1, 1, alpha});
    addRowButton(IdHelp, "Help");
    addRowButton(IdUseDefaults, "Use Defaults");
    addRowButton(IdOk, "OK", true);
    addRowButton(IdCancel, "Cancel");
    setHelpContext(30418);
    const GrovaPreferences& p = PlotPreferences();
    const int c = std::clamp(p.plotCurve, 0, 2);
    setCheck(c == 0 ? IdPrefFileName : c == 1 ? IdPrefProjectTitle : IdPrefVariable, true);
    setCheck(p.axisListAlphabetical ? IdPrefYes : IdPrefNo, true);
    // Sets only the controls, and nothing is stored until OK.
    on(IdUseDefaults, Event::Clicked, [this] {
        setCheck(IdPrefFileName, true);
        setCheck(IdPrefNo, true);
    });
    on(IdOk, Event::Clicked, [this] {
        GrovaPreferences& p = PlotPreferences();
        // Neither checked reads as File Name, 0.
        p.plotCurve = isChecked(IdPrefProjectTitle) ? 1 : isChecked(IdPrefVariable) ? 2 : 0;
        p.axisListAlphabetical = isChecked(IdPrefYes);
        EndDialog(IdOk);
    });
}

// --- waiting for Chartix ----------------------------------------------------------------

namespace {

// The outermost live wait, or null.
ChartixWait*& ActiveWait() {
    static ChartixWait* active = nullptr;
    return active;
}

// A monotonic clock, so the wait rule's timing does not jump with the wall clock.
long long SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A nested wait installs nothing and shows no box. It only forwards End to the outer one.
ChartixWait::ChartixWait(QWidget* parent)
    : parent_(parent), outer_(ActiveWait()), rule_(PlotSettings().answerBoxAfterMs, PlotSettings().answerLimitMs) {
    if (outer_) return;
    ActiveWait() = this;
    scope_ = std::make_unique<PlotWaitScope>([this](int waitedMs) { return Ask(waitedMs); });
}

// The scope goes first, so no Ask runs while the box is hidden and the slot cleared.
ChartixWait::~ChartixWait() {
    if (outer_) return;
    scope_.reset();
    if (box_) box_->hide();
    ActiveWait() = nullptr;
}

PlotWaitEnd ChartixWait::End() const { return outer_ ? outer_->End() : rule_.End(); }

// Called back by the wait scope. It returns true to go on waiting and false to stop. A negative
// waitedMs means Chartix is starting.
bool ChartixWait::Ask(int waitedMs) {
    const PlotWaitRule::Step step = rule_.Next(waitedMs, cancelled_, SteadyMs());
    if (step == PlotWaitRule::Step::Stop) return false;
    if (step == PlotWaitRule::Step::ShowBox && !box_) {
        box_ = std::make_unique<Dialog>(parent_, kBoxId, "Waiting for Chartix");
        if (waitedMs < 0) {
            box_->addStatic(-1, "Chartix is starting.");
        } else {
            box_->addStatic(-1, "Chartix has not answered yet. It may be busy with a large plot, or stopped.");
            box_->addStatic(-1, "GROVA stops waiting after " + PlotAnswerLimitText() + ".");
        }
        box_->addRowButton(IdCancel, "&Cancel");
        // Escape and the close box are its Cancel too.
        box_->on(IdCancel, Event::Clicked, [this] { cancelled_ = true; });
        box_->setWindowModality(Qt::ApplicationModal);
        box_->Create();
    }
    // Asked before a call sends: nothing has waited yet.
    if (waitedMs == 0) return true;
    // Until the box is up the user's input waits: nothing else may start
    // while a plot is under way.
    QCoreApplication::processEvents(box_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (!cancelled_) return true;
    // The cancel is reported to the rule, so End tells why the wait stopped.
    rule_.Next(waitedMs, true, SteadyMs());
    return false;
}

// --- plotting from a window -------------------------------------------------------------

namespace {

// The fixed field may lack a terminator, so strnlen bounds it. Trailing spaces are trimmed, so an
// all-space field gives an empty title, which disables Project Title.
std::string ProjectDescription(const InRcd& in) {
    std::string d(in.project_description, strnlen(in.project_description, sizeof in.project_description));
    while (!d.empty() && d.back() == ' ') d.pop_back();
    return d;
}

}  // namespace

// Returns true only on OK. The results arrive through the pointers.
bool ChoosePlotVariable(QWidget* parent, WinGrovaDocument& doc, const std::vector<std::string>& names, short* index,
                        std::string* name, std::string* curveName) {
    SyncPlotSettings();
    PlotAxesDialog dlg(parent, names, doc.title(), ProjectDescription(doc.record().input), index, name, curveName);
    return dlg.Execute() == IdOk;
}

// An Answered end means Chartix replied but had no such graph. Other ends give their own reason.
std::string TargetGraphNotReachedText(const std::string& title, PlotWaitEnd end) {
    const std::string why = end == PlotWaitEnd::Answered ? "it is no longer open there, or Chartix has ended"
                                                         : PlotNoAnswerReason(end);
    return "The graph \"" + cp1252ToUtf8(title) + "\" could not be reached in Chartix: " + why +
           ". Nothing is plotted; choose another graph or \"" + kNewPlotGraph + "\".";
}

// Names are quoted and comma-joined, so {"a", "b"} gives "a", "b".
std::string PlotNotDeliveredText(const std::vector<std::string>& names, PlotWaitEnd end) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "\"" : ", \"") + cp1252ToUtf8(n) + "\"";
    const std::string why = end == PlotWaitEnd::Answered
                                ? "it is not running and could not be started, or it refused the points"
                                : PlotNoAnswerReason(end);
    return (names.size() == 1 ? "The curve " : "The curves ") + list + " could not be delivered to Chartix: " + why +
           ". Nothing of " + (names.size() == 1 ? "it" : "them") + " is plotted.";
}

// Zero means nothing was taken. The reason is read before the wait ends, and the error is shown
// after the busy cursor is gone.
int PlotTable(QWidget* parent, PlotCurveData& data, float xFrom, float xTo, float xStep, int styleFlags) {
    SyncPlotSettings();
    int taken;
    PlotWaitEnd end;
    {
        BusyCursor busy;
        ChartixWait wait(parent);
        taken = SendTableToPlot(data, xFrom, xTo, xStep, styleFlags);
        end = wait.End();
    }
    if (!taken) MessageBox(parent, PlotNotDeliveredText({data.title}, end), "GROVA Error", Icon::Error, Buttons::Ok);
    return taken;
}

// The not-delivered text needs the live wait, so it is built inside the scope. TooDense keeps the
// message the inner call wrote. Only Drawn returns true.
bool PlotStemMap(QWidget* parent, Document_Output_Tables& rec, SentCurve& curve) {
    SyncPlotSettings();
    std::string message;
    StemMapOutcome outcome;
    {
        BusyCursor busy;
        ChartixWait wait(parent);
        std::vector<std::string> notDelivered;
        outcome = PlotStemMap(rec, curve, ThePlotCurveData(), &message, &notDelivered);
        if (outcome == StemMapOutcome::NotDelivered) message = StemMapNotDeliveredText(notDelivered, wait.End());
    }
    if (outcome == StemMapOutcome::TooDense) MessageBox(parent, message, "GROVA error", Icon::Error, Buttons::Ok);
    if (outcome == StemMapOutcome::NotDelivered) MessageBox(parent, message, "GROVA Error", Icon::Error, Buttons::Ok);
    return outcome == StemMapOutcome::Drawn;
}
