// The data half of the batch document: set-up, open, save, prompts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <unistd.h>

#include "batch_document.h"
#include "vexlor.h"

namespace fs = std::filesystem;

namespace {

// A code as a file holds it.
appkit::Cp1252Text Code(const char* code) { return appkit::cp1252FromFile(code); }

// Records every message box and answers questions as told.
class ScriptedUi : public BatchUi {
public:
    // One message box as recorded: kind is "error", "warning" or "question", set by the override
    // that saw it, with the text and caption as passed.
    struct Shown {
        std::string kind, text, caption;
    };
    void ShowError(const std::string& text, const std::string& caption) override {
        shown.push_back({"error", text, caption});
    }
    void ShowWarning(const std::string& text, const std::string& caption) override {
        shown.push_back({"warning", text, caption});
    }
    // Records the question like any other box, then returns the scripted answer, so a test decides
    // whether a prompt leads to a run.
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        shown.push_back({"question", text, caption});
        return answer;
    }
    // Every box in the order shown; tests clear it between cases so that the count covers only the
    // step under test.
    std::vector<Shown> shown;
    bool answer = false;
};

// Reads the whole file as raw bytes; a missing file gives an empty vector, because the unopened
// stream yields nothing.
std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BatchDocumentTest : public ::testing::Test {
protected:
    // Each test gets its own folder under the gtest temp folder, named by test and process id, so
    // concurrent runs of the binary never share one; leftovers of an earlier run are removed
    // first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("bgrova_doc_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The untitled counter points at the fixture's counter_, so tests see how many names were
    // handed out; run_batch only counts calls in runs_ instead of running a batch.
    BatchDocContext context(BatchUi* ui) {
        BatchDocContext c;
        c.ui = ui;
        c.untitled_counter = &counter_;
        c.run_batch = [this](BatchDocumentCore&) { ++runs_; };
        return c;
    }

    // Writes a release-19 file with the given changed_since_run and
    // mappings.
    std::string writeFile(const std::string& name, std::int16_t changedSinceRun, bool withMappings) {
        BatchRcd rec = MakeDefaultBatchRcd();
        rec.changed_since_run = changedSinceRun;
        std::strcpy(rec.input_path, "in.txt");
        // With mappings, the record stores a list holding one entry for code ZZ, so a reader that
        // takes the stored list ends with exactly that entry instead of the defaults.
        if (withMappings) {
            ConvList list;
            list.Set(Code("ZZ"), 'X', species_remap("SW", 'X'), CONV_KIND_SI);
            list.StoreInRecord(rec);
        }
        // EXPECT rather than ASSERT: gtest's fatal assertions return void and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(WriteBatchRecord(rec, path(name)), 0);
        return path(name);
    }

    fs::path dir_;
    // Next untitled number; starting at 1 makes the first new document UnNamed1, and each new
    // untitled document takes one more.
    int counter_ = 1;
    int runs_ = 0;
};

}  // namespace

// A document without a path needs the wizard and takes the next untitled number: two documents get
// 1 and 2 and leave the counter at 3.
TEST_F(BatchDocumentTest, NewDocumentsAreSetUpAndNumbered) {
    BatchDocumentCore first(context(nullptr));
    ASSERT_EQ(first.InitDoc(), BatchInitResult::NeedsWizard);
    EXPECT_EQ(first.Title(), "UnNamed1");
    BatchDocumentCore second(context(nullptr));
    ASSERT_EQ(second.InitDoc(), BatchInitResult::NeedsWizard);
    EXPECT_EQ(second.Title(), "UnNamed2");
    EXPECT_EQ(counter_, 3);

    // A new document's settings equal the default record byte for byte, compared through their
    // file images over the full record size.
    const BatchRcd& s = second.Settings();
    const auto image = BatchRcdImage(s);
    EXPECT_EQ(std::memcmp(image.data(), BatchRcdImage(MakeDefaultBatchRcd()).data(), BATCH_RECORD_SIZE), 0);
    EXPECT_EQ(second.Mappings().Count(), CONV_DEFAULT_COUNT);

    // Set-up allocates the output tables (rows and cohort volumes are non-null) but leaves them
    // empty: num_rows -1 and no economic or jobs results.
    Document_Output_Tables& r = second.Record();
    EXPECT_NE(r.rows, nullptr);
    EXPECT_NE(r.cwd_cohort_volume[7], nullptr);
    EXPECT_EQ(r.num_rows, -1);
    EXPECT_EQ(r.economic_results, nullptr);
    EXPECT_EQ(r.jobs_results, nullptr);
    EXPECT_EQ(r.si_engine, second.Engine());
    // setActiveVexlorEngine returns the engine that was active, so passing null both checks that
    // the document made its own engine active and leaves none active afterwards.
    EXPECT_EQ(setActiveVexlorEngine(nullptr), second.Engine());

    // Names are compared as whole 10-byte fields so the zero padding after each name is checked
    // too; entry 4 is two spaces and then zeros.
    InRcd* in = &r.input;
    SetFertiliserProductNames(in);
    EXPECT_EQ(std::memcmp(in->fert_type_names[0], "N (urea)\0\0", 10), 0);
    EXPECT_EQ(std::memcmp(in->fert_type_names[2], "N+P\0\0\0\0\0\0\0", 10), 0);
    EXPECT_EQ(std::memcmp(in->fert_type_names[4], "  \0\0\0\0\0\0\0\0", 10), 0);
}

