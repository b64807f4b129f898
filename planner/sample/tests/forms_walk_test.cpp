// The walk of every numeric entry box of the planner's forms, opened from
// the main window over the shipped sample. Each box is typed key by key
// with both ends of its bound, a value between them (with every decimal the
// box holds), one step past each end, a fraction where whole numbers are
// held, one decimal more than the box holds and, where amounts are taken,
// "1,500". A taken text is stored as typed, shown again on reopening, and
// a Done with no edit on the reopened form changes no byte of the project's
// save image; a refused one gets a message box, the box turns to the error
// colour with the reason as its tip, and no byte changes.
//
// A form joins the walk by a row of kForms; a box by a row of its form.
// Every other shown, enabled edit box of a walked form is listed in
// notWalked with the reason, or the walk fails.
#include "bkf_calcwindow.h"  // the planner's headers before Qt's
#include "bkf_economicswindows.h"
#include "bkf_locationwindows.h"
#include "bkf_polygonwindow.h"
#include "bkf_prices.h"
#include "bkf_projectfile.h"
#include "bkf_reportwindows.h"
#include "bkf_valuation.h"
#include "../../main/tests/main_window_host.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "aktesting.h"

using namespace bkf;

namespace {

// ---------------------------------------------------------------- the cases

// One typed text and what the walk expects of it.
struct WalkCase {
    std::string text;
    bool taken = false;
    double value = 0;    // the number a taken text stands for
    std::string what;    // "the highest end", ...
    std::string reason;  // what a refused text's tip must hold
};

// "1234567" with 4 decimals is "123.4567"; negative scaled numbers get a
// minus sign. Integer arithmetic, so no rounding can creep into the text.
std::string scaledText(long long scaled, int decimals) {
    const bool negative = scaled < 0;
    const unsigned long long a = negative ? static_cast<unsigned long long>(-scaled)
                                          : static_cast<unsigned long long>(scaled);
    unsigned long long unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    std::string s = std::to_string(a / unit);
    if (decimals > 0) {
        std::string frac = std::to_string(a % unit);
        s += "." + std::string(static_cast<std::size_t>(decimals) - frac.size(), '0') + frac;
    }
    return negative ? "-" + s : s;
}

double scaledValue(long long scaled, int decimals) { return static_cast<double>(scaled) / std::pow(10.0, decimals); }

// The reasons a box gives at and past its ends, where they are not its
// bound's message: an end that is itself refused (an area must be greater
// than 0), and the reason for a text past an end.
struct EndReasons {
    std::string lowRefused = {}, highRefused = {};
    std::string belowLow = {}, aboveHigh = {};
    std::string unheld = {};  // after "Type a whole number (12.5 has 1 decimal): " and the like
};

// The texts typed into a box with this bound. A box of any decimals steps
// by hundredths. Where an end is refused, the text one step inside it is
// taken instead.
std::vector<WalkCase> casesFor(const FieldBound& b, const std::string& message, const EndReasons& r) {
    const int held = b.decimals == kAnyDecimals ? 2 : b.decimals;
    long long unit = 1;
    for (int i = 0; i < held; ++i) unit *= 10;
    const auto low = static_cast<long long>(b.low), high = static_cast<long long>(b.high);
    const long long mid = (low + high) / 2;
    // Between the ends, with every decimal the box holds: 0.1234, 0.25 or 0.5.
    const long long midScaled = mid * unit + (held == 4 ? 1234 : held == 2 ? 25 : held == 1 ? 5 : 0);
    auto at = [&](long long scaled, bool taken, const char* what, const std::string& reason) {
        return WalkCase{scaledText(scaled, held), taken, scaledValue(scaled, held), what, reason};
    };
    std::vector<WalkCase> out;
    if (r.lowRefused.empty())
        out.push_back({scaledText(low, 0), true, static_cast<double>(low), "the lowest end", ""});
    else
        out.push_back({scaledText(low, 0), false, static_cast<double>(low), "the lowest end, refused", r.lowRefused}),
            out.push_back(at(low * unit + 1, true, "one step above the lowest end", ""));
    if (r.highRefused.empty())
        out.push_back({scaledText(high, 0), true, static_cast<double>(high), "the highest end", ""});
    else
        out.push_back(
            {scaledText(high, 0), false, static_cast<double>(high), "the highest end, refused", r.highRefused}),
            out.push_back(at(high * unit - 1, true, "one step below the highest end", ""));
    const std::string below = !r.belowLow.empty() ? r.belowLow : !r.lowRefused.empty() ? r.lowRefused : message;
    const std::string above = !r.aboveHigh.empty() ? r.aboveHigh : !r.highRefused.empty() ? r.highRefused : message;
    const std::string unheld = r.unheld.empty() ? message : r.unheld;
    out.push_back(at(midScaled, true, "a value between the ends", ""));
    out.push_back(at(low * unit - 1, false, "one step below the lowest end", below));
    out.push_back(at(high * unit + 1, false, "one step above the highest end", above));
    if (b.decimals == kWhole)
        out.push_back({scaledText(mid * 10 + 5, 1), false, scaledValue(mid * 10 + 5, 1), "a fraction",
                       "Type a whole number (" + scaledText(mid * 10 + 5, 1) + " has 1 decimal): " + unheld});
    // The reason names the text typed and its decimals.
    if (b.decimals == kMoneyDecimals)
        out.push_back({scaledText(mid * 100000 + 12345, 5), false, scaledValue(mid * 100000 + 12345, 5),
                       "one decimal more than held",
                       "Type at most 4 decimals (" + scaledText(mid * 100000 + 12345, 5) + " has 5): " + unheld});
    if (b.decimals == 2)
        out.push_back({scaledText(mid * 1000 + 255, 3), false, scaledValue(mid * 1000 + 255, 3),
                       "one decimal more than held",
                       "Type at most 2 decimals (" + scaledText(mid * 1000 + 255, 3) + " has 3): " + unheld});
    if (b.decimals == 1)
        out.push_back({scaledText(mid * 100 + 55, 2), false, scaledValue(mid * 100 + 55, 2),
                       "one decimal more than held",
                       "Type at most one decimal (" + scaledText(mid * 100 + 55, 2) + " has 2): " + unheld});
    if (b.rules == EntryRules::Amounts && b.low <= 1500 && b.high >= 1500)
        out.push_back({"1,500", true, 1500, "thousands marked", ""});
    return out;
}

// The number a box shows, read here (marks and "$" dropped, then the C
// reader); NaN when it shows none.
double shownNumber(const QString& shown) {
    std::string t;
    for (char c : shown.toStdString())
        if (c != ',' && c != '$' && c != ' ') t += c;
    if (t.empty()) return std::nan("");
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    return in.fail() || !in.eof() ? std::nan("") : v;
}

// Where two save images first differ, "" when they are the same.
std::string firstChange(const std::string& a, const std::string& b) {
    if (a == b) return "";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    auto near = [i](const std::string& s) {
        std::string out;
        for (std::size_t k = i >= 8 ? i - 8 : 0; k < s.size() && k < i + 24; ++k)
            out += std::isprint(static_cast<unsigned char>(s[k]))
                       ? std::string(1, s[k])
                       : "\\x" + std::to_string(static_cast<unsigned char>(s[k]));
        return out;
    };
    return near(a) + " / " + near(b) + " byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " / " +
           std::to_string(b.size());
}

// ---------------------------------------------------------------- the table

struct Planner;

// A box: its control, its bound and the message of its bound (written out
// here, not worked out by the program), the figure it is stored into, and
// what makes it typable (an option chosen).
struct WalkedBox {
    const char* name;
    FieldBound bound;
    std::string message;
    std::function<double(const Workspace&)> stored;
    bool single = false;  // stored as a 32-bit float
    std::function<void(QDialog&)> prepare = {};
    EndReasons reasons = {};
    // Made ready for a case (a species' percent needs another that makes
    // up 100 with it).
    std::function<void(QDialog&, const WalkCase&)> prepareCase = {};
    // Texts walked besides the generated ones.
    std::vector<WalkCase> more = {};
};

// A figure an older project file can hold that its box cannot take as
// typed (more decimals than the box takes, or a fraction beyond its range).
// The form shows it whole with a note, keeps it bit for bit on a Done with
// no edit, and reads the same characters typed over it as typed. (A figure
// a yield model's input line would carry otherwise is refused at Done, which
// would run it: the polygon form's own tests hold that.)
struct PlantedFigure {
    const char* box;
    std::string what;
    std::function<void(Workspace&)> plant;  // into the form's polygon, with what makes the box show it
    std::function<double(const Workspace&)> stored;
    double value;                                // what plant() stores
    std::string shown;                           // the box's text for it, and what is typed over it
    std::string reason;                          // the refusal of the typed text
    std::function<void(QDialog&)> prepare = {};  // makes the box typable
};

// A form: how it is opened over the sample (the script answers it), the
// button that confirms it, its boxes.
struct WalkedForm {
    std::string name;
    std::function<void(Planner&, std::function<int(QDialog&)>)> open;
    const char* done;
    std::vector<WalkedBox> boxes;
    // The form stores each keystroke as it comes and cannot be left while
    // a box holds a refused text: after a refusal the walk types the box's
    // text back and confirms again.
    bool live = false;
    // Done runs the yield model (the run form, run to its end).
    bool runs = false;
    // A window with no confirming button, which takes an entry as the box
    // loses the focus and tells a refusal by the box's colour and tip
    // alone (no message box).
    bool modeless = false;
    std::vector<PlantedFigure> planted = {};
    // Puts into the project, before the form opens, what its boxes show but
    // cannot be typed (a date's time of day): Done with no edit keeps it.
    std::function<void(Workspace&)> stored = {};
};

struct Planner : bkftest::MainWindowHost {
    Planner() {
        installPolygonForms(main);
        installEconomicsForms(main);
        installLocationForms(main);
        reports = &installReportForms(main);
        main.startUp({program + "samples/Sample Woodlot.BKF"});
        ui.messages.clear();
    }
    std::string image() const { return serializeProject(ws, 0.0); }
    // Opens the silviculture window; the script looks at it, then it is
    // closed (which takes the entry in the box that has the focus).
    void silviForm(const std::function<int(QDialog&)>& script) {
        command([](PlannerMain& m) { m.SilvicultureCmd(); });
        SilviForm* f = reports->silviForm();
        if (!f) return;
        script(*f);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ReportForms* reports = nullptr;
};

void click(QDialog& d, const char* name) {
    auto* b = d.findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

void choose(QDialog& d, const char* name, const char* item) {
    auto* c = d.findChild<QComboBox*>(name);
    ASSERT_NE(c, nullptr) << name;
    const int i = c->findText(item);
    ASSERT_GE(i, 0) << name << " " << item;
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

std::function<void(QDialog&)> option(const char* name) {
    return [name](QDialog& d) {
        if (auto* o = d.findChild<QRadioButton*>(name); o && !o->isChecked()) o->click();
    };
}
void advanced(QDialog& d) {
    if (auto* c = d.findChild<QCheckBox*>("chkExtra"); c && !c->isChecked()) c->click();
}
// A typed increment, so that the cruised volumes and age need not estimate one.
void typedMai(QDialog& d) {
    advanced(d);
    auto* e = d.findChild<QLineEdit*>("txtMAI");
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, "5");
}
// A second price line (Peeler, $80 for 50 %), so that the species keeps a
// price, and its place in the list of priced species, whatever the first
// line holds.
void secondLine(QDialog& d) {
    auto* product = d.findChild<QComboBox*>("cmbProduct_1");
    ASSERT_NE(product, nullptr);
    product->setCurrentText("Peeler");
    for (auto [name, text] : {std::pair{"txtValue_1", "80"}, std::pair{"txtPerc_1", "50"}}) {
        auto* e = d.findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        e->selectAll();
        QTest::keyClicks(e, text);
    }
}
const char* const kPlantedDensities =
    "The initial density of planted Douglas-fir (FD) and Western hemlock (HW) on "
    "the coast must lie between 1,200 and 2,400 stems/ha";
// Thinning ticked (under Advanced), from the initial density of 1,600.
void thinning(QDialog& d) {
    advanced(d);
    if (auto* c = d.findChild<QCheckBox*>("chkThin"); c && !c->isChecked()) c->click();
}

// The percent of species row `row` typed to make up 100 with a taken
// percent below 100, cleared (with its code) for 100, left for the rest.
std::function<void(QDialog&, const WalkCase&)> complementIn(int row, const char* species) {
    return [row, species](QDialog& d, const WalkCase& c) {
        if (!(c.value >= 0 && c.value <= 100)) return;
        auto* code = d.findChild<QLineEdit*>(QString("txtCode_%1").arg(row));
        auto* number = d.findChild<QLineEdit*>(QString("txtSpeciesPercent_%1").arg(row));
        ASSERT_TRUE(code && number);
        number->selectAll();
        if (c.value < 100) {
            QTest::keyClicks(number, QString::number(100 - static_cast<int>(c.value)));
            code->selectAll();
            QTest::keyClicks(code, species);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(code, &out);
        } else {
            QTest::keyClick(number, Qt::Key_Backspace);
            code->selectAll();
            QTest::keyClick(code, Qt::Key_Backspace);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(code, &out);
        }
    };
}
std::function<void(QDialog&)> level(const char* list, const char* item) {
    return [list, item](QDialog& d) { choose(d, list, item); };
}

// The sample's polygons (grid columns from 3) and its catalogue.
constexpr int kManaged = 1, kUnmanaged = 2, kNoTimber = 3, kCruised = 4;

int productIndex(const Workspace& ws, const std::string& name) {
    for (std::size_t i = 0; i < ws.NTPCatalogue.size(); ++i)
        if (TrimFixStr(ws.NTPCatalogue[i].Name) == name) return static_cast<int>(i);
    return -1;
}
const NTPProductRec& chanterelles(const Workspace& ws) {
    return ws.NTPCatalogue.at(static_cast<std::size_t>(productIndex(ws, "Chanterelles")));
}

const char* const kCostM3 = "A cost must lie between 0 and 10,000 $/m\u00b3";
const char* const kCostHa = "A cost must lie between 0 and 1,000,000 $/ha";

const char* const kYears = "The years must lie between 0 and 300 years";

// The first treatment ticked, with the advanced columns shown.
void treatment(QDialog& d) {
    if (auto* c = d.findChild<QCheckBox*>("chkAdvanced"); c && !c->isChecked()) c->click();
    if (auto* c = d.findChild<QCheckBox*>("chkCost_0"); c && !c->isChecked()) c->click();
}

const HarvCostRec& harv(const Workspace& ws) { return ws.PolyHarvCost.at(kManaged); }
const PolyNTPRec& slot(const Workspace& ws) { return ws.ntpSlot(kNoTimber, 0); }
const SpeciesPriceRec& firPrices(const Workspace& ws) {
    return const_cast<SpeciesPriceRec&>(speciesPriceRec(const_cast<Workspace&>(ws), 1, 0));
}

std::vector<WalkedBox> catalogueBoxes() {
    std::vector<WalkedBox> out;
    static const char* volHa[] = {"txtVolHa_0", "txtVolHa_1", "txtVolHa_2"};
    static const char* cycle[] = {"txtCycle_0", "txtCycle_1", "txtCycle_2"};
    static const char* dol[] = {"txtDol_0", "txtDol_1", "txtDol_2"};
    static const char* cost[5][3] = {{"txtCult_0", "txtCult_1", "txtCult_2"},
                                     {"txtHarv_0", "txtHarv_1", "txtHarv_2"},
                                     {"txtTran_0", "txtTran_1", "txtTran_2"},
                                     {"txtProc_0", "txtProc_1", "txtProc_2"},
                                     {"txtOthe_0", "txtOthe_1", "txtOthe_2"}};
    for (std::size_t i = 0; i < 3; ++i) {
        out.push_back({volHa[i], kCatalogueUnitsBound, "The units per hectare must lie between 0 and 100,000",
                       [i](const Workspace& ws) { return chanterelles(ws).UnitsPerHa[i]; }});
        out.push_back({cycle[i], kProductCycleBound, "The cycle must lie between 0 and 1,000 years",
                       [i](const Workspace& ws) { return chanterelles(ws).Cycle[i]; }});
        out.push_back({dol[i], kCataloguePriceBound, "The price must lie between 0 and 10,000 $ per unit",
                       [i](const Workspace& ws) { return chanterelles(ws).Price[i].asDouble(); }});
        using Costs = std::array<Money, 3> NTPProductRec::*;
        static const Costs costs[5] = {&NTPProductRec::CultCost, &NTPProductRec::HarvCost, &NTPProductRec::TranCost,
                                       &NTPProductRec::ProcCost, &NTPProductRec::OtherCost};
        for (std::size_t c = 0; c < 5; ++c)
            out.push_back({cost[c][i], kCatalogueCostBound, "A cost must lie between 0 and 100,000 $",
                           [i, c](const Workspace& ws) { return (chanterelles(ws).*costs[c])[i].asDouble(); }});
    }
    return out;
}

const std::vector<WalkedForm>& walkedForms() {
    static const std::vector<WalkedForm> table = {
        {"frmPolygon (cruised)",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(kCruised, 3, std::move(s)); },
         "cmdDone",
         {
             {"txtArea",
              kAreaBound,
              "The area must lie between 0 and 100,000 ha",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kCruised).AreaHa); },
              true,
              typedMai,  // a tiny area would estimate an MAI beyond its bound
              "The area must be greater than 0"},
             // The area typed in acres: the bound of 100,000 ha, in whole acres.
             {"txtArea", FieldBound{0, 247105, "The area", "acres"}, "The area must lie between 0 and 247,105 acres",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kCruised).Area); }, true,
              [](QDialog& d) {
                  level("cmbArea", "acre")(d);
                  typedMai(d);
              },
              {"The area must be greater than 0"}},
             {"txtSpeciesPercent_11", kCruisedVolumeBound,
              "A cruised volume must lie between 0 and 100,000,000 m\u00b3",
              [](const Workspace& ws) { return ws.PolyCruise.at(kCruised).Volume[0]; }, false, typedMai,
              {.belowLow = "Species cannot have less than 0m\u00b3 composition"}},
             {"txtAge_2", kAgeBound, "The age must lie between 0 and 1,000 years",
              [](const Workspace& ws) { return static_cast<double>(ws.PolyCruise.at(kCruised).Age); }, false, typedMai},
             {"txtMAI", kMaiBound, "The MAI must lie between 0 and 100 m\u00b3/ha/yr",
              [](const Workspace& ws) { return ws.PolyCruise.at(kCruised).MAI; }, false, advanced},
             {"txtHarvPerc", kHarvestPercentBound, "The harvest percent must lie between 0 and 100 %",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kCruised).HarvestPercent); }},
         },
         false,
         false,
         false,
         {
             {"txtSpeciesPercent_11", "a volume of six decimals",
              [](Workspace& ws) {
                  CruiseRec& c = ws.PolyCruise.at(kCruised);
                  c.Volume[0] = 360.123456;
                  c.TotalVolume = 0;
                  for (double v : c.Volume) c.TotalVolume += v;
              },
              [](const Workspace& ws) { return ws.PolyCruise.at(kCruised).Volume[0]; }, 360.123456, "360.123456",
              "Type at most 4 decimals (360.123456 has 6): A cruised volume must lie between 0 and 100,000,000 m\u00b3"},
             {"txtMAI", "a typed MAI of six decimals",
              [](Workspace& ws) { ws.PolyCruise.at(kCruised).MAI = 5.123456; },
              [](const Workspace& ws) { return ws.PolyCruise.at(kCruised).MAI; }, 5.123456, "5.123456",
              "Type at most 4 decimals (5.123456 has 6): The MAI must lie between 0 and 100 m\u00b3/ha/yr", advanced},
         }},
        {"frmPolygon (managed)",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(kManaged, 3, std::move(s)); },
         "cmdDone",
         {
             {"txtArea", kAreaBound, "The area must lie between 0 and 100,000 ha",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).AreaHa); }, true, {},
              {"The area must be greater than 0"}},
             {"txtHarvPerc", kHarvestPercentBound, "The harvest percent must lie between 0 and 100 %",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).HarvestPercent); }},
             // The first species leads: from 50 % up, the second making up 100.
             {"txtSpeciesPercent_6", FieldBound{50, 100, "", "", EntryRules::Plain, kWhole},
              "Species cannot have more than 100% composition",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).GROVAPercent[0]); },
              false, {},
              {.belowLow = "The first species must have the largest percent: the site index is its own",
               .unheld = "A species' percent must lie between 0 and 100 %"},
              complementIn(7, "HW")},
             {"txtAge_1", kAgeBound, "The age must lie between 0 and 1,000 years",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).GROVAAge); }, false,
              level("cmbAgeClass_1", "Custom Age ->")},
             // The range of the yield model's tables for Douglas-fir on the coast.
             // Whole metres, as bgrova's input line carries the site index.
             {"txtSiteIndex_1", FieldBound{15, 40, "The site index", "m", EntryRules::Plain, kWhole},
              "The site index of Douglas-fir (FD) on the coast must lie between 15 and 40",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).GROVASiteIndex); }, true,
              level("cmbSiteClass_1", "Custom Site Index ->")},
             // The densities the yield model's tables of planted Douglas-fir
             // and hemlock hold, past the 16 bits of the record too.
             {"txtDensity", FieldBound{1200, 2400, "", "", EntryRules::Amounts, kWhole}, kPlantedDensities,
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).InitialDensity); }, false,
              advanced, {}, {},
              {{"32768", false, 32768, "past the record", kPlantedDensities},
               {"330", false, 330, "the least density", "The initial Density must be greater than 330 stems/ha"}}},
             {"txtThinTo", FieldBound{700, 1000, "", "", EntryRules::Amounts, kWhole},
              "The thin-to density of Douglas-fir (FD) and Western hemlock (HW) on the coast must lie between 700 "
              "and 1,000 stems/ha",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kManaged).ThinToDensity); }, false,
              thinning, {}, {},
              {{"32768", false, 32768, "past the record",
                "The thin-to density of Douglas-fir (FD) and Western hemlock (HW) on the coast must lie between 700 "
                "and 1,000 stems/ha"},
               {"330", false, 330, "the least density", "The Thinto Density must be greater than 330 stems/ha"},
               {"1600", false, 1600, "the initial density",
                "The Thinto Density must be less than the initial density"}}},
         },
         false,
         true,
         false},
        {"frmPolygon (unmanaged)",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(kUnmanaged, 3, std::move(s)); },
         "cmdDone",
         {
             {"txtArea", kAreaBound, "The area must lie between 0 and 100,000 ha",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).AreaHa); }, true, {},
              {"The area must be greater than 0"}},
             {"txtHarvPerc", kHarvestPercentBound, "The harvest percent must lie between 0 and 100 %",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).HarvestPercent); }},
             {"txtSpeciesPercent_0", kSpeciesPercentBound, "Species cannot have than 100% composition",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).MORVPercent[0]); },
              false, {},
              {.lowRefused = "Species cannot have a 0% composition",
               .belowLow = "Species cannot have less than 0% composition",
               .unheld = "A species' percent must lie between 0 and 100 %"},
              complementIn(1, "HW")},
             {"txtAge_0", kAgeBound, "The age must lie between 0 and 1,000 years",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).MORVAge); }, false,
              level("cmbAgeClass_0", "Custom Age ->")},
             // One decimal up to 70 m, as the unmanaged stand's model takes it.
             {"txtSiteIndex_0", FieldBound{0, 70, "", "", EntryRules::Plain, 1},
              "The site index must be greater than 0 and at most 70 m",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).MORVSiteIndex); }, true,
              level("cmbSiteClass_0", "Custom Site Index ->"),
              {.lowRefused = "The site index must be greater than 0 and at most 70 m"}},
             {"txtCrownClosure", FieldBound{0, 100, "", "", EntryRules::Plain, kWhole},
              "The Crown Closure must be greater than 0 and less than 100",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).CrownClosure); }, false,
              advanced, {.unheld = "The crown closure must lie between 0 and 100 %"}},
             // Two decimals, as the unmanaged stand's model takes it.
             {"txtVAF", FieldBound{0, 10, "", "", EntryRules::Plain, 2}, "The VAF must be greater than 0 and Less than 10",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).VAF); }, true, advanced,
              {.lowRefused = "The VAF must be greater than 0 and Less than 10",
               .highRefused = "The VAF must be greater than 0 and Less than 10",
               .unheld = "The VAF must be greater than 0 and less than 10"}},
         },
         false,
         true,
         false},
        {"frmPolygon (no timber)",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(kNoTimber, 3, std::move(s)); },
         "cmdDone",
         {
             {"txtArea", kAreaBound, "The area must lie between 0 and 100,000 ha",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kNoTimber).AreaHa); }, true},
         }},
        {"frmHarvMeth",
         [](Planner& pl, std::function<int(QDialog&)> s) {
             pl.command([](PlannerMain& m) { m.GridMouseDown(kUnmanaged + 2); });
             pl.ui.answerModal(std::move(s));
             pl.command([](PlannerMain& m) { m.YieldCmd(1); });
         },
         "cmdDone",
         {
             {"txtPercent", kHarvestPercentBound, "The harvest percent must lie between 0 and 100 %",
              [](const Workspace& ws) { return static_cast<double>(ws.Polygons.at(kUnmanaged).HarvestPercent); }, false,
              option("optSilv_1")},
         }},
        {"frmHarvest",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(kManaged, 4, std::move(s)); },
         "cmdDone",
         {
             {"txtDolM_0", kCostPerM3Bound, kCostM3, [](const Workspace& ws) { return harv(ws).LogCost.asDouble(); },
              false, option("optDiff_3")},
             {"txtDolM_1", kCostPerM3Bound, kCostM3,
              [](const Workspace& ws) { return harv(ws).SilvSystemCost.asDouble(); }, false, option("optSilvi_2")},
             {"txtDolM_2", kCostPerM3Bound, kCostM3, [](const Workspace& ws) { return harv(ws).RoadCost.asDouble(); },
              false, option("optRoad_4")},
             {"txtDolM_3", kCostPerM3Bound, kCostM3, [](const Workspace& ws) { return harv(ws).HaulCost.asDouble(); },
              false, option("optHaul_1")},
             {"txtDolM_4", kCostPerM3Bound, kCostM3,
              [](const Workspace& ws) { return harv(ws).ReforestCost.asDouble(); }, false, option("optBasic_1")},
             {"txtDolM_5", kCostPerM3Bound, kCostM3, [](const Workspace& ws) { return harv(ws).OtherCost.asDouble(); },
              false, option("optOther_2")},
             {"txtDist", kHaulDistanceBound, "The haul distance must lie between 0 and 2,000 km",
              [](const Workspace& ws) { return harv(ws).HaulDistance; }, false, option("optHaul_0")},
             {"txtBasic", kCostPerHaBound, kCostHa,
              [](const Workspace& ws) { return harv(ws).ReforestPerHa.asDouble(); }, false, option("optBasic_0")},
             {"txtOther_0", kCostAmountBound, "The other costs must lie between 0 and 1,000,000,000 $",
              [](const Workspace& ws) { return harv(ws).OtherAmount.asDouble(); }, false, option("optOther_0")},
             {"txtOther_1", kCostPerHaBound, kCostHa,
              [](const Workspace& ws) { return harv(ws).OtherPerHa.asDouble(); }, false, option("optOther_1")},
         }},
        {"frmNTFP",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.polygonForm(kNoTimber, 5, std::move(s)); },
         "cmdDone",
         {
             {"txtArea", kProductAreaBound, "The product's area must lie between 0 and 100,000 ha",
              [](const Workspace& ws) { return static_cast<double>(slot(ws).Area); }, true},
             {"txtDol", kProductPriceBound, "The price must lie between 0 and 10,000 $ per unit",
              [](const Workspace& ws) { return slot(ws).PriceCustom.asDouble(); }, false, level("cmbDol", "$")},
             {"txtUnit", kProductUnitsBound, "The units per hectare must lie between 0 and 100,000",
              [](const Workspace& ws) { return slot(ws).UnitsCustom; }, false, level("cmbUnit", "Unit")},
             {"txtCult", kProductCostBound, "A cost must lie between 0 and 100,000 $",
              [](const Workspace& ws) { return slot(ws).CultCustom.asDouble(); }, false, level("cmbCult", "$/ha")},
             {"txtHarv", kProductCostBound, "A cost must lie between 0 and 100,000 $",
              [](const Workspace& ws) { return slot(ws).HarvCustom.asDouble(); }, false, level("cmbHarv", "$/unit")},
             {"txtTran", kProductCostBound, "A cost must lie between 0 and 100,000 $",
              [](const Workspace& ws) { return slot(ws).TranCustom.asDouble(); }, false, level("cmbTran", "$/ha")},
             {"txtProc", kProductCostBound, "A cost must lie between 0 and 100,000 $",
              [](const Workspace& ws) { return slot(ws).ProcCustom.asDouble(); }, false, level("cmbProc", "$/ha")},
             {"txtOthe", kProductCostBound, "A cost must lie between 0 and 100,000 $",
              [](const Workspace& ws) { return slot(ws).OtherCustom.asDouble(); }, false, level("cmbOthe", "$/ha")},
         }},
        {"frmAddNF",
         [](Planner& pl, std::function<int(QDialog&)> s) {
             pl.polygonForm(kNoTimber, 5, [&pl, s](QDialog& d) {
                 pl.ui.answerModal(s);
                 if (QAction* a = forms::findAction(&d, "mnuEdit")) a->trigger();
                 return 0;
             });
         },
         "cmdUpdate", catalogueBoxes()},
        {"frmSilvi",
         [](Planner& pl, std::function<int(QDialog&)> s) { pl.silviForm(s); },
         nullptr,
         {
             {"txtNat_0", kSilviYearsBound, kYears, [](const Workspace& ws) { return 1.0 * ws.SilviInfo.RegenDelay[0]; }},
             {"txtNat_1", kSilviYearsBound, kYears,
              [](const Workspace& ws) { return 1.0 * ws.SilviInfo.YearsToHarvest[0]; }},
             {"txtNat_4", kSilviAgeBound, "The age must lie between 0 and 300 years",
              [](const Workspace& ws) { return 1.0 * ws.SilviInfo.CurrentAge[0]; }},
             {"txtMan_0", kSilviYearsBound, kYears, [](const Workspace& ws) { return 1.0 * ws.SilviInfo.RegenDelay[1]; }},
             {"txtMan_1", kSilviYearsBound, kYears,
              [](const Workspace& ws) { return 1.0 * ws.SilviInfo.YearsToHarvest[1]; }},
             {"txtMan_4", kSilviAgeBound, "The age must lie between 0 and 300 years",
              [](const Workspace& ws) { return 1.0 * ws.SilviInfo.CurrentAge[1]; }},
             {"txtHarv", kCostPerM3Bound, kCostM3,
              [](const Workspace& ws) { return ws.SilviInfo.HarvestCostRate.asDouble(); }},
             {"txtWhenM_0", kSilviYearsBound, kYears,
              [](const Workspace& ws) { return 1.0 * ws.SilviInfo.TreatmentYear[0]; }, false, treatment},
             {"txtSI_0", kTreatmentCostBound, "A treatment's cost must lie between -1,000,000 and 1,000,000 $/ha",
              [](const Workspace& ws) { return ws.SilviInfo.TreatmentCost[0].asDouble(); }, false, treatment},
             {"txtVol_0", kMaiGainBound, "The MAI gain must lie between 0 and 100 m\u00b3/ha/yr",
              [](const Workspace& ws) { return ws.SilviInfo.MAIGain[0].asDouble(); }, false, treatment},
             {"txtVal_0", kValueGainBound, "The value gain must lie between 0 and 1,000 %",
              [](const Workspace& ws) { return ws.SilviInfo.ValueGain[0].asDouble(); }, false, treatment},
         },
         false, false, true},
        {"frmSpec",
         [](Planner& pl, std::function<int(QDialog&)> s) {
             pl.ui.answerModal([&pl, s](QDialog& d) {
                 auto* list = d.findChild<QTreeWidget*>();
                 if (!list || list->topLevelItemCount() == 0) return 0;
                 for (int i = 0; i < list->topLevelItemCount(); ++i)
                     if (list->topLevelItem(i)->text(1) == "Douglas-fir") list->setCurrentItem(list->topLevelItem(i));
                 pl.ui.answerModal(s);
                 if (auto* b = d.findChild<QPushButton*>("cmdEditCost")) b->click();
                 return 0;
             });
             pl.command([](PlannerMain& m) { m.SellingPricesCmd(); });
         },
         "cmdDone",
         {
             {"txtValue_0", kTimberPriceBound, "The value must lie between 0 and 10,000 $/m\u00b3",
              [](const Workspace& ws) { return firPrices(ws).Value[0].asDouble(); }, false, secondLine},
             {"txtPerc_0", kPricePercentBound, "The percent must lie between 0 and 100 %",
              [](const Workspace& ws) { return static_cast<double>(firPrices(ws).Percent[0]); }, false, secondLine},
         },
         true},
        // The project's information: its one typed box is the date (a
        // date, not a figure: no numeric box to walk), the utilization
        // box is read-only; Done with no edit keeps every byte, the time
        // of day a new project's date holds included.
        {"frmLocation",
         [](Planner& pl, std::function<int(QDialog&)> s) {
             pl.ui.answerModal(std::move(s));
             pl.command([](PlannerMain& m) { m.ProjectInfoCmd(); });
         },
         "cmdDone",
         {},
         false,
         false,
         false,
         {},
         [](Workspace& ws) { ws.CurProject.ProjectDate = oleFromCivil({2009, 1, 31, 14, 24, 0}); }},
    };
    return table;
}

