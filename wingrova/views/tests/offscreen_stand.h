// A test fixture for the table views under the offscreen platform: the
// program started as offscreen_app.h starts it (wingrova/core/tests), the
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

#include "../../core/tests/offscreen_app.h"
#include "aktesting.h"
#include "app.h"
#include "document.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "standsim.h"

class OffscreenStandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!offscreen::SampleDatabaseBuilt()) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        offscreen::WriteSettings(dir);
        RegisterWinGrovaViews();
        RegisterWinGrovaDialogs();
        Metric = 1;
        app = std::make_unique<GrovaApp>(offscreen::Environment(dir));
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
