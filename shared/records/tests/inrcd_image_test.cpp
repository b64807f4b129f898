// Reading, writing and validating the stand record image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "inrcd_image.h"
#include "record_fixtures.h"

namespace {

// Byte positions in the 65272-byte image. SP is the stride of one species entry, which starts at
// 51 + i*SP. ECON is where the economics block starts. AG is one 127-byte agent. STAND_AGENTS is
// where the first of the 16 stand agents starts.
constexpr size_t SP = 3653;
constexpr size_t ECON = 58852;
constexpr size_t AG = 127;
constexpr size_t STAND_AGENTS = 63116;

// Puts a 16-bit value at a byte position of the image. memcpy is used because positions such as
// 58499 are odd; the bytes are little-endian like the record.
void put16(std::vector<uint8_t>& image, size_t at, int16_t v) { std::memcpy(image.data() + at, &v, 2); }

// Compares the whole record byte for byte, so reserved and stale bytes count as well.
bool same_bytes(const InRcd& a, const InRcd& b) { return std::memcmp(&a, &b, sizeof(InRcd)) == 0; }

// A record filled with a pattern, to show that a refused read changes nothing.
std::unique_ptr<InRcd> sentinel_record() {
    auto rec = std::make_unique<InRcd>();
    std::memset(static_cast<void*>(rec.get()), 0x5C, sizeof(InRcd));
    return rec;
}

// For three noisy records, the image is exactly the record's 65272 bytes. Reading it into a
// sentinel gives back the same bytes, and encoding the result again gives the same image.
TEST(InrcdImage, RoundTripKeepsEveryByte) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        auto rec = noisy_record(seed);
        const std::vector<uint8_t> image = inrcd_to_image(*rec);
        ASSERT_EQ(image.size(), 65272u);
        EXPECT_EQ(std::memcmp(image.data(), rec.get(), image.size()), 0);

        auto back = sentinel_record();
        std::string why;
        ASSERT_TRUE(inrcd_from_image(image.data(), image.size(), *back, &why)) << why;
        EXPECT_TRUE(same_bytes(*rec, *back));
        EXPECT_EQ(inrcd_to_image(*back), image);
        // Reserved and stale bytes came through as they were.
        EXPECT_EQ(std::memcmp(back->reserved_62816, rec->reserved_62816, 88), 0);
        EXPECT_EQ(back->reserved_58585, rec->reserved_58585);
        EXPECT_EQ(std::memcmp(&back->species[7], &rec->species[7], sizeof(SPECIES_DESC)), 0);
    }
}

// Writing zeroes the 96 image bytes from ECON+556, where the identity, code and scd slots lie,
// while the record in memory keeps its values.
TEST(InrcdImage, OpaqueSlotsAreWrittenAndReadAsZero) {
    auto rec = noisy_record(7);
    for (int i = 0; i < 8; ++i) {
        rec->econ.identity_slots[i] = 0x10000000u + i;
        rec->econ.code_slots[i] = 0xDEADBEEFu;
        rec->econ.scd_slots[i] = 1;
    }
    const std::vector<uint8_t> image = inrcd_to_image(*rec);
    for (size_t at = ECON + 556; at < ECON + 652; ++at) ASSERT_EQ(image[at], 0) << at;
    EXPECT_EQ(+rec->econ.code_slots[3], 0xDEADBEEFu);  // the record itself is not changed

    // Slots that arrive non-zero (files from other writers) are cleared on reading.
    std::vector<uint8_t> dirty(reinterpret_cast<const uint8_t*>(rec.get()),
                               reinterpret_cast<const uint8_t*>(rec.get()) + sizeof(InRcd));
    auto back = std::make_unique<InRcd>();
    ASSERT_TRUE(inrcd_from_image(dirty.data(), dirty.size(), *back));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(+back->econ.identity_slots[i], 0u);
        EXPECT_EQ(+back->econ.code_slots[i], 0u);
        EXPECT_EQ(+back->econ.scd_slots[i], 0u);
    }
    // After reading, the record matches the written image byte for byte. Reading therefore clears
    // the same bytes that writing zeroes.
    EXPECT_EQ(std::memcmp(back.get(), image.data(), image.size()), 0);
}

