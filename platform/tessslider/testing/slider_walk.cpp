#include "slider_walk.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "aktesting.h"
#include "aktext.h"
#include "slider_core.h"
#include "tessslider.h"

using namespace appkit;
using namespace appkit::testing;

namespace slider_walk {

namespace {

std::string format(double v, unsigned decimals) { return cfmt("%.*f", static_cast<int>(decimals), v + 0.0); }

// The same number written with an exponent, as every entry reads it: its
// digits with no point, and the exponent that puts the point back
// ("-12.50" is "-1250e-2", "12" is "12e0").
std::string withExponent(const std::string& text) {
    const size_t point = text.find('.');
    std::string digits = text;
    long exponent = 0;
    if (point != std::string::npos) {
        digits.erase(point, 1);
        exponent = -static_cast<long>(text.size() - point - 1);
    }
    return digits + cfmt("e%ld", exponent);
}

struct Box {
    int editId;
    SliderRange range;
};

// The shown, enabled sliders of a freshly opened dialog.
std::vector<Box> boxesOf(Dialog& dlg) {
    std::vector<Box> boxes;
    for (TessSlider* s : dlg.findChildren<TessSlider*>()) {
        QLineEdit* e = s->edit();
        if (!e || !e->isVisibleTo(&dlg) || !e->isEnabled()) continue;
        boxes.push_back({s->editId(), s->range()});
    }
    return boxes;
}

TessSlider* sliderOf(Dialog& dlg, int editId) {
    for (TessSlider* s : dlg.findChildren<TessSlider*>())
        if (s->editId() == editId) return s;
    return nullptr;
}

int scrollIdOf(Dialog& dlg, int editId) {
    const TessSlider* s = sliderOf(dlg, editId);
    return s ? s->scrollId() : 0;
}

// Opens, shows and activates the dialog.
std::unique_ptr<Dialog> opened(const WalkedDialog& d) {
    std::unique_ptr<Dialog> dlg = d.open();
    if (dlg) activate(dlg.get());
    return dlg;
}

// OK pressed, its queued reports run; answers whether the dialog ended by OK.
bool pressOk(Dialog& dlg) {
    dlg.command(IdOk);
    processEvents();
    return dlg.result() == IdOk && !dlg.isVisible();
}

void close(Dialog& dlg) {
    if (dlg.isVisible()) dlg.command(IdCancel);
    processEvents();
    TessSliderLockFocus = 0;
}

// Puts the record back as the walk began for a case typed into `editId`;
// answers its bytes.
std::string restoredFor(const WalkedDialog& d, int editId) {
    if (d.restoreFor)
        d.restoreFor(editId);
    else
        d.restore();
    return d.bytes();
}

// One typed case: typed, OK, and (when taken) reopened.
void walkCase(const WalkedDialog& d, const std::string& where, int editId, const WalkCase& c,
              std::vector<std::string>& found) {
    const std::string before = restoredFor(d, editId);
    const std::string at = where + ", box " + std::to_string(editId) + ", " + c.what + " \"" + c.text + "\": ";
    ScriptedUi ui;
    std::unique_ptr<Dialog> dlg = opened(d);
    if (!dlg) return found.push_back(at + "the dialog did not open");
    replaceText(dlg.get(), editId, c.text);
    processEvents();
    const bool ended = pressOk(*dlg);
    if (!c.taken) {
        if (ended)
            found.push_back(at + "taken, but it lies outside what the box shows it takes");
        else if (ui.messages.empty())
            found.push_back(at + "refused without a word");
        if (d.bytes() != before) found.push_back(at + "refused, yet the record changed");
        close(*dlg);
        return;
    }
    if (!ended) {
        const bool limited = d.crossLimited.count(editId) && !ui.messages.empty() && d.bytes() == before;
        if (!limited)
            found.push_back(at +
                            "refused: " + (ui.messages.empty() ? std::string("(no message)") : ui.messages[0].text));
        close(*dlg);
        return;
    }
    const std::string stored = d.bytes();
    std::unique_ptr<Dialog> again = opened(d);
    TessSlider* s = again ? sliderOf(*again, editId) : nullptr;
    if (!s) return found.push_back(at + "the reopened dialog has no such box");
    double typed = 0, shown = 0;
    SliderReadTyped(s->range(), c.text, typed);
    SliderReadText(s->GetText(), shown);
    if (format(typed, SliderTypedDecimals(s->range())) != format(s->TypedValue(), SliderTypedDecimals(s->range())))
        found.push_back(at + "reopened, the box shows \"" + s->GetText() + "\"");
    if (!s->UntypableNote().empty()) found.push_back(at + "reopened, the box says " + s->UntypableNote());
    if (!pressOk(*again))
        found.push_back(at + "reopened, OK with no edit is refused");
    else if (d.bytes() != stored)
        found.push_back(at + "reopened, OK with no edit changed the record");
    close(*again);
}

// A refused text left in a box the dialog then puts out of use (disables,
// as a choice elsewhere in it does, or hides): OK stores no figure of it.
void walkOutOfUse(const WalkedDialog& d, const std::string& where, int editId, const WalkCase& c, bool hide,
                  std::vector<std::string>& found) {
    const std::string before = restoredFor(d, editId);
    const std::string at = where + ", box " + std::to_string(editId) + ", " + c.what + " \"" + c.text + "\" left, " +
                           (hide ? "the box hidden: " : "the box disabled: ");
    ScriptedUi ui;
    std::unique_ptr<Dialog> dlg = opened(d);
    if (!dlg) return found.push_back(at + "the dialog did not open");
    // The text left whole (as pasted), so that no part of it the box
    // takes while it is typed key by key moves the dialog first.
    enterText(dlg.get(), editId, c.text);
    processEvents();
    for (int id : {editId, scrollIdOf(*dlg, editId)}) {
        QWidget* w = id > 0 ? findCtl(dlg.get(), id) : nullptr;
        if (!w) continue;
        if (hide)
            w->hide();
        else
            w->setEnabled(false);
    }
    processEvents();
    // The user cannot mend a box out of use: OK neither waits on it nor
    // stores what it refused.
    if (!pressOk(*dlg))
        found.push_back(at + "OK is refused" + (ui.messages.empty() ? "" : ": " + ui.messages.back().text));
    else if (d.bytes() != before && d.proposes.empty())
        found.push_back(at + "OK stored a figure the box refused");
    close(*dlg);
}

// Puts the record back as the walk began, with the planted values when asked.
void prepare(const WalkedDialog& d, bool planted) {
    d.restore();
    if (planted) d.plantUntypable();
}

// A box as the dialog opened it: its text and the note beside it.
struct Opened {
    int editId;
    std::string text;
    std::string note;
};

// The shown, enabled boxes the walk takes, as opened; a box that counts as
// edited before anyone typed is reported.
std::vector<Opened> openedBoxes(const WalkedDialog& d, Dialog& dlg, const std::string& where,
                                std::vector<std::string>& found) {
    std::vector<Opened> boxes;
    for (TessSlider* s : dlg.findChildren<TessSlider*>()) {
        QLineEdit* e = s->edit();
        if (!e || !e->isVisibleTo(&dlg) || !e->isEnabled() || d.skip.count(s->editId())) continue;
        if (d.worked.count(s->editId()) && !s->HoldsStored()) continue;
        if (!s->Untouched())
            found.push_back(where + ", box " + std::to_string(s->editId()) + ": opened, it counts as edited");
        else
            boxes.push_back({s->editId(), s->GetText(), s->UntypableNote()});
    }
    return boxes;
}

// The box's own text typed back over it, and OK: true when the record is
// then what OK with no edit keeps (the text stands for the value kept);
// `refused` tells a refusal from other bytes stored.
bool typedBackKeeps(const WalkedDialog& d, bool planted, const Opened& box, const std::string& kept, bool& refused) {
    prepare(d, planted);
    ScriptedUi ui;
    std::unique_ptr<Dialog> dlg = opened(d);
    if (!dlg) return refused = true, false;
    replaceText(dlg.get(), box.editId, box.text);
    processEvents();
    refused = !pressOk(*dlg);
    const bool same = !refused && d.bytes() == kept;
    close(*dlg);
    return same;
}

// The notes beside the boxes of the dialog opened over its stored record
// (the planted one when asked): a box whose text, typed back, does not
// keep what OK with no edit keeps must show its note, and only such a box.
void checkNotes(const WalkedDialog& d, const std::string& where, bool planted, std::vector<std::string>& found) {
    prepare(d, planted);
    const std::string before = d.bytes();
    std::string kept = before;  // what OK with no edit keeps
    std::vector<Opened> boxes;
    {
        ScriptedUi ui;
        std::unique_ptr<Dialog> dlg = opened(d);
        if (!dlg) return found.push_back(where + ": the dialog did not open");
        boxes = openedBoxes(d, *dlg, where, found);
        // Over the stored record the walk reports these itself.
        const bool ended = pressOk(*dlg);
        if (ended) kept = d.bytes();
        if (planted && !ended)
            found.push_back(where + ": OK with no edit is refused");
        else if (planted && kept != before && d.proposes.empty())
            found.push_back(where + ": OK with no edit changed the record");
        close(*dlg);
    }
    bool needed = false;
    for (const Opened& b : boxes) {
        bool refused = false;
        const bool same = typedBackKeeps(d, planted, b, kept, refused);
        needed = needed || !same;
        const std::string at = where + ", box " + std::to_string(b.editId) + " showing \"" + b.text + "\": ";
        if (!same && b.note.empty())
            found.push_back(at + "it keeps another value, with no note (its text typed back is " +
                            (refused ? "refused)" : "stored as another value)"));
        else if (same && !b.note.empty())
            found.push_back(at + "it says " + b.note + ", yet its text typed back keeps every byte");
        // "keeps" speaks of a stored figure, which OK with no edit leaves,
        // and which a dialog proposing its figures does not show.
        if (b.note.rfind("keeps ", 0) == 0 && (kept != before || !d.proposes.empty()))
            found.push_back(at + "it says " + b.note + ", yet the figure is not stored: " +
                            (kept != before ? std::string("OK with no edit changes the record") : d.proposes));
    }
    if (planted && !needed) found.push_back(where + ": no box holds a planted value it cannot show");
}

// The shown, enabled, editable edits of the dialog that are no slider's
// and not listed as such: boxes the walk cannot type into.
void checkPlainEdits(const WalkedDialog& d, Dialog& dlg, const std::string& where, std::vector<std::string>& found) {
    std::vector<QLineEdit*> sliders;
    for (TessSlider* s : dlg.findChildren<TessSlider*>())
        if (QLineEdit* e = s->edit()) sliders.push_back(e);
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(&dlg) || !e->isEnabled() || e->isReadOnly()) continue;
        if (std::find(sliders.begin(), sliders.end(), e) != sliders.end()) continue;
        const int id = ControlId(e);
        if (d.notSliders.count(id)) continue;
        found.push_back(where + ", box " + std::to_string(id) +
                        ": a plain edit, no slider's: no edit flag, note or refusal the walk can check");
    }
}