// The shown, enabled edit boxes of the walked forms that are no row of
// theirs, each with the reason it is not walked, by form and box name.
using Listed = std::map<std::string, std::string>;

// Boxes prefix + first .. prefix + last of a control array, one reason.
Listed sameEntry(const std::string& prefix, int first, int last, const std::string& why) {
    Listed out;
    for (int i = first; i <= last; ++i) out[prefix + std::to_string(i)] = why;
    return out;
}

Listed joined(std::initializer_list<Listed> parts) {
    Listed out;
    for (const Listed& p : parts) out.insert(p.begin(), p.end());
    return out;
}

const std::map<std::string, Listed>& notWalked() {
    const std::string name = "a name, no figure";
    const std::string codes = "a species code, no figure: the species list refuses a code it lacks";
    const std::string species = "another species' line: the same entry, read by its line, as the walked one";
    const std::string prices = "another price line: the same entry, read by its line, as the walked first one";
    static const std::map<std::string, Listed> table = {
        {"frmPolygon (cruised)", joined({{{"txtName", name}},
                                         sameEntry("txtCode_", 11, 16, codes),
                                         sameEntry("txtSpeciesPercent_", 12, 16, species)})},
        {"frmPolygon (managed)", joined({{{"txtName", name}},
                                         sameEntry("txtCode_", 6, 10, codes),
                                         sameEntry("txtSpeciesPercent_", 7, 10, species)})},
        {"frmPolygon (unmanaged)", joined({{{"txtName", name}},
                                           sameEntry("txtCode_", 0, 5, codes),
                                           sameEntry("txtSpeciesPercent_", 1, 5, species)})},
        {"frmPolygon (no timber)", {{"txtName", name}}},
        {"frmHarvest", {{"txtDesc", "a description, no figure"}}},
        {"frmNTFP", {{"txtOtherDesc", "a description, no figure"}}},
        {"frmAddNF",
         {{"txtName", name},
          {"txtUnit", "the name of the product's unit, no figure"},
          {"txtOtherDesc", "a description, no figure"},
          {"txtPDF", "a document's path, no figure"},
          {"txtWEB", "a web address, no figure"},
          {"txtNotes", "the product's notes, no figure"}}},
        {"frmSpec", joined({sameEntry("txtValue_", 1, 9, prices), sameEntry("txtPerc_", 1, 9, prices),
                            sameEntry("cmbProduct_", 0, 9, "a product's name, typed or chosen: no figure")})},
        {"frmLocation",
         {{"txtName", name},
          {"txtLocDesc", "a description, no figure"},
          {"txtDate", "a date, no figure: the location tests hold what it takes"}}},
    };
    return table;
}

