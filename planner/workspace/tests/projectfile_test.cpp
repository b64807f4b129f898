#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "bkf_helpers.h"
#include "bkf_projectfile.h"
#include "bkf_recordbounds.h"
#include "bkf_refdata.h"
#include "test_util.h"

using namespace bkf;
using bkftest::TempDir;

namespace {

const double kSavedAt = 39207.5;

int16_t i16At(const std::string& b, std::size_t off) {
    return static_cast<int16_t>(static_cast<unsigned char>(b[off]) | (static_cast<unsigned char>(b[off + 1]) << 8));
}
template <class T> T at(const std::string& b, std::size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}
template <class R> std::string bytesOf(const R& r) {
    ByteWriter w;
    write(w, r);
    return w.data();
}

// The products of the program's catalogue below: the product slots of the
// projects below name products up to 11.
constexpr std::size_t kCatalogueProducts = 12;

// Reference tables of a small program installation.
void addReference(Workspace& ws) {
    CollectingSink sink;
    parseSpeciesFile(
        "h\r\nFD\tFD\tDouglas-fir\t\t\t\t95\t\t70\t75\t70\t36\t30\t24\t18\t24\t21\t18\t15\tfdc\r\n"
        "HW\tHW\tHemlock\t\t\t\t60\t\t48\t80\t75\t32\t27\t21\t15\t22\t19\t16\t13\r\n"
        "CW\tCW\tCedar\t\t\t\t120\t\t90\t70\t65\t30\t25\t20\t15\t20\t17\t14\t11\r\n",
        ws, sink);
    for (int r = 0; r < kRegions; ++r)
        for (int d = 0; d < kDistricts; ++d) {
            LocationRec& l = ws.ref.LocationTable[static_cast<std::size_t>(r)][static_cast<std::size_t>(d)];
            l.Name.assign(appkit::cp1252FromFile("District " + std::to_string(r) + "/" + std::to_string(d)));
            l.PlantCost = Money::fromUnits(900 + 10 * d + 100 * r);
            l.SurveyCost = Money::fromUnits(40 + r);
            l.Planted = static_cast<int16_t>(d % 2);
            l.InitialDensity = static_cast<int16_t>(1200 + d);
        }
    ws.ref.DistConvert = {{0, 14, 1, 2}, {0, 5, 2, 9}, {0, 5, 0, 0}};
    // Four zones after the blank row: A to C on the coast, D in the interior.
    for (const char* z : {"A", "B", "C", "D"}) {
        FIZRec r;
        r.Zone.assign(appkit::cp1252FromFile(z));
        r.CoastInterior.assign(appkit::cp1252FromFile(z[0] == 'D' ? "I" : "C"));
        ws.ref.FIZTable.push_back(r);
    }
    NTPProductRec p;
    p.Name = "Mushrooms";
    ws.NTPCatalogue.assign(kCatalogueProducts, p);
}

// A workspace with n polygons whose fields are all different from zero,
// with never-assigned (NUL) and blank texts mixed.
Workspace sampleProject(int n) {
    Workspace ws;
    addReference(ws);
    NewProjectFromTables(ws);
    ws.CurProject.UserName.assign("A. Forester");
    ws.CurProject.ProjectDate = 39000.25;
    ws.CurProject.MapX = 120;
    ws.CurProject.MapY = 200;
    ws.CurProject.Region = 1;
    ws.CurProject.District = 4;
    ws.CurProject.FIZIndex = 2;
    ws.CurProject.Utilization = 12.5f;
    ws.CurLocation = ws.ref.LocationTable[1][4];
    for (int i = 1; i <= n; ++i) {
        ws.addPolygon();
        const auto k = static_cast<std::size_t>(i);
        PolygonRec& p = ws.Polygons[k];
        p.Name.assign(appkit::cp1252FromFile("Polygon " + std::to_string(i)));
        p.ManagementType = managementKindFromStored(static_cast<int16_t>(i % 4 + 1));
        p.HarvestPercent = 100;
        p.Area = p.AreaHa = 1.5f * static_cast<float>(i);
        p.GROVAAge = static_cast<int16_t>(i);
        p.MORVSpecies[0].assign("fd");
        p.GROVASpecies[1].assign("H");
        p.Spare2[3] = 7;
        ws.PolyCruise[k].Volume[2] = 10.25 * i;
        ws.PolyCruise[k].MAI = -1.0;
        ws.PolyHarvCost[k].OtherDesc.assign("fees");
        ws.PolyHarvCost[k].Total = Money::fromRaw(123456789 + i);
        for (int a = 0; a <= 300; ++a) ws.PolyCurve[k].Volume[static_cast<std::size_t>(a)][6] = 0.5f * a + i;
        ws.PolyCurve[k].CulmAge = 80;
        if (i % 2) ws.PolyCurve[k].Title.assign("Managed stand");
        for (int s = 0; s < 3; ++s) {
            ws.ntpSlot(i, s).Product = static_cast<int16_t>(s + i % 9);
            ws.ntpSlot(i, s).NetTotal = Money::fromUnits(s + 1);
        }
    }
    ws.SpeciesTable[2].WebPage = "https://example.org/hw";
    ws.SpeciesPrices[3].ProductName[4] = "Sawlogs";
    ws.SilviInfo.PolyIndex = {static_cast<int16_t>(n > 0 ? 1 : 0), -1};
    ws.SilviInfo.Reserved[5] = 9;
    ws.SilviValues[1].Spare[0] = 3;
    ws.SilviValues[1].HarvestAge = 77;
    ws.HarvestYears = 15;
    ws.PriceAdjPercent = 120;
    return ws;
}

// Writes a file of an older layout the way that release did.
std::string oldFile(const Workspace& ws, float version) {
    ByteWriter w;
    FileHeaderRec h;
    h.Title.assign("Brackenfold Planner");
    h.Version = version;
    write(w, h);
    w.i16(ws.PolyCount);
    write(w, ws.CurProject);
    write(w, ws.CurLocation);
    for (const auto& r : ws.Polygons) write(w, r);
    if (!(version < 1.902f))
        for (const auto& r : ws.PolyCruise) write(w, r);
    for (const auto& r : ws.PolyHarvCost) write(w, r);
    for (const auto& r : ws.PolyCurve) write(w, r);
    if (version > 0.993f)
        for (const auto& r : ws.PolyNTP) write(w, r);
    if (version < 1.902f) {
        w.i16(2);
        w.bytes(std::string(3 * 102, 'S').data(), 3 * 102);
    } else {
        w.i16(ws.SpeciesCount);
        for (const auto& r : ws.SpeciesTable) write(w, r);
        for (const auto& r : ws.SpeciesPrices) write(w, r);
    }
    if (version > 0.996f) {
        write(w, ws.SilviInfo);
        write(w, ws.SilviValues[0]);
        write(w, ws.SilviValues[1]);
    } else {
        w.bytes(std::string(408, 'X').data(), 408);
    }
    w.i16(ws.HarvestYears);
    w.i16(ws.PriceAdjPercent);
    return w.data();
}

// The program as it stands before opening a file: reference data loaded and
// another project open.
Workspace openProgram() {
    Workspace ws = sampleProject(2);
    ws.SpeciesTable[1].Name = "Previous project's species";
    ws.SilviInfo.InterestIndex = 77;
    ws.SilviValues[0].HarvestAge = 99;
    ws.CurPolyIndex = 2;
    return ws;
}

}  // namespace

