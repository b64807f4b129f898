// The format file of parameter mode: keyword lines "KEYWORD start - end"
// placing the input fields, and OUTPUT_ lines choosing the output.
#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "aktext.h"
#include "batch_run.h"
#include "input_record.h"
#include "text_lines.h"

namespace {

bool StartsWith(const char* token, const char* keyword) {
    return std::strncmp(token, keyword, std::strlen(keyword)) == 0;
}

struct ColumnKeyword {
    const char* name;
    std::int16_t id;
};
constexpr ColumnKeyword kColumnKeywords[] = {
    {"OUTPUT_AGE", OUTPUT_AGE},
    {"OUTPUT_ALLTREES_DBHG", OUTPUT_ALLTREES_DBHG},
    {"OUTPUT_ALLTREES_CC", OUTPUT_ALLTREES_CC},
    {"OUTPUT_ALLTREES_BA", OUTPUT_ALLTREES_BA},
    {"OUTPUT_ALLTREES", OUTPUT_ALLTREES},
    {"OUTPUT_USERVOL", OUTPUT_USERVOL},
    {"OUTPUT_PRIME_MVOL", OUTPUT_PRIME_MVOL},
    {"OUTPUT_PRIME_DBHG", OUTPUT_PRIME_DBHG},
    {"OUTPUT_PRIME_LC", OUTPUT_PRIME_LC},
    {"OUTPUT_TOTALVOL_0", OUTPUT_TOTALVOL_0},
    {"OUTPUT_GROSSVOL", OUTPUT_GROSSVOL},
    {"OUTPUT_TOTALVOL_75", OUTPUT_TOTALVOL_75},
    {"OUTPUT_MERCHVOL_125", OUTPUT_MERCHVOL_125},
    {"OUTPUT_MERCHVOL_175", OUTPUT_MERCHVOL_175},
    {"OUTPUT_MERCHVOL_225", OUTPUT_MERCHVOL_225},
    {"OUTPUT_MERCHVOL_275", OUTPUT_MERCHVOL_275},
    {"OUTPUT_MERCHVOL_325", OUTPUT_MERCHVOL_325},
    {"OUTPUT_TOPHT", OUTPUT_TOPHT},
};

enum FlagWord { kLayout, kSinfo, kStand, kSpecies, kIgnored };
struct FlagKeyword {
    const char* name;
    FlagWord word;
    std::uint16_t bit;
};
constexpr FlagKeyword kFlagKeywords[] = {
    {"OUTPUT_COLUMN_HEADERS", kLayout, OUTPUT_COLUMN_HEADERS},
    {"OUTPUT_GHEAD", kLayout, OUTPUT_GHEAD},
    {"OUTPUT_TABLE_SEP", kLayout, OUTPUT_TABLE_SEP},
    {"OUTPUT_SINFO_HEADER", kIgnored, 0},
    {"OUTPUT_SINFO_COLUMNS", kLayout, OUTPUT_SINFO_COLUMNS},
    {"OUTPUT_SINFO_RECORD", kSinfo, OUTPUT_SINFO_RECORD},
    {"OUTPUT_SINFO_TABLEID", kSinfo, OUTPUT_SINFO_TABLEID},
    {"OUTPUT_SINFO_STANDSUMMARY", kStand, OUTPUT_SINFO_STANDSUMMARY},
    {"OUTPUT_SINFO_STAND", kStand, OUTPUT_SINFO_STAND},
    {"OUTPUT_SINFO_DENSITY", kStand, OUTPUT_SINFO_DENSITY},
    {"OUTPUT_SINFO_REGENTYPE", kStand, OUTPUT_SINFO_REGENTYPE},
    {"OUTPUT_SINFO_REGENDLY", kStand, OUTPUT_SINFO_REGENDLY},
    {"OUTPUT_SINFO_TREAT", kStand, OUTPUT_SINFO_TREAT},
    {"OUTPUT_SINFO_OAFS", kStand, OUTPUT_SINFO_OAFS},
    {"OUTPUT_SINFO_AREA", kStand, OUTPUT_SINFO_AREA},
    {"OUTPUT_SINFO_SPECIESSUMMARY", kSpecies, OUTPUT_SINFO_SPECIESSUMMARY},
    {"OUTPUT_SINFO_SPECIES", kSpecies, OUTPUT_SINFO_SPECIES},
    {"OUTPUT_SINFO_CURVE", kSpecies, OUTPUT_SINFO_CURVE},
    {"OUTPUT_SINFO_SI", kSpecies, OUTPUT_SINFO_SI},
    {"OUTPUT_SINFO_STOCKHT", kSpecies, OUTPUT_SINFO_STOCKHT},
    {"OUTPUT_SINFO_GW", kSpecies, OUTPUT_SINFO_GW},
    {"OUTPUT_SINFO_FERTRESP", kSpecies, OUTPUT_SINFO_FERTRESP},
};

// False when the column list is full (the keyword is not taken).
bool OutputKeyword(const char* token, BatchRcd& s, bool& known) {
    known = true;
    for (const auto& k : kColumnKeywords) {
        if (!StartsWith(token, k.name)) continue;
        const std::int16_t count = s.column_count;
        if (count < 0 || count >= BATCH_MAX_COLUMNS) return false;
        s.column_ids[count] = k.id;
        s.column_count = static_cast<std::int16_t>(count + 1);
        return true;
    }
    for (const auto& k : kFlagKeywords) {
        if (!StartsWith(token, k.name)) continue;
        switch (k.word) {
            case kLayout: s.output_layout_flags = static_cast<std::uint16_t>(s.output_layout_flags | k.bit); break;
            case kSinfo: s.sinfo_flags = static_cast<std::uint16_t>(s.sinfo_flags | k.bit); break;
            case kStand: s.sinfo_stand_flags = static_cast<std::uint16_t>(s.sinfo_stand_flags | k.bit); break;
            case kSpecies: s.sinfo_species_flags = static_cast<std::uint16_t>(s.sinfo_species_flags | k.bit); break;
            case kIgnored: break;
        }
        return true;
    }
    known = false;
    return true;
}

// The keywords of the per-species and per-application arrays, with the
// number of entries each holds.
struct ArrayKeyword {
    const char* name;
    int entries;
};
constexpr ArrayKeyword kArrayKeywords[] = {
    {"SPECIES", BATCH_SPECIES_SLOTS},    {"SPECCOMP", BATCH_SPECIES_SLOTS},  {"SITE_INDEX", BATCH_SPECIES_SLOTS},
    {"HEIGHT", BATCH_SPECIES_SLOTS},     {"GW_EXGAIN", BATCH_SPECIES_SLOTS}, {"STOCK_HT", BATCH_SPECIES_SLOTS},
    {"FERT_STARTAGE", BATCH_FERT_SLOTS},
};

// The entry (0-based) an array keyword's token names: the number that ends
// the token (SPECIES3 is entry 3, SPECIES12 entry 12), entry 1 when the
// token ends in no digit; -1 when that number is not an entry of the
// array. Tokens of other keywords give 0.
int EntryOf(const char* token) {
    for (const ArrayKeyword& k : kArrayKeywords) {
        if (!StartsWith(token, k.name)) continue;
        const std::string_view rest = std::string_view(token).substr(std::strlen(k.name));
        const std::size_t last = rest.find_last_not_of("0123456789");
        const std::size_t first = last == std::string_view::npos ? 0 : last + 1;
        if (first == rest.size()) return 0;
        const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(rest.substr(first), 1, k.entries);
        const std::optional<long long> entry = n.Whole();
        return entry ? static_cast<int>(*entry - 1) : -1;
    }
    return 0;
}

// The range field a keyword names; null when the token names none.
ColumnRange* RangeField(const char* token, BatchRcd& s, int entry) {
    if (StartsWith(token, "TABLENUM")) return &s.TABLENUM;
    if (StartsWith(token, "SPECIES")) return &s.SPECIES[entry];
    if (StartsWith(token, "SPECCOMP")) return &s.SPECCOMP[entry];
    if (StartsWith(token, "SITE_INDEX")) return &s.SITE_INDEX[entry];
    if (StartsWith(token, "SITE")) return &s.SITE;
    if (StartsWith(token, "HEIGHT")) return &s.HEIGHT[entry];
    if (StartsWith(token, "AGE")) return &s.AGE;
    if (StartsWith(token, "FIZ")) return &s.FIZ;
    if (StartsWith(token, "UTIL")) return &s.UTIL;
    if (StartsWith(token, "AREA")) return &s.AREA;
    if (StartsWith(token, "ARMILLARIA")) return &s.ARMILLARIA;
    if (StartsWith(token, "DENSITY")) return &s.DENSITY;
    if (StartsWith(token, "PN")) return &s.PN;
    if (StartsWith(token, "TRT")) return &s.TRT;
    if (StartsWith(token, "OAF1")) return &s.OAF1;
    if (StartsWith(token, "OAF2")) return &s.OAF2;
    if (StartsWith(token, "DECA")) return &s.DECAY;
    if (StartsWith(token, "WAST")) return &s.WASTE;
    if (StartsWith(token, "BREA")) return &s.BREAKAGE;
    if (std::strcmp(token, "BEC") == 0) return &s.BEC;
    if (StartsWith(token, "REGEN_DEL")) return &s.REGEN_DEL;
    if (StartsWith(token, "CT_DENSITY")) return &s.CT_DENSITY;
    if (StartsWith(token, "CT_HEIGHT")) return &s.CT_HEIGHT;
    if (StartsWith(token, "VRAF_EDGE1")) return &s.VRAF_EDGE1;
    if (StartsWith(token, "VRAF_EDGE2")) return &s.VRAF_EDGE2;
    if (StartsWith(token, "VRAF_EDGE3")) return &s.VRAF_EDGE3;
    if (StartsWith(token, "VRAF_PERC")) return &s.VRAF_PERC;
    if (StartsWith(token, "VRAF_HT")) return &s.VRAF_HT;
    if (StartsWith(token, "GW_EXGAIN")) return &s.GW_EXGAIN[entry];
    if (StartsWith(token, "STOCK_HT")) return &s.STOCK_HT[entry];
    if (StartsWith(token, "FERT_STARTAGE")) return &s.FERT_STARTAGE[entry];
    return nullptr;
}

// A line that holds bytes no text line does (a binary file's).
bool NotText(const std::string& line) {
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t' && c != '\v' && c != '\f') || c == 0x7F) return true;
    return false;
}

// A keyword as a message shows it: printable, at most 40 characters.
std::string Shown(const char* token) {
    std::string t(token);
    if (t.size() > 40) t = t.substr(0, 40) + "...";
    return t;
}

// A range the file gave: its field, its line, the line whose columns it
// took (its own, or the one a keyword alone repeats) and its keyword.
struct Placed {
    ColumnRange* field;
    long line;
    long source;
    std::string token;
    ColumnRange range;
};

// The blanks of a keyword line (those sscanf's "%s" and " " pass over).
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool BlankRest(const char* rest) {
    for (; *rest; ++rest)
        if (!IsBlank(*rest)) return false;
    return true;
}

// A keyword line read as "keyword [number [- number]]": blanks before each
// part, a sign before a number, and the dash (blanks around it optional).
// The numbers are read by the shared file-number reader; one beyond what a
// long long holds ends the line's reading (`firstBeyond`, `secondBeyond`):
// it is no column and no count, never a number wrapped round ("4294967352"
// is not 56).
struct KeywordLine {
    std::string token;                // the keyword (at most 254 characters)
    int parts = 0;                    // 0 (blank), 1 keyword, 2 and a number, 3 and a range
    bool firstBeyond = false;         // the first number is beyond every limit
    bool secondBeyond = false;        // the second number is beyond every limit
    long long first = 0, second = 0;  // the numbers read
    std::size_t afterToken = 0;       // where the keyword ends
    std::size_t afterFirst = 0;       // where the first number ends
    std::size_t afterRange = 0;       // where the second number ends
};

// The whole number that starts at text[i...] after blanks. Read: `i` moves
// past it. Beyond: a number too large for any field (`i` unchanged).
// None: no number starts there.
enum class LineNumber { Read, Beyond, None };

LineNumber ReadLineNumber(const std::string& text, std::size_t& i, long long& value) {
    const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(std::string_view(text).substr(i));
    if (n.outcome == appkit::FileRead::OutOfRange) return LineNumber::Beyond;
    const std::optional<long long> leading = n.Leading();
    if (!leading) return LineNumber::None;
    value = *leading;
    i += n.end;
    return LineNumber::Read;
}

KeywordLine ReadKeywordLine(const std::string& text) {
    KeywordLine l;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t begin = i;
    while (i < text.size() && !IsBlank(text[i]) && i - begin < 254) ++i;
    if (i == begin) return l;
    l.token = text.substr(begin, i - begin);
    l.afterToken = i;
    l.parts = 1;
    const LineNumber first = ReadLineNumber(text, i, l.first);
    if (first == LineNumber::None) return l;
    l.parts = 2;
    l.firstBeyond = first == LineNumber::Beyond;
    if (l.firstBeyond) return l;
    l.afterFirst = i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size() || text[i] != '-') return l;
    ++i;
    const LineNumber second = ReadLineNumber(text, i, l.second);
    if (second == LineNumber::None) return l;
    l.parts = 3;
    l.secondBeyond = second == LineNumber::Beyond;
    l.afterRange = i;
    return l;
}

