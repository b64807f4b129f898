/*
 * Holds the main window's model. PlannerMain runs start-up, the file commands (new, open, save,
 * recent files), the help and information commands, and the polygon and grid commands, keeping ws
 * and the summary grid in step and showing boxes and forms through PlannerUi. Whether a project
 * has changed is judged by comparing its serialized image with the one taken by markUnchanged at
 * each new, open or save. The open project's path is noted with fileio under kOpenProjectRole, and
 * projectFile_ keeps the file's identity so a save can tell when another file now sits at that
 * name.
 */
#include "bkf_mainmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "bkf_bounds.h"
#include "bkf_catalogue.h"
#include "bkf_format.h"
#include "bkf_projectfile.h"
#include "bkf_valuation.h"
#include "bkf_zonefollow.h"
#include "akcase.h"
#include "aktext.h"

namespace bkf {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr const char* kPleaseAdd = "Please add location / user information";
constexpr const char* kSelectLocation = "You must select your Location before continuing!";

// Folders are kept with a trailing slash so paths can be built by plain concatenation; an empty
// string stays empty.
std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

// The error_code overloads keep a filesystem failure from throwing; such a failure reads as no
// folder or no file.
bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Loader messages as boxes, notes into the error log (each once a run:
// `logged` holds those written) and kept for the one box of notes
// (referenceNotesText).
class BoxSink : public MessageSink {
public:
    BoxSink(PlannerUi& ui, std::set<std::string>& logged) : ui_(ui), logged_(logged) {}
    void message(const std::string& text, const std::string& title) override {
        // An empty title falls back to the program title.
        ui_.message(text, title.empty() ? kProgramTitle : title, MsgIcon::None, MsgButtons::Ok);
    }
    // logged_ is shared by every sink of the run, so a note's text goes to the log only the first
    // time it is seen. Every note, repeated or not, is still kept in notes for this load's box.
    void note(const std::string& text) override {
        if (logged_.insert(text).second) LogNote(text);
        notes.push_back(text);
    }
    std::vector<std::string> notes;

private:
    PlannerUi& ui_;
    std::set<std::string>& logged_;
};

std::string shown(std::string_view cp1252) { return utf8FromCp1252(TrimFixStr(cp1252)); }

// The years till harvest as typed: a whole number within the bound, or
// refused with the shared whole-number reader's reason ("Enter a whole
// number." for "12.5", how to write one for "12,5") before the bound, or
// with the bound alone for a whole number beyond it.
appkit::TypedNumber readHarvestYears(const std::string& text, const FieldBound& years) {
    // The bound's limits are cut to whole numbers for the whole-number reader.
    const auto low = static_cast<long long>(years.low), high = static_cast<long long>(years.high);
    appkit::TypedNumber read = appkit::ReadTypedWholeNumber(text, low, high);
    if (read.Number()) return read;
    // When the whole-number read fails, a second, lenient read decides the message. A whole value
    // above the bound, such as 200, gets only the bound's message. Anything else, such as 12.5 or
    // text that is no number, keeps the reader's reason in front of the bound.
    const std::optional<double> number = appkit::ReadTypedNumber(text).Number();
    const bool whole = number && *number == std::floor(*number);
    read.Refuse(whole ? boundMessage(years) : read.Reason() + " " + boundMessage(years));
    return read;
}

}  // namespace

// ---------------------------------------------------------------- texts

namespace {

// The lines of a box's list: the first 20, then how many more.
std::string listLines(const std::vector<std::string>& lines) {
    // With 25 lines the text holds the first 20, each after a CRLF, and then "... and 5 more."; an
    // empty vector gives an empty string.
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) text += kCRLF + lines[i];
    if (lines.size() > kShown)
        text += kCRLF + std::string("... and ") + std::to_string(lines.size() - kShown) + " more.";
    return text;
}

}  // namespace

std::string referenceNotesText(const std::vector<std::string>& notes) {
    return "Some lines of the reference files were not read as written:" + listLines(notes) + kCRLF + kCRLF +
           "Every note is also in errorlog.txt.";
}

std::string openNotesText(const std::vector<std::string>& breaches, const std::vector<std::string>& notes) {
    std::string text;
    // Each part appears only when it has lines, and a blank line separates the two parts when both
    // are present. With neither, the result is empty, which LoadFile takes as nothing to show.
    if (!breaches.empty())
        text +=
            "This project holds figures that its forms do not accept. They are kept as the file holds them; "
            "the polygons holding them are marked in the grid and left out of the totals and the report, and "
            "a figure of the whole project leaves the totals blank, until you mend it in its form:" +
            listLines(breaches);
    if (!notes.empty())
        text += std::string(text.empty() ? "" : std::string(kCRLF) + kCRLF) +
                "Figures converted on opening:" + listLines(notes);
    if (!text.empty()) text += std::string(kCRLF) + kCRLF + "Every one is also in errorlog.txt.";
    return text;
}

const LocationRec* projectDistrict(const Workspace& ws) {
    const int r = ws.CurProject.Region, d = ws.CurProject.District;
    // A region or district index out of range gives null rather than reading outside
    // LocationTable.
    if (r < 0 || r >= kRegions || d < 0 || d >= kDistricts) return nullptr;
    return &ws.ref.LocationTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)];
}

std::string districtShown(const Workspace& ws) {
    const LocationRec* d = projectDistrict(ws);
    const std::string name = d ? shown(d->Name.raw()) : "";
    // A blank district name becomes kDistrictMissing only when a district was found and a FIZ is
    // chosen; otherwise the blank name is shown.
    return name.empty() && d && ws.CurProject.FIZIndex != -1 ? kDistrictMissing : name;
}

