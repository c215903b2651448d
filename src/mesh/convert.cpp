// One loaded object into one frame of vertex and triangle records.
#include <algorithm>
#include <cstdlib>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/lwo.h"
#include "mesh/mesh.h"

constexpr size_t MaxTriangles = 65535;

int64_t TruncateProduct(double c, int factor) {
  // Exact for a float times the 8-bit factors used, which fits a double.
  double product = c * factor;
  if (!(product >= -0x1p63 && product < 0x1p63)) return INT64_MIN;
  return static_cast<int64_t>(product);
}

int16_t ToVertexCoordinate(float c, int factor) {
  return static_cast<int16_t>(static_cast<uint16_t>(TruncateProduct(c, factor)));
}

uint8_t ToTextureCoordinate(double c) {
  return static_cast<uint8_t>(TruncateProduct(c, 255));
}

// value / divisor, rounded to the nearest integer with halves away from
// zero; a result of limit becomes limit - 1, the field's largest value.
static int RoundedQuotient(int value, int divisor, int limit) {
  int magnitude = (std::abs(value) + divisor / 2) / divisor;
  return value < 0 ? -magnitude : std::min(magnitude, limit - 1);
}

uint32_t PackVertex(int16_t x, int16_t y, int16_t z) {
  uint32_t packedX = static_cast<uint32_t>(RoundedQuotient(x, 32, 1024)) & 0x7FF;
  uint32_t packedY = static_cast<uint32_t>(RoundedQuotient(y, 32, 1024)) & 0x7FF;
  uint32_t packedZ = static_cast<uint32_t>(RoundedQuotient(z, 64, 512)) & 0x3FF;
  return packedX | packedY << 11 | packedZ << 22;
}

static void Widen(int32_t& min, int32_t& max, int16_t value) {
  min = std::min<int32_t>(min, value);
  max = std::max<int32_t>(max, value);
}

// Output X is the object's X negated, output Y its Z, output Z its Y.
static void BuildVertices(const std::vector<ObjectPoint>& points) {
  // Widened in a local: the byte stores below could alias State's record.
  ModelBounds bounds = State.Bounds;
  const bool packed = State.PackedVertices;
  const size_t recordSize = VertexRecordSize();
  uint8_t* record = State.FrameVertices.data();
  for (const ObjectPoint& point : points) {
    int16_t x = ToVertexCoordinate(point.X, -256);
    int16_t y = ToVertexCoordinate(point.Z, 256);
    int16_t z = ToVertexCoordinate(point.Y, 256);
    if (packed) {
      PutLittleLong(record, PackVertex(x, y, z));
    } else {
      PutLittleWord(record, static_cast<uint16_t>(x));
      PutLittleWord(record + 2, static_cast<uint16_t>(y));
      PutLittleWord(record + 4, static_cast<uint16_t>(z));
    }
    Widen(bounds.MinX, bounds.MaxX, x);
    Widen(bounds.MinY, bounds.MaxY, y);
    Widen(bounds.MinZ, bounds.MaxZ, z);
    record += recordSize;
  }
  State.Bounds = bounds;
}

// A polygon of n corners gives n - 2 triangles, whatever its shape; one of
// fewer than 3 gives none.
static size_t CountTriangles(const std::vector<ObjectPolygon>& polygons) {
  size_t count = 0;
  for (const ObjectPolygon& polygon : polygons) count += polygon.CornerCount >= 3 ? polygon.CornerCount - 2 : 0;
  return count;
}

// A triangle that names a point beyond the object would have the engine read
// past the end of a frame.
static void CheckCorners(const LoadedObject& object) {
  for (const ObjectPolygon& polygon : *object.Polygons) {
    if (polygon.CornerCount < 3) continue;
    for (uint32_t k = 0; k < polygon.CornerCount; k++)
      if (object.Corners[polygon.FirstCorner + k] >= object.Points->size())
        FatalError("UnrealLoadLWO: Polygon uses a point the object does not have!\n");
  }
}

// Only a textured object gives its triangles attributes, texture numbers and
// texture bytes.
static void BuildTriangles(const LoadedObject& object) {
  const SurfaceTable& surfaces = State.Surfaces;
  uint8_t* record = State.FrameTriangles.data();
  size_t j = 0;
  std::vector<CornerTriangle> split;
  for (const ObjectPolygon& polygon : *object.Polygons) {
    if (polygon.CornerCount < 3) continue;
    const uint32_t* indices = &object.Corners[polygon.FirstCorner];
    split.clear();
    if (polygon.CornerCount == 3)
      split.push_back({0, 1, 2});
    else
      SplitPolygon(*object.Points, indices, polygon.CornerCount, split);
    for (const CornerTriangle& triangle : split) {
      for (int k = 0; k < 3; k++) PutLittleWord(record + 2 * k, static_cast<uint16_t>(indices[triangle[k]]));
      record[7] = static_cast<uint8_t>(j % 255);
      if (object.Textured) {
        if (polygon.Surface < 1) FatalError("UnrealLoadLWO: Invalid surface number!\n");
        record[6] = surfaces.Attributes[polygon.Surface - 1];
        record[14] = static_cast<uint8_t>(polygon.Surface - 1);
        for (int k = 0; k < 3; k++) {
          const CornerUV& uv = object.CornerUVs[polygon.FirstCorner + triangle[k]];
          record[8 + 2 * k] = ToTextureCoordinate(uv.U);
          record[9 + 2 * k] = ToTextureCoordinate(uv.V);
        }
      }
      record += MeshTriangleSize;
      j++;
    }
  }
}

int UnrealLoadLWO(const char* path, uint16_t& polygonCount, uint16_t& vertexCount) {
  LoadFile(path);
  State.BaseFrame = false;
  const LoadedObject& object = State.Object;
  if (!object.Points || !object.Polygons) return 0;
  const std::vector<ObjectPoint>& points = *object.Points;
  const size_t triangles = CountTriangles(*object.Polygons);
  if (triangles > MaxTriangles)
    FatalError("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (points.size() > (State.PackedVertices ? 16383u : 8191u))
    FatalError(State.PackedVertices ? "UnrealLoadLWO: Too many vertices - the model format holds at most 16383!\n"
                                    : "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n");
  // Only the frame that becomes the base frame has its triangle records
  // written; a later frame's would be thrown away unread.
  const bool baseFrame = State.Aniv.NumFrames == 0;
  if (baseFrame) CheckCorners(object);
  polygonCount = static_cast<uint16_t>(triangles);
  vertexCount = static_cast<uint16_t>(points.size());

  const size_t triangleBytes = baseFrame ? triangles * MeshTriangleSize : 0;
  ReserveArray(State.FrameTriangles, triangleBytes, "UnrealLoadLWO: Can't allocate poly memory - out of memory!\n");
  ReserveArray(State.FrameVertices, points.size() * VertexRecordSize(),
               "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  State.FrameTriangles.resize(triangleBytes);  // records of zero bytes
  State.FrameVertices.resize(points.size() * VertexRecordSize());
  BuildVertices(points);
  if (baseFrame) BuildTriangles(object);
  FreeObjectBuffers();
  return 1;
}