// What a form did with one typed text.
struct Typed {
    bool opened = false;
    std::string before;     // the save image once the form is prepared
    int mendedResult = 0;   // a live form's, with the text typed back
    int maxLength = 32767;  // the box's
    QString held;           // the box's text after the keys
    std::string openedTip;  // the box's tooltip as the form opened
    bool marked = false;
    std::string tip;
    int result = 0;
};

int runToEnd(QDialog& d) {
    auto* calc = qobject_cast<CalcForm*>(&d);
    if (!calc) return 0;
    calc->runToEnd();
    return calc->result();
}

// Presses the form's confirming button; a run it starts runs to its end.
void confirm(Planner& pl, const WalkedForm& f, QDialog& d) {
    if (f.modeless) return;  // taken as the box lost the focus
    const std::size_t modals = pl.ui.modals.size();
    if (f.runs) pl.ui.answerModal(runToEnd);
    click(d, f.done);
    if (f.runs && pl.ui.modals.size() == modals) {  // refused before the run: the answer is not wanted
        QDialog none;
        pl.ui.runModal(none);
        pl.ui.modals.pop_back();
    }
}

// Opens the form, types the text into the box (key by key, then the box
// loses the focus) and confirms the form.
Typed typeAndConfirm(Planner& pl, const WalkedForm& f, const WalkedBox& b, const WalkCase* c) {
    const std::string* text = c ? &c->text : nullptr;
    Typed t;
    f.open(pl, [&](QDialog& d) {
        t.opened = true;
        if (b.prepare && text) b.prepare(d);
        if (b.prepareCase && c) b.prepareCase(d, *c);
        t.before = pl.image();
        auto* e = d.findChild<QLineEdit*>(b.name);
        if (!e) return 0;
        const QString original = e->text();
        t.openedTip = e->toolTip().toStdString();
        t.maxLength = e->maxLength();
        if (text) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, QString::fromStdString(*text));
            t.held = e->text();
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(e, &out);
        }
        if (!text) t.held = e->text();
        confirm(pl, f, d);
        t.marked = e->palette().color(QPalette::Base) == errorColour();
        t.tip = e->toolTip().toStdString();
        t.result = !f.modeless ? d.result() : t.tip.empty() ? QDialog::Accepted : QDialog::Rejected;
        if (f.live && text && t.result != QDialog::Accepted) {
            e->selectAll();
            QTest::keyClicks(e, original);
            confirm(pl, f, d);
            t.mendedResult = d.result();
        }
        return d.result();
    });
    return t;
}

