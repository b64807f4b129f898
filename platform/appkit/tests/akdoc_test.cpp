#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>

#include "aktesting.h"
#include "appkit.h"
#include "fileio.h"

using namespace appkit;
using namespace appkit::testing;

namespace {

// A document of one text, kept in a file.
class NoteDoc : public Document {
public:
    static inline int made = 0;
    static inline bool failInit = false;
    // Called as the document is written (where a failed write shows its box).
    static inline std::function<void()> onCommit;
    std::string content;
    int number = 0;

    bool InitDoc() override {
        if (failInit) return false;
        number = ++made;
        if (path().empty()) setTitle("UnNamed" + std::to_string(number));
        return true;
    }
    bool Open(int) override {
        QFile f(QString::fromStdString(path()));
        if (!f.open(QIODevice::ReadOnly)) return false;
        content = f.readAll().toStdString();
        return true;
    }
    // The reason of the last failed write.
    static inline std::string refused;
    bool Commit(bool) override {
        if (onCommit) onCommit();
        const fileio::WriteResult r = fileio::WriteFileAtomically(path(), content);
        refused = r.message;
        if (!r.ok()) return false;
        setDirty(false);
        return true;
    }
};

class NoteView : public TextView {
public:
    using TextView::TextView;
    std::vector<std::pair<int, long>> events;
    bool OnEvent(int event, long arg) override {
        events.emplace_back(event, arg);
        if (event == 10001) SetText(static_cast<NoteDoc&>(GetDocument()).content);
        return event == 10006 && arg == 3;
    }
};

class DocManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        NoteDoc::made = 0;
        NoteDoc::failInit = false;
        NoteDoc::onCommit = nullptr;
        frame = std::make_unique<Frame>(app);
        dm.setFrame(frame.get());
        app.setDocManager(&dm);
        auto t = std::make_unique<DocTemplate>();
        t->description = "Note Files (*.NOTE)";
        t->filter = "*.note";
        t->defaultExt = "note";
        t->createDocument = [] { return std::make_unique<NoteDoc>(); };
        t->createView = [](Document& d) { return new NoteView(d); };
        dm.addTemplate(std::move(t));
        SetString(DocManager::IdsUnableOpen, "Unable to open document.");
        SetString(DocManager::IdsSaveChanges, "The table has been changed.\n\nDo you want to save the changes?");
        SetString(DocManager::IdsNotChanged, "The document has not been changed.");
        SetString(DocManager::IdsDuplicateName,
                  "GROVA can't give this document the same name as another document that is currently open.");
        frame->show();
    }
    void TearDown() override {
        dm.DestroyAll();
        app.setDocManager(nullptr);
    }
    std::string file(const std::string& name, const std::string& text = "x") {
        QString p = dir.filePath(QString::fromStdString(name));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text.c_str());
        return p.toStdString();
    }
    NoteDoc* open(const std::string& path) {
        ui.answerFile(path);
        return static_cast<NoteDoc*>(dm.FileOpen());
    }

    ScriptedUi ui;
    QTemporaryDir dir;
    Application app{"GROVA"};
    DocManager dm;
    std::unique_ptr<Frame> frame;
};

// The bytes of a file ("" for none).
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(DocManagerTest, NewMakesADocumentWithItsView) {
    auto* doc = static_cast<NoteDoc*>(dm.FileNew());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->title(), "UnNamed1");
    ASSERT_EQ(doc->views().size(), 1u);
    EXPECT_EQ(frame->children().size(), 1u);
    EXPECT_EQ(frame->children()[0]->windowTitle(), "UnNamed1");
    EXPECT_EQ(dm.current(), doc);
    EXPECT_TRUE(ui.fileDialogs.empty());  // New asks for no file
}

TEST_F(DocManagerTest, InitFailureIsReportedAndLeavesNoDocument) {
    NoteDoc::failInit = true;
    EXPECT_EQ(dm.FileNew(), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to open document.");
    EXPECT_TRUE(dm.documents().empty());
    EXPECT_TRUE(frame->children().empty());
}

TEST_F(DocManagerTest, OpenReadsTheFileAndOffersTheTemplates) {
    std::string p = file("stand.note", "hello");
    NoteDoc* doc = open(p);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->content, "hello");
    EXPECT_EQ(doc->title(), "stand.note");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_FALSE(ui.fileDialogs[0].save);
    ASSERT_EQ(ui.fileDialogs[0].filters.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].filters[0].description, "Note Files (*.NOTE)");
    EXPECT_EQ(dm.recentFiles(), std::vector<std::string>{p});
    // Cancel in the file dialog opens nothing.
    ui.answerFile(std::nullopt);
    EXPECT_EQ(dm.FileOpen(), nullptr);
    EXPECT_EQ(dm.documents().size(), 1u);
}

