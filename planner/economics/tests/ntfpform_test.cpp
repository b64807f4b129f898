// The non-timber products form and the catalogue editor as models: the
// form's steps in order, the figures worked by hand.
#include "bkf_bounds.h"
#include "bkf_ntfpform.h"

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>

#include "../../workspace/tests/test_util.h"
#include "bkf_refdata.h"

using namespace bkf;
using F = NtfpFormModel;

namespace {

Money M(double x) { return money(x); }

NTPProductRec salal() {
    NTPProductRec p;
    p.Name = "Salal";
    p.Unit = "bunch";
    p.Notes = "  Floral greenery.  ";
    p.PdfFile = "salal.pdf";
    p.WebPage = "https://example.org/salal";
    p.UnitsPerHa = {50.0, 100.04, 0.0};  // no High density
    p.Price = {M(0.25), M(0), M(0.45)};  // no Moderate price
    p.CultCost = {M(40), M(0), M(0)};
    p.HarvCost = {M(1), M(2), M(3)};
    p.HarvPerUnit = 1;
    p.OtherCost = {M(5), M(6), M(7)};
    p.OtherDesc = "Permit";
    return p;
}

NTPProductRec cepes() {
    NTPProductRec p;
    p.Name = "C\xE8pes";  // Windows-1252
    p.Unit = "kg";
    p.UnitsPerHa = {2.24, 3, 4};
    p.Price = {M(10), M(12), M(14)};
    p.HarvCost = {M(1), M(1.5), M(2)};
    p.HarvPerUnit = 1;
    return p;
}

struct Form {
    Workspace ws;
    Form() {
        ws.resizePolygons(1);
        ws.CurPolyIndex = 1;
        ws.Polygons[1].AreaHa = 2.34f;
        ws.NTPCatalogue = {salal(), cepes()};
    }
    PolyNTPRec& slot(int s) { return ws.CurPolyNTP[static_cast<std::size_t>(s)]; }
    // The list position of an entry by its text.
    static int pos(const F::ListState& l, const std::string& text) {
        for (std::size_t i = 0; i < l.items.size(); ++i)
            if (l.items[i].first == text) return static_cast<int>(i);
        ADD_FAILURE() << "no entry " << text;
        return -1;
    }
    void level(F& m, NtpList l, const std::string& text) { m.chooseLevel(l, pos(m.list(l), text)); }
    // Typing an amount and leaving the field.
    void typeIn(F& m, F::Field f, const std::string& text) {
        m.type(f, text);
        m.lostFocus(f);
    }
};

}  // namespace

TEST(NtfpForm, SlotWithoutAProductShowsOnlyTheProductList) {
    Form t;
    t.slot(0).Area = 4.0f;  // preset by "Add Land"
    F m(t.ws);
    m.load();
    EXPECT_EQ(m.tabCaption(0), "1) Please select a product");
    EXPECT_EQ(m.tabCaption(2), "3) Please select a product");
    ASSERT_EQ(m.products().items.size(), 3u);
    EXPECT_EQ(m.products().items[0], (std::pair<std::string, int>{"{no product selected}", -1}));
    EXPECT_EQ(m.products().items[2].first, "C\u00E8pes");
    EXPECT_EQ(m.products().pos, 0);
    EXPECT_FALSE(m.launchEnabled(0) || m.launchEnabled(1));
    for (NtpList l : {NtpList::Price, NtpList::Units, NtpList::Cult, NtpList::Other}) EXPECT_FALSE(m.list(l).visible);
    for (F::Field f : {F::Area, F::Dol, F::UnitDesc, F::OtherDesc, F::ValueTotDol, F::CostDolHa})
        EXPECT_FALSE(m.field(f).visible) << f;
    EXPECT_TRUE(m.field(F::NetTotDol3).visible);
    // Showing the slot emptied its area field but kept its area.
    EXPECT_EQ(t.slot(0).Area, 4.0f);
    EXPECT_EQ(m.field(F::Area).text, "");
    // The product chosen next starts on it.
    m.chooseProduct(1);
    EXPECT_EQ(m.field(F::Area).text, "4.0");
    EXPECT_EQ(t.slot(0).Area, 4.0f);
}

