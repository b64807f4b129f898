// The column views as windows under the offscreen platform: first showing
// asks for the options once, dialogs driven by control id change the view,
// Cancel leaves the record byte for byte, the menu carries each view's own
// Edit item, the fixed views head their columns byte for byte, every view
// prints to PDF and exports, the timber supply view
// leaves the document's tables alone, the table dialogs store on OK only,
// and "/p" prints the yield table unattended.
#include <gtest/gtest.h>

#include <QLabel>

#include <QAction>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "aktesting.h"
#include "offscreen_stand.h"
#include "aktext.h"
#include "app.h"
#include "column_views.h"
#include "custom_dialogs.h"
#include "document.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "standsim.h"
#include "table_dialogs.h"
#include "unaligned.h"

using namespace appkit;
using appkit::testing::ScriptedUi;

namespace {

const std::string kBin = SUITE_BINARY_DIR "/bin";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

std::string InputBytes(const Document_Output_Tables& rec) {
    return std::string(reinterpret_cast<const char*>(&rec.input), sizeof(InRcd));
}

int Answer(Dialog& d, int id) {
    d.command(id);
    return d.result();
}

class ColumnViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!offscreen::SampleDatabaseBuilt()) GTEST_SKIP() << "no sample database";
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path().toStdString();
        offscreen::WriteSettings(dir);
        RegisterWinGrovaViews();
        RegisterWinGrovaDialogs();
        Metric = 1;
        Table_Precision = 0;
        env = offscreen::Environment(dir);
    }
    void TearDown() override {
        app.reset();
        Editors() = GrovaEditors();
        appkit::testing::processEvents();
    }
    void Start(const std::vector<std::string>& args = {}) {
        app = std::make_unique<GrovaApp>(env);
        ASSERT_EQ(app->Start(args), -1);
        Table_Precision = 1;
    }
    // A new stand: table specifications and stand description answered OK.
    WinGrovaDocument* NewStand() {
        // The project, species and stand dialogs of the chain: OK.
        ui.answerDialogs({IDOK, IDOK, IDOK});
        ui.answerDialog([](Dialog& d) {
            EXPECT_EQ(d.objectName().toStdString(), "dlg10190");
            // "&From", "&To", "&In steps of": keys of their fields, not a literal "&".
            for (const QLabel* l : d.findChildren<QLabel*>()) {
                if (l->text().startsWith('&')) {
                    EXPECT_NE(l->buddy(), nullptr) << l->text().toStdString();
                }
            }
            return Answer(d, IdOk);
        });
        ui.answerDialogs({IDOK});
        app->frame()->routeCommand(CmFileNew);
        appkit::testing::processEvents();
        return app->currentDocument();
    }
    // The program started, a new stand saved as `path`, the program closed.
    void SaveNewStand(const std::string& path) {
        Start();
        ASSERT_NE(NewStand(), nullptr);
        ui.answerFile(path);
        app->frame()->routeCommand(CmFileSave);
        app.reset();
    }
    template <class V = WinGrovaView> V* View(WinGrovaDocument* doc, int kind) {
        return dynamic_cast<V*>(doc->QueryViews(vnIsViewKind, kind));
    }

    QTemporaryDir tmp;
    std::string dir;
    GrovaApp::Environment env;
    ScriptedUi ui;
    std::unique_ptr<GrovaApp> app;
};

