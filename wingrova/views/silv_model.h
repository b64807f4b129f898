// The silvicultural events table of wingrova (view kind 18), free of Qt:
// the events of the regime being modelled, from the site disturbance to
// the last pruning, in order of stand age, with their cost and labour.
//
// The events join the stand input (regeneration, densities, thinnings,
// fertiliser applications) with the stand's economics block (econ). The
// caller has run the model on the record. With a commercial thinning the
// writer brings the record's economic results up to date
// (CalcEconomicAnalysis) before it asks for the thinning's costs; apart
// from those results it never changes the record. The thinning's cost is
// the one the economic analysis charges (and the harvest summary shows). Every output has the same
// fixed-width layout (there is no delimiter).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "document_tables.h"

// "None" for an event's cost or jobs.
inline constexpr float kSilvNone = -666.0f;

struct SilvEvent {
    std::string name;         // cut to 20 characters at output
    std::string description;  // cut to 50 characters at output
    float age = 0.0f;
    float height = 0.0f;     // m
    float cost = kSilvNone;  // $/ha
    float jobs = kSilvNone;  // person-days/ha
    bool written = false;
};

// The engine and economics calls the events use (the real ones by default;
// tests put their own).
struct SilvQueries {
    float (*height_at)(const Document_Output_Tables* rec, float age);
    float (*age_at)(const Document_Output_Tables* rec, float height);
    void (*economic_analysis)(Document_Output_Tables* rec);
    float (*t2t_cost)(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row);
    float (*haul_cost)(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row);
    float (*mill_cost)(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row);
    float (*revenue_age)(const Document_Output_Tables* rec, int row);
    // The thinning's extra tree-to-truck cost over a final harvest, $/m3.
    float (*ct_adjust)(const Document_Output_Tables* rec);
    static SilvQueries Engine();
};

// The leading species (largest comp, the first on ties) and the leading
// planted species (from species 0, a later planted species with a larger
// comp takes its place).
int SilvLeadingSpecies(const InRcd& in);
int SilvLeadingPlantedSpecies(const InRcd& in);

// The events made, in the order of the event table (written or not).
// metric decides the units of the descriptions.
std::vector<SilvEvent> BuildSilvEvents(Document_Output_Tables& rec, bool metric, const SilvQueries& q);
// Orders by age: for each position the first event of least age among the
// rest changes places with it.
void OrderSilvEvents(std::vector<SilvEvent>& events);

// Writes the table. lineEnd: null for CR LF.
void WriteSilvTable(std::ostream& out, Document_Output_Tables& rec, bool metric, const char* lineEnd, bool withTitle,
                    const SilvQueries& q = SilvQueries::Engine());
