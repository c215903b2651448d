// Mesh conversion and the model files: one loaded object into one frame, and
// the data and aniv files that store the frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "lwo/lwo.h"
#include "model/model.h"

// The run's choices for every frame: the options', and the script's scale,
// which is fixed before its first object.
struct ConvertSettings {
  const VertexFormat* Format;
  bool SplitPolygons;  // -t
  double Scale = 1.0;  // #SCALE: object units are multiplied by it
};

// Which of the run's objects is converted. The first object loaded gives
// the surfaces and the texture mapping; the first frame converted becomes
// the base frame, whose triangles are checked, built and written. They
// differ when the first object gives no frame.
struct ObjectRole {
  bool FirstObject;
  bool FirstFrame;
};

struct FrameCounts {
  uint16_t NumPolys;
  uint16_t NumVertices;
};

// Loads the object file and builds the current frame from it in State's
// frame arrays: the vertex records always, the triangle records for the
// first frame. None when the object has no points or no polygons; then
// nothing is built.
std::optional<FrameCounts> UnrealLoadLWO(const char* path, const ConvertSettings& settings, const ObjectRole& role);

// c × factor in double precision, truncated toward zero; -2^63 when the
// product is not a number or lies outside the 64-bit range.
int64_t TruncateProduct(double c, int factor);
// c × scale in double precision, then × factor as above, to its low 16 bits.
int16_t ToVertexCoordinate(float c, double scale, int factor);
uint8_t ToTextureCoordinate(double c);            // c × 255, low 8 bits

// A triangle of a polygon: three of its corners, counted from 0.
using CornerTriangle = std::array<uint32_t, 3>;

// Appends the n - 2 triangles of a polygon of n >= 3 corners, whose point
// indices (all below points' size) are indices[0] to indices[n - 1]. A
// convex polygon becomes a fan from its first corner, a concave one is split
// by clipping ears, first ear first, and one without an ear (crossing itself,
// or without area) is fanned from there on.
void SplitPolygon(const std::vector<ObjectPoint>& points, const uint32_t* indices, uint32_t n,
                  std::vector<CornerTriangle>& triangles);

// Writers of the current frame's records: 1 when every byte reached the
// file, 0 otherwise.
int WriteDataFile(const char* path, const DataHeader& header);
int WriteAnivFile(const char* path, const AnivHeader& header);
int AppendAnivFrame(const char* path);
int UpdateAnivLength(const char* path, const AnivHeader& header);
