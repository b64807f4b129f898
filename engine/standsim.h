// standsim: the stand model engine.
//
// One stand lives in a Document_Output_Tables record (document_tables.h)
// whose input part (InRcd) and table addresses the caller prepares. StandSim
// interpolates the species database's yield tables for every species of the
// stand, applies the treatment and adjustment chain, sums the species by
// their share of the stand into the record's output rows and derives the
// per-row summaries. Companion exports convert between ages, heights and
// site indices, bring densities within the database limits, search the
// maxima of mean annual increment and site value, and produce the warning
// texts.
//
// Before each run the caller:
//   1. sets the run flags below as the run needs them;
//   2. has allocated the record's tables and set si_engine;
//   3. has filled the input, each species' regen/regen_delay equal to the
//      stand's regen_type/delay, and built the agents;
//   4. has brought the densities within the database limits (UpdateEstTrt)
//      and refreshed stock_age_shift (UpdateStockingAge).
// Afterwards it checks num_rows (0: the request lay outside the database)
// and ct_height_overflow (text from GetCTOverFlowError). A commercial
// thinning height the run will move onto the database's heights is told
// by GetCTHeightMovedWarning, asked before the run.
//
// The engine keeps its working tables in one process-wide context: one run
// at a time per process, on one thread. It never shows a message and throws
// nothing; conditions are flags and counts in the record. Values are metric
// and per hectare.
#pragma once

#include <cstdint>

#include "document_tables.h"
#include "inrcd.h"
#include "standsim_api.h"

// ---------------------------------------------------------------------------
// Run flags (signed 16-bit, each 1 when the library is loaded)

// 1: values shown in metric units; 0: imperial (read by GetCTOverFlowError,
// and by the commercial thinning's removal row, whose volumes are the stand
// before less the stand after in the whole units shown: a caller that
// switches units runs the stand again).
STANDSIM_API extern int16_t Metric;
// 1: the commercial-thinning removal row takes part in the utilisation and
// increment summaries.
STANDSIM_API extern int16_t Display_CT;
// 1: a table gets rows just before and at the commercial-thinning height.
STANDSIM_API extern int16_t CT_PrePost;
// 1: a one-species stand with pre-commercial thinning gets rows just before
// and at the thinning reference height.
STANDSIM_API extern int16_t PCT_PrePost;
// 1: the genetic gain applies to heights with half the expected gain; 0: to
// volumes.
STANDSIM_API extern int16_t gw_gain_type;
// Decimals of the table views (not read by the engine).
STANDSIM_API extern int16_t Table_Precision;

// ---------------------------------------------------------------------------
// Exported working tables

// The current species' interpolated yield table: lines 0..39 from the
// database tables (column 0 the top height), lines 40..199 zero until the
// adjustments insert lines.
STANDSIM_API extern float MidTable[200][100];
// Standing dead trees and their volume per table line and DBH class
// (5, 15, ..., 65+ cm).
STANDSIM_API extern float MidSnagTable[200][7];
STANDSIM_API extern float MidSnagVolTable[200][7];

// Size of the buffer GetCTOverFlowError writes.
inline constexpr int STANDSIM_CT_OVERFLOW_TEXT_SIZE = 256;
// Size of the buffer GetCTHeightMovedWarning writes.
inline constexpr int STANDSIM_CT_MOVED_TEXT_SIZE = 256;

// ---------------------------------------------------------------------------
// Run entry and interpolation

// The kinds of run StandSim makes (its `mode`).
// A reduced run: no genetic gain, the thinning's removal row as the plain
// difference of its lines, no lumber or log tables by species, and no snag,
// debris, cohort or mortality tables (those left as they were).
inline constexpr int STANDSIM_RUN_REDUCED = 0;
// A full run: every table.
inline constexpr int STANDSIM_RUN_FULL = 1;
// A full run without the dead wood: every figure of a full run, to the bit,
// but the snag, debris, cohort and periodic mortality tables (snag_rows,
// cwd_cum_volume, cwd_cum_number, cwd_cohort_age/volume, cwd_periodic_*,
// cwd_volume_less_decay, mort_rows; MidSnagTable and MidSnagVolTable),
// which it neither builds nor clears, and the table lines' ages that only
// they read (a full run writes them into row_age past the rows): for a
// caller that shows none of them (a table of live-tree figures). A full run
// after it builds them whole.
inline constexpr int STANDSIM_RUN_FULL_WITHOUT_DEAD_WOOD = 2;

