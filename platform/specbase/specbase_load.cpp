// Species database library: reading SpecTrt.Dbf and YieldTbl.Dbf, checking
// every record and table, and the database's groups; loading, the active
// database and the last refusal.
#include "specbase_internal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <shapefil.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "aktext.h"
#include "akcase.h"
#include "fileio.h"

char SpeciesDbFolder[SPECBASE_DSPEC_SIZE];
char HelpFilePath[SPECBASE_HELPFILE_SIZE];
char DbfHeader[SPECBASE_DBFHEADER_SIZE];
std::int16_t NUM_REGENTYPES = 0;
RegenTypeRow regen_types[SPECBASE_MAX_REGENTYPES];

using namespace specbase_detail;

namespace specbase_detail {

[[noreturn]] void fail(const char* file, int record, const char* field, const std::string& what) {
    char buf[256];
    if (record >= 0)
        std::snprintf(buf, sizeof buf, "%s, record %d, field %s: %s", file, record + 1, field, what.c_str());
    else
        std::snprintf(buf, sizeof buf, "%s: %s", file, what.c_str());
    throw LoadError(buf, file);
}

}  // namespace specbase_detail

namespace {

// The fault of a text longer than what keeps it, with its limit in characters.
std::string tooLong(std::size_t characters, std::size_t limit) {
    return appkit::cfmt("text too long (%zu characters; at most %zu)", characters, limit);
}

// ---------------------------------------------------------------------------
// dBase reading

// shapelib opens "<base>.dbf" or "<base>.DBF" whatever it is given; these
// hooks open the file that was actually found (the names are mixed case) and
// keep its messages off the console.
SAHooks gDefaultHooks;
std::string gOpenTarget;
SAFile hookOpen(const char* filename, const char* access) {
    std::string f = filename ? filename : "";
    std::string ext = f.size() >= 4 ? f.substr(f.size() - 4) : std::string();
    if (!appkit::EqualNoCase(ext, ".dbf")) return nullptr;
    return gDefaultHooks.FOpen(gOpenTarget.c_str(), access);
}
void hookError(const char*) {}

DBFHandle openDbf(const std::string& path) {
    static bool ready = false;
    static SAHooks hooks;
    if (!ready) {
        SASetupDefaultHooks(&gDefaultHooks);
        hooks = gDefaultHooks;
        hooks.FOpen = hookOpen;
        hooks.Error = hookError;
        ready = true;
    }
    gOpenTarget = path;
    return DBFOpenLL(path.c_str(), "rb", &hooks);
}

// The records of a dBase file mapped in one piece: what DBFReadTuple would
// read, record by record, without a seek and a read for each. `available`
// is the number of whole records the file holds (fewer than asked when it
// is cut short).
class RecordBlock {
public:
    RecordBlock(const std::string& path, long header, int length, int count) : length_(length) {
        if (header < 0 || length <= 0 || count <= 0) return;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > header) {
            const std::size_t size = static_cast<std::size_t>(st.st_size);
            void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                map_ = static_cast<const char*>(p);
                size_ = size;
                const std::size_t whole = (size - static_cast<std::size_t>(header)) / static_cast<std::size_t>(length);
                available_ = static_cast<int>(std::min<std::size_t>(whole, static_cast<std::size_t>(count)));
                first_ = map_ + header;
            }
        }
        ::close(fd);
    }
    ~RecordBlock() {
        if (map_) ::munmap(const_cast<char*>(map_), size_);
    }
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    int available() const { return available_; }
    const char* record(int r) const { return first_ + static_cast<std::size_t>(r) * static_cast<std::size_t>(length_); }

private:
    const char* map_ = nullptr;
    const char* first_ = nullptr;
    std::size_t size_ = 0;
    int length_ = 0;
    int available_ = 0;
};

