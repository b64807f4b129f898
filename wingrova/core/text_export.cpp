/*
 * Builds the print and export text of the table views: a FILE line with a local date, the stand
 * description, and a table written by a caller's TableWriter, all with CR LF line ends.
 * ComposeExport sets the record's column_headings through a scoped guard, so the writer sees the
 * chosen value and the stored value returns afterwards. Helpers split text into lines, count
 * printed pages, suggest an export name and join file versions.
 */
#include "text_export.h"

#include <sstream>

#include "aktext.h"
#include "stand_desc.h"

using appkit::cfmt;

std::string GrovaDate(std::time_t t) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    // A month index outside 0..11 falls back to January instead of reading outside kMonths.
    const int mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
    // %4.4s prints at most four digits of the year; 5 October 2004 gives "Oct  5/2004".
    return cfmt("%s %2d/%4.4s", kMonths[mon], tm.tm_mday, std::to_string(tm.tm_year + 1900).c_str());
}

std::string FileLine(const std::string& title, std::time_t t) {
    // The file's name as the system gives it (UTF-8) in the Windows-1252 of
    // the rest of the text, one byte a character, so that the padding
    // counts characters; a character the code page lacks shows as "?".
    const std::string name = appkit::utf8ToCp1252(title);  // cp1252: a file name printed, "?" for what the page lacks
    return cfmt("FILE    : %-35s%s", name.c_str(), GrovaDate(t).c_str());
}

std::string ExportDelimiter(char choice) { return choice ? std::string(1, choice) : std::string(); }

namespace {

// Sets column_headings for the export and puts the stored value back.
class ColumnHeadingsGuard {
public:
    // The current value is saved before it is overwritten, so the destructor can restore it.
    ColumnHeadingsGuard(InRcd& in, int16_t value) : in_(in), saved_(in.column_headings) { in_.column_headings = value; }
    ~ColumnHeadingsGuard() { in_.column_headings = saved_; }
    ColumnHeadingsGuard(const ColumnHeadingsGuard&) = delete;
    ColumnHeadingsGuard& operator=(const ColumnHeadingsGuard&) = delete;

private:
    InRcd& in_;
    int16_t saved_;
};

}  // namespace

void ComposePrint(std::ostream& out, Document_Output_Tables* rec, const std::string& title, std::time_t now,
                  const TableWriter& writeTable) {
    // A null record, or num_rows of -1, writes nothing.
    if (!rec || rec->num_rows == -1) return;
    out << FileLine(title, now) << "\r\n";
    WriteStandDescriptionHeader(out, rec, "\r\n");
    out << "\r\n";
    writeTable(out, rec, "", "\r\n", true);
}

void ComposeExport(std::ostream& out, Document_Output_Tables* rec, const ExportOptions& opt, const std::string& title,
                   std::time_t now, const TableWriter& writeTable) {
    if (!rec || rec->num_rows == -1) return;
    // The guard lives until the function returns, so writeTable sees 1 or 0.
    ColumnHeadingsGuard guard(rec->input, opt.columnHeaders ? 1 : 0);
    const std::string delim = ExportDelimiter(opt.delimiter);
    if (opt.standDescription) {
        out << FileLine(title, now) << "\r\n";
        WriteStandDescriptionHeader(out, rec, "\r\n");
        out << "\r\n";
        writeTable(out, rec, delim.c_str(), "\r\n", true);
    } else {
        writeTable(out, rec, delim.c_str(), "\r\n", false);
    }
}

std::string SuggestedExportName(const std::string& title) {
    // Cuts at the first dot, so "a.b.grv" becomes "a.txt"; a title with no dot just gains ".txt".
    const size_t dot = title.find('.');
    return (dot == std::string::npos ? title : title.substr(0, dot)) + ".txt";
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        size_t end = nl;
        // A CR is dropped only if it lies inside this line: "a\r\nb" gives "a" and "b".
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        // After a final newline, start equals size, so no empty last line is added.
        start = nl + 1;
    }
    return lines;
}

int LinesPerPage(int pageHeight, int lineHeight) {
    // A line height of zero or less returns 1 instead of dividing by it.
    if (lineHeight <= 0) return 1;
    const int n = pageHeight / lineHeight;
    return n < 1 ? 1 : n;
}

int PageCount(int lines, int perPage) {
    if (perPage < 1) perPage = 1;
    // Rounds up: 25 lines at 10 per page gives 34/10 = 3 pages; 0 lines gives 0, which is raised
    // to 1.
    const int n = (lines + perPage - 1) / perPage;
    return n < 1 ? 1 : n;
}

std::string FileVersionsText(const std::vector<std::pair<std::string, std::optional<std::string>>>& files) {
    std::string s;
    for (const auto& [name, version] : files) {
        if (!version) continue;
        s += cfmt("%s%s: %s", s.empty() ? "" : "\r\n", name.c_str(), version->c_str());
    }
    // The cut counts bytes and may fall inside an entry.
    if (s.size() > 1024) s.resize(1024);
    return s;
}
