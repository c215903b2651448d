// Textures in the common image formats, through the header-only stb reader.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "image/image.h"

namespace {

// A byte of the file, or 0 past its end, as stb reads it.
uint8_t ByteAt(std::string_view bytes, size_t at) { return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0; }

// A big-endian 16-bit number: a JPEG segment's length.
size_t WordAt(std::string_view bytes, size_t at) { return ByteAt(bytes, at) << 8 | ByteAt(bytes, at + 1); }

// The JPEG marker at `at` after its 0xFF and any fill bytes, moving past it;
// 0xFF when no marker starts there.
uint8_t TakeMarker(std::string_view bytes, size_t& at) {
  if (ByteAt(bytes, at++) != 0xFF) return 0xFF;
  uint8_t marker = ByteAt(bytes, at++);
  while (marker == 0xFF) marker = ByteAt(bytes, at++);
  return marker;
}

// What a JPEG's segments have said so far, as stb keeps it.
struct JpegState {
  bool Progressive = false;
  bool Defined[2][4] = {};  // Huffman tables by class (DC, AC) and number
  std::vector<uint8_t> Components;  // the frame's, by id
  std::vector<bool> Scanned;        // each of them, by a scan that writes all its blocks
};

// Whether every component of the frame has been scanned: stb keeps the
// blocks of one that no scan reaches in memory it does not clear. A
// progressive component's blocks are written whole by its first DC scan.
bool AllScanned(const JpegState& state) {
  return std::find(state.Scanned.begin(), state.Scanned.end(), false) == state.Scanned.end();
}

// Marks the components of the scan whose header's length is at `at`.
void MarkScanned(std::string_view bytes, size_t at, JpegState& state) {
  const int components = ByteAt(bytes, at + 2);
  const size_t after = at + 3 + 2 * components;
  if (state.Progressive && (ByteAt(bytes, after) != 0 || ByteAt(bytes, after + 2) >> 4 != 0)) return;
  for (int i = 0; i < components; ++i) {
    const auto found = std::find(state.Components.begin(), state.Components.end(), ByteAt(bytes, at + 3 + 2 * i));
    if (found != state.Components.end()) state.Scanned[found - state.Components.begin()] = true;
  }
}

// Reads the Huffman tables of a DHT segment, its length at `at`; false when
// one holds more than 256 codes.
bool TakeTables(std::string_view bytes, size_t at, JpegState& state) {
  long left = static_cast<long>(WordAt(bytes, at)) - 2;
  at += 2;
  while (left > 0) {
    const uint8_t kind = ByteAt(bytes, at++);
    if (kind >> 4 > 1 || (kind & 15) > 3) return true;  // stb stops at this table
    long codes = 0;
    for (int length = 0; length < 16; ++length) codes += ByteAt(bytes, at++);
    if (codes > 256) return false;
    state.Defined[kind >> 4][kind & 15] = true;
    at += codes;
    left -= 17 + codes;
  }
  return true;
}

// Whether the scan whose header's length is at `at` uses only tables that
// are defined. stb keeps its tables in memory it does not clear, and reads
// outside them when it decodes with one that no segment defined.
bool ScanTablesDefined(std::string_view bytes, size_t at, const JpegState& state) {
  const int components = ByteAt(bytes, at + 2);
  const size_t after = at + 3 + 2 * components;
  const bool firstDc = ByteAt(bytes, after) == 0 && ByteAt(bytes, after + 2) >> 4 == 0;
  // A progressive scan codes either DC terms, with the DC table only on its
  // first pass, or AC terms.
  const bool usesDc = !state.Progressive || firstDc;
  const bool usesAc = !state.Progressive || ByteAt(bytes, after) != 0;
  for (int i = 0; i < components; ++i) {
    const uint8_t tables = ByteAt(bytes, at + 4 + 2 * i);
    const int dc = tables >> 4, ac = tables & 15;
    if (usesDc && (dc > 3 || !state.Defined[0][dc])) return false;
    if (usesAc && (ac > 3 || !state.Defined[1][ac])) return false;
  }
  return true;
}

// Debian's stb (2022-09) reads and writes outside its Huffman arrays when a
// JPEG table declares more than 256 codes, or when a scan uses a table that
// no segment defined; later releases refuse such files. It also gives an
// image of memory it never wrote for a component that no scan reaches. This
// walks the markers as stb does, before stb reads them, and finds all three.
bool JpegSound(std::string_view bytes) {
  size_t at = 0;
  if (TakeMarker(bytes, at) != 0xD8) return true;  // not a JPEG to stb
  JpegState state;
  while (at < bytes.size()) {
    const size_t start = at;
    const uint8_t marker = TakeMarker(bytes, at);
    const size_t length = WordAt(bytes, at);
    if (marker == 0xFF) {
      at = start + 1;  // padding between segments
    } else if (marker == 0xC4) {
      if (!TakeTables(bytes, at, state)) return false;
      at += length;
    } else if (marker == 0xDC) {
      at += 4;
    } else if (marker == 0xDA) {
      if (!ScanTablesDefined(bytes, at, state)) return false;
      MarkScanned(bytes, at, state);
      // The coded data runs to the next marker: 0xFF, fill bytes, then a byte
      // that is neither a stuffed 0 nor a restart marker.
      at += length;
      for (; at < bytes.size(); ++at) {
        if (ByteAt(bytes, at) != 0xFF) continue;
        size_t next = at + 1;
        while (ByteAt(bytes, next) == 0xFF) ++next;
        const uint8_t after = ByteAt(bytes, next);
        if (after != 0 && (after < 0xD0 || after > 0xD7)) break;
        at = next;
      }
    } else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xDB || marker == 0xDD ||
               (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
      if (marker == 0xC2) state.Progressive = true;
      if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
        state.Components.clear();
        for (int i = 0; i < ByteAt(bytes, at + 7); ++i) state.Components.push_back(ByteAt(bytes, at + 8 + 3 * i));
        state.Scanned.assign(state.Components.size(), false);
      }
      at += length;
    } else if (marker == 0xD9) {
      return AllScanned(state);
    } else {
      return true;  // a marker that stb refuses
    }
  }
  return AllScanned(state);
}

