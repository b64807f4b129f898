// specbase: the species database library.
//
// The species database is two dBase III files in one folder, `SpecTrt.Dbf`
// (species, names, regions, regeneration types, options, limits and the
// table grid) and `YieldTbl.Dbf` (the yield-table lines). `GetSpecies` loads
// both into memory once; every other call then works on the active database
// without touching the disk. The layouts are described in
// docs/species-database.md.
//
// Conventions of every call:
//  - `code` is a species code of up to 4 characters. Lookups ignore trailing
//    blanks and case ("SW", "SW ", "sw  " find the same species); codes that
//    the library hands out are its own, blank-padded to 4 characters
//    ("SW  ", "FDC ").
//  - `options` is the species' 402-byte option block (`SpeciesOptions`); its
//    count and chosen value texts select the species' option set. It may be
//    null for a species without options.
//  - `regen` is the regeneration letter ('P' planted, 'N' natural, ...).
//  - Limit outputs follow the historic argument orders: `GetSiteBounds`
//    gives (min, max), the three density limits give (max, min).
//  - Text results point into the library's storage and stay valid until the
//    database they came from is unloaded (`WEP`); "" stands for "unknown".
//  - Nothing is thrown across this interface. The library serves one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document_tables.h"  // DensityBracket
#include "inrcd.h"            // SpeciesOptions

#if defined(_WIN32)
#define SPECBASE_API __declspec(dllexport)
#else
#define SPECBASE_API __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------
// Exported data

// Size of `SpeciesDbFolder`: a folder of up to 132 characters and its terminator.
inline constexpr int SPECBASE_DSPEC_SIZE = 133;
// Size of `HelpFilePath`.
inline constexpr int SPECBASE_HELPFILE_SIZE = 260;
// Size of `DbfHeader`; the database's description text starts at byte 219.
inline constexpr int SPECBASE_DBFHEADER_SIZE = 300;
inline constexpr int SPECBASE_DBFHEADER_TEXT = 219;
// Rows of `regen_types` the library can hold.
inline constexpr int SPECBASE_MAX_REGENTYPES = 8;
// Size of the species descriptor that `CheckSpecie` completes.
inline constexpr int SPECBASE_DESCRIPTOR_SIZE = 529;
// Lines and columns of one yield table.
inline constexpr int SPECBASE_TABLE_LINES = 40;
inline constexpr int SPECBASE_TABLE_COLUMNS = 100;
// Most planting densities `GetEstValues` returns; most values of one option.
inline constexpr int SPECBASE_MAX_EST_VALUES = 20;
inline constexpr int SPECBASE_MAX_OPTION_VALUES = 22;
inline constexpr int SPECBASE_MAX_OPTIONS = 5;

#pragma pack(push, 1)
// One row of the regeneration-type table: 22 bytes.
struct RegenTypeRow {
    char name[20];       // shown in lists, NUL-terminated
    char code;           // the regeneration letter ('P', 'N', ...)
    unsigned char mask;  // its bit in the masks of `GetRegenTypes`
};
static_assert(sizeof(RegenTypeRow) == 22);

// The species descriptor: 529 bytes. The caller puts the code at 0 and the
// regeneration letter at 36; `CheckSpecie` completes the rest.
struct SpecDescriptor {
    char code[5];           // +0   species code (table code), NUL-terminated
    char name[29];          // +5   species name (at most 28 characters)
    std::int16_t status;    // +34  1 when the species is in the database, else 0
    char regen;             // +36  regeneration letter
    char source[80];        // +37  source text of the species' tables
    char version_text[20];  // +117 data version as text ("3")
    std::int16_t version;   // +137 data version
    float si_min;           // +139 site-index bounds for this regeneration type
    float si_max;           // +143
    float max_height;       // +147 tallest top height of the species' tables
    char reserved[378];     // +151 zero
};
static_assert(sizeof(SpecDescriptor) == SPECBASE_DESCRIPTOR_SIZE);
static_assert(offsetof(SpecDescriptor, regen) == 36);
#pragma pack(pop)

