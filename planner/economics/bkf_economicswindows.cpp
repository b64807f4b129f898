/*
 * Builds the planner's three economics dialogs over the workspace and the price and harvest-cost
 * models. SpecCostForm shows the price adjustment slider, three clickable quality labels and the
 * species price list. Editing a row opens SpecForm for that species, and the list is refilled when
 * it closes. SpecForm checks the product lines on each keystroke, stores valid ones and shows
 * their average. HarvestForm sends each typed text and radio choice to its HarvestCostModel, then
 * sync() copies the model's texts, locks and errors back onto the widgets. installEconomicsForms
 * registers the forms as main-window hooks.
 */
#include "bkf_economicswindows.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "akui.h"
#include "bkf_bounds.h"
#include "bkf_helpers.h"
#include "bkf_ntfpwindows.h"
#include "bkf_recordbounds.h"
#include "bkf_refdata.h"
#include "bkf_textlimit.h"

namespace bkf {

namespace {

// A label that runs a handler when clicked.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Empty by default; a label given no handler ignores clicks.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button acts, and the press is not passed on to QLabel.
        if (e->button() == Qt::LeftButton && onClick) onClick();
    }
};

// q turns model text into display text, and s reads widget text back for the models.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }

// Colour of the quality label that sliderChanged highlights; the other labels are painted black.
const QColor kHighlight(128, 0, 128);

// Messages of the species file go to the user; notes on skipped lines are logged.
class UiSink : public MessageSink {
public:
    // Keeps a reference, so the sink must not outlive the ui it reports to.
    explicit UiSink(PlannerUi& ui) : ui_(ui) {}
    void message(const std::string& text, const std::string& title) override {
        ui_.message(text, title, MsgIcon::Exclamation, MsgButtons::Ok);
    }
    // Notes go to the log, so skipped lines raise no dialog.
    void note(const std::string& text) override { LogNote(text); }

private:
    PlannerUi& ui_;
};

}  // namespace

// ---------------------------------------------------------------- frmSpecCost

SpecCostForm::SpecCostForm(Workspace& ws, PlannerUi& ui, const std::string& speciesFile, QWidget* parent)
    : QDialog(parent), ws_(ws), ui_(ui), speciesFile_(speciesFile) {
    setObjectName("frmSpecCost");
    setWindowTitle("Selling Prices");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The fixed size is given in twips, like every placeTw call below.
    setFixedSize(forms::pixelsFromTwips(6300), forms::pixelsFromTwips(4560));

    auto* head = new QLabel("Selling price ($/m\u00B3) by species", this);
    forms::placeTw(head, 120, 90, 4200, 255);
    forms::setFontStyle(head, 0, true);
    // Column 0 takes a line's text before its first tab and column 1 the rest, as fillList splits
    // it.
    lstSpecCost_ = new QTreeWidget(this);
    lstSpecCost_->setObjectName("lstSpecCost");
    lstSpecCost_->setColumnCount(2);
    lstSpecCost_->setHeaderHidden(true);
    lstSpecCost_->setRootIsDecorated(false);
    lstSpecCost_->setFont(QFont(QStringLiteral("Courier New")));
    lstSpecCost_->header()->resizeSection(0, forms::pixelsFromTwips(1300));
    forms::placeTw(lstSpecCost_, 120, 400, 3600, 3500);
    // A double-click does the same as Edit Price on the clicked row.
    connect(lstSpecCost_, &QTreeWidget::itemDoubleClicked, this, [this] { editPrice(); });

    scrPAF_ = new QScrollBar(Qt::Vertical, this);
    scrPAF_->setObjectName("scrPAF");
    scrPAF_->setRange(kPriceAdjMin, kPriceAdjMax);
    // A page step of 25 moves from Low Quality (75) to Average (100).
    scrPAF_->setPageStep(25);
    scrPAF_->setSingleStep(1);
    // A starting value only; the loaded adjustment replaces it below.
    scrPAF_->setValue(kPriceAdjDefault);
    forms::placeTw(scrPAF_, 3900, 400, 255, 3500);
    connect(scrPAF_, &QScrollBar::valueChanged, this, [this](int v) { sliderChanged(v); });

    const struct {
        const char* text;
        int top;
        int value;
    } labels[] = {{"Low Quality", 400, 75}, {"High Quality", 3645, 150}, {"Average", 400 + 3245 / 3, 100}};
    for (const auto& l : labels) {
        auto* lab = new ClickLabel(l.text, this);
        // lbl_ keeps this order (Low, High, Average), and sliderChanged highlights the label whose
        // index equals highlightFor(v), so this order matters.
        lbl_.add(lab);
        forms::placeTw(lab, 4230, l.top, 1300, 255);
        lab->setCursor(Qt::PointingHandCursor);
        const int v = l.value;
        // Setting the slider fires valueChanged, so the highlight and the list follow a click.
        lab->onClick = [this, v] { scrPAF_->setValue(v); };
    }
    forms::makeButton(this, "cmdEditCost", "Edit Price", 4230, 1900, 1900, 375);
    forms::makeButton(this, "cmdResetCosts", "Reset All Prices", 4230, 2400, 1900, 375);
    auto* done = forms::makeButton(this, "cmdDone", "Done", 4230, 4020, 1900, 375);
    done->setDefault(true);
    // Found by the object names given to makeButton, so a renamed button must be renamed here too.
    connect(findChild<QPushButton*>("cmdEditCost"), &QPushButton::clicked, this, [this] { editPrice(); });
    connect(findChild<QPushButton*>("cmdResetCosts"), &QPushButton::clicked, this, [this] { resetPrices(); });
    connect(done, &QPushButton::clicked, this, [this] { finish(); });

    // Load: the adjustment is clamped and kept at once.
    ws_.PriceAdjPercent = static_cast<int16_t>(clampAdj(ws_.PriceAdjPercent));
    // Blocks valueChanged while setting the loaded value, so sliderChanged runs once, directly,
    // below.
    const QSignalBlocker b(scrPAF_);
    scrPAF_->setValue(ws_.PriceAdjPercent);
    sliderChanged(ws_.PriceAdjPercent);
}