struct Dbf {
    DBFHandle h = nullptr;
    const char* name;
    explicit Dbf(const char* n) : name(n) {}
    ~Dbf() {
        if (h) DBFClose(h);
    }
    int field(const char* f, DBFFieldType want) const {
        int i = DBFGetFieldIndex(h, f);
        if (i < 0) fail(name, -1, f, std::string("the field ") + f + " is missing");
        char nm[12];
        int w = 0, d = 0;
        DBFFieldType t = DBFGetFieldInfo(h, i, nm, &w, &d);
        bool ok = t == want || (want == FTDouble && t == FTInteger) || (want == FTInteger && t == FTDouble && d == 0);
        if (!ok) fail(name, -1, f, std::string("the field ") + f + " has the wrong type");
        return i;
    }
    // The records mapped in one piece, when the fields fit in a record
    // (`useBlock`); otherwise each field is read through the dBase library.
    const RecordBlock* block = nullptr;
    // A field as the dBase library's string reading gives it (up to its first
    // NUL, the spaces at either end trimmed, which `trimmed` does too), in
    // `buf`; null when the record cannot be read.
    const char* fieldText(int rec, int f, std::string& buf) const {
        if (!block) return DBFReadStringAttribute(h, rec, f);
        if (rec < 0 || rec >= block->available()) return nullptr;
        const char* b = block->record(rec) + offsets[static_cast<std::size_t>(f)];
        buf.assign(b, ::strnlen(b, static_cast<std::size_t>(widths[static_cast<std::size_t>(f)])));
        return buf.c_str();
    }
    bool deleted(int rec) const {
        if (!block) return DBFIsRecordDeleted(h, rec);
        return rec >= 0 && rec < block->available() && block->record(rec)[0] == '*';
    }
    // Whether the fields (`layout`) lie within a record.
    bool layoutFits() const { return !offsets.empty() && offsets.back() + widths.back() <= h->nRecordLength; }
    // Reads the records from `b` from now on, when the layout fits them.
    void useBlock(const RecordBlock& b) {
        if (layoutFits() && b.available() > 0) block = &b;
    }
    std::string text(int rec, int f, const char* fname, std::size_t maxLen) const {
        std::string buf;
        const char* s = fieldText(rec, f, buf);
        if (!s) fail(name, rec, fname, "cannot be read");
        std::string t = trimmed(s);
        if (t.size() > maxLen) fail(name, rec, fname, tooLong(t.size(), maxLen));
        return t;
    }
    double number(int rec, int f, const char* fname) const {
        std::string buf;
        const char* s = fieldText(rec, f, buf);
        if (!s) fail(name, rec, fname, "cannot be read");
        // The field trimmed as `trimmed` does, without a copy.
        std::string_view t(s);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        if (t.empty()) fail(name, rec, fname, "empty number");
        const std::optional<double> n = appkit::ReadFileNumber(t).Whole();
        if (!n) fail(name, rec, fname, "not a number: \"" + std::string(t) + "\"");
        return *n;
    }
    // Offsets of the fields within a raw record (byte 0 is the deletion flag).
    std::vector<int> offsets, widths;
    void layout() {
        int n = DBFGetFieldCount(h), off = 1;
        for (int i = 0; i < n; ++i) {
            char nm[12];
            int w = 0, dec = 0;
            DBFGetFieldInfo(h, i, nm, &w, &dec);
            offsets.push_back(off);
            widths.push_back(w);
            off += w;
        }
    }
    // A number straight from the raw record, as `number` reads it.
    double rawNumber(const char* tuple, int rec, int f, const char* fname) const {
        const char* b = tuple + offsets[static_cast<std::size_t>(f)];
        const char* e = b + widths[static_cast<std::size_t>(f)];
        while (b < e && (*b == ' ' || *b == '\0')) ++b;
        while (e > b && (e[-1] == ' ' || e[-1] == '\0')) --e;
        if (b == e) fail(name, rec, fname, "empty number");
        const std::string_view t(b, static_cast<std::size_t>(e - b));
        const std::optional<double> n = appkit::ReadFileNumber(t).Whole();
        if (!n) fail(name, rec, fname, "not a number: \"" + std::string(t) + "\"");
        return *n;
    }
    int integer(int rec, int f, const char* fname) const {
        double v = number(rec, f, fname);
        if (v != std::floor(v) || v < -1e9 || v > 1e9) fail(name, rec, fname, "not a whole number");
        return static_cast<int>(v);
    }
};

std::optional<std::string> findFile(const std::string& folder, const char* wanted) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        if (appkit::EqualNoCase(n, wanted) && e.is_regular_file(ec)) return e.path().string();
    }
    return std::nullopt;
}

bool wholeFloat(double v) { return v == std::floor(v) && std::fabs(v) < 1e7; }

// ---------------------------------------------------------------------------
// SpecTrt.Dbf: one record kind per line (KIND), read in two passes so that
// options, aliases, remaps and tables may refer to species defined anywhere
// in the file.

constexpr const char* kSpecTrt = "SpecTrt.Dbf";

// The columns of SpecTrt.Dbf.
struct SpecTrtFields {
    int kind, code, code2, name, regen, opts, id, base, from;
    int n[8];
};
constexpr const char* kNumberFields[8] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"};

SpecTrtFields findSpecTrtFields(const Dbf& d) {
    SpecTrtFields f{};
    f.kind = d.field("KIND", FTString);
    f.code = d.field("CODE", FTString);
    f.code2 = d.field("CODE2", FTString);
    f.name = d.field("NAME", FTString);
    f.regen = d.field("REGEN", FTString);
    f.opts = d.field("OPTS", FTString);
    f.id = d.field("ID", FTInteger);
    f.base = d.field("BASEID", FTInteger);
    f.from = d.field("FROMLINE", FTInteger);
    for (int i = 0; i < 8; ++i) f.n[i] = d.field(kNumberFields[i], FTDouble);
    return f;
}

// An OPT, OPV, NEW or MAP record, kept for the second pass.
struct PendingRecord {
    int rec;
    std::string kind, code, code2, name;
    int id;
    double n1;
};

