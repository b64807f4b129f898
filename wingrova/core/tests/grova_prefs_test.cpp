// Preferences in the settings file, the searches for the settings file and
// the species database, and the command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "akcase.h"
#include "grova_prefs.h"
#include "inifile.h"

namespace {

// A stand-in for any field's value, to count an aggregate's fields.
struct AnyValue {
    template <class T> operator T() const;
};

// The number of fields of the aggregate T.
template <class T, class... Seen> constexpr std::size_t FieldCount() {
    if constexpr (requires { T{Seen{}..., AnyValue{}}; })
        return FieldCount<T, Seen..., AnyValue>();
    else
        return sizeof...(Seen);
}

// Calls f(name, field) for every field of the preferences, in the order of
// the struct. The binding names every field and the count is checked
// against the struct's own, so that a field added there stops this file
// building until it is named here.
template <class Prefs, class F> void ForEachPreference(Prefs& p, F&& f) {
    auto& [toolBar, statusBar, metric, prefaceDefault, singleView, skipPreface, plotCurve, plotAxis1, plotType,
           axisListAlphabetical, plotAutoUpdate, exportColumn, exportHeader, fontSize, fontItal, fontWeight, fontName,
           displayCT, pctPrePost, ctPrePost, tablePrecision] = p;
    static constexpr const char* kNames[] = {
        "toolBar",      "statusBar", "metric",        "prefaceDefault",       "singleView",     "skipPreface",
        "plotCurve",    "plotAxis1", "plotType",      "axisListAlphabetical", "plotAutoUpdate", "exportColumn",
        "exportHeader", "fontSize",  "fontItal",      "fontWeight",           "fontName",       "displayCT",
        "pctPrePost",   "ctPrePost", "tablePrecision"};
    auto fields = std::tie(toolBar, statusBar, metric, prefaceDefault, singleView, skipPreface, plotCurve, plotAxis1,
                           plotType, axisListAlphabetical, plotAutoUpdate, exportColumn, exportHeader, fontSize,
                           fontItal, fontWeight, fontName, displayCT, pctPrePost, ctPrePost, tablePrecision);
    static_assert(std::tuple_size_v<decltype(fields)> == FieldCount<GrovaPreferences>() &&
                  std::size(kNames) == FieldCount<GrovaPreferences>());
    std::apply(
        [&](auto&... v) {
            std::size_t i = 0;
            (f(kNames[i++], v), ...);
        },
        fields);
}

}  // namespace

// The preferences as a failed comparison shows them, every field by name.
void PrintTo(const GrovaPreferences& p, std::ostream* os) {
    const char* comma = "";
    ForEachPreference(p, [&](const char* name, const auto& v) {
        *os << comma << name << " " << v;
        comma = ", ";
    });
}

namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetSettingsValueNotes();
        dir = fs::temp_directory_path() / ("grova_prefs_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ini = (dir / "wingrova.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(ini);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string ini;
};

TEST_F(PrefsFile, MissingKeysTakeDefaultsAndOnlyExactOnSwitches) {
    GrovaPreferences p = ReadPreferences(ini);
    EXPECT_TRUE(p.toolBar);
    EXPECT_TRUE(p.statusBar);
    EXPECT_TRUE(p.metric);
    EXPECT_FALSE(p.singleView);
    EXPECT_EQ(p.plotAxis1, 3);
    EXPECT_EQ(p.fontSize, 13);
    EXPECT_EQ(p.fontWeight, 400);
    EXPECT_EQ(p.fontName, "Courier New");
    EXPECT_EQ(p.tablePrecision, 1);

    Write(
        "[Preferences]\nTool Bar=on\nSingle View=ON\nUnits=metric\nFont Size=-15\n"
        "Preface Default=1x\nDisplay CT=OFF\n");
    p = ReadPreferences(ini);
    EXPECT_FALSE(p.toolBar);  // "on" is not "ON"
    EXPECT_TRUE(p.singleView);
    EXPECT_TRUE(p.metric);  // compared without case
    EXPECT_EQ(p.fontSize, 15);
    EXPECT_EQ(p.prefaceDefault, 1);  // leading number
    EXPECT_FALSE(p.displayCT);
    Write("[Preferences]\nUnits=Imperial\n");
    EXPECT_FALSE(ReadPreferences(ini).metric);
}

