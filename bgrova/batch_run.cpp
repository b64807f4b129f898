#include "batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_workers.h"
#include "fileio.h"
#include "carried_state.h"
#include "input_record.h"
#include "output_formats.h"
#include "run_signals.h"
#include "text_lines.h"
#include "standsim.h"
#include "standsim_adjust.h"
#include "vexlor.h"
#include "aktext.h"

using appkit::StatedText;

// ---------------------------------------------------------------------------
// Error file

namespace {

// A path (the system's UTF-8 name) as the Windows-1252 error file holds
// it: one byte a character, "?" for a character the code page lacks.
std::string PathInFile(std::string_view path) {
    return appkit::utf8ToCp1252(path);  // cp1252: a file's name, shown as the FILE line shows it
}
std::string PathInFile(const char (&field)[BATCH_PATH_SIZE]) {
    return PathInFile(std::string_view(field, strnlen(field, BATCH_PATH_SIZE)));
}

}  // namespace

std::string ErrorFileBanner(const BatchRcd& s, const std::string& batchName, bool withRunningLine,
                            const std::string& formatPath) {
    std::string out;
    if (withRunningLine) {
        if (batchName.empty())
            out += "Running batch: *** Unsaved at runtime ***\n";
        else
            out += "Running batch: " + PathInFile(batchName) + "\n";
    }
    out += "   Input file: " + PathInFile(s.input_path) + "\n";
    out += "  Output file: " + PathInFile(s.output_path) + "\n";
    if (!formatPath.empty()) out += "  Format file: " + PathInFile(formatPath) + "\n";
    out += "   Error file: " + PathInFile(s.error_path) + "\n\n";
    return out;
}

std::string CouldNotOpenBecause(const char* format, const std::string& path, const std::string& cause) {
    std::string text = BatchFormat(format, path.c_str());
    if (!text.empty() && text.back() == '!') text.pop_back();
    return text + ": " + cause + ".";
}

bool OpenErrorFile(ErrorLog& log, const BatchRcd& s, bool on, const std::string& formatPath,
                   const std::string& batchName, bool withRunningLine, bool newFile) {
    if (!on) return false;
    if (!log.Open(s.error_path, newFile)) return false;
    if (newFile) log.Raw(ErrorFileBanner(s, batchName, withRunningLine, formatPath));
    return true;
}

// ---------------------------------------------------------------------------
// Database limits

namespace {

struct LimitValues {
    float est_min = 0, est_max = 0, trt_min = 0, trt_max = 0;
    float ct_low = 0, ct_high = 0, ct_min = 0, ct_max = 0;
};

bool IsHardwood(const char* code) {
    return std::strncmp(code, "DR", 2) == 0 || std::strncmp(code, "AT", 2) == 0 || std::strncmp(code, "EP", 2) == 0;
}

std::uint32_t ComputeLimits(const InRcd& rec, LimitValues& v) {
    std::uint32_t bits = 0;
    const int n = std::clamp<int>(rec.num_species, 0, MAX_SPECIES);
    bool hard = false, soft = false;
    for (int i = 0; i < n; ++i) (IsHardwood(rec.species[i].code) ? hard : soft) = true;
    if (hard && soft) bits |= 0x8000;

    const float est = rec.Est, trt = rec.Trt, ctrt = rec.CTrt, ctht = rec.CTHt;
    GetStandEstLimits(&rec, &v.est_max, &v.est_min);
    if (est < v.est_min || est > v.est_max) bits |= 0x2;
    if (!(bits & 0x2) && trt != 0) {
        float max = 0, min = 0;
        GetStandTrtLimits(&rec, &max, &min, 0);
        if (trt < min || trt > max) bits |= 0x2;
    }
    if (bits & 0x2) {
        float max = 0, min = 0;
        GetStandTrtLimits(&rec, &max, &min, v.est_min);
        v.trt_min = min;
        GetStandTrtLimits(&rec, &max, &min, v.est_max);
        v.trt_max = max;
    }
    if (ctrt != 0 && !(bits & 0x2) && n > 0) {
        const SPECIES_DESC& sp = rec.species[0];
        const float si = sp.site_index;
        float heights[3] = {};
        GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, si, heights);
        v.ct_low = std::min({heights[0], heights[1], heights[2]});
        v.ct_high = std::max({heights[0], heights[1], heights[2]});
        if (ctht < v.ct_low || ctht > v.ct_high) {
            bits |= (v.ct_low == 0 || v.ct_high == 0) ? 0x200 : 0x40;
        } else {
            GetCTLimits(sp.SCd, &sp.options, sp.regen, si, est, trt, ctht, &v.ct_max, &v.ct_min);
            if (ctrt < v.ct_min || ctrt > v.ct_max) bits |= 0x80;
        }
    }
    const float from = rec.range_from, to = rec.range_to, step = rec.range_step;
    if (from > to || (step == 0 && from != to)) bits |= 0x4;
    // A percent of 100 or more gives a factor of 0 or less: no yield at all.
    const float oaf1 = rec.oaf1, oaf2 = rec.oaf2;
    if (oaf1 <= 0) bits |= 0x10;
    if (oaf2 <= 0) bits |= 0x20;
    if (rec.waste && !rec.decay) bits |= 0x400;
    if (rec.breakage && !(rec.decay && rec.waste)) bits |= 0x800;
    if (rec.vraf) {
        const float edge = rec.vraf_edge, pct = rec.vraf_percent, ht = rec.vraf_height;
        if (edge < 0 || edge > 10000) bits |= 0x1000;
        if (pct < 0 || pct > 100) bits |= 0x2000;
        if (ht < 0 || ht > 100) bits |= 0x4000;
    }
    return bits;
}

std::string RangeLine(const std::string& text) { return std::string(40, ' ') + text + "\n"; }

}  // namespace

std::uint32_t LimitFlags(const InRcd& rec, float limits[8]) {
    LimitValues v;
    const std::uint32_t bits = ComputeLimits(rec, v);
    if (limits) {
        const float all[8] = {v.est_min, v.est_max, v.trt_min, v.trt_max, v.ct_low, v.ct_high, v.ct_min, v.ct_max};
        std::copy(all, all + 8, limits);
    }
    return bits;
}

