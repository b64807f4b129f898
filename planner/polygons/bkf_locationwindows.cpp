/*
 * Builds the Qt dialogs for the project location and ties them to the location steps. LocationForm
 * keeps one LocationFields, loaded from CurProject when it opens and kept current as the user
 * types. The map and town-list dialogs write their choice into that same LocationFields through
 * fields(). They then call showFields and cutOut, so the form and both small maps show the new
 * place. Done marks every refused field and calls locationDone, which stores the fields in
 * CurProject. MapForm reads its key colours from the first pixel row of index.gif and looks up the
 * overlay pictures under the pointer.
 */
#include "bkf_locationwindows.h"

#include <QGroupBox>
#include <memory>
#include <QPainter>
#include <QResizeEvent>

#include "akui.h"
#include "bkf_bounds.h"
#include "bkf_textlimit.h"

namespace bkf {

namespace {

// The fields hold UTF-8 (converted from Windows-1252 by the location steps), so fromStdString
// reads them correctly.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Every caption gets the same 255-twip height; the label is returned so a caller can align it or
// add it to advanced_.
QLabel* caption(QWidget* parent, const char* text, int l, int t, int w) {
    auto* lb = new QLabel(text, parent);
    forms::placeTw(lb, l, t, w, 255);
    return lb;
}

// Edits get a 315-twip height, the same as the FIZ combo, so the row of advanced boxes lines up.
QLineEdit* edit(QWidget* parent, const char* name, int l, int t, int w) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    forms::placeTw(e, l, t, w, 315);
    return e;
}

}  // namespace

// ---------------------------------------------------------------- frmLocation

