// The non-timber products forms driven under the offscreen platform on the
// sample project, the figures worked by hand from data/planner's catalogue.
#include "bkf_ntfpwindows.h"  // the planner's headers before Qt's
#include "economics_sample.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>

#include "aktesting.h"
#include "bkf_bounds.h"
#include "bkf_catalogue.h"
#include "bkf_projectfile.h"
#include "bkf_refdata.h"
#include "bkf_textlimit.h"

using namespace bkf;
using appkit::testing::ScriptedUi;
using NF = NtfpFormModel;

namespace {

struct Sample : bkftest::EconomicsSample {
    // Runs the Non Timber command on polygon p with a script for the form.
    void nonTimber(int p, std::function<void(NtfpForm&)> script) {
        main.model().grid.SwitchCurPoly(p);
        ui.answerModal([script](QDialog& d) {
            auto* f = qobject_cast<NtfpForm*>(&d);
            EXPECT_NE(f, nullptr);
            if (f) script(*f);
            return d.result();
        });
        main.model().NonTimber();
    }
};

using bkftest::child;

QString text(NtfpForm& f, NF::Field field) { return qobject_cast<QLineEdit*>(f.field(field))->text(); }

void pick(QComboBox* c, const char* entry) {
    const int i = c->findText(entry);
    ASSERT_GE(i, 0) << entry;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Types into a field and leaves it.
void typeInto(QWidget* w, const char* s) {
    auto* e = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, s);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(e, &out);
}

// With NTFP_SHOTS set to a folder, the form as shown is saved there.
void shot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("NTFP_SHOTS")) {
        w.show();
        appkit::testing::processEvents();
        w.grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }
}

}  // namespace

TEST(NtfpWindow, OldFieldChanterellesAndTheGrid) {
    Sample s;
    const int c = s.column("Old Field");
    ASSERT_GT(c, 0);
    const auto& g = s.main.model().grid;
    s.nonTimber(3, [&](NtfpForm& f) {
        EXPECT_EQ(f.windowTitle(), "Non Timber Forest Products");
        EXPECT_EQ(f.tabs()->tabText(0), "1) Chanterelles");
        EXPECT_EQ(f.tabs()->tabText(1), "2) Please select a product");
        EXPECT_EQ(f.productList()->currentText(), "Chanterelles");
        EXPECT_FALSE(f.launchButton(0)->isEnabled());  // no document
        EXPECT_TRUE(f.launchButton(1)->isEnabled());
        EXPECT_EQ(text(f, NF::Area), "2.5");
        EXPECT_EQ(text(f, NF::UnitDesc), "kg");
        EXPECT_TRUE(child<QLabel>(f, "lblInstructions")
                        ->text()
                        .startsWith("You can add up to three non timber forest products to each piece of land. "));
        // Moderate: 14.00 a kg x 6 kg; harvesting 2.00 and transport 0.50 a kg.
        pick(f.levelList(NtpList::Price), "Moderate");
        pick(f.levelList(NtpList::Units), "Moderate");
        pick(f.levelList(NtpList::Harv), "Moderate");
        pick(f.levelList(NtpList::Tran), "Moderate");
        EXPECT_EQ(text(f, NF::Dol), "$14.00");
        EXPECT_EQ(text(f, NF::Unit), "6.0");
        EXPECT_EQ(text(f, NF::Harv), "$2.00 / kg");
        EXPECT_TRUE(qobject_cast<QLineEdit*>(f.field(NF::Harv))->isReadOnly());
        EXPECT_FALSE(f.field(NF::Cult)->isVisibleTo(&f));
        // 84 and 15 a hectare; 210 and 37.50 on 2.5 ha; net 172.50.
        EXPECT_EQ(text(f, NF::ValueDolHa), "$84/ha");
        EXPECT_EQ(text(f, NF::CostDolHa), "$15/ha");
        EXPECT_EQ(text(f, NF::ValueTotDol), "$210");
        EXPECT_EQ(text(f, NF::CostTotDol), "$38");
        EXPECT_EQ(text(f, NF::NetDolHa3), "$69/ha");
        EXPECT_EQ(text(f, NF::NetTotDol3), "$173");
        // A typed price: 15.50 x 6 = 93 a hectare, 232.50 on the polygon.
        pick(f.levelList(NtpList::Price), "$");
        EXPECT_FALSE(qobject_cast<QLineEdit*>(f.field(NF::Dol))->isReadOnly());
        EXPECT_EQ(forms::backColour(f.field(NF::Dol)), entryColour());
        typeInto(f.field(NF::Dol), "15.5");
        EXPECT_EQ(text(f, NF::Dol), "$15.50");
        EXPECT_EQ(text(f, NF::ValueTotDol), "$233");
        shot(f, "ntfp_old_field.png");
        // Website: the catalogue's https address.
        f.launchButton(1)->click();
        child<QPushButton>(f, "cmdDone")->click();
    });
    ASSERT_EQ(s.ui.urls.size(), 1u);
    EXPECT_EQ(s.ui.urls[0], "https://example.org/ntfp/chanterelles");
    const PolyNTPRec& slot = s.ws.ntpSlot(3, 0);
    EXPECT_EQ(slot.PriceCustom, Money::fromRaw(155000));
    EXPECT_EQ(slot.NetTotal, Money::fromUnits(195));
    EXPECT_EQ(s.grid().text(g.rowNTPTotal(), c), "$195");

    // Cancel and the menu's Done keep the stored slots.
    for (const char* way : {"cmdCancel", "mnuDone"}) {
        s.nonTimber(3, [&](NtfpForm& f) {
            pick(f.productList(), "Honey");
            if (std::string(way) == "cmdCancel")
                child<QPushButton>(f, way)->click();
            else
                forms::findAction(&f, way)->trigger();
        });
        EXPECT_EQ(s.ws.ntpSlot(3, 0).Product, 2) << way;
        EXPECT_EQ(s.ws.ntpSlot(3, 0).NetTotal, Money::fromUnits(195)) << way;
    }
}

