/*
 * Reads and writes the batch program's font preferences and recent-file list, and builds the
 * output view's text from the output file. Each reader or writer opens its own Profile on one
 * section of the file at `iniPath`, and each writer returns Flush's result. The font size is kept
 * negated as a height, and writing compares against the preferences as read, so an unchanged key
 * keeps the user's text. CopyOutputForView drops carriage returns, cuts long lines and caps the
 * copy, then adds a boxed notice when anything was left out.
 */
#include "preferences.h"

#include <cstdio>
#include <string>

#include "batch_text.h"
#include "inifile.h"

namespace {

constexpr const char* kRecentSection = "Recent Files";
constexpr int kDefaultFontWeight = 400;

}  // namespace

int BatchPreferences::PixelSize() const {
    // Either sign gives its magnitude: heights -16 and 16 both give 16.
    return font_height == 0 ? 16 : (font_height < 0 ? -font_height : font_height);
}

BatchPreferences ReadBatchPreferences(const std::string& iniPath) {
    BatchPreferences p;
    Profile ini(BGROVA_PREFS_SECTION, iniPath.c_str());
    const int size = ini.GetInt("Font Size", 16);
    // A size of 12 gives a height of -12, and a size of 0 gives -16, the same as the default.
    p.font_height = size == 0 ? -16 : -size;
    p.font_italic = ini.GetString("Font Ital", "OFF") == "ON";
    // The weights a font has; another is noted with its reason and the
    // default the window uses. (The number at the start of the text
    // counts: "700 bold" is 700, noted.)
    p.font_weight = static_cast<int>(ini.GetLeadingWhole("Font Weight", kDefaultFontWeight, kDefaultFontWeight,
                                                         BGROVA_LIGHTEST_FONT_WEIGHT, BGROVA_BOLDEST_FONT_WEIGHT,
                                                         "the weights a font has"));
    p.font_name = ini.GetString("Font Name", BGROVA_DEFAULT_FONT);
    // A key present but empty would otherwise leave no font name, so it falls back to the default
    // as well.
    if (p.font_name.empty()) p.font_name = BGROVA_DEFAULT_FONT;
    return p;
}

bool WriteBatchPreferences(const std::string& iniPath, const BatchPreferences& prefs, const BatchPreferences& asRead) {
    Profile ini(BGROVA_PREFS_SECTION, iniPath.c_str());
    // A key the file holds keeps the user's text while its setting is the
    // one read from it.
    auto write = [&](const char* key, bool changed, const std::string& value) {
        if (changed || !ini.HasKey(key)) ini.WriteString(key, value.c_str());
    };
    // Comparing pixel sizes rather than heights means heights of 16 and -16 count as the same
    // setting; the value written is the negated height, so -16 is written as "16".
    write("Font Size", prefs.PixelSize() != asRead.PixelSize(), BatchFormat("%d", -prefs.font_height));
    write("Font Name", prefs.font_name != asRead.font_name, prefs.font_name);
    write("Font Weight", prefs.font_weight != asRead.font_weight, BatchFormat("%d", prefs.font_weight));
    write("Font Ital", prefs.font_italic != asRead.font_italic, prefs.font_italic ? "ON" : "OFF");
    return ini.Flush();
}

std::vector<std::string> ReadBatchRecentFiles(const std::string& iniPath) {
    std::vector<std::string> files;
    Profile ini(kRecentSection, iniPath.c_str());
    for (int i = 1; i <= BGROVA_RECENT_FILES; ++i) {
        std::string f = ini.GetString(("File" + std::to_string(i)).c_str(), "");
        // Empty keys are skipped, so if File2 is empty, File3 becomes the second entry.
        if (!f.empty()) files.push_back(f);
    }
    return files;
}

bool WriteBatchRecentFiles(const std::string& iniPath, const std::vector<std::string>& files) {
    Profile ini(kRecentSection, iniPath.c_str());
    for (int i = 1; i <= BGROVA_RECENT_FILES; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        const std::string key = "File" + std::to_string(i);
        // Keys past the list's length are deleted, so a shorter list leaves no stale entries;
        // entries past the fourth are never written.
        if (k < files.size())
            ini.WriteString(key.c_str(), files[k].c_str());
        else
            ini.DeleteKey(key.c_str());
    }
    return ini.Flush();
}

OutputViewText CopyOutputForView(const std::string& path, const std::string& lineEnd, long limit) {
    OutputViewText r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        r.message = BatchFormat(BGROVA_VIEW_OPEN_FAILED, path.c_str());
        return r;
    }
    r.opened = true;
    std::string& out = r.text;
    long copied = 0;
    int lineLength = 0;
    bool skipping = false;  // passing over the rest of a cut line
    int c;
    // `copied` counts each line end once, whatever `lineEnd`'s length, and the limit is checked
    // before each read.
    while (copied < limit && (c = std::fgetc(f)) != EOF) {
        // Every CR is dropped wherever it stands, so the text-mode CR CR LF endings give a single
        // line end.
        if (c == '\r') continue;
        if (c == '\n') {
            if (skipping) {
                skipping = false;
                continue;  // the line end was written when the line was cut
            }
            out += lineEnd;
            ++copied;
            lineLength = 0;
            continue;
        }
        if (skipping) continue;
        out += static_cast<char>(c);
        ++copied;
        // The line end is written as soon as the cut is made. The LF that later ends the source
        // line only clears `skipping`, so a 1500-character line shows its first 1022 characters
        // followed by one line end.
        if (++lineLength >= BGROVA_VIEW_LINE_LIMIT) {
            out += lineEnd;
            lineLength = 0;
            skipping = true;
            r.truncated = true;
        }
    }
    // A copy that reached the limit counts as stopped and gets the notice.
    if (copied >= limit) r.truncated = true;
    std::fclose(f);
    // The final line end is always added, so even an empty file gives one line end.
    out += lineEnd;
    if (r.truncated) {
        const char* border = "***                                                         ***";
        out += border + lineEnd;
        out += std::string("*** Batch output too large to be displayed in the window.   ***") + lineEnd;
        out += std::string("*** The output can be viewed in its entirety in the file:   ***") + lineEnd;
        // The %-55s format pads a short path so the box's right border lines up; a longer path
        // widens that line.
        out += BatchFormat("*** %-55s ***", path.c_str()) + lineEnd;
        out += border + lineEnd;
    }
    return r;
}

int OutputViewHelpContext(int outputFormat) {
    switch (outputFormat) {
        case 1: return 30577;
        case 2: return 30578;
        default: return 30576;
    }
}
