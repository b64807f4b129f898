// A test fixture for the table views under the offscreen platform: the
// program started in a temporary folder with the sample database, the
// window layers registered, one new stand document made (its set-up dialogs
// answered OK), metric units and precision 1. Skips when the sample
// database is not built. Editors() is reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "aktesting.h"
#include "app.h"
#include "document.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "standsim.h"

class OffscreenStandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bin = SUITE_BINARY_DIR "/bin";
        if (!std::filesystem::exists(bin + "/YieldTbl.Dbf")) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        std::ofstream(dir + "/wingrova.ini") << "[Preferences]\nSkip Preface=ON\n";
        RegisterWinGrovaViews();
        RegisterWinGrovaDialogs();
        Metric = 1;
        GrovaApp::Environment e;
        e.programDir = bin;
        e.cwd = dir;
        e.userIni = dir + "/user.ini";
        e.usePath = false;
        app = std::make_unique<GrovaApp>(e);
        ASSERT_EQ(app->Start({}), -1);
        Table_Precision = 1;
        // The project, species and stand dialogs of the chain: OK.
        ui.answerDialogs({appkit::IDOK, appkit::IDOK, appkit::IDOK});
        ui.answerDialog([](appkit::Dialog& d) {
            d.command(appkit::IdOk);
            return d.result();
        });
        ui.answerDialogs({appkit::IDOK});
        app->frame()->routeCommand(appkit::CmFileNew);
        appkit::testing::processEvents();
        doc = app->currentDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        app.reset();
        Editors() = GrovaEditors();
        appkit::testing::processEvents();
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    QTemporaryDir tmp;
    std::string dir;
    appkit::testing::ScriptedUi ui;
    std::unique_ptr<GrovaApp> app;
    WinGrovaDocument* doc = nullptr;
};
