/*
 * Builds the role-tagged file lists that the planner puts on the process's record of files read,
 * and checks its working files against that record. programFilesRead and yieldRunWorkFiles only
 * join folder and name, so each folder must end in a separator. workFilesRefusal pairs each
 * working file with each recorded file and returns a message for the first pair that
 * fileio::WritesOver reports, or "" when there is none.
 */
#include "bkf_filerecord.h"

#include "bkf_refdata.h"

namespace bkf {

std::vector<fileio::RunFile> programFilesRead(const std::string& programFolder, const std::string& userDataFolder) {
    std::vector<fileio::RunFile> files;
    for (const char* name : {"species.dat", "fiz.dat", "dist.dat", "distconvert.dat", "places.dat", "harvest.dat"})
        files.push_back({programFolder + name, kReferenceFileRole});
    files.push_back({programFolder + "ntp.dat", kCatalogueRole});
    // The user's catalogue is listed whether or not that file exists yet.
    files.push_back({userNTPFile(userDataFolder), kCatalogueRole});
    files.push_back({programFolder + "GROVA/" + kGvxFile, kGvxTemplateRole});
    return files;
}

std::vector<fileio::RunFile> yieldRunWorkFiles(const std::string& workFolder) {
    std::vector<fileio::RunFile> files;
    for (const char* name : {kGvxFile, kGrovaIn, kGrovaOut, kGrovaErr, kLineDefFile, kMorvIn, kMorvOut, kMorvErr})
        files.push_back({workFolder + name, kWorkFileRole});
    return files;
}

std::string workFilesRefusal(const std::string& workFolder) {
    const std::vector<fileio::RunFile> read = fileio::FilesRead();
    // The first clash found decides the message; other clashes are not reported.
    for (const fileio::RunFile& work : yieldRunWorkFiles(workFolder))
        for (const fileio::RunFile& f : read)
            if (fileio::WritesOver(work.path, f.path))
                return "The yield run cannot start: its working file " + work.path + " is " + f.role + " (" + f.path +
                       "), which the run would replace. Save that file under another name or in another folder, "
                       "then run the yield again.";
    return std::string();
}

}  // namespace bkf