TEST_F(DocManagerTest, AnOpenFileIsRaisedNotOpenedTwice) {
    std::string p = file("a.note");
    NoteDoc* first = open(p);
    dm.FileNew();
    ASSERT_NE(dm.current(), first);
    // The same file by another spelling of its path.
    QDir(dir.path()).mkdir("sub");
    std::string other = (dir.path() + "/sub/../a.note").toStdString();
    EXPECT_EQ(open(other), first);
    EXPECT_EQ(dm.documents().size(), 2u);
    EXPECT_EQ(dm.current(), first);
    // Names differing in case are different files here.
    std::string upper = file("A.note");
    NoteDoc* second = open(upper);
    EXPECT_NE(second, first);
    EXPECT_EQ(dm.documents().size(), 3u);
}

TEST_F(DocManagerTest, SaveAsRefusesTheNameOfAnotherOpenDocument) {
    std::string p = file("taken.note");
    NoteDoc* taken = open(p);
    auto* doc = static_cast<NoteDoc*>(dm.FileNew());
    doc->content = "new";
    doc->setDirty();
    ui.answerFile(p);
    EXPECT_FALSE(dm.FileSaveAs());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, taken->title());
    EXPECT_EQ(ui.messages[0].text,
              "GROVA can't give this document the same name as another document that is currently open.");
    EXPECT_TRUE(doc->path().empty());
    // Its own name is allowed.
    std::string mine = dir.filePath("mine.note").toStdString();
    ui.answerFile(mine);
    EXPECT_TRUE(dm.FileSaveAs());
    EXPECT_EQ(doc->title(), "UnNamed2");  // a title set by the document stays
    ui.answerFile(mine);
    EXPECT_TRUE(dm.FileSaveAs());
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Neither Save nor Save As replaces a file the program reads or has open
// (on its record), by any name the user gives it: the settings file
// before it is there and after, a database file, another open document, a
// link planted at the document's own name. Save As says so in a box that
// names the file and what it is, before anything is written; Save is
// refused by the writer itself. Every file keeps its bytes, and the
// document its name. Save As A -> B moves the record from A to B; its own
// name may be chosen again.
TEST_F(DocManagerTest, SaveAndSaveAsNeverReplaceAFileOnTheRecord) {
    namespace fs = std::filesystem;
    const std::string d = dir.path().toStdString();
    const std::string ini = d + "/app.ini", db = d + "/Spec.Dbf", other = file("other.note", "other");
    const std::string a = file("a.note", "a");
    file("Spec.Dbf", "the database");
    // What the tests before this one left on the record (a settings file
    // read, which stays there for the process's life).
    const std::size_t recordBefore = fileio::FilesRead().size();
    fileio::NoteFileRead(ini, "the settings file");
    fileio::NoteFileRead(db, "the species database");
    NoteDoc* doc = open(a);
    open(other);
    ASSERT_EQ(dm.documents().size(), 2u);
    fs::create_symlink(db, d + "/link.Dbf");
    fs::create_hard_link(db, d + "/hard.Dbf");
    fs::create_symlink(ini, d + "/link.ini");
    doc->content = "changed";
    doc->setDirty();
    auto bytes = [&] {
        std::map<std::string, std::string> b;
        for (const std::string& f : {a, db, other}) b[f] = ReadFile(f);
        return b;
    };
    const auto before = bytes();
    const struct {
        std::string chosen, said;
    } rows[] = {
        {db, db + " is the species database"},
        {d + "/link.Dbf", "it is the species database (" + db + ")"},
        {d + "/hard.Dbf", "it is the species database (" + db + ")"},
        {d + "/sub/../Spec.Dbf", "it is the species database (" + db + ")"},
        {ini, ini + " is the settings file"},
        {d + "/link.ini", "it is the settings file (" + ini + ")"},
    };
    fs::create_directory(d + "/sub");
    for (const auto& r : rows) {
        ui.messages.clear();
        ui.answerFile(r.chosen);
        EXPECT_FALSE(dm.SaveAs(*doc)) << r.chosen;
        ASSERT_EQ(ui.messages.size(), 1u) << r.chosen;
        EXPECT_EQ(ui.messages[0].text, "The document cannot be saved as " + r.chosen + ".\n\nCannot write " + r.chosen +
                                           ": " + r.said + "; choose another name or folder");
        EXPECT_EQ(ui.messages[0].caption, "a.note");
        EXPECT_EQ(doc->path(), a);
        EXPECT_EQ(bytes(), before) << r.chosen;
        EXPECT_FALSE(fs::exists(ini)) << r.chosen;
    }
    // The settings file once it is there.
    file("app.ini", "[Settings]\n");
    ui.answerFile(d + "/link.ini");
    EXPECT_FALSE(dm.SaveAs(*doc));
    EXPECT_EQ(ReadFile(ini), "[Settings]\n");
    // Another open document, through a link: the manager's own box.
    fs::create_symlink(other, d + "/link.note");
    ui.messages.clear();
    ui.answerFile(d + "/link.note");
    EXPECT_FALSE(dm.SaveAs(*doc));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(bytes(), before);

    // Save As A -> B: B on the record and not A.
    const std::string b = d + "/b.note";
    ui.answerFile(b);
    ASSERT_TRUE(dm.SaveAs(*doc));
    EXPECT_EQ(ReadFile(b), "changed");
    EXPECT_EQ(ReadFile(a), "a");
    EXPECT_FALSE(fileio::RecordClash(b).ok());
    EXPECT_TRUE(fileio::RecordClash(a).ok());
    // Its own name again.
    doc->content = "again";
    ui.answerFile(b);
    EXPECT_TRUE(dm.SaveAs(*doc));
    EXPECT_EQ(ReadFile(b), "again");

    // Save, the document's name now a link to the database.
    fs::remove(b);
    fs::create_symlink(db, b);
    doc->content = "saved";
    doc->setDirty();
    EXPECT_FALSE(dm.Save(*doc));
    EXPECT_EQ(NoteDoc::refused,
              "cannot write " + b + ": it is the species database (" + db + "); choose another name or folder");
    EXPECT_EQ(ReadFile(db), "the database");
    // A plain Save of the document's own file.
    fs::remove(b);
    EXPECT_TRUE(dm.Save(*doc));
    EXPECT_EQ(ReadFile(b), "saved");

    dm.DestroyAll();
    fileio::ForgetFileRead(ini, "the settings file");
    fileio::ForgetFileRead(db, "the species database");
    EXPECT_EQ(fileio::FilesRead().size(), recordBefore) << "the documents left a file on the record";
}

