// Every project the planner writes opens again. Seeded random sequences of
// the forms' actions (polygon, harvesting costs, non-timber products with
// catalogue edits, silviculture cases) and of the planner's own commands
// (add, duplicate and delete land, include and exclude, partial cut, the
// years till harvest), over the shipped sample and over a woodlot made of
// every land type in both area units: after each step the project is saved
// and opened again. Each save opens, a second save is byte for byte the
// first, the grid shows the same figures as before the save, and the
// non-timber form shows the products' profit the grid shows.
// Between some steps the program ends and starts again: the catalogue
// edits not saved as program defaults are asked about on the way out,
// ntp.dat may have gained, lost or changed a product, and the project
// opens with the figures it was saved with, or a box names each product
// that changed them.
// The fixed rows that follow are the everyday routes that once wrote a
// project the planner then refused to open, or lost what the user typed.
//
// Managed and unmanaged land is stored with the curve it holds (a new
// polygon of such land with one from the sample): the yield programs' runs
// are tested elsewhere and change no bound of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "../../main/tests/fake_ui.h"
#include "bkf_catalogue.h"
#include "bkf_filerecord.h"
#include "bkf_format.h"
#include "bkf_harvest.h"
#include "bkf_location.h"
#include "bkf_ntfpform.h"
#include "bkf_polygonform.h"
#include "bkf_recordbounds.h"
#include "bkf_refdata.h"
#include "bkf_reportpages.h"
#include "bkf_silvi.h"
#include "bkf_valuation.h"
#include "bkf_zonefollow.h"
#include "fileio.h"

using namespace bkf;
namespace fs = std::filesystem;

namespace {

// A project or catalogue written where the program's record holds it (the
// open project, the catalogue read at start), as the program's own Save
// writes it, or as another copy of the program would between two sessions:
// the note of that file passed over, every other note still asked.
std::string writeOver(const std::string& path, std::string_view data) {
    const fileio::ReplacingNotedFile project(path, kOpenProjectRole), catalogue(path, kCatalogueRole);
    return writeFileAtomically(path, data);
}

constexpr double kSavedAt = 39217.5;  // a fixed save time: the images compare byte for byte

// "" for equal images, else where they part.
std::string firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    return "differ from byte " + std::to_string(k) + " (sizes " + std::to_string(a.size()) + ", " +
           std::to_string(b.size()) + ")";
}

std::string samplePath() { return bkftest::programFolder() + "samples/Sample Woodlot.BKF"; }

template <class Items> int posOf(const Items& items, const std::string& text) {
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].first == text) return static_cast<int>(k);
    return -1;
}

// A planner with its forms driven through their models, as the windows drive them.
struct Session {
    bkftest::Planner pl;
    Workspace& ws = pl.ws;
    std::mt19937 rng;
    std::vector<std::string> refusals;      // the reasons a form gave for refusing Done
    std::array<YieldCurveRec, 5> curves{};  // a curve of the sample per land kind
    std::vector<NTPProductRec> programCatalogue;
    int steps = 0;

    explicit Session(unsigned seed, bool sample = true) : rng(seed) {
        if (sample) {
            EXPECT_TRUE(pl.start({samplePath()}));
        } else {
            EXPECT_TRUE(pl.start());
        }
        programCatalogue = ws.NTPCatalogue;
        // harvest.dat's haul rate per km at 6.00: a long haul reaches the
        // bound of a cost.
        for (auto& rate : ws.ref.HaulRates[1]) rate = Money::fromDouble(6.0);
        bkf::Workspace probe = ws;
        if (!sample) {
            EXPECT_TRUE(loadProjectFile(probe, samplePath(), 872, 844).ok);
        }
        for (int i = 1; i <= probe.PolyCount; ++i)
            curves[static_cast<std::size_t>(landKind(probe.Polygons[static_cast<std::size_t>(i)].ManagementType))] =
                probe.PolyCurve[static_cast<std::size_t>(i)];
        pl.ui.forms.clear();
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    template <class T> const T& any(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(pick(static_cast<int>(v.size())))];
    }
    bool coin() { return pick(2) == 1; }

    void select(int i) { pl.main.GridMouseDown(i + 2); }
    PolygonRec& poly(int i) { return ws.Polygons[static_cast<std::size_t>(i)]; }

    // ---------------------------------------------------------------- forms

    // The polygon form: entries, then Done; a refused Done stores nothing
    // (the user cancels), an accepted one stores as the form stores.
    void polygonForm(const std::function<void(PolygonFormModel&)>& entries) {
        PolygonFormModel m(ws);
        m.load();
        entries(m);
        const auto action = m.done();
        if (action == PolygonFormModel::DoneAction::Invalid) {
            std::string tips;
            for (TextCtl* box : {&m.area, &m.mai, &m.age[0], &m.age[1], &m.age[2], &m.harvPerc})
                if (box->colour == FieldColour::Error) tips += box->tip + "|";
            refusals.push_back(tips);
            return;
        }
        const LandKind t = landKind(ws.CurPolyRec.ManagementType);
        if (action == PolygonFormModel::DoneAction::Run && ws.CurCurve.CulmAge == 0) {
            const int16_t age = ws.CurCurve.StandAge;
            ws.CurCurve = curves[static_cast<std::size_t>(t)];
            ws.CurCurve.StandAge = age;
        }
        pl.main.StorePolygon();
    }

    void typeAge(PolygonFormModel& m, LandKind t, const std::string& text) {
        const int k = static_cast<int>(t) - 2;
        m.age[static_cast<std::size_t>(k)].type(text);
        m.ageLostFocus(k);
    }

    // Random entries a user makes in the polygon form.
    void randomPolygonEntries(PolygonFormModel& m) {
        const LandKind t = landKind(ws.CurPolyRec.ManagementType);
        for (int n = pick(3) + 1; n > 0; --n) {
            switch (pick(4)) {
                case 0: m.areaChanged(any<std::string>({"0.05", "0.1", "3", "40", "99999", "200000"})); break;
                case 1: m.areaUnitChosen(1 - m.areaUnit.index); break;
                case 2:
                    if (hasTimber(t)) typeAge(m, t, any<std::string>({"1", "30", "85", "300", "1000"}));
                    break;
                default:
                    if (t == LandKind::Cruised) m.numberChanged(11, any<std::string>({"10", "360", "50000"}));
                    break;
            }
        }
    }

    // The harvesting-cost form of the current polygon.
    void harvestForm(const std::function<void(HarvestCostModel&)>& entries) {
        HarvestCostModel m(ws.CurHarvCost, ws.ref, ws.CurProject.Interior != 0 ? 1 : 0,
                           computeV(ws.CurPolyRec, ws.CurCruise, ws.CurCurve, ws.HarvestYears), ws.CurPolyRec.AreaHa);
        m.load();
        entries(m);
        if (!m.validate()) {
            refusals.push_back(m.error(HarvestCostModel::Dist));
            return;
        }
        ws.CurHarvCost = m.rec();
        ws.PolyHarvCost.at(static_cast<std::size_t>(ws.CurPolyIndex)) = m.rec();
    }

    void randomHarvestEntries(HarvestCostModel& m) {
        switch (pick(4)) {
            case 0:
                m.choose(HarvestCostModel::Haul, 0);
                m.type(HarvestCostModel::Dist, any<std::string>({"0", "30", "1600", "2000"}));
                break;
            case 1:
                m.choose(HarvestCostModel::Log, 3);
                m.type(HarvestCostModel::DolM0, any<std::string>({"20.00", "12.3456", "10000"}));
                break;
            case 2: m.choose(HarvestCostModel::Road, pick(5)); break;
            default: m.choose(HarvestCostModel::Reforest, pick(2)); break;
        }
    }

    // A product of the catalogue edited or added in the catalogue editor.
    void editCatalogue(NtfpFormModel& m) {
        if (coin() || ws.NTPCatalogue.empty()) {
            ProductFormTexts t = initialProductTexts();
            t.name = "Birch syrup " + std::to_string(ws.NTPCatalogue.size() + 1);
            t.unit = "litre";
            t.volHa = {"0", "100", "0"};
            t.cycle = {"0", "1", "0"};
            t.dol = {"0", "5", "0"};
            NTPProductRec rec;
            FormToProduct(t, rec);
            storeProduct(ws, -1, rec);
        } else {
            const int k = pick(static_cast<int>(ws.NTPCatalogue.size())) + 1;
            ProductFormTexts t = ProductToForm(ws.NTPCatalogue[static_cast<std::size_t>(k - 1)]);
            t.dol[1] = any<std::string>({"40.00", "12.50", "0.99"});
            NTPProductRec rec = ws.NTPCatalogue[static_cast<std::size_t>(k - 1)];
            FormToProduct(t, rec);
            storeProduct(ws, k, rec);
        }
        m.FillProductList();
    }

    void ntfpForm(const std::function<void(NtfpFormModel&)>& entries) {
        NtfpFormModel m(ws);
        m.load();
        entries(m);
        if (!m.validate()) {
            refusals.push_back("products");
            return;
        }
        m.done();
    }

    void randomProductEntries(NtfpFormModel& m) {
        if (pick(4) == 0) editCatalogue(m);
        m.switchSlot(pick(3));
        const int products = static_cast<int>(m.products().items.size());
        if (products > 0) m.chooseProduct(pick(products));
        if (m.selectedProductData() <= 0) return;
        if (coin())
            m.areaDoubleClick();
        else
            m.type(NtfpFormModel::Area, any<std::string>({"0.5", "2", "10"}));
        m.lostFocus(NtfpFormModel::Area);
        for (NtpList l : {NtpList::Price, NtpList::Units, NtpList::Harv}) {
            const auto& items = m.list(l).items;
            if (!items.empty()) m.chooseLevel(l, pick(static_cast<int>(items.size())));
        }
    }

