/*
 * Holds the planner's two report windows and their connection to the main window. SilviForm shows
 * the silviculture model in fixed-position controls. Typed entries reach the model when a box
 * loses focus, and list or checkbox changes reach it at once; after each, sync() rewrites every
 * control from the model's view. While sync() runs, syncing_ makes the form ignore the control
 * signals that sync() itself causes. PrintForm records the chosen report page on a PageRecorder,
 * in preview mode whenever the page, gutter, window size or project changes and in print mode on
 * Print. It then either scales one sheet into the preview or hands all sheets to printPages.
 * ReportForms builds the ReportSources each PrintForm reads and refreshes whichever window is open
 * when the main window emits synced.
 */
#include "bkf_reportwindows.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "akui.h"
#include "bkf_binio.h"
#include "bkf_bounds.h"
#include "bkf_format.h"
#include "bkf_helpers.h"
#include "bkf_reportqt.h"
#include "fileio.h"

namespace bkf {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// SilviColour::Form leaves the switch and gets the form colour.
QColor boxColour(SilviColour c) {
    switch (c) {
        case SilviColour::Entry: return entryColour();
        case SilviColour::Error: return errorColour();
        case SilviColour::Form: break;
    }
    return formColour();
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    forms::placeTw(l, left, top, width, height);
    l->setAlignment(align);
    return l;
}

// Every value box is 285 twips tall and right-aligned, so numbers line up on the right edge of
// their column.
QLineEdit* box(QWidget* parent, int left, int top, int width) {
    auto* b = new QLineEdit(parent);
    forms::placeTw(b, left, top, width, 285);
    b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return b;
}

// Twips of the silviculture form's frame.
constexpr int kCaptionX = 240, kNatX = 3400, kManX = 4950, kCaseW = 1450, kUnitX = 6500, kGainX = 7700;
// Result rows lie 330 twips apart; each step's rows start at the kStep constants.
constexpr int kRow = 330;
constexpr int kStep1Rows = 960, kStep2Rows = 3300, kStep3Rows = 7800, kStep4Rows = 11600;
// The columns of the form's STEP 2: year, compound value, cost, unit, MAI +,
// value +.
constexpr int kYearX = 2200, kCompX = 2900, kCostX = 4300, kCostUnitX = 5250, kVolX = 5950, kValX = 6850;

// Rows 0..4 go under STEP 1, rows 5..14 under STEP 3 and rows 15 and later under STEP 4. For
// example, r=11 gives 7800 + 330 x 6 = 9780, and r=17 gives 11600 + 330 x 2 = 12260.
int resultRowTop(int r) {
    if (r <= 4) return kStep1Rows + kRow * r;
    if (r <= 14) return kStep3Rows + kRow * (r - 5);
    return kStep4Rows + kRow * (r - 15);
}

}  // namespace

// ---------------------------------------------------------------- frmSilvi

SilviForm::SilviForm(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws), model_(ws) {
    setObjectName("frmSilvi");
    setWindowTitle("Silviculture Investment");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setModal(false);
    setFont(forms::formFont(8.25));
    // The controls must exist before load() and sync(), because sync() writes into every control
    // array by index.
    build();
    model_.load();
    sync();
}

void SilviForm::build() {
    buildMenuAndFrame();
    buildResults();
    buildTreatments();
    buildRatesAndGains();
}

// The menu, and the scrolled frame that holds the three steps.
void SilviForm::buildMenuAndFrame() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("mnuFile");
    // The focused box is committed first, so the view read by onPrint includes an entry still
    // being typed.
    forms::menuItem(file, "mnuPrint", "&Print", "Ctrl+P", [this] {
        commitFocused();
        if (onPrint) onPrint();
    });
    forms::menuItem(file, "mnuDone", "&Done", "", [this] {
        commitFocused();
        // An entry in yellow is not taken: Done waits until it is mended.
        if (model_.entryRefused()) {
            appkit::MessageBox(this, kMsgFixErrors, kProgramTitle, appkit::Icon::None, appkit::Buttons::Ok);
            return;
        }
        close();
    });
    layout->setMenuBar(bar);
    scl_ = new QScrollArea(this);
    scl_->setObjectName("scl");
    scl_->setFrameShape(QFrame::NoFrame);
    scl_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scl_->verticalScrollBar()->setSingleStep(forms::pixelsFromTwips(150));
    layout->addWidget(scl_);
    fra_ = new QWidget;
    fra_->setObjectName("fra");
    // A fixed frame size makes the scroll area scroll instead of squeezing the controls. The
    // lowest result row, 12260 + 285 twips, still fits in 12700.
    fra_->setFixedSize(forms::pixelsFromTwips(8800), forms::pixelsFromTwips(12700));
    scl_->setWidget(fra_);
}

// A step's title, bold and blue.
void SilviForm::addTitle(int i, int top) {
    // The title index picks one of the step titles, in the order STEP 1 to STEP 4.
    QLabel* t = lblTitle_.add(label(fra_, kSilviStepTitles[static_cast<std::size_t>(i)], 120, top, 6000, 300));
    forms::setFontStyle(t, 9.75, true);
    QPalette pal = t->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    t->setPalette(pal);
}

