// The rules of the three plot dialogs, free of Qt: the title-and-axes
// checks, the join clamp and the decimals formatting; the curve list's
// working state (Up, Down, Delete, button enabling) and the plan it carries
// out on OK; the curve dialog's style bits.
//
// The curve list works on curve identities (PlotCurve::Id), never on slots,
// positions or names: curves may be removed or added through the plotting
// service while the dialog is open, and names may repeat. Curves that have
// gone by OK are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aktext.h"
#include "plot_model.h"

namespace plotdlg {

// Control ids of the title and axes dialog (resource 12000).
enum : int {
    IdTitle = 12001,
    IdYFrom = 12002,
    IdYFromBar = 12003,
    IdYTo = 12004,
    IdYToBar = 12005,
    IdYStep = 12006,
    IdYStepBar = 12007,
    IdYJoin = 12008,  // "Join X-Axis at X=": yAxisAtX, with the X decimals
    IdXFrom = 12009,
    IdXFromBar = 12010,
    IdXTo = 12011,
    IdXToBar = 12012,
    IdXStep = 12013,
    IdXStepBar = 12014,
    IdXJoin = 12015,  // "Join Y-Axis at Y=": xAxisAtY, with the Y decimals
    IdYShowJoin = 12016,
    IdXShowJoin = 12017,
    IdYDecimals = 101,
    IdXDecimals = 102,
};
// Curve list (resource 12018) and curve properties (resource 12024).
enum : int {
    IdCurveList = 12019,
    IdUp = 12020,
    IdDown = 12021,
    IdCurveProperties = 12022,
    IdDelete = 12023,
    IdCurveTitle = 12025,
    IdLine = 12026,
    IdBar = 12027,
    IdPoint = 12028,
    IdDisplay = 12029,
};
// Help contexts.
constexpr int kHelpProperties = 1028;
constexpr int kHelpCurves = 1029;
// The application's F1 command, answered with context help.
constexpr int kCmHelpF1 = 2012;

constexpr const char* kErrorCaption = "ERROR";
// The most characters of the plot's title, and of a curve's (the plot
// file counts a text's bytes in 16 bits).
constexpr std::size_t kTitleLimit = 255;
constexpr std::size_t kCurveTitleLimit = 65535;
// Decimals fields are kept within 0..kMaxDecimals.
constexpr int kMaxDecimals = 9;

// The numbers of the title and axes dialog as read at OK.
struct AxesEntry {
    double xFrom = 0, xTo = 0, xStep = 0;
    double yFrom = 0, yTo = 0, yStep = 0;
    double yAxisAtX = 0;  // the Y group's join field (an X value)
    double xAxisAtY = 0;  // the X group's join field (a Y value)
};
// The first failing check (1..7) and its message; 0 and "" when all pass.
struct AxesCheck {
    int failed = 0;
    std::string message;
};
AxesCheck CheckAxesEntry(const AxesEntry& e);
// Clamps each join value into the range of the axis whose values it holds.
void ClampJoins(AxesEntry& e);
// The same for the joins OK reads anew; a join kept (the plot's own, its
// box and its axis's From and To not edited) stays as stored, so OK with
// no edit changes no byte.
void ClampJoinsNotKept(AxesEntry& e, bool yAxisAtXKept, bool xAxisAtYKept);

// A number typed into one of the dialog's entries, read whole by
// appkit::ReadTypedNumber: "12,5", "12.5abc" and "abc" are refused with
// their reason, never read as another number.
appkit::TypedNumber ReadNumber(const std::string& text);
// A decimals entry: a whole number from 0 to kMaxDecimals, else refused.
appkit::TypedNumber ReadDecimals(const std::string& text);
// "%.*f" in the C locale.
std::string FormatFixed(double value, int decimals);

// A plain number box of the title and axes dialog (a join field or a
// decimals field): the text the program last wrote into it, the stored
// value that text stands for, and whether the user has edited the box since
// (a key, a paste, a deletion). Untouched is decided by the edit, never by
// the characters: while the box is unedited and holds the program's text,
// OK keeps the stored value to the last bit, even one the box could not
// take typed (a join off its axis's decimals, decimals beyond
// 0..kMaxDecimals from a file); any edit, even back to the same
// characters, is read and checked as typed, and so is a text put into the
// box by any other means.
class ShownEntry {
public:
    // The program wrote `text` for `value`: the box is unedited again.
    void Show(const std::string& text, double value);
    // The user edited the box.
    void MarkEdited() { edited_ = true; }
    // The box holds `text`, the one the program wrote, and the user has
    // not edited it since.
    bool Untouched(const std::string& text) const;
    double Value() const { return value_; }

private:
    bool known_ = false;
    std::string text_;
    double value_ = 0.0;
    bool edited_ = false;
};

// A join field's number: the stored value while the box is untouched,
// else the number typed, read whole by ReadNumber with at most `decimals`
// significant decimals ("12.50" in a box of one), those of the axis whose
// values it holds. More decimals are refused with a reason that names that
// axis's decimals box ("Type at most one decimal.  For more, raise the
// X-Axis's "Decimals of precision" first."). `axis`: "X-Axis" or "Y-Axis".
appkit::TypedNumber ReadJoinEntry(const ShownEntry& entry, const std::string& text, int decimals,
                                  const std::string& axis);
// A decimals field's count: the stored count while the box is untouched,
// else ReadDecimals' number.
appkit::TypedNumber ReadDecimalsEntry(const ShownEntry& entry, const std::string& text);
// What the dialog shows beside an untouched box whose stored value could
// not be typed into it ("keeps 7.25, which cannot be typed here": a join
// off its axis's decimals or beyond its axis's [low, high], where a typed
// join is placed at the nearer end; a decimals count outside
// 0..kMaxDecimals); "" otherwise.
std::string JoinNote(const ShownEntry& entry, const std::string& text, int decimals, double low, double high);
std::string DecimalsNote(const ShownEntry& entry, const std::string& text);

// The curve list's working state.
class CurveListState {
public:
    // The curves' identities in draw order.
    explicit CurveListState(std::vector<uint64_t> drawOrder) : listed_(std::move(drawOrder)) {}
    const std::vector<uint64_t>& Listed() const { return listed_; }
    const std::vector<uint64_t>& Deleted() const { return deleted_; }
    int ListedCount() const { return static_cast<int>(listed_.size()); }

    struct Buttons {
        bool up = false, down = false, properties = false, del = false;
        bool operator==(const Buttons&) const = default;
    };
    // Enabling for the selection s (-1: none).
    Buttons Enabling(int s) const;
    // Each answers the new selection (unchanged when the action does not apply).
    int Up(int s);
    int Down(int s);
    int Delete(int s);  // answers -1

private:
    std::vector<uint64_t> listed_;
    std::vector<uint64_t> deleted_;
};
// The curve of an identity, or none when it has gone.
PlotCurve* FindCurveById(const Plot& plot, uint64_t id);
// The identities of the plot's curves in draw order.
std::vector<uint64_t> DrawOrderIds(const Plot& plot);
// OK of the curve list: the listed curves that still exist move to the end
// of the draw order in listed order, then the deleted ones that still exist
// are removed. Answers whether the plot changed.
bool ApplyCurveList(Plot& plot, const CurveListState& state);

// Curve dialog: the radio button of a style (0 when none: outside 1..3).
int StyleRadio(uint16_t style);
bool StyleDisplayed(uint16_t style);
// The style after OK: bit 15 from the display check, the low bits from the
// checked radio button (0: none, keep them).
uint16_t StyleFromEntry(uint16_t style, bool displayed, int checkedRadio);

}  // namespace plotdlg