TEST(NtfpForm, TypedAmountsAndTheTotalsOnTwoAndAHalfHectares) {
    Form t;
    F m(t.ws);
    m.load();
    m.chooseProduct(1);
    EXPECT_EQ(m.tabCaption(0), "1) Salal");
    EXPECT_TRUE(m.launchEnabled(0) && m.launchEnabled(1));
    EXPECT_EQ(m.field(F::Info).text, "Floral greenery.");
    EXPECT_EQ(m.field(F::UnitDesc).text, "bunch");
    using L = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(m.list(NtpList::Price).items, (L{{"", 0}, {"Low", 1}, {"High", 3}, {"$", 4}}));
    EXPECT_EQ(m.list(NtpList::Tran).items, (L{{"", 0}, {"$/ha", 4}, {"$/unit", 5}}));
    EXPECT_FALSE(m.field(F::Dol).visible);  // blank level: no amount field

    // "$" with 12.5 typed shows two decimals after leaving the field.
    t.level(m, NtpList::Price, "$");
    EXPECT_FALSE(m.field(F::Dol).locked);
    EXPECT_TRUE(m.field(F::Dol).entry);
    EXPECT_EQ(m.field(F::Dol).text, "$0.00");
    t.typeIn(m, F::Dol, "12.5");
    EXPECT_EQ(m.field(F::Dol).text, "$12.50");
    t.level(m, NtpList::Units, "Unit");
    t.typeIn(m, F::Unit, "150");
    EXPECT_EQ(m.field(F::Unit).text, "150.0");
    EXPECT_EQ(t.slot(0).ValuePerHa, M(1875));

    // 4.00 x 150 = 600 a hectare; 250 a hectare of cost; 2.5 ha.
    t.typeIn(m, F::Dol, "4");
    t.level(m, NtpList::Tran, "$/ha");
    t.typeIn(m, F::Tran, "250");
    EXPECT_EQ(m.field(F::Tran).text, "$250.00");
    m.type(F::Area, "2.5");
    EXPECT_EQ(m.field(F::ValueDolHa).text, "$600/ha");
    EXPECT_EQ(m.field(F::CostDolHa).text, "$250/ha");
    EXPECT_EQ(m.field(F::ValueTotDol).text, "$1,500");
    EXPECT_EQ(m.field(F::CostTotDol).text, "$625");
    EXPECT_EQ(t.slot(0).NetPerHa, M(350));
    EXPECT_EQ(t.slot(0).NetTotal, M(875));
    EXPECT_EQ(m.field(F::NetDolHa3).text, "$350/ha");
    EXPECT_EQ(m.field(F::NetTotDol3).text, "$875");

    // The same cost per unit: 0.40 x 150 = 60; a cost per hectare does not
    // follow the units.
    t.level(m, NtpList::Tran, "$/unit");
    t.typeIn(m, F::Tran, "0.40");
    EXPECT_EQ(m.field(F::CostDolHa).text, "$60/ha");
    t.level(m, NtpList::Cult, "$/ha");
    t.typeIn(m, F::Cult, "60");
    EXPECT_EQ(t.slot(0).CostPerHa, M(120));
    t.typeIn(m, F::Unit, "300");
    EXPECT_EQ(t.slot(0).CostPerHa, M(180));
    // A level set back to blank counts nothing; its amount stays stored.
    t.level(m, NtpList::Cult, "");
    EXPECT_EQ(t.slot(0).CostPerHa, M(120));
    EXPECT_EQ(t.slot(0).CultCost, M(60));
    EXPECT_FALSE(m.field(F::Cult).visible);
}

// A text Done would refuse is never counted as 0 in the live totals: they
// show blank until it reads again.
TEST(NtfpForm, TheTotalsAreBlankWhileATextIsRefused) {
    Form t;
    F m(t.ws);
    m.load();
    m.chooseProduct(1);
    t.level(m, NtpList::Price, "$");
    t.typeIn(m, F::Dol, "4");
    t.level(m, NtpList::Units, "Unit");
    t.typeIn(m, F::Unit, "150");
    t.level(m, NtpList::Tran, "$/ha");
    t.typeIn(m, F::Tran, "250");
    m.type(F::Area, "2.5");
    const F::Field totals[] = {F::ValueDolHa, F::CostDolHa, F::ValueTotDol, F::CostTotDol, F::NetDolHa3, F::NetTotDol3};
    auto shown = [&] {
        std::vector<std::string> v;
        for (F::Field f : totals) v.push_back(m.field(f).text);
        return v;
    };
    const std::vector<std::string> read = {"$600/ha", "$250/ha", "$1,500", "$625", "$350/ha", "$875"};
    EXPECT_EQ(shown(), read);
    const std::vector<std::string> blank(6, "");
    for (const auto& [field, text] : std::vector<std::pair<F::Field, std::string>>{
             {F::Area, "2,5"}, {F::Tran, "12,5"}, {F::Dol, "abc"}, {F::Unit, "1.23456"}, {F::Tran, ""}}) {
        const std::string kept = m.field(field).text;
        t.typeIn(m, field, text);
        EXPECT_EQ(shown(), blank) << text;
        EXPECT_FALSE(m.validate()) << text;
        t.typeIn(m, field, kept);
        EXPECT_EQ(shown(), read) << kept;
    }
}