// What the first pass gathers besides the database itself.
struct SpecTrtPass {
    int headers = 0;
    std::vector<std::string> speciesKeys;  // codeKey of each species' code
    std::vector<PendingRecord> later;      // OPT, OPV, NEW, MAP
    std::vector<int> tableRecs;            // TBL
    int speciesIndex(const std::string& code) const {
        std::string k = codeKey(code.c_str());
        for (std::size_t i = 0; i < speciesKeys.size(); ++i)
            if (speciesKeys[i] == k) return static_cast<int>(i);
        return -1;
    }
};

// HDR: the database's description, after the dBase header in `DbfHeader`.
void readDescriptionRecord(SpecDatabase& db, const Dbf& d, const SpecTrtFields& f, int r, SpecTrtPass& pass) {
    ++pass.headers;
    std::string t = d.text(r, f.name, "NAME", 60);
    // cp1252: the species database's own bytes
    std::snprintf(db.header + SPECBASE_DBFHEADER_TEXT, SPECBASE_DBFHEADER_SIZE - SPECBASE_DBFHEADER_TEXT, "%s",
                  t.c_str());
}

// RGT: a regeneration type, its letter and its mask bit.
void readRegenTypeRecord(SpecDatabase& db, const Dbf& d, const SpecTrtFields& f, int r) {
    const char* F = kSpecTrt;
    std::string c = d.text(r, f.code, "CODE", 4);
    std::string nm = d.text(r, f.name, "NAME", 19);
    int mask = d.integer(r, f.id, "ID");
    if (c.size() != 1) fail(F, r, "CODE", "a regeneration type needs one letter");
    if (mask <= 0 || mask > 255 || (mask & (mask - 1)) != 0) fail(F, r, "ID", "the mask must be one bit");
    if (db.regen.size() >= SPECBASE_MAX_REGENTYPES) fail(F, r, "KIND", "too many regeneration types");
    for (const auto& g : db.regen)
        if (g.code == c[0] || g.mask == mask) fail(F, r, "CODE", "regeneration type defined twice");
    RegenTypeRow row{};
    // cp1252: the species database's own bytes
    std::snprintf(row.name, sizeof row.name, "%s", nm.c_str());
    row.code = c[0];
    row.mask = static_cast<unsigned char>(mask);
    db.regen.push_back(row);
}

// SPC: a species with its version, regions and regeneration letters.
void readSpeciesRecord(SpecDatabase& db, const Dbf& d, const SpecTrtFields& f, int r, SpecTrtPass& pass) {
    const char* F = kSpecTrt;
    SpeciesRec s;
    std::string c = d.text(r, f.code, "CODE", 4);
    if (c.empty()) fail(F, r, "CODE", "empty species code");
    if (pass.speciesIndex(c) >= 0) fail(F, r, "CODE", "species defined twice");
    s.code = padCode(c);
    s.name = d.text(r, f.name, "NAME", kSpeciesNameLimit);
    if (s.name.empty()) fail(F, r, "NAME", "empty species name");
    for (const auto& o : db.species)
        if (o.name == s.name) fail(F, r, "NAME", "species name used twice");
    s.version = d.integer(r, f.id, "ID");
    s.regions = d.text(r, f.opts, "OPTS", 6);
    for (char ch : s.regions)
        if (ch < '0' || ch > '5') fail(F, r, "OPTS", "regions must be digits 0 to 5");
    s.regens = d.text(r, f.regen, "REGEN", 4);
    if (s.regens.empty()) fail(F, r, "REGEN", "no regeneration type");
    pass.speciesKeys.push_back(codeKey(s.code.c_str()));
    db.species.push_back(s);
}

// First pass: every record but the tables' is read or kept for later.
void readDefinitions(SpecDatabase& db, const Dbf& d, const SpecTrtFields& f, int n, SpecTrtPass& pass) {
    for (int r = 0; r < n; ++r) {
        if (d.deleted(r)) continue;
        std::string kind = d.text(r, f.kind, "KIND", 3);
        if (kind == "HDR") {
            readDescriptionRecord(db, d, f, r, pass);
        } else if (kind == "RGT") {
            readRegenTypeRecord(db, d, f, r);
        } else if (kind == "SPC") {
            readSpeciesRecord(db, d, f, r, pass);
        } else if (kind == "OPT" || kind == "OPV" || kind == "NEW" || kind == "MAP") {
            pass.later.push_back({r, kind, d.text(r, f.code, "CODE", 4), d.text(r, f.code2, "CODE2", 4),
                                  d.text(r, f.name, "NAME", 60), d.integer(r, f.id, "ID"), d.number(r, f.n[0], "N1")});
        } else if (kind == "TBL") {
            pass.tableRecs.push_back(r);
        } else {
            fail(kSpecTrt, r, "KIND", "unknown record kind \"" + kind + "\"");
        }
    }
}

// One description, at least one regeneration type and one species, and
// only known regeneration letters.
void checkDefinitions(const SpecDatabase& db, const SpecTrtPass& pass) {
    const char* F = kSpecTrt;
    if (pass.headers != 1) fail(F, -1, "", "there must be exactly one HDR record");
    if (db.regen.empty()) fail(F, -1, "", "no regeneration types");
    if (db.species.empty()) fail(F, -1, "", "no species");
    for (const auto& s : db.species)
        for (char ch : s.regens)
            if (std::none_of(db.regen.begin(), db.regen.end(), [&](const RegenTypeRow& g) { return g.code == ch; }))
                fail(F, -1, "", "species " + s.code + " names an unknown regeneration type");
}

