// Batch parameter files: the reader with its release converters, the
// writer, and images built from code.
#include "batch_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include "fileio.h"

namespace {

using Buf = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Little-endian access to a conversion buffer

std::int16_t getI16(const Buf& b, std::size_t off) {
    std::int16_t v;
    // memcpy reads at any offset whatever its alignment, in host byte order; there is no bound
    // check, so off + 2 must lie within the buffer.
    std::memcpy(&v, b.data() + off, 2);
    return v;
}

void putI16(Buf& b, std::size_t off, std::int16_t v) { std::memcpy(b.data() + off, &v, 2); }

void putF32(Buf& b, std::size_t off, float v) { std::memcpy(b.data() + off, &v, 4); }

// dst[d, d + (s1 - s0)) = src[s0, s1)
void copy(Buf& dst, std::size_t d, const Buf& src, std::size_t s0, std::size_t s1) {
    // s1 must not be below s0, and dst must hold s1 - s0 bytes from d.
    std::memcpy(dst.data() + d, src.data() + s0, s1 - s0);
}

// A range is three int16 values, 6 bytes: used, start, end.
void putRange(Buf& b, std::size_t off, std::int16_t used, std::int16_t start, std::int16_t end) {
    putI16(b, off, used);
    putI16(b, off + 2, start);
    putI16(b, off + 4, end);
}

void putUnused(Buf& b, std::size_t off, int count = 1) {
    // count ranges at 6-byte steps, each (0, -1, -1).
    for (int i = 0; i < count; ++i) putRange(b, off + 6 * i, 0, -1, -1);
}

// A file refused while it is converted.
struct Refused {
    // Thrown out of the converters and turned into a BatchReadResult by ReadBatchImage.
    BatchReadStatus status;
    std::string detail;
};

// Buffers of a conversion step; "not set" bytes are zero.
Buf newBuf(std::size_t size) { return Buf(size, 0); }

// ---------------------------------------------------------------------------
// Release converters: each takes the older buffer and returns the next
// layout.

// The release-2 output flags j = 0..16 as (column id, list position).
constexpr struct {
    std::int16_t id;
    int position;
} kRelease2Columns[17] = {{1, 17}, {2, 10}, {17, 4}, {18, 1}, {19, 2}, {20, 3}, {21, 5}, {22, 6}, {23, 7},
                          {51, 8}, {3, 9},  {4, 11}, {5, 12}, {6, 13}, {7, 14}, {8, 15}, {9, 16}};
// 102 int16 slots from 4364 end at 4568, where the three floats begin.
constexpr int kRelease2ListSize = 102;

Buf release2to3(const Buf& src) {
    // The 60 source bytes 1392..1452 are flags, folded into the words at 1392 and 1394; source
    // 1452..4418 moves down by 56 to 1396.
    Buf dst = newBuf(4581);
    copy(dst, 0, src, 0, 1392);
    copy(dst, 1396, src, 1452, 4418);

    std::int16_t layout = 0;
    if (getI16(src, 1428)) layout |= 0x2;
    if (getI16(src, 1430)) layout |= 0x4;
    if (getI16(src, 1432)) layout |= 0x8;
    putI16(dst, 1392, layout);

    // Flags 6 and 7 both give 0x8, so either one sets it.
    constexpr std::uint16_t kInfoBits[10] = {0x1, 0x4, 0x10, 0x40, 0x20, 0x2, 0x8, 0x8, 0x80, 0x100};
    std::uint16_t info = 0;
    for (int k = 0; k < 10; ++k)
        if (getI16(src, 1434 + 2 * k)) info |= kInfoBits[k];
    putI16(dst, 1394, static_cast<std::int16_t>(info));

    // The column list: id 24 first, then the flagged columns in the order
    // of their positions, the rest -1.
    std::int16_t byPosition[18];
    std::fill(std::begin(byPosition), std::end(byPosition), std::int16_t{-1});
    byPosition[0] = 24;
    for (int j = 0; j < 17; ++j)
        if (getI16(src, 1392 + 2 * j) == 1) byPosition[kRelease2Columns[j].position] = kRelease2Columns[j].id;
    std::int16_t count = 0;
    for (int p = 0; p < 18; ++p)
        if (byPosition[p] != -1) putI16(dst, 4364 + 2 * count++, byPosition[p]);
    for (int i = count; i < kRelease2ListSize; ++i) putI16(dst, 4364 + 2 * i, -1);
    putI16(dst, 4362, count);

    // The same 0, 350, 10 that ReadBatchImage gives the table range, and byte 4580 zero.
    putF32(dst, 4568, 0.0f);
    putF32(dst, 4572, 350.0f);
    putF32(dst, 4576, 10.0f);
    dst[4580] = 0;
    return dst;
}

Buf release3to4(const Buf& src) {
    Buf dst = newBuf(8581);
    // 4000 zero bytes are appended.
    copy(dst, 0, src, 0, 4581);
    return dst;
}

Buf release4to5(const Buf& src) {
    Buf dst = newBuf(8599);
    // 18 zero bytes are inserted at 1382, and the rest moves up by 18.
    copy(dst, 0, src, 0, 1382);
    copy(dst, 1400, src, 1382, 8581);
    return dst;
}

Buf release5to6(const Buf& src) {
    Buf dst = newBuf(8605);
    copy(dst, 0, src, 0, 1400);
    copy(dst, 1406, src, 1400, 8599);
    // A nonzero source word at 1382 makes the 6 inserted bytes at 1400 the range (1, -1, -1);
    // otherwise they stay zero.
    if (getI16(src, 1382)) putRange(dst, 1400, 1, -1, -1);
    return dst;
}

Buf release6to7(const Buf& src) {
    Buf dst = newBuf(8607);
    copy(dst, 0, src, 0, 8605);
    putI16(dst, 8605, 0);
    return dst;
}

Buf release7to8(const Buf& src) {
    Buf dst = newBuf(8613);
    // Source 1328..1406 moves to 1304, source 1304..1310 follows at 1382, then four unused ranges;
    // source 1310..1328 is not carried, and the rest moves up by 6.
    copy(dst, 0, src, 0, 1304);
    copy(dst, 1304, src, 1328, 1406);
    copy(dst, 1382, src, 1304, 1310);
    putUnused(dst, 1388, 4);
    copy(dst, 1412, src, 1406, 8607);
    return dst;
}

Buf release8to9(const Buf& src) {
    Buf dst = newBuf(8641);
    copy(dst, 0, src, 0, 1184);
    // Five (0, 0, 0) ranges are inserted at 1184; the source is carried only up to 8611, so its
    // last two bytes are not kept.
    for (int i = 0; i < 5; ++i) putRange(dst, 1184 + 6 * i, 0, 0, 0);
    copy(dst, 1214, src, 1184, 8611);
    return dst;
}

Buf release9to10(const Buf& src) {
    Buf dst = newBuf(8955);
    copy(dst, 0, src, 0, 1456);
    // 4 bytes are inserted at 1456 for the two new words; dst ends 310 bytes past the moved data,
    // and those bytes stay zero.
    copy(dst, 1460, src, 1456, 8641);
    const auto old = static_cast<std::uint16_t>(getI16(src, 1454));
    // The old word at 1454 is split: its low two bits stay, the others spread over 1456 and 1458.
    // With old = 0x14, 1454 becomes 0, 1456 gets 0x1C and 1458 gets 0xE5.
    putI16(dst, 1454, static_cast<std::int16_t>(old & 3));
    std::uint16_t stand = 0;
    if (src[1452] & 0x1) stand |= 0x1;
    if (old & 0x8) stand |= 0x100;
    if (old & 0x10) stand |= 0x1C;
    if (old & 0x40) stand |= 0x20;
    if (old & 0x80) stand |= 0x40;
    putI16(dst, 1456, static_cast<std::int16_t>(stand));
    std::uint16_t species = 0;
    if (old & 0x4) species |= 0xE5;
    if (old & 0x20) species |= 0x10;
    putI16(dst, 1458, static_cast<std::int16_t>(species));
    return dst;
}

Buf release10to12(const Buf& src, const std::optional<Buf>& savedColumns) {
    Buf dst = newBuf(10491);
    copy(dst, 0, src, 0, 4940);
    // 1536 bytes are inserted at 4940, shifting the rest up.
    copy(dst, 6476, src, 4940, 8955);
    // Only a chain that began at release 11 has saved columns; their 2048 bytes fill 4428..6476
    // exactly, over the old list area and the inserted bytes.
    if (savedColumns) copy(dst, 4428, *savedColumns, 0, savedColumns->size());
    return dst;
}

// Release 11 goes to release 3; its full column list is kept aside and put
// back by the release-10 step.
Buf release11to3(const Buf& src, std::optional<Buf>& savedColumns) {
    const std::int16_t n = getI16(src, 4362);
    // The count is checked here because it bounds the id loop below.
    if (n < 0 || n > BATCH_MAX_COLUMNS)
        throw Refused{BatchReadStatus::InvalidFile, "column count " + std::to_string(n) + " is outside 0 to 1024"};
    Buf saved(2 * BATCH_MAX_COLUMNS);
    // 2048 bytes from 4364 end at 6412, release 11's full size.
    copy(saved, 0, src, 4364, 4364 + saved.size());
    for (int i = 0; i < n; ++i) {
        const std::int16_t id = getI16(saved, 2 * i);
        // Within the first n entries only: id 54 becomes 124, while 53 and below stay. Entries
        // past n are kept as they are.
        if (id > 53) putI16(saved, 2 * i, static_cast<std::int16_t>(id + 70));
    }
    savedColumns = std::move(saved);

    Buf dst = newBuf(4581);
    // The first 4581 bytes form a release-3 buffer, and the chain then runs 3 through 10 again
    // before the saved list comes back.
    copy(dst, 0, src, 0, 4581);
    putF32(dst, 4568, 0.0f);
    putF32(dst, 4572, 350.0f);
    putF32(dst, 4576, 10.0f);
    dst[4580] = 0;
    return dst;
}

Buf release12to13(const Buf& src) {
    Buf dst = newBuf(12135);
    copy(dst, 0, src, 0, 1064);
    // Each of 8 groups grows from 30 to 48 bytes with 18 zero bytes; then source 1304..1726 moves
    // to 1448.
    for (int g = 0; g < 8; ++g) copy(dst, 1064 + 48 * g, src, 1064 + 30 * g, 1064 + 30 * g + 30);
    copy(dst, 1448, src, 1304, 1726);
    // Each of 50 blocks grows from 54 to 84 bytes, and the rest follows at 6070. Checked sizes:
    // 6070 + (10491 - 4426) = 12135.
    for (int k = 0; k < 50; ++k) copy(dst, 1870 + 84 * k, src, 1726 + 54 * k, 1726 + 54 * k + 54);
    copy(dst, 6070, src, 4426, 10491);
    return dst;
}

Buf release13to14(const Buf& src) {
    Buf dst = newBuf(12153);
    copy(dst, 0, src, 0, 1586);
    // Three unused ranges are inserted at 1586.
    putUnused(dst, 1586, 3);
    copy(dst, 1604, src, 1586, 12135);
    return dst;
}

Buf release14to16(const Buf& src) {
    Buf dst = newBuf(12159);
    copy(dst, 0, src, 0, 1604);
    // 6 zero bytes are inserted at 1604. No step reaches or starts at release 15.
    copy(dst, 1610, src, 1604, 12153);
    return dst;
}

Buf release16to17(const Buf& src) {
    Buf dst = newBuf(12175);
    copy(dst, 0, src, 0, 1604);
    copy(dst, 1620, src, 1604, 12159);
    // 16 bytes are inserted at 1604: a word chosen by the source word at 1586 (nonzero gives
    // VRAF_EDGE_USER), two unused ranges, then a zero word at 1618.
    putI16(dst, 1604, getI16(src, 1586) ? VRAF_EDGE_USER : VRAF_EDGE_FORMULA);
    putUnused(dst, 1606, 2);
    putI16(dst, 1618, 0);
    return dst;
}

// The oldest text form's record (4286 bytes) as a release-2 buffer.
Buf textFormTo2(Buf old, bool needsOutputDefaults, const std::string& path) {
    // The old record's own path receives the path being read.
    std::memset(old.data() + 26, 0, BATCH_PATH_SIZE);
    // cp1252: the system's bytes of a path, kept as they are
    std::memcpy(old.data() + 26, path.data(), std::min<std::size_t>(path.size(), BATCH_PATH_SIZE - 1));

    // Flag i sits at 1260 + 2i and lands at 1392 + 2i below, where release2to3 reads indexes 0-16
    // as column flags, 18-20 as layout bits and 21-30 as info bits.
    if (needsOutputDefaults) {
        for (int i = 0; i <= 16; ++i) putI16(old, 1260 + 2 * i, 0);
        for (int i : {0, 3, 9, 17, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29}) putI16(old, 1260 + 2 * i, 1);
        for (int i : {18, 20}) putI16(old, 1260 + 2 * i, 0);
    }

    // Old bytes 16..26 are dropped and 16 zero bytes are inserted at 16, so the path written at 26
    // ends up at 32; unused ranges fill 1184..1274 and 1292..1328.
    Buf dst = newBuf(4418);
    copy(dst, 0, old, 0, 16);
    copy(dst, 32, old, 26, 1050);
    putI16(dst, 1056, getI16(old, 1050));
    copy(dst, 1058, old, 1052, 1178);
    putUnused(dst, 1184, 15);
    copy(dst, 1274, old, 1178, 1196);
    putUnused(dst, 1292, 6);
    copy(dst, 1328, old, 1196, 1250);
    putI16(dst, 1382, getI16(old, 1250));
    copy(dst, 1384, old, 1252, 1320);
    copy(dst, 1452, old, 1320, 1586);
    copy(dst, 1718, old, 1586, 4286);
    return dst;
}

// Runs the chain from `release` up to release 17.
Buf convertTo17(int release, Buf buf) {
    // savedColumns outlives the steps, so what release11to3 keeps aside reaches release10to12
    // after the second pass through 3..10. Any bad_alloc from a step leaves this function.
    std::optional<Buf> savedColumns;
    while (release != 17) {
        switch (release) {
            case 2:
                buf = release2to3(buf);
                release = 3;
                break;
            case 3:
                buf = release3to4(buf);
                release = 4;
                break;
            case 4:
                buf = release4to5(buf);
                release = 5;
                break;
            case 5:
                buf = release5to6(buf);
                release = 6;
                break;
            case 6:
                buf = release6to7(buf);
                release = 7;
                break;
            case 7:
                buf = release7to8(buf);
                release = 8;
                break;
            case 8:
                buf = release8to9(buf);
                release = 9;
                break;
            case 9:
                buf = release9to10(buf);
                release = 10;
                break;
            case 10:
                buf = release10to12(buf, savedColumns);
                release = 12;
                break;
            case 11:
                buf = release11to3(buf, savedColumns);
                release = 3;
                break;
            case 12:
                buf = release12to13(buf);
                release = 13;
                break;
            case 13:
                buf = release13to14(buf);
                release = 14;
                break;
            case 14:
                buf = release14to16(buf);
                release = 16;
                break;
            case 16:
                buf = release16to17(buf);
                release = 17;
                break;
            // ReadBatchImage already refuses releases without a size, and 18 and 19 never get
            // here; this throw catches any other release.
            default: throw Refused{BatchReadStatus::InvalidFile, "release " + std::to_string(release) + " is unknown"};
        }
    }
    return buf;
}

// Every range of the record, for the clean-up after a conversion.
template <typename F> void forEachRange(BatchRcd& rec, F f) {
    // Ranges are visited as raw 6-byte spots: a run from TABLENUM, two at VRAF_EDGE2 and one at
    // ARMILLARIA.
    auto* first = reinterpret_cast<std::uint8_t*>(&rec);
    auto at = [&](std::size_t off, int count) {
        for (int i = 0; i < count; ++i) f(first + off + 6 * i);
    };
    at(offsetof(BatchRcd, TABLENUM), 1 + 8 * BATCH_SPECIES_SLOTS + 18 + BATCH_FERT_SLOTS + 3);
    at(offsetof(BatchRcd, VRAF_EDGE2), 2);
    at(offsetof(BatchRcd, ARMILLARIA), 1);
}
// The run must end exactly at VRAF_EDGE_TPYE; a layout change that moves it stops the build.
static_assert(offsetof(BatchRcd, TABLENUM) + 6 * (1 + 8 * BATCH_SPECIES_SLOTS + 18 + BATCH_FERT_SLOTS + 3) ==
              offsetof(BatchRcd, VRAF_EDGE_TPYE));

// A range that a conversion inserted as zero bytes is (0, 0, 0); it reads as
// the unused pattern.
void unusedForZeroRanges(BatchRcd& rec) {
    forEachRange(rec, [](std::uint8_t* p) {
        ColumnRange r;
        // memcpy avoids alignment demands on the byte pointer. Ranges written as (0, 0, 0) on
        // purpose, as in release8to9, are rewritten as unused too.
        std::memcpy(&r, p, sizeof r);
        if (r.used == 0 && r.start == 0 && r.end == 0) std::memcpy(p, &kUnusedRange, sizeof r);
    });
}

// The field counts as terminated if a NUL is anywhere within its size.
bool terminated(const char* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; }

// Counts and texts a run relies on; the reason, or "" when the record is
// sound.
std::string checkRecord(const BatchRcd& rec) {
    // The checks run in order, and only the first failure is reported.
    const std::int16_t columns = rec.column_count;
    if (columns < 0 || columns > BATCH_MAX_COLUMNS)
        return "column count " + std::to_string(columns) + " is outside 0 to 1024";
    const std::int16_t mappings = rec.mapping_count;
    if (mappings < 0 || mappings > BATCH_MAX_MAPPINGS)
        return "mapping count " + std::to_string(mappings) + " is outside 0 to 250";
    if (!terminated(rec.input_path, sizeof rec.input_path)) return "the input path has no end";
    if (!terminated(rec.output_path, sizeof rec.output_path)) return "the output path has no end";
    if (!terminated(rec.error_path, sizeof rec.error_path)) return "the error path has no end";
    return {};
}

BatchReadResult refuse(BatchReadStatus status, int release, std::string detail) {
    BatchReadResult r;
    r.status = status;
    r.release = release;
    // Other statuses, such as CannotOpen, get no message, so OpenBatchFile shows nothing for them.
    switch (status) {
        case BatchReadStatus::NotBatchFile: r.message = BATCH_MSG_NOT_BATCH; break;
        case BatchReadStatus::InvalidFile: r.message = BATCH_MSG_NOT_VALID; break;
        case BatchReadStatus::OutOfMemory: r.message = BATCH_MSG_NO_MEMORY; break;
        default: break;
    }
    r.detail = std::move(detail);
    return r;
}

// For example: "the file holds 4000 bytes; release 3 needs 4581".
std::string sizeDetail(std::size_t have, std::size_t need, int release) {
    std::string what = release == BATCH_TEXT_FORM_RELEASE ? std::string("the text form")
                                                          : "release " + std::to_string(release);
    return "the file holds " + std::to_string(have) + " bytes; " + what + " needs " + std::to_string(need);
}

}  // namespace