    // ---------------------------------------------------------------- actions

    // A command on the selected polygon, its form given the entries.
    void timberLandWith(const std::function<void(PolygonFormModel&)>& entries) {
        pl.ui.forms[FormId::Polygon] = [this, entries] { polygonForm(entries); };
        pl.main.TimberLand();
    }
    void harvestCostsWith(const std::function<void(HarvestCostModel&)>& entries) {
        pl.ui.forms[FormId::Harvest] = [this, entries] { harvestForm(entries); };
        pl.main.HarvestCosts();
    }
    void nonTimberWith(const std::function<void(NtfpFormModel&)>& entries) {
        pl.ui.forms[FormId::NTFP] = [this, entries] { ntfpForm(entries); };
        pl.main.NonTimber();
    }

    int randomPolygon() { return pick(ws.PolyCount) + 1; }

    void timberLand() {
        if (ws.PolyCount == 0) return;
        select(randomPolygon());
        timberLandWith([this](PolygonFormModel& m) { randomPolygonEntries(m); });
    }

    void harvestCosts() {
        if (ws.PolyCount == 0) return;
        const int i = randomPolygon();
        if (!hasTimber(landKind(poly(i).ManagementType))) return;
        select(i);
        harvestCostsWith([this](HarvestCostModel& m) { randomHarvestEntries(m); });
    }

    void nonTimber() {
        if (ws.PolyCount == 0) return;
        select(randomPolygon());
        nonTimberWith([this](NtfpFormModel& m) { randomProductEntries(m); });
    }

    void silviculture() {
        SilviModel s(ws);
        s.load();
        const int c = pick(2);
        const auto& items = s.view().yieldItems[static_cast<std::size_t>(c)];
        if (!items.empty()) s.chooseYield(c, pick(static_cast<int>(items.size())));
        if (s.view().yieldSel[static_cast<std::size_t>(c)] >= 0 && coin())
            s.caseLostFocus(c, 3, any<std::string>({"4.5", "12.3456", "100"}));
    }

    void harvestYears() {
        pl.ui.inputs = {any<std::string>({"0", "10", "32000", "32600"})};
        pl.main.HarvestYearCmd();
    }

    void deleteLand() {
        if (ws.PolyCount < 2) return;
        select(randomPolygon());
        pl.main.DeleteLand();
    }

    void duplicateLand() {
        if (ws.PolyCount == 0 || ws.PolyCount >= 12) return;
        select(randomPolygon());
        pl.main.DuplicateLand();
    }

    void includeExclude() {
        if (ws.PolyCount == 0) return;
        select(randomPolygon());
        pl.main.GridDblClick(1);
    }

    void partialCut() {
        if (ws.PolyCount == 0) return;
        const int i = randomPolygon();
        if (!hasTimber(landKind(poly(i).ManagementType))) return;
        select(i);
        const std::string percent = any<std::string>({"40", "75", "100"});
        pl.ui.forms[FormId::HarvMeth] = [this, percent] {
            HarvMethModel h = HarvMethModel::load(poly(ws.CurPolyIndex).HarvestPercent);
            h.partial = percent != "100";
            h.percentText = percent;
            if (const auto r = h.result()) poly(ws.CurPolyIndex).HarvestPercent = *r;
        };
        pl.main.YieldCmd(1);
    }

    // Add Land of a kind, in an area unit, with its harvesting costs and a product.
    void addLand(LandKind t, int unit, const std::string& area) {
        if (ws.PolyCount >= 12) return;
        pl.ui.forms[FormId::Polygon] = [=, this] {
            polygonForm([=, this](PolygonFormModel& m) {
                m.optionClicked(static_cast<int>(t) - 1);
                m.include = true;
                m.name.text = "Land " + std::to_string(ws.PolyCount + 1);
                m.areaUnitChosen(unit);
                m.areaChanged(area);
                if (t == LandKind::Managed) {
                    setSpecies(m, 6, "FD", "70");
                    setSpecies(m, 7, "HW", "30");
                    m.siteClassChosen(1, 2);
                } else if (t == LandKind::Unmanaged) {
                    setSpecies(m, 0, "CW", "100");
                    m.siteClassChosen(0, 2);
                } else if (t == LandKind::Cruised) {
                    m.code[11].text = "PL";
                    m.codeLostFocus(11);
                    m.numberChanged(11, "360");
                }
                if (hasTimber(t)) typeAge(m, t, any<std::string>({"15", "40", "85"}));
            });
        };
        pl.ui.forms[FormId::Harvest] = [this] {
            harvestForm([this](HarvestCostModel& m) { randomHarvestEntries(m); });
        };
        pl.ui.forms[FormId::NTFP] = [this] { ntfpForm([this](NtfpFormModel& m) { randomProductEntries(m); }); };
        pl.main.AddLand();
    }

    static void setSpecies(PolygonFormModel& m, int row, const std::string& code, const std::string& percent) {
        m.code[static_cast<std::size_t>(row)].text = code;
        m.codeLostFocus(row);
        m.numberChanged(row, percent);
    }

    void randomAddLand() {
        addLand(static_cast<LandKind>(pick(4) + 1), pick(2), any<std::string>({"0.5", "3", "12.5", "80"}));
    }

    // ---------------------------------------------------------------- runs

    // The profits the grid shows, by polygon, then the TOTAL's.
    std::vector<std::string> profits() const {
        std::vector<std::string> out;
        const SummaryGrid& g = pl.main.grid;
        for (int c = 3; c < pl.grid.cols(); ++c) {
            out.push_back(pl.grid.text(g.rowNTPTotal(), c));
            out.push_back(pl.grid.text(g.rowTotalProfit(), c));
        }
        out.push_back(pl.grid.text(g.rowNTPTotal(), 2));
        out.push_back(pl.grid.text(g.rowTotalProfit(), 2));
        return out;
    }

    // ntp.dat as the next run finds it: a product added, one removed (the
    // last, or one before others, which then move up), a price changed, one
    // inserted before others, one renamed, one with another unit, or as it
    // was.
    std::vector<NTPProductRec> changedBetweenRuns(std::vector<NTPProductRec> ntp) {
        const auto at = [&] { return static_cast<std::size_t>(pick(static_cast<int>(ntp.size()))); };
        switch (pick(8)) {
            case 5: {
                NTPProductRec inserted;
                inserted.Name = "Fiddleheads";
                inserted.Unit = "kg";
                inserted.UnitsPerHa[1] = 40.0;
                inserted.Price[1] = Money::fromUnits(8);
                ntp.insert(ntp.begin() + static_cast<std::ptrdiff_t>(ntp.empty() ? 0 : at()), inserted);
                break;
            }
            case 6:
                if (!ntp.empty()) ntp[at()].Name = "Renamed " + std::to_string(steps);
                break;
            case 7:
                if (!ntp.empty()) ntp[at()].Unit = "bushel";
                break;
            case 0: {
                NTPProductRec added;
                added.Name = "Spruce tips " + std::to_string(ntp.size() + 1);
                added.UnitsPerHa[1] = 20.0;
                added.Price[1] = Money::fromUnits(3);
                ntp.push_back(added);
                break;
            }
            case 1:
                if (!ntp.empty()) ntp.pop_back();
                break;
            case 2:
                if (!ntp.empty()) ntp.erase(ntp.begin() + pick(static_cast<int>(ntp.size())));
                break;
            case 3:
                if (!ntp.empty())
                    ntp[static_cast<std::size_t>(pick(static_cast<int>(ntp.size())))].Price[1] += Money::fromUnits(7);
                break;
            default: break;
        }
        return ntp;
    }

    // The product each slot is valued as (its name and unit), "" for none.
    std::vector<std::string> valuedAs() const {
        std::vector<std::string> out;
        for (int i = 1; i <= ws.PolyCount; ++i)
            for (int k = 0; k < 3; ++k) {
                const NTPProductRec* p = slotProduct(ws.ntpSlot(i, k), ws.NTPCatalogue);
                out.push_back(p ? p->Name + "|" + p->Unit.raw() : "");
            }
        return out;
    }

    // Whether the box on opening named polygon `name` among a product's users.
    static bool namesPolygon(const std::string& box, const std::string& name) {
        for (const char* before : {" in ", ", "})
            for (const char* after : {")", ", "})
                if (box.find(before + name + after) != std::string::npos) return true;
        return false;
    }