// OPT and OPV: a species' options and their values, numbered in order.
void readOptionRecord(SpecDatabase& db, const PendingRecord& p, const SpecTrtPass& pass) {
    const char* F = kSpecTrt;
    int s = pass.speciesIndex(p.code);
    if (s < 0) fail(F, p.rec, "CODE", "unknown species");
    auto& opts = db.species[static_cast<std::size_t>(s)].options;
    if (p.kind == "OPT") {
        if (p.id != static_cast<int>(opts.size()) || p.id >= SPECBASE_MAX_OPTIONS)
            fail(F, p.rec, "ID", "options must be numbered 0 to 4 in order");
        if (p.name.empty() || p.name.size() > 39) fail(F, p.rec, "NAME", "bad option name");
        opts.push_back({p.name, {}});
        return;
    }
    if (p.id < 0 || p.id >= static_cast<int>(opts.size())) fail(F, p.rec, "ID", "unknown option");
    auto& vals = opts[static_cast<std::size_t>(p.id)].values;
    if (p.n1 != static_cast<double>(vals.size()) || vals.size() >= SPECBASE_MAX_OPTION_VALUES)
        fail(F, p.rec, "N1", "option values must be numbered 0 to 21 in order");
    if (p.name.empty() || p.name.size() > 39 || p.name.find('|') != std::string::npos)
        fail(F, p.rec, "NAME", "bad option value");
    vals.push_back(p.name);
}

// NEW: a new species' name under an alias code of a table species.
void readNewSpeciesRecord(SpecDatabase& db, const PendingRecord& p, const SpecTrtPass& pass) {
    const char* F = kSpecTrt;
    if (p.code.empty()) fail(F, p.rec, "CODE", "empty alias code");
    if (pass.speciesIndex(p.code2) < 0) fail(F, p.rec, "CODE2", "unknown species");
    if (p.name.empty()) fail(F, p.rec, "NAME", "empty name");
    if (p.name.size() > kSpeciesNameLimit) fail(F, p.rec, "NAME", tooLong(p.name.size(), kSpeciesNameLimit));
    for (const auto& s : db.species)
        if (s.name == p.name) fail(F, p.rec, "NAME", "name used twice");
    db.newSpecies.push_back(
        {p.name, padCode(p.code), db.species[static_cast<std::size_t>(pass.speciesIndex(p.code2))].code});
}

// MAP: an old code and the current code it stands for.
void readRemapRecord(SpecDatabase& db, const PendingRecord& p, const SpecTrtPass& pass) {
    const char* F = kSpecTrt;
    if (p.code.empty()) fail(F, p.rec, "CODE", "empty old code");
    if (pass.speciesIndex(p.code2) < 0) fail(F, p.rec, "CODE2", "unknown species");
    db.remaps.push_back(
        {codeKey(p.code.c_str()), db.species[static_cast<std::size_t>(pass.speciesIndex(p.code2))].code});
}

// Second pass over the kept records, then every option must have a value.
void readReferences(SpecDatabase& db, const SpecTrtPass& pass) {
    for (const auto& p : pass.later) {
        if (p.kind == "OPT" || p.kind == "OPV")
            readOptionRecord(db, p, pass);
        else if (p.kind == "NEW")
            readNewSpeciesRecord(db, p, pass);
        else
            readRemapRecord(db, p, pass);
    }
    for (const auto& s : db.species)
        for (const auto& o : s.options)
            if (o.values.size() < 1) fail(kSpecTrt, -1, "", "option " + o.name + " of " + s.code + " has no values");
}

// A table's option key names one allowed value of each of the species'
// options, joined by '|'.
void checkOptionKey(const SpeciesRec& sp, const std::string& optKey, int r) {
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : optKey) {
        if (ch == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!sp.options.empty()) parts.push_back(cur);
    if (parts.size() != sp.options.size()) fail(kSpecTrt, r, "OPTS", "option values do not match the species' options");
    for (std::size_t j = 0; j < parts.size(); ++j)
        if (std::find(sp.options[j].values.begin(), sp.options[j].values.end(), parts[j]) == sp.options[j].values.end())
            fail(kSpecTrt, r, "OPTS", "unknown option value \"" + parts[j] + "\"");
}

