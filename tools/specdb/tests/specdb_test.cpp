#include <gtest/gtest.h>
TEST(SpecDb, Placeholder) {}
