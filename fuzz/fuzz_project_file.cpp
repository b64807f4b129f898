// wingrova's project file (*.grv) of every release. A refused file leaves
// the record exactly as it was; an accepted one saves, reads back and saves
// again to the same bytes.
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "projectfile.h"
#include "specbase.h"

namespace {

std::unique_ptr<InRcd> StartRecord() {
    auto r = std::make_unique<InRcd>();
    std::memset(r.get(), 0, sizeof(InRcd));
    r->signature = 17;
    r->version = 3;
    r->release = 55;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool loaded = GetSpecies(fuzz::ProgramFolder().c_str()) != 0;
    FUZZ_CHECK(loaded);
    const std::string path = fuzz::ScratchPath("p.grv");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);
    auto rec = StartRecord();
    auto before = StartRecord();
    const uint16_t flags = ReadProjectFile(path.c_str(), rec.get(), nullptr);
    if (flags & (PROJECT_UNREADABLE | PROJECT_NOT_PROJECT)) {
        FUZZ_CHECK(std::memcmp(rec.get(), before.get(), sizeof(InRcd)) == 0);
        return 0;
    }
    const std::string saved = fuzz::ScratchPath("q.grv"), again = fuzz::ScratchPath("r.grv");
    FUZZ_CHECK(WriteProjectFile(saved.c_str(), rec.get()));
    auto reread = StartRecord();
    FUZZ_CHECK(ReadProjectFile(saved.c_str(), reread.get(), nullptr) == 0);
    FUZZ_CHECK(WriteProjectFile(again.c_str(), reread.get()));
    FUZZ_CHECK(fuzz::ReadFile(saved) == fuzz::ReadFile(again));
    return 0;
}