TEST_F(PrefsFile, WritesInTheProgramsOrderAndTheFontOnlyWhenKnown) {
    GrovaPreferences p;
    p.metric = false;
    p.exportHeader = true;
    ASSERT_TRUE(WritePreferences(ini, p, p, false, "/data/db"));
    std::string text = Read();
    const char* order[] = {"Tool Bar=ON",           "Status Bar=ON",
                           "Units=Imperial",        "Preface Default=0",
                           "Single View=OFF",       "Skip Preface=OFF",
                           "Plot Curve=0",          "Plot Axis 1=3",
                           "Plot Type=0",           "Axis List Alphabetical=OFF",
                           "Plot AutoUpdate=OFF",   "Export-Column=OFF",
                           "Export-Header=ON",      "Display CT=ON",
                           "PCT Pre/Post=ON",       "CT Pre/Post=ON",
                           "TableSpec Precision=1", "Database Directory=/data/db"};
    size_t at = 0;
    for (const char* key : order) {
        const size_t found = text.find(key);
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GT(found + 1, at) << key;
        at = found;
    }
    EXPECT_EQ(text.find("Font"), std::string::npos);
    fs::remove(ini);
    ASSERT_TRUE(WritePreferences(ini, p, p, true, ""));
    text = Read();
    EXPECT_LT(text.find("Export-Header=ON"), text.find("Font Size=13"));
    EXPECT_LT(text.find("Font Ital=OFF"), text.find("Display CT=ON"));
    EXPECT_EQ(ReadPreferences(ini).metric, false);
}

// Every preference is written and read back through the same key: each
// field here is set apart from its default, so a field read or written
// under one key only comes back as its default. The binding below names
// every field, so a field added to the preferences fails to build here
// until it is set too.
TEST_F(PrefsFile, EveryPreferenceComesBackAsWritten) {
    GrovaPreferences p;
    auto& [toolBar, statusBar, metric, prefaceDefault, singleView, skipPreface, plotCurve, plotAxis1, plotType,
           axisListAlphabetical, plotAutoUpdate, exportColumn, exportHeader, fontSize, fontItal, fontWeight, fontName,
           displayCT, pctPrePost, ctPrePost, tablePrecision] = p;
    for (bool* flag : {&toolBar, &statusBar, &metric, &singleView, &skipPreface, &axisListAlphabetical, &plotAutoUpdate,
                       &exportColumn, &exportHeader, &fontItal, &displayCT, &pctPrePost, &ctPrePost})
        *flag = !*flag;
    prefaceDefault = 1;
    plotCurve = 5;
    plotAxis1 = 7;
    plotType = 2;
    fontSize = 17;
    fontWeight = 700;
    fontName = "Lucida Console";
    tablePrecision = 3;
    ASSERT_NE(p, GrovaPreferences());

    const GrovaPreferences defaults;
    ASSERT_TRUE(WritePreferences(ini, p, defaults, true, "/db"));
    EXPECT_EQ(ReadPreferences(ini), p);
    // Written again over the file, each changed back to its default.
    ASSERT_TRUE(WritePreferences(ini, defaults, p, true, "/db"));
    EXPECT_EQ(ReadPreferences(ini), defaults);
}

// Each preference alone set apart from its default (a switch turned, a
// number one more, a text lengthened) comes back as written: one without
// its row in the list of keys is neither written nor read and fails here,
// named, whatever the test above sets.
TEST_F(PrefsFile, EachPreferenceAloneComesBackUnderItsOwnKey) {
    const GrovaPreferences defaults;
    for (std::size_t k = 0; k < FieldCount<GrovaPreferences>(); ++k) {
        GrovaPreferences p;
        std::string name;
        std::size_t i = 0;
        ForEachPreference(p, [&](const char* n, auto& v) {
            if (i++ != k) return;
            name = n;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                v = !v;
            else if constexpr (std::is_same_v<T, int>)
                v += 1;
            else
                v += " Bold";
        });
        ASSERT_NE(p, defaults) << name;
        fs::remove(ini);
        ASSERT_TRUE(WritePreferences(ini, p, defaults, true, "/db"));
        EXPECT_EQ(ReadPreferences(ini), p) << name << " did not come back as written";
    }
}

