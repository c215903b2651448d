// What the readers of every object format share: points, limits, and
// the framing of sub-chunks, strings and names.
#include <algorithm>
#include <cstdio>

#include "core/core.h"
#include "lwo/formats.h"
#include "model/model.h"

// A point record of a PNTS chunk: X, Y and Z, big-endian 32-bit floats.
constexpr int PointRecordSize = 12;

// Transposes count 12-byte records into three per-axis arrays, so count must not exceed
// PointBlockSize; each coordinate is the big-endian float at offset 0, 4 or 8 of its record.
static void DecodePoints(const uint8_t* records, uint32_t count, float (&axes)[3][PointBlockSize]) {
  for (uint32_t i = 0; i < count; i++, records += PointRecordSize)
    for (int k = 0; k < 3; k++) axes[k][i] = SwapFloat(records + 4 * k);
}

void AppendPoints(ObjectLoad& load, const uint8_t* data, int32_t size) {
  LoadedObject& object = load.Object;
  std::vector<ObjectPoint>& points = object.Points ? *object.Points : object.Points.emplace();
  // Trailing bytes short of a whole record are ignored: a size of 30 gives 2 points.
  const uint32_t count = static_cast<uint32_t>(size / PointRecordSize);
  const uint64_t limit = load.Rules.MaxPoints;
  // Room left under MaxPoints: with MaxPoints 100, PointCount 90 and count 20, room is 10, so 10
  // points are kept while PointCount still grows by 20.
  const uint64_t room = limit > object.PointCount ? limit - object.PointCount : 0;
  // Past the limit points are only counted.
  const uint32_t kept = load.Role.MayBeBaseFrame ? static_cast<uint32_t>(std::min<uint64_t>(count, room)) : 0;
  ReserveMore(points, kept, "GrabPoints: out of memory!\n");
  // The sink hears of every chunk, an empty one too, which may begin the
  // points anew.
  if (load.Sink) load.Sink->Expect(object.PointCount + count);
  float axes[3][PointBlockSize];
  uint32_t start = 0;
  // A do-while, so a chunk of 0 points still hands the sink one empty block at PointCount; 600
  // points go as blocks of 256, 256 and 88.
  do {
    const uint32_t size = std::min(PointBlockSize, count - start);
    DecodePoints(data + start * PointRecordSize, size, axes);
    // Only the chunk's first kept points are stored, whichever block they fall in.
    for (uint32_t i = 0; start + i < kept && i < size; i++) points.push_back({axes[0][i], axes[1][i], axes[2][i]});
    // The sink gets every decoded point, kept or not, numbered across the whole object.
    if (load.Sink) load.Sink->TakePoints(object.PointCount + start, axes[0], axes[1], axes[2], size);
    start += PointBlockSize;
  } while (start < count);
  object.PointCount += count;
}

bool WithinLimits(const ObjectLoad& load) {
  // Reaching a limit exactly still counts as within it.
  return load.Object.TriangleCount <= load.Rules.MaxTriangles && load.Object.PointCount <= load.Rules.MaxPoints;
}

std::optional<size_t> PolygonOfRecord(const std::vector<ObjectPolygon>& polygons, uint64_t record) {
  // The binary search relies on polygons being in ascending Record order; a record whose polygon
  // was not kept gives none.
  auto found = std::lower_bound(polygons.begin(), polygons.end(), record,
                                [](const ObjectPolygon& polygon, uint64_t r) { return polygon.Record < r; });
  if (found == polygons.end() || found->Record != record) return std::nullopt;
  return static_cast<size_t>(found - polygons.begin());
}

SurfaceRecord& AddSurface(LoadedObject& object, std::string_view name) {
  SurfaceRecord& surface = object.Surfaces.emplace_back();
  surface.Name = name;
  return surface;
}

ImageProjection::WrapMode WrapModeOf(uint16_t mode) {
  return mode <= 3 ? static_cast<ImageProjection::WrapMode>(mode) : ImageProjection::Repeat;
}

bool TakeSubChunk(const uint8_t*& cursor, const uint8_t* end, SubChunk& sub) {
  // Six header bytes come first: the 4-character id and a big-endian 16-bit size; the data must
  // fit in what remains after them.
  if (end - cursor < 6) return false;
  const uint16_t size = SwapWord(cursor + 4);
  if (end - cursor - 6 < size) return false;
  sub = {std::string_view(reinterpret_cast<const char*>(cursor), 4), cursor + 6, cursor + 6 + size};
  // The pad byte of the last sub-chunk may be missing.
  cursor = sub.End + ((size & 1) && sub.End < end ? 1 : 0);
  return true;
}

uint16_t SubChunkWord(const SubChunk& sub, const char* badSize, int at) {
  // The at-th word needs 2 * (at + 1) bytes: at 1 needs 4.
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
  // Without a NUL before end it fails and leaves the cursor where it was.
  const void* nul = memchr(cursor, 0, end - cursor);
  if (!nul) return false;
  const uint8_t* stop = static_cast<const uint8_t*>(nul);
  text = std::string_view(reinterpret_cast<const char*>(cursor), stop - cursor);
  cursor = stop + 1;
  // A string whose length with its NUL is odd skips one pad byte: "ab" takes 4 bytes, and "abc"
  // takes 4 too.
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
  // Unlike TakeString, the pad is judged by the next byte's value and not by length: one zero byte
  // after the NUL is skipped whenever it is there.
  if (cursor < end) cursor++;
  if (cursor < end && *cursor == 0) cursor++;
  return name;
}

std::string TextureNameOf(std::string_view path, const char* separators, const char* badCharacter) {
  // With separators "/", the path "img/wood.tga.bak" gives "wood": the part after the last
  // separator, cut at its first dot.
  size_t slash = path.find_last_of(separators);
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  if (HasControlCharacter(name)) FatalError(badCharacter);
  return std::string(name);
}
