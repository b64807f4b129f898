// morvbat's line definitions and stand lines: the definition file's parse,
// the run over the stand lines, and the program over files.
//
// Input: the line-definition file's text, a NUL byte, then the input file's
// text (without a NUL the whole input is the definitions, over no stands).
// Properties: a definition file refused says why; a run writes its title
// first and one CR LF line per refused stand in its error text, and no line
// longer than a line's columns (kLineColumns); the program
// over the same files writes the same texts and ends 1 exactly when it
// wrote error lines (0 otherwise), or 2 with its error file saying why the
// definitions were refused.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "morv_standin.h"

namespace {

long CountCrLf(const std::string& text) {
    long n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

// The longest line of a text, its line end left out.
std::size_t LongestLine(const std::string& text) {
    std::size_t longest = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        longest = std::max(longest, end - at);
        at = end + 2;
    }
    return longest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    const std::string_view defsText = all.substr(0, nul);
    const std::string_view input = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

    morv::LineDefs defs;
    std::string why;
    const bool parsed = morv::parseLineDefs(defsText, defs, why);
    morv::BatchResult result;
    if (!parsed) {
        FUZZ_CHECK(!why.empty());
    } else {
        result = morv::runBatch(input, defs);
        FUZZ_CHECK(result.output.rfind("Yield table: MORV stand-in 1.0\r\n", 0) == 0);
        FUZZ_CHECK(result.errorLines >= 0);
        FUZZ_CHECK(CountCrLf(result.errors) == result.errorLines);
        // Every field lies within a line's columns, so no line is longer.
        FUZZ_CHECK(LongestLine(result.output) <= static_cast<std::size_t>(morv::kLineColumns));
        FUZZ_CHECK(LongestLine(result.errors) <= static_cast<std::size_t>(morv::kLineColumns));
    }

    // The program over files holding the same texts.
    const std::string defsPath = fuzz::ScratchPath("linedef.txt"), inPath = fuzz::ScratchPath("in.dat"),
                      outPath = fuzz::ScratchPath("out.dat"), errPath = fuzz::ScratchPath("err.dat");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(defsPath, defsText);
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(inPath, input);
    std::string diagnostics;
    const int exit = morv::morvMain({"-I", inPath, "-O", outPath, "-E", errPath, "-BATCHPROCESS", defsPath},
                                    diagnostics);
    if (!parsed) {
        FUZZ_CHECK(exit == 2);
        FUZZ_CHECK(fuzz::ReadFile(errPath).find("Line definition file: " + why) != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(exit == (result.errorLines > 0 ? 1 : 0));
    FUZZ_CHECK(fuzz::ReadFile(outPath) == result.output);
    FUZZ_CHECK(fuzz::ReadFile(errPath) == result.errors);
    return 0;
}