// Runs on each slider move and prices the list at v, but it leaves ws_.PriceAdjPercent unchanged;
// only finish stores it.
void SpecCostForm::sliderChanged(int v) {
    const int h = highlightFor(v);
    for (int i = 0; i < lbl_.count(); ++i) {
        QPalette p = lbl_(i)->palette();
        p.setColor(QPalette::WindowText, i == h ? kHighlight : QColor(Qt::black));
        lbl_(i)->setPalette(p);
    }
    fillList(v);
}

void SpecCostForm::fillList(int v) {
    // Deletes the previous items before the lines for v are added.
    lstSpecCost_->clear();
    for (const auto& line : priceListLines(ws_, projectZone(ws_), v)) {
        // With no tab, find gives npos, so the whole text goes to column 0 and npos + 1 wraps to
        // 0, putting the whole text in column 1 as well.
        const auto tab = line.text.find('\t');
        auto* item = new QTreeWidgetItem(lstSpecCost_, {q(line.text.substr(0, tab)), q(line.text.substr(tab + 1))});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // The species number kept here is what editPrice passes to SpecForm.
        item->setData(0, Qt::UserRole, line.species);
    }
}

void SpecCostForm::editPrice() {
    QTreeWidgetItem* item = lstSpecCost_->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) {
        ui_.message("Please select a species first", kProgramTitle, MsgIcon::None, MsgButtons::Ok);
        return;
    }
    // SpecForm writes into ws_ itself; the list is then refilled at the slider's present value to
    // show the new price.
    SpecForm spec(ws_, item->data(0, Qt::UserRole).value<int>(), this);
    forms::showModal(spec);
    fillList(scrPAF_->value());
}

void SpecCostForm::resetPrices() {
    // The species table is read again whole (names, aliases and every
    // product line): asked first.
    if (ui_.message("Reset the prices and product lines of every species to the program's defaults?", kProgramTitle,
                    MsgIcon::Question, MsgButtons::YesNo) != kAnswerYes)
        return;
    // Problems in the species file reach the user as message boxes, and skipped-line notes go to
    // the log.
    UiSink sink(ui_);
    LoadSpeciesFile(speciesFile_, ws_, sink);
    // The reloaded adjustment may lie outside the slider's range, so it is clamped and stored
    // again.
    ws_.PriceAdjPercent = static_cast<int16_t>(clampAdj(ws_.PriceAdjPercent));
    // As in the constructor, the blocker keeps setValue from running sliderChanged a second time.
    const QSignalBlocker b(scrPAF_);
    scrPAF_->setValue(ws_.PriceAdjPercent);
    sliderChanged(ws_.PriceAdjPercent);
}

