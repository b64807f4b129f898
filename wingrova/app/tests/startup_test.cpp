// wingrova as a user of a decimal-comma locale starts it: Qt's application
// object puts the C library in the user's locale, and the program puts its
// numbers back in the C form before anything is read, shown or written.
#include <gtest/gtest.h>

#include "comma_locale.h"

TEST(WinGrovaStartUp, NumbersAreInTheCFormUnderADecimalCommaLocale) {
    const appkit::testing::CommaLocale& comma = appkit::testing::DecimalCommaLocale();
    if (!comma.missing.empty()) GTEST_SKIP() << comma.missing;
    EXPECT_TRUE(appkit::testing::StartsWithCNumbers("wingrova"));
}
