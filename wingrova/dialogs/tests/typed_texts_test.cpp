// Every box of wingrova whose typed text the stand file keeps, found by a
// census of the writer's calls in wingrova's sources: each is given
// "Œuvre épinette", "Ł", an emoji, a text of its limit ending in "é" and one
// past it, pressed OK (the box's dialog, then the dialog over the record
// that opened it), and the stand saved and opened again. A text is
// refused with its reason (the field as it was) or kept, one Windows-1252
// byte a character, byte for byte after the reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include <unistd.h>

#include "aktesting.h"
#include "econ_dialogs.h"
#include "labour_dialogs.h"
#include "projectfile.h"
#include "oaf_dialogs.h"
#include "projectdesc_dialog.h"
#include "sample_stand.h"
#include "silv_dialogs.h"
#include "species_dialogs.h"
#include "stand_economics.h"

using namespace appkit;
using appkit::testing::ScriptedUi;
namespace fs = std::filesystem;

namespace {

// A box of the stand file: how the dialog over the record is opened, the
// act on it that opens the box's own dialog (none: the box is in it), the
// box's edit, and the field it fills.
struct StandBox {
    const char* name;
    const char* source;  // the file (under wingrova/) that reads the box
    std::size_t limit;   // characters
    std::function<std::unique_ptr<Dialog>(Document_Output_Tables&)> open;
    std::function<void(Dialog&)> reach;  // opens the box's dialog, answered by the test's script
    int edit;
    std::function<std::string(const InRcd&)> field;  // the bytes up to the NUL
    std::function<void(InRcd&, const char*)> put;    // writes a field's bytes before the dialog opens
};

std::string Field(const char* f, std::size_t size) { return std::string(f, strnlen(f, size)); }

void PutField(char* f, std::size_t size, const char* bytes) {
    std::memset(f, 0, size);
    std::memcpy(f, bytes, std::min(size, std::strlen(bytes)));
}

// One agent of the stand's list, with one step, named `bytes`.
void PutAgent(InRcd& in, const char* bytes) {
    in.num_oaf = 1;
    in.oaf_agent[0] = Oaf();
    PutField(in.oaf_agent[0].name, sizeof in.oaf_agent[0].name, bytes);
    in.oaf_agent[0].NumEntries(1);
    *in.oaf_agent[0].Entry(0) = {50.0f, {0.9f, 0.8f, 0.7f}};
}

std::vector<StandBox> StandBoxes() {
    auto otherTreatment = [](const InRcd& in) {
        return Field(in.econ.other_treat_name, sizeof in.econ.other_treat_name);
    };
    auto putOtherTreatment = [](InRcd& in, const char* b) {
        PutField(in.econ.other_treat_name, sizeof in.econ.other_treat_name, b);
    };
    return {
        {"Jobs > Other: Description", "dialogs/labour/labour_dialogs.cpp", 49,
         [](Document_Output_Tables& rec) { return std::make_unique<LR_OtherDialog>(nullptr, rec.input.econ, rec); },
         nullptr, 102, otherTreatment, putOtherTreatment},
        {"Silviculture: Other Treatment", "dialogs/labour/silv_dialogs.cpp", 49,
         [](Document_Output_Tables& rec) {
             return std::make_unique<SilvDialog>(nullptr, rec.input.econ, rec.input.geo, rec, false);
         },
         nullptr, IdSilvOtherName, otherTreatment, putOtherTreatment},
        {"Project Title", "dialogs/stand/projectdesc_dialog.cpp", 30,
         [](Document_Output_Tables& rec) {
             return std::make_unique<ProjectDescDialog>(nullptr, rec, rec.input.econ, rec.input.geo);
         },
         nullptr, 2870, [](const InRcd& in) { return Field(in.project_description, sizeof in.project_description); },
         [](InRcd& in, const char* b) { PutField(in.project_description, sizeof in.project_description, b); }},
        // The species name: the rename dialog a double-click on the name
        // opens; the record's Identity field keeps 29 characters and the NUL
        // the stand file's reader asks for.
        {"Species Specifications: species name", "dialogs/stand/species_dialogs.cpp", 29,
         [](Document_Output_Tables& rec) { return std::make_unique<SpeciesInfoDialog>(nullptr, rec); },
         [](Dialog& d) { d.notify(2710, Event::DblClk); }, 102,
         [](const InRcd& in) { return Field(in.species[0].Identity, sizeof in.species[0].Identity); },
         [](InRcd& in, const char* b) { PutField(in.species[0].Identity, sizeof in.species[0].Identity, b); }},
        // An agent's name: the name combo of the stand's agent list.
        {"OAFs: agent name", "dialogs/treatments/oaf_model.cpp", 24,
         [](Document_Output_Tables& rec) {
             return std::make_unique<treatments::OAFAgent>(nullptr, treatments::kStandAgents, &rec.input, nullptr);
         },
         nullptr, 114, [](const InRcd& in) { return Field(in.oaf_agent[0].name, sizeof in.oaf_agent[0].name); },
         PutAgent},
    };
}

// The boxes whose text goes to another file or packet, or to a field this
// table cannot reach from one dialog, each with the test that holds it the
// same way (the census counts them too).
const std::map<std::string, int> kHeldElsewhere = {
    // the curve name of a plot (a packet): PlotViews tests of the curve name
    {"plotting/plot_dialogs.cpp", 1},
    // the export file's delimiter: GrovaAppTest.TheOtherDelimiterIsOneWindows1252ByteOrRefused
    {"core/text_view.cpp", 1},
};

// The number of calls of the typed-text writer in each source of wingrova
// (tests aside): acceptedCp1252, cp1252FromTyped and EconDialog's
// ReadOtherTreatmentName, which every form of the description calls.
std::map<std::string, int> WriterCalls() {
    const fs::path root = fs::path(SUITE_SOURCE_DIR) / "wingrova";
    const std::regex call(R"((^|[^A-Za-z0-9_])(acceptedCp1252|cp1252FromTyped|ReadOtherTreatmentName)\s*\()");
    std::map<std::string, int> calls;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (!e.is_regular_file() || e.path().extension() != ".cpp" || rel.find("/tests/") != std::string::npos)
            continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string code = line.substr(0, line.find("//"));
            for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
                ++calls[rel];
        }
    }
    // The shared reader of the description (its definition and its call of
    // acceptedCp1252): the forms' calls of it are counted.
    calls.erase("dialogs/economics/econ_dialog_base.cpp");
    return calls;
}

