// The planner's main window without Qt: start-up, the project commands
// (new, open, save, save as, recent files, exit), the project banner and
// window title, the polygon and planning commands with their refreshes of
// the summary grid, and the menu commands. The Qt window (bkf_mainwindow.h)
// shows its state and forwards events; tests drive it with a fake PlannerUi.
//
// The caller owns the workspace, the grid data, the services and the
// settings store and keeps them alive; StartUp runs once before any
// command. Forms of other parts (polygon, harvest costs, products, yield,
// partial cut, location, prices, silviculture, print) open through
// PlannerUi::showForm; they store their working copies back themselves.
// Nothing here draws, and nothing throws out of a command (run() reports).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bkf_filerecord.h"
#include "bkf_helpers.h"
#include "bkf_refdata.h"
#include "bkf_summarygrid.h"
#include "bkf_workspace.h"
#include "flexgrid_data.h"

namespace bkf {

// Message boxes: icons, buttons and answers (the answers' numbers are the
// usual ones: OK 1, Cancel 2, Yes 6, No 7).
enum class MsgIcon { None, Exclamation, Information, Question, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// The forms the main window opens.
enum class FormId {
    Polygon,
    Harvest,
    NTFP,
    Yield,
    HarvMeth,
    Location,
    SpecCost,
    Silvi,
    PrintPreview,
    About,
    Information,
};

// What the main window's logic asks of its window and of the user.
class PlannerUi {
public:
    virtual ~PlannerUi() = default;
    virtual int message(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) = 0;
    // The input box; "" when cancelled.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) = 0;
    // The Open or Save As dialog started on startName ("<docs>/*.BKF");
    // the chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> chooseProjectFile(bool save, const std::string& title,
                                                         const std::string& startName) = 0;
    // Opens an existing plain file or an http/https address with the
    // desktop's program; false when no program could be started for it.
    virtual bool openDocument(const std::string& pathOrUrl) = 0;
    // Opens a form: modally (Silvi modeless). splash: the about box as the
    // start-up splash.
    virtual void showForm(FormId form) = 0;
    virtual void printSetup() = 0;
    virtual void setClipboard(const std::string& text) = 0;
    // Ends the program at once (a documents folder that cannot be used).
    virtual void endProgram() = 0;
    // The hidden large map: load (false when it cannot) and its size.
    virtual bool loadLargeMap(const std::string& path) = 0;
    virtual int largeMapWidth() const = 0;
    virtual int largeMapHeight() const = 0;
    // Copies the 120 x 120 cut-out at (x, y) of the large map into the small map.
    virtual void drawSmallMap(int x, int y) = 0;
    virtual void clearSmallMap() = 0;
    // Title, banners, enabled commands, recent files or fonts changed.
    virtual void stateChanged() = 0;
};

// Folders of the program and of the user.
struct PlannerPaths {
    std::string programFolder;   // holds the reference files, GROVA/, MORV/, samples/, Doc/
    std::string programPath;     // the program file (for the file association)
    std::string docsFolder;      // the user's documents folder for projects (ends with "/")
    std::string workFolder;      // the user's working folder for the batch runs (ends with "/")
    std::string dataHome;        // the per-user data home (XDG_DATA_HOME)
    std::string userDataFolder;  // the per-user data folder of the planner (catalogue copy, log)
};

// The main window's shown texts and enabled commands.
struct MainState {
    std::string caption = kProgramTitle;
    std::array<std::string, 2> banner{"Please add location / user information",
                                      "Please add location / user information"};
    bool bannerError = false;          // ErrorColour instead of FormColour
    std::array<bool, 6> polygonCmd{};  // cmdPolygon(0..5) and mnuPolygon(0..5)
    std::array<bool, 2> yieldCmd{};    // cmdYield(0..1), mnuYield, mnuHarvPerc
    bool sellPrice = false;            // cmdSellPrice, mnuSellPrice
    bool silvi = false;                // mnuSilv
    bool helpModePdf = false;          // mnuHelpMode(0) checked
    int fontIndex = 0;                 // mnuFont(0..2)
    bool projectInfoShown = true;      // fra(0) shown
};

class PlannerMain {
public:
    PlannerMain(Workspace& ws, forms::FlexGridData& grid, PlannerUi& ui, SettingsStore& settings, PlannerPaths paths);
    ~PlannerMain();
    PlannerMain(const PlannerMain&) = delete;
    PlannerMain& operator=(const PlannerMain&) = delete;

