// The formatter's windows under the offscreen platform: the column chooser
// in wingrova's form (OK writes the list, Cancel leaves it byte for byte,
// the user limit, the single-species rows) and in the wizard form (button
// ids, Finish disabled, last position), and the utilisation limit dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "aktesting.h"
#include "custom_dialogs.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

// A catalogue of 92 rows ("Col 0" ... "Col 90", then "<end>") and one set
// listing rows 0-5 and 86-90.
struct Catalogue {
    // Zeroes all three arrays first, so every field the loop below does not set, and the whole
    // second set, holds zero bytes.
    Catalogue() {
        std::memset(cols, 0, sizeof cols);
        std::memset(groups, 0, sizeof groups);
        std::memset(sets, 0, sizeof sets);
        // Rows 0-90 get names and fields; row 91 is the "<end>" row, which is why each selection
        // below is built over 92 rows.
        for (int r = 0; r < 91; ++r) {
            std::snprintf(cols[r].name, sizeof cols[r].name, "Col %d", r);
            std::strcpy(cols[r].format, "%%5.1f");
            cols[r].width = 5;
            cols[r].group = -1;
            cols[r].source = r % 20;
        }
        std::strcpy(cols[91].name, "<end>");
        std::strcpy(sets[0].name, "All");
        const int32_t rows[] = {0, 1, 2, 3, 4, 5, 86, 87, 88, 89, 90, -1};
        // The set's row list is written as raw int32 values at the offset of its list field, ended
        // by -1, so the set offers rows 0-5 and the single-species rows 86-90.
        std::memcpy(reinterpret_cast<char*>(&sets[0]) + offsetof(column_set, list), rows, sizeof rows);
    }
    column cols[92];
    column_groups groups[kColumnGroupCount];
    column_set sets[2];
};

// Reads a list control's item texts in display order.
std::vector<std::string> Items(Dialog& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(id); ++i) out.push_back(d.itemText(id, i));
    return out;
}

class CustomDialogTest : public ::testing::Test {
protected:
    // Every test starts from the selection rows 3 then 1 (count 2) and a zeroed input record whose
    // user limit is 17.5 cm.
    void SetUp() override {
        list[0] = 3;
        list[1] = 1;
        count = 2;
        std::memset(static_cast<void*>(&rec->input), 0, sizeof(InRcd));
        rec->input.util = 17.5f;
    }
    Catalogue cat;
    short list[1024] = {};
    short count = 0;
    std::unique_ptr<Document_Output_Tables> rec = std::make_unique<Document_Output_Tables>();
    ScriptedUi ui;
};

// Trace: the available list starts as 0, 2, 4, 5, so index 2 is Col 4. Add appends it (3, 1, 4),
// Up on index 2 swaps it with the row above (3, 4, 1), and Remove on index 0 leaves 4, 1, which OK
// writes back.
TEST_F(CustomDialogTest, OkWritesTheEditedListAndCancelLeavesItAlone) {
    ColumnSelection sel(list, &count, cat.cols, cat.groups, cat.sets, 92);
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(Items(d, IdCustomSelected), (std::vector<std::string>{"Col 3", "Col 1"}));
        // Several species: the single-species rows 86-90 are not offered.
        EXPECT_EQ(Items(d, IdCustomAvailable), (std::vector<std::string>{"Col 0", "Col 2", "Col 4", "Col 5"}));
        d.setSelIndex(IdCustomAvailable, 2);  // Col 4
        d.command(IdCustomAdd);
        d.setSelIndex(IdCustomSelected, 2);
        d.command(IdCustomUp);  // 3, 4, 1
        d.setSelIndex(IdCustomSelected, 0);
        d.command(IdCustomRemove);  // 4, 1
        d.command(IdOk);
        return d.result();
    });
    CustomDialog dlg(nullptr, &sel, 49, rec.get());
    EXPECT_EQ(dlg.Execute(), IdOk);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 4);
    EXPECT_EQ(list[1], 1);

    // The whole 1024-entry buffer is compared, not just the first `count` entries, so any write by
    // the cancelled dialog would show.
    short before[1024];
    std::memcpy(before, list, sizeof list);
    ui.answerDialog([](Dialog& d) {
        d.command(IdCustomRemoveAll);
        d.command(IdCustomAddAll);
        d.command(IdCancel);
        return d.result();
    });
    CustomDialog again(nullptr, &sel, 49, rec.get());
    EXPECT_EQ(again.Execute(), IdCancel);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(before, list, sizeof list), 0);
}

