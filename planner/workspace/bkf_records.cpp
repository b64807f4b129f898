/*
 * Turns each planner record into its packed little-endian bytes and back, and lists its text
 * fields, all from a single field list per record type. Each `fields` overload calls a visitor on
 * the record's members in file order. `Out` writes each member to a `ByteWriter`, `In` fills each
 * member from a `ByteReader`, and `Texts` gathers the text members. The macro near the end makes
 * the public `write`, `read` and `textFields` for every record from these three templates. Because
 * the reader, the writer and the text check all walk the same list, adding, removing or reordering
 * a call in a list changes the file layout for all three together.
 */
#include "bkf_records.h"

#include <cmath>

namespace bkf {
namespace {

// One field list per record serves both directions, so that the reader and
// the writer cannot disagree on the order.
struct Out {
    // The writer is held by reference, so consecutive fields go to the same byte stream in call
    // order.
    ByteWriter& w;
    void operator()(const int16_t& v) { w.i16(v); }
    void operator()(const int32_t& v) { w.i32(v); }
    // A management kind goes to the file as its signed 16-bit number, so an excluded polygon is
    // written as a negative value.
    void operator()(const ManagementKind& v) { w.i16(storedNumber(v)); }
    void operator()(const float& v) { w.f32(v); }
    void operator()(const double& v) { w.f64(v); }
    void operator()(const Money& v) { w.money(v); }
    void operator()(const std::string& v) { w.counted(v); }
    template <std::size_t N> void operator()(const FixedText<N>& v) { w.fixed(v); }
    // Byte arrays such as the spare and reserved blocks match this overload rather than the
    // generic array one, since partial ordering prefers it, and they go out as one raw block.
    template <std::size_t N> void operator()(const std::array<uint8_t, N>& v) { w.bytes(v.data(), N); }
    // Every other array is written element by element, recursing for nested arrays. The yield
    // curve's 301 × 7 floats therefore go out row by row.
    template <class T, std::size_t N> void operator()(const std::array<T, N>& v) {
        for (const T& e : v) (*this)(e);
    }
};

// Mirrors `Out` overload for overload. A type that one of them handles differently from the other
// would make read and write disagree on the layout.
struct In {
    ByteReader& r;
    void operator()(int16_t& v) { v = r.i16(); }
    void operator()(int32_t& v) { v = r.i32(); }
    // The stored number is taken as is, with no check against the land kinds. `landKind` later
    // strips its sign.
    void operator()(ManagementKind& v) { v = managementKindFromStored(r.i16()); }
    void operator()(float& v) { v = r.f32(); }
    void operator()(double& v) { v = r.f64(); }
    void operator()(Money& v) { v = r.money(); }
    void operator()(std::string& v) { v = r.counted(); }
    // A fixed text is filled in place by the reader, so its width N comes from the record's
    // declared type and not from the file.
    template <std::size_t N> void operator()(FixedText<N>& v) { r.fixed(v); }
    template <std::size_t N> void operator()(std::array<uint8_t, N>& v) { r.bytes(v.data(), N); }
    template <class T, std::size_t N> void operator()(std::array<T, N>& v) {
        for (T& e : v) (*this)(e);
    }
};

// Declared only. A record type with no overload below would select this template and fail at link
// time, so each new record type needs its own field list.
template <class F, class R> void fields(F& f, R& r);

// The title and release texts take 64 bytes, the float 4 and the double 8, which makes the 76 of
// `kFileSize`.
template <class F> void fields(F& f, FileHeaderRec& r) {
    f(r.Title);
    f(r.ReleaseText);
    f(r.ReleaseDate);
    f(r.Version);
    f(r.SavedAt);
}
template <class F> void fields(F& f, ProjectInfoRec& r) {
    f(r.UserName);
    f(r.ProjectDate);
    f(r.MapX);
    f(r.MapY);
    f(r.LocationDesc);
    f(r.FIZ);
    f(r.NCSpec);
    f(r.Interior);
    f(r.Advanced);
    f(r.Utilization);
    f(r.PSYU);
    f(r.FIZIndex);
    f(r.District);
    f(r.Region);
}
template <class F> void fields(F& f, LocationRec& r) {
    f(r.Name);
    f(r.SitePrepCost);
    f(r.PlantCost);
    f(r.ManualBrushCost);
    f(r.ChemicalBrushCost);
    f(r.SpacingCost);
    f(r.SurveyCost);
    f(r.PruningCost);
    f(r.FertilizeCost);
    f(r.Planted);
    f(r.InitialDensity);
    f(r.ThinToDensity);
    f(r.Thin);
}
// The management type sits between the name and the first spare block. Moving it would shift every
// later field of the 256-byte polygon record.
template <class F> void fields(F& f, PolygonRec& r) {
    f(r.Name);
    f(r.ManagementType);
    f(r.Spare1);
    f(r.Spare2);
    f(r.HarvestPercent);
    f(r.Area);
    f(r.AreaUnit);
    f(r.AreaHa);
    f(r.Advanced);
    f(r.MORVAgeClass);
    f(r.GROVAAgeClass);
    f(r.MORVSiteClass);
    f(r.GROVASiteClass);
    f(r.MORVAge);
    f(r.GROVAAge);
    f(r.MORVSiteIndex);
    f(r.GROVASiteIndex);
    f(r.MORVSpecies);
    f(r.MORVPercent);
    f(r.StockingClass);
    f(r.CrownClosure);
    f(r.VAF);
    f(r.GROVASpecies);
    f(r.GROVAModelCode);
    f(r.GROVAPercent);
    f(r.OAF1);
    f(r.OAF2);
    f(r.Regeneration);
    f(r.InitialDensity);
    f(r.ThinToDensity);
    f(r.Thin);
}
// The six species codes come before the six volumes, matching the array order in the struct.
template <class F> void fields(F& f, CruiseRec& r) {
    f(r.AgeClass);
    f(r.Age);
    f(r.Species);
    f(r.Volume);
    f(r.TotalVolume);
    f(r.MAI);
}
template <class F> void fields(F& f, HarvCostRec& r) {
    f(r.LogOption);
    f(r.SilvSystemOption);
    f(r.RoadOption);
    f(r.HaulOption);
    f(r.ReforestOption);
    f(r.OtherOption);
    f(r.LogCost);
    f(r.SilvSystemCost);
    f(r.RoadCost);
    f(r.HaulDistance);
    f(r.HaulCost);
    f(r.ReforestCost);
    f(r.ReforestPerHa);
    f(r.OtherCost);
    f(r.OtherPerHa);
    f(r.OtherAmount);
    f(r.OtherDesc);
    f(r.TotalPerM3);
    f(r.TotalPerHa);
    f(r.Total);
}
// The 301 × 7 volume table comes first, so `CulmMAI` begins at byte 8428 of the record.
template <class F> void fields(F& f, YieldCurveRec& r) {
    f(r.Volume);
    f(r.CulmMAI);
    f(r.StandAge);
    f(r.CulmAge);
    f(r.ImportDate);
    f(r.Title);
}
template <class F> void fields(F& f, PolyNTPRec& r) {
    f(r.Product);
    f(r.UnitsCustom);
    f(r.Units);
    f(r.UnitsLevel);
    f(r.CycleCustom);
    f(r.Cycle);
    f(r.CycleLevel);
    f(r.PriceCustom);
    f(r.Price);
    f(r.PriceLevel);
    f(r.CultCustom);
    f(r.CultCost);
    f(r.CultPerUnit);
    f(r.CultLevel);
    f(r.HarvCustom);
    f(r.HarvCost);
    f(r.HarvPerUnit);
    f(r.HarvLevel);
    f(r.TranCustom);
    f(r.TranCost);
    f(r.TranPerUnit);
    f(r.TranLevel);
    f(r.ProcCustom);
    f(r.ProcCost);
    f(r.ProcPerUnit);
    f(r.ProcLevel);
    f(r.OtherCustom);
    f(r.OtherCost);
    f(r.OtherPerUnit);
    f(r.OtherLevel);
    f(r.OtherDesc);
    f(r.Area);
    f(r.CostPerHa);
    f(r.CostTotal);
    f(r.ValuePerHa);
    f(r.ValueTotal);
    f(r.NetPerHa);
    f(r.NetTotal);
    f(r.SumNetTotal);
    f(r.SumNetPerHa);
    f(r.Spare);
}
// The four counted texts come last, after the 334 fixed bytes, so the record's file size depends
// on their lengths.
template <class F> void fields(F& f, NTPProductRec& r) {
    f(r.Unit);
    f(r.UnitsPerHa);
    f(r.Cycle);
    f(r.Reserved1);
    f(r.Price);
    f(r.CultCost);
    f(r.CultPerUnit);
    f(r.HarvCost);
    f(r.HarvPerUnit);
    f(r.TranCost);
    f(r.TranPerUnit);
    f(r.ProcCost);
    f(r.ProcPerUnit);
    f(r.SpareCost);
    f(r.SparePerUnit);
    f(r.OtherCost);
    f(r.OtherPerUnit);
    f(r.OtherDesc);
    f(r.Reserved2);
    f(r.Name);
    f(r.Notes);
    f(r.WebPage);
    f(r.PdfFile);
}
// Here the five counted texts come first and the 36 fixed bytes follow, the reverse of the product
// record.
template <class F> void fields(F& f, SpeciesRec& r) {
    f(r.Code);
    f(r.Name);
    f(r.GROVACode);
    f(r.WebPage);
    f(r.DocFile);
    f(r.Price);
    f(r.SiteIndex);
    f(r.CrownClosure);
}
template <class F> void fields(F& f, SpeciesPriceRec& r) {
    f(r.ProductName);
    f(r.Value);
    f(r.Percent);
    f(r.Spare);
}
template <class F> void fields(F& f, SilviRec& r) {
    f(r.PolyIndex);
    f(r.RegenDelay);
    f(r.YearsToHarvest);
    f(r.RotationAge);
    f(r.CurrentAge);
    f(r.MAI);
    f(r.ResultMAI);
    f(r.ValueGain);
    f(r.MAIGain);
    f(r.StandVolume);
    f(r.VolumePerHa);
    f(r.Area);
    f(r.BasePrice);
    f(r.PriceAtHarvest);
    f(r.Reserved);
    f(r.StandValue);
    f(r.TreatmentOn);
    f(r.TreatmentYear);
    f(r.TreatmentCost);
    f(r.CompoundCost);
    f(r.TotalCompound);
    f(r.AltIncome);
    f(r.TotalValueGain);
    f(r.TotalMAIGain);
    f(r.HarvestCostRate);
    f(r.HarvestingCost);
    f(r.TotalRevenue);
    f(r.AnnualRevenue);
    f(r.InterestIndex);
    f(r.PriceIncreaseIndex);
    f(r.Advanced);
}
template <class F> void fields(F& f, PolyValueRec& r) {
    f(r.Spare);
    f(r.Area);
    f(r.VolumeNow);
    f(r.VolumePerHaNow);
    f(r.ValueNow);
    f(r.PriceNow);
    f(r.CulmMAI);
    f(r.CulmValuePerYear);
    f(r.CulmVolumePerYear);
    f(r.HarvestAge);
    f(r.HarvestVolumePerHa);
    f(r.HarvestPrice);
    f(r.HarvestVolume);
    f(r.HarvestValue);
    f(r.SpeciesVolumeNow);
    f(r.SpeciesValueNow);
    f(r.SpeciesHarvestVolume);
    f(r.SpeciesHarvestValue);
    f(r.SpeciesNo);
    f(r.CutVolume);
    f(r.CutValue);
    f(r.HarvestCost);
    f(r.NTPValue);
    f(r.TimberProfit);
    f(r.TotalValue);
}

// Collects the text fields in their file order; every other field is
// passed over.
struct Texts {
    // Each entry holds the field's address and width; a counted `std::string` is given width 0.
    std::vector<TextFieldRef>& out;
    void operator()(const std::string& v) { out.push_back({&v, 0}); }
    template <std::size_t N> void operator()(const FixedText<N>& v) { out.push_back({&v, N}); }
    // Arrays recurse, so a price record yields its ten product names as ten entries. A byte array
    // also ends here and reaches the catch-all one byte at a time.
    template <class T, std::size_t N> void operator()(const std::array<T, N>& v) {
        for (const T& e : v) (*this)(e);
    }
    // The catch-all loses to the string, fixed-text and array overloads whenever they match, so it
    // only swallows numbers, money and management kinds.
    template <class T> void operator()(const T&) {}
};

template <class R> std::vector<TextFieldRef> textsOf(const R& r) {
    std::vector<TextFieldRef> out;
    Texts t{out};
    // The field list takes a non-const record because `In` writes through it. `Texts` only forms
    // const pointers, so the record is not changed.
    fields(t, const_cast<R&>(r));  // Texts only looks
    return out;
}

template <class R> void writeRec(ByteWriter& w, const R& r) {
    Out o{w};
    // `Out` takes every member by const reference, so casting away const here leaves the record
    // unchanged.
    fields(o, const_cast<R&>(r));  // Out only reads
}
template <class R> void readRec(ByteReader& rd, R& r) {
    In i{rd};
    fields(i, r);
}

}  // namespace

// Expands to the three public functions for one record type. Each record listed below needs a
// `fields` overload above.
#define BKF_RECORD_IO(T)                                      \
    void write(ByteWriter& w, const T& r) { writeRec(w, r); } \
    void read(ByteReader& rd, T& r) { readRec(rd, r); }       \
    std::vector<TextFieldRef> textFields(const T& r) { return textsOf(r); }

BKF_RECORD_IO(FileHeaderRec)
BKF_RECORD_IO(ProjectInfoRec)
BKF_RECORD_IO(LocationRec)
BKF_RECORD_IO(PolygonRec)
BKF_RECORD_IO(CruiseRec)
BKF_RECORD_IO(HarvCostRec)
BKF_RECORD_IO(YieldCurveRec)
BKF_RECORD_IO(PolyNTPRec)
BKF_RECORD_IO(NTPProductRec)
BKF_RECORD_IO(SpeciesRec)
BKF_RECORD_IO(SpeciesPriceRec)
BKF_RECORD_IO(SilviRec)
BKF_RECORD_IO(PolyValueRec)

#undef BKF_RECORD_IO

double heldMaiEstimate(double estimate) {
    // An estimate of 2.5 is held as -2.5. An estimate of 1.0 would be held as -1.0, which equals
    // `kMaiUnknown`, so it is moved to the next double below -1. That keeps it distinct from the
    // unknown marker while its absolute value still rounds to 1.
    const double held = -estimate;
    return held == kMaiUnknown ? std::nextafter(kMaiUnknown, -2.0) : held;
}

}  // namespace bkf