    Workspace& ws;
    SummaryGrid grid;
    MainState state;
    RecentFiles recent;
    std::string MORVFolder, GROVAFolder;
    bool splashMode = false;

    // Start-up in the order of the window's Load event; parts are the
    // command line's parts (SplitCmdLine). False when the program must end.
    // The files read from the program's folder and the user's catalogue
    // go on the record of files read (programFilesRead) before they are
    // read, for the object's life.
    bool StartUp(const std::vector<std::string>& parts);
    bool SetUpFolders();

    // Displays.
    void ShowProjectInfo();
    void DrawSmallMap();
    void ShowWindowTitle();
    // The new-project steps of the window: NewProject of the workspace, map,
    // banners, grid.
    void NewProject();

    // Project commands. The open project's file is on the record of files
    // read (kOpenProjectRole) from its opening until another project
    // replaces it; Save As moves it to the new name. A save (Save or Save
    // As) is refused with the reason, before any question, when its file
    // is another file of the record (the settings file, the catalogue, a
    // reference file, also through a link put at the project's own name),
    // a working file of the yield runs or the error log.
    // The save question is asked only when the project
    // holds polygons and differs from what was last opened, saved or
    // started new (byte for byte, as a save would write it); then, while
    // the product catalogue holds edits not saved as program defaults,
    // whether to save them (No drops them when the next project replaces
    // this one). False: Cancel, or a save that did not happen.
    bool LoseChangesCancel(const std::string& action);
    bool projectChanged() const;
    bool SaveOverFile();  // true when the project was saved
    bool SaveAs();
    void SelectFileToLoad();
    // Loads path; title is the name shown. False (project kept) on failure.
    bool LoadFile(const std::string& path, const std::string& title);
    void NewCmd();
    void OpenCmd();
    void SaveCmd() { SaveOverFile(); }
    void SaveAsCmd() { SaveAs(); }
    void RecentFileCmd(int i);
    // The window is closing: false cancels.
    bool QueryUnload();
    void PrintCmd();
    void PrintSetupCmd();
    void CopyTableCmd();
    void FontSizeCmd(int i);
    void HelpModeCmd(int i);
    void AboutCmd();
    void ManualCmd();
    void InformationCmd();
    void RegionalMapCmd();
    void WebCmd(int i);
    void HideProjectInfo(bool hide);

    // Polygon and planning commands.
    void PolygonCmd(int i);
    void AddLand();
    void DuplicateLand();
    void DeleteLand();
    void TimberLand();
    void HarvestCosts();
    void NonTimber();
    void YieldCmd(int i);
    void HarvestYearCmd();
    void SellingPricesCmd();
    void CarbonDioxideCmd();
    void ProjectInfoCmd();
    void SilvicultureCmd();

    // Grid events: the column under a mouse-down and the row of a double click.
    void GridMouseDown(int column);
    void GridDblClick(int row);
    void AdvancedClick(bool on);
    void SpeciesClick(bool on);
    void SpeciesKey(char key);
    // RebuildGrid with the enabling of the polygon commands.
    void RebuildGrid();

    // The polygon form's store (used by the polygon form): writes the
    // working copies into polygon CurPolyIndex; one past PolyCount appends
    // a polygon and its grid column. False when the project is full.
    bool StorePolygon();

    // Runs a command; a failure the command did not expect is reported in a
    // box and the program goes on.
    void run(const std::function<void()>& command);

    const PlannerPaths& paths() const { return paths_; }

private:
    // Opens a document, help file or web page; a missing file or a failed
    // open is told in a box naming the file or address.
    void openOrTell(const std::string& target);
    bool currentValid() const { return ws.CurPolyIndex >= 1 && ws.CurPolyIndex <= ws.PolyCount; }
    void copyStored();
    void commonEnd();
    void enableTimberCommands();
    int box(const std::string& text, const std::string& title = kProgramTitle, MsgIcon icon = MsgIcon::None,
            MsgButtons buttons = MsgButtons::Ok);

    // The project as last opened, saved or started new.
    void markUnchanged();
    std::string savedImage_;

    // The two questions of LoseChangesCancel: the project's changes, then
    // the catalogue's edits not saved as program defaults.
    bool askSaveProject(const std::string& action);
    bool askSaveCatalogue(const std::string& action);
    // Edits the user chose not to save as program defaults leave the
    // catalogue when the next project replaces this one (new or opened).
    bool dropCatalogueEdits_ = false;
    void dropDeclinedCatalogueEdits();
    // On opening: names the products the slots use whose entry in the file
    // differs from the program's (or that the program lacks) and lets the
    // user take the project's entries.
    void offerProjectProducts(const std::vector<NTPProductRec>& saved);

