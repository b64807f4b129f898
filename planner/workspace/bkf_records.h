// The planner's records. In memory they are ordinary structures; in files
// each is written field by field (write/read below) to its packed
// little-endian layout, whose size is given by the kFileSize constants.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bkf_binio.h"
#include "bkf_types.h"

namespace bkf {

// Header of a project file. Only Version is read back with meaning.
struct FileHeaderRec {
    static constexpr std::size_t kFileSize = 76;
    FixedText<32> Title;
    FixedText<16> ReleaseText;
    FixedText<16> ReleaseDate;
    float Version = 0.0f;
    double SavedAt = 0.0;
};

// Project information (the workspace's CurProject).
struct ProjectInfoRec {
    static constexpr std::size_t kFileSize = 161;
    FixedText<64> UserName;
    double ProjectDate = 0.0;
    int16_t MapX = 0, MapY = 0;
    FixedText<64> LocationDesc;
    FixedText<1> FIZ;
    FixedText<2> NCSpec;
    int16_t Interior = 0;
    int16_t Advanced = 0;
    float Utilization = 0.0f;
    FixedText<4> PSYU;
    int16_t FIZIndex = 0;  // -1: no location chosen
    int16_t District = 0;
    int16_t Region = 0;
};

// One district with its defaults (a row of the district table).
struct LocationRec {
    static constexpr std::size_t kFileSize = 136;
    FixedText<64> Name;
    Money SitePrepCost, PlantCost, ManualBrushCost, ChemicalBrushCost;
    Money SpacingCost, SurveyCost, PruningCost, FertilizeCost;
    int16_t Planted = 0;
    int16_t InitialDensity = 0;
    int16_t ThinToDensity = 0;
    int16_t Thin = 0;
};

// What a polygon's land is: its management type without the sign.
enum class LandKind : int16_t {
    None = 0,       // no polygon (element 0 of the arrays; never stored by the form)
    NoTimber = 1,   // no timber
    Unmanaged = 2,  // unmanaged timber land: its curve from the MORV batch program
    Managed = 3,    // managed timber land: its curve from bgrova
    Cruised = 4,    // cruised timber land: its curve built from the cruise
};

// A polygon's management type as its file holds it (16 bits): the land
// kind, negated while the polygon is excluded from the totals.
enum class ManagementKind : int16_t {};

constexpr ManagementKind managementKind(LandKind kind, bool excluded = false) {
    const auto v = static_cast<int16_t>(kind);
    return static_cast<ManagementKind>(excluded ? -v : v);
}
// The number a file holds, and the kind of a number read from one.
constexpr int16_t storedNumber(ManagementKind m) { return static_cast<int16_t>(m); }
constexpr ManagementKind managementKindFromStored(int16_t v) { return static_cast<ManagementKind>(v); }
// The land kind: the number without its sign (beyond Cruised only in a
// file changed outside the program).
constexpr LandKind landKind(ManagementKind m) {
    const int v = storedNumber(m);
    return static_cast<LandKind>(v < 0 ? -v : v);
}
// Excluded from the totals (a negative number), included (a positive one).
constexpr bool isExcluded(ManagementKind m) { return storedNumber(m) < 0; }
constexpr bool isIncluded(ManagementKind m) { return storedNumber(m) > 0; }
// The same kind, excluded from the totals or included in them.
constexpr ManagementKind withExclusion(ManagementKind m, bool excluded) {
    return managementKind(landKind(m), excluded);
}
// Timber land: unmanaged, managed or cruised (a yield curve, harvesting
// costs, a valuation of its timber).
constexpr bool hasTimber(LandKind k) { return k >= LandKind::Unmanaged && k <= LandKind::Cruised; }
// Land whose curve a yield model grows: unmanaged or managed.
constexpr bool grownByYieldModel(LandKind k) { return k == LandKind::Unmanaged || k == LandKind::Managed; }

// One land polygon's input record.
struct PolygonRec {
    static constexpr std::size_t kFileSize = 256;
    FixedText<64> Name;
    ManagementKind ManagementType{};
    FixedText<64> Spare1;
    std::array<uint8_t, 16> Spare2{};
    int16_t HarvestPercent = 0;
    float Area = 0.0f;
    float AreaUnit = 0.0f;
    float AreaHa = 0.0f;
    int16_t Advanced = 0;
    int16_t MORVAgeClass = 0, GROVAAgeClass = 0;
    int16_t MORVSiteClass = 0, GROVASiteClass = 0;
    int16_t MORVAge = 0, GROVAAge = 0;
    float MORVSiteIndex = 0.0f, GROVASiteIndex = 0.0f;
    std::array<FixedText<2>, 6> MORVSpecies;
    std::array<int16_t, 6> MORVPercent{};
    int16_t StockingClass = 0;
    int16_t CrownClosure = 0;
    float VAF = 0.0f;
    std::array<FixedText<2>, 5> GROVASpecies;
    std::array<FixedText<2>, 5> GROVAModelCode;
    std::array<int16_t, 5> GROVAPercent{};
    int16_t OAF1 = 0, OAF2 = 0;
    int16_t Regeneration = 0;
    int16_t InitialDensity = 0;
    int16_t ThinToDensity = 0;
    int16_t Thin = 0;
};

// Cruise data of one polygon.
struct CruiseRec {
    static constexpr std::size_t kFileSize = 80;
    int16_t AgeClass = 0;
    int16_t Age = 0;
    std::array<FixedText<2>, 6> Species;
    std::array<double, 6> Volume{};
    double TotalVolume = 0.0;
    double MAI = 0.0;  // >= 0 typed; negative = estimate negated; kMaiUnknown unknown
};

// CruiseRec.MAI when the increment is neither typed nor estimated.
inline constexpr double kMaiUnknown = -1.0;

// CruiseRec.MAI holding an estimate (> 0): the estimate negated. An
// estimate of exactly 1 is held one step of the double beyond -1, which
// marks an unknown increment; its absolute value still shows and grows the
// curve as 1.
double heldMaiEstimate(double estimate);

// Harvesting costs of one polygon.
struct HarvCostRec {
    static constexpr std::size_t kFileSize = 148;
    int16_t LogOption = 0, SilvSystemOption = 0, RoadOption = 0;
    int16_t HaulOption = 0, ReforestOption = 0, OtherOption = 0;
    Money LogCost, SilvSystemCost, RoadCost;
    double HaulDistance = 0.0;
    Money HaulCost, ReforestCost, ReforestPerHa;
    Money OtherCost, OtherPerHa, OtherAmount;
    FixedText<32> OtherDesc;
    Money TotalPerM3, TotalPerHa, Total;
};

// Yield curve of one polygon: 301 ages by 7 columns (6 species and the
// stand total in column 6), m3/ha.
struct YieldCurveRec {
    static constexpr std::size_t kFileSize = 8476;
    static constexpr int kAges = 301;
    static constexpr int kColumns = 7;
    std::array<std::array<float, kColumns>, kAges> Volume{};
    float CulmMAI = 0.0f;
    int16_t StandAge = 0;
    int16_t CulmAge = 0;
    double ImportDate = 0.0;
    FixedText<32> Title;
};

// One non-timber product slot of a polygon (three per polygon).
struct PolyNTPRec {
    static constexpr std::size_t kFileSize = 290;
    int16_t Product = 0;
    double UnitsCustom = 0.0;
    double Units = 0.0;
    int16_t UnitsLevel = 0;
    double CycleCustom = 0.0;
    double Cycle = 0.0;
    int16_t CycleLevel = 0;
    Money PriceCustom, Price;
    int16_t PriceLevel = 0;
    Money CultCustom, CultCost;
    int16_t CultPerUnit = 0, CultLevel = 0;
    Money HarvCustom, HarvCost;
    int16_t HarvPerUnit = 0, HarvLevel = 0;
    Money TranCustom, TranCost;
    int16_t TranPerUnit = 0, TranLevel = 0;
    Money ProcCustom, ProcCost;
    int16_t ProcPerUnit = 0, ProcLevel = 0;
    Money OtherCustom, OtherCost;
    int16_t OtherPerUnit = 0, OtherLevel = 0;
    FixedText<64> OtherDesc;
    float Area = 0.0f;
    Money CostPerHa, CostTotal, ValuePerHa, ValueTotal, NetPerHa, NetTotal;
    Money SumNetTotal, SumNetPerHa;
    int16_t Spare = 0;
    // Memory only, never in a file: the slot's product, as the project file
    // it was opened from holds it, is not the program's product at that
    // number (another product, or none). The slot keeps its number and its
    // figures and counts nothing until a product is chosen for it.
    bool ProductForeign = false;
};

// Whether a slot names a product that counts nothing: a number beyond a
// catalogue of catalogueSize products, or a product not the program's.
inline bool slotProductMissing(const PolyNTPRec& slot, int catalogueSize) {
    return slot.Product != 0 && (slot.Product < 0 || slot.Product > catalogueSize || slot.ProductForeign);
}

// One entry of the non-timber product catalogue: 334 fixed bytes and four
// counted texts in a file.
struct NTPProductRec {
    static constexpr std::size_t kFixedFileSize = 334;
    FixedText<16> Unit;
    std::array<double, 3> UnitsPerHa{};
    std::array<double, 3> Cycle{};
    int16_t Reserved1 = 0;
    std::array<Money, 3> Price{};
    std::array<Money, 3> CultCost{};
    int16_t CultPerUnit = 0;
    std::array<Money, 3> HarvCost{};
    int16_t HarvPerUnit = 0;
    std::array<Money, 3> TranCost{};
    int16_t TranPerUnit = 0;
    std::array<Money, 3> ProcCost{};
    int16_t ProcPerUnit = 0;
    std::array<Money, 3> SpareCost{};
    int16_t SparePerUnit = 0;
    std::array<Money, 3> OtherCost{};
    int16_t OtherPerUnit = 0;
    FixedText<64> OtherDesc;
    std::array<uint8_t, 24> Reserved2{};
    std::string Name, Notes, WebPage, PdfFile;
};

// One species: five counted texts and 36 bytes in a file.
struct SpeciesRec {
    static constexpr std::size_t kFixedFileSize = 36;
    std::string Code, Name, GROVACode, WebPage, DocFile;
    std::array<Money, 2> Price{};           // coast, interior; 0 = not offered
    std::array<int16_t, 8> SiteIndex{};     // class 1 coast, class 1 interior, class 2 coast, ...
    std::array<int16_t, 2> CrownClosure{};  // coast, interior
    int16_t siteIndex(int siteClass, int zone) const {
        return SiteIndex[static_cast<std::size_t>((siteClass - 1) * 2 + zone)];
    }
};

// Product price lines of one species in one zone: ten counted texts and 128
// bytes in a file. Each line's percent is a 32-bit integer, a relative
// weight of the line (0 to 100).
struct SpeciesPriceRec {
    static constexpr std::size_t kFixedFileSize = 128;
    std::array<std::string, 10> ProductName;
    std::array<Money, 10> Value{};
    std::array<int32_t, 10> Percent{};
    std::array<uint8_t, 8> Spare{};
};

// Silviculture investment case: base case (element 0) and alternative (1).
struct SilviRec {
    static constexpr std::size_t kFileSize = 574;
    std::array<int16_t, 2> PolyIndex{}, RegenDelay{}, YearsToHarvest{}, RotationAge{}, CurrentAge{};
    std::array<double, 2> MAI{}, ResultMAI{};
    std::array<Money, 9> ValueGain{}, MAIGain{};
    std::array<double, 2> StandVolume{}, VolumePerHa{};
    std::array<float, 2> Area{};
    std::array<Money, 2> BasePrice{}, PriceAtHarvest{};
    std::array<uint8_t, 16> Reserved{};
    std::array<Money, 2> StandValue{};
    std::array<int16_t, 9> TreatmentOn{}, TreatmentYear{};
    std::array<Money, 9> TreatmentCost{}, CompoundCost{};
    Money TotalCompound, AltIncome, TotalValueGain, TotalMAIGain, HarvestCostRate;
    std::array<Money, 2> HarvestingCost{}, TotalRevenue{}, AnnualRevenue{};
    int16_t InterestIndex = 0;
    int16_t PriceIncreaseIndex = 0;
    int16_t Advanced = 0;
};

// The valuation of one polygon.
struct PolyValueRec {
    static constexpr std::size_t kFileSize = 354;
    std::array<uint8_t, 8> Spare{};
    float Area = 0.0f;
    double VolumeNow = 0.0, VolumePerHaNow = 0.0;
    Money ValueNow, PriceNow;
    double CulmMAI = 0.0;
    Money CulmValuePerYear;
    double CulmVolumePerYear = 0.0;
    int16_t HarvestAge = 0;
    double HarvestVolumePerHa = 0.0;
    Money HarvestPrice;
    double HarvestVolume = 0.0;
    Money HarvestValue;
    std::array<double, 6> SpeciesVolumeNow{};
    std::array<Money, 6> SpeciesValueNow{};
    std::array<double, 6> SpeciesHarvestVolume{};
    std::array<Money, 6> SpeciesHarvestValue{};
    std::array<int16_t, 6> SpeciesNo{};
    double CutVolume = 0.0;
    Money CutValue, HarvestCost, NTPValue, TimberProfit, TotalValue;
    // Memory only, never in a file: a figure of this valuation could not
    // be worked out (it lies beyond the range of money, where the money
    // arithmetic saturates, or is no finite number). None of its figures
    // is shown, nor any total worked from them: they read "n/a".
    bool Unvalued = false;
    // Memory only: a species row names a species the program cannot price
    // (its code is in no species table or alias of the program, as when
    // species.dat skipped its line). Its figures would be smaller than the
    // stand's, so none is shown, nor any total worked from them: they read
    // "missing". The row's species in the project's table, when it holds
    // one of that code, is marked in SpeciesMissingNo (else 0).
    bool SpeciesMissing = false;
    std::array<int16_t, 6> SpeciesMissingNo{};
    // Memory only: a product slot names a product the program's catalogue
    // does not hold (a project made with another catalogue). The slot keeps
    // its figures as stored and counts nothing: the non-timber and total
    // profits worked without it read "missing".
    bool ProductMissing = false;
};

// Memory-only reference records.
struct SpeciesAliasRec {
    FixedText<4> Code;  // upper case
    int16_t SpeciesNo = 0;
};
struct FIZRec {
    FixedText<1> Zone;
    FixedText<1> CoastInterior;  // "I" = interior
    FixedText<4> PSYU;
    float Utilization = 0.0f;
    FixedText<2> NCSpec;
};
struct PlaceRec {
    int16_t MapX = 0, MapY = 0;  // on the 872 x 844 reference map, halved (the location form takes x * W / 872 * 2)
    FixedText<1> FIZ;
    int16_t Region = 0, District = 0;
    FixedText<64> Name;
};
struct DistConvertRec {
    int16_t OldRegion = 0, OldDistrict = 0, NewRegion = 0, NewDistrict = 0;
};

// A text field of a record: a fixed text of `width` characters, or a
// counted text (width 0). textFields lists a record's text fields in their
// file order, from the same field list as write and read, for the checks
// that hold every text of the files to one rule.
struct TextFieldRef {
    const void* field;
    std::size_t width;
};
std::vector<TextFieldRef> textFields(const FileHeaderRec& r);
std::vector<TextFieldRef> textFields(const ProjectInfoRec& r);
std::vector<TextFieldRef> textFields(const LocationRec& r);
std::vector<TextFieldRef> textFields(const PolygonRec& r);
std::vector<TextFieldRef> textFields(const CruiseRec& r);
std::vector<TextFieldRef> textFields(const HarvCostRec& r);
std::vector<TextFieldRef> textFields(const YieldCurveRec& r);
std::vector<TextFieldRef> textFields(const PolyNTPRec& r);
std::vector<TextFieldRef> textFields(const NTPProductRec& r);
std::vector<TextFieldRef> textFields(const SpeciesRec& r);
std::vector<TextFieldRef> textFields(const SpeciesPriceRec& r);
std::vector<TextFieldRef> textFields(const SilviRec& r);
std::vector<TextFieldRef> textFields(const PolyValueRec& r);

void write(ByteWriter& w, const FileHeaderRec& r);
void write(ByteWriter& w, const ProjectInfoRec& r);
void write(ByteWriter& w, const LocationRec& r);
void write(ByteWriter& w, const PolygonRec& r);
void write(ByteWriter& w, const CruiseRec& r);
void write(ByteWriter& w, const HarvCostRec& r);
void write(ByteWriter& w, const YieldCurveRec& r);
void write(ByteWriter& w, const PolyNTPRec& r);
void write(ByteWriter& w, const NTPProductRec& r);
void write(ByteWriter& w, const SpeciesRec& r);
void write(ByteWriter& w, const SpeciesPriceRec& r);
void write(ByteWriter& w, const SilviRec& r);
void write(ByteWriter& w, const PolyValueRec& r);

void read(ByteReader& rd, FileHeaderRec& r);
void read(ByteReader& rd, ProjectInfoRec& r);
void read(ByteReader& rd, LocationRec& r);
void read(ByteReader& rd, PolygonRec& r);
void read(ByteReader& rd, CruiseRec& r);
void read(ByteReader& rd, HarvCostRec& r);
void read(ByteReader& rd, YieldCurveRec& r);
void read(ByteReader& rd, PolyNTPRec& r);
void read(ByteReader& rd, NTPProductRec& r);
void read(ByteReader& rd, SpeciesRec& r);
void read(ByteReader& rd, SpeciesPriceRec& r);
void read(ByteReader& rd, SilviRec& r);
void read(ByteReader& rd, PolyValueRec& r);

}  // namespace bkf
