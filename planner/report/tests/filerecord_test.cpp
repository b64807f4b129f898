// The planner's files on the record of files read, tried through the
// window as a user would: Print to File and Save As over each of them
// (the settings file before and after it exists, the catalogues, each
// reference file, the yield runs' template, the open project and a link
// at the project's own name) are refused with the file and its role, and
// every byte of every file is kept; Save As moves the record to its new
// name.
#include "bkf_reportwindows.h"  // the planner's headers before Qt's
#include "../../main/tests/fake_ui.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "aktesting.h"
#include "bkf_filerecord.h"
#include "bkf_mainwindow.h"
#include "fileio.h"

using namespace bkf;
namespace fs = std::filesystem;

namespace {

// A user's desk: a program folder of its own (the reference files, the
// catalogue, GROVA/ and MORV/), the settings file in a folder of its own
// (there or not yet), documents with the project S.BKF, the per-user data
// and working folders, and the planner's window over them, started on the
// project (or on a name that is not there: no project open, and no
// settings write).
struct Desk {
    appkit::testing::ScriptedUi ui;
    bkftest::TempDir home;
    std::string prog = home.file("prog/"), docs = home.file("docs/"), work = home.file("work/"),
                data = home.file("data/"), ini = home.file("config/bkf.ini"), project = home.file("docs/S.BKF");
    Workspace ws;
    std::unique_ptr<IniSettingsFile> settings;
    std::unique_ptr<BkfMainWindow> main;
    ReportForms* forms = nullptr;

    Desk(bool iniThere, bool projectOpen) {
        for (const std::string& d : {prog + "GROVA", prog + "MORV", docs, work, data, home.file("config")})
            fs::create_directories(d);
        const std::string built = bkftest::programFolder();
        for (const char* f : {"species.dat", "fiz.dat", "dist.dat", "distconvert.dat", "places.dat", "harvest.dat",
                              "ntp.dat", "map.gif"})
            fs::copy_file(built + f, prog + f);
        fs::copy_file(built + "GROVA/woodlot2.gvx", prog + "GROVA/woodlot2.gvx");
        fs::copy_file(bkftest::sampleProject(), project);
        if (iniThere) bkftest::writeFile(ini, "; the user's settings\r\n[FILES]\r\n");
        settings = std::make_unique<IniSettingsFile>(ini);
        main = std::make_unique<BkfMainWindow>(ws, *settings, PlannerPaths{prog, prog + "bkf", docs, work, "", data});
        forms = &installReportForms(*main);
        main->startUp({projectOpen ? project : home.file("docs/not there.BKF")});
        ui.messages.clear();
        QPrinter& p = main->printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setPageSize(QPageSize(QPageSize::Letter));
        p.setOutputFileName(QString::fromStdString(home.file("report.pdf")));
    }
    void command(const std::function<void(PlannerMain&)>& c) {
        main->model().run([&] { c(main->model()); });
    }
    // Every entry under the desk's folder: a file's bytes, a link's text.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(home.path())) {
            if (e.is_symlink())
                all[e.path().string()] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_regular_file())
                all[e.path().string()] = bkftest::readFile(e.path().string());
        }
        return all;
    }
    bool onRecord(const std::string& path, const std::string& role) const {
        for (const fileio::RunFile& f : fileio::FilesRead())
            if (f.path == path && f.role == role) return true;
        return false;
    }
};

// What a refusal says of the file written over: its own name when the
// user typed it, else what it is with the name it was noted by.
std::string which(const std::string& target, const std::string& noted, const std::string& role) {
    return target == noted ? target + " is " + role : "it is " + role + " (" + noted + ")";
}

// A file of the record, as the user meets it: the name typed, the file of
// the record that name writes over and what it is.
struct Row {
    const char* what;
    bool iniThere, projectOpen;
    std::function<std::string(Desk&)> target, noted;
    const char* role;
    std::function<void(Desk&)> prepare = [](Desk&) {};
};