bool CheckDatabaseLimits(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], InRcd& rec, long line, const std::string& table,
                         ErrorLog* log, const std::string& edgeWorkedFrom) {
    LimitValues v;
    const std::uint32_t bits = ComputeLimits(rec, v);
    if (bits && log && log->IsOpen()) {
        auto msg = [&](const std::string& t) { log->Message(t, line, table); };
        const float est = rec.Est, trt = rec.Trt, ctht = rec.CTHt, ctrt = rec.CTrt;
        if (bits & 0x8000) msg("Error: You cannot mix hardwood and softwood species. \n");
        if (bits & 0x2) {
            if (est == trt && trt > 0) {
                msg(StatedText("Error: PCT density is equal to initial density (%.0f)\n", est));
            } else {
                msg(StatedText(
                    "Error: Initial or Treated Stand Density(s) out of range  (Initial:%.0lf Treated:%.0lf)\n", est,
                    trt));
                log->Raw(RangeLine(StatedText("Range on Database is %.0lf,%.0lf to %.0lf,%.0lf (Initial,PCT)",
                                              v.est_min, v.trt_min, v.est_max, v.trt_max)));
            }
        }
        if (bits & 0x200) {
            const std::string code(rec.species[0].SCd, strnlen(rec.species[0].SCd, 5));
            msg(BatchFormat("Error: Commercial Thinning not available for species %s\n", code.c_str()));
        }
        if (bits & 0x40) {
            msg(StatedText("Error: Commercial Thinning Height not in database (%3.1f)\n", ctht));
            log->Raw(RangeLine(StatedText("Range on Database is %.0lf to %.0lf", v.ct_low, v.ct_high)));
        }
        if (bits & 0x80) {
            msg(StatedText("Error: Commercial Thinning Density not in database (%.0lf)\n", ctrt));
            log->Raw(RangeLine(StatedText("Range on Database is %.0lf to %.0lf", v.ct_min, v.ct_max)));
        }
        if (bits & 0x4)
            msg(StatedText("Error: Bad table paramaters. 1:%lf 2:%lf 3:%lf\n", rec.range_from, rec.range_to,
                           rec.range_step));
        if (bits & 0x10) msg(StatedText("Error: Bad first OAF of %lf\n", rec.oaf1));
        if (bits & 0x20) msg(StatedText("Error: Bad second OAF of %lf\n", rec.oaf2));
        if (bits & 0x400) msg("Error: waste specified without decay\n");
        if (bits & 0x800) msg("Error: breakage specified without decay and waste\n");
        // (An edge the line did not give is named with what it was worked
        // out from.)
        if (bits & 0x1000) {
            const std::string from = edgeWorkedFrom.empty() ? std::string() : "; it was " + edgeWorkedFrom;
            msg(StatedText("Error: specified variable retention edge (%.0f) is out of bounds (0 - 10000)%s\n",
                           rec.vraf_edge, from.c_str()));
        }
        if (bits & 0x2000)
            msg(StatedText("Error: specified variable retention percentage (%.0f) is out of bounds (0 - 100)\n",
                           rec.vraf_percent));
        if (bits & 0x4000)
            msg(StatedText("Error: specified variable retention height (%.0f) is out of bounds (0 - 100)\n",
                           rec.vraf_height));
    }
    if (descriptors) {
        std::memcpy(descriptors[0], rec.species[0].SCd, 5);
        descriptors[0][36] = rec.regen_type;
    }
    return bits == 0;
}

int RunStandModel(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], Document_Output_Tables& tables, long line,
                  const std::string& table, ErrorLog* log, const std::string& edgeWorkedFrom, bool deadWood) {
    InRcd& rec = tables.input;
    for (auto& sp : rec.species) {
        sp.regen = rec.regen_type;
        sp.regen_delay = rec.delay;
    }
    if (!CheckDatabaseLimits(descriptors, rec, line, table, log, edgeWorkedFrom)) return 0;
    CT_PrePost = 1;
    PCT_PrePost = 0;
    Display_CT = 0;
    StandSim(SpeciesDbFolder, &tables, deadWood ? STANDSIM_RUN_FULL : STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD);
    return 1;
}

void RetentionFromOwnCurves(Document_Output_Tables& tables, const RetentionFigures& f) {
    InRcd& rec = tables.input;
    float edge = 0, cover = 0;
    Vraf_UpdateFormEdge(&tables, &rec.species[0], f.retention, f.height, f.groupM2, f.crownM2, f.dispersedPct,
                        f.baOption, &edge, &cover);
    rec.vraf_edge = edge;
    rec.vraf_percent = cover;
}

// ---------------------------------------------------------------------------
// The input

RunInput::RunInput(const std::string& path) {
    errno = ENOENT;  // (an empty name names no file)
    if (!path.empty()) file_ = OpenWithoutWaiting(path, pipe_);
    if (!file_) error_ = errno;
}

RunInput::~RunInput() {
    if (file_) std::fclose(file_);
}

bool RunInput::WaitForFirstBytes(const std::function<bool()>& whileWaiting) {
    return !file_ || !pipe_ || WaitForBytes(::fileno(file_), whileWaiting);
}

std::FILE* RunInput::Take() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file;
}

// ---------------------------------------------------------------------------
// Paths

bool SameFile(const std::string& a, const std::string& b) { return !a.empty() && fileio::WritesOver(a, b); }

bool NamesAnyOf(const std::string& path, const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return SameFile(path, f); });
}

namespace {

// The files a run of `doc` reads, with what each is to the user: its
// input, the batch parameter file, the format file, the mapping files
// (parameter mode) and the species database's two files (empty entries
// for those it has not). Its output and error files must be none of them.
std::vector<fileio::RunFile> RunReadFiles(const BatchDocumentCore& doc, const RunOptions& options,
                                          const std::string& input) {
    std::vector<fileio::RunFile> files = {
        {input, "the input file"}, {doc.Path(), "the batch parameter file"}, {options.format_path, "the format file"}};
    if (doc.Context().parameter_mode) {
        const std::string& folder = doc.Context().mapping_folder;
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        files.push_back({prefix + CONV_SI_FILE, "the site index mapping file"});
        files.push_back({prefix + CONV_VOLUME_FILE, "the volume mapping file"});
    }
    for (int which = 0; which < 2; ++which)
        files.push_back({SpecDatabaseFile(doc.Database(), which), "the species database"});
    return files;
}

}  // namespace

