/*
 * The planner's Qt main window. It lays out the frames, buttons, grid and menus in twips and sends
 * every click, key and menu choice through command() to the PlannerMain model. It also implements
 * PlannerUi for that model: message and input boxes, the project file dialog, forms, the
 * clipboard, and the hidden large map with its small-map cut-out. The model owns the state. sync()
 * copies MainState, the recent files and the grid's advanced flag into the widgets, and
 * layoutFrames() recomputes the frame and grid sizes whenever the window or the project-info frame
 * changes. The constructor builds the model before any control, and startUp() runs the model's
 * start-up before the first sync.
 */
#include "bkf_mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

#include "akui.h"
#include "aksystem.h"
#include "bkf_infowindows.h"

namespace bkf {

// The yellow error colour fills a banner only while MainState::bannerError is set; otherwise the
// banner takes the palette's button colour, which matches the frame behind it.
QColor errorColour() { return QColor(255, 255, 0); }
QColor formColour() { return QApplication::palette().color(QPalette::Button); }
QColor entryColour() { return QColor(255, 255, 255); }
QColor alertColour() { return QColor(255, 0, 0); }

// The program folder comes from the running executable's folder, and the projects folder is a
// subfolder of the user's Documents location. The work and data folders come from
// plannerDataFolder(), and each folder path ends in "/" so file names can be appended directly.
PlannerPaths standardPlannerPaths() {
    PlannerPaths p;
    p.programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    p.programPath = QCoreApplication::applicationFilePath().toStdString();
    p.docsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString() +
                   "/Brackenfold Planner/";
    p.userDataFolder = plannerDataFolder();
    p.workFolder = p.userDataFolder + "work/";
    p.dataHome = userDataHome();
    return p;
}

namespace {

// The inclusion pictures of row 1: a green tick and a grey cross.
QPixmap inclusionPicture(bool included) {
    // The picture is 855 x 210 twips, converted to pixels. The tick or cross takes roughly the
    // first 11 pixels, and the label starts at x = 14 so the two never overlap.
    const int w = forms::pixelsFromTwips(855), h = forms::pixelsFromTwips(210);
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = included ? QColor(40, 140, 60) : QColor(150, 150, 150);
    p.setPen(QPen(c, 2));
    if (included) {
        p.drawLine(QPointF(2, h / 2.0), QPointF(5, h - 3));
        p.drawLine(QPointF(5, h - 3), QPointF(11, 2));
    } else {
        p.drawLine(QPointF(2, 2), QPointF(10, h - 3));
        p.drawLine(QPointF(10, 2), QPointF(2, h - 3));
    }
    QFont f = QApplication::font();
    f.setPointSizeF(7);
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(14, 0, w - 14, h), Qt::AlignVCenter | Qt::AlignLeft, included ? "Included" : "Excluded");
    return pm;
}

// MsgIcon::None and any value not listed fall through to Icon::None.
appkit::Icon icon(MsgIcon i) {
    switch (i) {
        case MsgIcon::Exclamation: return appkit::Icon::Warning;
        case MsgIcon::Information: return appkit::Icon::Information;
        case MsgIcon::Question: return appkit::Icon::Question;
        case MsgIcon::Critical: return appkit::Icon::Error;
        default: return appkit::Icon::None;
    }
}

// MsgButtons::Ok and any value not listed map to a single OK button.
appkit::Buttons buttons(MsgButtons b) {
    switch (b) {
        case MsgButtons::OkCancel: return appkit::Buttons::OkCancel;
        case MsgButtons::YesNo: return appkit::Buttons::YesNo;
        case MsgButtons::YesNoCancel: return appkit::Buttons::YesNoCancel;
        default: return appkit::Buttons::Ok;
    }
}

// Used only to name a form in the "not part of this build" message that showForm shows when no
// hook and no built-in form handles it.
const char* formCaption(FormId f) {
    switch (f) {
        case FormId::Polygon: return "Polygon";
        case FormId::Harvest: return "Harvest Costs";
        case FormId::NTFP: return "Non Timber Forest Products";
        case FormId::Yield: return "Yield Curve";
        case FormId::HarvMeth: return "Partial Cut";
        case FormId::Location: return "Project Information";
        case FormId::SpecCost: return "Selling Prices";
        case FormId::Silvi: return "Silviculture Investment";
        case FormId::PrintPreview: return "Print Preview";
        case FormId::About: return "About";
        case FormId::Information: return "Information";
    }
    return "";
}

}  // namespace

