// Object reading: LightWave object files, LWOB and LWO2, into a loaded
// object; from the run's first object also the surface table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/core.h"
#include "model/model.h"

struct ObjectPoint {
  float X, Y, Z;  // object units, as the file gives them
};

// A polygon of 3 or more corners; its point indices lie in the object's
// Corners, from FirstCorner on. Without -t every polygon is a triangle; with
// it, one of n corners becomes n - 2 triangles.
struct ObjectPolygon {
  uint32_t FirstCorner;
  uint32_t CornerCount;
  uint32_t Record;  // its place among the object's polygon records, counted from 0
  int16_t Surface;  // counted from 1; 0: none
};

// Texture coordinates of one polygon corner, as the model file's bytes count
// them (V from the top of the image).
struct CornerUV {
  double U, V;
};

// An image that LightWave projects onto a surface instead of mapping it by
// UV: the texture's own space is the object's moved to Centre, turned by
// Rotation and, along the axes that the projection scales, divided by Size.
struct ImageProjection {
  enum Shape { Planar, Cylindrical, Spherical, Cubic } Kind = Planar;
  int Axis = 0;  // 0 X, 1 Y, 2 Z
  Vec3 Centre = {0, 0, 0};
  Vec3 Size = {1, 1, 1};      // no component 0 or not finite
  Vec3 Rotation = {0, 0, 0};  // heading, pitch and bank, in radians
  // What becomes of coordinates beyond the image, across and down it.
  enum WrapMode { Reset, Repeat, Mirror, Edge } WrapWidth = Repeat, WrapHeight = Repeat;
  // How often the image goes round a cylinder or sphere, and down a sphere;
  // each above 0 and finite.
  double WrapCountWidth = 1, WrapCountHeight = 1;
};

// The surfaces of the run's first object. Entry i belongs to the triangles
// whose Surface is i + 1.
struct SurfaceTable {
  uint8_t Attributes[MaxSurfaces] = {};
  std::optional<std::string> TextureNames[MaxSurfaces];
  std::string Names[MaxSurfaces];  // as the object names them
  // The projected image whose texture coordinates its triangles take.
  std::optional<ImageProjection> Projections[MaxSurfaces];
  int32_t SurfaceCount = 0;
};

// What one object file gave. Points and Polygons are absent until their
// chunk has been read; a chunk too short for one record leaves them empty.
// The counts take every record read; the arrays keep only what a frame can
// use, and only for an object that may become the base frame, whose
// polygons may be split: the points up to the vertex limit, and the
// polygons that draw something, in record order, up to the triangle limit.
// Past a limit the run is refused anyway.
struct LoadedObject {
  std::optional<std::vector<ObjectPoint>> Points;
  uint64_t PointCount = 0;
  bool PointsOverLimit = false;
  int OverflowingPoints = 0;  // beyond ±128 units once scaled, in every PNTS chunk
  std::optional<std::vector<ObjectPolygon>> Polygons;
  uint64_t PolygonRecords = 0;
  uint64_t TriangleCount = 0;     // n - 2 for each record of n >= 3 corners
  std::vector<uint32_t> Corners;  // point indices, polygon after polygon
  // Whether the triangles take their surfaces' attribute bytes and texture
  // numbers: an LWOB object with a UVCV chunk, the run's first LWO2 object.
  // Their texture bytes come from CornerUVs, which runs beside Corners, and
  // are 0 when it is empty.
  bool TakesSurfaces = false;
  std::vector<CornerUV> CornerUVs;
};

constexpr uint32_t PointBlockSize = 256;

// Where an object's points go as its PNTS chunks are read, decoded a block
// at a time, so that each point passes through the cache once on its way to
// the frame's vertices. Points past the vertex limit are only counted.
class PointSink {
 public:
  // count points of the object, at most PointBlockSize, from first on; a
  // first of 0 begins them anew (a first chunk, or one that replaces the
  // others).
  virtual void TakePoints(uint64_t first, const ObjectPoint* points, uint32_t count) = 0;

 protected:
  ~PointSink() = default;
};

// The object's place in the run. Only the run's first object gives the
// surfaces and texture mapping, and only the points and polygons of an
// object that may become the base frame are kept; a later frame's are only
// counted and checked. Points count toward the overflow warning scaled.
struct ObjectRole {
  bool FirstObject;
  bool MayBeBaseFrame;
  double Scale = 1.0;
  PointSink* Sink = nullptr;  // none: the points are only kept and counted
};

// The index of the polygon kept for a record, or none when none was.
std::optional<size_t> PolygonOfRecord(const std::vector<ObjectPolygon>& polygons, uint64_t record);

// Reads object files whole: each one asked for ahead on a thread of its own,
// while the frame before it converts.
class ObjectFiles {
 public:
  ObjectFiles();
  ~ObjectFiles();
  // Starts reading the file at path, after those asked for before.
  void Prefetch(const std::string& path);
  class Reader;

 private:
  friend LoadedObject LoadFile(ObjectFiles&, const char*, const Settings&, const ObjectRole&, SurfaceTable&, Report&);
  std::unique_ptr<Reader> reader_;
};

// Reads one object file, the one read ahead when it was. From the first
// object it also fills surfaces; later objects' polygons are checked against
// them. A file that cannot be read or is no valid object stops the run.
LoadedObject LoadFile(ObjectFiles& files, const char* path, const Settings& settings, const ObjectRole& role,
                      SurfaceTable& surfaces, Report& report);

// The same for a file's bytes in memory.
LoadedObject LoadObject(const uint8_t* block, int64_t length, const Settings& settings, const ObjectRole& role,
                        SurfaceTable& surfaces, Report& report);
