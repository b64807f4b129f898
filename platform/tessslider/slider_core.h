// The arithmetic of the numeric slider, free of windows: the mapping
// between a value in user units and a scroll-bar position, the rule that
// fits a range into the scroll bar's 16-bit span, the check of a typed
// text, and the texts the slider writes.
#pragma once

#include <string>

enum SliderKind : int { SliderKindInt = 1, SliderKindLong = 2, SliderKindDouble = 3 };

// Decimals are limited so that 10^decimals stays a whole 32-bit number and
// the run-time printf formats stay short.
constexpr unsigned kSliderMaxDecimals = 9;

struct SliderRange {
    int kind = SliderKindDouble;
    double minimum = 0.0;  // valid range in user units, as given
    double maximum = 0.0;
    double value = 0.0;  // current value in user units
    int scrollMin = 0;   // scroll-bar range, position and line step
    int scrollMax = 0;
    int scrollPos = 0;
    unsigned scrollStep = 1;
    unsigned decimals = 0;          // decimals of the texts
    float factor = 1.0f;            // user units per scroll unit
    int offset = 0;                 // added to positions so that the range starts at 0
    bool amounts = false;           // thousands marks and "$" read (numbers of trees, money)
    bool fractions = false;         // takes fractions although written with no decimals
    unsigned fractionDecimals = 1;  // the decimals such a slider takes
    // Said after the reason a text with too many decimals is refused (a box
    // that sets this slider's decimals, named).
    std::string decimalsHint;
    // The text the program last wrote for a value it holds, and that value
    // (SliderShow); none while shownKnown is false.
    bool shownKnown = false;
    std::string shownText;
    double shownValue = 0.0;
    // What the shown value is when it is no stored value but a figure the
    // dialog worked out and keeps as worked ("worked out from the age and
    // height", SliderShowWorked); empty for a stored value.
    std::string shownWorked;
    // The user has edited the box (typed, pasted, deleted, scrolled) since
    // the program last wrote it (SliderShow clears it).
    bool edited = false;
};

// The range rules of the three kinds. The value is clamped into [min, max];
// the decimals of the int and long kinds stay as they were.
void SliderSetInt(SliderRange& r, int min, int max, int value, unsigned step);
void SliderSetLong(SliderRange& r, long min, long max, long value, long step);
void SliderSetDouble(SliderRange& r, double min, double max, double value, double step, unsigned decimals);

// floor(value / factor + offset + 0.5), not clamped.
int SliderPosFromValue(const SliderRange& r, double value);
// (pos - offset) x factor, clamped into [minimum, maximum].
double SliderValueFromPos(const SliderRange& r, int pos);
// pos clamped into the scroll range.
int SliderClampPos(const SliderRange& r, int pos);

// The number a typed text holds, read whole by appkit::ReadTypedNumber
// (blanks around it allowed; "12,5", "12.5xyz" and "abc" are refused) and
// held at single precision. False, with `value` untouched, when the text
// is refused; `reason` (when given) then says why.
bool SliderReadText(const std::string& text, double& value, std::string* reason = nullptr);

