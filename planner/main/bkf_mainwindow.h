// The planner's main window frmMain over PlannerMain: the two frames
// "STEP 1 - Project Information" and "STEP 2 - Forest Inventory", the
// command buttons, the summary grid with its check boxes, the small and
// the hidden large map, and the menus (the &BKF menu also as the grid's
// pop-up menu). It shows the model's state after every command and
// implements the model's PlannerUi with appkit's ui() services.
//
// The caller makes one window after the QApplication, with the paths and
// settings store it wants, calls startUp(), then shows it. Forms of other
// parts are opened through hooks (setFormHook); a form without a hook
// reports that it is not part of this build.
#pragma once

// The planner's headers come before Qt's: RecentFiles has a member named
// "slots", which Qt defines as a keyword.
#include "bkf_mainmodel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <functional>
#include <map>
#include <memory>

#include "flexgrid.h"
#include "formkit.h"
#include "picturebox.h"

class QPrinter;

namespace bkf {

class BkfMainWindow : public QMainWindow, public PlannerUi {
    Q_OBJECT
public:
    BkfMainWindow(Workspace& ws, SettingsStore& settings, const PlannerPaths& paths, QWidget* parent = nullptr);
    ~BkfMainWindow() override;

    PlannerMain& model() { return *model_; }
    Workspace& workspace() { return ws_; }
    // Start-up; parts of the command line. False when the program must end.
    bool startUp(const std::vector<std::string>& parts);
    // Opens a form of another part: the hook runs in place of the stand-in.
    void setFormHook(FormId form, std::function<void()> hook);
    // Shows the model's state (title, banners, enabled commands, fonts, recent files).
    void sync();

    // Controls, for the forms of other parts and for tests.
    forms::FlexGrid* grid() const { return grid_; }
    forms::PictureBox* smallMap() const { return picSMAP_; }
    forms::PictureBox* largeMap() const { return picLMAP_; }
    QMenu* bkfMenu() const { return mntBKF_; }
    QPushButton* polygonButton(int i) const { return cmdPolygon_(i); }
    QPushButton* yieldButton(int i) const { return cmdYield_(i); }
    QLabel* banner(int i) const { return lblLocation_(i); }
    QCheckBox* advancedBox() const { return chkAdv_; }
    QCheckBox* speciesBox() const { return chkSpecies_; }
    QGroupBox* frame(int i) const { return fra_(i); }
    QPrinter& printer();
    // Ends the program: the exit code handler (tests replace it).
    std::function<void(int)> onEndProgram;

signals:
    // Emitted after every command has been shown (sync): modeless forms
    // follow the project from here.
    void synced();

public:
    // PlannerUi
    int message(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override;
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
    std::optional<std::string> chooseProjectFile(bool save, const std::string& title,
                                                 const std::string& startName) override;
    bool openDocument(const std::string& pathOrUrl) override;
    void showForm(FormId form) override;
    void printSetup() override;
    void setClipboard(const std::string& text) override;
    void endProgram() override;
    bool loadLargeMap(const std::string& path) override;
    int largeMapWidth() const override;
    int largeMapHeight() const override;
    void drawSmallMap(int x, int y) override;
    void clearSmallMap() override;
    void stateChanged() override { sync(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void layoutFrames();
    // Widens the grid's columns so that every text reads whole in the
    // grid's font (the layout's widths are the least).
    void fitGridColumns();
    void command(const std::function<void()>& fn) { model_->run(fn); }

    Workspace& ws_;
    forms::FlexGridData gridData_;
    std::unique_ptr<PlannerMain> model_;
    std::map<FormId, std::function<void()>> hooks_;
    std::unique_ptr<QPrinter> printer_;

    QWidget* central_ = nullptr;
    forms::ControlArray<QGroupBox> fra_{"fra"};
    forms::ControlArray<QLabel> lblLocation_{"lblLocation"};
    forms::ControlArray<QPushButton> cmdHideProjectInfo_{"cmdHideProjectInfo"};
    forms::ControlArray<QPushButton> cmdPolygon_{"cmdPolygon"};
    forms::ControlArray<QPushButton> cmdYield_{"cmdYield"};
    QPushButton* cmdLocation_ = nullptr;
    QPushButton* cmdHarvYear_ = nullptr;
    QPushButton* cmdSellPrice_ = nullptr;
    QPushButton* cmdCO2_ = nullptr;
    QCheckBox* chkAdv_ = nullptr;
    QCheckBox* chkSpecies_ = nullptr;
    forms::FlexGrid* grid_ = nullptr;
    forms::PictureBox* picSMAP_ = nullptr;
    forms::PictureBox* picLMAP_ = nullptr;

    QMenu* mntBKF_ = nullptr;
    forms::ControlArray<QAction> mnuPolygon_{"mnuPolygon"};
    forms::ControlArray<QAction> mnLast_{"mnLast"};
    forms::ControlArray<QAction> mnuFont_{"mnuFont"};
    forms::ControlArray<QAction> mnuHelpMode_{"mnuHelpMode"};
    forms::ControlArray<QAction> mnuWeb_{"mnuWeb"};
    QAction* mnuYield_ = nullptr;
    QAction* mnuHarvPerc_ = nullptr;
    QAction* mnuSellPrice_ = nullptr;
    QAction* mnuSilv_ = nullptr;
};

// The colours of the planner's forms.
QColor errorColour();  // yellow: a field in error
QColor formColour();   // the button face: computed fields and valid labels
QColor entryColour();  // white: entry fields
QColor alertColour();  // light red

// The program's standard folders: documents, working and data folders per
// user (from QStandardPaths and the XDG homes), the program folder.
PlannerPaths standardPlannerPaths();

}  // namespace bkf
