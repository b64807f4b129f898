// The mortality (kind 6), snag (kind 7) and coarse woody debris (kind 11)
// tables of wingrova, free of Qt: the period mortality and debris buffers,
// the texts the views show, print and export, and the curves their plot
// commands send.
//
// The caller has run the model on the record (num_rows >= 0) and passes the
// engine's display flags (DeadWoodFlags::FromEngine()). Every value is kept
// metric and converted once for imperial display. Nothing here changes the
// record, runs the model or talks to the plotting program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "document_tables.h"
#include "plot_curve_data.h"

struct DeadWoodFlags {
    bool metric = true;
    bool ctPrePost = true;
    int precision = 1;  // Table_Precision
    static DeadWoodFlags FromEngine();
};

inline constexpr const char* kOutsideDatabaseLine = "           User request is outside database limitations";

// The second of the two rows showing the commercial thinning (both tables
// and plots leave it out).
bool IsSecondThinningRow(const Document_Output_Tables& rec, int j, const DeadWoodFlags& flags);

// --- mortality and snags ---------------------------------------------------------

inline constexpr int kPeriodColumns = 19;  // cumulative columns 22-40
struct PeriodMortality {
    float rows[OUTPUT_ROWS][kPeriodColumns] = {};
};
// The process-wide period buffer of the mortality view.
PeriodMortality& ThePeriodMortality();
// Periods from the cumulative columns: differences to the end of the last
// period with a whole dead tree, dead trees and classes floored with
// carries, the classes adding up to the dead trees (none below 0; a rest to
// the classes with the largest carried fractions among those where trees
// died in the period), the sums
// of diameters, heights and basal area following the count to its whole
// number (the means stay the means of the period's dead), the mean height
// no greater than the row's top height.
void BuildPeriodMortality(const Document_Output_Tables& rec, PeriodMortality& out);

void WriteMortalityTable(std::ostream& out, const Document_Output_Tables& rec, const DeadWoodFlags& flags,
                         const char* delimiter, const char* lineEnd, bool withTitle);
void WriteSnagTable(std::ostream& out, const Document_Output_Tables& rec, const DeadWoodFlags& flags,
                    const char* delimiter, const char* lineEnd, bool withTitle);

// --- coarse woody debris -------------------------------------------------------------

// The table's form: mode 0 all debris less decay since age 0, 1 periodic
// recruitment (trees or volume), 2 debris recruited from..to years before
// the row, less decay.
struct DebrisTableOptions {
    int from = 0, to = 300, mode = 0;
    bool trees = false;
};
// The view's copy of the program's options: mode 0 forces 0..300, mode 1 0..0.
DebrisTableOptions ViewDebrisOptions(int from, int to, int mode, bool trees);
struct DebrisBuffer {
    float rows[OUTPUT_ROWS][DBH_CLASSES] = {};
};
// Fills the buffer's rows 0..num_rows-1 (cleared first).
void BuildDebrisTable(const Document_Output_Tables& rec, const DebrisTableOptions& options, DebrisBuffer& out);
// One species' cohort walk over a row: the volume by class of the cohorts
// recruited f..u years before the row, a span cut by the window counted
// pro rata; a cohort at the same time as the entry before it (no span)
// counts whole when its time lies in the window. The walk ends at the row's
// age and at the end of the list.
void DebrisWindowVolumes(const float* ages, const float* const* volumes, int entries, float rowAge, float f, float u,
                         float sum[DBH_CLASSES]);
void WriteCwdTable(std::ostream& out, const Document_Output_Tables& rec, const DebrisTableOptions& options,
                   DebrisBuffer& buffer, const DeadWoodFlags& flags, const char* delimiter, const char* lineEnd,
                   bool withTitle);

// --- the plots ---------------------------------------------------------------------------

// The plot x range of the table's rows: range_from to the last key by
// range_step (in feet for rows by height in imperial).
struct PlotXRange {
    float from = 0, to = 0, step = 1;
};

std::vector<std::string> MortalityPlotItems(const Document_Output_Tables& rec, const DeadWoodFlags& flags);
std::vector<std::string> SnagPlotItems(const Document_Output_Tables& rec, const DeadWoodFlags& flags);
std::vector<std::string> CwdPlotItems(const Document_Output_Tables& rec, const DebrisTableOptions& options,
                                      const DeadWoodFlags& flags);
// Fill data's points, x label and units and y units for the chosen item
// (title and y label are the caller's) and the x range. False when there
// is nothing to send (no rows, item out of range).
bool MortalityPlotData(const Document_Output_Tables& rec, const PeriodMortality& period, int item,
                       const DeadWoodFlags& flags, PlotCurveData& data, PlotXRange* range);
bool SnagPlotData(const Document_Output_Tables& rec, int item, const DeadWoodFlags& flags, PlotCurveData& data,
                  PlotXRange* range);
bool CwdPlotData(const Document_Output_Tables& rec, const DebrisTableOptions& options, const DebrisBuffer& buffer,
                 int item, const DeadWoodFlags& flags, PlotCurveData& data, PlotXRange* range);
