// The economics window tests' fixture: the main window with the economics
// forms installed and the sample project loaded, boxes and forms answered
// by a ScriptedUi.
#pragma once

#include "bkf_economicswindows.h"  // the planner's headers before Qt's
#include "../../main/tests/main_window_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "aktesting.h"

namespace bkftest {

struct EconomicsSample : MainWindowHost {
    EconomicsSample() {
        // Screenshots are taken in the program's own font.
        if (std::getenv("NTFP_SHOTS")) QApplication::setFont(forms::formFont(8.25));
        bkf::installEconomicsForms(main);
        main.startUp({sampleProject()});
        ui.messages.clear();
    }
    const forms::FlexGridData& grid() { return main.grid()->data(); }
    // The grid column of a polygon, by its name in the heading rows.
    int column(const std::string& name) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < grid().cols(); ++c)
                if (grid().text(r, c) == name) return c;
        return -1;
    }
};

template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

}  // namespace bkftest
