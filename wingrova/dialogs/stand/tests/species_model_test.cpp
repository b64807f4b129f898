#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>

#include "aktext.h"
#include "economics.h"
#include "sample_stand.h"
#include "species_model.h"
#include "standsim_adjust.h"
#include "unaligned.h"

namespace {

// Scripted answers of the species steps: each sub-dialog answers from a
// queue (OK when it is empty) and may change the species first.
struct Script : SpeciesSteps {
    std::function<void(SPECIES_DESC&)> choose;
    std::function<void(SPECIES_DESC&)> composition;
    std::function<void(SPECIES_DESC&)> siteIndex;  // what the site-index dialog's OK sets
    std::deque<bool> optionAnswers, siAnswers, compAnswers, messageAnswers;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    int siCalls = 0;
    float lastStock = -1;
    bool lastProposed = false;  // the site index handed over was proposed, not stored

    static bool Next(std::deque<bool>& q) {
        if (q.empty()) return true;
        const bool a = q.front();
        q.pop_front();
        return a;
    }
    bool ChooseSpecies(SPECIES_DESC& t) override {
        if (!choose) return false;
        choose(t);
        return true;
    }
    bool Options(SPECIES_DESC&) override { return Next(optionAnswers); }
    bool SiteIndex(SPECIES_DESC& sp, bool, float stock, bool proposed) override {
        ++siCalls;
        lastStock = stock;
        lastProposed = proposed;
        if (siteIndex) siteIndex(sp);
        return Next(siAnswers);
    }
    bool Composition(SPECIES_DESC& sp) override {
        if (composition) composition(sp);
        return Next(compAnswers);
    }
    bool Message(const std::string& text, const std::string& caption, Kind, bool) override {
        messages.push_back(text);
        captions.push_back(caption);
        return Next(messageAnswers);
    }
};

void Name(SPECIES_DESC& sp, const char* code, const char* name) {
    std::memset(sp.code, 0, sizeof sp.code);
    std::memset(sp.SCd, 0, sizeof sp.SCd);
    std::memcpy(sp.code, code, std::strlen(code));
    std::memcpy(sp.SCd, code, std::strlen(code));
    std::memset(sp.Identity, 0, sizeof sp.Identity);
    std::memcpy(sp.Identity, name, std::strlen(name));
}

class SpeciesModelTest : public dialogs_testing::SampleStand {
protected:
    // Adds `code` with composition `comp` through the steps.
    SpeciesListModel::AddResult AddSpecies(SpeciesListModel& m, const char* code, float comp, Script& s) {
        s.choose = [code](SPECIES_DESC& t) { Name(t, code, code); };
        s.composition = [comp](SPECIES_DESC& sp) { sp.comp = comp; };
        return m.Add(s);
    }
};

TEST(SpeciesCells, TextsFollowTheSpecies) {
    SPECIES_DESC sp{};
    sp.regen = 'P';
    sp.stock_height = 0.13f;
    EXPECT_EQ(StockHeightCell(sp, true), "13");
    EXPECT_EQ(StockHeightCell(sp, false), "5");  // 13 x 0.3937 = 5.1
    sp.gw_gain = 4.25f;
    EXPECT_EQ(GeneticWorthCell(sp), "None") << "no flag";
    sp.gw_flag = 1;
    EXPECT_EQ(GeneticWorthCell(sp), " 4.2");
    sp.regen = 'N';
    EXPECT_EQ(StockHeightCell(sp, true), "N/A");
    EXPECT_EQ(GeneticWorthCell(sp), "N/A");
    EXPECT_EQ(records::ValueOf(sp.gw_flag), 0) << "writing N/A clears the flag";
    EXPECT_EQ(FertilizerCell(sp, 0), "None");
    sp.velmora_fert = 1;
    EXPECT_EQ(FertilizerCell(sp, 1), "VlM");
    sp.velmora_fert = 0;
    EXPECT_EQ(FertilizerCell(sp, 1), "User");
    // OAFs: only a visible agent with an intensity counts.
    EXPECT_EQ(OafCell(sp), "No");
    sp.custom_oaf = 1;
    sp.num_oaf = 2;
    sp.spec_oaf_agent[0].flags = OAF_HIDDEN | 2;
    EXPECT_EQ(OafCell(sp), "No");
    sp.spec_oaf_agent[1].flags = 1;
    EXPECT_EQ(OafCell(sp), "Yes");
}

TEST(SpeciesCells, CurveRegionAndHardwoodTests) {
    const struct {
        const char* code;
        char region;
        bool hardwood;
    } cases[] = {{"FDC", 'C', false}, {"fdc", 'C', false}, {"FDI", 'I', false}, {"HWC", 'C', false},
                 {"HWI", 'I', false}, {"SS", 'C', false},  {"SW", 'I', false},  {"DR", 'C', true},
                 {"dr", 'C', false},  {"AT", 'I', true},   {"EP", 'I', true},   {"PLI", 'I', false}};
    for (const auto& c : cases) {
        char code[5] = {};
        std::memcpy(code, c.code, std::strlen(c.code));
        EXPECT_EQ(SiteCurveRegion(code), c.region) << c.code;
        EXPECT_EQ(IsHardwoodCode(code), c.hardwood) << c.code;
    }
}

TEST(SpeciesCells, StockHeightRoundTrip) {
    EXPECT_NEAR(StockHeightStored(10, false), 0.254f, 1e-4);  // 10 in
    EXPECT_NEAR(StockHeightStored(13, true), 0.13f, 1e-6);
    EXPECT_NEAR(StockHeightShown(0.13f, false), 5.118, 1e-3);
}

TEST_F(SpeciesModelTest, AddsASecondSpeciesWithItsDefaults) {
    rec->input.delay = 1;
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_EQ(AddSpecies(m, "SW", 40, s), SpeciesListModel::AddResult::Added);
    ASSERT_EQ(m.count(), 2);
    EXPECT_EQ(m.selection(), 1);
    const SPECIES_DESC& sw = m.species(1);
    EXPECT_FLOAT_EQ(sw.comp, 40);
    EXPECT_FLOAT_EQ(m.species(0).comp, 60) << "species 0 gives up the share";
    EXPECT_EQ(sw.regen, 'P');
    EXPECT_FLOAT_EQ(sw.regen_delay, 1);
    EXPECT_FLOAT_EQ(sw.si_age, 50);
    EXPECT_EQ(records::ValueOf(sw.velmora_fert), 1);
    EXPECT_EQ(records::ValueOf(sw.version), GetSpeciesVersion("SW"));
    EXPECT_FLOAT_EQ(sw.stock_height, GetDefaultStockHeight("SW"));
    EXPECT_FLOAT_EQ(s.lastStock, GetDefaultStockHeight("SW")) << "the site-index step sees the new species' stock";
    EXPECT_TRUE(s.lastProposed) << "the new species' site index is proposed, not stored";
    float coef[4];
    getsnagcoefs("SW", coef);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(m.snag(1)[k], coef[k]);
    // Site index: the reference's converted (no conversion: unchanged).
    bool exists = false;
    const float conv = m.Convert(m.species(0), sw, &exists);
    EXPECT_FLOAT_EQ(sw.site_index, conv);
    EXPECT_EQ(records::ValueOf(sw.si_ref_status), exists ? 1 : 2);
}

TEST_F(SpeciesModelTest, TheNinthSpeciesIsRefused) {
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    const char* codes[] = {"SW", "BL", "HWI", "LW", "PW", "PY", "CWI"};
    for (const char* c : codes) ASSERT_EQ(AddSpecies(m, c, 1, s), SpeciesListModel::AddResult::Added) << c;
    ASSERT_EQ(m.count(), 8);
    EXPECT_EQ(AddSpecies(m, "SE", 1, s), SpeciesListModel::AddResult::Full);
    EXPECT_EQ(s.messages.back(), "No more species can be added.  Maximum number of species is 8.");
    EXPECT_EQ(s.captions.back(), "GROVA Error");
}

TEST_F(SpeciesModelTest, ARegenerationSwitchIsUndoneWhenTheAdditionIsAbandoned) {
    Make("FDI", 'N', 20, 3000);
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    // FDC is planted only: switching to planted is asked, accepted, then
    // the composition step is cancelled.
    s.compAnswers = {false};
    EXPECT_EQ(AddSpecies(m, "FDC", 30, s), SpeciesListModel::AddResult::Abandoned);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0],
              "This species does not have the current regeneration type.\n  To add this species, GROVA will have "
              "to switch to P:Planted.");
    EXPECT_EQ(m.count(), 1);
    EXPECT_EQ(m.regenType(), 'N');
    EXPECT_EQ(m.species(0).regen, 'N');
    EXPECT_EQ(m.selection(), 0);
    // A species with no shared type at all is refused.
    Make("FDC", 'P', 30, 1500);
    SpeciesListModel p(*rec);
    p.Setup();
    Script t;
    EXPECT_EQ(AddSpecies(p, "AT", 30, t), SpeciesListModel::AddResult::Abandoned);
    EXPECT_EQ(t.messages.back(),
              "GROVA cannot add this species because it is not valid with the current regeneration type.");
    EXPECT_EQ(t.captions.back(), "GROVA Warning");
}

