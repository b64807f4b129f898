// Reading and writing project files.
#include "projectfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "convert.h"
#include "fileio.h"
#include "inrcd_image.h"
#include "standsim_adjust.h"
#include "vexlor.h"

std::string ProjectNotRecentMessage(const std::string& path) {
    return "GROVA can't open the file, " + path + ", because it wasn't created with a recent version of GROVA.";
}

std::string ProjectUnableToWriteMessage(const std::string& path, const std::string& reason) {
    // With no reason from the save, the fixed advice about network drive privileges is used;
    // otherwise fileio::SaveFailureText puts the save's own reason beneath the same heading.
    if (reason.empty())
        return "'" + path +
               "'\n\nUnable to write the above file.\nMake sure that you have sufficient privileges\non the network "
               "drive.";
    return fileio::SaveFailureText("'" + path + "'\n\nUnable to write the above file.", reason);
}

namespace {

// Copies two bytes into an int16_t in host byte order; memcpy means the byte pointer needs no
// alignment.
int16_t Word(const uint8_t* p) {
    int16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

// Releases that older versions of the program wrote.
bool KnownOlderRelease(int release) {
    // The refusal wording relies on this; ReadProjectFile tests ReleaseConvertible before it ever
    // reaches RefusedReleaseText.
    return release == 4 || release == 5 || (release >= 13 && release <= 16) || (release >= 20 && release <= 54);
}

std::string RefusedReleaseText(int release) {
    if (release == 17) return "release 17 files cannot be read";
    if (KnownOlderRelease(release))
        return "release " + std::to_string(release) + " files are not read by this program (their layout is not held)";
    return "release " + std::to_string(release) + " is not a project file release";
}

}  // namespace

uint16_t ReadProjectFile(const char* path, InRcd* record, Vexlor_Engine* documentEngine,
                         const Vexlor_Engine* defaultEngine, ProjectReadReport* report) {
    // Without a caller's report, a local one collects the results, so the code below always writes
    // through r. Resetting it clears anything a reused report held before.
    ProjectReadReport local;
    ProjectReadReport& r = report ? *report : local;
    r = ProjectReadReport();
    if (!path || !record) {
        r.flags = PROJECT_UNREADABLE;
        r.detail = "no file or record";
        return r.flags;
    }

    // At most INRCD_SIZE bytes are read, and got records how many arrived. Bytes past that size
    // are never looked at.
    std::vector<uint8_t> bytes(INRCD_SIZE);
    size_t got = 0;
    {
        std::FILE* f = std::fopen(path, "rb");
        if (!f) {
            r.flags = PROJECT_UNREADABLE;
            r.detail = std::string("cannot open: ") + std::strerror(errno);
            return r.flags;
        }
        got = std::fread(bytes.data(), 1, bytes.size(), f);
        // ferror is checked before fclose. A short read without an error is not a failure here;
        // the size checks below judge it.
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) {
            r.flags = PROJECT_UNREADABLE;
            r.detail = "read error";
            return r.flags;
        }
    }
    // Six bytes hold the three header words: signature, version and release.
    if (got < 6) {
        r.flags = PROJECT_NOT_PROJECT;
        r.detail = "the file is too short to hold a header";
        return r.flags;
    }
    const int16_t signature = Word(&bytes[0]);
    const int16_t version = Word(&bytes[2]);
    const int16_t release = Word(&bytes[4]);
    // The release is stored before any check, so a refused file still reports the release word it
    // carried.
    r.release = release;

