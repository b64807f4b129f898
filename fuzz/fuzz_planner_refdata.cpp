// The planner's reference files. Input: one byte choosing the reader
// (species.dat, fiz.dat, dist.dat, distconvert.dat, places.dat,
// harvest.dat, the binary product catalogue ntp.dat, the product text),
// then the file. Properties: no reader fails on any text; an accepted
// product catalogue written and read back gives the same bytes.
#include "bkf_refdata.h"
#include "bkf_workspace.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const bkf::Workspace blank;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    bkf::Workspace ws = blank;
    bkf::CollectingSink sink;
    switch (data[0] & 7) {
        case 0: bkf::parseSpeciesFile(text, ws, sink); break;
        case 1: bkf::parseFIZFile(text, ws.ref, sink); break;
        case 2: bkf::parseDistFile(text, ws.ref, sink); break;
        case 3: bkf::parseDistConvertFile(text, ws.ref, sink); break;
        case 4: bkf::parsePlacesFile(text, ws.ref, sink); break;
        case 5: bkf::parseHarvestFile(text, ws.ref, sink); break;
        case 6: {
            const auto catalogue = bkf::parseNTPCatalogue(text, sink);
            const std::string bytes = bkf::serializeNTPCatalogue(catalogue);
            bkf::CollectingSink again;
            FUZZ_CHECK(bkf::serializeNTPCatalogue(bkf::parseNTPCatalogue(bytes, again)) == bytes);
            break;
        }
        case 7: bkf::parseNTPProductsText(text, sink); break;
    }
    return 0;
}
