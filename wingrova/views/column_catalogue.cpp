/*
 * Builds and keeps the global column catalogue that the table views read: the rows of
 * main_columns, the column groups, the named column sets and the table of minimum heights for
 * well-spaced trees. A static Init object registers the rows and calls ResetMainColumnCatalogue
 * during static initialisation, which zeroes the rows and then fills them: shared columns first,
 * then the size, economics, well-spaced and stand rows, then the groups, the height table, the
 * sets for regeneration type 'N' and unlabelled user columns. PrepareColumnCatalogue is the
 * per-record step. It relabels the user-limit columns, the crop rows and, for single-species
 * stands, the well-spaced height labels, and it rebuilds the sets for the record's regeneration
 * type. LookupWellSpacedHeight and WellSpacedHeightOf map a species code to a height slot, with
 * 2.0 as the fallback.
 */
#include "column_catalogue.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "column_entry.h"
#include "custom_format.h"
#include "shared_columns.h"
#include "units.h"
#include "akcase.h"

// Indexed by the MainRow constants. BuildSets lists only rows below kMainEndRow, so rows filled
// after the End row exist here but are put in no set.
column main_columns[kMainColumnRows];
// Indexed by each column's .group value. BuildGroups blanks every entry before titling 0-12 and
// 14-16, so group 13 keeps empty texts. The negative groups of the age rows (-3, -6) index no
// entry here.
column_groups main_column_groups[kColumnGroupCount];
// BuildSets names sets 0-3 and gives set 4 an empty list. Each list is a run of row numbers ended
// by -1.
column_set main_column_sets[kMainColumnSets];
// BuildWellSpaced fills the first 18 slots. The rest stay zeroed, and their empty codes are
// skipped by LookupWellSpacedHeight.
WellSpacedHeight WellSpacedHeightTable[kWellSpacedSlots];

