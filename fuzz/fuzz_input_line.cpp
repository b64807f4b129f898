// Input lines through the whole batch run: conversion and its checks, the
// database limits, the stand model and the output writers, over the sample
// species database and the sample layouts (data/stands/*.fmt, with the
// retention and Armillaria fields added past column 119).
//
// Input: one byte of settings (bits 0-1 the output format, bits 2-3 the
// retention edge type), then the text of the input file.
// Properties: a stand that ran has finite inputs and a finite table; the
// run never reports that it could not run.
#include <cmath>
#include <cstring>
#include <memory>

#include "batch_run.h"
#include "command_line.h"
#include "fuzz_support.h"
#include "input_record.h"
#include "vexlor.h"

namespace {

struct Setup {
    std::unique_ptr<Vexlor_Engine> engine;
    std::unique_ptr<BatchDocumentCore> doc;
    BatchRcd layouts[2];  // standard and custom
    Setup() {
        if (!GetSpecies(fuzz::ProgramFolder().c_str())) fuzz::Fail("no sample species database", __FILE__, __LINE__);
        engine = std::make_unique<Vexlor_Engine>(nullptr, nullptr);
        BindBatchCatalogue(engine.get());
        BatchDocContext context;
        context.parameter_mode = true;
        context.mapping_folder = std::string(SUITE_SOURCE_DIR) + "/data/stands";
        context.app_engine = engine.get();
        doc = std::make_unique<BatchDocumentCore>(context);
        if (doc->InitDoc() != BatchInitResult::Ready) fuzz::Fail("no document", __FILE__, __LINE__);
        const char* formats[2] = {"stands.fmt", "stands_custom.fmt"};
        for (int i = 0; i < 2; ++i) {
            layouts[i] = doc->Settings();
            if (!ReadFormatFile(context.mapping_folder + "/" + formats[i], layouts[i], true, nullptr))
                fuzz::Fail("no sample format file", __FILE__, __LINE__);
            auto set = [](ColumnRange& r, int a, int b) {
                r = ColumnRange{1, static_cast<std::int16_t>(a - 1), static_cast<std::int16_t>(b - 1)};
            };
            BatchRcd& s = layouts[i];
            set(s.ARMILLARIA, 120, 120);
            set(s.VRAF_EDGE1, 122, 126);
            set(s.VRAF_EDGE2, 128, 130);
            set(s.VRAF_EDGE3, 132, 134);
            set(s.VRAF_PERC, 136, 138);
            set(s.VRAF_HT, 140, 142);
            s.SKIP = 0;
            s.error_file_on = 1;
            std::strcpy(s.input_path, fuzz::ScratchPath("in.dat").c_str());    // cp1252: a scratch path of the fuzz run
            std::strcpy(s.output_path, fuzz::ScratchPath("out.dat").c_str());  // cp1252: a scratch path of the fuzz run
            std::strcpy(s.error_path, fuzz::ScratchPath("out.err").c_str());   // cp1252: a scratch path of the fuzz run
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    const int format = data[0] & 3;
    const int edge = (data[0] >> 2) & 3;
    if (format == 3 || edge == 3) return 0;
    BatchRcd& s = setup.doc->Settings();
    s = setup.layouts[format == OUTPUT_FORMAT_CUSTOM ? 1 : 0];
    s.output_format = static_cast<std::int16_t>(format);
    s.VRAF_EDGE_TPYE = static_cast<std::int16_t>(edge);
    // named-write: the fuzzer's own scratch file
    fuzz::WriteFile(fuzz::ScratchPath("in.dat"), data + 1, size - 1);

    RunOptions options;
    options.date_text = "Jun 30/1993";
    const RunOutcome outcome = RunBatch(*setup.doc, options);
    FUZZ_CHECK(outcome.status != RunStatus::CouldNotRun);

    // The last stand: when it ran, its inputs and its table are finite.
    const Document_Output_Tables& t = setup.doc->Record();
    const InRcd& r = t.input;
    if (t.num_rows > 0) {
        const int n = r.num_species;
        FUZZ_CHECK(n >= 1 && n <= 5);
        const float stand[] = {r.area, r.util, r.oaf1,  r.oaf2,        r.Est,       r.Trt,
                               r.CTrt, r.CTHt, r.delay, r.vraf_height, r.vraf_edge, r.vraf_percent};
        for (float v : stand) FUZZ_CHECK(std::isfinite(v));
        float sum = 0;
        for (int i = 0; i < n; ++i) {
            const SPECIES_DESC& sp = r.species[i];
            const float values[] = {sp.comp, sp.site_index, sp.gw_gain, sp.stock_height};
            for (float v : values) FUZZ_CHECK(std::isfinite(v));
            sum += sp.comp;
        }
        FUZZ_CHECK(std::fabs(sum - 100.0f) < 0.02f);
        FUZZ_CHECK(t.num_rows <= OUTPUT_ROWS);
        for (int row = 0; row < t.num_rows; ++row)
            for (int c = 0; c < OUTPUT_COLUMNS; ++c) FUZZ_CHECK(std::isfinite(t.rows[row][c]));
    }
    return 0;
}
