/*
 * Builds a one-image GIF89a file in memory. After checking the sizes it writes the header, the
 * screen descriptor, a 256-entry global colour table and an image descriptor, then LZW-compressed
 * pixel codes. BitWriter packs variable-width codes least significant bit first. It splits the
 * bytes into sub-blocks of at most 255, each prefixed by its length, and ends with a zero-length
 * block.
 */
#include "gifwrite.h"

#include <unordered_map>

namespace forms {

namespace {

class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void code(uint32_t value, int bits) {
        // Example: code(256, 9) on an empty accumulator emits byte 0x00 and leaves one bit, value
        // 1, pending.
        acc_ |= value << nbits_;
        nbits_ += bits;
        while (nbits_ >= 8) {
            byte(static_cast<uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            nbits_ -= 8;
        }
    }
    void finish() {
        if (nbits_ > 0) byte(static_cast<uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        nbits_ = 0;
        flushBlock();
        out_.push_back('\0');  // block terminator
    }

private:
    void byte(uint8_t b) {
        block_.push_back(static_cast<char>(b));
        if (block_.size() == 255) flushBlock();
    }
    void flushBlock() {
        if (block_.empty()) return;
        out_.push_back(static_cast<char>(block_.size()));
        out_ += block_;
        block_.clear();
    }
    std::string& out_;
    std::string block_;
    uint32_t acc_ = 0;
    int nbits_ = 0;
};

// Little-endian, as GIF requires: 300 goes out as 0x2C then 0x01.
void put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

std::string encodeGif(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels) {
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || palette.size() > 256 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return std::string();
    std::string out = "GIF89a";
    put16(out, width);
    put16(out, height);
    out.push_back(static_cast<char>(0xF7));  // global table of 256 colours, 8-bit resolution
    out.push_back('\0');                     // background index
    out.push_back('\0');                     // aspect
    for (std::size_t i = 0; i < 256; ++i) {
        // Entries past the palette are 0, so the table always has the 256 entries the header
        // announces.
        const uint32_t c = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<char>((c >> 16) & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    out.push_back(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back('\0');

    constexpr int kMinCodeSize = 8;
    constexpr uint32_t kClear = 1u << kMinCodeSize, kEnd = kClear + 1;
    out.push_back(static_cast<char>(kMinCodeSize));
    BitWriter bits(out);
    int codeSize = kMinCodeSize + 1;
    uint32_t maxCode = kEnd;
    // Maps a prefix code and the next pixel, packed as (code << 8) | pixel, to the code of the
    // longer string; codes stay below 4096, so keys fit in 20 bits.
    std::unordered_map<uint32_t, uint32_t> dict;
    bits.code(kClear, codeSize);
    uint32_t cur = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const uint32_t k = pixels[i];
        const uint32_t key = (cur << 8) | k;
        auto it = dict.find(key);
        if (it != dict.end()) {
            cur = it->second;
            continue;
        }
        // Example with pixels 5, 5, 5: the string 5,5 is new, so code 5 is written and 5,5 becomes
        // code 258; the third pixel extends 5,5 to 258, which is written after the loop.
        bits.code(cur, codeSize);
        dict.emplace(key, ++maxCode);
        // Width grows once the newest code reaches 1 << width, so 9 bits become 10 when code 512
        // is assigned; at 4095 a clear code restarts the table at 9 bits.
        if (maxCode >= (1u << codeSize)) ++codeSize;
        if (maxCode == 4095) {
            bits.code(kClear, codeSize);
            dict.clear();
            codeSize = kMinCodeSize + 1;
            maxCode = kEnd;
        }
        cur = k;
    }
    bits.code(cur, codeSize);
    bits.code(kClear, codeSize);
    // The clear code just written resets readers to 9-bit codes, so the end code goes out at that
    // width.
    bits.code(kEnd, kMinCodeSize + 1);
    bits.finish();
    out.push_back(';');
    return out;
}

}  // namespace forms
