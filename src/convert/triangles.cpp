// The base frame's polygons into triangle records.
#include "convert/convert.h"

namespace {

// A triangle that names a point beyond the object would have the engine read
// past the end of a frame.
void CheckCorners(const LoadedObject& object) {
  // Stops the run at the first polygon corner whose point index is at or past PointCount, before
  // any triangle record is written.
  for (const ObjectPolygon& polygon : *object.Polygons)
    for (uint32_t k = 0; k < polygon.CornerCount; k++)
      if (object.Corners[polygon.FirstCorner + k] >= object.PointCount)
        FatalError("UnrealLoadLWO: Polygon uses a point the object does not have!\n");
}

// A corner's texture byte of U and of V, from its coordinates as the object
// stores them: LWO2's and LWO3's V runs up the image, the bytes' down.
void SetTextureBytes(const CornerUV& uv, ObjectKind kind, uint8_t& u, uint8_t& v) {
  // A corner without given coordinates keeps the bytes already in u and v.
  if (!uv.Given) return;
  u = ToTextureCoordinate(uv.U);
  // For example, an LWO2 or LWO3 V of 0.25 is converted as 0.75, while an Lwob V of 0.25 stays
  // 0.25.
  v = ToTextureCoordinate(kind == ObjectKind::Lwob ? uv.V : 1.0 - static_cast<double>(uv.V));
}

}  // namespace

BaseMesh BuildTriangles(const LoadedObject& object, const SurfaceTable* surfaces) {
  CheckCorners(object);
  BaseMesh mesh;
  // The whole record buffer is sized and zero-filled up front, so record can step through it by
  // TriangleRecordSize for each split triangle.
  ReserveArray(mesh.Triangles, object.TriangleCount * TriangleRecordSize,
               "UnrealLoadLWO: Can't allocate poly memory - out of memory!\n");
  mesh.Triangles.resize(object.TriangleCount * TriangleRecordSize);
  mesh.Corners.reserve(3 * object.TriangleCount);
  mesh.TriangleSurfaces.reserve(object.TriangleCount);
  mesh.CrossesEdge.reserve(object.TriangleCount);
  uint8_t* record = mesh.Triangles.data();
  size_t j = 0;
  std::vector<CornerTriangle> split;
  const std::vector<ObjectPoint>& points = *object.Points;
  for (const ObjectPolygon& polygon : *object.Polygons) {
    const uint32_t* indices = &object.Corners[polygon.FirstCorner];
    // Surface numbers count from 1; a number below 1 stops the run before Surface - 1 is used as
    // an index.
    if (surfaces && polygon.Surface < 1) FatalError("UnrealLoadLWO: Invalid surface number!\n");
    const SurfaceRow* surface = surfaces ? &surfaces->Surfaces[polygon.Surface - 1] : nullptr;
    const std::optional<ImageProjection>* projection = surface ? &surface->Projection : nullptr;
    // The axis comes from the polygon's first, second and last corners once, so every triangle
    // split from one polygon uses the same cube face.
    const int cubicAxis = projection && *projection && (*projection)->Kind == ImageProjection::Cubic
                              ? CubicAxis(**projection, points[indices[0]], points[indices[1]],
                                          points[indices[polygon.CornerCount - 1]])
                              : 0;
    split.clear();
    // Triangles pass as they stand; other polygons are split into triples of positions within
    // indices.
    if (polygon.CornerCount == 3)
      split.push_back({0, 1, 2});
    else
      SplitPolygon(points, indices, polygon.CornerCount, split);
    for (const CornerTriangle& corners : split) {
      MeshTriangle triangle{};
      for (int k = 0; k < 3; k++) triangle.VertexIndex[k] = static_cast<uint16_t>(indices[corners[k]]);
      // j counts triangles across all polygons, not within one.
      triangle.Ordinal = TriangleOrdinal(j);
      if (surface) {
        triangle.Attributes = surface->Attributes;
        triangle.TextureNumber = surface->Slot;
      }
      bool crosses = false;
      // A painted surface wins over a projection, and both win over stored UVs; painting puts all
      // three corners on the same texel of the colour skin.
      if (surface && surface->Painted) {
        for (int k = 0; k < 3; k++) triangle.U[k] = (*surface->Painted)[0], triangle.V[k] = (*surface->Painted)[1];
      } else if (projection && *projection) {
        const ObjectPoint* const cornerPoints[3] = {&points[indices[corners[0]]], &points[indices[corners[1]]],
                                                    &points[indices[corners[2]]]};
        crosses = ProjectTriangle(**projection, cornerPoints, cubicAxis, triangle);
      } else if (surface && !object.CornerUVs.empty()) {
        for (int k = 0; k < 3; k++)
          SetTextureBytes(object.CornerUVs[polygon.FirstCorner + corners[k]], object.Kind, triangle.U[k],
                          triangle.V[k]);
      }
      StoreTriangle(triangle, record);
      // Corners, TriangleSurfaces and CrossesEdge grow in step with the records, so index t names
      // the same triangle in each.
      for (int k = 0; k < 3; k++) mesh.Corners.push_back(indices[corners[k]]);
      mesh.TriangleSurfaces.push_back(polygon.Surface);
      mesh.CrossesEdge.push_back(crosses);
      record += TriangleRecordSize;
      j++;
    }
  }
  return mesh;
}

// TriangleSurfaces holds surface numbers counted from 1, hence the -1; surfaces must be at least
// the largest of them.
std::vector<int> CountEdgeCrossings(const BaseMesh& mesh, size_t surfaces) {
  std::vector<int> crossings(surfaces, 0);
  for (size_t t = 0; t < mesh.CrossesEdge.size(); t++)
    if (mesh.CrossesEdge[t]) crossings[mesh.TriangleSurfaces[t] - 1]++;
  return crossings;
}
