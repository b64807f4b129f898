// What a stand document, its views and the dialogs over them take from the
// program: the main window (owner of messages), the program's site-index
// engine, the printer, the settings file, the display font, the preferences
// and the choices the table views keep between them.
//
// The program (GrovaApp) is the one implementation. It hands itself to each
// document it makes; a document hands it to its views. A document made
// without one (null) works on its own: its messages have no owner, its
// engine is made without the program's, its views show the fixed-pitch
// default font and print through no program printer. Whoever holds a
// context never outlives the program, and never reaches it any other way.
#pragma once

#include <QFont>
#include <cstdint>
#include <string>

#include "grova_prefs.h"

class Vexlor_Engine;
namespace appkit {
class Frame;
class Printer;
}  // namespace appkit

// The display font of the tables: `family` at `pixelSize`, always a
// fixed-pitch face. "Courier New" (the settings file's usual name) and
// "Courier" map to Liberation Mono, which has the same metrics; a family
// that is not installed or not fixed-pitch gives the system's fixed font.
QFont GrovaFixedFont(const std::string& family, int pixelSize);

class GrovaContext {
public:
    virtual ~GrovaContext() = default;

    // The main window; null until it is built.
    virtual appkit::Frame* frame() const = 0;
    // The program's site-index engine (the documents' engines start from
    // its curve choices); null before start-up and after shut-down.
    virtual Vexlor_Engine* engine() const = 0;
    // The program's printer with its page set-up, made on first use.
    virtual appkit::Printer& printer() = 0;
    // Raised while a print or its dialog is in progress.
    virtual int& printsInProgress() = 0;

    GrovaPreferences prefs;
    std::string iniPath;         // the settings file (the start-up defaults of new stands)
    std::string programFolder;   // the program's folder (help, the plotting program)
    QFont displayFont;           // the tables' font, fixed-pitch
    int newDocumentCounter = 1;  // the number in the next new stand's title
    bool printMode = false;      // printing a file unattended: views ask nothing
    // Held for the table views and dialogs, never stored: the last plot
    // choice (-1 none) and its text, the debris table's options, and the
    // zone list of the geography dialog (false: all zones).
    int plotChoice = -1;
    std::string plotChoiceText;
    struct DebrisOptions {
        int32_t from = 0;
        int32_t to = 0;
        int32_t mode = 0;
        uint8_t trees = 0;
    } debrisOptions;
    bool regionalZoneList = false;
};