TEST_F(SpeciesModelTest, DeleteKeepsTheReferenceAndRestoresComposition) {
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_EQ(AddSpecies(m, "SW", 30, s), SpeciesListModel::AddResult::Added);
    ASSERT_EQ(AddSpecies(m, "BL", 20, s), SpeciesListModel::AddResult::Added);
    // FDC 50, SW 30, BL 20; BL becomes the reference.
    m.Select(2);
    m.MakeReference();
    EXPECT_EQ(m.reference(), 2);
    EXPECT_EQ(records::ValueOf(m.species(2).si_ref_status), 0);
    // Deleting a species before the reference keeps the same species.
    m.Select(1);
    m.Delete();
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(m.reference(), 1);
    EXPECT_EQ(FieldString(m.species(1).code), "BL");
    EXPECT_FLOAT_EQ(m.species(0).comp, 80) << "50 + 30";
    // Deleting the reference makes species 0 the reference; alone: 100 %.
    m.Select(1);
    m.Delete();
    EXPECT_EQ(m.reference(), 0);
    EXPECT_FLOAT_EQ(m.species(0).comp, 100);
    EXPECT_EQ(records::ValueOf(m.species(0).si_ref_status), 0);
}

TEST_F(SpeciesModelTest, DeletingDownToARepressedPineRestoresItsPotential) {
    Make("PLI", 'N', 20, 14000);
    rec->input.species[0].Potential_TopHt = 20;
    rec->input.species[0].Actual_TopHt = 15;
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_EQ(AddSpecies(m, "SW", 30, s), SpeciesListModel::AddResult::Added);
    EXPECT_FLOAT_EQ(m.species(0).site_index, 20) << "a second species resets the pine to its potential";
    m.species(0).site_index = 17;
    m.Select(1);
    m.Delete();
    EXPECT_FLOAT_EQ(m.species(0).site_index, 20);
    EXPECT_FLOAT_EQ(m.species(0).Actual_TopHt, CalcRelativeSI(14000) * 20);
}