// What a woodlot can hold: the area and the typed amounts of the shown
// slot are checked on Done (and before another slot is shown).
TEST(NtfpForm, TypedFiguresBeyondAWoodlotAreRefused) {
    struct Case {
        NtpList list;  // the level set to a typed amount first ("" none)
        const char* level;
        F::Field field;
        const char* text;
        const char* error;  // "" when valid
    };
    const std::string cost = "A cost must lie between 0 and 100,000 $";
    const Case cases[] = {
        {NtpList::Price, nullptr, F::Area, "-5", "The product's area must lie between 0 and 100,000 ha"},
        {NtpList::Price, nullptr, F::Area, "100000", ""},
        {NtpList::Price, nullptr, F::Area, "lots",
         "Type a number: The product's area must lie between 0 and 100,000 ha"},
        {NtpList::Price, nullptr, F::Area, "", "Type a number: The product's area must lie between 0 and 100,000 ha"},
        {NtpList::Price, "$", F::Dol, "", "Type a number: The price must lie between 0 and 10,000 $ per unit"},
        {NtpList::Price, "$", F::Dol, "1e30", "The price must lie between 0 and 10,000 $ per unit"},
        {NtpList::Price, "$", F::Dol, "-0.5", "The price must lie between 0 and 10,000 $ per unit"},
        {NtpList::Price, "$", F::Dol, "$10,000", ""},
        {NtpList::Units, "Unit", F::Unit, "-1", "The units per hectare must lie between 0 and 100,000"},
        {NtpList::Cult, "$/ha", F::Cult, "-60", cost.c_str()},
        {NtpList::Tran, "$/unit", F::Tran, "100000.01", cost.c_str()},
        {NtpList::Other, "$/ha", F::Othe, "0", ""},
        // Commas: the form's own texts read back, any other comma is refused.
        {NtpList::Price, nullptr, F::Area, "2,5",
         "Write the number with a point as the decimal mark and no commas, like 12.5. The product's area must lie "
         "between 0 and 100,000 ha"},
        {NtpList::Price, "$", F::Dol, "3,5",
         "Write the number with a point as the decimal mark, like 12.5; a comma may only separate thousands, like "
         "1,500. The price must lie between 0 and 10,000 $ per unit"},
        {NtpList::Units, "Unit", F::Unit, "1,500", ""},
        {NtpList::Cult, "$/ha", F::Cult, "$1,000.00", ""},
    };
    for (const Case& c : cases) {
        Form t;
        F m(t.ws);
        m.load();
        m.chooseProduct(1);
        if (c.level) t.level(m, c.list, c.level);
        t.typeIn(m, c.field, c.text);  // typed, and the field left
        EXPECT_EQ(m.validate(), *c.error == '\0') << c.text;
        EXPECT_EQ(m.field(c.field).error, c.error) << c.text;
        // Left as typed, so that the figure Done refuses is the one the
        // user sees (read back, 1e30 turned into $0.00).
        if (*c.error) {
            EXPECT_EQ(m.field(c.field).text, c.text);
        }
    }
    // A catalogue level is not typed: not checked. Without a product
    // nothing is.
    Form t;
    F m(t.ws);
    m.load();
    EXPECT_TRUE(m.validate());
    m.chooseProduct(1);
    t.level(m, NtpList::Price, "High");
    EXPECT_TRUE(m.validate());
}

// A level taken from the catalogue stands for the catalogue's figure, which
// is held to the typed amount's bound: a catalogue read from a file may
// hold anything. Refused, the slot is not stored.
TEST(NtfpForm, CatalogueLevelsOutsideTheirBoundsAreRefused) {
    struct Case {
        NtpList list;
        F::Field field;
        std::function<void(NTPProductRec&)> set;
        const char* error;  // "" when valid
    };
    const char* tail = " (the catalogue's figure: edit the product)";
    const Case cases[] = {
        {NtpList::Units, F::Unit, [](NTPProductRec& p) { p.UnitsPerHa[0] = 1e12; },
         "The units per hectare must lie between 0 and 100,000"},
        {NtpList::Units, F::Unit, [](NTPProductRec& p) { p.UnitsPerHa[0] = 100000; }, ""},
        {NtpList::Price, F::Dol, [](NTPProductRec& p) { p.Price[0] = Money::fromUnits(20000); },
         "The price must lie between 0 and 10,000 $ per unit"},
        {NtpList::Harv, F::Harv, [](NTPProductRec& p) { p.HarvCost[0] = Money::fromUnits(-5); },
         "A cost must lie between 0 and 100,000 $"},
        {NtpList::Other, F::Othe, [](NTPProductRec& p) { p.OtherCost[0] = Money::fromUnits(100001); },
         "A cost must lie between 0 and 100,000 $"},
    };
    for (const Case& c : cases) {
        Form t;
        NTPProductRec& p = t.ws.NTPCatalogue[0];
        p.UnitsPerHa[0] = 2;
        p.Price[0] = p.HarvCost[0] = p.OtherCost[0] = Money::fromUnits(1);
        c.set(p);
        F m(t.ws);
        m.load();
        m.chooseProduct(1);
        m.type(F::Area, "1");
        t.level(m, c.list, "Low");
        EXPECT_EQ(m.validate(), *c.error == '\0') << c.error;
        EXPECT_EQ(m.field(c.field).error, *c.error ? std::string(c.error) + tail : std::string()) << c.error;
    }
}

TEST(NtfpForm, CatalogueLevelsAreValuedAndCostedAsShown) {
    Form t;
    F m(t.ws);
    m.load();
    m.chooseProduct(2);
    m.type(F::Area, "1");
    t.level(m, NtpList::Units, "Low");
    t.level(m, NtpList::Price, "Low");
    t.level(m, NtpList::Harv, "Low");
    EXPECT_EQ(m.field(F::Unit).text, "2.2");
    EXPECT_TRUE(m.field(F::Unit).locked);
    EXPECT_FALSE(m.field(F::Unit).entry);
    EXPECT_EQ(m.field(F::Dol).text, "$10.00");
    EXPECT_EQ(m.field(F::Harv).text, "$1.00 / kg");
    // Value 10 x 2.2 = 22; cost 1 x 2.2, the units the box shows.
    EXPECT_EQ(t.slot(0).ValuePerHa, M(22));
    EXPECT_EQ(t.slot(0).CostPerHa, M(2.2));
    EXPECT_EQ(t.slot(0).Units, 2.24);
    EXPECT_EQ(t.slot(0).Price, Money());  // the slot's price is never written
    // Other from the catalogue: locked, the catalogue's description copied.
    m.chooseProduct(1);
    t.level(m, NtpList::Other, "Moderate");
    EXPECT_EQ(m.field(F::Othe).text, "$6.00 / ha");
    EXPECT_TRUE(m.field(F::OtherDesc).locked);
    EXPECT_EQ(m.field(F::OtherDesc).text, "Permit");
    EXPECT_EQ(t.slot(0).OtherDesc.trimmed(), "Permit");
}

