#include "column_catalogue.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "custom_format.h"

column main_columns[kMainColumnRows];
column_groups main_column_groups[kColumnGroupCount];
column_set main_column_sets[kMainColumnSets];
WellSpacedHeight WellSpacedHeightTable[kWellSpacedSlots];

namespace {

// Factors from metric to imperial display, as 32-bit floats.
constexpr float kOne = 1.0f;
constexpr float kBasalArea = 4.356131f;   // m2/ha -> ft2/acre (10.764 / 2.471)
constexpr float kCm = 0.3937f;            // cm -> in
constexpr float kMetre = 3.28f;           // m -> ft
constexpr float kVolume = 14.293808f;     // m3/ha -> ft3/acre (35.32 / 2.471)
constexpr float kPerHa = 0.4046945f;      // per ha -> per acre (1 / 2.471)
constexpr float kPerM3 = 0.02831257f;     // per m3 -> per ft3 (1 / 35.32)
constexpr float kM3 = 35.32f;             // m3 -> ft3 (volume per tree)

const char* const kLimit[7] = {"0.0+", "7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+"};
const char* const kImperialLimit[7] = {"", "2.9+", "4.9+", "6.9+", "8.9+", "10.8+", "12.8+"};
const char* const kLimitName[7] = {" 0.0+", " 7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+"};
const char* const kImperialLimitName[7] = {"", " 2.9+", " 4.9+", " 6.9+", " 8.9+", "10.8+", "12.8+"};
const char* const kSpacing[5] = {"1.0m", "1.5m", "1.6m", "1.8m", "2.0m"};
const char* const kImperialSpacing[5] = {"3.3ft", "4.9ft", "5.2ft", "5.9ft", "6.6ft"};
constexpr float kSpacingM[5] = {1.0f, 1.5f, 1.6f, 1.8f, 2.0f};

template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  std::memset(dst, 0, N);
  std::memcpy(dst, s.data(), s.size() < N - 1 ? s.size() : N - 1);
}

std::string Fixed(float v, int width, int precision) {
  custom_detail::FormatSpec f;
  f.valid = true;
  f.conv = 'f';
  f.width = width;
  f.precision = precision;
  return custom_detail::FormatNumber(f, v);
}

void Row(int r, const char* name, const char* imperialName, const char* unit,
         const char* imperialUnit, const char* format, float factor, int width, int group,
         int source) {
  column& c = main_columns[r];
  std::memset(&c, 0, sizeof c);
  Put(c.name, name);
  Put(c.imperial_name, imperialName);
  Put(c.unit, unit);
  Put(c.imperial_unit, imperialUnit);
  Put(c.format, format);
  c.factor = factor;
  c.width = width;
  c.group = group;
  c.source = source;
}

void Head(int r, const char* h1, const char* h2, const char* h3, const char* i1 = "",
          const char* i2 = "", const char* i3 = "") {
  column& c = main_columns[r];
  Put(c.header[0], h1);
  Put(c.header[1], h2);
  Put(c.header[2], h3);
  Put(c.imperial_header[0], i1);
  Put(c.imperial_header[1], i2);
  Put(c.imperial_header[2], i3);
}

void CropHead(int r) { Head(r, "Crop   ", "Max 250/ha", "12.5+  ", "", "Max 101/a", "4.9+   "); }

void Group(int g, const char* title, const char* unit, const char* imperialTitle,
           const char* imperialUnit) {
  column_groups& x = main_column_groups[g];
  std::memset(&x, 0, sizeof x);
  Put(x.title, title);
  Put(x.unit_line, unit);
  Put(x.imperial_title, imperialTitle);
  Put(x.imperial_unit_line, imperialUnit);
}

void SetCropNames() {
  Put(main_columns[62].name, "Vol. Merch 12.5+ Crop");
  Put(main_columns[62].imperial_name, "Vol. Merch 4.9+ Crop");
  Put(main_columns[20].name, "DBHg 12.5+ Crop");
  Put(main_columns[20].imperial_name, "DBHg 4.9+ Crop");
  Put(main_columns[9].name, "Basal Area 12.5+ Crop");
  Put(main_columns[9].imperial_name, "Basal Area 4.9+ Crop");
}

