// The planner's main window over a fresh workspace, in the build's program
// folder with documents, work and data folders of its own; boxes and forms
// are answered by a ScriptedUi. The window tests build on it, installing
// the forms they drive.
#pragma once

#include "bkf_mainwindow.h"  // the planner's headers before Qt's
#include "fake_ui.h"

#include <QDialog>
#include <functional>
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

    // Runs a command of the main window as its menu or button does.
    void command(const std::function<void(bkf::PlannerMain&)>& c) {
        main.model().run([&] { c(main.model()); });
    }
    // Opens a form of polygon p (from 1) through a polygon command; the
    // script answers it.
    void polygonForm(int p, int cmd, std::function<int(QDialog&)> script) {
        command([p](bkf::PlannerMain& m) { m.GridMouseDown(p + 2); });
        ui.answerModal(std::move(script));
        command([cmd](bkf::PlannerMain& m) { m.PolygonCmd(cmd); });
    }
};

}  // namespace bkftest
