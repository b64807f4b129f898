// wingrova's preferences in the settings file, where that file and the
// species database are found, and the command line. Free of windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kPreferencesSection = "Preferences";
inline constexpr const char* kVexlorSection = "Vexlor Engine Defaults";
inline constexpr const char* kRecentSection = "Recent Files";
inline constexpr const char* kGrovaIniFileName = "wingrova.ini";
inline constexpr const char* kYieldTableFile = "YieldTbl.Dbf";
inline constexpr const char* kSpeciesFile = "SpecTrt.Dbf";

// The weights a font has; the tables' font takes no other.
inline constexpr int kLightestFontWeight = 100;
inline constexpr int kBoldestFontWeight = 900;

struct GrovaPreferences {
    bool toolBar = true;
    bool statusBar = true;
    bool metric = true;      // "Units"
    int prefaceDefault = 0;  // 0 New, 1 Open
    bool singleView = false;
    bool skipPreface = false;
    int plotCurve = 0;
    int plotAxis1 = 3;
    int plotType = 0;
    bool axisListAlphabetical = false;
    bool plotAutoUpdate = false;
    bool exportColumn = false;
    bool exportHeader = false;
    int fontSize = 13;  // pixel height of the characters
    bool fontItal = false;
    int fontWeight = 400;  // kLightestFontWeight to kBoldestFontWeight
    std::string fontName = "Courier New";
    bool displayCT = true;
    bool pctPrePost = true;
    bool ctPrePost = true;
    int tablePrecision = 1;

    bool operator==(const GrovaPreferences&) const = default;
};

// Reads section "Preferences"; a missing key keeps its default. Switches are
// on only for the exact text "ON"; "Units" is metric when it reads "METRIC"
// in any case. A font weight outside kLightestFontWeight to
// kBoldestFontWeight, and a table precision outside 0 to 4, give the
// default; a number not read as written is noted (inifile's settings value
// notes) with the value used and why.
GrovaPreferences ReadPreferences(const std::string& iniPath);
// Writes the preferences in the program's order: each key the file lacks,
// and each whose preference differs from `asRead` (the preferences as
// ReadPreferences gave them); a key whose preference is the one read keeps
// the user's text. The font keys are written only when `fontKnown`. False
// when the file could not be written.
bool WritePreferences(const std::string& iniPath, const GrovaPreferences& prefs, const GrovaPreferences& asRead,
                      bool fontKnown, const std::string& databaseDir);

// Recent files kept in the settings file (section "Recent Files").
std::vector<std::string> ReadRecentFiles(const std::string& iniPath, int limit = 4);
bool WriteRecentFiles(const std::string& iniPath, const std::vector<std::string>& files);

// The file system as the searches see it (replaceable for tests).
struct FileProbe {
    // The path of a file named `name` in `folder`, matched without regard
    // to case; "" when there is none.
    std::function<std::string(const std::string& folder, const std::string& name)> find;
    // True when new files can be written in the folder.
    std::function<bool(const std::string& folder)> writable;
    // True when the settings file found at `path` may be used: one that
    // another user may have placed is not (SettingsFileMayBeUsed, which
    // tells the settings notice why).
    std::function<bool(const std::string& path)> usable;
};
FileProbe RealFileProbe();

// The settings file: wingrova.ini of the current folder (when the probe
// finds it usable), else of the program folder; when neither exists, the
// program folder's. Where the program folder cannot be written (an
// installed program), the per-user file `userPath` is used instead.
std::string LocateIniFile(const std::string& cwd, const std::string& programDir,
                          const std::function<std::string()>& userPath, const FileProbe& probe);

// The database folder: the program folder when it holds YieldTbl.Dbf, else
// the first folder of `pathFolders` that does; "" when none.
std::string FindDatabaseFolder(const std::string& programDir, const std::vector<std::string>& pathFolders,
                               const FileProbe& probe);
// The folders of a PATH text.
std::vector<std::string> SplitPathList(const std::string& path);

// The texts of the start-up checks.
std::string DatabaseNotFoundMessage(const std::string& programDir);
std::string DatabaseIncompleteMessage(const std::string& folder);
std::string DatabaseUnreadableMessage();

struct CommandLine {
    enum Kind { None, OpenFile, PrintFile, Bad } kind = None;
    std::string path;
    std::string output;  // print mode: a PDF file to print to ("" the printer)
};
// argv[1..]: nothing; "/p", a file and optionally a PDF file to print to
// (print and quit); a file name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether the program runs on Qt's offscreen platform: in print mode
// ("/p" first, with or without a file), which shows no window, when no
// display is named (DISPLAY and WAYLAND_DISPLAY unset or empty) and no
// platform chosen (QT_QPA_PLATFORM unset or empty); null for unset.
bool PrintsOffscreen(const std::vector<std::string>& args, const char* display, const char* waylandDisplay,
                     const char* platform);

// Print mode's file names, as bytes (a name need not be UTF-8): the PDF
// named on the command line, taken against the folder `cwd` when relative;
// and the PDF beside a project, its path with the file name's last
// extension replaced by ".pdf" ("/d/a.b.grv" gives "/d/a.b.pdf"; a
// project "/d/st.pdf" gives "/d/st.pdf.pdf", never the project itself).
std::string PrintOutputPath(const std::string& cwd, const std::string& output);
std::string PdfBesideProject(const std::string& projectPath);