// A named way to spoil one rule in a copy of a good image. reason_part is the text the refusal has
// to contain.
struct CorruptCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* reason_part;
};

TEST(InrcdImage, CorruptImagesAreRefusedAndLeaveTheRecordAlone) {
    // Each case breaks one rule. For example, the crop column at 63030 + 2*7 is index 7, which is
    // [1][2] with five per row. Child links start 112 bytes into an agent, so agent 15 with offset
    // 1 reaches position 16, past the end of the list.
    const std::vector<CorruptCase> cases = {
        {"signature", [](auto& im) { put16(im, 0, 18); }, "signature 18"},
        {"version", [](auto& im) { put16(im, 2, 4); }, "version is 4"},
        {"older release", [](auto& im) { put16(im, 4, 54); }, "release 54"},
        {"no species", [](auto& im) { put16(im, 58499, 0); }, "num_species is 0"},
        {"nine species", [](auto& im) { put16(im, 58499, 9); }, "num_species is 9"},
        {"econ copy count", [](auto& im) { put16(im, 58501, 9); }, "econ_num_species is 9"},
        {"reference species", [](auto& im) { put16(im, 58503, 8); }, "si_reference is 8"},
        {"fertiliser applications", [](auto& im) { put16(im, 63112, 6); }, "num_fert is 6"},
        {"negative application count", [](auto& im) { put16(im, 63112, -1); }, "num_fert is -1"},
        {"fertiliser types", [](auto& im) { put16(im, 63060, 6); }, "num_fert_types is 6"},
        {"crop trees", [](auto& im) { put16(im, 63028, 6); }, "num_crop_trees is 6"},
        {"crop column index", [](auto& im) { put16(im, 63030 + 2 * 7, 5); }, "crop_tree_columns[1][2] is 5"},
        {"custom columns", [](auto& im) { put16(im, 60614, 1025); }, "num_customcolumns is 1025"},
        {"stand agents", [](auto& im) { put16(im, 63114, 17); }, "num_oaf is 17"},
        {"species agents", [](auto& im) { put16(im, 51 + 2 * SP + 1584, 17); }, "species 2 num_oaf is 17"},
        {"econ copy agents", [](auto& im) { put16(im, 29275 + SP + 1584, 40); }, "econ_species 1 num_oaf is 40"},
        {"option count", [](auto& im) { put16(im, 51 + SP + 60, 6); }, "species 1 option count is 6"},
        {"response rows", [](auto& im) { put16(im, 51 + 472 + 2, 10); },
         "species 0 fertiliser response row count is 10"},
        {"agent steps", [](auto& im) { put16(im, STAND_AGENTS + 3 * AG + 26, 6); }, "stand agent 3 step count is 6"},
        {"economics species", [](auto& im) { put16(im, ECON + 686, 9); }, "econ.num_species is 9"},
        {"price species", [](auto& im) { put16(im, ECON + 684, 8); }, "econ.price_species is 8"},
        {"table number text", [](auto& im) { std::memset(im.data() + 8, 'A', 11); }, "table_number has no"},
        {"description text", [](auto& im) { std::memset(im.data() + 19, 'A', 31); }, "project_description has no"},
        {"species code", [](auto& im) { std::memset(im.data() + 51 + 2 * SP, 'F', 5); }, "species 2 code has no"},
        {"species name", [](auto& im) { std::memset(im.data() + 51 + SP + 3618, 'x', 30); },
         "species 1 Identity has no"},
        {"option value", [](auto& im) { std::memset(im.data() + 51 + 60 + 42 + 80 * 2, 'v', 40); },
         "species 0 option 2 value has no"},
        {"fertiliser type name", [](auto& im) { std::memset(im.data() + 63062 + 10, 'u', 10); },
         "fertiliser type name 1 has no"},
        {"other treatment", [](auto& im) { std::memset(im.data() + ECON + 456, 'o', 50); },
         "econ.other_treat_name has no"},
        {"agent name", [](auto& im) { std::memset(im.data() + STAND_AGENTS + 15 * AG, 'n', 25); },
         "stand agent 15 name has no"},
        {"child past the end", [](auto& im) { im[STAND_AGENTS + 15 * AG + 112] = 1; }, "leads to position 16, outside"},
        {"child before the start", [](auto& im) { im[STAND_AGENTS + 0 * AG + 112 + 4] = uint8_t(-1); },
         "leads to position -1, outside"},
        {"far child of a species agent", [](auto& im) { im[51 + SP + 1586 + 2 * AG + 112] = 100; },
         "species 1 agent 2 child link 0 (100)"},
        {"agents linked in a ring",
         [](auto& im) {
             // Agent 4 links forward to 5, and 5 links back to 4 through its second slot. Each
             // link is in range and leads to a different agent, yet together they form a ring.
             im[STAND_AGENTS + 4 * AG + 112] = 1;
             im[STAND_AGENTS + 5 * AG + 113] = uint8_t(-1);
         },
         "its own descendant"},
    };

    // The clean image has to be accepted first. Each refusal then comes from its one spoiled field
    // alone.
    const auto good = noisy_record(11);
    const std::vector<uint8_t> clean = inrcd_to_image(*good);
    {
        auto out = std::make_unique<InRcd>();
        ASSERT_TRUE(inrcd_from_image(clean.data(), clean.size(), *out));
    }
    // Each case spoils a fresh copy of the clean image. Its output is compared with an untouched
    // sentinel to show that nothing was written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = clean;
        c.spoil(image);
        auto out = sentinel_record();
        const auto before = sentinel_record();
        std::string why;
        EXPECT_FALSE(inrcd_from_image(image.data(), image.size(), *out, &why));
        EXPECT_NE(why.find(c.reason_part), std::string::npos) << why;
        EXPECT_TRUE(same_bytes(*out, *before));
    }
}

