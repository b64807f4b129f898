// The product catalogue against the program's defaults and against the
// copy a project file keeps, without Qt.
//
// The program's catalogue (ntp.dat) is in force. An entry edited or added in
// the catalogue editor stays in the workspace's catalogue until the project
// closes; it reaches ntp.dat only when saved as the program's defaults. A
// project file keeps the catalogue it was saved with: on opening, the
// products its slots use whose saved entry differs from the program's (or
// which the program's catalogue lacks) are named, and the user may take the
// project's entries for them.
#pragma once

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

// The products of the workspace's catalogue that differ from the program's
// defaults (ref.NTPDefaults), each as "Pine mushrooms (changed)",
// "Maple syrup (new)" or "Product 12 (no longer in the catalogue)".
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
// The catalogue back to the program's defaults.
void restoreCatalogueDefaults(Workspace& ws);

// A product the slots of the project use whose entry in the project file
// differs from the program's, or which the program's catalogue lacks.
struct ProductDifference {
    int product = 0;                    // catalogue position
    bool inProgram = false;             // the program's catalogue holds the position
    bool inProject = false;             // the project file holds an entry for it
    std::string name;                   // the project's name for it (UTF-8), else the program's, if any
    std::vector<std::string> changes;   // productChanges, when both hold it
    std::vector<std::string> polygons;  // the polygons whose slots name it
};
// `saved` is the catalogue the project file holds (empty when it holds
// none: then only the products the program lacks are named).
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
// Puts the project's entries of the products listed in force: each
// replaces the program's entry at its position, and a position beyond the
// catalogue extends it with the project's entries up to it.
void takeProjectEntries(Workspace& ws, const std::vector<NTPProductRec>& saved,
                        const std::vector<ProductDifference>& diffs);

}  // namespace bkf