TEST_F(ColumnViewsTest, YieldTableAsksForItsLevelsOnceAndShowsThem) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    Document_Output_Tables& rec = doc->record();
    ASSERT_GT(rec.num_rows, 2);
    doc->setDirty(false);
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.objectName().toStdString(), "dlg10150");
        EXPECT_FALSE(d.isShown(IdLevelClose));
        EXPECT_EQ(d.text(IdLevelFirst + 2), "Merchantable           12.5+");
        for (int i = 0; i < 8; ++i) d.setCheck(IdLevelFirst + i, false);
        d.setCheck(IdLevelFirst + 2, true);
        d.setCheck(IdUserLevel, true);
        d.setText(IdUserLimit, "15");
        return Answer(d, IdOk);
    });
    app->frame()->routeCommand(CmYieldTable);
    auto* view = View<TMSYTView>(doc, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(rec.input.AnalysisFlags & ANALYSIS_YIELD_UTIL);
    EXPECT_EQ(std::string(rec.input.util_flags, 8), "NNYNNNNN");
    EXPECT_FLOAT_EQ(rec.input.util, 15.0f);
    EXPECT_EQ(records::ValueOf(rec.input.custom_util_other_on), 1);
    EXPECT_TRUE(doc->isDirty());

    // Columns: age, top height, gross volume, 12.5+ volume and MAI, the
    // user volume and MAI, then the stand columns; the first row's age and
    // height open its line.
    const std::vector<std::string> l = Lines(view->GetText());
    // (The age column's heading "GROVA" fills it: one blank keeps it apart.)
    const std::string line = cfmt("%6.1f %5.1f", rec.row_age[1], rec.row_height[1]);
    bool found = false;
    for (const std::string& s : l) found = found || s.rfind(line, 0) == 0;
    EXPECT_TRUE(found) << line << "\n" << view->GetText();
    EXPECT_NE(view->GetText().find("15.0+"), std::string::npos);
    EXPECT_NE(view->GetText().find(" Merch"), std::string::npos);

    // The view's own Edit item, with its key.
    QAction* limits = app->frame()->action(CmMerchLimits);
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->text().toStdString(), "&Merch. Limits...");
    EXPECT_EQ(limits->shortcut(), QKeySequence("Ctrl+E"));

    // Shown again: no question.
    const size_t asked = ui.dialogs.size();
    app->frame()->routeCommand(CmYieldTable);
    EXPECT_EQ(ui.dialogs.size(), asked);
}

TEST_F(ColumnViewsTest, CancelAndRefusedLimitsLeaveTheRecordByteForByte) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    ui.answerDialogs({IDOK});
    auto* view = dynamic_cast<TMSYTView*>(doc->ShowView(1));
    ASSERT_NE(view, nullptr);
    const std::string before = InputBytes(doc->record());
    doc->setDirty(false);
    // A refused limit: the box says why, the dialog stays; then Cancel.
    ui.answerDialog([](Dialog& d) {
        for (int i = 0; i < 8; ++i) d.setCheck(IdLevelFirst + i, i < 3);
        d.setCheck(IdUserLevel, true);
        d.setText(IdUserLimit, "10.0");
        d.command(IdOk);
        EXPECT_FALSE(d.result() == IdOk);
        return Answer(d, IdCancel);
    });
    EXPECT_FALSE(view->EditViewParameters(false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Other Utilization must be between 0 and 7.5, or between 12.5 and 32.5.");
    EXPECT_EQ(InputBytes(doc->record()), before);
    EXPECT_FALSE(doc->isDirty());

    // The other views' option dialogs: Cancel changes nothing either.
    ui.answerDialogs({IDCANCEL, IDCANCEL, IDCANCEL});
    EXPECT_EQ(doc->ShowView(15), nullptr);
    EXPECT_EQ(doc->ShowView(16), nullptr);
    EXPECT_EQ(doc->ShowView(14), nullptr);
    EXPECT_EQ(InputBytes(doc->record()), before);
}

TEST_F(ColumnViewsTest, EveryViewPrintsAndExports) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    doc->record().input.AnalysisFlags |= ANALYSIS_JOBS;  // no labour dialog asked
    ui.answerDialogs({IDOK});                            // yield levels as stored
    ui.answerDialog([](Dialog& d) {                      // custom: two columns
        d.command(IdCustomRemoveAll);
        d.setSelIndex(IdCustomAvailable, 0);
        d.command(IdCustomAdd);
        d.setSelIndex(IdCustomAvailable, 0);
        d.command(IdCustomAdd);
        return Answer(d, IdOk);
    });
    ui.answerDialog([](Dialog& d) {  // MORV: exactly two levels
        for (int i = 0; i < 8; ++i) d.setCheck(IdLevelFirst + i, i == 2 || i == 3);
        d.setCheck(IdUserLevel, false);
        return Answer(d, IdOk);
    });
    ui.answerDialog([](Dialog& d) {  // timber supply: exactly one
        for (int i = 0; i < 8; ++i) d.setCheck(IdLevelFirst + i, i == 2);
        d.setCheck(IdUserLevel, false);
        return Answer(d, IdOk);
    });
    const struct {
        int kind;
        const char* title;
        const char* name;
    } views[] = {{1, "MANAGED STAND YIELD TABLE", "Yield Table"},
                 {2, "LUMBER & CHIPS TABLE", "Lumber Table"},
                 {3, "LOG VOLUME TABLE", "Log Table"},
                 {13, "JOBS TABLE", "Jobs"},
                 {14, "CUSTOM TABLE", "CUSTOM"},
                 {15, "MORV STAND VOLUME AND DIAMETER TABLE", "MORV"},
                 {16, "TIMBER SUPPLY TABLE", "Timber Supply"}};
    for (const auto& v : views) {
        WinGrovaView* view = doc->ShowView(v.kind);
        ASSERT_NE(view, nullptr) << v.kind;
        EXPECT_EQ(view->ViewName(), v.name);
        EXPECT_FALSE(view->GetText().empty()) << v.kind;
        const std::string print = view->PrintText(WinGrovaView::Clock()());
        EXPECT_NE(print.find(v.title), std::string::npos) << v.kind;
        const std::string pdf = dir + "/view" + std::to_string(v.kind) + ".pdf";
        ASSERT_TRUE(view->PrintToPdf(pdf)) << v.kind;
        EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF");
        const std::string txt = dir + "/view" + std::to_string(v.kind) + ".txt";
        ASSERT_TRUE(view->ExportTo(txt, ',', true, true)) << v.kind;
        EXPECT_NE(ReadFile(txt).find(v.title), std::string::npos) << v.kind;
    }
    EXPECT_EQ(records::ValueOf(doc->record().input.num_customcolumns), 2);
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_CUSTOM_COLUMNS);
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_MORV_UTIL);
    EXPECT_TRUE(doc->record().input.AnalysisFlags & ANALYSIS_QTS_UTIL);
    // The MORV table heads its two levels with their culmination values.
    const std::string morv = View(doc, 15)->GetText();
    EXPECT_NE(morv.find("LIMIT:    12.5+"), std::string::npos) << morv;
    EXPECT_NE(morv.find("LIMIT:    17.5+"), std::string::npos);
}