TEST(NtfpForm, SwitchingSlots) {
    Form t;
    PolyNTPRec& a = t.slot(0);
    a.Product = 1;
    a.Area = 1.0f;
    a.OtherLevel = 4;
    a.OtherCustom = M(3);
    a.OtherDesc = "Fence";
    PolyNTPRec& b = t.slot(1);
    b.Product = 1;
    b.Area = 2.34f;
    b.PriceLevel = 2;  // Moderate: not offered by the product
    b.OtherLevel = 5;
    b.OtherCustom = M(2);
    b.OtherDesc = "Gate";
    t.slot(2).Product = 9;  // beyond the catalogue
    t.slot(2).NetTotal = M(99);
    F m(t.ws);
    m.load();
    EXPECT_EQ(m.tabCaption(1), "2) Salal");
    EXPECT_EQ(m.tabCaption(2), "3) Missing product 9");
    EXPECT_EQ(m.field(F::OtherDesc).text, "Fence");
    EXPECT_FALSE(m.field(F::OtherDesc).locked);
    EXPECT_EQ(m.field(F::Othe).text, "$3.00");
    EXPECT_EQ(t.slot(0).SumNetTotal, M(96));  // with the missing product's stored net

    // Same product in the next slot: its own area, levels and description.
    m.switchSlot(1);
    EXPECT_EQ(m.shownSlot(), 1);
    EXPECT_EQ(m.field(F::Area).text, "2.34");  // with its decimals, so kept
    EXPECT_FLOAT_EQ(t.slot(1).Area, 2.34f);
    EXPECT_EQ(m.list(NtpList::Price).pos, 0);
    EXPECT_EQ(t.slot(1).PriceLevel, 0);
    EXPECT_FALSE(m.field(F::Dol).visible);
    EXPECT_EQ(m.field(F::OtherDesc).text, "Gate");
    EXPECT_EQ(t.slot(1).OtherDesc.trimmed(), "Gate");
    EXPECT_EQ(t.slot(0).OtherDesc.trimmed(), "Fence");
    EXPECT_EQ(m.field(F::Othe).text, "$2.00");
    EXPECT_EQ(t.slot(1).CostPerHa, Money());  // 2 a unit, no units chosen

    // A product beyond the catalogue shows as missing and is kept as
    // stored until another is chosen; nothing is read.
    m.switchSlot(2);
    EXPECT_EQ(m.products().pos, -1);
    EXPECT_EQ(m.field(F::Info).text, missingProductText(9));
    EXPECT_FALSE(m.list(NtpList::Price).visible);
    m.switchSlot(0);
    m.done();
    EXPECT_EQ(t.ws.ntpSlot(t.ws.CurPolyIndex, 2).Product, 9);
    EXPECT_EQ(t.ws.ntpSlot(t.ws.CurPolyIndex, 2).NetTotal, M(99));  // its figures as stored
    // The all-products net, worked without it, reads as the grid reads it.
    EXPECT_EQ(m.field(F::NetTotDol3).text, kProductMissingText);
    EXPECT_EQ(m.field(F::NetDolHa3).text, kProductMissingText);
}

// An area the program writes into the box (a polygon of 0.01 acre, whose
// hectares a float holds as 0.0040468597) is shown to at most 4 decimals
// and the slot keeps the hectares exactly, shown, left or read again.
TEST(NtfpForm, AWorkedOutAreaIsShownShortAndKeptExactly) {
    Form t;
    const float ha = static_cast<float>(0.01 * 0.404686);
    t.ws.Polygons[1].AreaHa = ha;
    t.slot(0).Product = 1;
    F m(t.ws);
    m.load();
    m.areaDoubleClick();
    EXPECT_EQ(m.field(F::Area).text, "0.004");
    EXPECT_EQ(t.slot(0).Area, ha);
    m.lostFocus(F::Area);
    EXPECT_EQ(m.field(F::Area).text, "0.004");
    EXPECT_EQ(t.slot(0).Area, ha);
    m.switchSlot(1);
    m.switchSlot(0);
    EXPECT_EQ(m.field(F::Area).text, "0.004");
    EXPECT_EQ(t.slot(0).Area, ha);
    // A typed area is read as typed.
    m.type(F::Area, "0.005");
    EXPECT_EQ(t.slot(0).Area, 0.005f);
}

// The area is kept as typed and shown with its decimals (it was shown and
// stored to one decimal: "1.26" became 1.3 when the box was left).
TEST(NtfpForm, AreaFieldIsKeptAsTyped) {
    Form t;
    t.slot(0).Product = 1;
    F m(t.ws);
    m.load();
    m.areaDoubleClick();
    EXPECT_EQ(m.field(F::Area).text, "2.34");
    EXPECT_FLOAT_EQ(t.slot(0).Area, 2.34f);
    m.type(F::Area, "1.26");
    EXPECT_FLOAT_EQ(t.slot(0).Area, 1.26f);
    m.lostFocus(F::Area);
    EXPECT_EQ(m.field(F::Area).text, "1.26");
    EXPECT_FLOAT_EQ(t.slot(0).Area, 1.26f);
}

