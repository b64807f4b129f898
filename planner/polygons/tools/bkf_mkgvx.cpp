// Writes the planner's bgrova template woodlot2.gvx: a batch parameter file
// whose column ranges read the planner's 110-column input line (0-based:
// table number 0-2, site index 4-6, zone 8, utilization 10-14, initial
// density 16-20, treated density 22-26, regeneration 28, adjustment
// factors 30-31 and 34-35, species 38-40 ... 50-52, compositions 53-55 ...
// 69-71); no lines skipped, the standard output format and the error file
// on. The copy at 73-75 of the site index is not read.
//
// The site index on the line is the first species' (the polygon form looks
// it up for the first row's species): only species 1 reads it. bgrova gives
// every other species of a mixed stand that site index converted to its
// own curve, as the same number on another species' curve would describe
// another site. The first species is the leading one (the form refuses a
// mix whose first row holds less than another row).
//
// The curve mappings are bgrova's built-in ones and the planner's interior
// spruce, SX: on the coast Sitka spruce's curves, in the interior white
// spruce's, as the built-in generic spruce "S" maps.
//
// Usage: bkf_mkgvx <template file>
#include <cstdio>
#include <string>

#include "batch_file.h"
#include "batch_record.h"
#include "conv_list.h"
#include "vexlor.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bkf_mkgvx <template file>\n");
        return 2;
    }
    BatchRcd rec = MakeDefaultBatchRcd();
    auto range = [](int first, int last) {
        return ColumnRange{1, static_cast<std::int16_t>(first), static_cast<std::int16_t>(last)};
    };
    rec.SKIP = 0;
    rec.TABLENUM = range(0, 2);
    for (int i = 0; i < 5; ++i) {
        rec.SPECIES[i] = range(38 + 3 * i, 40 + 3 * i);
        rec.SPECCOMP[i] = range(53 + 4 * i, 55 + 4 * i);
        rec.SITE_INDEX[i] = ColumnRange{};
    }
    rec.SITE_INDEX[0] = range(4, 6);
    rec.FIZ = range(8, 8);
    rec.UTIL = range(10, 14);
    rec.DENSITY = range(16, 20);
    rec.TRT = range(22, 26);
    rec.PN = range(28, 28);
    rec.OAF1 = range(30, 31);
    rec.OAF2 = range(34, 35);
    rec.output_format = OUTPUT_FORMAT_STANDARD;
    rec.error_file_on = 1;

    ConvList mappings;
    mappings.LoadDefaults();
    for (const auto& [region, target] : {std::pair{'C', "SS"}, std::pair{'I', "SW"}}) {
        const int species = species_remap(target, region);
        if (species < 0 || mappings.Set(appkit::cp1252FromFile("SX"), region, species, CONV_KIND_SI) < 0 ||
            mappings.Set(appkit::cp1252FromFile("SX"), region, species, CONV_KIND_VOLUME) < 0) {
            std::fprintf(stderr, "bkf_mkgvx: the mapping of SX to %s cannot be made\n", target);
            return 1;
        }
    }
    mappings.StoreInRecord(rec);

    std::string detail;
    if (WriteBatchRecord(rec, argv[1], &detail) != 0) {
        std::fprintf(stderr, "bkf_mkgvx: %s\n", detail.c_str());
        return 1;
    }
    return 0;
}
