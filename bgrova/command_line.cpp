#include "command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_catalogue.h"
#include "custom.h"
#include "fileio.h"
#include "formatter_engine_link.h"
#include "inifile.h"
#include "input_record.h"
#include "run_signals.h"
#include "standsim.h"
#include "vexlor.h"
#include "akcase.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(const std::string& s) { return appkit::AsciiLower(s); }

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Why `path` cannot be read and what to do, in words that go after
// "cannot be read: " ("there is no such file; check its name and folder",
// the run's words, WhyNotReadable); "" when it can.
std::string WhyUnreadable(const std::string& path) {
    if (path.empty()) return "no name is given; check its name and folder";
    std::error_code ec;
    if (fs::is_directory(path, ec)) return WhyNotReadable(EISDIR);
    // A pipe (a FIFO, /dev/stdin, <(...)) is read once, by the run: it is
    // never opened to be checked (an open and a close would let its writer
    // in and shut it out again, or wait for one that is yet to come).
    struct stat st {};
    bool readable = false;
    if (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        readable = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    } else if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        readable = true;
    }
    return readable ? std::string() : WhyNotReadable(errno);
}

// "the <what> "<path>" cannot be read: <cause>; check its name and folder",
// or "" when it can be read.
std::string UnreadableFile(const std::string& what, const std::string& path) {
    const std::string why = WhyUnreadable(path);
    if (why.empty()) return why;
    return "the " + what + " \"" + path + "\" cannot be read: " + why;
}

// Without "/E" the check opens the output file for writing before it looks
// for the format file, so a missing output file exists (empty) from here
// on. An existing one is opened as every writer opens its files and left as
// it is until a run writes it: what fileio refuses (a FIFO, another user's
// file in a shared folder) fails here, at once. "" when it opened, else why
// not (the file, the reason and what to do).
std::string CreateIfMissing(const std::string& path) {
    const fileio::StreamResult made = fileio::OpenForStreaming(path, fileio::StreamMode::Append);
    if (!made.ok()) return made.message;
    ::close(made.fd);
    return std::string();
}

// Why the output file may not be written, in the user's words; "" when it
// may.
std::string OutputRefusal(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "cannot write " + path + ": it is a folder; name a file in it";
    const std::string refused = CreateIfMissing(path);
    // A refusal of the system's (no right to write) gets the advice of the
    // rule's own.
    return refused.empty() ? refused : fileio::WithWhatToDo(refused);
}

// Why the run's output or error file (either may be empty: none) may not
// be written by the rules of every writer (fileio::CheckStreamingTarget):
// another user's link, file or FIFO at the name. Both are judged before a
// run touches either; "" when neither is refused.
std::string RefusedRunFile(const std::string& output, const std::string& error) {
    for (const std::string& path : {output, error}) {
        if (path.empty()) continue;
        const fileio::WriteResult refused = fileio::CheckStreamingTarget(path);
        if (!refused.ok()) return refused.message;
    }
    return std::string();
}

bool CopyPath(char* dst, const std::string& path) {  // cp1252: the system's bytes of a path, kept as they are
    if (path.size() >= BATCH_PATH_SIZE) return false;
    std::memset(dst, 0, BATCH_PATH_SIZE);
    std::memcpy(dst, path.data(), path.size());  // cp1252: the system's bytes of a path, kept as they are
    return true;
}

const Vexlor_Engine* gCurveNames = nullptr;

}  // namespace

void BindBatchCatalogue(const Vexlor_Engine* engine) {
    gCurveNames = engine;
    RegisterColumnCatalogue(batch_columns, kBatchCatalogueRows);
    BuildBatchColumnSets(batch_columns, batch_column_sets);
    // A curve the engine cannot name leaves its column without a value.
    LinkFormatterToEngine(
        [](int curve) -> const char* { return gCurveNames ? gCurveNames->SI_CurveName(curve) : nullptr; });
}

