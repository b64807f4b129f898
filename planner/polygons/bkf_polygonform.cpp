#include "bkf_polygonform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "bkf_bounds.h"
#include "bkf_format.h"
#include "bkf_grovarun.h"
#include "bkf_helpers.h"
#include "bkf_morvrun.h"
#include "bkf_recordbounds.h"
#include "bkf_valuation.h"
#include "units.h"
#include "akcase.h"

namespace bkf {

const std::array<const char*, 11> kAgeClassItems = {"",
                                                    "1-20 (Age Class 1)",
                                                    "21-40 (Age Class 2)",
                                                    "41-60 (Age Class 3)",
                                                    "61-80 (Age Class 4)",
                                                    "81-100 (Age Class 5)",
                                                    "101-120 (Age Class 6)",
                                                    "121-140 (Age Class 7)",
                                                    "141-250 (Age Class 8)",
                                                    "250+ (Age Class 9)",
                                                    "Custom Age ->"};
const std::array<int16_t, 11> kAgeClassValues = {0, 10, 30, 50, 70, 90, 110, 130, 180, 260, -1};
const std::array<const char*, 6> kSiteClassItems = {"", "GOOD", "MEDIUM", "POOR", "LOW", "Custom Site Index ->"};
const std::array<const char*, 3> kStockingItems = {"", "Stocked (0 or 1)", "Residual (R)"};
const std::array<const char*, 3> kRegenItems = {"", "Natural", "Planted"};
const std::array<const char*, 2> kAreaUnits = {"ha", "acre"};

namespace {

template <std::size_t N> ListCtl listOf(const std::array<const char*, N>& items) {
    ListCtl l;
    for (const char* s : items) {
        l.items.push_back(s);
        l.data.push_back(0);
    }
    return l;
}

int clampIndex(int i, const ListCtl& l) { return std::clamp(i, 0, static_cast<int>(l.items.size()) - 1); }

std::string upper(const std::string& s) { return appkit::AsciiUpper(s); }

// A number as VB's CStr writes it for the values the form shows.
std::string numText(double v) { return formatNumber(v, "0.#####"); }

// The box's number, read as Done reads it (0 for a text the reader
// refuses, which Done marks).
double boxNumber(const std::string& text, EntryRules rules) { return typedNumber(text, rules).value_or(0.0); }

// A cruised volume, as Done stores it: the digits as written (up to 4
// decimals; a text with more is refused and counts 0).
double cruisedVolume(const std::string& text) {
    if (!entryProblem(text, kCruisedVolumeBound).empty()) return 0.0;
    return SafeCur(text, kCruisedVolumeBound.rules).asDouble();
}

// A figure held as a double as a box shows it: the fewest decimals, at
// least minDecimals, that the reader of typed numbers gives back as the
// same double ("12.123456", "5.00"), so that the text stands for the
// figure exactly.
std::string heldText(double v, int minDecimals) {
    std::string t;
    for (int d = minDecimals; d <= 17; ++d) {
        t = formatNumber(v, d == 0 ? std::string("0") : "0." + std::string(static_cast<std::size_t>(d), '0'));
        if (typedNumber(t, EntryRules::Plain) == v) break;
    }
    return t;
}

// A cruised volume or their total as the form shows them: with the
// decimals they are held with, so that a Done with no change keeps them.
std::string volumeText(double v) { return formatNumber(v, "0.####"); }

// The species percents, areas, ages, site indexes and the increment are
// plain numbers; the densities are numbers of trees (amounts).
constexpr EntryRules kPlain = EntryRules::Plain;
constexpr EntryRules kTrees = EntryRules::Amounts;

// How the boxes checked by their own messages are read: the densities, the
// crown closure and the managed site index hold whole numbers, as the
// input lines carry them (bgrova's line takes the site index in whole
// metres).
constexpr FieldBound kDensityEntry{0, 32767, "The density", "stems/ha", kTrees, kWhole};
constexpr FieldBound kCrownClosureEntry{0, 100, "The crown closure", "%", kPlain, kWhole};
constexpr FieldBound kSiteIndexEntry{0, 100, "The site index", "m", kPlain, kWhole};
// The unmanaged stand's site index and VAF as the MORV line carries them:
// one decimal, above 0 and up to the model's 70 m; two decimals, above 0
// and below 10.
constexpr FieldBound kMorvSiteIndexEntry{0, 70, "The site index", "m", kPlain, 1, BoundEnds::High};
constexpr FieldBound kVafEntry{0, 10, "The VAF", "", kPlain, 2, BoundEnds::Neither};
// The adjustment factors bgrova takes as percents below 100, whole as the
// line carries them; the boxes show the record's and take no typing.
constexpr FieldBound kOaf1Entry{0, 99, "The OAF 1", "%", kPlain, kWhole};
constexpr FieldBound kOaf2Entry{0, 99, "The OAF 2", "%", kPlain, kWhole};

// A kept figure whose run would carry another: "This polygon's VAF 0.006
// would run as 0.01: the MORV run takes at most 2 decimals. Type the VAF
// to run."
std::string carriedProblem(const std::string& held, const std::string& carried, const FieldBound& bound,
                           PolygonFormModel::ModelLine line) {
    std::string what = bound.what;
    if (what.rfind("The ", 0) == 0) what = what.substr(4);
    const std::string takes = bound.decimals == kWhole ? "whole numbers"
                              : bound.decimals == 1    ? "at most one decimal"
                                                       : "at most " + std::to_string(bound.decimals) + " decimals";
    return "This polygon's " + what + " " + held + " would run as " + carried + ": the " +
           (line == PolygonFormModel::ModelLine::Morv ? "MORV" : "GROVA") + " run takes " + takes + ". Type the " +
           what + " to run.";
}

int16_t to16(double v) {
    const double r = roundHalfEven(v);
    if (!(r >= -32768.0 && r <= 32767.0)) return 0;  // out of range reads as 0, as the safe conversions do
    return static_cast<int16_t>(r);
}

bool isNumber(const std::string& text) { return typedNumber(text, kPlain).has_value(); }

// The increment box holds a typed figure (an estimate shows in brackets).
bool typedIncrement(const std::string& text) {
    const std::string t = TrimFixStr(text);
    return !t.empty() && t[0] != '[';
}

// A species code box in a message: "The species code box of row 2" (the
// rows of a panel counted from 1).
std::string codeBoxName(int row) {
    const int first = row < 6 ? 0 : row < 11 ? 6 : 11;
    return "The species code box of row " + std::to_string(row - first + 1);
}

// A box found right says what it keeps that cannot be typed, if anything.
void markOk(TextCtl& c) {
    c.colour = FieldColour::Entry;
    c.tip = c.edited ? std::string() : c.note;
}
void markOk(ListCtl& c) {
    c.colour = FieldColour::Entry;
    c.tip.clear();
}

// The bound of the area box in the unit the area is typed in: acres up
// to the whole acres within the bound in hectares, which the message names.
FieldBound areaBoundIn(bool acres) {
    return {0, acres ? std::floor(kAreaBound.high / units::kAcresToHa) : kAreaBound.high, kAreaBound.what,
            acres ? "acres" : kAreaBound.unit};
}

}  // namespace

PolygonFormModel::PolygonFormModel(Workspace& ws) : ws_(ws) {}

int PolygonFormModel::speciesOf(int row) const {
    const ListCtl& l = species[static_cast<std::size_t>(row)];
    if (l.index < 0 || l.index >= static_cast<int>(l.data.size())) return 0;
    return l.data[static_cast<std::size_t>(l.index)];
}

void PolygonFormModel::fillSpeciesList(int row) {
    ListCtl l;
    l.items.push_back("- None -");
    l.data.push_back(0);
    const auto z = static_cast<std::size_t>(zone());
    for (int s = 1; s <= ws_.SpeciesCount && s < static_cast<int>(ws_.SpeciesTable.size()); ++s) {
        const SpeciesRec& sp = ws_.SpeciesTable[static_cast<std::size_t>(s)];
        if (sp.Price[z].raw() == 0) continue;
        if (group(row) == 1 && TrimFixStr(sp.GROVACode) == "-") continue;
        l.items.push_back(sp.Name);
        l.data.push_back(static_cast<int16_t>(s));
    }
    species[static_cast<std::size_t>(row)] = l;
}

void PolygonFormModel::load() {
    const PolygonRec& p = ws_.CurPolyRec;
    const CruiseRec& c = ws_.CurCruise;
    for (TextCtl* box : textBoxes()) box->edited = false;  // the program fills every box
    // The increment box first, so that a typed increment stands through the
    // estimates the loading runs.
    mai.show(c.MAI >= 0 ? heldText(c.MAI, 2) : "[TBA]");  // a typed MAI with its decimals

    // The lists.
    regen = listOf(kRegenItems);
    areaUnit = listOf(kAreaUnits);
    for (auto& l : siteClass) l = listOf(kSiteClassItems);
    for (auto& l : ageClass) l = listOf(kAgeClassItems);
    stocking = listOf(kStockingItems);
    for (int r = 0; r < kRows; ++r) fillSpeciesList(r);

    // The record into the form.
    include = isIncluded(p.ManagementType);
    const LandKind t = landKind(p.ManagementType);
    optionClicked(t >= LandKind::NoTimber && t <= LandKind::Cruised ? static_cast<int>(t) - 1 : timber);
    oaf[0].show(numText(p.OAF1));
    oaf[1].show(numText(p.OAF2));
    for (auto& o : oaf) {
        o.readOnly = true;
        o.colour = FieldColour::Form;  // shown, not typed
    }
    vaf.show(floatText(p.VAF, 2));  // the figures with the decimals they hold
    age[0].show(numText(p.MORVAge));
    age[1].show(numText(p.GROVAAge));
    siteIndex[0].show(floatText(p.MORVSiteIndex, 0));
    siteIndex[1].show(floatText(p.GROVASiteIndex, 0));
    harvPerc.show(numText(p.HarvestPercent));
    advancedClicked(p.Advanced != 0);
    name.show(utf8FromCp1252(p.Name.trimmed()));  // the one box that holds UTF-8
    area.show(floatText(p.Area, 1));
    maiEstimate();
    areaUnitChosen(std::isfinite(p.AreaUnit) ? static_cast<int>(p.AreaUnit) : 0);
    for (int r = 0; r < 6; ++r) {
        code[static_cast<std::size_t>(r)].show(utf8FromCp1252(p.MORVSpecies[static_cast<std::size_t>(r)].trimmed()));
        codeLostFocus(r);
        numberShown(r, numText(p.MORVPercent[static_cast<std::size_t>(r)]));
    }
    for (int r = 6; r < 11; ++r) {
        code[static_cast<std::size_t>(r)].show(
            utf8FromCp1252(p.GROVASpecies[static_cast<std::size_t>(r - 6)].trimmed()));
        codeLostFocus(r);
        numberShown(r, numText(p.GROVAPercent[static_cast<std::size_t>(r - 6)]));
    }
    stocking.index = clampIndex(p.StockingClass, stocking);
    ageClassChosen(0, p.MORVAgeClass);
    ageClassChosen(1, p.GROVAAgeClass);
    siteClassChosen(0, p.MORVSiteClass);
    siteClassChosen(1, p.GROVASiteClass);
    density.show(numText(p.InitialDensity));
    thinTo.show(numText(p.ThinToDensity));
    thinClicked(p.Thin != 0);
    regen.index = clampIndex(p.Regeneration, regen);
    crownClosure.show(numText(p.CrownClosure));
    age[2].show(numText(c.Age));
    ageClassChosen(2, c.AgeClass);
    for (int r = 11; r < kRows; ++r) {
        code[static_cast<std::size_t>(r)].show(utf8FromCp1252(c.Species[static_cast<std::size_t>(r - 11)].trimmed()));
        codeLostFocus(r);
        numberShown(r, heldText(c.Volume[static_cast<std::size_t>(r - 11)], 0));
    }
    noteUntypable();
    siteFollow_ = {};
    if (t == LandKind::Unmanaged || t == LandKind::Managed) {
        const std::size_t b = t == LandKind::Managed ? 1 : 0;
        const int k = siteClass[b].index;
        const std::string held = floatText(b == 1 ? p.GROVASiteIndex : p.MORVSiteIndex, 0);
        if (k >= 1 && k <= 4 && siteIndex[b].text != held)
            siteFollow_ = {static_cast<int>(b), k, siteIndex[b].text, held};
    }
}

std::string PolygonFormModel::siteIndexFollowQuestion() const {
    if (siteFollow_.panel < 0) return "";
    const auto b = static_cast<std::size_t>(siteFollow_.panel);
    const LandKind t = landKind(ws_.CurPolyRec.ManagementType);
    if (t != (b == 1 ? LandKind::Managed : LandKind::Unmanaged)) return "";
    if (siteClass[b].index != siteFollow_.classIndex || siteIndex[b].text != siteFollow_.shown) return "";
    const int s = speciesOf(b == 1 ? 6 : 0);
    const std::string species = s > 0
                                    ? utf8FromCp1252(TrimFixStr(ws_.SpeciesTable.at(static_cast<std::size_t>(s)).Name))
                                    : "the species";
    const std::string zoneName = zone() != 0 ? "the interior" : "the coast";
    return "The site class " + std::string(kSiteClassItems[static_cast<std::size_t>(siteFollow_.classIndex)]) +
           " gives " + species + " a site index of " + siteFollow_.shown + " in the project's zone (" + zoneName +
           "); this polygon's yield was worked out at " + siteFollow_.held + ".\r\n\r\nDone works its yield out " +
           "again at " + siteFollow_.shown + ". Go on?";
}

void PolygonFormModel::optionClicked(int k) {
    timber = std::clamp(k, 0, 3);
    ws_.CurPolyRec.ManagementType = managementKind(static_cast<LandKind>(timber + 1));
    harvPercVisible = timber != 0;
    harvPerc.visible = harvPercVisible;
}

void PolygonFormModel::advancedClicked(bool on) {
    advanced = on;
    for (TextCtl* t : {&density, &thinTo}) {
        t->readOnly = !on;
        t->colour = on ? FieldColour::Entry : FieldColour::Form;
    }
    for (auto& c : code) c.visible = on;
    for (TextCtl* t : {&crownClosure, &vaf, &oaf[0], &oaf[1], &mai}) t->visible = on;
    stocking.visible = on;
}

void PolygonFormModel::thinClicked(bool on) {
    thin = on;
    thinTo.visible = on;
}

void PolygonFormModel::speciesChosen(int row, int index) {
    const auto r = static_cast<std::size_t>(row);
    species[r].index = clampIndex(index, species[r]);
    const int s = speciesOf(row);
    code[r].show(s > 0 ? utf8FromCp1252(TrimFixStr(ws_.SpeciesTable[static_cast<std::size_t>(s)].Code)) : "");
    if (row == 0) siteIndexRefresh(0);
    if (row == 6) siteIndexRefresh(1);
    // A managed row holds the species' model code, whether the species was
    // chosen from the list or found by its code (as on reopening).
    if (group(row) == 1 && s >= 0 && s < static_cast<int>(ws_.SpeciesTable.size()))
        ws_.CurPolyRec.GROVAModelCode[r - 6].assign(
            appkit::cp1252FromFile(ws_.SpeciesTable[static_cast<std::size_t>(s)].GROVACode));
    if (group(row) == 1) keepDensitiesInTables();
    info[r].enabled = species[r].index > 0;
    info[r].tip = info[r].enabled ? "Lookup " + utf8FromCp1252(ws_.SpeciesTable[static_cast<std::size_t>(s)].Name) +
                                        " in the " + kSpeciesBook
                                  : "";
}

PolygonFormModel::CodeLookup PolygonFormModel::lookUpCode(int row) const {
    const auto r = static_cast<std::size_t>(row);
    const std::string shown = TrimFixStr(code[r].text);
    if (shown.empty()) return {0, false, ""};
    // An alias holds four characters of species.dat's Windows-1252.
    const FileText t = fileTextFromTyped(shown, SpeciesAliasRec{}.Code.size());
    if (!t.text) return {-1, false, codeBoxName(row) + " holds \"" + shown + "\". " + t.refusal};
    const std::string typed = upper(t.text->bytes());
    const auto alias = std::find_if(ws_.SpeciesAlias.begin(), ws_.SpeciesAlias.end(),
                                    [&](const SpeciesAliasRec& a) { return a.Code.trimmed() == typed; });
    if (alias == ws_.SpeciesAlias.end())
        return {-1, false,
                codeBoxName(row) + " holds \"" + shown +
                    "\", which is no code or alias of a species in its list: type one, or choose the species."};
    const int s = alias->SpeciesNo;
    const auto& data = species[r].data;
    const auto it = std::find(data.begin(), data.end(), s);
    if (it != data.end()) return {static_cast<int>(it - data.begin()), true, ""};
    const std::string name = s > 0 && s < static_cast<int>(ws_.SpeciesTable.size())
                                 ? utf8FromCp1252(TrimFixStr(ws_.SpeciesTable[static_cast<std::size_t>(s)].Name))
                                 : "a species";
    return {-1, true,
            codeBoxName(row) + " holds \"" + shown + "\", a code of " + name +
                ", which its list does not offer: choose a species of the list."};
}

void PolygonFormModel::codeLostFocus(int row) {
    const auto r = static_cast<std::size_t>(row);
    const CodeLookup found = lookUpCode(row);
    if (found.item >= 0) {
        speciesChosen(row, found.item);
        markOk(code[r]);
        return;
    }
    if (code[r].edited) {
        // Typed: it stays as typed, for Done to refuse; the record and the
        // list are left as they were.
        code[r].colour = FieldColour::Error;
        code[r].tip = found.refusal;
        return;
    }
    // The record's code (at loading): one no species has is cleared; one
    // whose species the list lacks stays, and Done keeps it.
    if (found.known) return;
    speciesChosen(row, 0);
    code[r].show("");
    if (group(row) == 1) ws_.CurPolyRec.GROVAModelCode[r - 6] = "";
}

FixedText<2>& PolygonFormModel::codeField(int row) {
    const auto r = static_cast<std::size_t>(row);
    return row < 6    ? ws_.CurPolyRec.MORVSpecies[r]
           : row < 11 ? ws_.CurPolyRec.GROVASpecies[r - 6]
                      : ws_.CurCruise.Species[r - 11];
}

const FixedText<2>& PolygonFormModel::codeField(int row) const {
    const auto r = static_cast<std::size_t>(row);
    return row < 6    ? ws_.CurPolyRec.MORVSpecies[r]
           : row < 11 ? ws_.CurPolyRec.GROVASpecies[r - 6]
                      : ws_.CurCruise.Species[r - 11];
}

std::string PolygonFormModel::rowCode(int row) const {
    const TextCtl& box = code[static_cast<std::size_t>(row)];
    if (box.edited) return "";  // typed and chose no species
    if (const int s = speciesOf(row); s > 0) return TrimFixStr(ws_.SpeciesTable.at(static_cast<std::size_t>(s)).Code);
    const FixedText<2>& field = codeField(row);
    return box.text == utf8FromCp1252(field.trimmed()) ? field.trimmed() : "";
}

std::string PolygonFormModel::storeCode(int row) {
    const TextCtl& box = code[static_cast<std::size_t>(row)];
    // Done looked the typed codes up as leaving their boxes does: one still
    // typed chose no species.
    if (box.edited) return lookUpCode(row).refusal;
    FixedText<2>& field = codeField(row);
    const int s = speciesOf(row);
    if (s <= 0) {
        if (TrimFixStr(box.text).empty()) field = "";
        return {};  // else the record's code of a species the list lacks, kept
    }
    const SpeciesRec& sp = ws_.SpeciesTable.at(static_cast<std::size_t>(s));
    const std::string own = TrimFixStr(sp.Code);
    if (const std::string why = field.put(appkit::cp1252FromFile(own)); !why.empty())
        return codeBoxName(row) + " chose " + utf8FromCp1252(TrimFixStr(sp.Name)) + ", whose code \"" +
               utf8FromCp1252(own) + "\" the project file cannot hold: " + why;
    return {};
}

void PolygonFormModel::siteIndexRefresh(int b) {
    const auto bi = static_cast<std::size_t>(b);
    const auto z = static_cast<std::size_t>(zone());
    const int first = speciesOf(b == 0 ? 0 : 6);
    const SpeciesRec& sp = ws_.SpeciesTable.at(static_cast<std::size_t>(first));
    crownClosure.show(b == 0 ? numText(sp.CrownClosure[z]) : "0");
    const int c = siteClass[bi].index;
    if (c == 0) {
        siteIndex[bi].show("");
    } else if (c >= 1 && c <= 4) {
        const int16_t si = sp.siteIndex(c, zone());
        siteClass[bi].tag = numText(si);
        siteIndex[bi].show(numText(si));
    }
}

void PolygonFormModel::siteClassChosen(int b, int index) {
    const auto bi = static_cast<std::size_t>(b);
    siteClass[bi].index = clampIndex(index, siteClass[bi]);
    if (siteClass[bi].index <= 4)
        siteIndexRefresh(b);
    else if (!siteIndex[bi].edited)  // a typed site index stays typed, for Done to read
        siteIndex[bi].show(floatText(b == 0 ? ws_.CurPolyRec.MORVSiteIndex : ws_.CurPolyRec.GROVASiteIndex, 0));
}

void PolygonFormModel::siteIndexLostFocus(int b) {
    const auto bi = static_cast<std::size_t>(b);
    // A text the reader refuses stays as typed, for Done to mark.
    if (!TrimFixStr(siteIndex[bi].text).empty() && !isNumber(siteIndex[bi].text)) return;
    const float v = SafeSng(siteIndex[bi].text, kPlain);
    if (v == SafeSng(siteClass[bi].tag, kPlain)) return;
    (b == 0 ? ws_.CurPolyRec.MORVSiteIndex : ws_.CurPolyRec.GROVASiteIndex) = v;
    // Custom, the typed text left as typed (Done reads it).
    siteClass[bi].index = static_cast<int>(siteClass[bi].items.size()) - 1;
}

void PolygonFormModel::ageClassChosen(int k, int index) {
    const auto ki = static_cast<std::size_t>(k);
    ageClass[ki].index = clampIndex(index, ageClass[ki]);
    const int v = kAgeClassValues[static_cast<std::size_t>(ageClass[ki].index)];
    if (v == -1) {
        const int16_t stored = k == 0 ? ws_.CurPolyRec.MORVAge : k == 1 ? ws_.CurPolyRec.GROVAAge : ws_.CurCruise.Age;
        age[ki].show(numText(stored));
        if (k == 2) maiEstimate();
    } else if (v == 0) {
        age[ki].show("");
    } else {
        age[ki].show(numText(v));
        maiEstimate();
    }
}

void PolygonFormModel::ageLostFocus(int k) {
    const auto ki = static_cast<std::size_t>(k);
    // A text that is no age stays as typed, for Done to mark: read as a
    // number it would turn into an age of 0 unseen. The cruise's estimate
    // goes blank meanwhile.
    if (!boundedNumber(age[ki].text, kAgeBound)) {
        if (k == 2) maiEstimate();
        return;
    }
    const double n = boxNumber(age[ki].text, kPlain);
    if (n == kAgeClassValues[static_cast<std::size_t>(ageClass[ki].index)]) return;
    const int16_t a = to16(n);
    if (k == 0)
        ws_.CurPolyRec.MORVAge = a;
    else if (k == 1)
        ws_.CurPolyRec.GROVAAge = a;
    else {
        ws_.CurCruise.Age = a;
        maiEstimate();
    }
    // Custom, the typed text left as typed (Done reads it).
    ageClass[ki].index = static_cast<int>(kAgeClassItems.size()) - 1;
}

void PolygonFormModel::numberChanged(int row, const std::string& text) {
    number[static_cast<std::size_t>(row)].edited = true;
    numberShown(row, text);
}

void PolygonFormModel::numberShown(int row, const std::string& text) {
    const auto r = static_cast<std::size_t>(row);
    number[r].text = text;
    // A text the reader refuses, or a percent with a fraction, counts for
    // nothing in the totals and shows why at once; Done refuses it.
    // A record's figure the box keeps is not read, so has nothing to be refused for.
    const std::string why = keeps(number[r])
                                ? std::string()
                                : entryProblem(text, row >= 11 ? kCruisedVolumeBound : kSpeciesPercentBound);
    const bool read = why.empty();
    number[r].tip = why;
    if (row >= 11) {
        // Only a typed volume is read: loading shows the record's own.
        if (number[r].edited) ws_.CurCruise.Volume[r - 11] = cruisedVolume(text);
        number[r].colour = read ? FieldColour::Entry : FieldColour::Error;
        double sum = 0;
        for (double x : ws_.CurCruise.Volume) sum += x;
        ws_.CurCruise.TotalVolume = sum;
        // While a row holds a volume Done refuses, there is no total to show.
        total[2].text = cruisedVolumesRead() ? volumeText(sum) : std::string();
        maiEstimate();
        return;
    }
    const int16_t p = SafeInt(text, kPlain);
    number[r].colour = !read || p < 0 || p > 100 ? FieldColour::Error : FieldColour::Entry;
    int sum = 0;
    if (row < 6) {
        ws_.CurPolyRec.MORVPercent[r] = p;
        for (int16_t x : ws_.CurPolyRec.MORVPercent) sum += x;
    } else {
        ws_.CurPolyRec.GROVAPercent[r - 6] = p;
        for (int16_t x : ws_.CurPolyRec.GROVAPercent) sum += x;
    }
    LabelCtl& t = total[row < 6 ? 0 : 1];
    // While a percent of the panel holds a text Done refuses, there is no
    // total to show: counted as 0 it would be another figure.
    const bool shown = speciesPercentsRead(group(row));
    t.text = shown ? formatNumber(sum, "0") : std::string();
    t.colour = shown && sum == 100 ? FieldColour::Form : FieldColour::Error;
    if (group(row) == 1) keepDensitiesInTables();
}

void PolygonFormModel::regenChosen(int index) {
    regen.index = clampIndex(index, regen);
    keepDensitiesInTables();
}

bool PolygonFormModel::interiorRun() const { return grovaZoneIsInterior(grovaZoneLetter(ws_.CurProject)); }

std::vector<PolygonFormModel::StandRow> PolygonFormModel::managedStand() const {
    std::vector<StandRow> stand;
    const bool interior = interiorRun();
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t r = 6 + i;
        // As the input line carries the stand: the rows with a percent.
        const std::string cd = rowCode(static_cast<int>(r));
        if (ws_.CurPolyRec.GROVAPercent[i] == 0 || cd.empty()) continue;
        const ListCtl& l = species[r];
        const std::string name = l.index > 0 && l.index < static_cast<int>(l.items.size())
                                     ? l.items[static_cast<std::size_t>(l.index)]
                                     : "";
        stand.push_back({r, upper(cd), name, grovaTables(cd, interior)});
    }
    return stand;
}

