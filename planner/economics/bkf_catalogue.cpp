/*
 * Compares product catalogues and words the result for the user: the workspace's catalogue against
 * the program's defaults (ws.ref.NTPDefaults), and the catalogue a project file was saved with
 * against the workspace's. Every comparison rests on productChanges, which fills a Changes
 * collector field by field. On opening, projectCatalogueDifferences lists the numbers that differ,
 * productDifferenceLine and projectProductsText word them, and settleProjectProducts applies the
 * answer by calling takeProjectEntries first when the user takes the entries. It then rewrites the
 * polygons' slots and keeps the file's copy in ws.NTPProjectCopy.
 */
#include "bkf_catalogue.h"

#include <algorithm>
#include <initializer_list>

#include "bkf_filerecord.h"
#include "bkf_format.h"
#include "bkf_refdata.h"
#include "fileio.h"

namespace bkf {

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr const char* kLevels[3] = {"Low", "Medium", "High"};  // the column heads of the catalogue editor
constexpr const char* kCosts[5] = {"cultivation", "harvesting", "transportation", "processing", "other"};

// Names, units, descriptions and notes are compared as this trimmed UTF-8 text, never as the raw
// fixed-width fields.
std::string text(std::string_view cp1252) { return utf8FromCp1252(TrimFixStr(cp1252)); }

// A figure with the decimals it holds; more when two differ beyond them.
std::string figure(double v, bool fine) { return formatNumber(v, fine ? "0.0##########" : "0.0###"); }

// Collects the fields two entries differ in, with both figures.
class Changes {
public:
    // An empty text is shown as "none" and any other text in quotes, so a cleared field reads
    // differently from a blank one.
    void text(const std::string& field, const std::string& project, const std::string& program) {
        if (project != program)
            add(field, project.empty() ? "none" : "\"" + project + "\"",
                program.empty() ? "none" : "\"" + program + "\"");
    }
    // Exact equality is the only test, so any difference at all gets a line, even one smaller than
    // the figures show.
    void number(const std::string& field, double project, double program) {
        if (project == program) return;
        // Both figures are first formatted to four decimals; only when these read alike is the
        // longer pattern used. For example, 1.23451 and 1.23452 both read "1.2345", so they are
        // shown as 1.23451 and 1.23452.
        const bool fine = figure(project, false) == figure(program, false);
        add(field, figure(project, fine), figure(program, fine));
    }
    void amount(const std::string& field, Money project, Money program) {
        if (project != program) add(field, formatMoney(project, "$0.00##"), formatMoney(program, "$0.00##"));
    }
    // Only whether each flag is zero counts: a flag of 1 and one of 2 both mean per unit and add
    // no line.
    void perUnit(const std::string& cost, int16_t project, int16_t program) {
        auto per = [](int16_t f) { return std::string(f != 0 ? "per unit" : "per hectare"); };
        if ((project != 0) != (program != 0)) add("the " + cost + " cost", per(project), per(program));
    }
    // Lines appear in the order the methods are called, which productChanges fixes.
    std::vector<std::string> lines;

private:
    void add(const std::string& field, const std::string& project, const std::string& program) {
        lines.push_back(field + ": " + project + " in the project, " + program + " in the program's catalogue");
    }
};

// c follows the order of kCosts and must lie in 0 to 4, since the array is indexed without a
// check.
const std::array<Money, 3>& costs(const NTPProductRec& p, int c) {
    const std::array<Money, 3>* all[5] = {&p.CultCost, &p.HarvCost, &p.TranCost, &p.ProcCost, &p.OtherCost};
    return *all[c];
}
// Indexed in the same order as costs, so a cost's amounts and its flag go together.
int16_t perUnitFlag(const NTPProductRec& p, int c) {
    const int16_t flags[5] = {p.CultPerUnit, p.HarvPerUnit, p.TranPerUnit, p.ProcPerUnit, p.OtherPerUnit};
    return flags[c];
}

std::string productName(const NTPProductRec& p) { return text(p.Name); }
std::string productUnit(const NTPProductRec& p) { return text(p.Unit.raw()); }

}  // namespace

// Figures are ignored here: two entries with the same name and unit but different prices are still
// the same product.
bool sameProduct(const NTPProductRec& a, const NTPProductRec& b) {
    return productName(a) == productName(b) && productUnit(a) == productUnit(b);
}

