// The batch parameter file (*.gvx) of every release. An accepted file has
// its counts within their bounds and terminated paths, and its record, with
// the current header the document gives it, saved and read again gives the
// same bytes.
#include <cstring>

#include "batch_file.h"
#include "conv_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    BatchRcd rec = MakeDefaultBatchRcd();
    if (!ReadBatchImage(rec, data, size, "fuzz.gvx").ok()) return 0;
    FUZZ_CHECK(rec.column_count >= 0 && rec.column_count <= BATCH_MAX_COLUMNS);
    FUZZ_CHECK(rec.mapping_count >= 0 && rec.mapping_count <= BATCH_MAX_MAPPINGS);
    for (const char* path : {rec.input_path, rec.output_path, rec.error_path})
        FUZZ_CHECK(::strnlen(path, BATCH_PATH_SIZE) < static_cast<std::size_t>(BATCH_PATH_SIZE));

    // The document stamps the current header on every record it reads
    // (OpenBatchFile); that record is what a save writes.
    rec.signature = BATCH_SIGNATURE;
    rec.version = BATCH_VERSION;
    rec.release = BATCH_RELEASE;
    const auto image = BatchRcdImage(rec);
    BatchRcd again = MakeDefaultBatchRcd();
    FUZZ_CHECK(ReadBatchImage(again, image.data(), image.size(), "fuzz.gvx").ok());
    FUZZ_CHECK(BatchRcdImage(again) == image);

    // The stored mappings as a list, and back.
    ConvList list;
    std::vector<std::string> refused;
    if (list.LoadFromRecord(rec, refused)) {
        FUZZ_CHECK(list.Count() <= CONV_LIST_CAPACITY);
        BatchRcd stored = rec;
        list.StoreInRecord(stored);
        FUZZ_CHECK(stored.mapping_count == list.Count());
    }
    return 0;
}