// Runs the stand model on `rec`. `dspec` is the species database handle
// (the species database's SpeciesDbFolder); `mode` one of the kinds above
// (any other non-zero value a full run).
STANDSIM_API void StandSim(const char* dspec, Document_Output_Tables* rec, int mode);

// Interpolates species `species`'s yield table into MidTable at the stand's
// site index and densities; *lower and *upper receive the top heights
// between which it is valid.
STANDSIM_API void GenerateMidTable(const char* dspec, short species, Document_Output_Tables* rec, float* lower,
                                   float* upper);

// ---------------------------------------------------------------------------
// Utilisation, volume and increment summaries (rows of the last run)

// First DBH class of a utilisation limit and the share of it above the limit.
STANDSIM_API short DetermineFirstCol(float limit, float* fraction);
STANDSIM_API float Calc_StemCount(const Document_Output_Tables* rec, int row, float limit);
// Basal area of one stand-table class (m2/ha).
STANDSIM_API float Calc_BA(const Document_Output_Tables* rec, int row, int cls);
STANDSIM_API float Calc_BasalArea(const Document_Output_Tables* rec, int row, float limit);
STANDSIM_API float Calc_UtilDBH(const Document_Output_Tables* rec, int row, float limit);
// Merchantable volume above `limit` (total 0.0+ .. 7.5+ at 7.5 cm and below).
STANDSIM_API float Calc_Volume(const Document_Output_Tables* rec, int row, float limit);
// Trees per ha at a table age, interpolated between rows; -1 when the rows
// do not reach it.
STANDSIM_API float CalcTreesInStand(const Document_Output_Tables* rec, float age);
// The row of largest mean annual increment of mai_rows column `column`
// (0..8); -1 (outputs 0) when there is none. Bit 0 of `flags`: skip rows
// below the commercial-thinning height.
STANDSIM_API int FindMaxMai(int column, float* mai, float* age, float* volume, const Document_Output_Tables* rec,
                            char flags);
// The row of largest site value of economic series `series` (0..10); -1
// when there is none. Outputs may be null.
STANDSIM_API short FindMaxSV(const Document_Output_Tables* rec, short series, float* sv, float* age, float* volume,
                             float* mai);

// ---------------------------------------------------------------------------
// Age, height and site-index conversions
//
// ageType is passed to the site-index engine (0 total age, 1 breast-height
// age); useOffsets applies the species' response offset curve (only once a
// genetic gain or fertiliser response has shaped it).

// 1 when the age lies within 0..300 years, else 0 (*age 300 when the curve
// never reaches the height, else the age found).
STANDSIM_API short ST_calcAge(const Document_Output_Tables* rec, short species, float height, short ageType,
                              short useOffsets, float* age);
STANDSIM_API short ST_calcAge_Y2BH(const Document_Output_Tables* rec, short species, float height, short ageType,
                                   short useOffsets, double y2bh, float* age);
STANDSIM_API float ST_calcHeight(const Document_Output_Tables* rec, short species, float age, short ageType,
                                 short useOffsets);
STANDSIM_API float ST_calcHeight_Y2BH(const Document_Output_Tables* rec, short species, float age, short ageType,
                                      short useOffsets, double y2bh);
// Composition-weighted stand age at a top height; 0 when the compositions
// sum to 0.
STANDSIM_API float ST_calcAge_Stand(const Document_Output_Tables* rec, float height, short ignored, short useOffsets,
                                    char noDelay);