// Save As writes under the new name before any caption shows it: while it
// writes (a failure's box up) and after it failed, the window and the
// document still name the file it is; once written, the new one.
TEST_F(DocManagerTest, SaveAsRenamesTheCaptionOnlyOnceWritten) {
    const std::string p = file("kept.note", "old");
    NoteDoc* doc = open(p);
    std::string seen;
    NoteDoc::onCommit = [&] { seen = frame->children()[0]->windowTitle().toStdString(); };
    ui.answerFile(dir.filePath("missing/new.note").toStdString());
    EXPECT_FALSE(dm.FileSaveAs());
    EXPECT_EQ(seen, "kept.note");
    EXPECT_EQ(frame->children()[0]->windowTitle(), "kept.note");
    EXPECT_EQ(doc->title(), "kept.note");
    EXPECT_EQ(doc->path(), p);
    ui.answerFile(dir.filePath("renamed.note").toStdString());
    EXPECT_TRUE(dm.FileSaveAs());
    EXPECT_EQ(seen, "kept.note");
    EXPECT_EQ(frame->children()[0]->windowTitle(), "renamed.note");
    EXPECT_EQ(doc->path(), dir.filePath("renamed.note").toStdString());
}

TEST_F(DocManagerTest, SaveWritesOrSaysNothingChanged) {
    std::string p = file("s.note", "old");
    NoteDoc* doc = open(p);
    EXPECT_TRUE(dm.FileSave());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The document has not been changed.");
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    doc->content = "new";
    doc->setDirty();
    EXPECT_TRUE(dm.FileSave());
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "new");
    // A document without a path goes to Save As.
    dm.FileNew();
    ui.answerFile(std::nullopt);
    EXPECT_FALSE(dm.FileSave());
    EXPECT_EQ(ui.fileDialogs.back().save, true);
}

