#include "grova_prefs.h"

#include <unistd.h>

#include <climits>

#include <filesystem>
#include <utility>

#include "fileio.h"
#include "inifile.h"
#include "akcase.h"

namespace fs = std::filesystem;

namespace {

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// How a preference is written in the file and read back.
enum class Form {
    Switch,  // "ON" or "OFF"; on only for the exact text "ON"
    Units,   // "Metric" or "Imperial"; metric when it reads "METRIC" in any case
    Whole,   // the whole number at the start, within [lowest, highest]
    Size,    // a whole number read without its sign; 0 gives the default
    Text,
};

// One key of the section: its name, its form, the preference it holds and
// the limits of its number (named by `limits` in the note, when given).
struct PreferenceKey {
    const char* name;
    Form form;
    bool GrovaPreferences::*flag = nullptr;
    int GrovaPreferences::*whole = nullptr;
    std::string GrovaPreferences::*text = nullptr;
    bool font = false;  // written only when the font is known
    int lowest = INT_MIN;
    int highest = INT_MAX;
    const char* limits = nullptr;
};

constexpr PreferenceKey Switch(const char* name, bool GrovaPreferences::*flag, bool font = false) {
    return {name, Form::Switch, flag, nullptr, nullptr, font};
}
constexpr PreferenceKey Whole(const char* name, int GrovaPreferences::*whole, int lowest = INT_MIN,
                              int highest = INT_MAX, const char* limits = nullptr) {
    return {name, Form::Whole, nullptr, whole, nullptr, false, lowest, highest, limits};
}

// The keys of the section, in the order the program writes them: the one
// list that both reading and writing go through.
const PreferenceKey kPreferenceKeys[] = {
    Switch("Tool Bar", &GrovaPreferences::toolBar),
    Switch("Status Bar", &GrovaPreferences::statusBar),
    {"Units", Form::Units, &GrovaPreferences::metric},
    Whole("Preface Default", &GrovaPreferences::prefaceDefault),
    Switch("Single View", &GrovaPreferences::singleView),
    Switch("Skip Preface", &GrovaPreferences::skipPreface),
    Whole("Plot Curve", &GrovaPreferences::plotCurve),
    Whole("Plot Axis 1", &GrovaPreferences::plotAxis1),
    Whole("Plot Type", &GrovaPreferences::plotType),
    Switch("Axis List Alphabetical", &GrovaPreferences::axisListAlphabetical),
    Switch("Plot AutoUpdate", &GrovaPreferences::plotAutoUpdate),
    Switch("Export-Column", &GrovaPreferences::exportColumn),
    Switch("Export-Header", &GrovaPreferences::exportHeader),
    {"Font Size", Form::Size, nullptr, &GrovaPreferences::fontSize, nullptr, true, -INT_MAX},
    {"Font Name", Form::Text, nullptr, nullptr, &GrovaPreferences::fontName, true},
    {"Font Weight", Form::Whole, nullptr, &GrovaPreferences::fontWeight, nullptr, true, kLightestFontWeight,
     kBoldestFontWeight, "the weights a font has"},
    Switch("Font Ital", &GrovaPreferences::fontItal, true),
    Switch("Display CT", &GrovaPreferences::displayCT),
    Switch("PCT Pre/Post", &GrovaPreferences::pctPrePost),
    Switch("CT Pre/Post", &GrovaPreferences::ctPrePost),
    // The engine keeps it in 16 bits; its dialog stores 0 to 4.
    Whole("TableSpec Precision", &GrovaPreferences::tablePrecision, 0, 4, "the precisions of the table specifications"),
};

// Notes a switch or the units written as none of the words the key takes
// (a trailing "; comment" is part of the value), with the word used.
void NoteWord(const Profile& p, const char* key, const std::string& text, const char* problem, const char* used) {
    SettingsValueNote note;
    note.path = p.Path();
    note.section = kPreferencesSection;
    note.key = key;
    note.text = text;
    note.problem = problem;
    note.usedWord = used;
    NoteSettingsValue(std::move(note));
}

// Reads key `k` into `r`; a missing key keeps the default `r` holds. A
// whole number is the one at the start of the value, as the C library's
// integer conversion reads it ("13.7" gives 13); the default where the
// value starts with no number or holds one beyond the limits. A value not
// read whole is noted for the user.
void ReadKey(const Profile& p, const PreferenceKey& k, GrovaPreferences& r) {
    switch (k.form) {
        case Form::Switch: {
            const std::string text = p.GetString(k.name, OnOff(r.*k.flag));
            r.*k.flag = text == "ON";
            if (text != "ON" && text != "OFF") NoteWord(p, k.name, text, "it is neither ON nor OFF", "OFF");
            break;
        }
        case Form::Units: {
            const std::string text = p.GetString(k.name, "METRIC");
            r.*k.flag = appkit::EqualNoCase(text, "METRIC");
            if (!(r.*k.flag) && !appkit::EqualNoCase(text, "IMPERIAL"))
                NoteWord(p, k.name, text, "it is neither Metric nor Imperial", "Imperial");
            break;
        }
        case Form::Whole:
        case Form::Size: {
            const int def = r.*k.whole;
            int v = static_cast<int>(p.GetLeadingWhole(k.name, def, def, k.lowest, k.highest, k.limits));
            if (k.form == Form::Size) v = v < 0 ? -v : v == 0 ? def : v;
            r.*k.whole = v;
            break;
        }
        case Form::Text: r.*k.text = p.GetString(k.name, (r.*k.text).c_str()); break;
    }
}

// The text key `k` is written with, and whether its preference differs
// from the one read.
std::pair<std::string, bool> WrittenKey(const PreferenceKey& k, const GrovaPreferences& r,
                                        const GrovaPreferences& asRead) {
    switch (k.form) {
        case Form::Switch: return {OnOff(r.*k.flag), r.*k.flag != asRead.*k.flag};
        case Form::Units: return {r.*k.flag ? "Metric" : "Imperial", r.*k.flag != asRead.*k.flag};
        case Form::Whole:
        case Form::Size: return {std::to_string(r.*k.whole), r.*k.whole != asRead.*k.whole};
        case Form::Text: return {r.*k.text, r.*k.text != asRead.*k.text};
    }
    return {"", false};
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return (fs::path(folder) / name).string();
}

}  // namespace

GrovaPreferences ReadPreferences(const std::string& iniPath) {
    GrovaPreferences r;
    const Profile p(kPreferencesSection, iniPath.c_str());
    for (const PreferenceKey& k : kPreferenceKeys) ReadKey(p, k, r);
    return r;
}

bool WritePreferences(const std::string& iniPath, const GrovaPreferences& r, const GrovaPreferences& asRead,
                      bool fontKnown, const std::string& databaseDir) {
    Profile p(kPreferencesSection, iniPath.c_str());
    // A key the file holds keeps the user's text while its preference is
    // the one read from it ("Units = metric", "Font Weight = 4,5").
    for (const PreferenceKey& k : kPreferenceKeys) {
        if (k.font && !fontKnown) continue;
        const auto [value, changed] = WrittenKey(k, r, asRead);
        if (changed || !p.HasKey(k.name)) p.WriteString(k.name, value.c_str());
    }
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
