/*
 * Builds the two Qt dialogs. The about box is laid out from the about texts around a drawn logo,
 * and in splash mode its timer closes it. The information form mirrors an InfoList in widgets: the
 * mode radio buttons refill the list, a row change calls InfoList::select and then showEnabled,
 * and the buttons and a double click ask the InfoList for an Action that perform carries out
 * through PlannerUi. The form holds references to the workspace and the UI, so both must outlive
 * it.
 */
#include "bkf_infowindows.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

#include "akchoicelist.h"

namespace bkf {

namespace {

// Makes a label as a child of parent, named for lookup by objectName, and places it with
// forms::placeTw from the given left, top, width and height.
QLabel* label(QWidget* parent, const std::string& name, const QString& text, int l, int t, int w, int h) {
    auto* lb = new QLabel(text, parent);
    lb->setObjectName(QString::fromStdString(name));
    forms::placeTw(lb, l, t, w, h);
    return lb;
}

// The program's logo: a drawn fern frond on a disc.
QPixmap logo(int size) {
    QPixmap pm(size, size);
    // The transparent corners around the disc show the dialog's background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(46, 110, 60));
    p.setPen(Qt::NoPen);
    // The disc is inset 2 pixels on each side so its antialiased edge is not cut off.
    p.drawEllipse(2, 2, size - 4, size - 4);
    p.setPen(QPen(QColor(220, 240, 200), 2));
    const int cx = size / 2;
    p.drawLine(cx, size - 10, cx, 10);
    // Leaf pairs are drawn every 8 pixels down the stem and grow shorter toward the base. For size
    // 100, the pair at y 16 is 25 pixels long and the pair at y 80 is 9. Each leaf runs from the
    // stem up and outward, its tip 6 pixels above its root.
    for (int y = 16; y < size - 14; y += 8) {
        const int len = (size - y) / 4 + 4;
        p.drawLine(cx, y + 4, cx - len, y - 2);
        p.drawLine(cx, y + 4, cx + len, y - 2);
    }
    return pm;
}

}  // namespace

AboutForm::AboutForm(bool splashMode, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(8955), forms::pixelsFromTwips(8055));
    forms::setBackColour(this, QColor(236, 233, 216));
    setWindowTitle(QString("About ") + kProgramTitle);

    auto* img = label(this, "imgLogo", "", 240, 240, 1500, 1500);
    img->setPixmap(logo(forms::pixelsFromTwips(1500)));
    auto* title = label(this, "lblTitle", kProgramTitle, 1980, 300, 6600, 450);
    forms::setFontStyle(title, 12, true);
    // Only the major and revision numbers appear in the text, so this reads as version 2.0.
    label(this, "lblVersion", QString::fromStdString(aboutVersionText(2, 0, 0)), 1980, 780, 6600, 300);
    auto* desc = label(this, "lblDescription", QString::fromStdString(aboutCredits()), 1980, 1260, 6600, 3200);
    desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    desc->setWordWrap(true);

    auto* fra = new QGroupBox("Acknowledgements", this);
    fra->setObjectName("fra");
    forms::placeTw(fra, 240, 4560, 8460, 2700);
    forms::setFontStyle(fra, 9.75, true);
    // trimmed drops the intro's trailing blank lines, so the label holds only its sentence.
    auto* ack0 = label(fra, "lblAck_0", QString::fromStdString(aboutAcknowledgementIntro()).trimmed(), 120, 300, 8220,
                       600);
    auto* ack1 = label(fra, "lblAck_1", QString::fromStdString(aboutAcknowledgements()).trimmed(), 120, 960, 8220,
                       1600);
    // Both acknowledgement labels get the same small grey Arial font, overriding the bold font set
    // on the group box.
    for (QLabel* a : {ack0, ack1}) {
        QFont f("Arial");
        f.setPointSizeF(8.25);
        a->setFont(f);
        a->setWordWrap(true);
        a->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette pal = a->palette();
        pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
        a->setPalette(pal);
    }
    auto* ok = forms::makeButton(this, "cmdOK", "OK", 7320, 7440, 1380, 375);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);  // Escape rejects: the same end

    // In splash mode the box accepts itself after 5000 ms. Otherwise the timer stays disabled and
    // only OK or Escape closes it.
    timer_.setInterval(5000);
    timer_.onTimer = [this] { accept(); };
    timer_.setEnabled(splashMode);
}

