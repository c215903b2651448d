// Images made the engine's skins: the PCX writer's runs, resampling to
// powers of two, and the quantizer's palette.
#include <gtest/gtest.h>

#include "image/image.h"
#include "pcx_writer.h"

namespace {

Texture Solid(int width, int height, std::array<uint8_t, 4> texel) {
  Texture image{width, height, {}};
  for (int i = 0; i < width * height; i++) image.Texels.insert(image.Texels.end(), texel.begin(), texel.end());
  return image;
}

}  // namespace

// Lines are encoded apart, in runs of at most 63; a single byte of 0xC0 or
// above takes a run of one. The test's own writer encodes by the same rules.
TEST(Skin, PcxRuns) {
  struct Case {
    const char* What;
    int Width, Height;
    std::vector<uint8_t> Indices;
  };
  std::vector<uint8_t> long64(64, 7), mixed = {1, 0xC0, 0xC0, 0xFF, 2, 2};
  std::vector<uint8_t> twoLines(128, 5);
  const Case cases[] = {
      {"a run of 64", 64, 1, long64},
      {"high bytes alone and in runs", 6, 1, mixed},
      {"runs end with their line", 64, 2, twoLines},
  };
  for (const Case& c : cases) {
    PalettedImage image{c.Width, c.Height, c.Indices, {}};
    image.Palette[3] = 9;
    EXPECT_EQ(EncodePcx(image), pcx::Image(c.Width, c.Height, c.Indices, {{0, 0, 0}, {9, 0, 0}})) << c.What;
  }
  // 63, then the last byte alone, then the palette's mark.
  PalettedImage run{64, 1, long64, {}};
  EXPECT_EQ(EncodePcx(run).substr(128, 4), "\xFF\x07\x07\x0C");
}

// Each side becomes the largest power of two not above it, at most 1024;
// a new texel averages the area it covers, colour weighted by alpha.
TEST(Skin, Resampling) {
  struct Case {
    int Width, Height, NewWidth, NewHeight;
  };
  for (const Case& c : {Case{1, 1, 2, 2}, Case{3, 5, 2, 4}, Case{2000, 3, 1024, 2}, Case{8, 16, 8, 16}}) {
    const Texture out = ResampleForSkin(Solid(c.Width, c.Height, {10, 20, 30, 255}));
    EXPECT_EQ(out.Width, c.NewWidth) << c.Width;
    EXPECT_EQ(out.Height, c.NewHeight) << c.Height;
    EXPECT_EQ(out.Texels, Solid(c.NewWidth, c.NewHeight, {10, 20, 30, 255}).Texels) << c.Width;
  }
  // 3 × 1 into 2 × 1: each new texel covers one and a half old ones. The
  // texel of no alpha adds nothing to the colour, but its area to alpha.
  Texture row{3, 1, {200, 0, 0, 255, 0, 100, 0, 0, 0, 0, 100, 255}};
  const Texture out = ResampleForSkin(row);
  ASSERT_EQ(out.Width, 2);
  // Texel 0: 1 × (200, 0, 0, 255) and 0.5 × the clear one; texel 1: 0.5 of
  // the clear one and 1 × (0, 0, 100, 255). Its second row repeats it.
  EXPECT_EQ(std::vector<uint8_t>(out.Texels.begin(), out.Texels.begin() + 8),
            (std::vector<uint8_t>{200, 0, 0, 170, 0, 0, 100, 170}));
  // Texels of no alpha at all keep their plain average.
  const Texture clear = ResampleForSkin(Solid(3, 3, {40, 50, 60, 0}));
  EXPECT_EQ(clear.Texels, Solid(2, 2, {40, 50, 60, 0}).Texels);
}

// An image of at most 256 colours (255 masked) keeps them exactly; more are
// brought to 256 near them; masked texels take index 0, which stays black.
TEST(Skin, Quantizing) {
  Texture few{16, 16, {}};
  for (int i = 0; i < 256; i++) few.Texels.insert(few.Texels.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255});
  PalettedImage exact = Quantize(few, false);
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(std::vector<uint8_t>(&exact.Palette[exact.Indices[i] * 3], &exact.Palette[exact.Indices[i] * 3] + 3),
              std::vector<uint8_t>(&few.Texels[i * 4], &few.Texels[i * 4] + 3))
        << i;
  // Masked: the first texel is left out, so 255 colours show and fit.
  few.Texels[3] = 0;
  PalettedImage masked = Quantize(few, true);
  EXPECT_EQ(masked.Indices[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(masked.Palette.begin(), masked.Palette.begin() + 3), (std::vector<uint8_t>{0, 0, 0}));
  for (int i = 1; i < 256; i++) {
    ASSERT_NE(masked.Indices[i], 0) << i;
    EXPECT_EQ(masked.Palette[masked.Indices[i] * 3], few.Texels[i * 4]) << i;
  }
  // 4096 colours in a smooth ramp: each texel lands within a few steps.
  Texture many{64, 64, {}};
  for (int i = 0; i < 4096; i++) many.Texels.insert(many.Texels.end(), {uint8_t(i % 64 * 4), uint8_t(i / 64 * 4), 128, 255});
  PalettedImage near = Quantize(many, false);
  int worst = 0;
  for (int i = 0; i < 4096; i++)
    for (int k = 0; k < 3; k++) worst = std::max(worst, std::abs(near.Palette[near.Indices[i] * 3 + k] - many.Texels[i * 4 + k]));
  EXPECT_LE(worst, 8);
}