    // The program ends (the project saved; the catalogue question answered
    // at random) and starts again with ntp.dat as it then is; the project
    // opens, the box on opening answered at random.
    void newRun() {
        const std::string path = pl.home.file("docs/Round Trip.BKF");
        ASSERT_EQ(writeOver(path, serializeProject(ws, kSavedAt)), "");
        const std::vector<std::string> before = profits();
        const std::vector<std::string> products = valuedAs();
        bool took = false;
        pl.ui.boxes.clear();
        pl.ui.decide = [this](const bkftest::Box& b) {
            if (b.title == "Save Changes") return kAnswerNo;  // saved above
            return coin() ? kAnswerYes : kAnswerNo;           // the catalogue's edits as program defaults
        };
        ASSERT_TRUE(pl.main.QueryUnload());
        const std::vector<NTPProductRec> ntp = changedBetweenRuns(ws.ref.NTPDefaults);
        ws.ref.NTPDefaults = ntp;
        ws.NTPCatalogue = ntp;
        pl.ui.boxes.clear();
        pl.ui.decide = [this, &took](const bkftest::Box& b) {
            if (b.title != kProjectProductsTitle || b.buttons == MsgButtons::Ok) return kAnswerOk;
            took = coin();
            return took ? kAnswerYes : kAnswerNo;
        };
        ASSERT_TRUE(pl.main.LoadFile(path, "Round Trip.BKF"));
        pl.ui.decide = nullptr;
        // A slot is valued as the product it was saved with, or not at all.
        const std::vector<std::string> now = valuedAs();
        ASSERT_EQ(now.size(), products.size());
        for (std::size_t k = 0; k < now.size(); ++k)
            if (!now[k].empty() && !products[k].empty()) {
                EXPECT_EQ(now[k], products[k]) << "slot " << k % 3 << " of polygon " << k / 3 + 1;
            }
        const std::vector<std::string> after = profits();
        std::string box;
        for (const auto& b : pl.ui.boxes)
            if (b.title == kProjectProductsTitle) box += b.text;
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k + 2 < after.size(); ++k) {
            if (after[k] == before[k]) continue;
            // Taken, only a product kept missing before counts again.
            if (took) {
                EXPECT_EQ(before[k], "missing")
                    << "the project's entries taken, yet " << before[k] << " became " << after[k];
            }
            const int i = static_cast<int>(k / 2) + 1;
            EXPECT_TRUE(namesPolygon(box, utf8FromCp1252(poly(i).Name.trimmed())))
                << "polygon " << i << ": " << before[k] << " became " << after[k] << ", unnamed in: " << box;
        }
        if (after.back() != before.back()) {
            EXPECT_FALSE(box.empty()) << "the TOTAL changed unnamed";
        }
    }

    void randomStep() {
        using Action = void (Session::*)();
        static const Action kActions[] = {
            &Session::timberLand,     &Session::timberLand,   &Session::timberLand,    &Session::harvestCosts,
            &Session::harvestCosts,   &Session::nonTimber,    &Session::nonTimber,     &Session::silviculture,
            &Session::silviculture,   &Session::harvestYears, &Session::deleteLand,    &Session::duplicateLand,
            &Session::includeExclude, &Session::partialCut,   &Session::randomAddLand, &Session::newRun,
        };
        (this->*kActions[pick(static_cast<int>(std::size(kActions)))])();
    }

    // ---------------------------------------------------------------- checks

    // The grid's texts, every column but the row codes (a species row keeps
    // its code once used until the grid is laid out again).
    std::vector<std::string> gridTexts() const {
        std::vector<std::string> out;
        for (int r = 0; r < pl.grid.rows(); ++r)
            for (int c = 1; c < pl.grid.cols(); ++c) out.push_back(pl.grid.text(r, c));
        return out;
    }

    // The figures the non-timber and harvesting-cost forms show for each
    // polygon, against the grid's. Opening the forms changes nothing.
    void formsAgreeWithTheGrid() {
        const std::string before = serializeProject(ws, kSavedAt);
        for (int i = 1; i <= ws.PolyCount; ++i) {
            ws.CurPolyIndex = static_cast<int16_t>(i);
            for (int s = 0; s < 3; ++s) ws.CurPolyNTP[static_cast<std::size_t>(s)] = ws.ntpSlot(i, s);
            NtfpFormModel m(ws);
            m.load();
            const std::string grid = pl.cell(pl.main.grid.rowNTPTotal(), i + 2);
            EXPECT_EQ(m.field(NtfpFormModel::NetTotDol3).text, grid) << "the products of polygon " << i;
        }
        EXPECT_EQ(firstDifference(serializeProject(ws, kSavedAt), before), "") << "opening the forms";
    }

    // Save, open the save, save again.
    void saveAndReopen(const std::string& step) {
        SCOPED_TRACE(step);
        const std::vector<std::string> shown = gridTexts();
        const std::string image = serializeProject(ws, kSavedAt);
        const std::string path = pl.home.file("docs/Round Trip.BKF");
        ASSERT_EQ(writeOver(path, image), "");
        pl.ui.boxes.clear();
        // Products kept missing are offered again: kept so again.
        pl.ui.decide = [](const bkftest::Box& b) {
            return b.buttons == MsgButtons::YesNo ? (b.title == kProjectProductsTitle ? kAnswerNo : kAnswerYes)
                                                  : kAnswerOk;
        };
        const bool opened = pl.main.LoadFile(path, "Round Trip.BKF");
        pl.ui.decide = nullptr;
        std::string told;
        for (const auto& b : pl.ui.boxes) told += b.text + "\n";
        ASSERT_TRUE(opened) << told;
        EXPECT_EQ(firstDifference(serializeProject(ws, kSavedAt), image), "") << "the second save";
        EXPECT_EQ(gridTexts(), shown) << "the grid after reopening";
        formsAgreeWithTheGrid();
        pl.ui.boxes.clear();
    }

    void run(int count) {
        for (int k = 0; k < count && !::testing::Test::HasFatalFailure(); ++k) {
            randomStep();
            ++steps;
            saveAndReopen("step " + std::to_string(steps));
        }
        if (std::getenv("ROUNDTRIP_REFUSALS"))
            for (const auto& r : refusals) std::printf("refused: %s\n", r.c_str());
    }

    // Start-up over a project with its location: the town Ashcombe.
    void chooseLocation() {
        pl.ui.forms[FormId::Location] = [this] {
            LocationFields f = loadLocationForm(ws);
            for (int r = 1; r <= ws.ref.PlaceCount(); ++r)
                if (ws.ref.PlaceTable[static_cast<std::size_t>(r)].Name.trimmed() == "Ashcombe")
                    chooseTown(ws, f, r, 872.0f, 844.0f);
            f.name = "Pat Forester";
            f.date = "May 15, 2007";
            EXPECT_TRUE(locationDone(ws, f));
        };
        pl.main.ProjectInfoCmd();
    }
};

}  // namespace

TEST(RoundTrip, RandomStepsOverTheSample) {
    Session s(20070515u);
    s.saveAndReopen("as shipped");
    s.run(200);
}

TEST(RoundTrip, RandomStepsOverAWoodlotOfEveryLandTypeInBothUnits) {
    Session s(424242u, false);
    s.chooseLocation();
    for (int unit = 0; unit < 2; ++unit)
        for (int t = 1; t <= 4; ++t) {
            s.addLand(static_cast<LandKind>(t), unit, unit == 0 ? "12.5" : "30");
            s.saveAndReopen("land type " + std::to_string(t) + ", unit " + std::to_string(unit));
        }
    ASSERT_EQ(s.ws.PolyCount, 8);
    s.run(200);
}

// ---------------------------------------------------------------- routes

namespace {

int polygonNamed(const Workspace& ws, const std::string& name) {
    for (int i = 1; i <= ws.PolyCount; ++i)
        if (ws.Polygons[static_cast<std::size_t>(i)].Name.trimmed() == name) return i;
    return 0;
}

int yieldItem(const SilviModel& m, int c, const std::string& text) {
    const auto& items = m.view().yieldItems[static_cast<std::size_t>(c)];
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].text == text) return static_cast<int>(k);
    return -1;
}

}  // namespace

TEST(RoundTrip, ASilvicultureCaseTurnedCustomKeepsTheIncrementItsBoxShows) {
    Session s(1);
    SilviModel m(s.ws);
    m.load();
    m.chooseYield(0, yieldItem(m, 0, "North Slope"));
    ASSERT_NE(s.ws.SilviInfo.MAI[0], std::round(s.ws.SilviInfo.MAI[0] * 10000) / 10000);  // the curve's, every digit
    const std::string shown = m.view().nat[3].text;
    m.chooseYield(0, yieldItem(m, 0, "Custom"));
    EXPECT_EQ(m.view().nat[3].text, shown);  // the MAI stays as shown
    EXPECT_EQ(formatNumber(s.ws.SilviInfo.MAI[0], "0.00##"), shown);
    s.saveAndReopen("base case Custom");

    // Deleting the case's polygon turns the case Custom the same way.
    Session d(2);
    SilviModel n(d.ws);
    n.load();
    n.chooseYield(0, yieldItem(n, 0, "North Slope"));
    d.saveAndReopen("base case on North Slope");
    d.select(polygonNamed(d.ws, "North Slope"));
    d.pl.main.DeleteLand();
    EXPECT_EQ(d.ws.SilviInfo.PolyIndex[0], -1);
    d.saveAndReopen("North Slope deleted");
}

TEST(RoundTrip, ASmallCruisedPolygonsEstimateAboveItsBoundIsRefusedAtTheForm) {
    Session s(3);
    const int i = polygonNamed(s.ws, "Cruise Block");
    ASSERT_GT(i, 0);
    const std::string before = serializeProject(s.ws, kSavedAt);
    s.select(i);
    std::string tip;
    s.timberLandWith([&](PolygonFormModel& m) {
        m.areaChanged("0.1");  // 360 m3 / 0.1 ha / 30 years = 120
        EXPECT_EQ(m.mai.text, "[120.00]");
    });
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_NE(s.refusals[0].find("The estimated MAI must lie between 0 and 100 m\u00b3/ha/yr"), std::string::npos)
        << s.refusals[0];
    EXPECT_EQ(firstDifference(serializeProject(s.ws, kSavedAt), before), "");
    // An area that keeps the estimate within it is taken: 360 / 0.12 / 30 = 100.
    s.timberLandWith([&](PolygonFormModel& m) { m.areaChanged("0.12"); });
    EXPECT_EQ(s.refusals.size(), 1u);
    EXPECT_FLOAT_EQ(s.poly(i).AreaHa, 0.12f);
    s.saveAndReopen("0.12 ha");
}

