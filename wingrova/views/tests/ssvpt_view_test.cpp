// The stand, stock and volume-per-tree view as a window under the offscreen
// platform: the options dialog driven by control id, the warning when no
// table is ticked, Cancel leaving the option, a second view asking nothing,
// and export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "offscreen_stand.h"
#include "ssvpt_model.h"
#include "ssvpt_view.h"

using namespace appkit;

namespace {

using SsvptViewTest = OffscreenStandTest;

TEST_F(SsvptViewTest, OptionsDialogChoosesTheTables) {
    Document_Output_Tables& rec = doc->record();
    rec.ssvpt_option = kSsvptStand;
    // Opening: none ticked is refused with the warning; then stock and vpt.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10350");
        EXPECT_TRUE(d.isChecked(10351));
        if (const char* shot = std::getenv("SSVPT_SHOTS")) {
            d.show();
            d.grab().save(QString::fromStdString(std::string(shot) + "/ssvpt_dialog.png"));
        }
        EXPECT_FALSE(d.isChecked(10352));
        d.setCheck(10351, false);
        d.command(IdOk);
        EXPECT_NE(d.result(), IdOk);
        d.setCheck(10352, true);
        d.setCheck(10353, true);
        d.command(IdOk);
        return d.result();
    });
    auto* view = dynamic_cast<TSSVPTView*>(doc->ShowView(12));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "At least one view must be checked");
    EXPECT_EQ(ui.messages[0].caption, "GROVA Warning");
    EXPECT_EQ(rec.ssvpt_option, kSsvptStock | kSsvptVpt);
    EXPECT_NE(view->GetText().find("Merch Volume (m3/ha) & Merch Volume Per Tree (m3/Tree)"), std::string::npos);
    EXPECT_EQ(view->GetText().find("Trees (#/"), std::string::npos) << view->GetText();

    // Cancel changes nothing.
    ui.answerDialog([](Dialog& d) {
        d.setCheck(10351, true);
        d.command(IdCancel);
        return d.result();
    });
    EXPECT_FALSE(view->EditViewParameters(false));
    EXPECT_EQ(rec.ssvpt_option, kSsvptStock | kSsvptVpt);

    // OK from the Edit command refreshes the text.
    ui.answerDialog([](Dialog& d) {
        d.setCheck(10351, true);
        d.setCheck(10352, false);
        d.setCheck(10353, false);
        d.command(IdOk);
        return d.result();
    });
    app->frame()->routeCommand(CmSsvptOptions);
    EXPECT_EQ(rec.ssvpt_option, kSsvptStand);
    EXPECT_NE(view->GetText().find("       Top|                                                    Trees (#/ha) by DBH Class (cm)"), std::string::npos) << view->GetText();

    if (const char* shot = std::getenv("SSVPT_SHOTS")) {
        view->resize(1100, 500);
        view->grab().save(QString::fromStdString(std::string(shot) + "/ssvpt_view.png"));
    }
    // A second view of the kind opens without a question.
    const size_t asked = ui.dialogs.size();
    EXPECT_NE(doc->ShowView(12), nullptr);
    EXPECT_EQ(ui.dialogs.size(), asked);

    // Export: the same rows as the screen, CR LF.
    const std::string path = dir + "/ssvpt.txt";
    ASSERT_TRUE(view->ExportTo(path, ' ', true, false));
    EXPECT_NE(ReadFile(path).find("Trees (#/ha) by DBH Class (cm)\r\n"), std::string::npos);
}

}  // namespace
