#include "bkf_projectfile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <optional>
#include <cmath>

#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_recordbounds.h"

namespace bkf {

namespace {

FileHeaderRec headerForSave(double savedAt) {
    FileHeaderRec h;
    h.Title.assign(kProgramTitle);
    h.ReleaseText.assign("Release");
    h.ReleaseDate.assign("May 2007");
    h.Version = static_cast<float>(kProgramVersion);
    h.SavedAt = savedAt;
    return h;
}

void checkSize(std::size_t have, std::size_t want, const char* what) {
    if (have != want)
        throw std::length_error(std::string("The workspace's ") + what + " do not match the polygon count.");
}

// Every release of the planner writes its name at the head of its files;
// a file that starts otherwise (another program's, renamed) is no project,
// whatever its version bytes happen to read.
bool headerNamesThePlanner(const FileHeaderRec& h) {
    std::string title = h.Title.raw();
    while (!title.empty() && (title.back() == ' ' || title.back() == '\0')) title.pop_back();
    return title == kProgramTitle;
}

int16_t clampToInt16(double v) {
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

}  // namespace

namespace {

std::string entryImage(const NTPProductRec& r) {
    ByteWriter w;
    write(w, r);
    return w.data();
}

// The number of the entry given among the catalogue's from `first` (index
// from 0) on, byte for byte; else it follows the catalogue's last.
int entryNumber(std::vector<NTPProductRec>& catalogue, std::size_t first, const NTPProductRec& entry) {
    const std::string image = entryImage(entry);
    for (std::size_t k = first; k < catalogue.size(); ++k)
        if (entryImage(catalogue[k]) == image) return static_cast<int>(k + 1);
    catalogue.push_back(entry);
    return static_cast<int>(catalogue.size());
}

}  // namespace

FileProducts productsForFile(const Workspace& ws) {
    FileProducts out{ws.NTPCatalogue, ws.PolyNTP};
    const std::vector<NTPProductRec>& held = ws.NTPProjectCopy;
    auto carried = [&](const PolyNTPRec& slot) {
        return slot.ProductForeign && slot.Product >= 1 && slot.Product <= static_cast<int>(held.size());
    };
    // The project's entry of a slot kept missing follows the catalogue's
    // last, once (its other slots, and another number of the project
    // holding the very same entry, find it there); no entry of the
    // catalogue is written over. It never takes the number of the
    // catalogue's own entry of that product: the slot reads missing now,
    // and must when the file is opened again.
    for (std::size_t n = 3; n < out.slotRecords.size(); ++n) {
        PolyNTPRec& slot = out.slotRecords[n];
        if (!carried(slot)) continue;
        const int at = entryNumber(out.catalogue, ws.NTPCatalogue.size(),
                                   held[static_cast<std::size_t>(slot.Product - 1)]);
        slot.Product = static_cast<int16_t>(std::min(at, 32767));
    }
    // A product the file holds no entry for (missing when it was saved)
    // names no product of the file's catalogue: past its last.
    const int past = static_cast<int>(std::min<std::size_t>(out.catalogue.size() + 1, 32767));
    for (std::size_t n = 3; n < out.slotRecords.size(); ++n) {
        const PolyNTPRec& slot = ws.PolyNTP[n];  // as the workspace names it
        const int k = slot.Product;
        if (carried(slot) || k < 1 || k >= past) continue;
        if (slot.ProductForeign) out.slotRecords[n].Product = static_cast<int16_t>(past);
    }
    return out;
}

std::string serializeProject(const Workspace& ws, double savedAt) {
    const auto n = static_cast<std::size_t>(ws.PolyCount + 1);
    if (ws.PolyCount < 0 || ws.PolyCount > kMaxPolygons)
        throw std::length_error("The project holds " + std::to_string(ws.PolyCount) + " polygons.");
    checkSize(ws.Polygons.size(), n, "polygons");
    checkSize(ws.PolyCruise.size(), n, "cruise records");
    checkSize(ws.PolyHarvCost.size(), n, "harvest cost records");
    checkSize(ws.PolyCurve.size(), n, "yield curves");
    checkSize(ws.PolyNTP.size(), 3 * n, "product slots");
    const auto s = static_cast<std::size_t>(ws.SpeciesCount + 1);
    if (ws.SpeciesCount < 0 || ws.SpeciesTable.size() != s || ws.SpeciesPrices.size() != 2 * s)
        throw std::length_error("The species tables do not match the species count.");
    if (ws.NTPCatalogue.size() > 32767) throw std::length_error("The product catalogue is too long.");

    ByteWriter w;
    write(w, headerForSave(savedAt));                   // 1
    w.i16(ws.PolyCount);                                // 2
    write(w, ws.CurProject);                            // 3
    write(w, ws.CurLocation);                           // 4
    for (const auto& r : ws.Polygons) write(w, r);      // 5
    for (const auto& r : ws.PolyCruise) write(w, r);    // 6
    for (const auto& r : ws.PolyHarvCost) write(w, r);  // 7
    for (const auto& r : ws.PolyCurve) write(w, r);     // 8
    const FileProducts products = productsForFile(ws);
    for (const auto& r : products.slotRecords) write(w, r);  // 9
    w.i16(ws.SpeciesCount);                                  // 10
    for (const auto& r : ws.SpeciesTable) write(w, r);       // 11
    for (const auto& r : ws.SpeciesPrices) write(w, r);      // 12
    write(w, ws.SilviInfo);                                  // 13
    write(w, ws.SilviValues[0]);                             // 14
    write(w, ws.SilviValues[1]);
    w.i16(ws.HarvestYears);     // 15
    w.i16(ws.PriceAdjPercent);  // 16
    if (products.catalogue.size() > 32767) throw std::length_error("The product catalogue is too long.");
    w.i16(static_cast<int16_t>(products.catalogue.size()));  // 17
    for (const auto& r : products.catalogue) write(w, r);    // 18
    return w.data();
}

void ConvertOldDistrictIDs(ProjectInfoRec& project, const ReferenceTables& ref) {
    for (const DistConvertRec& c : ref.DistConvert) {
        if (c.OldRegion == project.Region && c.OldDistrict == project.District) {
            project.District = c.NewDistrict;
            project.Region = c.NewRegion;
            return;
        }
    }
}

void ShiftOldProductNumbers(Workspace& ws) {
    for (int i = 1; i <= ws.PolyCount; ++i)
        for (int s = 0; s < 3; ++s) {
            PolyNTPRec& slot = ws.ntpSlot(i, s);
            if (slot.Product >= 6) slot.Product = static_cast<int16_t>(slot.Product + 2);
        }
}

int32_t percentFromFile(int32_t stored) {
    if (stored >= 0 && stored <= 100) return stored;
    // The integers 101 and up to 8,388,607 read as floats below the normal
    // range (denormals), which no save of ours wrote: they stay integers.
    const float f = std::bit_cast<float>(stored);
    if (!std::isnormal(f) || !(f > 0.0f && f <= 100.0f)) return stored;
    return static_cast<int32_t>(roundHalfEven(static_cast<double>(f)));
}

namespace {

// The bytes of a stored percent as a float an earlier save wrote, when
// they read as one (a normal float: the integers of today's saves from 101
// to 8,388,607 read as denormals).
std::optional<float> percentFloat(int32_t stored) {
    const float f = std::bit_cast<float>(stored);
    if (!std::isnormal(f)) return std::nullopt;
    return f;
}

// The float as written: the shortest text that reads back as it ("33.3").
std::string floatWritten(float f) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

}  // namespace

double percentAsWritten(int32_t stored) {
    if (stored >= 0 && stored <= 100) return stored;
    const auto f = percentFloat(stored);
    return f ? static_cast<double>(*f) : static_cast<double>(stored);
}

namespace {

// Renumbers species.dat's aliases to the project's species table by species
// code; aliases of species the project does not hold are dropped.
std::vector<SpeciesAliasRec> remapAliases(const SpeciesFileTables& file, const std::vector<SpeciesRec>& table) {
    std::vector<SpeciesAliasRec> out;
    SpeciesAliasRec zero;
    zero.Code.assign("");
    out.push_back(zero);
    for (std::size_t i = 1; i < file.SpeciesAlias.size(); ++i) {
        const SpeciesAliasRec& a = file.SpeciesAlias[i];
        if (a.SpeciesNo < 1 || static_cast<std::size_t>(a.SpeciesNo) >= file.SpeciesTable.size()) continue;
        const std::string code = TrimFixStr(file.SpeciesTable[static_cast<std::size_t>(a.SpeciesNo)].Code);
        for (std::size_t k = 1; k < table.size(); ++k) {
            if (TrimFixStr(table[k].Code) == code) {
                SpeciesAliasRec m = a;
                m.SpeciesNo = static_cast<int16_t>(k);
                out.push_back(m);
                break;
            }
        }
    }
    return out;
}

// Older files carry no species tables of their own and the oldest no
// silviculture case: start those from the program's defaults rather than
// from whatever the previous project held.
void startFromProgramDefaults(Workspace& ws, bool old, float v) {
    ws.NTPProjectCopy.clear();
    if (old) {
        const SpeciesFileTables& f = ws.ref.speciesFile;
        if (f.loaded) {
            ws.SpeciesCount = f.SpeciesCount;
            ws.SpeciesTable = f.SpeciesTable;
            ws.SpeciesPrices = f.SpeciesPrices;
            ws.SpeciesAlias = f.SpeciesAlias;
        }
    }
    if (!(v > kVersionSilviculture)) {
        ws.SilviInfo = SilviRec{};
        applySilviDefaults(ws.SilviInfo);
        ws.SilviValues = {};
    }
}

// The project's place: an older file's map point moves onto today's map and
// its district number is converted; the location comes from the district
// table.
void placeProject(Workspace& ws, bool old, float mapWidth, float mapHeight) {
    if (old) {
        // Map points of older files are on a smaller map.
        float x = static_cast<float>(ws.CurProject.MapX) * mapWidth / 872.0f * 2.0f - 60.0f;
        float y = static_cast<float>(ws.CurProject.MapY) * mapHeight / 844.0f * 2.0f - 60.0f;
        ws.CurProject.MapX = clampToInt16(roundHalfEven(x));
        ws.CurProject.MapY = clampToInt16(roundHalfEven(y));
        ConvertOldDistrictIDs(ws.CurProject, ws.ref);
    }
    const int region = ws.CurProject.Region, district = ws.CurProject.District;
    if (region < 0 || region >= kRegions || district < 0 || district >= kDistricts)
        throw FormatError("The file names region " + std::to_string(region) + ", district " + std::to_string(district) +
                          ", which the district table does not hold.");
    ws.CurLocation = ws.ref.LocationTable[static_cast<std::size_t>(region)][static_cast<std::size_t>(district)];
    UpdateLocationDefaults(ws);
}

// The polygons and what each holds: cruise (an older file's polygons start
// one management type on, with no MAI), harvest costs, yield curves and
// product slots.
void readPolygons(ByteReader& rd, Workspace& ws, int16_t polyCount, bool old, float v) {
    ws.resizePolygons(polyCount);
    rd.setContext("the polygons");
    for (auto& r : ws.Polygons) read(rd, r);
    if (old) {
        for (int i = 1; i <= polyCount; ++i) {
            ws.Polygons[static_cast<std::size_t>(i)].ManagementType = managementKindFromStored(
                static_cast<int16_t>(storedNumber(ws.Polygons[static_cast<std::size_t>(i)].ManagementType) + 1));
            ws.PolyCruise[static_cast<std::size_t>(i)].MAI = kMaiUnknown;
        }
    } else {
        rd.setContext("the cruise records");
        for (auto& r : ws.PolyCruise) read(rd, r);
    }
    rd.setContext("the harvest costs");
    for (auto& r : ws.PolyHarvCost) read(rd, r);
    rd.setContext("the yield curves");
    for (auto& r : ws.PolyCurve) read(rd, r);
    if (v > kVersionProducts) {
        rd.setContext("the product slots");
        for (auto& r : ws.PolyNTP) read(rd, r);
        if (old) ShiftOldProductNumbers(ws);
    }
}

// Converts a price record's float percents (earlier saves) to the
// integers they stand for; one with a fraction is noted with the value
// used. `where` names the species and its zone's price lines.
void convertFloatPercents(SpeciesPriceRec& r, const std::string& where, std::vector<std::string>& notes) {
    for (std::size_t i = 0; i < r.Percent.size(); ++i) {
        int32_t& p = r.Percent[i];
        const int32_t used = percentFromFile(p);
        if (used == p) continue;
        const float f = *percentFloat(p);
        if (static_cast<double>(f) != static_cast<double>(used))
            notes.push_back(where + " line " + std::to_string(i + 1) + "'s percent: the file holds " + floatWritten(f) +
                            "; " + std::to_string(used) + " is used.");
        p = used;
    }
}

// The species table and its prices (an older file's species block is
// skipped); the aliases follow the table's numbers.
void readSpeciesTables(ByteReader& rd, Workspace& ws, bool old, std::vector<std::string>& notes) {
    if (old) {
        rd.setContext("the older species block");
        const int16_t c = rd.i16();
        if (c < 0) throw FormatError("The file's older species block has an invalid count.");
        rd.skip(static_cast<std::size_t>(c + 1) * 102);
        return;
    }
    rd.setContext("the species table");
    const int16_t s = rd.i16();
    if (s < 0 || s == 32767) throw FormatError("The file's species count " + std::to_string(s) + " is invalid.");
    // Each species takes at least 46 bytes and its two price records 276.
    if (static_cast<std::size_t>(s + 1) * (46 + 2 * 148) > rd.remaining())
        throw FormatError("The file's species count " + std::to_string(s) + " does not fit its length.");
    std::vector<SpeciesRec> table(static_cast<std::size_t>(s + 1));
    for (auto& r : table) read(rd, r);
    rd.setContext("the species prices");
    std::vector<SpeciesPriceRec> prices(static_cast<std::size_t>(2 * (s + 1)));
    for (std::size_t j = 0; j < prices.size(); ++j) {
        read(rd, prices[j]);
        // Files saved before the percents were integers hold floats: they
        // are converted here, once, and saved as integers.
        const SpeciesRec& sp = table[j / 2];
        const std::string name = TrimFixStr(sp.Name).empty() ? TrimFixStr(sp.Code) : TrimFixStr(sp.Name);
        convertFloatPercents(prices[j],
                             "In the species prices, species " + std::to_string(j / 2) + " \"" + utf8FromCp1252(name) +
                                 "\", the " + (j % 2 == 0 ? "coast" : "interior") + " price",
                             notes);
    }
    ws.SpeciesCount = s;
    ws.SpeciesTable = std::move(table);
    ws.SpeciesPrices = std::move(prices);
    ws.SpeciesAlias = remapAliases(ws.ref.speciesFile, ws.SpeciesTable);
}

// The silviculture case (an older block is skipped), the harvest years and
// the price adjustment.
void readSilvicultureAndSettings(ByteReader& rd, Workspace& ws, float v) {
    if (v > kVersionSilviculture) {
        rd.setContext("the silviculture case");
        read(rd, ws.SilviInfo);
        read(rd, ws.SilviValues[0]);
        read(rd, ws.SilviValues[1]);
    } else {
        rd.setContext("the older silviculture block");
        rd.skip(408);
    }
    rd.setContext("the harvest years");
    ws.HarvestYears = rd.i16();
    rd.setContext("the price adjustment");
    ws.PriceAdjPercent = rd.i16();
    if (ws.PriceAdjPercent == 0) ws.PriceAdjPercent = 100;
}

// The catalogue saved with the project, read to be told against the
// program's own, which stays in force. A file that ends in it, or holds a
// count it cannot hold, has none: the blocks were never needed to open it.
std::vector<NTPProductRec> readSavedCatalogue(ByteReader& rd) {
    try {
        rd.setContext("the product catalogue");
        const int16_t n = rd.i16();
        // Each entry takes at least its fixed bytes and four text lengths.
        if (n < 0 || static_cast<std::size_t>(n) * (NTPProductRec::kFixedFileSize + 8) > rd.remaining()) return {};
        std::vector<NTPProductRec> out(static_cast<std::size_t>(n));
        for (auto& r : out) read(rd, r);
        return out;
    } catch (const FormatError&) {
        return {};
    }
}

}  // namespace

LoadOutcome parseProject(std::string_view bytes, Workspace& ws, float mapWidth, float mapHeight) {
    LoadOutcome out;
    ByteReader rd(bytes);
    try {
        rd.setContext("the file header");
        FileHeaderRec header;
        read(rd, header);
        if (!headerNamesThePlanner(header))
            throw FormatError(
                "The file is not a Brackenfold Planner project (it does not start with the "
                "planner's name).");
        const float v = header.Version;
        if (!std::isfinite(v) || v < 0.0f)
            throw FormatError("The file is not a Brackenfold Planner project (its version number is invalid).");
        const bool old = v < kVersionCurrentLayout;
        out.oldFile = old;

        rd.setContext("the polygon count");
        const int16_t polyCount = rd.i16();
        if (polyCount < 0 || polyCount > kMaxPolygons)
            throw FormatError("The file holds " + std::to_string(polyCount) + " polygons; a project has 0 to 50.");
        rd.setContext("the project information");
        read(rd, ws.CurProject);
        rd.setContext("the location");
        LocationRec fileLocation;
        read(rd, fileLocation);  // read and not used: the district table holds the location

        startFromProgramDefaults(ws, old, v);
        placeProject(ws, old, mapWidth, mapHeight);
        readPolygons(rd, ws, polyCount, old, v);
        readSpeciesTables(rd, ws, old, out.notes);
        readSilvicultureAndSettings(rd, ws, v);
        // An older release's product numbers were moved on above; its
        // catalogue is not told against today's.
        if (!old) out.savedCatalogue = readSavedCatalogue(rd);

        // A silviculture case naming a polygon the file does not hold names
        // none.
        for (auto& p : ws.SilviInfo.PolyIndex)
            if (p < -1 || p > polyCount) p = 0;
        // A custom case's increment with more decimals than its box holds
        // (the previous release kept a deleted polygon's worked-out one,
        // 9.38333320617676) is read as the box shows it (9.3833), and said
        // once: the next save stores it so.
        for (std::size_t c = 0; c < 2; ++c) {
            double& mai = ws.SilviInfo.MAI[c];
            if (ws.SilviInfo.PolyIndex[c] > 0 || !std::isfinite(mai) || !withinBound(mai, kMaiBound)) continue;
            const double held = heldFigure(mai, kMaiBound);
            if (held == mai) continue;
            out.notes.push_back(std::string("The silviculture analysis's MAI of the ") +
                                (c == 0 ? "base case" : "alternative") + ": the file holds " +
                                formatNumber(mai, "0.##############") + "; " + formatNumber(held, "0.####") +
                                " is used, and a save stores it.");
            mai = held;
        }
        // A figure no form accepts (a file changed outside the program, an
        // older release's) is kept as the file holds it and named; the
        // views hold what holds it out until a form mends it.
        for (const BoundBreach& b : projectBoundsBreaches(ws)) out.breaches.push_back(b.text);

        ws.FileHeader = header;
        ws.CurPolyIndex = 0;
        ws.PolyValueTotal = PolyValueRec{};
        ws.CO2Totals = {0.0, 0.0};
        out.ok = true;
    } catch (const FormatError& e) {
        out.ok = false;
        out.error = e.what();
    }
    return out;
}

std::string saveProjectFile(Workspace& ws, const std::string& path) {
    const double now = oleNow();
    std::string bytes;
    try {
        bytes = serializeProject(ws, now);
    } catch (const std::exception& e) {
        return std::string("The project could not be saved: ") + e.what();
    }
    std::string err = writeFileAtomically(path, bytes);
    if (!err.empty()) return "The project could not be saved.\r\n" + err;
    ws.FileHeader = headerForSave(now);
    return {};
}

LoadOutcome loadProjectFile(Workspace& ws, const std::string& path, float mapWidth, float mapHeight) {
    LoadOutcome out;
    std::string data, error;
    if (!readWholeFile(path, data, error)) {
        out.error = "The project file could not be opened.\r\n" + path + "\r\n" + error;
        return out;
    }
    Workspace fresh = ws;
    out = parseProject(data, fresh, mapWidth, mapHeight);
    if (!out.ok) {
        out.error = "The project file could not be read; the open project is unchanged.\r\n" + path + "\r\n" +
                    out.error;
        return out;
    }
    fresh.ProjectFileName = path;
    fresh.ProjectFileTitle = FileFromPath(path);
    ws = std::move(fresh);
    return out;
}

}  // namespace bkf
