// One loaded object into one frame of vertex and triangle records.
#include <algorithm>

#include "core/core.h"
#include "mesh/mesh.h"

int64_t TruncateProduct(double c, int factor) {
  // Exact for a float times the 8-bit factors used, which fits a double.
  double product = c * factor;
  if (!(product >= -0x1p63 && product < 0x1p63)) return INT64_MIN;
  return static_cast<int64_t>(product);
}

int16_t ToVertexCoordinate(float c, double scale, int factor) {
  return static_cast<int16_t>(static_cast<uint16_t>(TruncateProduct(c * scale, factor)));
}

uint8_t ToTextureCoordinate(double c) {
  return static_cast<uint8_t>(TruncateProduct(c, 255));
}

static void Widen(int32_t& min, int32_t& max, int16_t value) {
  min = std::min<int32_t>(min, value);
  max = std::max<int32_t>(max, value);
}

// Output X is the object's X negated, output Y its Z, output Z its Y.
static void BuildVertices(const std::vector<ObjectPoint>& points, const ConvertSettings& settings) {
  std::vector<MeshVertex> vertices(points.size());
  ModelBounds bounds = State.Bounds;
  const double scale = settings.Scale;
  for (size_t i = 0; i < points.size(); i++) {
    MeshVertex& vertex = vertices[i];
    vertex = {ToVertexCoordinate(points[i].X, scale, -256), ToVertexCoordinate(points[i].Z, scale, 256),
              ToVertexCoordinate(points[i].Y, scale, 256)};
    Widen(bounds.MinX, bounds.MaxX, vertex.X);
    Widen(bounds.MinY, bounds.MaxY, vertex.Y);
    Widen(bounds.MinZ, bounds.MaxZ, vertex.Z);
  }
  State.Bounds = bounds;
  settings.Format->Encode(vertices.data(), vertices.size(), State.FrameVertices.data());
}

// A triangle that names a point beyond the object would have the engine read
// past the end of a frame.
static void CheckCorners(const LoadedObject& object) {
  for (const ObjectPolygon& polygon : *object.Polygons)
    for (uint32_t k = 0; k < polygon.CornerCount; k++)
      if (object.Corners[polygon.FirstCorner + k] >= object.Points->size())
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
      triangle.Ordinal = static_cast<uint8_t>(j % 255);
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
  // Only the base frame's triangles are built; a later frame's polygons are
  // only counted and checked.
  const LoadSettings load = {settings.SplitPolygons, role.FirstObject, settings.Scale, role.FirstFrame,
                             format.MaxVertices};
  const LoadedObject object = LoadFile(path, load, State.Surfaces);
  if (!object.Points || !object.Polygons) return std::nullopt;
  const std::vector<ObjectPoint>& points = *object.Points;
  const uint64_t triangles = object.TriangleCount;
  if (triangles > MaxTriangles)
    FatalError("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (object.PointCount > format.MaxVertices) FatalError(format.TooManyVertices);
  // Only the base frame has its triangle records written; a later frame's
  // would be thrown away unread.
  if (role.FirstFrame) CheckCorners(object);

  const size_t triangleBytes = role.FirstFrame ? triangles * TriangleRecordSize : 0;
  const size_t vertexBytes = points.size() * format.RecordSize;
  ReserveArray(State.FrameTriangles, triangleBytes, "UnrealLoadLWO: Can't allocate poly memory - out of memory!\n");
  ReserveArray(State.FrameVertices, vertexBytes, "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  State.FrameTriangles.resize(triangleBytes);
  State.FrameVertices.resize(vertexBytes);
  BuildVertices(points, settings);
  if (role.FirstFrame) BuildTriangles(object);
  return FrameCounts{static_cast<uint16_t>(triangles), static_cast<uint16_t>(points.size())};
}