TEST_F(SpeciesModelTest, RebalancingAndTheCompositionChecks) {
    struct Case {
        float comps[3];
        int n, sel;
        float after[3];
    };
    const Case cases[] = {
        {{50, 70, 0}, 2, 1, {30, 70, 0}},             // species 0 takes up the surplus
        {{70, 50, 0}, 2, 0, {70, 30, 0}},             // row 0 of two: species 1 does
        {{60, 30, 30}, 3, 0, {60, 30, 30}},           // row 0 of three: nothing
        {{10, 60, 60}, 3, 2, {10, 60, 60}},           // species 0 would fall below 0
        {{40.7f, 30.9f, 20}, 3, 2, {50, 30.9f, 20}},  // 40 + 30 + 20: int(40.7 + 10)
    };
    for (const Case& c : cases) {
        Make("FDC", 'P', 30, 1500);
        SpeciesListModel m(*rec);
        m.Setup();
        Script s;
        for (int i = 1; i < c.n; ++i)
            ASSERT_EQ(AddSpecies(m, i == 1 ? "SW" : "BL", 1, s), SpeciesListModel::AddResult::Added);
        for (int i = 0; i < c.n; ++i) m.species(i).comp = c.comps[i];
        m.Select(c.sel);
        m.Rebalance();
        for (int i = 0; i < c.n; ++i) EXPECT_FLOAT_EQ(m.species(i).comp, c.after[i]) << c.comps[0] << " row " << i;
    }
    // 33.6 x 3 counts as 99.
    SpeciesListModel m(*rec);
    Script s;
    ASSERT_EQ(AddSpecies(m, "SW", 1, s), SpeciesListModel::AddResult::Added);
    ASSERT_EQ(AddSpecies(m, "BL", 1, s), SpeciesListModel::AddResult::Added);
    for (int i = 0; i < 3; ++i) m.species(i).comp = 33.6f;
    EXPECT_FALSE(m.Validate(s));
    EXPECT_EQ(s.messages.back(), "Species composition must total 100%.");
    // A zero share warns and goes on.
    m.species(0).comp = 67.0f;
    m.species(1).comp = 33.6f;
    m.species(2).comp = 0.5f;
    EXPECT_TRUE(m.Validate(s));
    EXPECT_EQ(s.captions.back(), "GROVA Warning");
    EXPECT_EQ(s.messages.back(),
              "One or more of the species in your list have a composition of 0%.  They will have no impact on any "
              "tables that are generated.");
}

