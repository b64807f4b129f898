// Stand-ins of the species database and the site-index engine for the
// engine's tests and benchmark.
//
// Site-index curves (every curve but 65535): years to breast height 5; at
// total age A the top height is si * (A - 5) / 50 (breast-height age 50
// reaches the site index); a height above 7 * si is never reached.
//
// Species database: the test sets the site-index bracket, the eight corners
// that SetDens returns and the tables that InTable returns by ref1; every
// InTable call is recorded. MakeGrowthTable builds a table whose columns
// are linear in the top height, so that interpolated rows are easy to work
// out by hand.
#pragma once

#include <map>
#include <vector>

#include "document_tables.h"
#include "standsim_testing.h"

namespace fake {

inline constexpr float kY2bh = 5.0f;

// Height and age on the fake curves (total age).
inline float HeightAt(float si, float age) { return si * (age - kY2bh) / 50.0f; }
inline float AgeAt(float si, float h) { return 50.0f * h / si + kY2bh; }

struct Table {
    float lines[40][100] = {};
    float lo = 0.0f;
    float hi = 999.0f;
};

// A table of `n` lines at heights h0, h0 + dh, ...; column c of a line of
// height h is base[c] + slope[c] * h (column 0 is the height).
Table MakeGrowthTable(int n, float h0, float dh, float scale = 1.0f);

struct Database {
    float siLo = 0.0f, siHi = 0.0f;  // GetSiteRange (both 0: the si itself)
    DensityBracket corners[8] = {};
    std::map<int, Table> tables;   // by ref1
    std::vector<int> reads;        // ref1 of every InTable call
    std::vector<float> setDensSi;  // site index of every SetDens call
    std::vector<float> setDensCt;  // thinning level (CTrt) of every SetDens call
    // Limits.
    float siMin = 5.0f, siMax = 40.0f;
    float estMax = 5000.0f, estMin = 400.0f;
    float trtMax = 3000.0f, trtMin = 300.0f;
    float ctHeights[3] = {0.0f, 0.0f, 0.0f};
    float ctMax = 0.0f, ctMin = 0.0f;
    float maxHeight = 0.0f;  // MaxHeight (0: the species cannot be rated)
    // A table per site index: when non-empty, SetDens puts this ref into
    // all eight corners for the site index given (key: site index x 10).
    std::map<int, int> refBySi;
    // Curves with other years to breast height than kY2bh, as the
    // engine's breast-height age asks for them (the curves' heights keep
    // kY2bh).
    std::map<int, double> y2bhByCurve;
};

// Installs the fakes (database `db`) for the lifetime of the object.
class Install {
public:
    explicit Install(Database* db);
    ~Install();
};

Database*& Current();

// A working record with its tables, one species with the fake curve.
struct Record {
    Document_Output_Tables rec{};
    Record();
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    SPECIES_DESC& sp(int i = 0) { return rec.input.species[i]; }
};

// Sets up species i: code, curve 0, composition, site index, regeneration.
void SetSpecies(Document_Output_Tables& rec, int i, const char* code, float comp, float si, char regen = 'N',
                float delay = 0.0f);

}  // namespace fake