TEST_F(ColumnViewsTest, FixedViewsHeadTheirColumnsByteForByte) {
    // Widths by hand from the catalogue, with the views' one-blank gap: a
    // column is its width, or its longest heading plus one when the heading
    // fills it ("GROVA" 5 -> 6, "Recovery" 8 -> 9, "Max 250/ha" 10 -> 11),
    // and a number format that does not begin with a blank is one wider
    // than its field ("%6.1f" 6 -> 7, "%8.0f" 8 -> 9, "%5.1f" 5 -> 6); a
    // group narrower than its longest line plus one gets the difference
    // after its last column ("(m3/ha)" over a lone 6-wide volume: 2).
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    InRcd& in = doc->record().input;
    in.AnalysisFlags |= ANALYSIS_YIELD_UTIL | ANALYSIS_JOBS;  // no option dialogs
    std::memset(in.util_flags, 'N', 8);                       // the yield table's base list
    in.util_other_on = 0;
    LogWarningSource() = [](const char*, int) -> short { return 0; };
    const std::string b12(12, ' ');
    const struct Case {
        int kind;
        int width;
        std::string title;  // blanks: (width - length) / 2
        std::vector<std::string> heads;
    } cases[] = {
        // GROVA Age, Top Ht, Merch 12.5+ (Volume, pad 2), Silv., Harv./Manuf., Total (7 each, JOBS).
        {13,
         41,
         std::string(15, ' ') + "JOBS TABLE",
         {b12 + " Volume "
                "        JOBS         ",
          b12 + "(m3/ha) "
                "       (PD/ha)       ",
          " GROVA"
          "   Top"
          "      "
          "  "
          "       "
          "       "
          "       ",
          "  Age "
          "    Ht"
          " Merch"
          "  "
          "       "
          " Harv./"
          "       ",
          "  (yr)"
          "   (m)"
          " 12.5+"
          "  "
          "  Silv."
          " Manuf."
          "  Total"}},
        // Age, Ht, Chips (8), four lumber sizes (8 each), All (9), Recovery (9).
        {2,
         70,
         std::string(25, ' ') + "LUMBER & CHIPS TABLE",
         {std::string(20, ' ') + std::string(15, ' ') + "Lumber Vol." + std::string(15, ' ') + std::string(9, ' '),
          std::string(20, ' ') + std::string(12, ' ') + "[10 cm top/12.5+]" + std::string(12, ' ') +
              std::string(9, ' '),
          " GROVA"
          "   Top"
          "   Chips" +
              std::string(41, ' ') + "   Lumber",
          "  Age "
          "    Ht"
          "   (BDU/"
          "  2 x 4 "
          "  2 x 6 "
          "  2 x 8 "
          "  2 x 10"
          "    All  "
          " Recovery",
          "  (yr)"
          "   (m)"
          "     ha)"
          " (bf/ha)"
          " (bf/ha)"
          " (bf/ha)"
          " (bf/ha)"
          "  (bf/ha)"
          "  (bf/m3)"}},
        // Age, Ht, All Grades (8), six grades (6 each) under one 44-wide group.
        {3,
         56,
         std::string(20, ' ') + "LOG VOLUME TABLE",
         {b12 + std::string(14, ' ') + "Log Vol. (m3/ha)" + std::string(14, ' '),
          b12 + std::string(13, ' ') + "[10 cm top/12.5+]" + std::string(14, ' '),
          " GROVA"
          "   Top" +
              std::string(44, ' '),
          "  Age "
          "    Ht"
          "    All "
          " Grade"
          " Grade"
          " Grade"
          " Grade"
          " Grade"
          " Grade",
          "  (yr)"
          "   (m)"
          "  Grades"
          "   H  "
          "   I  "
          "   J  "
          "   U  "
          "   X  "
          "   Y  "}},
        // Age, Ht, Gross (6+2), BA (5+3), DBHg (6), TREES (7), CC (6),
        // crop volume and DBHg (11 each), LC (9).
        {1,
         78,
         std::string(26, ' ') + "MANAGED STAND YIELD TABLE",
         {b12 + " Volume "
                "   BA   "
                " DBHg "
                " TREES "
                "  CC  "
                "  Volume   "
                "   DBHg    "
                "   LC    ",
          b12 + "(m3/ha) "
                "(m2/ha) "
                " (cm) "
                "(#/ha) "
                " (%)  "
                "  (m3/ha)  "
                "   (cm)    "
                "   (%)   ",
          " GROVA"
          "   Top" +
              std::string(8 + 8 + 6 + 7 + 6, ' ') +
              "    Crop   "
              "    Crop   "
              "  Prime  ",
          "  Age "
          "    Ht"
          " Gross"
          "  "
          "     "
          "   "
          "      "
          "       "
          "  All "
          " Max 250/ha"
          " Max 250/ha"
          "   250   ",
          "  (yr)"
          "   (m)"
          "  0.0+"
          "  "
          " 0.0+"
          "   "
          "  0.0+"
          "   0.0+"
          " Trees"
          "    12.5+  "
          "    12.5+  "
          " trees/ha"}},
    };
    for (const Case& c : cases) {
        auto* view = dynamic_cast<TCustomView*>(doc->ShowView(c.kind));
        ASSERT_NE(view, nullptr) << c.kind;
        std::ostringstream out;
        view->WriteTable(out, &doc->record(), nullptr, "\n", true);
        const std::vector<std::string> l = Lines(out.str());
        ASSERT_GE(l.size(), 8u) << c.kind;
        EXPECT_EQ(l[0], std::string(c.width, '-')) << c.kind;
        EXPECT_EQ(l[1], c.title) << c.kind;
        EXPECT_EQ(l[2], "") << c.kind;
        for (size_t k = 0; k < c.heads.size(); ++k) EXPECT_EQ(l[3 + k], c.heads[k]) << c.kind << " line " << k;
    }
    LogWarningSource() = [](const char* code, int si) { return GetLogWarning(code, si); };
}