// A bold column heading, right-aligned.
QLabel* SilviForm::addHeading(const QString& text, int left, int top, int width, const char* name) {
    QLabel* h = label(fra_, text, left, top, width, 255, Qt::AlignRight | Qt::AlignVCenter);
    h->setObjectName(name);
    forms::setFontStyle(h, 0, true);
    return h;
}

// The form's STEP 1 (Forest Information): the two cases' yield curves and
// their result rows, with the harvesting-cost rate.
void SilviForm::buildResults() {
    QWidget* f = fra_;
    addTitle(0, 120);
    addHeading("Base Case", kNatX, 420, kCaseW, "lbl_25");
    addHeading("Alternative", kManX, 420, kCaseW, "lbl_26");
    label(f, "Forest polygon name", kCaptionX, 660, 3000, 285);
    for (int c = 0; c < 2; ++c) {
        auto* cb = cmbYield_.add(new QComboBox(f));
        forms::placeTw(cb, c == 0 ? kNatX : kManX, 645, kCaseW, 315);
        // Column c is 0 for the base case and 1 for the alternative. The list index goes to the
        // model unchanged, and sync() then redraws everything it affects.
        connect(cb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, c](int i) {
            if (syncing_) return;
            model_.chooseYield(c, i);
            sync();
        });
    }
    // Result rows 0..17 (captions lbl(1..18), units lblUnit(1..18)).
    for (int r = 0; r < kSilviRows; ++r) {
        const int top = resultRowTop(r);
        QLabel* cap = label(f, kSilviRowCaptions[static_cast<std::size_t>(r)], kCaptionX, top, r == 11 ? 1500 : 3100,
                            285);
        cap->setObjectName("lbl_" + QString::number(r + 1));
        QLabel* unit = label(f, QString::fromUtf8(kSilviRowUnits[static_cast<std::size_t>(r)]), kUnitX + 60, top, 1100,
                             285);
        unit->setObjectName("lblUnit_" + QString::number(r + 1));
        for (auto* arr : {&txtNat_, &txtMan_}) {
            QLineEdit* b = arr->add(box(f, arr == &txtNat_ ? kNatX : kManX, top, kCaseW));
            // The filter turns the box's focus changes into lostFocus commits and select-all on
            // entry.
            b->installEventFilter(this);
        }
    }
    // Harvesting-cost rate on row 11.
    txtHarv_ = box(f, 1800, resultRowTop(11), 800);
    txtHarv_->setObjectName("txtHarv");
    txtHarv_->installEventFilter(this);
    label(f, QString::fromUtf8("($/m\u00B3)"), 2650, resultRowTop(11), 700, 285)->setObjectName("lblUnit3");
}

