// The product catalogue against the program's defaults and against the
// copy a project file keeps, without Qt.
//
// The program's catalogue (ntp.dat) is in force. An entry edited or added in
// the catalogue editor stays in the workspace's catalogue until the project
// closes; it reaches ntp.dat only when saved as the program's defaults. A
// project file keeps the catalogue it was saved with: on opening, every
// entry of it that differs from the program's, and every product a slot
// names that the program's catalogue lacks, is named, and the user may take
// the project's entries. Products are known by their number; a slot whose
// product (its name and unit in the project's copy) is not the program's
// product at that number is named first and is valued either as the
// project's product (taken) or not at all ("missing"), never as another.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

// The figures in which two entries of a product differ, each naming the
// field and both figures ("the Medium value ($ / unit): $40.00 in the
// project, $30.00 in the program's catalogue"), over every field the forms
// show or the valuation reads (the reserved bytes aside). Empty when they
// hold the same product.
std::vector<std::string> productChanges(const NTPProductRec& project, const NTPProductRec& program);
// Whether two entries name the same product: the same name and unit.
bool sameProduct(const NTPProductRec& a, const NTPProductRec& b);

// Product `number` (from 1) as the forms and boxes name it: its name; with
// its unit when an entry of the catalogues holds that name under another
// unit ("Maple syrup in L"); with its number when an entry of another
// number holds that name and unit ("Pine mushrooms, product 3"). The
// entries of one number in two catalogues (the program's and its
// defaults) are that number's product, no namesake of it.
std::string productLabel(int number, const NTPProductRec& product,
                         std::initializer_list<const std::vector<NTPProductRec>*> catalogues);

// The products of the workspace's catalogue that differ from the program's
// defaults (ref.NTPDefaults), each as "Pine mushrooms (changed)",
// "Salal boughs (replaced by Chanterelles)", "Maple syrup (new)" or
// "Product 12 "Birch sap" (no longer in the catalogue)".
std::vector<std::string> catalogueEditsNotSaved(const Workspace& ws);
// The question asked before the project closes while there are such edits
// (Yes saves them as the program's defaults, No leaves them out of the
// program's catalogue, Cancel keeps the project open).
std::string catalogueEditsQuestion(const std::vector<std::string>& edits, const std::string& action);
constexpr const char* kCatalogueEditsTitle = "Save Products";

// Saves the workspace's catalogue as the program's defaults to path
// (ntp.dat, through a temporary file); on success it is the catalogue the
// edits are told against. "" on success, else the reason.
std::string saveCatalogueAsDefaults(Workspace& ws, const std::string& path);
// A write failure of ntp.dat in the user's words: the program's catalogue
// has one folder, so advice to choose another one is replaced.
std::string catalogueWriteReason(std::string reason);
// The catalogue back to the program's defaults.
void restoreCatalogueDefaults(Workspace& ws);

// An entry of the project file's catalogue that differs from the
// program's, or a product a slot names that one of them lacks.
struct ProductDifference {
    int product = 0;                       // catalogue number
    bool inProgram = false;                // the program's catalogue holds the number
    bool inProject = false;                // the project file holds an entry for it
    bool sameProduct = false;              // both hold it, under the same name and unit
    std::string name, projectUnit;         // the project's entry (UTF-8), if any
    std::string programName, programUnit;  // the program's entry at that number, if any
    std::vector<std::string> changes;      // productChanges, when both hold it
    std::vector<std::string> polygons;     // the polygons whose slots name it (none: unused)
    // When the program's entry at this number is not the project's product,
    // the number of a program's entry of the project's name (0 none), and
    // whether it has its unit too, with the figures they differ in.
    int namesake = 0;
    bool namesakeUnit = false;
    std::vector<std::string> namesakeChanges;
    // When the program does not hold the project's entry at this number,
    // the number of its entry that is the very same product (the same
    // name, unit and figures), else 0.
    int sameAt = 0;
};
// Whether the slots of the number name a product other than the program's
// at it (another product, or one that either catalogue lacks).
bool namesAnotherProduct(const ProductDifference& d);
// `saved` is the catalogue the project file holds (empty when it holds
// none: then only the products the program lacks are named). Those whose
// slots name another product come first, then the products used, then the
// entries no slot uses.
std::vector<ProductDifference> projectCatalogueDifferences(const Workspace& ws,
                                                           const std::vector<NTPProductRec>& saved);
// One line for each, for the box shown on opening.
std::string productDifferenceLine(const ProductDifference& d);
// Whether the user can take the project's entry of any of them.
bool projectEntriesOffered(const std::vector<ProductDifference>& diffs);
// The texts of the box shown on opening: the question when the project
// holds entries to take (Yes takes them), else the note naming the
// products that are missing. `lines` already holds the listed lines.
std::string projectProductsText(const std::string& lines, bool offered);
constexpr const char* kProjectProductsTitle = "Products of this project";
// Puts the project's entries listed in force: each replaces the program's
// entry at its number (catalogueEditsNotSaved then names the replaced
// product), or extends the catalogue when it follows its last entry.
// Nothing else is taken.
void takeProjectEntries(Workspace& ws, const std::vector<NTPProductRec>& saved,
                        const std::vector<ProductDifference>& diffs);
// The answer of the box shown on opening: take (Yes) the project's entries
// or not; then a slot whose product is not valued as the product the file
// names names the catalogue's entry that is the very same product, when
// there is one, else it is marked ProductForeign (it reads "missing"); the
// file's catalogue is kept so that a save writes such a product's entry
// again.
void settleProjectProducts(Workspace& ws, const std::vector<NTPProductRec>& saved,
                           const std::vector<ProductDifference>& diffs, bool take);

}  // namespace bkf
