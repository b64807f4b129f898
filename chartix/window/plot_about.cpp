/*
 * Builds the about box from labels placed by grid cell, a big bold program name and one OK button.
 * The version and special-build labels start with placeholder texts and take their final texts
 * from DecideAboutTexts.
 */
#include "plot_about.h"

#include <QFont>
#include <QLabel>

#include "plot_icons.h"

using namespace appkit;

PlotAboutDialog::PlotAboutDialog(QWidget* parent, const plotapp::VersionInfo& info)
    : Dialog(parent, 22000, "About Plot") {
    QLabel* picture = addStatic(-1, "", {0, 0, 3, 1});
    picture->setPixmap(ChartixProgramIcon().pixmap(48, 48));
    QLabel* name = addStatic(-1, "Chartix", {0, 1});
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    name->setFont(big);
    addStatic(IdVersion, "Version", {1, 1});
    addStatic(-1, "Graphs of the Grova growth-and-yield programs.", {2, 1});
    QLabel* special = addStatic(IdSpecialBuild, "", {3, 0, 1, 2});
    special->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addRowButton(IdOk, "OK", true);

    // The decided texts are set only after both labels exist, so they replace the "Version"
    // placeholder and the empty special-build text.
    const plotapp::AboutTexts texts = plotapp::DecideAboutTexts(info);
    setText(IdVersion, texts.versionLine);
    setText(IdSpecialBuild, texts.specialBuild);
}
