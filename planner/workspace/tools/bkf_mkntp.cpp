// Writes a product catalogue (ntp.dat) from a tab-separated description.
//
// The description holds three lines per product, one per level (Low,
// Moderate, High), in the planner's product text layout: on the first line
// field 0 name, 1 PDF file, 2 web page, 3 notes, 5 unit and 14 other-cost
// description; on each line 6 units per ha, 7 cycle, 8 price, 9 to 13
// cultivation, harvesting, transport, processing and other cost. Fields 15
// to 19 of the first line, when not empty, set the per-unit flags of the
// five costs (1 per unit, 0 per hectare). Lines starting with '#' are
// comments.
//
// Usage: bkf_mkntp <description.txt> <ntp.dat>
#include <cstdio>
#include <string>

#include "bkf_helpers.h"
#include "bkf_refdata.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bkf_mkntp <description.txt> <ntp.dat>\n");
        return 2;
    }
    std::string text, error;
    if (!bkf::readWholeFile(argv[1], text, error)) {
        std::fprintf(stderr, "bkf_mkntp: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string body;
    std::vector<std::string> firstLines;
    for (const std::string& line : bkf::splitLines(text)) {
        if (!line.empty() && line[0] == '#') continue;
        body += line + "\r\n";
    }
    bkf::CollectingSink sink;
    std::vector<bkf::NTPProductRec> products = bkf::parseNTPProductsText(body, sink);
    std::vector<std::string> lines = bkf::splitLines(body);
    for (std::size_t k = 0; k < products.size(); ++k) {
        std::vector<std::string> f = bkf::splitFields(lines[3 * k]);
        f.resize(20);
        int16_t* flags[] = {&products[k].CultPerUnit, &products[k].HarvPerUnit, &products[k].TranPerUnit,
                            &products[k].ProcPerUnit, &products[k].OtherPerUnit};
        for (int i = 0; i < 5; ++i)
            if (!f[static_cast<std::size_t>(15 + i)].empty())
                *flags[i] = bkf::SafeInt(f[static_cast<std::size_t>(15 + i)]);
    }
    for (const std::string& n : sink.notes) std::fprintf(stderr, "bkf_mkntp: %s\n", n.c_str());
    std::string err = bkf::SaveNTPFile(argv[2], products);
    if (!err.empty()) {
        std::fprintf(stderr, "bkf_mkntp: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
