// The species database library's own declarations, shared by its parts:
// specbase_load.cpp reads the two dBase files and checks them,
// specbase_lookup.cpp answers the lookups on the active database (species,
// groups, tables, names) and specbase_limits.cpp the limits, options and
// regeneration types. Not part of the library's interface (specbase.h).
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <sys/mman.h>

#include "specbase.h"
#include "akcase.h"
#include "aktext.h"

namespace specbase_detail {

inline constexpr int kLines = SPECBASE_TABLE_LINES;
inline constexpr int kCols = SPECBASE_TABLE_COLUMNS;

struct OptionInfo {
    std::string name;
    std::vector<std::string> values;
};

struct Group;

// A group of the species' tables as the run looks it up: regeneration type
// and option key.
struct GroupRef {
    char regen;
    std::string optKey;
    const Group* group;
};

struct SpeciesRec {
    std::string code;  // blank-padded to 4
    std::string key;   // the code for lookups (codeKey)
    std::string name;
    int version = 0;
    std::string regions;  // digits
    std::string regens;   // letters
    std::vector<OptionInfo> options;
    std::vector<GroupRef> groups;  // filled once the groups are complete
    // The texts a species descriptor shows, made once at the load so that a
    // run fills descriptors without allocating: the name and the version.
    appkit::Cp1252Text nameText;
    appkit::Cp1252Text versionText;
};

struct NewSpecies {
    std::string name, alias, code;  // alias and code blank-padded
};

struct TableRec {
    int species = -1;
    std::string optKey;
    char regen = 0;
    float si = 0, est = 0, pct = 0, ctH = 0, ctC = 0, lo = 0, hi = 0;
    int lines = 0;
    int id = 0;
    int baseId = -1;  // a CT table whose lines before `from` are table baseId's
    int from = 0;
    std::size_t offset = 0;  // of its lines in the database's table store
    float* data = nullptr;   // lines x kCols, in the table store
    int filled = 0;
};

// The lines of every table in one block, so that loading fills them
// without an allocation (and its page faults) per table. Anonymous memory
// starts zeroed; large pages where the system offers them.
class TableStore {
public:
    TableStore() = default;
    TableStore(const TableStore&) = delete;
    TableStore& operator=(const TableStore&) = delete;
    ~TableStore() { release(); }
    // Room for `cells` floats; false when there is no memory for them.
    bool reserve(std::size_t cells) {
        release();
        if (cells == 0) return true;
        bytes_ = cells * sizeof(float);
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            bytes_ = 0;
            return false;
        }
#ifdef MADV_HUGEPAGE
        ::madvise(p, bytes_, MADV_HUGEPAGE);
#endif
        cells_ = static_cast<float*>(p);
        return true;
    }
    float* at(std::size_t offset) const { return cells_ + offset; }

private:
    void release() {
        if (cells_) ::munmap(cells_, bytes_);
        cells_ = nullptr;
        bytes_ = 0;
    }
    float* cells_ = nullptr;
    std::size_t bytes_ = 0;
};

// The tables of one species, option set and regeneration type.
struct Group {
    std::vector<float> si;                      // ascending
    std::map<float, std::vector<float>> est;    // per si, ascending
    std::map<float, std::vector<float>> pct;    // per si, non-zero levels ascending
    std::vector<float> ctH;                     // 0 or 3 heights ascending
    std::map<float, std::vector<float>> ctC;    // per si, levels ascending
    std::map<std::array<float, 5>, int> byKey;  // (si, E, T, H, C) -> table index
    float maxHeight = 0;
    // Per site index of `si`: the tallest upper limit of the tables at that
    // site index or below (and at least 0).
    std::vector<float> maxHeightUpTo;
};

using GroupKey = std::tuple<int, std::string, char>;

}  // namespace specbase_detail

