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
// image is truncated, of an unknown version or inconsistent.
std::optional<Plot> DecodePlotFile(const uint8_t* data, std::size_t size, std::string* error = nullptr);

// The CSV text of a plot: per curve in draw order and per run, a line of x
// values and a line of y values, each ended by CR LF.
std::string PlotCsvText(const Plot& plot);

// The failure message of loads, saves and exports: "Unable to open
// '<path>'", and for a save or an export the reason beneath it
// (fileio::SaveFailureText).
std::string UnableToOpenMessage(const std::string& path, const std::string& reason = {});
constexpr const char* kPlotErrorCaption = "Plot Error";

// Default file name of the bitmap ("bmp") and CSV ("csv") exports: the
// document's file name without folder and with that extension, or "Plot.<ext>".
std::string DefaultExportName(const std::string& documentPath, const std::string& extension);
