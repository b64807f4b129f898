// The about box's texts and the information form's list without Qt: which
// entries each mode lists, which buttons a selection enables, and what a
// launch opens. Addresses and document names from data files are opened
// only in a safe form: a web page only as an http or https address, a
// document only as a plain ".pdf" file name under the program's Doc folder.
#pragma once

#include <string>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

// "Version 2.0 Release  -  May 2007" (major and revision; the minor number
// is not shown).
std::string aboutVersionText(int major, int minor, int revision);
std::string aboutAcknowledgementIntro();
std::string aboutAcknowledgements();
std::string aboutCredits();

class InfoList {
public:
    enum Mode { Species = 0, Products = 1, Maps = 2 };
    struct Entry {
        std::string text;  // UTF-8
        int data = 0;
    };
    // What a launch does: open an address or a file, or show a message.
    struct Action {
        enum Kind { None, OpenUrl, OpenFile, Message } kind = None;
        std::string target;  // the address, the path or the message text
    };

    // Fills the list for a mode and selects the first entry.
    void fill(const Workspace& ws, Mode mode);
    Mode mode() const { return mode_; }
    const std::vector<Entry>& entries() const { return entries_; }
    int selected() const { return selected_; }
    void select(const Workspace& ws, int index);
    bool pdfEnabled() const { return pdf_; }
    bool webEnabled() const { return web_; }
    // cmdLaunch(0) PDF and (1) Website; docFolder is "<program>/Doc/".
    Action launch(const Workspace& ws, int button, const std::string& docFolder) const;
    // The double click: the preferred button by the help mode, when enabled.
    Action doubleClick(const Workspace& ws, bool helpModePdf, const std::string& docFolder) const;

private:
    void enable(const Workspace& ws);
    Mode mode_ = Species;
    std::vector<Entry> entries_;
    int selected_ = -1;
    bool pdf_ = false, web_ = false;
};

}  // namespace bkf
