// The LWO2 format of LightWave 6 and later: layers of points and polygons,
// polygon tags and texture maps. Surfaces and images are read in
// lwo2_surface.cpp.
#include "lwo/lwo2.h"

#include <cstring>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/formats.h"

Lwo2Object Lwo2;

namespace {

// A layer's chunks refer to its own points and to its latest POLS chunk,
// whose polygons are read or, for a type that makes no faces, skipped.
struct Layer {
  uint32_t FirstPoint = 0, PointCount = 0;
  uint32_t FirstPolygon = 0, PolygonCount = 0;
  enum { NoPolygons, PolygonsRead, PolygonsSkipped } Polygons = NoPolygons;
};

Layer Current;

// The polygon types that are faces: plain ones and subdivision cages.
bool IsFaceType(const uint8_t* type) {
  return memcmp(type, "FACE", 4) == 0 || memcmp(type, "PTCH", 4) == 0 || memcmp(type, "SUBD", 4) == 0;
}

// A layer's number, flags, pivot and name play no part.
void StartLayer() {
  const uint32_t points = State.Object.Points ? static_cast<uint32_t>(State.Object.Points->size()) : 0;
  Current = Layer{points, 0};
}

void GrabLayerPoints(const uint8_t* data, int32_t size) {
  Current.FirstPoint = State.Object.Points ? static_cast<uint32_t>(State.Object.Points->size()) : 0;
  AppendPoints(data, size);
  Current.PointCount = static_cast<uint32_t>(State.Object.Points->size()) - Current.FirstPoint;
}

void GrabTags(const uint8_t* data, int32_t size) {
  std::string_view tag;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end;) {
    if (!TakeString(cursor, end, tag)) FatalError("GrabTags: Invalid LWO - Truncated record!\n");
    Lwo2.Tags.emplace_back(tag);
  }
}

// After the type: each polygon is a count word, whose low 10 bits are its
// corner count, and its corners' point indices.
void GrabPoly(const uint8_t* data, int32_t size) {
  auto truncated = [] { FatalError("GrabPoly: Invalid LWO - Truncated polygon!\n"); };
  if (size < 4) truncated();
  LoadedObject& object = State.Object;
  std::vector<ObjectPolygon>& polygons = object.Polygons ? *object.Polygons : object.Polygons.emplace();
  ReserveMore(polygons, size / 2, "GrabPoly: out of memory!\n");
  ReserveMore(object.Corners, size / 2, "GrabPoly: out of memory!\n");
  Current.FirstPolygon = static_cast<uint32_t>(polygons.size());
  const bool split = State.SplitPolygons;
  const uint8_t* end = data + size;
  for (const uint8_t* cursor = data + 4; cursor < end;) {
    if (end - cursor < 2) truncated();
    const uint32_t cornerCount = SwapWord(cursor) & 0x3FF;
    cursor += 2;
    if (!split && cornerCount != 3) FatalError("GrabPoly: Mesh must have only tris!\n");
    const uint32_t first = static_cast<uint32_t>(object.Corners.size());
    for (uint32_t k = 0; k < cornerCount; k++) {
      uint32_t point;
      if (!TakeIndex(cursor, end, point)) truncated();
      if (point >= Current.PointCount) FatalError("GrabPoly: Invalid LWO - Point index out of range!\n");
      object.Corners.push_back(Current.FirstPoint + point);
    }
    polygons.push_back({first, cornerCount, 0});
  }
  Current.PolygonCount = static_cast<uint32_t>(polygons.size()) - Current.FirstPolygon;
  Current.Polygons = Layer::PolygonsRead;
  Lwo2.SurfaceTags.resize(polygons.size(), -1);
}

// After the type SURF: each entry is a polygon of the layer's latest POLS
// chunk and a tag.
void GrabPolyTags(const uint8_t* data, int32_t size) {
  if (size < 4) FatalError("GrabPolyTags: Invalid LWO - Truncated record!\n");
  const uint8_t* end = data + size;
  for (const uint8_t* cursor = data + 4; cursor < end;) {
    uint32_t polygon;
    if (!TakeIndex(cursor, end, polygon) || end - cursor < 2)
      FatalError("GrabPolyTags: Invalid LWO - Truncated record!\n");
    const uint16_t tag = SwapWord(cursor);
    cursor += 2;
    if (polygon >= Current.PolygonCount) FatalError("GrabPolyTags: Invalid LWO - Polygon index out of range!\n");
    if (tag >= Lwo2.Tags.size()) FatalError("GrabPolyTags: Invalid LWO - Tag index out of range!\n");
    Lwo2.SurfaceTags[Current.FirstPolygon + polygon] = tag;
  }
}

TextureMap& MapNamed(std::string_view name) {
  if (TextureMap* map = FindMap(name)) return *map;
  TextureMap& map = Lwo2.Maps.emplace_back();
  map.Name = name;
  return map;
}

