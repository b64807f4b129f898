// The project file (*.BKF): the workspace as 18 blocks written one after
// the other, with the conversions of files saved by older releases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

// Byte offsets of the fixed head of a project file.
constexpr std::size_t kOffsetPolyCount = 76;
constexpr std::size_t kOffsetProject = 78;
constexpr std::size_t kOffsetLocation = 239;
constexpr std::size_t kOffsetPolygons = 375;
// Bytes each polygon adds to a file (blocks 5 to 9).
constexpr std::size_t kBytesPerPolygon = 9830;

// Versions that change the layout, compared as 32-bit floats.
constexpr float kVersionCurrentLayout = 1.902f;  // cruise and species blocks
constexpr float kVersionProducts = 0.993f;       // above: product slots
constexpr float kVersionSilviculture = 0.996f;   // above: silviculture blocks

// The file image of the workspace with FileHeader set for a save at
// savedAt (version ProgramVersion as a 32-bit float). Throws
// std::length_error when a text cannot be stored.
std::string serializeProject(const Workspace& ws, double savedAt);
// The product slots and catalogue a save writes (blocks 9, 17 and 18): the
// workspace's catalogue as it stands, every entry at its number, then the
// project's entry (NTPProjectCopy) of each product a slot names that the
// program does not hold as the project file held it (ProductForeign), once
// for each product (byte for byte), its slots naming it there. A slot of a
// product the file held no entry for names the number past the file's
// catalogue. Opened again, each slot names
// the product it named when saved (or none), never another, and the file
// holds no entry the open box said it would leave out.
struct FileProducts {
    std::vector<NTPProductRec> catalogue;
    std::vector<PolyNTPRec> slotRecords;
};
FileProducts productsForFile(const Workspace& ws);

struct LoadOutcome {
    bool ok = false;
    std::string error;     // why the file was refused
    bool oldFile = false;  // the file came from a release before 1.902
    // Figures outside their bounds (projectBoundsBreaches): the project
    // opens with them as the file holds them, to be mended in their forms.
    std::vector<std::string> breaches;
    // Figures converted on opening that the file held otherwise, each with
    // the value used.
    std::vector<std::string> notes;
    // The product catalogue the file was saved with (blocks 17 and 18), read
    // to be told against the program's and never put in force here; empty
    // when the file holds none it can be read as (an older release's, or
    // one cut short there).
    std::vector<NTPProductRec> savedCatalogue;
};

// Parses a project image into `into`, which the caller starts as a copy of
// the open workspace (reference tables, catalogue and settings carry over).
// On failure `into` is half-filled and must be dropped. mapWidth/mapHeight
// are the large map's size in pixels, used to move the map point of older
// files. A file holding a figure that a form would refuse (the tables of
// bkf_recordbounds.h) opens with that figure untouched; the outcome names
// each such figure (section, record, field, value and bound). Only a file
// that cannot be read as a project is refused.
LoadOutcome parseProject(std::string_view bytes, Workspace& into, float mapWidth, float mapHeight);

// SaveFile: writes ws to path through a temporary file in the same folder,
// then renames it over the target. On success sets ws.FileHeader and
// returns an empty string; on failure the old file is untouched and the
// reason is returned.
std::string saveProjectFile(Workspace& ws, const std::string& path);

// LoadFile: reads path into a fresh copy of ws and replaces ws with it only
// on success; on failure ws is untouched and the outcome holds a message
// for the user. The caller sets ProjectFileName/Title, shows the old-file
// notice when oldFile is set, updates the recent files on success and
// refreshes the window.
LoadOutcome loadProjectFile(Workspace& ws, const std::string& path, float mapWidth, float mapHeight);

// Texts of the old-file notice.
constexpr const char* kOldFileTitle = "Loading Old file.";
constexpr const char* kOldFileText =
    "This file was created in a previous version of BKF.  Default parameters and Log prices "
    "will be updated automatically.  Please check each polygon.";

// Maps the project's region and district from an older numbering: the
// first DistConvert row whose old pair matches gives the new pair.
void ConvertOldDistrictIDs(ProjectInfoRec& project, const ReferenceTables& ref);
// Product slots of older files: catalogue indexes 6 and above move up by 2.
void ShiftOldProductNumbers(Workspace& ws);

// A price line's percent as a file holds it. The file holds a 32-bit
// integer; earlier saves of this program wrote the same four bytes as a
// 32-bit float (100 % as 00 00 C8 42). A value that reads as an integer
// from 0 to 100 is that integer; one that does not, but reads as a float
// above 0 and at most 100, is such a float, rounded to the nearest whole
// percent (halves to even). Anything else is returned as it stands, for
// the file's bounds check to name.
int32_t percentFromFile(int32_t stored);
// A stored percent as its writer meant it: the integer when it lies from
// 0 to 100, else the float its bytes read as when they read as one (an
// earlier save's 100.5 rather than 1,120,468,992), else the integer.
double percentAsWritten(int32_t stored);

}  // namespace bkf
