// Project files: the current release byte for byte, the older releases this
// program converts, the refused ones, and saving.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "convert.h"
#include "inrcd_image.h"
#include "projectfile.h"
#include "standsim_adjust.h"
#include "vexlor.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("projectfile_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static void Save(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

void SetCode(char (&field)[5], const char* code) {
    std::memset(field, 0, 5);
    std::memcpy(field, code, std::min<size_t>(std::strlen(code), 4));
}

void SetText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// The record every open starts from: the start-up defaults.
std::unique_ptr<InRcd> StartRecord() {
    auto r = std::make_unique<InRcd>();
    r->signature = 17;
    r->version = 3;
    r->release = 55;
    r->num_species = 1;
    SetCode(r->species[0].code, "PLI ");
    SetCode(r->species[0].SCd, "PLI ");
    for (int i = 0; i < NUM_SITE_CURVE_DEFAULTS; ++i) r->site_curve_defaults[i].DLL_Index = static_cast<int16_t>(i);
    r->vraf_calctype = 7;
    r->vraf_clumpsize = 123.5f;
    r->vraf_clumpshape = -3;
    r->vraf_dispsize = 11.0f;
    r->vraf_aggsize = 12.0f;
    r->vraf_regr_combo = 13.0f;
    r->vraf_calcba_method = 2;
    r->vraf_basal_area = 31.25f;
    r->linear_rows = 1;
    return r;
}

// A stand with two species and values in every part of the record,
// including stale entries and reserved bytes, in the state a read leaves it.
std::unique_ptr<InRcd> SampleStand() {
    auto r = StartRecord();
    r->num_species = 2;
    r->econ_num_species = 2;
    SetText(r->table_number, sizeof r->table_number, "TBL-0042");
    SetText(r->project_description, sizeof r->project_description, "North block, 1994 plantation");
    r->regen_type = 'P';
    const char* codes[2] = {"FDC ", "SW  "};
    for (int i = 0; i < 2; ++i) {
        for (SPECIES_DESC* sp : {&r->species[i], &r->econ_species[i]}) {
            SetCode(sp->code, codes[i]);
            SetCode(sp->SCd, codes[i]);
            sp->comp = i == 0 ? 60.0f : 40.0f;
            sp->site_index = 28.5f - static_cast<float>(i);
            sp->gw_selection_age = GetDefaultSelectionAge(codes[i]);
            sp->gw_rotation_age = GetDefaultRotationAge(codes[i]);
            sp->si_age = 50.0f;
            sp->stock_height = 1.3f;
            sp->velmora_fert = 1;
            sp->fert_response[0].num_rows = 2;
            sp->fert_response[0].set_age(1, 300.0f);
            sp->fert_response[0].set_increase(1, 12.0f);
            SetText(sp->Identity, sizeof sp->Identity, i == 0 ? "Douglas-fir (coast)" : "white spruce");
            sp->regen = 'P';
            sp->regen_delay = 2.0f;
            InitSpecOAFAgent(sp, 0);
        }
    }
    // Stale species entries keep whatever bytes they hold.
    std::memset(static_cast<void*>(&r->species[5]), 0xAB, sizeof(SPECIES_DESC));
    r->Est = 1600.0f;
    r->delay = 2.0f;
    r->range_from = 0.0f;
    r->range_to = 200.0f;
    r->range_step = 20.0f;
    std::memcpy(r->util_flags, "NNYYNNNN", 8);
    r->num_fert = 1;
    r->fert[0].Fert_Start = 30.0f;
    r->fert[0].fert_end = 40.0f;
    r->fert[0].fert_effect = 80.0f;
    r->AnalysisFlags = ANALYSIS_ECONOMICS | ANALYSIS_STAND_DESCRIPTION;
    r->econ.discount_rate = 4.0f;
    r->econ.num_species = 2;
    r->geo.region = 3;
    r->geo.district = 2;
    r->geo.slope = 10.0f;
    r->num_customcolumns = 3;
    r->custom_columns[0] = 5;
    r->custom_columns[1] = 21;
    r->custom_columns[2] = 60;
    for (int i = 0; i < NUM_SITE_CURVE_DEFAULTS; ++i) {
        r->site_curve_defaults[i].index[0] = static_cast<int16_t>(100 + i);
        r->site_curve_defaults[i].index[1] = static_cast<int16_t>(200 + i);
    }
    for (int i = 0; i < 88; ++i) r->reserved_62816[i] = static_cast<uint8_t>(i + 1);
    std::memset(r->harvest_row_flags, 'N', NUM_HARVEST_ROW_FLAGS);
    r->harvest_row_flags[2] = 'Y';
    InitOAFAgents(r.get(), 0);
    r->decay = 1;
    r->breakage = 1;
    r->vraf = 1;
    r->vraf_percent = 40.0f;
    r->vraf_edge = 1000.0f;
    r->vraf_height = 30.0f;
    r->startup_flag_init = 1;
    r->startup_density_init = 1200.0f;
    r->startup_ba_init = 25.0f;
    return r;
}

