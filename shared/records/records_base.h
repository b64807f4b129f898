// Common ground of the stand records: fixed-width types and the byte order.
//
// The records in this folder are the stand's saved image (project files,
// batch runs) and are copied byte for byte. They are laid out little-endian
// and packed; this build only supports little-endian hosts, so the in-memory
// bytes are the file bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the stand records are little-endian byte images; a big-endian host is not supported");
static_assert(sizeof(float) == 4 && sizeof(short) == 2, "records need 32-bit floats and 16-bit shorts");