std::string longBanner(const Workspace& ws) {
    const ProjectInfoRec& p = ws.CurProject;
    const int r = p.Region;
    // An out-of-range region shows as blank.
    const std::string region = r >= 0 && r < kRegions ? shown(ws.ref.RegionNames[static_cast<std::size_t>(r)].raw())
                                                      : "";
    return "User Name: " + shown(p.UserName.raw()) + kCRLF + "Date: " + formatLongDate(p.ProjectDate) + kCRLF +
           "Location: " + shown(p.LocationDesc.raw()) + kCRLF + "Forest Region: " + region + kCRLF +
           "Forest District: " + districtShown(ws);
}

std::string shortBanner(const Workspace& ws) {
    const ProjectInfoRec& p = ws.CurProject;
    return shown(p.UserName.raw()) + " - " + shown(p.LocationDesc.raw()) + " - " + districtShown(ws) +
           " - FIZ: " + shown(p.FIZ.raw());
}

std::string windowCaption(const std::string& title) {
    // An untitled project reads "New File" after the program title.
    return std::string(kProgramTitle) + " - " + (title.empty() ? "New File" : title);
}

std::string saveQuestion(const std::string& title, const std::string& action) {
    const std::string t = TrimFixStr(title);
    // The title is trimmed, so a blank title is named 'NEW PROJECT' in the question.
    return "Save changes to current project " + (t.empty() ? std::string("'NEW PROJECT'") : "'" + t + "'") +
           " before " + action + "?";
}

std::string co2Message(const PolyValueRec& total, const std::array<double, 2>& co2, int years) {
    // Totals worked from a valuation that could not be worked out are no figures.
    auto volume = [&](double v) {
        // Unvalued is checked before SpeciesMissing. The per-year rates from co2 are always
        // printed as numbers.
        return total.Unvalued         ? std::string(kNotValued)
               : total.SpeciesMissing ? std::string(kSpeciesMissing)
                                      : formatNumber(v, "#,##0");
    };
    std::string s = "The trees in this forest have taken in about " + volume(total.VolumeNow) +
                    " tonnes of carbon dioxide to date. *" + kCRLF + kCRLF;
    s += "The trees in this forest are currently taking in about " + formatNumber(co2[0], "#,##0") +
         " tonnes of carbon dioxide per year. *" + kCRLF + kCRLF;
    // With zero years the two harvest-time sentences are left out.
    if (years != 0) {
        s += std::string(kCRLF) + "The trees in this forest will have taken in about " + volume(total.CutVolume) +
             " tonnes of carbon dioxide when harvested in " + std::to_string(years) + " years. *" + kCRLF + kCRLF;
        s += "The trees in this forest will be taking in about " + formatNumber(co2[1], "#,##0") +
             " tonnes of carbon dioxide per year at the time of harvest in " + std::to_string(years) + " years. *" +
             kCRLF + kCRLF;
    }
    s += std::string(kCRLF) + "* Notes:" + kCRLF +
         "Approximate carbon dioxide taken in (sequestered) is for the above-ground part of trees including "
         "the bole, stump, top, and branches.  There is an additional amount absorbed in the below-ground "
         "portion of trees.";
    return s;
}

// ---------------------------------------------------------------- arrays

namespace {
// Makes room for a copy of element i. The vector grows to p + 1 slots so that index p is valid,
// and elements i..p-1 move up by one, leaving slots i and i + 1 equal. For p 4 and i 2: v[4] =
// v[3], then v[3] = v[2].
template <class V> void growShift(V& v, int p, int i) {
    v.resize(static_cast<std::size_t>(p) + 1);
    for (int k = p - 1; k >= i; --k) v[static_cast<std::size_t>(k) + 1] = v[static_cast<std::size_t>(k)];
}
// Closes the gap at i. Elements i + 1..p move down by one and the vector is cut to p slots,
// dropping index p. For p 4 and i 2: v[2] = v[3], v[3] = v[4], and the size becomes 4.
template <class V> void shrinkShift(V& v, int p, int i) {
    for (int k = i; k <= p - 1; ++k) v[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k) + 1];
    v.resize(static_cast<std::size_t>(p));
}
}  // namespace

void DuplicatePolygon(Workspace& ws, int i) {
    // The count is raised first, because p, the new count, is the index the arrays are grown to
    // reach.
    const int p = ws.PolyCount + 1;
    ws.PolyCount = static_cast<int16_t>(p);
    growShift(ws.Polygons, p, i);
    growShift(ws.PolyCruise, p, i);
    growShift(ws.PolyHarvCost, p, i);
    growShift(ws.PolyCurve, p, i);
    growShift(ws.PolyValue, p, i);
    // Each polygon has three product slots, so the array grows to three times p + 1 and the slots
    // shift as blocks of three. The resize must come before the shift, which writes slot k + 1.
    ws.PolyNTP.resize(3 * (static_cast<std::size_t>(p) + 1));
    for (int k = p - 1; k >= i; --k)
        for (int s = 0; s < 3; ++s) ws.ntpSlot(k + 1, s) = ws.ntpSlot(k, s);
    // The silviculture cases stay on their polygons.
    for (auto& c : ws.SilviInfo.PolyIndex)
        if (c > i) ++c;
}

void DeletePolygon(Workspace& ws, int i) {
    const int p = ws.PolyCount;
    shrinkShift(ws.Polygons, p, i);
    shrinkShift(ws.PolyCruise, p, i);
    shrinkShift(ws.PolyCurve, p, i);
    shrinkShift(ws.PolyHarvCost, p, i);
    shrinkShift(ws.PolyValue, p, i);
    // The product slots move down before the resize to 3 * p, so polygon p's slots are read before
    // they are dropped.
    for (int k = i; k <= p - 1; ++k)
        for (int s = 0; s < 3; ++s) ws.ntpSlot(k, s) = ws.ntpSlot(k + 1, s);
    ws.PolyNTP.resize(3 * static_cast<std::size_t>(p));
    ws.PolyCount = static_cast<int16_t>(p - 1);
    // A case on the deleted polygon turns Custom with its figures kept;
    // the others stay on their polygons.
    // Its increment, worked out from the curve with every digit, is kept
    // as the Custom case's box holds a typed one.
    for (std::size_t c = 0; c < ws.SilviInfo.PolyIndex.size(); ++c) {
        int16_t& on = ws.SilviInfo.PolyIndex[c];
        if (on == i) {
            on = -1;
            ws.SilviInfo.MAI[c] = heldFigure(ws.SilviInfo.MAI[c], kMaiBound);
        } else if (on > i) {
            --on;
        }
    }
}

