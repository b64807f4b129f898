// The about box frmAbout (also the start-up splash, which closes itself
// after 5000 ms) and the information form frmInformation over InfoList.
// Both are fixed modal dialogs made by the main window, run through
// forms::showModal and dropped after they close; they change no project
// data.
#pragma once

#include "bkf_mainmodel.h"  // before Qt (see bkf_mainwindow.h)

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "bkf_infoforms.h"
#include "formkit.h"

namespace bkf {

class PlannerUi;

class AboutForm : public QDialog {
    Q_OBJECT
public:
    AboutForm(bool splashMode, QWidget* parent = nullptr);
    forms::FormTimer& timer() { return timer_; }

private:
    forms::FormTimer timer_;
};

class InformationForm : public QDialog {
    Q_OBJECT
public:
    // helpModePdf: mnuHelpMode(0) of the main window is checked.
    InformationForm(const Workspace& ws, PlannerUi& ui, bool helpModePdf, const std::string& docFolder,
                    QWidget* parent = nullptr);

    const InfoList& list() const { return list_; }
    QListWidget* listBox() const { return lstInfo_; }
    QPushButton* launchButton(int i) const { return cmdLaunch_(i); }
    QRadioButton* modeButton(int i) const { return optMode_(i); }
    void launch(int button);
    void doubleClick();

private:
    void fill(InfoList::Mode mode);
    void showEnabled();
    void perform(const InfoList::Action& a);

    const Workspace& ws_;
    PlannerUi& ui_;
    bool helpModePdf_;
    std::string docFolder_;
    InfoList list_;
    forms::ControlArray<QRadioButton> optMode_{"optMode"};
    forms::ControlArray<QPushButton> cmdLaunch_{"cmdLaunch"};
    QListWidget* lstInfo_ = nullptr;
};

}  // namespace bkf
