// The LWOB format of LightWave up to version 5: points, polygons, surface
// names, and the texture chunks that a UV tool adds.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/core.h"
#include "lwo/formats.h"
#include "model/model.h"

namespace {

constexpr int PolygonRecordSize = 10;  // of a triangle: a count, three corners, a surface
constexpr int UVRecordSize = 44;

// The texture coordinates of a UVCV record: corners 0, 1 and 2 of the
// polygon record Polygon.
struct PolygonUV {
  uint32_t Polygon;
  float U[3];
  float V[3];
};

// The working state of one LWOB load: the UVCV records, which are applied
// once the polygons are all read.
struct LwobLoad {
  ObjectLoad& Load;
  std::vector<PolygonUV> UVRecords = {};  // of the last UVCV chunk, in file order
};

// A second PNTS chunk replaces the first.
void GrabPoints(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  LoadedObject& object = lwob.Load.Object;
  object.Points.reset();
  object.PointCount = 0;
  object.PointsOverLimit = false;
  AppendPoints(lwob.Load, data, size);
}

// Whether every whole record of a later frame's POLS chunk, read without
// -t, is a triangle on a surface of the base frame: then only their number
// matters. Every record is looked at, without a branch.
bool CountsTrianglesOnly(const ObjectLoad& load, const uint8_t* data, int32_t size) {
  if (load.Settings.SplitPolygons || load.Role.MayBeBaseFrame) return false;
  const int32_t records = size / PolygonRecordSize;
  const int32_t surfaceCount = load.Surfaces.SurfaceCount;
  uint32_t faults = 0;
  for (int32_t r = 0; r < records; r++, data += PolygonRecordSize)
    faults |= (SwapWord(data) ^ 3u) | (static_cast<int16_t>(SwapWord(data + 8)) > surfaceCount);
  return records * PolygonRecordSize == size && faults == 0;
}

// Without -t every record is a triangle of 10 bytes. With it a record is a
// corner count, the corners and a surface number; a negative surface number
// s stands for surface -s and is followed by a count of detail polygons,
// which come next as records of their own. A second POLS chunk replaces the
// first.
void GrabPoly(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  ObjectLoad& load = lwob.Load;
  LoadedObject& object = load.Object;
  std::vector<ObjectPolygon>& polygons = object.Polygons.emplace();
  object.Corners.clear();
  object.PolygonRecords = 0;
  object.TriangleCount = 0;
  if (CountsTrianglesOnly(load, data, size)) {
    object.PolygonRecords = object.TriangleCount = size / PolygonRecordSize;
    return;
  }
  // Otherwise record by record, so that the first fault met is the one told.
  const bool split = load.Settings.SplitPolygons;
  if (load.Role.MayBeBaseFrame && !split) {
    const size_t triangles = std::min<size_t>(size / PolygonRecordSize, MaxTriangles);
    ReserveArray(polygons, triangles, "GrabPoly: out of memory!\n");
    ReserveArray(object.Corners, 3 * triangles, "GrabPoly: out of memory!\n");
  }
  const uint8_t* end = data + size;
  const int32_t surfaceCount = load.Surfaces.SurfaceCount;
  auto truncated = [] { FatalError("GrabPoly: Invalid LWO - Truncated polygon!\n"); };
  int64_t detailsToCome = 0;
  while (data < end) {
    if (end - data < 2) truncated();
    const uint16_t cornerCount = SwapWord(data);
    CheckCornerCount(cornerCount, load.Settings);
    if (end - data < 4 + 2 * cornerCount) truncated();
    const uint8_t* corners = data + 2;
    int32_t surface = static_cast<int16_t>(SwapWord(data + 2 + 2 * cornerCount));
    data += 4 + 2 * cornerCount;
    if (detailsToCome > 0) detailsToCome--;
    if (split && surface < 0) {
      if (end - data < 2) truncated();
      detailsToCome += SwapWord(data);
      data += 2;
      surface = -surface;
    }
    if (surface > surfaceCount) FatalError("GrabPols: Inconsistent number of surfaces from base frame!\n");
    if (!CountPolygon(load, cornerCount)) continue;
    const uint32_t first = static_cast<uint32_t>(object.Corners.size());
    ReserveMore(object.Corners, cornerCount, "GrabPoly: out of memory!\n");
    for (int k = 0; k < cornerCount; k++) object.Corners.push_back(SwapWord(corners + 2 * k));
    polygons.push_back({first, cornerCount, static_cast<uint32_t>(object.PolygonRecords - 1),
                        static_cast<int16_t>(surface)});
  }
  if (detailsToCome > 0) truncated();
}

// Every SRFS chunk of the object adds to the one table.
void GrabSurfaceTable(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  for (const uint8_t *cursor = data, *end = data + size; cursor < end;)
    AddSurface(lwob.Load.Surfaces, AttributesOf(TakeName(cursor, end)));
}

// A second UVCV chunk replaces the records of the first; records that name
// one polygon again replace the earlier ones when they are applied.
void GrabUVCV(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  LoadedObject& object = lwob.Load.Object;
  const int64_t polygonCount = object.Polygons ? static_cast<int64_t>(object.PolygonRecords) : 0;
  if (polygonCount == 0) FatalError("GrabUVCV: Polys must come before UV mappings!\n");
  lwob.UVRecords.clear();
  object.TakesSurfaces = true;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end; cursor += UVRecordSize) {
    if (end - cursor < UVRecordSize) FatalError("GrabUVCV: Invalid LWO - Truncated UV record!\n");
    int32_t polygon = static_cast<int32_t>(SwapLong(cursor));
    if ((SwapLong(cursor + 4) & 0xFFFF) != 3) FatalError("GrabUVCV: Must only have tris!\n");
    if (polygon < 0) FatalError("GrabUVCV: Invalid polygon index!\n");
    if (polygon >= polygonCount) FatalError("GrabUVCV: Too many UV pairs!\n");
    PolygonUV uv{static_cast<uint32_t>(polygon), {}, {}};
    for (int k = 0; k < 3; k++) {
      uv.U[k] = SwapFloat(cursor + 8 + 12 * k);
      uv.V[k] = SwapFloat(cursor + 12 + 12 * k);
    }
    ReserveMore(lwob.UVRecords, 1, "GrabUVCV: out of memory!\n");
    lwob.UVRecords.push_back(uv);
  }
}