std::string productLabel(int number, const NTPProductRec& p,
                         std::initializer_list<const std::vector<NTPProductRec>*> catalogues) {
    // otherUnit adds the unit to the label and sameUnit adds the number; both are set over every
    // listed catalogue.
    bool otherUnit = false, sameUnit = false;
    for (const std::vector<NTPProductRec>* list : catalogues)
        for (std::size_t k = 0; k < list->size(); ++k) {
            const NTPProductRec& q = (*list)[k];
            if (productName(q) != productName(p)) continue;
            // An entry whose zero-based index plus one equals number is taken as this very
            // number's product, so the program's entry 3 and the defaults' entry 3 never mark each
            // other as namesakes.
            if (productUnit(q) != productUnit(p))
                otherUnit = true;
            else if (static_cast<int>(k) + 1 != number)
                sameUnit = true;
        }
    std::string label = productName(p);
    // Only when the name is shared under another unit; an empty unit reads " without a unit".
    if (otherUnit) label += productUnit(p).empty() ? " without a unit" : " in " + productUnit(p);
    if (sameUnit) label += ", product " + std::to_string(number);
    return label;
}

// Each level covers density, cycle, value and the five costs; the per-unit flags and the texts
// follow, once each.
std::vector<std::string> productChanges(const NTPProductRec& a, const NTPProductRec& b) {
    Changes c;
    c.text("the name", productName(a), productName(b));
    c.text("the unit", text(a.Unit.raw()), text(b.Unit.raw()));
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string level = std::string("the ") + kLevels[i] + " ";
        c.number(level + "density (units / ha)", a.UnitsPerHa[i], b.UnitsPerHa[i]);
        c.number(level + "cycle (years)", a.Cycle[i], b.Cycle[i]);
        c.amount(level + "value ($ / unit)", a.Price[i], b.Price[i]);
        for (int k = 0; k < 5; ++k) c.amount(level + kCosts[k] + " cost", costs(a, k)[i], costs(b, k)[i]);
    }
    for (int k = 0; k < 5; ++k) c.perUnit(kCosts[k], perUnitFlag(a, k), perUnitFlag(b, k));
    c.text("the other cost's description", text(a.OtherDesc.raw()), text(b.OtherDesc.raw()));
    c.text("the notes", text(a.Notes), text(b.Notes));
    c.text("the web page", text(a.WebPage), text(b.WebPage));
    c.text("the PDF document", text(a.PdfFile), text(b.PdfFile));
    return c.lines;
}

std::vector<std::string> catalogueEditsNotSaved(const Workspace& ws) {
    const auto& now = ws.NTPCatalogue;
    const auto& defaults = ws.ref.NTPDefaults;
    std::vector<std::string> out;
    // Two products of one name are told apart by their units, and of one
    // name and unit by their numbers.
    auto label = [&](const std::vector<NTPProductRec>& list, std::size_t k) {
        return productLabel(static_cast<int>(k + 1), list[k], {&now, &defaults});
    };
    // Entries are matched by position. Past the end of the defaults an entry is new; with another
    // name or unit it replaced the default; with the same name and unit, any differing figure
    // makes it changed.
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (k >= defaults.size())
            out.push_back(label(now, k) + " (new)");
        else if (!sameProduct(now[k], defaults[k]))
            out.push_back(label(defaults, k) + " (replaced by " + label(now, k) + ")");
        else if (!productChanges(now[k], defaults[k]).empty())
            out.push_back(label(now, k) + " (changed)");
    }
    // Defaults beyond the workspace's last entry were removed from it.
    for (std::size_t k = now.size(); k < defaults.size(); ++k)
        out.push_back("Product " + std::to_string(k + 1) + " \"" + label(defaults, k) +
                      "\" (no longer in the catalogue)");
    return out;
}

std::string catalogueEditsQuestion(const std::vector<std::string>& edits, const std::string& action) {
    std::string list;
    // Each edit starts on its own CRLF line after the heading.
    for (const std::string& e : edits) list += kCRLF + e;
    return "The product catalogue holds changes that are not saved as program defaults:" + list + kCRLF + kCRLF +
           "Save them as program defaults before " + action +
           "? No leaves them out of the program's catalogue (a project saved with them keeps them in its file "
           "and offers them when it is opened); Cancel keeps this project open.";
}

// Only the first advice marker found, checked in the listed order, is cut; everything after it is
// replaced by the folder advice.
std::string catalogueWriteReason(std::string reason) {
    // The program's catalogue has one place, which the user does not
    // choose: advice to choose another name or folder, or to save a copy
    // elsewhere, does not apply to it.
    for (const char* advice : {"; choose ", "; save a copy "})
        if (const std::size_t at = reason.find(advice); at != std::string::npos) {
            reason.erase(at);
            return reason +
                   "; the program keeps its product catalogue in that folder: make the folder writable "
                   "for you, or ask the system's administrator";
        }
    return reason;
}

