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
// `deadWood` also the species' snag and cumulative debris rows (the cohort
// list is the caller's, RowCohorts).
void LinearRow(float x0, float x1, int i, float x, int r, bool deadWood);
// Four-point spline row: species row r from MidTable lines i-1..i+2.
// Returns false (writing nothing) when the four heights are not strictly
// increasing; the caller then takes the linear row.
bool SplineRow(int i, float x, int r);

// ---------------------------------------------------------------------------
// Debris cohort lists of species s's rows (record tables; nothing is done
// when the record has none)

// The debris cohorts of one species' rows, a year an entry. A line's new
// debris fell over the years since the line below it as the rows'
// cumulative debris says it did: by height, each span of years holding the
// share of the line's debris that the species' height grew by over it of
// the height between the two lines (a line on the age of the line below it,
// a thinning's, at that age). What fell by each whole stand age is worked
// once for the species; a row's list holds, youngest first, what fell in
// each whole year before it (a row at an age that is no whole year first
// holds the part year back to the last whole age), what fell in its own
// last part taken from its own cumulative debris, each year spread evenly
// over its year and decayed from it: (1 - e^(-k)) / k of it at the year's
// end, e^(-k y) of that y years later. The years before the species' first
// debris are one entry, and the row's age ends the list. So every window
// of whole years before a row of a whole age holds what fell in those
// years less its decay, exactly as the rows say, the same at every table
// step. A list holds at most kMaxCohorts - 1 entries before its end: a row
// further past its stand's first debris holds the oldest years as one.
// Years where the cumulative debris falls (trees given back to the stand)
// hold none.
class DebrisRows {
public:
    // Species s's debris as the debris step left it (the lines' ages and
    // cumulative recruitment in the context), decaying at `rate` a year;
    // a line's age plus `toStandAge` is its stand age, as the rows count
    // theirs.
    DebrisRows(double rate, const Document_Output_Tables* rec, int s, double toStandAge);
    // Row r at stand age `age`: its list is written from its own cumulative
    // debris (Context().spDebrisVolume[r], written before the lists are);
    // `height` is its height, the species' at that age (0: not known).
    void Add(float age, float height, int r);
    // Writes the lists of the rows added, in time order, and each list's
    // volume less decay within 300 years (per class) into `lessDecay`
    // (indexed by row) when it is given.
    void WriteAdded(Document_Output_Tables* rec, int s, float (*lessDecay)[kSnagClasses]);
    // One row at once.
    void Row(float age, int r, Document_Output_Tables* rec, int s) {
        Add(age, 0.0f, r);
        WriteAdded(rec, s, nullptr);
    }

private:
    // The share of line j's debris (line j - 1 to line j) that fell by
    // line age x, whose height is `height`: 0 at the lower line and before
    // it, 1 at line j and after it.
    double Share(int j, double x, double height) const;
    // Works out what fell in each whole year up to stand age `top`.
    void Years(int top);
    void WriteList(float age, int r, Document_Output_Tables* rec, int s, float* lessDecay) const;
    // What a year (or part of one) that fell evenly over `years` keeps of
    // its volume at the end of them.
    double Kept(double years) const;

    double rate_;
    const Document_Output_Tables* rec_;
    int species_;
    double toStandAge_;
    double yearsToBh_ = 0.0;  // the species' (ST_calcHeight's own)
    int lines_ = 0;           // lines rows can lie on
    // Years worked: stand ages base_ .. base_ + years_ - 1 hold what fell
    // by them (Context().debrisFell); what fell in the year ending at age
    // m + 1 is Context().debrisYear[m - base_]; the first year with any.
    int base_ = 0;
    int years_ = 0;
    int firstYear_ = 0;
    double keptYear_ = 1.0;  // what a year keeps at its end
    double yearStep_ = 1.0;  // e^(-k)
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

// Row keys and species rows of species s within the table limits; with
// `deadWood` also their snag and cumulative debris rows and debris lists.
SpeciesRowCounts BuildSpeciesRows(Document_Output_Tables* rec, int s, float lower, float upper, bool deadWood);
// The commercial thinning's removal row from MidTable into Context().removal.
// False when MidTable holds no thinning at CTHt (no line pair of that height).
bool BuildRemovalRow(Document_Output_Tables* rec, bool full);

// ---------------------------------------------------------------------------
// Builders

// `deadWood`: the snag, debris, cohort and mortality tables too.
void FullBuilder(const char* dspec, Document_Output_Tables* rec, bool deadWood, bool prepassDone);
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
// A volume (m3/ha) in the whole units the tables show it in (m3/ha, or
// ft3/a where the run's figures are shown in imperial, Metric 0; a half to
// the even unit, as the tables print it), back in m3/ha. The thinning's removal is the stand before less the stand after,
// each as the tables show it: what a forester subtracts in either unit
// system. (Whole cubic metres converted moved in steps of 14.3 ft3/a: 472
// removed of a stand shown at 2,365 before and 1,883 after.)
float ShownWhole(float m3);

}  // namespace standsim