void walkUnits(const WalkedDialog& d, bool metric, std::vector<std::string>& found) {
    d.units(metric);
    const std::string where = d.name + (metric ? ", metric" : ", imperial");
    d.restore();
    const std::string before = d.bytes();
    std::vector<Box> boxes;
    {
        ScriptedUi ui;
        std::unique_ptr<Dialog> dlg = opened(d);
        if (!dlg) return found.push_back(where + ": the dialog did not open");
        boxes = boxesOf(*dlg);
        checkPlainEdits(d, *dlg, where, found);
        if (!pressOk(*dlg))
            found.push_back(where + ": OK with no edit is refused");
        else if (d.bytes() != before && d.proposes.empty())
            found.push_back(where + ": OK with no edit changed the record");
        close(*dlg);
    }
    if (boxes.empty()) found.push_back(where + ": no numeric box to walk");
    checkNotes(d, where, false, found);
    if (d.plantUntypable) checkNotes(d, where + ", planted", true, found);
    for (const Box& b : boxes) {
        if (d.skip.count(b.editId)) continue;
        const std::vector<WalkCase> cases = WalkCasesFor(b.range);
        for (const WalkCase& c : cases) walkCase(d, where, b.editId, c, found);
        // The first text the box refuses, left in it as it goes out of use.
        for (const WalkCase& c : cases) {
            if (c.taken) continue;
            for (bool hide : {false, true}) walkOutOfUse(d, where, b.editId, c, hide, found);
            break;
        }
    }
    d.restore();
}

}  // namespace