// An estimate of exactly 1 is stored as an estimate, never as the mark of
// an increment that is unknown, and opens again as 1.
TEST(RoundTrip, ACruisedEstimateOfOneIsNoUnknownIncrement) {
    Session s(9);
    const int i = polygonNamed(s.ws, "Cruise Block");
    ASSERT_GT(i, 0);
    const auto ii = static_cast<std::size_t>(i);
    EXPECT_EQ(s.ws.PolyCruise[ii].MAI, -4.0);  // 360 m3 / 3 ha / 30 years, as shipped
    s.select(i);
    s.pl.ui.forms[FormId::Polygon] = [&] {
        s.polygonForm([&](PolygonFormModel& m) {
            m.areaChanged("12");  // 360 / 12 / 30 = 1
            EXPECT_EQ(m.mai.text, "[1.00]");
        });
    };
    s.pl.main.TimberLand();
    ASSERT_TRUE(s.refusals.empty()) << s.refusals[0];
    for (const char* step : {"estimate 1", "estimate 1 reopened"}) {
        SCOPED_TRACE(step);
        const double held = s.ws.PolyCruise[ii].MAI;
        EXPECT_NE(held, kMaiUnknown);
        EXPECT_LT(held, 0.0);  // an estimate, held negated
        EXPECT_EQ(formatNumber(-held, "0.00"), "1.00");
        EXPECT_EQ(s.ws.PolyCurve[ii].CulmMAI, 1.0f);
        s.saveAndReopen(step);
    }
    // The form opened again shows the estimate, and Done with no change
    // keeps every byte.
    const std::string kept = serializeProject(s.ws, kSavedAt);
    s.select(i);
    s.pl.ui.forms[FormId::Polygon] = [&] {
        s.polygonForm([&](PolygonFormModel& m) { EXPECT_EQ(m.mai.text, "[1.00]"); });
    };
    s.pl.main.TimberLand();
    EXPECT_EQ(firstDifference(serializeProject(s.ws, kSavedAt), kept), "");
}

TEST(RoundTrip, AnAgeThatLeavesTheHarvestYearsBeyondTheirBoundIsRefused) {
    Session s(4);
    s.pl.ui.inputs = {"32000"};  // the oldest polygon is 85 years: up to 32,682
    s.pl.main.HarvestYearCmd();
    ASSERT_EQ(s.ws.HarvestYears, 32000);
    s.saveAndReopen("32,000 years");
    const int i = polygonNamed(s.ws, "Creek Bottom");
    s.select(i);
    s.timberLandWith([&](PolygonFormModel& m) { s.typeAge(m, LandKind::Unmanaged, "1000"); });
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_NE(s.refusals[0].find("With this age, the project's 32,000 years till harvest are too many: The years till "
                                 "harvest must lie between 0 and 31,767 years."),
              std::string::npos)
        << s.refusals[0];
    // An age within what the years leave is taken.
    s.timberLandWith([&](PolygonFormModel& m) { s.typeAge(m, LandKind::Unmanaged, "700"); });
    EXPECT_EQ(s.poly(i).MORVAge, 700);
    s.saveAndReopen("age 700");
}

TEST(RoundTrip, ANewCatalogueProductOpensWithAnotherCatalogueAndCountsAsMissing) {
    Session s(5);
    const int i = polygonNamed(s.ws, "North Slope");
    s.select(i);
    s.nonTimberWith([&](NtfpFormModel& m) {
        ProductFormTexts t = initialProductTexts();
        t.name = "Birch syrup";
        t.unit = "litre";
        t.volHa = {"0", "100", "0"};
        t.cycle = {"0", "1", "0"};
        t.dol = {"0", "5", "0"};
        NTPProductRec rec;
        FormToProduct(t, rec);
        ASSERT_EQ(storeProduct(s.ws, -1, rec), static_cast<int>(s.programCatalogue.size()) + 1);
        m.FillProductList();
        m.switchSlot(1);
        ASSERT_EQ(posOf(m.products().items, "Birch syrup"), static_cast<int>(s.programCatalogue.size()) + 1)
            << m.products().items.back().first;
        m.chooseProduct(posOf(m.products().items, "Birch syrup"));
        m.areaDoubleClick();
        m.chooseLevel(NtpList::Price, posOf(m.list(NtpList::Price).items, "Moderate"));
        m.chooseLevel(NtpList::Units, posOf(m.list(NtpList::Units).items, "Moderate"));
    });
    // 100 litres a hectare at $5 on North Slope's 10 ha.
    EXPECT_EQ(s.ws.ntpSlot(i, 1).NetTotal.asDouble(), 5000.0);
    s.saveAndReopen("Birch syrup");

    const std::string profit = s.pl.cell(s.pl.main.grid.rowNTPTotal(), i + 2);

    // Started again with the program's own catalogue, which lacks it: the
    // project opens, a box names the product. Kept missing, the slot keeps
    // its product and figures and the profits worked without it read
    // missing.
    const std::string path = s.pl.home.file("docs/Birch.BKF");
    const std::string saved = serializeProject(s.ws, kSavedAt);
    ASSERT_EQ(writeOver(path, saved), "");
    s.ws.NTPCatalogue = s.programCatalogue;
    s.pl.ui.boxes.clear();
    s.pl.ui.answers = {kAnswerNo};
    ASSERT_TRUE(s.pl.main.LoadFile(path, "Birch.BKF"));
    ASSERT_EQ(s.pl.ui.boxes.size(), 1u);
    EXPECT_NE(s.pl.ui.boxes[0].text.find("Product 11 \"Birch syrup\" (used in North Slope) is not in the program's "
                                         "catalogue."),
              std::string::npos)
        << s.pl.ui.boxes[0].text;
    EXPECT_EQ(s.ws.ntpSlot(i, 1).Product, static_cast<int>(s.programCatalogue.size()) + 1);
    EXPECT_EQ(s.ws.ntpSlot(i, 1).NetTotal.asDouble(), 5000.0);
    EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowNTPTotal(), i + 2), "missing");
    EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowTotalProfit(), 2), "missing");
    s.saveAndReopen("Birch syrup, another catalogue");
    // Its form shows it missing, and Done with no change keeps it.
    const std::string kept = serializeProject(s.ws, kSavedAt);
    s.select(i);
    s.nonTimberWith([&](NtfpFormModel& m) {
        EXPECT_EQ(m.tabCaption(1), "2) Missing product 11");
        m.switchSlot(1);
        EXPECT_EQ(m.field(NtfpFormModel::Info).text, missingProductText(11));
        m.switchSlot(0);
    });
    EXPECT_EQ(firstDifference(serializeProject(s.ws, kSavedAt), kept), "");

    // Its entry taken from the project, it counts as it was saved.
    ASSERT_EQ(writeOver(path, saved), "");
    s.ws.NTPCatalogue = s.programCatalogue;
    s.pl.ui.answers = {kAnswerYes};
    ASSERT_TRUE(s.pl.main.LoadFile(path, "Birch.BKF"));
    EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowNTPTotal(), i + 2), profit);
    EXPECT_EQ(s.ws.NTPCount(), static_cast<int>(s.programCatalogue.size()) + 1);
    s.saveAndReopen("Birch syrup taken from the project");

    // A zone reclassified in fiz.dat between two starts opens as well.
    const int z = s.ws.CurProject.FIZIndex + 1;
    ASSERT_GT(z, 0);
    auto& cls = s.ws.ref.FIZTable[static_cast<std::size_t>(z)].CoastInterior;
    cls.assign(appkit::cp1252FromFile(cls.raw() == "I" ? "C" : "I"));
    s.saveAndReopen("zone reclassified");
}

namespace {

bool holds(const std::vector<NTPProductRec>& catalogue, const NTPProductRec& typed) {
    return std::any_of(catalogue.begin(), catalogue.end(), [&](const NTPProductRec& e) {
        return sameProduct(e, typed) && productChanges(e, typed).empty();
    });
}

}  // namespace

