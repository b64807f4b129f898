// Reference data files of the planner: species.dat, fiz.dat, dist.dat,
// distconvert.dat, places.dat, harvest.dat (tab-separated text, first line a
// header) and the binary product catalogue ntp.dat.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bkf_workspace.h"

namespace bkf {

// Where the loaders send their messages: message() is a box the user sees
// (OK button, program title unless given), note() a line for the error log
// that start-up also shows in one box: a line skipped (its key field empty,
// cut short, a figure that is no number or outside the bound its form
// holds it to, an option its category does not have) or a blank figure
// read as 0, each with the file, the line and the reason.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void message(const std::string& text, const std::string& title) = 0;
    virtual void note(const std::string& text) = 0;
};

// A sink that collects everything (tests, batch use).
class CollectingSink : public MessageSink {
public:
    void message(const std::string& text, const std::string& title) override {
        messages.push_back(text);
        titles.push_back(title);
    }
    void note(const std::string& text) override { notes.push_back(text); }
    std::vector<std::string> messages, titles, notes;
};

// Splits text into lines at CR LF, LF or CR; a final line end does not make
// an empty last line.
std::vector<std::string> splitLines(std::string_view text);
// Splits a line at TAB; with limit > 0 into at most that many fields, the
// last keeping the rest of the line.
std::vector<std::string> splitFields(std::string_view line, int limit = 0);

// OpenTextFile: reads the whole file. On failure shows "LoadTextFileErr",
// the description, the reason and the path (CR LF between them) and
// returns nothing.
std::optional<std::string> OpenTextFile(const std::string& path, const std::string& description, MessageSink& sink);

// The figures of the reference files. Each field is read whole (blanks
// around it allowed): a field that holds anything else than one number
// ("12,5", "12.5xyz", "nan") or a number its record cannot hold gives no
// figure, and the loader skips the line with a note. An empty field is 0
// (the loaders note it). Money is also held to the bound of the form that
// takes it (a cost per m³ of harvest.dat to the harvesting form's 10,000),
// and a line with fewer fields than its loader reads is skipped.
enum class FigureRead { Read, NotANumber, OutOfRange };

// A whole number: the number in the C form ("12", "-1", "1e3"), rounded
// half to even, within 16 bits.
FigureRead wholeNumber(std::string_view field, int16_t& out);

// Money: the amount as the forms show it too ("12.5", "$1,000"), straight
// from its digits (AsWritten), or through a 64-bit float rounded to four
// decimals (ViaDouble, for units and cycles kept as floats).
enum class MoneyRead { AsWritten, ViaDouble };
FigureRead moneyFigure(std::string_view field, Money& out, MoneyRead how = MoneyRead::AsWritten);

// Loaders from text (the data lines after the header are parsed; the text
// includes the header line). Each returns false when it changed nothing.
void parseSpeciesFile(std::string_view text, Workspace& ws, MessageSink& sink);
void parseFIZFile(std::string_view text, ReferenceTables& ref, MessageSink& sink);
void parseDistFile(std::string_view text, ReferenceTables& ref, MessageSink& sink);
void parseDistConvertFile(std::string_view text, ReferenceTables& ref, MessageSink& sink);
void parsePlacesFile(std::string_view text, ReferenceTables& ref, MessageSink& sink);
void parseHarvestFile(std::string_view text, ReferenceTables& ref, MessageSink& sink);

// Loaders from files: open with OpenTextFile and the description of the
// file; a file that does not open leaves every table as it was.
bool LoadSpeciesFile(const std::string& path, Workspace& ws, MessageSink& sink);
bool LoadFIZFile(const std::string& path, ReferenceTables& ref, MessageSink& sink);
bool LoadDistFile(const std::string& path, ReferenceTables& ref, MessageSink& sink);
// Appends to DistConvert; the caller empties it first.
bool LoadDistConvertFile(const std::string& path, ReferenceTables& ref, MessageSink& sink);
bool LoadPlacesFile(const std::string& path, ReferenceTables& ref, MessageSink& sink);
bool LoadHarvestFile(const std::string& path, ReferenceTables& ref, MessageSink& sink);

// The product catalogue ntp.dat: a 16-bit count and that many records.
// Parsing keeps the records that are complete; a count the file cannot hold
// is noted and the catalogue holds what was read in full.
std::vector<NTPProductRec> parseNTPCatalogue(std::string_view bytes, MessageSink& sink);
std::string serializeNTPCatalogue(const std::vector<NTPProductRec>& catalogue);
// Reads the file without creating it; a missing or unreadable file gives an
// empty catalogue (noted).
std::vector<NTPProductRec> LoadNTPFile(const std::string& path, MessageSink& sink);
// Writes through a temporary file renamed over the target, so the file is
// complete and of the new length or untouched. Empty string on success,
// else the reason.
std::string SaveNTPFile(const std::string& path, const std::vector<NTPProductRec>& catalogue);

// The catalogue the program reads: the user's own copy in the per-user data
// folder when there is one, else the installed one in the program folder.
// Saving always goes to the user's copy.
std::string userNTPFile(const std::string& userDataFolder);
std::string ntpFileToRead(const std::string& programFolder, const std::string& userDataFolder);

// Products described as tab-separated text, three lines per product (one per
// level): field 0 name, 1 PDF file, 2 web page, 3 notes, 5 unit, 14 other
// cost description (first line); 6 units per ha, 7 cycle, 8 price, 9..13
// cultivation, harvesting, transport, processing and other cost (each
// line). Every cost is per unit. A trailing product with fewer than three
// lines is skipped (noted).
std::vector<NTPProductRec> parseNTPProductsText(std::string_view text, MessageSink& sink);

// The loader set of start-up, each from the program folder in the order
// species, fiz, dist, distconvert, places, harvest, ntp.
struct ReferencePaths {
    std::string programFolder;  // holds the text files
    std::string ntpFile;        // the catalogue in use (user copy or installed)
};
void loadReferenceData(Workspace& ws, const ReferencePaths& paths, MessageSink& sink);

}  // namespace bkf