void SpecCostForm::finish() {
    // The only place the slider's value is written back to the workspace.
    ws_.PriceAdjPercent = static_cast<int16_t>(scrPAF_->value());
    accept();
}

void SpecCostForm::keyPressEvent(QKeyEvent* e) {
    // Enter and Esc both mean Done.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        finish();
        return;
    }
    // Every other key keeps QDialog's handling.
    QDialog::keyPressEvent(e);
}

// -------------------------------------------------------------------- frmSpec

SpecForm::SpecForm(Workspace& ws, int species, QWidget* parent)
    : QDialog(parent), ws_(ws), species_(species), zone_(projectZone(ws)) {
    setObjectName("frmSpec");
    setWindowTitle("Species Selling Price Calculator");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(7800), forms::pixelsFromTwips(5700));
    auto* name = new QLabel("Species Name", this);
    name->setObjectName("lblSpecies");
    forms::placeTw(name, 120, 90, 7500, 375);
    forms::setFontStyle(name, 12, true);
    // The species number also travels on the label as its "tag" property.
    name->setProperty("tag", species);
    const struct {
        const char* text;
        int left, width;
    } heads[] = {{"Product (Select or enter product name)", 120, 3600},
                 {"Value ($/m\u00B3)", 3840, 1400},
                 {"% of Species volume", 5360, 2300}};
    for (const auto& h : heads) {
        auto* l = new QLabel(h.text, this);
        forms::placeTw(l, h.left, 540, h.width, 255);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // Runs kPriceLines + 1 times. The last row is the average row, with a label in place of a
    // combo box, so txtValue_ and txtPerc_ hold one more box than cmbProduct_, at index
    // kPriceLines. Row i sits at 840 + i * 360 twips: row 0 at 840, row 1 at 1200.
    for (int i = 0; i <= kPriceLines; ++i) {
        const int top = 840 + i * 360;
        if (i < kPriceLines) {
            auto* c = cmbProduct_.add(new QComboBox(this));
            c->setEditable(true);
            // Holds a product name to kCountedTextMax characters as typed.
            holdToLength(c->lineEdit(), static_cast<int>(kCountedTextMax));
            for (const auto& p : productChoices()) c->addItem(q(p));
            forms::placeTw(c, 120, top, 3600, 315);
        } else {
            auto* t = new QLabel("Average Value", this);
            t->setObjectName("lblTotal");
            t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            forms::placeTw(t, 120, top + 60, 3600, 315);
            forms::setFontStyle(t, 0, true);
        }
        auto* v = txtValue_.add(new QLineEdit(this));
        auto* p = txtPerc_.add(new QLineEdit(this));
        // The average row is lowered 60 twips below its row position.
        forms::placeTw(v, 3840, top + (i == kPriceLines ? 60 : 0), 1400, 315);
        forms::placeTw(p, 5360, top + (i == kPriceLines ? 60 : 0), 2300, 315);
        v->setAlignment(Qt::AlignRight);
        p->setAlignment(Qt::AlignRight);
        if (i == kPriceLines) {
            // The average boxes only show CalcAverage's result and cannot be typed into.
            v->setReadOnly(true);
            p->setReadOnly(true);
            forms::setBackColour(v, formColour());
            forms::setBackColour(p, formColour());
        } else {
            // Connected to value and percent boxes only, so a product name changed alone is stored
            // at the next value or percent change, or at done.
            auto step = [this] {
                // ShowInfo's setText calls fire textChanged during construction. Without this
                // gate, each of them would store half-loaded lines over the species' record.
                if (!ready_) return;
                // Invalid lines are not stored, and markErrors has already cleared the average.
                if (!markErrors(lines())) return;
                SaveToMem();
                CalcAverage();
            };
            connect(v, &QLineEdit::textChanged, this, step);
            connect(p, &QLineEdit::textChanged, this, step);
        }
    }
    auto* done = forms::makeButton(this, "cmdDone", "Done", 5960, 4920, 1700, 375);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { accept(); });
    // Loads while ready_ is still false, so loading stores nothing.
    ShowInfo();
    ready_ = true;
}

