// Writes the sample project of the planner's samples/ folder the way a user
// makes it: the main window's commands (Project Info, Add Land, Partial
// Cut, Years Till Harvest) run in PlannerMain, and each form they open is
// filled through its own model with the entries a user types and chooses:
// the location form (the town Ashcombe, zone A), the polygon form (with its
// yield run through the program folder's bgrova or MORV program), the
// harvesting costs and the non-timber products. So the file holds exactly
// what the forms make of those entries, and opening a polygon and pressing
// Done stores it unchanged.
//
// The woodlot: managed timber land (Douglas-fir and hemlock), unmanaged
// timber land (redcedar, partial cut), land without timber with a
// non-timber product, and an excluded cruised block.
//
// Usage: bkf_mksample <program folder> <working folder> <project file>
// The program folder holds the reference files, GROVA/ and MORV/ as
// installed; the working folder takes the yield runs' files.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "bkf_harvest.h"
#include "bkf_helpers.h"
#include "bkf_location.h"
#include "bkf_mainmodel.h"
#include "bkf_ntfpform.h"
#include "bkf_polygonform.h"
#include "bkf_projectfile.h"
#include "bkf_valuation.h"
#include "bkf_yieldrun.h"
#include "fileio.h"

using namespace bkf;

namespace {

bool failed = false;

std::string slashed(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

void complain(const std::string& text) {
    std::fprintf(stderr, "bkf_mksample: %s\n", text.c_str());
    failed = true;
}

// The main window as far as its commands ask: forms are the scripts set
// for them, boxes are failures (the entries are meant to be valid), the
// input box answers the text set for it.
class ScriptUi : public PlannerUi {
public:
    std::map<FormId, std::function<void()>> forms;
    std::string inputAnswer;
    int message(const std::string& text, const std::string&, MsgIcon, MsgButtons) override {
        complain(text);
        return kAnswerOk;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&) override { return inputAnswer; }
    std::optional<std::string> chooseProjectFile(bool, const std::string&, const std::string&) override { return {}; }
    bool openDocument(const std::string&) override { return false; }
    void showForm(FormId form) override {
        auto it = forms.find(form);
        if (it != forms.end() && it->second) it->second();
    }
    void printSetup() override {}
    void setClipboard(const std::string&) override {}
    void endProgram() override { complain("the folders cannot be used"); }
    bool loadLargeMap(const std::string&) override { return true; }
    int largeMapWidth() const override { return 872; }
    int largeMapHeight() const override { return 844; }
    void drawSmallMap(int, int) override {}
    void clearSmallMap() override {}
    void stateChanged() override {}
};

// The run form: the program runs to its end, the poll imports the curve.
class RunUi : public YieldRunUi {
public:
    explicit RunUi(double date) : date_(date) {}
    void setStatus(int, const std::string&) override {}
    RunOutcome runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                          std::chrono::milliseconds timeout) override {
        return RunAndWait(program, args, folder, timeout);
    }
    void message(const std::string& text) override { complain(text); }
    bool askRetry(const std::string& text, const std::string&) override {
        complain(text);
        return false;
    }
    void showErrorReport(const std::string& text, const std::string& program) override {
        complain("the " + program + " yield run failed:\n" + text);
    }
    void showWarningReport(const std::string& text, const std::string& program) override {
        complain("the " + program + " yield run gave warnings:\n" + text);
    }
    double now() override { return date_; }

private:
    double date_;
};

template <class List> int itemIndex(const List& items, const std::string& text) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    complain("no list entry \"" + text + "\"");
    return 0;
}

int levelPos(const NtfpFormModel::ListState& l, const std::string& text) {
    for (std::size_t i = 0; i < l.items.size(); ++i)
        if (l.items[i].first == text) return static_cast<int>(i);
    complain("no level \"" + text + "\"");
    return 0;
}

struct Maker {
    Workspace& ws;
    PlannerMain& main;
    ScriptUi& ui;
    YieldRunFolders folders;
    double runDate;