std::vector<Row> recordRows() {
    std::vector<Row> rows = {
        {"the settings file, not there yet", false, false, [](Desk& d) { return d.ini; }, [](Desk& d) { return d.ini; },
         kSettingsFileRole},
        {"the settings file", true, true, [](Desk& d) { return d.ini; }, [](Desk& d) { return d.ini; },
         kSettingsFileRole},
        // Missing at the start, made by the recent files' write of the
        // project's opening.
        {"the settings file, made after the start", false, true, [](Desk& d) { return d.ini; },
         [](Desk& d) { return d.ini; }, kSettingsFileRole, [](Desk& d) { ASSERT_TRUE(fs::exists(d.ini)); }},
        {"the catalogue", true, true, [](Desk& d) { return d.prog + "ntp.dat"; },
         [](Desk& d) { return d.prog + "ntp.dat"; }, kCatalogueRole},
        {"the user's catalogue, not there yet", true, true, [](Desk& d) { return d.data + "ntp.dat"; },
         [](Desk& d) { return d.data + "ntp.dat"; }, kCatalogueRole},
        {"the yield runs' template", true, true, [](Desk& d) { return d.prog + "GROVA/woodlot2.gvx"; },
         [](Desk& d) { return d.prog + "GROVA/woodlot2.gvx"; }, kGvxTemplateRole},
        // The project's own name, made a link to dist.dat after it was
        // opened: the file written is dist.dat.
        {"a link at the project's own name", true, true, [](Desk& d) { return d.project; },
         [](Desk& d) { return d.prog + "dist.dat"; }, kReferenceFileRole,
         [](Desk& d) {
             fs::remove(d.project);
             fs::create_symlink(d.prog + "dist.dat", d.project);
         }},
    };
    for (const char* f : {"species.dat", "fiz.dat", "dist.dat", "distconvert.dat", "places.dat", "harvest.dat"}) {
        const std::string name = f;
        rows.push_back({f, true, true, [name](Desk& d) { return d.prog + name; },
                        [name](Desk& d) { return d.prog + name; }, kReferenceFileRole});
    }
    return rows;
}

// The open project, by its name and through a link: Print to File refuses
// it; for Save As it is the project's own file.
std::vector<Row> projectRows() {
    return {
        {"the open project", true, true, [](Desk& d) { return d.project; }, [](Desk& d) { return d.project; },
         kOpenProjectRole},
        {"a link to the open project", true, true, [](Desk& d) { return d.home.file("docs/report.pdf"); },
         [](Desk& d) { return d.project; }, kOpenProjectRole,
         [](Desk& d) { fs::create_symlink(d.project, d.home.file("docs/report.pdf")); }},
    };
}

}  // namespace

TEST(FileRecord, PrintToFileRefusesEveryFileOfTheRecordBeforeAnyQuestion) {
    std::vector<Row> rows = recordRows();
    for (Row& r : projectRows()) rows.push_back(std::move(r));
    for (const Row& r : rows) {
        Desk d(r.iniThere, r.projectOpen);
        r.prepare(d);
        const std::string target = r.target(d);
        const auto before = d.snapshot();
        PrintForm p(d.forms->sources(), 1, d.main.get());
        d.ui.answerFile(target);
        p.printCommand(0);
        ASSERT_EQ(d.ui.messages.size(), 1u) << r.what;  // no "Overwrite existing file" question
        EXPECT_EQ(d.ui.messages[0].caption, "Print") << r.what;
        EXPECT_EQ(d.ui.messages[0].text, "The file " + target + " could not be written.\n\nCannot write the PDF " +
                                             target + ": " + which(target, r.noted(d), r.role) +
                                             "; choose another name for the PDF")
            << r.what;
        EXPECT_EQ(p.status()->text(), "Not printed") << r.what;
        EXPECT_EQ(d.snapshot(), before) << r.what;
    }
}

