#include "batch_run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "batch_workers.h"
#include "carried_state.h"
#include "input_record.h"
#include "output_formats.h"
#include "text_lines.h"
#include "standsim.h"
#include "vexlor.h"

// ---------------------------------------------------------------------------
// Error file

std::string ErrorFileBanner(const BatchRcd& s, const std::string& batchName, bool withRunningLine,
                            const std::string& formatPath) {
    std::string out;
    if (withRunningLine) {
        if (batchName.empty())
            out += "Running batch: *** Unsaved at runtime ***\n";
        else
            out += BatchFormat("Running batch: %s\n", batchName.c_str());
    }
    out += BatchFormat("   Input file: %s\n", s.input_path);
    out += BatchFormat("  Output file: %s\n", s.output_path);
    if (!formatPath.empty()) out += BatchFormat("  Format file: %s\n", formatPath.c_str());
    out += BatchFormat("   Error file: %s\n\n", s.error_path);
    return out;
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

bool CheckDatabaseLimits(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], InRcd& rec, long line,
                         const std::string& table, ErrorLog* log) {
    LimitValues v;
    const std::uint32_t bits = ComputeLimits(rec, v);
    if (bits && log && log->IsOpen()) {
        auto msg = [&](const std::string& t) { log->Message(t, line, table); };
        const double est = rec.Est, trt = rec.Trt, ctht = rec.CTHt, ctrt = rec.CTrt;
        if (bits & 0x8000) msg("Error: You cannot mix hardwood and softwood species. \n");
        if (bits & 0x2) {
            if (est == trt && trt > 0) {
                msg(BatchFormat("Error: PCT density is equal to initial density (%.0f)\n", est));
            } else {
                msg(BatchFormat("Error: Initial or Treated Stand Density(s) out of range  (Initial:%.0lf Treated:%.0lf)\n",
                                est, trt));
                log->Raw(RangeLine(BatchFormat("Range on Database is %.0lf,%.0lf to %.0lf,%.0lf (Initial,PCT)",
                                               double(v.est_min), double(v.trt_min), double(v.est_max),
                                               double(v.trt_max))));
            }
        }
        if (bits & 0x200) {
            const std::string code(rec.species[0].SCd, strnlen(rec.species[0].SCd, 5));
            msg(BatchFormat("Error: Commercial Thinning not available for species %s\n", code.c_str()));
        }
        if (bits & 0x40) {
            msg(BatchFormat("Error: Commercial Thinning Height not in database (%3.1f)\n", ctht));
            log->Raw(RangeLine(BatchFormat("Range on Database is %.0lf to %.0lf", double(v.ct_low), double(v.ct_high))));
        }
        if (bits & 0x80) {
            msg(BatchFormat("Error: Commercial Thinning Density not in database (%.0lf)\n", ctrt));
            log->Raw(RangeLine(BatchFormat("Range on Database is %.0lf to %.0lf", double(v.ct_min), double(v.ct_max))));
        }
        if (bits & 0x4)
            msg(BatchFormat("Error: Bad table paramaters. 1:%lf 2:%lf 3:%lf\n", double(rec.range_from),
                            double(rec.range_to), double(rec.range_step)));
        if (bits & 0x10) msg(BatchFormat("Error: Bad first OAF of %lf\n", double(rec.oaf1)));
        if (bits & 0x20) msg(BatchFormat("Error: Bad second OAF of %lf\n", double(rec.oaf2)));
        if (bits & 0x400) msg("Error: waste specified without decay\n");
        if (bits & 0x800) msg("Error: breakage specified without decay and waste\n");
        if (bits & 0x1000)
            msg(BatchFormat("Error: specified variable retention edge (%.0f) is out of bounds (0 - 10000)\n",
                            double(rec.vraf_edge)));
        if (bits & 0x2000)
            msg(BatchFormat("Error: specified variable retention percentage (%.0f) is out of bounds (0 - 100)\n",
                            double(rec.vraf_percent)));
        if (bits & 0x4000)
            msg(BatchFormat("Error: specified variable retention height (%.0f) is out of bounds (0 - 100)\n",
                            double(rec.vraf_height)));
    }
    if (descriptors) {
        std::memcpy(descriptors[0], rec.species[0].SCd, 5);
        descriptors[0][36] = rec.regen_type;
    }
    return bits == 0;
}