// Only exactly 65272 bytes are accepted. One byte short is refused with the size 65271 in the
// reason, and one byte extra or a null buffer is refused too.
TEST(InrcdImage, WrongSizeIsRefused) {
    const auto rec = minimal_record();
    std::vector<uint8_t> image = inrcd_to_image(*rec);
    auto out = sentinel_record();
    std::string why;
    EXPECT_FALSE(inrcd_from_image(image.data(), image.size() - 1, *out, &why));
    EXPECT_NE(why.find("65271"), std::string::npos) << why;
    image.push_back(0);
    EXPECT_FALSE(inrcd_from_image(image.data(), image.size(), *out, &why));
    EXPECT_FALSE(inrcd_from_image(nullptr, 65272, *out, &why));
    EXPECT_TRUE(same_bytes(*out, *sentinel_record()));
}

// Entries past num_species, num_oaf, num_fert_types or the option count are stale. They go
// unchecked even when broken and still come through a round trip byte for byte.
TEST(InrcdImage, EntriesBeyondTheirCountsAreNotChecked) {
    auto rec = noisy_record(5);
    rec->num_species = 2;
    rec->species[2].num_oaf = 999;  // stale species
    std::memset(rec->species[2].code, 'Z', 5);
    rec->num_oaf = 2;
    rec->oaf_agent[5].numEntries = 400;  // stale agent
    std::memset(rec->oaf_agent[5].name, 'q', 25);
    rec->num_fert_types = 1;
    std::memset(rec->fert_type_names[3], 't', 10);
    rec->species[0].options.count = 1;
    std::memset(rec->species[0].options.entries[4].value, 'w', 40);
    std::string why;
    EXPECT_TRUE(validate_inrcd(*rec, &why)) << why;

    const std::vector<uint8_t> image = inrcd_to_image(*rec);
    auto back = std::make_unique<InRcd>();
    ASSERT_TRUE(inrcd_from_image(image.data(), image.size(), *back, &why)) << why;
    EXPECT_TRUE(same_bytes(*rec, *back));
}

