// The planner's settings file bkf.ini (IniSettingsFile): its recent files
// and the association answer. Input: the bytes of the file. Properties: the
// planner's start (recent files read and saved again) gives the same list
// when read back, and the answer stays; a key put into a section of its own
// reads back and leaves the list and the answer as they were.
#include "bkf_helpers.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchPath("bkf.ini");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);
    auto plain = [](const std::string& s) { return s.find_first_of(std::string("\0\r\n", 3)) == std::string::npos; };

    bkf::RecentFiles first;
    std::string answer;
    bool answered = false;
    {
        bkf::IniSettingsFile f(path);
        answered = f.get("ASSOCIATION", "Answered", answer);
        first.GetLastFiles(f);
        first.OrderINISave(f);
    }
    for (const std::string& s : first.paths)
        if (!plain(s)) return 0;  // a line cannot carry it (docs/fuzzing.md, Findings)
    bkf::IniSettingsFile again(path);
    bkf::RecentFiles second;
    second.GetLastFiles(again);
    FUZZ_CHECK(second.paths == first.paths);
    std::string answerAgain;
    FUZZ_CHECK(again.get("ASSOCIATION", "Answered", answerAgain) == answered);
    if (answered && plain(answer)) FUZZ_CHECK(answerAgain == answer);

    FUZZ_CHECK(again.put("Fuzz Section", "Fuzz Key", "fuzz value"));
    bkf::IniSettingsFile third(path);
    std::string value;
    FUZZ_CHECK(third.get("fuzz section", "FUZZ KEY", value) && value == "fuzz value");
    bkf::RecentFiles last;
    last.GetLastFiles(third);
    FUZZ_CHECK(last.paths == first.paths);
    return 0;
}
