// The plot windows of wingrova: the dialogs through which the user chooses
// what to plot (10400 "Plot GROVA Data" for the column views, 10030 "Select
// Plot Data" for views with a plot command of their own, 10160 "Plot
// Program Preferences", command 225), and the calls a window uses to plot:
// the stem map with its refusal box, and the plot preferences of the
// application.
//
// Before use: the program calls RegisterPlotting() once (it binds command
// 225 and points the client at the program's folder and title). Each plot
// call first brings PlotSettings() up to date from the application.
//
// Every call to the plotting program runs inside a ChartixWait: a dead link
// fails at once, and a Chartix that is slow to answer (busy, or stopped)
// never freezes the windows: they stay alive, a box lets the user stop
// waiting, and a call unanswered within a few seconds ends the plot with a
// box that says Chartix did not answer. Nothing here marks a document
// changed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "akdialog.h"
#include "grova_prefs.h"
#include "plot_client.h"

class WinGrovaDocument;

// The plot preferences held by the application (a private set when no
// application runs, e.g. in tests): curve name choice (plotCurve 0 file,
// 1 project title, 2 variable), axis-label mode (plotAxis1), style
// (plotType 0 lines, 1 points, 2 bars), alphabetised list, update default.
GrovaPreferences& PlotPreferences();
// The last variable chosen (index -1 none, and its text); not saved.
int& LastPlotChoice();
std::string& LastPlotChoiceText();
// PlotSettings() from the application: window title, program folder,
// axis-label mode.
void SyncPlotSettings();
// Binds command 225 (Editors().plotPrefs) to PlotPrefDialog.
void RegisterPlotting();

// Control ids of the plot dialogs.
enum : int {
    IdPlotProjectTitle = 101,
    IdPlotList = 103,
    IdPlotVariableName = 104,
    IdPlotUpdate = 105,
    IdPlotFileName = 106,
    IdPlotGraphs = 107,
    IdPlotGraphsNote = 108,
    IdPlotCurveName = 9000,
    IdPlotVariable = 9002,
    IdPlotSortedList = 9003,
    IdPlotDataName = 9004,
    IdPlotDataUnits = 9005,
    IdPlotAlphabetize = 2890,
    IdPlotLines = 18180,
    IdPlotPoints = 18181,
    IdPlotBars = 18182,
    IdPrefFileName = 2879,
    IdPrefProjectTitle = 2880,
    IdPrefVariable = 2881,
    IdPrefYes = 2890,
    IdPrefNo = 2891,
};
inline constexpr const char* kNoPlotSelectionText = "You must select a plot data from the list.";
inline constexpr const char* kNewPlotGraph = "[New Plot Graph]";
// The most characters of a curve name: of a curve of the column views
// (10400), and of a table's curve (10030).
inline constexpr size_t kCurveNameLimit = 79;
inline constexpr size_t kTableCurveNameLimit = 31;

// The part shared by 10400 and 10030: curve name, axis labels, the variable
// edit over its two lists.
class PlotChoiceDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // The variable entries as shown (decorated names).
    const std::vector<std::string>& entries() const { return names_; }
    // The selected entries (indexes into entries()), in list order.
    std::vector<int> Selected() const;
    // Selects entries (by index) in both lists, as a user would.
    void SelectEntries(const std::vector<int>& indexes);

protected:
    // `docTitle` is the file's name as the system names it (UTF-8);
    // `projectDescription` the record's Windows-1252 bytes.
    PlotChoiceDialog(QWidget* parent, int resourceId, const std::string& caption, std::vector<std::string> names,
                     std::string docTitle, std::string projectDescription, bool multiple);
    // Sets the controls from the plot preferences (curve name choice, list
    // order, axis labels) and selects the last variable; after the
    // subclass' controls exist.
    void SetUp();
    void UseDefaults();
    // The choice to store (undoing the shift of an empty description).
    int StoredChoice() const;
    void StorePreferences();
    virtual void SelectionChanged();
    // The curve name for the curve-name choice clicked (file name, project
    // title or the selected variable).
    void ShowChoiceText();
    // The curve name after the selection changed: the variable only while
    // the name follows it; a name the user typed stays otherwise.
    void FollowSelection();
    int ActiveList() const;
    // The curve-name edit in the Windows-1252 bytes the plot keeps, or,
    // for a character it cannot hold or a name past `limit` characters,
    // the box with the reason and nothing.
    std::optional<std::string> CurveNameBytes(size_t limit);

    std::vector<std::string> names_;
    std::string docTitle_, projectDescription_;
    bool multiple_;
    bool busy_ = false;
    bool shifted_ = false;  // project title choice shown as file name
    // The curve name as it stood before several entries were selected (the
    // edit then shows the first of them), given back with one selected.
    std::string nameBeforeSeveral_;

