/*
 * Tests the treatment agent model: a stand record's agents are read through StandAgents, listed as
 * rows, backed up and restored, edited in an AgentWorkingList and drawn into or read back from
 * step columns. Most tests start from a Fixture stand of five agents, built with the local Agent
 * helper, in which one composite links two hidden children. Edits stay in the working list until
 * Commit writes them to the record. Commit writes nothing and names an agent that has no steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "oaf_model.h"
#include "unaligned.h"

using appkit::StepColumns;
using namespace treatments;

namespace {

// Name must return an empty string here, so a refused name fails the test that builds the agent.
// The count is set before the steps are copied in list order.
Oaf Agent(const char* name, uint32_t flags, std::initializer_list<OafResponse> steps) {
    Oaf a;
    EXPECT_EQ(a.Name(appkit::cp1252FromFile(name)), "");
    a.flags = flags;
    a.NumEntries(static_cast<unsigned short>(steps.size()));
    int i = 0;
    for (const OafResponse& s : steps) *a.Entry(static_cast<unsigned short>(i++)) = s;
    return a;
}

// The single 50 step shared by most agents, with factors 0.9, 0.8 and 0.7.
const OafResponse kStep{50.0f, {0.9f, 0.8f, 0.7f}};

// A stand with: 0 "Root rot" (visible), 1 child "Part A" (hidden),
// 2 "Browse" (visible), 3 composite "Combined" (read-only, children 1 and
// 4), 4 child "Part B" (hidden).
struct Fixture {
    std::unique_ptr<InRcd> rec = std::make_unique<InRcd>();
    AgentListRef list() { return StandAgents(*rec); }
    Fixture() {
        Oaf* a = rec->oaf_agent;
        a[0] = Agent("Root rot", 2, {kStep});
        a[1] = Agent("Part A", OAF_HIDDEN, {{50.0f, {0.5f, 0.6f, 0.7f}}});
        a[2] = Agent("Browse", 1, {kStep});
        a[3] = Agent("Combined", OAF_READ_ONLY | 3, {});
        a[4] = Agent("Part B", OAF_HIDDEN, {{80.0f, {0.8f, 0.5f, 0.5f}}});
        // MakeChild returns 0 on success. The children sit on both sides of Browse (index 2), so
        // deleting Browse shows whether the links follow the shift.
        EXPECT_EQ(a[3].MakeChild(&a[1]), 0);
        EXPECT_EQ(a[3].MakeChild(&a[4]), 0);
        rec->num_oaf = 5;
    }
};

}  // namespace

TEST(OafModel, RowsSkipHiddenAgentsAndStopAtEight) {
    Fixture f;
    // Hidden agents 1 and 4 give no row.
    EXPECT_EQ(AgentRows(f.list()), (std::vector<int>{0, 2, 3}));
    // With sixteen agents and only the first hidden, rows run from 1 and stop after eight.
    for (int i = 0; i < 16; ++i) f.rec->oaf_agent[i] = Agent("x", i == 0 ? OAF_HIDDEN : 0, {kStep});
    f.rec->num_oaf = 16;
    EXPECT_EQ(AgentRows(f.list()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    f.rec->num_oaf = 300;  // a count beyond the list is held to 16
    EXPECT_EQ(f.list().Count(), 16);

    // The low bits of the flags carry the intensity: a fixed agent enables only its own radio, 2,
    // while an agent without the fixed flag enables radio 0.
    Oaf fixed = Agent("f", OAF_FIXED_INTENSITY | 2, {});
    EXPECT_FALSE(IntensityRadioEnabled(fixed, 1));
    EXPECT_TRUE(IntensityRadioEnabled(fixed, 2));
    EXPECT_TRUE(IntensityRadioEnabled(Agent("p", 2, {}), 0));
    // The fixed flag is kept and the intensity changes from 2 to 3.
    SetIntensity(fixed, 3);
    EXPECT_EQ(records::ValueOf(fixed.flags), OAF_FIXED_INTENSITY | 3u);
}

TEST(OafModel, BackupRestoresEveryByte) {
    Fixture f;
    AgentBackup b;
    b.Take(f.list());
    // The image runs from the count through the end of the sixteenth slot, so slots past the count
    // are compared too.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&f.rec->num_oaf),
                                reinterpret_cast<uint8_t*>(&f.rec->oaf_agent[16]));
    f.rec->num_oaf = 2;
    EXPECT_EQ(f.rec->oaf_agent[0].Name(appkit::cp1252FromFile("changed")), "");
    // Slot 9 lies past every count used here, yet Restore must bring it back.
    f.rec->oaf_agent[9].flags = 77;
    b.Restore(f.list());
    EXPECT_EQ(0, std::memcmp(before.data(), &f.rec->num_oaf, before.size()));
}

TEST(OafModel, DeleteKeepsTheCombinedAgentsLinks) {
    Fixture f;
    AgentWorkingList w;
    w.Load(f.list());
    // entries() counts visible rows (3), while count() counts all agents (5).
    ASSERT_EQ(w.entries(), 3);  // Root rot, Browse, Combined
    EXPECT_EQ(w.EntryName(2), "Combined");
    EXPECT_FALSE(w.Delete(2)) << "read-only";
    ASSERT_TRUE(w.Delete(1));  // Browse, between the composite's children
    EXPECT_EQ(w.count(), 4);
    // Entry 1 is now Combined, at agent index 2 once Browse is gone.
    EXPECT_EQ(w.IndexOf(1), 2) << "entries renumbered";
    Oaf& combined = w.agent(2);
    EXPECT_STREQ(combined.name, "Combined");
    ASSERT_EQ(combined.NumChildren(), 2);
    EXPECT_STREQ(combined.ChildAt(0)->name, "Part A");
    EXPECT_STREQ(combined.ChildAt(1)->name, "Part B");
    for (int i = 0; i < w.count(); ++i)
        for (int s = 0; s < w.agent(i).NumChildren(); ++s)
            EXPECT_FALSE(w.agent(i).ChildAt(static_cast<unsigned short>(s))->HasChildren())
                << "no link leads to a composite, so no ring";

    // Deleting the agent before the composite: its links follow too.
    ASSERT_TRUE(w.Delete(0));
    EXPECT_STREQ(w.agent(1).ChildAt(0)->name, "Part A");
    EXPECT_STREQ(w.agent(1).ChildAt(1)->name, "Part B");

    std::string missing;
    // After two deletions three agents are written, and CheckList must accept the links as stored.
    ASSERT_TRUE(w.Commit(f.list(), &missing));
    EXPECT_EQ(records::ValueOf(f.rec->num_oaf), 3);
    EXPECT_STREQ(f.rec->oaf_agent[1].ChildAt(1)->name, "Part B");
    char reason[80];
    EXPECT_TRUE(Oaf::CheckList(f.rec->oaf_agent, f.rec->num_oaf, reason, sizeof reason)) << reason;
}

TEST(OafModel, AddNamesCommitAndTheStepRule) {
    Fixture f;
    AgentWorkingList w;
    w.Load(f.list());
    // The new agent is entry 3 and agent 5, with flags 0 and a default name taken from its entry
    // number.
    const int e = w.Add();
    ASSERT_EQ(e, 3);
    EXPECT_EQ(w.EntryName(e), "OAF #4");
    EXPECT_EQ(w.count(), 6);
    EXPECT_EQ(records::ValueOf(w.agent(5).flags), 0u);

    std::string missing;
    // The new agent has no steps yet, so nothing reaches the record.
    EXPECT_FALSE(w.Commit(f.list(), &missing));
    EXPECT_EQ(missing, "OAF #4");
    EXPECT_EQ(records::ValueOf(f.rec->num_oaf), 5) << "nothing written";

    *w.agent(5).Entry(0) = kStep;
    w.agent(5).NumEntries(1);
    // A character Windows-1252 lacks is refused with its reason.
    w.SetEntryName(e, "Budworm \xC5\x81");
    int refused = -1;
    EXPECT_EQ(w.NameRefusal(&refused),
              "The character \"\xC5\x81\" cannot be stored: the stand file holds only the "
              "characters of Windows-1252 (Western European).");
    EXPECT_EQ(refused, e);
    // A name past the field's 24 characters is refused with the limit (it
    // was stored cut to 24 without a word); 24 characters ending in "é"
    // are stored, one byte each.
    w.SetEntryName(e, "A very long agent name beyond 24 characters");
    refused = -1;
    EXPECT_EQ(w.NameRefusal(&refused), "The text is 43 characters long: this box holds at most 24.");
    EXPECT_EQ(refused, e);
    w.SetEntryName(e, "A very long agent name \xC3\xA9\xC3\xA9");
    // "A very long agent name " is 23 characters, and each "é" counts as one: 23 + 2 = 25.
    EXPECT_EQ(w.NameRefusal(&refused), "The text is 25 characters long: this box holds at most 24.");
    w.SetEntryName(e, "A very long agent name \xC3\xA9");
    // Entry 2 is the read-only Combined, so its name stays.
    w.SetEntryName(2, "Renamed");  // protected: keeps its name
    EXPECT_EQ(w.NameRefusal(&refused), "");
    ASSERT_TRUE(w.Commit(f.list(), &missing));
    EXPECT_EQ(records::ValueOf(f.rec->num_oaf), 6);
    // The "é" is stored as the single Windows-1252 byte 0xE9.
    EXPECT_STREQ(f.rec->oaf_agent[5].name, "A very long agent name \xE9");
    // "é" is its one byte.
    w.SetEntryName(e, "\xC3\xA9pinette");
    ASSERT_TRUE(w.Commit(f.list(), &missing));
    EXPECT_STREQ(f.rec->oaf_agent[5].name, "\xE9pinette");
    EXPECT_STREQ(f.rec->oaf_agent[3].name, "Combined");

    // The composite counts its children's steps.
    EXPECT_GT(f.rec->oaf_agent[3].NumEntries(), 0);

    // Adding stops at eight agents.
    while (w.CanAdd()) w.Add();
    EXPECT_EQ(w.count(), kMaxEditedAgents);
    EXPECT_EQ(w.Add(), -1);
}

TEST(OafModel, SixteenAgentsPassThroughTheEditor) {
    auto rec = std::make_unique<InRcd>();
    for (int i = 0; i < 16; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "A%d", i);
        rec->oaf_agent[i] = Agent(name, 0, {kStep});
    }
    rec->num_oaf = 16;
    AgentWorkingList w;
    w.Load(StandAgents(*rec));
    EXPECT_EQ(w.entries(), 16);
    EXPECT_FALSE(w.CanAdd());
    ASSERT_TRUE(w.Delete(3));
    std::string missing;
    ASSERT_TRUE(w.Commit(StandAgents(*rec), &missing));
    EXPECT_EQ(records::ValueOf(rec->num_oaf), 15);
    // Deleting entry 3 shifts A4 into slot 3 and leaves A15 in the last slot, 14.
    EXPECT_STREQ(rec->oaf_agent[3].name, "A4");
    EXPECT_STREQ(rec->oaf_agent[14].name, "A15") << "agents past the eighth are kept";
}

TEST(OafModel, StepColumnsInFeetAndComposites) {
    Oaf h = Agent("H", OAF_BY_HEIGHT, {{10.0f, {0.9f, 0.85f, 0.8f}}, {400.0f, {0.5f, 0.4f, 0.333f}}});
    StepColumns cols(Oaf::kMaxEntries, kAgentStepLines);
    FillAgentColumns(cols, h, true);
    ASSERT_EQ(cols.count(), 2);
    // 10 m x 3.28 = 32.8 ft. The rows are the height, a blank row, 1.00 and the three factors.
    EXPECT_EQ(cols.Column(0), (std::vector<std::string>{"32.8", "", "1.00", "0.90", "0.85", "0.80"}));
    EXPECT_EQ(cols.Text(1, 0), "984.0") << "shown at most 300 m, in feet";
    EXPECT_EQ(cols.Text(1, 5), "0.33");

    // A column carries its step's stored values, written back as they are;
    // one rewritten from texts alone is read from them.
    EXPECT_EQ(cols.Extras(1), (std::vector<double>{400.0f, 0.5f, 0.4f, 0.333f}));
    cols.SetColumn(1, AgentStepTexts(65.6, 0.5, 0.4, 0.3));
    cols.Extras(1).clear();
    WriteAgentColumns(h, cols, true);
    // Column 0 kept its stored values, so the height is 10 exactly, not 32.8 / 3.28 = 10.0006.
    EXPECT_EQ(h.entries[0].x, 10.0f) << "not 32.8 ft / 3.28";
    // 65.6 ft / 3.28 = 20 m, read from the texts because the stored values were cleared.
    EXPECT_NEAR(h.entries[1].x, 20.0f, 1e-5);
    EXPECT_FLOAT_EQ(h.entries[1].factor[2], 0.3f);

    Oaf locked = Agent("L", OAF_ALWAYS_APPLIED, {kStep});
    cols.Clear();
    WriteAgentColumns(locked, cols, false);
    EXPECT_EQ(locked.NumEntries(), 1) << "a protected agent is not rewritten";

    Fixture f;
    FillAgentColumns(cols, f.rec->oaf_agent[3], false);
    ASSERT_GE(cols.count(), 1);
    EXPECT_EQ(cols.Text(0, 0), "50.0");
    EXPECT_EQ(cols.Text(0, 3), "0.44") << "Part A 0.5 x Part B 0.875 at 50 (from 1 at 0 to 0.8 at 80)";
    ASSERT_EQ(cols.count(), 2);
    EXPECT_EQ(cols.Text(1, 0), "80.0");
    // At 80, Part A's 0.5 times Part B's 0.8 gives 0.40.
    EXPECT_EQ(cols.Text(1, 3), "0.40");
}