void SpecForm::ShowInfo() {
    // Species 0 and out-of-range numbers leave the heading as "Species Name".
    if (species_ > 0 && species_ < static_cast<int>(ws_.SpeciesTable.size()))
        findChild<QLabel*>("lblSpecies")
            ->setText(q(utf8FromCp1252(TrimFixStr(ws_.SpeciesTable[static_cast<std::size_t>(species_)].Name))));
    const PriceLineSet lines = showPriceLines(speciesPriceRec(ws_, species_, zone_));
    for (int i = 0; i < kPriceLines; ++i) {
        const auto& l = lines[static_cast<std::size_t>(i)];
        cmbProduct_(i)->setCurrentText(q(l.product));
        txtPerc_(i)->setText(q(l.percent));
        txtValue_(i)->setText(q(l.value));
    }
    // Qualified because the local lines shadows the member function.
    if (markErrors(SpecForm::lines())) CalcAverage();
}

PriceLineSet SpecForm::lines() const {
    PriceLineSet lines;
    for (int i = 0; i < kPriceLines; ++i)
        lines[static_cast<std::size_t>(i)] = {s(cmbProduct_(i)->currentText()), s(txtValue_(i)->text()),
                                              s(txtPerc_(i)->text())};
    return lines;
}

bool SpecForm::markErrors(const PriceLineSet& typed) {
    const PriceLineErrors e = checkPriceLines(typed);
    // An empty reason restores the box's normal colour and clears its tooltip; otherwise the box
    // is coloured as an error and the reason becomes its tooltip.
    auto mark = [](QLineEdit* w, const std::string& why, const QColor& ok) {
        forms::setBackColour(w, why.empty() ? ok : errorColour());
        w->setToolTip(q(why));
    };
    for (int i = 0; i < kPriceLines; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        mark(txtValue_(i), e.value[ii], entryColour());
        mark(txtPerc_(i), e.percent[ii], entryColour());
        // The product list keeps its own look unless its name is refused.
        QComboBox* product = cmbProduct_(i);
        if (!e.product[ii].empty())
            forms::setBackColour(product, errorColour());
        else if (product->property("backColour").isValid())
            forms::setBackColour(product, entryColour());
        product->setToolTip(q(e.product[ii]));
    }
    if (!e.any()) return true;
    // No average can be worked out from these lines: none is shown.
    txtValue_(kPriceLines)->clear();
    txtPerc_(kPriceLines)->clear();
    return false;
}

// Writes every typed line into the species' price record for the project's zone.
void SpecForm::SaveToMem() { savePriceLines(speciesPriceRec(ws_, species_, zone_), lines()); }

void SpecForm::CalcAverage() {
    // storeAverage both stores the species' price and returns the average and the percent total
    // that are shown.
    const PriceAverage a = storeAverage(ws_, species_, zone_);
    txtValue_(kPriceLines)->setText(q(plainNumber(a.average.asDouble())));
    txtPerc_(kPriceLines)->setText(q(plainNumber(a.total)));
}