TEST(RecordLayout, SizesAndFieldOffsets) {
    EXPECT_EQ(bytesOf(FileHeaderRec{}).size(), FileHeaderRec::kFileSize);
    EXPECT_EQ(bytesOf(ProjectInfoRec{}).size(), ProjectInfoRec::kFileSize);
    EXPECT_EQ(bytesOf(LocationRec{}).size(), LocationRec::kFileSize);
    EXPECT_EQ(bytesOf(PolygonRec{}).size(), PolygonRec::kFileSize);
    EXPECT_EQ(bytesOf(CruiseRec{}).size(), CruiseRec::kFileSize);
    EXPECT_EQ(bytesOf(HarvCostRec{}).size(), HarvCostRec::kFileSize);
    EXPECT_EQ(bytesOf(YieldCurveRec{}).size(), YieldCurveRec::kFileSize);
    EXPECT_EQ(bytesOf(PolyNTPRec{}).size(), PolyNTPRec::kFileSize);
    EXPECT_EQ(bytesOf(SilviRec{}).size(), SilviRec::kFileSize);
    EXPECT_EQ(bytesOf(PolyValueRec{}).size(), PolyValueRec::kFileSize);
    EXPECT_EQ(bytesOf(NTPProductRec{}).size(), NTPProductRec::kFixedFileSize + 8);
    EXPECT_EQ(bytesOf(SpeciesRec{}).size(), 10 + SpeciesRec::kFixedFileSize);
    EXPECT_EQ(bytesOf(SpeciesPriceRec{}).size(), 20 + SpeciesPriceRec::kFixedFileSize);

    // A price line's percent is a 32-bit integer at 80 after the texts:
    // 100 % is 64 00 00 00 (a float would write 00 00 C8 42).
    static_assert(std::is_same_v<decltype(SpeciesPriceRec::Percent)::value_type, int32_t>);
    SpeciesPriceRec sp;
    sp.Value[9] = Money::fromRaw(11);
    sp.Percent[0] = 100;
    sp.Percent[9] = 7;
    std::string pb = bytesOf(sp);
    EXPECT_EQ(at<int64_t>(pb, 20 + 72), 11);
    EXPECT_EQ(pb.substr(20 + 80, 4), std::string("\x64\0\0\0", 4));
    EXPECT_EQ(at<int32_t>(pb, 20 + 80 + 36), 7);
    EXPECT_EQ(pb.substr(20 + 120), std::string(8, '\0'));

    ProjectInfoRec pi;
    pi.Utilization = 12.5f;
    pi.FIZIndex = -1;
    pi.District = 11;
    pi.Region = 2;
    pi.FIZ.assign("E");
    std::string b = bytesOf(pi);
    EXPECT_EQ(at<float>(b, 147), 12.5f);
    EXPECT_EQ(i16At(b, 155), -1);
    EXPECT_EQ(i16At(b, 157), 11);
    EXPECT_EQ(i16At(b, 159), 2);
    EXPECT_EQ(b[140], 'E');

    LocationRec l;
    l.FertilizeCost = Money::fromRaw(0x0102030405LL);
    l.Thin = 1;
    l.ThinToDensity = 900;
    b = bytesOf(l);
    EXPECT_EQ(at<int64_t>(b, 120), 0x0102030405LL);
    EXPECT_EQ(i16At(b, 132), 900);
    EXPECT_EQ(i16At(b, 134), 1);
    EXPECT_EQ(b.substr(0, 64), std::string(64, '\0'));

    PolygonRec p;
    p.ManagementType = managementKind(LandKind::Managed, true);
    p.HarvestPercent = 55;
    p.Area = p.AreaHa = 2.5f;
    p.MORVSiteIndex = 21.5f;
    p.MORVSpecies[0].assign("FD");
    p.VAF = 0.9f;
    p.GROVASpecies[0].assign("HW");
    p.GROVAPercent[4] = 20;
    p.Thin = 1;
    b = bytesOf(p);
    EXPECT_EQ(i16At(b, 64), -3);
    EXPECT_EQ(b.substr(66, 64), std::string(64, '\0'));  // never assigned
    EXPECT_EQ(i16At(b, 146), 55);
    EXPECT_EQ(at<float>(b, 156), 2.5f);
    EXPECT_EQ(at<float>(b, 174), 21.5f);
    EXPECT_EQ(b.substr(182, 2), "FD");
    EXPECT_EQ(at<float>(b, 210), 0.9f);
    EXPECT_EQ(b.substr(214, 2), "HW");
    EXPECT_EQ(i16At(b, 242), 20);
    EXPECT_EQ(i16At(b, 254), 1);

    CruiseRec c;
    c.Species[5].assign("AT");
    c.Volume[0] = 1.5;
    c.MAI = -1.0;
    b = bytesOf(c);
    EXPECT_EQ(b.substr(14, 2), "AT");
    EXPECT_EQ(at<double>(b, 16), 1.5);
    EXPECT_EQ(at<double>(b, 72), -1.0);

    HarvCostRec h;
    h.HaulDistance = 30.0;
    h.OtherDesc.assign("x");
    h.Total = Money::fromRaw(42);
    b = bytesOf(h);
    EXPECT_EQ(at<double>(b, 36), 30.0);
    EXPECT_EQ(b.substr(92, 2), "x ");
    EXPECT_EQ(at<int64_t>(b, 140), 42);

    YieldCurveRec y;
    y.Volume[1][2] = 7.0f;
    y.Volume[300][6] = 9.0f;
    y.CulmMAI = 4.5f;
    y.CulmAge = 60;
    y.ImportDate = 2.0;
    b = bytesOf(y);
    EXPECT_EQ(at<float>(b, 28 + 8), 7.0f);
    EXPECT_EQ(at<float>(b, 28 * 300 + 24), 9.0f);
    EXPECT_EQ(at<float>(b, 8428), 4.5f);
    EXPECT_EQ(i16At(b, 8434), 60);
    EXPECT_EQ(at<double>(b, 8436), 2.0);
    EXPECT_EQ(b.substr(8444), std::string(32, '\0'));

    PolyNTPRec n;
    n.UnitsLevel = 4;
    n.OtherDesc.assign("d");
    n.Area = 1.25f;
    n.NetTotal = Money::fromRaw(5);
    n.Spare = 3;
    b = bytesOf(n);
    EXPECT_EQ(i16At(b, 18), 4);
    EXPECT_EQ(b[156], 'd');
    EXPECT_EQ(at<float>(b, 220), 1.25f);
    EXPECT_EQ(at<int64_t>(b, 264), 5);
    EXPECT_EQ(i16At(b, 288), 3);

    NTPProductRec pr;
    pr.Reserved1 = 1;
    pr.OtherPerUnit = 1;
    pr.Reserved2[0] = 0xAA;
    pr.Name = "Honey";
    b = bytesOf(pr);
    EXPECT_EQ(i16At(b, 64), 1);
    EXPECT_EQ(i16At(b, 244), 1);
    EXPECT_EQ(static_cast<unsigned char>(b[310]), 0xAA);
    EXPECT_EQ(i16At(b, 334), 5);
    EXPECT_EQ(b.substr(336, 5), "Honey");

    SilviRec s;
    s.MAI[1] = 2.0;
    s.TreatmentCost[0] = Money::fromRaw(8);
    s.InterestIndex = 30;
    s.Advanced = 1;
    b = bytesOf(s);
    EXPECT_EQ(at<double>(b, 28), 2.0);
    EXPECT_EQ(at<int64_t>(b, 336), 8);
    EXPECT_EQ(i16At(b, 568), 30);
    EXPECT_EQ(i16At(b, 572), 1);

    PolyValueRec v;
    v.HarvestAge = 65;
    v.HarvestVolumePerHa = 1.5;
    v.SpeciesNo[0] = 3;
    v.TotalValue = Money::fromRaw(7);
    b = bytesOf(v);
    EXPECT_EQ(i16At(b, 68), 65);
    EXPECT_EQ(at<double>(b, 70), 1.5);
    EXPECT_EQ(i16At(b, 294), 3);
    EXPECT_EQ(at<int64_t>(b, 346), 7);
}

