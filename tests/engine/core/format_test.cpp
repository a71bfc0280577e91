/*
 * Checks that zero padding counts digits only, so the sign comes on top of the width, longer
 * numbers stay whole, and the lowest 64-bit value survives.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/format.hpp"

TEST(Format, PadsDigitsAfterTheSign) {
  struct Case {
    std::int64_t value;
    int digits;
    const char* expected;
  };
  const Case cases[] = {{7, 3, "007"},   {-7, 3, "-007"}, {1000, 3, "1000"}, {0, 3, "000"},
                        {42, 0, "42"},   {-1000, 3, "-1000"},
                        {std::numeric_limits<std::int64_t>::min(), 3, "-9223372036854775808"}};
  for (const Case& c : cases) EXPECT_EQ(engine::PadDigits(c.value, c.digits), c.expected);
}
