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
constexpr int Factors[3] = {-256, 256, 256};

// A block's axes in the order of the output's: X, Z and Y of the object.
struct OutputAxes {
  const float* Axis[3];
};

// Whether a point has a coordinate beyond ±128 units once scaled, by the
// product that the conversion takes; one that is no number never has.
bool AnyOverflows(const OutputAxes& in, uint32_t count, double scale) {
  // Ints, so that the tests are or'ed without branches.
  int any = 0;
  for (const float* axis : in.Axis)
    for (uint32_t i = 0; i < count; i++) any |= std::fabs(axis[i] * scale) > 128.0;
  return any;
}

// Without #SCALE, the common case, a block of points is converted in plain
// loops over each axis, which the compiler turns into vector instructions.
// A coordinate's magnitude is tested on its bits: above 128 from 0x43000001
// up to infinity, 0x7F800000, above which lie the values that are no number.
// c × 256 in single precision is the double product exactly, as multiplying
// by a power of two rounds nothing; when |c| < 2^23 (bits below 0x4B000000)
// the product lies below 2^31, where its 32-bit truncation has the same low
// 16 bits as the 64-bit one. Returns false, and the block is left to the
// exact way, when a coordinate is not below 2^23 or is no number; such a
// block is not converted here.
bool ConvertUnscaled(const OutputAxes& in, uint32_t count, int16_t (&out)[3][PointBlockSize], ModelBounds& bounds,
                     bool& overflows) {
  // Ints, so that the tests are or'ed without branches.
  uint32_t over = 0, large = 0;
  for (const float* axis : in.Axis)
    for (uint32_t i = 0; i < count; i++) {
      const uint32_t bits = std::bit_cast<uint32_t>(axis[i]) & 0x7FFFFFFF;
      over |= bits - 0x43000001u < 0x7F800000u - 0x43000000u;
      large |= bits >= 0x4B000000u;
    }
  overflows = over;
  if (large || count == 0) return !large;
  int32_t low[3], high[3];
  for (int k = 0; k < 3; k++) {
    int32_t truncated[PointBlockSize];
    const float factor = static_cast<float>(Factors[k]);
    for (uint32_t i = 0; i < count; i++) truncated[i] = static_cast<int32_t>(in.Axis[k][i] * factor);
    int16_t lowest = INT16_MAX, highest = INT16_MIN;
    for (uint32_t i = 0; i < count; i++) {
      const int16_t v = static_cast<int16_t>(truncated[i]);
      out[k][i] = v;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    low[k] = lowest;
    high[k] = highest;
  }
  bounds = {std::min(bounds.MinX, low[0]), std::min(bounds.MinY, low[1]), std::min(bounds.MinZ, low[2]),
            std::max(bounds.MaxX, high[0]), std::max(bounds.MaxY, high[1]), std::max(bounds.MaxZ, high[2])};
  return true;
}

// The exact way: each product in double precision.
void ConvertExactly(const OutputAxes& in, uint32_t count, double scale, int16_t (&out)[3][PointBlockSize],
                    ModelBounds& bounds) {
  int32_t* low[3] = {&bounds.MinX, &bounds.MinY, &bounds.MinZ};
  int32_t* high[3] = {&bounds.MaxX, &bounds.MaxY, &bounds.MaxZ};
  for (int k = 0; k < 3; k++)
    for (uint32_t i = 0; i < count; i++) {
      out[k][i] = ToVertexCoordinate(in.Axis[k][i], scale, Factors[k]);
      *low[k] = std::min<int32_t>(*low[k], out[k][i]);
      *high[k] = std::max<int32_t>(*high[k], out[k][i]);
    }
}

}  // namespace

