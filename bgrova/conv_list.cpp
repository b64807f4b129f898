// Species curve mappings.
#include "conv_list.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>

#include "specbase.h"
#include "text_lines.h"
#include "vexlor.h"
#include "akcase.h"
#include "aktext.h"

namespace {

char upper(char c) { return appkit::AsciiUpper(c); }

// Only space and tab count here, unlike isBlank below; the column tests of mapping-file lines and
// the trimming of a target use this narrower test.
bool blank(char c) { return c == ' ' || c == '\t'; }

// Up to CONV_CODE_LIMIT characters of `code`, upper case, NUL-terminated.
void takeCode(char out[5], const char* code) {
    // Zero-filling first keeps a NUL after a code shorter than 4 and leaves no stale bytes, so
    // strcmp and a whole 5-byte memcpy of the key stay defined; a null code gives an empty key.
    std::memset(out, 0, 5);
    for (int i = 0; i < 4 && code && code[i]; ++i) out[i] = upper(code[i]);
}

// A text of at most `n` bytes that need not be terminated.
std::string boundedText(const char* p, std::size_t n) {
    // Stored code fields are 5 bytes and may be full with no NUL (storeCode can fill all five), so
    // the length stops at `n` as well as at a NUL.
    std::size_t len = 0;
    while (len < n && p[len]) ++len;
    return std::string(p, len);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// An optional leading '-' followed by at least one digit, nothing else: "" and "-" are false,
// "12ab" is false, "-3" is true; the size of the number is judged later by ReadFileWholeNumber.
bool whollyNumber(const std::string& s) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!isDigit(s[i])) return false;
    return true;
}

struct DefaultRow {
    const char* code;
    char region;
    const char* si;      // nullptr: none
    const char* volume;  // nullptr: none
};

// The rows already stand in ascending byte order of code and, within a code, of region ('C' before
// 'I'), so LoadDefaults copies them straight into the slots without going through Set and the
// list's order still holds.
constexpr DefaultRow kDefaults[CONV_DEFAULT_COUNT] = {
    {"A", 'X', "AT", nullptr},   {"AC", 'X', "ACT", nullptr}, {"ACB", 'X', "ACB", nullptr}, {"AT", 'X', "AT", nullptr},
    {"B", 'C', "BA", "HWC"},     {"B", 'I', "BL", "SW"},      {"BA", 'C', "BA", "HWC"},     {"BA", 'I', "BA", "HWC"},
    {"BG", 'C', "BA", nullptr},  {"BG", 'I', "BL", nullptr},  {"BL", 'X', "BL", "SW"},      {"C", 'X', "CW", "CW"},
    {"CT", 'X', "ACT", nullptr}, {"CW", 'C', "CWC", "CW"},    {"CW", 'I', "CWI", "CW"},     {"CWC", 'C', "CWC", "CW"},
    {"CWI", 'I', "CWI", "CW"},   {"CY", 'C', "CWC", "CW"},    {"CY", 'I', "CWI", "CW"},     {"D", 'X', "DR", "DR"},
    {"DR", 'X', "DR", "DR"},     {"F", 'C', "FDC", "FDC"},    {"F", 'I', "FDI", "FDI"},     {"FD", 'C', "FDC", "FDC"},
    {"FD", 'I', "FDI", "FDI"},   {"FDC", 'X', "FDC", "FDC"},  {"FDI", 'X', "FDI", "FDI"},   {"H", 'C', "HWC", "HWC"},
    {"H", 'I', "HWI", "HWI"},    {"HM", 'X', "HM", "HWC"},    {"HW", 'C', "HWC", "HWC"},    {"HW", 'I', "HWI", "HWI"},
    {"HWC", 'X', "HWC", "HWC"},  {"HWI", 'X', "HWI", "HWI"},  {"L", 'X', "LW", "FDI"},      {"LW", 'X', "LW", "FDI"},
    {"PL", 'X', "PLI", "PLI"},   {"PLI", 'X', "PLI", "PLI"},  {"PW", 'X', "PW", "FDI"},     {"PY", 'X', "PY", "FDI"},
    {"S", 'C', "SS", "SS"},      {"S", 'I', "SW", "SW"},      {"SB", 'X', "SB", nullptr},   {"SE", 'X', "SE", "SW"},
    {"SS", 'X', "SS", "SS"},     {"SW", 'X', "SW", "SW"},     {"YC", 'C', "CWC", "CW"},     {"YC", 'I', "CWI", "CW"},
};

// The code text of species `s`, or null.
const char* codeOf(int s) { return s < 0 ? nullptr : Vexlor_SpecCode(s); }

