// standsim: exports of the adjustment chain.
//
// The operational adjustment agents' set-up, the factor lookups of the
// adjusted tables, variable retention geometry, the snag and debris model's
// coefficients and curves, the fertiliser responses and the genetic-worth
// defaults. All values are metric and per hectare.
#pragma once

#include <cstdint>

#include "document_tables.h"
#include "inrcd.h"
#include "oaf.h"
#include "standsim_api.h"

// ---------------------------------------------------------------------------
// Snags and coarse woody debris

#pragma pack(push, 1)
// Snag-fall coefficients c0..c3 of a species code ("SW " style).
struct SnagCoefRecord {
    char code[5];
    float coef[4];
};
// Debris decay rate per year of a species code.
struct CwdCoefRecord {
    char code[5];
    float rate;
};
#pragma pack(pop)
static_assert(sizeof(SnagCoefRecord) == 21);
static_assert(sizeof(CwdCoefRecord) == 9);

// Defaults per species; the 18th record of each is all zero.
STANDSIM_API extern const SnagCoefRecord defaultcoefs[18];
STANDSIM_API extern const CwdCoefRecord defaultcwdcoefs[18];

// Copy the defaults of a code (first three characters, case-sensitive);
// an unknown code gets zeros. Both return 4.
STANDSIM_API short getsnagcoefs(const char* code, float coef[4]);
STANDSIM_API short getcwdcoefs(const char* code, float* rate);
// Share of the trees dead `years` ago still standing.
STANDSIM_API float ProbLeftStanding(float years, float dbh, const float coef[4]);
// Volume left of debris after `years` of decay at *rate per year.
STANDSIM_API double DecayCWDVolume(float volume, float years, const float* rate);
// Periodic mortality (mort_rows) of the last full run.
STANDSIM_API void Fill_Mort_DiffTable(Document_Output_Tables* rec);
// Cohort lists in time order, debris less decay and the periodic debris of
// the last full run.
STANDSIM_API void Fill_CWDTables(Document_Output_Tables* rec);

// ---------------------------------------------------------------------------
// Operational adjustment factor agents

// The agent's factor at x for its chosen intensity; 1 for intensity None.
STANDSIM_API float calc_rfactor(Oaf* agent, float x);
// Builds (mode 0) or refreshes (mode non-zero) the stand's built-in agents.
STANDSIM_API void InitOAFAgents(InRcd* rec, short mode);
// Builds (mode 0) or refreshes (mode non-zero) a species' built-in agents.
STANDSIM_API void InitSpecOAFAgent(SPECIES_DESC* species, short mode);
// Nothing to do: the built-in agents are made by the two functions above.
STANDSIM_API void InitHardcodedAgents();

// Stand ratio of adjusted to unadjusted merchantable volume 12.5+ at a stand
// age (byHeight 0) or top height: -1 beyond a species' table, 1 where the
// stand has no volume.
STANDSIM_API float GetOAFFactor(const Document_Output_Tables* rec, char byHeight, float x);
// The same for decay, waste and breakage; 1 when that step is off.
STANDSIM_API float GetDWB(const Document_Output_Tables* rec, char byHeight, float x);

// ---------------------------------------------------------------------------
// Variable retention

// Variable retention adjustment factor of a species for retention P (crown
// cover %), edge E (m/ha), residual height H, row height h and site index
// S; 1 for a species without an equation group. *clipped (may be null) 1
// when a limit was applied.
STANDSIM_API float CalcVRAF(const SPECIES_DESC* species, float P, float E, float H, float h, float S, char* clipped);
// Stand ratio from vraf_factors; 1 when variable retention is off.
STANDSIM_API float GetVRAF(const Document_Output_Tables* rec, char byHeight, float x);
// Crown cover % of basal area (kind 0 dispersed, 1 aggregated), at most 100.
STANDSIM_API float Vraf_CalcCC(const char* species, float basalArea, float height, short kind);
// Basal area of a crown cover, within 1 and the cap (150 m2/ha; 150 x
// 10.764 / 2.471 when Metric is 0).
STANDSIM_API float Vraf_CalcBA(const char* species, float cover, float height, short kind);
// Average group size (m2, at least 1) giving an aggregated edge length.
STANDSIM_API float Vraf_CalcFormSize(const char* species, float cover, float height, float edge);
// Edge length (m/ha) of aggregated groups of `sizeHa` ha, at least 0.
STANDSIM_API float Vraf_CalcFormEdgeAgg(const char* species, float cover, float height, float sizeHa);
// Edge length (m/ha) of dispersed crowns of `crownHa` ha, at least 0.
STANDSIM_API float Vraf_CalcFormEdgeDisp(const char* species, float cover, float height, float crownHa);
// The height the first species reaches its regeneration delay later.
STANDSIM_API float Vraf_AdjustHt(const Document_Output_Tables* rec, float height);
// Edge length and crown cover from the retention geometry.
STANDSIM_API void Vraf_UpdateFormEdge(const Document_Output_Tables* rec, const SPECIES_DESC* species, float retention,
                                      float height, float groupM2, float crownM2, float dispersedPct, short baOption,
                                      float* edge, float* cover);

// ---------------------------------------------------------------------------
// Fertiliser response and genetic worth

// The species' own response share at application app's start age, with the
// crown reductions.
STANDSIM_API float CalcFertResponse(const Document_Output_Tables* rec, short species, short app);
// The built-in response (absolute for response type 1, else a share), with
// the crown reductions; 0 when the species has no built-in table.
STANDSIM_API float CalcVelmoraFertResponse(const Document_Output_Tables* rec, short species, short app);
// Fills a response block with the built-in percent curve at a site index.
// Sets the block's type to 0 (share); the zone rule of "FDI" applies.
STANDSIM_API void MoveVelmoraFert(FertResponseMix* block, const char* code, float si, short bgcZone);

STANDSIM_API float GetDefaultExpectedGain(const char* code);
STANDSIM_API float GetDefaultRotationAge(const char* code);
STANDSIM_API float GetDefaultSelectionAge(const char* code);