// "NULL" in any letter case: a surface without an image.
bool IsNullEntry(std::string_view entry) {
  if (entry.size() != 4) return false;
  for (int i = 0; i < 4; i++)
    if (toupper(static_cast<unsigned char>(entry[i])) != "NULL"[i]) return false;
  return true;
}

void GrabUVIM(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  SurfaceTable& surfaces = lwob.Load.Surfaces;
  int i = 0;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end; i++) {
    if (i >= surfaces.SurfaceCount) FatalError("GrabUVIM: Invalid surface number in frame!\n");
    std::string_view entry = TakeName(cursor, end);
    if (IsNullEntry(entry))
      surfaces.TextureNames[i].reset();
    else
      surfaces.TextureNames[i] = TextureNameOf(entry, "\\", "GrabUVIM: Invalid character in texture name!\n");
  }
}

// The UVCV records give their coordinates to the corners of the 3-corner
// polygons they name; a polygon split into more triangles has none, nor has
// one that no record names.
void ApplyUVRecords(const LwobLoad& lwob) {
  LoadedObject& object = lwob.Load.Object;
  if (!object.TakesSurfaces || !WithinLimits(object)) return;
  ReserveArray(object.CornerUVs, object.Corners.size(), "GrabUVCV: out of memory!\n");
  object.CornerUVs.resize(object.Corners.size());
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  for (const PolygonUV& uv : lwob.UVRecords) {
    std::optional<size_t> p = PolygonOfRecord(polygons, uv.Polygon);
    if (!p || polygons[*p].CornerCount != 3) continue;
    for (int k = 0; k < 3; k++) object.CornerUVs[polygons[*p].FirstCorner + k] = {uv.U[k], uv.V[k]};
  }
}

// Surfaces and texture mapping come from the run's first object alone.
const ChunkReader<LwobLoad> LwobReaders[] = {
    {"PNTS", nullptr, nullptr, true, GrabPoints},
    {"POLS", nullptr, nullptr, true, GrabPoly},
    {"SRFS", nullptr, FirstObject<LwobLoad>, true, GrabSurfaceTable},
    {"UVCV", nullptr, FirstObject<LwobLoad>, true, GrabUVCV},
    {"UVIM", nullptr, FirstObject<LwobLoad>, true, GrabUVIM},
};

void ReadLwob(ChunkWalk& walk, ObjectLoad& load) {
  LwobLoad lwob{load};
  for (Chunk chunk; NextChunk(walk, chunk);) ReadChunk(LwobReaders, chunk, lwob, load.Report);
  ApplyUVRecords(lwob);
}

}  // namespace

const ObjectFormat LwobFormat = {"LWOB", ReadLwob};
