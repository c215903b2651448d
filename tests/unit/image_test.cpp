// The reader of the common image formats, on what a file from anywhere may
// get wrong: a JPEG's Huffman tables, a BMP's size.
#include <gtest/gtest.h>

#include <climits>

#include "image_writer.h"
#include "preview.h"

// Only the first occurrence of from is replaced, and it must be present: otherwise find returns
// npos and std::string::replace throws std::out_of_range.
static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Each 16-entry array counts the codes of each length. The first holds 255 + 1 = 256 codes and
// decodes; the second holds 255 + 2 = 257 and must be refused wherever it appears as a table
// segment. Inside a comment segment (marker 0xFE) the same bytes are skipped, and the image still
// decodes.
TEST(Image, JpegHuffmanTables) {
  const std::array<uint8_t, 16> most = {0, 0, 0, 0, 0, 0, 0, 255, 1};  // 256 codes
  const std::array<uint8_t, 16> tooMany = {0, 0, 0, 0, 0, 0, 0, 255, 2};
  const std::string tooManyTable = jpeg::HuffmanTable(1, 1, tooMany);
  // Put before a progressive AC scan, so that the scan has a table to use.
  const std::string acTable = jpeg::HuffmanTable(1, 0, jpeg::OneCode);
  struct Case {
    const char* What;
    std::string File;
    int Width;  // 0: refused
  };
  const Case cases[] = {
      {"a plain image", jpeg::Grey(), 8},
      {"restart markers", jpeg::Grey("", "", true), 16},
      {"a table of 256 codes", jpeg::Grey(jpeg::HuffmanTable(1, 1, most)), 8},
      {"a comment that holds a table's bytes", jpeg::Grey(jpeg::Segment(0xFE, tooManyTable)), 8},
      {"a table of 257 codes before the frame", jpeg::Grey(tooManyTable), 0},
      {"a table of 257 codes after the coded data", jpeg::Grey("", tooManyTable), 0},
      {"a table of 257 codes after restart markers", jpeg::Grey("", tooManyTable, true), 0},
      {"a scan with a table that no segment defines", Replaced(jpeg::Grey(), jpeg::Scan(0, 0), jpeg::Scan(0, 1)), 0},
      {"a progressive DC scan, no AC table yet", jpeg::ProgressiveGrey(), 8},
      {"a progressive AC scan", jpeg::ProgressiveGrey(acTable + jpeg::Scan(0, 0, 1, 63) + "\x7F"), 8},
      {"a progressive AC scan without its table", jpeg::ProgressiveGrey(jpeg::Scan(0, 0, 1, 63) + "\x7F"), 0},
      {"fill bytes, then a table cut short", std::string("\xFF\xFF\xD8\xFF\xFF\xC4\x00\x12\x12\xFF\x8E", 11), 0},
      // Its component's blocks would be memory that stb never wrote.
      {"no scan", Replaced(jpeg::Grey(), jpeg::Scan(0, 0) + "\x3F", ""), 0},
      {"a progressive AC scan but no DC scan",
       Replaced(jpeg::ProgressiveGrey(acTable + jpeg::Scan(0, 0, 1, 63) + "\x7F"), jpeg::Scan(0, 0, 0, 0) + "\x7F", ""), 0},
  };
  // Every refusal must carry the same generic problem text. A decoded image must be 8 rows high,
  // and restart markers make it 16 wide.
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<Texture> texture = DecodeImage(c.File, problem);
    ASSERT_EQ(texture.has_value(), c.Width > 0) << c.What << ": " << problem;
    if (!texture) {
      EXPECT_EQ(problem, "it cannot be decoded") << c.What;
      continue;
    }
    EXPECT_EQ(texture->Width, c.Width) << c.What;
    EXPECT_EQ(texture->Height, 8) << c.What;
    // Texels are four bytes each, RGBA, and every one must be opaque mid grey.
    for (size_t i = 0; i < texture->Texels.size(); i += 4)
      ASSERT_EQ(std::vector<uint8_t>(texture->Texels.begin() + i, texture->Texels.begin() + i + 4),
                (std::vector<uint8_t>{128, 128, 128, 255}))
          << c.What << ", texel " << i / 4;
  }
}