// The keywords that take one number: SKIP and the two VRAF types.
enum NumberKeyword { kSkip, kVrafEdgeType, kVrafCoverType, kNoNumberKeyword };

NumberKeyword NumberKeywordOf(const char* token) {
    if (StartsWith(token, "SKIP")) return kSkip;
    if (StartsWith(token, "VRAF_EDGE_TPYE")) return kVrafEdgeType;
    if (StartsWith(token, "VRAF_CC_TPYE")) return kVrafCoverType;
    return kNoNumberKeyword;
}

// The widest column of a line and the most lines SKIP passes over (the
// field is 16 bits).
constexpr long long kLastColumn = 255;
constexpr long long kMostSkipped = 32767;

// The reading of one format file: the settings it fills, where its
// messages go, and what the lines read so far gave.
class FormatFileReader {
public:
    FormatFileReader(const std::string& path, BatchRcd& s, bool window, std::string* windowMessages)
        : path_(path), s_(s), window_(window), windowMessages_(windowMessages) {}

    // The steps of reading the file, in order. The lines are read whole
    // and judged before any file is touched: a file refused for what it
    // holds leaves the last run's error file as it was, its messages
    // handed back as a window's are. A file that is taken begins the
    // error file, when on (without a window): opened as the output is
    // (checked, refused as it refuses), its banner and the messages written
    // through to the disk; where it cannot be, the run is refused with the
    // reason in `*refused`, and an error file this open made is removed.
    void ClearSpeciesRanges();
    void ReadLines(std::FILE* in);
    bool Finish(FormatRefusal* refused);

private:
    // One line's steps, tried in order until one takes the line.
    struct Line {
        const std::string& text;
        bool cut;
        KeywordLine words;
    };
    bool SkipNonText(const Line& l);
    bool PassBlank(const Line& l);
    bool TakeNumber(const Line& l);
    bool TakeOutput(const Line& l);
    bool TakeRange(const Line& l);
    using LineStep = bool (FormatFileReader::*)(const Line&);
    static constexpr LineStep kLineSteps[] = {&FormatFileReader::SkipNonText, &FormatFileReader::PassBlank,
                                              &FormatFileReader::TakeNumber, &FormatFileReader::TakeOutput,
                                              &FormatFileReader::TakeRange};