// Products typed in the catalogue (an edit and a new product no slot uses,
// an edit of one a slot uses), the project saved, the program closed; then
// a second program catalogue (its first product removed so that the others
// move up, one inserted, one renamed, one with another unit) between save
// and open. On each answer of each box: no slot is valued as another
// product (taken, each is valued as saved); saved and opened again, every
// product the user typed is in the project file or ntp.dat, or a box named
// it.
TEST(RoundTrip, ASecondProgramCatalogueBetweenSaveAndOpenLosesNoProductTheUserTyped) {
    for (const int atClose : {kAnswerYes, kAnswerNo})
        for (const int atOpen : {kAnswerYes, kAnswerNo}) {
            SCOPED_TRACE("Save Products " + std::to_string(atClose) + ", Products of this project " +
                         std::to_string(atOpen));
            Session s(8);
            std::vector<NTPProductRec>& cat = s.ws.NTPCatalogue;
            const auto honey = std::find_if(cat.begin(), cat.end(), [](const auto& p) { return p.Name == "Honey"; });
            ASSERT_NE(honey, cat.end());
            honey->Price[1] = Money::fromUnits(19);
            const int north = polygonNamed(s.ws, "North Slope");
            const int used = s.ws.ntpSlot(north, 0).Product;
            ASSERT_EQ(used, 1);
            cat[0].Price[1] = Money::fromUnits(40);
            NTPProductRec tips;
            tips.Name = "Spruce tips";
            tips.Unit = "kg";
            tips.UnitsPerHa[1] = 20.0;
            tips.Price[1] = Money::fromUnits(3);
            cat.push_back(tips);
            const std::vector<NTPProductRec> typed = {*honey, cat[0], tips};
            s.pl.main.RebuildGrid();
            const std::vector<std::string> before = s.profits(), products = s.valuedAs();

            std::string told;  // every box's text
            auto answer = [&](int products) {
                s.pl.ui.decide = [&told, products, atClose](const bkftest::Box& b) -> int {
                    told += b.text + "\n";
                    if (b.title == "Save Changes") return kAnswerNo;  // saved by the test
                    if (b.title == kCatalogueEditsTitle) return atClose;
                    if (b.title == kProjectProductsTitle && b.buttons == MsgButtons::YesNo) return products;
                    return kAnswerOk;
                };
            };
            const std::string path = s.pl.home.file("docs/Typed.BKF");
            ASSERT_EQ(writeOver(path, serializeProject(s.ws, kSavedAt)), "");
            answer(atOpen);
            ASSERT_TRUE(s.pl.main.QueryUnload());
            const std::string ntpFile = s.pl.home.file("data/ntp.dat");
            ASSERT_EQ(fs::exists(ntpFile), atClose == kAnswerYes);

            // The program starts again on another catalogue.
            std::vector<NTPProductRec> second = s.ws.ref.NTPDefaults;
            ASSERT_GE(second.size(), 10u);
            second.erase(second.begin());
            NTPProductRec fiddleheads;
            fiddleheads.Name = "Fiddleheads";
            fiddleheads.Unit = "kg";
            fiddleheads.UnitsPerHa[1] = 40.0;
            fiddleheads.Price[1] = Money::fromUnits(8);
            second.insert(second.begin() + 3, fiddleheads);
            second[5].Name = second[5].Name + " (wild)";
            second[6].Unit = "bushel";
            s.ws.ref.NTPDefaults = second;
            s.ws.NTPCatalogue = second;
            fs::create_directories(s.pl.home.file("data"));
            ASSERT_EQ(writeOver(ntpFile, serializeNTPCatalogue(second)), "");
            ASSERT_TRUE(s.pl.main.LoadFile(path, "Typed.BKF"));
            const std::vector<std::string> now = s.valuedAs();
            for (std::size_t k = 0; k < now.size(); ++k) {
                if (products[k].empty()) continue;
                if (atOpen == kAnswerYes || !now[k].empty()) {
                    EXPECT_EQ(now[k], products[k]) << "slot " << k % 3 << " of polygon " << k / 3 + 1;
                }
            }
            if (atOpen == kAnswerYes) {
                EXPECT_EQ(s.profits(), before);
            }
            EXPECT_NE(told.find("Product 1 (used in North Slope) is \"Pine mushrooms\" (kg) in the project file but "
                                "\"Chanterelles\" (kg) in the program's catalogue."),
                      std::string::npos)
                << told;

            // Saved, closed and opened again on the same catalogue.
            ASSERT_EQ(writeOver(path, serializeProject(s.ws, kSavedAt)), "");
            answer(kAnswerNo);
            ASSERT_TRUE(s.pl.main.QueryUnload());
            CollectingSink sink;
            const std::vector<NTPProductRec> program = parseNTPCatalogue(bkftest::readFile(ntpFile), sink);
            s.ws.ref.NTPDefaults = program;
            s.ws.NTPCatalogue = program;
            ASSERT_TRUE(s.pl.main.LoadFile(path, "Typed.BKF"));
            Workspace file;
            const LoadOutcome reread = loadProjectFile(file, path, 872, 844);
            ASSERT_TRUE(reread.ok);
            for (const NTPProductRec& p : typed) {
                SCOPED_TRACE(p.Name);
                EXPECT_TRUE(holds(reread.savedCatalogue, p) || holds(program, p) ||
                            told.find("\"" + p.Name + "\"") != std::string::npos ||
                            told.find(p.Name + " (") != std::string::npos)
                    << told;
            }
            // The slot kept missing is still named, and still counts nothing.
            if (atOpen == kAnswerNo) {
                EXPECT_TRUE(s.ws.ntpSlot(north, 0).ProductForeign);
                EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowNTPTotal(), north + 2), "missing");
            }
        }
}

// ---------------------------------------------------------------- three catalogues

namespace {

// A product of 100 units a hectare at $5 (its Moderate levels), yearly.
NTPProductRec moderateProduct(const std::string& name, const std::string& unit) {
    ProductFormTexts t = initialProductTexts();
    t.name = name;
    t.unit = unit;
    t.volHa = {"0", "100", "0"};
    t.cycle = {"0", "1", "0"};
    t.dol = {"0", "5", "0"};
    NTPProductRec rec;
    FormToProduct(t, rec);
    return rec;
}

std::string entryText(const NTPProductRec& p) { return serializeNTPCatalogue({p}); }

bool veryProduct(const NTPProductRec& a, const NTPProductRec& b) {
    return sameProduct(a, b) && productChanges(a, b).empty();
}

// A project on three machines: the author's (the sample catalogue and
// "Birch syrup", which North Slope grows), one without Birch syrup, and one
// with "Fiddleheads" first, so that every product there is one number on.
struct ThreeCatalogues {
    Session s{12};
    Workspace& ws = s.ws;
    std::vector<NTPProductRec> author, without, renumbered;
    int north = 0, birch = -1;               // North Slope and its Birch syrup slot
    std::vector<std::string> authorEntries;  // each slot's product with every figure, "" for none
    std::vector<std::string> authorProfits;
    const std::string project = s.pl.home.file("docs/Project.BKF");
    const std::string ntpFile = s.pl.home.file("data/ntp.dat");
    std::string told;  // the texts of the boxes since the last start

    ThreeCatalogues() {
        without = s.programCatalogue;
        author = without;
        author.push_back(moderateProduct("Birch syrup", "litre"));
        renumbered = author;
        renumbered.insert(renumbered.begin(), moderateProduct("Fiddleheads", "kg"));
        start(author);
        north = polygonNamed(ws, "North Slope");
        for (int k = 2; k >= 0; --k)
            if (ws.ntpSlot(north, k).Product == 0) birch = k;
        choose(north, birch, "Birch syrup");
        authorEntries = entries();
        authorProfits = s.profits();
        EXPECT_TRUE(writeOver(project, serializeProject(ws, kSavedAt)).empty());
    }

    // The program started on a machine whose ntp.dat is `ntp`.
    void start(const std::vector<NTPProductRec>& ntp) {
        ws.ref.NTPDefaults = ntp;
        ws.NTPCatalogue = ntp;
        fs::create_directories(s.pl.home.file("data"));
        EXPECT_EQ(writeOver(ntpFile, serializeNTPCatalogue(ntp)), "");
        told.clear();
    }

    // Opens the project, the "Products of this project" box answered.
    void open(int answer) {
        s.pl.ui.boxes.clear();
        s.pl.ui.decide = [this, answer](const bkftest::Box& b) -> int {
            told += b.text + "\n";
            return b.title == kProjectProductsTitle && b.buttons == MsgButtons::YesNo ? answer : kAnswerOk;
        };
        ASSERT_TRUE(s.pl.main.LoadFile(project, "Project.BKF"));
        s.pl.ui.decide = nullptr;
    }

    // The program closed (the project saved first), "Save Products" answered.
    void close(int answer) {
        ASSERT_EQ(writeOver(project, serializeProject(ws, kSavedAt)), "");
        s.pl.ui.decide = [this, answer](const bkftest::Box& b) -> int {
            told += b.text + "\n";
            if (b.title == "Save Changes") return kAnswerNo;  // saved above
            return b.title == kCatalogueEditsTitle ? answer : kAnswerOk;
        };
        ASSERT_TRUE(s.pl.main.QueryUnload());
        s.pl.ui.decide = nullptr;
    }

