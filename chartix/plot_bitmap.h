// Bitmap export of a plot's picture as a Windows device-independent bitmap
// (.bmp). The picture is rendered by the graph view, not copied from the
// screen.
#pragma once

#include <string>

class QImage;

// Writes the picture; a null picture writes nothing. The old file is
// replaced only when the whole new one has been written.
bool ExportBitmap(const QImage& picture, const std::string& path, std::string* error = nullptr);