// ---------------------------------------------------------------- layout

void resizeMain(MainLayout& l, int w, int h) {
    // Sizes are clipped to 0..32767, so a window smaller than the margins gives zero rather than a
    // negative size. The small map is never placed left of 5000.
    auto clip = [](int v) { return std::clamp(v, 0, 32767); };
    l.frameWidth = clip(w - 120);
    l.frame1Height = clip(h - l.frame1Top - 60);
    l.gridWidth = clip(l.frameWidth - l.gridLeft - 120);
    l.gridHeight = clip(l.frame1Height - l.gridTop - 120);
    l.picSMAPLeft = std::max(5000, l.frameWidth - l.picSMAPWidth - 120);
}

// ---------------------------------------------------------------- the model

PlannerMain::PlannerMain(Workspace& w, forms::FlexGridData& g, PlannerUi& ui, SettingsStore& settings,
                         PlannerPaths paths)
    : ws(w), grid(w, g), ui_(ui), settings_(settings), paths_(std::move(paths)) {
    // The trailing slashes let every later path be built by appending a file name.
    paths_.programFolder = withSlash(paths_.programFolder);
    paths_.docsFolder = withSlash(paths_.docsFolder);
    paths_.workFolder = withSlash(paths_.workFolder);
}

// Noting an empty path on destruction drops the fileio read note of the last open project.
PlannerMain::~PlannerMain() { noteProject(""); }

void PlannerMain::noteProject(const std::string& path) {
    // Noting the same path again does nothing. Otherwise the old note is dropped before the new
    // one is made, and an empty path stands for no open project.
    if (path == notedProject_) return;
    fileio::ForgetFileRead(notedProject_, kOpenProjectRole);
    notedProject_ = path;
    fileio::NoteFileRead(notedProject_, kOpenProjectRole);
}

std::string PlannerMain::projectWriteRefusal(const std::string& path) {
    // The candidate path is checked against the yield programs' work files and the error log, the
    // files this run writes.
    std::vector<fileio::RunFile> written = yieldRunWorkFiles(paths_.workFolder);
    written.push_back({errorLogFile(), kErrorLogRole});
    // The open project's own note is set aside while asking, so that its
    // name, made a link to another file of the record, is still refused.
    const std::string own = notedProject_;
    noteProject("");
    const fileio::WriteResult clash = fileio::OutputClash(path, "the project", written);
    noteProject(own);
    std::string why = clash.message;
    // The clash message's first letter is capitalized so it can open a box line. An empty result
    // means the path may be written.
    if (!why.empty()) why[0] = appkit::AsciiUpper(why[0]);
    return why;
}

int PlannerMain::box(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) {
    return ui_.message(text, title, icon, buttons);
}

void PlannerMain::run(const std::function<void()>& command) {
    // An exception thrown by a command ends in a critical box instead of leaving the program.
    // stateChanged runs after every command, failed or not, so the window shows the current state.
    try {
        command();
    } catch (const std::exception& e) {
        box(std::string("The command could not be completed: ") + e.what(), kProgramTitle, MsgIcon::Critical);
    } catch (...) {
        box("The command could not be completed.", kProgramTitle, MsgIcon::Critical);
    }
    ui_.stateChanged();
}

bool PlannerMain::StartUp(const std::vector<std::string>& parts) {
    // The file association: asked once, per user (no system-wide writes).
    if (!paths_.dataHome.empty() && shouldAskAssociation(settings_, paths_.dataHome, paths_.programPath)) {
        const bool yes = box(kAssociateQuestion, kAssociateTitle, MsgIcon::Question, MsgButtons::YesNo) == kAnswerYes;
        const std::string err = recordAssociationAnswer(settings_, yes, paths_.dataHome, paths_.programPath);
        if (!err.empty()) box(err, kProgramTitle, MsgIcon::Exclamation);
    }
    // The about box is shown as a splash only when no file was passed; splashMode is true only
    // while that showForm call runs.
    if (parts.empty()) {
        splashMode = true;
        ui_.showForm(FormId::About);
        splashMode = false;
    }
    // User and location are blanked and the district conversion cleared before the reference files
    // load.
    ws.CurProject.UserName = "";
    ws.CurProject.LocationDesc = "";
    ws.ref.DistConvert.clear();
    // programFiles_ is rebuilt from scratch on each start-up.
    programFiles_.clear();
    for (const fileio::RunFile& f : programFilesRead(paths_.programFolder, withSlash(paths_.userDataFolder)))
        programFiles_.emplace_back(f.path, f.role);
    BoxSink sink(ui_, loggedNotes_);
    // The product catalogue comes from the file ntpFileToRead picks from the program and user data
    // folders. Notes from every reference file are gathered into one box.
    loadReferenceData(ws, {paths_.programFolder, ntpFileToRead(paths_.programFolder, paths_.userDataFolder)}, sink);
    if (!sink.notes.empty()) box(referenceNotesText(sink.notes), kProgramTitle, MsgIcon::Exclamation);
    MORVFolder = paths_.programFolder + "MORV/";
    GROVAFolder = paths_.programFolder + "GROVA/";
    // A folder that cannot be used ends the program here, before the recent files, the grid or a
    // project are set up.
    if (!SetUpFolders()) return false;
    recent.GetLastFiles(settings_);
    // Missing yield program folders are reported but do not stop start-up.
    if (!isFolder(MORVFolder)) box("ERROR: MORV Program path not found!", "Path Not Found!", MsgIcon::Exclamation);
    if (!isFolder(GROVAFolder)) box("ERROR: GROVA Program path not found!", "Path Not Found!", MsgIcon::Exclamation);
    grid.GridRowHeight = 240;
    state.fontIndex = 0;
    grid.LayoutGrid();
    // A blank project is set up first, so a file that fails to load still leaves a new project to
    // work in. The command-line path serves as both the path and the title.
    NewProject();
    if (!parts.empty()) LoadFile(parts[0], parts[0]);
    ui_.stateChanged();
    return true;
}

