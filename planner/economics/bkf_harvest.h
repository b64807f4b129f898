// Harvesting costs of one polygon, without Qt: the dialog frmHarvest as a
// model of its fields. Every field has a text; setting a text that differs
// from the current one runs that field's change step, as the form's text
// boxes do, so filling the form replays a user's entries and a value is
// stored as it is shown (costs with 2 decimals, the distance with 1).
//
// The caller makes one model per opening from the working record, the
// zone's cost tables, the harvested volume per hectare V (computeV) and the
// area, calls load(), then feeds user texts and option choices; the record
// (rec()) is the result the caller stores on Done. It never touches a file.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "bkf_workspace.h"

namespace bkf {
struct FieldBound;
}

namespace bkf {

// The volume harvested per hectare: column 6 of the curve at the current
// age + harvestYears, times HarvestPercent / 100; 0 for polygons without
// timber.
double computeV(const PolygonRec& poly, const CruiseRec& cruise, const YieldCurveRec& curve, int harvestYears);

// The option captions of the six frames.
const std::array<std::vector<std::string>, 6>& harvestOptionCaptions();

class HarvestCostModel {
public:
    // The text fields: txtDolM(0..9), txtDist, txtBasic, txtOther(0..1), txtDesc.
    enum Field {
        DolM0 = 0,
        DolM1,
        DolM2,
        DolM3,
        DolM4,
        DolM5,
        DolM6,
        DolM7,
        DolM8,
        DolM9,
        Dist,
        Basic,
        Other0,
        Other1,
        Desc,
        kFields
    };
    // The option frames, in the order of harvestOptionCaptions().
    enum Group { Log, Cut, Road, Haul, Reforest, Other };

    HarvestCostModel(const HarvCostRec& rec, const ReferenceTables& ref, int zone, double volumePerHa, double area);

    // The polygon holds a figure outside its bound beyond these costs (its
    // area, its cruise, a product: a file changed outside the program), so
    // the views hold it out of the totals: the form's totals, worked from
    // those figures, show blank, and heldOut() says why. Called before load().
    void holdOut(std::string why) { heldOut_ = std::move(why); }
    const std::string& heldOut() const { return heldOut_; }
    // Shows the record and replays the options: logging, cutting, road,
    // haul, other, reforestation, then the totals.
    void load();
    // An option button chosen (its Click).
    void choose(Group g, int k);
    // The user typed into a field (ignored while it is locked).
    void type(Field f, const std::string& text);

    const HarvCostRec& rec() const { return rec_; }
    const std::string& text(Field f) const { return text_[f]; }
    bool locked(Field f) const { return locked_[f]; }
    // Done's check of the fields the user can type into (the unlocked
    // ones): each must hold a number within its bound (bkf_bounds.h; an
    // empty field is refused, 0 is typed), so no cost, distance or amount is negative or
    // beyond what a woodlot holds. The record then holds the bounds a
    // project file is read with (bkf_recordbounds.h): a haul cost worked
    // out from the distance beyond a cost's bound marks the distance. The
    // description must hold only characters of Windows-1252. A
    // field in error keeps the reason (error()), shown in ErrorColour with
    // it as its tooltip; true when none is.
    bool validate();
    const std::string& error(Field f) const { return error_[f]; }
    int option(Group g) const;
    double volumePerHa() const { return v_; }  // the harvest volume (m3/ha) the per-m3 costs turn on

private:
    void setText(Field f, const std::string& s);
    void changed(Field f);
    void chooseTable(Group g, int k);
    void showDerived();
    // Works out the totals; they show blank while a field the user can
    // type into holds a text Done refuses (typedFieldsRead).
    void CalcHarvestTotals();
    // The bound of a field the user can type into (none for a locked one).
    const FieldBound* typedBound(Field f) const;
    bool typedFieldsRead() const;
    Money tableCost(Group g, int k) const;
    Money& costOf(Group g);

    HarvCostRec rec_;
    const ReferenceTables& ref_;
    std::size_t z_;
    double v_, area_;
    std::array<std::string, kFields> text_{};
    std::array<bool, kFields> locked_{};
    std::array<std::string, kFields> error_{};
    bool inTotals_ = false;
    std::string heldOut_;
};

}  // namespace bkf