namespace {

// A failure before a run, or a run refused for its files: the message on
// the diagnostics stream. No file is written: the last run's output and
// error file stay together as that run left them (a reader of the error
// file sees the results the output holds), the same on both roads.
int CouldNotRun(std::ostream& err, const std::string& message) {
    err << "bgrova: " << message << "\n";
    return BGROVA_EXIT_COULD_NOT_RUN;
}

int ExitStatus(const RunOutcome& outcome, std::ostream& err) {
    switch (outcome.status) {
        case RunStatus::NoErrors:
            // A run that went on without its error file has not shown it
            // ran clean: the file a reader looks for is not there.
            if (!outcome.message.empty()) {
                err << "bgrova: " << outcome.message << "\n";
                return BGROVA_EXIT_MESSAGES;
            }
            return BGROVA_EXIT_NO_ERRORS;
        case RunStatus::ErrorsOrWarnings:
            if (!outcome.message.empty()) err << "bgrova: " << outcome.message << "\n";
            return BGROVA_EXIT_MESSAGES;
        case RunStatus::CouldNotRun: break;
    }
    err << "bgrova: " << outcome.message << "\n";
    return BGROVA_EXIT_COULD_NOT_RUN;
}

}  // namespace

bool CommandLine::BatchFileMode() const {
    if (positional.empty()) return false;
    const std::string first = Lower(positional.front());
    return first.size() >= 4 && first.compare(first.size() - 4, 4, ".gvx") == 0;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const std::string& a : args) {
        const std::string l = Lower(a);
        if (l == "/no_ui")
            cl.no_ui = true;
        else if (l == "/qts")
            cl.qts = true;
        else if (l == "/e")
            cl.error_file = true;
        else if (l == "/p")
            cl.print = true;
        else
            cl.positional.push_back(a);
    }
    return cl;
}

std::string FindDatabaseFolder(const StartupEnv& env, std::string& message) {
    std::string folder;
    if (!env.program_folder.empty() && IsRegularFile(fs::path(env.program_folder) / "YieldTbl.Dbf")) {
        folder = env.program_folder;
    } else {
        std::size_t start = 0;
        while (start <= env.search_path.size()) {
            std::size_t end = env.search_path.find(':', start);
            if (end == std::string::npos) end = env.search_path.size();
            const std::string dir = env.search_path.substr(start, end - start);
            if (!dir.empty() && IsRegularFile(fs::path(dir) / "YieldTbl.Dbf")) {
                folder = dir;
                break;
            }
            start = end + 1;
        }
    }
    if (folder.empty()) {
        message = BatchFormat(BGROVA_MSG_NO_YIELD_TABLE, "YieldTbl.Dbf", env.program_folder.c_str());
        return {};
    }
    if (!IsRegularFile(fs::path(folder) / "SpecTrt.Dbf")) {
        message = BatchFormat(BGROVA_MSG_BOTH_FILES, folder.c_str(), "SpecTrt.Dbf", "YieldTbl.Dbf");
        return {};
    }
    if (folder.size() + 1 >= SPECBASE_DSPEC_SIZE) {
        message = BatchFormat(BGROVA_MSG_UNREADABLE, "SpecTrt.Dbf") + " (the folder name is too long)";
        return {};
    }
    return folder;
}

std::string UserSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (home && home[0] == '/') {
            base = home;
        } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
            base = pw->pw_dir;
        } else {
            return {};
        }
        base += "/.config";
    }
    return base + "/bgrova/bgrova.ini";
}

std::string FindIniPath(const StartupEnv& env, const std::string& dbFolder) {
    const fs::path here = fs::path(env.work_folder.empty() ? "." : env.work_folder) / "bgrova.ini";
    // One that another user may have placed there (bgrova started in /tmp)
    // counts as missing; the settings notice says why.
    if (SettingsFileMayBeUsed(here.string())) return here.string();
    const std::string installed = (fs::path(dbFolder) / "bgrova.ini").string();
    if (::access(dbFolder.c_str(), W_OK) == 0) return installed;
    // An installed program: the user's own file, which starts as a copy of
    // the installed one.
    const std::string user = env.user_settings.empty() ? UserSettingsPath() : env.user_settings;
    if (user.empty()) return installed;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(user, ec))) {
        fs::create_directories(fs::path(user).parent_path(), ec);
        const SettingsFileRead seed = ReadSettingsFile(installed);
        if (seed.state == SettingsFileRead::Read) fileio::WriteFileAtomically(user, seed.text);
    }
    return user;
}

std::string ErrorPathForOutput(const std::string& outputPath) {
    fs::path p(outputPath);
    if (Lower(p.extension().string()) == ".err") return outputPath + ".err";
    p.replace_extension("err");
    return p.string();
}

