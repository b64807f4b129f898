// The price editors (11070 lumber, 11060 log; prices or increases) and
// ProductPriceDialog 11100 "Market Analysis and Prices".
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "aktext.h"
#include "econ_dialogs.h"
#include "tessslider.h"

using namespace appkit;

namespace {
// Control ids of the species combo, the lumber and log groups and the log heading.
enum : int { IdSpecies = 1001, IdLumberGroup = 31001, IdLogGroup = 1000, IdLogHeading = 101 };
}

// --- PriceEditorDialog -----------------------------------------------------------------------

int PriceEditorDialog::editId(int k) const { return model_->lumber() ? 100 * k + 1003 : 100 * k + 1604; }

// Resource 11070 serves both lumber tables and 11060 both log tables. The model works on the copy
// passed in, not on the caller's record.
PriceEditorDialog::PriceEditorDialog(QWidget* parent, EconomicSpecs& copy, const InRcd& in, PriceTable table)
    : EconDialog(parent, (table == PriceTable::LumberPrices || table == PriceTable::LumberIncreases) ? 11070 : 11060,
                 "", 30527),
      model_(std::make_unique<PriceEditorModel>(copy, in, table, CurrentEconUnits())) {
    PriceEditorModel& m = *model_;
    setCaption(m.caption());
    if (m.increases()) setHelpContext(30520);
    addStatic(-1, "Species:", {0, 0});
    addCombo(IdSpecies, false, {0, 1, 1, 3});
    for (const std::string& name : m.speciesNames()) addString(IdSpecies, name);
    const bool lumber = m.lumber();
    // Lumber and log editors give their group different ids, and only the log editor gets a
    // heading row.
    QGroupBox* box = addGroup(lumber ? IdLumberGroup : IdLogGroup, m.caption(), {1, 0, 1, 4});
    if (!lumber) addStatic(IdLogHeading, m.heading(), {0, 0, 1, 2, box});
    for (int k = 0; k < m.fieldCount(); ++k) {
        const int row = k + 1;
        const PriceFieldSpec f = m.fieldSpec(k);
        // Ids follow the row k: a log row k=0 has label 1602, before 1403, edit 1604, scroll 1607
        // and after 1405, while a lumber row k=0 has before 1002, edit 1003, scroll 1004 and after
        // 1005. Only the first four lumber rows get a label id (101 to 104); later ones get -1.
        const int label = lumber ? (k < 4 ? 101 + k : -1) : 100 * k + 1602;
        const int before = lumber ? 100 * k + 1002 : 100 * k + 1403;
        const int scroll = lumber ? 100 * k + 1004 : 100 * k + 1607;
        const int after = lumber ? 100 * k + 1005 : 100 * k + 1405;
        addStatic(label, m.fieldLabel(k), {row, 0, 1, 1, box});
        addStatic(before, m.before(k), {row, 1, 1, 1, box})->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        addEdit(editId(k), {row, 2, 1, 1, box})->setMaximumWidth(110);
        addScroll(scroll, {row, 3, 1, 1, box})->setMinimumWidth(140);
        if (lumber)
            addStatic(after, m.after(k), {row, 4, 1, 1, box});
        else
            AddVolumeUnit(*this, after, m.after(k), {row, 4, 1, 1, box}, 0, 100 * k + 1406, !m.increases());
        // Range, step, decimals and integer-ness come from the model's field spec for this row.
        BindSlider(editId(k), scroll, f.isInt, f.min, f.max, f.step, f.decimals);
        // Price rows are read as amounts; increase rows are left as percents.
        if (!m.increases()) ReadAmounts({editId(k)});  // prices, not percents
    }
    addRowButton(IdUseDefaults, lumber ? "Use Default" : "Use Defaults");
    addOkCancelHelp();
    // On a species change the typed texts are handed to the model before it switches, so values
    // typed for the species being left come back when it is chosen again. Nothing reaches the
    // record before OK.
    on(IdSpecies, Event::SelChange, [this] {
        // A field that is no number keeps its species shown.
        if (!TessSliderTextsRead(this)) {
            // An unreadable box puts the combo back on the model's species and skips the switch,
            // so the typed text stays beside the species it belongs to.
            setSelIndex(IdSpecies, model_->current());
            return;
        }
        model_->Select(selIndex(IdSpecies), Texts());
        WriteFields();
    });
    WriteFields();
}

