// Printing and export text of the table views, free of windows: the
// "FILE" line with its date, the export composition, the suggested export
// name, the pagination of a printout, the file-versions text and the
// start-up prompt's choice.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "document_tables.h"

// "Oct  5/2004": month abbreviation (English), the day padded to 2, the year.
std::string GrovaDate(std::time_t t);
// "FILE    : %-35s%s" with the title and the date (no line end), in
// Windows-1252 like the rest of a print or export: `title` is the file's
// name as the system gives it (UTF-8).
std::string FileLine(const std::string& title, std::time_t t);

// The export delimiter of the export dialog's choice: '\0' for Space and for
// Other with an empty text, else the character. Written as a text of 0 or 1
// characters.
std::string ExportDelimiter(char choice);

// A table writer: (out, record, delimiter, lineEnd, withTitle).
using TableWriter = std::function<void(std::ostream&, Document_Output_Tables*, const char*, const char*, bool)>;

struct ExportOptions {
    char delimiter = 0;          // 0: Space
    bool columnHeaders = false;  // the record's column_headings during the export
    bool standDescription = false;
};
// Writes the export text of a view: with the stand description, the FILE
// line, the description, an empty line and the table with its title;
// otherwise the table alone. Nothing when the record has no run. The
// record's column_headings is set for the writing and put back afterwards.
void ComposeExport(std::ostream& out, Document_Output_Tables* rec, const ExportOptions& opt, const std::string& title,
                   std::time_t now, const TableWriter& writeTable);
// The print text: FILE line, description, empty line, the table with its
// title (delimiter ""). Nothing when the record has no run.
void ComposePrint(std::ostream& out, Document_Output_Tables* rec, const std::string& title, std::time_t now,
                  const TableWriter& writeTable);

// The title with everything from its first "." replaced by ".txt".
std::string SuggestedExportName(const std::string& title);

// Lines of a text for printing: split at CR LF or LF; a final line end
// starts no further line.
std::vector<std::string> SplitLines(const std::string& text);
// At least one line per page.
int LinesPerPage(int pageHeight, int lineHeight);
// ceil(lines / perPage), at least 1.
int PageCount(int lines, int perPage);

// The file-versions list: "name: version" lines joined by CR LF, entries
// without a version skipped, cut at 1024 characters.
std::string FileVersionsText(const std::vector<std::pair<std::string, std::optional<std::string>>>& files);

// The start-up prompt: OK stores the choice and the "do not show" box.
struct PrefaceChoice {
    int prefaceDefault = 0;  // 0 New, 1 Open
    bool skipPreface = false;
};
