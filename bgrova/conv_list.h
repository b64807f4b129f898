// Species curve mappings: which site-index curve species and which volume
// curve species serve an input species code, on the coast ('C'), in the
// interior ('I') or in both ('X').
//
// Species are numbers in the site-index library's species list (-1: none).
// The entries stand in ascending byte order of their upper-case codes and,
// within one code, of their region letters; a code appears at most once per
// region letter. The lookup relies on that order, and every insertion keeps
// it. The list holds at most 250 entries.
//
// Mapping files (siconv.dat for site-index curves, grvconv.dat for volume
// curves) are text lines; a line is taken when its column 5 is blank and
// its columns 1, 14 and 26 are not (1-based): columns 1-4 the input code
// (up to its first blank), column 14 the region letter, columns 26-29 the
// target species code. Lines end in LF, CR LF or a lone CR; a last line
// without a line end counts like any other. Only the first 254 characters
// of a line are looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aktext.h"
#include "batch_record.h"

class Vexlor_Engine;

inline constexpr int CONV_LIST_CAPACITY = BATCH_MAX_MAPPINGS;
inline constexpr int CONV_KIND_SI = 2;
inline constexpr int CONV_KIND_VOLUME = 3;
inline constexpr int CONV_DEFAULT_COUNT = 48;
inline constexpr int CONV_LINE_LIMIT = 254;

inline constexpr const char* CONV_SI_FILE = "siconv.dat";
inline constexpr const char* CONV_VOLUME_FILE = "grvconv.dat";
inline constexpr const char* CONV_RESET_CAPTION = "BatchGROVA Warning";
inline constexpr const char* CONV_RESET_MESSAGE = "Resetting all site index and volume curve mappings to default";

// The most characters of an input species code.
inline constexpr std::size_t CONV_CODE_LIMIT = 4;

struct ConvEntry {
    char code[5];                 // up to 4 characters, NUL-terminated, upper case
    char region;                  // 'C', 'I' or 'X'
    std::int32_t si_species;      // -1 none
    std::int32_t volume_species;  // -1 none
};

// What LoadFromFiles found.
struct ConvFileReport {
    bool si_file_read = false;      // siconv.dat could be opened
    bool volume_file_read = false;  // grvconv.dat could be opened
    int lines_taken = 0;
    int lines_dropped = 0;  // taken lines that found the list full
    std::string cancelled;  // the file whose wait was ended (see LoadFromFiles); "" when none
    // A file that could not be read to its end (a read failed), and the
    // lines read from it before; "" when none.
    std::string unreadable;
    long unreadable_after = 0;
    // The lines each file lost to a full list: [0] siconv.dat, [1] grvconv.dat.
    struct Dropped {
        std::string path;
        int lines = 0;
        long first_line = 0;  // 1-based line number of the first one lost
    } dropped[2];
    // The mappings whose species came from a target the site-index library
    // does not know (the list holds none for them), as the list stands
    // after both files: the last line that set each (code, region, kind).
    struct UnknownTarget {
        std::string code;  // as the list holds it: upper case, up to 4
        char region = 'X';
        int kind = CONV_KIND_SI;
        std::string target;  // columns 26-29 of the line, trailing blanks cut
        std::string path;
        long line = 0;  // 1-based
    };
    std::vector<UnknownTarget> unknown;
    // The unknown target of a list entry's species of `kind`, or null.
    const UnknownTarget* FindUnknown(const char* code, char region, int kind) const;
};

class ConvList {
public:
    void Clear() { count_ = 0; }
    int Count() const { return count_; }
    const ConvEntry& Entry(int i) const { return entries_[i]; }

    // Adds or updates the mapping of (code, region): kind 2 sets the SI
    // species, kind 3 the volume species; the other species of an existing
    // entry stays, a new entry's other species is -1. The code, Windows-1252,
    // is upper-cased in ASCII. Returns the entry's position, or -1 when the
    // code is longer than CONV_CODE_LIMIT characters (never cut) or a new
    // entry would be the 251st (nothing changes then).
    int Set(const appkit::Cp1252Text& code, char region, int species, int kind);
    // Deletes the entry at `position`; later entries move down.
    void Remove(int position);
    // The 48 built-in entries, species resolved with species_remap().
    void LoadDefaults();
    void CopyFrom(const ConvList& other);

    // Adds the lines of folder/siconv.dat (kind 2) and folder/grvconv.dat
    // (kind 3), each target resolved with engine.SI_SpecRemap(target, 'N').
    // Call Clear first for a list from the files alone. A missing file adds
    // nothing; lines past the capacity are dropped and counted. A file that
    // is a pipe is waited on with WaitForBytes and `whileWaiting`; should
    // that end a wait, the loading stops there, with the file named in
    // the report's `cancelled`. A file whose read fails keeps the lines
    // read before, and is named in the report's `unreadable`.
    ConvFileReport LoadFromFiles(const std::string& folder, const Vexlor_Engine& engine,
                                 const std::function<bool()>& whileWaiting = nullptr);

    // The stored form: mapping_count and the mappings (unused slots zeroed).
    void StoreInRecord(BatchRcd& rec) const;
    // Reads the stored form. Returns false, leaving the list as it is, when
    // the record stores no mappings (mapping_count 0: the caller shows
    // CONV_RESET_MESSAGE with a window). A count past 250 is read as 250.
    // A stored species number that is not one whole number ("12ab") maps
    // to no species; `refused` gets a sentence for each, which the caller
    // shows.
    bool LoadFromRecord(const BatchRcd& rec, std::vector<std::string>& refused);

private:
    int count_ = 0;
    ConvEntry entries_[CONV_LIST_CAPACITY] = {};
};

// Looks an input species code up for a stand of FIZ letter `fiz` (A, B, C
// coast; X either; any other interior), using its first 3 characters.
// Results: 1 found (siCode and volumeCode, upper case, blank-padded to 4
// characters); -1 no entry, or one without SI species; -2 no volume
// species; -3 the species database does not hold the volume species
// (`speciesPresent` of speciesReMap(volume code); the species database's
// IsSpeciesPresent when not given). siCode and volumeCode have room for 5.
// `position`, when given, is the entry that answered for the code (-1 when
// the list holds none for it).
int LookupCurveMapping(const ConvList& list, const char* code, char fiz, char* siCode, char* volumeCode,
                       const std::function<bool(const char*)>& speciesPresent = {}, int* position = nullptr);

// The text without leading white space, cut at its first white space.
std::string FirstWord(const std::string& text);