namespace {

TableRange intersect(TableRange a, TableRange b) { return {std::max(a.low, b.low), std::min(a.high, b.high)}; }

}  // namespace

std::optional<TableRange> PolygonFormModel::standDensities(const std::vector<StandRow>& stand, int regeneration) const {
    std::optional<TableRange> all;
    for (const StandRow& s : stand) {
        if (!s.tables) return std::nullopt;
        const auto r = s.tables->densities(regeneration);
        if (!r) return std::nullopt;
        all = all ? intersect(*all, *r) : *r;
    }
    if (!all || all->low > all->high) return std::nullopt;
    return all;
}

std::optional<TableRange> PolygonFormModel::standThinTo(const std::vector<StandRow>& stand) const {
    std::optional<TableRange> all;
    for (const StandRow& s : stand) {
        if (!s.tables) return std::nullopt;
        all = all ? intersect(*all, s.tables->thinTo) : s.tables->thinTo;
    }
    if (!all || all->low > all->high) return std::nullopt;
    return all;
}

void PolygonFormModel::keepDensitiesInTables() {
    if (advanced) return;  // the user's own figures
    const std::vector<StandRow> stand = managedStand();
    if (stand.empty()) return;
    auto kept = [](int preferred, int shown, TableRange r) {
        return r.holds(preferred) ? preferred : r.holds(shown) ? shown : std::clamp(shown, r.low, r.high);
    };
    int d = SafeInt(density.text, kTrees);
    if (const auto r = standDensities(stand, regen.index)) {
        d = kept(ws_.BlankPolyRec.InitialDensity, d, *r);
        density.show(numText(d));
    }
    if (!thin) return;
    if (auto t = standThinTo(stand)) {
        t->high = std::min(t->high, d - 1);  // below the initial density
        if (t->low <= t->high)
            thinTo.show(numText(kept(ws_.BlankPolyRec.ThinToDensity, SafeInt(thinTo.text, kTrees), *t)));
    }
}

