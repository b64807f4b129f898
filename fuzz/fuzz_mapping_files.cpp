// The species curve mapping files siconv.dat and grvconv.dat. Input: the
// text of siconv.dat, a NUL byte, the text of grvconv.dat.
// Properties: the list stays within its capacity and strictly ordered by
// code and region; every line taken is either in the list or counted as
// dropped; the list stored in a batch record and read back is the same.
#include <algorithm>
#include <cstring>

#include "batch_record.h"
#include "conv_list.h"
#include "fuzz_support.h"
#include "vexlor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const Vexlor_Engine engine(nullptr, nullptr);
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const std::size_t first = nul ? static_cast<std::size_t>(nul - data) : size;
    const std::string dir = fuzz::ScratchDir();
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(dir + "/" + CONV_SI_FILE, data, first);
    const std::size_t rest = nul ? size - first - 1 : 0;
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(dir + "/" + CONV_VOLUME_FILE, nul ? nul + 1 : data, rest);

    ConvList list;
    const ConvFileReport report = list.LoadFromFiles(dir, engine);
    FUZZ_CHECK(list.Count() >= 0 && list.Count() <= CONV_LIST_CAPACITY);
    FUZZ_CHECK(report.lines_dropped == report.dropped[0].lines + report.dropped[1].lines);
    FUZZ_CHECK(report.lines_dropped == 0 || list.Count() == CONV_LIST_CAPACITY);
    FUZZ_CHECK(list.Count() <= report.lines_taken);
    for (int i = 1; i < list.Count(); ++i) {
        const int c = std::strcmp(list.Entry(i - 1).code, list.Entry(i).code);
        FUZZ_CHECK(c < 0 || (c == 0 && list.Entry(i - 1).region < list.Entry(i).region));
    }

    BatchRcd rec{};
    list.StoreInRecord(rec);
    FUZZ_CHECK(rec.mapping_count == list.Count());
    ConvList back;
    if (list.Count() > 0) {
        std::vector<std::string> refused;
        FUZZ_CHECK(back.LoadFromRecord(rec, refused));
        FUZZ_CHECK(refused.empty());  // the list's own numbers and codes read back
        FUZZ_CHECK(back.Count() == list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            FUZZ_CHECK(std::strcmp(back.Entry(i).code, list.Entry(i).code) == 0);
            FUZZ_CHECK(back.Entry(i).region == list.Entry(i).region);
        }
    }
    return 0;
}
