// The agent record's operations and the built-in agent lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "standsim_adjust.h"

namespace {

// Steps are stored in the order given, unsorted, so tests can check that Factor sorts them.
void SetSteps(Oaf& a, std::initializer_list<OafResponse> steps) {
    a.numEntries = 0;
    int i = 0;
    for (const OafResponse& s : steps) a.entries[i++] = s;
    a.numEntries = static_cast<uint16_t>(i);
}

// The tests expect Factor to interpolate from an implied step (0, 1). Past the last step it holds
// the last factor. The call also sorts the stored steps in place.
TEST(OafTest, FactorInterpolatesHoldsAndSortsInPlace) {
    Oaf a;
    SetSteps(a, {{50, {0.9f, 0.8f, 0.7f}}, {20, {0.95f, 0.94f, 0.93f}}});
    EXPECT_FLOAT_EQ(a.Factor(10, 0), 0.975f);  // halfway from (0, 1) to (20, 0.95)
    const float x0 = a.entries[0].x;           // sorted by the call
    EXPECT_EQ(+x0, 20.0f);
    EXPECT_FLOAT_EQ(a.Factor(20, 1), 0.94f);
    // 35 lies halfway between the steps at 20 and 50, here in factor column 2.
    EXPECT_FLOAT_EQ(a.Factor(35, 2), 0.93f + 0.5f * (0.7f - 0.93f));
    EXPECT_FLOAT_EQ(a.Factor(500, 0), 0.9f);  // held past the last step

    Oaf at0;
    SetSteps(at0, {{0, {0.85f, 0.85f, 0.85f}}});
    EXPECT_FLOAT_EQ(at0.Factor(0, 0), 0.85f);

    Oaf none;
    // An agent without steps gives exactly 1.
    EXPECT_EQ(none.Factor(40, 1), 1.0f);

    // A stored step count above 5 reads five steps only.
    Oaf bad;
    SetSteps(bad, {{10, {0.5f, 0.5f, 0.5f}}});
    bad.numEntries = 900;
    EXPECT_EQ(bad.NumEntries(), 5);
    EXPECT_TRUE(std::isfinite(bad.Factor(1000, 0)));
}

// Child slots hold offsets from the parent's place in the list. ChildAt counts only non-zero
// slots.
TEST(OafTest, ChildLinksAndTheirLimits) {
    auto list = std::make_unique<Oaf[]>(200);
    Oaf& p = list[10];
    EXPECT_EQ(p.MakeChild(&list[13]), 0);
    EXPECT_EQ(p.MakeChild(&list[8]), 0);
    EXPECT_EQ(p.RemoveChild(&list[13]), 0);  // slots {0, -2, ...}
    EXPECT_EQ(p.ChildAt(0), &list[8]);
    EXPECT_EQ(p.ChildAt(1), nullptr);
    // Slot 1 now points 3 ahead, to list[13], and slot 3 points 2 back, to list[8].
    p.childOffsets[0] = 0;
    p.childOffsets[1] = 3;
    p.childOffsets[3] = -2;
    EXPECT_EQ(p.ChildAt(1), &list[8]);  // non-zero slots counted in order
    EXPECT_EQ(p.NumChildren(), 2);
    // Removing an agent that is not a child returns -2.
    EXPECT_EQ(p.RemoveChild(&list[11]), -2);
    // An offset of 128 and a link to the agent itself are refused with -1.
    EXPECT_EQ(p.MakeChild(&list[10 + 128]), -1);
    EXPECT_EQ(p.MakeChild(&p), -1);

    Oaf& full = list[50];
    // Fifteen children fill the slots. The sixteenth returns -2, and the byte comparison, which
    // also covers list[51], shows nothing was written.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(full.MakeChild(&list[51 + i]), 0);
    unsigned char before[2 * sizeof(Oaf)];
    std::memcpy(before, &list[50], sizeof before);
    EXPECT_EQ(full.MakeChild(&list[70]), -2);
    EXPECT_EQ(std::memcmp(before, &list[50], sizeof before), 0);
}

TEST(OafTest, ArmillariaCompositeStepsAndFactor) {
    SPECIES_DESC sp{};
    std::memcpy(sp.code, "FDI", 4);
    InitSpecOAFAgent(&sp, 0);
    ASSERT_EQ(+sp.num_oaf, 4);
    Oaf& ich = sp.spec_oaf_agent[3];
    EXPECT_STREQ(ich.name, "Armillaria in ICH");
    EXPECT_EQ(ich.childOffsets[0], -2);
    EXPECT_EQ(ich.childOffsets[1], -1);
    EXPECT_EQ(ich.NumEntries(), 5);  // Vol's four steps and Mort's reach to 300
    EXPECT_FLOAT_EQ(ich.Factor(50, 0), 0.93f * 0.90f);
    const Oaf& cich = ich;
    const OafResponse* first = cich.Entry(0);
    EXPECT_EQ(+first->x, 20.0f);
    EXPECT_FLOAT_EQ(first->factor[0], 0.95f);  // the first child's own factor
    const OafResponse* last = cich.Entry(4);
    EXPECT_EQ(+last->x, 300.0f);
    EXPECT_FLOAT_EQ(last->factor[2], 0.93f * 0.05f);
    EXPECT_EQ(+cich.Entry(3)->x, 100.0f);  // the first child's last step
    EXPECT_EQ(ich.Entry(0), nullptr);      // no editable steps of its own
    EXPECT_EQ(ich.NumEntries(2), 5);       // a composite keeps its count
}

// The count looks only at the first four agents. The index skips hidden agents and returns null
// past the last visible one.
TEST(OafTest, UnhiddenAgents) {
    Oaf list[16];
    list[0].flags = OAF_HIDDEN;
    list[2].flags = OAF_HIDDEN;
    for (int i = 4; i < 16; ++i) list[i].flags = OAF_HIDDEN;
    EXPECT_EQ(Oaf::NumUnHiddenOAFs(list, 4), 2);
    EXPECT_EQ(Oaf::UnHiddenOAFAtIndex(list, 0), &list[1]);
    EXPECT_EQ(Oaf::UnHiddenOAFAtIndex(list, 1), &list[3]);
    EXPECT_EQ(Oaf::UnHiddenOAFAtIndex(list, 2), nullptr);
}

// Removing place 4 clears every slot that pointed at it. Slots whose target lies across the gap
// move one closer. The moved agent's -4 to agent 1 becomes -3.
TEST(OafTest, FixOffsetsAfterARemovalLooksAtEverySlot) {
    // Agents 0..5; agent 4 is taken out and 5 moves to 4.
    Oaf list[16];
    list[0].childOffsets[0] = 0;
    list[0].childOffsets[1] = 5;   // after a gap: agent 5
    list[0].childOffsets[2] = 4;   // the removed agent
    list[0].childOffsets[3] = 2;   // agent 2, before the removal
    list[5].childOffsets[0] = -4;  // agent 1
    list[5].childOffsets[1] = -1;  // the removed agent
    for (int i = 4; i < 15; ++i) list[i] = list[i + 1];
    list[15] = Oaf();
    // Passing 15 agents and a removed index of 4 makes every slot of every agent get checked, not
    // only the first non-zero one.
    Oaf::FixOAFChildArrayOffsets(list, 15, 4);
    EXPECT_EQ(list[0].childOffsets[1], 4);
    EXPECT_EQ(list[0].childOffsets[2], 0);
    EXPECT_EQ(list[0].childOffsets[3], 2);
    EXPECT_EQ(list[4].childOffsets[0], -3);
    EXPECT_EQ(list[4].childOffsets[1], 0);
}

// CheckList refuses lists longer than 16, offsets that leave the list, rings through composites
// and step counts above five. Each time it writes a reason into why.
TEST(OafTest, CheckListRefusesBadLinks) {
    Oaf list[16];
    char why[128] = {};
    EXPECT_TRUE(Oaf::CheckList(list, 16, why, sizeof why));
    EXPECT_FALSE(Oaf::CheckList(list, 17, why, sizeof why));
    list[2].childOffsets[0] = 20;
    EXPECT_FALSE(Oaf::CheckList(list, 3, why, sizeof why));
    EXPECT_NE(std::strstr(why, "outside"), nullptr);
    list[2].childOffsets[0] = 1;
    list[3].childOffsets[0] = -1;  // a ring through two composites
    EXPECT_FALSE(Oaf::CheckList(list, 4, why, sizeof why));
    list[3].childOffsets[0] = 0;
    list[5].numEntries = 6;
    EXPECT_FALSE(Oaf::CheckList(list, 6, why, sizeof why));
}

// list[1]'s link back to list[0] is not followed. list[1] has no steps and gives 1, so the product
// is list[2]'s 0.5.
TEST(OafTest, CompositeNestingIsNotFollowed) {
    Oaf list[16];
    list[0].childOffsets[0] = 1;
    list[1].childOffsets[0] = -1;  // ring
    SetSteps(list[2], {{0, {0.5f, 0.5f, 0.5f}}});
    list[0].childOffsets[1] = 2;
    EXPECT_FLOAT_EQ(list[0].Factor(10, 0), 0.5f);
}

// Each built-in list starts with a three-step mortality agent, and the refresh resets custom_oaf
// to 0. The lower-case "dr " gives the same count as "DR ".
TEST(OafTest, BuiltInSpeciesLists) {
    struct Case {
        const char* code;
        int count;
    } cases[] = {{"FDC", 1}, {"DR ", 2}, {"dr ", 2}, {"FDI", 4}};
    for (const Case& c : cases) {
        SPECIES_DESC sp{};
        std::memcpy(sp.code, c.code, 4);
        sp.custom_oaf = 1;
        InitSpecOAFAgent(&sp, 0);
        EXPECT_EQ(+sp.num_oaf, c.count) << c.code;
        EXPECT_EQ(+sp.custom_oaf, 0);
        EXPECT_EQ(+sp.spec_oaf_agent[0].flags, OAF_TO_MORTALITY);
        EXPECT_EQ(sp.spec_oaf_agent[0].NumEntries(), 3);
    }
    SPECIES_DESC dr{};
    std::memcpy(dr.code, "DR ", 4);
    InitSpecOAFAgent(&dr, 0);
    Oaf& alder = dr.spec_oaf_agent[1];
    EXPECT_EQ(+alder.flags, 0x1AAu);
    EXPECT_FLOAT_EQ(calc_rfactor(&alder, 81), 0.181f);
    SPECIES_DESC fdi{};
    std::memcpy(fdi.code, "FDI", 4);
    InitSpecOAFAgent(&fdi, 0);
    EXPECT_EQ(+fdi.spec_oaf_agent[1].flags, 0x0E0u);
    EXPECT_EQ(+fdi.spec_oaf_agent[2].flags, 0x0A0u);
    EXPECT_EQ(+fdi.spec_oaf_agent[3].flags, 0x024u);
}

// Repeating the refresh leaves the list unchanged and adds no duplicate child links.
TEST(OafTest, SpeciesRefreshIsIdempotentAndDropsForeignAgents) {
    SPECIES_DESC sp{};
    std::memcpy(sp.code, "FDI", 4);
    InitSpecOAFAgent(&sp, 0);
    InitSpecOAFAgent(&sp, 1);
    InitSpecOAFAgent(&sp, 1);
    EXPECT_EQ(+sp.num_oaf, 4);
    EXPECT_EQ(sp.spec_oaf_agent[3].NumChildren(), 2);  // linked once, not again
    // The species becomes FDC: the Armillaria agents go, the composite too.
    std::memcpy(sp.code, "FDC", 4);
    // After the switch, the places past the one agent left must hold no stale child links.
    InitSpecOAFAgent(&sp, 1);
    EXPECT_EQ(+sp.num_oaf, 1);
    EXPECT_STREQ(sp.spec_oaf_agent[0].name, "EXAMPLE 1");
    for (int i = 1; i < 16; ++i) EXPECT_FALSE(sp.spec_oaf_agent[i].HasChildren()) << i;
    // And back to FDI: the three come back, linked.
    std::memcpy(sp.code, "FDI", 4);
    InitSpecOAFAgent(&sp, 1);
    EXPECT_EQ(+sp.num_oaf, 4);
    char why[128];
    EXPECT_TRUE(Oaf::CheckList(sp.spec_oaf_agent, 4, why, sizeof why)) << why;
    EXPECT_FLOAT_EQ(sp.spec_oaf_agent[3].Factor(50, 0), 0.93f * 0.90f);
}

// A new stand gets two agents, and only the second carries the mortality flag.
TEST(OafTest, StandLists) {
    auto rec = std::make_unique<InRcd>();
    InitOAFAgents(rec.get(), 0);
    EXPECT_EQ(+rec->num_oaf, 2);
    EXPECT_EQ(+rec->oaf_agent[0].flags, 0u);
    EXPECT_EQ(+rec->oaf_agent[1].flags, OAF_TO_MORTALITY);

    // A user agent alone: refresh appends the two examples after it.
    rec = std::make_unique<InRcd>();
    // Name given a text sets the name. Here it returns an empty string, as later reads of name
    // confirm.
    EXPECT_EQ(rec->oaf_agent[0].Name(appkit::cp1252FromFile("Mine")), "");
    rec->oaf_agent[0].numEntries = 2;
    rec->oaf_agent[0].entries[1].x = 77;
    rec->num_oaf = 1;
    // The user's agent keeps its data, including the hand-set second step. The two examples follow
    // it with one and three steps.
    InitOAFAgents(rec.get(), 1);
    ASSERT_EQ(+rec->num_oaf, 3);
    EXPECT_EQ(rec->oaf_agent[1].NumEntries(), 1);
    EXPECT_EQ(rec->oaf_agent[2].NumEntries(), 3);
    const float kept = rec->oaf_agent[0].entries[1].x;
    EXPECT_EQ(kept, 77.0f);

    // Armillaria agents in a stand list are removed; the freed places are empty.
    rec = std::make_unique<InRcd>();
    InitOAFAgents(rec.get(), 0);
    EXPECT_EQ(rec->oaf_agent[2].Name(appkit::cp1252FromFile("Armillaria - Vol")), "");
    EXPECT_EQ(rec->oaf_agent[3].Name(appkit::cp1252FromFile("Other")), "");
    EXPECT_EQ(rec->oaf_agent[4].Name(appkit::cp1252FromFile("armillaria - mort")), "");
    rec->num_oaf = 5;
    // Agents whose names begin with Armillaria, in either case, are removed, and "Other" moves
    // down to place 2. The emptied places at the end have blank names.
    InitOAFAgents(rec.get(), 1);
    ASSERT_EQ(+rec->num_oaf, 3);
    EXPECT_STREQ(rec->oaf_agent[2].name, "Other");
    EXPECT_EQ(rec->oaf_agent[14].name[0], '\0');
    EXPECT_EQ(rec->oaf_agent[15].name[0], '\0');
}

// With flags 0 the result is 1 whatever the steps. With flags 3 it is the step's third factor,
// 0.7.
TEST(OafTest, RfactorOfIntensityNoneIsOne) {
    Oaf a;
    SetSteps(a, {{0, {0.5f, 0.6f, 0.7f}}});
    EXPECT_EQ(calc_rfactor(&a, 10), 1.0f);
    a.flags = 3;
    EXPECT_FLOAT_EQ(calc_rfactor(&a, 10), 0.7f);
}

}  // namespace
