// The three output formats of the batch run: "Standard BatchGROVA",
// "Timber Supply" and "Custom". The writers put banners, record markers and
// the stand-information block around the tables that the table formatter
// (ColumnSelection over bgrova's column catalogue) writes.
//
// The stream is the run's text-mode output (LF reaches the file as CR LF):
// texts below that end in "\r\n" reach it as CR CR LF.
#pragma once

#include <ctime>
#include <ostream>

#include "batch_run.h"

// Writes one record in the run's format and flushes the stream.
void WriteOutputRecord(Document_Output_Tables& tables, RunState& state, const Vexlor_Engine& engine, std::ostream& os,
                       const BatchRcd& settings);

// The banner's date: ctime's text without the weekday, "/year" written
// over the time ("Jun 30/1993").
std::string BannerDate(std::time_t when);

void WriteFileBanner(const RunState& state, std::ostream& os);
void WriteStandSection(Document_Output_Tables& tables, const RunState& state, const Vexlor_Engine& engine,
                       std::ostream& os);
void WriteStandInformation(Document_Output_Tables& tables, const RunState& state, const Vexlor_Engine& engine,
                           std::ostream& os, bool areaSwitch);