// The numbers of a table (N1-N8): its key (site index, densities, thinning
// height and level), its valid heights and its line count.
void readTableNumbers(const Dbf& d, const SpecTrtFields& f, int r, TableRec& t) {
    const char* F = kSpecTrt;
    double v[8];
    for (int i = 0; i < 8; ++i) v[i] = d.number(r, f.n[i], kNumberFields[i]);
    for (int i = 0; i < 5; ++i)
        if (v[i] < 0) fail(F, r, kNumberFields[i], "negative value");
    if (!(v[0] > 0) || !wholeFloat(v[0])) fail(F, r, "N1", "site index must be a positive whole number");
    if (!(v[1] > 0) || !wholeFloat(v[1])) fail(F, r, "N2", "planting density must be a positive whole number");
    if (!wholeFloat(v[2])) fail(F, r, "N3", "thinning density must be a whole number");
    if (!wholeFloat(v[4])) fail(F, r, "N5", "thinning level must be a whole number");
    if ((v[3] > 0) != (v[4] > 0)) fail(F, r, "N4", "thinning height and level must both be set or both be 0");
    if (v[7] < 4 || v[7] > kLines || !wholeFloat(v[7])) fail(F, r, "N8", "a table has 4 to 40 lines");
    if (!(v[5] <= v[6])) fail(F, r, "N6", "lower height limit above the upper");
    if (t.from < 0 || t.from > v[7]) fail(F, r, "FROMLINE", "first stored line outside the table");
    if (t.from > 0 && !(v[3] > 0)) fail(F, r, "FROMLINE", "only thinning tables continue another table");
    t.si = static_cast<float>(v[0]);
    t.est = static_cast<float>(v[1]);
    t.pct = static_cast<float>(v[2]);
    t.ctH = static_cast<float>(v[3]);
    t.ctC = static_cast<float>(v[4]);
    t.lo = static_cast<float>(v[5]);
    t.hi = static_cast<float>(v[6]);
    t.lines = static_cast<int>(v[7]);
}

// TBL: a yield table of a species, regeneration type and option set; its
// lines get their place in the table store and the table its place in its
// group.
void readTableRecord(SpecDatabase& db, const Dbf& d, const SpecTrtFields& f, int r, const SpecTrtPass& pass) {
    const char* F = kSpecTrt;
    TableRec t;
    t.species = pass.speciesIndex(d.text(r, f.code, "CODE", 4));
    if (t.species < 0) fail(F, r, "CODE", "unknown species");
    const SpeciesRec& sp = db.species[static_cast<std::size_t>(t.species)];
    std::string rg = d.text(r, f.regen, "REGEN", 1);
    if (rg.size() != 1 || sp.regens.find(rg[0]) == std::string::npos)
        fail(F, r, "REGEN", "regeneration type not allowed for the species");
    t.regen = rg[0];
    t.optKey = d.text(r, f.opts, "OPTS", 80);
    checkOptionKey(sp, t.optKey, r);
    int id = d.integer(r, f.id, "ID");
    if (id < 0 || db.tableById.count(id)) fail(F, r, "ID", "table number used twice");
    t.id = id;
    t.baseId = d.integer(r, f.base, "BASEID");
    t.from = d.integer(r, f.from, "FROMLINE");
    readTableNumbers(d, f, r, t);
    t.offset = db.tableCells;
    db.tableCells += static_cast<std::size_t>(t.lines) * kCols;
    Group& g = db.groups[GroupKey{t.species, t.optKey, t.regen}];
    std::array<float, 5> key{t.si, t.est, t.pct, t.ctH, t.ctC};
    if (g.byKey.count(key)) fail(F, r, "N1", "two tables with the same key");
    g.byKey[key] = static_cast<int>(db.tables.size());
    db.tableById[id] = static_cast<int>(db.tables.size());
    db.tables.push_back(std::move(t));
}

void loadSpecTrt(SpecDatabase& db, const std::string& path) {
    const char* F = kSpecTrt;
    Dbf d(F);
    d.h = openDbf(path);
    if (!d.h) fail(F, -1, "", "cannot be opened as a dBase table");
    // The first 32 bytes of the header record lead `DbfHeader`.
    if (std::FILE* raw = std::fopen(path.c_str(), "rb")) {
        if (std::fread(db.header, 1, 32, raw) != 32) std::memset(db.header, 0, 32);
        std::fclose(raw);
    }
    const SpecTrtFields fields = findSpecTrtFields(d);
    int n = DBFGetRecordCount(d.h);
    if (n <= 0 || n > 200000) fail(F, -1, "", "unexpected number of records");
    d.layout();
    const RecordBlock block(path, d.h->nHeaderLength, d.h->nRecordLength, n);
    d.useBlock(block);  // the records from memory, without a seek and a read each
    SpecTrtPass pass;
    readDefinitions(db, d, fields, n, pass);
    checkDefinitions(db, pass);
    readReferences(db, pass);
    for (int r : pass.tableRecs) readTableRecord(db, d, fields, r, pass);
    if (!db.tableStore.reserve(db.tableCells)) fail(F, -1, "", "no memory for the tables");
    for (TableRec& t : db.tables) t.data = db.tableStore.at(t.offset);
}

// The first refusal among records [from, to), in file order.
struct Refusal {
    int record = INT_MAX;
    std::exception_ptr error;
};