private:
    void CarrySelection(int from, int to);
    void Typed();
};

// 10400 "Plot GROVA Data" (help 30617), opened by the column views' 208.
class PlotAxesTitleDialog : public PlotChoiceDialog {
    Q_OBJECT
public:
    PlotAxesTitleDialog(QWidget* parent, Document_Output_Tables* rec, std::vector<std::string> names,
                        std::string docTitle, std::string projectDescription, char regenType, float density);
    // After IDOK: the new curves, in the order selected.
    std::vector<std::unique_ptr<SentCurve>> TakeCurves() { return std::move(curves_); }

private:
    void SelectionChanged() override;
    void Ok();
    int StyleChosen() const;

    char regen_;
    float density_;
    bool stemMapSelected_ = false;
    std::vector<std::string> graphTitles_;  // Chartix's graphs, its Windows-1252 bytes
    int rememberedStyle_ = IdPlotLines;
    std::vector<std::unique_ptr<SentCurve>> curves_;
};

// 10030 "Select Plot Data" (help 1117), one variable.
class PlotAxesDialog : public PlotChoiceDialog {
    Q_OBJECT
public:
    // On OK `curveName` gets the curve name in Windows-1252, as it goes to
    // the plotting program.
    PlotAxesDialog(QWidget* parent, std::vector<std::string> names, std::string docTitle,
                   std::string projectDescription, short* index, std::string* name, std::string* curveName);

private:
    void Ok();
    short* index_;
    std::string* name_;
    std::string* curveName_;
};

// 10160 "Plot Program Preferences" (help 30418).
class PlotPrefDialog : public appkit::Dialog {
    Q_OBJECT
public:
    explicit PlotPrefDialog(QWidget* parent);
};

// --- waiting for Chartix --------------------------------------------------------

// One command's wait for Chartix (PlotWaitRule, with the limits of
// PlotSettings()): while it lives, the client calls let the windows'
// events run (user input only once the box is up), the box 10410 "Waiting
// for Chartix" with its Cancel (2) comes up over `parent` when an answer
// is late (the box blocks the other windows), and a call unanswered
// within the limit ends the wait, with every call after it. A wait made
// while another lives is that one.
class ChartixWait {
public:
    explicit ChartixWait(QWidget* parent);
    ~ChartixWait();
    ChartixWait(const ChartixWait&) = delete;
    ChartixWait& operator=(const ChartixWait&) = delete;
    PlotWaitEnd End() const;
    static constexpr int kBoxId = 10410;

private:
    bool Ask(int waitedMs);
    QWidget* parent_;
    ChartixWait* outer_;
    PlotWaitRule rule_;
    std::unique_ptr<appkit::Dialog> box_;
    bool cancelled_ = false;
    std::unique_ptr<PlotWaitScope> scope_;
};

// --- plotting from a window --------------------------------------------------

// Runs 10030 over a view's variables; true on OK with the chosen index,
// name and curve name. The caller then packs its data into
// ThePlotCurveData() and calls PlotTable.
bool ChoosePlotVariable(QWidget* parent, WinGrovaDocument& doc, const std::vector<std::string>& names, short* index,
                        std::string* name, std::string* curveName);
// SendTableToPlot with the settings brought up to date, under the busy
// cursor. Labels are cut by the caller. A table the plotting program did
// not take is said in a box over `parent` (PlotNotDeliveredText); 0 then.
int PlotTable(QWidget* parent, PlotCurveData& data, float xFrom, float xTo, float xStep, int styleFlags);
// The box's text for a target graph (its Windows-1252 title) that the plot
// dialog could not reach, by how the wait for Chartix ended.
std::string TargetGraphNotReachedText(const std::string& title, PlotWaitEnd end);
// The box's text for curves (their Windows-1252 names) that did not reach
// the plotting program, by how the wait for it ended.
std::string PlotNotDeliveredText(const std::vector<std::string>& names, PlotWaitEnd end = PlotWaitEnd::Answered);
// The stem map of the stand into the curve's graph (a new one when -1);
// the box "GROVA error" when the stand is too dense, "GROVA Error" when the
// plotting program did not take every species' points (the species named).
// False unless drawn whole.
bool PlotStemMap(QWidget* parent, Document_Output_Tables& rec, SentCurve& curve);
