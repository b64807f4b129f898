// The tests' project with straight-line curves (bkf_mkfixture), loaded
// with the program's reference files, for the silviculture and report
// tests.
#pragma once

#include <string>

#include "bkf_projectfile.h"
#include "bkf_refdata.h"
#include "bkf_workspace.h"

namespace bkftest {

inline bool loadSample(bkf::Workspace& ws) {
    const std::string bin = SUITE_RUNTIME_DIR;
    bkf::CollectingSink sink;
    bkf::loadReferenceData(ws, {bin + "/", bin + "/ntp.dat"}, sink);
    bkf::NewProjectFromTables(ws);
    const auto out = bkf::loadProjectFile(ws, bin + "/testdata/planner/Hand Worked.BKF", 872.0f, 844.0f);
    return out.ok;
}

}  // namespace bkftest