// In parameter mode the mappings come from siconv.dat in mapping_folder, here one line giving code
// QQ; the document is ready at once, has an empty title and uses no untitled number, so the
// counter stays 1.
TEST_F(BatchDocumentTest, ParameterModeTakesMappingFiles) {
    std::ofstream(dir_ / "siconv.dat") << "QQ           X           SW\n";
    BatchDocContext c = context(nullptr);
    c.parameter_mode = true;
    c.mapping_folder = dir_.string();
    BatchDocumentCore doc(c);
    ASSERT_EQ(doc.InitDoc(), BatchInitResult::Ready);
    EXPECT_EQ(doc.Title(), "");
    ASSERT_EQ(doc.Mappings().Count(), 1);
    EXPECT_STREQ(doc.Mappings().Entry(0).code, "QQ");
    EXPECT_EQ(counter_, 1);
}

// changed_since_run 1 in the file makes Open offer a run; the cases show that the run happens only
// with a window and a yes, and that without a window nothing is asked and nothing runs.
TEST_F(BatchDocumentTest, OpenAsksToRunOnlyWithAWindow) {
    const std::string file = writeFile("changed.gvx", 1, true);
    struct Case {
        bool window, answer;
        int runs;
    } cases[] = {{true, false, 0}, {true, true, 1}, {false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " answer " << c.answer);
        runs_ = 0;
        ScriptedUi ui;
        ui.answer = c.answer;
        BatchDocumentCore doc(context(c.window ? &ui : nullptr));
        doc.SetPath(file);
        ASSERT_EQ(doc.InitDoc(), BatchInitResult::Ready);
        EXPECT_EQ(doc.Title(), "changed.gvx");
        ASSERT_TRUE(doc.Open());
        EXPECT_EQ(runs_, c.runs);
        // After such an Open the document is modified whatever the answer, so CanClose is false.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_FALSE(doc.CanClose());
        if (c.window) {
            ASSERT_EQ(ui.shown.size(), 1u);
            // The question names the files the run would read and write.
            EXPECT_EQ(ui.shown[0].text,
                      "Batch File Changed. Proceed With Run Now?\n\n"
                      "Input file: in.txt\n"
                      "Output file: " +
                          std::string(doc.Settings().output_path) +
                          "\nError file: " + std::string(doc.Settings().error_path));
            EXPECT_EQ(ui.shown[0].caption, "File Changed.");
        }
        EXPECT_STREQ(doc.Settings().input_path, "in.txt");
        ASSERT_EQ(doc.Mappings().Count(), 1);
        EXPECT_STREQ(doc.Mappings().Entry(0).code, "ZZ");
    }
}

// A file with no stored mappings keeps the default list and warns once that the mappings are
// reset; the document is still unmodified.
TEST_F(BatchDocumentTest, OpenWithoutStoredMappingsKeepsDefaults) {
    const std::string file = writeFile("plain.gvx", 0, false);
    ScriptedUi ui;
    BatchDocumentCore doc(context(&ui));
    doc.SetPath(file);
    ASSERT_EQ(doc.InitDoc(), BatchInitResult::Ready);
    ASSERT_TRUE(doc.Open());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Mappings().Count(), CONV_DEFAULT_COUNT);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "warning");
    EXPECT_EQ(ui.shown[0].text, "Resetting all site index and volume curve mappings to default");
    EXPECT_EQ(ui.shown[0].caption, "BatchGROVA Warning");
}

