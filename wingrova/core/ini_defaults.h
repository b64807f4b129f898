// The start-up stand and economics kept in the settings file (wingrova.ini):
// the sections "Default Stand Settings" and "Economic Analysis Defaults".
// Every new document, and every document about to open a project file,
// starts from them; the frame's "create new start-up file" command writes
// them from the current document. Free of windows: the messages are
// returned for the caller to show.
//
// Values in the file are outside input: a number not written whole is
// noted for the program to show (inifile.h), counts are held to their
// capacity, a location outside the tables is reset, agent links that leave
// their list are dropped and unknown custom columns are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "document_tables.h"
#include "inrcd.h"

class Profile;

inline constexpr const char* kIniFileName = "wingrova.ini";
inline constexpr const char* kStandDefaultsSection = "Default Stand Settings";
inline constexpr const char* kEconomicDefaultsSection = "Economic Analysis Defaults";

// Messages of reading the stand defaults (caption "GROVA Information").
inline constexpr const char* kInformationCaption = "GROVA Information";
inline constexpr const char* kDatabaseUpdatedMessage =
    "The database has been updated since you last ran GROVA.  Some tables may contain different values.";
inline constexpr const char* kDefaultValuesMessage = "GROVA is now using default values for this database\n";

struct StandDefaultsReport {
    bool databaseUpdated = false;  // show kDatabaseUpdatedMessage once
    bool valuesReplaced = false;   // show kDefaultValuesMessage
};

// The built-in economics of a stand: the economics layer's
// SetEconomicDefaults(economics, geography, record, 0).
using EconomicDefaultsFn = void (*)(EconomicSpecs* economics, SiteGeography* geography, Document_Output_Tables* record,
                                    int unused);

// Fills doc->input (and doc->ssvpt_option) from the section "Default Stand
// Settings" of the settings file at `iniPath`, checked against the loaded
// species database; a missing file or section gives the built-in new
// stand.
void ReadDefaultStandSettings(const char* iniPath, Document_Output_Tables* doc, StandDefaultsReport* report);
// The same on an open profile (its section is switched as needed).
void ReadDefaultStandSettings(Profile& ini, Document_Output_Tables* doc, StandDefaultsReport* report);

// First `builtIn` (when given) on the record's economics and geography, then
// every key of "Economic Analysis Defaults" that is present.
void ReadEconomicDefaults(const char* iniPath, Document_Output_Tables* doc, EconomicDefaultsFn builtIn);
void ReadEconomicDefaults(Profile& ini, Document_Output_Tables* doc, EconomicDefaultsFn builtIn);

// Writes both sections from the document (the stand, then the economics)
// and saves the file. False when the file could not be saved, with
// `*reason` (when given) the save's reason.
bool WriteDefaultStandSettings(const char* iniPath, const Document_Output_Tables* doc, std::string* reason = nullptr);
void WriteDefaultStandSettings(Profile& ini, const Document_Output_Tables* doc);
void WriteEconomicDefaults(Profile& ini, const Document_Output_Tables* doc);

// Number conversions of the settings file, in the C locale whatever the
// process locale: the leading number of a text (0 when there is none, as
// atof and atol give; also for "nan", "inf" and reals beyond a 32-bit
// float's range) and "%f". The readers take the file's values with the
// same rule through Profile::GetLeadingReal and GetLeadingWhole, which note
// a value not read whole for the user (inifile.h); these two read the
// defaults the readers themselves give.
double IniAtof(const std::string& text);
long IniAtol(const std::string& text);
std::string IniFormatReal(double value);
