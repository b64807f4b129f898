// Test support: the walk of a dialog's numeric boxes. Every TessSlider of a
// dialog is typed key by key, in the session's units, with its label's two
// ends, a value between them, one step past each end, a fraction when it
// holds whole numbers and one decimal more than it shows; the walk checks
// that the ends and the value between are taken and OK stores them (the
// reopened dialog shows the text typed, and OK with no edit on it changes
// no byte), that the rest are refused with a message and store nothing,
// and that OK with no edit on a fresh dialog changes no byte.
//
// A dialog joins the walk by being listed (a WalkedDialog in a table of the
// test that walks its program), not by a test of its own. The caller runs
// the walk with a ScriptedUi installed; the walk never checks the boxes
// that are not shown or are disabled, nor those an entry lists in `skip`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "akdialog.h"
#include "slider_core.h"

namespace slider_walk {

struct WalkedDialog {
    std::string name;
    // Opens the dialog over the stored record, in the units of the
    // session (set by `units` first), not yet shown.
    std::function<std::unique_ptr<appkit::Dialog>()> open;
    // Sets the session's units.
    std::function<void(bool metric)> units;
    // The bytes the dialog's OK stores into (the record, copies included).
    std::function<std::string()> bytes;
    // Puts the record back as it was before the walk began.
    std::function<void()> restore;
    // When given, puts the record back before a box is typed into, so that
    // the other boxes leave it its label's ends (From below To, say).
    std::function<void(int editId)> restoreFor;
    // Boxes not walked, by edit id, with the reason (a box whose accepted
    // values another box limits, say).
    std::map<int, std::string> skip;
    // Boxes whose values another box limits (From below To), by edit id,
    // with the reason: a value the box takes that the dialog's own check
    // then refuses, with a message and nothing stored, is no fault.
    std::map<int, std::string> crossLimited;
};

// One typed text and what the walk expects of it.
struct WalkCase {
    std::string text;
    bool taken = false;
    std::string what;  // "the lowest end", "one step past the highest end", ...
};

// The texts typed into a box of this range (SliderLowest/SliderHighest,
// its decimals, whether it holds whole numbers).
std::vector<WalkCase> WalkCasesFor(const SliderRange& r);

// Walks the dialog in metric and imperial; answers what went wrong, one line
// each ("<dialog>, imperial, box 25020, the lowest end "486": refused: ...");
// empty when every box holds what was typed.
std::vector<std::string> WalkDialog(const WalkedDialog& d);

}  // namespace slider_walk
