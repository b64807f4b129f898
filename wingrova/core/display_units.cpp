#include "display_units.h"

#include "aktext.h"

namespace grova_units {

std::string ShowStored(double stored, double divisor, const char* format) {
    return appkit::cfmt(format, stored / divisor);
}

float TakeBackShown(float stored, double divisor, const char* format, const std::string& text, bool edited) {
    if (!edited && text == ShowStored(stored, divisor, format)) return stored;
    appkit::TypedNumberRules amounts;  // thousands marks: the slider let them through
    amounts.amounts = true;
    const appkit::TypedNumber n = appkit::ReadTypedNumber(text, amounts);
    return n.ok ? static_cast<float>(n.value * divisor) : stored;
}

}  // namespace grova_units