std::string saveCatalogueAsDefaults(Workspace& ws, const std::string& path) {
    // The user's catalogue, read at start, is the file this save replaces.
    const fileio::ReplacingNotedFile own(path, kCatalogueRole);
    std::string error = SaveNTPFile(path, ws.NTPCatalogue);
    // The defaults follow the catalogue only after a successful save, so catalogueEditsNotSaved
    // then finds nothing, while a failed save keeps every edit listed.
    if (error.empty()) ws.ref.NTPDefaults = ws.NTPCatalogue;
    return catalogueWriteReason(error);
}

void restoreCatalogueDefaults(Workspace& ws) { ws.NTPCatalogue = ws.ref.NTPDefaults; }

namespace {

// Numbers are one-based: 0, negatives and numbers past the end all give nullptr.
const NTPProductRec* entryAt(const std::vector<NTPProductRec>& cat, int p) {
    return p >= 1 && p <= static_cast<int>(cat.size()) ? &cat[static_cast<std::size_t>(p - 1)] : nullptr;
}

// The number of the catalogue's first entry that is the very same product
// as `entry` (name, unit and every figure), else 0.
int veryNumber(const std::vector<NTPProductRec>& cat, const NTPProductRec& entry) {
    for (std::size_t k = 0; k < cat.size(); ++k)
        if (sameProduct(cat[k], entry) && productChanges(cat[k], entry).empty()) return static_cast<int>(k + 1);
    return 0;
}

// The polygons whose slots name each product number (index: the number).
std::vector<std::vector<std::string>> polygonsByProduct(const Workspace& ws) {
    // The outer vector is indexed by product number, so element 0 stays empty and the vector grows
    // to the highest number named plus one.
    std::vector<std::vector<std::string>> out;
    for (int i = 1; i <= ws.PolyCount; ++i)
        for (int s = 0; s < 3; ++s) {
            const int p = ws.ntpSlot(i, s).Product;
            if (p <= 0) continue;
            // Slot numbers of 0 or below were skipped above, so p is at least 1 here.
            if (out.size() <= static_cast<std::size_t>(p)) out.resize(static_cast<std::size_t>(p) + 1);
            const std::string name = text(ws.Polygons[static_cast<std::size_t>(i)].Name.raw());
            // A polygon with several slots naming one product is listed once, by name, or as
            // "Unnamed" with its number when it has none.
            const std::string polygon = name.empty() ? "Unnamed " + std::to_string(i) : name;
            auto& list = out[static_cast<std::size_t>(p)];
            if (std::find(list.begin(), list.end(), polygon) == list.end()) list.push_back(polygon);
        }
    return out;
}

// The program's entry, at another number, of the project's product's name:
// one of its unit as well first.
void nameNamesake(ProductDifference& d, const NTPProductRec& project, const std::vector<NTPProductRec>& cat) {
    // The first pass needs the same name and unit, the second only the name. The search stops at
    // the first hit and never picks the entry at d.product itself; figures are compared only for a
    // same-unit namesake.
    for (const bool unit : {true, false})
        for (std::size_t k = 0; k < cat.size() && d.namesake == 0; ++k) {
            if (static_cast<int>(k) + 1 == d.product || productName(cat[k]) != productName(project)) continue;
            if (unit && productUnit(cat[k]) != productUnit(project)) continue;
            d.namesake = static_cast<int>(k) + 1;
            d.namesakeUnit = unit;
            if (unit) d.namesakeChanges = productChanges(project, cat[k]);
        }
}

// Slots naming another product than the program's come first, then the
// products used, then the entries no slot uses.
int listRank(const ProductDifference& d) { return d.polygons.empty() ? 2 : namesAnotherProduct(d) ? 0 : 1; }

}  // namespace

// A number held by only one catalogue keeps sameProduct false, so it counts as naming another
// product as well.
bool namesAnotherProduct(const ProductDifference& d) { return !d.sameProduct; }

