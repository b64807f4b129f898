// Site-index engine (first cut).
#include "vexlor.h"

Vexlor_Engine::Vexlor_Engine(const char*, const char*, vexlor_default*, short) : chosen_{} {}
Vexlor_Engine::Vexlor_Engine(const Vexlor_Engine* from, vexlor_default*) : chosen_{} {
  if (from) *this = *from;
}
Vexlor_Engine::Vexlor_Engine(const Vexlor_Engine& other) = default;
Vexlor_Engine& Vexlor_Engine::operator=(const Vexlor_Engine& other) = default;
Vexlor_Engine::~Vexlor_Engine() = default;
double Vexlor_Engine::SI_YearsToBreastHeight(int, double) const { return -1; }
double Vexlor_Engine::SI_HtSIToAge(int, double, int, double, double) const { return -1; }
double Vexlor_Engine::SI_AgeSIToHt(int, double, int, double, double) const { return -1; }
double Vexlor_Engine::SI_HtAgeToSI(int, double, int, double, double) const { return -1; }
double Vexlor_Engine::SI_Breast2Total(double a, int, double y) const { return a + y; }
double Vexlor_Engine::SI_Total2Breast(double a, int, double y) const { return a - y; }
int Vexlor_Engine::SI_saveToIniFile(const char*, const char*) const { return 0; }
std::string Vexlor_Engine::SI_ChangesText(const char*, const char*) const { return {}; }
int Vexlor_Engine::SI_VersionNumber() { return 120; }
const char* Vexlor_Engine::SI_CurveName(int) const { return nullptr; }
int Vexlor_Engine::SI_DefCurve(int, char) const { return -4; }
int Vexlor_Engine::SI_CodeToCurveIndex(const char*, char) const { return -1; }
int Vexlor_Engine::SI_SetCurveIndex(int, char, int) { return 0; }
int Vexlor_Engine::SI_SpecRemap(const char*, int) const { return -1; }
double Vexlor_Engine::SI_SIToSI(int, double, int) const { return -1; }
const char* Vexlor_Engine::SI_SpecCode(int) const { return nullptr; }
const char* Vexlor_Engine::SI_SpecName(int) const { return nullptr; }
char Vexlor_Engine::SI_SpecUse(int) const { return 'X'; }
void Vexlor_Engine::SI_GetDefaults(vexlor_default*, short) const {}
void Vexlor_Engine::applyDefaults(const vexlor_default*, int) {}
void Vexlor_Engine::readIni(const char*, const char*) {}

Vexlor_Engine* setActiveVexlorEngine(Vexlor_Engine*) { return nullptr; }
int sp_code2CurveIndex(const char*, char) { return -1; }
double si_y2bh(int, double) { return -1; }
double index_to_age(int, double, int, double, double) { return -1; }
double index_to_height(int, double, int, double, double) { return -1; }
double height_to_index(int, double, int, double, double) { return -1; }
int species_remap(const char*, int) { return -1; }
double siteclass_to_index(int, char, char) { return -1; }
double si_to_si(int, double, int) { return -1; }
const char* si_spec_code(int) { return nullptr; }
const char* si_spec_name(int) { return nullptr; }
int Vexlor_DefCurve(int) { return -4; }
int Vexlor_CurveToSpecies(int) { return -1; }
const char* Vexlor_SpecName(int) { return nullptr; }
const char* Vexlor_SpecCode(int) { return nullptr; }
int Vexlor_VersionNumber() { return 120; }
int Vexlor_NumCurves() { return 0; }