namespace {

// Factors from metric to imperial display, as 32-bit floats.
constexpr float kOne = 1.0f;

// Index k names the k-th lower diameter limit. BuildSizeRows only reads k from 1 to 6, so the
// empty imperial entry at index 0 is never used. The *Name variants pad to five characters, so "
// 7.5+" lines up with "12.5+" inside a name such as "Basal Area  7.5+".
const char* const kLimit[7] = {"0.0+", "7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+"};
const char* const kImperialLimit[7] = {"", "2.9+", "4.9+", "6.9+", "8.9+", "10.8+", "12.8+"};
const char* const kLimitName[7] = {" 0.0+", " 7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+"};
const char* const kImperialLimitName[7] = {"", " 2.9+", " 4.9+", " 6.9+", " 8.9+", "10.8+", "12.8+"};
// These three tables stay index-aligned: entry k is the same spacing as heading text, as imperial
// heading text and as a number. kSpacingM lets PrepareColumnCatalogue rebuild the names through
// Fixed, while kImperialSpacing is fixed text (1.5 m is written "4.9ft").
const char* const kSpacing[5] = {"1.0m", "1.5m", "1.6m", "1.8m", "2.0m"};
const char* const kImperialSpacing[5] = {"3.3ft", "4.9ft", "5.2ft", "5.9ft", "6.6ft"};
constexpr float kSpacingM[5] = {1.0f, 1.5f, 1.6f, 1.8f, 2.0f};

// Formats v as a fixed-point number with the given width and number of decimals through the custom
// formatter. Names pass width 0, while LabelUserColumns passes 2 or 3 for the heading lines; with
// precision 1, 12.5 is written as "12.5".
std::string Fixed(float v, int width, int precision) {
    custom_detail::FormatSpec f;
    f.valid = true;
    f.conv = 'f';
    f.width = width;
    f.precision = precision;
    return custom_detail::FormatNumber(f, v);
}

// Overwrites all six heading lines of row r. The imperial lines default to empty text, so a call
// with three arguments clears any imperial heading set earlier by FillColumn.
void Head(int r, const char* h1, const char* h2, const char* h3, const char* i1 = "", const char* i2 = "",
          const char* i3 = "") {
    column& c = main_columns[r];
    (void)SetColumnText(c.header[0], appkit::cp1252FromFile(h1));
    (void)SetColumnText(c.header[1], appkit::cp1252FromFile(h2));
    (void)SetColumnText(c.header[2], appkit::cp1252FromFile(h3));
    (void)SetColumnText(c.imperial_header[0], appkit::cp1252FromFile(i1));
    (void)SetColumnText(c.imperial_header[1], appkit::cp1252FromFile(i2));
    (void)SetColumnText(c.imperial_header[2], appkit::cp1252FromFile(i3));
}

// Heading for the crop-tree rows: at most 250 trees per hectare above 12.5 cm, shown in imperial
// units as at most 101 per acre above 4.9 in. The imperial first line is empty.
void CropHead(int r) { Head(r, "Crop   ", "Max 250/ha", "12.5+  ", "", "Max 101/a", "4.9+   "); }

// Zeroes the whole group record before writing its four texts, so any field not set here is zero
// rather than left from an earlier build.
void Group(int g, const char* title, const char* unit, const char* imperialTitle, const char* imperialUnit) {
    column_groups& x = main_column_groups[g];
    std::memset(&x, 0, sizeof x);
    (void)SetColumnText(x.title, appkit::cp1252FromFile(title));
    (void)SetColumnText(x.unit_line, appkit::cp1252FromFile(unit));
    (void)SetColumnText(x.imperial_title, appkit::cp1252FromFile(imperialTitle));
    (void)SetColumnText(x.imperial_unit_line, appkit::cp1252FromFile(imperialUnit));
}

// The three crop rows get their names only here, because their FillColumn calls pass no name.
// BuildStandRows calls this, and PrepareColumnCatalogue calls it again for each record.
void SetCropNames() {
    (void)SetColumnText(main_columns[MainRow::VolumeCrop].name, appkit::cp1252FromFile("Vol. Merch 12.5+ Crop"));
    (void)SetColumnText(main_columns[MainRow::VolumeCrop].imperial_name,
                        appkit::cp1252FromFile("Vol. Merch 4.9+ Crop"));
    (void)SetColumnText(main_columns[MainRow::DbhgCrop].name, appkit::cp1252FromFile("DBHg 12.5+ Crop"));
    (void)SetColumnText(main_columns[MainRow::DbhgCrop].imperial_name, appkit::cp1252FromFile("DBHg 4.9+ Crop"));
    (void)SetColumnText(main_columns[MainRow::BasalAreaCrop].name, appkit::cp1252FromFile("Basal Area 12.5+ Crop"));
    (void)SetColumnText(main_columns[MainRow::BasalAreaCrop].imperial_name,
                        appkit::cp1252FromFile("Basal Area 4.9+ Crop"));
}

// Rows 0-55 that bgrova does not show (top height, crown, logs, lumber, the
// increments, the tree counts, the gross, total and merchantable volumes and
// the first of basal area and DBHg are shared columns): age, basal area and
// DBHg above the limits, for the user's limit and of the crop trees, the
// user's increment and tree count, and the merchantable volume 7.5+.
void BuildSizeRows() {
    // Age has a negative group and only metric heading text.
    FillColumn(main_columns[MainRow::Age], {.name = "Age",
                                            .measure = measure::kYears,
                                            .format = "%%5.1f",
                                            .width = 5,
                                            .group = -3,
                                            .source = CustomSource::Age,
                                            .header = {"", "Age", "(yr)"}});
    // k runs from 1 to 6: row 0 of basal area and of DBHg comes from the shared columns. Row
    // numbers count up from BasalArea0 or Dbhg0 while the source ids count down. For example, k =
    // 2 gives row BasalArea0+2 with source BasalArea0-2 and headings "12.5+" / "4.9+".
    for (int k = 1; k < 7; ++k) {
        FillColumn(main_columns[MainRow::BasalArea0 + k],
                   {.name = std::string("Basal Area ") + kLimitName[k],
                    .imperialName = std::string("Basal Area ") + kImperialLimitName[k],
                    .measure = measure::kBasalArea,
                    .format = " %%4.0f",
                    .width = 5,
                    .group = 5,
                    .source = CustomSource::BasalArea0 - k,
                    .header = {"", "", kLimit[k]},
                    .imperialHeader = {"", "", kImperialLimit[k]}});
        FillColumn(main_columns[MainRow::Dbhg0 + k], {.name = std::string("DBHg ") + kLimitName[k],
                                                      .imperialName = std::string("DBHg ") + kImperialLimitName[k],
                                                      .measure = measure::kDiameter,
                                                      .format = "%%5.1f",
                                                      .width = 5,
                                                      .group = 6,
                                                      .source = CustomSource::Dbhg0 - k,
                                                      .header = {"", "", kLimit[k]},
                                                      .imperialHeader = {"", "", kImperialLimit[k]}});
    }
    // No heading is given for this row: LabelUserColumns writes the heading lines of the user rows
    // (BasalAreaUser, DbhgUser, MaiUser, TreesUser, VolumeUser) and, when a limit is on, their
    // names.
    FillColumn(main_columns[MainRow::BasalAreaUser], {.name = "Basal Area User",
                                                      .measure = measure::kBasalArea,
                                                      .format = " %%4.0f",
                                                      .width = 5,
                                                      .group = 5,
                                                      .source = CustomSource::BasalAreaUser});
    // No name is given (SetCropNames supplies it). The width of 10 fits the ten-character heading
    // "Max 250/ha".
    FillColumn(main_columns[MainRow::BasalAreaCrop], {.measure = measure::kBasalArea,
                                                      .format = " %%4.0f",
                                                      .width = 10,
                                                      .group = 5,
                                                      .source = CustomSource::CropBasalArea});
    // CropHead runs after FillColumn, so the crop headings are written last for this row.
    CropHead(MainRow::BasalAreaCrop);
    FillColumn(main_columns[MainRow::DbhgUser], {.name = "DBHg User",
                                                 .measure = measure::kDiameter,
                                                 .format = "%%5.1f",
                                                 .width = 5,
                                                 .group = 6,
                                                 .source = CustomSource::DbhgUser});
    // The format pads to the width of 10: two spaces, five digits, three spaces.
    FillColumn(main_columns[MainRow::DbhgCrop], {.measure = measure::kDiameter,
                                                 .format = "  %%5.1f   ",
                                                 .width = 10,
                                                 .group = 6,
                                                 .source = CustomSource::CropDbhg});
    CropHead(MainRow::DbhgCrop);
    // The name and headings of this row are rewritten by LabelUserColumns.
    FillColumn(main_columns[MainRow::MaiUser], {.name = "MAI User",
                                                .measure = measure::kVolumeGrowth,
                                                .format = "%%6.2f",
                                                .width = 6,
                                                .group = 1,
                                                .source = CustomSource::UserMai});
    FillColumn(main_columns[MainRow::TreesUser], {.name = "Tree Count User",
                                                  .measure = measure::kTreesSevenDigits,
                                                  .format = "%%6.0f",
                                                  .width = 6,
                                                  .group = 4,
                                                  .source = CustomSource::TreesUser});
    FillColumn(main_columns[MainRow::MerchVolume75], {.name = "Vol. Merch  7.5+",
                                                      .imperialName = "Vol. Merch  2.9+",
                                                      .measure = measure::kVolume,
                                                      .format = "%%5.0f",
                                                      .width = 5,
                                                      .group = 0,
                                                      .source = 4,
                                                      .header = {"", "Merch", "7.5+"},
                                                      .imperialHeader = {"", "", "2.9+"}});
}

// Rows 62-80: crop volume, costs, revenue and site values.
void BuildEconomicsRows() {
    // The crop volume is padded to 10 characters ("  " + 5 + "   ") to match CropHead's widest
    // line.
    FillColumn(main_columns[MainRow::VolumeCrop], {.measure = measure::kVolume,
                                                   .format = "  %%5.0f   ",
                                                   .width = 10,
                                                   .group = 0,
                                                   .source = CustomSource::CropVolume});
    CropHead(MainRow::VolumeCrop);

    // The metric headings are three lines. The imperial set changes only the unit line, with the
    // other imperial lines left empty.
    FillColumn(main_columns[MainRow::HarvestRevenue], {.name = "Harvest Revenue",
                                                       .measure = measure::kDollars,
                                                       .format = "%%10.0f",
                                                       .width = 10,
                                                       .group = 9,
                                                       .source = CustomSource::HarvestRevenue,
                                                       .header = {"Harvest", "Revenue", "($/ha) "},
                                                       .imperialHeader = {"", "", "($/a) "}});
    // The format is seven digits plus three trailing spaces (10), which matches the ten-character
    // "Truck Cost" line.
    FillColumn(main_columns[MainRow::TreeToTruckCost], {.name = "Tree-to-Truck Cost",
                                                        .measure = measure::kDollars,
                                                        .format = "%%7.0f   ",
                                                        .width = 10,
                                                        .group = 9,
                                                        .source = CustomSource::TreeToTruckCost,
                                                        .header = {"Tree-to- ", "Truck Cost", "($/ha)  "},
                                                        .imperialHeader = {"", "", "($/a)  "}});
    FillColumn(main_columns[MainRow::HaulCost], {.name = "Haul Costs",
                                                 .measure = measure::kDollars,
                                                 .format = "%%7.0f",
                                                 .width = 7,
                                                 .group = 9,
                                                 .source = CustomSource::HaulCost,
                                                 .header = {" Haul", "Costs", "($/ha)"},
                                                 .imperialHeader = {"", "", "($/a)"}});
    // The width of 11 matches the eleven-character heading lines.
    FillColumn(main_columns[MainRow::MillingCost], {.name = "Milling Cost",
                                                    .measure = measure::kDollars,
                                                    .format = "%%11.0f",
                                                    .width = 11,
                                                    .group = 9,
                                                    .source = CustomSource::MillingCost,
                                                    .header = {"    Milling", "      Cost ", "     ($/ha)"},
                                                    .imperialHeader = {"", "", "     ($/a) "}});
    FillColumn(main_columns[MainRow::AverageRevenue], {.name = "Average Revenue",
                                                       .measure = measure::kDollarsPerVolume,
                                                       .format = "%%9.2f",
                                                       .width = 9,
                                                       .group = 9,
                                                       .source = CustomSource::RevenuePerM3,
                                                       .header = {"Average", "Revenue", "($/m3)"},
                                                       .imperialHeader = {"", "", "($/ft3)"}});
    // One leading space plus nine characters gives the width of 10 that the ten-character
    // "Conversion" needs.
    FillColumn(main_columns[MainRow::ConversionCost], {.name = "Conversion Cost",
                                                       .measure = measure::kDollarsPerVolume,
                                                       .format = " %%9.2f",
                                                       .width = 10,
                                                       .group = 9,
                                                       .source = CustomSource::HarvestCostPerM3,
                                                       .header = {"Conversion", "Cost   ", "($/m3)  "},
                                                       .imperialHeader = {"", "", "($/ft3)  "}});
    FillColumn(main_columns[MainRow::NetPresentValue], {.name = "NPV",
                                                        .measure = measure::kDollars,
                                                        .format = "%%8.0f",
                                                        .width = 8,
                                                        .group = 9,
                                                        .source = CustomSource::NetPresentValue,
                                                        .header = {"", "NPV ", "($/ha)"},
                                                        .imperialHeader = {"", "", "($/a)"}});
    FillColumn(main_columns[MainRow::SiteValue], {.name = "Site Value",
                                                  .measure = measure::kDollars,
                                                  .format = "%%10.0f",
                                                  .width = 10,
                                                  .group = 9,
                                                  .source = CustomSource::SiteValue,
                                                  .header = {"Site", "Value", "($/ha)"},
                                                  .imperialHeader = {"", "", "($/a)"}});
    // Ten site-value sensitivity variants in plus/minus pairs, in the order of the source ids that
    // the loop below counts down from SiteValueVariant1.
    const char* const svNames[10] = {"SV Discount +1%",         "SV Discount -1%",     "SV Revenue +10%",
                                     "SV Revenue -10%",         "SV Conv. Cost +10%",  "SV Conv. Cost -10%",
                                     "SV Regen. Cost +10%",     "SV Regen. Cost -10%", "SV Post-Regen. Cost +10%",
                                     "SV Post-Regen. Cost -10%"};
    // The last two variants (k = 8 and 9, post-regeneration cost) get width 10 with one trailing
    // space (2 + 7 + 1). The others are 9 wide (2 + 7).
    for (int k = 0; k < 10; ++k) {
        bool post = k >= 8;
        FillColumn(main_columns[MainRow::SiteValueVariant1 + k], {.name = svNames[k],
                                                                  .measure = measure::kDollars,
                                                                  .format = post ? "  %%7.0f " : "  %%7.0f",
                                                                  .width = post ? 10 : 9,
                                                                  .group = 10,
                                                                  .source = CustomSource::SiteValueVariant1 - k});
    }
    // The sensitivity headings are set after the loop because the FillColumn calls pass none. The
    // three-argument Head leaves their imperial headings empty.
    Head(MainRow::SiteValueVariant1, "", "Discount", "   +1%  ");
    Head(MainRow::SiteValueVariant1 + 1, "", "Discount", "   -1%  ");
    Head(MainRow::SiteValueVariant1 + 2, "", "Revenue", "  +10% ");
    Head(MainRow::SiteValueVariant1 + 3, "", "Revenue", "  -10% ");
    Head(MainRow::SiteValueVariant1 + 4, "Conv.", "Cost", "+10%");
    Head(MainRow::SiteValueVariant1 + 5, "Conv.", "Cost", "-10%");
    Head(MainRow::SiteValueVariant1 + 6, "Regen.", "Cost ", "+10%");
    Head(MainRow::SiteValueVariant1 + 7, "Regen.", "Cost ", "-10%");
    Head(MainRow::SiteValueVariant1 + 8, "Post-Reg.", "Cost  ", "+10%  ");
    Head(MainRow::SiteValueVariant1 + 9, "Post-Reg.", "Cost  ", "-10%  ");
}

// Rows 81-95: well-spaced trees by spacing, and the stand's ages.
void BuildWellSpacedRows() {
    // Two rows per spacing: all trees, and trees taller than a height. "X.X" in the tall row's
    // names and headings is rewritten by PrepareColumnCatalogue for single-species records only.
    // The widths are one leading space plus 10 or 12 digits.
    for (int k = 0; k < 5; ++k) {
        FillColumn(main_columns[MainRow::WellSpacedAll + k],
                   {.name = std::string("W.S. All - ") + kSpacing[k],
                    .imperialName = std::string("W.S. All - ") + kImperialSpacing[k],
                    .measure = measure::kTreesSevenDigits,
                    .format = " %%10.0f",
                    .width = 11,
                    .group = 11,
                    .source = CustomSource::WellSpacedAll10 - k,
                    .header = {"", "All Trees", std::string("MITD ") + kSpacing[k]},
                    .imperialHeader = {"", "", std::string("MITD ") + kImperialSpacing[k]}});
        FillColumn(main_columns[MainRow::WellSpacedTall + k],
                   {.name = std::string("W.S. > X.Xm - ") + kSpacing[k],
                    .imperialName = std::string("W.S. > X.Xft - ") + kImperialSpacing[k],
                    .measure = measure::kTreesSevenDigits,
                    .format = " %%12.0f",
                    .width = 13,
                    .group = 11,
                    .source = CustomSource::WellSpacedTall10 - k,
                    .header = {"", "Ht > X.Xm", std::string("MITD ") + kSpacing[k]},
                    .imperialHeader = {"", "Ht > X.Xft", std::string("MITD ") + kImperialSpacing[k]}});
    }
    // The disturbance age falls inside the block that BuildSets skips, so it appears in no set.
    FillColumn(main_columns[MainRow::AgeDisturbance], {.name = "Age, Disturbance (GROVA)",
                                                       .measure = measure::kYears,
                                                       .format = "%%5.1f",
                                                       .width = 5,
                                                       .group = -6,
                                                       .source = CustomSource::AgeDisturbance,
                                                       .header = {"GROVA", " Age ", " (yr)"}});
    // AgeGermination and AgeTotal both carry the heading "Total". BuildSets lists one or the other
    // according to the regeneration type, never both.
    FillColumn(main_columns[MainRow::AgeGermination], {.name = "Age, Germination (Total/Stand)",
                                                       .measure = measure::kYears,
                                                       .format = "%%5.1f",
                                                       .width = 5,
                                                       .group = 16,
                                                       .source = CustomSource::AgeGermination,
                                                       .header = {"", "", "Total"}});
    FillColumn(main_columns[MainRow::AgeTotal], {.name = "Age, Germination (Total)",
                                                 .measure = measure::kYears,
                                                 .format = "%%5.1f",
                                                 .width = 5,
                                                 .group = 16,
                                                 .source = CustomSource::AgeTotal,
                                                 .header = {"", "", "Total"}});
    FillColumn(main_columns[MainRow::AgePlanting], {.name = "Age, Planting (Stand)",
                                                    .measure = measure::kYears,
                                                    .format = "%%5.1f",
                                                    .width = 5,
                                                    .group = 16,
                                                    .source = CustomSource::AgePlanting,
                                                    .header = {"", "", "Stand"}});
    FillColumn(main_columns[MainRow::AgeBreastHeight], {.name = "Age, Breast Height (BH)",
                                                        .measure = measure::kYears,
                                                        .format = "%%5.1f",
                                                        .width = 5,
                                                        .group = 16,
                                                        .source = CustomSource::AgeBreastHeight,
                                                        .header = {"", "", "BH"}});
}

// Rows 96-109: per-tree volume, heights, jobs, retention, and the rows behind the chooser's end.
void BuildStandRows() {
    // A volume per tree has no area in it: m3 -> ft3.
    FillColumn(main_columns[MainRow::VolumePerTree], {.name = "Avg. Vol./Tree",
                                                      .measure = measure::kTreeVolume,
                                                      .format = "%%8.3f",
                                                      .width = 8,
                                                      .group = 0,
                                                      .source = CustomSource::VolumePerTree,
                                                      .header = {"", "Avg/tree", "0.0+"}});
    // This row passes no measure, unlike the other rows.
    FillColumn(main_columns[MainRow::OafImpact], {.name = "OAF Impact",
                                                  .format = " %%5.2f",
                                                  .width = 6,
                                                  .group = 13,
                                                  .source = CustomSource::OafImpact,
                                                  .header = {"", "OAF ", "Impact"}});
    // Mean and predominant height use plain numeric source ids. BuildSets skips the rows from
    // MeanHeight to MaiMerch75.
    FillColumn(main_columns[MainRow::MeanHeight], {.name = "Height, Mean",
                                                   .measure = measure::kHeight,
                                                   .format = " %%6.1f",
                                                   .width = 7,
                                                   .group = 14,
                                                   .source = 88,
                                                   .header = {"", "", "Mean"}});
    FillColumn(main_columns[MainRow::PredominantHeight], {.name = "Height, Predominant",
                                                          .measure = measure::kHeight,
                                                          .format = " %%8.1f",
                                                          .width = 9,
                                                          .group = 14,
                                                          .source = 89,
                                                          .header = {"", "", "Predom"}});
    FillColumn(main_columns[MainRow::MaiMerch75], {.name = "MAI Merch  7.5+",
                                                   .imperialName = "MAI Merch  2.9+",
                                                   .measure = measure::kVolumeGrowth,
                                                   .format = "%%6.2f",
                                                   .width = 6,
                                                   .group = 1,
                                                   .source = CustomSource::Mai75,
                                                   .header = {"", "Merch", "7.5+"},
                                                   .imperialHeader = {"", "", "2.9+"}});
    // This row and EconomicsVolume share the source MerchPlusCt125. They differ in group (0
    // against 9), width and headings.
    FillColumn(main_columns[MainRow::MerchPlusCt], {.name = "Vol. Merch + CT 12.5+",
                                                    .measure = measure::kVolume,
                                                    .format = "%%5.0f",
                                                    .width = 5,
                                                    .group = 0,
                                                    .source = CustomSource::MerchPlusCt125,
                                                    .header = {"Merch", "+ CT", "12.5+"},
                                                    .imperialHeader = {"", "", "4.9+"}});
    FillColumn(main_columns[MainRow::JobsSilviculture], {.name = "Jobs - Silv.",
                                                         .measure = measure::kPersonDays,
                                                         .format = "%%6.1f",
                                                         .width = 6,
                                                         .group = 15,
                                                         .source = CustomSource::JobsSilviculture,
                                                         .header = {"", "", "Silv."}});
    FillColumn(main_columns[MainRow::JobsHarvest], {.name = "Jobs - Harv./Manuf.",
                                                    .measure = measure::kPersonDays,
                                                    .format = "%%6.1f",
                                                    .width = 6,
                                                    .group = 15,
                                                    .source = CustomSource::JobsHarvest,
                                                    .header = {"", "Harv./", "Manuf."}});
    FillColumn(main_columns[MainRow::JobsTotal], {.name = "Jobs - Total",
                                                  .measure = measure::kPersonDays,
                                                  .format = "%%6.1f",
                                                  .width = 6,
                                                  .group = 15,
                                                  .source = CustomSource::JobsTotal,
                                                  .header = {"", "", "Total"}});
    FillColumn(main_columns[MainRow::VrafImpact], {.name = "Var. Ret. Adjust.",
                                                   .format = " %%5.2f",
                                                   .width = 6,
                                                   .group = 13,
                                                   .source = CustomSource::VrafImpact,
                                                   .header = {"", "VRAF ", "Impact"}});
    // The chooser's end marker has an empty format and zero width.
    FillColumn(main_columns[MainRow::End], {.name = "<end>", .format = "", .width = 0, .group = 0, .source = 0});
    FillColumn(main_columns[MainRow::VolumeCrop250], {.name = "Vol. Merch 12.5+ Crop 250",
                                                      .imperialName = "Vol. Merch 4.9+ Crop 250",
                                                      .measure = measure::kVolume,
                                                      .format = "  %%6.0f  ",
                                                      .width = 10,
                                                      .group = 0,
                                                      .source = CustomSource::Crop250Volume});
    // The crop-250 rows get the same CropHead headings, written after their FillColumn.
    CropHead(MainRow::VolumeCrop250);
    FillColumn(main_columns[MainRow::DbhgCrop250], {.name = "DBHg 12.5+ Crop 250",
                                                    .imperialName = "DBHg 4.9+ Crop 250",
                                                    .measure = measure::kDiameter,
                                                    .format = "  %%6.1f  ",
                                                    .width = 10,
                                                    .group = 6,
                                                    .source = CustomSource::Crop250Dbhg});
    CropHead(MainRow::DbhgCrop250);
    // The three-argument-plus-imperial Head below replaces this row's headings, and its imperial
    // lines keep only the unit line.
    FillColumn(main_columns[MainRow::EconomicsVolume], {.name = "Vol. Merch + CT 12.5+",
                                                        .measure = measure::kVolume,
                                                        .format = "%%7.0f",
                                                        .width = 7,
                                                        .group = 9,
                                                        .source = CustomSource::MerchPlusCt125});
    // The economics table's volume: the harvest's with the thinning's, which
    // the heading says (its revenue and costs are the harvest's alone).
    Head(MainRow::EconomicsVolume, "Merch", "+ CT", "(m3/ha)", "", "", "(ft3/a)");
    // Runs last so the unnamed crop rows filled above receive their names.
    SetCropNames();
}

// The shared columns are filled first, and then each builder fills its own rows.
void BuildRows() {
    FillSharedColumns(main_columns, kMainColumnRows);
    BuildSizeRows();
    BuildEconomicsRows();
    BuildWellSpacedRows();
    BuildStandRows();
}

// All groups are blanked first, so a group with no call of its own below (13) has empty title and
// unit texts. Only group 3 sets an imperial title.
void BuildGroups() {
    for (int g = 0; g < kColumnGroupCount; ++g) Group(g, "", "", "", "");
    Group(0, "Volume", "(m3/ha)", "", "(ft3/a)");
    Group(1, "MAI", "(m3/ha/yr)", "", "(ft3/a/yr)");
    Group(2, "Lumber Vol.", "[10 cm top/12.5+]", "", "[3.9 in top/4.9+]");
    Group(3, "Log Vol. (m3/ha)", "[10 cm top/12.5+]", "Log Vol. (ft3/a)", "[3.9 in top/4.9+]");
    Group(4, "TREES", "(#/ha)", "", "(#/a)");
    Group(5, "BA", "(m2/ha)", "", "(ft2/a)");
    Group(6, "DBHg", "(cm)", "", "(in)");
    Group(7, "CC", "(%)", "", "");
    Group(8, "LC", "(%)", "", "");
    Group(9, "Economic", "Analysis", "", "");
    Group(10, "Sensitivity", "Site Val ($/ha)", "", "Site Val ($/a)");
    Group(11, "Well-Spaced Trees", "(#/ha)", "", "(#/a)");
    Group(12, "Avg. Vol./Tree", "(m3/tree)", "", "");
    Group(14, "Ht", "(m)", "", "(ft)");
    Group(15, "JOBS", "(PD/ha)", "", "(PD/a)");
    Group(16, "Age", "(yr)", "", "");
}

// Each entry pairs a species code with a minimum height in metres for a tree to count as
// well-spaced. The table must have at least 18 slots, and codes are looked up later by prefix.
void BuildWellSpaced() {
    std::memset(WellSpacedHeightTable, 0, sizeof WellSpacedHeightTable);
    struct {
        const char* code;
        float h;
    } used[18] = {{"FDC", 2.0f}, {"PLI", 2.0f}, {"HWC", 1.5f}, {"HWI", 1.5f}, {"SS", 2.5f},  {"CW", 1.5f},
                  {"SW", 1.0f},  {"DR", 1.0f},  {"AT", 1.0f},  {"EP", 1.0f},  {"FDI", 1.4f}, {"PW", 1.4f},
                  {"PY", 1.4f},  {"LW", 1.4f},  {"HM", 1.5f},  {"BA", 1.5f},  {"SE", 1.0f},  {"BL", 1.0f}};
    for (int i = 0; i < 18; ++i) {
        (void)SetColumnText(WellSpacedHeightTable[i].code, appkit::cp1252FromFile(used[i].code));
        WellSpacedHeightTable[i].height = used[i].h;
    }
}

// Writes the rows in order and ends them with -1, so s.list must hold rows.size() + 1 entries.
void SetList(column_set& s, const std::vector<int>& rows) {
    int n = 0;
    for (int r : rows) s.list[n++] = r;
    s.list[n] = -1;
}

// Rebuilds every set from nothing on each call: zeroing clears lists and names, so the four names
// are written again. Set 4 is zeroed like the others and then given an empty list.
void BuildSets(char regenType) {
    std::memset(main_column_sets, 0, sizeof main_column_sets);
    (void)SetColumnText(main_column_sets[0].name, appkit::cp1252FromFile("All"));
    (void)SetColumnText(main_column_sets[1].name, appkit::cp1252FromFile("Stand"));
    (void)SetColumnText(main_column_sets[2].name, appkit::cp1252FromFile("Product"));
    (void)SetColumnText(main_column_sets[3].name, appkit::cp1252FromFile("Econ. Analysis"));
    // Every row listed goes to "All" and to exactly one of Stand, Product or Econ. The exception
    // is the age rows, which go to all four.
    std::vector<int> all, stand, product, econ;
    for (int r = 0; r < kMainEndRow; ++r) {
        namespace R = MainRow;
        // Rows skipped here go into no set: Age, TopHeight, MerchVolume75, the well-spaced rows
        // through the disturbance age, and MeanHeight through MaiMerch75.
        if (r == R::Age || r == R::TopHeight || r == R::MerchVolume75 ||
            (r >= R::WellSpacedAll && r <= R::AgeDisturbance) || (r >= R::MeanHeight && r <= R::MaiMerch75))
            continue;
        // Age rows: breast-height age is always listed. For any other row in this range, the
        // germination age is listed unless the type is 'P', and the rows between are listed only
        // when it is 'P'. With the reset default 'N', that gives AgeGermination and
        // AgeBreastHeight.
        if (r >= R::AgeGermination && r <= R::AgeBreastHeight) {
            bool in = r == R::AgeBreastHeight || (r == R::AgeGermination ? regenType != 'P' : regenType == 'P');
            if (in) {
                all.push_back(r);
                stand.push_back(r);
                product.push_back(r);
                econ.push_back(r);
            }
            continue;
        }
        all.push_back(r);
        // Product holds LogGradeH through LumberChips, and Econ holds HarvestRevenue through the
        // tenth site-value variant. Every other listed row goes to Stand.
        if (r >= R::LogGradeH && r <= R::LumberChips)
            product.push_back(r);
        else if (r >= R::HarvestRevenue && r <= R::SiteValueVariant1 + 9)
            econ.push_back(r);
        else
            stand.push_back(r);
    }
    SetList(main_column_sets[0], all);
    SetList(main_column_sets[1], stand);
    SetList(main_column_sets[2], product);
    SetList(main_column_sets[3], econ);
    // Set 4 is left empty, ending at once.
    main_column_sets[4].list[0] = -1;
}

// The constructor runs during static initialisation of this unit, after the zero-initialised
// arrays above. It registers the rows and then builds the whole catalogue once.
struct Init {
    Init() {
        RegisterColumnCatalogue(main_columns, kMainColumnRows);
        ResetMainColumnCatalogue();
    }
} g_init;

}  // namespace

