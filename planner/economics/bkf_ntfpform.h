// The non-timber products form (frmNTFP) and the catalogue editor
// (frmAddNF) as models without Qt.
//
// NtfpFormModel holds every field, list and caption of frmNTFP for the
// three product slots of the current polygon (the working copy CurPolyNTP
// of the workspace). Its steps are the form's handlers in the form's order:
// a text field runs its change step only when its text really changes, a
// level list's step runs whenever the program or the user selects an entry,
// and an amount field's lock state says whether it holds a typed amount
// (unlocked fields are read back by the list steps and by StoreSlot).
//
// The caller makes one model per opening, calls load(), then passes on the
// user's choices, typing and focus changes; done() stores the three slots
// into PolyNTP of CurPolyIndex. Cancel is simply not calling done(). The
// model reads the workspace's catalogue (NTPCatalogue; storeProduct
// extends it); it never writes a file and looks at the file system only to
// see whether a product's document exists (launch). A slot whose product
// the catalogue does not hold (a project made with another catalogue) is
// shown as missing, counts nothing and is stored as it was until the user
// chooses a product for it.
//
// Texts of the model are UTF-8; records hold Windows-1252.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "bkf_ntfp.h"

namespace bkf {

class NtfpFormModel {
public:
    // The text fields. The first eight are the amount fields beside the
    // level lists, in NtpList order (txtDol, txtUnit, txtCycle, txtCult,
    // txtHarv, txtTran, txtProc, txtOthe).
    enum Field {
        Dol,
        Unit,
        Cycle,
        Cult,
        Harv,
        Tran,
        Proc,
        Othe,
        Area,
        UnitDesc,
        OtherDesc,
        Info,
        ValueTotDol,
        ValueDolHa,
        CostTotDol,
        CostDolHa,
        NetTotDol0,
        NetDolHa0,
        NetTotDol3,
        NetDolHa3,
        kFields
    };
    struct FieldState {
        std::string text;
        bool locked = true;
        bool visible = true;
        bool entry = false;  // drawn in EntryColour (else FormColour)
        std::string error;   // why the field is in error (ErrorColour, the tooltip); "" when it is not
    };
    struct ListState {
        std::vector<std::pair<std::string, int>> items;  // text, item data
        int pos = -1;
        bool visible = true;
        int data() const {
            return pos >= 0 && pos < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(pos)].second : 0;
        }
    };
    static constexpr int kLists = 8;

    explicit NtfpFormModel(Workspace& ws);

    // Load: slot 0 shown, the product list filled, slot 0's product chosen,
    // the three tab captions.
    void load();
    // Click of cmbNFType (a user's choice of list position).
    void chooseProduct(int pos);
    // Click of tsNTP: tab 0..2.
    void switchSlot(int tab);
    // Click of a level list (position in its items).
    void chooseLevel(NtpList list, int pos);
    // The user typed into a field (its change step runs; locked fields ignore it).
    void type(Field f, const std::string& text);
    // LostFocus: an amount field runs its list's step; the area is reformatted.
    void lostFocus(Field f);
    // DblClick of txtArea: the polygon's hectares.
    void areaDoubleClick();
    // StoreSlot of the shown slot. Typed amounts still in their fields are
    // applied first (the Enter key reaches Done without a focus change).
    void StoreSlot();
    // Done: StoreSlot, then the three slots into PolyNTP of CurPolyIndex.
    void done();
    // The check of Done and of a switch to another slot: the shown slot's
    // area and the amounts the user types (the unlocked fields) must hold a
    // number within their bounds (bkf_bounds.h; an empty field is refused),
    // and a level taken from the catalogue must stand for a figure within
    // the same bound, so no area, price, yield or cost is negative or
    // beyond what a woodlot holds. A field in error keeps the reason in its
    // error; true when none is. The caller then neither stores nor switches.
    bool validate();

    // The catalogue entry of the selected product (item data), 0 without
    // a selection, -1 for "{no product selected}".
    int selectedProductData() const;
    // Refills the product list after a catalogue edit and selects the
    // remembered position again (which chooses that product once more).
    void FillProductList();

    // What cmdLaunch(index) does: 0 the product's document in docFolder,
    // 1 its web page.
    struct Launch {
        enum Kind { None, OpenFile, OpenUrl, Message } kind = None;
        std::string target;  // the path, the address or the message (UTF-8)
    };
    Launch launch(int index, const std::string& docFolder) const;

