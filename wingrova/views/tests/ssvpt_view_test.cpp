// The stand, stock and volume-per-tree view as a window under the offscreen
// platform: the options dialog driven by control id, the warning when no
// table is ticked, Cancel leaving the option, a second view asking nothing,
// and export.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "aktesting.h"
#include "app.h"
#include "document.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "ssvpt_model.h"
#include "ssvpt_view.h"
#include "standsim.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

const std::string kBin = SUITE_BINARY_DIR "/bin";

class SsvptViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kBin + "/YieldTbl.Dbf")) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        std::ofstream(dir + "/wingrova.ini") << "[Preferences]\nSkip Preface=ON\n";
        RegisterWinGrovaViews();
        RegisterWinGrovaDialogs();
        Metric = 1;
        GrovaApp::Environment e;
        e.programDir = kBin;
        e.cwd = dir;
        e.userIni = dir + "/user.ini";
        e.usePath = false;
        app = std::make_unique<GrovaApp>(e);
        ASSERT_EQ(app->Start({}), -1);
        Table_Precision = 1;
        // The project, species and stand dialogs of the chain: OK.
        ui.answerDialogs({IDOK, IDOK, IDOK});
        ui.answerDialog([](Dialog& d) {
            d.command(IdOk);
            return d.result();
        });
        ui.answerDialogs({IDOK});
        app->frame()->routeCommand(CmFileNew);
        appkit::testing::processEvents();
        doc = app->currentDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        app.reset();
        Editors() = GrovaEditors();
        appkit::testing::processEvents();
    }
    QTemporaryDir tmp;
    std::string dir;
    ScriptedUi ui;
    std::unique_ptr<GrovaApp> app;
    WinGrovaDocument* doc = nullptr;
};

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
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("Trees (#/ha) by DBH Class (cm)\r\n"), std::string::npos);
}

}  // namespace
