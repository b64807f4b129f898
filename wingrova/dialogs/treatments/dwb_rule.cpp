/*
 * Turns a record's decay, waste and breakage switches into three nested tick boxes (breakage with
 * waste, waste with decay) and keeps that nesting when a box is clicked.
 */
#include "dwb_rule.h"

namespace treatments {

DwbLevels DwbFromRecord(int16_t decay, int16_t waste, int16_t breakage) {
    // Only the value 1 counts as on; for example, decay 0, waste 1 and breakage 0 open with decay
    // and waste ticked.
    if (breakage == 1) return {true, true, true};
    if (waste == 1) return {true, true, false};
    return {decay == 1, false, false};
}

DwbLevels DwbAfterClick(DwbLevels b, DwbBox box, bool on) {
    switch (box) {
        case DwbBox::Decay:
            if (on)
                b.decay = true;
            else
                b = {};
            break;
        case DwbBox::Waste:
            if (on)
                b.decay = b.waste = true;
            else
                b.waste = b.breakage = false;
            break;
        case DwbBox::Breakage:
            if (on)
                b = {true, true, true};
            else
                b.breakage = false;
            break;
    }
    return b;
}

}  // namespace treatments
