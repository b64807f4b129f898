// Stand economics and labour of wingrova, free of Qt.
//
// Everything the interactive program computes about a stand's economics
// after each model run: the table-derived harvest inputs and the species
// rows of the economics (matched to the stand's species by their table
// code), the economic analysis by row (revenue, harvest costs, net present
// value, site value and its ten sensitivity variants), the labour model and
// the pruning jobs, the defaults of every economic assumption by region,
// district and species, the cost-estimate wrappers the dialogs call, the
// economic specifications report as text.
//
// All values are stored metric and per hectare. The records are packed:
// read their fields by value, never bind a reference to a float member.
//
// Warnings raised inside a computation go to a replaceable sink (the
// program shows a message box, tests and batch code collect them); each
// text is reported at most once between two BeginEconomicsRun calls.
// One thread only (the economics library's composition globals are shared).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "aktext.h"
#include "document_tables.h"
#include "econ_records.h"
#include "inrcd.h"

// ---------------------------------------------------------------------------
// Warnings

inline constexpr const char* kEconWarningTitle = "GROVA Warning";
// String 2111 of the program.
inline constexpr const char* kBaseAgeWarningText =
    "Analysis Base Age in the Economic Analysis exceeds the maximum age in your tables.  "
    "GROVA has lowered the Base Age to the maximum available in order to complete the "
    "Economic Analysis.";

class IWarningSink {
public:
    virtual ~IWarningSink() = default;
    virtual void Warning(std::string_view title, std::string_view text) = 0;
};

// The sink that receives the warnings; null discards them (the default).
void SetEconomicsWarningSink(IWarningSink* sink);
IWarningSink* EconomicsWarningSink();
// Starts a model run: a text already reported is reported again only after
// this call. The run driver calls it once per ComputeDocumentTables.
void BeginEconomicsRun();

// The analysis base age is judged against the last row of the table the
// user is shown (EconShownRowCount). While one of these lives (the run
// driver's yearly pass, made for the summaries before the pass over the
// user's own table settings, whose rows are not the user's table) it is
// judged against the last row the pass computes, the table's reach that
// the summaries range over.
class EconomicsSummaryPass {
public:
    EconomicsSummaryPass();
    ~EconomicsSummaryPass();
    EconomicsSummaryPass(const EconomicsSummaryPass&) = delete;
    EconomicsSummaryPass& operator=(const EconomicsSummaryPass&) = delete;

private:
    bool was_;
};

// ---------------------------------------------------------------------------
// Engine queries used here, replaceable for tests.

struct StandQueries {
    // Trees per hectare at a table age, -1 when the rows do not reach it.
    float (*trees_in_stand)(const Document_Output_Tables* rec, float age);
    // The stand's age at a top height (without the regeneration delay).
    float (*stand_age_at_height)(const Document_Output_Tables* rec, float height);
};
// Null restores the engine's functions.
void SetStandQueries(const StandQueries* queries);
// The stand's age at a top height through the queries above (the dialogs'
// brushing-age range).
float EconStandAgeAtHeight(const Document_Output_Tables* rec, float height);

// ---------------------------------------------------------------------------
// Location, table shape and guards

// A location is coastal in region 5, and in district 6 of region 4.
bool IsCoastal(int region, int district);
bool IsCoastal(const SiteGeography& geo);

// The number of ordinary output rows of the last run (0 when there is none
// or the tables are not allocated), at most 299 so that the commercial-
// thinning row after them fits every result series. They run past the
// table's last value to the table's reach (the summaries range over them).
int EconRowCount(const Document_Output_Tables& rec);
// Of them, the rows of the table the user is shown: those within the
// table's settings (its "To"), not those built past it.
int EconShownRowCount(const Document_Output_Tables& rec);
// The commercial-thinning row exists (at index EconRowCount): a thinning
// height above 0, no overflow, and rows.
bool EconHasCtRow(const Document_Output_Tables& rec);
// A row's age and merchantable volume 12.5 cm+ (m3/ha); 0 outside the
// allocated tables.
float EconRowAge(const Document_Output_Tables& rec, int row);
float EconRowMerchVolume(const Document_Output_Tables& rec, int row);
// The analysis base age as chosen: pct_age when use_pct_age is 1, the
// commercial-thinning age when 2, else base_age.
float EconChosenBaseAge(const InRcd& in, const EconomicSpecs& es);
// Counts from the record held to their arrays.
int StandSpeciesCount(const InRcd& in);         // 0..8
int EconSpeciesCount(const EconomicSpecs& es);  // 0..8
int FertApplicationCount(const InRcd& in);      // 0..5
// other_treat_name as stored, Windows-1252, up to its NUL (at most 49
// characters).
std::string OtherTreatmentName(const EconomicSpecs& es);
// The description of the other silvicultural job: its Windows-1252 text, at
// most kOtherTreatmentNameLimit characters. A longer text is refused with
// the limit and the field is left as it was; "" when stored.
inline constexpr std::size_t kOtherTreatmentNameLimit = sizeof(EconomicSpecs::other_treat_name) - 1;
[[nodiscard]] std::string SetOtherTreatmentName(EconomicSpecs& es, const appkit::Cp1252Text& name);

