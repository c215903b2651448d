/*
 * Checks the conversions of model floats to fixed-point integers: vertex coordinates scaled into
 * 16 bits, the 64-bit truncation behind them, texture coordinates as bytes, and three coordinates
 * packed into one 32-bit word. Each test runs a table of cases through one function and prints the
 * failing input beside the mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "convert/convert.h"
#include "model/model.h"

// The product is truncated toward zero and then wrapped to 16 bits. For example, 0.01 x -256 =
// -2.56 gives -2, and 200 x 256 = 51200 wraps to 51200 - 65536 = -14336. NaN, infinities and
// products beyond 64 bits give 0, because their truncated value's low 16 bits are all zero; 1e10 x
// 256 = 2.56e12 is an exact multiple of 65536, so it also gives 0.
TEST(Convert, VertexCoordinatesTruncateAndWrap) {
  struct Case {
    float Value;
    int Factor;
    int16_t Expected;
  };
  const Case cases[] = {
      {0.5f, -256, -128},   {1.0f, -256, -256},     {0.25f, 256, 64},      {0.01f, -256, -2},
      {-0.001f, -256, 0},   {128.0f, -256, -32768}, {-128.0f, -256, -32768}, {128.0f, 256, -32768},
      {200.0f, 256, -14336}, {-200.0f, 256, 14336}, {1e10f, 256, 0},       {NAN, 256, 0},
      {INFINITY, 256, 0},   {-INFINITY, -256, 0},   {3.0e38f, 256, 0},     {1.0e-45f, 256, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToVertexCoordinate(c.Value, 1.0, c.Factor), c.Expected) << c.Value << " x " << c.Factor;
}

// The scale multiplies the float in double precision before the factor:
// 10.390625 x 0.7 is 7.2734374999..., 1861.99... units, where a product in
// single precision would round up to 1862.
TEST(Convert, ScaledCoordinatesUseTheDoubleProduct) {
  struct Case {
    float Value;
    double Scale;
    int16_t Expected;
  };
  // 64 x 2 x 256 = 32768 wraps to -32768, and 0.5 x (1/3) x 256 = 42.67 truncates to 42. A scale
  // of 1e-300 leaves nothing above zero.
  const Case cases[] = {
      {10.390625f, 0.7, 1861},   {-10.390625f, 0.7, -1861}, {1.0f, 0.00390625, 1},  {1.0f, 0.003, 0},
      {64.0f, 2.0, -32768},      {100.0f, 2.0, -14336},     {1.0f, 1e-300, 0},      {3.0e38f, 1e10, 0},
      {0.5f, 1.0 / 3, 42},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToVertexCoordinate(c.Value, c.Scale, 256), c.Expected) << c.Value << " x " << c.Scale;
}

// Every product NaN, infinite or outside the 64-bit range gives INT64_MIN. So -2^55 x 256 = -2^63
// and 2^55 x 256 = 2^63 give the same value for opposite reasons, and only an exact product such
// as -2.75 x 256 = -704 comes back unchanged.
TEST(Convert, ProductOutside64BitsGivesLowestValue) {
  EXPECT_EQ(TruncateProduct(NAN, 256), INT64_MIN);
  EXPECT_EQ(TruncateProduct(INFINITY, 256), INT64_MIN);
  EXPECT_EQ(TruncateProduct(3.0e38f, 256), INT64_MIN);
  EXPECT_EQ(TruncateProduct(-0x1p55f, 256), INT64_MIN);  // exactly -2^63 fits
  EXPECT_EQ(TruncateProduct(0x1p55f, 256), INT64_MIN);   // 2^63 does not
  EXPECT_EQ(TruncateProduct(-2.75f, 256), -704);
}

TEST(Convert, TextureCoordinatesScaleBy255AndWrap) {
  const std::pair<float, uint8_t> cases[] = {
      {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.5f, 126}, {-0.25f, 193}, {NAN, 0}, {2.0f, 254},
  };
  for (auto [value, expected] : cases) EXPECT_EQ(ToTextureCoordinate(value), expected) << value;
}

TEST(Convert, PackedVertexRoundsHalvesAwayAndKeepsToItsFields) {
  struct Case {
    int16_t X, Y, Z;
    uint32_t Word;
  };
  const Case cases[] = {
      {16, 0, 0, 1},                                  // 0.5 rounds up
      {-16, 0, 0, 0x7FF},                             // -0.5 rounds down, two's complement in 11 bits
      {15, 48, 0, 0 | 2 << 11},
      {32767, 0, 0, 1023},                            // 1024 is kept to 1023
      {-32768, 0, 0, 0x400},                          // -1024
      {0, 32767, 0, 1023u << 11},
      {0, 0, 32, 1u << 22},
      {0, 0, 32767, 511u << 22},                      // 512 is kept to 511
      {0, 0, -32768, 0x200u << 22},                   // -512
      {-32768, -32768, -32768, 0x400 | 0x400 << 11 | 0x200u << 22},
  };
  for (const Case& c : cases) EXPECT_EQ(PackVertex({c.X, c.Y, c.Z}), c.Word) << c.X << " " << c.Y << " " << c.Z;
}
