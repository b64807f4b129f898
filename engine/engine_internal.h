// Internal routines of the stand model engine, shared between its source
// files (and reachable by the engine's tests). Not part of the public
// interface.
#pragma once

#include <cstdint>

#include "document_tables.h"
#include "inrcd.h"
#include "specbase.h"
#include "table_math.h"

namespace standsim {

// ---------------------------------------------------------------------------
// The two outside libraries, reached through tables of functions so that the
// engine can be run against stand-ins (standsim_testing.h).

struct SpeciesDbApi {
    int (*GetSiteRange)(const char* code, const SpeciesOptions* options, char regen, float si, float* lo, float* hi);
    int (*SetDens)(const char* code, const SpeciesOptions* options, char regen, float si, float est, float trt,
                   float ctHt, float ctRt, DensityBracket corners[8]);
    int (*CheckSpecie)(const char* dspec, char* descriptor, unsigned char* flag);
    int (*InTable)(std::int32_t ref1, std::int32_t ref2, float table[kDbLines][kColumns], float* lo, float* hi,
                   const float* oaf);
    int (*GetSiteBounds)(const char* code, const SpeciesOptions* options, char regen, float* min, float* max);
    int (*GetEstLimits)(const char* code, const SpeciesOptions* options, char regen, float si, float* max, float* min);
    int (*GetTrtLimits)(const char* code, const SpeciesOptions* options, char regen, float si, float est, float* max,
                        float* min);
    int (*GetCTHeightLimits)(const char* code, const SpeciesOptions* options, char regen, float si, float heights[3]);
    int (*GetCTLimits)(const char* code, const SpeciesOptions* options, char regen, float si, float est, float trt,
                       float height, float* max, float* min);
    float (*MaxHeight)(const char* code, char regen, float si);
};

// Site-index engine calls; `rec` carries the engine (si_engine). A record
// without an engine answers -1 (no conversion).
struct SiteIndexApi {
    double (*YearsToBreastHeight)(const Document_Output_Tables* rec, int curve, double si);
    double (*HtSIToAge)(const Document_Output_Tables* rec, int curve, double height, int ageType, double si,
                        double y2bh);
    double (*AgeSIToHt)(const Document_Output_Tables* rec, int curve, double age, int ageType, double si, double y2bh);
    double (*HtAgeToSI)(const Document_Output_Tables* rec, int curve, double age, int ageType, double height,
                        double y2bh);
    double (*Breast2Total)(const Document_Output_Tables* rec, double bhAge, int curve, double y2bh);
    double (*Total2Breast)(const Document_Output_Tables* rec, double totalAge, int curve, double y2bh);
};

// The calls in use: the libraries' own, or the stand-ins a test set.
const SpeciesDbApi& SpeciesDatabase();
const SiteIndexApi& SiteIndexEngine();
// The libraries' own calls.
const SpeciesDbApi& DefaultSpeciesDatabase();
const SiteIndexApi& DefaultSiteIndexEngine();

// ---------------------------------------------------------------------------
// Record helpers

// Species in use, held to 0..8 whatever the record says.
int SpeciesCount(const InRcd& in);
// Fertiliser applications in use, held to 0..5.
int FertCount(const InRcd& in);
inline bool IsPlanted(const SPECIES_DESC& sp) { return sp.regen == 'P'; }
// The planting-stock age of a planted species, 0 for a natural one.
float PlantedShift(const Document_Output_Tables* rec, int s);
bool ValidSpecies(const Document_Output_Tables* rec, int s);
// Case-insensitive prefix test of `code` against `prefix`.
bool PrefixNoCase(const char* code, const char* prefix);
// Case-sensitive prefix test.
bool PrefixCase(const char* code, const char* prefix);
// Pre-commercial thinning reference height of a species code: 6.0 m for
// FDC, HWC, SS, CWC, BA, HM and DR (any case), else 4.0 m.
float PctReferenceHeight(const char* code);
// Where a commercial thinning height lies against the database's thinning
// heights, and the height the run models the thinning at.
struct ThinningHeightPlace {
    enum Where { Kept, Between, Below, Above };
    Where where = Kept;
    float used = 0.0f;     // the height the thinning is modelled at
    float lowest = 0.0f;   // the database's lowest thinning height
    float highest = 0.0f;  // and its highest (both 0 when it names none)
};
// The database models a thinning only at its own heights: a CTHt that is
// none of them is modelled at the nearest (ties: the lower), also below the
// lowest or above the highest. CTHt is kept when there is no thinning, the
// stand has several species or the database names no thinning heights.
ThinningHeightPlace PlaceThinningHeight(const InRcd& in);
float DatabaseThinningHeight(const InRcd& in);

// ---------------------------------------------------------------------------
// Response offset curves

// Seeds species s's curve from MidTable up to the row at `upper`; all
// offsets 0; offsets_applied = 0.
void SeedOffsetCurve(Document_Output_Tables* rec, int s, float upper);
// Inserts a point at height h (offset interpolated between its
// neighbours); returns its index, or -1 when nothing was inserted.
int InsertOffsetPoint(Document_Output_Tables* rec, int s, float h);
// Table height -> treated height (heights found by the conversions).
float TableToTreated(const Document_Output_Tables* rec, int s, float h);
// Treated height -> table height (heights whose age is looked up).
float TreatedToTable(const Document_Output_Tables* rec, int s, float h);

// ---------------------------------------------------------------------------
// Interpolation (MidTable lines into species rows)

// Linear row: species row r from MidTable lines i and i+1 at key x; with
// `full` also the species' snag and cumulative debris rows (the cohort
// list is the caller's, RowCohorts).
void LinearRow(float x0, float x1, int i, float x, int r, bool full);
// Four-point spline row: species row r from MidTable lines i-1..i+2.
// Returns false (writing nothing) when the four heights are not strictly
// increasing; the caller then takes the linear row.
bool SplineRow(int i, float x, int r);

// ---------------------------------------------------------------------------
// Debris cohort lists of species s's row r (record tables; nothing is done
// when the record has none)

// Where a row stands among the table lines: between line upper - 1 and
// line `upper` at t (0..1, by height as its other values); t = 1 on line
// `upper` itself.
struct RowInterval {
    int upper = 0;
    float t = 1.0f;
};
// The debris cohorts of one species' rows, worked from the table lines
// alone, so that a row's list depends on its own age and height and not on
// the other rows a table shows. A line's new debris fell over the years
// since the line below it as the rows' cumulative debris says it did: by
// height, each year the share of the line's debris its growth in height
// is of the line's. It is cut into pieces of equal span (as short as the
// lists' room allows, five years at the least), each piece holding the
// share of the line's debris the species' height grew by over its years,
// and each piece decays from the years it fell: a piece of span s keeps
// (1 - e^(-k s)) / (k s) of itself at its own end and decays at rate k
// from there. A row between two lines holds, as its own, its share t of
// the upper line's recruitment (what its cumulative debris says fell since
// the lower line): the upper line's pieces wholly before the row and the
// part of the next one up to it, decayed the same way; a row on a line
// holds the line's. The last year before the row stands apart from the
// rest of the piece it falls in, where the list has room. Line 0's debris
// stays on line 0, as in the lines' own lists. No list needs more entries
// than its table holds.
struct DebrisRowStart;  // engine_context.h
class DebrisRows {
public:
    // Plans the pieces of the lines the debris step wrote, for species s
    // of `rec` (whose heights by age share the lines' debris out).
    DebrisRows(double rate, const Document_Output_Tables* rec, int s);
    // Row r's cohort list (none when the record has no tables for it) at
    // `at`, `age` its age as the lines count theirs.
    void Row(const RowInterval& at, float age, int r, Document_Output_Tables* rec, int s);
    // The same for many rows: each added, then all written at once.
    void Add(const RowInterval& at, float age, int r);
    void WriteAdded(Document_Output_Tables* rec, int s);

private:
    void PlaceOwn(DebrisRowStart& row) const;
    void DecayOwn(DebrisRowStart& row) const;
    void WriteList(const DebrisRowStart& row, Document_Output_Tables* rec, int s) const;
    // The share of line j's debris (line j - 1 to line j) that fell by
    // `age` (as the lines count years), by the species' height there: 0 at
    // the lower line and before it, 1 at line j and after it.
    double FellBy(int j, double age) const;
    // The shares of a span's debris that fell in each of its n pieces of
    // `piece` years, youngest first, the span ending at `end` (share
    // `top`) and starting at the lower line (share 0) of line j.
    void PieceShares(int j, double end, double top, int n, double piece, double* share) const;
    // What a piece that fell evenly over `years` keeps of its volume at
    // the end of them.
    double Kept(double years) const;
    int PiecesOver(double years, double span) const;
    // Writes the pieces of lines 1..lower into a row's list from entry 1
    // on, the lower line's list decayed on by `onward` to the row's `age`,
    // oldest first; answers the entry after them.
    int LinePieces(int lower, float age, float onward, float* ages, float** volumes) const;