TEST(NtfpForm, DoneStoresTypedAmountsWithoutLeavingTheField) {
    Form t;
    t.ws.ntpSlot(1, 2).NetTotal = M(7);
    // The main window's command: the polygon's slots into the working copy.
    auto open = [&t] {
        t.ws.CurPolyNTP = {t.ws.ntpSlot(1, 0), t.ws.ntpSlot(1, 1), t.ws.ntpSlot(1, 2)};
        t.slot(1).Product = 2;
        t.slot(1).NetTotal = M(40);
        t.slot(1).NetPerHa = M(4);
    };
    {
        // Cancel: the polygon's slots stay as they were.
        open();
        F m(t.ws);
        m.load();
        m.chooseProduct(1);
        EXPECT_EQ(t.ws.ntpSlot(1, 0).Product, 0);
    }
    open();
    F m(t.ws);
    m.load();
    m.chooseProduct(1);
    m.type(F::Area, "2");
    t.level(m, NtpList::Price, "$");
    t.typeIn(m, F::Dol, "5");
    t.level(m, NtpList::Units, "Unit");
    m.type(F::Unit, "10");  // Enter: Done without leaving the field
    m.done();
    const PolyNTPRec& s = t.ws.ntpSlot(1, 0);
    EXPECT_EQ(s.Product, 1);
    EXPECT_EQ(s.UnitsCustom, 10.0);
    EXPECT_EQ(s.ValuePerHa, M(50));
    EXPECT_EQ(s.NetTotal, M(100));
    EXPECT_EQ(s.SumNetTotal, M(140));  // with slot 2's stored net
    EXPECT_EQ(s.SumNetPerHa, M(54));
    EXPECT_EQ(t.ws.ntpSlot(1, 1).NetTotal, M(40));  // not shown, stored as it was
    EXPECT_EQ(t.ws.ntpSlot(1, 2).NetTotal, M(7));
}

TEST(NtfpForm, Launching) {
    // Doc/ holds the document; files beside Doc/ and of other kinds exist
    // as well, so only the name checks keep them closed.
    bkftest::TempDir program;
    std::filesystem::create_directory(program.file("Doc"));
    bkftest::writeFile(program.file("Doc/salal.pdf"), "%PDF-1.4\n");
    bkftest::writeFile(program.file("Doc/salal.pdf.sh"), "#!/bin/sh\n");
    bkftest::writeFile(program.file("salal.pdf"), "%PDF-1.4\n");
    const std::string folder = program.file("Doc") + "/";
    Form t;
    t.slot(0).Product = 1;
    F m(t.ws);
    m.load();
    EXPECT_EQ(m.launch(0, folder).kind, F::Launch::OpenFile);
    EXPECT_EQ(m.launch(0, folder).target, folder + "salal.pdf");
    EXPECT_EQ(m.launch(1, folder).kind, F::Launch::OpenUrl);
    EXPECT_EQ(m.launch(1, folder).target, "https://example.org/salal");
    const struct {
        const char* pdf;
        const char* web;
    } bad[] = {{"../salal.pdf", "file:///etc/passwd"},
               {"missing.pdf", "C:\\Windows\\notepad.exe"},
               {"/tmp/salal.pdf", "javascript:alert(1)"},
               {"salal.pdf.sh", "http://"}};
    for (const auto& b : bad) {
        t.ws.NTPCatalogue[0].PdfFile = b.pdf;
        t.ws.NTPCatalogue[0].WebPage = b.web;
        const F::Launch pdf = m.launch(0, folder);
        EXPECT_EQ(pdf.kind, F::Launch::Message) << b.pdf;
        EXPECT_EQ(pdf.target, "File not found: " + folder + b.pdf);
        EXPECT_EQ(m.launch(1, folder).kind, F::Launch::Message) << b.web;
    }
    m.chooseProduct(0);
    EXPECT_EQ(m.launch(0, folder).kind, F::Launch::None);
}

