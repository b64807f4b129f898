// The harvest summary of wingrova (view kind 17), free of Qt: the table
// text the view shows, prints and exports, and the row dialog's check and
// write-back.
//
// The table shows, on rows the user chooses through harvest_row_flags
// ('Y'/'N' by flag number 0-69) and harvest_options (bit 0 economics, bit 1
// jobs): the commercial-thinning removal at each utilisation level, the
// age of maximum mean annual increment per level (physical rotation), the
// age of maximum site value (economic rotation) and its ten sensitivities.
//
// The caller has run the model on the record (the run driver leaves the
// maxima and summaries in it). The writer refreshes flags 20-28 from the
// yield table's levels and clears flags 58 and 59 without a pre-commercial
// thinning: those changes stay in the record (they are saved with the
// project) and mark nothing dirty. It never runs the model. Every output
// has the same fixed-width layout (there is no delimiter).
#pragma once

#include <ostream>
#include <string>

#include "document_tables.h"

// Commands and controls of the harvest summary.
enum : int {
    kHarvestRowCount = 60,
    kHarvestFlagCtFirst = 0,     // 0-8 commercial-thinning rows
    kHarvestFlagMaiFirst = 20,   // 20-28 maximum MAI rows
    kHarvestFlagSv = 40,         // maximum site value
    kHarvestFlagSensFirst = 50,  // 50-59 sensitivities
};

// The flag that decides whether row `row` is written (rows 0-8 and 20-28
// put close utilisation third); -1 for a number that is no row.
int HarvestRowFlag(int row);
// The label of a row in the units (metric or imperial), with the user's
// diameter in the user rows (8 and 28) when userOn.
std::string HarvestRowLabel(int row, bool metric, bool userOn, float userCm);
// The maximum-MAI summary index of rows 20-28 (20->0, 21->1, 22->7,
// 23->2 ... 27->6, 28->8); -1 for other rows.
int HarvestMaiIndex(int row);

// Flags 20-26 from the yield table's levels 0.0+ to 32.5+, flag 28 from its
// close-utilisation level, flag 27 from the user utilisation switch.
void RefreshHarvestFlags(InRcd& in);

// The stand's top height at an age (the engine's by default).
struct HarvestQueries {
    float (*height_at)(const Document_Output_Tables* rec, float age);
    static HarvestQueries Engine();
};

// What the table showed: economics and jobs (from harvest_options).
struct HarvestShown {
    bool economics = false;
    bool jobs = false;
};

// Writes the table. lineEnd: null for CR LF.
HarvestShown WriteHarvestSummary(std::ostream& out, Document_Output_Tables& rec, bool metric, const char* lineEnd,
                                 bool withTitle, const HarvestQueries& queries = HarvestQueries::Engine());

// --- the row dialog (AIEditDialog) ---------------------------------------------

// Controls of dialog 10300 "Harvest Summary".
enum : int {
    IdAIRowFirst = 10320,          // 10320-10328: flags 20-28 (10328 hidden)
    IdAIEconomicRotation = 10340,  // flag 40
    IdAISensFirst = 10350,         // 10350-10359: flags 50-59
    IdAIUserLimit = 2060,
    IdAIEconomics = 103,
    IdAIJobs = 104,
};

// The boxes as the dialog shows them.
struct AIDialogState {
    bool rows[9] = {};              // 10320-10328
    bool economicRotation = false;  // 10340
    bool sensitivity[10] = {};      // 10350-10359
    bool saved[11] = {};            // saved states of 10340 and 10350-10359
    bool economics = false;         // 103
    bool jobs = false;              // 104
    std::string userText;           // edit 2060
    bool userEdited = false;        // the user edited it: else the stored limit is kept
    bool pct = true;                // a pre-commercial thinning: 10358/10359 usable
};

// The dialog's start from the record (its flags 20-28 as the writer
// refreshes them, the saved states, the edit text in the units).
AIDialogState AIDialogStart(const InRcd& in, bool metric);
// Captions of boxes 10320-10326 (i 0-6) and of 10328 (i 7).
std::string AIRowCaption(int i, bool metric);
// The economics toggle: with `on` the eleven boxes get their saved states
// (and are enabled); otherwise their states are saved and they are cleared.
void AIToggleEconomics(AIDialogState& s, bool on);

inline constexpr const char* kAINoRowText = "You must select at least one row.";

struct AIDialogResult {
    bool ok = false;
    std::string message;  // the refusal (caption "GROVA Error")
};
// OK: checks that a row is chosen and that the user limit is valid, and only
// then writes flags 0-8, 20-28, 40 and 50-59, harvest_options, the yield
// table's levels, the user switch and diameter into `in`. A refusal leaves
// `in` as it was.
AIDialogResult AIDialogApply(const AIDialogState& s, bool metric, InRcd& in);