std::size_t BatchReleaseSize(int release) {
    // Release 11 is smaller than its neighbours; unknown releases get 0, and callers treat 0 as
    // unknown.
    switch (release) {
        case BATCH_TEXT_FORM_RELEASE: return BATCH_TEXT_FORM_SIZE;
        case 2: return 4418;
        case 3: return 4581;
        case 4: return 8581;
        case 5: return 8599;
        case 6: return 8605;
        case 7: return 8607;
        case 8: return 8613;
        case 9: return 8641;
        case 10: return 8955;
        case 11: return 6412;
        case 12: return 10491;
        case 13: return 12135;
        case 14: return 12153;
        case 16: return 12159;
        case 17: return 12175;
        case 18:
        case 19: return BATCH_RECORD_SIZE;
        default: return 0;
    }
}

BatchReadResult ReadBatchImage(BatchRcd& rec, const std::uint8_t* data, std::size_t size, const std::string& path,
                               const BatchCoefDefaults& coefs) {
    // The text form begins with a block holding the C string "BGROVA".
    static const char kTextTag[] = "BGROVA";
    // sizeof kTextTag is 7 and includes the NUL, so "BGROVAX" does not match.
    const bool textForm = size >= sizeof kTextTag && std::memcmp(data, kTextTag, sizeof kTextTag) == 0;

    int release = BATCH_TEXT_FORM_RELEASE;
    if (!textForm) {
        // A bad or missing signature is NotBatchFile; faults after a valid signature are
        // InvalidFile.
        if (size < 2) return refuse(BatchReadStatus::NotBatchFile, 0, "the file is too short for a header");
        std::int16_t signature;
        std::memcpy(&signature, data, 2);
        if (signature != BATCH_SIGNATURE)
            return refuse(BatchReadStatus::NotBatchFile, 0, "signature " + std::to_string(signature) + " is not 17");
        if (size < 6) return refuse(BatchReadStatus::InvalidFile, 0, "the file is too short for a header");
        std::int16_t version, fileRelease;
        std::memcpy(&version, data + 2, 2);
        std::memcpy(&fileRelease, data + 4, 2);
        release = fileRelease;
        if (version != BATCH_VERSION)
            return refuse(BatchReadStatus::InvalidFile, release, "version " + std::to_string(version) + " is not 2");
        if (release < 2 || BatchReleaseSize(release) == 0)
            return refuse(BatchReadStatus::InvalidFile, release, "release " + std::to_string(release) + " is unknown");
    }
    const std::size_t need = BatchReleaseSize(release);
    // Bytes past the release's size are ignored.
    if (size < need) return refuse(BatchReadStatus::InvalidFile, release, sizeDetail(size, need, release));

    // Work is done on a copy, so rec stays as it was on any refusal.
    BatchRcd out = rec;
    try {
        if (release == 18 || release == 19) {
            std::memcpy(&out, data, BATCH_RECORD_SIZE);
            // A release-18 record gets the default coefficients unless its first snag code starts
            // with "SW".
            if (release == 18 && std::memcmp(out.snag_coefs[0].code, "SW", 2) != 0) SetBatchCoefs(out, coefs);
        } else {
            Buf buf;
            if (textForm) {
                const char* second = reinterpret_cast<const char*>(data) + BATCH_TEXT_BLOCK_SIZE;
                // A second block starting with "BatchGROVA" asks textFormTo2 for the output-flag
                // defaults; the old record starts at the third block.
                const bool needsOutputDefaults = std::strncmp(second, "BatchGROVA", 10) == 0;
                Buf old(data + 2 * BATCH_TEXT_BLOCK_SIZE, data + BATCH_TEXT_FORM_SIZE);
                buf = convertTo17(2, textFormTo2(std::move(old), needsOutputDefaults, path));
            } else {
                buf = convertTo17(release, Buf(data, data + need));
            }
            // The release-17 buffer always has 12175 bytes; any bytes of out past them keep what
            // rec held.
            std::memcpy(&out, buf.data(), buf.size());  // cp1252: a record's image, bytes not text
            SetBatchCoefs(out, coefs);
            unusedForZeroRanges(out);
        }
    } catch (const Refused& r) {
        return refuse(r.status, release, r.detail);
    } catch (const std::bad_alloc&) {
        return refuse(BatchReadStatus::OutOfMemory, release, "out of memory while converting");
    }

    // Only a record read at BATCH_RELEASE keeps its ARMILLARIA range.
    if (release != BATCH_RELEASE) out.ARMILLARIA = kUnusedRange;
    const float start = out.table_start, end = out.table_end, step = out.table_step;
    // A non-custom format always gets 0, 350, 10; a custom format with 0, 0, 0 gets them too,
    // while a custom 0, 200, 5 is kept.
    if (out.output_format != OUTPUT_FORMAT_CUSTOM || (start == 0.0f && end == 0.0f && step == 0.0f)) {
        out.table_start = 0.0f;
        out.table_end = 350.0f;
        out.table_step = 10.0f;
    }
    // The checks run on the finished record, after conversion and defaults, and before rec is
    // replaced.
    if (std::string why = checkRecord(out); !why.empty()) return refuse(BatchReadStatus::InvalidFile, release, why);

    rec = out;
    BatchReadResult ok;
    ok.release = release;
    return ok;
}

