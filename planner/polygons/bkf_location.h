// The project location without Qt: the project information form's fields
// and steps (load, zone, done), the choice of a town from the list, and the
// map's key-colour lookup and click. The windows (bkf_locationwindows.h)
// bind controls to these and do the drawing.
//
// The caller has loaded the reference tables; every step writes the
// workspace's CurProject (and CurLocation for a town or map choice) as the
// form would. Nothing here reads files or draws.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

constexpr const char* kLocationLocked = "You cannot change the location after a polygon has been added";

// The fields of frmLocation, as texts and list positions.
struct LocationFields {
    std::string name, date, locDesc, util, psyu, sc, desc;  // UTF-8
    std::vector<std::string> zones;                         // cmbFIZ: "" then each zone letter
    int zonePos = 0;                                        // cmbFIZ's position
    bool advanced = false;                                  // chkExtra
    // The utilization txtUtil shows "0.0"-rounded and the user cannot
    // edit: the stored or zone's figure, which Done stores bit for bit.
    float utilization = 0.0f;
    // The text the date showed as the form opened: the stored date (a new
    // project's holds the time it was made) is kept while the text is left
    // as shown.
    std::string dateShown;
    // The bytes txtPSYU and txtSC stand for (the zone's, from fiz.dat, or
    // the project's): Done stores them as they stand.
    FixedText<4> psyuBytes;
    FixedText<2> scBytes;
};

// "<region>\r\n<district> Forest District\r\nFIZ: <zone>" of the project.
std::string locationDescription(const Workspace& ws);

// The form's fields from CurProject: the zone list, name, place, date, the
// zone (through the zone step, which writes FIZ and Interior), the advanced
// settings and the location's description.
LocationFields loadLocationForm(Workspace& ws);
// The zone step for position p of the zone list (0 = the blank item, row 0).
void zoneStep(Workspace& ws, LocationFields& f, int p);
// Why the date field is refused ("" when it reads as a date: the long
// form "May 5, 2007" or the short "2007-05-05").
std::string locationDateProblem(const LocationFields& f);
// Why the user name or the location description typed for `field` is
// refused ("" when it is taken): a character the project file's
// Windows-1252 cannot hold, or more characters than the field's 64.
std::string locationTextProblem(const FixedText<64>& field, const std::string& typed);
// Done: the fields into CurProject. A date that does not read as one, or a
// text refused, refuses the whole Done (false): nothing is stored, the form
// stays open. The texts are stored in Windows-1252, one byte a character;
// a text left as shown keeps the stored bytes.
bool locationDone(Workspace& ws, const LocationFields& f);

// A town chosen from the list (row 1..PlaceCount): writes CurProject and
// CurLocation, converts old district numbers, selects its zone (zone step)
// and answers the cut-out's corner when it lies inside the map (both > 0).
std::optional<std::pair<int, int>> chooseTown(Workspace& ws, LocationFields& f, int row, float mapWidth,
                                              float mapHeight);

// The map's keys: 16 colours (pixel 0 = none); an index is i - 1 for the
// first key i equal to a colour, nullopt when none matches.
std::optional<int> keyIndex(const std::array<long, 16>& keys, long colour);

// The indices under the pointer on the map.
struct MapIndices {
    int zone = 0, district = 0, region = 0;
    // Updates from the overlay colours at the pointer (fiz, region.gif =
    // district, district.gif = region); a colour matching no key keeps the
    // previous index; district and region are read only when the zone is
    // not -1.
    void update(const std::array<long, 16>& keys, long fizColour, long districtColour, long regionColour);
    bool complete() const { return zone != -1 && district != -1 && region != -1; }
};

// Keeps a point 30 pixels inside a w x h picture.
std::pair<int, int> keepInside(int x, int y, int w, int h);

// A click on the map at (x, y) of a picture `shownWidth` wide, for a large
// map `largeWidth` wide: selects the zone (zone step) and, when region and
// district are known, writes the location and answers the cut-out corner
// of the clamped point.
struct MapClick {
    bool located = false;
    int cutX = 0, cutY = 0;
};
MapClick clickMap(Workspace& ws, LocationFields& f, const MapIndices& at, int x, int y, int shownWidth, int shownHeight,
                  int largeWidth);

}  // namespace bkf
