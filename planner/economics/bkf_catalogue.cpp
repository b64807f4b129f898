#include "bkf_catalogue.h"

#include <algorithm>

#include "bkf_format.h"
#include "bkf_refdata.h"

namespace bkf {

namespace {

constexpr const char* kCRLF = "\r\n";
constexpr const char* kLevels[3] = {"Low", "Medium", "High"};  // the column heads of the catalogue editor
constexpr const char* kCosts[5] = {"cultivation", "harvesting", "transportation", "processing", "other"};

std::string text(std::string_view cp1252) { return utf8FromCp1252(TrimFixStr(cp1252)); }

// A figure with the decimals it holds; more when two differ beyond them.
std::string figure(double v, bool fine) { return formatNumber(v, fine ? "0.0##########" : "0.0###"); }

// Collects the fields two entries differ in, with both figures.
class Changes {
public:
    void text(const std::string& field, const std::string& project, const std::string& program) {
        if (project != program)
            add(field, project.empty() ? "none" : "\"" + project + "\"",
                program.empty() ? "none" : "\"" + program + "\"");
    }
    void number(const std::string& field, double project, double program) {
        if (project == program) return;
        const bool fine = figure(project, false) == figure(program, false);
        add(field, figure(project, fine), figure(program, fine));
    }
    void amount(const std::string& field, Money project, Money program) {
        if (project != program) add(field, formatMoney(project, "$0.00##"), formatMoney(program, "$0.00##"));
    }
    void perUnit(const std::string& cost, int16_t project, int16_t program) {
        auto per = [](int16_t f) { return std::string(f != 0 ? "per unit" : "per hectare"); };
        if ((project != 0) != (program != 0)) add("the " + cost + " cost", per(project), per(program));
    }
    std::vector<std::string> lines;

private:
    void add(const std::string& field, const std::string& project, const std::string& program) {
        lines.push_back(field + ": " + project + " in the project, " + program + " in the program's catalogue");
    }
};

const std::array<Money, 3>& costs(const NTPProductRec& p, int c) {
    const std::array<Money, 3>* all[5] = {&p.CultCost, &p.HarvCost, &p.TranCost, &p.ProcCost, &p.OtherCost};
    return *all[c];
}
int16_t perUnitFlag(const NTPProductRec& p, int c) {
    const int16_t flags[5] = {p.CultPerUnit, p.HarvPerUnit, p.TranPerUnit, p.ProcPerUnit, p.OtherPerUnit};
    return flags[c];
}

std::string productName(const NTPProductRec& p) { return text(p.Name); }

}  // namespace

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
    for (std::size_t k = 0; k < now.size(); ++k) {
        if (k >= defaults.size())
            out.push_back(productName(now[k]) + " (new)");
        else if (!productChanges(now[k], defaults[k]).empty())
            out.push_back(productName(now[k]) + " (changed)");
    }
    for (std::size_t k = now.size(); k < defaults.size(); ++k)
        out.push_back("Product " + std::to_string(k + 1) + " \"" + productName(defaults[k]) +
                      "\" (no longer in the catalogue)");
    return out;
}

std::string catalogueEditsQuestion(const std::vector<std::string>& edits, const std::string& action) {
    std::string list;
    for (const std::string& e : edits) list += kCRLF + e;
    return "The product catalogue holds changes that are not saved as program defaults:" + list + kCRLF + kCRLF +
           "Save them as program defaults before " + action +
           "? No leaves them out of the program's catalogue (a project saved with them keeps them in its file "
           "and offers them when it is opened); Cancel keeps this project open.";
}

std::string saveCatalogueAsDefaults(Workspace& ws, const std::string& path) {
    std::string error = SaveNTPFile(path, ws.NTPCatalogue);
    if (error.empty()) ws.ref.NTPDefaults = ws.NTPCatalogue;
    return error;
}

void restoreCatalogueDefaults(Workspace& ws) { ws.NTPCatalogue = ws.ref.NTPDefaults; }

