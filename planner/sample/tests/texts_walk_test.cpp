// The walk of every text box of the planner's forms whose text the project
// file keeps, opened from the main window over the shipped sample. Each box
// is typed key by key with "€" and with a text whose last character, at the
// field's length, is "é": each is stored one byte a character in
// Windows-1252, saved, opened again and shown back unchanged. "Ł", which
// Windows-1252 cannot hold, is refused in its box with the reason and
// changes no byte. A text as an older program wrote it ("Café €" and a
// byte Windows-1252 leaves undefined) shows as written and a confirm with
// no edit keeps its bytes.
//
// The text fields of the file are found from the records' own field lists
// (textFields): each is a box's field here, or named below as one no user
// types, with the reason. A text field added to a record fails the walk
// until it is one or the other.
//
// The boxes are found too by a census of the typed-text writer's calls in
// the planner's sources (fileTextFromTyped, storeTypedText,
// typedTextProblem, cp1252FromTyped and the forms' storeTyped): each call
// serves a box of the walk or one named as held elsewhere. Each box is
// given "Œuvre épinette", "Ł", an emoji, a text of its limit ending in "é"
// and one past it: refused with its reason, the field as it was, or kept
// one Windows-1252 byte a character, byte for byte after Save and
// reopening.
#include "bkf_economicswindows.h"  // the planner's headers before Qt's
#include "bkf_filerecord.h"
#include "bkf_locationwindows.h"
#include "bkf_polygonwindow.h"
#include "bkf_ntfpform.h"
#include "bkf_prices.h"
#include "bkf_projectfile.h"
#include "bkf_reportwindows.h"
#include "../../main/tests/main_window_host.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "aktesting.h"

using namespace bkf;