// Whether `path` names something that is there and is no file: a device
// (/dev/null, a terminal) or a pipe (/dev/stdout). "/E" cannot name an error
// file after it: beside /dev/null it would be a new file in /dev.
bool NamesNoFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string ParameterErrorPath(const CommandLine& cl) {
    if (!cl.ParameterMode() || !cl.error_file || cl.positional.size() < 2) return {};
    if (NamesNoFile(cl.positional[1])) return {};
    std::string errorPath = ErrorPathForOutput(cl.positional[1]);
    for (std::size_t i = 0; i < cl.positional.size() && i < 3; ++i)
        if (i != 1 && (errorPath == cl.positional[i] || SameFile(errorPath, cl.positional[i]))) return {};
    return errorPath;
}

std::string ParameterMappingFolder(const CommandLine& cl, const std::string& dbFolder) {
    return cl.positional.size() >= 4 ? cl.positional[3] : dbFolder;
}

namespace {
// Why the output or error file of a parameter run would write over a file
// the run reads (its input, format and mapping files), by any name; "" when
// neither would.
std::string ClashWithRunFiles(const CommandLine& cl, const std::string& mappingFolder) {
    const auto& p = cl.positional;
    std::vector<fileio::RunFile> read = {
        {p[0], "the input file"},
        {(fs::path(mappingFolder) / CONV_SI_FILE).string(), "the site index mapping file"},
        {(fs::path(mappingFolder) / CONV_VOLUME_FILE).string(), "the volume mapping file"}};
    if (p.size() >= 3) read.push_back({p[2], "the format file"});
    if (const fileio::WriteResult clash = fileio::OutputClash(p[1], "the output file", read); !clash.ok())
        return clash.message + "; the run is refused";
    if (!cl.error_file) return std::string();
    const fileio::WriteResult clash = fileio::OutputClash(ErrorPathForOutput(p[1]), "the error file", read);
    return clash.ok() ? std::string() : clash.message + "; the run is refused";
}
}  // namespace

std::string CheckCommandLineFiles(const CommandLine& cl, const std::string& dbFolder, CommandLineFault* fault) {
    CommandLineFault found = CommandLineFault::None;
    auto blame = [&](CommandLineFault what, const std::string& why) {
        if (!why.empty()) found = what;
        if (fault) *fault = found;
        return why;
    };
    const auto& p = cl.positional;
    const std::string mappingFolder = ParameterMappingFolder(cl, dbFolder);
    std::error_code ignored;
    if (p.empty()) return blame(CommandLineFault::Parameters, "no input file is named");
    if (const std::string why = UnreadableFile("input file", p[0]); !why.empty())
        return blame(CommandLineFault::Input, why);
    if (p.size() < 2) return blame(CommandLineFault::Parameters, "no output file is named");
    // Before the output is opened (made where it is missing): it must be
    // none of the files the run reads, by any name.
    if (const std::string clash = ClashWithRunFiles(cl, mappingFolder); !clash.empty())
        return blame(CommandLineFault::Output, clash);
    if (const std::string refused = RefusedRunFile(p[1], cl.error_file ? ErrorPathForOutput(p[1]) : std::string());
        !refused.empty())
        return blame(CommandLineFault::Output, refused);
    // The error file "/E" names is judged before a missing output is made
    // (below): one the run could not open refuses it with no file written.
    // (An output that may not be written is the one named.)
    if (cl.error_file && !NamesNoFile(p[1]) && WhyNotWritable(p[1]).empty())
        if (const std::string why = WhyNotWritable(ErrorPathForOutput(p[1])); !why.empty())
            return blame(CommandLineFault::Output,
                         CouldNotOpenBecause(BATCH_MSG_ERROR_OPEN, ErrorPathForOutput(p[1]), why));
    // Without "/E" a missing output is made here, before the format file
    // is looked for, as the program always did. With it a refused run makes
    // no file, as a parameter file's run does: the output is judged
    // without being made (it is opened only where it is known that it
    // cannot be, for the words of the refusal), and the run makes it.
    if (!cl.error_file || fs::is_directory(p[1], ignored) || !WhyNotWritable(p[1]).empty())
        if (const std::string refused = OutputRefusal(p[1]); !refused.empty())
            return blame(CommandLineFault::Output, refused);
    if (cl.error_file && NamesNoFile(p[1]))
        return blame(CommandLineFault::Output, "cannot write the error file " + ErrorPathForOutput(p[1]) +
                                                   ": /E names it after the output, and " + p[1] +
                                                   " is a device or a pipe, not a file; name an output file, or "
                                                   "leave out /E");
    if (p.size() < 3) return blame(CommandLineFault::Parameters, "no format file is named");
    if (const std::string why = UnreadableFile("format file", p[2]); !why.empty())
        return blame(CommandLineFault::Input, why);
    for (const char* mapping : {CONV_SI_FILE, CONV_VOLUME_FILE})
        if (const std::string why = UnreadableFile("mapping file", (fs::path(mappingFolder) / mapping).string());
            !why.empty())
            return blame(CommandLineFault::Input, why);
    return blame(CommandLineFault::None, std::string());
}