// Agent 0 links to agents 3 and 2, both past num_oaf = 1. A reached agent is then checked for its
// step count and for rings. Agent 3 linking to 2, a second child of 0, is a shared child and is
// accepted.
TEST(InrcdImage, ChildLinksMayReachAgentsBeyondTheCountButAreCheckedThere) {
    auto rec = minimal_record();
    rec->num_oaf = 1;
    rec->oaf_agent[0].childOffsets[0] = 3;  // composite whose child lies at 3, beyond the count
    rec->oaf_agent[0].childOffsets[1] = 2;
    std::string why;
    EXPECT_TRUE(validate_inrcd(*rec, &why)) << why;

    rec->oaf_agent[3].numEntries = 9;  // the reached child is in use through its parent
    EXPECT_FALSE(validate_inrcd(*rec, &why));
    EXPECT_NE(why.find("stand agent 3 step count is 9"), std::string::npos) << why;

    rec->oaf_agent[3].numEntries = 2;
    rec->oaf_agent[3].childOffsets[7] = -3;  // back to the parent: a ring
    EXPECT_FALSE(validate_inrcd(*rec, &why));
    EXPECT_NE(why.find("its own descendant"), std::string::npos) << why;

    rec->oaf_agent[3].childOffsets[7] = -1;  // to agent 2, also a child of 0: shared, not a ring
    EXPECT_TRUE(validate_inrcd(*rec, &why)) << why;
}

// Six unterminated fields, stale entries included, get a NUL in their last byte. The 11-byte table
// number keeps 10 characters and the 50-byte treatment name keeps 49. A second call finds nothing
// left to do.
TEST(InrcdImage, TerminatingTextsRepairsEveryTextField) {
    auto rec = minimal_record();
    std::memset(rec->table_number, 'A', sizeof rec->table_number);
    std::memset(rec->species[0].Identity, 'B', sizeof rec->species[0].Identity);
    std::memset(rec->econ_species[6].code, 'C', 5);  // stale entries too
    std::memset(rec->species[0].spec_oaf_agent[9].name, 'D', 25);
    std::memset(rec->econ.other_treat_name, 'E', 50);
    rec->species[0].options.count = 5;
    std::memset(rec->species[0].options.entries[4].value, 'F', 40);
    std::string why;
    EXPECT_FALSE(validate_inrcd(*rec, &why));

    EXPECT_EQ(terminate_inrcd_texts(*rec), 6);
    EXPECT_TRUE(validate_inrcd(*rec, &why)) << why;
    EXPECT_EQ(std::string(rec->table_number), std::string(10, 'A'));
    EXPECT_EQ(std::strlen(rec->econ.other_treat_name), 49u);
    EXPECT_EQ(terminate_inrcd_texts(*rec), 0);
}

// Each test gets a temporary directory named from the process id and the test name. Parallel runs
// cannot then share files, and the directory is removed afterwards.
class InrcdFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("records_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(InrcdFile, AFileHoldingTheImageReadsBack) {
    const auto path = dir_ / "stand.grv";
    const auto rec = noisy_record(22);
    {
        const std::vector<uint8_t> image = inrcd_to_image(*rec);
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    std::string why;
    auto back = sentinel_record();
    ASSERT_TRUE(read_inrcd_file(path, *back, &why)) << why;
    EXPECT_TRUE(same_bytes(*back, *rec));
}

// Each failure names the file. A short file reports its size, and an invalid record reports the
// broken rule as well. The sentinel stays unchanged through all three failures.
TEST_F(InrcdFile, BadFilesAreRefusedWithThePath) {
    auto out = sentinel_record();
    std::string why;
    EXPECT_FALSE(read_inrcd_file(dir_ / "missing.grv", *out, &why));
    EXPECT_NE(why.find("missing.grv"), std::string::npos) << why;

    const auto short_path = dir_ / "short.grv";
    {
        std::ofstream f(short_path, std::ios::binary);
        f << std::string(65246, '\0');
    }
    EXPECT_FALSE(read_inrcd_file(short_path, *out, &why));
    EXPECT_NE(why.find("65246 bytes"), std::string::npos) << why;

    const auto corrupt_path = dir_ / "corrupt.grv";
    auto rec = minimal_record();
    // Seven applications is more than validation accepts, so the file has the right size and still
    // fails.
    rec->num_fert = 7;
    {
        std::ofstream f(corrupt_path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(rec.get()), sizeof(InRcd));
    }
    EXPECT_FALSE(read_inrcd_file(corrupt_path, *out, &why));
    EXPECT_NE(why.find("corrupt.grv"), std::string::npos) << why;
    EXPECT_NE(why.find("num_fert is 7"), std::string::npos) << why;
    EXPECT_TRUE(same_bytes(*out, *sentinel_record()));
}

}  // namespace