// The form's STEP 2 (Silviculture Investments): the treatments, their
// years, costs and (advanced) volumes and values, and the Advanced switch.
void SilviForm::buildTreatments() {
    QWidget* f = fra_;
    addTitle(1, 2700);
    const int headTop = 3000;
    addHeading(kSilviColumnHeadings[0], kCaptionX, headTop, 2000, "lbl2_0")
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addHeading(kSilviColumnHeadings[1], kYearX, headTop, 600, "lbl2_1");
    // From the end of "Year" to the end of its column, so that it reads whole.
    advancedHeadings_.push_back(
        addHeading(kSilviColumnHeadings[2], kYearX + 600, headTop, kCompX + 1300 - kYearX - 600, "lbl2_2"));
    addHeading(kSilviColumnHeadings[3], kCostX, headTop, 900, "lbl2_3");
    advancedHeadings_.push_back(addHeading(kSilviColumnHeadings[4], kVolX, headTop, 800, "lbl2_4"));
    advancedHeadings_.push_back(addHeading(kSilviColumnHeadings[5], kValX, headTop, 800, "lbl2_5"));
    // The loop runs to kSilviTreatments inclusive. The last row has a heading in place of a
    // checkbox and year box, so txtInterest_, txtSI_, txtVol_ and txtVal_ get one more entry than
    // chkCost_ and txtWhenM_. sync() walks the arrays the same way.
    for (int i = 0; i <= kSilviTreatments; ++i) {
        const int top = kStep2Rows + 300 * i;
        if (i < kSilviTreatments) {
            QCheckBox* cb = chkCost_.add(new QCheckBox(kSilviTreatmentCaptions[static_cast<std::size_t>(i)], f));
            forms::placeTw(cb, kCaptionX, top, 1900, 285);
            connect(cb, &QCheckBox::toggled, this, [this, i](bool on) {
                if (syncing_) return;
                model_.clickCost(i, on);
                sync();
            });
            txtWhenM_.add(box(f, kYearX, top, 600))->installEventFilter(this);
        } else {
            addHeading(kSilviColumnHeadings[6], kCaptionX, top, 1900, "lbl2_6")
                ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        txtInterest_.add(box(f, kCompX, top, 1300))->installEventFilter(this);
        txtSI_.add(box(f, kCostX, top, 900))->installEventFilter(this);
        QLabel* u = label(f, "($/ha)", kCostUnitX, top, 650, 285);
        u->setObjectName("lblUnit2_" + QString::number(i));
        txtVol_.add(box(f, kVolX, top, 800))->installEventFilter(this);
        txtVal_.add(box(f, kValX, top, 800))->installEventFilter(this);
    }
    chkAdvanced_ = new QCheckBox("Advanced", f);
    chkAdvanced_->setObjectName("chkAdvanced");
    // The switch sits 60 twips below the top of row 10 of STEP 2.
    forms::placeTw(chkAdvanced_, kCaptionX, kStep2Rows + 300 * 10 + 60, 1500, 285);
    connect(chkAdvanced_, &QCheckBox::toggled, this, [this](bool on) {
        if (syncing_) return;
        model_.clickAdvanced(on);
        sync();
    });
}

// The form's STEP 3 (Investment Analysis): the two rate lists, then rows
// 5..14 with their gains; the title of STEP 4 (Net Present Value Analysis).
void SilviForm::buildRatesAndGains() {
    QWidget* f = fra_;
    addTitle(2, 6800);
    label(f, "Annual log price increase (%/yr)", kCaptionX, 7100, 2600, 255)->setObjectName("lbl2_7");
    label(f, "Interest Rate (%/yr)", kNatX, 7100, 2600, 255)->setObjectName("lbl2_8");
    for (int k = 0; k < 2; ++k) {
        auto* cb = cmbIntRate_.add(new QComboBox(f));
        forms::placeTw(cb, k == 0 ? kCaptionX : kNatX, 7360, 1000, 315);
        // There are 101 items, 0.0 to 10.0 %/yr in steps of 0.1. Item j carries data j, so the
        // list index handed to chooseRate is also the rate in tenths.
        for (int j = 0; j <= 100; ++j) cb->addItem(q(formatNumber(j / 10.0, "0.0")), j);
        connect(cb, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, k](int i) {
            if (syncing_) return;
            model_.chooseRate(k, i);
            sync();
        });
    }
    addHeading("Percent Gain", kGainX - 400, kStep3Rows - 300, 1300, "lbl_19");
    addHeading("Percent Gain", kGainX - 400, kStep4Rows - 300, 1300, "lbl_20");
    // The six gain labels sit on result rows 5, 6, 9, 13, 14 and 17. Label g shows v.increase[g].
    static constexpr int gainRows[] = {5, 6, 9, 13, 14, 17};
    for (int g = 0; g < 6; ++g) {
        QLabel* l = lblIncrease_.add(
            label(f, "0.0%", kGainX, resultRowTop(gainRows[g]), 900, 285, Qt::AlignRight | Qt::AlignVCenter));
        (void)l;
    }
    addTitle(3, 11250);
}

bool SilviForm::eventFilter(QObject* watched, QEvent* event) {
    auto* b = qobject_cast<QLineEdit*>(watched);
    // Focus leaving during sync() is ignored, because hiding or disabling a box there would
    // otherwise commit its text back into the model.
    if (b && event->type() == QEvent::FocusOut && !syncing_) {
        // Switching windows or opening a menu is no focus change of the form.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) lostFocus(b);
    } else if (b && event->type() == QEvent::FocusIn) {
        const bool selectAll = b == txtHarv_ ||
                               std::find(txtNat_.items().begin(), txtNat_.items().end(), b) != txtNat_.items().end() ||
                               std::find(txtMan_.items().begin(), txtMan_.items().end(), b) != txtMan_.items().end();
        // The select-all is posted to the event loop, so it runs after the focus change and any
        // click that placed the cursor have been handled.
        if (selectAll) QTimer::singleShot(0, b, &QLineEdit::selectAll);
    }
    // The event is never consumed here; the boxes still get their own focus handling.
    return QDialog::eventFilter(watched, event);
}

void SilviForm::keyPressEvent(QKeyEvent* e) {
    // Escape is swallowed so QDialog's default reject does not close the form past the Done check.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SilviForm::closeEvent(QCloseEvent* e) {
    // Closing by the title bar also commits the box being edited, but without Done's entryRefused
    // check.
    commitFocused();
    QDialog::closeEvent(e);
}

