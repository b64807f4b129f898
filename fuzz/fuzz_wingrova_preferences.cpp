// wingrova's preferences in its settings file (ReadPreferences,
// WritePreferences). Input: the bytes of the file. Properties: the table
// precision is one its dialog stores (0 to 4), the font size above 0 and
// the font weight one a font has; the preferences written at exit and read
// back are the same, with the notes of this session or without them;
// written twice, the file does not change the second time.
#include "fuzz_support.h"
#include "grova_prefs.h"
#include "inifile.h"

namespace {

bool Same(const GrovaPreferences& a, const GrovaPreferences& b) {
    return a.toolBar == b.toolBar && a.statusBar == b.statusBar && a.metric == b.metric &&
           a.prefaceDefault == b.prefaceDefault && a.singleView == b.singleView && a.skipPreface == b.skipPreface &&
           a.plotCurve == b.plotCurve && a.plotAxis1 == b.plotAxis1 && a.plotType == b.plotType &&
           a.axisListAlphabetical == b.axisListAlphabetical && a.plotAutoUpdate == b.plotAutoUpdate &&
           a.exportColumn == b.exportColumn && a.exportHeader == b.exportHeader && a.fontSize == b.fontSize &&
           a.fontItal == b.fontItal && a.fontWeight == b.fontWeight && a.fontName == b.fontName &&
           a.displayCT == b.displayCT && a.pctPrePost == b.pctPrePost && a.ctPrePost == b.ctPrePost &&
           a.tablePrecision == b.tablePrecision;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ForgetSettingsValueNotes();
    const std::string path = fuzz::ScratchPath("wingrova.ini");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);
    const GrovaPreferences prefs = ReadPreferences(path);
    FUZZ_CHECK(prefs.tablePrecision >= 0 && prefs.tablePrecision <= 4);
    FUZZ_CHECK(prefs.fontSize > 0);
    FUZZ_CHECK(prefs.fontWeight >= kLightestFontWeight && prefs.fontWeight <= kBoldestFontWeight);
    for (const SettingsValueNote& n : TakeSettingsValueNotes()) FUZZ_CHECK(n.path == path && !n.problem.empty());

    // A name holding a NUL or a line break cannot be written on its line.
    if (prefs.fontName.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) return 0;
    if (!WritePreferences(path, prefs, prefs, true, "/db")) return 0;
    FUZZ_CHECK(Same(ReadPreferences(path), prefs));
    const std::string once = fuzz::ReadFile(path);
    FUZZ_CHECK(WritePreferences(path, prefs, prefs, true, "/db"));
    FUZZ_CHECK(fuzz::ReadFile(path) == once);
    // Without the notes (another session) the file still reads the same.
    ForgetSettingsValueNotes();
    FUZZ_CHECK(WritePreferences(path, prefs, prefs, true, "/db"));
    FUZZ_CHECK(Same(ReadPreferences(path), prefs));
    return 0;
}
