// What the readers of both object formats share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/formats.h"
#include "model/model.h"

constexpr int PointRecordSize = 12;

// The product is the one that the conversion takes; a coordinate that is no
// number never counts.
static bool Overflows(float c, double scale) {
  return std::fabs(c * scale) > 128.0;
}

void AppendPoints(ObjectLoad& load, const uint8_t* data, int32_t size) {
  LoadedObject& object = load.Object;
  std::vector<ObjectPoint>& points = object.Points ? *object.Points : object.Points.emplace();
  const uint32_t count = static_cast<uint32_t>(size / PointRecordSize);
  const uint64_t room = load.Settings.MaxPoints > object.PointCount ? load.Settings.MaxPoints - object.PointCount : 0;
  const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(count, room));
  const double scale = load.Settings.Scale;
  ReserveMore(points, kept, "GrabPoints: out of memory!\n");
  for (uint32_t i = 0; i < count; i++, data += PointRecordSize) {
    ObjectPoint point{SwapFloat(data), SwapFloat(data + 4), SwapFloat(data + 8)};
    object.OverflowingPoints += Overflows(point.X, scale) || Overflows(point.Y, scale) || Overflows(point.Z, scale);
    if (i < kept) points.push_back(point);
  }
  object.PointCount += count;
}

void CheckCornerCount(uint32_t cornerCount, const LoadSettings& settings) {
  if (!settings.SplitPolygons && cornerCount != 3) FatalError("GrabPoly: Mesh must have only tris!\n");
}

bool CountPolygon(ObjectLoad& load, uint32_t cornerCount) {
  LoadedObject& object = load.Object;
  object.PolygonRecords++;
  if (cornerCount < 3) return false;
  object.TriangleCount += cornerCount - 2;
  return load.Settings.KeepPolygons && object.TriangleCount <= MaxTriangles;
}

bool WithinLimits(const LoadedObject& object) {
  return object.TriangleCount <= MaxTriangles && (!object.Points || object.Points->size() == object.PointCount);
}

std::optional<size_t> PolygonOfRecord(const std::vector<ObjectPolygon>& polygons, uint64_t record) {
  auto found = std::lower_bound(polygons.begin(), polygons.end(), record,
                                [](const ObjectPolygon& polygon, uint64_t r) { return polygon.Record < r; });
  if (found == polygons.end() || found->Record != record) return std::nullopt;
  return static_cast<size_t>(found - polygons.begin());
}

uint8_t AttributesOf(std::string_view surfaceName) {
  static const struct {
    const char* Tag;
    uint8_t Value;
  } tags[] = {
      {"_DD", AttrTwoSided},    {"_LU", AttrTranslucent}, {"_CL", AttrMasked}, {"_MD", AttrModulated},
      {"_PH", AttrPlaceholder}, {"_UL", AttrUnlit},       {"_FL", AttrFlat},   {"_RF", AttrEnvironment},
      {"_NS", AttrNoFiltering},
  };
  uint8_t attributes = 0;
  for (const auto& tag : tags)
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