namespace {

struct Planner : bkftest::MainWindowHost {
    Planner() {
        installPolygonForms(main);
        installEconomicsForms(main);
        installLocationForms(main);
        installReportForms(main);
        main.startUp({program + "samples/Sample Woodlot.BKF"});
        ui.messages.clear();
    }
    std::string image() const { return serializeProject(ws, 0.0); }
    // Saves the project and opens it again, as the user would.
    void saveAndReopen() {
        const std::string path = home.file("docs/texts.BKF");
        // From the second save on, the project's own file, which the save
        // replaces as the program's Save does.
        const fileio::ReplacingNotedFile own(path, kOpenProjectRole);
        ASSERT_EQ(saveProjectFile(ws, path), "");
        ASSERT_TRUE(main.model().LoadFile(path, "texts.BKF"));
    }
};

// The sample's polygons (grid columns from 3).
constexpr int kManaged = 1, kNoTimber = 3;

void choose(QDialog& d, const char* name, const char* item) {
    auto* c = d.findChild<QComboBox*>(name);
    ASSERT_NE(c, nullptr) << name;
    const int i = c->findText(item);
    ASSERT_GE(i, 0) << name << " " << item;
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

// The product of Old Field's first slot (chanterelles), which the product
// editor edits.
NTPProductRec& slotProduct(Workspace& ws) {
    return ws.NTPCatalogue.at(static_cast<std::size_t>(ws.ntpSlot(kNoTimber, 0).Product - 1));
}

// A text field of the workspace: where it is, its width (0: a counted
// text), its bytes and how a file of an older program would hold others.
struct Field {
    std::function<const void*(Workspace&)> at;
    std::size_t width;
    std::function<std::string(Workspace&)> bytes;  // as stored, blanks after it trimmed
    std::function<void(Workspace&, const std::string&)> plant;
};
template <std::size_t N> Field fixedField(std::function<FixedText<N>&(Workspace&)> f) {
    return {[f](Workspace& ws) -> const void* { return &f(ws); }, N,
            [f](Workspace& ws) { return TrimFixStr(f(ws).raw()); },
            [f](Workspace& ws, const std::string& s) { f(ws).assign(appkit::cp1252FromFile(s)); }};
}
Field countedField(std::function<std::string&(Workspace&)> f) {
    return {[f](Workspace& ws) -> const void* { return &f(ws); }, 0, [f](Workspace& ws) { return TrimFixStr(f(ws)); },
            [f](Workspace& ws, const std::string& s) { f(ws) = s; }};
}

// A box of a form and the field it stores into.
struct TextBox {
    std::string form;
    const char* box;
    Field field;
    std::function<void(Planner&, std::function<int(QDialog&)>)> open;
    const char* done;                            // the confirming button
    std::function<void(QDialog&)> prepare = {};  // makes the box typable
};

std::function<void(Planner&, std::function<int(QDialog&)>)> polygonCommand(int p, int cmd) {
    return [p, cmd](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(p, cmd, std::move(s)); };
}

// frmAddNF, editing the current product of Old Field's first slot.
void openProductEditor(Planner& pl, std::function<int(QDialog&)> s) {
    pl.polygonForm(kNoTimber, 5, [&pl, s](QDialog& d) {
        pl.ui.answerModal(s);
        if (QAction* a = forms::findAction(&d, "mnuEdit")) a->trigger();
        return 0;
    });
}

// frmSpec, Douglas-fir's price lines.
void openPriceLines(Planner& pl, std::function<int(QDialog&)> s) {
    pl.ui.answerModal([&pl, s](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>();
        if (!list) return 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == "Douglas-fir") list->setCurrentItem(list->topLevelItem(i));
        pl.ui.answerModal(s);
        if (auto* b = d.findChild<QPushButton*>("cmdEditCost")) b->click();
        return 0;
    });
    pl.command([](PlannerMain& m) { m.SellingPricesCmd(); });
}

void openLocation(Planner& pl, std::function<int(QDialog&)> s) {
    pl.ui.answerModal(std::move(s));
    pl.command([](PlannerMain& m) { m.ProjectInfoCmd(); });
}

const std::vector<TextBox>& textBoxes() {
    using W = Workspace;
    static const std::vector<TextBox> table = {
        {"frmLocation", "txtName", fixedField<64>([](W & ws) -> auto& { return ws.CurProject.UserName; }), openLocation,
         "cmdDone"},
        {"frmLocation", "txtLocDesc", fixedField<64>([](W & ws) -> auto& { return ws.CurProject.LocationDesc; }),
         openLocation, "cmdDone"},
        {"frmPolygon", "txtName", fixedField<64>([](W & ws) -> auto& { return ws.Polygons.at(kNoTimber).Name; }),
         polygonCommand(kNoTimber, 3), "cmdDone"},
        {"frmHarvest", "txtDesc",
         fixedField<32>([](W & ws) -> auto& { return ws.PolyHarvCost.at(kManaged).OtherDesc; }),
         polygonCommand(kManaged, 4), "cmdDone"},
        {"frmNTFP", "txtOtherDesc", fixedField<64>([](W & ws) -> auto& { return ws.ntpSlot(kNoTimber, 0).OtherDesc; }),
         polygonCommand(kNoTimber, 5), "cmdDone", [](QDialog& d) { choose(d, "cmbOthe", "$/ha"); }},
        {"frmAddNF", "txtName", countedField([](W & ws) -> auto& { return slotProduct(ws).Name; }), openProductEditor,
         "cmdUpdate"},
        {"frmAddNF", "txtUnit", fixedField<16>([](W & ws) -> auto& { return slotProduct(ws).Unit; }), openProductEditor,
         "cmdUpdate"},
        {"frmAddNF", "txtNotes", countedField([](W & ws) -> auto& { return slotProduct(ws).Notes; }), openProductEditor,
         "cmdUpdate"},
        {"frmAddNF", "txtWEB", countedField([](W & ws) -> auto& { return slotProduct(ws).WebPage; }), openProductEditor,
         "cmdUpdate"},
        {"frmAddNF", "txtPDF", countedField([](W & ws) -> auto& { return slotProduct(ws).PdfFile; }), openProductEditor,
         "cmdUpdate"},
        {"frmAddNF", "txtOtherDesc", fixedField<64>([](W & ws) -> auto& { return slotProduct(ws).OtherDesc; }),
         openProductEditor, "cmdUpdate"},
    };
    static const std::vector<TextBox> all = [] {
        std::vector<TextBox> out = table;
        // Each line of the price calculator names its product.
        static const char* lines[kPriceLines] = {"cmbProduct_0", "cmbProduct_1", "cmbProduct_2", "cmbProduct_3",
                                                 "cmbProduct_4", "cmbProduct_5", "cmbProduct_6", "cmbProduct_7",
                                                 "cmbProduct_8", "cmbProduct_9"};
        for (std::size_t i = 0; i < kPriceLines; ++i)
            out.push_back({"frmSpec", lines[i],
                           countedField([i](W & ws) -> auto& { return speciesPriceRec(ws, 1, 0).ProductName[i]; }),
                           openPriceLines, "cmdDone"});
        return out;
    }();
    return all;
}

// The text fields no user types, each with the reason.
struct Untyped {
    std::function<std::vector<const void*>(Workspace&)> at;
    const char* why;
};
template <class T, std::size_t N> std::vector<const void*> each(const std::array<T, N>& a) {
    std::vector<const void*> out;
    for (const T& e : a) out.push_back(&e);
    return out;
}
const std::vector<Untyped>& untypedFields() {
    using W = Workspace;
    using V = std::vector<const void*>;
    static const std::vector<Untyped> table = {
        {[](W& ws) {
             return V{&ws.FileHeader.Title, &ws.FileHeader.ReleaseText, &ws.FileHeader.ReleaseDate};
         },
         "the program's own name and release"},
        {[](W& ws) {
             return V{&ws.CurProject.FIZ, &ws.CurProject.NCSpec, &ws.CurProject.PSYU};
         },
         "the chosen zone's, from fiz.dat"},
        {[](W& ws) { return V{&ws.CurLocation.Name}; }, "the district's, from dist.dat (read and dropped)"},
        {[](W& ws) { return V{&ws.Polygons.at(1).Spare1}; }, "reserved: no form shows it"},
        {[](W& ws) {
             const PolygonRec& p = ws.Polygons.at(1);
             V out = each(p.MORVSpecies);
             for (const V& more : {each(p.GROVASpecies), each(p.GROVAModelCode), each(ws.PolyCruise.at(1).Species)})
                 out.insert(out.end(), more.begin(), more.end());
             return out;
         },
         "species codes of species.dat: a typed code is stored as its species' own or refused, and a code no "
         "species has is cleared"},
        {[](W& ws) { return V{&ws.PolyCurve.at(1).Title}; }, "the yield program's title of its table"},
        {[](W& ws) {
             const SpeciesRec& s = ws.SpeciesTable.at(1);
             return V{&s.Code, &s.Name, &s.GROVACode, &s.WebPage, &s.DocFile};
         },
         "from species.dat"},
    };
    return table;
}

// Every record the project file holds, with its text fields in file order.
std::vector<std::pair<std::string, std::vector<TextFieldRef>>> fileRecords(Workspace& ws) {
    std::vector<std::pair<std::string, std::vector<TextFieldRef>>> out;
    auto add = [&](const std::string& name, std::vector<TextFieldRef> f) { out.emplace_back(name, std::move(f)); };
    add("FileHeaderRec", textFields(ws.FileHeader));
    add("ProjectInfoRec", textFields(ws.CurProject));
    add("LocationRec", textFields(ws.CurLocation));
    for (int i = 0; i <= ws.PolyCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        add("PolygonRec", textFields(ws.Polygons[k]));
        add("CruiseRec", textFields(ws.PolyCruise[k]));
        add("HarvCostRec", textFields(ws.PolyHarvCost[k]));
        add("YieldCurveRec", textFields(ws.PolyCurve[k]));
        for (int s = 0; s < 3; ++s) add("PolyNTPRec", textFields(ws.ntpSlot(i, s)));
    }
    for (const SpeciesRec& s : ws.SpeciesTable) add("SpeciesRec", textFields(s));
    for (const SpeciesPriceRec& s : ws.SpeciesPrices) add("SpeciesPriceRec", textFields(s));
    add("SilviRec", textFields(ws.SilviInfo));
    for (const PolyValueRec& v : ws.SilviValues) add("PolyValueRec", textFields(v));
    for (const NTPProductRec& p : ws.NTPCatalogue) add("NTPProductRec", textFields(p));
    return out;
}

// A field as "<record> field <n>" (its place in the record's text fields).
std::optional<std::string> placeOf(Workspace& ws, const void* at) {
    for (const auto& [record, fields] : fileRecords(ws))
        for (std::size_t n = 0; n < fields.size(); ++n)
            if (fields[n].field == at) return record + " text field " + std::to_string(n + 1);
    return std::nullopt;
}

// The widget a box is, and its text.
QWidget* boxOf(QDialog& d, const char* name) { return d.findChild<QWidget*>(name); }
QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return {};
}
int maxLengthOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->maxLength();
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) return c->lineEdit()->maxLength();
    return 32767;
}
// Types the text key by key over what the box holds.
void typeInto(QWidget* w, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->selectAll();
    // One key press a character, with the character as its text (as a
    // keyboard of the user's language sends "€" or "Ł").
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// What a form did with one typed text (none: confirmed with no edit).
struct Typed {
    bool opened = false;
    QString shown;  // the box's text as the form opened
    QString held;   // after the keys
    int maxLength = 32767;
    bool marked = false;
    std::string tip;
    int result = 0;
};

Typed typeAndConfirm(Planner& pl, const TextBox& b, const std::optional<QString>& text) {
    Typed t;
    b.open(pl, [&](QDialog& d) {
        t.opened = true;
        if (b.prepare) b.prepare(d);
        QWidget* w = boxOf(d, b.box);
        if (!w) return 0;
        t.shown = textOf(w);
        t.maxLength = maxLengthOf(w);
        if (text) typeInto(w, *text);
        t.held = textOf(w);
        auto* done = d.findChild<QAbstractButton*>(b.done);
        if (done) done->click();
        t.marked = forms::backColour(w) == errorColour();
        t.tip = w->toolTip().toStdString();
        t.result = d.result();
        return d.result();
    });
    return t;
}

const char* const kCannotHold =
    "cannot be stored: the project file holds only the characters of Windows-1252 (Western European).";

// Where each box's typed text is read: the source (under planner/) and the
// number of the writer's calls there that serve it (its check and its
// store), and the most characters it holds.
struct Census {
    const char* source;
    int calls;
    std::size_t limit;
};
const std::map<std::pair<std::string, std::string>, Census>& censusOfBoxes() {
    static const std::map<std::pair<std::string, std::string>, Census> census = {
        // the name's store and the check both boxes share
        {{"frmLocation", "txtName"}, {"polygons/bkf_location.cpp", 2, 64}},
        {{"frmLocation", "txtLocDesc"}, {"polygons/bkf_location.cpp", 1, 64}},
        {{"frmPolygon", "txtName"}, {"polygons/bkf_polygonform.cpp", 2, 64}},
        {{"frmHarvest", "txtDesc"}, {"economics/bkf_harvest.cpp", 2, 32}},
        // stored as typed, at a slot's change and at Done; checked at Done
        {{"frmNTFP", "txtOtherDesc"}, {"economics/bkf_ntfpform.cpp", 4, 64}},
        {{"frmAddNF", "txtName"}, {"economics/bkf_ntfpform.cpp", 2, kCountedTextMax}},
        {{"frmAddNF", "txtUnit"}, {"economics/bkf_ntfpform.cpp", 2, 16}},
        {{"frmAddNF", "txtNotes"}, {"economics/bkf_ntfpform.cpp", 2, kNotesMax}},
        {{"frmAddNF", "txtWEB"}, {"economics/bkf_ntfpform.cpp", 2, kCountedTextMax}},
        {{"frmAddNF", "txtPDF"}, {"economics/bkf_ntfpform.cpp", 2, kCountedTextMax}},
        {{"frmAddNF", "txtOtherDesc"}, {"economics/bkf_ntfpform.cpp", 2, 64}},
        // the ten lines share their check and store
        {{"frmSpec", "cmbProduct_0"}, {"economics/bkf_prices.cpp", 2, kCountedTextMax}},
    };
    return census;
}
Census censusOf(const TextBox& b) {
    const auto& census = censusOfBoxes();
    if (const auto it = census.find({b.form, b.box}); it != census.end()) return it->second;
    // The other price lines: the first's calls serve them.
    return {"economics/bkf_prices.cpp", 0, kCountedTextMax};
}

// The writer's calls that serve no box of the walk, each with what holds
// them.
const std::map<std::string, int> kHeldElsewhere = {
    // the frmNTFP and frmAddNF forms' store of a typed text (its callers are counted)
    {"economics/bkf_ntfpform.cpp", 2},
    // the species code boxes: a typed text is looked up among the row's
    // species and stored only as the species' own code of species.dat, or
    // refused with its reason (PolygonForm and PolygonWindows tests of the
    // codes); it is no text the walk's boxes keep as typed. The boxes take
    // no character Windows-1252 cannot hold (holdToLength).
    {"polygons/bkf_polygonform.cpp", 1},
    {"main/bkf_textlimit.cpp", 1},
};

// The number of calls of the typed-text writer in each source of the
// planner (tests aside, and the writer itself, bkf_types).
std::map<std::string, int> writerCalls() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(SUITE_SOURCE_DIR) / "planner";
    const std::regex call(
        R"((^|[^A-Za-z0-9_])(fileTextFromTyped|storeTypedText|typedTextProblem|cp1252FromTyped|storeTyped)\s*\()");
    std::map<std::string, int> calls;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h") || rel.find("tests/") != std::string::npos ||
            rel.rfind("workspace/bkf_types.", 0) == 0)
            continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            const std::string code = line.substr(0, line.find("//"));
            for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
                ++calls[rel];
        }
    }
    return calls;
}

}  // namespace

