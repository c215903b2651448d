// One loaded object into one frame of vertex and triangle records.
#include <algorithm>
#include <cmath>

#include "convert/convert.h"

int64_t TruncateProduct(double c, int factor) {
  // Exact for a float times the 8-bit factors used, which fits a double.
  double product = c * factor;
  if (!(product >= -0x1p63 && product < 0x1p63)) return INT64_MIN;
  return static_cast<int64_t>(product);
}

// As TruncateProduct of c × scale, to its low 16 bits: a product outside the
// 64-bit range gives -2^63, whose low 16 bits are 0.
int16_t ToVertexCoordinate(float c, double scale, int factor) {
  return static_cast<int16_t>(static_cast<uint16_t>(TruncateProduct(c * scale, factor)));
}

uint8_t ToTextureCoordinate(double c) {
  return static_cast<uint8_t>(TruncateProduct(c, 255));
}

ModelBounds Widened(const ModelBounds& a, const ModelBounds& b) {
  return {std::min(a.MinX, b.MinX), std::min(a.MinY, b.MinY), std::min(a.MinZ, b.MinZ),
          std::max(a.MaxX, b.MaxX), std::max(a.MaxY, b.MaxY), std::max(a.MaxZ, b.MaxZ)};
}

namespace {

// Output X is the object's X negated, output Y its Z, output Z its Y.
MeshVertex ToVertex(const ObjectPoint& point, double scale) {
  return {ToVertexCoordinate(point.X, scale, -256), ToVertexCoordinate(point.Z, scale, 256),
          ToVertexCoordinate(point.Y, scale, 256)};
}

inline void Widen(ModelBounds& b, const MeshVertex& v) {
  b.MinX = std::min<int32_t>(b.MinX, v.X);
  b.MaxX = std::max<int32_t>(b.MaxX, v.X);
  b.MinY = std::min<int32_t>(b.MinY, v.Y);
  b.MaxY = std::max<int32_t>(b.MaxY, v.Y);
  b.MinZ = std::min<int32_t>(b.MinZ, v.Z);
  b.MaxZ = std::max<int32_t>(b.MaxZ, v.Z);
}

// Without #SCALE, the common case, c × 256 in single precision is the double
// product exactly, as multiplying by a power of two rounds nothing. When
// |c| < 2^23 the product lies below 2^31, where its 32-bit truncation has the
// same low 16 bits as the 64-bit one. So a block of such points is converted
// in single precision and 32 bits; false, and the block is left to the exact
// way, when a coordinate is not below 2^23 or is no number.
bool ConvertSmallPoints(const ObjectPoint* points, uint32_t count, MeshVertex* vertices, ModelBounds& bounds) {
  // Ints, so that the tests are and'ed without branches; one that is no
  // number fails them.
  auto within = [](float c) -> int { return std::fabs(c) < 0x1p23f; };
  int small = 1;
  for (uint32_t i = 0; i < count; i++) small &= within(points[i].X) & within(points[i].Y) & within(points[i].Z);
  if (!small) return false;
  auto coordinate = [](float c, float factor) { return static_cast<int16_t>(static_cast<int32_t>(c * factor)); };
  for (uint32_t i = 0; i < count; i++) {
    const ObjectPoint& p = points[i];
    vertices[i] = {coordinate(p.X, -256.0f), coordinate(p.Z, 256.0f), coordinate(p.Y, 256.0f)};
    Widen(bounds, vertices[i]);
  }
  return true;
}

// The frame's vertex records and their bounds, made from the object's points
// as they are read: each block converted, measured and encoded while it is
// in cache.
class VertexBuilder : public PointSink {
 public:
  VertexBuilder(double scale, const VertexFormat& format, Frame& frame) : scale_(scale), format_(format), frame_(frame) {}

