// Small helpers shared by the treatment dialogs' Qt shells.
#pragma once

#include <cstring>
#include <string>

#include "aktext.h"
#include "akui.h"

class QWidget;

namespace treatments {

// "Years since planting" for a planted stand, else "Years since germ.".
inline std::string YearsSince(char regen) { return regen == 'P' ? "Years since planting" : "Years since germ."; }

// A fixed-size Windows-1252 text field as UTF-8, read up to its NUL or
// its size (a full field may have no NUL).
inline std::string FieldText(const char* field, size_t size) {
    return appkit::cp1252ToUtf8(std::string(field, strnlen(field, size)));
}

// The same, kept as Windows-1252 bytes (for engine calls by code).
inline std::string FieldBytes(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A message with an OK button only.
inline void Tell(QWidget* owner, const std::string& text, const std::string& caption,
                 appkit::Icon icon = appkit::Icon::Warning) {
    appkit::MessageBox(owner, text, caption, icon, appkit::Buttons::Ok);
}

}  // namespace treatments