// Offset 4 holds the release and offset 0 the signature (see the refused cases in
// batch_file_test): release 15 is refused as invalid, while signature 99 is not a batch file at
// all, and each case has its own message.
TEST_F(BatchDocumentTest, RefusedFileShowsItsMessageAndSetsHeader) {
    BatchImage::ForRelease(16).I16(4, 15).Save(path("r15.gvx"));
    BatchImage::ForRelease(17).I16(0, 99).Save(path("alien.gvx"));
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"r15.gvx", "That is not a valid BatchGROVA file."}, {"alien.gvx", "That is not a BatchGROVA file."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedUi ui;
        BatchDocumentCore doc(context(&ui));
        doc.SetPath(path(c.file));
        ASSERT_EQ(doc.InitDoc(), BatchInitResult::Ready);
        EXPECT_FALSE(doc.Open());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, c.message);
        EXPECT_EQ(ui.shown[0].caption, "BGROVA Error");
        // Even after a refused read the settings carry release 19, and LastRead keeps the message
        // that was shown.
        const std::int16_t release = doc.Settings().release;
        EXPECT_EQ(release, 19);
        EXPECT_EQ(doc.LastRead().message, c.message);
    }
    // Without a window nothing is shown; without a path nothing is read.
    BatchDocumentCore quiet(context(nullptr));
    quiet.SetPath(path("r15.gvx"));
    quiet.InitDoc();
    EXPECT_FALSE(quiet.Open());
    BatchDocumentCore none(context(nullptr));
    none.InitDoc();
    EXPECT_FALSE(none.Open());
}

// An older release opens with the header of the current one; saving it
// writes a current file.
TEST_F(BatchDocumentTest, OlderReleaseOpensAsCurrent) {
    // Offset 288 is the input path, and release 12 keeps it in the same place; after Commit(true)
    // the file is a full current record with release 19 at offset 4 and the path unchanged.
    BatchImage img = BatchImage::ForRelease(12);
    img.Text(288, "old.txt", 256);
    ASSERT_TRUE(img.Save(path("old.gvx")));
    BatchDocumentCore doc(context(nullptr));
    doc.SetPath(path("old.gvx"));
    doc.InitDoc();
    ASSERT_TRUE(doc.Open());
    EXPECT_EQ(doc.LastRead().release, 12);
    ASSERT_TRUE(doc.Commit(true));
    const auto bytes = readBytes(path("old.gvx"));
    ASSERT_EQ(bytes.size(), BATCH_RECORD_SIZE);
    EXPECT_EQ(bytes[4], 19);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[288]), "old.txt");
}

TEST_F(BatchDocumentTest, CommitSavesMappingsAndKeepsStateOnFailure) {
    ScriptedUi ui;
    BatchDocumentCore doc(context(&ui));
    doc.SetPath(path("new.gvx"));
    ASSERT_EQ(doc.InitDoc(), BatchInitResult::Ready);

    EXPECT_TRUE(doc.Commit(false));  // not modified: nothing written
    EXPECT_FALSE(fs::exists(path("new.gvx")));

    // One mapping is added to the defaults. After the save, the count field at 8173 is the default
    // count plus one, and the whole mapping block (a 2-byte count and 250 entries of 16 bytes)
    // matches the record's image.
    doc.Mappings().Set(Code("QQ"), 'I', species_remap("SW", 'X'), CONV_KIND_SI);
    doc.Settings().changed_since_save = 1;
    doc.SetModified(true);
    ASSERT_TRUE(doc.Commit(false));
    EXPECT_FALSE(doc.IsModified());
    const std::int16_t changed = doc.Settings().changed_since_save;
    EXPECT_EQ(changed, 0);
    const auto bytes = readBytes(path("new.gvx"));
    ASSERT_EQ(bytes.size(), BATCH_RECORD_SIZE);
    const auto image = BatchRcdImage(doc.Settings());
    EXPECT_EQ(std::memcmp(bytes.data() + 8173, image.data() + 8173, 2 + 16 * 250), 0);
    EXPECT_EQ(bytes[8173], CONV_DEFAULT_COUNT + 1);

    // A fresh document that reads the saved file takes the stored list of default count plus one,
    // not the defaults.
    BatchDocumentCore again(context(nullptr));
    again.SetPath(path("new.gvx"));
    again.InitDoc();
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Mappings().Count(), CONV_DEFAULT_COUNT + 1);

    // A save into a missing folder fails: the document stays modified, the error is kept and shown
    // once, and the message names the first missing folder, here dir/no.
    doc.SetPath(path("no/such/dir/new.gvx"));
    doc.SetModified(true);
    EXPECT_FALSE(doc.Commit(false));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.LastSaveError().empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "File was not saved - save file corrupted.  Try again.\n\nCannot write " +
                                    path("no/such/dir/new.gvx") + ": the folder " + path("no") +
                                    " does not exist; choose an existing folder");
    EXPECT_EQ(ui.shown[0].caption, "File Save");
    // Revert still succeeds after the failed save.
    EXPECT_TRUE(doc.Revert(true));
}