    // A product chosen for a slot in the products form (Moderate levels,
    // the polygon's area); "" takes the slot's product away.
    void choose(int polygon, int slot, const std::string& product) {
        s.select(polygon);
        s.nonTimberWith([&](NtfpFormModel& m) {
            m.switchSlot(slot);
            if (product.empty()) {
                m.chooseProduct(0);
                return;
            }
            const int at = posOf(m.products().items, product);
            ASSERT_GT(at, 0) << product;
            m.chooseProduct(at);
            m.areaDoubleClick();
            m.chooseLevel(NtpList::Price, posOf(m.list(NtpList::Price).items, "Moderate"));
            m.chooseLevel(NtpList::Units, posOf(m.list(NtpList::Units).items, "Moderate"));
        });
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (int i = 1; i <= ws.PolyCount; ++i)
            for (int k = 0; k < 3; ++k) {
                const NTPProductRec* p = slotProduct(ws.ntpSlot(i, k), ws.NTPCatalogue);
                out.push_back(p ? entryText(*p) : "");
            }
        return out;
    }
    std::string polygonName(std::size_t slotIndex) const {
        return utf8FromCp1252(ws.Polygons[slotIndex / 3 + 1].Name.trimmed());
    }
};

std::string nameOf(const std::string& entry) {
    if (entry.empty()) return "";
    CollectingSink sink;
    const std::vector<NTPProductRec> one = parseNTPCatalogue(entry, sink);
    return one.size() == 1 ? one[0].Name + "|" + one[0].Unit.raw() : "?";
}

// Every slot the box left valued is valued as the product `expected` names
// for it (under Yes with every figure, under No the same product, at the
// program's figures); one read missing is named by the box; none is
// valued as another product.
void expectValuedAsSavedOrNamed(const ThreeCatalogues& t, const std::vector<std::string>& expected, int answer) {
    const std::vector<std::string> now = t.entries();
    ASSERT_EQ(now.size(), expected.size());
    for (std::size_t k = 0; k < now.size(); ++k) {
        SCOPED_TRACE("slot " + std::to_string(k % 3) + " of " + t.polygonName(k));
        if (expected[k].empty()) {
            EXPECT_EQ(now[k], "");
        } else if (now[k].empty()) {
            EXPECT_TRUE(Session::namesPolygon(t.told, t.polygonName(k))) << t.told;
        } else if (answer == kAnswerYes) {
            EXPECT_EQ(now[k], expected[k]) << nameOf(now[k]) << " for " << nameOf(expected[k]);
        } else {
            EXPECT_EQ(nameOf(now[k]), nameOf(expected[k]));
        }
    }
}

// In the products form: Spruce tips made in the catalogue editor and given
// to a free slot; the product of another polygon's slot given to a second
// free slot, then edited in the catalogue (its Moderate value $7 up), then
// taken away from the first slot.
void workOnTheProject(ThreeCatalogues& t) {
    Workspace& ws = t.ws;
    std::vector<std::pair<int, int>> valued, free;
    for (int i = 1; i <= ws.PolyCount; ++i)
        for (int k = 0; k < 3; ++k) {
            if (i == t.north) continue;
            const PolyNTPRec& slot = ws.ntpSlot(i, k);
            if (slot.Product == 0) free.emplace_back(i, k);
            if (slotProduct(slot, ws.NTPCatalogue)) valued.emplace_back(i, k);
        }
    ASSERT_GE(free.size(), 2u);
    ASSERT_FALSE(valued.empty());
    storeProduct(ws, -1, moderateProduct("Spruce tips", "kg"));
    t.choose(free[0].first, free[0].second, "Spruce tips");
    const int edited = ws.ntpSlot(valued[0].first, valued[0].second).Product;
    NTPProductRec rec = ws.NTPCatalogue[static_cast<std::size_t>(edited - 1)];
    t.choose(free[1].first, free[1].second, rec.Name);
    ASSERT_EQ(ws.ntpSlot(free[1].first, free[1].second).Product, edited);
    rec.Price[1] += Money::fromUnits(7);
    storeProduct(ws, edited, rec);
    t.choose(valued[0].first, valued[0].second, "");
    t.s.pl.main.RebuildGrid();
}

// The saved file: the session's catalogue whole at its numbers, then only
// the project's entries of the slots read missing, each once, no product
// twice that the session held once; each slot names the entry it was
// valued as, or the project's entry of its product, or a number past the
// catalogue; each polygon's stored sum is its whole.
void expectTheFileKeepsWhatTheBoxesSaid(const ThreeCatalogues& t, const Workspace& session) {
    Workspace file;
    const LoadOutcome read = loadProjectFile(file, t.project, 872, 844);
    ASSERT_TRUE(read.ok) << read.error;
    const std::vector<NTPProductRec>& cat = read.savedCatalogue;
    const std::size_t n = session.NTPCatalogue.size();
    ASSERT_GE(cat.size(), n);
    for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(entryText(cat[k]), entryText(session.NTPCatalogue[k])) << k + 1;
    const std::vector<NTPProductRec>& held = session.NTPProjectCopy;
    auto heldEntry = [&](const PolyNTPRec& slot) -> const NTPProductRec* {
        return slot.ProductForeign && slot.Product >= 1 && slot.Product <= static_cast<int>(held.size())
                   ? &held[static_cast<std::size_t>(slot.Product - 1)]
                   : nullptr;
    };
    for (std::size_t a = 0; a < cat.size(); ++a) {
        if (a >= n) {
            EXPECT_TRUE(std::any_of(session.PolyNTP.begin(), session.PolyNTP.end(),
                                    [&](const PolyNTPRec& slot) {
                                        const NTPProductRec* h = heldEntry(slot);
                                        return h && veryProduct(*h, cat[a]);
                                    }))
                << cat[a].Name << " is no product of a slot read missing";
        }
        for (std::size_t b = std::max(a + 1, n); b < cat.size(); ++b)
            EXPECT_FALSE(veryProduct(cat[a], cat[b])) << cat[a].Name << " at " << a + 1 << " and " << b + 1;
    }
    for (int i = 1; i <= session.PolyCount; ++i) {
        Money whole;
        for (int k = 0; k < 3; ++k) {
            const PolyNTPRec& was = session.ntpSlot(i, k);
            const int p = file.ntpSlot(i, k).Product;
            whole += p > 0 ? file.ntpSlot(i, k).NetTotal : Money();
            if (was.Product <= 0) continue;
            SCOPED_TRACE("polygon " + std::to_string(i) + " slot " + std::to_string(k));
            const NTPProductRec* valued = slotProduct(was, session.NTPCatalogue);
            const NTPProductRec* h = heldEntry(was);
            const NTPProductRec* named = p >= 1 && p <= static_cast<int>(cat.size())
                                             ? &cat[static_cast<std::size_t>(p - 1)]
                                             : nullptr;
            if (valued || h) {
                ASSERT_NE(named, nullptr);
                EXPECT_EQ(entryText(*named), entryText(valued ? *valued : *h));
            } else {
                EXPECT_EQ(named, nullptr) << p;
            }
        }
        // The sum stored is the polygon's whole, a missing product's net
        // with it.
        EXPECT_EQ(file.ntpSlot(i, 0).SumNetTotal, whole) << "polygon " << i;
    }
}

// Opened on the author's machine and answered No: every slot the session
// left alone is valued as the author valued it, and North Slope shows the
// author's figures.
void expectTheAuthorsFigures(const ThreeCatalogues& t, const Workspace& session) {
    const std::vector<std::string> now = t.entries();
    for (std::size_t k = 0; k < now.size(); ++k) {
        const PolyNTPRec& was = session.PolyNTP[k + 3];
        const NTPProductRec* p = slotProduct(was, session.NTPCatalogue);
        const bool leftAlone = was.ProductForeign || (p && nameOf(entryText(*p)) == nameOf(t.authorEntries[k]));
        if (leftAlone) {
            EXPECT_EQ(now[k], t.authorEntries[k]) << "slot " << k % 3 << " of " << t.polygonName(k);
        }
    }
    const std::vector<std::string> profits = t.s.profits();
    const auto c = static_cast<std::size_t>(2 * (t.north - 1));
    EXPECT_EQ(profits[c], t.authorProfits[c]);
    EXPECT_EQ(profits[c + 1], t.authorProfits[c + 1]);
}

}  // namespace

// A woodlot owner takes a project between three machines: on each, with
// each answer of the box on opening, a product is made (and given to a
// slot), a product a slot uses is edited and a slot's product taken away;
// the project is saved and the program closed with each answer of "Save
// Products"; the file is opened again on every machine with each answer.
// The file holds the session's catalogue whole at its numbers, after it
// only the project's entries of the slots read missing, each once; no slot
// is ever valued as another product than the one it was saved with; a
// slot read missing is named by a box; opened again where it was saved the
// grid is what it was; and on the author's machine, answered No, every
// slot the session left alone is valued with the author's figures again.
TEST(RoundTrip, AProjectMovedBetweenThreeCataloguesKeepsWhatTheBoxesSaid) {
    for (const bool renumberedMachine : {false, true})
        for (const int atOpen : {kAnswerNo, kAnswerYes})
            for (const int atClose : {kAnswerNo, kAnswerYes}) {
                SCOPED_TRACE(std::string(renumberedMachine ? "renumbered" : "without Birch syrup") + ", open " +
                             std::to_string(atOpen) + ", close " + std::to_string(atClose));
                ThreeCatalogues t;
                ASSERT_GE(t.birch, 0);
                // Birch syrup's 100 litres a hectare at $5 on all of North Slope.
                const PolyNTPRec& birch = t.ws.ntpSlot(t.north, t.birch);
                ASSERT_EQ(birch.Area, t.ws.Polygons[static_cast<std::size_t>(t.north)].AreaHa);
                ASSERT_EQ(birch.NetTotal, Money::fromDouble(500.0 * static_cast<double>(birch.Area))) << birch.Product;
                const std::vector<NTPProductRec>& machine = renumberedMachine ? t.renumbered : t.without;
                t.start(machine);
                t.open(atOpen);
                if (::testing::Test::HasFatalFailure()) return;
                expectValuedAsSavedOrNamed(t, t.authorEntries, atOpen);
                workOnTheProject(t);
                const std::vector<std::string> session = t.entries(), profits = t.s.profits();
                const std::vector<NTPProductRec> catalogue = t.ws.NTPCatalogue;
                const Workspace before = t.ws;
                t.close(atClose);
                expectTheFileKeepsWhatTheBoxesSaid(t, before);
                EXPECT_NE(t.told.find("Spruce tips (new)"), std::string::npos) << t.told;

                // Opened again on every machine, with each answer.
                const std::vector<NTPProductRec> after = atClose == kAnswerYes ? catalogue : machine;
                const std::vector<NTPProductRec> other = renumberedMachine ? t.without : t.renumbered;
                const std::vector<NTPProductRec>& authors = t.author;
                for (const std::vector<NTPProductRec>* where : {&after, &authors, &other})
                    for (const int answer : {kAnswerNo, kAnswerYes}) {
                        SCOPED_TRACE(std::string(where == &after     ? "the same machine"
                                                 : where == &authors ? "the author's"
                                                                     : "the other") +
                                     ", answered " + std::to_string(answer));
                        t.start(*where);
                        t.open(answer);
                        if (::testing::Test::HasFatalFailure()) return;
                        std::vector<std::string> expected = session;
                        for (std::size_t k = 0; k < expected.size(); ++k)
                            if (expected[k].empty() && before.PolyNTP[k + 3].Product != 0)
                                expected[k] = t.authorEntries[k];  // read missing: the product it was saved with
                        expectValuedAsSavedOrNamed(t, expected, answer);
                        if (where == &after && atClose == kAnswerYes && answer == kAnswerNo) {
                            EXPECT_EQ(t.s.profits(), profits);
                        }
                        if (where == &authors && answer == kAnswerNo) expectTheAuthorsFigures(t, before);
                    }
            }
}

