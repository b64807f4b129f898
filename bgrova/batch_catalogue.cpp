/*
 * Builds the batch column catalogue: one batch_column row per output column, holding its name,
 * unit measure, print format, width, group, data source and three header lines. It also builds the
 * group titles and the named column sets that pick rows out of the catalogue.
 * ResetBatchColumnCatalogue runs the build in a fixed order: shared columns, the section builders,
 * group titles, and finally the sets, which scan the filled rows up to the one named "<end>".
 * Columns reach batch_column_groups through their group index, and each set lists catalogue rows
 * by index, ending with -1. A namespace-scope object registers the catalogue and runs the whole
 * build once, during this file's dynamic initialisation.
 */
#include "batch_catalogue.h"

#include <cstring>
#include <string>
#include <vector>

#include "column_entry.h"
#include "custom_format.h"
#include "shared_columns.h"
#include "units.h"

// One row per catalogue entry, addressed by BatchEntry values and kBatchEndEntry. BuildEntries
// fills it over the full kBatchCatalogueRows rows.
batch_column batch_columns[kBatchCatalogueRows];
// Titles and unit lines by group number. A column's .group value indexes this table, and
// BuildGroups resets every entry from 0 to kColumnGroupCount - 1.
column_groups batch_column_groups[kColumnGroupCount];
// Sized one past kBatchColumnSetCount. BuildBatchColumnSets leaves that last set with an empty
// list (list[0] == -1) after the real ones.
column_set batch_column_sets[kBatchColumnSetCount + 1];