// Every call of the typed-text writer in the planner's sources serves a box
// of the walk, or one named as held elsewhere: a box added to a form joins
// the table.
TEST(TextsWalk, EveryWriterCallOfThePlannerIsABoxOfTheWalk) {
    std::map<std::string, int> listed = kHeldElsewhere;
    for (const TextBox& b : textBoxes()) listed[censusOf(b).source] += censusOf(b).calls;
    for (const auto& [box, c] : censusOfBoxes()) {
        bool walked = false;
        for (const TextBox& b : textBoxes()) walked = walked || (b.form == box.first && box.second == b.box);
        EXPECT_TRUE(walked) << box.first << " " << box.second << " is counted and not walked";
    }
    EXPECT_EQ(writerCalls(), listed) << "a box that reads a typed text joins the walk (or the list of those held "
                                        "elsewhere, with what holds it)";
}

// A text for a message: a long one by its start and its length.
std::string brief(const std::string& s) {
    return s.size() <= 80 ? s : s.substr(0, 40) + "... (" + std::to_string(s.size()) + " bytes)";
}

// Each box given "Œuvre épinette", "Ł", an emoji, a text of its limit
// ending in "é" and one past it (set as a paste sets it), then confirmed:
// refused with its reason in its box and no byte of the project changed,
// or kept one Windows-1252 byte a character, byte for byte after Save and
// reopening.
TEST(TextsWalk, EachBoxKeepsWindows1252ByteForByteOrRefusesWithItsReason) {
    for (const TextBox& b : textBoxes()) {
        const std::size_t limit = censusOf(b).limit;
        const std::string where = b.form + " " + b.box + ": ";
        const std::string fill(limit - 1, 'a');
        const std::string tooLong = b.box == std::string("txtNotes")
                                        ? "The notes hold at most " + std::to_string(limit) +
                                              " characters; these have " + std::to_string(limit + 1) + ": shorten them."
                                        : "The text is " + std::to_string(limit + 1) +
                                              " characters long: this box holds at most " + std::to_string(limit) + ".";
        const struct {
            std::string typed, bytes, refusal;
        } cases[] = {
            {"\xC5\x92uvre \xC3\xA9pinette", "\x8Cuvre \xE9pinette", ""},
            {"\xC5\x81", "", std::string("The character \"\xC5\x81\" ") + kCannotHold},
            {"x\xF0\x9F\x98\x80y", "", std::string("The character \"\xF0\x9F\x98\x80\" ") + kCannotHold},
            {fill + "\xC3\xA9", fill + "\xE9", ""},
            {fill + "a\xC3\xA9", "", tooLong},
        };
        Planner pl;
        for (const auto& c : cases) {
            SCOPED_TRACE(where + brief(c.typed));
            const std::string before = pl.image();
            const std::string field = b.field.bytes(pl.ws);
            Typed t;
            b.open(pl, [&](QDialog& d) {
                t.opened = true;
                if (b.prepare) b.prepare(d);
                QWidget* w = boxOf(d, b.box);
                if (!w) return 0;
                const QString text = QString::fromStdString(c.typed);
                // As a paste the box lets through reaches the form: the
                // text, then the user's edit of it.
                if (auto* cb = qobject_cast<QComboBox*>(w)) w = cb->lineEdit();
                if (auto* e = qobject_cast<QLineEdit*>(w)) {
                    e->setText(text);
                    Q_EMIT e->textEdited(text);
                }
                if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
                w = boxOf(d, b.box);
                t.held = textOf(w);
                if (auto* done = d.findChild<QAbstractButton*>(b.done)) done->click();
                t.marked = forms::backColour(w) == errorColour();
                t.tip = w->toolTip().toStdString();
                t.result = d.result();
                return d.result();
            });
            ASSERT_TRUE(t.opened);
            EXPECT_TRUE(t.held.toStdString() == c.typed) << "the box cut the text to " << brief(t.held.toStdString());
            if (c.refusal.empty()) {
                EXPECT_EQ(t.result, QDialog::Accepted) << t.tip;
                EXPECT_TRUE(b.field.bytes(pl.ws) == c.bytes) << brief(b.field.bytes(pl.ws));
                pl.saveAndReopen();
                EXPECT_TRUE(b.field.bytes(pl.ws) == c.bytes) << "after reopening: " << brief(b.field.bytes(pl.ws));
                continue;
            }
            EXPECT_NE(t.result, QDialog::Accepted);
            EXPECT_TRUE(t.marked);
            EXPECT_EQ(t.tip, c.refusal);
            EXPECT_TRUE(b.field.bytes(pl.ws) == field) << brief(b.field.bytes(pl.ws));
            EXPECT_EQ(pl.image(), before) << "the project changed";
            pl.ws.CurPolyIndex = 0;
        }
    }
}

