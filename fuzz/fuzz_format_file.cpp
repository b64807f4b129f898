// The format file of parameter mode. Whatever it holds, every range it
// sets lies within the input line (0 <= start <= end <= 254), the two
// retention types and the column count stay in their ranges; a file that
// opened is refused only for holding no keyword line, a SKIP count or a
// VRAF type it refuses, and then says so.
#include "batch_record.h"
#include "fuzz_support.h"
#include "input_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchPath("f.fmt");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);
    BatchRcd s = MakeDefaultBatchRcd();
    std::string messages;
    FormatRefusal refused;
    if (!ReadFormatFile(path, s, true, &messages, &refused))
        FUZZ_CHECK(refused.opened && (refused.why.find("holds no keyword line") != std::string::npos ||
                                      refused.why.find(" count ") != std::string::npos ||
                                      refused.why.find(" type ") != std::string::npos));

    auto check = [](const ColumnRange& r) {
        if (!r.used) return;
        FUZZ_CHECK(r.start >= 0 && r.start <= r.end && r.end <= 254);
    };
    check(s.TABLENUM);
    for (int i = 0; i < BATCH_SPECIES_SLOTS; ++i)
        for (const ColumnRange* g : {s.SPECIES, s.HEIGHT, s.SITE_INDEX, s.SPECCOMP, s.STOCK_HT, s.GW_EXGAIN})
            check(g[i]);
    for (const ColumnRange& r : s.FERT_STARTAGE) check(r);
    for (const ColumnRange* r :
         {&s.FIZ, &s.DENSITY,    &s.TRT,       &s.CT_DENSITY, &s.CT_HEIGHT,  &s.PN,         &s.OAF1,      &s.OAF2,
          &s.AGE, &s.AREA,       &s.UTIL,      &s.SITE,       &s.REGEN_DEL,  &s.DECAY,      &s.WASTE,     &s.BREAKAGE,
          &s.BEC, &s.VRAF_EDGE1, &s.VRAF_PERC, &s.VRAF_HT,    &s.VRAF_EDGE2, &s.VRAF_EDGE3, &s.ARMILLARIA})
        check(*r);
    FUZZ_CHECK(s.VRAF_EDGE_TPYE >= 0 && s.VRAF_EDGE_TPYE <= 2);
    FUZZ_CHECK(s.VRAF_CC_TPYE >= 0 && s.VRAF_CC_TPYE <= 1);
    FUZZ_CHECK(s.column_count >= 0 && s.column_count <= BATCH_MAX_COLUMNS);
    return 0;
}