void PolygonFormModel::areaChanged(const std::string& text) {
    area.edited = true;
    area.text = text;
    maiEstimate();
}

void PolygonFormModel::areaUnitChosen(int index) {
    areaUnit.index = clampIndex(index, areaUnit);
    maiEstimate();
}

bool PolygonFormModel::cruisedVolumesRead() const {
    for (std::size_t r = 11; r < kRows; ++r)
        if (!keeps(number[r]) && !boundProblem(number[r].text, kCruisedVolumeBound).empty()) return false;
    return true;
}

bool PolygonFormModel::speciesPercentsRead(int panel) const {
    const std::size_t first = panel == 0 ? 0 : 6, end = panel == 0 ? 6 : 11;
    for (std::size_t r = first; r < end; ++r) {
        // A blank percent is a row not used; any other text is one Done
        // takes only as a whole number from 0 to 100.
        if (TrimFixStr(number[r].text).empty()) continue;
        if (!boundProblem(number[r].text, kSpeciesPercentBound).empty()) return false;
    }
    return true;
}

bool PolygonFormModel::estimateInputsRead() const {
    if (!cruisedVolumesRead() || !boundProblem(age[2].text, kAgeBound).empty()) return false;
    // The area as Done reads it: a number of no more than the box holds,
    // not below 0 and within the bound in hectares (0 is read: the
    // estimate then cannot be worked out).
    const auto a = typedNumber(area.text, kPlain);
    if (!a || !entryProblem(area.text, kAreaBound).empty() || *a < 0) return false;
    return (areaUnit.index == 1 ? *a * units::kAcresToHa : *a) <= kAreaBound.high;
}

