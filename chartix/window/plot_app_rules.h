// Decisions of the plotting program's shell, free of Qt: fitting the
// graph to a printed page, the enabling of print set-up and preview, the
// size limits of a graph window, the untitled caption, the text of the box
// of a start without the service, and the about box's texts from the
// program's version information.
#pragma once

#include <optional>
#include <string>

namespace plotapp {

// a x b / c rounded to the nearest whole number (halves away from zero);
// -1 when c is 0.
int MulDiv(int a, int b, int c);

// The printable page in screen pixels: the page's device pixels scaled by
// the screen's pixels per inch over the printer's.
struct PageFit {
    int width = 0;
    int height = 0;
};
PageFit PageInScreenPixels(int pageWidth, int pageHeight, int screenDpiX, int screenDpiY, int printerDpiX,
                           int printerDpiY);

// Print set-up and preview: disabled without an active graph window, else
// enabled when the printer reports no error.
bool PrintCommandsEnabled(bool childActive, bool printerUsable);

// Tracking sizes of a window: minimum and maximum width and height.
struct SizeLimits {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool operator==(const SizeLimits&) const = default;
};
// The child's limits: its own, raised to the view's minimum and lowered to
// the view's maximum, each plus the child's frame (dx, dy).
SizeLimits ChildSizeLimits(const SizeLimits& child, const SizeLimits& view, int dx, int dy);

// The caption of a plot that has no file yet: "Untitled <n>".
std::string UntitledCaption(int number);

// The box of a start that could not take the plotting service: what it
// means for the user first, then the reason (which endpoint, and why).
inline constexpr const char* kServiceHeldHeadline =
    "Another copy of Chartix, or something in its place, holds the plots: this window cannot receive them "
    "for now. It takes them over as soon as they are free, and its status bar says when.";
std::string ServiceHeldText(const std::string& reason);

// A plot file is read whole on the program's one thread, holding its
// windows and its plotting service meanwhile: one of at least
// kLargePlotBytes is said on the status bar while it is read ("" for a
// smaller one). `name` is the file's name as shown (UTF-8).
constexpr unsigned long long kLargePlotBytes = 64ull << 20;
std::string LargePlotReadingText(const std::string& name, unsigned long long bytes);

// The program's version information (in place of a version resource).
struct VersionInfo {
    std::optional<std::string> productName;
    std::optional<std::string> productVersion;
    std::optional<std::string> specialBuild;
};
constexpr const char* kVersionLine = "Version 3.1 Alpha 7  September 4, 2003";
struct AboutTexts {
    std::string versionLine = "Version";
    std::string specialBuild;
};
// The version line when both product name and version are present (their
// values are not shown); the special build when present.
AboutTexts DecideAboutTexts(const VersionInfo& info);

}  // namespace plotapp