void SilviForm::lostFocus(QLineEdit* b) {
    const std::string text = b->text().toStdString();
    auto indexIn = [b](const forms::ControlArray<QLineEdit>& arr) {
        const auto& v = arr.items();
        const auto it = std::find(v.begin(), v.end(), b);
        return it == v.end() ? -1 : static_cast<int>(it - v.begin());
    };
    using TF = SilviModel::TreatmentField;
    // i receives the position of the box in whichever array matched, which is the row or treatment
    // the model is told about. A box in none of the listed arrays changes nothing and skips
    // sync().
    int i = -1;
    if (b == txtHarv_)
        model_.harvLostFocus(text);
    else if ((i = indexIn(txtNat_)) >= 0)
        model_.caseLostFocus(0, i, text);
    else if ((i = indexIn(txtMan_)) >= 0)
        model_.caseLostFocus(1, i, text);
    else if ((i = indexIn(txtWhenM_)) >= 0)
        model_.treatmentLostFocus(TF::Year, i, text);
    else if ((i = indexIn(txtSI_)) >= 0)
        model_.treatmentLostFocus(TF::Cost, i, text);
    else if ((i = indexIn(txtVol_)) >= 0)
        model_.treatmentLostFocus(TF::MAIGain, i, text);
    else if ((i = indexIn(txtVal_)) >= 0)
        model_.treatmentLostFocus(TF::ValueGain, i, text);
    else
        return;
    sync();
}

void SilviForm::commitFocused() {
    // Only a line edit inside this window is committed; focus in another window is left alone.
    if (auto* b = qobject_cast<QLineEdit*>(QApplication::focusWidget()); b && b->window() == this) lostFocus(b);
}

// Builds a string of everything the form's view depends on: the serialised SilviInfo, then for
// each polygon from 1 to PolyCount (bounded by the vector size) its name, management type,
// regeneration, thin and area. projectChanged compares it with shown_.
std::string SilviForm::snapshot() const {
    ByteWriter w;
    write(w, ws_.SilviInfo);
    std::string s = w.data();
    for (int p = 1; p <= ws_.PolyCount && static_cast<std::size_t>(p) < ws_.Polygons.size(); ++p) {
        const PolygonRec& poly = ws_.Polygons[static_cast<std::size_t>(p)];
        s += poly.Name.raw() + std::to_string(storedNumber(poly.ManagementType)) + "/" +
             std::to_string(poly.Regeneration) + "/" + std::to_string(poly.Thin) + "/" + std::to_string(poly.AreaHa) +
             ";";
    }
    return s;
}

void SilviForm::projectChanged() {
    // shown_ is taken at the end of every sync(), so the model is reloaded only when the project's
    // silviculture data or polygons differ from what the form last showed.
    if (snapshot() == shown_) return;
    model_.load();
    sync();
}

void SilviForm::sync() {
    // syncing_ stays set for the whole pass, so clearing, refilling, selecting and checking
    // controls here does not call back into the model.
    syncing_ = true;
    const SilviView& v = model_.view();
    for (int c = 0; c < 2; ++c) {
        QComboBox* cb = cmbYield_(c);
        const auto& items = v.yieldItems[static_cast<std::size_t>(c)];
        bool same = cb->count() == static_cast<int>(items.size());
        for (int k = 0; same && k < cb->count(); ++k)
            same = cb->itemText(k) == q(items[static_cast<std::size_t>(k)].text) &&
                   cb->itemData(k).value<int>() == items[static_cast<std::size_t>(k)].data;
        // A list is rebuilt only when its texts or data differ, so an unchanged list is not
        // cleared and refilled on every sync.
        if (!same) {
            cb->clear();
            for (const auto& it : items) cb->addItem(q(it.text), it.data);
        }
        cb->setCurrentIndex(v.yieldSel[static_cast<std::size_t>(c)]);
        // A case that cannot follow its polygon says why on its list.
        const std::string& tip = v.yieldTip[static_cast<std::size_t>(c)];
        // The palette is touched only when the tip changes. An empty tip restores the list's
        // default colours; a non-empty tip marks the list in the error colour.
        if (cb->toolTip() != q(tip)) {
            cb->setToolTip(q(tip));
            if (tip.empty()) {
                cb->setPalette(QPalette());  // the list's own colours again
                cb->setAutoFillBackground(false);
                cb->setProperty("backColour", QVariant());
            } else
                forms::setBackColour(cb, errorColour());
        }
    }
    for (int k = 0; k < 2; ++k) cmbIntRate_(k)->setCurrentIndex(v.rateSel[static_cast<std::size_t>(k)]);
    auto show = [](QLineEdit* e, const SilviBox& b) {
        // The text is set only when it differs, so a box whose value is unchanged keeps its cursor
        // and selection.
        if (e->text() != q(b.text)) e->setText(q(b.text));
        e->setReadOnly(b.locked);
        // A box without a tab stop is skipped by Tab but can still be clicked into.
        e->setFocusPolicy(b.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        e->setEnabled(b.enabled);
        e->setVisible(b.visible);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, boxColour(b.colour));
        e->setPalette(pal);
        if (e->toolTip() != q(b.tip)) e->setToolTip(q(b.tip));
    };
    for (int r = 0; r < kSilviRows; ++r) {
        show(txtNat_(r), v.nat[static_cast<std::size_t>(r)]);
        show(txtMan_(r), v.man[static_cast<std::size_t>(r)]);
    }
    if (txtHarv_->text() != q(v.harv)) txtHarv_->setText(q(v.harv));
    {
        QPalette pal = txtHarv_->palette();
        // The harvesting-cost box is shown in the error colour exactly when the view gives it a
        // tip.
        pal.setColor(QPalette::Base, v.harvTip.empty() ? entryColour() : errorColour());
        txtHarv_->setPalette(pal);
        txtHarv_->setToolTip(q(v.harvTip));
    }
    for (int i = 0; i <= kSilviTreatments; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (i < kSilviTreatments) {
            chkCost_(i)->setChecked(v.costChecked[ii]);
            chkCost_(i)->setEnabled(v.costEnabled[ii]);
            show(txtWhenM_(i), v.whenM[ii]);
        }
        show(txtInterest_(i), v.interest[ii]);
        show(txtSI_(i), v.si[ii]);
        show(txtVol_(i), v.vol[ii]);
        show(txtVal_(i), v.val[ii]);
    }
    chkAdvanced_->setChecked(v.advanced);
    for (QLabel* h : advancedHeadings_) h->setVisible(v.advanced);
    for (int g = 0; g < 6; ++g) lblIncrease_(g)->setText(q(v.increase[static_cast<std::size_t>(g)]));
    // shown_ is recorded before syncing_ is cleared, so it matches exactly what was just drawn.
    shown_ = snapshot();
    syncing_ = false;
}