TEST(NtfpCatalogueEditor, ProductToFormAndBack) {
    const ProductFormTexts fresh = initialProductTexts();
    EXPECT_EQ(fresh.web, "http://");
    EXPECT_EQ(fresh.cost[4][2], "0");
    EXPECT_EQ(fresh.volHa[0], "0");

    NTPProductRec r = salal();
    r.Name = "Salal \xE9t\xE9";
    r.Reserved1 = 1;
    r.SparePerUnit = 1;
    r.Reserved2[3] = 0x5A;
    r.Cycle = {1.25, 2, 0};
    ProductFormTexts f = ProductToForm(r);
    EXPECT_EQ(f.name, "Salal \u00E9t\u00E9");
    // Each figure with the decimals it holds, so Done with no change keeps
    // it (100.04 was shown "100" and stored back as 100).
    EXPECT_EQ(f.volHa[1], "100.04");
    EXPECT_EQ(f.cycle[0], "1.25");
    EXPECT_EQ(f.cycle[1], "2.0");
    EXPECT_EQ(f.dol[0], "0.25");
    EXPECT_EQ(f.cost[1][2], "3.00");
    EXPECT_EQ(f.perUnit, (std::array<int, 5>{0, 1, 0, 0, 0}));
    EXPECT_EQ(f.otherDesc, "Permit");
    f.unit = "  a unit of 16 ch\u00E9 ";  // the field's 16 characters
    f.name = "  Salal \u00E9t\u00E9 ";
    f.dol[1] = "$1,234.5";
    f.perUnit[4] = 1;
    NTPProductRec back = r;
    FormToProduct(f, back);
    EXPECT_EQ(back.Name, "Salal \xE9t\xE9");
    EXPECT_EQ(back.UnitsPerHa[1], r.UnitsPerHa[1]);
    EXPECT_EQ(back.Cycle[0], 1.25);
    EXPECT_EQ(back.Price[1], M(1234.5));
    EXPECT_EQ(back.OtherPerUnit, 1);
    EXPECT_EQ(back.HarvPerUnit, 1);
    EXPECT_EQ(back.Unit.raw(), "a unit of 16 ch\xE9");
    EXPECT_EQ(back.OtherDesc.raw(), "Permit" + std::string(58, ' '));
    EXPECT_EQ(back.Reserved1, 1);
    EXPECT_EQ(back.SparePerUnit, 1);
    EXPECT_EQ(back.Reserved2[3], 0x5A);
    // Texts left as shown keep their bytes: trailing blanks, and a byte
    // Windows-1252 leaves undefined (shown as "?").
    NTPProductRec padded = r;
    padded.Name = "Salal \xE9t\xE9  ";
    padded.Notes = "Picked \x81 in spring";
    NTPProductRec again = padded;
    FormToProduct(ProductToForm(padded), again);
    EXPECT_EQ(again.Name, padded.Name);
    EXPECT_EQ(again.Notes, padded.Notes);
}

// A cycle the reader refuses is an error of its own: with every other
// figure taken, the editor still refuses, and the cycle is never read as
// another number ("12,5" was 125 years).
TEST(NtfpCatalogueEditor, ARefusedCycleAloneIsRefused) {
    ProductFormTexts t = initialProductTexts();
    t.dol[0] = "$1,234.50";  // the texts the forms show read back
    t.volHa[0] = "1,500";
    t.cycle[1] = "12,5";
    ProductFormErrors e = checkProductTexts(t);
    EXPECT_TRUE(e.any());
    EXPECT_EQ(e.cycle[1],
              "Write the number with a point as the decimal mark and no commas, like 12.5. The cycle must lie "
              "between 0 and 1,000 years");
    EXPECT_EQ(e.dol[0], "");
    EXPECT_EQ(e.volHa[0], "");
    // The refusal's box gives the reason with the box it marks.
    EXPECT_EQ(e.message(), std::string(kMsgFixErrors) +
                               "\n\nMedium cycle (years): Write the number with a point as the decimal mark and no "
                               "commas, like 12.5. The cycle must lie between 0 and 1,000 years");
    NTPProductRec r = salal();
    FormToProduct(t, r);
    EXPECT_EQ(r.Cycle[1], 0.0);
    EXPECT_EQ(r.Price[0], M(1234.5));
    EXPECT_EQ(r.UnitsPerHa[0], 1500.0);
    t.cycle[1] = "12.5";
    EXPECT_FALSE(checkProductTexts(t).any());
}

// Every box refused is named in the box with its reason, in the form's
// order: a text, then a level's figure, then a cost by its frame and level.
TEST(NtfpCatalogueEditor, TheRefusalBoxNamesEachBoxWithItsReason) {
    ProductFormTexts t = initialProductTexts();
    t.cost[1][2] = "-1";
    t.dol[0] = "12.34567";
    t.unit = "\xe4\xb8\xad";  // a character Windows-1252 cannot hold
    const ProductFormErrors e = checkProductTexts(t);
    ASSERT_FALSE(e.unit.empty());
    EXPECT_EQ(e.message(), std::string(kMsgFixErrors) + "\n\nUnit: " + e.unit +
                               "\n\nLow value ($ / units): Type at most 2 decimals (12.34567 has 5): The price must "
                               "lie between 0 and 10,000 $ per unit"
                               "\n\nHarvesting cost, High: A cost must lie between 0 and 100,000 $");
    EXPECT_EQ(checkProductTexts(initialProductTexts()).message(), kMsgFixErrors);
}