// QDialog's accept and reject both end here, so Done, Esc and the close box all keep the dialog
// open while any line is refused.
void SpecForm::done(int r) {
    if (!markErrors(lines())) {
        appkit::MessageBox(this, kMsgFixErrors, kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
        return;
    }
    // Saved again even if the last keystroke stored already, so the record matches the boxes at
    // close.
    SaveToMem();
    CalcAverage();
    QDialog::done(r);
}

// ----------------------------------------------------------------- frmHarvest

namespace {
using HF = HarvestCostModel;
}

// The model works on a copy of CurHarvCost, with the zone, the harvested volume per hectare from
// computeV, and the polygon's area.
HarvestForm::HarvestForm(Workspace& ws, QWidget* parent)
    : QDialog(parent),
      ws_(ws),
      model_(ws.CurHarvCost, ws.ref, projectZone(ws),
             computeV(ws.CurPolyRec, ws.CurCruise, ws.CurCurve, ws.HarvestYears), ws.CurPolyRec.AreaHa) {
    setObjectName("frmHarvest");
    setWindowTitle(q("Timber Harvesting Cost - " + utf8FromCp1252(ws.CurPolyRec.Name.trimmed())));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(10440), forms::pixelsFromTwips(6480));

    // textEdited fires only for the user's typing, not for setText, so sync's own updates never
    // reach model_.type.
    auto field = [this](QWidget* parent, HF::Field f, const std::string& name, int l, int t, int w) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(q(name));
        e->setAlignment(Qt::AlignRight);
        forms::placeTw(e, l, t, w, 300);
        fields_[f] = e;
        connect(e, &QLineEdit::textEdited, this, [this, f](const QString& t) {
            if (syncing_) return;
            model_.type(f, s(t));
            sync();
        });
        return e;
    };
    auto label = [](QWidget* parent, const char* text, int l, int t, int w) {
        auto* lab = new QLabel(text, parent);
        forms::placeTw(lab, l, t, w, 300);
        return lab;
    };
    const auto& caps = harvestOptionCaptions();
    const struct {
        const char* title;
        int left, top, height;
    } frames[6] = {
        {"Logging Cost (includes planning)", 120, 90, 1560},
        {"Partial Cutting Cost", 120, 1740, 1290},
        {"Road Construction Cost", 120, 3120, 1800},
        {"Truck Hauling Cost", 5280, 90, 1290},
        {"Reforestation Cost", 5280, 1470, 1290},
        {"Other Costs (Taxes / Fees / etc)", 5280, 2850, 2070},
    };
    // The frame index g is used both as HF::Group and as HF::Field, so the frames must stay in
    // that order.
    const char* groupNames[6] = {"optDiff", "optSilvi", "optRoad", "optHaul", "optBasic", "optOther"};
    for (int g = 0; g < 6; ++g) {
        auto* fr = new QGroupBox(frames[g].title, this);
        fr->setObjectName(q("fraCost_" + std::to_string(g)));
        forms::placeTw(fr, frames[g].left, frames[g].top, 5040, frames[g].height);
        for (std::size_t k = 0; k < caps[static_cast<std::size_t>(g)].size(); ++k) {
            auto* o = new QRadioButton(q(caps[static_cast<std::size_t>(g)][k]), fr);
            o->setObjectName(q(std::string(groupNames[g]) + "_" + std::to_string(k)));
            // Options are 300 twips apart, so option 2 sits at 870.
            forms::placeTw(o, 120, 270 + static_cast<int>(k) * 300, 3660, 285);
            options_[static_cast<std::size_t>(g)].push_back(o);
            connect(o, &QRadioButton::toggled, this, [this, g, k](bool on) {
                // toggled also fires for the button being unchecked; only the newly checked one is
                // passed to the model.
                if (syncing_ || !on) return;
                model_.choose(HF::Group(g), static_cast<int>(k));
                sync();
            });
        }
        label(fr, "$/m\u00B3", 3840, 60, 1080)->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // Each frame's $/m³ box is Field(g), named txtDolM_g.
        field(fr, HF::Field(g), "txtDolM_" + std::to_string(g), 3840, 330, 1080);
    }
    // Hauling distance, reforestation per hectare, the other amounts.
    QWidget* haul = findChild<QGroupBox*>("fraCost_3");
    field(haul, HF::Dist, "txtDist", 1440, 850, 900);
    label(haul, "(km)", 2400, 850, 600);
    QWidget* basic = findChild<QGroupBox*>("fraCost_4");
    field(basic, HF::Basic, "txtBasic", 1440, 850, 900);
    label(basic, "($/ha)", 2400, 850, 700);
    QWidget* other = findChild<QGroupBox*>("fraCost_5");
    for (int k = 0; k < 2; ++k) {
        // As wide as the room before the amount box, so "$/ha" reads whole.
        options_[5][static_cast<std::size_t>(k)]->setFixedWidth(forms::pixelsFromTwips(860));
        field(other, HF::Field(HF::Other0 + k), "txtOther_" + std::to_string(k), 1000, 270 + k * 300, 1200);
    }
    label(other, "Description", 120, 1200, 1200);
    field(other, HF::Desc, "txtDesc", 120, 1500, 4800)->setAlignment(Qt::AlignLeft);
    // The box takes at most 32 characters, the length of the description field.
    holdToLength(fields_[HF::Desc], 32);

    // The totals.
    auto* tot = label(this, "TOTAL", 120, 5160, 900);
    forms::setFontStyle(tot, 0, true);
    const struct {
        HF::Field f;
        const char* unit;
        int left;
    } totals[] = {{HF::DolM8, "$", 1080},
                  {HF::DolM7, "$/ha", 3420},
                  {HF::DolM6, "$/m\u00B3", 5760},
                  {HF::DolM9, "m\u00B3", 8100}};
    for (const auto& t : totals) {
        // Named after the field's enum number, so the totals share the txtDolM_ prefix with the
        // cost boxes.
        field(this, t.f, "txtDolM_" + std::to_string(static_cast<int>(t.f)), t.left, 5040, 1300);
        label(this, t.unit, t.left + 1360, 5040, 600);
    }
    // A polygon held out of the totals (a figure of its own outside its
    // bound): the totals are not worked out, and the form says why.
    const std::vector<BoundBreach> held = polygonBreachesBesideCosts(ws_, ws_.CurPolyIndex);
    if (!held.empty()) {
        model_.holdOut(
            "This polygon is held out of the totals until its figures are mended in its form, so no "
            "totals are shown: " +
            held.front().text +
            (held.size() > 1 ? " (and " + std::to_string(held.size() - 1) + " more)" : std::string()));
        auto* note = new QLabel(this);
        forms::placeTw(note, 120, 5460, 6840, 900);
        note->setObjectName("lblHeldOut");
        note->setText(q(model_.heldOut()));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        forms::setBackColour(note, errorColour());
    }
    auto* cancel = forms::makeButton(this, "cmdCancel", "Cancel", 7080, 5700, 1500, 420);
    auto* done = forms::makeButton(this, "cmdDone", "Done", 8760, 5700, 1500, 420);
    done->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(done, &QPushButton::clicked, this, [this] { finish(); });

    // load fills the model's texts from the record, and sync then paints them onto the widgets.
    model_.load();
    sync();
}

