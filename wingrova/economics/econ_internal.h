// Helpers shared by the stand economics sources.
#pragma once

#include <string>

// The records first: economics.h defines ECON_MAX_SPECIES as a macro, which
// would break the records' constant of the same name.
#include "stand_economics.h"
#include "economics.h"

namespace wgecon {

// A regional default table cell; 0 outside regions and districts 0..9.
float RegionalCell(const float (&table)[ECON_REGIONS][ECON_DISTRICTS], int region, int district);

// The species code of species i of the stand as a string (at most 5
// characters, the field need not be terminated).
std::string SpeciesCode(const SPECIES_DESC& sp);
std::string SpeciesTableCode(const SPECIES_DESC& sp);

// Reports a warning through the sink, once per run.
void Warn(const char* title, const char* text);

// Engine queries (replaceable).
float TreesInStand(const Document_Output_Tables* rec, float age);
float StandAgeAtHeight(const Document_Output_Tables* rec, float height);

// The rows the base age is judged against: the table shown, or in the
// run driver's summary pass the rows it computes (EconomicsSummaryPass).
int BaseAgeRowCount(const Document_Output_Tables& rec);

// Row data of the last run, 0 where a table is missing.
float RowAge(const Document_Output_Tables& rec, int row);
float RowCell(const Document_Output_Tables& rec, int row, int col);
float RowMerchVolume(const Document_Output_Tables& rec, int row);  // 12.5 cm+, m3/ha
float RowStems(const Document_Output_Tables& rec, int row, int first, int last);
float LumberCell(const Document_Output_Tables& rec, int species, int row, int k);
float LogCell(const Document_Output_Tables& rec, int species, int row, int k);

// The base age that use_pct_age selects (no check against the table).
float ChosenBaseAge(const InRcd& in, const EconomicSpecs& es);

// The tree-to-truck coefficients as the library takes them.
ECON_t2t_coefs CoefsOf(const EconomicSpecs& es);

}  // namespace wgecon
