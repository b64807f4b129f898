// The plot file (*.plt): a little-endian, packed image of one plot, and the
// CSV export of a plot's curves. See docs/plotting.md for the layout.
#pragma once

#include "plot_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The file image of a plot; none (with the reason) when a text longer than
// 65535 bytes, more than 65535 runs or a colour outside 0..7 cannot be
// written as a readable file.
std::optional<std::vector<uint8_t>> EncodePlotFile(const Plot& plot, std::string* error = nullptr);
// Reads a file image into a fresh plot; none (with the reason) when the
// image is truncated, of an unknown version or inconsistent. A file is read
// by Plot::LoadFromFile, which refuses at once, with the reason, one that is
// not a regular file (a FIFO, a folder, a device) or is larger than
// kLargestPlotFile, and reads the rest a piece at a time.
std::optional<Plot> DecodePlotFile(const uint8_t* data, std::size_t size, std::string* error = nullptr);

// The largest file the plot file's layout can hold, worked out from its
// limits: a header with a title of 65535 bytes, then eight curves, each with
// six texts of 65535 bytes and 65535 runs of 65535 points of 16 bytes, then
// the drawing order. A larger file is no plot file and is refused unread.
namespace plot_file_limits {
constexpr uint64_t kText = 2 + 0xFFFF;  // its length, then its bytes
constexpr uint64_t kHeader = 2 + kText + 2 + 8 * 8 + 4 * 2 + 2 + 2 * 2 + 2;
constexpr uint64_t kRun = 2 + uint64_t{0xFFFF} * 16;
constexpr uint64_t kCurve = 2 + 6 * kText + 2 + 2 + uint64_t{0xFFFF} * kRun + 2;
}  // namespace plot_file_limits
constexpr uint64_t kLargestPlotFile = plot_file_limits::kHeader + 8 * plot_file_limits::kCurve + 8 * 2;

// The CSV text of a plot: per curve in draw order and per run, a line of x
// values and a line of y values, each ended by CR LF.
std::string PlotCsvText(const Plot& plot);

// The failure message of loads, saves and exports: "Unable to open
// '<path>'", and the reason beneath it (fileio::SaveFailureText).
std::string UnableToOpenMessage(const std::string& path, const std::string& reason = {});
constexpr const char* kPlotErrorCaption = "Plot Error";

// Default file name of the bitmap ("bmp") and CSV ("csv") exports: the
// document's file name without folder and with that extension, or "Plot.<ext>".
std::string DefaultExportName(const std::string& documentPath, const std::string& extension);
