/*
 * Runs the Forest Polygon and Partial Cut % dialogs as Qt views over model objects. Every user
 * action on the polygon form goes through react: it runs one model reaction, then sync writes the
 * whole model back into every control, so the controls hold no state of their own. build and
 * buildPanel create all controls once, at fixed positions in twips, and wire each one to a model
 * field or reaction. Done runs the focused box's leaving reaction, validates, may run the yield
 * calculation, and then stores the polygon through the main window. The partial cut dialog reads
 * and writes the current polygon's harvest percent directly.
 */
#include "bkf_polygonwindow.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QTimer>

#include "akui.h"
#include "bkf_calcwindow.h"
#include "bkf_textlimit.h"

namespace bkf {

namespace {

// Layout sizes are in twips and are turned into pixels by forms::pixelsFromTwips and
// forms::placeTw. Panels start at kPanelTop and are kPanelH high. Species rows start kRowTop into
// a panel and are kRowStep apart. Right-hand labels sit at kRightLabel, with their controls at
// kRightCtl.
constexpr int kFormW = 9840, kFormH = 7920;
constexpr int kPanelTop = 1740, kPanelH = 4860;
constexpr int kRowTop = 720, kRowStep = 345;
constexpr int kRightLabel = 5160, kRightCtl = 6960;

// Model text is Windows-1252, so it is converted to UTF-8 before it becomes a QString.
QString qs(const std::string& cp1252) { return QString::fromStdString(utf8FromCp1252(cp1252)); }
// The text of a number box as typed (UTF-8): the form reads it through the
// shared number readers, which refuse anything but a number.
std::string typed(const QString& s) { return s.toStdString(); }

// Any value other than Error or Form falls back to the normal entry colour.
QColor colourOf(FieldColour c) {
    switch (c) {
        case FieldColour::Error: return errorColour();
        case FieldColour::Form: return formColour();
        default: return entryColour();
    }
}

// Writes one model text box into its control. The text is set only when it differs, because
// QLineEdit::setText moves the cursor to the end and clears undo, and sync runs after every
// keystroke. utf8 says whether the model text is already UTF-8 or is Windows-1252.
void showText(QLineEdit* e, const TextCtl& t, bool utf8 = false) {
    const QString s = utf8 ? QString::fromStdString(t.text) : qs(t.text);
    if (e->text() != s) e->setText(s);
    e->setVisible(t.visible);
    e->setReadOnly(t.readOnly);
    forms::setBackColour(e, colourOf(t.colour));
    e->setToolTip(QString::fromStdString(t.tip));
}

// Refills the list only when its item texts differ from the model's. Only the texts are compared,
// not the data values, and l.data must have at least as many entries as l.items. Signals are
// blocked while the list is refilled and selected. An index of -1 leaves nothing selected.
void showList(QComboBox* c, const ListCtl& l) {
    QSignalBlocker block(c);
    bool same = c->count() == static_cast<int>(l.items.size());
    for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == qs(l.items[static_cast<std::size_t>(i)]);
    if (!same) {
        c->clear();
        for (std::size_t i = 0; i < l.items.size(); ++i) c->addItem(qs(l.items[i]), l.data[i]);
    }
    c->setCurrentIndex(l.index);
    c->setVisible(l.visible);
    forms::setBackColour(c, colourOf(l.colour));
    c->setToolTip(QString::fromStdString(l.tip));
}

}  // namespace

// The order matters: build creates every control that sync writes into, and load fills the model
// that sync shows.
PolygonForm::PolygonForm(Workspace& ws, BkfMainWindow& main, std::chrono::milliseconds runTimeout, QWidget* parent)
    : QDialog(parent), ws_(ws), main_(main), runTimeout_(runTimeout), m_(ws) {
    setObjectName("frmPolygon");
    setWindowTitle("Forest Polygon");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(kFormW), forms::pixelsFromTwips(kFormH));
    build();
    m_.load();
    sync();
}

// Every line edit gets the form as its event filter, for select-all on focus and for arrow-key
// moves between rows. It fills its background so that setBackColour shows.
QLineEdit* PolygonForm::edit(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* e = new QLineEdit(parent);
    if (name) e->setObjectName(name);
    e->setAutoFillBackground(true);
    forms::placeTw(e, l, t, w, h);
    e->installEventFilter(this);
    return e;
}

