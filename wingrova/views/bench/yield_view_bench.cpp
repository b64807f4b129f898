// Timing of the yield table view's work after a settings change: the full
// model run (ComputeDocumentTables) and the rewrite of the view's text, on
// the three-species thinned stand of the engine benchmarks; and the text
// rewrite alone (a repaint, a font or units change).
//
// Run from the folder that holds the sample database (build/<x>/bin), or
// give its folder in STANDSIM_BENCH_DB. Not a test: CI does not run it.

#include <memory>
#include <sstream>

#include "bench_stand.h"
#include "column_views_model.h"
#include "run_driver.h"

namespace {

std::unique_ptr<bench::Stand> ThreeSpecies() {
    auto stand = std::make_unique<bench::Stand>(
        std::initializer_list<bench::Part>{{"FDC ", 50, 30}, {"HWC ", 30, 35}, {"CWC ", 20, 30}});
    InRcd& in = stand->rec.input;
    in.Trt = 800.0f;
    in.CTrt = 500.0f;
    in.CTHt = 21.0f;
    in.column_headings = 1;
    std::memcpy(in.util_flags, "YYYYYYYN", 8);  // cp1252: ASCII flag letters of the record
    stand->Finish();
    return stand;
}

void BindFormatter() {
    CustomEngineLink link;
    link.metric = &Metric;
    link.display_ct = &Display_CT;
    link.table_precision = &Table_Precision;
    SetCustomEngineLink(link);
}

// The view's text as the window gets it.
size_t WriteYieldText(Document_Output_Tables& rec, ColumnSelection& sel, short* list, short* count) {
    *count = static_cast<short>(BuildYieldList(rec.input, list));
    std::ostringstream out;
    WriteFixedTable(out, sel, &rec, nullptr, "\n", false, "MANAGED STAND YIELD TABLE");
    return out.str().size();
}

// The stand after its first run and the view's selection over its list.
struct ViewOfStand {
    ViewOfStand() {
        BindFormatter();
        sel.column_gap = 1;
        ComputeDocumentTables(SpeciesDbFolder, &stand->rec, 1);
    }
    size_t Rewrite() { return WriteYieldText(stand->rec, sel, list, &count); }
    std::unique_ptr<bench::Stand> stand = ThreeSpecies();
    short list[kYieldListSize] = {};
    short count = 0;
    ColumnSelection sel{list, &count, main_columns, main_column_groups, main_column_sets};
};

void SettingsChangeRunAndRewrite(benchmark::State& state) {
    ViewOfStand v;
    bool on = false;
    for (auto _ : state) {
        // The levels dialog's OK: one level and the user limit switched.
        on = !on;
        v.stand->rec.input.util_flags[3] = on ? 'N' : 'Y';
        v.stand->rec.input.util_other_on = on ? 1 : 0;
        ComputeDocumentTables(SpeciesDbFolder, &v.stand->rec, 1);
        benchmark::DoNotOptimize(v.Rewrite());
    }
    state.counters["rows"] = static_cast<double>(v.stand->rec.num_rows);
}

void RewriteOnly(benchmark::State& state) {
    ViewOfStand v;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = v.Rewrite();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(SettingsChangeRunAndRewrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(RewriteOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::Main("yield_view_bench", argc, argv); }
