/*
 * Turns stored metric values into shown text and back, keeping the stored value when an unedited
 * field still shows its own text.
 */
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
    const std::optional<double> n = appkit::ReadTypedNumber(text, amounts).Number();
    // For example, stored 247.1 with divisor 2.471 shows "100.0"; typing "120" stores 296.52.
    return n ? static_cast<float>(*n * divisor) : stored;
}

}  // namespace grova_units
