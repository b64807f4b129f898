// What the jobs (labour), pruning, silviculture-cost and tree-to-truck
// dialogs of wingrova compute and show, free of Qt: the figures on their
// buttons, the method mappings between the labour model and the costs,
// the tree-improvement per-area conversion, and the sample and adjustment
// figures of the tree-to-truck editors computed on private copies.
//
// Every value is stored metric and per hectare (EconUnits converts for the
// display). Nothing here runs a window; the functions read the records
// they are given and write only the EconomicSpecs they are handed.
#pragma once

#include <string>

#include "econ_ui_model.h"

// ---------------------------------------------------------------------------
// Texts of shown values

// "%.2f" of a per-hectare rate in the shown area unit.
std::string RatePerArea(double perHa, EconUnits u);

// A field that shows a stored value and takes back the stored value
// unchanged when the user left its text as shown, unedited (no drift from
// rounding the shown text, e.g. 0.1 PD/ha as a per-acre "%.2f"); any edit,
// even back to the same characters, is taken as typed.
struct ShownValue {
    double stored = 0.0;
    double divisor = 1.0;
    std::string text;
    // Remembers the value and answers the text to show.
    const std::string& Show(double storedValue, double div, const char* format);
    // The stored value for the text now in the field: the stored one while
    // the field is unedited and holds the text shown, else the text read
    // (the stored one when the text is no number: appkit::ReadTypedNumber
    // refuses it; thousands marks read, as the field's slider let them
    // through).
    float Take(const std::string& now, bool edited) const;
};

// ---------------------------------------------------------------------------
// Jobs dialog (LabourDialog)

// Person-days per hectare of the buttons; each is only meaningful while
// its treatment is on (the dialog shows an empty text otherwise).
float PlantingJobs(const EconomicSpecs& es, const SiteGeography& geo, float density);
float PCTJobs(const EconomicSpecs& es, const SiteGeography& geo, float areaHa);
float BrushingJobs(const Document_Output_Tables& rec, const EconomicSpecs& es, const SiteGeography& geo, float areaHa);
// Lift 1, plus lift 2 when prune_flag[1], plus lift 3 when also prune_flag[2].
float PruningJobsSum(const EconomicSpecs& es);
// Sum of labour_rates[10 + k] over the stand's fertiliser applications.
float FertilisationJobsSum(const EconomicSpecs& es, const InRcd& in);
// The site-area field is in use: PCT in the stand or brushing ticked.
bool SiteAreaEnabled(const EconomicSpecs& es, bool brushTicked);
// The commercial-thinning harvest fields are in use: (int)CTrt != 0.
bool CtRatesEnabled(const InRcd& in);
// The decimals of a harvesting or manufacturing rate, in person-years per
// 1000 of the shown volume unit: two per 1000 m3, and per 1000 ft3 two
// more (a cubic metre is 35.32 cubic feet: the hundredth per 1000 m3 is
// below the ten-thousandth per 1000 ft3), so that a rate typed per 1000
// ft3 is as fine as one per 1000 m3 and every default can be typed (0.41
// per 1000 m3 is 0.0116 per 1000 ft3).
unsigned HarvestRateDecimals(EconUnits u);

// ---------------------------------------------------------------------------
// Brushing: labour method and cost method

// brush_method from the jobs dialog's choice: manual 0; chemical with the
// "Aerial" row (0) 2, with any other row 1.
int BrushMethodOfJobs(bool chemical, int chemicalRow);
// lr_chemical_method after the cost dialog chose `newMethod` (0 manual,
// 1 ground chemical, 2 aerial chemical): ground gives 1 when the old
// brush_method was manual or the old chemical method was 0 (aerial), else
// keeps it; aerial gives 0; manual keeps it.
int ChemicalMethodAfterCostChoice(int oldBrushMethod, int oldChemical, int newMethod);
// The cost of the chosen brushing method, $/ha.
float BrushCostOfMethod(const EconomicSpecs& es, int method);
// The highest brushing age: the stand age at 5 m rounded down, at least 0.
int BrushAgeLimit(const Document_Output_Tables& rec);

// ---------------------------------------------------------------------------
// Pruning

// "%.2f PD/%s" of lift k's jobs, empty when the lift is off.
std::string PruneLiftSummary(const EconomicSpecs& es, int k, bool on, EconUnits u);

// ---------------------------------------------------------------------------
// Silviculture costs

// Stand species rows in use (num_species held to 0..8).
int TreeImprovementRows(const EconomicSpecs& es);
// Trees of row i per shown area: species_comp x 0.01 x density (/ 2.471
// per acre).
double TreesPerShownArea(const EconomicSpecs& es, int row, float density, EconUnits u);
// silv_costs[20]: the sum over rows with the flag set of cost x comp x 0.01.
float TreeImprovementAverage(const EconomicSpecs& es);
// The fertilisation costs summed over the stand's applications ($/ha).
float FertilisationCostSum(const EconomicSpecs& es, const InRcd& in);
// The cost a Silv2 source computes (planting mode 0, PCT mode 1); the
// user source gives the stored cost.
float Silv2ComputedCost(const EconomicSpecs& es, const SiteGeography& geo, float density, int mode, int source);

// ---------------------------------------------------------------------------
// Tree-to-truck

// The sample cost ($/m3) of `method` with the shown coefficients (shown[0]
// the intercept, [1..5] used for methods 0 and 1 only), on a private copy:
// the record's own dist_ss is used. Method 4 gives the intercept.
float TruckSampleCost(const EconomicSpecs& es, const SiteGeography& geo, int method, const double shown[6]);
// es with the method and the shown coefficients put in, as OK and the
// adjustment button do.
void PutTruckCoefficients(EconomicSpecs& es, int method, const double shown[6]);
// The additive adjustment of the thinning's tree-to-truck cost for the
// three shown inputs, computed on a copy (es is not changed).
float AdditiveAdjustment(const Document_Output_Tables& rec, const EconomicSpecs& es, const SiteGeography& geo,
                         double constant, double volrem, double vpt);
