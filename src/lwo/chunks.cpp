// What the readers of both object formats share.
#include <cmath>
#include <cstdio>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/formats.h"
#include "lwo/lwo.h"

constexpr int PointRecordSize = 12;

void TraceChunk(bool handled) {
  if (State.DebugOutput) printf(handled ? "OK\n" : "IGNORING\n");
}

void AppendPoints(const uint8_t* data, int32_t size) {
  LoadedObject& object = State.Object;
  std::vector<ObjectPoint>& points = object.Points ? *object.Points : object.Points.emplace();
  const int32_t count = size / PointRecordSize;
  ReserveMore(points, count, "GrabPoints: out of memory!\n");
  for (int32_t i = 0; i < count; i++, data += PointRecordSize) {
    ObjectPoint point{SwapFloat(data), SwapFloat(data + 4), SwapFloat(data + 8)};
    object.OverflowingPoints +=
        std::fabs(point.X) > 128.0f || std::fabs(point.Y) > 128.0f || std::fabs(point.Z) > 128.0f;
    points.push_back(point);
  }
}

// A second PNTS chunk of an LWOB object replaces the first.
void GrabPoints(const uint8_t* data, int32_t size) {
  State.Object.Points.reset();
  AppendPoints(data, size);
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

std::string_view TakeName(const uint8_t*& cursor, const uint8_t* end) {
  const uint8_t* start = cursor;
  while (cursor < end && *cursor != 0) cursor++;
  std::string_view name(reinterpret_cast<const char*>(start), cursor - start);
  if (cursor < end) cursor++;
  if (cursor < end && *cursor == 0) cursor++;
  return name;
}

std::string_view TextureNameOf(std::string_view path, const char* separators) {
  size_t slash = path.find_last_of(separators);
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.substr(0, name.find('.'));
}