// Every text field of the project file, found from the records' field
// lists, is a box's field of the walk or one that no user types.
TEST(TextsWalk, EveryTextFieldOfTheFileIsWalkedOrNamedAsUntyped) {
    Planner pl;
    ASSERT_GE(pl.ws.PolyCount, kNoTimber);
    std::set<std::string> covered;
    for (const TextBox& b : textBoxes()) {
        const auto place = placeOf(pl.ws, b.field.at(pl.ws));
        ASSERT_TRUE(place) << b.form << " " << b.box << ": its field is in no record of the file";
        covered.insert(*place);
    }
    for (const Untyped& u : untypedFields())
        for (const void* at : u.at(pl.ws)) {
            const auto place = placeOf(pl.ws, at);
            ASSERT_TRUE(place) << u.why << ": a field in no record of the file";
            covered.insert(*place);
        }
    for (const auto& [record, fields] : fileRecords(pl.ws))
        for (std::size_t n = 0; n < fields.size(); ++n) {
            const std::string place = record + " text field " + std::to_string(n + 1);
            EXPECT_TRUE(covered.count(place)) << place << " is neither walked nor named as one no user types";
        }
}

// "€" and a text with "é" at the field's last place (the 32nd character of
// the others), each one byte a character, shown back unchanged after the
// project is saved and opened again.
TEST(TextsWalk, EveryTextIsStoredInWindows1252AndShownBackAfterReopening) {
    for (const TextBox& b : textBoxes()) {
        Planner pl;
        const std::string where = b.form + " " + b.box + ": ";
        const std::size_t at = b.field.width != 0 ? b.field.width : 32;
        const std::string digits =
            std::string("0123456789012345678901234567890123456789012345678901234567890123").substr(0, at - 1);
        struct Case {
            QString typed;
            std::string bytes;
        };
        const Case cases[] = {
            {QString::fromUtf8("\u20AC"), "\x80"},
            {QString::fromStdString(digits) + QString::fromUtf8("\u00E9"), digits + "\xE9"},
        };
        for (const Case& c : cases) {
            const Typed t = typeAndConfirm(pl, b, c.typed);
            ASSERT_TRUE(t.opened) << where;
            EXPECT_GE(t.maxLength, c.typed.size()) << where << "the box cannot hold the field's characters";
            EXPECT_EQ(t.held, c.typed) << where;
            EXPECT_EQ(t.result, QDialog::Accepted) << where << t.tip;
            EXPECT_EQ(b.field.bytes(pl.ws), c.bytes) << where << c.typed.toStdString();
            pl.saveAndReopen();
            EXPECT_EQ(b.field.bytes(pl.ws), c.bytes) << where << "after reopening";
            const Typed again = typeAndConfirm(pl, b, std::nullopt);
            EXPECT_EQ(again.shown, c.typed) << where << "reopened";
        }
        // A fixed field's box takes no more characters than the field
        // holds: nothing is cut without a word.
        if (b.field.width != 0) {
            const Typed t = typeAndConfirm(pl, b, QString(static_cast<int>(b.field.width) + 1, QChar('x')));
            EXPECT_EQ(t.held.size(), static_cast<qsizetype>(b.field.width)) << where;
        }
    }
}