Bytes Image(const InRcd& r) { return inrcd_to_image(r); }

void PutWord(Bytes& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); }

// First differing offset of two images, or -1.
long FirstDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return -2;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

}  // namespace

TEST_F(ProjectFileTest, CurrentReleaseRoundTripsByteForByte) {
    auto stand = SampleStand();
    const std::string path = Path("stand.grv");
    ASSERT_TRUE(WriteProjectFile(path.c_str(), stand.get()));
    const Bytes file = Load(path);
    ASSERT_EQ(file.size(), INRCD_SIZE);
    EXPECT_EQ(FirstDifference(file, Image(*stand)), -1);

    auto opened = StartRecord();
    ProjectReadReport report;
    EXPECT_EQ(ReadProjectFile(path.c_str(), opened.get(), nullptr, nullptr, &report), 0) << report.detail;
    EXPECT_FALSE(report.curveDefaultsReset);
    const std::string again = Path("again.grv");
    ASSERT_TRUE(WriteProjectFile(again.c_str(), opened.get()));
    EXPECT_EQ(FirstDifference(Load(again), file), -1);
}

TEST_F(ProjectFileTest, ReadingResetsWhatTheProgramOwns) {
    auto stand = SampleStand();
    stand->species[0].gw_selection_age = 3.0f;
    stand->species[1].gw_rotation_age = 999.0f;
    stand->AnalysisFlags = 0;
    stand->linear_rows = 0;
    for (int i = 0; i < NUM_SITE_CURVE_DEFAULTS; ++i) stand->site_curve_defaults[i].DLL_Index = 77;
    Bytes image = Image(*stand);
    const std::string path = Path("stand.grv");
    Save(path, image);

    auto opened = StartRecord();
    ASSERT_EQ(ReadProjectFile(path.c_str(), opened.get(), nullptr), 0);
    EXPECT_EQ(+opened->species[0].gw_selection_age, 12.0f);  // FDC
    EXPECT_EQ(+opened->species[1].gw_rotation_age, 80.0f);   // SW
    EXPECT_EQ(+opened->AnalysisFlags, ANALYSIS_STAND_DESCRIPTION);
    EXPECT_EQ(+opened->linear_rows, 1);
    EXPECT_EQ(+opened->site_curve_defaults[4].DLL_Index, 4);
    EXPECT_EQ(+opened->site_curve_defaults[4].index[0], 104);
}

