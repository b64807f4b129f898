// Times a windowless batch run over a generated input file of N stands (the
// good stands of the sample batch, repeated), in each of the three output
// formats, and reports stands per second, the peak memory of the process
// and the time the output writer takes per record.
//
//   bgrova_bench [stands] [format: std|qts|custom]
//
// Run it from the folder that holds the species database (build/<x>/bin).
// Run it once per size: the peak memory is the whole process's.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_stands.h"
#include "command_line.h"
#include "input_record.h"
#include "output_formats.h"
#include "vexlor.h"
#include "akbenchargs.h"
#include "aktext.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = appkit::WholeArgument(argc, argv, 1, 10000, 1, 100000000);
    const std::string format = argc > 2 ? argv[2] : "std";
    const fs::path data = fs::path(SUITE_SOURCE_DIR) / "data/stands";
    const fs::path dir = fs::temp_directory_path() / ("bgrova_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // named-write: the bench's input in its own scratch folder
    WriteBenchStands(data / "stands.dat", dir / "in.dat", count);

    StartupEnv env;
    env.program_folder = fs::current_path().string();
    env.work_folder = dir.string();
    std::vector<std::string> args = {(dir / "in.dat").string(),
                                     (dir / "out.dat").string(),
                                     (data / (format == "custom" ? "stands_custom.fmt" : "stands.fmt")).string(),
                                     data.string(),
                                     "/E",
                                     "/NO_UI"};
    if (format == "qts") args.push_back("/QTS");
    const long before = PeakKb();
    const auto t0 = std::chrono::steady_clock::now();
    std::ostringstream err;
    const int status = RunWindowless(ParseCommandLine(args), env, err);
    const auto t1 = std::chrono::steady_clock::now();
    const double run = Seconds(t0, t1);
    const long outputBytes = static_cast<long>(fs::file_size(dir / "out.dat"));

    // The writer alone: the last stand's record written again `count` times.
    double writeOnly = 0;
    {
        BatchDocContext context;
        context.parameter_mode = true;
        context.mapping_folder = data.string();
        Vexlor_Engine engine(nullptr, nullptr);
        context.app_engine = &engine;
        BatchDocumentCore doc(context);
        doc.InitDoc();
        BatchRcd& s = doc.Settings();
        ReadFormatFile(args[2], s, true, nullptr);
        if (format == "qts") s.output_format = OUTPUT_FORMAT_TIMBER_SUPPLY;
        RunState state;
        state.output_format = s.output_format;
        state.layout_flags = s.output_layout_flags;
        state.sinfo_flags = s.sinfo_flags;
        state.sinfo_stand_flags = s.sinfo_stand_flags;
        state.sinfo_species_flags = s.sinfo_species_flags;
        state.date_text = "Jun 30/1993";
        ErrorLog log;
        std::int16_t ok = 1;
        ConvertInputRecord(doc, SampleGoodStands(data / "stands.dat").front(), state.results, 3, log, ok);
        RunStandModel(state.descriptors, doc.Record(), 3, state.results.table_number, nullptr);
        TextFileBuf buf;
        buf.Open((dir / "write.dat").string(), "w");
        std::ostream os(&buf);
        const auto w0 = std::chrono::steady_clock::now();
        for (long i = 0; i < count; ++i) {
            WriteOutputRecord(doc.Record(), state, engine, os, s);
            state.first_record = false;
        }
        buf.Close();
        writeOnly = Seconds(w0, std::chrono::steady_clock::now());
    }

    std::printf("stands %ld, format %s, exit %d\n", count, format.c_str(), status);
    std::printf("run %.2f s, %.0f stands/s, output %.1f MB\n", run, count / run, outputBytes / 1e6);
    std::printf("writer alone %.2f s (%.0f%% of the run)\n", writeOnly, 100.0 * writeOnly / run);
    std::printf("peak memory %ld kB (before the run %ld kB)\n", PeakKb(), before);
    // named-write: the bench's own scratch folder, removed
    fs::remove_all(dir);
    return 0;
}