std::vector<ProductDifference> projectCatalogueDifferences(const Workspace& ws,
                                                           const std::vector<NTPProductRec>& saved) {
    std::vector<ProductDifference> out;
    auto entry = [](const std::vector<NTPProductRec>& cat, int p) {
        return p >= 1 && p <= static_cast<int>(cat.size()) ? &cat[static_cast<std::size_t>(p - 1)] : nullptr;
    };
    for (int i = 1; i <= ws.PolyCount; ++i)
        for (int s = 0; s < 3; ++s) {
            const int p = ws.ntpSlot(i, s).Product;
            if (p <= 0) continue;
            const NTPProductRec* project = entry(saved, p);
            const NTPProductRec* program = entry(ws.NTPCatalogue, p);
            // A file without a catalogue (an older release's) tells nothing
            // about the products the program holds.
            if (program && (project ? productChanges(*project, *program).empty() : saved.empty())) continue;
            auto it = std::find_if(out.begin(), out.end(), [p](const ProductDifference& d) { return d.product == p; });
            if (it == out.end()) {
                ProductDifference d;
                d.product = p;
                d.inProgram = program != nullptr;
                d.inProject = project != nullptr;
                d.name = project ? productName(*project) : program ? productName(*program) : "";
                if (project && program) d.changes = productChanges(*project, *program);
                out.push_back(std::move(d));
                it = out.end() - 1;
            }
            const std::string name = text(ws.Polygons[static_cast<std::size_t>(i)].Name.raw());
            const std::string polygon = name.empty() ? "Unnamed " + std::to_string(i) : name;
            if (std::find(it->polygons.begin(), it->polygons.end(), polygon) == it->polygons.end())
                it->polygons.push_back(polygon);
        }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.product < b.product; });
    return out;
}

std::string productDifferenceLine(const ProductDifference& d) {
    std::string where;
    for (const std::string& p : d.polygons) where += (where.empty() ? "" : ", ") + p;
    std::string line = "Product " + std::to_string(d.product) + (d.name.empty() ? "" : " \"" + d.name + "\"") +
                       " (used in " + where + ")";
    if (!d.inProject && d.inProgram)
        return line +
               " was missing from the catalogue when the project was saved; the program's catalogue now holds it.";
    if (!d.inProject) return line + " is in neither the program's catalogue nor the project file.";
    if (!d.inProgram) return line + " is not in the program's catalogue.";
    std::string changes;
    for (const std::string& c : d.changes) changes += (changes.empty() ? "" : "; ") + c;
    return line + ": " + changes + ".";
}

bool projectEntriesOffered(const std::vector<ProductDifference>& diffs) {
    return std::any_of(diffs.begin(), diffs.end(), [](const ProductDifference& d) { return d.inProject; });
}

std::string projectProductsText(const std::string& lines, bool offered) {
    if (!offered)
        return "This project names products that the program's catalogue does not hold:" + lines + kCRLF + kCRLF +
               "Their figures are kept as the file holds them; they count nothing, and the totals worked without "
               "them read \"missing\", until a product is chosen for their slots.";
    return "This project was saved with products that differ from the program's catalogue:" + lines + kCRLF + kCRLF +
           "Take the project's entries for them? Yes values the project with them; they stay in the program's "
           "catalogue until this project closes, when you are asked whether to save them as program defaults. No "
           "keeps the program's catalogue: a product it does not hold reads \"missing\", and the next save writes "
           "the program's entries into the project file.";
}

void takeProjectEntries(Workspace& ws, const std::vector<NTPProductRec>& saved,
                        const std::vector<ProductDifference>& diffs) {
    auto& cat = ws.NTPCatalogue;
    for (const ProductDifference& d : diffs) {
        if (!d.inProject || d.product < 1 || d.product > static_cast<int>(saved.size())) continue;
        const auto k = static_cast<std::size_t>(d.product);
        while (cat.size() < k) cat.push_back(saved[cat.size()]);
        cat[k - 1] = saved[k - 1];
    }
}

}  // namespace bkf