// Zeroes every row before building, so the rows that no builder fills stay zero. The steps run
// rows, groups, heights, sets, then labels. LabelUserColumns(0, false) leaves the user rows with
// bare names and "0.0+" headings.
void ResetMainColumnCatalogue() {
    std::memset(main_columns, 0, sizeof main_columns);
    BuildRows();
    BuildGroups();
    BuildWellSpaced();
    BuildSets('N');
    LabelUserColumns(0.0f, false);
}

// With flag set, the names carry the limit in cm and inches, with "Merch" from 12.5 cm up and
// "Total" below. For example, limit 17.5 gives "Vol. User Merch 17.5+", and the imperial name gets
// 17.5 * kCmToInF written with one decimal.
void LabelUserColumns(float limit, bool flag) {
    const float inch = limit * units::kCmToInF;
    if (flag) {
        std::string word = limit >= 12.5f ? "Merch" : "Total";
        std::string m = Fixed(limit, 0, 1), i = Fixed(inch, 0, 1);
        (void)SetColumnText(main_columns[MainRow::VolumeUser].name,
                            appkit::cp1252FromFile("Vol. User " + word + " " + m + "+"));
        (void)SetColumnText(main_columns[MainRow::VolumeUser].imperial_name,
                            appkit::cp1252FromFile("Vol. User " + word + " " + i + "+"));
        (void)SetColumnText(main_columns[MainRow::MaiUser].name, appkit::cp1252FromFile("MAI " + word + " " + m + "+"));
        (void)SetColumnText(main_columns[MainRow::MaiUser].imperial_name,
                            appkit::cp1252FromFile("MAI " + word + " " + i + "+"));
        (void)SetColumnText(main_columns[MainRow::TreesUser].name,
                            appkit::cp1252FromFile("Tree Count User " + m + "+"));
        (void)SetColumnText(main_columns[MainRow::TreesUser].imperial_name,
                            appkit::cp1252FromFile("Tree Count User " + i + "+"));
        (void)SetColumnText(main_columns[MainRow::BasalAreaUser].name,
                            appkit::cp1252FromFile("Basal Area User " + m + "+"));
        (void)SetColumnText(main_columns[MainRow::BasalAreaUser].imperial_name,
                            appkit::cp1252FromFile("Basal Area User " + i + "+"));
        (void)SetColumnText(main_columns[MainRow::DbhgUser].name, appkit::cp1252FromFile("DBHg User " + m + "+"));
        (void)SetColumnText(main_columns[MainRow::DbhgUser].imperial_name,
                            appkit::cp1252FromFile("DBHg User " + i + "+"));
    } else {
        (void)SetColumnText(main_columns[MainRow::VolumeUser].name, appkit::cp1252FromFile("Vol. User"));
        (void)SetColumnText(main_columns[MainRow::MaiUser].name, appkit::cp1252FromFile("MAI User"));
        (void)SetColumnText(main_columns[MainRow::TreesUser].name, appkit::cp1252FromFile("Tree Count User"));
        (void)SetColumnText(main_columns[MainRow::BasalAreaUser].name, appkit::cp1252FromFile("Basal Area User"));
        (void)SetColumnText(main_columns[MainRow::DbhgUser].name, appkit::cp1252FromFile("DBHg User"));
        // With the limit off, the imperial names of the five user rows are emptied.
        for (int r :
             {MainRow::VolumeUser, MainRow::MaiUser, MainRow::TreesUser, MainRow::BasalAreaUser, MainRow::DbhgUser})
            (void)SetColumnText(main_columns[r].imperial_name, appkit::cp1252FromFile(""));
    }
    // Headings use 0 when the limit is off, so they then read "Total" and "0.0+" whatever the
    // stored limit is. The check is inclusive: exactly 12.5 reads "Merch".
    const float L = flag ? limit : 0.0f;
    const float LI = L * units::kCmToInF;
    std::string word = L >= 12.5f ? "Merch" : "Total";
    (void)SetColumnText(main_columns[MainRow::VolumeUser].header[1], appkit::cp1252FromFile(word));
    // Each user column's third heading line: the limit in either unit system.
    auto limitHeaders = [&](int r, int width) {
        (void)SetColumnText(main_columns[r].header[2], appkit::cp1252FromFile(Fixed(L, width, 1) + "+"));
        (void)SetColumnText(main_columns[r].imperial_header[2], appkit::cp1252FromFile(Fixed(LI, width, 1) + "+"));
    };
    // The field width (2 or 3) is the width given to Fixed for each user column's limit figure.
    // The MAI row's second line gets one leading space before the word.
    limitHeaders(MainRow::VolumeUser, 2);
    (void)SetColumnText(main_columns[MainRow::MaiUser].header[1], appkit::cp1252FromFile(" " + word));
    limitHeaders(MainRow::MaiUser, 3);
    limitHeaders(MainRow::TreesUser, 3);
    limitHeaders(MainRow::BasalAreaUser, 2);
    limitHeaders(MainRow::DbhgUser, 2);
}