// A level's price, density and costs take no more decimals than a product
// slot shows and values them with ("Type at most 2 decimals (30.125 has
// 3)"). A catalogue an older editor wrote with more is shown and valued,
// its costs per unit too, as the slot's boxes show it: 30.125 $/kg, 5.25
// kg/ha and 1.505 $/kg for harvesting on 1,000 ha are $30.13, 5.3 and
// $1.51: value 30.13 x 5.3 = 159.689 a hectare, cost 1.51 x 5.3 = 8.003.
TEST(NtfpCatalogueEditor, ALevelHoldsNoMoreDecimalsThanASlotValuesItWith) {
    struct Case {
        int box;  // 0 value, 1 density, 2 harvesting cost
        const char* typed;
        const char* reason;  // "" when taken
    };
    const Case table[] = {
        {0, "30.125", "Type at most 2 decimals (30.125 has 3): The price must lie between 0 and 10,000 $ per unit"},
        {0, "30.13", ""},
        {1, "5.25", "Type at most one decimal (5.25 has 2): The units per hectare must lie between 0 and 100,000"},
        {1, "5.3", ""},
        {2, "1.505", "Type at most 2 decimals (1.505 has 3): A cost must lie between 0 and 100,000 $"},
        {2, "1.51", ""},
    };
    for (const Case& c : table) {
        ProductFormTexts t = initialProductTexts();
        std::string& box = c.box == 0 ? t.dol[1] : c.box == 1 ? t.volHa[1] : t.cost[1][1];
        box = c.typed;
        const ProductFormErrors e = checkProductTexts(t);
        const std::string& why = c.box == 0 ? e.dol[1] : c.box == 1 ? e.volHa[1] : e.cost[1][1];
        EXPECT_EQ(why, c.reason) << c.typed;
        EXPECT_EQ(e.any(), *c.reason != '\0') << c.typed;
    }

    Form f;
    NTPProductRec& held = f.ws.NTPCatalogue[1];
    held.Price[1] = M(30.125);
    held.UnitsPerHa[1] = 5.25;
    held.HarvCost[1] = M(1.505);
    F m(f.ws);
    m.load();
    m.chooseProduct(2);
    m.type(F::Area, "1000");
    f.level(m, NtpList::Price, "Moderate");
    f.level(m, NtpList::Units, "Moderate");
    f.level(m, NtpList::Harv, "Moderate");
    EXPECT_EQ(m.field(F::Dol).text, "$30.13");
    EXPECT_EQ(m.field(F::Unit).text, "5.3");
    EXPECT_EQ(m.field(F::Harv).text, "$1.51 / kg");
    EXPECT_EQ(f.slot(0).ValuePerHa, M(159.689));
    EXPECT_EQ(f.slot(0).CostPerHa, M(8.003));
    EXPECT_EQ(m.field(F::ValueTotDol).text, "$159,689");
    EXPECT_EQ(m.field(F::CostTotDol).text, "$8,003");
    // Opened in the editor, the held figures are shown as held and refused
    // with their reasons: Update would store what the slots do not use.
    const ProductFormErrors e = checkProductTexts(ProductToForm(held), held);
    EXPECT_EQ(e.dol[1], "Type at most 2 decimals (30.125 has 3): The price must lie between 0 and 10,000 $ per unit");
    EXPECT_EQ(e.volHa[1],
              "Type at most one decimal (5.25 has 2): The units per hectare must lie between 0 and 100,000");
    EXPECT_EQ(e.cost[1][1], "Type at most 2 decimals (1.505 has 3): A cost must lie between 0 and 100,000 $");
}

TEST(NtfpCatalogueEditor, NewAndEditedEntriesReachTheShownSlot) {
    Form t;
    t.slot(0).Product = 1;
    t.slot(0).PriceLevel = 1;
    F m(t.ws);
    m.load();
    EXPECT_EQ(m.field(F::Dol).text, "$0.25");
    EXPECT_EQ(m.selectedProductData(), 1);

    NTPProductRec edited = t.ws.NTPCatalogue[0];
    edited.Price[0] = M(0.3);
    EXPECT_EQ(storeProduct(t.ws, 1, edited), 1);
    NTPProductRec added;
    FormToProduct(initialProductTexts(), added);
    added.Name = "Moss";
    EXPECT_EQ(storeProduct(t.ws, -1, added), 3);
    EXPECT_EQ(storeProduct(t.ws, 4, added), 0);
    m.FillProductList();
    EXPECT_EQ(m.products().items.size(), 4u);
    EXPECT_EQ(m.products().items[3], (std::pair<std::string, int>{"Moss", 3}));
    EXPECT_EQ(m.products().pos, 1);
    EXPECT_EQ(m.field(F::Dol).text, "$0.30");
    EXPECT_EQ(t.ws.NTPCatalogue[2].WebPage, "http://");

    m.chooseProduct(0);
    EXPECT_EQ(m.selectedProductData(), -1);  // "Edit Current Product" does nothing
}

TEST(NtfpCatalogueFile, SampleRoundTripsByteForByte) {
    const std::string path = std::string(SUITE_RUNTIME_DIR) + "/ntp.dat";
    const std::string bytes = bkftest::readFile(path);
    ASSERT_GT(bytes.size(), 2u);
    CollectingSink sink;
    const std::vector<NTPProductRec> cat = parseNTPCatalogue(bytes, sink);
    EXPECT_EQ(cat.size(), 10u);
    EXPECT_TRUE(sink.notes.empty());
    EXPECT_EQ(serializeNTPCatalogue(cat), bytes);

    // Windows-1252 texts and CR LF line ends travel unchanged.
    std::vector<NTPProductRec> accented{cepes()};
    accented[0].Notes = "Bolets \xE0 pied\r\nfort";
    const std::string accentedBytes = serializeNTPCatalogue(accented);
    const std::vector<NTPProductRec> accentedBack = parseNTPCatalogue(accentedBytes, sink);
    ASSERT_EQ(accentedBack.size(), 1u);
    EXPECT_EQ(accentedBack[0].Name, "C\xE8pes");
    EXPECT_EQ(accentedBack[0].Notes, accented[0].Notes);
    EXPECT_EQ(serializeNTPCatalogue(accentedBack), accentedBytes);

    // Through the editor unchanged: the same bytes.
    std::vector<NTPProductRec> edited = cat;
    for (auto& p : edited) FormToProduct(ProductToForm(p), p);
    EXPECT_EQ(serializeNTPCatalogue(edited), bytes);

    // A text claiming more bytes than the file holds: reported, the complete
    // products kept, the file itself untouched.
    bkftest::TempDir d;
    std::string bad = bytes;
    const std::size_t second = 2 + (serializeNTPCatalogue({cat[0]}).size() - 2);
    bad[second + NTPProductRec::kFixedFileSize] = '\xFF';
    bad[second + NTPProductRec::kFixedFileSize + 1] = '\x7F';
    bkftest::writeFile(d.file("ntp.dat"), bad);
    sink.notes.clear();
    const std::vector<NTPProductRec> kept = LoadNTPFile(d.file("ntp.dat"), sink);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Name, cat[0].Name);
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_NE(sink.notes[0].find("ntp.dat"), std::string::npos);
    EXPECT_EQ(bkftest::readFile(d.file("ntp.dat")), bad);
}