// ---------------------------------------------------------------- printer facts

PrinterFacts printerFacts(const QPrinter& printer) {
    PrinterFacts f;
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    // Points times 20 gives twips: an A4 width of 595.3 pt becomes 11906 twips.
    f.widthTwips = full.width() * 20.0;
    f.heightTwips = full.height() * 20.0;
    f.paperCode = layout.pageSize().windowsId();
    // Orientation is reported as 1 for portrait and 2 for landscape.
    f.orientation = layout.orientation() == QPageLayout::Portrait ? 1 : 2;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    // For PDF output, the device reads "PDF file" and the port is the output file name; otherwise
    // they are the printer's name and "CUPS".
    f.device = toFile ? "PDF file" : printer.printerName().toStdString();
    f.port = toFile ? printer.outputFileName().toStdString() : "CUPS";
    return f;
}

// ---------------------------------------------------------------- frmPrint

namespace {

// The print button's picture: a printer with a sheet.
QIcon printerIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1.5));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(9, 3, 14, 11));
    g.setBrush(QColor(150, 150, 160));
    g.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
    g.setBrush(Qt::white);
    g.drawRect(QRectF(9, 20, 14, 9));
    g.setPen(QPen(QColor(90, 90, 90), 1));
    for (int y : {23, 26}) g.drawLine(11, y, 21, y);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 160, 40));
    g.drawEllipse(QPointF(25, 16), 1.5, 1.5);
    return QIcon(pm);
}

// The heights of the top tool strip and the bottom status strip. resizeEvent places the strips
// with them, and fitPreview keeps the page between them.
constexpr int kToolTw = 675, kStatusTw = 315;

}  // namespace

PrintForm::PrintForm(ReportSources sources, int printSource, QWidget* parent)
    : QDialog(parent), src_(std::move(sources)) {
    setObjectName("frmPrint");
    setWindowTitle("Print Preview");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setFont(forms::formFont(8.25));
    // Designed at 8640 x 5970 twips; wide enough here for the strip's
    // controls and a two-line printer description.
    setMinimumSize(forms::pixelsFromTwips(11600), forms::pixelsFromTwips(5970));
    resize(forms::pixelsFromTwips(11600), forms::pixelsFromTwips(5970));
    build();
    // Adding items changes the current index while loading_ is still set, so no preview is drawn
    // yet. Only the setPageIndex call below draws the first preview.
    for (const char* item : kPrintPageItems) cmbPage_->addItem(item);
    loading_ = false;
    setPageIndex(printSource);  // previews the page
    setWindowState(windowState() | Qt::WindowMaximized);
}