namespace {

// Renders v with the 'f' conversion at the given number of decimals, through
// custom_detail::FormatNumber. The class builders use it only for their inch headings, always with
// 1 decimal.
std::string Fixed(float v, int precision) {
    custom_detail::FormatSpec f;
    f.valid = true;
    f.conv = 'f';
    f.precision = precision;
    return custom_detail::FormatNumber(f, v);
}

std::string DecimalText(int n) { return std::to_string(n); }

// Name and heading texts of stand-table class i (0, 5, ... 85, 90+ cm).
std::string StandClassName(int i) {
    // Class 1 is named "05" rather than "5", and class 18 is named "90+". So i = 2 gives "10" and
    // i = 17 gives "85". For i = 1 the name differs from the heading, which prints a plain "5".
    if (i == 18) return "90+";
    if (i == 1) return "05";
    return DecimalText(5 * i);
}
// Metric headings use the integer 5*i, so they carry no decimal. Imperial headings convert the
// class's cm value with units::kCmToInF and print one decimal. Only class 18 gets a trailing "+",
// in either unit: the metric heading for i = 18 is "90+".
std::string StandClassHead(int i, bool imperial) {
    float cm = 5.0f * i;
    const float inches = cm * units::kCmToInF;
    std::string t = imperial ? Fixed(inches, 1) : DecimalText(5 * i);
    return i == 18 ? t + "+" : t;
}
// Classes of the mortality, snag and debris tables: 5, 15, ... 55, 65+ cm.
std::string DeadClassName(int k) { return k == 0 ? "05" : (k == 6 ? "65+" : DecimalText(5 + 10 * k)); }
// Same pattern as StandClassHead, on 10 cm steps from 5. For k = 3, cm is 35 and the metric
// heading is "35". For k = 6 the heading is "65+", or in imperial the inch value of 65 cm at one
// decimal followed by "+".
std::string DeadClassHead(int k, bool imperial) {
    float cm = 5.0f + 10.0f * k;
    const float inches = cm * units::kCmToInF;
    std::string t = imperial ? Fixed(inches, 1) : DecimalText(5 + 10 * k);
    return k == 6 ? t + "+" : t;
}

// Entries 0-25 that wingrova does not show (top height, the volumes, the
// increments, basal area, DBHg, crown cover and the prime trees' crown length
// are shared columns): the ages, all trees, the prime trees' volume and DBHg,
// and the table's identifier.
void BuildStandEntries() {
    // Every FillColumn call uses designated initialisers, so fields left unnamed take their
    // defaults (for example measure for the table ids, or imperialHeader for Age). The three
    // header strings stack above the column, and most are padded with leading blanks to .width:
    // here "  Age" and " (yr)" fill the 5 places of "%%5.0f".
    FillColumn(batch_columns[BatchEntry::Age], {.name = "Age",
                                                .measure = measure::kYears,
                                                .format = "%%5.0f",
                                                .width = 5,
                                                .group = -10,
                                                .source = CustomSource::TotalAgeBatch,
                                                .header = {"", "  Age", " (yr)"}});
    // The imperial header sets only the unit line, "(#/a)" in place of "(#/ha)"; its two upper
    // lines are left empty here.
    FillColumn(batch_columns[BatchEntry::AllTrees], {.name = "All Trees 0.0+",
                                                     .measure = measure::kTrees,
                                                     .format = "%%6.0f",
                                                     .width = 6,
                                                     .group = 2,
                                                     .source = CustomSource::TreesAbove0,
                                                     .header = {"", " Trees", "(#/ha)"},
                                                     .imperialHeader = {"", "", " (#/a)"}});
    // Sources 9 and 10 are plain numbers rather than CustomSource names, as are 7, 41 + i and 61 +
    // i further down. Group 3 puts both prime-tree columns under the "Prime Trees" title, whose
    // unit line "12.5+" or "4.9+" comes from BuildGroups.
    FillColumn(batch_columns[BatchEntry::PrimeMerchVolume], {.name = "Prime 12.5+ Merch Vol",
                                                             .measure = measure::kVolume,
                                                             .format = "%%6.0f",
                                                             .width = 6,
                                                             .group = 3,
                                                             .source = 9,
                                                             .header = {" Prime", " Merch", "   Vol"}});
    FillColumn(batch_columns[BatchEntry::PrimeDbhg], {.name = "Prime 12.5+ DBHg",
                                                      .measure = measure::kDiameter,
                                                      .format = "%%6.1f",
                                                      .width = 6,
                                                      .group = 3,
                                                      .source = 10,
                                                      .header = {" Prime", "  DBHg", "  (cm)"},
                                                      .imperialHeader = {"", "", "  (in)"}});
    // Filled exactly like Age, with the same name, format, header and source, so both rows print
    // the total age under the same heading.
    FillColumn(batch_columns[BatchEntry::TotalAge], {.name = "Age",
                                                     .measure = measure::kYears,
                                                     .format = "%%5.0f",
                                                     .width = 5,
                                                     .group = -10,
                                                     .source = CustomSource::TotalAgeBatch,
                                                     .header = {"", "  Age", " (yr)"}});
    // Reads the same source as InputTableId but is 5 wide. Its format has no precision, so unlike
    // InputTableId's "%%10.10s" it sets no cut-off length.
    FillColumn(batch_columns[BatchEntry::TableId], {.name = "Table ID",
                                                    .format = "%%5s",
                                                    .width = 5,
                                                    .group = -10,
                                                    .source = CustomSource::StandTableId,
                                                    .header = {"", "Table", "ID"}});
}

// Entries 26-50, 59 and 60: the species of the stand, the treatments, the
// site and the adjustments (51-58, the user's volume and the tree counts, are
// shared columns).
void BuildSpeciesAndTreatmentEntries() {
    // One pass for each stand species, 1 to 5. The index i sets three things: the row offset
    // inside each block, the group 6 + i (titled "Species 1" to "Species 5" by BuildGroups), and
    // the source, which counts down from the species-1 source.
    for (int i = 0; i < 5; ++i) {
        std::string n = DecimalText(i + 1), sp = " Sp " + n;
        // Example for i = 2: n is "3", the row is SpeciesCode + 2, the source is StandSpeciesCode1
        // - 2, and the header reads " Sp 3", " Spec", " Code". The format "%%5.4s" keeps at most 4
        // characters of the code in 5 places.
        FillColumn(batch_columns[BatchEntry::SpeciesCode + i], {.name = "Species Code " + n,
                                                                .format = "%%5.4s",
                                                                .width = 5,
                                                                .group = 6 + i,
                                                                .source = CustomSource::StandSpeciesCode1 - i,
                                                                .header = {sp, " Spec", " Code"}});
        // Composition is a percent measure with one decimal, so it needs no imperial header.
        FillColumn(batch_columns[BatchEntry::SpeciesComposition + i], {.name = "Species Composition " + n,
                                                                       .measure = measure::kPercent,
                                                                       .format = "%%6.1f",
                                                                       .width = 6,
                                                                       .group = 6 + i,
                                                                       .source = CustomSource::StandComposition1 - i,
                                                                       .header = {sp, "  Comp", "   (%)"}});
        // Site index uses the height measure, so its unit line switches from "(m)" to "(ft)" in
        // imperial.
        FillColumn(batch_columns[BatchEntry::SiteIndex + i], {.name = "Site Index " + n,
                                                              .measure = measure::kHeight,
                                                              .format = "%%6.2f",
                                                              .width = 6,
                                                              .group = 6 + i,
                                                              .source = CustomSource::StandSiteIndex1 - i,
                                                              .header = {sp, "    SI", "   (m)"},
                                                              .imperialHeader = {"", "", "  (ft)"}});
    }
    // The density, thinning and adjustment entries from here to RegenDelay all use group -10.
    // BuildGroups only titles groups 0 and up, so these columns sit under no group title.
    FillColumn(batch_columns[BatchEntry::InitialDensity], {.name = "Initial Density",
                                                           .measure = measure::kTrees,
                                                           .format = "%%7.0f",
                                                           .width = 7,
                                                           .group = -10,
                                                           .source = CustomSource::StandInitialDensity,
                                                           .header = {"  Init.", "  Dens.", " (#/ha)"},
                                                           .imperialHeader = {"", "", "  (#/a)"}});
    // Both densities are tree counts per area, 7 wide, with the same unit switch as All Trees.
    FillColumn(batch_columns[BatchEntry::PctDensity], {.name = "PCT Density",
                                                       .measure = measure::kTrees,
                                                       .format = "%%7.0f",
                                                       .width = 7,
                                                       .group = -10,
                                                       .source = CustomSource::StandPctDensity,
                                                       .header = {"    PCT", "  Dens.", " (#/ha)"},
                                                       .imperialHeader = {"", "", "  (#/a)"}});
    // CT Height is a height measure, with one decimal, and its unit line turns to "(ft)" in
    // imperial.
    FillColumn(batch_columns[BatchEntry::CtHeight], {.name = "CT Height",
                                                     .measure = measure::kHeight,
                                                     .format = "%%6.1f",
                                                     .width = 6,
                                                     .group = -10,
                                                     .source = CustomSource::StandCtHeight,
                                                     .header = {"    CT", "Height", "   (m)"},
                                                     .imperialHeader = {"", "", "  (ft)"}});
    FillColumn(batch_columns[BatchEntry::CtDensity], {.name = "CT Density",
                                                      .measure = measure::kTrees,
                                                      .format = "%%7.0f",
                                                      .width = 7,
                                                      .group = -10,
                                                      .source = CustomSource::StandCtDensity,
                                                      .header = {"     CT", "  Dens.", " (#/ha)"},
                                                      .imperialHeader = {"", "", "  (#/a)"}});
    // User Merch uses the diameter measure, so like the DBHg columns it is headed "(cm)" or
    // "(in)".
    FillColumn(batch_columns[BatchEntry::UserMerch], {.name = "User Merch",
                                                      .measure = measure::kDiameter,
                                                      .format = "%%6.1f",
                                                      .width = 6,
                                                      .group = -10,
                                                      .source = CustomSource::StandUserMerch,
                                                      .header = {"  User", " Merch", "  (cm)"},
                                                      .imperialHeader = {"", "", "  (in)"}});
    // The two OAF columns name no measure and no imperial header, so they are headed the same in
    // both unit systems.
    FillColumn(batch_columns[BatchEntry::Oaf1], {.name = "OAF 1",
                                                 .format = "%%6.2f",
                                                 .width = 6,
                                                 .group = -10,
                                                 .source = CustomSource::StandOaf1,
                                                 .header = {"", "   OAF", "     1"}});
    FillColumn(batch_columns[BatchEntry::Oaf2], {.name = "OAF 2",
                                                 .format = "%%6.2f",
                                                 .width = 6,
                                                 .group = -10,
                                                 .source = CustomSource::StandOaf2,
                                                 .header = {"", "   OAF", "     2"}});
    // A 10-wide version of the table id, with "%%10.10s" limiting the text to 10 characters.
    FillColumn(batch_columns[BatchEntry::InputTableId], {.name = "Table ID",
                                                         .format = "%%10.10s",
                                                         .width = 10,
                                                         .group = -10,
                                                         .source = CustomSource::StandTableId,
                                                         .header = {"", "Table", "ID"}});
    // The record number prints as a whole number, 7 wide, and has no measure.
    FillColumn(batch_columns[BatchEntry::RecordNumber], {.name = "Record Number",
                                                         .format = "%%7.0f",
                                                         .width = 7,
                                                         .group = -10,
                                                         .source = CustomSource::StandRecordNumber,
                                                         .header = {"", " Record", " Number"}});
    // Area uses measure::kArea, headed "(ha)" or "(a)", matching the per-area units used elsewhere
    // in the file.
    FillColumn(batch_columns[BatchEntry::Area], {.name = "Area",
                                                 .measure = measure::kArea,
                                                 .format = "%%8.1f",
                                                 .width = 8,
                                                 .group = -10,
                                                 .source = CustomSource::StandArea,
                                                 .header = {"", "    Area", "    (ha)"},
                                                 .imperialHeader = {"", "", "     (a)"}});
    // (A letter, a zone name of at most 5 characters: the precision keeps a
    // blank before the value in the column's 6 characters.)
    FillColumn(batch_columns[BatchEntry::RegenType], {.name = "Regen. Type",
                                                      .format = "%%6.5s",
                                                      .width = 6,
                                                      .group = -10,
                                                      .source = CustomSource::StandRegenType,
                                                      .header = {"", " Regen", "  Type"}});
    // Regeneration delay is in years with one decimal; years need no imperial header.
    FillColumn(batch_columns[BatchEntry::RegenDelay], {.name = "Regen. Delay",
                                                       .measure = measure::kYears,
                                                       .format = "%%6.1f",
                                                       .width = 6,
                                                       .group = -10,
                                                       .source = CustomSource::StandRegenDelay,
                                                       .header = {" Regen", " Delay", "  (yr)"}});
}

// Entries 61-122 and 137: fertiliser applications, genetic gains and the
// stand table's total (123-136, logs and lumber, are shared columns).
void BuildProductEntries() {
    // Five fertiliser applications: j = 0 to 4 fill FertApplication + j from source
    // StandFertStart1 - j, so application 2 reads StandFertStart1 - 1. The middle header line, for
    // example " App 2", carries the application number, and "  (yr)" is the unit line.
    for (int j = 0; j < 5; ++j)
        FillColumn(batch_columns[BatchEntry::FertApplication + j],
                   {.name = "Fert. App #" + DecimalText(j + 1),
                    .measure = measure::kYears,
                    .format = "%%6.1f",
                    .width = 6,
                    .group = -10,
                    .source = CustomSource::StandFertStart1 - j,
                    .header = {"  Fert", " App " + DecimalText(j + 1), "  (yr)"}});
    // DWB at 100 and BEC zone, below, both name no measure and sit in group -10.
    FillColumn(batch_columns[BatchEntry::DwbAt100], {.name = "DWB at 100",
                                                     .format = "%%6.2f",
                                                     .width = 6,
                                                     .group = -10,
                                                     .source = CustomSource::StandDwb100,
                                                     .header = {"", "   DWB", "  @100"}});
    // Like RegenType, "%%6.5s" keeps at most 5 characters of the zone in 6 places, so a blank
    // always comes first.
    FillColumn(batch_columns[BatchEntry::BecZone], {.name = "BEC zone",
                                                    .format = "%%6.5s",
                                                    .width = 6,
                                                    .group = -10,
                                                    .source = CustomSource::StandBecZone,
                                                    .header = {"", "   BEC", "  Zone"}});
    // A second per-species pass over the same groups 6 to 10. A species' curve, heights, stock,
    // genetic gains and fertiliser responses therefore sit under the same "Species n" title as its
    // code and site index.
    for (int i = 0; i < 5; ++i) {
        // n numbers the species 1 to 5, and sp is the top header line " Sp n" shared by all that
        // species' columns. In the site curve's "%%42.41s", the precision 41 leaves one blank
        // ahead of the name in its 42 places.
        std::string n = DecimalText(i + 1), sp = " Sp " + n;
        // Wide enough for the longest curve name of the site-index library
        // ("CWI Western Redcedar (Interior) (model A)").
        FillColumn(batch_columns[BatchEntry::SiteCurve + i], {.name = "Site curve " + n,
                                                              .format = "%%42.41s",
                                                              .width = 42,
                                                              .group = 6 + i,
                                                              .source = CustomSource::StandSiteCurve1 - i,
                                                              .header = {sp, "", "Site curve"}});
        // Base and actual top heights use the height measure with two decimals. Their unit line
        // changes from " @50(m)" to "@50(ft)", both exactly 7 wide.
        FillColumn(batch_columns[BatchEntry::BaseTopHeight50 + i], {.name = "Base top height @ 50  " + n,
                                                                    .measure = measure::kHeight,
                                                                    .format = "%%7.2f",
                                                                    .width = 7,
                                                                    .group = 6 + i,
                                                                    .source = CustomSource::StandBaseTopHeight1 - i,
                                                                    .header = {sp, "Base Ht", " @50(m)"},
                                                                    .imperialHeader = {"", "", "@50(ft)"}});
        FillColumn(batch_columns[BatchEntry::ActualTopHeight50 + i], {.name = "Actual top height @ 50  " + n,
                                                                      .measure = measure::kHeight,
                                                                      .format = "%%7.2f",
                                                                      .width = 7,
                                                                      .group = 6 + i,
                                                                      .source = CustomSource::StandActualTopHeight1 - i,
                                                                      .header = {sp, " Act Ht", " @50(m)"},
                                                                      .imperialHeader = {"", "", "@50(ft)"}});
        // Planting stock height is given the diameter measure, so its unit line reads "(cm)" or
        // "(in)"; it prints with no decimals.
        FillColumn(batch_columns[BatchEntry::PlantingStockHeight + i], {.name = "Planting stock ht. " + n,
                                                                        .measure = measure::kDiameter,
                                                                        .format = "%%6.0f",
                                                                        .width = 6,
                                                                        .group = 6 + i,
                                                                        .source = CustomSource::StandStockHeight1 - i,
                                                                        .header = {sp, " Stock", "  (cm)"},
                                                                        .imperialHeader = {"", "", "  (in)"}});
        // Genetic worth and its volume gain are percents with one decimal and need no imperial
        // header.
        FillColumn(batch_columns[BatchEntry::GeneticWorth + i], {.name = "Genetic worth " + n,
                                                                 .measure = measure::kPercent,
                                                                 .format = "%%6.1f",
                                                                 .width = 6,
                                                                 .group = 6 + i,
                                                                 .source = CustomSource::StandGeneticWorth1 - i,
                                                                 .header = {sp, "    GW", "   (%)"}});
        FillColumn(batch_columns[BatchEntry::GeneticVolumeGain + i], {.name = "GW vol. gain " + n,
                                                                      .measure = measure::kPercent,
                                                                      .format = "%%6.1f",
                                                                      .width = 6,
                                                                      .group = 6 + i,
                                                                      .source = CustomSource::StandGwVolumeGain1 - i,
                                                                      .header = {sp, "GW gain", "   (%)"}});
        // Twenty-five response rows, five per species: species i's application a goes to row
        // FertResponse + 5*i + a and reads source StandFertResponse11 - 5*i - a. For species 2,
        // application 3 (i = 1, a = 2), that is row FertResponse + 7 and source
        // StandFertResponse11 - 7, with header " Sp 2", "Resp 3", "   (%)".
        for (int a = 0; a < 5; ++a)
            FillColumn(batch_columns[BatchEntry::FertResponse + 5 * i + a],
                       {.name = "Fert. Resp #" + DecimalText(a + 1) + " Species " + n,
                        .measure = measure::kPercent,
                        .format = "%%6.0f",
                        .width = 6,
                        .group = 6 + i,
                        .source = CustomSource::StandFertResponse11 - 5 * i - a,
                        .header = {sp, "Resp " + DecimalText(a + 1), "   (%)"}});
    }
    // The stand table's total. Group 13 places it under the "Stand Table" title with the 19
    // diameter classes filled by BuildStandTableEntries.
    FillColumn(batch_columns[BatchEntry::StandAllTrees], {.name = "Stand - All Trees 0.0+",
                                                          .measure = measure::kTrees,
                                                          .format = "%%7.0f",
                                                          .width = 7,
                                                          .group = 13,
                                                          .source = 7,
                                                          .header = {"", "  Trees", "    All"}});
}

// Entries 138-201: the stand and volume-per-tree tables by diameter class, and mortality.
void BuildStandTableEntries() {
    // Nineteen classes, i = 0 to 18, read sources 41 + i, so class 0 reads 41 and the 90+ class
    // reads 59. The name uses StandClassName (for i = 1, "Stand - DBH Class 05 cm"), and the third
    // header line uses StandClassHead in centimetres or inches.
    for (int i = 0; i < 19; ++i)
        FillColumn(batch_columns[BatchEntry::StandDbhClass + i],
                   {.name = "Stand - DBH Class " + StandClassName(i) + " cm",
                    .measure = measure::kTrees,
                    .format = "%%7.0f",
                    .width = 7,
                    .group = 13,
                    .source = 41 + i,
                    .header = {"", "  Trees", StandClassHead(i, false)},
                    .imperialHeader = {"", "", StandClassHead(i, true)}});
    // The stock table's volume of 12.5 cm and over, as its heading says
    // (column 60 holds the stock table's total, the 10 cm class with it).
    FillColumn(batch_columns[BatchEntry::StockMerchVolume], {.name = "Stock - Merch Vol 12.5+",
                                                             .measure = measure::kVolume,
                                                             .format = "%%7.0f",
                                                             .width = 7,
                                                             .group = 14,
                                                             .source = CustomSource::MerchVolume125,
                                                             .header = {"", "  Merch", "  12.5+"},
                                                             .imperialHeader = {"", "", "   4.9+"}});
    // The stock table repeats the same 19 classes as volumes instead of tree counts. It reads
    // sources 61 + i, that is 61 to 79, under group 14.
    for (int i = 0; i < 19; ++i)
        FillColumn(batch_columns[BatchEntry::StockDbhClass + i],
                   {.name = "Stock - DBH Class " + StandClassName(i) + " cm",
                    .measure = measure::kVolume,
                    .format = "%%7.0f",
                    .width = 7,
                    .group = 14,
                    .source = 61 + i,
                    .header = {"", "  Merch", StandClassHead(i, false)},
                    .imperialHeader = {"", "", StandClassHead(i, true)}});
    // Total volume per tree, printed with three decimals like the class rows that follow it; its
    // unit line says "12.5+" or "4.9+".
    FillColumn(batch_columns[BatchEntry::MerchVolumePerTree], {.name = "Total Merch Vol/Tree",
                                                               .measure = measure::kTreeVolume,
                                                               .format = "%%7.3f",
                                                               .width = 7,
                                                               .group = 15,
                                                               .source = CustomSource::VolumePerTreeMerch,
                                                               .header = {"", "Vol/Tree", "  12.5+"},
                                                               .imperialHeader = {"", "", "   4.9+"}});
    // Unlike the two tables above, these class sources are CustomSource values counting down:
    // class i reads VolumePerTreeClass0 - i.
    for (int i = 0; i < 19; ++i)
        FillColumn(batch_columns[BatchEntry::VolumePerTreeDbhClass + i],
                   {.name = "Vol/Tree - DBH Class " + StandClassName(i) + " cm",
                    .measure = measure::kTreeVolume,
                    .format = "%%7.3f",
                    .width = 7,
                    .group = 15,
                    .source = CustomSource::VolumePerTreeClass0 - i,
                    .header = {"", "Vol/Tree", StandClassHead(i, false)},
                    .imperialHeader = {"", "", StandClassHead(i, true)}});
    // Five mortality totals share group 16. Each names its own measure, so each has its own
    // imperial unit line: "Ht(ft)", "(ft3/a)", "(ft2/a)", "(in)" and "(#/a)".
    FillColumn(batch_columns[BatchEntry::MortalityMeanHeight], {.name = "Mortality - Mean Ht",
                                                                .measure = measure::kHeight,
                                                                .format = "%%6.1f",
                                                                .width = 6,
                                                                .group = 16,
                                                                .source = CustomSource::MortalityMeanHeight,
                                                                .header = {"  Dead", "  Mean", "Ht (m)"},
                                                                .imperialHeader = {"", "", "Ht(ft)"}});
    // Dead volume prints as a whole number, while dead basal area below prints with one decimal.
    FillColumn(batch_columns[BatchEntry::MortalityVolume], {.name = "Mortality - Total Volume",
                                                            .measure = measure::kVolume,
                                                            .format = "%%7.0f",
                                                            .width = 7,
                                                            .group = 16,
                                                            .source = CustomSource::MortalityVolume,
                                                            .header = {"   Dead", " Volume", "(m3/ha)"},
                                                            .imperialHeader = {"", "", "(ft3/a)"}});
    FillColumn(batch_columns[BatchEntry::MortalityBasalArea], {.name = "Mortality - Basal Area",
                                                               .measure = measure::kBasalArea,
                                                               .format = "%%7.1f",
                                                               .width = 7,
                                                               .group = 16,
                                                               .source = CustomSource::MortalityBasalArea,
                                                               .header = {"   Dead", "     BA", "(m2/ha)"},
                                                               .imperialHeader = {"", "", "(ft2/a)"}});
    FillColumn(batch_columns[BatchEntry::MortalityDbhg], {.name = "Mortality - DBHg",
                                                          .measure = measure::kDiameter,
                                                          .format = "%%6.1f",
                                                          .width = 6,
                                                          .group = 16,
                                                          .source = CustomSource::MortalityDbhg,
                                                          .header = {"  Dead", "  DBHg", "  (cm)"},
                                                          .imperialHeader = {"", "", "  (in)"}});
    FillColumn(batch_columns[BatchEntry::MortalityDeadTrees], {.name = "Mortality - All Dead Trees",
                                                               .measure = measure::kTrees,
                                                               .format = "%%7.0f",
                                                               .width = 7,
                                                               .group = 16,
                                                               .source = CustomSource::MortalityTrees,
                                                               .header = {"   Dead", "  Trees", " (#/ha)"},
                                                               .imperialHeader = {"", "", "  (#/a)"}});
}

// Entries 202-240: mortality, snags and debris by diameter class.
void BuildDeadWoodEntries() {
    // Seven classes, k = 0 to 6, feed five tables at once. cls, m and im are computed once per
    // class and shared by all five columns, and each table's source counts down from its class-0
    // source by k.
    for (int k = 0; k < 7; ++k) {
        std::string cls = DeadClassName(k), m = DeadClassHead(k, false), im = DeadClassHead(k, true);
        // Periodic mortality, snags, recruited trees, recruited volume and cumulative volume go to
        // groups 17 to 21 in turn, matching the titles BuildGroups gives those numbers. For k = 2,
        // every name ends "DBH Class 25 cm" and the metric heading line is "25".
        FillColumn(batch_columns[BatchEntry::PeriodicMortalityClass + k],
                   {.name = "Periodic Mortality, DBH Class " + cls + " cm",
                    .measure = measure::kTrees,
                    .format = "%%7.0f",
                    .width = 7,
                    .group = 17,
                    .source = CustomSource::PeriodicMortality0 - k,
                    .header = {"", "   Dead", m},
                    .imperialHeader = {"", "", im}});
        FillColumn(batch_columns[BatchEntry::SnagClass + k], {.name = "Snag - # Trees, DBH Class " + cls + " cm",
                                                              .measure = measure::kTrees,
                                                              .format = "%%7.0f",
                                                              .width = 7,
                                                              .group = 18,
                                                              .source = CustomSource::Snags0 - k,
                                                              .header = {"", "  Snags", m},
                                                              .imperialHeader = {"", "", im}});
        FillColumn(batch_columns[BatchEntry::CwdRecruitedTreesClass + k],
                   {.name = "CWD (Per. Recr.) - # Trees, DBH Class " + cls + " cm",
                    .measure = measure::kTrees,
                    .format = "%%7.0f",
                    .width = 7,
                    .group = 19,
                    .source = CustomSource::CwdTrees0 - k,
                    .header = {"", "  Trees", m},
                    .imperialHeader = {"", "", im}});
        FillColumn(batch_columns[BatchEntry::CwdRecruitedVolumeClass + k],
                   {.name = "CWD (Per. Recr.) - Volume, DBH Class " + cls + " cm",
                    .measure = measure::kVolume,
                    .format = "%%7.1f",
                    .width = 7,
                    .group = 20,
                    .source = CustomSource::CwdVolume0 - k,
                    .header = {"", " Volume", m},
                    .imperialHeader = {"", "", im}});
        FillColumn(batch_columns[BatchEntry::CwdCumulativeClass + k],
                   {.name = "CWD (Cum. Vol.) - DBH Class " + cls + " cm",
                    .measure = measure::kVolume,
                    .format = "%%7.1f",
                    .width = 7,
                    .group = 21,
                    .source = CustomSource::CwdCumulative0 - k,
                    .header = {"", " Volume", m},
                    .imperialHeader = {"", "", im}});
    }
    // Each table's total follows the class loop, placed in that table's group with "    All" as
    // its heading line. Periodic mortality gets no such total here.
    FillColumn(batch_columns[BatchEntry::SnagAll], {.name = "Snag - All Snags",
                                                    .measure = measure::kTrees,
                                                    .format = "%%7.0f",
                                                    .width = 7,
                                                    .group = 18,
                                                    .source = CustomSource::SnagsAll,
                                                    .header = {"", "  Snags", "    All"}});
    FillColumn(batch_columns[BatchEntry::CwdRecruitedTrees], {.name = "CWD (Per. Recr.) - Total # Trees",
                                                              .measure = measure::kTrees,
                                                              .format = "%%7.0f",
                                                              .width = 7,
                                                              .group = 19,
                                                              .source = CustomSource::CwdTreesAll,
                                                              .header = {"", "  Trees", "    All"}});
    FillColumn(batch_columns[BatchEntry::CwdRecruitedVolume], {.name = "CWD (Per. Recr.) - Total Volume",
                                                               .measure = measure::kVolume,
                                                               .format = "%%7.1f",
                                                               .width = 7,
                                                               .group = 20,
                                                               .source = CustomSource::CwdVolumeAll,
                                                               .header = {"", " Volume", "    All"}});
    FillColumn(batch_columns[BatchEntry::CwdCumulativeVolume], {.name = "CWD (Cum. Vol.) - Total Volume",
                                                                .measure = measure::kVolume,
                                                                .format = "%%7.1f",
                                                                .width = 7,
                                                                .group = 21,
                                                                .source = CustomSource::CwdCumulativeAll,
                                                                .header = {"", " Volume", "    All"}});
    // BuildBatchColumnSets stops its scan at the first row whose name contains "<end>". This row
    // must therefore be written before the sets are built, and no real column name may contain
    // "<end>".
    FillColumn(batch_columns[kBatchEndEntry], {.name = "<end>"});
}

// Fills only the entries; ResetBatchColumnCatalogue builds the groups and sets afterwards.
void BuildEntries() {
    // The shared columns are filled first, over all kBatchCatalogueRows rows. The builders then
    // fill their own rows in section order.
    FillSharedColumns(batch_columns, kBatchCatalogueRows);
    BuildStandEntries();
    BuildSpeciesAndTreatmentEntries();
    BuildProductEntries();
    BuildStandTableEntries();
    BuildDeadWoodEntries();
}

// Zeroes group g before setting its three texts, so any field not set here is zero. Each text is
// converted with appkit::cp1252FromFile before SetColumnText stores it, and SetColumnText's result
// is dropped.
void SetGroupTitles(int g, const char* title, const char* unit, const char* imperialUnit) {
    column_groups& x = batch_column_groups[g];
    std::memset(&x, 0, sizeof x);
    (void)SetColumnText(x.title, appkit::cp1252FromFile(title));
    (void)SetColumnText(x.unit_line, appkit::cp1252FromFile(unit));
    (void)SetColumnText(x.imperial_unit_line, appkit::cp1252FromFile(imperialUnit));
}

void BuildGroups() {
    // Every group is cleared first with empty texts. A number given no title below, such as 4,
    // stays blank, and nothing from an earlier build is left behind.
    for (int g = 0; g < kColumnGroupCount; ++g) SetGroupTitles(g, "", "", "");
    SetGroupTitles(0, "Volume", "(m3/ha)", "(ft3/a)");
    SetGroupTitles(1, "MAI", "(m3/ha/yr)", "(ft3/a/yr)");
    SetGroupTitles(2, "All Trees", "", "");
    SetGroupTitles(3, "Prime Trees", "12.5+", "4.9+");
    SetGroupTitles(5, "Tree Count", "(#/ha)", "(#/a)");
    // Groups 6 to 10 match the 6 + i used by both per-species loops.
    SetGroupTitles(6, "Species 1", "", "");
    SetGroupTitles(7, "Species 2", "", "");
    SetGroupTitles(8, "Species 3", "", "");
    SetGroupTitles(9, "Species 4", "", "");
    SetGroupTitles(10, "Species 5", "", "");
    SetGroupTitles(11, "Lumber", "", "");
    SetGroupTitles(12, "Log Vol.", "(m3/ha)", "(ft3/a)");
    // Groups 13 to 21 match the group numbers used by the stand-table and dead-wood builders.
    SetGroupTitles(13, "Stand Table", "DBH Class (cm)", "DBH Class (in)");
    SetGroupTitles(14, "Stock Table", "(m3/ha)", "(ft3/a)");
    SetGroupTitles(15, "Volume per Tree", "(m3/tree)", "(ft3/tree)");
    SetGroupTitles(16, "Mortality", "", "");
    SetGroupTitles(17, "Periodic Mortality", "(#/ha)", "(#/a)");
    SetGroupTitles(18, "Snags", "(#/ha)", "(#/a)");
    SetGroupTitles(19, "CWD Recruitment", "(#/ha)", "(#/a)");
    // Groups 19 and 20 share a title and differ only by unit line: tree counts in 19, volume in
    // 20.
    SetGroupTitles(20, "CWD Recruitment", "(m3/ha)", "(ft3/a)");
    SetGroupTitles(21, "CWD Cumulative", "(m3/ha)", "(ft3/a)");
}

// Rows that go into no set at all, not even "All": 24, 25 to 50, 59 to 122, and two three-row
// runs, 158 to 160 and 178 to 180. Those two runs fall inside ListOf's 20-row ranges for sets 5
// and 6, so each of those sets keeps 17 of its range's rows.
bool LeftOut(int i) {
    return i == 24 || (i >= 25 && i <= 50) || (i >= 59 && i <= 122) || (i >= 158 && i <= 160) || (i >= 178 && i <= 180);
}

// Maps a catalogue row to its table set by fixed row ranges: 2 ("Logs") through 11 ("CWD
// Cumulative Volume") in the names list of BuildBatchColumnSets. Rows outside these ranges return
// -1 and go only to "All". For example, row 200 lies in 197 to 208 and goes to set 7, "Mortality".
int ListOf(int i) {
    if (i >= 123 && i <= 129) return 2;
    if (i >= 130 && i <= 136) return 3;
    if (i >= 137 && i <= 156) return 4;
    if (i >= 157 && i <= 176) return 5;
    if (i >= 177 && i <= 196) return 6;
    if (i >= 197 && i <= 208) return 7;
    if (i >= 209 && i <= 216) return 8;
    if (i >= 217 && i <= 224) return 9;
    if (i >= 225 && i <= 232) return 10;
    if (i >= 233 && i <= 240) return 11;
    return -1;
}

// Runs once as the namespace-scope g_init, after the three global arrays defined earlier in this
// file. The language leaves the order of initialisation across files unspecified, so other files'
// static initialisers cannot count on the catalogue being built.
struct Init {
    Init() {
        // Registers the catalogue array first, then fills that same array with the full build.
        RegisterColumnCatalogue(batch_columns, kBatchCatalogueRows);
        ResetBatchColumnCatalogue();
    }
} g_init;

}  // namespace