// Notes longer than the catalogue holds are refused by Update with the
// reason, never cut; a one-line text of the editor refuses a pasted line
// break or tab, the notes take them.
TEST(NtfpCatalogueEditor, LongNotesAndControlCharactersAreRefusedWithTheReason) {
    const std::string oneLine =
        "A line break, tab or other control character cannot be stored: this box holds one line of text.";
    ProductFormTexts t = initialProductTexts();
    t.name = "Salal";
    t.notes = std::string(kNotesMax - 2, 'x') + "\r\n";
    EXPECT_EQ(checkProductTexts(t).notes, "");
    t.notes = std::string(500, 'X') + "Matsutake fruit in older pine and hemlock stands in autumn.";
    EXPECT_EQ(checkProductTexts(t).notes, "The notes hold at most 512 characters; these have 559: shorten them.");
    t.notes = "Line one\r\n\tLine two";
    t.name = "North\nSlope";
    t.unit = "kg\t";
    t.otherDesc = "Permit\r\n";
    const ProductFormErrors e = checkProductTexts(t);
    EXPECT_EQ(e.notes, "");
    EXPECT_EQ(e.name, oneLine);
    EXPECT_EQ(e.unit, oneLine);
    EXPECT_EQ(e.otherDesc, oneLine);
}

// The notes hold 512 characters as the catalogue keeps them: one a
// character whatever its bytes in the box (an accented letter is two), a
// line break two (CR LF), which the refusal then says.
TEST(NtfpCatalogueEditor, TheNotesLimitCountsCharactersAndLineBreaks) {
    const std::string e = "\xC3\xA9";  // "é" as typed
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const struct {
        const char* what;
        std::string notes;
        std::string refusal;
    } cases[] = {
        {"512 letters", std::string(512, 'x'), ""},
        {"513 letters", std::string(513, 'x'), "The notes hold at most 512 characters; these have 513: shorten them."},
        {"300 accented letters (600 bytes)", times(e, 300), ""},
        {"512 accented letters", times(e, 512), ""},
        {"513 accented letters", times(e, 513), "The notes hold at most 512 characters; these have 513: shorten them."},
        {"300, a line break and 210", std::string(300, 'x') + "\r\n" + std::string(210, 'x'), ""},
        {"300, a line break and 211", std::string(300, 'x') + "\r\n" + std::string(211, 'x'),
         "The notes hold at most 512 characters, a line break counting as 2; these have 513: shorten them."},
    };
    for (const auto& c : cases) {
        ProductFormTexts t = initialProductTexts();
        t.name = "Salal";
        t.notes = c.notes;
        EXPECT_EQ(checkProductTexts(t).notes, c.refusal) << c.what;
    }
}

// Notes of several lines pass Update and are stored as typed: the
// catalogue's bytes hold them in Windows-1252 with CR LF, and reopened
// they read as typed, byte for byte.
TEST(NtfpCatalogueEditor, NotesOfSeveralLinesAreStoredAndReopenedAsTyped) {
    ProductFormTexts t = ProductToForm(cepes());
    t.volHa[0] = "2.2";  // the file's 2.24 is more than a slot shows
    t.notes = "Bolets \xC3\xA0 pied fort\r\n\r\nEn automne, sous les pins.\r\n";
    ASSERT_FALSE(checkProductTexts(t).any());
    NTPProductRec r = cepes();
    FormToProduct(t, r);
    EXPECT_EQ(r.Notes, "Bolets \xE0 pied fort\r\n\r\nEn automne, sous les pins.\r\n");
    CollectingSink sink;
    const std::string bytes = serializeNTPCatalogue({r});
    const std::vector<NTPProductRec> back = parseNTPCatalogue(bytes, sink);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(ProductToForm(back[0]).notes, t.notes);
    EXPECT_EQ(serializeNTPCatalogue(back), bytes);
}

// A slot whose product is not the program's reads "missing", naming the
// program's product of that number (product 1 too); a product picked for
// it is the program's from then on.
TEST(NtfpForm, AProductPickedForAMissingSlotIsTheProgramsProduct) {
    Form t;
    t.slot(0).Product = 1;
    t.slot(0).ProductForeign = true;
    F m(t.ws);
    m.load();
    EXPECT_EQ(m.products().pos, -1);
    EXPECT_EQ(m.field(F::Info).text, missingProductText(1, "Salal"));
    m.chooseProduct(Form::pos(m.products(), "Salal"));
    EXPECT_FALSE(t.slot(0).ProductForeign);
    m.done();
    const PolyNTPRec& stored = t.ws.ntpSlot(t.ws.CurPolyIndex, 0);
    EXPECT_EQ(stored.Product, 1);
    EXPECT_FALSE(stored.ProductForeign);
    EXPECT_FALSE(slotProductMissing(stored, t.ws.NTPCount()));
}
