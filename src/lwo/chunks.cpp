// What the readers of both object formats share.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "core/core.h"
#include "lwo/formats.h"
#include "model/model.h"

// A point record of a PNTS chunk: X, Y and Z, big-endian 32-bit floats.
constexpr int PointRecordSize = 12;

// Decodes count point records into points and returns how many of them have
// a coordinate beyond ±128 units once scaled, by the product that the
// conversion takes; one that is no number never has. Without #SCALE the
// product is the coordinate itself, whose magnitude is tested on its bits:
// above 128 from 0x43000001 up to infinity, 0x7F800000, above which lie the
// values that are no number.
template <bool Scaled>
static int DecodePoints(const uint8_t* records, uint32_t count, double scale, ObjectPoint* points) {
  // An int, so that the three tests are or'ed without branches.
  auto overflows = [scale](uint32_t bits) -> int {
    if constexpr (Scaled) return std::fabs(std::bit_cast<float>(bits) * scale) > 128.0;
    return (bits & 0x7FFFFFFF) - 0x43000001u < 0x7F800000u - 0x43000000u;
  };
  int overflowing = 0;
  for (uint32_t i = 0; i < count; i++, records += PointRecordSize) {
    const uint32_t x = SwapLong(records), y = SwapLong(records + 4), z = SwapLong(records + 8);
    overflowing += overflows(x) | overflows(y) | overflows(z);
    points[i] = {std::bit_cast<float>(x), std::bit_cast<float>(y), std::bit_cast<float>(z)};
  }
  return overflowing;
}

void AppendPoints(ObjectLoad& load, const uint8_t* data, int32_t size) {
  LoadedObject& object = load.Object;
  const ObjectRole& role = load.Role;
  std::vector<ObjectPoint>& points = object.Points ? *object.Points : object.Points.emplace();
  const uint32_t count = static_cast<uint32_t>(size / PointRecordSize);
  const uint64_t limit = load.Settings.Format->MaxVertices;
  const uint64_t room = limit > object.PointCount ? limit - object.PointCount : 0;
  // Past the vertex limit points are only counted.
  const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(count, room));
  object.PointsOverLimit |= kept < count;
  if (role.MayBeBaseFrame) ReserveMore(points, kept, "GrabPoints: out of memory!\n");
  auto decode = role.Scale == 1.0 ? DecodePoints<false> : DecodePoints<true>;
  // The sink hears of every chunk, an empty one too, which may begin the
  // points anew.
  ObjectPoint block[PointBlockSize];
  uint32_t start = 0;
  do {
    const uint32_t size = std::min(PointBlockSize, count - start);
    object.OverflowingPoints += decode(data + start * PointRecordSize, size, role.Scale, block);
    const uint32_t keep = start < kept ? std::min(size, kept - start) : 0;
    if (role.MayBeBaseFrame) points.insert(points.end(), block, block + keep);
    if (role.Sink) role.Sink->TakePoints(object.PointCount + start, block, keep);
    start += PointBlockSize;
  } while (start < count);
  object.PointCount += count;
}

bool WithinLimits(const LoadedObject& object) {
  return object.TriangleCount <= MaxTriangles && !object.PointsOverLimit;
}

std::optional<size_t> PolygonOfRecord(const std::vector<ObjectPolygon>& polygons, uint64_t record) {
  auto found = std::lower_bound(polygons.begin(), polygons.end(), record,
                                [](const ObjectPolygon& polygon, uint64_t r) { return polygon.Record < r; });
  if (found == polygons.end() || found->Record != record) return std::nullopt;
  return static_cast<size_t>(found - polygons.begin());
}

uint8_t AttributesOf(std::string_view surfaceName) {
  uint8_t attributes = 0;
  for (const AttributeTag& tag : AttributeTags)
    if (surfaceName.find(tag.Tag) != std::string_view::npos) attributes |= tag.Value;
  return attributes;
}

void AddSurface(SurfaceTable& surfaces, uint8_t attributes) {
  if (surfaces.SurfaceCount >= MaxSurfaces) FatalError("GrabSurfaceTable: Too many surfaces in object!");
  surfaces.Attributes[surfaces.SurfaceCount++] = attributes;
}

std::string_view TakeName(const uint8_t*& cursor, const uint8_t* end) {
  const uint8_t* start = cursor;
  while (cursor < end && *cursor != 0) cursor++;
  std::string_view name(reinterpret_cast<const char*>(start), cursor - start);
  if (cursor < end) cursor++;
  if (cursor < end && *cursor == 0) cursor++;
  return name;
}

std::string TextureNameOf(std::string_view path, const char* separators, const char* badCharacter) {
  size_t slash = path.find_last_of(separators);
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  if (HasControlCharacter(name)) FatalError(badCharacter);
  return std::string(name);
}