// Opaque handle of a loaded database (null: none).
struct SpecDatabase;
using SpecDbHandle = SpecDatabase*;

// The database folder; programs write it before `GetSpecies(SpeciesDbFolder)`
// and pass its address as the database argument of the engine.
SPECBASE_API extern char SpeciesDbFolder[SPECBASE_DSPEC_SIZE];
// Full path of the help file; the programs write it at start-up.
SPECBASE_API extern char HelpFilePath[SPECBASE_HELPFILE_SIZE];
// Header record of the active database: bytes 0-31 are the dBase header of
// SpecTrt.Dbf, bytes from 219 the database's description (NUL-terminated).
SPECBASE_API extern char DbfHeader[SPECBASE_DBFHEADER_SIZE];
// Regeneration types of the active database, `NUM_REGENTYPES` rows.
SPECBASE_API extern std::int16_t NUM_REGENTYPES;
SPECBASE_API extern RegenTypeRow regen_types[SPECBASE_MAX_REGENTYPES];

// ---------------------------------------------------------------------------
// Loading

// Loads the database of `folder` (the file names are matched without regard
// to case) and makes it the active one. Nonzero on success. On failure the
// previously active database stays active and `SpecLastError()` says which
// file, record and field was refused. Earlier databases stay loaded, so that
// handles kept by documents remain valid, until `WEP`.
SPECBASE_API int GetSpecies(const char* folder);
// Makes `db` the active database and returns the one that was active; a
// null `db` only returns the active one.
SPECBASE_API SpecDbHandle setActiveDatabase(SpecDbHandle db);
// Unloads every database. Always 1.
SPECBASE_API int WEP(int reserved);
// Text of the last load failure ("" after a success).
SPECBASE_API const char* SpecLastError();
// The database file the last load failure names ("SpecTrt.Dbf" or
// "YieldTbl.Dbf"; "" after a success or when no one file is at fault).
SPECBASE_API const char* SpecLastErrorFile();
// The paths a loaded database was read from, as found in its folder: which
// 0 SpecTrt.Dbf, 1 YieldTbl.Dbf; "" for a handle that is not loaded. Callers
// that write files compare against them, so as never to overwrite them.
SPECBASE_API const char* SpecDatabaseFile(SpecDbHandle db, int which);

// ---------------------------------------------------------------------------
// Run path (the engine)

// The database site indices that bracket `si`: *lo == *hi == si exactly when
// `si` is a grid value, both the nearest grid value outside the grid.
// Nonzero on success (0: unknown species/option set/regeneration).
SPECBASE_API int GetSiteRange(const char* code, const SpeciesOptions* options, char regen, float si, float* lo,
                              float* hi);
// Fills the eight table corners that bracket (Est, Trt, CTHt, CTrt) at the
// database site index `si`. Corners 0-3 at the lower commercial-thinning
// level, 4-7 at the upper; within each four, 0/1 at the lower planting
// density and 2/3 at the upper; even corners at the lower pre-commercial
// density, odd at the upper. Trt 0 gives the no-PCT table in every corner
// pair, CTrt 0 the no-CT tables. Values outside the grid take the nearest
// grid value on both sides. Nonzero on success (0: corners cleared).
SPECBASE_API int SetDens(const char* code, const SpeciesOptions* options, char regen, float si, float est, float trt,
                         float ctHt, float ctRt, DensityBracket corners[8]);
// Completes a species descriptor (`SpecDescriptor`) whose code is at byte 0
// and regeneration letter at byte 36. *flag (when given) becomes 1 when the
// species is in the database, else 0. `dspec` is accepted for the callers'
// sake; the active database is used. Nonzero when the species was found.
SPECBASE_API int CheckSpecie(const char* dspec, char* descriptor, unsigned char* flag);
// Reads one table (40 x 100; column 0 the top height; unused lines 0) by the
// two references of a `DensityBracket`, and the top heights between which it
// is valid. `oaf` is not read: the engine applies its factors itself.
// Nonzero on success; a bad reference gives a zero table and 0.
SPECBASE_API int InTable(std::int32_t ref1, std::int32_t ref2,
                         float table[SPECBASE_TABLE_LINES][SPECBASE_TABLE_COLUMNS], float* lo, float* hi,
                         const float* oaf);