    // The open project's file on the record: `path` replaces the one
    // noted ("" notes none).
    void noteProject(const std::string& path);
    // Why the project may not be written to `path` ("" when it may): the
    // record but the open project's own note, which is the one file a
    // save means to replace, and the files the program itself writes.
    std::string projectWriteRefusal(const std::string& path);
    std::string notedProject_;
    // The file the open project holds: the one it was read from, then the
    // one each save made (none for a new project). A Save whose name now
    // reaches another file asks before it writes there.
    fileio::FileIdentity projectFile_;
    // Writes the project to `path`, and only to the file judged there
    // (`expected`); the project holds the file it made. "" on success.
    std::string writeProjectTo(const std::string& path, const fileio::FileIdentity& expected);
    std::deque<fileio::ReadFileNote> programFiles_;

    PlannerUi& ui_;
    SettingsStore& settings_;
    PlannerPaths paths_;
    bool mapMissingReported_ = false;
    // Reference-file notes already written to errorlog.txt in this run:
    // species.dat is read again by every new project, its notes logged once.
    std::set<std::string> loggedNotes_;
};

// The district table row of the project's region and district (nullptr
// when they lie outside the table).
const LocationRec* projectDistrict(const Workspace& ws);
// The name of the project's district as the window and the report show
// it; for a chosen location whose district row has no name (dist.dat
// skipped its line, or lacks it) kDistrictMissing.
std::string districtShown(const Workspace& ws);
// The carbon dioxide box while a figure of the whole project lies outside
// its bound (the grid's totals are blank).
constexpr const char* kTotalsHeldText =
    "The project holds a figure outside what its form accepts, so no total is worked out. Mend it in its form "
    "(the box shown on opening names it).";
constexpr const char* kDistrictMissing = "(missing from dist.dat)";

// The box shown once at start-up when a reference file had lines the
// loaders did not read as written (skipped, cut short, a blank figure):
// the notes, each naming the file, the line and the reason (the first 20,
// then how many more).
std::string referenceNotesText(const std::vector<std::string>& notes);

// The box shown when a project opens holding figures its forms do not
// accept (each naming section, record, field, value and bound) or figures
// converted on opening (each with the value used): the first 20 of each
// list, then how many more; "" when there are none.
std::string openNotesText(const std::vector<std::string>& breaches, const std::vector<std::string>& notes);

// Texts of the window.
std::string longBanner(const Workspace& ws);
std::string shortBanner(const Workspace& ws);
std::string windowCaption(const std::string& projectFileTitle);
std::string saveQuestion(const std::string& projectFileTitle, const std::string& action);
std::string co2Message(const PolyValueRec& total, const std::array<double, 2>& co2, int harvestYears);

// Shifting the per-polygon arrays: a copy of polygon i at i + 1 (the
// following polygons move up), and removing polygon i. Both keep every
// array at PolyCount + 1 elements (three product slots each) and keep the
// silviculture cases on their polygons (a deleted one turns Custom).
void DuplicatePolygon(Workspace& ws, int i);
void DeletePolygon(Workspace& ws, int i);

// The outside web addresses of the Help menu (build configuration).
struct WebLink {
    const char* caption;
    const char* address;
};
const std::array<WebLink, 7>& webLinks();
extern const char* const kRegionalMapAddress;
extern const char* const kSpeciesBookAddress;

// The Help menu's files, relative to their folders: the user manual
// (program folder, made from the help pages at build time), the MORV
// program's notes (MORV folder) and bgrova's help contents (program folder).
constexpr const char* kManualFile = "BKFUserGuide.pdf";
// The message when no viewer opens a document or web page, naming it.
std::string openFailedText(const std::string& target);
constexpr const char* kMorvHelpFile = "README.txt";
constexpr const char* kGrovaHelpFile = "help/bgrova/index.html";

// The window's resize arithmetic (twips). Input: the inner size and the
// frames' and grid's current places; output: the new sizes.
struct MainLayout {
    int frame0Top = 30, frame0Height = 2085, frame1Top = 2160;
    int gridLeft = 1530, gridTop = 240, picSMAPWidth = 1860;
    // Results.
    int frameWidth = 0, frame1Height = 0, gridWidth = 0, gridHeight = 0, picSMAPLeft = 0;
};
void resizeMain(MainLayout& l, int innerWidth, int innerHeight);

}  // namespace bkf