bool sameStored(double stored, double value, bool single) {
    return single ? static_cast<float>(stored) == static_cast<float>(value) : stored == value;
}

// Walks one box: answers what went wrong, one line each.
std::vector<std::string> walkBox(Planner& pl, const WalkedForm& f, const WalkedBox& b) {
    std::vector<std::string> faults;
    const Workspace fresh = pl.ws;
    std::vector<WalkCase> cases = casesFor(b.bound, b.message, b.reasons);
    cases.insert(cases.end(), b.more.begin(), b.more.end());
    for (const WalkCase& c : cases) {
        const std::string where = f.name + " " + b.name + ", " + c.what + " \"" + c.text + "\": ";
        auto fault = [&](const std::string& s) { faults.push_back(where + s); };
        pl.ws = fresh;
        const std::size_t messages = pl.ui.messages.size();
        const Typed t = typeAndConfirm(pl, f, b, &c);
        if (!t.opened) {
            fault("the form did not open");
            continue;
        }
        if (t.maxLength < static_cast<int>(c.text.size())) continue;  // no such text can be typed
        if (t.held != QString::fromStdString(c.text)) fault("the box holds \"" + t.held.toStdString() + "\"");
        const bool messaged = pl.ui.messages.size() > messages;
        const std::string message = messaged ? pl.ui.messages.back().text : "";
        if (c.taken) {
            if (messaged) fault("refused: " + message + " / " + t.tip);
            if (t.result != QDialog::Accepted) {
                if (!messaged) fault("the form stayed open");
                continue;
            }
            const double stored = b.stored(pl.ws);
            if (!sameStored(stored, c.value, b.single)) {
                std::ostringstream s;
                s.precision(17);
                s << "stored " << stored << " for " << c.value;
                fault(s.str());
            }
            const std::string after = pl.image();
            const Typed again = typeAndConfirm(pl, f, b, nullptr);
            if (!sameStored(shownNumber(again.held), c.value, b.single))
                fault("reopened, the box shows \"" + again.held.toStdString() + "\"");
            if (pl.image() != after) fault("Done with no edit on the reopened form changed the project");
        } else {
            if (!messaged && !f.modeless) fault("taken with no message");
            if (messaged && f.modeless) fault("a message box from a window that marks its boxes: " + message);
            if (!t.marked) fault("the box is not marked");
            if (t.tip.find(c.reason) == std::string::npos && message.find(c.reason) == std::string::npos)
                fault("the reason is \"" + t.tip + "\" / \"" + message + "\", not \"" + c.reason + "\"");
            if (t.result == QDialog::Accepted) fault("the form closed");
            if (f.live && t.mendedResult != QDialog::Accepted) fault("the text typed back is refused");
            if (pl.image() != t.before) fault("the project changed");
        }
    }
    pl.ws = fresh;
    return faults;
}