LocationForm::LocationForm(Workspace& ws, BkfMainWindow& main, QWidget* parent)
    : QDialog(parent), ws_(ws), main_(main) {
    setObjectName("frmLocation");
    setWindowTitle("Project Information");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(7080), forms::pixelsFromTwips(6000));
    caption(this, "User Name", 120, 180, 1300);
    txtName_ = edit(this, "txtName", 1500, 150, 3800);
    holdToLength(txtName_, 64);  // the field's characters
    caption(this, "Date", 120, 570, 1300);
    txtDate_ = edit(this, "txtDate", 1500, 540, 2400);

    auto* fra = new QGroupBox("Location", this);
    fra->setObjectName("fraLocation");
    forms::placeTw(fra, 120, 1020, 6840, 4260);
    auto* cmdMap = forms::makeButton(fra, "cmdMap", "Pick From Map", 240, 360, 1800, 375);
    auto* or_ = caption(fra, "- or -", 240, 810, 1800);
    or_->setAlignment(Qt::AlignCenter);
    auto* cmdList = forms::makeButton(fra, "cmdList", "Pick From List", 240, 1140, 1800, 375);
    picSMAP_ = new forms::PictureBox(fra);
    picSMAP_->setObjectName("picSMAP");
    forms::placeTw(picSMAP_, 4800, 300, 1860, 1860);
    picSMAP_->setBackColour(formColour());
    picSMAP_->cls();
    caption(fra, "Location Description", 240, 1680, 3000);
    txtLocDesc_ = edit(fra, "txtLocDesc", 240, 1950, 4400);
    holdToLength(txtLocDesc_, 64);
    lblDesc_ = new QLabel(fra);
    lblDesc_->setObjectName("lblDesc");
    forms::placeTw(lblDesc_, 240, 2340, 6400, 780);
    lblDesc_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chkExtra_ = new QCheckBox("Advanced Features", fra);
    chkExtra_->setObjectName("chkExtra");
    forms::placeTw(chkExtra_, 240, 3180, 2400, 285);
    auto* lblFIZ = caption(fra, "FIZ", 240, 3600, 600);
    cmbFIZ_ = new QComboBox(fra);
    cmbFIZ_->setObjectName("cmbFIZ");
    forms::placeTw(cmbFIZ_, 840, 3540, 900, 315);
    auto* lblUtil = caption(fra, "Utilization", 1920, 3600, 1000);
    txtUtil_ = edit(fra, "txtUtil", 2940, 3540, 800);
    auto* lblPSYU = caption(fra, "PSYU", 3900, 3600, 600);
    txtPSYU_ = edit(fra, "txtPSYU", 4500, 3540, 900);
    auto* lblSC = caption(fra, "NC Spec", 5500, 3600, 800);
    txtSC_ = edit(fra, "txtSC", 6000, 3540, 600);
    for (QLineEdit* e : {txtUtil_, txtPSYU_, txtSC_}) {
        e->setReadOnly(true);
        forms::setBackColour(e, formColour());  // shown, not typed
    }
    cmbFIZ_->setEnabled(false);  // locked: shown, not changed here
    // The NC Spec caption and box are not in advanced_, so ticking Advanced Features never shows
    // them.
    lblSC->hide();
    txtSC_->hide();
    // These six widgets show only while chkExtra is ticked; both the toggled handler and
    // showFields set their visibility from this list.
    advanced_ = {lblFIZ, cmbFIZ_, lblUtil, txtUtil_, lblPSYU, txtPSYU_};
    auto* cmdDone = forms::makeButton(this, "cmdDone", "Done", 5760, 5460, 1200, 375);
    cmdDone->setDefault(true);

    // Loading already runs the zone step, which writes CurProject.FIZ and Interior before Done is
    // pressed.
    f_ = loadLocationForm(ws_);
    // The combo is filled from f_.zones, so a combo index equals zonePos, with 0 as the blank
    // item.
    for (const auto& z : f_.zones) cmbFIZ_->addItem(q(z));
    showFields();
    // Uses the same test as chooseTown: a saved corner is copied only when both coordinates are
    // above 0, as a 120 x 120 cut-out.
    if (ws_.CurProject.MapX > 0 && ws_.CurProject.MapY > 0)
        picSMAP_->blitFrom(*main_.largeMap(), ws_.CurProject.MapX, ws_.CurProject.MapY, 120, 120, 0, 0);

    // The flag goes into f_ at once but reaches CurProject.Advanced only through Done.
    connect(chkExtra_, &QCheckBox::toggled, this, [this](bool on) {
        f_.advanced = on;
        for (QWidget* w : advanced_) w->setVisible(on);
    });
    // Keeps f_ in step with the boxes, so that when a map or list choice calls showFields the
    // typed name and date are written back rather than older values.
    for (QLineEdit* e : {txtName_, txtDate_, txtLocDesc_})
        connect(e, &QLineEdit::textChanged, this, [this] { readFields(); });
    connect(cmdMap, &QPushButton::clicked, this, [this] { pickFromMap(); });
    connect(cmdList, &QPushButton::clicked, this, [this] { pickFromList(); });
    connect(picSMAP_, &forms::PictureBox::dblClick, this, [this] { pickFromMap(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { done(); });
}

void LocationForm::showFields() {
    // Without the blockers, setting txtName_ would fire readFields, which would read the old date
    // and description back into f_ before they are set, and that old text would then be shown.
    const QSignalBlocker b1(txtName_), b2(txtDate_), b3(txtLocDesc_);
    txtName_->setText(q(f_.name));
    txtDate_->setText(q(f_.date));
    txtLocDesc_->setText(q(f_.locDesc));
    txtUtil_->setText(q(f_.util));
    txtPSYU_->setText(q(f_.psyu));
    txtSC_->setText(q(f_.sc));
    cmbFIZ_->setCurrentIndex(f_.zonePos);
    // The description uses CRLF line breaks; the label is given plain newlines.
    lblDesc_->setText(q(f_.desc).replace("\r\n", "\n"));
    chkExtra_->setChecked(f_.advanced);
    for (QWidget* w : advanced_) w->setVisible(f_.advanced);
}

void LocationForm::readFields() {
    f_.name = txtName_->text().toStdString();
    f_.date = txtDate_->text().toStdString();
    f_.locDesc = txtLocDesc_->text().toStdString();
}

// Clears each picture first, then copies the 120 x 120 block whose top-left corner is (x, y) on
// the large map.
void LocationForm::cutOut(int x, int y) {
    picSMAP_->cls();
    picSMAP_->blitFrom(*main_.largeMap(), x, y, 120, 120, 0, 0);
    main_.smallMap()->cls();
    main_.smallMap()->blitFrom(*main_.largeMap(), x, y, 120, 120, 0, 0);
}

void LocationForm::pickFromMap() {
    // With polygons present, the map still opens, but read-only; the list, below, refuses
    // outright.
    const bool locked = ws_.PolyCount > 0;
    std::unique_ptr<appkit::BusyCursor> busy;
    if (!locked) busy = std::make_unique<appkit::BusyCursor>();
    MapForm map(ws_, *this, main_, locked, this);
    // The busy pointer covers only the map's construction and load, not the time the modal dialog
    // is open.
    busy.reset();  // the map's load restores the normal pointer
    forms::showModal(map);
}

void LocationForm::pickFromList() {
    if (ws_.PolyCount > 0) {
        main_.message(kLocationLocked, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
        return;
    }
    TownListForm list(ws_, *this, main_, this);
    forms::showModal(list);
}

void LocationForm::done() {
    readFields();
    // currentIndex is -1 when nothing is selected; that maps to the blank item at 0.
    f_.zonePos = cmbFIZ_->currentIndex() < 0 ? 0 : cmbFIZ_->currentIndex();
    // A date that does not read as one, and a text with a character the
    // file cannot hold, are marked, and nothing is stored.
    bool marked = false;
    // Every field is checked so that each problem is marked at once; a passing field gets its
    // normal colour back and an empty tooltip.
    auto mark = [&](QLineEdit* e, const std::string& why) {
        forms::setBackColour(e, why.empty() ? entryColour() : errorColour());
        e->setToolTip(q(why));
        marked = marked || !why.empty();
    };
    mark(txtDate_, locationDateProblem(f_));
    mark(txtName_, locationTextProblem(ws_.CurProject.UserName, f_.name));
    mark(txtLocDesc_, locationTextProblem(ws_.CurProject.LocationDesc, f_.locDesc));
    // locationDone can still refuse even when nothing is marked, for example when zonePos lies
    // beyond the zone table.
    if (marked || !locationDone(ws_, f_)) {
        main_.message(kMsgFixErrors, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- frmMAP

MapForm::MapForm(Workspace& ws, LocationForm& location, BkfMainWindow& main, bool readOnly, QWidget* parent)
    : QDialog(parent), ws_(ws), location_(location), main_(main) {
    setObjectName("frmMAP");
    // In read-only mode the title itself tells the user why the map cannot be used.
    setWindowTitle(readOnly ? kLocationLocked : "Choose Location from Map");
    setWindowState(Qt::WindowMaximized);
    const std::string dir = main_.model().paths().programFolder;
    // Converting to RGB32 lets pixel() & 0xFFFFFF compare plain RGB values against the keys.
    index_ = QImage(q(dir + "index.gif")).convertToFormat(QImage::Format_RGB32);
    fiz_ = QImage(q(dir + "fiz.gif")).convertToFormat(QImage::Format_RGB32);
    // region.gif is read as the district overlay and district.gif as the region overlay, as
    // MapIndices::update expects.
    byDistrict_ = QImage(q(dir + "region.gif")).convertToFormat(QImage::Format_RGB32);
    byRegion_ = QImage(q(dir + "district.gif")).convertToFormat(QImage::Format_RGB32);
    picMAP_ = new forms::PictureBox(this);
    picMAP_->setObjectName("picMAP_0");
    picMAP_->setCursor(Qt::CrossCursor);
    picMAP_->setMouseTracking(true);
    if (readOnly) {
        // Marks the saved 120 x 120 cut-out in blue on the main window's large map and disables
        // the map, so no click can reach pointerDown.
        main_.largeMap()->drawBox(QRect(ws_.CurProject.MapX, ws_.CurProject.MapY, 120, 120), QColor(0, 0, 255), false);
        picMAP_->setEnabled(false);
    }
    connect(picMAP_, &forms::PictureBox::mouseMoved, this, [this](int x, int y) { pointerMove(x, y); });
    connect(picMAP_, &forms::PictureBox::mouseDown, this, [this](int, int x, int y) { pointerDown(x, y); });
    // box_ starts at (-1, -1), so nothing is drawn before the first pointer move. The square is 60
    // pixels around the pointer, which keepInside holds 30 pixels from each edge.
    picMAP_->overlay = [this](QPainter& p) {
        if (box_.x() < 0) return;
        const int x = box_.x(), y = box_.y();
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(x - 30, y - 30, 59, 59);
        // The yellow frame and the zone and district labels appear only when all three indices are
        // known.
        if (!at_.complete()) return;
        const QFontMetrics fm(p.font());
        const QString top = q(top_), bottom = q(bottom_);
        const int h = fm.height(), tw = fm.horizontalAdvance(top), bw = fm.horizontalAdvance(bottom);
        const QColor yellow(255, 255, 0);
        p.setPen(yellow);
        p.drawRect(x - 29, y - 29, 57, 57);
        p.fillRect(x - tw / 2, y - 30, tw, h, yellow);
        p.fillRect(x - bw / 2, y + 30 - h, bw, h, yellow);
        p.setPen(Qt::black);
        p.drawText(QRect(x - tw / 2, y - 30, tw, h), Qt::AlignLeft | Qt::AlignTop, top);
        p.drawText(QRect(x - bw / 2, y + 30 - h, bw, h), Qt::AlignLeft | Qt::AlignTop, bottom);
    };
    // Falls back to 872 x 844 when the large map reports no size; chooseTown scales by the same
    // figures.
    resize(main_.largeMap()->pictureWidth() > 0 ? main_.largeMap()->pictureWidth() : 872,
           main_.largeMap()->pictureHeight() > 0 ? main_.largeMap()->pictureHeight() : 844);
    fitMap();
}

void MapForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitMap();
}

void MapForm::fitMap() {
    const QImage& large = main_.largeMap()->image();
    if (large.isNull()) return;
    const int w = width(), h = height();
    int mw, mh;
    // The map is fitted to whichever side is tighter. For a 1000 x 600 form and an 872 x 844 map,
    // 1.147 ≥ 0.711, so mh = 600 and mw = 600*872/844 = 619.
    if (static_cast<double>(w) / large.width() >= static_cast<double>(h) / large.height()) {
        mh = h;
        mw = h * large.width() / large.height();
    } else {
        mw = w;
        mh = w * large.height() / large.width();
    }
    picMAP_->setGeometry(0, 0, mw, mh);
    picMAP_->setImage(large.scaled(mw, mh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void MapForm::pointerMove(int x, int y) {
    if (!keysRead_) {
        // The keys are read once, at the first move, from pixel row 0 of index.gif; columns beyond
        // its width get -1.
        for (int i = 0; i < 16; ++i)
            keys_[static_cast<std::size_t>(i)] = i < index_.width() ? static_cast<long>(index_.pixel(i, 0) & 0xFFFFFF)
                                                                    : -1;
        keysRead_ = true;
    }
    const int w = picMAP_->width(), h = picMAP_->height();
    if (w <= 0 || h <= 0 || fiz_.isNull()) return;
    // Scales the pointer from shown pixels to overlay pixels. With the map shown 619 wide and
    // fiz.gif 872 wide, x = 310 gives 436. The same xo and yo are used for all three overlays.
    const int xo = static_cast<int>(x / (static_cast<double>(w) / fiz_.width()));
    const int yo = static_cast<int>(y / (static_cast<double>(h) / fiz_.height()));
    auto colour = [&](const QImage& img) -> long {
        if (img.isNull() || xo < 0 || yo < 0 || xo >= img.width() || yo >= img.height()) return -1;
        return static_cast<long>(img.pixel(xo, yo) & 0xFFFFFF);
    };
    at_.update(keys_, colour(fiz_), colour(byDistrict_), colour(byRegion_));
    // The box centre is clamped, but the indices come from the unclamped pointer.
    const auto [cx, cy] = keepInside(x, y, w, h);
    box_ = QPoint(cx, cy);
    if (at_.complete() && at_.region < kRegions && at_.district < kDistricts) {
        // Zone 0 is shown as "A"; the letter is the zone index counted from 'A'.
        top_ = std::string("FIZ: ") + static_cast<char>('A' + at_.zone);
        bottom_ = utf8FromCp1252(TrimFixStr(
            ws_.ref.LocationTable[static_cast<std::size_t>(at_.region)][static_cast<std::size_t>(at_.district)]
                .Name.raw()));
    }
    picMAP_->update();
}

void MapForm::pointerDown(int x, int y) {
    // Runs the move first, so at_ reflects the click point even when no move came before it.
    pointerMove(x, y);
    // clickMap writes straight into the location form's fields, scaling the click by the large
    // map's width over the shown width.
    const MapClick c = clickMap(ws_, location_.fields(), at_, x, y, picMAP_->width(), picMAP_->height(),
                                main_.largeMap()->pictureWidth());
    // The fields changed, so they are shown again; the map closes even when no district was found.
    location_.showFields();
    if (c.located) location_.cutOut(c.cutX, c.cutY);
    accept();
}

// ---------------------------------------------------------------- frmList

TownListForm::TownListForm(Workspace& ws, LocationForm& location, BkfMainWindow& main, QWidget* parent)
    : QDialog(parent), ws_(ws), location_(location), main_(main) {
    setObjectName("frmList");
    setWindowTitle("Choose location by Town");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(4200), forms::pixelsFromTwips(1500));
    cmbPlace_ = new QComboBox(this);
    cmbPlace_->setObjectName("cmbPlace");
    forms::placeTw(cmbPlace_, 120, 150, 3960, 315);
    // Combo row i - 1 holds PlaceTable row i, so table row 0 is never listed.
    for (int i = 1; i <= ws_.ref.PlaceCount(); ++i)
        cmbPlace_->addItem(q(utf8FromCp1252(TrimFixStr(ws_.ref.PlaceTable[static_cast<std::size_t>(i)].Name.raw()))));
    // No town is preselected; pressing Done with none chosen only closes the dialog.
    cmbPlace_->setCurrentIndex(-1);
    auto* cancel = forms::makeButton(this, "cmdCancel", "Cancel", 1560, 840, 1200, 375);
    auto* ok = forms::makeButton(this, "cmdDone", "Done", 2880, 840, 1200, 375);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { done(); });
}

void TownListForm::done() {
    const int k = cmbPlace_->currentIndex();
    // k + 1 turns the combo row back into the PlaceTable row that chooseTown expects.
    if (k >= 0) {
        const auto cut = chooseTown(ws_, location_.fields(), k + 1,
                                    static_cast<float>(main_.largeMap()->pictureWidth()),
                                    static_cast<float>(main_.largeMap()->pictureHeight()));
        location_.showFields();
        if (cut) location_.cutOut(cut->first, cut->second);
    }
    accept();
}

void installLocationForms(BkfMainWindow& main) {
    // A new form is built each time Project Info is opened, so its fields are always reloaded from
    // CurProject.
    main.setFormHook(FormId::Location, [&main] {
        LocationForm form(main.workspace(), main, &main);
        forms::showModal(form);
    });
}

}  // namespace bkf