class TypedTexts : public dialogs_testing::SampleStand {
protected:
    void SetUp() override {
        SampleStand::SetUp();
        InRcd& in = rec->input;
        in.geo = SiteGeography{0, 0, 11, 20.0f};
        SetEconomicDefaults(&in.econ, &in.geo, rec.get());
        dir_ = fs::temp_directory_path() / ("typed_texts_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        SampleStand::TearDown();
    }
    // The record saved and opened again.
    std::unique_ptr<InRcd> Reopened() {
        const std::string path = (dir_ / "stand.grv").string();
        std::string why;
        EXPECT_TRUE(WriteProjectFile(path.c_str(), &rec->input, &why)) << why;
        auto back = std::make_unique<InRcd>();
        ProjectReadReport report;
        EXPECT_EQ(ReadProjectFile(path.c_str(), back.get(), nullptr, nullptr, &report), 0) << report.detail;
        return back;
    }
    // Opens the box over the record, types `typed` into it (null: leaves
    // its text as shown, into *shown when given) and presses OK on the
    // box's dialog and, when the box has a dialog of its own, then on the
    // dialog over the record. True when the box's dialog took the text.
    bool Enter(const StandBox& box, const std::string* typed, std::string* shown = nullptr) {
        ScriptedUi& ui = *ui_;
        std::unique_ptr<Dialog> d = box.open(*rec);
        auto type = [&](Dialog& b) {
            if (shown) *shown = b.text(box.edit);
            if (typed) b.setText(box.edit, *typed);
            b.command(IdOk);
            return b.result() == IdOk;
        };
        if (!box.reach) return type(*d);
        bool took = false;
        ui.answerDialog([&](Dialog& b) {
            took = type(b);
            return took ? IdOk : IdCancel;
        });
        box.reach(*d);
        d->command(IdOk);
        EXPECT_EQ(d->result(), IdOk) << "the dialog over the record";
        return took;
    }
    fs::path dir_;
    ScriptedUi* ui_ = nullptr;
};

}  // namespace

