// Test support for numbers and letters under the user's locale, free of Qt.
//
// The test programs run under C.UTF-8, where "12.5" is 12.5 and 'i' is 'I'
// in capitals whatever the code does. These helpers give two locales built
// with localedef: one that writes decimal commas (French as written in
// Canada) and the Turkish one, whose C library leaves 'i' and 'I' as they
// are when it changes case. The build makes them once, in its folder
// test-locales; a program that finds one missing or not working there
// builds its own into a temporary folder. They switch a test's
// process to one as Qt's application object does with the user's locale,
// and start a program of the suite under it to see what the C library's
// numbers are when the program's event loop begins.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appkit::testing {

// A locale for the tests, found (or built) on first use. `folder` is what
// LOCPATH names: the build's test-locales, or the test program's temporary
// folder, removed when it ends; `missing` says why there is none ("" when
// there is one).
struct TestLocale {
    std::string folder;
    std::string name;
    std::string missing;
};
using CommaLocale = TestLocale;

// fr_CA.UTF-8: numbers are written "1,5".
const TestLocale& DecimalCommaLocale();
// tr_TR.UTF-8: the C library's toupper('i') is 'i' and tolower('I') is
// 'I' (their Turkish pairs are no single byte), so strcasecmp("Fdi",
// "FDI") is not 0.
const TestLocale& TurkishLocale();

// Puts every category of the C library in `locale`, as Qt's application
// object does with a user's locale, for the scope's life, and sets LC_ALL
// and LOCPATH so that programs started meanwhile run in it too; the old
// state comes back at its end. active() is false (and nothing changed)
// when there is no such locale: the test then skips with its `missing`.
class LocaleScope {
public:
    explicit LocaleScope(const TestLocale& locale);
    ~LocaleScope();
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool active() const { return active_; }

private:
    void RestoreEnvironment();
    bool active_ = false;
    bool hadLcAll_ = false;
    std::string oldLcAll_;
    std::string oldLocale_;
    bool hadLocPath_ = false;
    std::string oldLocPath_;
};

// The decimal-comma locale's scope (skip with DecimalCommaLocale().missing).
class CommaLocaleScope : public LocaleScope {
public:
    CommaLocaleScope() : LocaleScope(DecimalCommaLocale()) {}
};

// The Turkish locale's scope (skip with TurkishLocale().missing).
class TurkishLocaleScope : public LocaleScope {
public:
    TurkishLocaleScope() : LocaleScope(TurkishLocale()) {}
};

// Runs every test of a test program in the decimal-comma locale, as a
// program's process is once Qt has put it in a user's locale:
//   const auto* const kComma =
//       ::testing::AddGlobalTestEnvironment(new appkit::testing::CommaLocaleEnvironment);
// Without such a locale the tests run as before, and the program says why.
class CommaLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    CommaLocaleScope* scope_ = nullptr;
};

// What a program's C library does with numbers when its event loop
// begins (the program then ends there).
struct StartUpNumbers {
    bool reachedLoop = false;  // false: it ended or hung before its loop
    std::string numeric;       // setlocale(LC_NUMERIC, nullptr)
    std::string monetary;      // setlocale(LC_MONETARY, nullptr): the user's
    std::string printed;       // printf("%.2f", 1.5)
    std::string read;          // strtod("12.5"), "12.5" when right
    std::string detail;        // how it ended, for the test's message
};

// Starts `program` (a path) with `args` in `folder` under the decimal-comma
// locale (LC_ALL), on Qt's offscreen platform, with `extraEnv`
// ("NAME=value") added, and reports the numbers at its event loop.
// Gives up after `seconds`, ending the program.
StartUpNumbers NumbersAtStartUp(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder, const std::vector<std::string>& extraEnv = {},
                                int seconds = 60);
// The same under `locale`.
StartUpNumbers NumbersAtStartUpIn(const TestLocale& locale, const std::string& program,
                                  const std::vector<std::string>& args, const std::string& folder,
                                  const std::vector<std::string>& extraEnv = {}, int seconds = 60);

// The start-up check of a program with a window: `program` (a name in the
// test's bin folder, where the tests run) started with `args` under the
// decimal-comma locale, in a temporary folder that is also its home (so
// that nothing of the user's is read or written), has the user's locale
// in force and its numbers in the C form ("1.50", 12.5 read from "12.5")
// when its event loop begins. The caller skips first when
// DecimalCommaLocale().missing is not empty.
::testing::AssertionResult StartsWithCNumbers(const std::string& program, const std::vector<std::string>& args = {});

}  // namespace appkit::testing