namespace {

// A clash's refusal as a sentence.
std::string ClashSentence(const fileio::WriteResult& clash) {
    if (clash.ok()) return {};
    std::string text = clash.message;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

}  // namespace

RunFileClash FindRunFileClash(const BatchDocumentCore* doc, const RunOptions& options, const std::string& input,
                              const std::string& output, const std::string& error) {
    // The document's own notes may be older than the settings asked of.
    const fileio::ReplacingNotedFile own(doc ? doc->NamedFiles() : std::vector<fileio::RunFile>{});
    const std::vector<fileio::RunFile> read = doc ? RunReadFiles(*doc, options, input)
                                                  : std::vector<fileio::RunFile>{{input, "the input file"}};
    RunFileClash c;
    if (!output.empty()) c.output = ClashSentence(fileio::OutputClash(output, "the output file", read));
    if (!error.empty()) {
        std::vector<fileio::RunFile> withOutput = read;
        withOutput.push_back({output, "the output file"});
        c.error = ClashSentence(fileio::OutputClash(error, "the error file", withOutput));
    }
    return c;
}

std::string WhyNotReadable(int error) {
    switch (error) {
        case ENOENT: return "there is no such file; check its name and folder";
        case ENOTDIR: return "a name on its way is no folder; check its name and folder";
        case EACCES: return "the user may not read it; check its name and folder";
        case EISDIR: return "it is a folder; check its name and folder";
        default: return std::string(std::strerror(error)) + "; check its name and folder";
    }
}

namespace {
// The text of error number `error` in the C form, whatever the user's
// language.
std::string ErrorText(int error) {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? ::strerror_l(error, c) : BatchFormat("error %d", error);
}

}  // namespace

std::string ErrorFileNotWritten(const std::string& path, int reason) {
    return BatchFormat("The error file \"%s\" could not be written (%s); the run is refused.", path.c_str(),
                       reason != 0 ? ErrorText(reason).c_str() : "a write failed");
}

std::string WhyNotWritable(const std::string& path) {
    // named-write: writes nothing: a probe of the output's name, closed at once
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return std::string();
    }
    int error = errno;
    if (error == ENOENT) {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (folder.empty()) folder = ".";
        if (::access(folder.c_str(), W_OK | X_OK) == 0) return std::string();
        error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            // The first folder on the way that is not there, as the open names it.
            std::error_code ec;
            while (!folder.parent_path().empty() && folder.parent_path() != folder &&
                   !std::filesystem::exists(folder.parent_path(), ec))
                folder = folder.parent_path();
            return "the folder " + folder.string() + " does not exist; choose an existing folder";
        }
    }
    return std::string(std::strerror(error)) + "; choose another name or folder";
}

// ---------------------------------------------------------------------------
// The run

