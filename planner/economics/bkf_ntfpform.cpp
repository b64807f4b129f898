#include "bkf_ntfpform.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "bkf_bounds.h"
#include "bkf_catalogue.h"
#include "bkf_format.h"
#include "bkf_helpers.h"

namespace bkf {

namespace {

constexpr NtpList kLevelLists[NtfpFormModel::kLists] = {NtpList::Price, NtpList::Units, NtpList::Cycle, NtpList::Cult,
                                                        NtpList::Harv,  NtpList::Tran,  NtpList::Proc,  NtpList::Other};

// Characters of a UTF-8 text (its bytes that start one).
std::size_t characterCount(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool isCost(NtpList l) { return static_cast<int>(l) >= static_cast<int>(NtpList::Cult); }

// A text as the form shows it, trimmed of blanks (TrimFixStr), from or to
// the records' single-byte text.
std::string shown(std::string_view cp1252) { return utf8FromCp1252(TrimFixStr(cp1252)); }
// A typed text into a field of the files: left as shown it keeps the
// stored bytes; else its Windows-1252 text. A text refused (a character
// Windows-1252 cannot hold, longer than the field) leaves the field as it
// was, for the form's check to refuse with the reason (typedTextProblem).
template <class Field> void storeTyped(Field& field, const std::string& utf8) { (void)storeTypedText(field, utf8); }

const std::array<Money, 3>& catalogueCost(const NTPProductRec& p, int c) {
    const std::array<Money, 3>* costs[5] = {&p.CultCost, &p.HarvCost, &p.TranCost, &p.ProcCost, &p.OtherCost};
    return *costs[c];
}
std::array<Money, 3>& catalogueCost(NTPProductRec& p, int c) {
    return const_cast<std::array<Money, 3>&>(catalogueCost(static_cast<const NTPProductRec&>(p), c));
}
const int16_t& cataloguePerUnit(const NTPProductRec& p, int c) {
    const int16_t* flags[5] = {&p.CultPerUnit, &p.HarvPerUnit, &p.TranPerUnit, &p.ProcPerUnit, &p.OtherPerUnit};
    return *flags[c];
}
int16_t& cataloguePerUnit(NTPProductRec& p, int c) {
    return const_cast<int16_t&>(cataloguePerUnit(static_cast<const NTPProductRec&>(p), c));
}

}  // namespace

NtfpFormModel::NtfpFormModel(Workspace& ws) : ws_(ws) {
    for (auto& f : fields_) f.locked = true;
    fields_[Area].text = "0.0";
    fields_[Area].locked = false;
    fields_[Area].entry = true;
    fields_[Cycle].visible = false;
    lists_[static_cast<std::size_t>(NtpList::Cycle)].visible = false;
    fields_[NetTotDol0].visible = false;
    fields_[NetDolHa0].visible = false;
}

const NTPProductRec* NtfpFormModel::product() const { return slotProduct(slot(shown_), ws_.NTPCatalogue); }

void NtfpFormModel::setText(Field f, const std::string& text) {
    if (fields_[f].text == text) return;
    fields_[f].text = text;
    changed(f);
}

void NtfpFormModel::showArea(float ha) {
    fields_[Area].text = formatNumber(static_cast<double>(ha), "0.0###");
    if (!fields_[Area].visible) return;
    cur().Area = ha;
    CalcSlotTotals();
}

void NtfpFormModel::changed(Field f) {
    if (f == Area) {
        // A slot without a product keeps its area (a new polygon's slots
        // start at the polygon's hectares) for the product chosen next.
        if (!fields_[Area].visible) return;
        cur().Area = SafeSng(fields_[Area].text, kProductAreaBound.rules);
        CalcSlotTotals();
    } else if (f == OtherDesc) {
        storeTyped(cur().OtherDesc, fields_[OtherDesc].text);
    } else if (f < Area) {
        showTotals();  // an amount is read when its box is left; a refused one blanks the totals at once
    }
}

void NtfpFormModel::load() {
    shown_ = 0;
    // A slot whose product the catalogue does not hold keeps its figures
    // as stored and counts nothing, as in the grid.
    for (int s = 0; s < 3; ++s) missing_[static_cast<std::size_t>(s)] = productMissing(slot(s), ws_.NTPCatalogue);
    FillProductList();
    if (missing_[0]) {
        ShowMissingProduct();
    } else {
        const int pos = product() ? slot(0).Product : 0;
        products_.pos = pos;
        chooseProductStep(pos);
    }
    for (int s = 0; s < 3; ++s) SetSlotCaption(s);
}

void NtfpFormModel::ShowMissingProduct() {
    // The slot stays as stored (its product, levels and amounts) until the
    // user chooses a product for it; it counts nothing meanwhile.
    products_.pos = -1;
    launch_ = {false, false};
    for (NtpList l : kLevelLists) {
        lists_[static_cast<std::size_t>(l)].visible = false;
        fields_[static_cast<std::size_t>(l)].visible = false;
    }
    for (Field f : {CostDolHa, CostTotDol, ValueDolHa, ValueTotDol, UnitDesc, Area, OtherDesc}) {
        fields_[f].visible = false;
        fields_[f].text.clear();
    }
    const int n = cur().Product;
    fields_[Info].text = missingProductText(n, n >= 1 && n <= ws_.NTPCount() ? productText(n) : "");
    CalcSlotTotals();
}

void NtfpFormModel::FillProductList() {
    const int remembered = products_.pos;
    products_.items.assign(1, {"{no product selected}", -1});
    // Two products of one name read apart (productLabel).
    for (int k = 1; k <= ws_.NTPCount(); ++k) products_.items.emplace_back(productText(k), k);
    products_.pos = remembered < static_cast<int>(products_.items.size()) ? remembered : -1;
    if (products_.pos >= 0) chooseProductStep(products_.pos);
}

void NtfpFormModel::chooseProduct(int pos) {
    if (pos < 0 || pos >= static_cast<int>(products_.items.size())) return;
    missing_[static_cast<std::size_t>(shown_)] = false;
    cur().ProductForeign = false;  // a product chosen here is the program's
    products_.pos = pos;
    chooseProductStep(pos);
}

void NtfpFormModel::chooseProductStep(int pos) {
    cur().Product = static_cast<int16_t>(pos < 0 ? 0 : pos);
    ShowProduct();
    const NTPProductRec* p = product();
    launch_[0] = p && !TrimFixStr(p->PdfFile).empty();
    launch_[1] = p && !TrimFixStr(p->WebPage).empty();
    SetSlotCaption(shown_);
    const bool has = p != nullptr;
    for (NtpList l : kLevelLists) {
        if (l == NtpList::Cycle) continue;  // the cycle row is never shown
        auto& list = lists_[static_cast<std::size_t>(l)];
        list.visible = has;
        fields_[static_cast<std::size_t>(l)].visible = has && list.pos > 0;
    }
    for (Field f : {CostDolHa, CostTotDol, ValueDolHa, ValueTotDol, UnitDesc, Area, OtherDesc})
        fields_[f].visible = has;
    if (!has) {
        setText(Info, "");
        setText(UnitDesc, "");
        setText(OtherDesc, "");
        setText(Area, "");
    } else {
        setText(Info, shown(p->Notes));
        setText(UnitDesc, utf8FromCp1252(p->Unit.trimmed()));
        setText(OtherDesc, utf8FromCp1252(cur().OtherDesc.trimmed()));
        showArea(cur().Area);
    }
    CalcSlotTotals();
}

void NtfpFormModel::ShowProduct() {
    const NTPProductRec* p = product();
    for (NtpList l : kLevelLists) {
        auto& list = lists_[static_cast<std::size_t>(l)];
        list.items = levelsOffered(p, l);
        const int level = slotLevel(cur(), l);
        list.pos = 0;  // a level the list does not offer selects the blank entry
        for (std::size_t i = 0; i < list.items.size(); ++i)
            if (list.items[i].second == level) list.pos = static_cast<int>(i);
        levelStep(l);
    }
    products_.pos = p ? cur().Product : 0;
}

std::string NtfpFormModel::productText(int number) const {
    return productLabel(number, ws_.NTPCatalogue.at(static_cast<std::size_t>(number - 1)), {&ws_.NTPCatalogue});
}

void NtfpFormModel::SetSlotCaption(int s) {
    const NTPProductRec* p = slotProduct(slot(s), ws_.NTPCatalogue);
    captions_[static_cast<std::size_t>(s)] = std::to_string(s + 1) +
                                             (p ? ") " + productText(slot(s).Product)
                                              : missing_[static_cast<std::size_t>(s)]
                                                  ? ") Missing product " + std::to_string(slot(s).Product)
                                                  : ") Please select a product");
}

void NtfpFormModel::chooseLevel(NtpList l, int pos) {
    auto& list = lists_[static_cast<std::size_t>(l)];
    if (pos < 0 || pos >= static_cast<int>(list.items.size())) return;
    list.pos = pos;
    levelStep(l);
}

void NtfpFormModel::levelStep(NtpList l) {
    const auto fi = static_cast<std::size_t>(l);
    FieldState& f = fields_[fi];
    const NTPProductRec* p = product();
    PolyNTPRec& s = cur();
    const int level = lists_[fi].data() < 0 ? 0 : lists_[fi].data();
    slotLevel(s, l) = static_cast<int16_t>(level);
    // A field that is not locked holds a typed amount: read it back.
    if (!f.locked) {
        switch (l) {
            case NtpList::Price: s.PriceCustom = SafeCur(f.text, kProductPriceBound.rules); break;
            case NtpList::Units: s.UnitsCustom = SafeCur(f.text, kProductUnitsBound.rules).asDouble(); break;
            case NtpList::Cycle: s.CycleCustom = SafeCur(f.text, kProductCycleBound.rules).asDouble(); break;
            default: costFields(s, l).custom = SafeCur(f.text, kProductCostBound.rules);
        }
    }
    if (l == NtpList::Other && !fields_[OtherDesc].locked) storeTyped(s.OtherDesc, fields_[OtherDesc].text);
    applyLevel(s, p, l, level);

    if (!isCost(l)) {
        const bool never = l == NtpList::Cycle;
        if (level <= 0) {
            f.locked = true;
            f.visible = false;
        } else if (level == 4) {
            f.locked = false;
            f.entry = true;
            f.visible = !never;
            // With the decimals the figure holds, so that reading the box
            // back (a Done with no change) keeps it.
            f.text = l == NtpList::Price   ? formatMoney(s.PriceCustom, kTypedPriceFormat)
                     : l == NtpList::Units ? formatNumber(s.UnitsCustom, kTypedUnitsFormat)
                                           : formatNumber(s.CycleCustom, "0.0###");
        } else {
            f.locked = true;
            f.entry = false;
            f.visible = !never;
            const auto k = static_cast<std::size_t>(level - 1);
            if (l == NtpList::Units)
                f.text = formatNumber(s.Units, kLevelUnitsFormat);
            else if (l == NtpList::Price)
                f.text = formatMoney(p ? p->Price[k] : Money(), kLevelPriceFormat);
            else if (p)
                f.text = formatNumber(p->Cycle[k], "0.0");
        }
    } else {
        const NtpCostFields c = costFields(s, l);
        if (l == NtpList::Other) {
            FieldState& d = fields_[OtherDesc];
            if (level <= 0) {
                d.visible = false;
            } else if (level >= 4) {
                d.visible = true;
                d.locked = false;
                d.entry = true;
                setText(OtherDesc, utf8FromCp1252(s.OtherDesc.trimmed()));
            } else {
                d.visible = true;
                d.locked = true;
                d.entry = false;
                if (p) setText(OtherDesc, utf8FromCp1252(p->OtherDesc.trimmed()));
            }
        }
        ShowCostField(c.cost, level, c.perUnit, static_cast<Field>(fi));
    }
    CalcSlotTotals();
}

void NtfpFormModel::ShowCostField(Money cost, int level, int perUnit, Field fi) {
    FieldState& f = fields_[fi];
    if (level <= 0) {
        f.visible = false;
        f.locked = true;
    } else if (level >= 4) {
        f.locked = false;
        f.entry = true;
        f.visible = true;
        f.text = formatMoney(cost, kTypedCostFormat);
    } else {
        f.locked = true;
        f.entry = false;
        f.visible = true;
        f.text = formatMoney(cost, kLevelCostFormat) + CostUnitSuffix(perUnit);
    }
}

std::string NtfpFormModel::CostUnitSuffix(int perUnit) const {
    if (perUnit == 0) return " / ha";
    const NTPProductRec* p = product();
    return " / " + (p ? utf8FromCp1252(p->Unit.trimmed()) : std::string());
}

void NtfpFormModel::CalcSlotTotals() {
    if (!missing_[static_cast<std::size_t>(shown_)]) calcSlotTotals(cur(), ws_.NTPCatalogue);
    sumSlotNets(ws_.CurPolyNTP);
    showTotals();
}

void NtfpFormModel::showTotals() {
    const PolyNTPRec& s = slot(shown_);
    const PolyNTPRec& first = slot(0);
    // While a typed text cannot be taken, no total is shown: counted as 0
    // it would give a figure that Done never stores.
    const bool read = typedFieldsRead();
    auto perHa = [read](Money m) { return read ? formatMoney(m, "$#,##0") + "/ha" : std::string(); };
    auto total = [read](Money m) { return read ? formatMoney(m, "$#,##0") : std::string(); };
    fields_[ValueDolHa].text = perHa(s.ValuePerHa);
    fields_[CostDolHa].text = perHa(s.CostPerHa);
    fields_[NetDolHa0].text = perHa(s.NetPerHa);
    fields_[ValueTotDol].text = total(s.ValueTotal);
    fields_[CostTotDol].text = total(s.CostTotal);
    fields_[NetTotDol0].text = total(s.NetTotal);
    fields_[NetDolHa3].text = perHa(first.SumNetPerHa);
    fields_[NetTotDol3].text = total(first.SumNetTotal);
    // Worked without a product the catalogue does not hold, the sum is no
    // figure of the polygon: it reads as the grid reads it.
    if (std::find(missing_.begin(), missing_.end(), true) != missing_.end())
        fields_[NetDolHa3].text = fields_[NetTotDol3].text = kProductMissingText;
}

void NtfpFormModel::switchSlot(int tab) {
    if (tab < 0 || tab > 2) return;
    StoreSlot();
    shown_ = tab;
    if (missing_[static_cast<std::size_t>(tab)]) {
        ShowMissingProduct();
        return;
    }
    ShowProduct();
    chooseProductStep(products_.pos);
}

void NtfpFormModel::type(Field f, const std::string& text) {
    if (fields_[f].locked || !fields_[f].visible) return;
    setText(f, text);
}

namespace {

// The bound of a field the user types into; none for the hidden cycle.
const FieldBound* boundOf(NtfpFormModel::Field f) {
    using F = NtfpFormModel;
    switch (f) {
        case F::Area: return &kProductAreaBound;
        case F::Dol: return &kProductPriceBound;
        case F::Unit: return &kProductUnitsBound;
        case F::Cult:
        case F::Harv:
        case F::Tran:
        case F::Proc:
        case F::Othe: return &kProductCostBound;
        default: return nullptr;
    }
}

}  // namespace

bool NtfpFormModel::typedFieldsRead() const {
    for (Field f : {Area, Dol, Unit, Cult, Harv, Tran, Proc, Othe}) {
        const FieldState& st = fields_[f];
        if (st.visible && !st.locked && !boundProblem(st.text, *boundOf(f)).empty()) return false;
    }
    return true;
}

void NtfpFormModel::lostFocus(Field f) {
    // A typed amount outside its bound stays as typed, for Done to mark:
    // read back, it would turn into $0.00 unseen.
    const FieldBound* bound = boundOf(f);
    if (f <= Area && !fields_[f].locked && bound && !boundedNumber(fields_[f].text, *bound)) return;
    if (f < Area)
        levelStep(static_cast<NtpList>(f));
    else if (f == Area)
        showArea(cur().Area);
}

void NtfpFormModel::areaDoubleClick() {
    const auto i = static_cast<std::size_t>(ws_.CurPolyIndex);
    if (i >= ws_.Polygons.size() || !fields_[Area].visible) return;
    showArea(ws_.Polygons[i].AreaHa);
}

void NtfpFormModel::StoreSlot() {
    if (missing_[static_cast<std::size_t>(shown_)]) return;  // kept as stored
    // An amount typed and confirmed with Enter has not left its field:
    // apply it first, so that the costs and totals stored include it.
    for (NtpList l : kLevelLists)
        if (!fields_[static_cast<std::size_t>(l)].locked) levelStep(l);
    PolyNTPRec& s = cur();
    s.Product = static_cast<int16_t>(products_.pos < 0 ? 0 : products_.pos);
    if (s.PriceLevel > 3) s.PriceCustom = SafeCur(fields_[Dol].text, kProductPriceBound.rules);
    if (s.UnitsLevel > 3) s.UnitsCustom = SafeCur(fields_[Unit].text, kProductUnitsBound.rules).asDouble();
    if (s.CycleLevel > 3) s.CycleCustom = SafeCur(fields_[Cycle].text, kProductCycleBound.rules).asDouble();
    for (NtpList l : {NtpList::Cult, NtpList::Harv, NtpList::Tran, NtpList::Proc, NtpList::Other}) {
        NtpCostFields c = costFields(s, l);
        if (c.level > 3) c.custom = SafeCur(fields_[static_cast<std::size_t>(l)].text, kProductCostBound.rules);
    }
    if (s.OtherLevel > 3) storeTyped(s.OtherDesc, fields_[OtherDesc].text);
    for (int f = Dol; f <= Othe; ++f) fields_[static_cast<std::size_t>(f)].locked = true;
    // The description is a typed entry as well: locked with the amounts,
    // so that the next slot does not take this slot's text.
    fields_[OtherDesc].locked = true;
}

bool NtfpFormModel::validate() {
    bool ok = true;
    for (auto& f : fields_) f.error.clear();
    if (products_.pos <= 0) return true;  // no product: nothing is typed
    const NTPProductRec* prod = product();
    PolyNTPRec& slot = cur();
    // The figure a catalogue level stands for (levels 1..3), if any.
    auto levelFigure = [&](Field f) -> std::optional<double> {
        if (!prod) return std::nullopt;
        const int level = slotLevel(slot, static_cast<NtpList>(f));
        if (level < 1 || level > 3) return std::nullopt;
        const auto i = static_cast<std::size_t>(level - 1);
        if (f == Dol) return prod->Price[i].asDouble();
        if (f == Unit) return prod->UnitsPerHa[i];
        return catalogueCost(*prod, static_cast<int>(f) - Cult)[i].asDouble();
    };
    // A description with a character the file's Windows-1252 cannot hold.
    if (FieldState& d = fields_[OtherDesc]; d.visible && !d.locked) d.error = typedTextProblem(cur().OtherDesc, d.text);
    if (!fields_[OtherDesc].error.empty()) ok = false;
    for (Field f : {Area, Dol, Unit, Cult, Harv, Tran, Proc, Othe}) {
        FieldState& st = fields_[f];
        const FieldBound& bound = *boundOf(f);
        if (!st.visible) continue;
        if (!st.locked) {
            st.error = boundProblem(st.text, bound);
        } else if (const auto v = levelFigure(f); v && !(*v >= bound.low && *v <= bound.high)) {
            // A level taken from the catalogue is held to the same bound as
            // a typed amount: a catalogue from a file or an older editor may
            // hold anything.
            st.error = boundMessage(bound) + " (the catalogue's figure: edit the product)";
        }
        if (!st.error.empty()) ok = false;
    }
    return ok;
}

std::string missingProductText(int product, const std::string& program) {
    const std::string n = std::to_string(product);
    if (!program.empty())
        return "Product " + n + " of this slot, as the project file holds it, is not the program's product " + n +
               " (\"" + program + "\"): it counts nothing until a product is chosen.";
    return "Product " + n +
           " of this slot is not in the program's catalogue: it counts nothing until a product is chosen.";
}

void NtfpFormModel::done() {
    StoreSlot();
    const int p = ws_.CurPolyIndex;
    if (p < 0 || 3 * static_cast<std::size_t>(p) + 2 >= ws_.PolyNTP.size()) return;
    for (int s = 0; s < 3; ++s) ws_.ntpSlot(p, s) = slot(s);
}

int NtfpFormModel::selectedProductData() const {
    if (products_.pos < 0 || products_.pos >= static_cast<int>(products_.items.size())) return 0;
    return products_.items[static_cast<std::size_t>(products_.pos)].second;
}

NtfpFormModel::Launch NtfpFormModel::launch(int index, const std::string& docFolder) const {
    const int k = selectedProductData();
    if (k < 1 || k > ws_.NTPCount()) return {};
    const NTPProductRec& p = ws_.NTPCatalogue[static_cast<std::size_t>(k - 1)];
    if (index == 1) {
        const std::string address = TrimFixStr(p.WebPage);
        if (address.empty()) return {};
        if (!isWebAddress(address))
            return {Launch::Message, "Only http and https addresses can be opened: " + utf8FromCp1252(address)};
        return {Launch::OpenUrl, utf8FromCp1252(address)};
    }
    const std::string name = TrimFixStr(p.PdfFile);
    if (name.empty()) return {};
    const std::string path = docFolder + utf8FromCp1252(name);
    std::error_code ec;
    if (!isPlainPdfName(name) || !std::filesystem::is_regular_file(path, ec))
        return {Launch::Message, "File not found: " + path};
    return {Launch::OpenFile, path};
}

// ------------------------------------------------------------------ frmAddNF

ProductFormTexts initialProductTexts() {
    ProductFormTexts t;
    t.web = "http://";
    for (auto* row : {&t.volHa, &t.cycle, &t.dol}) row->fill("0");
    for (auto& c : t.cost) c.fill("0");
    return t;
}

ProductFormTexts ProductToForm(const NTPProductRec& r) {
    ProductFormTexts t;
    t.web = utf8FromCp1252(r.WebPage);
    t.pdf = utf8FromCp1252(r.PdfFile);
    t.name = utf8FromCp1252(r.Name);
    t.notes = utf8FromCp1252(r.Notes);
    t.unit = utf8FromCp1252(r.Unit.trimmed());
    t.otherDesc = utf8FromCp1252(r.OtherDesc.trimmed());
    for (std::size_t i = 0; i < 3; ++i) {
        // Each figure with the decimals it holds (up to money's 4), so that
        // a Done with no change stores what was stored.
        t.volHa[i] = formatNumber(r.UnitsPerHa[i], "0.####");
        t.cycle[i] = formatNumber(r.Cycle[i], "0.0###");
        t.dol[i] = formatMoney(r.Price[i], "0.00##");
        for (int c = 0; c < 5; ++c)
            t.cost[static_cast<std::size_t>(c)][i] = formatMoney(catalogueCost(r, c)[i], "0.00##");
    }
    for (int c = 0; c < 5; ++c) t.perUnit[static_cast<std::size_t>(c)] = cataloguePerUnit(r, c) == 1 ? 1 : 0;
    return t;
}

bool ProductFormErrors::any() const {
    auto some = [](const auto& row) {
        return std::any_of(row.begin(), row.end(), [](const std::string& e) { return !e.empty(); });
    };
    const std::array<std::string, 6> texts = {name, unit, notes, web, pdf, otherDesc};
    return some(texts) || some(volHa) || some(cycle) || some(dol) ||
           std::any_of(cost.begin(), cost.end(), [&](const auto& row) { return some(row); });
}

std::string ProductFormErrors::message() const {
    std::string text = kMsgFixErrors;
    auto add = [&](const std::string& box, const std::string& why) {
        if (!why.empty()) text += "\n\n" + box + ": " + why;
    };
    add("Name", name);
    add("Unit", unit);
    add("Notes", notes);
    static const char* const kLevelHeads[3] = {"Low", "Medium", "High"};
    static const char* const kCostFrames[5] = {"Cultivation", "Harvesting", "Transportation", "Processing", "Other"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string level = kLevelHeads[i];
        add(level + " density (units / ha)", volHa[i]);
        add(level + " cycle (years)", cycle[i]);
        add(level + " value ($ / units)", dol[i]);
    }
    for (std::size_t c = 0; c < 5; ++c)
        for (std::size_t i = 0; i < 3; ++i) add(std::string(kCostFrames[c]) + " cost, " + kLevelHeads[i], cost[c][i]);
    add("Other cost's description", otherDesc);
    add("Web Page", web);
    add("PDF", pdf);
    return text;
}

ProductFormErrors checkProductTexts(const ProductFormTexts& t, const NTPProductRec& r) {
    ProductFormErrors e;
    e.name = typedTextProblem(r.Name, t.name);
    e.unit = typedTextProblem(r.Unit, t.unit);
    e.notes = typedTextProblem(r.Notes, t.notes, TextLines::Many);
    // The catalogue keeps a line break as CR LF: it takes two of the field's
    // characters, which the message says where the notes hold one.
    if (const std::size_t n = characterCount(t.notes); e.notes.empty() && n > kNotesMax)
        e.notes = "The notes hold at most " + std::to_string(kNotesMax) + " characters" +
                  (t.notes.find('\n') != std::string::npos ? ", a line break counting as 2" : "") + "; these have " +
                  std::to_string(n) + ": shorten them.";
    e.web = typedTextProblem(r.WebPage, t.web);
    e.pdf = typedTextProblem(r.PdfFile, t.pdf);
    e.otherDesc = typedTextProblem(r.OtherDesc, t.otherDesc);
    // A level's price, density and costs with no more decimals than a
    // product slot shows and values them with.
    for (std::size_t i = 0; i < 3; ++i) {
        e.volHa[i] = boundProblem(t.volHa[i], kCatalogueUnitsBound);
        e.cycle[i] = boundProblem(t.cycle[i], kProductCycleBound);
        e.dol[i] = boundProblem(t.dol[i], kCataloguePriceBound);
        for (std::size_t c = 0; c < 5; ++c) e.cost[c][i] = boundProblem(t.cost[c][i], kCatalogueCostBound);
    }
    return e;
}

void FormToProduct(const ProductFormTexts& t, NTPProductRec& r) {
    storeTyped(r.WebPage, t.web);
    storeTyped(r.PdfFile, t.pdf);
    storeTyped(r.Name, t.name);
    (void)storeTypedText(r.Notes, t.notes, TextLines::Many);
    storeTyped(r.Unit, t.unit);
    storeTyped(r.OtherDesc, t.otherDesc);
    for (std::size_t i = 0; i < 3; ++i) {
        r.UnitsPerHa[i] = SafeCur(t.volHa[i], kCatalogueUnitsBound.rules).asDouble();
        r.Cycle[i] = SafeCur(t.cycle[i], kProductCycleBound.rules).asDouble();
        r.Price[i] = SafeCur(t.dol[i], kCataloguePriceBound.rules);
        for (int c = 0; c < 5; ++c)
            catalogueCost(r, c)[i] = SafeCur(t.cost[static_cast<std::size_t>(c)][i], kCatalogueCostBound.rules);
    }
    for (int c = 0; c < 5; ++c) cataloguePerUnit(r, c) = t.perUnit[static_cast<std::size_t>(c)] == 1 ? 1 : 0;
}

int storeProduct(Workspace& ws, int editIndex, const NTPProductRec& rec) {
    if (editIndex == -1) {
        if (ws.NTPCatalogue.size() >= 32767) return 0;
        ws.NTPCatalogue.push_back(rec);
        return ws.NTPCount();
    }
    if (editIndex < 1 || editIndex > ws.NTPCount()) return 0;
    ws.NTPCatalogue[static_cast<std::size_t>(editIndex - 1)] = rec;
    return editIndex;
}

}  // namespace bkf
