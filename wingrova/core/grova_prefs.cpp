#include "grova_prefs.h"

#include <unistd.h>

#include <climits>

#include <filesystem>

#include "fileio.h"
#include "inifile.h"
#include "akcase.h"

namespace fs = std::filesystem;

namespace {

bool On(const Profile& p, const char* key, bool def) { return p.GetString(key, def ? "ON" : "OFF") == "ON"; }
// The whole number at the start of the value, as the C library's integer
// conversion reads it ("13.7" gives 13); the default when the key is
// missing, the value starts with no number or holds one beyond
// [lowest, highest] (named by `limits` in the note, when given). A value
// not read whole is noted for the user.
int Int(const Profile& p, const char* key, int def, int lowest = INT_MIN, int highest = INT_MAX,
        const char* limits = nullptr) {
    return static_cast<int>(p.GetLeadingWhole(key, def, def, lowest, highest, limits));
}
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return (fs::path(folder) / name).string();
}

}  // namespace

GrovaPreferences ReadPreferences(const std::string& iniPath) {
    GrovaPreferences r;
    const Profile p(kPreferencesSection, iniPath.c_str());
    r.toolBar = On(p, "Tool Bar", true);
    r.statusBar = On(p, "Status Bar", true);
    r.metric = appkit::EqualNoCase(p.GetString("Units", "METRIC"), "METRIC");
    r.prefaceDefault = Int(p, "Preface Default", 0);
    r.singleView = On(p, "Single View", false);
    r.skipPreface = On(p, "Skip Preface", false);
    r.plotCurve = Int(p, "Plot Curve", 0);
    r.plotAxis1 = Int(p, "Plot Axis 1", 3);
    r.plotType = Int(p, "Plot Type", 0);
    r.axisListAlphabetical = On(p, "Axis List Alphabetical", false);
    r.plotAutoUpdate = On(p, "Plot AutoUpdate", false);
    r.exportColumn = On(p, "Export-Column", false);
    r.exportHeader = On(p, "Export-Header", false);
    r.fontSize = Int(p, "Font Size", 13, -INT_MAX);
    if (r.fontSize < 0) r.fontSize = -r.fontSize;
    if (r.fontSize == 0) r.fontSize = 13;
    r.fontItal = On(p, "Font Ital", false);
    r.fontWeight = Int(p, "Font Weight", 400, kLightestFontWeight, kBoldestFontWeight, "the weights a font has");
    r.fontName = p.GetString("Font Name", "Courier New");
    r.displayCT = On(p, "Display CT", true);
    r.pctPrePost = On(p, "PCT Pre/Post", true);
    r.ctPrePost = On(p, "CT Pre/Post", true);
    // The engine keeps it in 16 bits; its dialog stores 0 to 4.
    r.tablePrecision = Int(p, "TableSpec Precision", 1, 0, 4, "the precisions of the table specifications");
    return r;
}

bool WritePreferences(const std::string& iniPath, const GrovaPreferences& r, const GrovaPreferences& asRead,
                      bool fontKnown, const std::string& databaseDir) {
    Profile p(kPreferencesSection, iniPath.c_str());
    // A key the file holds keeps the user's text while its preference is
    // the one read from it ("Units = metric", "Font Weight = 4,5").
    auto text = [&](const char* key, bool changed, const std::string& value) {
        if (changed || !p.HasKey(key)) p.WriteString(key, value.c_str());
    };
    auto number = [&](const char* key, int value, int read) { text(key, value != read, std::to_string(value)); };
    auto onOff = [&](const char* key, bool on, bool read) { text(key, on != read, OnOff(on)); };
    onOff("Tool Bar", r.toolBar, asRead.toolBar);
    onOff("Status Bar", r.statusBar, asRead.statusBar);
    text("Units", r.metric != asRead.metric, r.metric ? "Metric" : "Imperial");
    number("Preface Default", r.prefaceDefault, asRead.prefaceDefault);
    onOff("Single View", r.singleView, asRead.singleView);
    onOff("Skip Preface", r.skipPreface, asRead.skipPreface);
    number("Plot Curve", r.plotCurve, asRead.plotCurve);
    number("Plot Axis 1", r.plotAxis1, asRead.plotAxis1);
    number("Plot Type", r.plotType, asRead.plotType);
    onOff("Axis List Alphabetical", r.axisListAlphabetical, asRead.axisListAlphabetical);
    onOff("Plot AutoUpdate", r.plotAutoUpdate, asRead.plotAutoUpdate);
    onOff("Export-Column", r.exportColumn, asRead.exportColumn);
    onOff("Export-Header", r.exportHeader, asRead.exportHeader);
    if (fontKnown) {
        number("Font Size", r.fontSize, asRead.fontSize);
        text("Font Name", r.fontName != asRead.fontName, r.fontName);
        number("Font Weight", r.fontWeight, asRead.fontWeight);
        onOff("Font Ital", r.fontItal, asRead.fontItal);
    }
    onOff("Display CT", r.displayCT, asRead.displayCT);
    onOff("PCT Pre/Post", r.pctPrePost, asRead.pctPrePost);
    onOff("CT Pre/Post", r.ctPrePost, asRead.ctPrePost);
    number("TableSpec Precision", r.tablePrecision, asRead.tablePrecision);
    p.WriteString("Database Directory", databaseDir.c_str());
    return p.Flush();
}