// A slot whose product was missing when the project was saved (the file
// holds no entry for it), opened where the program holds a product of that
// number and saved again, still names no product of the file: opened
// again, on either answer, it is never valued as the program's product.
TEST(RoundTrip, AProductMissingWhenSavedIsNeverValuedAsTheProgramsAfterASecondSave) {
    for (const int answer : {kAnswerNo, kAnswerYes}) {
        SCOPED_TRACE("answered " + std::to_string(answer));
        ThreeCatalogues t;
        ASSERT_GE(t.birch, 0);
        Workspace without = t.ws;  // saved where the catalogue lacked Birch syrup
        without.NTPCatalogue = t.without;
        ASSERT_EQ(writeOver(t.project, serializeProject(without, kSavedAt)), "");
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE("opening " + std::to_string(run + 1));
            t.start(t.author);
            t.open(answer);
            if (::testing::Test::HasFatalFailure()) return;
            // Then saved past the file's catalogue, in neither.
            EXPECT_NE(t.told.find(run == 0 ? "was missing from the catalogue when the project was saved: it reads "
                                             "\"missing\", not the program's product"
                                           : "is in neither the program's catalogue nor the project file."),
                      std::string::npos)
                << t.told;
            EXPECT_EQ(slotProduct(t.ws.ntpSlot(t.north, t.birch), t.ws.NTPCatalogue), nullptr);
            EXPECT_EQ(t.s.pl.cell(t.s.pl.main.grid.rowNTPTotal(), t.north + 2), "missing");
            ASSERT_EQ(writeOver(t.project, serializeProject(t.ws, kSavedAt)), "");
        }
    }
}

// A catalogue entry no slot uses, edited and saved with the project, then
// left out of the program's catalogue at close, is offered when the project
// opens again (as the close box promises), and taken it is in the file the
// next save writes.
TEST(RoundTrip, AnUnusedProductSavedWithTheProjectIsOfferedWhenItOpens) {
    Session s(9);
    std::vector<NTPProductRec>& cat = s.ws.NTPCatalogue;
    const auto honey = std::find_if(cat.begin(), cat.end(), [](const auto& p) { return p.Name == "Honey"; });
    ASSERT_NE(honey, cat.end());
    honey->Price[1] = Money::fromUnits(19);
    NTPProductRec tips;
    tips.Name = "Spruce tips";
    cat.push_back(tips);
    const std::vector<NTPProductRec> edited = cat;
    const std::string path = s.pl.home.file("docs/Unused.BKF");
    ASSERT_EQ(writeOver(path, serializeProject(s.ws, kSavedAt)), "");
    s.pl.ui.boxes.clear();
    s.pl.ui.answers = {kAnswerNo, kAnswerNo};  // Save Changes (saved above), Save Products
    ASSERT_TRUE(s.pl.main.QueryUnload());
    ASSERT_EQ(s.pl.ui.boxes.size(), 2u);
    EXPECT_NE(s.pl.ui.boxes[1].text.find("offers them when it is opened"), std::string::npos);
    s.pl.ui.boxes.clear();
    s.pl.ui.answers = {kAnswerYes};
    ASSERT_TRUE(s.pl.main.LoadFile(path, "Unused.BKF"));
    ASSERT_EQ(s.pl.ui.boxes.size(), 1u);
    const std::string& box = s.pl.ui.boxes[0].text;
    EXPECT_NE(box.find("\"Honey\" (used in no polygon): the Medium value ($ / unit): $19.00 in the project, $11.00 "
                       "in the program's catalogue."),
              std::string::npos)
        << box;
    EXPECT_NE(box.find("\"Spruce tips\" (used in no polygon) is not in the program's catalogue."), std::string::npos)
        << box;
    EXPECT_EQ(serializeNTPCatalogue(cat), serializeNTPCatalogue(edited));
    Workspace file;
    ASSERT_EQ(writeOver(path, serializeProject(s.ws, kSavedAt)), "");
    const LoadOutcome reread = loadProjectFile(file, path, 872, 844);
    ASSERT_TRUE(reread.ok);
    EXPECT_EQ(serializeNTPCatalogue(reread.savedCatalogue), serializeNTPCatalogue(edited));
}

TEST(RoundTrip, AnAreaUnitSwitchedWithTheBoxLeftAloneIsHeldToTheBound) {
    Session s(6);
    const int i = polygonNamed(s.ws, "Creek Bottom");
    s.select(i);
    s.timberLandWith([&](PolygonFormModel& m) {
        m.areaUnitChosen(1);
        m.areaChanged("200000");  // 80,937 ha
    });
    ASSERT_TRUE(s.refusals.empty());
    s.saveAndReopen("200,000 acres");
    s.select(i);
    s.timberLandWith([&](PolygonFormModel& m) { m.areaUnitChosen(0); });
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(s.refusals[0], "The area must lie between 0 and 100,000 ha|");
    EXPECT_EQ(s.poly(i).AreaUnit, 1.0f);
    s.saveAndReopen("unit switch refused");
}

TEST(RoundTrip, AHaulCostWorkedFromTheDistanceIsHeldToTheCostsBound) {
    Session s(7);
    for (auto& rate : s.ws.ref.HaulRates[1]) rate = Money::fromDouble(6.0);  // harvest.dat's KM rate
    const int i = polygonNamed(s.ws, "North Slope");
    s.select(i);
    const std::string before = serializeProject(s.ws, kSavedAt);
    s.harvestCostsWith([&](HarvestCostModel& m) {
        m.choose(HarvestCostModel::Haul, 0);
        m.type(HarvestCostModel::Dist, "2000");
    });
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_NE(s.refusals[0].find("The haul cost this distance gives, $12,0"), std::string::npos) << s.refusals[0];
    EXPECT_NE(s.refusals[0].find("A cost must lie between 0 and 10,000 $/m\u00b3"), std::string::npos);
    EXPECT_EQ(firstDifference(serializeProject(s.ws, kSavedAt), before), "");
    // 1,600 km gives $9,600 and a little: taken.
    s.harvestCostsWith([&](HarvestCostModel& m) {
        m.choose(HarvestCostModel::Haul, 0);
        m.type(HarvestCostModel::Dist, "1600");
    });
    EXPECT_EQ(s.refusals.size(), 1u);
    s.saveAndReopen("1,600 km");
}

TEST(RoundTrip, ACataloguePriceEditedShowsOneFigureInTheGridAndTheForm) {
    Session s(8);
    const int i = polygonNamed(s.ws, "North Slope");
    const int N = s.ws.NTPCount();
    const int slotProduct = s.ws.ntpSlot(i, 0).Product;
    ASSERT_GT(slotProduct, 0);
    const auto pi = static_cast<std::size_t>(slotProduct - 1);
    const std::string profitBefore = s.pl.cell(s.pl.main.grid.rowNTPTotal(), i + 2);
    s.select(i);
    s.nonTimberWith([&](NtfpFormModel& m) {
        ProductFormTexts t = ProductToForm(s.ws.NTPCatalogue[pi]);
        t.dol[1] = "40.00";  // the Moderate value
        NTPProductRec rec = s.ws.NTPCatalogue[pi];
        FormToProduct(t, rec);
        storeProduct(s.ws, slotProduct, rec);
        m.FillProductList();
    });
    ASSERT_EQ(s.ws.NTPCount(), N);
    // The figures of the issue that found the route: North Slope's pine
    // mushrooms at $40.00 instead of $30.00 a unit.
    const std::string profitAt40 = s.pl.cell(s.pl.main.grid.rowNTPTotal(), i + 2);
    EXPECT_EQ(profitBefore, "$1,425");
    EXPECT_EQ(profitAt40, "$1,925");
    EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowTotalProfit(), 2), "$258,516");
    s.saveAndReopen("price 40.00");

    // Started again with the program's catalogue: a box names the product
    // with both figures; kept, the grid values the slot at the program's
    // figure, the form with it; taken, at the project's.
    const std::string path = s.pl.home.file("docs/Price.BKF");
    ASSERT_EQ(writeOver(path, serializeProject(s.ws, kSavedAt)), "");
    for (int answer : {kAnswerNo, kAnswerYes}) {
        s.ws.NTPCatalogue = s.programCatalogue;
        s.pl.ui.boxes.clear();
        s.pl.ui.answers = {answer};
        ASSERT_TRUE(s.pl.main.LoadFile(path, "Price.BKF"));
        ASSERT_EQ(s.pl.ui.boxes.size(), 1u);
        EXPECT_NE(s.pl.ui.boxes[0].text.find("the Medium value ($ / unit): $40.00 in the project, $30.00 in the "
                                             "program's catalogue"),
                  std::string::npos)
            << s.pl.ui.boxes[0].text;
        EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowNTPTotal(), i + 2), answer == kAnswerNo ? profitBefore : profitAt40);
        EXPECT_EQ(s.pl.cell(s.pl.main.grid.rowTotalProfit(), 2), answer == kAnswerNo ? "$258,016" : "$258,516");
        s.formsAgreeWithTheGrid();
        s.saveAndReopen(answer == kAnswerNo ? "price 30.00 again" : "price 40.00 taken");
    }
}

// ---------------------------------------------------------------- the zone

