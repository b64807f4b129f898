// Preferences and recent files in the settings file, and the text of the
// output view (line ends, cut lines, the character limit and its notice).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "inifile.h"
#include "preferences.h"

namespace fs = std::filesystem;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bgrova_prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(PreferencesTest, ReadsTheFourKeysWithTheirDefaults) {
    struct Case {
        std::string ini;
        int height, weight;
        bool italic;
        std::string name;
    } cases[] = {
        {"", -16, 400, false, "Courier New"},
        {"[Preferences]\nFont Size=12\nFont Ital=ON\nFont Weight=700\nFont Name=Liberation Mono\n", -12, 700, true,
         "Liberation Mono"},
        {"[Preferences]\nFont Size=0\nFont Ital=on\n", -16, 400, false, "Courier New"},  // only "ON" is on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        const BatchPreferences p = ReadBatchPreferences(Write("bgrova.ini", c.ini));
        EXPECT_EQ(p.font_height, c.height);
        EXPECT_EQ(p.font_weight, c.weight);
        EXPECT_EQ(p.font_italic, c.italic);
        EXPECT_EQ(p.font_name, c.name);
    }
    EXPECT_EQ(ReadBatchPreferences((dir / "none.ini").string()).font_height, -16);
}

TEST_F(PreferencesTest, WritesToTheFileTheyAreReadFrom) {
    const std::string ini = Write("bgrova.ini", "[Other]\nKeep=1\n");
    BatchPreferences p;
    p.font_height = -20;
    p.font_italic = true;
    p.font_weight = 600;
    p.font_name = "Liberation Mono";
    ASSERT_TRUE(WriteBatchPreferences(ini, p, ReadBatchPreferences(ini)));
    EXPECT_EQ(Read(ini),
              "[Other]\nKeep=1\n\n[Preferences]\nFont Size=20\nFont Name=Liberation Mono\n"
              "Font Weight=600\nFont Ital=ON\n");
    const BatchPreferences back = ReadBatchPreferences(ini);
    EXPECT_EQ(back.font_height, -20);
    EXPECT_TRUE(back.font_italic);

    ASSERT_TRUE(WriteBatchRecentFiles(ini, {"/a/one.gvx", "/b/two.gvx"}));
    EXPECT_EQ(ReadBatchRecentFiles(ini), (std::vector<std::string>{"/a/one.gvx", "/b/two.gvx"}));
    ASSERT_TRUE(WriteBatchRecentFiles(ini, {"/c/three.gvx"}));
    EXPECT_EQ(ReadBatchRecentFiles(ini), (std::vector<std::string>{"/c/three.gvx"}));
}

TEST_F(PreferencesTest, QuotedValuesSurviveEveryExit) {
    // Another tool quoted a name that holds its quotes; each start reads the
    // file, each exit writes it back.
    const std::string ini = Write("bgrova.ini",
                                  "[Preferences]\nFont Name=\"\"My Mono\"\"\n[Recent Files]\n"
                                  "File1=\"'/a/one.gvx'\"\nFile2=\" /b/two.gvx \"\n");
    for (int exit = 0; exit < 3; ++exit) {
        const BatchPreferences p = ReadBatchPreferences(ini);
        EXPECT_EQ(p.font_name, "\"My Mono\"") << exit;
        const std::vector<std::string> recent = ReadBatchRecentFiles(ini);
        EXPECT_EQ(recent, (std::vector<std::string>{"'/a/one.gvx'", " /b/two.gvx "})) << exit;
        ASSERT_TRUE(WriteBatchPreferences(ini, p, p));
        ASSERT_TRUE(WriteBatchRecentFiles(ini, recent));
    }
}

// A settings file saved with a byte-order mark: its preferences are read;
// a size not written whole is noted once, read by its leading number, and
// an exit that did not change the font keeps the text the user wrote.
TEST_F(PreferencesTest, AByteOrderMarkAndASizeNotWrittenWhole) {
    ForgetSettingsValueNotes();
    const std::string text = "\xEF\xBB\xBF[Preferences]\nFont Size=13.7\nFont Weight=700\n";
    const std::string ini = Write("bgrova.ini", text);
    const BatchPreferences p = ReadBatchPreferences(ini);
    EXPECT_EQ(p.font_height, -13);
    EXPECT_EQ(p.font_weight, 700);
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].path, ini);
    EXPECT_EQ(notes[0].key, "Font Size");
    EXPECT_EQ(notes[0].used, 13);
    ASSERT_TRUE(WriteBatchPreferences(ini, p, p));
    EXPECT_EQ(Read(ini), text + "Font Name=Courier New\nFont Ital=OFF\n");
}

