#include "batch_catalogue.h"

#include <cstring>
#include <string>
#include <vector>

#include "custom_format.h"

batch_column batch_columns[kBatchCatalogueRows];
column_groups batch_column_groups[kColumnGroupCount];
column_set batch_column_sets[kBatchColumnSetCount + 1];

namespace {

constexpr float kOne = 1.0f;
constexpr float kMetre = 3.28f;           // m -> ft
constexpr float kCm = 0.3937f;            // cm -> in
constexpr float kArea = 2.471f;           // ha -> acres
constexpr float kM3 = 35.32f;             // m3 -> ft3
constexpr float kVolume = 14.293808f;     // m3/ha -> ft3/acre
constexpr float kPerHa = 0.40469447f;     // per ha -> per acre
constexpr float kBasalArea = 4.356131f;   // m2/ha -> ft2/acre
constexpr float kPerM3 = 0.02831257f;     // per m3 -> per ft3

template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  std::memset(dst, 0, N);
  std::memcpy(dst, s.data(), s.size() < N - 1 ? s.size() : N - 1);
}

std::string Fixed(float v, int precision) {
  custom_detail::FormatSpec f;
  f.valid = true;
  f.conv = 'f';
  f.precision = precision;
  return custom_detail::FormatNumber(f, v);
}

std::string N(int n) { return std::to_string(n); }

void E(int i, const std::string& name, const char* unit, const char* imperialUnit,
       const char* format, float factor, int width, int category, int source,
       const std::string& h1, const std::string& h2, const std::string& h3,
       const std::string& i3 = "") {
  batch_column& c = batch_columns[i];
  std::memset(&c, 0, sizeof c);
  Put(c.name, name);
  Put(c.unit, unit);
  Put(c.imperial_unit, imperialUnit);
  Put(c.format, format);
  c.factor = factor;
  Put(c.header[0], h1);
  Put(c.header[1], h2);
  Put(c.header[2], h3);
  Put(c.imperial_header[2], i3);
  c.width = static_cast<int16_t>(width);
  c.reserved = 0;
  c.category = static_cast<int16_t>(category);
  c.level = category < 0 ? -1 : 0;
  c.source = source;
}

const char* const kLimit[7] = {" 0.0+", " 7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+"};
const char* const kImperialLimit[7] = {"", " 2.9+", " 4.9+", " 6.9+", " 8.9+", "10.8+", "12.8+"};
const char* const kLimitName[7] = {"0.0+", "7.5+", "12.5+", "17.5+", "22.5+", "27.5+", "32.5+"};

// Name and heading texts of stand-table class i (0, 5, ... 85, 90+ cm).
std::string StandClassName(int i) {
  if (i == 18) return "90+";
  if (i == 1) return "05";
  return N(5 * i);
}
std::string StandClassHead(int i, bool imperial) {
  float cm = 5.0f * i;
  std::string t = imperial ? Fixed(cm * kCm, 1) : N(5 * i);
  return i == 18 ? t + "+" : t;
}
// Classes of the mortality, snag and debris tables: 5, 15, ... 55, 65+ cm.
std::string DeadClassName(int k) { return k == 0 ? "05" : (k == 6 ? "65+" : N(5 + 10 * k)); }
std::string DeadClassHead(int k, bool imperial) {
  float cm = 5.0f + 10.0f * k;
  std::string t = imperial ? Fixed(cm * kCm, 1) : N(5 + 10 * k);
  return k == 6 ? t + "+" : t;
}

