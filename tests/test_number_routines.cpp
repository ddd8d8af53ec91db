/*
 * Checks three helpers from NumberRoutines by example: HexPadded's upper-case hex with zero
 * padding up to a minimum width, InRangeOrDefault's inclusive bounds, and Increment's refusal to
 * step past the int32 maximum.
 */
#include <gtest/gtest.h>

#include <limits>

#include "routines/NumberRoutines.h"

namespace nachtwache {
namespace {

struct HexCase {
    std::int32_t value;
    std::int32_t width;
    const char *expected;
};

class HexPaddedTest : public testing::TestWithParam<HexCase> {};

TEST_P(HexPaddedTest, PadsWithoutCutting) {
    EXPECT_EQ(HexPadded(GetParam().value, GetParam().width), GetParam().expected);
}

// A value wider than the width is never cut: 0xABCDE at width 4 gives five digits. A negative
// value prints its 32-bit two's-complement digits, and a width of zero or below means no padding.
INSTANTIATE_TEST_SUITE_P(Cases, HexPaddedTest,
                         testing::Values(HexCase{256, 4, "0100"}, HexCase{3, 4, "0003"},
                                         HexCase{0xABCDE, 4, "ABCDE"}, HexCase{-1, 4, "FFFFFFFF"},
                                         HexCase{-2, 10, "00FFFFFFFE"}, HexCase{0, 0, "0"},
                                         HexCase{10, -3, "A"}, HexCase{0xBEEF, 4, "BEEF"}));

TEST(InRangeOrDefault, KeepsOnlyValuesWithinTheBounds) {
    EXPECT_EQ(InRangeOrDefault(1, 1, 3, 1), 1);
    EXPECT_EQ(InRangeOrDefault(3, 1, 3, 1), 3);
    EXPECT_EQ(InRangeOrDefault(0, 1, 3, 1), 1);
    EXPECT_EQ(InRangeOrDefault(4, 1, 3, 1), 1);
    // An out-of-range value gives the default even when that default lies outside the bounds, here
    // 7 for the range 1 to 3.
    EXPECT_EQ(InRangeOrDefault(-1, 1, 3, 7), 7);
}

TEST(Increment, RefusesToOverflow) {
    std::int32_t counter = 41;
    EXPECT_TRUE(Increment(counter));
    EXPECT_EQ(counter, 42);
    counter = std::numeric_limits<std::int32_t>::max();
    // On overflow false is returned and the counter keeps its maximum.
    EXPECT_FALSE(Increment(counter));
    EXPECT_EQ(counter, std::numeric_limits<std::int32_t>::max());
}

}  // namespace
}  // namespace nachtwache
