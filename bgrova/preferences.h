// bgrova's preferences and recent files in its settings file, and the
// text of the output view. Qt-free.
//
// The settings file is the one found at start-up (FindIniPath): the
// preferences are read from it and written back to it, section
// "Preferences"; the recent-files list (4 entries) lives in section
// "Recent Files" of the same file. Nothing here shows anything.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* BGROVA_PREFS_SECTION = "Preferences";
inline constexpr const char* BGROVA_DEFAULT_FONT = "Courier New";
inline constexpr int BGROVA_RECENT_FILES = 4;

struct BatchPreferences {
    int font_height = -16;  // negative: character height in pixels
    bool font_italic = false;
    int font_weight = 400;
    std::string font_name = BGROVA_DEFAULT_FONT;

    // The pixel size the height stands for (a height of 0 gives 16).
    int PixelSize() const;
};

// The weights a font may have; the window shows no other.
inline constexpr int BGROVA_LIGHTEST_FONT_WEIGHT = 100;
inline constexpr int BGROVA_BOLDEST_FONT_WEIGHT = 900;

// "Font Size" (default "16"; the height is minus the size, 0 gives -16),
// "Font Ital" ("ON" is italic), "Font Weight" ("400"; one outside the
// weights a font has gives 400), "Font Name" ("Courier New"). A missing
// file gives the defaults. A number not read as written is noted (inifile's
// settings value notes) with the value used.
BatchPreferences ReadBatchPreferences(const std::string& iniPath);
// Writes the four keys ("Font Size" as the negated height): each key the
// file lacks, and each whose setting differs from `asRead` (the
// preferences as ReadBatchPreferences gave them); a key whose setting is
// the one read keeps the user's text. False when the file could not be
// written.
bool WriteBatchPreferences(const std::string& iniPath, const BatchPreferences& prefs, const BatchPreferences& asRead);

// The recent files, most recent first (keys File1..File4; empty ones are
// left out).
std::vector<std::string> ReadBatchRecentFiles(const std::string& iniPath);
bool WriteBatchRecentFiles(const std::string& iniPath, const std::vector<std::string>& files);

// The output file as the output view shows it.
inline constexpr long BGROVA_VIEW_CHAR_LIMIT = 2000000;
inline constexpr int BGROVA_VIEW_LINE_LIMIT = 1022;
inline constexpr const char* BGROVA_VIEW_OPEN_FAILED = "Cannot open '%s' for reading.";

struct OutputViewText {
    bool opened = false;     // false: `message` says why; `text` is empty
    bool truncated = false;  // the limit was reached or a line was cut
    std::string text;
    std::string message;
};

// Copies the output file at `path`: carriage returns are dropped, every
// line feed becomes `lineEnd`, a line is cut at 1022 characters (the rest
// of it is passed over), the copy stops after `limit` characters, and a
// final line end follows. A cut or stopped copy ends with the five-line
// notice that names the file.
OutputViewText CopyOutputForView(const std::string& path, const std::string& lineEnd = "\r\n",
                                 long limit = BGROVA_VIEW_CHAR_LIMIT);

// The help topic of the output view for an output format: Timber Supply
// 30577, Custom 30578, any other 30576.
int OutputViewHelpContext(int outputFormat);
