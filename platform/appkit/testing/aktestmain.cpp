// main() for GoogleTest binaries that open windows: Qt on the offscreen
// platform (also when the test list is being discovered), with the
// keyboard filter of the programs installed.
#include <gtest/gtest.h>

#include <QApplication>

#include "akdialog.h"
#include "aktext.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    appkit::UseCNumbers();  // as every program with a window does
    appkit::KeyboardFilter::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
