// A scripted PlannerUi for the main window's logic: answers boxes, inputs
// and file dialogs from queues, runs form hooks, and records everything.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../../workspace/tests/test_util.h"
#include "bkf_mainmodel.h"
#include "bkf_projectfile.h"

namespace bkftest {

struct Box {
    std::string text, title;
    bkf::MsgIcon icon;
    bkf::MsgButtons buttons;
};

class FakeUi : public bkf::PlannerUi {
public:
    std::deque<int> answers;                       // then decide, then the first button
    std::function<int(const Box&)> decide;         // answers a box when the queue is empty
    std::deque<std::string> inputs;                // then "" (cancel)
    std::deque<std::optional<std::string>> files;  // then cancel
    std::map<bkf::FormId, std::function<void()>> forms;
    std::vector<Box> boxes;
    std::vector<bkf::FormId> shown;
    std::vector<std::string> opened, prompts, fileTitles;
    std::string clipboard;
    int ended = 0, mapW = 872, mapH = 844;
    bool mapLoads = true;
    std::vector<std::pair<int, int>> cutOuts;

    int message(const std::string& text, const std::string& title, bkf::MsgIcon icon, bkf::MsgButtons b) override {
        boxes.push_back({text, title, icon, b});
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        if (decide) return decide(boxes.back());
        return b == bkf::MsgButtons::YesNo || b == bkf::MsgButtons::YesNoCancel ? bkf::kAnswerYes : bkf::kAnswerOk;
    }
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& def) override {
        prompts.push_back(prompt + "|" + title + "|" + def);
        if (inputs.empty()) return "";
        std::string s = inputs.front();
        inputs.pop_front();
        return s;
    }
    std::optional<std::string> chooseProjectFile(bool, const std::string& title, const std::string& start) override {
        fileTitles.push_back(title + "|" + start);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    bool opens = true;  // what openDocument answers
    bool openDocument(const std::string& p) override {
        opened.push_back(p);
        return opens;
    }
    void showForm(bkf::FormId f) override {
        shown.push_back(f);
        auto it = forms.find(f);
        if (it != forms.end()) it->second();
    }
    void printSetup() override {}
    void setClipboard(const std::string& t) override { clipboard = t; }
    void endProgram() override { ++ended; }
    bool loadLargeMap(const std::string&) override { return mapLoads; }
    int largeMapWidth() const override { return mapLoads ? mapW : 0; }
    int largeMapHeight() const override { return mapLoads ? mapH : 0; }
    void drawSmallMap(int x, int y) override { cutOuts.emplace_back(x, y); }
    void clearSmallMap() override {}
    void stateChanged() override {}
};

// The program folder of the build (the tests run in it).
inline std::string programFolder() { return std::string(SUITE_RUNTIME_DIR) + "/"; }
// The tests' project with straight-line curves (bkf_mkfixture), whose
// figures the tests work out by hand.
inline std::string sampleProject() { return programFolder() + "testdata/planner/Hand Worked.BKF"; }

// A planner over a fresh workspace with its own documents folder.
struct Planner {
    TempDir home;
    bkf::Workspace ws;
    forms::FlexGridData grid;
    FakeUi ui;
    bkf::MemorySettings settings;
    bkf::PlannerMain main;
    explicit Planner(std::string program = programFolder())
        : main(ws, grid, ui, settings,
               {program, program + "bkf", home.file("docs/"), home.file("work/"), "", home.file("data/")}) {}
    bool start(std::vector<std::string> args = {}) { return main.StartUp(args); }
    // A started planner with the sample project loaded.
    void startSample() { start({sampleProject()}); }
    const std::string& cell(int r, int c) const { return grid.text(r, c); }
};

}  // namespace bkftest