// A species with no code (-1, or an empty code) is stored as "__", which LoadFromRecord reads back
// as -1; a code of 5 characters fills all five bytes with no NUL.
void storeCode(char out[5], int species) {
    const char* code = codeOf(species);
    std::memset(out, 0, 5);
    if (!code || !*code) {
        out[0] = out[1] = '_';
        return;
    }
    for (int i = 0; i < 5 && code[i]; ++i) out[i] = upper(code[i]);
}

// The upper-case code of species `s` padded with blanks to 4 characters
// into out (room for 5); false when the species has no code.
bool paddedCode(char* out, int s) {
    // Uses si_spec_code, not Vexlor_SpecCode as storeCode does; "FD" comes out as "FD  " with a
    // NUL in the fifth byte.
    const char* code = s < 0 ? nullptr : si_spec_code(s);
    if (!code) return false;
    std::memset(out, 0, 5);
    int n = 0;
    for (; n < 4 && code[n]; ++n) out[n] = upper(code[n]);
    for (; n < 4; ++n) out[n] = ' ';
    return true;
}

}  // namespace

int ConvList::Set(const appkit::Cp1252Text& code, char region, int species, int kind) {
    // The length is checked before takeCode cuts to 4, so a longer code is refused rather than
    // shortened into another code's key.
    if (code.characters() > CONV_CODE_LIMIT) return -1;
    char key[5];
    takeCode(key, code.bytes().c_str());
    // The two scans find the first slot not below (key, region). With
    // ("B",'C'),("B",'I'),("BA",'C'), Set("b",'I') stops the first scan at 0, the second at 1,
    // finds a match and updates one species there; Set("BG",'C') runs past "BA" to slot 3 and
    // appends.
    int pos = 0;
    while (pos < count_ && std::strcmp(entries_[pos].code, key) < 0) ++pos;
    while (pos < count_ && std::strcmp(entries_[pos].code, key) == 0 && entries_[pos].region < region) ++pos;
    if (pos < count_ && std::strcmp(entries_[pos].code, key) == 0 && entries_[pos].region == region) {
        (kind == CONV_KIND_SI ? entries_[pos].si_species : entries_[pos].volume_species) = species;
        return pos;
    }
    // Only a new entry needs room, so an update still succeeds on a full list.
    if (count_ >= CONV_LIST_CAPACITY) return -1;
    // Shifts the tail one slot up; when pos equals count_ no bytes move.
    std::memmove(&entries_[pos + 1], &entries_[pos], sizeof(ConvEntry) * (count_ - pos));
    ++count_;
    ConvEntry& e = entries_[pos];
    std::memcpy(e.code, key, sizeof e.code);
    e.region = region;
    e.si_species = -1;
    e.volume_species = -1;
    (kind == CONV_KIND_SI ? e.si_species : e.volume_species) = species;
    return pos;
}

void ConvList::Remove(int position) {
    // An out-of-range position changes nothing.
    if (position < 0 || position >= count_) return;
    std::memmove(&entries_[position], &entries_[position + 1], sizeof(ConvEntry) * (count_ - position - 1));
    --count_;
}

// Overwrites the first 48 slots and, through count_, drops any entries that were beyond them.
void ConvList::LoadDefaults() {
    for (int i = 0; i < CONV_DEFAULT_COUNT; ++i) {
        const DefaultRow& row = kDefaults[i];
        ConvEntry& e = entries_[i];
        takeCode(e.code, row.code);
        e.region = row.region;
        e.si_species = row.si ? species_remap(row.si, row.region) : -1;
        e.volume_species = row.volume ? species_remap(row.volume, row.region) : -1;
    }
    count_ = CONV_DEFAULT_COUNT;
}

void ConvList::CopyFrom(const ConvList& other) {
    count_ = other.count_;
    // Only the used entries are copied; slots past count_ keep old bytes but are never read
    // through Count or Entry.
    std::copy(other.entries_, other.entries_ + other.count_, entries_);
}