// ---------------------------------------------------------------- input boxes

// A command that asks one number through an input box: the bound its
// answer is held to, and the figure the answer is stored into.
struct WalkedInput {
    std::string name;
    std::function<void(PlannerMain&)> command;
    std::function<FieldBound(const Workspace&)> bound;
    std::function<double(const Workspace&)> stored;
};

const std::vector<WalkedInput>& walkedInputs() {
    static const std::vector<WalkedInput> table = {
        {"Years Till Harvest", [](PlannerMain& m) { m.HarvestYearCmd(); },
         [](const Workspace& ws) { return harvestYearsBound(maxHarvestYears(ws)); },
         [](const Workspace& ws) { return static_cast<double>(ws.HarvestYears); }},
    };
    return table;
}

// Answers the input box with each text of its bound's cases, then cancels
// the box asked again after a refusal: a taken text is stored with no
// message; a refused one gets a message box, the box asks again, and no
// byte of the project changes.
std::vector<std::string> walkInput(Planner& pl, const WalkedInput& in) {
    std::vector<std::string> faults;
    const Workspace fresh = pl.ws;
    for (const WalkCase& c : casesFor(in.bound(fresh), "", {})) {
        const std::string where = in.name + ", " + c.what + " \"" + c.text + "\": ";
        pl.ws = fresh;
        const std::string before = pl.image();
        const std::size_t messages = pl.ui.messages.size(), asked = pl.ui.inputPrompts.size();
        pl.ui.inputAnswers = {c.text, std::nullopt};
        pl.command(in.command);
        const bool messaged = pl.ui.messages.size() > messages;
        const std::size_t times = pl.ui.inputPrompts.size() - asked;
        if (c.taken) {
            if (messaged) faults.push_back(where + "refused: " + pl.ui.messages.back().text);
            if (in.stored(pl.ws) != c.value) faults.push_back(where + "stored " + std::to_string(in.stored(pl.ws)));
            if (times != 1) faults.push_back(where + "asked " + std::to_string(times) + " times");
        } else {
            if (!messaged) faults.push_back(where + "taken with no message");
            if (times != 2) faults.push_back(where + "asked " + std::to_string(times) + " times, not again once");
            if (pl.image() != before) faults.push_back(where + "the project changed");
        }
    }
    pl.ws = fresh;
    pl.ui.inputAnswers.clear();
    return faults;
}

}  // namespace