void HarvestForm::sync() {
    // setChecked fires toggled, which would call model_.choose again; the flag stops such feedback
    // while the widgets are updated.
    syncing_ = true;
    for (int f = 0; f < HF::kFields; ++f) {
        QLineEdit* e = fields_[static_cast<std::size_t>(f)];
        if (!e) continue;
        const QString t = q(model_.text(HF::Field(f)));
        // Text is replaced only when it differs, since setText resets the cursor of the box being
        // typed in.
        if (e->text() != t) e->setText(t);
        const bool locked = model_.locked(HF::Field(f));
        const std::string& error = model_.error(HF::Field(f));
        e->setReadOnly(locked);
        // Locked boxes are skipped by Tab as well as made read-only.
        e->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
        // An error colour wins over the locked form colour, which wins over the entry colour.
        forms::setBackColour(e, !error.empty() ? errorColour() : locked ? formColour() : entryColour());
        e->setToolTip(q(error));
    }
    for (int g = 0; g < 6; ++g) {
        const int k = model_.option(HF::Group(g));
        const auto& opts = options_[static_cast<std::size_t>(g)];
        // An option number outside the group's buttons leaves that group's radios as they are.
        if (k >= 0 && k < static_cast<int>(opts.size())) opts[static_cast<std::size_t>(k)]->setChecked(true);
    }
    syncing_ = false;
}

void HarvestForm::finish() {
    const bool valid = model_.validate();
    // Runs before the check so that the errors validate just set are shown when the message
    // appears.
    sync();
    if (!valid) {
        appkit::MessageBox(this, kMsgFixErrors, kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
        return;
    }
    ws_.CurHarvCost = model_.rec();
    const auto i = static_cast<std::size_t>(ws_.CurPolyIndex);
    // The polygon's own record is written only when the current index lies inside PolyHarvCost;
    // the working copy is always updated.
    if (i < ws_.PolyHarvCost.size()) ws_.PolyHarvCost[i] = model_.rec();
    accept();
}

// ---------------------------------------------------------------------------

void installEconomicsForms(BkfMainWindow& main) {
    main.setFormHook(FormId::SpecCost, [&main] {
        Workspace& ws = main.workspace();
        // The species file is read from the program folder whenever the form's reset runs.
        SpecCostForm form(ws, main, main.model().paths().programFolder + "species.dat", &main);
        forms::showModal(form);
        // A reset may bring another number of species: the rows follow.
        if (ws.SpeciesCount != main.model().grid.layoutS()) main.model().grid.LayoutGrid();
    });
    main.setFormHook(FormId::Harvest, [&main] {
        HarvestForm form(main.workspace(), &main);
        forms::showModal(form);
    });
    installNtfpForm(main);
}

}  // namespace bkf