// The model is built first because it takes gridData_ and this window as its PlannerUi. The
// controls and menus built afterwards call into model_ from their slots.
BkfMainWindow::BkfMainWindow(Workspace& ws, SettingsStore& settings, const PlannerPaths& paths, QWidget* parent)
    : QMainWindow(parent), ws_(ws) {
    setObjectName("frmMain");
    setWindowTitle(kProgramTitle);
    setFont(forms::formFont(8.25));
    model_ = std::make_unique<PlannerMain>(ws_, gridData_, *this, settings, paths);
    buildControls();
    buildMenus();
    // The window's outer size is 11880 x 9525 twips. The menu bar's height is subtracted so the
    // client area keeps the form's size.
    resize(forms::pixelsFromTwips(11880), forms::pixelsFromTwips(9525) - menuBar()->sizeHint().height());
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // The default end is to leave the event loop with the given code. Tests can replace
    // onEndProgram so that endProgram() does not quit.
    onEndProgram = [](int code) { QCoreApplication::exit(code); };
}

BkfMainWindow::~BkfMainWindow() = default;

// Every place and size here is given in twips through the forms helpers; layoutFrames later
// changes only the widths and heights that resizeMain works out.
void BkfMainWindow::buildControls() {
    central_ = new QWidget(this);
    central_->setObjectName("central");
    setCentralWidget(central_);
    const QColor blue(0, 0, 255);

    // Frame 0 fills its background so that, while shown, it covers the "Show Project Info" button
    // and the one-line banner placed beneath it.
    auto* f0 = fra_.add(new QGroupBox("STEP 1 - Project Information", central_));
    forms::setCaptionColour(f0, blue);
    forms::placeTw(f0, 45, 30, 11745, 2085);
    f0->setAutoFillBackground(true);
    cmdLocation_ = forms::makeButton(f0, "cmdLocation", "Project In&fo", 120, 240, 1455, 315);
    auto* banner = lblLocation_.add(new QLabel("Please add location / user information", f0));
    forms::placeTw(banner, 1665, 240, 5685, 1740);
    banner->setWordWrap(true);
    banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    forms::setFontStyle(banner, 9.75, true);
    auto* hide = cmdHideProjectInfo_.add(new QPushButton("Hide Project Info", f0));
    forms::placeTw(hide, 120, 1680, 1455, 315);
    // Under frame 0, revealed when it hides: the button that shows it again
    // and the one-line banner.
    auto* show = cmdHideProjectInfo_.add(new QPushButton("Show Project Info", central_));
    forms::placeTw(show, 60, 30, 1425, 315);
    auto* line = lblLocation_.add(new QLabel("Please add location / user information", central_));
    forms::moveTw(line, 1620, 90);
    line->adjustSize();
    // lower() puts both widgets under frame 0 in the stacking order. sync() also toggles their
    // visibility against projectInfoShown.
    show->lower();
    line->lower();
    // The small map is a square of 1860 twips inside frame 0. The large map stays hidden and
    // auto-sizes to its loaded picture, which is how largeMapWidth and largeMapHeight report the
    // picture's size.
    picSMAP_ = new forms::PictureBox(f0);
    picSMAP_->setObjectName("picSMAP");
    forms::placeTw(picSMAP_, 9810, 150, 1860, 1860);
    picSMAP_->setBackColour(formColour());
    picLMAP_ = new forms::PictureBox(central_);
    picLMAP_->setObjectName("picLMAP");
    picLMAP_->setAutoSize(true);
    picLMAP_->hide();

    auto* f1 = fra_.add(new QGroupBox("STEP 2 - Forest Inventory", central_));
    forms::setCaptionColour(f1, blue);
    forms::placeTw(f1, 30, 2160, 11790, 5985);
    // The index i of each button matches PolygonCmd(i) and state.polygonCmd[i]. Buttons 3 to 5 are
    // tinted: Timber Land and Harvest Costs green, Non Timber orange.
    const struct {
        const char* caption;
        int top;
    } polygonButtons[] = {
        {"&Add Land", 930},     {"Duplicate Land", 1305}, {"&Delete Land", 1695},
        {"&Timber Land", 2265}, {"&Harvest Costs", 2655}, {"&Non Timber", 3030},
    };
    for (int i = 0; i < 6; ++i) {
        auto* b = cmdPolygon_.add(
            forms::makeButton(f1, "", polygonButtons[i].caption, 120, polygonButtons[i].top, 1275, 315));
        if (i >= 3) forms::setBackColour(b, i == 5 ? QColor(255, 224, 192) : QColor(221, 255, 221));
        // The index is captured by value, so each button calls PolygonCmd with its own slot even
        // though all six share the same lambda.
        connect(b, &QPushButton::clicked, this, [this, i] { command([this, i] { model_->PolygonCmd(i); }); });
    }
    const struct {
        const char* caption;
        int top;
    } yieldButtons[] = {{"Show &Yield", 3420}, {"Partial Cut %", 3795}};
    for (int i = 0; i < 2; ++i) {
        auto* b = cmdYield_.add(
            forms::makeButton(f1, "", yieldButtons[i].caption, 120, yieldButtons[i].top, 1275, 315));
        connect(b, &QPushButton::clicked, this, [this, i] { command([this, i] { model_->YieldCmd(i); }); });
    }
    cmdHarvYear_ = forms::makeButton(f1, "cmdHarvYear", "Harvest Year", 120, 4380, 1275, 315);
    cmdSellPrice_ = forms::makeButton(f1, "cmdSellPrice", "Selling P&rices", 120, 4755, 1275, 315);
    cmdCO2_ = forms::makeButton(f1, "cmdCO2", "Carbon Dioxide", 120, 5145, 1275, 315);
    chkAdv_ = new QCheckBox("Advanced", f1);
    chkAdv_->setObjectName("chkAdv");
    forms::placeTw(chkAdv_, 120, 270, 1275, 255);
    chkSpecies_ = new QCheckBox("Species", f1);
    chkSpecies_->setObjectName("chkSpecies");
    forms::placeTw(chkSpecies_, 120, 570, 1275, 255);
    // Key presses on the Species box go to eventFilter, which passes the typed letter to
    // SpeciesKey.
    chkSpecies_->installEventFilter(this);

    // The grid displays gridData_, the same data the model's SummaryGrid fills. The two pictures
    // are registered under the ids the model places in row 1.
    grid_ = new forms::FlexGrid(gridData_, f1);
    grid_->setObjectName("grd");
    forms::placeTw(grid_, 1530, 240, 10155, 5655);
    grid_->setFontSize(8.25);
    grid_->setPicture(kPictureIncluded, inclusionPicture(true));
    grid_->setPicture(kPictureExcluded, inclusionPicture(false));

    connect(cmdLocation_, &QPushButton::clicked, this, [this] { command([this] { model_->ProjectInfoCmd(); }); });
    connect(hide, &QPushButton::clicked, this, [this] { command([this] { model_->HideProjectInfo(true); }); });
    connect(show, &QPushButton::clicked, this, [this] { command([this] { model_->HideProjectInfo(false); }); });
    connect(cmdHarvYear_, &QPushButton::clicked, this, [this] { command([this] { model_->HarvestYearCmd(); }); });
    connect(cmdSellPrice_, &QPushButton::clicked, this, [this] { command([this] { model_->SellingPricesCmd(); }); });
    connect(cmdCO2_, &QPushButton::clicked, this, [this] { command([this] { model_->CarbonDioxideCmd(); }); });
    connect(chkAdv_, &QCheckBox::toggled, this,
            [this](bool on) { command([this, on] { model_->AdvancedClick(on); }); });
    connect(chkSpecies_, &QCheckBox::toggled, this,
            [this](bool on) { command([this, on] { model_->SpeciesClick(on); }); });
    // The model is given the grid's current column after the press, not the press coordinates.
    connect(grid_, &forms::FlexGrid::mouseDown, this,
            [this](int, int, int) { command([this] { model_->GridMouseDown(grid_->col()); }); });
    connect(grid_, &forms::FlexGrid::dblClick, this,
            [this] { command([this] { model_->GridDblClick(grid_->row()); }); });
    // A press with bit 2 set in the button mask opens the BKF menu at the cursor as a context
    // menu. This does not go through command().
    connect(grid_, &forms::FlexGrid::mouseUp, this, [this](int button, int, int) {
        if (button & 2) mntBKF_->popup(QCursor::pos());
    });
    banner->installEventFilter(this);
    connect(picSMAP_, &forms::PictureBox::dblClick, this, [this] { command([this] { model_->ProjectInfoCmd(); }); });
}

