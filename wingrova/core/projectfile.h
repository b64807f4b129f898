// Project files (*.grv): one stand, the byte image of InRcd in the release
// current when the file was written. Files of release 55 are read as they
// are; the older releases this program knows are raised one release at a
// time to the current record (see convert.h). Free of windows: the caller
// shows the messages.
#pragma once

#include <cstdint>
#include <string>

#include "inrcd.h"

class Vexlor_Engine;

// Result flags of ReadProjectFile.
inline constexpr uint16_t PROJECT_CONVERTED = 0x1;    // an older release, converted
inline constexpr uint16_t PROJECT_UNREADABLE = 0x2;   // could not be opened, read or converted
inline constexpr uint16_t PROJECT_NOT_PROJECT = 0x4;  // not a project file of a known release

// Messages and captions the document shows for the flags.
inline constexpr const char* kProjectErrorCaption = "GROVA Error";
inline constexpr const char* kProjectWarningCaption = "GROVA Warning";
inline constexpr const char* kProjectUnableToOpen = "GROVA is unable to open that file.";
inline constexpr const char* kProjectOlderRelease =
    "The file you are opening was created with an older version of GROVA.\n"
    "GROVA will continue, using defaults where necessary.";
inline constexpr const char* kProjectCurveDefaults =
    "User selected site index curve defaults have not been read from this file.\n"
    " GROVA will use default site index curves.";
// "GROVA can't open the file, <path>, because it wasn't created with a
// recent version of GROVA."
std::string ProjectNotRecentMessage(const std::string& path);
// "'<path>'\n\nUnable to write the above file." and beneath it the save's
// `reason` (fileio::SaveFailureText), which says what to do; without one,
// "Make sure that you have sufficient privileges on the network drive."
std::string ProjectUnableToWriteMessage(const std::string& path, const std::string& reason = std::string());

struct ProjectReadReport {
    uint16_t flags = 0;
    int release = -1;                 // the release word of the file; -1 when the header was not read
    bool curveDefaultsReset = false;  // show kProjectCurveDefaults (caption GROVA Warning)
    std::string detail;               // why the file was refused, for logs and tests
};

// Reads the project file at `path` into `record`, which holds the start-up
// defaults (old releases take the fields they lack from it). The file is
// opened read-only. On success the record is filled; then every used
// species' genetic-worth selection and rotation ages are the defaults of
// its code, AnalysisFlags has ANALYSIS_STAND_DESCRIPTION, the first word of
// each site-curve entry keeps the record's value and linear_rows is 1.
// On any refusal (flags 0x2 or 0x4) the record is left exactly as it was.
//
// Refused: a file that cannot be opened or is shorter than its release
// (0x2); a header that cannot be read, a signature other than 17, a version
// outside 1..3, a release that is unknown or whose layout this program does
// not hold (every release but 48, 49, 50, 53 and 55) (0x4); a record that
// after reading or conversion fails the record checks (0x2).
//
// When the file's release word is 25 or less, the site-curve defaults were
// not kept in the file: `documentEngine` (when given) becomes a copy of
// `defaultEngine` (the built-in curves when null) and the report asks for
// kProjectCurveDefaults.
uint16_t ReadProjectFile(const char* path, InRcd* record, Vexlor_Engine* documentEngine,
                         const Vexlor_Engine* defaultEngine = nullptr, ProjectReadReport* report = nullptr);

// Writes `record` as a release-55 project file: signature 17, version 3,
// release 55 and linear_rows 1 in the image. The bytes go to a temporary
// file in the same folder, which replaces `path` only after every write,
// the flush and the close succeeded. On success the record's header words
// and linear_rows take those values and true is returned; on failure the old
// file and the record are unchanged, false is returned and `message` (when
// given) holds ProjectUnableToWriteMessage(path, reason) with the save's
// reason.
bool WriteProjectFile(const char* path, InRcd* record, std::string* message = nullptr);
