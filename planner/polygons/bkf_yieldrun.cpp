#include "bkf_yieldrun.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "bkf_format.h"
#include "bkf_grovarun.h"
#include "bkf_morvrun.h"

namespace bkf {

long long fileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

namespace {

// Whether two curves hold the same figures, ages and title, byte for byte
// as a file holds them; the import date is not compared.
bool sameCurve(const YieldCurveRec& a, const YieldCurveRec& b) {
    YieldCurveRec dated = a;
    dated.ImportDate = b.ImportDate;
    ByteWriter wa, wb;
    write(wa, dated);
    write(wb, b);
    return wa.data() == wb.data();
}

}  // namespace

YieldRun::YieldRun(Workspace& ws, YieldRunFolders folders, YieldRunUi& ui) : ws_(ws), f_(std::move(folders)), ui_(ui) {
    const LandKind t = landKind(ws_.CurPolyRec.ManagementType);
    road_ = t == LandKind::Managed ? Road::Grova : t == LandKind::Unmanaged ? Road::Morv : Road::None;
}

void YieldRun::fail(const std::string& text) {
    calcCancelled_ = -1;
    ui_.message(text);
    finish();
}

void YieldRun::start() {
    if (started_) return;
    started_ = true;
    calcCancelled_ = 0;
    // Each road removes and writes working files: none of them may be a
    // file the program keeps (a project opened from the working folder).
    if (road_ != Road::None)
        if (const std::string why = workFilesRefusal(f_.work); !why.empty()) return fail(why);
    if (road_ == Road::Grova)
        startGrova();
    else if (road_ == Road::Morv)
        startMorv();
    else
        finish();
}

void YieldRun::cancel() {
    if (finished_) return;
    calcCancelled_ = -1;
    finish();
}

bool YieldRun::removeOld(const std::vector<const char*>& names) {
    // An old output that stays could be taken for this run's.
    for (const char* n : names) {
        const std::string path = f_.work + n;
        // named-write: an old output of the run's own working folder
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            fail("The old working file " + path + " cannot be removed: " + std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool YieldRun::write(const char* name, const std::string& data) {
    const std::string why = writeFileAtomically(f_.work + name, data);
    if (why.empty()) return true;
    fail("The working file " + f_.work + name + " cannot be written: " + why);
    return false;
}

bool YieldRun::runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& name) {
    const RunOutcome r = ui_.runProgram(program, args, f_.work, f_.timeout);
    exitCode_ = r.exitCode;
    ended_ = r;
    if (finished_) return false;  // cancelled from the window meanwhile
    if (r.cancelled) {
        cancel();
        return false;
    }
    if (!r.started) {
        fail("The " + name + " program could not be started: " + r.error);
        return false;
    }
    if (r.timedOut) {
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(f_.timeout).count();
        fail("The " + name + " program did not finish within " + std::to_string(s) + (s == 1 ? " second" : " seconds") +
             " and was stopped.");
        return false;
    }
    return true;
}

void YieldRun::startGrova() {
    ui_.setStatus(0, "Deleting");
    if (!removeOld({kGrovaIn, kGrovaOut, kGrovaErr, kGvxFile})) return;
    ui_.setStatus(0, "Creating GVX");
    std::string tmpl, why;
    if (!readWholeFile(f_.grova + kGvxFile, tmpl, why)) {
        fail("The batch parameter template " + f_.grova + kGvxFile + " cannot be read: " + why);
        return;
    }
    const GvxOutcome g = patchGvx(tmpl, f_.work + kGrovaIn, f_.work + kGrovaOut, f_.work + kGrovaErr);
    if (!g.error.empty()) {
        fail(g.error);
        return;
    }
    if (!write(kGvxFile, g.bytes)) return;
    ui_.setStatus(0, "Exporting");
    const InputLine line = buildGrovaLine(ws_.CurPolyRec, ws_.CurProject, ws_.CurPolyIndex);
    if (!line.fits()) return fail(unfitLineText(line, "GROVA"));
    if (!write(kGrovaIn, line.text)) return;
    ui_.setStatus(0, "Done");
    ui_.setStatus(1, "Waiting for GROVA");
    runProgram(f_.grova + "bgrova", {kGvxFile, "/NO_UI"}, "bgrova");
}

void YieldRun::startMorv() {
    ui_.setStatus(0, "Deleting");
    if (!removeOld({kMorvOut, kMorvErr})) return;
    ui_.setStatus(0, "linedef file");
    if (!write(kLineDefFile, lineDefText())) return;
    ui_.setStatus(0, "morvin file");
    const InputLine line = buildMorvLine(ws_.CurPolyRec, ws_.CurProject, ws_.CurPolyIndex);
    if (!line.fits()) return fail(unfitLineText(line, "MORV"));
    if (!write(kMorvIn, line.text)) return;
    ui_.setStatus(0, "DONE");
    ui_.setStatus(1, "Waiting for MORV");
    if (!runProgram(f_.morv + kMorvProgram, morvArgs(), "MORV")) return;
    ui_.setStatus(1, "Closing File");
    lastLength_ = fileLength(f_.work + kMorvOut);
}

void YieldRun::tick() {
    if (!polling()) return;
    if (road_ == Road::Grova)
        tickGrova();
    else
        tickMorv();
}

bool YieldRun::openError(const std::string& path, std::string& full, std::string& shown) {
    std::string why;
    while (!readWholeFile(path, full, why)) {
        if (!ui_.askRetry("Error Openning report file: " + path + "\r\n" + why, "Error Openning Error file")) {
            full.clear();
            shown.clear();
            return false;
        }
    }
    shown = full;
    if (full.size() > kErrorReportLimit) {
        shown.resize(kErrorReportLimit);
        ui_.message(kErrorTooLarge);
    }
    return true;
}

void YieldRun::showReport(const std::string& text) {
    calcCancelled_ = -1;
    ui_.showErrorReport(text, road_ == Road::Grova ? "bgrova" : "MORV");
    finish();
}

void YieldRun::tickGrova() {
    // bgrova has ended when the poll starts: what is not there now never
    // comes. Its report names the cause of a failure, also of one that
    // left no table (a missing or damaged species database), so it is
    // looked at first.
    const std::string outPath = f_.work + kGrovaOut;
    const bool haveOutput = fileLength(outPath) >= 0;
    if (haveOutput) ui_.setStatus(1, "DONE");
    const std::string errPath = f_.work + kGrovaErr;
    const long long errLength = fileLength(errPath);
    std::string warnings;  // a report of warnings, shown once the table is in
    if (errLength > 0) {
        std::string full, shown;
        const bool read = openError(errPath, full, shown);
        const ReportVerdict verdict = read ? judgeErrorReport(full) : ReportVerdict::Errors;
        if (verdict == ReportVerdict::Errors) {
            showReport(shown);
            return;
        }
        if (verdict == ReportVerdict::Warnings) warnings = shown;
    }
    if (!haveOutput) {
        fail("bgrova ended without writing its yield table " + outPath + ".");
        return;
    }
    if (exitCode_ == kGrovaCouldNotRun) {
        fail("bgrova could not run (exit status 2)" +
             std::string(errLength > 0 ? "." : "; its error file " + errPath + " is empty."));
        return;
    }
    if (errLength < 0) {
        fail("bgrova ended without writing its error file " + errPath + ".");
        return;
    }
    loadGrova();
    // The stand ran, but bgrova changed or left out something of it (a
    // mixed stand's converted site index held to its tables): the user
    // sees what, with the curve in place.
    if (calcCancelled_ == 0 && !warnings.empty()) ui_.showWarningReport(warnings, "bgrova");
}

void YieldRun::loadGrova() {
    ui_.setStatus(2, "Importing");
    importOutput(kGrovaOut, "Importing GROVA Data File",
                 [this](std::string_view text, YieldCurveRec& c, std::vector<int>& unfit) {
                     return importGrovaTable(text, c, ws_.CurPolyRec, ui_.now(), &unfit);
                 });
}

void YieldRun::importOutput(const char* file, const char* what,
                            const std::function<int(std::string_view, YieldCurveRec&, std::vector<int>&)>& import,
                            const std::function<std::string(std::string_view)>& cut) {
    std::string text, why;
    const std::string path = f_.work + file;
    if (!readWholeFile(path, text, why)) {
        fail(std::string(what) + "\r\n" + why + "\r\n" + path);
        return;
    }
    // A table the program stopped writing (a full disk) holds the ages up
    // to where it stopped: as a curve it would end there without a word.
    if (const std::string notWhole = cut ? cut(text) : std::string(); !notWhole.empty()) {
        fail("The output " + path + " is not a whole yield table: " + notWhole +
             ". The program may have stopped as it wrote it (a full disk); the curve was left as it was.");
        return;
    }
    // Into a copy: a failed import leaves the curve as it was.
    YieldCurveRec c = ws_.CurCurve;
    std::vector<int> unfit;
    if (import(text, c, unfit) == 0) {
        fail("The output " + path + " holds no yield rows.");
        return;
    }
    if (!unfit.empty()) ui_.message(unfitVolumesText(unfit, path));
    // A run that gives the curve the polygon holds imports nothing new: the
    // curve keeps its date, so a Done with no change changes no byte.
    if (sameCurve(c, ws_.CurCurve)) c.ImportDate = ws_.CurCurve.ImportDate;
    ws_.CurCurve = c;
    ui_.setStatus(2, "Done");
    finish();
}

void YieldRun::tickMorv() {
    const std::string outPath = f_.work + kMorvOut;
    const long long length = fileLength(outPath);
    if (length != lastLength_) {
        lastLength_ = length;
        ui_.setStatus(1, formatNumber(static_cast<double>(std::max(length, 0LL)), "#,##0"));
        return;
    }
    // The error file first: MORV names the cause of a failure there, also
    // of one that left no output (an input or line-definition file it could
    // not read, a command line it refused).
    const std::string errPath = f_.work + kMorvErr;
    if (fileLength(errPath) > 0) {  // a missing error file means no errors
        std::string full, shown;
        openError(errPath, full, shown);
        showReport(shown);
        return;
    }
    if (length < 0) {
        // Nor an error file: how it ended is all there is to say why.
        fail("The MORV program ended without writing its output " + outPath + ", and wrote no error report: it " +
             "ended with " + endingText(ended_) + ".");
        return;
    }
    loadMorv();
}

void YieldRun::loadMorv() {
    ui_.setStatus(1, "Done");
    ui_.setStatus(2, "0%");
    importOutput(
        kMorvOut, "Importing MORV Data File",
        [this](std::string_view text, YieldCurveRec& c, std::vector<int>& unfit) {
            return importMorvTable(
                text, c, ui_.now(), [this](const std::string& m) { ui_.message(m); }, &unfit);
        },
        morvTableCut);
}

}  // namespace bkf
