#include "pcx_writer.h"

namespace pcx {

static void PutWord(std::string& out, size_t at, int value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Runs of up to 63 equal bytes; a single byte below 0xC0 stands for itself.
static void Encode(const std::vector<uint8_t>& bytes, std::string& out) {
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
  const int lineBytes = layout.LineBytes > 0 ? layout.LineBytes : (width + 1) / 2 * 2;
  std::string out(128, '\0');
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoded
  out[3] = 8;   // bits a pixel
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

}  // namespace pcx
