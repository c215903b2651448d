// Readers of the chunks that carry the model: each copies what it keeps out of
// the file block into arrays of its own.
#include <cctype>
#include <string_view>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/lwo.h"

constexpr int PointRecordSize = 12;
constexpr int PolygonRecordSize = 10;

void GrabPoints(const uint8_t* data, int32_t size) {
  std::vector<ObjectPoint>& points = State.Object.Points.emplace();
  const int32_t count = size / PointRecordSize;
  ReserveArray(points, count, "GrabPoints: out of memory!\n");
  for (int32_t i = 0; i < count; i++, data += PointRecordSize)
    points.push_back({SwapFloat(data), SwapFloat(data + 4), SwapFloat(data + 8)});
}

void GrabPoly(const uint8_t* data, int32_t size) {
  std::vector<ObjectPolygon>& polygons = State.Object.Polygons.emplace();
  ReserveArray(polygons, size / PolygonRecordSize, "GrabPoly: out of memory!\n");
  const uint8_t* end = data + size;
  const int32_t surfaceCount = State.Surfaces.SurfaceCount;
  for (; end - data >= PolygonRecordSize; data += PolygonRecordSize) {
    if (SwapWord(data) != 3) FatalError("GrabPoly: Mesh must have only tris!\n");
    ObjectPolygon polygon{{SwapWord(data + 2), SwapWord(data + 4), SwapWord(data + 6)},
                          static_cast<int16_t>(SwapWord(data + 8))};
    if (polygon.Surface > surfaceCount) FatalError("GrabPols: Inconsistent number of surfaces from base frame!\n");
    polygons.push_back(polygon);
  }
  // A record cut short by the chunk's end.
  if (data < end) {
    if (end - data >= 2 && SwapWord(data) != 3) FatalError("GrabPoly: Mesh must have only tris!\n");
    FatalError("GrabPoly: Invalid LWO - Truncated polygon!\n");
  }
}

// Takes a NUL-terminated name (one without its NUL ends at the chunk's end)
// and moves past it, its NUL and the pad NUL that makes it even.
static std::string_view TakeName(const uint8_t*& cursor, const uint8_t* end) {
  const uint8_t* start = cursor;
  while (cursor < end && *cursor != 0) cursor++;
  std::string_view name(reinterpret_cast<const char*>(start), cursor - start);
  if (cursor < end) cursor++;
  if (cursor < end && *cursor == 0) cursor++;
  return name;
}

void GrabSurfaceTable(const uint8_t* data, int32_t size) {
  static const struct {
    const char* Tag;
    uint8_t Value;
  } tags[] = {
      {"_DD", AttrTwoSided},  {"_LU", AttrTranslucent}, {"_CL", AttrMasked},      {"_MD", AttrModulated},
      {"_PH", AttrPlaceholder}, {"_UL", AttrUnlit},     {"_FL", AttrFlat},        {"_RF", AttrEnvironment},
      {"_NS", AttrNoFiltering},
  };
  SurfaceTable& surfaces = State.Surfaces;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end;) {
    // Every SRFS chunk of the object adds to the one table.
    if (surfaces.SurfaceCount >= MaxSurfaces) FatalError("GrabSurfaceTable: Too many surfaces in object!");
    std::string_view name = TakeName(cursor, end);
    uint8_t& attributes = surfaces.Attributes[surfaces.SurfaceCount];
    attributes = 0;
    for (const auto& tag : tags)
      if (name.find(tag.Tag) != std::string_view::npos) attributes |= tag.Value;
    surfaces.SurfaceCount++;
  }
}

constexpr int UVRecordSize = 44;

void GrabUVCV(const uint8_t* data, int32_t size) {
  LoadedObject& object = State.Object;
  int64_t polygonCount = object.Polygons ? static_cast<int64_t>(object.Polygons->size()) : 0;
  if (polygonCount == 0) FatalError("GrabUVCV: Polys must come before UV mappings!\n");
  ReserveArray(object.UVTable, polygonCount, "GrabUVCV: out of memory!\n");
  object.UVTable.resize(polygonCount);  // triangles without a record keep 0.0
  for (const uint8_t *cursor = data, *end = data + size; cursor < end; cursor += UVRecordSize) {
    if (end - cursor < UVRecordSize) FatalError("GrabUVCV: Invalid LWO - Truncated UV record!\n");
    int32_t polygon = static_cast<int32_t>(SwapLong(cursor));
    if ((SwapLong(cursor + 4) & 0xFFFF) != 3) FatalError("GrabUVCV: Must only have tris!\n");
    if (polygon < 0) FatalError("GrabUVCV: Invalid polygon index!\n");
    if (polygon >= polygonCount) FatalError("GrabUVCV: Too many UV pairs!\n");
    PolygonUV& uv = object.UVTable[polygon];
    for (int k = 0; k < 3; k++) {
      uv.U[k] = SwapFloat(cursor + 8 + 12 * k);
      uv.V[k] = SwapFloat(cursor + 12 + 12 * k);
    }
  }
}

// "NULL" in any letter case: a surface without an image.
static bool IsNullEntry(std::string_view entry) {
  if (entry.size() != 4) return false;
  for (int i = 0; i < 4; i++)
    if (toupper(static_cast<unsigned char>(entry[i])) != "NULL"[i]) return false;
  return true;
}

// The image file's name without its directories and without anything from
// its first dot on.
static std::string_view TextureNameOf(std::string_view entry) {
  size_t slash = entry.rfind('\\');
  std::string_view name = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

void GrabUVIM(const uint8_t* data, int32_t size) {
  SurfaceTable& surfaces = State.Surfaces;
  int i = 0;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end; i++) {
    if (i >= surfaces.SurfaceCount) FatalError("GrabUVIM: Invalid surface number in frame!\n");
    std::string_view entry = TakeName(cursor, end);
    if (IsNullEntry(entry)) {
      surfaces.TextureNames[i].reset();
      continue;
    }
    std::string_view name = TextureNameOf(entry);
    // The name goes into the class file, where a line break would add commands.
    if (HasControlCharacter(name)) FatalError("GrabUVIM: Invalid character in texture name!\n");
    surfaces.TextureNames[i] = name;
  }
}