TEST(FormsWalk, DoneWithNoEditOnEveryFormChangesNoByte) {
    Planner pl;
    for (const WalkedForm& f : walkedForms()) {
        if (f.stored) f.stored(pl.ws);
        const std::string before = pl.image();
        bool opened = false;
        f.open(pl, [&](QDialog& d) {
            opened = true;
            confirm(pl, f, d);
            return d.result();
        });
        EXPECT_TRUE(opened) << f.name;
        EXPECT_EQ(firstChange(before, pl.image()), "") << f.name;
    }
    for (const auto& m : pl.ui.messages) ADD_FAILURE() << m.text;
}

// Each figure of kForms' planted rows: shown whole with its note, kept bit
// for bit by a Done with no edit (every byte of the save image, once a
// first Done has worked the polygon's curve from it), and refused when the
// same characters are typed over it.
TEST(FormsWalk, AFigureTheBoxCannotTakeIsKeptUntilEdited) {
    Planner pl;
    const Workspace fresh = pl.ws;
    for (const WalkedForm& f : walkedForms())
        for (const PlantedFigure& p : f.planted) {
            const std::string where = f.name + " " + p.box + ", " + p.what + ": ";
            pl.ws = fresh;
            p.plant(pl.ws);
            const WalkedBox box{p.box, FieldBound{}, "", p.stored, false, p.prepare};
            const std::size_t messages = pl.ui.messages.size();
            const Typed first = typeAndConfirm(pl, f, box, nullptr);
            EXPECT_EQ(first.result, QDialog::Accepted) << where << first.tip;
            EXPECT_EQ(p.stored(pl.ws), p.value) << where << "the first Done changed the figure";
            EXPECT_EQ(first.held.toStdString(), p.shown) << where;
            const std::string note = "keeps " + p.shown + ", which cannot be typed here";
            EXPECT_EQ(first.openedTip, note) << where;
            EXPECT_EQ(first.tip, note) << where;
            const std::string kept = pl.image();
            const Typed again = typeAndConfirm(pl, f, box, nullptr);
            EXPECT_EQ(again.result, QDialog::Accepted) << where;
            EXPECT_EQ(firstChange(kept, pl.image()), "") << where << "Done with no edit changed the project";
            for (std::size_t m = messages; m < pl.ui.messages.size(); ++m)
                ADD_FAILURE() << where << "a message on a Done with no edit: " << pl.ui.messages[m].text;
            const std::size_t refusals = pl.ui.messages.size();

            const WalkCase same{p.shown, false, p.value, "typed over with the same characters", p.reason};
            const Typed typed = typeAndConfirm(pl, f, box, &same);
            EXPECT_NE(typed.result, QDialog::Accepted) << where << "typed over, it was taken";
            EXPECT_TRUE(typed.marked) << where;
            EXPECT_NE(typed.tip.find(p.reason), std::string::npos) << where << typed.tip;
            EXPECT_GT(pl.ui.messages.size(), refusals) << where << "no message";
            EXPECT_EQ(firstChange(kept, pl.image()), "") << where << "a refused text changed the project";
        }
}