TEST(ProjectFile, EmptyProjectGoldenLayout) {
    Workspace ws;
    addReference(ws);
    ws.NTPCatalogue.resize(2);  // the two products the layout below counts
    NewProjectFromTables(ws);
    const std::string b = serializeProject(ws, kSavedAt);
    const std::size_t speciesBytes = (2 + 2 + 8 + 2 + 2 + 2 + 36) + 3 * (2 + 2 + 2 + 2 + 2 + 36) + 35;
    const std::size_t ntpBytes = 2 * (334 + 2 + 9 + 2 + 2 + 2);
    EXPECT_EQ(b.size(), 375 + 9830 + 2 + speciesBytes + 8 * 148 + 6 * 20 + 574 + 708 + 6 + ntpBytes);
    EXPECT_EQ(b.substr(0, 32), "Brackenfold Planner" + std::string(13, ' '));
    EXPECT_EQ(b.substr(32, 16), "Release" + std::string(9, ' '));
    EXPECT_EQ(b.substr(48, 16), "May 2007" + std::string(8, ' '));
    EXPECT_EQ(b.substr(64, 4), std::string("\0\0\0\x40", 4));  // 2.0f
    EXPECT_EQ(at<double>(b, 68), kSavedAt);
    EXPECT_EQ(i16At(b, kOffsetPolyCount), 0);
    EXPECT_EQ(b.substr(kOffsetProject, 64), std::string(64, ' '));  // user name assigned blank
    EXPECT_EQ(i16At(b, kOffsetProject + 155), -1);                  // no location chosen
    EXPECT_EQ(b.substr(kOffsetLocation, 136), bytesOf(LocationRec{}));
    EXPECT_EQ(b.substr(kOffsetPolygons, 9830), std::string(9830, '\0'));  // element 0 of blocks 5-9
    EXPECT_EQ(i16At(b, kOffsetPolygons + 9830), 3);                       // species count
    // Tail: harvest years, price adjustment and the catalogue count.
    const std::size_t tail = b.size() - ntpBytes - 6;
    EXPECT_EQ(i16At(b, tail), 0);
    EXPECT_EQ(i16At(b, tail + 2), 100);
    EXPECT_EQ(i16At(b, tail + 4), 2);
}

TEST(ProjectFile, RoundTripsByteForByte) {
    for (int n : {0, 1, 50}) {
        Workspace ws = sampleProject(n);
        const std::string b1 = serializeProject(ws, kSavedAt);
        EXPECT_EQ(i16At(b1, kOffsetPolyCount), n);
        // Every polygon adds its five records to blocks 5 to 9.
        EXPECT_EQ(b1.size(), serializeProject(sampleProject(0), kSavedAt).size() + n * kBytesPerPolygon);
        Workspace back = openProgram();
        LoadOutcome r = parseProject(b1, back, 872, 844);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(r.oldFile);
        EXPECT_EQ(back.PolyCount, n);
        EXPECT_EQ(back.PolyNTP.size(), 3u * (n + 1));
        EXPECT_EQ(back.CurPolyIndex, 0);
        back.NTPCatalogue = ws.NTPCatalogue;  // the catalogue in force is the program's
        EXPECT_EQ(serializeProject(back, kSavedAt), b1) << n;
    }
}

namespace {

// The project file as saves before the integer percents wrote it: every
// price line's percent as a 32-bit float.
std::string withFloatPercents(const Workspace& ws) {
    const std::string now = serializeProject(ws, kSavedAt);
    std::size_t tail = SilviRec::kFileSize + 2 * PolyValueRec::kFileSize + 6, block = 0;
    for (const auto& r : ws.NTPCatalogue) tail += bytesOf(r).size();
    ByteWriter floats;
    for (const auto& r : ws.SpeciesPrices) {
        block += bytesOf(r).size();
        for (const auto& t : r.ProductName) floats.counted(t);
        for (Money m : r.Value) floats.money(m);
        for (int32_t p : r.Percent) floats.f32(static_cast<float>(p));
        floats.bytes(r.Spare.data(), r.Spare.size());
    }
    const std::size_t start = now.size() - tail - block;
    return now.substr(0, start) + floats.data() + now.substr(start + block);
}

}  // namespace

// A percent from a file: an integer 0..100 as it stands; the bits of a
// float above 0 and at most 100 (earlier saves of ours) as that float
// rounded to a whole percent, halves to even; anything else as it stands,
// for the bounds to refuse.
TEST(ProjectFile, PercentFromFile) {
    const auto bits = [](float f) { return std::bit_cast<int32_t>(f); };
    struct Case {
        int32_t stored, percent;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {100, 100},
        {bits(100.0f), 100},
        {bits(50.0f), 50},
        {bits(1.0f), 1},
        {bits(0.5f), 0},
        {bits(1.5f), 2},
        {bits(32.5f), 32},
        {bits(33.4f), 33},
        {101, 101},
        {8388607, 8388607},  // a float below the normal range: never ours
        {-1, -1},
        {bits(100.5f), bits(100.5f)},
        {bits(-5.0f), bits(-5.0f)},
        {bits(std::nanf("")), bits(std::nanf(""))},
    };
    for (const Case& c : cases) EXPECT_EQ(percentFromFile(c.stored), c.percent) << c.stored;
}

// A project saved while the percents were floats opens with the same
// percents, and its next save holds integers: the file of today, byte for
// byte.
TEST(ProjectFile, FloatPercentsOfEarlierSavesAreConvertedOnce) {
    Workspace ws = sampleProject(2);
    ws.SpeciesPrices[2].Percent = {100, 50, 0, 0, 0, 0, 0, 0, 0, 0};
    ws.SpeciesPrices[5].Percent = {13, 0, 0, 0, 0, 0, 0, 0, 0, 87};
    const std::string today = serializeProject(ws, kSavedAt);
    const std::string earlier = withFloatPercents(ws);
    ASSERT_EQ(earlier.size(), today.size());
    ASSERT_NE(earlier, today);
    EXPECT_NE(earlier.find(std::string("\0\0\xC8\x42\0\0\x48\x42", 8)), std::string::npos);  // 100.0f, 50.0f
    Workspace back = openProgram();
    const LoadOutcome r = parseProject(earlier, back, 872, 844);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back.SpeciesPrices[2].Percent, ws.SpeciesPrices[2].Percent);
    EXPECT_EQ(back.SpeciesPrices[5].Percent, ws.SpeciesPrices[5].Percent);
    back.NTPCatalogue = ws.NTPCatalogue;
    EXPECT_EQ(serializeProject(back, kSavedAt), today);
    // A file of today opens as it stands.
    Workspace again = openProgram();
    ASSERT_TRUE(parseProject(today, again, 872, 844).ok);
    EXPECT_EQ(again.SpeciesPrices[5].Percent, ws.SpeciesPrices[5].Percent);
}

TEST(ProjectFile, LocationComesFromTheDistrictTable) {
    Workspace ws = sampleProject(1);
    ws.CurLocation.Name.assign("stale copy in the file");
    ws.CurLocation.PlantCost = Money::fromUnits(1);
    ws.PriceAdjPercent = 0;
    Workspace back = openProgram();
    ASSERT_TRUE(parseProject(serializeProject(ws, kSavedAt), back, 872, 844).ok);
    EXPECT_EQ(back.CurLocation.Name.trimmed(), "District 1/4");
    EXPECT_EQ(back.BlankPolyRec.InitialDensity, 1204);  // location defaults applied
    EXPECT_EQ(back.PriceAdjPercent, 100);
    ws.PriceAdjPercent = 85;
    ASSERT_TRUE(parseProject(serializeProject(ws, kSavedAt), back, 872, 844).ok);
    EXPECT_EQ(back.PriceAdjPercent, 85);
}