// The tallest top height of the species' tables for `regen` (all option sets
// and site indices up to the bracket above `si`); 0 when unknown.
SPECBASE_API float MaxHeight(const char* code, char regen, float si);

// ---------------------------------------------------------------------------
// Limits (nonzero on success; outputs 0 when the species is unknown)

SPECBASE_API int GetSiteBounds(const char* code, const SpeciesOptions* options, char regen, float* min, float* max);
SPECBASE_API int GetEstLimits(const char* code, const SpeciesOptions* options, char regen, float si, float* max,
                              float* min);
SPECBASE_API int GetTrtLimits(const char* code, const SpeciesOptions* options, char regen, float si, float est,
                              float* max, float* min);
// The three commercial-thinning heights, ascending; all 0 when the species
// has no commercial thinning.
SPECBASE_API int GetCTHeightLimits(const char* code, const SpeciesOptions* options, char regen, float si,
                                   float heights[3]);
// Residual-density range of a commercial thinning at `height`; both 0 when
// no thinning can be done there.
SPECBASE_API int GetCTLimits(const char* code, const SpeciesOptions* options, char regen, float si, float est,
                             float trt, float height, float* max, float* min);
// The grid's planting densities, highest first, into values[0..19] (the rest
// 0); returns their number.
SPECBASE_API int GetEstValues(const char* code, const SpeciesOptions* options, char regen, float si,
                              float values[SPECBASE_MAX_EST_VALUES]);

// ---------------------------------------------------------------------------
// Options and regeneration

// Fills the option block of the species: the count at +0 and, per option,
// its name in the entry's first 40 bytes. Chosen values already in the block
// are kept when they are allowed, else the first allowed value is set.
// Returns the number of options.
SPECBASE_API int GetOptName(const char* code, SpeciesOptions* options);
// The allowed value texts of option `i`: `*n` texts (at most 22) into
// values[0..n-1], each allocated with malloc; the caller frees them with
// free(). Nonzero on success.
SPECBASE_API int GetOptValue(const char* code, const SpeciesOptions* options, int i, char** values, int* n);
// Bit mask of the regeneration types the species allows (bits of
// `regen_types[].mask`); 0 when unknown.
SPECBASE_API int GetRegenTypes(const char* code, const SpeciesOptions* options);

// ---------------------------------------------------------------------------
// Species lists and names

SPECBASE_API int GetNumSpecies();
SPECBASE_API const char* GetSpeciesNameN(int i);
SPECBASE_API const char* GetSpeciesCodeN(int i);
// "New" species: names whose alias code differs from the code of their
// tables (`GetSpeciesCode(name)`).
SPECBASE_API int NumNewSpecies();
SPECBASE_API const char* GetNewSpeciesName(int i);
// Alias code of a species name: the new species' own code, or the table
// code for an ordinary species.
SPECBASE_API const char* GetAliasSpeciesCode(const char* name);
// Name of a table code or of a new species' alias code.
SPECBASE_API const char* GetSpeciesName(const char* code);
// Table code of a name (ordinary or new species), exact comparison.
SPECBASE_API const char* GetSpeciesCode(const char* name);
SPECBASE_API const char* GetFirstSpeciesCode();
SPECBASE_API int IsSpeciesPresent(const char* code);
// Nonzero when the species (table or alias code) grows in region 0-5.
SPECBASE_API int SpeciesInRegion(const char* code, int region);
// Current code of an old species code; an unmapped code comes back
// blank-padded to 4 characters (the text lives until the next call).
SPECBASE_API const char* speciesReMap(const char* oldCode);
// Data version of the species; -1 when unknown.
SPECBASE_API int GetSpeciesVersion(const char* code);
