// Test support of the input dialogs' windows: a typed slider value (the
// edit's text, then the slider's notice, as a keystroke gives it).
#pragma once

#include <QLineEdit>
#include <string>

#include "akdialog.h"
#include "aktesting.h"

namespace dialogs_testing {

inline void typeSlider(appkit::Dialog& d, int edit, const std::string& text) {
    appkit::testing::findCtl<QLineEdit>(&d, edit)->setText(QString::fromStdString(text));
    d.notify(edit, appkit::Event::SliderChanged);
}

}  // namespace dialogs_testing
