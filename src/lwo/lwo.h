// Object reading: LightWave object files, LWOB and LWO2, into a loaded
// object; from the run's first object also the surface table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes.h"
#include "core/state.h"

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

// The texture coordinates of a UVCV record: corners 0, 1 and 2 of the
// polygon record Polygon.
struct PolygonUV {
  uint32_t Polygon;
  float U[3];
  float V[3];
};

// Texture coordinates of one polygon corner, as the model file's bytes count
// them (V from the top of the image).
struct CornerUV {
  double U, V;
};

// What one object file gave. Points and Polygons are absent until their
// chunk has been read; a chunk too short for one record leaves them empty.
// The counts take every record read; the arrays keep only what a frame can
// use: polygons that draw something, in record order, and neither points
// past the vertex limit nor polygons past the triangle limit, where the run
// is refused anyway.
struct LoadedObject {
  // Present once a PNTS chunk is read; holds the points themselves only for
  // an object that may become the base frame, which splitting needs.
  std::optional<std::vector<ObjectPoint>> Points;
  uint64_t PointCount = 0;
  bool PointsOverLimit = false;
  std::optional<std::vector<ObjectPolygon>> Polygons;
  uint64_t PolygonRecords = 0;
  uint64_t TriangleCount = 0;    // n - 2 for each record of n >= 3 corners
  std::vector<uint32_t> Corners;  // point indices, polygon after polygon
  std::vector<PolygonUV> UVRecords;  // of the last UVCV chunk, in file order
  // Whether the triangles take their surfaces' attribute bytes and texture
  // numbers: an LWOB object with a UVCV chunk, the run's first LWO2 object.
  // Their texture bytes come from CornerUVs, which runs beside Corners, and
  // are 0 when it is empty.
  bool TakesSurfaces = false;
  std::vector<CornerUV> CornerUVs;
  int OverflowingPoints = 0;  // beyond ±128 units once scaled, in every PNTS chunk
};

// Where the points of an object go as its PNTS chunks are read, so that
// each point is decoded once: the frame's vertices. Convert is given the
// records of count points, whose first kept are the object's points from
// first on (0: a first chunk, or one that replaces the others), and returns
// how many of all count lie beyond ±128 units once scaled.
struct PointSink {
  int (*Convert)(void* context, uint64_t first, const uint8_t* records, uint32_t count, uint32_t kept) = nullptr;
  void* Context = nullptr;
};

// How one object is read: the run's choices, and the object's place in the
// run. Only the run's first object gives the surfaces and texture mapping,
// and only the points and polygons of an object that may become the base
// frame are kept; a later frame's are only counted and checked.
struct LoadSettings {
  bool SplitPolygons;
  bool FirstObject;
  double Scale = 1.0;  // points count toward the overflow warning scaled
  bool MayBeBaseFrame = true;
  uint64_t MaxPoints = UINT32_MAX;  // points past it are counted, not kept
  PointSink Sink = {};  // none: the reader counts the overflowing points itself
};

// A point record of a PNTS chunk: X, Y and Z, big-endian 32-bit floats.
constexpr int PointRecordSize = 12;

inline ObjectPoint DecodePoint(const uint8_t* record) {
  return {SwapFloat(record), SwapFloat(record + 4), SwapFloat(record + 8)};
}

// How many of the points have a coordinate beyond ±128 units once scaled, by
// the product that the conversion takes; one that is no number never has.
int CountOverflowing(const ObjectPoint* points, size_t count, double scale);

// The index of the polygon kept for a record, or none when none was.
std::optional<size_t> PolygonOfRecord(const std::vector<ObjectPolygon>& polygons, uint64_t record);

// Starts reading the object file at path on another thread, after those
// asked for before, so that the LoadFile of it finds it read.
void PrefetchFile(const char* path);

// Reads one object file. From the first object it also fills surfaces.
// Every failure ends the run through FatalError.
LoadedObject LoadFile(const char* path, const LoadSettings& settings, SurfaceTable& surfaces);

// The same for a file's bytes already in memory.
LoadedObject LoadObject(const uint8_t* block, int64_t length, const LoadSettings& settings, SurfaceTable& surfaces);