void BuildRows() {
  Row(0, "Age", "", "yrs", "", "%%5.1f", kOne, 5, -3, -1);
  Head(0, "", "Age", "(yr)");
  for (int k = 0; k < 7; ++k) {
    Row(1 + k, (std::string("Basal Area ") + kLimitName[k]).c_str(),
        k ? (std::string("Basal Area ") + kImperialLimitName[k]).c_str() : "", "m2/ha", "ft2/a",
        " %%4.0f", kBasalArea, 5, 5, -37 - k);
    Head(1 + k, "", "", kLimit[k], "", "", kImperialLimit[k]);
    Row(12 + k, (std::string("DBHg ") + kLimitName[k]).c_str(),
        k ? (std::string("DBHg ") + kImperialLimitName[k]).c_str() : "", "cm", "in", "%%5.1f",
        kCm, 5, 6, -45 - k);
    Head(12 + k, "", "", kLimit[k], "", "", kImperialLimit[k]);
    Row(44 + k, (std::string("Tree Count ") + kLimitName[k]).c_str(),
        k ? (std::string("Tree Count ") + kImperialLimitName[k]).c_str() : "", "#/ha", "#/a",
        "%%6.0f", kPerHa, 6, 4, -29 - k);
    Head(44 + k, "", "", kLimit[k], "", "", kImperialLimit[k]);
    std::string word = k < 2 ? "MAI Total " : "MAI Merch ";
    Row(36 + k, (word + kLimitName[k]).c_str(), k ? (word + kImperialLimitName[k]).c_str() : "",
        "m3/ha", "ft3/a", "%%6.2f", kVolume, 6, 1, -2 - k);
    Head(36 + k, "", k == 0 ? " Total" : (k == 1 ? "Total" : "Merch"), kLimit[k], "", "",
         kImperialLimit[k]);
  }
  Row(8, "Basal Area User", "", "m2/ha", "ft2/a", " %%4.0f", kBasalArea, 5, 5, -44);
  Row(9, "", "", "m2/ha", "ft2/a", " %%4.0f", kBasalArea, 10, 5, -59);
  CropHead(9);
  Row(10, "Crown Cover (CC)", "", "%", "", "  %%3.0f", kOne, 5, 7, 8);
  Head(10, "", " All ", "Trees");
  Row(11, "Crown Length (LC)", "", "%", "", " %%5.0f  ", kOne, 8, 8, 11);
  Head(11, " Prime  ", "  250   ", "trees/ha", "", "  101   ", "trees/a ");
  Row(19, "DBHg User", "", "cm", "in", "%%5.1f", kCm, 5, 6, -52);
  Row(20, "", "", "cm", "in", "  %%5.1f   ", kCm, 10, 6, -25);
  CropHead(20);
  Row(21, "Height, Top", "", "m", "ft", " %%5.1f", kMetre, 6, -2, -10);
  Head(21, "Top", "Ht", "(m)", "", "", "(ft)");
  const char grades[] = "HIJUXY";
  for (int k = 0; k < 6; ++k) {
    Row(22 + k, (std::string("Log Vol. Grade ") + grades[k]).c_str(), "", "m3/ha", "ft3/a",
        "%%5.0f", kVolume, 5, 3, 82 + k);
    Head(22 + k, "", "Grade", (std::string("  ") + grades[k] + "  ").c_str());
  }
  Row(28, "Log Vol. All", "", "m3/ha", "ft3/a", "%%7.0f", kVolume, 7, 3, -9);
  Head(28, "", "  All ", " Grades");
  const char* const sizes[4] = {"2 x 4", "2 x 6", "2 x 8", "2 x 10"};
  const char* const sizeHeads[4] = {"2 x 4 ", "2 x 6 ", "2 x 8 ", "2 x 10"};
  for (int k = 0; k < 4; ++k) {
    Row(29 + k, (std::string("Lumber Vol. ") + sizes[k]).c_str(), "", "Mbf/ha", "Mbf/a",
        " %%7.0f", kPerHa, 8, 2, 13 + k);
    Head(29 + k, "", sizeHeads[k], "(bf/ha)", "", "", "(bf/a)");
  }
  Row(33, "Lumber Vol. All", "", "Mbf/ha", "Mbf/a", "%%8.0f", kPerHa, 8, 2, 17);
  Head(33, "", "All  ", "(bf/ha)", "", "", "(bf/a)");
  Row(34, "Lumber Recovery", "", "bd ft/m3", "bd ft/ft3", "%%8.1f", kPerM3, 8, -4, -11);
  Head(34, "Lumber", "Recovery", "(bf/m3)", "", "", "(bf/ft3)");
  Row(35, "Lumber: Chip Vol.", "", "bd ft/ha", "bd ft/a", "   %%5.0f", kPerHa, 8, -5, 12);
  Head(35, "Chips", "(BDU/", "ha)", "", "", "a)");
  Row(43, "MAI User", "", "m3/ha", "ft3/a", "%%6.2f", kVolume, 6, 1, -28);
  Row(51, "Tree Count User", "", "#/ha", "#/a", "%%6.0f", kPerHa, 6, 4, -36);

  Row(52, "Vol. Gross  0.0+", "", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 1);
  Head(52, "", "Gross", "0.0+");
  Row(53, "Vol. Total  0.0+", "", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 2);
  Head(53, "", "Total", "0.0+");
  Row(54, "Vol. Total  7.5+", "Vol. Total  2.9+", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 3);
  Head(54, "", "Total", "7.5+", "", "", "2.9+");
  Row(55, "Vol. Merch  7.5+", "Vol. Merch  2.9+", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 4);
  Head(55, "", "Merch", "7.5+", "", "", "2.9+");
  for (int k = 2; k < 7; ++k) {
    Row(54 + k, (std::string("Vol. Merch ") + kLimitName[k]).c_str(),
        (std::string("Vol. Merch ") + kImperialLimitName[k]).c_str(), "m3/ha", "ft3/a", "%%5.0f",
        kVolume, 5, 0, -51 - k);
    Head(54 + k, "", "Merch", kLimit[k], "", "", kImperialLimit[k]);
  }
  Row(61, "Vol. User", "", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, -27);
  Row(62, "", "", "m3/ha", "ft3/a", "  %%5.0f   ", kVolume, 10, 0, -24);
  CropHead(62);

  Row(63, "Harvest Revenue", "", "$/ha", "$/a", "%%10.0f", kPerHa, 10, 9, -61);
  Head(63, "Harvest", "Revenue", "($/ha) ", "", "", "($/a) ");
  Row(64, "Tree-to-Truck Cost", "", "$/ha", "$/a", "%%7.0f   ", kPerHa, 10, 9, -62);
  Head(64, "Tree-to- ", "Truck Cost", "($/ha)  ", "", "", "($/a)  ");
  Row(65, "Haul Costs", "", "$/ha", "$/a", "%%7.0f", kPerHa, 7, 9, -63);
  Head(65, " Haul", "Costs", "($/ha)", "", "", "($/a)");
  Row(66, "Milling Cost", "", "$/ha", "$/a", "%%11.0f", kPerHa, 11, 9, -64);
  Head(66, "    Milling", "      Cost ", "     ($/ha)", "", "", "     ($/a) ");
  Row(67, "Average Revenue", "", "$/m3", "$/ft3", "%%9.2f", kPerM3, 9, 9, -65);
  Head(67, "Average", "Revenue", "($/m3)", "", "", "($/ft3)");
  Row(68, "Conversion Cost", "", "$/m3", "$/ft3", " %%9.2f", kPerM3, 10, 9, -66);
  Head(68, "Conversion", "Cost   ", "($/m3)  ", "", "", "($/ft3)  ");
  Row(69, "NPV", "", "$/ha", "$/a", "%%8.0f", kPerHa, 8, 9, -67);
  Head(69, "", "NPV ", "($/ha)", "", "", "($/a)");
  Row(70, "Site Value", "", "$/ha", "$/a", "%%10.0f", kPerHa, 10, 9, -68);
  Head(70, "Site", "Value", "($/ha)", "", "", "($/a)");
  const char* const svNames[10] = {"SV Discount +1%",     "SV Discount -1%",
                                   "SV Revenue +10%",     "SV Revenue -10%",
                                   "SV Conv. Cost +10%",  "SV Conv. Cost -10%",
                                   "SV Regen. Cost +10%", "SV Regen. Cost -10%",
                                   "SV Post-Regen. Cost +10%", "SV Post-Regen. Cost -10%"};
  for (int k = 0; k < 10; ++k) {
    bool post = k >= 8;
    Row(71 + k, svNames[k], "", "$/ha", "$/a", post ? "  %%7.0f " : "  %%7.0f", kPerHa,
        post ? 10 : 9, 10, -69 - k);
  }
  Head(71, "", "Discount", "   +1%  ");
  Head(72, "", "Discount", "   -1%  ");
  Head(73, "", "Revenue", "  +10% ");
  Head(74, "", "Revenue", "  -10% ");
  Head(75, "Conv.", "Cost", "+10%");
  Head(76, "Conv.", "Cost", "-10%");
  Head(77, "Regen.", "Cost ", "+10%");
  Head(78, "Regen.", "Cost ", "-10%");
  Head(79, "Post-Reg.", "Cost  ", "+10%  ");
  Head(80, "Post-Reg.", "Cost  ", "-10%  ");
  for (int k = 0; k < 5; ++k) {
    Row(81 + k, (std::string("W.S. All - ") + kSpacing[k]).c_str(),
        (std::string("W.S. All - ") + kImperialSpacing[k]).c_str(), "#/ha", "#/a", " %%10.0f",
        kPerHa, 11, 11, -86 - k);
    Head(81 + k, "", "All Trees", (std::string("MITD ") + kSpacing[k]).c_str(), "", "",
         (std::string("MITD ") + kImperialSpacing[k]).c_str());
    Row(86 + k, (std::string("W.S. > X.Xm - ") + kSpacing[k]).c_str(),
        (std::string("W.S. > X.Xft - ") + kImperialSpacing[k]).c_str(), "#/ha", "#/a",
        " %%12.0f", kPerHa, 13, 11, -91 - k);
    Head(86 + k, "", "Ht > X.Xm", (std::string("MITD ") + kSpacing[k]).c_str(), "", "Ht > X.Xft",
         (std::string("MITD ") + kImperialSpacing[k]).c_str());
  }
  Row(91, "Age, Disturbance (GROVA)", "", "yrs", "", "%%5.1f", kOne, 5, -6, -100);
  Head(91, "GROVA", " Age ", " (yr)");
  Row(92, "Age, Germination (Total/Stand)", "", "yrs", "", "%%5.1f", kOne, 5, 16, -101);
  Head(92, "", "", "Total");
  Row(93, "Age, Germination (Total)", "", "yrs", "", "%%5.1f", kOne, 5, 16, -102);
  Head(93, "", "", "Total");
  Row(94, "Age, Planting (Stand)", "", "yrs", "", "%%5.1f", kOne, 5, 16, -103);
  Head(94, "", "", "Stand");
  Row(95, "Age, Breast Height (BH)", "", "yrs", "", "%%5.1f", kOne, 5, 16, -104);
  Head(95, "", "", "BH");
  // A volume per tree has no area in it: m3 -> ft3.
  Row(96, "Avg. Vol./Tree", "", "m3/tree", "ft3/tree", "%%8.3f", kM3, 8, 0, -85);
  Head(96, "", "Avg/tree", "0.0+");
  Row(97, "OAF Impact", "", "", "", " %%5.2f", kOne, 6, 13, -96);
  Head(97, "", "OAF ", "Impact");
  Row(98, "Height, Mean", "", "m", "ft", " %%6.1f", kMetre, 7, 14, 88);
  Head(98, "", "", "Mean");
  Row(99, "Height, Predominant", "", "m", "ft", " %%8.1f", kMetre, 9, 14, 89);
  Head(99, "", "", "Predom");
  Row(100, "MAI Merch  7.5+", "MAI Merch  2.9+", "m3/ha", "ft3/a", "%%6.2f", kVolume, 6, 1, -200);
  Head(100, "", "Merch", "7.5+", "", "", "2.9+");
  Row(101, "Vol. Merch + CT 12.5+", "", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, -60);
  Head(101, "Merch", "+ CT", "12.5+", "", "", "4.9+");
  Row(102, "Jobs - Silv.", "", "PD/ha", "PD/a", "%%6.1f", kPerHa, 6, 15, -97);
  Head(102, "", "", "Silv.");
  Row(103, "Jobs - Harv./Manuf.", "", "PD/ha", "PD/a", "%%6.1f", kPerHa, 6, 15, -98);
  Head(103, "", "Harv./", "Manuf.");
  Row(104, "Jobs - Total", "", "PD/ha", "PD/a", "%%6.1f", kPerHa, 6, 15, -99);
  Head(104, "", "", "Total");
  Row(105, "Var. Ret. Adjust.", "", "", "", " %%5.2f", kOne, 6, 13, -107);
  Head(105, "", "VRAF ", "Impact");
  Row(106, "<end>", "", "", "", "", kOne, 0, 0, 0);
  Row(107, "Vol. Merch 12.5+ Crop 250", "Vol. Merch 4.9+ Crop 250", "m3/ha", "ft3/a",
      "  %%6.0f  ", kVolume, 10, 0, -105);
  CropHead(107);
  Row(108, "DBHg 12.5+ Crop 250", "DBHg 4.9+ Crop 250", "cm", "in", "  %%6.1f  ", kCm, 10, 6,
      -106);
  CropHead(108);
  Row(109, "Vol. Merch + CT 12.5+", "", "m3/ha", "ft3/a", "%%7.0f", kVolume, 7, 9, -60);
  // The economics table's volume: the harvest's with the thinning's, which
  // the heading says (its revenue and costs are the harvest's alone).
  Head(109, "Merch", "+ CT", "(m3/ha)", "", "", "(ft3/a)");
  SetCropNames();
}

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