void PrintForm::build() {
    picTool_ = new QWidget(this);
    picTool_->setObjectName("picTool");
    cmbPage_ = new QComboBox(picTool_);
    cmbPage_->setObjectName("cmbPage");
    // Wider than the original 2295 twips, so that the page names read whole.
    forms::placeTw(cmbPage_, 120, 210, 3000, 315);
    connect(cmbPage_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        // The sheet number is reset even while loading, so the first preview always opens on its
        // first sheet.
        previewPage_ = 0;  // another report page starts at its first sheet
        if (!loading_) printCommand(1);
    });
    cmdPrint_ = new QPushButton(picTool_);
    cmdPrint_->setObjectName("cmdPrint_0");
    cmdPrint_->setIcon(printerIcon());
    cmdPrint_->setIconSize(QSize(24, 24));
    cmdPrint_->setToolTip("Print");
    cmdPrint_->setDefault(true);
    forms::placeTw(cmdPrint_, 3225, 150, 495, 435);
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { printCommand(0); });
    fraGutter_ = new QGroupBox("1/4\" Binding Gutter Allowance", picTool_);
    fraGutter_->setObjectName("fraGutter");
    forms::placeTw(fraGutter_, 3855, 15, 2850, 630);
    static const char* const options[] = {"None", "Top", "Left"};
    for (int i = 0; i < 3; ++i) {
        auto* o = OptGutter_.add(new QRadioButton(options[i], fraGutter_));
        forms::placeTw(o, 120 + 900 * i, 270, 850, 285);
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            // Both the button being unchecked and the one being checked emit toggled. Only the
            // checked one re-previews, so a gutter change draws once.
            if (on && !loading_) printCommand(1);
        });
    }
    OptGutter_(0)->setChecked(true);
    lbl_ = new QLabel(picTool_);
    lbl_->setObjectName("lbl");
    lbl_->setWordWrap(true);
    forms::placeTw(lbl_, 6825, 120, 7000, 480);
    picStatus_ = new QWidget(this);
    picStatus_->setObjectName("picStatus");
    picStatus_->setAutoFillBackground(true);
    lblStatus_ = new QLabel("STATUS", picStatus_);
    lblStatus_->setObjectName("lblStatus");
    forms::placeTw(lblStatus_, 120, 30, 9000, 255);
    // Pages of the preview: previous, "Page p of n", next (right of the strip).
    auto pageButton = [this](const char* name, QStyle::StandardPixmap picture, const char* tip, int step) {
        auto* b = new QToolButton(picStatus_);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(picture));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, step] { showPreviewPage(previewPage_ + step); });
        return b;
    };
    cmdPrevPage_ = pageButton("cmdPrevPage", QStyle::SP_ArrowLeft, "Previous page (Page Up)", -1);
    cmdNextPage_ = pageButton("cmdNextPage", QStyle::SP_ArrowRight, "Next page (Page Down)", 1);
    lblPage_ = new QLabel(picStatus_);
    lblPage_->setObjectName("lblPage");
    lblPage_->setAlignment(Qt::AlignCenter);
    picPrev_ = new QLabel(this);
    picPrev_->setObjectName("picPrev");
    picPrev_->setScaledContents(false);
}

int PrintForm::pageIndex() const { return cmbPage_->currentIndex(); }

void PrintForm::setPageIndex(int i) {
    // Choosing the index the list already shows emits no change signal, so the preview is drawn
    // directly instead.
    if (cmbPage_->currentIndex() == i)
        printCommand(1);
    else
        cmbPage_->setCurrentIndex(i);
}

Gutter PrintForm::gutter() const {
    if (OptGutter_(1)->isChecked()) return Gutter::Top;
    if (OptGutter_(2)->isChecked()) return Gutter::Left;
    return Gutter::None;
}

void PrintForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The strips are pinned to the top and bottom edges. The page buttons and "Page p of n" are
    // laid out from the right edge leftwards, and the status text takes the room left of them.
    const int tool = forms::pixelsFromTwips(kToolTw), status = forms::pixelsFromTwips(kStatusTw);
    picTool_->setGeometry(0, 0, width(), tool);
    picStatus_->setGeometry(0, height() - status, width(), status);
    const int button = status, pageW = forms::pixelsFromTwips(1300);
    cmdNextPage_->setGeometry(width() - button - 4, 0, button, status);
    lblPage_->setGeometry(cmdNextPage_->x() - pageW, 0, pageW, status);
    cmdPrevPage_->setGeometry(lblPage_->x() - button, 0, button, status);
    lblStatus_->resize(std::max(1, cmdPrevPage_->x() - lblStatus_->x() - 8), lblStatus_->height());
    // The description wraps in the room the strip leaves it.
    lbl_->resize(std::max(forms::pixelsFromTwips(2000), width() - lbl_->x() - 8), lbl_->height());
    // Every resize re-records the page and refits the preview to the new window size.
    if (!loading_) printCommand(1);
}

void PrintForm::setStatus(const std::string& text) {
    lblStatus_->setText(q(text));
    // repaint() draws the status at once, because printCommand keeps control without returning to
    // the event loop between steps.
    lblStatus_->repaint();
}

// Returns false when the user cancels, gives no name, names a file the program keeps, or declines
// to overwrite. Only on true is the printer's output file changed. The dialog opens on the last
// file name; when there is none, it opens in the documents folder.
bool PrintForm::askPrintFile(QPrinter& printer) {
    // Printing to a file: the file is asked for at every print, starting
    // on the last one, and an existing file is replaced only when the user
    // says so.
    appkit::FileDialogSpec spec;
    spec.title = "Print to File";
    spec.filters = {{"PDF files (*.pdf)", "*.pdf"}};
    spec.defaultExt = "pdf";
    spec.save = true;
    spec.overwritePrompt = false;  // the program asks itself
    spec.fileName = printer.outputFileName().toStdString();
    if (spec.fileName.empty()) spec.directory = src_.folder;
    if (!appkit::ui().fileDialog(this, spec) || spec.fileName.empty()) return false;
    // Never over a file the program keeps (the open project, the
    // catalogue, a reference or the settings file), by any name: refused,
    // naming the file and what it is, before the question.
    if (const fileio::WriteResult clash = fileio::OutputClash(spec.fileName, "the PDF", {}); !clash.ok()) {
        if (src_.message)
            src_.message(fileio::SaveFailureText("The file " + spec.fileName + " could not be written.", clash.message),
                         "Print");
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(spec.fileName, ec) &&
        appkit::MessageBox(this, "Overwrite existing file " + FileFromPath(spec.fileName) + "?", "Overwrite",
                           appkit::Icon::Warning, appkit::Buttons::OkCancel) != appkit::IDOK)
        return false;
    // named-write: writes nothing: the printer's name; the pages go through a private file and fileio
    printer.setOutputFileName(q(spec.fileName));
    return true;
}

