// Test support: builds the plotting service's packets byte by byte, by
// hand, to check what the client library sends and what the plotting
// program reads. Deliberately not the libraries' own writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace packettest {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes() = default;
    // A packet: the name padded with zero bytes to the 20-byte header.
    explicit Bytes(const char* header) {
        b.assign(20, 0);
        std::memcpy(b.data(), header, std::strlen(header));
    }
    // A NUL-ended text.
    Bytes& str(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        return *this;
    }
    Bytes& i16(int v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
};

}  // namespace packettest