TEST_F(TypedTexts, EveryBoxOfTheStandFileIsInTheTable) {
    std::map<std::string, int> listed = kHeldElsewhere;
    for (const StandBox& b : StandBoxes()) ++listed[b.source];
    EXPECT_EQ(WriterCalls(), listed) << "a box that reads a typed text joins the table (or the list of those held "
                                        "elsewhere, with the test that holds it)";
}

TEST_F(TypedTexts, EachBoxKeepsWindows1252ByteForByteOrRefusesWithItsReason) {
    const std::string lacks =
        " cannot be stored: the stand file holds only the characters of Windows-1252 (Western European).";
    for (const StandBox& box : StandBoxes()) {
        const std::string fill(box.limit - 1, 'a');
        const struct {
            std::string typed, bytes, refusal;
        } cases[] = {
            {"\xC5\x92uvre \xC3\xA9pinette", "\x8Cuvre \xE9pinette", ""},
            {"\xC5\x81", "", "The character \"\xC5\x81\"" + lacks},
            {"x\xF0\x9F\x98\x80y", "", "The character \"\xF0\x9F\x98\x80\"" + lacks},
            {fill + "\xC3\xA9", fill + "\xE9", ""},
            {fill + "a\xC3\xA9", "",
             "The text is " + std::to_string(box.limit + 1) + " characters long: this box holds at most " +
                 std::to_string(box.limit) + "."},
            // Past QLineEdit's own maximum (32767 UTF-16 units): the box
            // holds the text whole, its length and an emoji at its end
            // never cut.
            {std::string(40000, 'a'), "",
             "The text is 40000 characters long: this box holds at most " + std::to_string(box.limit) + "."},
            {std::string(32767, 'a') + "\xF0\x9F\x98\x80", "", "The character \"\xF0\x9F\x98\x80\"" + lacks},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(box.name) + ": " + c.typed.substr(0, 40));
            const std::string before = "Kept";
            box.put(rec->input, before.c_str());
            ScriptedUi ui;
            ui_ = &ui;
            const bool took = Enter(box, &c.typed);
            if (c.refusal.empty()) {
                EXPECT_TRUE(took);
                EXPECT_TRUE(ui.messages.empty());
                EXPECT_EQ(box.field(rec->input), c.bytes);
                EXPECT_EQ(box.field(*Reopened()), c.bytes);
                continue;
            }
            EXPECT_FALSE(took);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.refusal);
            EXPECT_EQ(box.field(rec->input), before);
        }
    }
}

// A stored text the box shows and the user leaves is kept byte for byte,
// even one Windows-1252 leaves undefined; the box shows it as text.
TEST_F(TypedTexts, ATextLeftAsShownKeepsItsBytes) {
    for (const StandBox& box : StandBoxes()) {
        SCOPED_TRACE(box.name);
        box.put(rec->input, "\x8Cuvre \xE9pinette \x81");
        ScriptedUi ui;
        ui_ = &ui;
        std::string shown;
        EXPECT_TRUE(Enter(box, nullptr, &shown));
        EXPECT_EQ(shown, "\xC5\x92uvre \xC3\xA9pinette \xC2\x81");
        EXPECT_EQ(box.field(*Reopened()), "\x8Cuvre \xE9pinette \x81");
    }
}