// A product is valued at the price and units its fields show: typed
// amounts with the decimals typed. On North Slope, $12 a unit on 2.24
// units a hectare with a harvesting cost of $12 a unit nets 0 (it showed a
// loss of $1 valued at 2.2 units); $12.3456 on 5 units and 10 ha values
// 617.28 (it valued 12.35 x 5 x 10 = 617.50, shown $618).
TEST(NtfpWindow, AProductIsValuedAtTheFiguresItsFieldsShow) {
    Sample s;
    s.nonTimber(1, [&](NtfpForm& f) {
        ASSERT_GT(f.productList()->currentIndex(), 0);
        pick(f.levelList(NtpList::Price), "$");
        typeInto(f.field(NF::Dol), "12");
        pick(f.levelList(NtpList::Units), "Unit");
        typeInto(f.field(NF::Unit), "2.24");
        pick(f.levelList(NtpList::Harv), "$/unit");
        typeInto(f.field(NF::Harv), "12");
        typeInto(f.field(NF::Area), "2.34");
        EXPECT_EQ(text(f, NF::Dol), "$12.00");
        EXPECT_EQ(text(f, NF::Unit), "2.24");
        EXPECT_EQ(text(f, NF::ValueDolHa), "$27/ha");
        EXPECT_EQ(text(f, NF::CostDolHa), "$27/ha");
        EXPECT_EQ(text(f, NF::NetDolHa0), "$0/ha");
        EXPECT_EQ(text(f, NF::NetTotDol0), "$0");
        shot(f, "ntfp_net_zero.png");
        EXPECT_EQ(s.ws.CurPolyNTP[0].NetPerHa, Money());
        EXPECT_EQ(s.ws.CurPolyNTP[0].NetTotal, Money());
        typeInto(f.field(NF::Dol), "12.3456");
        typeInto(f.field(NF::Unit), "5");
        typeInto(f.field(NF::Area), "10");
        EXPECT_EQ(text(f, NF::Dol), "$12.3456");
        EXPECT_EQ(text(f, NF::ValueTotDol), "$617");
        EXPECT_EQ(s.ws.CurPolyNTP[0].ValueTotal, money(617.28));
        shot(f, "ntfp_four_decimals.png");
        child<QPushButton>(f, "cmdDone")->click();
    });
    EXPECT_EQ(s.ws.ntpSlot(1, 0).ValueTotal, money(617.28));
}

