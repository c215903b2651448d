// MDD, of LightWave's MDD exporter, Blender's, Maya's, Houdini's and
// others': big-endian the frame count F and the point count P, then F frame
// times (32-bit floats), then each frame's P points, three 32-bit floats
// each. Older versions of Blender's exporter wrote one block of points more
// than F says, their first frame twice.
#include "cache/cache.h"
#include "core/core.h"

std::optional<CacheLayout> MddLayout(const uint8_t* header, size_t size, uint64_t length) {
  if (size < 8) return std::nullopt;
  const uint64_t frames = SwapLong(header), points = SwapLong(header + 4);
  const uint64_t limit = uint64_t{1} << 31;
  if (frames == 0 || points == 0 || frames >= limit || points >= limit) return std::nullopt;
  const uint64_t first = 8 + 4 * frames, block = 12 * points;
  if (length == first + frames * block) return CacheLayout{"MDD", true, frames, points, first, false};
  if (length == first + (frames + 1) * block) return CacheLayout{"MDD", true, frames, points, first + block, true};
  return std::nullopt;
}