InformationForm::InformationForm(const Workspace& ws, PlannerUi& ui, bool helpModePdf, const std::string& docFolder,
                                 QWidget* parent)
    : QDialog(parent), ws_(ws), ui_(ui), helpModePdf_(helpModePdf), docFolder_(docFolder) {
    setObjectName("frmInformation");
    setWindowTitle("Information");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(4575), forms::pixelsFromTwips(5460));
    auto* group = new QButtonGroup(this);
    const char* modes[] = {"Tree Species", "Non-Timber Forest Products", "Maps"};
    // Radio button i has button id i and also stands for the InfoList::Mode value i. The lambda
    // refills only for the button turning on, since the one turning off also emits toggled.
    for (int i = 0; i < 3; ++i) {
        auto* r = optMode_.add(new QRadioButton(modes[i], this));
        forms::placeTw(r, 240, 120 + i * 330, 4000, 300);
        group->addButton(r, i);
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) fill(static_cast<InfoList::Mode>(i));
        });
    }
    // One entry chosen while the window is up: a click below the entries or
    // a Ctrl-click leaves it chosen, so the buttons open the entry shown.
    lstInfo_ = new appkit::ChoiceList(this);
    lstInfo_->setObjectName("lstInfo");
    forms::placeTw(lstInfo_, 240, 1200, 4080, 3360);
    // A row change by the user updates the InfoList's selection and then the buttons. fill blocks
    // this signal while it rebuilds the list.
    connect(lstInfo_, &QListWidget::currentRowChanged, this, [this](int row) {
        list_.select(ws_, row);
        showEnabled();
    });
    connect(lstInfo_, &QListWidget::itemDoubleClicked, this, [this] { doubleClick(); });
    const char* captions[] = {"PDF", "Website"};
    for (int i = 0; i < 2; ++i) {
        // Button 0 is PDF and button 1 is Website, the numbering InfoList::launch expects.
        auto* b = cmdLaunch_.add(forms::makeButton(this, "", captions[i], 240 + i * 2160, 4740, 1920, 375));
        connect(b, &QPushButton::clicked, this, [this, i] { launch(i); });
    }
    // Checking the first radio button emits toggled, which runs fill for Species; the list is
    // empty until then.
    optMode_(0)->setChecked(true);  // fills the list
}

void InformationForm::fill(InfoList::Mode mode) {
    list_.fill(ws_, mode);
    // The blocker stays in force until fill returns, so neither clear nor setCurrentRow reaches
    // currentRowChanged. The InfoList has already selected its first entry, and showEnabled is
    // called directly instead.
    const QSignalBlocker block(lstInfo_);
    lstInfo_->clear();
    for (const auto& e : list_.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.text), lstInfo_);
        // The item carries the entry's data under Qt::UserRole, while launches read the InfoList's
        // own entries.
        item->setData(Qt::UserRole, e.data);
    }
    // A selection of -1, from an empty product list, leaves no current row.
    lstInfo_->setCurrentRow(list_.selected());
    showEnabled();
}

void InformationForm::showEnabled() {
    cmdLaunch_(0)->setEnabled(list_.pdfEnabled());
    cmdLaunch_(1)->setEnabled(list_.webEnabled());
}

// Both open kinds go through openDocument, and a failed open is reported with openFailedText,
// which tells a web page from a file. A Message is shown as it is, and None does nothing.
void InformationForm::perform(const InfoList::Action& a) {
    switch (a.kind) {
        case InfoList::Action::OpenUrl:
        case InfoList::Action::OpenFile:
            if (!ui_.openDocument(a.target))
                ui_.message(openFailedText(a.target), kProgramTitle, MsgIcon::None, MsgButtons::Ok);
            break;
        case InfoList::Action::Message: ui_.message(a.target, kProgramTitle, MsgIcon::None, MsgButtons::Ok); break;
        case InfoList::Action::None: break;
    }
}

void InformationForm::launch(int button) { perform(list_.launch(ws_, button, docFolder_)); }
void InformationForm::doubleClick() { perform(list_.doubleClick(ws_, helpModePdf_, docFolder_)); }

}  // namespace bkf
