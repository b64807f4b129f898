/*
 * Builds the tables' display font: the Courier names and an empty family become Liberation Mono, a
 * zero or negative size becomes 13 pixels.
 */
#include "grova_context.h"

#include <QFontDatabase>
#include <QFontInfo>

QFont GrovaFixedFont(const std::string& family, int pixelSize) {
    std::string name = family;
    if (name == "Courier New" || name == "Courier" || name.empty()) name = "Liberation Mono";
    QFont f(QString::fromStdString(name));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(pixelSize > 0 ? pixelSize : 13);
    // QFontInfo describes the face actually matched; a non-fixed one falls back to the system
    // fixed font at the same size.
    if (!QFontInfo(f).fixedPitch()) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(f.pixelSize());
        return fixed;
    }
    return f;
}