// The name a box goes by: an editable list's or a spin box's own for the
// line edit Qt puts inside it, so that a row or a reason under the name the
// form gives the box clears it.
std::string boxName(const QWidget* e) {
    const QWidget* holder = e->parentWidget();
    if (qobject_cast<const QComboBox*>(holder) || qobject_cast<const QAbstractSpinBox*>(holder))
        return holder->objectName().toStdString();
    return e->objectName().toStdString();
}

// Whether a box takes typing: shown, enabled and not read-only.
bool typable(const QWidget* e, const QDialog& d) {
    if (!e->isVisibleTo(&d) || !e->isEnabled()) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(e)) return !line->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(e)) return !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(e)) return !rich->isReadOnly();
    return false;
}

// The shown, enabled, editable boxes of the open form (line edits, with
// those inside lists and spin boxes, and text boxes of several lines) that
// are neither a row of the walk nor listed with a reason: boxes nothing
// here types into.
void unwalkedBoxes(const WalkedForm& f, QDialog& d, std::set<std::string>& found) {
    const auto listed = notWalked().find(f.name);
    std::vector<QWidget*> boxes;
    for (QLineEdit* e : d.findChildren<QLineEdit*>()) boxes.push_back(e);
    for (QPlainTextEdit* e : d.findChildren<QPlainTextEdit*>()) boxes.push_back(e);
    for (QTextEdit* e : d.findChildren<QTextEdit*>()) boxes.push_back(e);
    for (QWidget* e : boxes) {
        if (!typable(e, d)) continue;
        const std::string name = boxName(e);
        const bool row = std::any_of(f.boxes.begin(), f.boxes.end(),
                                     [&](const WalkedBox& b) { return name == b.name; });
        if (!row && (listed == notWalked().end() || !listed->second.count(name)))
            found.insert(f.name + ", box \"" + name + "\": shown and editable, yet no row of the walk nor listed");
    }
}

