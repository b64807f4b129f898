/*
 * Exposes CheckLimit, which reports whether appkit::ReadTypedNumber accepts the text.
 */
#include "limits_check.h"

namespace {
bool ReadLimit(const std::string& text) { return appkit::ReadTypedNumber(text).Ok(); }
}  // namespace

bool CheckLimit(const std::string& text) { return ReadLimit(text); }