void BuildWellSpaced() {
  std::memset(WellSpacedHeightTable, 0, sizeof WellSpacedHeightTable);
  struct { const char* code; float h; } used[18] = {
      {"FDC", 2.0f}, {"PLI", 2.0f}, {"HWC", 1.5f}, {"HWI", 1.5f}, {"SS", 2.5f}, {"CW", 1.5f},
      {"SW", 1.0f},  {"DR", 1.0f},  {"AT", 1.0f},  {"EP", 1.0f},  {"FDI", 1.4f}, {"PW", 1.4f},
      {"PY", 1.4f},  {"LW", 1.4f},  {"HM", 1.5f},  {"BA", 1.5f},  {"SE", 1.0f},  {"BL", 1.0f}};
  for (int i = 0; i < 18; ++i) {
    Put(WellSpacedHeightTable[i].code, used[i].code);
    WellSpacedHeightTable[i].height = used[i].h;
  }
}

void SetList(column_set& s, const std::vector<int>& rows) {
  int n = 0;
  for (int r : rows) s.list[n++] = r;
  s.list[n] = -1;
}

void BuildSets(char regenType) {
  std::memset(main_column_sets, 0, sizeof main_column_sets);
  Put(main_column_sets[0].name, "All");
  Put(main_column_sets[1].name, "Stand");
  Put(main_column_sets[2].name, "Product");
  Put(main_column_sets[3].name, "Econ. Analysis");
  std::vector<int> all, stand, product, econ;
  for (int r = 0; r < kMainEndRow; ++r) {
    if (r == 0 || r == 21 || r == 55 || (r >= 81 && r <= 91) || (r >= 98 && r <= 100)) continue;
    if (r >= 92 && r <= 95) {
      bool in = r == 95 || (r == 92 ? regenType != 'P' : regenType == 'P');
      if (in) {
        all.push_back(r);
        stand.push_back(r);
        product.push_back(r);
        econ.push_back(r);
      }
      continue;
    }
    all.push_back(r);
    if (r >= 22 && r <= 35) product.push_back(r);
    else if (r >= 63 && r <= 80) econ.push_back(r);
    else stand.push_back(r);
  }
  SetList(main_column_sets[0], all);
  SetList(main_column_sets[1], stand);
  SetList(main_column_sets[2], product);
  SetList(main_column_sets[3], econ);
  main_column_sets[4].list[0] = -1;
}