TEST_F(SpeciesModelTest, HardwoodAndSoftwoodDoNotMix) {
    Make("DR", 'N', 25, 3000);
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_EQ(AddSpecies(m, "SW", 40, s), SpeciesListModel::AddResult::Added);
    EXPECT_FALSE(m.Validate(s));
    EXPECT_EQ(s.messages.back(), "You cannot mix hardwood and softwood species in a multiple-species stand.");
}

TEST_F(SpeciesModelTest, CommitWritesTheSpeciesAndPublishesThem) {
    rec->input.report_type = 2;
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_EQ(AddSpecies(m, "SW", 40, s), SpeciesListModel::AddResult::Added);
    const SPECIES_DESC before = rec->input.species[0];
    ASSERT_TRUE(m.Validate(s));
    m.Commit(*rec, s);
    const InRcd& in = rec->input;
    EXPECT_EQ(records::ValueOf(in.num_species), 2);
    EXPECT_EQ(records::ValueOf(in.econ_num_species), 1);
    EXPECT_EQ(std::memcmp(&in.econ_species[0], &before, sizeof before), 0);
    EXPECT_EQ(FieldString(in.species[1].code), "SW");
    EXPECT_FLOAT_EQ(in.species[0].comp, 60);
    EXPECT_EQ(records::ValueOf(in.report_type), 1);
    EXPECT_EQ(s.messages.back(), "GROVA is changing from height-based to age-based tables due to multiple species.");
    EXPECT_EQ(s.captions.back(), "GROVA Information");
    EXPECT_EQ(ECON_numspec, 2);
    EXPECT_EQ(std::string(ECON_species_comp[1].code, 2), "SW");
    float comp = 0;
    std::memcpy(&comp, reinterpret_cast<const char*>(&ECON_species_comp[1]) + 5, 4);
    EXPECT_FLOAT_EQ(comp, 40);
    // Back to one species: the economics copy keeps both earlier species.
    SpeciesListModel one(*rec);
    one.Setup();
    one.Select(1);
    one.Delete();
    one.Commit(*rec, s);
    EXPECT_EQ(records::ValueOf(rec->input.num_species), 1);
    EXPECT_EQ(records::ValueOf(rec->input.econ_num_species), 2);
    EXPECT_EQ(FieldString(rec->input.econ_species[1].code), "SW");
}

// OK with the list as it was: the economics copy (which holds the list,
// with fields of its own time: a reference status of -1, no delay) keeps
// every byte, and so does the rest of the record.
TEST_F(SpeciesModelTest, CommitWithNoChangeKeepsTheEconomicsCopy) {
    InRcd& in = rec->input;
    in.econ_num_species = in.num_species;
    in.econ_species[0] = in.species[0];
    in.econ_species[0].si_ref_status = -1;
    in.econ_species[0].regen_delay = 0.0f;
    in.species[0].si_ref_status = 0;
    in.species[0].regen_delay = 12.0f;
    const InRcd before = in;
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_TRUE(m.Validate(s));
    m.Commit(*rec, s);
    EXPECT_EQ(records::ValueOf(in.econ_species[0].si_ref_status), -1);
    EXPECT_EQ(in.econ_species[0].regen_delay, 0.0f);
    EXPECT_EQ(std::memcmp(&in.econ_species, &before.econ_species, sizeof before.econ_species), 0);
    EXPECT_EQ(records::ValueOf(in.econ_num_species), records::ValueOf(before.econ_num_species));
    EXPECT_EQ(std::memcmp(&in.species, &before.species, sizeof before.species), 0);
}