void BkfMainWindow::buildMenus() {
    using forms::menuItem;
    QMenuBar* bar = menuBar();
    // Turns a function of PlannerMain into a slot that calls it on model_ inside command(), so
    // every menu item is handled the same way.
    auto cmd = [this](auto fn) { return [this, fn] { command([this, fn] { fn(*model_); }); }; };

    QMenu* file = bar->addMenu("&File");
    file->setObjectName("mntFile");
    menuItem(file, "mnuNew", "Ne&w", "Ctrl+W", cmd([](PlannerMain& m) { m.NewCmd(); }));
    menuItem(file, "mnuOpen", "Open", "Ctrl+O", cmd([](PlannerMain& m) { m.OpenCmd(); }));
    menuItem(file, "mnuSave", "Save", "Ctrl+S", cmd([](PlannerMain& m) { m.SaveCmd(); }));
    menuItem(file, "mnuSaveAs", "Save &As", "", cmd([](PlannerMain& m) { m.SaveAsCmd(); }));
    menuItem(file, "mnuPrint", "Print", "Ctrl+P", cmd([](PlannerMain& m) { m.PrintCmd(); }));
    menuItem(file, "mnuPrintSetup", "Print Setup", "", cmd([](PlannerMain& m) { m.PrintSetupCmd(); }));
    file->addSeparator();
    // Four placeholder items, "file1" to "file4". sync() sets their text and visibility from
    // model_->recent.
    for (int i = 0; i < 4; ++i)
        mnLast_.add(
            menuItem(file, "", "file" + std::to_string(i + 1), "", cmd([i](PlannerMain& m) { m.RecentFileCmd(i); })));
    file->addSeparator();
    // Exit calls close(), so it goes through closeEvent and the model's QueryUnload like any other
    // way of closing.
    menuItem(file, "mnuExit", "E&xit", "", [this] { close(); });

    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("mntEdit");
    menuItem(edit, "mnuCopyTable", "Copy Table", "", cmd([](PlannerMain& m) { m.CopyTableCmd(); }));
    // Pasting a catalogue from a spreadsheet is not offered: the item stays greyed.
    menuItem(edit, "mnuPasteNTP", "Paste NTP from Excel", "", nullptr)->setEnabled(false);
    QMenu* fonts = edit->addMenu("Font Size");
    fonts->setObjectName("mntFontSize");
    const char* fontNames[] = {"Normal", "Large", "Largest"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = mnuFont_.add(
            menuItem(fonts, "", fontNames[i], "", cmd([i](PlannerMain& m) { m.FontSizeCmd(i); })));
        a->setCheckable(true);
    }

    // Kept as a member because the grid's right-click also pops up this menu.
    mntBKF_ = bar->addMenu("&BKF");
    mntBKF_->setObjectName("mntBKF");
    menuItem(mntBKF_, "mnuLocation", "Edit Project In&fo", "Ctrl+F", cmd([](PlannerMain& m) { m.ProjectInfoCmd(); }));
    mntBKF_->addSeparator();
    const struct {
        const char* caption;
        const char* keys;
    } poly[] = {
        {"&Add Land", "Ctrl+A"},    {"Duplicate Land", ""},       {"&Delete Land", "Ctrl+D"},
        {"&Timber Land", "Ctrl+T"}, {"&Harvest Costs", "Ctrl+H"}, {"&Non Timber Forest Products", "Ctrl+N"},
    };
    // These items share their index with the polygon buttons; sync() enables each button and menu
    // item from the same polygonCmd entry.
    for (int i = 0; i < 6; ++i)
        mnuPolygon_.add(
            menuItem(mntBKF_, "", poly[i].caption, poly[i].keys, cmd([i](PlannerMain& m) { m.PolygonCmd(i); })));
    // Partial Cut % is YieldCmd(1), matching the second yield button. sync() enables each of the
    // two items from its own yieldCmd entry.
    mnuYield_ = menuItem(mntBKF_, "mnuYield", "Show &Yield", "Ctrl+Y", cmd([](PlannerMain& m) { m.YieldCmd(0); }));
    mnuHarvPerc_ = menuItem(mntBKF_, "mnuHarvPerc", "Partial Cut %", "", cmd([](PlannerMain& m) { m.YieldCmd(1); }));
    mntBKF_->addSeparator();
    menuItem(mntBKF_, "mnuHarvYear", "Harvest Year", "", cmd([](PlannerMain& m) { m.HarvestYearCmd(); }));
    mnuSellPrice_ = menuItem(mntBKF_, "mnuSellPrice", "Selling P&rices", "Ctrl+R",
                             cmd([](PlannerMain& m) { m.SellingPricesCmd(); }));
    menuItem(mntBKF_, "mnuCO2", "Carbon Dioxide", "", cmd([](PlannerMain& m) { m.CarbonDioxideCmd(); }));
    mntBKF_->addSeparator();
    mnuSilv_ = menuItem(mntBKF_, "mnuSilv", "Siliviculture &Investment", "Ctrl+I",
                        cmd([](PlannerMain& m) { m.SilvicultureCmd(); }));

    QMenu* help = bar->addMenu("&Help");
    help->setObjectName("mntHelp");
    menuItem(help, "mnuAbout", "A&bout BKF", "Ctrl+B", cmd([](PlannerMain& m) { m.AboutCmd(); }));
    menuItem(help, "mnuManual", "BKF Manual (pdf)", "", cmd([](PlannerMain& m) { m.ManualCmd(); }));
    menuItem(help, "mnuInfo", "Tree and Non Timber Products Information", "",
             cmd([](PlannerMain& m) { m.InformationCmd(); }));
    menuItem(help, "mnuHelpMap", "Regional Map", "", cmd([](PlannerMain& m) { m.RegionalMapCmd(); }));
    help->addSeparator();
    QMenu* mode = help->addMenu("Tree and NTFP Information Source");
    mode->setObjectName("mnuHelpM");
    const char* modes[] = {"PDF (local)", "Web (requires internet)"};
    for (int i = 0; i < 2; ++i) {
        QAction* a = mnuHelpMode_.add(menuItem(mode, "", modes[i], "", cmd([i](PlannerMain& m) { m.HelpModeCmd(i); })));
        a->setCheckable(true);
    }
    help->addSeparator();
    // The F1 action is added to the window, not to a menu, so the shortcut works anywhere in it.
    // It opens the help contents directly, without the model.
    auto* f1 = new QAction(this);
    f1->setObjectName("helpF1");
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(f1, &QAction::triggered, this, [] { appkit::ShowHelpContents(); });
    addAction(f1);
    // Nine items: indices 0 to 6 take their captions from webLinks(), 7 is MORV Help and 8 is
    // GROVA Help. WebCmd gets the same index.
    for (int i = 0; i < 9; ++i) {
        const std::string caption = i < 7    ? webLinks()[static_cast<std::size_t>(i)].caption
                                    : i == 7 ? "MORV Help"
                                             : "GROVA Help";
        mnuWeb_.add(menuItem(help, "", caption, "", cmd([i](PlannerMain& m) { m.WebCmd(i); })));
    }
}