void PolygonFormModel::maiEstimate() {
    // A typed increment stands (also one typed since the last Done).
    if (typedIncrement(mai.text)) return;
    // While the area, the age or a volume holds a text Done refuses, no
    // estimate is shown: counted as 0 it would be another figure.
    if (!estimateInputsRead()) {
        ws_.CurCruise.MAI = kMaiUnknown;
        mai.show("");
        return;
    }
    const std::optional<double> m = estimatedMai();
    if (!m) {
        ws_.CurCruise.MAI = kMaiUnknown;
        mai.show("[ERR]");
        return;
    }
    ws_.CurCruise.MAI = heldMaiEstimate(*m);
    mai.show("[" + formatNumber(std::fabs(*m), "0.00") + "]");
}

std::optional<double> PolygonFormModel::estimatedMai() const {
    double ha = SafeCurViaDbl(area.text, kPlain).asDouble();
    if (areaUnit.index == 1) ha *= units::kAcresToHa;
    const int a = std::min<int>(SafeInt(age[2].text, kPlain), 120);
    // The total as the form shows it when the volumes are read.
    const double t = boxNumber(volumeText(ws_.CurCruise.TotalVolume), kPlain);
    if (t == 0 || ha == 0 || a == 0) return std::nullopt;
    return t / ha / a;
}

int PolygonFormModel::arrowTarget(int row, bool down) {
    const int first = row < 6 ? 0 : row < 11 ? 6 : 11;
    const int last = row < 6 ? 5 : row < 11 ? 10 : 16;
    if (down) return row == last ? first : row + 1;
    return row == first ? last : row - 1;
}

std::vector<TextCtl*> PolygonFormModel::textBoxes() {
    std::vector<TextCtl*> all = {&name, &area, &harvPerc, &crownClosure, &vaf, &density, &thinTo, &mai};
    for (auto* group : {&code, &number})
        for (TextCtl& t : *group) all.push_back(&t);
    for (TextCtl& t : age) all.push_back(&t);
    for (TextCtl& t : siteIndex) all.push_back(&t);
    for (TextCtl& t : oaf) all.push_back(&t);
    return all;
}

std::optional<std::string> PolygonFormModel::storedText(const TextCtl& box) const {
    const PolygonRec& p = ws_.CurPolyRec;
    const CruiseRec& c = ws_.CurCruise;
    if (&box == &siteIndex[0]) return floatText(p.MORVSiteIndex, 0);
    if (&box == &siteIndex[1]) return floatText(p.GROVASiteIndex, 0);
    if (&box == &vaf) return floatText(p.VAF, 2);
    if (&box == &area) return floatText(p.Area, 1);
    if (&box == &harvPerc) return numText(p.HarvestPercent);
    if (&box == &crownClosure) return numText(p.CrownClosure);
    if (&box == &age[0]) return numText(p.MORVAge);
    if (&box == &age[1]) return numText(p.GROVAAge);
    if (&box == &age[2]) return numText(c.Age);
    if (&box == &mai && c.MAI >= 0) return heldText(c.MAI, 2);
    for (std::size_t i = 0; i < 6; ++i)
        if (&box == &number[11 + i]) return heldText(c.Volume[i], 0);
    return std::nullopt;
}

bool PolygonFormModel::keeps(const TextCtl& box) const {
    if (box.edited) return false;
    const std::optional<std::string> stored = storedText(box);
    return stored && box.text == *stored;
}

bool PolygonFormModel::kept(const TextCtl& box) const {
    return std::find(kept_.begin(), kept_.end(), &box) != kept_.end();
}

std::vector<PolygonFormModel::LineBox> PolygonFormModel::lineBoxes() {
    std::vector<LineBox> out;
    for (std::size_t i = 0; i < 6; ++i)
        out.push_back({&number[i], kSpeciesPercentBound, ModelLine::Morv, morvPercentField(i)});
    out.push_back({&crownClosure, kCrownClosureEntry, ModelLine::Morv, kMorvCrownClosureField});
    out.push_back({&vaf, kVafEntry, ModelLine::Morv, kMorvVafField});
    out.push_back({&siteIndex[0], kMorvSiteIndexEntry, ModelLine::Morv, kMorvSiteIndexField});
    for (std::size_t i = 0; i < 5; ++i)
        out.push_back({&number[6 + i], kSpeciesPercentBound, ModelLine::Grova, grovaPercentField(i)});
    out.push_back({&siteIndex[1], kSiteIndexEntry, ModelLine::Grova, kGrovaSiteIndexField});
    out.push_back({&density, kDensityEntry, ModelLine::Grova, kGrovaDensityField});
    out.push_back({&thinTo, kDensityEntry, ModelLine::Grova, kGrovaThinToField});
    out.push_back({&oaf[0], kOaf1Entry, ModelLine::Grova, kGrovaOaf1Field});
    out.push_back({&oaf[1], kOaf2Entry, ModelLine::Grova, kGrovaOaf2Field});
    return out;
}

