// What the readers of both object formats share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/formats.h"
#include "model/model.h"

// Without #SCALE the multiplication by 1 is left out, which changes no
// product.
template <bool Scaled>
static int CountOverflowingScaled(const ObjectPoint* points, size_t count, double scale) {
  // An int, so that the three tests are or'ed without branches.
  auto overflows = [scale](float c) -> int { return Scaled ? std::fabs(c * scale) > 128.0 : std::fabs(c) > 128.0f; };
  int overflowing = 0;
  for (size_t i = 0; i < count; i++)
    overflowing += overflows(points[i].X) | overflows(points[i].Y) | overflows(points[i].Z);
  return overflowing;
}

int CountOverflowing(const ObjectPoint* points, size_t count, double scale) {
  return scale == 1.0 ? CountOverflowingScaled<false>(points, count, scale)
                      : CountOverflowingScaled<true>(points, count, scale);
}

void AppendPoints(ObjectLoad& load, const uint8_t* data, int32_t size) {
  LoadedObject& object = load.Object;
  const LoadSettings& settings = load.Settings;
  std::vector<ObjectPoint>& points = object.Points ? *object.Points : object.Points.emplace();
  const uint32_t count = static_cast<uint32_t>(size / PointRecordSize);
  const uint64_t room = settings.MaxPoints > object.PointCount ? settings.MaxPoints - object.PointCount : 0;
  // Past the vertex limit points are only counted.
  const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(count, room));
  object.PointsOverLimit |= kept < count;
  if (settings.MayBeBaseFrame) {
    ReserveMore(points, kept, "GrabPoints: out of memory!\n");
    for (uint32_t i = 0; i < kept; i++) points.push_back(DecodePoint(data + i * PointRecordSize));
  }
  if (settings.Sink.Convert) {
    object.OverflowingPoints += settings.Sink.Convert(settings.Sink.Context, object.PointCount, data, count, kept);
  } else {
    std::vector<ObjectPoint> decoded(count);
    for (uint32_t i = 0; i < count; i++) decoded[i] = DecodePoint(data + i * PointRecordSize);
    object.OverflowingPoints += CountOverflowing(decoded.data(), count, settings.Scale);
  }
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