struct SpecDatabase {
    int serial = 0;
    std::string folder;
    std::string files[2];  // the paths read: SpecTrt.Dbf, YieldTbl.Dbf
    char header[SPECBASE_DBFHEADER_SIZE] = {};
    std::vector<RegenTypeRow> regen;
    std::vector<specbase_detail::SpeciesRec> species;
    std::vector<specbase_detail::NewSpecies> newSpecies;
    std::vector<std::pair<std::string, std::string>> remaps;
    std::vector<specbase_detail::TableRec> tables;
    std::size_t tableCells = 0;  // floats of all tables' lines
    specbase_detail::TableStore tableStore;
    std::map<int, int> tableById;  // table id -> index
    std::map<specbase_detail::GroupKey, specbase_detail::Group> groups;
    appkit::Cp1252Text sourceText;  // the header's description, trimmed, as descriptors show it
};

namespace specbase_detail {

inline std::vector<std::unique_ptr<SpecDatabase>>& registry() {
    static std::vector<std::unique_ptr<SpecDatabase>> r;
    return r;
}
inline SpecDatabase* gActive = nullptr;
inline int gSerial = 0;
inline std::string gLastError;

struct LoadError : std::runtime_error {
    LoadError(const std::string& text, const char* f) : std::runtime_error(text), file(f) {}
    std::string file;  // the database file that was refused
};
inline std::string gLastErrorFile;

// Refuses the database: `what` about field `field` of record `record`
// (-1: of the file as a whole) of `file`.
[[noreturn]] void fail(const char* file, int record, const char* field, const std::string& what);

inline std::string trimmed(const char* s) {
    if (!s) return {};
    std::string t(s);
    std::size_t b = 0, e = t.size();
    while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
    while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
    return t.substr(b, e - b);
}

// A code for lookups: trailing blanks dropped, upper case; written into a
// buffer of at least kCodeKeySize characters without allocating, or as a
// string. Returns the length.
inline constexpr std::size_t kCodeKeySize = 9;
// cp1252: not in a record: a lookup key, never stored
inline std::size_t codeKeyInto(const char* code, char* out) {
    std::size_t n = 0;
    if (code) {
        for (int i = 0; i < 8 && code[i]; ++i) out[n++] = appkit::AsciiUpper(code[i]);
    }
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t')) --n;
    out[n] = 0;
    return n;
}
inline std::string codeKey(const char* code) {
    char k[kCodeKeySize];
    const std::size_t n = codeKeyInto(code, k);
    return std::string(k, n);
}

inline std::string padCode(const std::string& c) {
    std::string s = c.substr(0, 4);
    while (s.size() < 4) s += ' ';
    return s;
}

// ---------------------------------------------------------------------------
// Lookups on the active database (specbase_lookup.cpp)

int speciesOf(const SpecDatabase* db, const char* code);
// The option key that `options` selects: each option's chosen value when it
// is allowed, else the option's first value, joined by '|'. Written into a
// buffer of kOptionKeySize characters without allocating (values are at
// most 39 characters, options at most SPECBASE_MAX_OPTIONS), or as a
// string. Returns the length.
inline constexpr std::size_t kOptionKeySize = SPECBASE_MAX_OPTIONS * 40;
std::size_t optionKeyInto(const SpeciesRec& sp, const SpeciesOptions* options, char* out);
std::string optionKey(const SpeciesRec& sp, const SpeciesOptions* options);
const Group* groupOf(const char* code, const SpeciesOptions* options, char regen);
// The grid values that bracket x; both the nearest one outside the grid.
void bracket(const std::vector<float>& v, float x, float* lo, float* hi, int* ilo = nullptr, int* ihi = nullptr);
// The grid site index used for per-site-index limits: the lower bracket.
float gridSI(const Group& g, float si);
// The longest species name (SPC and NEW records' NAME) the loader takes:
// what a species descriptor's name keeps. The database's texts reach the
// descriptors and the option blocks through appkit::putCp1252Field, and the
// loader refuses a database whose texts are longer than those fields, so
// none is ever cut.
inline constexpr std::size_t kSpeciesNameLimit = sizeof(SpecDescriptor::name) - 1;

// Makes `db` the active database (null: none) and copies its header and
// regeneration types into the library's globals (specbase_load.cpp).
void publish(SpecDatabase* db);

}  // namespace specbase_detail
