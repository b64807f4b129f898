// bgrova's settings file (preferences and recent files) and its output
// view's copy of an output file. Input: the bytes of the file, read both
// ways. Properties: preferences written and read back are the same; at
// most four recent files; the view's copy has no carriage return, lines of
// at most 1022 characters (the closing notice aside) and stops at its limit.
#include <sstream>

#include "fuzz_support.h"
#include "preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchPath("bgrova.ini");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);

    const BatchPreferences prefs = ReadBatchPreferences(path);
    const std::vector<std::string> recent = ReadBatchRecentFiles(path);
    FUZZ_CHECK(recent.size() <= static_cast<std::size_t>(BGROVA_RECENT_FILES));

    const OutputViewText view = CopyOutputForView(path, "\n", 4096);
    FUZZ_CHECK(view.opened);
    FUZZ_CHECK(view.text.find('\r') == std::string::npos);
    if (!view.truncated) {
        std::istringstream lines(view.text);
        std::string line;
        while (std::getline(lines, line)) FUZZ_CHECK(line.size() <= static_cast<std::size_t>(BGROVA_VIEW_LINE_LIMIT));
    }

    // Values holding a NUL or a line break are not compared: settings values
    // are C strings on lines of their own, and such a value is written as it
    // is (docs/fuzzing.md, Findings).
    auto plain = [](const std::string& s) { return s.find_first_of(std::string("\0\r\n", 3)) == std::string::npos; };
    bool comparable = plain(prefs.font_name);
    for (const std::string& f : recent) comparable = comparable && plain(f);
    // Written back with nothing changed (only missing keys are added), and
    // with every setting taken as changed from the defaults: either way the
    // file reads back as the settings written.
    const BatchPreferences asRead[2] = {prefs, BatchPreferences{}};
    for (const BatchPreferences& before : asRead) {
        const std::string copy = fuzz::ScratchPath("copy.ini");
        // named-write: the fuzzer's own scratch file
        fuzz::WriteFile(copy, data, size);
        if (comparable && WriteBatchPreferences(copy, prefs, before) && WriteBatchRecentFiles(copy, recent)) {
            const BatchPreferences again = ReadBatchPreferences(copy);
            FUZZ_CHECK(again.font_height == prefs.font_height && again.font_italic == prefs.font_italic &&
                       again.font_weight == prefs.font_weight && again.font_name == prefs.font_name);
            FUZZ_CHECK(ReadBatchRecentFiles(copy) == recent);
        }
    }
    return 0;
}