namespace {

// Every text of the printed summary and input-data pages (Letter, laid out
// for the printer), page by page.
std::vector<std::string> printedTexts(const Workspace& ws, const SummaryGrid& grid) {
    FixedFontMetrics metrics;
    const ReportPage page{ws, pageGeometry(12240, 15840, Gutter::None), Gutter::None, "2026-12-16"};
    PageRecorder summary(metrics, false), inputs(metrics, false);
    PrintSummary(summary, page, grid);
    PrintInputData(inputs, page);
    std::vector<std::string> out;
    for (const PageRecorder* pr : {&summary, &inputs})
        for (const RecordedPage& p : pr->pages()) {
            out.push_back("--- page");
            for (const PageCommand& c : p)
                if (c.kind == PageCommand::Text) out.push_back(c.text);
        }
    return out;
}

// The sample's zone read anew from fiz.dat as an interior zone, and Project
// Info opened and closed with Done, as a user changes the project's zone;
// the boxes it shows are the only ones recorded.
void TurnTheZoneInteriorInProjectInfo(Session& s) {
    Workspace& ws = s.ws;
    ws.ref.FIZTable[static_cast<std::size_t>(ws.CurProject.FIZIndex + 1)].CoastInterior.assign("I");
    s.pl.ui.forms[FormId::Location] = [&ws] {
        LocationFields f = loadLocationForm(ws);
        EXPECT_TRUE(locationDone(ws, f));
    };
    s.pl.ui.boxes.clear();
    s.pl.main.ProjectInfoCmd();
}

}  // namespace

// fiz.dat read anew with the sample's zone as an interior zone: Project Info
// opened and closed with Done takes the zone's class, and at once the grid
// and the printed pages show what the project shows when opened again, the
// price labels the interior's prices. A box says so, naming each polygon
// whose harvest costs or site index follow the zone only when its form is
// next confirmed, with the figure that form gives; every other polygon's
// forms give what it holds.
TEST(RoundTrip, AZoneChangedInProjectInfoShowsAndPrintsWhatTheProjectOpensWith) {
    Session s(1);
    Workspace& ws = s.ws;
    ASSERT_EQ(ws.CurProject.Interior, 0);
    ASSERT_GE(ws.CurProject.FIZIndex, 0);
    const std::vector<std::string> coastGrid = s.gridTexts();
    const std::vector<std::string> coastPrint = printedTexts(ws, s.pl.main.grid);
    const Workspace coast = ws;
    TurnTheZoneInteriorInProjectInfo(s);
    ASSERT_EQ(ws.CurProject.Interior, 1);
    const std::vector<std::string> shown = s.gridTexts();
    const std::vector<std::string> printed = printedTexts(ws, s.pl.main.grid);
    EXPECT_NE(shown, coastGrid);
    EXPECT_NE(printed, coastPrint);
    for (int k = 1; k <= ws.SpeciesCount; ++k) {
        const SpeciesRec& sp = ws.SpeciesTable[static_cast<std::size_t>(k)];
        const std::string price = formatNumber(sp.Price[1].asDouble() * ws.PriceAdjPercent / 100.0, "0.00");
        EXPECT_NE(s.pl.cell(s.pl.main.grid.rowSpeciesValue(k), 1).find("($" + price + "/"), std::string::npos)
            << s.pl.cell(s.pl.main.grid.rowSpeciesValue(k), 1);
    }

    // Opened again in a planner started afresh: the same grid, the same pages.
    const std::string path = s.pl.home.file("docs/Sample Woodlot.BKF");  // the name the pages carry
    ASSERT_EQ(writeOver(path, serializeProject(ws, kSavedAt)), "");
    bkftest::Planner reopened;
    ASSERT_TRUE(reopened.start({path}));
    std::vector<std::string> reopenedGrid;
    for (int r = 0; r < reopened.grid.rows(); ++r)
        for (int c = 1; c < reopened.grid.cols(); ++c) reopenedGrid.push_back(reopened.grid.text(r, c));
    EXPECT_EQ(shown, reopenedGrid);
    EXPECT_EQ(printed, printedTexts(reopened.ws, reopened.main.grid));

    // The box: the zone, then the polygons that follow it, each with the
    // figure its form gives in the interior.
    ASSERT_EQ(s.pl.ui.boxes.size(), 1u);
    const std::string& told = s.pl.ui.boxes[0].text;
    EXPECT_EQ(s.pl.ui.boxes[0].title, kZoneChangeTitle);
    EXPECT_EQ(told.rfind("The project's zone is now the interior (it was the coast).", 0), 0u) << told;
    int costs = 0, sites = 0;
    for (int i = 1; i <= ws.PolyCount; ++i) {
        SCOPED_TRACE("polygon " + std::to_string(i));
        const auto pi = static_cast<std::size_t>(i);
        const PolygonRec& poly = ws.Polygons[pi];
        const LandKind kind = landKind(poly.ManagementType);
        const std::string line = "Polygon " + std::to_string(i) + " \"" + utf8FromCp1252(poly.Name.trimmed()) + "\":";
        const std::size_t at = told.find(line);
        const std::string named = at == std::string::npos ? "" : told.substr(at, told.find("\r\n", at) - at);
        if (kind <= LandKind::NoTimber) {
            EXPECT_EQ(named, "");
            continue;
        }
        // The harvest-cost form, opened in the interior and closed with Done.
        ws.CurPolyIndex = static_cast<int16_t>(i);
        HarvestCostModel h(ws.PolyHarvCost[pi], ws.ref, 1,
                           computeV(poly, ws.PolyCruise[pi], ws.PolyCurve[pi], ws.HarvestYears), poly.AreaHa);
        h.load();
        const bool costsFollow = serializeProject(ws, kSavedAt) != [&] {
            Workspace after = ws;
            after.PolyHarvCost[pi] = h.rec();
            return serializeProject(after, kSavedAt);
        }();
        const std::string costText = "the interior's cost tables give " + formatMoney(h.rec().TotalPerM3, "$#,##0.00") +
                                     "/m\u00b3";
        EXPECT_EQ(named.find(costText) != std::string::npos, costsFollow) << named;
        costs += costsFollow;
        // The polygon form, opened in the interior: its site index box.
        if (kind == LandKind::Unmanaged || kind == LandKind::Managed) {
            ws.CurPolyRec = poly;
            ws.CurCruise = ws.PolyCruise[pi];
            ws.CurCurve = ws.PolyCurve[pi];
            PolygonFormModel m(ws);
            m.load();
            const std::size_t b = kind == LandKind::Managed ? 1 : 0;
            const float stored = b == 1 ? poly.GROVASiteIndex : poly.MORVSiteIndex;
            const bool siteFollows = m.siteIndex[b].text != floatText(stored, 0);
            EXPECT_EQ(named.find(" gives " + m.siteIndex[b].text + " in the interior;") != std::string::npos,
                      siteFollows)
                << named;
            sites += siteFollows;
            // Managed land is run on the interior's yield tables.
            EXPECT_EQ(named.find("the interior's yield tables") != std::string::npos, kind == LandKind::Managed)
                << named;
        }
    }
    // The sample's land follows in both ways.
    EXPECT_GT(costs, 0);
    EXPECT_GT(sites, 0);
    // Nothing a polygon holds changed.
    for (int i = 1; i <= ws.PolyCount; ++i) {
        const auto pi = static_cast<std::size_t>(i);
        ByteWriter a, b;
        write(a, ws.PolyHarvCost[pi]);
        write(b, coast.PolyHarvCost[pi]);
        EXPECT_EQ(a.data(), b.data()) << "the harvest costs of polygon " << i;
    }
}

// A managed polygon whose harvest costs and site index the interior gives
// as they stand is still named when the zone turns interior: its yield is
// worked out on the interior's yield tables.
TEST(RoundTrip, AZoneChangeNamesAManagedPolygonWhoseOnlyChangeIsTheYieldTables) {
    Session s(1);
    Workspace& ws = s.ws;
    ASSERT_EQ(ws.CurProject.Interior, 0);
    int managed = 0;
    for (int i = ws.PolyCount; i >= 1; --i)
        if (landKind(ws.Polygons[static_cast<std::size_t>(i)].ManagementType) == LandKind::Managed) managed = i;
    ASSERT_GT(managed, 0);
    const auto pi = static_cast<std::size_t>(managed);
    PolygonRec& poly = ws.Polygons[pi];
    HarvestCostModel h(ws.PolyHarvCost[pi], ws.ref, 1,
                       computeV(poly, ws.PolyCruise[pi], ws.PolyCurve[pi], ws.HarvestYears), poly.AreaHa);
    h.load();
    ws.PolyHarvCost[pi] = h.rec();
    if (const std::optional<int> si = siteIndexInZone(ws, managed, 1)) poly.GROVASiteIndex = static_cast<float>(*si);
    TurnTheZoneInteriorInProjectInfo(s);
    ASSERT_EQ(ws.CurProject.Interior, 1);
    ASSERT_EQ(s.pl.ui.boxes.size(), 1u);
    const std::string& told = s.pl.ui.boxes[0].text;
    const std::string line = "Polygon " + std::to_string(managed) + " \"" + utf8FromCp1252(poly.Name.trimmed()) + "\":";
    const std::size_t at = told.find(line);
    ASSERT_NE(at, std::string::npos) << told;
    const std::string named = told.substr(at, told.find("\r\n", at) - at);
    EXPECT_NE(named.find("the interior's yield tables"), std::string::npos) << named;
    EXPECT_EQ(named.find("harvest costs"), std::string::npos) << named;
    EXPECT_EQ(named.find("Site index"), std::string::npos) << named;
}
