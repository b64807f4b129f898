// The about box (resource 22000, "About Plot"): the program's name, its
// version line (22001) and the special-build line (22003), decided from the
// program's compiled-in version information.
#pragma once

#include "akdialog.h"
#include "plot_app_rules.h"

class PlotAboutDialog : public appkit::Dialog {
public:
    enum : int { IdVersion = 22001, IdSpecialBuild = 22003 };
    PlotAboutDialog(QWidget* parent, const plotapp::VersionInfo& info);
};
