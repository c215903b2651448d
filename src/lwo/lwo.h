// Object reading: LightWave object files, LWOB and LWO2, into a loaded
// object; from the run's first object also the surface table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/state.h"

struct ObjectPoint {
  float X, Y, Z;  // object units, as the file gives them
};

// One polygon record; its point indices lie in the object's Corners, from
// FirstCorner on. Without -t every polygon is a triangle; with it, one of n
// corners becomes n - 2 triangles and one of fewer than 3 none.
struct ObjectPolygon {
  uint32_t FirstCorner;
  uint32_t CornerCount;
  int16_t Surface;  // counted from 1; 0: none
};

// The texture coordinates of a UVCV record: corners 0, 1 and 2 of one
// 3-corner polygon.
struct PolygonUV {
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
struct LoadedObject {
  std::optional<std::vector<ObjectPoint>> Points;
  std::optional<std::vector<ObjectPolygon>> Polygons;
  std::vector<uint32_t> Corners;  // point indices, polygon after polygon
  std::vector<PolygonUV> UVTable;  // per polygon record; empty without a UVCV chunk
  // Whether the triangles take their surfaces' attribute bytes and texture
  // numbers: an LWOB object with texture coordinates, the run's first LWO2
  // object. Their texture bytes come from CornerUVs, which runs beside
  // Corners, and are 0 when it is empty.
  bool TakesSurfaces = false;
  std::vector<CornerUV> CornerUVs;
  int OverflowingPoints = 0;  // beyond ±128 units once scaled, in every PNTS chunk
};

// How one object is read: the run's choice of -t, whether it is the run's
// first object, the one that gives the surfaces and texture mapping, and the
// scale by which its points count toward the overflow warning.
struct LoadSettings {
  bool SplitPolygons;
  bool FirstObject;
  double Scale = 1.0;
};

// Reads one object file. From the first object it also fills surfaces.
// Every failure ends the run through FatalError.
LoadedObject LoadFile(const char* path, const LoadSettings& settings, SurfaceTable& surfaces);

// The same for a file's bytes already in memory.
LoadedObject LoadObject(const uint8_t* block, int64_t length, const LoadSettings& settings, SurfaceTable& surfaces);