// Release 53: the first 65,246 bytes of the current record.
TEST_F(ProjectFileTest, Release53KeepsTheRecordsVariableRetentionForm) {
    auto stand = SampleStand();
    Bytes image = Image(*stand);
    image.resize(grvconvert::kRelease53Size);
    PutWord(image, 4, 53);
    // Run-time slots of the economics block hold addresses in old files.
    std::memset(&image[offsetof(InRcd, econ) + offsetof(EconomicSpecs, identity_slots)], 0x5A, 96);
    const std::string path = Path("r53.grv");
    Save(path, image);

    auto opened = StartRecord();
    ProjectReadReport report;
    ASSERT_EQ(ReadProjectFile(path.c_str(), opened.get(), nullptr, nullptr, &report), PROJECT_CONVERTED)
        << report.detail;
    auto expected = SampleStand();
    expected->release = 53;
    terminate_inrcd_texts(*expected);  // converted records get every text ended, stale ones too
    EXPECT_EQ(FirstDifference(Image(*opened), Image(*expected)), -1);
    EXPECT_EQ(+opened->vraf_calctype, 7);
    EXPECT_EQ(+opened->econ.identity_slots[0], 0u);
    EXPECT_EQ(+opened->econ.scd_slots[7], 0u);
    EXPECT_EQ(+opened->vraf_basal_area, 31.25f);
}

// Release 50: no site-curve entries 17 and 18, no reserved block, no start-up
// values and no variable-retention form.
TEST_F(ProjectFileTest, Release50GainsTheInsertedBlockAsZeros) {
    auto stand = SampleStand();
    const Bytes current = Image(*stand);
    Bytes r50(current.begin(), current.begin() + 62800);
    r50.insert(r50.end(), current.begin() + 62904, current.begin() + 65218);
    ASSERT_EQ(r50.size(), grvconvert::kRelease50Size);
    PutWord(r50, 4, 50);
    const std::string path = Path("r50.grv");
    Save(path, r50);

    auto opened = StartRecord();
    ASSERT_EQ(ReadProjectFile(path.c_str(), opened.get(), nullptr), PROJECT_CONVERTED);
    auto expected = SampleStand();
    expected->release = 50;
    for (int i = 17; i < 19; ++i) expected->site_curve_defaults[i] = vexlor_default{static_cast<int16_t>(i), {0, 0, 0}};
    std::memset(expected->reserved_62816, 0, sizeof expected->reserved_62816);
    expected->startup_flag_init = 0;
    expected->startup_density_init = 0.0f;
    expected->startup_ba_init = 0.0f;
    terminate_inrcd_texts(*expected);
    EXPECT_EQ(FirstDifference(Image(*opened), Image(*expected)), -1);
}

namespace {

grvconvert::OldOafEntry OldEntry(const char* name, int intensity, bool byHeight, bool toMort, bool volOnly,
                                 std::initializer_list<OafResponse> steps, int declared = -1) {
    grvconvert::OldOafEntry e;
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.name, name, std::min(std::strlen(name), sizeof e.name));  // 25 characters: no NUL
    e.by_height = byHeight;
    e.to_mortality = toMort;
    e.volume_only = volOnly;
    e.intensity = static_cast<uint16_t>(intensity);
    int n = 0;
    for (const OafResponse& s : steps) e.steps[n++] = s;
    e.num_steps = static_cast<uint16_t>(declared < 0 ? n : declared);
    return e;
}

Oaf Agent(const char* name, uint32_t flags, std::initializer_list<OafResponse> steps) {
    Oaf a;
    EXPECT_EQ(a.Name(appkit::cp1252FromFile(name)), "");
    a.flags = flags;
    int n = 0;
    for (const OafResponse& s : steps) a.entries[n++] = s;
    a.numEntries = static_cast<uint16_t>(n);
    return a;
}

OafResponse S(float x, float f) { return OafResponse{x, {f, f, f}}; }
OafResponse S(float x, float l, float m, float h) { return OafResponse{x, {l, m, h}}; }

Oaf SpeciesExample1() { return Agent("EXAMPLE 1", OAF_TO_MORTALITY, {S(0, 1), S(100, 0.95f), S(300, 0.85f)}); }