ConvFileReport ConvList::LoadFromFiles(const std::string& folder, const Vexlor_Engine& engine,
                                       const std::function<bool()>& whileWaiting) {
    ConvFileReport report;
    // An empty folder leaves the file names relative to the current folder; a trailing '/' is not
    // doubled.
    const std::string prefix = folder.empty() ? std::string() : folder.back() == '/' ? folder : folder + "/";
    for (int kind : {CONV_KIND_SI, CONV_KIND_VOLUME}) {
        const std::string path = prefix + (kind == CONV_KIND_SI ? CONV_SI_FILE : CONV_VOLUME_FILE);
        bool pipe = false;
        std::FILE* in = OpenWithoutWaiting(path, pipe);
        // A file that cannot be opened adds nothing and leaves its *_file_read flag false.
        if (!in) continue;
        const auto wait = [&] { return WaitForBytes(::fileno(in), whileWaiting); };
        // A pipe is waited on before its first read; an ended wait returns at once, with whatever
        // the first file added already in the list.
        if (pipe && !wait()) {
            std::fclose(in);
            report.cancelled = path;
            return report;
        }
        (kind == CONV_KIND_SI ? report.si_file_read : report.volume_file_read) = true;
        ConvFileReport::Dropped& dropped = report.dropped[kind == CONV_KIND_SI ? 0 : 1];
        dropped.path = path;
        TextLineReader reader(in, CONV_LINE_LIMIT);
        if (pipe) reader.SetWait(wait);
        std::string line;
        long number = 0;
        while (reader.Next(line)) {
            ++number;
            // Indexes 4, 0, 13 and 25 are the 1-based columns 5, 1, 14 and 26; a size of at least
            // 26 makes index 25 valid, though the target may then be shorter than 4 characters.
            if (line.size() < 26 || !blank(line[4]) || blank(line[0]) || blank(line[13]) || blank(line[25])) continue;
            std::string code = line.substr(0, 4);
            // Column 5 is blank and column 1 is not, so the code has 1 to 4 characters, cut at its
            // first blank or tab.
            code = code.substr(0, std::min(code.find_first_of(" \t"), code.size()));
            const std::string target = line.substr(25, 4);
            // A target the library does not know yields a negative species, which Set stores as
            // given; the line still counts as taken.
            const int species = engine.SI_SpecRemap(target.c_str(), 'N');
            ++report.lines_taken;
            const char region = upper(line[13]);
            if (Set(appkit::cp1252FromFile(code), region, species, kind) < 0) {
                ++report.lines_dropped;
                // The post-increment records the line number only for the first lost line.
                if (dropped.lines++ == 0) dropped.first_line = number;
                continue;
            }
            // The line that set a mapping last is the one a message names.
            char key[5];
            takeCode(key, code.c_str());
            auto& unknown = report.unknown;
            // An earlier record for the same (code, region, kind) is dropped, so a later line with
            // a known target clears the complaint and a later unknown one names the later line.
            unknown.erase(std::remove_if(unknown.begin(), unknown.end(),
                                         [&](const ConvFileReport::UnknownTarget& u) {
                                             return u.code == key && u.region == region && u.kind == kind;
                                         }),
                          unknown.end());
            if (species < 0) {
                std::string shown = target;
                while (!shown.empty() && blank(shown.back())) shown.pop_back();
                unknown.push_back({key, region, kind, shown, path, number});
            }
        }
        std::fclose(in);
        // An ended wait mid-file keeps the lines already set and skips the second file.
        if (reader.Stopped()) {
            report.cancelled = path;
            return report;
        }
        // Only the first failing file is recorded; loading still goes on to the next file.
        if (reader.Error() && report.unreadable.empty()) {
            report.unreadable = path;
            report.unreadable_after = number;
        }
    }
    return report;
}

const ConvFileReport::UnknownTarget* ConvFileReport::FindUnknown(const char* code, char region, int kind) const {
    for (const UnknownTarget& u : unknown)
        if (u.code == code && u.region == region && u.kind == kind) return &u;
    return nullptr;
}

void ConvList::StoreInRecord(BatchRcd& rec) const {
    rec.mapping_count = static_cast<std::int16_t>(count_);
    // Zeroing the whole array leaves unused slots zero, as the stored form promises.
    std::memset(rec.mappings, 0, sizeof rec.mappings);
    for (int i = 0; i < count_; ++i) {
        StoredMapping& m = rec.mappings[i];
        for (int k = 0; k < 5 && entries_[i].code[k]; ++k) m.code[k] = upper(entries_[i].code[k]);
        m.region = entries_[i].region;
        storeCode(m.si_code, entries_[i].si_species);
        storeCode(m.volume_code, entries_[i].volume_species);
    }
}