TEST_F(DocManagerTest, ClosingAChangedDocumentAsks) {
    std::string p = file("c.note", "old");
    NoteDoc* doc = open(p);
    doc->content = "changed";
    doc->setDirty();
    ui.answerMessages({IDCANCEL});
    EXPECT_FALSE(dm.FileClose());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The table has been changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(ui.messages[0].caption, "c.note");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(ui.messages[0].icon, Icon::Question);
    EXPECT_EQ(dm.documents().size(), 1u);

    ui.answerMessages({IDYES});
    EXPECT_TRUE(dm.FileClose());
    EXPECT_TRUE(dm.documents().empty());
    EXPECT_TRUE(frame->children().empty());
    QFile f(QString::fromStdString(p));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "changed");
}

TEST_F(DocManagerTest, ClosingRoundStopsAtTheFirstRefusal) {
    auto* a = static_cast<NoteDoc*>(dm.FileNew());
    auto* b = static_cast<NoteDoc*>(dm.FileNew());
    a->setDirty();
    b->setDirty();
    ui.answerMessages({IDCANCEL});
    EXPECT_FALSE(dm.CloseAllRound());
    EXPECT_EQ(ui.messages.size(), 1u);  // the second was not asked
    ui.answerMessages({IDNO, IDNO});
    EXPECT_TRUE(dm.CloseAllRound());
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_FALSE(a->isDirty());
    EXPECT_FALSE(b->isDirty());
    // Yes with a cancelled Save As stops the round.
    a->setDirty();
    ui.answerMessages({IDYES});
    ui.answerFile(std::nullopt);
    EXPECT_FALSE(dm.CloseAllRound());
}

TEST_F(DocManagerTest, ClosingTheLastWindowDeletesTheDocument) {
    dm.FileNew();
    ASSERT_EQ(frame->children().size(), 1u);
    frame->children()[0]->close();
    processEvents();
    EXPECT_TRUE(dm.documents().empty());
}

TEST_F(DocManagerTest, MissingStringAndRecentList) {
    Document* doc = dm.FileNew();
    dm.PostDocError(*doc, 9999, Buttons::Ok);
    EXPECT_EQ(ui.messages.back().text, "Error: Message not found");
    std::vector<std::string> stored;
    dm.onRecentChanged = [&](const std::vector<std::string>& l) { stored = l; };
    for (const char* n : {"1.note", "2.note", "3.note", "4.note", "5.note", "2.note"}) dm.addRecent(file(n));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(QFileInfo(QString::fromStdString(stored[0])).fileName(), "2.note");
    EXPECT_EQ(QFileInfo(QString::fromStdString(stored[1])).fileName(), "5.note");
    EXPECT_EQ(QFileInfo(QString::fromStdString(stored[3])).fileName(), "3.note");
}

TEST_F(DocManagerTest, ViewEventsAndTextView) {
    std::string p = file("v.note", "line one\nline two\n  third  ");
    NoteDoc* doc = open(p);
    View* second = dm.CreateView(*doc);
    ASSERT_EQ(doc->views().size(), 2u);
    EXPECT_EQ(frame->children()[0]->windowTitle(), "v.note:1");
    doc->NotifyViews(10001, 7);
    auto* v = static_cast<NoteView*>(doc->views()[0]);
    EXPECT_EQ(v->events.back(), (std::pair<int, long>(10001, 7)));
    EXPECT_EQ(doc->QueryViews(10006, 3), doc->views()[0]);
    EXPECT_EQ(doc->QueryViews(10006, 3, doc->views()[0]), second);
    EXPECT_EQ(doc->QueryViews(10006, 4), nullptr);

    EXPECT_EQ(v->GetNumLines(), 3);
    EXPECT_EQ(v->GetLine(2), "  third  ");
    EXPECT_EQ(v->GetLine(9), "");
    v->SetSelection(0, 13);
    EXPECT_EQ(v->GetSelectedText(), "line one\nline");
    v->Copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "line one\nline");
}
