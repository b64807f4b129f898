// The settings record's defaults and the default coefficient tables.
#include <gtest/gtest.h>

#include <cstring>

#include "batch_file.h"
#include "batch_record.h"

namespace {

// Reads a 16-bit signed value at any byte offset, aligned or not (8173 is odd), in the host's byte
// order; memcpy avoids an unaligned pointer read.
std::int16_t i16At(const std::array<std::uint8_t, BATCH_RECORD_SIZE>& img, std::size_t off) {
    std::int16_t v;
    std::memcpy(&v, img.data() + off, 2);
    return v;
}

// Reads a 4-byte float at a byte offset in the host's byte order, the same way i16At reads a
// 16-bit value.
float f32At(const std::array<std::uint8_t, BATCH_RECORD_SIZE>& img, std::size_t off) {
    float v;
    std::memcpy(&v, img.data() + off, 4);
    return v;
}

// Checks the three consecutive 16-bit values at off, off + 2 and off + 4 as used, start and end;
// each message names the offset, so a failure inside the loop below shows which range it was.
void expectRange(const std::array<std::uint8_t, BATCH_RECORD_SIZE>& img, std::size_t off, int used, int start,
                 int end) {
    EXPECT_EQ(i16At(img, off), used) << "range at " << off;
    EXPECT_EQ(i16At(img, off + 2), start) << "range at " << off;
    EXPECT_EQ(i16At(img, off + 4), end) << "range at " << off;
}

}  // namespace

// The defaults checked in the file image at their byte offsets.
TEST(BatchRecord, DefaultsAtTheirOffsets) {
    // Checks the serialized image at raw byte offsets, so any change to the record's layout fails
    // here even when the field values stay right.
    const auto img = BatchRcdImage(MakeDefaultBatchRcd());
    EXPECT_EQ(i16At(img, 0), 17);
    EXPECT_EQ(i16At(img, 2), 2);
    EXPECT_EQ(i16At(img, 4), 19);
    EXPECT_EQ(i16At(img, 1056), 0);
    expectRange(img, 1058, 0, -1, -1);
    // Steps of 6 from 1448 while below 1604 cover 26 ranges, the last at 1598.
    for (std::size_t off = 1448; off < 1604; off += 6) expectRange(img, off, 0, -1, -1);
    expectRange(img, 1606, 0, -1, -1);
    expectRange(img, 1612, 0, -1, -1);
    expectRange(img, 1620, 0, -1, -1);
    EXPECT_EQ(i16At(img, 1604), 1);  // VRAF_EDGE_TPYE Formula
    EXPECT_EQ(i16At(img, 1618), 0);  // VRAF_CC_TPYE
    EXPECT_EQ(i16At(img, 1626), 1);  // site_index_given
    EXPECT_EQ(i16At(img, 1628), 0);  // Standard BatchGROVA
    EXPECT_EQ(i16At(img, 1630), 1);  // error file on
    EXPECT_EQ(i16At(img, 1634), 0);  // output not chosen
    // The casts let the expected values be written as raw 16-bit patterns: 0xFFFF is -1 and 0xFFFD
    // is -3 as signed values.
    EXPECT_EQ(static_cast<std::uint16_t>(i16At(img, 1638)), 0xFFFF);
    EXPECT_EQ(static_cast<std::uint16_t>(i16At(img, 1640)), 0xFFFD);
    EXPECT_EQ(static_cast<std::uint16_t>(i16At(img, 1642)), 0xFFFD);
    EXPECT_EQ(i16At(img, 1646), -1);
    EXPECT_EQ(i16At(img, 1648), -1);
    EXPECT_EQ(i16At(img, 6110), 4);
    EXPECT_EQ(i16At(img, 6112), 0);
    EXPECT_EQ(i16At(img, 6114), 51);
    EXPECT_EQ(i16At(img, 6116), 18);
    EXPECT_EQ(i16At(img, 6118), 1);
    EXPECT_EQ(f32At(img, 8160), 0.0f);
    EXPECT_EQ(f32At(img, 8164), 350.0f);
    EXPECT_EQ(f32At(img, 8168), 10.0f);
    EXPECT_EQ(img[288], 0);
    EXPECT_EQ(img[544], 0);
    EXPECT_EQ(i16At(img, 8173), 0);
    EXPECT_EQ(std::memcmp(img.data() + 12175, "SW ", 3), 0);
}

