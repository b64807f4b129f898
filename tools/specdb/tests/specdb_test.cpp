// Structural check of the generated sample species database: every rule the
// stand model engine relies on without checking it, walked over every table
// of every species through the library's own calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "specbase.h"
#include "vexlor.h"

namespace {

using Table = float[SPECBASE_TABLE_LINES][SPECBASE_TABLE_COLUMNS];

struct Loaded {
    Loaded() { ok = GetSpecies(SUITE_BINARY_DIR "/bin"); }
    int ok;
};

const Loaded& db() {
    static Loaded l;
    return l;
}

bool onSixList(const std::string& code) {
    for (const char* s : {"FDC", "HWC", "SS", "CWC", "BA", "HM", "DR"})
        if (code.compare(0, std::strlen(s), s) == 0) return true;
    return false;
}

int lineCount(const Table& t) {
    int n = 0;
    while (n < SPECBASE_TABLE_LINES && (n == 0 || t[n][0] > 0)) ++n;
    return n;
}

bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol + 1e-5 * std::fabs(b); }

// One option block per option set of a species (all value combinations of
// its first option; the sample has at most one option per species).
std::vector<SpeciesOptions> optionSets(const char* code) {
    SpeciesOptions base{};
    GetOptName(code, &base);
    std::vector<SpeciesOptions> sets{base};
    if (base.count > 0) {
        char* vals[SPECBASE_MAX_OPTION_VALUES];
        int n = 0;
        GetOptValue(code, &base, 0, vals, &n);
        sets.clear();
        for (int i = 0; i < n; ++i) {
            SpeciesOptions o = base;
            std::snprintf(o.entries[0].value, sizeof o.entries[0].value, "%s", vals[i]);
            sets.push_back(o);
            std::free(vals[i]);
        }
    }
    return sets;
}

// Reads the table of one exact grid point through SetDens corner 0 (or 4).
bool readTable(const char* code, const SpeciesOptions* o, char regen, float si, float e, float t, float h, float c,
               Table& out, float* lo, float* hi) {
    DensityBracket corners[8];
    if (!SetDens(code, o, regen, si, e, t, h, c, corners)) return false;
    const DensityBracket& d = c > 0 ? corners[4] : corners[0];
    if (d.planting != e || d.pct != t || d.ct_level != c) return false;
    return InTable(d.ref1, d.ref2, out, lo, hi, nullptr) != 0;
}