// Lists are always 315 twips high.
QComboBox* PolygonForm::list(QWidget* parent, const char* name, int l, int t, int w) {
    auto* c = new QComboBox(parent);
    if (name) c->setObjectName(name);
    forms::placeTw(c, l, t, w, 315);
    return c;
}

QLabel* PolygonForm::label(QWidget* parent, const std::string& text, int l, int t, int w, int h) {
    auto* lb = new QLabel(QString::fromStdString(text), parent);
    forms::placeTw(lb, l, t, w, h);
    return lb;
}

// box is captured by reference; it is a field of m_, which lives as long as the form. Without a
// text converter the typed UTF-8 text is passed on. left runs on editingFinished, which Qt emits
// on Return or when the focus leaves the box.
void PolygonForm::onEdit(QLineEdit* e, TextCtl& box, std::function<void(const std::string&)> edited,
                         std::function<void()> left, std::string (*text)(const QString&)) {
    // textEdited comes of the user's keys, pastes and deletions only, never
    // of setText: the box is marked edited before its reaction runs.
    connect(e, &QLineEdit::textEdited, this, [this, &box, edited, text](const QString& s) {
        react([&] {
            box.edited = true;
            edited(text ? text(s) : typed(s));
        });
    });
    if (left) connect(e, &QLineEdit::editingFinished, this, [this, left] { react(left); });
}

// Creates the controls above the panels, then the four panels and the buttons. The radio button
// ids 0..3 are the timber type indices passed to optionClicked and compared with m_.timber in
// sync.
void PolygonForm::build() {
    auto* typeLabel = label(this, "Forest Management Type", 120, 90, 2900);
    forms::setFontStyle(typeLabel, 0, true);
    const char* types[] = {"No Timber", "Unmanaged Timber Land", "Managed Timber Land", "Cruised Timber Land"};
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) {
        auto* o = optTimber_.add(new QRadioButton(types[k], this));
        forms::placeTw(o, 240, 360 + k * 285, 2800, 270);
        group->addButton(o, k);
        connect(o, &QRadioButton::clicked, this, [this, k] { react([&] { m_.optionClicked(k); }); });
    }
    label(this, "Polygon Name", 3180, 90, 2700);
    txtName_ = edit(this, "txtName", 3180, 345, 3060);
    holdToLength(txtName_, 64);
    // The name as typed, in UTF-8: the form refuses a character its field
    // cannot hold rather than turning it into "?".
    connect(txtName_, &QLineEdit::textEdited, this, [this](const QString& s) {
        react([&] {
            m_.name.edited = true;
            m_.name.text = s.toStdString();
        });
    });
    label(this, "Total Area", 3180, 735, 1500);
    txtArea_ = edit(this, "txtArea", 3180, 990, 1260);
    onEdit(txtArea_, m_.area, [this](const std::string& s) { m_.areaChanged(s); });
    cmbArea_ = list(this, "cmbArea", 4500, 990, 960);
    connect(cmbArea_, &QComboBox::activated, this, [this](int i) { react([&] { m_.areaUnitChosen(i); }); });
    auto* hp = label(this, "Harvest Percent", 5640, 735, 1500);
    txtHarvPerc_ = edit(this, "txtHarvPerc", 5640, 990, 780);
    onEdit(txtHarvPerc_, m_.harvPerc, [this](const std::string& s) { m_.harvPerc.text = s; });
    auto* pct = label(this, "%", 6480, 1020, 300);
    // The label, box and % sign are kept together so that sync shows or hides them as one.
    harvPercWidgets_ = {hp, txtHarvPerc_, pct};
    chkInclude_ = new QCheckBox("Include (this polygon in calculation)", this);
    chkInclude_->setObjectName("chkInclude");
    forms::placeTw(chkInclude_, 3180, 1395, 3300, 285);
    connect(chkInclude_, &QCheckBox::clicked, this, [this](bool on) { react([&] { m_.include = on; }); });
    chkExtra_ = new QCheckBox("Advanced", this);
    chkExtra_->setObjectName("chkExtra");
    forms::placeTw(chkExtra_, 6960, 1395, 1500, 285);
    connect(chkExtra_, &QCheckBox::clicked, this, [this](bool on) { react([&] { m_.advancedClicked(on); }); });

    // Spans the panel area and is shown only while No Timber is chosen.
    lbl17_ = label(this, "Please select the Land Use Type", 120, kPanelTop + 1800, kFormW - 240, 600);
    lbl17_->setObjectName("lbl_17");
    lbl17_->setAlignment(Qt::AlignCenter);
    forms::setFontStyle(lbl17_, 14, true);
    // The panels are created after lbl17_ and so stack above it; raise puts the label back on top.
    for (int k = 0; k < 4; ++k) buildPanel(k);
    lbl17_->raise();  // over the empty No Timber panel

    auto* hybrid = label(this, "Note: Hybrid Poplar is available in BKF under Non Timber Forest Products.", 120,
                         kPanelTop + kPanelH + 90, 6600, 255);
    hybrid->setObjectName("lblHybrid");
    // Cancel sits 120 twips from the right edge, and Done sits one button width plus 120 twips to
    // its left: 9840 - 2430 - 240 = 7170. As the default button, Done takes the Enter key.
    auto* cmdDone = forms::makeButton(this, "cmdDone", "Done", kFormW - 2 * 1215 - 240, kFormH - 555, 1215, 375);
    cmdDone->setDefault(true);
    connect(cmdDone, &QPushButton::clicked, this, &PolygonForm::done);
    auto* cmdCancel = forms::makeButton(this, "cmdCancel", "Cancel", kFormW - 1215 - 120, kFormH - 555, 1215, 375);
    connect(cmdCancel, &QPushButton::clicked, this, &PolygonForm::cancel);
}