struct Init {
  Init() {
    RegisterColumnCatalogue(main_columns, kMainColumnRows);
    ResetMainColumnCatalogue();
  }
} g_init;

}  // namespace

void ResetMainColumnCatalogue() {
  std::memset(main_columns, 0, sizeof main_columns);
  BuildRows();
  BuildGroups();
  BuildWellSpaced();
  BuildSets('N');
  LabelUserColumns(0.0f, false);
}

void LabelUserColumns(float limit, bool flag) {
  const float inch = limit * kCm;
  if (flag) {
    std::string word = limit >= 12.5f ? "Merch" : "Total";
    std::string m = Fixed(limit, 0, 1), i = Fixed(inch, 0, 1);
    Put(main_columns[61].name, "Vol. User " + word + " " + m + "+");
    Put(main_columns[61].imperial_name, "Vol. User " + word + " " + i + "+");
    Put(main_columns[43].name, "MAI " + word + " " + m + "+");
    Put(main_columns[43].imperial_name, "MAI " + word + " " + i + "+");
    Put(main_columns[51].name, "Tree Count User " + m + "+");
    Put(main_columns[51].imperial_name, "Tree Count User " + i + "+");
    Put(main_columns[8].name, "Basal Area User " + m + "+");
    Put(main_columns[8].imperial_name, "Basal Area User " + i + "+");
    Put(main_columns[19].name, "DBHg User " + m + "+");
    Put(main_columns[19].imperial_name, "DBHg User " + i + "+");
  } else {
    Put(main_columns[61].name, "Vol. User");
    Put(main_columns[43].name, "MAI User");
    Put(main_columns[51].name, "Tree Count User");
    Put(main_columns[8].name, "Basal Area User");
    Put(main_columns[19].name, "DBHg User");
    for (int r : {61, 43, 51, 8, 19}) Put(main_columns[r].imperial_name, "");
  }
  const float L = flag ? limit : 0.0f;
  const float LI = L * kCm;
  std::string word = L >= 12.5f ? "Merch" : "Total";
  Put(main_columns[61].header[1], word);
  Put(main_columns[61].header[2], Fixed(L, 2, 1) + "+");
  Put(main_columns[61].imperial_header[2], Fixed(LI, 2, 1) + "+");
  Put(main_columns[43].header[1], " " + word);
  Put(main_columns[43].header[2], Fixed(L, 3, 1) + "+");
  Put(main_columns[43].imperial_header[2], Fixed(LI, 3, 1) + "+");
  Put(main_columns[51].header[2], Fixed(L, 3, 1) + "+");
  Put(main_columns[51].imperial_header[2], Fixed(LI, 3, 1) + "+");
  Put(main_columns[8].header[2], Fixed(L, 2, 1) + "+");
  Put(main_columns[8].imperial_header[2], Fixed(LI, 2, 1) + "+");
  Put(main_columns[19].header[2], Fixed(L, 2, 1) + "+");
  Put(main_columns[19].imperial_header[2], Fixed(LI, 2, 1) + "+");
}