TEST(ProjectFile, VersionBoundariesInSinglePrecision) {
    // 1.902f as a double is below 1.902: compared as doubles every current
    // file would count as old.
    ASSERT_LT(static_cast<double>(1.902f), 1.902);
    Workspace src = sampleProject(3);
    src.Polygons[1].ManagementType = managementKind(LandKind::Unmanaged);
    src.Polygons[3].ManagementType = managementKind(
        LandKind::Managed);  // an older file's types run 0 to 3 (one on after loading)
    src.ntpSlot(1, 0).Product = 5;
    src.ntpSlot(1, 1).Product = 6;
    src.ntpSlot(1, 2).Product = 7;
    src.CurProject.Region = 0;
    src.CurProject.District = 5;

    Workspace cur = openProgram();
    LoadOutcome r = parseProject(oldFile(src, 1.902f), cur, 872, 844);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.oldFile);
    EXPECT_EQ(cur.Polygons[1].ManagementType, managementKind(LandKind::Unmanaged));
    EXPECT_EQ(cur.ntpSlot(1, 1).Product, 6);
    EXPECT_EQ(cur.CurProject.District, 5);

    Workspace old = openProgram();
    r = parseProject(oldFile(src, 1.901f), old, 436, 422);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.oldFile);
    EXPECT_EQ(old.Polygons[1].ManagementType, managementKind(LandKind::Managed));  // +1
    EXPECT_EQ(old.PolyCruise[1].MAI, -1.0);
    EXPECT_EQ(old.PolyCruise[0].MAI, 0.0);  // element 0 stays zero
    EXPECT_EQ(old.ntpSlot(1, 0).Product, 5);
    EXPECT_EQ(old.ntpSlot(1, 1).Product, 8);
    EXPECT_EQ(old.ntpSlot(1, 2).Product, 9);
    EXPECT_EQ(old.CurProject.MapX, 60);   // 120 x 436/872 x 2 - 60
    EXPECT_EQ(old.CurProject.MapY, 140);  // 200 x 422/844 x 2 - 60
    EXPECT_EQ(old.CurProject.Region, 2);  // first matching row wins
    EXPECT_EQ(old.CurProject.District, 9);
    EXPECT_EQ(old.CurLocation.Name.trimmed(), "District 2/9");
    EXPECT_EQ(old.SpeciesTable[1].Name, "Douglas-fir");  // species.dat's table, not the previous project's
    EXPECT_EQ(old.HarvestYears, 15);
    EXPECT_EQ(old.PriceAdjPercent, 120);

    Workspace v993 = openProgram();
    ASSERT_TRUE(parseProject(oldFile(src, 0.993f), v993, 872, 844).ok);
    for (const PolyNTPRec& s : v993.PolyNTP) EXPECT_EQ(s.Product, 0);
    EXPECT_EQ(v993.HarvestYears, 15);
    Workspace v994 = openProgram();
    ASSERT_TRUE(parseProject(oldFile(src, 0.994f), v994, 872, 844).ok);
    EXPECT_EQ(v994.ntpSlot(1, 2).Product, 9);
    EXPECT_EQ(v994.HarvestYears, 15);

    Workspace v996 = openProgram();
    ASSERT_TRUE(parseProject(oldFile(src, 0.996f), v996, 872, 844).ok);
    EXPECT_EQ(v996.SilviInfo.InterestIndex, 30);  // defaults, not the previous project's 77
    EXPECT_EQ(v996.SilviInfo.TreatmentYear[7], 60);
    EXPECT_EQ(v996.SilviInfo.TreatmentCost[2], v996.CurLocation.PlantCost);
    EXPECT_EQ(v996.SilviValues[0].HarvestAge, 0);
    EXPECT_EQ(v996.PriceAdjPercent, 120);
    Workspace v997 = openProgram();
    ASSERT_TRUE(parseProject(oldFile(src, 0.997f), v997, 872, 844).ok);
    EXPECT_EQ(v997.SilviInfo.PolyIndex[1], -1);
    EXPECT_EQ(v997.SilviValues[1].HarvestAge, 77);
    EXPECT_EQ(v997.PriceAdjPercent, 120);

    // A newer file is read with the current layout.
    Workspace newer = openProgram();
    ASSERT_TRUE(parseProject(oldFile(src, 2.5f), newer, 872, 844).ok);
    EXPECT_EQ(newer.PolyCount, 3);
}

TEST(ProjectFile, AliasesFollowTheProjectsSpeciesTable) {
    Workspace src = sampleProject(0);
    // The project's own table: CW first, then FD; HW not present.
    std::swap(src.SpeciesTable[1], src.SpeciesTable[3]);
    src.SpeciesTable.erase(src.SpeciesTable.begin() + 2);
    src.SpeciesPrices.resize(6);
    src.SpeciesCount = 2;
    Workspace back = openProgram();
    ASSERT_TRUE(parseProject(serializeProject(src, kSavedAt), back, 872, 844).ok);
    std::vector<std::string> got;
    for (std::size_t i = 1; i < back.SpeciesAlias.size(); ++i)
        got.push_back(back.SpeciesAlias[i].Code.trimmed() + "=" + std::to_string(back.SpeciesAlias[i].SpeciesNo));
    EXPECT_EQ(got, (std::vector<std::string>{"FD=2", "FDC=2", "CW=1"}));
}

TEST(ProjectFile, BadFilesAreRefusedAndTheOpenProjectKept) {
    TempDir d;
    Workspace ws = openProgram();
    const std::string before = serializeProject(ws, kSavedAt);
    const std::string good = serializeProject(sampleProject(2), kSavedAt);

    auto refused = [&](const std::string& bytes, const std::string& name) {
        const std::string path = d.file(name);
        bkftest::writeFile(path, bytes);
        LoadOutcome r = loadProjectFile(ws, path, 872, 844);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(serializeProject(ws, kSavedAt), before) << name;
        return r.error;
    };
    // Truncated anywhere before the end of block 16.
    const std::size_t needed = good.size() - 2 - kCatalogueProducts * (334 + 17);
    for (std::size_t len : {std::size_t{0}, std::size_t{10}, std::size_t{77}, std::size_t{300},
                            std::size_t{kOffsetPolygons + 100}, needed / 2, needed - 1})
        refused(good.substr(0, len), "cut" + std::to_string(len) + ".BKF");
    EXPECT_NE(refused(good.substr(0, 300), "short.BKF").find("ends early"), std::string::npos);

    std::string bad = good;
    bad[kOffsetPolyCount] = 51;
    EXPECT_NE(refused(bad, "count.BKF").find("51 polygons"), std::string::npos);
    bad = good;
    bad[kOffsetProject + 159] = 3;  // region 3
    EXPECT_NE(refused(bad, "region.BKF").find("region 3"), std::string::npos);
    bad = good;
    bad[kOffsetProject + 157] = 12;  // district 12
    refused(bad, "district.BKF");
    bad = good;
    std::memcpy(bad.data() + 64, "\xff\xff\xff\x7f", 4);  // NaN version
    refused(bad, "nan.BKF");
    // A header that names another program, whatever the rest holds: the
    // title alone counts (blanks or NULs after it are the same).
    for (const char* title : {"BGROVA", "Brackenfold Planner 2", "brackenfold planner", " Brackenfold Planner"}) {
        bad = good;
        std::memset(bad.data(), ' ', 32);
        std::memcpy(bad.data(), title, std::strlen(title));
        EXPECT_NE(refused(bad, "title.BKF").find("not a Brackenfold Planner project"), std::string::npos) << title;
    }
    bad = good;
    std::memset(bad.data() + 19, '\0', 13);
    bkftest::writeFile(d.file("nul.BKF"), bad);
    EXPECT_TRUE(loadProjectFile(ws, d.file("nul.BKF"), 872, 844).ok);
    ws = openProgram();
    bad = good;
    const std::size_t speciesAt = kOffsetPolygons + 3 * 9830;
    bad[speciesAt] = '\xff';
    bad[speciesAt + 1] = '\x7f';  // 32767 species in a short file
    refused(bad, "species.BKF");

    // A missing file is reported and not created.
    LoadOutcome r = loadProjectFile(ws, d.file("gone.BKF"), 872, 844);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(std::filesystem::exists(d.file("gone.BKF")));

    // The good file loads and replaces the project.
    bkftest::writeFile(d.file("good.BKF"), good);
    r = loadProjectFile(ws, d.file("good.BKF"), 872, 844);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ws.PolyCount, 2);
    EXPECT_EQ(ws.ProjectFileName, d.file("good.BKF"));
    EXPECT_EQ(ws.ProjectFileTitle, "good.BKF");
}

