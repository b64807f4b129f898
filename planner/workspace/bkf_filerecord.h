// The planner's files on the process's record of the files it reads
// (fileio::NoteFileRead), which every output of the process is checked
// against (fileio::OutputClash): the reference files, the product
// catalogue and bgrova's batch parameter template for the program's life,
// the settings file by its path whether it exists yet or not
// (IniSettingsFile), the open project until another replaces it
// (PlannerMain). The working files of the yield runs are kept off the
// record (the runs write them) and are never the open project's file:
// Save As refuses them, and a run refuses to start while one of them is a
// file of the record.
#pragma once

#include <string>
#include <vector>

#include "fileio.h"

namespace bkf {

// What each file is to the user, as a refusal names it.
constexpr const char* kOpenProjectRole = "the open project";
constexpr const char* kCatalogueRole = "the product catalogue";
constexpr const char* kReferenceFileRole = "a reference file of the planner";
constexpr const char* kGvxTemplateRole = "the template of the yield runs' batch parameter file";
constexpr const char* kSettingsFileRole = "the settings file";
constexpr const char* kWorkFileRole = "a working file of the yield runs";
constexpr const char* kErrorLogRole = "the planner's error log";

// The working files of the two yield roads, in the working folder.
constexpr const char* kGvxFile = "woodlot2.gvx";
constexpr const char* kGrovaIn = "GROVAin.dat";
constexpr const char* kGrovaOut = "GROVAout.dat";
constexpr const char* kGrovaErr = "GROVAout.err";
constexpr const char* kLineDefFile = "linedef.txt";
constexpr const char* kMorvIn = "morvin.dat";
constexpr const char* kMorvOut = "morvout.dat";
constexpr const char* kMorvErr = "ERROR.TXT";

// The files the program reads from its folder (species.dat, fiz.dat,
// dist.dat, distconvert.dat, places.dat, harvest.dat, ntp.dat and
// GROVA/woodlot2.gvx) and the user's catalogue (userNTPFile, read first
// when it exists and written by "save as program defaults"), with their
// roles. Both folders end with "/".
std::vector<fileio::RunFile> programFilesRead(const std::string& programFolder, const std::string& userDataFolder);

// The eight working files of the yield runs in `workFolder` (ends with "/").
std::vector<fileio::RunFile> yieldRunWorkFiles(const std::string& workFolder);

// Why a yield run may not start: one of its working files in `workFolder`
// is a file of the record (a project opened from the working folder),
// which the run would remove or replace; "" when none is.
std::string workFilesRefusal(const std::string& workFolder);

}  // namespace bkf
