// "Default Stand Settings": the stand every new document starts from.
// kStandKeys (and kSpeciesKeys for each species) list the keys in the order
// they are written; the reader walks the same tables, so a key is read into
// the field it is written from. Values the species database checks, and the
// lists (options, fertiliser response, agents, utilisation, fertiliser
// applications, custom columns), are read by named steps that the entries
// carry.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <string>

#include "ini_defaults.h"
#include "inifile.h"
#include "specbase.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "unaligned.h"
// Last: economics.h defines ECON_MAX_SPECIES as a macro, which would break
// the records' constant of the same name.
#include "economics.h"
#include "akcase.h"
#include "aktext.h"

namespace {

constexpr int kZoneCount = 14;   // biogeoclimatic zones AT .. SWB
constexpr int kMaxUtilKeys = 9;  // eight levels and the user level

std::string Fmt(const char* pattern, int a) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b, int c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}
std::string Fmt(const char* pattern, int a, int b, int c, int d) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, a, b, c, d);
    return buf;
}

int Held(long v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

std::string Text(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::string(field, n);
}

// A species code as the records hold it: at most four characters, padded
// with blanks ("%-4s").
std::string Code4(const std::string& text) {
    std::string c = text.substr(0, 4);
    c.resize(4, ' ');
    return c;
}

// A species code as the file holds it: without the record's padding.
std::string UnpaddedCode(const char* field, size_t size) {
    std::string c = Text(field, size);
    while (!c.empty() && c.back() == ' ') c.pop_back();
    return c;
}

bool IsUtilLevel(double v, int* flag) {
    if (v == 0.0) {
        *flag = 0;
        return true;
    }
    for (int k = 1; k <= 7; ++k)
        if (v == 5.0 * k + 2.5) {
            *flag = k;
            return true;
        }
    return false;
}

// Reading a settings file: the value rules of the section.
class Reader {
public:
    explicit Reader(Profile& ini) : ini_(ini) {}
    // The key's text (def when it is missing), at most 255 characters.
    std::string String(const std::string& key, const char* def) const {
        std::string v = ini_.GetString(key.c_str(), def);
        if (v.size() > 255) v.resize(255);
        return v;
    }
    // A number read as atof and atol read it (IniAtof, IniAtol): the
    // default's number when the key is missing; a value not read whole is
    // noted for the user.
    double Number(const std::string& key, const char* def) const {
        return ini_.GetLeadingReal(key.c_str(), IniAtof(def ? def : ""), 0.0, -FLT_MAX, FLT_MAX);
    }
    float Real(const std::string& key, const char* def) const { return static_cast<float>(Number(key, def)); }
    long Long(const std::string& key, const char* def) const {
        return static_cast<long>(ini_.GetLeadingWhole(key.c_str(), IniAtol(def ? def : ""), 0, LONG_MIN, LONG_MAX));
    }
    // A whole number held to 16 bits.
    int16_t Int16(const std::string& key, int def) const {
        return static_cast<int16_t>(Held(ini_.GetInt(key.c_str(), def), -32768, 32767));
    }
    // The key's text as a text of the file (its own bytes).
    appkit::Cp1252Text FileText(const std::string& key, const char* def) const {
        return appkit::cp1252FromFile(String(key, def));
    }
    // Whether the key's text is `word`, case aside.
    bool Equals(const std::string& key, const char* def, const char* word) const {
        return appkit::EqualNoCase(String(key, def), word);
    }
    // Puts `text`, the key's value as the settings file holds it, into a
    // record's text field of `size` bytes that keeps a NUL after its text.
    // A text past the field is refused, never cut: the field keeps what it
    // held, and a settings value note tells the user, with the text kept.
    void PutText(const std::string& key, char* field, size_t size, const appkit::Cp1252Text& text) const {
        if (appkit::putCp1252Field(field, size, text).empty()) return;
        NoteTooLong(key, text.bytes(), size - 1, Text(field, size));
    }
    // The agent's name from the key's value; a name past the agent's field
    // is refused, noted, and `otherwise` is used.
    void PutAgentName(const std::string& key, Oaf& agent, const appkit::Cp1252Text& text,
                      const appkit::Cp1252Text& otherwise) const {
        if (agent.Name(text).empty()) return;
        (void)agent.Name(otherwise);
        NoteTooLong(key, text.bytes(), Oaf::kNameSize - 1, otherwise.bytes());
    }

private:
    // Notes a text of the file longer than the `limit` characters its
    // field keeps, with the text the record keeps instead.
    void NoteTooLong(const std::string& key, const std::string& text, size_t limit, const std::string& kept) const {
        SettingsValueNote note;
        note.path = ini_.Path();
        note.section = ini_.Section();
        note.key = key;
        note.text = text;
        note.problem = appkit::cfmt("%zu characters, more than the %zu the record keeps", text.size(), limit);
        note.usedWord = kept.empty() ? "an empty text" : "\"" + kept + "\"";
        NoteSettingsValue(std::move(note));
    }

    Profile& ini_;
};

class Writer {
public:
    explicit Writer(Profile& ini) : ini_(ini) {}
    void String(const std::string& key, const std::string& value) { ini_.WriteString(key.c_str(), value.c_str()); }
    void Real(const std::string& key, double value) { String(key, IniFormatReal(value)); }
    void Long(const std::string& key, long value) { String(key, std::to_string(value)); }
    void Int(const std::string& key, int value) { ini_.WriteInt(key.c_str(), value); }

private:
    Profile& ini_;
};

// ---------------------------------------------------------------------------
// The keys of the section, one table for reading and writing

// A number in the record: the record is packed, so its fields are only
// ever copied in and out.
using records::Unaligned;

// Where a key's value lives in the record: a 16-bit word (signed or not), a
// real, one character or a character field.
struct Slot {
    Unaligned<int16_t> word;
    Unaligned<uint16_t> uword;
    Unaligned<float> real;
    char* text = nullptr;
    size_t size = 0;
};

// The slot of a field at `at`, of the field's type T (taken from a null
// pointer of it, so that no reference to a packed field is ever made).
inline Slot SlotAt(void* at, int16_t*) { return {Unaligned<int16_t>(at), {}, {}, nullptr, 0}; }
inline Slot SlotAt(void* at, uint16_t*) { return {{}, Unaligned<uint16_t>(at), {}, nullptr, 0}; }
inline Slot SlotAt(void* at, float*) { return {{}, {}, Unaligned<float>(at), nullptr, 0}; }
inline Slot SlotAt(void* at, char*) { return {{}, {}, {}, static_cast<char*>(at), 1}; }
template <size_t N> Slot SlotAt(void* at, char (*)[N]) { return {{}, {}, {}, static_cast<char*>(at), N}; }
#define SLOT_OF(expr) SlotAt(static_cast<void*>(&(expr)), static_cast<std::remove_cvref_t<decltype((expr))>*>(nullptr))

// How a key's value is written and read back.
enum class Form : uint8_t {
    Int,        // an integer key (WriteInt / GetInt), held to 16 bits
    Word,       // a whole number as text ("%d" / atol), held to the key's range
    Real,       // a real as text ("%f" / atof)
    Text,       // a character field as it stands, up to its NUL
    Code,       // a species code: at most four characters, padded with blanks
    Letter,     // one character
    Flags,      // a row of 'Y'/'N' flags, every one of them
    TrueFalse,  // "True"/"False": "False" in any case reads 0, anything else 1
    TRUEFALSE,  // "TRUE"/"FALSE": "TRUE" in any case reads 1, anything else 0
    AgeHeight,  // "Age"/"Height": "Age" in any case reads rows by age, anything else by height
    Version,    // written as the database's version of the species, read as an integer key
};

enum class Use : uint8_t { Both, WriteOnly, ReadOnly };

struct Context;
struct Key;
// The field of key index i (0-based) of species d (0-based; -1 for the stand).
using Field = Slot (*)(Document_Output_Tables& doc, int d, int i);
using ReadStep = void (*)(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context& cx);
using WriteStep = void (*)(Writer& out, const Key& key, const Document_Output_Tables& doc, int d);

struct Key {
    const char* name;  // "%d" for the species (species keys), then for the index; null: a step
    Form form;
    const char* def;  // the default, as the file would hold it
    Field field;
    int count;  // 0: one key; n: keys numbered first .. first + n - 1
    int first;
    int lo, hi;  // the range a count is held to, when read and when written
    Use use;
    ReadStep read;    // set: reads the key (or does the step) in place of the plain rule
    WriteStep write;  // set: writes it in place of the plain rule
};

// What reading gathers on the way.
struct Context {
    StandDefaultsReport& report;
    bool replaced = false;    // a value the database refuses was replaced
    std::string defaultCode;  // the code an unknown species becomes
};

constexpr int kWordLo = -32768, kWordHi = 32767;

constexpr Key Plain(const char* name, Form form, const char* def, Field field) {
    return {name, form, def, field, 0, 1, kWordLo, kWordHi, Use::Both, nullptr, nullptr};
}
constexpr Key Indexed(const char* name, Form form, const char* def, Field field, int count, int first = 1) {
    return {name, form, def, field, count, first, kWordLo, kWordHi, Use::Both, nullptr, nullptr};
}
constexpr Key Count(const char* name, const char* def, Field field, int lo, int hi) {
    return {name, Form::Word, def, field, 0, 1, lo, hi, Use::Both, nullptr, nullptr};
}
// Written plainly, read by a step that checks the value against the database.
constexpr Key Checked(Key key, ReadStep read) {
    key.read = read;
    return key;
}
constexpr Key ReadOnly(Key key, ReadStep read) {
    key.use = Use::ReadOnly;
    key.read = read;
    return key;
}
constexpr Key WriteOnly(Key key) {
    key.use = Use::WriteOnly;
    return key;
}
// A count key and the list it counts, read and written by their steps.
constexpr Key List(const char* name, ReadStep read, WriteStep write) {
    return {name, Form::Word, nullptr, nullptr, 0, 1, kWordLo, kWordHi, Use::Both, read, write};
}
// A step of reading with no key of its own.
constexpr Key Step(ReadStep read) {
    return {nullptr, Form::Word, nullptr, nullptr, 0, 1, kWordLo, kWordHi, Use::ReadOnly, read, nullptr};
}

#define STAND(expr)                                       \
    [](Document_Output_Tables& doc, int, int i) -> Slot { \
        InRcd& r = doc.input;                             \
        (void)r;                                          \
        (void)i;                                          \
        return SLOT_OF(expr);                             \
    }
#define SPECIES(expr)                                       \
    [](Document_Output_Tables& doc, int d, int i) -> Slot { \
        InRcd& r = doc.input;                               \
        SPECIES_DESC& sp = r.species[d];                    \
        (void)r;                                            \
        (void)sp;                                           \
        (void)i;                                            \
        return SLOT_OF(expr);                               \
    }

std::string NameOf(const Key& key, int d, int i) {
    const int k = key.first + i;
    if (d >= 0) return key.count ? Fmt(key.name, d + 1, k) : Fmt(key.name, d + 1);
    return key.count ? Fmt(key.name, k) : std::string(key.name);
}

void ReadOne(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, int i) {
    const std::string name = NameOf(key, d, i);
    const Slot s = key.field(doc, d, i);
    switch (key.form) {
        case Form::Int:
        case Form::Version: {
            const int16_t v = in.Int16(name, static_cast<int>(IniAtol(key.def)));
            if (s.uword)
                *s.uword = static_cast<uint16_t>(v);
            else
                *s.word = v;
            break;
        }
        case Form::Word: *s.word = static_cast<int16_t>(Held(in.Long(name, key.def), key.lo, key.hi)); break;
        case Form::Real: *s.real = in.Real(name, key.def); break;
        case Form::Text: in.PutText(name, s.text, s.size, in.FileText(name, key.def)); break;
        case Form::Code:
            in.PutText(name, s.text, s.size, appkit::cp1252FromFile(Code4(in.String(name, key.def))));
            break;
        case Form::Letter: {
            const std::string t = in.String(name, key.def);
            *s.text = t.empty() ? '\0' : t[0];
            break;
        }
        case Form::Flags: {
            // A shorter text leaves the flags it does not reach off.
            const std::string t = in.String(name, key.def);
            std::memset(s.text, 'N', s.size);
            // cp1252: the settings file's ASCII flag letters
            std::memcpy(s.text, t.data(), std::min(t.size(), s.size));
            break;
        }
        case Form::TrueFalse: *s.word = in.Equals(name, key.def, "False") ? 0 : 1; break;
        case Form::TRUEFALSE: *s.word = in.Equals(name, key.def, "TRUE") ? 1 : 0; break;
        case Form::AgeHeight: *s.word = in.Equals(name, key.def, "Age") ? REPORT_BY_AGE : 0; break;
    }
}

void WriteOne(Writer& out, const Key& key, const Document_Output_Tables& doc, int d, int i) {
    const std::string name = NameOf(key, d, i);
    // The field names the place; the writer only reads from it.
    const Slot s = key.field(const_cast<Document_Output_Tables&>(doc), d, i);
    switch (key.form) {
        case Form::Int: out.Int(name, s.uword ? *s.uword : *s.word); break;
        case Form::Version: {
            const SPECIES_DESC& sp = doc.input.species[d];
            out.Int(name, GetSpeciesVersion(Text(sp.SCd, sizeof sp.SCd).c_str()));
            break;
        }
        case Form::Word: out.Long(name, Held(*s.word, key.lo, key.hi)); break;
        case Form::Real: out.Real(name, *s.real); break;
        case Form::Text: out.String(name, Text(s.text, s.size)); break;
        case Form::Code: out.String(name, UnpaddedCode(s.text, s.size)); break;
        case Form::Letter: out.String(name, std::string(1, *s.text)); break;
        case Form::Flags: out.String(name, std::string(s.text, s.size)); break;
        case Form::TrueFalse: out.String(name, *s.word ? "True" : "False"); break;
        case Form::TRUEFALSE: out.String(name, *s.word ? "TRUE" : "FALSE"); break;
        case Form::AgeHeight: out.String(name, *s.word == REPORT_BY_AGE ? "Age" : "Height"); break;
    }
}

template <size_t N>
void ReadKeys(const Reader& in, const Key (&keys)[N], Document_Output_Tables& doc, int d, Context& cx) {
    for (const Key& key : keys) {
        if (key.use == Use::WriteOnly) continue;
        if (key.read) {
            key.read(in, key, doc, d, cx);
            continue;
        }
        for (int i = 0; i < std::max(key.count, 1); ++i) ReadOne(in, key, doc, d, i);
    }
}

template <size_t N> void WriteKeys(Writer& out, const Key (&keys)[N], const Document_Output_Tables& doc, int d) {
    for (const Key& key : keys) {
        if (key.use == Use::ReadOnly) continue;
        if (key.write) {
            key.write(out, key, doc, d);
            continue;
        }
        for (int i = 0; i < std::max(key.count, 1); ++i) WriteOne(out, key, doc, d, i);
    }
}

// ---------------------------------------------------------------------------
// Agent lists: "Species %d, OAF Agent %d ..." of a species, "OAF Agent %d ..."
// of the stand

constexpr const char* kSpeciesAgentPrefix = "Species %d, OAF Agent ";
constexpr const char* kStandAgentPrefix = "OAF Agent ";

// The switches of an agent: a one-bit flag is on for any value but 0; the
// response level is the value's low bits.
struct AgentFlag {
    const char* suffix;
    const char* def;
    uint32_t mask;
    bool level;
};
constexpr AgentFlag kAgentFlags[] = {
    {"age flag", "1", OAF_BY_HEIGHT, false},     {"mort flag", "0", OAF_TO_MORTALITY, false},
    {"arm flag", "0", OAF_VOLUME_ONLY, false},   {"response level", "0", OAF_INTENSITY_MASK, true},
    {"static", "0", OAF_FIXED_INTENSITY, false}, {"constant", "0", OAF_ALWAYS_APPLIED, false},
    {"read only", "0", OAF_READ_ONLY, false},    {"hidden", "0", OAF_HIDDEN, false},
};
// The response steps of an agent without children: "entry %d step" and so on.
constexpr const char* kAgentStepParts[4] = {"step", "low", "medium", "high"};
float& AgentStepPart(OafResponse& step, int part) { return part == 0 ? step.x : step.factor[part - 1]; }

std::string AgentStepKey(const std::string& agent, int e, int part) {
    return agent + "entry " + std::to_string(e) + " " + kAgentStepParts[part];
}
std::string AgentChildKey(const std::string& agent, int c) { return agent + "child " + std::to_string(c); }

// Reads the agents of one list: `prefix` is "Species %d, OAF Agent " with
// the species filled in, or "OAF Agent ".
void ReadAgents(const Reader& in, const std::string& prefix, Oaf* agents, int count) {
    for (int a = 0; a < count; ++a) {
        const std::string p = prefix + std::to_string(a + 1) + " ";
        Oaf agent;
        const std::string fallback = Fmt("Oaf Agent %d", a + 1);
        // The fallback is ASCII and fits the name.
        in.PutAgentName(p + "name", agent, in.FileText(p + "name", fallback.c_str()), appkit::cp1252FromFile(fallback));
        uint32_t flags = 0;
        for (const AgentFlag& f : kAgentFlags) {
            const long v = in.Long(p + f.suffix, f.def);
            if (f.level)
                flags |= static_cast<uint32_t>(v) & f.mask;
            else if (v)
                flags |= f.mask;
        }
        flags |= (static_cast<uint32_t>(in.Long(p + "Generic Values", "0")) & 0xFFFFu) << 16;
        agent.flags = flags;
        const int children = Held(in.Long(p + "num children", "0"), 0, Oaf::kMaxChildren);
        if (children == 0) {
            const int n = Held(in.Long(p + "num entries", "0"), 0, Oaf::kMaxEntries);
            agent.numEntries = static_cast<uint16_t>(n);
            for (int e = 0; e < n; ++e)
                for (int part = 0; part < 4; ++part)
                    AgentStepPart(agent.entries[e], part) = in.Real(AgentStepKey(p, e, part), "0");
        }
        agents[a] = agent;
    }
    // Links after every agent is in place; a link that leaves the agents in
    // use, or points at the agent itself, is dropped.
    for (int a = 0; a < count; ++a) {
        const std::string p = prefix + std::to_string(a + 1) + " ";
        const int children = Held(in.Long(p + "num children", "0"), 0, Oaf::kMaxChildren);
        for (int c = 0; c < children; ++c) {
            const long distance = in.Long(AgentChildKey(p, c), "0");
            const long target = a + distance;
            if (distance == 0 || target < 0 || target >= count) continue;
            agents[a].MakeChild(&agents[target]);
        }
    }
}

void WriteAgents(Writer& out, const std::string& prefix, const Oaf* agents, int count) {
    for (int a = 0; a < count; ++a) {
        const Oaf& agent = agents[a];
        const std::string p = prefix + std::to_string(a + 1) + " ";
        const uint32_t flags = agent.flags;
        out.String(p + "name", Text(agent.name, sizeof agent.name));
        for (const AgentFlag& f : kAgentFlags)
            out.Long(p + f.suffix, f.level ? (flags & f.mask) : ((flags & f.mask) ? 1 : 0));
        const bool composite = agent.HasChildren() != 0;
        const int n = composite ? 0 : agent.StepCount();
        out.Long(p + "num entries", n);
        for (int e = 0; e < n; ++e) {
            OafResponse step = agent.entries[e];
            for (int part = 0; part < 4; ++part) out.Real(AgentStepKey(p, e, part), AgentStepPart(step, part));
        }
        out.Long(p + "Generic Values", static_cast<long>(flags >> 16));
        int c = 0;
        for (int slot = 0; slot < Oaf::kMaxChildren; ++slot) {
            const int8_t distance = agent.childOffsets[slot];
            if (distance == 0) continue;
            out.Long(AgentChildKey(p, c), distance);
            ++c;
        }
        out.Long(p + "num children", c);
    }
}

// A count of 99 stands for the built-in agents.
constexpr long kBuiltInAgents = 99;

void ReadSpeciesAgents(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    SPECIES_DESC& sp = doc.input.species[d];
    const long agents = in.Long(NameOf(key, d, 0), "99");
    if (agents == kBuiltInAgents) {
        InitSpecOAFAgent(&sp, 0);
        return;
    }
    const int n = Held(agents, 0, MAX_OAF_AGENTS);
    for (Oaf& a : sp.spec_oaf_agent) a = Oaf();
    ReadAgents(in, Fmt(kSpeciesAgentPrefix, d + 1), sp.spec_oaf_agent, n);
    sp.num_oaf = static_cast<int16_t>(n);
}

void WriteSpeciesAgents(Writer& out, const Key& key, const Document_Output_Tables& doc, int d) {
    const SPECIES_DESC& sp = doc.input.species[d];
    const int agents = Held(sp.num_oaf, 0, MAX_OAF_AGENTS);
    out.Long(NameOf(key, d, 0), agents);
    WriteAgents(out, Fmt(kSpeciesAgentPrefix, d + 1), sp.spec_oaf_agent, agents);
}

// Read stand agents are followed by the built-in ones they lack.
void ReadStandAgents(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    const long agents = in.Long(key.name, "99");
    if (agents == kBuiltInAgents) {
        InitOAFAgents(&r, 0);
        return;
    }
    const int n = Held(agents, 0, MAX_OAF_AGENTS);
    for (Oaf& a : r.oaf_agent) a = Oaf();
    ReadAgents(in, kStandAgentPrefix, r.oaf_agent, n);
    r.num_oaf = static_cast<int16_t>(n);
    InitOAFAgents(&r, 1);
}

void WriteStandAgents(Writer& out, const Key& key, const Document_Output_Tables& doc, int) {
    const InRcd& r = doc.input;
    const int agents = Held(r.num_oaf, 0, MAX_OAF_AGENTS);
    out.Long(key.name, agents);
    WriteAgents(out, kStandAgentPrefix, r.oaf_agent, agents);
}

// ---------------------------------------------------------------------------
// The steps of one species

void ReadSpeciesAlias(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context& cx) {
    std::string code = Code4(in.String(NameOf(key, d, 0), cx.defaultCode.c_str()));
    if (!IsSpeciesPresent(code.c_str())) code = cx.defaultCode;
    const Slot s = key.field(doc, d, 0);
    in.PutText(NameOf(key, d, 0), s.text, s.size, appkit::cp1252FromFile(code));
}

// The code of the yield tables: by default the database's current code for
// the alias.
void ReadTableCode(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    const SPECIES_DESC& sp = doc.input.species[d];
    const std::string code = Text(sp.code, sizeof sp.code);
    const char* remapped = speciesReMap(code.c_str());
    const std::string currentCode = Code4(remapped ? remapped : code);
    std::string scd = Code4(in.String(NameOf(key, d, 0), currentCode.c_str()));
    if (!IsSpeciesPresent(scd.c_str())) scd = currentCode;
    const Slot s = key.field(doc, d, 0);
    in.PutText(NameOf(key, d, 0), s.text, s.size, appkit::cp1252FromFile(scd));
}

void ReadIdentity(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    const char* name = GetSpeciesName(doc.input.species[d].code);
    const Slot s = key.field(doc, d, 0);
    in.PutText(NameOf(key, d, 0), s.text, s.size, in.FileText(NameOf(key, d, 0), name ? name : ""));
}

// A version older than the database's (and not -1) asks for the "database
// updated" message.
void ReadVersion(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context& cx) {
    const int dbVersion = GetSpeciesVersion(doc.input.species[d].SCd);
    const int version = in.Int16(NameOf(key, d, 0), dbVersion);
    if (dbVersion > version && version != -1) cx.report.databaseUpdated = true;
    *key.field(doc, d, 0).word = static_cast<int16_t>(version);
}

constexpr const char* kOptionKey = "Species %d, Option %d";

// The options are the database's; a stored count that differs, or a value
// the database does not allow, counts as replaced.
void ReadOptions(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context& cx) {
    SPECIES_DESC& sp = doc.input.species[d];
    const int countRead = in.Int16(NameOf(key, d, 0), 0);
    const int count = Held(GetOptName(sp.SCd, &sp.options), 0, MAX_SPECIES_OPTIONS);
    sp.options.count = static_cast<int16_t>(count);
    if (countRead != count) cx.replaced = true;
    for (int k = 1; k <= count; ++k) {
        char* values[SPECBASE_MAX_OPTION_VALUES] = {};
        int n = 0;
        GetOptValue(sp.SCd, &sp.options, k - 1, values, &n);
        n = Held(n, 0, SPECBASE_MAX_OPTION_VALUES);
        const std::string first = n > 0 && values[0] ? values[0] : "";
        std::string value = in.String(Fmt(kOptionKey, d + 1, k), first.c_str());
        if (value.size() > 40) value.resize(40);
        bool allowed = false;
        for (int i = 0; i < n; ++i)
            if (values[i] && value == values[i]) allowed = true;
        if (!allowed) {
            value = first;
            cx.replaced = true;
        }
        in.PutText(Fmt(kOptionKey, d + 1, k), sp.options.entries[k - 1].value, sizeof sp.options.entries[k - 1].value,
                   appkit::cp1252FromFile(value));
        for (int i = 0; i < n; ++i) std::free(values[i]);
    }
}

void WriteOptions(Writer& out, const Key& key, const Document_Output_Tables& doc, int d) {
    const SPECIES_DESC& sp = doc.input.species[d];
    const int options = Held(sp.options.count, 0, MAX_SPECIES_OPTIONS);
    out.Int(NameOf(key, d, 0), options);
    for (int k = 1; k <= options; ++k)
        out.String(Fmt(kOptionKey, d + 1, k),
                   Text(sp.options.entries[k - 1].value, sizeof sp.options.entries[k - 1].value));
}

// One letter for the stand, read with each species: a letter the database's
// regeneration types do not allow the species becomes the first type's.
void ReadRegeneration(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    InRcd& r = doc.input;
    SPECIES_DESC& sp = r.species[d];
    const std::string regenText = in.String(key.name, key.def);
    char regen = regenText.empty() ? '\0' : regenText[0];
    const int mask = GetRegenTypes(sp.SCd, &sp.options);
    bool regenOk = false;
    const int types = Held(NUM_REGENTYPES, 0, SPECBASE_MAX_REGENTYPES);
    for (int t = 0; t < types; ++t)
        if (regen_types[t].code == regen && (regen_types[t].mask & mask)) regenOk = true;
    if (!regenOk && types > 0) regen = regen_types[0].code;
    if (!regenOk && types == 0) regen = 'P';
    *key.field(doc, d, 0).text = regen;
    sp.regen = regen;
    sp.regen_delay = r.delay;
}

// Written for the record, read from the database.
void SelectionAgeOfDatabase(const Reader&, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    *key.field(doc, d, 0).real = GetDefaultSelectionAge(doc.input.species[d].SCd);
}
void RotationAgeOfDatabase(const Reader&, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    *key.field(doc, d, 0).real = GetDefaultRotationAge(doc.input.species[d].SCd);
}

void ReadStockHeight(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    const float def = GetDefaultStockHeight(doc.input.species[d].SCd);
    *key.field(doc, d, 0).real = in.Real(NameOf(key, d, 0), IniFormatReal(def).c_str());
}

constexpr const char* kFertAgeKey = "Species %d, Fert Age - Mix %d Type %d Response %d";
constexpr const char* kFertIncreaseKey = "Species %d, Fert Increase - Mix %d Type %d Response %d";

// The first mix of the fertiliser response (mix 1, type 0 in the keys); the
// built-in response at the site index as read gives the defaults.
void ReadFertResponse(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    InRcd& r = doc.input;
    SPECIES_DESC& sp = r.species[d];
    FertResponseMix builtIn{};
    MoveVelmoraFert(&builtIn, sp.code, sp.site_index, r.geo.bgc_zone);
    FertResponseMix& mix = sp.fert_response[0];
    mix.response_type = 0;
    const int16_t builtInRows = builtIn.num_rows;
    const int rows = Held(in.Long(Fmt(key.name, d + 1, 1, 0), std::to_string(builtInRows).c_str()), 0,
                          MAX_FERT_RESPONSE_ROWS);
    mix.num_rows = static_cast<int16_t>(rows);
    for (int k = 1; k <= rows; ++k) {
        mix.set_age(k - 1, in.Real(Fmt(kFertAgeKey, d + 1, 1, 0, k), IniFormatReal(builtIn.age(k - 1)).c_str()));
        mix.set_increase(
            k - 1, in.Real(Fmt(kFertIncreaseKey, d + 1, 1, 0, k), IniFormatReal(builtIn.increase(k - 1)).c_str()));
    }
    sp.reserved_470 = 0;
}

void WriteFertResponse(Writer& out, const Key& key, const Document_Output_Tables& doc, int d) {
    const FertResponseMix& mix = doc.input.species[d].fert_response[0];
    const int rows = Held(mix.num_rows, 0, MAX_FERT_RESPONSE_ROWS);
    out.Long(Fmt(key.name, d + 1, 1, 0), rows);
    for (int k = 1; k <= rows; ++k) {
        out.Real(Fmt(kFertAgeKey, d + 1, 1, 0, k), mix.age(k - 1));
        out.Real(Fmt(kFertIncreaseKey, d + 1, 1, 0, k), mix.increase(k - 1));
    }
}

// A site index outside the database's range is held to it.
void HoldSiteIndex(const Reader&, const Key&, Document_Output_Tables& doc, int d, Context& cx) {
    SPECIES_DESC& sp = doc.input.species[d];
    float bounds[2] = {0, 0};
    if (!GetSiteBounds(sp.SCd, &sp.options, sp.regen, &bounds[0], &bounds[1]) || bounds[0] > bounds[1]) return;
    const float si = sp.site_index;
    const float held = si < bounds[0] ? bounds[0] : (si > bounds[1] ? bounds[1] : si);
    if (held != si) {
        sp.site_index = held;
        cx.replaced = true;
    }
}

// Snag and debris coefficients: an empty or missing value keeps the
// database's.
void ReadCoefficients(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, const float* database) {
    for (int i = 0; i < key.count; ++i) {
        const std::string name = NameOf(key, d, i);
        *key.field(doc, d, i).real = in.String(name, "").empty() ? database[i] : in.Real(name, "");
    }
}
void ReadSnagCoefficients(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    float snag[4] = {0, 0, 0, 0};
    getsnagcoefs(doc.input.species[d].code, snag);
    ReadCoefficients(in, key, doc, d, snag);
}
void ReadDebrisCoefficient(const Reader& in, const Key& key, Document_Output_Tables& doc, int d, Context&) {
    float cwd = 0;
    getcwdcoefs(doc.input.species[d].code, &cwd);
    ReadCoefficients(in, key, doc, d, &cwd);
}

// The keys of species d, in the order they are written (and read).
const Key kSpeciesKeys[] = {
    Checked(Plain("Species Alias %d", Form::Code, nullptr, SPECIES(sp.code)), ReadSpeciesAlias),
    Checked(Plain("Species Code %d", Form::Code, nullptr, SPECIES(sp.SCd)), ReadTableCode),
    ReadOnly(Plain("Species Identity %d", Form::Text, nullptr, SPECIES(sp.Identity)), ReadIdentity),
    Checked(Plain("Species Version %d", Form::Version, nullptr, SPECIES(sp.version)), ReadVersion),
    Plain("Site Comp %d", Form::Real, "100", SPECIES(sp.comp)),
    List("Species %d, Number of Options", ReadOptions, WriteOptions),
    Checked(Plain("Regeneration", Form::Letter, "P", SPECIES(r.regen_type)), ReadRegeneration),
    Plain("Site Index %d", Form::Real, "20.0", SPECIES(sp.site_index)),
    Plain("Actual Top Height %d", Form::Real, "20.0", SPECIES(sp.Actual_TopHt)),
    Plain("Potential Top Height %d", Form::Real, "20.0", SPECIES(sp.Potential_TopHt)),
    Plain("GW Flag %d", Form::Int, "0", SPECIES(sp.gw_flag)),
    Plain("GW Expected Gain %d", Form::Real, "0.0", SPECIES(sp.gw_gain)),
    Checked(Plain("GW Selection Age %d", Form::Real, nullptr, SPECIES(sp.gw_selection_age)), SelectionAgeOfDatabase),
    Checked(Plain("GW Rotation Age %d", Form::Real, nullptr, SPECIES(sp.gw_rotation_age)), RotationAgeOfDatabase),
    Plain("SI Age %d", Form::Real, "50.0", SPECIES(sp.si_age)),
    Plain("SI Age-Type %d", Form::Int, "0", SPECIES(sp.si_age_type)),
    Plain("SI Height-Type %d", Form::Int, "0", SPECIES(sp.si_height_type)),
    Checked(Plain("Species %d, Stock Height", Form::Real, nullptr, SPECIES(sp.stock_height)), ReadStockHeight),
    Plain("Species %d si status", Form::Int, "-1", SPECIES(sp.si_ref_status)),
    Plain("Species %d velmora flag", Form::Int, "1", SPECIES(sp.velmora_fert)),
    Plain("Species %d fert. user response flag", Form::Int, "0", SPECIES(sp.user_fert_response)),
    List("Species %d Num Fert Response - Mix %d Type %d", ReadFertResponse, WriteFertResponse),
    Step(HoldSiteIndex),
    Checked(Indexed("Species %d, Snag Coeff %d", Form::Real, "", SPECIES(r.snag_coefs[d][i]), 4, 0),
            ReadSnagCoefficients),
    Checked(Indexed("Species %d, CWD Coeff %d", Form::Real, "", SPECIES(r.cwd_coefs[d]), 1, 0), ReadDebrisCoefficient),
    Plain("Species %d, Custom OAF flag", Form::Int, "0", SPECIES(sp.custom_oaf)),
    List("Species %d, Num OAF Agents", ReadSpeciesAgents, WriteSpeciesAgents),
};

// ---------------------------------------------------------------------------
// The steps of the stand

// The record's stamp and the fields that always start the same.
void StampRecord(const Reader&, const Key&, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    r.signature = INRCD_SIGNATURE;
    r.version = INRCD_VERSION;
    r.release = INRCD_RELEASE;
    r.reserved_58509 = 1;
    r.linear_rows = 1;  // rows between table lines are linear (with their snags and debris)
    for (int k = 0; k < 3; ++k) r.reserved_58844[k] = 1;
    r.AnalysisFlags = 0;
    r.ThinStand = 0;
    r.reserved_58585 = 0;
    r.thin_to_snag = 1;
}

void ReadReferenceSpecies(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    *key.field(doc, -1, 0).word = static_cast<int16_t>(Held(in.Long(key.name, key.def), 0, r.num_species - 1));
}

// The location indexes the economics tables: one outside them is reset, and
// the zone defaults to the location's.
void ReadZone(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    SiteGeography& geo = doc.input.geo;
    if (geo.region < 0 || geo.region >= ECON_REGIONS || geo.district < 0 || geo.district >= ECON_DISTRICTS)
        geo.region = geo.district = 0;
    const int defaultZone = ECON_def_bgcz[geo.region][geo.district];
    long zone = in.Long(key.name, std::to_string(defaultZone).c_str());
    if (zone < 0 || zone >= kZoneCount) zone = defaultZone;
    *key.field(doc, -1, 0).word = static_cast<int16_t>(zone);
}

void ReadEverySpecies(const Reader& in, const Key&, Document_Output_Tables& doc, int, Context& cx);
void WriteEverySpecies(Writer& out, const Key&, const Document_Output_Tables& doc, int);

// 0 stands for the database's upper establishment limit of the first species.
void ReadInitialDensity(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    float estMax = 0, estMin = 0;
    const SPECIES_DESC& s1 = r.species[0];
    GetEstLimits(s1.SCd, &s1.options, s1.regen, s1.site_index, &estMax, &estMin);
    const float est = in.Real(key.name, key.def);
    *key.field(doc, -1, 0).real = est == 0.0f ? estMax : est;
}

// One level for every crop-tree column, none of them chosen.
void ReadCropTrees(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    const float crop = in.Real(key.name, key.def);
    for (int k = 0; k < MAX_CROP_TREES; ++k) r.crop_trees[k] = crop;
    r.num_crop_trees = 0;
    std::memset(r.crop_tree_columns, 0, sizeof r.crop_tree_columns);
}

// The four utilisation sets: keys 1, 2, ... in flag order (flag 0 as "0.0",
// flag k as 5k + 2.5), then the user level when its switch is on.
struct UtilSet {
    const char* key;
    char (InRcd::*flags)[8];
    int16_t InRcd::*otherOn;
    int initial[2];  // flags set by a first key of -1 (-1: none)
};
constexpr UtilSet kUtilSets[] = {
    {"Util %d", &InRcd::util_flags, &InRcd::util_other_on, {2, 3}},
    {"MORV Util %d", &InRcd::morv_util_flags, &InRcd::morv_util_other_on, {2, 3}},
    {"QTS Util %d", &InRcd::qts_util_flags, &InRcd::qts_util_other_on, {3, -1}},
    {"Custom Util %d", &InRcd::custom_util_flags, &InRcd::custom_util_other_on, {1, -1}},
};

void ReadUtilisation(const Reader& in, const Key&, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    r.util = 0.0f;
    for (const UtilSet& s : kUtilSets) {
        std::memset(r.*s.flags, 'N', 8);
        r.*s.otherOn = 0;
    }
    for (const UtilSet& s : kUtilSets) {
        char* flags = r.*s.flags;
        for (int k = 1; k <= kMaxUtilKeys; ++k) {
            const double v = in.Number(Fmt(s.key, k), "-1.0");
            int flag;
            if (v == -1.0) {
                if (k == 1)
                    for (int f : s.initial)
                        if (f >= 0) flags[f] = 'Y';
            } else if (v == 37.5) {
                flags[7] = 'Y';
            } else if (IsUtilLevel(v, &flag)) {
                flags[flag] = 'Y';
            } else {
                r.util = static_cast<float>(v);
                r.*s.otherOn = 1;
            }
        }
    }
}

void WriteUtilisation(Writer& out, const Key&, const Document_Output_Tables& doc, int) {
    const InRcd& r = doc.input;
    for (const UtilSet& s : kUtilSets) {
        const char* flags = r.*s.flags;
        int k = 0;
        for (int f = 0; f < 8; ++f) {
            if (flags[f] != 'Y') continue;
            ++k;
            if (f == 0)
                out.String(Fmt(s.key, k), "0.0");
            else
                out.Real(Fmt(s.key, k), 5.0 * f + 2.5);
        }
        if (r.*s.otherOn) out.Real(Fmt(s.key, ++k), r.util);
    }
}

// The three keys of each fertiliser application in use.
const Key kFertApplicationKeys[] = {
    Indexed("Fertilization Application %d, Start Age", Form::Real, "1.0", STAND(r.fert[i].Fert_Start),
            MAX_FERT_APPLICATIONS),
    Indexed("Fertilization Application %d, End Age", Form::Real, "1.0", STAND(r.fert[i].fert_end),
            MAX_FERT_APPLICATIONS),
    Indexed("Fertilization Application %d, Effectiveness", Form::Real, "80.0", STAND(r.fert[i].fert_effect),
            MAX_FERT_APPLICATIONS),
};

void ReadFertApplications(const Reader& in, const Key&, Document_Output_Tables& doc, int, Context&) {
    for (int i = 0; i < doc.input.num_fert; ++i)
        for (const Key& key : kFertApplicationKeys) ReadOne(in, key, doc, -1, i);
}

void WriteFertApplications(Writer& out, const Key&, const Document_Output_Tables& doc, int) {
    const int fert = Held(doc.input.num_fert, 0, MAX_FERT_APPLICATIONS);
    for (int i = 0; i < fert; ++i)
        for (const Key& key : kFertApplicationKeys) WriteOne(out, key, doc, -1, i);
}

constexpr const char* kCustomColumnKey = "Custom Column %d";

// A value below 0 is not a column and is skipped.
void ReadCustomColumns(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    InRcd& r = doc.input;
    const int columns = Held(in.Int16(key.name, 0), 0, MAX_CUSTOM_COLUMNS);
    int kept = 0;
    for (int k = 1; k <= columns; ++k) {
        const int16_t c = in.Int16(Fmt(kCustomColumnKey, k), -1);
        if (c < 0) continue;
        r.custom_columns[kept++] = c;
    }
    r.num_customcolumns = static_cast<int16_t>(kept);
}

void WriteCustomColumns(Writer& out, const Key& key, const Document_Output_Tables& doc, int) {
    const InRcd& r = doc.input;
    const int columns = Held(r.num_customcolumns, 0, MAX_CUSTOM_COLUMNS);
    out.Int(key.name, columns);
    for (int k = 1; k <= columns; ++k) out.Int(Fmt(kCustomColumnKey, k), r.custom_columns[k - 1]);
}

// Absent ("blah" leads the text read), only flag 2 is on.
void ReadHarvestRows(const Reader& in, const Key& key, Document_Output_Tables& doc, int, Context&) {
    if (in.String(key.name, key.def).compare(0, 4, "blah") != 0) {
        ReadOne(in, key, doc, -1, 0);
        return;
    }
    const Slot s = key.field(doc, -1, 0);
    std::memset(s.text, 'N', s.size);
    s.text[2] = 'Y';
}

// The keys of the stand, in the order they are written (and read).
const Key kStandKeys[] = {
    Step(StampRecord),
    Plain("Project Description", Form::Text, "Experimental", STAND(r.project_description)),
    Count("Number Of Species", "1", STAND(r.num_species), 1, MAX_SPECIES),
    Checked(Plain("SI Reference", Form::Word, "0", STAND(r.si_reference)), ReadReferenceSpecies),
    Plain("SI Anchor", Form::Word, "100", STAND(r.si_anchor)),
    Plain("Stand Summary", Form::Int, "0", STAND(r.stand_summary)),
    Plain("Species Summary", Form::Int, "0", STAND(r.species_summary)),
    Indexed("Stand Breakdown %d", Form::Int, "1", STAND(r.stand_breakdown[i]), 10),
    Indexed("Species Breakdown %d", Form::Int, "1", STAND(r.species_breakdown[i]), 10),
    Plain("Custom OAF flag", Form::Int, "0", STAND(r.custom_oaf)),
    Plain("DWB flag", Form::Int, "0", STAND(r.dwb)),
    Plain("StartUp flag Init", Form::Int, "0", STAND(r.startup_flag_init)),
    Plain("StartUp flag PCT", Form::Int, "0", STAND(r.startup_flag_pct)),
    Plain("StartUp Density Init", Form::Real, "-1", STAND(r.startup_density_init)),
    Plain("StartUp Density PCT", Form::Real, "-1", STAND(r.startup_density_pct)),
    Plain("StartUp BH Age Init", Form::Real, "10.000000", STAND(r.startup_bh_age_init)),
    Plain("StartUp BH Age PCT", Form::Real, "10.000000", STAND(r.startup_bh_age_pct)),
    Plain("StartUp BA Init", Form::Real, "25.0", STAND(r.startup_ba_init)),
    Plain("StartUp BA PCT", Form::Real, "25.0", STAND(r.startup_ba_pct)),
    Plain("VRAF flag", Form::Int, "0", STAND(r.vraf)),
    Plain("VRAF - percentage", Form::Real, "40.0", STAND(r.vraf_percent)),
    Plain("VRAF - edge", Form::Real, "1000.0", STAND(r.vraf_edge)),
    Plain("VRAF - height", Form::Real, "30.0", STAND(r.vraf_height)),
    Plain("VRAF calctype", Form::Int, "1", STAND(r.vraf_calctype)),
    Plain("VRAF geom clumpsize", Form::Real, "1000.0", STAND(r.vraf_clumpsize)),
    Plain("VRAF geom clumpshape", Form::Int, "-1", STAND(r.vraf_clumpshape)),
    Plain("VRAF dispsize", Form::Real, "1000.0", STAND(r.vraf_dispsize)),
    Plain("VRAF aggsize", Form::Real, "1000.0", STAND(r.vraf_aggsize)),
    Plain("VRAF regr combo", Form::Real, "-1.0", STAND(r.vraf_regr_combo)),
    Plain("VRAF calcba method", Form::Int, "0", STAND(r.vraf_calcba_method)),
    Plain("VRAF basal area", Form::Real, "-1.0", STAND(r.vraf_basal_area)),
    Plain("Region", Form::Word, "0", STAND(r.geo.region)),
    Plain("District", Form::Word, "0", STAND(r.geo.district)),
    Checked(Plain("BGC Zone", Form::Word, nullptr, STAND(r.geo.bgc_zone)), ReadZone),
    Plain("Slope", Form::Real, "10", STAND(r.geo.slope)),
    Plain("Delay", Form::Real, "0", STAND(r.delay)),
    List(nullptr, ReadEverySpecies, WriteEverySpecies),
    // Superseded by "Age Output Type" below.
    Plain("Age Type", Form::Word, "0", STAND(r.age_output_type)),
    Checked(Plain("Initial Density", Form::Real, "1600", STAND(r.Est)), ReadInitialDensity),
    Plain("Thinning Density", Form::Real, "none", STAND(r.Trt)),
    Count("Number Applications", "none", STAND(r.num_fert), 0, MAX_FERT_APPLICATIONS),
    Checked(Plain("Crop Trees", Form::Real, "0", STAND(r.crop_trees[0])), ReadCropTrees),
    Plain("Commercial Thinning Density", Form::Real, "0.0", STAND(r.CTrt)),
    Plain("Commercial Thinning Height", Form::Real, "0.0", STAND(r.CTHt)),
    Plain("Commercial Thinning Age", Form::Real, "0.0", STAND(r.ct_age)),
    Plain("Commercial Thinning in Table", Form::Word, "0", STAND(r.ct_in_table)),
    Plain("Commercial Thinning Variable", Form::Word, "1", STAND(r.ct_variable)),
    Plain("Show Commercial Thinning Line", Form::Word, "0", STAND(r.show_ct_line)),
    Plain("Show Precommercial Thinning Line", Form::Word, "0", STAND(r.show_pct_line)),
    Plain("Age Output Type", Form::Word, "0", STAND(r.age_output_type)),
    Plain("OAF 1", Form::Real, "1", STAND(r.oaf1)),
    Plain("OAF 2", Form::Real, "1", STAND(r.oaf2)),
    Plain("OAF 3", Form::Real, "0", STAND(r.oaf3)),
    List("Num OAF Agents", ReadStandAgents, WriteStandAgents),
    Plain("Report Type", Form::AgeHeight, "Age", STAND(r.report_type)),
    Plain("Decay", Form::TrueFalse, "False", STAND(r.decay)),
    Plain("Waste", Form::TrueFalse, "False", STAND(r.waste)),
    Plain("Breakage", Form::TrueFalse, "False", STAND(r.breakage)),
    // Read as reals: a fractional range written by this program comes back.
    Plain("Range From", Form::Real, "0.0", STAND(r.range_from)),
    Plain("Range To", Form::Real, "200.0", STAND(r.range_to)),
    Plain("Range Step", Form::Real, "20.0", STAND(r.range_step)),
    List(nullptr, ReadUtilisation, WriteUtilisation),
    Plain("Column Headings", Form::TRUEFALSE, "TRUE", STAND(r.column_headings)),
    // Every stand read starts with it on (the stamp above).
    WriteOnly(Plain("Thin To Snag", Form::TRUEFALSE, "TRUE", STAND(r.thin_to_snag))),
    Plain("SS View Parameters", Form::Word, "1", STAND(doc.ssvpt_option)),
    List(nullptr, ReadFertApplications, WriteFertApplications),
    List("Number of Custom Columns", ReadCustomColumns, WriteCustomColumns),
    Plain("Fertilization Status", Form::Word, "0", STAND(r.fert_status)),
    Plain("Fertilization Default", Form::TRUEFALSE, "TRUE", STAND(r.fert_default)),
    Checked(Plain("AISelected All", Form::Flags, "blah", STAND(r.harvest_row_flags)), ReadHarvestRows),
    Plain("Harvest View Groups", Form::Int, "3", STAND(r.harvest_options)),
};

// The default code is "PLI " when the database has it, else its first.
void ReadEverySpecies(const Reader& in, const Key&, Document_Output_Tables& doc, int, Context& cx) {
    const char* first = GetFirstSpeciesCode();
    cx.defaultCode = IsSpeciesPresent("PLI ") ? "PLI " : Code4(first ? first : "");
    for (int d = 0; d < doc.input.num_species; ++d) ReadKeys(in, kSpeciesKeys, doc, d, cx);
}

void WriteEverySpecies(Writer& out, const Key&, const Document_Output_Tables& doc, int) {
    const int numSpecies = Held(doc.input.num_species, 1, MAX_SPECIES);
    for (int d = 0; d < numSpecies; ++d) WriteKeys(out, kSpeciesKeys, doc, d);
}

#undef STAND
#undef SPECIES

}  // namespace