// A preferences section behind a byte-order mark is read; numbers not
// read as written are noted once each, and at exit a preference the user
// did not change keeps the text the user wrote; one changed is written.
TEST_F(PrefsFile, NumbersNotReadWholeAreNotedAndKeptAtExit) {
    const std::string text =
        "\xEF\xBB\xBF[Preferences]\nUnits=Imperial\nFont Size=13.7\nPlot Axis 1=2x\nPlot Curve=\n"
        "Font Weight=99999999999\nTableSpec Precision=70000\nPreface Default=nan\n";
    Write(text);
    const GrovaPreferences p = ReadPreferences(ini);
    EXPECT_FALSE(p.metric);
    EXPECT_EQ(p.fontSize, 13);
    EXPECT_EQ(p.plotAxis1, 2);
    EXPECT_EQ(p.plotCurve, 0);
    EXPECT_EQ(p.fontWeight, 400);    // beyond an int: the default
    EXPECT_EQ(p.tablePrecision, 1);  // beyond the 0 to 4 its dialog stores: the default
    EXPECT_EQ(p.prefaceDefault, 0);
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    std::map<std::string, std::pair<std::string, double>> noted;
    for (const SettingsValueNote& n : notes) {
        EXPECT_EQ(n.path, ini);
        EXPECT_EQ(n.section, "Preferences");
        noted[n.key] = {n.text, n.used};
    }
    EXPECT_EQ(notes.size(), 6u);
    EXPECT_EQ(noted["Font Size"], std::make_pair(std::string("13.7"), 13.0));
    EXPECT_EQ(noted["Plot Axis 1"], std::make_pair(std::string("2x"), 2.0));
    EXPECT_EQ(noted["Plot Curve"], std::make_pair(std::string(""), 0.0));
    EXPECT_EQ(noted["Font Weight"], std::make_pair(std::string("99999999999"), 400.0));
    EXPECT_EQ(noted["TableSpec Precision"], std::make_pair(std::string("70000"), 1.0));
    EXPECT_EQ(noted["Preface Default"], std::make_pair(std::string("nan"), 0.0));
    EXPECT_TRUE(ReadPreferences(ini).metric == false && TakeSettingsValueNotes().empty());  // once per key

    ASSERT_TRUE(WritePreferences(ini, p, p, true, "/db"));
    std::string saved = Read();
    EXPECT_EQ(saved.rfind(text, 0), 0u) << saved;  // what the user wrote stays, first
    EXPECT_EQ(saved.find("[Preferences]", 4), std::string::npos) << saved;
    GrovaPreferences changed = p;
    changed.fontSize = 15;
    ASSERT_TRUE(WritePreferences(ini, changed, p, true, "/db"));
    saved = Read();
    EXPECT_NE(saved.find("\nFont Size=15\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nPlot Axis 1=2x\n"), std::string::npos) << saved;
}

