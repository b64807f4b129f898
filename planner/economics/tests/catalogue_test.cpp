// The product catalogue against the program's defaults and against the
// copy a project file keeps: every field named as a change, the products
// a project names by number told apart from the program's, and what each
// answer of the box shown on opening does.
#include "bkf_catalogue.h"

#include <gtest/gtest.h>

#include <functional>

#include "bkf_ntfp.h"
#include "bkf_ntfpform.h"
#include "bkf_projectfile.h"
#include "bkf_valuation.h"

using namespace bkf;

namespace {

Money M(double x) { return money(x); }

NTPProductRec product(const std::string& name, const std::string& unit, double price) {
    NTPProductRec p;
    p.Name = name;
    p.Unit.assign(appkit::cp1252FromFile(unit));
    p.UnitsPerHa = {10.0, 20.0, 30.0};
    p.Price = {M(price), M(price + 1), M(price + 2)};
    return p;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace

// Every field of a product that a form shows or the valuation reads is
// named as a change, with both figures, and makes an edit the close box
// asks about; a name or a unit makes it another product.
TEST(Catalogue, EveryFieldOfAProductIsNamedAsAChange) {
    using Edit = std::function<void(NTPProductRec&)>;
    struct Case {
        std::string field;  // the start of the line naming it
        Edit edit;
        bool another = false;  // name or unit: another product
    };
    std::vector<Case> cases = {
        {"the name: \"Cepes\" in the project", [](NTPProductRec& p) { p.Name = "Cepes"; }, true},
        {"the unit: \"L\" in the project", [](NTPProductRec& p) { p.Unit = "L"; }, true},
        {"the other cost's description: \"Permit\"", [](NTPProductRec& p) { p.OtherDesc = "Permit"; }},
        {"the notes: \"Wet ground\"", [](NTPProductRec& p) { p.Notes = "Wet ground"; }},
        {"the web page: \"https://example.org\"", [](NTPProductRec& p) { p.WebPage = "https://example.org"; }},
        {"the PDF document: \"h.pdf\"", [](NTPProductRec& p) { p.PdfFile = "h.pdf"; }},
    };
    const char* levels[3] = {"Low", "Medium", "High"};
    const char* costs[5] = {"cultivation", "harvesting", "transportation", "processing", "other"};
    auto cost = [](NTPProductRec& p, int c) -> std::array<Money, 3>& {
        std::array<Money, 3>* all[5] = {&p.CultCost, &p.HarvCost, &p.TranCost, &p.ProcCost, &p.OtherCost};
        return *all[c];
    };
    auto flag = [](NTPProductRec& p, int c) -> int16_t& {
        int16_t* all[5] = {&p.CultPerUnit, &p.HarvPerUnit, &p.TranPerUnit, &p.ProcPerUnit, &p.OtherPerUnit};
        return *all[c];
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string lv = std::string("the ") + levels[i] + " ";
        cases.push_back(
            {lv + "density (units / ha): 99.0 in the project", [i](NTPProductRec& p) { p.UnitsPerHa[i] = 99; }});
        cases.push_back({lv + "cycle (years): 7.0 in the project", [i](NTPProductRec& p) { p.Cycle[i] = 7; }});
        cases.push_back(
            {lv + "value ($ / unit): $50.00 in the project", [i](NTPProductRec& p) { p.Price[i] = M(50); }});
        for (int c = 0; c < 5; ++c)
            cases.push_back({lv + costs[c] + " cost: $3.25 in the project, $0.00 in the program's",
                             [i, c, cost](NTPProductRec& p) { cost(p, c)[i] = M(3.25); }});
    }
    for (int c = 0; c < 5; ++c)
        cases.push_back({std::string("the ") + costs[c] + " cost: per unit in the project, per hectare in",
                         [c, flag](NTPProductRec& p) { flag(p, c) = 1; }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const NTPProductRec program = product("Honey", "kg", 11);
        NTPProductRec project = program;
        c.edit(project);
        const std::vector<std::string> changes = productChanges(project, program);
        ASSERT_EQ(changes.size(), 1u) << joined(changes);
        EXPECT_EQ(changes[0].rfind(c.field, 0), 0u) << changes[0];
        EXPECT_EQ(sameProduct(project, program), !c.another);
        // The same edit made in the catalogue editor is asked about at close.
        Workspace ws;
        ws.ref.NTPDefaults = {program};
        ws.NTPCatalogue = {project};
        const std::vector<std::string> edits = catalogueEditsNotSaved(ws);
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_NE(edits[0].find(c.another ? "(replaced by " : "Honey (changed)"), std::string::npos) << edits[0];
    }
}

// What the close box lists: a changed product, a product replaced by
// another at its number (by name, or by unit when the names agree), a new
// one, and one removed from the end of the catalogue.
TEST(Catalogue, TheCloseBoxNamesEveryProductReplacedOrRemoved) {
    Workspace ws;
    ws.ref.NTPDefaults = {product("Pine mushrooms", "kg", 30), product("Salal boughs", "bunch", 1),
                          product("Honey", "kg", 11), product("Birch sap", "litre", 2)};
    ws.NTPCatalogue = {product("Pine mushrooms", "kg", 35), product("Chanterelles", "kg", 14),
                       product("Honey", "L", 11)};
    EXPECT_EQ(joined(catalogueEditsNotSaved(ws)),
              "Pine mushrooms (changed)\n"
              "Salal boughs (replaced by Chanterelles)\n"
              "Honey in kg (replaced by Honey in L)\n"
              "Product 4 \"Birch sap\" (no longer in the catalogue)\n");
    ws.NTPCatalogue = ws.ref.NTPDefaults;
    ws.NTPCatalogue.push_back(product("Spruce tips", "kg", 4));
    EXPECT_EQ(joined(catalogueEditsNotSaved(ws)), "Spruce tips (new)\n");
    ws.NTPCatalogue.resize(3);  // the last product removed
    EXPECT_EQ(joined(catalogueEditsNotSaved(ws)), "Product 4 \"Birch sap\" (no longer in the catalogue)\n");
    ws.NTPCatalogue = ws.ref.NTPDefaults;
    EXPECT_TRUE(catalogueEditsNotSaved(ws).empty());
    // Two new products of one name are told apart by their units, and so is
    // a changed one whose name another entry holds under another unit.
    ws.NTPCatalogue.push_back(product("Maple syrup", "L", 20));
    ws.NTPCatalogue.push_back(product("Maple syrup", "kg", 25));
    ws.NTPCatalogue[2] = product("Honey", "kg", 12);
    ws.NTPCatalogue.push_back(product("Honey", "", 9));
    EXPECT_EQ(joined(catalogueEditsNotSaved(ws)),
              "Honey in kg (changed)\n"
              "Maple syrup in L (new)\n"
              "Maple syrup in kg (new)\n"
              "Honey without a unit (new)\n");
}

namespace {

// A project saved with products 1-6 opened on a machine whose catalogue
// lacks its product 1 (so that its products sit one number earlier), holds
// "Huckleberries" at 3, the project's "Honey" at 4 at another price, and
// ends there: a catalogue moved between machines.
struct Shifted {
    Workspace ws;
    std::vector<NTPProductRec> saved;
    Shifted() {
        saved = {product("Pine mushrooms", "kg", 30), product("Chanterelles", "kg", 14),
                 product("Salal boughs", "bunch", 1), product("Honey", "kg", 11),
                 product("Birch sap", "litre", 2),    product("Spruce tips", "kg", 4)};
        ws.NTPCatalogue = {saved[1], saved[2], product("Huckleberries", "kg", 6), saved[3]};
        ws.NTPCatalogue[3].Price[1] = M(13);
        ws.ref.NTPDefaults = ws.NTPCatalogue;
        ws.resizePolygons(3);
        const char* names[] = {"", "North Slope", "Old Field", "Creek"};
        for (int i = 1; i <= 3; ++i)
            ws.Polygons[static_cast<std::size_t>(i)].Name.assign(appkit::cp1252FromFile(names[i]));
        use(1, 0, 1);  // Pine mushrooms: Chanterelles here
        use(2, 0, 2);  // Chanterelles: Salal boughs here
        use(2, 1, 4);  // Honey: the same product here
        use(3, 0, 5);  // Birch sap: no product 5 here
        use(3, 1, 7);  // in neither catalogue
    }
    void use(int polygon, int slot, int p) {
        PolyNTPRec& s = ws.ntpSlot(polygon, slot);
        s.Product = static_cast<int16_t>(p);
        s.PriceLevel = 2;
        s.UnitsLevel = 2;
        s.Units = 20;
        s.Area = 1.0f;
        s.NetTotal = M(100 * p);
    }
    std::vector<ProductDifference> diffs() const { return projectCatalogueDifferences(ws, saved); }
    std::string foreign() const {
        std::string out;
        for (int i = 1; i <= ws.PolyCount; ++i)
            for (int k = 0; k < 3; ++k)
                if (ws.ntpSlot(i, k).ProductForeign) out += std::to_string(ws.ntpSlot(i, k).Product) + " ";
        return out;
    }
};

std::vector<std::string> names(const std::vector<NTPProductRec>& cat) {
    std::vector<std::string> out;
    for (const NTPProductRec& p : cat) out.push_back(p.Name);
    return out;
}

}  // namespace

// Every entry of the project's copy that differs from the program's is
// named, used or not; the slots that name another product than the
// program's at their number come first, then the products used, then the
// entries no slot uses. A product the program holds under the same name
// and unit is told by its figures only.
TEST(Catalogue, TheOpenBoxNamesEveryDifferingEntryAndTheSlotsOfAnotherProductFirst) {
    Shifted s;
    std::string lines;
    for (const ProductDifference& d : s.diffs()) lines += productDifferenceLine(d) + "\n";
    EXPECT_EQ(lines,
              "Product 1 (used in North Slope) is \"Pine mushrooms\" (kg) in the project file but \"Chanterelles\" "
              "(kg) in the program's catalogue.\n"
              "Product 2 (used in Old Field) is \"Chanterelles\" (kg) in the project file but \"Salal boughs\" "
              "(bunch) in the program's catalogue. The program holds the very same product as product 1: No values "
              "its slots as that.\n"
              "Product 5 \"Birch sap\" (used in Creek) is not in the program's catalogue.\n"
              "Product 7 (used in Creek) is in neither the program's catalogue nor the project file.\n"
              "Product 4 \"Honey\" (used in Old Field): the Medium value ($ / unit): $12.00 in the project, "
              "$13.00 in the program's catalogue.\n"
              "Product 3 (used in no polygon) is \"Salal boughs\" (bunch) in the project file but \"Huckleberries\" "
              "(kg) in the program's catalogue.\n"
              "Product 6 \"Spruce tips\" (used in no polygon) is not in the program's catalogue.\n");
    EXPECT_TRUE(projectEntriesOffered(s.diffs()));
}

// A project saved while a product its slots name was missing, opened where
// the program holds a product of that number: named as missing, never as
// the program's product, and never valued as it, whatever the answer. A
// file without a catalogue (an older release's) tells nothing about the
// products the program holds.
TEST(Catalogue, AProductMissingWhenSavedStaysMissingWhereTheProgramHoldsItsNumber) {
    for (const bool take : {false, true}) {
        Shifted s;
        s.saved.resize(6);
        s.ws.NTPCatalogue.resize(4);
        for (int k = 5; k <= 7; ++k) s.ws.NTPCatalogue.push_back(product("Wild ginseng", "kg", 900 + k));
        s.ws.ntpSlot(1, 0).Product = 4;  // no other differences
        s.ws.ntpSlot(2, 0).Product = 4;
        s.ws.ntpSlot(3, 0).Product = 4;
        s.saved = {s.ws.NTPCatalogue[0], s.ws.NTPCatalogue[1], s.ws.NTPCatalogue[2],
                   s.ws.NTPCatalogue[3], s.ws.NTPCatalogue[4], s.ws.NTPCatalogue[5]};
        const std::vector<ProductDifference> diffs = s.diffs();
        ASSERT_EQ(diffs.size(), 1u);
        EXPECT_EQ(productDifferenceLine(diffs[0]),
                  "Product 7 (used in Creek) was missing from the catalogue when the project was saved: it reads "
                  "\"missing\", not the program's product 7 \"Wild ginseng\" (kg).");
        EXPECT_FALSE(projectEntriesOffered(diffs));
        settleProjectProducts(s.ws, s.saved, diffs, take);
        EXPECT_EQ(s.foreign(), "7 ");
        EXPECT_EQ(s.ws.NTPCatalogue.size(), 7u);
        const PolyValueRec v = CalcPolygonValues(s.ws, 3, -1);
        EXPECT_TRUE(v.ProductMissing);
        EXPECT_EQ(v.NTPValue, M(500));  // the slot of product 4 only
        // Saved, it names no product of the file's catalogue, and is named
        // again on opening.
        const FileProducts file = productsForFile(s.ws);
        EXPECT_EQ(file.catalogue.size(), 7u);
        EXPECT_EQ(file.slotRecords[3 * 3 + 1].Product, 8);
        Workspace reopened = s.ws;
        for (PolyNTPRec& slot : reopened.PolyNTP) slot.ProductForeign = false;
        reopened.ntpSlot(3, 1).Product = 8;
        const std::vector<ProductDifference> again = projectCatalogueDifferences(reopened, file.catalogue);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].product, 8);
        EXPECT_FALSE(again[0].inProgram || again[0].inProject);
        EXPECT_TRUE(projectCatalogueDifferences(s.ws, {}).empty());
    }
}

// Yes takes every entry listed: each replaces the program's product at its
// number, which the close box then names, or extends the catalogue; the
// product neither holds stays missing. No keeps the program's catalogue:
// a slot whose very product it holds under another number names that one,
// every other slot of another product reads "missing", the same product
// counts at the program's figures, and a save writes the program's
// catalogue whole with the project's entries of the products the missing
// slots name after it, so that they are named again on opening.
TEST(Catalogue, EachAnswerOfTheOpenBoxDoesWhatTheBoxSays) {
    {
        Shifted s;
        settleProjectProducts(s.ws, s.saved, s.diffs(), true);
        EXPECT_EQ(names(s.ws.NTPCatalogue), names(s.saved));
        EXPECT_EQ(s.ws.NTPCatalogue[3].Price[1], M(12));
        EXPECT_EQ(joined(catalogueEditsNotSaved(s.ws)),
                  "Chanterelles, product 1 (replaced by Pine mushrooms)\n"
                  "Salal boughs, product 2 (replaced by Chanterelles, product 2)\n"
                  "Huckleberries (replaced by Salal boughs, product 3)\n"
                  "Honey (changed)\n"
                  "Birch sap (new)\n"
                  "Spruce tips (new)\n");
        EXPECT_EQ(s.foreign(), "7 ");
        EXPECT_EQ(names(productsForFile(s.ws).catalogue), names(s.saved));
    }
    {
        Shifted s;
        settleProjectProducts(s.ws, s.saved, s.diffs(), false);
        EXPECT_EQ(names(s.ws.NTPCatalogue), names(s.ws.ref.NTPDefaults));
        EXPECT_TRUE(catalogueEditsNotSaved(s.ws).empty());
        EXPECT_EQ(s.foreign(), "1 5 7 ");
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(CalcPolygonValues(s.ws, i, -1).ProductMissing, i != 2) << i;
        EXPECT_EQ(slotProduct(s.ws.ntpSlot(2, 0), s.ws.NTPCatalogue), &s.ws.NTPCatalogue[0]);
        EXPECT_EQ(slotProduct(s.ws.ntpSlot(2, 1), s.ws.NTPCatalogue), &s.ws.NTPCatalogue[3]);
        // The file keeps the program's catalogue whole, then the project's
        // products of the slots kept missing after its last, each once:
        // Pine mushrooms, Birch sap; the slot of the product neither holds
        // names the number past the file's last.
        const FileProducts file = productsForFile(s.ws);
        EXPECT_EQ(names(file.catalogue), (std::vector<std::string>{"Chanterelles", "Salal boughs", "Huckleberries",
                                                                   "Honey", "Pine mushrooms", "Birch sap"}));
        EXPECT_EQ(file.catalogue[3].Price[1], M(13));
        std::vector<int> slots;
        for (std::size_t n = 3; n < file.slotRecords.size(); ++n)
            if (file.slotRecords[n].Product != 0) slots.push_back(file.slotRecords[n].Product);
        EXPECT_EQ(slots, (std::vector<int>{5, 1, 4, 6, 7}));
        Workspace reopened = s.ws;
        reopened.PolyNTP = file.slotRecords;
        for (PolyNTPRec& slot : reopened.PolyNTP) slot.ProductForeign = false;
        std::vector<int> named;
        for (const ProductDifference& d : projectCatalogueDifferences(reopened, file.catalogue))
            named.push_back(d.product);
        EXPECT_EQ(named, (std::vector<int>{5, 6, 7}));
        // A slot given the program's product 2 meanwhile names it: nothing
        // moves.
        s.use(3, 2, 2);
        const FileProducts both = productsForFile(s.ws);
        EXPECT_EQ(names(both.catalogue), names(file.catalogue));
        EXPECT_EQ(both.slotRecords[3 * 2].Product, 1);
        EXPECT_EQ(both.slotRecords[3 * 3 + 2].Product, 2);
        EXPECT_EQ(s.ws.ntpSlot(1, 0).Product, 1);  // the workspace keeps its number
        // A second slot of the project's Pine mushrooms names the same
        // entry: the file holds it once.
        s.use(3, 2, 1);
        s.ws.ntpSlot(3, 2).ProductForeign = true;
        const FileProducts twice = productsForFile(s.ws);
        EXPECT_EQ(names(twice.catalogue), names(file.catalogue));
        EXPECT_EQ(twice.slotRecords[3 * 3 + 2].Product, 5);
        // A product made meanwhile that is the very entry of the project's
        // Birch sap keeps its number; the slot read missing names the
        // project's entry after the catalogue, and reads missing again.
        s.ws.NTPCatalogue.push_back(s.saved[4]);
        const FileProducts made = productsForFile(s.ws);
        EXPECT_EQ(names(made.catalogue),
                  (std::vector<std::string>{"Chanterelles", "Salal boughs", "Huckleberries", "Honey", "Birch sap",
                                            "Pine mushrooms", "Birch sap"}));
        EXPECT_EQ(made.slotRecords[3 * 3].Product, 7);
    }
}

// On opening, a slot goes to another number only for the very same
// product: the program's entry that shares only the name and unit of the
// project's (another price) is not it, and the slot reads "missing",
// never valued at the program's price. The control slot's product is the
// program's entry 1, figure for figure, and moves there.
TEST(Catalogue, OnlyTheVerySameProductTakesASlotToAnotherNumber) {
    Workspace ws;
    ws.NTPCatalogue = {product("Chanterelles", "kg", 14), product("Honey", "kg", 13)};
    ws.ref.NTPDefaults = ws.NTPCatalogue;
    const std::vector<NTPProductRec> saved = {product("Honey", "kg", 11), product("Chanterelles", "kg", 14)};
    ws.resizePolygons(1);
    ws.Polygons[1].Name = "North Slope";
    for (int k = 0; k < 2; ++k) {
        PolyNTPRec& slot = ws.ntpSlot(1, k);
        slot.Product = static_cast<int16_t>(k + 1);
        slot.PriceLevel = 2;
        slot.UnitsLevel = 2;
        slot.Units = 20;
        slot.Area = 1.0f;
    }
    const std::vector<ProductDifference> diffs = projectCatalogueDifferences(ws, saved);
    ASSERT_EQ(diffs.size(), 2u);
    EXPECT_EQ(productDifferenceLine(diffs[0]),
              "Product 1 (used in North Slope) is \"Honey\" (kg) in the project file but \"Chanterelles\" (kg) in "
              "the program's catalogue. The program's product 2 is also \"Honey\" (kg), with other figures: the Low "
              "value ($ / unit): $11.00 in the project, $13.00 in the program's catalogue; the Medium value ($ / "
              "unit): $12.00 in the project, $14.00 in the program's catalogue; the High value ($ / unit): $13.00 in "
              "the project, $15.00 in the program's catalogue.");
    EXPECT_EQ(diffs[1].sameAt, 1);
    settleProjectProducts(ws, saved, diffs, false);
    EXPECT_EQ(ws.ntpSlot(1, 0).Product, 1);
    EXPECT_TRUE(ws.ntpSlot(1, 0).ProductForeign);
    EXPECT_EQ(ws.ntpSlot(1, 1).Product, 1);
    EXPECT_FALSE(ws.ntpSlot(1, 1).ProductForeign);
    EXPECT_TRUE(CalcPolygonValues(ws, 1, -1).ProductMissing);
}

// Two products of one name and unit read apart wherever they are named:
// in the form's product list and the slot's tab (by their numbers, and
// by their units where two units share a name), in the box shown on
// opening (the program's namesake of a product it does not hold, with the
// figures they differ in) and in the box that asks to save the catalogue.
TEST(Catalogue, TwoProductsOfOneNameAndUnitReadApart) {
    Workspace ws;
    ws.NTPCatalogue = {product("Pine mushrooms", "kg", 30), product("Birch sap", "litre", 5),
                       product("Pine mushrooms", "kg", 35), product("Maple syrup", "L", 20),
                       product("Maple syrup", "kg", 25)};
    ws.ref.NTPDefaults = {ws.NTPCatalogue[0], ws.NTPCatalogue[1]};
    ws.resizePolygons(1);
    ws.CurPolyIndex = 1;
    ws.Polygons[1].Name = "North Slope";
    ws.CurPolyNTP[0].Product = 3;
    NtfpFormModel m(ws);
    m.load();
    std::vector<std::string> items;
    for (const auto& [text, data] : m.products().items) items.push_back(text);
    EXPECT_EQ(items, (std::vector<std::string>{"{no product selected}", "Pine mushrooms, product 1", "Birch sap",
                                               "Pine mushrooms, product 3", "Maple syrup in L", "Maple syrup in kg"}));
    EXPECT_EQ(m.tabCaption(0), "1) Pine mushrooms, product 3");
    EXPECT_EQ(joined(catalogueEditsNotSaved(ws)),
              "Pine mushrooms, product 3 (new)\n"
              "Maple syrup in L (new)\n"
              "Maple syrup in kg (new)\n");

    // A project whose product 3, Birch sap in litres, the program lacks,
    // while its product 2 is a Birch sap in litres at other prices (and,
    // beyond the three figures named, another Low density).
    ws.NTPCatalogue = {product("Chanterelles", "kg", 14), product("Birch sap", "litre", 5)};
    ws.NTPCatalogue[1].UnitsPerHa[0] = 12.0;
    const std::vector<NTPProductRec> saved = {product("Chanterelles", "kg", 14), product("Salal", "bunch", 1),
                                              product("Birch sap", "litre", 2)};
    ws.ntpSlot(1, 0).Product = 3;
    std::string lines;
    for (const ProductDifference& d : projectCatalogueDifferences(ws, saved)) lines += productDifferenceLine(d) + "\n";
    EXPECT_EQ(lines,
              "Product 3 \"Birch sap\" (litre) (used in North Slope) is not in the program's catalogue. The "
              "program's product 2 is also \"Birch sap\" (litre), with other figures: the Low density (units / ha): "
              "10.0 in the project, 12.0 in the program's catalogue; the Low value ($ / unit): $2.00 in the project, "
              "$5.00 in the program's catalogue; the Medium value ($ / unit): $3.00 in the project, $6.00 in the "
              "program's catalogue; and 1 more.\n"
              "Product 2 (used in no polygon) is \"Salal\" (bunch) in the project file but \"Birch sap\" (litre) in "
              "the program's catalogue.\n");
}

// Nothing is taken that the box did not list: a number past a gap stays
// out of the catalogue.
TEST(Catalogue, NothingIsPulledInThatWasNotListed) {
    Shifted s;
    std::vector<ProductDifference> only6;
    for (const ProductDifference& d : s.diffs())
        if (d.product == 6) only6.push_back(d);
    ASSERT_EQ(only6.size(), 1u);
    takeProjectEntries(s.ws, s.saved, only6);
    EXPECT_EQ(names(s.ws.NTPCatalogue), names(s.ws.ref.NTPDefaults));
}

// A project holding products 1-12, opened where the program holds 1-10,
// with a slot naming only 12: the box lists 12 first (it is used) and the
// unused 11 after it, so nothing lies past a gap. Yes takes both at their
// numbers and the slot is valued as the "P12" the box named; No leaves it
// missing, and the save writes the project's P12 right after the program's
// catalogue, where the slot then names it.
TEST(Catalogue, AProjectEntryPastAnUnusedOneIsTakenAtItsNumberOrKeptAfterTheCatalogue) {
    struct Case {
        bool take;
        std::vector<std::string> catalogue;  // after the answer
        std::string edits;                   // what the close box names
        bool missing;                        // the slot reads "missing"
        std::vector<std::string> file;       // the saved file's catalogue
        int fileSlot;                        // the number the slot's record names
    };
    std::vector<std::string> ten, twelve;
    for (int k = 1; k <= 12; ++k) (k <= 10 ? ten : twelve).push_back("P" + std::to_string(k));
    twelve.insert(twelve.begin(), ten.begin(), ten.end());
    std::vector<std::string> tenThen12 = ten;
    tenThen12.push_back("P12");
    const Case cases[] = {
        {true, twelve, "P11 (new)\nP12 (new)\n", false, twelve, 12},
        {false, ten, "", true, tenThen12, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.take ? "Yes" : "No");
        std::vector<NTPProductRec> saved;
        for (int k = 1; k <= 12; ++k) saved.push_back(product("P" + std::to_string(k), "kg", k));
        Workspace ws;
        ws.NTPCatalogue.assign(saved.begin(), saved.begin() + 10);
        ws.ref.NTPDefaults = ws.NTPCatalogue;
        ws.resizePolygons(1);
        ws.Polygons[1].Name = "North Slope";
        PolyNTPRec& slot = ws.ntpSlot(1, 0);
        slot.Product = 12;
        slot.PriceLevel = 2;
        slot.UnitsLevel = 2;
        slot.Units = 20;
        slot.Area = 1.0f;
        const std::vector<ProductDifference> diffs = projectCatalogueDifferences(ws, saved);
        std::string lines;
        for (const ProductDifference& d : diffs) lines += productDifferenceLine(d) + "\n";
        EXPECT_EQ(lines,
                  "Product 12 \"P12\" (used in North Slope) is not in the program's catalogue.\n"
                  "Product 11 \"P11\" (used in no polygon) is not in the program's catalogue.\n");
        settleProjectProducts(ws, saved, diffs, c.take);
        EXPECT_EQ(names(ws.NTPCatalogue), c.catalogue);
        EXPECT_EQ(joined(catalogueEditsNotSaved(ws)), c.edits);
        EXPECT_EQ(slot.ProductForeign, c.missing);
        EXPECT_EQ(CalcPolygonValues(ws, 1, -1).ProductMissing, c.missing);
        const NTPProductRec* valuedAs = slotProduct(slot, ws.NTPCatalogue);
        EXPECT_EQ(valuedAs ? valuedAs->Name : std::string("missing"), c.missing ? "missing" : "P12");
        const FileProducts file = productsForFile(ws);
        EXPECT_EQ(names(file.catalogue), c.file);
        EXPECT_EQ(file.slotRecords[3].Product, c.fileSlot);
        EXPECT_EQ(file.catalogue[static_cast<std::size_t>(c.fileSlot - 1)].Price[1], M(13));
    }
}

// ntp.dat has one place, which the user does not choose.
TEST(Catalogue, AFailedWriteOfTheProgramsCatalogueGivesNoAdviceToChooseAFolder) {
    EXPECT_EQ(catalogueWriteReason("cannot write /h/ntp.dat: you may not make files in its folder /h; choose another "
                                   "folder"),
              "cannot write /h/ntp.dat: you may not make files in its folder /h; the program keeps its product "
              "catalogue in that folder: make the folder writable for you, or ask the system's administrator");
    EXPECT_EQ(catalogueWriteReason("disk full; try again"), "disk full; try again");
}

// A product the program holds under the same name and unit with other
// figures, while it holds the project's very entry under another number:
// the box names that number, No has the slot name it (valued as the
// project's own figures), Yes takes the project's entry at the slot's
// number.
TEST(Catalogue, NoNamesTheVeryProductBeforeOneOfTheSameName) {
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "Yes" : "No");
        Workspace ws;
        const NTPProductRec authors = product("Pine mushrooms", "kg", 19);  // Medium $20
        NTPProductRec machines = authors;
        machines.Price[1] = M(25);
        const std::vector<NTPProductRec> saved = {authors};
        ws.NTPCatalogue = {machines, product("Chanterelles", "kg", 14), authors};
        ws.ref.NTPDefaults = ws.NTPCatalogue;
        ws.resizePolygons(1);
        ws.Polygons[1].Name = "North Slope";
        ws.ntpSlot(1, 0).Product = 1;
        const std::vector<ProductDifference> diffs = projectCatalogueDifferences(ws, saved);
        ASSERT_EQ(diffs.size(), 1u);
        EXPECT_EQ(productDifferenceLine(diffs[0]),
                  "Product 1 \"Pine mushrooms\" (used in North Slope): the Medium value ($ / unit): $20.00 in the "
                  "project, $25.00 in the program's catalogue. The program holds the very same product as product 3: "
                  "No values its slots as that.");
        settleProjectProducts(ws, saved, diffs, take);
        const PolyNTPRec& slot = ws.ntpSlot(1, 0);
        EXPECT_FALSE(slot.ProductForeign);
        EXPECT_EQ(slot.Product, take ? 1 : 3);
        const NTPProductRec* valued = slotProduct(slot, ws.NTPCatalogue);
        ASSERT_NE(valued, nullptr);
        EXPECT_EQ(valued->Price[1], M(20));
    }
}
