// Test support: the walk of a dialog's numeric boxes. Every TessSlider of a
// dialog is typed key by key, in the session's units, with its label's two
// ends, a value between them (also written with an exponent, as every
// entry reads it: "1250e-2"), one step past each end, a fraction when it
// holds whole numbers and one decimal more than it shows; the walk checks
// that the ends and the value between are taken and OK stores them (the
// reopened dialog shows the text typed, and OK with no edit on it changes
// no byte), that the rest are refused with a message and store nothing,
// also when left in the box as the dialog disables or hides it, and that
// OK with no edit on a fresh dialog changes no byte.
//
// Each dialog is also opened over its stored record and checked for the
// notes beside its boxes: a box whose shown text does not stand for exactly
// the value the dialog keeps (typed back as shown, it is refused or stores
// other bytes than OK with no edit) must say so ("keeps 4.05, which cannot
// be typed here"), and a box that says so must keep another value than its
// text. A box says it keeps a figure only of one stored: OK with no edit
// then changes no byte, and a dialog listed as proposing its figures
// (`proposes`) has none to keep. An entry's `plantUntypable` gives the check stored
// values of that kind to find.
//
// A dialog joins the walk by being listed (a WalkedDialog in a table of the
// test that walks its program), not by a test of its own. The caller runs
// the walk with a ScriptedUi installed; the walk never checks the boxes
// that are not shown or are disabled, nor those an entry lists in `skip`.
// Every shown, enabled edit of the dialog is a slider's (a plain number
// box read behind the walk's back is reported), but for those an entry
// lists in `notSliders`.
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
    // When given, plants into the record `restore` put back stored values
    // that cannot be typed into the boxes that show them (a rate of 4.05 in
    // a box of one decimal, a value past its label's end): the note check
    // then runs over them too, and at least one box must need a note.
    std::function<void()> plantUntypable;
    // Boxes that may show a figure the dialog works out rather than a
    // stored value (a rate of the chosen function; typing into one makes it
    // the user's own), by edit id, with the reason: the note check passes
    // them by while their text is such a figure (TessSlider::HoldsStored
    // false). Every other box's text stands for what the dialog keeps.
    std::map<int, std::string> worked;
    // Edit boxes of the dialog that are no slider's, by edit id, with the
    // reason: a box of text (a name), or a plain number box with a walk of
    // its own. Any other shown, enabled edit is a box the walk cannot type
    // into, and is reported.
    std::map<int, std::string> notSliders;
    // When given, what the dialog shows is proposed, not stored (a species
    // being added takes the site index proposed for it, handed over in the
    // record), by this reason: the walk then does not ask OK with no edit
    // to keep every byte, only that each box's text, typed back, stores
    // what OK with no edit stores, and that no box says it keeps a figure.
    std::string proposes;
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
// empty when every box holds what was typed and says what it keeps.
std::vector<std::string> WalkDialog(const WalkedDialog& d);

}  // namespace slider_walk