// VMAP and VMAD of type TXUV: the type, a dimension, the map's name, then
// entries of a point (for VMAD also a polygon) and dimension values, of
// which the first two are U and V.
void GrabVertexMap(const uint8_t* data, int32_t size, bool perPolygon) {
  auto truncated = [] { FatalError("GrabVertexMap: Invalid LWO - Truncated record!\n"); };
  if (size < 6) truncated();
  const uint8_t* cursor = data + 4;
  const uint8_t* end = data + size;
  std::string_view name;
  const uint32_t dimension = SwapWord(cursor);
  cursor += 2;
  if (!TakeString(cursor, end, name)) truncated();
  TextureMap& map = MapNamed(name);
  map.Continuous = map.Continuous || !perPolygon;
  while (cursor < end) {
    uint32_t point, polygon = 0;
    if (!TakeIndex(cursor, end, point) || (perPolygon && !TakeIndex(cursor, end, polygon))) truncated();
    if (static_cast<uint64_t>(end - cursor) < 4ull * dimension) truncated();
    const float u = dimension > 0 ? SwapFloat(cursor) : 0.0f;
    const float v = dimension > 1 ? SwapFloat(cursor + 4) : 0.0f;
    cursor += 4 * dimension;
    if (point >= Current.PointCount) FatalError("GrabVertexMap: Invalid LWO - Point index out of range!\n");
    if (perPolygon && polygon >= Current.PolygonCount)
      FatalError("GrabVertexMap: Invalid LWO - Polygon index out of range!\n");
    point += Current.FirstPoint;
    if (perPolygon)
      map.Corners.push_back({Current.FirstPolygon + polygon, point, u, v});
    else
      map.Values.push_back({point, u, v});
  }
}

void StartLwo2() {
  Current = Layer{};
  Lwo2 = Lwo2Object{};
}

// Points, layers and face polygons in every frame; tags, texture maps,
// surfaces and images in the base frame only. A typed chunk too short for its
// type is handed to its reader, which refuses it.
void ReadLwo2Chunk(const char* id, const uint8_t* data, int32_t size) {
  auto is = [id](const char* name) { return strcmp(id, name) == 0; };
  const bool typed = size >= 4;
  auto ofType = [&](const char* type) { return !typed || memcmp(data, type, 4) == 0; };
  const bool base = State.BaseFrame;
  // Tags and corner values of a layer whose latest POLS chunk holds no faces
  // belong to polygons that are not read.
  const bool ofSkippedPolygons = Current.Polygons == Layer::PolygonsSkipped;
  if (is("PNTS")) {
    TraceChunk(true);
    GrabLayerPoints(data, size);
  } else if (is("LAYR")) {
    TraceChunk(true);
    StartLayer();
  } else if (is("POLS")) {
    const bool faces = !typed || IsFaceType(data);
    TraceChunk(faces);
    if (faces) {
      GrabPoly(data, size);
    } else {
      Current.Polygons = Layer::PolygonsSkipped;
    }
  } else if (base && is("TAGS")) {
    TraceChunk(true);
    GrabTags(data, size);
  } else if (base && is("PTAG") && ofType("SURF") && !ofSkippedPolygons) {
    TraceChunk(true);
    GrabPolyTags(data, size);
  } else if (base && is("VMAP") && ofType("TXUV")) {
    TraceChunk(true);
    GrabVertexMap(data, size, false);
  } else if (base && is("VMAD") && ofType("TXUV") && !ofSkippedPolygons) {
    TraceChunk(true);
    GrabVertexMap(data, size, true);
  } else if (base && is("SURF")) {
    TraceChunk(true);
    GrabSurface(data, size);
  } else if (base && is("CLIP")) {
    TraceChunk(true);
    GrabClip(data, size);
  } else {
    TraceChunk(false);
  }
}

void FinishLwo2() {
  if (State.BaseFrame) BuildSurfaces();
}

}  // namespace

TextureMap* FindMap(std::string_view name) {
  for (TextureMap& map : Lwo2.Maps)
    if (map.Name == name) return &map;
  return nullptr;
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

bool TakeString(const uint8_t*& cursor, const uint8_t* end, std::string_view& text) {
  const void* nul = memchr(cursor, 0, end - cursor);
  if (!nul) return false;
  const uint8_t* stop = static_cast<const uint8_t*>(nul);
  text = std::string_view(reinterpret_cast<const char*>(cursor), stop - cursor);
  cursor = stop + 1;
  if ((text.size() + 1) % 2 && cursor < end) cursor++;
  return true;
}

bool TakeIndex(const uint8_t*& cursor, const uint8_t* end, uint32_t& index) {
  if (end - cursor < 2) return false;
  if (cursor[0] != 0xFF) {
    index = SwapWord(cursor);
    cursor += 2;
    return true;
  }
  if (end - cursor < 4) return false;
  index = SwapLong(cursor) & 0xFFFFFF;
  cursor += 4;
  return true;
}

const ObjectFormat Lwo2Format = {"LWO2", StartLwo2, ReadLwo2Chunk, FinishLwo2};