BatchReadResult ReadBatchFile(BatchRcd& rec, const std::string& path, const BatchCoefDefaults& coefs) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        BatchReadResult r;
        r.status = BatchReadStatus::CannotOpen;
        r.detail = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    // No release is longer than the record; one byte more is never needed.
    Buf data(BATCH_RECORD_SIZE);
    const std::size_t got = std::fread(data.data(), 1, data.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        BatchReadResult r;
        r.status = BatchReadStatus::CannotOpen;
        r.detail = "cannot read " + path;
        return r;
    }
    return ReadBatchImage(rec, data.data(), got, path, coefs);
}

std::array<std::uint8_t, BATCH_RECORD_SIZE> BatchRcdImage(const BatchRcd& rec) {
    std::array<std::uint8_t, BATCH_RECORD_SIZE> image;
    std::memcpy(image.data(), &rec, BATCH_RECORD_SIZE);
    // Zeroed only in the image; rec itself is unchanged.
    std::memset(image.data() + offsetof(BatchRcd, file_scratch), 0, sizeof rec.file_scratch);
    return image;
}

namespace {

// Writes `data` to `path` through the file helper: a link is written
// through and stays, the file keeps its mode, a read-only file is left alone.
bool saveBytes(const std::string& path, const std::uint8_t* data, std::size_t size, std::string* detail) {
    const fileio::WriteResult r = fileio::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(data), size));
    // detail is written only on failure, and only when it is given.
    if (!r.ok() && detail) *detail = r.message;
    return r.ok();
}

}  // namespace