// Checks the rules of a single table; `ctH` is the thinning height or 0.
void checkTable(const std::string& what, const Table& t, float lo, float hi, float pctHeight, float ctH, bool pct) {
    SCOPED_TRACE(what);
    int n = lineCount(t);
    ASSERT_GE(n, 5);
    ASSERT_LE(n, SPECBASE_TABLE_LINES);
    for (int l = n; l < SPECBASE_TABLE_LINES; ++l)
        for (int k = 0; k < SPECBASE_TABLE_COLUMNS; ++k) ASSERT_EQ(t[l][k], 0.0f) << "line " << l << " col " << k;
    EXPECT_GE(lo, t[0][0]);
    EXPECT_LE(hi, t[n - 1][0]);
    EXPECT_LE(lo, hi);
    // Heights ascend; equal heights only at the PCT pair and the CT pair.
    int pairs = 0;
    for (int l = 0; l < n; ++l) EXPECT_EQ(t[l][0] * 2.0f, std::floor(t[l][0] * 2.0f)) << "line " << l << " height";
    for (int l = 1; l < n; ++l) {
        ASSERT_GE(t[l][0], t[l - 1][0]) << "line " << l;
        if (t[l][0] == t[l - 1][0]) {
            ++pairs;
            if (l != 3) {
                EXPECT_EQ(t[l][0], ctH) << "equal heights at line " << l;
            }
        }
    }
    // The PCT pair on lines 2 and 3, at the reference height, lines 0-1 below.
    EXPECT_EQ(t[2][0], pctHeight);
    EXPECT_EQ(t[3][0], pctHeight);
    EXPECT_LT(t[1][0], pctHeight);
    EXPECT_LT(t[0][0], t[1][0]);
    // Tables start at bare ground, so that a table by age starts at age 0.
    EXPECT_EQ(t[0][0], 0.0f);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(t[0][8], 0.0f) << "crown cover on bare ground";
    EXPECT_EQ(t[0][2], 0.0f) << "volume on bare ground";
    if (!pct) {
        for (int k = 0; k < SPECBASE_TABLE_COLUMNS; ++k) EXPECT_EQ(t[3][k], t[2][k]) << "no-PCT twin, col " << k;
    }
    bool reachesCT = ctH > 0 && t[n - 1][0] >= ctH;
    EXPECT_EQ(pairs, reachesCT ? 2 : 1);
    for (int l = 0; l < n; ++l) {
        const float* r = t[l];
        SCOPED_TRACE("line " + std::to_string(l));
        for (int k = 0; k < SPECBASE_TABLE_COLUMNS; ++k)
            ASSERT_TRUE(std::isfinite(r[k]) && r[k] >= 0.0f) << "col " << k;
        double stems = 0, stock = 0, ba = 0, v12 = 0;
        for (int c = 0; c < 19; ++c) {
            stems += r[41 + c];
            stock += r[61 + c];
            ba += r[41 + c] * M_PI * (2.5 * c) * (2.5 * c) * 1e-4;
            if (c >= 3) v12 += r[61 + c];
        }
        EXPECT_TRUE(near(stems, r[7], 0.1)) << stems << " vs " << r[7];
        EXPECT_TRUE(near(stock, r[60], 0.1)) << stock << " vs " << r[60];
        EXPECT_TRUE(near(ba, r[5], 0.01)) << ba << " vs " << r[5];
        if (r[7] > 0) {
            EXPECT_TRUE(near(std::sqrt(12732.4 * r[5] / r[7]), r[6], 0.02));
        }
        EXPECT_GE(r[2], r[3]);
        EXPECT_GE(r[3], r[4]);
        EXPECT_GE(r[4] + 0.01f, v12);
        EXPECT_TRUE(near(r[13] + r[14] + r[15] + r[16], r[17], 0.05));
        double dead = 0, deadVol = 0;
        for (int g = 0; g < 7; ++g) {
            dead += r[27 + g];
            deadVol += r[34 + g];
        }
        EXPECT_TRUE(near(dead, r[22], 0.1)) << dead << " vs " << r[22];
        EXPECT_TRUE(near(deadVol, r[26], 0.1)) << deadVol << " vs " << r[26];
        if (r[9] > 0) {
            EXPECT_GE(r[10], 12.5f);
        }
        EXPECT_LE(r[8], 100.0f);
        EXPECT_LE(r[11], 100.0f);
        EXPECT_GT(r[11], 0.0f);
        if (l > 0) {
            for (int k = 22; k <= 40; ++k) EXPECT_GE(r[k] + 0.011f, t[l - 1][k]) << "cumulative col " << k;
            bool pair = t[l][0] == t[l - 1][0];
            double loss = t[l - 1][7] - r[7];
            double booked = r[22] - t[l - 1][22];
            if (pair) {
                EXPECT_EQ(booked, 0.0) << "thinning booked as mortality";
                EXPECT_GE(loss, 0.0);
            } else {
                EXPECT_TRUE(near(booked, loss, 0.05)) << "natural loss " << loss << " booked " << booked;
                EXPECT_GT(loss, 0.0) << "stems must fall as height grows";
            }
        }
    }
}

TEST(SampleDatabase, LoadsQuickly) {
    ASSERT_TRUE(db().ok) << SpecLastError();
    EXPECT_STREQ(SpecLastError(), "");
    // The description fits its field whole (the about box and the timber
    // supply banner show it).
    EXPECT_STREQ(DbfHeader + SPECBASE_DBFHEADER_TEXT, "GROVA sample species database 2026 (synthetic tables)");
}

