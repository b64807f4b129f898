// A test may write the factors: a hand calculation shows them.
EXPECT_DOUBLE_EQ(Shown(10.0), 10.0 * 3.28);
EXPECT_DOUBLE_EQ(Factor(false), metric ? 1.0 : 3.28);
