// The pictures of Chartix: the program's, a graph window's, and those of
// the tool bar's print, print preview and force-scales buttons. Each is
// drawn when asked (a QApplication must exist); nothing is kept.
#pragma once

#include <QIcon>

QIcon ChartixProgramIcon();
QIcon ChartixChildIcon();
QIcon ChartixPrintIcon();
QIcon ChartixPreviewIcon();
QIcon ChartixForceScalesIcon();
