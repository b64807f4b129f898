/*
 * Builds the Qt dialogs frmNTFP and frmAddNF on top of NtfpFormModel and the product-form
 * functions. NtfpForm lays its widgets out in twips, records each text field and level list by its
 * model index, passes every user action (a list choice, typing, a focus loss, a double click, a
 * tab click) to the model, and then calls sync(). sync() copies every field, list, caption and
 * button state back into the widgets. While it runs, syncing_ is set, so the signals and events
 * its own writes raise are ignored. AddProductForm shows a catalogue entry's texts, checks them on
 * Update and stores them with storeProduct. installNtfpForm opens the form modally and re-lays out
 * the summary grid's product rows when a product was renamed.
 */
#include "bkf_ntfpwindows.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>

#include "akui.h"
#include "bkf_bounds.h"
#include "bkf_catalogue.h"
#include "bkf_helpers.h"
#include "bkf_refdata.h"
#include "bkf_textlimit.h"

namespace bkf {

namespace {

using NF = NtfpFormModel;

// UTF-8 std::string to QString. The model's texts are UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }
// QString back to UTF-8 std::string.
std::string s(const QString& t) { return t.toStdString(); }
// Multi-line texts keep CR LF line ends in the catalogue; the text boxes
// take LF.
QString lines(const std::string& crlf) { return q(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// The reverse of lines(), for the notes box. The copy is needed because QString::replace changes
// the string in place. Example: "a\nb" becomes "a\r\nb".
std::string crlfLines(const QString& text) {
    return s(QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

// The caption colour of every frame made by frame().
const QColor kBlue(0, 0, 255);
const QColor kInstructionColour(255, 255, 192);
const QColor kTotalColour(192, 255, 255);

// A QLabel placed in twips. Its height defaults to 300 twips, one text row.
QLabel* label(QWidget* parent, const QString& text, int l, int t, int w, int h = 300) {
    auto* lab = new QLabel(text, parent);
    forms::placeTw(lab, l, t, w, h);
    return lab;
}

// The object name matters: sync() and the frmAddNF constructor look the frames "fraValue",
// "fraCost" and "fraOthe" up by it with findChild.
QGroupBox* frame(QWidget* parent, const char* name, const char* title, int l, int t, int w, int h) {
    auto* fr = new QGroupBox(title, parent);
    fr->setObjectName(name);
    forms::placeTw(fr, l, t, w, h);
    forms::setCaptionColour(fr, kBlue);
    return fr;
}

// Column positions (twips) of a row in the Value and Cost frames.
constexpr int kRowLabel = 120, kRowList = 1740, kRowField = 3060;
// The width of a list, the gap of 60 twips and the width of a field add up to the span of a
// full-width row: 1260 + 60 + 1500 = 2820.
constexpr int kListWidth = 1260, kFieldWidth = 1500, kRowHeight = 315;
// Rows start 330 twips inside a frame and are 390 apart. Example: row 4 has its top at 330 + 4*390
// = 1890.
int rowTop(int row) { return 330 + row * 390; }

}  // namespace

// -------------------------------------------------------------------- frmNTFP

NtfpForm::NtfpForm(Workspace& ws, PlannerUi& ui, const std::string& docFolder, const std::string& userDataFolder,
                   QWidget* parent)
    : QDialog(parent), ws_(ws), ui_(ui), docFolder_(docFolder), userDataFolder_(userDataFolder), model_(ws) {
    setObjectName("frmNTFP");
    setWindowTitle("Non Timber Forest Products");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(9960), forms::pixelsFromTwips(7620));

    // The builders must run in this order. The product frame parents the Value and Cost frames,
    // and buildLevelRows and buildValueAndCostTotals fill fields_ and lists_ inside those frames,
    // which sync() then reads.
    buildMenu();
    buildInstructionsAndTabs();
    QGroupBox* product = buildProductFrame();
    QGroupBox* value = frame(product, "fraValue", "Value", 120, 1620, 4680, 2340);
    QGroupBox* cost = frame(product, "fraCost", "Cost", 4920, 1620, 4680, 3150);
    buildLevelRows(value, cost);
    buildValueAndCostTotals(value, cost);
    buildNetValueAndButtons();

    // load() fills the model's fields and lists first, so the first sync() has content to show.
    model_.load();
    sync();
}

void NtfpForm::buildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBar");
    forms::placeTw(bar, 0, 0, 9960, 330);
    QMenu* products = bar->addMenu("Products");
    products->setObjectName("mnuProducts");
    forms::menuItem(products, "mnuCreateNewProduct", "Create New Product", "", [this] { createNewProduct(); });
    forms::menuItem(products, "mnuEdit", "Edit Current Product", "", [this] { editCurrentProduct(); });
    products->addSeparator();
    forms::menuItem(products, "mnuSaveProducts", "Save Products as program defaults", "", [this] { saveProducts(); });
    products->addSeparator();
    forms::menuItem(products, "mnuDone", "Done", "", [this] { reject(); });
}

// The instructions and the tab of each of the three products.
void NtfpForm::buildInstructionsAndTabs() {
    auto* info = label(this,
                       "You can add up to three non timber forest products to each piece of land. Pick a tab for "
                       "each product, select the product, then choose its value and costs from the catalogue "
                       "levels or type your own amounts.",
                       120, 420, 9720, 660);
    info->setObjectName("lblInstructions");
    info->setWordWrap(true);
    info->setFrameShape(QFrame::Box);
    info->setMargin(3);
    info->setAutoFillBackground(true);
    forms::setBackColour(info, kInstructionColour);

    // Three tabs, one per slot. The "1".."3" texts are replaced at once by the model's captions in
    // sync().
    tsNTP_ = new QTabBar(this);
    tsNTP_->setObjectName("tsNTP");
    tsNTP_->setExpanding(true);
    for (int i = 0; i < 3; ++i) tsNTP_->addTab(QString::number(i + 1));
    forms::placeTw(tsNTP_, 120, 1170, 9720, 375);
    // sync() itself sets the current index, and the syncing_ guard keeps that from re-entering
    // here. When the check fails, the model keeps its shown slot, so the following sync() moves
    // the bar back to the old tab.
    connect(tsNTP_, &QTabBar::currentChanged, this, [this](int i) {
        if (syncing_) return;
        // The shown slot's entries are checked before another is shown:
        // in error, the tab stays where it was.
        if (!model_.validate()) {
            sync();
            ui_.message(kMsgFixErrors, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
            return;
        }
        model_.switchSlot(i);
        sync();
    });
}

// The product's frame: its choice, its document and website and its notes.
QGroupBox* NtfpForm::buildProductFrame() {
    QGroupBox* product = frame(this, "fraProduct", "Non Timber Forest Product", 120, 1545, 9720, 4890);
    label(product, "Select Product:", 120, 330, 1560);
    cmbNFType_ = new QComboBox(product);
    cmbNFType_->setObjectName("cmbNFType");
    forms::placeTw(cmbNFType_, 1740, 300, 3600, kRowHeight);
    // activated fires only for a user's choice, not when sync() sets the index, so chooseProduct
    // runs only on real clicks.
    connect(cmbNFType_, &QComboBox::activated, this, [this](int i) {
        model_.chooseProduct(i);
        sync();
    });
    label(product, "Product Info:", 5760, 330, 1260);
    // Button 0 opens the PDF and button 1 the website, matching the index that
    // NtfpFormModel::launch takes.
    const char* launchCaptions[2] = {"PDF", "Website"};
    const int launchLeft[2] = {7080, 8160}, launchWidth[2] = {1000, 1320};
    for (int i = 0; i < 2; ++i) {
        auto* b = cmdLaunch_.add(new QPushButton(launchCaptions[i], product));
        // With autoDefault off, Enter still reaches Done while a launch button has the focus.
        b->setAutoDefault(false);
        forms::placeTw(b, launchLeft[i], 270, launchWidth[i], 375);
        connect(b, &QPushButton::clicked, this, [this, i] { launch(i); });
    }
    // The read-only notes of the chosen product. sync() fills it through lines(), so the
    // catalogue's CR LF line ends show as LF.
    auto* txtInfo = new QPlainTextEdit(product);
    txtInfo->setObjectName("txtInfo");
    txtInfo->setReadOnly(true);
    txtInfo->setFont(forms::formFont(9.75));
    txtInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    forms::placeTw(txtInfo, 120, 720, 9480, 780);
    fields_[NF::Info] = txtInfo;
    return product;
}

// Records the edit in fields_ under its Field index. That is how sync() and eventFilter map
// between widgets and model fields.
QLineEdit* NtfpForm::fieldEdit(QWidget* parent, NtfpFormModel::Field f, const char* name, int l, int t, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    forms::placeTw(e, l, t, w, kRowHeight);
    fields_[static_cast<std::size_t>(f)] = e;
    return e;
}

// A field the user types into: typing is its change, leaving it its lost
// focus.
QLineEdit* NtfpForm::entryField(QWidget* parent, NtfpFormModel::Field f, const char* name, int l, int t, int w) {
    // textEdited is emitted for user edits only, not for the setText calls in sync(), so the
    // model's change step never runs on its own writes.
    QLineEdit* e = fieldEdit(parent, f, name, l, t, w);
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, [this, f](const QString& t) {
        model_.type(f, s(t));
        sync();
    });
    return e;
}

// Totals sit above OtherDesc in the Field order, so sync() never changes their read-only state,
// focus or colour, and kTotalColour stays.
QLineEdit* NtfpForm::totalField(QWidget* parent, NtfpFormModel::Field f, const char* name, int l, int t, int w) {
    QLineEdit* e = fieldEdit(parent, f, name, l, t, w);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    forms::setBackColour(e, kTotalColour);
    return e;
}

// A row of each catalogue list: its caption, its levels and the amount.
void NtfpForm::buildLevelRows(QGroupBox* value, QGroupBox* cost) {
    // Each row's NtpList value is cast to a Field below. This relies on the first eight Fields
    // following NtpList order (Price->Dol, Units->Unit, and so on).
    const struct {
        NtpList list;
        const char* caption;
        const char* cmb;
        const char* txt;
        QGroupBox* in;
        int row;
    } rows[] = {
        {NtpList::Price, "$ / Unit", "cmbDol", "txtDol", value, 2},
        {NtpList::Units, "Units / Ha", "cmbUnit", "txtUnit", value, 3},
        {NtpList::Cycle, "Cycle (Years)", "cmbCycle", "txtCycle", value, 4},
        {NtpList::Cult, "Cultivation", "cmbCult", "txtCult", cost, 0},
        {NtpList::Harv, "Harvesting", "cmbHarv", "txtHarv", cost, 1},
        {NtpList::Tran, "Transportation", "cmbTran", "txtTran", cost, 2},
        {NtpList::Proc, "Processing", "cmbProc", "txtProc", cost, 3},
        {NtpList::Other, "Other / Description", "cmbOthe", "txtOthe", cost, 4},
    };
    for (const auto& r : rows) {
        const int top = rowTop(r.row);
        // The label fills the row up to 60 twips before the list: 1740 - 120 - 60 = 1560 twips
        // wide.
        QLabel* lab = label(r.in, r.caption, kRowLabel, top + 30, kRowList - kRowLabel - 60);
        auto* c = new QComboBox(r.in);
        c->setObjectName(r.cmb);
        forms::placeTw(c, kRowList, top, kListWidth, kRowHeight);
        lists_[static_cast<std::size_t>(r.list)] = c;
        const NtpList l = r.list;
        connect(c, &QComboBox::activated, this, [this, l](int i) {
            model_.chooseLevel(l, i);
            sync();
        });
        QLineEdit* e = entryField(r.in, static_cast<NF::Field>(r.list), r.txt, kRowField, top, kFieldWidth);
        e->setAlignment(Qt::AlignRight);
        // sync() skips setVisible for the Cycle field and list, so these three widgets stay hidden
        // whatever the model says.
        if (r.list == NtpList::Cycle) {  // the cycle row is never shown
            lab->hide();
            c->hide();
            e->hide();
        }
    }
}

// The area and units of the value, the other cost's description, and the
// totals of value and cost.
void NtfpForm::buildValueAndCostTotals(QGroupBox* value, QGroupBox* cost) {
    label(value, "Area (ha)", kRowLabel, rowTop(0) + 30, 1500);
    entryField(value, NF::Area, "txtArea", kRowList, rowTop(0), kListWidth)->setAlignment(Qt::AlignRight);
    label(value, "Units", kRowLabel, rowTop(1) + 30, 1500);
    // This read-only setting only holds until the first sync(). UnitDesc lies within the fields
    // whose read-only state sync() sets from the model's lock.
    fieldEdit(value, NF::UnitDesc, "txtUnitDesc", kRowList, rowTop(1), kListWidth + 60 + kFieldWidth)
        ->setReadOnly(true);
    label(value, "Total Value", kRowLabel, rowTop(4) + 30, 1500);
    totalField(value, NF::ValueTotDol, "txtValueTotDol", kRowList, rowTop(4), kListWidth);
    totalField(value, NF::ValueDolHa, "txtValueDolHa", kRowField, rowTop(4), kFieldWidth);
    QLineEdit* desc = entryField(cost, NF::OtherDesc, "txtOtherDesc", kRowList, rowTop(5),
                                 kListWidth + 60 + kFieldWidth);
    // 64 characters, the width FormToProduct pads a product's OtherDesc to.
    holdToLength(desc, 64);
    label(cost, "Total Cost", kRowLabel, rowTop(6) + 30, 1500);
    totalField(cost, NF::CostTotDol, "txtCostTotDol", kRowList, rowTop(6), kListWidth);
    totalField(cost, NF::CostDolHa, "txtCostDolHa", kRowField, rowTop(6), kFieldWidth);
    // The net value of the shown slot is kept but not shown.
    QLabel* net = label(cost, "Net Value", kRowLabel, rowTop(7) + 30, 1500);
    // sync() skips setVisible for NetTotDol0 and NetDolHa0 as well, so the net row stays hidden
    // while the model keeps filling it.
    net->hide();
    totalField(cost, NF::NetTotDol0, "txtTotalTotDol_0", kRowList, rowTop(7), kListWidth)->hide();
    totalField(cost, NF::NetDolHa0, "txtTotalDolHa_0", kRowField, rowTop(7), kFieldWidth)->hide();
}

// The net value of all three products, Cancel and Done.
void NtfpForm::buildNetValueAndButtons() {
    QLabel* all = label(this, "Net Value (all products)", 2400, 6585, 4290);
    all->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    forms::setFontStyle(all, 0, true);
    totalField(this, NF::NetTotDol3, "txtTotalTotDol_3", 6780, 6555, kListWidth);
    totalField(this, NF::NetDolHa3, "txtTotalDolHa_3", 8100, 6555, kFieldWidth);

    auto* cancel = forms::makeButton(this, "cmdCancel", "Cancel", 6840, 7035, 1440, 420);
    auto* done = forms::makeButton(this, "cmdDone", "Done", 8400, 7035, 1440, 420);
    // Enter runs finish() from any field. The model's StoreSlot applies the typed amounts that
    // never lost the focus.
    done->setDefault(true);
    cancel->setAutoDefault(false);  // Enter means Done wherever the focus went
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(done, &QPushButton::clicked, this, [this] { finish(); });
}

// Child widgets are destroyed by the QWidget base after model_ and the other members are gone.
// Removing the filters first keeps a late FocusOut from reaching eventFilter and touching a
// destroyed model.
NtfpForm::~NtfpForm() {
    for (QWidget* w : fields_)
        if (w) w->removeEventFilter(this);
}

// Finds the field by a linear search of fields_. A focus loss runs the field's lostFocus step, and
// a double click acts only on Area. The guard ignores focus changes caused by sync() (a field
// losing its focus policy). The base call leaves the event to be delivered as usual.
bool NtfpForm::eventFilter(QObject* watched, QEvent* e) {
    if (!syncing_ && (e->type() == QEvent::FocusOut || e->type() == QEvent::MouseButtonDblClick)) {
        for (int f = 0; f < NF::kFields; ++f) {
            if (fields_[static_cast<std::size_t>(f)] != watched) continue;
            if (e->type() == QEvent::FocusOut)
                model_.lostFocus(static_cast<NF::Field>(f));
            else if (f == NF::Area)
                model_.areaDoubleClick();
            sync();
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void NtfpForm::sync() {
    // The previous flag is restored at the end rather than cleared, so a sync() nested inside
    // another leaves the outer one still guarded.
    const bool was = syncing_;
    syncing_ = true;
    for (int f = 0; f < NF::kFields; ++f) {
        QWidget* w = fields_[static_cast<std::size_t>(f)];
        if (!w) continue;
        const NF::FieldState& st = model_.field(static_cast<NF::Field>(f));
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Setting text only when it differs keeps the cursor position while the user types,
            // because sync() runs after every keystroke.
            if (e->text() != q(st.text)) e->setText(q(st.text));
            // Only the fields up to OtherDesc (the eight amounts, Area, UnitDesc, OtherDesc)
            // follow the model's lock, colour and error. A locked field also loses keyboard focus.
            if (f <= NF::OtherDesc) {
                e->setReadOnly(st.locked);
                e->setFocusPolicy(st.locked ? Qt::NoFocus : Qt::StrongFocus);
                // An error takes precedence over the entry colour. A locked field shows the form
                // colour even when it is marked as an entry.
                forms::setBackColour(e, !st.error.empty()        ? errorColour()
                                        : st.entry && !st.locked ? entryColour()
                                                                 : formColour());
                e->setToolTip(q(st.error));
            }
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            if (t->toPlainText() != lines(st.text)) t->setPlainText(lines(st.text));
        }
        if (f != NF::Cycle && f != NF::NetTotDol0 && f != NF::NetDolHa0) w->setVisible(st.visible);
    }
    // A list is cleared and refilled only when a text or an item's data differs, so unchanged
    // lists are not rebuilt on every keystroke. A pos of -1 clears the selection.
    auto fillList = [](QComboBox* c, const NF::ListState& l) {
        bool same = c->count() == static_cast<int>(l.items.size());
        for (int i = 0; same && i < c->count(); ++i)
            same = c->itemText(i) == q(l.items[static_cast<std::size_t>(i)].first) &&
                   c->itemData(i).value<int>() == l.items[static_cast<std::size_t>(i)].second;
        if (!same) {
            c->clear();
            for (const auto& [text, data] : l.items) c->addItem(q(text), data);
        }
        c->setCurrentIndex(l.pos);
    };
    for (NtpList l : {NtpList::Price, NtpList::Units, NtpList::Cycle, NtpList::Cult, NtpList::Harv, NtpList::Tran,
                      NtpList::Proc, NtpList::Other}) {
        QComboBox* c = lists_[static_cast<std::size_t>(l)];
        fillList(c, model_.list(l));
        if (l != NtpList::Cycle) c->setVisible(model_.list(l).visible);
    }
    fillList(cmbNFType_, model_.products());
    // Without a product the form shows only the product list.
    const bool product = model_.products().pos > 0;
    // This relies on the object names given in the constructor. findChild returns null for an
    // unknown name.
    for (const char* name : {"fraValue", "fraCost"}) findChild<QGroupBox*>(name)->setVisible(product);
    for (int i = 0; i < 3; ++i) tsNTP_->setTabText(i, q(model_.tabCaption(i)));
    // This emits currentChanged when the index moves, which the tab handler ignores while syncing_
    // is set.
    tsNTP_->setCurrentIndex(model_.shownSlot());
    for (int i = 0; i < 2; ++i) cmdLaunch_(i)->setEnabled(model_.launchEnabled(i));
    syncing_ = was;
}

// The check runs first and sync() follows, so the error colours and tooltips show even when the
// dialog stays open. Only a valid form reaches done(), which stores the slots into PolyNTP, and
// accept().
void NtfpForm::finish() {
    const bool valid = model_.validate();
    sync();
    if (!valid) {
        ui_.message(kMsgFixErrors, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
        return;
    }
    model_.done();
    accept();
}

// A None result does nothing. A file or address that the platform cannot open gets a message
// naming the target.
void NtfpForm::launch(int index) {
    const NF::Launch a = model_.launch(index, docFolder_);
    if (a.kind == NF::Launch::OpenFile || a.kind == NF::Launch::OpenUrl) {
        if (!ui_.openDocument(a.target))
            ui_.message(openFailedText(a.target), kProgramTitle, MsgIcon::None, MsgButtons::Ok);
    } else if (a.kind == NF::Launch::Message)
        ui_.message(a.target, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
}

void NtfpForm::editProduct(int editIndex) {
    {
        // The editor lives in its own scope, so it is destroyed before the product list is
        // refilled.
        AddProductForm form(ws_, editIndex, this);
        forms::showModal(form);
    }
    // Refilling selects the remembered position again, which chooses that product anew, so its
    // edited levels and notes show.
    model_.FillProductList();
    sync();
}

void NtfpForm::createNewProduct() { editProduct(-1); }

void NtfpForm::editCurrentProduct() {
    // Only a catalogue entry (k > 0) can be edited. A selectedProductData of 0 (no selection) or
    // -1 ("{no product selected}") does nothing.
    const int k = model_.selectedProductData();
    if (k > 0) editProduct(k);
}

void NtfpForm::saveProducts() {
    // An empty error text means the catalogue was written as the user's defaults.
    const std::string error = saveCatalogueAsDefaults(ws_, userNTPFile(userDataFolder_));
    if (!error.empty())
        ui_.message("The products could not be saved as program defaults.\n" + error, kProgramTitle,
                    MsgIcon::Exclamation, MsgButtons::Ok);
}

// ------------------------------------------------------------------- frmAddNF

AddProductForm::AddProductForm(Workspace& ws, int editIndex, QWidget* parent)
    : QDialog(parent), ws_(ws), editIndex_(editIndex) {
    setObjectName("frmAddNF");
    setWindowTitle("Add Non Timber Forest Product");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(7800), forms::pixelsFromTwips(9150));

    // The name may be null for fields that live only in the control arrays.
    auto edit = [](QWidget* parent, const char* name, int l, int t, int w) {
        auto* e = new QLineEdit(parent);
        if (name) e->setObjectName(name);
        forms::placeTw(e, l, t, w, kRowHeight);
        return e;
    };
    label(this, "Name", 120, 150, 900);
    txtName_ = edit(this, "txtName", 1080, 120, 3960);
    holdToLength(txtName_, static_cast<int>(kCountedTextMax));
    label(this, "Unit", 5160, 150, 600);
    txtUnit_ = edit(this, "txtUnit", 5760, 120, 1920);
    label(this, "Notes:", 120, 540, 1200);
    txtNotes_ = new QPlainTextEdit(this);
    txtNotes_->setObjectName("txtNotes");
    txtNotes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    forms::placeTw(txtNotes_, 120, 810, 7560, 1080);
    // Notes longer than the catalogue holds are refused by Update with the
    // reason (checkProductTexts): nothing typed or pasted is cut.

    const int columns[3] = {2880, 4080, 5280};
    const char* heads[3] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i)
        label(this, heads[i], columns[i], 2010, 1080)->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const struct {
        const char* caption;
        forms::ControlArray<QLineEdit>* row;
        int top;
    } rows[3] = {{"Density (units / ha)", &txtVolHa_, 2310},
                 {"Cycle (Years)", &txtCycle_, 2700},
                 {"Value ($ / units)", &txtDol_, 3090}};
    for (const auto& r : rows) {
        label(this, r.caption, 120, r.top + 30, 2640);
        for (int i = 0; i < 3; ++i)
            r.row->add(edit(this, nullptr, columns[i], r.top, 1080))->setAlignment(Qt::AlignRight);
    }
    const char* costFrames[5] = {"Cultivation", "Harvesting", "Transportation", "Processing", "Other"};
    const char* frameNames[5] = {"fraCult", "fraHarv", "fraTran", "fraProc", "fraOthe"};
    for (int c = 0; c < 5; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        // Frames are 750 twips apart. The last one (c = 4) is 1080 tall to hold the description
        // row: its top is 3510 + 4*750 = 6510 and it ends at 7590, above the web page row at 7710.
        QGroupBox* fr = frame(this, frameNames[c], costFrames[c], 120, 3510 + c * 750, 7560, c == 4 ? 1080 : 690);
        auto* perHa = options_[ci].add(new QRadioButton("$ / ha", fr));
        auto* perUnit = options_[ci].add(new QRadioButton("$ / Unit", fr));
        forms::placeTw(perHa, 120, 300, 1200, 300);
        forms::placeTw(perUnit, 1320, 300, 1320, 300);
        // "$ / ha" starts checked. Radio buttons sharing a frame are mutually exclusive, and
        // showTexts sets the choice from the texts.
        perHa->setChecked(true);
        for (int i = 0; i < 3; ++i)
            costs_[ci].add(edit(fr, nullptr, columns[i] - 120, 270, 1080))->setAlignment(Qt::AlignRight);
    }
    QWidget* other = findChild<QGroupBox*>("fraOthe");
    label(other, "Description", 120, 690, 1200);
    txtOtherDesc_ = edit(other, "txtOtherDesc", 1320, 660, 6000);
    holdToLength(txtOtherDesc_, 64);
    holdToLength(txtUnit_, 16);
    label(this, "Web Page", 120, 7740, 1200);
    txtWEB_ = edit(this, "txtWEB", 1320, 7710, 6360);
    holdToLength(txtWEB_, static_cast<int>(kCountedTextMax));
    label(this, "PDF", 120, 8130, 1200);
    txtPDF_ = edit(this, "txtPDF", 1320, 8100, 3000);
    holdToLength(txtPDF_, static_cast<int>(kCountedTextMax));

    auto* updateButton = forms::makeButton(this, "cmdUpdate", "Update", 4800, 8580, 1380, 420);
    auto* cancel = forms::makeButton(this, "cmdCancel", "Cancel", 6300, 8580, 1380, 420);
    updateButton->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(updateButton, &QPushButton::clicked, this, [this] { update(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Load: an entry to edit is shown; a new one starts from the initial
    // texts on a cleared buffer.
    if (editIndex_ > 0 && editIndex_ <= ws_.NTPCount()) {
        editRec_ = ws_.NTPCatalogue[static_cast<std::size_t>(editIndex_ - 1)];
        showTexts(ProductToForm(editRec_));
    } else {
        showTexts(initialProductTexts());
    }
}

void AddProductForm::showTexts(const ProductFormTexts& t) {
    txtName_->setText(q(t.name));
    txtUnit_->setText(q(t.unit));
    {
        const QSignalBlocker b(txtNotes_);
        txtNotes_->setPlainText(lines(t.notes));
    }
    txtOtherDesc_->setText(q(t.otherDesc));
    txtWEB_->setText(q(t.web));
    txtPDF_->setText(q(t.pdf));
    for (int i = 0; i < 3; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        txtVolHa_(i)->setText(q(t.volHa[ii]));
        txtCycle_(i)->setText(q(t.cycle[ii]));
        txtDol_(i)->setText(q(t.dol[ii]));
        for (std::size_t c = 0; c < 5; ++c) costs_[c](i)->setText(q(t.cost[c][ii]));
    }
    // Only a perUnit of 1 checks "$ / Unit". Any other value checks "$ / ha".
    for (std::size_t c = 0; c < 5; ++c) options_[c](t.perUnit[c] == 1 ? 1 : 0)->setChecked(true);
}

ProductFormTexts AddProductForm::texts() const {
    ProductFormTexts t;
    t.name = s(txtName_->text());
    t.unit = s(txtUnit_->text());
    // The notes box gives LF line ends. The catalogue's texts use CR LF.
    t.notes = crlfLines(txtNotes_->toPlainText());
    t.otherDesc = s(txtOtherDesc_->text());
    t.web = s(txtWEB_->text());
    t.pdf = s(txtPDF_->text());
    for (int i = 0; i < 3; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        t.volHa[ii] = s(txtVolHa_(i)->text());
        t.cycle[ii] = s(txtCycle_(i)->text());
        t.dol[ii] = s(txtDol_(i)->text());
        for (std::size_t c = 0; c < 5; ++c) t.cost[c][ii] = s(costs_[c](i)->text());
    }
    // Option 1 ("$ / Unit") checked gives 1, otherwise 0, the reverse of showTexts.
    for (std::size_t c = 0; c < 5; ++c) t.perUnit[c] = options_[c](1)->isChecked() ? 1 : 0;
    return t;
}

void AddProductForm::update() {
    // Amounts outside the product form's bounds are marked, with the
    // reason as their tooltip; nothing reaches the catalogue.
    const ProductFormTexts t = texts();
    // The check is made against editRec_, so a text left as its field showed it keeps the stored
    // bytes.
    const ProductFormErrors e = checkProductTexts(t, editRec_);
    auto mark = [](QWidget* w, const std::string& why) {
        // Every field is marked on each Update, so a field corrected since the last refusal
        // returns to the entry colour and loses its tooltip.
        forms::setBackColour(w, why.empty() ? entryColour() : errorColour());
        w->setToolTip(q(why));
    };
    mark(txtName_, e.name);
    mark(txtUnit_, e.unit);
    mark(txtNotes_, e.notes);
    mark(txtWEB_, e.web);
    mark(txtPDF_, e.pdf);
    mark(txtOtherDesc_, e.otherDesc);
    for (int i = 0; i < 3; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        mark(txtVolHa_(i), e.volHa[ii]);
        mark(txtCycle_(i), e.cycle[ii]);
        mark(txtDol_(i), e.dol[ii]);
        for (std::size_t c = 0; c < 5; ++c) mark(costs_[c](i), e.cost[c][ii]);
    }
    if (e.any()) {
        appkit::MessageBox(this, e.message(), kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
        return;
    }
    // FormToProduct writes into editRec_, the loaded entry or a fresh one. storeProduct then
    // appends it (editIndex_ -1) or replaces entry editIndex_.
    FormToProduct(t, editRec_);
    storeProduct(ws_, editIndex_, editRec_);
    accept();
}

// ---------------------------------------------------------------------------

void installNtfpForm(BkfMainWindow& main) {
    main.setFormHook(FormId::NTFP, [&main] {
        const PlannerPaths& paths = main.model().paths();
        Workspace& ws = main.workspace();
        // Trimmed names of every catalogue entry, in catalogue order, for the comparison after the
        // form closes.
        auto names = [&ws] {
            std::vector<std::string> n;
            for (const NTPProductRec& p : ws.NTPCatalogue) n.push_back(TrimFixStr(p.Name));
            return n;
        };
        const std::vector<std::string> before = names();
        // Product documents are looked for in the program folder's "Doc/" subfolder.
        NtfpForm form(ws, main, paths.programFolder + "Doc/", paths.userDataFolder, &main);
        forms::showModal(form);
        // A renamed product: the grid's product rows take the new name (a
        // new product makes the command lay them out again anyway).
        SummaryGrid& grid = main.model().grid;
        // Equal counts mean no product was added (one that was added changes the count). Differing
        // names then mean a rename, so only the rows and columns are rebuilt.
        if (grid.GridNTPCount == ws.NTPCount() && names() != before) {
            grid.LayoutNTPRows();
            grid.RefreshNTPColumns();
        }
    });
}

}  // namespace bkf
