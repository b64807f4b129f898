// Little-endian byte streams for the planner's binary files. Records are
// written field by field, never by copying in-memory structures.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bkf_types.h"

namespace bkf {

class ByteWriter {
public:
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u16(uint16_t v) { put(v, 2); }
    void i32(int32_t v) { put(static_cast<uint32_t>(v), 4); }
    void f32(float v);
    void f64(double v);
    void money(Money m) { put(static_cast<uint64_t>(m.raw()), 8); }
    void date(double ole) { f64(ole); }
    void bytes(const void* p, std::size_t n) {
        const char* c = static_cast<const char*>(p);
        buf_.append(c, n);
    }
    template <std::size_t N> void fixed(const FixedText<N>& t) { bytes(t.bytes().data(), N); }
    // A counted text: 16-bit length and the bytes. Texts longer than 32,767
    // bytes cannot be stored and throw std::length_error.
    void counted(std::string_view s);

    const std::string& data() const { return buf_; }
    std::size_t size() const { return buf_.size(); }

private:
    void put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) buf_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string buf_;
};

// Thrown by ByteReader when the data ends early or holds an impossible value.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view data) : d_(data) {}

    int16_t i16() { return static_cast<int16_t>(get(2)); }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(get(4))); }
    float f32();
    double f64();
    Money money() { return Money::fromRaw(static_cast<int64_t>(get(8))); }
    double date() { return f64(); }
    void bytes(void* out, std::size_t n);
    void skip(std::size_t n);
    template <std::size_t N> void fixed(FixedText<N>& t) { bytes(t.bytes().data(), N); }
    std::string counted();

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return d_.size() - pos_; }
    // The name of what is being read, for error messages.
    void setContext(std::string what) { context_ = std::move(what); }

private:
    uint64_t get(int n);
    void need(std::size_t n);
    std::string_view d_;
    std::size_t pos_ = 0;
    std::string context_;
};

}  // namespace bkf
