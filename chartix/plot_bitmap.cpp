#include "plot_bitmap.h"

#include "fileio.h"

#include <QBuffer>
#include <QImage>

bool ExportBitmap(const QImage& picture, const std::string& path, std::string* error) {
    if (picture.isNull()) {
        if (error) *error = "there is no picture to export";
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);  // named-write: a buffer in memory, no file
    // The display's depth: 24 bits per pixel unless the picture has less.
    QImage image = picture.depth() < 24 ? picture : picture.convertToFormat(QImage::Format_RGB888);
    if (!image.save(&buffer, "BMP")) {
        if (error) *error = "cannot encode the bitmap";
        return false;
    }
    const fileio::WriteResult r = fileio::WriteFileAtomically(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!r.ok() && error) *error = r.message;
    return r.ok();
}
