// The economics view's text, free of Qt: the economic analysis table and,
// when the stand asks for it, the sensitivity table of the ten site-value
// variants, headed by the economic specifications block.
//
// The caller binds the formatter's engine link first (the program does it
// at start-up). The writer sets the selection's list and table number as it
// goes, and puts the engine's Display_CT back on every path; it changes
// nothing of the record.
#pragma once

#include <ostream>

#include "custom.h"
#include "document_tables.h"

constexpr int kFinAnalysisColumns = 11;
constexpr int kFinSensitivityColumns = 12;
constexpr int kFinPlotColumns = 21;
extern const short kFinAnalysisList[kFinAnalysisColumns];
extern const short kFinSensitivityList[kFinSensitivityColumns];
extern const short kFinPlotList[kFinPlotColumns];

// "SENSITIVITY ANALYSIS TABLE (Site Value: $/ha)", "$/a" when imperial.
const char* SensitivityTitle(bool metric);

// sel: a selection over the main catalogue whose list can hold 21 rows.
// delimiter: null on screen (padded columns); lineEnd null: CR LF. mode 0:
// the screen and an export without the stand description; mode 1: printing
// and an export with it.
void WriteFinTable(std::ostream& out, ColumnSelection& sel, Document_Output_Tables* rec, const char* delimiter,
                   const char* lineEnd, int mode);
// The plot list: the 21 columns when the sensitivity table is shown, else
// the 11 of the analysis table. Answers the count.
int SetFinPlotList(ColumnSelection& sel, const InRcd& in);