// The custom table's breast-height age is blank while the stand is below
// breast height (stand age 0 of a planted stand) and counts one year per
// year from then on; the stand age beside it is always shown.
TEST_F(ColumnViewsTest, CustomTableLeavesBreastHeightAgeBlankBelowBreastHeight) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    Document_Output_Tables& rec = doc->record();
    InRcd& in = rec.input;
    in.custom_columns[0] = 95;  // Age, Breast Height (BH)
    in.custom_columns[1] = 94;  // Age, Planting (Stand)
    in.num_customcolumns = 2;
    in.AnalysisFlags |= ANALYSIS_CUSTOM_COLUMNS;
    auto* view = dynamic_cast<TCustomView*>(doc->ShowView(14));
    ASSERT_NE(view, nullptr);
    std::ostringstream out;
    view->WriteTable(out, &rec, nullptr, "\n", false);
    std::vector<std::string> l = Lines(out.str());
    if (in.column_headings) l.pop_back();  // the closing rule
    const int rows = rec.num_rows;
    ASSERT_GE(static_cast<int>(l.size()), rows);
    ASSERT_GE(rows, 3);
    ASSERT_EQ(rec.row_age[0], 0.0f);
    std::vector<std::vector<double>> cells;
    for (int i = 0; i < rows; ++i) {
        std::istringstream line(l[l.size() - rows + i]);
        std::vector<double> v;
        for (double x; line >> x;) v.push_back(x);
        cells.push_back(v);
    }
    EXPECT_EQ(cells[0], std::vector<double>{0.0}) << "age 0: no breast-height age, stand age 0";
    for (int i = 1; i < rows; ++i) {
        ASSERT_EQ(cells[i].size(), 2u) << i;
        EXPECT_DOUBLE_EQ(cells[i][1], rec.row_age[i]) << i;
        EXPECT_GE(cells[i][0], 0.0) << i;
        EXPECT_LT(cells[i][0], rec.row_age[i]) << i;
        EXPECT_NEAR(cells[i][0] - cells[1][0], rec.row_age[i] - rec.row_age[1], 0.11) << i;
    }
}