    // The polygon form: entries, then Done with its run; stored as the
    // form stores.
    void polygonForm(const std::function<void(PolygonFormModel&)>& entries) {
        PolygonFormModel m(ws);
        m.load();
        entries(m);
        const auto action = m.done();
        if (action == PolygonFormModel::DoneAction::Invalid) {
            complain("the polygon entries are not valid");
            return;
        }
        if (action == PolygonFormModel::DoneAction::Run) {
            RunUi runUi(runDate);
            YieldRun run(ws, folders, runUi);
            run.start();
            while (run.polling()) run.tick();
            if (run.calcCancelled() != 0) {
                complain("the yield run did not give a curve");
                return;
            }
        }
        main.StorePolygon();
    }

    // The harvesting-cost form: option choices and typing, then Done.
    void harvestForm(const std::function<void(HarvestCostModel&)>& entries) {
        HarvestCostModel m(ws.CurHarvCost, ws.ref, ws.CurProject.Interior != 0 ? 1 : 0,
                           computeV(ws.CurPolyRec, ws.CurCruise, ws.CurCurve, ws.HarvestYears), ws.CurPolyRec.AreaHa);
        m.load();
        entries(m);
        ws.CurHarvCost = m.rec();
        ws.PolyHarvCost.at(static_cast<std::size_t>(ws.CurPolyIndex)) = m.rec();
    }

    // The non-timber form: a product in slot 0 with its levels, then Done.
    void ntfpForm(const std::string& product, const std::vector<std::pair<NtpList, std::string>>& levels) {
        NtfpFormModel m(ws);
        m.load();
        if (!product.empty()) {
            int pos = -1;
            for (std::size_t i = 0; i < m.products().items.size(); ++i)
                if (m.products().items[i].first == product) pos = static_cast<int>(i);
            if (pos < 0) complain("no product \"" + product + "\"");
            m.chooseProduct(pos);
            m.areaDoubleClick();  // the polygon's hectares
            for (const auto& [list, text] : levels) m.chooseLevel(list, levelPos(m.list(list), text));
        }
        m.done();
    }

    // Add Land with the three forms it opens.
    void addLand(const std::function<void(PolygonFormModel&)>& polygon,
                 const std::function<void(HarvestCostModel&)>& harvest, const std::string& product,
                 const std::vector<std::pair<NtpList, std::string>>& levels) {
        ui.forms[FormId::Polygon] = [=, this] { polygonForm(polygon); };
        ui.forms[FormId::Harvest] = [=, this] { harvestForm(harvest); };
        ui.forms[FormId::NTFP] = [=, this] { ntfpForm(product, levels); };
        main.run([this] { main.PolygonCmd(0); });
    }
};

void typeAge(PolygonFormModel& m, int k, const std::string& text) {
    m.age[static_cast<std::size_t>(k)].type(text);
    m.ageLostFocus(k);
}