// Runs `part(from, to)` over [0, count) cut into `threads` ranges, the first
// on the calling thread; the refusal of the earliest range that has one.
template <class Part> Refusal firstRefusalInRanges(int threads, int count, const Part& part) {
    std::vector<Refusal> refusal(static_cast<std::size_t>(threads));
    auto range = [&](int c) {
        const int from = static_cast<int>(static_cast<long>(count) * c / threads);
        const int to = static_cast<int>(static_cast<long>(count) * (c + 1) / threads);
        refusal[static_cast<std::size_t>(c)] = part(from, to);
    };
    std::vector<std::thread> pool;
    for (int c = 1; c < threads; ++c) {
        try {
            pool.emplace_back(range, c);
        } catch (const std::system_error&) {
            range(c);  // no thread to be had: read it here
        }
    }
    range(0);
    for (std::thread& t : pool) t.join();
    for (const Refusal& r : refusal)
        if (r.error) return r;
    return {};
}

// Every table has all its lines: a thinning table's first lines come from
// its base table; heights ascend and the table's height limits lie within
// them.
void completeTables(SpecDatabase& db) {
    const char* F = "YieldTbl.Dbf";
    for (std::size_t i = 0; i < db.tables.size(); ++i) {
        TableRec& t = db.tables[i];
        char what[64];
        std::snprintf(what, sizeof what, "table %d", t.id);
        if (t.filled != t.lines - t.from) fail(F, -1, "", std::string(what) + " has missing lines");
        if (t.from > 0) {
            // The lines before the thinning come from the table without it.
            auto b = db.tableById.find(t.baseId);
            if (b == db.tableById.end())
                fail("SpecTrt.Dbf", -1, "", std::string(what) + ": its base table does not exist");
            const TableRec& base = db.tables[static_cast<std::size_t>(b->second)];
            if (base.from != 0 || base.ctH != 0 || base.species != t.species || base.optKey != t.optKey ||
                base.regen != t.regen || base.si != t.si || base.est != t.est || base.pct != t.pct ||
                base.lines < t.from)
                fail("SpecTrt.Dbf", -1, "", std::string(what) + ": its base table does not match");
            std::memcpy(t.data, base.data, sizeof(float) * static_cast<std::size_t>(t.from) * kCols);
        }
        for (int l = 1; l < t.lines; ++l)
            if (t.data[static_cast<std::size_t>(l) * kCols] < t.data[static_cast<std::size_t>(l - 1) * kCols])
                fail(F, -1, "", std::string(what) + ": heights must ascend");
        float first = t.data[0], last = t.data[static_cast<std::size_t>(t.lines - 1) * kCols];
        if (t.lo < first || t.hi > last) fail(F, -1, "", std::string(what) + ": height limits outside its lines");
    }
}

