/*
 * Checks the core byte helpers: big-endian reads of words, longs and floats, and rounding a length
 * up to even.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/core.h"

TEST(Bytes, SwapReadsBigEndian) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE};
  EXPECT_EQ(SwapWord(bytes), 0x1234);
  EXPECT_EQ(SwapWord(bytes + 4), 0xFFFE);  // unsigned, not sign-extended
  EXPECT_EQ(SwapLong(bytes), 0x12345678u);
  const uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(static_cast<int32_t>(SwapLong(negative)), -2);
}

TEST(Bytes, SwapFloatDecodesIeeeSingle) {
  struct Case {
    uint8_t Bytes[4];
    float Value;
  };
  const Case cases[] = {
      {{0x3F, 0x80, 0x00, 0x00}, 1.0f},
      {{0xC3, 0x00, 0x80, 0x00}, -128.5f},
      {{0x00, 0x00, 0x00, 0x01}, 1.4e-45f},  // smallest subnormal
      {{0x7F, 0x80, 0x00, 0x00}, INFINITY},
  };
  for (const Case& c : cases) EXPECT_EQ(SwapFloat(c.Bytes), c.Value);
  const uint8_t nan[] = {0x7F, 0xC0, 0x00, 0x00};
  // A NaN equals nothing, not even itself, so it is checked with isnan rather than in the table.
  EXPECT_TRUE(std::isnan(SwapFloat(nan)));
}

TEST(Bytes, PadToEvenRoundsOddUp) {
  EXPECT_EQ(PadToEven(0), 0);
  EXPECT_EQ(PadToEven(25), 26);
  EXPECT_EQ(PadToEven(26), 26);
  // INT32_MAX + 1 needs 64 bits, so the result must be wider than the argument.
  EXPECT_EQ(PadToEven(INT32_MAX), int64_t{1} << 31);  // no overflow at the top
}
