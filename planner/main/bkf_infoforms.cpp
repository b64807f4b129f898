/*
 * Builds the about box's fixed texts and runs the information form's list without any widgets.
 * fill picks the entries for a mode and selects the first one. select records the selection and
 * calls enable, which works out which of the PDF and Website buttons apply. launch turns a button
 * press into an Action naming an address, a file path or a message. Each entry's data is the
 * record index it stands for, or 0 for a mode's fixed entry, and enable and launch both read the
 * workspace tables through it.
 */
#include "bkf_infoforms.h"

#include <filesystem>

#include "bkf_helpers.h"
#include "bkf_mainmodel.h"

namespace bkf {

std::string aboutVersionText(int major, int, int revision) {
    return "Version " + std::to_string(major) + "." + std::to_string(revision) + " Release  -  May 2007";
}

std::string aboutAcknowledgementIntro() {
    return "We would like to acknowledge and thank the following organizations for the contribution of "
           "their products in Brackenfold Planner Version 2.\n\n";
}

std::string aboutAcknowledgements() {
    return "1.  Tree Book - Forest Service species reference, 2006\n"
           "2.  Harvesters' Handbook of Non-Timber Forest Products - Centre for Woodland Studies,\n"
           "       Brackenfold University, 2005\n"
           "3.  MORV batch yield program, version 4.1 - Forest Inventory Branch\n"
           "4.  bgrova batch yield-table program, version 5.5 - Grova suite developers\n";
}

std::string aboutCredits() {
    return "Developed by:\n"
           "Brackenfold Woodland Services\n"
           "(with the Small Woodlands Programme)\n"
           "\n"
           "12 Fernside Road\n"
           "Brackenfold\n"
           "BF1 2AB\n"
           "\n"
           "Tel: 555 0100\n"
           "Web: https://example.org/brackenfold/\n"
           "\n"
           "Made for the Small Woodlands Programme\n"
           "of the Ministry of Forests";
}

namespace {
std::string trimmedUtf8(const std::string& s) { return utf8FromCp1252(TrimFixStr(s)); }
// A name or address made only of blanks counts as absent, so its button stays disabled.
bool present(const std::string& s) { return !TrimFixStr(s).empty(); }

// A document is offered only when the trimmed name passes isPlainPdfName and a regular file exists
// at docFolder plus that name. Otherwise the result is a Message whose text shows the path
// converted to UTF-8. The error_code keeps a filesystem failure from throwing, and such a failure
// reads as not found.
InfoList::Action pdfAction(const std::string& docFolder, const std::string& name) {
    const std::string file = TrimFixStr(name);
    const std::string path = docFolder + file;
    std::error_code ec;
    if (!isPlainPdfName(file) || !std::filesystem::is_regular_file(path, ec))
        return {InfoList::Action::Message, "File not found: " + utf8FromCp1252(path)};
    return {InfoList::Action::OpenFile, path};
}

// An address that isWebAddress refuses gives the default Action, kind None, so the press does
// nothing.
InfoList::Action webAction(const std::string& address) {
    const std::string a = TrimFixStr(address);
    if (!isWebAddress(a)) return {};
    return {InfoList::Action::OpenUrl, a};
}
}  // namespace

void InfoList::fill(const Workspace& ws, Mode mode) {
    mode_ = mode;
    entries_.clear();
    // Prices are kept per zone: index 1 when the project is interior, else 0.
    const std::size_t zone = ws.CurProject.Interior != 0 ? 1 : 0;
    if (mode == Species) {
        // The fixed first entry has data 0, which enable and launch treat as the one entry that
        // has only a web address.
        entries_.push_back({"Sprigmark", 0});
        // Species records are 1-based, and the loop stops at SpeciesCount or at the table's end,
        // whichever comes first. A species whose price in the project's zone is the default Money
        // is left out, so an entry's data is its table index, not its list position.
        for (int i = 1; i <= ws.SpeciesCount && static_cast<std::size_t>(i) < ws.SpeciesTable.size(); ++i) {
            const SpeciesRec& s = ws.SpeciesTable[static_cast<std::size_t>(i)];
            if (s.Price[zone] != Money()) entries_.push_back({trimmedUtf8(s.Name), i});
        }
    } else if (mode == Products) {
        // Product data is 1-based while NTPCatalogue is 0-based, hence i - 1. With no products the
        // list stays empty.
        for (int i = 1; i <= ws.NTPCount(); ++i)
            entries_.push_back({trimmedUtf8(ws.NTPCatalogue[static_cast<std::size_t>(i - 1)].Name), i});
    } else {
        entries_.push_back({"Regional Map", 0});
    }
    // Only the Products list can be empty, and then select(-1) turns both buttons off.
    select(ws, entries_.empty() ? -1 : 0);
}

void InfoList::select(const Workspace& ws, int index) {
    // Any index outside the entries, such as -1 from a list with no current row, means no
    // selection.
    selected_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
    enable(ws);
}

void InfoList::enable(const Workspace& ws) {
    // Both flags are cleared first, so a missing selection or an index that no longer reaches a
    // record leaves both buttons off.
    pdf_ = web_ = false;
    if (selected_ < 0) return;
    const int n = entries_[static_cast<std::size_t>(selected_)].data;
    if (mode_ == Species) {
        if (n == 0) {
            web_ = true;
            return;
        }
        if (n < 1 || static_cast<std::size_t>(n) >= ws.SpeciesTable.size()) return;
        const SpeciesRec& s = ws.SpeciesTable[static_cast<std::size_t>(n)];
        pdf_ = present(s.DocFile);
        web_ = present(s.WebPage);
    } else if (mode_ == Products) {
        if (n < 1 || n > ws.NTPCount()) return;
        const NTPProductRec& p = ws.NTPCatalogue[static_cast<std::size_t>(n - 1)];
        pdf_ = present(p.PdfFile);
        web_ = present(p.WebPage);
    } else {
        // The single map entry has both a document and an address.
        pdf_ = web_ = true;
    }
}

// Button 1 is the website and any other value the PDF. Indices are checked again against the
// tables rather than relying on the enabled flags, so an entry that no longer reaches a record
// returns None.
InfoList::Action InfoList::launch(const Workspace& ws, int button, const std::string& docFolder) const {
    if (selected_ < 0) return {};
    const int n = entries_[static_cast<std::size_t>(selected_)].data;
    const bool web = button == 1;
    if (mode_ == Species) {
        // This entry has only an address, so its PDF press does nothing.
        if (n == 0) return web ? Action{Action::OpenUrl, kSpeciesBookAddress} : Action{};
        if (n < 1 || static_cast<std::size_t>(n) >= ws.SpeciesTable.size()) return {};
        const SpeciesRec& s = ws.SpeciesTable[static_cast<std::size_t>(n)];
        return web ? webAction(s.WebPage) : pdfAction(docFolder, s.DocFile);
    }
    if (mode_ == Products) {
        if (n < 1 || n > ws.NTPCount()) return {};
        const NTPProductRec& p = ws.NTPCatalogue[static_cast<std::size_t>(n - 1)];
        return web ? webAction(p.WebPage) : pdfAction(docFolder, p.PdfFile);
    }
    // The regional map uses fixed names: kRegionalMapAddress for the web, and regdismap.PDF under
    // docFolder for the document, reported as not found when that file is missing.
    if (web) return {Action::OpenUrl, kRegionalMapAddress};
    const std::string path = docFolder + "regdismap.PDF";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {Action::Message, "File not found: " + path};
    return {Action::OpenFile, path};
}

InfoList::Action InfoList::doubleClick(const Workspace& ws, bool helpModePdf, const std::string& docFolder) const {
    // helpModePdf picks the PDF button (0), otherwise the Website button (1). When the preferred
    // button is disabled the double click does nothing and does not fall back to the other button.
    const int button = helpModePdf ? 0 : 1;
    if (!(button == 0 ? pdf_ : web_)) return {};
    return launch(ws, button, docFolder);
}

}  // namespace bkf
