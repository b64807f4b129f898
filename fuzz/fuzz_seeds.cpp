// Writes the seed corpus of every fuzz target into <root>/<target>/: the
// sample data of data/ and files the suite writes itself (a plot file,
// protocol transactions, a project file, a settings file, a planner
// project). Usage: fuzz_seeds <root>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "batch_file.h"
#include "bkf_projectfile.h"
#include "bkf_workspace.h"
#include "fuzz_support.h"
#include "ini_defaults.h"
#include "inifile.h"
#include "plot_document.h"
#include "plot_file.h"
#include "plot_protocol.h"
#include "projectfile.h"
#include "specbase.h"

namespace fs = std::filesystem;

namespace {

std::string root;

void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(root + "/" + target);
    // named-write: a seed in the fuzz corpus folder
    fuzz::WriteFile(root + "/" + target + "/" + name, bytes);
}
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::string Data(const std::string& rel) { return fuzz::ReadFile(std::string(SUITE_SOURCE_DIR) + "/data/" + rel); }

void BatchSeeds() {
    Seed("fuzz_batch_file", "sample.gvx", Data("stands/sample.gvx"));
    const auto image = BatchRcdImage(MakeDefaultBatchRcd());
    Seed("fuzz_batch_file", "default.gvx", std::string(image.begin(), image.end()));
    for (const char* f : {"stands.fmt", "stands_custom.fmt"})
        Seed("fuzz_format_file", f, Data(std::string("stands/") + f));
    Seed("fuzz_mapping_files", "sample", Data("stands/siconv.dat") + std::string(1, '\0') + Data("stands/grvconv.dat"));

    // Each sample stand alone, in the three output formats; some with
    // retention fields past column 119 (edge type in bits 2-3).
    std::istringstream lines(Data("stands/stands.dat"));
    std::string line;
    int n = 0;
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {}
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const int format = n % 3;
        std::string text = line;
        int edge = 0;
        if (n % 4 == 1) {
            text.resize(119, ' ');
            text += "M  400 S     30  20  25";  // Armillaria M; edge 400, S, -, 20 %, 25 m
            edge = n % 3;
        }
        Seed("fuzz_input_line", "stand" + std::to_string(n),
             std::string(1, static_cast<char>(format | (edge << 2))) + text + "\r\n");
        ++n;
    }
}

void PlotSeeds() {
    PlotDocument doc;
    doc.GetPlot().SetTitle(std::string("Yield"));
    doc.DefineCurve("Vol", std::string("Volume"), std::string("yr"), std::string("m3/ha"), std::string("Age"),
                    std::string("Volume"), 1, true);
    doc.DefineCurve("Ht", std::string("Height"), std::string("yr"), std::string("m"), {}, {}, 3, true);
    double x[4] = {10, 20, 30, 40}, y[4] = {1, 50, 180, 320};
    doc.AppendCurveRun("Vol", 4, x, y);
    doc.AppendCurveRun("Vol", 2, x, y);
    doc.AppendCurveRun("Ht", 3, x, y);
    doc.GetPlot().MoveCurveToStart("Ht");
    Seed("fuzz_plot_file", "yield.plt", Bytes(*EncodePlotFile(doc.GetPlot())));
    Seed("fuzz_plot_file", "empty.plt", Bytes(*EncodePlotFile(Plot())));

    auto tx = [](int kind, const std::string& body) {
        std::string t(1, static_cast<char>(kind));
        t += static_cast<char>(body.size() & 0xFF);
        t += static_cast<char>(body.size() >> 8);
        return t + body;
    };
    plotproto::AxisValues axes{0, 100, 10, 0, 500, 50, 0, 0};
    const std::string session =
        tx(0, "TITLE(\"Yield\")") +
        tx(3, Bytes(plotproto::BuildLogicalCurvePacket("Vol", "Volume", "yr", "m3", "Age", "V", 1))) +
        tx(3, Bytes(plotproto::BuildCurveDataPacket("Vol", 4, x, y))) +
        tx(3, Bytes(plotproto::BuildGraphControlPacket(3, "Yield", axes, 0, 1))) + tx(2, "CURVEEXISTS(\"Vol\")") +
        tx(2, "MOVECURVETOEND(\"Vol\")") + tx(1, "GETNAMES()") + tx(0, "DATA") + tx(2, "DELCURVE(\"Vol\")") +
        tx(2, "ALLOWAUTOREDRAW(0)") + tx(1, "GETVERSION()");
    Seed("fuzz_plot_packets", "session", session);
    std::string legacy(3392, '\0');
    legacy[0] = 2;
    std::memcpy(&legacy[2], "Legacy", 6);  // cp1252: an ASCII word of a seed file
    Seed("fuzz_plot_packets", "legacy", tx(3, legacy) + tx(3, std::string(20, '*') + "V2"));
}

