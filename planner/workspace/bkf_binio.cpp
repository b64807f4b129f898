/*
 * Holds the out-of-line parts of the little-endian writer and reader: floats travel as their bit
 * patterns, and counted texts carry a signed 16-bit length. Every read calls need() first, so a
 * short read throws FormatError before the position moves; the message names the offset, the bytes
 * left and any context set with setContext.
 */
#include "bkf_binio.h"

#include <bit>
#include <cstring>

namespace bkf {

void ByteWriter::f32(float v) { put(std::bit_cast<uint32_t>(v), 4); }
void ByteWriter::f64(double v) { put(std::bit_cast<uint64_t>(v), 8); }

void ByteWriter::counted(std::string_view s) {
    // The check comes before anything is written, so a refused text leaves the buffer unchanged.
    if (s.size() > 32767) throw std::length_error("text too long for the file (over 32,767 characters)");
    i16(static_cast<int16_t>(s.size()));
    bytes(s.data(), s.size());
}

void ByteReader::need(std::size_t n) {
    if (n > remaining()) {
        std::string msg = "The file ends early";
        if (!context_.empty()) msg += " (in " + context_ + ")";
        msg += ": " + std::to_string(n) + " bytes needed at offset " + std::to_string(pos_) + ", " +
               std::to_string(remaining()) + " left.";
        throw FormatError(msg);
    }
}

uint64_t ByteReader::get(int n) {
    need(static_cast<std::size_t>(n));
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(d_[pos_ + static_cast<std::size_t>(i)])) << (8 * i);
    pos_ += static_cast<std::size_t>(n);
    return v;
}

float ByteReader::f32() { return std::bit_cast<float>(static_cast<uint32_t>(get(4))); }
double ByteReader::f64() { return std::bit_cast<double>(get(8)); }

void ByteReader::bytes(void* out, std::size_t n) {
    need(n);
    std::memcpy(out, d_.data() + pos_, n);
    pos_ += n;
}

void ByteReader::skip(std::size_t n) {
    need(n);
    pos_ += n;
}

std::string ByteReader::counted() {
    int16_t len = i16();
    if (len < 0) {
        // pos_ - 2 points back at the length field just read.
        std::string msg = "Invalid text length " + std::to_string(len) + " at offset " + std::to_string(pos_ - 2);
        if (!context_.empty()) msg += " (in " + context_ + ")";
        throw FormatError(msg + ".");
    }
    need(static_cast<std::size_t>(len));
    std::string s(d_.substr(pos_, static_cast<std::size_t>(len)));
    pos_ += static_cast<std::size_t>(len);
    return s;
}

}  // namespace bkf