    void Report(const std::string& text);
    void RangeError(const char* what, const std::string& token) {
        Report(BatchFormat("Error: format file specifies %s for %s", what, token.c_str()));
    }
    void Warn(const std::string& why) { Report("Warning: format file " + why); }
    // A count or type refused stops the run: with another count the lines
    // would be read as other stands, with another type the edge columns as
    // other figures. The refusal names the first such line.
    void RefuseCount(const char* what, const char* token) {
        RangeError(what, Shown(token));
        if (refusedCount_.empty())
            refusedCount_ = BatchFormat("gives %s %s on line %ld", Shown(token).c_str(), what, number_);
    }
    void WarnIfCut(const Line& l) {
        if (l.cut) Warn("line is longer than 254 characters; only its first 254 were read");
    }
    void WarnOfOverlaps(const std::string& token, const ColumnRange& range, long source);
    bool WriteErrorFile(FormatRefusal* refused);

    const std::string& path_;
    BatchRcd& s_;
    bool window_;
    std::string* windowMessages_;
    std::string messages_;   // the messages of the lines read, in order
    long number_ = 0;        // the line being read, 1-based
    long keywordLines_ = 0;  // lines taken as written or with a warning
    bool sawOutput_ = false;
    // The columns a keyword alone repeats: those of the last range line
    // that was taken (a refused line gives none), and that line.
    ColumnRange last_ = kUnusedRange;
    long lastLine_ = 0;
    std::vector<Placed> placed_;  // the ranges this file gave, in force
    long numberLines_[3] = {};    // the lines that gave SKIP and the two types
    std::string refusedCount_;    // the first count or type refused, as words; "" when none
};