bool PlannerMain::SetUpFolders() {
    // The sample projects are copied in only when MakePath returns 1 for the documents folder, and
    // the work folder's result is not looked at. Both folders must still pass TestFolderAccess,
    // whose messages are joined into one box.
    const int16_t created = MakePath(paths_.docsFolder);
    MakePath(paths_.workFolder);
    const std::string message = TestFolderAccess(paths_.docsFolder) + TestFolderAccess(paths_.workFolder);
    if (!message.empty()) {
        box(message);
        ui_.endProgram();
        return false;
    }
    if (created == 1) {
        std::error_code ec;
        std::string failed;
        const fs::path samples = fs::path(paths_.programFolder) / "samples";
        // The error_code overloads end the loop on a missing samples folder or a read error, which
        // is reported once after the loop. Entries that are not regular files are skipped.
        for (fs::directory_iterator it(samples, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            // Written as every save is (no link another user planted is
            // followed on the way into the documents folder).
            std::string data, why;
            if (readWholeFile(it->path().string(), data, why))
                why = writeFileAtomically((fs::path(paths_.docsFolder) / it->path().filename()).string(), data);
            // Failures are collected per file into one box rather than stopping the copy.
            if (!why.empty()) failed += it->path().filename().string() + ": " + why + kCRLF;
        }
        if (ec) failed += samples.string() + ": " + ec.message() + kCRLF;
        if (!failed.empty())
            box(std::string("The sample projects could not be copied into ") + paths_.docsFolder + kCRLF + failed,
                kProgramTitle, MsgIcon::Exclamation);
    }
    return true;
}

void PlannerMain::ShowProjectInfo() {
    // FIZIndex -1 means no location has been chosen. The Add polygon, selling price and
    // silviculture commands stay disabled until one is chosen.
    const bool chosen = ws.CurProject.FIZIndex != -1;
    if (!chosen) {
        state.banner = {kSelectLocation, kSelectLocation};
        state.bannerError = true;
    } else {
        state.banner = {longBanner(ws), shortBanner(ws)};
        state.bannerError = false;
        grid.ShowPriceLabels();
    }
    state.polygonCmd[0] = chosen;
    state.sellPrice = chosen;
    state.silvi = chosen;
}

void PlannerMain::DrawSmallMap() {
    // A zero or negative map position means the project has no point to mark.
    if (ws.CurProject.MapX > 0 && ws.CurProject.MapY > 0) ui_.drawSmallMap(ws.CurProject.MapX, ws.CurProject.MapY);
}

void PlannerMain::ShowWindowTitle() { state.caption = windowCaption(ws.ProjectFileTitle); }

void PlannerMain::NewProject() {
    noteProject("");
    projectFile_ = {};
    dropDeclinedCatalogueEdits();
    const std::string map = paths_.programFolder + "map.gif";
    // A missing map picture is reported once per run, not on every new project.
    if (!ui_.loadLargeMap(map) && !mapMissingReported_) {
        mapMissingReported_ = true;
        box("The map picture could not be loaded: " + map, kProgramTitle, MsgIcon::Exclamation);
    }
    BoxSink sink(ui_, loggedNotes_);
    bkf::NewProject(ws, paths_.programFolder + "species.dat", sink);
    grid.ResetGridTotals();
    // The grid is laid out again only when the species count differs from the one the layout was
    // made for.
    if (ws.SpeciesCount != grid.layoutS()) grid.LayoutGrid();
    grid.SetHarvestAgeLabel();
    state.banner = {kPleaseAdd, kPleaseAdd};
    state.bannerError = false;
    ui_.clearSmallMap();
    state.polygonCmd[0] = false;
    state.sellPrice = false;
    state.silvi = false;
    grid.LayoutNTPRows();
    RebuildGrid();
    // The blank project's image becomes the saved image, so a new project counts as unchanged.
    markUnchanged();
}

namespace {
// The project as a save would write it, but for the time of the save.
std::string projectImage(const Workspace& ws) {
    try {
        // The save time is fixed at 0.0, so two images of the same project compare equal whenever
        // they are taken.
        return serializeProject(ws, 0.0);
    } catch (const std::exception&) {
        return {};  // cannot be saved as it stands: counts as changed
    }
}
}  // namespace

void PlannerMain::markUnchanged() { savedImage_ = projectImage(ws); }

bool PlannerMain::projectChanged() const {
    const std::string now = projectImage(ws);
    // An empty image, meaning the project could not be serialized, always counts as changed.
    return now.empty() || now != savedImage_;
}

bool PlannerMain::LoseChangesCancel(const std::string& action) {
    // The catalogue question comes only when the project question did not stop the action; a false
    // from either one stops it.
    return askSaveProject(action) && askSaveCatalogue(action);
}

bool PlannerMain::askSaveProject(const std::string& action) {
    // A project with no polygons is never asked about. Cancel returns false.
    if (ws.PolyCount <= 0 || !projectChanged()) return true;
    const int a = box(saveQuestion(ws.ProjectFileTitle, action), "Save Changes", MsgIcon::Exclamation,
                      MsgButtons::YesNoCancel);
    if (a == kAnswerYes) return SaveOverFile();  // a save that did not happen stops the action
    return a == kAnswerNo;
}

bool PlannerMain::askSaveCatalogue(const std::string& action) {
    const std::vector<std::string> edits = catalogueEditsNotSaved(ws);
    if (edits.empty()) return true;
    const int a = box(catalogueEditsQuestion(edits, action), kCatalogueEditsTitle, MsgIcon::Question,
                      MsgButtons::YesNoCancel);
    if (a == kAnswerYes) {
        const std::string err = saveCatalogueAsDefaults(ws, userNTPFile(paths_.userDataFolder));
        if (err.empty()) return true;
        // Not saved: the project stays open with its edits.
        box("The products could not be saved as program defaults.\r\n" + err, kProgramTitle, MsgIcon::Exclamation);
        return false;
    }
    // No: the next project starts from the program's catalogue.
    if (a == kAnswerNo) dropCatalogueEdits_ = true;
    return a == kAnswerNo;
}

void PlannerMain::dropDeclinedCatalogueEdits() {
    if (!dropCatalogueEdits_) return;
    restoreCatalogueDefaults(ws);
    dropCatalogueEdits_ = false;
}

void PlannerMain::offerProjectProducts(const std::vector<NTPProductRec>& saved) {
    // When the project's saved products differ from the current catalogue, the differences are
    // listed in a box. It is a Yes/No question only when projectEntriesOffered, otherwise an Ok
    // notice, and settleProjectProducts is told Yes only in the offered case.
    const std::vector<ProductDifference> diffs = projectCatalogueDifferences(ws, saved);
    if (diffs.empty()) return;
    std::vector<std::string> lines;
    for (const ProductDifference& d : diffs) lines.push_back(productDifferenceLine(d));
    const bool offered = projectEntriesOffered(diffs);
    const int a = box(projectProductsText(listLines(lines), offered), kProjectProductsTitle,
                      offered ? MsgIcon::Question : MsgIcon::Exclamation, offered ? MsgButtons::YesNo : MsgButtons::Ok);
    settleProjectProducts(ws, saved, diffs, offered && a == kAnswerYes);
}

std::string PlannerMain::writeProjectTo(const std::string& path, const fileio::FileIdentity& expected) {
    // The project's own file is the one this save may replace.
    const fileio::ReplacingNotedFile own(notedProject_, kOpenProjectRole);
    std::optional<fileio::ExpectedSaveTarget> judged;
    // judged is made only when the expected identity is known. projectFile_ takes judged's Written
    // identity only after an error-free save that reports a known one; otherwise projectFile_
    // stays as it was.
    if (expected.known) judged.emplace(path, expected);
    std::string err = saveProjectFile(ws, path);
    if (err.empty() && judged && judged->Written().known) projectFile_ = judged->Written();
    return err;
}

bool PlannerMain::SaveOverFile() {
    const std::string name = TrimFixStr(ws.ProjectFileName);
    // A blank name, or one that no longer leads to an existing file, goes to Save As.
    if (!name.empty() && isFile(name)) {
        // The clash check is made before the identity question, but its refusal is reported only
        // after the user has answered.
        std::string err = projectWriteRefusal(name);
        const fileio::FileIdentity now = fileio::IdentityOf(name);
        // The question comes only when the file's identity was recorded at open or save and the
        // name now holds a different regular file.
        if (err.empty() && projectFile_.known && now.IsFile() && !(now == projectFile_)) {
            // Another file at the project's name (a link put there, a file
            // moved over it): written only when the user says so.
            const std::string reached = fileio::ResolveSaveTarget(name);
            // linked means the name now resolves to another path, which the question names.
            const bool linked = !reached.empty() && reached != name;
            if (box(name + " is no longer the file this project was opened from or last saved as: " +
                        (linked ? "the name now leads to " + reached + ", another file.\r\n\r\nSave the project into " +
                                      reached + "?"
                                : std::string("another file was put at that name.\r\n\r\nSave the project over it?")),
                    kProgramTitle, MsgIcon::Exclamation, MsgButtons::YesNo) != kAnswerYes)
                return false;
        }
        // now, the identity the user has just accepted, is the identity the write is checked
        // against.
        if (!err.empty())
            err = "The project could not be saved.\r\n" + err;
        else
            err = writeProjectTo(name, now);
        if (!err.empty()) {
            box(err, kProgramTitle, MsgIcon::Exclamation);
            return false;
        }
        markUnchanged();
        return true;
    }
    return SaveAs();
}

bool PlannerMain::SaveAs() {
    // A cancelled dialog returns false, which stops any action waiting on the save.
    const auto path = ui_.chooseProjectFile(true, "Save As", paths_.docsFolder + "*.BKF");
    if (!path) return false;
    if (const std::string why = projectWriteRefusal(*path); !why.empty()) {
        box("The project could not be saved.\r\n" + why, kProgramTitle, MsgIcon::Exclamation);
        return false;
    }
    // The file the question is about is the one written.
    const fileio::FileIdentity chosen = fileio::IdentityOf(*path);
    if (fs::exists(*path) &&
        box("Overwrite existing file?", "Overwrite", MsgIcon::None, MsgButtons::OkCancel) != kAnswerOk)
        return false;
    // The old name and title are put back if the write fails, so the project keeps pointing at its
    // last file.
    const std::string oldName = ws.ProjectFileName, oldTitle = ws.ProjectFileTitle;
    ws.ProjectFileName = *path;
    ws.ProjectFileTitle = FileFromPath(*path);
    // Saved over its own file, the project replaces it.
    const std::string err = writeProjectTo(*path, chosen);
    if (!err.empty()) {
        ws.ProjectFileName = oldName;
        ws.ProjectFileTitle = oldTitle;
        box(err, kProgramTitle, MsgIcon::Exclamation);
        return false;
    }
    // Only after a successful write does the new path become the noted project and head the recent
    // list.
    noteProject(*path);
    markUnchanged();
    ShowWindowTitle();
    recent.AddLast(*path);
    recent.OrderINISave(settings_);
    return true;
}

void PlannerMain::SelectFileToLoad() {
    const auto path = ui_.chooseProjectFile(false, "Open", paths_.docsFolder + "*.BKF");
    if (!path) return;
    LoadFile(*path, FileFromPath(*path));
}

bool PlannerMain::LoadFile(const std::string& path, const std::string& title) {
    const LoadOutcome out = loadProjectFile(ws, path, static_cast<float>(ui_.largeMapWidth()),
                                            static_cast<float>(ui_.largeMapHeight()));
    // A failed load changes no file name, note or recent entry.
    if (!out.ok) {
        box(out.error, kProgramTitle, MsgIcon::Exclamation);
        return false;
    }
    ws.ProjectFileName = path;
    ws.ProjectFileTitle = title;
    noteProject(path);
    projectFile_ = fileio::IdentityOf(path);
    recent.AddLast(path);
    recent.OrderINISave(settings_);
    if (out.oldFile) box(kOldFileText, kOldFileTitle, MsgIcon::Information);
    // Each breach and note goes to the error log, with the path in front, before the one box is
    // shown.
    if (const std::string text = openNotesText(out.breaches, out.notes); !text.empty()) {
        for (const std::string& b : out.breaches) LogNote(path + ": " + b);
        for (const std::string& n : out.notes) LogNote(path + ": " + n);
        box(text, kProgramTitle, MsgIcon::Exclamation);
    }
    // Declined catalogue edits are dropped before the project's products are compared with the
    // catalogue.
    dropDeclinedCatalogueEdits();
    offerProjectProducts(out.savedCatalogue);
    // The project brings its own species table: rows follow its length.
    if (ws.SpeciesCount != grid.layoutS()) grid.LayoutGrid();
    // The rows the previous project used are laid out again, so that only
    // this project's species and products show (in the grid and on paper).
    grid.ResetGridTotals();
    grid.LayoutNTPRows();
    ShowProjectInfo();
    ui_.clearSmallMap();
    DrawSmallMap();
    grid.SetHarvestAgeLabel();
    RebuildGrid();
    ShowWindowTitle();
    // What the refresh worked out again is part of the project as opened.
    markUnchanged();
    return true;
}

void PlannerMain::NewCmd() {
    if (!LoseChangesCancel("starting a new project")) return;
    NewProject();
    ShowWindowTitle();
}

void PlannerMain::OpenCmd() {
    if (LoseChangesCancel("opening existing project")) SelectFileToLoad();
}

void PlannerMain::RecentFileCmd(int i) {
    // Only the visible slots among the four recent files can be opened. The path is read before
    // the save question and also serves as the title.
    if (i < 0 || i > 3 || !recent.visible(i)) return;
    const std::string path = TrimFixStr(recent.paths[static_cast<std::size_t>(i)]);
    if (!LoseChangesCancel("opening existing project")) return;
    LoadFile(path, path);
}

bool PlannerMain::QueryUnload() { return LoseChangesCancel("exiting program"); }

void PlannerMain::PrintCmd() { ui_.showForm(FormId::PrintPreview); }
void PlannerMain::PrintSetupCmd() { ui_.printSetup(); }

void PlannerMain::CopyTableCmd() {
    // Every cell, the row codes and hidden rows included.
    ui_.setClipboard(tableText(grid.data().texts()));
}

void PlannerMain::FontSizeCmd(int i) {
    if (i < 0 || i > 2) return;
    state.fontIndex = i;
    // Row heights for the three font sizes: index 1 gives 300.
    static constexpr int16_t heights[] = {240, 300, 360};
    grid.GridRowHeight = heights[i];
    grid.LayoutGrid();
    RebuildGrid();
    // The layout wrote the species rows' plain labels: the prices again.
    if (ws.CurProject.FIZIndex != -1) grid.ShowPriceLabels();
}

// Help mode 0 is PDF; any other index chooses the web.
void PlannerMain::HelpModeCmd(int i) { state.helpModePdf = i == 0; }

void PlannerMain::AboutCmd() {
    // With splashMode false the box is shown as the about box, not as the start-up splash.
    splashMode = false;
    ui_.showForm(FormId::About);
}

std::string openFailedText(const std::string& target) {
    // A target that isWebAddress accepts is called a web page; anything else is called a file.
    return (isWebAddress(target) ? "The web page " : "The file ") + target + " could not be opened.";
}

void PlannerMain::openOrTell(const std::string& target) {
    // A target that is neither a web address nor an existing file is reported as not found without
    // trying to open it.
    if (!isWebAddress(target) && !isFile(target)) {
        box("File not found: " + target);
        return;
    }
    if (!ui_.openDocument(target)) box(openFailedText(target));
}

void PlannerMain::ManualCmd() { openOrTell(paths_.programFolder + kManualFile); }

void PlannerMain::InformationCmd() { ui_.showForm(FormId::Information); }

void PlannerMain::RegionalMapCmd() {
    // The help mode picks either the web address or the copy under the program's Doc folder.
    if (!state.helpModePdf)
        openOrTell(kRegionalMapAddress);
    else
        openOrTell(paths_.programFolder + "Doc/regdismap.PDF");
}

void PlannerMain::WebCmd(int i) {
    // Values 0..6 index webLinks, and 7 and 8 open the two yield programs' help files; any other
    // value does nothing.
    if (i >= 0 && i <= 6)
        openOrTell(webLinks()[static_cast<std::size_t>(i)].address);
    else if (i == 7)
        openOrTell(MORVFolder + kMorvHelpFile);
    else if (i == 8)
        openOrTell(paths_.programFolder + kGrovaHelpFile);
}

void PlannerMain::HideProjectInfo(bool hide) { state.projectInfoShown = !hide; }

// ---------------------------------------------------------------- polygon commands

void PlannerMain::copyStored() {
    // Loads the current polygon's stored record, cruise and curve into the working copies the
    // forms edit. Harvest costs and products are loaded separately by the commands that need them.
    const auto i = static_cast<std::size_t>(ws.CurPolyIndex);
    ws.CurPolyRec = ws.Polygons[i];
    ws.CurCruise = ws.PolyCruise[i];
    ws.CurCurve = ws.PolyCurve[i];
}

void PlannerMain::commonEnd() {
    const bool any = ws.PolyCount > 0;
    // Commands 1..5 follow whether any polygon exists; command 0, Add, is set by ShowProjectInfo
    // and NewProject.
    for (int k = 1; k <= 5; ++k) state.polygonCmd[static_cast<std::size_t>(k)] = any;
    state.yieldCmd = {any, any};
}

void PlannerMain::RebuildGrid() {
    grid.RebuildGrid();
    commonEnd();
}

void PlannerMain::PolygonCmd(int i) {
    switch (i) {
        case 0: AddLand(); break;
        case 1: DuplicateLand(); break;
        case 2: DeleteLand(); break;
        case 3: TimberLand(); break;
        case 4: HarvestCosts(); break;
        case 5: NonTimber(); break;
        default: break;
    }
}

void PlannerMain::AddLand() {
    if (ws.PolyCount >= kMaxPolygons) {
        box("No more polygons can be added.");
        return;
    }
    const int previous = ws.CurPolyIndex;
    // The current index is set one past the count to stand for a new polygon, with blank working
    // records.
    grid.SwitchCurPoly(ws.PolyCount + 1);
    ws.CurPolyRec = ws.BlankPolyRec;
    ws.CurCruise = ws.BlankCruise;
    ws.CurCurve = ws.BlankCurve;
    ui_.showForm(FormId::Polygon);
    // An index still past the count means no polygon was added (StorePolygon adds one only when
    // storing past the count), so the previous polygon is made current again.
    if (ws.CurPolyIndex > ws.PolyCount) {
        grid.SwitchCurPoly(previous);
        commonEnd();
        return;
    }
    const int n = ws.CurPolyIndex;
    const auto ni = static_cast<std::size_t>(n);
    grid.RefreshColumn(n);
    // Only land kinds above NoTimber get the harvest cost form, with the district's planting cost
    // as the reforestation default when a district is set.
    if (landKind(ws.Polygons[ni].ManagementType) > LandKind::NoTimber) {
        copyStored();
        if (const LocationRec* d = projectDistrict(ws)) ws.DefaultHarvCost.ReforestPerHa = d->PlantCost;
        ws.CurHarvCost = ws.DefaultHarvCost;
        ui_.showForm(FormId::Harvest);
        grid.RefreshColumn(n);
    }
    // Each of the new polygon's three product slots takes the polygon's area before the products
    // form opens.
    for (int s = 0; s < 3; ++s) ws.ntpSlot(n, s).Area = ws.Polygons[ni].AreaHa;
    for (int s = 0; s < 3; ++s) ws.CurPolyNTP[static_cast<std::size_t>(s)] = ws.ntpSlot(n, s);
    ui_.showForm(FormId::NTFP);
    // The products' profit is part of the polygon's value: value it again,
    // as the Non Timber command does, before its products and the totals.
    grid.FillPolygonColumn(n);
    grid.RefreshProducts(n);
    grid.SwitchCurPoly(n);
    commonEnd();
}

void PlannerMain::DuplicateLand() {
    if (!currentValid()) return;
    if (ws.PolyCount >= kMaxPolygons) {
        box("No more polygons can be added.");
        return;
    }
    const int i = ws.CurPolyIndex;
    DuplicatePolygon(ws, i);
    // DuplicatePolygon places the copy at i + 1 and leaves the original current at i.
    grid.RefreshColumn(i);
    RebuildGrid();
}

void PlannerMain::DeleteLand() {
    if (!currentValid()) return;
    const int i = ws.CurPolyIndex;
    const std::string name = shown(ws.Polygons[static_cast<std::size_t>(i)].Name.raw());
    if (box("Are you sure you would like to delete the polygon labelled: " + name, "Delete Polygon " + name,
            MsgIcon::Exclamation, MsgButtons::YesNo) == kAnswerYes) {
        DeletePolygon(ws, i);
        // Deleting the last polygon moves the current index to the new last one, which is 0 when
        // none are left.
        if (ws.CurPolyIndex > ws.PolyCount) grid.SwitchCurPoly(ws.PolyCount);
        RebuildGrid();
    }
    // commonEnd also runs on No, leaving the commands as they were.
    commonEnd();
}

void PlannerMain::TimberLand() {
    if (!currentValid()) return;
    copyStored();
    ui_.showForm(FormId::Polygon);
    grid.RefreshColumn(ws.CurPolyIndex);
    commonEnd();
}

void PlannerMain::HarvestCosts() {
    if (!currentValid()) return;
    const int i = ws.CurPolyIndex;
    // Harvest costs apply only to land kinds above NoTimber.
    if (landKind(ws.Polygons[static_cast<std::size_t>(i)].ManagementType) <= LandKind::NoTimber) {
        box("Only Timber polygons can be harvested.");
        return;
    }
    copyStored();
    ws.CurHarvCost = ws.PolyHarvCost[static_cast<std::size_t>(i)];
    ui_.showForm(FormId::Harvest);
    grid.RefreshColumn(i);
    commonEnd();
}

void PlannerMain::NonTimber() {
    if (!currentValid()) return;
    const int i = ws.CurPolyIndex;
    for (int s = 0; s < 3; ++s) ws.CurPolyNTP[static_cast<std::size_t>(s)] = ws.ntpSlot(i, s);
    ui_.showForm(FormId::NTFP);
    grid.FillPolygonColumn(i);
    grid.RefreshProducts(i);
    commonEnd();
}

void PlannerMain::YieldCmd(int k) {
    if (!currentValid()) return;
    const int i = ws.CurPolyIndex;
    copyStored();
    if (k == 0) {
        // The yield form opens only for land that hasTimber; otherwise k 0 does nothing beyond
        // loading the working copies.
        if (hasTimber(landKind(ws.Polygons[static_cast<std::size_t>(i)].ManagementType))) ui_.showForm(FormId::Yield);
    } else {
        ui_.showForm(FormId::HarvMeth);
        grid.RefreshColumn(i);
    }
}

void PlannerMain::HarvestYearCmd() {
    // A text that is no whole number of years is refused with its reason
    // like a number out of range: "soon" read as 0 years and revalued every
    // polygon, "12.5" is not 12 years, "12,5" not 125. The box then asks
    // again with the text as typed, until it is taken or cancelled.
    const FieldBound years = harvestYearsBound(maxHarvestYears(ws));
    // The box first shows the current years, and after a refusal the text as last typed.
    std::string shown = std::to_string(ws.HarvestYears);
    std::optional<double> taken;
    for (;;) {
        const std::string answer = ui_.inputBox("How many years till harvest?", "Years Till Harvest", shown);
        // An empty answer leaves the years unchanged.
        if (answer.empty()) return;
        const appkit::TypedNumber read = readHarvestYears(answer, years);
        taken = read.Number();
        if (taken) break;
        box(read.Reason());
        shown = answer;
    }
    const double n = *taken;
    // An unchanged value skips relabelling and refreshing the grid.
    if (n == ws.HarvestYears) return;
    ws.HarvestYears = static_cast<int16_t>(n);
    grid.SetHarvestAgeLabel();
    grid.RefreshGrid();
}

void PlannerMain::SellingPricesCmd() {
    ui_.showForm(FormId::SpecCost);
    grid.ShowPriceLabels();
    grid.RefreshGrid();
}

void PlannerMain::CarbonDioxideCmd() {
    // While totalsHeld, only kTotalsHeldText is shown. Otherwise CalcCO2 leaves out the polygons
    // the grid holds out.
    if (grid.totalsHeld()) {
        box(kTotalsHeldText, "Carbon Dioxide Sequestered");
        return;
    }
    const auto co2 = CalcCO2(ws, grid.heldOutPolygons());
    box(co2Message(ws.PolyValueTotal, co2, ws.HarvestYears), "Carbon Dioxide Sequestered");
}

void PlannerMain::ProjectInfoCmd() {
    const int was = ws.CurProject.Interior != 0 ? 1 : 0;
    ui_.showForm(FormId::Location);
    ShowProjectInfo();
    // The zone (a place in another zone, or the zone's class read anew from
    // fiz.dat) prices the timber: the grid, and so any print, shows what
    // the project shows when opened again.
    grid.RefreshGrid();
    const int now = ws.CurProject.Interior != 0 ? 1 : 0;
    // A zone change is reported only when polygons exist, listing what zoneFollowers returns.
    if (now != was && ws.PolyCount > 0)
        box(zoneChangeText(was, now, zoneFollowers(ws, now, was)), kZoneChangeTitle, MsgIcon::Information);
}

void PlannerMain::SilvicultureCmd() { ui_.showForm(FormId::Silvi); }

// ---------------------------------------------------------------- grid events

void PlannerMain::enableTimberCommands() {
    // Only a valid current polygon of a kind above NoTimber enables harvest costs and both yield
    // commands.
    const bool timber = currentValid() &&
                        landKind(ws.Polygons[static_cast<std::size_t>(ws.CurPolyIndex)].ManagementType) >
                            LandKind::NoTimber;
    state.polygonCmd[4] = timber;
    state.yieldCmd = {timber, timber};
}

void PlannerMain::GridMouseDown(int column) {
    // Polygon n sits in grid column n + 2, the column StorePolygon sets up for it.
    grid.SwitchCurPoly(column - 2);
    enableTimberCommands();
}

void PlannerMain::GridDblClick(int r) {
    const int S = grid.layoutS();
    // Row 1 toggles the polygon's exclusion, then the totals, row heights and its column are
    // redone.
    if (r == 1) {
        if (!currentValid()) return;
        auto& type = ws.Polygons[static_cast<std::size_t>(ws.CurPolyIndex)].ManagementType;
        type = withExclusion(type, !isExcluded(type));
        grid.CalcGridTotals();
        grid.ShowGridTotals();
        grid.SetGridRowHeights();
        grid.FillPolygonColumn(ws.CurPolyIndex);
    } else if (r == SummaryGrid::kRowHarvestAge) {
        HarvestYearCmd();
    } else if (r == 2 * S + 20) {
        if (state.yieldCmd[1]) YieldCmd(1);
    } else {
        // With S 5, row 30 opens harvest methods (handled above), rows above 44 open products,
        // rows 34 to 44 open harvest costs, and any other row below 34 opens the polygon form.
        // Each opens only when its command is enabled.
        const int c = r > 2 * S + 34 ? 5 : r < 2 * S + 24 ? 3 : 4;
        if (state.polygonCmd[static_cast<std::size_t>(c)]) PolygonCmd(c);
    }
}

void PlannerMain::AdvancedClick(bool on) {
    grid.advanced = on;
    grid.SetGridRowHeights();
}

void PlannerMain::SpeciesClick(bool on) {
    grid.species = on;
    grid.SetGridRowHeights();
}

void PlannerMain::SpeciesKey(char key) {
    // Only the A key, in either case, shows every row.
    if (key == 'a' || key == 'A') grid.ShowAllRows();
}

bool PlannerMain::StorePolygon() {
    int i = ws.CurPolyIndex;
    // An index past the count is a new polygon. addPolygon returns 0 when none can be added, and
    // otherwise the grid is widened to the count plus three columns, with the new polygon at
    // column i + 2.
    if (i > ws.PolyCount) {
        i = ws.addPolygon();
        if (i == 0) return false;
        ws.CurPolyIndex = static_cast<int16_t>(i);
        grid.data().setCols(ws.PolyCount + 3);
        grid.data().setColWidth(i + 2, kPolygonColumnWidth);
        grid.data().setColAlign(i + 2, forms::Align::Right);
    }
    // An index of 0 or less stores nothing.
    if (i < 1) return false;
    const auto pi = static_cast<std::size_t>(i);
    ws.Polygons[pi] = ws.CurPolyRec;
    ws.PolyCruise[pi] = ws.CurCruise;
    ws.PolyCurve[pi] = ws.CurCurve;
    return true;
}

}  // namespace bkf