// Builds panel k, one per timber type; panel 0 stays empty. Panels 1..3 hold species rows with
// fixed model row numbers: 0..5 for k=1, 6..10 for k=2 and 11..16 for k=3. Each ControlArray index
// therefore equals the model row r only because the panels are built in order 0 to 3.
void PolygonForm::buildPanel(int k) {
    auto* f = fra_.add(new QWidget(this));
    f->setAutoFillBackground(true);
    forms::placeTw(f, 0, kPanelTop, kFormW, kPanelH);
    f->hide();
    if (k == 0) return;
    const char* heads[] = {"", "Unmanaged Timber Land (MORV)", "Managed Timber Land (GROVA)",
                           "Cruised Timber Land (or estimate of total volume)"};
    auto* head = label(f, heads[k], 120, 60, 7000, 300);
    forms::setFontStyle(head, 10, true);
    // For k=2 this gives first 6 and count 5, so rows 6..10. The cruised panel takes volumes
    // rather than percents and gets wider number boxes.
    const int first = k == 1 ? 0 : k == 2 ? 6 : 11, count = k == 2 ? 5 : 6;
    const int numW = k == 3 ? 1080 : 660;
    label(f, "Species", 780, 450, 2000);
    label(f, k == 3 ? "Volume (m\u00b3)" : "%", 3480, 450, numW + 200);
    for (int i = 0; i < count; ++i) {
        // For example, the third row of a panel (i=2) sits at 720 + 2*345 = 1410 twips.
        const int r = first + i, y = kRowTop + i * kRowStep;
        auto* c = txtCode_.add(edit(f, nullptr, 120, y, 600));
        holdToLength(c, 4, TypedCharacters::Windows1252);
        onEdit(
            c, m_.code[static_cast<std::size_t>(r)],
            [this, r](const std::string& s) { m_.code[static_cast<std::size_t>(r)].text = s; },
            [this, r] { m_.codeLostFocus(r); });
        auto* s = cmbSpecies_.add(list(f, nullptr, 780, y, 2640));
        connect(s, &QComboBox::activated, this, [this, r](int idx) { react([&] { m_.speciesChosen(r, idx); }); });
        // No length limit: a cut text would be another number ("40.5" read
        // as "40."); the model refuses what the reader does not take.
        auto* n = txtSpeciesPercent_.add(edit(f, nullptr, 3480, y, numW));
        n->setAlignment(Qt::AlignRight);
        onEdit(n, m_.number[static_cast<std::size_t>(r)], [this, r](const std::string& t) { m_.numberChanged(r, t); });
        // The ? button sits just right of the number box; sync enables it and sets its tip from
        // m_.info[r].
        auto* b = cmdInfo_.add(new QPushButton("?", f));
        forms::placeTw(b, 3480 + numW + 60, y, 330, 300);
        connect(b, &QPushButton::clicked, this, [this, r] { info(r); });
    }
    // The total sits one row below the last species row plus 60 twips: 720 + 6*345 + 60 = 2850 for
    // six rows.
    const int yTot = kRowTop + count * kRowStep + 60;
    auto* totText = label(f, k == 3 ? "TOTAL Volume (m\u00b3)" : "TOTAL (must equal 100%)", 780, yTot, 2640, 300);
    totText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    forms::setFontStyle(totText, 0, true);
    // There is one total label per panel 1..3, so lblSpecTot_ index i belongs to panel i+1 and
    // shows m_.total[i].
    auto* tot = lblSpecTot_.add(new QLabel(f));
    tot->setAutoFillBackground(true);
    tot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tot->setFrameShape(QFrame::Panel);
    tot->setFrameShadow(QFrame::Sunken);
    forms::placeTw(tot, 3480, yTot, numW, 300);

    // The panel's other controls, one line each on the right.
    int y = kRowTop;
    // Places a right-hand label at the current y and collects it when it belongs to Advanced mode
    // only. It returns the y for the control beside it, then moves y down kRowStep + 30 = 375
    // twips.
    auto line = [&](const std::string& text, bool advancedOnly) {
        auto* l = label(f, text, kRightLabel, y + 30, kRightCtl - kRightLabel - 60);
        if (advancedOnly) advancedLabels_.push_back(l);
        const int at = y;
        y += kRowStep + 30;
        return at;
    };
    // Only panels 1 and 2 get site class and site index, so their b is 0 or 1, matching the
    // two-entry loop in sync; age class and age use b = 0..2.
    const int b = k - 1;  // age class k-1, site class b
    if (k == 2) {
        cmbRegen_ = list(f, "cmbRegen", kRightCtl, line("Regeneration Method", false), 1680);
        connect(cmbRegen_, &QComboBox::activated, this, [this](int i) { react([&] { m_.regenChosen(i); }); });
    }
    auto* ac = cmbAgeClass_.add(list(f, nullptr, kRightCtl, line("Age Class", false), 2640));
    connect(ac, &QComboBox::activated, this, [this, b](int i) { react([&] { m_.ageClassChosen(b, i); }); });
    if (k == 1) {
        // line has already moved y past the Age Class row, so y - 30 places the note just under
        // that list. The extra 240 twips make room for it before Age.
        auto* note = label(f, "Average age of leading species", kRightCtl, y - 30, 2640);
        forms::setFontStyle(note, 7, false);
        y += 240;
    }
    auto* age = txtAge_.add(edit(f, nullptr, kRightCtl, line("Age", false), 780));
    onEdit(
        age, m_.age[static_cast<std::size_t>(b)],
        [this, b](const std::string& s) { m_.age[static_cast<std::size_t>(b)].text = s; },
        [this, b] { m_.ageLostFocus(b); });
    if (k != 3) {
        auto* sc = cmbSiteClass_.add(list(f, nullptr, kRightCtl, line("Site Class", false), 2640));
        connect(sc, &QComboBox::activated, this, [this, b](int i) { react([&] { m_.siteClassChosen(b, i); }); });
        auto* si = txtSiteIndex_.add(edit(f, nullptr, kRightCtl, line("Site Index", false), 780));
        onEdit(
            si, m_.siteIndex[static_cast<std::size_t>(b)],
            [this, b](const std::string& s) { m_.siteIndex[static_cast<std::size_t>(b)].text = s; },
            [this, b] { m_.siteIndexLostFocus(b); });
    }
    if (k == 1) {
        cmbStockingClass_ = list(f, "cmbStockingClass", kRightCtl, line("Stocking Class", true), 2100);
        connect(cmbStockingClass_, &QComboBox::activated, this,
                [this](int i) { react([&] { m_.stocking.index = i; }); });
        txtCrownClosure_ = edit(f, "txtCrownClosure", kRightCtl, line("CC", true), 780);
        onEdit(txtCrownClosure_, m_.crownClosure, [this](const std::string& s) { m_.crownClosure.text = s; });
        txtVAF_ = edit(f, "txtVAF", kRightCtl, line("VAF", true), 780);
        onEdit(txtVAF_, m_.vaf, [this](const std::string& s) { m_.vaf.text = s; });
    }
    if (k == 2) {
        txtDensity_ = edit(f, "txtDensity", kRightCtl, line("Initial Density", false), 780);
        holdToLength(txtDensity_, 6);
        onEdit(txtDensity_, m_.density, [this](const std::string& s) { m_.density.text = s; });
        // y has already advanced past the density row, so y - kRowStep is that row's top plus 30,
        // level with its label.
        label(f, "(Stems/ha)", kRightCtl + 840, y - kRowStep, 1200);
        // The OAF boxes get no edit wiring and change only through sync, which also applies the
        // model's read-only flag over the one set here.
        for (int o = 0; o < 2; ++o) {
            auto* e = txtOAF_.add(edit(f, nullptr, kRightCtl, line(o == 0 ? "OAF 1" : "OAF 2", true), 780));
            e->setReadOnly(true);
        }
        // Thin to is a checkbox placed in the label column rather than a line row, so y is
        // advanced by hand. Its label and box follow on the next row. sync shows the checkbox only
        // in Advanced mode.
        chkThin_ = new QCheckBox("Thin to", f);
        chkThin_->setObjectName("chkThin");
        forms::placeTw(chkThin_, kRightLabel, y, 1500, 285);
        connect(chkThin_, &QCheckBox::clicked, this, [this](bool on) { react([&] { m_.thinClicked(on); }); });
        y += kRowStep + 30;
        thinToLabel_ = label(f, "Thin to Density", kRightLabel, y + 30, 1700);
        thinToLabel_->setObjectName("lblThinTo");
        txtThinTo_ = edit(f, "txtThinTo", kRightCtl, y, 780);
        holdToLength(txtThinTo_, 6);
        onEdit(txtThinTo_, m_.thinTo, [this](const std::string& s) { m_.thinTo.text = s; });
    }
    if (k == 3) {
        txtMAI_ = edit(f, "txtMAI", kRightCtl, line("MAI", true), 1260);
        onEdit(txtMAI_, m_.mai, [this](const std::string& s) { m_.mai.text = s; });
    }
}

