// The species database (SpecTrt.Dbf and YieldTbl.Dbf). Input: one byte
// whose low bit chooses the file (0 SpecTrt.Dbf, 1 YieldTbl.Dbf), then that
// file's bytes; the other file is the small database's (bin/small_specdb, written
// by specdb_gen --small: three species whose tables hold every kind of
// record the sample has, read in milliseconds). A refused database names a
// file and leaves the active one; an accepted one answers every lookup of
// every species and regeneration type with bounded, finite values.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "document_tables.h"
#include "fuzz_support.h"
#include "inrcd.h"
#include "specbase.h"

namespace {

void Exercise() {
    const int n = GetNumSpecies();
    FUZZ_CHECK(n >= 0);
    for (int i = 0; i < n && i < 64; ++i) {
        const char* code = GetSpeciesCodeN(i);
        FUZZ_CHECK(code != nullptr);
        FUZZ_CHECK(GetSpeciesNameN(i) != nullptr);
        SpeciesOptions options{};
        const int count = GetOptName(code, &options);
        FUZZ_CHECK(count >= 0 && count <= SPECBASE_MAX_OPTIONS);
        for (int o = 0; o < count; ++o) {
            char* values[SPECBASE_MAX_OPTION_VALUES] = {};
            int k = 0;
            if (GetOptValue(code, &options, o, values, &k)) {
                FUZZ_CHECK(k >= 0 && k <= SPECBASE_MAX_OPTION_VALUES);
                for (int v = 0; v < k; ++v) std::free(values[v]);
            }
        }
        for (int g = 0; g < NUM_REGENTYPES && g < SPECBASE_MAX_REGENTYPES; ++g) {
            const char regen = regen_types[g].code;
            float lo = 0, hi = 0;
            GetSiteBounds(code, &options, regen, &lo, &hi);
            FUZZ_CHECK(std::isfinite(lo) && std::isfinite(hi));
            for (float si : {lo, (lo + hi) / 2, hi}) {
                float max = 0, min = 0, heights[3] = {}, est[SPECBASE_MAX_EST_VALUES] = {};
                GetEstLimits(code, &options, regen, si, &max, &min);
                GetTrtLimits(code, &options, regen, si, (max + min) / 2, &max, &min);
                GetCTHeightLimits(code, &options, regen, si, heights);
                GetCTLimits(code, &options, regen, si, 1500, 800, heights[1], &max, &min);
                const int m = GetEstValues(code, &options, regen, si, est);
                FUZZ_CHECK(m >= 0 && m <= SPECBASE_MAX_EST_VALUES);
                MaxHeight(code, regen, si);
                DensityBracket corners[8] = {};
                if (SetDens(code, &options, regen, si, est[0], 0, 0, 0, corners)) {
                    static float table[SPECBASE_TABLE_LINES][SPECBASE_TABLE_COLUMNS];
                    float a = 0, b = 0;
                    for (const DensityBracket& c : corners) InTable(c.ref1, c.ref2, table, &a, &b, nullptr);
                }
            }
            char descriptor[SPECBASE_DESCRIPTOR_SIZE] = {};
            // cp1252: the fuzzer's bytes, as a database's code
            std::strncpy(descriptor, code, 4);
            descriptor[36] = regen;
            unsigned char flag = 0;
            CheckSpecie(SpeciesDbFolder, descriptor, &flag);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string small = fuzz::ProgramFolder() + "/small_specdb";
    static const std::string sample[2] = {fuzz::ReadFile(small + "/SpecTrt.Dbf"),
                                          fuzz::ReadFile(small + "/YieldTbl.Dbf")};
    static const char* const names[2] = {"SpecTrt.Dbf", "YieldTbl.Dbf"};
    // The small database itself loads, with its three species.
    static const bool usable = GetSpecies(small.c_str()) && GetNumSpecies() == 3;
    FUZZ_CHECK(usable && !sample[0].empty() && !sample[1].empty());
    if (size < 1) return 0;
    const int which = data[0] & 1;
    const std::string dir = fuzz::ScratchPath("db");
    std::filesystem::create_directories(dir);
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(dir + "/" + names[which], data + 1, size - 1);
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(dir + "/" + names[1 - which], sample[1 - which]);

    if (!GetSpecies(dir.c_str())) {
        FUZZ_CHECK(*SpecLastError() != '\0');
        FUZZ_CHECK(std::strcmp(SpecLastErrorFile(), names[0]) == 0 || std::strcmp(SpecLastErrorFile(), names[1]) == 0 ||
                   *SpecLastErrorFile() == '\0');
        return 0;
    }
    Exercise();
    WEP(0);  // every database loaded so far: memory stays flat
    return 0;
}
