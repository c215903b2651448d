// The one record of run-wide state and the tables it holds: what every
// subsystem reads and fills.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct ObjectPoint {
  float X, Y, Z;  // object units, as the file gives them
};

// One polygon record; its point indices lie in the object's Corners, from
// FirstCorner on. Without -t every polygon is a triangle; with it, one of n
// corners becomes n - 2 triangles and one of fewer than 3 none.
struct ObjectPolygon {
  uint32_t FirstCorner;
  uint32_t CornerCount;
  int16_t Surface;  // counted from 1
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
  // A textured object gives its triangles attributes, texture numbers and
  // the coordinates of CornerUVs, which runs beside Corners.
  bool Textured;
  std::vector<CornerUV> CornerUVs;
  int OverflowingPoints;  // beyond ±128 units, in every PNTS chunk
};

constexpr int MaxSurfaces = 16;

// Entry i belongs to the triangles whose Surface is i + 1.
struct SurfaceTable {
  uint8_t Attributes[MaxSurfaces];
  std::optional<std::string> TextureNames[MaxSurfaces];
  int32_t SurfaceCount;
};

// Attribute byte: the low two bits are one field, every higher bit a flag.
enum : uint8_t {
  AttrTwoSided = 1,
  AttrTranslucent = 2,
  AttrMasked = 3,
  AttrModulated = 4,
  AttrPlaceholder = 8,
  AttrUnlit = 16,
  AttrFlat = 32,
  AttrEnvironment = 64,
  AttrNoFiltering = 128,
};

constexpr int MaxSequences = 128;

struct SequenceTable {
  int32_t LastIndex;  // -1 when no sequence was opened
  std::string Names[MaxSequences];
  int32_t StartFrames[MaxSequences];
  float Rates[MaxSequences];  // 0 when the script gave none
};

constexpr double OutputUnit = 0.00390625;  // object units per output unit

// Output units, output axes.
struct ModelBounds {
  int32_t MinX, MinY, MinZ;
  int32_t MaxX, MaxY, MaxZ;
};

// The data file's 48-byte header; the fixed words never change in a run.
struct DataHeader {
  uint16_t NumPolys;
  uint16_t NumVertices;
  uint16_t FixedWords[2];   // offsets 4 and 6
  uint32_t FixedLongs[10];  // offsets 8 to 44
};

struct AnivHeader {
  uint16_t NumFrames;
  uint16_t FrameSize;
};

// Records as the model files store them, built byte by byte. A vertex is
// three 16-bit coordinates and a pad word, or with -p one packed 32-bit word.
constexpr size_t MeshVertexSize = 8;
constexpr size_t PackedVertexSize = 4;
constexpr size_t MeshTriangleSize = 16;

struct RunState {
  int DebugOutput;
  int PauseAtExit;
  int PackedVertices;  // -p: the engine's standard vertex format
  int SplitPolygons;   // -t: polygons of any corner count become triangles
  int WarningCount;
  bool BaseFrame;  // set until the first object file of the run is loaded
  DataHeader Data;
  AnivHeader Aniv;
  // The current frame: MeshTriangle and MeshVertex records back to back.
  std::vector<uint8_t> FrameTriangles;
  std::vector<uint8_t> FrameVertices;
  LoadedObject Object;
  SurfaceTable Surfaces;
  SequenceTable Sequences;
  ModelBounds Bounds;
  FILE* Script;  // open from set-up to the finish
};

extern RunState State;

inline size_t VertexRecordSize() {
  return State.PackedVertices ? PackedVertexSize : MeshVertexSize;
}

// Releases the current frame's arrays; a second call changes nothing.
void FreeFrameBuffers();