    double rate_;
    const Document_Output_Tables* rec_;
    int species_;
    double yearsToBh_ = 0.0;      // the species' (ST_calcHeight's own)
    double span_ = 5.0;           // longest piece, years
    int lines_ = 0;               // lines rows can lie on
    int pieces_[kMidLines] = {};  // per line, its pieces
    int first_[kMidLines] = {};   // per line, where its pieces' factors start
    int pieceCount_ = 0;          // the pieces of all lines
    // Per line, the first line from it on that is not of one piece.
    int oneEnd_[kMidLines];
    // Per piece of a line (youngest first), the share of the line's debris
    // it keeps at the line's age (what fell in it, decayed), and the years
    // from the line below to its start (set for the pieces of the lines,
    // pieceCount_).
    float factor_[kMaxCohorts];
    float after_[kMaxCohorts];
    // Per piece of a line (youngest first), its share of what fell in the
    // line; per line, its pieces' years.
    double lineShare_[kMaxCohorts] = {};
    double youngYears_[kMidLines] = {};
    // The rows added and not yet written (EngineContext::debrisRows).
    int added_ = 0;
};
// Clears species s's cohort lists at the start of a full run: every entry
// of tables the engine has not seen; of the tables the last run wrote, the
// rows and entries it wrote, each row as the run writes its new list
// (DebrisRows::Row) and the rows it does not write after the species' rows
// are built (ClearLeftCohorts). Nothing reads the lists in between.
void ClearCohorts(Document_Output_Tables* rec, int s);
// Clears what the last run left in species s's cohort lists and this run's
// rows did not write over.
void ClearLeftCohorts(Document_Output_Tables* rec, int s);

// ---------------------------------------------------------------------------
// Rows of one species

struct SpeciesRowCounts {
    int rows = 0;     // rows built (beyond the requested range too)
    int inRange = 0;  // of them, the rows within the requested range
};

// Row keys and species rows of species s within the table limits.
SpeciesRowCounts BuildSpeciesRows(Document_Output_Tables* rec, int s, float lower, float upper, bool full);
// The commercial thinning's removal row from MidTable into Context().removal.
// False when MidTable holds no thinning at CTHt (no line pair of that height).
bool BuildRemovalRow(Document_Output_Tables* rec, bool full);

// ---------------------------------------------------------------------------
// Builders

void FullBuilder(const char* dspec, Document_Output_Tables* rec, bool prepassDone);
void ReducedBuilder(const char* dspec, Document_Output_Tables* rec, bool prepassDone);

// ---------------------------------------------------------------------------
// Summaries

// Utilisation quantities of MidTable line `line`.
float LineVolume(int line, float limit);
float LineStemCount(int line, float limit);
float LineBasalArea(int line, float limit);
// The per-row fills over n rows (diameter and merchantable volume) and m
// rows (increments).
void FillRowSummaries(Document_Output_Tables* rec, int n, int m);
// The thinning volume added back to a row for mai_rows column k.
float ThinningAddBack(const Document_Output_Tables* rec, int row, int k);

}  // namespace standsim