  void TakePoints(uint64_t first, const ObjectPoint* points, uint32_t count) override {
    std::vector<uint8_t>& records = frame_.Vertices;
    if (first == 0) {
      records.clear();
      frame_.Bounds = NoBounds;
    }
    const size_t end = records.size();
    ReserveMore(records, count * format_.RecordSize, "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
    records.resize(end + count * format_.RecordSize);
    MeshVertex block[PointBlockSize];
    if (scale_ != 1.0 || !ConvertSmallPoints(points, count, block, frame_.Bounds)) {
      for (uint32_t i = 0; i < count; i++) {
        block[i] = ToVertex(points[i], scale_);
        Widen(frame_.Bounds, block[i]);
      }
    }
    format_.Encode(block, count, records.data() + end);
  }

 private:
  double scale_;
  const VertexFormat& format_;
  Frame& frame_;
};

// A triangle that names a point beyond the object would have the engine read
// past the end of a frame.
void CheckCorners(const LoadedObject& object) {
  for (const ObjectPolygon& polygon : *object.Polygons)
    for (uint32_t k = 0; k < polygon.CornerCount; k++)
      if (object.Corners[polygon.FirstCorner + k] >= object.PointCount)
        FatalError("UnrealLoadLWO: Polygon uses a point the object does not have!\n");
}

// Only an object that takes its surfaces gives its triangles attributes and
// texture numbers, and texture bytes where it has coordinates or its surface
// a projected image. Returns, per surface, the triangles that crossed the
// edge of their projected image.
std::array<int, MaxSurfaces> BuildTriangles(const LoadedObject& object, const SurfaceTable& surfaces, Frame& frame) {
  std::array<int, MaxSurfaces> crossings = {};
  ReserveArray(frame.Triangles, object.TriangleCount * TriangleRecordSize,
               "UnrealLoadLWO: Can't allocate poly memory - out of memory!\n");
  frame.Triangles.resize(object.TriangleCount * TriangleRecordSize);
  uint8_t* record = frame.Triangles.data();
  size_t j = 0;
  std::vector<CornerTriangle> split;
  const std::vector<ObjectPoint>& points = *object.Points;
  for (const ObjectPolygon& polygon : *object.Polygons) {
    const uint32_t* indices = &object.Corners[polygon.FirstCorner];
    if (object.TakesSurfaces && polygon.Surface < 1) FatalError("UnrealLoadLWO: Invalid surface number!\n");
    const std::optional<ImageProjection>* projection =
        object.TakesSurfaces ? &surfaces.Projections[polygon.Surface - 1] : nullptr;
    const int cubicAxis = projection && *projection && (*projection)->Kind == ImageProjection::Cubic
                              ? CubicAxis(**projection, points[indices[0]], points[indices[1]],
                                          points[indices[polygon.CornerCount - 1]])
                              : 0;
    split.clear();
    if (polygon.CornerCount == 3)
      split.push_back({0, 1, 2});
    else
      SplitPolygon(points, indices, polygon.CornerCount, split);
    for (const CornerTriangle& corners : split) {
      MeshTriangle triangle{};
      for (int k = 0; k < 3; k++) triangle.VertexIndex[k] = static_cast<uint16_t>(indices[corners[k]]);
      triangle.Ordinal = TriangleOrdinal(j);
      if (object.TakesSurfaces) {
        triangle.Attributes = surfaces.Attributes[polygon.Surface - 1];
        triangle.TextureNumber = static_cast<uint8_t>(polygon.Surface - 1);
      }
      if (projection && *projection) {
        const ObjectPoint* const cornerPoints[3] = {&points[indices[corners[0]]], &points[indices[corners[1]]],
                                                    &points[indices[corners[2]]]};
        crossings[polygon.Surface - 1] += ProjectTriangle(**projection, cornerPoints, cubicAxis, triangle);
      } else if (object.TakesSurfaces && !object.CornerUVs.empty()) {
        for (int k = 0; k < 3; k++) {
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
  return crossings;
}

}  // namespace

bool UnrealLoadLWO(ObjectFiles& files, const char* path, Conversion& conversion) {
  const Settings& settings = conversion.Settings;
  const VertexFormat& format = *settings.Format;
  // Only the base frame's triangles are built; a later frame's polygons are
  // only counted and checked.
  const bool baseFrame = conversion.Aniv.NumFrames == 0;
  Frame& frame = conversion.Current;
  VertexBuilder vertices(conversion.Script.Scale, format, frame);
  const ObjectRole role = {conversion.FirstObject, baseFrame, conversion.Script.Scale, &vertices};
  const LoadedObject object = LoadFile(files, path, settings, role, conversion.Surfaces, conversion.Report);
  conversion.FirstObject = false;
  if (!object.Points || !object.Polygons) return false;
  if (object.TriangleCount > MaxTriangles)
    FatalError("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (object.PointCount > format.MaxVertices) FatalError(format.TooManyVertices);
  if (baseFrame) CheckCorners(object);

  frame.NumPolys = static_cast<uint16_t>(object.TriangleCount);
  frame.NumVertices = static_cast<uint16_t>(object.PointCount);
  if (baseFrame) conversion.EdgeCrossings = BuildTriangles(object, conversion.Surfaces, frame);
  return true;
}