// Every message names the format file and the line. Without a window a
// message makes the run report errors.
void FormatFileReader::Report(const std::string& text) {
    messages_ += text + BatchFormat(" (line %ld of \"%s\")\n", number_, path_.c_str());
    if (!window_) s_.run_ok = 0;
}

// Opens the error file new and writes its banner and the messages through
// to the disk, as the run does before it empties the output: an error file
// that cannot be opened or written (a full disk) refuses the run here, the
// output keeps the last run's bytes, and a file this open made goes again.
bool FormatFileReader::WriteErrorFile(FormatRefusal* refused) {
    if (!s_.error_file_on) return true;
    const std::string errorPath(s_.error_path, strnlen(s_.error_path, BATCH_PATH_SIZE));
    ErrorLog log;
    if (!OpenErrorFile(log, s_, true, path_, std::string(), false, true)) {
        const std::string cause = log.OpenFailure().empty() ? std::string("no error file is named") : log.OpenFailure();
        if (refused) *refused = FormatRefusal{true, CouldNotOpenBecause(BATCH_MSG_ERROR_OPEN, errorPath, cause)};
        return false;
    }
    log.Message(messages_, -1, std::string());
    if (log.Commit() && log.Close()) return true;
    const int reason = log.Reason();
    log.Abandon();
    if (refused) *refused = FormatRefusal{true, ErrorFileNotWritten(errorPath, reason)};
    return false;
}