TEST(NtfpWindow, DocumentsOpenOnlyFromTheDocFolder) {
    Sample s;
    s.nonTimber(1, [&](NtfpForm& f) {
        EXPECT_EQ(f.tabs()->tabText(0), "1) Pine mushrooms");
        f.launchButton(0)->click();
        pick(f.productList(), "Maple syrup");
        EXPECT_EQ(f.tabs()->tabText(0), "1) Maple syrup");
        f.launchButton(0)->click();
        child<QPushButton>(f, "cmdCancel")->click();
    });
    ASSERT_EQ(s.ui.urls.size(), 1u);
    EXPECT_EQ(s.ui.urls[0], "file://" + s.program + "Doc/pine_mushrooms.pdf");
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "File not found: " + s.program + "Doc/maple_syrup.pdf");

    // No viewer for the document: it is named in a box.
    s.ui.urlsOpen = false;
    s.ui.messages.clear();
    s.nonTimber(1, [&](NtfpForm& f) {
        f.launchButton(0)->click();
        child<QPushButton>(f, "cmdCancel")->click();
    });
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, "The file " + s.program + "Doc/pine_mushrooms.pdf could not be opened.");
}

TEST(NtfpWindow, CatalogueEditsSaveAndTheGridRows) {
    Sample s;
    const std::vector<NTPProductRec> before = s.ws.NTPCatalogue;
    ASSERT_EQ(before.size(), 10u);
    s.nonTimber(3, [&](NtfpForm& f) {
        pick(f.levelList(NtpList::Price), "Moderate");
        // Edit Chanterelles: Moderate price 14.00 becomes 20.
        s.ui.answerModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "frmAddNF");
            EXPECT_EQ(d.windowTitle(), "Add Non Timber Forest Product");
            EXPECT_EQ(child<QLineEdit>(d, "txtName")->text(), "Chanterelles");
            EXPECT_EQ(child<QLineEdit>(d, "txtVolHa_1")->text(), "6");
            EXPECT_EQ(child<QLineEdit>(d, "txtDol_1")->text(), "14.00");
            EXPECT_EQ(child<QLineEdit>(d, "txtCycle_2")->text(), "1.0");
            EXPECT_TRUE(child<QRadioButton>(d, "optHarv_1")->isChecked());
            shot(d, "addnf_chanterelles.png");
            child<QLineEdit>(d, "txtDol_1")->setText("20");
            child<QPushButton>(d, "cmdUpdate")->click();
            return d.result();
        });
        forms::findAction(&f, "mnuEdit")->trigger();
        EXPECT_EQ(text(f, NF::Dol), "$20.00");
        // A new product: the form starts from its initial texts.
        s.ui.answerModal([&](QDialog& d) {
            EXPECT_EQ(child<QLineEdit>(d, "txtName")->text(), "");
            EXPECT_EQ(child<QLineEdit>(d, "txtWEB")->text(), "http://");
            EXPECT_EQ(child<QLineEdit>(d, "txtOthe_2")->text(), "0");
            EXPECT_TRUE(child<QRadioButton>(d, "optCult_0")->isChecked());
            child<QLineEdit>(d, "txtName")->setText("Moss");
            child<QLineEdit>(d, "txtUnit")->setText("bag");
            child<QLineEdit>(d, "txtVolHa_0")->setText("10.6");
            child<QLineEdit>(d, "txtDol_0")->setText("$3");
            child<QRadioButton>(d, "optOthe_1")->setChecked(true);
            child<QPushButton>(d, "cmdUpdate")->click();
            return d.result();
        });
        forms::findAction(&f, "mnuCreateNewProduct")->trigger();
        EXPECT_EQ(f.productList()->count(), 12);
        EXPECT_EQ(f.productList()->itemText(11), "Moss");
        EXPECT_EQ(f.productList()->currentText(), "Chanterelles");
        // Cancel in the editor stores nothing.
        s.ui.answerModal([&](QDialog& d) {
            child<QLineEdit>(d, "txtName")->setText("Lichen");
            child<QPushButton>(d, "cmdCancel")->click();
            return d.result();
        });
        forms::findAction(&f, "mnuCreateNewProduct")->trigger();
        forms::findAction(&f, "mnuSaveProducts")->trigger();
        child<QPushButton>(f, "cmdCancel")->click();
    });
    ASSERT_EQ(s.ws.NTPCount(), 11);  // kept whatever closed the form
    const NTPProductRec& moss = s.ws.NTPCatalogue[10];
    EXPECT_EQ(moss.Name, "Moss");
    EXPECT_EQ(moss.Unit.raw(), "bag" + std::string(13, ' '));
    EXPECT_EQ(moss.UnitsPerHa[0], 10.6);
    EXPECT_EQ(moss.Price[0], Money::fromUnits(3));
    EXPECT_EQ(moss.OtherPerUnit, 1);
    EXPECT_EQ(moss.WebPage, "http://");
    EXPECT_EQ(s.ws.NTPCatalogue[1].Price[1], Money::fromUnits(20));
    EXPECT_EQ(s.ws.ntpSlot(3, 0).PriceLevel, 4);  // the slot itself was cancelled: its typed price stays
    EXPECT_EQ(s.main.model().grid.GridNTPCount, 11);
    // Saved as the user's catalogue, whole and nothing more.
    EXPECT_EQ(bkftest::readFile(s.home.file("data/ntp.dat")), serializeNTPCatalogue(s.ws.NTPCatalogue));
    EXPECT_TRUE(s.ui.messages.empty());
    // They are the program's defaults now: closing the project asks nothing of them.
    EXPECT_TRUE(catalogueEditsNotSaved(s.ws).empty());

    // A renamed product: the grid's rows follow.
    const auto& g = s.main.model().grid;
    s.nonTimber(1, [&](NtfpForm& f) {
        s.ui.answerModal([&](QDialog& d) {
            child<QLineEdit>(d, "txtName")->setText("Matsutake");
            child<QPushButton>(d, "cmdUpdate")->click();
            return d.result();
        });
        forms::findAction(&f, "mnuEdit")->trigger();
        EXPECT_EQ(f.tabs()->tabText(0), "1) Matsutake");
        child<QPushButton>(f, "cmdCancel")->click();
    });
    EXPECT_NE(s.grid().text(g.rowProduct(1), 1).find("Matsutake - Area (ha)"), std::string::npos);

    // A catalogue that cannot be written is reported; the old file stays.
    bkftest::TempDir blocked;
    bkftest::writeFile(blocked.file("data"), "not a folder");
    s.ws.CurPolyIndex = 3;
    NtfpForm f(s.ws, s.main, s.program + "Doc/", blocked.file("data") + "/", &s.main);
    f.saveProducts();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text.rfind("The products could not be saved as program defaults.", 0), 0u);
    EXPECT_EQ(bkftest::readFile(blocked.file("data")), "not a folder");
}