    const FieldState& field(Field f) const { return fields_[f]; }
    const ListState& list(NtpList l) const { return lists_[static_cast<std::size_t>(l)]; }
    const ListState& products() const { return products_; }
    const std::string& tabCaption(int s) const { return captions_[static_cast<std::size_t>(s)]; }
    bool launchEnabled(int index) const { return launch_[static_cast<std::size_t>(index)]; }
    int shownSlot() const { return shown_; }
    const PolyNTPRec& slot(int s) const { return ws_.CurPolyNTP[static_cast<std::size_t>(s)]; }

private:
    PolyNTPRec& cur() { return ws_.CurPolyNTP[static_cast<std::size_t>(shown_)]; }
    const NTPProductRec* product() const;
    void setText(Field f, const std::string& text);
    // Shows an area the program writes (the slot's, the polygon's) to at most
    // 4 decimals and sets the slot's area to it exactly: the text is not read
    // back, so the figure is the one shown rounded, never changed by it.
    void showArea(float ha);
    void changed(Field f);
    void chooseProductStep(int pos);
    void ShowProduct();
    // A slot whose product the catalogue does not hold (a project made
    // with another catalogue): shown as missing, kept as stored.
    void ShowMissingProduct();
    void SetSlotCaption(int s);
    // Catalogue product `number` as the list and the captions name it.
    std::string productText(int number) const;
    void levelStep(NtpList l);
    void ShowCostField(Money cost, int level, int perUnit, Field f);
    std::string CostUnitSuffix(int perUnit) const;
    void CalcSlotTotals();
    // The totals, blank while a box the user types into holds a text Done
    // refuses (typedFieldsRead).
    void showTotals();
    bool typedFieldsRead() const;

    Workspace& ws_;
    int shown_ = 0;
    std::array<FieldState, kFields> fields_{};
    std::array<ListState, kLists> lists_{};
    ListState products_;
    std::array<std::string, 3> captions_{};
    std::array<bool, 2> launch_{};
    std::array<bool, 3> missing_{};  // the slot's product is missing from the catalogue
};

// The note of a slot whose product the catalogue does not hold; `program`
// names the program's product at that number when the slot's product (as
// its project file holds it) is another one.
std::string missingProductText(int product, const std::string& program = "");

// The fields of frmAddNF as texts (UTF-8). Costs are indexed in the order
// cultivation, harvesting, transportation, processing, other; levels 0..2.
struct ProductFormTexts {
    std::string name, unit, notes, web, pdf, otherDesc;
    std::array<std::string, 3> volHa, cycle, dol;
    std::array<std::array<std::string, 3>, 5> cost;
    std::array<int, 5> perUnit{};  // the chosen option: 0 "$ / ha", 1 "$ / Unit"
};
constexpr std::size_t kNotesMax = 512;
// The texts of a freshly opened frmAddNF: amounts "0", options "$ / ha",
// the web page field holding the scheme prefix.
ProductFormTexts initialProductTexts();
// ProductToForm: densities "0", cycles "0.0", money "0.00".
ProductFormTexts ProductToForm(const NTPProductRec& rec);
// Why each amount of frmAddNF is refused ("" where it is taken): the
// density and price of a level and its costs are held to the product
// form's bounds (bkf_bounds.h), the cycle to its own; 0 leaves a level out.
struct ProductFormErrors {
    // The texts: a character the files' Windows-1252 cannot hold, or more
    // characters than the field holds.
    std::string name, unit, notes, web, pdf, otherDesc;
    std::array<std::string, 3> volHa, cycle, dol;
    std::array<std::array<std::string, 3>, 5> cost;
    bool any() const;
    // The message box of a refused Update: kMsgFixErrors, then, each after
    // an empty line, every reason with the box it marks, as the form labels
    // it ("Medium value ($ / units): The price must lie between ...").
    std::string message() const;
};
// The texts are checked against the fields of `rec`, the entry they go
// into (a new one when none is given): a text left as its field shows it
// keeps the stored bytes.
ProductFormErrors checkProductTexts(const ProductFormTexts& texts, const NTPProductRec& rec = {});
// FormToProduct: texts trimmed, in Windows-1252 (a text left as shown keeps
// the stored bytes), Unit and OtherDesc padded to 16 and 64 characters (a
// text checkProductTexts refuses leaves its field as it was), numbers read as their bounds read them (money exact from
// its digits, the others through a double). The reserved
// fields keep what rec holds.
void FormToProduct(const ProductFormTexts& texts, NTPProductRec& rec);
// Update of frmAddNF: editIndex -1 appends the entry (returns its index
// 1..NTPCount), k > 0 replaces entry k. 0 when nothing was stored (an index
// outside the catalogue, or a full catalogue).
int storeProduct(Workspace& ws, int editIndex, const NTPProductRec& rec);

}  // namespace bkf