    // Parsing fills a heap copy that starts as the caller's record, so a refusal leaves *record
    // exactly as it was.
    auto candidate = std::make_unique<InRcd>(*record);
    bool read = false;
    // The checks run in order: signature, then version, then release. Only the first failing check
    // sets detail.
    if (signature != INRCD_SIGNATURE) {
        r.flags |= PROJECT_NOT_PROJECT;
        r.detail = "signature " + std::to_string(signature) + " is not a project file's";
    } else if (version < 1 || version > 3) {
        r.flags |= PROJECT_NOT_PROJECT;
        r.detail = "version " + std::to_string(version) + " is not 1 to 3";
    } else if (release == INRCD_RELEASE) {
        std::string why;
        // The current release must supply the full image. For example, 100 bytes of a longer
        // release is refused with flag 0x2.
        if (got < INRCD_SIZE) {
            r.flags |= PROJECT_UNREADABLE;
            r.detail = "the file holds " + std::to_string(got) + " of the " + std::to_string(INRCD_SIZE) +
                       " bytes of its release";
        } else if (!inrcd_from_image(bytes.data(), INRCD_SIZE, *candidate, &why)) {
            r.flags |= PROJECT_UNREADABLE;
            r.detail = why;
        } else {
            read = true;
        }
    } else if (grvconvert::ReleaseConvertible(release)) {
        // The converted flag is set before conversion is tried, so a failed conversion reports 0x1
        // and 0x2 together.
        r.flags |= PROJECT_CONVERTED;
        const size_t need = grvconvert::ReleaseReadSize(release);
        std::string why;
        if (got < need) {
            r.flags |= PROJECT_UNREADABLE;
            r.detail = "the file holds " + std::to_string(got) + " of the " + std::to_string(need) +
                       " bytes of release " + std::to_string(release);
        } else if (!grvconvert::ConvertToCurrent(release, bytes.data(), got, *candidate, &why)) {
            r.flags |= PROJECT_UNREADABLE;
            r.detail = why;
        } else {
            // The economics block's run-time slots carry nothing from a file.
            std::memset(candidate->econ.identity_slots, 0, sizeof candidate->econ.identity_slots);
            std::memset(candidate->econ.code_slots, 0, sizeof candidate->econ.code_slots);
            std::memset(candidate->econ.scd_slots, 0, sizeof candidate->econ.scd_slots);
            // Texts are terminated before validation, so validate_inrcd always sees terminated
            // strings.
            terminate_inrcd_texts(*candidate);
            if (!validate_inrcd(*candidate, &why)) {
                r.flags |= PROJECT_UNREADABLE;
                r.detail = why;
            } else {
                read = true;
            }
        }
    } else {
        r.flags |= PROJECT_NOT_PROJECT;
        r.detail = RefusedReleaseText(release);
    }

    if (read) {
        InRcd& c = *candidate;
        c.AnalysisFlags = static_cast<uint16_t>(c.AnalysisFlags | ANALYSIS_STAND_DESCRIPTION);
        for (int i = 0; i < c.num_species; ++i) {
            // The buffer is zero-filled and only five bytes are copied, so the code ends in a null
            // even when SCd uses all five bytes.
            char code[6] = {};
            std::memcpy(code, c.species[i].SCd, 5);
            c.species[i].gw_selection_age = GetDefaultSelectionAge(code);
            c.species[i].gw_rotation_age = GetDefaultRotationAge(code);
        }
        // The curve engine's species numbers belong to this program, not to
        // the file.
        for (int i = 0; i < NUM_SITE_CURVE_DEFAULTS; ++i)
            c.site_curve_defaults[i].DLL_Index = record->site_curve_defaults[i].DLL_Index;
        c.linear_rows = 1;
        // The record is overwritten in a single copy, and only after every step above has
        // succeeded.
        std::memcpy(static_cast<void*>(record), &c, sizeof c);
    }

    // This test uses only the release word, so it runs whether or not the file was accepted.
    if (release <= 25) {
        r.curveDefaultsReset = true;
        // With no documentEngine, nothing changes here, but curveDefaultsReset is still set.
        if (documentEngine) {
            if (defaultEngine)
                *documentEngine = *defaultEngine;
            else
                *documentEngine = Vexlor_Engine(nullptr, nullptr);
        }
    }
    return r.flags;
}

bool WriteProjectFile(const char* path, InRcd* record, std::string* message) {
    // A null path or record returns false without setting message.
    if (!path || !record) return false;
    // The header words are stamped on a copy, so the caller's record changes only if the write
    // succeeds.
    auto image = std::make_unique<InRcd>(*record);
    image->signature = INRCD_SIGNATURE;
    image->version = INRCD_VERSION;
    image->release = INRCD_RELEASE;
    image->linear_rows = 1;
    const std::vector<uint8_t> bytes = inrcd_to_image(*image);

    // A link is written through to its file; the file keeps its mode.
    const fileio::WriteResult r = fileio::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!r.ok()) {
        if (message) *message = ProjectUnableToWriteMessage(path, r.message);
        return false;
    }

    // These values match the image just written, so the in-memory record now agrees with the file.
    record->signature = INRCD_SIGNATURE;
    record->version = INRCD_VERSION;
    record->release = INRCD_RELEASE;
    record->linear_rows = 1;
    return true;
}
