// The engine's texture files: 8-bit palettized PCX, run-length encoded, with
// the 256-colour palette at the end.
#include "core/core.h"
#include "image/image.h"

namespace {

constexpr size_t HeaderSize = 128;
constexpr size_t PaletteSize = 1 + 256 * 3;  // a 12 byte, then the colours
constexpr uint8_t PaletteMark = 12;

int HeaderWord(std::string_view bytes, size_t offset) {
  return GetLittleWord(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

}  // namespace

std::string TooLargeTexture() {
  return "it is larger than " + std::to_string(MaxTextureSide) + " pixels a side";
}

std::optional<Texture> DecodePcx(std::string_view bytes, std::string& problem) {
  auto fail = [&](const std::string& why) {
    problem = why;
    return std::nullopt;
  };
  if (bytes.size() < HeaderSize || bytes[0] != 10) return fail("it is no PCX image");
  if (bytes[2] != 1 || bytes[3] != 8 || bytes[65] != 1) return fail("it is no 8-bit palettized PCX image");
  const int width = HeaderWord(bytes, 8) - HeaderWord(bytes, 4) + 1;
  const int height = HeaderWord(bytes, 10) - HeaderWord(bytes, 6) + 1;
  const int lineBytes = HeaderWord(bytes, 66);
  if (width < 1 || height < 1) return fail("its size is not positive");
  if (width > MaxTextureSide || height > MaxTextureSide) return fail(TooLargeTexture());
  if (lineBytes < width) return fail("its lines are shorter than its width");

  // Runs may carry on from one line into the next, so the lines are decoded
  // as one stream; the bytes past the width pad each line.
  const size_t total = static_cast<size_t>(lineBytes) * height;
  // Each pair of bytes gives at most 63: a short file cannot hold the lines.
  if (total / 63 > bytes.size() - HeaderSize) return fail("its image data is cut short");
  std::vector<uint8_t> indices(total);
  size_t at = 0, in = HeaderSize;
  while (at < total) {
    if (in == bytes.size()) return fail("its image data is cut short");
    uint8_t byte = static_cast<uint8_t>(bytes[in++]);
    size_t count = 1;
    if (byte >= 0xC0) {
      if (in == bytes.size()) return fail("its image data is cut short");
      count = byte & 0x3F;
      byte = static_cast<uint8_t>(bytes[in++]);
    }
    count = std::min(count, total - at);
    std::fill_n(indices.begin() + at, count, byte);
    at += count;
  }
  // The palette ends the file; a mark right after the image data without
  // the colours after it is a palette cut short.
  const size_t palette = bytes.size() - std::min(bytes.size(), PaletteSize);
  if (palette < in || static_cast<uint8_t>(bytes[palette]) != PaletteMark)
    return fail(in < bytes.size() && static_cast<uint8_t>(bytes[in]) == PaletteMark ? "its palette is cut short"
                                                                                      : "it has no 256-colour palette");
  const std::string_view colours = bytes.substr(palette + 1);

  Texture texture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const uint8_t index = indices[static_cast<size_t>(y) * lineBytes + x];
      uint8_t* texel = &texture.Texels[(static_cast<size_t>(y) * width + x) * 4];
      for (int k = 0; k < 3; k++) texel[k] = static_cast<uint8_t>(colours[index * 3 + k]);
      texel[3] = index == 0 ? 0 : 255;
    }
  return texture;
}

namespace {

bool IsPowerOfTwo(int side) {
  return side > 0 && (side & (side - 1)) == 0;
}

// One line's runs: each as long as possible up to 63. A single byte below
// 0xC0 stands for itself; every other run is 0xC0 + its length, then the
// byte.
void EncodeLine(const uint8_t* line, int width, std::string& out) {
  for (int x = 0; x < width;) {
    int run = 1;
    while (x + run < width && run < 63 && line[x + run] == line[x]) run++;
    if (run > 1 || line[x] >= 0xC0) out += static_cast<char>(0xC0 + run);
    out += static_cast<char>(line[x]);
    x += run;
  }
}

}  // namespace

bool IsSkinPcx(std::string_view bytes) {
  std::string problem;
  const std::optional<Texture> image = DecodePcx(bytes, problem);
  return image && IsPowerOfTwo(image->Width) && image->Width <= MaxSkinSide && IsPowerOfTwo(image->Height) &&
         image->Height <= MaxSkinSide;
}

std::string EncodePcx(const PalettedImage& image) {
  uint8_t header[HeaderSize] = {10, 5, 1, 8};
  PutLittleWord(header + 8, static_cast<uint16_t>(image.Width - 1));
  PutLittleWord(header + 10, static_cast<uint16_t>(image.Height - 1));
  PutLittleWord(header + 12, 72);
  PutLittleWord(header + 14, 72);
  header[65] = 1;  // planes
  PutLittleWord(header + 66, static_cast<uint16_t>(image.Width));
  PutLittleWord(header + 68, 1);  // a palette of colours
  std::string out(reinterpret_cast<const char*>(header), HeaderSize);
  for (int y = 0; y < image.Height; y++)
    EncodeLine(&image.Indices[static_cast<size_t>(y) * image.Width], image.Width, out);
  out += static_cast<char>(PaletteMark);
  out.append(reinterpret_cast<const char*>(image.Palette.data()), image.Palette.size());
  return out;
}

std::optional<Texture> DecodeImageFile(std::string_view name, std::string_view bytes, std::string& problem) {
  const bool pcx = name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".PCX";
  return pcx ? DecodePcx(bytes, problem) : DecodeImage(bytes, problem);
}
