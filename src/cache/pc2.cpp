// PC2, of 3ds Max and Blender's PC2 exporter: "POINTCACHE2\0", then
// little-endian a version of 1, the point count, the start frame and the
// sample rate (32-bit floats), the sample count, and each sample's points,
// three 32-bit floats each.
#include <cstring>

#include "cache/cache.h"
#include "core/core.h"

static constexpr char Magic[] = "POINTCACHE2";  // with its NUL, 12 bytes

bool IsPc2(const uint8_t* header, size_t size) {
  return size >= sizeof Magic && memcmp(header, Magic, sizeof Magic) == 0;
}

std::optional<CacheLayout> Pc2Layout(const uint8_t* header, size_t size, uint64_t length) {
  if (size < CacheHeaderSize || GetLittleLong(header + 12) != 1) return std::nullopt;
  const uint64_t points = GetLittleLong(header + 16), samples = GetLittleLong(header + 28);
  if (points == 0 || samples == 0 || length != CacheHeaderSize + 12 * samples * points) return std::nullopt;
  return CacheLayout{"PC2", false, samples, points, CacheHeaderSize, false};
}