// A switch or the units written as none of the words the key takes is
// read as before (a switch on only for "ON", the units metric only for
// "METRIC" in any case; a trailing "; comment" is part of the value) and
// noted once, with the word used; the words the keys take, in any case
// for the units, are not noted.
TEST_F(PrefsFile, WordsNotReadAsWrittenAreNotedOnce) {
    const struct {
        const char* key;
        const char* text;
        const char* problem;  // "" when read as written
        const char* used;
    } cases[] = {
        {"Units", "metric ; mine", "it is neither Metric nor Imperial", "Imperial"},
        {"Units", "Metrisch", "it is neither Metric nor Imperial", "Imperial"},
        {"Units", "imperial", "", ""},
        {"Units", "METRIC", "", ""},
        {"Tool Bar", "on", "it is neither ON nor OFF", "OFF"},
        {"Tool Bar", "ON ; shown", "it is neither ON nor OFF", "OFF"},
        {"Display CT", "yes", "it is neither ON nor OFF", "OFF"},
        {"Display CT", "", "it is neither ON nor OFF", "OFF"},
        {"Single View", "OFF", "", ""},
        {"Single View", "ON", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        ForgetSettingsValueNotes();
        Write(std::string("[Preferences]\n") + c.key + "=" + c.text + "\n");
        ReadPreferences(ini);
        const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
        if (!*c.problem) {
            EXPECT_TRUE(notes.empty());
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(SettingsValueNotesText(notes), "These settings are not read as they are written:\n" + ini +
                                                     ", [Preferences] " + c.key + "=" + c.text + ": " + c.problem +
                                                     "; " + c.used + " is used.");
        ReadPreferences(ini);
        EXPECT_TRUE(TakeSettingsValueNotes().empty()) << "noted once";
    }
    Write("[Preferences]\nUnits=metric ; mine\nTool Bar=on\n");
    const GrovaPreferences p = ReadPreferences(ini);
    EXPECT_FALSE(p.metric);
    EXPECT_FALSE(p.toolBar);
}

// A preference the user wrote in a text of their own ("Units = metric",
// a weight no font has) keeps that text at exit while the program runs
// with it unchanged; a changed one is written in the program's form.
TEST_F(PrefsFile, ALinesTextStaysWhileItsPreferenceIsUnchanged) {
    const std::string text =
        "[Preferences]\nTool Bar = on\nUnits = metric\nFont Weight = 4,5\nFont Size = -15\nSkip Preface=yes\n"
        "TableSpec Precision = 2 \n";
    Write(text);
    const GrovaPreferences p = ReadPreferences(ini);
    EXPECT_FALSE(p.toolBar);
    EXPECT_TRUE(p.metric);
    EXPECT_EQ(p.fontWeight, 400);
    EXPECT_EQ(p.fontSize, 15);
    EXPECT_FALSE(p.skipPreface);
    EXPECT_EQ(p.tablePrecision, 2);
    ASSERT_TRUE(WritePreferences(ini, p, p, true, "/db"));
    std::string saved = Read();
    EXPECT_EQ(saved.rfind(text, 0), 0u) << saved;
    GrovaPreferences changed = p;
    changed.metric = false;
    changed.toolBar = true;
    changed.fontWeight = 700;
    ASSERT_TRUE(WritePreferences(ini, changed, p, true, "/db"));
    saved = Read();
    EXPECT_EQ(saved.rfind("[Preferences]\nTool Bar = ON\nUnits = Imperial\nFont Weight = 700\nFont Size = -15\n"
                          "Skip Preface=yes\nTableSpec Precision = 2 \n",
                          0),
              0u)
        << saved;
}

// The weights a font has are read; another weight gives 400, and the note
// says why with the weight used.
TEST_F(PrefsFile, AFontWeightOutsideTheWeightsAFontHasIsNotedAsSuch) {
    const struct {
        const char* text;
        int used;
        const char* problem;  // "" not noted
    } cases[] = {
        {"100", 100, ""},
        {"900", 900, ""},
        {"99", 400, "99 is outside the weights a font has (100 to 900)"},
        {"901", 400, "901 is outside the weights a font has (100 to 900)"},
        {"4,5", 400, "4 is outside the weights a font has (100 to 900)"},
        {"99999999999999999999", 400, "a number is outside the weights a font has (100 to 900)"},
        {"700 bold", 700, "more text after the number"},
        {"bold", 400, "no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ForgetSettingsValueNotes();
        Write(std::string("[Preferences]\nFont Weight=") + c.text + "\n");
        EXPECT_EQ(ReadPreferences(ini).fontWeight, c.used);
        const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
        ASSERT_EQ(notes.size(), *c.problem ? 1u : 0u);
        if (notes.empty()) continue;
        EXPECT_EQ(notes[0].problem, c.problem);
        EXPECT_EQ(notes[0].used, c.used);
    }
}

TEST_F(PrefsFile, RecentFilesRoundTrip) {
    ASSERT_TRUE(WriteRecentFiles(ini, {"/a/one.grv", "/b/two.grv"}));
    EXPECT_EQ(ReadRecentFiles(ini), (std::vector<std::string>{"/a/one.grv", "/b/two.grv"}));
    ASSERT_TRUE(WriteRecentFiles(ini, {"/c/three.grv"}));
    EXPECT_EQ(ReadRecentFiles(ini), (std::vector<std::string>{"/c/three.grv"}));
}

// A file system of named files and writable folders; the files named in
// `refused` are not to be used (another user's links).
FileProbe FakeProbe(std::map<std::string, std::set<std::string>> files, std::set<std::string> writable,
                    std::set<std::string> refused = {}) {
    FileProbe p;
    p.usable = [refused](const std::string& path) { return refused.count(path) == 0; };
    p.find = [files](const std::string& folder, const std::string& name) -> std::string {
        auto it = files.find(folder);
        if (it == files.end()) return "";
        for (const std::string& f : it->second)
            if (appkit::EqualNoCase(f, name)) return folder + "/" + f;
        return "";
    };
    p.writable = [writable](const std::string& folder) { return writable.count(folder) != 0; };
    return p;
}

TEST(SettingsSearch, CurrentFolderThenProgramFolderThenUserFile) {
    auto user = [] { return std::string("/home/u/.config/wingrova/wingrova.ini"); };
    struct Case {
        std::map<std::string, std::set<std::string>> files;
        std::set<std::string> writable;
        std::string expected;
        std::set<std::string> refused = {};
    };
    const Case cases[] = {
        {{{"/work", {"WinGrova.INI"}}, {"/prog", {"wingrova.ini"}}}, {"/prog"}, "/work/WinGrova.INI"},
        {{{"/prog", {"wingrova.ini"}}}, {"/prog"}, "/prog/wingrova.ini"},
        {{}, {"/prog"}, "/prog/wingrova.ini"},
        {{{"/prog", {"wingrova.ini"}}}, {}, user()},
        {{}, {}, user()},
        // The current folder's file may not be used: as if there were none.
        {{{"/work", {"wingrova.ini"}}, {"/prog", {"wingrova.ini"}}},
         {"/prog"},
         "/prog/wingrova.ini",
         {"/work/wingrova.ini"}},
        {{{"/work", {"wingrova.ini"}}}, {}, user(), {"/work/wingrova.ini"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocateIniFile("/work", "/prog", user, FakeProbe(c.files, c.writable, c.refused)), c.expected);
}

// A settings file in the current folder is used only where no other user
// may have placed it: another user's file or link there counts only in a
// folder no other user may write to.
TEST(SettingsSearch, TheCurrentFoldersFileOnlyWhereNoOtherUserPlacedIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
    const fs::path dir = fs::temp_directory_path() / ("grova_ini_rule_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "prog");
    std::ofstream(dir / "notes.txt") << "the user's notes\n";
    const fs::path ini = dir / "shared/wingrova.ini";
    const std::string progIni = (dir / "prog/wingrova.ini").string();
    auto user = [] { return std::string("/home/u/.config/wingrova/wingrova.ini"); };
    const FileProbe probe = RealFileProbe();
    struct Case {
        mode_t folder;
        bool link;
        uid_t owner;
        std::string found;
    } cases[] = {
        {01777, true, 4321, progIni},               // another user's link in a shared folder
        {01777, true, ::geteuid(), ini.string()},   // the user's own link there
        {0755, true, 4321, ini.string()},           // a folder no other user may write to
        {01777, false, 4321, progIni},              // another user's file in a shared folder
        {0770, false, 4321, progIni},               // in a folder the group may write to
        {01777, false, ::geteuid(), ini.string()},  // the user's own file there
        {0755, false, 4321, ini.string()},          // a folder no other user may write to
    };
    for (const Case& c : cases) {
        fs::remove(ini);
        if (c.link)
            fs::create_symlink(dir / "notes.txt", ini);
        else
            std::ofstream(ini) << "[Preferences]\n";
        ASSERT_EQ(::lchown(ini.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod((dir / "shared").c_str(), c.folder), 0);
        EXPECT_EQ(LocateIniFile((dir / "shared").string(), (dir / "prog").string(), user, probe), c.found)
            << std::oct << c.folder << " " << std::dec << c.owner << " " << c.link;
    }
    fs::remove_all(dir);
}

TEST(SettingsSearch, DatabaseInTheProgramFolderElseOnThePath) {
    const FileProbe p = FakeProbe({{"/prog", {}}, {"/opt/db", {"YIELDTBL.DBF"}}, {"/usr/bin", {}}}, {});
    EXPECT_EQ(FindDatabaseFolder("/prog", {"/usr/bin", "/opt/db"}, p), "/opt/db");
    EXPECT_EQ(FindDatabaseFolder("/prog", {"/usr/bin"}, p), "");
    const FileProbe q = FakeProbe({{"/prog", {"yieldtbl.dbf"}}, {"/opt/db", {"YieldTbl.Dbf"}}}, {});
    EXPECT_EQ(FindDatabaseFolder("/prog", {"/opt/db"}, q), "/prog");
    EXPECT_EQ(SplitPathList("/a::/b:"), (std::vector<std::string>{"/a", "/b"}));
}

TEST(CommandLineForms, EachForm) {
    struct Case {
        std::vector<std::string> args;
        CommandLine::Kind kind;
        std::string path;
        std::string output = "";
    };
    const Case cases[] = {
        {{"/p", "a.grv", "out/a.pdf"}, CommandLine::PrintFile, "a.grv", "out/a.pdf"},
        {{}, CommandLine::None, ""},
        {{"stand one.grv"}, CommandLine::OpenFile, "stand one.grv"},
        {{"/p", "my stand.grv"}, CommandLine::PrintFile, "my stand.grv"},
        {{"/pstand.grv"}, CommandLine::OpenFile, "/pstand.grv"},  // "/p" is a whole argument
        {{"/p"}, CommandLine::Bad, ""},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.kind, c.kind);
        EXPECT_EQ(cl.path, c.path);
        EXPECT_EQ(cl.output, c.output);
    }
}

// Print mode needs no display: the offscreen platform is taken where none
// is named and no platform is chosen, never for a window run.
TEST(CommandLineForms, PrintModeWithoutADisplayRunsOffscreen) {
    struct Case {
        std::vector<std::string> args;
        const char* display;
        const char* wayland;
        const char* platform;
        bool offscreen;
    };
    const Case cases[] = {
        {{"/p", "a.grv"}, nullptr, nullptr, nullptr, true},
        {{"/P", "a.grv", "a.pdf"}, "", "", "", true},  // empty is unset
        {{"/p"}, nullptr, nullptr, nullptr, true},     // refused, without a display too
        {{"/p", "a.grv"}, ":0", nullptr, nullptr, false},
        {{"/p", "a.grv"}, nullptr, "wayland-0", nullptr, false},
        {{"/p", "a.grv"}, nullptr, nullptr, "xcb", false},  // the user's choice stands
        {{"a.grv"}, nullptr, nullptr, nullptr, false},      // a window run needs its display
        {{}, nullptr, nullptr, nullptr, false},
        {{"/pa.grv"}, nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)")
                                    : c.args[0] + " " + (c.display ? c.display : "-") + " " +
                                          (c.wayland ? c.wayland : "-") + " " + (c.platform ? c.platform : "-"));
        EXPECT_EQ(PrintsOffscreen(c.args, c.display, c.wayland, c.platform), c.offscreen);
    }
}

// Print mode's PDF names are made from the bytes of the names given: a name
// that is not UTF-8 keeps its bytes, so two such projects print to two files.
TEST(CommandLineForms, PrintFileNamesKeepTheirBytes) {
    const struct {
        const char* project;
        const char* pdf;
    } beside[] = {
        {"/d/stand.grv", "/d/stand.pdf"},
        {"/d/a.b.grv", "/d/a.b.pdf"},
        {"/d/noext", "/d/noext.pdf"},
        {"/d.x/noext", "/d.x/noext.pdf"},
        {"/d/\xE9t\xE9.grv", "/d/\xE9t\xE9.pdf"},
        {"/d/\xE0t\xE0.grv", "/d/\xE0t\xE0.pdf"},
        {"/f\xF6rst/\xFF.grv", "/f\xF6rst/\xFF.pdf"},
        // A stand saved under a name ending ".pdf": never the stand itself.
        {"/d/st.pdf", "/d/st.pdf.pdf"},
        {"/d/st.PDF", "/d/st.pdf"},
    };
    for (const auto& c : beside) EXPECT_EQ(PdfBesideProject(c.project), c.pdf) << c.project;
    const struct {
        const char* cwd;
        const char* output;
        const char* path;
    } named[] = {
        {"/w", "out.pdf", "/w/out.pdf"},
        {"/w/", "sub/r\xE9sum\xE9.pdf", "/w/sub/r\xE9sum\xE9.pdf"},
        {"/w", "/abs/\xE9.pdf", "/abs/\xE9.pdf"},
        {"/w\xE9", "a.pdf", "/w\xE9/a.pdf"},
        {"/w", "", ""},
    };
    for (const auto& c : named) EXPECT_EQ(PrintOutputPath(c.cwd, c.output), c.path) << c.output;
}

}  // namespace