TEST(NtfpWindow, AddLandOpensTheProductsWithThePolygonArea) {
    Sample s;
    // The form of the new polygon is answered with Done on a product.
    s.main.setFormHook(FormId::Polygon, [&] {
        Workspace& ws = s.ws;
        ws.CurPolyRec.Name = "Bog";
        ws.CurPolyRec.ManagementType = managementKind(LandKind::NoTimber);
        ws.CurPolyRec.AreaHa = 4.0f;
        s.main.model().StorePolygon();
    });
    s.ui.answerModal([&](QDialog& d) {
        auto* f = qobject_cast<NtfpForm*>(&d);
        EXPECT_NE(f, nullptr);
        if (!f) return 0;
        EXPECT_EQ(f->tabs()->tabText(0), "1) Please select a product");
        shot(*f, "ntfp_empty.png");
        pick(f->productList(), "Huckleberries");
        // The product starts on the polygon's hectares; a double click
        // puts them in again.
        EXPECT_EQ(text(*f, NF::Area), "4.0");
        QTest::mouseDClick(f->field(NF::Area), Qt::LeftButton);
        EXPECT_EQ(text(*f, NF::Area), "4.0");
        pick(f->levelList(NtpList::Units), "Low");
        pick(f->levelList(NtpList::Price), "Low");
        f->tabs()->setCurrentIndex(1);
        EXPECT_EQ(f->tabs()->tabText(0), "1) Huckleberries");
        EXPECT_FALSE(f->levelList(NtpList::Price)->isVisibleTo(f));
        f->tabs()->setCurrentIndex(0);
        pick(f->levelList(NtpList::Other), "$/ha");
        shot(*f, "ntfp_huckleberries.png");
        // Enter means Done, even where hiding a field sent the focus to Cancel.
        f->show();
        QPushButton* cancel = child<QPushButton>(*f, "cmdCancel");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        return f->result();
    });
    s.main.model().AddLand();
    const int p = s.ws.PolyCount;
    EXPECT_EQ(s.ws.Polygons[static_cast<std::size_t>(p)].Name.trimmed(), "Bog");
    // 10 kg at 6.00 on 4 ha.
    EXPECT_EQ(s.ws.ntpSlot(p, 0).ValueTotal, Money::fromUnits(240));
    EXPECT_EQ(s.ws.ntpSlot(p, 1).Area, 4.0f);  // shown without a product: kept
}

