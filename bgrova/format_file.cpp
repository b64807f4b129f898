// The format file of parameter mode: keyword lines "KEYWORD start - end"
// placing the input fields, and OUTPUT_ lines choosing the output.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
        const std::size_t n = std::strlen(token), keyword = std::strlen(k.name);
        std::size_t first = n;
        while (first > keyword && std::isdigit(static_cast<unsigned char>(token[first - 1]))) --first;
        if (first == n) return 0;
        long number = 0;
        for (std::size_t i = first; i < n && number <= k.entries; ++i) number = number * 10 + (token[i] - '0');
        return number >= 1 && number <= k.entries ? static_cast<int>(number - 1) : -1;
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

bool BlankRest(const char* rest) {
    for (; *rest; ++rest)
        if (!std::isspace(static_cast<unsigned char>(*rest))) return false;
    return true;
}

}  // namespace

bool ReadFormatFile(const std::string& path, BatchRcd& s, bool window, std::string* windowMessages,
                    FormatRefusal* refused) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        if (refused) *refused = FormatRefusal{false, "the format file \"" + path + "\" cannot be read"};
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, &std::fclose);

    ErrorLog log;
    if (!window) {
        s.run_ok = 1;
        OpenErrorFile(log, s, s.error_file_on != 0, path, std::string(), false, true);
    }
    long number = 0;  // the line being read, 1-based
    // Every message names the format file and the line.
    auto report = [&](const std::string& text) {
        const std::string full = text + BatchFormat(" (line %ld of \"%s\")\n", number, path.c_str());
        if (window) {
            if (windowMessages) *windowMessages += full;
        } else {
            log.Message(full, -1, std::string());
            s.run_ok = 0;
        }
    };
    auto rangeError = [&](const char* what, const char* token) {
        report(BatchFormat("Error: format file specifies %s for %s", what, token));
    };
    auto skipped = [&](const std::string& why) { report("Warning: format file " + why); };

    for (int i = 0; i < BATCH_SPECIES_SLOTS; ++i) {
        s.SPECIES[i] = kUnusedRange;
        s.SITE_INDEX[i] = kUnusedRange;
        s.SPECCOMP[i] = kUnusedRange;
        s.HEIGHT[i] = kUnusedRange;
    }
    s.site_index_given = 0;

    bool sawOutput = false;
    long keywordLines = 0;  // lines taken as written or with a warning
    // The columns a keyword alone repeats: those of the last range line
    // that was taken (a refused line gives none), and that line.
    ColumnRange last = kUnusedRange;
    long lastLine = 0;
    std::vector<Placed> placed;  // the ranges this file gave, in force
    long numberLines[3] = {};    // the lines that gave SKIP and the two types
    std::string line;
    TextLineReader reader(in, 254);
    while (reader.Next(line)) {
        ++number;
        const bool cut = reader.Cut();
        auto readWhole = [&] {
            if (cut) skipped("line is longer than 254 characters; only its first 254 were read");
        };
        if (NotText(line)) {
            skipped("line is not a keyword line; it was skipped");
            continue;
        }
        char token[255] = {};
        int a = 0, b = 0, used = 0, after = 0;
        const int got = std::sscanf(line.c_str(), "%254s%n %d - %d%n", token, &used, &a, &b, &after);
        if (got < 1) {
            readWhole();
            continue;
        }
        const bool bare = got == 1 && BlankRest(line.c_str() + used);

        if (StartsWith(token, "SKIP") || StartsWith(token, "VRAF_EDGE_TPYE") || StartsWith(token, "VRAF_CC_TPYE")) {
            if (got < 2) {
                skipped(BatchFormat("line for %s has no number; it was skipped", Shown(token).c_str()));
                continue;
            }
            const int which = StartsWith(token, "SKIP") ? 0 : StartsWith(token, "VRAF_EDGE_TPYE") ? 1 : 2;
            if (which == 0)
                s.SKIP = static_cast<std::int16_t>(a);
            else if (which == 1)
                s.VRAF_EDGE_TPYE = static_cast<std::int16_t>(a < 0 || a > 2 ? 2 : a);
            else
                s.VRAF_CC_TPYE = static_cast<std::int16_t>(a < 0 || a > 1 ? 0 : a);
            if (numberLines[which] != 0)
                skipped(BatchFormat("gives %s again (line %ld gave it); the number of this line is used",
                                    Shown(token).c_str(), numberLines[which]));
            numberLines[which] = number;
            ++keywordLines;
            readWhole();
            continue;
        }
        if (StartsWith(token, "OUTPUT_")) {
            if (!sawOutput) {
                sawOutput = true;
                s.output_layout_flags = 0;
                s.sinfo_flags = 0;
                s.sinfo_stand_flags = 0;
                s.sinfo_species_flags = 0;
                s.column_count = 0;
                s.table_start = 0;
                s.table_end = 350;
                s.table_step = 10;
            }
            bool known = true;
            if (!OutputKeyword(token, s, known)) {
                skipped(BatchFormat("line for %s finds the output's %d columns taken; it was skipped",
                                    Shown(token).c_str(), BATCH_MAX_COLUMNS));
            } else if (!known) {
                skipped(BatchFormat("keyword %s is unknown; the line was skipped", Shown(token).c_str()));
            } else {
                ++keywordLines;
                readWhole();
            }
            continue;
        }

        ColumnRange range = last;
        long source = lastLine;
        if (got == 3) {
            if (b < a) {
                rangeError("end before start", token);
                continue;
            }
            if (b > 255 || a < 1) {
                rangeError("range out of bounds", token);
                continue;
            }
            range = ColumnRange{1, static_cast<std::int16_t>(a - 1), static_cast<std::int16_t>(b - 1)};
            source = number;
        }
        const int entry = EntryOf(token);
        if (!RangeField(token, s, 0)) {
            skipped(BatchFormat("keyword %s is unknown; the line was skipped", Shown(token).c_str()));
            continue;
        }
        if (entry < 0) {
            rangeError("range out of bounds", token);
            continue;
        }
        // A keyword alone repeats the columns of the last line taken;
        // anything else than "start - end" after it is not read as columns.
        if (got == 2 || (got == 1 && !bare)) {
            skipped(BatchFormat("line for %s does not read \"start - end\"; it was skipped", Shown(token).c_str()));
            continue;
        }
        ColumnRange* field = RangeField(token, s, entry);
        *field = range;
        if (StartsWith(token, "SITE_INDEX")) s.site_index_given = 1;
        ++keywordLines;
        if (got == 3) {
            last = range;
            lastLine = number;
            if (!BlankRest(line.c_str() + after))
                skipped(BatchFormat("line for %s has more after \"start - end\"; only columns %d - %d were read",
                                    Shown(token).c_str(), a, b));
        }
        // A field given twice keeps the later columns; ranges that overlap
        // read the same characters as two fields (a keyword alone shares
        // the columns it repeats on purpose).
        const auto again = std::find_if(placed.begin(), placed.end(),
                                        [&](const Placed& p) { return p.field == field; });
        if (again != placed.end()) {
            skipped(BatchFormat("gives the columns of %s again (line %ld gave them); those of this line are used",
                                Shown(token).c_str(), again->line));
            placed.erase(again);
        }
        if (range.used)
            for (const Placed& p : placed)
                if (p.range.used && p.source != source && p.range.start <= range.end && range.start <= p.range.end)
                    skipped(BatchFormat("columns %d - %d of %s overlap columns %d - %d of %s on line %ld",
                                        range.start + 1, range.end + 1, Shown(token).c_str(), p.range.start + 1,
                                        p.range.end + 1, p.token.c_str(), p.line));
        placed.push_back(Placed{field, number, source, Shown(token), range});
        readWhole();
    }

    if (keywordLines == 0) {
        const std::string why = "the format file \"" + path + "\" holds no keyword line; the run is refused";
        if (refused) *refused = FormatRefusal{true, why};
        if (!window) {
            log.Message("Error: " + why + "\n", -1, std::string());
            s.run_ok = 0;
        }
    }
    if (log.IsOpen()) log.Close();
    if (sawOutput && s.output_format != OUTPUT_FORMAT_TIMBER_SUPPLY) s.output_format = OUTPUT_FORMAT_CUSTOM;
    return keywordLines > 0;
}