TEST(ProjectFile, SaveReplacesTheWholeFileOrNothing) {
    TempDir d;
    Workspace ws = sampleProject(3);
    const std::string path = d.file("wood lot.BKF");
    bkftest::writeFile(path, std::string(2 * 1024 * 1024, 'z'));  // a longer old file
    ASSERT_EQ(saveProjectFile(ws, path), "");
    const std::string saved = bkftest::readFile(path);
    EXPECT_EQ(saved.size(), serializeProject(ws, kSavedAt).size());
    EXPECT_EQ(at<float>(saved, 64), 2.0f);
    EXPECT_EQ(ws.FileHeader.Version, 2.0f);

    Workspace back;
    addReference(back);
    ASSERT_TRUE(loadProjectFile(back, path, 872, 844).ok);
    EXPECT_EQ(back.Polygons[3].Name.trimmed(), "Polygon 3");

    // A target that cannot be replaced: reported, nothing changed.
    std::filesystem::create_directories(d.file("taken/inside"));
    ws.FileHeader = FileHeaderRec{};
    const std::string err = saveProjectFile(ws, d.file("taken"));
    EXPECT_NE(err, "");
    EXPECT_EQ(ws.FileHeader.Version, 0.0f);
    EXPECT_TRUE(std::filesystem::is_directory(d.file("taken/inside")));
    EXPECT_NE(saveProjectFile(ws, d.file("no/such/folder/x.BKF")), "");
}

TEST(ProjectFile, NewProjectDefaults) {
    Workspace ws;
    addReference(ws);
    ws.CurLocation = ws.ref.LocationTable[0][3];
    ws.CurProject.Region = 0;
    ws.CurProject.District = 3;
    ws.CurProject.FIZIndex = 2;
    ws.CurProject.Interior = 1;
    ws.CurPolyIndex = 4;
    ws.SilviInfo.TreatmentCost[8] = Money::fromUnits(5);
    NewProjectFromTables(ws);
    EXPECT_EQ(ws.PriceAdjPercent, 100);
    EXPECT_EQ(ws.HarvestYears, 0);
    EXPECT_EQ(ws.PolyCount, 0);
    EXPECT_EQ(ws.CurPolyIndex, 0);
    EXPECT_EQ(ws.CurProject.FIZIndex, -1);
    // The previous project's location is gone: no zone, no district.
    EXPECT_EQ(ws.CurProject.District, 0);
    EXPECT_EQ(ws.CurProject.Interior, 0);
    EXPECT_EQ(ws.CurLocation.PlantCost.raw(), 0);
    EXPECT_EQ(ws.CurProject.UserName.raw(), std::string(64, ' '));
    EXPECT_EQ(ws.CurProject.FIZ.raw(), " ");
    EXPECT_EQ(ws.SilviInfo.TreatmentYear, (std::array<int16_t, 9>{0, 0, 0, 4, 4, 20, 20, 60, 0}));
    EXPECT_NE(ws.ref.LocationTable[0][3].SurveyCost.raw(), 0);
    EXPECT_EQ(ws.SilviInfo.TreatmentCost[0].raw(), 0);  // no district's costs
    EXPECT_EQ(ws.SilviInfo.TreatmentCost[8].raw(), 0);  // zeroed before the location defaults
    EXPECT_EQ(ws.SilviInfo.MAIGain[7].raw(), 4000);
    EXPECT_EQ(ws.SilviInfo.ValueGain[6].raw(), 220000);
    EXPECT_EQ(ws.BlankPolyRec.Regeneration, 1);  // not district 3's planting
    EXPECT_EQ(ws.BlankPolyRec.OAF1, 15);
    EXPECT_EQ(ws.BlankCruise.MAI, -1.0);
    EXPECT_EQ(ws.DefaultHarvCost.RoadOption, 1);
    EXPECT_EQ(ws.DefaultHarvCost.ReforestPerHa.raw(), 8000000);
    EXPECT_EQ(ws.SpeciesCount, 3);
}

namespace {

// The sample project of three polygons as `change` leaves it, written by
// the project's own writer to `path` and opened over a fresh program: it
// opens, one of the figures it names is `where`, and a save writes the
// file's own bytes back (the figure kept as the file holds it). `label`
// names the case in a failure.
void expectOpenedToMend(const std::function<void(Workspace&)>& change, const std::string& path,
                        const std::string& where, const std::string& label) {
    Workspace file = sampleProject(3);
    change(file);
    const std::string bytes = serializeProject(file, kSavedAt);
    bkftest::writeFile(path, bytes);
    Workspace ws = openProgram();
    const LoadOutcome r = loadProjectFile(ws, path, 872, 844);
    ASSERT_TRUE(r.ok) << label << ": " << r.error;
    std::string all;
    for (const std::string& b : r.breaches) all += b + "\n";
    EXPECT_NE(all.find(where), std::string::npos) << label << ": " << all;
    EXPECT_EQ(serializeProject(ws, kSavedAt), bytes) << label;
}

}  // namespace

