// The PCX decoder: the engine's 8-bit palettized textures, and the damage a
// file from anywhere may have.
#include <gtest/gtest.h>

#include "pcx_writer.h"
#include "preview.h"

// Five colours, so that index 0, a run value, and an index outside the set can all be told apart.
static const std::vector<pcx::Colour> Palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}};

// The texture's texels as palette indices, by their colours.
static std::vector<int> Indices(const Texture& texture) {
  // The index of each texel's colour in Palette, or 5 if the colour is not in it. A texel with
  // alpha 0 has its index negated.
  std::vector<int> indices;
  for (size_t i = 0; i < texture.Texels.size(); i += 4) {
    pcx::Colour colour = {texture.Texels[i], texture.Texels[i + 1], texture.Texels[i + 2]};
    const int index = static_cast<int>(std::find(Palette.begin(), Palette.end(), colour) - Palette.begin());
    indices.push_back(texture.Texels[i + 3] == 0 ? -index : index);  // index 0 has alpha 0
  }
  return indices;
}

// Width, height and palette indices are written into a PCX and must decode back to the same
// indices. PCX run counts take 6 bits, at most 63, so 70 equal bytes need more than one run.
TEST(Pcx, LinesAndRunsDecode) {
  struct Case {
    const char* What;
    int Width, Height;
    std::vector<uint8_t> Indices;
    pcx::Layout Layout;
  };
  const Case cases[] = {
      {"odd width: a pad byte ends each line", 3, 2, {1, 2, 3, 3, 2, 1}, {}},
      {"runs across lines", 3, 3, {2, 2, 2, 2, 2, 2, 1, 1, 4}, {0, true}},
      {"wide padding", 2, 2, {4, 3, 2, 1}, {8, true}},
      {"index 0 and runs of 63 and more", 70, 1, std::vector<uint8_t>(70, 0), {}},
  };
  for (const Case& c : cases) {
    std::string problem;
    std::optional<Texture> texture = DecodePcx(pcx::Image(c.Width, c.Height, c.Indices, Palette, c.Layout), problem);
    ASSERT_TRUE(texture) << c.What << ": " << problem;
    EXPECT_EQ(texture->Width, c.Width) << c.What;
    EXPECT_EQ(texture->Height, c.Height) << c.What;
    std::vector<int> expected(c.Indices.begin(), c.Indices.end());
    EXPECT_EQ(Indices(*texture), expected) << c.What;
  }
  // A byte of 0xC0 and above is written as a run of one.
  std::vector<pcx::Colour> palette(256, {1, 1, 1});
  palette[200] = {200, 100, 50};
  std::string problem;
  std::optional<Texture> texture = DecodePcx(pcx::Image(1, 1, {200}, palette), problem);
  ASSERT_TRUE(texture) << problem;
  EXPECT_EQ(texture->Texels, (std::vector<uint8_t>{200, 100, 50, 255}));
}

TEST(Pcx, DamageIsToldNotDecoded) {
  const std::string good = pcx::Image(3, 2, {1, 2, 3, 3, 2, 1}, Palette);
  // Returns a copy of the good image with the given bytes written from offset at onward.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    std::string changed = good;
    for (uint8_t byte : bytes) changed[at++] = static_cast<char>(byte);
    return changed;
  };
  // The 256-colour palette ends the file as a marker byte and 768 colour bytes, 769 in all. The
  // PCX header is 128 bytes, so 130 bytes leave too little image data, and 60 bytes are not a
  // header at all. The other cases overwrite known header fields: the manufacturer byte at 0, bits
  // per pixel at 3, plane count at 65, window coordinates from 4 and 8, and bytes per line at 66.
  const std::pair<std::string, std::string> cases[] = {
      {good.substr(0, good.size() - 769), "it has no 256-colour palette"},
      {good.substr(0, good.size() - 100), "its palette is cut short"},
      {good.substr(0, 130), "its image data is cut short"},
      {good.substr(0, 60), "it is no PCX image"},
      {with(0, {0x0B}), "it is no PCX image"},
      {with(3, {1}), "it is no 8-bit palettized PCX image"},
      {with(65, {3}), "it is no 8-bit palettized PCX image"},
      {with(8, {0x87, 0x13}), "it is larger than 4096 pixels a side"},
      {with(4, {5}), "its size is not positive"},
      {with(66, {2, 0}), "its lines are shorter than its width"},
      {with(66, {0xFF, 0xFF}), "its image data is cut short"},
  };
  // Each damaged file must fail to decode with exactly its own problem text.
  for (const auto& [bytes, why] : cases) {
    std::string problem;
    EXPECT_FALSE(DecodePcx(bytes, problem)) << why;
    EXPECT_EQ(problem, why);
  }
}