int LookupWellSpacedHeight(const char* code) {
  if (!code) return -1;
  std::string c(code, strnlen(code, 10));
  while (!c.empty() && c.back() == ' ') c.pop_back();
  for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  while (c.size() >= 2) {
    for (int i = 0; i < kWellSpacedSlots; ++i) {
      std::string slot(WellSpacedHeightTable[i].code, strnlen(WellSpacedHeightTable[i].code, 10));
      if (slot.empty()) continue;
      for (char& ch : slot) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (slot == c) return i;
    }
    c.pop_back();
  }
  return -1;
}

float WellSpacedHeightOf(const InRcd* record) {
  if (!record || record->num_species < 1) return 2.0f;
  char code[6] = {};
  std::memcpy(code, record->species[0].SCd, sizeof record->species[0].SCd);
  int i = LookupWellSpacedHeight(code);
  float h = i < 0 ? 2.0f : WellSpacedHeightTable[i].height;
  return h < 0.0f ? 2.0f : h;
}

float WellSpacedHeightOfTables(Document_Output_Tables* record) {
  return record ? WellSpacedHeightOf(&record->input) : 2.0f;
}

void PrepareColumnCatalogue(const InRcd* record) {
  if (!record) return;
  LabelUserColumns(record->util, record->custom_util_other_on != 0);
  SetCropNames();
  if (record->num_species == 1) {
    float h = WellSpacedHeightOf(record);
    std::string hm = Fixed(h, 0, 1), hf = Fixed(h * kMetre, 0, 1);
    for (int k = 0; k < 5; ++k) {
      column& c = main_columns[86 + k];
      Put(c.name, "W.S. > " + hm + "m - " + Fixed(kSpacingM[k], 0, 1) + "m");
      Put(c.imperial_name, "W.S. > " + hf + "ft - " + Fixed(kSpacingM[k] * kMetre, 0, 1) + "ft");
      Put(c.header[1], "Ht > " + hm + "m");
      Put(c.imperial_header[1], "Ht > " + hf + "ft");
    }
  }
  BuildSets(record->regen_type);
}
