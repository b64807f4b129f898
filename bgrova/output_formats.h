// The three output formats of the batch run: "Standard BatchGROVA",
// "Timber Supply" and "Custom". The writers put banners, record markers and
// the stand-information block around the tables that the table formatter
// (ColumnSelection over bgrova's column catalogue) writes.
//
// The stream is the run's text-mode output (LF reaches the file as CR LF):
// texts below that end in "\r\n" reach it as CR CR LF.
#pragma once

#include <cstdio>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "batch_run.h"

// Writes one record in the run's format and flushes the stream. What the
// record says of itself (a value its column has no room for, a field that
// widens the Timber Supply line, the first table number the run cuts
// short) is left in state.record_notes for the error file.
void WriteOutputRecord(Document_Output_Tables& tables, RunState& state, const Vexlor_Engine& engine, std::ostream& os,
                       const BatchRcd& settings);

// Whether the record of stand `rec` in the run's format shows a figure of
// the engine's dead-wood tables (periodic mortality by class, snags,
// debris): only a Custom column list can (an id the catalogue does not hold
// counts as one, so that a run in doubt builds them). A stand whose record
// shows none runs without them.
bool OutputShowsDeadWood(const RunState& state, const BatchRcd& settings, const InRcd& rec);

// A place the run writes a stand's table number in, and the characters of
// it that the place keeps: the error file's lines 12, the Standard and
// Custom TABLE lines 12, the Timber Supply TABLE # field 5, a Custom Table
// ID column its format's (10, or 5 in the narrow one).
struct TableNumberPlace {
    std::size_t keeps;
    std::string where;
    bool output;  // a place of the output (not the error file)
};
std::vector<TableNumberPlace> TableNumberPlaces(const RunState& state, const BatchRcd& settings);
// Whether a table number (its field's text) is longer than `keeps`
// characters, the blanks that pad its field aside.
bool TableNumberCut(const std::string& table, std::size_t keeps);
// The line of the first stand of `in` (read from its start, past SKIP)
// whose table number a place of the run cuts short; -1 when none. `in` is
// read again from its start afterwards. (A run over workers says the cut
// at that stand, which a run in one process finds as it goes.)
long FirstCutTableNumberLine(std::FILE* in, const RunState& state, const BatchRcd& settings);

// The banner's date: ctime's text without the weekday, "/year" written
// over the time ("Jun 30/1993").
std::string BannerDate(std::time_t when);

void WriteFileBanner(const RunState& state, std::ostream& os);
void WriteStandSection(Document_Output_Tables& tables, const RunState& state, const Vexlor_Engine& engine,
                       std::ostream& os);
void WriteStandInformation(Document_Output_Tables& tables, const RunState& state, const Vexlor_Engine& engine,
                           std::ostream& os, bool areaSwitch);