// Reads at most 10 characters, drops trailing spaces, upper-cases, and then tries the whole code
// and ever shorter prefixes down to two characters. It returns the first non-empty slot that
// matches, ignoring case, or -1 for null or no match. For example, "CWC " becomes "CWC", which
// matches no slot, then "CW" (slot 5); "X" is one character and returns -1 at once.
int LookupWellSpacedHeight(const char* code) {
    if (!code) return -1;
    std::string c(code, strnlen(code, 10));
    while (!c.empty() && c.back() == ' ') c.pop_back();
    c = appkit::AsciiUpper(c);
    while (c.size() >= 2) {
        for (int i = 0; i < kWellSpacedSlots; ++i) {
            const std::string_view slot(WellSpacedHeightTable[i].code, strnlen(WellSpacedHeightTable[i].code, 10));
            if (slot.empty()) continue;
            if (appkit::EqualNoCase(slot, c)) return i;
        }
        c.pop_back();
    }
    return -1;
}

// Uses only the first species' code. It returns 2.0 for a null record, no species, an unknown code
// or a negative stored height. For example, "HWC" gives 1.5.
float WellSpacedHeightOf(const InRcd* record) {
    if (!record || record->num_species < 1) return 2.0f;
    char code[6] = {};
    std::memcpy(code, record->species[0].SCd, sizeof record->species[0].SCd);
    int i = LookupWellSpacedHeight(code);
    float h = i < 0 ? 2.0f : WellSpacedHeightTable[i].height;
    return h < 0.0f ? 2.0f : h;
}

