// The planner's main window over a fresh workspace, in the build's program
// folder with documents, work and data folders of its own; boxes and forms
// are answered by a ScriptedUi. The window tests build on it, installing
// the forms they drive.
#pragma once

#include "bkf_mainwindow.h"  // the planner's headers before Qt's
#include "fake_ui.h"

#include <string>

#include "aktesting.h"

namespace bkftest {

struct MainWindowHost {
    appkit::testing::ScriptedUi ui;
    bkf::Workspace ws;
    bkf::MemorySettings settings;
    TempDir home;
    std::string program = programFolder();
    bkf::BkfMainWindow main{
        ws, settings, {program, program + "bkf", home.file("docs/"), home.file("work/"), "", home.file("data/")}};
};

}  // namespace bkftest