TEST(Image, SidesFromTheHeader) {
  const std::vector<Rgb> square = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
  // The square's colours in the order given, each followed by alpha 255. The texels come top row
  // first, whichever way the BMP stores its rows.
  const std::vector<uint8_t> texels = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
  struct Case {
    const char* What;
    std::string File;
    const char* Problem;  // nullptr: the square decodes
  };
  // A negative BMP height stores rows top down. INT_MIN has no positive counterpart, and it must
  // still be refused as too large, not wrapped. A TGA's header is 18 bytes, so 17 bytes are
  // reported as cut short like any missing pixel data. Bytes after the pixels are ignored.
  const Case cases[] = {
      {"a BMP stored bottom up", Bmp(2, 2, square), nullptr},
      {"a BMP stored top down", Bmp(2, -2, square), nullptr},
      {"a TGA", Tga(2, 2, square), nullptr},
      {"a TGA with bytes after its pixels", Tga(2, 2, square) + "tail", nullptr},
      // Its header promises two rows, of which one follows.
      {"a TGA cut short", Tga(2, 2, {square[0], square[1]}), "its image data is cut short"},
      {"a TGA of 22 bytes", Tga(2, 2, {}).substr(0, 22), "its image data is cut short"},
      {"a TGA shorter than its header", Tga(1, 2, {}).substr(0, 17), "its image data is cut short"},
      {"a BMP too wide", Bmp(4097, 1, {}), "it is larger than 4096 pixels a side"},
      {"a BMP too high, top down", Bmp(56, -2556160, {}), "it is larger than 4096 pixels a side"},
      {"a BMP of the lowest height", Bmp(1, INT_MIN, {}), "it is larger than 4096 pixels a side"},
      {"a BMP of no width", Bmp(0, 2, {}), "its size is not positive"},
      {"a BMP of no height", Bmp(2, 0, {}), "its size is not positive"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<Texture> texture = DecodeImage(c.File, problem);
    // An expected problem means no texture and exactly that text; otherwise the 2 x 2 square must
    // decode to the listed texels.
    if (c.Problem) {
      EXPECT_FALSE(texture) << c.What;
      EXPECT_EQ(problem, c.Problem) << c.What;
      continue;
    }
    ASSERT_TRUE(texture) << c.What << ": " << problem;
    EXPECT_EQ(texture->Width, 2) << c.What;
    EXPECT_EQ(texture->Height, 2) << c.What;
    EXPECT_EQ(texture->Texels, texels) << c.What;
  }
}

// Debian's stb looks a palette BMP's colours up in a palette that it fills
// only as far as the file gives it, counted from where the pixels start.
TEST(Image, BmpPalettes) {
  const std::vector<Rgb> two = {{0, 0, 0}, {255, 255, 255}}, one = {{9, 9, 9}};
  // Nine pixels, three to a row, indexing the palette; values 0 and 1 lie within a palette of two.
  const std::vector<uint8_t> pixels = {0, 1, 1, 0, 1, 0, 0, 1, 1};
  struct Case {
    const char* What;
    int Bits;
    std::vector<Rgb> Palette;
    std::vector<uint8_t> Pixels;
    bool Decodes;
  };
  // Any pixel whose index reaches past the colours the file gives must make the decode fail. With
  // a palette of one, only all-zero pixels decode.
  const Case cases[] = {
      {"1 bit a pixel", 1, two, pixels, true},
      {"4 bits, a palette of 2", 4, two, pixels, true},
      {"8 bits, a palette of 2", 8, two, pixels, true},
      {"8 bits, a pixel beyond the palette", 8, two, {0, 1, 2, 0, 1, 0, 0, 1, 1}, false},
      {"4 bits, a pixel beyond the palette", 4, two, {0, 1, 1, 0, 1, 0, 0, 1, 15}, false},
      {"1 bit, a palette of 1 and a pixel beyond it", 1, one, pixels, false},
      {"1 bit, a palette of 1, every pixel within it", 1, one, std::vector<uint8_t>(9, 0), true},
  };
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<Texture> texture = DecodeImage(PaletteBmp(3, c.Bits, c.Palette, c.Pixels), problem);
    ASSERT_EQ(texture.has_value(), c.Decodes) << c.What << ": " << problem;
    if (!texture) {
      EXPECT_EQ(problem, "it cannot be decoded") << c.What;
      continue;
    }
    ASSERT_EQ(texture->Texels.size(), 9u * 4) << c.What;
    // Only the red byte of each texel is compared with the first component of its palette colour.
    for (size_t i = 0; i < 9; i++)
      EXPECT_EQ(texture->Texels[4 * i], c.Palette[c.Pixels[i]][0]) << c.What << ", pixel " << i;
  }
  // Pixels said to start at 0 leave fewer than no colours.
  std::string before = PaletteBmp(3, 1, two, pixels);
  // Bytes 10 to 13 of a BMP file header hold the offset of the pixel data, so zeroing them puts
  // the pixels at the start of the file.
  before.replace(10, 4, std::string(4, '\0'));
  std::string problem;
  EXPECT_FALSE(DecodeImage(before, problem));
  EXPECT_EQ(problem, "it cannot be decoded");
}

// Debian's stb fills a PNG's palette only as far as its PLTE chunk goes;
// the reader makes every palette 256 colours long, the rest black.
TEST(Image, PngPixelsBeyondThePalette) {
  const std::vector<Rgb> two = {{10, 20, 30}, {40, 50, 60}};
  std::string problem;
  // Indices 200 and 255 lie past the two colours given, and must come out as opaque black texels.
  const std::optional<Texture> texture = DecodeImage(PalettePng(2, two, {0, 1, 200, 255}), problem);
  ASSERT_TRUE(texture) << problem;
  EXPECT_EQ(texture->Texels, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
}
