// The planner's project file. An accepted file keeps its counts within the
// workspace's capacity, and saved and read back it gives the same bytes.
#include <stdexcept>

#include "bkf_projectfile.h"
#include "bkf_workspace.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bkf::Workspace blank;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bkf::Workspace ws = blank;
    const bkf::LoadOutcome outcome = bkf::parseProject(bytes, ws, 800, 600);
    if (!outcome.ok) {
        FUZZ_CHECK(!outcome.error.empty());
        return 0;
    }
    FUZZ_CHECK(ws.PolyCount >= 0 && ws.PolyCount <= bkf::kMaxPolygons);
    std::string saved;
    try {
        saved = bkf::serializeProject(ws, 39207.5);
    } catch (const std::length_error& e) {
        fuzz::Fail(e.what(), __FILE__, __LINE__);
    }
    bkf::Workspace again = blank;
    FUZZ_CHECK(bkf::parseProject(saved, again, 800, 600).ok);
    FUZZ_CHECK(bkf::serializeProject(again, 39207.5) == saved);
    return 0;
}