// Option 51 holds kCustomUtilButton and kCustomSpeciesHeights (the other bits change nothing), so
// the Util button is offered and rows 86-90 join 0, 2, 4 and 5: nine rows, as rows 1 and 3 are
// already selected.
TEST_F(CustomDialogTest, OneSpeciesOffersTheHeightRowsAndTheUserLimitIsStoredOnOkOnly) {
    ColumnSelection sel(list, &count, cat.cols, cat.groups, cat.sets, 92);
    auto script = [](int answer) {
        return [answer](Dialog& d) {
            EXPECT_EQ(d.count(IdCustomAvailable), 9);  // 0, 2, 4, 5, 86-90
            d.command(IdCustomUtil);
            d.command(answer);
            return d.result();
        };
    };
    auto util = [](Dialog& d) {
        EXPECT_EQ(d.text(IdUtilLimit), "17.50 +");
        d.setText(IdUtilLimit, "22.5");
        d.command(IdOk);
        return d.result();
    };
    // Answers are taken in order: the first closes the chooser, and the second answers the
    // utilisation dialog that the chooser's script opens from inside it.
    ui.answerDialog(script(IdCancel));
    ui.answerDialog(util);
    CustomDialog cancelled(nullptr, &sel, 51, rec.get());
    EXPECT_EQ(cancelled.Execute(), IdCancel);
    // The utilisation dialog was confirmed but the chooser was cancelled, so the record keeps its
    // limit.
    EXPECT_FLOAT_EQ(rec->input.util, 17.5f);

    ui.answerDialog(script(IdOk));
    ui.answerDialog(util);
    CustomDialog confirmed(nullptr, &sel, 51, rec.get());
    EXPECT_EQ(confirmed.Execute(), IdOk);
    EXPECT_FLOAT_EQ(rec->input.util, 22.5f);
}

TEST_F(CustomDialogTest, WizardFormAnswersItsButtonsAndKeepsItsPosition) {
    ColumnSelection sel(list, &count, cat.cols, cat.groups, cat.sets, 92);
    const std::vector<short> buttons{2, 130, 126, 129};
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Output Values");
        EXPECT_TRUE(d.isShown(IdCustomNote));
        EXPECT_FALSE(d.isEnabled(IdWizardFinish));  // option 8: no output file yet
        EXPECT_TRUE(d.isEnabled(IdWizardNext));
        EXPECT_EQ(d.text(IdWizardBack), "< &Back");
        EXPECT_EQ(d.ctl(IdCustomUtil), nullptr);
        d.command(IdCustomRemoveAll);
        d.command(IdWizardBack);
        return d.result();
    });
    // Option 8 is kCustomFinishDisabled, so the Finish button starts disabled.
    CustomDialog dlg(nullptr, &sel, 8, buttons, QPoint(40, 60), "Output Values");
    EXPECT_EQ(dlg.Execute(), IdWizardBack);
    // Back is not Cancel, so Remove All reaches the list and the count drops to zero.
    EXPECT_EQ(count, 0);  // Back keeps the page's edits
    // Nothing moved the dialog offscreen, so its last position is its start position.
    EXPECT_EQ(dlg.lastPosition(), QPoint(40, 60));

    list[0] = 2;
    count = 1;
    ui.answerDialog([](Dialog& d) {
        EXPECT_TRUE(d.isEnabled(IdWizardFinish));
        d.command(IdCustomRemoveAll);
        d.command(IdCancel);
        return d.result();
    });
    // With option 0 Finish is enabled; Cancel then keeps the one selected row despite Remove All.
    CustomDialog cancel(nullptr, &sel, 0, buttons, QPoint(0, 0), "Output Values");
    EXPECT_EQ(cancel.Execute(), IdCancel);
    EXPECT_EQ(count, 1);
}

// In metric (1), 7.5 and 12.5 are accepted while 10.0 between them and 33 are refused. In inches
// (0), 4.93 is accepted and stored as 4.93 / 0.3937, about 12.52 cm, while 3.5 and 4.9 are
// refused.
TEST_F(CustomDialogTest, UtilDialogRefusesLimitsBetweenTheRanges) {
    struct Case {
        int16_t metric;
        const char* text;
        bool ok;
        float cm;
    } cases[] = {{1, "10.0", false, 0}, {1, "7.5", true, 7.5f}, {1, "12.5", true, 12.5f},          {1, "33", false, 0},
                 {0, "3.5", false, 0},  {0, "4.9", false, 0},   {0, "4.93", true, 4.93f / 0.3937f}};
    for (const Case& c : cases) {
        int16_t metric = c.metric;
        // The link points at this iteration's `metric`; it is reset at the end of the loop so that
        // no later case or test reads the dead variable.
        CustomEngineLink link;
        link.metric = &metric;
        SetCustomEngineLink(link);
        // A fresh ScriptedUi for each case, so `messages` counts only that case's refusal.
        ScriptedUi local;
        float limit = 0.0f;
        local.answerDialog([&](Dialog& d) {
            d.setText(IdUtilLimit, c.text);
            d.command(IdOk);
            // The refused text shows one message and leaves the dialog open, so the script has to
            // close it with Cancel.
            if (!c.ok) d.command(IdCancel);  // the refusal keeps the dialog open
            return d.result();
        });
        UtilDialog dlg(nullptr, rec.get(), &limit);
        EXPECT_EQ(dlg.Execute(), c.ok ? IdOk : IdCancel) << c.text;
        EXPECT_EQ(local.messages.size(), c.ok ? 0u : 1u) << c.text;
        // A refused or cancelled dialog leaves the caller's limit at its starting 0.
        EXPECT_FLOAT_EQ(limit, c.ok ? c.cm : 0.0f) << c.text;
        SetCustomEngineLink(CustomEngineLink{});
    }
}

}  // namespace
