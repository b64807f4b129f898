// The about box 10000, the file-versions list 10001 and the start-up
// prompt 10170.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "akdialog.h"
#include "text_export.h"

inline constexpr const char* kGrovaVersionText = "Version 3.2  Oct 21, 2004";

class AboutDialog : public appkit::Dialog {
public:
    explicit AboutDialog(QWidget* parent);
};

class FileVersionsDialog : public appkit::Dialog {
public:
    explicit FileVersionsDialog(QWidget* parent);
};

// The program's parts and their versions, in the list's order.
std::vector<std::pair<std::string, std::optional<std::string>>> ProgramFileVersions();

class PrefaceDialog : public appkit::Dialog {
public:
    PrefaceDialog(QWidget* parent, PrefaceChoice& choice);

private:
    PrefaceChoice& choice_;
};
// True on OK (the choice then holds the answers).
bool RunPrefaceDialog(QWidget* parent, PrefaceChoice& choice);
