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
  auto overflows = [=](uint32_t bits) -> int {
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

void AddSurface(SurfaceTable& surfaces, std::string_view name, uint8_t attributes) {
  if (surfaces.SurfaceCount >= MaxSurfaces) FatalError("GrabSurfaceTable: Too many surfaces in object!");
  surfaces.Names[surfaces.SurfaceCount] = name;
  surfaces.Attributes[surfaces.SurfaceCount++] = attributes;
}

ImageProjection SoundProjection(ImageProjection projection) {
  for (double& size : projection.Size)
    if (size == 0 || !std::isfinite(size)) size = 1;
  for (double* count : {&projection.WrapCountWidth, &projection.WrapCountHeight})
    if (!(*count > 0) || !std::isfinite(*count)) *count = 1;
  return projection;
}

ImageProjection::WrapMode WrapModeOf(uint16_t mode) {
  return mode <= 3 ? static_cast<ImageProjection::WrapMode>(mode) : ImageProjection::Repeat;
}

std::string NotUVMapped(std::string_view surfaceName) {
  return Formatted("    WARNING - Surface %.*s is not UV mapped - no texture coordinates!\n",
                   static_cast<int>(surfaceName.size()), surfaceName.data());
}

bool TakeSubChunk(const uint8_t*& cursor, const uint8_t* end, SubChunk& sub) {
  if (end - cursor < 6) return false;
  const uint16_t size = SwapWord(cursor + 4);
  if (end - cursor - 6 < size) return false;
  sub = {std::string_view(reinterpret_cast<const char*>(cursor), 4), cursor + 6, cursor + 6 + size};
  // The pad byte of the last sub-chunk may be missing.
  cursor = sub.End + ((size & 1) && sub.End < end ? 1 : 0);
  return true;
}

uint16_t SubChunkWord(const SubChunk& sub, const char* badSize, int at) {
  if (sub.End - sub.Data < 2 * (at + 1)) FatalError(badSize);
  return SwapWord(sub.Data + 2 * at);
}

double SubChunkFloat(const SubChunk& sub, const char* badSize, int at) {
  if (sub.End - sub.Data < 4 * (at + 1)) FatalError(badSize);
  return SwapFloat(sub.Data + 4 * at);
}

Vec3 SubChunkVector(const SubChunk& sub, const char* badSize) {
  return {SubChunkFloat(sub, badSize, 0), SubChunkFloat(sub, badSize, 1), SubChunkFloat(sub, badSize, 2)};
}

bool TakeString(const uint8_t*& cursor, const uint8_t* end, std::string_view& text) {
  const void* nul = memchr(cursor, 0, end - cursor);
  if (!nul) return false;
  const uint8_t* stop = static_cast<const uint8_t*>(nul);
  text = std::string_view(reinterpret_cast<const char*>(cursor), stop - cursor);
  cursor = stop + 1;
  if ((text.size() + 1) % 2 && cursor < end) cursor++;
  return true;
}

std::string_view LeadingText(const uint8_t* data, const uint8_t* end) {
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(data, 0, end - data));
  return {reinterpret_cast<const char*>(data), static_cast<size_t>((nul ? nul : end) - data)};
}

std::string_view TakeName(const uint8_t*& cursor, const uint8_t* end) {
  const std::string_view name = LeadingText(cursor, end);
  cursor += name.size();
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