// "Ł" has no place in Windows-1252: refused in its box, marked with the
// reason, with a message, and no byte of the project changes.
TEST(TextsWalk, ACharacterWindows1252CannotHoldIsRefusedInItsBox) {
    Planner pl;
    for (const TextBox& b : textBoxes()) {
        const std::string where = b.form + " " + b.box + ": ";
        const std::string before = pl.image();
        const std::size_t messages = pl.ui.messages.size();
        const Typed t = typeAndConfirm(pl, b, QString::fromUtf8("\u0141\u00F3d\u017A"));  // "Łódź"
        ASSERT_TRUE(t.opened) << where;
        EXPECT_NE(t.result, QDialog::Accepted) << where << "taken";
        EXPECT_TRUE(t.marked) << where;
        EXPECT_EQ(t.tip, std::string("The character \"\u0141\" ") + kCannotHold) << where;
        EXPECT_GT(pl.ui.messages.size(), messages) << where << "no message";
        EXPECT_EQ(pl.image(), before) << where << "the project changed";
        pl.ws.CurPolyIndex = 0;
    }
}

// A text as an older program wrote it shows as written, and a confirm
// with no edit keeps its bytes, a byte Windows-1252 leaves undefined (shown
// as "?") included.
TEST(TextsWalk, AnOlderProgramsTextShowsAsWrittenAndIsKept) {
    Planner pl;
    const std::string written = "Caf\xE9 \x80 \x81";
    for (const TextBox& b : textBoxes()) {
        const std::string where = b.form + " " + b.box + ": ";
        b.field.plant(pl.ws, written);
        const Typed t = typeAndConfirm(pl, b, std::nullopt);
        ASSERT_TRUE(t.opened) << where;
        EXPECT_EQ(t.shown, QString::fromUtf8("Caf\u00E9 \u20AC ?")) << where;
        EXPECT_EQ(t.result, QDialog::Accepted) << where << t.tip;
        EXPECT_EQ(b.field.bytes(pl.ws), written) << where;
    }
}