std::vector<ProductDifference> projectCatalogueDifferences(const Workspace& ws,
                                                           const std::vector<NTPProductRec>& saved) {
    const std::vector<std::vector<std::string>> used = polygonsByProduct(ws);
    // The last number is the larger of the saved catalogue's size and the highest slot number. For
    // example, 5 saved entries and a slot naming 8 give used.size() 9, so numbers 1 to 8 are
    // examined.
    const int last = static_cast<int>(std::max(saved.size(), used.empty() ? 0 : used.size() - 1));
    std::vector<ProductDifference> out;
    for (int p = 1; p <= last; ++p) {
        const NTPProductRec* project = entryAt(saved, p);
        const NTPProductRec* program = entryAt(ws.NTPCatalogue, p);
        ProductDifference d;
        d.product = p;
        d.inProgram = program != nullptr;
        d.inProject = project != nullptr;
        if (static_cast<std::size_t>(p) < used.size()) d.polygons = used[static_cast<std::size_t>(p)];
        if (project && program) {
            d.sameProduct = sameProduct(*project, *program);
            d.changes = productChanges(*project, *program);
            // Identical entries at the same number are no difference and are not listed.
            if (d.changes.empty()) continue;
        } else if (!project && (d.polygons.empty() || (program && saved.empty()))) {
            // An entry of the program only, or a file without a catalogue
            // (an older release's), which tells nothing about the products
            // the program holds.
            continue;
        }
        // Looked up only for a project entry; if it is at its own number, this path is reached
        // only when the figures differ.
        if (project) d.sameAt = veryNumber(ws.NTPCatalogue, *project);
        // A namesake is searched only when the program holds no exact copy and its entry at this
        // number has another name or unit.
        if (project && d.sameAt == 0 && !d.sameProduct) nameNamesake(d, *project, ws.NTPCatalogue);
        d.name = project ? productName(*project) : "";
        d.projectUnit = project ? productUnit(*project) : "";
        d.programName = program ? productName(*program) : "";
        d.programUnit = program ? productUnit(*program) : "";
        out.push_back(std::move(d));
    }
    // A stable sort keeps number order within each rank.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProductDifference& a, const ProductDifference& b) { return listRank(a) < listRank(b); });
    return out;
}

std::string productDifferenceLine(const ProductDifference& d) {
    std::string where;
    for (const std::string& p : d.polygons) where += (where.empty() ? "" : ", ") + p;
    const std::string n = std::to_string(d.product);
    const std::string use = where.empty() ? " (used in no polygon)" : " (used in " + where + ")";
    auto named = [](const std::string& name, const std::string& unit) {
        return "\"" + name + "\"" + (unit.empty() ? "" : " (" + unit + ")");
    };
    // The exact copy is mentioned only when slots use the number, since only slots are renumbered
    // to it.
    std::string more = d.sameAt == 0 || d.polygons.empty()
                           ? ""
                           : " The program holds the very same product as product " + std::to_string(d.sameAt) +
                                 ": No values its slots as that.";
    // A product of the program's under the project's name and unit is
    // another product all the same: said, with the first figures they
    // differ in (all of them would fill the box).
    if (d.namesakeUnit) {
        // At most three differing figures are named. For example, five changes show the first
        // three and "; and 2 more".
        constexpr std::size_t kNamed = 3;
        const std::size_t n = d.namesakeChanges.size();
        std::string changes;
        for (std::size_t i = 0; i < std::min(n, kNamed); ++i) changes += (i == 0 ? "" : "; ") + d.namesakeChanges[i];
        if (n > kNamed) changes += "; and " + std::to_string(n - kNamed) + " more";
        more += " The program's product " + std::to_string(d.namesake) + " is also " + named(d.name, d.projectUnit) +
                ", with other figures: " + changes + ".";
    }
    // Both catalogues hold the number under different names or units.
    if (d.inProject && d.inProgram && !d.sameProduct)
        return "Product " + n + use + " is " + named(d.name, d.projectUnit) + " in the project file but " +
               named(d.programName, d.programUnit) + " in the program's catalogue." + more;
    // The project's unit where the program holds a product of its name.
    const std::string name = d.name.empty()    ? ""
                             : d.namesake == 0 ? " \"" + d.name + "\""
                                               : " " + named(d.name, d.projectUnit);
    const std::string line = "Product " + n + name + use;
    // The program holds the number, but the saved file lacked it while slots named it.
    if (!d.inProject && d.inProgram)
        return line + " was missing from the catalogue when the project was saved: it reads \"missing\", not the " +
               "program's product " + n + " " + named(d.programName, d.programUnit) + ".";
    if (!d.inProject) return line + " is in neither the program's catalogue nor the project file.";
    if (!d.inProgram) return line + " is not in the program's catalogue." + more;
    std::string changes;
    for (const std::string& c : d.changes) changes += (changes.empty() ? "" : "; ") + c;
    return line + ": " + changes + "." + more;
}