// Settings the user did not change keep the user's text at exit, however
// they were read; the notes give the value the program uses, and a
// changed setting replaces only its value.
TEST_F(PreferencesTest, UnchangedSettingsKeepTheUsersText) {
    ForgetSettingsValueNotes();
    const std::string text =
        "[Preferences]\nFont Size = 0\nFont Ital=nan\nFont Weight = 4,5\nFont Name = Liberation Mono\n";
    const std::string ini = Write("bgrova.ini", text);
    const BatchPreferences p = ReadBatchPreferences(ini);
    EXPECT_EQ(p.PixelSize(), 16);
    EXPECT_FALSE(p.font_italic);
    EXPECT_EQ(p.font_weight, 400);  // a weight no font has: the default
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].key, "Font Weight");
    EXPECT_EQ(notes[0].problem, "4 is outside the weights a font has (100 to 900)");
    EXPECT_EQ(notes[0].used, 400);
    // The window at exit writes what its font holds: the same settings.
    BatchPreferences atExit = p;
    atExit.font_height = -16;
    ASSERT_TRUE(WriteBatchPreferences(ini, atExit, p));
    EXPECT_EQ(Read(ini), text);
    // A changed weight replaces the value, the line keeps its blanks.
    atExit.font_weight = 700;
    ASSERT_TRUE(WriteBatchPreferences(ini, atExit, p));
    EXPECT_EQ(Read(ini),
              "[Preferences]\nFont Size = 0\nFont Ital=nan\nFont Weight = 700\nFont Name = Liberation Mono\n");
    EXPECT_TRUE(TakeSettingsValueNotes().empty());
}

// A weight at the ends of what a font has is read as written; one just
// beyond either end gives the default, with that reason.
TEST_F(PreferencesTest, AFontWeightIsReadWithinWhatAFontHas) {
    const struct {
        const char* text;
        int used;
        const char* problem;  // "" for none
    } cases[] = {
        {"100", 100, ""},
        {"900", 900, ""},
        {"99", 400, "99 is outside the weights a font has (100 to 900)"},
        {"901", 400, "901 is outside the weights a font has (100 to 900)"},
        {"-700", 400, "-700 is outside the weights a font has (100 to 900)"},
        {"99999999999999999999", 400, "a number is outside the weights a font has (100 to 900)"},
        {"700 bold", 700, "more text after the number"},
        {"bold", 400, "no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ForgetSettingsValueNotes();
        const std::string ini = Write("bgrova.ini", std::string("[Preferences]\nFont Weight=") + c.text + "\n");
        EXPECT_EQ(ReadBatchPreferences(ini).font_weight, c.used);
        const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
        ASSERT_EQ(notes.size(), *c.problem ? 1u : 0u);
        if (*c.problem) {
            EXPECT_EQ(notes[0].problem, c.problem);
            EXPECT_EQ(notes[0].text, c.text);
            EXPECT_EQ(notes[0].used, c.used);
        }
    }
}

TEST_F(PreferencesTest, OutputViewText) {
    const std::string border = "***                                                         ***";
    auto notice = [&](const std::string& path, const std::string& end) {
        char line[256];
        std::snprintf(line, sizeof line, "*** %-55s ***", path.c_str());
        return border + end + "*** Batch output too large to be displayed in the window.   ***" + end +
               "*** The output can be viewed in its entirety in the file:   ***" + end + line + end + border + end;
    };
    // The file's CR CR LF and CR LF lines come out with the chosen line end.
    const std::string plain = Write("plain.out", "FILE\r\r\nrow 1\r\nrow 2");
    OutputViewText t = CopyOutputForView(plain, "\n");
    ASSERT_TRUE(t.opened);
    EXPECT_FALSE(t.truncated);
    EXPECT_EQ(t.text, "FILE\nrow 1\nrow 2\n");
    EXPECT_EQ(CopyOutputForView(plain).text, "FILE\r\nrow 1\r\nrow 2\r\n");

    // A line of exactly 1021 characters stays; 1022 and more are cut at 1022.
    const std::string fits = Write("fits.out", std::string(1021, 'a') + "\n");
    EXPECT_FALSE(CopyOutputForView(fits, "\n").truncated);
    const std::string cut = Write("cut.out", std::string(1022, 'b') + "\nnext\n");
    t = CopyOutputForView(cut, "\n");
    EXPECT_TRUE(t.truncated);
    EXPECT_EQ(t.text, std::string(1022, 'b') + "\nnext\n\n" + notice(cut, "\n"));

    // The character limit (line ends count as one).
    const std::string many = Write("many.out", "12345\n67890\n");
    t = CopyOutputForView(many, "\n", 8);
    EXPECT_TRUE(t.truncated);
    EXPECT_EQ(t.text, "12345\n67\n" + notice(many, "\n"));

    // A file that cannot be opened.
    t = CopyOutputForView((dir / "none.out").string(), "\n");
    EXPECT_FALSE(t.opened);
    EXPECT_EQ(t.text, "");
    EXPECT_EQ(t.message, "Cannot open '" + (dir / "none.out").string() + "' for reading.");

    EXPECT_EQ(OutputViewHelpContext(0), 30576);
    EXPECT_EQ(OutputViewHelpContext(1), 30577);
    EXPECT_EQ(OutputViewHelpContext(2), 30578);
    EXPECT_EQ(OutputViewHelpContext(7), 30576);
}

}  // namespace
