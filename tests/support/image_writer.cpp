#include "image_writer.h"

#include "model_bytes.h"

// The rows bottom up, or top down, each pixel blue, green, red, each row
// padded to a multiple of `align` bytes.
static std::string Rows(int width, const std::vector<Rgb>& pixels, bool bottomUp, int align) {
  const size_t rows = width > 0 ? pixels.size() / width : 0;
  std::string out;
  for (size_t row = 0; row < rows; ++row) {
    const size_t from = (bottomUp ? rows - 1 - row : row) * width;
    for (size_t x = from; x < from + width; ++x)
      for (int channel : {2, 1, 0}) out += static_cast<char>(pixels[x][channel]);
    while (out.size() % align) out += '\0';
  }
  return out;
}

std::string Bmp(int width, int height, const std::vector<Rgb>& pixels) {
  const std::string rows = Rows(width, pixels, height > 0, 4);
  const auto rowBytes = static_cast<uint32_t>(rows.size());
  // File size, two reserved words, where the pixels start; then the 40-byte
  // info header: sides, one plane, 24 bits a pixel, no compression, the
  // pixels' size, 72 dots an inch, no palette.
  return "BM" + Le32({54 + rowBytes, 0, 54, 40, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) +
         Le16({1, 24}) + Le32({0, rowBytes, 2835, 2835, 0, 0}) + rows;
}

std::string PaletteBmp(int width, int bits, const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices) {
  const size_t height = indices.size() / width;
  std::string rows;
  for (size_t row = height; row-- > 0;) {
    std::string line((width * bits + 7) / 8, '\0');
    for (int x = 0; x < width; ++x)
      line[x * bits / 8] = static_cast<char>(line[x * bits / 8] | indices[row * width + x] << (8 - bits - x * bits % 8));
    rows += line;
    while (rows.size() % 4) rows += '\0';
  }
  std::string colours;
  for (const Rgb& c : palette) colours += std::string{static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0]), 0};
  const auto start = static_cast<uint32_t>(54 + colours.size()), rowBytes = static_cast<uint32_t>(rows.size());
  return "BM" + Le32({start + rowBytes, 0, start, 40, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) +
         Le16({1, bits}) + Le32({0, rowBytes, 2835, 2835, static_cast<uint32_t>(palette.size()), 0}) + colours + rows;
}

static std::string Be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// A PNG chunk: its length, type, data and CRC-32 of type and data.
static std::string PngChunk(const std::string& type, const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (char byte : type + data) {
    crc ^= static_cast<uint8_t>(byte);
    for (int bit = 0; bit < 8; bit++) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
  }
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(~crc);
}

std::string PalettePng(int width, const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices) {
  const auto height = static_cast<uint32_t>(indices.size() / width);
  std::string rows;
  for (uint32_t row = 0; row < height; row++)
    rows += '\0' + std::string(indices.begin() + row * width, indices.begin() + (row + 1) * width);
  // A zlib stream of one stored block, then the Adler-32 of the rows.
  uint32_t a = 1, b = 0;
  for (char byte : rows) {
    a = (a + static_cast<uint8_t>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  const auto size = static_cast<uint16_t>(rows.size());
  const std::string zlib = std::string("\x78\x01\x01", 3) + Le16({size, static_cast<uint16_t>(~size)}) + rows + Be32(b << 16 | a);
  std::string colours;
  for (const Rgb& c : palette) colours += std::string{static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])};
  return "\x89PNG\r\n\x1a\n" +
         PngChunk("IHDR", Be32(static_cast<uint32_t>(width)) + Be32(height) + std::string("\x08\x03\0\0\0", 5)) +
         PngChunk("PLTE", colours) + PngChunk("IDAT", zlib) + PngChunk("IEND", "");
}

std::string Tga(int width, int height, const std::vector<Rgb>& pixels) {
  // No image id or colour map, true colour; 24 bits a pixel, rows bottom up.
  return std::string("\0\0\2", 3) + std::string(9, '\0') + Le16({width, height}) + "\x18" + '\0' +
         Rows(width, pixels, true, 1);
}

std::string Tga32(int width, int height, const std::vector<Rgba>& pixels) {
  // 32 bits a pixel, 8 of them alpha, rows bottom up.
  std::string out = std::string("\0\0\2", 3) + std::string(9, '\0') + Le16({width, height}) + "\x20\x08";
  for (int row = height - 1; row >= 0; --row)
    for (int x = 0; x < width; ++x)
      for (int channel : {2, 1, 0, 3}) out += static_cast<char>(pixels[row * width + x][channel]);
  return out;
}

namespace jpeg {

std::string Segment(uint8_t marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         payload;
}

std::string HuffmanTable(int tableClass, int number, const std::array<uint8_t, 16>& counts) {
  std::string payload(1, static_cast<char>(tableClass << 4 | number));
  size_t symbols = 0;
  for (uint8_t count : counts) {
    payload += static_cast<char>(count);
    symbols += count;
  }
  return Segment(0xC4, payload + std::string(symbols, '\0'));
}

const std::array<uint8_t, 16> OneCode = {1};

std::string Scan(int dcTable, int acTable, int first, int last) {
  return Segment(0xDA, {1, 1, static_cast<char>(dcTable << 4 | acTable), static_cast<char>(first),
                        static_cast<char>(last), 0});
}

// The start of the image and its quantization table of ones.
static std::string Start() {
  return std::string("\xFF\xD8", 2) + Segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
}

// A frame header: 8 bits, 8 high, one component.
static std::string FrameHeader(uint8_t marker, char width) {
  return Segment(marker, {8, 0, 8, 0, width, 1, 1, 0x11, 0});
}

std::string Grey(const std::string& beforeFrame, const std::string& afterScan, bool restarts) {
  // A block is the bits 00: a DC difference of 0, then the end of block.
  // The coded data is padded with ones.
  return Start() + beforeFrame + FrameHeader(0xC0, restarts ? 16 : 8) + HuffmanTable(0, 0, OneCode) +
         HuffmanTable(1, 0, OneCode) + (restarts ? Segment(0xDD, std::string("\0\1", 2)) : "") + Scan(0, 0) +
         (restarts ? "\x3F\xFF\xD0\x3F" : "\x3F") + afterScan + "\xFF\xD9";
}

std::string ProgressiveGrey(const std::string& afterDcScan) {
  return Start() + FrameHeader(0xC2, 8) + HuffmanTable(0, 0, OneCode) + Scan(0, 0, 0, 0) + "\x7F" + afterDcScan +
         "\xFF\xD9";
}

}  // namespace jpeg