void PrintForm::showPreviewPage(int index) {
    const int n = static_cast<int>(lastPages_.size());
    // The index is clamped to the sheets recorded: with 3 sheets, 5 becomes 2. With no sheets it
    // becomes 0, the label is emptied and both buttons are disabled. Nothing is rendered until
    // printCommand has set a preview size.
    previewPage_ = std::clamp(index, 0, std::max(0, n - 1));
    lblPage_->setText(n > 0 ? q("Page " + std::to_string(previewPage_ + 1) + " of " + std::to_string(n)) : QString());
    cmdPrevPage_->setEnabled(previewPage_ > 0);
    cmdNextPage_->setEnabled(previewPage_ < n - 1);
    if (n == 0 || previewSize_.isEmpty()) return;
    previewImage_ = renderPreview(lastPages_[static_cast<std::size_t>(previewPage_)], previewWidth_,
                                  previewSize_.width(), previewSize_.height());
    picPrev_->setPixmap(QPixmap::fromImage(previewImage_));
}

void PrintForm::projectChanged() {
    // Changes are ignored while loading, while a page is being recorded or printed, and while the
    // window is hidden.
    if (loading_ || laying_ || !isVisible()) return;
    printCommand(1);
}

void PrintForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_PageDown)
        showPreviewPage(previewPage_ + 1);
    else if (e->key() == Qt::Key_PageUp)
        showPreviewPage(previewPage_ - 1);
    else
        QDialog::keyPressEvent(e);
}

PageResult PrintForm::drawPage(PageRecorder& pr, int page, const ReportPage& rp) {
    switch (page) {
        // Without a grid, the summary gives an empty result of 0 pages. The silviculture page uses
        // the view callback when one is given, else a default view.
        case 1: return src_.grid ? PrintSummary(pr, rp, *src_.grid) : PageResult{};
        case 2: return PrintInputData(pr, rp);
        case 3: return PrintSilviculture(pr, rp, src_.silviView ? src_.silviView() : SilviView{});
        default: return {};
    }
}