void ProgramFileSeeds() {
    GetSpecies(fuzz::ProgramFolder().c_str());
    const std::string scratch = fuzz::ScratchDir();

    // A project file of the current release and the settings file of the
    // built-in new stand.
    auto doc = std::make_unique<Document_Output_Tables>();
    ReadDefaultStandSettings((scratch + "/none.ini").c_str(), doc.get(), nullptr);
    ReadEconomicDefaults((scratch + "/none.ini").c_str(), doc.get(), nullptr);
    const std::string grv = scratch + "/stand.grv";
    if (WriteProjectFile(grv.c_str(), &doc->input)) Seed("fuzz_project_file", "stand.grv", fuzz::ReadFile(grv));
    const std::string ini = scratch + "/wingrova.ini";
    {
        Profile p(kStandDefaultsSection, ini.c_str());
        WriteDefaultStandSettings(p, doc.get());
        p.SetSection(kEconomicDefaultsSection);
        WriteEconomicDefaults(p, doc.get());
    }
    // The built-in stand's settings, one seed per section: each reader reads
    // its own section, and a smaller file runs faster.
    const std::string whole = fuzz::ReadFile(ini);
    const std::size_t econ = whole.find("[Economic Analysis Defaults]");
    if (econ == std::string::npos) fuzz::Fail("no economics section in the settings file", __FILE__, __LINE__);
    Seed("fuzz_settings_file", "stand.ini", whole.substr(0, econ));
    Seed("fuzz_settings_file", "economics.ini", whole.substr(econ));
    Seed("fuzz_settings_file", "small.ini",
         "; comment\r\n[Default Stand Settings]\r\nNumber Of Species=1\r\n'Key' = \"v\"\r\n");

    // The small database's files (the sample's are 22 MB).
    const std::string small = fuzz::ProgramFolder() + "/small_specdb";
    const std::string spec = fuzz::ReadFile(small + "/SpecTrt.Dbf"), yield = fuzz::ReadFile(small + "/YieldTbl.Dbf");
    if (spec.empty() || yield.empty())
        fuzz::Fail(("no small species database in " + small).c_str(), __FILE__, __LINE__);
    Seed("fuzz_species_db", "spectrt", std::string(1, '\0') + spec);
    Seed("fuzz_species_db", "yieldtbl", std::string(1, '\1') + yield);
    // Its YieldTbl.Dbf claiming 4096 records in its header (32-bit count at
    // byte 4): a file that large is read on several threads, and this one is
    // refused where its records end.
    std::string claims = yield;
    if (claims.size() < 8) fuzz::Fail("the small YieldTbl.Dbf has no header", __FILE__, __LINE__);
    claims.replace(4, 4, std::string("\x00\x10\x00\x00", 4));
    Seed("fuzz_species_db", "yieldtbl-claims-4096", std::string(1, '\1') + claims);
}

void PlannerSeeds() {
    bkf::Workspace ws;
    Seed("fuzz_planner_project", "blank.bkf", bkf::serializeProject(ws, 39207.5));
    const char* files[] = {"species.dat", "fiz.dat", "dist.dat", "distconvert.dat", "places.dat", "harvest.dat"};
    for (int i = 0; i < 6; ++i)
        Seed("fuzz_planner_refdata", files[i],
             std::string(1, static_cast<char>(i)) + Data(std::string("planner/") + files[i]));
    const std::string ntp = fuzz::ReadFile(fuzz::ProgramFolder() + "/ntp.dat");
    if (!ntp.empty()) Seed("fuzz_planner_refdata", "ntp.dat", std::string(1, '\6') + ntp);
    Seed("fuzz_planner_refdata", "ntp_products.txt", std::string(1, '\7') + Data("planner/ntp_products.txt"));
}