bool projectEntriesOffered(const std::vector<ProductDifference>& diffs) {
    return std::any_of(diffs.begin(), diffs.end(), [](const ProductDifference& d) { return d.inProject; });
}

// Without offered entries the box only informs; with them, the text explains both answers.
std::string projectProductsText(const std::string& lines, bool offered) {
    if (!offered)
        return "This project names products that the program's catalogue does not hold:" + lines + kCRLF + kCRLF +
               "Their figures are kept as the file holds them; they count nothing, and the totals worked without "
               "them read \"missing\", until a product is chosen for their slots.";
    return "This project was saved with products that differ from the program's catalogue (first those whose "
           "slots name another product than the program's at that number):" +
           lines + kCRLF + kCRLF +
           "Take the project's entries for them? Yes values the project with them: each replaces the program's "
           "product at its number, named above, or is added to the catalogue; they stay in the program's "
           "catalogue until this project closes, when you are asked whether to save them as program defaults. "
           "No keeps the program's catalogue: a slot whose very product it holds under another number names "
           "that number, and one whose product it does not hold, or holds as another "
           "product, reads \"missing\" until a product is chosen for it, and a save keeps the project's entry of "
           "that product in the file; the other entries listed are left out of the file at the next save.";
}

void takeProjectEntries(Workspace& ws, const std::vector<NTPProductRec>& saved,
                        const std::vector<ProductDifference>& diffs) {
    std::vector<int> taken;
    for (const ProductDifference& d : diffs)
        if (d.inProject && d.product >= 1 && d.product <= static_cast<int>(saved.size())) taken.push_back(d.product);
    // The box lists every project entry past the catalogue's last, used or
    // not, the used ones first: taken in number order, each extends the
    // catalogue in turn.
    std::sort(taken.begin(), taken.end());
    auto& cat = ws.NTPCatalogue;
    // Taken in ascending order, each number either replaces an entry or appends right after the
    // last. For example, with 10 entries, taking 11 and 12 appends both, but taking 11 and 13
    // appends 11 and leaves 13 out.
    for (const int p : taken) {
        const auto k = static_cast<std::size_t>(p);
        if (k <= cat.size())
            cat[k - 1] = saved[k - 1];
        else if (k == cat.size() + 1)
            cat.push_back(saved[k - 1]);
        // else: a number past one the list does not hold (a list the box
        // did not show) stays out.
    }
}

void settleProjectProducts(Workspace& ws, const std::vector<NTPProductRec>& saved,
                           const std::vector<ProductDifference>& diffs, bool take) {
    // Taking happens before the slots are judged, so a taken entry already matches its project
    // entry.
    if (take) takeProjectEntries(ws, saved, diffs);
    // The saved catalogue is kept whatever the answer, so a save can write the entries of products
    // marked missing again.
    ws.NTPProjectCopy = saved;
    for (int i = 1; i <= ws.PolyCount; ++i)
        for (int s = 0; s < 3; ++s) {
            PolyNTPRec& slot = ws.ntpSlot(i, s);
            const auto d = std::find_if(diffs.begin(), diffs.end(),
                                        [&](const ProductDifference& x) { return x.product == slot.Product; });
            // Slots whose number is not among the differences keep their product and their flag.
            if (d == diffs.end()) continue;
            const NTPProductRec* now = entryAt(ws.NTPCatalogue, d->product);
            const NTPProductRec* project = entryAt(saved, d->product);
            // Valued at its number only as the product the file names: the
            // very entry (the project's taken), else, with No, the program's
            // product of the same name and unit unless the catalogue holds
            // the very entry under another number, which the slot then
            // names; else missing.
            const bool very = now && project && productChanges(*now, *project).empty();
            // Otherwise the first exact copy elsewhere in the catalogue; 0 when there is none or
            // the project holds no entry.
            const int same = very || !project ? 0 : veryNumber(ws.NTPCatalogue, *project);
            // With No, a program entry of the same name and unit still values the slot, but only
            // when no exact copy exists under another number.
            const bool valued = very || (!take && same == 0 && now && project && d->sameProduct);
            // For example, with No, a project entry 4 that exactly matches the program's entry 7
            // moves the slot to 7 and leaves it unmarked.
            if (same != 0) slot.Product = static_cast<int16_t>(same);
            slot.ProductForeign = !valued && same == 0;
        }
}

}  // namespace bkf