// Every box a walked form shows, as it opens and once each row's option
// has made its box typable, is walked or listed with its reason, so a box
// added to a walked form joins the walk.
TEST(FormsWalk, EveryShownBoxIsWalkedOrListed) {
    Planner pl;
    const Workspace fresh = pl.ws;
    std::set<std::string> found;
    for (const WalkedForm& f : walkedForms()) {
        std::vector<std::function<void(QDialog&)>> prepared = {nullptr};
        for (const WalkedBox& b : f.boxes)
            if (b.prepare) prepared.push_back(b.prepare);
        for (const auto& prepare : prepared) {
            pl.ws = fresh;
            bool opened = false;
            f.open(pl, [&](QDialog& d) {
                opened = true;
                if (prepare) prepare(d);
                unwalkedBoxes(f, d, found);
                return 0;
            });
            EXPECT_TRUE(opened) << f.name;
        }
    }
    for (const std::string& fault : found) ADD_FAILURE() << fault;
    pl.ws = fresh;
}

TEST(FormsWalk, EveryNumericBoxHoldsWhatWasTyped) {
    Planner pl;
    for (const WalkedForm& f : walkedForms())
        for (const WalkedBox& b : f.boxes)
            for (const std::string& fault : walkBox(pl, f, b)) ADD_FAILURE() << fault;
}

TEST(FormsWalk, EveryInputBoxHoldsWhatWasTyped) {
    Planner pl;
    for (const WalkedInput& in : walkedInputs())
        for (const std::string& fault : walkInput(pl, in)) ADD_FAILURE() << fault;
}
