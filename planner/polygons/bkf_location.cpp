#include "bkf_location.h"

#include <algorithm>
#include <cmath>

#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_mainmodel.h"
#include "bkf_projectfile.h"
#include "aktext.h"

namespace bkf {

namespace {

std::string shown(std::string_view cp1252) { return utf8FromCp1252(TrimFixStr(cp1252)); }

int16_t round16(double v) { return static_cast<int16_t>(std::clamp(roundHalfEven(v), -32768.0, 32767.0)); }

void setDistrict(Workspace& ws) {
    if (const LocationRec* d = projectDistrict(ws)) ws.CurLocation = *d;
    UpdateLocationDefaults(ws);
}

// The digits at pos (after any blanks) as a whole number read through the
// typed-number reader; pos moves past them. None when no digits stand there.
std::optional<int> dateNumber(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start) return std::nullopt;
    // None for too many digits for a date.
    const std::optional<double> n = appkit::ReadTypedWholeNumber(text.substr(start, pos - start), 0, 99999).Number();
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

// Whether pos holds the character c (after any blanks); pos moves past it.
bool dateMark(std::string_view text, std::size_t& pos, char c) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The short form "2007-05-05" (the whole text; a dash right after a number).
bool shortDate(std::string_view text, int& y, int& m, int& d) {
    std::size_t pos = 0;
    auto dash = [&] { return pos < text.size() && text[pos++] == '-'; };
    const auto yy = dateNumber(text, pos);
    if (!yy || !dash()) return false;
    const auto mm = dateNumber(text, pos);
    if (!mm || !dash()) return false;
    const auto dd = dateNumber(text, pos);
    if (!dd || pos != text.size()) return false;
    y = *yy, m = *mm, d = *dd;
    return true;
}

// The long form "May 5, 2007" or "May 5 2007" (the whole text).
bool longDate(std::string_view text, int& y, int& m, int& d) {
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i) {
        const std::string_view name = months[i];
        if (text.substr(0, name.size()) != name) continue;
        std::size_t pos = name.size();
        const auto dd = dateNumber(text, pos);
        if (!dd) return false;
        dateMark(text, pos, ',');  // the comma is optional
        const auto yy = dateNumber(text, pos);
        if (!yy || pos != text.size()) return false;
        y = *yy, m = i + 1, d = *dd;
        return true;
    }
    return false;
}

// "Reads as a date": the long form "May 5, 2007" or the short "2007-05-05",
// with nothing after it.
std::optional<double> parseDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (!shortDate(text, y, m, d) && !longDate(text, y, m, d)) return std::nullopt;
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    const double ole = oleFromCivil({y, m, d, 0, 0, 0});
    if (civilFromOle(ole).day != d) return std::nullopt;  // 31 April and the like
    return ole;
}

}  // namespace

std::string locationDescription(const Workspace& ws) {
    const int r = ws.CurProject.Region;
    const std::string region = r >= 0 && r < kRegions ? shown(ws.ref.RegionNames[static_cast<std::size_t>(r)].raw())
                                                      : "";
    const LocationRec* d = projectDistrict(ws);
    return region + "\r\n" + (d ? shown(d->Name.raw()) : "") +
           " Forest District\r\nFIZ: " + shown(ws.CurProject.FIZ.raw());
}

void zoneStep(Workspace& ws, LocationFields& f, int p) {
    if (p < 0 || p > ws.ref.FIZCount()) return;
    f.zonePos = p;
    const FIZRec& z = ws.ref.FIZTable[static_cast<std::size_t>(p)];
    // The zone's own bytes from fiz.dat, never its shown text converted back.
    ws.CurProject.FIZ.handOn(z.Zone);
    ws.CurProject.Interior = z.CoastInterior.raw() == "I" ? 1 : 0;
    f.util = formatNumber(z.Utilization, "0.0");
    f.utilization = z.Utilization;
    f.psyu = shown(z.PSYU.raw());
    f.sc = shown(z.NCSpec.raw());
    f.psyuBytes.handOn(z.PSYU);
    f.scBytes.handOn(z.NCSpec);
}

LocationFields loadLocationForm(Workspace& ws) {
    LocationFields f;
    f.zones.push_back("");
    for (int i = 1; i <= ws.ref.FIZCount(); ++i)
        f.zones.push_back(shown(ws.ref.FIZTable[static_cast<std::size_t>(i)].Zone.raw()));
    const ProjectInfoRec& p = ws.CurProject;
    f.name = shown(p.UserName.raw());
    f.locDesc = shown(p.LocationDesc.raw());
    f.date = formatLongDate(p.ProjectDate);
    f.dateShown = f.date;
    const int pos = p.FIZIndex + 1;
    zoneStep(ws, f, pos >= 0 && pos <= ws.ref.FIZCount() ? pos : 0);
    f.advanced = ws.CurProject.Advanced != 0;
    f.util = formatNumber(ws.CurProject.Utilization, "0.0");
    f.utilization = ws.CurProject.Utilization;
    f.psyu = shown(ws.CurProject.PSYU.raw());
    f.sc = shown(ws.CurProject.NCSpec.raw());
    f.psyuBytes.handOn(ws.CurProject.PSYU);
    f.scBytes.handOn(ws.CurProject.NCSpec);
    f.desc = locationDescription(ws);
    return f;
}