// A file changed outside the program with one list choice one past the end
// of its form's list (a level one past its list, a check box of 2),
// written by the project's own writer from the sample project (polygon 1
// unmanaged, 2 managed, 3 cruised, each with three products): each opens
// with the section, record, field and value named, and saves back as it
// came. Every choice at the end of its list opens with nothing named.
TEST(ProjectFile, AListChoiceOutsideItsListOpensToBeMended) {
    struct Case {
        std::function<void(Workspace&)> change;
        std::string where;  // in the error
    };
    auto poly = [](Workspace& ws) -> PolygonRec& { return ws.Polygons[2]; };
    auto harv = [](Workspace& ws) -> HarvCostRec& { return ws.PolyHarvCost[2]; };
    auto slot = [](Workspace& ws) -> PolyNTPRec& { return ws.ntpSlot(3, 1); };
    const std::string polygon = "In the polygons, polygon 2 \"Polygon 2\", ";
    const std::string costs = "In the harvesting costs, polygon 2 \"Polygon 2\", ";
    const std::string product = "In the non-timber products, polygon 3 \"Polygon 3\", product 2, ";
    const std::vector<Case> cases = {
        {[](Workspace& ws) { ws.CurProject.FIZIndex = -2; },
         "In the project information, the zone: the file holds -2, which the form does not offer (its list runs "
         "from -1 to 32767)."},
        {[](Workspace& ws) {
             ws.CurProject.FIZIndex = -1;
             ws.CurProject.Interior = 2;
         },
         "the interior mark: the file holds 2"},
        {[](Workspace& ws) { ws.CurProject.Advanced = 2; }, "In the project information, Advanced: the file holds 2"},
        {[&](Workspace& ws) { poly(ws).ManagementType = managementKindFromStored(5); },
         polygon + "the management type: the file holds 5, which the form does not offer (its list runs from 1 to 4)."},
        {[&](Workspace& ws) { poly(ws).ManagementType = managementKindFromStored(-5); },
         polygon + "the management type: the file holds -5, which the form does not offer (its list runs from 1 "
                   "to 4)."},
        {[](Workspace& ws) { ws.Polygons[1].ManagementType = managementKindFromStored(0); },
         "polygon 1 \"Polygon 1\", the management type: the file holds 0"},
        {[&](Workspace& ws) { poly(ws).AreaUnit = 2.0f; }, polygon + "the area unit: the file holds 2,"},
        {[&](Workspace& ws) { poly(ws).AreaUnit = 0.5f; }, polygon + "the area unit: the file holds 0.5,"},
        {[&](Workspace& ws) { poly(ws).Advanced = 2; }, polygon + "Advanced: the file holds 2"},
        {[&](Workspace& ws) { poly(ws).MORVAgeClass = 11; },
         polygon + "the age class of the unmanaged panel: the file holds 11, which the form does not offer (its list "
                   "runs from 0 to 10)."},
        {[&](Workspace& ws) { poly(ws).GROVAAgeClass = 11; }, polygon + "the age class of the managed panel"},
        {[](Workspace& ws) { ws.PolyCruise[2].AgeClass = 11; },
         "the age class of the cruised panel: the file holds 11"},
        {[&](Workspace& ws) { poly(ws).MORVSiteClass = 6; },
         polygon + "the site class of the unmanaged panel: the file holds 6, which the form does not offer (its "
                   "list runs from 0 to 5)."},
        {[&](Workspace& ws) { poly(ws).GROVASiteClass = 6; }, polygon + "the site class of the managed panel"},
        {[&](Workspace& ws) { poly(ws).StockingClass = 3; }, polygon + "the stocking class: the file holds 3"},
        {[&](Workspace& ws) { poly(ws).Regeneration = 3; },
         polygon + "the regeneration method: the file holds 3, which the form does not offer (its list runs from 0 "
                   "to 2)."},
        {[&](Workspace& ws) { poly(ws).Thin = 2; }, polygon + "Thin: the file holds 2"},
        {[&](Workspace& ws) { harv(ws).LogOption = 4; },
         costs + "the logging option: the file holds 4, which the form does not offer (its list runs from 0 to 3)."},
        {[&](Workspace& ws) { harv(ws).SilvSystemOption = 3; },
         costs + "the silviculture system option: the file holds 3"},
        {[&](Workspace& ws) { harv(ws).RoadOption = 5; }, costs + "the road option: the file holds 5"},
        {[&](Workspace& ws) { harv(ws).HaulOption = 2; }, costs + "the haul option: the file holds 2"},
        {[&](Workspace& ws) { harv(ws).ReforestOption = 2; }, costs + "the reforestation option: the file holds 2"},
        {[&](Workspace& ws) { harv(ws).OtherOption = 3; }, costs + "the other costs option: the file holds 3"},
        {[&](Workspace& ws) { harv(ws).LogOption = -1; }, costs + "the logging option: the file holds -1"},
        {[&](Workspace& ws) { slot(ws).Product = -1; }, product + "the product: the file holds -1"},
        {[&](Workspace& ws) { slot(ws).UnitsLevel = 5; }, product + "the units level: the file holds 5"},
        {[&](Workspace& ws) { slot(ws).CycleLevel = 5; }, product + "the cycle level: the file holds 5"},
        {[&](Workspace& ws) { slot(ws).PriceLevel = 5; }, product + "the price level: the file holds 5"},
        {[&](Workspace& ws) { slot(ws).CultLevel = 6; },
         product + "the cultivation cost level: the file holds 6, which the form does not offer (its list runs from "
                   "0 to 5)."},
        {[&](Workspace& ws) { slot(ws).HarvLevel = 6; }, product + "the harvesting cost level"},
        {[&](Workspace& ws) { slot(ws).TranLevel = 6; }, product + "the transportation cost level"},
        {[&](Workspace& ws) { slot(ws).ProcLevel = 6; }, product + "the processing cost level"},
        {[&](Workspace& ws) { slot(ws).OtherLevel = 6; }, product + "the other cost level"},
        {[&](Workspace& ws) { slot(ws).CultPerUnit = 2; }, product + "the cultivation cost's per-unit mark"},
        {[&](Workspace& ws) { slot(ws).OtherPerUnit = 2; }, product + "the other cost's per-unit mark"},
        {[](Workspace& ws) { ws.SilviInfo.Advanced = 2; },
         "In the silviculture investment, Advanced: the file holds 2"},
        {[](Workspace& ws) { ws.SilviInfo.TreatmentOn[8] = 2; },
         "In the silviculture investment, the check of treatment 9: the file holds 2, which the form does not offer "
         "(its list runs from 0 to 1)."},
    };
    TempDir d;
    const std::string path = d.file("changed.BKF");
    for (const Case& c : cases) expectOpenedToMend(c.change, path, c.where, c.where);

    // Every choice at the end of its list; the levels of a slot without a
    // product are no choice (the form shows none).
    Workspace file = sampleProject(3);
    file.CurProject.FIZIndex = 3;
    file.CurProject.Interior = 1;
    file.CurProject.Advanced = 1;
    PolygonRec& p = file.Polygons[2];
    p.ManagementType = managementKind(LandKind::Cruised, true);
    p.AreaUnit = 1.0f;
    p.AreaHa = static_cast<float>(p.Area * 0.404686);  // the hectares of its acres
    p.Advanced = 1;
    p.MORVAgeClass = p.GROVAAgeClass = file.PolyCruise[2].AgeClass = 10;
    p.MORVSiteClass = p.GROVASiteClass = 5;
    p.StockingClass = p.Regeneration = 2;
    p.Thin = 1;
    HarvCostRec& h = file.PolyHarvCost[2];
    h.LogOption = 3;
    h.SilvSystemOption = 2;
    h.RoadOption = 4;
    h.HaulOption = h.ReforestOption = 1;
    h.OtherOption = 2;
    PolyNTPRec& s = file.ntpSlot(3, 1);
    s.Product = static_cast<int16_t>(kCatalogueProducts);
    s.UnitsLevel = s.CycleLevel = s.PriceLevel = 4;
    s.CultLevel = s.HarvLevel = s.TranLevel = s.ProcLevel = s.OtherLevel = 5;
    s.CultPerUnit = s.HarvPerUnit = s.TranPerUnit = s.ProcPerUnit = s.OtherPerUnit = 1;
    file.ntpSlot(1, 0).Product = 0;
    file.ntpSlot(1, 0).PriceLevel = 9;
    file.SilviInfo.Advanced = 1;
    file.SilviInfo.TreatmentOn.fill(1);
    bkftest::writeFile(path, serializeProject(file, kSavedAt));
    Workspace ws = openProgram();
    const LoadOutcome r = loadProjectFile(ws, path, 872, 844);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.breaches.empty()) << r.breaches.front();
}

// A project made with another catalogue or zone table (another machine, a
// product added since, a zone reclassified in fiz.dat) opens: its choices
// are shown against the program's tables, never judged by them.
TEST(ProjectFile, AChoiceOfAnotherReferenceTableOpens) {
    const std::vector<std::function<void(Workspace&)>> changes = {
        [](Workspace& ws) { ws.ntpSlot(3, 1).Product = static_cast<int16_t>(kCatalogueProducts + 1); },
        [](Workspace& ws) { ws.ntpSlot(2, 0).Product = 32767; },
        [](Workspace& ws) { ws.CurProject.FIZIndex = 4; },  // one past the zone table
        [](Workspace& ws) {
            ws.CurProject.FIZIndex = 3;  // zone D, an interior one, held as a coastal one
            ws.CurProject.Interior = 0;
        },
    };
    TempDir d;
    const std::string path = d.file("other tables.BKF");
    for (std::size_t k = 0; k < changes.size(); ++k) {
        Workspace file = sampleProject(3);
        changes[k](file);
        const std::string image = serializeProject(file, kSavedAt);
        bkftest::writeFile(path, image);
        Workspace ws = openProgram();
        const LoadOutcome r = loadProjectFile(ws, path, 872, 844);
        ASSERT_TRUE(r.ok) << "case " << k << ": " << r.error;
        EXPECT_EQ(serializeProject(ws, kSavedAt).substr(0, kOffsetPolygons), image.substr(0, kOffsetPolygons))
            << "case " << k;
        EXPECT_EQ(ws.ntpSlot(3, 1).Product, file.ntpSlot(3, 1).Product) << "case " << k;
    }
}

