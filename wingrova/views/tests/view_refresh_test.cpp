// How the open views follow a change of the stand: a view that cannot be
// seen (its window minimised, or covered by a maximised view) rewrites its
// text only when it is shown again, while its print and export texts are
// always the current stand's; a view that is seen gets only its changed
// lines and keeps its place in the table; a notice that changes nothing
// leaves the window's text alone.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "akframe.h"
#include "aktesting.h"
#include "aktext.h"
#include "app.h"
#include "column_views.h"
#include "document.h"
#include "offscreen_stand.h"
#include "register_dialogs.h"
#include "register_views.h"
#include "standsim.h"

using namespace appkit;

namespace {

// The view's text as the window shows it, written afresh from the record.
std::string FreshText(WinGrovaView& view) {
    std::ostringstream out;
    view.WriteTable(out, view.doc().rec(), nullptr, nullptr, false);
    std::string s;
    for (char c : out.str())
        if (c != '\r') s += c;
    return cp1252ToUtf8(s);
}

class ViewRefreshTest : public OffscreenStandTest {
protected:
    void SetUp() override {
        OffscreenStandTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The new stand reported every 5 years from 10 to 150 (29 rows: more
        // than a small window shows).
        InRcd& in = doc->record().input;
        in.report_type = REPORT_BY_AGE;
        in.range_from = 10.0f;
        in.range_to = 150.0f;
        in.range_step = 5.0f;
        doc->Run();
        lumber = doc->ShowView(2);
        logs = doc->ShowView(3);
        ASSERT_NE(lumber, nullptr);
        ASSERT_NE(logs, nullptr);
        ASSERT_NE(lumber->child(), nullptr);
        appkit::testing::processEvents();
    }
    // The stand dialog's OK with the first species' site index raised.
    void RaiseSiteIndex(WinGrovaView& from, float by) {
        Editors().standSpec = [by](QWidget*, Document_Output_Tables& rec) {
            rec.input.species[0].site_index += by;
            return IDOK;
        };
        from.handleCommand(CmEditStand);
    }

    WinGrovaView* lumber = nullptr;
    WinGrovaView* logs = nullptr;
};

TEST_F(ViewRefreshTest, AHiddenViewCatchesUpWhenShownAndPrintsTheCurrentStand) {
    const std::string before = lumber->GetText();
    ASSERT_EQ(before, FreshText(*lumber));
    ASSERT_TRUE(lumber->ExportTo(dir + "/before.txt", 0, true, false));

    // Minimised: the change is noted, the text waits.
    lumber->child()->showMinimized();
    appkit::testing::processEvents();
    EXPECT_FALSE(lumber->Showing());
    RaiseSiteIndex(*logs, 3.0f);
    EXPECT_TRUE(lumber->stale());
    EXPECT_EQ(lumber->GetText(), before);
    const std::string now = FreshText(*lumber);
    ASSERT_NE(now, before);
    // Print and export of the waiting view are the current stand's.
    const std::string print = lumber->PrintText(WinGrovaView::Clock()());
    ASSERT_TRUE(lumber->ExportTo(dir + "/stale.txt", 0, true, false));
    EXPECT_NE(ReadFile(dir + "/stale.txt"), ReadFile(dir + "/before.txt"));

    // Restored: the new text, and the same print and export as a view that
    // was never hidden.
    lumber->child()->showNormal();
    appkit::testing::processEvents();
    EXPECT_FALSE(lumber->stale());
    EXPECT_EQ(lumber->GetText(), now);
    EXPECT_EQ(lumber->PrintText(WinGrovaView::Clock()()), print);
    ASSERT_TRUE(lumber->ExportTo(dir + "/shown.txt", 0, true, false));
    EXPECT_EQ(ReadFile(dir + "/stale.txt"), ReadFile(dir + "/shown.txt"));

    // Covered by a maximised view: the same, until it is brought up.
    logs->child()->showMaximized();
    appkit::testing::processEvents();
    EXPECT_FALSE(lumber->Showing());
    RaiseSiteIndex(*logs, -3.0f);
    EXPECT_TRUE(lumber->stale());
    EXPECT_EQ(lumber->GetText(), now);
    EXPECT_EQ(logs->GetText(), FreshText(*logs));  // the view in sight follows at once
    lumber->child()->mdiArea()->setActiveSubWindow(lumber->child());
    appkit::testing::processEvents();
    EXPECT_FALSE(lumber->stale());
    EXPECT_EQ(lumber->GetText(), before);

    // ... or until the view over it is restored.
    logs->child()->showMaximized();
    appkit::testing::processEvents();
    RaiseSiteIndex(*logs, 3.0f);
    EXPECT_TRUE(lumber->stale());
    logs->child()->showNormal();
    appkit::testing::processEvents();
    EXPECT_FALSE(lumber->stale());
    EXPECT_EQ(lumber->GetText(), now);
}

TEST_F(ViewRefreshTest, AShownViewKeepsItsPlaceAndGetsOnlyWhatChanged) {
    lumber->child()->resize(420, 160);
    appkit::testing::processEvents();
    QScrollBar* bar = lumber->editor()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(bar->maximum() - 2);
    const int place = bar->value();

    RaiseSiteIndex(*logs, 3.0f);
    EXPECT_FALSE(lumber->stale());
    EXPECT_EQ(lumber->GetText(), FreshText(*lumber));
    EXPECT_EQ(bar->value(), place);

    // A notice after which the text is the same leaves the window alone.
    const int revision = lumber->editor()->document()->revision();
    doc->NotifyViews(vnTablesChanged);
    EXPECT_EQ(lumber->editor()->document()->revision(), revision);
    EXPECT_EQ(lumber->GetText(), FreshText(*lumber));
}

TEST_F(ViewRefreshTest, ATitleAndGeographyChangeRewritesEachViewOnce) {
    auto* desc = dynamic_cast<WinGrovaView*>(doc->QueryViews(vnIsViewKind, 0));
    ASSERT_NE(desc, nullptr);
    int handedOver = 0;
    QObject::connect(desc->editor()->document(), &QTextDocument::contentsChanged, [&] { ++handedOver; });
    // The project dialog's OK: a new title and another district (the title
    // notice comes before the re-run, the tables' after it).
    Editors().projectDesc = [](QWidget*, Document_Output_Tables& rec, EconomicSpecs&, SiteGeography& geo) {
        std::strcpy(rec.input.project_description, "Renamed");
        geo.district = static_cast<int16_t>((geo.district + 1) % 5);
        return int(IDOK);
    };
    desc->EditTitle();
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(desc->GetText(), FreshText(*desc));
    EXPECT_NE(desc->GetText().find("PROJECT : Renamed"), std::string::npos);
    EXPECT_EQ(lumber->GetText(), FreshText(*lumber));
}

TEST_F(ViewRefreshTest, AHiddenViewWhoseWriterKeepsTheRecordFollowsEveryChange) {
    // The harvest summary copies the yield table's levels into its rotation
    // rows (flags 20-26 from levels 0-6) at every write.
    InRcd& in = doc->record().input;
    in.AnalysisFlags |= ANALYSIS_HARVEST_ROWS;
    WinGrovaView* harvest = doc->ShowView(17);
    ASSERT_NE(harvest, nullptr);
    harvest->child()->showMinimized();
    appkit::testing::processEvents();
    ASSERT_FALSE(harvest->Showing());
    const char level3 = in.util_flags[3] == 'Y' ? 'N' : 'Y';
    in.util_flags[3] = level3;
    doc->NotifyViews(vnTablesChanged);
    EXPECT_EQ(in.harvest_row_flags[23], level3);
    EXPECT_FALSE(harvest->stale());

    // The silvicultural events (economic results) and the custom table (its
    // saved list) follow too; a plain table waits.
    in.AnalysisFlags |= ANALYSIS_ECONOMICS | ANALYSIS_JOBS | ANALYSIS_CUSTOM_COLUMNS;
    const struct {
        int kind;
        bool follows;
    } cases[] = {{18, true}, {14, true}, {2, false}};
    for (const auto& c : cases) {
        WinGrovaView* view = doc->ShowView(c.kind);
        ASSERT_NE(view, nullptr) << c.kind;
        view->child()->showMinimized();
        appkit::testing::processEvents();
        doc->NotifyViews(vnTablesChanged);
        EXPECT_EQ(view->stale(), !c.follows) << c.kind;
        view->child()->showNormal();
        appkit::testing::processEvents();
    }
}

}  // namespace
