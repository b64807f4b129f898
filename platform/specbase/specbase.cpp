// Species database library (first cut: the interface answers "unknown").
#include "specbase.h"

#include <cstring>

char _DSpec[SPECBASE_DSPEC_SIZE];
char _helpFile[SPECBASE_HELPFILE_SIZE];
char _dbfheader[SPECBASE_DBFHEADER_SIZE];
std::int16_t _NUM_REGENTYPES = 0;
RegenTypeRow _regen_types[SPECBASE_MAX_REGENTYPES];

int GetSpecies(const char*) { return 0; }
SpecDbHandle setActiveDatabase(SpecDbHandle) { return nullptr; }
int WEP(int) { return 1; }
const char* SpecLastError() { return "not loaded"; }
// Both bounds collapse onto `si` itself, and 0 is still returned, so callers treat the species as
// unknown. A null `lo` or `hi` is skipped.
int GetSiteRange(const char*, const SpeciesOptions*, char, float si, float* lo, float* hi) {
  if (lo) *lo = si;
  if (hi) *hi = si;
  return 0;
}
int SetDens(const char*, const SpeciesOptions*, char, float, float, float, float, float,
            DensityBracket corners[8]) {
  // Clears all eight corners. This matches the header's rule that a 0 result leaves the corners
  // cleared.
  std::memset(corners, 0, sizeof(DensityBracket) * 8);
  return 0;
}
// The descriptor is left as the caller wrote it. Only `*flag` changes: it is set to 0 (not in the
// database) when given.
int CheckSpecie(const char*, char*, unsigned char* flag) {
  if (flag) *flag = 0;
  return 0;
}
int InTable(std::int32_t, std::int32_t, float table[SPECBASE_TABLE_LINES][SPECBASE_TABLE_COLUMNS],
            float* lo, float* hi, const float*) {
  // Zeroes the whole 40 x 100 grid (4000 floats), so a 0 result always comes with an all-zero
  // table.
  std::memset(table, 0, sizeof(float) * SPECBASE_TABLE_LINES * SPECBASE_TABLE_COLUMNS);
  if (lo) *lo = 0;
  if (hi) *hi = 0;
  return 0;
}
float MaxHeight(const char*, char, float) { return 0; }
// Unlike the calls above, `mn` and `mx` are written without a null check, so callers must pass
// both. The same holds for the three limit calls below.
int GetSiteBounds(const char*, const SpeciesOptions*, char, float* mn, float* mx) {
  *mn = *mx = 0;
  return 0;
}
int GetEstLimits(const char*, const SpeciesOptions*, char, float, float* mx, float* mn) {
  *mn = *mx = 0;
  return 0;
}
int GetTrtLimits(const char*, const SpeciesOptions*, char, float, float, float* mx, float* mn) {
  *mn = *mx = 0;
  return 0;
}
int GetCTHeightLimits(const char*, const SpeciesOptions*, char, float, float h[3]) {
  h[0] = h[1] = h[2] = 0;
  return 0;
}
int GetCTLimits(const char*, const SpeciesOptions*, char, float, float, float, float, float* mx,
                float* mn) {
  *mn = *mx = 0;
  return 0;
}
// Writes all 20 slots as 0 and returns 0, the count of densities.
int GetEstValues(const char*, const SpeciesOptions*, char, float, float v[SPECBASE_MAX_EST_VALUES]) {
  for (int i = 0; i < SPECBASE_MAX_EST_VALUES; ++i) v[i] = 0;
  return 0;
}
int GetOptName(const char*, SpeciesOptions*) { return 0; }
// `values` is not written; `*n` = 0 tells the caller there are no texts to free.
int GetOptValue(const char*, const SpeciesOptions*, int, char**, int* n) {
  *n = 0;
  return 0;
}
int GetRegenTypes(const char*, const SpeciesOptions*) { return 0; }
int GetNumSpecies() { return 0; }
const char* GetSpeciesNameN(int) { return ""; }
const char* GetSpeciesCodeN(int) { return ""; }
int NumNewSpecies() { return 0; }
const char* GetNewSpeciesName(int) { return ""; }
const char* GetAliasSpeciesCode(const char*) { return ""; }
const char* GetSpeciesName(const char*) { return ""; }
const char* GetSpeciesCode(const char*) { return ""; }
const char* GetFirstSpeciesCode() { return ""; }
int IsSpeciesPresent(const char*) { return 0; }
int SpeciesInRegion(const char*, int) { return 0; }
// Hands back the caller's own pointer, so no blank padding is added and the text lives as long as
// the caller's.
const char* speciesReMap(const char* c) { return c; }
// -1 is the header's "unknown" version.
int GetSpeciesVersion(const char*) { return -1; }
