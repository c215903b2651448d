// Textures in the common image formats, through the header-only stb reader.
#include <climits>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "preview.h"

namespace {

// A byte of the file, or 0 past its end, as stb reads it.
uint8_t ByteAt(std::string_view bytes, size_t at) { return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0; }

// The JPEG marker at `at` after its 0xFF and any fill bytes, moving past it;
// 0xFF when no marker starts there.
uint8_t TakeMarker(std::string_view bytes, size_t& at) {
  if (ByteAt(bytes, at++) != 0xFF) return 0xFF;
  uint8_t marker = ByteAt(bytes, at++);
  while (marker == 0xFF) marker = ByteAt(bytes, at++);
  return marker;
}

// Whether the Huffman tables of a DHT segment, its length at `at`, each hold
// at most 256 codes.
bool TablesFit(std::string_view bytes, size_t at) {
  long left = (ByteAt(bytes, at) << 8 | ByteAt(bytes, at + 1)) - 2;
  at += 2;
  while (left > 0) {
    const uint8_t kind = ByteAt(bytes, at++);
    if (kind >> 4 > 1 || (kind & 15) > 3) return true;  // stb stops at this table
    long codes = 0;
    for (int length = 0; length < 16; ++length) codes += ByteAt(bytes, at++);
    if (codes > 256) return false;
    at += codes;
    left -= 17 + codes;
  }
  return true;
}

// Debian's stb (2022-09) writes past its Huffman arrays when a JPEG table
// declares more than 256 codes; later releases refuse the file. This walks
// the markers as stb does, before stb reads them, and finds such a table.
bool JpegTablesFit(std::string_view bytes) {
  size_t at = 0;
  if (TakeMarker(bytes, at) != 0xD8) return true;  // not a JPEG to stb
  while (at < bytes.size()) {
    const size_t start = at;
    const uint8_t marker = TakeMarker(bytes, at);
    const size_t length = ByteAt(bytes, at) << 8 | ByteAt(bytes, at + 1);
    if (marker == 0xFF) {
      at = start + 1;  // padding between segments
    } else if (marker == 0xC4) {
      if (!TablesFit(bytes, at)) return false;
      at += length;
    } else if (marker == 0xDC) {
      at += 4;
    } else if (marker == 0xDA) {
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
      at += length;
    } else {
      return true;  // the end of the image, or a marker that stb refuses
    }
  }
  return true;
}

}  // namespace

std::optional<Texture> DecodeImage(std::string_view bytes, std::string& problem) {
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
  int width = 0, height = 0, channels = 0;
  if (!JpegTablesFit(bytes) || !stbi_info_from_memory(data, size, &width, &height, &channels)) {
    problem = "it cannot be decoded";
    return std::nullopt;
  }
  // A BMP stored top down tells its height below 0.
  if (std::abs(static_cast<long>(width)) > MaxTextureSide || std::abs(static_cast<long>(height)) > MaxTextureSide) {
    problem = "it is larger than 4096 pixels a side";
    return std::nullopt;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    problem = "it cannot be decoded";
    return std::nullopt;
  }
  Texture texture{width, height, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height * 4)};
  stbi_image_free(pixels);
  return texture;
}