// A negative product area is refused like the polygon form's bad fields:
// yellow with the bound as its tooltip, one message; neither Done nor a
// switch to another slot goes through until it is mended.
TEST(NtfpWindow, ANegativeAreaIsRefusedOnDoneAndOnASlotSwitch) {
    Sample s;
    const PolyNTPRec before = s.ws.ntpSlot(3, 0);
    s.nonTimber(3, [&](NtfpForm& f) {
        typeInto(f.field(NF::Area), "-5");
        s.ui.answerMessages({appkit::IDOK, appkit::IDOK});
        child<QPushButton>(f, "cmdDone")->click();
        EXPECT_EQ(f.result(), 0);  // still open
        EXPECT_EQ(forms::backColour(f.field(NF::Area)), errorColour());
        EXPECT_EQ(f.field(NF::Area)->toolTip().toStdString(), "The product's area must lie between 0 and 100,000 ha");
        f.tabs()->setCurrentIndex(1);
        EXPECT_EQ(f.tabs()->currentIndex(), 0);  // the slot stays
        EXPECT_EQ(s.ui.messages.size(), 2u);
        for (const auto& m : s.ui.messages) EXPECT_EQ(m.text, kMsgFixErrors);
        EXPECT_EQ(s.ws.ntpSlot(3, 0).Area, before.Area);
        typeInto(f.field(NF::Area), "1.5");
        child<QPushButton>(f, "cmdDone")->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    EXPECT_EQ(s.ws.ntpSlot(3, 0).Area, 1.5f);
}

// The catalogue editor holds a level's figures to the product form's
// bounds: a density of 1e12 and a harvesting cost of -5 are marked with
// their reasons, nothing reaches the catalogue, and the project saves as
// it was. A cycle of 0 leaves the level out, as the catalogue's own file
// does, and is taken.
TEST(NtfpWindow, TheCatalogueEditorRefusesWhatTheProductFormWould) {
    Sample s;
    // Done once as it stands (Done stores the slots' totals afresh).
    s.nonTimber(3, [&](NtfpForm& f) { child<QPushButton>(f, "cmdDone")->click(); });
    const std::string before = serializeProject(s.ws, 0.0);
    std::vector<std::string> gridBefore;
    for (int r = 0; r < s.grid().rows(); ++r)
        for (int c = 0; c < s.grid().cols(); ++c) gridBefore.push_back(s.grid().text(r, c));
    s.nonTimber(3, [&](NtfpForm& f) {
        s.ui.answerModal([&](QDialog& d) {
            struct Entry {
                const char* field;
                const char* text;
                const char* why;
            };
            const Entry entries[] = {
                {"txtVolHa_1", "1e12", "The units per hectare must lie between 0 and 100,000"},
                {"txtCycle_1", "0", ""},
                {"txtCycle_2", "-1", "The cycle must lie between 0 and 1,000 years"},
                {"txtHarv_1", "-5", "A cost must lie between 0 and 100,000 $"},
                {"txtDol_1", "", "Type a number: The price must lie between 0 and 10,000 $ per unit"},
                {"txtProc_2", "abc", "Type a number: A cost must lie between 0 and 100,000 $"},
            };
            for (const Entry& e : entries) child<QLineEdit>(d, e.field)->setText(e.text);
            s.ui.answerMessages({appkit::IDOK});
            child<QPushButton>(d, "cmdUpdate")->click();
            EXPECT_EQ(d.result(), 0);  // still open
            for (const Entry& e : entries) {
                QLineEdit* w = child<QLineEdit>(d, e.field);
                EXPECT_EQ(w->toolTip().toStdString(), e.why) << e.field;
                EXPECT_EQ(forms::backColour(w), *e.why ? errorColour() : entryColour()) << e.field;
            }
            EXPECT_EQ(forms::backColour(child<QLineEdit>(d, "txtVolHa_0")), entryColour());
            shot(d, "addnf_refused.png");
            child<QPushButton>(d, "cmdCancel")->click();
            return d.result();
        });
        forms::findAction(&f, "mnuEdit")->trigger();
        child<QPushButton>(f, "cmdDone")->click();
    });
    // The box gives each reason with the box it marks, in the form's order.
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text,
              std::string(kMsgFixErrors) +
                  "\n\nMedium density (units / ha): The units per hectare must lie between 0 and 100,000"
                  "\n\nMedium value ($ / units): Type a number: The price must lie between 0 and 10,000 $ per unit"
                  "\n\nHigh cycle (years): The cycle must lie between 0 and 1,000 years"
                  "\n\nHarvesting cost, Medium: A cost must lie between 0 and 100,000 $"
                  "\n\nProcessing cost, High: Type a number: A cost must lie between 0 and 100,000 $");
    EXPECT_TRUE(serializeProject(s.ws, 0.0) == before);  // the project saves as it was
    std::vector<std::string> gridAfter;
    for (int r = 0; r < s.grid().rows(); ++r)
        for (int c = 0; c < s.grid().cols(); ++c) gridAfter.push_back(s.grid().text(r, c));
    EXPECT_EQ(gridAfter, gridBefore);
}

// Pasted text never cuts what the boxes hold: 500 characters pasted before
// the notes' 59 are kept whole and refused by Update with the reason; a
// paste that would make a one-line box longer than its field is not taken,
// and a tip says why; a line break pasted into the name is refused.
TEST(NtfpWindow, APasteNeverCutsTheCatalogueEditorsTexts) {
    Sample s;
    const std::string catalogue = serializeNTPCatalogue(s.ws.NTPCatalogue);
    s.nonTimber(1, [&](NtfpForm& f) {
        s.ui.answerModal([&](QDialog& d) {
            auto* notes = child<QPlainTextEdit>(d, "txtNotes");
            const QString was = notes->toPlainText();
            QTextCursor at(notes->document());
            at.setPosition(0);
            notes->setTextCursor(at);
            notes->insertPlainText(QString(500, 'X'));
            EXPECT_EQ(notes->toPlainText(), QString(500, 'X') + was);
            auto* unit = child<QLineEdit>(d, "txtUnit");
            const QString unitWas = unit->text();
            unit->setCursorPosition(0);
            unit->insert(QStringLiteral("kilograms of fresh caps"));
            EXPECT_EQ(unit->text(), unitWas);
            EXPECT_EQ(QToolTip::text(), lengthRefusal(16));
            unit->insert(QStringLiteral("g "));
            EXPECT_EQ(unit->text(), "g " + unitWas);  // what fits is taken
            // The limit counts characters: an emoji (two UTF-16 units) is one.
            unit->clear();
            const QString sixteen = QString(15, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80");
            unit->insert(sixteen);
            EXPECT_EQ(unit->text(), sixteen);
            unit->insert(QStringLiteral("x"));
            EXPECT_EQ(unit->text(), sixteen);
            unit->setText(unitWas);
            child<QLineEdit>(d, "txtName")->setText("Pine\nmushrooms");
            s.ui.answerMessages({appkit::IDOK});
            child<QPushButton>(d, "cmdUpdate")->click();
            EXPECT_EQ(d.result(), 0);  // still open
            EXPECT_EQ(notes->toolTip().toStdString(), "The notes hold at most 512 characters; these have " +
                                                          std::to_string(500 + was.size()) + ": shorten them.");
            EXPECT_EQ(child<QLineEdit>(d, "txtName")->toolTip().toStdString(),
                      "A line break, tab or other control character cannot be stored: this box holds one line of "
                      "text.");
            child<QPushButton>(d, "cmdCancel")->click();
            return d.result();
        });
        forms::findAction(&f, "mnuEdit")->trigger();
        child<QPushButton>(f, "cmdCancel")->click();
    });
    EXPECT_EQ(serializeNTPCatalogue(s.ws.NTPCatalogue), catalogue);
}

// The catalogue editor reads what the user types as written: with a
// cycle "12,5" as its only error it refuses, says how to write the number
// and stores nothing; its own texts and the amounts as the forms show them
// ("$1,234.50", "1,500") read back; mended, the product is stored.
TEST(NtfpWindow, TheCatalogueEditorRefusesACommaCycleAlone) {
    Sample s;
    const std::vector<NTPProductRec> before = s.ws.NTPCatalogue;
    s.nonTimber(3, [&](NtfpForm& f) {
        pick(f.levelList(NtpList::Price), "Moderate");
        s.ui.answerModal([&](QDialog& d) {
            child<QLineEdit>(d, "txtDol_1")->setText("$1,234.50");
            child<QLineEdit>(d, "txtVolHa_0")->setText("1,500");
            child<QLineEdit>(d, "txtCycle_1")->setText("12,5");
            s.ui.answerMessages({appkit::IDOK});
            child<QPushButton>(d, "cmdUpdate")->click();
            EXPECT_EQ(d.result(), 0);  // still open
            QLineEdit* cycle = child<QLineEdit>(d, "txtCycle_1");
            EXPECT_EQ(forms::backColour(cycle), errorColour());
            EXPECT_EQ(cycle->toolTip().toStdString(),
                      "Write the number with a point as the decimal mark and no commas, like 12.5. The cycle must "
                      "lie between 0 and 1,000 years");
            for (const char* taken : {"txtDol_1", "txtVolHa_0", "txtCycle_0", "txtCycle_2"}) {
                EXPECT_EQ(forms::backColour(child<QLineEdit>(d, taken)), entryColour()) << taken;
            }
            EXPECT_EQ(s.ws.NTPCatalogue[1].Cycle, before[1].Cycle);  // nothing stored
            EXPECT_EQ(s.ws.NTPCatalogue[1].Price, before[1].Price);
            shot(d, "addnf_comma_cycle.png");
            child<QLineEdit>(d, "txtCycle_1")->setText("12.5");
            child<QPushButton>(d, "cmdUpdate")->click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
            return d.result();
        });
        forms::findAction(&f, "mnuEdit")->trigger();
    });
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0].text, std::string(kMsgFixErrors) +
                                         "\n\nMedium cycle (years): Write the number with a point as the decimal "
                                         "mark and no commas, like 12.5. The cycle must lie between 0 and 1,000 years");
    const NTPProductRec& edited = s.ws.NTPCatalogue[1];  // Chanterelles
    EXPECT_EQ(edited.Cycle[1], 12.5);
    EXPECT_EQ(edited.Price[1], Money::fromRaw(12345000));
    EXPECT_EQ(edited.UnitsPerHa[0], 1500.0);
}