void loadYieldTbl(SpecDatabase& db, const std::string& path) {
    const char* F = "YieldTbl.Dbf";
    Dbf d(F);
    d.h = openDbf(path);
    if (!d.h) fail(F, -1, "", "cannot be opened as a dBase table");
    int fTab = d.field("TABLEID", FTInteger), fLine = d.field("LINE", FTInteger);
    int fCol[kCols];
    char names[kCols][4];
    for (int k = 0; k < kCols; ++k) {
        std::snprintf(names[k], sizeof names[k], "C%02d", k);
        fCol[k] = d.field(names[k], FTDouble);
    }
    int n = DBFGetRecordCount(d.h);
    if (n < 0 || n > 2000000) fail(F, -1, "", "unexpected number of records");
    d.layout();
    if (!d.layoutFits()) fail(F, -1, "", "cannot be opened as a dBase table");
    const RecordBlock block(path, d.h->nHeaderLength, d.h->nRecordLength, n);
    // First the records' places (table and line), then their hundred
    // numbers, each on several threads for a large file. A refusal is the one
    // reading record by record would give: the first record in file order
    // that fails, with its first failing field.
    constexpr int kRecordsPerThread = 2048;
    const int threads = std::clamp(
        std::min(n / kRecordsPerThread, static_cast<int>(std::thread::hardware_concurrency())), 1, 8);
    // Each record's table (its index; -1 for a deleted record) and line.
    std::vector<int> tableOf(static_cast<std::size_t>(n), -1);
    std::vector<int> lineOf(static_cast<std::size_t>(n), 0);
    const Refusal placeRefusal = firstRefusalInRanges(threads, n, [&](int from, int to) -> Refusal {
        int r = from;
        try {
            for (; r < to; ++r) {
                if (r >= block.available()) fail(F, r, "TABLEID", "cannot be read");
                const char* tuple = block.record(r);
                if (tuple[0] == '*') continue;  // deleted
                double idv = d.rawNumber(tuple, r, fTab, "TABLEID");
                if (idv != std::floor(idv) || std::fabs(idv) > 1e9) fail(F, r, "TABLEID", "not a whole number");
                auto it = db.tableById.find(static_cast<int>(idv));
                if (it == db.tableById.end()) fail(F, r, "TABLEID", "no such table in SpecTrt.Dbf");
                const TableRec& t = db.tables[static_cast<std::size_t>(it->second)];
                double lv = d.rawNumber(tuple, r, fLine, "LINE");
                if (lv != std::floor(lv) || std::fabs(lv) > 1e9) fail(F, r, "LINE", "not a whole number");
                int line = static_cast<int>(lv);
                if (line < t.from || line >= t.lines)
                    fail(F, r, "LINE", "line number outside the table's stored lines");
                tableOf[static_cast<std::size_t>(r)] = it->second;
                lineOf[static_cast<std::size_t>(r)] = line;
            }
        } catch (const LoadError&) {
            return {r, std::current_exception()};
        }
        return {};
    });
    // The rows in file order, up to the first refused place: a line given
    // twice is refused at its second record.
    std::vector<float*> rowOf(static_cast<std::size_t>(n), nullptr);
    Refusal placeError = placeRefusal;
    {
        std::vector<std::vector<bool>> lineGiven(db.tables.size());
        const int end = std::min(n, placeRefusal.record);
        for (int r = 0; r < end; ++r) {
            const int ti = tableOf[static_cast<std::size_t>(r)];
            if (ti < 0) continue;
            const int line = lineOf[static_cast<std::size_t>(r)];
            std::vector<bool>& given = lineGiven[static_cast<std::size_t>(ti)];
            if (given.empty()) given.assign(static_cast<std::size_t>(kLines), false);
            if (given[static_cast<std::size_t>(line)]) {
                try {
                    fail(F, r, "LINE", "line given twice");
                } catch (const LoadError&) {
                    placeError = {r, std::current_exception()};
                }
                break;
            }
            given[static_cast<std::size_t>(line)] = true;
            TableRec& t = db.tables[static_cast<std::size_t>(ti)];
            rowOf[static_cast<std::size_t>(r)] = &t.data[static_cast<std::size_t>(line) * kCols];
            ++t.filled;
        }
    }
    const int placed = std::min(n, placeError.record);  // records before the first refused place
    const Refusal numberError = firstRefusalInRanges(threads, placed, [&](int from, int to) -> Refusal {
        int r = from;
        try {
            for (; r < to; ++r) {
                float* row = rowOf[static_cast<std::size_t>(r)];
                if (!row) continue;
                const char* tuple = block.record(r);
                for (int k = 0; k < kCols; ++k) {
                    double v = d.rawNumber(tuple, r, fCol[k], names[k]);
                    if (std::fabs(v) > 3.0e38) fail(F, r, names[k], "number out of range");
                    row[k] = static_cast<float>(v);
                }
                // Line 0 may stand at bare ground (0 m); every later line above it.
                const int line = lineOf[static_cast<std::size_t>(r)];
                if (!(row[0] > 0.0f) && !(line == 0 && row[0] == 0.0f))
                    fail(F, r, "C00", line == 0 ? "top height must be 0 or above" : "top height must be above 0");
            }
        } catch (const LoadError&) {
            return {r, std::current_exception()};
        }
        return {};
    });
    if (numberError.error) std::rethrow_exception(numberError.error);
    if (placeError.error) std::rethrow_exception(placeError.error);
    completeTables(db);
}

