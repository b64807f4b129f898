// Writing the packets of the plotting service: a 20-byte header naming the
// packet, then NUL-ended texts and little-endian numbers without gaps.
// Header only and free of Qt, so that the client library and the plotting
// program (whose tests build packets too) share one writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace plotpacket {

inline constexpr std::size_t kHeaderBytes = 20;

// Starts the packet: the name, padded with zero bytes to the header size.
inline void PutHeader(std::vector<uint8_t>& out, const char* name) {
    out.assign(kHeaderBytes, 0);
    std::memcpy(out.data(), name, std::strlen(name));
}

inline void PutText(std::vector<uint8_t>& out, std::string_view s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutF64(std::vector<uint8_t>& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace plotpacket