// Builds sets from any catalogue that contains a row named "<end>". It writes kBatchColumnSetCount
// sets, plus one empty set after them, into sets. Each set is a list of row indices in ascending
// order, ending with -1.
void BuildBatchColumnSets(const batch_column* catalogue, column_set* sets) {
    // Display names by set index. ListOf's results 2 to 11 point at "Logs" through "CWD Cumulative
    // Volume", and sets 0 and 1 are filled directly in the loop.
    const char* const names[12] = {"Standard BatchGROVA",
                                   "All",
                                   "Logs",
                                   "Lumber",
                                   "Stand Table",
                                   "Stock Table",
                                   "Volume per Tree",
                                   "Mortality",
                                   "Snags",
                                   "CWD Recruitment (Trees)",
                                   "CWD Recruitment (Volume)",
                                   "CWD Cumulative Volume"};
    // One list of rows per set, collected first so that each set can be written out in a single
    // pass below.
    std::vector<int> lists[kBatchColumnSetCount];
    // Scans in row order, capped at 4096 rows, and stops at the first row whose name, read up to
    // 120 characters, contains "<end>". That row and any rows after it join no set.
    for (int i = 0; i < 4096; ++i) {
        if (std::string(catalogue[i].name, strnlen(catalogue[i].name, 120)).find("<end>") != std::string::npos) break;
        // Rows 0 and 1 head every list, including any sets past index 11, which receive no other
        // rows.
        if (i == 0 || i == 1) {
            for (auto& l : lists) l.push_back(i);
            continue;
        }
        // Checked only after rows 0 and 1 are handled, so LeftOut cannot drop them.
        if (LeftOut(i)) continue;
        // Set 0, "Standard BatchGROVA", ends up holding only rows 0, 1, 18 and 51.
        if (i == 18 || i == 51) lists[0].push_back(i);
        int l = ListOf(i);
        // A row joins at most one of sets 2 to 11.
        if (l >= 0) lists[l].push_back(i);
        // "All" takes every row that passed LeftOut, including rows 18 and 51 and the rows ListOf
        // assigned to a table set.
        lists[1].push_back(i);
    }
    // Each set is zeroed before filling; sets past index 11 get no name.
    for (int s = 0; s < kBatchColumnSetCount; ++s) {
        std::memset(&sets[s], 0, sizeof sets[s]);
        if (s < 12) (void)SetColumnText(sets[s].name, appkit::cp1252FromFile(names[s]));
        size_t n = 0;
        // Copies the rows in the order they were met, then writes -1 after the last one. For
        // example, set 0 becomes 0, 1, 18, 51, -1.
        for (int row : lists[s]) sets[s].list[n++] = row;
        sets[s].list[n] = -1;
    }
    // The extra set after the real ones is zeroed and given list[0] = -1, an empty list.
    std::memset(&sets[kBatchColumnSetCount], 0, sizeof sets[kBatchColumnSetCount]);
    sets[kBatchColumnSetCount].list[0] = -1;
}

// Rebuilds all three global arrays. The entries must come before the sets, because the set scan
// stops on the "<end>" row that BuildEntries writes; the group titles depend on neither.
void ResetBatchColumnCatalogue() {
    BuildEntries();
    BuildGroups();
    BuildBatchColumnSets(batch_columns, batch_column_sets);
}
