// The 65,272-byte image of the stand record: reading with validation, the
// image of a record, and the text repair used for records from other
// sources. Saving an image is the caller's, through the suite's one safe
// save (fileio::WriteFileAtomically).
#include "inrcd_image.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

// True only when a NUL falls within the first size bytes, so a field filled to its last byte with
// text and no NUL counts as unterminated.
bool terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// Uses the declared extent N of the array, so the search never reads past the field.
template <size_t N> bool terminated(const char (&text)[N]) { return terminated(text, N); }

// Collects the first failure.
class Check {
public:
    // reason may be null, and then a failure only returns false. Each fail overwrites the reason,
    // but every function here stops at the first false, so the reason left names the first
    // failure.
    explicit Check(std::string* reason) : reason_(reason) {}

    bool fail(const std::string& why) {
        if (reason_) *reason_ = why;
        return false;
    }

    // Both bounds are inclusive: a num_species of 9 against 1..8 yields "num_species is 9; it must
    // be 1 to 8".
    bool range(const std::string& what, long value, long lo, long hi) {
        if (value >= lo && value <= hi) return true;
        return fail(what + " is " + std::to_string(value) + "; it must be " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    }

    template <size_t N> bool text(const std::string& what, const char (&field)[N]) {
        if (terminated(field)) return true;
        return fail(what + " has no terminating NUL within its " + std::to_string(N) + " bytes");
    }

private:
    std::string* reason_;
};

// Checks the agents in use of one 16-agent list and every agent their child
// links reach: step counts, names, links inside the list, no cycles.
bool check_agents(Check& check, const Oaf* agents, int count, const std::string& list) {
    // The three states drive a depth-first walk. kOnPath marks agents on the current chain of
    // calls, so meeting one again means a cycle. kDone lets an agent that several parents share be
    // checked once.
    enum : uint8_t { kUnseen, kOnPath, kDone };
    // Sized to the whole 16-place list rather than count, because links may reach agents at or
    // beyond count.
    uint8_t state[MAX_OAF_AGENTS] = {};

    // Depth is bounded by the 16 agents of the list.
    auto visit = [&](auto&& self, int i) -> bool {
        if (state[i] == kDone) return true;
        const std::string where = list + " agent " + std::to_string(i);
        if (state[i] == kOnPath) return check.fail(where + " is its own descendant through its child links");
        state[i] = kOnPath;
        const Oaf& agent = agents[i];
        // Name and step count are checked for every agent reached, including agents beyond count
        // that are reached only through a link.
        if (!check.text(where + " name", agent.name)) return false;
        if (!check.range(where + " step count", agent.numEntries, 0, Oaf::kMaxEntries)) return false;
        for (int slot = 0; slot < Oaf::kMaxChildren; ++slot) {
            const int offset = agent.childOffsets[slot];
            if (offset == 0) continue;
            // The offset is a signed distance in records. Agent 3 with offset -2 reaches agent 1,
            // while agent 14 with offset 5 reaches 19 and fails below.
            const int child = i + offset;
            // Tested before recursing, so neither state nor agents is ever indexed outside the
            // list.
            if (child < 0 || child >= MAX_OAF_AGENTS)
                return check.fail(where + " child link " + std::to_string(slot) + " (" + std::to_string(offset) +
                                  ") leads to position " + std::to_string(child) + ", outside the " +
                                  std::to_string(MAX_OAF_AGENTS) + " agents of the list");
            if (!self(self, child)) return false;
        }
        // Marked done only after all its children pass; an early return leaves kOnPath behind, but
        // the whole check has failed by then.
        state[i] = kDone;
        return true;
    };

    // Only the first count agents start a walk.
    for (int i = 0; i < count; ++i)
        if (!visit(visit, i)) return false;
    return true;
}

bool check_species(Check& check, const SPECIES_DESC& sp, const std::string& where) {
    if (!check.text(where + " code", sp.code)) return false;
    if (!check.text(where + " SCd", sp.SCd)) return false;
    if (!check.text(where + " Identity", sp.Identity)) return false;
    if (!check.range(where + " option count", sp.options.count, 0, MAX_SPECIES_OPTIONS)) return false;
    for (int j = 0; j < sp.options.count; ++j)
        if (!check.text(where + " option " + std::to_string(j) + " value", sp.options.entries[j].value)) return false;
    // Only the first fertiliser mix, fert_response[0], has its row count checked.
    if (!check.range(where + " fertiliser response row count", sp.fert_response[0].num_rows, 0, MAX_FERT_RESPONSE_ROWS))
        return false;
    if (!check.range(where + " num_oaf", sp.num_oaf, 0, MAX_OAF_AGENTS)) return false;
    // The species' own agent list is walked with the species label as prefix, so messages read
    // "species 2 agent 4 ...".
    return check_agents(check, sp.spec_oaf_agent, sp.num_oaf, where);
}

// Overwriting the last byte drops the field's final character. Returning 1 or 0 lets callers add
// up how many fields changed.
template <size_t N> int terminate_text(char (&field)[N]) {
    if (terminated(field)) return 0;
    field[N - 1] = '\0';
    return 1;
}

int terminate_species_texts(SPECIES_DESC& sp) {
    int changed = terminate_text(sp.code) + terminate_text(sp.SCd) + terminate_text(sp.Identity);
    // Every option and agent slot is repaired, in use or not, unlike validation, which checks only
    // entries within their counts.
    for (auto& entry : sp.options.entries) changed += terminate_text(entry.value);
    for (auto& agent : sp.spec_oaf_agent) changed += terminate_text(agent.name);
    return changed;
}

// Runs on both read and write, so these slot values never pass between an image and a record.
void clear_opaque_slots(EconomicSpecs& econ) {
    std::memset(econ.identity_slots, 0, sizeof econ.identity_slots);
    std::memset(econ.code_slots, 0, sizeof econ.code_slots);
    std::memset(econ.scd_slots, 0, sizeof econ.scd_slots);
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

bool validate_inrcd(const InRcd& rec, std::string* reason) {
    Check check(reason);
    // A record needs at least one species.
    if (!check.range("num_species", rec.num_species, 1, MAX_SPECIES)) return false;
    if (!check.range("econ_num_species", rec.econ_num_species, 0, MAX_SPECIES)) return false;
    if (!check.range("si_reference", rec.si_reference, 0, MAX_SPECIES - 1)) return false;
    if (!check.range("num_fert", rec.num_fert, 0, MAX_FERT_APPLICATIONS)) return false;
    if (!check.range("num_fert_types", rec.num_fert_types, 0, MAX_FERT_TYPES)) return false;
    if (!check.range("num_crop_trees", rec.num_crop_trees, 0, MAX_CROP_TREES)) return false;
    // All three rows are checked across every MAX_CROP_TREES column, whatever num_crop_trees
    // holds.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < MAX_CROP_TREES; ++k)
            if (!check.range("crop_tree_columns[" + std::to_string(r) + "][" + std::to_string(k) + "]",
                             rec.crop_tree_columns[r][k], 0, MAX_CROP_TREES - 1))
                return false;
    if (!check.range("num_customcolumns", rec.num_customcolumns, 0, MAX_CUSTOM_COLUMNS)) return false;
    if (!check.range("num_oaf", rec.num_oaf, 0, MAX_OAF_AGENTS)) return false;
    if (!check.range("econ.num_species", rec.econ.num_species, 0, ECON_MAX_SPECIES)) return false;
    if (!check.range("econ.price_species", rec.econ.price_species, 0, ECON_MAX_SPECIES - 1)) return false;
    if (!check.range("econ.ti_current_species", rec.econ.ti_current_species, 0, ECON_MAX_SPECIES - 1)) return false;

    // The text checks follow the count checks, so the loops below run only over counts already
    // proven in range.
    if (!check.text("table_number", rec.table_number)) return false;
    if (!check.text("project_description", rec.project_description)) return false;
    if (!check.text("econ.other_treat_name", rec.econ.other_treat_name)) return false;
    for (int t = 0; t < rec.num_fert_types; ++t)
        if (!check.text("fertiliser type name " + std::to_string(t), rec.fert_type_names[t])) return false;

    for (int i = 0; i < rec.num_species; ++i)
        if (!check_species(check, rec.species[i], "species " + std::to_string(i))) return false;
    for (int i = 0; i < rec.econ_num_species; ++i)
        if (!check_species(check, rec.econ_species[i], "econ_species " + std::to_string(i))) return false;
    // The stand's own agent list comes last, after both species blocks.
    return check_agents(check, rec.oaf_agent, rec.num_oaf, "stand");
}

int terminate_inrcd_texts(InRcd& rec) {
    // Each call returns 0 or 1, so the total is the number of fields repaired.
    int changed = terminate_text(rec.table_number) + terminate_text(rec.project_description) +
                  terminate_text(rec.econ.other_treat_name);
    for (auto& name : rec.fert_type_names) changed += terminate_text(name);
    for (auto& sp : rec.species) changed += terminate_species_texts(sp);
    for (auto& sp : rec.econ_species) changed += terminate_species_texts(sp);
    for (auto& agent : rec.oaf_agent) changed += terminate_text(agent.name);
    return changed;
}

bool inrcd_from_image(const void* data, size_t size, InRcd& out, std::string* reason) {
    Check check(reason);
    // A null data pointer is reported as a size of 0.
    if (!data || size != INRCD_SIZE)
        return check.fail("a stand record image holds " + std::to_string(INRCD_SIZE) + " bytes, not " +
                          std::to_string(data ? size : 0));
    // The three int16 header values are copied out of the raw bytes rather than read in place, so
    // nothing is assumed about the buffer's alignment.
    int16_t header[3];
    std::memcpy(header, data, sizeof header);
    if (header[0] != INRCD_SIGNATURE)
        return check.fail("not a stand record: signature " + std::to_string(header[0]) + " (17 expected)");
    // Any version from 1 up to INRCD_VERSION is accepted, but the release must match exactly.
    if (!check.range("version", header[1], 1, INRCD_VERSION)) return false;
    if (header[2] != INRCD_RELEASE)
        return check.fail("release " + std::to_string(header[2]) + " is not the release-" +
                          std::to_string(INRCD_RELEASE) + " layout of this image");

    // The scratch record lives on the heap because the record is 65,272 bytes. Validating this
    // copy keeps out untouched when a check fails.
    auto rec = std::make_unique<InRcd>();
    std::memcpy(static_cast<void*>(rec.get()), data, INRCD_SIZE);
    if (!validate_inrcd(*rec, reason)) return false;
    clear_opaque_slots(rec->econ);
    // Copied into out only after validation and clearing have both succeeded.
    std::memcpy(static_cast<void*>(&out), rec.get(), INRCD_SIZE);
    return true;
}

void inrcd_to_image(const InRcd& rec, void* out) {
    std::memcpy(out, &rec, INRCD_SIZE);
    // The slots are cleared in the output bytes, which rec stays const; offsetof finds where the
    // econ block starts inside them.
    auto* econ = reinterpret_cast<EconomicSpecs*>(static_cast<unsigned char*>(out) + offsetof(InRcd, econ));
    clear_opaque_slots(*econ);
}

std::vector<uint8_t> inrcd_to_image(const InRcd& rec) {
    // The vector is created at exactly INRCD_SIZE bytes, so the buffer overload always has room.
    std::vector<uint8_t> image(INRCD_SIZE);
    inrcd_to_image(rec, image.data());
    return image;
}

bool read_inrcd_file(const std::filesystem::path& path, InRcd& out, std::string* reason) {
    Check check(reason);
    std::error_code ec;
    // The size is checked before the file is opened, so a file of the wrong size is refused
    // without being read.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return check.fail(quoted(path) + ": " + ec.message());
    if (size != INRCD_SIZE)
        return check.fail(quoted(path) + " holds " + std::to_string(size) + " bytes; a stand record image holds " +
                          std::to_string(INRCD_SIZE));
    std::vector<uint8_t> image(INRCD_SIZE);
    std::ifstream in(path, std::ios::binary);
    // A short read sets failbit, so a file that shrinks after the size check still fails here.
    if (!in || !in.read(reinterpret_cast<char*>(image.data()), INRCD_SIZE))
        return check.fail(quoted(path) + " could not be read");
    std::string why;
    // The inner reason is prefixed with the quoted path. out is written only when inrcd_from_image
    // succeeds.
    if (!inrcd_from_image(image.data(), image.size(), out, &why)) return check.fail(quoted(path) + ": " + why);
    return true;
}