int WriteBatchRecord(BatchRcd& rec, const std::string& path, std::string* detail) {
    // Zeroed in rec too, before the image is made.
    rec.file_scratch = 0;
    const auto image = BatchRcdImage(rec);
    if (!saveBytes(path, image.data(), image.size(), detail)) return -1;
    // Only a successful write clears changed_since_save; changed_since_run is left as it is.
    rec.changed_since_save = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// BatchImage

BatchImage BatchImage::ForRelease(int release) {
    const std::size_t size = release >= 2 ? BatchReleaseSize(release) : 0;
    // Releases below 2 and unknown releases throw instead of making an image.
    if (size == 0) throw std::invalid_argument("no such release: " + std::to_string(release));
    BatchImage image(Buf(size, 0), 0);
    image.I16(0, BATCH_SIGNATURE).I16(2, BATCH_VERSION).I16(4, static_cast<std::int16_t>(release));
    return image;
}

BatchImage BatchImage::TextForm(const std::string& secondBlock) {
    Buf bytes(BATCH_TEXT_FORM_SIZE, 0);
    // The byte after the 6 stays zero, so the 7-byte tag that ReadBatchImage compares matches.
    std::memcpy(bytes.data(), "BGROVA", 6);                                // cp1252: the file's own ASCII signature
    std::memcpy(bytes.data() + BATCH_TEXT_BLOCK_SIZE, secondBlock.data(),  // cp1252: a block of the file's own bytes
                std::min(secondBlock.size(), BATCH_TEXT_BLOCK_SIZE - 1));
    // The base points past the two blocks, so offsets given later address the old record.
    return BatchImage(std::move(bytes), 2 * BATCH_TEXT_BLOCK_SIZE);
}

BatchImage BatchImage::FromRecord(const BatchRcd& rec) {
    const auto image = BatchRcdImage(rec);
    return BatchImage(Buf(image.begin(), image.end()), 0);
}

BatchImage BatchImage::FromBytes(std::vector<std::uint8_t> bytes) { return BatchImage(std::move(bytes), 0); }

std::uint8_t* BatchImage::at(std::size_t offset, std::size_t n) {
    // The bounds check adds base_, so offsets are relative to the base; past the end it throws
    // out_of_range.
    if (base_ + offset + n > bytes_.size()) throw std::out_of_range("offset past the image");
    return bytes_.data() + base_ + offset;
}

const std::uint8_t* BatchImage::at(std::size_t offset, std::size_t n) const {
    if (base_ + offset + n > bytes_.size()) throw std::out_of_range("offset past the image");
    return bytes_.data() + base_ + offset;
}

BatchImage& BatchImage::I16(std::size_t offset, std::int16_t value) {
    std::memcpy(at(offset, 2), &value, 2);
    return *this;
}

BatchImage& BatchImage::F32(std::size_t offset, float value) {
    std::memcpy(at(offset, 4), &value, 4);
    return *this;
}

BatchImage& BatchImage::U8(std::size_t offset, std::uint8_t value) {
    *at(offset, 1) = value;
    return *this;
}

BatchImage& BatchImage::Bytes(std::size_t offset, const void* data, std::size_t n) {
    std::memcpy(at(offset, n), data, n);
    return *this;
}

BatchImage& BatchImage::Text(std::size_t offset, const std::string& text, std::size_t width) {
    std::uint8_t* p = at(offset, width);
    // The field is zeroed over its whole width and at most width - 1 bytes are copied, so the text
    // is always terminated; width 0 checks the offset and writes nothing.
    std::memset(p, 0, width);
    // cp1252: texts already in the file's bytes (paths, the record's own fields)
    if (width > 0) std::memcpy(p, text.data(), std::min(text.size(), width - 1));
    return *this;
}

BatchImage& BatchImage::Range(std::size_t offset, std::int16_t used, std::int16_t start, std::int16_t end) {
    return I16(offset, used).I16(offset + 2, start).I16(offset + 4, end);
}

std::int16_t BatchImage::GetI16(std::size_t offset) const {
    std::int16_t v;
    std::memcpy(&v, at(offset, 2), 2);
    return v;
}

float BatchImage::GetF32(std::size_t offset) const {
    float v;
    std::memcpy(&v, at(offset, 4), 4);
    return v;
}

bool BatchImage::SetPaths(const std::string& own, const std::string& input, const std::string& output,
                          const std::string& error) {
    // All four paths are checked before any is written, so false leaves the image unchanged; each
    // needs room for its NUL.
    for (const std::string* p : {&own, &input, &output, &error})
        if (p->size() >= BATCH_PATH_SIZE || p->find('\0') != std::string::npos) return false;
    Text(offsetof(BatchRcd, own_path), own, BATCH_PATH_SIZE);
    Text(offsetof(BatchRcd, input_path), input, BATCH_PATH_SIZE);
    Text(offsetof(BatchRcd, output_path), output, BATCH_PATH_SIZE);
    Text(offsetof(BatchRcd, error_path), error, BATCH_PATH_SIZE);
    return true;
}

bool BatchImage::Save(const std::string& path, std::string* detail) const {
    // The whole buffer is written, blocks before the base included.
    return saveBytes(path, bytes_.data(), bytes_.size(), detail);
}
