// One loaded object into one frame of vertex and triangle records.
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/bytes.h"
#include "core/core.h"
#include "mesh/mesh.h"

int64_t TruncateProduct(double c, int factor) {
  // Exact for a float times the 8-bit factors used, which fits a double.
  double product = c * factor;
  if (!(product >= -0x1p63 && product < 0x1p63)) return INT64_MIN;
  return static_cast<int64_t>(product);
}

static void Widen(int32_t& min, int32_t& max, int16_t value) {
  min = std::min<int32_t>(min, value);
  max = std::max<int32_t>(max, value);
}

// As TruncateProduct of c × scale, to its low 16 bits: a product outside the
// 64-bit range gives -2^63, whose low 16 bits are 0.
int16_t ToVertexCoordinate(float c, double scale, int factor) {
  return static_cast<int16_t>(static_cast<uint16_t>(TruncateProduct(c * scale, factor)));
}

uint8_t ToTextureCoordinate(double c) {
  return static_cast<uint8_t>(TruncateProduct(c, 255));
}

// Output X is the object's X negated, output Y its Z, output Z its Y.
static MeshVertex ToVertex(const ObjectPoint& point, double scale) {
  return {ToVertexCoordinate(point.X, scale, -256), ToVertexCoordinate(point.Z, scale, 256),
          ToVertexCoordinate(point.Y, scale, 256)};
}

// Without #SCALE, the common case, c × 256 in single precision is the double
// product exactly, as multiplying by a power of two rounds nothing. When
// |c| < 2^23 the product lies below 2^31, where its 32-bit truncation has the
// same low 16 bits as the 64-bit one. So a block of such points is converted
// in single precision and 32 bits, the tests made on the floats' bits:
// |c| < 2^23 below 0x4B000000, and CountOverflowing's |c| > 128 from
// 0x43000001 up to infinity, 0x7F800000, above which lie the values that are
// no number. False, and the block is done again the exact way, when a
// coordinate is not below 2^23.
static bool ConvertUnscaledBlock(const uint8_t* records, uint32_t count, MeshVertex* block, ModelBounds& bounds,
                                 int& overflowing) {
  bool within = true;
  int over = 0;
  ModelBounds b = bounds;
  auto coordinate = [&](uint32_t bits, float factor) {
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    over |= magnitude - 0x43000001u < 0x7F800000u - 0x43000000u;
    const bool small = magnitude < 0x4B000000u;
    within &= small;
    // Taken as 0 when it is not small: a conversion beyond 32 bits is undefined.
    return static_cast<int16_t>(static_cast<int32_t>(std::bit_cast<float>(small ? bits : 0u) * factor));
  };
  for (uint32_t i = 0; i < count; i++, records += PointRecordSize) {
    over = 0;
    const MeshVertex vertex = {coordinate(SwapLong(records), -256.0f), coordinate(SwapLong(records + 8), 256.0f),
                               coordinate(SwapLong(records + 4), 256.0f)};
    overflowing += over;
    Widen(b.MinX, b.MaxX, vertex.X);
    Widen(b.MinY, b.MaxY, vertex.Y);
    Widen(b.MinZ, b.MaxZ, vertex.Z);
    block[i] = vertex;
  }
  if (within) bounds = b;
  return within;
}

// The frame made from an object's points as they are read.
struct FrameBuilder {
  const ConvertSettings& Settings;
  ModelBounds Bounds;  // of its vertices
};