void PolygonFormModel::noteUntypable() {
    const bool interior = grovaZoneIsInterior(grovaZoneLetter(ws_.CurProject));
    const auto managedRange = grovaSiteIndexRange(rowCode(6), interior);
    const float grovaSi = ws_.CurPolyRec.GROVASiteIndex;
    const FieldBound areaBound = areaBoundIn(ws_.CurPolyRec.AreaUnit == 1.0f);
    std::vector<std::pair<TextCtl*, FieldBound>> boxes = {
        {&area, areaBound},
        {&harvPerc, kHarvestPercentBound},
        {&age[0], kAgeBound},
        {&age[1], kAgeBound},
        {&age[2], kAgeBound},
        {&mai, kMaiBound},
        {&number[11], kCruisedVolumeBound},
        {&number[12], kCruisedVolumeBound},
        {&number[13], kCruisedVolumeBound},
        {&number[14], kCruisedVolumeBound},
        {&number[15], kCruisedVolumeBound},
        {&number[16], kCruisedVolumeBound},
    };
    for (const LineBox& b : lineBoxes()) boxes.push_back({b.box, b.bound});
    for (const auto& [box, boundOf] : boxes) {
        const FieldBound* bound = &boundOf;
        if (!keeps(*box) || TrimFixStr(box->text).empty()) continue;
        bool untypable = !boundProblem(box->text, *bound).empty();
        // The managed site index takes only the range of the first species' tables.
        if (box == &siteIndex[1] && managedRange && grovaSi != 0)
            untypable = untypable || grovaSi < managedRange->low || grovaSi > managedRange->high;
        if (!untypable) continue;
        box->note = "keeps " + box->text + ", which cannot be typed here";
        box->tip = box->note;
    }
}

void PolygonFormModel::formToRecord() {
    PolygonRec& p = ws_.CurPolyRec;
    CruiseRec& c = ws_.CurCruise;
    // A code typed since it was looked up (Done came without the box losing
    // the focus) is looked up first, as leaving the box does.
    for (int r = 0; r < kRows; ++r)
        if (code[static_cast<std::size_t>(r)].edited) codeLostFocus(r);
    // A box not edited since the program wrote the record's figure into it
    // keeps that figure exactly: it is neither read again nor held to what
    // can be typed (checked before any figure is overwritten).
    kept_.clear();
    for (const TextCtl* box : textBoxes())
        if (keeps(*box)) kept_.push_back(box);
    const bool sameUnit = p.AreaUnit == static_cast<float>(areaUnit.index);
    // The name in Windows-1252, one byte a character; left as shown it
    // keeps the stored bytes. One Windows-1252 cannot hold, or longer than
    // the field's 64 characters, leaves the name as it was (checkName
    // refuses it with the reason).
    (void)storeTypedText(p.Name, name.text);
    if (!kept(area)) p.Area = SafeSng(area.text, kPlain);
    p.AreaUnit = static_cast<float>(areaUnit.index);
    p.HarvestPercent = SafeInt(harvPerc.text, kPlain);
    if (!kept(area) || !sameUnit)
        p.AreaHa = p.AreaUnit == 1.0f ? static_cast<float>(p.Area * units::kAcresToHa) : p.Area;
    p.Advanced = advanced ? 1 : 0;
    for (std::size_t i = 0; i < 6; ++i) {
        codeRefusals_[i] = storeCode(static_cast<int>(i));
        p.MORVPercent[i] = SafeInt(number[i].text, kPlain);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        codeRefusals_[6 + i] = storeCode(static_cast<int>(6 + i));
        p.GROVAPercent[i] = SafeInt(number[6 + i].text, kPlain);
    }
    p.StockingClass = static_cast<int16_t>(stocking.index);
    p.MORVAgeClass = static_cast<int16_t>(ageClass[0].index);
    p.MORVSiteClass = static_cast<int16_t>(siteClass[0].index);
    p.MORVAge = SafeInt(age[0].text, kPlain);
    if (!kept(siteIndex[0])) p.MORVSiteIndex = SafeSng(siteIndex[0].text, kPlain);
    p.GROVAAgeClass = static_cast<int16_t>(ageClass[1].index);
    p.GROVASiteClass = static_cast<int16_t>(siteClass[1].index);
    p.GROVAAge = SafeInt(age[1].text, kPlain);
    if (!kept(siteIndex[1])) p.GROVASiteIndex = SafeSng(siteIndex[1].text, kPlain);
    p.CrownClosure = SafeInt(crownClosure.text, kPlain);
    if (!kept(vaf)) p.VAF = SafeSng(vaf.text, kPlain);
    p.InitialDensity = SafeInt(density.text, kTrees);
    p.ThinToDensity = SafeInt(thinTo.text, kTrees);
    p.Thin = thin ? 1 : 0;
    p.Regeneration = static_cast<int16_t>(regen.index);
    p.OAF1 = to16(boxNumber(oaf[0].text, kPlain));
    p.OAF2 = to16(boxNumber(oaf[1].text, kPlain));
    c.Age = SafeInt(age[2].text, kPlain);
    c.AgeClass = static_cast<int16_t>(ageClass[2].index);
    if (const auto typed = typedNumber(mai.text, kPlain); typed && !kept(mai)) c.MAI = *typed;
    for (std::size_t i = 0; i < 6; ++i) {
        codeRefusals_[11 + i] = storeCode(static_cast<int>(11 + i));
        if (!kept(number[11 + i])) c.Volume[i] = cruisedVolume(number[11 + i].text);
    }
    const LandKind t = landKind(p.ManagementType);
    if (t == LandKind::Unmanaged)
        ws_.CurCurve.StandAge = p.MORVAge;
    else if (t == LandKind::Managed)
        ws_.CurCurve.StandAge = p.GROVAAge;
    else if (t == LandKind::Cruised)
        ws_.CurCurve.StandAge = c.Age;
    p.ManagementType = managementKind(t, !include);
}

namespace {

// A species in a message (the program's own text): its name and code
// from the database's single-byte text.
std::string speciesLabel(const std::string& name, const std::string& code) {
    return utf8FromCp1252(name.empty() || name == code ? code : name + " (" + code + ")");
}

// "A (X)", "A (X) and B (Y)", "A (X), B (Y) and C (Z)".
template <class Rows> std::string speciesWords(const Rows& rows) {
    std::string words;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) words += i + 1 == rows.size() ? " and " : ", ";
        words += speciesLabel(rows[i]->name, rows[i]->code);
    }
    return words;
}

std::string stems(TableRange r) {
    return " must lie between " + formatNumber(r.low, "#,##0") + " and " + formatNumber(r.high, "#,##0") + " stems/ha";
}

}  // namespace

std::string siteIndexRangeMessage(const std::string& name, const std::string& code, bool interior, int low, int high) {
    const std::string species = speciesLabel(name, code);
    return "The site index of " + species + (interior ? " in the interior" : " on the coast") + " must lie between " +
           std::to_string(low) + " and " + std::to_string(high);
}

std::string PolygonFormModel::tablesRangeText(const TextCtl& box) const {
    const PolygonRec& p = ws_.CurPolyRec;
    const bool interior = interiorRun();
    if (&box == &siteIndex[1]) {
        const std::string firstCode = p.GROVASpecies[0].trimmed();
        const auto range = grovaSiteIndexRange(firstCode, interior);
        if (firstCode.empty() || !range) return "";
        const ListCtl& l = species[6];
        const std::string name = l.index > 0 && l.index < static_cast<int>(l.items.size())
                                     ? l.items[static_cast<std::size_t>(l.index)]
                                     : std::string();
        return siteIndexRangeMessage(name, firstCode, interior, range->low, range->high);
    }
    if (&box != &density && &box != &thinTo) return "";
    const std::vector<StandRow> stand = managedStand();
    std::vector<const StandRow*> all;
    for (const StandRow& s : stand) all.push_back(&s);
    const std::string where = interior ? " in the interior" : " on the coast";
    if (&box == &thinTo) {
        const auto r = standThinTo(stand);
        return r ? "The thin-to density of " + speciesWords(all) + where + stems(*r) : "";
    }
    if (p.Regeneration != 1 && p.Regeneration != 2) return "";
    const auto r = standDensities(stand, p.Regeneration);
    const std::string kind = p.Regeneration == 1 ? "natural " : "planted ";
    return r ? "The initial density of " + kind + speciesWords(all) + where + stems(*r) : "";
}