TEST(SampleDatabase, HoldsTheSpeciesTheEngineNames) {
    ASSERT_TRUE(db().ok);
    for (const char* c : {"FDC", "FDI", "PLI", "HWC", "HWI", "CWC", "CWI", "SW", "DR", "SS", "PW", "PY", "LW", "SE",
                          "BL", "BA", "HM", "AT", "EP"}) {
        EXPECT_TRUE(IsSpeciesPresent(c)) << c;
        EXPECT_STRNE(GetSpeciesName(c), "") << c;
        EXPECT_GE(sp_code2CurveIndex(c, 'P'), 0) << c;
    }
    // "CW" answers through its remap to "CWC "; a code on none of the engine's
    // lists exists too.
    EXPECT_STREQ(speciesReMap("CW  "), "CWC ");
    EXPECT_TRUE(IsSpeciesPresent("YC"));
    EXPECT_GE(sp_code2CurveIndex("YC  ", 'P'), 0);
    // A new species whose alias differs from its table code.
    ASSERT_GE(NumNewSpecies(), 1);
    const char* name = GetNewSpeciesName(0);
    EXPECT_STRNE(GetAliasSpeciesCode(name), GetSpeciesCode(name));
    EXPECT_TRUE(IsSpeciesPresent(GetSpeciesCode(name)));
    EXPECT_GE(sp_code2CurveIndex(GetAliasSpeciesCode(name), 'P'), 0);
    // Regions 0-5 all have species; regeneration sets P only, N only and both.
    for (int r = 0; r <= 5; ++r) {
        int n = 0;
        for (int i = 0; i < GetNumSpecies(); ++i) n += SpeciesInRegion(GetSpeciesCodeN(i), r);
        EXPECT_GT(n, 0) << "region " << r;
    }
    std::set<int> masks;
    for (int i = 0; i < GetNumSpecies(); ++i) masks.insert(GetRegenTypes(GetSpeciesCodeN(i), nullptr));
    EXPECT_EQ(masks, (std::set<int>{1, 2, 3}));
    // Repressed pine needs natural PLI at 13825 trees/ha or more.
    float mx = 0, mn = 0;
    ASSERT_TRUE(GetEstLimits("PLI ", nullptr, 'N', 15, &mx, &mn));
    EXPECT_GE(mx, 13825.0f);
    // Site indices either side of the log-warning thresholds.
    ASSERT_TRUE(GetSiteBounds("HWI ", nullptr, 'P', &mn, &mx));
    EXPECT_LT(mn, 35.0f);
    EXPECT_GT(mx, 35.0f);
    ASSERT_TRUE(GetSiteBounds("PLI ", nullptr, 'P', &mn, &mx));
    EXPECT_LT(mn, 20.0f);
    EXPECT_GT(mx, 20.0f);
}

// The regions follow the programs' geography, where region 5 is the coast
// and 0 to 3 lie in the interior (4, the north-west, has a coastal
// district): a coastal species (by its site-index curve) grows in the
// coast's region and in none of 0 to 3, an interior one in one of 0 to 3.
TEST(SampleDatabase, RegionsFollowTheCoastalSplit) {
    ASSERT_TRUE(db().ok);
    Vexlor_Engine engine(nullptr, nullptr, nullptr, 0);
    for (int i = 0; i < GetNumSpecies(); ++i) {
        const char* code = GetSpeciesCodeN(i);
        const char use = engine.SI_SpecUse(engine.SI_SpecRemap(code, 'C'));
        int interior = 0;
        for (int r = 0; r <= 3; ++r) interior += SpeciesInRegion(code, r);
        if (use == 'C') {
            EXPECT_TRUE(SpeciesInRegion(code, 5)) << code;
            EXPECT_EQ(interior, 0) << code;
        } else if (use == 'I') {
            EXPECT_GT(interior, 0) << code;
        }
    }
    EXPECT_FALSE(SpeciesInRegion("SW", 5)) << "white spruce is no coastal species";
}