void BuildEntries() {
  E(0, "Age", "yrs", "", "%%5.0f", kOne, 5, -10, -58, "", "  Age", " (yr)");
  E(1, "Top Height", "m", "ft", " %%5.1f", kMetre, 6, -2, -10, "Top", "Ht", "   (m)", "  (ft)");
  E(2, "Gross Vol 0.0+", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 1, "", "Gross", " 0.0+");
  E(3, "Total Vol 0.0+", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 2, "", "Total", " 0.0+");
  E(4, "Total Vol 7.5+", "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0, 3, "", "Total", " 7.5+", " 2.9+");
  for (int k = 2; k < 7; ++k)
    E(3 + k, std::string("Merch Vol ") + kLimitName[k], "m3/ha", "ft3/a", "%%5.0f", kVolume, 5, 0,
      -51 - k, "", "Merch", kLimit[k], kImperialLimit[k]);
  for (int k = 0; k < 7; ++k)
    E(10 + k, std::string(k < 2 ? "MAI Total " : "MAI Merch ") + kLimitName[k], "m3/ha", "ft3/a",
      "%%6.2f", kVolume, 6, 1, -2 - k, "   MAI", k < 2 ? " Total" : " Merch",
      std::string(" ") + kLimit[k], k ? std::string(" ") + kImperialLimit[k] : "");
  E(17, "All Trees 0.0+ BA", "m2/ha", "ft2/a", " %%4.0f", kBasalArea, 5, 2, -37, "", "   BA",
    "(m2)", "(ft2)");
  E(18, "All Trees 0.0+ DBHg", "cm", "in", "%%5.1f", kCm, 5, 2, -45, "", " DBHg", " (cm)", " (in)");
  E(19, "All Trees 0.0+", "#/ha", "#/a", "%%6.0f", kPerHa, 6, 2, -29, "", " Trees", "(#/ha)", " (#/a)");
  E(20, "All Trees 0.0+ CC", "%", "", "  %%3.0f", kOne, 5, 2, 8, "", "   CC", "  (%)");
  E(21, "Prime 12.5+ Merch Vol", "m3/ha", "ft3/a", "%%6.0f", kVolume, 6, 3, 9, " Prime", " Merch",
    "   Vol");
  E(22, "Prime 12.5+ DBHg", "cm", "in", "%%6.1f", kCm, 6, 3, 10, " Prime", "  DBHg", "  (cm)",
    "  (in)");
  E(23, "Prime 12.5+ LC", "%", "", "%%6.0f", kOne, 6, 3, 11, " Prime", "    LC", "   (%)");
  E(24, "Age", "yrs", "", "%%5.0f", kOne, 5, -10, -58, "", "  Age", " (yr)");
  E(25, "Table ID", "", "", "%%5s", kOne, 5, -10, -2000, "", "Table", "ID");
  for (int i = 0; i < 5; ++i) {
    std::string n = N(i + 1), sp = " Sp " + n;
    E(26 + i, "Species Code " + n, "", "", "%%5.4s", kOne, 5, 6 + i, -2001 - i, sp, " Spec", " Code");
    E(31 + i, "Species Composition " + n, "%", "", "%%6.1f", kOne, 6, 6 + i, -2006 - i, sp, "  Comp",
      "   (%)");
    E(36 + i, "Site Index " + n, "m", "ft", "%%6.2f", kMetre, 6, 6 + i, -2011 - i, sp, "    SI",
      "   (m)", "  (ft)");
  }
  E(41, "Initial Density", "#/ha", "#/a", "%%7.0f", kPerHa, 7, -10, -2016, "  Init.", "  Dens.",
    " (#/ha)", "  (#/a)");
  E(42, "PCT Density", "#/ha", "#/a", "%%7.0f", kPerHa, 7, -10, -2017, "    PCT", "  Dens.",
    " (#/ha)", "  (#/a)");
  E(43, "CT Height", "m", "ft", "%%6.1f", kMetre, 6, -10, -2018, "    CT", "Height", "   (m)",
    "  (ft)");
  E(44, "CT Density", "#/ha", "#/a", "%%7.0f", kPerHa, 7, -10, -2019, "     CT", "  Dens.",
    " (#/ha)", "  (#/a)");
  E(45, "User Merch", "cm", "in", "%%6.1f", kCm, 6, -10, -2020, "  User", " Merch", "  (cm)",
    "  (in)");
  E(46, "OAF 1", "", "", "%%6.2f", kOne, 6, -10, -2021, "", "   OAF", "     1");
  E(47, "OAF 2", "", "", "%%6.2f", kOne, 6, -10, -2022, "", "   OAF", "     2");
  E(48, "Table ID", "", "", "%%10.10s", kOne, 10, -10, -2000, "", "Table", "ID");
  E(49, "Record Number", "", "", "%%7.0f", kOne, 7, -10, -2023, "", " Record", " Number");
  E(50, "Area", "ha", "a", "%%8.1f", kArea, 8, -10, -2024, "", "    Area", "    (ha)", "     (a)");
  E(51, "Util. (DBH) Limit", "m3/ha", "ft3/a", " %%5.0f ", kVolume, 7, 0, -27, " User ", " Util.",
    "______");
  for (int k = 0; k < 7; ++k)
    E(52 + k, std::string(k < 2 ? "Tree Count  " : "Tree Count ") + kLimitName[k], "#/ha", "#/a",
      "%%6.0f", kPerHa, 6, 5, -29 - k, "", " Trees", std::string(" ") + kLimit[k],
      k ? std::string(" ") + kImperialLimit[k] : "");
  E(59, "Regen. Type", "", "", "%%6s", kOne, 6, -10, -2025, "", " Regen", "  Type");
  E(60, "Regen. Delay", "yrs", "", "%%6.1f", kOne, 6, -10, -2026, " Regen", " Delay", "  (yr)");
  for (int j = 0; j < 5; ++j)
    E(61 + j, "Fert. App #" + N(j + 1), "yrs", "", "%%6.1f", kOne, 6, -10, -2027 - j, "  Fert",
      " App " + N(j + 1), "  (yr)");
  E(66, "DWB at 100", "", "", "%%6.2f", kOne, 6, -10, -2032, "", "   DWB", "  @100");
  E(67, "BEC zone", "", "", "%%6s", kOne, 6, -10, -2033, "", "   BEC", "  Zone");
  for (int i = 0; i < 5; ++i) {
    std::string n = N(i + 1), sp = " Sp " + n;
    // Wide enough for the longest curve name of the site-index library
    // ("CWI Western Redcedar (Interior) (model A)").
    E(68 + i, "Site curve " + n, "", "", "%%42.41s", kOne, 42, 6 + i, -2034 - i, sp, "",
      "Site curve");
    E(73 + i, "Base top height @ 50  " + n, "m", "ft", "%%7.2f", kMetre, 7, 6 + i, -2039 - i, sp,
      "Base Ht", " @50(m)", "@50(ft)");
    E(78 + i, "Actual top height @ 50  " + n, "m", "ft", "%%7.2f", kMetre, 7, 6 + i, -2044 - i, sp,
      " Act Ht", " @50(m)", "@50(ft)");
    E(83 + i, "Planting stock ht. " + n, "cm", "in", "%%6.0f", kCm, 6, 6 + i, -2049 - i, sp,
      " Stock", "  (cm)", "  (in)");
    E(88 + i, "Genetic worth " + n, "%", "", "%%6.1f", kOne, 6, 6 + i, -2054 - i, sp, "    GW",
      "   (%)");
    E(93 + i, "GW vol. gain " + n, "%", "", "%%6.1f", kOne, 6, 6 + i, -2059 - i, sp, "GW gain",
      "   (%)");
    for (int a = 0; a < 5; ++a)
      E(98 + 5 * i + a, "Fert. Resp #" + N(a + 1) + " Species " + n, "%", "", "%%6.0f", kOne, 6,
        6 + i, -2064 - 5 * i - a, sp, "Resp " + N(a + 1), "   (%)");
  }
  E(123, "Log Vol. All", "m3/ha", "ft3/a", "%%7.0f", kVolume, 7, 12, -9, "", "    All", " Grades");
  const char grades[] = "HIJUXY";
  for (int k = 0; k < 6; ++k)
    E(124 + k, std::string("Log Vol. Grade ") + grades[k], "m3/ha", "ft3/a", "%%5.0f", kVolume, 5,
      12, 82 + k, "", "Grade", std::string("    ") + grades[k]);
  E(130, "Lumber: Chip Vol.", "BDU/ha", "BDU/a", "%%8.0f", kPerHa, 8, -5, 12, "", "   Chips",
    "(BDU/ha)", " (BDU/a)");
  const char* const sizes[4] = {"2 x 4", "2 x 6", "2 x 8", "2 x 10"};
  for (int k = 0; k < 4; ++k)
    E(131 + k, std::string("Lumber Vol. ") + sizes[k], "bf/ha", "bf/a", " %%7.0f", kPerHa, 8, 11,
      13 + k, "", std::string("  ") + sizes[k], " (bf/ha)", "  (bf/a)");
  E(135, "Lumber Vol. All", "bf/ha", "bf/a", "%%8.0f", kPerHa, 8, 11, 17, "", "     All",
    " (bf/ha)", "  (bf/a)");
  E(136, "Lumber Recovery", "bd ft/m3", "bd ft/ft3", "%%8.1f", kPerM3, 8, -4, -11, "Lumber",
    "Recovery", "(bf/m3)", "(bf/ft3)");
  E(137, "Stand - All Trees 0.0+", "#/ha", "#/a", "%%7.0f", kPerHa, 7, 13, 7, "", "  Trees",
    "    All");
  for (int i = 0; i < 19; ++i)
    E(138 + i, "Stand - DBH Class " + StandClassName(i) + " cm", "#/ha", "#/a", "%%7.0f", kPerHa,
      7, 13, 41 + i, "", "  Trees", StandClassHead(i, false), StandClassHead(i, true));
  E(157, "Stock - Merch Vol 12.5+", "m3/ha", "ft3/a", "%%7.0f", kVolume, 7, 14, 60, "", "  Merch",
    "  12.5+", "   4.9+");
  for (int i = 0; i < 19; ++i)
    E(158 + i, "Stock - DBH Class " + StandClassName(i) + " cm", "m3/ha", "ft3/a", "%%7.0f",
      kVolume, 7, 14, 61 + i, "", "  Merch", StandClassHead(i, false), StandClassHead(i, true));
  E(177, "Total Merch Vol/Tree", "m3/tree", "ft3/tree", "%%7.3f", kM3, 7, 15, -239, "", "Vol/Tree",
    "  12.5+", "   4.9+");
  for (int i = 0; i < 19; ++i)
    E(178 + i, "Vol/Tree - DBH Class " + StandClassName(i) + " cm", "m3/tree", "ft3/tree",
      "%%7.3f", kM3, 7, 15, -240 - i, "", "Vol/Tree", StandClassHead(i, false),
      StandClassHead(i, true));
  E(197, "Mortality - Mean Ht", "m", "ft", "%%6.1f", kMetre, 6, 16, -259, "  Dead", "  Mean",
    "Ht (m)", "Ht(ft)");
  E(198, "Mortality - Total Volume", "m3/ha", "ft3/a", "%%7.0f", kVolume, 7, 16, -260, "   Dead",
    " Volume", "(m3/ha)", "(ft3/a)");
  E(199, "Mortality - Basal Area", "m2/ha", "ft2/a", "%%7.1f", kBasalArea, 7, 16, -261, "   Dead",
    "     BA", "(m2/ha)", "(ft2/a)");
  E(200, "Mortality - DBHg", "cm", "in", "%%6.1f", kCm, 6, 16, -262, "  Dead", "  DBHg", "  (cm)",
    "  (in)");
  E(201, "Mortality - All Dead Trees", "#/ha", "#/a", "%%7.0f", kPerHa, 7, 16, -263, "   Dead",
    "  Trees", " (#/ha)", "  (#/a)");
  for (int k = 0; k < 7; ++k) {
    std::string cls = DeadClassName(k), m = DeadClassHead(k, false), im = DeadClassHead(k, true);
    E(202 + k, "Periodic Mortality, DBH Class " + cls + " cm", "#/ha", "#/a", "%%7.0f", kPerHa, 7,
      17, -264 - k, "", "   Dead", m, im);
    E(210 + k, "Snag - # Trees, DBH Class " + cls + " cm", "#/ha", "#/a", "%%7.0f", kPerHa, 7, 18,
      -272 - k, "", "  Snags", m, im);
    E(218 + k, "CWD (Per. Recr.) - # Trees, DBH Class " + cls + " cm", "#/ha", "#/a", "%%7.0f",
      kPerHa, 7, 19, -280 - k, "", "  Trees", m, im);
    E(226 + k, "CWD (Per. Recr.) - Volume, DBH Class " + cls + " cm", "m3/ha", "ft3/a", "%%7.1f",
      kVolume, 7, 20, -288 - k, "", " Volume", m, im);
    E(234 + k, "CWD (Cum. Vol.) - DBH Class " + cls + " cm", "m3/ha", "ft3/a", "%%7.1f", kVolume, 7,
      21, -296 - k, "", " Volume", m, im);
  }
  E(209, "Snag - All Snags", "#/ha", "#/a", "%%7.0f", kPerHa, 7, 18, -271, "", "  Snags", "    All");
  E(217, "CWD (Per. Recr.) - Total # Trees", "#/ha", "#/a", "%%7.0f", kPerHa, 7, 19, -279, "",
    "  Trees", "    All");
  E(225, "CWD (Per. Recr.) - Total Volume", "m3/ha", "ft3/a", "%%7.1f", kVolume, 7, 20, -287, "",
    " Volume", "    All");
  E(233, "CWD (Cum. Vol.) - Total Volume", "m3/ha", "ft3/a", "%%7.1f", kVolume, 7, 21, -295, "",
    " Volume", "    All");
  batch_column& end = batch_columns[kBatchEndEntry];
  std::memset(&end, 0, sizeof end);
  Put(end.name, "<end>");
  end.factor = 1.0f;
}

void G(int g, const char* title, const char* unit, const char* imperialUnit) {
  column_groups& x = batch_column_groups[g];
  std::memset(&x, 0, sizeof x);
  Put(x.title, title);
  Put(x.unit_line, unit);
  Put(x.imperial_unit_line, imperialUnit);
}

void BuildGroups() {
  for (int g = 0; g < kColumnGroupCount; ++g) G(g, "", "", "");
  G(0, "Volume", "(m3/ha)", "(ft3/a)");
  G(1, "MAI", "(m3/ha/yr)", "(ft3/a/yr)");
  G(2, "All Trees", "", "");
  G(3, "Prime Trees", "12.5+", "4.9+");
  G(5, "Tree Count", "(#/ha)", "(#/a)");
  G(6, "Species 1", "", "");
  G(7, "Species 2", "", "");
  G(8, "Species 3", "", "");
  G(9, "Species 4", "", "");
  G(10, "Species 5", "", "");
  G(11, "Lumber", "", "");
  G(12, "Log Vol.", "(m3/ha)", "(ft3/a)");
  G(13, "Stand Table", "DBH Class (cm)", "DBH Class (in)");
  G(14, "Stock Table", "(m3/ha)", "(ft3/a)");
  G(15, "Volume per Tree", "(m3/tree)", "(ft3/tree)");
  G(16, "Mortality", "", "");
  G(17, "Periodic Mortality", "(#/ha)", "(#/a)");
  G(18, "Snags", "(#/ha)", "(#/a)");
  G(19, "CWD Recruitment", "(#/ha)", "(#/a)");
  G(20, "CWD Recruitment", "(m3/ha)", "(ft3/a)");
  G(21, "CWD Cumulative", "(m3/ha)", "(ft3/a)");
}

bool LeftOut(int i) {
  return i == 24 || (i >= 25 && i <= 50) || (i >= 59 && i <= 122) || (i >= 158 && i <= 160) ||
         (i >= 178 && i <= 180);
}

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

struct Init {
  Init() {
    RegisterColumnCatalogue(batch_columns, kBatchCatalogueRows);
    ResetBatchColumnCatalogue();
  }
} g_init;

}  // namespace