// A standard output table as bgrova writes it (CR CR LF line ends), and
// bgrova's settings file.
void BgrovaOutputSeeds() {
    std::string t =
        "FILE    : sample.gvx                       2007-05-15\r\r\n"
        "AGENCY  : Brackenfold   \r\r\n"
        "                                             VEXLOR Version 1.00\r\r\n\r\r\n"
        "TABLE   : 2\r\r\n"
        "------------------====================================-------------------\r\r\n"
        "  Age  Vol    QMD   Ht\r\r\n";
    for (int a = 0; a <= 350; a += 10) {
        char row[64];
        std::snprintf(row, sizeof row, "%5d %7.1f %6.1f %5.1f\r\r\n", a, a * 10.0, 20.0, 30.0);
        t += row;
    }
    t += "----------------------------------\r\r\n";
    Seed("fuzz_yield_import", "standard.out", t);
    Seed("fuzz_yield_import", "errors.err", "   Input file: in.dat\r\n\r\n\r\n   *** No errors ***\r\n");
    // A volume no 32-bit cell of a curve holds (it once gave an endless
    // total and culmination).
    Seed("fuzz_yield_import", "unfit.out",
         "h1\r\nh2\r\nh3\r\n----------------------------------\r\n  Age   Volume\r\n   10    50.0\r\n"
         "   20 1.0e300\r\n   30    70.0\r\n----------------------------------\r\n");
    Seed("fuzz_yield_import", "morvout.dat",
         "Yield table: x\r\nBKF        1   10     10.0     20.0\r\nBKF        1   20     9e39   -1e300      5.0\r\n"
         "VVVVVV\r\nBKF        1  350      1.0\r\n");
    Seed("fuzz_bgrova_preferences", "bgrova.ini",
         "[Preferences]\r\nFont Size=16\r\nFont Ital=OFF\r\nFont Weight=400\r\nFont Name=Courier New\r\n"
         "[Recent Files]\r\nFile1=/home/a/w.gvx\r\nFile2=b.gvx\r\n");
    Seed("fuzz_bgrova_preferences", "standard.out", t);
    // Values that reading changes unless they are written quoted.
    // The settings files of the planner and of wingrova as users keep them:
    // a byte-order mark, comments, sections of their own, numbers not
    // written whole.
    Seed("fuzz_planner_settings", "bkf.ini",
         "\xEF\xBB\xBF[ASSOCIATION]\r\nAnswered=no\r\n; mine\r\n[FILES]\r\nFILE0=/w/a.BKF\r\nFILE1=\r\n"
         "FILE0=/w/b.BKF\r\n[Custom] \r\nNote= kept \r\n");
    Seed("fuzz_wingrova_preferences", "wingrova.ini",
         "\xEF\xBB\xBF[Preferences]\r\nTool Bar=ON\r\nUnits=Imperial\r\nPreface Default=1\r\nPlot Curve=\r\n"
         "Plot Axis 1=2x\r\nPlot Type=1\r\nFont Size=13.7\r\nFont Name=\"Courier New \"\r\nFont Weight=700\r\n"
         "TableSpec Precision=70000\r\nDatabase Directory=/db\r\n");
    Seed("fuzz_vexlor_defaults", "wingrova.ini",
         "[Vexlor Engine Defaults]\nVersion=120\nAT Natural=0\nAT Planted=1\nBA Natural=2.5\nBL Planted=5x\n"
         "CWC Natural=\nFDC Natural=99\n[Preferences]\nUnits=Metric\n");
    Seed("fuzz_bgrova_preferences", "quoted.ini",
         "[Preferences]\r\nFont Name=\"\"Courier New\"\"\r\n[Recent Files]\r\nFile1=\"'/a/w.gvx'\"\r\n"
         "File2=\"  b.gvx \"\r\n");
}

// morvbat's line definitions (those of its tests), then a NUL and stand
// lines: the reference stand, a refused one and a blank line; and
// definitions with a field past what a line holds.
void MorvSeeds() {
    const std::string defs = fuzz::ReadFile(std::string(SUITE_SOURCE_DIR) + "/platform/morv/tests/data/linedef.txt");
    std::string stand =
        "BKF      1     FD  70   HW  30       0        0        0        0    100  C  0        12.5  1.00  28.0";
    Seed("fuzz_morv_batch", "reference", defs + std::string(1, '\0') + stand + "\r\n");
    std::string refused = stand;
    refused.replace(9, 4, " 1.5");
    refused.replace(98, 4, "25,5");
    Seed("fuzz_morv_batch", "refused", defs + std::string(1, '\0') + stand + "\r\n\r\n" + refused + "\n");
    Seed("fuzz_morv_batch", "definitions", defs);
    // An error-line field at column 666,666,666 (every error line 666 MB).
    std::string far = defs;
    const std::string errorMsg = "ErrorMsg                Character            34   -150";
    far.replace(far.find(errorMsg), errorMsg.size(), "ErrorMsg                Character            666666666   -150");
    Seed("fuzz_morv_batch", "field past a line", far + std::string(1, '\0') + refused + "\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    root = argv[1];
    BatchSeeds();
    PlotSeeds();
    ProgramFileSeeds();
    PlannerSeeds();
    BgrovaOutputSeeds();
    MorvSeeds();
    return 0;
}