// The sink of an object's points: each block of them is decoded, counted
// for the overflow warning, converted, widens the frame's bounds and is
// encoded into the frame's vertex records while it is in cache.
static int ConvertPointRecords(void* context, uint64_t first, const uint8_t* records, uint32_t count, uint32_t kept) {
  FrameBuilder& frame = *static_cast<FrameBuilder*>(context);
  const VertexFormat& format = *frame.Settings.Format;
  const double scale = frame.Settings.Scale;
  std::vector<uint8_t>& vertices = State.FrameVertices;
  if (first == 0) {
    vertices.clear();
    frame.Bounds = NoBounds;
  }
  ReserveMore(vertices, kept * format.RecordSize, "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  const size_t end = vertices.size();
  vertices.resize(end + kept * format.RecordSize);
  uint8_t* out = vertices.data() + end;

  constexpr uint32_t BlockSize = 256;
  ObjectPoint points[BlockSize];
  MeshVertex block[BlockSize];
  ModelBounds bounds = frame.Bounds;
  int overflowing = 0;
  for (uint32_t start = 0; start < count; start += BlockSize) {
    const uint32_t size = std::min(BlockSize, count - start);
    const uint8_t* from = records + start * PointRecordSize;
    // Past the vertex limit points are only counted.
    const uint32_t converted = start < kept ? std::min(size, kept - start) : 0;
    int blockOverflowing = 0;
    if (scale != 1.0 || converted < size || !ConvertUnscaledBlock(from, size, block, bounds, blockOverflowing)) {
      for (uint32_t i = 0; i < size; i++) points[i] = DecodePoint(from + i * PointRecordSize);
      blockOverflowing = CountOverflowing(points, size, scale);
      for (uint32_t i = 0; i < converted; i++) {
        block[i] = ToVertex(points[i], scale);
        Widen(bounds.MinX, bounds.MaxX, block[i].X);
        Widen(bounds.MinY, bounds.MaxY, block[i].Y);
        Widen(bounds.MinZ, bounds.MaxZ, block[i].Z);
      }
    }
    overflowing += blockOverflowing;
    format.Encode(block, converted, out + start * format.RecordSize);
  }
  frame.Bounds = bounds;
  return overflowing;
}

// A triangle that names a point beyond the object would have the engine read
// past the end of a frame.
static void CheckCorners(const LoadedObject& object) {
  for (const ObjectPolygon& polygon : *object.Polygons)
    for (uint32_t k = 0; k < polygon.CornerCount; k++)
      if (object.Corners[polygon.FirstCorner + k] >= object.PointCount)
        FatalError("UnrealLoadLWO: Polygon uses a point the object does not have!\n");
}

// Only an object that takes its surfaces gives its triangles attributes and
// texture numbers, and texture bytes where it has coordinates.
static void BuildTriangles(const LoadedObject& object) {
  const SurfaceTable& surfaces = State.Surfaces;
  uint8_t* record = State.FrameTriangles.data();
  size_t j = 0;
  std::vector<CornerTriangle> split;
  for (const ObjectPolygon& polygon : *object.Polygons) {
    const uint32_t* indices = &object.Corners[polygon.FirstCorner];
    split.clear();
    if (polygon.CornerCount == 3)
      split.push_back({0, 1, 2});
    else
      SplitPolygon(*object.Points, indices, polygon.CornerCount, split);
    for (const CornerTriangle& corners : split) {
      MeshTriangle triangle{};
      for (int k = 0; k < 3; k++) triangle.VertexIndex[k] = static_cast<uint16_t>(indices[corners[k]]);
      triangle.Ordinal = TriangleOrdinal(j);
      if (object.TakesSurfaces) {
        if (polygon.Surface < 1) FatalError("UnrealLoadLWO: Invalid surface number!\n");
        triangle.Attributes = surfaces.Attributes[polygon.Surface - 1];
        triangle.TextureNumber = static_cast<uint8_t>(polygon.Surface - 1);
        for (int k = 0; k < 3 && !object.CornerUVs.empty(); k++) {
          const CornerUV& uv = object.CornerUVs[polygon.FirstCorner + corners[k]];
          triangle.U[k] = ToTextureCoordinate(uv.U);
          triangle.V[k] = ToTextureCoordinate(uv.V);
        }
      }
      StoreTriangle(triangle, record);
      record += TriangleRecordSize;
      j++;
    }
  }
}

std::optional<FrameCounts> UnrealLoadLWO(const char* path, const ConvertSettings& settings, const ObjectRole& role) {
  const VertexFormat& format = *settings.Format;
  // The vertices are made as the points are read; only the base frame's
  // triangles are built, and a later frame's polygons are only counted and
  // checked.
  FrameBuilder frame = {settings, NoBounds};
  const LoadSettings load = {settings.SplitPolygons, role.FirstObject,   settings.Scale,
                             role.FirstFrame,        format.MaxVertices, {ConvertPointRecords, &frame}};
  const LoadedObject object = LoadFile(path, load, State.Surfaces);
  if (!object.Points || !object.Polygons) return std::nullopt;
  const uint64_t triangles = object.TriangleCount;
  if (triangles > MaxTriangles)
    FatalError("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (object.PointCount > format.MaxVertices) FatalError(format.TooManyVertices);
  // Only the base frame has its triangle records written; a later frame's
  // would be thrown away unread.
  if (role.FirstFrame) CheckCorners(object);

  const size_t triangleBytes = role.FirstFrame ? triangles * TriangleRecordSize : 0;
  ReserveArray(State.FrameTriangles, triangleBytes, "UnrealLoadLWO: Can't allocate poly memory - out of memory!\n");
  State.FrameTriangles.resize(triangleBytes);
  if (role.FirstFrame) BuildTriangles(object);
  ModelBounds& bounds = State.Bounds;
  bounds = {std::min(bounds.MinX, frame.Bounds.MinX), std::min(bounds.MinY, frame.Bounds.MinY),
            std::min(bounds.MinZ, frame.Bounds.MinZ), std::max(bounds.MaxX, frame.Bounds.MaxX),
            std::max(bounds.MaxY, frame.Bounds.MaxY), std::max(bounds.MaxZ, frame.Bounds.MaxZ)};
  return FrameCounts{static_cast<uint16_t>(triangles), static_cast<uint16_t>(object.PointCount)};
}