// Fills a list and returns its count (stored by the caller: the counts are
// packed fields).
int16_t SetList(Oaf* list, std::initializer_list<Oaf> agents) {
    for (int i = 0; i < MAX_OAF_AGENTS; ++i) list[i] = Oaf();
    int n = 0;
    for (const Oaf& a : agents) list[n++] = a;
    return static_cast<int16_t>(n);
}

// The stand the release-49 and release-48 fixtures hold: species 2 is "FDI ".
std::unique_ptr<InRcd> OldStand() {
    auto r = SampleStand();
    std::memset(static_cast<void*>(&r->species[5]), 0, sizeof(SPECIES_DESC));
    SetCode(r->species[1].code, "FDI ");
    SetCode(r->species[1].SCd, "FDI ");
    SetCode(r->econ_species[1].code, "FDI ");
    SetCode(r->econ_species[1].SCd, "FDI ");
    r->species[1].gw_selection_age = GetDefaultSelectionAge("FDI ");
    r->species[1].gw_rotation_age = GetDefaultRotationAge("FDI ");
    return r;
}

grvconvert::OldOafEntry RootRot() {
    return OldEntry("Root rot", 2, true, true, false, {S(5, 0.9f), S(15, 0.8f, 0.7f, 0.6f), S(25, 0.5f)});
}

// The release-49 file of OldStand(): old agent entries, site-curve entry 16
// present, the current record's release-50 stand part.
std::unique_ptr<grvconvert::Release49> Release49Of(const InRcd& stand) {
    auto f = std::make_unique<grvconvert::Release49>();
    std::memset(static_cast<void*>(f.get()), 0, sizeof *f);
    Bytes img = Image(stand);
    PutWord(img, 4, 49);
    std::memcpy(f->header, img.data(), 51);
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 8; ++i) {
            grvconvert::Species49& sp = block == 0 ? f->species[i] : f->econ_species[i];
            const size_t at = (block == 0 ? offsetof(InRcd, species) : offsetof(InRcd, econ_species)) +
                              i * sizeof(SPECIES_DESC);
            std::memcpy(sp.head, img.data() + at, sizeof sp.head);
            std::memcpy(sp.Identity, img.data() + at + offsetof(SPECIES_DESC, Identity), 35);
            int16_t count = 0;
            if (i == 0) {
                sp.agents[0] = RootRot();
                count = 1;
            } else if (i == 1) {
                sp.agents[0] = OldEntry("ALDER", 2, false, true, false, {S(69, 1), S(94, 0)});
                sp.agents[1] = OldEntry("Armillaria", 0, false, false, false, {S(10, 0.9f), S(20, 0.8f)});
                count = 2;
            }
            std::memcpy(sp.head + offsetof(SPECIES_DESC, num_oaf), &count, 2);
        }
    }
    std::memcpy(f->stand, img.data() + 58499, 62800 - 58499);
    std::memcpy(f->stand + (62800 - 58499), img.data() + 62904, 63116 - 62904);
    const int16_t standCount = 2;
    std::memcpy(f->stand + grvconvert::kStand49Size - 2, &standCount, 2);
    f->oaf[0] = OldEntry("ABCDEFGHIJKLMNOPQRSTUVWXY", 1, false, false, true,
                         {S(1, 0.99f), S(2, 0.98f), S(3, 0.97f), S(4, 0.96f), S(5, 0.95f)}, 6);
    f->oaf[1] = OldEntry("Armillaria - Vol", 3, false, true, true, {S(20, 0.9f)});
    std::memcpy(f->tail, img.data() + 65148, 70);
    return f;
}