// Entries 1 to 5 of the per-species groups are reset; 6 to 8 keep what they
// held, as does everything the defaults do not name.
TEST(BatchRecord, DefaultsLeaveSpeciesEntriesSixToEightAlone) {
    BatchRcd rec;
    // Filling every byte with 0x5A before InitBatchRcd runs makes any 16-bit field it leaves alone
    // read 0x5A5A, which tells an untouched field apart from one set to 0 or -1.
    std::memset(&rec, 0x5A, sizeof rec);
    InitBatchRcd(rec);
    const ColumnRange* groups[] = {rec.SPECIES,  rec.HEIGHT,    rec.SITE_INDEX,         rec.SPECCOMP,
                                   rec.STOCK_HT, rec.GW_EXGAIN, rec.reserved_group1352, rec.reserved_group1400};
    for (const ColumnRange* g : groups) {
        // Entries 0 to 4 (the first five) must hold the cleared range 0, -1, -1.
        for (int i = 0; i < 5; ++i) {
            const ColumnRange r = g[i];
            EXPECT_EQ(r.used, 0);
            EXPECT_EQ(r.start, -1);
            EXPECT_EQ(r.end, -1);
        }
        // Entries 5 to 7 must still hold the fill pattern.
        for (int i = 5; i < 8; ++i) {
            const ColumnRange r = g[i];
            EXPECT_EQ(r.used, 0x5A5A);
        }
    }
    const std::int16_t runOk = rec.run_ok;
    EXPECT_EQ(runOk, 0x5A5A);
    EXPECT_EQ(rec.error_path[0], 0x5A);
    EXPECT_EQ(rec.table_range_given, 0x5A);
}

TEST(BatchRecord, DefaultCoefficientTables) {
    const BatchCoefDefaults& d = DefaultBatchCoefs();
    // Snag rows: SW ... CWI, then an empty row.
    const char* snagOrder[] = {"SW ", "DR ", "SS ", "PLI", "CWC", "FDC", "FDI", "HWC", "HWI",
                               "PW ", "PY ", "LW ", "SE ", "BL ", "BA ", "HM ", "CWI"};
    const char* cwdOrder[] = {"SW ", "DR ", "SS ", "PLI", "CWC", "FDC", "FDI", "HWC", "HWI",
                              "PW ", "PY ", "LW ", "BA ", "HM ", "SE ", "BL ", "CWI"};
    // Checks 17 named rows; the two orders differ only at positions 12 to 15.
    for (int i = 0; i < 17; ++i) {
        EXPECT_STREQ(d.snag[i].code, snagOrder[i]) << i;
        EXPECT_STREQ(d.cwd[i].code, cwdOrder[i]) << i;
    }
    // Index 3 is PLI and index 5 is FDC in the snag order above.
    const float pli0 = d.snag[3].coef[0], pli2 = d.snag[3].coef[2], fdc1 = d.snag[5].coef[1];
    EXPECT_FLOAT_EQ(pli0, 0.662f);
    EXPECT_FLOAT_EQ(pli2, -0.074f);
    EXPECT_FLOAT_EQ(fdc1, 0.132f);
    // The decay table's own order: row 12 is BA (0.01), row 14 SE (0.02).
    const float ba = d.cwd[12].rate, se = d.cwd[14].rate, pli = d.cwd[3].rate;
    EXPECT_FLOAT_EQ(ba, 0.01f);
    EXPECT_FLOAT_EQ(se, 0.02f);
    EXPECT_FLOAT_EQ(pli, 0.04f);
    // Row 17 of each table must be zero: the first 21 bytes of the snag row and the first 9 of the
    // decay row.
    const std::uint8_t zeros[21] = {};
    EXPECT_EQ(std::memcmp(&d.snag[17], zeros, 21), 0);
    EXPECT_EQ(std::memcmp(&d.cwd[17], zeros, 9), 0);
}
