// Object reading: LightWave object files, LWOB, LWO2 and LWO3, read as the
// file says them: points, polygons with their surfaces, and from the run's
// first object the surfaces' names, sides, images, placements and colours
// and the corners' texture coordinates as stored. What becomes of them in
// the model is the converter's to decide.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/core.h"

enum class ObjectKind { Lwob, Lwo2, Lwo3 };

struct ObjectPoint {
  float X, Y, Z;  // object units, as the file gives them
};

// A polygon of 3 or more corners; its point indices lie in the object's
// Corners, from FirstCorner on.
struct ObjectPolygon {
  uint32_t FirstCorner;
  uint32_t CornerCount;
  uint32_t Record;  // its place among the object's polygon records, counted from 0
  int32_t Surface;  // counted from 1; 0: none
};

// Texture coordinates of one polygon corner as the file stores them: LWOB's
// V runs down the image, LWO2's and LWO3's up. A corner the file gives none
// has none.
struct CornerUV {
  float U = 0, V = 0;
  bool Given = false;
};

// An image that LightWave projects onto a surface instead of mapping it by
// UV, as the file places it: the texture's own space is the object's moved
// to Centre, turned by Rotation and, along the axes that the projection
// scales, divided by Size.
struct ImageProjection {
  enum Shape { Planar, Cylindrical, Spherical, Cubic } Kind = Planar;
  int Axis = 0;  // 0 X, 1 Y, 2 Z
  Vec3 Centre = {0, 0, 0};
  Vec3 Size = {1, 1, 1};
  Vec3 Rotation = {0, 0, 0};  // heading, pitch and bank, in radians
  // What becomes of coordinates beyond the image, across and down it.
  enum WrapMode { Reset, Repeat, Mirror, Edge } WrapWidth = Repeat, WrapHeight = Repeat;
  // How often the image goes round a cylinder or sphere, and down a sphere.
  double WrapCountWidth = 1, WrapCountHeight = 1;
};

// A surface of the run's first object, as its chunks describe it. Surface i
// of the object's polygons is record i - 1.
struct SurfaceRecord {
  std::string Name;
  bool DoubleSided = false;  // LWO2's and LWO3's SIDE 3
  // The image that colours it: its path as stored, and the texture name
  // that the path gives (its file name without folders and extension).
  // None without an image; an image may name no texture (an image sequence).
  std::optional<std::string> ImagePath;
  std::optional<std::string> TextureName;
  // Where the image is projected in a way that gives texture coordinates:
  // by plane, cylinder, sphere or cube.
  std::optional<ImageProjection> Projection;
  // The image is placed in a way that gives no texture coordinates: from
  // the front, say.
  bool Unmapped = false;
  std::optional<Vec3> Colour;  // red, green and blue from 0 to 1, as stored
};

// A morph map of an object (a VMAP of type MORF or SPOT and dimension 3):
// for some of its points an offset (MORF) or a position (SPOT).
struct MorphMap {
  std::string Name;
  bool Absolute;  // SPOT
  struct Entry {
    uint32_t Point;  // of the whole object, every layer's joined in file order
    float Value[3];
  };
  std::vector<Entry> Entries;
};

// What one object file gave. Points and Polygons are absent until their
// chunk has been read; a chunk too short for one record leaves them empty.
// The counts take every record read; the arrays keep only what a frame can
// use, and only for an object that may become the base frame: the points up
// to the rules' limit, and the polygons that draw something, in record
// order, up to the triangle limit. Past a limit the converter refuses the
// object anyway.
struct LoadedObject {
  ObjectKind Kind = ObjectKind::Lwob;
  std::optional<std::vector<ObjectPoint>> Points;
  uint64_t PointCount = 0;
  std::optional<std::vector<ObjectPolygon>> Polygons;
  uint64_t PolygonRecords = 0;
  uint64_t TriangleCount = 0;     // n - 2 for each record of n >= 3 corners
  std::vector<uint32_t> Corners;  // point indices, polygon after polygon
  // The first object's: its corners' texture coordinates beside Corners
  // (empty when the file gives none), whether an LWOB object holds a UVCV
  // chunk, and its surfaces.
  std::vector<CornerUV> CornerUVs;
  bool UVChunkRead = false;
  std::vector<SurfaceRecord> Surfaces;
  // An object's that may become the base frame: its morph maps, each chunk
  // apart, in file order.
  std::vector<MorphMap> MorphMaps;
};

// How the converter has objects read.
struct ReadingRules {
  bool TrianglesOnly = true;  // a polygon of other than 3 corners stops the run
  // Past these the converter refuses the object, so no more is kept.
  uint64_t MaxPoints = 0;
  uint64_t MaxTriangles = 0;
  // For a later object, the surfaces that LWOB polygons may name: the
  // first object's.
  int64_t KnownSurfaces = 0;
};

// The object's place in the run. Only the run's first object gives surfaces
// and texture mapping, and only the points and polygons of an object that
// may become the base frame are kept; a later frame's are only counted and
// checked.
struct ObjectRole {
  bool FirstObject;
  bool MayBeBaseFrame;
};

constexpr uint32_t PointBlockSize = 256;

// Where an object's points go as its PNTS chunks are read, decoded a block
// at a time, so that each point passes through the cache once on its way to
// the frame's vertices. A block comes axis by axis, in arrays of its own,
// which the loops that work on them can take in vector instructions.
class PointSink {
 public:
  // count points of the object, at most PointBlockSize, from first on, their
  // X, Y and Z in x, y and z; a first of 0 begins them anew (a first chunk,
  // or one that replaces the others).
  virtual void TakePoints(uint64_t first, const float* x, const float* y, const float* z, uint32_t count) = 0;
  // Told before a run of blocks: the points there will be when they have
  // come, so that their room is made once.
  virtual void Expect(uint64_t total) { (void)total; }

 protected:
  ~PointSink() = default;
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
  friend LoadedObject LoadFile(ObjectFiles&, const char*, const ObjectRole&, const ReadingRules&, PointSink*, Report&);
  std::unique_ptr<Reader> reader_;
};

// Reads one object file, the one read ahead when it was, and hands its
// points to sink, if any; with -d it traces every chunk. A file that cannot
// be read or is no valid object stops the run at the first fault met.
LoadedObject LoadFile(ObjectFiles& files, const char* path, const ObjectRole& role, const ReadingRules& rules,
                      PointSink* sink, Report& report);

// The same for a file's bytes in memory.
LoadedObject LoadObject(const uint8_t* block, int64_t length, const ObjectRole& role, const ReadingRules& rules,
                        PointSink* sink, Report& report);
