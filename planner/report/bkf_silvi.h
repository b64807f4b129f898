// The silviculture investment analysis of the planner (form frmSilvi)
// without Qt: a base case and an alternative with treatments, compared by
// revenue, net present value and percent gain. SilviModel keeps every text,
// colour, lock and visibility of the form in a SilviView and runs the
// form's steps in their order when an event arrives; the Qt form shows the
// view and forwards events, the printed page reads the same view.
//
// The caller owns the workspace and keeps it alive while the model lives;
// load() runs first (it builds the polygon lists and shows SilviInfo).
// Every edit is written to ws.SilviInfo at once. The model never opens a
// window and never writes a polygon's own records (a polygon is valued on
// a copy of its harvesting costs). Every division and money conversion is
// checked: a figure that cannot be worked out (a division by zero, a value
// beyond the range of money) is not left at its earlier value: it is
// stored as 0 and shown as "n/a", and so is every figure worked from it.
//
// Typed entries are held to bounds (bkf_bounds.h): a text that is no
// number, or one outside its bound, stays as typed in its box, marked in
// Error with the reason as its tip, and nothing is stored or worked out
// from it until it is mended: the figures the form works out show blank
// meanwhile, and the form's Done waits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

// Money from a double, or nothing when the value is not finite or lies
// outside the range of money (the failing assignment of the analysis).
std::optional<Money> tryMoney(double amount);
// Money times money rounded to 1/10,000, halves to even (128-bit
// intermediate); nothing on overflow.
std::optional<Money> moneyProduct(Money a, Money b);

// Colours of the form's boxes: the form's own background, white entry
// colour, yellow error colour.
enum class SilviColour { Form, Entry, Error };

struct SilviBox {
    std::string text;
    std::string tip;  // why the typed text is refused ("" when it is not); shown in Error
    SilviColour colour = SilviColour::Form;
    bool locked = true;
    bool tabStop = false;
    bool enabled = true;
    bool visible = true;
};

struct SilviListItem {
    std::string text;  // UTF-8
    int data = 0;      // -1 "Custom", else the polygon number
};

constexpr int kSilviRows = 18;       // result rows 0..17
constexpr int kSilviTreatments = 9;  // treatment rows 0..8 (row 9: totals)

struct SilviView {
    std::array<std::vector<SilviListItem>, 2> yieldItems;  // cmbYield(0..1)
    std::array<int, 2> yieldSel{-1, -1};                   // selected list index, -1 none
    // Why case c does not follow the figures of the polygon it names ("" when
    // it does): the polygon is held out of the totals until its figures are
    // mended, or the list no longer offers it. Shown on cmbYield(c).
    std::array<std::string, 2> yieldTip;
    std::array<int, 2> rateSel{-1, -1};                // cmbIntRate(0..1), 0..100
    std::string harv;                                  // txtHarv
    std::string harvTip;                               // why txtHarv's text is refused
    std::array<SilviBox, kSilviRows> nat, man;         // txtNat, txtMan
    std::array<std::string, 6> increase;               // lblIncrease(0..5)
    std::array<bool, kSilviTreatments> costChecked{};  // chkCost(i)
    std::array<bool, kSilviTreatments> costEnabled{};  // chkCost(i) enabled
    std::array<SilviBox, kSilviTreatments + 1> whenM, interest, si, vol, val;
    bool advanced = false;  // chkAdvanced

    std::string yieldText(int c) const;  // the chosen item's text ("" when none)
    std::string rateText(int k) const;   // "0.0".."10.0" ("" when none)
};

// Captions of the form (the printed page uses them too).
extern const std::array<const char*, 4> kSilviStepTitles;                        // lblTitle(0..3)
extern const std::array<const char*, kSilviRows> kSilviRowCaptions;              // lbl(1..18)
extern const std::array<const char*, kSilviRows> kSilviRowUnits;                 // lblUnit(1..18)
extern const std::array<const char*, kSilviTreatments> kSilviTreatmentCaptions;  // chkCost(i)
extern const std::array<const char*, 7> kSilviColumnHeadings;                    // lbl2(0..6)

class SilviModel {
public:
    explicit SilviModel(Workspace& ws);

    const SilviView& view() const { return v_; }
    bool ready() const { return ready_; }

    // Load of the form: the lists from the polygons present now, then
    // ShowSilviInfo, in which each case naming a polygon follows the
    // polygon's current figures (its area, its increment and its valuation
    // at the case's years; the years, delay and age typed for the case
    // stay), or says why it cannot. Run again when the polygons or
    // SilviInfo changed behind the form.
    void load();

    // Events of the form. List indexes are those of the view's lists.
    void chooseYield(int c, int listIndex);  // Click of cmbYield(c)
    void chooseRate(int k, int listIndex);   // Click of cmbIntRate(k)
    void clickCost(int i, bool checked);     // Click of chkCost(i)
    void clickAdvanced(bool checked);        // Click of chkAdvanced
    // LostFocus of txtNat(r) (c = 0) or txtMan(r) (c = 1) holding text.
    void caseLostFocus(int c, int r, const std::string& text);
    // LostFocus of a treatment box holding text.
    enum class TreatmentField { Year, Cost, MAIGain, ValueGain };
    void treatmentLostFocus(TreatmentField f, int i, const std::string& text);
    void harvLostFocus(const std::string& text);  // LostFocus of txtHarv
    // Whether a box holds a refused entry (its tip says why): Done then
    // refuses to close the form, as the other forms do.
    bool entryRefused() const;

    // The steps, public for the tests that follow them one by one.
    void ShowSilviInfo();
    void SetCaseCustom(int c, bool custom);
    void UpdateCaseYield(int c);
    void RefreshTreatment(int i);  // algorithm 5
    void CalcCompound(int i);
    void CalcInvestment();
    void CalcNPV();  // from the stand values and harvesting costs as stored

private:
    SilviRec& s() { return ws_.SilviInfo; }
    bool polygonExists(int p) const;
    // Values case c's polygon at the case's harvest age into SilviValues(c).
    void valueCase(int c);
    // Case c takes the figures of the polygon it names as a choice of it
    // does: its area, delay, culmination age, increment and valuation.
    void takePolygon(int c);
    // Case c takes the current figures of the polygon it names, or says why
    // it cannot (yieldTip).
    void followPolygon(int c);
    // Why polygon p's figures cannot be taken ("" when they can): it holds
    // a figure outside its bound, and the views hold it out until mended.
    std::string heldOutReason(int p) const;
    void fillLists();
    void selectYield(int c);
    void setCheck(int i, bool on);
    // CalcNPV from the figures CalcInvestment worked out (none: "n/a").
    void CalcNPV(const std::array<std::optional<Money>, 2>& standValue,
                 const std::array<std::optional<Money>, 2>& harvestingCost);
    // While a box holds a refused entry, the figures worked out from the
    // entries show blank (as the other forms' live figures do), never
    // those of the record before the entry.
    void blankFiguresWhileRefused();

    Workspace& ws_;
    SilviView v_;
    bool ready_ = false;
    // Whether CompoundCost(i) could be worked out.
    std::array<bool, kSilviTreatments> compoundKnown_{};
    // Whether case c names a polygon held out of the totals: its results
    // show blank, as the grid's figures of that polygon do.
    std::array<bool, 2> caseHeldOut_{};
    // Whether case c was chosen while its polygon was held out: mended, the
    // polygon's figures are taken as a choice takes them.
    std::array<bool, 2> takeWhenMended_{};
};

}  // namespace bkf
