// One loaded object into one frame of vertex and triangle records.
#include <algorithm>
#include <cstdlib>

#include "core/bytes.h"
#include "core/core.h"
#include "lwo/lwo.h"
#include "mesh/mesh.h"

constexpr size_t MaxTriangles = 65535;

int64_t TruncateProduct(float c, int factor) {
  // Exact for the factors used: a float times an 8-bit integer fits a double.
  double product = static_cast<double>(c) * factor;
  if (!(product >= -0x1p63 && product < 0x1p63)) return INT64_MIN;
  return static_cast<int64_t>(product);
}

int16_t ToVertexCoordinate(float c, int factor) {
  return static_cast<int16_t>(static_cast<uint16_t>(TruncateProduct(c, factor)));
}

uint8_t ToTextureCoordinate(float c) {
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

// Only an object with texture coordinates gets attributes, texture numbers
// and texture bytes; a triangle without a UV entry keeps 0 in its texture bytes.
static void BuildTriangles(const std::vector<ObjectPolygon>& polygons, const std::vector<PolygonUV>& uvTable) {
  uint8_t* record = State.FrameTriangles.data();
  for (size_t j = 0; j < polygons.size(); j++, record += MeshTriangleSize) {
    const ObjectPolygon& polygon = polygons[j];
    for (int k = 0; k < 3; k++) PutLittleWord(record + 2 * k, polygon.Vertices[k]);
    record[7] = static_cast<uint8_t>(j % 255);
    if (uvTable.empty()) continue;
    if (polygon.Surface < 1) FatalError("UnrealLoadLWO: Invalid surface number!\n");
    record[6] = State.Surfaces.Attributes[polygon.Surface - 1];
    record[14] = static_cast<uint8_t>(polygon.Surface - 1);
    if (j >= uvTable.size()) continue;
    for (int k = 0; k < 3; k++) {
      record[8 + 2 * k] = ToTextureCoordinate(uvTable[j].U[k]);
      record[9 + 2 * k] = ToTextureCoordinate(uvTable[j].V[k]);
    }
  }
}

int UnrealLoadLWO(const char* path, uint16_t& polygonCount, uint16_t& vertexCount) {
  LoadFile(path);
  State.BaseFrame = false;
  const LoadedObject& object = State.Object;
  if (!object.Points || !object.Polygons) return 0;
  const std::vector<ObjectPoint>& points = *object.Points;
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  if (polygons.size() > MaxTriangles)
    FatalError("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (points.size() > (State.PackedVertices ? 16383u : 8191u))
    FatalError(State.PackedVertices ? "UnrealLoadLWO: Too many vertices - the model format holds at most 16383!\n"
                                    : "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n");
  polygonCount = static_cast<uint16_t>(polygons.size());
  vertexCount = static_cast<uint16_t>(points.size());

  // Only the frame that becomes the base frame has its triangle records
  // written; a later frame's would be thrown away unread.
  const bool baseFrame = State.Aniv.NumFrames == 0;
  const size_t triangleBytes = baseFrame ? polygons.size() * MeshTriangleSize : 0;
  ReserveArray(State.FrameTriangles, triangleBytes, "UnrealLoadLWO: Can't allocate poly memory - out of memory!\n");
  ReserveArray(State.FrameVertices, points.size() * VertexRecordSize(),
               "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  State.FrameTriangles.resize(triangleBytes);  // records of zero bytes
  State.FrameVertices.resize(points.size() * VertexRecordSize());
  BuildVertices(points);
  if (baseFrame) BuildTriangles(polygons, object.UVTable);
  FreeObjectBuffers();
  return 1;
}