// Builds the grids of every group and checks that each is complete.
void buildGroups(SpecDatabase& db) {
    const char* F = "SpecTrt.Dbf";
    for (auto& [gk, g] : db.groups) {
        const std::string& code = db.species[static_cast<std::size_t>(std::get<0>(gk))].code;
        std::map<float, std::vector<float>> est, pct, ctc;
        std::map<float, std::vector<float>> cth;
        for (const auto& [key, idx] : g.byKey) {
            float si = key[0];
            auto addU = [](std::vector<float>& v, float x) {
                if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
            };
            if (std::find(g.si.begin(), g.si.end(), si) == g.si.end()) g.si.push_back(si);
            addU(est[si], key[1]);
            if (key[2] > 0) addU(pct[si], key[2]);
            if (key[3] > 0) addU(cth[si], key[3]);
            if (key[4] > 0) addU(ctc[si], key[4]);
            g.maxHeight = std::max(g.maxHeight, db.tables[static_cast<std::size_t>(idx)].hi);
        }
        std::sort(g.si.begin(), g.si.end());
        bool first = true;
        for (float si : g.si) {
            auto& e = est[si];
            auto& p = pct[si];
            auto& h = cth[si];
            auto& c = ctc[si];
            std::sort(e.begin(), e.end());
            std::sort(p.begin(), p.end());
            std::sort(h.begin(), h.end());
            std::sort(c.begin(), c.end());
            if (!h.empty() && h.size() != 3)
                fail(F, -1, "", "species " + code + ": there must be 3 thinning heights or none");
            if (first) {
                g.ctH = h;
                first = false;
            } else if (g.ctH != h) {
                fail(F, -1, "", "species " + code + ": the thinning heights must not depend on the site index");
            }
            if (e.size() > SPECBASE_MAX_EST_VALUES)
                fail(F, -1, "", "species " + code + ": too many planting densities");
            std::vector<float> ts{0.0f};
            ts.insert(ts.end(), p.begin(), p.end());
            std::vector<std::pair<float, float>> cts{{0.0f, 0.0f}};
            for (float hh : h)
                for (float cc : c) cts.push_back({hh, cc});
            for (float ee : e)
                for (float tt : ts)
                    for (auto [hh, cc] : cts)
                        if (!g.byKey.count({si, ee, tt, hh, cc})) {
                            fail(F, -1, "",
                                 appkit::cfmt("species %s: no table for site index %g, density %g, thinning %g, height "
                                              "%g, level %g",
                                              code.c_str(), si, ee, tt, hh, cc)
                                     .substr(0, 159));
                        }
            g.est[si] = e;
            g.pct[si] = p;
            g.ctC[si] = c;
        }
        // The tallest upper limit up to each site index (the tables' site
        // indices are those of the grid).
        g.maxHeightUpTo.assign(g.si.size(), 0.0f);
        for (const auto& [key, idx] : g.byKey) {
            const auto at = std::lower_bound(g.si.begin(), g.si.end(), key[0]) - g.si.begin();
            float& m = g.maxHeightUpTo[static_cast<std::size_t>(at)];
            m = std::max(m, db.tables[static_cast<std::size_t>(idx)].hi);
        }
        for (std::size_t i = 1; i < g.maxHeightUpTo.size(); ++i)
            g.maxHeightUpTo[i] = std::max(g.maxHeightUpTo[i - 1], g.maxHeightUpTo[i]);
        db.species[static_cast<std::size_t>(std::get<0>(gk))].groups.push_back({std::get<2>(gk), std::get<1>(gk), &g});
    }
    for (auto& sp : db.species) {
        sp.key = codeKey(sp.code.c_str());
        sp.nameText = appkit::cp1252FromFile(sp.name);
        sp.versionText = appkit::cp1252FromFile(std::to_string(sp.version));
    }
    db.sourceText = appkit::cp1252FromFile(trimmed(db.header + SPECBASE_DBFHEADER_TEXT));
    // Every species must have tables for each of its regeneration types and
    // option sets.
    for (std::size_t s = 0; s < db.species.size(); ++s) {
        const SpeciesRec& sp = db.species[s];
        std::vector<std::string> keys{""};
        for (std::size_t j = 0; j < sp.options.size(); ++j) {
            std::vector<std::string> next;
            for (const auto& k : keys)
                for (const auto& v : sp.options[j].values) next.push_back(j == 0 ? v : k + "|" + v);
            keys = next;
        }
        for (char r : sp.regens)
            for (const auto& k : keys)
                if (!db.groups.count(GroupKey{static_cast<int>(s), k, r}))
                    fail(F, -1, "",
                         "species " + sp.code + " has no tables for regeneration " + std::string(1, r) +
                             (k.empty() ? "" : " and options " + k));
    }
}

}  // namespace

void specbase_detail::publish(SpecDatabase* db) {
    gActive = db;
    std::memset(DbfHeader, 0, sizeof DbfHeader);
    std::memset(regen_types, 0, sizeof regen_types);
    NUM_REGENTYPES = 0;
    if (!db) return;
    std::memcpy(DbfHeader, db->header, sizeof DbfHeader);
    for (std::size_t i = 0; i < db->regen.size(); ++i) regen_types[i] = db->regen[i];
    NUM_REGENTYPES = static_cast<std::int16_t>(db->regen.size());
}

// ---------------------------------------------------------------------------
// Loading

int GetSpecies(const char* folder) {
    std::string dir = folder ? folder : "";
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    if (dir.empty()) dir = ".";
    auto db = std::make_unique<SpecDatabase>();
    try {
        auto spec = findFile(dir, "SpecTrt.Dbf");
        if (!spec) fail("SpecTrt.Dbf", -1, "", "not found in " + dir);
        auto yield = findFile(dir, "YieldTbl.Dbf");
        if (!yield) fail("YieldTbl.Dbf", -1, "", "not found in " + dir);
        db->files[0] = *spec;
        db->files[1] = *yield;
        loadSpecTrt(*db, *spec);
        loadYieldTbl(*db, *yield);
        buildGroups(*db);
    } catch (const LoadError& e) {
        gLastError = e.what();
        gLastErrorFile = e.file;
        return 0;
    } catch (const std::exception& e) {
        gLastError = std::string("species database: ") + e.what();
        gLastErrorFile.clear();
        return 0;
    }
    // What the program holds of them: no output of it may be either file.
    for (const std::string& file : db->files) fileio::NoteFileRead(file, "the species database");
    db->serial = ++gSerial;
    db->folder = dir;
    gLastError.clear();
    gLastErrorFile.clear();
    registry().push_back(std::move(db));
    publish(registry().back().get());
    return 1;
}

SpecDbHandle setActiveDatabase(SpecDbHandle db) {
    SpecDatabase* old = gActive;
    if (db) {
        for (const auto& p : registry())
            if (p.get() == db) publish(db);
    }
    return old;
}

int WEP(int) {
    publish(nullptr);
    registry().clear();
    return 1;
}

const char* SpecLastError() { return gLastError.c_str(); }

const char* SpecLastErrorFile() { return gLastErrorFile.c_str(); }

const char* SpecDatabaseFile(SpecDbHandle db, int which) {
    if (which < 0 || which > 1) return "";
    for (const auto& p : registry())
        if (p.get() == db) return p->files[which].c_str();
    return "";
}
