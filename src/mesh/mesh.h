// Mesh conversion and the model files: one loaded object into one frame, and
// the data and aniv files that store the frames.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/state.h"

// Loads the object file and builds the current frame from it. 0 when the
// object has no points or no polygons (nothing is built), else 1.
int UnrealLoadLWO(const char* path, uint16_t& polygonCount, uint16_t& vertexCount);

// c × factor in double precision, truncated toward zero; -2^63 when the
// product is not a number or lies outside the 64-bit range.
int64_t TruncateProduct(double c, int factor);
int16_t ToVertexCoordinate(float c, int factor);  // low 16 bits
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

// The standard format's vertex word: x / 32 in bits 0-10, y / 32 in bits
// 11-21, z / 64 in bits 22-31, each rounded half away from zero and kept
// within its field.
uint32_t PackVertex(int16_t x, int16_t y, int16_t z);

// Puts the data header's fixed words in place and zeroes both headers' counts.
void ResetHeaders();

// Writers: 1 when every byte reached the file, 0 otherwise.
int WriteDataFile(const char* path);
int WriteAnivFile(const char* path);
int AppendAnivFrame(const char* path);
int UpdateAnivLength(const char* path);