PriceEditorDialog::~PriceEditorDialog() = default;

// Answers one text per field in row order. An untouched box gives an empty string, so the model
// keeps the stored value rather than a rounded one.
std::vector<std::string> PriceEditorDialog::Texts() const {
    std::vector<std::string> out;
    for (int k = 0; k < model_->fieldCount(); ++k) {
        // A box the user left as written gives no text: its value keeps
        // every digit its per-ft3 text would round off.
        TessSlider* s = slider(editId(k));
        out.push_back(s && !s->Untouched() ? s->GetText() : std::string());
    }
    return out;
}

// The combo is set first. The texts and values from the model are assumed to hold fieldCount
// entries each.
void PriceEditorDialog::WriteFields() {
    setSelIndex(IdSpecies, model_->current());
    const std::vector<std::string> t = model_->FieldTexts();
    const std::vector<double> v = model_->FieldValues();
    for (int k = 0; k < model_->fieldCount(); ++k) setSliderText(editId(k), t[k], v[k]);
}

// Changes only the model. The base dialog is expected to rewrite the fields afterwards.
void PriceEditorDialog::Defaults() { model_->UseDefault(); }

// The model stores the fields into its copy on OK.
void PriceEditorDialog::ReadFields() { model_->Commit(Texts()); }

// --- ProductPriceDialog ---------------------------------------------------------------------------

namespace {
enum : int { IdLumber = 118, IdLog = 117, IdPriceButton = 116 };
}

// The radios change only lumber_ until ReadFields stores it, so a cancelled dialog leaves
// use_lumber as it was.
ProductPriceDialog::ProductPriceDialog(QWidget* parent, EconomicSpecs& econ, SiteGeography& geo, const InRcd& in)
    : EconDialog(parent, 11100, "Market Analysis and Prices", 30527),
      es_(econ),
      geo_(geo),
      in_(in),
      lumber_(econ.use_lumber != 0) {
    addRadio(IdLumber, "Lumber && Chips", 1, {0, 0});
    addRadio(IdLog, "Log", 1, {1, 0});
    QGroupBox* box = addGroup(-1, "Prices ($)", {2, 0});
    // The price button's caption is the short market summary for the chosen product.
    addButton(IdPriceButton, "", {0, 0, 1, 1, box})->setMinimumWidth(260);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    on(IdLumber, Event::Clicked, [this] {
        lumber_ = true;
        WriteFields();
    });
    on(IdLog, Event::Clicked, [this] {
        lumber_ = false;
        WriteFields();
    });
    // Opens the price editor for the product chosen now, not the stored one, on the copy that
    // RunOnCopies hands over; the geography it passes is ignored. The summary is rewritten
    // whatever the editor answers.
    on(IdPriceButton, Event::Clicked, [this] {
        const PriceTable table = lumber_ ? PriceTable::LumberPrices : PriceTable::LogPrices;
        RunOnCopies(es_, nullptr, false, [&](EconomicSpecs& copy, SiteGeography&) {
            PriceEditorDialog d(this, copy, in_, table);
            return d.Execute();
        });
        WriteFields();
    });
    WriteFields();
}

void ProductPriceDialog::WriteFields() {
    setCheck(IdLumber, lumber_);
    setCheck(IdLog, !lumber_);
    // The log summary also takes the units in u_; the lumber summary needs none.
    setText(IdPriceButton, lumber_ ? LumberMarketSummary(es_, in_, SummaryForm::Short)
                                   : LogMarketSummary(es_, in_, u_, SummaryForm::Short));
}

// DefaultProductChoice may change both es_ and geo_. lumber_ is read back from it so that the
// radios follow.
void ProductPriceDialog::Defaults() {
    DefaultProductChoice(&es_, &geo_);
    lumber_ = es_.use_lumber != 0;
}

// Stores only the product choice. Prices reach es_ through the editor's copies.
void ProductPriceDialog::ReadFields() { es_.use_lumber = isChecked(IdLumber) ? 1 : 0; }
