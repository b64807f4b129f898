// The stand description: the text of the stand description view, and the
// heading of every printout and of exports with the stand description.
// Free of windows. Lines end in CR LF.
#pragma once

#include <ostream>
#include <string>

#include "agency.h"
#include "document_tables.h"

// The program's title (string 2140) and the agency line's publisher.
inline constexpr const char* kGrovaTitle = "GROVA Version 3.2";
inline constexpr const char* kGrovaAgency = kTableAgency;
inline constexpr const char* kMultipleSpeciesNote =
    " Multiple Species option aggregates pure stands for forest-level planning.\r\n"
    " It is NOT VALID for mixed-species SILVICULTURAL applications.";

// Names of the stand's geography (region r, district d of region r, zone z);
// "" outside the tables.
const char* RegionName(int r);
const char* DistrictName(int r, int d);
const char* ZoneName(int z);
inline constexpr int kRegionCount = 6;
inline constexpr int kZoneCount = 14;

// A commercial thinning height (`m` metres) as the description and the
// thinning dialog name it, in the display units, without the unit: to a
// tenth, without the tenth where it is whole (16 m "16", 52.48 ft "52.5");
// a height under a twentieth with the decimals that keep it from 0 (0.04 m
// "0.04", never "0").
std::string ThinningHeightText(float m, bool metric);
// A commercial thinning's density (`perHa` trees a hectare) as the
// description names it, in the display units, without the unit: whole
// trees, the column's own form (450/ha is 182 trees/a).
std::string ThinningDensityText(float perHa, bool metric);

// Writes the description of the record's stand. Reads the display flag
// Metric. Not const: an agent's factor lookup sorts its steps in place.
void WriteStandDescription(std::ostream& out, Document_Output_Tables* rec);
// The description, then (two or more species) two line ends, the multiple
// species note and `lineEnd` (null: CR LF).
void WriteStandDescriptionHeader(std::ostream& out, Document_Output_Tables* rec, const char* lineEnd);
