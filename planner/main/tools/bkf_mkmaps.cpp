// Writes the planner's map pictures into a folder: the large location map
// map.gif (872 x 844), the key strip index.gif (16 x 1: pixel 0 "none",
// pixel i the key colour of index i - 1) and three overlays of the map's
// size whose pixels are key colours: fiz.gif the zone index, region.gif the
// district index within the region and district.gif the region index (the
// location form reads them this way round).
//
// The country is made up: sea to the west, the Westshore region along the
// coast, the Central Plateau inland and the Northern Ranges to the north and
// east; twelve districts per region around fixed seed points (the towns of
// places.dat lie in their own zones and, where the data says so, districts).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gifwrite.h"

namespace {

constexpr int kW = 872, kH = 844;

struct Seed {
    int x, y;
};
// Seeds of districts 0..11 of each region.
const Seed kSeeds[3][12] = {
    {{118, 402},
     {120, 100},
     {206, 380},
     {250, 120},
     {300, 520},
     {130, 600},
     {250, 700},
     {120, 780},
     {300, 300},
     {180, 240},
     {300, 820},
     {170, 500}},
    {{402, 310},
     {470, 420},
     {400, 480},
     {530, 480},
     {420, 580},
     {540, 600},
     {520, 250},
     {400, 680},
     {530, 700},
     {420, 800},
     {540, 810},
     {560, 350}},
    {{420, 100},
     {520, 90},
     {610, 140},
     {700, 96},
     {810, 110},
     {650, 300},
     {780, 320},
     {640, 450},
     {790, 480},
     {650, 620},
     {790, 650},
     {720, 790}},
};
// Towns marked on the map: the positions of places.dat, which are given on
// a reference map of half this size (the location form doubles them).
const Seed kTowns[] = {{118, 402}, {160, 456}, {206, 380}, {402, 310}, {456, 362},
                       {520, 250}, {610, 140}, {700, 96},  {300, 520}};

bool land(int x, int y) {
    const double coast = 70 + 25 * std::sin(y / 37.0) + 12 * std::sin(y / 11.0);
    return x > coast;
}

int region(int x, int y) {
    if (x >= 350 && y < 200 + 30 * std::sin(x / 60.0)) return 2;
    if (x >= 580 + 20 * std::sin(y / 50.0)) return 2;
    if (x < 350 + 25 * std::sin(y / 45.0)) return 0;
    return 1;
}

int zone(int r, int y) {
    if (r == 0) return y < 430 ? 0 : y < 500 ? 1 : 2;
    if (r == 1) return y < 340 ? 3 : 4;
    return 5;
}

int district(int r, int x, int y) {
    int best = 0;
    long bestD = -1;
    for (int d = 0; d < 12; ++d) {
        const long dx = x - kSeeds[r][d].x, dy = y - kSeeds[r][d].y;
        const long dist = dx * dx + dy * dy;
        if (bestD < 0 || dist < bestD) {
            bestD = dist;
            best = d;
        }
    }
    return best;
}

// Key colours: index 0 "none" (white), then 15 distinct colours.
const uint32_t kKeys[16] = {
    0xFFFFFF, 0xE6194B, 0x3CB44B, 0xFFE119, 0x4363D8, 0xF58231, 0x911EB4, 0x46F0F0,
    0xF032E6, 0xBCF60C, 0xFABEBE, 0x008080, 0xE6BEFF, 0x9A6324, 0x800000, 0xAAFFC3,
};

bool write(const std::string& path, int w, int h, const std::vector<uint32_t>& pal, const std::vector<uint8_t>& px) {
    const std::string gif = forms::encodeGif(w, h, pal, px);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);  // named-write: a build step's own output
    out << gif;
    return !gif.empty() && static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bkf_mkmaps <folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::size_t n = static_cast<std::size_t>(kW) * kH;
    std::vector<int> reg(n, -1), dis(n, -1), zon(n, -1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (!land(x, y)) continue;
            const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
            reg[i] = region(x, y);
            zon[i] = zone(reg[i], y);
            dis[i] = district(reg[i], x, y);
        }

    // The map: sea, land shaded by zone, district and region borders, towns.
    const std::vector<uint32_t> pal = {0x78AADC, 0xC8E0A8, 0xB8D898, 0xA8CC90, 0xD8DCA0, 0xCCD494,
                                       0xBCD2B0, 0x8C8C8C, 0x303030, 0xA02020, 0x4A7FB0};
    enum { Sea = 0, Zone0 = 1, DistrictLine = 7, RegionLine = 8, Town = 9, Coast = 10 };
    std::vector<uint8_t> map(n, Sea);
    auto at = [](int x, int y) { return static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x); };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::size_t i = at(x, y);
            if (reg[i] < 0) {
                const bool shore = (x + 1 < kW && reg[at(x + 1, y)] >= 0);
                map[i] = shore ? Coast : Sea;
                continue;
            }
            map[i] = static_cast<uint8_t>(Zone0 + zon[i]);
            const std::size_t r = x + 1 < kW ? at(x + 1, y) : i, d = y + 1 < kH ? at(x, y + 1) : i;
            if (reg[r] >= 0 && dis[r] != dis[i]) map[i] = DistrictLine;
            if (reg[d] >= 0 && dis[d] != dis[i]) map[i] = DistrictLine;
            if ((reg[r] >= 0 && reg[r] != reg[i]) || (reg[d] >= 0 && reg[d] != reg[i])) map[i] = RegionLine;
        }
    for (const Seed& t : kTowns)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dx * dx + dy * dy <= 5) map[at(t.x + dx, t.y + dy)] = Town;

    std::vector<uint32_t> keys(kKeys, kKeys + 16);
    std::vector<uint8_t> strip(16);
    for (int i = 0; i < 16; ++i) strip[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    std::vector<uint8_t> fiz(n, 0), byDistrict(n, 0), byRegion(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (reg[i] < 0) continue;
        fiz[i] = static_cast<uint8_t>(zon[i] + 1);
        byDistrict[i] = static_cast<uint8_t>(dis[i] + 1);
        byRegion[i] = static_cast<uint8_t>(reg[i] + 1);
    }
    // named-write: a build step's own output files
    const bool ok = write(dir + "map.gif", kW, kH, pal, map) && write(dir + "index.gif", 16, 1, keys, strip) &&
                    write(dir + "fiz.gif", kW, kH, keys, fiz) && write(dir + "region.gif", kW, kH, keys, byDistrict) &&
                    write(dir + "district.gif", kW, kH, keys, byRegion);
    if (!ok) {
        std::fprintf(stderr, "bkf_mkmaps: cannot write the pictures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