std::vector<WalkCase> WalkCasesFor(const SliderRange& r) {
    const bool whole = SliderHoldsWholeNumbers(r);
    const unsigned dec = whole ? 0 : SliderTypedDecimals(r);
    const double step = 1.0 / std::pow(10.0, dec);
    const double lo = SliderLowest(r), hi = SliderHighest(r);
    // Held as the boxes hold their values (single precision): a box whose
    // ends are a float's own shows the value between as typed.
    const double mid = static_cast<float>(std::round((lo + hi) / 2.0 / step) * step);
    std::vector<WalkCase> cases = {
        {format(lo, dec), true, "the lowest end"},
        {format(hi, dec), true, "the highest end"},
        {format(mid, dec), true, "a value between"},
        {withExponent(format(mid, dec)), true, "the value between written with an exponent"},
    };
    // One step past an end, where a step past it can be written at all (a
    // box taking any value a float holds ends where a step is lost).
    if (lo - step < lo) cases.push_back({format(lo - step, dec), false, "one step below the lowest end"});
    if (hi + step > hi) cases.push_back({format(hi + step, dec), false, "one step above the highest end"});
    // The value between with a 5 in the next decimal place (written, not
    // added: a step's half is lost on a value as large as a float's end).
    if (whole)
        cases.push_back({format(mid, 0) + ".5", false, "a fraction in a box of whole numbers"});
    else
        cases.push_back({format(mid, dec) + "5", false, "one decimal more than the box shows"});
    return cases;
}

std::vector<std::string> WalkDialog(const WalkedDialog& d) {
    std::vector<std::string> found;
    for (bool metric : {true, false}) walkUnits(d, metric, found);
    return found;
}

}  // namespace slider_walk