// Douglas-fir thinned to 450 trees/ha at 16 m: a second species takes the
// thinning away (the engine models it for one species only), and the user
// is told which thinning went, in the units shown.
TEST_F(SpeciesModelTest, ASecondSpeciesTakesTheCommercialThinningAwayWithAWarning) {
    struct Case {
        bool metric;
        const char* text;
    };
    const Case cases[] = {
        {true,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 16m to 450 "
         "trees/ha has been removed from this stand."},
        // 16 m x 3.28 = 52.48 ft, said to a tenth as the description says
        // it; 450 / 2.471 = 182.1 trees/a.
        {false,
         "GROVA models commercial thinning for stands of one species only.  The commercial thinning @ 52.5ft to 182 "
         "trees/a has been removed from this stand."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metric);
        Make("FDC", 'P', 30, 1200);
        Metric = c.metric ? 1 : 0;
        InRcd& in = rec->input;
        in.Trt = 800;
        in.CTrt = 450;
        in.CTHt = 16;
        SpeciesListModel m(*rec);
        m.Setup();
        Script s;
        ASSERT_EQ(AddSpecies(m, "HWC", 30, s), SpeciesListModel::AddResult::Added);
        ASSERT_TRUE(m.Validate(s));
        s.messages.clear();
        s.captions.clear();
        m.Commit(*rec, s);
        EXPECT_EQ(records::ValueOf(in.CTrt), 0.0f);
        EXPECT_EQ(records::ValueOf(in.CTHt), 0.0f);
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0], c.text);
        EXPECT_EQ(s.captions[0], "GROVA Warning");
    }
    // A one-species stand keeps its thinning and hears nothing of it.
    Metric = 1;
    Make("FDC", 'P', 30, 1200);
    InRcd& in = rec->input;
    in.Trt = 800;
    in.CTrt = 450;
    in.CTHt = 16;
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    m.Commit(*rec, s);
    EXPECT_GT(records::ValueOf(in.CTrt), 0.0f);
    EXPECT_TRUE(s.messages.empty());
}

// File > New's Lodgepole Pine as the reference at 0 %, Interior
// Douglas-fir typed at SI 20 (60 %) and Paper Birch at SI 18 (40 %), each
// typed over its conversion (the site-index dialog then ticks Override).
// Deleting the pine makes the Douglas-fir the reference: the birch keeps
// its 18.00 as the user's override, and nothing is said. With Override
// unticked the birch takes the Douglas-fir's figure, and the text says
// which figure replaced 18.00.
TEST_F(SpeciesModelTest, TheReferenceDeletedUnderATypedSiteIndex) {
    for (bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "Override ticked" : "Override unticked");
        Make("PLI", 'N', 20, 1500);
        SpeciesListModel m(*rec);
        m.Setup();
        Script s;
        float typed = 0;
        s.siteIndex = [&](SPECIES_DESC& sp) {
            sp.site_index = sp.Actual_TopHt = sp.Potential_TopHt = typed;
            sp.si_override = 1;  // moving the slider ticks it
        };
        typed = 20;
        ASSERT_EQ(AddSpecies(m, "FDI", 60, s), SpeciesListModel::AddResult::Added);
        typed = 18;
        ASSERT_EQ(AddSpecies(m, "EP", 40, s), SpeciesListModel::AddResult::Added);
        ASSERT_EQ(m.count(), 3);
        EXPECT_FLOAT_EQ(m.species(0).comp, 0);
        SPECIES_DESC& birch = m.species(2);
        ASSERT_EQ(records::ValueOf(birch.si_ref_status), 3);
        EXPECT_EQ(records::ValueOf(birch.si_override), 1) << "the status worked out keeps a ticked Override";
        if (!ticked) birch.si_override = 0;
        m.Select(0);
        const std::string told = m.Delete();
        ASSERT_EQ(m.count(), 2);
        ASSERT_EQ(FieldString(m.species(0).code), "FDI");
        EXPECT_EQ(m.reference(), 0);
        const SPECIES_DESC& ep = m.species(1);
        bool exists = false;
        const float converted = m.ConvertFromReference(1, &exists);
        if (ticked) {
            EXPECT_EQ(+ep.site_index, 18.0f);
            EXPECT_EQ(records::ValueOf(ep.si_ref_status), 3);
            EXPECT_STREQ(SiteIndexStatusText(ep.si_ref_status), "user override");
            EXPECT_EQ(records::ValueOf(ep.si_override), 1);
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(+ep.site_index, converted);
            EXPECT_EQ(told, appkit::cfmt("The site index of these species now follows the reference species, "
                                         "FDI:\nEP: 18.00 m is now %.2f m",
                                         static_cast<double>(converted)));
        }
    }
}

