// Reading, writing and checking the 65,272-byte image of InRcd (the
// project file of the current release, and the record the batch program
// builds per input line).
//
// The image is the record's bytes as they are in memory, reserved bytes
// included; only the three blocks of opaque 32-bit slots in EconomicSpecs
// are written as 0 (and cleared when an image is read).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "inrcd.h"

// Checks every count, index and link of the record against its capacity
// and that every text of an entry in use ends within its field:
//  - num_species 1..8, econ_num_species 0..8, si_reference 0..7;
//  - num_fert 0..5, num_fert_types 0..5, num_crop_trees 0..5,
//    crop_tree_columns 0..4, num_customcolumns 0..1024;
//  - per species in use (both species blocks): option count 0..5, response
//    rows of the first fertiliser mix 0..9, num_oaf 0..16;
//  - per agent in use (stand and species lists) and every agent reached
//    through child links: numEntries 0..5, child links inside the 16-agent
//    array and free of cycles;
//  - econ.num_species 0..8, econ.price_species and econ.ti_current_species 0..7;
//  - texts: table_number, project_description, econ.other_treat_name, the
//    fertiliser type names in use, and per species in use code, SCd,
//    Identity, option values in use and agent names.
// Entries beyond their counts are stale by design and are not checked.
// On failure returns false and, when reason is given, a sentence naming the
// field and the value.
bool validate_inrcd(const InRcd& record, std::string* reason = nullptr);

// Writes NUL into the last byte of every text field whose bytes hold no NUL,
// in every entry, in use or not (for records built from other sources, such
// as older releases). Returns the number of fields changed.
int terminate_inrcd_texts(InRcd& record);

// Fills out from a 65,272-byte image: the size must be exact, the header
// must read signature 17, version 1..3 and release 55, and the content must
// pass validate_inrcd. The opaque slots of the economics block are cleared.
// On any failure returns false with the reason and leaves out untouched.
bool inrcd_from_image(const void* data, size_t size, InRcd& out, std::string* reason = nullptr);

// The record's image: 65,272 bytes as in memory, opaque slots written as 0.
std::vector<uint8_t> inrcd_to_image(const InRcd& record);
// The same into a caller's buffer of at least INRCD_SIZE bytes.
void inrcd_to_image(const InRcd& record, void* out);

// Reads a whole file as an image (inrcd_from_image rules; a file of another
// size is refused). On failure returns false with the reason (including the
// path) and leaves out untouched. (Saving an image goes through
// fileio::WriteFileAtomically, as every save does; see wingrova's
// WriteProjectFile.)
bool read_inrcd_file(const std::filesystem::path& path, InRcd& out, std::string* reason = nullptr);