std::string CommandLineFailureText(const std::string& why, CommandLineFault fault) {
    return fault == CommandLineFault::Parameters ? std::string(BGROVA_MSG_BAD_PARAMETERS) + " (" + why + ")" : why;
}

std::string CommandLineFailureBox(const std::string& why, CommandLineFault fault) {
    switch (fault) {
        case CommandLineFault::Output: return fileio::SaveFailureText(BGROVA_MSG_OUTPUT_REFUSED, why);
        case CommandLineFault::Input: return fileio::SaveFailureText(BGROVA_MSG_INPUT_UNREADABLE, why);
        case CommandLineFault::None:
        case CommandLineFault::Parameters: break;
    }
    return BGROVA_MSG_BAD_PARAMETERS;
}

int ReportCouldNotRun(std::ostream& err, const std::string& message) { return CouldNotRun(err, message); }

ParameterRunSetUp PrepareParameterRun(BatchDocumentCore& doc, const CommandLine& cl, const FormatFileSource& format,
                                      const std::string& errorPath, bool window, std::string* windowMessages,
                                      std::string& why) {
    const auto& p = cl.positional;
    BatchRcd& s = doc.Settings();
    s.error_file_on = cl.error_file ? 1 : 0;
    s.output_format = cl.qts ? OUTPUT_FORMAT_TIMBER_SUPPLY : OUTPUT_FORMAT_STANDARD;
    s.output_chosen = 1;
    if (p.size() < 3 || !CopyPath(s.input_path, p[0]) || !CopyPath(s.output_path, p[1]) ||
        (cl.error_file && !CopyPath(s.error_path, errorPath))) {
        why = std::string(BGROVA_MSG_BAD_PARAMETERS) + " (a path is longer than 255 bytes, its characters in UTF-8)";
        return ParameterRunSetUp::PathTooLong;
    }
    FormatRefusal refused;
    if (!ReadFormatFile(format, s, window, windowMessages, &refused)) {
        why = refused.why;
        return refused.opened ? ParameterRunSetUp::FormatEmpty : ParameterRunSetUp::FormatUnreadable;
    }
    return ParameterRunSetUp::Ready;
}

namespace {
// Runs the batch with the start-up environment's test hooks.
RunOutcome RunAndReport(BatchDocumentCore& doc, RunOptions options, const StartupEnv& env) {
    options.scramble_uncarried = env.scramble_uncarried;
    options.dead_wood_always = env.dead_wood_always;
    options.before_stand = env.before_stand;
    options.worker_start = env.worker_start;
    options.at_stage = env.at_stage;
    RunOutcome outcome = RunBatch(doc, options);
    if (env.outcome) *env.outcome = outcome;
    return outcome;
}
}  // namespace

