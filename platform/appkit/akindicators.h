// Keyboard-mode indicators of a status bar: Caps Lock, Num Lock, Scroll
// Lock and Overtype, shown as "CAP", "NUM", "SCRL" and "OVR" in sunken
// panes at the bar's right end while the mode is on (blank while off).
//
// The lock states are read from the X server when the program runs on
// one; elsewhere they follow the lock keys pressed in the program, from
// off at start. Insert without modifiers toggles Overtype, for the whole
// program. Caller: a QApplication exists; the panes live with their bar.
#pragma once

class QStatusBar;

namespace appkit {

enum class KeyMode { Caps, Num, Scroll, Overtype };

// The pane's text: "CAP", "NUM", "SCRL", "OVR".
const char* KeyModeText(KeyMode mode);
// The mode's current state.
bool KeyModeOn(KeyMode mode);
// Adds the four panes (object names "indCaps", "indNum", "indScroll",
// "indOvertype") to the bar and keeps them current.
void AddKeyIndicators(QStatusBar* bar);

}  // namespace appkit
