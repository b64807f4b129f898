// The site-index engine's defaults section of a settings file (the curve
// chosen for each species and regeneration type). Input: the bytes of the
// file. Properties: every curve chosen is one of its species' curves; the
// choices saved and read back are the same.
#include "fuzz_support.h"
#include "inifile.h"
#include "vexlor.h"

namespace {

constexpr const char* kSection = "Vexlor Engine Defaults";

bool SameChoices(const Vexlor_Engine& a, const Vexlor_Engine& b) {
    for (int s = 0; s < VEXLOR_NUM_SPECIES; ++s)
        for (char regen : {'N', 'P'})
            if (a.SI_ChosenCurve(s, regen) != b.SI_ChosenCurve(s, regen)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ForgetSettingsValueNotes();
    const std::string path = fuzz::ScratchPath("wingrova.ini");
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(path, data, size);
    const Vexlor_Engine engine(path.c_str(), kSection, nullptr, VEXLOR_NUM_SPECIES);
    for (int s = 0; s < VEXLOR_NUM_SPECIES; ++s)
        for (char regen : {'N', 'P'}) {
            const int curve = engine.SI_ChosenCurve(s, regen);
            bool ofItsSpecies = false;
            for (int i = 0; i < engine.SI_NumSpeciesCurves(s); ++i)
                ofItsSpecies = ofItsSpecies || engine.SI_SpeciesCurve(s, i) == curve;
            FUZZ_CHECK(ofItsSpecies);
        }
    (void)engine.SI_ChangesText(path.c_str(), kSection);
    if (engine.SI_saveToIniFile(path.c_str(), kSection) != 1) return 0;
    const Vexlor_Engine again(path.c_str(), kSection, nullptr, VEXLOR_NUM_SPECIES);
    FUZZ_CHECK(SameChoices(engine, again));
    return 0;
}