// Planted Douglas-fir at SI 30 is the reference; spruce is typed at 18 over
// its conversion and hemlock keeps the figure worked from the fir. Making
// the spruce the reference replaces the fir's own 30.00 by the figure
// worked from the spruce, and the text says so; the hemlock's figure is
// worked again from the new reference without a word.
TEST_F(SpeciesModelTest, ANewReferenceTellsTheOldReferencesReplacedSiteIndex) {
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    float typed = 0;
    s.siteIndex = [&](SPECIES_DESC& sp) {
        if (typed > 0) sp.site_index = sp.Actual_TopHt = sp.Potential_TopHt = typed;
    };
    typed = 18;
    ASSERT_EQ(AddSpecies(m, "SW", 30, s), SpeciesListModel::AddResult::Added);
    typed = 0;
    ASSERT_EQ(AddSpecies(m, "HWC", 20, s), SpeciesListModel::AddResult::Added);
    ASSERT_EQ(m.count(), 3);
    ASSERT_EQ(m.reference(), 0);
    ASSERT_EQ(records::ValueOf(m.species(0).si_ref_status), 0);
    ASSERT_EQ(records::ValueOf(m.species(1).si_ref_status), 3);
    ASSERT_NE(records::ValueOf(m.species(2).si_ref_status), 3);
    ASSERT_EQ(+m.species(1).site_index, 18.0f);
    const float hemlockBefore = m.species(2).site_index;

    m.Select(1);
    const std::string told = m.MakeReference();
    EXPECT_EQ(m.reference(), 1);
    const float fir = m.ConvertFromReference(0);
    const float hemlock = m.ConvertFromReference(2);
    ASSERT_GT(std::fabs(fir - 30.0f), 0.01f);
    ASSERT_GT(std::fabs(hemlock - hemlockBefore), 0.01f) << "the hemlock's figure changes too, unsaid";
    EXPECT_FLOAT_EQ(m.species(0).site_index, fir);
    EXPECT_FLOAT_EQ(m.species(2).site_index, hemlock);
    EXPECT_EQ(told, appkit::cfmt("The site index of these species now follows the reference species, "
                                 "SW:\nFDC: 30.00 m is now %.2f m",
                                 static_cast<double>(fir)));
}
// Planted Douglas-fir thins at the database's 16, 21 and 26 m. OK brings a
// thinning height that is none of them (a default stand's) to the lowest,
// and says so with both heights; a database height stays, unsaid.
TEST_F(SpeciesModelTest, OkSaysWhichThinningHeightReplacedOneOffTheDatabaseHeights) {
    const struct {
        float stored, used;
        const char* note;  // "" when none
    } cases[] = {
        {21, 21, ""},
        {23, 16,
         "Commercial thinning height of 23.0m is not one of the database's thinning heights; the lowest of them, "
         "16.0m, is used."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Make("FDC", 'P', 30, 1200);
        InRcd& in = rec->input;
        in.CTrt = 450;
        in.CTHt = c.stored;
        SpeciesListModel m(*rec);
        m.Setup();
        Script s;
        m.Commit(*rec, s);
        EXPECT_EQ(in.CTHt, c.used);
        EXPECT_EQ(records::ValueOf(in.CTrt), 450.0f);
        if (*c.note == 0) {
            EXPECT_TRUE(s.messages.empty());
            continue;
        }
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0], c.note);
        EXPECT_EQ(s.captions[0], "GROVA Warning");
    }
}

TEST_F(SpeciesModelTest, StatusesFollowTheReference) {
    SpeciesListModel m(*rec);
    m.Setup();
    Script s;
    ASSERT_EQ(AddSpecies(m, "HWC", 40, s), SpeciesListModel::AddResult::Added);
    EXPECT_EQ(records::ValueOf(m.species(0).si_ref_status), 0);
    const int status = m.species(1).si_ref_status;
    EXPECT_TRUE(status == 1 || status == 2);
    m.species(1).site_index += 3;
    m.ComputeStatus(1);
    EXPECT_EQ(records::ValueOf(m.species(1).si_ref_status), 3);
    EXPECT_STREQ(SiteIndexStatusText(3), "user override");
    // A spread over 7 m shows the warning.
    EXPECT_FALSE(m.SpreadTooLarge());
    m.species(1).site_index = m.species(0).site_index - 7.5f;
    EXPECT_TRUE(m.SpreadTooLarge());
}

}  // namespace