void FormatFileReader::ClearSpeciesRanges() {
    for (int i = 0; i < BATCH_SPECIES_SLOTS; ++i) {
        s_.SPECIES[i] = kUnusedRange;
        s_.SITE_INDEX[i] = kUnusedRange;
        s_.SPECCOMP[i] = kUnusedRange;
        s_.HEIGHT[i] = kUnusedRange;
    }
    s_.site_index_given = 0;
}

void FormatFileReader::ReadLines(std::FILE* in) {
    std::string text;
    TextLineReader reader(in, 254);
    while (reader.Next(text)) {
        ++number_;
        const Line line{text, reader.Cut(), ReadKeywordLine(text)};
        for (LineStep step : kLineSteps)
            if ((this->*step)(line)) break;
    }
}

// A line of bytes no text line holds (a binary file's).
bool FormatFileReader::SkipNonText(const Line& l) {
    if (!NotText(l.text)) return false;
    Warn("line is not a keyword line; it was skipped");
    return true;
}

bool FormatFileReader::PassBlank(const Line& l) {
    if (l.words.parts > 0) return false;
    WarnIfCut(l);
    return true;
}

// SKIP and the two VRAF types take the line's number: a count of lines the
// field holds, a type of edge (0 to 2) or of cover (0 to 1). A line whose
// number is missing, not one whole number or outside those values is
// refused: with another count the headings would run as stands, with
// another type the edge columns would be read as other figures.
bool FormatFileReader::TakeNumber(const Line& l) {
    const char* token = l.words.token.c_str();
    const NumberKeyword which = NumberKeywordOf(token);
    if (which == kNoNumberKeyword) return false;
    const char* noun = which == kSkip ? "count" : "type";
    const long long highest = which == kSkip ? kMostSkipped : which == kVrafEdgeType ? 2 : 1;
    const long long a = l.words.first;
    if (l.words.parts < 2) {
        RefuseCount(BatchFormat("no %s", noun).c_str(), token);
        return true;
    }
    if (l.words.firstBeyond || ((a < 0 || a > highest) && BlankRest(l.text.c_str() + l.words.afterFirst))) {
        RefuseCount(BatchFormat("a %s out of bounds (0 to %lld)", noun, highest).c_str(), token);
        return true;
    }
    // A number is the line's last word: "1,5", "1.5", "2x" and "2 - 5" are
    // no count of 1 or 2.
    if (!BlankRest(l.text.c_str() + l.words.afterFirst)) {
        RefuseCount(BatchFormat("a %s that is not one whole number", noun).c_str(), token);
        return true;
    }
    switch (which) {
        case kSkip: s_.SKIP = static_cast<std::int16_t>(a); break;
        case kVrafEdgeType: s_.VRAF_EDGE_TPYE = static_cast<std::int16_t>(a); break;
        case kVrafCoverType: s_.VRAF_CC_TPYE = static_cast<std::int16_t>(a); break;
        case kNoNumberKeyword: break;
    }
    if (numberLines_[which] != 0)
        Warn(BatchFormat("gives %s again (line %ld gave it); the number of this line is used", Shown(token).c_str(),
                         numberLines_[which]));
    numberLines_[which] = number_;
    ++keywordLines_;
    WarnIfCut(l);
    return true;
}