int RunStandModel(char descriptors[][SPECBASE_DESCRIPTOR_SIZE], Document_Output_Tables& tables, long line,
                  const std::string& table, ErrorLog* log) {
    InRcd& rec = tables.input;
    for (auto& sp : rec.species) {
        sp.regen = rec.regen_type;
        sp.regen_delay = rec.delay;
    }
    if (!CheckDatabaseLimits(descriptors, rec, line, table, log)) return 0;
    CT_PrePost = 1;
    PCT_PrePost = 0;
    Display_CT = 0;
    StandSim(_DSpec, &tables, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// Paths

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec;
    const auto pa = std::filesystem::weakly_canonical(a, ec);
    const auto pb = std::filesystem::weakly_canonical(b, ec);
    return pa == pb;
}

bool NamesAnyOf(const std::string& path, const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(),
                       [&](const std::string& f) { return !f.empty() && (path == f || SameFile(path, f)); });
}

std::vector<std::string> RunReadFiles(const BatchDocumentCore& doc, const RunOptions& options) {
    std::vector<std::string> files = {doc.Path(), options.format_path};
    if (doc.Context().parameter_mode) {
        const std::string& folder = doc.Context().mapping_folder;
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        files.push_back(prefix + CONV_SI_FILE);
        files.push_back(prefix + CONV_VOLUME_FILE);
    }
    for (int which = 0; which < 2; ++which) files.push_back(SpecDatabaseFile(doc.Database(), which));
    return files;
}

// ---------------------------------------------------------------------------
// The run

namespace {

std::string Title19(const std::string& title) { return title.substr(0, 19); }

// Whether `path` could be opened for writing, without creating or emptying
// it: an existing file opens for writing as it is, a new one needs a folder
// it can be made in.
bool CanWriteFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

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

}  // namespace