void PrintForm::printCommand(int mode) {
    // laying_ blocks a second run started during this one, for example by a resize or project
    // change. The rollback clears it on every return.
    if (!src_.ws || !src_.printer || laying_) return;
    const QScopedValueRollback<bool> busy(laying_, true);
    const bool preview = mode == 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPrinter& printer = *src_.printer;
    // In print mode to PDF, the file is asked for first. Cancelling leaves the recorded pages and
    // the preview untouched.
    if (!preview && printer.outputFormat() == QPrinter::PdfFormat && !askPrintFile(printer)) {
        setStatus("Not printed");
        QApplication::restoreOverrideCursor();
        return;
    }
    const PrinterFacts facts = printerFacts(printer);
    lbl_->setText(q(printerDescription(facts.device, facts.port, facts.orientation, facts.paperCode, facts.widthTwips,
                                       facts.heightTwips)));
    if (preview) picPrev_->hide();

    QtFontMetrics metrics;
    PageRecorder pr(metrics, preview);
    const ReportPage rp{*src_.ws, pageGeometry(facts.widthTwips, facts.heightTwips, gutter()), gutter(),
                        src_.today.empty() ? formatShortDate(oleNow()) : src_.today};
    PageResult total;
    std::string status;
    // Steps with page 0 only show their status. Every page after the first starts with newPage(),
    // as the page operations expect.
    for (const PrintStep& step : printSteps(pageIndex(), preview)) {
        status = step.status;
        setStatus(status);
        if (step.page == 0) continue;
        if (!pr.pages().empty()) pr.newPage();
        const PageResult r = drawPage(pr, step.page, rp);
        total.pages += r.pages;
        total.tooShort = total.tooShort || r.tooShort;
        total.tooNarrow = total.tooNarrow || r.tooNarrow;
    }
    lastPages_ = pr.pages();

    bool ok = true;
    if (preview) {
        const int innerW = forms::twipsFromPixels(width()), innerH = forms::twipsFromPixels(height());
        // The paper size goes to fitPreview as 16-bit values, clamped to 0..32767 twips.
        const auto a = static_cast<int16_t>(std::clamp(facts.widthTwips, 0.0, 32767.0));
        const auto b = static_cast<int16_t>(std::clamp(facts.heightTwips, 0.0, 32767.0));
        const PreviewFit fit = fitPreview(innerW, innerH, kToolTw, kStatusTw, a, b);
        const int w = std::max(1, forms::pixelsFromTwips(fit.width)),
                  h = std::max(1, forms::pixelsFromTwips(fit.height));
        picPrev_->setGeometry(forms::pixelsFromTwips(fit.left), forms::pixelsFromTwips(fit.top), w, h);
        previewSize_ = QSize(w, h);
        previewWidth_ = rp.geom.width;
        // With no pages, showPreviewPage returns before setting a picture, so a blank white sheet
        // of the fitted size is shown instead.
        if (lastPages_.empty()) {
            previewImage_ = QImage(w, h, QImage::Format_RGB32);
            previewImage_.fill(Qt::white);
            picPrev_->setPixmap(QPixmap::fromImage(previewImage_));
        }
        // Every sheet of the page can be previewed; the one shown stays.
        showPreviewPage(previewPage_);
        picPrev_->show();
    } else {
        const std::string err = printPages(printer, lastPages_);
        if (!err.empty()) {
            ok = false;
            // When nothing was recorded, printPages reports that there was nothing to print, and
            // the status keeps the last step's text. Otherwise the status shows only the first
            // line of the reason, and the full reason goes to the message.
            if (lastPages_.empty())
                setStatus(status);
            else
                setStatus("Not printed - " + err.substr(0, err.find('\n')));
            if (src_.message) src_.message(err, "Print");
        } else {
            // The too-narrow and too-long warnings are shown only after a successful print, never
            // in preview.
            if (total.tooNarrow && src_.message) src_.message(kTooNarrowText, kProgramTitle);
            if (total.tooShort && src_.message) src_.message(kTooLargeText, kTooLargeTitle);
        }
    }
    // A failed print keeps its "Not printed" status instead of "Done".
    if (ok) setStatus("Done");
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- registration

ReportForms::ReportForms(BkfMainWindow& main) : QObject(&main), main_(main) {
    connect(&main, &BkfMainWindow::synced, this, [this] {
        if (silvi_) silvi_->projectChanged();
        // An open preview shows the project as it now is: the page shown
        // is the page printed.
        if (print_) print_->projectChanged();
    });
}

ReportSources ReportForms::sources() {
    ReportSources s;
    s.ws = &main_.workspace();
    s.grid = &main_.model().grid;
    s.printer = &main_.printer();
    s.folder = main_.model().paths().docsFolder;
    s.silviView = [this] {
        // An open form first commits its focused box, so the printed page matches what the user
        // sees typed.
        if (silvi_) {
            silvi_->commitFocused();
            return silvi_->model().view();
        }
        // Not open: the analysis loaded without a window, as the form's
        // hidden load would show it.
        SilviModel hidden(main_.workspace());
        hidden.load();
        return hidden.view();
    };
    BkfMainWindow* w = &main_;
    // The main window's pointer is captured instead of this.
    s.message = [w](const std::string& text, const std::string& title) {
        w->message(text, title, MsgIcon::Exclamation, MsgButtons::Ok);
    };
    return s;
}

void ReportForms::showSilvi() {
    // A window is made only when none exists; an existing one is shown and brought to the front.
    if (!silvi_) {
        silvi_ = new SilviForm(main_.workspace(), &main_);
        silvi_->setAttribute(Qt::WA_DeleteOnClose);
        silvi_->resize(forms::pixelsFromTwips(9300), forms::pixelsFromTwips(9000));
        // Print from the silviculture form opens the preview on report page 3.
        silvi_->onPrint = [this] { showPrint(3); };
    }
    silvi_->show();
    silvi_->raise();
    silvi_->activateWindow();
}

void ReportForms::showPrint(int source) {
    if (print_) {
        // An open preview keeps its page choice; bring it to the front.
        print_->show();
        print_->raise();
        print_->activateWindow();
        return;
    }
    // From the silviculture form, the preview is modeless, so both windows stay usable. Every
    // other source opens a modal preview on the stack, and print_ points at it while showModal
    // runs.
    if (source == 3) {
        print_ = new PrintForm(sources(), 3, &main_);
        print_->setAttribute(Qt::WA_DeleteOnClose);
        print_->show();
        return;
    }
    PrintForm form(sources(), source, &main_);
    print_ = &form;
    forms::showModal(form);
}

ReportForms& installReportForms(BkfMainWindow& main) {
    // The ReportForms object is parented to the main window by its constructor. The two hooks open
    // the silviculture form and the preview on page 1.
    auto* forms = new ReportForms(main);
    main.setFormHook(FormId::Silvi, [forms] { forms->showSilvi(); });
    main.setFormHook(FormId::PrintPreview, [forms] { forms->showPrint(1); });
    return *forms;
}

}  // namespace bkf