// What the release-49 file opens into.
std::unique_ptr<InRcd> Expected49(int release) {
    auto e = OldStand();
    e->release = static_cast<int16_t>(release);
    for (int i = 17; i < 19; ++i) e->site_curve_defaults[i] = vexlor_default{static_cast<int16_t>(i), {0, 0, 0}};
    std::memset(e->reserved_62816, 0, sizeof e->reserved_62816);
    e->startup_flag_init = 0;
    e->startup_density_init = 0.0f;
    e->startup_ba_init = 0.0f;
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 8; ++i) {
            SPECIES_DESC& sp = block == 0 ? e->species[i] : e->econ_species[i];
            if (i == 0) {
                sp.num_oaf = SetList(sp.spec_oaf_agent, {Agent("Root rot", 2 | OAF_BY_HEIGHT | OAF_TO_MORTALITY,
                                                               {S(5, 0.9f), S(15, 0.8f, 0.7f, 0.6f), S(25, 0.5f)}),
                                                         SpeciesExample1()});
            } else if (i == 1) {
                // "ALDER" goes (not a "DR" species); the plain "Armillaria"
                // of the file becomes the composite of the two added agents.
                Oaf composite = Agent("Armillaria", 0, {S(10, 0.9f), S(20, 0.8f)});
                composite.childOffsets[0] = 2;
                composite.childOffsets[1] = 3;
                sp.num_oaf = SetList(
                    sp.spec_oaf_agent,
                    {composite, SpeciesExample1(),
                     Agent("Armillaria - Vol", OAF_VOLUME_ONLY | OAF_TO_MORTALITY | OAF_HIDDEN,
                           {S(20, 0.95f, 0.94f, 0.93f), S(50, 0.93f, 0.90f, 0.88f), S(80, 0.89f, 0.89f, 0.91f),
                            S(100, 0.88f, 0.90f, 0.93f)}),
                     Agent("Armillaria - Mort", OAF_TO_MORTALITY | OAF_HIDDEN,
                           {S(20, 0.94f, 0.91f, 0.85f), S(50, 0.90f, 0.80f, 0.70f), S(80, 0.85f, 0.70f, 0.55f),
                            S(100, 0.80f, 0.60f, 0.40f), S(300, 0.50f, 0.20f, 0.05f)})});
            } else {
                sp.num_oaf = SetList(sp.spec_oaf_agent, {SpeciesExample1()});
            }
        }
    }
    e->num_oaf = SetList(e->oaf_agent, {Agent("ABCDEFGHIJKLMNOPQRSTUVWX", 1 | OAF_VOLUME_ONLY,
                                              {S(1, 0.99f), S(2, 0.98f), S(3, 0.97f), S(4, 0.96f), S(5, 0.95f)}),
                                        Agent("EXAMPLE 1", 0, {S(0, 0.85f)}),
                                        Agent("EXAMPLE 2", OAF_TO_MORTALITY, {S(0, 1), S(100, 0.95f), S(300, 0.85f)})});
    return e;
}

Bytes BytesOf(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return Bytes(b, b + n);
}

// The release-48 form of a release-49 file: no species regeneration, no
// site-curve entry 16, no variable-retention values.
std::unique_ptr<grvconvert::Release48> Release48Of(const grvconvert::Release49& f49) {
    auto f = std::make_unique<grvconvert::Release48>();
    std::memset(static_cast<void*>(f.get()), 0, sizeof *f);
    std::memcpy(f->header, f49.header, 51);
    const int16_t release = 48;
    std::memcpy(f->header + 4, &release, 2);
    for (int i = 0; i < 8; ++i) {
        std::memcpy(static_cast<void*>(&f->species[i]), &f49.species[i], sizeof(grvconvert::Species48));
        std::memcpy(static_cast<void*>(&f->econ_species[i]), &f49.econ_species[i], sizeof(grvconvert::Species48));
    }
    std::memcpy(f->stand, f49.stand, grvconvert::kSiteCurve16InStand);
    std::memcpy(f->stand + grvconvert::kSiteCurve16InStand, f49.stand + grvconvert::kSiteCurve16InStand + 8,
                grvconvert::kStand48Size - grvconvert::kSiteCurve16InStand);
    std::memcpy(f->oaf, f49.oaf, sizeof f->oaf);
    std::memcpy(f->tail, f49.tail, sizeof f->tail);
    return f;
}

}  // namespace