bool ConvList::LoadFromRecord(const BatchRcd& rec, std::vector<std::string>& refused) {
    refused.clear();
    const int stored = rec.mapping_count;
    // A zero or negative count returns false before any entry is touched.
    if (stored <= 0) return false;
    const int n = std::min(stored, CONV_LIST_CAPACITY);
    const bool oldNumbers = Vexlor_VersionNumber() >= 110;
    for (int i = 0; i < n; ++i) {
        const StoredMapping& m = rec.mappings[i];
        ConvEntry& e = entries_[i];
        // The batch file's code field holds at most 4 characters, which the
        // entry's code keeps.
        (void)appkit::putCp1252Field(e.code, appkit::cp1252FromField(m.code, 4));
        e.region = m.region;
        const std::string si = boundedText(m.si_code, 5);
        const std::string volume = boundedText(m.volume_code, 5);
        // The volume field alone decides whether both fields are read as numbers; in that case a
        // "__" site-index field is refused and maps to -1.
        if (whollyNumber(volume)) {
            // A number that is not the whole code ("12ab") maps to nothing,
            // never to the species of its first digits.
            auto number = [&](const std::string& text, const char* kind) {
                const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(text, INT_MIN, INT_MAX);
                const std::optional<long long> whole = n.Whole();
                if (!whole) {
                    refused.push_back("mapping " + std::to_string(i + 1) + " (" + boundedText(m.code, 4) +
                                      "): " + kind + " \"" + text + "\" has " + appkit::FileReadProblem(n.outcome) +
                                      "; the mapping is left without it");
                    return -1;
                }
                const int v = static_cast<int>(*whole);
                // With a version of 110 or more, a stored 7 reads as 8 while 3 stays 3; below 110,
                // every number is kept as stored.
                return v > 4 && oldNumbers ? v + 1 : v;
            };
            e.si_species = number(si, "site-index species");
            e.volume_species = number(volume, "volume species");
        } else {
            auto species = [](const std::string& text) {
                // storeCode's "__" mark maps back to -1; other codes are resolved with
                // species_remap and 'C'.
                return !text.empty() && text[0] == '_' ? -1 : species_remap(text.c_str(), 'C');
            };
            e.si_species = species(si);
            e.volume_species = species(volume);
        }
    }
    // count_ is set only after the loop; slots past n keep earlier bytes but are not counted.
    count_ = n;
    return true;
}

int LookupCurveMapping(const ConvList& list, const char* code, char fiz, char* siCode, char* volumeCode,
                       const std::function<bool(const char*)>& speciesPresent, int* position) {
    if (position) *position = -1;
    // A, B and C ask for coast entries and X for either; any other letter, 'I' or NUL included,
    // asks for interior.
    const char wanted = (fiz == 'A' || fiz == 'B' || fiz == 'C') ? 'C' : fiz == 'X' ? 'X' : 'I';
    char key[4] = {};
    // At most 3 characters, stopping at a blank: "FD  " gives "FD", "ABCD" gives "ABC".
    for (int i = 0; i < 3 && code && code[i] && code[i] != ' '; ++i) key[i] = code[i];

    int found = -1;
    // The first entry at or above the key whose region fits is taken; because of the sort order,
    // if that entry has another code, none for the key fits. Wanted 'X' takes the code's first
    // entry whatever its region.
    for (int i = 0; i < list.Count(); ++i) {
        const ConvEntry& e = list.Entry(i);
        if (std::strcmp(e.code, key) < 0) continue;
        if (e.region == wanted || e.region == 'X' || wanted == 'X') {
            found = i;
            break;
        }
    }
    if (found < 0) return -1;
    const ConvEntry& e = list.Entry(found);
    if (std::strcmp(e.code, key) != 0) return -1;
    // The position is given whenever the code matched, even when -1, -2 or -3 follows.
    if (position) *position = found;
    if (e.si_species < 0) return -1;
    const char* si = si_spec_code(e.si_species);
    if (!si) return -1;
    std::memset(siCode, 0, 5);
    for (int i = 0; i < 4 && si[i]; ++i) siCode[i] = upper(si[i]);

    // -2 when the volume species is -1 or has no code; siCode is then filled but not yet
    // blank-padded.
    if (!paddedCode(volumeCode, e.volume_species)) return -2;
    const char* current = speciesReMap(volumeCode);
    const bool present = speciesPresent ? speciesPresent(current) : IsSpeciesPresent(current) != 0;
    if (!present) return -3;
    // Blank padding of siCode happens only on success.
    for (int i = static_cast<int>(std::strlen(siCode)); i < 4; ++i) siCode[i] = ' ';
    return 1;
}

// "  FD  x" gives "FD"; an empty or all-blank text gives "".
std::string FirstWord(const std::string& text) {
    auto space = [](char c) { return isBlank(c); };
    auto begin = std::find_if_not(text.begin(), text.end(), space);
    auto end = std::find_if(begin, text.end(), space);
    return std::string(begin, end);
}