void PolygonFormModel::validateAgainstTables(bool& ok) {
    const PolygonRec& p = ws_.CurPolyRec;
    const std::vector<StandRow> stand = managedStand();
    if (stand.empty()) return;
    std::vector<const StandRow*> all;
    for (const StandRow& s : stand) all.push_back(&s);
    const std::string where = interiorRun() ? " in the interior" : " on the coast";
    auto refuse = [&](auto& ctl, const std::string& text) {
        ctl.colour = FieldColour::Error;
        ctl.tip = text;
        ok = false;
    };
    auto reason = [&](const std::string& text) {
        if (std::find(runReasons_.begin(), runReasons_.end(), text) == runReasons_.end()) runReasons_.push_back(text);
    };
    // The species: each needs tables; bgrova mixes no broadleaf with conifers.
    bool tables = true;
    for (const StandRow& s : stand) {
        if (s.tables) continue;
        const std::string text = "There are no managed-stand yield tables for " + speciesLabel(s.name, s.code);
        refuse(code[s.row], text);
        refuse(species[s.row], text);
        reason(text);
        tables = false;
    }
    if (!tables) return;
    const bool conifers = std::any_of(stand.begin(), stand.end(),
                                      [](const StandRow& s) { return !s.tables->broadleaf; });
    bool mixed = false;
    for (const StandRow& s : stand) {
        if (!s.tables->broadleaf || !conifers) continue;
        const std::string text = speciesLabel(s.name, s.code) + " cannot be mixed with conifers in a managed stand";
        refuse(code[s.row], text);
        refuse(species[s.row], text);
        reason(text);
        mixed = true;
    }
    if (mixed || (p.Regeneration != 1 && p.Regeneration != 2)) return;
    // The regeneration method.
    std::vector<const StandRow*> lacking;
    for (const StandRow& s : stand)
        if (!s.tables->densities(p.Regeneration)) lacking.push_back(&s);
    const bool natural = p.Regeneration == 1;
    if (!lacking.empty()) {
        const std::string text = std::string(natural ? "Natural" : "Planted") + " regeneration is not available for " +
                                 speciesWords(lacking) + where + ": " +
                                 (lacking.size() == 1 ? "its yield tables hold " : "their yield tables hold ") +
                                 (natural ? "planted" : "natural") + " stands only";
        refuse(regen, text);
        reason(text);
        return;
    }
    // The densities, which the tables of every species must hold.
    const std::string kind = natural ? "natural " : "planted ";
    if (density.colour != FieldColour::Error) {
        const auto r = standDensities(stand, p.Regeneration);
        std::string text;
        if (!r)
            text = "The yield tables of " + kind + speciesWords(all) + where + " hold no initial density in common";
        else if (!r->holds(p.InitialDensity))
            text = tablesRangeText(density);
        if (!text.empty()) {
            if (density.readOnly) text += kMsgTickAdvanced;
            refuse(density, text);
            reason(text);
        }
    }
    if (p.Thin == 1 && thinTo.colour != FieldColour::Error) {
        const auto r = standThinTo(stand);
        std::string text;
        if (!r)
            text = "The yield tables of " + speciesWords(all) + where + " hold no thin-to density in common";
        else if (!r->holds(p.ThinToDensity))
            text = tablesRangeText(thinTo);
        if (!text.empty()) {
            if (thinTo.readOnly) text += kMsgTickAdvanced;
            refuse(thinTo, text);
            reason(text);
        }
    }
}

std::string PolygonFormModel::invalidMessage() const {
    std::string text = kMsgFixErrors;
    std::vector<std::string> listed;
    auto list = [&](const std::string& r) {
        if (r.empty() || std::find(listed.begin(), listed.end(), r) != listed.end()) return;
        listed.push_back(r);
        text += "\n\n" + r;
    };
    for (const std::string& r : runReasons_) list(r);
    for (const std::string* tip : markedTips_) list(*tip);
    return text;
}

// Marks a control in error with its tooltip and notes that the polygon is
// not valid; the message box of the Done lists the tooltip.
template <class Ctl> void PolygonFormModel::markError(Ctl& ctl, const std::string& tip, bool& ok) {
    ctl.colour = FieldColour::Error;
    ctl.tip = tip;
    ok = false;
    markedTips_.push_back(&ctl.tip);
}

// Validation: every step runs, so every error is marked at once. The steps
// run in this order, as a later mark of the same control sets its tooltip.
const std::array<PolygonFormModel::CheckStep, 17> PolygonFormModel::kCheckSteps = {
    &PolygonFormModel::checkHarvestPercent, &PolygonFormModel::checkSpeciesRows,  &PolygonFormModel::checkSpeciesTotal,
    &PolygonFormModel::checkFirstSpecies,   &PolygonFormModel::checkStandInputs,  &PolygonFormModel::checkSiteAndRun,
    &PolygonFormModel::checkCarriedFigures, &PolygonFormModel::checkAgeClass,     &PolygonFormModel::checkAge,
    &PolygonFormModel::checkCruisedRows,    &PolygonFormModel::checkCodes,        &PolygonFormModel::checkTypedMai,
    &PolygonFormModel::checkKnownMai,       &PolygonFormModel::checkArea,         &PolygonFormModel::markRefusedEntries,
    &PolygonFormModel::checkEstimatedMai,   &PolygonFormModel::checkHarvestYears,
};

bool PolygonFormModel::validate() {
    runReasons_.clear();
    markedTips_.clear();
    const LandKind t = landKind(ws_.CurPolyRec.ManagementType);
    bool ok = true;
    checkName(ok);
    if (t == LandKind::NoTimber) {
        // Neither name nor area is required, but a typed area is held to
        // the bound a project file's polygons are read with.
        markOk(area);
        checkArea(t, ok);
        return ok;
    }
    for (CheckStep step : kCheckSteps) (this->*step)(t, ok);
    return ok;
}

void PolygonFormModel::checkName(bool& ok) {
    markOk(name);
    if (const std::string why = typedTextProblem(ws_.CurPolyRec.Name, name.text); !why.empty())
        markError(name, why, ok);
}

void PolygonFormModel::checkHarvestPercent(LandKind, bool& ok) {
    markOk(area);
    markOk(harvPerc);
    if (kept(harvPerc)) return;
    if (const std::string why = harvestPercentProblem(harvPerc.text); !why.empty()) markError(harvPerc, why, ok);
}

void PolygonFormModel::checkSpeciesRows(LandKind t, bool& ok) {
    if (!grownByYieldModel(t)) return;
    const PolygonRec& p = ws_.CurPolyRec;
    const int first = t == LandKind::Unmanaged ? 0 : 6, count = t == LandKind::Unmanaged ? 6 : 5;
    for (int i = 0; i < count; ++i) {
        const auto r = static_cast<std::size_t>(first + i);
        markOk(code[r]);
        markOk(species[r]);
        markOk(number[r]);
        const std::string cd = t == LandKind::Unmanaged ? p.MORVSpecies[r].trimmed() : p.GROVASpecies[r - 6].trimmed();
        const int pc = t == LandKind::Unmanaged ? p.MORVPercent[r] : p.GROVAPercent[r - 6];
        if (pc == 0 && !cd.empty()) markError(number[r], kMsgZeroPercent, ok);
        if (pc > kSpeciesPercentBound.high)
            markError(number[r], t == LandKind::Unmanaged ? kMsgOver100Unmanaged : kMsgOver100Managed, ok);
        if (pc < kSpeciesPercentBound.low) markError(number[r], kMsgNegativePercent, ok);
        if (pc >= 1 && pc <= kSpeciesPercentBound.high && cd.empty()) {
            markError(code[r], kMsgNoCode, ok);
            markError(species[r], kMsgNoCode, ok);
        }
    }
}

void PolygonFormModel::checkSpeciesTotal(LandKind t, bool& ok) {
    if (!grownByYieldModel(t)) return;
    const PolygonRec& p = ws_.CurPolyRec;
    int sum = 0;
    if (t == LandKind::Unmanaged)
        for (int16_t pc : p.MORVPercent) sum += pc;
    else
        for (int16_t pc : p.GROVAPercent) sum += pc;
    LabelCtl& tot = total[t == LandKind::Unmanaged ? 0 : 1];
    if (sum == 100) {
        tot.colour = FieldColour::Form;
        tot.tip.clear();
    } else {
        markError(tot, kMsgTotal100, ok);
    }
}

void PolygonFormModel::checkFirstSpecies(LandKind t, bool& ok) {
    if (!grownByYieldModel(t)) return;
    const PolygonRec& p = ws_.CurPolyRec;
    const auto f = static_cast<std::size_t>(t == LandKind::Unmanaged ? 0 : 6);
    if ((t == LandKind::Unmanaged ? p.MORVSpecies[0] : p.GROVASpecies[0]).trimmed().empty()) {
        markError(code[f], kMsgFirstSpecies, ok);
        markError(species[f], kMsgFirstSpecies, ok);
    }
}