RunOutcome RunBatch(BatchDocumentCore& doc, const RunOptions& options) {
    RunOutcome outcome;
    BatchRcd& s = doc.Settings();
    Document_Output_Tables& tables = doc.Record();
    InRcd& rec = tables.input;
    const std::string inputPath(s.input_path, strnlen(s.input_path, BATCH_PATH_SIZE));
    const std::string outputPath(s.output_path, strnlen(s.output_path, BATCH_PATH_SIZE));
    const std::string errorPath(s.error_path, strnlen(s.error_path, BATCH_PATH_SIZE));
    const bool errorOn = s.error_file_on != 0;
    const bool appendErrors = options.parameter_mode && !options.window;

    // A failure before the stands are read: the error file, when its path
    // is known and safe to write, says why.
    auto fail = [&](const std::string& message, bool errorFileUsable) {
        outcome.status = RunStatus::CouldNotRun;
        outcome.message = message;
        if (errorOn && errorFileUsable) {
            ErrorLog log;
            if (OpenErrorFile(log, s, true, options.format_path, doc.Path(), !appendErrors, !appendErrors))
                log.Message("Error: " + message + "\n", -1, std::string());
            log.Close();
        }
        s.changed_since_run = 0;
        return outcome;
    };

    // The output and error files must name no file the run reads, nor
    // each other.
    {
        std::vector<std::string> others = RunReadFiles(doc, options);
        others.insert(others.begin(), inputPath);
        const bool errorClash = errorOn && !errorPath.empty() &&
                                (NamesAnyOf(errorPath, {outputPath}) || NamesAnyOf(errorPath, others));
        if (!outputPath.empty() && NamesAnyOf(outputPath, others))
            return fail(BatchFormat("The output file \"%s\" names an input of the run; the run is refused.",
                                    outputPath.c_str()),
                        !errorClash);
        if (errorClash)
            return fail(BatchFormat("The error file \"%s\" names another file of the run; the run is refused.",
                                    errorPath.c_str()),
                        false);
    }

    setActiveDatabase(doc.Database());
    // The input is opened before the output is emptied: a run that cannot
    // start leaves the results of the last one as they were. The output is
    // still checked first, so that it is the one named when both fail.
    std::FILE* in = inputPath.empty() ? nullptr : std::fopen(inputPath.c_str(), "rb");
    TextFileBuf outBuf;
    if (outputPath.empty() || (in ? !outBuf.Open(outputPath, "w") : !CanWriteFile(outputPath))) {
        if (in) std::fclose(in);
        return fail(BatchFormat(BATCH_MSG_OUTPUT_OPEN, outputPath.c_str()), true);
    }
    std::ostream out(&outBuf);

    setActiveVexlorEngine(doc.Engine());
    s.run_done = 0;
    if (options.window || !options.parameter_mode) s.run_ok = 1;

    if (!in) return fail(BatchFormat(BATCH_MSG_INPUT_OPEN, inputPath.c_str()), true);
    if (options.observer) options.observer->SetProgress(1);

    RunState state;
    state.output_format = s.output_format;
    state.error_file_on = s.error_file_on;
    state.layout_flags = s.output_layout_flags;
    state.sinfo_flags = s.sinfo_flags;
    state.sinfo_stand_flags = s.sinfo_stand_flags;
    state.sinfo_species_flags = s.sinfo_species_flags;
    state.file_title = Title19(doc.Title());
    for (int i = 0; i < BATCH_LAYOUT_SPECIES; ++i) {
        const ColumnRange r = s.SPECIES[i];
        if (!r.used) break;
        ++state.layout_species;
    }
    state.date_text = options.date_text.empty() ? BannerDate(std::time(nullptr)) : options.date_text;

    ErrorLog log;
    if (errorOn && !OpenErrorFile(log, s, true, options.format_path, doc.Path(), !appendErrors, !appendErrors)) {
        outcome.message = BatchFormat(BATCH_MSG_ERROR_OPEN, errorPath.c_str());
        if (options.observer) options.observer->ErrorFileNotOpened(outcome.message);
    }
    // Mappings the list had no room for are named, not lost in silence.
    for (const ConvFileReport::Dropped& d : doc.MappingFileReport().dropped)
        if (d.lines > 0)
            log.Message(BatchFormat("Warning: %d lines of the mapping file \"%s\" were left out, the first at line "
                                    "%ld: the list holds %d mappings at most.\n",
                                    d.lines, d.path.c_str(), d.first_line, CONV_LIST_CAPACITY),
                        -1, std::string());

    // Line count for the progress.
    long lineCount = 0;
    if (options.observer) {
        TextLineReader counter(in, BATCH_LINE_LIMIT);
        std::string ignored;
        while (counter.Next(ignored)) ++lineCount;
        std::rewind(in);
        options.observer->SetProgress(2);
    }

    const std::int16_t skip = s.SKIP;
    const int columnCount = std::clamp<int>(s.column_count, 0, BATCH_MAX_COLUMNS);

    // One stand: conversion, checks, the model and its record in the output.
    auto runLine = [&](const std::string& line, long lineNumber, RunState& state, std::ostream& out,
                       ErrorLog& log) -> std::string {
        if (options.before_stand) options.before_stand(lineNumber);
        state.line_failed = false;
        tables.num_rows = 0;
        tables.ct_row = 0;
        tables.ct_height_overflow = 0;
        // The rows are not cleared here: the engine clears the rows its last
        // run wrote before it writes new ones, and a record that fails is
        // written with no rows.

        rec.num_customcolumns = static_cast<std::int16_t>(columnCount);
        std::memcpy(rec.custom_columns, s.column_ids, sizeof(std::int16_t) * columnCount);

        std::int16_t runOk = s.run_ok;
        const int converted = ConvertInputRecord(doc, line, state.results, lineNumber, log, runOk);
        s.run_ok = runOk;
        const std::string& table = state.results.table_number;
        if (converted == CONVERT_FAILED) {
            state.line_failed = true;
            s.run_ok = 0;
        }

        const int n = std::clamp<int>(rec.num_species, 0, MAX_SPECIES);
        if (!state.line_failed) {
            // Regeneration letter against the species' allowed types.
            int letterMask = 0;
            for (int g = 0; g < std::min<int>(NUM_REGENTYPES, SPECBASE_MAX_REGENTYPES); ++g)
                if (regen_types[g].code == rec.regen_type) letterMask = regen_types[g].mask;
            for (int i = 0; i < n; ++i) {
                if ((GetRegenTypes(rec.species[i].SCd, &rec.species[i].options) & letterMask) == 0) {
                    log.Message(BatchFormat("Error: Invalid Regeneration Method : %c \n", rec.regen_type), lineNumber,
                                table);
                    state.line_failed = true;
                    s.run_ok = 0;
                    break;
                }
            }
        }
        if (!state.line_failed) {
            for (int i = 0; i < n; ++i) {
                char* d = state.descriptors[i];
                std::memset(d, 0, SPECBASE_DESCRIPTOR_SIZE);
                std::memcpy(d, rec.species[i].SCd, 5);
                d[4] = '\0';
                if (const char* name = GetSpeciesName(d)) std::strncpy(d + 5, name, 28);
                d[36] = rec.regen_type;
                unsigned char flag = 0;
                CheckSpecie(_DSpec, d, &flag);
            }
            for (int i = 0; i < n; ++i) {
                const char* code = rec.species[i].code;
                for (int r = 0; r < 17; ++r) {
                    if (SameCode3(s.snag_coefs[r].code, code))
                        for (int c = 0; c < 4; ++c) rec.snag_coefs[i][c] = s.snag_coefs[r].coef[c];
                    if (SameCode3(s.cwd_coefs[r].code, code)) rec.cwd_coefs[i] = s.cwd_coefs[r].rate;
                }
            }
            UpdateStockingAge(&tables);
            rec.ThinStand = 0;
            CT_PrePost = 1;

            if (!RunStandModel(state.descriptors, tables, lineNumber, table, &log)) {
                state.line_failed = true;
                s.run_ok = 0;
            } else {
                if (tables.num_rows <= 0) {
                    log.Message("Error: User requests exceeded database limits\n", lineNumber, table);
                    s.run_ok = 0;
                }
                if (tables.ct_height_overflow) {
                    char text[STANDSIM_CT_OVERFLOW_TEXT_SIZE] = {};
                    GetCTOverFlowError(text, &tables);
                    const char* t = text;
                    while (*t == ' ') ++t;
                    log.Message(BatchFormat("Warning: %s\n", t), lineNumber, table);
                    s.run_ok = 0;
                }
            }
        }
        if (state.line_failed) {
            char tableId[sizeof rec.project_description];
            std::memcpy(tableId, rec.project_description, sizeof tableId);
            BlankInputRecord(rec, s);
            std::memcpy(rec.project_description, tableId, sizeof tableId);
            tables.num_rows = 0;
        }

        WriteOutputRecord(tables, state, *doc.Engine(), out, s);
        if (state.dropped_columns > 0 && !state.dropped_reported) {
            log.Message(BatchFormat("Warning: the output holds %d columns at most; %d more were left out.\n",
                                    BATCH_OUTPUT_COLUMN_CAP, state.dropped_columns),
                        lineNumber, table);
            state.dropped_reported = true;
        }
        state.first_record = false;
        ++state.record_counter;
        if (options.scramble_uncarried) ScrambleUncarriedState(tables, state, options.scramble_uncarried);
        return table;
    };

    // What a stand takes over from the stands before it.
    auto carriedState = [&](const RunState& st) -> std::uint64_t { return CarriedStateFingerprint(tables, st); };

    // A large input without a window is split over worker processes.
    bool cancelled = false;
    bool readFailed = false;
    // (A window program has threads, which a forked worker must not have;
    // its runs, with their progress and Cancel, stay in its process.)
    bool ranInWorkers = false;
    const WorkerPlan plan = options.window || options.observer ? WorkerPlan{} : PlanWorkers(inputPath, skip);
    if (plan.workers > 1) {
        const WorkerResult wr = RunInWorkers(plan, inputPath, errorOn && log.IsOpen(), state,
                                             [&](const std::string& line, long lineNumber, RunState& st,
                                                 std::ostream& o, ErrorLog& lg) { runLine(line, lineNumber, st, o, lg); },
                                             carriedState, s.run_ok, out, outBuf, log);
        ranInWorkers = wr.ran;  // else no share ran: the run goes on here
        if (wr.ran) {
            outcome.records += wr.records;
            outcome.worker_records = wr.worker_records;
            outcome.went_on_alone = wr.went_on_alone;
            readFailed = wr.read_failed;
        }
    }
    if (!ranInWorkers) {
        readFailed = !ForEachStandLineIn(in, skip, [&](const std::string& line, long lineNumber) {
            const std::string table = runLine(line, lineNumber, state, out, log);
            ++outcome.records;
            if (options.observer) {
                const double span = static_cast<double>(lineCount - skip);
                int progress = span > 0 ? static_cast<int>((lineNumber - skip) * 97.0 / span + 2) : 99;
                options.observer->SetProgress(std::clamp(progress, 2, 99));
                if (options.observer->IsCancelled()) {
                    log.Message("***** Batch Operation Aborted\n", lineNumber, table);
                    s.run_ok = 0;
                    cancelled = true;
                    return false;
                }
            }
            return true;
        });
    }
    (void)cancelled;

    std::fclose(in);
    out.flush();
    const bool outputOk = outBuf.Close() && !out.bad();
    if (readFailed) {
        log.Message(BatchFormat("Error: The input file \"%s\" could not be read to its end.\n", inputPath.c_str()), -1,
                    std::string());
        s.run_ok = 0;
    }
    if (!outputOk) {
        log.Message(BatchFormat("Error: The output file \"%s\" could not be written.\n", outputPath.c_str()), -1,
                    std::string());
        s.run_ok = 0;
    }
    if (s.run_ok && log.IsOpen()) log.Raw(BATCH_NO_ERRORS_LINE);
    const bool logOk = !log.IsOpen() || log.Close();
    s.run_done = 1;
    s.changed_since_run = 0;

    if (!outputOk || readFailed) {
        outcome.status = RunStatus::CouldNotRun;
        outcome.message = !outputOk ? BatchFormat("The output file \"%s\" could not be written.", outputPath.c_str())
                                    : BatchFormat("The input file \"%s\" could not be read.", inputPath.c_str());
    } else if (!logOk) {
        outcome.status = RunStatus::CouldNotRun;
        outcome.message = BatchFormat("The error file \"%s\" could not be written.", errorPath.c_str());
    } else {
        outcome.status = s.run_ok ? RunStatus::NoErrors : RunStatus::ErrorsOrWarnings;
    }
    return outcome;
}