void ReadDefaultStandSettings(Profile& ini, Document_Output_Tables* doc, StandDefaultsReport* report) {
    StandDefaultsReport local;
    StandDefaultsReport& rep = report ? *report : local;
    rep = StandDefaultsReport();
    if (!doc) return;
    ini.SetSection(kStandDefaultsSection);
    Context cx{rep, false, {}};
    ReadKeys(Reader(ini), kStandKeys, *doc, -1, cx);
    rep.valuesReplaced = cx.replaced;
}

void ReadDefaultStandSettings(const char* iniPath, Document_Output_Tables* doc, StandDefaultsReport* report) {
    Profile ini(kStandDefaultsSection, iniPath);
    ReadDefaultStandSettings(ini, doc, report);
}

void WriteDefaultStandSettings(Profile& ini, const Document_Output_Tables* doc) {
    if (!doc) return;
    ini.SetSection(kStandDefaultsSection);
    Writer out(ini);
    WriteKeys(out, kStandKeys, *doc, -1);
    WriteEconomicDefaults(ini, doc);
}

bool WriteDefaultStandSettings(const char* iniPath, const Document_Output_Tables* doc, std::string* reason) {
    Profile ini(kStandDefaultsSection, iniPath);
    WriteDefaultStandSettings(ini, doc);
    return ini.Flush(reason);
}