void PolygonFormModel::checkStandInputs(LandKind t, bool& ok) {
    const PolygonRec& p = ws_.CurPolyRec;
    if (t == LandKind::Unmanaged) {
        if (p.StockingClass == 0)
            markError(stocking, kMsgStocking, ok);
        else
            markOk(stocking);
        if (!kept(vaf) && !(p.VAF > 0 && p.VAF < 10))
            markError(vaf, kMsgVAF, ok);
        else
            markOk(vaf);  // a kept figure the run would round: checkCarriedFigures
        // A text that is no number is not taken as 0.
        if (!isNumber(crownClosure.text))
            markError(crownClosure, std::string("Type a number: ") + kMsgCrownClosure, ok);
        else if (!kept(crownClosure) && (p.CrownClosure < 0 || p.CrownClosure > 100))
            markError(crownClosure, kMsgCrownClosure, ok);
        else
            markOk(crownClosure);
    } else if (t == LandKind::Managed) {
        if (p.Regeneration == 0)
            markError(regen, kMsgRegen, ok);
        else
            markOk(regen);
        const FieldColour pass = advanced ? FieldColour::Entry : FieldColour::Form;
        // A density past what the record holds reads as 0: it is told so.
        auto beyondRecord = [](const TextCtl& box) {
            const auto v = typedNumber(box.text, kTrees);
            return v && *v > kDensityEntry.high;
        };
        // Told by the range the stand's tables hold, where they hold one.
        auto range = [this](const TextCtl& box) {
            const std::string tables = tablesRangeText(box);
            return tables.empty() ? boundMessage(kDensityEntry) : tables;
        };
        if (beyondRecord(density)) {
            markError(density, range(density), ok);
        } else if (p.InitialDensity <= 330) {
            markError(density, kMsgDensity, ok);
        } else {
            density.colour = pass;
            density.tip.clear();
        }
        if (p.Thin == 1 && beyondRecord(thinTo)) {
            markError(thinTo, range(thinTo), ok);
        } else if (p.Thin == 1 && p.ThinToDensity <= 330) {
            markError(thinTo, kMsgThinTo330, ok);
        } else if (p.Thin == 1 && p.ThinToDensity >= p.InitialDensity) {
            markError(thinTo, kMsgThinToInitial, ok);
        } else {
            thinTo.colour = pass;
            thinTo.tip.clear();
        }
    }
}

void PolygonFormModel::checkSiteAndRun(LandKind t, bool& ok) {
    if (!grownByYieldModel(t)) return;
    const PolygonRec& p = ws_.CurPolyRec;
    const auto b = static_cast<std::size_t>(t == LandKind::Unmanaged ? 0 : 1);
    const int siteCls = t == LandKind::Unmanaged ? p.MORVSiteClass : p.GROVASiteClass;
    const float si = t == LandKind::Unmanaged ? p.MORVSiteIndex : p.GROVASiteIndex;
    if (siteCls == 0)
        markError(siteClass[b], kMsgSiteClass, ok);
    else
        markOk(siteClass[b]);
    const std::string firstCode = (t == LandKind::Unmanaged ? p.MORVSpecies[0] : p.GROVASpecies[0]).trimmed();
    const bool missing = !firstCode.empty() && si == 0;
    if (t == LandKind::Unmanaged && (missing || (si != 0 && !withinBound(si, kMorvSiteIndexEntry))))
        markError(siteIndex[b], boundMessage(kMorvSiteIndexEntry), ok);  // before the run refuses it
    else if (missing)
        markError(siteIndex[b], kMsgSiteIndex, ok);
    else
        markOk(siteIndex[b]);
    if (t != LandKind::Managed) return;
    if (!firstCode.empty()) {
        // bgrova runs the first species on the whole metres the line
        // carries; its yield tables hold a limited range.
        const bool interior = grovaZoneIsInterior(grovaZoneLetter(ws_.CurProject));
        const auto range = grovaSiteIndexRange(firstCode, interior);
        const int run = grovaSiteIndex(si);
        // A typed figure off the range is refused as typed; a kept one by
        // the whole metres it would run on (a kept fraction is refused by
        // checkCarriedFigures: 40.4 would run as 40).
        const bool fraction = range && !kept(siteIndex[b]) && (si < range->low || si > range->high);
        if (si != 0 && range && (fraction || run < range->low || run > range->high)) {
            markError(siteIndex[b], tablesRangeText(siteIndex[b]), ok);
            runReasons_.push_back(siteIndex[b].tip);
        }
        const auto most = *std::max_element(p.GROVAPercent.begin(), p.GROVAPercent.end());
        if (p.GROVAPercent[0] > 0 && p.GROVAPercent[0] < most) {
            markError(number[6], kMsgFirstLeads, ok);
            runReasons_.push_back(kMsgFirstLeads);
        }
    }
    validateAgainstTables(ok);
}

void PolygonFormModel::checkCarriedFigures(LandKind t, bool& ok) {
    if (!grownByYieldModel(t)) return;
    const ModelLine model = t == LandKind::Unmanaged ? ModelLine::Morv : ModelLine::Grova;
    const PolygonRec& p = ws_.CurPolyRec;
    const InputLine line = model == ModelLine::Morv ? buildMorvLine(p, ws_.CurProject, ws_.CurPolyIndex)
                                                    : buildGrovaLine(p, ws_.CurProject, ws_.CurPolyIndex);
    const std::vector<LineBox> boxes = lineBoxes();
    for (const LineBox& b : boxes) {
        // A figure of an older file that the box holds with more decimals
        // than the line carries: the run would take another figure.
        if (b.line != model || !kept(*b.box) || b.bound.decimals == kAnyDecimals) continue;
        const std::optional<int> decimals = writtenDecimals(b.box->text, b.bound.rules);
        if (!decimals || *decimals <= b.bound.decimals) continue;
        markError(*b.box, carriedProblem(b.box->text, TrimFixStr(fieldText(line.text, b.field)), b.bound, model), ok);
    }
    // A figure wider than its field (an older file's OAF of 100 in two
    // columns): on its box when the form shows it, unless a check above
    // refused the box already (a typed VAF of 10), else among the reasons.
    const char* name = model == ModelLine::Morv ? "MORV" : "GROVA";
    for (const UnfitFigure& u : line.unfit) {
        const auto b = std::find_if(boxes.begin(), boxes.end(),
                                    [&](const LineBox& x) { return x.line == model && x.field == u.field; });
        if (b != boxes.end()) {
            if (std::find(markedTips_.begin(), markedTips_.end(), &b->box->tip) == markedTips_.end())
                markError(*b->box, unfitFigureText(u, name), ok);
        } else {
            runReasons_.push_back(unfitFigureText(u, name));
            ok = false;
        }
    }
}

void PolygonFormModel::checkAgeClass(LandKind t, bool& ok) {
    if (!grownByYieldModel(t)) return;
    const PolygonRec& p = ws_.CurPolyRec;
    const auto b = static_cast<std::size_t>(t == LandKind::Unmanaged ? 0 : 1);
    if ((t == LandKind::Unmanaged ? p.MORVAgeClass : p.GROVAAgeClass) == 0)
        markError(ageClass[b], kMsgAgeClass, ok);
    else
        markOk(ageClass[b]);
}

void PolygonFormModel::checkAge(LandKind t, bool& ok) {
    if (!hasTimber(t)) return;
    // The panel's age, however it came (a class or typed).
    TextCtl& ageBox = age[static_cast<std::size_t>(static_cast<int>(t) - 2)];
    markOk(ageBox);
    const std::string why = boundProblem(ageBox.text, kAgeBound);
    if (!why.empty() && !kept(ageBox)) markError(ageBox, why, ok);
}

void PolygonFormModel::checkCruisedRows(LandKind t, bool& ok) {
    if (t != LandKind::Cruised) return;
    const CruiseRec& c = ws_.CurCruise;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t r = 11 + i;
        markOk(code[r]);
        markOk(species[r]);
        markOk(number[r]);
        const double v = c.Volume[i];
        if (v < 0)
            markError(number[r], kMsgNegativeVolume, ok);
        else if (const std::string why = boundProblem(number[r].text, kCruisedVolumeBound);
                 !why.empty() && !kept(number[r]))
            markError(number[r], why, ok);
        if (v > 0 && c.Species[i].trimmed().empty()) {
            markError(code[r], kMsgNoCode, ok);
            markError(species[r], kMsgNoCode, ok);
        }
    }
}

void PolygonFormModel::checkCodes(LandKind t, bool& ok) {
    if (t != LandKind::Unmanaged && t != LandKind::Managed && t != LandKind::Cruised) return;
    const int first = t == LandKind::Unmanaged ? 0 : t == LandKind::Managed ? 6 : 11;
    const int end = t == LandKind::Unmanaged ? 6 : t == LandKind::Managed ? 11 : kRows;
    for (int r = first; r < end; ++r)
        if (const std::string& why = codeRefusals_[static_cast<std::size_t>(r)]; !why.empty())
            markError(code[static_cast<std::size_t>(r)], why, ok);
}