// A level whose catalogue figure lies outside the bound (a catalogue from a
// file) is refused on Done like a typed amount, and the slot is not stored.
TEST(NtfpWindow, ACatalogueLevelOutsideItsBoundIsRefusedOnDone) {
    Sample s;
    s.ws.NTPCatalogue[1].UnitsPerHa[1] = 1e12;  // Chanterelles, Moderate
    const std::string before = serializeProject(s.ws, 0.0);
    s.nonTimber(3, [&](NtfpForm& f) {
        pick(f.levelList(NtpList::Units), "Moderate");
        s.ui.answerMessages({appkit::IDOK});
        child<QPushButton>(f, "cmdDone")->click();
        EXPECT_EQ(f.result(), 0);
        EXPECT_EQ(forms::backColour(f.field(NF::Unit)), errorColour());
        EXPECT_EQ(f.field(NF::Unit)->toolTip().toStdString(),
                  "The units per hectare must lie between 0 and 100,000 (the catalogue's figure: edit the product)");
        shot(f, "ntfp_catalogue_level_refused.png");
        child<QPushButton>(f, "cmdCancel")->click();
    });
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_TRUE(serializeProject(s.ws, 0.0) == before);
}

// A project made with another catalogue: a slot whose product the
// program's catalogue does not hold shows as missing on its tab, counts
// nothing, and Done with no change keeps it as stored.
TEST(NtfpWindow, AProductMissingFromTheCatalogueIsShownAndKept) {
    Sample s;
    const int c = s.column("Old Field");
    ASSERT_GT(c, 0);
    PolyNTPRec& slot = s.ws.ntpSlot(3, 1);
    slot.Product = static_cast<int16_t>(s.ws.NTPCount() + 1);
    slot.PriceLevel = slot.UnitsLevel = 2;
    slot.Area = 2.5f;
    s.main.model().RebuildGrid();
    const PolyNTPRec kept = slot;
    const std::string missing = "Missing product " + std::to_string(s.ws.NTPCount() + 1);
    s.nonTimber(3, [&](NtfpForm& f) {
        EXPECT_EQ(f.tabs()->tabText(1).toStdString(), "2) " + missing);
        f.tabs()->setCurrentIndex(1);
        EXPECT_EQ(f.productList()->currentIndex(), -1);
        EXPECT_EQ(child<QPlainTextEdit>(f, "txtInfo")->toPlainText().toStdString(),
                  missingProductText(s.ws.NTPCount() + 1));
        EXPECT_FALSE(f.levelList(NtpList::Price)->isVisibleTo(&f));
        shot(f, "ntfp_missing_product.png");
        child<QPushButton>(f, "cmdDone")->click();
    });
    EXPECT_EQ(s.ws.ntpSlot(3, 1).Product, kept.Product);
    EXPECT_EQ(s.ws.ntpSlot(3, 1).PriceLevel, kept.PriceLevel);
    EXPECT_EQ(s.ws.ntpSlot(3, 1).NetTotal, Money());
    // The grid's sum, worked without it, reads missing, as the form's does.
    EXPECT_EQ(s.grid().text(s.main.model().grid.rowNTPTotal(), c), kProductMissingText);
}