namespace {

std::string Title19(const std::string& title) { return title.substr(0, 19); }

// The first 3 characters of two species codes, where the end of a code and
// blank padding are alike: a coefficient row "SW" is the species "SW  ".
bool SameCode3(const char* a, const char* b) {
    for (int k = 0; k < 3; ++k) {
        const char ca = (a[k] == ' ') ? '\0' : a[k];
        const char cb = (b[k] == ' ') ? '\0' : b[k];
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
    return true;
}

// The paths of a run, as the settings give them.
struct RunPaths {
    explicit RunPaths(const BatchRcd& s)
        : input(s.input_path, strnlen(s.input_path, BATCH_PATH_SIZE)),
          output(s.output_path, strnlen(s.output_path, BATCH_PATH_SIZE)),
          error(s.error_path, strnlen(s.error_path, BATCH_PATH_SIZE)) {}
    std::string input, output, error;
};

// Why a run is refused for its paths (empty when it is not), and whether
// the error file may say so.
struct PathClash {
    std::string message;
    bool error_file_usable = true;
};

// The output and error files must name no file the run reads, nor each
// other, by any name (fileio::OutputClash).
PathClash FindPathClash(const BatchDocumentCore& doc, const RunOptions& options, const RunPaths& paths, bool errorOn) {
    const RunFileClash c = FindRunFileClash(&doc, options, paths.input, paths.output, errorOn ? paths.error : "");
    if (!c.output.empty()) return {c.output + " The run is refused.", c.error.empty()};
    if (!c.error.empty()) return {c.error + " The run is refused.", false};
    return {};
}

// The name the output's banner gives the run: the batch parameter file's
// (the document's title), or, for a run whose settings came from a format
// file and that has no parameter file, the input file's, without folders.
std::string FileTitle(const BatchDocumentCore& doc) {
    if (!doc.Title().empty()) return doc.Title();
    const std::string input = RunPaths(doc.Settings()).input;
    const std::size_t slash = input.find_last_of('/');
    return slash == std::string::npos ? input : input.substr(slash + 1);
}

// The run's state before its first stand.
RunState FirstRunState(const BatchDocumentCore& doc, const RunOptions& options) {
    const BatchRcd& s = doc.Settings();
    RunState state;
    state.output_format = s.output_format;
    state.error_file_on = s.error_file_on;
    state.layout_flags = s.output_layout_flags;
    state.sinfo_flags = s.sinfo_flags;
    state.sinfo_stand_flags = s.sinfo_stand_flags;
    state.sinfo_species_flags = s.sinfo_species_flags;
    state.file_title = Title19(FileTitle(doc));
    for (int i = 0; i < BATCH_LAYOUT_SPECIES; ++i) {
        const ColumnRange r = s.SPECIES[i];
        if (!r.used) break;
        ++state.layout_species;
    }
    state.date_text = options.date_text.empty() ? BannerDate(std::time(nullptr)) : options.date_text;
    return state;
}

// Mappings the list had no room for are named, not lost in silence.
void ReportDroppedMappings(const BatchDocumentCore& doc, ErrorLog& log) {
    for (const ConvFileReport::Dropped& d : doc.MappingFileReport().dropped)
        if (d.lines > 0)
            log.Message(BatchFormat("Warning: %d lines of the mapping file \"%s\" were left out, the first at line "
                                    "%ld: the list holds %d mappings at most.\n",
                                    d.lines, d.path.c_str(), d.first_line, CONV_LIST_CAPACITY),
                        -1, std::string());
}

// The lines of `in`, for the progress; the file is read again from its
// start afterwards.
long CountLines(std::FILE* in) {
    long count = 0;
    TextLineReader counter(in, BATCH_LINE_LIMIT);
    std::string ignored;
    while (counter.Next(ignored)) ++count;
    std::rewind(in);
    return count;
}

// One stand of a run: its conversion, the checks, the model and its record
// in the output. The stand runs on the document's record, which holds what
// the stands before it left.
class StandRunner {
public:
    StandRunner(BatchDocumentCore& doc, const RunOptions& options)
        : doc_(doc),
          s_(doc.Settings()),
          tables_(doc.Record()),
          rec_(doc.Record().input),
          options_(options),
          columnCount_(std::clamp<int>(doc.Settings().column_count, 0, BATCH_MAX_COLUMNS)) {}

    // Runs `line` from `state` into `out` and `log`; the line's table number.
    std::string Run(const std::string& line, long lineNumber, RunState& state, std::ostream& out, ErrorLog& log);

private:
    void Convert(const std::string& line, long lineNumber, RunState& state, ErrorLog& log);
    void CheckRegenerationMethod(long lineNumber, RunState& state, ErrorLog& log);
    void MatchSpecies(RunState& state);
    void RetentionFromTrialRun(long lineNumber, RunState& state);
    // Runs the stand model; messages go to `log` unless it is null, with
    // `thinningMoved` (GetCTHeightMovedWarning's note, asked before the
    // stand's first run) when the model ran.
    void RunModel(long lineNumber, RunState& state, ErrorLog* log, const char* thinningMoved = "");
    void WriteRecord(long lineNumber, RunState& state, std::ostream& out, ErrorLog& log);
    int Species() const { return std::clamp<int>(rec_.num_species, 0, MAX_SPECIES); }

    BatchDocumentCore& doc_;
    BatchRcd& s_;
    Document_Output_Tables& tables_;
    InRcd& rec_;
    const RunOptions& options_;
    const int columnCount_;
};

std::string StandRunner::Run(const std::string& line, long lineNumber, RunState& state, std::ostream& out,
                             ErrorLog& log) {
    if (options_.before_stand) options_.before_stand(lineNumber);
    Convert(line, lineNumber, state, log);
    if (!state.line_failed) CheckRegenerationMethod(lineNumber, state, log);
    if (!state.line_failed) {
        MatchSpecies(state);
        char thinningMoved[STANDSIM_CT_MOVED_TEXT_SIZE];
        GetCTHeightMovedWarning(thinningMoved, &tables_);
        RetentionFromTrialRun(lineNumber, state);
        RunModel(lineNumber, state, &log, thinningMoved);
    }
    WriteRecord(lineNumber, state, out, log);
    return state.results.table_number;
}

void StandRunner::Convert(const std::string& line, long lineNumber, RunState& state, ErrorLog& log) {
    state.line_failed = false;
    tables_.num_rows = 0;
    tables_.ct_row = 0;
    tables_.ct_height_overflow = 0;
    // The rows are not cleared here: the engine clears the rows its last
    // run wrote before it writes new ones, and a record that fails is
    // written with no rows.
    rec_.num_customcolumns = static_cast<std::int16_t>(columnCount_);
    std::memcpy(rec_.custom_columns, s_.column_ids, sizeof(std::int16_t) * columnCount_);

    std::int16_t runOk = s_.run_ok;
    const int converted = ConvertInputRecord(doc_, line, state.results, lineNumber, log, runOk);
    s_.run_ok = runOk;
    if (converted == CONVERT_FAILED) {
        state.line_failed = true;
        s_.run_ok = 0;
    }
}

// The regeneration letter against the species' allowed types.
void StandRunner::CheckRegenerationMethod(long lineNumber, RunState& state, ErrorLog& log) {
    const int n = Species();
    for (int i = 0; i < n; ++i) {
        if (!OffersRegeneration(rec_.species[i], rec_.regen_type)) {
            log.Message(BatchFormat("Error: Invalid Regeneration Method : %s \n",
                                    ShownText(std::string(1, rec_.regen_type)).c_str()),
                        lineNumber, state.results.table_number);
            state.line_failed = true;
            s_.run_ok = 0;
            return;
        }
    }
}

// The species' descriptors in the database, and their snag and debris
// coefficients from the settings' rows.
void StandRunner::MatchSpecies(RunState& state) {
    const int n = Species();
    for (int i = 0; i < n; ++i) {
        char* d = state.descriptors[i];
        std::memset(d, 0, SPECBASE_DESCRIPTOR_SIZE);
        std::memcpy(d, rec_.species[i].SCd, 5);
        d[4] = '\0';
        // cp1252: the species database's own bytes
        if (const char* name = GetSpeciesName(d)) std::strncpy(d + 5, name, 28);
        d[36] = rec_.regen_type;
        unsigned char flag = 0;
        CheckSpecie(SpeciesDbFolder, d, &flag);
    }
    for (int i = 0; i < n; ++i) {
        const char* code = rec_.species[i].code;
        for (int r = 0; r < 17; ++r) {
            if (SameCode3(s_.snag_coefs[r].code, code))
                for (int c = 0; c < 4; ++c) rec_.snag_coefs[i][c] = s_.snag_coefs[r].coef[c];
            if (SameCode3(s_.cwd_coefs[r].code, code)) rec_.cwd_coefs[i] = s_.cwd_coefs[r].rate;
        }
    }
}

// A retention of the formula edge type takes its edge and cover from the
// stand's own curves (never from those the stand before it left): a trial
// run with the figures the line gives without curves (kept within their
// bounds) makes the curves, and the stand's run, checked and reported as
// any other, follows with the figures worked from them. The trial writes
// nothing and decides nothing: a stand it cannot run is judged, with its
// messages, by the run that follows.
void StandRunner::RetentionFromTrialRun(long lineNumber, RunState& state) {
    const RetentionFigures& f = state.results.retention;
    if (!f.fromCurves || !rec_.vraf) return;
    const std::int16_t runOk = s_.run_ok;
    RunModel(lineNumber, state, nullptr);
    s_.run_ok = runOk;
    if (!state.line_failed) RetentionFromOwnCurves(tables_, f);
    state.line_failed = false;
}

void StandRunner::RunModel(long lineNumber, RunState& state, ErrorLog* log, const char* thinningMoved) {
    const std::string& table = state.results.table_number;
    UpdateStockingAge(&tables_);
    rec_.ThinStand = 0;
    CT_PrePost = 1;
    // The dead wood only where the record shows it.
    const bool deadWood = options_.dead_wood_always || OutputShowsDeadWood(state, s_, rec_);
    if (!RunStandModel(state.descriptors, tables_, lineNumber, table, log, state.results.edge_worked_from, deadWood)) {
        state.line_failed = true;
        s_.run_ok = 0;
        return;
    }
    if (log && *thinningMoved) log->Message(BatchFormat("Warning: %s.\n", thinningMoved), lineNumber, table);
    if (tables_.num_rows <= 0) {
        if (log) log->Message("Error: User requests exceeded database limits\n", lineNumber, table);
        s_.run_ok = 0;
    }
    if (tables_.ct_height_overflow) {
        char text[STANDSIM_CT_OVERFLOW_TEXT_SIZE] = {};
        GetCTOverFlowError(text, &tables_);
        const char* t = text;
        while (*t == ' ') ++t;
        if (log) log->Message(BatchFormat("Warning: %s\n", t), lineNumber, table);
        s_.run_ok = 0;
    }
}

// The stand's record (a failed stand's blank, with its table id) and the
// run state a later stand sees.
void StandRunner::WriteRecord(long lineNumber, RunState& state, std::ostream& out, ErrorLog& log) {
    if (state.line_failed) {
        char tableId[sizeof rec_.project_description];
        std::memcpy(tableId, rec_.project_description, sizeof tableId);
        BlankInputRecord(rec_, s_);
        std::memcpy(rec_.project_description, tableId, sizeof tableId);
        tables_.num_rows = 0;
    }
    WriteOutputRecord(tables_, state, *doc_.Engine(), out, s_);
    if (state.dropped_columns > 0 && !state.dropped_reported) {
        log.Message(BatchFormat("Warning: the output holds %d columns at most; %d more were left out.\n",
                                BATCH_OUTPUT_COLUMN_CAP, state.dropped_columns),
                    lineNumber, state.results.table_number);
        state.dropped_reported = true;
    }
    for (const RunState::RecordNote& note : state.record_notes) {
        log.Message(note.text, lineNumber, state.results.table_number);
        if (note.lose) s_.run_ok = 0;
    }
    state.previous_line = lineNumber;
    state.first_record = false;
    ++state.record_counter;
    if (options_.scramble_uncarried) ScrambleUncarriedState(tables_, state, options_.scramble_uncarried);
}

// One run of the document's settings over the input file: the checks of
// its files, the stands (in this process or over workers) and the end.
class BatchRun {
public:
    BatchRun(BatchDocumentCore& doc, const RunOptions& options)
        : doc_(doc),
          options_(options),
          s_(doc.Settings()),
          paths_(doc.Settings()),
          errorOn_(doc.Settings().error_file_on != 0),
          appendErrors_(options.parameter_mode && !options.window),
          stand_(doc, options) {}

    RunOutcome Run();

private:
    bool OpenInput();
    bool Open();
    void CloseInput();
    bool Refuse(const std::string& message, bool errorFileUsable);
    std::string OpenErrorLog();
    void ReportMappingFiles();
    void GuardFiles();
    bool MarkWholeRecords(long lineNumber, const std::string& table);
    bool WriteFailed() const { return outBuf_.Failed() || log_.Failed(); }
    bool WaitForInput();
    std::function<bool()> WhileWaitingForInput();
    void Cancel(long lineNumber, const std::string& table);
    bool RunStands(long lineCount);
    bool RunInThisProcess(long lineCount);
    RunOutcome StopOnFailedWrite();
    RunOutcome Finish(bool readFailed);
    void Reached(RunStage stage) const {
        if (options_.at_stage) options_.at_stage(stage);
    }

    BatchDocumentCore& doc_;
    const RunOptions& options_;
    BatchRcd& s_;
    const RunPaths paths_;
    const bool errorOn_;
    const bool appendErrors_;  // a parameter run without a window appends to its error file
    StandRunner stand_;
    RunOutcome outcome_;
    std::FILE* in_ = nullptr;
    bool inputIsPipe_ = false;  // the input's descriptor does not wait (WaitForInput)
    int inputError_ = 0;        // why the input could not be opened (errno)
    int progress_ = 2;          // the progress shown last (a window's)
    TextFileBuf outBuf_;
    std::ostream out_{&outBuf_};
    ErrorLog log_;
    RunState state_;
    long wholeThrough_ = -1;  // the line of the last stand whose records are whole (-1: none)
    long wholeStands_ = 0;    // the stands whose records are whole
};

RunOutcome BatchRun::Run() {
    const bool opened = Open();
    if (options_.opening) options_.opening->End();
    if (!opened) return outcome_;
    long lineCount = -1;  // not known (a pipe is read once)
    if (options_.observer) {
        if (IsRegularFile(in_)) lineCount = CountLines(in_);
        options_.observer->SetProgress(2);
    }
    const bool read = RunStands(lineCount);
    if (WriteFailed()) return StopOnFailedWrite();
    return Finish(!read);
}

// The input opened, before any file is written: a pipe is waited on until
// its first bytes (or its end) have come, while the ending signals still
// end the program at once and leave every file as it was, and while a
// window's events run and its Cancel ends the run with no file written
// (false, the outcome set). A run its paths, its output or its error file
// refuse is not kept waiting: the refusal follows at once.
bool BatchRun::OpenInput() {
    std::optional<RunInput> own;
    RunInput* input = options_.input;
    if (!input) {
        input = &own.emplace(paths_.input);
        const bool refused = !FindPathClash(doc_, options_, paths_, errorOn_).message.empty() ||
                             paths_.output.empty() || !WhyNotWritable(paths_.output).empty() ||
                             (errorOn_ && (paths_.error.empty() || !WhyNotWritable(paths_.error).empty()));
        if (!refused && !input->WaitForFirstBytes(WhileWaitingForInput())) {
            outcome_.status = RunStatus::ErrorsOrWarnings;
            outcome_.cancelled = true;
            outcome_.waited_on = paths_.input;
            return false;
        }
    }
    inputIsPipe_ = input->Pipe();
    inputError_ = input->Error();
    in_ = input->Take();
    return true;
}

// The run's files opened and handed to the signal handler; false (the
// outcome set) when the run is refused or cannot start. Nothing is written
// before every file of the run has been found good: its paths, then the
// output (checked first, so that it is the one named when several fail),
// the input, and the error file, opened before the output is emptied, so
// that a run whose error file cannot be opened or written (a full disk)
// keeps the last run's output. From before the first file is opened for
// writing until the handler knows them, the ending signals wait
// (run_signals.h): one that comes finds the old files untouched, or whole
// records and the abort line.
bool BatchRun::Open() {
    if (!OpenInput()) return false;
    const runsignals::Postponement postponed;
    runsignals::Hold();
    const PathClash clash = FindPathClash(doc_, options_, paths_, errorOn_);
    if (!clash.message.empty()) {
        CloseInput();
        return Refuse(clash.message, clash.error_file_usable);
    }

    setActiveDatabase(doc_.Database());
    const std::string outputRefused = paths_.output.empty() ? std::string("no output file is named")
                                                            : WhyNotWritable(paths_.output);
    if (!outputRefused.empty()) {
        CloseInput();
        return Refuse(CouldNotOpenBecause(BATCH_MSG_OUTPUT_OPEN, paths_.output, outputRefused), true);
    }
    setActiveVexlorEngine(doc_.Engine());
    s_.run_done = 0;
    if (options_.window || !options_.parameter_mode) s_.run_ok = 1;
    if (!in_) return Refuse(CouldNotOpenBecause(BATCH_MSG_INPUT_OPEN, paths_.input, WhyNotReadable(inputError_)), true);

    if (const std::string refused = OpenErrorLog(); !refused.empty()) {
        CloseInput();
        return Refuse(refused, false);
    }
    if (!outBuf_.Open(paths_.output, "w")) {
        CloseInput();
        return Refuse(CouldNotOpenBecause(BATCH_MSG_OUTPUT_OPEN, paths_.output, outBuf_.OpenFailure()), true);
    }
    outcome_.output_written = true;
    Reached(RunStage::OutputEmptied);
    if (options_.observer) options_.observer->SetProgress(1);

    state_ = FirstRunState(doc_, options_);
    ReportMappingFiles();
    GuardFiles();
    return true;
}

void BatchRun::CloseInput() {
    if (in_) std::fclose(in_);
    in_ = nullptr;
}

// A run that cannot start. One refused before its error file is open
// leaves every file as it was: the error file keeps the last run's
// messages, which belong with the output it kept, and the reason goes to
// the caller (stderr, the window's box). Where this run has begun its
// error file (opened, and the output then refused; a parameter run
// without a window, whose format file's messages began it) and that file
// is not itself refused, the reason ends it. False.
bool BatchRun::Refuse(const std::string& message, bool errorFileUsable) {
    outcome_.status = RunStatus::CouldNotRun;
    outcome_.message = message;
    if (log_.IsOpen()) {
        log_.Message("Error: " + message + "\n", -1, std::string());
        log_.Close();
    } else if (errorOn_ && errorFileUsable && appendErrors_) {
        ErrorLog log;
        if (OpenErrorFile(log, s_, true, options_.format_path, doc_.Path(), false, false)) {
            Reached(RunStage::ErrorFileEmptied);
            log.Message("Error: " + message + "\n", -1, std::string());
        }
        log.Close();
    }
    s_.changed_since_run = 0;
    runsignals::Release();
    return false;
}

// Opens the error file (a new one, or, for a parameter run without a
// window, the one its format file's messages began) and writes its banner
// through to the file; the refusal when it cannot be opened or written
// ("" when it is open, or off).
std::string BatchRun::OpenErrorLog() {
    if (!errorOn_) return std::string();
    if (!OpenErrorFile(log_, s_, true, options_.format_path, doc_.Path(), !appendErrors_, !appendErrors_)) {
        const std::string cause = log_.OpenFailure().empty() ? std::string("no error file is named")
                                                             : log_.OpenFailure();
        log_.Close();
        return CouldNotOpenBecause(BATCH_MSG_ERROR_OPEN, paths_.error, cause);
    }
    Reached(RunStage::ErrorFileEmptied);
    if (log_.Commit()) return std::string();
    const int reason = log_.Reason();
    log_.Abandon();  // a new file that holds not even its banner goes again
    return ErrorFileNotWritten(paths_.error, reason);
}

// Mappings the list had no room for, and a mapping file read only in part,
// in the error file.
void BatchRun::ReportMappingFiles() {
    ReportDroppedMappings(doc_, log_);
    // A mapping file read only in part leaves its later mappings out: the
    // run cannot end without errors.
    const ConvFileReport& mappings = doc_.MappingFileReport();
    if (!mappings.unreadable.empty()) {
        log_.Message(BatchFormat("Error: The mapping file \"%s\" could not be read to its end; the mappings of its "
                                 "lines after line %ld are missing.\n",
                                 mappings.unreadable.c_str(), mappings.unreadable_after),
                     -1, std::string());
        s_.run_ok = 0;
    }
    // The input's texts are read one byte a character (Windows-1252): an
    // input written in UTF-8 would run with its names turned into other
    // characters and its fields cut inside one, so the run says so once.
    if (const long line = FirstUtf8Line(in_); line > 0) {
        log_.Message(BatchFormat(BATCH_MSG_INPUT_UTF8, paths_.input.c_str(), line), -1, std::string());
        s_.run_ok = 0;
    }
}

// From here to the end of the run a signal that ends it leaves the files
// as Cancel does (run_signals.h): the output's whole records, the messages
// of the stands done and the abort line. The first mark is the files as
// they were opened (an error file appended to keeps what it held), the
// second the banner and the mapping warnings written.
void BatchRun::GuardFiles() {
    runsignals::SetRunFiles(outBuf_.Descriptor(), log_.IsOpen() ? log_.Descriptor() : -1);
    struct stat out {
    }, err{};
    if (::fstat(outBuf_.Descriptor(), &out) == 0 && (!log_.IsOpen() || ::fstat(log_.Descriptor(), &err) == 0)) {
        const std::string line = "***** Batch Operation Aborted\r\n";
        runsignals::MarkWholeRecords(out.st_size, err.st_size, line.data(), line.size());
    }
    MarkWholeRecords(-1, std::string());
}

// The output and error file hold whole records up to the stand at
// `lineNumber` (-1: none yet): what they hold goes to the kernel, and a
// signal would end the error file with the abort line Cancel writes there.
// False, and no mark, when a write failed: the run then stops.
bool BatchRun::MarkWholeRecords(long lineNumber, const std::string& table) {
    const bool outputWritten = outBuf_.Commit();
    const bool logOpen = log_.IsOpen();
    const bool logWritten = !logOpen || log_.Commit();
    if (!outputWritten || !logWritten) return false;
    struct stat out {
    }, err{};
    if (::fstat(outBuf_.Descriptor(), &out) != 0) return true;
    if (logOpen && ::fstat(log_.Descriptor(), &err) != 0) return true;
    std::string line = "***** Batch Operation Aborted\r\n";
    const long stands = lineNumber != -1 ? wholeStands_ + 1 : wholeStands_;
    if (lineNumber != -1) {
        // Then what Cancel writes: where the run stopped and what the output holds.
        RunOutcome cancelled;
        cancelled.cancelled_after = lineNumber;
        cancelled.records = stands;
        line = ErrorLog::LinePrefix(lineNumber, table) + line + CancelledRunLine(cancelled, paths_.output) + "\r\n";
    }
    runsignals::MarkWholeRecords(out.st_size, err.st_size, line.data(), line.size());
    wholeThrough_ = lineNumber;
    wholeStands_ = stands;
    return true;
}

// The stands of the file: a large input without a window over worker
// processes (a window program has threads, which a forked worker must not
// have: its runs, with their progress and Cancel, stay in its process),
// else in this process. False when the input could not be read to its end.
bool BatchRun::RunStands(long lineCount) {
    const WorkerPlan plan = options_.window || options_.observer ? WorkerPlan{} : PlanWorkers(in_, s_.SKIP);
    if (plan.workers > 1) {
        // What the run says once, where a run in one process would say it
        // as the stands come: each worker knows that stand before its own.
        state_.table_cut_line = FirstCutTableNumberLine(in_, state_, s_);
        const Document_Output_Tables& tables = doc_.Record();
        const WorkerResult wr = RunInWorkers(
            plan, errorOn_ && log_.IsOpen(), state_,
            [&](const std::string& line, long lineNumber, RunState& st, std::ostream& o, ErrorLog& lg) {
                const std::string table = stand_.Run(line, lineNumber, st, o, lg);
                if (&o == &out_) MarkWholeRecords(lineNumber, table);  // (not a worker's, nor a warm-up's)
            },
            // What a stand takes over from the stands before it.
            [&](const RunState& st) { return CarriedStateFingerprint(tables, st); },
            [&](long lineNumber, const std::string& table) { MarkWholeRecords(lineNumber, table); },
            options_.worker_start, options_.at_stage, s_.run_ok, out_, outBuf_, log_);
        if (wr.ran) {
            outcome_.records += wr.records;
            outcome_.worker_records = wr.worker_records;
            outcome_.went_on_alone = wr.went_on_alone;
            outcome_.alone_reason = wr.alone_reason;
            outcome_.alone_state_mismatch = wr.state_mismatch;
            return !wr.read_failed;
        }
        // No share ran: the run goes on here.
    }
    return RunInThisProcess(lineCount);
}

// Waits until the input (a pipe) has bytes or has ended; false when the
// user cancelled meanwhile. Without a window only that ends the wait (a
// signal ends the run, run_signals.h); with one, the window's events run
// while it waits, and its Cancel ends it.
bool BatchRun::WaitForInput() { return WaitForBytes(::fileno(in_), WhileWaitingForInput()); }

std::function<bool()> BatchRun::WhileWaitingForInput() {
    RunObserver* const observer = options_.observer;
    if (!observer) return nullptr;
    return [this, observer] {
        observer->SetProgress(progress_);
        return !observer->IsCancelled();
    };
}

// The user cancelled after the stand at `lineNumber` (-1: before the
// first): the abort line and what the output holds.
void BatchRun::Cancel(long lineNumber, const std::string& table) {
    log_.Message("***** Batch Operation Aborted\n", lineNumber, table);
    outcome_.cancelled = true;
    outcome_.cancelled_after = std::max(0L, lineNumber);
    log_.Message(CancelledRunLine(outcome_, paths_.output) + "\n", -1, std::string());
    s_.run_ok = 0;
}

// Every stand in this process, with the progress and Cancel of a window.
bool BatchRun::RunInThisProcess(long lineCount) {
    const std::int16_t skip = s_.SKIP;
    long lastLine = -1;
    std::string lastTable;
    const bool read = ForEachStandLineIn(
        in_, skip,
        [&](const std::string& line, long lineNumber) {
            const std::string table = stand_.Run(line, lineNumber, state_, out_, log_);
            ++outcome_.records;
            lastLine = lineNumber;
            lastTable = table;
            if (!MarkWholeRecords(lineNumber, table)) return false;  // (a write failed: the run stops)
            if (options_.observer) {
                const double span = static_cast<double>(lineCount - skip);
                // (A pipe's lines are not known ahead: its progress stays.)
                const int progress = lineCount < 0 ? progress_
                                     : span > 0    ? static_cast<int>((lineNumber - skip) * 97.0 / span + 2)
                                                   : 99;
                progress_ = std::clamp(progress, 2, 99);
                options_.observer->SetProgress(progress_);
                if (options_.observer->IsCancelled()) {
                    Cancel(lineNumber, table);
                    return false;
                }
            }
            return true;
        },
        // A pipe that has no line yet: the run waits for it.
        inputIsPipe_ ? std::function<bool()>([&] { return WaitForInput(); }) : nullptr);
    if (!outcome_.cancelled && inputIsPipe_ && options_.observer && options_.observer->IsCancelled())
        Cancel(lastLine, lastTable);
    return read;
}

// A write failed (a full disk, a quota, an I/O error): the run stops at
// once. Both files are cut back to their last whole records and the error
// file ends with a line that names the file, the reason and the last stand
// written, in place of the abort line; the run could not be done.
RunOutcome BatchRun::StopOnFailedWrite() {
    const bool outputFailed = outBuf_.Failed();
    const int reason = outputFailed ? outBuf_.Reason() : log_.Reason();
    const std::string where = wholeThrough_ == -1 ? "before its first stand"
                                                  : BatchFormat("after line %ld", wholeThrough_);
    outcome_.status = RunStatus::CouldNotRun;
    outcome_.message = BatchFormat("The %s file \"%s\" could not be written (%s); the run stopped %s.",
                                   outputFailed ? "output" : "error",
                                   (outputFailed ? paths_.output : paths_.error).c_str(),
                                   reason != 0 ? ErrorText(reason).c_str() : "a write failed", where.c_str());
    const std::string line = "Error: " + outcome_.message + "\r\n";
    runsignals::EndAtLastMark(line.data(), line.size());
    runsignals::Release();
    std::fclose(in_);
    // (Nothing is left to write: every byte went to the kernel at the
    // failed mark.)
    outBuf_.Close();
    log_.Close();
    s_.run_ok = 0;
    s_.run_done = 1;
    s_.changed_since_run = 0;
    return outcome_;
}

// The files closed and checked, the closing lines of the error file and
// what became of the run.
RunOutcome BatchRun::Finish(bool readFailed) {
    runsignals::ClearRunFiles();
    runsignals::Release();
    std::fclose(in_);
    out_.flush();
    const bool outputOk = outBuf_.Close() && !out_.bad();
    if (readFailed) {
        log_.Message(BatchFormat("Error: The input file \"%s\" could not be read to its end.\n", paths_.input.c_str()),
                     -1, std::string());
        s_.run_ok = 0;
    }
    if (!outputOk) {
        log_.Message(BatchFormat("Error: The output file \"%s\" could not be written.\n", paths_.output.c_str()), -1,
                     std::string());
        s_.run_ok = 0;
    }
    // A SKIP that passes over every stand line leaves an empty output:
    // that is no run without errors.
    if (!readFailed && !outcome_.cancelled && outcome_.records == 0 && s_.SKIP > 0) {
        log_.Message(BatchFormat("Error: no stand line follows the %d lines that SKIP passes over in the input file "
                                 "\"%s\"; the output holds no stand.\n",
                                 static_cast<int>(s_.SKIP), paths_.input.c_str()),
                     -1, std::string());
        s_.run_ok = 0;
    }
    if (s_.run_ok && log_.IsOpen()) log_.Raw(BATCH_NO_ERRORS_LINE);
    const bool logOk = !log_.IsOpen() || log_.Close();
    s_.run_done = 1;
    s_.changed_since_run = 0;

    if (!outputOk || readFailed) {
        outcome_.status = RunStatus::CouldNotRun;
        outcome_.message = !outputOk
                               ? BatchFormat("The output file \"%s\" could not be written.", paths_.output.c_str())
                               : BatchFormat("The input file \"%s\" could not be read.", paths_.input.c_str());
    } else if (!logOk) {
        outcome_.status = RunStatus::CouldNotRun;
        outcome_.message = BatchFormat("The error file \"%s\" could not be written.", paths_.error.c_str());
    } else {
        outcome_.status = s_.run_ok ? RunStatus::NoErrors : RunStatus::ErrorsOrWarnings;
    }
    return outcome_;
}

}  // namespace

std::string WhyRunCannotWrite(const std::string& path) {
    if (const fileio::WriteResult refused = fileio::CheckStreamingTarget(path, fileio::UnwalkablePath::Refused);
        !refused.ok())
        return refused.message;
    const std::string why = WhyNotWritable(path);
    return why.empty() ? why : "cannot write " + path + ": " + why;
}

namespace {
std::string WholeStands(long count) { return BatchFormat("%ld whole stand%s", count, count == 1 ? "" : "s"); }
}  // namespace

std::string CancelledRunLine(const RunOutcome& outcome, const std::string& outputPath) {
    return BatchFormat("The run was cancelled after line %ld: the output file \"%s\" holds %s.",
                       outcome.cancelled_after, outputPath.c_str(), WholeStands(outcome.records).c_str());
}

std::string CancelledRunBox(const RunOutcome& outcome, const std::string& outputPath, const std::string& errorPath) {
    std::string text = BatchFormat("The batch run was cancelled after line %ld.\nThe output file holds %s:\n'%s'",
                                   outcome.cancelled_after, WholeStands(outcome.records).c_str(), outputPath.c_str());
    if (!errorPath.empty())
        text += BatchFormat("\nMessages are located in the following file:\n'%s'", errorPath.c_str());
    return text;
}

std::string CancelledWaitBox(const std::string& waitedOn, const std::string& outputPath) {
    return BatchFormat(
        "The batch run was cancelled while it waited for the file:\n'%s'\nThe output file was left "
        "as it was:\n'%s'",
        waitedOn.c_str(), outputPath.c_str());
}

std::string WarningRunBox(const RunOutcome& outcome, const std::string& outputPath, const std::string& errorPath) {
    const std::string holds = outcome.records == 0 ? std::string("no stand") : WholeStands(outcome.records);
    std::string text = BatchFormat("The batch run ended with %s in the output file:\n'%s'\n", holds.c_str(),
                                   outputPath.c_str());
    if (errorPath.empty()) return text + "Warnings or errors occurred during this batch.";
    return text + BatchFormat(BATCH_RUN_WARNING_BOX, errorPath.c_str());
}

RunOutcome RunBatch(BatchDocumentCore& doc, const RunOptions& options) {
    // What the settings name now is asked of each output (FindPathClash);
    // the document's notes are of the files they named when last noted.
    const fileio::ReplacingNotedFile own(doc.NamedFiles());
    BatchRun run(doc, options);
    return run.Run();
}