void FrameBuilder::TakePoints(uint64_t first, const float* x, const float* y, const float* z, uint32_t count) {
  if (first == 0) {
    frame_.Vertices.clear();
    frame_.Bounds = NoBounds;
  }
  if (choice_.KeepPoints) {
    std::vector<ObjectPoint>& points = frame_.Points;
    ReserveMore(points, first + count > points.size() ? first + count - points.size() : 0,
                "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
    points.resize(first + count);
    for (uint32_t i = 0; i < count; i++) points[first + i] = {x[i], y[i], z[i]};
  }
  if (!choice_.Kept) return Convert(first, x, y, z, count);
  // Only the points kept become vertices, in their order.
  const std::vector<uint32_t>& kept = *choice_.Kept;
  const auto from = std::lower_bound(kept.begin(), kept.end(), first);
  const auto to = std::lower_bound(from, kept.end(), first + count);
  float chosen[3][PointBlockSize];
  uint32_t n = 0;
  for (auto it = from; it != to; ++it, n++) {
    const uint64_t i = *it - first;
    chosen[0][n] = x[i];
    chosen[1][n] = y[i];
    chosen[2][n] = z[i];
  }
  if (n > 0) Convert(from - kept.begin(), chosen[0], chosen[1], chosen[2], n);
}

void FrameBuilder::Convert(uint64_t at, const float* x, const float* y, const float* z, uint32_t count) {
  std::vector<uint8_t>& records = frame_.Vertices;
  // Past the limit the frame is refused, so its points are not kept, but
  // they are looked at for the overflow warning.
  const uint64_t limit = format_.MaxVertices;
  const uint32_t kept = at < limit ? static_cast<uint32_t>(std::min<uint64_t>(count, limit - at)) : 0;
  const OutputAxes in = {{x, z, y}};
  int16_t out[3][PointBlockSize];
  bool overflows = false;
  ModelBounds bounds = frame_.Bounds;
  if (scale_ != 1.0 || !ConvertUnscaled(in, count, out, bounds, overflows)) {
    overflows = AnyOverflows(in, count, scale_);
    ConvertExactly(in, count, scale_, out, bounds);
  }
  overflowed_ |= overflows;
  if (kept == 0) return;
  // Only the kept points widen the bounds, which are of no use otherwise.
  frame_.Bounds = bounds;
  MeshVertex block[PointBlockSize];
  for (uint32_t i = 0; i < kept; i++) block[i] = {out[0][i], out[1][i], out[2][i]};
  const size_t end = records.size();
  ReserveMore(records, kept * format_.RecordSize, "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  records.resize(end + kept * format_.RecordSize);
  format_.Encode(block, kept, records.data() + end);
}

void FrameBuilder::Expect(uint64_t total) {
  if (choice_.KeepPoints) ReserveArray(frame_.Points, total, "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
  const uint64_t kept = std::min<uint64_t>(choice_.Kept ? choice_.Kept->size() : total, format_.MaxVertices);
  if (kept * format_.RecordSize > frame_.Vertices.size())
    ReserveMore(frame_.Vertices, kept * format_.RecordSize - frame_.Vertices.size(),
                "UnrealLoadLWO: Can't allocate vertex memory - out of memory!\n");
}

Frame FrameBuilder::Finish(uint64_t numPoints, uint32_t numPolys) {
  frame_.NumVertices = static_cast<uint32_t>(numPoints);
  frame_.NumPolys = numPolys;
  overflowed_ = false;
  return std::move(frame_);
}

Frame MakeFrame(const ObjectPoint* points, size_t count, const FrameMaking& making, uint32_t numPolys, Report& report) {
  FrameBuilder builder(making.Scale, making.Format, making.Choice);
  builder.Expect(count);
  float axes[3][PointBlockSize];
  size_t start = 0;
  do {
    const uint32_t block = static_cast<uint32_t>(std::min<size_t>(PointBlockSize, count - start));
    for (uint32_t i = 0; i < block; i++) {
      axes[0][i] = points[start + i].X;
      axes[1][i] = points[start + i].Y;
      axes[2][i] = points[start + i].Z;
    }
    builder.TakePoints(start, axes[0], axes[1], axes[2], block);
    start += PointBlockSize;
  } while (start < count);
  if (builder.Overflowed()) report.Warn("    WARNING - Vertex overflow -- model too large!\n");
  return builder.Finish(count, numPolys);
}

LoadedFrame UnrealLoadLWO(ObjectFiles& files, const char* path, const ObjectReading& reading, Report& report) {
  const VertexFormat& format = *reading.Settings.Format;
  // #REDUCE takes larger objects, which it brings within the format.
  const uint64_t maxPoints = reading.Reducing ? MaxReducedPoints : format.MaxVertices;
  const uint64_t maxTriangles = reading.Reducing ? MaxReducedTriangles : MaxTriangles;
  const ReadingRules rules = {!reading.Settings.SplitPolygons, maxPoints, maxTriangles,
                              reading.Surfaces ? static_cast<int64_t>(reading.Surfaces->Surfaces.size()) : 0};
  FrameBuilder vertices(reading.Making.Scale, format, reading.Making.Choice);
  LoadedObject object = LoadFile(files, path, {reading.FirstObject, reading.BaseFrame}, rules, &vertices, report);
  LoadedFrame loaded;
  if (reading.FirstObject) loaded.Surfaces = MakeSurfaceTable(object, reading.ColourSkin, report);
  if (vertices.Overflowed()) report.Warn("    WARNING - Vertex overflow -- model too large!\n");
  if (!object.Points || !object.Polygons) return loaded;
  if (object.TriangleCount > maxTriangles)
    FatalError(reading.Reducing ? "UnrealLoadLWO: Too many triangles - #REDUCE takes at most 524287!\n"
                                : "UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n");
  // The frame size in bytes must fit the aniv header's 16 bits.
  if (object.PointCount > maxPoints)
    FatalError(reading.Reducing ? "UnrealLoadLWO: Too many vertices - #REDUCE takes at most 262143!\n"
                                : TextsOf(format).TooManyVertices);
  if (reading.BaseFrame) {
    // Only the first object's triangles take its surfaces.
    const SurfaceTable* surfaces = loaded.Surfaces ? &*loaded.Surfaces : nullptr;
    loaded.Mesh = BuildTriangles(object, surfaces && surfaces->TakenByTriangles ? surfaces : nullptr);
    loaded.Base = BaseObject{std::move(*object.Points), std::move(object.MorphMaps),
                             static_cast<uint32_t>(object.TriangleCount)};
  }
  loaded.Frame = vertices.Finish(object.PointCount, static_cast<uint32_t>(object.TriangleCount));
  return loaded;
}
