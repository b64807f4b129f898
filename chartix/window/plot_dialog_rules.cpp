/*
 * Implements the plot dialogs' rules that need no widgets. CheckAxesEntry reports the first of
 * seven axes checks that fails, and the join clamps run after those checks pass. ShownEntry
 * records the text the program wrote into a box and whether the user has edited it since; the Read
 * and Note functions use that record to return the stored value unchanged or to read the text as
 * typed. CurveListState edits a list of curve identities and a list of deletions, and
 * ApplyCurveList carries both out on the plot, looking each curve up by identity.
 */
#include "plot_dialog_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aktext.h"

namespace plotdlg {

AxesCheck CheckAxesEntry(const AxesEntry& e) {
    struct Rule {
        bool failed;
        const char* message;
    };
    // Every condition is evaluated, and the array order decides which message wins. For example,
    // yFrom 0, yTo 100000 and yStep 2 give 50000 steps, so the result is check 4 unless a zero
    // step or a bad Y range comes first.
    const Rule rules[] = {
        {e.yStep == 0, "   'Y-Axis Step:' must be greater than zero   "},
        {e.xStep == 0, "   'X-Axis Step:' must be greater than zero   "},
        {!(e.yFrom < e.yTo), "   'Y-Axis From:' must be less than 'Y-Axis To:'   "},
        {(e.yTo - e.yFrom) / e.yStep > 25000, "   There are too many steps on the Y-Axis.  Raise 'Y-Axis Step:'.    "},
        {!(e.xFrom < e.xTo), "   'X-Axis From:' must be less than 'X-Axis To:'   "},
        {e.xStep < 1 || e.xStep > 250000, "   'X-Axis Step:' must be between 1 and 250000.    "},
        {(e.xTo - e.xFrom) / e.xStep > 25000, "   There are too many steps on the X-Axis.  Raise 'X-Axis Step:'.    "},
    };
    // The count 7 must match the number of entries in the array; the reported number is the index
    // plus one.
    for (int i = 0; i < 7; ++i)
        if (rules[i].failed) return {i + 1, rules[i].message};
    return {};
}

void ClampJoins(AxesEntry& e) {
    // std::clamp needs low <= high, which holds once CheckAxesEntry has passed. For example, xFrom
    // 0, xTo 10 and yAxisAtX 12 give 10.
    e.yAxisAtX = std::clamp(e.yAxisAtX, e.xFrom, e.xTo);
    e.xAxisAtY = std::clamp(e.xAxisAtY, e.yFrom, e.yTo);
}

void ClampJoinsNotKept(AxesEntry& e, bool yAxisAtXKept, bool xAxisAtYKept) {
    // Clamps a copy, so that a kept join keeps its stored value even when it lies outside its
    // axis.
    AxesEntry clamped = e;
    ClampJoins(clamped);
    if (!yAxisAtXKept) e.yAxisAtX = clamped.yAxisAtX;
    if (!xAxisAtYKept) e.xAxisAtY = clamped.xAxisAtY;
}

appkit::TypedNumber ReadNumber(const std::string& text) { return appkit::ReadTypedNumber(text); }

appkit::TypedNumber ReadDecimals(const std::string& text) {
    return appkit::ReadTypedWholeNumber(text, 0, kMaxDecimals);
}

std::string FormatFixed(double value, int decimals) {
    // Clamping keeps the precision within 0..9, so "%.*f" never receives a negative precision.
    return appkit::cfmt("%.*f", std::clamp(decimals, 0, kMaxDecimals), value);
}

void ShownEntry::Show(const std::string& text, double value) {
    known_ = true;
    text_ = text;
    value_ = value;
    edited_ = false;
}

// known_ is false until Show runs, so a box the program never wrote into is never untouched.
bool ShownEntry::Untouched(const std::string& text) const { return known_ && !edited_ && text == text_; }

namespace {

std::string TooManyDecimals(int most, const std::string& axis) {
    // `most` comes already clamped to 0..9, which matches the ten entries of words.
    static const char* const words[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const std::string first = most == 0 ? std::string("Enter a whole number.")
                                        : appkit::cfmt("Type at most %s decimal%s.", words[most], most == 1 ? "" : "s");
    return first + "  For more, raise the " + axis + "'s \"Decimals of precision\" first.";
}

// On the grid of `decimals`, allowing for the last bits of a double.
bool OnGrid(double value, int decimals) {
    const double x = value * std::pow(10.0, decimals);
    // The tolerance scales with the size of x and is never less than 1e-9. For example, 7.25 with
    // one decimal gives 72.5, which is 0.5 from 73, so it is off the grid.
    return std::isfinite(x) && std::fabs(x - std::round(x)) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// The value at the precision it is held with, as the boxes write numbers:
// the fewest decimals that give it back ("1500", "12.55").
std::string HeldText(double value) {
    // Tries more and more decimals until the text reads back to exactly the same double. For
    // example, 1500 stops at p=0 and 12.55 at p=2; a value that needs more than 17 decimals falls
    // back to %.17g.
    for (int p = 0; p <= 17; ++p) {
        const std::string t = appkit::cfmt("%.*f", p, value);
        if (appkit::ReadTypedNumber(t).Number() == value) return t;
    }
    return appkit::cfmt("%.17g", value);
}

std::string KeepsNote(double value) { return "keeps " + HeldText(value) + ", which cannot be typed here"; }

}  // namespace

appkit::TypedNumber ReadJoinEntry(const ShownEntry& entry, const std::string& text, int decimals,
                                  const std::string& axis) {
    // An untouched box answers the stored value bit for bit and skips the decimals limit.
    if (entry.Untouched(text)) {
        appkit::TypedNumber kept;
        kept.Take(entry.Value());
        return kept;
    }
    appkit::TypedNumber n = ReadNumber(text);
    const int most = std::clamp(decimals, 0, kMaxDecimals);
    // The decimals refusal applies only to a number that was read, so an unreadable text keeps its
    // own reason.
    if (n.Ok() && appkit::WrittenDecimals(n) > most) n.Refuse(TooManyDecimals(most, axis));
    return n;
}

appkit::TypedNumber ReadDecimalsEntry(const ShownEntry& entry, const std::string& text) {
    if (entry.Untouched(text)) {
        appkit::TypedNumber kept;
        kept.Take(entry.Value());
        return kept;
    }
    return ReadDecimals(text);
}

std::string JoinNote(const ShownEntry& entry, const std::string& text, int decimals, double low, double high) {
    const double v = entry.Value();
    // A stored join is typable only if it lies on its axis's decimals grid and within [low, high];
    // the note appears only when the box is untouched and the value is not typable.
    const bool typable = OnGrid(v, std::clamp(decimals, 0, kMaxDecimals)) && v >= low && v <= high;
    if (!entry.Untouched(text) || typable) return {};
    return KeepsNote(entry.Value());
}

std::string DecimalsNote(const ShownEntry& entry, const std::string& text) {
    const double v = entry.Value();
    if (!entry.Untouched(text) || (v >= 0 && v <= kMaxDecimals && v == std::floor(v))) return {};
    return KeepsNote(v);
}

CurveListState::Buttons CurveListState::Enabling(int s) const {
    Buttons b;
    // With s = -1 every button is off. With 3 curves and s = 2, up is on and down is off.
    b.up = s > 0 && s < ListedCount();
    b.down = s >= 0 && s < ListedCount() - 1;
    b.properties = b.del = s >= 0 && s < ListedCount();
    return b;
}

int CurveListState::Up(int s) {
    if (!Enabling(s).up) return s;
    // The selection moves with the curve, so repeated clicks keep moving the same curve.
    std::swap(listed_[s], listed_[s - 1]);
    return s - 1;
}

int CurveListState::Down(int s) {
    if (!Enabling(s).down) return s;
    std::swap(listed_[s], listed_[s + 1]);
    return s + 1;
}

int CurveListState::Delete(int s) {
    if (!Enabling(s).del) return s;
    // The identity is recorded so that ApplyCurveList can remove the curve on OK.
    deleted_.push_back(listed_[s]);
    listed_.erase(listed_.begin() + s);
    return -1;
}

PlotCurve* FindCurveById(const Plot& plot, uint64_t id) {
    for (PlotCurve* c : plot.DrawOrder())
        if (c && c->Id() == id) return c;
    return nullptr;
}

std::vector<uint64_t> DrawOrderIds(const Plot& plot) {
    std::vector<uint64_t> ids;
    for (PlotCurve* c : plot.DrawOrder()) ids.push_back(c->Id());
    return ids;
}

bool ApplyCurveList(Plot& plot, const CurveListState& state) {
    // Curves that are not listed (deleted, or added meanwhile) keep their
    // order before the listed ones, as moving each listed curve to the end
    // does.
    std::vector<PlotCurve*> listed;
    // Identities whose curves have gone from the plot are dropped here.
    for (uint64_t id : state.Listed())
        if (PlotCurve* c = FindCurveById(plot, id)) listed.push_back(c);
    std::vector<PlotCurve*> order;
    for (PlotCurve* c : plot.DrawOrder())
        if (std::find(listed.begin(), listed.end(), c) == listed.end()) order.push_back(c);
    order.insert(order.end(), listed.begin(), listed.end());
    // Compared before SetDrawOrder, because after it the order would always match.
    bool changed = order != plot.DrawOrder();
    plot.SetDrawOrder(order);
    for (uint64_t id : state.Deleted())
        if (PlotCurve* c = FindCurveById(plot, id)) changed = plot.RemoveCurveAt(plot.SlotOf(c)) || changed;
    return changed;
}

int StyleRadio(uint16_t style) {
    const int s = style & 0x7FFF;
    // Bit 15 is masked off; styles 1, 2 and 3 map to IdLine, IdBar and IdPoint.
    return s >= 1 && s <= 3 ? IdCurveTitle + s : 0;
}

bool StyleDisplayed(uint16_t style) { return (style & kStyleHidden) == 0; }

uint16_t StyleFromEntry(uint16_t style, bool displayed, int checkedRadio) {
    uint16_t s = displayed ? static_cast<uint16_t>(style & ~kStyleHidden) : static_cast<uint16_t>(style | kStyleHidden);
    if (checkedRadio >= IdLine && checkedRadio <= IdPoint)
        s = static_cast<uint16_t>((s & kStyleHidden) | (checkedRadio - IdCurveTitle));
    return s;
}

}  // namespace plotdlg