TEST_F(BatchDocumentTest, ChangesMarkTheDocument) {
    BatchDocumentCore doc(context(nullptr));
    doc.SetPath(path("c.gvx"));
    doc.InitDoc();
    // Returns the modified flag together with the record's two change counters, so each step can
    // be checked as one triple.
    auto flags = [&] {
        const std::int16_t save = doc.Settings().changed_since_save, run = doc.Settings().changed_since_run;
        return std::make_tuple(doc.IsModified(), save, run);
    };
    EXPECT_EQ(flags(), std::make_tuple(false, std::int16_t{0}, std::int16_t{0}));
    // A change that only needs a new run sets changed_since_run and leaves the document
    // unmodified; a mapping change marks the document modified without touching
    // changed_since_save; only a settings change sets changed_since_save.
    doc.MarkChangedSinceRun();
    EXPECT_EQ(flags(), std::make_tuple(false, std::int16_t{0}, std::int16_t{1}));
    doc.MarkMappingsChanged();
    EXPECT_EQ(flags(), std::make_tuple(true, std::int16_t{0}, std::int16_t{1}));
    doc.MarkSettingsChanged();
    EXPECT_EQ(flags(), std::make_tuple(true, std::int16_t{1}, std::int16_t{1}));
    ASSERT_TRUE(doc.Commit(false));
    // Saved: changed_since_save is cleared, changed_since_run waits for a run.
    EXPECT_EQ(flags(), std::make_tuple(false, std::int16_t{0}, std::int16_t{1}));
}

// An open batch's output and error file are on the program's record: a
// save of the batch over one (Save As by that name, ./, or a second name)
// is refused with the reason and the file keeps its bytes, where the next
// run would otherwise replace the batch file and be refused for it. An
// error file that is off is no file of the batch, nor is anything once
// the batch is closed.
TEST_F(BatchDocumentTest, ABatchIsNeverSavedOverItsOwnOutput) {
    BatchRcd rec = MakeDefaultBatchRcd();
    std::strcpy(rec.input_path, path("in.dat").c_str());
    std::strcpy(rec.output_path, path("out.dat").c_str());
    std::strcpy(rec.error_path, path("out.err").c_str());
    rec.output_chosen = 1;
    for (const bool errorsOn : {true, false}) {
        SCOPED_TRACE(errorsOn ? "errors on" : "errors off");
        rec.error_file_on = errorsOn ? 1 : 0;
        ASSERT_EQ(WriteBatchRecord(rec, path("b.gvx")), 0);
        // The output and error files are written again on each pass, because the errors-off pass
        // saves a batch over out.err.
        std::ofstream(path("out.dat"), std::ios::binary) << "the tables";
        std::ofstream(path("out.err"), std::ios::binary) << "the messages";
        fs::remove(path("second.out"));
        // A hard link gives the output file a second name, and the save under that name must still
        // be refused, so the check cannot rest on comparing path text alone.
        fs::create_hard_link(path("out.dat"), path("second.out"));
        // The error file case goes through only when error_file_on is 0; every other case is
        // refused and must leave the file's bytes unchanged.
        const struct {
            std::string saveAs, file, role;  // role "": the save goes through
        } cases[] = {
            {path("out.dat"), path("out.dat"), "the output file"},
            {(dir_ / "." / "out.dat").string(), path("out.dat"), "the output file"},
            {path("second.out"), path("out.dat"), "the output file"},
            {path("out.err"), path("out.err"), errorsOn ? "the error file" : ""},
        };
        ScriptedUi ui;
        {
            BatchDocumentCore doc(context(&ui));
            doc.SetPath(path("b.gvx"));
            ASSERT_EQ(doc.InitDoc(), BatchInitResult::Ready);
            ASSERT_TRUE(doc.Open());
            for (const auto& c : cases) {
                SCOPED_TRACE(c.saveAs);
                const auto before = readBytes(c.file);
                ui.shown.clear();
                doc.SetPath(c.saveAs);
                doc.SetModified(true);
                EXPECT_EQ(doc.Commit(false), c.role.empty());
                if (c.role.empty()) {
                    EXPECT_EQ(readBytes(c.file).size(), BATCH_RECORD_SIZE);
                    continue;
                }
                // When the save name is the file itself the message names it directly; for ./ or a
                // link it says "it is" and adds the recorded file in parentheses.
                const std::string which = c.saveAs == c.file
                                              ? c.file + " is " + c.role + " of a batch open in this program"
                                              : "it is " + c.role + " of a batch open in this program (" + c.file + ")";
                ASSERT_EQ(ui.shown.size(), 1u);
                EXPECT_EQ(ui.shown[0].text, "File was not saved - save file corrupted.  Try again.\n\nCannot write " +
                                                c.saveAs + ": " + which + "; choose another name or folder");
                EXPECT_EQ(readBytes(c.file), before);
            }
        }
        // Closed: its files are no longer on the record.
        BatchDocumentCore other(context(&ui));
        other.SetPath(path("out.dat"));
        ASSERT_EQ(other.InitDoc(), BatchInitResult::Ready);
        other.SetModified(true);
        EXPECT_TRUE(other.Commit(false));
        fs::remove(path("out.err"));
    }
}