std::vector<std::string> ReadRecentFiles(const std::string& iniPath, int limit) {
    std::vector<std::string> files;
    const Profile p(kRecentSection, iniPath.c_str());
    for (int i = 1; i <= limit; ++i) {
        const std::string f = p.GetString(("File" + std::to_string(i)).c_str(), "");
        if (!f.empty()) files.push_back(f);
    }
    return files;
}

bool WriteRecentFiles(const std::string& iniPath, const std::vector<std::string>& files) {
    Profile p(kRecentSection, iniPath.c_str());
    for (int i = 1; i <= 4; ++i) {
        const std::string key = "File" + std::to_string(i);
        if (i <= static_cast<int>(files.size()))
            p.WriteString(key.c_str(), files[i - 1].c_str());
        else
            p.DeleteKey(key.c_str());
    }
    return p.Flush();
}

FileProbe RealFileProbe() {
    FileProbe probe;
    probe.find = [](const std::string& folder, const std::string& name) -> std::string {
        std::error_code ec;
        const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
        if (fs::is_regular_file(dir / name, ec)) return (dir / name).string();
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string n = it->path().filename().string();
            if (appkit::EqualNoCase(n, name) && it->is_regular_file(ec)) return it->path().string();
        }
        return std::string();
    };
    probe.writable = [](const std::string& folder) { return !folder.empty() && ::access(folder.c_str(), W_OK) == 0; };
    probe.usable = SettingsFileMayBeUsed;
    return probe;
}

std::string LocateIniFile(const std::string& cwd, const std::string& programDir,
                          const std::function<std::string()>& userPath, const FileProbe& probe) {
    // Another user may have put it there (wingrova started in /tmp).
    const std::string here = probe.find(cwd, kGrovaIniFileName);
    if (!here.empty() && probe.usable(here)) return here;
    if (!probe.writable(programDir)) return userPath();
    const std::string prog = probe.find(programDir, kGrovaIniFileName);
    if (!prog.empty()) return prog;
    return Join(programDir, kGrovaIniFileName);
}

std::string FindDatabaseFolder(const std::string& programDir, const std::vector<std::string>& pathFolders,
                               const FileProbe& probe) {
    if (!probe.find(programDir, kYieldTableFile).empty()) return programDir;
    for (const std::string& folder : pathFolders) {
        if (!folder.empty() && !probe.find(folder, kYieldTableFile).empty()) return folder;
    }
    return std::string();
}

std::vector<std::string> SplitPathList(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t colon = path.find(':', start);
        const size_t end = colon == std::string::npos ? path.size() : colon;
        if (end > start) out.push_back(path.substr(start, end - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

std::string DatabaseNotFoundMessage(const std::string& programDir) {
    return "DOS must contain a path to the '" + std::string(kYieldTableFile) +
           "' database file or it must be in the directory '" + programDir +
           "'!  Contact your System Administrator for assistance";
}

std::string DatabaseIncompleteMessage(const std::string& folder) {
    return "The directory " + folder + " must contain both the '" + kSpeciesFile + "' and '" + kYieldTableFile +
           "' database files!  Contact your System Administrator for assistance.";
}

std::string DatabaseUnreadableMessage() {
    return "GROVA is unable to read the '" + std::string(kSpeciesFile) + "' database file!\nSelect another database?";
}

std::string PrintOutputPath(const std::string& cwd, const std::string& output) {
    if (output.empty() || output.front() == '/' || cwd.empty()) return output;
    return cwd.back() == '/' ? cwd + output : cwd + "/" + output;
}

std::string PdfBesideProject(const std::string& projectPath) {
    const size_t slash = projectPath.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = projectPath.rfind('.');
    const size_t end = dot == std::string::npos || dot < nameAt ? projectPath.size() : dot;
    const std::string pdf = projectPath.substr(0, end) + ".pdf";
    // A project saved under a name ending ".pdf": its pages go beside it,
    // never over it.
    return pdf == projectPath ? projectPath + ".pdf" : pdf;
}

bool PrintsOffscreen(const std::vector<std::string>& args, const char* display, const char* waylandDisplay,
                     const char* platform) {
    const auto named = [](const char* value) { return value && *value; };
    if (args.empty() || (args[0] != "/p" && args[0] != "/P")) return false;
    return !named(display) && !named(waylandDisplay) && !named(platform);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    if (args.empty()) return c;
    if (args[0] == "/p" || args[0] == "/P") {
        if (args.size() < 2 || args[1].empty()) {
            c.kind = CommandLine::Bad;
            return c;
        }
        c.kind = CommandLine::PrintFile;
        c.path = args[1];
        if (args.size() > 2) c.output = args[2];
        return c;
    }
    if (args[0].empty()) return c;
    c.kind = CommandLine::OpenFile;
    c.path = args[0];
    return c;
}
