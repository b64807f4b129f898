// bgrova's command line and its windowless road.
//
//   bgrova file.gvx /NO_UI             run a batch parameter file
//   bgrova in out fmt [mapfolder] [/QTS] [/E] [/NO_UI]
//                                      parameter mode: input, output and
//                                      format file, optional folder of the
//                                      mapping files
//
// Switches are whole arguments ("/NO_UI", "/QTS", "/E", "/p", any case);
// every other argument is positional, so absolute paths (which begin with
// "/") are never taken for switches.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "batch_run.h"

class FormatFileSource;

inline constexpr const char* BGROVA_FATAL_CAPTION = "GROVA: FATAL ERROR";
inline constexpr const char* BGROVA_MSG_NO_YIELD_TABLE =
    "DOS must contain a path to the '%s' database file or it must be in the directory '%s'!  Contact your System "
    "Administrator for assistance";
inline constexpr const char* BGROVA_MSG_BOTH_FILES =
    "The directory %s must contain both the '%s' and '%s' database files!  Contact your System Administrator for "
    "assistance.";
inline constexpr const char* BGROVA_MSG_UNREADABLE =
    "GROVA is unable to read the '%s' database file!  Contact your System Administrator for assistance.";
inline constexpr const char* BGROVA_MSG_BAD_PARAMETERS = "Command line parameters are incorrect.";
// The box of a run whose output the command line names well but may not write.
inline constexpr const char* BGROVA_MSG_OUTPUT_REFUSED = "The run cannot write its output.";
// The box of a run whose input, format or mapping file the command line
// names well but that cannot be read.
inline constexpr const char* BGROVA_MSG_INPUT_UNREADABLE = "The run cannot read its files.";
inline constexpr const char* BGROVA_INI_SECTION = "We aren't using vexlor defaults";

// Exit statuses.
inline constexpr int BGROVA_EXIT_NO_ERRORS = 0;
inline constexpr int BGROVA_EXIT_MESSAGES = 1;
inline constexpr int BGROVA_EXIT_COULD_NOT_RUN = 2;

struct CommandLine {
    bool no_ui = false;
    bool qts = false;
    bool error_file = false;  // "/E"
    bool print = false;       // "/p"
    std::vector<std::string> positional;

    // The first positional argument names a batch parameter file.
    bool BatchFileMode() const;
    // Input, output and format file on the command line.
    bool ParameterMode() const { return !positional.empty() && !BatchFileMode(); }
    // The command asks for the main window (decided before any window
    // object exists).
    bool NeedsWindow() const { return !no_ui; }
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Where the program finds its database and settings.
struct StartupEnv {
    std::string program_folder;              // folder of the program file
    std::string search_path;                 // $PATH
    std::string work_folder;                 // current folder
    std::string user_settings;               // the per-user settings file ("": UserSettingsPath())
    unsigned char scramble_uncarried = 0;    // tests: RunOptions::scramble_uncarried
    bool dead_wood_always = false;           // tests: RunOptions::dead_wood_always
    RunOutcome* outcome = nullptr;           // tests: receives the run's outcome
    std::function<void(long)> before_stand;  // tests: RunOptions::before_stand
    std::function<void(int)> worker_start;   // tests: RunOptions::worker_start
    std::function<void(RunStage)> at_stage;  // tests: RunOptions::at_stage
};

// The database folder: the program folder when it holds "YieldTbl.Dbf",
// else the first folder of the search path that does. Empty with
// `message` set when there is none or "SpecTrt.Dbf" is missing there.
std::string FindDatabaseFolder(const StartupEnv& env, std::string& message);

// The per-user settings file: "bgrova/bgrova.ini" in $XDG_CONFIG_HOME, else
// in ~/.config; "" when there is no home folder.
std::string UserSettingsPath();

// The settings file: "bgrova.ini" of the current folder when there is one
// that may be used (SettingsFileMayBeUsed: not one another user may have
// placed there), else the database folder's when that folder can be
// written, else the per-user file (env.user_settings, else
// UserSettingsPath()); a per-user file that does not exist yet is made as
// a copy of the database folder's.
std::string FindIniPath(const StartupEnv& env, const std::string& dbFolder);

// The error file of a parameter-mode run: the output path with the
// extension "err"; an output that already has that extension gets ".err"
// appended, so that the two never name one file.
std::string ErrorPathForOutput(const std::string& outputPath);

// Start-up of the table formatter: registers bgrova's column catalogue,
// builds its 20 column lists and binds the engine's flags and functions
// (curve names from `engine`).
void BindBatchCatalogue(const Vexlor_Engine* engine);

// Parameter mode, shared by both ways of running.
// The error file of the command line ("/E"): the output path with the
// extension "err"; "" without "/E", when it would name the input or the
// format file, or when the output is a device or a pipe (no file is made
// beside /dev/null; the check refuses the run).
std::string ParameterErrorPath(const CommandLine& cl);
// The folder of the mapping files: the fourth argument, else the database
// folder.
std::string ParameterMappingFolder(const CommandLine& cl, const std::string& dbFolder);
// What is at fault when a parameter-mode command line cannot run: the
// parameters themselves (too few names), or a file they name well: an
// output or error file that may not be written (another user's file, a
// FIFO, a folder, no right to write), an input, format or mapping file
// that cannot be read (missing, no right to read, a folder).
enum class CommandLineFault { None, Parameters, Output, Input };
// Checks the files of a parameter-mode command line without emptying
// anything: "" when they are good, else why not; `*fault` (when given)
// says what is at fault. A file's reason names the file, the cause and
// what to do ("the format file "f.fmt" cannot be read: no such file or
// directory; check its name and folder").
std::string CheckCommandLineFiles(const CommandLine& cl, const std::string& dbFolder,
                                  CommandLineFault* fault = nullptr);
// What the user is told when the check failed: a file's reason as it is;
// a fault of the parameters after "Command line parameters are incorrect."
std::string CommandLineFailureText(const std::string& why, CommandLineFault fault);
// The window's box for it: "Command line parameters are incorrect." alone
// for a fault of the parameters; for a file "The run cannot write its
// output." or "The run cannot read its files." and, after a blank line,
// the reason, its first letter in capitals.
std::string CommandLineFailureBox(const std::string& why, CommandLineFault fault);
// Tells a failure before a run on `err` ("bgrova: <message>"); no file is
// written (the last run's output and error file stay as they were).
// Returns the status of a run that could not run.
int ReportCouldNotRun(std::ostream& err, const std::string& message);
// Fills a parameter-mode document's settings from the command line (error
// file, format, paths) and reads the format file, opened before as
// `format`, into them (with a window its range messages are handed back in
// `windowMessages`; without one they begin the error file). A format file
// without a keyword line, or with a count that is refused, is refused
// (FormatEmpty) before any file is touched: its messages are handed back
// in `windowMessages` either way. So is an error file that cannot be begun.
enum class ParameterRunSetUp { Ready, PathTooLong, FormatUnreadable, FormatEmpty };
ParameterRunSetUp PrepareParameterRun(BatchDocumentCore& doc, const CommandLine& cl, const FormatFileSource& format,
                                      const std::string& errorPath, bool window, std::string* windowMessages,
                                      std::string& why);

// The windowless run. Diagnostics go to `err`. Returns the exit status.
int RunWindowless(const CommandLine& cl, const StartupEnv& env, std::ostream& err,
                  const std::string& dateText = std::string());