// A slider written with no decimals holds whole numbers: a fraction typed
// into it is refused, never cut. A dialog that writes the slider's texts
// with decimals of its own (ages and heights to the tenth) marks it as
// taking fractions.
bool SliderHoldsWholeNumbers(const SliderRange& r);
// The lowest and highest values the slider accepts, which its range label
// and message show: the minimum and maximum on the grid of its decimals,
// rounded inward (a minimum of 161.9 with no decimals accepts 162 at least).
double SliderLowest(const SliderRange& r);
double SliderHighest(const SliderRange& r);
// A value to write into the slider, held within [SliderLowest,
// SliderHighest]: a stored value at a converted end is shown at the end
// the slider accepts (14.7 m is 48.216 ft: shown as 48.3 with one decimal).
double SliderWithin(const SliderRange& r, double value);
// The most decimals a typed text may carry: the slider's decimals, or
// fractionDecimals for a slider taking fractions written with none.
unsigned SliderTypedDecimals(const SliderRange& r);
// The number a typed text holds under the slider's rules, at full
// precision: read whole by appkit::ReadTypedNumber, as every entry of the
// programs reads (an exponent too: "1e3" is 1000; with thousands marks
// when the slider reads amounts), in a slider that holds whole numbers a
// whole number, and otherwise with at most SliderTypedDecimals decimals as
// written (appkit::WrittenDecimals: "12.60" and "1.25e1" are taken by a box
// of one decimal, "12.55" is refused: a box stores what it shows).
// False, with `value` untouched and `reason` (when given) saying why,
// otherwise. The range is not checked here.
bool SliderReadTyped(const SliderRange& r, const std::string& text, double& value, std::string* reason = nullptr);
// Within [SliderLowest, SliderHighest]: a value beyond either end, by any
// amount, is out of range.
bool SliderInBand(const SliderRange& r, double value);
// Remembers `text` as the text the program wrote for `value` (a stored
// value, at full precision, in the slider's units): the box is untouched
// until the user edits it.
void SliderShow(SliderRange& r, const std::string& text, double value);
// Remembers `text` as the text the program wrote for `value`, a figure the
// dialog worked out (not stored) and keeps at full precision while the box
// is untouched; `what` says what it is ("worked out from the age and
// height"), and the note says so in place of "keeps".
void SliderShowWorked(SliderRange& r, const std::string& text, double value, const std::string& what);
// Forgets the text the program wrote: any text is then read as typed.
void SliderForgetShown(SliderRange& r);
// The user edited the box (a key, a paste, a deletion, the scroll bar).
void SliderMarkEdited(SliderRange& r);
// The box holds `text`, the one the program wrote (SliderShow), and the
// user has not edited it since. Decided by the edit, not by the
// characters: a text typed over and back to the same characters is an
// edit, read and checked as typed (a text put into the edit behind the
// slider's back is read as typed too).
bool SliderUntouched(const SliderRange& r, const std::string& text);
// An untouched box (holding the text the program wrote) holds a value the user could not type into it: beyond
// the ends it accepts, or off the grid of its decimals (12.5 in a box of
// whole numbers). Single-precision noise of a stored value is no fraction.
bool SliderHoldsUntypable(const SliderRange& r);
// What a dialog shows beside such a box: "keeps <value>, which cannot be
// typed here" of a stored value, "<value>, <what>" of a worked one
// (SliderShowWorked: "17.3456, worked out from the age and height"), the
// value at the precision it is held with; empty when the box holds nothing
// of the kind.
std::string SliderUntypableNote(const SliderRange& r);
// The value of the box's text: the value the program wrote it for while
// the box is untouched (bit for bit, never re-read nor range-checked: a
// stored 1618.77 shown as "1619" in a box that takes at most 1618 is
// kept), else SliderReadTyped's number of `text`. False, with `value`
// untouched, when an edited text is refused.
bool SliderTextValue(const SliderRange& r, const std::string& text, double& value, std::string* reason = nullptr);
// The check made when the edit is left: an untouched box, or a text
// SliderReadTyped reads whose value lies within the band (an empty text,
// a letter other than an exponent's, a comma outside an amount are
// refused by the reader, with its reason).
bool SliderTextAcceptable(const SliderRange& r, const std::string& text);

// The value written with the slider's decimals ("%.<d>lf").
std::string SliderFormatValue(const SliderRange& r, double value);
// "The value you have entered is invalid or out of range.  Valid numbers
// are between <lowest> and <highest>." with the slider's decimals.
std::string SliderRangeMessage(const SliderRange& r);
// The message for a text SliderTextAcceptable refused: the reader's reason
// ("Write the number with a point as the decimal mark ...", or that a whole
// number is wanted) before the valid range when SliderReadTyped refuses the
// text, else SliderRangeMessage.
std::string SliderRefusalMessage(const SliderRange& r, const std::string& text);
