// The LWO2 format of LightWave 6 and later: layers of points and polygons,
// polygon tags and texture maps. Surfaces and images are read in
// lwo2_surface.cpp.
#include "lwo/lwo2.h"

#include <cstring>

#include "core/core.h"

namespace {

// A layer's number, flags, pivot and name play no part.
void StartLayer(Lwo2Load& lwo2, const uint8_t*, int32_t) {
  lwo2.Current = Layer{static_cast<uint32_t>(lwo2.Load.Object.PointCount)};
}

void GrabLayerPoints(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  LoadedObject& object = lwo2.Load.Object;
  lwo2.Current.FirstPoint = static_cast<uint32_t>(object.PointCount);
  AppendPoints(lwo2.Load, data, size);
  lwo2.Current.PointCount = static_cast<uint32_t>(object.PointCount) - lwo2.Current.FirstPoint;
}

void GrabTags(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  std::string_view tag;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end;) {
    if (!TakeString(cursor, end, tag)) FatalError("GrabTags: Invalid LWO - Truncated record!\n");
    lwo2.Tags.emplace_back(tag);
  }
}

// After the type: each polygon is a count word, whose low 10 bits are its
// corner count, and its corners' point indices.
void GrabFacePolygons(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  auto truncated = [] { FatalError("GrabPoly: Invalid LWO - Truncated polygon!\n"); };
  if (size < 4) truncated();
  LoadedObject& object = lwo2.Load.Object;
  Layer& layer = lwo2.Current;
  std::vector<ObjectPolygon>& polygons = object.Polygons ? *object.Polygons : object.Polygons.emplace();
  layer.FirstPolygon = static_cast<uint32_t>(object.PolygonRecords);
  const uint8_t* end = data + size;
  for (const uint8_t* cursor = data + 4; cursor < end;) {
    if (end - cursor < 2) truncated();
    const uint32_t cornerCount = SwapWord(cursor) & 0x3FF;
    cursor += 2;
    CheckCornerCount(cornerCount, lwo2.Load.Rules);
    const bool keep = CountPolygon(lwo2.Load, cornerCount);
    const uint32_t first = static_cast<uint32_t>(object.Corners.size());
    if (keep) ReserveMore(object.Corners, cornerCount, "GrabPoly: out of memory!\n");
    for (uint32_t k = 0; k < cornerCount; k++) {
      uint32_t point;
      if (!TakeIndex(cursor, end, point)) truncated();
      if (point >= layer.PointCount) FatalError("GrabPoly: Invalid LWO - Point index out of range!\n");
      if (keep) object.Corners.push_back(layer.FirstPoint + point);
    }
    if (!keep) continue;
    ReserveMore(polygons, 1, "GrabPoly: out of memory!\n");
    polygons.push_back({first, cornerCount, static_cast<uint32_t>(object.PolygonRecords - 1), 0});
    lwo2.SurfaceTags.push_back(-1);
  }
  layer.PolygonCount = static_cast<uint32_t>(object.PolygonRecords) - layer.FirstPolygon;
  layer.Polygons = Layer::PolygonsRead;
}

// Curves, metaballs and bones make no faces; the tags and corner values of
// the layer's chunks that follow belong to them.
void SkipPolygons(Lwo2Load& lwo2, const uint8_t*, int32_t) {
  lwo2.Current.Polygons = Layer::PolygonsSkipped;
}

// After the type SURF: each entry is a polygon of the layer's latest POLS
// chunk and a tag.
void GrabPolyTags(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  if (size < 4) FatalError("GrabPolyTags: Invalid LWO - Truncated record!\n");
  const uint8_t* end = data + size;
  for (const uint8_t* cursor = data + 4; cursor < end;) {
    uint32_t polygon;
    if (!TakeIndex(cursor, end, polygon) || end - cursor < 2)
      FatalError("GrabPolyTags: Invalid LWO - Truncated record!\n");
    const uint16_t tag = SwapWord(cursor);
    cursor += 2;
    if (polygon >= lwo2.Current.PolygonCount) FatalError("GrabPolyTags: Invalid LWO - Polygon index out of range!\n");
    if (tag >= lwo2.Tags.size()) FatalError("GrabPolyTags: Invalid LWO - Tag index out of range!\n");
    // A polygon that draws nothing was not kept.
    if (std::optional<size_t> p = PolygonOfRecord(*lwo2.Load.Object.Polygons, lwo2.Current.FirstPolygon + polygon))
      lwo2.SurfaceTags[*p] = tag;
  }
}

TextureMap& MapNamed(Lwo2Load& lwo2, std::string_view name) {
  auto [entry, added] = lwo2.MapIndex.try_emplace(std::string(name), lwo2.Maps.size());
  if (added) lwo2.Maps.emplace_back().Name = name;
  return lwo2.Maps[entry->second];
}