// ---------------------------------------------------------------------------
// Wrappers of the economics library's regional cost models

float RegionalInteriorHaulConst(const SiteGeography* geo, short on_highway);
float RegionalTruckConstant(const SiteGeography* geo, short method);
float RegionalCoastalHaulTow(const SiteGeography* geo);
float PCTCostEstimate(float equation, float slope, float stems_removed, short coastal, short thinning, short region,
                      short district, float old_cost);
float PlantingCostEstimate(int method, float density, float slope, short region, short district, float old_cost);
float TruckCostEstimate(const EconomicSpecs* es, const SiteGeography* geo, float tot_volume, float tree_volume,
                        float merch);
float HaulCostEstimate(int method, float distance, float tow_cost, int tow_flag, int on_highway, float constant,
                       float time);
float MillingCostEstimate(int method, float lrf, float cap_cost, float milling_const, float milling_exp, int add_check,
                          float add_cost, float constant_cost);

// ---------------------------------------------------------------------------
// Defaults and species synchronisation

void SetEconomicDefaults(EconomicSpecs* es, SiteGeography* geo, Document_Output_Tables* rec, int unused = 0);
SiteGeography* ResetSiteGeography(SiteGeography* geo);
void UpdateHarvestInputsFromTable(Document_Output_Tables* rec);
// Publishes the species to the economics and, when the list differs from
// the kept copy (econ_species) or `force` is set, re-orders the per-species
// rows; the kept copy is written only when the list differs from it.
void SyncEconomicsSpecies(Document_Output_Tables* rec, bool force);
// Writes the stand's species codes and compositions into ECON_numspec and
// ECON_species_comp.
void PublishSpeciesComposition(const InRcd& in);
void FindPriceIncreaseRange(EconomicSpecs* es);

float CommercialThinningTreeToTruckCost(const Document_Output_Tables* rec, const EconomicSpecs* es,
                                        const SiteGeography* geo);
float CommercialThinningCostAdjustment(const Document_Output_Tables* rec, const EconomicSpecs* es,
                                       const SiteGeography* geo);

// Row 0..19 of a library price table whose code matches (case-insensitive,
// dropping trailing characters until one matches); 20 when none does.
int FindLumberPriceRow(std::string_view code);
int FindLogPriceRow(std::string_view code);
int FindLumberIncreaseRow(std::string_view code);
int FindLogIncreaseRow(std::string_view code);

// Group defaults; each sets only its own fields.
void DefaultDiscounting(EconomicSpecs* es);
void DefaultPlantingCost(EconomicSpecs* es, const SiteGeography* geo, float density);
void DefaultPCTCost(EconomicSpecs* es, const SiteGeography* geo);
void DefaultTreeImprovement(EconomicSpecs* es);
void DefaultBrushAge(EconomicSpecs* es);
void DefaultBrushCosts(EconomicSpecs* es, const SiteGeography* geo);
void DefaultSilvicultureCosts(EconomicSpecs* es, const SiteGeography* geo, float density);
void DefaultCTAdjustment(EconomicSpecs* es);
void DefaultTreeToTruck(EconomicSpecs* es, const SiteGeography* geo);
void DefaultHaul(EconomicSpecs* es, const SiteGeography* geo);
void DefaultOtherCosts(EconomicSpecs* es, const SiteGeography* geo);
void DefaultDevelopment(EconomicSpecs* es, const SiteGeography* geo);
void DefaultMilling(EconomicSpecs* es);
void DefaultProductChoice(EconomicSpecs* es, const SiteGeography* geo);
void DefaultFinancial(EconomicSpecs* es);

// Species rows (0..7); the codes come from the stand's species i.
void DefaultLumberPrices(EconomicSpecs* es, const InRcd& in, int i);
void DefaultLogPrices(EconomicSpecs* es, const InRcd& in, int i);
void DefaultLumberIncreases(EconomicSpecs* es, const InRcd& in, int i);
void DefaultLogIncreases(EconomicSpecs* es, const InRcd& in, int i);
void DefaultAllPriceRows(EconomicSpecs* es, const InRcd& in);
// Copies a row's prices, increases, composition and tree-improvement cost;
// the row index fields and the tree-improvement flags stay.
void CopyEconomicsRow(EconomicSpecs* es, int to, int from);
// count > 0 opens rows at first (defaulted); count < 0 closes rows there.
void ShiftEconomicsRows(EconomicSpecs* es, const InRcd& in, int first, int count);

// ---------------------------------------------------------------------------
// Economic analysis

struct BaseAgeInfo {
    float base_age = 0.0f;  // the age the analysis values from
    float pct_age = 0.0f;
    float seed_cost = 0.0f;   // improved seed, $/ha (0 for natural stands)
    float plant_cost = 0.0f;  // planting including improved seed, $/ha
    bool lowered = false;     // the chosen age lay beyond the last row
};