TEST(FileRecord, SaveAsRefusesEveryFileOfTheRecordTheWorkingFilesAndTheLog) {
    std::vector<Row> rows = recordRows();
    for (const std::string& name : bkftest::kYieldRunWorkFileNames)
        rows.push_back({"a working file", true, true, [name](Desk& d) { return d.work + name; },
                        [name](Desk& d) { return d.work + name; }, kWorkFileRole,
                        [name](Desk& d) { bkftest::writeFile(d.work + name, "last run's " + name); }});
    rows.push_back({"the error log", true, true, [](Desk& d) { return d.data + "errorlog.txt"; },
                    [](Desk& d) { return d.data + "errorlog.txt"; }, kErrorLogRole});
    for (const Row& r : rows) {
        Desk d(r.iniThere, r.projectOpen);
        setErrorLogFolder(d.data);
        r.prepare(d);
        const std::string target = r.target(d), caption = d.main->model().state.caption;
        const auto before = d.snapshot();
        const std::vector<fileio::RunFile> record = fileio::FilesRead();
        d.ui.answerFile(target);
        d.command([](PlannerMain& m) { m.SaveAsCmd(); });
        ASSERT_EQ(d.ui.messages.size(), 1u) << r.what;  // no "Overwrite existing file?" question
        EXPECT_EQ(d.ui.messages[0].text, "The project could not be saved.\nCannot write the project " + target + ": " +
                                             which(target, r.noted(d), r.role) +
                                             "; choose another name for the project")
            << r.what;
        EXPECT_EQ(d.main->model().state.caption, caption) << r.what;
        EXPECT_EQ(fileio::FilesRead().size(), record.size()) << r.what;
        EXPECT_EQ(d.onRecord(d.project, kOpenProjectRole), r.projectOpen) << r.what;
        EXPECT_EQ(d.snapshot(), before) << r.what;
        setErrorLogFolder("");
    }
}

// The project's own file, by its name or through a link, is the one file
// Save As may replace (after the question); Save over a project whose
// name was made a link to a file of the record is refused as Save As is.
TEST(FileRecord, SaveAsOverTheProjectsOwnFileSavesAndSaveThroughAPlantedLinkIsRefused) {
    for (const Row& r : projectRows()) {
        Desk d(true, true);
        r.prepare(d);
        const std::string target = r.target(d);
        d.ui.answerFile(target);
        d.ui.answerMessages({appkit::IDOK});
        d.command([](PlannerMain& m) { m.SaveAsCmd(); });
        ASSERT_EQ(d.ui.messages.size(), 1u) << r.what;
        EXPECT_EQ(d.ui.messages[0].text, "Overwrite existing file?") << r.what;
        EXPECT_EQ(d.ws.ProjectFileName, target) << r.what;
        EXPECT_TRUE(d.onRecord(target, kOpenProjectRole)) << r.what;
    }
    Desk d(true, true);
    const auto link = recordRows()[6];
    ASSERT_EQ(std::string(link.what), "a link at the project's own name");
    link.prepare(d);
    d.ws.CurProject.UserName = "changed";
    const auto before = d.snapshot();
    d.command([](PlannerMain& m) { m.SaveCmd(); });
    ASSERT_EQ(d.ui.messages.size(), 1u);
    EXPECT_EQ(d.ui.messages[0].text, "The project could not be saved.\nCannot write the project " + d.project + ": " +
                                         which(d.project, d.prog + "dist.dat", kReferenceFileRole) +
                                         "; choose another name for the project");
    EXPECT_EQ(d.snapshot(), before);
}

// Save As A -> B: B is on the record and A no longer is, so Print to File
// may replace A (after its question) and is refused for B.
TEST(FileRecord, SaveAsMovesTheRecordToTheNewName) {
    Desk d(true, true);
    const std::string a = d.project, b = d.home.file("docs/B.BKF");
    ASSERT_TRUE(d.onRecord(a, kOpenProjectRole));
    d.ui.answerFile(b);
    d.command([](PlannerMain& m) { m.SaveAsCmd(); });
    ASSERT_TRUE(d.ui.messages.empty());
    EXPECT_TRUE(d.onRecord(b, kOpenProjectRole));
    EXPECT_FALSE(d.onRecord(a, kOpenProjectRole));

    PrintForm p(d.forms->sources(), 1, d.main.get());
    d.ui.answerFile(b);
    p.printCommand(0);
    ASSERT_EQ(d.ui.messages.size(), 1u);
    EXPECT_EQ(d.ui.messages[0].caption, "Print");
    EXPECT_EQ(p.status()->text(), "Not printed");
    d.ui.messages.clear();
    d.ui.answerFile(a);
    d.ui.answerMessages({appkit::IDOK});
    p.printCommand(0);
    ASSERT_EQ(d.ui.messages.size(), 1u);
    EXPECT_EQ(d.ui.messages[0].text, "Overwrite existing file S.BKF?");
    EXPECT_EQ(p.status()->text(), "Done");
    EXPECT_EQ(bkftest::readFile(a).rfind("%PDF", 0), 0u);

    // A new project notes no file.
    d.command([](PlannerMain& m) { m.NewCmd(); });
    EXPECT_FALSE(d.onRecord(b, kOpenProjectRole));
}