// A VMAP or VMAD: the type, a dimension, the map's name, then entries of a
// point (for VMAD also a polygon) and dimension values. Calls begin with the
// name and the dimension, then take for each entry, its point and polygon
// counted in the whole object.
template <class Begin, class Take>
void ReadVertexMap(Lwo2Load& lwo2, const uint8_t* data, int32_t size, bool perPolygon, Begin begin, Take take) {
  auto truncated = [] { FatalError("GrabVertexMap: Invalid LWO - Truncated record!\n"); };
  if (size < 6) truncated();
  const uint8_t* cursor = data + 4;
  const uint8_t* end = data + size;
  const Layer& layer = lwo2.Current;
  std::string_view name;
  const uint32_t dimension = SwapWord(cursor);
  cursor += 2;
  if (!TakeString(cursor, end, name)) truncated();
  begin(name, dimension);
  while (cursor < end) {
    uint32_t point, polygon = 0;
    if (!TakeIndex(cursor, end, point) || (perPolygon && !TakeIndex(cursor, end, polygon))) truncated();
    if (static_cast<uint64_t>(end - cursor) < 4ull * dimension) truncated();
    const uint8_t* values = cursor;
    cursor += 4 * dimension;
    if (point >= layer.PointCount) FatalError("GrabVertexMap: Invalid LWO - Point index out of range!\n");
    if (perPolygon && polygon >= layer.PolygonCount)
      FatalError("GrabVertexMap: Invalid LWO - Polygon index out of range!\n");
    take(layer.FirstPoint + point, layer.FirstPolygon + polygon, values);
  }
}

// A texture map: the first two values are U and V.
void GrabVertexMap(Lwo2Load& lwo2, const uint8_t* data, int32_t size, bool perPolygon) {
  TextureMap* map = nullptr;
  uint32_t dimension = 0;
  ReadVertexMap(
      lwo2, data, size, perPolygon,
      [&](std::string_view name, uint32_t d) {
        map = &MapNamed(lwo2, name);
        dimension = d;
      },
      [&](uint32_t point, uint32_t polygon, const uint8_t* values) {
        const float u = dimension > 0 ? SwapFloat(values) : 0.0f;
        const float v = dimension > 1 ? SwapFloat(values + 4) : 0.0f;
        if (perPolygon)
          map->Corners.push_back({polygon, point, u, v});
        else
          map->Values.push_back({point, u, v});
      });
}

// A morph map, MORF (offsets) or SPOT (positions), of three values a point.
void GrabMorphMap(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  std::vector<MorphMap>& maps = lwo2.Load.Object.MorphMaps;
  ReadVertexMap(
      lwo2, data, size, false,
      [&](std::string_view name, uint32_t) {
        maps.push_back({std::string(name), memcmp(data, "SPOT", 4) == 0, {}});
      },
      [&](uint32_t point, uint32_t, const uint8_t* values) {
        ReserveMore(maps.back().Entries, 1, "GrabVertexMap: out of memory!\n");
        maps.back().Entries.push_back({point, {SwapFloat(values), SwapFloat(values + 4), SwapFloat(values + 8)}});
      });
}

// A morph map has three values a point; one too short to tell is read, and
// refused.
bool HasDimensionThree(const uint8_t* data, int32_t size) {
  return size < 6 || SwapWord(data + 4) == 3;
}

void GrabPointMap(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  GrabVertexMap(lwo2, data, size, false);
}

void GrabCornerMap(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  GrabVertexMap(lwo2, data, size, true);
}

// Tags and corner values of a layer whose latest POLS chunk holds no faces
// belong to polygons that are not read.
bool FirstObjectOfReadPolygons(const Lwo2Load& lwo2) {
  return FirstObject(lwo2) && lwo2.Current.Polygons != Layer::PolygonsSkipped;
}

// An object that may become the base frame keeps its morph maps.
bool MayBeBaseFrame(const Lwo2Load& lwo2) {
  return lwo2.Load.Role.MayBeBaseFrame;
}

// Points, layers and face polygons in every object; tags and texture maps
// in the first object only; morph maps in an object that may become the
// base frame.
const ChunkReader<Lwo2Load> GeometryReaders[] = {
    {"PNTS", nullptr, nullptr, true, GrabLayerPoints},
    {"LAYR", nullptr, nullptr, true, StartLayer},
    {"POLS", "FACEPTCHSUBD", nullptr, true, GrabFacePolygons},
    {"POLS", nullptr, nullptr, false, SkipPolygons},
    {"TAGS", nullptr, FirstObject<Lwo2Load>, true, GrabTags},
    {"PTAG", "SURF", FirstObjectOfReadPolygons, true, GrabPolyTags},
    {"VMAP", "TXUV", FirstObject<Lwo2Load>, true, GrabPointMap},
    {"VMAD", "TXUV", FirstObjectOfReadPolygons, true, GrabCornerMap},
    {"VMAP", "MORFSPOT", MayBeBaseFrame, true, GrabMorphMap, HasDimensionThree},
};

// Surfaces and images in the first object only.
const ChunkReader<Lwo2Load> Lwo2SurfaceReaders[] = {
    {"SURF", nullptr, FirstObject<Lwo2Load>, true, GrabSurface},
    {"CLIP", nullptr, FirstObject<Lwo2Load>, true, GrabClip},
};

void ReadLwo2(ChunkWalk& walk, ObjectLoad& load) {
  ReadLayeredObject(walk, load, Lwo2SurfaceReaders);
}

}  // namespace

void ReadLayeredObject(ChunkWalk& walk, ObjectLoad& load, std::span<const ChunkReader<Lwo2Load>> surfaceReaders) {
  Lwo2Load lwo2{load};
  for (Chunk chunk; NextChunk(walk, chunk);)
    if (!OfferChunk<Lwo2Load>(GeometryReaders, chunk, lwo2, load.Report))
      ReadChunk(surfaceReaders, chunk, lwo2, load.Report);
  if (load.Role.FirstObject) BuildSurfaces(lwo2);
}

const TextureMap* FindMap(const Lwo2Load& lwo2, std::string_view name) {
  auto entry = lwo2.MapIndex.find(name);
  return entry == lwo2.MapIndex.end() ? nullptr : &lwo2.Maps[entry->second];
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

const ObjectFormat Lwo2Format = {"LWO2", ObjectKind::Lwo2, ReadLwo2};