TEST_F(ColumnViewsTest, TimberSupplyRunsOnItsOwnCopy) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    Document_Output_Tables& rec = doc->record();
    rec.input.AnalysisFlags |= ANALYSIS_QTS_UTIL;
    const std::string input = InputBytes(rec);
    const int rows = rec.num_rows;
    std::vector<float> table;
    for (int r = 0; r < rows; ++r) table.insert(table.end(), rec.rows[r], rec.rows[r] + OUTPUT_COLUMNS);
    auto* view = dynamic_cast<TQTSView*>(doc->ShowView(16));
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> l = Lines(view->GetText());
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "<Start Record Marker>");
    EXPECT_EQ(l.back(), "<End Record Marker>");
    EXPECT_EQ(records::ValueOf(view->copy().input.range_to), records::ValueOf(rec.input.range_to));
    EXPECT_EQ(InputBytes(rec), input);
    EXPECT_EQ(rec.num_rows, rows);
    std::vector<float> after;
    for (int r = 0; r < rows; ++r) after.insert(after.end(), rec.rows[r], rec.rows[r] + OUTPUT_COLUMNS);
    EXPECT_EQ(after, table);
}

// The timber supply view shows the document's stand, genetic gain and all:
// at a shown (total) age its volume and diameter are those of the
// document's row of that age. The planted stand's shown age is its stand
// age plus the planting stock's age, so the document's rows are put on the
// same steps.
TEST_F(ColumnViewsTest, TimberSupplyShowsTheDocumentsStand) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    Document_Output_Tables& rec = doc->record();
    InRcd& in = rec.input;
    ASSERT_EQ(in.regen_type, 'P');
    in.AnalysisFlags |= ANALYSIS_QTS_UTIL;
    for (char& f : in.qts_util_flags) f = 'N';  // the whole stem, 0.0+
    in.qts_util_other_on = 0;
    in.species[0].gw_flag = 1;
    in.species[0].gw_gain = 15.0f;
    doc->Run();
    const float shift = rec.stock_age_shift[0];
    in.range_from = 10.0f - shift;
    in.range_to = 200.0f;
    in.range_step = 10.0f;
    doc->Run();
    int row = -1;
    for (int r = 0; r < rec.num_rows; ++r)
        if (std::fabs(rec.row_age[r] + shift - 60.0f) < 1e-3f) row = r;
    ASSERT_GE(row, 0);
    ASSERT_GT(rec.rows[row][2], 0.0f);
    auto* view = dynamic_cast<TQTSView*>(doc->ShowView(16));
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> l = Lines(view->GetText());
    char want[64];
    std::snprintf(want, sizeof want, "  60%8.1f    %5.1f", rec.rows[row][2], rec.rows[row][6]);
    EXPECT_NE(std::find(l.begin(), l.end(), std::string(want)), l.end()) << want;
}