// The base age, PCT age and planting costs as the analysis uses them,
// without warning and without changing anything (reports and summaries).
// The base age is held to the last row of the table shown (see
// EconomicsSummaryPass).
BaseAgeInfo PeekBaseAge(const Document_Output_Tables& rec, const EconomicSpecs& es);
// The same; when the chosen age lies beyond that row it warns and, with
// use_pct_age 0, lowers es->base_age to the row's age. The analysis and
// the labour model both judge the base age here.
void ResolveBaseAge(const Document_Output_Tables* rec, EconomicSpecs* es, float* base_age, float* pct_age,
                    float* seed_cost, float* plant_cost);
// Fills the record's EconomicResults for every row and the thinning row.
void CalcEconomicAnalysis(Document_Output_Tables* rec, int unused = 0);

// ---------------------------------------------------------------------------
// Labour model (person-days per hectare)

void CalcJobsTables(Document_Output_Tables* rec);
void CalcJobsAtAge(int row, Document_Output_Tables* rec, float pct_age);
float PlantingLabourRate(short region, float density, float slope, short source, float stored);
float BrushingLabourRate(const Document_Output_Tables* rec, short region, short brush_method, float site_area,
                         float slope, float brush_age, short chemical_method, short source, float stored);
float PCTLabourRate(short region, float site_area, float slope, float thin_to, float fourth_input, short pct_method,
                    short source, float stored);
// The same rate under the name the document uses after opening a file.
float GetPCTLabourRate(short region, float site_area, float slope, float thin_to, float fourth_input, short pct_method,
                       short source, float stored);
float HarvestJobsAtAge(float harvest_rate, float manufacturing_rate, float volume);

void SetLabourDefaults(const Document_Output_Tables* rec, EconomicSpecs* es, const SiteGeography* geo, float density);
void SetSurveyLabourDefaults(EconomicSpecs* es, const SiteGeography* geo, float density);
void SetPlantingLabourDefault(EconomicSpecs* es, const SiteGeography* geo, float density);
void SetPCTLabourDefault(EconomicSpecs* es, const SiteGeography* geo);
void SetBrushingLabourDefault(const Document_Output_Tables* rec, EconomicSpecs* es, const SiteGeography* geo);
void SetHarvestLabourDefaults(EconomicSpecs* es, const SiteGeography* geo);
void ResetRegionalLabourRates(const Document_Output_Tables* rec, EconomicSpecs* es, const SiteGeography* new_geo,
                              short old_region, short old_district, float density);

// Regional labour tables (person-days/ha), 0 outside regions 0..9.
float LabourSurveyDefault(int region);
float LabourSitePrepDefault(int region);
float LabourPlantingAverage(int region);
// Names of the chemical brushing rows 0..2 ("Aerial", ...); empty outside.
const char* ChemicalBrushingName(int method);

// ---------------------------------------------------------------------------
// Pruning jobs

float PruningLabourRate(float trees_ha, float trees_hr, float work_hours, short region, short source, float stored);
void SetPruningLiftDefaults(EconomicSpecs* es, int k);
void ResetPruningLifts(EconomicSpecs* es);
void SetPruningJobsDefault(EconomicSpecs* es, const SiteGeography* geo, int k);
void SetPruningJobsDefaults(EconomicSpecs* es, const SiteGeography* geo);
float PruningJobsOfLift(const EconomicSpecs* es, const SiteGeography* geo, const Document_Output_Tables* rec, int k);

// ---------------------------------------------------------------------------
// Economic specifications report

// Writes the block for the record's stand; reads the display flag Metric.
void WriteEconomicSpecifications(std::ostream& out, const Document_Output_Tables* rec, const char* line_end);
// The same with the unit system given.
void WriteEconomicSpecifications(std::ostream& out, const Document_Output_Tables* rec, const char* line_end,
                                 bool metric);

// ---------------------------------------------------------------------------
// Output figures of one row (the silvicultural events view)
//
// Call CalcEconomicAnalysis(rec, 0) first: these read the record's
// EconomicResults. `row` is an output row or the commercial-thinning row
// (index ct_row). With per_hectare true the cost is in $/ha; with false it is
// divided by the merchantable volume (12.5 cm+) of `volume_row` ($/m3, 0 when
// that row has no volume). A row outside the computed rows, or a record
// without results, gives 0. They never change the record.
float Econ_CalcT2TCostsOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row);
float Econ_CalcHaulCostsOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row);
float Econ_CalcMillCostsOutput(const Document_Output_Tables* rec, int row, bool per_hectare, int volume_row);
// The years over which the row's prices and costs are increased: the row's
// age less the analysis base age, at most "Increase Duration"; 0 for a row
// outside the computed rows.
float Econ_CalcRevenueAge(const Document_Output_Tables* rec, int row);