// A null record gives the same 2.0 fallback.
float WellSpacedHeightOfTables(Document_Output_Tables* record) {
    return record ? WellSpacedHeightOf(&record->input) : 2.0f;
}

// Does nothing for a null record. The user-column labels follow record->util and
// custom_util_other_on. Only a one-species record rewrites the tall well-spaced names and headings
// with its height, for example "W.S. > 2.0m - 1.5m" for "FDC". Other species counts leave those
// texts as they are.
void PrepareColumnCatalogue(const InRcd* record) {
    if (!record) return;
    LabelUserColumns(record->util, record->custom_util_other_on != 0);
    SetCropNames();
    if (record->num_species == 1) {
        float h = WellSpacedHeightOf(record);
        std::string hm = Fixed(h, 0, 1), hf = Fixed(h * units::kMToFtF, 0, 1);
        for (int k = 0; k < 5; ++k) {
            column& c = main_columns[MainRow::WellSpacedTall + k];
            (void)SetColumnText(c.name,
                                appkit::cp1252FromFile("W.S. > " + hm + "m - " + Fixed(kSpacingM[k], 0, 1) + "m"));
            (void)SetColumnText(
                c.imperial_name,
                appkit::cp1252FromFile("W.S. > " + hf + "ft - " + Fixed(kSpacingM[k] * units::kMToFtF, 0, 1) + "ft"));
            (void)SetColumnText(c.header[1], appkit::cp1252FromFile("Ht > " + hm + "m"));
            (void)SetColumnText(c.imperial_header[1], appkit::cp1252FromFile("Ht > " + hf + "ft"));
        }
    }
    // The sets are rebuilt last so the age rows listed match this record's regeneration type.
    BuildSets(record->regen_type);
}