// An OUTPUT_ line: the first clears the output choices, each adds its own.
bool FormatFileReader::TakeOutput(const Line& l) {
    const char* token = l.words.token.c_str();
    if (!StartsWith(token, "OUTPUT_")) return false;
    if (!sawOutput_) {
        sawOutput_ = true;
        s_.output_layout_flags = 0;
        s_.sinfo_flags = 0;
        s_.sinfo_stand_flags = 0;
        s_.sinfo_species_flags = 0;
        s_.column_count = 0;
        s_.table_start = 0;
        s_.table_end = 350;
        s_.table_step = 10;
    }
    bool known = true;
    if (!OutputKeyword(token, s_, known)) {
        Warn(BatchFormat("line for %s finds the output's %d columns taken; it was skipped", Shown(token).c_str(),
                         BATCH_MAX_COLUMNS));
    } else if (!known) {
        Warn(BatchFormat("keyword %s is unknown; the line was skipped", Shown(token).c_str()));
    } else {
        ++keywordLines_;
        WarnIfCut(l);
    }
    return true;
}

// A field's "start - end" columns, or a keyword alone taking those of the
// last range line taken.
bool FormatFileReader::TakeRange(const Line& l) {
    const char* token = l.words.token.c_str();
    const int got = l.words.parts;
    const long long a = l.words.first, b = l.words.second;
    ColumnRange range = last_;
    long source = lastLine_;
    if (l.words.firstBeyond || l.words.secondBeyond) {
        RangeError("range out of bounds", token);
        return true;
    }
    if (got == 3) {
        if (b < a) {
            RangeError("end before start", token);
            return true;
        }
        if (b > kLastColumn || a < 1) {
            RangeError("range out of bounds", token);
            return true;
        }
        range = ColumnRange{1, static_cast<std::int16_t>(a - 1), static_cast<std::int16_t>(b - 1)};
        source = number_;
    }
    const int entry = EntryOf(token);
    if (!RangeField(token, s_, 0)) {
        Warn(BatchFormat("keyword %s is unknown; the line was skipped", Shown(token).c_str()));
        return true;
    }
    if (entry < 0) {
        RangeError("range out of bounds", token);
        return true;
    }
    // A keyword alone repeats the columns of the last line taken;
    // anything else than "start - end" after it is not read as columns.
    if (got == 2 || (got == 1 && !BlankRest(l.text.c_str() + l.words.afterToken))) {
        Warn(BatchFormat("line for %s does not read \"start - end\"; it was skipped", Shown(token).c_str()));
        return true;
    }
    ColumnRange* field = RangeField(token, s_, entry);
    *field = range;
    if (StartsWith(token, "SITE_INDEX")) s_.site_index_given = 1;
    ++keywordLines_;
    if (got == 3) {
        last_ = range;
        lastLine_ = number_;
        if (!BlankRest(l.text.c_str() + l.words.afterRange))
            Warn(BatchFormat("line for %s has more after \"start - end\"; only columns %lld - %lld were read",
                             Shown(token).c_str(), a, b));
    }
    // A field given twice keeps the later columns; its earlier ones are no
    // longer in force, so they overlap nothing.
    const auto again = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.field == field; });
    if (again != placed_.end()) {
        Warn(BatchFormat("gives the columns of %s again (line %ld gave them); those of this line are used",
                         Shown(token).c_str(), again->line));
        placed_.erase(again);
    }
    WarnOfOverlaps(Shown(token), range, source);
    placed_.push_back(Placed{field, number_, source, Shown(token), range});
    WarnIfCut(l);
    return true;
}

