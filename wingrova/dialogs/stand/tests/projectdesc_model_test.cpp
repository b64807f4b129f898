/*
 * Tests the geography model: whether a cost still counts as its default, which biogeoclimatic zone
 * a location gets, and how economics are derived again after a move. The re-derivation tests
 * follow the order the model needs: RememberGeography snapshots which economic values are still
 * defaults for a geography, then RederiveEconomics takes that snapshot and a new geography,
 * replaces only those defaults and keeps values the user set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "economics.h"
#include "projectdesc_model.h"
#include "stand_economics.h"

namespace {

TEST(ProjectGeography, StillDefaultComparesPerAcreWholeNumbers) {
    // Per acre: 500 -> 202.35 (202), 501 -> 202.75 (203), 499 -> 201.94
    // (202), 510 -> 206.39 (206).
    const struct {
        float cost, def;
        bool same;
    } cases[] = {{500, 500, true}, {501, 500, false}, {499, 500, true}, {510, 500, false}, {0, 0, true}};
    for (const auto& c : cases) EXPECT_EQ(StillDefaultCost(c.cost, c.def), c.same) << c.cost;
}

TEST(ProjectGeography, ZoneFollowsOnlyTheDefault) {
    // Region 0 district 0 defaults to SBPS (11), district 1 to ICH (6).
    EXPECT_EQ(DefaultZone(0, 0), 11);
    EXPECT_EQ(DefaultZone(0, 1), 6);
    // Zone 11 is the default of region 0 district 0, so moving to district 1 takes that district's
    // default, 6.
    EXPECT_EQ(ZoneAfterMove(11, 0, 0, 0, 1), 6);
    EXPECT_EQ(ZoneAfterMove(7, 0, 0, 0, 1), 7) << "a zone chosen by hand stays";
    EXPECT_EQ(ZoneAfterMove(11, 0, 0, 5, 0), 4) << "the coast: CWH";
    EXPECT_EQ(DistrictCount(4), 7);
    // Region 6 has no districts, which bounds the loop below to regions 0 to 5.
    EXPECT_EQ(DistrictCount(6), 0);
    // Each district's default zone must be in its region's list, so switching to the regional list
    // never loses a default.
    for (int r = 0; r < 6; ++r)
        for (int d = 0; d < DistrictCount(r); ++d) {
            const auto& zones = RegionalZones(r);
            EXPECT_NE(std::find(zones.begin(), zones.end(), DefaultZone(r, d)), zones.end())
                << "the regional list holds the default of region " << r << " district " << d;
        }
}

// Builds a one-species record (FDI at 100 %, 1500 stems) at region 0 district 0, zone 11, with
// every economic value at its default.
class RederiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<Document_Output_Tables>();
        InRcd& in = rec->input;
        in.num_species = 1;
        std::memcpy(in.species[0].code, "FDI", 3);
        std::memcpy(in.species[0].SCd, "FDI", 3);
        in.species[0].comp = 100;
        in.Est = 1500;
        in.geo = SiteGeography{0, 0, 11, 10.0f};
        SetEconomicDefaults(&in.econ, &in.geo, rec.get());
    }
    std::unique_ptr<Document_Output_Tables> rec;
};

TEST_F(RederiveTest, NothingChangesWithTheSameGeography) {
    EconomicSpecs es = rec->input.econ;
    const GeographyAtSetup before = RememberGeography(es, rec->input.geo);
    RederiveEconomics(*rec, es, before, rec->input.geo);
    EXPECT_EQ(std::memcmp(&es, &rec->input.econ, sizeof es), 0);
}

TEST_F(RederiveTest, DefaultsFollowTheLocationAndOwnValuesStay) {
    EconomicSpecs es = rec->input.econ;
    // Moving other_cost 40 off its default makes it the user's value, which must survive the move.
    es.other_cost = es.other_cost + 40;  // the user's own
    const float ownOther = es.other_cost;
    const GeographyAtSetup before = RememberGeography(es, rec->input.geo);
    EXPECT_TRUE(before.truckWasDefault[0]);
    SiteGeography coast{5, 2, 4, 30.0f};
    RederiveEconomics(*rec, es, before, coast);
    EXPECT_FLOAT_EQ(es.devel_cost, ECON_def_devel_cost[5][2]);
    EXPECT_FLOAT_EQ(es.prep_cost, ECON_def_prep_cost[5][2]);
    EXPECT_FLOAT_EQ(es.survey_cost, ECON_def_survey_costs[5]);
    EXPECT_FLOAT_EQ(es.other_cost, ownOther);
    EXPECT_EQ(es.hcost_method, 0) << "interior haul becomes coastal";
    EXPECT_FLOAT_EQ(es.t2t_coefs[0][0], RegionalTruckConstant(&coast, 0));
    EXPECT_FLOAT_EQ(es.tb_cost, RegionalCoastalHaulTow(&coast));
    EXPECT_EQ(es.use_lumber, 0) << "a coastal stand is valued as logs";
    // Back inland (region 0) the stand is valued as lumber again.
    const GeographyAtSetup atCoast = RememberGeography(es, coast);
    RederiveEconomics(*rec, es, atCoast, SiteGeography{0, 1, 6, 30.0f});
    EXPECT_EQ(es.use_lumber, 1);
    EXPECT_EQ(es.hcost_method, 1);
}

}  // namespace
