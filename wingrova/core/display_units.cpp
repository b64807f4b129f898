#include "display_units.h"

#include "aktext.h"

namespace grova_units {

std::string ShowStored(double stored, double divisor, const char* format) {
    return appkit::cfmt(format, stored / divisor);
}

float TakeBackShown(float stored, double divisor, const char* format, const std::string& text) {
    if (text == ShowStored(stored, divisor, format)) return stored;
    return static_cast<float>(appkit::atofC(text) * divisor);
}

}  // namespace grova_units
