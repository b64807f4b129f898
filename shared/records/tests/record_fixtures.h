// Records for the tests: a minimal valid stand and a valid stand whose every
// other byte is noise, so that a round trip shows each byte kept.
#pragma once

#include <cstring>
#include <memory>
#include <random>

#include "inrcd.h"

// Starts from all-zero bytes and sets only the header words and one species, so every other field
// reads zero.
inline std::unique_ptr<InRcd> minimal_record() {
    auto rec = std::make_unique<InRcd>();  // value-initialised: all zero bytes
    rec->signature = INRCD_SIGNATURE;
    rec->version = INRCD_VERSION;
    rec->release = INRCD_RELEASE;
    rec->num_species = 1;
    std::strcpy(rec->species[0].code, "SW ");
    return rec;
}

// N comes from the array reference, so any fixed text field gets its last char zeroed and the
// random bytes before it still end as a string.
template <size_t N> void end_text(char (&field)[N]) { field[N - 1] = '\0'; }

inline void make_agents_valid(Oaf* agents, int count) {
    for (int k = 0; k < count; ++k) {
        end_text(agents[k].name);
        // Counts cycle through 0 to 5 across the agents, e.g. agent 7 gets 7 % 6 = 1.
        agents[k].numEntries = static_cast<uint16_t>(k % 6);
        std::memset(agents[k].childOffsets, 0, sizeof agents[k].childOffsets);
    }
}

inline void make_species_valid(SPECIES_DESC& sp) {
    end_text(sp.code);
    end_text(sp.SCd);
    end_text(sp.Identity);
    sp.options.count = 3;
    for (auto& e : sp.options.entries) end_text(e.value);
    sp.fert_response[0].num_rows = 9;
    // Set before the call below, which takes it as the agent count, so only agents 0 to 4 are made
    // valid.
    sp.num_oaf = 5;
    make_agents_valid(sp.spec_oaf_agent, sp.num_oaf);
}

// Every byte random, then the counts, texts and links in use made valid and
// the opaque slots zeroed.
inline std::unique_ptr<InRcd> noisy_record(unsigned seed) {
    auto rec = std::make_unique<InRcd>();
    std::mt19937 gen(seed);
    auto* bytes = reinterpret_cast<unsigned char*>(rec.get());
    // Only the low byte of each 32-bit draw is kept; a fixed seed gives the same image on every
    // run.
    for (size_t i = 0; i < sizeof(InRcd); ++i) bytes[i] = static_cast<unsigned char>(gen());
    // Header words and counts come after the noise because the loop above overwrote them too.
    rec->signature = INRCD_SIGNATURE;
    rec->version = INRCD_VERSION;
    rec->release = INRCD_RELEASE;
    rec->num_species = 3;
    rec->econ_num_species = 2;
    rec->si_reference = 2;
    // Only the species in use get valid texts and counts; later entries stay noise.
    for (int i = 0; i < rec->num_species; ++i) make_species_valid(rec->species[i]);
    for (int i = 0; i < rec->econ_num_species; ++i) make_species_valid(rec->econ_species[i]);
    rec->num_fert = 5;
    rec->num_fert_types = 2;
    for (auto& name : rec->fert_type_names) end_text(name);
    rec->num_crop_trees = 4;
    for (auto& row : rec->crop_tree_columns)
        for (int k = 0; k < MAX_CROP_TREES; ++k) row[k] = static_cast<int16_t>(k);
    rec->num_customcolumns = 1024;
    rec->num_oaf = 16;
    make_agents_valid(rec->oaf_agent, rec->num_oaf);
    end_text(rec->table_number);
    end_text(rec->project_description);
    end_text(rec->econ.other_treat_name);
    rec->econ.num_species = 3;
    rec->econ.price_species = 7;
    rec->econ.ti_current_species = 0;
    std::memset(rec->econ.identity_slots, 0, sizeof rec->econ.identity_slots);
    std::memset(rec->econ.code_slots, 0, sizeof rec->econ.code_slots);
    std::memset(rec->econ.scd_slots, 0, sizeof rec->econ.scd_slots);
    return rec;
}