TEST_F(ColumnViewsTest, TableSpecificationsAndPrecisionStoreOnOkOnly) {
    Start();
    WinGrovaDocument* doc = NewStand();
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<WinGrovaView*>(doc->QueryViews(vnIsViewKind, 0));
    ASSERT_NE(view, nullptr);
    InRcd& in = doc->record().input;
    const std::string before = InputBytes(doc->record());
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.text(IdUnitTo), "yrs");
        d.setText(IdRangeFrom, "60");
        d.setText(IdRangeTo, "40");
        d.command(IdOk);  // refused
        return Answer(d, IdCancel);
    });
    view->EditTableSpecs();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Ranging 'From' must be less than Ranging 'To'.");
    EXPECT_EQ(InputBytes(doc->record()), before);

    ui.answerDialog([](Dialog& d) {
        d.setText(IdRangeFrom, "20");
        d.setText(IdRangeTo, "80");
        d.setText(IdRangeStep, "20");
        return Answer(d, IdOk);
    });
    view->EditTableSpecs();
    EXPECT_EQ(records::ValueOf(in.range_from), 20.0f);
    EXPECT_EQ(records::ValueOf(in.range_to), 80.0f);
    EXPECT_EQ(records::ValueOf(in.range_step), 20.0f);
    EXPECT_EQ(doc->record().num_rows, 4);  // 20, 40, 60, 80
    EXPECT_EQ(doc->record().row_age[0], 20.0f);

    // Precision: command 236; Use Defaults writes 0.
    ui.answerDialog([](Dialog& d) {
        EXPECT_EQ(d.text(IdPrecision), "1");
        d.setText(IdPrecision, "2");
        return Answer(d, IdOk);
    });
    app->frame()->routeCommand(CmTableSpecPrefs);
    EXPECT_EQ(Table_Precision, 2);
    ui.answerDialog([](Dialog& d) {
        d.command(IdUseDefaults);
        EXPECT_EQ(d.text(IdPrecision), "0");
        return Answer(d, IdCancel);
    });
    app->frame()->routeCommand(CmTableSpecPrefs);
    EXPECT_EQ(Table_Precision, 2);
    Table_Precision = 0;
}

// The program itself, started to print where there is no display (no
// DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM), prints into the PDF named.
TEST_F(ColumnViewsTest, PrintModeNeedsNoDisplay) {
    const std::string path = dir + "/stand.grv";
    ASSERT_NO_FATAL_FAILURE(SaveNewStand(path));
    ASSERT_TRUE(std::filesystem::exists(path));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert("HOME", QString::fromStdString(dir));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir + "/.config"));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir));
    QProcess wingrova;
    wingrova.setProcessEnvironment(environment);
    wingrova.setWorkingDirectory(QString::fromStdString(dir));
    const std::string pdf = dir + "/printed.pdf";
    wingrova.start(QString::fromStdString(kBin + "/wingrova"),
                   {"/p", QString::fromStdString(path), QString::fromStdString(pdf)});
    ASSERT_TRUE(wingrova.waitForFinished(600000));
    const std::string said = wingrova.readAllStandardError().toStdString();
    EXPECT_EQ(wingrova.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(wingrova.exitCode(), 0) << said;
    EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-") << said;
}

TEST_F(ColumnViewsTest, PrintModePrintsTheYieldTableUnattended) {
    const std::string path = dir + "/p.grv";
    ASSERT_NO_FATAL_FAILURE(SaveNewStand(path));

    app = std::make_unique<GrovaApp>(env);
    const std::string pdf = dir + "/printed.pdf";
    app->printer().qprinter().setOutputFormat(QPrinter::PdfFormat);
    app->printer().qprinter().setOutputFileName(QString::fromStdString(pdf));
    const size_t dialogs = ui.dialogs.size();
    EXPECT_EQ(app->Start({"/p", path}), 0);
    EXPECT_EQ(ui.dialogs.size(), dialogs);  // the levels were never asked for
    ASSERT_EQ(app->documents().size(), 1u);
    EXPECT_NE(app->documents()[0]->QueryViews(vnIsViewKind, 1), nullptr);
    const std::string printed = ReadFile(pdf);
    EXPECT_EQ(printed.substr(0, 4), "%PDF");
    // A file holds the yield table and then the stand description, each
    // from a page of its own (the one does not overwrite the other).
    size_t pages = 0;
    for (size_t at = printed.find("/Type /Page\n"); at != std::string::npos; at = printed.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_GE(pages, 2u);
}

}  // namespace
