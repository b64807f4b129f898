#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "comma_locale.h"

#include "akcase.h"

using namespace appkit;

namespace {

// The fold's cases: letters of both cases, the signs beside the letters in
// the code table ('@' '[' '`' '{' are a letter's neighbours, 32 apart as a
// letter and its capital are), a Windows-1252 letter above 127 and the
// bytes of a UTF-8 letter, which all stay.
void ExpectTheFoldsCases() {
    struct Fold {
        std::string text, upper, lower;
    };
    const Fold folds[] = {
        {"fdi", "FDI", "fdi"},
        {"Fdi", "FDI", "fdi"},
        {"pLi", "PLI", "pli"},
        {"Units=Metric", "UNITS=METRIC", "units=metric"},
        {"Coastal Douglas-fir", "COASTAL DOUGLAS-FIR", "coastal douglas-fir"},
        {"@[`{AZaz09", "@[`{AZAZ09", "@[`{azaz09"},
        {"\xE9pic\xC9\xFF", "\xE9PIC\xC9\xFF", "\xE9pic\xC9\xFF"},  // Windows-1252 e acute, E acute, y diaeresis
        {"caf\xC3\xA9", "CAF\xC3\xA9", "caf\xC3\xA9"},              // UTF-8 e acute
        {"", "", ""},
    };
    for (const Fold& f : folds) {
        EXPECT_EQ(AsciiUpper(f.text), f.upper) << f.text;
        EXPECT_EQ(AsciiLower(f.text), f.lower) << f.text;
    }
    EXPECT_EQ(AsciiUpper('i'), 'I');
    EXPECT_EQ(AsciiLower('I'), 'i');

    struct Pair {
        std::string a, b;
        bool equal, starts;  // EqualNoCase(a, b), StartsNoCase(a, b)
    };
    const Pair pairs[] = {
        {"Metric", "METRIC", true, true},
        {"metric", "Metric", true, true},
        {"METRICS", "METRIC", false, true},
        {"Fdi", "FD", false, true},
        {"F", "FD", false, false},
        {"pli", "", false, true},
        {"", "", true, true},
        {"\xE9", "\xC9", false, false},
        {"@", "`", false, false},
        {"[", "{", false, false},
        {"IMPERIAL", "imperial", true, true},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(EqualNoCase(p.a, p.b), p.equal) << p.a << " / " << p.b;
        EXPECT_EQ(StartsNoCase(p.a, p.b), p.starts) << p.a << " / " << p.b;
    }
    // Views into longer texts: the letters past a view's end are not its own.
    const std::string_view fdix = "FDIX";
    EXPECT_FALSE(EqualNoCase("FDI", fdix.substr(0, 2)));
    EXPECT_FALSE(EqualNoCase(fdix.substr(0, 2), "fdi"));
    EXPECT_TRUE(EqualNoCase("fdi", fdix.substr(0, 3)));
    EXPECT_FALSE(StartsNoCase(fdix.substr(0, 2), "FDI"));
}

}  // namespace

TEST(AsciiCase, FoldsOnlyTheAsciiLetters) { ExpectTheFoldsCases(); }

// Under Turkish the C library keeps 'i' and 'I' as they are; the fold
// does not follow it.
TEST(AsciiCase, TheSameUnderTheTurkishLocale) {
    appkit::testing::TurkishLocaleScope turkish;
    if (!turkish.active()) GTEST_SKIP() << appkit::testing::TurkishLocale().missing;
    // Through volatiles: the compiler takes toupper as the "C" locale's.
    volatile int smallI = 'i';
    volatile int capital = std::toupper(smallI);
    ASSERT_EQ(capital, 'i') << "the process is not in the Turkish locale";
    ExpectTheFoldsCases();
}