// A file changed outside the program with one figure that its form would
// refuse: written by the project's own writer from the sample project
// (polygon 1 unmanaged, 2 managed, 3 cruised, each with a product), each
// opens with the section, record, field, value and bound named, and saves
// back as it came.
TEST(ProjectFile, AFigureNoFormAcceptsOpensToBeMended) {
    struct Case {
        const char* name;
        std::function<void(Workspace&)> change;
        const char* where;  // in the error
    };
    auto harv = [](Workspace& ws) -> HarvCostRec& { return ws.PolyHarvCost[2]; };
    const std::vector<Case> cases = {
        {"area", [](Workspace& ws) { ws.Polygons[1].Area = ws.Polygons[1].AreaHa = 1e12f; },
         "In the polygons, polygon 1 \"Polygon 1\", the area: the file holds 999,999,995,904. The area must lie "
         "between 0 and 100,000 ha."},
        {"area NaN", [](Workspace& ws) { ws.Polygons[2].Area = ws.Polygons[2].AreaHa = std::nanf(""); },
         "polygon 2 \"Polygon 2\", the area: the file holds not a number."},
        // The hectares are the area in its unit, as the form works them out
        // at Done: 10 acres are 10 x 0.404686 ha.
        {"hectares of acres",
         [](Workspace& ws) {
             ws.Polygons[1].AreaUnit = 1.0f;
             ws.Polygons[1].Area = ws.Polygons[1].AreaHa = 10.0f;
         },
         "In the polygons, polygon 1 \"Polygon 1\", the hectares: the file holds 10, where the area of 10 acre makes "
         "4.04686 ha."},
        {"hectares of hectares", [](Workspace& ws) { ws.Polygons[2].AreaHa = ws.Polygons[2].Area + 1.0f; },
         "polygon 2 \"Polygon 2\", the hectares: the file holds 4, where the area of 3 ha makes 3 ha."},
        // No more decimals than the form holds.
        {"haul distance decimals",
         [&](Workspace& ws) {
             harv(ws).HaulOption = 0;
             harv(ws).HaulDistance = 12.55555;
         },
         "the haul distance: the file holds 12.55555. The form holds at most 4 decimals."},
        {"cruised volume decimals", [](Workspace& ws) { ws.PolyCruise[3].Volume[0] = 360.123456; },
         "polygon 3 \"Polygon 3\", the cruised volume of species 1: the file holds 360.123456. The form holds at most "
         "4 decimals."},
        // The increment: finite, and an estimate within the bound too.
        {"cruised MAI NaN", [](Workspace& ws) { ws.PolyCruise[3].MAI = std::nan(""); },
         "polygon 3 \"Polygon 3\", the MAI: the file holds not a number."},
        {"MAI estimate", [](Workspace& ws) { ws.PolyCruise[3].MAI = -5000.0; },
         "polygon 3 \"Polygon 3\", the estimated MAI: the file holds 5,000."},
        {"product cycle",
         [](Workspace& ws) {
             ws.ntpSlot(1, 0).CycleLevel = 4;
             ws.ntpSlot(1, 0).CycleCustom = 1001;
         },
         "product 1, the cycle: the file holds 1,001."},
        {"harvest 150", [](Workspace& ws) { ws.Polygons[1].HarvestPercent = 150; },
         "the harvest percent: the file holds 150."},
        {"harvest -20", [](Workspace& ws) { ws.Polygons[3].HarvestPercent = -20; },
         "polygon 3 \"Polygon 3\", the harvest percent"},
        {"excluded too",
         [](Workspace& ws) {
             ws.Polygons[2].ManagementType = managementKind(LandKind::Managed, true);
             ws.Polygons[2].HarvestPercent = 101;
         },
         "polygon 2 \"Polygon 2\", the harvest percent"},
        {"unmanaged age", [](Workspace& ws) { ws.Polygons[1].MORVAge = 30000; },
         "polygon 1 \"Polygon 1\", the age: the file holds 30,000."},
        {"managed age", [](Workspace& ws) { ws.Polygons[2].GROVAAge = 1001; }, "polygon 2 \"Polygon 2\", the age"},
        {"cruised age", [](Workspace& ws) { ws.PolyCruise[3].Age = -1; }, "polygon 3 \"Polygon 3\", the age"},
        {"percent", [](Workspace& ws) { ws.Polygons[1].MORVPercent[4] = 150; }, "the percent of species 5"},
        {"cruised volume", [](Workspace& ws) { ws.PolyCruise[3].Volume[2] = 1e12; }, "the cruised volume of species 3"},
        {"typed MAI", [](Workspace& ws) { ws.PolyCruise[3].MAI = 1e6; }, "polygon 3 \"Polygon 3\", the MAI"},
        {"logging cost", [&](Workspace& ws) { harv(ws).LogCost = Money::fromUnits(-5); },
         "In the harvesting costs, polygon 2 \"Polygon 2\", the logging cost: the file holds -5."},
        {"haul", [&](Workspace& ws) { harv(ws).HaulDistance = 1e30; }, "the haul distance"},
        {"haul cost", [&](Workspace& ws) { harv(ws).HaulCost = Money::fromUnits(10001); }, "the haul cost"},
        {"other costs", [&](Workspace& ws) { harv(ws).OtherAmount = Money::fromUnits(-1000000000); },
         "the other costs: the file holds -1,000,000,000."},
        {"other per ha",
         [&](Workspace& ws) {
             harv(ws).OtherOption = 1;
             harv(ws).OtherPerHa = Money::fromUnits(1000001);
         },
         "the other costs per ha"},
        {"reforest per m3",
         [&](Workspace& ws) {
             harv(ws).ReforestOption = 1;
             harv(ws).ReforestCost = Money::fromUnits(-1);
         },
         "the reforestation cost per m\u00b3"},
        {"reforest per ha",
         [&](Workspace& ws) {
             harv(ws).ReforestOption = 0;
             harv(ws).ReforestPerHa = Money::fromUnits(-1);
         },
         "the reforestation cost per ha: the file holds -1."},
        {"other per m3",
         [&](Workspace& ws) {
             harv(ws).OtherOption = 2;
             harv(ws).OtherCost = Money::fromUnits(-1);
         },
         "the other costs per m\u00b3: the file holds -1."},
        {"product area", [](Workspace& ws) { ws.ntpSlot(3, 1).Area = 1e12f; },
         "In the non-timber products, polygon 3 \"Polygon 3\", product 2, the product's area"},
        {"product price",
         [](Workspace& ws) {
             ws.ntpSlot(1, 0).PriceLevel = 4;
             ws.ntpSlot(1, 0).PriceCustom = Money::fromUnits(1000000000000);
         },
         "product 1, the price"},
        {"product cost",
         [](Workspace& ws) {
             ws.ntpSlot(2, 2).OtherLevel = 5;
             ws.ntpSlot(2, 2).OtherCustom = Money::fromUnits(-3);
         },
         "product 3, the other cost"},
        {"species price", [](Workspace& ws) { ws.SpeciesTable[2].Price[1] = Money::fromUnits(1000000000000); },
         "In the species prices, species 2 \"Hemlock\", the interior price"},
        {"price line", [](Workspace& ws) { ws.SpeciesPrices[2].Value[3] = Money::fromUnits(-1); },
         "species 1 \"Douglas-fir\", the coast price line 4's value"},
        {"price percent", [](Workspace& ws) { ws.SpeciesPrices[7].Percent[9] = 101; },
         "species 3 \"Cedar\", the interior price line 10's percent: the file holds 101."},
        {"float price percent beyond 100",
         [](Workspace& ws) { ws.SpeciesPrices[7].Percent[0] = std::bit_cast<int32_t>(100.5f); },
         "species 3 \"Cedar\", the interior price line 1's percent: the file holds 100.5. The percent must lie "
         "between 0 and 100 %."},
        {"silviculture years", [](Workspace& ws) { ws.SilviInfo.YearsToHarvest[1] = 30000; },
         "In the silviculture investment, the years to harvest of the alternative"},
        {"treatment cost", [](Workspace& ws) { ws.SilviInfo.TreatmentCost[8] = Money::fromUnits(-1000000000000); },
         "the cost of treatment 9"},
        {"treatment year", [](Workspace& ws) { ws.SilviInfo.TreatmentYear[0] = 301; }, "the year of treatment 1"},
        {"custom MAI", [](Workspace& ws) { ws.SilviInfo.MAI[1] = 101; }, "the MAI of the alternative"},
        {"MAI of no polygon",
         [](Workspace& ws) {
             ws.SilviInfo.PolyIndex[0] = 0;  // nothing chosen: the increment is the form's to show
             ws.SilviInfo.MAI[0] = 500;
         },
         "the MAI of the base case: the file holds 500."},
        {"interest", [](Workspace& ws) { ws.SilviInfo.InterestIndex = 500; }, "the interest rate"},
        {"harvest years", [](Workspace& ws) { ws.HarvestYears = -1; }, "In the settings, the years till harvest"},
        {"price adjustment", [](Workspace& ws) { ws.PriceAdjPercent = 500; },
         "the price adjustment: the file holds 500."},
    };
    TempDir d;
    for (const Case& c : cases) expectOpenedToMend(c.change, d.file("changed.BKF"), c.where, c.name);

    // At the ends of the bounds, and with figures that no form of the
    // polygon's type holds (a polygon without timber has no age, a cost
    // the option works out has no bound of its own), the file opens.
    Workspace file = sampleProject(4);
    file.Polygons[1].Area = file.Polygons[1].AreaHa = 100000.0f;
    file.Polygons[1].HarvestPercent = 0;
    file.Polygons[2].GROVAAge = 1000;
    file.PolyCruise[3].MAI = -100.0;  // an estimate
    file.PolyCruise[3].Volume[0] = 360.1234;
    // The other costs typed per m³: the amount and the cost per hectare are
    // worked out from it, so hold no bound of their own.
    file.PolyHarvCost[2].OtherOption = 2;
    file.PolyHarvCost[2].OtherCost = Money::fromUnits(500);
    file.PolyHarvCost[2].OtherPerHa = Money::fromUnits(2000000);
    file.PolyHarvCost[2].OtherAmount = Money::fromUnits(-5);
    file.PolyHarvCost[2].HaulOption = 0;
    file.PolyHarvCost[2].HaulDistance = 12.5555;
    file.Polygons[3].AreaUnit = 1.0f;  // acres, with the hectares the form works out
    file.Polygons[3].Area = 10.0f;
    file.Polygons[3].AreaHa = static_cast<float>(10.0f * 0.404686);
    file.Polygons[4].MORVAge = 30000;  // no timber
    file.Polygons[4].HarvestPercent = 500;
    file.PolyHarvCost[2].ReforestCost = Money::fromUnits(-50);  // option 0: worked out from the cost per ha
    file.PolyHarvCost[3].HaulOption = 1;                        // the haul cost typed: no distance
    file.PolyHarvCost[3].HaulDistance = 1e30;
    file.PolyHarvCost[3].ReforestOption = 1;  // typed per m3: the cost per ha is worked out
    file.PolyHarvCost[3].ReforestPerHa = Money::fromUnits(-1);
    // Land without timber has no harvesting costs to mend (their form never
    // opens for it): whatever its record holds is no figure of the project.
    file.PolyHarvCost[4].LogOption = 3;
    file.PolyHarvCost[4].LogCost = Money::fromUnits(-5);
    file.PolyHarvCost[4].HaulOption = 0;
    file.PolyHarvCost[4].HaulDistance = 1e30;
    file.SilviInfo.MAI[0] = 500;  // the base case on polygon 1 takes the polygon's increment
    file.ntpSlot(1, 1).Product = 0;
    file.ntpSlot(1, 1).Area = 1e12f;                               // no product
    file.SilviInfo.TreatmentCost[0] = Money::fromUnits(-1000000);  // a grant
    file.ntpSlot(2, 0).PriceLevel = 2;
    file.ntpSlot(2, 0).PriceCustom = Money::fromUnits(-7);  // not the level in force
    bkftest::writeFile(d.file("edges.BKF"), serializeProject(file, kSavedAt));
    Workspace ws = openProgram();
    const LoadOutcome r = loadProjectFile(ws, d.file("edges.BKF"), 872, 844);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.breaches.empty()) << r.breaches.front();
}

