/*
 * Pure rules of the program with no window code: integer scaling, enabling, size limits and the
 * texts of captions, boxes and the about box.
 */
#include "plot_app_rules.h"

#include <algorithm>
#include <cstdint>

namespace plotapp {

// Divides a×b by c in 64 bits, rounding halves away from zero, and gives -1 when c is 0. MulDiv(7,
// 1, 2) gives (7+1)/2 = 4, and MulDiv(-7, 1, 2) gives -4.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (p < 0) != (c < 0);
    const int64_t q = ((p < 0 ? -p : p) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -q : q);
}

PageFit PageInScreenPixels(int pageWidth, int pageHeight, int screenDpiX, int screenDpiY, int printerDpiX,
                           int printerDpiY) {
    // For example, a page 4800 printer pixels wide at 600 dpi becomes 4800×96/600 = 768 pixels on
    // a 96 dpi screen.
    return {MulDiv(pageWidth, screenDpiX, printerDpiX), MulDiv(pageHeight, screenDpiY, printerDpiY)};
}

bool PrintCommandsEnabled(bool childActive, bool printerUsable) { return childActive && printerUsable; }

SizeLimits ChildSizeLimits(const SizeLimits& child, const SizeLimits& view, int dx, int dy) {
    SizeLimits s = child;
    s.minWidth = std::max(child.minWidth, view.minWidth + dx);
    s.minHeight = std::max(child.minHeight, view.minHeight + dy);
    s.maxWidth = std::min(child.maxWidth, view.maxWidth + dx);
    s.maxHeight = std::min(child.maxHeight, view.maxHeight + dy);
    return s;
}

std::string UntitledCaption(int number) { return "Untitled " + std::to_string(number); }

std::string ServiceHeldText(const std::string& reason) {
    return std::string(kServiceHeldHeadline) + "\n\nDetails: " + reason;
}

std::string LargePlotReadingText(const std::string& name, unsigned long long bytes) {
    if (bytes < kLargePlotBytes) return std::string();
    // Sizes below the limit give an empty text. Above it, bytes>>20 shows whole mebibytes,
    // truncated.
    return "Reading " + name + " (" + std::to_string(bytes >> 20) + " MB); plots sent meanwhile wait for it.";
}

AboutTexts DecideAboutTexts(const VersionInfo& info) {
    AboutTexts t;
    if (info.productName && info.productVersion) t.versionLine = kVersionLine;
    if (info.specialBuild) t.specialBuild = *info.specialBuild;
    return t;
}

}  // namespace plotapp
