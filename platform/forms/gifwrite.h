// Writes GIF pictures (GIF89a, one image, a 256-entry colour table, LZW
// data). Qt reads GIF but does not write it; the planner's map pictures are
// made with this at build time. Free of Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

// The GIF file of a w x h picture: pixels holds one palette index per pixel,
// row by row from the top; palette holds up to 256 colours as 0x00RRGGBB.
// Empty when the sizes do not fit 16 bits or the pixel count is wrong.
std::string encodeGif(int width, int height, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels);

}  // namespace forms