// The catalogue a project was saved with is read back to be told against
// the program's, never put in force; a file that ends inside it, or holds
// a count it cannot hold, opens as before with none.
// The previous release kept a deleted polygon's worked-out increment in a
// case turned Custom (9.38333320617676, a float's digits): it opens as its
// box shows it, with no breach; a case on a polygon, and a figure beyond the
// bound, are kept as the file holds them.
TEST(ProjectFile, ACustomCaseIncrementOfManyDecimalsOpensAsItsBoxShowsIt) {
    Workspace src = sampleProject(2);
    src.SilviInfo.PolyIndex = {0, 2};
    src.SilviInfo.MAI = {9.38333320617676, 9.38333320617676};
    Workspace ws = openProgram();
    const LoadOutcome r = parseProject(serializeProject(src, kSavedAt), ws, 872, 844);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.breaches.empty()) << r.breaches.front();
    EXPECT_EQ(ws.SilviInfo.MAI[0], 9.3833);
    EXPECT_EQ(ws.SilviInfo.MAI[1], 9.38333320617676);
    // Said once, on opening, where the next save changes it.
    EXPECT_EQ(r.notes, std::vector<std::string>{"The silviculture analysis's MAI of the base case: the file holds "
                                                "9.38333320617676; 9.3833 is used, and a save stores it."});
    src.SilviInfo.PolyIndex = {-1, 0};
    src.SilviInfo.MAI = {120.123456, 4.5};
    Workspace beyond = openProgram();
    const LoadOutcome b = parseProject(serializeProject(src, kSavedAt), beyond, 872, 844);
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(beyond.SilviInfo.MAI[0], 120.123456);
    EXPECT_EQ(b.breaches.size(), 1u);
    EXPECT_TRUE(b.notes.empty()) << b.notes.front();  // 4.5 is held as the file holds it
}

TEST(ProjectFile, TheSavedCatalogueIsReadNotPutInForce) {
    Workspace src = sampleProject(2);
    src.NTPCatalogue[0].Price[1] = Money::fromUnits(40);
    const std::string bytes = serializeProject(src, kSavedAt);
    Workspace ws = openProgram();
    const std::vector<NTPProductRec> program = ws.NTPCatalogue;
    const LoadOutcome whole = parseProject(bytes, ws, 872, 844);
    ASSERT_TRUE(whole.ok) << whole.error;
    ASSERT_EQ(whole.savedCatalogue.size(), kCatalogueProducts);
    EXPECT_EQ(whole.savedCatalogue[0].Price[1], Money::fromUnits(40));
    EXPECT_EQ(ws.NTPCatalogue[0].Price[1], program[0].Price[1]);  // the program's stays
    // The catalogue block starts after the price adjustment.
    const std::size_t catalogue = bytes.size() - (serializeNTPCatalogue(src.NTPCatalogue).size());
    std::string badCount = bytes;
    badCount[catalogue] = '\x7f';  // more products than the file holds
    for (const std::string& cut : {bytes.substr(0, catalogue + 100), bytes.substr(0, catalogue + 1), badCount}) {
        Workspace w = openProgram();
        const LoadOutcome r = parseProject(cut, w, 872, 844);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.savedCatalogue.empty());
    }
}

// Each figure outside its bound is held by what holds it: a polygon's own
// records by that polygon, the species prices and the settings by the
// project (which leaves the totals blank), the silviculture cases by the
// silviculture form, whichever record the walk passed before.
TEST(ProjectFile, ABreachIsHeldByTheRecordThatHoldsIt) {
    struct Case {
        const char* what;
        std::function<void(Workspace&)> change;
        BreachHolder holder;
        int polygon;
    };
    const Case cases[] = {
        {"a polygon's harvest percent", [](Workspace& ws) { ws.Polygons[2].HarvestPercent = 150; },
         BreachHolder::Polygon, 2},
        {"a polygon's harvesting cost", [](Workspace& ws) { ws.PolyHarvCost[3].LogCost = Money::fromUnits(-5); },
         BreachHolder::Polygon, 3},
        {"a product slot of the last polygon", [](Workspace& ws) { ws.ntpSlot(4, 2).Area = 1e12f; },
         BreachHolder::Polygon, 4},
        {"a species' price, after the last polygon",
         [](Workspace& ws) { ws.SpeciesTable[2].Price[1] = Money::fromUnits(1000000000000); }, BreachHolder::Project,
         0},
        {"a price line's value", [](Workspace& ws) { ws.SpeciesPrices[2].Value[3] = Money::fromUnits(-1); },
         BreachHolder::Project, 0},
        {"the silviculture case", [](Workspace& ws) { ws.SilviInfo.InterestIndex = 500; }, BreachHolder::Silviculture,
         0},
        {"the years till harvest, after the silviculture case", [](Workspace& ws) { ws.HarvestYears = -1; },
         BreachHolder::Project, 0},
        {"the project's zone", [](Workspace& ws) { ws.CurProject.Advanced = 2; }, BreachHolder::Project, 0},
    };
    for (const Case& c : cases) {
        Workspace ws = sampleProject(4);
        ASSERT_TRUE(projectBoundsBreaches(ws).empty()) << projectBoundsBreaches(ws).front().text;
        c.change(ws);
        const std::vector<BoundBreach> b = projectBoundsBreaches(ws);
        ASSERT_EQ(b.size(), 1u) << c.what;
        EXPECT_EQ(b[0].holder, c.holder) << c.what << ": " << b[0].text;
        EXPECT_EQ(b[0].polygon, c.polygon) << c.what << ": " << b[0].text;
    }
}
