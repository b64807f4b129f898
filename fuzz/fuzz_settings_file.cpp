// Settings files (inifile) and wingrova's start-up stand and economics read
// from them. Properties: the stand read has its counts within capacity and
// finite numbers; writing one key into another section keeps every value
// of the stand section as it was read.
#include <cmath>
#include <cstring>
#include <memory>

#include "document_tables.h"
#include "fuzz_support.h"
#include "ini_defaults.h"
#include "inifile.h"
#include "specbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool loaded = GetSpecies(fuzz::ProgramFolder().c_str()) != 0;
    FUZZ_CHECK(loaded);
    static auto doc = std::make_unique<Document_Output_Tables>();
    const std::string path = fuzz::ScratchPath("wingrova.ini");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);

    std::memset(static_cast<void*>(&doc->input), 0, sizeof doc->input);
    StandDefaultsReport report;
    ReadDefaultStandSettings(path.c_str(), doc.get(), &report);
    ReadEconomicDefaults(path.c_str(), doc.get(), nullptr);
    const InRcd& r = doc->input;
    FUZZ_CHECK(r.num_species >= 0 && r.num_species <= MAX_SPECIES);
    for (int i = 0; i < r.num_species; ++i) {
        const float values[] = {r.species[i].comp, r.species[i].site_index, r.species[i].gw_gain,
                                r.species[i].stock_height};
        for (float v : values) FUZZ_CHECK(std::isfinite(v));
    }
    const float stand[] = {r.util, r.Est, r.Trt, r.area, r.oaf1, r.oaf2, r.econ.discount_rate, r.econ.haul_distance};
    for (float v : stand) FUZZ_CHECK(std::isfinite(v));

    std::vector<std::pair<std::string, std::string>> values;
    {
        Profile profile(kStandDefaultsSection, path.c_str());
        for (const std::string& key : profile.Keys()) values.emplace_back(key, profile.GetString(key.c_str()));
        profile.SetSection("Fuzz Section");
        profile.WriteString("Fuzz Key", "fuzz value");
        FUZZ_CHECK(profile.Flush());
    }
    Profile again(kStandDefaultsSection, path.c_str());
    for (const auto& [key, value] : values) FUZZ_CHECK(again.GetString(key.c_str()) == value);
    again.SetSection("Fuzz Section");
    FUZZ_CHECK(again.GetString("Fuzz Key") == "fuzz value");
    return 0;
}
