/*
 * Writes and reads the 8-bit palettized PCX files used as textures. Image fills a 128-byte
 * little-endian header, run-length encodes the rows, then adds the byte 12 and 768 palette bytes.
 * Decode checks the fixed header bytes, expands runs line by line and refuses any run that crosses
 * a line's end.
 */
#include "pcx_writer.h"

namespace pcx {

static void PutWord(std::string& out, size_t at, int value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Runs of up to 63 equal bytes; a single byte below 0xC0 stands for itself.
static void Encode(const std::vector<uint8_t>& bytes, std::string& out) {
  // The count sits in the low six bits after 0xC0, hence the cap of 63. Example: {5, 5, 5, 0xC8}
  // gives 0xC3 5, then 0xC1 0xC8, as a lone byte of 0xC0 or more would read as a count.
  for (size_t i = 0; i < bytes.size();) {
    size_t run = 1;
    while (i + run < bytes.size() && run < 63 && bytes[i + run] == bytes[i]) run++;
    if (run > 1 || bytes[i] >= 0xC0) out += static_cast<char>(0xC0 | run);
    out += static_cast<char>(bytes[i]);
    i += run;
  }
}

std::string Image(int width, int height, const std::vector<uint8_t>& indices, const std::vector<Colour>& palette,
                  Layout layout) {
  // Width 5 gives (5 + 1) / 2 * 2 = 6 bytes a line, which Decode refuses, as it needs exactly the
  // width.
  const int lineBytes = layout.LineBytes > 0 ? layout.LineBytes : (width + 1) / 2 * 2;
  std::string out(128, '\0');
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoded
  out[3] = 8;   // bits a pixel
  // The minimum corner at bytes 4 to 7 stays 0, so the stored maximum is the width less one.
  PutWord(out, 8, width - 1);
  PutWord(out, 10, height - 1);
  PutWord(out, 12, 72);
  PutWord(out, 14, 72);
  out[65] = 1;  // planes
  PutWord(out, 66, lineBytes);
  PutWord(out, 68, 1);  // colour palette

  std::vector<uint8_t> all;
  for (int y = 0; y < height; y++) {
    std::vector<uint8_t> line(indices.begin() + y * width, indices.begin() + (y + 1) * width);
    line.resize(lineBytes, 0);
    // Gathered lines are encoded once after the loop, so runs may span lines; otherwise all stays
    // empty and that Encode adds nothing.
    if (layout.RunsAcrossLines) {
      all.insert(all.end(), line.begin(), line.end());
    } else {
      Encode(line, out);
    }
  }
  Encode(all, out);
  out += static_cast<char>(12);
  for (int i = 0; i < 256; i++)
    for (int k = 0; k < 3; k++) out += static_cast<char>(i < static_cast<int>(palette.size()) ? palette[i][k] : 0);
  return out;
}

std::optional<Decoded> Decode(const std::string& file) {
  auto byte = [&](size_t at) { return static_cast<uint8_t>(file[at]); };
  auto word = [&](size_t at) { return byte(at) | byte(at + 1) << 8; };
  if (file.size() < 128 + 769 || byte(0) != 10 || byte(1) != 5 || byte(2) != 1 || byte(3) != 8 || byte(65) != 1)
    return std::nullopt;
  Decoded image{word(8) - word(4) + 1, word(10) - word(6) + 1, {}, {}};
  if (word(66) != image.Width) return std::nullopt;
  const size_t end = file.size() - 769;
  size_t at = 128;
  for (int y = 0; y < image.Height; y++) {
    const size_t lineEnd = image.Indices.size() + image.Width;
    while (image.Indices.size() < lineEnd) {
      if (at >= end) return std::nullopt;
      size_t count = 1;
      uint8_t value = byte(at++);
      if (value >= 0xC0) {
        if (at >= end) return std::nullopt;
        count = value & 0x3F;
        value = byte(at++);
      }
      if (image.Indices.size() + count > lineEnd) return std::nullopt;
      image.Indices.insert(image.Indices.end(), count, value);
    }
  }
  // The run data must stop exactly where the 769-byte trailer begins.
  if (at != end || byte(end) != 12) return std::nullopt;
  for (int i = 0; i < 256; i++) image.Palette.push_back({byte(end + 1 + 3 * i), byte(end + 2 + 3 * i), byte(end + 3 + 3 * i)});
  return image;
}

}  // namespace pcx