void BuildBatchColumnSets(const batch_column* catalogue, column_set* sets) {
  const char* const names[12] = {"Standard BatchGROVA", "All", "Logs", "Lumber",
                                 "Stand Table", "Stock Table", "Volume per Tree", "Mortality",
                                 "Snags", "CWD Recruitment (Trees)", "CWD Recruitment (Volume)",
                                 "CWD Cumulative Volume"};
  std::vector<int> lists[kBatchColumnSetCount];
  for (int i = 0; i < 4096; ++i) {
    if (std::string(catalogue[i].name, strnlen(catalogue[i].name, 120)).find("<end>") !=
        std::string::npos)
      break;
    if (i == 0 || i == 1) {
      for (auto& l : lists) l.push_back(i);
      continue;
    }
    if (LeftOut(i)) continue;
    if (i == 18 || i == 51) lists[0].push_back(i);
    int l = ListOf(i);
    if (l >= 0) lists[l].push_back(i);
    lists[1].push_back(i);
  }
  for (int s = 0; s < kBatchColumnSetCount; ++s) {
    std::memset(&sets[s], 0, sizeof sets[s]);
    if (s < 12) Put(sets[s].name, names[s]);
    size_t n = 0;
    for (int row : lists[s]) sets[s].list[n++] = row;
    sets[s].list[n] = -1;
  }
  std::memset(&sets[kBatchColumnSetCount], 0, sizeof sets[kBatchColumnSetCount]);
  sets[kBatchColumnSetCount].list[0] = -1;
}

void ResetBatchColumnCatalogue() {
  BuildEntries();
  BuildGroups();
  BuildBatchColumnSets(batch_columns, batch_column_sets);
}