// Writes the whole model into the controls after every reaction and after Done. Radio buttons are
// set with their signals blocked. Each panel's visibility and enabled state both follow
// panelShown.
void PolygonForm::sync() {
    for (int k = 0; k < 4; ++k) {
        QSignalBlocker b(optTimber_(k));
        optTimber_(k)->setChecked(m_.timber == k);
        fra_(k)->setVisible(m_.panelShown(k));
        fra_(k)->setEnabled(m_.panelShown(k));
    }
    lbl17_->setVisible(m_.timber == 0);
    chkInclude_->setChecked(m_.include);
    chkExtra_->setChecked(m_.advanced);
    chkThin_->setChecked(m_.thin);
    chkThin_->setVisible(m_.advanced);
    for (QWidget* w : harvPercWidgets_) w->setVisible(m_.harvPercVisible);
    for (QWidget* w : advancedLabels_) w->setVisible(m_.advanced);
    thinToLabel_->setVisible(m_.thinShown());  // with its box, with or without Advanced
    showText(txtName_, m_.name, true);
    showText(txtArea_, m_.area, true);
    showText(txtHarvPerc_, m_.harvPerc, true);
    showList(cmbArea_, m_.areaUnit);
    // Covers all kRows species rows across the three panels, so the rows of hidden panels are kept
    // current too.
    for (int r = 0; r < kRows; ++r) {
        const auto ri = static_cast<std::size_t>(r);
        showText(txtCode_(r), m_.code[ri], true);
        showList(cmbSpecies_(r), m_.species[ri]);
        showText(txtSpeciesPercent_(r), m_.number[ri], true);
        cmdInfo_(r)->setEnabled(m_.info[ri].enabled);
        cmdInfo_(r)->setToolTip(QString::fromStdString(m_.info[ri].tip));
    }
    // The three per-panel controls (total, age class, age) come first, then the two sets of site
    // controls and the two OAF boxes.
    for (int i = 0; i < 3; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        lblSpecTot_(i)->setText(qs(m_.total[ii].text));
        forms::setBackColour(lblSpecTot_(i), colourOf(m_.total[ii].colour));
        lblSpecTot_(i)->setToolTip(QString::fromStdString(m_.total[ii].tip));
        showList(cmbAgeClass_(i), m_.ageClass[ii]);
        showText(txtAge_(i), m_.age[ii], true);
    }
    for (int b = 0; b < 2; ++b) {
        showList(cmbSiteClass_(b), m_.siteClass[static_cast<std::size_t>(b)]);
        showText(txtSiteIndex_(b), m_.siteIndex[static_cast<std::size_t>(b)], true);
        showText(txtOAF_(b), m_.oaf[static_cast<std::size_t>(b)], true);
    }
    showList(cmbStockingClass_, m_.stocking);
    showList(cmbRegen_, m_.regen);
    showText(txtCrownClosure_, m_.crownClosure, true);
    showText(txtVAF_, m_.vaf, true);
    showText(txtDensity_, m_.density, true);
    showText(txtThinTo_, m_.thinTo, true);
    showText(txtMAI_, m_.mai, true);
}