// Ranges that overlap (touching at one column too) read the same
// characters as two fields; a keyword alone shares the columns it repeats
// on purpose.
void FormatFileReader::WarnOfOverlaps(const std::string& token, const ColumnRange& range, long source) {
    if (!range.used) return;
    for (const Placed& p : placed_)
        if (p.range.used && p.source != source && p.range.start <= range.end && range.start <= p.range.end)
            Warn(BatchFormat("columns %d - %d of %s overlap columns %d - %d of %s on line %ld", range.start + 1,
                             range.end + 1, token.c_str(), p.range.start + 1, p.range.end + 1, p.token.c_str(),
                             p.line));
}

bool FormatFileReader::Finish(FormatRefusal* refused) {
    if (sawOutput_ && s_.output_format != OUTPUT_FORMAT_TIMBER_SUPPLY) s_.output_format = OUTPUT_FORMAT_CUSTOM;
    const bool refuse = keywordLines_ == 0 || !refusedCount_.empty();
    // A window shows the messages; so does a caller without one when the
    // file is refused (its error file is not touched).
    if ((window_ || refuse) && windowMessages_) *windowMessages_ += messages_;
    if (refuse) {
        const std::string why = "the format file \"" + path_ + "\" " +
                                (keywordLines_ == 0 ? std::string("holds no keyword line") : refusedCount_) +
                                "; the run is refused";
        if (refused) *refused = FormatRefusal{true, why};
        if (!window_) s_.run_ok = 0;
        return false;
    }
    return window_ || WriteErrorFile(refused);
}

}  // namespace

FormatFileSource::FormatFileSource(const std::string& path, const std::function<bool()>& whileWaiting) : path_(path) {
    bool pipe = false;
    std::FILE* in = OpenWithoutWaiting(path, pipe);
    if (!in) return;
    if (IsRegularFile(in)) {
        file_ = in;
        return;
    }
    // Any other file is read once, whole, now (before the run holds the
    // ending signals back); its bytes are then read as a file. A pipe's
    // reads wait only in WaitForBytes.
    char chunk[1 << 16];
    bool failed = false;
    for (;;) {
        if (pipe && !WaitForBytes(::fileno(in), whileWaiting)) {
            cancelled_ = true;
            break;
        }
        const ssize_t n = ::read(::fileno(in), chunk, sizeof chunk);
        if (n > 0) {
            bytes_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            failed = true;
            break;
        }
    }
    std::fclose(in);
    if (!failed && !cancelled_) file_ = ::fmemopen(bytes_.data(), bytes_.size(), "rb");
}

FormatFileSource::~FormatFileSource() {
    if (file_) std::fclose(file_);
}

bool ReadFormatFile(const FormatFileSource& source, BatchRcd& s, bool window, std::string* windowMessages,
                    FormatRefusal* refused) {
    const std::string& path = source.Path();
    if (!source.File()) {
        if (refused) *refused = FormatRefusal{false, "the format file \"" + path + "\" cannot be read"};
        return false;
    }
    FormatFileReader reader(path, s, window, windowMessages);
    if (!window) s.run_ok = 1;
    reader.ClearSpeciesRanges();
    reader.ReadLines(source.File());
    return reader.Finish(refused);
}

bool ReadFormatFile(const std::string& path, BatchRcd& s, bool window, std::string* windowMessages,
                    FormatRefusal* refused) {
    const FormatFileSource source(path);
    return ReadFormatFile(source, s, window, windowMessages, refused);
}