// The model's start-up runs before the first sync so the widgets show its state. layoutFrames
// follows because start-up may have hidden frame 0. A false result means the program must end.
bool BkfMainWindow::startUp(const std::vector<std::string>& parts) {
    const bool ok = model_->StartUp(parts);
    sync();
    layoutFrames();
    return ok;
}

// A hook stored here takes precedence over showForm's built-in handling for that form. An empty
// function is ignored, so the built-in handling applies.
void BkfMainWindow::setFormHook(FormId form, std::function<void()> hook) { hooks_[form] = std::move(hook); }

void BkfMainWindow::sync() {
    const MainState& s = model_->state;
    setWindowTitle(QString::fromStdString(s.caption));
    for (int i = 0; i < 2; ++i) {
        QLabel* b = lblLocation_(i);
        // Banner texts may hold "\r\n" line breaks; the label needs "\n".
        b->setText(QString::fromStdString(s.banner[static_cast<std::size_t>(i)]).replace("\r\n", "\n"));
        forms::setBackColour(b, s.bannerError ? errorColour() : formColour());
        // Without a filled background the label is transparent and shows the frame behind it, so
        // the error colour only appears when bannerError is set.
        b->setAutoFillBackground(s.bannerError);  // transparent unless in error
    }
    // The one-line banner has no fixed width and is resized to its new text.
    lblLocation_(1)->adjustSize();
    for (int i = 0; i < 6; ++i) {
        cmdPolygon_(i)->setEnabled(s.polygonCmd[static_cast<std::size_t>(i)]);
        mnuPolygon_(i)->setEnabled(s.polygonCmd[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 2; ++i) cmdYield_(i)->setEnabled(s.yieldCmd[static_cast<std::size_t>(i)]);
    mnuYield_->setEnabled(s.yieldCmd[0]);
    mnuHarvPerc_->setEnabled(s.yieldCmd[1]);
    cmdSellPrice_->setEnabled(s.sellPrice);
    mnuSellPrice_->setEnabled(s.sellPrice);
    mnuSilv_->setEnabled(s.silvi);
    for (int i = 0; i < 3; ++i) mnuFont_(i)->setChecked(i == s.fontIndex);
    // Point sizes for fontIndex 0, 1 and 2, matching the Normal, Large and Largest items.
    static constexpr double points[] = {8.25, 10, 12};
    grid_->setFontSize(points[s.fontIndex]);
    mnuHelpMode_(0)->setChecked(s.helpModePdf);
    mnuHelpMode_(1)->setChecked(!s.helpModePdf);
    for (int i = 0; i < 4; ++i) {
        mnLast_(i)->setVisible(model_->recent.visible(i));
        mnLast_(i)->setText(QString::fromStdString(model_->recent.caption(i)));
    }
    // The visibilities are compared with the state so that the relayout happens only when the
    // frame's shown state actually changes, not on every sync.
    if (fra_(0)->isVisibleTo(this) != s.projectInfoShown ||
        cmdHideProjectInfo_(1)->isVisibleTo(this) == s.projectInfoShown) {
        fra_(0)->setVisible(s.projectInfoShown);
        // What the frame covers while it is shown.
        cmdHideProjectInfo_(1)->setVisible(!s.projectInfoShown);
        lblLocation_(1)->setVisible(!s.projectInfoShown);
        layoutFrames();
    }
    // Blocking signals stops toggled from firing, so updating the check box to the model's value
    // does not call AdvancedClick again.
    if (chkAdv_->isChecked() != model_->grid.advanced) {
        const QSignalBlocker b(chkAdv_);
        chkAdv_->setChecked(model_->grid.advanced);
    }
    // The column widths are fitted before the refresh so the repaint uses the new widths. synced
    // is emitted last, once every widget holds the state.
    fitGridColumns();
    grid_->refresh();
    emit synced();
}

// Column 0 is skipped because the loop starts at 1. Widths only grow beyond the layout width: a
// bold text 100 pixels wide needs 106 pixels, which becomes 106 × kTwipsPerPixel twips and is used
// only if larger than the layout width for that column.
void BkfMainWindow::fitGridColumns() {
    // The layout's widths, widened where a text in the grid's font needs
    // more (the cell keeps 2 pixels on the left and 3 on the right).
    forms::FlexGridData& d = grid_->data();
    QFont bold = grid_->font();
    bold.setBold(true);
    const QFontMetrics normal(grid_->font()), heavy(bold);
    for (int c = 1; c < d.cols(); ++c) {
        if (d.colWidth(c) == 0) continue;  // a hidden column stays hidden
        int px = 0;
        for (int r = 0; r < d.rows(); ++r) {
            const forms::GridCell& cell = d.cell(r, c);
            if (cell.text.empty()) continue;
            const QString text = QString::fromStdString(cell.text);
            px = std::max(px, (cell.bold ? heavy : normal).horizontalAdvance(text) + 6);
        }
        // Column 1 holds the labels, column 2 the totals, and every later column one polygon.
        const int layout = c == 1 ? kLabelColumnWidth : c == 2 ? kTotalColumnWidth : kPolygonColumnWidth;
        const int twips = std::max(layout, px * forms::kTwipsPerPixel);
        if (d.colWidth(c) != twips) d.setColWidth(c, twips);
    }
}

void BkfMainWindow::layoutFrames() {
    // A minimized window's central widget has no meaningful size, so the layout is left as it was
    // until the window is restored.
    if (isMinimized()) return;
    MainLayout l;
    // While frame 0 is shown, frame 1 starts 60 twips below it (30 + 2085 + 60 = 2175 with the
    // initial placement). Once frame 0 is hidden, frame 1 starts at 420, just below the 315-twip
    // "Show Project Info" button at top 30.
    l.frame1Top = model_->state.projectInfoShown ? forms::topTw(fra_(0)) + forms::heightTw(fra_(0)) + 60 : 420;
    l.picSMAPWidth = forms::widthTw(picSMAP_);
    resizeMain(l, forms::twipsFromPixels(central_->width()), forms::twipsFromPixels(central_->height()));
    // Frame 0 keeps its left, top and height and only takes the new width; the small map keeps its
    // top and moves sideways.
    forms::placeTw(fra_(0), forms::leftTw(fra_(0)), forms::topTw(fra_(0)), l.frameWidth, forms::heightTw(fra_(0)));
    forms::placeTw(fra_(1), forms::leftTw(fra_(1)), l.frame1Top, l.frameWidth, l.frame1Height);
    forms::placeTw(grid_, l.gridLeft, l.gridTop, l.gridWidth, l.gridHeight);
    forms::moveTw(picSMAP_, l.picSMAPLeft, forms::topTw(picSMAP_));
}

void BkfMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layoutFrames();
}

// ok starts true, so the window closes unless QueryUnload returns false.
void BkfMainWindow::closeEvent(QCloseEvent* event) {
    bool ok = true;
    command([&] { ok = model_->QueryUnload(); });
    if (ok)
        event->accept();
    else
        event->ignore();
}

// Events are always passed on to the base class, so the Species box still handles its own keys
// after the letter has been forwarded.
bool BkfMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chkSpecies_ && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // cp1252: a key's letter, never stored in a file
        if (!t.isEmpty()) command([this, c = t.at(0).toLatin1()] { model_->SpeciesKey(c); });
    }
    // Only the banner inside frame 0 reacts; a double click opens the project information, like
    // its button.
    if (watched == lblLocation_(0) && event->type() == QEvent::MouseButtonDblClick)
        command([this] { model_->ProjectInfoCmd(); });
    return QMainWindow::eventFilter(watched, event);
}