std::string locationDateProblem(const LocationFields& f) {
    if (parseDate(TrimFixStr(f.date))) return {};
    return "The date must read as a date, such as " + formatLongDate(oleFromCivil({2007, 5, 5, 0, 0, 0})) +
           " or 2007-05-05";
}

std::string locationTextProblem(const FixedText<64>& field, const std::string& typed) {
    return typedTextProblem(field, typed);
}

bool locationDone(Workspace& ws, const LocationFields& f) {
    const auto date = parseDate(TrimFixStr(f.date));
    const auto zone = static_cast<std::size_t>(f.zonePos);
    if (!date || zone >= ws.ref.FIZTable.size()) return false;
    ProjectInfoRec& p = ws.CurProject;
    // Both texts are read before any field is written: a refused one (its
    // reason marked by the form) leaves the whole record as it was.
    ProjectInfoRec texts = p;
    if (!storeTypedText(texts.LocationDesc, f.locDesc).empty() || !storeTypedText(texts.UserName, f.name).empty())
        return false;
    p.LocationDesc = texts.LocationDesc;
    p.UserName = texts.UserName;
    p.FIZIndex = static_cast<int16_t>(f.zonePos - 1);
    // The chosen zone's bytes from fiz.dat (the list shows them).
    p.FIZ.handOn(ws.ref.FIZTable[zone].Zone);
    // The figure the read-only box stands for, never its rounded text read back.
    p.Utilization = f.utilization;
    p.PSYU = f.psyuBytes;
    p.NCSpec = f.scBytes;
    // The date as typed; a text left as shown keeps the stored date (and
    // its time of day) bit for bit.
    if (TrimFixStr(f.date) != TrimFixStr(f.dateShown)) p.ProjectDate = *date;
    p.Advanced = f.advanced ? 1 : 0;
    return true;
}

std::optional<std::pair<int, int>> chooseTown(Workspace& ws, LocationFields& f, int row, float mapWidth,
                                              float mapHeight) {
    if (row < 1 || row > ws.ref.PlaceCount()) return std::nullopt;
    const PlaceRec& t = ws.ref.PlaceTable[static_cast<std::size_t>(row)];
    const float fx = static_cast<float>(t.MapX) * mapWidth / 872.0f * 2.0f - 60.0f;
    const float fy = static_cast<float>(t.MapY) * mapHeight / 844.0f * 2.0f - 60.0f;
    ProjectInfoRec& p = ws.CurProject;
    p.MapX = round16(fx);
    p.MapY = round16(fy);
    p.LocationDesc.handOn(t.Name);
    p.District = t.District;
    p.Region = t.Region;
    p.FIZ.handOn(t.FIZ);
    ConvertOldDistrictIDs(p, ws.ref);
    setDistrict(ws);
    f.desc = locationDescription(ws);
    const char zone = t.FIZ.bytes()[0];
    // A zone letter beyond the zone list leaves the zone unchosen.
    int index = zone == '\0' ? -1 : zone - 'A';
    if (index < -1 || index + 1 > ws.ref.FIZCount()) index = -1;
    p.FIZIndex = static_cast<int16_t>(index);
    f.locDesc = shown(t.Name.raw());
    zoneStep(ws, f, index + 1);
    if (fx > 0 && fy > 0) return std::make_pair(static_cast<int>(p.MapX), static_cast<int>(p.MapY));
    return std::nullopt;
}

std::optional<int> keyIndex(const std::array<long, 16>& keys, long colour) {
    for (int i = 0; i < 16; ++i)
        if (keys[static_cast<std::size_t>(i)] == colour) return i - 1;
    return std::nullopt;
}

void MapIndices::update(const std::array<long, 16>& keys, long fizColour, long districtColour, long regionColour) {
    if (auto z = keyIndex(keys, fizColour)) zone = *z;
    if (zone == -1) return;
    if (auto d = keyIndex(keys, districtColour)) district = *d;
    if (auto r = keyIndex(keys, regionColour)) region = *r;
}

std::pair<int, int> keepInside(int x, int y, int w, int h) {
    if (x + 30 > w) x = w - 30;
    if (y + 30 > h) y = h - 30;
    return {std::max(x, 30), std::max(y, 30)};
}

MapClick clickMap(Workspace& ws, LocationFields& f, const MapIndices& at, int x, int y, int shownWidth, int shownHeight,
                  int largeWidth) {
    MapClick out;
    zoneStep(ws, f, at.zone + 1);
    if (at.region == -1 || at.district == -1 || at.region >= kRegions || at.district >= kDistricts) return out;
    ProjectInfoRec& p = ws.CurProject;
    p.Region = static_cast<int16_t>(at.region);
    p.District = static_cast<int16_t>(at.district);
    setDistrict(ws);
    const std::string name = shown(ws.CurLocation.Name.raw());
    f.locDesc = name;
    const double t = shownWidth > 0 ? static_cast<double>(largeWidth) / shownWidth : 1.0;
    p.MapX = round16(x * t - 60);
    p.MapY = round16(y * t - 60);
    p.FIZIndex = static_cast<int16_t>(at.zone);
    // The district's own name from dist.dat, never its shown text converted back.
    p.LocationDesc.handOn(ws.CurLocation.Name);
    f.desc = locationDescription(ws);
    const auto [cx, cy] = keepInside(x, y, shownWidth, shownHeight);
    out.located = true;
    out.cutX = static_cast<int>(roundHalfEven(cx * t - 60));
    out.cutY = static_cast<int>(roundHalfEven(cy * t - 60));
    return out;
}

}  // namespace bkf