// Walks every table of every species and option set.
TEST(SampleDatabase, EveryTableKeepsTheStructuralRules) {
    ASSERT_TRUE(db().ok);
    int tables = 0, withoutCT = 0, withOptions = 0, lowSiOverflow = 0;
    for (int i = 0; i < GetNumSpecies(); ++i) {
        std::string code = GetSpeciesCodeN(i);
        float pctH = onSixList(code) ? 6.0f : 4.0f;
        int mask = GetRegenTypes(code.c_str(), nullptr);
        auto sets = optionSets(code.c_str());
        if (sets.size() > 1) ++withOptions;
        // The common height grid: line index -> height over all no-CT tables, and
        // per CT height over the CT tables.
        std::map<int, float> grid;
        std::map<float, std::map<int, float>> ctGrid;
        std::set<int> lengths;
        for (int r = 0; r < NUM_REGENTYPES; ++r) {
            if (!(mask & regen_types[r].mask)) continue;
            char regen = regen_types[r].code;
            for (const SpeciesOptions& o : sets) {
                float siMin, siMax;
                ASSERT_TRUE(GetSiteBounds(code.c_str(), &o, regen, &siMin, &siMax));
                std::vector<float> sis;
                for (float s = siMin; s <= siMax; s += 1.0f) {
                    float lo, hi;
                    GetSiteRange(code.c_str(), &o, regen, s, &lo, &hi);
                    if (lo == s) sis.push_back(s);
                }
                ASSERT_GE(sis.size(), 2u) << code;
                float ctH[3];
                GetCTHeightLimits(code.c_str(), &o, regen, siMin, ctH);
                bool hasCT = ctH[0] > 0;
                if (!hasCT) ++withoutCT;
                for (float s : sis) {
                    float h2[3];
                    GetCTHeightLimits(code.c_str(), &o, regen, s, h2);
                    EXPECT_EQ(std::memcmp(h2, ctH, sizeof ctH), 0) << "thinning heights depend on the site index";
                    EXPECT_TRUE(ctH[0] <= ctH[1] && ctH[1] <= ctH[2]);
                    float est[SPECBASE_MAX_EST_VALUES];
                    int ne = GetEstValues(code.c_str(), &o, regen, s, est);
                    ASSERT_GE(ne, 2);
                    for (int k = 1; k < ne; ++k) EXPECT_GT(est[k - 1], est[k]) << "highest first";
                    float tmax, tmin;
                    ASSERT_TRUE(GetTrtLimits(code.c_str(), &o, regen, s, est[0], &tmax, &tmin));
                    EXPECT_LT(tmin, tmax);
                    double hmax300 = index_to_height(sp_code2CurveIndex(code.c_str(), regen), 300, 0, s, 0);
                    for (int k = 0; k < ne; ++k) {
                        EXPECT_EQ(est[k], std::floor(est[k]));
                        EXPECT_LE(tmax, est[k]);
                        for (float tt : {0.0f, tmin, tmax}) {
                            Table t;
                            float lo, hi;
                            ASSERT_TRUE(readTable(code.c_str(), &o, regen, s, est[k], tt, 0, 0, t, &lo, &hi));
                            ++tables;
                            std::string what = code + " " + regen + " si " + std::to_string(s) + " E " +
                                               std::to_string(est[k]) + " T " + std::to_string(tt);
                            checkTable(what, t, lo, hi, pctH, 0, tt > 0);
                            int n = lineCount(t);
                            lengths.insert(n);
                            // Every table covers a long rotation on its own site: to
                            // breast-height age 200 at least (a negative age: a height the
                            // site never reaches). The top site index's tables end within
                            // the 300 years the engine covers; poorer sites' tables run
                            // higher for the blends (below).
                            double bhAge = index_to_age(sp_code2CurveIndex(code.c_str(), regen), s, 1, hi, 0);
                            EXPECT_TRUE(bhAge < 0.0 || bhAge >= 200.0)
                                << what << ": ends at " << hi << " m, " << bhAge << " years";
                            if (s == siMax) {
                                EXPECT_LE(hi, hmax300) << what;
                            }
                            for (int l = 0; l < n; ++l) {
                                auto [it, fresh] = grid.emplace(l, t[l][0]);
                                if (!fresh) {
                                    EXPECT_EQ(it->second, t[l][0]) << what << " line " << l;
                                }
                            }
                            if (!hasCT) continue;
                            float cmax, cmin;
                            for (float ch : ctH) {
                                ASSERT_TRUE(GetCTLimits(code.c_str(), &o, regen, s, est[k], tt, ch, &cmax, &cmin));
                                EXPECT_GT(cmin, 0.0f);
                                EXPECT_LT(cmin, cmax);
                                if (hmax300 < ch) ++lowSiOverflow;
                                for (float cc : {cmin, cmax}) {
                                    Table u;
                                    float ulo, uhi;
                                    ASSERT_TRUE(
                                        readTable(code.c_str(), &o, regen, s, est[k], tt, ch, cc, u, &ulo, &uhi));
                                    ++tables;
                                    checkTable(what + " CT " + std::to_string(ch) + "/" + std::to_string(cc), u, ulo,
                                               uhi, pctH, ch, tt > 0);
                                    for (int l = 0; l < lineCount(u); ++l) {
                                        auto [it, fresh] = ctGrid[ch].emplace(l, u[l][0]);
                                        if (!fresh) {
                                            EXPECT_EQ(it->second, u[l][0]) << what << " CT line " << l;
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        EXPECT_GE(lengths.size(), 2u) << code << ": tables of different lengths";
        float mh = MaxHeight(code.c_str(), 'P', 999);
        if (mask & 1) {
            float longest = 0;
            for (auto [l, h] : grid) longest = std::max(longest, h);
            for (auto& [ch, g] : ctGrid)
                for (auto [l, h] : g) longest = std::max(longest, h);
            EXPECT_EQ(mh, longest) << code;
        }
    }
    EXPECT_GT(tables, 1000);
    EXPECT_GE(withoutCT, 1);
    EXPECT_GE(withOptions, 1);
    EXPECT_GE(lowSiOverflow, 1) << "a low site index that never reaches a thinning height";
}

// The engine blends the tables of the two grid site indices around a stand's
// site index line by line and keeps only the lines both have, up to the lower
// of their upper limits. For every bracket, density, treatment and option the
// shorter table must still reach the height that a stand in the bracket grows
// to in 150 years. A height is reached the sooner, the better the site, so the
// bracket's upper site index is the hardest case (a stand just below it blends
// the two tables).
TEST(SampleDatabase, SiteIndexBlendsCoverALongRotation) {
    ASSERT_TRUE(db().ok);
    constexpr double kMinAge = 150.0;  // total age
    int brackets = 0;
    for (int i = 0; i < GetNumSpecies(); ++i) {
        std::string code = GetSpeciesCodeN(i);
        const char* c = code.c_str();
        int mask = GetRegenTypes(c, nullptr);
        for (int r = 0; r < NUM_REGENTYPES; ++r) {
            if (!(mask & regen_types[r].mask)) continue;
            char regen = regen_types[r].code;
            int curve = sp_code2CurveIndex(c, regen);
            for (const SpeciesOptions& o : optionSets(c)) {
                float siMin, siMax;
                ASSERT_TRUE(GetSiteBounds(c, &o, regen, &siMin, &siMax));
                for (float si = siMin + 0.5f; si < siMax; si += 1.0f) {
                    float lo, hi;
                    GetSiteRange(c, &o, regen, si, &lo, &hi);
                    ASSERT_LT(lo, si) << code;
                    ASSERT_GT(hi, si) << code;
                    if (si + 1.0f < hi) continue;  // one stand per bracket, just below its top
                    ++brackets;
                    float ctH[3];
                    GetCTHeightLimits(c, &o, regen, lo, ctH);
                    float est[SPECBASE_MAX_EST_VALUES];
                    int ne = GetEstValues(c, &o, regen, lo, est);
                    ASSERT_GE(ne, 2);
                    for (int k = 0; k < ne; ++k) {
                        float tmax, tmin;
                        ASSERT_TRUE(GetTrtLimits(c, &o, regen, lo, est[k], &tmax, &tmin));
                        for (float tt : {0.0f, tmin, tmax}) {
                            // (CT height, CT level) pairs: none, and both levels at each height.
                            std::vector<std::pair<float, float>> cts{{0.0f, 0.0f}};
                            for (float ch : ctH) {
                                float cmax = 0, cmin = 0;
                                if (ch > 0 && GetCTLimits(c, &o, regen, lo, est[k], tt, ch, &cmax, &cmin)) {
                                    cts.push_back({ch, cmin});
                                    cts.push_back({ch, cmax});
                                }
                            }
                            for (auto [ch, cc] : cts) {
                                Table a, b;
                                float alo, ahi, blo, bhi;
                                ASSERT_TRUE(readTable(c, &o, regen, lo, est[k], tt, ch, cc, a, &alo, &ahi));
                                ASSERT_TRUE(readTable(c, &o, regen, hi, est[k], tt, ch, cc, b, &blo, &bhi));
                                float reach = std::min({ahi, bhi, a[lineCount(a) - 1][0], b[lineCount(b) - 1][0]});
                                double age = index_to_age(curve, hi, 0, reach, 0);  // negative: never reached
                                EXPECT_TRUE(age < 0.0 || age >= kMinAge)
                                    << code << " " << regen << " " << lo << "-" << hi << " E " << est[k] << " T " << tt
                                    << " CT " << ch << "/" << cc << ": the blend ends at " << reach << " m, " << age
                                    << " years on site index " << hi;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(brackets, 20);
}

// Mean annual increment of the merchantable volume over total age.
struct Culmination {
    double age = 0, mai = 0;
};

Culmination culmination(const char* code, float si, float est) {
    Table t;
    float lo, hi;
    EXPECT_TRUE(readTable(code, nullptr, 'P', si, est, 0, 0, 0, t, &lo, &hi));
    int curve = sp_code2CurveIndex(code, 'P');
    Culmination best;
    for (int l = 0; l < lineCount(t); ++l) {
        double age = index_to_age(curve, si, 0, t[l][0], 0);
        double mai = t[l][4] / age;
        if (mai > best.mai) best = {age, mai};
    }
    return best;
}

TEST(SampleDatabase, CoastalDouglasFirIsPlausible) {
    ASSERT_TRUE(db().ok);
    Culmination good = culmination("FDC ", 30, 1200);
    EXPECT_GE(good.age, 50.0);
    EXPECT_LE(good.age, 80.0);
    EXPECT_GE(good.mai, 10.0);
    EXPECT_LE(good.mai, 15.0);
    Culmination poor = culmination("FDC ", 20, 1200);
    EXPECT_GT(poor.age, good.age);
    EXPECT_LT(poor.mai, good.mai);
}

}  // namespace
