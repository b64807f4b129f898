// The model-run driver of wingrova: the one routine through which the
// program runs the stand model. A full run brings the engine's tables, the
// economic and labour analyses, the maxima and the summary values up to
// date; a quick run only runs the engine (for calculators on private
// copies of a record). Free of windows.
#pragma once

#include <string>

#include "document_tables.h"

// mode 1: full run; 0: quick run. The record's tables and result buffers
// must be allocated. A retention whose edge (and cover, from basal area) is
// worked by the formula takes them from the heights of the stand's own
// response curves: when the record's curves were left by another stand or
// by none (a stand just opened), the run is made a second time with them.
void ComputeDocumentTables(const char* dspec, Document_Output_Tables* rec, int mode);

// The engine's full run alone: the stand's tables as a full run makes them
// (genetic gain, snags and debris included), without the economic and
// labour analyses, maxima or summaries. For private copies that must show
// the document's stand (the timber supply view). Same contract as above.
void ComputeStandTables(const char* dspec, Document_Output_Tables* rec);

// The engine and analysis calls the driver makes, replaceable for tests.
struct RunDriverCalls {
    void (*standSim)(const char* dspec, Document_Output_Tables* rec, int mode);
    void (*updateHarvestInputs)(Document_Output_Tables* rec);
    void (*syncEconomicsSpecies)(Document_Output_Tables* rec, bool force);
    void (*calcEconomicAnalysis)(Document_Output_Tables* rec);
    void (*calcJobsTables)(Document_Output_Tables* rec);
    short (*findMaxSV)(const Document_Output_Tables* rec, short series, float* sv, float* age, float* volume,
                       float* mai);
    int (*findMaxMai)(int column, float* mai, float* age, float* volume, const Document_Output_Tables* rec, char flags);
    float (*calcVolume)(const Document_Output_Tables* rec, int row, float limit);
    void (*updateFormEdge)(const Document_Output_Tables* rec, const SPECIES_DESC* species, float retention,
                           float height, float groupM2, float crownM2, float dispersedPct, short baOption, float* edge,
                           float* cover);
};
// Null restores the real engine and economics.
void SetRunDriverCalls(const RunDriverCalls* calls);
const RunDriverCalls& RunDriverCallsInUse();

// An opened project's density and regeneration delay held to what a stand
// can have: the density (trees per hectare) within [estMin, estMax], the
// database's limits for its species (0 is kept), the delay within 0-50
// years (each species' delay follows the stand's); a value that is not a
// number takes the lower end. Answers the message that says what was
// corrected, in the display units ("" when nothing was).
std::string HoldOpenedStandInputs(InRcd& in, float estMin, float estMax, bool metric);

// An opened project's commercial thinning height that is neither 0 (no
// thinning) nor a finite height above 0 (-5, not a number, infinity: a
// damaged or hand-made file) thins nothing: the thinning's density and
// height are cleared and the words that say so answered ("" for any other
// height, which is left as it is).
std::string DropUnplacedThinningHeight(InRcd& in, bool metric);

// The engine models a commercial thinning for stands of one species only
// (it drops the thinning of any other stand at each run). The words that
// tell the user a stand lost its thinning: the thinning as the stand
// description names it, in the display units.
std::string CommercialThinningDroppedText(const InRcd& in, bool metric);
// A stand of several species that holds a commercial thinning (a changed
// species list, a default stand, an opened project) loses it here: the
// thinning's density and height are cleared and the text above answered;
// "" for any other stand, which is left as it is.
std::string DropMixedStandThinning(InRcd& in, bool metric);