// Sees the events of every line edit made through edit; other events pass on to QDialog.
bool PolygonForm::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (e && event->type() == QEvent::FocusIn) {
        // Selecting is deferred to the event loop, so it runs after Qt has finished the focus
        // change and a click that gave the focus does not undo it.
        QTimer::singleShot(0, e, [e] { e->selectAll(); });
    } else if (e && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In a code or number box, Up and Down move to the same column in the row that arrowTarget
        // gives, and the key is consumed. In other boxes, and for other keys, the event passes on.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            for (int r = 0; r < kRows; ++r) {
                const bool isCode = txtCode_(r) == e, isNumber = txtSpeciesPercent_(r) == e;
                if (!isCode && !isNumber) continue;
                const int to = PolygonFormModel::arrowTarget(r, key == Qt::Key_Down);
                (isCode ? static_cast<QWidget*>(txtCode_(to)) : txtSpeciesPercent_(to))->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PolygonForm::flushFocus() {
    // The Enter key reaches Done without the box losing the focus: run the
    // box's leaving reaction first (Done looks a typed species code up
    // itself).
    QWidget* f = focusWidget();
    // Only the age and site index boxes are handled here; any other focused box keeps its typed
    // text as it is.
    for (int i = 0; i < 3; ++i)
        if (f == txtAge_(i)) m_.ageLostFocus(i);
    for (int b = 0; b < 2; ++b)
        if (f == txtSiteIndex_(b)) m_.siteIndexLostFocus(b);
}

void PolygonForm::done() {
    flushFocus();
    const PolygonFormModel::DoneAction a = m_.done();
    // Reset before anything can return, so calcCancelled() reads 0 unless this Done ran the
    // calculation and it did not finish cleanly.
    calcCancelled_ = 0;
    // Synced before any message, so the boxes already show the colours and tips that the
    // validation set.
    sync();
    if (a == PolygonFormModel::DoneAction::Invalid) {
        appkit::MessageBox(this, m_.invalidMessage(), kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
        return;
    }
    if (a == PolygonFormModel::DoneAction::Run) {
        // A site index that follows the project's zone is never run on
        // without a word: Cancel keeps the form open and stores nothing.
        if (const std::string q = m_.siteIndexFollowQuestion();
            !q.empty() && appkit::MessageBox(this, q, kProgramTitle, appkit::Icon::Question,
                                             appkit::Buttons::OkCancel) != appkit::IDOK)
            return;
        const PlannerMain& pm = main_.model();
        CalcForm calc(ws_, {pm.paths().workFolder, pm.GROVAFolder, pm.MORVFolder, runTimeout_}, this);
        forms::showModal(calc);
        // Takes the run form's own result when it finished, or -1 when it was closed before
        // finishing. Any nonzero value keeps the polygon form open with nothing stored.
        calcCancelled_ = calc.finished() ? calc.calcCancelled() : -1;
        if (calcCancelled_ != 0) return;
    }
    // A failed store also keeps the form open.
    if (!main_.model().StorePolygon()) return;
    accept();
}

void PolygonForm::info(int r) {
    // The action depends on the row and on whether help is read as PDF; documents are looked for
    // in the program folder's Doc/ subfolder.
    const auto a = m_.infoAction(r, main_.model().state.helpModePdf, main_.model().paths().programFolder + "Doc/");
    switch (a.kind) {
        case PolygonFormModel::InfoAction::Message:
            appkit::MessageBox(this, a.text, kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
            break;
        case PolygonFormModel::InfoAction::OpenFile:
        case PolygonFormModel::InfoAction::OpenUrl:
            // Files and links both go through the main window; when it reports a failure, the user
            // sees a message naming the target.
            if (!main_.openDocument(a.text))
                appkit::MessageBox(this, openFailedText(a.text), kProgramTitle, appkit::Icon::None,
                                   appkit::Buttons::Ok);
            break;
        // Any other action kind does nothing.
        default: break;
    }
}

// The current polygon's harvest percent decides the starting option and text. When CurPolyIndex is
// not inside the polygon list, the form starts from 100.
HarvMethForm::HarvMethForm(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
    setObjectName("frmHarvMeth");
    setWindowTitle("Partial Cut %");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(4200), forms::pixelsFromTwips(2520));
    auto* group = new QButtonGroup(this);
    const char* opts[] = {"Clearcut", "Partial Cut"};
    for (int i = 0; i < 2; ++i) {
        auto* o = optSilv_.add(new QRadioButton(opts[i], this));
        forms::placeTw(o, 240, 180 + i * 330, 2000, 285);
        group->addButton(o, i);
        connect(o, &QRadioButton::clicked, this, &HarvMethForm::showPercent);
    }
    auto* l = new QLabel("Percent harvest of forest polygon", this);
    forms::placeTw(l, 240, 900, 3700, 255);
    txtPercent_ = new QLineEdit(this);
    txtPercent_->setObjectName("txtPercent");
    txtPercent_->setAutoFillBackground(true);
    forms::placeTw(txtPercent_, 240, 1200, 780, 300);
    lblRemoval_ = new QLabel("% removal", this);
    forms::placeTw(lblRemoval_, 1080, 1230, 1500, 255);
    auto* cmdDone = forms::makeButton(this, "cmdDone", "Done", 4200 - 1215 - 180, 1920, 1215, 375);
    cmdDone->setDefault(true);
    connect(cmdDone, &QPushButton::clicked, this, &HarvMethForm::done);
    const auto i = static_cast<std::size_t>(ws_.CurPolyIndex);
    const HarvMethModel m = HarvMethModel::load(i < ws_.Polygons.size() ? ws_.Polygons[i].HarvestPercent : 100);
    optSilv_(m.partial ? 1 : 0)->setChecked(true);
    txtPercent_->setText(QString::fromStdString(m.percentText));
    // Called once so the percent box matches the loaded option; after that, each radio click calls
    // it.
    showPercent();
}

void HarvMethForm::showPercent() {
    const bool partial = optSilv_(1)->isChecked();
    txtPercent_->setVisible(partial);
    lblRemoval_->setVisible(partial);
}

void HarvMethForm::done() {
    // A fresh model is built from the controls at each Done; result() is empty when the choice and
    // text do not give a valid percent.
    HarvMethModel m;
    m.partial = optSilv_(1)->isChecked();
    m.percentText = typed(txtPercent_->text());
    const std::optional<int16_t> percent = m.result();
    if (!percent) {
        // The polygon form's rule: the box turns yellow, says why and the
        // form stays open.
        const std::string why = harvestPercentProblem(m.percentText);
        forms::setBackColour(txtPercent_, errorColour());
        txtPercent_->setToolTip(QString::fromStdString(why));
        appkit::MessageBox(this, why, kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
        return;
    }
    // The percent is written only when CurPolyIndex is at least 1 and inside the list. Otherwise
    // the dialog still closes as accepted, with nothing stored.
    const auto i = static_cast<std::size_t>(ws_.CurPolyIndex);
    if (ws_.CurPolyIndex >= 1 && i < ws_.Polygons.size()) ws_.Polygons[i].HarvestPercent = *percent;
    accept();
}

// Each hook captures main by reference, so main must outlive its hooks. Each call builds a new
// dialog on the stack and shows it modally, so no state carries over between openings.
void installPolygonForms(BkfMainWindow& main, std::chrono::milliseconds runTimeout) {
    main.setFormHook(FormId::Polygon, [&main, runTimeout] {
        PolygonForm form(main.workspace(), main, runTimeout, &main);
        forms::showModal(form);
    });
    main.setFormHook(FormId::HarvMeth, [&main] {
        HarvMethForm form(main.workspace(), &main);
        forms::showModal(form);
    });
}

}  // namespace bkf
