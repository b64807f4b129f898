// The nesting of the decay, waste and breakage switches (breakage implies
// waste, waste implies decay), free of Qt.
#pragma once

#include <cstdint>

namespace treatments {

struct DwbLevels {
    bool decay = false;
    bool waste = false;
    bool breakage = false;
    bool operator==(const DwbLevels&) const = default;
};

enum class DwbBox { Decay = 101, Waste = 102, Breakage = 103 };

// The boxes a record opens with: breakage ticks all three, else waste
// ticks decay and waste, else decay alone follows its switch.
DwbLevels DwbFromRecord(int16_t decay, int16_t waste, int16_t breakage);
// The boxes after the user ticked (on) or cleared a box.
DwbLevels DwbAfterClick(DwbLevels boxes, DwbBox box, bool on);

}  // namespace treatments
