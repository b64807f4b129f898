// A yield run of the current polygon without its window: the road through
// bgrova for managed land and through the unmanaged-stand model's batch
// program for unmanaged land, as the run form frmCalc drives it. start()
// writes the batch files into the working folder and runs the program
// (started by path with an argument list in the working folder, never
// through a command interpreter); tick() is the form's 250 ms poll, which
// checks the output and the error file and imports the curve into
// CurCurve; cancel() is the Cancel button.
//
// The caller makes one YieldRun per opening of the form, calls start()
// once, then tick() on every timer event until finished(), and reads
// calcCancelled(): 0 when the curve was imported, -1 when the run failed
// or was cancelled. bgrova's error report is judged by judgeErrorReport: a
// report of warnings only is a run, whose table is imported and whose
// report is shown afterwards as warnings; a report with errors is shown
// and fails the run, also when bgrova wrote no table; a bgrova that
// exited with status 2 (could not run) fails the run even with an empty
// report (CurCurve is then as it was, unless a partial import
// failed after writing cells). Every failure ends the run with a message;
// nothing throws.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "bkf_filerecord.h"  // the working files of the two roads
#include "bkf_helpers.h"
#include "bkf_workspace.h"

namespace bkf {

// What the run asks of its window.
class YieldRunUi {
public:
    virtual ~YieldRunUi() = default;
    // A status label's text (0 export, 1 wait, 2 import), shown at once.
    virtual void setStatus(int label, const std::string& text) = 0;
    // Runs the program and waits for it with the window alive; Cancel or
    // the time-out ends it (RunAndWait's outcome).
    virtual RunOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& folder, std::chrono::milliseconds timeout) = 0;
    // A message box with the program's title and an OK button.
    virtual void message(const std::string& text) = 0;
    // Retry/Cancel box; true for Retry.
    virtual bool askRetry(const std::string& text, const std::string& title) = 0;
    // Shows the error form (frmError) modally with the report's text and
    // the name of the program that wrote it ("bgrova" or "MORV").
    virtual void showErrorReport(const std::string& text, const std::string& program) = 0;
    // Shows the same form with a report of warnings of a run whose curve
    // was imported.
    virtual void showWarningReport(const std::string& text, const std::string& program) = 0;
    // The present date and time (OLE date).
    virtual double now() = 0;
};

struct YieldRunFolders {
    std::string work;   // WorkFolder, ends with "/"
    std::string grova;  // GROVAFolder, ends with "/"
    std::string morv;   // MORVFolder, ends with "/"
    std::chrono::milliseconds timeout{std::chrono::minutes(2)};
};

constexpr const char* kErrorTooLarge =
    "Error File is too large... Only the first 32,000 Characters will be viewed.  Please use Word to view the "
    "complete report.";

class YieldRun {
public:
    enum class Road { None, Grova, Morv };
    YieldRun(Workspace& ws, YieldRunFolders folders, YieldRunUi& ui);

    Road road() const { return road_; }
    // The road up to the poll (calcGROVA / RunMORV); runs once. A run
    // whose working file is a file of the record (workFilesRefusal) fails
    // with that reason before any file is touched.
    void start();
    // One tick of the poll timer (timGROVA / timMORV).
    void tick();
    // Cancel: -1 and finished; nothing else happens afterwards.
    void cancel();
    bool polling() const { return started_ && !finished_; }
    bool finished() const { return finished_; }
    int16_t calcCancelled() const { return calcCancelled_; }

private:
    void startGrova();
    void startMorv();
    bool removeOld(const std::vector<const char*>& names);
    bool write(const char* name, const std::string& data);
    bool runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& name);
    void tickGrova();
    void tickMorv();
    // openError: the report's text (at most 32000 characters shown); false
    // when the file could not be read and the user cancelled.
    bool openError(const std::string& path, std::string& full, std::string& shown);
    void showReport(const std::string& text);
    void loadGrova();
    void loadMorv();
    // Reads the program's output and imports it (volumes beyond a curve's
    // range read as 0 and named in a message); finishes the run. An output
    // that `cut` finds not whole (its words why) fails the run unread.
    void importOutput(const char* file, const char* what,
                      const std::function<int(std::string_view, YieldCurveRec&, std::vector<int>&)>& import,
                      const std::function<std::string(std::string_view)>& cut = nullptr);
    void fail(const std::string& text);
    void finish() { finished_ = true; }

    Workspace& ws_;
    YieldRunFolders f_;
    YieldRunUi& ui_;
    Road road_ = Road::None;
    bool started_ = false, finished_ = false;
    int16_t calcCancelled_ = 0;
    long long lastLength_ = -1;
    int exitCode_ = -1;  // the batch program's exit status
    RunOutcome ended_;   // how it ended
};

// bgrova's exit status when it could not run at all (no database, no
// readable parameter file): a failure whatever its error file holds.
constexpr int kGrovaCouldNotRun = 2;

// The length of a file, -1 when it does not exist.
long long fileLength(const std::string& path);

}  // namespace bkf