// Created on first use and kept, so the page settings chosen in Print Setup stay with later
// prints.
QPrinter& BkfMainWindow::printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

// ---------------------------------------------------------------- PlannerUi

int BkfMainWindow::message(const std::string& text, const std::string& title, MsgIcon i, MsgButtons b) {
    std::string t = text;
    // Replaces every "\r\n" in turn, searching again from the start after each replacement, until
    // none remains.
    for (std::size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
    return appkit::MessageBox(this, t, title, icon(i), buttons(b));
}

std::string BkfMainWindow::inputBox(const std::string& prompt, const std::string& title, const std::string& def) {
    return forms::InputBox(this, prompt, title, def);
}

std::optional<std::string> BkfMainWindow::chooseProjectFile(bool save, const std::string& title,
                                                            const std::string& startName) {
    appkit::FileDialogSpec spec;
    spec.title = title;
    spec.filters = {{"BKF - BKF Data File", "*.BKF"}};
    spec.filterIndex = 0;
    // Only the folder part of startName is used; the "*.BKF" pattern after the last slash comes
    // from the filter instead. A name without a slash leaves the dialog's folder unset.
    const auto slash = startName.rfind('/');
    spec.directory = slash == std::string::npos ? std::string() : startName.substr(0, slash);
    spec.defaultExt = "BKF";
    spec.save = save;
    // Opening requires an existing file; saving does not.
    spec.mustExist = !save;
    spec.overwritePrompt = false;  // the program asks itself
    if (!appkit::ui().fileDialog(this, spec)) return std::nullopt;
    return spec.fileName;
}

bool BkfMainWindow::openDocument(const std::string& pathOrUrl) { return appkit::OpenDocument(pathOrUrl); }

// A registered hook handles the form first. Without one, only About and Information are built
// here, both modal; every other form gets an information box.
void BkfMainWindow::showForm(FormId form) {
    auto it = hooks_.find(form);
    if (it != hooks_.end() && it->second) {
        it->second();
        return;
    }
    switch (form) {
        case FormId::About: {
            // In splash mode the model shows the about box as the start-up splash.
            AboutForm about(model_->splashMode, this);
            forms::showModal(about);
            return;
        }
        case FormId::Information: {
            // The information form reads its documents from the Doc folder under the program
            // folder and follows the current help mode (PDF or web).
            InformationForm info(ws_, *this, model_->state.helpModePdf, model_->paths().programFolder + "Doc/", this);
            forms::showModal(info);
            return;
        }
        default:
            message(std::string("The form \"") + formCaption(form) + "\" is not part of this build yet.", kProgramTitle,
                    MsgIcon::Information, MsgButtons::Ok);
    }
}

void BkfMainWindow::printSetup() { appkit::ui().pageSetupDialog(this, printer()); }

void BkfMainWindow::setClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// Ends with code 1. Nothing happens when onEndProgram has been cleared.
void BkfMainWindow::endProgram() {
    if (onEndProgram) onEndProgram(1);
}

// The picture goes into the hidden large-map box, and the two size queries below report that
// loaded picture's size.
bool BkfMainWindow::loadLargeMap(const std::string& path) { return picLMAP_->loadPicture(path); }
int BkfMainWindow::largeMapWidth() const { return picLMAP_->pictureWidth(); }
int BkfMainWindow::largeMapHeight() const { return picLMAP_->pictureHeight(); }

// Copies the 120 x 120 pixel block at (x, y) of the large map to the top-left corner of the small
// map.
void BkfMainWindow::drawSmallMap(int x, int y) { picSMAP_->blitFrom(*picLMAP_, x, y, 120, 120, 0, 0); }

void BkfMainWindow::clearSmallMap() { picSMAP_->cls(); }

}  // namespace bkf