void PolygonFormModel::checkTypedMai(LandKind t, bool& ok) {
    if (t != LandKind::Cruised) return;
    // A typed increment (an estimate shows in brackets).
    markOk(mai);
    if (!isNumber(mai.text) || kept(mai)) return;
    if (const std::string why = boundProblem(mai.text, kMaiBound); !why.empty()) markError(mai, why, ok);
}

void PolygonFormModel::checkKnownMai(LandKind t, bool& ok) {
    // An unknown increment ("[ERR]") would grow the curve by an invented
    // 1 m3/ha a year. A typed one stands, and a missing area is marked by
    // its own check.
    // A box holding a text Done refuses is marked with its own reason.
    if (t != LandKind::Cruised || typedIncrement(mai.text) || !estimateInputsRead() || estimatedMai()) return;
    if (SafeInt(age[2].text, kPlain) == 0 && age[2].colour != FieldColour::Error)
        markError(age[2], kMsgCruisedAgeForMai, ok);
    else if (ws_.CurCruise.TotalVolume == 0 && number[11].colour != FieldColour::Error)
        markError(number[11], kMsgCruisedVolumeForMai, ok);
}

void PolygonFormModel::checkArea(LandKind t, bool& ok) {
    const bool required = hasTimber(t);  // land without timber may have no area
    if (!required && TrimFixStr(area.text).empty()) return;
    const PolygonRec& p = ws_.CurPolyRec;
    const FieldBound b = areaBoundIn(p.AreaUnit == 1.0f);
    std::string reason;
    if (!typedNumber(area.text, kPlain, &reason)) {
        markError(area, reason, ok);  // how to write the number ("1 500", "12.5xyz", "12,5", "")
    } else if (required && !(p.Area > 0)) {
        markError(area, kMsgArea, ok);
    } else if ((!kept(area) && (!(p.Area >= 0) || p.Area > b.high)) || p.AreaHa > kAreaBound.high) {
        // The hectares are worked out again when the unit changes, also
        // for an area box not edited: they are held to the bound as well.
        markError(area, boundMessage(b), ok);
    }
}

void PolygonFormModel::checkEstimatedMai(LandKind t, bool& ok) {
    if (t != LandKind::Cruised || mai.colour == FieldColour::Error) return;
    for (const BoundedFigure& f : polygonFigures(ws_.CurPolyRec, ws_.CurCruise)) {
        if (f.bound.what != kMaiEstimateBound.what) continue;
        if (const auto v = figureViolation("", f))
            markError(mai, v->bound + ": check the area, the age and the volumes, or type the MAI.", ok);
    }
}

void PolygonFormModel::checkHarvestYears(LandKind t, bool& ok) {
    if (!hasTimber(t)) return;
    TextCtl& ageBox = age[static_cast<std::size_t>(static_cast<int>(t) - 2)];
    if (ageBox.colour == FieldColour::Error) return;
    const PolygonRec& p = ws_.CurPolyRec;
    const int a = t == LandKind::Unmanaged ? p.MORVAge : t == LandKind::Managed ? p.GROVAAge : ws_.CurCruise.Age;
    const auto years = settingsFigures(ws_.HarvestYears, ws_.PriceAdjPercent,
                                       maxHarvestYears(ws_, ws_.CurPolyIndex, a));
    if (const auto v = figureViolation("", years.front()))
        markError(ageBox,
                  "With this age, the project's " + formatNumber(ws_.HarvestYears, "#,##0") +
                      " years till harvest are too many: " + v->bound + ".",
                  ok);
}

void PolygonFormModel::markRefusedEntries(LandKind, bool& ok) {
    const LandKind t = landKind(ws_.CurPolyRec.ManagementType);
    std::vector<std::pair<TextCtl*, FieldBound>> boxes = {{&area, kAreaBound}, {&harvPerc, kHarvestPercentBound}};
    if (grownByYieldModel(t)) {
        const ModelLine model = t == LandKind::Unmanaged ? ModelLine::Morv : ModelLine::Grova;
        for (const LineBox& b : lineBoxes())
            if (b.line == model && (b.box != &thinTo || thin)) boxes.push_back({b.box, b.bound});
    } else if (t == LandKind::Cruised) {
        for (int r = 11; r <= 16; ++r) boxes.push_back({&number[static_cast<std::size_t>(r)], kCruisedVolumeBound});
        if (typedIncrement(mai.text)) boxes.push_back({&mai, kMaiBound});
    }
    for (const auto& [box, boundOf] : boxes) {
        const FieldBound* bound = &boundOf;
        // An empty box is left to the checks above (an unused row); so is
        // one they refused already for being no number, unless the reader
        // says how to write it ("12,5"). A number the box cannot hold
        // ("12.5" where a whole number goes) is told so: read as 0, it got
        // another reason above.
        std::string why = entryProblem(box->text, *bound);
        if (why.empty() || kept(*box)) continue;
        std::string reason;
        const bool number = typedNumber(box->text, bound->rules, &reason).has_value();
        if (box->colour == FieldColour::Error && !number && box->text.find(',') == std::string::npos) continue;
        if (!number && bound->decimals != kWhole) why = reason;  // how to write the number
        // Where the stand's yield tables hold a narrower range than the
        // box's bound (the managed site index, the densities), the reason
        // names that range, not the bound's ("Type a whole number (40.4 has
        // 1 decimal): The site index of Douglas-fir (FD) on the coast must
        // lie between 15 and 40").
        const std::string boundText = boundMessage(*bound);
        if (const std::string tables = tablesRangeText(*box); !tables.empty() && why.ends_with(boundText))
            why = why.substr(0, why.size() - boundText.size()) + tables;
        markError(*box, why, ok);
    }
}

PolygonFormModel::DoneAction PolygonFormModel::done() {
    formToRecord();
    if (!validate()) return DoneAction::Invalid;
    switch (landKind(ws_.CurPolyRec.ManagementType)) {
        case LandKind::Unmanaged:
        case LandKind::Managed: return DoneAction::Run;
        case LandKind::Cruised:
            buildCruisedCurve(ws_.CurPolyRec, ws_.CurCruise, ws_.CurCurve);
            return DoneAction::Cruise;
        default: return DoneAction::Store;
    }
}

PolygonFormModel::InfoAction PolygonFormModel::infoAction(int row, bool localDocuments,
                                                          const std::string& docFolder) const {
    const int s = speciesOf(row);
    if (species[static_cast<std::size_t>(row)].index <= 0 || s <= 0) return {};
    const SpeciesRec& sp = ws_.SpeciesTable.at(static_cast<std::size_t>(s));
    if (!localDocuments) {
        const std::string a = TrimFixStr(sp.WebPage);
        if (!isWebAddress(a)) return {};
        return {InfoAction::OpenUrl, a};
    }
    const std::string file = TrimFixStr(sp.DocFile);
    const std::string path = docFolder + file;
    std::error_code ec;
    if (!isPlainPdfName(file) || !std::filesystem::is_regular_file(path, ec))
        return {InfoAction::Message, "File not found: " + utf8FromCp1252(path)};
    return {InfoAction::OpenFile, path};
}

void buildCruisedCurve(const PolygonRec& poly, const CruiseRec& cruise, YieldCurveRec& curve) {
    std::array<double, 6> share{};
    if (cruise.TotalVolume != 0)
        for (std::size_t j = 0; j < 6; ++j) share[j] = cruise.Volume[j] / cruise.TotalVolume;
    curve.CulmMAI = static_cast<float>(std::fabs(cruise.MAI));
    // A polygon without area has no volume per hectare (validation keeps
    // such polygons out; this only avoids dividing by zero).
    const double perHa = poly.AreaHa > 0 ? 1.0 / poly.AreaHa : 0.0;
    const int now = std::min<int>(cruise.Age, 120);
    for (int a = 0; a <= 300; ++a) {
        const int d = std::min(a, 120) - now;
        auto& row = curve.Volume[static_cast<std::size_t>(a)];
        float sum = 0.0f;
        for (std::size_t j = 0; j < 6; ++j) {
            row[j] = static_cast<float>(d * static_cast<double>(curve.CulmMAI) * share[j] + cruise.Volume[j] * perHa);
            sum += row[j];
        }
        row[6] = sum;
    }
}

std::string harvestPercentProblem(const std::string& text) { return boundProblem(text, kHarvestPercentBound); }

std::optional<int16_t> harvestPercentOf(const std::string& text) {
    const auto v = boundedNumber(text, kHarvestPercentBound);
    if (!v) return std::nullopt;
    return static_cast<int16_t>(*v);
}

HarvMethModel HarvMethModel::load(int16_t stored) {
    HarvMethModel m;
    m.partial = stored != 100;
    m.percentText = std::to_string(stored);
    return m;
}

std::optional<int16_t> HarvMethModel::result() const {
    if (!partial) return 100;
    return harvestPercentOf(percentText);
}

}  // namespace bkf