void species(PolygonFormModel& m, int row, const std::string& code, const std::string& percent) {
    m.code[static_cast<std::size_t>(row)].text = code;
    m.codeLostFocus(row);
    m.numberChanged(row, percent);
}

}  // namespace

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    if (argc != 4) {
        std::fprintf(stderr, "usage: bkf_mksample <program folder> <working folder> <project file>\n");
        return 2;
    }
    const std::string program = slashed(argv[1]);
    const std::string work = slashed(argv[2]);
    MakePath(work);

    Workspace ws;
    forms::FlexGridData grid;
    ScriptUi ui;
    MemorySettings settings;
    PlannerMain main(ws, grid, ui, settings, {program, program + "bkf", work, work, "", work});
    CollectingSink sink;
    loadReferenceData(ws, {program, program + "ntp.dat"}, sink);
    for (const std::string& m : sink.messages) complain(m);
    main.MORVFolder = program + "MORV/";
    main.GROVAFolder = program + "GROVA/";
    main.grid.GridRowHeight = 240;
    main.grid.LayoutGrid();
    main.NewProject();

    const double projectDate = oleFromCivil({2007, 5, 15, 0, 0, 0});
    Maker make{ws, main, ui, {work, main.GROVAFolder, main.MORVFolder, std::chrono::minutes(2)}, projectDate};

    // Project Info: the town from the list, the user's name and the date.
    ui.forms[FormId::Location] = [&] {
        LocationFields f = loadLocationForm(ws);
        int town = 0;
        for (int r = 1; r <= ws.ref.PlaceCount(); ++r)
            if (ws.ref.PlaceTable[static_cast<std::size_t>(r)].Name.trimmed() == "Ashcombe") town = r;
        if (town == 0) complain("no town Ashcombe in places.dat");
        chooseTown(ws, f, town, 872.0f, 844.0f);
        f.name = "Pat Forester";
        f.date = "May 15, 2007";
        if (!locationDone(ws, f)) complain("the project date was refused");
    };
    main.run([&] { main.ProjectInfoCmd(); });

    // Ten years till harvest.
    ui.inputAnswer = "10";
    main.run([&] { main.HarvestYearCmd(); });

    // Managed timber land: Douglas-fir and hemlock, 40 years, medium site.
    make.addLand(
        [](PolygonFormModel& m) {
            m.optionClicked(2);
            m.include = true;
            m.name.text = "North Slope";
            m.areaChanged("10");
            species(m, 6, "FD", "70");
            species(m, 7, "HW", "30");
            typeAge(m, 1, "40");
            m.siteClassChosen(1, itemIndex(kSiteClassItems, "MEDIUM"));
        },
        [](HarvestCostModel& m) {
            m.choose(HarvestCostModel::Log, 3);  // Custom
            m.type(HarvestCostModel::DolM0, "20.00");
            m.choose(HarvestCostModel::Road, 1);  // EASY
        },
        "Pine mushrooms", {{NtpList::Price, "Moderate"}, {NtpList::Units, "Moderate"}, {NtpList::Harv, "Moderate"}});

    // Unmanaged timber land: redcedar, 60 years, medium site.
    make.addLand(
        [](PolygonFormModel& m) {
            m.optionClicked(1);
            m.include = true;
            m.name.text = "Creek Bottom";
            m.areaChanged("5");
            species(m, 0, "CW", "100");
            typeAge(m, 0, "60");
            m.siteClassChosen(0, itemIndex(kSiteClassItems, "MEDIUM"));
        },
        [](HarvestCostModel& m) {
            m.choose(HarvestCostModel::Log, 1);  // MODERATE
            m.choose(HarvestCostModel::Cut, 1);  // Partial cut
        },
        "", {});
    // Its partial cut of 40 %.
    ui.forms[FormId::HarvMeth] = [&] {
        HarvMethModel h = HarvMethModel::load(ws.Polygons.at(static_cast<std::size_t>(ws.CurPolyIndex)).HarvestPercent);
        h.partial = true;
        h.percentText = "40";
        ws.Polygons.at(static_cast<std::size_t>(ws.CurPolyIndex)).HarvestPercent = h.result().value();
    };
    main.run([&] { main.YieldCmd(1); });

    // Land without timber, with chanterelles.
    make.addLand(
        [](PolygonFormModel& m) {
            m.optionClicked(0);
            m.include = true;
            m.name.text = "Old Field";
            m.areaChanged("2.5");
        },
        {}, "Chanterelles", {{NtpList::Price, "Low"}, {NtpList::Units, "Low"}, {NtpList::Harv, "Low"}});

    // A cruised block of lodgepole pine, left out of the totals.
    make.addLand(
        [](PolygonFormModel& m) {
            m.optionClicked(3);
            m.include = false;
            m.name.text = "Cruise Block";
            m.areaChanged("3");
            typeAge(m, 2, "30");
            m.code[11].text = "PL";
            m.codeLostFocus(11);
            m.numberChanged(11, "360");
        },
        [](HarvestCostModel&) {}, "", {});

    if (failed) return 1;
    // Saved "on" the project's date, so that every build writes the same bytes.
    const std::string err = writeFileAtomically(argv[3], serializeProject(ws, projectDate));
    if (!err.empty()) {
        std::fprintf(stderr, "bkf_mksample: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