int RunWindowless(const CommandLine& cl, const StartupEnv& env, std::ostream& err, const std::string& dateText) {
    Metric = 1;

    if (cl.positional.empty())
        return CouldNotRun(err,
                           "nothing to run: name a batch parameter file, or an input, an output and a format file");

    std::string message;
    const std::string dbFolder = FindDatabaseFolder(env, message);
    if (dbFolder.empty()) return CouldNotRun(err, message);
    const std::string iniPath = FindIniPath(env, dbFolder);
    if (!GetSpecies(dbFolder.c_str())) {
        // The message names the file that was refused.
        const char* why = SpecLastError();
        const char* file = SpecLastErrorFile();
        return CouldNotRun(err, BatchFormat(BGROVA_MSG_UNREADABLE, *file ? file : "SpecTrt.Dbf") +
                                    (why && *why ? std::string(" (") + why + ")" : ""));
    }
    Vexlor_Engine appEngine(iniPath.c_str(), BGROVA_INI_SECTION, nullptr, 0);
    BindBatchCatalogue(&appEngine);
    // Curve choices not read as written: a line each on the error stream.
    const std::vector<SettingsValueNote> notes = TakeSettingsValueNotes();
    if (!notes.empty()) err << SettingsValueNotesText(notes) << "\n";

    if (cl.ParameterMode()) {
        CommandLineFault fault = CommandLineFault::None;
        const std::string why = CheckCommandLineFiles(cl, dbFolder, &fault);
        if (!why.empty()) return CouldNotRun(err, CommandLineFailureText(why, fault));

        BatchDocContext context;
        context.parameter_mode = true;
        context.mapping_folder = ParameterMappingFolder(cl, dbFolder);
        context.app_engine = &appEngine;
        BatchDocumentCore doc(context);
        if (doc.InitDoc() == BatchInitResult::Failed) return CouldNotRun(err, BATCH_OUT_OF_MEMORY_MESSAGE);
        // The format file is opened (a pipe read whole) while a signal
        // still ends the program at once, leaving every file as it was: a
        // FIFO with no writer or a stalled pipe never holds the signals
        // back. (The mapping files were read likewise, with the document.)
        const FormatFileSource format(cl.positional[2]);
        // So is the input, and a pipe's first bytes are waited for there:
        // a signal that meets a run waiting on its input keeps the last
        // run's files too.
        RunInput input(cl.positional[0]);
        (void)input.WaitForFirstBytes(nullptr);  // (without a window nothing but a signal ends the wait)
        // The format file's messages empty the error file before the run:
        // from there the ending signals wait until the run's handler knows
        // its files.
        runsignals::Postponement opening;
        std::string failure, refusedFileSays;
        switch (PrepareParameterRun(doc, cl, format, ParameterErrorPath(cl), false, &refusedFileSays, failure)) {
            case ParameterRunSetUp::Ready: break;
            case ParameterRunSetUp::PathTooLong: return CouldNotRun(err, failure);
            case ParameterRunSetUp::FormatUnreadable: return CouldNotRun(err, failure);
            case ParameterRunSetUp::FormatEmpty:
                // A format file refused for what it holds leaves the last
                // run's error file as it was: its messages go with the
                // refusal, as a window shows them in its boxes. (An error
                // file that could not be begun is refused the same way.)
                for (std::size_t at = 0; at < refusedFileSays.size();) {
                    const std::size_t end = refusedFileSays.find('\n', at);
                    err << "bgrova: " << refusedFileSays.substr(at, end - at) << "\n";
                    at = end == std::string::npos ? refusedFileSays.size() : end + 1;
                }
                return CouldNotRun(err, failure);
        }
        if (env.at_stage) env.at_stage(RunStage::FormatFileRead);
        const auto& p = cl.positional;
        RunOptions options;
        options.parameter_mode = true;
        options.format_path = p[2];
        options.date_text = dateText;
        options.opening = &opening;
        options.input = &input;
        return ExitStatus(RunAndReport(doc, options, env), err);
    }

    const std::string& gvx = cl.positional.front();
    if (const std::string why = UnreadableFile("batch parameter file", gvx); !why.empty()) return CouldNotRun(err, why);
    BatchDocContext context;
    context.app_engine = &appEngine;
    BatchDocumentCore doc(context);
    doc.SetPath(gvx);
    if (doc.InitDoc() == BatchInitResult::Failed) return CouldNotRun(err, BATCH_OUT_OF_MEMORY_MESSAGE);
    if (!doc.Open()) {
        const BatchReadResult& r = doc.LastRead();
        std::string text = r.message.empty() ? "the batch parameter file \"" + gvx + "\" could not be read" : r.message;
        if (!r.detail.empty()) text += " (" + r.detail + ")";
        return CouldNotRun(err, text);
    }
    const BatchRcd& s = doc.Settings();
    const std::string refused = RefusedRunFile(
        std::string(s.output_path, strnlen(s.output_path, BATCH_PATH_SIZE)),
        s.error_file_on ? std::string(s.error_path, strnlen(s.error_path, BATCH_PATH_SIZE)) : "");
    if (!refused.empty()) return CouldNotRun(err, refused);
    RunOptions options;
    options.date_text = dateText;
    return ExitStatus(RunAndReport(doc, options, env), err);
}