// Whether an uncompressed TGA (type 2 or 3, its header 18 bytes) holds all
// that its header, its id and colour map, and its pixels add up to. Debian's
// stb ignores a failed read of such a file's pixel rows and returns rows it
// never filled.
bool TgaWhole(std::string_view bytes) {
  if (ByteAt(bytes, 1) > 1 || (ByteAt(bytes, 2) != 2 && ByteAt(bytes, 2) != 3)) return true;
  auto word = [&](size_t at) { return uint64_t{ByteAt(bytes, at)} | uint64_t{ByteAt(bytes, at + 1)} << 8; };
  const uint64_t map = ByteAt(bytes, 1) ? word(5) * ((ByteAt(bytes, 7) + 7u) / 8) : 0;
  const uint64_t pixels = word(12) * word(14) * ((ByteAt(bytes, 16) + 7u) / 8);
  return bytes.size() >= 18 + ByteAt(bytes, 0) + map + pixels;
}

// Whether a BMP of 1, 4 or 8 bits a pixel has a palette, as stb counts it
// from the pixels' offset, and no pixel beyond it. Debian's stb takes a
// count below 1 and looks colours up in a palette it never filled.
bool BmpPaletteSound(std::string_view bytes) {
  if (ByteAt(bytes, 0) != 'B' || ByteAt(bytes, 1) != 'M') return true;
  auto number = [&](size_t at, int size) {
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; k--) value = value << 8 | ByteAt(bytes, at + k);
    return value;
  };
  const int64_t offset = static_cast<int32_t>(number(10, 4)), header = number(14, 4);
  const bool os2 = header == 12;
  const int64_t width = os2 ? number(18, 2) : static_cast<int32_t>(number(18, 4));
  const int64_t height = os2 ? number(20, 2) : static_cast<int32_t>(number(22, 4));
  const int bits = static_cast<int>(number(os2 ? 24 : 28, 2));
  if (bits != 1 && bits != 4 && bits != 8) return true;
  const int64_t colours = os2 ? (offset - 14 - 24) / 3 : (offset - 14 - header) >> 2;
  if (colours < 1) return false;
  if (colours >= (1 << bits) || width < 1 || width > MaxTextureSide || std::abs(height) > MaxTextureSide) return true;
  // Rows of pixels from the offset, each padded to 4 bytes; stb reads 0
  // past the end, colour 0, which the palette has.
  const int64_t row = (width * bits + 7) / 8, stride = (row + 3) / 4 * 4;
  for (int64_t y = 0; y < std::abs(height); y++)
    for (int64_t x = 0; x < width; x++) {
      const int64_t at = offset + y * stride + x * bits / 8;
      if (at >= static_cast<int64_t>(bytes.size())) return true;
      const int shift = 8 - bits - static_cast<int>(x * bits % 8);
      if ((ByteAt(bytes, at) >> shift & ((1 << bits) - 1)) >= colours) return false;
    }
  return true;
}

// A PNG whose palette is shorter than 256 colours, with it made that long
// in black, or none. Debian's stb looks a pixel beyond the palette up in
// colours it never filled; it checks no chunk's CRC, so the one of the
// longer palette is left as it was.
std::optional<std::string> PngWithFullPalette(std::string_view bytes) {
  if (!bytes.starts_with("\x89PNG\r\n\x1a\n")) return std::nullopt;
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint64_t length = uint64_t{ByteAt(bytes, at)} << 24 | ByteAt(bytes, at + 1) << 16 |
                            ByteAt(bytes, at + 2) << 8 | ByteAt(bytes, at + 3);
    if (bytes.substr(at + 4, 4) == "PLTE") {
      if (length >= 768 || length % 3 != 0 || at + 8 + length > bytes.size()) return std::nullopt;
      std::string padded(bytes.substr(0, at));
      padded += std::string("\0\0\x03\0PLTE", 8);
      padded += bytes.substr(at + 8, length);
      padded.append(768 - length, '\0');
      padded += bytes.substr(at + 8 + length);
      return padded;
    }
    if (bytes.substr(at + 4, 4) == "IDAT") return std::nullopt;  // stb refuses a palette after the pixels
    at += 12 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Texture> DecodeImage(std::string_view bytes, std::string& problem) {
  const std::optional<std::string> png = PngWithFullPalette(bytes);
  if (png) bytes = *png;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
  int width = 0, height = 0, channels = 0;
  if (!JpegSound(bytes) || !BmpPaletteSound(bytes) || !stbi_info_from_memory(data, size, &width, &height, &channels)) {
    problem = "it cannot be decoded";
    return std::nullopt;
  }
  if (!TgaWhole(bytes)) {
    problem = "its image data is cut short";
    return std::nullopt;
  }
  // A BMP stored top down tells its height below 0.
  if (std::abs(static_cast<long>(width)) > MaxTextureSide || std::abs(static_cast<long>(height)) > MaxTextureSide) {
    problem = TooLargeTexture();
    return std::nullopt;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    problem = "it cannot be decoded";
    return std::nullopt;
  }
  // stb takes a BMP of no width.
  if (width < 1 || height < 1) {
    stbi_image_free(pixels);
    problem = "its size is not positive";
    return std::nullopt;
  }
  Texture texture{width, height, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height * 4)};
  stbi_image_free(pixels);
  return texture;
}
