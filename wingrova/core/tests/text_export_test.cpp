// The print and export texts: date and FILE line, export composition with
// its delimiters and headings, the suggested name, pagination and the
// file-versions list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "standsim.h"
#include "text_export.h"

namespace {

std::time_t Utc(int y, int mon, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    return timegm(&tm);
}

class TextExport : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        rec = std::make_unique<Document_Output_Tables>();
        rec->num_rows = 5;
        rec->input.num_species = 1;
        rec->input.stand_summary = -1;
        rec->input.species_summary = -1;
        rec->input.column_headings = 0;
    }
    std::unique_ptr<Document_Output_Tables> rec;
};

TEST_F(TextExport, DateAndFileLine) {
    EXPECT_EQ(GrovaDate(Utc(2004, 10, 5)), "Oct  5/2004");
    EXPECT_EQ(GrovaDate(Utc(1999, 12, 31)), "Dec 31/1999");
    EXPECT_EQ(FileLine("stand.grv", Utc(2004, 10, 5)), "FILE    : stand.grv                          Oct  5/2004");
}

// The file's name (UTF-8 from the system) in the one encoding of the
// print, one byte a character, padded by characters to 35.
TEST_F(TextExport, FileLineHoldsTheNameInWindows1252PaddedByCharacters) {
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"x\xC3\xA9pinette.grv", "x\xE9pinette.grv"},
        {"\xC5\x92uvre.grv", "\x8Cuvre.grv"},
        {"\xE2\x82\xAC.grv", "\x80.grv"},
        {"x\xC5\x81.grv", "x?.grv"},  // no such character in the code page
        {"\xF0\x9F\x8C\xB2.grv", "?.grv"},
    };
    for (const auto& c : cases) {
        const std::string line = FileLine(c.name, Utc(2004, 10, 5));
        EXPECT_EQ(line,
                  "FILE    : " + std::string(c.bytes) + std::string(35 - std::strlen(c.bytes), ' ') + "Oct  5/2004")
            << c.name;
        // The date stands where it stands for a name of plain letters.
        EXPECT_EQ(line.find("Oct"), 45u) << c.name;
    }
}

TEST_F(TextExport, ComposesWithDelimiterHeadingsAndDescription) {
    std::vector<std::string> seen;
    int headingsSeen = -1;
    auto writer = [&](std::ostream& out, Document_Output_Tables* r, const char* d, const char* e, bool t) {
        seen.push_back(std::string(d ? d : "<null>") + (t ? "+title" : ""));
        headingsSeen = r->input.column_headings;
        out << "row" << e;
    };
    struct Case {
        char delimiter;
        std::string expected;
    };
    for (const Case& c : {Case{0, ""}, Case{',', ","}, Case{';', ";"}, Case{'\t', "\t"}, Case{'#', "#"}}) {
        seen.clear();
        std::ostringstream out;
        ExportOptions opt;
        opt.delimiter = c.delimiter;
        opt.columnHeaders = true;
        ComposeExport(out, rec.get(), opt, "t", 0, writer);
        EXPECT_EQ(out.str(), "row\r\n");
        EXPECT_EQ(seen, (std::vector<std::string>{c.expected}));
        EXPECT_EQ(headingsSeen, 1);
        EXPECT_EQ(int{rec->input.column_headings}, 0);  // the stored setting is kept
    }
    // With the stand description: FILE line, header, empty line, titled
    // table; the file's name and the project title in one encoding.
    std::ostringstream out;
    ExportOptions opt;
    opt.standDescription = true;
    std::strcpy(rec->input.project_description, "\x8Cuvre \xE9pinette");
    ComposeExport(out, rec.get(), opt, "\xC5\x92uvre \xC3\xA9pinette.grv", Utc(2004, 10, 5), writer);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "FILE    : \x8Cuvre \xE9pinette.grv                 Oct  5/2004");
    EXPECT_NE(text.find("PROJECT : \x8Cuvre \xE9pinette "), std::string::npos);
    EXPECT_NE(text.find("\r\nAGENCY  : "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 9), "\r\n\r\nrow\r\n");
    EXPECT_EQ(seen.back(), "+title");
    EXPECT_EQ(headingsSeen, 0);
    // Before the first run nothing is written.
    rec->num_rows = -1;
    std::ostringstream none;
    ComposeExport(none, rec.get(), opt, "x", 0, writer);
    ComposePrint(none, rec.get(), "x", 0, writer);
    EXPECT_EQ(none.str(), "");
}

TEST_F(TextExport, SuggestedNamePaginationAndVersions) {
    EXPECT_EQ(SuggestedExportName("UnNamed1"), "UnNamed1.txt");
    EXPECT_EQ(SuggestedExportName("stand.v2.grv"), "stand.txt");

    EXPECT_EQ(SplitLines("a\r\nb\r\n").size(), 2u);
    EXPECT_EQ(SplitLines("a\nb\n\nc").size(), 4u);
    EXPECT_EQ(LinesPerPage(1000, 20), 50);
    EXPECT_EQ(LinesPerPage(10, 20), 1);  // a line larger than the page
    EXPECT_EQ(LinesPerPage(100, 0), 1);
    EXPECT_EQ(PageCount(100, 50), 2);  // exactly two pages
    EXPECT_EQ(PageCount(101, 50), 3);
    EXPECT_EQ(PageCount(0, 50), 1);

    EXPECT_EQ(FileVersionsText({{"wingrova", "3.2.0"}, {"dwb", std::nullopt}, {"vexlor", "1.20"}}),
              "wingrova: 3.2.0\r\nvexlor: 1.20");
    const std::string longList = FileVersionsText({{"x", std::string(2000, 'v')}});
    EXPECT_EQ(longList.size(), 1024u);
}

}  // namespace
