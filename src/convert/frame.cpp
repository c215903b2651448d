// Points into vertex records, and an object line's object into a frame.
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

FormatTexts TextsOf(const VertexFormat& format) {
  if (&format == &PackedVertices)
    return {"Standard precision models enabled!\n\n",
            "UnrealLoadLWO: Too many vertices - the model format holds at most 16383!\n"};
  return {"High precision models enabled!\n\n",
          "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n"};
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

// Whether a point has a coordinate beyond ±128 units once scaled, by the
// product that the conversion takes; one that is no number never has.
// Without #SCALE the product is the coordinate itself, whose magnitude is
// tested on its bits: above 128 from 0x43000001 up to infinity, 0x7F800000,
// above which lie the values that are no number.
template <bool Scaled>
bool AnyOverflows(const ObjectPoint* points, uint32_t count, double scale) {
  // Ints, so that the tests are or'ed without branches.
  auto overflows = [=](float c) -> int {
    if constexpr (Scaled) return std::fabs(c * scale) > 128.0;
    return (std::bit_cast<uint32_t>(c) & 0x7FFFFFFF) - 0x43000001u < 0x7F800000u - 0x43000000u;
  };
  int any = 0;
  for (uint32_t i = 0; i < count; i++) any |= overflows(points[i].X) | overflows(points[i].Y) | overflows(points[i].Z);
  return any;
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

}  // namespace

void FrameBuilder::TakePoints(uint64_t first, const ObjectPoint* points, uint32_t count) {
  std::vector<uint8_t>& records = frame_.Vertices;
  if (first == 0) {
    records.clear();
    frame_.Bounds = NoBounds;
  }
  overflowed_ |= scale_ == 1.0 ? AnyOverflows<false>(points, count, scale_) : AnyOverflows<true>(points, count, scale_);
  // Past the limit the frame is refused, so its points are not kept.
  const uint64_t limit = format_.MaxVertices;
  const uint32_t kept = first < limit ? static_cast<uint32_t>(std::min<uint64_t>(count, limit - first)) : 0;
  const size_t end = records.size();
  ReserveMore(records, kept * format_.RecordSize, "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  records.resize(end + kept * format_.RecordSize);
  MeshVertex block[PointBlockSize];
  if (scale_ != 1.0 || !ConvertSmallPoints(points, kept, block, frame_.Bounds)) {
    for (uint32_t i = 0; i < kept; i++) {
      block[i] = ToVertex(points[i], scale_);
      Widen(frame_.Bounds, block[i]);
    }
  }
  format_.Encode(block, kept, records.data() + end);
}

Frame FrameBuilder::Finish(uint64_t numPoints, uint32_t numPolys) {
  frame_.NumVertices = static_cast<uint32_t>(numPoints);
  frame_.NumPolys = numPolys;
  return std::move(frame_);
}

Frame MakeFrame(const ObjectPoint* points, size_t count, double scale, const VertexFormat& format, uint32_t numPolys,
                Report& report) {
  FrameBuilder builder(scale, format);
  size_t start = 0;
  do {
    const uint32_t block = static_cast<uint32_t>(std::min<size_t>(PointBlockSize, count - start));
    builder.TakePoints(start, points + start, block);
    start += PointBlockSize;
  } while (start < count);
  if (builder.Overflowed()) report.Warn("    WARNING - Vertex overflow -- model too large!\n");
  return builder.Finish(count, numPolys);
}

LoadedFrame UnrealLoadLWO(ObjectFiles& files, const char* path, const ObjectReading& reading, Report& report) {
  const VertexFormat& format = *reading.Settings.Format;
  const ReadingRules rules = {!reading.Settings.SplitPolygons, format.MaxVertices, MaxTriangles,
                              reading.Surfaces ? static_cast<int64_t>(reading.Surfaces->Rows.size()) : 0};
  FrameBuilder vertices(reading.Scale, format);
  LoadedObject object = LoadFile(files, path, {reading.FirstObject, reading.BaseFrame}, rules, &vertices, report);
  LoadedFrame loaded;
  if (reading.FirstObject) loaded.Surfaces = MakeSurfaceTable(object, report);
  if (vertices.Overflowed()) report.Warn("    WARNING - Vertex overflow -- model too large!\n");
  if (!object.Points || !object.Polygons) return loaded;
  if (object.TriangleCount > MaxTriangles)
    FatalError("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (object.PointCount > format.MaxVertices) FatalError(TextsOf(format).TooManyVertices);
  if (reading.BaseFrame) {
    // Only the first object's triangles take its surfaces.
    const SurfaceTable* surfaces = loaded.Surfaces ? &*loaded.Surfaces : nullptr;
    loaded.Mesh = BuildTriangles(object, surfaces && TakesSurfaces(object, *surfaces) ? surfaces : nullptr);
    loaded.Base = BaseObject{std::move(*object.Points), std::move(object.MorphMaps),
                             static_cast<uint32_t>(object.TriangleCount)};
  }
  loaded.Frame = vertices.Finish(object.PointCount, static_cast<uint32_t>(object.TriangleCount));
  return loaded;
}