// Composition-weighted top height at a stand age.
STANDSIM_API float ST_calcHeight_Stand(const Document_Output_Tables* rec, float age, short ignored, short useOffsets);
// Site index of species 0 from a height at an age.
STANDSIM_API float ST_calcSI_Fert(const Document_Output_Tables* rec, float height, float age, short ageType);
// Breast-height age of the first species for an age of `kind` (1 from
// planting, 2 stand age, 3 years after the pre-commercial reference height,
// 4 total age; others unchanged), and back.
STANDSIM_API float ST_calcAge_BH(Document_Output_Tables* rec, float si, float age, short kind, short curve);
STANDSIM_API float ST_calcBH_Age(Document_Output_Tables* rec, float si, float bhAge, short kind, short curve);
// stock_age_shift of every species: its age at its planting-stock height.
STANDSIM_API void UpdateStockingAge(Document_Output_Tables* rec);
// Name of a display age kind (1, 2, 4, 8) into buf (at most bufLen - 1
// characters); 0 for an unknown kind, the buffer untouched.
STANDSIM_API short GetAgeTypeName(int kind, char* buf, short bufLen);

// ---------------------------------------------------------------------------
// Limits, defaults and warnings

// Clamps the species' site index into the database's site-index bounds.
STANDSIM_API void Adjust_SI(SPECIES_DESC* species, char regen);
// 1 for a repressed pine stand: one species, natural, code "PLI..." (any
// case), density 13825 or more.
STANDSIM_API int IsRepressed(short numSpecies, const char* code, float density, char regen);
STANDSIM_API float CalcRelativeSI(float density);
// Planting densities allowed for every species of the stand (largest first).
STANDSIM_API void GetStandEstLimits(const InRcd* rec, float* max, float* min);
// Pre-commercial densities allowed for every species at planting density
// `est` (0: the stand's Est).
STANDSIM_API void GetStandTrtLimits(const InRcd* rec, float* max, float* min, float est);
// Brings Est, Trt, CTHt, ct_age and CTrt within the database limits.
STANDSIM_API void UpdateEstTrt(Document_Output_Tables* rec);
STANDSIM_API float GetDefaultStockHeight(const char* code);
// The stand's pre-commercial reference height (m); -1 without species.
STANDSIM_API float GetLowPCTHt(const InRcd* rec);
// The stand's age at its pre-commercial reference height.
STANDSIM_API float GetLowPCTAge(const Document_Output_Tables* rec);
// 0 none, 1 "Some I grade logs are incorrectly graded as H grade.  See
// Help.", 2 "Some H grade logs are incorrectly graded as I grade.  See Help."
STANDSIM_API short GetLogWarning(const char* code, int siteIndex);
// Writes the commercial-thinning overflow warning into buf, which must hold
// STANDSIM_CT_OVERFLOW_TEXT_SIZE characters; returns buf.
STANDSIM_API char* GetCTOverFlowError(char* buf, const Document_Output_Tables* rec);
// Asked before a run: when the record's commercial-thinning height is none
// of the database's thinning heights, the run models the thinning at the
// nearest of them (ties: the lower; below the lowest the lowest, above the
// highest the highest) and writes that height into CTHt; buf
// (STANDSIM_CT_MOVED_TEXT_SIZE characters) then receives the note that
// names both heights ("Commercial thinning height of 21.0m lies between the
// database's thinning heights; the thinning is modelled at the nearest,
// 19.0m", or "Commercial thinning height of 5.0m lies below the database's
// thinning heights (14.0m to 24.0m); the thinning is modelled at the
// lowest, 14.0m", "... lies above ...; ... at the highest, 24.0m"; in feet
// when Metric is 0), otherwise "". Returns buf.
STANDSIM_API char* GetCTHeightMovedWarning(char* buf, const Document_Output_Tables* rec);

// ---------------------------------------------------------------------------
// The adjustment chain's exports (agents, factor lookups, variable retention,
// snags and debris, fertiliser responses, genetic-worth defaults).
#include "standsim_adjust.h"