TEST_F(ProjectFileTest, Release49OpensIntoTheExpectedRecord) {
    auto f = Release49Of(*OldStand());
    const std::string path = Path("r49.grv");
    Save(path, BytesOf(f.get(), sizeof *f));

    auto opened = StartRecord();
    ProjectReadReport report;
    ASSERT_EQ(ReadProjectFile(path.c_str(), opened.get(), nullptr, nullptr, &report), PROJECT_CONVERTED)
        << report.detail;
    auto expected = Expected49(49);
    const Bytes got = Image(*opened), want = Image(*expected);
    EXPECT_EQ(FirstDifference(got, want), -1);
    // Spot checks by field.
    EXPECT_EQ(std::string(opened->oaf_agent[0].name), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(+opened->oaf_agent[0].numEntries, 5);
    EXPECT_EQ(+opened->num_oaf, 3);
    EXPECT_EQ(+opened->species[1].num_oaf, 4);
    EXPECT_EQ(opened->species[1].spec_oaf_agent[0].NumChildren(), 2);
    EXPECT_EQ(std::string(opened->species[0].Identity), "Douglas-fir (coast)");
}

TEST_F(ProjectFileTest, Release48TakesTheStandsRegenerationAndDelay) {
    auto stand = OldStand();
    stand->regen_type = 'N';
    stand->delay = 5.0f;
    auto f49 = Release49Of(*stand);
    // A release-49 program would have held entry 16 and the retention values.
    auto f48 = Release48Of(*f49);
    const std::string path = Path("r48.grv");
    Save(path, BytesOf(f48.get(), sizeof *f48));

    auto opened = StartRecord();
    ProjectReadReport report;
    ASSERT_EQ(ReadProjectFile(path.c_str(), opened.get(), nullptr, nullptr, &report), PROJECT_CONVERTED)
        << report.detail;
    auto expected = Expected49(48);
    expected->regen_type = 'N';
    expected->delay = 5.0f;
    for (int i = 0; i < 8; ++i) {
        expected->species[i].regen = expected->econ_species[i].regen = 'N';
        expected->species[i].regen_delay = expected->econ_species[i].regen_delay = 5.0f;
    }
    expected->site_curve_defaults[16] = vexlor_default{16, {0, 0, 0}};
    expected->vraf = 0;
    expected->vraf_percent = expected->vraf_edge = expected->vraf_height = 0.0f;
    EXPECT_EQ(FirstDifference(Image(*opened), Image(*expected)), -1);
    EXPECT_EQ(opened->species[0].regen, 'N');
    EXPECT_EQ(+opened->species[7].regen_delay, 5.0f);
}

namespace {

struct RefusedCase {
    const char* what;
    Bytes bytes;
    uint16_t flags;
    const char* detail;  // part of the reason
    bool curveMessage;
};

Bytes CurrentWith(int16_t signature, int16_t version, int16_t release, size_t size = INRCD_SIZE) {
    Bytes b = Image(*SampleStand());
    PutWord(b, 0, signature);
    PutWord(b, 2, version);
    PutWord(b, 4, release);
    b.resize(size);
    return b;
}

}  // namespace

TEST_F(ProjectFileTest, RefusedFilesLeaveTheRecordUntouched) {
    Bytes manySpecies = CurrentWith(17, 3, 55);
    PutWord(manySpecies, offsetof(InRcd, num_species), 9);
    Bytes openText = CurrentWith(17, 3, 55);
    std::memset(&openText[offsetof(InRcd, project_description)], 'x', 31);
    Bytes farChild = CurrentWith(17, 3, 55);
    farChild[offsetof(InRcd, oaf_agent) + offsetof(Oaf, childOffsets)] = 40;
    auto f49 = Release49Of(*OldStand());
    Bytes r49 = BytesOf(f49.get(), sizeof *f49);
    Bytes r49ManyAgents = r49;
    PutWord(r49ManyAgents, offsetof(grvconvert::Release49, stand) + grvconvert::kStand49Size - 2, 9);
    Bytes r49ShortSpecies = r49;
    PutWord(r49ShortSpecies, offsetof(grvconvert::Release49, species) + offsetof(SPECIES_DESC, num_oaf), 12);

    const std::vector<RefusedCase> cases = {
        {"header cut short", Bytes{17, 0, 3}, PROJECT_NOT_PROJECT, "too short", false},
        {"signature", CurrentWith(18, 3, 55), PROJECT_NOT_PROJECT, "signature 18", false},
        {"version 0", CurrentWith(17, 0, 55), PROJECT_NOT_PROJECT, "version 0", false},
        {"version 4", CurrentWith(17, 4, 55), PROJECT_NOT_PROJECT, "version 4", false},
        {"release 17", CurrentWith(17, 3, 17, 5000), PROJECT_NOT_PROJECT, "release 17 files cannot", true},
        {"release 18", CurrentWith(17, 3, 18, 6000), PROJECT_NOT_PROJECT, "not a project file release", true},
        {"release 3", CurrentWith(17, 3, 3, 2000), PROJECT_NOT_PROJECT, "not a project file release", true},
        {"release -1", CurrentWith(17, 3, -1), PROJECT_NOT_PROJECT, "not a project file release", true},
        {"release 56", CurrentWith(17, 3, 56), PROJECT_NOT_PROJECT, "not a project file release", false},
        {"release 4", CurrentWith(17, 3, 4, 2298), PROJECT_NOT_PROJECT, "layout is not held", true},
        {"release 13", CurrentWith(17, 3, 13, 5343), PROJECT_NOT_PROJECT, "layout is not held", true},
        {"release 25", CurrentWith(17, 3, 25, 6078), PROJECT_NOT_PROJECT, "layout is not held", true},
        {"release 26", CurrentWith(17, 3, 26, 6178), PROJECT_NOT_PROJECT, "layout is not held", false},
        {"release 47", CurrentWith(17, 3, 47, 20866), PROJECT_NOT_PROJECT, "layout is not held", false},
        {"release 51", CurrentWith(17, 3, 51, 20866), PROJECT_NOT_PROJECT, "layout is not held", false},
        {"release 52", CurrentWith(17, 3, 52, 20894), PROJECT_NOT_PROJECT, "layout is not held", false},
        {"release 54", CurrentWith(17, 3, 54, 20908), PROJECT_NOT_PROJECT, "layout is not held", false},
        {"release 55 cut short", CurrentWith(17, 3, 55, INRCD_SIZE - 1), PROJECT_UNREADABLE, "65271 of the 65272",
         false},
        {"release 53 cut short", CurrentWith(17, 3, 53, 65000), PROJECT_CONVERTED | PROJECT_UNREADABLE,
         "65000 of the 65246", false},
        {"nine species", manySpecies, PROJECT_UNREADABLE, "num_species", false},
        {"description without end", openText, PROJECT_UNREADABLE, "project_description", false},
        {"child link outside the list", farChild, PROJECT_UNREADABLE, "", false},
        {"release 49 cut short", Bytes(r49.begin(), r49.end() - 1), PROJECT_CONVERTED | PROJECT_UNREADABLE,
         "46209 of the 46210", false},
        {"release 49 with nine stand agents", r49ManyAgents, PROJECT_CONVERTED | PROJECT_UNREADABLE,
         "stand agent count 9", false},
        {"release 49 species with twelve agents", r49ShortSpecies, PROJECT_CONVERTED | PROJECT_UNREADABLE,
         "species 1 agent count 12", false},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("refused.grv");
        Save(path, c.bytes);
        auto record = StartRecord();
        const Bytes before = Image(*record);
        Vexlor_Engine engine(nullptr, nullptr);
        ProjectReadReport report;
        EXPECT_EQ(ReadProjectFile(path.c_str(), record.get(), &engine, nullptr, &report), c.flags);
        EXPECT_NE(report.detail.find(c.detail), std::string::npos) << report.detail;
        EXPECT_EQ(report.curveDefaultsReset, c.curveMessage);
        EXPECT_EQ(FirstDifference(Image(*record), before), -1);
    }
}

TEST_F(ProjectFileTest, MissingFileIsUnreadableNotADefaultStand) {
    auto record = StartRecord();
    const Bytes before = Image(*record);
    ProjectReadReport report;
    EXPECT_EQ(ReadProjectFile(Path("absent.grv").c_str(), record.get(), nullptr, nullptr, &report), PROJECT_UNREADABLE);
    EXPECT_EQ(FirstDifference(Image(*record), before), -1);
}

TEST_F(ProjectFileTest, ReadOnlyFileOpens) {
    const std::string path = Path("ro.grv");
    Save(path, Image(*SampleStand()));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto record = StartRecord();
    EXPECT_EQ(ReadProjectFile(path.c_str(), record.get(), nullptr), 0);
    EXPECT_EQ(+record->num_species, 2);
}

TEST_F(ProjectFileTest, OldSiteCurveReleasesResetTheDocumentsCurves) {
    // Release 25 and below kept no curve choices: the document's engine
    // becomes the application's default engine.
    Vexlor_Engine app(nullptr, nullptr);
    Vexlor_Engine doc(nullptr, nullptr);
    int changedSpecies = -1, curve = -1;
    for (int s = 0; s < VEXLOR_NUM_SPECIES && changedSpecies < 0; ++s)
        for (int i = 0; i < app.SI_NumSpeciesCurves(s); ++i) {
            const int c = app.SI_SpeciesCurve(s, i);
            if (c != app.SI_ChosenCurve(s, 'N') && app.SI_SetCurveIndex(s, 'N', c)) {
                changedSpecies = s;
                curve = c;
                break;
            }
        }
    ASSERT_GE(changedSpecies, 0);
    const std::string path = Path("r20.grv");
    Save(path, CurrentWith(17, 3, 20, 5643));
    auto record = StartRecord();
    ProjectReadReport report;
    EXPECT_EQ(ReadProjectFile(path.c_str(), record.get(), &doc, &app, &report), PROJECT_NOT_PROJECT);
    EXPECT_TRUE(report.curveDefaultsReset);
    EXPECT_EQ(doc.SI_ChosenCurve(changedSpecies, 'N'), curve);
}

TEST_F(ProjectFileTest, FailedSaveLeavesTheOldFileAndTheRecord) {
    const std::string path = Path("stand.grv");
    auto old = SampleStand();
    ASSERT_TRUE(WriteProjectFile(path.c_str(), old.get()));
    const Bytes before = Load(path);

    auto changed = SampleStand();
    changed->release = 49;
    changed->Est = 2500.0f;
    // The file-size limit makes the write fail part way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    const bool ok = WriteProjectFile(path.c_str(), changed.get(), &message);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    // The true reason first, not the advice about the network drive.
    EXPECT_EQ(message,
              "'" + path + "'\n\nUnable to write the above file.\n\nCannot write " + path + ": File too large");
    EXPECT_EQ(Load(path), before);
    EXPECT_EQ(+changed->release, 49);  // the older-release state stays with the document
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);  // no temporary file left behind

    EXPECT_FALSE(WriteProjectFile(Path("no/such/folder/x.grv").c_str(), changed.get(), &message));
}

TEST_F(ProjectFileTest, SaveSetsTheCurrentHeader) {
    auto stand = SampleStand();
    stand->release = 49;
    stand->version = 1;
    stand->linear_rows = 0;
    const std::string path = Path("up.grv");
    ASSERT_TRUE(WriteProjectFile(path.c_str(), stand.get()));
    const Bytes b = Load(path);
    EXPECT_EQ(b[0], 17);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(b[4], 55);
    EXPECT_EQ(+stand->release, 55);
    EXPECT_EQ(+stand->linear_rows, 1);
}
